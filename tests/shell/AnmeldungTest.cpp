/*
 * Tests the sign-in dialog TfmAnmeldung and the idle lock TSperre against a data database in a
 * temporary folder. SetUp switches user accounts on with an owner account and adds Eva with the
 * Empfang role; TearDown makes the owner the signed-in user again, so a later test does not run as
 * Eva. Tippen replaces a field's text with real key clicks and Anmelden clicks the sign-in button.
 * Modal questions are answered by timers that poll for the active modal widget, because the click
 * that opens a modal dialog does not return until the dialog closes.
 */
#include "shell/Anmeldung.h"

#include "core/ADOConnection.h"
#include "core/Benutzer.h"
#include "core/KeloSchema.h"
#include "core/Zugriffsprotokoll.h"

#include <QApplication>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

class AnmeldungFenster : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Ordner.isValid());
        KeloSchema::createDataDatabase(Ordner.filePath(QStringLiteral("KeloData.db")));
        Daten.Open(Ordner.filePath(QStringLiteral("KeloData.db")));
        // Einschalten returns the recovery key, as the reset test shows; here the key is not
        // needed.
        Benutzer::Einschalten(Daten, QStringLiteral("Dr. Weiß"), QStringLiteral("geheim-123"));
        Benutzer::Anlegen(Daten, QStringLiteral("Eva"), Benutzer::TRolle::Empfang, QStringLiteral("termine-26"));
    }

    void TearDown() override { Benutzer::SetzeAngemeldet({0, QStringLiteral("Praxisinhaber"), Benutzer::TRolle::Praxisinhaber}); }

    // Clears the field and types key by key, so the dialog sees real key events. A failed ASSERT
    // only returns from this helper, not from the test.
    static void Tippen(QDialog &D, const char *Feld, const QString &Text)
    {
        auto *E = D.findChild<QLineEdit *>(QString::fromLatin1(Feld));
        ASSERT_NE(E, nullptr) << Feld;
        E->clear();
        QTest::keyClicks(E, Text);
    }

    static void Anmelden(QDialog &D) { QTest::mouseClick(D.findChild<QPushButton *>(QStringLiteral("btnAnmelden")), Qt::LeftButton); }

    QTemporaryDir Ordner;
    TADOConnection Daten;
};

// Wrong passwords are answered more slowly after the first slips; while the
// dialog waits it accepts nothing, not even the right password.
TEST_F(AnmeldungFenster, WrongPasswordsAreSlowedDownAndTheRightOneSignsIn)
{
    TfmAnmeldung D(Daten, TfmAnmeldung::TZweck::Start);
    D.show();
    Tippen(D, "edtName", QStringLiteral("Eva"));
    // Each wrong password raises the count and empties the password field; only the third one
    // makes the dialog wait.
    for (int Versuch = 1; Versuch <= 3; ++Versuch) {
        SCOPED_TRACE(Versuch);
        Tippen(D, "edtPasswort", QStringLiteral("falsch-%1").arg(Versuch));
        Anmelden(D);
        EXPECT_EQ(D.Fehlversuche(), Versuch);
        EXPECT_EQ(D.Wartet(), Versuch == 3);
        EXPECT_TRUE(D.findChild<QLineEdit *>(QStringLiteral("edtPasswort"))->text().isEmpty());
    }
    EXPECT_TRUE(D.findChild<QLabel *>(QStringLiteral("laHinweis"))->text().contains(QStringLiteral("warten Sie 1 Sekunde.")));
    Tippen(D, "edtPasswort", QStringLiteral("termine-26"));
    // accept() while the dialog waits must not sign anyone in, even with the right password typed.
    D.accept();
    EXPECT_FALSE(D.Angemeldeter());
    // Waits up to five seconds for the delay to end before the right password is typed again.
    QTRY_VERIFY_WITH_TIMEOUT(!D.Wartet(), 5000);
    Tippen(D, "edtPasswort", QStringLiteral("termine-26"));
    Anmelden(D);
    ASSERT_TRUE(D.Angemeldeter());
    EXPECT_EQ(D.Angemeldeter()->Rolle, Benutzer::TRolle::Empfang);
    EXPECT_EQ(D.result(), QDialog::Accepted);
    const auto Log = Zugriffsprotokoll::Eintraege(Daten);
    // The log holds four entries, and the successful sign-in comes last.
    ASSERT_EQ(Log.size(), 4u);
    EXPECT_EQ(Log.back().Aktion, Zugriffsprotokoll::Angemeldet);
}

