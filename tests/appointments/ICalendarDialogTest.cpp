/*
 * Runs the calendar export and import through their dialogs against a fixture database that holds
 * one patient with two appointments. SetUp replaces the file chooser with a lambda: it records in
 * SaveAsked whether a save dialog was requested and returns ChosenFile. Each modal the code under
 * test opens is answered by a callback registered with KeloTest::AnswerNextModal before the call.
 * Message boxes land in the fixture's messages and types lists, or in a handler that a single test
 * swaps in and then puts back. Tests then check the return value, the bytes written to Target or
 * the row count. TearDown must put the previous chooser back so that later tests do not call into
 * this fixture's lambda.
 */
#include "appointments/ICalendar.h"
#include "appointments/ICalendarDialog.h"
#include "tests/core/DatenModulFixture.h"
#include "tests/support/CaseNames.h"
#include "tests/support/ModalDialogs.h"

#include <QCheckBox>
#include <QDir>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <ostream>

namespace {

// Stores two one-hour appointments for the same patient, on the 10th and the 12th. Each note holds
// its own day number ("Vertraulich 10", "Vertraulich 12"), so a test can tell which appointment's
// note reached the written file.
class ICalendarDialogTest : public DatenModulFixture
{
protected:
    void SetUp() override
    {
        DatenModulFixture::SetUp();
        openModule();
        // The patient id is read back as the largest PatientenID, which is the row just inserted
        // as long as ids grow with each insert.
        execData(QStringLiteral("INSERT INTO Patienten (Vorname, Nachname) VALUES ('Anna', 'Berger')"));
        const QVariant Anna = scalarData(QStringLiteral("SELECT Max(Patienten.PatientenID) FROM Patienten"));
        // Both appointments carry Flag 1 and run 09:00–10:00. They differ only in day and note, so
        // the export tests can count events and notes separately.
        for (int Day : {10, 12}) {
            execData(QStringLiteral("INSERT INTO Einzeltermine (PatientenID, BeginnDatum, BeginnUhrzeit, EndDatum, "
                                    "EndUhrzeit, Flag, Notiz, Referenziert) VALUES (:P, :B, :BU, :E, :EU, 1, "
                                    ":N, 0)"),
                     {Anna, QDate(2026, 3, Day), QTime(9, 0), QDate(2026, 3, Day), QTime(10, 0),
                      QStringLiteral("Vertraulich %1").arg(Day)});
        }
        // The day-12 appointment is inserted last, so the largest id is the one every test treats
        // as the selected appointment.
        Selected = scalarData(QStringLiteral("SELECT Max(Einzeltermine.EinzelterminID) FROM Einzeltermine")).toInt();
        Target = dir.filePath(QStringLiteral("Export.ics"));
        // The chooser ignores its parent and its third argument. An empty ChosenFile stands for a
        // cancelled file dialog. The returned previous chooser is kept for TearDown.
        Previous = SetKalenderDateiWahl([this](QWidget *, bool Save, const QString &) {
            SaveAsked = Save;
            return ChosenFile;
        });
    }

    void TearDown() override
    {
        // Puts back the chooser that was active before SetUp, so the lambda with its captured this
        // cannot outlive the fixture.
        SetKalenderDateiWahl(Previous);
        DatenModulFixture::TearDown();
    }

    // Returns an empty array when Target was never written, so a text built from it contains zero
    // events rather than failing to open.
    QByteArray Written() const
    {
        QFile File(Target);
        return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
    }

