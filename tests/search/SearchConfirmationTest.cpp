/*
 * Tests the question a search asks before going on: by default a German message box with "&Ja" and
 * "&Nein", or instead a function installed with SetSearchConfirmation until the previous one is
 * put back. AnswerNextBox sets up the inspection and answer of the next modal widget, then calls
 * ask, which must return true exactly when "&Ja" was clicked.
 */
#include "search/SearchConfirmation.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include "tests/support/ModalDialogs.h"

namespace {

struct ShownBox {
    QString Text;
    QStringList Buttons;
    QString DefaultButton;
};

// Answers the next modal question box by clicking the button with the given
// label, and remembers what the box showed.
ShownBox AnswerNextBox(const QString &label, bool (*ask)())
{
    ShownBox shown;
    // Runs on the box while it is open: records its text, button labels and default button.
    KeloTest::AnswerNextModal([&](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        ASSERT_NE(box, nullptr);
        shown.Text = box->text();
        for (QAbstractButton *button : box->buttons()) {
            shown.Buttons << button->text();
            if (button->text() == label)
                QTimer::singleShot(0, button, &QAbstractButton::click);
        }
        shown.DefaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
        // With KELO_TEST_TMP set, a picture of the box is saved there.
        if (const QByteArray folder = qgetenv("KELO_TEST_TMP"); !folder.isEmpty())
            box->grab().save(QDir(QString::fromLocal8Bit(folder)).filePath(QStringLiteral("SearchConfirmation.png")));
    });
    // ask blocks in the modal box until the queued click answers it.
    EXPECT_EQ(ask(), label == QStringLiteral("&Ja"));
    return shown;
}

bool AskEndReached()
{
    return DefaultSearchConfirmation(QStringLiteral("Das Ende der Suche ist erreicht. Vom Anfang an weitersuchen?"));
}

TEST(SearchConfirmation, DefaultAsksInGermanWithJaAndNein)
{
    const ShownBox yes = AnswerNextBox(QStringLiteral("&Ja"), AskEndReached);
    EXPECT_EQ(yes.Text, QStringLiteral("Das Ende der Suche ist erreicht. Vom Anfang an weitersuchen?"));
    EXPECT_EQ(yes.Buttons.size(), 2);
    EXPECT_TRUE(yes.Buttons.contains(QStringLiteral("&Ja")));
    EXPECT_TRUE(yes.Buttons.contains(QStringLiteral("&Nein")));
    EXPECT_EQ(yes.DefaultButton, QStringLiteral("&Ja"));
    AnswerNextBox(QStringLiteral("&Nein"), AskEndReached);
}

TEST(SearchConfirmation, InstalledFunctionAnswersInsteadOfTheBoxUntilRemoved)
{
    QStringList asked;
    // The installed function answers without any box; SetSearchConfirmation returns the one it
    // replaces, restored below.
    const TSearchConfirmation previous = SetSearchConfirmation([&](const QString &text) {
        asked << text;
        return true;
    });
    EXPECT_TRUE(AskSearchConfirmation(QStringLiteral("Weiter?")));
    EXPECT_EQ(asked, QStringList{QStringLiteral("Weiter?")});
    SetSearchConfirmation(previous);
    AnswerNextBox(QStringLiteral("&Nein"), [] { return AskSearchConfirmation(QStringLiteral("Weiter?")); });
    // After restoring, the box answers and the function is not called again.
    EXPECT_EQ(asked.size(), 1);
}

} // namespace
