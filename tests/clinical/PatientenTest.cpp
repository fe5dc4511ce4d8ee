/*
 * Tests the patient window, its chooser dialog and the letter data source against the database
 * that DatenModulFixture opens. Most tests drive widgets the way a user would, then check the
 * tables, the tree and the broadcast messages. PatientenWindowTest seeds two patients and answers
 * each message dialog through a handler that records the text and returns Answer.
 * PatientenLoeschenTest adds appointments, records and invoice items for the delete tests.
 * Parameterised suites cover grouping and order, validation, column sizes and chooser outcomes.
 * TRecorder captures patient broadcasts, and the letter tests stub the document opener and the
 * current day, then reset them.
 */
#include "clinical/Briefdatenquelle.h"
#include "clinical/KeloOleServer.h"
#include "clinical/Seriendruck.h"
#include "clinical/Patienten.h"
#include "clinical/PatientenAbfragen.h"
#include "clinical/Patientendaten.h"
#include "core/KeloOptions.h"
#include "framework/BMTabSet.h"
#include "framework/Bilder.h"
#include "framework/KeloDBCtrls.h"
#include "tests/core/DatenModulFixture.h"

#include <QApplication>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <QAction>
#include <gtest/gtest.h>

#include <ostream>
#include <utility>

namespace {

// --- letter groups and order ---------------------------------------------------------------

struct TOrderCase
{
    // Also used as the generated test's name, so it must be unique and hold only letters, digits
    // or underscores, as gtest requires.
    const char *Name;
    QStringList Nachnamen;         // as stored
    QStringList ExpectedGroups;    // top-level texts
    QStringList ExpectedPatients;  // patient texts in tree order
};

// Lets gtest print a failing case by its name alone, instead of trying to print the string lists.
void PrintTo(const TOrderCase &Case, std::ostream *Out)
{
    *Out << Case.Name;
}

// Each parameter fills the Patienten table with its last names, all with the first name Eva, and
// compares the tree that a fresh window builds from them.
class PatientOrderTest : public DatenModulFixture, public ::testing::WithParamInterface<TOrderCase>
{
};

TEST_P(PatientOrderTest, GroupsByFirstLetterInGermanOrder)
{
    // The rows are inserted after the module is open but before the window exists, so the window's
    // tree is built from them.
    TADODatenModule &Daten = openModule();
    for (const QString &Nachname : GetParam().Nachnamen)
        execData(QStringLiteral("INSERT INTO Patienten (Nachname, Vorname) VALUES (:N, :V)"),
                 {Nachname, QStringLiteral("Eva")});
    // Checks that the data connection is up before the window reads from it, so a failure shows
    // here rather than as an empty tree.
    ASSERT_TRUE(Daten.ADOCKeloDaten().Connected());
    // Constructing the window is enough to fill its tree; no other call is needed before reading
    // it.
    TfmPatienten Window(nullptr, dir.filePath(QStringLiteral("Lesezeichen.ini")));
    QTreeWidget *Tree = Window.PatientenTree();
    QStringList Groups, Patients;
    // Walks two levels: the top-level items are the letter groups and their children are the
    // patients, so Patients also records the order across groups.
    for (int G = 0; G < Tree->topLevelItemCount(); ++G) {
        Groups << Tree->topLevelItem(G)->text(0);
        for (int P = 0; P < Tree->topLevelItem(G)->childCount(); ++P)
            Patients << Tree->topLevelItem(G)->child(P)->text(0);
    }
    // Comparing whole lists checks both which groups exist and their order; an extra or missing
    // group fails just as a wrong order does.
    EXPECT_EQ(Groups, GetParam().ExpectedGroups);
    EXPECT_EQ(Patients, GetParam().ExpectedPatients);
}

// The name generator turns each case's Name into the test's name, so a failure points at the case
// directly.
INSTANTIATE_TEST_SUITE_P(
    Patienten, PatientOrderTest,
    ::testing::Values(
        // Umlauts stand beside their letter, not behind "Z".
        TOrderCase{"UmlautGroupsBesideTheirLetter",
                   {"Zander", "Özdemir", "Otto", "Ärger", "Abel", "Übel", "Ulm"},
                   {"A", "Ä", "O", "Ö", "U", "Ü", "Z"},
                   {"Abel, Eva", "Ärger, Eva", "Otto, Eva", "Özdemir, Eva", "Ulm, Eva", "Übel, Eva", "Zander, Eva"}},
        // Within a group an umlaut sorts as its plain letter, not after "z".
        TOrderCase{"UmlautInsideTheNameSortsAsItsLetter",
                   {"Mözl", "Moser", "Mohr", "Müller", "Mz"},
                   {"M"},
                   {"Mohr, Eva", "Moser, Eva", "Mözl, Eva", "Müller, Eva", "Mz, Eva"}},
        // Lower-case names join the upper-case group.
        TOrderCase{"LowerCaseJoinsTheUpperCaseGroup", {"von Berg", "Vogel", "bauer"}, {"B", "V"},
                   {"bauer, Eva", "Vogel, Eva", "von Berg, Eva"}},
        TOrderCase{"EmptyTableHasNoGroups", {}, {}, {}}),
    [](const ::testing::TestParamInfo<TOrderCase> &Info) { return std::string(Info.param.Name); });

// PatientenBild maps the stored sex to an image index. The window tests store Anna with 1 and
// Bernd with 0.
TEST(PatientenBildTest, GenderGivesTheBaseImage)
{
    // A null sex gives index 2, 0 gives 3 and 1 gives 4. The saved-change test below expects
    // Anna's broadcast record to carry 4 for the same reason.
    EXPECT_EQ(PatientenBild(QVariant()), 2);
    EXPECT_EQ(PatientenBild(0), 3);
    EXPECT_EQ(PatientenBild(1), 4);
    // A value other than 0 or 1, here 7, falls back to the same index as null.
    EXPECT_EQ(PatientenBild(7), 2);
}

// --- a window on a small practice -------------------------------------------------------------

class PatientenWindowTest : public DatenModulFixture
{
protected:
    // Each test starts with two patients, Meier Anna and Schulz Bernd. Because Meier sorts first,
    // a new window opens on Anna.
    void SetUp() override
    {
        // The base SetUp must run before openModule, and the module must be open before the
        // inserts use it.
        DatenModulFixture::SetUp();
        openModule();
        // Replaces the message dialog for the whole fixture. Every text is appended to messages,
        // and the answer is whatever Answer holds when the dialog would appear, so a test sets
        // Answer to mrCancel before the action it wants declined.
        SetMessageDialogHandler([this](const QString &Msg, TMsgDlgType, TMsgDlgButtons, int) {
            messages << Msg;
            return int(Answer);
        });
        // Anna is stored with sex 1 and Bernd with 0. These values decide the radio button and the
        // tree picture the tests expect.
        Anna = insertPatient(QStringLiteral("Meier"), QStringLiteral("Anna"), 1);
        Bernd = insertPatient(QStringLiteral("Schulz"), QStringLiteral("Bernd"), 0);
    }

