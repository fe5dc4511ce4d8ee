/*
 * Tests the data-aware line edit and memo against two backends holding the same two patients: an
 * in-memory dataset, and a SQLite query over a database in a temporary folder. Each test gets a
 * fresh PatientSource from the Backends table and binds a TKeloDBEdit or TKeloDBMemo to one field.
 * It then drives the control with QTest key clicks and synthetic focus-out events, and checks the
 * dataset state, the control's text and what a reopened store holds. MessageRecorder swaps the
 * global message handler for the length of a test so that errors are recorded rather than shown.
 * The later suites check read-only as the edit menu sees it, and call FieldEditText::Parse
 * directly.
 */
#include "framework/KeloDBCtrls.h"

#include "core/ADOConnection.h"
#include "core/ADOQuery.h"
#include "core/DatabaseError.h"
#include "core/KeloDateTime.h"
#include "core/MemoryDataSet.h"
#include "framework/KeloDialogs.h"
#include "framework/KeloMenues.h"

#include <QFocusEvent>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "tests/support/CaseNames.h"

#include "tests/support/FixedToday.h"

#include <functional>
#include <memory>
#include <ostream>

// Readable failures.
void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

// Prints "Null" for a null variant, so that an expected null is told apart from an empty string in
// failure output.
void PrintTo(const QVariant &value, std::ostream *os)
{
    if (value.isNull())
        *os << "Null";
    else
        *os << value.typeName() << ' ' << value.toString().toStdString();
}

namespace {

// Used both to seed Anna's row and in expectations, so the two cannot drift apart.
const QDate AnnasBirthday(1980, 5, 17);

// A patient table behind a dataset: ID, Name (Text 30), Geburtsdatum,
// Faktor (Double), Notiz (Memo); Anna (ID 1, born 17.05.1980, Faktor 1) and
// Bernd (ID 2, no birthday). Plus a calculated date "Wiedervorlage" (a year
// after the birthday), which no edit may change.
class PatientSource
{
public:
    virtual ~PatientSource() = default;
    virtual TDataSet &DataSet() = 0;

    // Tests call this before opening the dataset. For Anna the handler gives 17.05.1981. Bernd has
    // no birthday, so he gets an invalid QDate.
    void AddRecallField()
    {
        DataSet().AddCalculatedField("Wiedervorlage", TFieldType::ftDateTime);
        DataSet().OnCalcFields = [](TDataSet &dataSet) {
            const QDate birthday = dataSet.FieldByName("Geburtsdatum")->AsDate();
            dataSet.FieldByName("Wiedervorlage")->SetAsDate(birthday.isValid() ? birthday.addYears(1) : QDate());
        };
    }
    // What the store holds for the patient after closing and opening again.
    QVariant Stored(int id, const QString &field)
    {
        // Comparisons are made on a freshly reopened dataset rather than on the current record
        // buffer, so only what was posted counts. Afterwards the cursor is left on the located
        // row.
        TDataSet &dataSet = DataSet();
        dataSet.Close();
        dataSet.Open();
        // A missing row yields a marker string, so the comparison fails readably instead of
        // dereferencing a null field.
        if (!dataSet.Locate("ID", id))
            return QStringLiteral("<Zeile fehlt>");
        return dataSet.FieldByName(field)->Value();
    }
};

class MemoryPatients : public PatientSource
{
public:
    MemoryPatients()
    {
        // The object name is what the read-only error message quotes (see
        // RefusesEveryChangeWithAGermanMessage).
        FDataSet.setObjectName("Patienten");
        FDataSet.AddFieldDef("ID", TFieldType::ftInteger);
        FDataSet.AddFieldDef("Name", TFieldType::ftString, 30);
        FDataSet.AddFieldDef("Geburtsdatum", TFieldType::ftDateTime);
        FDataSet.AddFieldDef("Faktor", TFieldType::ftFloat);
        FDataSet.AddFieldDef("Notiz", TFieldType::ftMemo);
        // Anna is appended first, so she is record 1 and Bernd record 2, as the RecNo checks
        // expect.
        FDataSet.AppendRecord({1, "Anna", AnnasBirthday, 1.0, "erste Zeile"});
        FDataSet.AppendRecord({2, "Bernd", QVariant(), QVariant(), QVariant()});
    }
    TDataSet &DataSet() override { return FDataSet; }

private:
    TMemoryDataSet FDataSet;
};

class SqlitePatients : public PatientSource
{
public:
    // The default query orders by ID so that record numbers match the memory backend.
    // ModifiabilityTest passes other queries.
    explicit SqlitePatients(const QString &sql = "SELECT * FROM Patienten ORDER BY ID")
    {
        FConnection.Open(FDir.filePath("Praxis.db"), true);
        // The Rechnungen table and its single invoice for patient 1 are used only by the join case
        // in Modifiabilities.
        FConnection.ExecuteScript("CREATE TABLE Patienten (ID INTEGER PRIMARY KEY AUTOINCREMENT, Name VARCHAR(30),"
                                  " Geburtsdatum DATETIME REAL, Faktor DOUBLE, Notiz TEXT);"
                                  "CREATE TABLE Rechnungen (RechnungsID INTEGER PRIMARY KEY, ID INTEGER, Nummer VARCHAR(10));"
                                  "INSERT INTO Rechnungen (ID, Nummer) VALUES (1, 'R1');");
        // AUTOINCREMENT gives Anna ID 1 and Bernd ID 2, in insertion order.
        TADOQuery insert(&FConnection);
        insert.SetSQL("INSERT INTO Patienten (Name, Geburtsdatum, Faktor, Notiz) VALUES (:Name, :Geburtsdatum, :Faktor, :Notiz)");
        insert.ParamByName("Name").SetValue("Anna");
        insert.ParamByName("Geburtsdatum").SetValue(AnnasBirthday);
        insert.ParamByName("Faktor").SetValue(1.0);
        insert.ParamByName("Notiz").SetValue("erste Zeile");
        insert.ExecSQL();
        // Clearing the parameter values makes Bernd's second insert store null for Geburtsdatum,
        // Faktor and Notiz.
        insert.Parameters().ClearValues();
        insert.ParamByName("Name").SetValue("Bernd");
        insert.ExecSQL();
        FQuery.setObjectName("Patienten");
        FQuery.SetConnection(&FConnection);
        // The query is only prepared here; each test opens it itself.
        FQuery.SetSQL(sql);
    }
    TDataSet &DataSet() override { return FQuery; }

private:
    // Declared before the connection, so the folder is created before the database file is opened
    // and is removed only after the connection is destroyed.
    QTemporaryDir FDir;
    TADOConnection FConnection;
    TADOQuery FQuery;
};

struct Backend
{
    const char *name;
    std::function<std::unique_ptr<PatientSource>()> make;
};

// Each test calls make for a fresh source, so no edit or posted value carries over between tests.
// The name becomes a prefix of the test name.
const Backend Backends[] = {
    {"Speicher", [] { return std::make_unique<MemoryPatients>(); }},
    {"SQLite", [] { return std::make_unique<SqlitePatients>(); }},
};

std::string backendName(const ::testing::TestParamInfo<Backend> &info)
{
    return info.param.name;
}

// Records every message a user would see instead of showing it.
class MessageRecorder
{
public:
    MessageRecorder()
    {
        // Every dialog is answered with mrOk, and only the text and type are kept. The previous
        // handler is restored by the destructor, so recorders nest in reverse order of creation.
        FPrevious = SetMessageDialogHandler([this](const QString &msg, TMsgDlgType type, TMsgDlgButtons, int) {
            Messages << msg;
            Types << type;
            return int(mrOk);
        });
    }
    ~MessageRecorder() { SetMessageDialogHandler(FPrevious); }

