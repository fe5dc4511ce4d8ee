/*
 * Lays out appointments in the calendar grid: a day/week view (TDVObjects) and a month view
 * (TMVObjects), both built on TTimerObjects. The base holds the grid, the shown date, the current
 * view and the purpose glyphs. Hook points the grid's draw-cell, mouse-move and paint handlers at
 * the virtual methods, and Unhook clears them again. The expected order of calls is SetView (which
 * sets up the grid, hooks it and prepares the day columns), then AddTerminData for each
 * appointment, then ArrangeTermine. In the day/week view each day column owns its own copy of an
 * appointment, and the box rectangles are recomputed from the grid's scroll position and sizes
 * before every paint and hit test. Dragging runs through GridMouseMove, HitTest's FAction and
 * DragTo.
 */
#include "appointments/TimerObjects.h"

#include "core/AnzeigeEinstellungen.h"
#include "core/DatenHelfer.h"
#include "core/KeloDateTime.h"
#include "core/KeloMessages.h"
#include "framework/Bilder.h"
#include "framework/KeloCursors.h"

#include <QFontMetrics>
#include <QLocale>
#include <QPainter>

#include <algorithm>
#include <cmath>

using namespace TerminRaster;

namespace {

// A colour as the practice files store it: red in the lowest byte.
QColor KeloFarbe(int Value)
{
    // Red is taken from the lowest byte, green from the next and blue from the third, and any
    // higher bits are ignored; for example 0x123456 gives red 0x56, green 0x34 and blue 0x12.
    return QColor(Value & 0xFF, (Value >> 8) & 0xFF, (Value >> 16) & 0xFF);
}

const QColor clBtnFace(0xF0, 0xF0, 0xF0);
const QColor clGrau(0x80, 0x80, 0x80);
// HitTest returns this number when the pointer is on a box's top or bottom edge, and GridCursor
// turns it into Qt's vertical sizing cursor.
constexpr int crSizeNS = -7;

QFont Schrift(const char *Familie, int Punkte, bool Fett)
{
    QFont F(QString::fromLatin1(Familie));
    F.setPointSize(Punkte);
    F.setBold(Fett);
    return F;
}

// The magnification of the display size ("Klein" 1.0).
double Vergroesserung()
{
    // Without an image module every size falls back to its design value.
    return BilderModule() ? BilderModule()->Magnification() : 1.0;
}

// For example, a product that comes out as 10.0000000001 gives 10, while 10.4 gives 11.
int Aufgerundet(double Wert)
{
    // A design size times the magnification, never one more by a rounding error.
    return int(std::ceil(Wert - 1e-9));
}

// The weekdays above the month's days, large as designed (12 pt at "Klein").
QFont Wochentagschrift(double M)
{
    return Schrift("Bookman Old Style", int(std::lround(12 * M)), true);
}

void Linie(QPainter &C, const QColor &Farbe, int X1, int Y1, int X2, int Y2)
{
    C.setPen(Farbe);
    C.drawLine(X1, Y1, X2, Y2);
}

QRect AlsRect(const TBox &B)
{
    // TBox's Right and Bottom are exclusive, but QRect's two-point form includes both corners, so
    // one is taken off; a box from Left 10 to Right 20 becomes a QRect 10 pixels wide.
    return QRect(QPoint(B.Left, B.Top), QPoint(B.Right - 1, B.Bottom - 1));
}

// The fill of a cut-marked box lets the slot colours underneath show.
void Tonen(QPainter &C, const QRect &R, const QColor &Farbe)
{
    C.save();
    // The fill's colour bits are ANDed with the pixels already drawn, and save/restore keeps this
    // composition mode from reaching later drawing.
    C.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
    C.fillRect(R, Farbe);
    C.restore();
}

QCursor GridCursor(int Nummer)
{
    // Only this number is mapped here; every other cursor number goes to KeloCursors.
    if (Nummer == crSizeNS)
        return QCursor(Qt::SizeVerCursor);
    return KeloCursors::Cursor(Nummer);
}

} // namespace

// Throws every time and never returns, so a base method with a return type, such as FirstDate, can
// end with this call.
void ETimerObjectsError::CreateMissingCall(const char *ClassName)
{
    throw ETimerObjectsError(QStringLiteral("%1: Funktion oder Prozedur nicht implementiert")
                                 .arg(QString::fromLatin1(ClassName))
                                 .toStdString());
}

// --- TTimerObjects ----------------------------------------------------------------------------

TTimerObjects::TTimerObjects(TTimerGrid *Grid) : FTimerGrid(Grid)
{
    // Without an image module the glyphs stay null pixmaps, and DrawBox skips null ones.
    if (TBilderModule *Bilder = BilderModule()) {
        const TPngImageList &Misc = Bilder->Images(TImageFamily::Misc, dn16x16);
        // Diagnosis, treatment, billing: images 5, 4 and 3.
        FGlyphs[0] = Misc.Pixmap(5);
        FGlyphs[1] = Misc.Pixmap(4);
        FGlyphs[2] = Misc.Pixmap(3);
    }
}

// The subclasses drop their appointments in their own destructors: a
// virtual call from here would reach only this class.
TTimerObjects::~TTimerObjects() = default;

// Only the date is stored; no day column, cell text or paint is updated here.
void TTimerObjects::SetDate(const QDate &Value)
{
    if (Value != FDate)
        FDate = Value;
}

// Each of these base operations throws ETimerObjectsError naming ClassName(). A subclass has to
// override every one that the hooked grid handlers, Rebuild or its own callers can reach.
void TTimerObjects::AddTerminData(const TTerminData &) { ETimerObjectsError::CreateMissingCall(ClassName()); }
void TTimerObjects::ArrangeTermine() { ETimerObjectsError::CreateMissingCall(ClassName()); }
void TTimerObjects::GetCellText(int, int, QString &) { ETimerObjectsError::CreateMissingCall(ClassName()); }
void TTimerObjects::ClearTermine() { ETimerObjectsError::CreateMissingCall(ClassName()); }
void TTimerObjects::PrepareColumns() { ETimerObjectsError::CreateMissingCall(ClassName()); }
void TTimerObjects::DrawCell(TTimerGrid *, int, int, const QRect &, TGridDrawState)
{
    ETimerObjectsError::CreateMissingCall(ClassName());
}
QDate TTimerObjects::FirstDate() { ETimerObjectsError::CreateMissingCall(ClassName()); }
QDate TTimerObjects::LastDate() { ETimerObjectsError::CreateMissingCall(ClassName()); }
void TTimerObjects::GridMouseMove(TTimerGrid *, Qt::MouseButtons, Qt::KeyboardModifiers, int, int)
{
    ETimerObjectsError::CreateMissingCall(ClassName());
}
void TTimerObjects::GridPaint(TTimerGrid *) { ETimerObjectsError::CreateMissingCall(ClassName()); }
void TTimerObjects::PanelResize(QWidget *) { ETimerObjectsError::CreateMissingCall(ClassName()); }
void TTimerObjects::SetView(TTermineStates) { ETimerObjectsError::CreateMissingCall(ClassName()); }

void TTimerObjects::Rebuild()
{
    // Passing through vsInvalid keeps SetView from returning early on an unchanged view, so the
    // grid is set up again. The appointments are cleared along the way, and the caller has to add
    // them again.
    const TTermineStates Current = FView;
    SetView(vsInvalid);
    SetView(Current);
}

void TTimerObjects::Unhook()
{
    // Only the three handlers that Hook sets are cleared; OnMouseDown and OnMouseUp stay as they
    // are.
    if (!FTimerGrid)
        return;
    FTimerGrid->OnDrawCell = nullptr;
    FTimerGrid->OnMouseMove = nullptr;
    FTimerGrid->OnPaint = nullptr;
}