    // Inserts one patient and returns its id. The id is read back as the table's highest
    // PatientenID, so it is the new row's id only while rows get increasing ids.
    int insertPatient(const QString &Nachname, const QString &Vorname, const QVariant &Geschlecht)
    {
        execData(QStringLiteral("INSERT INTO Patienten (Nachname, Vorname, Geschlecht) VALUES (:N, :V, :G)"),
                 {Nachname, Vorname, Geschlecht});
        return scalarData(QStringLiteral("SELECT Max(PatientenID) FROM Patienten")).toInt();
    }

    // The window is built on the fixture's bookmark file and returned as the test's sole owner.
    std::unique_ptr<TfmPatienten> openWindow()
    {
        auto Window = std::make_unique<TfmPatienten>(nullptr, dir.filePath(QStringLiteral("Lesezeichen.ini")));
        // Without this, closing the window would delete it while the unique_ptr still held it, and
        // the test's end would delete it a second time.
        Window->setAttribute(Qt::WA_DeleteOnClose, false);
        return Window;
    }

    // Looks the field up by object name inside the record widget. findChild answers nullptr when
    // no child has that name, which type() turns into a failed assertion.
    TKeloDBEdit *edit(TfmPatienten &Window, const char *Name)
    {
        return Window.GetPatientendaten()->findChild<TKeloDBEdit *>(QString::fromLatin1(Name));
    }

    // Types a text into a field of the record as a user would.
    void type(TfmPatienten &Window, const char *Name, const QString &Text)
    {
        // ASSERT_NE inside a void helper only leaves the helper; the calling test goes on, but it
        // is already marked as failed.
        TKeloDBEdit *Edit = edit(Window, Name);
        ASSERT_NE(Edit, nullptr) << Name;
        TADOQuery *Data = Window.GetPatientendaten()->Patienten();
        // The dataset is put into edit state only when it is browsing. A row that Einfuegen
        // already put into insert state keeps that state, so a new row stays a new row.
        if (Data->State() == TDataSetState::dsBrowse)
            Data->Edit();
        Edit->setText(Text);
        // Marks the edit as modified, as typing would, so saving treats the text as a user change.
        Edit->setModified(true);
    }

