/*
 * Drives the appointment assistant forms against the fixture's database. Each test inserts rows by
 * SQL, then opens a TfmTerminassistent or its dialog variant by sending a show message with a key.
 * It then edits the fields and posts, cancels or clicks the dialog buttons. Results are read back
 * from the table with lies, from the collected messages, and from the notices a TTerminLauscher
 * records. The parameterised suites cover begin and end validation, the sizes taken from the
 * magnification, the navigator width per view, and the window title.
 */
#include "appointments/Terminassistent.h"
#include "core/StdRegistry.h"
#include "framework/Bilder.h"
#include "tests/appointments/TerminFixture.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QToolBar>

#include <QCheckBox>
#include <QComboBox>
#include "framework/KeloDatum.h"
#include <QLineEdit>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

namespace {

const QDate Zweiter(2026, 5, 2);

class TerminassistentTest : public TerminFixture
{
protected:
    template <typename TForm>
    std::unique_ptr<TForm> open(int ID)
    {
        auto A = std::make_unique<TForm>();
        // The unique_ptr owns the form, so delete-on-close is switched off; otherwise closing the
        // form would free it a second time.
        A->setAttribute(Qt::WA_DeleteOnClose, false);
        // The view is set to a single appointment before the show message carries that
        // appointment's key.
        A->SetView(vsEinzelterminID);
        SendMessage(A.get(), WM_DATAMESSAGE, MakeWParam(MK_EINZELTERMIN, MA_SHOW), ID);
        return A;
    }
    // Times go in as free combo text, so text that cannot be read reaches the assistant's own
    // checks.
    static void setze(TfmTerminassistent &A, const QDate &BD, const char *BU, const QDate &ED, const char *EU)
    {
        A.Einzelterminbeginndatum->setDate(BD);
        A.Einzelterminbeginnuhrzeit->setEditText(QString::fromUtf8(BU));
        A.Einzelterminenddatum->setDate(ED);
        A.Einzelterminenduhrzeit->setEditText(QString::fromUtf8(EU));
    }
};

TEST_F(TerminassistentTest, ShowsTheAppointment)
{
    const int Patient = insertPatient(QStringLiteral("Meier"), QStringLiteral("Anna"));
    // The test expects flag 1 | 8 to show the diagnosis and other boxes checked and therapy
    // unchecked, and the participant as last name, comma, first name.
    const int ID = insertTermin(Zweiter, QTime(9, 0), Zweiter, QTime(10, 0), Patient, 1 | 8, 0, QStringLiteral("Rücken"));
    auto A = open<TfmTerminassistent>(ID);
    EXPECT_EQ(A->Einzelterminbeginndatum->date(), Zweiter);
    EXPECT_EQ(A->Einzelterminbeginnuhrzeit->currentText(), QStringLiteral("09:00"));
    EXPECT_EQ(A->Einzelterminenduhrzeit->currentText(), QStringLiteral("10:00"));
    EXPECT_TRUE(A->cbDiagnose->isChecked());
    EXPECT_FALSE(A->cbTherapie->isChecked());
    EXPECT_TRUE(A->cbSonstiges->isChecked());
    EXPECT_EQ(A->Teilnehmer->text(), QStringLiteral("Meier, Anna"));
    EXPECT_EQ(A->Notiz->toPlainText(), QStringLiteral("Rücken"));
    EXPECT_FALSE(A->Editing()) << "showing is not editing";
}

// --- validation --------------------------------------------------------------------------------

struct TPruefCase
{
    const char *Name;
    QDate BeginnDatum;
    const char *Beginn;
    QDate EndDatum;
    const char *Ende;
    const char *Meldung;  // start of the refusal; empty = stored
};

void PrintTo(const TPruefCase &C, std::ostream *Out) { *Out << C.Name; }

class AssistantValidation : public TerminassistentTest, public ::testing::WithParamInterface<TPruefCase>
{
};

TEST_P(AssistantValidation, RefusesABeginThatIsNotBeforeTheEnd)
{
    const TPruefCase &C = GetParam();
    const int ID = insertTermin(Zweiter, QTime(9, 0), Zweiter, QTime(10, 0));
    // The listener exists before Post, so it catches the save notice if one is sent. A refused
    // case must leave it empty.
    TTerminLauscher Lauscher;
    auto A = open<TfmTerminassistent>(ID);
    setze(*A, C.BeginnDatum, C.Beginn, C.EndDatum, C.Ende);
    ASSERT_TRUE(A->Editing());
    const bool Gespeichert = A->Post();
    const TEinzelterminData D = lies(ID);
    // A non-empty Meldung means refusal: exactly one message beginning with that text, the edit
    // still pending and the row unchanged. An empty one means the typed values were stored and a
    // single notice with the key was sent.
    if (*C.Meldung) {
        EXPECT_FALSE(Gespeichert);
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].startsWith(QString::fromUtf8(C.Meldung))) << messages[0].toStdString();
        EXPECT_TRUE(A->Editing()) << "the edit stays pending";
        EXPECT_EQ(D.BeginnUhrzeit, QTime(9, 0)) << "nothing is stored";
        EXPECT_EQ(D.EndUhrzeit, QTime(10, 0));
        EXPECT_TRUE(Lauscher.Got.empty());
    } else {
        EXPECT_TRUE(Gespeichert);
        EXPECT_TRUE(messages.isEmpty()) << messages.value(0).toStdString();
        EXPECT_EQ(D.BeginnDatum, C.BeginnDatum);
        EXPECT_EQ(D.BeginnUhrzeit, QTime::fromString(QString::fromUtf8(C.Beginn), QStringLiteral("HH:mm")));
        EXPECT_EQ(D.EndDatum, C.EndDatum);
        EXPECT_EQ(D.EndUhrzeit, QTime::fromString(QString::fromUtf8(C.Ende), QStringLiteral("HH:mm")));
        EXPECT_EQ(Lauscher.Got, (std::vector<std::pair<int, int>>{{0x1230, ID}}));
        EXPECT_FALSE(A->Editing());
    }
}