// A forgotten owner password is set anew with the recovery key printed at
// the set-up; a wrong key changes nothing.
TEST_F(AnmeldungFenster, AForgottenOwnerPasswordIsResetWithTheRecoveryKey)
{
    // A database of its own, so the recovery key returned by this Einschalten is the valid one.
    QTemporaryDir Anderer;
    const QString Pfad = Anderer.filePath(QStringLiteral("KeloData.db"));
    KeloSchema::createDataDatabase(Pfad);
    TADOConnection Praxis;
    Praxis.Open(Pfad);
    const QString Schluessel = Benutzer::Einschalten(Praxis, QStringLiteral("Dr. Weiß"), QStringLiteral("vergessen-1"));
    // The wrong key runs first, so the owner's old password still works for that pass; the right
    // key then replaces it.
    for (const bool Richtig : {false, true}) {
        SCOPED_TRACE(Richtig);
        TfmAnmeldung D(Praxis, TfmAnmeldung::TZweck::Start);
        D.show();
        // The answers in order: the recovery key, then the new password and its repetition.
        QStringList Antworten{Richtig ? Schluessel : QStringLiteral("AAAA-BBBB-CCCC-DDDD-EEEE"),
                              QStringLiteral("neues-pass-1"), QStringLiteral("neues-pass-1")};
        QTimer Antworten_;
        // Every 20 ms one pending answer goes to the active modal input dialog. Both passes must
        // use up all three answers, so all three questions are asked even for a wrong key.
        QObject::connect(&Antworten_, &QTimer::timeout, &D, [&] {
            auto *Frage = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
            if (!Frage || Antworten.isEmpty())
                return;
            Frage->setTextValue(Antworten.takeFirst());
            Frage->accept();
        });
        Antworten_.start(20);
        QTest::mouseClick(D.findChild<QPushButton *>(QStringLiteral("btnVergessen")), Qt::LeftButton);
        EXPECT_TRUE(Antworten.isEmpty());
        const QString Hinweis = D.findChild<QLabel *>(QStringLiteral("laHinweis"))->text();
        EXPECT_TRUE(Hinweis.contains(Richtig ? QStringLiteral("neu gesetzt") : QStringLiteral("stimmt nicht")))
            << Hinweis.toStdString();
        EXPECT_EQ(bool(Benutzer::Anmelden(Praxis, QStringLiteral("Dr. Weiß"), QStringLiteral("neues-pass-1"))), Richtig);
        EXPECT_EQ(bool(Benutzer::Anmelden(Praxis, QStringLiteral("Dr. Weiß"), QStringLiteral("vergessen-1"))), !Richtig);
    }
}

// The lock opens only with the password of the user who was signed in: not
// with another user's, and not by Escape.
TEST_F(AnmeldungFenster, TheLockOpensOnlyForTheSignedInUser)
{
    // The lock dialog is opened for Eva while she is signed in; the name field is read-only and
    // Escape must not close the dialog.
    const auto Eva = Benutzer::Anmelden(Daten, QStringLiteral("Eva"), QStringLiteral("termine-26"));
    ASSERT_TRUE(Eva);
    Benutzer::SetzeAngemeldet(*Eva);
    TfmAnmeldung D(Daten, TfmAnmeldung::TZweck::Sperre, Eva->Name);
    D.show();
    EXPECT_TRUE(D.findChild<QLineEdit *>(QStringLiteral("edtName"))->isReadOnly());
    QTest::keyClick(&D, Qt::Key_Escape);
    EXPECT_TRUE(D.isVisible());
    auto *Name = D.findChild<QLineEdit *>(QStringLiteral("edtName"));
    Name->selectAll();
    QTest::keyClicks(Name, QStringLiteral("Dr. Weiß"));
    EXPECT_EQ(Name->text(), QStringLiteral("Eva"));
    // The owner's valid password is refused, because only the locked user's password opens the
    // lock.
    Tippen(D, "edtPasswort", QStringLiteral("geheim-123"));
    Anmelden(D);
    EXPECT_FALSE(D.Angemeldeter());
    EXPECT_TRUE(D.isVisible());
    Tippen(D, "edtPasswort", QStringLiteral("termine-26"));
    Anmelden(D);
    ASSERT_TRUE(D.Angemeldeter());
    EXPECT_EQ(D.Angemeldeter()->Name, QStringLiteral("Eva"));
}

// Locked after the idle time: the main window is covered and the other
// windows hidden; the password brings everything back as it was, typed
// text included.
TEST_F(AnmeldungFenster, TheIdleLockHidesEverythingAndKeepsWhatWasTyped)
{
    const auto Eva = Benutzer::Anmelden(Daten, QStringLiteral("Eva"), QStringLiteral("termine-26"));
    ASSERT_TRUE(Eva);
    Benutzer::SetzeAngemeldet(*Eva);
    QMainWindow Haupt;
    auto *Eingabe = new QLineEdit(&Haupt);
    Haupt.setCentralWidget(Eingabe);
    Haupt.resize(400, 300);
    Haupt.show();
    QWidget Werkzeug;
    Werkzeug.show();
    QTest::keyClicks(Eingabe, QStringLiteral("halb getippt"));

    // The timer interval is set to 1 ms so the lock starts almost at once.
    TSperre Sperre(Daten, &Haupt, 10);
    bool Verdeckt = false, Versteckt = false;
    QTimer Warten;
    // Once the lock dialog is modal, the timer stops polling, records whether the cover fills the
    // main window and whether the tool window was hidden, and then signs in.
    QObject::connect(&Warten, &QTimer::timeout, &Haupt, [&] {
        auto *Dialog = qobject_cast<TfmAnmeldung *>(QApplication::activeModalWidget());
        if (!Dialog)
            return;
        Warten.stop();
        auto *Decke = Haupt.findChild<QWidget *>(QStringLiteral("Sperrdecke"));
        Verdeckt = Decke && Decke->isVisible() && Decke->geometry() == Haupt.rect();
        Versteckt = !Werkzeug.isVisible();
        Tippen(*Dialog, "edtPasswort", QStringLiteral("termine-26"));
        Anmelden(*Dialog);
    });
    Warten.start(20);
    Sperre.Uhr().setInterval(1);
    Sperre.Uhr().start();
    // Both waits allow up to five seconds: first for the locked state to be seen, then for the
    // lock to be lifted.
    QTRY_VERIFY_WITH_TIMEOUT(Verdeckt, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(!Sperre.Gesperrt(), 5000);
    EXPECT_TRUE(Versteckt);
    EXPECT_TRUE(Werkzeug.isVisible());
    // After unlocking, the cover is gone, the tool window is shown again and the half-typed text
    // is still there.
    EXPECT_EQ(Haupt.findChild<QWidget *>(QStringLiteral("Sperrdecke")), nullptr);
    EXPECT_EQ(Eingabe->text(), QStringLiteral("halb getippt"));
}

} // namespace
