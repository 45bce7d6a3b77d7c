/*
 * Builds the driver's text table for German, English and French once, on the first call, and hands
 * every caller the same instance. Each language lists the same eighteen numbers, so every number
 * has a text in each language.
 */
#include "DriverTexts.h"

#include "Language.h"

const TextTable& driverTexts() {
    // The lambda runs once: a function-local static is initialised on first use, and that
    // initialisation is thread-safe since C++11.
    static const TextTable table = [] {
        TextTable t;
        // The numbers are the keys shared by all three languages. By their wording, texts 201 to
        // 208 are response texts and 301 to 306 are firmware download texts. Text 151 is a file
        // filter made of description and pattern pairs separated by "|", with the patterns of one
        // pair joined by ";". Text 152 is the binary pattern alone.
        t.addLanguage(LNG_GERMAN,
                      {
                          {121, "Lumora"},
                          {124, "COM-Schnittstelle"},
                          {151, "Lumora Tools Firmware (*.a20, *.fwb)|*.a20;*.fwb|Alle Dateien (*.*)|*.*"},
                          {152, "*.fwb"},
                          {201, "[Code unbekannt]"},
                          {202, "Zeitüberschreitung"},
                          {203, "Keine Verbindung"},
                          {204, "OK"},
                          {205, "Syntaxfehler"},
                          {206, "Keine Firmware geladen"},
                          {207, "Außerhalb des gültigen Bereichs"},
                          {208, "Protokollverletzung"},
                          {301, "Kein Fehler"},
                          {302, "Firmware-Datei nicht gefunden"},
                          {303, "Ungültige Firmware-Datei"},
                          {304, "Boot-Loader wird nicht unterstützt"},
                          {305, "Firmware nicht gelöscht"},
                          {306, "Kommunikationsfehler"},
                      });
        // The English table. It must keep the same numbers and the same "|" layout of text 151 as
        // the other two languages.
        t.addLanguage(LNG_ENGLISH,
                      {
                          {121, "Lumora"},
                          {124, "COM interface"},
                          {151, "Lumora Tools Firmware (*.a20, *.fwb)|*.a20;*.fwb|All files (*.*)|*.*"},
                          {152, "*.fwb"},
                          {201, "[Code unknown]"},
                          {202, "Timeout"},
                          {203, "No connection"},
                          {204, "OK"},
                          {205, "Syntax error"},
                          {206, "No firmware loaded"},
                          {207, "Out of range"},
                          {208, "Protocol violation"},
                          {301, "No error"},
                          {302, "Firmware file not found"},
                          {303, "Invalid Firmware file"},
                          {304, "Boot Loader not supported"},
                          {305, "Firmware not erased"},
                          {306, "Communication error"},
                      });
        // The French table, with the same eighteen numbers.
        t.addLanguage(
            LNG_FRENCH,
            {
                {121, "Lumora"},
                {124, "Interface COM"},
                {151, "Lumora Tools Firmware (*.a20, *.fwb)|*.a20;*.fwb|Tous les fichiers (*.*)|*.*"},
                {152, "*.fwb"},
                {201, "[Code inconnu]"},
                {202, "Délai dépassé"},
                {203, "Pas de connexion"},
                {204, "OK"},
                {205, "Erreur de syntaxe"},
                {206, "Aucun firmware chargé"},
                {207, "Hors limites"},
                {208, "Violation de protocole"},
                {301, "Aucune erreur"},
                {302, "Fichier firmware introuvable"},
                {303, "Fichier firmware non valide"},
                {304, "Chargeur d'amorçage non pris en charge"},
                {305, "Firmware non effacé"},
                {306, "Erreur de communication"},
            });
        return t;
    }();
    // Every call returns a reference to this one table.
    return table;
}
