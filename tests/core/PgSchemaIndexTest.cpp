#include "core/ADOConnection.h"
#include "core/KeloSchema.h"
#include "core/PgSchema.h"
#include "core/PgSession.h"

#include <gtest/gtest.h>

#include "tests/support/PgTestServer.h"

#include <QStringList>

namespace {

QStringList indexesOf(TPgSession &session, const QString &schema, const QString &table)
{
    QStringList names;
    for (const auto &row : session.exec(QStringLiteral("SELECT indexname FROM pg_indexes WHERE schemaname = $1 AND tablename = $2 "
                                                       "ORDER BY indexname"),
                                        {QVariant(schema.toLower()), QVariant(table)})
                               .rows)
        names << row[0].toString();
    return names;
}

// How the server answers the calendar's bound: the longest appointment read
// from the end of the length index, not by a walk through every appointment.
QString plan(TPgSession &session, const QString &schema)
{
    QString text;
    for (const auto &row : session.exec(QStringLiteral("EXPLAIN SELECT Max(Laengste.EndDatum-Laengste.BeginnDatum) FROM %1.einzeltermine "
                                                       "AS Laengste")
                                            .arg(PgValue::quoteName(schema)))
                               .rows)
        text += row[0].toString() + QLatin1Char('\n');
    return text;
}

// The length index of the appointments is on the server as in the files: in
// a schema made now, and added to a schema an earlier version made without
// it, once.
TEST(PgSchemaIndexes, TheAppointmentLengthIndexIsMadeAndAddedWhereMissing)
{
    PgTestServer &server = PgTestServer::Instance();
    if (!server.Available())
        GTEST_SKIP() << server.SkipReason().toStdString();
    TADOConnection admin;
    admin.OpenServer(server.Settings(), QString());
    TPgSession &session = admin.Server();
    const QString schema = server.NewSchemaName();
    PgSchema::createDatabase(admin, KeloSchema::TDatabaseKind::Data, schema, QStringLiteral("KELODATA.DB"));
    EXPECT_TRUE(indexesOf(session, schema, QStringLiteral("einzeltermine")).contains(QStringLiteral("einzeltermine_dauer")));
    EXPECT_EQ(PgSchema::createMissingIndexes(admin, KeloSchema::TDatabaseKind::Data, schema), 0) << "nothing missing";
    // Enough rows that reading them all would be the dearer way.
    session.execScript(QStringLiteral("SET search_path = %1, kelo; INSERT INTO einzeltermine (beginndatum, enddatum) "
                                      "SELECT 40000 + g, 40000 + g + g % 3 FROM generate_series(1, 5000) g; ANALYZE einzeltermine")
                           .arg(PgValue::quoteName(schema)));
    EXPECT_TRUE(plan(session, schema).contains(QStringLiteral("einzeltermine_dauer"))) << plan(session, schema).toStdString();

    session.execScript(QStringLiteral("DROP INDEX %1.einzeltermine_dauer; DROP INDEX %1.einzeltermine_patientenid")
                           .arg(PgValue::quoteName(schema)));
    EXPECT_FALSE(plan(session, schema).contains(QStringLiteral("einzeltermine_dauer")));
    EXPECT_EQ(PgSchema::createMissingIndexes(admin, KeloSchema::TDatabaseKind::Data, schema), 2);
    const QStringList now = indexesOf(session, schema, QStringLiteral("einzeltermine"));
    EXPECT_TRUE(now.contains(QStringLiteral("einzeltermine_dauer"))) << now.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(now.contains(QStringLiteral("einzeltermine_patientenid"))) << now.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(plan(session, schema).contains(QStringLiteral("einzeltermine_dauer")));
    EXPECT_EQ(PgSchema::createMissingIndexes(admin, KeloSchema::TDatabaseKind::Data, schema), 0);
}

// The files' index over the start of an invoice's note is no index on the
// server: a B-tree there refuses a row longer than a third of a page, so a
// long note could not be stored.
TEST(PgSchemaIndexes, AnInvoiceWithALongNoteIsStored)
{
    PgTestServer &server = PgTestServer::Instance();
    if (!server.Available())
        GTEST_SKIP() << server.SkipReason().toStdString();
    TADOConnection admin;
    admin.OpenServer(server.Settings(), QString());
    TPgSession &session = admin.Server();
    const QString schema = server.NewSchemaName();
    PgSchema::createDatabase(admin, KeloSchema::TDatabaseKind::Data, schema, QStringLiteral("KELODATA.DB"));
    EXPECT_EQ(PgSchema::createMissingIndexes(admin, KeloSchema::TDatabaseKind::Data, schema), 0);
    EXPECT_FALSE(indexesOf(session, schema, QStringLiteral("rechnungen")).contains(QStringLiteral("rechnungen_notiz")));
    QString note;
    for (int i = 0; note.size() < 40000; ++i)
        note += QString::number(i * 7919) + QLatin1Char(' ');
    session.exec(QStringLiteral("INSERT INTO %1.rechnungen (patientenid, notiz) VALUES (1, $1)").arg(PgValue::quoteName(schema)),
                 {QVariant(note)});
    const TPgResult back = session.exec(QStringLiteral("SELECT notiz FROM %1.rechnungen").arg(PgValue::quoteName(schema)));
    ASSERT_EQ(back.rows.size(), 1u);
    EXPECT_EQ(back.rows[0][0].toString(), note);
}

} // namespace
