#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class QPainter;
class QScrollBar;

// State of a cell handed to the draw-cell handler.
struct TGridDrawState
{
    bool Selected = false; // the grid's current cell
    bool Fixed = false;    // a fixed row or column
};

// The grid of the appointment calendar: a string grid that paints nothing
// itself. Every cell goes to OnDrawCell, then OnPaint draws over the whole
// client area (the appointment boxes); the view object that is active hooks
// these handlers. Fixed rows stay at the top, the other rows scroll
// vertically; there is no horizontal scrolling.
class TTimerGrid : public QWidget
{
    Q_OBJECT
public:
    explicit TTimerGrid(QWidget *Parent = nullptr);
    ~TTimerGrid() override;

    int ColCount() const { return FColCount; }
    void SetColCount(int Value);
    int RowCount() const { return FRowCount; }
    void SetRowCount(int Value);
    int FixedCols() const { return FFixedCols; }
    void SetFixedCols(int Value);
    int FixedRows() const { return FFixedRows; }
    void SetFixedRows(int Value);
    int DefaultColWidth() const { return FDefaultColWidth; }
    void SetDefaultColWidth(int Value);
    int DefaultRowHeight() const { return FDefaultRowHeight; }
    void SetDefaultRowHeight(int Value);
    int ColWidth(int Col) const;
    void SetColWidth(int Col, int Width);
    int RowHeight(int Row) const;
    void SetRowHeight(int Row, int Height);
    // Every row and column back to the default size.
    void ResetSizes();

    // The first scrolling row shown.
    int TopRow() const { return FTopRow; }
    void SetTopRow(int Value);
    void SetVerticalScrollBar(bool Value);
    bool VerticalScrollBar() const { return FScrollBarShown; }

    // The current cell (never a fixed one while there are others).
    int Col() const { return FCol; }
    int Row() const { return FRow; }
    void SetCurrentCell(int Col, int Row);

    QString Cell(int Col, int Row) const;
    void SetCell(int Col, int Row, const QString &Text);

    // The rectangle of a cell in client coordinates; empty when it is not shown.
    QRect CellRect(int Col, int Row) const;
    // The cell at a client point; -1 for a coordinate outside the cells.
    void MouseToCell(int X, int Y, int &Col, int &Row) const;
    // The client area without the scroll bar.
    int ClientWidth() const;
    int ClientHeight() const { return height(); }

    // The painter of the paint in progress, nullptr outside OnDrawCell and OnPaint.
    QPainter *Canvas() const { return FCanvas; }

    // The hint shown when the pointer rests (only while ShowHint is set).
    QString Hint() const { return FHint; }
    void SetHint(const QString &Value) { FHint = Value; }
    bool ShowHint() const { return FShowHint; }
    void SetShowHint(bool Value);

    using TDrawCellEvent = std::function<void(TTimerGrid *Sender, int ACol, int ARow, const QRect &Rect, TGridDrawState State)>;
    using TMouseMoveEvent = std::function<void(TTimerGrid *Sender, Qt::MouseButtons Buttons, Qt::KeyboardModifiers Shift, int X, int Y)>;
    using TMouseEvent = std::function<void(TTimerGrid *Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, bool Double, int X, int Y)>;
    using TNotifyEvent = std::function<void(TTimerGrid *Sender)>;

    TDrawCellEvent OnDrawCell;
    TMouseMoveEvent OnMouseMove;
    TNotifyEvent OnPaint;       // after all cells are drawn
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;      // Double is always false

protected:
    bool event(QEvent *Event) override;
    void paintEvent(QPaintEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;
    void mousePressEvent(QMouseEvent *Event) override;
    void mouseDoubleClickEvent(QMouseEvent *Event) override;
    void mouseReleaseEvent(QMouseEvent *Event) override;
    void mouseMoveEvent(QMouseEvent *Event) override;
    void wheelEvent(QWheelEvent *Event) override;
    void keyPressEvent(QKeyEvent *Event) override;

private:
    void UpdateScrollBar();
    int MaxTopRow() const;
    int RowTop(int Row) const;
    void SelectAt(int X, int Y);

    int FColCount = 5;
    int FRowCount = 5;
    int FFixedCols = 1;
    int FFixedRows = 1;
    int FDefaultColWidth = 64;
    int FDefaultRowHeight = 24;
    std::vector<int> FColWidths;
    std::vector<int> FRowHeights;
    std::vector<QString> FCells;
    int FTopRow = 1;
    int FCol = 1;
    int FRow = 1;
    bool FScrollBarShown = false;
    QScrollBar *FScrollBar = nullptr;
    QPainter *FCanvas = nullptr;
    QString FHint;
    bool FShowHint = false;
};
