#pragma once

#include "appointments/TerminLayout.h"
#include "appointments/TimerGrid.h"

#include <QDate>
#include <QFont>
#include <QFontMetrics>
#include <QRect>
#include <QPoint>
#include <QPixmap>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

struct TPatientenData;

// The periods the calendar shows.
enum TTermineStates { vsInvalid, vsDaily, vsWorkingWeekly, vsWeekly, vsMonthly };

// What the pointer is over in a day view: the body of a box (open or move),
// one of its purpose glyphs, or its top or bottom edge (size).
enum TMouseActionStates { maNone, maLocate, maDiagnosis, maTreatment, maBilling, maSizeBegin, maSizeEnd };

using THintEvent = std::function<void(QObject *Sender, const QString &Hint)>;
using TChangeEvent = std::function<void(QObject *Sender)>;

// Raised by an operation a view object does not implement.
class ETimerObjectsError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
    // Raises "<class name>: Funktion oder Prozedur nicht implementiert".
    [[noreturn]] static void CreateMissingCall(const char *ClassName);
};

// A view object: takes over the grid's drawing, pointer moves and paint and
// keeps the appointments of the shown period. A load is ClearTermine,
// PrepareColumns, AddTerminData per appointment, ArrangeTermine. The grid is
// not owned; while the object's view is not vsInvalid it owns the grid's
// handlers.
class TTimerObjects : public QObject
{
    Q_OBJECT
public:
    explicit TTimerObjects(TTimerGrid *Grid);
    ~TTimerObjects() override;

    QDate Date() const { return FDate; }
    virtual void SetDate(const QDate &Value);
    virtual void AddTerminData(const TTerminData &Data);
    virtual void ArrangeTermine();
    virtual void GetCellText(int ACol, int ARow, QString &Text);
    virtual void ClearTermine();
    virtual void PrepareColumns();
    virtual void DrawCell(TTimerGrid *Sender, int ACol, int ARow, const QRect &Rect, TGridDrawState State);
    virtual QDate FirstDate();
    virtual QDate LastDate();
    virtual void GridMouseMove(TTimerGrid *Sender, Qt::MouseButtons Buttons, Qt::KeyboardModifiers Shift, int X, int Y);
    virtual void GridPaint(TTimerGrid *Sender);
    virtual void PanelResize(QWidget *Panel);
    virtual void SetView(TTermineStates Value);

    TTermineStates View() const { return FView; }
    TTimerGrid *TimerGrid() const { return FTimerGrid; }
    // Builds the current view again for the display settings and the
    // display size (after "Rhythmus", "Tagesanfang" or "Komponenten"
    // changed); the caller reloads.
    void Rebuild();
    // The glyph of a purpose: 0 diagnosis, 1 treatment, 2 billing.
    const QPixmap &Glyph(int Index) const { return FGlyphs[size_t(Index)]; }

protected:
    virtual const char *ClassName() const { return "TTimerObjects"; }
    void Unhook();
    void Hook();

    QDate FDate;
    std::array<QPixmap, 3> FGlyphs;
    TTimerGrid *FTimerGrid;
    TTermineStates FView = vsInvalid;
};

// The day views (day, working week, calendar week): time slots down, days
// across, overlapping appointments side by side in lanes.
class TDVObjects : public TTimerObjects
{
    Q_OBJECT
public:
    explicit TDVObjects(TTimerGrid *Grid);
    ~TDVObjects() override;

    // Accepts vsInvalid, vsDaily, vsWorkingWeekly and vsWeekly; anything
    // else, or the current view, is ignored.
    void SetView(TTermineStates Value) override;
    int DayColumns() const { return FDayColumns; }
    int Rhythmus() const { return FR; }
    int Tagesanfang() const { return FH0; }

