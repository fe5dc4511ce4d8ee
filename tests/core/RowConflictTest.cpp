// Two workstations editing the same row: a change saved over a row the other
// one changed since it was read is never written silently; the user reloads,
// overwrites or keeps editing. A row the other one deleted is said so.
#include "core/ADOConnection.h"
#include "core/ADOQuery.h"
#include "core/DatabaseError.h"
#include "core/KeloSchema.h"
#include "core/MessageDialog.h"
#include "core/PgSchema.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "tests/support/PgTestServer.h"

namespace {

// Picks the store both workstations share: for SQLite one database file opened twice, for
// PostgreSQL a fresh schema of its own on the test server.
enum class TBackend { SQLite, PostgreSQL };

// Gives each instance a readable suffix in the test name: the SQLite case runs as
// ".../LokaleDateien" and the PostgreSQL case as ".../Praxisserver".
std::string BackendName(const ::testing::TestParamInfo<TBackend> &info)
{
    return info.param == TBackend::SQLite ? "LokaleDateien" : "Praxisserver";
}

// A practice with the patients table and two workstations on it: `mine` and
// `other`, each with a connection of its own.
class TwoWorkstations
{
public:
    // Returns false with `skip` filled only when the test server is not available; the SQLite
    // branch always returns true. For SQLite the table is created through `mine` before `other`
    // opens the same file, so both see one table. For PostgreSQL both connections open the same
    // new schema, whose name is kept in FSchema so the destructor can drop it.
    bool Open(TBackend backend, QString &skip)
    {
        // One table definition serves both backends: its create statement builds the table in the
        // file, and its name goes into the server schema.
        const KeloSchema::TTableDef *table = KeloSchema::findTable(KeloSchema::TDatabaseKind::Data, QStringLiteral("Patienten"));
        if (backend == TBackend::SQLite) {
            const QString file = FDir.filePath(QStringLiteral("KeloData.db"));
            mine.Open(file, true);
            mine.ExecuteScript(KeloSchema::createTableStatement(*table));
            other.Open(file, true);
            return true;
        }
        PgTestServer &server = PgTestServer::Instance();
        if (!server.Available()) {
            skip = server.SkipReason();
            return false;
        }
        FSchema = server.NewSchemaWithTables({table->name});
        mine.OpenServer(server.Settings(), FSchema);
        other.OpenServer(server.Settings(), FSchema);
        return true;
    }

    // The connections are closed before the schema is dropped. An empty FSchema marks the SQLite
    // case, where the file goes away with FDir.
    ~TwoWorkstations()
    {
        mine.Close();
        other.Close();
        if (FSchema.isEmpty())
            return;
        // Any database error while dropping is swallowed, so cleanup never throws out of the
        // destructor.
        try {
            // A separate connection with an empty schema name runs the drop, because `mine` and
            // `other` are already closed.
            TADOConnection admin;
            admin.OpenServer(PgTestServer::Instance().Settings(), QString());
            admin.ExecuteScript(QStringLiteral("DROP SCHEMA ") + FSchema + QStringLiteral(" CASCADE"));
        } catch (const EDatabaseError &) {
        }
    }

    // Inserts through `mine`, the workstation under test, and returns the generated key from
    // LastInsertId cast to int.
    int AddPatient(const QString &nachname, const QString &vorname)
    {
        TADOQuery insert(&mine);
        insert.SetSQL(QStringLiteral("INSERT INTO Patienten (Nachname, Vorname) VALUES (:Nachname, :Vorname)"));
        insert.ParamByName("Nachname").SetValue(nachname);
        insert.ParamByName("Vorname").SetValue(vorname);
        insert.ExecSQL();
        return int(insert.LastInsertId());
    }