// Begin and end are compared as date and time together, so 23:00 to 01:00 the next day is stored,
// and so is 15:00 to 08:00 two days later. Equal times, or an earlier end on the same day, are
// refused, and an empty or impossible time is refused with a message naming that field.
INSTANTIATE_TEST_SUITE_P(
    Termine, AssistantValidation,
    ::testing::Values(
        TPruefCase{"SameBeginAndEndRefused", Zweiter, "10:00", Zweiter, "10:00", "Der Termin muß vor dessen Ende beginnen"},
        TPruefCase{"EndBeforeBeginRefused", Zweiter, "11:00", Zweiter, "10:00", "Der Termin muß vor dessen Ende beginnen"},
        TPruefCase{"UnreadableBeginRefused", Zweiter, "neun Uhr", Zweiter, "10:00", "Die Beginnzeit „neun Uhr“"},
        TPruefCase{"EmptyEndRefused", Zweiter, "09:00", Zweiter, "", "Die Endzeit „“"},
        TPruefCase{"ImpossibleTimeRefused", Zweiter, "09:00", Zweiter, "25:00", "Die Endzeit"},
        TPruefCase{"OverMidnightStored", Zweiter, "23:00", Zweiter.addDays(1), "01:00", ""},
        TPruefCase{"OneMinuteStored", Zweiter, "10:00", Zweiter, "10:01", ""},
        TPruefCase{"LaterDayEarlierTimeStored", Zweiter, "15:00", Zweiter.addDays(2), "08:00", ""}),
    [](const ::testing::TestParamInfo<TPruefCase> &Info) { return std::string(Info.param.Name); });

