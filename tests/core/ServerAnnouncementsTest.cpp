/*
 * Tests server announcements and reconnection against a PostgreSQL test server. Each
 * ServerAnnouncementsTest gets a new database, a listener subscribed to the patient channel whose
 * Announced signals are collected in `heard`, and a workstation connection that announces; WaitFor
 * runs the Qt event loop until enough have arrived. ChangePayloadTest checks
 * TChangeAnnouncement::Read against payload texts that must be taken or rejected, without a
 * server. ServerReopenTest ends server sessions from another connection to check that ReopenServer
 * brings a session back and reports a lost transaction.
 */
#include "core/ADOConnection.h"
#include "core/DatabaseError.h"
#include "core/ADOQuery.h"
#include "core/ServerAnnouncements.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <gtest/gtest.h>

#include "tests/support/CaseNames.h"
#include "tests/support/PgTestServer.h"

#include <optional>
#include <ostream>

namespace {

// One received announcement; `sender` is compared with the backend pid of the announcing
// connection.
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
        // A database of its own: announcements are per database, and other test
        // programs announce on the same channels of the shared one at any moment.
        const auto settings = server.Settings(server.NewDatabase());
        // The listener subscribes before the workstation opens, so it already listens when a test
        // body announces.
        listener.Open(settings);
        listener.Listen(TServerAnnouncements::PatientChannel());
        // Each arrival is appended to `heard`; the tests run the event loop so that arrivals come
        // in.
        QObject::connect(&listener, &TServerAnnouncements::Announced,
                         [this](const QString &channel, const QString &payload, int sender) {
                             heard.push_back({channel, payload, sender});
                         });
        workstation.OpenServer(settings, QString());
    }

    // Runs the event loop until `count` announcements arrived; the limit is
    // generous because a busy machine must not fail the test.
    void WaitFor(size_t count)
    {
        // Stops at `count` arrivals or after 20000 ms. Each processEvents waits up to 50 ms for
        // events, so the loop does not spin. It never fails by itself; callers assert the size
        // afterwards.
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
    // The sender equals the workstation's backend pid, so a listener can tell its own
    // announcements from those of others.
    EXPECT_EQ(heard[0].sender, workstation.Server().backendPid());
}

// Only the committed announcement arrives, because the rolled-back one goes with its transaction;
// WaitFor(1) therefore ends with "gespeichert".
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
    // A name holding a semicolon and blanks is rejected with EDatabaseError instead of reaching
    // the server as SQL.
    EXPECT_THROW(listener.Listen("kelo; DROP TABLE x"), EDatabaseError);
}

