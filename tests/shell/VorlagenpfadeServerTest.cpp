// The repair of template paths at connect on a practice server: the file
// options are shared by every workstation there, so one workstation's own
// folders never go into them; each finds its own template of the stored
// name where it reads the option.
#include "clinical/KeloOleServer.h"
#include "core/ADODaten.h"
#include "core/KeloOptions.h"
#include "core/MessageDialog.h"
#include "core/Praxisserver.h"
#include "shell/Verbindungsschritte.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>

#include "tests/support/CaseNames.h"
#include "tests/support/DeliveredData.h"
#include "tests/support/ServerPraxis.h"

namespace {

// One workstation: its own data folder (with the delivered templates), its
// own settings file naming the practice server, its own "Templates" folder
// for the repair, and the data module and options connected to the server.
struct TArbeitsplatz
{
    explicit TArbeitsplatz(const TServerSettings &Server)
    {
        Daten = Dir.filePath(QStringLiteral("Daten"));
        CopyDeliveredData(Daten);
        Einstellungen = Dir.filePath(QStringLiteral("Kelo.ini"));
        Praxisserver::TEinstellungen E;
        E.Quelle = Praxisserver::TDatenquelle::Praxisserver;
        E.Server = Server;
        Praxisserver::Schreiben(Einstellungen, E);
        Vorlagen = Dir.filePath(QStringLiteral("Programm/Templates"));
        QDir().mkpath(Vorlagen);
        Modul = std::make_unique<TADODatenModule>(Einstellungen, Daten);
        Optionen = std::make_unique<TdmKeloOptions>(*Modul);
    }
    ~TArbeitsplatz()
    {
        Optionen.reset();
        Modul.reset();
    }
    // A delivered template of that name in this workstation's program folder.
    void Vorlage(const QString &Name)
    {
        QFile F(QDir(Vorlagen).filePath(Name));
        F.open(QIODevice::WriteOnly);
        F.write("Vorlage");
    }

    QTemporaryDir Dir;
    QString Daten;
    QString Einstellungen;
    QString Vorlagen;
    std::unique_ptr<TADODatenModule> Modul;
    std::unique_ptr<TdmKeloOptions> Optionen;
};

// A template path the practice stored that does not lead to a file on this
// machine, and the delivered template that has the same name.
struct TFremderPfad
{
    const char *Name;
    const char *Wert;
    const char *Datei;        // the name the repair would look for
    const char *Mitgeliefert; // what the letter takes on each workstation
};

void PrintTo(const TFremderPfad &Fall, std::ostream *Out)
{
    *Out << Fall.Name;
}

class VorlagenpfadeAufDemServer : public ::testing::TestWithParam<TFremderPfad>
{
protected:
    // One practice on the server with two workstations, for every case.
    static void SetUpTestSuite()
    {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        FVorher = SetMessageDialogHandler([](const QString &Text, TMsgDlgType, TMsgDlgButtons, int) {
            FMeldungen << Text;
            return int(mrOk);
        });
        FPraxisordner = std::make_unique<QTemporaryDir>();
        const QString Ordner = FPraxisordner->filePath(QStringLiteral("Daten"));
        CopyDeliveredData(Ordner);
        TServerSettings Server;
        if (!ServerPraxis::AusDatenordner(Ordner, FPraxisordner->filePath(QStringLiteral("Kelo.ini")), FSkip, &Server))
            return;
        FEmpfang = std::make_unique<TArbeitsplatz>(Server);
        FBehandlung = std::make_unique<TArbeitsplatz>(Server);
    }
    static void TearDownTestSuite()
    {
        FBehandlung.reset();
        FEmpfang.reset();
        FPraxisordner.reset();
        SetMessageDialogHandler(FVorher);
    }
    void SetUp() override
    {
        if (!FSkip.isEmpty())
            GTEST_SKIP() << FSkip.toStdString();
        ASSERT_TRUE(FEmpfang->Modul->OnServer() && FBehandlung->Modul->OnServer()) << FMeldungen.join('|').toStdString();
    }

    static inline std::unique_ptr<QTemporaryDir> FPraxisordner;
    static inline std::unique_ptr<TArbeitsplatz> FEmpfang;
    static inline std::unique_ptr<TArbeitsplatz> FBehandlung;
    static inline QString FSkip;
    static inline QStringList FMeldungen;
    static inline TMessageDialogHandler FVorher;
};

// Both workstations connect and repair; the practice's stored path stays
// what it was for every workstation, although each has a template of that
// name in its own folder.
TEST_P(VorlagenpfadeAufDemServer, ARepairLeavesTheSharedOptionAsThePracticeStoredIt)
{
    const TFremderPfad &Fall = GetParam();
    const QString Wert = QString::fromUtf8(Fall.Wert);
    ASSERT_TRUE(FEmpfang->Optionen->SetOption(QStringLiteral("RechnungMSWord"), Wert));
    FEmpfang->Vorlage(QString::fromUtf8(Fall.Datei));
    FBehandlung->Vorlage(QString::fromUtf8(Fall.Datei));

    RepairFileOptions(*FEmpfang->Modul, *FEmpfang->Optionen, FEmpfang->Vorlagen);
    RepairFileOptions(*FBehandlung->Modul, *FBehandlung->Optionen, FBehandlung->Vorlagen);

    EXPECT_EQ(FBehandlung->Optionen->Option(QStringLiteral("RechnungMSWord")).toString(), Wert);
    EXPECT_EQ(FEmpfang->Optionen->Option(QStringLiteral("RechnungMSWord")).toString(), Wert);
}

// The letter on this workstation takes the delivered template of the stored
// name from this workstation's own data folder, whatever the other one
// repaired (the data module made last is the program's here: the
// treatment room's).
TEST_P(VorlagenpfadeAufDemServer, TheLetterTakesTheTemplateOfThisWorkstation)
{
    const TFremderPfad &Fall = GetParam();
    ASSERT_EQ(ADODatenModule(), FBehandlung->Modul.get());
    ASSERT_TRUE(FEmpfang->Optionen->SetOption(QStringLiteral("RechnungMSWord"), QString::fromUtf8(Fall.Wert)));
    FEmpfang->Vorlage(QString::fromUtf8(Fall.Datei));
    RepairFileOptions(*FEmpfang->Modul, *FEmpfang->Optionen, FEmpfang->Vorlagen);

    const QString Gefunden = TWordOLE::DefaultFilePath(FBehandlung->Optionen->Option(QStringLiteral("RechnungMSWord")).toString());
    EXPECT_EQ(QDir::cleanPath(Gefunden),
              QDir::cleanPath(QDir(FBehandlung->Daten).filePath(QStringLiteral("DEU/Templates/") + QString::fromUtf8(Fall.Mitgeliefert))))
        << Gefunden.toStdString();
    EXPECT_TRUE(QFile::exists(Gefunden)) << Gefunden.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Faelle, VorlagenpfadeAufDemServer,
    ::testing::Values(
        TFremderPfad{"DieInstallationEinesAnderenArbeitsplatzes", "/opt/kelo-behandlung2/Templates/Rechnung.odt", "Rechnung.odt",
                     "Rechnung.odt"},
        TFremderPfad{"EineHierNichtEingebundeneFreigabe", "/mnt/praxis-nas/Vorlagen/Rechnung.odt", "Rechnung.odt", "Rechnung.odt"},
        TFremderPfad{"EinWindowsPfadMitDemAltenNamen", "C:\\Programme\\Kelo\\Templates\\Rechnung.doc", "Rechnung.doc",
                     "Rechnung.odt"}),
    KeloTest::PrintedName());

} // namespace