    void AddTerminData(const TTerminData &Data) override;
    void ArrangeTermine() override;
    void GetCellText(int ACol, int ARow, QString &Text) override;
    void ClearTermine() override;
    void PrepareColumns() override;
    void DrawCell(TTimerGrid *Sender, int ACol, int ARow, const QRect &Rect, TGridDrawState State) override;
    QDate FirstDate() override;
    QDate LastDate() override;
    void GridMouseMove(TTimerGrid *Sender, Qt::MouseButtons Buttons, Qt::KeyboardModifiers Shift, int X, int Y) override;
    void GridPaint(TTimerGrid *Sender) override;
    void PanelResize(QWidget *Panel) override;

    // The box under a client point, or nullptr; the first of several.
    PTerminData TerminAt(int X, int Y);
    // Every box under a client point, in the order TerminAt tries them.
    std::vector<PTerminData> TermineAt(int X, int Y);
    // Sets Action for the point over Entry and returns the cursor number.
    int HitTest(int X, int Y, const TTerminData *Entry);
    int RowToSlot(int Row) const;
    // The hour a time row belongs to (H0 in the first rows, 23 in the last ones).
    int HourOfRow(int Row) const { return RowToSlot(Row) / FR; }
    int TimeToSlot(double T) const { return TerminRaster::TimeToSlot(T, FR); }
    double SlotToTime(int S) const { return TerminRaster::SlotToTime(S, FR); }
    void TerminColumns(const TEinzelterminData &Data, int &FirstCol, int &LastCol);
    PTerminData FindTermin(int ID);
    void RemoveTermin(int ID);
    void RemovePatientTermine(int PatientenID);
    void RenamePatient(const TPatientenData &Patient);
    void ReplaceTerminData(int FirstCol, int LastCol, const TEinzelterminData &Data);
    void ArrangeColumns(int FirstCol, int LastCol);
    // Lays out every box for the grid as it stands (done at every paint).
    void ComputeRects();

    // The date of a day column; invalid outside 1 … DayColumns().
    QDate ColumnDate(int Col) const;
    const std::vector<std::unique_ptr<TTerminData>> &Column(int Col) const;
    // Every entry of every column.
    int EntryCount() const;

    PTerminData SelectedData() const { return FSelectedData; }
    void SetSelectedData(PTerminData Value);
    PTerminData ChangedData() const { return FChangedData; }
    void SetChangedData(PTerminData Value) { FChangedData = Value; }
    TMouseActionStates Action() const { return FAction; }
    void SetAction(TMouseActionStates Value) { FAction = Value; }
    int ClippedID() const { return FClippedID; }
    void SetClippedID(int Value) { FClippedID = Value; }
    bool DataCut() const { return FDataCut; }
    void SetDataCut(bool Value) { FDataCut = Value; }
    bool DataChanged() const { return FDataChanged; }
    void SetDataChanged(bool Value) { FDataChanged = Value; }
    bool ShowSelection() const { return FShowSelection; }
    void SetShowSelection(bool Value) { FShowSelection = Value; }
    int RowOffSet() const { return FRowOffSet; }
    void SetRowOffSet(int Value) { FRowOffSet = Value; }
    int ViewTop() const { return FViewTop; }
    int ViewHeight() const { return FViewHeight; }
    int Top() const { return FTop; }
    // y where the last time row ends (scrolling included).
    int RowsEnd() const { return FViewTop + FViewHeight; }
    bool Visible(const TBox &Box) const;
    // The header of a day column in the longest of its forms that fits
    // every day column in the grid's font: the whole date first, then
    // shorter ones, the same form for all days.
    QString Tageskopf(int Col) const;
    // Which of the forms every day shows now (0 the whole date).
    int Kopfform() const;
    // The grid's width at which every day shows at least its short name
    // with the date; 0 without a day view.
    int Wunschbreite() const { return FWunschbreite; }
    // The forms of a day's header, longest first ("Mo., 04.12.2026" …
    // "4.12."); the day view starts with the day's whole name.
    QStringList TageskopfFormen(const QDate &Date) const;
    TBox Clipped(const TBox &Box) const;

    TChangeEvent OnChange;
    THintEvent OnHint;

protected:
    const char *ClassName() const override { return "TDVObjects"; }

private:
    void DrawBox(QPainter &Canvas, const TTerminData &Entry, const TBox &Box);
    void DragTo(int X, int Y);

