/*
 * Drives the appointment window through Qt test events and checks both what it stores and what it
 * shows, on SQLite and PostgreSQL wherever a suite is parameterized by backend. Each test inserts
 * rows through the fixture, opens the window with open(), and acts on the grid sgTerminuebersicht
 * by mouse, menu handler or a WM_DATAMESSAGE notification. It then reads the rows back with
 * lies(), keys() or plain SQL. A TTerminLauscher created before the action records the (code, ID)
 * pairs the window broadcasts, so a test can demand exactly one, two or none. Grid points come
 * from the box rectangles computed at open, from row() for quarter-hour slots, and from 18 pixels
 * per row and ColWidth(1) per day.
 */
#include "appointments/Termine.h"
#include "core/Benutzer.h"
#include "appointments/Terminplanung.h"
#include "core/StdRegistry.h"
#include "framework/BMTabSet.h"
#include "framework/Bilder.h"
#include "search/SearchDialog.h"
#include "search/SearchDialogForm.h"
#include "search/SearchEngine.h"
#include "tests/appointments/TerminFixture.h"

#include <QAction>
#include <QCalendarWidget>
#include <QLabel>
#include <QTabBar>
#include <QToolBar>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <ostream>
#include <set>
#include <string>

namespace {

// The fixed day every test builds around, a Wednesday. In the weekly views Monday is column 1, so
// Mittwoch.addDays(-2) lands in column 1, Wednesday in column 3 and Friday in column 5.
const QDate Mittwoch(2026, 5, 6);

// Adds to the appointment fixture a way to open a laid-out window and a record of which
// appointments it tried to open in the assistant.
class TermineWindow : public TerminFixture
{
protected:
    // Returns an owned, shown window already on Date and View. The caller's unique_ptr must be the
    // only owner.
    std::unique_ptr<TfmTermine> open(TTermineStates View, const QDate &Date)
    {
        auto W = std::make_unique<TfmTermine>();
        // Closing must not delete the window, because the unique_ptr deletes it and a second
        // delete would follow.
        W->setAttribute(Qt::WA_DeleteOnClose, false);
        // Replaces the real assistant so a double click or a new appointment only appends its ID
        // to Opened, which tests compare afterwards.
        W->OpenAssistant = [this](TfmTermine *, int ID) { Opened.push_back(ID); };
        W->resize(900, 700);
        W->show();
        W->ShowDate(Date);
        W->SetView(View);
        // Lets the pending layout and paint events run so the grid has its final geometry before
        // any box rectangle is computed.
        QApplication::processEvents();
        // Box rectangles (Rect) are computed only here, ahead of time. Tests read
        // FindTermin(ID)->Rect straight after open() to aim the pointer.
        W->DVObjects()->ComputeRects();
        return W;
    }
    // Grid row of a slot at or after the first hour.
    static int row(int Slot) { return 2 + Slot - 32; }

