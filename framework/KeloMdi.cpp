#include "framework/KeloMdi.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStyle>

#include <algorithm>
#include <cmath>

namespace KeloMdi {

namespace {

QList<QMdiSubWindow *> ShownWindows(QMdiArea *Area)
{
    QList<QMdiSubWindow *> Windows;
    for (QMdiSubWindow *Window : Area->subWindowList(QMdiArea::CreationOrder))
        if (Window->isVisible() && !Window->isMinimized())
            Windows.append(Window);
    return Windows;
}

// The smallest frame a child window can take: what its controls need.
QSize Smallest(const QMdiSubWindow *Window)
{
    return Window->minimumSize().expandedTo(Window->minimumSizeHint());
}

// The cells of Count windows tiled in Client.
QList<QRect> Cells(int Count, const QRect &Client, Qt::Orientation Orientation)
{
    // Up to three windows share one row (or column); more form a grid.
    const int Lines = Count <= 3 ? Count : static_cast<int>(std::ceil(std::sqrt(double(Count))));
    const int Across = (Count + Lines - 1) / Lines;
    const int Columns = Orientation == Qt::Vertical ? Lines : Across;
    const int Rows = Orientation == Qt::Vertical ? Across : Lines;
    QList<QRect> Result;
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
        Result.append(QRect(Client.left() + Left, Client.top() + Top, Right - Left, Bottom - Top));
    }
    return Result;
}

bool AllFit(const QList<QMdiSubWindow *> &Windows, const QList<QRect> &Frames)
{
    for (qsizetype Index = 0; Index < Frames.size(); ++Index) {
        const QSize Need = Smallest(Windows[Index]);
        if (Need.width() > Frames[Index].width() || Need.height() > Frames[Index].height())
            return false;
    }
    return true;
}

int CascadeStep(const QMdiSubWindow *Window)
{
    return std::max(16, Window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, Window));
}

// Frames for Windows one over the other from the top left corner of Client,
// each moved on by Step, the first after Skip steps (so that the title of a
// window below stays in sight): as large as the area leaves after the steps
// (never smaller than what the window needs), and always inside the area;
// where the steps would leave it, they start again at the corner.
QList<QRect> CascadeFrames(const QList<QMdiSubWindow *> &Windows, const QRect &Client, int Step, int Skip = 0)
{
    const int Count = static_cast<int>(Windows.size()) + Skip;
    const QSize Common(std::max(Client.width() - (Count - 1) * Step, Client.width() * 2 / 3),
                       std::max(Client.height() - (Count - 1) * Step, Client.height() * 2 / 3));
    QList<QRect> Result;
    for (int Index = Skip; Index < Count; ++Index) {
        const QSize Need = Smallest(Windows[Index - Skip]);
        const QSize Size = Common.expandedTo(Need).boundedTo(Client.size()).expandedTo(Need);
        const int RoomX = std::max(0, Client.width() - Size.width());
        const int RoomY = std::max(0, Client.height() - Size.height());
        const int Offset = Index * Step;
        Result.append(QRect(QPoint(Client.left() + (RoomX ? Offset % (RoomX + 1) : 0),
                                   Client.top() + (RoomY ? Offset % (RoomY + 1) : 0)),
                            Size));
    }
    return Result;
}

// The frames are measured in the area's whole visible part: first every
// window is shown normal at its smallest in the corner, so that a scroll bar
// shown for a window outside (or a maximised one) goes; left in place, it
// would take room the arrangement counted on, and then stay, since the
// windows that fill the area reach under it.
void MakeRoom(const QList<QMdiSubWindow *> &Windows)
{
    for (QMdiSubWindow *Window : Windows)
        Window->showNormal();
    // A window shown normal again lays its controls out anew, and only then
    // knows the size they need.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    for (QMdiSubWindow *Window : Windows)
        Window->setGeometry(QRect(QPoint(0, 0), Smallest(Window)));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

void Arrange(const QList<QMdiSubWindow *> &Windows, const QList<QRect> &Frames)
{
    for (qsizetype Index = 0; Index < Windows.size(); ++Index) {
        Windows[Index]->showNormal();
        Windows[Index]->setGeometry(Frames[Index]);
        Windows[Index]->raise();
    }
}

} // namespace

void Tile(QMdiArea *Area, Qt::Orientation Orientation)
{
    const QList<QMdiSubWindow *> Windows = ShownWindows(Area);
    const int Count = static_cast<int>(Windows.size());
    if (Count == 0)
        return;
    MakeRoom(Windows);
    const QRect Client = Area->viewport()->rect();
    // Windows whose controls need more than their share of the area would
    // reach past its edge: as many as fit are tiled, the others are laid
    // over them in a cascade, so that every window stays in sight.
    for (int Tiled = Count; Tiled >= 1; --Tiled) {
        const QList<QRect> Frames = Cells(Tiled, Client, Orientation);
        if (!AllFit(Windows, Frames))
            continue;
        Arrange(Windows.mid(0, Tiled), Frames);
        if (Tiled < Count)
            Arrange(Windows.mid(Tiled), CascadeFrames(Windows.mid(Tiled), Client, CascadeStep(Windows.first()), 1));
        return;
    }
    Cascade(Area);
}

void Cascade(QMdiArea *Area)
{
    const QList<QMdiSubWindow *> Windows = ShownWindows(Area);
    if (Windows.isEmpty())
        return;
    MakeRoom(Windows);
    Arrange(Windows, CascadeFrames(Windows, Area->viewport()->rect(), CascadeStep(Windows.first())));
    Area->setActiveSubWindow(Windows.last());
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
