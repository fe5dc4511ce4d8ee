// The backup dialog refuses what it must before writing anything, warns
// before an unencrypted file, and writes the file it reports; the restore
// exchanges the data folder only after the user confirmed.
#include "core/ADOConnection.h"
#include "core/Datensicherung.h"
#include "core/DatensicherungAutomatik.h"
#include "core/MessageDialog.h"
#include "core/SqliteStatement.h"
#include "core/shell/Datensicherungsdialog.h"

#include <QComboBox>
#include <QDir>
#include <QSpinBox>
#include <QFile>
#include <QLineEdit>
#include <QProgressBar>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// One backup case. It holds the two password entries, the answer given to a warning, whether a
// file must result, whether it must be encrypted, and text expected in the first message shown.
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

// Captures message boxes for its lifetime. It records each text and answers with a fixed value,
// and the destructor puts the previous handler back.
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

// Creates the three database files of a practice. Each has table T holding its own file name, so a
// restore can be checked by content.
void MachePraxis(const QString &Daten)
{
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

TEST_P(DatensicherungsDialog, WritesOnlyWhatTheUserAskedFor)
{
    const TDialogFall &Fall = GetParam();
    QTemporaryDir Dir;
    ASSERT_TRUE(Dir.isValid());
    MachePraxis(Dir.filePath("Daten"));
    TfmDatensicherung Dialog(Dir.filePath("Daten"));
    Dialog.Ordner()->setText(Dir.filePath("Sicherungen"));
    Dialog.Kennwort()->setText(QString::fromUtf8(Fall.Kennwort));
    Dialog.Wiederholung()->setText(QString::fromUtf8(Fall.Wiederholung));
    // Installed only after the fields are filled, so just the messages of Ausfuehren are recorded.
    TMeldungen Meldungen(Fall.AntwortAufWarnung);
    EXPECT_EQ(Dialog.Ausfuehren(), Fall.Geschrieben);
    ASSERT_FALSE(Meldungen.Texte.isEmpty());
    EXPECT_TRUE(Meldungen.Texte.first().contains(QString::fromUtf8(Fall.Meldung)))
        << Meldungen.Texte.first().toStdString();
    // Hidden files are listed too, so a leftover hidden temporary file would break the count of
    // exactly one.
    const QStringList Dateien = QDir(Dir.filePath("Sicherungen")).entryList(QDir::Files | QDir::Hidden);
    if (!Fall.Geschrieben) {
        EXPECT_TRUE(Dateien.isEmpty());
        EXPECT_TRUE(Dialog.Datei().isEmpty());
        return;
    }
    ASSERT_EQ(Dateien.size(), 1);
    EXPECT_EQ(QDir(Dir.filePath("Sicherungen")).filePath(Dateien.first()), Dialog.Datei());
    EXPECT_EQ(Datensicherung::Verschluesselt(Dialog.Datei()), Fall.Verschluesselt);
    // The written backup must check out with the typed password and consist of three parts, one
    // per database of MachePraxis.
    EXPECT_EQ(Datensicherung::Pruefen(Dialog.Datei(), QString::fromUtf8(Fall.Kennwort)).Teile.size(), 3);
    EXPECT_EQ(Dialog.Fortschritt()->value(), Dialog.Fortschritt()->maximum());
}

// The first case's passwords differ only in case and must be refused before any file is written.
// With no password, the warning's answer alone decides whether the unencrypted file is written.
INSTANTIATE_TEST_SUITE_P(
    , DatensicherungsDialog,
    ::testing::Values(
        TDialogFall{"KennwoerterVerschieden", "geheim", "Geheim", mrYes, false, false, "stimmen nicht überein"},
        TDialogFall{"OhneKennwortWarnungAbgelehnt", "", "", mrNo, false, false, "unverschlüsselt"},
        TDialogFall{"OhneKennwortWarnungBestaetigt", "", "", mrYes, true, false, "unverschlüsselt"},
        TDialogFall{"MitKennwort", "Rotes Pferd", "Rotes Pferd", mrOk, true, true, "wurde geschrieben"}),
    [](const auto &Info) { return std::string(Info.param.Name); });

class WiederherstellungsDialog : public ::testing::TestWithParam<bool>
{
};

TEST_P(WiederherstellungsDialog, ExchangesTheDataFolderOnlyAfterConfirmation)
{
    const bool Bestaetigt = GetParam();
    QTemporaryDir Dir;
    ASSERT_TRUE(Dir.isValid());
    const QString Daten = Dir.filePath("Daten");
    MachePraxis(Daten);
    // An unencrypted backup of the original contents; the change below must be undone by restoring
    // it.
    const QString Datei = Datensicherung::Sichern(Daten, Dir.filePath("S"), {});
    {
        TADOConnection C;
        C.Open(Daten + "/KeloData.db");
        C.ExecuteScript("UPDATE T SET Wert='geändert'");
    }
    TMeldungen Meldungen(Bestaetigt ? mrYes : mrNo);
    int Umgeschaltet = 0;
    // The folder exchange arrives as a function. The test counts how often it is offered and runs
    // it at once, so a refused restore must never offer it.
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
    // A confirmed restore keeps the replaced data folder once, under a name starting with
    // Daten.vor-Wiederherstellung-.
    EXPECT_EQ(QDir(Dir.path()).entryList({"Daten.vor-Wiederherstellung-*"}, QDir::Dirs).size(), Bestaetigt ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(, WiederherstellungsDialog, ::testing::Bool(),
                         [](const auto &Info) { return Info.param ? "bestaetigt" : "abgelehnt"; });

TEST(DatensicherungsAutomatik, TheDialogStoresTheChoiceAndAFailureIsShownOnceAtStart)
{
    QTemporaryDir Dir;
    ASSERT_TRUE(Dir.isValid());
    const QString Ini = Dir.filePath("Kelo.ini");
    {
        // With an ini path, the dialog reads and writes the automatic backup settings there. It
        // starts at "nie" when nothing is stored.
        TfmDatensicherung Dialog(Dir.filePath("Daten"), Ini);
        ASSERT_NE(Dialog.Automatik(), nullptr);
        EXPECT_EQ(Dialog.Automatik()->currentText(), "nie");
        // Index 2 of the combo box is stored as TAutomatik::Woechentlich, as the checks below
        // expect.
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
        TfmDatensicherung Dialog(Dir.filePath("Daten"), Ini);
        EXPECT_EQ(Dialog.Automatik()->currentText(), "wöchentlich");
    }

    // The data folder is missing: the backup at program end fails.
    EXPECT_THROW(Datensicherung::AutomatischSichern(Ini, Dir.filePath("Daten"), "k", QDate(2026, 3, 14)),
                 Datensicherung::ESicherungsFehler);
    // Created after the failed backup, so only the start-up report is recorded. The second call
    // must show nothing, since the failure is reported once.
    TMeldungen Meldungen(mrOk);
    FehlerDerAutomatischenSicherungMelden(Ini);
    FehlerDerAutomatischenSicherungMelden(Ini);
    ASSERT_EQ(Meldungen.Texte.size(), 1);
    EXPECT_TRUE(Meldungen.Texte.first().contains("14.03.2026 ist fehlgeschlagen"));
}

} // namespace
