/*
 * Checks the layout arithmetic of the appointment grid. It covers rounding times to slots of R per
 * hour, the rows an appointment covers, and the mapping from grid rows to slots. It also checks
 * the lanes ArrangeColumn gives overlapping entries, the pixel boxes BoxRect draws, the repair of
 * bad begin and end values, the first column of a month, and the exceptions of the abstract
 * TTimerObjects. Most suites are tables: each case struct carries a Name, which PrintTo prints and
 * which also becomes the test name, and a single TEST_P runs each row.
 */
#include "appointments/TerminLayout.h"
#include "appointments/TimerObjects.h"
#include "core/AnzeigeEinstellungen.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

using namespace TerminRaster;

namespace {

// Accepts a time with or without seconds. Any other text gives an invalid QTime.
QTime T(const char *Text)
{
    QTime Time = QTime::fromString(QString::fromLatin1(Text), QStringLiteral("H:mm:ss"));
    if (!Time.isValid())
        Time = QTime::fromString(QString::fromLatin1(Text), QStringLiteral("H:mm"));
    return Time;
}

const QDate Tag(2026, 5, 6);

// --- slots ----------------------------------------------------------------------------------

struct TSlotCase
{
    const char *Name;
    const char *Zeit;
    int R;
    int Slot;
};

void PrintTo(const TSlotCase &C, std::ostream *Out) { *Out << C.Name; }

class TimeToSlotTest : public ::testing::TestWithParam<TSlotCase>
{
};

// A slot is the time in hours times R, rounded to the nearest integer, with exact halves going to
// the even one. At R = 4, 10:07:30 is 40.5 and gives 40, 10:22:30 is 41.5 and gives 42, and 23:59
// gives 96, one past the day's last slot.
TEST_P(TimeToSlotTest, RoundsToTheNearestSlotHalvesToEven)
{
    EXPECT_EQ(TimeToSlot(Tageszeit(T(GetParam().Zeit)), GetParam().R), GetParam().Slot);
}

INSTANTIATE_TEST_SUITE_P(
    Termine, TimeToSlotTest,
    ::testing::Values(TSlotCase{"Midnight", "0:00", 4, 0}, TSlotCase{"TenOClock", "10:00", 4, 40},
                      TSlotCase{"FiveMinutesRoundDown", "10:05", 4, 40}, TSlotCase{"TenMinutesRoundUp", "10:10", 4, 41},
                      TSlotCase{"HalfSlotToEvenBelow", "10:07:30", 4, 40},
                      TSlotCase{"HalfSlotToEvenAbove", "10:22:30", 4, 42},
                      TSlotCase{"HalfHourRhythm", "10:44", 2, 21}, TSlotCase{"HourlyRhythm", "23:31", 1, 24},
                      TSlotCase{"LastMinute", "23:59", 4, 96}),
    [](const ::testing::TestParamInfo<TSlotCase> &Info) { return std::string(Info.param.Name); });

struct TSlotRowsCase
{
    const char *Name;
    const char *Beginn;
    const char *Ende;
    int Top;
    int Bottom;
};

void PrintTo(const TSlotRowsCase &C, std::ostream *Out) { *Out << C.Name; }

class SlotRowsTest : public ::testing::TestWithParam<TSlotRowsCase>
{
};

// Top and Bottom come back through the reference arguments. In every case below, Bottom is at
// least Top + 1, so even a zero-length appointment at 9:00 covers slots 36 to 37.
TEST_P(SlotRowsTest, EveryAppointmentCoversAtLeastOneSlot)
{
    int Top = 0, Bottom = 0;
    SlotRows(Tageszeit(T(GetParam().Beginn)), Tageszeit(T(GetParam().Ende)), 4, Top, Bottom);
    EXPECT_EQ(Top, GetParam().Top);
    EXPECT_EQ(Bottom, GetParam().Bottom);
}

INSTANTIATE_TEST_SUITE_P(
    Termine, SlotRowsTest,
    ::testing::Values(
        // The end lies nearer the next slot boundary: widened downwards.
        TSlotRowsCase{"FiveMinutesExtendDown", "10:00", "10:05", 40, 41},
        // 10:10-10:14 rounds to slot 41 at both ends; the start is further
        // from 10:15 than the end, so the box grows upwards.
        TSlotRowsCase{"FourMinutesExtendUp", "10:10", "10:14", 40, 41},
        TSlotRowsCase{"ZeroLength", "9:00", "9:00", 36, 37},
        TSlotRowsCase{"WholeHour", "9:00", "10:00", 36, 40}),
    [](const ::testing::TestParamInfo<TSlotRowsCase> &Info) { return std::string(Info.param.Name); });

TEST(RowToSlotTest, RowsRunFromTheFirstHourToMidnightInOrder)
{
    // With the first hour 8 and R = 4 there are (24 - 8) * 4 = 64 time rows. Here the first time
    // row is row 2, which maps to slot 8 * 4 = 32, and the last row (65) maps to 95.
    EXPECT_EQ(ZeitZeilen(8, 4), 64);
    EXPECT_EQ(RowToSlot(2, 2, 8, 4), 32);
    EXPECT_EQ(RowToSlot(2 + 63, 2, 8, 4), 95) << "the last row is the last quarter before midnight";
    EXPECT_EQ(RowToSlot(2, 2, 0, 4), 0);
    EXPECT_EQ(ZeitZeilen(0, 2), 48);
    // For each combination, the rows must map to consecutive slots with no gap or repeat, starting
    // at H0 * R and ending at 24 * R - 1.
    for (int H0 : {0, 5, 8, 23})
        for (int R : {1, 2, 4, 6}) {
            int Vorher = -1;
            for (int Row = 2; Row < 2 + ZeitZeilen(H0, R); ++Row) {
                const int Slot = RowToSlot(Row, 2, H0, R);
                EXPECT_EQ(Slot, Vorher < 0 ? H0 * R : Vorher + 1) << "H0 " << H0 << ", R " << R << ", row " << Row;
                Vorher = Slot;
            }
            EXPECT_EQ(Vorher, 24 * R - 1) << "H0 " << H0 << ", R " << R;
        }
}

TEST(UhrzeitTest, TheEndOfTheDayIsItsLastMillisecond)
{
    // 1.0 is the whole day and maps to its last millisecond rather than to the next midnight, and
    // values below 0 clamp to midnight. The end of the day therefore still lands in slot 96 at R =
    // 4.
    EXPECT_EQ(Uhrzeit(1.0), QTime(23, 59, 59, 999));
    EXPECT_EQ(Uhrzeit(0.5), QTime(12, 0));
    EXPECT_EQ(Uhrzeit(-0.1), QTime(0, 0));
    EXPECT_EQ(TimeToSlot(Tageszeit(Uhrzeit(1.0)), 4), 96);
}

// --- lanes and boxes ----------------------------------------------------------------------------

struct TEingabe
{
    const char *Beginn;
    const char *Ende;
    int PatientenID = 0;
};

struct TLane
{
    int SCol;
    int SColCount;
    int SColPeriod;
};

struct TLaneCase
{
    const char *Name;
    std::vector<TEingabe> Termine;
    std::vector<TLane> Lanes;  // in input order
    std::vector<TBox> Boxes;   // in input order; empty = not checked
};

void PrintTo(const TLaneCase &C, std::ostream *Out) { *Out << C.Name; }

class LaneLayoutTest : public ::testing::TestWithParam<TLaneCase>
{
};

// Column 1 is 100 pixels wide behind a time column of 60; rows are 18
// pixels, R = 4, the first hour 8, the first time row at y = 36.
TEST_P(LaneLayoutTest, AssignsLanesAndBoxes)
{
    // A worked box for 9:00 to 10:00: it covers slots 36 to 40, and slot 32 sits at y = 36, so Top
    // = 36 + 4 * 18 = 108 and Bottom = 36 + 8 * 18 = 180. One lane spans x 60 to 157, two lanes
    // run 60 to 107 and 110 to 157, and three run 60 to 90, 93 to 123 and 126 to 156.
    const TLaneCase &Case = GetParam();
    // Daten is sized before any pointer into it is taken, and it is never resized afterwards, so
    // the pointers in Spalte stay valid.
    std::vector<TTerminData> Daten(Case.Termine.size());
    std::vector<PTerminData> Spalte;
    for (size_t I = 0; I < Case.Termine.size(); ++I) {
        TTerminData &D = Daten[I];
        D.EinzelterminID = int(I) + 1;
        D.PatientenID = Case.Termine[I].PatientenID;
        D.BeginnDatum = D.EndDatum = Tag;
        D.BeginnUhrzeit = T(Case.Termine[I].Beginn);
        D.EndUhrzeit = T(Case.Termine[I].Ende);
        // Each entry is placed in the day at R = 4 and put into column 1. Only then is the whole
        // column arranged at once.
        PlaceInDay(D, Tag, 4);
        D.Col = 1;
        Spalte.push_back(&D);
    }
    // ArrangeColumn fills SCol, SColCount and SColPeriod of each entry, and the expected triples
    // are compared in input order.
    ArrangeColumn(Spalte);
    TGeometry G;
    G.W0 = 60;
    G.W1 = 100;
    for (size_t I = 0; I < Daten.size(); ++I) {
        SCOPED_TRACE(testing::Message() << "appointment " << I + 1);
        EXPECT_EQ(Daten[I].SCol, Case.Lanes[I].SCol);
        EXPECT_EQ(Daten[I].SColCount, Case.Lanes[I].SColCount);
        EXPECT_EQ(Daten[I].SColPeriod, Case.Lanes[I].SColPeriod);
        // Cases with an empty Boxes list check only the lanes.
        if (!Case.Boxes.empty()) {
            const TBox B = BoxRect(Daten[I], 100, G);
            EXPECT_EQ(B.Left, Case.Boxes[I].Left);
            EXPECT_EQ(B.Top, Case.Boxes[I].Top);
            EXPECT_EQ(B.Right, Case.Boxes[I].Right);
            EXPECT_EQ(B.Bottom, Case.Boxes[I].Bottom);
        }
    }
}

// Worked rows: the two short entries both fall in slots 40 to 41, so y runs 180 to 198. For the
// entry before the first hour, 7:00 is slot 28, four slots above 32, so Top = 36 - 4 * 18 = -36.
INSTANTIATE_TEST_SUITE_P(
    Termine, LaneLayoutTest,
    ::testing::Values(
        TLaneCase{"SingleAppointmentFullWidth", {{"9:00", "10:00"}}, {{0, 1, 1}}, {{60, 108, 157, 180}}},
        // The first is stopped by the second, which overlaps it in lane 1.
        TLaneCase{"LongOneStoppedByTheOverlap",
                  {{"9:00", "11:00"}, {"9:30", "10:00"}, {"10:00", "10:30"}},
                  {{0, 2, 1}, {1, 2, 1}, {1, 2, 1}},
                  {{60, 108, 107, 252}, {110, 144, 157, 180}, {110, 180, 157, 216}}},
        // Entries that only touch share lane 0 at full width.
        TLaneCase{"TouchingShareTheLane",
                  {{"9:00", "10:00"}, {"10:00", "11:00"}},
                  {{0, 1, 1}, {0, 1, 1}},
                  {{60, 108, 157, 180}, {60, 180, 157, 252}}},
        // A neighbour that only touches does not narrow the box below it.
        TLaneCase{"TouchingNeighbourDoesNotNarrow",
                  {{"9:00", "10:00"}, {"9:00", "10:00"}, {"10:00", "11:00"}},
                  {{0, 2, 1}, {1, 2, 1}, {0, 2, 2}},
                  {{60, 108, 107, 180}, {110, 108, 157, 180}, {60, 180, 157, 252}}},
        // The late one has no neighbour to the right and spans both lanes.
        TLaneCase{"FreeLanesToTheRightAreSpanned",
                  {{"9:00", "10:00"}, {"9:00", "9:30"}, {"11:00", "12:00"}},
                  {{0, 2, 1}, {1, 2, 1}, {0, 2, 2}},
                  {{60, 108, 107, 180}, {110, 108, 157, 144}, {60, 252, 157, 324}}},
        TLaneCase{"ThreeDeep",
                  {{"9:00", "12:00"}, {"10:00", "11:00"}, {"10:30", "10:45"}},
                  {{0, 3, 1}, {1, 3, 1}, {2, 3, 1}},
                  {{60, 108, 90, 324}, {93, 180, 123, 252}, {126, 216, 156, 234}}},
        // A lane ends where the next entry starts further down.
        TLaneCase{"SecondLaneSpansWhenTheThirdEnds",
                  {{"9:00", "12:00"}, {"9:00", "10:00"}, {"9:00", "9:30"}, {"11:00", "11:30"}},
                  {{0, 3, 1}, {1, 3, 1}, {2, 3, 1}, {1, 3, 2}},
                  {}},
        // Equal times: the patient with the smaller key comes first.
        TLaneCase{"EqualTimesOrderedByPatient",
                  {{"9:00", "10:00", 7}, {"9:00", "10:00", 3}},
                  {{1, 2, 1}, {0, 2, 1}},
                  {}},
        // Both round to one quarter-hour slot and so overlap.
        TLaneCase{"ShortOnesRoundIntoOneSlot",
                  {{"10:00", "10:05"}, {"10:10", "10:14"}},
                  {{0, 2, 1}, {1, 2, 1}},
                  {{60, 180, 107, 198}, {110, 180, 157, 198}}},
        // Before the first hour: above the first time row (drawn again at the end).
        TLaneCase{"BeforeTheFirstHour", {{"7:00", "9:00"}}, {{0, 1, 1}}, {{60, -36, 157, 108}}}),
    [](const ::testing::TestParamInfo<TLaneCase> &Info) { return std::string(Info.param.Name); });

TEST(LaneLayoutTest, LanesBeyondTheWidthFoldOntoTheShownOnes)
{
    // Thirty overlapping appointments in a column of 60 pixels: ten lanes fit.
    std::vector<TTerminData> Daten(30);
    std::vector<PTerminData> Spalte;
    for (size_t I = 0; I < Daten.size(); ++I) {
        Daten[I].EinzelterminID = int(I) + 1;
        Daten[I].BeginnDatum = Daten[I].EndDatum = Tag;
        Daten[I].BeginnUhrzeit = QTime(9, 0);
        Daten[I].EndUhrzeit = QTime(10, 0);
        PlaceInDay(Daten[I], Tag, 4);
        Daten[I].Col = 1;
        Spalte.push_back(&Daten[I]);
    }
    ArrangeColumn(Spalte);
    TGeometry G;
    G.W1 = 60;
    // Ten lanes are shown, so each is 60 / 10 = 6 pixels wide. Lane SCol is drawn at 60 + 6 *
    // (SCol % 10), so lanes 10 and 20 land where lane 0 is.
    EXPECT_EQ(ShownLanes(30, 60), 10);
    for (const TTerminData &D : Daten) {
        const TBox B = BoxRect(D, 60, G);
        EXPECT_GE(B.Left, 60);
        EXPECT_LT(B.Left, 120);
        EXPECT_GT(B.Right, B.Left) << "every box keeps a width that can be clicked";
        EXPECT_EQ(B.Left, 60 + 6 * (D.SCol % 10));
    }
}

// --- bad input ------------------------------------------------------------------------------------

TEST(NormalisiereTest, AnEndBeforeTheBeginBecomesAZeroLengthAppointment)
{
    // An end before the begin is moved onto the begin, which gives a zero-length appointment. A
    // missing end date takes the begin date. Without a begin, Normalisiere returns false.
    TEinzelterminData D;
    D.BeginnDatum = Tag;
    D.BeginnUhrzeit = QTime(10, 0);
    D.EndDatum = Tag.addDays(-1);
    D.EndUhrzeit = QTime(11, 0);
    ASSERT_TRUE(Normalisiere(D));
    EXPECT_EQ(D.EndDatum, Tag);
    EXPECT_EQ(D.EndUhrzeit, QTime(10, 0));

    TEinzelterminData OhneEnde;
    OhneEnde.BeginnDatum = Tag;
    OhneEnde.BeginnUhrzeit = QTime(8, 0);
    ASSERT_TRUE(Normalisiere(OhneEnde));
    EXPECT_EQ(OhneEnde.EndDatum, Tag);

    TEinzelterminData OhneBeginn;
    EXPECT_FALSE(Normalisiere(OhneBeginn));
}

// --- month --------------------------------------------------------------------------------------

struct TMonatCase
{
    const char *Name;
    QDate Erster;
    int Offset;
};

void PrintTo(const TMonatCase &C, std::ostream *Out) { *Out << C.Name; }

class MonthOffsetTest : public ::testing::TestWithParam<TMonatCase>
{
};

TEST_P(MonthOffsetTest, DayOneLandsOnItsWeekdayMondayFirst)
{
    // The offset is 1 minus the weekday of day 1, counted from Monday as 0. A Monday gives 1, a
    // Saturday 1 - 5 = -4 and a Sunday 1 - 6 = -5. Day 18 of the same month gives the same offset.
    EXPECT_EQ(MonthOffset(GetParam().Erster), GetParam().Offset);
    EXPECT_EQ(MonthOffset(GetParam().Erster.addDays(17)), GetParam().Offset);
    // Column of day 1 = 1 - offset = its weekday counted from Monday 0.
    EXPECT_EQ(1 - GetParam().Offset, GetParam().Erster.dayOfWeek() - 1);
}

INSTANTIATE_TEST_SUITE_P(Termine, MonthOffsetTest,
                         ::testing::Values(TMonatCase{"StartsOnMonday", QDate(2026, 6, 1), 1},
                                           TMonatCase{"StartsOnTuesday", QDate(2026, 9, 1), 0},
                                           TMonatCase{"StartsOnSaturday", QDate(2026, 8, 1), -4},
                                           // Six empty cells, day 1 in the last column.
                                           TMonatCase{"StartsOnSunday", QDate(2026, 3, 1), -5}),
                         [](const ::testing::TestParamInfo<TMonatCase> &Info) { return std::string(Info.param.Name); });

// --- the abstract view object -----------------------------------------------------------------

TEST(TimerObjectsTest, TheAbstractObjectNamesItselfForEveryMissingOperation)
{
    // The base object throws ETimerObjectsError for each operation checked here, and the message
    // names the class.
    TTimerGrid Grid;
    TTimerObjects Objekt(&Grid);
    try {
        Objekt.AddTerminData(TTerminData());
        FAIL() << "no exception";
    } catch (const ETimerObjectsError &Error) {
        EXPECT_STREQ(Error.what(), "TTimerObjects: Funktion oder Prozedur nicht implementiert");
    }
    EXPECT_THROW(Objekt.ArrangeTermine(), ETimerObjectsError);
    EXPECT_THROW(Objekt.FirstDate(), ETimerObjectsError);
    EXPECT_THROW(Objekt.PanelResize(&Grid), ETimerObjectsError);
}

} // namespace
