// The restore of a backup onto a practice on the practice server: the
// question says where the backup's databases came from and that they replace
// the server's practice, and only a confirmed restore changes the server.
#include "core/ADOConnection.h"
#include "core/Datensicherung.h"
#include "core/KeloSchema.h"
#include "core/MessageDialog.h"
#include "core/PgSession.h"
#include "core/Praxisserver.h"
#include "core/Praxisumzug.h"
#include "core/SqliteStatement.h"
#include "shell/Datensicherungsdialog.h"

#include <QDir>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

#include "tests/support/PgTestServer.h"

namespace {

// One restore case: Antwort is what the stubbed message dialog returns, and Hinweis is text the
// first question must contain.
struct TRueckfrage
{
    const char *Name;
    bool SicherungVomServer;  // else a backup of the local files
    int Antwort;
    const char *Hinweis;      // part of the question
};

// Makes gtest print only the case name in its messages.
void PrintTo(const TRueckfrage &Fall, std::ostream *Out) { *Out << Fall.Name; }

class WiederherstellungAufDemServer : public ::testing::TestWithParam<TRueckfrage>
{
};

// Ordering by ID gives a fixed order, so the list can be compared with the expected names.
QStringList Patienten(TADOConnection &Server)
{
    QStringList Namen;
    for (const auto &Zeile : Server.Server().exec("SELECT nachname FROM kelodata.patienten ORDER BY patientenid").rows)
        Namen << Zeile[0].toString();
    return Namen;
}

TEST_P(WiederherstellungAufDemServer, SaysWhereTheDatabasesComeFromAndReplacesTheServersPracticeOnlyWhenConfirmed)
{
    const TRueckfrage &Fall = GetParam();
    PgTestServer &Test = PgTestServer::Instance();
    // Without a reachable PostgreSQL test server the case is skipped, not failed.
    if (!Test.Available())
        GTEST_SKIP() << Test.SkipReason().toStdString();
    // The process ID and case name keep parallel runs and the three cases apart. The name is
    // lower-cased everywhere because PostgreSQL folds unquoted identifiers to lower case.
    const QString Datenbank = QStringLiteral("dialog_%1_%2").arg(::getpid()).arg(Fall.Name);
    {
        TPgSession Admin;
        Admin.open(Test.Settings());
        Admin.execScript("CREATE DATABASE " + Datenbank.toLower());
    }
    // Drops the database when the test ends, even after a failed assertion; WITH (FORCE) ends
    // sessions that still use it.
    const auto Aufraeumen = qScopeGuard([&] {
        TPgSession Admin;
        Admin.open(Test.Settings());
        Admin.execScript("DROP DATABASE IF EXISTS " + Datenbank.toLower() + " WITH (FORCE)");
    });
    QTemporaryDir Dir;
    const QString Daten = Dir.filePath("Daten");
    KeloSchema::createDataDatabase(Daten + "/KeloData.db");
    KeloSchema::createPictureDatabase(Daten + "/KeloPicture.db");
    KeloSchema::createLanguageDatabase(Daten + "/DEU/KeloLng.db", 1031, "Deutsch");
    {
        TADOConnection C;
        C.Open(Daten + "/KeloData.db");
        C.ExecuteScript("INSERT INTO Patienten (Nachname) VALUES ('Adler')");
    }
    Praxisserver::TEinstellungen Einstellungen;
    Einstellungen.Quelle = Praxisserver::TDatenquelle::Praxisserver;
    Einstellungen.Server = Test.Settings(Datenbank.toLower());
    const QString Ini = Dir.filePath("Kelo.ini");
    Praxisserver::Schreiben(Ini, Einstellungen);

    TADOConnection Server;
    Server.OpenServer(Einstellungen.Server, QString());
    // Order matters: the practice moves to the server, the backup is taken, and one more patient
    // is added. Afterwards only a restore makes the list read "Adler" alone.
    Praxisumzug::PraxisZuServer(Daten, Server);
    Datensicherung::TSicherungsOptionen Optionen;
    // Only the server cases read the databases from the server; the other case backs up the local
    // files.
    if (Fall.SicherungVomServer)
        Optionen.Server = Einstellungen.Server;
    const QString Datei = Datensicherung::Sichern(Daten, Dir.filePath("S"), Optionen);
    Server.Server().exec("INSERT INTO kelodata.patienten (nachname) VALUES ('Nach der Sicherung')");

    QStringList Texte;
    const TMessageDialogHandler Alt = SetMessageDialogHandler([&](const QString &Msg, TMsgDlgType, TMsgDlgButtons, int) {
        Texte << Msg;
        return Fall.Antwort;
    });
    const auto Zurueck = qScopeGuard([&] { SetMessageDialogHandler(Alt); });
    // The step runner just calls each step, so the restore runs synchronously inside the test.
    const bool Ergebnis = WiederherstellungAusfuehren(
        nullptr, Datei, Daten, [](const std::function<void()> &Schritt) { Schritt(); }, QString(), Ini);

    ASSERT_FALSE(Texte.isEmpty());
    EXPECT_TRUE(Texte.first().contains(QString::fromUtf8(Fall.Hinweis))) << Texte.first().toStdString();
    EXPECT_TRUE(Texte.first().contains(QStringLiteral("ersetzen die Praxis auf dem Praxisserver"))) << Texte.first().toStdString();
    EXPECT_EQ(Ergebnis, Fall.Antwort == mrYes);
    // A refused restore leaves the patient added after the backup on the server.
    EXPECT_EQ(Patienten(Server), Fall.Antwort == mrYes ? QStringList({"Adler"}) : QStringList({"Adler", "Nach der Sicherung"}));
}

INSTANTIATE_TEST_SUITE_P(
    , WiederherstellungAufDemServer,
    ::testing::Values(TRueckfrage{"ServerSicherungBestaetigt", true, mrYes, "stammen aus: Praxisserver"},
                      TRueckfrage{"ServerSicherungAbgelehnt", true, mrNo, "stammen aus: Praxisserver"},
                      TRueckfrage{"DateiSicherungBestaetigt", false, mrYes, "von lokalen Dateien gemacht"}),
    [](const auto &Info) { return std::string(Info.param.Name); });

} // namespace