    // Id of the day-12 appointment, passed as the selected appointment. 0 means no selection.
    int Selected = 0;
    QString Target;
    // Empty unless a test sets it. An empty value makes the chooser report a cancellation.
    QString ChosenFile;
    // Holds the Save flag of the last chooser call. It stays false when the chooser was never
    // called, so tests that expect a save dialog must also reach the file step.
    bool SaveAsked = false;
    TKalenderDateiWahl Previous;
};

// Checks the dialog's defaults. The note and diagnosis box starts unticked in both cases. Without
// a selected appointment, the single-appointment option is disabled and the period is chosen. With
// a selection, the single appointment is the default (NurTermin returns true).
TEST_F(ICalendarDialogTest, NothingConfidentialIsTickedAndWithoutSelectionOnlyThePeriodIsOffered)
{
    // 0 as the last argument means no appointment is selected. The period label then shows both
    // dates joined by an en dash.
    TfmKalenderExportDlg WithoutSelection(nullptr, QDate(2026, 3, 9), QDate(2026, 3, 15), 0);
    EXPECT_FALSE(WithoutSelection.cbDiagnoseUndNotiz->isChecked());
    EXPECT_FALSE(WithoutSelection.rbTermin->isEnabled());
    EXPECT_TRUE(WithoutSelection.rbZeitraum->isChecked());
    EXPECT_EQ(WithoutSelection.rbZeitraum->text(), QStringLiteral("Angezeigter &Zeitraum (09.03.2026 – 15.03.2026)"));
    EXPECT_FALSE(WithoutSelection.NurTermin());

    // Equal begin and end dates collapse to one date in the period label.
    TfmKalenderExportDlg WithSelection(nullptr, QDate(2026, 3, 12), QDate(2026, 3, 12), Selected);
    EXPECT_FALSE(WithSelection.cbDiagnoseUndNotiz->isChecked());
    EXPECT_TRUE(WithSelection.rbTermin->isEnabled());
    EXPECT_TRUE(WithSelection.NurTermin());
    EXPECT_EQ(WithSelection.rbZeitraum->text(), QStringLiteral("Angezeigter &Zeitraum (12.03.2026)"));
}

// One row of the export table: which radio button to pick, whether to tick the note box, how many
// VEVENTs the file must hold, and whether the selected appointment's note appears.
struct TExportChoice
{
    const char *Name;
    bool OnlySelected;
    bool Tick;
    int Events;
    bool NoteInFile;
};

// Lets gtest print a parameter by its Name instead of its raw bytes.
void PrintTo(const TExportChoice &Case, std::ostream *Out)
{
    *Out << Case.Name;
}

class ICalendarExportChoiceTest : public ICalendarDialogTest, public ::testing::WithParamInterface<TExportChoice>
{
};

// Answers the export dialog as the case says, then reads back the file written to Target and
// counts events, summaries and notes.
TEST_P(ICalendarExportChoiceTest, WritesWhatWasChosenToTheChosenFile)
{
    const TExportChoice &Case = GetParam();
    // The chooser hands back Target, so the export writes into the test's temporary directory,
    // where Written reads it back.
    ChosenFile = Target;
    // The callback runs when KalenderExportieren opens its dialog. If another modal appears,
    // qobject_cast gives null and ASSERT_TRUE ends only the lambda, not the test.
    KeloTest::AnswerNextModal([&Case](QWidget *Modal) {
        auto *Dialog = qobject_cast<TfmKalenderExportDlg *>(Modal);
        ASSERT_TRUE(Dialog);
        (Case.OnlySelected ? Dialog->rbTermin : Dialog->rbZeitraum)->setChecked(true);
        Dialog->cbDiagnoseUndNotiz->setChecked(Case.Tick);
        // Clicking Ok closes the modal, so KalenderExportieren goes on to the file chooser and
        // writes the file.
        Dialog->btnBox->button(QDialogButtonBox::Ok)->click();
    });
    // The period from the 9th to the 15th covers both appointments, while Selected is the 12th.
    // The dialog choice alone decides between one event and two.
    EXPECT_TRUE(KalenderExportieren(nullptr, *module, QDate(2026, 3, 9), QDate(2026, 3, 15), Selected));
    EXPECT_TRUE(SaveAsked);
    const QString Text = QString::fromUtf8(Written());
    // Period cases expect 2 events, selected cases 1.
    EXPECT_EQ(Text.count(QStringLiteral("BEGIN:VEVENT")), Case.Events);
    // The patient's name appears once per event whatever the tick, with the comma escaped as "\,"
    // as iCalendar text requires.
    EXPECT_EQ(Text.count(QStringLiteral("SUMMARY:Berger\\, Anna")), Case.Events);
    // The 12th's note appears exactly when the box is ticked, because that appointment is in both
    // the period and the selection.
    EXPECT_EQ(Text.contains(QStringLiteral("Vertraulich 12")), Case.NoteInFile);
    // The 10th's note needs the tick and the period. For example, SelectedWithNote gives true at
    // the check above and false here.
    EXPECT_EQ(Text.contains(QStringLiteral("Vertraulich 10")), Case.NoteInFile && !Case.OnlySelected);
    // A successful export shows no message. The streamed text names any message that did appear.
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

// The four combinations of period versus selection and tick versus no tick.
INSTANTIATE_TEST_SUITE_P(Choices, ICalendarExportChoiceTest,
                         ::testing::Values(TExportChoice{"PeriodWithoutNote", false, false, 2, false},
                                           TExportChoice{"PeriodWithNote", false, true, 2, true},
                                           TExportChoice{"SelectedWithoutNote", true, false, 1, false},
                                           TExportChoice{"SelectedWithNote", true, true, 1, true}),
                         KeloTest::PrintedName());

// Two ways to stop an export: cancelling the choice dialog, and cancelling the file dialog after
// Ok. Neither may write a file or show a message.
TEST_F(ICalendarDialogTest, CancellingTheChoiceOrTheFileWritesNothing)
{
    ChosenFile = Target;
    KeloTest::AnswerNextModal([](QWidget *Modal) {
        qobject_cast<TfmKalenderExportDlg *>(Modal)->btnBox->button(QDialogButtonBox::Cancel)->click();
    });
    // Cancel in the first dialog makes the call return false before the chooser is reached, so
    // SaveAsked stays false.
    EXPECT_FALSE(KalenderExportieren(nullptr, *module, QDate(2026, 3, 9), QDate(2026, 3, 15), Selected));
    EXPECT_FALSE(SaveAsked);

    ChosenFile.clear();  // the file dialog cancelled
    // Ok with the dialog's defaults leads to the chooser, which now returns an empty name.
    KeloTest::AnswerNextModal([](QWidget *Modal) {
        qobject_cast<TfmKalenderExportDlg *>(Modal)->btnBox->button(QDialogButtonBox::Ok)->click();
    });
    EXPECT_FALSE(KalenderExportieren(nullptr, *module, QDate(2026, 3, 9), QDate(2026, 3, 15), Selected));
    // The chooser was asked for a save name, but with no name nothing was created at Target.
    EXPECT_TRUE(SaveAsked);
    EXPECT_FALSE(QFileInfo::exists(Target));
    EXPECT_TRUE(messages.isEmpty());
}

// Imports a file with two all-day events with distinct UIDs. The call returns the stored
// appointments and reports the count and period in one message. A second import of the same file
// stores nothing and reports both events as already present.
TEST_F(ICalendarDialogTest, ImportTellsHowManyAppointmentsCameAndReturnsThemForTheOtherWindows)
{
    // The chooser returns this path for opening too. Only the Save flag tells open from save.
    ChosenFile = dir.filePath(QStringLiteral("Feiertage.ics"));
    QFile File(ChosenFile);
    ASSERT_TRUE(File.open(QIODevice::WriteOnly));
    File.write("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Beispiel//DE\r\n"
               "BEGIN:VEVENT\r\nUID:a@x\r\nDTSTART;VALUE=DATE:20260403\r\nSUMMARY:Karfreitag\r\nEND:VEVENT\r\n"
               "BEGIN:VEVENT\r\nUID:b@x\r\nDTSTART;VALUE=DATE:20260406\r\nSUMMARY:Ostermontag\r\nEND:VEVENT\r\n"
               "END:VCALENDAR\r\n");
    File.close();

    // The window from the 30th of March to the 30th of April holds both event dates.
    const std::vector<TEinzelterminData> First = KalenderImportieren(nullptr, *module, QDate(2026, 3, 30), QDate(2026, 4, 30));
    // Import never asks for a save name, so SaveAsked stays false.
    EXPECT_FALSE(SaveAsked);
    ASSERT_EQ(First.size(), 2u);
    // The SUMMARY text becomes the stored appointment's note.
    EXPECT_EQ(First[0].Notiz, QStringLiteral("Karfreitag"));
    EXPECT_EQ(First[1].BeginnDatum, QDate(2026, 4, 6));
    EXPECT_EQ(messages, QStringList{QStringLiteral("2 Termine aus der Zeit 30.03.2026 – 30.04.2026 wurden eingelesen.")});

    // Cleared so the second message can be compared on its own.
    messages.clear();
    // Both UIDs are known from the first import, so nothing new is returned. The message reports 0
    // read and 2 already present.
    EXPECT_TRUE(KalenderImportieren(nullptr, *module, QDate(2026, 3, 30), QDate(2026, 4, 30)).empty());
    EXPECT_EQ(messages, QStringList{QStringLiteral("0 Termine aus der Zeit 30.03.2026 – 30.04.2026 wurden eingelesen. "
                                                   "2 Termine waren schon von einem früheren Import vorhanden.")});
}

// The file stops after DTSTART and lacks both END lines. It must produce exactly one error message
// and leave the fixture's two appointments untouched.
TEST_F(ICalendarDialogTest, ARefusedFileIsExplainedAsAnErrorAndStoresNothing)
{
    ChosenFile = dir.filePath(QStringLiteral("Kaputt.ics"));
    QFile File(ChosenFile);
    ASSERT_TRUE(File.open(QIODevice::WriteOnly));
    File.write("BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:a@x\r\nDTSTART;VALUE=DATE:20260403\r\n");
    File.close();
    EXPECT_TRUE(KalenderImportieren(nullptr, *module, QDate(2026, 3, 30), QDate(2026, 4, 30)).empty());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages.front(), QStringLiteral("Die Kalenderdatei „Kaputt.ics“ wurde nicht eingelesen. Sie ist "
                                               "unvollständig (das abschließende „END:VCALENDAR“ fehlt)."));
    // The message is shown as an error, not as information.
    EXPECT_EQ(types, QList<TMsgDlgType>{mtError});
    EXPECT_EQ(scalarData(QStringLiteral("SELECT Count(*) FROM Einzeltermine")).toInt(), 2);
}

// The ten series of the report repeat every minute: one day of them is 11,700 appointments.
TEST_F(ICalendarDialogTest, AFileWithUnusuallyManyAppointmentsAsksFirstAndNoImportsNothing)
{
    // KELO_ICS_DIR is a directory fixed at build time. The file there holds the ten series the
    // comment above describes.
    ChosenFile = QDir(QStringLiteral(KELO_ICS_DIR)).filePath(QStringLiteral("feindlich/zehn-serien-jede-minute.ics"));
    // Collects the button sets each message box was shown with.
    QList<TMsgDlgButtons> Buttons;
    // Replaces the message handler with one that records everything and answers No to any box. It
    // is restored right after the import call.
    const TMessageDialogHandler Before =
        SetMessageDialogHandler([this, &Buttons](const QString &Msg, TMsgDlgType Type, TMsgDlgButtons B, int) {
            messages << Msg;
            types << Type;
            Buttons << B;
            return int(mrNo);
        });
    // A window of one day. The file still exceeds both the total limit and the per-day limit.
    EXPECT_TRUE(KalenderImportieren(nullptr, *module, QDate(2026, 3, 9), QDate(2026, 3, 9)).empty());
    SetMessageDialogHandler(Before);
    // The question names both exceeded limits. The total of 11,700 is above 5,000, and the same
    // 11,700 on one day is above 100.
    EXPECT_EQ(messages, QStringList{QStringLiteral(
                            "Die Kalenderdatei „zehn-serien-jede-minute.ics“ bringt ungewöhnlich viele Termine: insgesamt "
                            "11.700 Termine für die Zeit 09.03.2026 (mehr als 5.000 für einen Import); am 09.03.2026 "
                            "allein 11.700 Termine (mehr als 100 an einem Tag). Meist ist dann eine Wiederholungsregel "
                            "fehlerhaft.\n\nSollen die Termine trotzdem eingelesen werden? Bei „Nein“ wird nichts "
                            "eingelesen.")});
    EXPECT_EQ(types, QList<TMsgDlgType>{mtConfirmation});
    // A question with Yes and No buttons, where No means nothing is read.
    EXPECT_EQ(Buttons, QList<TMsgDlgButtons>{mbYes | mbNo});
    // Still only the fixture's two appointments, so answering No stored none of the file's events.
    EXPECT_EQ(scalarData(QStringLiteral("SELECT Count(*) FROM Einzeltermine")).toInt(), 2);
}

// A series every 5 minutes with COUNT=120 from 08:00 ends at 17:55 the same day. With 120 on one
// day, above the limit of 100, the user is asked first. Answering Yes stores all of them and then
// reports the count.
TEST_F(ICalendarDialogTest, AnsweredYesTheAppointmentsComeAndAreTold)
{
    ChosenFile = dir.filePath(QStringLiteral("Blutdruck.ics"));
    QFile File(ChosenFile);
    ASSERT_TRUE(File.open(QIODevice::WriteOnly));
    File.write("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Geraet//DE\r\nBEGIN:VEVENT\r\nUID:rr@x\r\n"
               "DTSTART:20260311T080000\r\nDURATION:PT1M\r\nRRULE:FREQ=MINUTELY;INTERVAL=5;COUNT=120\r\n"
               "SUMMARY:Blutdruck\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
    File.close();
    // Answers Yes to the confirmation and Ok to any other box, so the import continues to its
    // closing information message.
    const TMessageDialogHandler Before =
        SetMessageDialogHandler([this](const QString &Msg, TMsgDlgType Type, TMsgDlgButtons, int) {
            messages << Msg;
            types << Type;
            return int(Type == mtConfirmation ? mrYes : mrOk);
        });
    const std::vector<TEinzelterminData> Stored =
        KalenderImportieren(nullptr, *module, QDate(2026, 3, 9), QDate(2026, 3, 15));
    SetMessageDialogHandler(Before);
    // All 120 occurrences fall on one day inside the window and are returned.
    EXPECT_EQ(Stored.size(), 120u);
    ASSERT_EQ(messages.size(), 2);
    // Only a part of the question is checked. The day limit, 120 on the 11th, is the reason named.
    EXPECT_TRUE(messages[0].contains(QStringLiteral("„Blutdruck.ics“ bringt ungewöhnlich viele Termine: am 11.03.2026 "
                                                    "allein 120 Termine")))
        << messages[0].toStdString();
    EXPECT_EQ(messages[1], QStringLiteral("120 Termine aus der Zeit 09.03.2026 – 15.03.2026 wurden eingelesen."));
    EXPECT_EQ(types, (QList<TMsgDlgType>{mtConfirmation, mtInformation}));
}

} // namespace
