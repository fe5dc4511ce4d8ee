#include "core/ADODaten.h"
#include "core/ADOQuery.h"
#include "core/KeloOptions.h"
#include "core/MessageDialog.h"
#include "core/PgSession.h"
#include "core/ServerAnnouncements.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "tests/support/CaseNames.h"
#include "tests/support/DeliveredData.h"
#include "tests/support/ServerPraxis.h"

#include <sqlite3.h>

#include <functional>
#include <memory>
#include <ostream>
#include <tuple>

// The options store keeps what it read and reads an option again only when
// it may have changed: every case reads an option once, does something, and
// reads it again, on the local files and on the practice server.

namespace {

constexpr int RhythmusID = 4;         // "Integer" 1..12, value in Optionen (practice database)
constexpr int TermineBetreffID = 6;   // TEdit, value in Optionsangaben (language database)

// Statements a data module's connections run: on the server the process's
// round trips, on the files every statement SQLite starts on them.
class TStatements
{
public:
    explicit TStatements(TADODatenModule &Daten) : FDaten(Daten)
    {
        if (!Daten.OnServer())
            for (TADOConnection *Connection : {&Daten.ADOCKeloDaten(), &Daten.ADOCKeloLng()})
                sqlite3_trace_v2(Connection->Handle(), SQLITE_TRACE_STMT, &Counted, this);
    }
    ~TStatements()
    {
        if (!FDaten.OnServer())
            for (TADOConnection *Connection : {&FDaten.ADOCKeloDaten(), &FDaten.ADOCKeloLng()})
                if (Connection->Connected())
                    sqlite3_trace_v2(Connection->Handle(), 0, nullptr, nullptr);
    }
    qint64 Count() const { return FDaten.OnServer() ? TPgSession::statementsSentByProcess() : FSqlite; }

private:
    static int Counted(unsigned, void *Self, void *, void *)
    {
        ++static_cast<TStatements *>(Self)->FSqlite;
        return 0;
    }
    TADODatenModule &FDaten;
    qint64 FSqlite = 0;
};

class KeloOptionsPraxis;

struct TKeptCase
{
    const char *Name;
    QVariant Key;
    // What happens between the first read and the second.
    std::function<void(KeloOptionsPraxis &)> Between;
    // The second read's value; empty: the first read's.
    QString Expected;
    // Whether the second read may be answered without any statement.
    bool FromMemory;
};

void PrintTo(const TKeptCase &Case, std::ostream *Out)
{
    *Out << Case.Name;
}

// One practice with this workstation's options store (Hier) and another
// workstation's (Dort; on the files: another program on the same files).
class KeloOptionsPraxis : public ::testing::Test
{
public:
    virtual TBackend Backend() const = 0;

    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const QString Folder = Dir.filePath(QStringLiteral("Daten"));
        ASSERT_NO_FATAL_FAILURE(CopyDeliveredData(Folder));
        if (Backend() == TBackend::PostgreSQL) {
            QString Skip;
            if (!ServerPraxis::AusDatenordner(Folder, Dir.filePath(QStringLiteral("Kelo.ini")), Skip, &Server))
                GTEST_SKIP() << Skip.toStdString();
        }
        Previous = SetMessageDialogHandler([this](const QString &Msg, TMsgDlgType, TMsgDlgButtons, int) {
            Messages << Msg;
            return int(mrOk);
        });
        Hier = std::make_unique<TADODatenModule>(Dir.filePath(QStringLiteral("Kelo.ini")), Folder);
        ASSERT_TRUE(Hier->Connected());
        HierOptionen = std::make_unique<TdmKeloOptions>(*Hier);
        // On the server the shell's bridge says so when it listens.
        HierOptionen->SetChangesHeard(true);
        // Another workstation (on the files: another program) on the same practice.
        Dort = std::make_unique<TADODatenModule>(Dir.filePath(QStringLiteral("Kelo.ini")), Folder);
        ASSERT_TRUE(Dort->Connected());
        DortOptionen = std::make_unique<TdmKeloOptions>(*Dort);
    }