    // What another workstation does through its own connection.
    void Change(int id, const char *column, const QString &value)
    {
        TADOQuery update(&other);
        // The column name is spliced into the SQL text with arg because only values can be bound;
        // callers pass fixed names such as "Nachname".
        update.SetSQL(QStringLiteral("UPDATE Patienten SET %1=:Wert WHERE PatientenID=:ID").arg(QLatin1String(column)));
        update.ParamByName("Wert").SetValue(value);
        update.ParamByName("ID").SetValue(id);
        // Exactly one row must change; otherwise the test would go on to check a conflict that
        // never happened.
        ASSERT_EQ(update.ExecSQL(), 1);
    }

    void Remove(int id)
    {
        TADOQuery remove(&other);
        remove.SetSQL(QStringLiteral("DELETE FROM Patienten WHERE PatientenID=:ID"));
        remove.ParamByName("ID").SetValue(id);
        // Exactly one row must go, for the same reason as in Change.
        ASSERT_EQ(remove.ExecSQL(), 1);
    }

    // The stored "Nachname|Vorname" of a patient as a third party reads it; "" when gone.
    QString Stored(int id)
    {
        // Reads through `other` so the result shows what is written in the store, not the buffer
        // of the dataset being edited.
        TADOQuery read(&other);
        read.SetSQL(QStringLiteral("SELECT Nachname, Vorname FROM Patienten WHERE PatientenID=:ID"));
        read.ParamByName("ID").SetValue(id);
        read.Open();
        // No row after Open gives the null QString, which tests compare with QString() for a
        // deleted row; a present row "Meier"/"Anna" gives "Meier|Anna".
        return read.Eof() ? QString() : read.Fields(0)->AsString() + QLatin1Char('|') + read.Fields(1)->AsString();
    }

    // `mine` carries the edited dataset; `other` is the second workstation that changes or deletes
    // rows behind its back.
    TADOConnection mine;
    TADOConnection other;

private:
    // Holds the SQLite file and removes it with the object; FSchema stays empty on SQLite.
    QTemporaryDir FDir;
    QString FSchema;
};

// Answers every question with `answer` and keeps what was asked.
class AnsweringUser
{
public:
    // Installs a handler and keeps the one it replaces; the destructor puts that one back, so the
    // object must live until the last dialog the test triggers. Each message is appended, while
    // `offered` keeps only the buttons of the latest question.
    explicit AnsweringUser(int answer)
    {
        FPrevious = SetMessageDialogHandler([this, answer](const QString &msg, TMsgDlgType, TMsgDlgButtons buttons, int) {
            messages << msg;
            offered = buttons;
            return answer;
        });
    }
    ~AnsweringUser() { SetMessageDialogHandler(FPrevious); }

    QStringList messages;
    TMsgDlgButtons offered = 0;

private:
    TMessageDialogHandler FPrevious;
};

// One patient "Meier, Anna", opened for editing at this workstation.
struct OnePatient
{
    // Returns false, with `skip` filled, before anything is inserted. Otherwise it inserts "Meier,
    // Anna" through `mine` and opens `patient` on exactly that row by its key.
    bool Open(TBackend backend, QString &skip)
    {
        if (!db.Open(backend, skip))
            return false;
        id = db.AddPatient(QStringLiteral("Meier"), QStringLiteral("Anna"));
        patient.SetConnection(&db.mine);
        patient.SetSQL(QStringLiteral("SELECT Patienten.* FROM Patienten WHERE Patienten.PatientenID=:PatientenID"));
        patient.ParamByName("PatientenID").SetValue(id);
        patient.Open();
        return true;
    }

    // Gives the row as the dataset holds it now, in the same "Nachname|Vorname" form as Stored, so
    // stored and shown values compare directly.
    QString Shown() const
    {
        return patient.FieldByName("Nachname")->AsString() + QLatin1Char('|') + patient.FieldByName("Vorname")->AsString();
    }

    // `db` is declared before `patient`, so `patient` is destroyed first, while its connection
    // still exists.
    TwoWorkstations db;
    TADOQuery patient;
    int id = 0;
};

template <typename Param>
class PatientFixture : public ::testing::TestWithParam<Param>
{
protected:
    // Called from SetUp, a skip here keeps the test body from running, because GoogleTest checks
    // for a skip once SetUp returns.
    void OpenOn(TBackend backend)
    {
        QString skip;
        if (!p.Open(backend, skip))
            GTEST_SKIP() << skip.toStdString();
    }