    QStringList Messages;
    QList<TMsgDlgType> Types;

private:
    TMessageDialogHandler FPrevious;
};

// The user replaces the whole text of a control by typing.
void typeInto(QWidget *control, const QString &text)
{
    // Selecting everything before Delete makes the typed text replace the old value rather than
    // append to it. With an empty text, the control ends up empty.
    if (auto *edit = qobject_cast<QLineEdit *>(control))
        edit->selectAll();
    else if (auto *memo = qobject_cast<QPlainTextEdit *>(control))
        memo->selectAll();
    QTest::keyClick(control, Qt::Key_Delete);
    for (const QChar ch : text) {
        // A newline becomes a Return key press, which gives the memo a real line break.
        if (ch == QLatin1Char('\n'))
            QTest::keyClick(control, Qt::Key_Return);
        else
            QTest::keyClicks(control, QString(ch));
    }
}

void leaveByTab(QWidget *control, Qt::FocusReason reason = Qt::TabFocusReason)
{
    // The focus-out event is sent straight to the control, so no window has to be shown. The
    // reason lets a test tell a Tab away from a popup such as the edit menu (see
    // OpeningTheEditMenuOrEscapeKeepsTheFieldUntouched).
    QFocusEvent event(QEvent::FocusOut, reason);
    QApplication::sendEvent(control, &event);
}

QString today()
{
    // This must stay in step with KeloTest::FixedDay, written in dd.MM.yyyy form.
    return QStringLiteral("15.06.2026");
}

bool menuCanModify(QWidget *control)
{
    bool modified = false, canModify = false;
    QString selText;
    // The check that CanEdit recognises the control is part of every call. The modified flag and
    // selected text are ignored.
    EXPECT_TRUE(TdmMenues::CanEdit(control, modified, selText, canModify));
    return canModify;
}

// ---------------------------------------------------------------------------
// F5: today into a date field.

class EnterTodayTest : public ::testing::TestWithParam<std::tuple<Backend, bool>>
{
protected:
    void SetUp() override
    {
        // The edit is bound after Open, so it first shows Anna's stored date.
        source = std::get<0>(GetParam()).make();
        source->DataSet().Open();
        edit.SetDataSet(&source->DataSet());
        edit.SetDataField("Geburtsdatum");
    }
    bool inserting() const { return std::get<1>(GetParam()); }