    // IDs in the order OpenAssistant was called. It stays empty unless the window asked to open an
    // appointment.
    std::vector<int> Opened;
};

// The calendar's cases that read and write appointments, on the local files
// and on the practice server.
class TermineWindowBeide : public TermineWindow, public ::testing::WithParamInterface<TBackend>
{
protected:
    // The test parameter picks the database, so each TEST_P below runs once per backend.
    TBackend backend() const override { return GetParam(); }
};

// BackendName turns the parameter into the suffix of each test name.
INSTANTIATE_TEST_SUITE_P(Backends, TermineWindowBeide, ::testing::Values(TBackend::SQLite, TBackend::PostgreSQL),
                         BackendName);

// --- dragging and sizing ---------------------------------------------------------------------------

enum class TGriff { Body, TopEdge, BottomEdge };

// One drag case: where the box is grabbed, how far the pointer moves in columns and rows, and the
// stored times expected after the release.
struct TDragCase
{
    const char *Name;
    TTermineStates View;
    // When false, the appointment is inserted with 1 as its last insert argument. The two
    // "Referenced" cases depend on that row being refused for moving and sizing.
    bool Enabled;
    TGriff Griff;
    int Spalten;  // columns to the right
    int Zeilen;   // rows down
    QDate BeginnDatum;
    QTime Beginn;
    QDate EndDatum;
    QTime Ende;
    // When false, the stored times must equal the original 9:00-10:00 and the listener must have
    // recorded nothing.
    bool Gemeldet;  // written and broadcast
};

// Lets gtest print a failing parameter by its name instead of its raw bytes.
void PrintTo(const TDragCase &C, std::ostream *Out) { *Out << C.Name; }

// Gets its fixture entirely from TermineWindow and its cases from the TDragCase values below; it
// runs only on the fixture's default backend.
class DragAndSize : public TermineWindow, public ::testing::WithParamInterface<TDragCase>
{
};

// The appointment 9:00-10:00 on Wednesday is grabbed with the left button
// after the pointer rested on it, dragged with two moves (the first starts
// the drag) and released.
TEST_P(DragAndSize, FollowsThePointerAndWritesOnRelease)
{
    const TDragCase &C = GetParam();
    // Enabled picks the last argument, so the same 9:00-10:00 box serves both the movable and the
    // referenced cases.
    const int ID = insertTermin(Mittwoch, QTime(9, 0), Mittwoch, QTime(10, 0), 0, 0, C.Enabled ? 0 : 1);
    // Created before the window opens and before the drag, so it hears whatever the release
    // broadcasts.
    TTerminLauscher Lauscher;
    auto W = open(C.View, Mittwoch);
    TTimerGrid *G = W->sgTerminuebersicht;
    PTerminData E = W->DVObjects()->FindTermin(ID);
    ASSERT_NE(E, nullptr);
    const TBox B = E->Rect;
    // The body grip is the horizontal middle, 40 pixels below the top edge. That is inside the box
    // but away from both edges, so it moves the box instead of sizing it.
    QPoint Griff((B.Left + B.Right) / 2, B.Top + 40);
    if (C.Griff == TGriff::TopEdge)
        Griff.setY(B.Top);
    else if (C.Griff == TGriff::BottomEdge)
        Griff.setY(B.Bottom - 1);
    hover(G, Griff);
    // Each row is taken as 18 pixels, one quarter hour. For example, Zeilen 2 moves 36 pixels
    // down, and 9:00-10:00 becomes 9:30-10:30 in MoveDownHalfAnHour.
    const QPoint Ziel = Griff + QPoint(C.Spalten * G->ColWidth(1), C.Zeilen * 18);
    QTest::mousePress(G, Qt::LeftButton, {}, Griff);
    QTest::mouseMove(G, Ziel);
    QTest::mouseMove(G, Ziel);
    QTest::mouseRelease(G, Qt::LeftButton, {}, Ziel);

    // Reads the row back from the database, so the check covers what was written and not only what
    // the grid shows.
    const TEinzelterminData D = lies(ID);
    EXPECT_EQ(D.BeginnDatum, C.BeginnDatum);
    EXPECT_EQ(D.BeginnUhrzeit, C.Beginn);
    EXPECT_EQ(D.EndDatum, C.EndDatum);
    EXPECT_EQ(D.EndUhrzeit, C.Ende);
    if (C.Gemeldet)
        EXPECT_EQ(Lauscher.Got, (std::vector<std::pair<int, int>>{{0x1230, ID}}));
    else
        EXPECT_TRUE(Lauscher.Got.empty());
    // Both drag states must be cleared after a release, including releases that were refused and
    // wrote nothing.
    EXPECT_EQ(W->DVObjects()->ChangedData(), nullptr) << "the drag ends with the release";
    EXPECT_FALSE(W->DVObjects()->DataChanged());
    // The window reloads after the write. The box must still be found and must carry the stored
    // begin, not the pointer's last position.
    if (PTerminData Shown = W->DVObjects()->FindTermin(ID)) {
        EXPECT_EQ(Shown->BeginnUhrzeit, C.Beginn) << "the grid shows what was stored";
        EXPECT_EQ(Shown->BeginnDatum, C.BeginnDatum);
    } else {
        ADD_FAILURE() << "the appointment left the grid";
    }
}

// The expected times follow from the grip and the offsets. Sizing the top down by 6 rows would put
// the begin at 10:30, past the 10:00 end, so nothing changes. Sizing the bottom up by 6 rows would
// end at 8:30, before the begin, and is ignored the same way.
INSTANTIATE_TEST_SUITE_P(
    Termine, DragAndSize,
    ::testing::Values(
        TDragCase{"MoveDownHalfAnHour", vsDaily, true, TGriff::Body, 0, 2, Mittwoch, QTime(9, 30), Mittwoch, QTime(10, 30), true},
        TDragCase{"MoveUpAnHour", vsWeekly, true, TGriff::Body, 0, -4, Mittwoch, QTime(8, 0), Mittwoch, QTime(9, 0), true},
        TDragCase{"MoveToTheNextDayKeepsTheTimes", vsWeekly, true, TGriff::Body, 1, 0, Mittwoch.addDays(1), QTime(9, 0),
                  Mittwoch.addDays(1), QTime(10, 0), true},
        TDragCase{"MoveTwoDaysBackAndLater", vsWorkingWeekly, true, TGriff::Body, -2, 1, Mittwoch.addDays(-2),
                  QTime(9, 15), Mittwoch.addDays(-2), QTime(10, 15), true},
        TDragCase{"SizeTheEndLonger", vsWeekly, true, TGriff::BottomEdge, 0, 2, Mittwoch, QTime(9, 0), Mittwoch,
                  QTime(10, 30), true},
        TDragCase{"SizeTheBeginEarlier", vsDaily, true, TGriff::TopEdge, 0, -2, Mittwoch, QTime(8, 30), Mittwoch,
                  QTime(10, 0), true},
        TDragCase{"BeginPastTheEndIsIgnored", vsDaily, true, TGriff::TopEdge, 0, 6, Mittwoch, QTime(9, 0), Mittwoch,
                  QTime(10, 0), false},
        TDragCase{"EndBeforeTheBeginIsIgnored", vsDaily, true, TGriff::BottomEdge, 0, -6, Mittwoch, QTime(9, 0), Mittwoch,
                  QTime(10, 0), false},
        TDragCase{"ReferencedAppointmentStays", vsDaily, false, TGriff::Body, 0, 2, Mittwoch, QTime(9, 0), Mittwoch,
                  QTime(10, 0), false},
        TDragCase{"ReferencedAppointmentHasNoEdges", vsDaily, false, TGriff::BottomEdge, 0, 2, Mittwoch, QTime(9, 0),
                  Mittwoch, QTime(10, 0), false}),
    [](const ::testing::TestParamInfo<TDragCase> &Info) { return std::string(Info.param.Name); });

// The hint label shows the participant as "surname, first name". The grid's own tooltip ends with
// the participant and the note on separate CRLF lines.
TEST_P(TermineWindowBeide, PointerRestingOnABoxShowsItsParticipant)
{
    const int Patient = insertPatient(QStringLiteral("Meier"), QStringLiteral("Anna"));
    const int ID = insertTermin(Mittwoch, QTime(9, 0), Mittwoch, QTime(10, 0), Patient, 0, 0, QStringLiteral("Nadeln"));
    auto W = open(vsDaily, Mittwoch);
    const TBox B = W->DVObjects()->FindTermin(ID)->Rect;
    hover(W->sgTerminuebersicht, QPoint(B.Left + 50, B.Top + 30));
    EXPECT_EQ(W->laHint->text(), QStringLiteral("Meier, Anna"));
    EXPECT_TRUE(W->sgTerminuebersicht->ShowHint());
    EXPECT_TRUE(W->sgTerminuebersicht->Hint().endsWith(QStringLiteral(":\r\nMeier, Anna\r\nNadeln")));
    // 40 pixels below the box's bottom is free grid, so both the label and the tooltip must clear.
    hover(W->sgTerminuebersicht, QPoint(B.Left + 50, B.Bottom + 40));
    EXPECT_TRUE(W->laHint->text().isEmpty());
    EXPECT_FALSE(W->sgTerminuebersicht->ShowHint());
}

// --- creating, opening, deleting ------------------------------------------------------------------

TEST_P(TermineWindowBeide, DoubleClickOnAFreeSlotCreatesAQuarterHourAndOpensIt)
{
    TTerminLauscher Lauscher;
    auto W = open(vsDaily, Mittwoch);
    TTimerGrid *G = W->sgTerminuebersicht;
    // row(37) is 2 + 37 - 32 = 7; slot 37 is 37 quarter hours after midnight, 9:15. Column 1 is
    // the single day in the daily view.
    const QRect Zelle = G->CellRect(1, row(37));  // 9:15
    ASSERT_FALSE(Zelle.isEmpty());
    QTest::mouseDClick(G, Qt::LeftButton, {}, Zelle.center());
    ASSERT_EQ(anzahl(), 1);
    // The new key is read as the largest ID, because the table was empty before the double click.
    const int ID = scalarData(QStringLiteral("SELECT Max(EinzelterminID) FROM Einzeltermine")).toInt();
    const TEinzelterminData D = lies(ID);
    EXPECT_EQ(D.BeginnDatum, Mittwoch);
    EXPECT_EQ(D.BeginnUhrzeit, QTime(9, 15));
    // A double click on free space creates a quarter hour: 9:15 to 9:30.
    EXPECT_EQ(D.EndUhrzeit, QTime(9, 30));
    EXPECT_EQ(D.Farbe, StandardTerminfarbe);
    // The new appointment goes straight to the assistant, and the window's own list holds it
    // without a reload.
    EXPECT_EQ(Opened, std::vector<int>{ID});
    EXPECT_EQ(Lauscher.Got, (std::vector<std::pair<int, int>>{{0x1220, ID}}));
    EXPECT_NE(W->DVObjects()->FindTermin(ID), nullptr) << "the window told itself too";
}

// The pointer rests on the box first, as in a real double click, so the click hits the appointment
// and not the free slot below it.
TEST_P(TermineWindowBeide, DoubleClickOnABoxOpensTheAssistant)
{
    const int ID = insertTermin(Mittwoch, QTime(9, 0), Mittwoch, QTime(10, 0));
    auto W = open(vsDaily, Mittwoch);
    const TBox B = W->DVObjects()->FindTermin(ID)->Rect;
    const QPoint P(B.Left + 60, B.Top + 30);
    hover(W->sgTerminuebersicht, P);
    QTest::mouseDClick(W->sgTerminuebersicht, Qt::LeftButton, {}, P);
    EXPECT_EQ(Opened, std::vector<int>{ID});
    // Opening must not create a second appointment.
    EXPECT_EQ(anzahl(), 1);
}

TEST_P(TermineWindowBeide, DeleteAsksFirstAndNoChangesNothing)
{
    const int ID = insertTermin(Mittwoch, QTime(9, 0), Mittwoch, QTime(10, 0));
    TTerminLauscher Lauscher;
    auto W = open(vsDaily, Mittwoch);
    // Deleting works on the selection, so the box is selected directly instead of by a click.
    W->DVObjects()->SetSelectedData(W->DVObjects()->FindTermin(ID));
    // Answer is the fixture's canned reply to the confirmation dialog. With mrNo the first call
    // must leave the row in place.
    Answer = mrNo;
    W->itmLoeschenClick();
    // messages holds the dialog texts shown so far. value(0) yields an empty string when none was
    // shown, so the comparison also fails in that case.
    EXPECT_EQ(messages.value(0), QStringLiteral("Termin löschen?"));
    EXPECT_EQ(anzahl(), 1);
    Answer = mrYes;
    W->itmLoeschenClick();
    EXPECT_EQ(anzahl(), 0);
    // Only the confirmed deletion is broadcast. The refused first attempt adds no entry.
    EXPECT_EQ(Lauscher.Got, (std::vector<std::pair<int, int>>{{0x1210, ID}}));
    EXPECT_EQ(W->DVObjects()->FindTermin(ID), nullptr);
    EXPECT_FALSE(W->tbtnWord->isEnabled()) << "nothing is selected any more";
}

// --- cut, copy, paste -----------------------------------------------------------------------------

class ClipboardTest : public TermineWindow, public ::testing::WithParamInterface<TBackend>
{
protected:
    TBackend backend() const override { return GetParam(); }