    OnePatient p;
};

class RowConflict : public PatientFixture<TBackend>
{
protected:
    void SetUp() override { OpenOn(GetParam()); }
};

// A row deleted elsewhere comes back as ERowDeleted thrown from Post, not as a dialog: no question
// is asked, the dataset stays in dsEdit with "Berta", and the store keeps no row.
TEST_P(RowConflict, APostOverARowDeletedElsewhereSaysSoAndKeepsTheEdit)
{
    AnsweringUser user(mrYes);
    p.patient.Edit();
    p.patient.FieldByName("Vorname")->SetAsString("Berta");
    // The delete comes after Edit, so the dataset already holds the row it is about to save.
    p.db.Remove(p.id);
    try {
        p.patient.Post();
        ADD_FAILURE() << "saving a deleted row was reported as success";
    } catch (const ERowDeleted &error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("an einem anderen Arbeitsplatz gel\u00F6scht"))) << error.what();
    }
    EXPECT_EQ(p.patient.State(), TDataSetState::dsEdit);
    EXPECT_EQ(p.patient.FieldByName("Vorname")->AsString(), "Berta");
    EXPECT_TRUE(user.messages.isEmpty());
    EXPECT_EQ(p.db.Stored(p.id), QString());
}

// Deleting a row that is already gone does not throw: the user is told once with
// RowDeletedElsewhereText, and the row leaves the dataset, which is then empty.
TEST_P(RowConflict, DeletingARowDeletedElsewhereTellsTheUserAndDropsIt)
{
    AnsweringUser user(mrOk);
    p.db.Remove(p.id);
    EXPECT_NO_THROW(p.patient.Delete());
    EXPECT_TRUE(p.patient.IsEmpty());
    ASSERT_EQ(user.messages.size(), 1);
    EXPECT_EQ(user.messages[0], RowDeletedElsewhereText());
}

INSTANTIATE_TEST_SUITE_P(Backends, RowConflict, ::testing::Values(TBackend::SQLite, TBackend::PostgreSQL), BackendName);

// One row of the table below: the answer given to the question, and what Post, the store and the
// dataset must show afterwards.
struct Answer
{
    const char *name;
    int answer;
    bool posted;              // Post returned normally
    const char *stored;       // Nachname|Vorname on the server afterwards
    TDataSetState state;      // of the dataset afterwards
    const char *shown;        // Nachname|Vorname the dataset shows afterwards
};

// Makes GoogleTest print a parameter by its name instead of its raw bytes.
void PrintTo(const Answer &answer, std::ostream *os)
{
    *os << answer.name;
}

class AnswerToAChangedRow : public PatientFixture<Answer>
{
protected:
    // Runs only on PostgreSQL; on local files no question is asked, as the last test shows.
    void SetUp() override { OpenOn(TBackend::PostgreSQL); }
};

// Here the reception corrected the surname while the treatment room typed a
// new first name into its stale copy of the row.
TEST_P(AnswerToAChangedRow, DecidesWhatIsStoredAndShown)
{
    const Answer &answer = GetParam();
    AnsweringUser user(answer.answer);
    p.patient.Edit();
    p.patient.FieldByName("Vorname")->SetAsString("Berta");
    // The change lands after the edit starts, so the dataset still reads "Meier" while the store
    // says "Maier".
    p.db.Change(p.id, "Nachname", QStringLiteral("Maier"));

    bool posted = false;
    // Post either returns or throws EAbort; any other exception fails the test.
    try {
        p.patient.Post();
        posted = true;
    } catch (const EAbort &) {
    }
    EXPECT_EQ(posted, answer.posted);
    ASSERT_EQ(user.messages.size(), 1);
    EXPECT_EQ(user.messages[0], RowChangedQuestion());
    // Every answer is given to the same three buttons; the table maps mrYes to reload, mrNo to
    // overwrite and mrCancel to cancel.
    EXPECT_EQ(user.offered, TMsgDlgButtons(mbYes | mbNo | mbCancel));
    EXPECT_EQ(p.db.Stored(p.id), QString::fromUtf8(answer.stored));
    EXPECT_EQ(p.patient.State(), answer.state);
    EXPECT_EQ(p.Shown(), QString::fromUtf8(answer.shown));
    // No answer may leave a transaction open on `mine`.
    EXPECT_FALSE(p.db.mine.InTransaction());
}