// The grid must exist here. The handlers capture this, so they have to be unhooked before the
// object is destroyed, which both destructors do whenever a view is set.
void TTimerObjects::Hook()
{
    // Every view draws in the display size's font, which sets the rows' height.
    FTimerGrid->setFont(Rasterschrift(Vergroesserung()));
    FTimerGrid->OnDrawCell = [this](TTimerGrid *Sender, int ACol, int ARow, const QRect &Rect, TGridDrawState State) {
        // The call is virtual, so it reaches the subclass's override.
        DrawCell(Sender, ACol, ARow, Rect, State);
    };
    FTimerGrid->OnMouseMove = [this](TTimerGrid *Sender, Qt::MouseButtons Buttons, Qt::KeyboardModifiers Shift, int X,
                                     int Y) { GridMouseMove(Sender, Buttons, Shift, X, Y); };
    FTimerGrid->OnPaint = [this](TTimerGrid *Sender) { GridPaint(Sender); };
}

// --- TDVObjects -------------------------------------------------------------------------------

TDVObjects::TDVObjects(TTimerGrid *Grid) : TTimerObjects(Grid)
{
    // Starting invalid keeps the first SetView to any day or week view from being taken as
    // unchanged.
    FView = vsInvalid;
}

TDVObjects::~TDVObjects()
{
    // The handlers are only hooked while a view is set.
    if (FView != vsInvalid)
        Unhook();
    // OnChange is cleared first so that ClearTermine's SetSelectedData(nullptr) does not notify a
    // listener during destruction.
    OnChange = nullptr;
    ClearTermine();
}

void TDVObjects::SetView(TTermineStates Value)
{
    // The month view belongs to TMVObjects, so this class ignores vsMonthly.
    if (Value == FView || Value == vsMonthly)
        return;
    // The old handlers are removed and the old entries dropped before FView takes the new value.
    Unhook();
    ClearTermine();
    FView = Value;
    if (Value == vsInvalid) {
        // With no view, the minimum size and the preferred width go back to zero and the day
        // columns disappear.
        FTimerGrid->setMinimumSize(0, 0);
        FWunschbreite = 0;
        FDayColumns = 0;
        FDates.clear();
        FColumns.clear();
        return;
    }
    const TAnzeigeEinstellungen &Anzeige = AnzeigeEinstellungen();
    // FR is the number of slots per hour (DragTo steps by 1/(24*FR) of a day), and FH0 is the
    // first hour shown.
    FR = std::clamp(Anzeige.Rhythmus, 1, 60);
    FH0 = std::clamp(Anzeige.Tagesanfang, 0, 23);
    // The daily view has 1 column, the working week 5, and any other view 7.
    FDayColumns = Value == vsDaily ? 1 : Value == vsWorkingWeekly ? 5 : 7;
    TTimerGrid &G = *FTimerGrid;
    const TStundenspalte Spalte = Stundenspalte(FR, Vergroesserung());
    G.SetColCount(FDayColumns + 1);
    // The two extra rows are fixed: row 0 holds the day headers and row 1 a coloured strip; the
    // time rows follow.
    G.SetRowCount(ZeitZeilen(FH0, FR) + 2);
    G.SetFixedCols(1);
    G.SetFixedRows(2);
    G.SetDefaultRowHeight(Spalte.Zeilenhoehe);
    G.ResetSizes();
    // ResetSizes has just made every row the default height, so the scrolling rows begin two rows
    // down; with a 24-pixel row FTop is 48.
    FTop = 2 * G.DefaultRowHeight();
    FViewHeight = ZeitZeilen(FH0, FR) * G.DefaultRowHeight();
    FViewTop = FTop;
    G.SetVerticalScrollBar(true);
    // The hour column is never narrower than the grid's default column width.
    G.SetColWidth(0, std::max(G.DefaultColWidth(), Spalte.Breite));
    G.SetTopRow(G.FixedRows());
    // However low the window, the headers and an hour's first slots stay.
    G.setMinimumHeight(2 * G.DefaultRowHeight() + std::min(FR, 2) * G.DefaultRowHeight());
    // Hook comes before PrepareColumns because PrepareColumns measures the headers with the font
    // that Hook sets.
    Hook();
    PrepareColumns();
}

TStundenspalte Stundenspalte(int R, double M)
{
    // At least one slot per hour, which keeps the ceiling division of the label's height below
    // from dividing by zero.
    R = std::max(1, R);
    TStundenspalte S;
    S.Stunde = Schrift("Bookman Old Style", int(std::lround(14 * M)), true);
    S.Minuten = Schrift("Bookman Old Style", int(std::lround(8 * M)), true);
    const QFontMetrics Stunde(S.Stunde), Minuten(S.Minuten);
    int Breiteste = 0;
    // The widest two-digit hour of the day decides where the minutes can start.
    for (int H = 0; H < StundenProTag; ++H)
        Breiteste = std::max(Breiteste, Stunde.horizontalAdvance(QStringLiteral("%1").arg(H, 2, 10, QLatin1Char('0'))));
    S.StundePos = QPoint(2, 0);
    // The minutes stand in the right half of the column, as designed, unless
    // the hour reaches into it.
    const int DesignBreite = Aufgerundet(60 * M);
    // For example, at magnification 1 the minutes start at x 32, or further right when 2 + the
    // widest hour + 2 goes past that.
    S.MinutenPos = QPoint(std::max(DesignBreite / 2 + 2, S.StundePos.x() + Breiteste + 2), 2);
    // One pixel more for the line at the column's right edge.
    S.Breite = std::max(DesignBreite, S.MinutenPos.x() + Minuten.horizontalAdvance(QStringLiteral("00")) + 3);
    // An hour's rows hold the label above the line that ends the hour.
    const int Beschriftung = std::max(S.StundePos.y() + Stunde.height(), S.MinutenPos.y() + Minuten.height()) + 1;
    // A row also holds one line of the grid's font: the day's header and
    // the participant of a box one slot long.
    S.Zeilenhoehe = std::max({Aufgerundet(18 * M), (Beschriftung + R - 1) / R, Textzeile(Rasterschrift(M))});
    return S;
}

QFont Rasterschrift(double M)
{
    // Tahoma at 8 pt times the magnification, rounded up.
    return Schrift("Tahoma", Aufgerundet(8 * M), false);
}

int Textzeile(const QFont &Font)
{
    // Two pixels above and below the text, where the cell's lines are drawn.
    return QFontMetrics(Font).height() + 4;
}

void TDVObjects::ClearTermine()
{
    // The selection is cleared through SetSelectedData so that OnChange fires. The column lists
    // are emptied but their number is kept, so Column() still reaches every day.
    SetSelectedData(nullptr);
    FChangedData = nullptr;
    for (auto &Column : FColumns)
        Column.clear();
}