    // Every clipboard test starts with one selected one-hour appointment, Wednesday 9:00-10:00,
    // with a patient, flag 3 and the note "Ohr", in the weekly view.
    void SetUp() override
    {
        TermineWindow::SetUp();
        Patient = insertPatient(QStringLiteral("Meier"), QStringLiteral("Anna"));
        ID = insertTermin(Mittwoch, QTime(9, 0), Mittwoch, QTime(10, 0), Patient, 3, 0, QStringLiteral("Ohr"));
        W = open(vsWeekly, Mittwoch);
        W->DVObjects()->SetSelectedData(W->DVObjects()->FindTermin(ID));
    }
    // The window is destroyed before the base fixture tears down, so nothing is left using the
    // fixture's state.
    void TearDown() override
    {
        W.reset();
        TermineWindow::TearDown();
    }
    // Paste goes to the grid's current cell, so the cell is set first. Slot 56 is 14:00, row(56) =
    // 26.
    void pasteAt(int Col, int Slot)
    {
        W->sgTerminuebersicht->SetCurrentCell(Col, row(Slot));
        W->itmEinfuegenClick();
    }
    // All keys in ascending order. Keys[0] is the original, and later entries follow in insert
    // order as long as new keys grow.
    std::vector<int> keys()
    {
        std::vector<int> Result;
        TADOQuery Q(&module->ADOCKeloDaten());
        Q.SetSQL(QStringLiteral("SELECT EinzelterminID FROM Einzeltermine ORDER BY EinzelterminID"));
        Q.Open();
        for (Q.First(); !Q.Eof(); Q.Next())
            Result.push_back(Q.Fields(0)->AsInteger());
        return Result;
    }

