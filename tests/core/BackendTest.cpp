// The access layer on both backends: the same statements, field values and
// transactions on a local SQLite file and on the practice server
// (PostgreSQL, a throwaway server of this test program, see PgTestServer).
#include "core/ADOConnection.h"
#include "core/ADOQuery.h"
#include "core/DatabaseError.h"
#include "core/KeloDateTime.h"
#include "core/KeloSchema.h"
#include "core/PgSchema.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "tests/support/PgTestServer.h"

namespace {

enum class TBackend { SQLite, PostgreSQL };

// gtest finds this overload by argument lookup and uses it to print a backend parameter in failure
// messages.
void PrintTo(TBackend backend, std::ostream *os)
{
    *os << (backend == TBackend::SQLite ? "SQLite" : "PostgreSQL");
}

// Names each instantiated test after its backend, as in SortsCodesInNaturalOrder/SQLite.
std::string BackendName(const ::testing::TestParamInfo<TBackend> &info)
{
    return info.param == TBackend::SQLite ? "SQLite" : "PostgreSQL";
}

// Every practice database gets exactly these tables: on SQLite they are built from the KeloSchema
// definitions, and on the server through NewSchemaWithTables.
const QStringList TestTables{"Patienten", "Patientenauswahlen", "Rechnungen", "Rechnungspositionen", "EboSysDB"};

// A practice database with some of the real tables, on either backend.
class PracticeDatabase
{
public:
    // False (with `skip` set) when the server is not installed.
    bool Open(TBackend backend, QString &skip)
    {
        FBackend = backend;
        if (backend == TBackend::SQLite) {
            // The file lives in the temporary directory, which QTemporaryDir removes when the
            // PracticeDatabase is destroyed.
            connection.Open(FDir.filePath("KeloData.db"), true);
            for (const QString &name : TestTables) {
                const KeloSchema::TTableDef *table = KeloSchema::findTable(KeloSchema::TDatabaseKind::Data, name);
                connection.ExecuteScript(KeloSchema::createTableStatement(*table));
                // Indexes are created after their table's CREATE statement, because they refer to
                // the table.
                for (const QString &index : KeloSchema::createIndexStatements(*table))
                    connection.ExecuteScript(index);
            }
            return true;
        }
        // One server instance is shared by all tests; each database gets its own schema instead.
        PgTestServer &server = PgTestServer::Instance();
        if (!server.Available()) {
            skip = server.SkipReason();
            return false;
        }
        // A fresh schema keeps each test's rows apart, and a non-empty FSchema tells the
        // destructor that there is a schema to drop.
        FSchema = server.NewSchemaWithTables(TestTables);
        connection.OpenServer(server.Settings(), FSchema);
        return true;
    }

    ~PracticeDatabase()
    {
        // The test connection is closed before the schema is dropped through a separate admin
        // connection.
        connection.Close();
        if (FSchema.isEmpty())
            return;
        // Database errors are swallowed here because an exception leaving a destructor would
        // terminate the program.
        try {
            TADOConnection admin;
            admin.OpenServer(PgTestServer::Instance().Settings(), QString());
            admin.ExecuteScript(QStringLiteral("DROP SCHEMA ") + FSchema + QStringLiteral(" CASCADE"));
        } catch (const EDatabaseError &) {
        }
    }

    // Inserts each name as one row through a single parameterised statement inside one
    // transaction. A null QString becomes an unset QVariant and so is stored as Null, while an
    // empty text stays an empty text. The column and table default to Patienten.Nachname.
    void AddNames(const QStringList &names, const char *column = "Nachname", const char *table = "Patienten")
    {
        TADOQuery insert(&connection);
        // Table and column are spliced into the text (%1 is the table, %2 the column), while the
        // value always goes in as the parameter Wert.
        insert.SetSQL(QStringLiteral("INSERT INTO %1 (%2) VALUES (:Wert)").arg(table, column));
        // When the caller already has a transaction open, this one nests inside it, which the
        // transaction test relies on.
        connection.BeginTrans();
        for (const QString &name : names) {
            insert.ParamByName("Wert").SetValue(name.isNull() ? QVariant() : QVariant(name));
            insert.ExecSQL();
        }
        connection.CommitTrans();
    }

