/*
 * Tests TADOQuery on the fixture's database. It covers named parameters; snapshots that change
 * only when reopened; editing, adding and deleting rows through Edit, Append, Insert, Post, Cancel
 * and Delete; and how values are stored and read back, including BLOBs, Jet day numbers, -1
 * Booleans, length limits, sort order and field types. SetUp gives every test three patients with
 * keys 1 to 3: Anna Berg, Bernd Acker and Clara Zorn, with Aktiv set to True, False and left
 * unset. The names helper walks a query from First to Eof, so it leaves the query past its last
 * row.
 */
#include "DatabaseFixture.h"

#include "core/DatabaseError.h"
#include "core/KeloDateTime.h"

#include <QBuffer>

namespace {

class ADOQueryTest : public DatabaseFixture
{
protected:
    // The rows go in after the fixture's SetUp, so they land in the fresh database; later tests
    // rely on their keys being 1, 2 and 3 in this order.
    void SetUp() override
    {
        DatabaseFixture::SetUp();
        exec("INSERT INTO Patienten (Vorname, Nachname, Aktiv) VALUES (\"Anna\", \"Berg\", True)");
        exec("INSERT INTO Patienten (Vorname, Nachname, Aktiv) VALUES (\"Bernd\", \"Acker\", False)");
        exec("INSERT INTO Patienten (Vorname, Nachname) VALUES (\"Clara\", \"Zorn\")");
    }

