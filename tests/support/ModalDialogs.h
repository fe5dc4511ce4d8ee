#pragma once

// Answering the modal dialogs the code under test opens. A test cannot
// stop a dialog's event loop by failing an assertion inside a timer: the
// assertion only leaves the timer function, and the dialog then waits for a
// user who never comes. So the helper closes whatever the answer left open
// and reports it as a failure.

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>

namespace KeloTest {

// Closes the dialog if it is still shown, and fails the test then.
inline void CloseIfLeftOpen(QWidget *Modal)
{
    if (!Modal || !Modal->isVisible())
        return;
    ADD_FAILURE() << "the dialog \"" << Modal->windowTitle().toStdString() << "\" was left open";
    if (auto *Dialog = qobject_cast<QDialog *>(Modal))
        Dialog->reject();
    else
        Modal->close();
}

// Calls Answer with the modal dialog that is open once the event loop runs
// (call it before the code that opens the dialog). Answer presses a button,
// directly or queued with a zero timer; whatever it leaves open afterwards is
// closed and counted as a failure.
inline void AnswerNextModal(std::function<void(QWidget *)> Answer)
{
    QTimer::singleShot(0, [Answer = std::move(Answer)] {
        QPointer<QWidget> Modal = QApplication::activeModalWidget();
        if (!Modal) {
            ADD_FAILURE() << "no dialog was open";
            return;
        }
        Answer(Modal);
        // Queued after the clicks Answer queued, so they come first.
        QTimer::singleShot(0, [Modal] { CloseIfLeftOpen(Modal); });
    });
}

} // namespace KeloTest
