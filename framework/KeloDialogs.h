#pragma once

#include <QString>

#include <functional>

// The program's one message box. Every confirmation, warning and error goes
// through MessageDialog, so that titles and button captions follow the
// language of the texts and tests can see what a user would see.
//
//   if (MessageDialog(LoadResourceText(19), mtConfirmation, mbYes | mbNo, 0) != mrYes)
//       return;  // "Patient löschen?" declined

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

// Buttons as a bit set (bit i = button i, in the order of the dialog's row).
enum TMsgDlgBtn : unsigned {
    mbYes = 1u << 0,
    mbNo = 1u << 1,
    mbOK = 1u << 2,
    mbCancel = 1u << 3,
    mbAbort = 1u << 4,
    mbRetry = 1u << 5,
    mbIgnore = 1u << 6,
    mbAll = 1u << 7,
    mbNoToAll = 1u << 8,
    mbYesToAll = 1u << 9,
    mbHelp = 1u << 10,
};
using TMsgDlgButtons = unsigned;

// Modal results.
enum TModalResult : int {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
    mrAll = 12,
    mrNoToAll = 13,
    mrYesToAll = 14,
};

// Shows Msg modally and returns the modal result of the button chosen;
// closing the box without a button gives the result of its cancel button
// (Cancel, else No, else OK), as the keyboard's Escape does.
int MessageDialog(const QString &Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx);

// Replaces what MessageDialog does, for instance by a function that records
// the message and answers at once; answers the handler it replaces. An empty
// handler brings the box back.
using TMessageDialogHandler =
    std::function<int(const QString &Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx)>;
TMessageDialogHandler SetMessageDialogHandler(TMessageDialogHandler Handler);

// The box itself, whatever handler is installed.
int ShowMessageBox(const QString &Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx);

// The title of a dialog type (texts 60, 50, 55, 49; the application's title
// for mtCustom) and the caption of one button, in the current language.
QString MessageDialogTitle(TMsgDlgType DlgType);
QString MessageDialogButtonCaption(TMsgDlgBtn Button);
