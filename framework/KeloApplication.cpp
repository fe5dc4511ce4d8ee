#include "framework/KeloApplication.h"

#include "core/DataSet.h"
#include "core/DatabaseError.h"
#include "core/MessageDialog.h"

#include <exception>
#include <utility>

namespace {

TKeloApplication::TExceptionObserver &Observer()
{
    static TKeloApplication::TExceptionObserver observer;
    return observer;
}

// The text the user reads: the data layer's own message, the German text
// of every other exception of the program, a general sentence for the rest.
QString MessageOf(const std::exception_ptr &Error)
{
    try {
        std::rethrow_exception(Error);
    } catch (const EDatabaseError &error) {
        return error.message();
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return QStringLiteral("Unbekannter Fehler: Der Vorgang wurde abgebrochen.");
    }
}

bool IsAbort(const std::exception_ptr &Error)
{
    try {
        std::rethrow_exception(Error);
    } catch (const EAbort &) {
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace

TKeloApplication::TKeloApplication(int &Argc, char **Argv) : QApplication(Argc, Argv)
{
}

bool TKeloApplication::notify(QObject *Receiver, QEvent *Event)
{
    try {
        return QApplication::notify(Receiver, Event);
    } catch (...) {
        HandleCurrentException();
        return false;
    }
}

void TKeloApplication::HandleCurrentException()
{
    const std::exception_ptr error = std::current_exception();
    if (!error)
        return;
    if (IsAbort(error)) {
        if (Observer())
            Observer()(QString(), true);
        return;
    }
    const QString message = MessageOf(error);
    // Before the message: the dialog runs an event loop in which the half
    // edited row must not be posted by a repaint or a focus change.
    TDataSet::CancelFailedEdit();
    if (Observer())
        Observer()(message, false);
    try {
        MessageDialog(message, mtError, mbOK, 0);
    } catch (...) {
        // Showing the message failed as well; the program still goes on.
    }
}

TKeloApplication::TExceptionObserver TKeloApplication::SetExceptionObserver(TExceptionObserver NewObserver)
{
    return std::exchange(Observer(), std::move(NewObserver));
}
