#pragma once

// A throwaway PostgreSQL server for the tests. Under CTest every program
// uses the one server of the run (fixture "kelo_pg", tools/pg-test-server.sh,
// named in the note file KELO_TEST_PG_NOTE). A program run by hand starts its
// own on first use (initdb into a temporary folder, listening only on a Unix socket
// in that folder, no TCP port), reused by every test of the program, stopped
// and removed when the program ends. initdb and postgres refuse to run as
// root, so as root (CI) both run as "postgres" or "nobody", which then owns
// the folder. Authentication is "trust": only the folder's owner and root can
// reach the socket.
//
//   PgTestServer &server = PgTestServer::Instance();
//   if (!server.Available()) GTEST_SKIP() << server.SkipReason();
//   connection.OpenServer(server.Settings(), QString());
//
// Tests are skipped (with the reason) only when the server's programs are not
// installed; a server that is installed but does not start fails the tests.

#include "core/ADOConnection.h"
#include "core/KeloSchema.h"
#include "core/PgSchema.h"
#include "core/DatabaseError.h"
#include "core/PgSession.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <pwd.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

class PgTestServer
{
public:
    static PgTestServer &Instance()
    {
        static PgTestServer server;
        return server;
    }

    bool Available() const { return FRunning; }
    // Why the server tests are skipped; empty when they run.
    QString SkipReason() const { return FReason; }
    QString SocketFolder() const { return FFolder; }

    TServerSettings Settings(const QString &database = QStringLiteral("kelo_test")) const
    {
        TServerSettings settings;
        settings.host = FFolder;
        settings.port = 5432;
        settings.database = database;
        settings.user = QStringLiteral("kelo");
        return settings;
    }

    // A schema name no other test of this program uses.
    QString NewSchemaName()
    {
        return QStringLiteral("test_%1_%2").arg(::getpid()).arg(++FSchemas);
    }

    // A new schema no other test uses, holding the practice data's tables
    // `tables` (and the shared support schema the translated statements call).
    QString NewSchemaWithTables(const QStringList &tables)
    {
        const QString schema = NewSchemaName();
        TADOConnection admin;
        admin.OpenServer(Settings(), QString());
        PgSchema::createSupport(admin);
        admin.ExecuteScript(QStringLiteral("CREATE SCHEMA ") + schema);
        for (const QString &name : tables)
            for (const QString &statement :
                 PgSchema::createTableStatements(*KeloSchema::findTable(KeloSchema::TDatabaseKind::Data, name), schema))
                admin.ExecuteScript(statement);
        return schema;
    }

    // A new empty database no other test uses, for tests that need the
    // practice's fixed schema names ("kelodata" …) to themselves.
    QString NewDatabase()
    {
        const QString name = QStringLiteral("kelo_db_%1_%2").arg(::getpid()).arg(++FDatabases);
        TPgSession admin;
        admin.open(Settings(QStringLiteral("postgres")));
        // Our own generated name: nothing from outside goes into the text.
        admin.execScript(QStringLiteral("DROP DATABASE IF EXISTS ") + name);
        admin.execScript(QStringLiteral("CREATE DATABASE ") + name);
        return name;
    }

