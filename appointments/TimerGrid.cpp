/*
 * A grid widget that keeps cell texts, column widths, row heights, a current cell and a top
 * scrolling row, but leaves drawing to its owner: each visible cell goes to OnDrawCell and a final
 * pass to OnPaint, with FCanvas pointing at the painter only meanwhile. Fixed rows and columns
 * stay in place, and the scrolling rows start at FTopRow, which MaxTopRow bounds. Mouse events
 * reach the owner as OnMouseDown, OnMouseUp and OnMouseMove with widget coordinates, which
 * MouseToCell maps back to cells. UpdateScrollBar keeps the vertical scroll bar's range at
 * FFixedRows to MaxTopRow after every change of size or row count.
 */
#include "appointments/TimerGrid.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>

// The scroll bar's value changes go through SetTopRow, so dragging it clamps and repaints the same
// way as the wheel does. A stored size of -1 means the default size (see ColWidth).
TTimerGrid::TTimerGrid(QWidget *Parent) : QWidget(Parent)
{
    setObjectName(QStringLiteral("TimerGrid"));
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    FScrollBar = new QScrollBar(Qt::Vertical, this);
    FScrollBar->hide();
    connect(FScrollBar, &QScrollBar::valueChanged, this, [this](int Value) { SetTopRow(Value); });
    FColWidths.assign(size_t(FColCount), -1);
    FRowHeights.assign(size_t(FRowCount), -1);
    FCells.assign(size_t(FColCount * FRowCount), QString());
}

TTimerGrid::~TTimerGrid() = default;

void TTimerGrid::SetColCount(int Value)
{
    Value = std::max(1, Value);
    if (Value == FColCount)
        return;
    FColCount = Value;
    FColWidths.resize(size_t(Value), -1);
    // The texts are kept row-major as Row * FColCount + Col, so a new column count would shift
    // every text to another cell; all texts are cleared instead. Widths of the kept columns
    // survive.
    FCells.assign(size_t(FColCount * FRowCount), QString());
    // At least one non-fixed column stays for the current cell: with 8 columns and 1 fixed,
    // setting 1 column gives FFixedCols 0 and FCol 0.
    FFixedCols = std::min(FFixedCols, FColCount - 1);
    FCol = std::clamp(FCol, FFixedCols, FColCount - 1);
    update();
}

void TTimerGrid::SetRowCount(int Value)
{
    Value = std::max(1, Value);
    if (Value == FRowCount)
        return;
    FRowCount = Value;
    FRowHeights.resize(size_t(Value), -1);
    FCells.assign(size_t(FColCount * FRowCount), QString());
    FFixedRows = std::min(FFixedRows, FRowCount - 1);
    FRow = std::clamp(FRow, FFixedRows, FRowCount - 1);
    // MaxTopRow depends on the row count, so the top row is clamped again.
    FTopRow = std::clamp(FTopRow, FFixedRows, MaxTopRow());
    UpdateScrollBar();
    update();
}

void TTimerGrid::SetFixedCols(int Value)
{
    FFixedCols = std::clamp(Value, 0, FColCount - 1);
    FCol = std::clamp(FCol, FFixedCols, FColCount - 1);
    update();
}

void TTimerGrid::SetFixedRows(int Value)
{
    FFixedRows = std::clamp(Value, 0, FRowCount - 1);
    FRow = std::clamp(FRow, FFixedRows, FRowCount - 1);
    FTopRow = std::clamp(FTopRow, FFixedRows, MaxTopRow());
    UpdateScrollBar();
    update();
}

void TTimerGrid::SetDefaultColWidth(int Value)
{
    FDefaultColWidth = Value;
    update();
}

void TTimerGrid::SetDefaultRowHeight(int Value)
{
    FDefaultRowHeight = Value;
    UpdateScrollBar();
    update();
}

int TTimerGrid::ColWidth(int Col) const
{
    // Out-of-range columns measure 0, so loops summing widths tolerate any index.
    if (Col < 0 || Col >= FColCount)
        return 0;
    const int W = FColWidths[size_t(Col)];
    return W < 0 ? FDefaultColWidth : W;
}