TEST_F(TerminassistentTest, ARefusedDialogStaysOpenAndCancelDropsTheEdit)
{
    const int ID = insertTermin(Zweiter, QTime(9, 0), Zweiter, QTime(10, 0));
    auto A = open<TfmTerminassistentDlg>(ID);
    setze(*A, Zweiter, "12:00", Zweiter, "11:00");
    // OK posts. When the post is refused, the message is shown and the dialog keeps editing;
    // cancel then shows the row's values again, and the row was never written.
    A->btnOkClick();
    EXPECT_EQ(messages.value(0), QStringLiteral("Der Termin muß vor dessen Ende beginnen"));
    EXPECT_TRUE(A->Editing());
    A->btnAbbrechenClick();
    EXPECT_FALSE(A->Editing());
    EXPECT_EQ(A->Einzelterminbeginnuhrzeit->currentText(), QStringLiteral("09:00"));
    EXPECT_EQ(lies(ID).BeginnUhrzeit, QTime(9, 0));
}

TEST_F(TerminassistentTest, BillingWithoutParticipantIsStoredAndAsksForOne)
{
    const int ID = insertTermin(Zweiter, QTime(9, 0), Zweiter, QTime(10, 0));
    auto A = open<TfmTerminassistentDlg>(ID);
    A->cbRechnung->click();
    // mrNo declines the offer to choose a participant. The row is still stored, with flag 4 and no
    // patient.
    Answer = mrNo;
    A->btnOkClick();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("Teilnehmer")));
    const TEinzelterminData D = lies(ID);
    EXPECT_EQ(D.Flag, 4);
    EXPECT_EQ(D.PatientenID, 0);
}

TEST_F(TerminassistentTest, AskingForAParticipantAssignsTheChosenPatient)
{
    const int Patient = insertPatient(QStringLiteral("Schulz"), QStringLiteral("Bernd"));
    const int ID = insertTermin(Zweiter, QTime(9, 0), Zweiter, QTime(10, 0));
    auto A = open<TfmTerminassistentDlg>(ID);
    // ChoosePatient is the hook the assistant calls to pick a patient; this one picks Patient and
    // reports success.
    A->ChoosePatient = [Patient](QWidget *, int &Chosen) {
        Chosen = Patient;
        return true;
    };
    A->cbDiagnose->click();
    // With mrYes the question leads to the chooser, so the row gets flag 1 and the chosen patient.
    // The last notice carries the key, and LastData holds the name as last name, comma, first
    // name.
    Answer = mrYes;
    TTerminLauscher Lauscher;
    A->btnOkClick();
    const TEinzelterminData D = lies(ID);
    EXPECT_EQ(D.Flag, 1);
    EXPECT_EQ(D.PatientenID, Patient);
    ASSERT_FALSE(Lauscher.Got.empty());
    EXPECT_EQ(Lauscher.Got.back(), std::make_pair(0x1230, ID));
    EXPECT_EQ(A->LastData().Teilnehmer, QStringLiteral("Schulz, Bernd"));
}

TEST_F(TerminassistentTest, ParticipantCanBeRemovedAndAChooserCancelChangesNothing)
{
    const int Patient = insertPatient(QStringLiteral("Meier"), QStringLiteral("Anna"));
    const int ID = insertTermin(Zweiter, QTime(9, 0), Zweiter, QTime(10, 0), Patient);
    auto A = open<TfmTerminassistent>(ID);
    // A chooser that returns false leaves the form unedited and the participant unchanged.
    A->ChoosePatient = [](QWidget *, int &) { return false; };
    A->sbtnTeilnehmerladenClick();
    EXPECT_FALSE(A->Editing());
    EXPECT_EQ(A->Teilnehmer->text(), QStringLiteral("Meier, Anna"));
    A->sbtnTeilnehmerloeschenClick();
    EXPECT_TRUE(A->Teilnehmer->text().isEmpty());
    // The row was inserted with a patient, so a NULL read afterwards can only come from this post.
    ASSERT_TRUE(A->Post());
    EXPECT_EQ(lies(ID).PatientenID, 0);
    EXPECT_TRUE(scalarData(QStringLiteral("SELECT PatientenID FROM Einzeltermine")).isNull())
        << "no participant is stored as none, not as 0";
}