    // The default mrOk confirms every question. Tests set mrCancel to decline the next one.
    TModalResult Answer = mrOk;
    int Anna = 0;
    int Bernd = 0;
};

// A window that records the patient messages it receives.
class TRecorder : public TKeloForm
{
public:
    // A recorder made before an action receives the patient broadcasts that the tests check. It is
    // a parentless form with its own name.
    TRecorder() : TKeloForm(nullptr, QStringLiteral("Recorder")) {}
    // The WParam of each patient message, in the order received, so last() is the most recent
    // action.
    QList<WPARAM> Params;
    // The record sent with each message, kept in step with Params.
    QList<TPatientenData> Records;

protected:
    // Shared by the three hooks, so changes, inserts and deletes are all logged in one list.
    void Record(TMessage &M)
    {
        // Drops messages for other kinds of data, so Params holds only patient messages.
        if (MessageKey(M.WParam) != MK_PATIENTENDATA)
            return;
        Params << M.WParam;
        // Copies the record out of LParam, so the test can read it after the broadcast has
        // returned.
        Records << *ParamRecord<TPatientenData>(M.LParam);
    }
    void DoChanged(TMessage &M) override { Record(M); }
    void DoInserted(TMessage &M) override { Record(M); }
    void DoDeleted(TMessage &M) override { Record(M); }
};

// Checks that the record widget shows the patient that the tree selects, first by default and then
// after SelectPatient.
TEST_F(PatientenWindowTest, ShowsTheFirstPatientInTheRecordAndFollowsTheTree)
{
    auto Window = openWindow();
    // Anna's group comes first, so she is the patient shown when the window opens.
    EXPECT_EQ(Window->PatientenID(), Anna);
    EXPECT_EQ(edit(*Window, "Nachname")->text(), QStringLiteral("Meier"));
    EXPECT_TRUE(Window->GetPatientendaten()->findChild<QRadioButton *>(QStringLiteral("rbweiblich"))->isChecked());
    // SelectPatient answers true when the patient is found. The record then reloads, which the
    // last name and the other radio button show.
    ASSERT_TRUE(Window->SelectPatient(Bernd));
    EXPECT_EQ(edit(*Window, "Nachname")->text(), QStringLiteral("Schulz"));
    EXPECT_TRUE(Window->GetPatientendaten()->findChild<QRadioButton *>(QStringLiteral("rbmaennlich"))->isChecked());
}

// Renames Anna from Meier to Albers and saves. The broadcast, the stored row and the tree must all
// follow.
TEST_F(PatientenWindowTest, SavingBroadcastsTheChangedPatientAndMovesItsNode)
{
    auto Window = openWindow();
    // The recorder is created after the window but before the save, so it hears the save's
    // broadcast and nothing earlier matters.
    TRecorder Recorder;
    type(*Window, "Nachname", QStringLiteral("Albers"));
    ASSERT_TRUE(Window->GetPatientendaten()->Speichern());
    ASSERT_FALSE(Recorder.Params.isEmpty());
    // The message key marks a patient message and the action marks a change, not an insert.
    EXPECT_EQ(Recorder.Params.last(), MakeWParam(MK_PATIENTENDATA, MA_CHANGED));
    EXPECT_EQ(Recorder.Records.last().PatientenID, Anna);
    EXPECT_EQ(Recorder.Records.last().Nachname, QStringLiteral("Albers"));
    // Anna's sex is 1, so her record carries image index 4, the same index PatientenBild gives for
    // 1.
    EXPECT_EQ(Recorder.Records.last().ImageIndex, 4);
    EXPECT_EQ(scalarData(QStringLiteral("SELECT Nachname FROM Patienten WHERE PatientenID=:ID"), {Anna}).toString(),
              QStringLiteral("Albers"));
    // Group M had no other patient: it is gone, and Albers stands under A.
    EXPECT_EQ(Window->GroupNode(QStringLiteral("M")), nullptr);
    // Renaming moved the node from M to A: the emptied group is removed and the new group is
    // created, rather than the node keeping its old place.
    ASSERT_NE(Window->GroupNode(QStringLiteral("A")), nullptr);
    EXPECT_EQ(Window->PatientNode(Anna)->parent(), Window->GroupNode(QStringLiteral("A")));
    // Node texts read "last name, first name", here rebuilt from the saved name.
    EXPECT_EQ(Window->PatientNode(Anna)->text(0), QStringLiteral("Albers, Anna"));
}

// Each patient's node shows the picture of the patient's sex (the neutral
// one where it is unknown), keeps its id, and a saved change of sex gives the
// node the new picture.
TEST_F(PatientenWindowTest, EachNodeShowsThePictureOfItsPatientsSex)
{
    // Vera is stored with a null sex, so she should get the same picture as an unknown value.
    const int Vera = insertPatient(QStringLiteral("Vogel"), QStringLiteral("Vera"), QVariant());
    // The image module lives for the whole test, because Vorlage reads the images through
    // BilderModule() and the node icons are compared with them.
    TBilderModule Bilder{nullptr};
    auto Window = openWindow();
    // Icons are compared by cacheKey, which matches only when both come from the same icon data.
    const auto Bild = [&](int ID) { return Window->PatientNode(ID)->icon(0).cacheKey(); };
    const auto Vorlage = [](int Index) { return BilderModule()->PatientImages().Icon(Index).cacheKey(); };
    // Without these checks, three identical images would make every comparison below pass and
    // prove nothing.
    ASSERT_NE(Vorlage(2), Vorlage(3));
    ASSERT_NE(Vorlage(3), Vorlage(4));
    EXPECT_EQ(Bild(Anna), Vorlage(4));
    EXPECT_EQ(Bild(Bernd), Vorlage(3));
    EXPECT_EQ(Bild(Vera), Vorlage(2));
    // Setting each node current must make its id the shown patient, so each node keeps its
    // patient's id.
    for (const int ID : {Anna, Bernd, Vera}) {
        Window->PatientenTree()->setCurrentItem(Window->PatientNode(ID));
        EXPECT_EQ(Window->PatientenID(), ID);
    }

    ASSERT_TRUE(Window->SelectPatient(Anna));
    auto *Maennlich = Window->GetPatientendaten()->findChild<QRadioButton *>(QStringLiteral("rbmaennlich"));
    ASSERT_NE(Maennlich, nullptr);
    // Clicking the male radio button is a user change of sex. After the save, only Anna's picture
    // changes, from index 4 to 3.
    QTest::mouseClick(Maennlich, Qt::LeftButton);
    ASSERT_TRUE(Window->GetPatientendaten()->Speichern());
    EXPECT_EQ(Bild(Anna), Vorlage(3));
    EXPECT_EQ(Bild(Bernd), Vorlage(3));
    EXPECT_EQ(Bild(Vera), Vorlage(2));
}

// A new row gets its id from the database, and the broadcast and the tree must use that id, not a
// placeholder.
TEST_F(PatientenWindowTest, ANewPatientIsBroadcastWithTheIdTheDatabaseGaveIt)
{
    auto Window = openWindow();
    TRecorder Recorder;
    // Einfuegen puts the record into insert state. type() then leaves that state as it is.
    ASSERT_TRUE(Window->GetPatientendaten()->Einfuegen());
    type(*Window, "Nachname", QStringLiteral("Neumann"));
    ASSERT_TRUE(Window->GetPatientendaten()->Speichern());
    ASSERT_FALSE(Recorder.Params.isEmpty());
    EXPECT_EQ(Recorder.Params.last(), MakeWParam(MK_PATIENTENDATA, MA_INSERTED));
    // The id is taken from the broadcast record, because the test has no other way to learn it.
    const int Neu = Recorder.Records.last().PatientenID;
    // The new id must be above Bernd's, the highest id in use before the save.
    EXPECT_GT(Neu, Bernd);
    ASSERT_NE(Window->PatientNode(Neu), nullptr);
    // With no first name, the node text is the last name alone, without the comma that "Albers,
    // Anna" carries.
    EXPECT_EQ(Window->PatientNode(Neu)->text(0), QStringLiteral("Neumann"));
}

// --- validation -------------------------------------------------------------------------------

struct TBadInput
{
    // Also the generated test's name.
    const char *Name;
    // Object name of the edit that gets the bad text.
    const char *Field;
    QString Text;
    QString Message;  // what the user reads, or a part of it
};

// Prints only the case name, so a failure report stays short.
void PrintTo(const TBadInput &Case, std::ostream *Out)
{
    *Out << Case.Name;
}

// Reuses the two-patient fixture, so every case edits Anna's record.
class PatientValidationTest : public PatientenWindowTest, public ::testing::WithParamInterface<TBadInput>
{
};

// Each case types one bad value into Anna's record and expects the save to fail with a message.
// Both name columns must stay as SetUp stored them.
TEST_P(PatientValidationTest, RefusesTheSaveWithAGermanMessage)
{
    auto Window = openWindow();
    // The text is typed into Anna's existing row, not into a new one, so the check below is on a
    // row that already exists.
    type(*Window, GetParam().Field, GetParam().Text);
    // Messages from opening the window are dropped, so first() is the validation message.
    messages.clear();
    // Speichern answers false when validation refuses the save.
    EXPECT_FALSE(Window->GetPatientendaten()->Speichern());
    ASSERT_FALSE(messages.isEmpty());
    // contains() allows the real text to carry more, such as the field name or the typed value
    // around the checked part.
    EXPECT_TRUE(messages.first().contains(GetParam().Message)) << messages.first().toStdString();
    // Nothing was written.
    EXPECT_EQ(scalarData(QStringLiteral("SELECT Nachname FROM Patienten WHERE PatientenID=:ID"), {Anna}).toString(),
              QStringLiteral("Meier"));
    // Checking both name columns catches a save that wrote any part of the row.
    EXPECT_EQ(scalarData(QStringLiteral("SELECT Vorname FROM Patienten WHERE PatientenID=:ID"), {Anna}).toString(),
              QStringLiteral("Anna"));
}

// An empty last name and one of blanks only give the same message. The date cases are a day that
// does not exist, a word that is no date and a birth far ahead, each with its own message.
INSTANTIATE_TEST_SUITE_P(
    Patienten, PatientValidationTest,
    ::testing::Values(
        TBadInput{"EmptyLastName", "Nachname", QString(),
                  QStringLiteral("Bitte geben Sie einen Nachnamen an oder wählen Sie Abbrechen!")},
        TBadInput{"BlankLastName", "Nachname", QStringLiteral("   "),
                  QStringLiteral("Bitte geben Sie einen Nachnamen an oder wählen Sie Abbrechen!")},
        TBadInput{"NoSuchDate", "Geburtsdatum", QStringLiteral("31.02.2024"),
                  QStringLiteral("ist kein gültiges Datum für das Feld")},
        TBadInput{"NotADate", "Geburtsdatum", QStringLiteral("gestern"),
                  QStringLiteral("ist kein gültiges Datum für das Feld")},
        TBadInput{"BirthInTheFuture", "Geburtsdatum", QStringLiteral("01.01.2999"),
                  QStringLiteral("liegt in der Zukunft")}),
    [](const ::testing::TestParamInfo<TBadInput> &Info) { return std::string(Info.param.Name); });

// Text beyond a column's size cannot be typed: the edit holds no more than
// the column, so nothing is cut off when the row is stored.
struct TFieldSize
{
    // Object name of the edit under test.
    const char *Field;
    // Number of characters the edit must keep, one case per column.
    int Size;
};

// The field name alone identifies the case in the output.
void PrintTo(const TFieldSize &Case, std::ostream *Out)
{
    *Out << Case.Field;
}

// Each case types five characters too many into one field.
class PatientFieldSizeTest : public PatientenWindowTest, public ::testing::WithParamInterface<TFieldSize>
{
};

// Typing a text longer than the limit must leave exactly the limit in the edit. For example, for
// Vorname 35 "x" characters are typed and 30 remain.
TEST_P(PatientFieldSizeTest, EditsHoldNoMoreThanTheColumn)
{
    auto Window = openWindow();
    // The length Size + 5 ensures the text is over the limit whatever the limit is.
    type(*Window, GetParam().Field, QString(GetParam().Size + 5, QLatin1Char('x')));
    EXPECT_EQ(edit(*Window, GetParam().Field)->text().size(), GetParam().Size);
}

// The generated names come from Field, so each field may appear only once in this list.
INSTANTIATE_TEST_SUITE_P(Patienten, PatientFieldSizeTest,
                         ::testing::Values(TFieldSize{"Vorname", 30}, TFieldSize{"Nachname", 30},
                                           TFieldSize{"Postleitzahl", 50}, TFieldSize{"email", 100},
                                           TFieldSize{"TelefonMobil", 30}, TFieldSize{"Krankenkasse", 255}),
                         [](const ::testing::TestParamInfo<TFieldSize> &Info) { return std::string(Info.param.Field); });

// A new row with only a first name triggers the missing-last-name question. Cancel there throws
// the new row away, rather than going back to editing it.
TEST_F(PatientenWindowTest, CancelOnTheMissingLastNameDiscardsTheNewRow)
{
    auto Window = openWindow();
    ASSERT_TRUE(Window->GetPatientendaten()->Einfuegen());
    type(*Window, "Vorname", QStringLiteral("Nur Vorname"));
    // Cancel is the answer to the question about the missing last name.
    Answer = mrCancel;
    EXPECT_FALSE(Window->GetPatientendaten()->Speichern());
    // After the discard the dataset is back in browse state, not left half in insert state.
    EXPECT_EQ(Window->GetPatientendaten()->Patienten()->State(), TDataSetState::dsBrowse);
    // Still only Anna and Bernd: the new row never reached the table.
    EXPECT_EQ(scalarData(QStringLiteral("SELECT Count(*) FROM Patienten")).toInt(), 2);
}

// --- deleting -----------------------------------------------------------------------------------

TEST_F(PatientenWindowTest, DeletingKeepsInvoicedItemsInTheirInvoice)
{
    // Anna gets an invoice with one item tied to both the invoice and her, to see what deleting
    // her does to invoiced items.
    execData(QStringLiteral("INSERT INTO Rechnungen (PatientenID, Rechnungsnummer, Betrag) VALUES (:P, 'R1', 80)"),
             {Anna});
    // The new invoice's id is read back as the table's highest RechnungsID.
    const int Rechnung = scalarData(QStringLiteral("SELECT Max(RechnungsID) FROM Rechnungen")).toInt();
    execData(QStringLiteral("INSERT INTO Rechnungspositionen (RechnungsID, PatientenID, Beschreibung, Betrag) "
                            "VALUES (:R, :P, 'Erstanamnese', 80)"),
             {Rechnung, Anna});
    auto Window = openWindow();
    TRecorder Recorder;
    // Loeschen asks "Patient löschen?" first. The handler answers mrOk, so the delete goes ahead
    // and answers true.
    ASSERT_TRUE(Window->GetPatientendaten()->Loeschen());
    EXPECT_TRUE(messages.contains(QStringLiteral("Patient löschen?")));
    EXPECT_EQ(scalarData(QStringLiteral("SELECT Count(*) FROM Patienten WHERE PatientenID=:ID"), {Anna}).toInt(), 0);
    // The item stays on the invoice, no longer tied to the deleted patient.
    EXPECT_EQ(scalarData(QStringLiteral("SELECT Count(*) FROM Rechnungspositionen WHERE RechnungsID=:R"), {Rechnung})
                  .toInt(),
              1);
    // The item's link to the patient is cleared, not the item deleted, so the invoice's total
    // still has its item.
    EXPECT_TRUE(scalarData(QStringLiteral("SELECT PatientenID FROM Rechnungspositionen WHERE RechnungsID=:R"),
                           {Rechnung})
                    .isNull());
    ASSERT_FALSE(Recorder.Params.isEmpty());
    // The delete is broadcast with the deleted patient's id, so other windows can drop her.
    EXPECT_EQ(Recorder.Params.last(), MakeWParam(MK_PATIENTENDATA, MA_DELETED));
    EXPECT_EQ(Recorder.Records.last().PatientenID, Anna);
    // The tree lost the patient and shows the first one left.
    EXPECT_EQ(Window->PatientNode(Anna), nullptr);
    // After the delete, the shown patient moves to the first one left, Bernd.
    EXPECT_EQ(Window->PatientenID(), Bernd);
}

// Cancel on the question stops the delete before anything changes: Loeschen answers false and both
// the rows and the tree keep Anna.
TEST_F(PatientenWindowTest, DecliningTheQuestionDeletesNothing)
{
    auto Window = openWindow();
    Answer = mrCancel;
    EXPECT_FALSE(Window->GetPatientendaten()->Loeschen());
    EXPECT_EQ(scalarData(QStringLiteral("SELECT Count(*) FROM Patienten")).toInt(), 2);
    EXPECT_NE(Window->PatientNode(Anna), nullptr);
}

// Anna with an appointment that carries everything a practice records, Bernd
// with an appointment of his own: the practice of the deleting tests.
class PatientenLoeschenTest : public PatientenWindowTest
{
protected:
    // Builds on the two patients: each gets an appointment, Anna's appointment gets an interview
    // and a treatment with their detail rows, and items and selections are added for both.
    void SetUp() override
    {
        PatientenWindowTest::SetUp();
        // One fixed day, used as both the start and the end of each appointment.
        const QDateTime Tag(QDate(2026, 3, 12), QTime(0, 0));
        // Runs an INSERT and answers the highest value of Key in Table, taken as the new row's id.
        auto Neu = [&](const char *Sql, const QVariantList &Values, const char *Key, const char *Table) {
            execData(QString::fromUtf8(Sql), Values);
            return scalarData(QStringLiteral("SELECT Max(%1) FROM %2").arg(QLatin1String(Key), QLatin1String(Table))).toInt();
        };
        // Both appointments get the same Flag and Referenziert values, so the two patients differ
        // only in what hangs off the appointments.
        auto Termin = [&](int Patient) {
            return Neu("INSERT INTO Einzeltermine (PatientenID, BeginnDatum, EndDatum, Flag, Referenziert) "
                       "VALUES (:P, :B, :E, 3, 3)",
                       {Patient, Tag, Tag}, "EinzelterminID", "Einzeltermine");
        };
        AnnasTermin = Termin(Anna);
        BerndsTermin = Termin(Bernd);
        // The interview and the treatment hang off Anna's appointment, not off her directly, so
        // deleting her must reach them through the appointment.
        Befragung = Neu("INSERT INTO Befragungen (EinzelterminID, Beschreibung) VALUES (:T, 'Erstanamnese')", {AnnasTermin},
                        "BefragungsID", "Befragungen");
        execData(QStringLiteral("INSERT INTO Befragungsbefunde (BefragungsID, RubrikID, Befund) VALUES (:B, 22, 'blass')"),
                 {Befragung});
        Behandlung = Neu("INSERT INTO Behandlungen (EinzelterminID, Beschreibung) VALUES (:T, 'Akupunktur')", {AnnasTermin},
                         "BehandlungsID", "Behandlungen");
        execData(QStringLiteral("INSERT INTO Behandlungsinformationen (BehandlungsID, RubrikID, Information) "
                                "VALUES (:B, 1, 'ruhig')"),
                 {Behandlung});
        execData(QStringLiteral("INSERT INTO Behandlungspunkte (BehandlungsID, PunktID, Status) VALUES (:B, 36, 1)"),
                 {Behandlung});
        // Not yet invoiced: on the interview, on the appointment, on the patient.
        for (const auto &[Column, ID] : {std::pair{"BefragungsID", Befragung}, std::pair{"EinzelterminID", AnnasTermin},
                                         std::pair{"PatientenID", Anna}})
            execData(QStringLiteral("INSERT INTO Rechnungspositionen (%1, Beschreibung, Betrag) VALUES (:ID, 'offen', 10)")
                         .arg(QLatin1String(Column)),
                     {ID});
        // On an invoice: the treatment's item.
        Rechnung = Neu("INSERT INTO Rechnungen (PatientenID, Rechnungsnummer, Betrag) VALUES (:P, 'R1', 30)", {Anna},
                       "RechnungsID", "Rechnungen");
        // The only item on an invoice. The tests expect it to survive the delete with all its
        // links cleared.
        Abgerechnet = Neu("INSERT INTO Rechnungspositionen (RechnungsID, BehandlungsID, Beschreibung, Betrag) "
                          "VALUES (:R, :B, 'Akupunktur', 30)",
                          {Rechnung, Behandlung}, "PositionsID", "Rechnungspositionen");
        // Bernd's open item must survive Anna's delete, which shows that items are removed by
        // their link and not by being open.
        BerndsPosten = Neu("INSERT INTO Rechnungspositionen (EinzelterminID, Beschreibung, Betrag) VALUES (:T, 'offen', 10)",
                           {BerndsTermin}, "PositionsID", "Rechnungspositionen");
        // Each patient is in one selection, so the delete must remove only Anna's entry.
        for (int Patient : {Anna, Bernd})
            execData(QStringLiteral("INSERT INTO Patientenauswahlen (Auswahl, PatientenID) VALUES (2, :P)"), {Patient});
    }

