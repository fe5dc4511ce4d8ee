/*
 * Runs every entry of NamedQueryTexts() against two freshly created schemas on the practice server
 * and gathers all failures into a single report. An admin connection creates a data schema and a
 * language schema. Each query uses the connection chosen by its Language flag and runs in its own
 * transaction, which is always rolled back, so no query sees another's changes. Both schemas are
 * dropped with CASCADE at the end.
 */
#include "core/ADOConnection.h"
#include "core/ADODatenAbfragen.h"
#include "core/ADOQuery.h"
#include "core/DatabaseError.h"
#include "core/PgSchema.h"

#include <gtest/gtest.h>

#include "tests/support/PgTestServer.h"

// Every named query of the data module, translated for the practice server,
// runs there on the real schema (with Null parameters, inside a transaction
// that is rolled back).
namespace {

TEST(ServerNamedQueries, EveryNamedQueryRunsOnTheServer)
{
    PgTestServer &server = PgTestServer::Instance();
    if (!server.Available())
        GTEST_SKIP() << server.SkipReason().toStdString();
    TADOConnection admin;
    admin.OpenServer(server.Settings(), QString());
    const QString data = server.NewSchemaName();
    const QString language = server.NewSchemaName();
    PgSchema::createDatabase(admin, KeloSchema::TDatabaseKind::Data, data, "KELODATA.DB");
    PgSchema::createDatabase(admin, KeloSchema::TDatabaseKind::Language, language, "KELOLNG.DB");
    TADOConnection daten;
    daten.OpenServer(server.Settings(), data);
    TADOConnection sprache;
    sprache.OpenServer(server.Settings(), language);
    QStringList failed;
    for (const TNamedQueryText &text : NamedQueryTexts()) {
        TADOConnection &connection = text.Language ? sprache : daten;
        TADOQuery query(&connection);
        connection.BeginTrans();
        try {
            query.SetSQL(QString::fromUtf8(text.Sql));
            // Statements that begin with SELECT go through Open, which expects a result set. Every
            // other statement goes through ExecSQL.
            if (QString::fromUtf8(text.Sql).trimmed().startsWith("SELECT", Qt::CaseInsensitive))
                query.Open();
            else
                query.ExecSQL();
        } catch (const EDatabaseError &error) {
            // Only the first line of the database message is kept, so the report holds one line
            // per failing query.
            failed << QString::fromUtf8(text.Name) + QStringLiteral(": ") + error.message().section(QLatin1Char('\n'), 0, 0);
        }
        // Close and rollback come after the try block, so they also run after a failure and the
        // connection is ready for the next query.
        query.Close();
        connection.RollbackTrans();
    }
    EXPECT_TRUE(failed.isEmpty()) << failed.join(QLatin1Char('\n')).toStdString();
    daten.Close();
    sprache.Close();
    admin.ExecuteScript(QStringLiteral("DROP SCHEMA %1 CASCADE; DROP SCHEMA %2 CASCADE").arg(data, language));
}

} // namespace