    // Runs a Jet statement and returns the first column of every row as text, writing Null as
    // "<Null>" so that it stays distinct from an empty text.
    QStringList Column(const QString &jetSql)
    {
        TADOQuery query(&connection);
        query.SetSQL(jetSql);
        query.Open();
        QStringList values;
        for (; !query.Eof(); query.Next())
            values << (query.Fields(0)->IsNull() ? QStringLiteral("<Null>") : query.Fields(0)->AsString());
        return values;
    }

    // Returns the first column of the first row, used for Count(*) results.
    QVariant Scalar(const QString &jetSql)
    {
        TADOQuery query(&connection);
        query.SetSQL(jetSql);
        query.Open();
        return query.Fields(0)->Value();
    }

    TADOConnection connection;

private:
    TBackend FBackend = TBackend::SQLite;
    QTemporaryDir FDir;
    QString FSchema;
};

// Runs each test once per backend and skips the server run with the server's reason when the
// server is not available.
class BothBackends : public ::testing::TestWithParam<TBackend>
{
protected:
    void SetUp() override
    {
        QString skip;
        if (!db.Open(GetParam(), skip))
            GTEST_SKIP() << skip.toStdString();
    }

    PracticeDatabase db;
};

// German names in the order of the local files' collation: umlauts and
// accents beside their base letter, ß as ss, case ignored; ties broken by
// the accent, then by case. Null first, then the empty text.
const QStringList NamesInOrder{QString(), "", "Aal", "Abel", "abel", "Ahnen", "\u00C4hnlich", "Arger", "\u00C4rger",
                               "Becker", "\u00C7elik", "Dahl", "\u00C9mile", "Mueller", "Muller", "M\u00FCller", "Stra\u00DFburg",
                               "Strasse", "Stra\u00DFe", "Zander", "\u00D8vergaard"};

// Maps null entries to "<Null>" the way Column does, so an expected list can be compared directly
// with a query result.
QStringList Shown(QStringList names)
{
    for (QString &name : names)
        if (name.isNull())
            name = QStringLiteral("<Null>");
    return names;
}

TEST_P(BothBackends, SortsGermanNamesAsTheLocalFilesDo)
{
    // A fixed seed scrambles the insertion order the same way on every run, so the sort alone must
    // restore NamesInOrder.
    QStringList scrambled = NamesInOrder;
    std::mt19937 random(7);
    std::shuffle(scrambled.begin(), scrambled.end(), random);
    db.AddNames(scrambled);
    EXPECT_EQ(db.Column("SELECT Nachname FROM Patienten ORDER BY Patienten.Nachname"), Shown(NamesInOrder));
    QStringList reversed = Shown(NamesInOrder);
    std::reverse(reversed.begin(), reversed.end());
    // DESC must give the exact reverse, so Null comes last and every tie resolves the same way in
    // both directions.
    EXPECT_EQ(db.Column("SELECT Nachname FROM Patienten ORDER BY Nachname DESC"), reversed);
}

TEST_P(BothBackends, ComparesTextWithoutRegardToCase)
{
    // "meier" must match Meier and MEIER but not Müller, both with = and with LIKE; double-quoted
    // text is a Jet string literal.
    db.AddNames({"M\u00FCller", "Meier", "MEIER"});
    EXPECT_EQ(db.Scalar("SELECT Count(*) FROM Patienten WHERE Nachname = \"meier\"").toLongLong(), 2);
    EXPECT_EQ(db.Scalar("SELECT Count(*) FROM Patienten WHERE Nachname LIKE \"me%\"").toLongLong(), 2);
}

TEST_P(BothBackends, SortsCodesInNaturalOrder)
{
    // Expected natural order: digit runs compare as numbers, so 9.1 precedes 10.1, 10.2 precedes
    // 10.10, and TCM1, tcm2, TCM10 follow in numeric order with case ignored. "1" and "01" tie as
    // numbers and stay in the listed order.
    const QStringList codes{"1", "01", "2", "9.1", "10.1", "10.2", "10.10", "19.2", "TCM1", "tcm2", "TCM10"};
    QStringList scrambled = codes;
    std::mt19937 random(3);
    std::shuffle(scrambled.begin(), scrambled.end(), random);
    db.AddNames(scrambled, "Verweis", "Rechnungspositionen");
    EXPECT_EQ(db.Column("SELECT Verweis FROM Rechnungspositionen ORDER BY Rechnungspositionen.Verweis"), codes);
}

// ":x Is Null OR column = :x" with a Null: SQLite never asks for its type,
// the server must be given one that fits a number or a text column.
TEST_P(BothBackends, ANullParameterWithoutTypeFitsNumberAndTextColumns)
{
    db.AddNames({"Abel", "Becker"});
    TADOQuery byName(&db.connection);
    // ID is never set and Name is first left unset, so both parameters are Null with no type; the
    // server must still accept them beside an integer and a text column.
    byName.SetSQL("SELECT Count(*) FROM Patienten WHERE (:Name Is Null OR Nachname = :Name) AND (:ID Is Null OR PatientenID = :ID)");
    db.connection.BeginTrans();  // a refused try must not spoil the transaction
    byName.Open();
    // With both parameters Null, both conditions are true and both rows count.
    EXPECT_EQ(byName.Fields(0)->AsInteger(), 2);
    byName.Close();
    byName.ParamByName("Name").SetValue("becker");
    byName.Open();
    // "becker" finds Becker because the comparison ignores case.
    EXPECT_EQ(byName.Fields(0)->AsInteger(), 1);
    byName.Close();
    // The nested insert and the final count of 3 show that the open transaction is still usable
    // after the parameter handling.
    db.AddNames({"Dahl"});
    db.connection.CommitTrans();
    EXPECT_EQ(db.Scalar("SELECT Count(*) FROM Patienten").toLongLong(), 3);
}

struct MoneyAndDate
{
    const char *name;
    double amount;
    QDateTime when;
};

TEST_P(BothBackends, MoneyAndDatesComeBackExactly)
{
    // The amounts include values with no exact binary form (0.1 + 0.2, a third), a tiny and a
    // negative value. The dates run from 1600 to 2099 and include a leap day and times to the
    // second.
    const std::vector<MoneyAndDate> cases{
        {"cent", 0.01, QDateTime(QDate(2026, 12, 14), QTime(8, 30))},
        {"sum of tenths", 0.1 + 0.2, QDateTime(QDate(1899, 12, 30), QTime(0, 0))},
        {"large fee", 1234567.89, QDateTime(QDate(2099, 12, 31), QTime(23, 59, 59))},
        {"refund", -19.99, QDateTime(QDate(1950, 2, 28), QTime(12, 0, 1))},
        {"tiny", 1e-9, QDateTime(QDate(1600, 1, 1), QTime(6, 15, 30))},
        {"third", 1.0 / 3.0, QDateTime(QDate(2000, 2, 29), QTime(0, 0, 1))},
    };
    TADOQuery invoices(&db.connection);
    invoices.SetSQL("SELECT * FROM Rechnungen");
    invoices.Open();
    for (const MoneyAndDate &c : cases) {
        invoices.Append();
        invoices.FieldByName("Betrag")->SetAsFloat(c.amount);
        invoices.FieldByName("Rechnungsdatum")->SetAsDateTime(c.when);
        // Rechnungsnummer takes at most 10 characters, so "sum of tenths" is stored as "sum of
        // ten". The lookup below truncates the same way, and the six names stay distinct after
        // truncation.
        invoices.FieldByName("Rechnungsnummer")->SetAsString(QString::fromUtf8(c.name).left(10));
        invoices.Post();
    }
    TADOQuery read(&db.connection);
    read.SetSQL("SELECT Betrag, Rechnungsdatum FROM Rechnungen WHERE Rechnungsnummer=:Nummer");
    for (const MoneyAndDate &c : cases) {
        SCOPED_TRACE(c.name);
        read.ParamByName("Nummer").SetValue(QString::fromUtf8(c.name).left(10));
        read.Open();
        ASSERT_FALSE(read.Eof());
        const double amount = read.FieldByName("Betrag")->AsFloat();
        // Compares the bytes of the two doubles, so even a change in the last bit of a stored
        // amount fails; a tolerance-based comparison would let that through.
        EXPECT_EQ(std::memcmp(&amount, &c.amount, sizeof amount), 0) << amount << " statt " << c.amount;
        EXPECT_EQ(read.FieldByName("Rechnungsdatum")->AsDateTime(), c.when);
        // Both backends must report the column as ftDateTime, not as a text or a number type.
        EXPECT_EQ(read.FieldByName("Rechnungsdatum")->DataType(), TFieldType::ftDateTime);
        read.Close();
    }
}

TEST_P(BothBackends, AutoNumberKeysArriveAtPostAndAreNeverReused)
{
    TADOQuery patients(&db.connection);
    patients.SetSQL("SELECT * FROM Patienten");
    patients.Open();
    std::vector<qint64> keys;
    for (const char *name : {"Abel", "Becker", "Dahl"}) {
        patients.Append();
        patients.FieldByName("Nachname")->SetAsString(name);
        patients.Post();
        // The key is read right after Post, so it must already be filled in then: 1, 2 and 3 for
        // the three rows.
        keys.push_back(patients.FieldByName("PatientenID")->AsLargeInt());
    }
    EXPECT_EQ(keys, (std::vector<qint64>{1, 2, 3}));
    // Delete removes the current record, which is Dahl with key 3; the next Append must get 4, not
    // 3 again.
    patients.Delete();  // the last one
    patients.Append();
    patients.FieldByName("Nachname")->SetAsString("Emde");
    patients.Post();
    EXPECT_EQ(patients.FieldByName("PatientenID")->AsLargeInt(), 4);
    EXPECT_EQ(patients.FieldByName("Nachname")->FieldName(), "Nachname");
}

TEST_P(BothBackends, InnerTransactionsRollBackAloneAndTheOuterOneDecides)
{
    db.connection.BeginTrans();
    db.AddNames({"Bleibt"});
    db.connection.BeginTrans();
    // AddNames opens a third level here; RollbackTrans then discards only the inner level, and the
    // outer CommitTrans keeps Bleibt.
    db.AddNames({"Verworfen"});
    db.connection.RollbackTrans();
    db.connection.CommitTrans();
    EXPECT_EQ(db.Column("SELECT Nachname FROM Patienten ORDER BY Nachname"), QStringList({"Bleibt"}));

    db.connection.BeginTrans();
    // Here AddNames commits its own nested level, but the outer rollback still discards the row.
    db.AddNames({"Auch verworfen"});
    db.connection.RollbackTrans();
    EXPECT_EQ(db.Column("SELECT Nachname FROM Patienten ORDER BY Nachname"), QStringList({"Bleibt"}));
}

TEST_P(BothBackends, AFailedPostInATransactionSaysWhyAndLeavesTheTransactionUsable)
{
    TADOQuery patients(&db.connection);
    patients.SetSQL("SELECT * FROM Patienten");
    patients.Open();
    db.connection.BeginTrans();
    patients.Append();
    // 31 characters, one more than the 30 the column allows, so Post must fail with the German
    // message that names the field and the limit.
    patients.FieldByName("Nachname")->SetAsString(QString(31, QLatin1Char('x')));
    try {
        patients.Post();
        ADD_FAILURE() << "ein zu langer Name wurde gespeichert";
    } catch (const EDatabaseError &error) {
        EXPECT_EQ(error.message(), "Der Text im Feld \u201ENachname\u201C ist zu lang (h\u00F6chstens 30 Zeichen).");
    }
    // Cancel drops the rejected appended record before the next Append; the commit must then store
    // only Richtig.
    patients.Cancel();
    patients.Append();
    patients.FieldByName("Nachname")->SetAsString("Richtig");
    patients.Post();
    db.connection.CommitTrans();
    EXPECT_EQ(db.Column("SELECT Nachname FROM Patienten"), QStringList({"Richtig"}));
}

TEST_P(BothBackends, WritesBackARowWithoutKeyByItsValuesAndReportsAVanishedRow)
{
    TADOQuery write(&db.connection);
    // Two rows, (1, 5) and (1, 6), are written in a table whose query selects no key column.
    write.SetSQL("INSERT INTO Patientenauswahlen (Auswahl, PatientenID) VALUES (:A, :P)");
    for (int patient : {5, 6}) {
        write.ParamByName("A").SetValue(1);
        write.ParamByName("P").SetValue(patient);
        write.ExecSQL();
    }
    TADOQuery selection(&db.connection);
    selection.SetSQL("SELECT Auswahl, PatientenID FROM Patientenauswahlen ORDER BY PatientenID");
    selection.Open();
    selection.Edit();
    selection.FieldByName("Auswahl")->SetAsInteger(2);
    // Post must find the row by its old values (1, 5) and change only that row, giving 2 for
    // patient 5 and still 1 for patient 6.
    selection.Post();
    EXPECT_EQ(db.Column("SELECT Auswahl FROM Patientenauswahlen ORDER BY PatientenID"), QStringList({"2", "1"}));

    // The cursor moves to patient 6's row, which another statement then deletes behind the query's
    // back.
    selection.Next();
    TADOQuery other(&db.connection);
    other.SetSQL("DELETE FROM Patientenauswahlen WHERE PatientenID=6");
    other.ExecSQL();
    try {
        // Deleting a row that no longer exists must raise an error saying it was changed
        // elsewhere, not report success.
        selection.Delete();
        ADD_FAILURE() << "das L\u00F6schen einer fehlenden Zeile wurde als Erfolg gemeldet";
    } catch (const EDatabaseError &error) {
        EXPECT_TRUE(error.message().contains("an anderer Stelle")) << error.message().toStdString();
    }
}

// One Jet statement: name labels the test, jet is run through Column, and expected is the result
// joined with '|'.
struct Statement
{
    const char *name;
    const char *jet;
    const char *expected;
};

void PrintTo(const Statement &s, std::ostream *os)
{
    *os << s.name;
}

// The program's Jet statements give the same values on both backends.
class JetStatementOnBothBackends : public ::testing::TestWithParam<std::tuple<TBackend, Statement>>
{
protected:
    // Every statement runs against three invoices: patient 1 with 100 paid and 20 unpaid, and
    // patient 2 with 7 paid. The expectations assume RechnungsID 1, 2, 3 in that insert order.
    void SetUp() override
    {
        QString skip;
        if (!db.Open(std::get<0>(GetParam()), skip))
            GTEST_SKIP() << skip.toStdString();
        TADOQuery insert(&db.connection);
        insert.SetSQL("INSERT INTO Rechnungen (PatientenID, Rechnungsnummer, Betrag, Zahlungsdatum) VALUES (:P, :N, :B, :Z)");
        const struct { int patient; const char *number; double amount; bool paid; } rows[] = {
            {1, "2026-001", 100.0, true}, {1, "2026-002", 20.0, false}, {2, "2026-003", 7.0, true}};
        for (const auto &row : rows) {
            insert.ParamByName("P").SetValue(row.patient);
            insert.ParamByName("N").SetValue(QString::fromUtf8(row.number));
            insert.ParamByName("B").SetValue(row.amount);
            // The unpaid invoice gets a Null Zahlungsdatum, which IsNull, IIf and the Null
            // ordering cases depend on.
            insert.ParamByName("Z").SetValue(row.paid ? QVariant(QDate(2026, 12, 1)) : QVariant());
            insert.ExecSQL();
        }
    }

