// The choice between the local files and the practice server on the options
// page "Datenbanken": a server is taken only once it holds a practice of
// ours, the password never reaches the settings file, and a server that
// fails changes nothing.
#include "core/ADODaten.h"
#include "core/MessageDialog.h"
#include "core/Praxisserver.h"
#include "core/StdRegistry.h"
#include "framework/KeloForms.h"
#include "shell/Optionen.h"
#include "shell/PraxisserverWahl.h"

#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "tests/support/DeliveredData.h"
#include "tests/support/PgTestServer.h"

#include <memory>

namespace {

// The password holds a colon and a backslash, so the test can see both escaped with a backslash in
// the password file, as the PostgreSQL pgpass format requires.
const QString Kennwort = QStringLiteral("Geheim:Wort\\42");

// Gives every test a fresh data folder, an open data module, an empty server database and the
// options page opened at "Datenbanken". Tests that need a running server are skipped when none is
// available.
class PraxisserverWahlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        PgTestServer &Test = PgTestServer::Instance();
        if (!Test.Available())
            GTEST_SKIP() << Test.SkipReason().toStdString();
        // DataFolder keeps its trailing slash for the data module, and the copy step gets the same
        // path with the slash chopped off.
        DataFolder = Dir.filePath(QStringLiteral("Daten")) + QLatin1Char('/');
        ASSERT_NO_FATAL_FAILURE(CopyDeliveredData(DataFolder.chopped(1)));
        SetPlacementSettingsFile(QString());
        // Every dialog text is collected in Messages instead of being shown, and the handler
        // answers with Antwort. A test sets Antwort before a click to play the user's answer, for
        // example mrNo to decline an offer.
        Previous = SetMessageDialogHandler([this](const QString &Text, TMsgDlgType, TMsgDlgButtons, int) {
            Messages << Text;
            return Antwort;
        });
        // The module is built on the temporary Kelo.ini, so the settings the page writes are the
        // ones the tests read back.
        Daten = std::make_unique<TADODatenModule>(SettingsFile(), DataFolder);
        ASSERT_TRUE(Daten->Connected());
        // Server holds the connection settings of a new database that has no practice yet.
        // PraxisAufServer puts one in.
        Server = Test.Settings(Test.NewDatabase());
        Window = std::make_unique<TfmOptionen>();
        ASSERT_TRUE(Window->SelectNode(DatenbankenKey));
        Wahl = Window->findChild<TPraxisserverWahl *>(QStringLiteral("Datenquelle"));
        ASSERT_NE(Wahl, nullptr);
        // The password file lies in the temporary folder, so a test can check whether it exists
        // and who may read it.
        Wahl->Kennwortdatei = Dir.filePath(QStringLiteral("Konfiguration/praxisserver.pgpass"));
        Wahl->Lieferordner = QStringLiteral(KELO_STANDARDDATEN_DIR);
    }

    // The window is destroyed before the data module it works with. The dialog handler is restored
    // last, so it still catches messages raised while either is torn down.
    void TearDown() override
    {
        Window.reset();
        Daten.reset();
        SetMessageDialogHandler(Previous);
    }

    QString SettingsFile() const { return Dir.filePath(QStringLiteral("Kelo.ini")); }

    // The server's fields typed as a user types them.
    void Eintragen(const TServerSettings &S, const QString &Port = QString())
    {
        // The server edits are disabled while the local files are chosen, as the first test
        // checks, so the radio button is clicked before typing.
        QTest::mouseClick(Wahl->rbPraxisserver, Qt::LeftButton, {}, QPoint(5, 8));
        // A null Port types S.port as digits. Any other Port string is typed as it stands, which
        // lets the failure cases type "fuenf" or "70000".
        for (auto [Edit, Text] : {std::pair{Wahl->edServer, S.host}, std::pair{Wahl->edPort, Port.isNull() ? QString::number(S.port) : Port},
                                  std::pair{Wahl->edDatenbank, S.database}, std::pair{Wahl->edBenutzer, S.user},
                                  std::pair{Wahl->edKennwort, Kennwort}}) {
            // keyClicks appends to what is there, so each field is cleared first.
            Edit->clear();
            QTest::keyClicks(Edit, Text);
        }
    }

    QByteArray Einstellungsdatei() const
    {
        QFile F(SettingsFile());
        // A settings file that does not exist reads as an empty array, so a before-and-after
        // comparison also holds when nothing has been written yet.
        return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
    }

    void PraxisAufServer()
    {
        // Creates a practice on Server from the delivered data, which turns the empty database
        // into one the choice accepts.
        Praxisserver::PraxisAnlegen(Server, QStringLiteral(KELO_STANDARDDATEN_DIR));
    }

    // Declared first, so it is destroyed after Window and Daten, which still use files inside it.
    QTemporaryDir Dir;
    QString DataFolder;
    QStringList Messages;
    // mrOk until a test sets another answer.
    int Antwort = int(mrOk);
    TMessageDialogHandler Previous;
    std::unique_ptr<TADODatenModule> Daten;
    std::unique_ptr<TfmOptionen> Window;
    TPraxisserverWahl *Wahl = nullptr;
    TServerSettings Server;
};