    // Declared before the source and the edit, so the fixed day is in force for the whole test.
    const KeloTest::FixedToday fixedToday;
    std::unique_ptr<PatientSource> source;
    TKeloDBEdit edit;
};

TEST_P(EnterTodayTest, PutsTodayIntoTheFieldAndKeepsAnInsertAnInsert)
{
    TDataSet &patienten = source->DataSet();
    // The new row gets a name so that it can be found again after the dataset is reopened.
    if (inserting()) {
        patienten.Append();
        patienten.FieldByName("Name")->SetAsString("Clara");
    }
    ASSERT_EQ(edit.text(), inserting() ? "" : "17.05.1980");

    // In insert mode the state must stay dsInsert. Entering today must not turn the new row into
    // an edit of an existing one.
    EXPECT_TRUE(EnterTodayIntoDateField(&edit));

    EXPECT_EQ(patienten.State(), inserting() ? TDataSetState::dsInsert : TDataSetState::dsEdit);
    // F5 stores the day at midnight, with no time of day.
    EXPECT_EQ(patienten.FieldByName("Geburtsdatum")->AsDateTime(), QDateTime(KeloTest::FixedDay(), QTime(0, 0)));
    EXPECT_EQ(edit.text(), today());

    patienten.Post();
    patienten.Close();
    patienten.Open();
    ASSERT_TRUE(patienten.Locate("Name", inserting() ? "Clara" : "Anna"));
    EXPECT_EQ(patienten.FieldByName("Geburtsdatum")->Value(), QVariant(KeloDateTime::fromDate(KeloTest::FixedDay())));
}

// The names join backend and mode, for example SpeicherEinfuegen or SQLiteBlaettern.
INSTANTIATE_TEST_SUITE_P(BrowseOrInsert, EnterTodayTest, ::testing::Combine(::testing::ValuesIn(Backends), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<Backend, bool>> &info) {
                             return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "Einfuegen" : "Blaettern");
                         });

// Cases in which F5 must do nothing at all.
struct RefusedToday
{
    const char *name;
    const char *field;
    std::function<void(PatientSource &, TKeloDBEdit &)> arrange;
};

// Each case names the bound field and a step run after binding: a read-only dataset, a read-only
// control, the calculated date, a text field, a number field, a closed dataset, and a field name
// the dataset does not have.
const RefusedToday RefusedTodayCases[] = {
    {"SchreibgeschuetzteDatenmenge", "Geburtsdatum", [](PatientSource &s, TKeloDBEdit &) { s.DataSet().SetReadOnly(true); }},
    {"SchreibgeschuetztesEingabefeld", "Geburtsdatum", [](PatientSource &, TKeloDBEdit &e) { e.SetReadOnly(true); }},
    {"BerechnetesDatum", "Wiedervorlage", [](PatientSource &, TKeloDBEdit &) {}},
    {"Textfeld", "Name", [](PatientSource &, TKeloDBEdit &) {}},
    {"Zahlfeld", "Faktor", [](PatientSource &, TKeloDBEdit &) {}},
    {"GeschlosseneDatenmenge", "Geburtsdatum", [](PatientSource &s, TKeloDBEdit &) { s.DataSet().Close(); }},
    {"UnbekanntesFeld", "Aufnahmedatum", [](PatientSource &, TKeloDBEdit &) {}},
};

class RefusedTodayTest : public ::testing::TestWithParam<std::tuple<Backend, RefusedToday>>
{
};