    ~PgTestServer()
    {
        if (FShared)
            return;  // the run's server, stopped by the run
        if (FRunning)
            run({FBin + "/pg_ctl", "-D", (FFolder + "/data").toStdString(), "-m", "immediate", "-w", "stop"});
        if (!FFolder.isEmpty())
            QDir(FFolder).removeRecursively();
    }

private:
    PgTestServer()
    {
        if (useSharedServer())
            return;
        FBin = findPrograms();
        if (FBin.empty()) {
            FReason = QStringLiteral("PostgreSQL ist nicht installiert (initdb, pg_ctl und postgres fehlen; tools/install-deps.sh "
                                     "installiert sie): die Tests gegen den Praxisserver werden \u00FCbersprungen.");
            return;
        }
        // /tmp rather than the build's scratch folder: the server's user must
        // reach it, and a socket path must stay short.
        const QString parent = QFileInfo(QStringLiteral("/tmp")).isDir() ? QStringLiteral("/tmp") : QDir::tempPath();
        QByteArray pattern = QDir(parent).filePath(QStringLiteral("kelo-pg-XXXXXX")).toLocal8Bit();
        if (!::mkdtemp(pattern.data()))
            throw EDatabaseError(QStringLiteral("Kein tempor\u00E4rer Ordner f\u00FCr den Test-Server."));
        FFolder = QString::fromLocal8Bit(pattern);
        if (::geteuid() == 0) {
            const passwd *user = ::getpwnam("postgres");
            if (!user)
                user = ::getpwnam("nobody");
            if (!user || ::chown(pattern.constData(), user->pw_uid, user->pw_gid) != 0)
                throw EDatabaseError(QStringLiteral("Der Test-Server braucht als root den Benutzer postgres oder nobody."));
            FRunAs = user->pw_name;
        }
        const std::string data = (FFolder + "/data").toStdString();
        const std::string folder = FFolder.toStdString();
        if (!run({FBin + "/initdb", "-D", data, "-U", "kelo", "-A", "trust", "-E", "UTF8", "--locale=C.UTF-8", "--no-sync"}))
            throw EDatabaseError(QStringLiteral("initdb f\u00FCr den Test-Server ist fehlgeschlagen (%1).").arg(FFolder));
        // fsync off: a throwaway server need not survive a power cut.
        if (!run({FBin + "/pg_ctl", "-D", data, "-w", "-l", folder + "/server.log", "-o",
                  "-k " + folder + " -c listen_addresses= -F -c max_connections=40", "start"}))
            throw EDatabaseError(QStringLiteral("Der Test-Server startet nicht; siehe %1/server.log.").arg(FFolder));
        FRunning = true;
        TServerSettings admin = Settings(QStringLiteral("postgres"));
        TPgSession session;
        session.open(admin);
        session.execScript(QStringLiteral("CREATE DATABASE kelo_test"));
    }

    // The server of the whole CTest run (tools/pg-test-server.sh), when it runs.
    bool useSharedServer()
    {
#ifdef KELO_TEST_PG_NOTE
        QFile note(QStringLiteral(KELO_TEST_PG_NOTE));
        if (!note.open(QIODevice::ReadOnly))
            return false;
        const QString folder = QString::fromLocal8Bit(note.readAll()).trimmed();
        if (!folder.startsWith(QLatin1String("/tmp/kelo-pg-")))
            return false;
        FFolder = folder;
        try {
            TPgSession probe;
            probe.open(Settings());
        } catch (const EDatabaseError &) {
            FFolder.clear();
            return false;
        }
        FRunning = true;
        FShared = true;
        return true;
#else
        return false;
#endif
    }

    // The folder of the server programs: the PATH, else the newest
    // /usr/lib/postgresql/<version>/bin of Debian's packages.
    static std::string findPrograms()
    {
        const QString initdb = QStandardPaths::findExecutable(QStringLiteral("initdb"));
        const QString pgctl = QStandardPaths::findExecutable(QStringLiteral("pg_ctl"));
        if (!initdb.isEmpty() && !pgctl.isEmpty() && QFileInfo(initdb).canonicalPath() == QFileInfo(pgctl).canonicalPath())
            return QFileInfo(initdb).canonicalPath().toStdString();
        QDir versions(QStringLiteral("/usr/lib/postgresql"));
        QStringList found = versions.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        std::sort(found.begin(), found.end(), [](const QString &a, const QString &b) { return a.toInt() > b.toInt(); });
        for (const QString &version : found) {
            const QString bin = versions.filePath(version + QStringLiteral("/bin"));
            if (QFileInfo(bin + QStringLiteral("/initdb")).isExecutable() && QFileInfo(bin + QStringLiteral("/pg_ctl")).isExecutable()
                && QFileInfo(bin + QStringLiteral("/postgres")).isExecutable())
                return bin.toStdString();
        }
        return {};
    }

    // Runs a program (as FRunAs when set) without a shell; true on exit code 0.
    bool run(std::vector<std::string> arguments) const
    {
        if (!FRunAs.empty())
            arguments.insert(arguments.begin(), {"runuser", "-u", FRunAs, "--"});
        std::vector<char *> argv;
        for (std::string &argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        const pid_t child = ::fork();
        if (child < 0)
            return false;
        if (child == 0) {
            // The server's output goes to its log; keep the test output readable.
            if (!std::freopen("/dev/null", "w", stdout))
                ::_exit(127);
            ::execvp(argv[0], argv.data());
            ::_exit(127);
        }
        int status = 0;
        while (::waitpid(child, &status, 0) < 0) {
        }
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    std::string FBin;
    std::string FRunAs;
    QString FFolder;
    QString FReason;
    bool FRunning = false;
    bool FShared = false;  // the run's server: not ours to stop
    int FSchemas = 0;
    int FDatabases = 0;
};