// Trace for Ueberschreiben: the store holds "Maier|Anna" and only Vorname was edited, so only
// "Berta" is written, giving "Maier|Berta" with the other workstation's surname kept.
const Answer Answers[] = {
    // Reload: the row as stored now, the user's change dropped.
    {"NeuLaden", mrYes, false, "Maier|Anna", TDataSetState::dsBrowse, "Maier|Anna"},
    // Overwrite: the user's changed column written over the row as it is now.
    {"Ueberschreiben", mrNo, true, "Maier|Berta", TDataSetState::dsBrowse, "Maier|Berta"},
    // Cancel, Escape or the close box: nothing stored, the edit still pending.
    {"Abbrechen", mrCancel, false, "Maier|Anna", TDataSetState::dsEdit, "Meier|Berta"},
};

INSTANTIATE_TEST_SUITE_P(Praxisserver, AnswerToAChangedRow, ::testing::ValuesIn(Answers),
                         [](const ::testing::TestParamInfo<Answer> &info) { return std::string(info.param.name); });

class ChangedRowOnTheServer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString skip;
        if (!p.Open(TBackend::PostgreSQL, skip))
            GTEST_SKIP() << skip.toStdString();
    }

    OnePatient p;
};

// "Meier" and "MEIER" differ only in case, yet the question is still asked; after mrCancel the
// store keeps "MEIER|Anna".
TEST_F(ChangedRowOnTheServer, AChangeOfCaseAloneIsAChange)
{
    AnsweringUser user(mrCancel);
    p.patient.Edit();
    p.patient.FieldByName("Vorname")->SetAsString("Berta");
    p.db.Change(p.id, "Nachname", QStringLiteral("MEIER"));
    EXPECT_THROW(p.patient.Post(), EAbort);
    EXPECT_EQ(user.messages, QStringList{RowChangedQuestion()});
    EXPECT_EQ(p.db.Stored(p.id), "MEIER|Anna");
}

// Writing the same value again is no conflict, because the question comes only when the stored
// values differ from those read. After the first Post the dataset holds "Meier|Berta", so the
// second edit is checked against that and also goes through.
TEST_F(ChangedRowOnTheServer, ARowUnchangedElsewhereIsWrittenWithoutAQuestion)
{
    AnsweringUser user(mrCancel);
    p.db.Change(p.id, "Nachname", QStringLiteral("Meier"));  // written again, the same value
    p.patient.Edit();
    p.patient.FieldByName("Vorname")->SetAsString("Berta");
    p.patient.Post();
    EXPECT_TRUE(user.messages.isEmpty());
    EXPECT_EQ(p.db.Stored(p.id), "Meier|Berta");
    // What it wrote is what it holds now: a second change goes through too.
    p.patient.Edit();
    p.patient.FieldByName("Nachname")->SetAsString("Schulz");
    p.patient.Post();
    EXPECT_TRUE(user.messages.isEmpty());
    EXPECT_EQ(p.db.Stored(p.id), "Schulz|Berta");
}

