/*
 * Checks that an exception thrown inside an event handler, under the program's own application
 * object, reaches the user as one message, that the next action then works as before, and that an
 * EAbort ends the action without any message. The fixture swaps in a recording message handler in
 * SetUp and puts the earlier one back in TearDown, so tests read the recorded messages and types
 * and no dialog appears. Each throw case arranges for a given callable to run from a click, a key,
 * a timer, a queued call or a modal dialog, and each parameterised test runs once per source. The
 * data set tests then check what a failing BeforePost leaves in a memory data set with one row.
 */
#include "core/DatabaseError.h"
#include "core/Field.h"
#include "core/MemoryDataSet.h"
#include "core/MessageDialog.h"
#include "framework/KeloApplication.h"

#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <stdexcept>

namespace {

// The test programs of windows run under the program's application object
// (tests/support/QtTestMain.cpp), so these tests see what a user would.
class KeloApplicationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The tests depend on the program's own exception handling, so they stop here if the
        // running instance is a plain Qt application object.
        ASSERT_NE(qobject_cast<TKeloApplication *>(QCoreApplication::instance()), nullptr);
        // The recorder answers as if OK were pressed by returning mrOk, so nothing blocks. The
        // handler that was in place before is kept in previous.
        previous = SetMessageDialogHandler([this](const QString &Msg, TMsgDlgType Type, TMsgDlgButtons, int) {
            messages << Msg;
            types << Type;
            return int(mrOk);
        });
    }
    // The recorder captures this, so it must not stay installed once the fixture is gone.
    void TearDown() override { SetMessageDialogHandler(previous); }

    QStringList messages;
    QList<TMsgDlgType> types;
    TMessageDialogHandler previous;
};

// Where the exception leaves from, and what it is.
struct TThrowCase
{
    // Used both as the test's name suffix, through the naming lambda below, and by PrintTo.
    const char *Name;
    // Arranges for Throw to run from an event handler and lets the events run.
    std::function<void(std::function<void()> Throw)> From;
};

void PrintTo(const TThrowCase &Case, std::ostream *Out)
{
    *Out << Case.Name;
}

void FromAClick(std::function<void()> Throw)
{
    // The button lives only for this call. Callers read messages right after it returns, so the
    // click and whatever Throw does must both have finished by then.
    QPushButton Button(QStringLiteral("Speichern"));
    QObject::connect(&Button, &QPushButton::clicked, Throw);
    Button.show();
    QTest::mouseClick(&Button, Qt::LeftButton);
}

void FromAKey(std::function<void()> Throw)
{
    QPushButton Button(QStringLiteral("Speichern"));
    QObject::connect(&Button, &QPushButton::clicked, Throw);
    Button.show();
    // The key click goes to the focused widget, and Space activates a push button, which emits
    // clicked just as a mouse click does.
    Button.setFocus();
    QTest::keyClick(&Button, Qt::Key_Space);
}

void FromATimer(std::function<void()> Throw)
{
    bool Ran = false;
    // Ran is set before Throw, so a callable that throws still counts as run.
    QTimer::singleShot(0, [&Ran, Throw] {
        Ran = true;
        Throw();
    });
    // QTRY_VERIFY runs the event loop until Ran is true or its timeout runs out, and the zero-time
    // timer fires within that loop.
    QTRY_VERIFY(Ran);
}

void FromAQueuedCall(std::function<void()> Throw)
{
    QObject Receiver;
    bool Ran = false;
    // With a queued connection the call is posted to Receiver's event queue instead of running at
    // once, and it runs while QTRY_VERIFY spins.
    QMetaObject::invokeMethod(
        &Receiver,
        [&Ran, Throw] {
            Ran = true;
            Throw();
        },
        Qt::QueuedConnection);
    QTRY_VERIFY(Ran);
}

// A button of a modal dialog fails; the dialog stays and is closed afterwards.
void FromAModalDialog(std::function<void()> Throw)
{
    QDialog Dialog;
    auto *Button = new QPushButton(QStringLiteral("Übernehmen"), &Dialog);
    (new QVBoxLayout(&Dialog))->addWidget(Button);
    QObject::connect(Button, &QPushButton::clicked, Throw);
    bool StillOpen = false;
    // Fires once exec's modal loop is running. It clicks inside that loop, notes whether the
    // dialog survived the failure, and then rejects it so that exec returns.
    QTimer::singleShot(0, [&] {
        QTest::mouseClick(Button, Qt::LeftButton);
        StillOpen = Dialog.isVisible();
        Dialog.reject();
    });
    Dialog.exec();
    EXPECT_TRUE(StillOpen) << "the failed button closed its dialog";
}

// Five sources, one instance of each parameterised test per entry.
const TThrowCase ThrowCases[] = {
    {"Click", FromAClick},         {"Key", FromAKey}, {"Timer", FromATimer}, {"QueuedCall", FromAQueuedCall},
    {"ModalDialog", FromAModalDialog},
};

