/*
 * Checks that a change one workstation stores and announces reaches a second workstation of the
 * same practice server, and that the second workstation's windows show it. Each test builds a new
 * practice from empty databases and opens two TArbeitsplatz objects on it, each with its own data
 * module and TServerBridge. A workstation writes rows with plain SQL and then calls Announce the
 * way a window does after storing. The receiver either records raw deliveries through Mithoeren,
 * or installs its bridge so the patient tree, calendar, accounting tree, options store and main
 * window react. Every wait pumps the event loop until a condition holds, and connection-loss cases
 * end the bridge's server session from a third connection.
 */
#include "appointments/Termine.h"
#include "billing/Rechnungswesen.h"
#include "billing/rules/Rechnungsbuchung.h"
#include "clinical/Patienten.h"
#include "core/ADODaten.h"
#include "core/ADOQuery.h"
#include "core/DatabaseError.h"
#include "core/ErsterStart.h"
#include "core/KeloMessages.h"
#include "core/KeloOptions.h"
#include "core/MessageDialog.h"
#include "core/PgSchema.h"
#include "core/PgSession.h"
#include "core/Praxisserver.h"
#include "core/Praxisumzug.h"
#include "core/ServerAnnouncements.h"
#include "core/StdRegistry.h"
#include "framework/KeloForms.h"
#include "shell/Anwendung.h"
#include "shell/ServerBridge.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QLabel>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "tests/support/CaseNames.h"
#include "tests/support/PgTestServer.h"
#include "tests/support/ServerPraxis.h"

#include <functional>
#include <memory>
#include <ostream>
#include <vector>

// Two workstations of one practice server in one test program: each has a
// data module of its own on the same practice database of the test's server,
// and a bridge of its own. The windows of the program belong
// to workstation B (the program-wide data module is the one made last).

namespace {

// An arrived change must be there within a second; the loop waits for it
// without sleeping and stops as soon as it came.
constexpr int EineSekunde = 1000;
// What must not happen is waited for until a later announcement came, never for a time.
constexpr int Grosszuegig = 20000;

// Returns the condition's value after one last check, so a change that lands on the final pass
// still counts. For example, with 1000 ms and a condition that becomes true after about 300 ms,
// the loop stops at about 300 ms and returns true; if it never becomes true, the call returns
// false after about 1000 ms.
template <typename TCondition>
bool WaitUntil(TCondition Condition, int Milliseconds)
{
    // The deadline starts here, so the time limit counts from the call and not from the first
    // event.
    QDeadlineTimer Limit(Milliseconds);
    while (!Condition() && !Limit.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    return Condition();
}

// One message as a window of the receiving workstation got it.
struct TGehoert
{
    // The key and action exactly as they were delivered, which the tests compare against
    // MakeWParam of the expected pair.
    WPARAM WParam = 0;
    // Set when the announcement carried no record, as the items of a freshly made invoice are
    // sent.
    bool OhneDaten = false;
    // Only the member that matches the message key is filled; the others keep their defaults, so a
    // check on the wrong member sees empty data.
    TPatientenData Patient;
    TEinzelterminData Termin;
    TBefragungsData Befragung;
    TRechnungsData Rechnung;
    TRechnungspositionsData Position;
};

// Copies the record that LParam points to into a value, so the checks that run after delivery do
// not depend on that pointer.
TGehoert Kopie(WPARAM WParam, LPARAM LParam)
{
    TGehoert G;
    G.WParam = WParam;
    // A zero LParam means no record, so only the key and the flag are kept.
    G.OhneDaten = LParam == 0;
    if (!LParam)
        return G;
    // Picks the record type from the key; any other key keeps just WParam and the flag.
    switch (MessageKey(WParam)) {
    case MK_PATIENTENDATA: G.Patient = *ParamRecord<TPatientenData>(LParam); break;
    case MK_EINZELTERMINDATA: G.Termin = *ParamRecord<TEinzelterminData>(LParam); break;
    case MK_BEFRAGUNGSDATA: G.Befragung = *ParamRecord<TBefragungsData>(LParam); break;
    case MK_RECHNUNGSDATA: G.Rechnung = *ParamRecord<TRechnungsData>(LParam); break;
    case MK_RECHNUNGSPOSITIONSDATA: G.Position = *ParamRecord<TRechnungspositionsData>(LParam); break;
    default: break;
    }
    return G;
}

// A workstation has its own temporary folder holding a settings file and a data folder, a data
// module connected to the practice server, and a bridge on that module. The settings must be
// written before the module is made, because the module is given only the file's path, and the
// bridge is made last because it takes the module.
class TArbeitsplatz
{
public:
    // A workstation whose settings choose the practice on `Server`: its data
    // module connects there as in the program.
    explicit TArbeitsplatz(const TServerSettings &Server)
    {
        // The trailing slash is kept because the data module receives the folder as a path prefix;
        // mkpath creates the folder before the module is given it.
        const QString DataFolder = Dir.filePath(QStringLiteral("Daten")) + QLatin1Char('/');
        QDir().mkpath(DataFolder);
        const QString SettingsFile = Dir.filePath(QStringLiteral("Kelo.ini"));
        Praxisserver::TEinstellungen Einstellungen;
        Einstellungen.Quelle = Praxisserver::TDatenquelle::Praxisserver;
        Einstellungen.Server = Server;
        // The settings file is written before the data module is constructed, which reads its
        // source from that file.
        Praxisserver::Schreiben(SettingsFile, Einstellungen);
        Daten = std::make_unique<TADODatenModule>(SettingsFile, DataFolder);
        // Stops the set-up when the module is not on the server, so no test runs against anything
        // other than the practice server.
        if (!Daten->OnServer())
            throw EDatabaseError(QStringLiteral("Der Arbeitsplatz ist nicht mit dem Praxisserver verbunden."));
        // The bridge works on this workstation's data module, so it is made only after the module
        // exists; Open then connects it with the same server settings.
        Bruecke = std::make_unique<TServerBridge>(*Daten);
        Bruecke->Open(Server);
    }

    // Records what arrives instead of handing it to the windows.
    void Mithoeren()
    {
        // Replaces the delivery to the windows with a recorder that captures this; the bridge is
        // owned by this object, so the recorder cannot outlive it.
        Bruecke->SetDelivery([this](unsigned, WPARAM WParam, LPARAM LParam) { Gehoert.push_back(Kopie(WParam, LParam)); });
    }

    // Values are bound by position in the order their parameters appear in Sql, e.g. {Nachname,
    // Vorname, Geschlecht} for :N, :V, :G. The result of ExecSQL is passed back unchanged.
    qint64 Exec(const QString &Sql, const QVariantList &Values = {})
    {
        TADOQuery Query(&Daten->ADOCKeloDaten());
        Query.SetSQL(Sql);
        for (int I = 0; I < Values.size(); ++I)
            Query.Parameters()[I].SetValue(Values.at(I));
        return Query.ExecSQL();
    }
    // Takes the largest key as the key of the row just inserted. This holds only while no other
    // workstation inserts into the same table in between, which the tests arrange.
    int Letzte(const QString &Tabelle, const QString &Schluessel)
    {
        TADOQuery Query(&Daten->ADOCKeloDaten());
        // Table and key names go into the SQL text rather than being bound, so only the fixed
        // names the tests pass belong here.
        Query.SetSQL(QStringLiteral("SELECT Max(%1) FROM %2").arg(Schluessel, Tabelle));
        Query.Open();
        return Query.Fields(0)->AsInteger();
    }
    // A default Geschlecht is a null QVariant, which binds as NULL.
    int NeuerPatient(const QString &Nachname, const QString &Vorname, const QVariant &Geschlecht = QVariant())
    {
        Exec(QStringLiteral("INSERT INTO Patienten (Nachname, Vorname, Geschlecht) VALUES (:N, :V, :G)"),
             {Nachname, Vorname, Geschlecht});
        return Letzte(QStringLiteral("Patienten"), QStringLiteral("PatientenID"));
    }
    int NeuerTermin(int PatientenID, const QDate &Tag, const QTime &Von, const QTime &Bis)
    {
        // Times are stored on the day 1899-12-30 and dates at midnight; 9:00 on a given day is
        // written as BeginnDatum = day 00:00 and BeginnUhrzeit = 1899-12-30 09:00.
        const QDate Null(1899, 12, 30);
        // Flag and Referenziert are fixed at 1 and 0; the appointment case checks that Flag 1
        // arrives.
        Exec(QStringLiteral("INSERT INTO Einzeltermine (PatientenID, BeginnDatum, BeginnUhrzeit, EndDatum, EndUhrzeit, "
                            "Flag, Referenziert) VALUES (:P, :BD, :BU, :ED, :EU, 1, 0)"),
             {PatientenID, QDateTime(Tag, QTime(0, 0)), QDateTime(Null, Von), QDateTime(Tag, QTime(0, 0)),
              QDateTime(Null, Bis)});
        return Letzte(QStringLiteral("Einzeltermine"), QStringLiteral("EinzelterminID"));
    }
    // What a window of this workstation broadcasts after storing a change.
    template <typename TRecord>
    void Melde(int Key, int Action, TRecord &Record)
    {
        Bruecke->Announce(WM_DATAMESSAGE, MakeWParam(Key, Action), RecordParam(&Record));
    }
    // The backend process id of the data connection, which the echo test compares with the sender
    // each announcement reports.
    int Sender() const { return Daten->ADOCKeloDaten().Server().backendPid(); }

    // Declared before Daten and Bruecke, so the folder is destroyed after them; Bruecke is
    // declared after Daten, so the bridge is destroyed before the module it was built on.
    QTemporaryDir Dir;
    std::unique_ptr<TADODatenModule> Daten;
    std::unique_ptr<TServerBridge> Bruecke;
    // Deliveries in the order they arrived; the tests count and index into it.
    std::vector<TGehoert> Gehoert;
};

// Ends a server session from a connection of its own, as a restart of the server would.
void BeendeSitzung(int Pid)
{
    TADOConnection Dritte;
    // Connects with the test server's own settings, not a practice's, since pg_terminate_backend
    // acts on any session of the server.
    Dritte.OpenServer(PgTestServer::Instance().Settings(), QString());
    TADOQuery Ende(&Dritte);
    // The CAST gives the bound value the integer type pg_terminate_backend takes.
    Ende.SetSQL(QStringLiteral("SELECT pg_terminate_backend(CAST(:Pid AS integer))"), TSqlDialect::SQLite);
    Ende.ParamByName("Pid").SetValue(Pid);
    Ende.Open();
}

// Common fixture: one practice made from empty databases, workstation A, then workstation B, and
// every message dialog recorded instead of shown.
class ServerBridgeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PgTestServer &Server = PgTestServer::Instance();
        // Without a reachable test server every test of this file is skipped, and the reason is
        // reported.
        if (!Server.Available())
            GTEST_SKIP() << Server.SkipReason().toStdString();
        // A fixed German locale keeps formatted texts, such as the status bar strings compared
        // later, the same on every machine.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        // Each dialog text is collected into Messages and answered with OK, so a test can assert
        // that nothing was said. The previous handler is kept for TearDown.
        PreviousHandler = SetMessageDialogHandler([this](const QString &Msg, TMsgDlgType, TMsgDlgButtons, int) {
            Messages << Msg;
            return int(mrOk);
        });
        // One practice per test, made from empty databases as a new practice is.
        ASSERT_TRUE(Vorlage.isValid());
        const QString Ordner = Vorlage.filePath(QStringLiteral("Daten")) + QLatin1Char('/');
        // The empty databases are made in Vorlage's data folder, which the restore test later uses
        // as the backup to put back.
        ErsterStart::CreateEmptyDatabases(Ordner);
        QString Skip;
        // Moves the folder's databases into a practice on the test server and fills Praxis with
        // its settings; Skip receives the reason when that cannot be done.
        ASSERT_TRUE(ServerPraxis::AusDatenordner(Ordner, Vorlage.filePath(QStringLiteral("Kelo.ini")), Skip, &Praxis))
            << Skip.toStdString();
        // A is made first and B second, so B's data module is the last one made.
        A = std::make_unique<TArbeitsplatz>(Praxis);
        B = std::make_unique<TArbeitsplatz>(Praxis);
    }
    void TearDown() override
    {
        // B before A, the reverse of construction, and both before the dialog handler is restored.
        B.reset();
        A.reset();
        // Also an empty one: the recorder must not outlive the test it records into.
        SetMessageDialogHandler(PreviousHandler);
    }

