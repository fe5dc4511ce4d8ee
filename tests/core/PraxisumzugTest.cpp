// Copying a database from the local files to the practice server and back:
// every kind of value arrives exactly, the check finds a difference, a
// target with data is refused, and nothing half copied stays.
#include "core/ADOConnection.h"
#include "core/DatabaseError.h"
#include "core/KeloSchema.h"
#include "core/PgSchema.h"
#include "core/PgSession.h"
#include "core/Praxisumzug.h"
#include "core/SqliteStatement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iomanip>
#include <functional>

#include "tests/support/PgTestServer.h"

#include <unistd.h>

namespace {

using Kind = KeloSchema::TDatabaseKind;
using Row = std::vector<QVariant>;

// One kind of value a practice holds, written into a fresh file.
struct ValueCase
{
    // Case name, used for the test name and by PrintTo.
    const char *name;
    Kind kind;
    // Table in the new file that the rows are inserted into.
    const char *table;
    // Column names, bound in order to the values of each row.
    QStringList columns;
    // Rows to insert; each row needs one value per column.
    std::vector<Row> rows;
};

void PrintTo(const ValueCase &c, std::ostream *os)
{
    *os << c.name;
}

// Builds size bytes where byte i is (i*131+7) & 0xFF. Because 131 is odd, every 256 bytes in a row
// take all 256 values, for example 7, 138 and 13 for i = 0, 1 and 2. The first byte is then set to
// zero, so size must be at least 1.
QByteArray pictureBytes(int size)
{
    QByteArray bytes;
    bytes.reserve(size);
    for (int i = 0; i < size; ++i)
        bytes.append(static_cast<char>((i * 131 + 7) & 0xFF));
    bytes[0] = '\0';
    return bytes;
}

// Builds 4000 lines of text with ß, ü and typographic quotes, far longer than a text column's 255
// characters.
QString longMemo()
{
    QString text;
    for (int i = 0; i < 4000; ++i)
        text += QStringLiteral("Zeile %1: Zungenbelag wei\u00DF, Puls \u201Eschl\u00FCpfrig\u201C.\n").arg(i);
    return text;
}

// Places each kind of database in a folder of its own under dir; the language file goes under
// DEU/. An unknown kind gives an empty path.
QString filePath(const QTemporaryDir &dir, Kind kind, const QString &name)
{
    switch (kind) {
    case Kind::Data: return dir.filePath(name + "/KeloData.db");
    case Kind::Picture: return dir.filePath(name + "/KeloPicture.db");
    case Kind::Language: return dir.filePath(name + "/DEU/KeloLng.db");
    }
    return {};
}

// Creates an empty file with the program's schema for the given kind.
void createFile(const QString &path, Kind kind)
{
    switch (kind) {
    case Kind::Data: KeloSchema::createDataDatabase(path); break;
    case Kind::Picture: KeloSchema::createPictureDatabase(path); break;
    case Kind::Language: KeloSchema::createLanguageDatabase(path, 1031, QStringLiteral("Deutsch"), QStringLiteral("M\u00FCller")); break;
    }
}

// Prepares a single statement and runs it once per row. For example, columns {A, B} give "INSERT
// INTO T (A, B) VALUES (?, ?)". Values are bound by 1-based position, so each row needs exactly
// one value per column.
void insertRows(TADOConnection &file, const QString &table, const QStringList &columns, const std::vector<Row> &rows)
{
    QStringList marks;
    for (int i = 0; i < columns.size(); ++i)
        marks << "?";
    TSqliteStatement insert(file.Handle(), QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, columns.join(", "), marks.join(", ")));
    for (const Row &row : rows) {
        for (size_t i = 0; i < row.size(); ++i)
            insert.bind(static_cast<int>(i) + 1, row[i]);
        insert.execute();
    }
}

