#pragma once

#include "core/MessageDialog.h"

#include <QMap>
#include <QMessageBox>
#include <QString>

#include <functional>

class QLabel;
class QPushButton;

// The program's message box behind MessageDialog (core/MessageDialog.h):
// titles and button captions follow the language of the texts.

// The message dialog: icon and message above a centred row of buttons, the
// message wrapped at half the screen width, the dialog at least as wide as
// its buttons. Sizes follow the average letter of the system's message font,
// so the dialog grows with the desktop's font. Enter presses the default
// button (OK, else Yes, else Retry), Escape and the window's close box the
// cancel button (Cancel, else No, else OK; without one the result is
// mrCancel). A dialog without buttons gets OK, so it can always be closed.
// Every button but Help closes the dialog with its modal result; Help shows
// the help of the dialog's help context and keeps it open.
//
// It is a QMessageBox to the outside (text(), buttons(), defaultButton(),
// clickedButton() answer as there, for code that drives message boxes), but
// lays itself out by the arithmetic above with widgets of its own.
class TMessageForm : public QMessageBox
{
    Q_OBJECT
public:
    TMessageForm(const QString &Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, QWidget *parent = nullptr);

    int HelpContext() const { return FHelpContext; }
    void SetHelpContext(int Value) { FHelpContext = Value; }
    QString HelpFile() const { return FHelpFile; }
    void SetHelpFile(const QString &Value) { FHelpFile = Value; }

    QLabel *Message() const { return FMessage; }
    QLabel *Image() const { return FImage; }  // nullptr for mtCustom
    QPushButton *Button(TMsgDlgBtn Button) const;
    QPushButton *DefaultButton() const { return FDefaultButton; }
    QPushButton *CancelButton() const { return FCancelButton; }
    // The width of the row of buttons, and the inner margin on each side.
    int ButtonGroupWidth() const { return FButtonGroupWidth; }
    int HorizontalMargin() const { return FHorizontalMargin; }

public slots:
    void reject() override;

protected:
    bool event(QEvent *Event) override;
    void showEvent(QShowEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;
    void changeEvent(QEvent *Event) override;
    void keyPressEvent(QKeyEvent *Event) override;
    void closeEvent(QCloseEvent *Event) override;

private:
    void HelpButtonClick();

    int FHelpContext = 0;
    QString FHelpFile;
    QLabel *FMessage = nullptr;
    QLabel *FImage = nullptr;
    QMap<TMsgDlgBtn, QPushButton *> FButtons;
    QPushButton *FDefaultButton = nullptr;
    QPushButton *FCancelButton = nullptr;
    int FCancelResult = 2;  // mrCancel
    int FButtonGroupWidth = 0;
    int FHorizontalMargin = 0;
    // The size the constructor laid out; the message box's own sizing (on
    // show, on every layout request) must not replace it.
    QSize FLaidOutSize;
};

// Builds the dialog, centred on the screen, without showing it; the caller owns it.
TMessageForm *CreateMessageForm(const QString &Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons);

// Shows the dialog modally and returns the modal result of the button chosen.
// Left := X when X >= 0, top := Y when Y >= 0; centred when both are negative.
// An installed handler (SetMessageDialogHandler) answers instead.
int MessageDialogPos(const QString &Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx, int X, int Y,
                     const QString &HelpFileName);

// Called by the Help button of a message dialog with its help context and file.
using TMessageHelpHandler = std::function<void(int HelpCtx, const QString &HelpFile)>;
TMessageHelpHandler SetMessageHelpHandler(TMessageHelpHandler Handler);

// Puts the message box behind MessageDialog; the program does it once at start.
void InstallMessageBox();

// The dialog itself, whatever handler is installed.
int ShowMessageBox(const QString &Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx);
int ShowMessageBox(const QString &Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx, int X, int Y,
                   const QString &HelpFileName);

// The title of a dialog type (texts 60, 50, 55, 49; the application's title
// for mtCustom) and the caption of one button, in the current language (the
// Close button has none).
QString MessageDialogTitle(TMsgDlgType DlgType);
QString MessageDialogButtonCaption(TMsgDlgBtn Button);