void TDVObjects::PrepareColumns()
{
    if (FView == vsInvalid)
        return;
    // QDate numbers Monday 1, so in the week views column 1 is the Monday of FDate's week; if
    // FDate is a Wednesday, column C shows FDate + C - 3. In the daily view column 1 is FDate
    // itself.
    const int D0 = FView == vsDaily ? 1 : FDate.dayOfWeek();
    // Index 0 stands for the hour column and stays empty, so a grid column number indexes these
    // vectors directly.
    FDates.assign(size_t(FDayColumns + 1), QDate());
    FColumns.clear();
    FColumns.resize(size_t(FDayColumns + 1));
    // These pointers pointed into the old entries; the selection is dropped here without OnChange.
    FSelectedData = nullptr;
    FChangedData = nullptr;
    for (int C = 1; C <= FDayColumns; ++C) {
        FDates[size_t(C)] = FDate.addDays(C - D0);
        // The short date goes into the grid cell that GetCellText returns, while the painted
        // header comes from Tageskopf.
        FTimerGrid->SetCell(C, 0, KeloDateTime::formatShortDate(FDates[size_t(C)]));
    }
    // The grid asks for room enough that every day shows at least its
    // shortest header whole, beside the hour column and the scroll bar
    // (what PanelResize leaves them).
    // It would rather have room for the day's short name with the date
    // ("Mo., 04.12.").
    const QFontMetrics Masse(FTimerGrid->font());
    // Tag ends up as the widest shortest form ("d.M.") and Gern as the widest second form. Both
    // include the 4 pixels that Kopfform keeps free.
    int Tag = 0, Gern = 0;
    for (int C = 1; C <= FDayColumns; ++C) {
        const QStringList Formen = TageskopfFormen(FDates[size_t(C)]);
        Tag = std::max(Tag, Masse.horizontalAdvance(Formen.back()) + 4);
        Gern = std::max(Gern, Masse.horizontalAdvance(Formen.value(1)) + 4);
    }
    // Rand is the hour column (at least 60) plus the 25 pixels that PanelResize leaves. With a
    // 70-pixel hour column and 7 days whose shortest header needs 40 pixels, the minimum width is
    // 95 + 280 = 375.
    const int Rand = std::max(60, Stundenspalte(FR, Vergroesserung()).Breite) + 25;
    FTimerGrid->setMinimumWidth(Rand + FDayColumns * Tag);
    FWunschbreite = Rand + FDayColumns * Gern;
}

QDate TDVObjects::ColumnDate(int Col) const
{
    // Column 0, columns out of range, and any column before PrepareColumns runs give an invalid
    // date.
    return Col >= 1 && Col < int(FDates.size()) ? FDates[size_t(Col)] : QDate();
}

const std::vector<std::unique_ptr<TTerminData>> &TDVObjects::Column(int Col) const
{
    // An out-of-range column gets this static empty list, so callers can loop over the result
    // without checking, and the reference stays valid.
    static const std::vector<std::unique_ptr<TTerminData>> Leer;
    return Col >= 1 && Col < int(FColumns.size()) ? FColumns[size_t(Col)] : Leer;
}

int TDVObjects::EntryCount() const
{
    int N = 0;
    for (const auto &Column : FColumns)
        N += int(Column.size());
    return N;
}

QDate TDVObjects::FirstDate()
{
    // Invalid until PrepareColumns has filled FDates.
    return ColumnDate(1);
}

QDate TDVObjects::LastDate()
{
    return ColumnDate(FDayColumns);
}

int TDVObjects::RowToSlot(int Row) const
{
    // Uses the grid's number of fixed rows together with this view's first hour and slots per
    // hour.
    return TerminRaster::RowToSlot(Row, FTimerGrid->FixedRows(), FH0, FR);
}

void TDVObjects::TerminColumns(const TEinzelterminData &Data, int &FirstCol, int &LastCol)
{
    const QDate First = FirstDate();
    // The columns are counted from column 1 and may fall outside 1..FDayColumns, so callers clamp
    // them. An appointment from the day before column 1 to the day after it gives FirstCol 0 and
    // LastCol 2.
    FirstCol = int(First.daysTo(Data.BeginnDatum)) + 1;
    LastCol = FirstCol + int(Data.BeginnDatum.daysTo(Data.EndDatum));
}

void TDVObjects::AddTerminData(const TTerminData &Data)
{
    if (FView == vsInvalid)
        return;
    // Works on a copy so the caller's data stays as given. An appointment that Normalisiere
    // rejects is dropped.
    TTerminData Termin = Data;
    if (!Normalisiere(Termin))
        return;
    int C1 = 0, C2 = 0;
    TerminColumns(Termin, C1, C2);
    C1 = std::max(C1, 1);
    C2 = std::min(C2, FDayColumns);
    // Each shown day gets its own owned copy, placed within that day by PlaceInDay and tagged with
    // its column. A three-day appointment in a week view therefore makes three entries with the
    // same EinzelterminID, which RemoveTermin removes together.
    for (int C = C1; C <= C2; ++C) {
        auto Entry = std::make_unique<TTerminData>(Termin);
        PlaceInDay(*Entry, FDates[size_t(C)], FR);
        Entry->Col = C;
        FColumns[size_t(C)].push_back(std::move(Entry));
    }
}

// ArrangeColumn works on plain pointers, and the owning unique_ptrs are then regrouped in the
// order ArrangeColumn leaves in Order.
void TDVObjects::ArrangeColumns(int FirstCol, int LastCol)
{
    FirstCol = std::max(FirstCol, 1);
    LastCol = std::min(LastCol, int(FColumns.size()) - 1);
    for (int C = FirstCol; C <= LastCol; ++C) {
        std::vector<PTerminData> Order;
        Order.reserve(FColumns[size_t(C)].size());
        for (auto &E : FColumns[size_t(C)])
            Order.push_back(E.get());
        ArrangeColumn(Order);
        // The owning list follows the arranged order, which is the order of
        // drawing and of hit testing.
        std::vector<std::unique_ptr<TTerminData>> Sorted;
        Sorted.reserve(Order.size());
        // Each pointer is matched to its owner and moved once; a moved-from slot holds null and so
        // cannot match again.
        for (PTerminData P : Order)
            for (auto &E : FColumns[size_t(C)])
                if (E.get() == P) {
                    Sorted.push_back(std::move(E));
                    break;
                }
        FColumns[size_t(C)] = std::move(Sorted);
    }
}

void TDVObjects::ArrangeTermine()
{
    ArrangeColumns(1, FDayColumns);
}

// Gives the first copy in column order when an appointment spans several days, or null when none
// has the ID.
PTerminData TDVObjects::FindTermin(int ID)
{
    for (auto &Column : FColumns)
        for (auto &E : Column)
            if (E->EinzelterminID == ID)
                return E.get();
    return nullptr;
}

void TDVObjects::SetSelectedData(PTerminData Value)
{
    // OnChange fires only when the selection actually changes.
    if (Value == FSelectedData)
        return;
    FSelectedData = Value;
    if (OnChange)
        OnChange(this);
}

void TDVObjects::RemoveTermin(int ID)
{
    // Both pointers are cleared before the owned entries they point to are erased, so they never
    // refer to a destroyed entry.
    if (FSelectedData && FSelectedData->EinzelterminID == ID)
        SetSelectedData(nullptr);
    if (FChangedData && FChangedData->EinzelterminID == ID)
        FChangedData = nullptr;
    for (auto &Column : FColumns)
        std::erase_if(Column, [ID](const std::unique_ptr<TTerminData> &E) { return E->EinzelterminID == ID; });
}

void TDVObjects::RemovePatientTermine(int PatientenID)
{
    if (FSelectedData && FSelectedData->PatientenID == PatientenID)
        SetSelectedData(nullptr);
    if (FChangedData && FChangedData->PatientenID == PatientenID)
        FChangedData = nullptr;
    for (auto &Column : FColumns)
        std::erase_if(Column,
                      [PatientenID](const std::unique_ptr<TTerminData> &E) { return E->PatientenID == PatientenID; });
}

void TDVObjects::RenamePatient(const TPatientenData &Patient)
{
    // Every day's copy of each of the patient's appointments gets the new display name.
    for (auto &Column : FColumns)
        for (auto &E : Column)
            if (E->PatientenID == Patient.PatientenID)
                E->Teilnehmer = JoinNames(Patient.Nachname, Patient.Vorname);
}

