#include "core/ADOConnection.h"
#include "core/DatabaseError.h"
#include "core/ADOQuery.h"
#include "core/ServerAnnouncements.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <gtest/gtest.h>

#include "tests/support/PgTestServer.h"

namespace {

struct Heard
{
    QString channel;
    QString payload;
    int sender;
};

class ServerAnnouncementsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PgTestServer &server = PgTestServer::Instance();
        if (!server.Available())
            GTEST_SKIP() << server.SkipReason().toStdString();
        listener.Open(server.Settings());
        listener.Listen(TServerAnnouncements::PatientChannel());
        QObject::connect(&listener, &TServerAnnouncements::Announced,
                         [this](const QString &channel, const QString &payload, int sender) {
                             heard.push_back({channel, payload, sender});
                         });
        workstation.OpenServer(server.Settings(), QString());
    }

    // Runs the event loop until `count` announcements arrived; the limit is
    // generous because a busy machine must not fail the test.
    void WaitFor(size_t count)
    {
        QDeadlineTimer limit(20000);
        while (heard.size() < count && !limit.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    }

    TServerAnnouncements listener;
    TADOConnection workstation;
    std::vector<Heard> heard;
};

TEST_F(ServerAnnouncementsTest, AnotherWorkstationHearsAPatientChangeWithItsSender)
{
    TServerAnnouncements::Announce(workstation, TServerAnnouncements::PatientChannel(), "4711");
    WaitFor(1);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].channel, "kelo_patient");
    EXPECT_EQ(heard[0].payload, "4711");
    EXPECT_EQ(heard[0].sender, workstation.Server().backendPid());
}

TEST_F(ServerAnnouncementsTest, AChangeRolledBackIsNeverAnnounced)
{
    workstation.BeginTrans();
    TServerAnnouncements::Announce(workstation, TServerAnnouncements::PatientChannel(), "verworfen");
    workstation.RollbackTrans();
    workstation.BeginTrans();
    TServerAnnouncements::Announce(workstation, TServerAnnouncements::PatientChannel(), "gespeichert");
    workstation.CommitTrans();
    WaitFor(1);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].payload, "gespeichert");
}

TEST_F(ServerAnnouncementsTest, AChannelNameIsNeverSQL)
{
    EXPECT_THROW(listener.Listen("kelo; DROP TABLE x"), EDatabaseError);
}

TEST_F(ServerAnnouncementsTest, ALostConnectionIsReported)
{
    QString lost;
    QObject::connect(&listener, &TServerAnnouncements::ConnectionLost, [&](const QString &message) { lost = message; });
    // Only this test's own listener: other test programs share the server.
    const int listenerPid = listener.BackendPid();
    ASSERT_NE(listenerPid, 0);
    TADOQuery end(&workstation);
    end.SetSQL("SELECT pg_terminate_backend(CAST(:Pid AS integer))", TSqlDialect::SQLite);
    end.ParamByName("Pid").SetValue(listenerPid);
    end.Open();
    QDeadlineTimer limit(20000);
    while (lost.isEmpty() && !limit.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    EXPECT_TRUE(lost.startsWith("Die Verbindung zum Praxisserver ist unterbrochen")) << lost.toStdString();
    EXPECT_FALSE(listener.IsOpen());
}

} // namespace
