// Two workstations booking invoices on one practice server at the same
// moment: two processes (parallel_invoices_child) create 1,000 invoices
// together from the same unbilled items. No number is given twice, the
// numbers run on without a gap as on one workstation, no item lands on two
// invoices, and each invoice's amount is the sum of its items.
#include "core/ADOConnection.h"
#include "core/ADOQuery.h"
#include "core/DatabaseError.h"
#include "core/Field.h"
#include "core/PgSchema.h"

#include <QProcess>
#include <QSet>
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "tests/support/PgTestServer.h"

namespace {

// 40 patients × 60 items gives 2400 unbilled items.
constexpr int Patients = 40;
constexpr int ItemsPerPatient = 60;
// Two workstations × 500 give 1000 invoices, numbered 1 to 1000.
constexpr int InvoicesPerWorkstation = 500;

class ParallelInvoices : public ::testing::Test
{
protected:
    // Skipped when no PostgreSQL test server is available. Otherwise each test gets a fresh
    // schema, created over an admin connection and then opened as the data connection.
    void SetUp() override
    {
        PgTestServer &server = PgTestServer::Instance();
        if (!server.Available())
            GTEST_SKIP() << server.SkipReason().toStdString();
        schema = server.NewSchemaName();
        TADOConnection admin;
        admin.OpenServer(server.Settings(), QString());
        PgSchema::createDatabase(admin, KeloSchema::TDatabaseKind::Data, schema, "KELODATA.DB");
        daten.OpenServer(server.Settings(), schema);
        Fill();
    }

    // The schema is empty when SetUp skipped before naming one. A failing DROP is swallowed so it
    // cannot hide the test's result.
    void TearDown() override
    {
        daten.Close();
        if (schema.isEmpty())
            return;
        try {
            TADOConnection admin;
            admin.OpenServer(PgTestServer::Instance().Settings(), QString());
            admin.ExecuteScript(QStringLiteral("DROP SCHEMA ") + schema + QStringLiteral(" CASCADE"));
        } catch (const EDatabaseError &) {
        }
    }

    // Patients with unbilled items of amounts in quarters of a euro, so that
    // every sum is exact.
    void Fill()
    {
        TADOQuery patient(&daten);
        patient.SetSQL(QStringLiteral("INSERT INTO Patienten (Nachname, Vorname) VALUES (:Nachname, :Vorname)"));
        TADOQuery item(&daten);
        item.SetSQL(QStringLiteral("INSERT INTO Rechnungspositionen (PatientenID, KostenartengliederungsID, Datum, "
                                   "Beschreibung, Faktor, Betrag, MwSt) VALUES (:PatientenID, 1, :Datum, :Beschreibung, "
                                   "1, :Betrag, 0)"));
        // All 2400 inserts go into one transaction.
        daten.BeginTrans();
        for (int p = 1; p <= Patients; ++p) {
            patient.ParamByName("Nachname").SetValue(QStringLiteral("Patient%1").arg(p));
            patient.ParamByName("Vorname").SetValue(QStringLiteral("Anna"));
            patient.ExecSQL();
            const qint64 id = patient.LastInsertId();
            for (int i = 0; i < ItemsPerPatient; ++i) {
                item.ParamByName("PatientenID").SetValue(id);
                // Item dates are spread over 30 days from 1 November.
                item.ParamByName("Datum").SetValue(QDate(2026, 11, 1).addDays(i % 30));
                item.ParamByName("Beschreibung").SetValue(QStringLiteral("Behandlung %1").arg(i));
                // Worked example: 5 + 0.25 × ((p·7 + i·3) mod 40) ranges from 5.00 to 14.75. For p
                // = 1, i = 0 it is 6.75. Quarters are exact in binary floating point.
                item.ParamByName("Betrag").SetValue(5.0 + 0.25 * ((p * 7 + i * 3) % 40));
                item.ExecSQL();
            }
        }
        daten.CommitTrans();
    }

    // Returns the first column of each row as text.
    QStringList Column(const QString &sql)
    {
        TADOQuery query(&daten);
        query.SetSQL(sql);
        query.Open();
        QStringList values;
        for (; !query.Eof(); query.Next())
            values << query.Fields(0)->AsString();
        return values;
    }

