#include "UpdateTexts.h"

#include "Language.h"

const TextTable& updateTexts() {
    static const TextTable table = [] {
        TextTable t;
        t.addLanguage(
            LNG_GERMAN,
            {
                {100, "Der Server antwortete „[1]“."},
                {101, "Die Antwort des Servers ist keine HTTP-Antwort: [1]"},
                {102,
                 "Der Server hat die Verbindung ohne HTTP-Antwort geschlossen (er sendete nichts oder etwas, "
                 "das keine HTTP-Antwort ist)."},
                {103, "Die Antwort endete nach [1] von [2] Bytes: Die Verbindung wurde unterbrochen."},
                {104, "Die Antwort endete vor ihrem letzten Block: Die Verbindung wurde unterbrochen."},
                {105, "Die Antwort ist größer als [1] MiB."},
                {106,
                 "Sichere Verbindungen (https) sind auf diesem Computer nicht verfügbar: Es wurde keine "
                 "TLS-Bibliothek gefunden."},
                {107, "„[1]“ kann nicht geschrieben werden: [2]"},
                {108, "Es läuft bereits ein Download."},
                {109, "Die Antwort ist als „[1]“ komprimiert; das kann dieses Programm nicht lesen."},
                {110, "Die komprimierte Antwort ist beschädigt: [1]"},
                {111, "Die komprimierte Antwort endete vor ihrem Ende: Die Verbindung wurde unterbrochen."},
                {112, "Der Server antwortete „[1]“ statt die ganze Datei zu senden."},
                {113,
                 "Der Server hat die Länge der Datei nicht angegeben, und was ankam, ist keine "
                 "vollständige Firmware-Datei: [1]."},
                {114, "Mehr als [1] Weiterleitungen; die letzte zeigte auf [2]."},
                {115,
                 "Der Server leitete von einer sicheren Adresse auf die unsichere Adresse [1] weiter; "
                 "der Weiterleitung wurde nicht gefolgt."},
                {116, "Der Server leitete auf [1] weiter, das ist keine http- oder https-Adresse."},
                {117, "Die Adresse „[1]“ ist nicht verwendbar: [2]."},
                {118, "Die Proxy-Adresse „[1]“ ist nicht verwendbar: [2]."},
                {119, "[1]: [2]"},
                {120, "keine Antwort vom Update-Server innerhalb von [1] s"},
                {121,
                 "der Update-Server sendet nicht weiter: [1] s lang kam nichts nach [2] Bytes seiner "
                 "Antwort"},
                {122, "Was ankam, ist keine vollständige Firmware-Datei: [1]."},
                {130, "Sie beginnt nicht mit http:// oder https://"},
                {131, "Sie nennt keinen Host"},
                {132, "Ihr Port „[1]“ ist keine Zahl von 1 bis 65535"},
                {133, "Nach dem Host fehlt der Pfad"},
                {134, "Ein Proxy wird nur über einfaches http:// angesprochen"},
                {140, "Die Verbindung wurde abgelehnt"},
                {141, "Der Server hat die Verbindung geschlossen"},
                {142, "Der Name des Servers wurde nicht gefunden"},
                {143, "Zeitüberschreitung der Verbindung"},
                {144,
                 "Die sichere Verbindung kam nicht zustande (dem Zertifikat des Servers wird nicht "
                 "vertraut, oder der Verbindungsaufbau schlug fehl)"},
                {145, "Das Netzwerk ist nicht verfügbar"},
                {146, "Der Proxy hat die Verbindung abgelehnt"},
                {147, "Der Proxy hat die Verbindung geschlossen"},
                {148, "Der Name des Proxys wurde nicht gefunden"},
                {149, "Der Proxy hat nicht rechtzeitig geantwortet"},
                {150, "Der Proxy verlangt eine Anmeldung (angeben als http://BENUTZER:KENNWORT@PROXY:PORT)"},
                {151, "Der Server verlangt eine Anmeldung"},
                {152, "Die Netzwerkanfrage ist fehlgeschlagen"},
            });
        t.addLanguage(
            LNG_ENGLISH,
            {
                {100, "The server answered \"[1]\"."},
                {101, "The server's reply is not an HTTP reply: [1]"},
                {102,
                 "The server closed the connection without an HTTP reply (it sent nothing, or something that "
                 "is not an HTTP reply)."},
                {103, "The reply ended after [1] of [2] bytes: the connection was cut."},
                {104, "The reply ended before its last chunk: the connection was cut."},
                {105, "The reply is larger than [1] MiB."},
                {106,
                 "Secure connections (https) are not available on this computer: no TLS library was "
                 "found."},
                {107, "Cannot write \"[1]\": [2]"},
                {108, "A download is already running."},
                {109, "The reply is compressed as \"[1]\", which this client cannot read."},
                {110, "The compressed reply is damaged: [1]"},
                {111, "The compressed reply ended before its end: the connection was cut."},
                {112, "The server answered \"[1]\" instead of sending the whole file."},
                {113,
                 "The server did not say how long the file is, and what arrived is not a complete "
                 "firmware file: [1]."},
                {114, "More than [1] redirects; the last one pointed to [2]."},
                {115,
                 "The server redirected from a secure address to the insecure [1]; the redirect was "
                 "not followed."},
                {116, "The server redirected to [1], which is no http or https address."},
                {117, "The address \"[1]\" cannot be used: [2]."},
                {118, "The proxy address \"[1]\" cannot be used: [2]."},
                {119, "[1]: [2]"},
                {120, "no reply from the update server within [1] s"},
                {121, "the update server stalled: nothing arrived for [1] s after [2] bytes of its reply"},
                {122, "What arrived is not a complete firmware file: [1]."},
                {130, "it does not begin with http:// or https://"},
                {131, "it names no host"},
                {132, "its port \"[1]\" is not a number from 1 to 65535"},
                {133, "it has no path after the host"},
                {134, "a proxy is spoken to in plain http:// only"},
                {140, "The connection was refused"},
                {141, "The server closed the connection"},
                {142, "The server's name was not found"},
                {143, "The connection timed out"},
                {144,
                 "The secure connection could not be set up (the server's certificate is not trusted, "
                 "or the handshake failed)"},
                {145, "The network is not available"},
                {146, "The proxy refused the connection"},
                {147, "The proxy closed the connection"},
                {148, "The proxy's name was not found"},
                {149, "The proxy did not answer in time"},
                {150, "The proxy asks for a login (give it as http://USER:PASSWORD@PROXY:PORT)"},
                {151, "The server asks for a login"},
                {152, "The network request failed"},
            });
        t.addLanguage(
            LNG_FRENCH,
            {
                {100, "Le serveur a répondu « [1] »."},
                {101, "La réponse du serveur n'est pas une réponse HTTP : [1]"},
                {102,
                 "Le serveur a fermé la connexion sans réponse HTTP (il n'a rien envoyé, ou quelque chose "
                 "qui "
                 "n'est pas une réponse HTTP)."},
                {103, "La réponse s'est arrêtée après [1] octets sur [2] : la connexion a été coupée."},
                {104, "La réponse s'est arrêtée avant son dernier bloc : la connexion a été coupée."},
                {105, "La réponse dépasse [1] Mio."},
                {106,
                 "Les connexions sécurisées (https) ne sont pas disponibles sur cet ordinateur : aucune "
                 "bibliothèque TLS n'a été trouvée."},
                {107, "Impossible d'écrire « [1] » : [2]"},
                {108, "Un téléchargement est déjà en cours."},
                {109, "La réponse est compressée en « [1] », ce que ce programme ne sait pas lire."},
                {110, "La réponse compressée est endommagée : [1]"},
                {111, "La réponse compressée s'est arrêtée avant sa fin : la connexion a été coupée."},
                {112, "Le serveur a répondu « [1] » au lieu d'envoyer le fichier entier."},
                {113,
                 "Le serveur n'a pas indiqué la longueur du fichier, et ce qui est arrivé n'est pas un "
                 "fichier de micrologiciel complet : [1]."},
                {114, "Plus de [1] redirections ; la dernière menait à [2]."},
                {115,
                 "Le serveur a redirigé d'une adresse sécurisée vers l'adresse non sécurisée [1] ; la "
                 "redirection n'a pas été suivie."},
                {116, "Le serveur a redirigé vers [1], qui n'est pas une adresse http ou https."},
                {117, "L'adresse « [1] » n'est pas utilisable : [2]."},
                {118, "L'adresse du proxy « [1] » n'est pas utilisable : [2]."},
                {119, "[1] : [2]"},
                {120, "pas de réponse du serveur de mise à jour en [1] s"},
                {121,
                 "le serveur de mise à jour s'est arrêté : rien n'est arrivé pendant [1] s après [2] "
                 "octets de sa réponse"},
                {122, "Ce qui est arrivé n'est pas un fichier de micrologiciel complet : [1]."},
                {130, "elle ne commence pas par http:// ou https://"},
                {131, "elle ne nomme aucun hôte"},
                {132, "son port « [1] » n'est pas un nombre de 1 à 65535"},
                {133, "il manque le chemin après l'hôte"},
                {134, "un proxy ne se joint qu'en http:// simple"},
                {140, "La connexion a été refusée"},
                {141, "Le serveur a fermé la connexion"},
                {142, "Le nom du serveur est introuvable"},
                {143, "Le délai de connexion a expiré"},
                {144,
                 "La connexion sécurisée n'a pas pu être établie (le certificat du serveur n'est pas "
                 "approuvé, ou la négociation a échoué)"},
                {145, "Le réseau n'est pas disponible"},
                {146, "Le proxy a refusé la connexion"},
                {147, "Le proxy a fermé la connexion"},
                {148, "Le nom du proxy est introuvable"},
                {149, "Le proxy n'a pas répondu à temps"},
                {150,
                 "Le proxy demande une identification (à donner sous la forme "
                 "http://UTILISATEUR:MOT_DE_PASSE@PROXY:PORT)"},
                {151, "Le serveur demande une identification"},
                {152, "La requête réseau a échoué"},
            });
        t.addLanguage(
            LNG_ITALIAN,
            {
                {100, "Il server ha risposto «[1]»."},
                {101, "La risposta del server non è una risposta HTTP: [1]"},
                {102,
                 "Il server ha chiuso la connessione senza una risposta HTTP (non ha inviato nulla, o "
                 "qualcosa "
                 "che non è una risposta HTTP)."},
                {103, "La risposta si è interrotta dopo [1] di [2] byte: la connessione è stata interrotta."},
                {104,
                 "La risposta si è interrotta prima del suo ultimo blocco: la connessione è stata "
                 "interrotta."},
                {105, "La risposta supera [1] MiB."},
                {106,
                 "Le connessioni sicure (https) non sono disponibili su questo computer: non è stata "
                 "trovata alcuna libreria TLS."},
                {107, "Impossibile scrivere «[1]»: [2]"},
                {108, "È già in corso un download."},
                {109, "La risposta è compressa come «[1]», che questo programma non sa leggere."},
                {110, "La risposta compressa è danneggiata: [1]"},
                {111,
                 "La risposta compressa si è interrotta prima della sua fine: la connessione è stata "
                 "interrotta."},
                {112, "Il server ha risposto «[1]» invece di inviare il file intero."},
                {113,
                 "Il server non ha indicato la lunghezza del file, e ciò che è arrivato non è un file "
                 "firmware completo: [1]."},
                {114, "Più di [1] reindirizzamenti; l'ultimo puntava a [2]."},
                {115,
                 "Il server ha reindirizzato da un indirizzo sicuro all'indirizzo non sicuro [1]; il "
                 "reindirizzamento non è stato seguito."},
                {116, "Il server ha reindirizzato a [1], che non è un indirizzo http o https."},
                {117, "L'indirizzo «[1]» non è utilizzabile: [2]."},
                {118, "L'indirizzo del proxy «[1]» non è utilizzabile: [2]."},
                {119, "[1]: [2]"},
                {120, "nessuna risposta dal server di aggiornamento entro [1] s"},
                {121,
                 "il server di aggiornamento si è fermato: non è arrivato nulla per [1] s dopo [2] byte "
                 "della sua risposta"},
                {122, "Ciò che è arrivato non è un file firmware completo: [1]."},
                {130, "non inizia con http:// o https://"},
                {131, "non indica alcun host"},
                {132, "la sua porta «[1]» non è un numero da 1 a 65535"},
                {133, "manca il percorso dopo l'host"},
                {134, "a un proxy si accede solo con http:// semplice"},
                {140, "La connessione è stata rifiutata"},
                {141, "Il server ha chiuso la connessione"},
                {142, "Il nome del server non è stato trovato"},
                {143, "Tempo di connessione scaduto"},
                {144,
                 "Non è stato possibile stabilire la connessione sicura (il certificato del server non è "
                 "attendibile, oppure la negoziazione non è riuscita)"},
                {145, "La rete non è disponibile"},
                {146, "Il proxy ha rifiutato la connessione"},
                {147, "Il proxy ha chiuso la connessione"},
                {148, "Il nome del proxy non è stato trovato"},
                {149, "Il proxy non ha risposto in tempo"},
                {150, "Il proxy richiede un accesso (da indicare come http://UTENTE:PASSWORD@PROXY:PORTA)"},
                {151, "Il server richiede un accesso"},
                {152, "La richiesta di rete non è riuscita"},
            });
        return t;
    }();
    return table;
}
