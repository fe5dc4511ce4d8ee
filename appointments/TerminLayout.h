#pragma once

#include "core/KeloMessages.h"

#include <QDate>
#include <QTime>

#include <vector>

// The arithmetic of the appointment grid, free of any widget so that tests
// and benchmarks can run it directly: time slots, the placing of an
// appointment in one day column, the lanes of overlapping appointments and
// the boxes drawn for them. The grid widget only paints what these return.
//
// Times are fractions of a day (0 = midnight, 1.0 = the midnight that ends
// the day), as the practice files store them. R is the number of slots per
// hour ("Rhythmus"), H0 the first hour shown ("Tagesanfang").

// A box in client coordinates; Right and Bottom lie just outside it.
struct TBox
{
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    bool operator==(const TBox &) const = default;
};

// One appointment as one day column shows it: the appointment itself and
// where it lies in that column.
struct TTerminData : TEinzelterminData
{
    double Anfang = 0;     // start within this column's day
    double Ende = 1;       // end within this column's day (1.0 = midnight at its end)
    int TopRow = 0;        // first slot covered
    int BottomRow = 0;     // slot just after the last one covered
    int Col = 0;           // grid column
    int SCol = 0;          // lane inside the day column, from 0
    int SColCount = 1;     // lanes of the day column
    int SColPeriod = 1;    // lanes the entry spans to the right
    TBox Rect;             // recomputed at every paint
};
using PTerminData = TTerminData *;

namespace TerminRaster {

constexpr int StundenProTag = 24;

// Fraction of the day of a time; an invalid time counts as midnight.
double Tageszeit(const QTime &Time);
// The time of a fraction; 1.0 and more give the last millisecond of the day,
// the nearest a time of day comes to the midnight that ends it.
QTime Uhrzeit(double Fraction);

// Round(t · 24 · R), halves to the even slot.
int TimeToSlot(double T, int R);
double SlotToTime(int S, int R);
// The time rows of a day: from the first hour H0 to midnight, in order.
int ZeitZeilen(int H0, int R);
// The slot a time row of the grid shows: the first time row shows the first
// slot of H0, the last one the last slot before midnight.
int RowToSlot(int Row, int FixedRows, int H0, int R);

// First and last slot row of a span: TopRow and BottomRow of TimeToSlot,
// widened to one slot towards the nearer end when both round to one slot.
void SlotRows(double Anfang, double Ende, int R, int &Top, int &Bottom);

// An appointment whose stored end lies before its begin (or has no end) is
// taken as ending where it begins: it is shown as a zero-length appointment
// rather than dropped. False for an appointment without a begin date, which
// has no place in any calendar.
bool Normalisiere(TEinzelterminData &Data);

// Sets Anfang, Ende, TopRow and BottomRow of Entry for the column of Day.
void PlaceInDay(TTerminData &Entry, const QDate &Day, int R);

// Two entries overlap when each starts above the other's end; touching
// entries do not.
bool Overlap(const TTerminData &A, const TTerminData &B);

// Sorts the entries of one day column (begin date, TopRow, the longer first,
// PatientenID) and gives them their lanes.
void ArrangeColumn(std::vector<PTerminData> &Column);

// The measures a box is computed from.
struct TGeometry
{
    int W0 = 60;        // width of column 0
    int W1 = 60;        // width of column 1 (every day column starts as if this wide)
    int RowHeight = 18;
    int H0 = 8;
    int R = 4;
    int ViewTop = 36;   // y of the first time row, scrolling included
};

// The narrowest lane a box is drawn in. A column with more lanes than fit
// folds them onto the lanes that do fit; the boxes that then lie on top of
// each other are reached one after the other by clicking again.
constexpr int MinLaneWidth = 6;

// The lanes a column of width Wc can show side by side.
int ShownLanes(int SColCount, int Wc);

// The box of an entry in a column of width Wc.
TBox BoxRect(const TTerminData &Entry, int Wc, const TGeometry &G);

// Month view: day number in the first cell of the first week row (Monday
// first), 1 minus the number of leading cells of the previous month.
int MonthOffset(const QDate &AnyDayOfMonth);

} // namespace TerminRaster