TEST_F(ServerAnnouncementsTest, ALostConnectionIsReported)
{
    // `lost` stays empty until ConnectionLost fires, which ends the wait loop below.
    QString lost;
    QObject::connect(&listener, &TServerAnnouncements::ConnectionLost, [&](const QString &message) { lost = message; });
    // Only this test's own listener: other test programs share the server.
    const int listenerPid = listener.BackendPid();
    // A pid of 0 would leave no session to end, so the test stops here.
    ASSERT_NE(listenerPid, 0);
    TADOQuery end(&workstation);
    // pg_terminate_backend ends the listener's server session from the workstation's connection;
    // the CAST passes the bound value as an integer pid.
    end.SetSQL("SELECT pg_terminate_backend(CAST(:Pid AS integer))", TSqlDialect::SQLite);
    end.ParamByName("Pid").SetValue(listenerPid);
    end.Open();
    QDeadlineTimer limit(20000);
    while (lost.isEmpty() && !limit.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    EXPECT_TRUE(lost.startsWith("Die Verbindung zum Praxisserver ist unterbrochen")) << lost.toStdString();
    // After the loss is reported, the listener counts as closed.
    EXPECT_FALSE(listener.IsOpen());
}

// --- the payload of a stored change --------------------------------------------------------

struct TPayloadCase
{
    const char *Name;
    QString Payload;
    // nullopt means Read must reject the text.
    std::optional<TChangeAnnouncement> Expected;  // nullopt: ignored
};

void PrintTo(const TPayloadCase &Case, std::ostream *Out)
{
    *Out << Case.Name;
}

class ChangePayloadTest : public ::testing::TestWithParam<TPayloadCase>
{
};

TEST_P(ChangePayloadTest, TakesOnlyWhatTheWorkstationsWrite)
{
    const std::optional<TChangeAnnouncement> Read = TChangeAnnouncement::Read(GetParam().Payload);
    ASSERT_EQ(Read.has_value(), GetParam().Expected.has_value());
    if (Read) {
        EXPECT_EQ(*Read, *GetParam().Expected);
        // What is read is written back the same.
        EXPECT_EQ(Read->Text(), GetParam().Payload);
    }
}

// Taken: three parts split by semicolons, two plain numbers and then a comma list of keys, which
// may be empty. Rejected: signs, blanks, empty keys, 300 as the first number, a number too large
// for an integer, and nine keys where six pass.
INSTANTIATE_TEST_SUITE_P(
    Aenderungen, ChangePayloadTest,
    ::testing::Values(
        // What the bridge writes.
        TPayloadCase{"PatientChanged", "17;48;4711", TChangeAnnouncement{17, 48, {4711}}},
        TPayloadCase{"BillingItemWithAllItsKeys", "24;32;9,0,3,0,12,7", TChangeAnnouncement{24, 32, {9, 0, 3, 0, 12, 7}}},
        TPayloadCase{"ItemsOfAnInvoiceWithoutARecord", "24;32;", TChangeAnnouncement{24, 32, {}}},
        // Anything else any client may announce on the channel is left.
        TPayloadCase{"Empty", "", std::nullopt},
        TPayloadCase{"MissingPart", "17;48", std::nullopt},
        TPayloadCase{"ExtraPart", "17;48;1;2", std::nullopt},
        TPayloadCase{"NegativeKey", "17;48;-5", std::nullopt},
        TPayloadCase{"SignedNumber", "+17;48;5", std::nullopt},
        TPayloadCase{"BlanksAroundANumber", "17; 48;5", std::nullopt},
        TPayloadCase{"KeyBeyondAByte", "300;48;5", std::nullopt},
        TPayloadCase{"NumberBeyondAnInteger", "17;48;99999999999", std::nullopt},
        TPayloadCase{"EmptyKeyInTheList", "17;48;1,,2", std::nullopt},
        TPayloadCase{"TooManyKeys", "24;48;1,2,3,4,5,6,7,8,9", std::nullopt},
        TPayloadCase{"NotNumbers", "x;y;z", std::nullopt}),
    KeloTest::PrintedName());

// --- a connection whose server session broke ----------------------------------------------------

class ServerReopenTest : public ServerAnnouncementsTest
{
protected:
    // Ends a server session from another connection, as a server restart would.
    void EndSession(int Pid)
    {
        // A third connection ends the session, because the session ended may belong to the
        // workstation itself.
        TADOConnection third;
        third.OpenServer(PgTestServer::Instance().Settings(), QString());
        TADOQuery end(&third);
        end.SetSQL("SELECT pg_terminate_backend(CAST(:Pid AS integer))", TSqlDialect::SQLite);
        end.ParamByName("Pid").SetValue(Pid);
        end.Open();
    }
};

TEST_F(ServerReopenTest, AStandingSessionIsNotLost)
{
    // No loss is reported on a live session, inside a transaction, or on a connection that was
    // never opened.
    EXPECT_FALSE(workstation.ServerConnectionLost());
    workstation.BeginTrans();
    EXPECT_FALSE(workstation.ServerConnectionLost());
    EXPECT_EQ(workstation.TransactionLevel(), 1);
    workstation.RollbackTrans();
    TADOConnection file;
    EXPECT_FALSE(file.ServerConnectionLost());
}

TEST_F(ServerReopenTest, ReopensWithTheSameSettingsAndSaysWhetherATransactionWasLost)
{
    const int before = workstation.Server().backendPid();
    // Kept to check that the reopened connection uses the same settings.
    const QString name = workstation.FileName();
    EndSession(before);
    EXPECT_TRUE(workstation.ServerConnectionLost());
    // ReopenServer returns false when no transaction was open at the loss; a new backend pid shows
    // that a new session was opened.
    EXPECT_FALSE(workstation.ReopenServer());
    EXPECT_NE(workstation.Server().backendPid(), before);
    EXPECT_EQ(workstation.FileName(), name);
    EXPECT_FALSE(workstation.ServerConnectionLost());

    // A transaction open at the loss is gone, and the caller hears of it.
    workstation.BeginTrans();
    // Two nested levels are open when the session ends; ReopenServer returns true and drops them.
    workstation.BeginTrans();
    EndSession(workstation.Server().backendPid());
    EXPECT_TRUE(workstation.ServerConnectionLost());
    EXPECT_TRUE(workstation.ReopenServer());
    EXPECT_FALSE(workstation.InTransaction());
    // And the nesting starts afresh on the new session.
    workstation.BeginTrans();
    // A level of 1 after a single BeginTrans shows that the old count of 2 was not carried over.
    EXPECT_EQ(workstation.TransactionLevel(), 1);
    workstation.CommitTrans();
}

TEST_F(ServerReopenTest, AFileConnectionIsNeverReopenedAsAServer)
{
    TADOConnection file;
    // A file connection has no server settings to reopen with, so ReopenServer throws.
    EXPECT_THROW(file.ReopenServer(), EDatabaseError);
}

} // namespace