TEST_P(RefusedTodayTest, AnswersFalseAndChangesNothing)
{
    const auto &[backend, refusal] = GetParam();
    auto source = backend.make();
    source->AddRecallField();
    TDataSet &patienten = source->DataSet();
    patienten.Open();
    TKeloDBEdit edit;
    edit.SetDataSet(&patienten);
    edit.SetDataField(refusal.field);
    refusal.arrange(*source, edit);
    // The text and state are taken after arrange, so only changes made by F5 itself would show.
    const QString shown = edit.text();
    const TDataSetState state = patienten.State();
    // Created after arrange, so only messages raised by the F5 call are counted.
    MessageRecorder messages;

    EXPECT_FALSE(EnterTodayIntoDateField(&edit));

    EXPECT_EQ(patienten.State(), state);
    EXPECT_EQ(edit.text(), shown);
    EXPECT_TRUE(messages.Messages.isEmpty()) << messages.Messages.join('\n').toStdString();
    // With the dataset closed, no field can be read. Otherwise Anna's birthday and the recall date
    // a year later must both be untouched.
    if (patienten.Active()) {
        EXPECT_EQ(patienten.FieldByName("Geburtsdatum")->AsDate(), AnnasBirthday);
        EXPECT_EQ(patienten.FieldByName("Wiedervorlage")->AsDate(), AnnasBirthday.addYears(1));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusedTodayTest,
                         ::testing::Combine(::testing::ValuesIn(Backends), ::testing::ValuesIn(RefusedTodayCases)),
                         [](const ::testing::TestParamInfo<std::tuple<Backend, RefusedToday>> &info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

TEST(EnterToday, IgnoresControlsThatAreNoDataEdits)
{
    QLineEdit plain;
    TKeloDBMemo memo;
    // A plain QLineEdit, a memo and a null pointer are all refused.
    EXPECT_FALSE(EnterTodayIntoDateField(&plain));
    EXPECT_FALSE(EnterTodayIntoDateField(&memo));
    EXPECT_FALSE(EnterTodayIntoDateField(nullptr));
}

// ---------------------------------------------------------------------------
// Typing and posting.

struct TypedValue
{
    const char *name;
    const char *field;
    const char *typed;
    const char *shownAfterPost;
    QVariant stored;  // what the store holds for Anna afterwards
};

// The stored values are KeloDateTime values for dates, because Stored reads them back through the
// dataset. An empty text stores null rather than an empty string or date.
const TypedValue TypedValues[] = {
    {"Name", "Name", "Clara", "Clara", "Clara"},
    {"LeererNameWirdNull", "Name", "", "", QVariant()},
    {"DatumMitZweistelligemJahr", "Geburtsdatum", "1.2.24", "01.02.2024", KeloDateTime::fromDate(QDate(2024, 2, 1))},
    {"DatumMitUhrzeit", "Geburtsdatum", "03.04.2020 14:30", "03.04.2020 14:30",
     KeloDateTime::fromDateAndTime(QDate(2020, 4, 3), QTime(14, 30))},
    {"LeeresDatumWirdNull", "Geburtsdatum", "", "", QVariant()},
    // A birth date is never in the future: "40" is 1940, not 2040.
    {"GeburtsdatumNieInDerZukunft", "Geburtsdatum", "1.2.40", "01.02.1940", KeloDateTime::fromDate(QDate(1940, 2, 1))},
    {"ZahlMitKomma", "Faktor", "1,25", "1,25", 1.25},
    {"NotizMitZweiZeilen", "Notiz", "Zunge rot\nPuls schnell", "Zunge rot\nPuls schnell", "Zunge rot\nPuls schnell"},
};

class TypingTest : public ::testing::TestWithParam<std::tuple<Backend, TypedValue>>
{
protected:
    void SetUp() override
    {
        source = std::get<0>(GetParam()).make();
        source->DataSet().Open();
        const TypedValue &value = std::get<1>(GetParam());
        // Only Notiz gets a memo, since its text spans lines. Every other field gets a line edit.
        if (QByteArray(value.field) == "Notiz") {
            auto *memo = new TKeloDBMemo;
            memo->SetDataSet(&source->DataSet());
            memo->SetDataField(value.field);
            control.reset(memo);
        } else {
            auto *edit = new TKeloDBEdit;
            edit->SetDataSet(&source->DataSet());
            edit->SetDataField(value.field);
            control.reset(edit);
        }
    }
    QString shown() const
    {
        if (auto *edit = qobject_cast<QLineEdit *>(control.get()))
            return edit->text();
        // The static cast holds because SetUp only ever creates a line edit or a plain text memo.
        return static_cast<QPlainTextEdit *>(control.get())->toPlainText();
    }

    // The source is declared before the control, so the control, which points at the source's
    // dataset, is destroyed first.
    std::unique_ptr<PatientSource> source;
    std::unique_ptr<QWidget> control;
};

TEST_P(TypingTest, TypingStartsAnEditAndPostWritesTheTextStillInTheControl)
{
    const TypedValue &value = std::get<1>(GetParam());
    TDataSet &patienten = source->DataSet();
    MessageRecorder messages;

    // Typing alone must already put the dataset into dsEdit, while the control still shows the raw
    // text.
    typeInto(control.get(), value.typed);
    EXPECT_EQ(patienten.State(), TDataSetState::dsEdit);
    EXPECT_EQ(shown(), value.typed);

    // Post is called without leaving the control, so the pending text must be written by the post
    // itself. For example, "1.2.24" is stored as 1 February 2024 and then shown as 01.02.2024.
    patienten.Post();

    EXPECT_TRUE(messages.Messages.isEmpty()) << messages.Messages.join('\n').toStdString();
    EXPECT_EQ(patienten.State(), TDataSetState::dsBrowse);
    EXPECT_EQ(shown(), value.shownAfterPost);
    EXPECT_EQ(source->Stored(1, value.field), value.stored);
}

TEST_P(TypingTest, LeavingTheControlWritesTheFieldAndMovingOnPostsIt)
{
    const TypedValue &value = std::get<1>(GetParam());
    TDataSet &patienten = source->DataSet();

    typeInto(control.get(), value.typed);
    // Leaving by Tab writes the field at once, before any post, and reformats the shown text.
    leaveByTab(control.get());
    EXPECT_EQ(patienten.FieldByName(value.field)->Value(), value.stored);
    EXPECT_EQ(shown(), value.shownAfterPost);

    patienten.Next();  // posts the changed row before moving
    EXPECT_EQ(patienten.RecNo(), 2);
    EXPECT_EQ(source->Stored(1, value.field), value.stored);
}

TEST_P(TypingTest, MovingToAnotherRowPostsTheTextStillBeingTyped)
{
    const TypedValue &value = std::get<1>(GetParam());
    TDataSet &patienten = source->DataSet();

    typeInto(control.get(), value.typed);
    // Jumping to the last row while still typing must write and post Anna's row, leaving the
    // dataset in browse mode on row 2.
    patienten.Last();

    EXPECT_EQ(patienten.State(), TDataSetState::dsBrowse);
    EXPECT_EQ(patienten.RecNo(), 2);
    EXPECT_EQ(source->Stored(1, value.field), value.stored);
}

TEST_P(TypingTest, OpeningTheEditMenuOrEscapeKeepsTheFieldUntouched)
{
    const TypedValue &value = std::get<1>(GetParam());
    TDataSet &patienten = source->DataSet();
    const QString before = shown();
    const QVariant original = patienten.FieldByName(value.field)->Value();

    typeInto(control.get(), value.typed);
    // A popup focus loss, as when the edit menu opens, must not write the field. The typed text
    // stays pending in the control.
    leaveByTab(control.get(), Qt::PopupFocusReason);
    EXPECT_EQ(shown(), value.typed);  // still pending, not yet written
    // Escape then restores the text the control showed before typing.
    QTest::keyClick(control.get(), Qt::Key_Escape);
    EXPECT_EQ(shown(), before);

    // Ending the edit afterwards must leave the stored value as it was.
    patienten.CheckBrowseMode();
    EXPECT_EQ(patienten.State(), TDataSetState::dsBrowse);
    EXPECT_EQ(source->Stored(1, value.field), original);
}

INSTANTIATE_TEST_SUITE_P(Values, TypingTest, ::testing::Combine(::testing::ValuesIn(Backends), ::testing::ValuesIn(TypedValues)),
                         [](const ::testing::TestParamInfo<std::tuple<Backend, TypedValue>> &info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

// ---------------------------------------------------------------------------
// Text that does not fit its field.

struct BadText
{
    const char *name;
    const char *field;
    const char *typed;
    const char *message;  // a part of the German message
};

// Each case is rejected for its own reason: a 31st of February, a word, hour 25, a birth date
// after the fixed today, a number with a trailing letter, and a name longer than the 30 characters
// of its field.
const BadText BadTexts[] = {
    {"KeinFebruarDreissigster", "Geburtsdatum", "31.02.2024", "\u201E31.02.2024\u201C ist kein g\u00FCltiges Datum f\u00FCr das Feld \u201EGeburtsdatum\u201C"},
    {"KeinDatum", "Geburtsdatum", "gestern", "ist kein g\u00FCltiges Datum"},
    {"Stunde25", "Geburtsdatum", "01.02.2024 25:00", "ist kein g\u00FCltiges Datum"},
    {"GeburtsdatumInDerZukunft", "Geburtsdatum", "01.01.2090", "\u201E01.01.2090\u201C liegt in der Zukunft"},
    {"KeineZahl", "Faktor", "1,5x", "\u201E1,5x\u201C ist keine g\u00FCltige Zahl f\u00FCr das Feld \u201EFaktor\u201C"},
    {"ZuLangeNotizImTextfeld", "Name", "Ein Name, der viel laenger als dreissig Zeichen ist",
     "ist zu lang: h\u00F6chstens 30 Zeichen"},
};

class BadTextTest : public ::testing::TestWithParam<std::tuple<Backend, BadText>>
{
};

TEST_P(BadTextTest, IsReportedKeptInTheControlAndStopsThePostWithNothingWritten)
{
    const auto &[backend, bad] = GetParam();
    auto source = backend.make();
    TDataSet &patienten = source->DataSet();
    patienten.Open();
    TKeloDBEdit name;
    name.SetDataSet(&patienten);
    name.SetDataField("Name");
    // A memo lets a text longer than the field through to the check.
    TKeloDBMemo control;
    control.SetDataSet(&patienten);
    control.SetDataField(bad.field);
    MessageRecorder messages;

    // Name gets a valid value and is left by Tab first, so the row holds one accepted change when
    // the bad text blocks the post.
    typeInto(&name, "Anne");
    leaveByTab(&name);  // a good value, already in the field
    typeInto(&control, bad.typed);

    // The post aborts with EAbort after exactly one error message. The row stays in dsEdit and the
    // bad text stays in the control for correcting.
    EXPECT_THROW(patienten.Post(), EAbort);
    ASSERT_EQ(messages.Messages.size(), 1);
    EXPECT_TRUE(messages.Messages[0].contains(QString::fromUtf8(bad.message))) << messages.Messages[0].toStdString();
    EXPECT_EQ(messages.Types[0], mtError);
    EXPECT_EQ(patienten.State(), TDataSetState::dsEdit);
    EXPECT_EQ(control.toPlainText(), QString::fromUtf8(bad.typed));

    // Moving on must not post the half-corrected row either.
    EXPECT_THROW(patienten.Next(), EAbort);
    EXPECT_EQ(patienten.RecNo(), 1);
    EXPECT_EQ(control.toPlainText(), QString::fromUtf8(bad.typed));

    // After Cancel, the store still holds Anna, not the Anne that was already in the field, so
    // nothing from the refused row was written.
    patienten.Cancel();
    EXPECT_EQ(source->Stored(1, "Name"), QVariant("Anna"));
    EXPECT_EQ(source->Stored(1, "Geburtsdatum"), QVariant(KeloDateTime::fromDate(AnnasBirthday)));
    EXPECT_EQ(source->Stored(1, "Faktor"), QVariant(1.0));
}

TEST_P(BadTextTest, LeavingTheControlReportsItAndLeavesTheFieldAsItWas)
{
    const auto &[backend, bad] = GetParam();
    auto source = backend.make();
    TDataSet &patienten = source->DataSet();
    patienten.Open();
    TKeloDBMemo control;
    control.SetDataSet(&patienten);
    control.SetDataField(bad.field);
    const QVariant before = patienten.FieldByName(bad.field)->Value();
    MessageRecorder messages;

    typeInto(&control, bad.typed);
    // On leaving, the error is reported once, the field keeps its old value, and the control keeps
    // the typed text.
    leaveByTab(&control);

    EXPECT_EQ(messages.Messages.size(), 1);
    EXPECT_EQ(patienten.FieldByName(bad.field)->Value(), before);
    EXPECT_EQ(control.toPlainText(), QString::fromUtf8(bad.typed));
}

INSTANTIATE_TEST_SUITE_P(Cases, BadTextTest, ::testing::Combine(::testing::ValuesIn(Backends), ::testing::ValuesIn(BadTexts)),
                         [](const ::testing::TestParamInfo<std::tuple<Backend, BadText>> &info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

// ---------------------------------------------------------------------------
// Following the dataset.

class FollowTest : public ::testing::TestWithParam<Backend>
{
};

TEST_P(FollowTest, ShowsTheCurrentRowAndEmptiesWhenTheDataSetCloses)
{
    auto source = GetParam().make();
    TDataSet &patienten = source->DataSet();
    TKeloDBEdit name, birthday, factor;
    TKeloDBMemo note;
    name.SetDataSet(&patienten);
    name.SetDataField("Name");
    birthday.SetDataSet(&patienten);
    birthday.SetDataField("Geburtsdatum");
    factor.SetDataSet(&patienten);
    factor.SetDataField("Faktor");
    note.SetDataSet(&patienten);
    note.SetDataField("Notiz");
    // While the dataset is closed, the bound controls are read-only.
    EXPECT_TRUE(name.isReadOnly());  // closed: nothing to edit

    patienten.Open();
    EXPECT_EQ(name.text(), "Anna");
    EXPECT_EQ(birthday.text(), "17.05.1980");
    // Faktor 1.0 is shown as "1". Bernd's null fields show as empty text.
    EXPECT_EQ(factor.text(), "1");
    EXPECT_EQ(note.toPlainText(), "erste Zeile");
    EXPECT_FALSE(name.isReadOnly());
    EXPECT_FALSE(note.isReadOnly());

    patienten.Next();
    EXPECT_EQ(name.text(), "Bernd");
    EXPECT_EQ(birthday.text(), "");
    EXPECT_EQ(factor.text(), "");
    EXPECT_EQ(note.toPlainText(), "");

    // Closing empties every control and makes each one read-only again.
    patienten.Close();
    for (QLineEdit *edit : {&name, &birthday, &factor}) {
        EXPECT_EQ(edit->text(), "");
        EXPECT_TRUE(edit->isReadOnly());
    }
    EXPECT_EQ(note.toPlainText(), "");
    EXPECT_TRUE(note.isReadOnly());
}

TEST_P(FollowTest, TextBeingTypedSurvivesAChangeOfAnotherFieldButNotOfItsOwn)
{
    auto source = GetParam().make();
    TDataSet &patienten = source->DataSet();
    patienten.Open();
    TKeloDBEdit name;
    name.SetDataSet(&patienten);
    name.SetDataField("Name");

    typeInto(&name, "Annette");
    // Changing another field of the same row must not replace the text still being typed.
    patienten.FieldByName("Faktor")->SetAsFloat(2.5);
    EXPECT_EQ(name.text(), "Annette");

    // A change to the edit's own field does replace the pending text.
    patienten.FieldByName("Name")->SetAsString("Anja");
    EXPECT_EQ(name.text(), "Anja");
}

TEST_P(FollowTest, CancelForgetsWhatWasTyped)
{
    auto source = GetParam().make();
    TDataSet &patienten = source->DataSet();
    patienten.Open();
    TKeloDBEdit name;
    name.SetDataSet(&patienten);
    name.SetDataField("Name");

    typeInto(&name, "Annette");
    // Cancel brings back the stored name and clears the control's modified flag. Nothing reaches
    // the store.
    patienten.Cancel();

    EXPECT_EQ(name.text(), "Anna");
    EXPECT_FALSE(name.isModified());
    EXPECT_EQ(source->Stored(1, "Name"), QVariant("Anna"));
}

TEST_P(FollowTest, ARefusedEditTurnsTheTypingBackAndSaysWhy)
{
    auto source = GetParam().make();
    TDataSet &patienten = source->DataSet();
    // Every attempt to start an edit throws, so the first key press cannot put the row into edit
    // mode.
    patienten.BeforeEdit = [](TDataSet &) { throw EDatabaseError("Der Patient wird gerade an einem anderen Platz bearbeitet."); };
    patienten.Open();
    TKeloDBEdit name;
    name.SetDataSet(&patienten);
    name.SetDataField("Name");
    MessageRecorder messages;

    // The refused edit leaves the dataset in browse mode and turns the control back to the stored
    // name. The exception text reaches the user as the first message.
    typeInto(&name, "X");

    EXPECT_EQ(patienten.State(), TDataSetState::dsBrowse);
    EXPECT_EQ(name.text(), "Anna");
    ASSERT_FALSE(messages.Messages.isEmpty());
    EXPECT_EQ(messages.Messages[0], "Der Patient wird gerade an einem anderen Platz bearbeitet.");
}

TEST_P(FollowTest, AnEditOutlivesItsDataSet)
{
    // The edit is declared outside the block, so the source and its dataset are destroyed while
    // the edit still exists.
    TKeloDBEdit name;
    {
        auto source = GetParam().make();
        source->DataSet().Open();
        name.SetDataSet(&source->DataSet());
        name.SetDataField("Name");
        ASSERT_EQ(name.text(), "Anna");
    }
    // The edit must drop its dataset pointer, show nothing and become read-only.
    EXPECT_EQ(name.DataSet(), nullptr);
    EXPECT_EQ(name.text(), "");
    EXPECT_TRUE(name.isReadOnly());
}

INSTANTIATE_TEST_SUITE_P(Backends, FollowTest, ::testing::ValuesIn(Backends), backendName);

// ---------------------------------------------------------------------------
// Read-only as the edit menu sees it.

struct Modifiability
{
    const char *name;
    const char *sql;  // for the SQLite table; nullptr: the dataset filled by code
    const char *field;
    std::function<void(TDataSet &, TKeloDBEdit &)> arrange;
    bool canModify;
};

// A null sql means the memory backend with the calculated Wiedervorlage field; any other value is
// the query SQLite opens. The cases cover a read-only flag set and cleared again, an expression
// column, and a column from a join.
const Modifiability Modifiabilities[] = {
    {"DatenfeldImSpeicher", nullptr, "Name", [](TDataSet &, TKeloDBEdit &) {}, true},
    {"DatenfeldInDerTabelle", "SELECT * FROM Patienten", "Name", [](TDataSet &, TKeloDBEdit &) {}, true},
    {"SchreibgeschuetzteDatenmenge", nullptr, "Name", [](TDataSet &d, TKeloDBEdit &) { d.SetReadOnly(true); }, false},
    {"WiederBeschreibbar", "SELECT * FROM Patienten", "Name",
     [](TDataSet &d, TKeloDBEdit &) { d.SetReadOnly(true); d.SetReadOnly(false); }, true},
    {"SchreibgeschuetztesEingabefeld", nullptr, "Name", [](TDataSet &, TKeloDBEdit &e) { e.SetReadOnly(true); }, false},
    {"BerechnetesFeld", nullptr, "Wiedervorlage", [](TDataSet &, TKeloDBEdit &) {}, false},
    {"BerechneteSpalte", "SELECT ID, Name || '!' AS Ruf FROM Patienten", "Ruf", [](TDataSet &, TKeloDBEdit &) {}, false},
    {"SpalteEinerVerknuepfung", "SELECT Patienten.Name, Rechnungen.Nummer FROM Patienten INNER JOIN Rechnungen "
                                "ON Patienten.ID=Rechnungen.ID", "Name", [](TDataSet &, TKeloDBEdit &) {}, false},
};

class ModifiabilityTest : public ::testing::TestWithParam<Modifiability>
{
};

TEST_P(ModifiabilityTest, TheEditIsReadOnlyExactlyWhenTheFieldCannotTakeTypedText)
{
    const Modifiability &c = GetParam();
    std::unique_ptr<PatientSource> source;
    if (c.sql)
        source = std::make_unique<SqlitePatients>(c.sql);
    else
        source = std::make_unique<MemoryPatients>();
    // Only the memory source gets the calculated field. The SQL cases rely on the query's own
    // columns.
    if (!c.sql)
        source->AddRecallField();
    source->DataSet().Open();
    TKeloDBEdit edit;
    edit.SetDataSet(&source->DataSet());
    edit.SetDataField(c.field);
    // The arrange step runs after binding, so the control must follow read-only changes made
    // later.
    c.arrange(source->DataSet(), edit);

    // The control's own read-only flag and the edit menu's answer must agree with each other and
    // with the case.
    EXPECT_EQ(!edit.isReadOnly(), c.canModify);
    EXPECT_EQ(menuCanModify(&edit), c.canModify);
    // A field that cannot be changed is still displayed; for example, Ruf shows Anna's name with
    // "!" appended.
    EXPECT_FALSE(edit.text().isEmpty());  // shown either way

    // Typing starts an edit only where the field can take text. Otherwise the dataset stays in
    // browse mode.
    typeInto(&edit, "Z");
    EXPECT_EQ(source->DataSet().State(), c.canModify ? TDataSetState::dsEdit : TDataSetState::dsBrowse);
}

INSTANTIATE_TEST_SUITE_P(Cases, ModifiabilityTest, ::testing::ValuesIn(Modifiabilities),
                         [](const ::testing::TestParamInfo<Modifiability> &info) { return std::string(info.param.name); });

TEST(DataSetReadOnly, RefusesEveryChangeWithAGermanMessage)
{
    MemoryPatients source;
    TDataSet &patienten = source.DataSet();
    patienten.Open();
    patienten.SetReadOnly(true);
    EXPECT_FALSE(patienten.CanModify());
    // Edit, Insert, Append and Delete must each throw EDatabaseError with the message naming the
    // dataset's object name. None of them may change the state or the row count.
    for (const auto &change : std::vector<std::function<void()>>{[&] { patienten.Edit(); }, [&] { patienten.Insert(); },
                                                                  [&] { patienten.Append(); }, [&] { patienten.Delete(); }}) {
        try {
            change();
            ADD_FAILURE() << "no error";
        } catch (const EDatabaseError &error) {
            EXPECT_EQ(error.message(), "Die Datenmenge \u201EPatienten\u201C ist schreibgesch\u00FCtzt.");
        }
    }
    EXPECT_EQ(patienten.State(), TDataSetState::dsBrowse);
    EXPECT_EQ(patienten.RecordCount(), 2);
}

// ---------------------------------------------------------------------------
// The text of a field and back, beyond what the controls above show.

struct ParsedText
{
    TFieldType type;
    int size;
    QString text;
    // A default-constructed value is invalid, which marks text the parser must refuse.
    QVariant value;  // invalid: the text is refused
};

void PrintTo(const ParsedText &c, std::ostream *out)
{
    *out << "type " << int(c.type) << " \"" << c.text.toStdString() << '"'
         << (c.value.isValid() ? " read" : " refused");
}

class FieldEditTextTest : public ::testing::TestWithParam<ParsedText>
{
protected:
    // Keeps today fixed, so two-digit years resolve the same way on every run.
    const KeloTest::FixedToday fixedToday;
};

// The text is parsed directly against a one-field dataset, without any control. The size only
// matters for string fields.
TEST_P(FieldEditTextTest, ParsesWhatFitsAndRefusesTheRest)
{
    const ParsedText &c = GetParam();
    TMemoryDataSet dataSet;
    dataSet.AddFieldDef("Wert", c.type, c.size);
    dataSet.Open();
    const TField &field = *dataSet.FieldByName("Wert");
    if (!c.value.isValid()) {
        EXPECT_THROW(FieldEditText::Parse(field, c.text), EFieldTextError);
        return;
    }
    const QVariant parsed = FieldEditText::Parse(field, c.text);
    // Date results are compared as QDateTime, so only the moment counts and not the variant type
    // the parser returns.
    if (c.type == TFieldType::ftDateTime)
        EXPECT_EQ(parsed.toDateTime(), c.value.toDateTime());
    else
        EXPECT_EQ(parsed, c.value);
}

// An invalid QVariant, used by the cases below to mark refused text.
const QVariant Refused;

int thisYear()
{
    return KeloTest::FixedDay().year();
}

// "7.3." and the last two digits of this year plus `years`.
QString twoDigitDate(int years)
{
    // With a fixed year of 2026, twoDigitDate(-70) gives "7.3.56", expected as 1956, and
    // twoDigitDate(10) gives "7.3.36", expected as 2036. The year is zero-padded, so 2005 would
    // give "05".
    return QStringLiteral("7.3.%1").arg((thisYear() + years) % 100, 2, 10, QLatin1Char('0'));
}

// The cases cover a leap day that exists and one that does not, surrounding spaces, minute 60, ISO
// and year-less dates, the smallint and integer ranges, a comma in an integer, a decimal comma,
// German yes and no in either case, and a string one character over its size.
INSTANTIATE_TEST_SUITE_P(
    Cases, FieldEditTextTest,
    ::testing::Values(ParsedText{TFieldType::ftDateTime, 0, "29.02.2024", QDateTime(QDate(2024, 2, 29), QTime(0, 0))},
                      ParsedText{TFieldType::ftDateTime, 0, "29.02.2023", Refused},
                      ParsedText{TFieldType::ftDateTime, 0, " 7.3.1955 ", QDateTime(QDate(1955, 3, 7), QTime(0, 0))},
                      // Two-digit years: a birthday seventy years back, an appointment ten years ahead.
                      ParsedText{TFieldType::ftDateTime, 0, twoDigitDate(-70), QDateTime(QDate(thisYear() - 70, 3, 7), QTime(0, 0))},
                      ParsedText{TFieldType::ftDateTime, 0, twoDigitDate(10), QDateTime(QDate(thisYear() + 10, 3, 7), QTime(0, 0))},
                      ParsedText{TFieldType::ftDateTime, 0, "01.02.2024 08:05:09", QDateTime(QDate(2024, 2, 1), QTime(8, 5, 9))},
                      ParsedText{TFieldType::ftDateTime, 0, "01.02.2024 8:60", Refused},
                      ParsedText{TFieldType::ftDateTime, 0, "2024-02-01", Refused},
                      ParsedText{TFieldType::ftDateTime, 0, "1.2.", Refused},
                      ParsedText{TFieldType::ftSmallint, 0, "-32768", qlonglong(-32768)},
                      ParsedText{TFieldType::ftSmallint, 0, "32768", Refused},
                      ParsedText{TFieldType::ftInteger, 0, "2147483648", Refused},
                      ParsedText{TFieldType::ftInteger, 0, "12,5", Refused},
                      ParsedText{TFieldType::ftFloat, 0, "-0,75", -0.75},
                      ParsedText{TFieldType::ftFloat, 0, "abc", Refused},
                      ParsedText{TFieldType::ftBoolean, 0, "ja", true},
                      ParsedText{TFieldType::ftBoolean, 0, "Nein", false},
                      ParsedText{TFieldType::ftBoolean, 0, "vielleicht", Refused},
                      ParsedText{TFieldType::ftString, 5, "12345", "12345"},
                      ParsedText{TFieldType::ftString, 5, "123456", Refused}), KeloTest::PrintedName());

} // namespace