    QTemporaryDir Vorlage;
    TServerSettings Praxis;
    std::unique_ptr<TArbeitsplatz> A;
    std::unique_ptr<TArbeitsplatz> B;
    QStringList Messages;
    TMessageDialogHandler PreviousHandler;
};

// --- every kind of stored change arrives as the same message ---------------------------------------

struct TAnkunftCase
{
    // The test name gtest prints through PrintTo.
    const char *Name;
    // Stores a change on A and broadcasts it there as its window does; the
    // expectation on what B's windows get.
    std::function<std::function<void(const TGehoert &)>(TArbeitsplatz &A)> Aendern;
    // The key and action B must receive.
    WPARAM WParam;
};

// Lets gtest print a case by its name instead of its bytes.
void PrintTo(const TAnkunftCase &Case, std::ostream *Out)
{
    *Out << Case.Name;
}

class ServerBridgeArrivalTest : public ServerBridgeTest, public ::testing::WithParamInterface<TAnkunftCase>
{
};

TEST_P(ServerBridgeArrivalTest, TheOtherWorkstationGetsTheMessageWithTheStoredRecord)
{
    // Both workstations record, so no delivery reaches a window during these cases, including
    // anything A might hear itself.
    B->Mithoeren();
    A->Mithoeren();
    // Runs the case on A; the lambda it returns holds the keys and checks B's copy.
    const auto Pruefen = GetParam().Aendern(*A);
    ASSERT_TRUE(WaitUntil([&] { return !B->Gehoert.empty(); }, EineSekunde)) << "nothing arrived within a second";
    // Exactly one delivery: the case's announcement, and no second one.
    ASSERT_EQ(B->Gehoert.size(), 1u);
    EXPECT_EQ(B->Gehoert[0].WParam, GetParam().WParam);
    Pruefen(B->Gehoert[0]);
}

