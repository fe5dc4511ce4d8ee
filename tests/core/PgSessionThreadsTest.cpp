#include "core/ADOConnection.h"
#include "core/ADOQuery.h"
#include "core/DatabaseError.h"

#include <gtest/gtest.h>

#include "tests/support/PgTestServer.h"

#include <atomic>
#include <thread>
#include <vector>

namespace {

// The catalog loaders read through the program's connections from threads
// of their own, as they do on the local files: on the server every reader
// must get its own rows and column facts, and the session must stay usable.
TEST(PgSessionThreads, ReadersInSeveralThreadsShareOneConnection)
{
    PgTestServer &server = PgTestServer::Instance();
    if (!server.Available())
        GTEST_SKIP() << server.SkipReason().toStdString();
    const QString schema = server.NewSchemaName();
    TADOConnection admin;
    admin.OpenServer(server.Settings(), QString());
    admin.ExecuteScript(QStringLiteral("CREATE SCHEMA %1; CREATE TABLE %1.katalog (id integer PRIMARY KEY, name text); "
                                       "INSERT INTO %1.katalog SELECT g, 'Eintrag ' || g FROM generate_series(1, 300) g")
                            .arg(schema));
    TADOConnection shared;
    shared.OpenServer(server.Settings(), schema);

    std::atomic<int> wrong{0};
    std::atomic<int> failed{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t)
        readers.emplace_back([&, t] {
            for (int round = 0; round < 25; ++round) {
                try {
                    // A query object of its own per thread, as the loaders have.
                    TADOQuery query(&shared);
                    query.SetSQL(QStringLiteral("SELECT id, name FROM katalog WHERE id > :Ab ORDER BY id"), TSqlDialect::SQLite);
                    query.ParamByName("Ab").SetValue(t * 10);
                    query.Open();
                    const int first = query.Eof() ? 0 : query.Fields(0)->AsInteger();
                    const QString name = query.Eof() ? QString() : query.Fields(1)->AsString();
                    int rows = 0;
                    for (; !query.Eof(); query.Next())
                        ++rows;
                    if (rows != 300 - t * 10 || first != t * 10 + 1 || name != QStringLiteral("Eintrag %1").arg(first))
                        ++wrong;
                } catch (const EDatabaseError &) {
                    ++failed;
                }
            }
        });
    for (std::thread &reader : readers)
        reader.join();
    EXPECT_EQ(failed.load(), 0);
    EXPECT_EQ(wrong.load(), 0);
    // And the session still answers.
    TADOQuery after(&shared);
    after.SetSQL(QStringLiteral("SELECT count(*) FROM katalog"), TSqlDialect::SQLite);
    after.Open();
    EXPECT_EQ(after.Fields(0)->AsInteger(), 300);
}

} // namespace