TEST_F(PraxisserverWahlTest, TheLocalFilesAreShownAsTheChoiceOfANewWorkstation)
{
    EXPECT_TRUE(Wahl->rbLokaleDateien->isChecked());
    EXPECT_FALSE(Wahl->edServer->isEnabled());
    EXPECT_FALSE(Wahl->btnUebernehmen->isEnabled());
    EXPECT_EQ(Wahl->edKennwort->echoMode(), QLineEdit::Password);
}

// Fills in a server that holds a practice, applies it, and checks every place the choice leaves a
// trace.
TEST_F(PraxisserverWahlTest, AServerWithAPracticeIsTakenAndThePasswordKeptOnlyInItsOwnFile)
{
    PraxisAufServer();
    Eintragen(Server);
    QTest::mouseClick(Wahl->btnUebernehmen, Qt::LeftButton);
    // Any message at all means the choice was rejected; the texts are printed to show why.
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(Window->ConnectionChanged());
    const Praxisserver::TEinstellungen E = Praxisserver::Lesen(SettingsFile());
    EXPECT_EQ(E.Quelle, Praxisserver::TDatenquelle::Praxisserver);
    EXPECT_EQ(E.Server.host, Server.host);
    EXPECT_EQ(E.Server.database, Server.database);
    EXPECT_EQ(E.Server.user, Server.user);
    // The settings point at the password file instead of holding the password.
    EXPECT_EQ(E.Server.passFile, Wahl->Kennwortdatei);
    // The settings file (UTF-16) holds no trace of the password.
    const QByteArray Ini = Einstellungsdatei();
    // Checks the raw UTF-16 bytes: Kennwort.size() characters times 2 bytes each.
    EXPECT_FALSE(Ini.contains(QByteArray(reinterpret_cast<const char *>(Kennwort.utf16()), Kennwort.size() * 2)));
    EXPECT_FALSE(Ini.contains(Kennwort.toUtf8()));
    // Checks the first word alone, so a partly escaped copy would also be found: "Geheim" is 6
    // characters, which is 12 bytes in UTF-16.
    EXPECT_FALSE(Ini.contains(QByteArray(reinterpret_cast<const char *>(QStringLiteral("Geheim").utf16()), 12)));
    // The password file is the owner's alone and holds the escaped password.
    const QFile::Permissions Rechte = QFile::permissions(Wahl->Kennwortdatei);
    // Owner read and write must both be set, and no group or other bit may be set at all.
    EXPECT_TRUE(Rechte.testFlag(QFile::ReadOwner) && Rechte.testFlag(QFile::WriteOwner));
    EXPECT_FALSE(Rechte & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther));
    QFile Pass(Wahl->Kennwortdatei);
    ASSERT_TRUE(Pass.open(QIODevice::ReadOnly));
    EXPECT_TRUE(Pass.readAll().contains("Geheim\\:Wort\\\\42"));
    EXPECT_TRUE(Wahl->edKennwort->text().isEmpty()) << "the field forgets the password once it is stored";
    // The program connects to it.
    EXPECT_TRUE(Daten->ConnectDBs()) << Messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(Daten->OnServer());
}

