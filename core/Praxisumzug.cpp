/*
 * Moves a whole database between a SQLite file and a PostgreSQL schema, in either direction, and
 * proves each table arrived intact. A reader, file or server, yields rows in key order, and a
 * writer stores them; kopieren drives one table through both while building a SHA-256 checksum,
 * and nachpruefen reads the target back to build the same checksum there. The direction functions
 * check preconditions, wrap the target in a transaction, copy and verify each table of the kind,
 * move the AutoNumber counters, and throw before committing when any table differs. The practice
 * functions run this for the data, picture and language files together under one outer server
 * transaction.
 */
#include "core/Praxisumzug.h"

#include "core/ADOConnection.h"
#include "core/DatabaseError.h"
#include "core/PgSchema.h"
#include "core/PgSession.h"
#include "core/ServerAnnouncements.h"
#include "core/SqliteStatement.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSet>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

namespace Praxisumzug {

namespace {

using T = KeloSchema::TColumnType;
using TZeile = std::vector<QVariant>;

bool ganzzahlig(T typ)
{
    // Kinds whose values are whole numbers on both sides. Boolean is among them because both
    // backends give it as a number.
    return typ == T::AutoNumber || typ == T::Key || typ == T::Long || typ == T::Short || typ == T::Boolean;
}

bool gleitkomma(T typ)
{
    // DateTime is kept as a floating-point number, so it is normalised like Double.
    return typ == T::Double || typ == T::DateTime;
}

// The column that orders the rows: the table's AutoNumber or key column.
// Tables without one (the identification row) are compared as a set.
int schluesselSpalte(const KeloSchema::TTableDef &tabelle)
{
    // The first AutoNumber or Key column wins; -1 means the table has no ordering column.
    for (size_t i = 0; i < tabelle.columns.size(); ++i)
        if (tabelle.columns[i].type == T::AutoNumber || tabelle.columns[i].type == T::Key)
            return static_cast<int>(i);
    return -1;
}

QString sqliteName(const QString &name)
{
    QString inner = name;
    // A double quote inside the name is doubled, as SQLite requires inside a quoted identifier.
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

QString serverTabelle(const QString &schema, const QString &tabelle)
{
    return PgValue::quoteName(schema) + QLatin1Char('.') + PgValue::quoteName(tabelle);
}

QStringList spaltenListe(const KeloSchema::TTableDef &tabelle, bool server)
{
    QStringList namen;
    for (const KeloSchema::TColumnDef &spalte : tabelle.columns)
        namen << (server ? PgValue::quoteName(spalte.name) : sqliteName(spalte.name));
    return namen;
}

void anhaengenZahl(QByteArray &aus, char art, quint64 bits)
{
    // A one-byte kind tag and then 8 little-endian bytes. Every value starts with its tag, so
    // values of different kinds never encode the same way.
    aus.append(art);
    char puffer[8];
    qToLittleEndian(bits, puffer);
    aus.append(puffer, 8);
}

void anhaengenBytes(QByteArray &aus, char art, const QByteArray &bytes)
{
    // The length comes before the bytes, so that "ab"+"c" and "a"+"bc" in neighbouring columns
    // give different buffers.
    anhaengenZahl(aus, art, static_cast<quint64>(bytes.size()));
    aus.append(bytes);
}

// One value in a form that does not depend on the backend that read it. A
// value is taken as its column's kind where it is that kind on both sides
// (the files store 5.0 in a DOUBLE column as 5, the server gives 5); any
// other value keeps its own kind, so that a changed kind shows.
void anhaengenWert(QByteArray &aus, const QVariant &wert, T typ)
{
    // Both an invalid and a null QVariant count as Null, so a missing column read as NULL matches
    // a server null.
    if (!wert.isValid() || wert.isNull()) {
        aus.append('N');
        return;
    }
    const int art = wert.typeId();
    // Example: a Long value read as the double 5.0 is encoded as the integer 5, just as a server
    // integer would be. The bound keeps the cast inside qint64; fractions, infinities and larger
    // values fall through and keep their double form.
    if (ganzzahlig(typ) && art == QMetaType::Double) {
        const double d = wert.toDouble();
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.0e18) {
            anhaengenZahl(aus, 'I', static_cast<quint64>(static_cast<qint64>(d)));
            return;
        }
    }
    // Example: a Double column value that SQLite gives as the integer 5 is encoded as the bits of
    // 5.0, matching the server's double.
    if (gleitkomma(typ) && art == QMetaType::LongLong) {
        double d = static_cast<double>(wert.toLongLong());
        quint64 bits = 0;
        std::memcpy(&bits, &d, 8);
        anhaengenZahl(aus, 'D', bits);
        return;
    }
    // A text in a BLOB column is encoded as its UTF-8 bytes, which is exactly what
    // TServerSchreiber stores for it.
    if (typ == T::Binary && art == QMetaType::QString) {
        anhaengenBytes(aus, 'B', wert.toString().toUtf8());
        return;
    }
    switch (art) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
        // Every integer kind and Bool share one tag, so Int 5 and LongLong 5 give equal bytes.
        anhaengenZahl(aus, 'I', static_cast<quint64>(wert.toLongLong()));
        return;
    case QMetaType::Double: {
        const double d = wert.toDouble();
        quint64 bits = 0;
        std::memcpy(&bits, &d, 8);
        anhaengenZahl(aus, 'D', bits);
        return;
    }
    case QMetaType::QByteArray:
        anhaengenBytes(aus, 'B', wert.toByteArray());
        return;
    default:
        // Every other kind is encoded by its text form under the tag T.
        anhaengenBytes(aus, 'T', wert.toString().toUtf8());
        return;
    }
}

// The checksum of one table: each row's SHA-256 over its values, then the
// SHA-256 over the rows' checksums in key order (for a table without key in
// the order of the rows' checksums).
class TPruefsumme
{
public:
    // The table definition is held by reference and has to outlive the object. geordnet means that
    // rows arrive in key order and are hashed in that order.
    TPruefsumme(const KeloSchema::TTableDef &tabelle, bool geordnet) : FTabelle(tabelle), FGeordnet(geordnet) {}