TEST_F(TerminassistentTest, AnInterviewOrTreatmentKeepsItsPurpose)
{
    // Referenziert 1 disables the diagnosis box and 2 disables the therapy box. A second show
    // message to the open form loads ID2 instead.
    const int ID = insertTermin(Zweiter, QTime(9, 0), Zweiter, QTime(10, 0), 0, 3, 1);
    auto A = open<TfmTerminassistent>(ID);
    EXPECT_FALSE(A->cbDiagnose->isEnabled());
    EXPECT_TRUE(A->cbTherapie->isEnabled());
    const int ID2 = insertTermin(Zweiter, QTime(9, 0), Zweiter, QTime(10, 0), 0, 3, 2);
    SendMessage(A.get(), WM_DATAMESSAGE, MakeWParam(MK_EINZELTERMIN, MA_SHOW), ID2);
    EXPECT_TRUE(A->cbDiagnose->isEnabled());
    EXPECT_FALSE(A->cbTherapie->isEnabled());
}

TEST_F(TerminassistentTest, TheChosenColourIsStoredAndBecomesTheDefault)
{
    const int ID = insertTermin(Zweiter, QTime(9, 0), Zweiter, QTime(10, 0));
    auto A = open<TfmTerminassistent>(ID);
    A->ChooseColour = [](QWidget *, int &Farbe) {
        Farbe = 0x123456;
        return true;
    };
    // Before any choice the settings hold StandardTerminfarbe. After the colour label is clicked
    // and the edit posted, both the row and the settings hold the chosen value.
    EXPECT_EQ(Terminfarbe(settingsFile), StandardTerminfarbe);
    A->laEinzelterminfarbeClick();
    ASSERT_TRUE(A->Post());
    EXPECT_EQ(lies(ID).Farbe, 0x123456);
    EXPECT_EQ(Terminfarbe(settingsFile), 0x123456);
}

TEST_F(TerminassistentTest, TimeListsFollowTheRhythm)
{
    const int ID = insertTermin(Zweiter, QTime(9, 15), Zweiter, QTime(10, 0));
    auto A = open<TfmTerminassistent>(ID);
    // With the fixture's R = 4 the begin list has 24 * 4 + 1 = 97 entries: 00:00 in quarter hours
    // up to 23:45 at index 95, then 00:00 again. 09:15 sits at index 9 * 4 + 1 = 37.
    const QStringList Beginn = A->BeginTimes();
    ASSERT_EQ(Beginn.size(), 97);
    EXPECT_EQ(Beginn.first(), QStringLiteral("00:00"));
    EXPECT_EQ(Beginn[37], QStringLiteral("09:15"));
    EXPECT_EQ(Beginn[95], QStringLiteral("23:45"));
    EXPECT_EQ(Beginn.last(), QStringLiteral("00:00"));
    // The end list starts at the begin, 09:15, and runs in quarter hours to 11:00. Once the begin
    // text is cleared there is no end list.
    EXPECT_EQ(A->EndTimes(), (QStringList{"09:15", "09:30", "09:45", "10:00", "10:15", "10:30", "10:45", "11:00"}));
    A->Einzelterminbeginnuhrzeit->setEditText(QString());
    EXPECT_TRUE(A->EndTimes().isEmpty()) << "no end list without a begin";
}