    TMouseActionStates FAction = maNone;
    PTerminData FChangedData = nullptr;
    PTerminData FSelectedData = nullptr;
    int FClippedID = 0;
    bool FDataChanged = false;
    bool FDataCut = false;
    bool FShowSelection = true;
    int FRowOffSet = 0;
    int FTop = 36;
    int FViewHeight = 0;
    int FViewTop = 36;
    int FDayColumns = 0;
    int FWunschbreite = 0;
    int FR = 4;
    int FH0 = 8;
    std::vector<QDate> FDates;  // index = grid column
    std::vector<std::vector<std::unique_ptr<TTerminData>>> FColumns;
};

// The hour column of the day views at a display size: the hour ("08") in
// large figures and its minutes ("00") small beside it at the top of each
// hour's block of rows. The column and the rows are made large enough that
// both texts fit whole at every rhythm.
struct TStundenspalte
{
    QFont Stunde;
    QFont Minuten;
    int Breite = 60;       // width of column 0
    int Zeilenhoehe = 18;  // height of every time row
    QPoint StundePos;      // top left of the hour text within its hour's block
    QPoint MinutenPos;     // top left of the minutes, right of the widest hour
};
// R slots per hour at magnification M (1.0 for "Klein").
TStundenspalte Stundenspalte(int R, double M);

// The grid's font at magnification M: Tahoma 8 pt at "Klein", growing with
// the display size as the application's font does (8, 11, 14 pt). The view
// objects give it to the grid; headers and boxes are drawn in it or in
// sizes derived from it.
QFont Rasterschrift(double M);
// The height of a row that holds one line of the grid's font.
int Textzeile(const QFont &Font);

// Where a day of the month view puts its number (top right) and its booked
// time (the middle, or out of the number's way) in its cell, in the bold
// font of the grid; the time may take a smaller one.
struct TMonatszelle
{
    QRect Tag;
    QRect Zeit;  // empty without a booking
    QFont Zeitschrift;
};
TMonatszelle Monatszelle(const QRect &Zelle, const QFont &Schrift, const QString &Tag, const QString &Zeit);

// The month view: one cell per day with the time booked on it.
class TMVObjects : public TTimerObjects
{
    Q_OBJECT
public:
    explicit TMVObjects(TTimerGrid *Grid);
    ~TMVObjects() override;

    // Accepts vsInvalid and vsMonthly; anything else, or the current view, is ignored.
    void SetView(TTermineStates Value) override;

    void SetDate(const QDate &Value) override;
    void AddTerminData(const TTerminData &Data) override;
    void ArrangeTermine() override {}
    void GetCellText(int ACol, int ARow, QString &Text) override;
    void ClearTermine() override;
    void PrepareColumns() override {}
    void DrawCell(TTimerGrid *Sender, int ACol, int ARow, const QRect &Rect, TGridDrawState State) override;
    QDate FirstDate() override;
    QDate LastDate() override;
    void GridMouseMove(TTimerGrid *Sender, Qt::MouseButtons Buttons, Qt::KeyboardModifiers Shift, int X, int Y) override;
    void GridPaint(TTimerGrid *) override {}
    void PanelResize(QWidget *Panel) override;

    int DateDay() const { return FDateDay; }
    int MonthOffSet() const { return FMonthOffSet; }
    // Day number of a cell (rows 2 … 7); 0 for an empty cell.
    int CellDay(int ACol, int ARow) const;
    // The date of a cell, invalid for an empty one.
    QDate CellDate(int ACol, int ARow) const;
    // The booked time of a day as a fraction of a day (0 when nothing is booked).
    double Booked(int Day) const;

protected:
    const char *ClassName() const override { return "TMVObjects"; }

private:
    int FDateDay = 1;
    int FMonthOffSet = 1;
    std::array<double, 32> FBooked{};
    std::array<bool, 32> FHasBooking{};
};