    // Deletes the shown patient with the record's button, as the user does.
    void ClickDelete(TfmPatienten &Window)
    {
        // The delete goes through the record's own tool button, so the same path runs as when a
        // user clicks it.
        QAction *Loeschen = Window.GetPatientendaten()->findChild<QAction *>(QStringLiteral("btnLoeschen"));
        ASSERT_NE(Loeschen, nullptr);
        QToolButton *Button = nullptr;
        // The button is found by the action it shows rather than by name. When several buttons
        // show the action, the last one found is clicked.
        for (QToolButton *Candidate : Window.GetPatientendaten()->findChildren<QToolButton *>())
            if (Candidate->defaultAction() == Loeschen)
                Button = Candidate;
        ASSERT_NE(Button, nullptr);
        QTest::mouseClick(Button, Qt::LeftButton);
    }

    // Answers the first column of the query's first row as an int, for COUNT queries with optional
    // bound values.
    int Count(const char *Sql, const QVariantList &Values = {})
    {
        return scalarData(QString::fromUtf8(Sql), Values).toInt();
    }

    // Ids of the rows made in SetUp, kept for the tests' checks.
    int AnnasTermin = 0, BerndsTermin = 0, Befragung = 0, Behandlung = 0, Rechnung = 0, Abgerechnet = 0, BerndsPosten = 0;
};

// A confirmed delete removes Anna, her appointment with all its records and her three open items.
// It keeps the invoice, its item and all of Bernd's data.
TEST_F(PatientenLoeschenTest, TakesTheAppointmentsWithTheirRecordsAndTheItemsNotYetInvoiced)
{
    auto Window = openWindow();
    Window->show();
    ASSERT_EQ(Window->PatientenID(), Anna);
    // The handler answers the question with mrOk, so the delete runs.
    ClickDelete(*Window);
    EXPECT_TRUE(messages.contains(QStringLiteral("Patient löschen?")));
    EXPECT_EQ(Count("SELECT Count(*) FROM Patienten WHERE PatientenID=:P", {Anna}), 0);
    EXPECT_EQ(Count("SELECT Count(*) FROM Einzeltermine WHERE PatientenID=:P", {Anna}), 0);
    // These tables held only rows for Anna's appointment, so after the delete they must be empty.
    for (const char *Table : {"Befragungen", "Befragungsbefunde", "Behandlungen", "Behandlungsinformationen",
                              "Behandlungspunkte"})
        EXPECT_EQ(scalarData(QStringLiteral("SELECT Count(*) FROM %1").arg(QLatin1String(Table))).toInt(), 0) << Table;
    // Of the items not invoiced only Bernd's is left.
    EXPECT_EQ(Count("SELECT Count(*) FROM Rechnungspositionen WHERE RechnungsID Is Null"), 1);
    EXPECT_EQ(Count("SELECT Count(*) FROM Rechnungspositionen WHERE PositionsID=:P AND EinzelterminID=:T", {BerndsPosten, BerndsTermin}),
              1);
    // The invoice and its item stay, tied to nothing that is gone.
    EXPECT_EQ(Count("SELECT Count(*) FROM Rechnungen WHERE RechnungsID=:R", {Rechnung}), 1);
    // The invoiced item is kept with its amount, but every link it had is now null.
    EXPECT_EQ(Count("SELECT Count(*) FROM Rechnungspositionen WHERE PositionsID=:P AND RechnungsID=:R AND Betrag=30 "
                    "AND BehandlungsID Is Null AND BefragungsID Is Null AND EinzelterminID Is Null AND PatientenID Is Null",
                    {Abgerechnet, Rechnung}),
              1);
    EXPECT_EQ(Count("SELECT Count(*) FROM Patientenauswahlen WHERE PatientenID=:P", {Anna}), 0);
    EXPECT_EQ(Count("SELECT Count(*) FROM Patientenauswahlen WHERE PatientenID=:P", {Bernd}), 1);
    EXPECT_EQ(Count("SELECT Count(*) FROM Einzeltermine WHERE EinzelterminID=:T AND PatientenID=:P", {BerndsTermin, Bernd}), 1);
    // The window moves on to Bernd, as in the simpler delete test.
    EXPECT_EQ(Window->PatientenID(), Bernd);
}

// A failure on the way (here a table that went missing) deletes nothing at
// all: neither the patient nor half of the records.
TEST_F(PatientenLoeschenTest, DeletesNothingWhenAStepFails)
{
    // Dropping a table makes one step of the delete fail partway through, after the earlier steps
    // may already have run.
    execData(QStringLiteral("DROP TABLE Behandlungspunkte"));
    auto Window = openWindow();
    Window->show();
    ClickDelete(*Window);
    // Each count equals the one SetUp produced, so no step of the failed delete remained in
    // effect.
    EXPECT_EQ(Count("SELECT Count(*) FROM Patienten WHERE PatientenID=:P", {Anna}), 1);
    EXPECT_EQ(Count("SELECT Count(*) FROM Einzeltermine WHERE PatientenID=:P", {Anna}), 1);
    EXPECT_EQ(Count("SELECT Count(*) FROM Befragungsbefunde"), 1);
    // All four open items are still there, three for Anna and one for Bernd.
    EXPECT_EQ(Count("SELECT Count(*) FROM Rechnungspositionen WHERE RechnungsID Is Null"), 4);
    // The invoiced item still points at the treatment, so even its link was not cleared.
    EXPECT_EQ(Count("SELECT Count(*) FROM Rechnungspositionen WHERE PositionsID=:P AND BehandlungsID=:B", {Abgerechnet, Behandlung}),
              1);
    EXPECT_EQ(Count("SELECT Count(*) FROM Patientenauswahlen"), 2);
    // The tree also keeps Anna, matching the unchanged tables.
    EXPECT_NE(Window->PatientNode(Anna), nullptr);
}

// --- the diagnosis and therapy pages ------------------------------------------------------------

TEST_F(PatientenWindowTest, PageTreesListTheAppointmentsOfTheirKindWithTheirRecords)
{
    // Start and end use the same day. The clock times are passed as separate values that carry a
    // fixed day part.
    const QDateTime Tag(QDate(2026, 3, 12), QTime(0, 0));
    // Inserts one appointment for Anna with the given Flag and answers its id.
    auto Termin = [&](int Flag) {
        execData(QStringLiteral("INSERT INTO Einzeltermine (PatientenID, BeginnDatum, BeginnUhrzeit, EndDatum, "
                                "EndUhrzeit, Flag, Referenziert) VALUES (:P, :BD, :BU, :ED, :EU, :F, 0)"),
                 {Anna, Tag, QDateTime(QDate(1899, 12, 30), QTime(9, 0)), Tag,
                  QDateTime(QDate(1899, 12, 30), QTime(9, 30)), Flag});
        return scalarData(QStringLiteral("SELECT Max(EinzelterminID) FROM Einzeltermine")).toInt();
    };
    // Flag 3 puts the appointment on both page trees and Flag 2 only on the therapy page, as the
    // index checks below expect.
    const int Beide = Termin(3);
    const int NurTherapie = Termin(2);
    // An interview with an empty description on the appointment shared by both pages.
    execData(QStringLiteral("INSERT INTO Befragungen (EinzelterminID, Beschreibung) VALUES (:T, '')"), {Beide});
    execData(QStringLiteral("INSERT INTO Behandlungen (EinzelterminID, Beschreibung) VALUES (:T, 'Akupunktur')"),
             {NurTherapie});
    auto Window = openWindow();
    // TreeData(1) is the diagnosis page's tree data and TreeData(2) the therapy page's. Each
    // indexes appointments and records by id.
    const auto &Diagnosen = Window->TreeData(1);
    const auto &Therapien = Window->TreeData(2);
    // The diagnosis page lists only the Flag 3 appointment, while the therapy page lists both.
    EXPECT_EQ(Diagnosen.EinzelterminIdx.keys(), QList<int>{Beide});
    EXPECT_EQ(Therapien.EinzelterminIdx.size(), 2);
    ASSERT_EQ(Diagnosen.IDIdx.size(), 1);
    // The interview's empty description is shown as "Termin". The treatment below is shown by its
    // description.
    EXPECT_EQ(Diagnosen.IDIdx.cbegin().value()->text(0), QStringLiteral("Termin"));
    ASSERT_EQ(Therapien.IDIdx.size(), 1);
    EXPECT_EQ(Therapien.IDIdx.cbegin().value()->text(0), QStringLiteral("Akupunktur"));
    // A page tree's top item is the patient, under the same text as in the patient tree.
    EXPECT_EQ(Window->SeitenTree(1)->topLevelItem(0)->text(0), QStringLiteral("Meier, Anna"));

    // An appointment that loses its therapy bit leaves the therapy page only.
    execData(QStringLiteral("UPDATE Einzeltermine SET Flag=1 WHERE EinzelterminID=:T"), {Beide});
    TEinzelterminData Data;
    Data.EinzelterminID = Beide;
    Data.PatientenID = Anna;
    TRecorder Sender;
    // Sends the appointment change as another window would. The page trees then re-sort the
    // appointment from its stored flag.
    Sender.BroadcastMessage(WM_DATAMESSAGE, MakeWParam(MK_EINZELTERMINDATA, MA_CHANGED), RecordParam(&Data));
    // Flag 1 drops the appointment from the therapy page and keeps it on the diagnosis page.
    EXPECT_EQ(Window->TreeData(2).EinzelterminIdx.keys(), QList<int>{NurTherapie});
    EXPECT_EQ(Window->TreeData(1).EinzelterminIdx.keys(), QList<int>{Beide});
}

// With no patients, pages 1 and 2 are hidden. Saving the first patient shows them without
// reopening the window.
TEST_F(PatientenWindowTest, AnEmptyPracticeHidesThePagesUntilTheFirstPatient)
{
    // Removes the two SetUp patients, so the window opens on an empty table.
    execData(QStringLiteral("DELETE FROM Patienten"));
    auto Window = openWindow();
    EXPECT_FALSE(Window->Seiten()->isTabVisible(1));
    EXPECT_FALSE(Window->Seiten()->isTabVisible(2));
    ASSERT_TRUE(Window->GetPatientendaten()->Einfuegen());
    type(*Window, "Nachname", QStringLiteral("Erste"));
    ASSERT_TRUE(Window->GetPatientendaten()->Speichern());
    EXPECT_TRUE(Window->Seiten()->isTabVisible(1));
    EXPECT_TRUE(Window->Seiten()->isTabVisible(2));
}

// The bookmark button toggles: the first click adds the shown patient and the second removes it
// again.
TEST_F(PatientenWindowTest, BookmarkingTwiceRemovesTheBookmark)
{
    auto Window = openWindow();
    ASSERT_TRUE(Window->SelectPatient(Bernd));
    Window->tbtnBMPatientenClick();
    // The first bookmark takes index 0, and Index answers -1 for a patient that is not bookmarked.
    EXPECT_EQ(Window->Lesezeichen()->Index(Bernd), 0);
    Window->tbtnBMPatientenClick();
    EXPECT_EQ(Window->Lesezeichen()->Index(Bernd), -1);
}

} // namespace

