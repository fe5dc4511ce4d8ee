#pragma once

class QCloseEvent;
class QEventLoop;
class QWidget;

// Runs a form that is not a QDialog as a modal dialog: shows it application
// modal, waits until Done gives the result and hides it again, so the caller
// can still read what the user chose. The close box answers mrCancel, as
// Escape does in a message box.
class TModalRun
{
public:
    // Shows Window and waits; the result given to Done (mrCancel when closed).
    int Exec(QWidget &Window);
    // Ends a running wait with Result; nothing happens when none is running.
    void Done(int Result);
    bool Running() const { return FLoop != nullptr; }
    // For a form's closeEvent: while running, the close box is "Abbrechen"
    // and the form lives on for the caller. True when the event was taken.
    bool CloseAsCancel(QCloseEvent *Event);

private:
    QEventLoop *FLoop = nullptr;
    int FResult = 0;
};