// One way a choice can fail. The same fixture runs it against a server that already holds a
// practice.
struct TFehlerFall
{
    const char *Name;
    // Typed into the port field as it stands.
    const char *Port;
    bool Erreichbar;          // the server's own folder, else one where none runs
    // Text expected in the single message the failure shows.
    const char *Meldungsteil;
};

// Lets gtest print a case by its name instead of the struct's bytes.
void PrintTo(const TFehlerFall &F, std::ostream *Out)
{
    *Out << F.Name;
}

class PraxisserverWahlFehlerTest : public PraxisserverWahlTest, public ::testing::WithParamInterface<TFehlerFall>
{
};

TEST_P(PraxisserverWahlFehlerTest, AChoiceThatCannotConnectChangesNothing)
{
    PraxisAufServer();
    const TFehlerFall &F = GetParam();
    TServerSettings S = Server;
    // In libpq a host starting with a slash is a Unix-socket directory. Nothing listens in this
    // one, so the connection fails even with valid settings otherwise.
    if (!F.Erreichbar)
        S.host = QStringLiteral("/tmp/kelo-kein-server-hier");
    // Taken before typing, so a write caused by the click would show up as a difference.
    const QByteArray Vorher = Einstellungsdatei();
    Eintragen(S, QString::fromUtf8(F.Port));
    QTest::mouseClick(Wahl->btnUebernehmen, Qt::LeftButton);
    // Exactly one message: the rejection, and no second one after it.
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].contains(QString::fromUtf8(F.Meldungsteil))) << Messages[0].toStdString();
    EXPECT_FALSE(Window->ConnectionChanged());
    EXPECT_EQ(Einstellungsdatei(), Vorher);
    // A rejected choice never writes the password file.
    EXPECT_FALSE(QFileInfo::exists(Wahl->Kennwortdatei));
    EXPECT_FALSE(Daten->OnServer());
}

// 70000 lies above the largest TCP port, 65535, so it fails with the same message as a port that
// is not a number.
INSTANTIATE_TEST_SUITE_P(
    Praxisserver, PraxisserverWahlFehlerTest,
    ::testing::Values(TFehlerFall{"ServerNotReachable", "5432", false, "nicht erreichbar"},
                      TFehlerFall{"PortNotANumber", "fuenf", true, "Der Port muss eine Zahl"},
                      TFehlerFall{"PortOutOfRange", "70000", true, "Der Port muss eine Zahl"}),
    [](const ::testing::TestParamInfo<TFehlerFall> &Info) { return std::string(Info.param.Name); });

TEST_F(PraxisserverWahlTest, AnEmptyServerDatabaseIsOfferedANewPractice)
{
    // Declines the offer of a new practice that comes with applying an empty database.
    Antwort = int(mrNo);
    Eintragen(Server);
    QTest::mouseClick(Wahl->btnUebernehmen, Qt::LeftButton);
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].contains(QStringLiteral("neue Praxis angelegt werden"))) << Messages[0].toStdString();
    EXPECT_FALSE(Window->ConnectionChanged()) << "declined: nothing stored";
    // Declining leaves the database without a practice.
    EXPECT_EQ(Praxisserver::Pruefen(Server).Ergebnis, Praxisserver::TPruefErgebnis::OhnePraxis);
    EXPECT_TRUE(Wahl->btnPraxisAnlegen->isEnabled());

    Messages.clear();
    Antwort = int(mrOk);
    // The practice is created from the page's own button, and the same step stores the server as
    // the data source.
    QTest::mouseClick(Wahl->btnPraxisAnlegen, Qt::LeftButton);
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].contains(QStringLiteral("angelegt"))) << Messages[0].toStdString();
    EXPECT_EQ(Praxisserver::Pruefen(Server).Ergebnis, Praxisserver::TPruefErgebnis::Bereit);
    EXPECT_TRUE(Window->ConnectionChanged());
    EXPECT_EQ(Praxisserver::Lesen(SettingsFile()).Quelle, Praxisserver::TDatenquelle::Praxisserver);
}

