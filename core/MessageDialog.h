#pragma once

#include <QString>

#include <functional>

// The one way the program speaks to its user, below the windows. Every
// confirmation, warning and error goes through MessageDialog; the window
// framework puts its message box behind it at start (InstallMessageBox in
// framework/KeloDialogs.h), so the data layer can report to the user without
// knowing any widget, and tests can see what a user would see.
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
    mbClose = 1u << 11,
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

using TMessageDialogHandler =
    std::function<int(const QString &Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx)>;

// Asks the installed handler, else the presenter; with neither (a program
// without windows) the message goes to the error output and the answer is
// what Escape would answer, so nothing is confirmed that nobody saw.
int MessageDialog(const QString &Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx);

// Replaces what MessageDialog does, for instance by a function that records
// the message and answers at once; answers the handler it replaces. An empty
// handler brings the presenter back.
TMessageDialogHandler SetMessageDialogHandler(TMessageDialogHandler Handler);

bool MessageDialogHandlerInstalled();

// The user-visible form of a message, set once by the window framework;
// answers the presenter it replaces.
TMessageDialogHandler SetMessagePresenter(TMessageDialogHandler Presenter);

// The answer of Escape or the close box: Cancel, else No, else OK; mrCancel
// when none of them is offered.
int CancelResult(TMsgDlgButtons Buttons);
