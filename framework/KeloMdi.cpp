#include "framework/KeloMdi.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include <algorithm>
#include <cmath>

namespace KeloMdi {

void Tile(QMdiArea *Area, Qt::Orientation Orientation)
{
    QList<QMdiSubWindow *> Windows;
    for (QMdiSubWindow *Window : Area->subWindowList(QMdiArea::CreationOrder))
        if (Window->isVisible() && !Window->isMinimized())
            Windows.append(Window);
    const int Count = static_cast<int>(Windows.size());
    if (Count == 0)
        return;
    // Up to three windows share one row (or column); more form a grid.
    const int Lines = Count <= 3 ? Count : static_cast<int>(std::ceil(std::sqrt(double(Count))));
    const int Across = (Count + Lines - 1) / Lines;
    const int Columns = Orientation == Qt::Vertical ? Lines : Across;
    const int Rows = Orientation == Qt::Vertical ? Across : Lines;
    const QRect Client = Area->viewport()->rect();
    for (int Index = 0; Index < Count; ++Index) {
        const int Column = Orientation == Qt::Vertical ? Index % Columns : Index / Rows;
        const int Row = Orientation == Qt::Vertical ? Index / Columns : Index % Rows;
        // The last window of an incomplete grid takes the rest of its line.
        const bool LastInLine = Index == Count - 1;
        const int Left = Client.width() * Column / Columns;
        const int Top = Client.height() * Row / Rows;
        int Right = Client.width() * (Column + 1) / Columns;
        int Bottom = Client.height() * (Row + 1) / Rows;
        if (LastInLine && Orientation == Qt::Vertical)
            Right = Client.width();
        if (LastInLine && Orientation == Qt::Horizontal)
            Bottom = Client.height();
        Windows[Index]->showNormal();
        Windows[Index]->setGeometry(Left, Top, Right - Left, Bottom - Top);
    }
}

void ArrangeIcons(QMdiArea *Area)
{
    const int Width = Area->viewport()->width();
    int X = 0;
    int Bottom = Area->viewport()->height();
    int RowHeight = 0;
    for (QMdiSubWindow *Window : Area->subWindowList(QMdiArea::CreationOrder)) {
        if (!Window->isMinimized())
            continue;
        const QSize Size = Window->size();
        if (X > 0 && X + Size.width() > Width) {
            X = 0;
            Bottom -= RowHeight;
            RowHeight = 0;
        }
        Window->move(X, Bottom - Size.height());
        X += Size.width();
        RowHeight = std::max(RowHeight, Size.height());
    }
}

void MinimizeAll(QMdiArea *Area)
{
    const QList<QMdiSubWindow *> Windows = Area->subWindowList(QMdiArea::CreationOrder);
    for (auto It = Windows.rbegin(); It != Windows.rend(); ++It)
        (*It)->showMinimized();
}

void BringToFront(QMdiArea *Area, QWidget *Window)
{
    if (!Window)
        return;
    QMdiSubWindow *Sub = qobject_cast<QMdiSubWindow *>(Window);
    for (QWidget *Up = Window; !Sub && Up; Up = Up->parentWidget())
        Sub = qobject_cast<QMdiSubWindow *>(Up);
    if (Sub && Area && Sub->mdiArea() == Area) {
        if (Sub->isMinimized())
            Sub->showNormal();
        Sub->show();
        Area->setActiveSubWindow(Sub);
        Sub->raise();
        return;
    }
    QWidget *Top = Window->window();
    if (Top->isMinimized())
        Top->showNormal();
    Top->show();
    Top->raise();
    Top->activateWindow();
}

} // namespace KeloMdi