INSTANTIATE_TEST_SUITE_P(
    Arbeitsplaetze, ServerBridgeArrivalTest,
    ::testing::Values(
        // A new patient arrives with the name and icon the server holds.
        TAnkunftCase{"PatientInserted",
                     [](TArbeitsplatz &A) {
                         // Only the key is set in the record; names and icon are left empty, so
                         // matching names at B show they were read from the server.
                         TPatientenData D{A.NeuerPatient(QStringLiteral("\u00D6zdemir"), QStringLiteral("Ay\u015Fe"), 1),
                                          QString(), QString(), 0};
                         A.Melde(MK_PATIENTENDATA, MA_INSERTED, D);
                         return [ID = D.PatientenID](const TGehoert &G) {
                             EXPECT_EQ(G.Patient.PatientenID, ID);
                             EXPECT_EQ(G.Patient.Nachname, QStringLiteral("\u00D6zdemir"));
                             EXPECT_EQ(G.Patient.Vorname, QStringLiteral("Ay\u015Fe"));
                             EXPECT_EQ(G.Patient.ImageIndex, 4);  // female
                         };
                     },
                     MakeWParam(MK_PATIENTENDATA, MA_INSERTED)},
        // A deleted patient is gone from the server: its key is all there is.
        TAnkunftCase{"PatientDeleted",
                     [](TArbeitsplatz &A) {
                         // Names and an image index are filled on purpose, and the check shows
                         // none of them reach B.
                         TPatientenData D{A.NeuerPatient(QStringLiteral("Weg"), QStringLiteral("Willi")),
                                          QStringLiteral("Willi"), QStringLiteral("Weg"), 2};
                         // The row is deleted before the announcement, so B has nothing to read
                         // and only the key can arrive.
                         A.Exec(QStringLiteral("DELETE FROM Patienten WHERE PatientenID=:P"), {D.PatientenID});
                         A.Melde(MK_PATIENTENDATA, MA_DELETED, D);
                         return [ID = D.PatientenID](const TGehoert &G) {
                             EXPECT_EQ(G.Patient.PatientenID, ID);
                             EXPECT_TRUE(G.Patient.Nachname.isEmpty()) << "names never travel in an announcement";
                         };
                     },
                     MakeWParam(MK_PATIENTENDATA, MA_DELETED)},
        // An appointment arrives as stored, with its patient's name.
        TAnkunftCase{"AppointmentChanged",
                     [](TArbeitsplatz &A) {
                         const int P = A.NeuerPatient(QStringLiteral("Berg"), QStringLiteral("Anna"));
                         TEinzelterminData D;
                         // A 45-minute appointment on 2026-12-15 from 9:00 to 9:45, checked field
                         // by field at B.
                         D.EinzelterminID = A.NeuerTermin(P, QDate(2026, 12, 15), QTime(9, 0), QTime(9, 45));
                         D.PatientenID = P;
                         A.Melde(MK_EINZELTERMINDATA, MA_CHANGED, D);
                         return [ID = D.EinzelterminID, P](const TGehoert &G) {
                             EXPECT_EQ(G.Termin.EinzelterminID, ID);
                             EXPECT_EQ(G.Termin.PatientenID, P);
                             EXPECT_EQ(G.Termin.BeginnDatum, QDate(2026, 12, 15));
                             EXPECT_EQ(G.Termin.BeginnUhrzeit, QTime(9, 0));
                             EXPECT_EQ(G.Termin.EndUhrzeit, QTime(9, 45));
                             EXPECT_EQ(G.Termin.Flag, 1);
                             // Teilnehmer is compared only by containing the surname, so its exact
                             // format is left open.
                             EXPECT_TRUE(G.Termin.Teilnehmer.contains(QStringLiteral("Berg")));
                         };
                     },
                     MakeWParam(MK_EINZELTERMINDATA, MA_CHANGED)},
        // An interview carries its appointment's key and its own.
        TAnkunftCase{"InterviewInserted",
                     [](TArbeitsplatz &A) {
                         // No rows exist for these keys; the check only shows both keys arrive
                         // unchanged and in their places.
                         TBefragungsData D{17, 23};
                         A.Melde(MK_BEFRAGUNGSDATA, MA_INSERTED, D);
                         return [](const TGehoert &G) {
                             EXPECT_EQ(G.Befragung.EinzelterminID, 17);
                             EXPECT_EQ(G.Befragung.BefragungsID, 23);
                         };
                     },
                     MakeWParam(MK_BEFRAGUNGSDATA, MA_INSERTED)},
        // An invoice arrives with its number and amount exactly as stored.
        TAnkunftCase{"InvoiceInserted",
                     [](TArbeitsplatz &A) {
                         const int P = A.NeuerPatient(QStringLiteral("Kurz"), QStringLiteral("Karl"));
                         // The amount 123.45 is chosen to show it arrives exactly, through
                         // EXPECT_DOUBLE_EQ.
                         A.Exec(QStringLiteral("INSERT INTO Rechnungen (PatientenID, Rechnungsnummer, Rechnungsdatum, Betrag, "
                                               "MwSt) VALUES (:P, :N, :D, :B, 0)"),
                                {P, QStringLiteral("2026-0042"), QDateTime(QDate(2026, 12, 14), QTime(0, 0)), 123.45});
                         TRechnungsData D;
                         D.RechnungsID = A.Letzte(QStringLiteral("Rechnungen"), QStringLiteral("RechnungsID"));
                         D.PatientenID = P;
                         A.Melde(MK_RECHNUNGSDATA, MA_INSERTED, D);
                         return [ID = D.RechnungsID, P](const TGehoert &G) {
                             EXPECT_EQ(G.Rechnung.RechnungsID, ID);
                             EXPECT_EQ(G.Rechnung.PatientenID, P);
                             EXPECT_EQ(G.Rechnung.Rechnungsnummer, QStringLiteral("2026-0042"));
                             EXPECT_EQ(G.Rechnung.Rechnungsdatum, QDate(2026, 12, 14));
                             EXPECT_DOUBLE_EQ(G.Rechnung.Betrag, 123.45);
                             EXPECT_EQ(G.Rechnung.ImageIndex, 7);  // open
                         };
                     },
                     MakeWParam(MK_RECHNUNGSDATA, MA_INSERTED)},
        // A billing item arrives with its amount and references.
        TAnkunftCase{"BillingItemChanged",
                     [](TArbeitsplatz &A) {
                         const int P = A.NeuerPatient(QStringLiteral("Lang"), QStringLiteral("Lea"));
                         // Factor and amount are literals in the SQL and only the reference is
                         // bound; B must report all three as stored.
                         A.Exec(QStringLiteral("INSERT INTO Rechnungspositionen (PatientenID, Verweis, Faktor, Betrag, MwSt) "
                                               "VALUES (:P, :V, 2.3, 19.9, 0)"),
                                {P, QStringLiteral("1.1")});
                         TRechnungspositionsData D;
                         D.PositionsID = A.Letzte(QStringLiteral("Rechnungspositionen"), QStringLiteral("PositionsID"));
                         D.PatientenID = P;
                         A.Melde(MK_RECHNUNGSPOSITIONSDATA, MA_CHANGED, D);
                         return [ID = D.PositionsID, P](const TGehoert &G) {
                             EXPECT_EQ(G.Position.PositionsID, ID);
                             EXPECT_EQ(G.Position.PatientenID, P);
                             EXPECT_EQ(G.Position.Verweis, QStringLiteral("1.1"));
                             EXPECT_DOUBLE_EQ(G.Position.Faktor, 2.3);
                             // Betrag is a variant in this record, so it is converted before it is
                             // compared.
                             EXPECT_DOUBLE_EQ(G.Position.Betrag.toDouble(), 19.9);
                         };
                     },
                     MakeWParam(MK_RECHNUNGSPOSITIONSDATA, MA_CHANGED)},
        // The items of an invoice made at once go without a record, as at home.
        TAnkunftCase{"ItemsWithoutARecord",
                     [](TArbeitsplatz &A) {
                         // Sent with a zero LParam, which Kopie records as OhneDaten.
                         A.Bruecke->Announce(WM_DATAMESSAGE, MakeWParam(MK_RECHNUNGSPOSITIONSDATA, MA_INSERTED), 0);
                         return [](const TGehoert &G) { EXPECT_TRUE(G.OhneDaten); };
                     },
                     MakeWParam(MK_RECHNUNGSPOSITIONSDATA, MA_INSERTED)}),
    KeloTest::PrintedName());

// --- what must not travel ------------------------------------------------------------------------

TEST_F(ServerBridgeTest, OnlyStoredChangesOfTheSharedKindsAreAnnounced)
{
    B->Mithoeren();
    // The patient row exists, so a change announcement about it can be completed at the receiver.
    TPatientenData Gezeigt{A->NeuerPatient(QStringLiteral("Zeig"), QStringLiteral("Zoe")), {}, {}, 0};
    // Showing, a new empty record and the options' notices stay at home.
    A->Melde(MK_PATIENTENDATA, MA_SHOW, Gezeigt);
    A->Melde(MK_PATIENTENDATA, MA_NEW, Gezeigt);
    A->Bruecke->Announce(WM_DATAMESSAGE, MakeWParam(MK_NONE, MA_NOTIFY), NC_CURRENCYCHANGED);
    A->Bruecke->Announce(WM_HOSTMESSAGE, MakeWParam(MK_PATIENTENDATA, MA_CHANGED), RecordParam(&Gezeigt));
    // The one that must travel is sent last. Since announcements arrive in order, its arrival
    // means any earlier one that had travelled would already be there.
    A->Melde(MK_PATIENTENDATA, MA_CHANGED, Gezeigt);
    ASSERT_TRUE(WaitUntil([&] { return !B->Gehoert.empty(); }, Grosszuegig));
    // One more pass delivers whatever is still queued behind the awaited message before counting.
    QCoreApplication::processEvents();
    ASSERT_EQ(B->Gehoert.size(), 1u);
    // Only the stored change remains, with its action intact.
    EXPECT_EQ(B->Gehoert[0].WParam, MakeWParam(MK_PATIENTENDATA, MA_CHANGED));
}

TEST_F(ServerBridgeTest, NeitherTheSenderHearsItselfNorDoesAnArrivedChangeTravelAgain)
{
    // A records everything it hears, so an echo of its own announcement would appear in Gehoert.
    A->Mithoeren();
    // B hands what arrives to the windows, as in the program, and hears its windows' broadcasts.
    B->Bruecke->Install();
    int BeiB = 0;
    // Counts B's deliveries to its windows; exactly one is expected.
    QObject::connect(B->Bruecke.get(), &TServerBridge::Delivered, [&] { ++BeiB; });
    // An independent listener on the change channel that notes who sent each announcement, used to
    // detect B sending A's change a second time.
    TServerAnnouncements Zuhoerer;
    Zuhoerer.Open(Praxis);
    Zuhoerer.Listen(TServerAnnouncements::ChangeChannel());
    std::vector<int> Absender;
    QObject::connect(&Zuhoerer, &TServerAnnouncements::Announced,
                     [&](const QString &, const QString &, int Sender) { Absender.push_back(Sender); });

    TPatientenData D{A->NeuerPatient(QStringLiteral("Echo"), QStringLiteral("Emil")), {}, {}, 0};
    A->Melde(MK_PATIENTENDATA, MA_INSERTED, D);
    // Waits until B has delivered A's change before B stores its own, so B's own announcement
    // comes after any echo.
    ASSERT_TRUE(WaitUntil([&] { return BeiB == 1; }, EineSekunde));
    // B's own change after the arrived one: every listener hears announcements
    // in the order they were committed, so an echo of A's change by B, or A
    // hearing itself, would come before it.
    TPatientenData Eigene{B->NeuerPatient(QStringLiteral("Marke"), QStringLiteral("Max")), {}, {}, 0};
    B->Melde(MK_PATIENTENDATA, MA_CHANGED, Eigene);
    // A must hear B's change; anything A heard before it would be its own change or an echo.
    ASSERT_TRUE(WaitUntil([&] { return !A->Gehoert.empty(); }, Grosszuegig));
    // At least two senders must be seen before counting, so a third entry from an echo would
    // already have arrived.
    ASSERT_TRUE(WaitUntil([&] { return Absender.size() >= 2; }, Grosszuegig));
    QCoreApplication::processEvents();

    // Exactly one entry, and it is B's patient.
    ASSERT_EQ(A->Gehoert.size(), 1u) << "A heard its own change";
    EXPECT_EQ(A->Gehoert[0].Patient.PatientenID, Eigene.PatientenID);
    // Exactly A then B: a repeat of A's change by B would appear between them.
    EXPECT_EQ(Absender, (std::vector<int>{A->Sender(), B->Sender()})) << "B announced the arrived change again";
    EXPECT_EQ(BeiB, 1);
}