    void Zeile(const TZeile &zeile)
    {
        // The buffer is reused between rows so that it is not reallocated each time. Values are
        // read by position, so a row must have no more values than the table has columns.
        FPuffer.clear();
        for (size_t i = 0; i < zeile.size(); ++i)
            anhaengenWert(FPuffer, zeile[i], FTabelle.columns[i].type);
        const QByteArray einzeln = QCryptographicHash::hash(FPuffer, QCryptographicHash::Sha256);
        // In key order each row hash feeds the running hash at once. Without a key the hashes are
        // kept and sorted in Ergebnis, so the order in which the backend returns rows does not
        // matter.
        if (FGeordnet)
            FGesamt.addData(einzeln);
        else
            FUngeordnet.push_back(einzeln);
        ++FZeilen;
    }

    std::int64_t Zeilen() const { return FZeilen; }

    QByteArray Ergebnis()
    {
        // For an ordered checksum the list is empty and sorting does nothing. With no rows at all,
        // the result is the SHA-256 of no input, the same in both modes.
        std::sort(FUngeordnet.begin(), FUngeordnet.end());
        for (const QByteArray &einzeln : FUngeordnet)
            FGesamt.addData(einzeln);
        FUngeordnet.clear();
        return FGesamt.result();
    }

private:
    const KeloSchema::TTableDef &FTabelle;
    bool FGeordnet;
    QCryptographicHash FGesamt{QCryptographicHash::Sha256};
    std::vector<QByteArray> FUngeordnet;
    QByteArray FPuffer;
    std::int64_t FZeilen = 0;
};

// Rows of one table in key order, from a file or from the server.
class TLeser
{
public:
    virtual ~TLeser() = default;
    virtual bool Naechste(TZeile &zeile) = 0;
};

class TDateiLeser : public TLeser
{
public:
    TDateiLeser(TADOConnection &datei, const KeloSchema::TTableDef &tabelle)
    {
        // A missing column is selected as the literal NULL, so each row still has one value per
        // schema column, in schema order.
        const int schluessel = schluesselSpalte(tabelle);
        // A file of an earlier version may lack a column the schema has
        // since gained: it had no value there, so Null is read.
        QSet<QString> vorhanden;
        TSqliteStatement spalten(datei.Handle(), QStringLiteral("SELECT name FROM pragma_table_info(?)"));
        spalten.bind(1, tabelle.name);
        while (spalten.step())
            vorhanden.insert(spalten.column(0).toString().toLower());
        QStringList liste;
        for (const KeloSchema::TColumnDef &spalte : tabelle.columns)
            liste << (vorhanden.contains(spalte.name.toLower()) ? sqliteName(spalte.name) : QStringLiteral("NULL"));
        QString sql = QStringLiteral("SELECT %1 FROM %2").arg(liste.join(QStringLiteral(", ")), sqliteName(tabelle.name));
        // The order matches TServerLeser's ascending key order, which an ordered checksum relies
        // on. Without a key the file's own order is used.
        if (schluessel >= 0)
            sql += QStringLiteral(" ORDER BY ") + sqliteName(tabelle.columns[static_cast<size_t>(schluessel)].name);
        FAbfrage.prepare(datei.Handle(), sql);
    }

    bool Naechste(TZeile &zeile) override
    {
        // Each call steps the prepared query once; false means the table is exhausted.
        if (!FAbfrage.step())
            return false;
        const int spalten = FAbfrage.columnCount();
        zeile.resize(static_cast<size_t>(spalten));
        for (int i = 0; i < spalten; ++i)
            zeile[static_cast<size_t>(i)] = FAbfrage.column(i);
        return true;
    }

private:
    TSqliteStatement FAbfrage;
};

// Reads in pages along the key, so that a table of pictures never has to
// fit into memory at once.
class TServerLeser : public TLeser
{
public:
    TServerLeser(TPgSession &server, const QString &schema, const KeloSchema::TTableDef &tabelle)
        : FServer(server), FSchluessel(schluesselSpalte(tabelle))
    {
        // Any BLOB column shrinks the page to 50 rows to bound the memory a page of pictures can
        // take; otherwise 2000 rows.
        bool bytes = false;
        for (const KeloSchema::TColumnDef &spalte : tabelle.columns)
            bytes = bytes || spalte.type == T::Binary;
        FSeite = bytes ? 50 : 2000;
        FSql = QStringLiteral("SELECT %1 FROM %2").arg(spaltenListe(tabelle, true).join(QStringLiteral(", ")), serverTabelle(schema, tabelle.name));
        if (FSchluessel >= 0) {
            const QString schluessel = PgValue::quoteName(tabelle.columns[static_cast<size_t>(FSchluessel)].name);
            // Keyset paging: each page starts after the last key seen. FSeite is written into the
            // text, and $1 is the only parameter. A table without key is read in one statement.
            FSql += QStringLiteral(" WHERE %1 > $1 ORDER BY %1 LIMIT %2").arg(schluessel).arg(FSeite);
        }
    }

    bool Naechste(TZeile &zeile) override
    {
        // A new page is fetched only when the current one has been used up.
        if (FPos >= FSeitenZeilen.size()) {
            if (FFertig)
                return false;
            // FLetzter starts at the smallest qlonglong, so the first page begins at the lowest
            // key.
            TPgResult seite = FSchluessel >= 0 ? FServer.exec(FSql, {QVariant(FLetzter)}) : FServer.exec(FSql);
            FSeitenZeilen = std::move(seite.rows);
            FPos = 0;
            // A short page ends the table. Example: 4100 rows give pages of 2000, 2000 and 100,
            // and the last is short. With exactly 4000, a third query returns nothing and the
            // empty check ends it.
            FFertig = FSchluessel < 0 || FSeitenZeilen.size() < static_cast<size_t>(FSeite);
            if (FSeitenZeilen.empty())
                return false;
            if (FSchluessel >= 0)
                FLetzter = FSeitenZeilen.back()[static_cast<size_t>(FSchluessel)].toLongLong();
        }
        // Rows are moved out of the page rather than copied. The page is not used again once FPos
        // has passed them.
        zeile = std::move(FSeitenZeilen[FPos++]);
        return true;
    }

private:
    TPgSession &FServer;
    int FSchluessel;
    int FSeite = 2000;
    QString FSql;
    std::vector<TZeile> FSeitenZeilen;
    size_t FPos = 0;
    qlonglong FLetzter = std::numeric_limits<qlonglong>::min();
    bool FFertig = false;
};

// Rows into one table of the target.
class TSchreiber
{
public:
    virtual ~TSchreiber() = default;
    virtual void Zeile(const TZeile &zeile) = 0;
    virtual void Fertig() {}
};

class TDateiSchreiber : public TSchreiber
{
public:
    TDateiSchreiber(TADOConnection &datei, const KeloSchema::TTableDef &tabelle)
    {
        QStringList platzhalter;
        // One ? per schema column: every row from a reader carries exactly that many values.
        for (size_t i = 0; i < tabelle.columns.size(); ++i)
            platzhalter << QStringLiteral("?");
        FEinfuegen.prepare(datei.Handle(), QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                               .arg(sqliteName(tabelle.name), spaltenListe(tabelle, false).join(QStringLiteral(", ")),
                                                    platzhalter.join(QStringLiteral(", "))));
    }