// --- the chooser ----------------------------------------------------------------------------------

#include "clinical/PatientenDlg.h"

#include <QTimer>

namespace {

// One chooser run: the start id, what gets selected, whether OK or Cancel closes the dialog, and
// the id expected afterwards.
struct TChooserCase
{
    const char *Name;
    // Any start value other than 1 or 2 maps to 4711. No instantiated case uses it.
    int Start;       // 1 = Anna, 2 = Bernd, 0 = none
    const char *Choose;  // "Anna", "Bernd", "Gruppe"
    // true presses OK, false presses Cancel.
    bool Ok;
    int Expected;    // 1 = Anna, 2 = Bernd, 0 = zero, -1 = unchanged
};

// Case name only, for short failure output.
void PrintTo(const TChooserCase &Case, std::ostream *Out)
{
    *Out << Case.Name;
}

// Uses the two-patient fixture, so group S holds only Bernd.
class PatientChooserTest : public PatientenWindowTest, public ::testing::WithParamInterface<TChooserCase>
{
};

// The chooser writes the patient chosen with OK back into the id it was given, writes 0 when OK
// closes it on a letter group, and leaves the id alone on Cancel.
TEST_P(PatientChooserTest, AnswersThePatientChosen)
{
    const TChooserCase &Case = GetParam();
    TfmPatientenDlg Dlg;
    // The dialog is a stack object, so it must not delete itself when it closes.
    Dlg.setAttribute(Qt::WA_DeleteOnClose, false);
    // Before keeps the start value, so "unchanged" can be checked after ShowModal has had the
    // chance to write ID.
    int ID = Case.Start == 1 ? Anna : Case.Start == 2 ? Bernd : 4711;
    const int Before = ID;
    // A zero timer fires once ShowModal's modal loop is running, so the lambda can select a node
    // and close the dialog from inside it.
    QTimer::singleShot(0, &Dlg, [&] {
        QTreeWidget *Tree = Dlg.PatientenTree();
        if (QByteArray(Case.Choose) == "Gruppe")
            Tree->setCurrentItem(Dlg.GroupNode(QStringLiteral("S")));
        else
            Dlg.SelectPatient(QByteArray(Case.Choose) == "Anna" ? Anna : Bernd);
        (Case.Ok ? Dlg.btnOk : Dlg.btnAbbrechen)->click();
    });
    // ShowModal takes ID by reference and answers the modal result of the button pressed.
    const int Result = Dlg.ShowModal(ID);
    EXPECT_EQ(Result, Case.Ok ? int(mrOk) : int(mrCancel));
    // For example, OkOnALetterGroupAnswersZero starts on Bernd, selects group S and presses OK, so
    // 0 is expected. CancelOnALetterGroupLeavesTheId expects Anna's start id back.
    const int Expected = Case.Expected == 1 ? Anna : Case.Expected == 2 ? Bernd : Case.Expected == 0 ? 0 : Before;
    EXPECT_EQ(ID, Expected);
}

// Two cases press OK and two press Cancel. Each outcome is tried once on a patient and once on a
// group.
INSTANTIATE_TEST_SUITE_P(Patienten, PatientChooserTest,
                         ::testing::Values(TChooserCase{"OkOnAPatient", 1, "Bernd", true, 2},
                                           TChooserCase{"CancelOnALetterGroupLeavesTheId", 1, "Gruppe", false, -1},
                                           TChooserCase{"OkOnALetterGroupAnswersZero", 2, "Gruppe", true, 0},
                                           TChooserCase{"CancelLeavesTheIdAlone", 2, "Anna", false, -1}),
                         [](const ::testing::TestParamInfo<TChooserCase> &Info) {
                             return std::string(Info.param.Name);
                         });

// ShowModal opens the dialog's record on the id it is given, and OK without a new selection
// answers that same id.
TEST_F(PatientenWindowTest, TheChooserOpensOnTheGivenPatient)
{
    TfmPatientenDlg Dlg;
    Dlg.setAttribute(Qt::WA_DeleteOnClose, false);
    int ID = Bernd;
    int Shown = 0;
    QTimer::singleShot(0, &Dlg, [&] {
        // Read while the dialog is open, because only then does the record show the start patient.
        Shown = Dlg.GetPatientendaten()->PatientenID();
        Dlg.btnOk->click();
    });
    EXPECT_EQ(Dlg.ShowModal(ID), int(mrOk));
    EXPECT_EQ(Shown, Bernd);
    EXPECT_EQ(ID, Bernd);
    // The dialog's title is set to "Patient".
    EXPECT_EQ(Dlg.windowTitle(), QStringLiteral("Patient"));
}

} // namespace