// Checking runs against the empty database and again after a practice is added. Each check gives
// one message and writes neither the settings nor the password file.
TEST_F(PraxisserverWahlTest, CheckingTheConnectionSaysWhatItFoundAndStoresNothing)
{
    Eintragen(Server);
    const QByteArray Vorher = Einstellungsdatei();
    QTest::mouseClick(Wahl->btnVerbindungPruefen, Qt::LeftButton);
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].contains(QStringLiteral("noch keine Praxis"))) << Messages[0].toStdString();
    PraxisAufServer();
    Messages.clear();
    QTest::mouseClick(Wahl->btnVerbindungPruefen, Qt::LeftButton);
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].contains(QStringLiteral("bereit"))) << Messages[0].toStdString();
    EXPECT_EQ(Einstellungsdatei(), Vorher);
    EXPECT_FALSE(Window->ConnectionChanged());
    EXPECT_FALSE(QFileInfo::exists(Wahl->Kennwortdatei)) << "a check keeps the password only for itself";
}

// After the server is stored, a newly built page must show it. Choosing the local files then takes
// effect without pressing "Übernehmen".
TEST_F(PraxisserverWahlTest, GoingBackToTheFilesIsStoredAtOnce)
{
    PraxisAufServer();
    Eintragen(Server);
    QTest::mouseClick(Wahl->btnUebernehmen, Qt::LeftButton);
    ASSERT_TRUE(Window->ConnectionChanged());
    // The page built anew shows what is stored.
    Window = std::make_unique<TfmOptionen>();
    ASSERT_TRUE(Window->SelectNode(DatenbankenKey));
    Wahl = Window->findChild<TPraxisserverWahl *>(QStringLiteral("Datenquelle"));
    ASSERT_NE(Wahl, nullptr);
    EXPECT_TRUE(Wahl->rbPraxisserver->isChecked());
    EXPECT_EQ(Wahl->edDatenbank->text(), Server.database);
    // The stored password stays in its own file and is not shown in the field.
    EXPECT_TRUE(Wahl->edKennwort->text().isEmpty());
    // The click alone stores the change; no button is pressed.
    QTest::mouseClick(Wahl->rbLokaleDateien, Qt::LeftButton, {}, QPoint(5, 8));
    EXPECT_TRUE(Window->ConnectionChanged());
    EXPECT_EQ(Praxisserver::Lesen(SettingsFile()).Quelle, Praxisserver::TDatenquelle::LokaleDateien);
    EXPECT_EQ(Praxisserver::Lesen(SettingsFile()).Server.database, Server.database) << "the server is remembered";
}

} // namespace

// The page scales its controls with the window; the choice's parts are placed
// inside it by geometry, so it must grow with them or its buttons fall out of
// sight in a larger options window.
TEST_F(PraxisserverWahlTest, EveryPartStaysInsideTheChoiceAtEveryWindowSize)
{
    Window->show();
    // Each size is checked in turn; SCOPED_TRACE names the size in any failure.
    for (const QSize Size : {QSize(613, 401), QSize(900, 640), QSize(900, 950), QSize(1400, 1000)}) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(Size.width()).arg(Size.height()).toStdString());
        Window->resize(Size);
        // Lets the resize and layout events run before the geometry is read.
        QCoreApplication::processEvents();
        // geometry() is relative to the parent widget, so comparing it with Wahl->rect() checks
        // each part in the choice's own coordinates.
        for (QWidget *Part : std::initializer_list<QWidget *>{Wahl->rbPraxisserver, Wahl->edKennwort,
                                                            Wahl->btnVerbindungPruefen, Wahl->btnPraxisAnlegen})
            EXPECT_TRUE(Wahl->rect().contains(Part->geometry()))
                << Part->objectName().toStdString() << " lies outside the choice's "
                << Wahl->width() << "x" << Wahl->height();
    }
}
