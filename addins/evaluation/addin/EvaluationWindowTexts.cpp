/*
 * Builds, once, the table of the evaluation window's own texts in four languages, and looks up one
 * numbered text with up to two values put into it. The table is filled by a lambda that runs at
 * the first call of evaluationWindowTexts and is kept in a function-local static, so every later
 * call gets the same table. evaluationWindowText reads through that function. Each language
 * registers the same numbers, 101, 102 and 110 to 135, so any number from EvaluationWindowText
 * finds a text in each of the four languages.
 */
#include "EvaluationWindowTexts.h"

#include "FStr.h"
#include "Language.h"

// The returned reference stays valid for the rest of the program because the table is a static
// local. Only the first call pays for building all four languages; later calls just return it.
const TextTable& evaluationWindowTexts() {
    // The lambda that is called at once lets the static be const and still be filled step by step.
    // C++ runs this initialisation once, even when several threads make the first call at the same
    // moment.
    static const TextTable table = [] {
        // t collects the languages and is handed back into the static. Nothing can add to the
        // table afterwards, since the static is const.
        TextTable t;
        // In every block an ampersand marks the next letter as the control's keyboard shortcut, as
        // Qt draws labels and buttons. The letter may differ between languages: "Fa&hrbahn" puts
        // the surface shortcut on h, while English "Road &surface" puts it on s. [1] and [2] mark
        // where values go. For 122 the window passes the series count first and the record count
        // second, both already formatted in the operator's locale.
        t.addLanguage(LNG_GERMAN,
                      {
                          {101, "Auswertung"},
                          {102,
                           "Wertet die Messungen des Geräts nach Leistungsklassen aus: Statistik je "
                           "Serie, Ergebnis, Diagramm, Karte und Prüfbericht als PDF."},
                          {110, "&Regelwerk:"},
                          {111, "&Farbe:"},
                          {112, "Fa&hrbahn:"},
                          {113, "Eigener &Grenzwert:"},
                          {114, "Andere Regeldatei…"},
                          {115, "S&erien:"},
                          {116, "Diagramm"},
                          {117, "Karte"},
                          {118, "&Bericht speichern…"},
                          {119, "Schließen"},
                          {120, "Datenbank wird gelesen: [1] von [2] Bytes"},
                          {121, "Datensatz [1] von [2] wird gelesen"},
                          {122, "[1] Serien in [2] Datensätzen"},
                          {123, "Bericht speichern"},
                          {124, "PDF-Dateien (*.pdf)"},
                          {125, "Regeldatei öffnen"},
                          {126, "Regeldateien (*.json)"},
                          {127, "Lesen abgebrochen: [1] Datensätze gelesen"},
                          {128, "Serien"},
                          {129, "Auswertung"},
                          {130, "Als GIS-&Datei speichern…"},
                          {131, "Als GIS-Datei speichern"},
                          {132,
                           "GIS-Dateien (*.gpkg *.geojson *.kml *.gpx *.shp *.csv);;"
                           "GeoPackage (*.gpkg);;GeoJSON (*.geojson);;KML (*.kml);;"
                           "GPX (*.gpx);;Shapefile (*.shp);;CSV (*.csv)"},
                          {133, "GIS-Datei geschrieben: [1]"},
                          {134, "[1] Datensätze ohne Position ausgelassen"},
                          {135, "[1] Datensätze ohne Position, ohne Geometrie"},
                      });
        // The English texts use the same numbers as the German ones. 101 and 102 serve as the
        // add-in's name and tooltip outside the window. 129 is not a caption; it becomes the stem
        // of the proposed report file name.
        t.addLanguage(LNG_ENGLISH,
                      {
                          {101, "Evaluation"},
                          {102,
                           "Evaluates the instrument's measurements against performance classes: "
                           "statistics per series, verdict, chart, map and a PDF acceptance report."},
                          {110, "&Rule set:"},
                          {111, "Colo&ur:"},
                          {112, "Road &surface:"},
                          {113, "Own &limit:"},
                          {114, "Other rule file…"},
                          {115, "S&eries:"},
                          {116, "Chart"},
                          {117, "Map"},
                          {118, "Save re&port…"},
                          {119, "Close"},
                          {120, "Reading the database: [1] of [2] bytes"},
                          {121, "Reading record [1] of [2]"},
                          {122, "[1] series in [2] records"},
                          {123, "Save the report"},
                          {124, "PDF files (*.pdf)"},
                          {125, "Open a rule file"},
                          {126, "Rule files (*.json)"},
                          {127, "Reading stopped: [1] records read"},
                          {128, "Series"},
                          {129, "Evaluation"},
                          {130, "Save as GIS &file…"},
                          {131, "Save as a GIS file"},
                          {132,
                           "GIS files (*.gpkg *.geojson *.kml *.gpx *.shp *.csv);;"
                           "GeoPackage (*.gpkg);;GeoJSON (*.geojson);;KML (*.kml);;"
                           "GPX (*.gpx);;Shapefile (*.shp);;CSV (*.csv)"},
                          {133, "GIS file written: [1]"},
                          {134, "[1] records without a position left out"},
                          {135, "[1] records without a position, without geometry"},
                      });
        // French puts a space before each colon, so its labels end in " :". The window's
        // withoutMnemonic drops trailing colons and spaces alike, so the accessible name built
        // from "&Couleur :" comes out as "Couleur", with neither the ampersand nor the spacing.
        t.addLanguage(LNG_FRENCH, {
                                      {101, "Évaluation"},
                                      {102,
                                       "Évalue les mesures de l'appareil selon les classes de performance : "
                                       "statistiques par série, verdict, graphique, carte et rapport PDF."},
                                      {110, "&Règles :"},
                                      {111, "&Couleur :"},
                                      {112, "Re&vêtement :"},
                                      {113, "&Limite propre :"},
                                      {114, "Autre fichier de règles…"},
                                      {115, "S&éries :"},
                                      {116, "Graphique"},
                                      {117, "Carte"},
                                      {118, "Enregistrer le ra&pport…"},
                                      {119, "Fermer"},
                                      {120, "Lecture de la base de données : [1] sur [2] octets"},
                                      {121, "Lecture de l'enregistrement [1] sur [2]"},
                                      {122, "[1] séries dans [2] enregistrements"},
                                      {123, "Enregistrer le rapport"},
                                      {124, "Fichiers PDF (*.pdf)"},
                                      {125, "Ouvrir un fichier de règles"},
                                      {126, "Fichiers de règles (*.json)"},
                                      {127, "Lecture interrompue : [1] enregistrements lus"},
                                      {128, "Séries"},
                                      {129, "Evaluation"},
                                      {130, "Enregistrer en &fichier SIG…"},
                                      {131, "Enregistrer en fichier SIG"},
                                      {132,
                                       "Fichiers SIG (*.gpkg *.geojson *.kml *.gpx *.shp *.csv);;"
                                       "GeoPackage (*.gpkg);;GeoJSON (*.geojson);;KML (*.kml);;"
                                       "GPX (*.gpx);;Shapefile (*.shp);;CSV (*.csv)"},
                                      {133, "Fichier SIG écrit : [1]"},
                                      {134, "[1] enregistrements sans position omis"},
                                      {135, "[1] enregistrements sans position, sans géométrie"},
                                  });
        // Italian follows the same numbers. The filter texts 124, 126 and 132 keep their patterns,
        // such as "*.pdf", the same in every language; only the words before each pattern are
        // translated. In 132, ";;" separates the file dialog's choices, and the first choice lists
        // every extension so that all GIS files show at once.
        t.addLanguage(LNG_ITALIAN, {
                                       {101, "Valutazione"},
                                       {102,
                                        "Valuta le misure dello strumento secondo le classi di prestazione: "
                                        "statistiche per serie, esito, grafico, mappa e rapporto PDF."},
                                       {110, "&Regole:"},
                                       {111, "&Colore:"},
                                       {112, "&Pavimentazione:"},
                                       {113, "&Limite proprio:"},
                                       {114, "Altro file di regole…"},
                                       {115, "S&erie:"},
                                       {116, "Grafico"},
                                       {117, "Mappa"},
                                       {118, "Sal&va rapporto…"},
                                       {119, "Chiudi"},
                                       {120, "Lettura del database: [1] di [2] byte"},
                                       {121, "Lettura del record [1] di [2]"},
                                       {122, "[1] serie in [2] record"},
                                       {123, "Salva il rapporto"},
                                       {124, "File PDF (*.pdf)"},
                                       {125, "Apri un file di regole"},
                                       {126, "File di regole (*.json)"},
                                       {127, "Lettura interrotta: [1] record letti"},
                                       {128, "Serie"},
                                       {129, "Valutazione"},
                                       {130, "Salva come file &GIS…"},
                                       {131, "Salva come file GIS"},
                                       {132,
                                        "File GIS (*.gpkg *.geojson *.kml *.gpx *.shp *.csv);;"
                                        "GeoPackage (*.gpkg);;GeoJSON (*.geojson);;KML (*.kml);;"
                                        "GPX (*.gpx);;Shapefile (*.shp);;CSV (*.csv)"},
                                       {133, "File GIS scritto: [1]"},
                                       {134, "[1] record senza posizione omessi"},
                                       {135, "[1] record senza posizione, senza geometria"},
                                   });
        // The finished table goes into the static this one time; from then on it is only read.
        return t;
    }();
    return table;
}

// Looks up a text by its number in the operator's language. For example, the window calls it with
// EW_READ, the series count and the record count to build its status line after reading. Both
// values default to empty strings for texts without markers. The window also calls 121 with two
// empty values and trims the result to name its progress bar.
QString evaluationWindowText(int number, int language, const QString& a1, const QString& a2) {
    // FStr receives the table, the language, the number and both values in that order.
    return FStr(evaluationWindowTexts(), language, number, a1, a2);
}