void TTimerGrid::SetColWidth(int Col, int Width)
{
    if (Col < 0 || Col >= FColCount)
        return;
    // A negative width becomes 0, which hides the column, because paintEvent skips zero widths.
    FColWidths[size_t(Col)] = std::max(0, Width);
    update();
}

int TTimerGrid::RowHeight(int Row) const
{
    if (Row < 0 || Row >= FRowCount)
        return 0;
    const int H = FRowHeights[size_t(Row)];
    return H < 0 ? FDefaultRowHeight : H;
}

void TTimerGrid::SetRowHeight(int Row, int Height)
{
    if (Row < 0 || Row >= FRowCount)
        return;
    FRowHeights[size_t(Row)] = std::max(0, Height);
    UpdateScrollBar();
    update();
}

void TTimerGrid::ResetSizes()
{
    std::fill(FColWidths.begin(), FColWidths.end(), -1);
    std::fill(FRowHeights.begin(), FRowHeights.end(), -1);
    UpdateScrollBar();
    update();
}

// Starts from the last row and moves upward while the rows still fit below the fixed rows.
// Example: client height 100, one fixed row of 20, rows 1 to 9 of 20 each: Space 80 takes rows 9,
// 8, 7 and 6, so the result is 6. If every row fits, it is FFixedRows; if none fits, it is
// FRowCount - 1.
int TTimerGrid::MaxTopRow() const
{
    // The last top row that still fills the client area with rows.
    int Fixed = 0;
    for (int R = 0; R < FFixedRows; ++R)
        Fixed += RowHeight(R);
    int Space = ClientHeight() - Fixed;
    int Top = FRowCount;
    while (Top > FFixedRows && Space - RowHeight(Top - 1) >= 0) {
        Space -= RowHeight(Top - 1);
        --Top;
    }
    return std::max(FFixedRows, std::min(Top, FRowCount - 1));
}

void TTimerGrid::SetTopRow(int Value)
{
    Value = std::clamp(Value, FFixedRows, MaxTopRow());
    if (Value == FTopRow)
        return;
    FTopRow = Value;
    // Blocked so that setting the bar does not call SetTopRow again.
    if (FScrollBar->value() != Value) {
        const QSignalBlocker Blocker(FScrollBar);
        FScrollBar->setValue(Value);
    }
    update();
}

void TTimerGrid::SetVerticalScrollBar(bool Value)
{
    FScrollBarShown = Value;
    FScrollBar->setVisible(Value);
    UpdateScrollBar();
    update();
}

void TTimerGrid::UpdateScrollBar()
{
    // The bar is placed along the right edge whether it is shown or not.
    const int Width = FScrollBar->sizeHint().width();
    FScrollBar->setGeometry(width() - Width, 0, Width, height());
    const QSignalBlocker Blocker(FScrollBar);
    FScrollBar->setRange(FFixedRows, MaxTopRow());
    // The page step is the number of rows that fit at the bottom: 10 - 6 = 4 in the MaxTopRow
    // example, and 1 when nothing scrolls.
    FScrollBar->setPageStep(std::max(1, MaxTopRow() > FFixedRows ? (FRowCount - MaxTopRow()) : 1));
    // A taller widget can lower MaxTopRow below the current top row. The value is set under the
    // blocker, so this does not repaint by itself.
    FTopRow = std::clamp(FTopRow, FFixedRows, MaxTopRow());
    FScrollBar->setValue(FTopRow);
}

int TTimerGrid::ClientWidth() const
{
    return FScrollBarShown ? width() - FScrollBar->sizeHint().width() : width();
}

void TTimerGrid::SetCurrentCell(int Col, int Row)
{
    // Fixed or out-of-range cells are ignored, so a click on a header or beside the grid leaves
    // the current cell where it was.
    if (Col < FFixedCols || Col >= FColCount || Row < FFixedRows || Row >= FRowCount)
        return;
    if (Col == FCol && Row == FRow)
        return;
    FCol = Col;
    FRow = Row;
    update();
}