    void TearDown() override
    {
        DortOptionen.reset();
        Dort.reset();
        HierOptionen.reset();
        Hier.reset();
        // Also an empty one: no later test may reach this fixture's recorder.
        SetMessageDialogHandler(Previous);
        EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('\n')).toStdString();
    }

    // Stores a value behind the options store's back, on its own connection.
    void Direkt(int OptionsID, const QString &Value)
    {
        const bool Lng = OptionsID == TermineBetreffID;
        TADOQuery Query(Lng ? &Hier->ADOCKeloLng() : &Hier->ADOCKeloDaten());
        Query.SetSQL(Lng ? QStringLiteral("UPDATE Optionsangaben SET Value=:V WHERE OptionsID=:ID")
                         : QStringLiteral("UPDATE Optionen SET Value=:V WHERE OptionsID=:ID"));
        Query.ParamByName("V").SetValue(Value);
        Query.ParamByName("ID").SetValue(OptionsID);
        Query.ExecSQL();
    }

    QTemporaryDir Dir;
    TServerSettings Server;
    QStringList Messages;
    TMessageDialogHandler Previous;
    std::unique_ptr<TADODatenModule> Hier;
    std::unique_ptr<TdmKeloOptions> HierOptionen;
    std::unique_ptr<TADODatenModule> Dort;
    std::unique_ptr<TdmKeloOptions> DortOptionen;
};

using TKeptParam = std::tuple<TBackend, TKeptCase>;

class KeloOptionsKept : public KeloOptionsPraxis, public ::testing::WithParamInterface<TKeptParam>
{
public:
    TBackend Backend() const override { return std::get<0>(GetParam()); }
};

const TKeptCase KeptCases[] = {
    // --- nothing changed: no statement at all ---
    {"nothing changed, by name", QStringLiteral("Rhythmus"), [](KeloOptionsPraxis &) {}, QString(), true},
    {"nothing changed, by ID in the language database", TermineBetreffID, [](KeloOptionsPraxis &) {}, QString(), true},
    // --- stored by this program ---
    {"stored here by name, read by name", QStringLiteral("Rhythmus"),
     [](KeloOptionsPraxis &T) { T.HierOptionen->SetOption(QStringLiteral("Rhythmus"), QStringLiteral("6")); },
     QStringLiteral("6"), false},
    {"stored here by name, read by ID", RhythmusID,
     [](KeloOptionsPraxis &T) { T.HierOptionen->SetOption(QStringLiteral("Rhythmus"), QStringLiteral("7")); },
     QStringLiteral("7"), false},
    {"stored here as lines, read in the language database", TermineBetreffID,
     [](KeloOptionsPraxis &T) { T.HierOptionen->SetOption(TermineBetreffID, QStringList{QStringLiteral("Termin")}); },
     QStringLiteral("Termin"), false},
    // --- stored at another workstation, then announced ---
    {"stored at another workstation and announced", QStringLiteral("Rhythmus"),
     [](KeloOptionsPraxis &T) {
         T.DortOptionen->SetOption(QStringLiteral("Rhythmus"), QStringLiteral("3"));
         T.HierOptionen->ForgetValues();  // what the shell's bridge does when the announcement arrives
     },
     QStringLiteral("3"), false},
    // --- connections opened again: a new file, a new server session ---
    {"the connections were opened again", TermineBetreffID,
     [](KeloOptionsPraxis &T) {
         T.DortOptionen->SetOption(TermineBetreffID, QStringLiteral("Neu verbunden"));
         ASSERT_TRUE(T.Hier->ConnectDBs());
     },
     QStringLiteral("Neu verbunden"), false},
    // --- a transaction is open: what it reads may be rolled back ---
    {"read inside a transaction that was rolled back", QStringLiteral("Rhythmus"),
     [](KeloOptionsPraxis &T) {
         TADOConnection &Daten = T.Hier->ADOCKeloDaten();
         T.HierOptionen->ForgetValues();
         Daten.BeginTrans();
         T.Direkt(RhythmusID, QStringLiteral("11"));
         EXPECT_EQ(T.HierOptionen->Option(QStringLiteral("Rhythmus")).toString(), QStringLiteral("11"));
         Daten.RollbackTrans();
     },
     QString(), false},
};

