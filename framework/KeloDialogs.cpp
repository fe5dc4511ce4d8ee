#include "framework/KeloDialogs.h"

#include "framework/KeloMessages.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include <array>
#include <utility>
#include <vector>

namespace {

struct TButtonSpec
{
    TMsgDlgBtn Button;
    const char *Name;  // object name of the push button
    int TextId;        // caption
    int ModalResult;
    QMessageBox::ButtonRole Role;
};

// In the order the dialog shows them.
constexpr std::array<TButtonSpec, 11> ButtonSpecs = {{
    {mbYes, "Yes", 61, mrYes, QMessageBox::YesRole},
    {mbNo, "No", 56, mrNo, QMessageBox::NoRole},
    {mbOK, "OK", 58, mrOk, QMessageBox::AcceptRole},
    {mbCancel, "Cancel", 48, mrCancel, QMessageBox::RejectRole},
    {mbAbort, "Abort", 46, mrAbort, QMessageBox::RejectRole},
    {mbRetry, "Retry", 59, mrRetry, QMessageBox::AcceptRole},
    {mbIgnore, "Ignore", 54, mrIgnore, QMessageBox::AcceptRole},
    {mbAll, "All", 47, mrAll, QMessageBox::YesRole},
    {mbNoToAll, "NoToAll", 57, mrNoToAll, QMessageBox::NoRole},
    {mbYesToAll, "YesToAll", 62, mrYesToAll, QMessageBox::YesRole},
    {mbHelp, "Help", 51, mrNone, QMessageBox::HelpRole},
}};

TMessageDialogHandler &InstalledHandler()
{
    static TMessageDialogHandler handler;
    return handler;
}

QMessageBox::Icon IconOf(TMsgDlgType DlgType)
{
    switch (DlgType) {
    case mtWarning: return QMessageBox::Warning;
    case mtError: return QMessageBox::Critical;
    case mtInformation: return QMessageBox::Information;
    case mtConfirmation: return QMessageBox::Question;
    case mtCustom: break;
    }
    return QMessageBox::NoIcon;
}

// The button Enter chooses: OK, else Yes, else Retry.
TMsgDlgBtn DefaultButtonOf(TMsgDlgButtons Buttons)
{
    for (TMsgDlgBtn candidate : {mbOK, mbYes, mbRetry})
        if (Buttons & candidate)
            return candidate;
    return TMsgDlgBtn(0);
}

// The button Escape chooses: Cancel, else No, else OK.
TMsgDlgBtn EscapeButtonOf(TMsgDlgButtons Buttons)
{
    for (TMsgDlgBtn candidate : {mbCancel, mbNo, mbOK})
        if (Buttons & candidate)
            return candidate;
    return TMsgDlgBtn(0);
}

int ModalResultOf(TMsgDlgBtn Button)
{
    for (const TButtonSpec &spec : ButtonSpecs)
        if (spec.Button == Button)
            return spec.ModalResult;
    return mrCancel;
}

} // namespace

QString MessageDialogTitle(TMsgDlgType DlgType)
{
    switch (DlgType) {
    case mtWarning: return LoadResourceText(60);
    case mtError: return LoadResourceText(50);
    case mtInformation: return LoadResourceText(55);
    case mtConfirmation: return LoadResourceText(49);
    case mtCustom: break;
    }
    return QApplication::applicationDisplayName();
}

QString MessageDialogButtonCaption(TMsgDlgBtn Button)
{
    for (const TButtonSpec &spec : ButtonSpecs)
        if (spec.Button == Button)
            return LoadResourceText(spec.TextId);
    return QString();
}

int ShowMessageBox(const QString &Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx)
{
    QMessageBox box(IconOf(DlgType), MessageDialogTitle(DlgType), Msg, QMessageBox::NoButton,
                    QApplication::activeWindow());
    box.setObjectName(QStringLiteral("MessageDialog"));
    box.setProperty("HelpContext", HelpCtx);
    // A box without buttons could not be closed by the mouse.
    if ((Buttons & ((1u << ButtonSpecs.size()) - 1)) == 0)
        Buttons = mbOK;

    const TMsgDlgBtn defaultButton = DefaultButtonOf(Buttons);
    const TMsgDlgBtn escapeButton = EscapeButtonOf(Buttons);
    std::vector<std::pair<QAbstractButton *, int>> results;
    for (const TButtonSpec &spec : ButtonSpecs) {
        if (!(Buttons & spec.Button))
            continue;
        QPushButton *button = box.addButton(LoadResourceText(spec.TextId), spec.Role);
        button->setObjectName(QString::fromLatin1(spec.Name));
        results.emplace_back(button, spec.ModalResult);
        if (spec.Button == defaultButton)
            box.setDefaultButton(button);
        if (spec.Button == escapeButton)
            box.setEscapeButton(button);
    }
    box.exec();
    for (const auto &[button, result] : results)
        if (box.clickedButton() == button)
            return result;
    return escapeButton ? ModalResultOf(escapeButton) : mrCancel;
}

int MessageDialog(const QString &Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx)
{
    if (const TMessageDialogHandler &handler = InstalledHandler())
        return handler(Msg, DlgType, Buttons, HelpCtx);
    return ShowMessageBox(Msg, DlgType, Buttons, HelpCtx);
}

TMessageDialogHandler SetMessageDialogHandler(TMessageDialogHandler Handler)
{
    return std::exchange(InstalledHandler(), std::move(Handler));
}
