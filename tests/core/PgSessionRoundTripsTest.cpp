#include "core/ADOConnection.h"
#include "core/ADOQuery.h"
#include "core/DatabaseError.h"
#include "core/PgSession.h"

#include <gtest/gtest.h>

#include "tests/support/PgTestServer.h"

#include <QByteArray>
#include <QVariant>

#include <ostream>
#include <string>
#include <vector>

namespace {

// A schema with a small table, and a session on it.
struct RoundTrips : ::testing::Test
{
    TADOConnection connection;

    void SetUp() override
    {
        PgTestServer &server = PgTestServer::Instance();
        if (!server.Available())
            GTEST_SKIP() << server.SkipReason().toStdString();
        const QString schema = server.NewSchemaName();
        TADOConnection admin;
        admin.OpenServer(server.Settings(), QString());
        admin.ExecuteScript(QStringLiteral("CREATE SCHEMA %1; CREATE TABLE %1.liste (id integer PRIMARY KEY, name text, "
                                           "betrag double precision, bild bytea); "
                                           "INSERT INTO %1.liste VALUES (1, 'Adler', 1.1, NULL), (2, 'bär', NULL, '\\x00ff'), "
                                           "(3, NULL, 0.30000000000000004, NULL)")
                                .arg(schema));
        connection.OpenServer(server.Settings(), schema);
    }

    TPgSession &session() { return connection.Server(); }

    // Statements the session sends while `step` runs.
    template <typename Step>
    qint64 sent(Step step)
    {
        const qint64 before = session().statementsSent();
        step();
        return session().statementsSent() - before;
    }