class ExceptionFromAHandler : public KeloApplicationTest, public ::testing::WithParamInterface<TThrowCase>
{
};

TEST_P(ExceptionFromAHandler, ShowsItsMessageOnceAndTheProgramGoesOn)
{
    // Two kinds of failure from the same source: a database error and a plain std::runtime_error.
    // Each must show its own text.
    GetParam().From([] { throw EDatabaseError(QStringLiteral("Die Datenmenge „Kostenarten“ ist nicht geöffnet.")); });
    GetParam().From([] { throw std::runtime_error("Die Datei „Brief.odt“ ist beschädigt."); });
    ASSERT_EQ(messages.size(), 2) << messages.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(messages[0], QStringLiteral("Die Datenmenge „Kostenarten“ ist nicht geöffnet."));
    EXPECT_EQ(messages[1], QStringLiteral("Die Datei „Brief.odt“ ist beschädigt."));
    EXPECT_EQ(types[0], mtError);
    // And the next action works as before.
    bool Ran = false;
    // A third action that does not throw must run normally and add no message, so the count stays
    // at 2.
    GetParam().From([&Ran] { Ran = true; });
    EXPECT_TRUE(Ran);
    EXPECT_EQ(messages.size(), 2);
}

TEST_P(ExceptionFromAHandler, AnAbortEndsTheActionSilently)
{
    QStringList Seen;
    // SetExceptionObserver returns the observer it replaces, and that one is put back before the
    // checks. An abort is recorded as the marker "Abbruch" rather than as its message.
    const auto Before = TKeloApplication::SetExceptionObserver(
        [&Seen](const QString &Message, bool Abort) { Seen << (Abort ? QStringLiteral("Abbruch") : Message); });
    GetParam().From([] { throw EAbort(); });
    TKeloApplication::SetExceptionObserver(Before);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Seen, QStringList{QStringLiteral("Abbruch")});
}

INSTANTIATE_TEST_SUITE_P(Sources, ExceptionFromAHandler, ::testing::ValuesIn(ThrowCases),
                         [](const ::testing::TestParamInfo<TThrowCase> &Info) { return std::string(Info.param.Name); });

// A data set with one row, its text field in edit mode with a typed value.
class FailedDataSetTest : public KeloApplicationTest
{
protected:
    void SetUp() override
    {
        // The base SetUp runs first, so the message recorder is in place before the data set
        // exists.
        KeloApplicationTest::SetUp();
        Items.setObjectName(QStringLiteral("Abrechnungen"));
        Items.AddFieldDef(QStringLiteral("Verweis"), TFieldType::ftString, 10);
        Items.AppendRecord({QStringLiteral("38.1")});
        Items.Open();
    }

    void EditAndPostFromAClick()
    {
        // Edit, assignment and Post all run inside one click handler, so a BeforePost failure
        // passes through the application's handling of handler exceptions.
        FromAClick([this] {
            Items.Edit();
            Items.FieldByName(QStringLiteral("Verweis"))->SetAsString(QStringLiteral("38.2"));
            Items.Post();
        });
    }

    QString Stored() { return Items.FieldByName(QStringLiteral("Verweis"))->AsString(); }

    TMemoryDataSet Items;
};

TEST_F(FailedDataSetTest, AFailingHandlerLeavesNoHalfRow)
{
    Items.BeforePost = [](TDataSet &) { throw EDatabaseError(QStringLiteral("Die Ziffer ist gesperrt.")); };
    EditAndPostFromAClick();
    EXPECT_EQ(messages, QStringList{QStringLiteral("Die Ziffer ist gesperrt.")});
    EXPECT_EQ(Items.State(), TDataSetState::dsBrowse);
    // The typed "38.2" is gone and the stored "38.1" is back, so the failed edit was cancelled and
    // not half posted.
    EXPECT_EQ(Stored(), QStringLiteral("38.1"));
}

TEST_F(FailedDataSetTest, AnAbortKeepsTheTypedValueToCorrect)
{
    Items.BeforePost = [](TDataSet &) { throw EAbort(); };
    EditAndPostFromAClick();
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(Items.State(), TDataSetState::dsEdit);
    EXPECT_EQ(Stored(), QStringLiteral("38.2"));
    // Cancel ends the open edit before the data set is destroyed.
    Items.Cancel();
}

TEST_F(FailedDataSetTest, AnErrorOutsideTheHandlersCancelsNothing)
{
    // The failure is not a handler's: an edit of another data set stays.
    FromAClick([this] {
        Items.Edit();
        Items.FieldByName(QStringLiteral("Verweis"))->SetAsString(QStringLiteral("38.2"));
        // The throw comes from the click's own callable, not from a data set event, so the edit
        // must stay open with its typed value.
        throw std::runtime_error("Der Drucker ist nicht bereit.");
    });
    EXPECT_EQ(messages, QStringList{QStringLiteral("Der Drucker ist nicht bereit.")});
    EXPECT_EQ(Items.State(), TDataSetState::dsEdit);
    Items.Cancel();
}

} // namespace