    // Collects the given column from every row, starting at First whatever the current row is.
    QStringList names(TADOQuery &query, const char *field = "Vorname")
    {
        QStringList result;
        for (query.First(); !query.Eof(); query.Next())
            result << query.FieldByName(field)->AsString();
        return result;
    }
};

TEST_F(ADOQueryTest, ARepeatedParameterIsSetOnceForAllItsOccurrences)
{
    TADOQuery query(&connection);
    // :Name occurs twice but counts once, so there are 2 parameters.
    query.SetSQL("SELECT Vorname FROM Patienten WHERE Nachname=:Name OR Vorname=:Name OR PatientenID=:ID ORDER BY 1");
    ASSERT_EQ(query.Parameters().Count(), 2);
    // The lowercase "name" still finds :Name. Vorname=Anna matches Anna and ID 2 matches Bernd.
    query.ParamByName("name").SetValue("Anna");
    query.ParamByName("ID").SetValue(2);
    query.Open();
    EXPECT_EQ(names(query), QStringList({"Anna", "Bernd"}));
}

TEST_F(ADOQueryTest, NullParametersMatchNothingSoAnOrOverKeysFindsOnlyTheWantedOne)
{
    // The data module's SetKeyParams idiom: all parameters Null, then one set.
    TADOQuery query(&connection);
    query.SetSQL("SELECT Count(Patienten.PatientenID) AS Anzahl FROM Patienten "
                 "WHERE Patienten.PatientenID=:PatientenID OR Patienten.Nachname=:Nachname");
    // ClearValues sets every parameter to Null. PatientenID=Null is never true, so only the
    // Nachname comparison can match, giving 1 row.
    query.Parameters().ClearValues();
    query.Parameters().SetValues("Nachname", "Zorn");
    query.Open();
    EXPECT_EQ(query.FieldByName("Anzahl")->AsInteger(), 1);
}

TEST_F(ADOQueryTest, NullParameterCanSelectAllCategories)
{
    TADOQuery query(&connection);
    query.SetSQL("SELECT Vorname FROM Patienten WHERE (:Nachname Is Null OR Nachname=:Nachname) ORDER BY 1");
    // No value was ever set, so :Nachname is Null, "Is Null" holds, and all 3 rows come back.
    query.Open();
    EXPECT_EQ(query.RecordCount(), 3);
    query.Close();
    // The query is closed first so that Open runs the statement again with the new value.
    query.ParamByName("Nachname").SetValue("Acker");
    query.Open();
    EXPECT_EQ(names(query), QStringList({"Bernd"}));
}

TEST_F(ADOQueryTest, IsPreparedOnceAndReopenedWithNewValues)
{
    TADOQuery query(&connection);
    query.SetSQL("SELECT Vorname FROM Patienten WHERE PatientenID=:ID");
    QStringList seen;
    for (int id = 1; id <= 3; ++id) {
        query.ParamByName("ID").SetValue(id);
        query.Open();
        // Prepared stays true through the three Close/Open rounds, while only the bound value
        // changes.
        EXPECT_TRUE(query.Prepared());
        seen << query.FieldByName("Vorname")->AsString();
        query.Close();
    }
    EXPECT_EQ(seen, QStringList({"Anna", "Bernd", "Clara"}));
}

TEST_F(ADOQueryTest, UnknownParameterIsAnError)
{
    TADOQuery query(&connection);
    query.SetSQL("SELECT * FROM Patienten WHERE PatientenID=:ID");
    // ParamByName throws for a name that is not in the SQL, while Parameters().SetValues reports
    // it by returning false.
    EXPECT_THROW(query.ParamByName("Nummer"), EDatabaseError);
    EXPECT_FALSE(query.Parameters().SetValues("Nummer", 1));
}

TEST_F(ADOQueryTest, AnOpenQueryIsASnapshotUntilReopened)
{
    TADOQuery query(&connection);
    query.SetSQL("SELECT Patienten.* FROM Patienten ORDER BY PatientenID");
    query.Open();
    // The insert and update run while the query is open, and neither shows in its rows.
    exec("INSERT INTO Patienten (Vorname) VALUES (\"Dora\")");
    exec("UPDATE Patienten SET Patienten.Vorname=\"Anne\" WHERE PatientenID=1");
    EXPECT_EQ(query.RecordCount(), 3);
    EXPECT_EQ(query.FieldByName("Vorname")->AsString(), "Anna");
    // Requery runs the statement again and returns 4 rows, including the changed name.
    query.Requery();
    EXPECT_EQ(names(query), QStringList({"Anne", "Bernd", "Clara", "Dora"}));
}

TEST_F(ADOQueryTest, EditPostWritesTheRowAndCancelForgetsTheChange)
{
    TADOQuery query(&connection);
    query.SetSQL("SELECT Patienten.* FROM Patienten WHERE PatientenID=:ID");
    query.ParamByName("ID").SetValue(2);
    query.Open();
    query.Edit();
    query.FieldByName("Vorname")->SetAsString("Berndt");
    EXPECT_EQ(query.FieldByName("Vorname")->AsString(), "Berndt");
    // Cancel restores the value read from the row and writes nothing.
    query.Cancel();
    EXPECT_EQ(query.FieldByName("Vorname")->AsString(), "Bernd");
    EXPECT_EQ(scalar("SELECT Vorname FROM Patienten WHERE PatientenID=2").toString(), "Bernd");

    query.Edit();
    query.FieldByName("Vorname")->SetAsString("Berndt");
    // The second round changes two columns. Post writes both and returns to dsBrowse, and row 1
    // stays untouched, so the write is limited to the edited row.
    query.FieldByName("Abrechnungsfaktor")->SetAsFloat(2.3);
    query.Post();
    EXPECT_EQ(query.State(), TDataSetState::dsBrowse);
    EXPECT_EQ(scalar("SELECT Vorname FROM Patienten WHERE PatientenID=2").toString(), "Berndt");
    EXPECT_DOUBLE_EQ(scalar("SELECT Abrechnungsfaktor FROM Patienten WHERE PatientenID=2").toDouble(), 2.3);
    EXPECT_EQ(scalar("SELECT Vorname FROM Patienten WHERE PatientenID=1").toString(), "Anna");
}

TEST_F(ADOQueryTest, MovingOffAChangedRowPostsItFirst)
{
    TADOQuery query(&connection);
    query.SetSQL("SELECT Patienten.* FROM Patienten ORDER BY PatientenID");
    query.Open();
    query.Edit();
    query.FieldByName("Nachname")->SetAsString("Bergmann");
    // Next posts the pending edit before it moves.
    query.Next();
    EXPECT_EQ(query.State(), TDataSetState::dsBrowse);
    EXPECT_EQ(scalar("SELECT Nachname FROM Patienten WHERE PatientenID=1").toString(), "Bergmann");
}

TEST_F(ADOQueryTest, TheNewAutoNumberKeyIsReadableRightAfterPost)
{
    TADOQuery query(&connection);
    query.SetSQL("SELECT Patienten.* FROM Patienten ORDER BY PatientenID");
    query.Open();
    query.Append();
    // The key column is Null until Post and then holds the key the database gave: 4, after the
    // three SetUp rows.
    EXPECT_TRUE(query.FieldByName("PatientenID")->IsNull());
    query.FieldByName("Vorname")->SetAsString("Dora");
    query.Post();
    EXPECT_EQ(query.FieldByName("PatientenID")->AsInteger(), 4);
    EXPECT_EQ(query.RecordCount(), 4);
    // Insert, like Append, gets the next key, 5.
    query.Insert();
    query.FieldByName("Vorname")->SetAsString("Emil");
    query.Post();
    EXPECT_EQ(query.FieldByName("PatientenID")->AsInteger(), 5);
    EXPECT_EQ(scalar("SELECT Vorname FROM Patienten WHERE PatientenID=5").toString(), "Emil");
}

TEST_F(ADOQueryTest, AKeyIsNeverReusedAfterTheLastRowIsDeleted)
{
    // The row with the highest key, 3, is deleted first; the new row still gets 4, not 3 again.
    exec("DELETE FROM Patienten WHERE PatientenID=3");
    TADOQuery query(&connection);
    query.SetSQL("SELECT Patienten.* FROM Patienten");
    query.Open();
    query.Append();
    query.FieldByName("Vorname")->SetAsString("Dora");
    query.Post();
    EXPECT_EQ(query.FieldByName("PatientenID")->AsInteger(), 4);
}

TEST_F(ADOQueryTest, DeleteRemovesTheRowFromTableAndSnapshot)
{
    TADOQuery query(&connection);
    query.SetSQL("SELECT PatientenID, Vorname FROM Patienten ORDER BY PatientenID");
    query.Open();
    // Next moves to Bernd. After Delete the current row is the one that followed, Clara, and the
    // row is gone from both the snapshot and the table.
    query.Next();
    query.Delete();
    EXPECT_EQ(query.FieldByName("Vorname")->AsString(), "Clara");
    EXPECT_EQ(query.RecordCount(), 2);
    EXPECT_EQ(scalar("SELECT Count(*) FROM Patienten").toInt(), 2);
    EXPECT_TRUE(scalar("SELECT Vorname FROM Patienten WHERE PatientenID=2").isNull());
}

TEST_F(ADOQueryTest, ARowWithoutKeyIsFoundByItsValues)
{
    // The two rows differ only in PatientenID, so each must be found by its old values.
    exec("INSERT INTO Patientenauswahlen (Auswahl, PatientenID) VALUES (2, 1)");
    exec("INSERT INTO Patientenauswahlen (Auswahl, PatientenID) VALUES (2, 3)");
    TADOQuery query(&connection);
    query.SetSQL("SELECT * FROM Patientenauswahlen ORDER BY PatientenID");
    query.Open();
    // Last is (2, 3), which is changed to (2, 2); then First is (2, 1), which is deleted. Only (2,
    // 2) should remain.
    query.Last();
    query.Edit();
    query.FieldByName("PatientenID")->SetAsInteger(2);
    query.Post();
    query.First();
    query.Delete();
    TADOQuery check(&connection);
    check.SetSQL("SELECT Auswahl, PatientenID FROM Patientenauswahlen");
    check.Open();
    ASSERT_EQ(check.RecordCount(), 1);
    EXPECT_EQ(check.FieldByName("PatientenID")->AsInteger(), 2);
}

TEST_F(ADOQueryTest, ARowChangedElsewhereIsReportedNotMissed)
{
    TADOQuery query(&connection);
    query.SetSQL("SELECT PatientenID, Vorname FROM Patienten WHERE PatientenID=1");
    query.Open();
    // The row is deleted behind the query's back. Post must throw rather than succeed with no row
    // changed, and the query stays in dsEdit with the change kept.
    exec("DELETE FROM Patienten WHERE PatientenID=1");
    query.Edit();
    query.FieldByName("Vorname")->SetAsString("Anne");
    EXPECT_THROW(query.Post(), EDatabaseError);
    EXPECT_EQ(query.State(), TDataSetState::dsEdit);
}

TEST_F(ADOQueryTest, ComputedColumnsAreReadOnlyAndJoinsAreNotWritten)
{
    TADOQuery query(&connection);
    // The || expression gives a column with no table behind it. The query is still modifiable, and
    // Post writes Vorname.
    query.SetSQL("SELECT PatientenID, Vorname || \"!\" AS Ruf, Vorname FROM Patienten WHERE PatientenID=1");
    query.Open();
    ASSERT_TRUE(query.CanModify());
    query.Edit();
    query.FieldByName("Vorname")->SetAsString("Anne");
    query.Post();
    EXPECT_EQ(scalar("SELECT Vorname FROM Patienten WHERE PatientenID=1").toString(), "Anne");

    TADOQuery join(&connection);
    join.SetSQL("SELECT Patienten.Vorname, Rechnungen.Rechnungsnummer FROM Patienten INNER JOIN Rechnungen "
                "ON Patienten.PatientenID=Rechnungen.PatientenID");
    exec("INSERT INTO Rechnungen (PatientenID, Rechnungsnummer) VALUES (1, \"R1\")");
    join.Open();
    // Rows of a join are not written: CanModify is false, Edit is still accepted, and Post throws.
    EXPECT_FALSE(join.CanModify());
    join.Edit();
    join.FieldByName("Vorname")->SetAsString("X");
    EXPECT_THROW(join.Post(), EDatabaseError);
}

TEST_F(ADOQueryTest, BlobsKeepEveryByte)
{
    QByteArray picture;
    // 70000 bytes, more than 65535, cycling through every byte value from 0 to 255, zero included.
    for (int i = 0; i < 70000; ++i)
        picture.append(static_cast<char>(i % 256));
    TADOQuery query(&connection);
    query.SetSQL("SELECT PatientenID, Foto FROM Patienten WHERE PatientenID=1");
    query.Open();
    query.Edit();
    QBuffer source(&picture);
    source.open(QIODevice::ReadOnly);
    query.FieldByName("Foto")->LoadFromStream(source);
    query.Post();
    // Requery reads the value back from the database instead of the edit buffer.
    query.Requery();
    EXPECT_EQ(query.FieldByName("Foto")->DataType(), TFieldType::ftBlob);
    QByteArray copy;
    QBuffer target(&copy);
    target.open(QIODevice::WriteOnly);
    query.FieldByName("Foto")->SaveToStream(target);
    EXPECT_EQ(copy, picture);
    EXPECT_EQ(query.FieldByName("Foto")->AsBytes(), picture);
}

TEST_F(ADOQueryTest, DateTimesAreStoredAsJetDayNumbers)
{
    TADOQuery query(&connection);
    query.SetSQL("UPDATE Patienten SET Geburtsdatum=:Datum WHERE PatientenID=1");
    // 1960-05-17 is day 22053 counted from 1899-12-30, and 06:00 adds 0.25, so the stored value is
    // 22053.25 as a real.
    query.ParamByName("Datum").SetValue(QDateTime(QDate(1960, 5, 17), QTime(6, 0)));
    query.ExecSQL();
    EXPECT_DOUBLE_EQ(scalar("SELECT Geburtsdatum FROM Patienten WHERE PatientenID=1").toDouble(), 22053.25);
    EXPECT_EQ(scalar("SELECT typeof(Geburtsdatum) FROM Patienten WHERE PatientenID=1").toString(), "real");

    TADOQuery read(&connection);
    read.SetSQL("SELECT PatientenID, Geburtsdatum FROM Patienten WHERE PatientenID=1");
    read.Open();
    // The column is read back as ftDateTime and gives the same date and time.
    EXPECT_EQ(read.FieldByName("Geburtsdatum")->DataType(), TFieldType::ftDateTime);
    EXPECT_EQ(read.FieldByName("Geburtsdatum")->AsDateTime(), QDateTime(QDate(1960, 5, 17), QTime(6, 0)));
    read.Edit();
    // 1899-12-29 is one day before day 0, so it is stored as -1.0 and read back as that date.
    read.FieldByName("Geburtsdatum")->SetAsDate(QDate(1899, 12, 29));
    read.Post();
    EXPECT_DOUBLE_EQ(scalar("SELECT Geburtsdatum FROM Patienten WHERE PatientenID=1").toDouble(), -1.0);
    EXPECT_EQ(read.FieldByName("Geburtsdatum")->AsDate(), QDate(1899, 12, 29));
}

TEST_F(ADOQueryTest, BooleansAreWrittenAsMinusOneAndAnyNonZeroReadsTrue)
{
    // Anna's True from SetUp is stored as -1.
    EXPECT_EQ(scalar("SELECT Aktiv FROM Patienten WHERE PatientenID=1").toInt(), -1);
    // A raw 1 written directly by SQL must still read as true.
    exec("UPDATE Patienten SET Aktiv=1 WHERE PatientenID=3");
    TADOQuery query(&connection);
    query.SetSQL("SELECT PatientenID, Aktiv FROM Patienten ORDER BY PatientenID");
    query.Open();
    EXPECT_TRUE(query.FieldByName("Aktiv")->AsBoolean());
    query.Next();
    EXPECT_FALSE(query.FieldByName("Aktiv")->AsBoolean());
    query.Edit();
    query.FieldByName("Aktiv")->SetAsInteger(1);  // any non-zero number is stored as -1
    query.Post();
    // The 1 set through the field was stored and is read back as -1.
    EXPECT_EQ(query.FieldByName("Aktiv")->AsInteger(), -1);
    query.Next();
    EXPECT_TRUE(query.FieldByName("Aktiv")->AsBoolean());
    // The sum is Anna -1 plus Bernd, now -1, plus Clara's raw 1, which gives -1. In the count
    // below only the two -1 rows match, because True compares as -1 and Clara's 1 is not equal to
    // it.
    EXPECT_EQ(scalar("SELECT Sum(Aktiv) FROM Patienten").toInt(), -1 - 1 + 1);
    // Jet arithmetic over a Boolean column keeps its results.
    EXPECT_EQ(scalar("SELECT Count(*) FROM Patienten WHERE Aktiv = True").toInt(), 2);
}

TEST_F(ADOQueryTest, TooLongTextIsRefusedWithTheFieldNameAndNothingIsStored)
{
    const QString tooLong(31, QChar(0x00E4));  // 31 umlauts: characters count, not bytes
    TADOQuery query(&connection);
    query.SetSQL("SELECT Patienten.* FROM Patienten WHERE PatientenID=1");
    query.Open();
    query.Edit();
    // Vorname holds 30 characters (see Size in FieldTypesComeFromTheDeclaredColumns); the 31
    // umlauts are 62 bytes in UTF-8, but the limit counts characters.
    query.FieldByName("Vorname")->SetAsString(tooLong);
    try {
        query.Post();
        FAIL() << "Post accepted a text longer than the column";
    } catch (const EDatabaseError &error) {
        EXPECT_EQ(error.message(), QString::fromUtf8("Der Text im Feld \u201EVorname\u201C ist zu lang (h\u00F6chstens 30 Zeichen)."));
    }
    // After the refused Post the query stays in dsEdit and keeps the input, and the stored row
    // still holds Anna.
    EXPECT_EQ(query.State(), TDataSetState::dsEdit);
    EXPECT_EQ(query.FieldByName("Vorname")->AsString(), tooLong);  // the user's input is kept
    EXPECT_EQ(scalar("SELECT Vorname FROM Patienten WHERE PatientenID=1").toString(), "Anna");

    // Exactly 30 umlauts fit, so the same Post now succeeds.
    query.FieldByName("Vorname")->SetAsString(QString(30, QChar(0x00E4)));
    EXPECT_NO_THROW(query.Post());

    TADOQuery update(&connection);
    update.SetSQL("UPDATE Patienten SET Nachname=:N WHERE PatientenID=2");
    // A 40-character Nachname goes through a plain ExecSQL; the length check applies there too,
    // and the message names the column.
    update.ParamByName("N").SetValue(QString(40, 'x'));
    try {
        update.ExecSQL();
        FAIL() << "ExecSQL accepted a text longer than the column";
    } catch (const EDatabaseError &error) {
        EXPECT_TRUE(error.message().contains(QString::fromUtf8("\u201ENachname\u201C")));
    }
    EXPECT_EQ(scalar("SELECT Nachname FROM Patienten WHERE PatientenID=2").toString(), "Acker");
}

TEST_F(ADOQueryTest, AFailingStatementChangesNoRowAtAll)
{
    // The second row would become too long; the first must not be changed either.
    TADOQuery prepare(&connection);
    prepare.SetSQL("UPDATE Patienten SET Nachname=:N WHERE PatientenID=2");
    // Bernd's Nachname gets 29 characters, so appending two makes 31, which the test expects to be
    // refused.
    prepare.ParamByName("N").SetValue(QString(29, 'a'));
    prepare.ExecSQL();
    // The update covers all three rows, and row 2 fails. Rows 1 and 3 must keep their names, so
    // the whole statement is undone, not only the failing row.
    EXPECT_THROW(exec("UPDATE Patienten SET Nachname=Nachname || \"xy\""), EDatabaseError);
    EXPECT_EQ(scalar("SELECT Nachname FROM Patienten WHERE PatientenID=1").toString(), "Berg");
    EXPECT_EQ(scalar("SELECT Nachname FROM Patienten WHERE PatientenID=3").toString(), "Zorn");
}

TEST_F(ADOQueryTest, ExecSqlReportsTheRowsChanged)
{
    // Keys 2 and 3 are above 1, so 2 rows change; there is no key 99, so 0; the insert adds one
    // row, so 1.
    EXPECT_EQ(exec("UPDATE Patienten SET Notiz=\"n\" WHERE PatientenID > 1"), 2);
    EXPECT_EQ(exec("DELETE FROM Patienten WHERE PatientenID=99"), 0);
    EXPECT_EQ(exec("INSERT INTO Patientenauswahlen (Auswahl, PatientenID) SELECT 2, 1"), 1);
}

TEST_F(ADOQueryTest, ASyntaxErrorCarriesTheEngineMessage)
{
    TADOQuery query(&connection);
    // With the misspelled SELECT, Open throws with the engine's "syntax error" text and leaves the
    // query inactive.
    query.SetSQL("SELEKT * FROM Patienten");
    try {
        query.Open();
        FAIL();
    } catch (const EDatabaseError &error) {
        EXPECT_TRUE(error.message().contains("syntax error")) << error.message().toStdString();
    }
    EXPECT_FALSE(query.Active());
}

TEST_F(ADOQueryTest, AnInvalidDateIsStoredAsNullNotAsTheEpoch)
{
    // A non-null value goes in first, so a Null afterwards shows that the write happened.
    exec("UPDATE Patienten SET Geburtsdatum=1 WHERE PatientenID=1");
    TADOQuery query(&connection);
    query.SetSQL("UPDATE Patienten SET Geburtsdatum=:Datum WHERE PatientenID=1");
    // An invalid QDate must be stored as Null, not as day 0 or any other fixed day.
    query.ParamByName("Datum").SetValue(QDate());
    query.ExecSQL();
    EXPECT_TRUE(scalar("SELECT Geburtsdatum FROM Patienten WHERE PatientenID=1").isNull());
}

TEST_F(ADOQueryTest, TextSortsInJetsOrderWithUmlautsBesideTheirLetters)
{
    // Inserted in this order, the names get keys 4 to 11, so Müller (5) has a lower key than
    // Muller (6), and Straßer (9) a lower key than Strasser (10).
    for (const char *name : {"\u00D6zt\u00FCrk", "M\u00FCller", "Muller", "muller", "\u00C4rger", "Stra\u00DFer", "Strasser", "Ott"}) {
        TADOQuery insert(&connection);
        insert.SetSQL("INSERT INTO Patienten (Nachname) SELECT :N");
        insert.ParamByName("N").SetValue(QString::fromUtf8(name));
        insert.ExecSQL();
    }
    TADOQuery query(&connection);
    query.SetSQL("SELECT Patienten.Nachname FROM Patienten ORDER BY Patienten.Nachname, Patienten.PatientenID");
    query.Open();
    // Müller still follows Muller and muller despite its lower key, and Straßer follows Strasser,
    // so ü and ß are not plain ties with u and ss. Ärger sorts among the A names and Öztürk among
    // the O names.
    EXPECT_EQ(names(query, "Nachname"),
              QString::fromUtf8("Acker,\u00C4rger,Berg,Muller,muller,M\u00FCller,Ott,\u00D6zt\u00FCrk,Strasser,Stra\u00DFer,Zorn")
                  .split(','));
    // Numbers keep their numeric order, also by column number.
    query.SetSQL("SELECT PatientenID, Nachname FROM Patienten ORDER BY 1 DESC");
    // The highest key, 11, comes first, sorted as a number; a text sort would put 9 ahead of 11.
    query.Open();
    EXPECT_EQ(query.FieldByName("PatientenID")->AsInteger(), 11);
}

TEST_F(ADOQueryTest, FieldTypesComeFromTheDeclaredColumns)
{
    TADOQuery query(&connection);
    // Count(*) makes this a single row. The field types come from the declared columns, and the
    // aggregate reads as an integer.
    query.SetSQL("SELECT Patienten.*, Count(*) AS Anzahl FROM Patienten");
    query.Open();
    EXPECT_EQ(query.FieldByName("PatientenID")->DataType(), TFieldType::ftInteger);
    EXPECT_EQ(query.FieldByName("Vorname")->DataType(), TFieldType::ftString);
    // Size is the declared length in characters: 30.
    EXPECT_EQ(query.FieldByName("Vorname")->Size(), 30);
    EXPECT_EQ(query.FieldByName("Aktiv")->DataType(), TFieldType::ftBoolean);
    EXPECT_EQ(query.FieldByName("Abrechnungsfaktor")->DataType(), TFieldType::ftFloat);
    EXPECT_EQ(query.FieldByName("Notiz")->DataType(), TFieldType::ftMemo);
    EXPECT_EQ(query.FieldByName("Anzahl")->DataType(), TFieldType::ftInteger);
}

TEST_F(ADOQueryTest, ColumnNamesWithPercentSignsArePostedAsTheyAre)
{
    // Column names are the user's (imported tables): "%1" in one is a name, not a place for a value.
    connection.ExecuteScript("CREATE TABLE Rabatte (RabattID INTEGER PRIMARY KEY AUTOINCREMENT,"
                             " \"Rabatt%1\" DOUBLE, \"Stufe%2\" VARCHAR(10));"
                             "INSERT INTO Rabatte (\"Rabatt%1\", \"Stufe%2\") VALUES (5, 'A');");
    TADOQuery query(&connection);
    query.SetSQL("SELECT * FROM Rabatte");
    query.Open();
    query.Edit();
    // Three kinds of write touch these names: an edit of one column, an edit of two columns, and
    // an append that sets one column.
    query.FieldByName("Rabatt%1")->SetAsFloat(7.5);
    query.Post();
    query.Edit();
    query.FieldByName("Rabatt%1")->SetAsFloat(8);
    query.FieldByName("Stufe%2")->SetAsString("B");
    query.Post();
    query.Append();
    query.FieldByName("Stufe%2")->SetAsString("C");
    query.Post();
    query.Close();
    // The brackets are Jet-style quoting. Row 1 must hold 8 and B after both edits, and row 2 the
    // appended C.
    EXPECT_DOUBLE_EQ(scalar("SELECT [Rabatt%1] FROM Rabatte WHERE RabattID=1").toDouble(), 8.0);
    EXPECT_EQ(scalar("SELECT [Stufe%2] FROM Rabatte WHERE RabattID=1").toString(), "B");
    EXPECT_EQ(scalar("SELECT [Stufe%2] FROM Rabatte WHERE RabattID=2").toString(), "C");
}

} // namespace
