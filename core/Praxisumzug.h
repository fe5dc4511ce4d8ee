#pragma once

#include "core/KeloSchema.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

class TADOConnection;

// Moving a practice between its local files (SQLite) and the practice
// server (PostgreSQL, see PgSchema), one database at a time, in both
// directions:
//
//   TADOConnection server;
//   server.OpenServer(settings, QString());
//   auto bericht = Praxisumzug::DateiZuServer(ordner + "/KeloData.db", server,
//                                            KeloSchema::TDatabaseKind::Data, "kelodata", fortschritt);
//   ... bericht.Text() lists every table with its rows and checksum ...
//   Praxisumzug::ServerZuDatei(server, "kelodata", KeloSchema::TDatabaseKind::Data, neu + "/KeloData.db");
//
// Every table of the schema (KeloSchema::tables) is copied with its keys, so
// the references between tables stay as they were, and the counters of the
// AutoNumber keys are carried over, so no key is ever given out twice.
//
// A copy only goes into an empty target: a server schema that holds rows or
// a file that exists is refused with a German message and left untouched.
// The whole copy is one transaction on the target (a new file is built under
// a temporary name), so a failure or a cancel leaves nothing half copied.
//
// Before the copy counts as done, every table is read back from the target
// and compared with what was read from the source: the number of rows and a
// checksum over every row. Both checksums are computed by this code from the
// values as the access layer reads them (numbers, exact doubles, texts,
// bytes, Null), row after row in the order of the key, so a money amount, a
// date, a picture or a memo that changed on the way shows up; a difference
// is an error and the copy is undone.
namespace Praxisumzug {

// Where a copy stands, for a progress dialog. Rows count over all tables.
struct TFortschrittStand
{
    QString Datenbank;  // "KeloData.db" … while a whole practice moves
    QString Tabelle;
    int TabelleNr = 0;  // 1-based
    int Tabellen = 0;
    std::int64_t Zeilen = 0;        // copied so far, all tables
    std::int64_t ZeilenGesamt = 0;  // all tables of the source
};

// Return false to cancel (the copy is undone and EAbort thrown).
using TFortschritt = std::function<bool(const TFortschrittStand &)>;

struct TTabellenbericht
{
    QString Tabelle;
    std::int64_t ZeilenQuelle = 0;
    std::int64_t ZeilenZiel = 0;
    QByteArray PruefsummeQuelle;  // SHA-256 over the rows' checksums
    QByteArray PruefsummeZiel;
    bool Gleich() const { return ZeilenQuelle == ZeilenZiel && PruefsummeQuelle == PruefsummeZiel; }
};

struct TBericht
{
    QString Quelle;  // the file or "host:port/database/schema"
    QString Ziel;
    std::vector<TTabellenbericht> Tabellen;
    // Tables of the source outside the schema that were not copied; the
    // patient list's order keys are left out silently (made anew at connect).
    QStringList NichtUebertragen;

    std::int64_t Zeilen() const;
    bool Gleich() const;
    // German, one line per table, for the tool and the dialog.
    QString Text() const;
};

// Copies the file into the schema `schema` of the open server connection
// (created with PgSchema::createDatabase, or an existing one without rows).
// Throws EDatabaseError (German) and EAbort on a cancel; nothing stays then.
TBericht DateiZuServer(const QString &Datei, TADOConnection &Server, KeloSchema::TDatabaseKind Art, const QString &Schema,
                       const TFortschritt &Fortschritt = {});

// Writes the schema into a new file (built like KeloSchema's files). A file
// that exists is refused. Throws EDatabaseError and EAbort; no file stays then.
TBericht ServerZuDatei(TADOConnection &Server, const QString &Schema, KeloSchema::TDatabaseKind Art, const QString &Datei,
                       const TFortschritt &Fortschritt = {});

// The row count and checksum of every table of the schema in a file or on
// the server, computed as the copies compute them: for comparing two
// practices (the round trip there and back) without copying. Each entry
// holds its figures as both source and target.
std::vector<TTabellenbericht> Pruefsummen(TADOConnection &Verbindung, const QString &Schema, KeloSchema::TDatabaseKind Art);

// A whole practice: the practice data, the pictures and the language
// database of the language folder.
struct TPraxisbericht
{
    std::vector<TBericht> Datenbanken;  // KeloData.db, KeloPicture.db, <Sprache>/KeloLng.db

    std::int64_t Zeilen() const;
    int Tabellen() const;
    bool Gleich() const;
    QString Text() const;
};

// The files of a practice folder and their schemas, in the order they move.
struct TPraxisdatei
{
    KeloSchema::TDatabaseKind Art;
    QString Datei;   // relative to the practice folder: "KeloData.db", "DEU/KeloLng.db"
    QString Schema;  // "kelodata", "kelolng_deu"
};
std::vector<TPraxisdatei> Praxisdateien(const QString &Sprachordner = QStringLiteral("DEU"));

// Copies the three files of the practice folder onto the server, all in one
// transaction: either all three schemas stand, checked, or none. Refuses when
// one of the schemas holds data or a file is missing.
TPraxisbericht PraxisZuServer(const QString &Ordner, TADOConnection &Server, const TFortschritt &Fortschritt = {},
                              const QString &Sprachordner = QStringLiteral("DEU"));

// Writes the three schemas into new files in Ordner (made where missing).
// Refuses when one of the files exists; on a failure or cancel the files
// made so far are removed again.
TPraxisbericht PraxisInDateien(TADOConnection &Server, const QString &Ordner, const TFortschritt &Fortschritt = {},
                               const QString &Sprachordner = QStringLiteral("DEU"));

// Replaces the practice on the server with the three files of Ordner (a
// restored backup): in one transaction the schemas there are renamed aside,
// the files copied and checked into new ones, and only then the old ones
// dropped; any failure or cancel leaves the server's practice as it was. The
// commit announces the replacement to every workstation
// (TServerAnnouncements::PracticeChannel).
TPraxisbericht PraxisErsetzen(const QString &Ordner, TADOConnection &Server, const TFortschritt &Fortschritt = {},
                              const QString &Sprachordner = QStringLiteral("DEU"));

// The name of the checksum for a report, shortened ("3fa2c81e09b4…").
QString Kurzform(const QByteArray &Pruefsumme);

} // namespace Praxisumzug
