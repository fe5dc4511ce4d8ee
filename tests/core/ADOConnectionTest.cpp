/*
 * Tests the connection layer over SQLite the way the rest of the program uses it: opening and
 * refusing files, nested transactions, attached database files, Jet-style expressions and
 * aggregates, reading from a second thread, and opening another program's WAL database read-only.
 * Most tests use DatabaseFixture, whose connection, dir, path, exec and scalar members give each
 * test a database with the Patienten and Rechnungen tables. JetExpression runs one bare SELECT per
 * ExpressionCase. ReadOnlyWal builds each WalCase state with the raw SQLite API and then opens the
 * result through TADOConnection::OpenReadOnly, so it needs no fixture database.
 */
#include "DatabaseFixture.h"

#include "core/DatabaseError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <sqlite3.h>

#include <ostream>
#include <atomic>
#include <thread>
#include "tests/support/CaseNames.h"

namespace {

using ADOConnectionTest = DatabaseFixture;

TEST_F(ADOConnectionTest, OpensForDurabilityWithARealJournal)
{
    EXPECT_EQ(scalar("PRAGMA synchronous").toInt(), 2);  // FULL
    // A "delete" journal is a separate rollback file next to the database rather than a WAL log,
    // and it is removed when a transaction ends.
    EXPECT_EQ(scalar("PRAGMA journal_mode").toString(), "delete");
}

TEST_F(ADOConnectionTest, AMissingFileIsAnErrorAndIsNotCreated)
{
    // Open without a second argument must not create the file; the tests that do create a database
    // pass true.
    TADOConnection other;
    const QString missing = dir.filePath("Fehlt.db");
    EXPECT_THROW(other.Open(missing), EDatabaseError);
    EXPECT_FALSE(QFile::exists(missing));
    EXPECT_FALSE(other.Connected());
}

TEST_F(ADOConnectionTest, AFileThatIsNoDatabaseIsRefused)
{
    const QString bogus = dir.filePath("Kaputt.db");
    QFile file(bogus);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // 4096 bytes of 'x' have no SQLite header, so opening must fail rather than treat the file as
    // an empty database.
    file.write(QByteArray(4096, 'x'));
    file.close();
    TADOConnection other;
    try {
        other.Open(bogus);
        FAIL() << "a text file was opened as a database";
    } catch (const EDatabaseError &error) {
        // Only this phrase is required in the message; the whole message is printed if it is
        // missing.
        EXPECT_TRUE(error.message().contains(QString::fromUtf8("besch\u00E4digt oder keine Datenbank"))) << error.message().toStdString();
    }
    EXPECT_FALSE(other.Connected());
}

TEST_F(ADOConnectionTest, ACommittedChangeIsSeenByAnotherConnection)
{
    // The commit comes before the second connection opens, so the row must be in the file itself
    // and not only in the first connection's open transaction.
    connection.BeginTrans();
    exec("INSERT INTO Patienten (Vorname) VALUES (\"Anna\")");
    connection.CommitTrans();
    TADOConnection other;
    other.Open(path);
    TADOQuery query(&other);
    query.SetSQL("SELECT Vorname FROM Patienten");
    query.Open();
    EXPECT_EQ(query.FieldByName("Vorname")->AsString(), "Anna");
}

TEST_F(ADOConnectionTest, RollbackUndoesEverythingSinceBeginTransAndNestedLevelsAreSavepoints)
{
    // Anna goes in outside any transaction, so neither rollback below may remove her.
    exec("INSERT INTO Patienten (Vorname) VALUES (\"Anna\")");
    // BeginTrans returns the new nesting depth: 1 for the outer transaction, 2 for the inner
    // level.
    EXPECT_EQ(connection.BeginTrans(), 1);
    exec("INSERT INTO Patienten (Vorname) VALUES (\"Bernd\")");
    EXPECT_EQ(connection.BeginTrans(), 2);
    exec("INSERT INTO Patienten (Vorname) VALUES (\"Clara\")");
    // Rolling back level 2 removes only Clara: 2 rows remain (Anna and Bernd), and level 1 is
    // still open.
    connection.RollbackTrans();
    EXPECT_EQ(scalar("SELECT Count(*) FROM Patienten").toInt(), 2);
    EXPECT_TRUE(connection.InTransaction());
    // The outer rollback also removes Bernd, which leaves 1 row.
    connection.RollbackTrans();
    EXPECT_FALSE(connection.InTransaction());
    EXPECT_EQ(scalar("SELECT Count(*) FROM Patienten").toInt(), 1);
    // With no transaction open, CommitTrans throws instead of doing nothing.
    EXPECT_THROW(connection.CommitTrans(), EDatabaseError);
}

TEST_F(ADOConnectionTest, PostInsideAnOpenTransactionIsUndoneByItsRollback)
{
    TADOQuery query(&connection);
    query.SetSQL("SELECT Patienten.* FROM Patienten");
    query.Open();
    connection.BeginTrans();
    // The row is posted through the same connection that began the transaction, so the rollback
    // takes it back and the table is empty again.
    query.Append();
    query.FieldByName("Vorname")->SetAsString("Anna");
    query.Post();
    connection.RollbackTrans();
    EXPECT_EQ(scalar("SELECT Count(*) FROM Patienten").toInt(), 0);
}

TEST_F(ADOConnectionTest, ReadsATableOfAnotherFileThroughAnAttachedAlias)
{
    // A path with blanks and a quote: it is bound, never pasted into SQL.
    const QString otherPath = dir.filePath("Praxis Daten's.db");
    {
        TADOConnection other;
        // The true argument lets Open create the file; this connection's scope ends before the
        // main connection attaches the file.
        other.Open(otherPath, true);
        other.ExecuteScript("CREATE TABLE Befragungsbefunde (BefragungsID INTEGER, RubrikID INTEGER, Befund TEXT);"
                            "INSERT INTO Befragungsbefunde VALUES (7, 1, 'Puls schnell'), (7, 2, 'Zunge rot'), (8, 1, 'anders');");
    }
    connection.ExecuteScript("CREATE TABLE Befunde (RubrikID INTEGER PRIMARY KEY, Rubrik VARCHAR(40), Befund TEXT);"
                             "INSERT INTO Befunde VALUES (1, 'Puls', NULL), (2, 'Zunge', NULL), (3, 'Sonstiges', 'alt');");
    // AttachedTable returns a name that SQL can use for the table in the other file; a second call
    // for the same file and table returns the same name, so the file is attached only once.
    const QString source = connection.AttachedTable(otherPath, "Befragungsbefunde");
    EXPECT_EQ(connection.AttachedTable(otherPath, "Befragungsbefunde"), source);  // attached once

    // The qualified column on the left of SET is Jet syntax. The statement clears 'alt' from
    // RubrikID 3, so afterwards only rows matched by the copy can hold a value.
    exec("UPDATE Befunde SET Befunde.Befund=Null");
    TADOQuery copy(&connection);
    copy.SetSQL("UPDATE Befunde SET Befund=Src.Befund FROM (SELECT * FROM " + source + ") AS Src "
                "WHERE Befunde.RubrikID=Src.RubrikID AND Src.BefragungsID=:BefragungsID");
    // With BefragungsID 7 the source has rows for RubrikID 1 and 2, so ExecSQL reports 2 changed
    // rows; the row for 8 is never used.
    copy.ParamByName("BefragungsID").SetValue(7);
    EXPECT_EQ(copy.ExecSQL(), 2);

    TADOQuery check(&connection);
    check.SetSQL("SELECT Befund FROM Befunde ORDER BY RubrikID");
    check.Open();
    EXPECT_EQ(check.FieldByName("Befund")->AsString(), "Puls schnell");
    check.Next();
    EXPECT_EQ(check.FieldByName("Befund")->AsString(), "Zunge rot");
    check.Next();
    // RubrikID 3 has no source row for 7, so it keeps the Null set above.
    EXPECT_TRUE(check.FieldByName("Befund")->IsNull());
}

TEST_F(ADOConnectionTest, AttachingAMissingFileIsAnError)
{
    // The file does not exist; attaching it must throw rather than create an empty database under
    // that name.
    EXPECT_THROW(connection.AttachDatabase(dir.filePath("nicht da.db")), EDatabaseError);
}

TEST_F(ADOConnectionTest, RowsOfAnAttachedTableAreWrittenBackToThatFile)
{
    const QString otherPath = dir.filePath("Bilder.db");
    {
        TADOConnection other;
        other.Open(otherPath, true);
        other.ExecuteScript("CREATE TABLE Bilder (BildID INTEGER PRIMARY KEY AUTOINCREMENT, ParentID INTEGER, Bild BLOB);");
    }
    TADOQuery query(&connection);
    // The query selects through the alias name, and Append/Post write the new row back through it.
    query.SetSQL("SELECT * FROM " + connection.AttachedTable(otherPath, "Bilder"));
    query.Open();
    query.Append();
    query.FieldByName("Bild")->SetAsBytes(QByteArray("\xFF\xD8\xFF", 3));
    query.Post();
    // After Post the AUTOINCREMENT key is readable: 1 for the first row in the new file.
    EXPECT_EQ(query.FieldByName("BildID")->AsInteger(), 1);
    TADOConnection other;
    // A separate connection to the other file sees the three BLOB bytes, so the row landed there
    // and not in the main database.
    other.Open(otherPath);
    TADOQuery check(&other);
    check.SetSQL("SELECT Bild FROM Bilder");
    check.Open();
    EXPECT_EQ(check.FieldByName("Bild")->AsBytes(), QByteArray("\xFF\xD8\xFF", 3));
}

TEST_F(ADOConnectionTest, LastIsTheValueOfTheRowStoredLastNotTheGreatest)
{
    // An index on the column must not change the answer.
    for (const char *number : {"R2012-0041", "R2012-0099", "R2012-0042"}) {
        TADOQuery insert(&connection);
        insert.SetSQL("INSERT INTO Rechnungen (Rechnungsnummer) SELECT :Nummer");
        insert.ParamByName("Nummer").SetValue(number);
        insert.ExecSQL();
    }
    EXPECT_EQ(scalar("SELECT Last(Rechnungen.Rechnungsnummer) AS LastRechnungsnummer FROM Rechnungen").toString(), "R2012-0042");
    EXPECT_EQ(scalar("SELECT Max(Rechnungen.Rechnungsnummer) FROM Rechnungen").toString(), "R2012-0099");
    exec("DELETE FROM Rechnungen");
    // Over an empty table, Last gives Null.
    EXPECT_TRUE(scalar("SELECT Last(Rechnungen.Rechnungsnummer) AS LastRechnungsnummer FROM Rechnungen").isNull());
}

// A Jet expression and the value it must give. A null QVariant means the result must be Null, and
// a double expectation is compared as a double.
struct ExpressionCase
{
    const char *jet;
    QVariant expected;
};

// Lets gtest print a case as its Jet text in failure messages.
void PrintTo(const ExpressionCase &c, std::ostream *os)
{
    *os << c.jet;
}

class JetExpression : public DatabaseFixture, public ::testing::WithParamInterface<ExpressionCase>
{
};

TEST_P(JetExpression, GivesJetsResult)
{
    // Each expression runs as a bare SELECT with no FROM clause.
    const QVariant value = scalar(QString("SELECT ") + GetParam().jet);
    const QVariant &expected = GetParam().expected;
    // Expectations that are neither null nor double are compared as strings, so an int expectation
    // such as -1 matches any result whose text is "-1".
    if (expected.isNull())
        EXPECT_TRUE(value.isNull()) << value.toString().toStdString();
    else if (expected.typeId() == QMetaType::Double)
        EXPECT_DOUBLE_EQ(value.toDouble(), expected.toDouble());
    else
        EXPECT_EQ(value.toString(), expected.toString());
}

// In Jet, true is -1 and false is 0, so (3 > 2) * 2 gives -2. Int rounds down, so Int(-3.5) gives
// -4. Mod keeps the sign of the dividend, so -7 Mod 3 gives -1. The / operator divides as reals,
// so 7 / 2 gives 3.5 and 1 / 4 * 2 gives 0.5. A Null operand gives Null.
INSTANTIATE_TEST_SUITE_P(
    Functions, JetExpression,
    ::testing::Values(ExpressionCase{"IIf(1 > 0, \"ja\", \"nein\")", "ja"},
                      ExpressionCase{"IIf(Null, 1, 2)", 2},
                      ExpressionCase{"IIf(IsNull(Null), 1, 7)", 1},
                      ExpressionCase{"IsNull(Null)", -1},
                      ExpressionCase{"IsNull(0)", 0},
                      ExpressionCase{"Not IsNull(5)", -1},
                      ExpressionCase{"Not IsNull(Null)", 0},
                      ExpressionCase{"Int(7 / 2)", 3},
                      ExpressionCase{"Int(-3.5)", -4},
                      ExpressionCase{"Int(Null)", QVariant()},
                      ExpressionCase{"7 / 2", 3.5},
                      ExpressionCase{"7 Mod 3", 1},
                      ExpressionCase{"-7 Mod 3", -1},
                      ExpressionCase{"Int(13 / 4) Mod 2", 1},
                      ExpressionCase{"Int(13 / 8) Mod 2", 1},
                      ExpressionCase{"Int(13 / 2) Mod 2", 0},
                      ExpressionCase{"Abs(-2.5)", 2.5},
                      ExpressionCase{"Abs(3 > 0) * 2", 2},
                      ExpressionCase{"Abs(0 > 3) * 2", 0},
                      ExpressionCase{"True + 0", -1},
                      ExpressionCase{"3 > 2", -1},
                      ExpressionCase{"3 < 2", 0},
                      ExpressionCase{"(3 > 2) * 2", -2},
                      ExpressionCase{"Exists (SELECT 1)", -1},
                      ExpressionCase{"Not (3 > 2)", 0},
                      ExpressionCase{"(Null > 2) * 2", QVariant()},
                      ExpressionCase{"\"abc\" Like \"a_c\"", -1},
                      ExpressionCase{"1 / 4 * 2", 0.5}), KeloTest::PrintedName());

TEST_F(ADOConnectionTest, ReferenceCountsUnionAsTheDataModuleReadsThem)
{
    // EinzelterminID 5 is used by two Befragungen and one Behandlung; 6 is used by neither.
    connection.ExecuteScript("CREATE TABLE Befragungen (BefragungsID INTEGER PRIMARY KEY, EinzelterminID INTEGER);"
                             "CREATE TABLE Behandlungen (BehandlungsID INTEGER PRIMARY KEY, EinzelterminID INTEGER);"
                             "INSERT INTO Befragungen VALUES (1, 5), (2, 5); INSERT INTO Behandlungen VALUES (1, 5);");
    TADOQuery query(&connection);
    // Each half gives 1 or 0 times its own weight (1 for Befragungen, 2 for Behandlungen), so
    // OR-ing the returned rows shows which tables refer to the id.
    query.SetSQL("SELECT Abs(Count(Befragungen.EinzelterminID) > 0) * 1 AS Referenziert FROM Befragungen "
                 "WHERE Befragungen.EinzelterminID=:EinzelterminID UNION SELECT Abs(Count(Behandlungen.EinzelterminID) > 0) * 2 "
                 "AS Referenziert FROM Behandlungen WHERE Behandlungen.EinzelterminID=:EinzelterminID");
    // :EinzelterminID appears in both halves but is one parameter, set once for both.
    ASSERT_EQ(query.Parameters().Count(), 1);
    auto referenced = [&query](int id) {
        query.ParamByName("EinzelterminID").SetValue(id);
        query.Open();
        int bits = 0;
        for (; !query.Eof(); query.Next())
            bits |= query.FieldByName("Referenziert")->AsInteger();
        query.Close();
        return bits;
    };
    // For 5 the halves give 1 and 2, which OR to 3. For 6 both halves give 0, and UNION leaves a
    // single row of 0.
    EXPECT_EQ(referenced(5), 3);
    EXPECT_EQ(referenced(6), 0);
}

TEST_F(ADOConnectionTest, AThreadMayReadThroughTheConnectionWhileTheMainThreadWrites)
{
    // The catalog loaders read in their own threads over the shared connection.
    std::atomic<bool> failed{false};
    // The reader opens the query 30 times while the main thread inserts. In every pass PatientenID
    // must rise strictly, and a row seen twice or out of order breaks that. Exceptions are caught
    // and recorded, because one escaping a std::thread would end the process.
    std::thread reader([this, &failed] {
        try {
            TADOQuery query(&connection);
            query.SetSQL("SELECT Patienten.PatientenID, Patienten.Vorname FROM Patienten ORDER BY 1");
            for (int round = 0; round < 30; ++round) {
                query.Open();
                int previous = 0;
                for (; !query.Eof(); query.Next()) {
                    if (query.FieldByName("PatientenID")->AsInteger() <= previous)
                        failed = true;
                    previous = query.FieldByName("PatientenID")->AsInteger();
                }
                query.Close();
            }
        } catch (...) {
            failed = true;
        }
    });
    TADOQuery insert(&connection);
    insert.SetSQL("INSERT INTO Patienten (Vorname) SELECT :Vorname");
    // Forty single-row inserts go through the same shared connection, and each must report 1
    // changed row.
    for (int i = 0; i < 40; ++i) {
        insert.ParamByName("Vorname").SetValue(QString::number(i));
        EXPECT_EQ(insert.ExecSQL(), 1);
    }
    // The join comes before the flag is checked, so the flag holds the result of every pass.
    reader.join();
    EXPECT_FALSE(failed);
    EXPECT_EQ(scalar("SELECT Count(*) FROM Patienten").toInt(), 40);
}

TEST_F(ADOConnectionTest, TopOneWithOrderGivesTheFirstRow)
{
    exec("INSERT INTO Patienten (Vorname, Nachname) VALUES (\"B\", \"x\")");
    exec("INSERT INTO Patienten (Vorname, Nachname) VALUES (\"A\", \"y\")");
    // ORDER BY Vorname puts "A" first, so TOP 1 returns its Nachname "y", even though "B" was
    // stored first.
    EXPECT_EQ(scalar("SELECT TOP 1 Patienten.Nachname FROM Patienten ORDER BY Patienten.Vorname").toString(), "y");
}

// ---------------------------------------------------------------------------
// Looking at another program's database in WAL mode, in each state it may be
// met in, reads it and leaves no file beside it.

struct WalCase
{
    const char *Name;
    bool OtherStillOpen;  // the other program has the file open
    bool LeftLog;         // a log (-wal) lies beside it
    bool LeftIndex;       // the log's index (-shm) lies beside it
    int RowsSeen;         // 1: the file as it lies; 2: with the row still in the log
};

void PrintTo(const WalCase &c, std::ostream *os)
{
    *os << c.Name;
}

class ReadOnlyWal : public ::testing::TestWithParam<WalCase>
{
protected:
    // Runs a script on the raw handle and fails the test with SQLite's message if the script does
    // not succeed.
    static void Run(sqlite3 *db, const char *sql)
    {
        char *message = nullptr;
        ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &message), SQLITE_OK) << (message ? message : "");
    }

    // Returns the sorted file names in the folder as one string, so a -wal, -shm or journal file
    // appearing next to the database changes the comparison.
    static std::string Files(const QString &folder)
    {
        return QDir(folder).entryList(QDir::Files, QDir::Name).join(QStringLiteral(", ")).toStdString();
    }

    // Returns the whole file content, or an empty array if the file cannot be opened.
    static QByteArray Bytes(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Each case gets its own temporary folder, so files left by one case never meet another.
    QTemporaryDir dir;
};