TEST_F(TerminassistentTest, ByPatientItWalksTheirAppointmentsAndDeletesAfterAsking)
{
    const int Patient = insertPatient(QStringLiteral("Meier"), QStringLiteral("Anna"));
    const int A1 = insertTermin(Zweiter, QTime(9, 0), Zweiter, QTime(10, 0), Patient);
    insertTermin(Zweiter, QTime(11, 0), Zweiter, QTime(12, 0));
    const int A3 = insertTermin(Zweiter.addDays(7), QTime(9, 0), Zweiter.addDays(7), QTime(10, 0), Patient);
    TfmTerminassistent A;
    // The form lives on the stack, so delete-on-close is off here as well.
    A.setAttribute(Qt::WA_DeleteOnClose, false);
    A.SetView(vsPatientenID);
    // The patient view lists only that patient's appointments, so the unassigned 11:00 one is left
    // out.
    SendMessage(&A, WM_DATAMESSAGE, MakeWParam(MK_PATIENT, MA_SHOW), Patient);
    ASSERT_EQ(A.RowCount(), 2);
    EXPECT_EQ(A.Current()->EinzelterminID, A1);
    A.Navigate(2);
    EXPECT_EQ(A.Current()->EinzelterminID, A3);
    // The listener starts after navigation, so it sees only the delete and the insert. mrCancel at
    // the question keeps all three rows, and mrOk deletes A3.
    TTerminLauscher Lauscher;
    Answer = mrCancel;
    A.Delete();
    EXPECT_EQ(anzahl(), 3);
    Answer = mrOk;
    A.Delete();
    EXPECT_EQ(anzahl(), 2);
    EXPECT_EQ(Lauscher.Got, (std::vector<std::pair<int, int>>{{0x1210, A3}}));
    A.Insert();
    setze(A, Zweiter.addDays(1), "08:00", Zweiter.addDays(1), "08:30");
    ASSERT_TRUE(A.Post());
    EXPECT_EQ(anzahl(), 3);
    EXPECT_EQ(A.Current()->PatientenID, Patient) << "a new appointment belongs to the shown patient";
    EXPECT_EQ(Lauscher.Got.back().first, 0x1220);
}

// --- sizes at every magnification ------------------------------------------------------------------

struct TGroessenFall
{
    const char *Name;
    TDimension Erst;    // the display size at creation
    TDimension Dann;    // after the display-change notice
};

void PrintTo(const TGroessenFall &C, std::ostream *Out) { *Out << C.Name; }

class AssistantSizes : public TerminassistentTest, public ::testing::WithParamInterface<TGroessenFall>
{
protected:
    void SetUp() override
    {
        TerminassistentTest::SetUp();
        TStdRegistry Settings(settingsFile);
        // The image module is built on the fixture's settings file and set to the creation size
        // before any dialog opens. TearDown drops it before the base fixture is torn down.
        Bilder = std::make_unique<TBilderModule>(nullptr, Settings);
        Bilder->SetDimension(GetParam().Erst);
    }
    void TearDown() override
    {
        Bilder.reset();
        TerminassistentTest::TearDown();
    }

    // Every size the dialog derives from the magnification.
    void erwarteGroessen(TfmTerminassistentDlg &D, const char *Wann)
    {
        // Each expected size is a design value passed through Scaled, so the same checks hold at
        // every magnification.
        const int M26 = Bilder->Scaled(26);
        SCOPED_TRACE(Wann);
        EXPECT_EQ(D.laAnzahl->width(), M26);
        EXPECT_EQ(D.pnlNavigator->width(), 2 * Bilder->ButtonWidth()) << "post and cancel only";
        EXPECT_EQ(D.pnlEinzeltermin->minimumSize(), QSize(Bilder->Scaled(370), Bilder->Scaled(268)));
        EXPECT_EQ(D.pnlButtons->height(), Bilder->Scaled(30));
        for (QPushButton *B : {D.btnOk, D.btnAbbrechen, D.btnHilfe})
            EXPECT_EQ(B->size(), QSize(Bilder->Scaled(75), Bilder->Scaled(22))) << B->objectName().toStdString();
        // From the right edge: help 2 from the edge, then 6 apart (design pixels).
        EXPECT_EQ(D.pnlButtons->width() - D.btnHilfe->geometry().right() - 1, Bilder->Scaled(2));
        // QRect::right() is the last pixel inside the widget, so the next x minus right minus 1 is
        // the gap between two buttons.
        EXPECT_EQ(D.btnHilfe->x() - D.btnAbbrechen->geometry().right() - 1, Bilder->Scaled(6));
        EXPECT_EQ(D.btnAbbrechen->x() - D.btnOk->geometry().right() - 1, Bilder->Scaled(6));
        EXPECT_GE(D.width(), Bilder->Scaled(370));
    }

    std::unique_ptr<TBilderModule> Bilder;
};

