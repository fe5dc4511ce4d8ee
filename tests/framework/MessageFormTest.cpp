/*
 * Checks how the message form from CreateMessageForm is laid out and answers: its default and
 * cancel buttons, Enter and Escape, a size that stays as laid out once shown or run modally,
 * button order and width, wrapping of long text, icon, title, placement, help and the close
 * button. Form wraps CreateMessageForm in a unique_ptr, so each test owns and deletes its box.
 * Tests that need the full modal path use AnswerNextModal with MessageDialog or MessageDialogPos
 * instead. Screenshot saves images only when KELO_TEST_TMP names a folder.
 */
#include "framework/KeloDialogs.h"

#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "tests/support/ModalDialogs.h"

#include <functional>
#include <ostream>
#include <memory>

// Readable sizes and rectangles in failure messages.
void PrintTo(const QSize &size, std::ostream *os)
{
    *os << size.width() << " x " << size.height();
}

// Prints the size first, then the top-left corner.
void PrintTo(const QRect &rect, std::ostream *os)
{
    *os << rect.width() << " x " << rect.height() << " at " << rect.x() << ", " << rect.y();
}

namespace {

// The caller owns the returned form; the tests read its laid-out size and child geometry before it
// is shown.
std::unique_ptr<TMessageForm> Form(const QString &msg, TMsgDlgType type, TMsgDlgButtons buttons)
{
    return std::unique_ptr<TMessageForm>(CreateMessageForm(msg, type, buttons));
}

QString NameOf(const QPushButton *button)
{
    // A null button gives an empty name, matching the cases that expect no default or cancel
    // button.
    return button ? button->objectName() : QString();
}

// Saves what the user sees, for looking at it, when the test run has a folder for it.
void Screenshot(QWidget &widget, const QString &name)
{
    if (const QByteArray folder = qgetenv("KELO_TEST_TMP"); !folder.isEmpty()) {
        // The folder is created first so that saving does not fail on a missing directory.
        QDir().mkpath(QString::fromLocal8Bit(folder));
        widget.grab().save(QDir(QString::fromLocal8Bit(folder)).filePath(name));
    }
}

struct KeysCase
{
    const char *Name;
    TMsgDlgButtons Buttons;
    // Object names of the expected default and cancel buttons, empty where the set has none;
    // OkBeatsYes shows that OK takes the default over Yes.
    const char *Default;
    const char *Cancel;
    // What exec() returns after reject: the cancel button's result, or mrCancel when there is
    // none, as for AbortRetryIgnore and HelpOnly.
    int EscapeResult;
};

class MessageFormKeys : public ::testing::TestWithParam<KeysCase>
{
};

TEST_P(MessageFormKeys, DefaultAndCancelButtonFollowTheButtonSet)
{
    const KeysCase &c = GetParam();
    auto form = Form(QStringLiteral("Weiter?"), mtConfirmation, c.Buttons);
    EXPECT_EQ(NameOf(form->DefaultButton()), QString::fromLatin1(c.Default));
    EXPECT_EQ(NameOf(form->CancelButton()), QString::fromLatin1(c.Cancel));
    if (form->DefaultButton()) {
        EXPECT_TRUE(form->DefaultButton()->isDefault());
    }
    // Escape and the close box answer like the cancel button.
    QTimer::singleShot(0, form.get(), [&] { form->reject(); });
    EXPECT_EQ(form->exec(), c.EscapeResult);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MessageFormKeys,
    ::testing::Values(KeysCase{"YesNo", mbYes | mbNo, "Yes", "No", mrNo},
                      KeysCase{"OkCancel", mbOK | mbCancel, "OK", "Cancel", mrCancel},
                      KeysCase{"OkAlone", mbOK, "OK", "OK", mrOk},
                      KeysCase{"YesNoCancel", mbYes | mbNo | mbCancel, "Yes", "Cancel", mrCancel},
                      KeysCase{"RetryCancel", mbRetry | mbCancel, "Retry", "Cancel", mrCancel},
                      KeysCase{"AbortRetryIgnore", mbAbort | mbRetry | mbIgnore, "Retry", "", mrCancel},
                      KeysCase{"OkBeatsYes", mbYes | mbOK, "OK", "OK", mrOk},
                      KeysCase{"HelpOnly", mbHelp, "", "", mrCancel},
                      KeysCase{"NoneGetsOk", 0, "OK", "OK", mrOk}),
    [](const auto &info) { return std::string(info.param.Name); });

struct KeyCase
{
    const char *Name;
    TMsgDlgButtons Buttons;
    Qt::Key Key;
    int Result;
};

class MessageFormKeyboard : public ::testing::TestWithParam<KeyCase>
{
};

TEST_P(MessageFormKeyboard, EnterPressesTheDefaultAndEscapeTheCancelButton)
{
    const KeyCase &c = GetParam();
    KeloTest::AnswerNextModal([&](QWidget *box) {
        // Sends press and release of the key to the box while MessageDialog's modal loop runs;
        // Return must reach the default button and Escape the cancel button.
        QTest::keyClick(box, c.Key);
    });
    EXPECT_EQ(MessageDialog(QStringLiteral("Taste?"), mtConfirmation, c.Buttons, 0), c.Result);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MessageFormKeyboard,
    ::testing::Values(KeyCase{"EnterIsYes", mbYes | mbNo, Qt::Key_Return, mrYes},
                      KeyCase{"EscapeIsNo", mbYes | mbNo, Qt::Key_Escape, mrNo},
                      KeyCase{"EnterIsOk", mbOK | mbCancel, Qt::Key_Return, mrOk},
                      KeyCase{"EscapeIsCancel", mbOK | mbCancel, Qt::Key_Escape, mrCancel},
                      KeyCase{"EnterIsRetry", mbAbort | mbRetry | mbIgnore, Qt::Key_Return, mrRetry}),
    [](const auto &info) { return std::string(info.param.Name); });

// The size a shown box keeps: QMessageBox recomputes its size from its own
// (hidden) label and button row whenever it is shown or its layout is
// asked for, which must not shrink ours.
struct ShownCase
{
    const char *Name;
    bool LongText;
    TMsgDlgButtons Buttons;
    bool WithParent;  // a shown, active main window the box belongs to
    bool Modal;       // exec() instead of show()
};

void PrintTo(const ShownCase &c, std::ostream *os)
{
    *os << c.Name;
}

// Forty copies of one sentence give a text far wider than half a screen, so the label has to wrap.
QString LongText()
{
    QString msg;
    for (int i = 0; i < 40; ++i)
        msg += QStringLiteral("KeloData.db kann nicht verbunden werden. ");
    return msg.trimmed();
}

class MessageFormShown : public ::testing::TestWithParam<ShownCase>
{
};

TEST_P(MessageFormShown, KeepsItsLaidOutSizeOnceShown)
{
    const ShownCase &c = GetParam();
    // Stays null without a parent; the assert below expects the form to take the active main
    // window as its parent, or none.
    std::unique_ptr<QMainWindow> main;
    // Clears any active window left from earlier tests, so the cases without a parent really get
    // none.
    QApplication::setActiveWindow(nullptr);
    if (c.WithParent) {
        main = std::make_unique<QMainWindow>();
        main->resize(800, 600);
        main->show();
        QApplication::setActiveWindow(main.get());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
    }
    const QString text = c.LongText ? LongText() : QStringLiteral("Kurz");
    auto form = Form(text, mtError, c.Buttons);
    ASSERT_EQ(form->parentWidget(), main.get());
    // Size and label geometry right after construction, before showing; everything measured later
    // is compared with these.
    const QSize laidOut = form->size();
    const QRect message = form->Message()->geometry();
    // Laid out: the text and every button lie inside the dialog.
    ASSERT_GT(laidOut.width(), 2 * form->HorizontalMargin() + 32);
    ASSERT_TRUE(QRect(QPoint(0, 0), laidOut).contains(message));

    QSize shown;
    QRect shownMessage;
    bool buttonsInside = true;
    // Processes pending events first so any relayout caused by show or exec has happened, then
    // captures the size, the label geometry and whether every visible button lies inside the form.
    auto measure = [&] {
        QApplication::processEvents();
        shown = form->size();
        shownMessage = form->Message()->geometry();
        for (QPushButton *button : form->findChildren<QPushButton *>())
            if (button->isVisible() && !QRect(QPoint(0, 0), form->size()).contains(button->geometry()))
                buttonsInside = false;
    };
    if (c.Modal) {
        // In the modal case the measuring runs from the event loop that exec starts, and reject
        // then ends exec.
        QTimer::singleShot(0, form.get(), [&] {
            measure();
            form->reject();
        });
        form->exec();
    } else {
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        measure();
        // A later layout request (a child changed) leaves it as it is, too.
        QCoreApplication::postEvent(form.get(), new QEvent(QEvent::LayoutRequest));
        QApplication::processEvents();
        EXPECT_EQ(form->size(), laidOut);
    }
    EXPECT_EQ(shown, laidOut);
    EXPECT_EQ(shownMessage, message);
    EXPECT_TRUE(buttonsInside);
    // Never narrower than the button row plus both margins.
    EXPECT_GE(shown.width(), form->ButtonGroupWidth() + 2 * form->HorizontalMargin());
    // Taller than the label's bottom edge, leaving room for the buttons below it.
    EXPECT_GT(shown.height(), message.bottom());
    if (c.LongText && !c.Modal && !c.WithParent)
        Screenshot(*form, QStringLiteral("MessageForm-long-shown.png"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MessageFormShown,
    ::testing::Values(ShownCase{"ShortAlone", false, mbOK, false, false},
                      ShownCase{"LongAlone", true, mbOK, false, false},
                      ShownCase{"ShortWithParent", false, mbOK, true, false},
                      ShownCase{"LongWithParent", true, mbOK, true, false},
                      ShownCase{"FiveButtonsAlone", false, mbYes | mbNo | mbCancel | mbYesToAll | mbNoToAll, false, false},
                      ShownCase{"FiveButtonsWithParent", false, mbYes | mbNo | mbCancel | mbYesToAll | mbNoToAll, true, false},
                      ShownCase{"LongModal", true, mbOK, false, true},
                      ShownCase{"ShortModalWithParent", false, mbYes | mbNo, true, true},
                      ShownCase{"FiveButtonsModalWithParent", true, mbYes | mbNo | mbCancel | mbYesToAll | mbNoToAll, true,
                                true}),
    [](const auto &info) { return std::string(info.param.Name); });

TEST(MessageForm, ButtonsStandInTableOrderCentredAndEquallyWide)
{
    // The flags are given in reverse; the expected order Yes, No, OK, Cancel, Help is the form's
    // own table order.
    auto form = Form(QStringLiteral("Kurz"), mtWarning, mbHelp | mbCancel | mbOK | mbNo | mbYes);
    const QStringList order{QStringLiteral("Yes"), QStringLiteral("No"), QStringLiteral("OK"), QStringLiteral("Cancel"),
                            QStringLiteral("Help")};
    const QPushButton *first = form->findChild<QPushButton *>(order.first());
    const QPushButton *last = form->findChild<QPushButton *>(order.last());
    ASSERT_TRUE(first && last);
    int previousRight = -1;
    for (const QString &name : order) {
        const QPushButton *button = form->findChild<QPushButton *>(name);
        ASSERT_NE(button, nullptr) << name.toStdString();
        // Each button starts right of the previous one's right edge, so none overlap and the order
        // holds.
        EXPECT_GT(button->x(), previousRight) << name.toStdString();
        EXPECT_EQ(button->width(), first->width());
        EXPECT_EQ(button->y(), first->y());
        // At least the caption width without the & accelerator marker, plus 8 pixels.
        EXPECT_GE(button->width(), QFontMetrics(form->font()).horizontalAdvance(button->text().remove(QLatin1Char('&'))) + 8);
        previousRight = button->geometry().right();
    }
    // ButtonGroupWidth spans from the first button's left edge to the last one's right edge
    // inclusive, hence the +1.
    EXPECT_EQ(last->geometry().right() - first->x() + 1, form->ButtonGroupWidth());
    // Centred: the gap on the left and the gap on the right (width minus right edge minus 1)
    // differ by at most one pixel of rounding.
    EXPECT_LE(std::abs(first->x() - (form->width() - last->geometry().right() - 1)), 1);
    // Five buttons are wider than the short text: the dialog is as wide as they are.
    EXPECT_EQ(form->width(), form->ButtonGroupWidth() + 2 * form->HorizontalMargin());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Warnung"));
    // The buttons sit below the message label.
    EXPECT_GT(first->y(), form->Message()->geometry().bottom());
    EXPECT_LE(first->geometry().bottom(), form->height());
}

TEST(MessageForm, ALongMessageWrapsAtHalfTheScreenWidth)
{
    QString msg;
    for (int i = 0; i < 60; ++i)
        msg += QStringLiteral("Die Datenbank konnte nicht ge\u00F6ffnet werden. ");
    auto form = Form(msg.trimmed(), mtError, mbOK);
    // Half the primary screen's width caps the label; the three-quarter lower bound checks that
    // the text uses most of that width instead of wrapping early.
    const int halfScreen = QGuiApplication::primaryScreen()->geometry().width() / 2;
    const QLabel *message = form->Message();
    EXPECT_LE(message->width(), halfScreen);
    EXPECT_GT(message->width(), halfScreen * 3 / 4);
    // More than three font lines high, so the text did wrap.
    EXPECT_GT(message->height(), 3 * QFontMetrics(form->font()).height());
    EXPECT_TRUE(message->wordWrap());
    // The text and the icon fit inside, the text to the right of the icon.
    ASSERT_NE(form->Image(), nullptr);
    // The label starts right of the icon.
    EXPECT_GT(message->x(), form->Image()->geometry().right());
    EXPECT_LE(message->geometry().right(), form->width() - form->HorizontalMargin());
    EXPECT_GE(form->width(), form->ButtonGroupWidth() + 2 * form->HorizontalMargin());
    EXPECT_EQ(form->Image()->size(), QSize(32, 32));
    Screenshot(*form, QStringLiteral("MessageForm-long.png"));
}

TEST(MessageForm, CustomDialogsHaveNoIconAndTheApplicationTitle)
{
    // Sets the display name that a custom box is expected to use as its title.
    QApplication::setApplicationDisplayName(QStringLiteral("KeloProfessional"));
    auto form = Form(QStringLiteral("Hinweis"), mtCustom, mbOK);
    EXPECT_EQ(form->Image(), nullptr);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("KeloProfessional"));
    // Without an icon the label starts at the left margin.
    EXPECT_EQ(form->Message()->x(), form->HorizontalMargin());
}

TEST(MessageForm, IsCentredOnTheScreenOrPlacedWhereAsked)
{
    auto form = Form(QStringLiteral("Mitte"), mtInformation, mbOK);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // Both centres may be one pixel off from integer halving.
    EXPECT_LE(std::abs(form->x() + form->width() / 2 - screen.center().x()), 1);
    EXPECT_LE(std::abs(form->y() + form->height() / 2 - screen.center().y()), 1);

    QPoint shownAt;
    KeloTest::AnswerNextModal([&](QWidget *box) {
        shownAt = box->pos();
        auto *ok = box->findChild<QPushButton *>(QStringLiteral("OK"));
        ASSERT_NE(ok, nullptr);
        ok->click();
    });
    // 40 and 60 are the requested position; the callback reads the box's position while it is
    // open.
    EXPECT_EQ(MessageDialogPos(QStringLiteral("Hier"), mtInformation, mbOK, 0, 40, 60, QString()), mrOk);
    EXPECT_EQ(shownAt, QPoint(40, 60));
}

TEST(MessageForm, HelpShowsTheHelpContextAndKeepsTheDialogOpen)
{
    int helpContext = -1;
    QString helpFile;
    // The handler receives the help context and file passed to MessageDialogPos; the returned
    // previous handler is restored afterwards.
    TMessageHelpHandler previous = SetMessageHelpHandler([&](int context, const QString &file) {
        helpContext = context;
        helpFile = file;
    });
    bool stillOpen = false;
    KeloTest::AnswerNextModal([&](QWidget *modal) {
        auto *box = qobject_cast<TMessageForm *>(modal);
        ASSERT_NE(box, nullptr);
        // Help calls the handler without closing the box: stillOpen reads isVisible right after
        // the click, then Yes ends the dialog.
        box->Button(mbHelp)->click();
        stillOpen = box->isVisible();
        box->Button(mbYes)->click();
    });
    EXPECT_EQ(MessageDialogPos(QStringLiteral("Hilfe?"), mtConfirmation, mbYes | mbNo | mbHelp, 17, -1, -1,
                               QStringLiteral("Kelo.hlp")),
              mrYes);
    // Restoring the previous handler keeps later tests from calling this lambda after its captured
    // locals are gone.
    SetMessageHelpHandler(previous);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(helpContext, 17);
    EXPECT_EQ(helpFile, QStringLiteral("Kelo.hlp"));
}

TEST(MessageForm, TheCloseButtonHasNoCaptionAndClosesWithoutAnAnswer)
{
    // mbClose has no caption, yet the form makes a button for it, and clicking that button ends
    // exec with mrNone rather than a modal result.
    EXPECT_EQ(MessageDialogButtonCaption(mbClose), QString());
    auto form = Form(QStringLiteral("Ende"), mtInformation, mbClose);
    QTimer::singleShot(0, form.get(), [&] { form->Button(mbClose)->click(); });
    EXPECT_EQ(form->exec(), mrNone);
}

// Typical boxes: the whole text and every button are visible, nothing is cut
// off, and the box fits on the screen.
struct TypicalCase
{
    const char *Name;
    const char *Text;
    TMsgDlgType Type;
    TMsgDlgButtons Buttons;
};

class TypicalMessageForm : public ::testing::TestWithParam<TypicalCase>
{
};

TEST_P(TypicalMessageForm, ShowsTextAndButtonsWhole)
{
    const TypicalCase &c = GetParam();
    auto form = Form(QString::fromUtf8(c.Text), c.Type, c.Buttons);
    form->show();
    QApplication::processEvents();
    // The form's rectangle in its own coordinates; child positions are mapped into it with mapTo.
    const QRect inside = form->rect();
    const QRect screen = form->screen()->availableGeometry();
    EXPECT_LE(form->width(), screen.width());
    EXPECT_LE(form->height(), screen.height());

    QLabel *message = form->Message();
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->text(), QString::fromUtf8(c.Text));
    const QRect text(message->mapTo(form.get(), QPoint(0, 0)), message->size());
    EXPECT_TRUE(inside.contains(text));
    // At least as wide as the first word, so no word has to be broken.
    EXPECT_GE(message->width(), message->fontMetrics().horizontalAdvance(QString::fromUtf8(c.Text).section(QLatin1Char(' '), 0, 0)));
    // Tall enough for the wrapped text: heightForWidth where the label provides it, otherwise its
    // size hint.
    EXPECT_GE(message->height(), message->heightForWidth(message->width()) > 0 ? message->heightForWidth(message->width())
                                                                                : message->sizeHint().height());

    const QList<QPushButton *> buttons = form->findChildren<QPushButton *>();
    EXPECT_FALSE(buttons.isEmpty());
    for (int i = 0; i < buttons.size(); ++i) {
        QPushButton *button = buttons.at(i);
        const QRect placed(button->mapTo(form.get(), QPoint(0, 0)), button->size());
        EXPECT_TRUE(button->isVisible()) << button->objectName().toStdString();
        EXPECT_TRUE(inside.contains(placed)) << button->objectName().toStdString() << " is cut off";
        // The caption measured here still contains the & marker, so this bound is slightly
        // stricter than the text drawn.
        EXPECT_GE(button->width(), button->fontMetrics().horizontalAdvance(button->text())) << button->objectName().toStdString();
        // No button covers the text, and in the inner loop none covers another; only later buttons
        // are compared, so each pair is checked once.
        EXPECT_FALSE(placed.intersects(text)) << button->objectName().toStdString();
        for (int j = i + 1; j < buttons.size(); ++j)
            EXPECT_FALSE(placed.intersects(QRect(buttons.at(j)->mapTo(form.get(), QPoint(0, 0)), buttons.at(j)->size())))
                << button->objectName().toStdString() << " covers " << buttons.at(j)->objectName().toStdString();
    }
    Screenshot(*form, QStringLiteral("MessageForm-%1.png").arg(QString::fromLatin1(c.Name)));
}

INSTANTIATE_TEST_SUITE_P(
    Typical, TypicalMessageForm,
    ::testing::Values(TypicalCase{"confirmation", "Patient l\u00F6schen?", mtConfirmation, mbYes | mbNo},
                      TypicalCase{"error", "KeloData.db nicht gefunden.", mtError, mbOK},
                      TypicalCase{"buttons", "Speichern?", mtWarning, mbYes | mbNo | mbCancel | mbYesToAll | mbNoToAll},
                      TypicalCase{"long", "Diese Ziffer wird bereits verwendet. Geben Sie eine andere Ziffer ein oder "
                                          "w\u00E4hlen Sie Abbrechen.",
                                  mtWarning, mbOK | mbCancel}),
    [](const auto &info) { return std::string(info.param.Name); });

} // namespace