// Only the TEinzelterminData part of each copy with this ID is overwritten, so the fields that
// TTerminData adds keep their values. The copy is then placed again within its own day.
void TDVObjects::ReplaceTerminData(int FirstCol, int LastCol, const TEinzelterminData &Data)
{
    FirstCol = std::max(FirstCol, 1);
    LastCol = std::min(LastCol, int(FColumns.size()) - 1);
    for (int C = FirstCol; C <= LastCol; ++C)
        for (auto &E : FColumns[size_t(C)])
            if (E->EinzelterminID == Data.EinzelterminID) {
                static_cast<TEinzelterminData &>(*E) = Data;
                PlaceInDay(*E, FDates[size_t(C)], FR);
                E->Col = C;
            }
}

void TDVObjects::GetCellText(int ACol, int ARow, QString &Text)
{
    // The text comes straight from the grid's cell, such as the short date that PrepareColumns
    // stores in row 0.
    Text = FTimerGrid->Cell(ACol, ARow);
}

// Gives four forms, from the longest to the shortest. The first two use the long day name in the
// daily view and the short one otherwise. An invalid date gives an empty list, so value(i) returns
// an empty string.
QStringList TDVObjects::TageskopfFormen(const QDate &Date) const
{
    if (!Date.isValid())
        return {};
    const QLocale Locale;
    const QString Name = Locale.dayName(Date.dayOfWeek(), FView == vsDaily ? QLocale::LongFormat : QLocale::ShortFormat);
    QString Kurzname = Locale.dayName(Date.dayOfWeek(), QLocale::ShortFormat);
    if (Kurzname.endsWith(QLatin1Char('.')))
        Kurzname.chop(1);
    const QString Tag = Date.toString(QStringLiteral("d.M."));
    return {Name + QStringLiteral(", ") + KeloDateTime::formatShortDate(Date),
            Name + QStringLiteral(", ") + Date.toString(QStringLiteral("dd.MM.")),
            Kurzname + QLatin1Char(' ') + Tag, Tag};
}

int TDVObjects::Kopfform() const
{
    // Every day shows the same form, the longest that fits in every column:
    // the cell's lines take a pixel at either side, and the text keeps one
    // more from each.
    const QFontMetrics Masse(FTimerGrid->font());
    constexpr int Formen = 4;
    // The last form is never measured; it is the fallback when none of the others fits. A column
    // 80 pixels wide takes text up to 76 pixels.
    for (int Form = 0; Form < Formen - 1; ++Form) {
        bool Passt = true;
        for (int Col = 1; Col <= FDayColumns && Passt; ++Col)
            Passt = Masse.horizontalAdvance(TageskopfFormen(ColumnDate(Col)).value(Form)) <= FTimerGrid->ColWidth(Col) - 4;
        if (Passt)
            return Form;
    }
    return Formen - 1;
}

QString TDVObjects::Tageskopf(int Col) const
{
    // The form is chosen across all days, so every header uses the same one.
    return TageskopfFormen(ColumnDate(Col)).value(Kopfform());
}

void TDVObjects::DrawCell(TTimerGrid *Sender, int ACol, int ARow, const QRect &Rect, TGridDrawState State)
{
    QPainter *Canvas = Sender->Canvas();
    // There is no painter outside the grid's paint, so nothing is drawn then.
    if (!Canvas)
        return;
    QPainter &C = *Canvas;
    // Right and Bottom are exclusive edges, so the lines are drawn at Right - 1 and Bottom - 1.
    const int Left = Rect.left(), Top = Rect.top(), Right = Rect.left() + Rect.width(),
              Bottom = Rect.top() + Rect.height();
    if (ACol == 0) {
        C.fillRect(Rect, clBtnFace);
        Linie(C, clGrau, Right - 1, Top, Right - 1, Bottom);
        if (ARow == 0)
            return;
        // Rows 2 to FR + 1 make the first hour, so a row with (ARow - 1) % FR == 0 ends an hour
        // and gets a full-width line; the other slots get a line in the right half only. With FR 4
        // the hour ends at rows 5, 9 and 13.
        if ((ARow - 1) % FR != 0)
            Linie(C, clGrau, Right - 1, Bottom - 1, (Left + Right) / 2, Bottom - 1);
        else
            Linie(C, clGrau, Left, Bottom - 1, Right, Bottom - 1);
        if (ARow >= 2) {
            // Each row of an hour paints its part of the hour's label, so the
            // label may be taller than one row.
            const TStundenspalte Spalte = Stundenspalte(FR, Vergroesserung());
            // Block is the top of the hour's first row. For example, with FR 4 and 24-pixel rows,
            // row 4 is the hour's third row and Block = Top - 48; the clip then shows only this
            // row's slice of the label.
            const int Block = Top - ((ARow - 2) % FR) * (Bottom - Top);
            const QString Stunde = QStringLiteral("%1").arg(HourOfRow(ARow), 2, 10, QLatin1Char('0'));
            C.save();
            C.setClipRect(Rect);
            C.setPen(Qt::black);
            C.setFont(Spalte.Stunde);
            C.drawText(QPoint(Left + Spalte.StundePos.x(), Block + Spalte.StundePos.y() + QFontMetrics(Spalte.Stunde).ascent()),
                       Stunde);
            C.setFont(Spalte.Minuten);
            C.drawText(QPoint(Left + Spalte.MinutenPos.x(),
                              Block + Spalte.MinutenPos.y() + QFontMetrics(Spalte.Minuten).ascent()),
                       QStringLiteral("00"));
            C.restore();
        }
        return;
    }
    // The day header, in the form Kopfform chooses for all days.
    if (ARow == 0) {
        C.fillRect(Rect, clBtnFace);
        C.setPen(Qt::black);
        C.setFont(Sender->font());
        C.drawText(Rect, Qt::AlignCenter, Tageskopf(ACol));
        Linie(C, Qt::white, Left, Top, Left, Bottom - 1);
        Linie(C, Qt::white, Left, Top, Right - 1, Top);
        Linie(C, clGrau, Right - 1, Top, Right - 1, Bottom - 1);
        Linie(C, clGrau, Left, Bottom - 1, Right - 1, Bottom - 1);
        return;
    }
    if (ARow == 1) {
        // Row 1 is a strip of a single colour across every day.
        C.fillRect(Rect, KeloFarbe(0xFF8080));
        Linie(C, clGrau, Right - 1, Top, Right - 1, Bottom);
        return;
    }
    QColor Fill;
    // The current cell is highlighted only while FShowSelection is set. The column of FDate's
    // weekday, and the single column of the daily view, get another fill than the other days.
    if (FShowSelection && State.Selected)
        Fill = KeloFarbe(0xFFAAAA);
    else if (FView == vsDaily || ColumnDate(ACol).dayOfWeek() == FDate.dayOfWeek())
        Fill = KeloFarbe(0xAAFFFF);
    else
        Fill = KeloFarbe(0x80FFFF);
    C.fillRect(Rect, Fill);
    Linie(C, KeloFarbe(0x00AAAA), Right - 1, Top, Right - 1, Bottom);
    // The same test for the end of an hour as in the hour column.
    const bool LetzterSlot = (ARow - 1) % FR == 0;
    Linie(C, KeloFarbe(LetzterSlot ? 0x00AAAA : 0x00D5D5), Left, Bottom - 1, Right, Bottom - 1);
}

void TDVObjects::ComputeRects()
{
    TTimerGrid &G = *FTimerGrid;
    // The view's top moves up by the rows scrolled away. With FTop 48, TopRow 5, 2 fixed rows and
    // 24-pixel rows it is 48 - 72 = -24.
    FViewTop = FTop - (G.TopRow() - G.FixedRows()) * G.DefaultRowHeight();
    TGeometry Geo;
    Geo.W0 = G.ColWidth(0);
    Geo.W1 = G.ColWidth(1);
    Geo.RowHeight = G.DefaultRowHeight();
    Geo.H0 = FH0;
    Geo.R = FR;
    Geo.ViewTop = FViewTop;
    // Runs before every paint and hit test, so the boxes follow the scrolling and the column
    // widths.
    for (int Col = 1; Col < int(FColumns.size()); ++Col) {
        const int Wc = G.ColWidth(Col);
        for (auto &E : FColumns[size_t(Col)])
            E->Rect = BoxRect(*E, Wc, Geo);
    }
}

