// Backup and restore of a practice on the practice server: the server's
// databases go into the same encrypted backup file, the backup says where
// they came from, and a restore replaces the server's practice or, when it
// fails, leaves it exactly as it was.
#include "core/ADOConnection.h"
#include "core/ADOQuery.h"
#include "core/Benutzer.h"
#include "core/DatabaseError.h"
#include "core/Datensicherung.h"
#include "core/KeloSchema.h"
#include "core/PgSession.h"
#include "core/Praxisserver.h"
#include "core/Praxisumzug.h"
#include "core/SqliteStatement.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

#include "tests/support/CaseNames.h"
#include "tests/support/PgTestServer.h"

#include <memory>
#include <ostream>

namespace {

// The one password for every backup in this file: Optionen hands it to Sichern, and each Pruefen
// and restore below is given the same value, so the encrypted files these tests write can be
// opened again.
const QString Kennwort = QStringLiteral("Sieben Kraniche \u00FCber dem Fluss");

// A database of its own on the test server for each test: the practice's
// schemas have fixed names.
class ServerPraxis
{
public:
    // Returns false and fills skip when no test server is reachable, and the tests then call
    // GTEST_SKIP. Otherwise it creates an empty database and connects to it. settings, connection,
    // Patienten and Schemas are only usable after a true return.
    bool Open(QString &skip)
    {
        PgTestServer &server = PgTestServer::Instance();
        if (!server.Available()) {
            skip = server.SkipReason();
            return false;
        }
        // Shared by every ServerPraxis in the process and joined with the process id, so two Opens
        // never pick the same name. In process 4711 the first Open creates sicherung_4711_1 and
        // the second, as in the test that opens two practices, creates sicherung_4711_2.
        static int count = 0;
        FDatenbank = QStringLiteral("sicherung_%1_%2").arg(::getpid()).arg(++count);
        // The admin session uses the server's default settings, because the new database does not
        // exist yet.
        TPgSession admin;
        admin.open(server.Settings());
        // The name is spliced in unquoted; it holds only "sicherung_", digits and underscores, so
        // PostgreSQL needs no quoting and folds nothing.
        admin.execScript(QStringLiteral("CREATE DATABASE ") + FDatenbank);
        // From here on settings names the new database. Tests pass it to Sichern and to
        // WiederherstellenAufServer so that both work on this database alone.
        settings = server.Settings(FDatenbank);
        connection.OpenServer(settings, QString());
        return true;
    }
    // Closes this object's own connection first, because the database cannot be dropped while that
    // session is still attached. WITH (FORCE) also ends any session a test left open. Errors are
    // swallowed, since a destructor must not throw.
    ~ServerPraxis()
    {
        connection.Close();
        // Empty when Open returned early or was never called, so there is no database to drop.
        if (FDatenbank.isEmpty())
            return;
        try {
            TPgSession admin;
            admin.open(PgTestServer::Instance().Settings());
            admin.execScript(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(FDatenbank));
        } catch (...) {
        }
    }
    // Reads the last names in key order over the server connection. The unquoted lower-case names
    // match how PostgreSQL stores the migrated identifiers.
    QStringList Patienten()
    {
        QStringList namen;
        for (const auto &row : connection.Server().exec(QStringLiteral("SELECT nachname FROM kelodata.patienten ORDER BY patientenid")).rows)
            namen << row[0].toString();
        return namen;
    }
    // Lists every schema whose name starts with "kelo", sorted, so a schema left behind by a
    // restore shows up as an extra entry.
    QStringList Schemas()
    {
        QStringList namen;
        for (const auto &row : connection.Server()
                                   .exec(QStringLiteral("SELECT nspname FROM pg_namespace WHERE nspname LIKE 'kelo%' ORDER BY 1"))
                                   .rows)
            namen << row[0].toString();
        return namen;
    }

