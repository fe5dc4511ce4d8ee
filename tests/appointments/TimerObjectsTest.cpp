/*
 * Tests for the appointment grid objects. The day-view fixture sets the global display settings
 * and sizes a grid. Each test then loads appointments through the view's fixed sequence and checks
 * quarter-hour rows, pixel boxes, hit testing and patient notifications. The month-view tests
 * check how cells map to days and how much time each day has booked. Parameterized cases print
 * only their Name, which gtest also uses for the generated test names.
 */
#include "appointments/TimerObjects.h"
#include "core/AnzeigeEinstellungen.h"
#include "framework/KeloCursors.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

// The fixed display date. The weekly assertions rely on its week running from Monday 4 May to
// Sunday 10 May.
const QDate Mittwoch(2026, 5, 6);

// Builds one appointment with a fixed participant name, so the rename test can tell a renamed
// entry from an untouched one. Flag and Enabled default to no glyphs and an enabled entry.
TTerminData Termin(int ID, const QDate &Beginn, QTime Von, const QDate &Ende, QTime Bis, int Flag = 0, bool Enabled = true)
{
    TTerminData D;
    D.EinzelterminID = ID;
    D.BeginnDatum = Beginn;
    D.BeginnUhrzeit = Von;
    D.EndDatum = Ende;
    D.EndUhrzeit = Bis;
    D.Flag = Flag;
    D.Enabled = Enabled;
    D.Teilnehmer = QStringLiteral("Meier, Anna");
    return D;
}

// A daily view whose only day column is 200 pixels wide and whose client
// area shows all 64 quarter-hour rows from 8:00 to midnight (R = 4, first hour 8).
class DayViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The settings object is shared, so the original is kept here and restored in TearDown.
        // Otherwise the rhythm of 4 and the first hour of 8 would carry over into later tests.
        Alt = AnzeigeEinstellungen();
        AnzeigeEinstellungen().Rhythmus = 4;
        AnzeigeEinstellungen().Tagesanfang = 8;
        // Row height 18 and two fixed rows put the top of the time area at y 36, and each quarter
        // hour adds 18. For example, 9:00 is row 4, at y 36 + 4·18 = 108.
        Grid.SetDefaultColWidth(60);
        Grid.SetDefaultRowHeight(18);
        // 1800 pixels tall, so all 64 time rows (1152 pixels) fit without scrolling.
        Grid.resize(300, 1800);
        DV.SetDate(Mittwoch);
        DV.SetView(vsDaily);
        // Widened after SetView has laid out the columns for the view. The day column then spans x
        // 60 to 259, behind the 60-pixel time column.
        Grid.SetColWidth(1, 200);
    }
    void TearDown() override { AnzeigeEinstellungen() = Alt; }

    // Loads appointments in the order the view uses: columns are prepared before entries are
    // added, and entries are arranged before their rectangles are computed. TerminAt and HitTest
    // read those rectangles.
    void Load(std::initializer_list<TTerminData> Termine)
    {
        DV.ClearTermine();
        DV.PrepareColumns();
        for (const TTerminData &D : Termine)
            DV.AddTerminData(D);
        DV.ArrangeTermine();
        DV.ComputeRects();
    }

    TAnzeigeEinstellungen Alt;
    TTimerGrid Grid;
    TDVObjects DV{&Grid};
};

TEST_F(DayViewTest, SetsUpTheGridForTheView)
{
    EXPECT_EQ(Grid.ColCount(), 2);
    // 66 rows: 16 hours from 8:00 at four rows each, plus the two fixed header rows.
    EXPECT_EQ(Grid.RowCount(), 16 * 4 + 2) << "8:00 to midnight";
    EXPECT_EQ(Grid.FixedRows(), 2);
    EXPECT_EQ(Grid.FixedCols(), 1);
    EXPECT_EQ(DV.FirstDate(), Mittwoch);
    EXPECT_EQ(DV.LastDate(), Mittwoch);
    EXPECT_EQ(DV.Top(), 36);
    EXPECT_EQ(DV.ViewHeight(), 64 * 18);
    // The weekly view has one time column plus seven day columns.
    DV.SetView(vsWeekly);
    EXPECT_EQ(Grid.ColCount(), 8);
    EXPECT_EQ(DV.FirstDate(), QDate(2026, 5, 4)) << "the week starts on Monday";
    EXPECT_EQ(DV.LastDate(), QDate(2026, 5, 10));
    DV.SetView(vsWorkingWeekly);
    EXPECT_EQ(DV.LastDate(), QDate(2026, 5, 8));
    DV.SetView(vsMonthly);
    // Asking a day-view object for the month view leaves the previous view in place.
    EXPECT_EQ(DV.View(), vsWorkingWeekly) << "the month is not a day view";
}