// Rows come back in rowid order, so the rows read from the source and from the copy are compared
// position by position.
std::vector<Row> readRows(const QString &path, const QString &table, const QStringList &columns)
{
    TADOConnection file;
    file.OpenReadOnly(path);
    TSqliteStatement select(file.Handle(), QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid").arg(columns.join(", "), table));
    std::vector<Row> rows;
    while (select.step()) {
        Row row;
        for (int i = 0; i < select.columnCount(); ++i)
            row.push_back(select.column(i));
        rows.push_back(row);
    }
    return rows;
}

// Values equal as the program reads them: the same kind and the same bits.
::testing::AssertionResult SameValue(const QVariant &expected, const QVariant &actual)
{
    if (expected.isNull() != actual.isNull())
        return ::testing::AssertionFailure() << "Null on one side only: " << expected.toString().toStdString() << " / "
                                             << actual.toString().toStdString();
    if (expected.isNull())
        return ::testing::AssertionSuccess();
    if (expected.typeId() != actual.typeId())
        return ::testing::AssertionFailure() << "kind " << expected.typeName() << " became " << actual.typeName();
    if (expected.typeId() == QMetaType::Double) {
        const double a = expected.toDouble(), b = actual.toDouble();
        if (std::memcmp(&a, &b, sizeof a) != 0)
            return ::testing::AssertionFailure() << std::setprecision(17) << a << " became " << b;
        return ::testing::AssertionSuccess();
    }
    if (expected != actual)
        return ::testing::AssertionFailure() << expected.toString().left(60).toStdString() << " became "
                                             << actual.toString().left(60).toStdString();
    return ::testing::AssertionSuccess();
}

// Gives the schema tests a connection without a schema name to the shared test server. Every
// schema name handed out by NewSchema is dropped with CASCADE when the object is destroyed.
class PraxisumzugServer
{
public:
    bool Open(QString &skip)
    {
        PgTestServer &server = PgTestServer::Instance();
        if (!server.Available()) {
            skip = server.SkipReason();
            return false;
        }
        // An empty schema name connects to the database only; each test names its schemas
        // explicitly.
        connection.OpenServer(server.Settings(), QString());
        return true;
    }
    QString NewSchema()
    {
        const QString name = PgTestServer::Instance().NewSchemaName();
        FSchemas << name;
        return name;
    }
    ~PraxisumzugServer()
    {
        // Errors are swallowed so the destructor never throws while a test is already failing.
        try {
            for (const QString &schema : FSchemas)
                connection.ExecuteScript(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(schema));
        } catch (...) {
        }
    }
    TADOConnection connection;

private:
    QStringList FSchemas;
};

class PraxisumzugValues : public ::testing::TestWithParam<ValueCase>
{
};

TEST_P(PraxisumzugValues, ArriveExactlyOnTheServerAndBackInANewFile)
{
    const ValueCase &c = GetParam();
    PraxisumzugServer server;
    QString skip;
    if (!server.Open(skip))
        GTEST_SKIP() << skip.toStdString();
    QTemporaryDir dir;
    const QString source = filePath(dir, c.kind, "quelle");
    createFile(source, c.kind);
    {
        TADOConnection file;
        file.Open(source);
        insertRows(file, c.table, c.columns, c.rows);
    }
    const QString schema = server.NewSchema();
    // The copy to the server reports its own comparison of what was written with what was read.
    const Praxisumzug::TBericht there = Praxisumzug::DateiZuServer(source, server.connection, c.kind, schema);
    EXPECT_TRUE(there.Gleich()) << there.Text().toStdString();

    const QString back = filePath(dir, c.kind, "zurueck");
    const Praxisumzug::TBericht home = Praxisumzug::ServerZuDatei(server.connection, schema, c.kind, back);
    EXPECT_TRUE(home.Gleich()) << home.Text().toStdString();

    // The source is read again from the file, not taken from c.rows, so the values are compared as
    // SQLite stored them.
    const std::vector<Row> expected = readRows(source, c.table, c.columns);
    const std::vector<Row> actual = readRows(back, c.table, c.columns);
    // Every inserted row must come back from the source file.
    ASSERT_EQ(expected.size(), c.rows.size());
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t r = 0; r < expected.size(); ++r)
        for (size_t i = 0; i < expected[r].size(); ++i)
            EXPECT_TRUE(SameValue(expected[r][i], actual[r][i])) << "row " << r << ", column " << c.columns[static_cast<int>(i)].toStdString();

    // The identification and every table agree by the copies' own measure too.
    TADOConnection first, second;
    first.OpenReadOnly(source);
    second.OpenReadOnly(back);
    // An empty schema name lets Pruefsummen work on the file connection itself. The row counts and
    // checksums of each table must match between the source and the copy brought back.
    const auto a = Praxisumzug::Pruefsummen(first, QString(), c.kind);
    const auto b = Praxisumzug::Pruefsummen(second, QString(), c.kind);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].ZeilenQuelle, b[i].ZeilenQuelle) << a[i].Tabelle.toStdString();
        EXPECT_EQ(a[i].PruefsummeQuelle, b[i].PruefsummeQuelle) << a[i].Tabelle.toStdString();
    }
}