    int Patient = 0;
    int ID = 0;
    std::unique_ptr<TfmTermine> W;
};

INSTANTIATE_TEST_SUITE_P(Backends, ClipboardTest, ::testing::Values(TBackend::SQLite, TBackend::PostgreSQL), BackendName);

TEST_P(ClipboardTest, CopyThenPasteTwiceMakesTwoCopiesAndKeepsTheOriginal)
{
    // Copying only records the ID; DataCut stays false, so pasting leaves the source alone.
    W->itmKopierenClick();
    EXPECT_EQ(W->DVObjects()->ClippedID(), ID);
    EXPECT_FALSE(W->DVObjects()->DataCut());
    pasteAt(5, 56);  // Friday 14:00
    pasteAt(1, 40);  // Monday 10:00
    const std::vector<int> Keys = keys();
    ASSERT_EQ(Keys.size(), 3u);
    EXPECT_EQ(Keys[0], ID);
    // A is the Friday 14:00 paste and B the Monday 10:00 paste, in the order they were made.
    const TEinzelterminData A = lies(Keys[1]), B = lies(Keys[2]);
    EXPECT_EQ(A.BeginnDatum, Mittwoch.addDays(2));
    EXPECT_EQ(A.BeginnUhrzeit, QTime(14, 0));
    // A keeps 60 minutes, so the Friday 14:00 paste ends at 15:00.
    EXPECT_EQ(A.EndUhrzeit, QTime(15, 0)) << "a copy keeps the length";
    EXPECT_EQ(A.PatientenID, Patient);
    EXPECT_EQ(A.Flag, 3);
    EXPECT_EQ(A.Notiz, QStringLiteral("Ohr"));
    EXPECT_EQ(A.Farbe, 0x00AA00);
    EXPECT_EQ(B.BeginnDatum, Mittwoch.addDays(-2));
    EXPECT_EQ(B.BeginnUhrzeit, QTime(10, 0));
    // After two pastes the clipboard still holds the original ID.
    EXPECT_EQ(W->DVObjects()->ClippedID(), ID) << "a copy can be pasted again";
    EXPECT_NE(W->DVObjects()->FindTermin(Keys[2]), nullptr);
}

TEST_P(ClipboardTest, CutThenPasteMovesWithTwoNotifications)
{
    TTerminLauscher Lauscher;
    // Cutting marks the source; the row is not removed until the paste.
    W->itmAusschneidenClick();
    EXPECT_TRUE(W->DVObjects()->DataCut());
    pasteAt(2, 48);  // Tuesday 12:00
    const std::vector<int> Keys = keys();
    ASSERT_EQ(Keys.size(), 1u);
    // A cut is carried out as a delete plus an insert, so the surviving row has a new key.
    EXPECT_NE(Keys[0], ID) << "the cut appointment is gone";
    EXPECT_EQ(lies(Keys[0]).BeginnUhrzeit, QTime(12, 0));
    // The expected order is deletion of the old ID first, then creation of the new one.
    EXPECT_EQ(Lauscher.Got, (std::vector<std::pair<int, int>>{{0x1210, ID}, {0x1220, Keys[0]}}));
    EXPECT_EQ(W->DVObjects()->ClippedID(), 0) << "a cut appointment is pasted once";
    // The popup handler recomputes which items are enabled; Einfuegen must now be off because the
    // clipboard is empty.
    W->popmnuTerminuebersichtPopup();
    EXPECT_FALSE(W->itmEinfuegen->isEnabled());
}

TEST_P(ClipboardTest, APasteLateInTheDayEndsOnTheNextDay)
{
    W->itmKopierenClick();
    // Slot 94 is 94 quarter hours, 23:30. Adding the one-hour length crosses midnight.
    pasteAt(3, 94);  // Wednesday 23:30, one hour
    const std::vector<int> Keys = keys();
    ASSERT_EQ(Keys.size(), 2u);
    const TEinzelterminData D = lies(Keys[1]);
    EXPECT_EQ(D.BeginnDatum, Mittwoch);
    EXPECT_EQ(D.BeginnUhrzeit, QTime(23, 30));
    EXPECT_EQ(D.EndDatum, Mittwoch.addDays(1));
    EXPECT_EQ(D.EndUhrzeit, QTime(0, 30));
}

TEST_P(ClipboardTest, AReferencedAppointmentIsCopiedButNeverCut)
{
    // The row is marked referenced after the window opened, so it is reloaded and reselected
    // before the menu is built.
    execData(QStringLiteral("UPDATE Einzeltermine SET Referenziert=1"));
    W->Load();
    W->DVObjects()->SetSelectedData(W->DVObjects()->FindTermin(ID));
    W->popmnuTerminuebersichtPopup();
    EXPECT_FALSE(W->itmAusschneiden->isEnabled()) << "its interview would lose its appointment";
    EXPECT_TRUE(W->itmKopieren->isEnabled());
    // The handler is also called directly, so the refusal must hold even when the disabled item is
    // bypassed.
    W->itmAusschneidenClick();
    EXPECT_EQ(W->DVObjects()->ClippedID(), 0);
}

TEST_P(ClipboardTest, TheMenuOffersWhatTheSelectionAllows)
{
    W->popmnuTerminuebersichtPopup();
    EXPECT_TRUE(W->itmAusschneiden->isEnabled());
    EXPECT_TRUE(W->itmLoeschen->isEnabled());
    // Nothing has been copied or cut yet in this test.
    EXPECT_FALSE(W->itmEinfuegen->isEnabled()) << "nothing on the clipboard";
    EXPECT_TRUE(W->itmTerminassistent->isVisible());
    EXPECT_TRUE(W->itmDiagnose->isVisible());
    EXPECT_TRUE(W->itmTherapie->isVisible());
    // The selected appointment was inserted with a flag of 3. The billing item must still stay
    // hidden for it.
    EXPECT_FALSE(W->itmRechnungswesen->isVisible()) << "no billing flag";
    // With no selection the appointment-specific items disappear, and copying has nothing to act
    // on.
    W->DVObjects()->SetSelectedData(nullptr);
    W->popmnuTerminuebersichtPopup();
    EXPECT_FALSE(W->itmKopieren->isEnabled());
    EXPECT_FALSE(W->itmTerminassistent->isVisible());
    EXPECT_FALSE(W->itmDiagnose->isVisible());
}

TEST_P(ClipboardTest, TheReceptionIsOfferedNoWayIntoTheClinicalPages)
{
    // Switches the signed-in user to the reception role. Only the role changes what the menu
    // offers.
    Benutzer::SetzeAngemeldet({3, QStringLiteral("Eva"), Benutzer::TRolle::Empfang});
    W->popmnuTerminuebersichtPopup();
    EXPECT_TRUE(W->itmTerminassistent->isVisible());
    EXPECT_FALSE(W->itmDiagnose->isVisible());
    EXPECT_FALSE(W->itmTherapie->isVisible());
    // Restores the owner login at the end, so later tests see the default user. It runs even after
    // a failed EXPECT, because EXPECT does not stop the test.
    Benutzer::SetzeAngemeldet({0, QStringLiteral("Praxisinhaber"), Benutzer::TRolle::Praxisinhaber});
}

// --- crowded and damaged data -------------------------------------------------------------------

TEST_F(TermineWindow, EveryOverlappingAppointmentIsReachableWhenLanesRunOut)
{
    std::set<int> Alle;
    // 40 identical 9:00-10:00 boxes, more than the lanes that fit in one column.
    for (int I = 0; I < 40; ++I)
        Alle.insert(insertTermin(Mittwoch, QTime(9, 0), Mittwoch, QTime(10, 0)));
    auto W = open(vsDaily, Mittwoch);
    // At 60 pixels the day column holds ten lanes. The remaining appointments must still be
    // selectable.
    W->sgTerminuebersicht->SetColWidth(1, 60);  // room for ten lanes
    std::set<int> Erreicht;
    // 60 x positions times 6 presses, 360 presses at y 140 inside the 9:00 hour. Between them
    // every one of the 40 IDs must be selected at least once.
    for (int X = 60; X < 120; ++X)
        for (int Klick = 0; Klick < 6; ++Klick) {
            W->DVMouseDown(Qt::LeftButton, {}, false, X, 140);
            if (PTerminData S = W->DVObjects()->SelectedData())
                Erreicht.insert(S->EinzelterminID);
        }
    EXPECT_EQ(Erreicht, Alle);
}

TEST_F(TermineWindow, AStoredEndBeforeItsBeginIsShownNotDropped)
{
    // The stored end lies a day before the begin. The window must still place the box and not drop
    // it.
    const int ID = insertTermin(Mittwoch, QTime(11, 0), Mittwoch.addDays(-1), QTime(8, 0));
    auto W = open(vsWeekly, Mittwoch);
    PTerminData E = W->DVObjects()->FindTermin(ID);
    ASSERT_NE(E, nullptr);
    EXPECT_EQ(E->Col, 3);
    // The box is drawn one row high in the Wednesday column, the begin's day.
    EXPECT_EQ(E->BottomRow - E->TopRow, 1);
    W->grab();  // paints without trouble
    // Hit-testing finds this box at a point inside it, so it can still be selected and opened.
    EXPECT_EQ(W->DVObjects()->TerminAt(E->Rect.Left + 40, E->Rect.Top + 5), E);
}

// --- month and calendar -------------------------------------------------------------------------

TEST_F(TermineWindow, MonthClickMovesTheDateAndDoubleClickOpensTheDay)
{
    insertTermin(QDate(2026, 5, 12), QTime(9, 0), QDate(2026, 5, 12), QTime(10, 30));
    auto W = open(vsMonthly, Mittwoch);
    TMVObjects *MV = W->MVObjects();
    // Booked returns a fraction of a day. 1.5 hours is 1.5/24, so multiplying by 24 gives back
    // 1.5.
    EXPECT_NEAR(MV->Booked(12) * 24, 1.5, 1e-9);
    const int Index = 12 - MV->MonthOffSet();
    // Index counts cells from the month grid's first cell. Seven days per row, after two fixed
    // rows.
    const QRect Zelle = W->sgTerminuebersicht->CellRect(Index % 7, Index / 7 + 2);
    ASSERT_FALSE(Zelle.isEmpty());
    // A real double click starts with a single one, which moves the date.
    QTest::mouseClick(W->sgTerminuebersicht, Qt::LeftButton, {}, Zelle.center());
    EXPECT_EQ(MV->Date(), QDate(2026, 5, 12));
    EXPECT_EQ(W->View(), vsMonthly);
    QTest::mouseDClick(W->sgTerminuebersicht, Qt::LeftButton, {}, Zelle.center());
    EXPECT_EQ(W->View(), vsDaily);
    EXPECT_EQ(W->DVObjects()->FirstDate(), QDate(2026, 5, 12));
    // The daily view is the first tab, so the tab bar follows the view.
    EXPECT_EQ(W->tabsAnsicht->currentIndex(), 0);
}

TEST_F(TermineWindow, TheCalendarWindowShowsTheChosenDayAndKeepsBookmarks)
{
    const int ID = insertTermin(QDate(2026, 7, 1), QTime(9, 0), QDate(2026, 7, 1), QTime(10, 0));
    // Bookmarks are kept in a file in the test's own directory, so every run starts with none.
    TfmTerminplanung Planung(nullptr, dir.filePath(QStringLiteral("Lesezeichen.ini")));
    Planung.setAttribute(Qt::WA_DeleteOnClose, false);
    TfmTermine *W = Planung.Termine();
    ASSERT_NE(W, nullptr);
    EXPECT_EQ(W->View(), vsDaily);
    Planung.Kalender()->setSelectedDate(QDate(2026, 7, 1));
    // Setting the date alone does not move the grid; the click handler passes it on to the window.
    Planung.mcTerminkalenderClick();
    EXPECT_EQ(W->DVObjects()->FirstDate(), QDate(2026, 7, 1));
    EXPECT_NE(W->DVObjects()->FindTermin(ID), nullptr);
    Planung.tbtnBMTerminplanungClick();
    EXPECT_EQ(Planung.Lesezeichen()->count(), 1);
    EXPECT_EQ(Planung.Lesezeichen()->Text(0), QStringLiteral("01.07.2026"));
    // A notification code selects the view, as the navigator's entries do.
    SendMessage(&Planung, WM_DATAMESSAGE, MakeWParam(MK_NONE, MA_NOTIFY), 3);
    EXPECT_EQ(W->View(), vsWeekly);
    // 1 July 2026 is a Wednesday, so the week starts on Monday 29 June.
    EXPECT_EQ(W->DVObjects()->FirstDate(), QDate(2026, 6, 29));
    Planung.tbtnBMTerminplanungClick();
    EXPECT_EQ(Planung.Lesezeichen()->count(), 0) << "the button takes the bookmark away again";
}

TEST_F(TermineWindow, ChangedRhythmRebuildsTheRows)
{
    auto W = open(vsDaily, Mittwoch);
    // 66 rows: two fixed rows plus sixteen hours from 8:00 to midnight at four quarters each.
    EXPECT_EQ(W->sgTerminuebersicht->RowCount(), 2 + 16 * 4) << "8:00 to midnight in quarters";
    AnzeigeEinstellungen().Rhythmus = 2;
    AnzeigeEinstellungen().Tagesanfang = 6;
    // The settings change alone leaves the grid as it was; this notification makes the window
    // rebuild its rows.
    SendMessage(W.get(), WM_DATAMESSAGE, MakeWParam(MK_NONE, MA_NOTIFY), NC_GRIDROWSCHANGED);
    // 38 rows: two fixed rows plus eighteen hours from 6:00 to midnight at two halves each.
    EXPECT_EQ(W->sgTerminuebersicht->RowCount(), 2 + 18 * 2) << "6:00 to midnight in halves";
    EXPECT_EQ(W->DVObjects()->RowToSlot(2), 12);
}

TEST_F(TermineWindow, ADisplayChangeAppliesImagesAndTheStatusKeyWidthAgain)
{
    TStdRegistry Settings(settingsFile);
    TBilderModule Bilder(nullptr, Settings);
    Bilder.SetDimension(dn32x32);
    auto W = open(vsDaily, Mittwoch);
    // 26 * 39 / 23 is about 44.09, which rounds up to 45.
    EXPECT_EQ(W->pnlStatusKey->width(), 45) << "26 pixels at the magnification 39/23, rounded up";
    EXPECT_EQ(W->hcbTermine->iconSize(), QSize(32, 32));
    EXPECT_FALSE(W->tbtnWord->icon().isNull());
    // 18 * 39 / 23 is about 30.52, which rounds up to 31.
    EXPECT_EQ(W->sgTerminuebersicht->DefaultRowHeight(), 31) << "18 pixels at the magnification 39/23, rounded up";
    EXPECT_EQ(W->sgTerminuebersicht->font().pointSize(), 14) << "the grid draws in the display size's font";
    // Changing the image size alone changes nothing visible in the window; the notification below
    // reapplies it.
    Bilder.SetDimension(dn16x16);
    SendMessage(W.get(), WM_DATAMESSAGE, MakeWParam(MK_NONE, MA_NOTIFY), NC_DISPLAYCHANGED);
    QApplication::processEvents();
    EXPECT_EQ(W->pnlStatusKey->width(), 26);
    EXPECT_EQ(W->hcbTermine->iconSize(), QSize(16, 16));
    // The rows take the small size's measures; there are as many as before.
    EXPECT_EQ(W->sgTerminuebersicht->DefaultRowHeight(), 18);
    EXPECT_EQ(W->sgTerminuebersicht->RowCount(), 2 + 16 * 4);
    EXPECT_EQ(W->sgTerminuebersicht->font().pointSize(), 8);
}

TEST_F(TermineWindow, TheMonthTakesTheFontOfANewDisplaySize)
{
    TStdRegistry Settings(settingsFile);
    TBilderModule Bilder(nullptr, Settings);
    auto W = open(vsMonthly, Mittwoch);
    EXPECT_EQ(W->sgTerminuebersicht->font().pointSize(), 8);
    Bilder.SetDimension(dn24x24);
    SendMessage(W.get(), WM_DATAMESSAGE, MakeWParam(MK_NONE, MA_NOTIFY), NC_DISPLAYCHANGED);
    EXPECT_EQ(W->View(), vsMonthly);
    EXPECT_EQ(W->sgTerminuebersicht->font().pointSize(), 11);
    // A display change keeps the view and the shown month; it starts again on the first of May.
    EXPECT_EQ(W->MVObjects()->FirstDate(), QDate(Mittwoch.year(), Mittwoch.month(), 1)) << "the month stays";
}

// --- searching ------------------------------------------------------------------------------------

struct TSuchFall
{
    const char *Name;
    TTermineStates View;
    const char *Muster;
    // Each call moves on to the next match after the current one.
    int Suchen;          // how often the search runs
    const char *Fund;    // the note of the appointment found, none when nothing is found
};

void PrintTo(const TSuchFall &C, std::ostream *Out) { *Out << C.Name; }

class TerminSuche : public TermineWindow, public ::testing::WithParamInterface<TSuchFall>
{
};

// Wednesday: Schulz 8:00 "Erstgespräch", Meier 9:00 "Nadeln", Meier over
// midnight 22:00-01:00 "Nachtdienst"; Thursday: Meier 10:00 "Rückenschmerz".
TEST_P(TerminSuche, FindsTheAppointmentByParticipantOrNote)
{
    const TSuchFall &C = GetParam();
    const int Meier = insertPatient(QStringLiteral("Meier"), QStringLiteral("Anna"));
    const int Schulz = insertPatient(QStringLiteral("Schulz"), QStringLiteral("Bernd"));
    insertTermin(Mittwoch, QTime(8, 0), Mittwoch, QTime(8, 30), Schulz, 0, 0, QStringLiteral("Erstgespräch"));
    insertTermin(Mittwoch, QTime(9, 0), Mittwoch, QTime(10, 0), Meier, 0, 0, QStringLiteral("Nadeln"));
    insertTermin(Mittwoch, QTime(22, 0), Mittwoch.addDays(1), QTime(1, 0), Meier, 0, 0, QStringLiteral("Nachtdienst"));
    insertTermin(Mittwoch.addDays(1), QTime(10, 0), Mittwoch.addDays(1), QTime(11, 0), Meier, 0, 0,
                 QStringLiteral("Rückenschmerz"));
    // Answer is the reply to the end-of-calendar question, so a search past the last match stops
    // instead of starting over.
    Answer = mrNo;  // no wrap-around at the end

    TfmTerminplanung Planung(nullptr, dir.filePath(QStringLiteral("Suche.ini")));
    Planung.setAttribute(Qt::WA_DeleteOnClose, false);
    Planung.resize(1000, 700);
    Planung.show();
    TfmTermine *W = Planung.Termine();
    // The search runs over the dates the calendar chose, so Wednesday is picked before the view
    // changes.
    Planung.Kalender()->setSelectedDate(Mittwoch);
    Planung.mcTerminkalenderClick();
    W->SetView(C.View);
    QApplication::processEvents();

    // Exactly one search region is registered, named "Termine", covering the grid with one item.
    ASSERT_EQ(Planung.Suchdialog()->SearchRegions().size(), 1);
    const TSearchRegion *Region = Planung.Suchdialog()->SearchRegions().first().second;
    EXPECT_EQ(Planung.Suchdialog()->SearchRegions().first().first, QStringLiteral("Termine"));
    EXPECT_EQ(Region->Control(), W->sgTerminuebersicht);
    ASSERT_EQ(Region->Items().size(), 1);
    EXPECT_EQ(Region->Items().first().first, QStringLiteral("Übersicht"));

    TSearchEngine *Engine = Planung.SearchEngine();
    // A zero interval keeps each Search call from waiting on input.
    Engine->SetInputPollInterval(std::chrono::milliseconds(0));
    // Only the appointment grid is searched, so a match elsewhere cannot be selected.
    Engine->ClearSearchControls();
    Engine->AddSearchControl(W->sgTerminuebersicht);
    Engine->SetSearchPattern(QString::fromUtf8(C.Muster));
    for (int K = 0; K < C.Suchen; ++K)
        Engine->Search(Region->Container());

    const TTerminData *Gewaehlt = W->DVObjects()->SelectedData();
    if (!C.Fund) {
        EXPECT_EQ(Gewaehlt, nullptr);
        // A search with no match must end with a message and no selection.
        EXPECT_FALSE(messages.isEmpty()) << "the end of the calendar is reported";
        return;
    }
    ASSERT_NE(Gewaehlt, nullptr);
    EXPECT_EQ(Gewaehlt->Notiz, QString::fromUtf8(C.Fund));
    EXPECT_TRUE(W->tbtnWord->isEnabled()) << "the tool bar follows the selection";
    // The first row of the box is in view, scrolled there if need be.
    int Zeile = -1;
    // Scans the non-fixed rows for the one whose slot is the box's first slot.
    for (int R = W->sgTerminuebersicht->FixedRows(); R < W->sgTerminuebersicht->RowCount() && Zeile < 0; ++R)
        if (W->DVObjects()->RowToSlot(R) == Gewaehlt->TopRow)
            Zeile = R;
    ASSERT_GE(Zeile, 0);
    // A non-empty cell rectangle means that row is on screen.
    EXPECT_FALSE(W->sgTerminuebersicht->CellRect(Gewaehlt->Col, Zeile).isEmpty());
}

// Working week: Meier matches Nadeln, then the night shift, then Rückenschmerz on Thursday. The
// night shift's part after midnight must not count as a fourth match. The month view shows no
// boxes, so even a known name selects nothing.
INSTANTIATE_TEST_SUITE_P(
    , TerminSuche,
    ::testing::Values(TSuchFall{"ParticipantInTheDay", vsDaily, "Schulz", 1, "Erstgespräch"},
                      TSuchFall{"FirstOfTwoForTheSameParticipant", vsDaily, "Meier", 1, "Nadeln"},
                      TSuchFall{"NextFindsTheSecond", vsDaily, "Meier", 2, "Nachtdienst"},
                      TSuchFall{"AnAppointmentOverMidnightIsMetOnce", vsWorkingWeekly, "Meier", 3, "Rückenschmerz"},
                      TSuchFall{"FirstNameFindsToo", vsWeekly, "Anna", 1, "Nadeln"},
                      TSuchFall{"WordOfTheNote", vsWeekly, "Rücken", 1, "Rückenschmerz"},
                      TSuchFall{"NobodyOfThatName", vsWeekly, "Krause", 1, nullptr},
                      TSuchFall{"TheMonthShowsNoBoxes", vsMonthly, "Meier", 1, nullptr}),
    [](const ::testing::TestParamInfo<TSuchFall> &Info) { return std::string(Info.param.Name); });

} // namespace