// One probe: the pointer position, the expected appointment ID, the action and the cursor. The
// cursor is compared as a plain int, so the sizing cases give -7 directly.
struct THitCase
{
    const char *Name;
    int X;
    int Y;
    int ExpectedID;  // 0 = none
    TMouseActionStates Action;
    int Cursor;
};

// gtest calls this to print a parameter; only the case name is printed.
void PrintTo(const THitCase &C, std::ostream *Out) { *Out << C.Name; }

class HitTestAtBorders : public DayViewTest, public ::testing::WithParamInterface<THitCase>
{
};

// Appointment 1: 9:00-10:00 with diagnosis and billing glyphs, enabled; its
// box is x 60 … 256 (right edge 257 outside), y 108 … 179 (bottom 180 outside).
// Appointment 2: 12:00-13:00, referenced (cannot be sized), y 324 … 395.
TEST_P(HitTestAtBorders, FindsTheBoxAndTheActionUnderThePointer)
{
    Load({Termin(1, Mittwoch, QTime(9, 0), Mittwoch, QTime(10, 0), 1 | 4),
          Termin(2, Mittwoch, QTime(12, 0), Mittwoch, QTime(13, 0), 0, false)});
    const THitCase &C = GetParam();
    // The found entry is passed to HitTest, and Action() is read after that call, so each case
    // checks the action as it stands after HitTest.
    PTerminData Entry = DV.TerminAt(C.X, C.Y);
    EXPECT_EQ(Entry ? Entry->EinzelterminID : 0, C.ExpectedID);
    EXPECT_EQ(DV.HitTest(C.X, C.Y, Entry), C.Cursor);
    EXPECT_EQ(DV.Action(), C.Action);
}

// The y values probe the box edges: 107 is one line above the top at 108, 179 is the last row and
// 180 is the first row of 10:00. The x pairs 59/60 and 256/257 probe the left and right edges. The
// diagnosis glyph reaches x 82, and the billing glyph lies lower in the same column.
INSTANTIATE_TEST_SUITE_P(
    Termine, HitTestAtBorders,
    ::testing::Values(
        THitCase{"LineAboveTheBoxSizesTheBegin", 100, 107, 1, maSizeBegin, -7},
        THitCase{"TwoAboveTheBoxIsFree", 100, 106, 0, maNone, 0},
        THitCase{"TopRowSizesTheBegin", 100, 109, 1, maSizeBegin, -7},
        THitCase{"LastRowSizesTheEnd", 100, 179, 1, maSizeEnd, -7},
        THitCase{"BottomEdgeIsOutside", 100, 180, 0, maNone, 0},
        THitCase{"LeftEdgeIsInside", 60, 140, 1, maLocate, KeloCursors::crTerminDate},
        THitCase{"LeftOfTheBoxIsTheTimeColumn", 59, 140, 0, maNone, 0},
        THitCase{"RightEdgeIsOutside", 257, 140, 0, maNone, 0},
        THitCase{"LastPixelInside", 256, 140, 1, maLocate, KeloCursors::crTerminDate},
        THitCase{"FirstGlyphIsDiagnosis", 70, 115, 1, maDiagnosis, KeloCursors::crTerminDiagnosis},
        THitCase{"SecondGlyphIsBillingWithoutTreatment", 70, 130, 1, maBilling, KeloCursors::crTerminBilling},
        THitCase{"BelowTheGlyphsIsTheBody", 70, 150, 1, maLocate, KeloCursors::crTerminDate},
        THitCase{"RightOfTheGlyphColumnIsTheBody", 83, 115, 1, maLocate, KeloCursors::crTerminDate},
        THitCase{"GlyphColumnLastPixel", 82, 115, 1, maDiagnosis, KeloCursors::crTerminDiagnosis},
        THitCase{"ReferencedBoxCannotBeSized", 100, 324, 2, maLocate, KeloCursors::crTerminDate},
        THitCase{"ReferencedBoxBottomCannotBeSized", 100, 395, 2, maLocate, KeloCursors::crTerminDate}),
    [](const ::testing::TestParamInfo<THitCase> &Info) { return std::string(Info.param.Name); });

