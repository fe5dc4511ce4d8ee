#include "framework/KeloModal.h"

#include "core/MessageDialog.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace {

// A window sized by the display size (a catalog at "Groß" is 1081 × 694) may
// be larger than a small screen: it is cut down to the screen's work area,
// never below what its controls need, and moved inside it, so that its
// buttons are never out of reach.
void KeepOnScreen(QWidget &Window)
{
    if (!Window.isWindow())
        return;
    const QScreen *Screen = Window.screen() ? Window.screen() : QGuiApplication::primaryScreen();
    if (!Screen)
        return;
    const QRect Area = Screen->availableGeometry();
    // The frame counts: move() places it, resize() the client area inside it.
    const QSize Frame = Window.frameGeometry().size() - Window.size();
    const QSize Size = Window.size().boundedTo(Area.size() - Frame).expandedTo(Window.minimumSizeHint());
    if (Size != Window.size())
        Window.resize(Size);
    const QSize Outer = Size + Frame;
    const QPoint Position(std::clamp(Window.x(), Area.left(), std::max(Area.left(), Area.right() + 1 - Outer.width())),
                          std::clamp(Window.y(), Area.top(), std::max(Area.top(), Area.bottom() + 1 - Outer.height())));
    if (Position != Window.pos())
        Window.move(Position);
}

} // namespace

int TModalRun::Exec(QWidget &Window)
{
    Window.setWindowModality(Qt::ApplicationModal);
    FResult = mrCancel;
    KeepOnScreen(Window);
    Window.show();
    // Only a shown window knows its frame.
    KeepOnScreen(Window);
    Window.raise();
    Window.activateWindow();
    QEventLoop Loop;
    FLoop = &Loop;
    Loop.exec();
    FLoop = nullptr;
    Window.hide();
    return FResult;
}

void TModalRun::Done(int Result)
{
    if (!FLoop)
        return;
    FResult = Result;
    FLoop->quit();
}

bool TModalRun::CloseAsCancel(QCloseEvent *Event)
{
    if (!FLoop)
        return false;
    Event->ignore();
    Done(mrCancel);
    return true;
}