TEST_F(ChangedRowOnTheServer, OverwritingARowDeletedWhileTheQuestionWasOpenSaysSo)
{
    // The handler deletes the row while the question is open and then answers mrNo to overwrite.
    // The overwrite then finds no row and throws ERowDeleted, and the edit stays pending.
    const TMessageDialogHandler previous = SetMessageDialogHandler([this](const QString &, TMsgDlgType, TMsgDlgButtons, int) {
        p.db.Remove(p.id);
        return int(mrNo);
    });
    p.patient.Edit();
    p.patient.FieldByName("Vorname")->SetAsString("Berta");
    p.db.Change(p.id, "Nachname", QStringLiteral("Maier"));
    EXPECT_THROW(p.patient.Post(), ERowDeleted);
    SetMessageDialogHandler(previous);
    EXPECT_EQ(p.patient.State(), TDataSetState::dsEdit);
}

// `stored` is "" when the row is gone, to match the null QString that Stored returns; `rowsShown`
// is compared with RecordCount.
struct DeleteAnswer
{
    const char *name;
    int answer;
    const char *stored;  // Nachname|Vorname on the server afterwards, "" when deleted
    int rowsShown;
    const char *shown;
};

void PrintTo(const DeleteAnswer &answer, std::ostream *os)
{
    *os << answer.name;
}

class AnswerToDeletingAChangedRow : public PatientFixture<DeleteAnswer>
{
protected:
    void SetUp() override { OpenOn(TBackend::PostgreSQL); }
};

TEST_P(AnswerToDeletingAChangedRow, DecidesWhetherTheRowGoes)
{
    const DeleteAnswer &answer = GetParam();
    AnsweringUser user(answer.answer);
    // The row changes before Delete, while `patient` still holds "Meier".
    p.db.Change(p.id, "Nachname", QStringLiteral("Maier"));
    try {
        p.patient.Delete();
    } catch (const EAbort &) {
    }
    EXPECT_EQ(user.messages, QStringList{RowChangedDeleteQuestion()});
    EXPECT_EQ(p.db.Stored(p.id), QString::fromUtf8(answer.stored));
    ASSERT_EQ(p.patient.RecordCount(), answer.rowsShown);
    // Shown reads field values, so it is checked only when a row is left.
    if (answer.rowsShown > 0)
        EXPECT_EQ(p.Shown(), QString::fromUtf8(answer.shown));
}

// TrotzdemLoeschen (mrNo) deletes anyway, so Stored gives "" and 0 rows are shown. Abbrechen keeps
// "Maier|Anna" stored while the dataset still shows the stale "Meier|Anna".
const DeleteAnswer DeleteAnswers[] = {
    {"NeuLaden", mrYes, "Maier|Anna", 1, "Maier|Anna"},
    {"TrotzdemLoeschen", mrNo, "", 0, ""},
    {"Abbrechen", mrCancel, "Maier|Anna", 1, "Meier|Anna"},
};

INSTANTIATE_TEST_SUITE_P(Praxisserver, AnswerToDeletingAChangedRow, ::testing::ValuesIn(DeleteAnswers),
                         [](const ::testing::TestParamInfo<DeleteAnswer> &info) { return std::string(info.param.name); });

// One workstation on local files: the row is written as before, the last
// save wins; no question is asked.
TEST(RowConflictOnLocalFiles, ALaterSaveWinsWithoutAQuestion)
{
    TwoWorkstations db;
    QString skip;
    // The SQLite branch never skips, so a false return here is a failure.
    ASSERT_TRUE(db.Open(TBackend::SQLite, skip));
    const int id = db.AddPatient(QStringLiteral("Meier"), QStringLiteral("Anna"));
    TADOQuery patient(&db.mine);
    patient.SetSQL(QStringLiteral("SELECT Patienten.* FROM Patienten WHERE Patienten.PatientenID=:PatientenID"));
    patient.ParamByName("PatientenID").SetValue(id);
    patient.Open();
    AnsweringUser user(mrCancel);
    patient.Edit();
    patient.FieldByName("Vorname")->SetAsString("Berta");
    db.Change(id, "Nachname", QStringLiteral("Maier"));
    // The store ends as "Maier|Berta": the other workstation's surname stays, and only the edited
    // first name is written over it.
    patient.Post();
    EXPECT_TRUE(user.messages.isEmpty());
    EXPECT_EQ(db.Stored(id), "Maier|Berta");
}

} // namespace
