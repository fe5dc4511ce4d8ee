/*
 * Turns stored appointment times into grid positions: times become fractions of a day, fractions
 * become slots, and slots become pixel boxes. Normalisiere repairs a stored begin and end first.
 * PlaceInDay then sets an entry's Anfang, Ende, TopRow and BottomRow for one day column.
 * ArrangeColumn runs only after every entry of a column has been placed, because it sorts by the
 * rows and assigns the lanes. BoxRect reads the rows and lanes those steps left in each entry.
 */
#include "appointments/TerminLayout.h"

#include <algorithm>
#include <cmath>

namespace TerminRaster {

namespace {

constexpr double MsProTag = 86400000.0;

} // namespace

double Tageszeit(const QTime &Time)
{
    return Time.isValid() ? Time.msecsSinceStartOfDay() / MsProTag : 0.0;
}

QTime Uhrzeit(double Fraction)
{
    if (Fraction <= 0)
        return QTime(0, 0);
    // Rounding can reach a full day (a fraction just below 1.0 becomes 86400000 ms), which a QTime
    // cannot hold, so that case is clamped to the last millisecond.
    const qint64 Ms = std::llround(Fraction * MsProTag);
    if (Ms >= qint64(MsProTag))
        return QTime(23, 59, 59, 999);
    return QTime::fromMSecsSinceStartOfDay(int(Ms));
}

// Example with R = 4: 12:07:30 is 0.505208 of a day, 48.5 slots, and rounds to slot 48.
int TimeToSlot(double T, int R)
{
    // std::nearbyint rounds halves to even in the default rounding mode.
    return int(std::nearbyint(T * StundenProTag * R));
}

double SlotToTime(int S, int R)
{
    return double(S) / (StundenProTag * R);
}

int ZeitZeilen(int H0, int R)
{
    return (StundenProTag - H0) * R;
}

int RowToSlot(int Row, int FixedRows, int H0, int R)
{
    // Example with H0 = 8, R = 4 and one fixed row: row 1 shows slot 32 (08:00), and any row past
    // the end stays at slot 95.
    return std::clamp(H0 * R + (Row - FixedRows), 0, StundenProTag * R - 1);
}

void SlotRows(double Anfang, double Ende, int R, int &Top, int &Bottom)
{
    Top = TimeToSlot(Anfang, R);
    Bottom = TimeToSlot(Ende, R);
    if (Top != Bottom)
        return;
    // Example with R = 4: 10:00 to 10:05 rounds to 40 and 40, and the end lies nearer to 10:00, so
    // Bottom becomes 41. 10:10 to 10:14 rounds to 41 and 41, so Top becomes 40. A span of zero
    // length therefore still covers one row.
    const double T = SlotToTime(Top, R);
    if (Ende - T >= T - Anfang)
        Bottom = Top + 1;
    else
        Top = Bottom - 1;
}

bool Normalisiere(TEinzelterminData &Data)
{
    if (!Data.BeginnDatum.isValid())
        return false;
    if (!Data.BeginnUhrzeit.isValid())
        Data.BeginnUhrzeit = QTime(0, 0);
    const bool OhneEnde = !Data.EndDatum.isValid();
    if (!OhneEnde && !Data.EndUhrzeit.isValid())
        Data.EndUhrzeit = QTime(0, 0);
    // The begin time is defaulted first because this comparison reads it.
    if (OhneEnde || Data.EndDatum < Data.BeginnDatum ||
        (Data.EndDatum == Data.BeginnDatum && Data.EndUhrzeit < Data.BeginnUhrzeit)) {
        Data.EndDatum = Data.BeginnDatum;
        Data.EndUhrzeit = Data.BeginnUhrzeit;
    }
    return true;
}

void PlaceInDay(TTerminData &Entry, const QDate &Day, int R)
{
    // A column between the begin day and the end day gets the whole day (0.0 to 1.0). Whether Day
    // lies within the appointment is not checked here.
    Entry.Anfang = Entry.BeginnDatum != Day ? 0.0 : Tageszeit(Entry.BeginnUhrzeit);
    Entry.Ende = Entry.EndDatum != Day ? 1.0 : Tageszeit(Entry.EndUhrzeit);
    SlotRows(Entry.Anfang, Entry.Ende, R, Entry.TopRow, Entry.BottomRow);
}

bool Overlap(const TTerminData &A, const TTerminData &B)
{
    return A.TopRow < B.BottomRow && B.TopRow < A.BottomRow;
}

void ArrangeColumn(std::vector<PTerminData> &Column)
{
    // The greedy lanes depend on this order: when two entries start on one row, the longer one
    // comes first and takes the lower lane.
    std::stable_sort(Column.begin(), Column.end(), [](const TTerminData *A, const TTerminData *B) {
        if (A->BeginnDatum != B->BeginnDatum)
            return A->BeginnDatum < B->BeginnDatum;
        if (A->TopRow != B->TopRow)
            return A->TopRow < B->TopRow;
        if (A->BottomRow != B->BottomRow)
            return A->BottomRow > B->BottomRow;
        return A->PatientenID < B->PatientenID;
    });
    for (TTerminData *E : Column) {
        // SCol -1 marks an entry that has no lane yet.
        E->SCol = -1;
        E->SColCount = 1;
        E->SColPeriod = 1;
    }
    // Greedy lanes in list order: each pass fills one lane from the top with
    // every entry that starts at or below the end of the previous one.
    int Lanes = 0;
    // Example: A covers rows 0–4, B 2–6 and C 4–8. Pass 1 puts A and C in lane 0, pass 2 puts B in
    // lane 1, so Lanes = 2.
    for (size_t I = 0; I < Column.size(); ++I) {
        if (Column[I]->SCol != -1)
            continue;
        int Last = 0;
        for (size_t J = I; J < Column.size(); ++J)
            if (Column[J]->SCol == -1 && Column[J]->TopRow >= Last) {
                Column[J]->SCol = Lanes;
                Last = Column[J]->BottomRow;
            }
        ++Lanes;
    }
    if (Lanes <= 1) {
        for (TTerminData *E : Column)
            E->SCol = 0;
        return;
    }
    for (TTerminData *P : Column) {
        // Every entry of the column gets the same lane count, even one that overlaps nothing.
        // SColPeriod then lets such an entry span to the right up to the first lane that holds an
        // overlapping entry. Example: an entry alone in lane 0 spans 2 - 0 = 2 lanes.
        P->SColCount = Lanes;
        P->SColPeriod = Lanes - P->SCol;
        for (const TTerminData *Q : Column)
            if (Q->SCol > P->SCol && Overlap(*P, *Q))
                P->SColPeriod = std::min(P->SColPeriod, Q->SCol - P->SCol);
    }
}

int ShownLanes(int SColCount, int Wc)
{
    return std::max(1, std::min(SColCount, Wc / MinLaneWidth));
}

TBox BoxRect(const TTerminData &Entry, int Wc, const TGeometry &G)
{
    int Count = std::max(1, Entry.SColCount);
    int Lane = std::max(0, Entry.SCol);
    int Period = std::max(1, Entry.SColPeriod);
    const int Shown = ShownLanes(Count, Wc);
    if (Shown < Count) {
        // Example: with 8 lanes and 6 shown, lane 7 folds onto lane 1. The span is reset so that
        // folded boxes cover one lane only.
        Lane %= Shown;
        Period = 1;
        Count = Shown;
    }
    // Column 0 is the time column of width W0, so day column 1 starts at W0.
    const int ColumnLeft = G.W0 + (Entry.Col - 1) * G.W1;
    const int S0 = G.H0 * G.R;
    // The day starts at H0: what lies wholly before it is shown in the first
    // row instead of nowhere, so that no appointment of the day is hidden.
    const int TopRow = Entry.BottomRow <= S0 ? S0 : Entry.TopRow;
    const int BottomRow = Entry.BottomRow <= S0 ? S0 + 1 : Entry.BottomRow;
    TBox B;
    B.Left = ColumnLeft + (Wc / Count) * Lane;
    // The -3 leaves a gap between neighbouring boxes. The max keeps a very narrow box from ending
    // left of its start.
    B.Right = std::max(B.Left, B.Left + Wc * Period / Count - 3);
    // Example: S0 = 32, TopRow 34, RowHeight 18, ViewTop 36 gives Top = 72.
    B.Top = (TopRow - S0) * G.RowHeight + G.ViewTop;
    B.Bottom = (BottomRow - S0) * G.RowHeight + G.ViewTop;
    return B;
}

int MonthOffset(const QDate &AnyDayOfMonth)
{
    const QDate First(AnyDayOfMonth.year(), AnyDayOfMonth.month(), 1);
    // Qt counts Monday as 1 and Sunday as 7. Example: a month that begins on a Wednesday (C = 3)
    // gives -1, so the row starts with Monday -1 and Tuesday 0.
    const int C = First.dayOfWeek() % 7; // Sunday 0, Monday 1, …
    return C == 0 ? -5 : 2 - C;
}

} // namespace TerminRaster