bool TDVObjects::Visible(const TBox &Box) const
{
    // Only the vertical position is tested: the box has to overlap the band from FTop to the
    // client's bottom.
    return !(Box.Top > FTimerGrid->ClientHeight() || Box.Bottom < FTop);
}

TBox TDVObjects::Clipped(const TBox &Box) const
{
    // Only vertical clipping, to the band below the fixed rows.
    TBox B = Box;
    B.Top = std::max(B.Top, FTop);
    B.Bottom = std::min(B.Bottom, FTimerGrid->ClientHeight());
    return B;
}

void TDVObjects::GridPaint(TTimerGrid *Sender)
{
    QPainter *Canvas = Sender->Canvas();
    if (!Canvas)
        return;
    // OnPaint runs after all cells are drawn, so the boxes lie over them; within a column, later
    // entries are painted over earlier ones.
    ComputeRects();
    for (int Col = 1; Col < int(FColumns.size()); ++Col)
        for (auto &E : FColumns[size_t(Col)])
            DrawBox(*Canvas, *E, E->Rect);
}

void TDVObjects::DrawBox(QPainter &C, const TTerminData &Entry, const TBox &Box)
{
    // The two edge flags are taken from the unclipped box, because clipping would move its top and
    // bottom.
    const int EndeDerZeilen = RowsEnd();
    const bool TopSichtbar = Box.Top >= FTop;
    const bool BottomInZeilen = Box.Bottom <= EndeDerZeilen;
    if (!Visible(Box))
        return;
    TBox B = Clipped(Box);
    B.Bottom = std::min(B.Bottom, EndeDerZeilen);
    if (B.Bottom <= B.Top || B.Right <= B.Left)
        return;
    // A box marked as cut is tinted into the cells below instead of covering them. It also keeps a
    // white background even when it is disabled.
    const bool Ausgeschnitten = FDataCut && Entry.EinzelterminID == FClippedID;
    const QColor Hintergrund = Entry.EinzelterminID == FClippedID || Entry.Enabled ? QColor(Qt::white) : clBtnFace;
    const QRect R = AlsRect(B);
    if (Ausgeschnitten)
        Tonen(C, R, Hintergrund);
    else
        C.fillRect(R, Hintergrund);

    // Text and glyphs start at the box's top, or at the first shown row
    // when the box begins above it.
    const int YText = (Box.Top < FTop ? FTop : Box.Top) + 2;
    // Text starts 24 pixels in, clear of the 8-pixel colour strip and the 14-pixel glyphs that
    // begin at Left + 8.
    const int TextLeft = B.Left + 24, TextRight = B.Right - 2;
    if (TextRight > TextLeft) {
        C.save();
        // The boxes' text is a little smaller than the grid's, as designed (7 to 8 pt).
        QFont Font = FTimerGrid->font();
        // For example, 8 pt gives 7, and 10 pt gives 8.75, rounded to 9.
        Font.setPointSize(std::max(1, int(std::lround(Font.pointSize() * 7.0 / 8.0))));
        Font.setBold(true);
        C.setFont(Font);
        C.setPen(Ausgeschnitten ? clGrau : QColor(Qt::black));
        const int LineHeight = QFontMetrics(Font).height();
        QStringList Lines{Entry.Teilnehmer};
        if (!Entry.Notiz.isEmpty())
            Lines += Entry.Notiz.split(QStringLiteral("\r\n"));
        int Y = YText;
        for (const QString &Line : Lines) {
            // Each line is clipped to its own band inside the box, so a line that is only partly
            // shown is cut off, and the loop stops at the first line that starts below the box.
            const int Oben = std::max(B.Top, Y), Unten = std::min(B.Bottom, Y + LineHeight);
            if (Oben >= B.Bottom)
                break;
            if (Unten > Oben) {
                C.setClipRect(QRect(TextLeft, Oben, TextRight - TextLeft, Unten - Oben));
                C.drawText(QRect(TextLeft, Y, TextRight - TextLeft, LineHeight), Qt::AlignLeft | Qt::AlignTop, Line);
            }
            Y += LineHeight;
        }
        C.restore();
    }

    // The colour strip is 8 pixels wide, or narrower in a narrower box.
    const QRect Streifen(B.Left, B.Top, std::min(B.Left + 8, B.Right) - B.Left, B.Bottom - B.Top);
    if (Ausgeschnitten)
        Tonen(C, Streifen, KeloFarbe(Entry.Farbe));
    else
        C.fillRect(Streifen, KeloFarbe(Entry.Farbe));

    const QColor Rahmen = Ausgeschnitten ? clGrau : QColor(Qt::black);
    const bool Gewaehlt = FSelectedData && FSelectedData->EinzelterminID == Entry.EinzelterminID;
    // A selected box gets a 2-pixel band at its top when the top is shown, and at its bottom when
    // the bottom lies within the rows; otherwise the bottom gets a plain line.
    if (Gewaehlt) {
        const QColor Band = Entry.Enabled ? KeloFarbe(0x8000FF) : KeloFarbe(Entry.Farbe);
        if (TopSichtbar)
            C.fillRect(QRect(B.Left, B.Top, B.Right - B.Left, 2), Band);
        if (BottomInZeilen)
            C.fillRect(QRect(B.Left, B.Bottom - 2, B.Right - B.Left, 2), Band);
        else
            Linie(C, Rahmen, B.Left, B.Bottom - 1, B.Right - 1, B.Bottom - 1);
    } else {
        Linie(C, Rahmen, B.Left, B.Bottom - 1, B.Right - 1, B.Bottom - 1);
        // The top line lies one pixel above the box and is drawn only when that pixel is below the
        // fixed rows.
        if (B.Top - 1 >= FTop)
            Linie(C, Rahmen, B.Left, B.Top - 1, B.Right - 1, B.Top - 1);
    }
    Linie(C, Rahmen, B.Left, B.Top, B.Left, B.Bottom - 1);
    Linie(C, Rahmen, B.Right - 1, B.Top, B.Right - 1, B.Bottom - 1);

    // Purpose glyphs: diagnosis, treatment, billing, stacked downwards.
    const int Bits[3] = {1, 2, 4};
    int Y = YText;
    const int Width = B.Right - B.Left;
    // Glyphs are 14 pixels wide, narrower in narrow boxes: a box 20 pixels wide gives 10, and one
    // of 10 pixels or less shows no glyph.
    const int GlyphWidth = Width < 24 ? std::max(0, Width - 10) : 14;
    for (int I = 0; I < 3; ++I) {
        if (!(Entry.Flag & Bits[I]))
            continue;
        const QPixmap &Pic = FGlyphs[size_t(I)];
        if (!Pic.isNull() && GlyphWidth > 0) {
            // The 14 middle columns of the pixmap are taken; a pixmap 16 wide gives a source
            // offset of 1, and the destination moves by 1 as well.
            const int Source = (Pic.width() - 14) / 2;
            const QRect Ziel(B.Left + 8 + (Pic.width() - 14) / 2, Y, GlyphWidth, Pic.height());
            // Kept inside the box and below the fixed rows.
            const QRect Sichtbar = Ziel.intersected(QRect(B.Left, FTop, Width, B.Bottom - FTop));
            if (!Sichtbar.isEmpty()) {
                C.save();
                C.setClipRect(Sichtbar);
                C.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
                C.drawPixmap(Ziel.topLeft(), Pic, QRect(Source, 0, GlyphWidth, Pic.height()));
                C.restore();
            }
        }
        // Only glyphs that are set take a 16-pixel step, and HitTest counts them the same way.
        Y += 16;
    }
}