    std::vector<qint64> ids(const QString &sql, const std::vector<QVariant> &params)
    {
        std::vector<qint64> found;
        for (const auto &row : session().exec(sql, params).rows)
            found.push_back(row[0].toLongLong());
        return found;
    }
};

// A statement that runs again is prepared on the server at its second run
// and then sent alone; one that runs once costs no extra round trip.
TEST_F(RoundTrips, AStatementRunAgainIsPreparedOnceAndThenSentAlone)
{
    const QString sql = QStringLiteral("SELECT id FROM liste WHERE id >= $1 ORDER BY id");
    EXPECT_EQ(sent([&] { EXPECT_EQ(ids(sql, {QVariant(2)}), (std::vector<qint64>{2, 3})); }), 1);
    EXPECT_EQ(session().preparedCount(), 0);
    EXPECT_EQ(sent([&] { EXPECT_EQ(ids(sql, {QVariant(1)}), (std::vector<qint64>{1, 2, 3})); }), 2);
    EXPECT_EQ(session().preparedCount(), 1);
    for (int round = 0; round < 3; ++round)
        EXPECT_EQ(sent([&] { EXPECT_EQ(ids(sql, {QVariant(3)}), (std::vector<qint64>{3})); }), 1);
    EXPECT_EQ(session().preparedCount(), 1);
}

// The same text with its parameters of other kinds from run to run: every
// run gives the rows of its own values, prepared or not.
struct KindCase
{
    const char *name;
    const char *sql;
    std::vector<std::vector<QVariant>> runs;
    std::vector<std::vector<qint64>> expected;
};

void PrintTo(const KindCase &c, std::ostream *out)
{
    *out << c.name;
}

class ParameterKinds : public RoundTrips, public ::testing::WithParamInterface<KindCase>
{
};

TEST_P(ParameterKinds, EveryRunGivesTheRowsOfItsOwnValues)
{
    const KindCase &c = GetParam();
    // Each sequence twice, so that the second time every kind runs prepared.
    for (int pass = 0; pass < 2; ++pass)
        for (size_t run = 0; run < c.runs.size(); ++run)
            EXPECT_EQ(ids(QString::fromUtf8(c.sql), c.runs[run]), c.expected[run]) << "pass " << pass << ", run " << run;
}

INSTANTIATE_TEST_SUITE_P(
    SameText, ParameterKinds,
    ::testing::Values(
        KindCase{"NullThenNumber", "SELECT id FROM liste WHERE betrag = $1 OR ($1 IS NULL AND betrag IS NULL) ORDER BY id",
                 {{QVariant()}, {QVariant(1.1)}, {QVariant(0.30000000000000004)}},
                 {{2}, {1}, {3}}},
        KindCase{"TextThenNull", "SELECT id FROM liste WHERE name = $1 OR ($1 IS NULL AND name IS NULL) ORDER BY id",
                 {{QVariant(QStringLiteral("Adler"))}, {QVariant()}, {QVariant(QStringLiteral("bär"))}},
                 {{1}, {3}, {2}}},
        KindCase{"WholeThenFractionalNumber", "SELECT id FROM liste WHERE betrag < $1 ORDER BY id",
                 {{QVariant(1)}, {QVariant(1.5)}, {QVariant(0.3)}},
                 {{3}, {1, 3}, {}}},
        KindCase{"NumberThenText", "SELECT id FROM liste WHERE $1 IS NOT NULL AND name IS NOT NULL ORDER BY id",
                 {{QVariant(5)}, {QVariant(6)}, {QVariant(QStringLiteral("Adler"))}},
                 {{1, 2}, {1, 2}, {1, 2}}},
        KindCase{"BytesThenNull", "SELECT id FROM liste WHERE bild = $1 OR ($1 IS NULL AND bild IS NULL) ORDER BY id",
                 {{QVariant(QByteArray("\x00\xff", 2))}, {QVariant()}},
                 {{2}, {1, 3}}}),
    [](const ::testing::TestParamInfo<KindCase> &info) { return std::string(info.param.name); });

// A Null or text parameter whose type the server had to be asked for is
// sent with the type found at once the next time: inside a transaction no
// savepoints around every try again.
TEST_F(RoundTrips, TheTypeOfANullParameterIsFoundOnce)
{
    const QString sql = QStringLiteral("SELECT id FROM liste WHERE $1 IS NULL ORDER BY id");
    connection.BeginTrans();
    const qint64 first = sent([&] { EXPECT_EQ(ids(sql, {QVariant()}), (std::vector<qint64>{1, 2, 3})); });
    EXPECT_GT(first, 1);
    // Prepared at this run (two statements), then one each.
    EXPECT_EQ(sent([&] { EXPECT_EQ(ids(sql, {QVariant()}), (std::vector<qint64>{1, 2, 3})); }), 2);
    EXPECT_EQ(sent([&] { EXPECT_EQ(ids(sql, {QVariant()}), (std::vector<qint64>{1, 2, 3})); }), 1);
    connection.CommitTrans();
    EXPECT_FALSE(session().inTransaction());
}

// Prepared statements outlive a rollback on the server; a failed
// transaction still fails as before and the statement runs after it.
TEST_F(RoundTrips, APreparedStatementRunsAfterARollbackAndAfterAFailure)
{
    const QString sql = QStringLiteral("SELECT id FROM liste WHERE id = $1");
    connection.BeginTrans();
    ids(sql, {QVariant(1)});
    ids(sql, {QVariant(1)});
    connection.RollbackTrans();
    EXPECT_EQ(ids(sql, {QVariant(2)}), (std::vector<qint64>{2}));

    connection.BeginTrans();
    EXPECT_THROW(session().exec(QStringLiteral("SELECT id FROM gibt_es_nicht")), EDatabaseError);
    EXPECT_THROW(ids(sql, {QVariant(2)}), EDatabaseError);
    connection.RollbackTrans();
    EXPECT_EQ(ids(sql, {QVariant(3)}), (std::vector<qint64>{3}));
}

// A table changed under a prepared statement: the next run reads the table
// as it now is instead of failing.
TEST_F(RoundTrips, ATableChangedUnderAPreparedStatementIsReadAsItIsNow)
{
    const QString sql = QStringLiteral("SELECT * FROM liste WHERE id = $1");
    session().exec(sql, {QVariant(1)});
    session().exec(sql, {QVariant(1)});
    ASSERT_EQ(session().preparedCount(), 1);
    session().execScript(QStringLiteral("ALTER TABLE liste ADD COLUMN notiz text DEFAULT 'neu'"));
    const TPgResult result = session().exec(sql, {QVariant(1)});
    ASSERT_EQ(result.columns.size(), 5u);
    EXPECT_EQ(result.columns[4].name, QStringLiteral("notiz"));
    EXPECT_EQ(result.rows.at(0).at(4).toString(), QStringLiteral("neu"));
    // And it is prepared anew from then on.
    EXPECT_EQ(session().exec(sql, {QVariant(2)}).rows.at(0).at(4).toString(), QStringLiteral("neu"));
}

// A session opened again has none of the old one's statements: they are
// prepared afresh instead of being asked for by a name the server forgot.
TEST_F(RoundTrips, ASessionOpenedAgainPreparesAfresh)
{
    const QString sql = QStringLiteral("SELECT id FROM liste WHERE id = $1");
    ids(sql, {QVariant(1)});
    ids(sql, {QVariant(1)});
    ASSERT_EQ(session().preparedCount(), 1);
    connection.ReopenServer();
    EXPECT_EQ(session().preparedCount(), 0);
    EXPECT_EQ(ids(sql, {QVariant(2)}), (std::vector<qint64>{2}));
    EXPECT_EQ(ids(sql, {QVariant(3)}), (std::vector<qint64>{3}));

    TPgSession &same = session();
    same.close();
    same.open(PgTestServer::Instance().Settings());
    same.execScript(QStringLiteral("SET search_path = %1, kelo").arg(PgValue::quoteName(connection.Schema())));
    EXPECT_EQ(ids(sql, {QVariant(1)}), (std::vector<qint64>{1}));
    EXPECT_EQ(ids(sql, {QVariant(2)}), (std::vector<qint64>{2}));
}

// The planner is told that a random page read costs little (the tables are
// in memory or on an SSD) from the first statement on, also after a reopen,
// and without a statement of its own.
TEST_F(RoundTrips, TheSessionPlansForTablesInMemoryWithoutAnExtraStatement)
{
    const auto setting = [this] {
        return session().exec(QStringLiteral("SELECT current_setting('random_page_cost')"), {}).rows.at(0).at(0).toString();
    };
    EXPECT_EQ(setting(), QStringLiteral("1.1"));
    connection.ReopenServer();
    QString after;
    EXPECT_EQ(sent([&] { after = setting(); }), 1);
    EXPECT_EQ(after, QStringLiteral("1.1"));
}

} // namespace