// The day runs from its first hour to midnight: what begins earlier shows
// its part from the first hour on, and what lies wholly before it stands in
// the first row instead of being hidden. Nothing reappears after 23:00.
TEST_F(DayViewTest, AnAppointmentBeforeTheFirstHourIsShownFromTheFirstRowOnly)
{
    // Entry 1 starts an hour before the first hour of 8:00; entry 2 ends before 8:00.
    Load({Termin(1, Mittwoch, QTime(7, 0), Mittwoch, QTime(9, 0)),
          Termin(2, Mittwoch, QTime(6, 0), Mittwoch, QTime(6, 30))});
    PTerminData Frueh = DV.FindTermin(1), Ganz = DV.FindTermin(2);
    ASSERT_NE(Frueh, nullptr);
    ASSERT_NE(Ganz, nullptr);
    // Clipped cuts the stored rectangle to the time area, whose top is 36; the unclipped top of
    // entry 1 is not checked.
    EXPECT_EQ(DV.Clipped(Frueh->Rect).Top, 36) << "cut at the first time row";
    EXPECT_EQ(Frueh->Rect.Bottom, 36 + 4 * 18) << "ends at 9:00";
    EXPECT_EQ(Ganz->Rect.Top, 36);
    EXPECT_EQ(Ganz->Rect.Bottom, 36 + 18) << "one row at the top";
    // Y starts at row 60 (23:00, y 1116) and steps by 6 to the end of the rows, so an early entry
    // must not also show at the bottom.
    for (int Y = 36 + 60 * 18; Y < DV.RowsEnd(); Y += 6)
        EXPECT_EQ(DV.TerminAt(100, Y), nullptr) << "the last hour is free, y " << Y;
}

TEST_F(DayViewTest, AMultiDayAppointmentFillsEveryColumnItTouches)
{
    DV.SetView(vsWeekly);
    // Tuesday 14:00 to Thursday 10:00. In the weekly view column 1 is Monday 4 May, so the entry
    // touches columns 2 to 4.
    Load({Termin(1, QDate(2026, 5, 5), QTime(14, 0), QDate(2026, 5, 7), QTime(10, 0))});
    ASSERT_EQ(DV.Column(2).size(), 1u);
    ASSERT_EQ(DV.Column(3).size(), 1u);
    ASSERT_EQ(DV.Column(4).size(), 1u);
    EXPECT_EQ(DV.Column(1).size(), 0u);
    // TopRow and BottomRow count quarter hours from midnight, not from the first hour: 14:00 is
    // 14·4 = 56, a full day ends at 96, and 10:00 is 40.
    EXPECT_EQ(DV.Column(2)[0]->TopRow, 56);
    EXPECT_EQ(DV.Column(2)[0]->BottomRow, 96);
    EXPECT_EQ(DV.Column(3)[0]->TopRow, 0);
    EXPECT_EQ(DV.Column(3)[0]->BottomRow, 96);
    EXPECT_EQ(DV.Column(4)[0]->TopRow, 0);
    EXPECT_EQ(DV.Column(4)[0]->BottomRow, 40);
    int C1 = 0, C2 = 0;
    // Asked about the Tuesday piece, TerminColumns reports the first and last column of the whole
    // span.
    DV.TerminColumns(*DV.Column(2)[0], C1, C2);
    EXPECT_EQ(C1, 2);
    EXPECT_EQ(C2, 4);
}

TEST_F(DayViewTest, AStoredEndBeforeTheBeginIsShownAsOneSlotNotDropped)
{
    Load({Termin(1, Mittwoch, QTime(10, 0), Mittwoch.addDays(-3), QTime(9, 0))});
    PTerminData E = DV.FindTermin(1);
    ASSERT_NE(E, nullptr);
    // Begin 10:00 gives row 40, and the end becomes the next quarter hour, row 41, so the entry
    // keeps a hittable box.
    EXPECT_EQ(E->TopRow, 40);
    EXPECT_EQ(E->BottomRow, 41);
    EXPECT_EQ(DV.TerminAt(100, E->Rect.Top + 5), E);
}

TEST_F(DayViewTest, RemovingAndRenamingFollowTheNotifications)
{
    DV.SetView(vsWeekly);
    TTerminData A = Termin(1, QDate(2026, 5, 5), QTime(9, 0), QDate(2026, 5, 6), QTime(10, 0));
    A.PatientenID = 4;
    TTerminData B = Termin(2, QDate(2026, 5, 5), QTime(9, 0), QDate(2026, 5, 5), QTime(10, 0));
    B.PatientenID = 5;
    Load({A, B});
    // Entry 1 is selected so that removing it below shows that the selection is cleared as well.
    DV.SetSelectedData(DV.FindTermin(1));
    TPatientenData P;
    P.PatientenID = 5;
    P.Nachname = QStringLiteral("Neu");
    P.Vorname = QStringLiteral("Name");
    // Only entries with PatientenID 5 take the new name, written as surname, comma, first name.
    DV.RenamePatient(P);
    EXPECT_EQ(DV.FindTermin(2)->Teilnehmer, QStringLiteral("Neu, Name"));
    EXPECT_EQ(DV.FindTermin(1)->Teilnehmer, QStringLiteral("Meier, Anna"));
    // Removes every entry of patient 4, which here is only the selected two-day entry 1.
    DV.RemovePatientTermine(4);
    EXPECT_EQ(DV.SelectedData(), nullptr) << "the selection goes with its entries";
    EXPECT_EQ(DV.FindTermin(1), nullptr);
    EXPECT_EQ(DV.EntryCount(), 1);
    DV.RemoveTermin(2);
    EXPECT_EQ(DV.EntryCount(), 0);
}