    TServerSettings settings;
    TADOConnection connection;

private:
    // Stays empty until Open has created the database; the destructor relies on that.
    QString FDatenbank;
};

// Builds a local practice: the data, picture and German language databases, one patient row per
// name and a template file. Patients are inserted in list order, so PatientenID follows that
// order. Returns the folder so calls can be nested.
QString Praxisordner(const QString &ordner, const QStringList &patienten)
{
    KeloSchema::createDataDatabase(ordner + "/KeloData.db");
    KeloSchema::createPictureDatabase(ordner + "/KeloPicture.db");
    KeloSchema::createLanguageDatabase(ordner + "/DEU/KeloLng.db", 1031, QStringLiteral("Deutsch"));
    TADOConnection daten;
    daten.Open(ordner + "/KeloData.db");
    // One prepared insert, rebound for each name.
    TSqliteStatement neu(daten.Handle(), "INSERT INTO Patienten (Nachname) VALUES (?)");
    for (const QString &name : patienten) {
        neu.bind(1, name);
        neu.execute();
    }
    // QFile::open does not create missing folders, so the Vorlagen folder is made first.
    QDir().mkpath(ordner + "/Vorlagen");
    // The file is closed when vorlage is destroyed on return. Only after that are its bytes sure
    // to be on disk for later backups.
    QFile vorlage(ordner + "/Vorlagen/Brief.odt");
    vorlage.open(QIODevice::WriteOnly);
    vorlage.write("Vorlage der Praxis");
    return ordner;
}

// Opened read-only, so checking a restored file does not change it.
QStringList PatientenDerDatei(const QString &datei)
{
    TADOConnection c;
    c.OpenReadOnly(datei);
    TSqliteStatement q(c.Handle(), "SELECT Nachname FROM Patienten ORDER BY PatientenID");
    QStringList namen;
    while (q.step())
        namen << q.column(0).toString();
    return namen;
}

// The minimum ops and memory limits keep key derivation short in tests. With the default empty
// server settings, Sichern backs up the local files; ABackupOfLocalFilesSaysSo checks this through
// Herkunft.
Datensicherung::TSicherungsOptionen Optionen(const TServerSettings &server = {})
{
    Datensicherung::TSicherungsOptionen o;
    o.Kennwort = Kennwort;
    o.OpsLimit = Datensicherung::KennwortOpsLimitMinimum;
    o.MemLimit = Datensicherung::KennwortMemLimitMinimum;
    o.Server = server;
    return o;
}

TEST(DatensicherungServer, BacksUpTheServersDatabasesAndSaysWhereTheyCameFrom)
{
    ServerPraxis server;
    QString skip;
    if (!server.Open(skip))
        GTEST_SKIP() << skip.toStdString();
    QTemporaryDir dir;
    const QString ordner = Praxisordner(dir.filePath("Daten"), {"Adler"});
    // Moves the local practice into the test database. From then on the server holds the current
    // rows.
    Praxisumzug::PraxisZuServer(ordner, server.connection);
    // From now on the practice lives on the server; its local files age.
    server.connection.Server().exec(QStringLiteral("INSERT INTO kelodata.patienten (nachname) VALUES ('Nur auf dem Server')"));

    // Given the server settings, Sichern takes the databases from the server. The row that exists
    // only on the server is what later proves this.
    const QString datei = Datensicherung::Sichern(ordner, dir.filePath("Sicherungen"), Optionen(server.settings));
    const Datensicherung::TManifest manifest = Datensicherung::Pruefen(datei, Kennwort);
    EXPECT_TRUE(manifest.Verschluesselt);
    EXPECT_TRUE(manifest.VomPraxisserver());
    // The origin text is built from the host and database name of the settings used for the
    // backup.
    EXPECT_EQ(manifest.Herkunft, QStringLiteral("Praxisserver %1/%2").arg(server.settings.host, server.settings.database));

    const QString zurueck = dir.filePath("Zurueck");
    QDir().mkpath(zurueck);
    // Restores into an empty local folder. Finding "Nur auf dem Server" in the restored
    // KeloData.db shows the rows came from the server and not from the aged local file. The
    // template and the other databases show the folder's files came along too.
    Datensicherung::Wiederherstellen(datei, Kennwort, zurueck);
    EXPECT_EQ(PatientenDerDatei(zurueck + "/KeloData.db"), QStringList({"Adler", "Nur auf dem Server"}));
    EXPECT_TRUE(QFile::exists(zurueck + "/Vorlagen/Brief.odt"));
    EXPECT_TRUE(QFile::exists(zurueck + "/DEU/KeloLng.db"));
    EXPECT_TRUE(QFile::exists(zurueck + "/KeloPicture.db"));
}

// Uses no ServerPraxis, so this test runs even without a test server.
TEST(DatensicherungServer, ABackupOfLocalFilesSaysSo)
{
    QTemporaryDir dir;
    const QString ordner = Praxisordner(dir.filePath("Daten"), {"Adler"});
    const QString datei = Datensicherung::Sichern(ordner, dir.filePath("Sicherungen"), Optionen());
    const Datensicherung::TManifest manifest = Datensicherung::Pruefen(datei, Kennwort);
    EXPECT_EQ(manifest.Herkunft, QStringLiteral("Lokale Dateien"));
    EXPECT_FALSE(manifest.VomPraxisserver());
}

TEST(DatensicherungServer, ARestoreReplacesThePracticeOnTheServer)
{
    ServerPraxis server;
    QString skip;
    if (!server.Open(skip))
        GTEST_SKIP() << skip.toStdString();
    QTemporaryDir dir;
    const QString ordner = Praxisordner(dir.filePath("Daten"), {"Adler", "Bauer"});
    Praxisumzug::PraxisZuServer(ordner, server.connection);
    const QString datei = Datensicherung::Sichern(ordner, dir.filePath("Sicherungen"), Optionen(server.settings));
    // Added after the backup, so a complete restore must remove it again.
    server.connection.Server().exec(QStringLiteral("INSERT INTO kelodata.patienten (nachname) VALUES ('Nach der Sicherung')"));

    // Replaces the practice in the database named by settings with the backup's content; ordner is
    // passed along with it.
    Datensicherung::WiederherstellenAufServer(datei, Kennwort, ordner, server.settings);
    EXPECT_EQ(server.Patienten(), QStringList({"Adler", "Bauer"}));
    // Exactly these four schemas, so no copy of the old practice may survive next to the restored
    // one.
    EXPECT_EQ(server.Schemas(), QStringList({"kelo", "kelodata", "kelolng_deu", "kelopicture"})) << "old schemas stayed";
    // The keys given out before the restore are not given out again.
    const TPgResult neu = server.connection.Server().exec(
        QStringLiteral("INSERT INTO kelodata.patienten (nachname) VALUES ('Neu') RETURNING patientenid"));
    // Adler and Bauer hold keys 1 and 2, and key 3 was handed out before the restore. A sequence
    // reset to the restored rows alone would return 3; one reset lower would collide with 1 or 2.
    EXPECT_GE(neu.rows[0][0].toLongLong(), 3);
}

TEST(DatensicherungServer, AFailedRestoreLeavesTheServersPracticeAsItWas)
{
    ServerPraxis server;
    QString skip;
    if (!server.Open(skip))
        GTEST_SKIP() << skip.toStdString();
    QTemporaryDir dir;
    const QString ordner = Praxisordner(dir.filePath("Daten"), {"Adler", "Bauer"});
    Praxisumzug::PraxisZuServer(ordner, server.connection);
    server.connection.Server().exec(QStringLiteral("INSERT INTO kelodata.patienten (nachname) VALUES ('Nach der Sicherung')"));
    // Per-table checksums of kelodata taken before the failed attempt. The loop below compares
    // them by position, so both calls must list the tables in the same order.
    const auto vorher = Praxisumzug::Pruefsummen(server.connection, "kelodata", KeloSchema::TDatabaseKind::Data);

    // A backup the server cannot take: a column it does not know.
    const QString fremd = Praxisordner(dir.filePath("Fremd"), {"Zander"});
    {
        TADOConnection daten;
        daten.Open(fremd + "/KeloData.db");
        daten.ExecuteScript("ALTER TABLE Patienten ADD COLUMN Lieblingsfarbe TEXT");
    }
    // Backed up without server settings, this is a local-file backup of the folder with the extra
    // column.
    const QString datei = Datensicherung::Sichern(fremd, dir.filePath("Sicherungen"), Optionen());
    // The restore must fail with ESicherungsFehler. The checks below then require that it touched
    // nothing: rows, schemas, table checksums and the local data file.
    EXPECT_THROW(Datensicherung::WiederherstellenAufServer(datei, Kennwort, ordner, server.settings), Datensicherung::ESicherungsFehler);

    EXPECT_EQ(server.Patienten(), QStringList({"Adler", "Bauer", "Nach der Sicherung"}));
    EXPECT_EQ(server.Schemas(), QStringList({"kelo", "kelodata", "kelolng_deu", "kelopicture"}));
    const auto nachher = Praxisumzug::Pruefsummen(server.connection, "kelodata", KeloSchema::TDatabaseKind::Data);
    for (size_t i = 0; i < vorher.size(); ++i)
        EXPECT_EQ(vorher[i].PruefsummeQuelle, nachher[i].PruefsummeQuelle) << vorher[i].Tabelle.toStdString();
    // Nor was the data folder exchanged.
    EXPECT_EQ(PatientenDerDatei(ordner + "/KeloData.db"), QStringList({"Adler", "Bauer"}));
}

// What a practice's schemas carry on the server besides their rows: the
// owner and grants of the schemas, tables and sequences, the default
// privileges for tables to come, the functions, triggers, rules, checks,
// indexes and the column declarations. One line per item, sorted, so that
// two practices can be compared and a difference reads as the item.
QStringList Ausstattung(TPgSession &server)
{
    // Each query yields one text column that starts with a kind word, so sorted lines from
    // different catalogs stay apart. $1 is bound to the three data schemas; the kelo schema is not
    // compared. Grantee 0 from aclexplode is printed as PUBLIC. A function body enters only as its
    // md5, so a changed body shows as a different line without printing the source.
    const char *abfragen[] = {
        "SELECT 'Schema ' || n.nspname || ' Besitzer ' || pg_get_userbyid(n.nspowner) FROM pg_namespace n "
        "WHERE n.nspname = ANY($1)",
        "SELECT 'Schema ' || n.nspname || ' ' || CASE a.grantee WHEN 0 THEN 'PUBLIC' ELSE pg_get_userbyid(a.grantee) END "
        "|| ' ' || a.privilege_type FROM pg_namespace n, aclexplode(n.nspacl) a WHERE n.nspname = ANY($1)",
        "SELECT 'Recht ' || n.nspname || '.' || c.relname || ' (' || c.relkind::text || ') ' "
        "|| CASE a.grantee WHEN 0 THEN 'PUBLIC' ELSE pg_get_userbyid(a.grantee) END || ' ' || a.privilege_type "
        "FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace, aclexplode(c.relacl) a WHERE n.nspname = ANY($1)",
        "SELECT 'Besitzer ' || n.nspname || '.' || c.relname || ' ' || pg_get_userbyid(c.relowner) "
        "FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname = ANY($1)",
        "SELECT 'Vorgabe ' || n.nspname || ' ' || d.defaclobjtype::text || ' ' || pg_get_userbyid(d.defaclrole) || ' ' "
        "|| CASE a.grantee WHEN 0 THEN 'PUBLIC' ELSE pg_get_userbyid(a.grantee) END || ' ' || a.privilege_type "
        "FROM pg_default_acl d JOIN pg_namespace n ON n.oid = d.defaclnamespace, aclexplode(d.defaclacl) a "
        "WHERE n.nspname = ANY($1)",
        "SELECT 'Funktion ' || n.nspname || '.' || p.proname || ' definer=' || p.prosecdef || ' ' "
        "|| coalesce(p.proconfig::text, '') || ' ' || md5(p.prosrc) || ' ' || pg_get_userbyid(p.proowner) "
        "|| ' ' || coalesce(p.proacl::text, 'Vorgabe') FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace "
        "WHERE n.nspname = ANY($1)",
        "SELECT 'Trigger ' || n.nspname || '.' || c.relname || ' ' || pg_get_triggerdef(t.oid) || ' ' || t.tgenabled::text "
        "FROM pg_trigger t JOIN pg_class c ON c.oid = t.tgrelid JOIN pg_namespace n ON n.oid = c.relnamespace "
        "WHERE n.nspname = ANY($1) AND NOT t.tgisinternal",
        "SELECT 'Regel ' || schemaname || '.' || tablename || ' ' || definition FROM pg_rules WHERE schemaname = ANY($1)",
        "SELECT 'Bedingung ' || n.nspname || '.' || c.relname || ' ' || k.conname || ' ' || pg_get_constraintdef(k.oid) "
        "FROM pg_constraint k JOIN pg_class c ON c.oid = k.conrelid JOIN pg_namespace n ON n.oid = c.relnamespace "
        "WHERE n.nspname = ANY($1)",
        "SELECT 'Index ' || schemaname || ' ' || indexdef FROM pg_indexes WHERE schemaname = ANY($1)",
        "SELECT 'Spalte ' || table_schema || '.' || table_name || '.' || column_name || ' ' || data_type || ' ' "
        "|| is_identity || ' ' || coalesce(col_description((quote_ident(table_schema) || '.' || quote_ident(table_name))::regclass, "
        "ordinal_position), '') FROM information_schema.columns WHERE table_schema = ANY($1)",
    };
    // All lines are collected and then sorted, so the order in which the catalogs return rows has
    // no effect. Duplicate lines are kept.
    QStringList zeilen;
    for (const char *sql : abfragen)
        for (const auto &row : server.exec(QString::fromLatin1(sql), {QStringLiteral("{kelodata,kelopicture,kelolng_deu}")}).rows)
            zeilen << row[0].toString();
    zeilen.sort();
    return zeilen;
}

// Returns the lines of a that b lacks, in a's order. Only presence is checked: a line twice in a
// and once in b is not reported. The test calls it both ways.
QStringList Unterschied(const QStringList &a, const QStringList &b)
{
    QStringList nur;
    for (const QString &z : a)
        if (!b.contains(z))
            nur << z;
    return nur;
}

// A practice folder with something in every kind of table a role's grants
// treat apart: addresses, appointments, the clinical entries, an invoice, a
// user and the access log.
QString PraxisordnerMitAllem(const QString &ordner)
{
    // Keys are given explicitly so the rows can refer to one another. Appointment 3 belongs to
    // patient 1 (Adler from Praxisordner); question record 11 and treatment 21 hang on appointment
    // 3. The finding "Zunge blass" is what the history test later expects as the earlier value.
    Praxisordner(ordner, {"Adler"});
    TADOConnection daten;
    daten.Open(ordner + "/KeloData.db");
    for (const char *sql :
         {"INSERT INTO Einzeltermine (EinzelterminID, PatientenID) VALUES (3, 1)",
          "INSERT INTO Befragungen (BefragungsID, EinzelterminID, Beschreibung) VALUES (11, 3, 'Leber-Qi-Stagnation')",
          "INSERT INTO Befragungsbefunde (BefragungsID, RubrikID, Befund) VALUES (11, 1, 'Zunge blass')",
          "INSERT INTO Behandlungen (BehandlungsID, EinzelterminID, Beschreibung) VALUES (21, 3, 'Akupunktur')",
          "INSERT INTO Rechnungen (RechnungsID, PatientenID, Betrag) VALUES (5, 1, 90)",
          "INSERT INTO Benutzer (Name, Rolle) VALUES ('Dr. Adler', 'Praxisinhaber')",
          "INSERT INTO Zugriffsprotokoll (Zeitpunkt, Benutzer, PatientenID, Aktion) VALUES (46000, 'Dr. Adler', 1, 'Gedruckt')",
          "INSERT INTO Aenderungsverlauf (Tabelle, Schluessel, Aktion, Benutzer, Zeitpunkt, Inhalt) "
          "VALUES ('Befragungsbefunde', '[11,1]', 'Ge\u00E4ndert', 'Dr. Adler', 46000, '{\"Befund\":\"Zunge\"}')"})
        daten.ExecuteScript(QString::fromUtf8(sql));
    return ordner;
}

// A restored server practice carries exactly what a practice set up on the
// server from the start carries: the restore builds its schemas anew, and
// whatever it left out (a grant, the history's triggers, the append-only
// guard) would lock a role out or let the history be changed.
TEST(DatensicherungServer, ARestoredPracticeCarriesTheGrantsAndObjectsOfAFreshOne)
{
    // Two separate databases: one set up on the server directly, one reached by migration, backup
    // and restore. If either cannot be opened, the test is skipped.
    ServerPraxis frisch;
    ServerPraxis wiederhergestellt;
    QString skip;
    if (!frisch.Open(skip) || !wiederhergestellt.Open(skip))
        GTEST_SKIP() << skip.toStdString();
    // The reference practice, built by the normal server setup from the standard data.
    Praxisserver::PraxisAnlegen(frisch.settings, QStringLiteral(KELO_STANDARDDATEN_DIR));
    QTemporaryDir dir;
    const QString ordner = PraxisordnerMitAllem(dir.filePath("Daten"));

    Praxisumzug::PraxisZuServer(ordner, wiederhergestellt.connection);
    const QString datei = Datensicherung::Sichern(ordner, dir.filePath("Sicherungen"), Optionen(wiederhergestellt.settings));
    // The backup is restored into the same database it was taken from.
    Datensicherung::WiederherstellenAufServer(datei, Kennwort, ordner, wiederhergestellt.settings);

    const QStringList erwartet = Ausstattung(frisch.connection.Server());
    const QStringList bekommen = Ausstattung(wiederhergestellt.connection.Server());
    // Without this lower bound, two empty lists would compare equal and the test would pass while
    // proving nothing.
    ASSERT_GT(erwartet.size(), 100);
    // Both directions are checked, so a missing grant or trigger and an extra one are each
    // reported line by line.
    EXPECT_EQ(Unterschied(erwartet, bekommen), QStringList()) << "missing after the restore";
    EXPECT_EQ(Unterschied(bekommen, erwartet), QStringList()) << "only after the restore";
}

// After a restore each program role works on the server as before: what it
// may do succeeds, what it may not is refused by the server, and the
// history and the access log still keep what they must.
struct TRollenfall
{
    // Used as the case's test name.
    const char *Name;
    Benutzer::TRolle Rolle;
    // Written in the SQLite dialect; Als passes TSqlDialect::SQLite with it.
    const char *Sql;
    // Whether the server must accept the statement for this role.
    bool Erlaubt;
};

// Prints only the case name, so failure messages name the case.
void PrintTo(const TRollenfall &Fall, std::ostream *Out)
{
    *Out << Fall.Name;
}

class NachWiederherstellung : public ::testing::TestWithParam<TRollenfall>
{
protected:
    // One restored practice for every case; each case's statement is undone.
    static void SetUpTestSuite()
    {
        // Both objects are created even when Open fails, so TearDownTestSuite can reset them
        // either way. FSkip then carries the reason to every case.
        FPraxis = std::make_unique<ServerPraxis>();
        FOrdner = std::make_unique<QTemporaryDir>();
        if (!FPraxis->Open(FSkip))
            return;
        const QString ordner = PraxisordnerMitAllem(FOrdner->filePath("Daten"));
        Praxisumzug::PraxisZuServer(ordner, FPraxis->connection);
        const QString datei = Datensicherung::Sichern(ordner, FOrdner->filePath("Sicherungen"), Optionen(FPraxis->settings));
        Datensicherung::WiederherstellenAufServer(datei, Kennwort, ordner, FPraxis->settings);
    }
    // The practice is reset first, which drops its database, and then the temporary folder is
    // removed.
    static void TearDownTestSuite()
    {
        FPraxis.reset();
        FOrdner.reset();
    }
    // Each case gets its own connection to the shared restored database. kelodata is given as the
    // second argument, and the cases name its tables without a schema.
    void SetUp() override
    {
        if (!FSkip.isEmpty())
            GTEST_SKIP() << FSkip.toStdString();
        Daten.OpenServer(FPraxis->settings, QStringLiteral("kelodata"));
    }
    // Logs the owner back in, so the next case never inherits the restricted role of this one.
    void TearDown() override
    {
        Benutzer::SetzeAngemeldet({0, QStringLiteral("Praxisinhaber"), Benutzer::TRolle::Praxisinhaber});
        Daten.Close();
    }

