#pragma once

#include "core/PgSession.h"

#include <QString>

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

} // namespace Praxisserver