TEST_F(ServerBridgeTest, AChangeRolledBackAnnouncesNothingAndAnOpenOneOnlyAtItsCommit)
{
    B->Mithoeren();
    // A's own data connection, where the transactions are opened and where the tree and options
    // test stores read from.
    TADOConnection &Daten = A->Daten->ADOCKeloDaten();
    Daten.BeginTrans();
    TPatientenData Verworfen{A->NeuerPatient(QStringLiteral("Verworfen"), QStringLiteral("Vera")), {}, {}, 0};
    A->Melde(MK_PATIENTENDATA, MA_INSERTED, Verworfen);
    // The rollback drops the announcement together with the insert, so B must never hear about
    // Vera.
    Daten.RollbackTrans();

    // A second transaction is left open while another workstation stores and announces.
    Daten.BeginTrans();
    TPatientenData Gespeichert{A->NeuerPatient(QStringLiteral("Gespeichert"), QStringLiteral("Gerd")), {}, {}, 0};
    A->Melde(MK_PATIENTENDATA, MA_INSERTED, Gespeichert);
    // Meanwhile another workstation stores and announces: it arrives first.
    TArbeitsplatz C(Praxis);
    TPatientenData Zwischendurch{C.NeuerPatient(QStringLiteral("Zwischen"), QStringLiteral("Zora")), {}, {}, 0};
    C.Melde(MK_PATIENTENDATA, MA_INSERTED, Zwischendurch);
    ASSERT_TRUE(WaitUntil([&] { return !B->Gehoert.empty(); }, Grosszuegig));
    QCoreApplication::processEvents();
    // Only C's patient: Gerd's announcement is still held by the open transaction.
    ASSERT_EQ(B->Gehoert.size(), 1u) << "a change was announced before its commit";
    EXPECT_EQ(B->Gehoert[0].Patient.PatientenID, Zwischendurch.PatientenID);
    // The commit releases both the row and its announcement.
    Daten.CommitTrans();

    ASSERT_TRUE(WaitUntil([&] { return B->Gehoert.size() >= 2; }, EineSekunde));
    QCoreApplication::processEvents();
    ASSERT_EQ(B->Gehoert.size(), 2u);
    EXPECT_EQ(B->Gehoert[1].Patient.PatientenID, Gespeichert.PatientenID);
    // The name is read at B from the committed row, which shows the read came after the commit.
    EXPECT_EQ(B->Gehoert[1].Patient.Nachname, QStringLiteral("Gespeichert"));
}

TEST_F(ServerBridgeTest, AnAnnouncementThatIsNotTheBridgesIsIgnored)
{
    B->Mithoeren();
    // A plain connection that announces on the bridge's channel without going through a bridge.
    TADOConnection Fremd;
    Fremd.OpenServer(Praxis, QString());
    // Four payloads that did not come from a bridge; B must deliver none of them.
    for (const QString &Payload : {QStringLiteral("DROP TABLE Patienten"), QStringLiteral("17;48;-1"),
                                   QStringLiteral("99;48;1"), QStringLiteral("17;2;1")})
        TServerAnnouncements::Announce(Fremd, TServerAnnouncements::ChangeChannel(), Payload);
    TPatientenData D{A->NeuerPatient(QStringLiteral("Echt"), QStringLiteral("Emma")), {}, {}, 0};
    // A real change sent after them, so arriving last it proves the payloads before it were
    // already handled.
    A->Melde(MK_PATIENTENDATA, MA_CHANGED, D);
    ASSERT_TRUE(WaitUntil([&] { return !B->Gehoert.empty(); }, Grosszuegig));
    QCoreApplication::processEvents();
    ASSERT_EQ(B->Gehoert.size(), 1u);
    EXPECT_EQ(B->Gehoert[0].Patient.PatientenID, D.PatientenID);
}

// --- the windows of the other workstation ---------------------------------------------------------

QStringList TreeTexts(QTreeWidget *Tree)
{
    // Collects the texts of the second level only: the top-level items are groups, and each child
    // is one patient.
    QStringList Texts;
    for (int G = 0; G < Tree->topLevelItemCount(); ++G)
        for (int P = 0; P < Tree->topLevelItem(G)->childCount(); ++P)
            Texts << Tree->topLevelItem(G)->child(P)->text(0);
    return Texts;
}

TEST_F(ServerBridgeTest, ThePatientTreeOfTheOtherWorkstationGainsRenamesAndLosesThePatient)
{
    // Stored before the window opens, so the first reading of the tree holds just this patient.
    B->NeuerPatient(QStringLiteral("Adler"), QStringLiteral("Anton"));
    // Once installed, arrivals go to B's windows, including the patient window opened next.
    B->Bruecke->Install();
    // The bookmark file sits in B's temporary folder, so the window touches no file outside the
    // test.
    TfmPatienten Fenster(nullptr, B->Dir.filePath(QStringLiteral("Lesezeichen.ini")));
    QTreeWidget *Tree = Fenster.PatientenTree();
    ASSERT_EQ(TreeTexts(Tree), QStringList{QStringLiteral("Adler, Anton")});
    // Kept to show a patient entered elsewhere does not move the selection.
    QTreeWidgetItem *Vorher = Tree->currentItem();

    TPatientenData D{A->NeuerPatient(QStringLiteral("Neumann"), QStringLiteral("Nora"), 1), {}, {}, 0};
    A->Melde(MK_PATIENTENDATA, MA_INSERTED, D);
    EXPECT_TRUE(WaitUntil([&] { return TreeTexts(Tree).contains(QStringLiteral("Neumann, Nora")); }, EineSekunde))
        << TreeTexts(Tree).join(QStringLiteral("; ")).toStdString();
    EXPECT_EQ(Tree->currentItem(), Vorher) << "the selection followed a patient entered elsewhere";

    // Renamed in the database and then announced; the record carries only the key, so the new name
    // can come only from reading the server.
    A->Exec(QStringLiteral("UPDATE Patienten SET Nachname=:N WHERE PatientenID=:P"), {QStringLiteral("Neu-Berg"), D.PatientenID});
    A->Melde(MK_PATIENTENDATA, MA_CHANGED, D);
    EXPECT_TRUE(WaitUntil([&] { return TreeTexts(Tree).contains(QStringLiteral("Neu-Berg, Nora")); }, EineSekunde))
        << TreeTexts(Tree).join(QStringLiteral("; ")).toStdString();
    // The old text must be gone, which shows the node was changed in place and no second one was
    // added.
    EXPECT_FALSE(TreeTexts(Tree).contains(QStringLiteral("Neumann, Nora")));

    A->Exec(QStringLiteral("DELETE FROM Patienten WHERE PatientenID=:P"), {D.PatientenID});
    A->Melde(MK_PATIENTENDATA, MA_DELETED, D);
    // After the deletion the tree must be back to exactly its starting content.
    EXPECT_TRUE(WaitUntil([&] { return TreeTexts(Tree) == QStringList{QStringLiteral("Adler, Anton")}; }, EineSekunde))
        << TreeTexts(Tree).join(QStringLiteral("; ")).toStdString();
}

TEST_F(ServerBridgeTest, TheCalendarOfTheOtherWorkstationShowsTheAppointment)
{
    const QDate Tag(2026, 12, 16);
    B->Bruecke->Install();
    TfmTermine Kalender;
    // The calendar lives on the stack, so closing it must not also delete it.
    Kalender.setAttribute(Qt::WA_DeleteOnClose, false);
    Kalender.resize(900, 700);
    Kalender.show();
    // The date is shown before the weekly view is chosen, so the week that holds the test day is
    // the one loaded.
    Kalender.ShowDate(Tag);
    Kalender.SetView(vsWeekly);
    // Lets the window finish showing and loading before the change arrives.
    QApplication::processEvents();

    const int P = A->NeuerPatient(QStringLiteral("Termin"), QStringLiteral("Tina"));
    TEinzelterminData D;
    D.EinzelterminID = A->NeuerTermin(P, Tag, QTime(10, 0), QTime(10, 30));
    D.PatientenID = P;
    A->Melde(MK_EINZELTERMINDATA, MA_INSERTED, D);
    // The calendar's own objects are searched by key, so the check does not depend on drawing.
    ASSERT_TRUE(WaitUntil([&] { return Kalender.DVObjects()->FindTermin(D.EinzelterminID) != nullptr; }, EineSekunde));
    EXPECT_EQ(Kalender.DVObjects()->FindTermin(D.EinzelterminID)->BeginnUhrzeit, QTime(10, 0));

    // Moved to another hour there, it moves here.
    A->Exec(QStringLiteral("UPDATE Einzeltermine SET BeginnUhrzeit=:U WHERE EinzelterminID=:T"),
            {QDateTime(QDate(1899, 12, 30), QTime(14, 0)), D.EinzelterminID});
    A->Melde(MK_EINZELTERMINDATA, MA_CHANGED, D);
    EXPECT_TRUE(WaitUntil([&] { return Kalender.DVObjects()->FindTermin(D.EinzelterminID)->BeginnUhrzeit == QTime(14, 0); },
                          EineSekunde));

    // The row is deleted before the announcement, so the calendar must remove the appointment
    // without finding it on the server.
    A->Exec(QStringLiteral("DELETE FROM Einzeltermine WHERE EinzelterminID=:T"), {D.EinzelterminID});
    A->Melde(MK_EINZELTERMINDATA, MA_DELETED, D);
    EXPECT_TRUE(WaitUntil([&] { return Kalender.DVObjects()->FindTermin(D.EinzelterminID) == nullptr; }, EineSekunde));
}