// --- the letter's data source ---------------------------------------------------------------------

namespace {

// Builds the bytes of Text as UTF-16 code units, low byte first, to spell out the file the data
// source must write. For example "ö" (U+00F6) becomes F6 00.
QByteArray Utf16(const QString &Text)
{
    QByteArray Bytes;
    for (const QChar C : Text) {
        Bytes.append(char(C.unicode() & 0xFF));
        Bytes.append(char(C.unicode() >> 8));
    }
    return Bytes;
}

// The data source replaces the document's extension with ".TXT" and writes UTF-16 with a
// byte-order mark. The header is tab-separated and unquoted, and each value is quoted.
TEST(BriefdatenquelleTest, WritesHeaderAndRecordsAsTheWordProcessorReadsThem)
{
    QTemporaryDir Dir;
    const QString Path = Briefdatenquelle::SourceDocumentPath(Dir.filePath(QStringLiteral("Brief.doc")));
    // Only the extension changes, here from ".doc" to ".TXT"; the folder and the base name stay.
    EXPECT_EQ(QFileInfo(Path).fileName(), QStringLiteral("Brief.TXT"));
    ASSERT_TRUE(Briefdatenquelle::Write(Path, {QStringLiteral("P_Vorname"), QStringLiteral("P_Nachname")},
                                        {{QStringLiteral("Anna"), QStringLiteral("Meier \"Mia\"")},
                                         {QStringLiteral("Jörg"), QStringLiteral("Groß\r\nZeile")}}));
    QFile File(Path);
    ASSERT_TRUE(File.open(QIODevice::ReadOnly));
    // The expected file is FF FE, the UTF-16 little-endian byte-order mark, then the text. The
    // header is unquoted, each value is quoted with inner quotes doubled, a line break inside a
    // value is kept within its quotes, rows are joined by CRLF, and the file has no CRLF after the
    // last row.
    const QByteArray Expected = QByteArray("\xFF\xFE", 2)
                                + Utf16(QStringLiteral("P_Vorname\tP_Nachname\r\n\"Anna\"\t\"Meier \"\"Mia\"\"\"\r\n"
                                                       "\"Jörg\"\t\"Groß\r\nZeile\""));
    EXPECT_EQ(File.readAll(), Expected);
}

} // namespace