std::vector<PTerminData> TDVObjects::TermineAt(int X, int Y)
{
    std::vector<PTerminData> Result;
    auto Hits = [&](const TBox &Box) {
        // Y from Box.Top - 1 counts, so the pointer on the line drawn above a box hits that box.
        return Visible(Box) && Box.Left <= X && X < Box.Right && Box.Top - 1 <= Y && Y < Box.Bottom;
    };
    ComputeRects();
    for (int Col = 1; Col < int(FColumns.size()); ++Col)
        for (auto &E : FColumns[size_t(Col)])
            if (Hits(E->Rect))
                Result.push_back(E.get());
    return Result;
}

PTerminData TDVObjects::TerminAt(int X, int Y)
{
    const std::vector<PTerminData> Hits = TermineAt(X, Y);
    // The front of the list is the box painted first where boxes overlap.
    return Hits.empty() ? nullptr : Hits.front();
}

int TDVObjects::HitTest(int X, int Y, const TTerminData *Entry)
{
    // FAction is left for DragTo to read; the return value is a cursor number, and 0 when there is
    // no appointment or the pointer is below the rows.
    FAction = maNone;
    if (!Entry)
        return 0;
    ComputeRects();
    if (Entry->Enabled) {
        auto Edge = [&](const TBox &Box) {
            const TBox B = Clipped(Box);
            // Within 2 pixels of the shown top the begin is resized, and within 2 pixels of a
            // bottom that lies inside the rows the end is resized; with the top at 100, Y 101
            // gives maSizeBegin. Disabled appointments cannot be resized.
            if (Box.Top > 0 && std::abs(Y - B.Top) < 2)
                FAction = maSizeBegin;
            else if (Box.Bottom <= RowsEnd() && std::abs(Y - Box.Bottom) < 2)
                FAction = maSizeEnd;
        };
        Edge(Entry->Rect);
        if (FAction != maNone)
            return crSizeNS;
    }
    const TBox Box = Entry->Rect;
    if (Y >= RowsEnd())
        return 0;
    const int Width = Box.Right - Box.Left;
    const bool HasGlyph = Entry->Flag & 7;
    // In boxes wider than 17 pixels, the glyph zone runs from x Left + 8 to Left + 22 and only
    // counts when some purpose flag is set; in narrower boxes it is the left half.
    const bool InZone = Width > 17 ? (HasGlyph && X >= Box.Left + 8 && X <= Box.Left + 22) : X < (Box.Left + Box.Right) / 2;
    FAction = maLocate;
    if (!InZone)
        return KeloCursors::crTerminDate;
    int K = 0;
    const int Top = (Box.Top < FTop ? FTop : Box.Top);
    // Slot K covers the 16 pixels from Top + 2 + 16K, as in DrawBox. With Flag 5, the diagnosis
    // glyph is slot 0 and the billing glyph slot 1.
    auto InGlyph = [&](int Kk) { return Top + 2 + 16 * Kk <= Y && Y < Top + 2 + 16 * (Kk + 1); };
    if (Entry->Flag & 1) {
        if (InGlyph(K))
            FAction = maDiagnosis;
        ++K;
    }
    if (FAction == maLocate && (Entry->Flag & 2)) {
        if (InGlyph(K))
            FAction = maTreatment;
        ++K;
    }
    if (FAction == maLocate && (Entry->Flag & 4) && InGlyph(K))
        FAction = maBilling;
    switch (FAction) {
    case maDiagnosis: return KeloCursors::crTerminDiagnosis;
    case maTreatment: return KeloCursors::crTerminTreatment;
    case maBilling: return KeloCursors::crTerminBilling;
    default: return KeloCursors::crTerminDate;
    }
}

void TDVObjects::GridMouseMove(TTimerGrid *Sender, Qt::MouseButtons Buttons, Qt::KeyboardModifiers Shift, int X, int Y)
{
    // Hovering with no button or modifier and no drag in progress updates the cursor and the hint;
    // a non-null FChangedData means a drag is running.
    if (Buttons == Qt::NoButton && Shift == Qt::NoModifier && !FChangedData) {
        PTerminData Entry = TerminAt(X, Y);
        Sender->setCursor(GridCursor(HitTest(X, Y, Entry)));
        if (!Entry) {
            Sender->SetShowHint(false);
            if (OnHint)
                OnHint(this, QString());
            return;
        }
        QString Hint = Terminzeitraum(Entry->BeginnDatum, Entry->BeginnUhrzeit, Entry->EndDatum, Entry->EndUhrzeit) +
                       QStringLiteral(":\r\n") + Entry->Teilnehmer;
        if (!Entry->Notiz.isEmpty())
            Hint += QStringLiteral("\r\n") + Entry->Notiz;
        // The hint is set again, and OnHint fires with the participant, only when the hint text
        // changes; leaving every box sends OnHint an empty string.
        if (!Sender->ShowHint() || Sender->Hint() != Hint) {
            Sender->SetHint(Hint);
            Sender->SetShowHint(true);
            if (OnHint)
                OnHint(this, Entry->Teilnehmer);
        }
        return;
    }
    // The first move with the left button held takes the selected, enabled appointment as the drag
    // target; the following moves change it through DragTo.
    if ((Buttons & Qt::LeftButton) && FSelectedData && FSelectedData->Enabled) {
        if (!FChangedData) {
            FChangedData = FSelectedData;
            return;
        }
        DragTo(X, Y);
    }
}