// Patient columns shared by several cases below.
const QStringList PatientColumns{"PatientenID", "Nachname", "Vorname", "Geburtsdatum", "Geschlecht", "Abrechnungsfaktor",
                                 "SonstigesNotizen"};

// Each case exercises one kind of value. The doubles have no short decimal form; the dates include
// values before 1899 and far in the future; the bytes start with a zero and include an empty
// array; a table has no key; duplicate rows are included; and texts differ from null only by case
// or emptiness.
INSTANTIATE_TEST_SUITE_P(
    Kinds, PraxisumzugValues,
    ::testing::Values(
        // Names as a German practice writes them, and characters beyond Latin-1.
        ValueCase{"Umlauts",
                  Kind::Data,
                  "Patienten",
                  PatientColumns,
                  {{1, QString::fromUtf8("M\u00FCller-L\u00FCdenscheidt"), QString::fromUtf8("J\u00F6rg \u00C6\u00DF\u1E9E"), 30000.0, 1,
                    1.0, QString::fromUtf8("\u4E2D\u533B \U0001F33F \u201Ezitiert\u201C")}}},
        // Null and an empty text are different answers.
        ValueCase{"NullsAndEmptyTexts",
                  Kind::Data,
                  "Patienten",
                  PatientColumns,
                  {{1, QString(""), QVariant(), QVariant(), QVariant(), QVariant(), QString("")},
                   {2, QVariant(), QString(" "), 0.0, 0, 0.0, QVariant()}}},
        // Amounts whose binary doubles have no short decimal form.
        ValueCase{"MoneyAmounts",
                  Kind::Data,
                  "Rechnungspositionen",
                  {"PositionsID", "RechnungsID", "Betrag", "MwSt", "Faktor", "Verweis"},
                  {{1, 1, 0.1 + 0.2, 19.0, 2.3, QString("10.1")},
                   {2, 1, 1234567.89, 0.07 * 3, 1.0 / 3.0, QString("TCM2")},
                   {3, 2, -17.5, std::nextafter(100.0, 200.0), 1e-300, QVariant()}}},
        // Jet day numbers: a date with a time of day, one before 1899, one far ahead.
        ValueCase{"DatesAndTimes",
                  Kind::Data,
                  "Einzeltermine",
                  {"EinzelterminID", "PatientenID", "BeginnDatum", "BeginnUhrzeit", "EndDatum", "EndUhrzeit", "Notiz"},
                  {{1, 7, 46370.0, 0.395833333333333, 46370.0, 0.4375, QString("Erstgespr\u00E4ch")},
                   {2, 7, -1234.75, 1.0 / 86400.0, 2958465.0, 0.999988425925926, QVariant()}}},
        // Pictures with every byte value, a zero byte first, and an empty one.
        ValueCase{"BinaryPictures",
                  Kind::Picture,
                  "Bilder",
                  {"BildID", "ParentID", "Bild"},
                  {{1, 0, pictureBytes(300000)}, {2, 1, QByteArray("", 0)}, {3, 1, QVariant()}}},
        // Memos far beyond a text column's 255 characters.
        ValueCase{"LongMemos",
                  Kind::Data,
                  "Rechnungen",
                  {"RechnungsID", "PatientenID", "Rechnungsnummer", "Betrag", "Notiz"},
                  {{1, 3, QString("2026-0001"), 120.0, longMemo()}}},
        // Keys with gaps stay the keys the references point at.
        ValueCase{"KeysWithGaps",
                  Kind::Data,
                  "Patienten",
                  PatientColumns,
                  {{3, QString("Adler"), QString("Anna"), QVariant(), 2, 1.0, QVariant()},
                   {17, QString("Bauer"), QString("Bernd"), QVariant(), 1, 1.0, QVariant()},
                   {90001, QString("\u00D6zdemir"), QString("Can"), QVariant(), 1, 1.0, QVariant()}}},
        // A table without a key: compared as a set of rows.
        ValueCase{"RowsWithoutKey",
                  Kind::Data,
                  "Patientenauswahlen",
                  {"Auswahl", "PatientenID"},
                  {{2, 17}, {1, 3}, {1, 3}, {2, 3}}},
        // The symptoms of an interview as the catalog trees store them:
        // UTF-16 bytes ending in U+0000, in a memo column.
        ValueCase{"CatalogSelectionBytesInAMemo",
                  Kind::Data,
                  "Befragungen",
                  {"BefragungsID", "EinzelterminID", "Beschreibung", "SymptomIDList"},
                  {{1, 4, QString("Kopfschmerz"), QByteArray("7\0\r\0" "30\0\0\0", 10)}, {2, 4, QString(""), QVariant()}}},
        // The language database: texts, memos and its identification.
        ValueCase{"LanguageTexts",
                  Kind::Language,
                  "Texte",
                  {"ResourceIdent", "Text", "ResourceString", "ResourceType"},
                  {{QString("IDS_GRUSS"), QString("Gr\u00FC\u00DF Gott"), QString("Gr\u00FC\u00DFe"), 4},
                   {QString("ids_gruss"), QVariant(), QString(""), 0}}}),
    [](const ::testing::TestParamInfo<ValueCase> &info) { return std::string(info.param.name); });