// Writes the data file for the shown patient, Bernd, next to an existing main document and checks
// that one data row names him.
TEST_F(PatientenWindowTest, TheLetterWritesTheShownPatientBesideTheMainDocument)
{
    const QString Haupt = dir.filePath(QStringLiteral("Patientenbrief.odt"));
    {
        // An empty main document is enough. The inner block closes the file before the window uses
        // the path.
        QFile Main(Haupt);
        ASSERT_TRUE(Main.open(QIODevice::WriteOnly));
    }
    auto Window = openWindow();
    ASSERT_TRUE(Window->SelectPatient(Bernd));
    const QString Quelle = Window->GetPatientendaten()->SchreibeBriefdaten(Haupt);
    // The data file lies beside the main document, with ".TXT" in place of ".odt".
    ASSERT_EQ(Quelle, dir.filePath(QStringLiteral("Patientenbrief.TXT")));
    QFile File(Quelle);
    ASSERT_TRUE(File.open(QIODevice::ReadOnly));
    // Skips the two-byte mark and reads the rest as UTF-16 units, so half the byte count is the
    // number of characters.
    const QByteArray Bytes = File.readAll().mid(2);
    const QString Text = QString::fromUtf16(reinterpret_cast<const char16_t *>(Bytes.constData()), Bytes.size() / 2);
    const QStringList Lines = Text.split(QStringLiteral("\r\n"));
    // Two lines, the header and one record, since the last row has no CRLF after it.
    ASSERT_EQ(Lines.size(), 2);
    EXPECT_TRUE(Lines[0].split(QLatin1Char('\t')).contains(QStringLiteral("Patienten_Nachname"))) << Lines[0].toStdString();
    // Values are quoted in the file, so the match is made on the quoted last name.
    EXPECT_TRUE(Lines[1].split(QLatin1Char('\t')).contains(QStringLiteral("\"Schulz\""))) << Lines[1].toStdString();
}