TEST_P(AssistantSizes, FollowTheMagnificationAndTheDisplayChange)
{
    const int ID = insertTermin(Zweiter, QTime(9, 0), Zweiter, QTime(10, 0));
    auto D = open<TfmTerminassistentDlg>(ID);
    D->show();
    QApplication::processEvents();
    erwarteGroessen(*D, "at creation");
    // The magnification changes first, then the notice is sent and events are processed, so the
    // second check sees the laid-out dialog.
    Bilder->SetDimension(GetParam().Dann);
    SendMessage(D.get(), WM_DATAMESSAGE, MakeWParam(MK_NONE, MA_NOTIFY), NC_DISPLAYCHANGED);
    QApplication::processEvents();
    erwarteGroessen(*D, "after the display change");
}

INSTANTIATE_TEST_SUITE_P(, AssistantSizes,
                         ::testing::Values(TGroessenFall{"Small", dn16x16, dn16x16},
                                           TGroessenFall{"LargeThenSmall", dn32x32, dn16x16},
                                           TGroessenFall{"SmallThenMedium", dn16x16, dn24x24}),
                         [](const ::testing::TestParamInfo<TGroessenFall> &Info) { return std::string(Info.param.Name); });

struct TNavigatorFall
{
    const char *Name;
    TTerminassistentStates View;
    int Knoepfe;   // navigator buttons shown
};

void PrintTo(const TNavigatorFall &C, std::ostream *Out) { *Out << C.Name; }

class AssistantNavigator : public TerminassistentTest, public ::testing::WithParamInterface<TNavigatorFall>
{
};

TEST_P(AssistantNavigator, IsAsWideAsTheButtonsItShows)
{
    TfmTerminassistent A;
    A.setAttribute(Qt::WA_DeleteOnClose, false);
    // The view decides how many navigator buttons are visible: two for one appointment, eight for
    // a patient or a day.
    A.SetView(GetParam().View);
    A.show();
    QApplication::processEvents();
    // Without an image module the design sizes hold: 23 pixels a button.
    EXPECT_EQ(A.pnlNavigator->width(), GetParam().Knoepfe * 23);
    int Sichtbar = 0;
    for (QAction *Knopf : A.pnlNavigator->actions())
        Sichtbar += Knopf->isVisible() ? 1 : 0;
    EXPECT_EQ(Sichtbar, GetParam().Knoepfe);
}

INSTANTIATE_TEST_SUITE_P(, AssistantNavigator,
                         ::testing::Values(TNavigatorFall{"OneAppointment", vsEinzelterminID, 2},
                                           TNavigatorFall{"OnePatient", vsPatientenID, 8},
                                           TNavigatorFall{"OneDay", vsDate, 8}),
                         [](const ::testing::TestParamInfo<TNavigatorFall> &Info) { return std::string(Info.param.Name); });

struct TTitelFall
{
    const char *Name;
    bool MitTeilnehmer;
    const char *Titel;
};

void PrintTo(const TTitelFall &C, std::ostream *Out) { *Out << C.Name; }

class AssistantCaption : public TerminassistentTest, public ::testing::WithParamInterface<TTitelFall>
{
};

TEST_P(AssistantCaption, NamesTheDayAndTheParticipant)
{
    // The expected title is the prefix, then the date as dd.MM.yyyy, then the participant as last
    // name, comma, first name when there is one.
    const int Patient = GetParam().MitTeilnehmer ? insertPatient(QStringLiteral("Meier"), QStringLiteral("Anna")) : 0;
    const int ID = insertTermin(Zweiter, QTime(9, 0), Zweiter, QTime(10, 0), Patient);
    auto D = open<TfmTerminassistentDlg>(ID);
    EXPECT_EQ(D->windowTitle(), QString::fromUtf8(GetParam().Titel));
}

INSTANTIATE_TEST_SUITE_P(
    , AssistantCaption,
    ::testing::Values(TTitelFall{"WithParticipant", true, "Terminassistent: 02.05.2026, Meier, Anna"},
                      TTitelFall{"WithoutParticipant", false, "Terminassistent: 02.05.2026"}),
    [](const ::testing::TestParamInfo<TTitelFall> &Info) { return std::string(Info.param.Name); });

} // namespace