// --- the accounting window of the other workstation ----------------------------------------------

// What the accounting window holds when it opens: a patient (chosen for
// "Ausgewählte") with an open invoice (one billed item) and an item not
// billed yet.
struct TAbrechnungsstand
{
    // The patient chosen for Ausgewaehlte.
    int Patient = 0;
    // The open invoice made in SetUp from the Abgerechnet item.
    int Rechnung = 0;
    int Abgerechnet = 0;  // the invoice's item
    // The item left unbilled, worth 25.
    int Posten = 0;
};

// A's stored change, announced as A's windows announce it.
class TAbrechnungAmAnderenPlatz
{
public:
    // Acts on whichever workstation it is given; SetUp uses it on B to build the starting state,
    // and the tests use it on A.
    explicit TAbrechnungAmAnderenPlatz(TArbeitsplatz &A) : A(A) {}

    // Stores an item described as 'Leistung' with factor 1 and no announcement, and returns its
    // key through Letzte.
    int Posten(int PatientenID, const QString &Verweis, double Betrag)
    {
        A.Exec(QStringLiteral("INSERT INTO Rechnungspositionen (PatientenID, Verweis, Beschreibung, Faktor, Betrag, MwSt) "
                              "VALUES (:P, :V, 'Leistung', 1, :B, 0)"),
               {PatientenID, Verweis, Betrag});
        return A.Letzte(QStringLiteral("Rechnungspositionen"), QStringLiteral("PositionsID"));
    }
    // As the item grid announces a new item.
    int PostenMelden(int PatientenID, const QString &Verweis, double Betrag)
    {
        TRechnungspositionsData D;
        D.PositionsID = Posten(PatientenID, Verweis, Betrag);
        D.PatientenID = PatientenID;
        A.Melde(MK_RECHNUNGSPOSITIONSDATA, MA_INSERTED, D);
        return D.PositionsID;
    }
    // As the accounting window announces a single invoice it made.
    int Einzelrechnung(int PatientenID, int PositionsID)
    {
        // Rechnungsbuchung fills Fehler when no invoice could be made; the EXPECT reports it.
        QString Fehler;
        const int ID = Rechnungsbuchung::RechnungErstellen(*A.Daten, PatientenID, {PositionsID}, QDate(2026, 12, 14), Fehler);
        // An EXPECT rather than an ASSERT, since ASSERT cannot stop a function that returns a
        // value.
        EXPECT_GT(ID, 0) << Fehler.toStdString();
        // The items go first without a record, then the invoice with its key, in the order given
        // at the top of this helper.
        A.Bruecke->Announce(WM_DATAMESSAGE, MakeWParam(MK_RECHNUNGSPOSITIONSDATA, MA_INSERTED), 0);
        TRechnungsData D;
        D.RechnungsID = ID;
        D.PatientenID = PatientenID;
        // Sent as 3 even though the invoice window that receives it reads the invoice from the
        // server.
        D.ImageIndex = 3;
        A.Melde(MK_RECHNUNGSDATA, MA_INSERTED, D);
        return ID;
    }
    // As the invoice window announces a deleted invoice, whose items are unbilled again.
    void RechnungLoeschen(int RechnungsID, int PatientenID)
    {
        // The invoice row is deleted first, then its items are released, so both are done before
        // the announcement goes out.
        A.Exec(QStringLiteral("DELETE FROM Rechnungen WHERE RechnungsID=:R"), {RechnungsID});
        Rechnungsbuchung::PositionenFreigeben(*A.Daten, RechnungsID);
        TRechnungsData D;
        D.RechnungsID = RechnungsID;
        D.PatientenID = PatientenID;
        A.Melde(MK_RECHNUNGSDATA, MA_DELETED, D);
    }
    // As the invoice window announces a cancellation: the old invoice changed, the new one inserted.
    int Stornieren(int RechnungsID, int PatientenID)
    {
        QString Fehler;
        // Makes the cancellation invoice and returns its key; the old one is changed by it.
        const int Storno = Rechnungsbuchung::Stornieren(*A.Daten, RechnungsID, QDate(2026, 12, 14), Fehler);
        EXPECT_GT(Storno, 0) << Fehler.toStdString();
        TRechnungsData D;
        D.RechnungsID = RechnungsID;
        D.PatientenID = PatientenID;
        A.Melde(MK_RECHNUNGSDATA, MA_CHANGED, D);
        // The same record is reused: after the change for the old invoice, only the key changes
        // for the cancellation's insert.
        D.RechnungsID = Storno;
        A.Melde(MK_RECHNUNGSDATA, MA_INSERTED, D);
        return Storno;
    }
    void Bezahlen(int RechnungsID, int PatientenID)
    {
        // Setting a payment date is the only step; the test expecting the invoice to leave Offene
        // rests on this column alone.
        A.Exec(QStringLiteral("UPDATE Rechnungen SET Zahlungsdatum=:D WHERE RechnungsID=:R"),
               {QDateTime(QDate(2026, 12, 14), QTime(0, 0)), RechnungsID});
        TRechnungsData D;
        D.RechnungsID = RechnungsID;
        D.PatientenID = PatientenID;
        A.Melde(MK_RECHNUNGSDATA, MA_CHANGED, D);
    }

    TArbeitsplatz &A;
};

struct TAbrechnungsFall
{
    const char *Name;
    // The view set on the window before the change is made.
    Rechnungsbaum::TAuswahl Auswahl;
    // Stores and announces on A; answers whether B's window shows the result.
    std::function<std::function<bool(const Rechnungsbaum::TBaum &)>(
        TAbrechnungAmAnderenPlatz &A, const TAbrechnungsstand &Stand, const Rechnungsbaum::TBaum &Baum)>
        Aendern;
};

// Names each case for gtest's output.
void PrintTo(const TAbrechnungsFall &Fall, std::ostream *Out)
{
    *Out << Fall.Name;
}

class ServerBridgeAccountingWindow : public ServerBridgeTest
{
protected:
    void SetUp() override
    {
        // A failed ASSERT or a skip in the base SetUp only returns from that function, so this
        // SetUp checks and stops as well.
        ServerBridgeTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Window placement is kept in B's temporary folder for the duration of the test.
        SetPlacementSettingsFile(B->Dir.filePath(QStringLiteral("Platzierung.ini")));
        // The starting state is stored through B before the window opens, so the window's first
        // reading already holds it.
        TAbrechnungAmAnderenPlatz Vorher(*B);
        Stand.Patient = B->NeuerPatient(QStringLiteral("Kranich"), QStringLiteral("Klara"));
        // Adds the patient to the selection the Ausgewaehlte view shows, as the comment above the
        // fields states.
        B->Exec(QStringLiteral("INSERT INTO Patientenauswahlen (Auswahl, PatientenID) VALUES (2, :P)"), {Stand.Patient});
        // An item of 40 that becomes the invoice's only item right below; the second item, of 25,
        // is added after the invoice, so it stays unbilled.
        Stand.Abgerechnet = Vorher.Posten(Stand.Patient, QStringLiteral("1.1"), 40);
        QString Fehler;
        Stand.Rechnung =
            Rechnungsbuchung::RechnungErstellen(*B->Daten, Stand.Patient, {Stand.Abgerechnet}, QDate(2026, 12, 1), Fehler);
        ASSERT_GT(Stand.Rechnung, 0) << Fehler.toStdString();
        Stand.Posten = Vorher.Posten(Stand.Patient, QStringLiteral("2.1"), 25);
    }
    void TearDown() override
    {
        // The window goes first, before the placement file is cleared and before the base TearDown
        // destroys the workstation whose module the window reads.
        Fenster.reset();
        SetPlacementSettingsFile(QString());
        ServerBridgeTest::TearDown();
    }

    TAbrechnungsstand Stand;
    std::unique_ptr<TfmRechnungswesen> Fenster;
};

class ServerBridgeAccountingTest : public ServerBridgeAccountingWindow,
                                   public ::testing::WithParamInterface<TAbrechnungsFall>
{
};

TEST_F(ServerBridgeAccountingWindow, TheNodeTheUserChoseStaysChosenWhenItsBranchIsReadAfresh)
{
    B->Bruecke->Install();
    Fenster = std::make_unique<TfmRechnungswesen>();
    const Rechnungsbaum::TBaum &Baum = Fenster->Knoten();
    // The user's choice: the invoice node made in SetUp.
    Fenster->SelectTreeNode(Baum.RechnungsKnoten(Stand.Rechnung));
    ASSERT_EQ(Fenster->RechnungsID(), Stand.Rechnung);

    TAbrechnungAmAnderenPlatz Anderer(*A);
    // Another invoice for the same patient, so the refreshed branch is the one holding the user's
    // choice.
    const int R = Anderer.Einzelrechnung(Stand.Patient, Anderer.Posten(Stand.Patient, QStringLiteral("4.1"), 30));
    ASSERT_TRUE(WaitUntil([&] { return Baum.RechnungsKnoten(R) != nullptr; }, EineSekunde));
    // The chosen node must be the same item before and after the branch is read again.
    EXPECT_EQ(Fenster->Baum()->currentItem(), Baum.RechnungsKnoten(Stand.Rechnung))
        << "the choice moved because another workstation made an invoice";
    EXPECT_EQ(Fenster->RechnungsID(), Stand.Rechnung);
}

