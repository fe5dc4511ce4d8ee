// The set-up script of a practice server, run for real as root against a
// cluster of its own (--cluster-dir, a port of its own): a workstation then
// connects over the network with the password from its password file, as a
// login that is no superuser, sets up the practice and works in the program
// roles the script created.
#include "core/ADOConnection.h"
#include "core/ADOQuery.h"
#include "core/Benutzer.h"
#include "core/DatabaseError.h"
#include "core/PgSchema.h"
#include "core/PgSession.h"
#include "core/Praxisserver.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// Fixture for running the real set-up script. SetUp skips unless the test runs as root with
// PostgreSQL and python3 installed, then makes a private cluster folder and a port. TearDown stops
// any server left running in that folder and deletes the folder.
class Einrichtung : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The script needs root, so an ordinary test run skips this test instead of failing it.
        if (::geteuid() != 0)
            GTEST_SKIP() << "the set-up script runs as root only";
        // Any version folder under /usr/lib/postgresql is enough here; the script itself picks
        // which version to use.
        if (QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty()
            || QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty())
            GTEST_SKIP() << "PostgreSQL or python3 is not installed";
        // mkdtemp replaces the XXXXXX in this writable buffer with a unique suffix. Cluster is set
        // only after it succeeds, so a skipped SetUp leaves Cluster empty and TearDown does
        // nothing.
        QByteArray Muster("/tmp/kelo-einrichten-XXXXXX");
        ASSERT_TRUE(::mkdtemp(Muster.data()));
        Cluster = QString::fromLatin1(Muster);
        // The port lies between 55000 and 59999 and depends on the process id. For example, pid
        // 12345 gives 55000 + 2345 = 57345. Two runs whose pids are equal modulo 5000 get the same
        // port.
        Port = 55000 + ::getpid() % 5000;
    }

    void TearDown() override
    {
        // Reached after a GTEST_SKIP before mkdtemp: there is no folder and no server to clean up.
        if (Cluster.isEmpty())
            return;
        // pg_ctl is tried for each installed version while postmaster.pid still exists. Once one
        // stop succeeds, the pid file is gone and the remaining versions are skipped. It runs as
        // postgres in immediate mode, and -w waits until the server is down.
        for (const QString &Version : QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            if (QFile::exists(Cluster + QStringLiteral("/data/postmaster.pid")))
                QProcess::execute(QStringLiteral("runuser"), {QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--"),
                                                             QStringLiteral("/usr/lib/postgresql/%1/bin/pg_ctl").arg(Version),
                                                             QStringLiteral("-D"), Cluster + QStringLiteral("/data"),
                                                             QStringLiteral("-m"), QStringLiteral("immediate"), QStringLiteral("-w"),
                                                             QStringLiteral("stop")});
        // Deleted only after the server has stopped, so no running process still has the data
        // folder open.
        QDir(Cluster).removeRecursively();
    }

    // Runs the script with the password on its standard input; its output.
    int Einrichten(const QString &Kennwort, QString &Ausgabe)
    {
        // The password is passed only on standard input and ends with a newline. Closing the write
        // channel gives the script end of input. The script may take up to three minutes, which
        // covers initdb and the first start.
        QProcess Skript;
        Skript.start(QStringLiteral(KELO_EINRICHTEN_SKRIPT),
                     {QStringLiteral("--cluster-dir"), Cluster, QStringLiteral("--port"), QString::number(Port),
                      QStringLiteral("--netz"), QStringLiteral("127.0.0.0/8"), QStringLiteral("--datenbank"), QStringLiteral("kelotest"),
                      QStringLiteral("--benutzer"), QStringLiteral("kelo_arzt"), QStringLiteral("--kennwort-aus-stdin")});
        Skript.write((Kennwort + QLatin1Char('\n')).toUtf8());
        Skript.closeWriteChannel();
        Skript.waitForFinished(180000);
        // Standard error is appended after standard output, so checks on the text see both
        // streams.
        Ausgabe = QString::fromUtf8(Skript.readAllStandardOutput() + Skript.readAllStandardError());
        // A crash or a kill gives -1, which never equals the 0 that a successful run must return.
        return Skript.exitStatus() == QProcess::NormalExit ? Skript.exitCode() : -1;
    }

    TServerSettings Arbeitsplatz(const QString &Kennwort)
    {
        TServerSettings S;
        S.host = QStringLiteral("127.0.0.1");
        S.port = Port;
        S.database = QStringLiteral("kelotest");
        S.user = QStringLiteral("kelo_arzt");
        S.passFile = Ordner.filePath(QStringLiteral("pgpass"));
        Praxisserver::KennwortSpeichern(S.passFile, S, Kennwort);
        return S;
    }

    QString Cluster;
    int Port = 0;
    // Holds the pgpass file for the whole test and is removed together with the fixture.
    QTemporaryDir Ordner;
};