    // Runs the statement as the role inside a transaction that is undone.
    void Als(Benutzer::TRolle Rolle, const QString &Sql)
    {
        // The user is set before Schuetzen is applied to the connection, so the statement runs
        // under the role just chosen.
        Benutzer::SetzeAngemeldet({1, QStringLiteral("Test"), Rolle});
        Benutzer::Schuetzen(Daten);
        Daten.BeginTrans();
        try {
            TADOQuery Q(&Daten);
            Q.SetSQL(Sql, TSqlDialect::SQLite);
            // A case-sensitive test: every query in the table starts with an upper-case SELECT.
            if (Sql.startsWith(QLatin1String("SELECT")))
                Q.Open();
            else
                Q.ExecSQL();
        } catch (...) {
            // Rolls back before rethrowing, so a refused statement leaves no open transaction and
            // the test still sees the EDatabaseError.
            Daten.RollbackTrans();
            throw;
        }
        // Successful statements are also undone, so no case changes the shared practice that later
        // cases read.
        Daten.RollbackTrans();
    }

    TADOConnection Daten;
    static std::unique_ptr<ServerPraxis> FPraxis;
    static std::unique_ptr<QTemporaryDir> FOrdner;
    // Empty when the shared practice was set up; otherwise it holds the reason every case is
    // skipped.
    static QString FSkip;
};

std::unique_ptr<ServerPraxis> NachWiederherstellung::FPraxis;
std::unique_ptr<QTemporaryDir> NachWiederherstellung::FOrdner;
QString NachWiederherstellung::FSkip;

// Returning normally means the server accepted the statement, which is right only for allowed
// cases. An EDatabaseError is right only for forbidden ones and must carry the role-lock or the
// append-only message. Any other exception escapes and fails the case.
TEST_P(NachWiederherstellung, EachRoleMayDoWhatItMayAndNothingElse)
{
    const TRollenfall &Fall = GetParam();
    try {
        Als(Fall.Rolle, QString::fromUtf8(Fall.Sql));
        EXPECT_TRUE(Fall.Erlaubt) << "accepted";
    } catch (const EDatabaseError &Fehler) {
        EXPECT_FALSE(Fall.Erlaubt) << Fehler.message().toStdString();
        if (!Fall.Erlaubt) {
            EXPECT_TRUE(Fehler.message().startsWith(QStringLiteral("Diese Daten sind f\u00FCr Ihre Rolle gesperrt"))
                        || Fehler.message().contains(QStringLiteral("nur erg\u00E4nzt")))
                << Fehler.message().toStdString();
        }
    }
}

using Benutzer::TRolle;
// Test names come from KeloTest::PrintedName.
INSTANTIATE_TEST_SUITE_P(
    Faelle, NachWiederherstellung,
    ::testing::Values(
        // The reception: addresses, appointments, billing; nothing clinical.
        TRollenfall{"EmpfangLiestAdresse", TRolle::Empfang, "SELECT Nachname, Wohnort FROM Patienten", true},
        TRollenfall{"EmpfangLegtPatientAn", TRolle::Empfang, "INSERT INTO Patienten (Nachname) VALUES ('Bauer')", true},
        TRollenfall{"EmpfangAendertAdresse", TRolle::Empfang, "UPDATE Patienten SET Wohnort='Basel'", true},
        TRollenfall{"EmpfangLegtTerminAn", TRolle::Empfang, "INSERT INTO Einzeltermine (PatientenID) VALUES (1)", true},
        TRollenfall{"EmpfangAendertRechnung", TRolle::Empfang, "UPDATE Rechnungen SET Anzahlung=10", true},
        TRollenfall{"EmpfangLiestSprachdaten", TRolle::Empfang, "SELECT Version FROM kelolng_deu.EboSysDB", true},
        TRollenfall{"EmpfangLiestBilder", TRolle::Empfang, "SELECT Version FROM kelopicture.EboSysDB", true},
        TRollenfall{"EmpfangLiestBefund", TRolle::Empfang, "SELECT Befund FROM Befragungsbefunde", false},
        TRollenfall{"EmpfangLiestDiagnose", TRolle::Empfang, "SELECT Beschreibung FROM Befragungen", false},
        TRollenfall{"EmpfangAendertTherapie", TRolle::Empfang, "UPDATE Behandlungen SET Beschreibung='x'", false},
        TRollenfall{"EmpfangLiestVerlauf", TRolle::Empfang, "SELECT Inhalt FROM Aenderungsverlauf", false},
        TRollenfall{"EmpfangLiestProtokoll", TRolle::Empfang, "SELECT Aktion FROM Zugriffsprotokoll", false},
        TRollenfall{"EmpfangProtokolliert", TRolle::Empfang,
                    "INSERT INTO Zugriffsprotokoll (Zeitpunkt, Benutzer, PatientenID, Aktion) VALUES (46000, 'x', 1, 'Gedruckt')", true},
        TRollenfall{"EmpfangLegtBenutzerAn", TRolle::Empfang, "INSERT INTO Benutzer (Name, Rolle) VALUES ('x', 'Empfang')", false},
        // A change of a note by the reception still leaves its version in
        // the history, which it may not read.
        TRollenfall{"EmpfangAendertNotiz", TRolle::Empfang, "UPDATE Patienten SET SonstigesNotizen='ruft an'", true},
        // The therapist: clinical work and billing, not the users or the log.
        TRollenfall{"TherapeutLiestBefund", TRolle::Therapeut, "SELECT Befund FROM Befragungsbefunde", true},
        TRollenfall{"TherapeutAendertBefund", TRolle::Therapeut, "UPDATE Befragungsbefunde SET Befund='Zunge rot'", true},
        TRollenfall{"TherapeutLegtBehandlungAn", TRolle::Therapeut,
                    "INSERT INTO Behandlungen (EinzelterminID, Beschreibung) VALUES (3, 'Moxa')", true},
        TRollenfall{"TherapeutLiestVerlauf", TRolle::Therapeut, "SELECT Inhalt FROM Aenderungsverlauf", true},
        TRollenfall{"TherapeutLiestProtokoll", TRolle::Therapeut, "SELECT Aktion FROM Zugriffsprotokoll", false},
        TRollenfall{"TherapeutAendertBenutzer", TRolle::Therapeut, "UPDATE Benutzer SET Rolle='Empfang'", false},
        // The owner: everything, but the history and the log only grow.
        TRollenfall{"InhaberLiestProtokoll", TRolle::Praxisinhaber, "SELECT Aktion FROM Zugriffsprotokoll", true},
        TRollenfall{"InhaberLegtBenutzerAn", TRolle::Praxisinhaber, "INSERT INTO Benutzer (Name, Rolle) VALUES ('x', 'Empfang')", true},
        TRollenfall{"InhaberAendertProtokoll", TRolle::Praxisinhaber, "UPDATE Zugriffsprotokoll SET Aktion='x'", false},
        TRollenfall{"InhaberLoeschtVerlauf", TRolle::Praxisinhaber, "DELETE FROM Aenderungsverlauf", false},
        TRollenfall{"InhaberLoeschtProtokoll", TRolle::Praxisinhaber, "DELETE FROM Zugriffsprotokoll", false}),
    KeloTest::PrintedName());

// The history's triggers came back with the restore: a therapist's change of
// a finding leaves the earlier finding, named with the therapist.
TEST_F(NachWiederherstellung, TheHistoryKeepsTheEarlierFindingOfATherapistsChange)
{
    // Runs in the same fixture, so it uses the shared restored practice and is skipped with the
    // others.
    Benutzer::SetzeAngemeldet({1, QStringLiteral("Frau Lind"), TRolle::Therapeut});
    Benutzer::Schuetzen(Daten);
    Daten.BeginTrans();
    TADOQuery Aendern(&Daten);
    // Changes the finding of question record 11 from "Zunge blass", written by
    // PraxisordnerMitAllem, to "Zunge rot".
    Aendern.SetSQL(QStringLiteral("UPDATE Befragungsbefunde SET Befund='Zunge rot' WHERE BefragungsID=11"), TSqlDialect::SQLite);
    Aendern.ExecSQL();
    TADOQuery Verlauf(&Daten);
    // Newest entry first, so the first row is the one the change just wrote.
    Verlauf.SetSQL(QStringLiteral("SELECT Benutzer, Inhalt FROM Aenderungsverlauf WHERE Tabelle='Befragungsbefunde' "
                                  "ORDER BY VerlaufID DESC"), TSqlDialect::SQLite);
    Verlauf.Open();
    // ASSERT stops here so no fields are read from an empty result.
    ASSERT_FALSE(Verlauf.Eof());
    EXPECT_EQ(Verlauf.Fields(0)->AsString(), QStringLiteral("Frau Lind"));
    EXPECT_TRUE(Verlauf.Fields(1)->AsString().contains(QStringLiteral("Zunge blass"))) << Verlauf.Fields(1)->AsString().toStdString();
    Verlauf.Close();
    // Undoes the change and its history entry, so other cases see the practice as restored.
    Daten.RollbackTrans();
}

} // namespace