TEST_P(ServerBridgeAccountingTest, TheTreeFollowsTheOtherWorkstationWithinASecond)
{
    B->Bruecke->Install();
    Fenster = std::make_unique<TfmRechnungswesen>();
    // The view is set before the tree is taken, so Knoten describes the nodes of this view.
    Fenster->SetAuswahl(GetParam().Auswahl);
    const Rechnungsbaum::TBaum &Baum = Fenster->Knoten();
    // Confirms the starting state is visible in this view: Offene shows the invoice, the other
    // views show the unbilled item.
    if (GetParam().Auswahl == Rechnungsbaum::TAuswahl::Offene)
        ASSERT_NE(Baum.RechnungsKnoten(Stand.Rechnung), nullptr);
    else
        ASSERT_NE(Baum.PositionsKnoten(Stand.Posten), nullptr);

    TAbrechnungAmAnderenPlatz Anderer(*A);
    const auto Gezeigt = GetParam().Aendern(Anderer, Stand, Baum);
    // The checker is asked again on each pass until it holds or a second has passed.
    EXPECT_TRUE(WaitUntil([&] { return Gezeigt(Baum); }, EineSekunde)) << "the tree did not follow within a second";
}

using Rechnungsbaum::TAuswahl;

INSTANTIATE_TEST_SUITE_P(
    Arbeitsplaetze, ServerBridgeAccountingTest,
    ::testing::Values(
        // An invoice made elsewhere for a patient who had no open invoice: the patient comes with it.
        TAbrechnungsFall{"OffeneGainsAnInvoiceOfAPatientNotShownYet", TAuswahl::Offene,
                         [](TAbrechnungAmAnderenPlatz &A, const TAbrechnungsstand &, const Rechnungsbaum::TBaum &) {
                             // A patient new to the server with an item of 60 billed at once, so
                             // the tree must add the patient along with the invoice.
                             const int P = A.A.NeuerPatient(QStringLiteral("Amsel"), QStringLiteral("Arne"));
                             const int R = A.Einzelrechnung(P, A.Posten(P, QStringLiteral("3.1"), 60));
                             return [P, R](const Rechnungsbaum::TBaum &Baum) {
                                 return Baum.RechnungsKnoten(R) && Baum.PatientKnoten(P);
                             };
                         }},
        TAbrechnungsFall{"OffeneGainsAnInvoiceOfAPatientShown", TAuswahl::Offene,
                         [](TAbrechnungAmAnderenPlatz &A, const TAbrechnungsstand &S, const Rechnungsbaum::TBaum &) {
                             // Bills the patient's unbilled item, adding a second open invoice
                             // under a patient already shown.
                             const int R = A.Einzelrechnung(S.Patient, S.Posten);
                             return [R](const Rechnungsbaum::TBaum &Baum) { return Baum.RechnungsKnoten(R) != nullptr; };
                         }},
        TAbrechnungsFall{"OffeneLosesAnInvoicePaidElsewhere", TAuswahl::Offene,
                         [](TAbrechnungAmAnderenPlatz &A, const TAbrechnungsstand &S, const Rechnungsbaum::TBaum &) {
                             A.Bezahlen(S.Rechnung, S.Patient);
                             return [S](const Rechnungsbaum::TBaum &Baum) {
                                 // Paying the only open invoice also removes the patient, who then
                                 // has no open invoice left.
                                 return !Baum.RechnungsKnoten(S.Rechnung) && !Baum.PatientKnoten(S.Patient);
                             };
                         }},
        // The cancelled invoice leaves, and its cancellation is no open invoice either.
        TAbrechnungsFall{"OffeneLosesAnInvoiceCancelledElsewhere", TAuswahl::Offene,
                         [](TAbrechnungAmAnderenPlatz &A, const TAbrechnungsstand &S, const Rechnungsbaum::TBaum &) {
                             const int Storno = A.Stornieren(S.Rechnung, S.Patient);
                             return [S, Storno](const Rechnungsbaum::TBaum &Baum) {
                                 // Neither the cancelled invoice nor its cancellation remains
                                 // under Offene.
                                 return !Baum.RechnungsKnoten(S.Rechnung) && !Baum.RechnungsKnoten(Storno);
                             };
                         }},
        TAbrechnungsFall{"OffeneLosesAnInvoiceDeletedElsewhere", TAuswahl::Offene,
                         [](TAbrechnungAmAnderenPlatz &A, const TAbrechnungsstand &S, const Rechnungsbaum::TBaum &) {
                             A.RechnungLoeschen(S.Rechnung, S.Patient);
                             return [S](const Rechnungsbaum::TBaum &Baum) { return !Baum.RechnungsKnoten(S.Rechnung); };
                         }},
        TAbrechnungsFall{"AusstehendeGainsAnItemOfAPatientNotShownYet", TAuswahl::Ausstehende,
                         [](TAbrechnungAmAnderenPlatz &A, const TAbrechnungsstand &, const Rechnungsbaum::TBaum &) {
                             // The new item belongs to a patient the tree did not show yet.
                             const int P = A.A.NeuerPatient(QStringLiteral("Amsel"), QStringLiteral("Arne"));
                             const int I = A.PostenMelden(P, QStringLiteral("3.1"), 60);
                             return [I](const Rechnungsbaum::TBaum &Baum) { return Baum.PositionsKnoten(I) != nullptr; };
                         }},
        // Billed elsewhere, the item is no longer offered for billing here: it became the invoice.
        TAbrechnungsFall{"AusstehendeTurnsTheItemBilledElsewhereIntoTheInvoice", TAuswahl::Ausstehende,
                         [](TAbrechnungAmAnderenPlatz &A, const TAbrechnungsstand &S, const Rechnungsbaum::TBaum &) {
                             const int R = A.Einzelrechnung(S.Patient, S.Posten);
                             return [S, R](const Rechnungsbaum::TBaum &Baum) {
                                 // The invoice appears and the item leaves the list awaiting
                                 // billing.
                                 return Baum.RechnungsKnoten(R) && !Baum.PositionsKnoten(S.Posten);
                             };
                         }},
        // An invoice made and deleted again elsewhere: it goes, its item is offered again.
        TAbrechnungsFall{"AusstehendeGivesBackTheItemOfAnInvoiceDeletedElsewhere", TAuswahl::Ausstehende,
                         [](TAbrechnungAmAnderenPlatz &A, const TAbrechnungsstand &S, const Rechnungsbaum::TBaum &Baum) {
                             const int R = A.Einzelrechnung(S.Patient, S.Posten);
                             // Waits for the invoice to show before deleting it, so the deletion
                             // is seen as a second change and not merged with the first.
                             EXPECT_TRUE(WaitUntil([&] { return Baum.RechnungsKnoten(R) && !Baum.PositionsKnoten(S.Posten); },
                                                   EineSekunde));
                             A.RechnungLoeschen(R, S.Patient);
                             return [S, R](const Rechnungsbaum::TBaum &Baum) {
                                 // After the deletion the invoice is gone and the released item is
                                 // offered again.
                                 return !Baum.RechnungsKnoten(R) && Baum.PositionsKnoten(S.Posten);
                             };
                         }},
        TAbrechnungsFall{"AusstehendeLosesAnItemDeletedElsewhere", TAuswahl::Ausstehende,
                         [](TAbrechnungAmAnderenPlatz &A, const TAbrechnungsstand &S, const Rechnungsbaum::TBaum &) {
                             // Deleted on the server before the announcement, so only the key can
                             // arrive.
                             A.A.Exec(QStringLiteral("DELETE FROM Rechnungspositionen WHERE PositionsID=:I"), {S.Posten});
                             TRechnungspositionsData D;
                             D.PositionsID = S.Posten;
                             D.PatientenID = S.Patient;
                             A.A.Melde(MK_RECHNUNGSPOSITIONSDATA, MA_DELETED, D);
                             return [S](const Rechnungsbaum::TBaum &Baum) { return !Baum.PositionsKnoten(S.Posten); };
                         }},
        // The patient's invoice deleted elsewhere: its item waits for billing again.
        TAbrechnungsFall{"AusgewaehlteGivesBackTheItemOfAnInvoiceDeletedElsewhere", TAuswahl::Ausgewaehlte,
                         [](TAbrechnungAmAnderenPlatz &A, const TAbrechnungsstand &S, const Rechnungsbaum::TBaum &Baum) {
                             // The view must show the invoice before it is deleted, or its leaving
                             // would prove nothing.
                             EXPECT_NE(Baum.RechnungsKnoten(S.Rechnung), nullptr);
                             A.RechnungLoeschen(S.Rechnung, S.Patient);
                             return [S](const Rechnungsbaum::TBaum &Baum) {
                                 // The item freed by the deletion is the one that was billed in
                                 // SetUp.
                                 return !Baum.RechnungsKnoten(S.Rechnung) && Baum.PositionsKnoten(S.Abgerechnet);
                             };
                         }},
        TAbrechnungsFall{"AusgewaehlteGainsAnInvoiceOfTheChosenPatient", TAuswahl::Ausgewaehlte,
                         [](TAbrechnungAmAnderenPlatz &A, const TAbrechnungsstand &S, const Rechnungsbaum::TBaum &) {
                             // The unbilled item turns into an invoice of the chosen patient.
                             const int R = A.Einzelrechnung(S.Patient, S.Posten);
                             return [S, R](const Rechnungsbaum::TBaum &Baum) {
                                 return Baum.RechnungsKnoten(R) && !Baum.PositionsKnoten(S.Posten);
                             };
                         }}),
    KeloTest::PrintedName());

