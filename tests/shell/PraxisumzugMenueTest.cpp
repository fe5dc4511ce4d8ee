// The main window's items that move the practice between its files and the
// practice server: they stop, with a German message and before anything is
// copied, while no server is set or a window keeps an unsaved edit.
#include "core/ADODaten.h"
#include "core/MessageDialog.h"
#include "core/Praxisserver.h"
#include "shell/Anwendung.h"

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "tests/support/DeliveredData.h"

#include <memory>

namespace {

// A window whose user answered "Abbrechen" to the question whether to store
// its edit: it stays open.
class TFensterMitAenderung : public QLabel
{
protected:
    void closeEvent(QCloseEvent *Event) override { Event->ignore(); }
};

struct TUmzugFall
{
    const char *Name;
    const char *Aktion;
    bool ServerEingetragen;
    bool FensterBehaeltAenderung;
    const char *Meldung;  // part of the only message shown
};

void PrintTo(const TUmzugFall &Fall, std::ostream *Out) { *Out << Fall.Name; }

class PraxisumzugMenue : public ::testing::TestWithParam<TUmzugFall>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const QString Ziel = Dir.filePath(QStringLiteral("Daten"));
        ASSERT_NO_FATAL_FAILURE(CopyDeliveredData(Ziel));
        Vorher = SetMessageDialogHandler([this](const QString &Text, TMsgDlgType, TMsgDlgButtons, int) {
            Meldungen << Text;
            return int(mrNo);
        });
        Daten = std::make_unique<TADODatenModule>(Dir.filePath(QStringLiteral("Kelo.ini")), Ziel);
    }
    void TearDown() override
    {
        Daten.reset();
        SetMessageDialogHandler(Vorher);
    }

    QTemporaryDir Dir;
    std::unique_ptr<TADODatenModule> Daten;
    TMessageDialogHandler Vorher;
    QStringList Meldungen;
};

TEST_P(PraxisumzugMenue, StopsBeforeCopyingAndSaysWhy)
{
    const TUmzugFall &Fall = GetParam();
    if (Fall.ServerEingetragen) {
        Praxisserver::TEinstellungen E;
        E.Quelle = Praxisserver::TDatenquelle::Praxisserver;
        // Nowhere: a copy that went on would report the failed connection.
        E.Server.host = Dir.filePath(QStringLiteral("kein-server"));
        E.Server.database = QStringLiteral("praxis");
        E.Server.user = QStringLiteral("kelo");
        Praxisserver::Schreiben(Daten->SettingsFile(), E);
    }
    TfmAnwendung Frame(Daten->Connected());
    Frame.show();
    QPointer<QWidget> Fenster = Fall.FensterBehaeltAenderung ? new TFensterMitAenderung : new QLabel;
    Frame.mdiArea()->addSubWindow(Fenster)->show();

    Frame.action(QString::fromLatin1(Fall.Aktion))->trigger();

    ASSERT_EQ(Meldungen.size(), 1) << Meldungen.join(" | ").toStdString();
    EXPECT_TRUE(Meldungen.first().contains(QString::fromUtf8(Fall.Meldung))) << Meldungen.first().toStdString();
    // The window with its edit is still there; a window without one was only closed when a server is set.
    EXPECT_EQ(!Fenster.isNull() && Fenster->isVisible(), Fall.FensterBehaeltAenderung || !Fall.ServerEingetragen);
}

INSTANTIATE_TEST_SUITE_P(
    , PraxisumzugMenue,
    ::testing::Values(
        TUmzugFall{"OhneServerAufDenServer", "actPraxisAufServer", false, false, "noch kein Praxisserver eingetragen"},
        TUmzugFall{"OhneServerInDateien", "actPraxisInDateien", false, false, "noch kein Praxisserver eingetragen"},
        TUmzugFall{"UngespeicherteAenderungAufDenServer", "actPraxisAufServer", true, true, "Bitte speichern oder verwerfen"},
        TUmzugFall{"UngespeicherteAenderungInDateien", "actPraxisInDateien", true, true, "Bitte speichern oder verwerfen"},
        // Closed windows, then the question, answered "Nein": nothing copied.
        TUmzugFall{"NeinAufDieFrage", "actPraxisAufServer", true, false, "Jetzt \u00FCbertragen?"}),
    [](const auto &Info) { return std::string(Info.param.Name); });

} // namespace
