/*
 * Sends every message to the installed handler, else the presenter, else a warning on Qt's debug
 * output. Each of the two is a function-local static, built on first use, and starts empty.
 */
#include "core/MessageDialog.h"

#include <QtGlobal>

#include <utility>

namespace {

TMessageDialogHandler &InstalledHandler()
{
    static TMessageDialogHandler handler;
    return handler;
}

TMessageDialogHandler &InstalledPresenter()
{
    static TMessageDialogHandler presenter;
    return presenter;
}

} // namespace

int MessageDialog(const QString &Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx)
{
    if (const TMessageDialogHandler &handler = InstalledHandler())
        return handler(Msg, DlgType, Buttons, HelpCtx);
    if (const TMessageDialogHandler &presenter = InstalledPresenter())
        return presenter(Msg, DlgType, Buttons, HelpCtx);
    qWarning().noquote() << Msg;
    // With no one to ask, the answer is what Escape would give, so nothing counts as confirmed.
    return CancelResult(Buttons);
}

TMessageDialogHandler SetMessageDialogHandler(TMessageDialogHandler Handler)
{
    // std::exchange hands back the previous handler, so a caller can put it back afterwards.
    return std::exchange(InstalledHandler(), std::move(Handler));
}

bool MessageDialogHandlerInstalled()
{
    return static_cast<bool>(InstalledHandler());
}

TMessageDialogHandler SetMessagePresenter(TMessageDialogHandler Presenter)
{
    return std::exchange(InstalledPresenter(), std::move(Presenter));
}

// Checks run in a fixed order: with mbYes | mbNo the answer is mrNo. With mbOK | mbCancel it is
// mrCancel.
int CancelResult(TMsgDlgButtons Buttons)
{
    if (Buttons & mbCancel)
        return mrCancel;
    if (Buttons & mbNo)
        return mrNo;
    if (Buttons & mbOK)
        return mrOk;
    return mrCancel;
}