// --- options stored at a workstation ----------------------------------------------------------

// Each workstation with its options store, as the program has it; the
// practice has one option the cases store.
class ServerBridgeOptionsTest : public ServerBridgeTest
{
protected:
    void SetUp() override
    {
        // Same early return as the accounting fixture when the base SetUp skipped or failed.
        ServerBridgeTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The option row exists before either store is made, so both stores see it on their first
        // read.
        A->Exec(QStringLiteral("INSERT INTO Optionen (Name, Type, Value) VALUES (:N, :T, :V)"),
                {QStringLiteral("Praxisname"), QStringLiteral("TEdit"), QStringLiteral("Praxis am Markt")});
        OptionenA = std::make_unique<TdmKeloOptions>(*A->Daten);
        OptionenB = std::make_unique<TdmKeloOptions>(*B->Daten);
        // Each bridge is given its own workstation's store, so option announcements reach that
        // store.
        A->Bruecke->SetOptions(OptionenA.get());
        B->Bruecke->SetOptions(OptionenB.get());
        // Retries after 50 ms, so a reconnect happens well within the waits of the loss case.
        B->Bruecke->SetRetryInterval(50);
    }
    void TearDown() override
    {
        // The stores go first; the workstations and their bridges follow in the base TearDown.
        OptionenB.reset();
        OptionenA.reset();
        ServerBridgeTest::TearDown();
    }

public:
    // Reads the option as text; this is the read whose statement count the cases compare.
    QString Praxisname(TdmKeloOptions &Optionen) { return Optionen.Option(QStringLiteral("Praxisname")).toString(); }
    // Public accessors for the case lambdas, which receive only the fixture.
    TdmKeloOptions &OptionenVonA() { return *OptionenA; }
    TdmKeloOptions &OptionenVonB() { return *OptionenB; }
    TServerBridge &BrueckeVonB() { return *B->Bruecke; }

protected:
    std::unique_ptr<TdmKeloOptions> OptionenA;
    std::unique_ptr<TdmKeloOptions> OptionenB;
};

struct TOptionCase
{
    // The case name for gtest's output.
    const char *Name;
    // Happens after workstation B read the option; gives the value B's next read must show.
    std::function<QString(ServerBridgeOptionsTest &)> Between;
    // Whether B's next read is answered from memory, without a statement to the server.
    bool FromMemory;
};

void PrintTo(const TOptionCase &Case, std::ostream *Out)
{
    *Out << Case.Name;
}

class ServerBridgeOptionsCases : public ServerBridgeOptionsTest, public ::testing::WithParamInterface<TOptionCase>
{
};

TEST_P(ServerBridgeOptionsCases, WorkstationBShowsTheStoredValue)
{
    // The first read, which later reads may answer from memory.
    ASSERT_EQ(Praxisname(*OptionenB), QStringLiteral("Praxis am Markt"));
    const QString Erwartet = GetParam().Between(*this);
    if (GetParam().FromMemory) {
        // The process-wide statement counter before the read; an unchanged count after it shows
        // the value came from memory.
        const qint64 Vorher = TPgSession::statementsSentByProcess();
        EXPECT_EQ(Praxisname(*OptionenB), Erwartet);
        EXPECT_EQ(TPgSession::statementsSentByProcess(), Vorher);
        return;
    }
    // Another workstation's value arrives with its announcement.
    EXPECT_TRUE(WaitUntil([&] { return Praxisname(*OptionenB) == Erwartet; }, EineSekunde))
        << Praxisname(*OptionenB).toStdString();
    // No dialog was shown while the value was being read and stored.
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(' ').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ServerBridgeOptionsCases,
    ::testing::Values(
        TOptionCase{"NothingStored", [](ServerBridgeOptionsTest &) { return QStringLiteral("Praxis am Markt"); }, true},
        TOptionCase{"StoredAtBItself",
                    [](ServerBridgeOptionsTest &T) {
                        // Stored through B's own store; B must show it on the next read.
                        T.OptionenVonB().SetOption(QStringLiteral("Praxisname"), QStringLiteral("Praxis B"));
                        return QStringLiteral("Praxis B");
                    },
                    false},
        TOptionCase{"StoredAtTheOtherWorkstation",
                    [](ServerBridgeOptionsTest &T) {
                        T.OptionenVonA().SetOption(QStringLiteral("Praxisname"), QStringLiteral("Praxis A"));
                        return QStringLiteral("Praxis A");
                    },
                    false},
        // Nothing is heard while the connection is out; afterwards the
        // value stored meanwhile is read afresh.
        TOptionCase{"StoredAtTheOtherWorkstationWhileTheConnectionWasLost",
                    [](ServerBridgeOptionsTest &T) {
                        // Ends the session that the bridge listens on; the bridge must notice this
                        // and retry.
                        TServerBridge &Bruecke = T.BrueckeVonB();
                        BeendeSitzung(Bruecke.Listener().BackendPid());
                        EXPECT_TRUE(WaitUntil([&] { return Bruecke.Interrupted(); }, Grosszuegig));
                        // While interrupted, the store must not claim to hear changes, so its
                        // reads cannot trust memory.
                        EXPECT_FALSE(T.OptionenVonB().ChangesHeard());
                        // Stored during the outage, with no announcement reaching B.
                        T.OptionenVonA().SetOption(QStringLiteral("Praxisname"), QStringLiteral("Praxis neu"));
                        EXPECT_TRUE(WaitUntil([&] { return !Bruecke.Interrupted(); }, Grosszuegig));
                        // Hearing again; the value stored meanwhile must still be read, which the
                        // returned value checks.
                        EXPECT_TRUE(T.OptionenVonB().ChangesHeard());
                        return QStringLiteral("Praxis neu");
                    },
                    false}),
    KeloTest::PrintedName());

// The program makes a new bridge when it connects again; one bridge that
// goes never leaves the store deaf while another still hears.
TEST_F(ServerBridgeOptionsTest, ABridgeThatGoesLeavesTheOtherOneHearing)
{
    {
        // A second bridge on the same module and store, as when the program connects again.
        TServerBridge Zweite(*B->Daten);
        Zweite.SetOptions(OptionenB.get());
        Zweite.Open(Praxis);
        // Right after Open the store hears changes.
        EXPECT_TRUE(OptionenB->ChangesHeard());
    }
    // When the second bridge goes, the first one still listens, so the store must go on hearing.
    EXPECT_TRUE(OptionenB->ChangesHeard());
    ASSERT_EQ(Praxisname(*OptionenB), QStringLiteral("Praxis am Markt"));
    // Reading a second time sends no statement, so the store still answers from memory.
    const qint64 Vorher = TPgSession::statementsSentByProcess();
    EXPECT_EQ(Praxisname(*OptionenB), QStringLiteral("Praxis am Markt"));
    EXPECT_EQ(TPgSession::statementsSentByProcess(), Vorher);
    // With B's own bridge gone no bridge listens, so the store must stop relying on memory.
    B->Bruecke.reset();
    EXPECT_FALSE(OptionenB->ChangesHeard());
}

// --- a lost connection ----------------------------------------------------------------------------

// Counts how often it was told to show its data afresh.
class TNeuLader : public TKeloForm
{
public:
    // A window with no parent whose reloads are counted through RefreshData.
    TNeuLader() : TKeloForm(nullptr) {}
    // Each call to show the data afresh adds one.
    void RefreshData() override { ++Geladen; }
    int Geladen = 0;
};

