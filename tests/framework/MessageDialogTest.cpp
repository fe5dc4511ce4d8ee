/*
 * Drives the message box through MessageDialog and checks the answer each button gives, which
 * button is the default, the titles and captions, and that an installed handler answers in place
 * of the box. ShowAndPress queues a callback with AnswerNextModal before calling MessageDialog, so
 * the callback runs on the box while it is modal. The callback records what is shown, may save a
 * screenshot, then rejects the box or clicks the button whose object name the case gives. The last
 * test checks the built-in numbered texts and their bounds.
 */
#include "core/KeloMessages.h"
#include "framework/KeloDialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include "tests/support/ModalDialogs.h"

namespace {

// What the box showed, captured while it is open, because the box is gone once MessageDialog
// returns.
struct Shown
{
    QString Title;
    QString Text;
    QStringList Buttons;  // captions in the order shown
    QString DefaultButton;
    bool HasIcon = false;
};

// Shows the box and presses the button named `press` (an empty name: Escape).
int ShowAndPress(const QString &msg, TMsgDlgType type, TMsgDlgButtons buttons, const QString &press, Shown &shown,
                 const QString &screenshot = QString())
{
    KeloTest::AnswerNextModal([&](QWidget *modal) {
        auto *box = qobject_cast<TMessageForm *>(modal);
        ASSERT_NE(box, nullptr);
        shown.Title = box->windowTitle();
        shown.Text = box->Message()->text();
        shown.HasIcon = box->Image() != nullptr;
        for (QPushButton *button : box->findChildren<QPushButton *>())
            shown.Buttons << button->text();
        // Buttons are found by object name such as Yes or OK, while their captions are texts such
        // as "&Ja", so the default is recorded by name.
        shown.DefaultButton = box->DefaultButton() ? box->DefaultButton()->objectName() : QString();
        if (!screenshot.isEmpty())
            if (const QByteArray folder = qgetenv("KELO_TEST_TMP"); !folder.isEmpty())
                box->grab().save(QDir(QString::fromLocal8Bit(folder)).filePath(screenshot));
        if (press.isEmpty()) {
            // Rejecting stands for Escape; the cases expect the cancel-like answer, such as mrNo
            // for Yes and No.
            box->reject();
            return;
        }
        auto *button = box->findChild<QPushButton *>(press);
        ASSERT_NE(button, nullptr) << press.toStdString();
        // The click is queued rather than done here, so the callback returns first and the click
        // runs inside the box's modal loop.
        QTimer::singleShot(0, button, &QAbstractButton::click);
    });
    return MessageDialog(msg, type, buttons, 0);
}

struct ButtonCase
{
    const char *Name;
    TMsgDlgButtons Buttons;
    // Object name of the button to click.
    const char *Press;  // "" = Escape
    int Result;
    // Object name of the expected default button, empty when the set has none, as for No with
    // NoToAll.
    const char *Default;
};

class MessageDialogButtons : public ::testing::TestWithParam<ButtonCase>
{
};

TEST_P(MessageDialogButtons, AnswerWithTheModalResultOfTheButton)
{
    const ButtonCase &c = GetParam();
    Shown shown;
    EXPECT_EQ(ShowAndPress(QStringLiteral("Frage?"), mtConfirmation, c.Buttons, QString::fromLatin1(c.Press), shown),
              c.Result);
    EXPECT_EQ(shown.DefaultButton, QString::fromLatin1(c.Default));
}

// Abort, Retry and Ignore make Retry the default, and an empty button set still shows an OK button
// answering mrOk.
INSTANTIATE_TEST_SUITE_P(
    Cases, MessageDialogButtons,
    ::testing::Values(ButtonCase{"Yes", mbYes | mbNo, "Yes", mrYes, "Yes"},
                      ButtonCase{"No", mbYes | mbNo, "No", mrNo, "Yes"},
                      ButtonCase{"EscapeIsNo", mbYes | mbNo, "", mrNo, "Yes"},
                      ButtonCase{"Ok", mbOK | mbCancel, "OK", mrOk, "OK"},
                      ButtonCase{"EscapeIsCancel", mbOK | mbCancel, "", mrCancel, "OK"},
                      ButtonCase{"Abort", mbAbort | mbRetry | mbIgnore, "Abort", mrAbort, "Retry"},
                      ButtonCase{"Retry", mbAbort | mbRetry | mbIgnore, "Retry", mrRetry, "Retry"},
                      ButtonCase{"Ignore", mbAbort | mbRetry | mbIgnore, "Ignore", mrIgnore, "Retry"},
                      ButtonCase{"All", mbYes | mbAll, "All", mrAll, "Yes"},
                      ButtonCase{"NoToAll", mbNo | mbNoToAll, "NoToAll", mrNoToAll, ""},
                      ButtonCase{"YesToAll", mbYes | mbYesToAll, "YesToAll", mrYesToAll, "Yes"},
                      ButtonCase{"NoButtonsGetOk", 0, "OK", mrOk, "OK"}),
    [](const auto &info) { return std::string(info.param.Name); });

TEST(MessageDialog, TitlesAndCaptionsAreTheNumberedTextsInTheirOrder)
{
    Shown shown;
    // mbNo | mbYes carries no order of its own; the box shows Ja before Nein, and a confirmation
    // is titled Bestätigung.
    ShowAndPress(QStringLiteral("Patient l\u00F6schen?"), mtConfirmation, mbNo | mbYes, QStringLiteral("No"), shown,
                 QStringLiteral("MessageDialog.png"));
    EXPECT_EQ(shown.Title, QStringLiteral("Best\u00E4tigung"));
    EXPECT_TRUE(shown.HasIcon);
    EXPECT_EQ(shown.Buttons, (QStringList{QStringLiteral("&Ja"), QStringLiteral("&Nein")}));
    EXPECT_TRUE(shown.Buttons.contains(QStringLiteral("&Ja")));
    EXPECT_TRUE(shown.Buttons.contains(QStringLiteral("&Nein")));

    // Titles depend on the message type alone and captions on the button flag alone; Cancel has no
    // accelerator marker while Abort has one.
    EXPECT_EQ(MessageDialogTitle(mtWarning), QStringLiteral("Warnung"));
    EXPECT_EQ(MessageDialogTitle(mtError), QStringLiteral("Fehler"));
    EXPECT_EQ(MessageDialogTitle(mtInformation), QStringLiteral("Information"));
    EXPECT_EQ(MessageDialogButtonCaption(mbCancel), QStringLiteral("Abbrechen"));
    EXPECT_EQ(MessageDialogButtonCaption(mbAbort), QStringLiteral("&Abbrechen"));
    EXPECT_EQ(MessageDialogButtonCaption(mbYesToAll), QStringLiteral("A&lle Ja"));
    EXPECT_EQ(MessageDialogButtonCaption(mbHelp), QStringLiteral("&Hilfe"));
}

TEST(MessageDialog, AnInstalledHandlerAnswersInsteadOfTheBoxUntilReplaced)
{
    QStringList seen;
    // The handler receives the arguments MessageDialog was called with, and its return value
    // becomes the answer without any box shown.
    TMessageDialogHandler previous = SetMessageDialogHandler([&](const QString &msg, TMsgDlgType type, TMsgDlgButtons buttons, int) {
        seen << QStringLiteral("%1|%2|%3").arg(msg).arg(int(type)).arg(buttons);
        return int(mrYes);
    });
    EXPECT_EQ(MessageDialog(QStringLiteral("Weiter?"), mtConfirmation, mbYes | mbNo, 0), mrYes);
    // The format writes the type and the buttons as integers, so both appear as 3 here.
    EXPECT_EQ(seen, QStringList{QStringLiteral("Weiter?|3|3")});
    // SetMessageDialogHandler returns the handler it replaces, so restoring the previous one hands
    // back ours; afterwards the box shows again and seen keeps its single entry.
    TMessageDialogHandler mine = SetMessageDialogHandler(previous);
    EXPECT_TRUE(bool(mine));
    Shown shown;
    EXPECT_EQ(ShowAndPress(QStringLiteral("Fehler!"), mtError, mbOK, QStringLiteral("OK"), shown), mrOk);
    EXPECT_EQ(seen.size(), 1);
    EXPECT_EQ(shown.Title, QStringLiteral("Fehler"));
}

TEST(KeloMessages, BuiltInTextsCoverOneTo117)
{
    EXPECT_EQ(BuiltInResourceText(1), QStringLiteral("Adresszusatz"));
    EXPECT_EQ(BuiltInResourceText(10),
              QStringLiteral("Es wurde kein Termin vereinbart. Soll der Termin automatisch angelegt werden?"));
    EXPECT_EQ(BuiltInResourceText(70), QStringLiteral("\u00D6ffnen"));
    EXPECT_EQ(BuiltInResourceText(117), QStringLiteral("Wurzel und Zweig"));
    // Ids 0 and 118 fall outside the table and give an empty string; the loop checks that every id
    // up to BuiltInResourceTextCount has text.
    EXPECT_EQ(BuiltInResourceText(0), QString());
    EXPECT_EQ(BuiltInResourceText(118), QString());
    for (int id = 1; id <= BuiltInResourceTextCount; ++id)
        EXPECT_FALSE(BuiltInResourceText(id).isEmpty()) << id;
}

} // namespace
