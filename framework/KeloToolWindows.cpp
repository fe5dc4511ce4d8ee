#include "framework/KeloToolWindows.h"

#include "framework/Bilder.h"

#include <QApplication>
#include <QGuiApplication>
#include <QEvent>
#include <QLayout>
#include <QPointer>
#include <QTimer>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace KeloToolWindows {

namespace {

QRect KeepInside(QRect Frame, const QRect &Area)
{
    Frame.setSize(Frame.size().boundedTo(Area.size()));
    Frame.moveLeft(std::clamp(Frame.left(), Area.left(), Area.right() - Frame.width() + 1));
    Frame.moveTop(std::clamp(Frame.top(), Area.top(), Area.bottom() - Frame.height() + 1));
    return Frame;
}

const QMainWindow *MainWindow(const QWidget *Owner)
{
    if (Owner)
        if (auto *Main = qobject_cast<const QMainWindow *>(Owner->window()))
            return Main;
    for (QWidget *Top : QApplication::topLevelWidgets())
        if (auto *Main = qobject_cast<const QMainWindow *>(Top); Main && Main->isVisible())
            return Main;
    return nullptr;
}

// The owner's rectangle on the screen: the child window it lies in inside the
// document area, else its own window.
QRect OwnerFrame(const QWidget *Owner)
{
    if (!Owner)
        return {};
    for (const QWidget *Up = Owner; Up; Up = Up->parentWidget())
        if (auto *Sub = qobject_cast<const QMdiSubWindow *>(Up))
            return QRect(Sub->mapToGlobal(QPoint(0, 0)), Sub->size());
    return Owner->window()->frameGeometry();
}

} // namespace

QRect Place(const QSize &Size, const QRect &Owner, const QRect &WorkArea, const QList<QPoint> &Taken, int Step)
{
    QRect Frame(QPoint(0, 0), Size.boundedTo(WorkArea.size()));
    if (Owner.isValid() && Owner.right() + Frame.width() <= WorkArea.right())
        Frame.moveTopLeft(QPoint(Owner.right() + 1, Owner.top()));
    else if (Owner.isValid() && Owner.left() - Frame.width() >= WorkArea.left())
        Frame.moveTopLeft(QPoint(Owner.left() - Frame.width(), Owner.top()));
    else
        Frame.moveTopLeft(QPoint(WorkArea.right() - Frame.width() + 1, WorkArea.top()));
    Frame = KeepInside(Frame, WorkArea);
    // Cascade; at the area's edge start again at its top left corner.
    for (int Round = 0; Round < 64 && Taken.contains(Frame.topLeft()); ++Round) {
        Frame.translate(-Step, Step);
        if (!WorkArea.contains(Frame))
            Frame.moveTopLeft(QPoint(WorkArea.right() - Frame.width() + 1 - (Round + 1) % 8 * Step,
                                     WorkArea.top() + (Round + 1) % 8 * Step));
        Frame = KeepInside(Frame, WorkArea);
    }
    return Frame;
}