QString TTimerGrid::Cell(int Col, int Row) const
{
    if (Col < 0 || Col >= FColCount || Row < 0 || Row >= FRowCount)
        return QString();
    return FCells[size_t(Row * FColCount + Col)];
}

void TTimerGrid::SetCell(int Col, int Row, const QString &Text)
{
    if (Col < 0 || Col >= FColCount || Row < 0 || Row >= FRowCount)
        return;
    FCells[size_t(Row * FColCount + Col)] = Text;
    update();
}

// Fixed rows are measured from 0 and scrolling rows from FTopRow below them. Rows below the client
// area still get a Y, which CellRect then rejects.
int TTimerGrid::RowTop(int Row) const
{
    // -1 for a scrolling row above the top row.
    int Y = 0;
    for (int R = 0; R < FFixedRows; ++R) {
        if (R == Row)
            return Y;
        Y += RowHeight(R);
    }
    if (Row < FTopRow)
        return -1;
    for (int R = FTopRow; R < Row; ++R)
        Y += RowHeight(R);
    return Y;
}

QRect TTimerGrid::CellRect(int Col, int Row) const
{
    if (Col < 0 || Col >= FColCount || Row < 0 || Row >= FRowCount)
        return QRect();
    const int Top = RowTop(Row);
    // Cells scrolled out above or below give an empty rect, which keyPressEvent uses to detect a
    // hidden cell.
    if (Top < 0 || Top >= ClientHeight())
        return QRect();
    int X = 0;
    for (int C = 0; C < Col; ++C)
        X += ColWidth(C);
    return QRect(X, Top, ColWidth(Col), RowHeight(Row));
}

void TTimerGrid::MouseToCell(int X, int Y, int &Col, int &Row) const
{
    Col = -1;
    Row = -1;
    // Col or Row stays -1 outside the client area or past the last column. Fixed rows are tested
    // first because they cover the top.
    if (X < 0 || Y < 0 || X >= ClientWidth() || Y >= ClientHeight())
        return;
    int Left = 0;
    for (int C = 0; C < FColCount; ++C) {
        const int W = ColWidth(C);
        if (X >= Left && X < Left + W) {
            Col = C;
            break;
        }
        Left += W;
    }
    int Top = 0;
    for (int R = 0; R < FFixedRows; ++R) {
        if (Y >= Top && Y < Top + RowHeight(R)) {
            Row = R;
            return;
        }
        Top += RowHeight(R);
    }
    for (int R = FTopRow; R < FRowCount && Top < ClientHeight(); ++R) {
        if (Y >= Top && Y < Top + RowHeight(R)) {
            Row = R;
            return;
        }
        Top += RowHeight(R);
    }
}

void TTimerGrid::SetShowHint(bool Value)
{
    FShowHint = Value;
    if (!Value)
        QToolTip::hideText();
}