TEST_P(KeloOptionsKept, TheSecondReadGivesTheStoredValue)
{
    const TKeptCase &Case = std::get<1>(GetParam());
    const QString First = HierOptionen->Option(Case.Key, QStringLiteral("<fehlt>")).toString();
    ASSERT_NE(First, QStringLiteral("<fehlt>"));
    ASSERT_NO_FATAL_FAILURE(Case.Between(*this));
    TStatements Statements(*Hier);
    const qint64 Before = Statements.Count();
    const QString Second = HierOptionen->Option(Case.Key, QStringLiteral("<fehlt>")).toString();
    const qint64 Sent = Statements.Count() - Before;
    EXPECT_EQ(Second, Case.Expected.isNull() ? First : Case.Expected);
    if (Case.FromMemory)
        EXPECT_EQ(Sent, 0);
    else
        EXPECT_GT(Sent, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, KeloOptionsKept,
                         ::testing::Combine(::testing::Values(TBackend::SQLite, TBackend::PostgreSQL),
                                            ::testing::ValuesIn(KeptCases)),
                         KeloTest::PrintedName());

class KeloOptionsOnTheServer : public KeloOptionsPraxis
{
public:
    TBackend Backend() const override { return TBackend::PostgreSQL; }
};

TEST_F(KeloOptionsOnTheServer, WithNobodyHearingTheOthersEveryReadAsksTheServer)
{
    HierOptionen->SetChangesHeard(false);
    HierOptionen->Option(QStringLiteral("Rhythmus"));
    const qint64 Before = TPgSession::statementsSentByProcess();
    DortOptionen->SetOption(QStringLiteral("Rhythmus"), QStringLiteral("9"));
    EXPECT_EQ(HierOptionen->Option(QStringLiteral("Rhythmus")).toString(), QStringLiteral("9"));
    EXPECT_GT(TPgSession::statementsSentByProcess(), Before);
}

TEST_F(KeloOptionsOnTheServer, AStoredOptionIsAnnouncedWithItsIDWhenItIsCommitted)
{
    TServerAnnouncements Zuhoerer;
    Zuhoerer.Open(Server);
    Zuhoerer.Listen(TServerAnnouncements::OptionChannel());
    QStringList Gehoert;
    QObject::connect(&Zuhoerer, &TServerAnnouncements::Announced,
                     [&Gehoert](const QString &, const QString &Payload, int) { Gehoert << Payload; });
    const auto Warten = [&](int Anzahl) {
        QDeadlineTimer Limit(20000);
        while (Gehoert.size() < Anzahl && !Limit.hasExpired()) {
            Zuhoerer.ReadArrived();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
    };

    // Inside an open transaction the announcement waits for its commit.
    TADOConnection &Lng = Hier->ADOCKeloLng();
    Lng.BeginTrans();
    ASSERT_TRUE(HierOptionen->SetOption(TermineBetreffID, QStringLiteral("Ihr Termin")));
    Zuhoerer.ReadArrived();
    EXPECT_TRUE(Gehoert.isEmpty());
    Lng.RollbackTrans();
    // An unknown option stores nothing and announces nothing; the next one is heard.
    EXPECT_FALSE(HierOptionen->SetOption(QStringLiteral("GibtEsNicht"), QStringLiteral("1")));
    ASSERT_TRUE(HierOptionen->SetOption(QStringLiteral("Rhythmus"), QStringLiteral("5")));
    Warten(1);
    EXPECT_EQ(Gehoert, QStringList{QString::number(RhythmusID)});
}

} // namespace