// --- month --------------------------------------------------------------------------------------

class MonthViewTest : public ::testing::Test
{
protected:
    TTimerGrid Grid;
    TMVObjects MV{&Grid};
};

TEST_F(MonthViewTest, AddsTheBookedTimeOfEveryDay)
{
    // Any day of March selects the whole month, as FirstDate and LastDate show.
    MV.SetDate(QDate(2026, 3, 18));  // 1 March 2026 is a Sunday
    MV.SetView(vsMonthly);
    EXPECT_EQ(Grid.ColCount(), 7);
    // Eight rows: the month header row, the weekday row and six week rows.
    EXPECT_EQ(Grid.RowCount(), 8);
    // With Monday in column 0, the asserted days fit (row − 2)·7 + col + MonthOffSet. So (6, 2)
    // gives 0 + 6 − 5 = 1 and (1, 7) gives 35 + 1 − 5 = 31. (2, 7) would give 32 and reads as 0.
    EXPECT_EQ(MV.MonthOffSet(), -5);
    EXPECT_EQ(MV.CellDay(6, 2), 1);
    EXPECT_EQ(MV.CellDay(5, 2), 0) << "six empty cells before the first";
    EXPECT_EQ(MV.CellDay(1, 7), 31);
    EXPECT_EQ(MV.CellDay(2, 7), 0);
    EXPECT_EQ(MV.FirstDate(), QDate(2026, 3, 1));
    EXPECT_EQ(MV.LastDate(), QDate(2026, 3, 31));
    MV.AddTerminData(Termin(1, QDate(2026, 3, 3), QTime(9, 0), QDate(2026, 3, 3), QTime(10, 30)));
    MV.AddTerminData(Termin(2, QDate(2026, 3, 3), QTime(14, 0), QDate(2026, 3, 3), QTime(14, 15)));
    MV.AddTerminData(Termin(3, QDate(2026, 3, 10), QTime(22, 0), QDate(2026, 3, 11), QTime(2, 0)));
    // From February into March: only its March part counts.
    MV.AddTerminData(Termin(4, QDate(2026, 2, 28), QTime(22, 0), QDate(2026, 3, 1), QTime(1, 0)));
    // Booked is a fraction of a day: day 3 holds 90 + 15 = 105 minutes. Entry 3 is split at
    // midnight into two hours on the 10th and two on the 11th.
    EXPECT_NEAR(MV.Booked(3) * 24 * 60, 105, 1e-6);
    EXPECT_NEAR(MV.Booked(10) * 24, 2, 1e-9);
    EXPECT_NEAR(MV.Booked(11) * 24, 2, 1e-9);
    EXPECT_NEAR(MV.Booked(1) * 24, 1, 1e-9);
    EXPECT_EQ(MV.Booked(28), 0.0) << "February's 28th is not March's";
    // Day 3 sits in column 1, row 3: 7 + 1 − 5 = 3.
    EXPECT_FALSE(Grid.Cell(1, 3).isEmpty()) << "day 3 (a Tuesday) holds its booked time as text";
    // Clearing drops both the booked times and the cell texts.
    MV.ClearTermine();
    EXPECT_EQ(MV.Booked(3), 0.0);
    EXPECT_TRUE(Grid.Cell(1, 3).isEmpty());
}

TEST_F(MonthViewTest, HeaderTextsNameTheMonthAndTheWeekdaysMondayFirst)
{
    MV.SetDate(QDate(2026, 6, 1));
    MV.SetView(vsMonthly);
    QString Text;
    MV.GetCellText(3, 0, Text);
    // The expected texts come from the default QLocale, so the check holds in any locale. The
    // month name stands in header row 0 at column 3, and column 0 stays empty.
    EXPECT_EQ(Text, QLocale().standaloneMonthName(6) + QStringLiteral(" 2026"));
    MV.GetCellText(0, 0, Text);
    EXPECT_TRUE(Text.isEmpty());
    MV.GetCellText(0, 1, Text);
    EXPECT_EQ(Text, QLocale().dayName(1, QLocale::ShortFormat));
    MV.GetCellText(6, 1, Text);
    EXPECT_EQ(Text, QLocale().dayName(7, QLocale::ShortFormat));
    MV.GetCellText(0, 2, Text);
    // 1 June 2026 is a Monday, so day 1 opens the first week row at column 0.
    EXPECT_EQ(Text, QStringLiteral("1"));
}

} // namespace