    void Zeile(const TZeile &zeile) override
    {
        // Values are bound by 1-based position, in the column order of the INSERT.
        for (size_t i = 0; i < zeile.size(); ++i)
            FEinfuegen.bind(static_cast<int>(i) + 1, zeile[i]);
        FEinfuegen.execute();
    }

private:
    TSqliteStatement FEinfuegen;
};

// Several rows per statement: one round trip per batch instead of per row.
class TServerSchreiber : public TSchreiber
{
public:
    TServerSchreiber(TPgSession &server, const QString &schema, const KeloSchema::TTableDef &tabelle)
        : FServer(server), FTabelle(tabelle)
    {
        FKopf = QStringLiteral("INSERT INTO %1 (%2) VALUES ")
                    .arg(serverTabelle(schema, tabelle.name), spaltenListe(tabelle, true).join(QStringLiteral(", ")));
        const int spalten = static_cast<int>(tabelle.columns.size());
        // Rows per statement are at most 500 and at most 30000 values, and never fewer than 1.
        // Example: 12 columns give 2500, capped at 500; 100 columns give 300 rows, which is 30000
        // parameters.
        FHoechstens = std::max(1, std::min(500, 30000 / std::max(1, spalten)));
    }

    void Zeile(const TZeile &zeile) override
    {
        for (size_t i = 0; i < zeile.size(); ++i) {
            QVariant wert = zeile[i];
            // A file may hold a text in a BLOB column; its bytes are what it holds.
            if (FTabelle.columns[i].type == T::Binary && wert.typeId() == QMetaType::QString)
                wert = QVariant(wert.toString().toUtf8());
            // Only text and bytes are counted towards the size limit; numbers are small enough to
            // leave out.
            if (wert.typeId() == QMetaType::QByteArray || wert.typeId() == QMetaType::QString)
                FBytes += wert.toByteArray().size();
            FWerte.push_back(std::move(wert));
        }
        ++FZeilen;
        // The batch is sent once it reaches its row limit or holds 8 MiB of text and bytes,
        // whichever comes first.
        if (FZeilen >= FHoechstens || FBytes >= 8 * 1024 * 1024)
            Fertig();
    }

    void Fertig() override
    {
        // Called once more after the last row by kopieren; with nothing pending it returns.
        if (FZeilen == 0)
            return;
        const size_t spalten = FTabelle.columns.size();
        QString sql = FKopf;
        sql.reserve(sql.size() + FZeilen * static_cast<int>(spalten) * 6);
        int nr = 0;
        // Placeholders run on across rows. Example: 2 rows of 3 columns give ($1,$2,$3),
        // ($4,$5,$6), matching the flat order of FWerte.
        for (int z = 0; z < FZeilen; ++z) {
            sql += z == 0 ? QStringLiteral("(") : QStringLiteral(", (");
            for (size_t s = 0; s < spalten; ++s) {
                if (s > 0)
                    sql += QLatin1Char(',');
                sql += QLatin1Char('$') + QString::number(++nr);
            }
            sql += QLatin1Char(')');
        }
        FServer.exec(sql, FWerte);
        // The buffers are reset so the next batch starts empty; the prepared head of the statement
        // stays.
        FWerte.clear();
        FZeilen = 0;
        FBytes = 0;
    }

private:
    TPgSession &FServer;
    const KeloSchema::TTableDef &FTabelle;
    QString FKopf;
    int FHoechstens = 1;
    std::vector<QVariant> FWerte;
    int FZeilen = 0;
    qint64 FBytes = 0;
};

bool dateiHatTabelle(TADOConnection &datei, const QString &name)
{
    // Matched without case, as SQLite matches table names.
    TSqliteStatement abfrage(datei.Handle(), QStringLiteral("SELECT 1 FROM sqlite_master WHERE type='table' AND name=? COLLATE NOCASE"));
    abfrage.bind(1, name);
    return abfrage.step();
}

bool serverHatTabelle(TPgSession &server, const QString &schema, const QString &name)
{
    // Compared with lower-cased names, so a server table is found only when it is stored in lower
    // case.
    const TPgResult r = server.exec(QStringLiteral("SELECT count(*) FROM pg_tables WHERE schemaname=$1 AND tablename=$2"),
                                    {QVariant(schema.toLower()), QVariant(name.toLower())});
    return !r.rows.empty() && r.rows[0][0].toLongLong() > 0;
}

bool serverHatSchema(TPgSession &server, const QString &schema)
{
    const TPgResult r = server.exec(QStringLiteral("SELECT count(*) FROM pg_namespace WHERE nspname=$1"), {QVariant(schema.toLower())});
    return !r.rows.empty() && r.rows[0][0].toLongLong() > 0;
}

std::int64_t dateiZeilen(TADOConnection &datei, const QString &tabelle)
{
    // Serves only to total the rows for the progress display.
    TSqliteStatement abfrage(datei.Handle(), QStringLiteral("SELECT count(*) FROM ") + sqliteName(tabelle));
    return abfrage.step() ? abfrage.column(0).toLongLong() : 0;
}

std::int64_t serverZeilen(TPgSession &server, const QString &schema, const QString &tabelle)
{
    const TPgResult r = server.exec(QStringLiteral("SELECT count(*) FROM ") + serverTabelle(schema, tabelle));
    return r.rows.empty() ? 0 : r.rows[0][0].toLongLong();
}

// The columns of a table in the file that the schema does not know: their
// values would be lost on the way, so such a file is not copied.
QStringList fremdeSpalten(TADOConnection &datei, const KeloSchema::TTableDef &tabelle)
{
    // Checked column by column without case. Any column left over blocks DateiZuServer before the
    // server is touched.
    TSqliteStatement abfrage(datei.Handle(), QStringLiteral("SELECT name FROM pragma_table_info(?)"));
    abfrage.bind(1, tabelle.name);
    QStringList fremd;
    while (abfrage.step()) {
        const QString name = abfrage.column(0).toString();
        const bool bekannt = std::any_of(tabelle.columns.begin(), tabelle.columns.end(), [&](const KeloSchema::TColumnDef &spalte) {
            return spalte.name.compare(name, Qt::CaseInsensitive) == 0;
        });
        if (!bekannt)
            fremd << name;
    }
    return fremd;
}

// Tables of a file outside the schema. The patient list's order keys and
// SQLite's own tables are made anew where they are needed.
QStringList fremdeTabellen(TADOConnection &datei, KeloSchema::TDatabaseKind art)
{
    TSqliteStatement abfrage(datei.Handle(), QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' ORDER BY name"));
    QStringList fremd;
    while (abfrage.step()) {
        const QString name = abfrage.column(0).toString();
        // Tables that begin with these prefixes are neither copied nor reported.
        if (name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive) || name.startsWith(QLatin1String("Patientenordnung"), Qt::CaseInsensitive))
            continue;
        // Unknown tables do not stop the copy; they are listed in the report under
        // NichtUebertragen.
        if (!KeloSchema::findTable(art, name))
            fremd << name;
    }
    return fremd;
}

class TAbbruch
{
public:
    // Holds the caller's callback by reference, so the callback must outlive the object. Counts
    // rows across all tables of one database.
    TAbbruch(const TFortschritt &fortschritt, int tabellen, std::int64_t gesamt) : FFortschritt(fortschritt)
    {
        FStand.Tabellen = tabellen;
        FStand.ZeilenGesamt = gesamt;
    }