// A practice file with a few rows in several tables.
QString smallPractice(const QTemporaryDir &dir, const QString &name)
{
    // Two patients and one invoice. Copied, together with the identification row, this makes the
    // four rows FillsAnEmptySchemaThatExistsAlready expects.
    const QString path = filePath(dir, Kind::Data, name);
    KeloSchema::createDataDatabase(path);
    TADOConnection file;
    file.Open(path);
    insertRows(file, "Patienten", {"PatientenID", "Nachname"}, {{1, QString("Adler")}, {2, QString("Bauer")}});
    insertRows(file, "Rechnungen", {"RechnungsID", "PatientenID", "Betrag"}, {{1, 1, 80.5}});
    return path;
}

TEST(Praxisumzug, RefusesAServerSchemaThatHoldsDataAndLeavesItAsItWas)
{
    PraxisumzugServer server;
    QString skip;
    if (!server.Open(skip))
        GTEST_SKIP() << skip.toStdString();
    QTemporaryDir dir;
    const QString schema = server.NewSchema();
    // The first copy fills the schema, and its checksums are kept for the comparison after the
    // refusal.
    Praxisumzug::DateiZuServer(smallPractice(dir, "eins"), server.connection, Kind::Data, schema);
    const auto before = Praxisumzug::Pruefsummen(server.connection, schema, Kind::Data);

    const QString other = filePath(dir, Kind::Data, "zwei");
    // The second source is an empty practice file, yet copying it is still refused because the
    // schema already holds data.
    KeloSchema::createDataDatabase(other);
    try {
        Praxisumzug::DateiZuServer(other, server.connection, Kind::Data, schema);
        FAIL() << "a schema with data was overwritten";
    } catch (const EDatabaseError &error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("bereits Daten"))) << error.message().toStdString();
    }
    // The refusal must not leave a transaction open on the shared connection.
    EXPECT_FALSE(server.connection.InTransaction());
    const auto after = Praxisumzug::Pruefsummen(server.connection, schema, Kind::Data);
    ASSERT_EQ(before.size(), after.size());
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(before[i].PruefsummeQuelle, after[i].PruefsummeQuelle) << before[i].Tabelle.toStdString();
}

TEST(Praxisumzug, FillsAnEmptySchemaThatExistsAlready)
{
    PraxisumzugServer server;
    QString skip;
    if (!server.Open(skip))
        GTEST_SKIP() << skip.toStdString();
    QTemporaryDir dir;
    const QString schema = server.NewSchema();
    // The schema already exists with the program's tables but holds no rows, so the copy fills it
    // instead of refusing it.
    PgSchema::createDatabase(server.connection, Kind::Data, schema, QStringLiteral("KELODATA.DB"));
    const auto bericht = Praxisumzug::DateiZuServer(smallPractice(dir, "eins"), server.connection, Kind::Data, schema);
    EXPECT_TRUE(bericht.Gleich());
    EXPECT_EQ(bericht.Zeilen(), 4);  // two patients, one invoice, the identification
}

