#include "framework/KeloModal.h"

#include "core/MessageDialog.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QWidget>

int TModalRun::Exec(QWidget &Window)
{
    Window.setWindowModality(Qt::ApplicationModal);
    FResult = mrCancel;
    Window.show();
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