TEST_P(ReadOnlyWal, ReadsTheFileAndLeavesNothingBesideIt)
{
    const WalCase &c = GetParam();
    ASSERT_TRUE(dir.isValid());
    // The other program: one row in the file itself, a second one only in
    // its log (it never checkpoints while it runs).
    const QString original = dir.filePath(QStringLiteral("Programm/Fremd.db"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(original).path()));
    sqlite3 *other = nullptr;
    ASSERT_EQ(sqlite3_open(original.toUtf8().constData(), &other), SQLITE_OK);
    // With wal_autocheckpoint=0 the second row stays in the -wal log, so the main file holds only
    // row 1 while this handle stays open.
    Run(other, "CREATE TABLE Fotos (Id INTEGER); INSERT INTO Fotos VALUES (1);"
               "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0; INSERT INTO Fotos VALUES (2);");

    // What is left as the reader meets it: the files copied as they lie
    // while the other program runs, as a crash or a copy leaves them.
    QString path = original;
    // For the other states, the files are copied while the other handle is still open and the
    // handle is closed only afterwards, so whatever closing does to the original never reaches the
    // copies.
    if (!c.OtherStillOpen) {
        const QString folder = dir.filePath(QStringLiteral("Kopie"));
        ASSERT_TRUE(QDir().mkpath(folder));
        path = QDir(folder).filePath(QStringLiteral("Fremd.db"));
        ASSERT_TRUE(QFile::copy(original, path));
        if (c.LeftLog) {
            ASSERT_TRUE(QFile::copy(original + QStringLiteral("-wal"), path + QStringLiteral("-wal")));
        }
        if (c.LeftIndex) {
            ASSERT_TRUE(QFile::copy(original + QStringLiteral("-shm"), path + QStringLiteral("-shm")));
        }
        sqlite3_close(other);
        other = nullptr;
    }
    // Byte 18 of the SQLite header is the file format write version; 2 marks WAL, so every case
    // starts from a WAL file.
    ASSERT_EQ(Bytes(path).at(18), 2) << "the file is in WAL mode";
    // The folder listing and the file's bytes are taken before the read so they can be compared
    // afterwards.
    const std::string before = Files(QFileInfo(path).path());
    const QByteArray content = Bytes(path);

    {
        TADOConnection reader;
        reader.OpenReadOnly(path);
        TADOQuery query(&reader);
        query.SetSQL(QStringLiteral("SELECT Count(*) AS Anzahl FROM Fotos"));
        query.Open();
        // Expected counts from the table below: the logged row counts (2) when the other program
        // is still open or both -wal and -shm were left, and does not count (1) when either file
        // is missing.
        EXPECT_EQ(query.FieldByName(QStringLiteral("Anzahl"))->AsInteger(), c.RowsSeen);
        query.Close();
        // The folder is also checked while the connection is open, because a file created and then
        // removed on close would pass the later check.
        EXPECT_EQ(Files(QFileInfo(path).path()), before) << "while it is open";
    }
    EXPECT_EQ(Files(QFileInfo(path).path()), before);
    // Unchanged bytes show that nothing from the log was written into the file.
    EXPECT_EQ(Bytes(path), content);
    // In the OpenInTheOtherProgram case the writer's handle is still open here and is closed only
    // after the reader is finished.
    if (other)
        sqlite3_close(other);
}

// Each instantiation is named after its Name field.
INSTANTIATE_TEST_SUITE_P(
    States, ReadOnlyWal,
    ::testing::Values(WalCase{"OpenInTheOtherProgram", true, true, true, 2},
                      WalCase{"LogAndIndexLeftByACrash", false, true, true, 2},
                      WalCase{"LogLeftWithoutItsIndex", false, true, false, 1},
                      WalCase{"IndexLeftWithoutItsLog", false, false, true, 1},
                      WalCase{"ClosedCleanly", false, false, false, 1}),
    [](const auto &info) { return std::string(info.param.Name); });

} // namespace