    PracticeDatabase db;
};

TEST_P(JetStatementOnBothBackends, GivesTheSameValue)
{
    const QStringList values = db.Column(QString::fromUtf8(std::get<1>(GetParam()).jet));
    // Joining with '|' turns the whole column into one string, so order and count are checked
    // together.
    EXPECT_EQ(values.join(QLatin1Char('|')).toStdString(), std::string(std::get<1>(GetParam()).expected));
}

// Worked results: 7 / 2 * 2 gives 7 because the division is in floating point (integer division
// would give 6). Int(id / 2) Mod 2 gives 0, 1, 1 for ids 1, 2, 3. A true comparison gives -1. The
// sums are 120 and 7. A Null date sorts first ascending and last descending.
INSTANTIATE_TEST_SUITE_P(
    Statements, JetStatementOnBothBackends,
    ::testing::Combine(
        ::testing::Values(TBackend::SQLite, TBackend::PostgreSQL),
        ::testing::Values(
            Statement{"TopOne", "SELECT TOP 1 Rechnungsnummer FROM Rechnungen ORDER BY Rechnungsnummer DESC", "2026-003"},
            Statement{"TruthValueIsMinusOne", "SELECT PatientenID=1 AS Erster FROM Rechnungen ORDER BY RechnungsID", "-1|-1|0"},
            Statement{"IsNullAndIIf", "SELECT IIf(IsNull(Zahlungsdatum), \"offen\", \"bezahlt\") FROM Rechnungen ORDER BY RechnungsID",
                      "bezahlt|offen|bezahlt"},
            Statement{"DivisionInFloatingPoint", "SELECT 7 / 2 * 2 FROM Rechnungen WHERE RechnungsID=1", "7"},
            Statement{"IntAndMod", "SELECT Int(RechnungsID / 2) Mod 2 FROM Rechnungen ORDER BY RechnungsID", "0|1|1"},
            Statement{"LastOfTheRowsStored", "SELECT Last(Rechnungen.Rechnungsnummer) FROM Rechnungen", "2026-003"},
            Statement{"SumPerPatient", "SELECT Sum(Betrag) FROM Rechnungen GROUP BY PatientenID ORDER BY PatientenID", "120|7"},
            Statement{"BracketedNames", "SELECT [Rechnungsnummer] FROM [Rechnungen] WHERE [Rechnungen].[Betrag] > 50", "2026-001"},
            Statement{"NullSortsFirst", "SELECT Rechnungsnummer FROM Rechnungen ORDER BY Zahlungsdatum, RechnungsID",
                      "2026-002|2026-001|2026-003"},
            Statement{"NullSortsLastDescending", "SELECT Rechnungsnummer FROM Rechnungen ORDER BY Zahlungsdatum DESC, RechnungsID",
                      "2026-001|2026-003|2026-002"})),
    [](const ::testing::TestParamInfo<std::tuple<TBackend, Statement>> &info) {
        // Test names look like SQLite_TopOne or PostgreSQL_SumPerPatient.
        return (std::get<0>(info.param) == TBackend::SQLite ? std::string("SQLite_") : std::string("PostgreSQL_"))
            + std::get<1>(info.param).name;
    });

INSTANTIATE_TEST_SUITE_P(Backends, BothBackends, ::testing::Values(TBackend::SQLite, TBackend::PostgreSQL), BackendName);

// Many random names and codes sort identically on both: the server's key
// functions are the local collations, not an approximation of them.
TEST(BackendOrder, RandomNamesAndCodesSortIdenticallyOnBoth)
{
    PracticeDatabase local;
    PracticeDatabase server;
    QString skip;
    // The local file must always open; only the server half may skip.
    ASSERT_TRUE(local.Open(TBackend::SQLite, skip));
    if (!server.Open(TBackend::PostgreSQL, skip))
        GTEST_SKIP() << skip.toStdString();
    // Letters, umlauts, ß, accents, case pairs, space, hyphen, digits and a dot, so that every
    // collation rule is exercised against the others.
    const QStringList letters{"a", "A", "\u00E4", "\u00C4", "o", "\u00F6", "u", "\u00DC", "s", "\u00DF", "e", "\u00E9",
                              "E", "c", "\u00E7", "z", " ", "-", "1", "0", "2", "."};
    std::mt19937 random(11);
    QStringList names;
    for (int i = 0; i < 400; ++i) {
        QString name;
        // Lengths run from 0 to 6, so empty names occur, and with the fixed seed 11 every run
        // inserts the same 400 names.
        const int length = static_cast<int>(random() % 7);
        for (int k = 0; k < length; ++k)
            name += letters[static_cast<int>(random() % letters.size())];
        names << name;
    }
    QStringList codes;
    for (const QString &name : names)
        codes << name.left(10);
    for (PracticeDatabase *db : {&local, &server}) {
        db->AddNames(names);
        db->AddNames(codes, "Verweis", "Rechnungspositionen");
    }
    // The server's order is checked against the local result rather than a fixed list, so any
    // disagreement on any of the 400 values fails.
    EXPECT_EQ(server.Column("SELECT Nachname FROM Patienten ORDER BY Nachname"),
              local.Column("SELECT Nachname FROM Patienten ORDER BY Nachname"));
    EXPECT_EQ(server.Column("SELECT Verweis FROM Rechnungspositionen ORDER BY Verweis DESC"),
              local.Column("SELECT Verweis FROM Rechnungspositionen ORDER BY Verweis DESC"));
}

TEST(PracticeServer, CreatesEachDatabaseAsASchemaIdentifiedLikeItsFile)
{
    PgTestServer &server = PgTestServer::Instance();
    if (!server.Available())
        GTEST_SKIP() << server.SkipReason().toStdString();
    TADOConnection admin;
    admin.OpenServer(server.Settings(), QString());
    const QString schema = server.NewSchemaName();
    // Creating the same schema a second time must fail rather than overwrite it.
    PgSchema::createDatabase(admin, KeloSchema::TDatabaseKind::Data, schema, "KELODATA.DB");
    EXPECT_THROW(PgSchema::createDatabase(admin, KeloSchema::TDatabaseKind::Data, schema, "KELODATA.DB"), EDatabaseError);

    TADOConnection daten;
    daten.OpenServer(server.Settings(), schema);
    TADOQuery identification(&daten);
    identification.SetSQL("SELECT Version, Bezeichnung FROM EboSysDB");
    identification.Open();
    // The identification table holds exactly one row with the version and the file name given at
    // creation.
    ASSERT_EQ(identification.RecordCount(), 1);
    EXPECT_EQ(identification.FieldByName("Version")->AsString(), "3.1");
    EXPECT_EQ(identification.FieldByName("Bezeichnung")->AsString(), "KELODATA.DB");
    // Every table of the files is there.
    for (const KeloSchema::TTableDef &table : KeloSchema::tables(KeloSchema::TDatabaseKind::Data)) {
        TADOQuery count(&daten);
        count.SetSQL(QStringLiteral("SELECT Count(*) FROM ") + table.name);
        EXPECT_NO_THROW(count.Open()) << table.name.toStdString();
    }
    daten.Close();
    // Without a PracticeDatabase here, the schema must be dropped by hand.
    admin.ExecuteScript(QStringLiteral("DROP SCHEMA ") + schema + QStringLiteral(" CASCADE"));
}

// A refused connection attempt: database is the database name passed to Settings, wrongFolder
// makes the host point at a socket folder that does not exist, and reason is a text the error must
// contain.
struct RefusedConnection
{
    const char *name;
    const char *database;
    bool wrongFolder;
    const char *reason;
};

void PrintTo(const RefusedConnection &c, std::ostream *os)
{
    *os << c.name;
}

class PracticeServerRefusal : public ::testing::TestWithParam<RefusedConnection>
{
};

TEST_P(PracticeServerRefusal, SaysWhyInGermanAndKeepsTheOldConnection)
{
    PgTestServer &server = PgTestServer::Instance();
    if (!server.Available())
        GTEST_SKIP() << server.SkipReason().toStdString();
    TADOConnection connection;
    connection.OpenServer(server.Settings(), QString());
    TServerSettings wrong = server.Settings(QString::fromUtf8(GetParam().database));
    if (GetParam().wrongFolder)
        wrong.host = server.SocketFolder() + QStringLiteral("-fehlt");
    TADOConnection attempt;
    try {
        attempt.OpenServer(wrong, QString());
        ADD_FAILURE() << "die Verbindung wurde angenommen";
    } catch (const EDatabaseError &error) {
        EXPECT_TRUE(error.message().contains(QString::fromUtf8(GetParam().reason))) << error.message().toStdString();
        EXPECT_TRUE(error.message().startsWith("Der Praxisserver")) << error.message().toStdString();
    }
    // A failed attempt must leave the new connection closed and the existing connection open.
    EXPECT_FALSE(attempt.Connected());
    EXPECT_TRUE(connection.Connected());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PracticeServerRefusal,
    ::testing::Values(RefusedConnection{"ServerNotThere", "kelo_test", true, "nicht erreichbar"},
                      RefusedConnection{"DatabaseMissing", "gibt_es_nicht", false, "nicht vorhanden"}),
    [](const ::testing::TestParamInfo<RefusedConnection> &info) { return std::string(info.param.name); });

TEST(PracticeServer, AMissingSchemaIsAnErrorNotAnEmptyPractice)
{
    PgTestServer &server = PgTestServer::Instance();
    if (!server.Available())
        GTEST_SKIP() << server.SkipReason().toStdString();
    TADOConnection connection;
    // A schema that does not exist must throw rather than open an empty practice, and the
    // connection must stay closed.
    EXPECT_THROW(connection.OpenServer(server.Settings(), "kelodata_fehlt"), EDatabaseError);
    EXPECT_FALSE(connection.Connected());
}

} // namespace