// A practice moved onto the server has the statistics of its tables at
// once, so the server's plans fit the data from the first query on rather
// than after the background analysis came round.
TEST(Praxisumzug, LeavesTheStatisticsOfEveryCopiedTableOnTheServer)
{
    PraxisumzugServer server;
    QString skip;
    if (!server.Open(skip))
        GTEST_SKIP() << skip.toStdString();
    QTemporaryDir dir;
    const QString schema = server.NewSchema();
    Praxisumzug::DateiZuServer(smallPractice(dir, "eins"), server.connection, Kind::Data, schema);
    // Statistics are read through the connection's server session, right after the copy and
    // without an explicit ANALYZE here.
    TPgSession &session = server.connection.Server();
    for (const char *table : {"patienten", "rechnungen"}) {
        const TPgResult analysed = session.exec(
            QStringLiteral("SELECT count(*) FROM pg_stats WHERE schemaname = $1 AND tablename = $2"),
            {QVariant(schema.toLower()), QVariant(QString::fromLatin1(table))});
        EXPECT_GT(analysed.rows.at(0).at(0).toLongLong(), 0) << table;
    }
    const TPgResult tuples = session.exec(
        QStringLiteral("SELECT c.reltuples FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                       "WHERE n.nspname = $1 AND c.relname = 'patienten'"),
        {QVariant(schema.toLower())});
    // reltuples must be exactly 2.0, the two patients of smallPractice.
    EXPECT_EQ(tuples.rows.at(0).at(0).toDouble(), 2.0);
}

TEST(Praxisumzug, RefusesAnExistingFileAndLeavesItAsItWas)
{
    PraxisumzugServer server;
    QString skip;
    if (!server.Open(skip))
        GTEST_SKIP() << skip.toStdString();
    QTemporaryDir dir;
    const QString schema = server.NewSchema();
    Praxisumzug::DateiZuServer(smallPractice(dir, "eins"), server.connection, Kind::Data, schema);
    const QString existing = smallPractice(dir, "zwei");
    // The file's bytes are captured before the attempt, so any change at all to them is detected.
    const QByteArray before = [&] {
        QFile f(existing);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    EXPECT_THROW(Praxisumzug::ServerZuDatei(server.connection, schema, Kind::Data, existing), EDatabaseError);
    QFile f(existing);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
}

TEST(Praxisumzug, ACancelLeavesNeitherSchemaNorFile)
{
    PraxisumzugServer server;
    QString skip;
    if (!server.Open(skip))
        GTEST_SKIP() << skip.toStdString();
    QTemporaryDir dir;
    const QString source = smallPractice(dir, "eins");
    const QString schema = server.NewSchema();
    int calls = 0;
    // Returns true for the first and second calls and false on the third, which cancels the copy
    // with EAbort.
    const Praxisumzug::TFortschritt cancelAtThird = [&](const Praxisumzug::TFortschrittStand &) { return ++calls < 3; };
    EXPECT_THROW(Praxisumzug::DateiZuServer(source, server.connection, Kind::Data, schema, cancelAtThird), EAbort);
    EXPECT_FALSE(server.connection.InTransaction());
    const TPgResult left = server.connection.Server().exec(QStringLiteral("SELECT count(*) FROM pg_namespace WHERE nspname=$1"),
                                                           {QVariant(schema)});
    // The schema is gone entirely, even though the cancel came in the middle of the copy.
    EXPECT_EQ(left.rows[0][0].toLongLong(), 0) << "a cancelled copy left its schema";

    Praxisumzug::DateiZuServer(source, server.connection, Kind::Data, schema);
    // The counter is reset so the cancel again comes at the third progress call, this time during
    // the copy back to a file.
    calls = 0;
    const QString back = filePath(dir, Kind::Data, "zurueck");
    EXPECT_THROW(Praxisumzug::ServerZuDatei(server.connection, schema, Kind::Data, back, cancelAtThird), EAbort);
    EXPECT_FALSE(QFileInfo::exists(back));
    // Hidden files are listed too, so a leftover temporary file under construction would be found.
    EXPECT_TRUE(QDir(QFileInfo(back).absolutePath()).entryList(QDir::Files | QDir::Hidden).isEmpty())
        << "the file under construction stayed behind";
}

// A key that was given out once is never given out again, on either side.
TEST(Praxisumzug, CarriesTheCounterOfAutoNumberKeysBothWays)
{
    PraxisumzugServer server;
    QString skip;
    if (!server.Open(skip))
        GTEST_SKIP() << skip.toStdString();
    QTemporaryDir dir;
    const QString source = smallPractice(dir, "eins");
    {
        TADOConnection file;
        file.Open(source);
        // The row is inserted and then deleted, so only the autonumber counter still records key
        // 50.
        insertRows(file, "Patienten", {"PatientenID", "Nachname"}, {{50, QString("Gel\u00F6scht")}});
        file.ExecuteScript("DELETE FROM Patienten WHERE PatientenID=50");
    }
    const QString schema = server.NewSchema();
    Praxisumzug::DateiZuServer(source, server.connection, Kind::Data, schema);
    const TPgResult made = server.connection.Server().exec(
        QStringLiteral("INSERT INTO %1.patienten (nachname) VALUES ('Neu') RETURNING patientenid").arg(schema));
    // The highest remaining key is 2, but the counter stood at 50, so the server gives out 51.
    EXPECT_EQ(made.rows[0][0].toLongLong(), 51);
    // Deleting 51 leaves the counter at 51 for the copy back to a file.
    server.connection.Server().exec(QStringLiteral("DELETE FROM %1.patienten WHERE patientenid=51").arg(schema));

    const QString back = filePath(dir, Kind::Data, "zurueck");
    Praxisumzug::ServerZuDatei(server.connection, schema, Kind::Data, back);
    TADOConnection file;
    file.Open(back);
    file.ExecuteScript("INSERT INTO Patienten (Nachname) VALUES ('Neuer')");
    TSqliteStatement last(file.Handle(), "SELECT max(PatientenID) FROM Patienten");
    ASSERT_TRUE(last.step());
    // The file continues from the server's counter: 51 was already given out, so the next key is
    // 52.
    EXPECT_EQ(last.column(0).toLongLong(), 52);
}

// The check compares what was written with what was read: a value the
// target changes on the way is found.
TEST(Praxisumzug, TheCheckFindsARowTheTargetChanged)
{
    PraxisumzugServer server;
    QString skip;
    if (!server.Open(skip))
        GTEST_SKIP() << skip.toStdString();
    QTemporaryDir dir;
    const QString schema = server.NewSchema();
    PgSchema::createDatabase(server.connection, Kind::Data, schema, QStringLiteral("KELODATA.DB"));
    // A server that rounds amounts to cents (as a careless column type would).
    server.connection.ExecuteScript(QStringLiteral("CREATE FUNCTION %1.runden() RETURNS trigger LANGUAGE plpgsql AS $f$ BEGIN "
                                                   "NEW.betrag := round(NEW.betrag::numeric, 2); RETURN NEW; END $f$; "
                                                   "CREATE TRIGGER runden BEFORE INSERT ON %1.rechnungen FOR EACH ROW EXECUTE FUNCTION %1.runden()")
                                        .arg(schema));
    const QString source = filePath(dir, Kind::Data, "eins");
    KeloSchema::createDataDatabase(source);
    {
        TADOConnection file;
        file.Open(source);
        insertRows(file, "Rechnungen", {"RechnungsID", "Betrag"}, {{1, 80.5}, {2, 10.0 / 3.0}});
    }
    try {
        Praxisumzug::DateiZuServer(source, server.connection, Kind::Data, schema);
        FAIL() << "a changed amount passed the check";
    } catch (const EDatabaseError &error) {
        // The error message names the table in German quotation marks.
        EXPECT_TRUE(error.message().contains(QStringLiteral("\u201ERechnungen\u201C"))) << error.message().toStdString();
    }
    const TPgResult left = server.connection.Server().exec(QStringLiteral("SELECT count(*) FROM %1.rechnungen").arg(schema));
    // The failed copy rolled back the rows it had already written.
    EXPECT_EQ(left.rows[0][0].toLongLong(), 0) << "rows of a failed copy stayed";
}

// A file of an earlier program version lacks a column the schema has
// gained since: it is copied with Null there instead of being refused.
TEST(Praxisumzug, CopiesAFileOfAnEarlierVersionThatLacksAColumn)
{
    PraxisumzugServer server;
    QString skip;
    if (!server.Open(skip))
        GTEST_SKIP() << skip.toStdString();
    QTemporaryDir dir;
    const QString source = smallPractice(dir, "eins");
    {
        TADOConnection file;
        file.Open(source);
        // A file of that version has neither the column nor the index over it.
        file.ExecuteScript("DROP INDEX IF EXISTS Rechnungen_Notiz; ALTER TABLE Rechnungen DROP COLUMN Notiz");
    }
    const QString schema = server.NewSchema();
    const Praxisumzug::TBericht bericht = Praxisumzug::DateiZuServer(source, server.connection, Kind::Data, schema);
    EXPECT_TRUE(bericht.Gleich()) << bericht.Text().toStdString();
    const TPgResult row = server.connection.Server().exec(QStringLiteral("SELECT betrag, notiz FROM %1.rechnungen").arg(schema));
    ASSERT_EQ(row.rows.size(), 1u);
    // The amount arrives unchanged, while the missing Notiz column is filled with Null on the
    // server.
    EXPECT_EQ(row.rows[0][0].toDouble(), 80.5);
    EXPECT_TRUE(row.rows[0][1].isNull());
}

TEST(Praxisumzug, RefusesAFileWhoseColumnsTheServerDoesNotKnow)
{
    PraxisumzugServer server;
    QString skip;
    if (!server.Open(skip))
        GTEST_SKIP() << skip.toStdString();
    QTemporaryDir dir;
    const QString source = smallPractice(dir, "eins");
    {
        TADOConnection file;
        file.Open(source);
        file.ExecuteScript("ALTER TABLE Patienten ADD COLUMN Lieblingsfarbe TEXT");
    }
    const QString schema = server.NewSchema();
    try {
        Praxisumzug::DateiZuServer(source, server.connection, Kind::Data, schema);
        FAIL() << "a column would have been lost";
    } catch (const EDatabaseError &error) {
        // The refusal names the column the server does not know.
        EXPECT_TRUE(error.message().contains(QStringLiteral("Lieblingsfarbe"))) << error.message().toStdString();
    }
}

// A whole practice moves into a database of its own on the server (the
// schemas have the practice's fixed names).
class PracticeServer
{
public:
    // Creates a database named umzug_<pid>_<n> through a session on the default database, then
    // opens the connection to it. The static counter gives each instance in a process its own
    // name.
    bool Open(QString &skip)
    {
        PgTestServer &server = PgTestServer::Instance();
        if (!server.Available()) {
            skip = server.SkipReason();
            return false;
        }
        FDatabase = QStringLiteral("umzug_%1_%2").arg(::getpid()).arg(++Count);
        TPgSession admin;
        admin.open(server.Settings());
        admin.execScript(QStringLiteral("CREATE DATABASE ") + FDatabase);
        connection.OpenServer(server.Settings(FDatabase), QString());
        return true;
    }
    ~PracticeServer()
    {
        // The own connection is closed first; WITH (FORCE) also ends any other sessions before the
        // drop.
        connection.Close();
        if (FDatabase.isEmpty())
            return;
        // Errors are swallowed so the destructor never throws.
        try {
            TPgSession admin;
            admin.open(PgTestServer::Instance().Settings());
            admin.execScript(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(FDatabase));
        } catch (...) {
        }
    }
    TADOConnection connection;

private:
    static inline int Count = 0;
    QString FDatabase;
};

// Builds a practice folder: the data from smallPractice, a picture file with one 5000-byte
// picture, and an empty German language file.
QString practiceFolder(const QTemporaryDir &dir, const QString &name)
{
    const QString folder = dir.filePath(name);
    smallPractice(dir, name);
    KeloSchema::createPictureDatabase(folder + "/KeloPicture.db");
    KeloSchema::createLanguageDatabase(folder + "/DEU/KeloLng.db", 1031, QStringLiteral("Deutsch"));
    TADOConnection pictures;
    pictures.Open(folder + "/KeloPicture.db");
    insertRows(pictures, "Bilder", {"BildID", "ParentID", "Bild"}, {{4, 0, pictureBytes(5000)}});
    return folder;
}

TEST(PraxisumzugPraxis, MovesAllThreeDatabasesToTheServerAndBackUnchanged)
{
    PracticeServer server;
    QString skip;
    if (!server.Open(skip))
        GTEST_SKIP() << skip.toStdString();
    QTemporaryDir dir;
    const QString folder = practiceFolder(dir, "praxis");
    QStringList seen;
    // Records each database name once, in the order its progress was first reported, and never
    // cancels.
    const auto progress = [&](const Praxisumzug::TFortschrittStand &stand) {
        if (!seen.contains(stand.Datenbank))
            seen << stand.Datenbank;
        return true;
    };
    const Praxisumzug::TPraxisbericht there = Praxisumzug::PraxisZuServer(folder, server.connection, progress);
    EXPECT_TRUE(there.Gleich()) << there.Text().toStdString();
    // The three files are copied in a fixed order: data, pictures, language.
    EXPECT_EQ(seen, QStringList({"KeloData.db", "KeloPicture.db", "DEU/KeloLng.db"}));
    ASSERT_EQ(there.Datenbanken.size(), 3u);

    const QString back = dir.filePath("zurueck");
    const Praxisumzug::TPraxisbericht home = Praxisumzug::PraxisInDateien(server.connection, back);
    EXPECT_TRUE(home.Gleich()) << home.Text().toStdString();
    // Praxisdateien lists each file's relative path and kind, so the same table checksums are
    // compared for all three files.
    for (const Praxisumzug::TPraxisdatei &d : Praxisumzug::Praxisdateien()) {
        TADOConnection a, b;
        a.OpenReadOnly(QDir(folder).filePath(d.Datei));
        b.OpenReadOnly(QDir(back).filePath(d.Datei));
        const auto left = Praxisumzug::Pruefsummen(a, QString(), d.Art);
        const auto right = Praxisumzug::Pruefsummen(b, QString(), d.Art);
        for (size_t i = 0; i < left.size(); ++i)
            EXPECT_EQ(left[i].PruefsummeQuelle, right[i].PruefsummeQuelle) << d.Datei.toStdString() << " " << left[i].Tabelle.toStdString();
    }
}

// Either the whole practice stands on the server or nothing of it: a refused
// picture schema leaves no practice data behind.
TEST(PraxisumzugPraxis, LeavesNoSchemaWhenOneDatabaseIsRefused)
{
    PracticeServer server;
    QString skip;
    if (!server.Open(skip))
        GTEST_SKIP() << skip.toStdString();
    QTemporaryDir dir;
    const QString folder = practiceFolder(dir, "praxis");
    // A picture schema with one row already exists, so the pictures must be refused.
    PgSchema::createDatabase(server.connection, Kind::Picture, "kelopicture", "KELOPICTURE.DB");
    server.connection.Server().exec(QStringLiteral("INSERT INTO kelopicture.bilder (bildid, parentid) VALUES (1, 0)"));
    EXPECT_THROW(Praxisumzug::PraxisZuServer(folder, server.connection), EDatabaseError);
    // Neither the data nor the language schema may remain after the pictures are refused.
    const TPgResult left = server.connection.Server().exec(QStringLiteral("SELECT count(*) FROM pg_namespace WHERE nspname IN ('kelodata', 'kelolng_deu')"));
    EXPECT_EQ(left.rows[0][0].toLongLong(), 0);
}

TEST(PraxisumzugPraxis, RefusesAFolderThatHoldsPracticeFilesAndRemovesWhatItMadeOnFailure)
{
    PracticeServer server;
    QString skip;
    if (!server.Open(skip))
        GTEST_SKIP() << skip.toStdString();
    QTemporaryDir dir;
    Praxisumzug::PraxisZuServer(practiceFolder(dir, "praxis"), server.connection);

    const QString occupied = dir.filePath("belegt");
    // The folder already holds a language file, so it counts as occupied, and no data file may be
    // written into it.
    KeloSchema::createLanguageDatabase(occupied + "/DEU/KeloLng.db", 1031, QStringLiteral("Deutsch"));
    EXPECT_THROW(Praxisumzug::PraxisInDateien(server.connection, occupied), EDatabaseError);
    EXPECT_FALSE(QFileInfo::exists(occupied + "/KeloData.db"));

    // The language schema gone: the first two files were made, then taken back.
    server.connection.ExecuteScript("DROP SCHEMA kelolng_deu CASCADE");
    const QString target = dir.filePath("neu");
    EXPECT_THROW(Praxisumzug::PraxisInDateien(server.connection, target), EDatabaseError);
    EXPECT_FALSE(QFileInfo::exists(target + "/KeloData.db"));
    EXPECT_FALSE(QFileInfo::exists(target + "/KeloPicture.db"));
}

} // namespace
