#pragma once

#include "clinical/Patientenvorlage.h"
#include "framework/KeloModal.h"

#include <functional>

class QPushButton;

// The modal patient chooser: the patient tree and the record window with
// "Ok", "Abbrechen" and "&Hilfe".
class TfmPatientenDlg : public TfmPatientenvorlage
{
    Q_OBJECT
public:
    explicit TfmPatientenDlg(QWidget *Owner = nullptr);
    ~TfmPatientenDlg() override;

    // Shows the chooser on PatientenID (when > 0) and waits for it to close.
    // On "Ok" PatientenID becomes the chosen patient, 0 for a letter group or
    // no selection; otherwise it stays. The modal result (mrOk, mrCancel).
    int ShowModal(int &PatientenID);
    // Closes a running chooser with this result.
    void Done(int Result);

    // The help context "&Hilfe" opens; the program installs the help pages
    // (without them the button explains the chooser in a message).
    int HelpContext() const { return property("HelpContext").toInt(); }
    void SetHelpContext(int Context) { setProperty("HelpContext", Context); }
    static void SetHilfe(std::function<bool(int Context)> ShowHelp);
    // Sizes of the button row at the image module's magnification.
    void ApplyImages();

    QPushButton *btnOk = nullptr;
    QPushButton *btnAbbrechen = nullptr;
    QPushButton *btnHilfe = nullptr;

protected:
    void closeEvent(QCloseEvent *Event) override;
    void DoNotify(TMessage &Message) override;

private:
    void btnHilfeClick();

    QWidget *pnlButtons = nullptr;
    TModalRun FModal;
};