    void Datenbank(const QString &name) { FStand.Datenbank = name; }

    // Every new table is reported, whatever the row count.
    void Tabelle(int nr, const QString &name)
    {
        FStand.TabelleNr = nr;
        FStand.Tabelle = name;
        melden();
    }

    void Zeile()
    {
        ++FStand.Zeilen;
        // Reported only every 500 rows to keep the callback cheap; melden at the end catches
        // whatever is left.
        if (FStand.Zeilen % 500 == 0)
            melden();
    }

    void melden()
    {
        // A callback that returns false cancels the whole copy by throwing EAbort, which unwinds
        // through the open transactions.
        if (FFortschritt && !FFortschritt(FStand))
            throw EAbort();
    }

private:
    const TFortschritt &FFortschritt;
    TFortschrittStand FStand;
};

struct TKopie
{
    TTabellenbericht Bericht;
    qint64 HoechsterSchluessel = 0;
};

// For each row the checksum is updated, the highest key noted, the row written and progress
// counted. The writer's final Fertig sends the last partial batch.
TKopie kopieren(const KeloSchema::TTableDef &tabelle, TLeser &leser, TSchreiber &schreiber, TAbbruch &abbruch)
{
    TKopie kopie;
    kopie.Bericht.Tabelle = tabelle.name;
    const int schluessel = schluesselSpalte(tabelle);
    TPruefsumme summe(tabelle, schluessel >= 0);
    TZeile zeile;
    while (leser.Naechste(zeile)) {
        summe.Zeile(zeile);
        if (schluessel >= 0)
            kopie.HoechsterSchluessel = std::max(kopie.HoechsterSchluessel, zeile[static_cast<size_t>(schluessel)].toLongLong());
        schreiber.Zeile(zeile);
        abbruch.Zeile();
    }
    schreiber.Fertig();
    kopie.Bericht.ZeilenQuelle = summe.Zeilen();
    kopie.Bericht.PruefsummeQuelle = summe.Ergebnis();
    return kopie;
}

void nachpruefen(const KeloSchema::TTableDef &tabelle, TLeser &leser, TTabellenbericht &bericht)
{
    // The same kind of checksum as the source's: keyed tables ordered, others as a set, so equal
    // content gives equal hashes.
    TPruefsumme summe(tabelle, schluesselSpalte(tabelle) >= 0);
    TZeile zeile;
    while (leser.Naechste(zeile))
        summe.Zeile(zeile);
    bericht.ZeilenZiel = summe.Zeilen();
    bericht.PruefsummeZiel = summe.Ergebnis();
}

void abweichungenMelden(const TBericht &bericht)
{
    QStringList abweichend;
    for (const TTabellenbericht &t : bericht.Tabellen) {
        // The row count is checked before the checksum, so a table that lost rows is reported with
        // both counts.
        if (t.ZeilenQuelle != t.ZeilenZiel)
            abweichend << QStringLiteral("\u201E%1\u201C (%2 statt %3 Zeilen)").arg(t.Tabelle).arg(t.ZeilenZiel).arg(t.ZeilenQuelle);
        else if (t.PruefsummeQuelle != t.PruefsummeZiel)
            abweichend << QStringLiteral("\u201E%1\u201C (Pr\u00FCfsumme weicht ab)").arg(t.Tabelle);
    }
    // The throw happens before any commit, so the open transaction is rolled back and the target
    // stays unchanged.
    if (!abweichend.isEmpty())
        throw EDatabaseError(QStringLiteral("Die Kopie stimmt nicht mit dem Original \u00FCberein: %1. Es wurde nichts \u00FCbertragen.")
                                 .arg(abweichend.join(QStringLiteral(", "))));
}

// The highest key the file ever gave out (SQLite keeps it for AUTOINCREMENT
// even after the row is gone).
qint64 dateiZaehler(TADOConnection &datei, const QString &tabelle)
{
    // SQLite creates sqlite_sequence only once a table with AUTOINCREMENT exists.
    if (!dateiHatTabelle(datei, QStringLiteral("sqlite_sequence")))
        return 0;
    TSqliteStatement abfrage(datei.Handle(), QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name=? COLLATE NOCASE"));
    abfrage.bind(1, tabelle);
    return abfrage.step() ? abfrage.column(0).toLongLong() : 0;
}

void dateiZaehlerSetzen(TADOConnection &datei, const QString &tabelle, qint64 wert)
{
    // Adds the table's entry when there is none.
    TSqliteStatement neu(datei.Handle(), QStringLiteral("INSERT INTO sqlite_sequence (name, seq) SELECT ?1, ?2 "
                                                        "WHERE NOT EXISTS (SELECT 1 FROM sqlite_sequence WHERE name=?1)"));
    neu.bind(1, tabelle);
    neu.bind(2, wert);
    neu.execute();
    // Only raises the counter, never lowers it: a file counter already higher stays.
    TSqliteStatement hoeher(datei.Handle(), QStringLiteral("UPDATE sqlite_sequence SET seq=?2 WHERE name=?1 AND seq<?2"));
    hoeher.bind(1, tabelle);
    hoeher.bind(2, wert);
    hoeher.execute();
}

QString autoNummer(const KeloSchema::TTableDef &tabelle)
{
    for (const KeloSchema::TColumnDef &spalte : tabelle.columns)
        if (spalte.type == T::AutoNumber)
            return spalte.name;
    return QString();
}

qint64 serverZaehler(TPgSession &server, const QString &schema, const KeloSchema::TTableDef &tabelle)
{
    // Tables without an AutoNumber column have no sequence, so there is nothing to read.
    const QString spalte = autoNummer(tabelle);
    if (spalte.isEmpty())
        return 0;
    const TPgResult r = server.exec(QStringLiteral("SELECT pg_sequence_last_value(CAST(pg_get_serial_sequence(CAST($1 AS text), "
                                                   "CAST($2 AS text)) AS regclass))"),
                                    {QVariant(serverTabelle(schema, tabelle.name)), QVariant(spalte.toLower())});
    // pg_sequence_last_value is NULL for a sequence that has never given out a value, which counts
    // as 0.
    return r.rows.empty() || r.rows[0][0].isNull() ? 0 : r.rows[0][0].toLongLong();
}

void serverZaehlerSetzen(TPgSession &server, const QString &schema, const KeloSchema::TTableDef &tabelle, qint64 wert)
{
    const QString spalte = autoNummer(tabelle);
    if (spalte.isEmpty() || wert <= 0)
        return;
    // setval with no third argument marks the value as used, so the next id is one higher.
    // Example: a largest copied key of 120 and a file counter of 150 give 150, and the next row
    // gets 151. GREATEST keeps a sequence already further on where it is.
    server.exec(QStringLiteral("SELECT setval(CAST(pg_get_serial_sequence(CAST($1 AS text), CAST($2 AS text)) AS regclass), "
                               "GREATEST(CAST($3 AS bigint), (SELECT coalesce(pg_sequence_last_value(CAST(pg_get_serial_sequence("
                               "CAST($1 AS text), CAST($2 AS text)) AS regclass)), 0))))"),
                {QVariant(serverTabelle(schema, tabelle.name)), QVariant(spalte.toLower()), QVariant(wert)});
}

// The server connection inside one transaction for the whole copy.
class TServerTransaktion
{
public:
    explicit TServerTransaktion(TADOConnection &server, bool lesend) : FServer(server)
    {
        // Checked before BeginTrans: only the outermost transaction may set its isolation, since
        // PostgreSQL accepts SET TRANSACTION only before the transaction's first query.
        const bool aussen = server.TransactionLevel() == 0;
        server.BeginTrans();
        // Reading: every table as of one moment, while others keep working.
        if (lesend && aussen)
            server.ExecuteScript(QStringLiteral("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ READ ONLY"));
    }
    ~TServerTransaktion()
    {
        // Without Commit, leaving scope rolls back. Errors are swallowed because this may run
        // while another exception unwinds.
        if (FOffen) {
            try {
                FServer.RollbackTrans();
            } catch (...) {
            }
        }
    }
    void Commit()
    {
        FServer.CommitTrans();
        FOffen = false;
    }

private:
    TADOConnection &FServer;
    bool FOffen = true;
};

// "host:port/database/schema" for the report.
QString serverName(TADOConnection &server, const QString &schema)
{
    QString name = server.FileName();
    // Trailing slashes are dropped so that the schema joins with exactly one.
    while (name.endsWith(QLatin1Char('/')))
        name.chop(1);
    return name + QLatin1Char('/') + schema.toLower();
}

void pruefeServer(TADOConnection &server)
{
    // Both direction functions need an open PostgreSQL connection; a local file connection is
    // refused.
    if (!server.Connected() || server.Backend() != TDatabaseBackend::PostgreSQL)
        throw EDatabaseError(QStringLiteral("Es besteht keine Verbindung zum Praxisserver."));
}

} // namespace

std::int64_t TBericht::Zeilen() const
{
    std::int64_t summe = 0;
    // Sums the target-side counts, which are what the copy actually produced.
    for (const TTabellenbericht &t : Tabellen)
        summe += t.ZeilenZiel;
    return summe;
}

bool TBericht::Gleich() const
{
    // With no tables at all this is true.
    return std::all_of(Tabellen.begin(), Tabellen.end(), [](const TTabellenbericht &t) { return t.Gleich(); });
}

QString Kurzform(const QByteArray &Pruefsumme)
{
    // The first 12 hex digits, that is 6 bytes of the hash, with an ellipsis.
    return QString::fromLatin1(Pruefsumme.toHex().left(12)) + QStringLiteral("\u2026");
}

QString TBericht::Text() const
{
    // The German locale groups thousands with dots: 12345 becomes "12.345".
    const QLocale deutsch(QLocale::German, QLocale::Germany);
    QStringList zeilen;
    zeilen << QStringLiteral("Von %1 nach %2:").arg(Quelle, Ziel);
    for (const TTabellenbericht &t : Tabellen)
        zeilen << QStringLiteral("  %1: %2 Zeilen, Pr\u00FCfsumme %3 %4")
                      .arg(t.Tabelle, deutsch.toString(static_cast<qlonglong>(t.ZeilenZiel)), Kurzform(t.PruefsummeZiel),
                           t.Gleich() ? QStringLiteral("gleich") : QStringLiteral("ABWEICHEND"));
    zeilen << QStringLiteral("  Zusammen %1 Zeilen in %2 Tabellen%3.")
                  .arg(deutsch.toString(static_cast<qlonglong>(Zeilen())))
                  .arg(Tabellen.size())
                  .arg(Gleich() ? QStringLiteral(", alle gleich") : QString());
    if (!NichtUebertragen.isEmpty())
        zeilen << QStringLiteral("  Nicht \u00FCbertragen (dem Praxisserver unbekannt): %1").arg(NichtUebertragen.join(QStringLiteral(", ")));
    return zeilen.join(QLatin1Char('\n'));
}

TBericht DateiZuServer(const QString &Datei, TADOConnection &Server, KeloSchema::TDatabaseKind Art, const QString &Schema,
                       const TFortschritt &Fortschritt)
{
    pruefeServer(Server);
    if (!QFileInfo(Datei).isFile())
        throw EDatabaseError(QStringLiteral("Die Datei \u201E%1\u201C gibt es nicht.").arg(Datei));
    TADOConnection quelle;
    // The file is opened read-only and is never written.
    quelle.OpenReadOnly(Datei);
    // One read of the file as of one moment: nobody writes in between.
    quelle.ExecuteScript(QStringLiteral("BEGIN"));
    TPgSession &server = Server.Server();

    TBericht bericht;
    bericht.Quelle = QFileInfo(Datei).absoluteFilePath();
    bericht.Ziel = serverName(Server, Schema);
    const std::vector<KeloSchema::TTableDef> &tabellen = KeloSchema::tables(Art);
    // All unknown columns are checked before the server transaction opens, so a refused file
    // leaves the server untouched.
    for (const KeloSchema::TTableDef &tabelle : tabellen) {
        if (!dateiHatTabelle(quelle, tabelle.name))
            continue;
        const QStringList fremd = fremdeSpalten(quelle, tabelle);
        if (!fremd.isEmpty())
            throw EDatabaseError(QStringLiteral("Die Tabelle \u201E%1\u201C der Datei hat Spalten, die der Praxisserver nicht kennt (%2); "
                                                "sie wird nicht \u00FCbertragen, damit nichts verloren geht.")
                                     .arg(tabelle.name, fremd.join(QStringLiteral(", "))));
    }
    bericht.NichtUebertragen = fremdeTabellen(quelle, Art);

    std::int64_t gesamt = 0;
    // The total for the progress display counts only the tables that the file has.
    for (const KeloSchema::TTableDef &tabelle : tabellen)
        if (dateiHatTabelle(quelle, tabelle.name))
            gesamt += dateiZeilen(quelle, tabelle.name);
    TAbbruch abbruch(Fortschritt, static_cast<int>(tabellen.size()), gesamt);

    TServerTransaktion transaktion(Server, false);
    // An existing schema is accepted only when every table except the identification is empty.
    // Otherwise the schema is created here with the file's identification name.
    if (serverHatSchema(server, Schema)) {
        for (const KeloSchema::TTableDef &tabelle : tabellen) {
            if (tabelle.name == QLatin1String("EboSysDB") || !serverHatTabelle(server, Schema, tabelle.name))
                continue;
            if (serverZeilen(server, Schema, tabelle.name) > 0)
                throw EDatabaseError(QStringLiteral("Auf dem Praxisserver enth\u00E4lt \u201E%1\u201C bereits Daten (Tabelle \u201E%2\u201C). "
                                                    "Eine Praxis wird nur in eine leere Datenbank \u00FCbertragen; es wurde nichts ge\u00E4ndert.")
                                         .arg(Schema.toLower(), tabelle.name));
        }
    } else {
        PgSchema::createDatabase(Server, Art, Schema, KeloSchema::identificationName(Datei));
    }
    // The identification comes with the file's rows.
    server.exec(QStringLiteral("DELETE FROM ") + serverTabelle(Schema, QStringLiteral("EboSysDB")));

    int nr = 0;
    for (const KeloSchema::TTableDef &tabelle : tabellen) {
        abbruch.Tabelle(++nr, tabelle.name);
        TTabellenbericht leer;
        leer.Tabelle = tabelle.name;
        // Both sides of a missing table are empty. The source checksum is that of no rows, which
        // the empty server table reproduces below.
        if (!dateiHatTabelle(quelle, tabelle.name)) {
            // A file of an earlier version without this table: empty on both sides.
            TPruefsumme keine(tabelle, true);
            leer.PruefsummeQuelle = keine.Ergebnis();
        } else {
            TDateiLeser leser(quelle, tabelle);
            TServerSchreiber schreiber(server, Schema, tabelle);
            TKopie kopie = kopieren(tabelle, leser, schreiber, abbruch);
            // The server counter moves past both the highest copied key and the highest key the
            // file ever gave out, so deleted ids are not handed out again.
            serverZaehlerSetzen(server, Schema, tabelle, std::max(kopie.HoechsterSchluessel, dateiZaehler(quelle, tabelle.name)));
            leer = kopie.Bericht;
        }
        // Read back inside the same transaction, so the rows just inserted are visible.
        TServerLeser zurueck(server, Schema, tabelle);
        nachpruefen(tabelle, zurueck, leer);
        bericht.Tabellen.push_back(leer);
    }
    abweichungenMelden(bericht);
    // The server plans its queries by the statistics of each table, which a
    // bulk copy leaves empty until the background analysis gets round to
    // it: until then a patient's appointments were found by walking all
    // appointments by date (milliseconds instead of microseconds a click).
    for (const KeloSchema::TTableDef &tabelle : tabellen)
        if (serverHatTabelle(server, Schema, tabelle.name))
            server.execScript(QStringLiteral("ANALYZE ") + serverTabelle(Schema, tabelle.name));
    // A last progress call gives the caller a final chance to cancel before anything is committed.
    abbruch.melden();
    // The server commits before the file's read transaction ends. Inside PraxisZuServer this
    // commit is nested and the outer transaction decides.
    transaktion.Commit();
    quelle.ExecuteScript(QStringLiteral("COMMIT"));
    return bericht;
}

TBericht ServerZuDatei(TADOConnection &Server, const QString &Schema, KeloSchema::TDatabaseKind Art, const QString &Datei,
                       const TFortschritt &Fortschritt)
{
    pruefeServer(Server);
    // The target must be a new file, so an existing database is never overwritten or merged into.
    if (QFileInfo::exists(Datei))
        throw EDatabaseError(QStringLiteral("Die Datei \u201E%1\u201C gibt es bereits; eine Praxis wird nur in eine neue Datei "
                                            "\u00FCbertragen, sie wurde nicht ge\u00E4ndert.")
                                 .arg(Datei));
    TPgSession &server = Server.Server();
    // A read-only snapshot: other workstations can go on writing while the copy sees one
    // consistent moment.
    TServerTransaktion transaktion(Server, true);
    if (!serverHatSchema(server, Schema))
        throw EDatabaseError(QStringLiteral("Auf dem Praxisserver gibt es \u201E%1\u201C nicht.").arg(Schema.toLower()));

    TBericht bericht;
    bericht.Quelle = serverName(Server, Schema);
    bericht.Ziel = QFileInfo(Datei).absoluteFilePath();
    const std::vector<KeloSchema::TTableDef> &tabellen = KeloSchema::tables(Art);
    std::int64_t gesamt = 0;
    // The row total for progress counts only the tables that the server has.
    for (const KeloSchema::TTableDef &tabelle : tabellen)
        if (serverHatTabelle(server, Schema, tabelle.name))
            gesamt += serverZeilen(server, Schema, tabelle.name);
    TAbbruch abbruch(Fortschritt, static_cast<int>(tabellen.size()), gesamt);

    KeloSchema::createDatabaseFile(Datei, Art, [&](TADOConnection &ziel) {
        // The new file starts with whatever identification createDatabaseFile wrote. It is cleared
        // so that the server's identification row is the only one.
        TSqliteStatement(ziel.Handle(), QStringLiteral("DELETE FROM EboSysDB")).execute();
        int nr = 0;
        for (const KeloSchema::TTableDef &tabelle : tabellen) {
            abbruch.Tabelle(++nr, tabelle.name);
            TTabellenbericht eintrag;
            eintrag.Tabelle = tabelle.name;
            if (!serverHatTabelle(server, Schema, tabelle.name)) {
                TPruefsumme keine(tabelle, true);
                eintrag.PruefsummeQuelle = keine.Ergebnis();
            } else {
                TServerLeser leser(server, Schema, tabelle);
                TDateiSchreiber schreiber(ziel, tabelle);
                TKopie kopie = kopieren(tabelle, leser, schreiber, abbruch);
                // The file counter is set past both the highest copied key and the server
                // sequence's last value.
                const qint64 zaehler = std::max(kopie.HoechsterSchluessel, serverZaehler(server, Schema, tabelle));
                if (!autoNummer(tabelle).isEmpty() && zaehler > 0)
                    dateiZaehlerSetzen(ziel, tabelle.name, zaehler);
                eintrag = kopie.Bericht;
            }
            TDateiLeser zurueck(ziel, tabelle);
            nachpruefen(tabelle, zurueck, eintrag);
            bericht.Tabellen.push_back(eintrag);
        }
        // Thrown inside the callback, so createDatabaseFile sees the failure too.
        abweichungenMelden(bericht);
        abbruch.melden();
    });
    // Ends the reading transaction. Nothing was written on the server, so this only releases the
    // snapshot.
    transaktion.Commit();
    return bericht;
}

std::vector<TTabellenbericht> Pruefsummen(TADOConnection &Verbindung, const QString &Schema, KeloSchema::TDatabaseKind Art)
{
    // Works on either backend; only a server connection gets a read-only snapshot transaction.
    const bool server = Verbindung.Backend() == TDatabaseBackend::PostgreSQL;
    std::unique_ptr<TServerTransaktion> transaktion;
    if (server)
        transaktion = std::make_unique<TServerTransaktion>(Verbindung, true);
    std::vector<TTabellenbericht> ergebnis;
    for (const KeloSchema::TTableDef &tabelle : KeloSchema::tables(Art)) {
        TTabellenbericht eintrag;
        eintrag.Tabelle = tabelle.name;
        const bool da = server ? serverHatTabelle(Verbindung.Server(), Schema, tabelle.name) : dateiHatTabelle(Verbindung, tabelle.name);
        // A table that is missing keeps the empty checksum, the same value as an empty table.
        TPruefsumme summe(tabelle, schluesselSpalte(tabelle) >= 0);
        if (da) {
            std::unique_ptr<TLeser> leser;
            if (server)
                leser = std::make_unique<TServerLeser>(Verbindung.Server(), Schema, tabelle);
            else
                leser = std::make_unique<TDateiLeser>(Verbindung, tabelle);
            TZeile zeile;
            while (leser->Naechste(zeile))
                summe.Zeile(zeile);
        }
        // Only one side is read, so both sides get the same values. The entry then carries this
        // database's checksums for comparison with another one.
        eintrag.ZeilenQuelle = eintrag.ZeilenZiel = summe.Zeilen();
        eintrag.PruefsummeQuelle = eintrag.PruefsummeZiel = summe.Ergebnis();
        ergebnis.push_back(eintrag);
    }
    return ergebnis;
}

std::vector<TPraxisdatei> Praxisdateien(const QString &Sprachordner)
{
    // The language file lies in the language's subfolder, and its schema name is derived from that
    // folder name.
    return {{KeloSchema::TDatabaseKind::Data, QStringLiteral("KeloData.db"), PgSchema::schemaName(KeloSchema::TDatabaseKind::Data)},
            {KeloSchema::TDatabaseKind::Picture, QStringLiteral("KeloPicture.db"), PgSchema::schemaName(KeloSchema::TDatabaseKind::Picture)},
            {KeloSchema::TDatabaseKind::Language, Sprachordner + QStringLiteral("/KeloLng.db"),
             PgSchema::schemaName(KeloSchema::TDatabaseKind::Language, Sprachordner)}};
}

std::int64_t TPraxisbericht::Zeilen() const
{
    std::int64_t summe = 0;
    for (const TBericht &b : Datenbanken)
        summe += b.Zeilen();
    return summe;
}

int TPraxisbericht::Tabellen() const
{
    int summe = 0;
    for (const TBericht &b : Datenbanken)
        summe += static_cast<int>(b.Tabellen.size());
    return summe;
}

bool TPraxisbericht::Gleich() const
{
    return std::all_of(Datenbanken.begin(), Datenbanken.end(), [](const TBericht &b) { return b.Gleich(); });
}

QString TPraxisbericht::Text() const
{
    const QLocale deutsch(QLocale::German, QLocale::Germany);
    QStringList teile;
    for (const TBericht &b : Datenbanken)
        teile << b.Text();
    teile << QStringLiteral("Insgesamt %1 Zeilen in %2 Tabellen, %3.")
                 .arg(deutsch.toString(static_cast<qlonglong>(Zeilen())))
                 .arg(Tabellen())
                 .arg(Gleich() ? QStringLiteral("alle nach Zeilenzahl und Pr\u00FCfsumme gleich") : QStringLiteral("mit Abweichungen"));
    return teile.join(QStringLiteral("\n\n"));
}

namespace {

// The caller's progress with the database named.
TFortschritt mitDatenbank(const TFortschritt &fortschritt, const QString &datei)
{
    // Without a callback the result stays empty, so TAbbruch reports nothing.
    if (!fortschritt)
        return {};
    // The callback and the name are captured by value, so the wrapper stays valid after this call
    // returns.
    return [fortschritt, datei](const TFortschrittStand &stand) {
        TFortschrittStand mit = stand;
        mit.Datenbank = datei;
        return fortschritt(mit);
    };
}

} // namespace

TPraxisbericht PraxisZuServer(const QString &Ordner, TADOConnection &Server, const TFortschritt &Fortschritt, const QString &Sprachordner)
{
    pruefeServer(Server);
    const QDir ordner(Ordner);
    // Every file is checked before anything happens on the server, so a missing language file does
    // not leave the data schema half moved.
    for (const TPraxisdatei &d : Praxisdateien(Sprachordner))
        if (!QFileInfo(ordner.filePath(d.Datei)).isFile())
            throw EDatabaseError(QStringLiteral("Im Praxisordner \u201E%1\u201C fehlt \u201E%2\u201C; die Praxis wurde nicht \u00FCbertragen.")
                                     .arg(QDir::toNativeSeparators(ordner.absolutePath()), d.Datei));
    TPraxisbericht bericht;
    // The outer transaction makes the three copies succeed or fail together; each DateiZuServer
    // commit inside it is nested.
    TServerTransaktion transaktion(Server, false);
    for (const TPraxisdatei &d : Praxisdateien(Sprachordner))
        bericht.Datenbanken.push_back(DateiZuServer(ordner.filePath(d.Datei), Server, d.Art, d.Schema, mitDatenbank(Fortschritt, d.Datei)));
    transaktion.Commit();
    return bericht;
}

TPraxisbericht PraxisInDateien(TADOConnection &Server, const QString &Ordner, const TFortschritt &Fortschritt, const QString &Sprachordner)
{
    pruefeServer(Server);
    const QDir ordner(Ordner);
    // Any one of the three existing files refuses the whole transfer before a file is created.
    for (const TPraxisdatei &d : Praxisdateien(Sprachordner))
        if (QFileInfo::exists(ordner.filePath(d.Datei)))
            throw EDatabaseError(QStringLiteral("Im Ordner \u201E%1\u201C gibt es \u201E%2\u201C bereits; eine Praxis wird nur in einen "
                                                "Ordner ohne Praxisdateien \u00FCbertragen. Es wurde nichts ge\u00E4ndert.")
                                     .arg(QDir::toNativeSeparators(ordner.absolutePath()), d.Datei));
    TPraxisbericht bericht;
    QStringList gemacht;
    try {
        // One moment of the server for all three files.
        TServerTransaktion transaktion(Server, true);
        for (const TPraxisdatei &d : Praxisdateien(Sprachordner)) {
            const QString datei = ordner.filePath(d.Datei);
            bericht.Datenbanken.push_back(ServerZuDatei(Server, d.Schema, d.Art, datei, mitDatenbank(Fortschritt, d.Datei)));
            gemacht << datei;
        }
        transaktion.Commit();
    } catch (...) {
        // The files of the copies that completed are removed, so a failure does not leave part of
        // a practice in the folder.
        for (const QString &datei : gemacht)
            QFile::remove(datei);
        throw;
    }
    return bericht;
}

TPraxisbericht PraxisErsetzen(const QString &Ordner, TADOConnection &Server, const TFortschritt &Fortschritt, const QString &Sprachordner)
{
    pruefeServer(Server);
    TPgSession &server = Server.Server();
    TServerTransaktion transaktion(Server, false);
    QStringList beiseite;
    for (const TPraxisdatei &d : Praxisdateien(Sprachordner)) {
        // Only schemas that exist are set aside; the others are simply created by the copy.
        if (!serverHatSchema(server, d.Schema))
            continue;
        // Our own fixed names only: nothing from outside goes into this text.
        const QString alt = d.Schema + QStringLiteral("_vor_wiederherstellung");
        // A leftover backup from an earlier restore is dropped first, so the rename below cannot
        // meet that name.
        server.execScript(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(PgValue::quoteName(alt)));
        // After the rename the original name is free, so DateiZuServer creates a fresh schema
        // there. Since PostgreSQL rolls schema changes back with the transaction, a failed copy
        // brings back the old names.
        server.execScript(QStringLiteral("ALTER SCHEMA %1 RENAME TO %2").arg(PgValue::quoteName(d.Schema), PgValue::quoteName(alt)));
        beiseite << alt;
    }
    // Runs inside this transaction. The backups are dropped only after every table has been copied
    // and verified.
    TPraxisbericht bericht = PraxisZuServer(Ordner, Server, Fortschritt, Sprachordner);
    for (const QString &alt : beiseite)
        server.execScript(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(PgValue::quoteName(alt)));
    // The other workstations show what they read before: told at the commit,
    // they read everything afresh.
    TServerAnnouncements::Announce(Server, TServerAnnouncements::PracticeChannel(), QString());
    transaktion.Commit();
    return bericht;
}

} // namespace Praxisumzug