void TDVObjects::DragTo(int X, int Y)
{
    TTimerGrid &G = *FTimerGrid;
    int Col = -1, Row = -1;
    G.MouseToCell(X, Y, Col, Row);
    // Positions outside the day columns or in the fixed rows are ignored.
    if (Col < 1 || Col > FDayColumns || Row < G.FixedRows())
        return;
    int S = RowToSlot(Row);
    TEinzelterminData D = *FChangedData;
    int C1 = 0, C2 = 0;
    TerminColumns(D, C1, C2);
    int Top = 0, Bottom = 0;
    const double Beginn = Tageszeit(D.BeginnUhrzeit), Ende = Tageszeit(D.EndUhrzeit);
    SlotRows(Beginn, Ende, FR, Top, Bottom);
    // One slot as a fraction of a day; with FR 4 it is 1/96 of a day, 15 minutes.
    const double Schritt = 1.0 / (StundenProTag * FR);
    switch (FAction) {
    case maSizeBegin: {
        // A one-day appointment's begin cannot move to or past its end slot. For example, with Top
        // 40, S 38 and FR 4, the begin moves 30 minutes earlier.
        if (C1 == C2 && S >= Bottom)
            return;
        if (S == Top)
            return;
        FDataChanged = true;
        const double Neu = Beginn + (S - Top) * Schritt;
        if (Neu < 0)
            return;
        D.BeginnUhrzeit = Uhrzeit(Neu);
        break;
    }
    case maSizeEnd: {
        // The pointer's row is the last slot, so the end lies at the start of the slot after it.
        ++S;
        if (C1 == C2 && S <= Top)
            return;
        if (S == Bottom)
            return;
        FDataChanged = true;
        const double Neu = Ende + (S - Bottom) * Schritt;
        // The end cannot go past the end of the day (1).
        if (Neu > 1)
            return;
        D.EndUhrzeit = Uhrzeit(Neu);
        break;
    }
    default: {
        G.setCursor(Qt::DragMoveCursor);
        // FRowOffSet is added to the pointer's slot before the shift is worked out. ZeitenPassen
        // keeps both times within the day, from 0 to 1.
        S += FRowOffSet;
        const double Delta = (S - Top) * Schritt;
        const bool ZeitenPassen = Beginn + Delta >= 0 && Ende + Delta <= 1;
        if (Col == FChangedData->Col) {
            if (S == Top)
                return;
            FDataChanged = true;
            if (!ZeitenPassen)
                return;
            D.BeginnUhrzeit = Uhrzeit(Beginn + Delta);
            D.EndUhrzeit = Uhrzeit(Ende + Delta);
            break;
        }
        FDataChanged = true;
        // Moving to another column shifts both dates by the number of columns; the times also
        // shift when the slot changed and both times still fit in the day.
        const int Tage = Col - FChangedData->Col;
        D.BeginnDatum = D.BeginnDatum.addDays(Tage);
        D.EndDatum = D.EndDatum.addDays(Tage);
        if (S != Top && ZeitenPassen) {
            D.BeginnUhrzeit = Uhrzeit(Beginn + Delta);
            D.EndUhrzeit = Uhrzeit(Ende + Delta);
        }
        TTerminData Neu;
        static_cast<TEinzelterminData &>(Neu) = D;
        // The appointment may now cover other columns, so it is rebuilt through RemoveTermin and
        // AddTerminData. The old pointers die with it, so the drag target and the selection are
        // looked up again, preferring a copy in the pointer's column.
        RemoveTermin(D.EinzelterminID);
        AddTerminData(Neu);
        PTerminData Gefunden = nullptr;
        for (auto &E : FColumns[size_t(Col)])
            if (E->EinzelterminID == D.EinzelterminID)
                Gefunden = E.get();
        if (!Gefunden)
            Gefunden = FindTermin(D.EinzelterminID);
        FChangedData = Gefunden;
        SetSelectedData(Gefunden);
        ArrangeTermine();
        G.update();
        return;
    }
    }
    // Within the same days the copies are replaced in place, and only those columns are arranged
    // again.
    ReplaceTerminData(C1, C2, D);
    ArrangeColumns(C1, C2);
    G.update();
}

void TDVObjects::PanelResize(QWidget *Panel)
{
    if (FDayColumns <= 0)
        return;
    // The hour column keeps the width its labels need at this size.
    const int W0 = std::max(60, Stundenspalte(FR, Vergroesserung()).Breite);
    // The 25 pixels left over are room for the scroll bar. A panel 800 wide with a 60-pixel hour
    // column and 7 days gives (800 - 25 - 60) / 7 = 102 per day; the remainder stays unused, and a
    // negative width is clamped to 0.
    const int W = (Panel->width() - 25 - W0) / FDayColumns;
    FTimerGrid->SetColWidth(0, W0);
    for (int C = 1; C <= FDayColumns; ++C)
        FTimerGrid->SetColWidth(C, std::max(0, W));
}

// --- TMVObjects -------------------------------------------------------------------------------

TMVObjects::TMVObjects(TTimerGrid *Grid) : TTimerObjects(Grid) {}

TMVObjects::~TMVObjects()
{
    if (FView != vsInvalid)
        Unhook();
}

void TMVObjects::SetView(TTermineStates Value)
{
    // Only the month view and vsInvalid are accepted here.
    if (Value == FView || (Value != vsInvalid && Value != vsMonthly))
        return;
    Unhook();
    ClearTermine();
    FView = Value;
    if (Value == vsInvalid) {
        FTimerGrid->setMinimumHeight(0);
        return;
    }
    TTimerGrid &G = *FTimerGrid;
    // Columns 0 to 6 are the weekdays, Monday first. Row 0 holds the month's title, row 1 the
    // weekday names, and rows 2 to 7 six weeks.
    G.SetColCount(7);
    G.SetRowCount(8);
    G.SetFixedCols(0);
    G.SetFixedRows(2);
    // Hook comes before the row heights because they are measured with the grid font that Hook
    // sets.
    Hook();
    const double M = Vergroesserung();
    G.SetDefaultRowHeight(std::max(Aufgerundet(18 * M), Textzeile(G.font())));
    G.ResetSizes();
    G.SetVerticalScrollBar(false);
    G.SetTopRow(2);
    // The weekday row is at least two default rows high, and high enough for the weekday font.
    G.SetRowHeight(1, std::max(2 * G.DefaultRowHeight(), Textzeile(Wochentagschrift(M))));
    // Six weeks of days, each a line high at least (PanelResize keeps 8
    // pixels below them).
    G.setMinimumHeight(G.RowHeight(0) + G.RowHeight(1) + 6 * Textzeile(G.font()) + 8);
    // Works out the current day and the month's offset again for the date already stored.
    SetDate(FDate);
}

void TMVObjects::SetDate(const QDate &Value)
{
    FDate = Value;
    // An invalid date is stored, but FDateDay and FMonthOffSet keep their old values.
    if (!Value.isValid())
        return;
    FDateDay = Value.day();
    FMonthOffSet = MonthOffset(Value);
}

int TMVObjects::CellDay(int ACol, int ARow) const
{
    if (ARow < 2 || ARow > 7 || ACol < 0 || ACol > 6 || !FDate.isValid())
        return 0;
    // Adding FMonthOffSet turns a cell into a day of the month. With FMonthOffSet -1, row 2 column
    // 2 is day 1 and row 3 column 0 is day 6.
    const int Day = ACol + FMonthOffSet + (ARow - 2) * 7;
    return Day >= 1 && Day <= FDate.daysInMonth() ? Day : 0;
}

QDate TMVObjects::CellDate(int ACol, int ARow) const
{
    const int Day = CellDay(ACol, ARow);
    return Day > 0 ? QDate(FDate.year(), FDate.month(), Day) : QDate();
}

double TMVObjects::Booked(int Day) const
{
    // Days run from 1 to 31 and index 0 is never used; any other day counts as 0.
    return Day >= 1 && Day <= 31 ? FBooked[size_t(Day)] : 0.0;
}

QDate TMVObjects::FirstDate()
{
    return QDate(FDate.year(), FDate.month(), 1);
}

QDate TMVObjects::LastDate()
{
    return QDate(FDate.year(), FDate.month(), FDate.daysInMonth());
}

void TMVObjects::ClearTermine()
{
    // The month's sums and booking flags are reset, and in the month view every day cell's text is
    // cleared as well.
    FBooked.fill(0.0);
    FHasBooking.fill(false);
    if (FView == vsMonthly)
        for (int R = 2; R <= 7; ++R)
            for (int C = 0; C < 7; ++C)
                FTimerGrid->SetCell(C, R, QString());
}

void TMVObjects::AddTerminData(const TTerminData &Data)
{
    TEinzelterminData T = Data;
    if (FView != vsMonthly || !Normalisiere(T))
        return;
    // An appointment reaching into another month counts only its days in
    // this one, each with its own share.
    const QDate Erster = FirstDate(), Letzter = LastDate();
    // Tageszeit gives a fraction of a day, as the conversion to minutes in DrawCell shows. An
    // appointment from 22:00 to 02:00 the next day books 2/24 on each of its two days.
    const QDate Von = std::max(T.BeginnDatum, Erster), Bis = std::min(T.EndDatum, Letzter);
    const QLocale Locale;
    for (QDate D = Von; D <= Bis; D = D.addDays(1)) {
        const double Ende = D == T.EndDatum ? Tageszeit(T.EndUhrzeit) : 1.0;
        const double Anfang = D == T.BeginnDatum ? Tageszeit(T.BeginnUhrzeit) : 0.0;
        const int Day = D.day();
        FBooked[size_t(Day)] += Ende - Anfang;
        FHasBooking[size_t(Day)] = true;
        // This reverses CellDay's formula: Index % 7 is the column and Index / 7 + 2 the row. The
        // cell's text holds the running sum, but DrawCell paints the time from FBooked.
        const int Index = Day - FMonthOffSet;
        FTimerGrid->SetCell(Index % 7, Index / 7 + 2, Locale.toString(FBooked[size_t(Day)]));
    }
}

