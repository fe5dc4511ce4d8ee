// The backup dialog refuses what it must before writing anything, warns
// before an unencrypted file, and writes the file it reports; the restore
// exchanges the data folder only after the user confirmed.
#include "core/ADOConnection.h"
#include "core/Datensicherung.h"
#include "core/DatensicherungAutomatik.h"
#include "core/KeloPaths.h"
#include "core/MessageDialog.h"
#include "core/SqliteStatement.h"
#include "shell/Datensicherungsdialog.h"
#include "tests/core/DatensicherungTestHilfen.h"
#include "tests/support/ModalDialogs.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QSpinBox>
#include <QFile>
#include <QLineEdit>
#include <QProgressBar>
#include <QScopeGuard>
#include <QTest>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>
#include <sstream>

namespace {

// One backup case. Kennwort and Wiederholung are put into the two fields, every message is
// answered with AntwortAufWarnung, and Geschrieben is both the expected return value and whether a
// file exists.
struct TDialogFall
{
    const char *Name;
    const char *Kennwort;
    const char *Wiederholung;
    int AntwortAufWarnung;
    bool Geschrieben;
    bool Verschluesselt;
    const char *Meldung;  // part of the first message shown
};

void PrintTo(const TDialogFall &Fall, std::ostream *Out) { *Out << Fall.Name; }

// Installs a handler that records each message and answers it with a fixed reply, and restores the
// previous handler on destruction. The lambda captures this, so the object must stay in place
// while it is installed.
struct TMeldungen
{
    QStringList Texte;
    TMessageDialogHandler Alt;
    explicit TMeldungen(int Antwort)
    {
        Alt = SetMessageDialogHandler([this, Antwort](const QString &Msg, TMsgDlgType, TMsgDlgButtons, int) {
            Texte << Msg;
            return Antwort;
        });
    }
    ~TMeldungen() { SetMessageDialogHandler(Alt); }
};

// Creates the three practice databases, each with a table T whose only value is its own relative
// name. For example, KeloData.db holds 'KeloData.db', so reading T back tells a restored file from
// a changed one.
void MachePraxis(const QString &Daten)
{
    // The language database lies under DEU, so that folder must exist before it is opened.
    QDir().mkpath(Daten + "/DEU");
    for (const char *Name : {"KeloData.db", "KeloPicture.db", "DEU/KeloLng.db"}) {
        TADOConnection C;
        C.Open(Daten + "/" + Name, true);
        C.ExecuteScript(QStringLiteral("CREATE TABLE T (Wert TEXT); INSERT INTO T VALUES ('%1');").arg(Name));
    }
}

class DatensicherungsDialog : public ::testing::TestWithParam<TDialogFall>
{
};

// Ausfuehren writes a file only when the passwords match and the unencrypted warning, if shown, is
// confirmed.
TEST_P(DatensicherungsDialog, WritesOnlyWhatTheUserAskedFor)
{
    const TDialogFall &Fall = GetParam();
    QTemporaryDir Dir;
    ASSERT_TRUE(Dir.isValid());
    MachePraxis(Dir.filePath("Daten"));
    // The fields are set directly through the accessors; typing is tested separately below.
    TfmDatensicherung Dialog(Dir.filePath("Daten"));
    Dialog.Ordner()->setText(Dir.filePath("Sicherungen"));
    Dialog.Kennwort()->setText(QString::fromUtf8(Fall.Kennwort));
    Dialog.Wiederholung()->setText(QString::fromUtf8(Fall.Wiederholung));
    // Created after the setup, so only the messages shown during Ausfuehren are recorded.
    TMeldungen Meldungen(Fall.AntwortAufWarnung);
    EXPECT_EQ(Dialog.Ausfuehren(), Fall.Geschrieben);
    ASSERT_FALSE(Meldungen.Texte.isEmpty());
    EXPECT_TRUE(Meldungen.Texte.first().contains(QString::fromUtf8(Fall.Meldung)))
        << Meldungen.Texte.first().toStdString();
    // Hidden files are listed too, so any file left in the folder counts.
    const QStringList Dateien = QDir(Dir.filePath("Sicherungen")).entryList(QDir::Files | QDir::Hidden);
    // A refused backup leaves the folder empty and reports no file name.
    if (!Fall.Geschrieben) {
        EXPECT_TRUE(Dateien.isEmpty());
        EXPECT_TRUE(Dialog.Datei().isEmpty());
        return;
    }
    ASSERT_EQ(Dateien.size(), 1);
    // The reported path is the one file that was written.
    EXPECT_EQ(QDir(Dir.filePath("Sicherungen")).filePath(Dateien.first()), Dialog.Datei());
    EXPECT_EQ(Datensicherung::Verschluesselt(Dialog.Datei()), Fall.Verschluesselt);
    // Opening with the same password, empty for the plain file, lists the three databases from
    // MachePraxis.
    EXPECT_EQ(Datensicherung::Pruefen(Dialog.Datei(), QString::fromUtf8(Fall.Kennwort)).Teile.size(), 3);
    // A finished backup leaves the progress bar at its maximum.
    EXPECT_EQ(Dialog.Fortschritt()->value(), Dialog.Fortschritt()->maximum());
}

// "geheim" and "Geheim" differ only in case and are refused before any warning. An empty password
// warns, and No cancels while Yes writes a plain file. With a password the first message reports
// the written file.
INSTANTIATE_TEST_SUITE_P(
    , DatensicherungsDialog,
    ::testing::Values(
        TDialogFall{"KennwoerterVerschieden", "geheim", "Geheim", mrYes, false, false, "stimmen nicht überein"},
        TDialogFall{"OhneKennwortWarnungAbgelehnt", "", "", mrNo, false, false, "unverschlüsselt"},
        TDialogFall{"OhneKennwortWarnungBestaetigt", "", "", mrYes, true, false, "unverschlüsselt"},
        TDialogFall{"MitKennwort", "Rotes Pferd", "Rotes Pferd", mrOk, true, true, "wurde geschrieben"}),
    [](const auto &Info) { return std::string(Info.param.Name); });

// The dialog names what goes into the file, and it is what goes in: the
// data folder with its letters and the invoice archive beside it.
TEST(DatensicherungsDialogUmfang, SaysWhatItSavesAndSavesIt)
{
    // The label names the data folder, the archive folder beside it and the kinds of content, and
    // the file holds exactly those parts.
    QTemporaryDir Dir;
    ASSERT_TRUE(Dir.isValid());
    const QString Daten = Dir.filePath("Praxis/Daten");
    MachePraxis(Daten);
    // A letter whose name has a space and parentheses must be saved under that same name.
    SicherungTest::WriteFile(Daten + "/DEU/Templates/Patientenbrief (1).odt", "Brief");
    SicherungTest::WriteFile(Dir.filePath("Praxis/Archiv/Rechnungen/2026/R-0001.pdf"), "Rechnung");
    TfmDatensicherung Dialog(Daten);
    auto *Umfang = Dialog.findChild<QLabel *>("lblUmfang");
    ASSERT_NE(Umfang, nullptr);
    for (const QString &Teil : {QDir::toNativeSeparators(Daten), QDir::toNativeSeparators(Dir.filePath("Praxis/Archiv")),
                                QStringLiteral("Datenbanken"), QStringLiteral("Briefen"), QStringLiteral("Vorlagen"),
                                QStringLiteral("Rechnungsarchiv")})
        EXPECT_TRUE(Umfang->text().contains(Teil)) << Teil.toStdString() << " in " << Umfang->text().toStdString();

    // Without a password (the warning confirmed): no key to derive, the same parts.
    Dialog.Ordner()->setText(Dir.filePath("Sicherungen"));
    TMeldungen Meldungen(mrYes);
    ASSERT_TRUE(Dialog.Ausfuehren());
    QStringList Teile;
    // Names are sorted because the test does not rely on their order in the file. Archive entries
    // appear under "Archiv/", and data folder entries are relative to the data folder.
    for (const Datensicherung::TTeil &T : Datensicherung::Pruefen(Dialog.Datei(), QString()).Teile)
        Teile << Datensicherung::Anzeigename(T);
    Teile.sort();
    EXPECT_EQ(Teile, (QStringList{"Archiv/Rechnungen/2026/R-0001.pdf", "DEU/KeloLng.db",
                                  "DEU/Templates/Patientenbrief (1).odt", "KeloData.db", "KeloPicture.db"}));
}

// Before the user decides, the restore says what its check vouches for: an
// encrypted file is checked with the key; a plain one only against damage by
// accident, since whoever changes it can write matching checksums.
enum class TSicherungsArt { Verschluesselt, Unverschluesselt, Gefaelscht };

// Gives each case a readable name in gtest output and, through the name generator below, in the
// test name.
void PrintTo(TSicherungsArt Art, std::ostream *Out)
{
    *Out << (Art == TSicherungsArt::Verschluesselt     ? "Verschluesselt"
             : Art == TSicherungsArt::Unverschluesselt ? "Unverschluesselt"
                                                        : "Gefaelscht");
}

class WiederherstellungsPruefung : public ::testing::TestWithParam<TSicherungsArt>
{
};

// The restore question promises integrity only for an encrypted file; for a plain or forged file
// it says only that accidental damage was ruled out.
TEST_P(WiederherstellungsPruefung, ClaimsNoMoreThanTheCheckCanVouchFor)
{
    QTemporaryDir Dir;
    ASSERT_TRUE(Dir.isValid());
    const QString Daten = Dir.filePath("Daten");
    MachePraxis(Daten);
    QString Datei;
    // The plain and forged cases have no password, so no password prompt appears for them.
    const QString Pw = GetParam() == TSicherungsArt::Verschluesselt ? QStringLiteral("Rotes Pferd") : QString();
    // The forged file is built by hand from another practice's KeloData.db with a changed value,
    // so its checksums match its contents.
    if (GetParam() == TSicherungsArt::Gefaelscht) {
        // Written by somebody else: another practice database, checksums and all.
        const QString Fremd = Dir.filePath("Fremd");
        MachePraxis(Fremd);
        {
            TADOConnection C;
            C.Open(Fremd + "/KeloData.db");
            C.ExecuteScript("UPDATE T SET Wert='gefälscht'");
        }
        // The file name follows the pattern of a real backup file.
        Datei = Dir.filePath("KeloBackup-2026-03-14-1830.kelobak");
        SicherungTest::WriteFile(
            Datei, SicherungTest::UnverschluesselteDatei(
                       2, {{"KeloData.db", SicherungTest::ReadFile(Fremd + "/KeloData.db"), ""}},
                       QJsonArray{"datenordner", "archiv"}));
    } else {
        Datensicherung::TSicherungsOptionen Optionen = SicherungTest::Schnell(Pw);
        Datei = Datensicherung::Sichern(Daten, Dir.filePath("S"), Optionen);
    }
    // Only the encrypted backup asks for a password; the next modal dialog gets it typed in and
    // accepted.
    if (!Pw.isEmpty())
        KeloTest::AnswerNextModal([&](QWidget *Modal) {
            Modal->findChild<QLineEdit *>()->setText(Pw);
            qobject_cast<QDialog *>(Modal)->accept();
        });
    // No is answered, so nothing is restored; only the text of the question is checked.
    TMeldungen Meldungen(mrNo);
    EXPECT_FALSE(WiederherstellungAusfuehren(nullptr, Datei, Daten, [](const std::function<void()> &Schritt) { Schritt(); }));
    // Exactly one message: the question itself, with no earlier warning or error.
    ASSERT_EQ(Meldungen.Texte.size(), 1);
    const QString Frage = Meldungen.Texte.first();
    EXPECT_TRUE(Frage.contains("Jetzt wiederherstellen?"));
    if (GetParam() == TSicherungsArt::Verschluesselt) {
        EXPECT_TRUE(Frage.contains("vollständig und unverändert")) << Frage.toStdString();
    } else {
        EXPECT_FALSE(Frage.contains("unverändert")) << Frage.toStdString();
        EXPECT_TRUE(Frage.contains("nicht versehentlich beschädigt")) << Frage.toStdString();
        EXPECT_TRUE(Frage.contains("absichtlich verändert hat, lässt sich ohne Kennwort nicht feststellen"))
            << Frage.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(, WiederherstellungsPruefung,
                         ::testing::Values(TSicherungsArt::Verschluesselt, TSicherungsArt::Unverschluesselt,
                                           TSicherungsArt::Gefaelscht),
                         [](const auto &Info) {
                             std::ostringstream Name;
                             PrintTo(Info.param, &Name);
                             return Name.str();
                         });

// A folder typed without its path would be taken from wherever the program
// was started; the dialog asks for the full path and writes nothing.
TEST(DatensicherungsOrdner, WithoutItsFullPathIsRefusedAndNothingIsWritten)
{
    QTemporaryDir Dir;
    ASSERT_TRUE(Dir.isValid());
    MachePraxis(Dir.filePath("Daten"));
    // The working directory is moved into the temporary folder, so a relative folder would land
    // there; the guard moves it back even on failure.
    const QString Vorher = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(Dir.path()));
    const auto Zurueck = qScopeGuard([Vorher] { QDir::setCurrent(Vorher); });
    TfmDatensicherung Dialog(Dir.filePath("Daten"), Dir.filePath("Kelo.ini"));
    Dialog.show();
    // The folder is cleared and typed as a user would, and the backup is started by clicking the
    // button.
    Dialog.Ordner()->clear();
    QTest::keyClicks(Dialog.Ordner(), QStringLiteral("Sicherungen"));
    QTest::keyClicks(Dialog.Kennwort(), QStringLiteral("Rotes Pferd"));
    QTest::keyClicks(Dialog.Wiederholung(), QStringLiteral("Rotes Pferd"));
    TMeldungen Meldungen(mrOk);
    QTest::mouseClick(Dialog.Sichern(), Qt::LeftButton);
    // The only message asks for the full path; no password warning comes before it.
    ASSERT_EQ(Meldungen.Texte.size(), 1);
    EXPECT_TRUE(Meldungen.Texte.first().contains(QStringLiteral("vollständigen Pfad"))) << Meldungen.Texte.first().toStdString();
    EXPECT_TRUE(Dialog.Datei().isEmpty());
    // Nothing named "Sicherungen" was created relative to the working directory.
    EXPECT_FALSE(QDir(Dir.path()).exists(QStringLiteral("Sicherungen")));
    EXPECT_TRUE(Dialog.isVisible());
    // Nor is it stored for the automatic backup at the end.
    Dialog.AutomatikSpeichern();
    // Checked with != because only the refusal of the relative name matters here, not what is
    // stored instead.
    EXPECT_TRUE(Datensicherung::LiesAutoEinstellungen(Dir.filePath("Kelo.ini")).Ordner != QStringLiteral("Sicherungen"));
}

class WiederherstellungsDialog : public ::testing::TestWithParam<bool>
{
};

// The data folder is exchanged only after Yes; after No the changed data stay and no copy of the
// old folder is made.
TEST_P(WiederherstellungsDialog, ExchangesTheDataFolderOnlyAfterConfirmation)
{
    const bool Bestaetigt = GetParam();
    QTemporaryDir Dir;
    ASSERT_TRUE(Dir.isValid());
    const QString Daten = Dir.filePath("Daten");
    MachePraxis(Daten);
    // Default options make an unencrypted file, so the restore asks for no password.
    const QString Datei = Datensicherung::Sichern(Daten, Dir.filePath("S"), {});
    {
        TADOConnection C;
        C.Open(Daten + "/KeloData.db");
        // The value is changed after the backup, so the restored value can be told apart from the
        // current one.
        C.ExecuteScript("UPDATE T SET Wert='geändert'");
    }
    TMeldungen Meldungen(Bestaetigt ? mrYes : mrNo);
    int Umgeschaltet = 0;
    // The runner counts how often it gets a step: once for a confirmed restore and never for a
    // refused one.
    const bool Ergebnis = WiederherstellungAusfuehren(nullptr, Datei, Daten, [&](const std::function<void()> &Schritt) {
        ++Umgeschaltet;
        Schritt();
    });
    EXPECT_EQ(Ergebnis, Bestaetigt);
    EXPECT_EQ(Umgeschaltet, Bestaetigt ? 1 : 0);
    ASSERT_FALSE(Meldungen.Texte.isEmpty());
    EXPECT_TRUE(Meldungen.Texte.first().contains("Jetzt wiederherstellen?"));
    TADOConnection C;
    C.OpenReadOnly(Daten + "/KeloData.db");
    TSqliteStatement Wert(C.Handle(), "SELECT Wert FROM T");
    ASSERT_TRUE(Wert.step());
    EXPECT_EQ(Wert.column(0).toString(), Bestaetigt ? QString("KeloData.db") : QString("geändert"));
    // A confirmed restore keeps the replaced folder beside it as Daten.vor-Wiederherstellung-*.
    EXPECT_EQ(QDir(Dir.path()).entryList({"Daten.vor-Wiederherstellung-*"}, QDir::Dirs).size(), Bestaetigt ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(, WiederherstellungsDialog, ::testing::Bool(),
                         [](const auto &Info) { return Info.param ? "bestaetigt" : "abgelehnt"; });

// The dialog stores the automatic setting in the ini, and a failed automatic backup is reported
// once, at the next call.
TEST(DatensicherungsAutomatik, TheDialogStoresTheChoiceAndAFailureIsShownOnceAtStart)
{
    QTemporaryDir Dir;
    ASSERT_TRUE(Dir.isValid());
    const QString Ini = Dir.filePath("Kelo.ini");
    {
        TfmDatensicherung Dialog(Dir.filePath("Daten"), Ini);
        ASSERT_NE(Dialog.Automatik(), nullptr);
        EXPECT_EQ(Dialog.Automatik()->currentText(), "nie");
        // Index 2 is read back as Woechentlich below; a new dialog starts at "nie".
        Dialog.Automatik()->setCurrentIndex(2);
        Dialog.Behalten()->setValue(4);
        Dialog.Ordner()->setText(Dir.filePath("Sicherungen"));
        Dialog.AutomatikSpeichern();
    }
    const Datensicherung::TAutoEinstellungen Auto = Datensicherung::LiesAutoEinstellungen(Ini);
    EXPECT_EQ(Auto.Automatik, Datensicherung::TAutomatik::Woechentlich);
    EXPECT_EQ(Auto.Behalten, 4);
    EXPECT_EQ(Auto.Ordner, Dir.filePath("Sicherungen"));
    {
        // A new dialog reads the stored choice back from the same ini.
        TfmDatensicherung Dialog(Dir.filePath("Daten"), Ini);
        EXPECT_EQ(Dialog.Automatik()->currentText(), "wöchentlich");
    }

    // The data folder is missing: the backup at program end fails.
    EXPECT_THROW(Datensicherung::AutomatischSichern(Ini, Dir.filePath("Daten"), "k", QDate(2026, 3, 14)),
                 Datensicherung::ESicherungsFehler);
    TMeldungen Meldungen(mrOk);
    // The second call shows nothing, because the first report used up the stored failure; the
    // message names the day passed above.
    FehlerDerAutomatischenSicherungMelden(Ini);
    FehlerDerAutomatischenSicherungMelden(Ini);
    ASSERT_EQ(Meldungen.Texte.size(), 1);
    EXPECT_TRUE(Meldungen.Texte.first().contains("14.03.2026 ist fehlgeschlagen"));
}


// --- the password prompt of the restore -------------------------------------------------------

struct TKennwortFall
{
    // One password prompt case: Eingabe is typed, the prompt is accepted if Antworten is true, and
    // Wiederhergestellt is the expected result.
    const char *Name;
    bool Antworten;        // false: the prompt is cancelled
    const char *Eingabe;
    bool Wiederhergestellt;
    const char *Meldung;   // part of the first message; empty: none
};

void PrintTo(const TKennwortFall &Fall, std::ostream *Out) { *Out << Fall.Name; }

class WiederherstellungsKennwort : public ::testing::TestWithParam<TKennwortFall>
{
};

// Only the right password restores; a wrong, empty or cancelled input leaves the data and the
// folder as they were.
TEST_P(WiederherstellungsKennwort, OnlyTheRightPasswordChangesTheData)
{
    const TKennwortFall &Fall = GetParam();
    QTemporaryDir Dir;
    ASSERT_TRUE(Dir.isValid());
    const QString Daten = Dir.filePath("Daten");
    MachePraxis(Daten);
    Datensicherung::TSicherungsOptionen Optionen;
    Optionen.Kennwort = QStringLiteral("Rotes Pferd");
    // The minimum limits keep the key derivation short enough for a test.
    Optionen.OpsLimit = Datensicherung::KennwortOpsLimitMinimum;
    Optionen.MemLimit = Datensicherung::KennwortMemLimitMinimum;
    const QString Datei = Datensicherung::Sichern(Daten, Dir.filePath("S"), Optionen);
    {
        TADOConnection C;
        C.Open(Daten + "/KeloData.db");
        C.ExecuteScript("UPDATE T SET Wert='geändert'");
    }

    QString Titel;
    bool Verdeckt = false;
    // The prompt's title and echo mode are recorded before it is answered, so the test can check
    // both after the call returns.
    KeloTest::AnswerNextModal([&](QWidget *Modal) {
        Titel = Modal->windowTitle();
        auto *Feld = Modal->findChild<QLineEdit *>();
        ASSERT_NE(Feld, nullptr);
        Verdeckt = Feld->echoMode() == QLineEdit::Password;
        Feld->setText(QString::fromUtf8(Fall.Eingabe));
        if (Fall.Antworten)
            qobject_cast<QDialog *>(Modal)->accept();
        else
            qobject_cast<QDialog *>(Modal)->reject();
    });
    TMeldungen Meldungen(mrYes);
    const bool Ergebnis = WiederherstellungAusfuehren(nullptr, Datei, Daten, [](const std::function<void()> &Schritt) {
        Schritt();
    });

    EXPECT_EQ(Titel, QStringLiteral("Wiederherstellen"));
    EXPECT_TRUE(Verdeckt) << "the password is not shown";
    EXPECT_EQ(Ergebnis, Fall.Wiederhergestellt);
    // An empty Meldung, where the first character is the terminator, means no message may be shown
    // at all, as when the prompt is cancelled.
    if (*Fall.Meldung) {
        ASSERT_FALSE(Meldungen.Texte.isEmpty());
        EXPECT_TRUE(Meldungen.Texte.first().contains(QString::fromUtf8(Fall.Meldung)))
            << Meldungen.Texte.first().toStdString();
    } else {
        EXPECT_TRUE(Meldungen.Texte.isEmpty());
    }
    TADOConnection C;
    C.OpenReadOnly(Daten + "/KeloData.db");
    TSqliteStatement Wert(C.Handle(), "SELECT Wert FROM T");
    ASSERT_TRUE(Wert.step());
    EXPECT_EQ(Wert.column(0).toString(), Fall.Wiederhergestellt ? QString("KeloData.db") : QString("geändert"));
    EXPECT_EQ(QDir(Dir.path()).entryList({"Daten.*"}, QDir::Dirs).size(), Fall.Wiederhergestellt ? 1 : 0)
        << "a refused restore leaves no folder behind";
}

// A wrong password has one character too many, and an empty accepted input leads to a request for
// the password. A cancelled prompt shows nothing, and the right one leads to the question,
// answered Yes.
INSTANTIATE_TEST_SUITE_P(
    , WiederherstellungsKennwort,
    ::testing::Values(
        TKennwortFall{"FalschesKennwort", true, "Rotes Pferd!", false, "mit diesem Kennwort nicht öffnen"},
        TKennwortFall{"LeeresKennwort", true, "", false, "Bitte geben Sie ihr Kennwort ein"},
        TKennwortFall{"Abgebrochen", false, "Rotes Pferd", false, ""},
        TKennwortFall{"RichtigesKennwort", true, "Rotes Pferd", true, "Jetzt wiederherstellen?"}),
    [](const auto &Info) { return std::string(Info.param.Name); });

// --- forgetting a password ------------------------------------------------------------------

enum class TKopie { Allein, MitFeldGeteilt, Literal };

// Names the three cases for gtest output and test names.
void PrintTo(TKopie Kopie, std::ostream *Out)
{
    *Out << (Kopie == TKopie::Allein ? "Allein" : Kopie == TKopie::MitFeldGeteilt ? "MitFeldGeteilt" : "Literal");
}

class KennwortVergessen : public ::testing::TestWithParam<TKopie>
{
};

// KennwortVergessen always empties the string, but overwrites characters only in a buffer that the
// string holds alone.
TEST_P(KennwortVergessen, WipesOnlyTheCopyItHoldsAlone)
{
    // The Literal case builds the string from QStringLiteral, the others from fromUtf8 at run
    // time.
    QString Kennwort = GetParam() == TKopie::Literal ? QStringLiteral("Rotes Pferd")
                                                     : QString::fromUtf8("Rotes Pferd");
    QLineEdit Feld;
    if (GetParam() == TKopie::MitFeldGeteilt) {
        Feld.setText(Kennwort);
        Kennwort = Feld.text();
    }
    // The old buffer's address and length are taken before the call, so its contents can be
    // checked afterwards.
    const QChar *Zeichen = Kennwort.constData();
    const qsizetype Laenge = Kennwort.size();
    Datensicherung::KennwortVergessen(Kennwort);
    EXPECT_TRUE(Kennwort.isEmpty());
    // Only when the buffer was held alone must it still be the same one and contain only zeros.
    if (GetParam() == TKopie::Allein) {
        // Emptied in place: the buffer is still ours and holds zeros only.
        ASSERT_EQ(Kennwort.constData(), Zeichen);
        for (qsizetype i = 0; i < Laenge; ++i)
            EXPECT_EQ(Zeichen[i], QChar(0)) << i;
    }
    if (GetParam() == TKopie::MitFeldGeteilt) {
        // The field's text must keep the password, whatever happened to the test's own string.
        EXPECT_EQ(Feld.text(), QStringLiteral("Rotes Pferd")) << "another's copy is not written behind its back";
    }
}

INSTANTIATE_TEST_SUITE_P(, KennwortVergessen,
                         ::testing::Values(TKopie::Allein, TKopie::MitFeldGeteilt, TKopie::Literal),
                         [](const auto &Info) {
                             std::ostringstream Name;
                             PrintTo(Info.param, &Name);
                             return Name.str();
                         });

// --- the automatic backup around the program's run --------------------------------------------

// Closes a dialog nobody expected (and fails): a test must not wait for a user.
struct TUnerwarteterDialog
{
    QTimer Zeitgeber;
    TUnerwarteterDialog()
    {
        Zeitgeber.setSingleShot(true);
        QObject::connect(&Zeitgeber, &QTimer::timeout, [] {
            if (QWidget *Modal = QApplication::activeModalWidget()) {
                ADD_FAILURE() << "unexpected dialog \"" << Modal->windowTitle().toStdString() << "\"";
                if (auto *Dialog = qobject_cast<QDialog *>(Modal))
                    Dialog->reject();
            }
        });
        Zeitgeber.start(0);
    }
};

// One run case: LetzteVorTagen is the number of days since the last backup, Verbunden what the
// connection check returns, and Gesichert whether a backup file is expected.
struct TLaufFall
{
    const char *Name;
    Datensicherung::TAutomatik Automatik;
    int LetzteVorTagen;  // -1: never
    bool Verbunden;
    bool Gesichert;
};

void PrintTo(const TLaufFall &Fall, std::ostream *Out) { *Out << Fall.Name; }

class LaufMitSicherung : public ::testing::TestWithParam<TLaufFall>
{
};

TEST_P(LaufMitSicherung, SavesAtTheEndWhenTheSettingSaysSo)
{
    const TLaufFall &Fall = GetParam();
    QTemporaryDir Dir;
    ASSERT_TRUE(Dir.isValid());
    const QString Ini = Dir.filePath("Kelo.ini");
    MachePraxis(Dir.filePath("Daten"));
    Datensicherung::TAutoEinstellungen Auto;
    Auto.Automatik = Fall.Automatik;
    Auto.Ordner = Dir.filePath("Sicherungen");
    // The last date is set relative to today, so every case holds on any day; -1 leaves it unset.
    if (Fall.LetzteVorTagen >= 0)
        Auto.Letzte = QDate::currentDate().addDays(-Fall.LetzteVorTagen);
    Datensicherung::SchreibeAutoEinstellungen(Ini, Auto);

    QString Titel;
    std::unique_ptr<TUnerwarteterDialog> Waechter;
    // When a backup is expected its dialog is answered; otherwise the guard fails on any dialog.
    if (Fall.Gesichert)
        // An empty password and the warning confirmed: a plain file, no key to derive.
        KeloTest::AnswerNextModal([&](QWidget *Modal) {
            Titel = Modal->windowTitle();
            qobject_cast<QDialog *>(Modal)->accept();
        });
    else
        Waechter = std::make_unique<TUnerwarteterDialog>();
    TMeldungen Meldungen(mrYes);
    int Gelaufen = 0;
    // The run callback's value is passed through unchanged, and the run happens exactly once in
    // every case.
    const int Ergebnis = LaufMitAutomatischerSicherung(
        Ini, Dir.filePath("Daten"),
        [&] {
            ++Gelaufen;
            return 42;
        },
        [&] { return Fall.Verbunden; });

    EXPECT_EQ(Ergebnis, 42);
    EXPECT_EQ(Gelaufen, 1);
    const QStringList Dateien = QDir(Dir.filePath("Sicherungen")).entryList({"KeloBackup-*.kelobak"}, QDir::Files);
    EXPECT_EQ(Dateien.size(), Fall.Gesichert ? 1 : 0);
    if (Fall.Gesichert) {
        EXPECT_EQ(Titel, QStringLiteral("Automatische Datensicherung"));
        // A successful backup records today as the last one.
        EXPECT_EQ(Datensicherung::LiesAutoEinstellungen(Ini).Letzte, QDate::currentDate());
    }
}

// Daily one day later is due, and weekly without any backup yet is due. Nie never is, daily on the
// same day is not, and without a database connection nothing is saved.
INSTANTIATE_TEST_SUITE_P(
    , LaufMitSicherung,
    ::testing::Values(TLaufFall{"TaeglichFaellig", Datensicherung::TAutomatik::Taeglich, 1, true, true},
                      TLaufFall{"WoechentlichNochNieGesichert", Datensicherung::TAutomatik::Woechentlich, -1, true, true},
                      TLaufFall{"Nie", Datensicherung::TAutomatik::Nie, -1, true, false},
                      TLaufFall{"HeuteSchonGesichert", Datensicherung::TAutomatik::Taeglich, 0, true, false},
                      TLaufFall{"OhneDatenbanken", Datensicherung::TAutomatik::Taeglich, 1, false, false}),
    [](const auto &Info) { return std::string(Info.param.Name); });

// A failure at the end of one run is reported at the start of the next, before its run callback is
// called.
TEST(LaufMitSicherungFehler, AFailureAtTheEndIsShownAtTheNextStartBeforeTheRun)
{
    QTemporaryDir Dir;
    ASSERT_TRUE(Dir.isValid());
    const QString Ini = Dir.filePath("Kelo.ini");
    Datensicherung::TAutoEinstellungen Auto;
    Auto.Automatik = Datensicherung::TAutomatik::Taeglich;
    Auto.Ordner = Dir.filePath("Sicherungen");
    Datensicherung::SchreibeAutoEinstellungen(Ini, Auto);
    // No data folder: the backup at the end of the first run fails.
    const QString Fehlend = Dir.filePath("Daten");
    TMeldungen Meldungen(mrYes);
    // The backup dialog at the end of the first run is accepted, and the backup fails because the
    // data folder is missing.
    KeloTest::AnswerNextModal([](QWidget *Modal) { qobject_cast<QDialog *>(Modal)->accept(); });
    LaufMitAutomatischerSicherung(Ini, Fehlend, [] { return 0; }, [] { return true; });
    // Messages so far belong to the first run; later ones are counted from this index.
    const int NachErstemLauf = int(Meldungen.Texte.size());

    QStringList BeimLauf;
    // The backup dialog at the end of the second run is cancelled.
    KeloTest::AnswerNextModal([](QWidget *Modal) { qobject_cast<QDialog *>(Modal)->reject(); });
    LaufMitAutomatischerSicherung(
        Ini, Fehlend,
        [&] {
            // Messages recorded when the run callback starts were shown before the run.
            BeimLauf = Meldungen.Texte.mid(NachErstemLauf);
            return 0;
        },
        [] { return true; });
    ASSERT_EQ(BeimLauf.size(), 1) << "shown at the start, before the run";
    EXPECT_TRUE(BeimLauf.first().contains("ist fehlgeschlagen")) << BeimLauf.first().toStdString();
    // Once shown, the stored failure is gone from the ini.
    EXPECT_TRUE(Datensicherung::NimmFehler(Ini).isEmpty()) << "shown once";
}

} // namespace