bool TTimerGrid::event(QEvent *Event)
{
    if (Event->type() == QEvent::ToolTip) {
        auto *Help = static_cast<QHelpEvent *>(Event);
        // The tip is FHint as it stands at that moment. Returning true keeps QWidget's own tooltip
        // handling out.
        if (FShowHint && !FHint.isEmpty())
            QToolTip::showText(Help->globalPos(), FHint, this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(Event);
}

void TTimerGrid::paintEvent(QPaintEvent *)
{
    QPainter Painter(this);
    // WA_OpaquePaintEvent means Qt does not erase the widget, so the background is filled here
    // first.
    Painter.fillRect(rect(), palette().color(QPalette::Window));
    FCanvas = &Painter;
    const int ClientH = ClientHeight();
    auto PaintRow = [&](int Row, int Top) {
        int X = 0;
        for (int C = 0; C < FColCount; ++C) {
            const int W = ColWidth(C);
            if (W > 0 && X < ClientWidth()) {
                const QRect Rect(X, Top, W, RowHeight(Row));
                TGridDrawState State;
                State.Fixed = C < FFixedCols || Row < FFixedRows;
                State.Selected = C == FCol && Row == FRow;
                // The save, clip and restore keep each OnDrawCell call inside its cell and stop
                // its painter changes from reaching the next cell.
                Painter.save();
                Painter.setClipRect(Rect);
                if (OnDrawCell)
                    OnDrawCell(this, C, Row, Rect, State);
                Painter.restore();
            }
            X += W;
        }
    };
    int Y = 0;
    for (int R = 0; R < FFixedRows; ++R) {
        PaintRow(R, Y);
        Y += RowHeight(R);
    }
    for (int R = FTopRow; R < FRowCount && Y < ClientH; ++R) {
        PaintRow(R, Y);
        Y += RowHeight(R);
    }
    // OnPaint draws over the whole grid but not under the scroll bar.
    Painter.setClipRect(QRect(0, 0, ClientWidth(), ClientH));
    if (OnPaint)
        OnPaint(this);
    FCanvas = nullptr;
}

void TTimerGrid::resizeEvent(QResizeEvent *Event)
{
    QWidget::resizeEvent(Event);
    // MaxTopRow depends on the height.
    UpdateScrollBar();
}

void TTimerGrid::SelectAt(int X, int Y)
{
    int C = -1, R = -1;
    MouseToCell(X, Y, C, R);
    SetCurrentCell(C, R);
}

void TTimerGrid::mousePressEvent(QMouseEvent *Event)
{
    setFocus(Qt::MouseFocusReason);
    const QPoint P = Event->position().toPoint();
    // Only the left button moves the current cell. The cell is selected before OnMouseDown, so the
    // handler sees the new one.
    if (Event->button() == Qt::LeftButton)
        SelectAt(P.x(), P.y());
    if (OnMouseDown)
        OnMouseDown(this, Event->button(), Event->modifiers(), false, P.x(), P.y());
}

void TTimerGrid::mouseDoubleClickEvent(QMouseEvent *Event)
{
    const QPoint P = Event->position().toPoint();
    // This does not select; the press that precedes a double click already did.
    if (OnMouseDown)
        OnMouseDown(this, Event->button(), Event->modifiers(), true, P.x(), P.y());
}

void TTimerGrid::mouseReleaseEvent(QMouseEvent *Event)
{
    const QPoint P = Event->position().toPoint();
    if (OnMouseUp)
        OnMouseUp(this, Event->button(), Event->modifiers(), false, P.x(), P.y());
}

void TTimerGrid::mouseMoveEvent(QMouseEvent *Event)
{
    const QPoint P = Event->position().toPoint();
    if (OnMouseMove)
        OnMouseMove(this, Event->buttons(), Event->modifiers(), P.x(), P.y());
}

void TTimerGrid::wheelEvent(QWheelEvent *Event)
{
    // angleDelta is in eighths of a degree, and a standard notch of 120 gives 3 rows. A positive
    // delta (wheel up) moves toward earlier rows, and deltas under 40 truncate to 0 and are
    // dropped.
    const int Steps = Event->angleDelta().y() / 40;
    if (Steps != 0)
        SetTopRow(FTopRow - Steps);
    Event->accept();
}

void TTimerGrid::keyPressEvent(QKeyEvent *Event)
{
    int C = FCol, R = FRow;
    switch (Event->key()) {
    case Qt::Key_Left: --C; break;
    case Qt::Key_Right: ++C; break;
    case Qt::Key_Up: --R; break;
    case Qt::Key_Down: ++R; break;
    default: QWidget::keyPressEvent(Event); return;
    }
    // The clamp keeps arrow keys out of fixed cells and inside the grid.
    C = std::clamp(C, FFixedCols, FColCount - 1);
    R = std::clamp(R, FFixedRows, FRowCount - 1);
    SetCurrentCell(C, R);
    // Arrows move one row at a time, so scrolling one row is enough when the new cell lies below
    // the client area or is cut off at its bottom.
    if (R < FTopRow)
        SetTopRow(R);
    else if (CellRect(C, R).isEmpty() || CellRect(C, R).bottom() >= ClientHeight())
        SetTopRow(FTopRow + 1);
}