    QString schema;
    TADOConnection daten;
};

TEST_F(ParallelInvoices, TwoWorkstationsNeverShareANumberOrAnItem)
{
    const TServerSettings settings = PgTestServer::Instance().Settings();
    // Arguments per child: host, port, database, user, schema, invoice count and a seed of "1" or
    // "2".
    std::vector<std::unique_ptr<QProcess>> workstations;
    for (const char *seed : {"1", "2"}) {
        auto process = std::make_unique<QProcess>();
        process->setProgram(QStringLiteral(PARALLEL_INVOICES_CHILD));
        process->setArguments({settings.host, QString::number(settings.port), settings.database, settings.user, schema,
                               QString::number(InvoicesPerWorkstation), QLatin1String(seed)});
        workstations.push_back(std::move(process));
    }
    // Both processes are started before either is waited for, so their bookings overlap.
    for (auto &process : workstations)
        process->start();
    // Booked by each workstation as it reported: invoice → items.
    std::map<int, QStringList> claimed;
    for (auto &process : workstations) {
        // Waits at most 600000 ms, that is ten minutes, per workstation.
        ASSERT_TRUE(process->waitForFinished(600000)) << "a workstation did not finish";
        EXPECT_EQ(process->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process->exitCode(), 0) << process->readAllStandardError().toStdString();
        // Each output line is read as "invoice ID:item ID,item ID,…".
        const QStringList lines = QString::fromUtf8(process->readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        EXPECT_EQ(lines.size(), InvoicesPerWorkstation);
        for (const QString &line : lines) {
            const int id = line.section(QLatin1Char(':'), 0, 0).toInt();
            // An invoice ID reported by both children is an error.
            EXPECT_FALSE(claimed.count(id)) << "invoice " << id << " reported by both workstations";
            claimed[id] = line.section(QLatin1Char(':'), 1).split(QLatin1Char(','));
        }
    }
    ASSERT_EQ(claimed.size(), size_t(2 * InvoicesPerWorkstation));

    // Every number once, and together exactly the numbers one workstation
    // would have given: 1 … 1000.
    EXPECT_EQ(Column("SELECT Rechnungsnummer FROM Rechnungen GROUP BY Rechnungsnummer HAVING Count(*) > 1")
                  .join(QStringLiteral(", "))
                  .toStdString(),
              "")
        << "numbers given twice";
    // Numbers are parsed as integers and must cover 1 to 1000 with no gap.
    QSet<int> numbers;
    for (const QString &number : Column("SELECT Rechnungsnummer FROM Rechnungen"))
        numbers.insert(number.toInt());
    QStringList missing;
    for (int n = 1; n <= 2 * InvoicesPerWorkstation; ++n)
        if (!numbers.contains(n))
            missing << QString::number(n);
    EXPECT_EQ(missing.join(QStringLiteral(", ")).toStdString(), "") << "numbers missing";

    // Each item on at most one invoice: the one whose booking reported it.
    QSet<QString> seen;
    // No item ID may appear in two reports.
    for (const auto &[id, items] : claimed)
        for (const QString &item : items) {
            EXPECT_FALSE(seen.contains(item)) << "item " << item.toStdString() << " booked twice";
            seen.insert(item);
        }
    TADOQuery billed(&daten);
    billed.SetSQL(QStringLiteral("SELECT PositionsID, RechnungsID FROM Rechnungspositionen WHERE RechnungsID Is Not Null"));
    billed.Open();
    std::map<int, int> invoiceOf;
    for (; !billed.Eof(); billed.Next())
        invoiceOf[billed.Fields(0)->AsInteger()] = billed.Fields(1)->AsInteger();
    // Equal counts mean no item was billed without being reported by some booking.
    EXPECT_EQ(invoiceOf.size(), size_t(seen.size()));
    for (const auto &[id, items] : claimed)
        for (const QString &item : items)
            EXPECT_EQ(invoiceOf[item.toInt()], id) << "item " << item.toStdString();

    // The stored amount of each invoice is the sum of its items, to the cent.
    TADOQuery sums(&daten);
    // The stored Betrag is compared with Σ Faktor × Betrag of the invoice's items, both rounded to
    // whole cents.
    sums.SetSQL(QStringLiteral("SELECT Rechnungen.RechnungsID, Rechnungen.Betrag, "
                               "(SELECT Sum(Rechnungspositionen.Faktor * Rechnungspositionen.Betrag) FROM Rechnungspositionen "
                               "WHERE Rechnungspositionen.RechnungsID = Rechnungen.RechnungsID) AS Positionssumme "
                               "FROM Rechnungen"));
    sums.Open();
    int checked = 0;
    for (; !sums.Eof(); sums.Next(), ++checked)
        EXPECT_EQ(std::lround(sums.Fields(1)->AsFloat() * 100), std::lround(sums.Fields(2)->AsFloat() * 100))
            << "invoice " << sums.Fields(0)->AsInteger();
    // Every invoice row must have been compared, 1000 in all.
    EXPECT_EQ(checked, 2 * InvoicesPerWorkstation);
}

} // namespace