TEST_F(Einrichtung, AWorkstationConnectsWithThePasswordAndWorksInTheProgramRoles)
{
    const QString Kennwort = QStringLiteral("Akupunktur-Praxis-2026");
    QString Ausgabe;
    // The whole script output goes into the failure message, so a failed set-up shows why it
    // failed.
    ASSERT_EQ(Einrichten(Kennwort, Ausgabe), 0) << Ausgabe.toStdString();
    // It says what to enter, and the password appears nowhere.
    EXPECT_TRUE(Ausgabe.contains(QStringLiteral("Datenbank:    kelotest"))) << Ausgabe.toStdString();
    EXPECT_TRUE(Ausgabe.contains(QStringLiteral("Port:         %1").arg(Port))) << Ausgabe.toStdString();
    EXPECT_TRUE(Ausgabe.contains(QStringLiteral("Praxisserver (PostgreSQL)")));
    EXPECT_FALSE(Ausgabe.contains(Kennwort));
    QFile Protokoll(Cluster + QStringLiteral("/server.log"));
    ASSERT_TRUE(Protokoll.open(QIODevice::ReadOnly));
    // The server log in the cluster folder must not contain the password either, for example from
    // a logged ALTER ROLE statement.
    EXPECT_FALSE(Protokoll.readAll().contains(Kennwort.toUtf8()));

    const TServerSettings S = Arbeitsplatz(Kennwort);
    TADOConnection Verwaltung;
    // An empty schema name connects to the database only; it is used here for administration.
    ASSERT_NO_THROW(Verwaltung.OpenServer(S, QString()));
    // No superuser: the practice is set up with the rights the script gave.
    const TPgResult Rechte = Verwaltung.Server().exec(QStringLiteral("SELECT rolsuper FROM pg_roles WHERE rolname = current_user"));
    ASSERT_EQ(Rechte.rows.size(), 1u);
    // false in rolsuper reads as 0 here, which proves the login is not a superuser.
    EXPECT_EQ(Rechte.rows[0][0].toLongLong(), 0);
    // Creating the practice schema works with only the rights the script granted to kelo_arzt.
    ASSERT_NO_THROW(PgSchema::createDatabase(Verwaltung, KeloSchema::TDatabaseKind::Data, QStringLiteral("kelodata"),
                                             QStringLiteral("KELODATA.DB")));
    TADOConnection Daten;
    Daten.OpenServer(S, QStringLiteral("kelodata"));
    for (const char *Sql : {"INSERT INTO Patienten (PatientenID, Nachname) VALUES (7, 'Weiß')",
                            "INSERT INTO Befragungen (BefragungsID, Beschreibung) VALUES (11, 'Leber-Qi')",
                            "INSERT INTO Befragungsbefunde (BefragungsID, RubrikID, Befund) VALUES (11, 1, 'Zunge blass')"}) {
        TADOQuery Q(&Daten);
        Q.SetSQL(QString::fromUtf8(Sql));
        Q.ExecSQL();
    }
    // Logged in as reception, Schuetzen applies the role's restrictions to Daten. Reading findings
    // must now fail, while reading patient names still works.
    Benutzer::SetzeAngemeldet({1, QStringLiteral("Empfang"), Benutzer::TRolle::Empfang});
    Benutzer::Schuetzen(Daten);
    TADOQuery Befund(&Daten);
    Befund.SetSQL(QStringLiteral("SELECT Befund FROM Befragungsbefunde"));
    EXPECT_THROW(Befund.Open(), EDatabaseError);
    TADOQuery Adresse(&Daten);
    Adresse.SetSQL(QStringLiteral("SELECT Nachname FROM Patienten"));
    EXPECT_NO_THROW(Adresse.Open());
    // The finding query is reopened after switching to the owner role, with no second call to
    // Schuetzen, and must now succeed.
    Benutzer::SetzeAngemeldet({0, QStringLiteral("Praxisinhaber"), Benutzer::TRolle::Praxisinhaber});
    Befund.Close();
    EXPECT_NO_THROW(Befund.Open());
    Daten.Close();
    Verwaltung.Close();

    // Run again with a new password: it changes nothing else, and the old
    // password is refused from then on.
    const QString Neu = QStringLiteral("Moxibustion-Praxis-2027");
    // The second run uses the same cluster and port, so it works on the existing practice rather
    // than a new one.
    ASSERT_EQ(Einrichten(Neu, Ausgabe), 0) << Ausgabe.toStdString();
    TPgSession Alt;
    // Arbeitsplatz first writes the old password into pgpass, and the connection attempt with it
    // must be refused. The next line writes the new password for the connection that follows.
    EXPECT_THROW(Alt.open(Arbeitsplatz(Kennwort)), EDatabaseError);
    TADOConnection Wieder;
    ASSERT_NO_THROW(Wieder.OpenServer(Arbeitsplatz(Neu), QStringLiteral("kelodata")));
    TADOQuery Noch(&Wieder);
    Noch.SetSQL(QStringLiteral("SELECT Befund FROM Befragungsbefunde"));
    Noch.Open();
    // The finding inserted before the second run is still there, so running the script again left
    // the data untouched.
    EXPECT_EQ(Noch.Fields(0)->AsString(), QStringLiteral("Zunge blass"));
}

// The first call passes no --cluster-dir and expects a refusal for the password on the command
// line, with a message naming Befehlszeile. The second call uses a four-character password, below
// the twelve required.
TEST_F(Einrichtung, RefusesAPasswordOnTheCommandLineAndAShortOne)
{
    QProcess Skript;
    Skript.start(QStringLiteral(KELO_EINRICHTEN_SKRIPT),
                 {QStringLiteral("--netz"), QStringLiteral("127.0.0.0/8"), QStringLiteral("--kennwort"), QStringLiteral("geheim")});
    Skript.waitForFinished(60000);
    EXPECT_NE(Skript.exitCode(), 0);
    EXPECT_TRUE(QString::fromUtf8(Skript.readAllStandardError()).contains(QStringLiteral("Befehlszeile")));
    QString Ausgabe;
    EXPECT_NE(Einrichten(QStringLiteral("kurz"), Ausgabe), 0);
    EXPECT_TRUE(Ausgabe.contains(QStringLiteral("mindestens 12 Zeichen"))) << Ausgabe.toStdString();
    // The short password is refused before any cluster is initialised in the fixture's folder.
    EXPECT_FALSE(QFile::exists(Cluster + QStringLiteral("/data")));
}

} // namespace