// Reproduces a first run: the option names a ".doc", the language folder holds only the ".odt",
// and no language is chosen. The letter button must still find the template and create the letter
// in the patient's letter folder.
TEST_F(PatientenWindowTest, TheLetterButtonFindsTheDeliveredTemplateAndWritesADatedLetterIntoTheLetterFolder)
{
    // As delivered: the option names the old ".doc", the language folder's
    // "Templates" holds the ".odt", and no language has been chosen yet.
    const QString Vorlagen = dataPath(QStringLiteral("DEU/Templates"));
    ASSERT_TRUE(QDir().mkpath(Vorlagen));
    const QString Vorlage = QDir(Vorlagen).filePath(QStringLiteral("Patientenbrief.odt"));
    // The delivered template is copied from the standard data folder, so the merge runs on the
    // real placeholders.
    ASSERT_TRUE(QFile::copy(QStringLiteral(KELO_STANDARDDATEN_DIR "/DEU/Templates/Patientenbrief.odt"), Vorlage));
    execData(QStringLiteral("INSERT INTO Optionen (OptionsgliederungsID, Name, Type, Value) "
                            "VALUES (27, 'PatientendatenMSWord', 'TFileName', 'Patientenbrief.doc')"));
    // Options are loaded from the module after the option row has been inserted.
    TdmKeloOptions Optionen(*module);
    ASSERT_EQ(module->Language(), 0);
    QStringList Geoeffnet;
    // Replaces opening the finished letter. The opener records the path and answers success, so
    // nothing outside the test is opened.
    TWordOLE::SetOpener([&Geoeffnet](const QString &Pfad) {
        Geoeffnet << Pfad;
        return true;
    });
    // A fixed current day makes the letter's date line predictable. It is reset to an empty date
    // after the trigger.
    Seriendruck::SetHeute(QDate(2026, 12, 14));
    // A file dialog would mean the template was not found: close it and say so.
    bool Dialog = false;
    // Every 200 ms the timer closes whatever modal widget is active and notes that one appeared,
    // so a file dialog cannot block the test.
    QTimer Waechter;
    QObject::connect(&Waechter, &QTimer::timeout, [&Dialog] {
        if (QWidget *Modal = QApplication::activeModalWidget()) {
            Dialog = true;
            Modal->close();
        }
    });
    Waechter.start(200);
    auto Window = openWindow();
    ASSERT_TRUE(Window->SelectPatient(Bernd));
    QAction *Brief = Window->GetPatientendaten()->findChild<QAction *>(QStringLiteral("tbtnWord"));
    ASSERT_NE(Brief, nullptr);
    // trigger() runs the whole letter path before it returns, so the opener and the day can be
    // reset right after it.
    Brief->trigger();
    Waechter.stop();
    TWordOLE::SetOpener({});
    Seriendruck::SetHeute(QDate());
    EXPECT_FALSE(Dialog) << "the delivered template was not found";
    // The letter goes into a folder named "last name first name" under Briefe in the data path,
    // keeping the template's file name.
    const QString Erwartet = QDir(dataPath(QStringLiteral("Briefe/Schulz Bernd"))).filePath(QStringLiteral("Patientenbrief.odt"));
    // On failure the collected messages are printed, since they explain why no letter was opened.
    ASSERT_EQ(Geoeffnet, QStringList{Erwartet}) << messages.join(QLatin1Char('\n')).toStdString();
    // Nothing but the template and its data source beside the templates.
    EXPECT_EQ(QDir(Vorlagen).entryList(QDir::Files, QDir::Name),
              (QStringList{QStringLiteral("Patientenbrief.TXT"), QStringLiteral("Patientenbrief.odt")}));
    const QString Text = Seriendruck::Klartext(Erwartet);
    // The test's empty language database names the columns without their
    // German texts ("Strasse", not "Straße"), so only the name fields, whose
    // names are the same either way, must be filled here.
    EXPECT_TRUE(Text.contains(QStringLiteral("Bernd Schulz"))) << Text.toStdString();
    // The letter's date line uses the fixed current day in day.month.year form.
    EXPECT_TRUE(Text.contains(QStringLiteral(", den 14.12.2026"))) << Text.toStdString();
    // A placeholder left in guillemets would mean the merge did not fill that field.
    EXPECT_FALSE(Text.contains(QStringLiteral("«Patienten_Vorname»"))) << Text.toStdString();
    EXPECT_FALSE(Text.contains(QStringLiteral("«Heute»"))) << Text.toStdString();

    // A second letter to the same patient keeps the first.
    Geoeffnet.clear();
    // A fresh opener collects only the second letter's path.
    TWordOLE::SetOpener([&Geoeffnet](const QString &Pfad) {
        Geoeffnet << Pfad;
        return true;
    });
    Brief->trigger();
    TWordOLE::SetOpener({});
    // The second letter gets " (1)" before the extension instead of overwriting the first.
    EXPECT_EQ(Geoeffnet, QStringList{QDir(dataPath(QStringLiteral("Briefe/Schulz Bernd")))
                                         .filePath(QStringLiteral("Patientenbrief (1).odt"))});
}

// SetLetterSubfolder turns the given name into one that stays inside the letter folder. Each pair
// is an input and the folder name it must become.
TEST(BriefordnerTest, AFolderNameCannotLeaveTheLetterFolder)
{
    TWordOLE Word;
    for (const auto &[Name, Erwartet] : std::initializer_list<std::pair<const char *, const char *>>{
             {"Meier Anna", "Meier Anna"}, {"../../etc", "_.._etc"}, {"..", ""}, {"a/b\\c:d", "a_b_c_d"}}) {
        Word.SetLetterSubfolder(QString::fromUtf8(Name));
        EXPECT_EQ(Word.LetterSubfolder(), QString::fromUtf8(Erwartet)) << Name;
    }
}

// Without an existing main document, SchreibeBriefdaten answers an empty path, shows one message
// and creates no data file.
TEST_F(PatientenWindowTest, TheLetterWithoutMainDocumentSaysSoAndWritesNothing)
{
    auto Window = openWindow();
    messages.clear();
    EXPECT_TRUE(Window->GetPatientendaten()->SchreibeBriefdaten(dir.filePath(QStringLiteral("fehlt.odt"))).isEmpty());
    ASSERT_EQ(messages.size(), 1);
    // Exactly one message, with this text, tells the user that the main document is missing.
    EXPECT_EQ(messages.first(), QStringLiteral("Es ist kein gültiges Hauptdokument angegeben!"));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("fehlt.TXT"))));
}

// The serial letter writes one data row for each patient, in tree order, after the header.
TEST_F(PatientenWindowTest, TheSerialLetterWritesOneLinePerPatient)
{
    const QString Haupt = dir.filePath(QStringLiteral("Serienbrief.odt"));
    {
        QFile Main(Haupt);
        ASSERT_TRUE(Main.open(QIODevice::WriteOnly));
    }
    auto Window = openWindow();
    // SerienbriefDaten answers the path of the data file it wrote, or an empty path when it writes
    // none.
    const QString Quelle = Window->SerienbriefDaten(Haupt);
    ASSERT_FALSE(Quelle.isEmpty());
    QFile File(Quelle);
    ASSERT_TRUE(File.open(QIODevice::ReadOnly));
    const QByteArray Bytes = File.readAll().mid(2);
    const QStringList Lines = QString::fromUtf16(reinterpret_cast<const char16_t *>(Bytes.constData()), Bytes.size() / 2)
                                  .split(QStringLiteral("\r\n"));
    // Three lines: the header, then Meier, then Schulz, with no CRLF after the last row.
    ASSERT_EQ(Lines.size(), 3);
    EXPECT_TRUE(Lines[1].contains(QStringLiteral("\"Meier\"")));
    EXPECT_TRUE(Lines[2].contains(QStringLiteral("\"Schulz\"")));
}