QRect WorkArea(const QWidget *Owner)
{
    if (const QMainWindow *Main = MainWindow(Owner); Main && Main->centralWidget() && Main->isVisible()) {
        const QWidget *Central = Main->centralWidget();
        return QRect(Central->mapToGlobal(QPoint(0, 0)), Central->size());
    }
    const QScreen *Screen = Owner ? Owner->screen() : QGuiApplication::primaryScreen();
    return Screen ? Screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

void PlaceBesideOwner(QWidget *Window, const QWidget *Owner)
{
    if (!Window || !Window->isWindow())
        return;
    const QRect Area = WorkArea(Owner);
    if (Window->isVisible() && Area.contains(Window->frameGeometry()))
        return;
    QList<QPoint> Taken;
    for (QWidget *Top : QApplication::topLevelWidgets())
        if (Top != Window && Top->isVisible() && !qobject_cast<QMainWindow *>(Top))
            Taken << Top->frameGeometry().topLeft();
    const QRect Frame = Place(Window->frameGeometry().size().expandedTo(Window->minimumSizeHint()),
                              OwnerFrame(Owner), Area, Taken);
    // move() places the frame, resize() the client area inside it.
    Window->resize(Frame.size() - (Window->frameGeometry().size() - Window->size()));
    Window->move(Frame.topLeft());
}

void ShowInFront(QWidget *Window)
{
    if (!Window)
        return;
    if (Window->isMinimized())
        Window->showNormal();
    Window->show();
    Window->raise();
    Window->activateWindow();
}

namespace {

double CurrentMagnification()
{
    const TBilderModule *Bilder = BilderModule();
    return Bilder ? Bilder->Magnification() : 1.0;
}

int HalfScreenWidth(const QWidget *Window)
{
    const QScreen *Screen = Window->screen() ? Window->screen() : QGuiApplication::primaryScreen();
    return Screen ? Screen->availableGeometry().width() / 2 : QWIDGETSIZE_MAX;
}

QSize LayoutMinimum(const QWidget *Window)
{
    return Window->layout() ? Window->layout()->totalMinimumSize() : Window->minimumSizeHint();
}

// Watches the window's font: the display size changes the application font,
// and every open window hears of it.
class TDisplaySizeFollower : public QObject
{
public:
    TDisplaySizeFollower(QWidget *Window, double Magnification) : QObject(Window), FMagnification(Magnification)
    {
        setObjectName(QStringLiteral("KeloDisplaySizeFollower"));
        Window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        if (Event->type() == QEvent::FontChange || Event->type() == QEvent::ApplicationFontChange) {
            const double Now = CurrentMagnification();
            auto *Window = qobject_cast<QWidget *>(Watched);
            if (Window && Now > 0 && std::abs(Now - FMagnification) > 1e-9) {
                const double Ratio = Now / FMagnification;
                FMagnification = Now;
                const QSize Size(int(std::ceil(Window->width() * Ratio - 1e-9)),
                                 int(std::ceil(Window->height() * Ratio - 1e-9)));
                // The controls take the new font one after another: the
                // minimum they need is known once all of them have.
                QPointer<QWidget> Guard(Window);
                QTimer::singleShot(0, this, [Guard, Size] {
                    if (!Guard)
                        return;
                    if (QLayout *Layout = Guard->layout()) {
                        Layout->invalidate();
                        Layout->activate();
                    }
                    Guard->resize(Size.expandedTo(LayoutMinimum(Guard)));
                    // Grown with the display size, it moves back into the
                    // work area as far as it fits there.
                    const QRect Area = WorkArea(Guard);
                    if (Guard->isVisible() && !Area.contains(Guard->frameGeometry()))
                        Guard->move(KeepInside(Guard->frameGeometry(), Area).topLeft());
                });
            }
        }
        return QObject::eventFilter(Watched, Event);
    }

private:
    double FMagnification;
};

} // namespace

QSize ScaledSize(const QSize &Design, double Magnification, const QSize &Minimum)
{
    const QSize Scaled(int(std::ceil(Design.width() * Magnification - 1e-9)),
                       int(std::ceil(Design.height() * Magnification - 1e-9)));
    return Minimum.isValid() ? Scaled.expandedTo(Minimum) : Scaled;
}

void FollowDisplaySize(QWidget *Window, const QSize &Design)
{
    if (!Window)
        return;
    const double Magnification = CurrentMagnification();
    // As wide as its controls would like (a row of tabs shows whole) where
    // that is more than the design, but a tool window beside its owner
    // takes at most half the screen; the user may make it narrower down to
    // what its controls need.
    QSize Size = ScaledSize(Design, Magnification, LayoutMinimum(Window));
    if (const QLayout *Layout = Window->layout())
        Size.setWidth(std::max(Size.width(), std::min(Layout->totalSizeHint().width(), HalfScreenWidth(Window))));
    Window->resize(Size);
    if (!Window->findChild<QObject *>(QStringLiteral("KeloDisplaySizeFollower"), Qt::FindDirectChildrenOnly))
        new TDisplaySizeFollower(Window, Magnification);
}

} // namespace KeloToolWindows
