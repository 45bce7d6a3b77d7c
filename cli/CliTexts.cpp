/*
 * Builds, once, the table of connection messages the command line shows. Each of the four
 * languages is keyed by the same five numbers, so a text looked up by number exists in every
 * language. The table is handed out by reference, and callers format its entries with their own
 * arguments.
 */
#include "CliTexts.h"

#include "Language.h"

const TextTable& cliTexts() {
    // The lambda runs on the first call only. C++ makes the initialization of a function-local
    // static happen once, even with several threads, and every later call returns the same table.
    static const TextTable table = [] {
        TextTable t;
        // In 410 and 417, the markers [2] and [1] stand where the firmware version goes. In 412,
        // the source "\\n" leaves a backslash and an n in the text, two characters, rather than a
        // line break.
        t.addLanguage(LNG_GERMAN, {
            {409, "Verbindungsfehler"},
            {410, "Das angeschlossene Gerät hat eine veraltete Firmware. Um diese Software zu verwenden, benötigen Sie die Version [2] der Firmware. Bitte wenden Sie sich an Ihren Händler."},
            {412, "Keine Kommunikation mit dem Gerät möglich.\\nBitte prüfen Sie die Schnittstelleneinstellungen und ob das Gerät richtig mit dem Computer verbunden ist."},
            {416, "Auf dem Gerät wurde keine Firmware gefunden. Bitte wenden Sie sich an Ihren Händler."},
            {417, "Die Firmware-Version [1]auf dem angeschlossenen Gerät ist eine Beta-Version. Verwenden Sie dieses Gerät niemals für Messungen im Einsatz. Bitte wenden Sie sich an Ihren Händler."},
        });
        // English follows with the same five numbers and the same markers in the same texts, so
        // that formatting works alike whichever language is asked for.
        t.addLanguage(LNG_ENGLISH, {
            {409, "Connection error"},
            {410, "The device that is connected has out-dated firmware. To use this software you need Version [2] of the firmware. Please contact your dealer for further help."},
            {412, "Unable to communicate with the device.\\nPlease check the communication settings and that a proper connection to the computer is made."},
            {416, "No firmware found on the device. Please contact your dealer for further help."},
            {417, "The firmware version [1]on the device that is connected is a beta version. Never use this device for production. Please contact your dealer for further help."},
        });
        // The French and Italian entries keep the same numbers and markers as the other two
        // languages.
        t.addLanguage(LNG_FRENCH, {
            {409, "Erreur de connexion"},
            {410, "L'appareil connecté possède un firmware obsolète. Pour utiliser ce logiciel, il vous faut la version [2] du firmware. Veuillez contacter votre revendeur."},
            {412, "Impossible de communiquer avec l'appareil.\\nVeuillez vérifier les paramètres de communication et que l'appareil est correctement relié à l'ordinateur."},
            {416, "Aucun firmware trouvé sur l'appareil. Veuillez contacter votre revendeur."},
            {417, "La version du firmware [1]de l'appareil connecté est une version bêta. N'utilisez jamais cet appareil en production. Veuillez contacter votre revendeur."},
        });
        t.addLanguage(LNG_ITALIAN, {
            {409, "Errore di connessione"},
            {410, "Il dispositivo collegato ha un firmware obsoleto. Per utilizzare questo software è necessaria la versione [2] del firmware. Contattare il rivenditore per ulteriore assistenza."},
            {412, "Impossibile comunicare con il dispositivo.\\nControllare le impostazioni di comunicazione e che il dispositivo sia collegato correttamente al computer."},
            {416, "Nessun firmware trovato sul dispositivo. Contattare il rivenditore per ulteriore assistenza."},
            {417, "La versione del firmware [1]del dispositivo collegato è una versione beta. Non usare mai questo dispositivo in produzione. Contattare il rivenditore per ulteriore assistenza."},
        });
        // The finished table is moved into the static once and is never changed afterwards.
        return t;
    }();
    return table;
}