TEST_F(ServerBridgeTest, TheStatusBarSaysTheConnectionIsLostAndBackAndTheWindowsReload)
{
    TfmAnwendung Hauptfenster;
    TNeuLader Fenster;
    B->Bruecke->SetRetryInterval(50);
    // A raw pointer is kept before ownership moves to the main window; it stays valid as long as
    // Hauptfenster lives.
    TServerBridge *Bruecke = B->Bruecke.get();
    Hauptfenster.SetServerBridge(std::move(B->Bruecke));
    // Installed after the main window owns the bridge.
    Bruecke->Install();
    // An empty label means connected with nothing to report.
    EXPECT_TRUE(Hauptfenster.serverLabel()->text().isEmpty());

    // Ends the listener session only; the data connection keeps working.
    BeendeSitzung(Bruecke->Listener().BackendPid());
    ASSERT_TRUE(WaitUntil([&] { return Hauptfenster.serverLabel()->text() == TServerBridge::TextUnterbrochen(); },
                          Grosszuegig))
        << Hauptfenster.serverLabel()->text().toStdString();
    // The exact status text is pinned here, with its en dash and ellipsis.
    EXPECT_EQ(TServerBridge::TextUnterbrochen(), QStringLiteral("Verbindung zum Praxisserver unterbrochen \u2013 neuer Versuch \u2026"));
    ASSERT_TRUE(WaitUntil([&] { return Hauptfenster.serverLabel()->text() == TServerBridge::TextWiederhergestellt(); },
                          Grosszuegig))
        << Hauptfenster.serverLabel()->text().toStdString();
    EXPECT_FALSE(Bruecke->Interrupted());
    // Exactly one reload after the connection returned, since changes made in between were never
    // heard.
    EXPECT_EQ(Fenster.Geladen, 1) << "what was missed meanwhile must be shown afresh";
    EXPECT_TRUE(Messages.isEmpty()) << "nothing was lost, so nothing to say: " << Messages.join(' ').toStdString();

    // Listening again: a change of the other workstation arrives.
    int Angekommen = 0;
    // Connected only after the reconnect, so the count covers only what arrives on the new
    // session.
    QObject::connect(Bruecke, &TServerBridge::Delivered, [&] { ++Angekommen; });
    TPatientenData D{A->NeuerPatient(QStringLiteral("Wieder"), QStringLiteral("Da")), {}, {}, 0};
    A->Melde(MK_PATIENTENDATA, MA_INSERTED, D);
    EXPECT_TRUE(WaitUntil([&] { return Angekommen == 1; }, EineSekunde));
}

// A short outage of the server must not move the treatment room to another
// patient: the tree is read afresh (what was missed shows), the patient the
// user chose stays chosen.
TEST_F(ServerBridgeTest, AfterTheOutageThePatientTreeShowsWhatWasMissedAndKeepsTheUsersPatient)
{
    // Three patients, so the chosen one sits between others and a jump to the first or last would
    // show.
    B->NeuerPatient(QStringLiteral("Adler"), QStringLiteral("Anton"));
    const int Berg = B->NeuerPatient(QStringLiteral("Berg"), QStringLiteral("Bea"));
    B->NeuerPatient(QStringLiteral("Chen"), QStringLiteral("Carl"));
    TfmAnwendung Hauptfenster;
    B->Bruecke->SetRetryInterval(50);
    TServerBridge *Bruecke = B->Bruecke.get();
    Hauptfenster.SetServerBridge(std::move(B->Bruecke));
    Bruecke->Install();
    TfmPatienten Fenster(nullptr, B->Dir.filePath(QStringLiteral("Lesezeichen.ini")));
    Fenster.resize(900, 600);
    Fenster.show();
    // The click below needs a visible, exposed window to land on the item.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Fenster));
    QTreeWidget *Tree = Fenster.PatientenTree();
    // The node is looked up by key, not by position.
    QTreeWidgetItem *Gewaehlt = Fenster.PatientNode(Berg);
    ASSERT_NE(Gewaehlt, nullptr);
    Tree->scrollToItem(Gewaehlt);
    // Clicked in the middle of its visible rectangle, as a user would choose it.
    QTest::mouseClick(Tree->viewport(), Qt::LeftButton, {}, Tree->visualItemRect(Gewaehlt).center());
    ASSERT_EQ(Fenster.PatientenID(), Berg);

    BeendeSitzung(Bruecke->Listener().BackendPid());
    ASSERT_TRUE(WaitUntil([&] { return Hauptfenster.serverLabel()->text() == TServerBridge::TextUnterbrochen(); },
                          Grosszuegig));
    // Stored at the reception meanwhile, and never heard here.
    A->NeuerPatient(QStringLiteral("Dorn"), QStringLiteral("Dora"));
    ASSERT_TRUE(WaitUntil([&] { return Hauptfenster.serverLabel()->text() == TServerBridge::TextWiederhergestellt(); },
                          Grosszuegig));
    EXPECT_TRUE(TreeTexts(Tree).contains(QStringLiteral("Dorn, Dora"))) << TreeTexts(Tree).join(QStringLiteral("; ")).toStdString();
    ASSERT_NE(Tree->currentItem(), nullptr);
    // The current item's text is the chosen patient's, which shows the selection survived the
    // reload.
    EXPECT_EQ(Tree->currentItem()->text(0).toStdString(), "Berg, Bea");
    EXPECT_EQ(Fenster.PatientenID(), Berg);
}

TEST_F(ServerBridgeTest, AChangeLostWithTheConnectionIsSaidAndTheConnectionWorksAgain)
{
    TfmAnwendung Hauptfenster;
    B->Bruecke->SetRetryInterval(50);
    TServerBridge *Bruecke = B->Bruecke.get();
    Hauptfenster.SetServerBridge(std::move(B->Bruecke));
    TADOConnection &Daten = B->Daten->ADOCKeloDaten();
    // An open transaction on B's data connection with an uncommitted insert, which the server
    // restart will cut off.
    Daten.BeginTrans();
    B->NeuerPatient(QStringLiteral("Halb"), QStringLiteral("Hanna"));

    // The server restarts: every session of the workstation ends.
    BeendeSitzung(Daten.Server().backendPid());
    BeendeSitzung(Bruecke->Listener().BackendPid());
    // The status bar only says the connection is back after both sessions were restored.
    ASSERT_TRUE(WaitUntil([&] { return Hauptfenster.serverLabel()->text() == TServerBridge::TextWiederhergestellt(); },
                          Grosszuegig))
        << Hauptfenster.serverLabel()->text().toStdString();
    // Exactly one dialog, telling that a change was lost; only two words of it are checked.
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].contains(QStringLiteral("verloren"))) << Messages[0].toStdString();
    EXPECT_TRUE(Messages[0].contains(QStringLiteral("Praxisdaten"))) << Messages[0].toStdString();
    // The connection no longer counts as being in a transaction after it was restored.
    EXPECT_FALSE(Daten.InTransaction());
    // A, on its own session, sees no patient at all, so the uncommitted insert is not on the
    // server.
    EXPECT_EQ(A->Letzte(QStringLiteral("Patienten"), QStringLiteral("PatientenID")), 0) << "the server kept half a change";
    // B can store again on the restored connection.
    EXPECT_GT(B->NeuerPatient(QStringLiteral("Ganz"), QStringLiteral("Gustav")), 0);
}

} // namespace

// --- a backup restored at another workstation ----------------------------------------------------

// The reception restores yesterday's backup onto the server: the treatment
// room is told in its status bar and its patient tree shows the practice as
// restored, read through the connection it had.
TEST_F(ServerBridgeTest, ARestoreAtAnotherWorkstationIsSaidAndThePatientTreeShowsTheRestoredPractice)
{
    B->NeuerPatient(QStringLiteral("Adler"), QStringLiteral("Anton"));
    TfmAnwendung Hauptfenster;
    // Kept before the main window takes ownership; it stays valid while Hauptfenster lives.
    TServerBridge *Bruecke = B->Bruecke.get();
    Hauptfenster.SetServerBridge(std::move(B->Bruecke));
    Bruecke->Install();
    TfmPatienten Fenster(nullptr, B->Dir.filePath(QStringLiteral("Lesezeichen.ini")));
    QTreeWidget *Tree = Fenster.PatientenTree();
    ASSERT_TRUE(TreeTexts(Tree).contains(QStringLiteral("Adler, Anton")));

    // The backup holds the practice as it began, before the patient was entered.
    TADOConnection Wiederherstellung;
    Wiederherstellung.OpenServer(Praxis, QString());
    // Replaces the practice with the empty databases made in SetUp, from before any patient was
    // stored.
    Praxisumzug::PraxisErsetzen(Vorlage.filePath(QStringLiteral("Daten")), Wiederherstellung);
    Wiederherstellung.Close();

    // The status bar must report the replaced practice within a second.
    ASSERT_TRUE(WaitUntil([&] { return Hauptfenster.serverLabel()->text() == TServerBridge::TextPraxisErsetzt(); },
                          EineSekunde))
        << Hauptfenster.serverLabel()->text().toStdString();
    // The tree now holds the restored practice, read through B's existing connection.
    EXPECT_FALSE(TreeTexts(Tree).contains(QStringLiteral("Adler, Anton")))
        << TreeTexts(Tree).join(QStringLiteral("; ")).toStdString();
    // A restore is not a lost connection; the bridge stays uninterrupted.
    EXPECT_FALSE(Bruecke->Interrupted());
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(' ').toStdString();

    // The workstation goes on working on the restored practice.
    const int Neu = A->NeuerPatient(QStringLiteral("Berg"), QStringLiteral("Bea"));
    TPatientenData D{Neu, {}, {}, 0};
    A->Melde(MK_PATIENTENDATA, MA_INSERTED, D);
    EXPECT_TRUE(WaitUntil([&] { return TreeTexts(Tree).contains(QStringLiteral("Berg, Bea")); }, EineSekunde))
        << TreeTexts(Tree).join(QStringLiteral("; ")).toStdString();
}
