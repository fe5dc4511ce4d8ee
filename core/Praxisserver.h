#pragma once

#include "core/KeloSchema.h"
#include "core/PgSession.h"

#include <QString>
#include <QStringList>

#include <functional>

class TADOConnection;

// Where the practice keeps its data, as chosen under Optionen ›
// "Datenbanken": "Lokale Dateien" (the SQLite files of one workstation, the
// default) or "Praxisserver (PostgreSQL)" with server, port, database and
// user. The settings file holds these names only; the password goes into a
// libpq password file that only its owner may read (mode 0600, ~/.pgpass
// form), or is not needed at all (peer authentication on the server's Unix
// socket, a client certificate).
//
//   Praxisserver::TEinstellungen e = Praxisserver::Lesen(settingsFile);
//   if (e.Quelle == Praxisserver::TDatenquelle::Praxisserver)
//       daten.OpenServer(e.Server, PgSchema::schemaName(KeloSchema::TDatabaseKind::Data));
namespace Praxisserver {

enum class TDatenquelle { LokaleDateien, Praxisserver };

struct TEinstellungen
{
    TDatenquelle Quelle = TDatenquelle::LokaleDateien;
    TServerSettings Server;
};

// The settings section and the texts of the two choices.
QString Abschnitt();            // "Voreinstellungen\Datenbanken"
QString TextLokaleDateien();    // "Lokale Dateien"
QString TextPraxisserver();     // "Praxisserver (PostgreSQL)"

TEinstellungen Lesen(const QString &settingsFile);
// Writes the choice and the server's names; never a password. Throws
// ESettingsWriteError like every settings write.
void Schreiben(const QString &settingsFile, const TEinstellungen &einstellungen);

// The password file of the program in the user's configuration folder.
QString StandardKennwortdatei();
// Stores the password for exactly this server, database and user in the
// password file, replacing an earlier entry for them and keeping the others.
// The file is written under a temporary name with mode 0600 and renamed, so
// it is never readable by others, not even for a moment. Throws
// EDatabaseError in German when it cannot be written.
void KennwortSpeichern(const QString &passFile, const TServerSettings &server, const QString &kennwort);

// What a look at the server found, for the options' "Verbindung prüfen"
// and before the program switches to the server.
enum class TPruefErgebnis {
    Bereit,      // the practice is there: data, pictures and a language, identified
    OhnePraxis,  // the server answers, but the database holds no practice yet
    Fehler,      // not reachable, refused, incomplete, foreign or of another version
};

struct TPruefung
{
    TPruefErgebnis Ergebnis = TPruefErgebnis::Fehler;
    QString Meldung;             // German, for the user; says why when not Bereit
    QStringList Sprachschemas;   // the language schemas found ("kelolng_deu" …), by name
};

// Connects, finds the practice's schemas and reads each identification row
// (version "3.1", named like the file: "KELODATA.DB" …). Never throws.
TPruefung Pruefen(const TServerSettings &server);

// The identification a schema of that kind carries ("KELODATA.DB" …).
QString Kennung(KeloSchema::TDatabaseKind kind);

// Copies a local database file into a new schema of the server: the tables
// of its kind with every row and key, the identification row of the file,
// the AutoNumber counters set past the largest key. The file is only read.
// An existing schema is refused (EDatabaseError) and left as it is. Runs
// inside the connection's transaction when one is open.
void SchemaAusDatei(TADOConnection &server, KeloSchema::TDatabaseKind kind, const QString &schema,
                    const QString &file);

// Makes a new practice on a server database that holds none: the practice
// data as a new local practice starts (the delivered data without
// patients), the pictures and every language of the delivered files, all in
// one transaction. Refuses (EDatabaseError, nothing written) when the
// database already holds a practice schema. Schritt, when given, is told
// which part is being copied ("Praxisdaten", "Bilder", "Sprache DEU").
void PraxisAnlegen(const TServerSettings &server, const QString &deliveredFolder,
                   const std::function<void(const QString &Schritt)> &Schritt = {});

} // namespace Praxisserver