void TMVObjects::GetCellText(int ACol, int ARow, QString &Text)
{
    const QLocale Locale;
    Text.clear();
    if (ARow == 0) {
        // The title is given only for column 3, which DrawCell widens to the whole row.
        if (ACol == 3)
            Text = Locale.standaloneMonthName(FDate.month(), QLocale::LongFormat) + QLatin1Char(' ') +
                   QString::number(FDate.year());
    } else if (ARow == 1) {
        // QLocale numbers Monday 1, so column 0 shows Monday.
        Text = Locale.dayName(ACol + 1, QLocale::ShortFormat); // Monday first
    } else if (const int Day = CellDay(ACol, ARow)) {
        Text = QString::number(Day);
    }
}

TMonatszelle Monatszelle(const QRect &Zelle, const QFont &Schrift, const QString &Tag, const QString &Zeit)
{
    TMonatszelle Result;
    Result.Zeitschrift = Schrift;
    const QFontMetrics Masse(Schrift);
    const int TagBreite = Masse.horizontalAdvance(Tag);
    // The day's number sits at the cell's top right, 2 pixels in, with one extra pixel of width.
    Result.Tag = QRect(Zelle.left() + Zelle.width() - TagBreite - 2, Zelle.top() + 2, TagBreite + 1, Masse.height());
    if (Zeit.isEmpty())
        return Result;
    // The booked time in the cell's middle, as designed; where the larger
    // fonts of a display size would run it into the day's number, it moves
    // to the left edge, then below the number, and last into the boxes'
    // smaller font at the left edge.
    const auto Frei = [&](const QRect &R) { return Zelle.contains(R) && !R.intersects(Result.Tag); };
    QRect Zeile(QPoint(Zelle.left() + (Zelle.width() - Masse.horizontalAdvance(Zeit)) / 2,
                       Zelle.top() + 2 + (Zelle.height() - Masse.height()) / 2),
                QSize(Masse.horizontalAdvance(Zeit) + 1, Masse.height()));
    Result.Zeit = Zeile;
    if (Frei(Zeile))
        return Result;
    Zeile.moveLeft(Zelle.left() + 2);
    if (Frei(Zeile)) {
        Result.Zeit = Zeile;
        return Result;
    }
    // Below the number means one pixel under the number's rectangle, still at the left edge.
    if (Frei(Zeile.translated(0, Result.Tag.bottom() + 1 - Zeile.top()))) {
        Result.Zeit = Zeile.translated(0, Result.Tag.bottom() + 1 - Zeile.top());
        return Result;
    }
    // The last fallback uses a font 7/8 the size, at the left edge and centred vertically, without
    // checking that it fits.
    Result.Zeitschrift.setPointSize(std::max(1, int(std::lround(Schrift.pointSize() * 7.0 / 8.0))));
    const QFontMetrics Klein(Result.Zeitschrift);
    Result.Zeit = QRect(QPoint(Zelle.left() + 2, Zelle.top() + 2 + std::max(0, (Zelle.height() - Klein.height()) / 2)),
                        QSize(Klein.horizontalAdvance(Zeit) + 1, Klein.height()));
    return Result;
}

void TMVObjects::DrawCell(TTimerGrid *Sender, int ACol, int ARow, const QRect &Rect, TGridDrawState)
{
    QPainter *Canvas = Sender->Canvas();
    if (!Canvas)
        return;
    QPainter &C = *Canvas;
    QString Text;
    GetCellText(ACol, ARow, Text);
    if (ARow == 0) {
        // The other cells of row 0 are skipped because column 3 paints the whole row.
        if (ACol != 3)
            return;
        // The month's name spans the whole row, centred on the grid.
        const QRect Row(0, Rect.top(), Sender->ClientWidth(), Rect.height());
        C.save();
        C.setClipRect(Row);
        C.fillRect(Row, clBtnFace);
        C.setPen(Qt::black);
        C.setFont(Sender->font());
        const int Middle = Rect.left() + Rect.width() / 2;
        // The text gets a box 400 pixels wide centred on column 3, which is the middle of seven
        // equal columns.
        C.drawText(QRect(Middle - 200, Rect.top(), 400, Rect.height()), Qt::AlignCenter, Text);
        C.restore();
        return;
    }
    const int Day = CellDay(ACol, ARow);
    // The cell of the shown date's day is shaded.
    C.fillRect(Rect, ARow >= 2 && Day == FDateDay && Day > 0 ? KeloFarbe(0xD4D4D4) : QColor(Qt::white));
    if (ARow == 1) {
        C.setPen(Qt::black);
        C.setFont(Wochentagschrift(Vergroesserung()));
        C.drawText(Rect, Qt::AlignCenter, Text);
    } else if (Day > 0) {
        QFont Fett = Sender->font();
        Fett.setBold(true);
        C.setFont(Fett);
        QString Zeit;
        if (FHasBooking[size_t(Day)]) {
            // The day's fraction turns into whole minutes: 2/24 of a day gives 120 minutes, shown
            // as "02:00".
            const int M = int(std::lround(FBooked[size_t(Day)] * 24 * 60));
            Zeit = QStringLiteral("%1:%2").arg(M / 60, 2, 10, QLatin1Char('0')).arg(M % 60, 2, 10, QLatin1Char('0'));
        }
        const TMonatszelle Zelle = Monatszelle(Rect, Fett, Text, Zeit);
        if (!Zeit.isEmpty()) {
            C.setPen(KeloFarbe(0x8000FF));
            C.setFont(Zelle.Zeitschrift);
            C.drawText(Zelle.Zeit, Qt::AlignLeft | Qt::AlignTop, Zeit);
            C.setFont(Fett);
        }
        C.setPen(KeloFarbe(0xFF8080));
        C.drawText(Zelle.Tag, Qt::AlignLeft | Qt::AlignTop, Text);
    }
    const int Right = Rect.left() + Rect.width(), Bottom = Rect.top() + Rect.height();
    // Only inner lines are drawn, none after the last column or below the last row.
    if (ACol < 6)
        Linie(C, clGrau, Right - 1, Rect.top(), Right - 1, Bottom - 1);
    if (ARow < 7)
        Linie(C, clGrau, Rect.left(), Bottom - 1, Right - 1, Bottom - 1);
}

void TMVObjects::GridMouseMove(TTimerGrid *Sender, Qt::MouseButtons Buttons, Qt::KeyboardModifiers Shift, int, int)
{
    // The month view has no boxes, so hovering only resets the cursor.
    if (Buttons == Qt::NoButton && Shift == Qt::NoModifier)
        Sender->setCursor(Qt::ArrowCursor);
}

void TMVObjects::PanelResize(QWidget *Panel)
{
    TTimerGrid &G = *FTimerGrid;
    // The six week rows share what is left below rows 0 and 1 and an 8-pixel margin. A panel 600
    // high with rows of 24 and 48 gives (600 - 8 - 72) / 6 = 86.
    const int H = (Panel->height() - 8 - G.RowHeight(0) - G.RowHeight(1)) / 6;
    for (int R = 2; R <= 7; ++R)
        G.SetRowHeight(R, std::max(0, H));
    // Seven equal columns fill the width left after an 8-pixel margin.
    const int W = (Panel->width() - 8) / 7;
    for (int C = 0; C < 7; ++C)
        G.SetColWidth(C, std::max(0, W));
}
