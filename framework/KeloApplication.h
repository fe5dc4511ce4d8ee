#pragma once

#include <QApplication>

#include <functional>

// The program's application object. Every exception that leaves an event
// handler ends here instead of ending the program, whether it came from a
// click, a key, a timer, a queued call or a paint, inside a modal dialog's
// loop too: an abort (EAbort) ends the action silently; any other exception
// shows its message in the program's message dialog, the data set whose
// handler failed drops its pending edit or insert, and work goes on. So a
// window's handler does not guard itself: it throws a clear German message.
//
//   TKeloApplication app(argc, argv);   // the program's main() and the window tests
class TKeloApplication : public QApplication
{
    Q_OBJECT
public:
    TKeloApplication(int &Argc, char **Argv);

    bool notify(QObject *Receiver, QEvent *Event) override;

    // Handles the exception in flight; call it only inside a catch block.
    static void HandleCurrentException();

    // Is told of every exception the application handled, an abort with an
    // empty message, before the message is shown (a test or the monkey tool
    // watching the program); answers the observer it replaces.
    using TExceptionObserver = std::function<void(const QString &Message, bool Abort)>;
    static TExceptionObserver SetExceptionObserver(TExceptionObserver Observer);
};
