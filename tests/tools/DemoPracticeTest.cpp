// A small demo practice, checked against the rules the program's windows
// rely on: every reference names an existing row, every billing item bills
// exactly one object, Referenziert tells the truth, invoices add up.

#include "tests/tools/DemoPracticeFixture.h"
#include "billing/rules/Rechnungssummen.h"
#include "core/KeloDateTime.h"
#include "tools/demodata/InvoiceNumber.h"
#include "tools/demodata/StoredSelection.h"

#include <cmath>
#include <set>

namespace {

// Seed 7, 30 patients, starting 1 Mar 2025.
const TDemoOptions SmallPractice{7, 30, QDate(2025, 3, 1)};

class DemoPractice : public ::testing::Test
{
protected:
    // The practice is generated once per suite and shared by its tests, so the tests only read it.
    // The language file is attached to the data connection so that a single query can join tables
    // of both files.
    static void SetUpTestSuite()
    {
        copy = new TStandarddatenCopy;
        // KELO_STANDARDDATEN_DIR is a string literal, so it joins the message text by literal
        // concatenation.
        ASSERT_TRUE(copy->valid()) << "Standarddaten fehlen: " KELO_STANDARDDATEN_DIR;
        summary = generateDemo(*copy, SmallPractice);
        data = new TADOConnection;
        data->Open(copy->dataFile());
        // The returned alias qualifies the language file's tables in queries, as in
        // "%1.Kostenarten" in the rules below.
        lng = data->AttachDatabase(copy->languageFile());
    }
    static void TearDownTestSuite()
    {
        // The connection is deleted before the copy, whose destructor removes the file it has
        // open.
        delete data;
        delete copy;
        data = nullptr;
        copy = nullptr;
    }

    static TStandarddatenCopy *copy;
    static TADOConnection *data;
    static QString lng;  // alias of the attached language file
    static TDemoSummary summary;
};

TStandarddatenCopy *DemoPractice::copy = nullptr;
TADOConnection *DemoPractice::data = nullptr;
QString DemoPractice::lng;
TDemoSummary DemoPractice::summary;

TEST_F(DemoPractice, WritesEveryKindOfRecord)
{
    // Both the table count and the summary must equal the 30 patients asked for. The last three
    // checks tie the summary to the rows actually written.
    EXPECT_EQ(queryNumber(*data, "SELECT Count(*) FROM Patienten"), 30);
    EXPECT_EQ(summary.patients, 30);
    EXPECT_GT(summary.appointments, 30);
    EXPECT_GT(summary.interviews, 0);
    EXPECT_GT(summary.findings, 0);
    EXPECT_GT(summary.treatments, 0);
    // More points than treatments means at least one treatment has several points.
    EXPECT_GT(summary.treatmentPoints, summary.treatments);
    EXPECT_GT(summary.items, 0);
    EXPECT_GT(summary.paidInvoices, 0);
    EXPECT_GT(summary.openInvoices, 0);
    EXPECT_GT(summary.remindedInvoices, 0);
    EXPECT_EQ(queryNumber(*data, "SELECT Count(*) FROM Einzeltermine"), summary.appointments);
    EXPECT_EQ(queryNumber(*data, "SELECT Count(*) FROM Rechnungen"), summary.invoices);
    EXPECT_EQ(queryNumber(*data, "SELECT Count(*) FROM Rechnungspositionen"), summary.items);
}

// A rule of the practice data as a query that counts the rows breaking it.
struct TRule
{
    // Used as the test name, so each name must be unique and a valid gtest name.
    const char *name;
    const char *violations;  // "%1" stands for the attached language file
};

// This suite inherits the static SetUpTestSuite, so it generates its own practice from the same
// options before its rules run.
class DemoPracticeRule : public DemoPractice, public ::testing::WithParamInterface<TRule>
{
};

TEST_P(DemoPracticeRule, HoldsForEveryRow)
{
    // Only rules that name the language file contain "%1", and each occurrence becomes the alias.
    // Skipping arg() when there is no placeholder avoids Qt's warning about a missing argument.
    QString sql = QString::fromUtf8(GetParam().violations);
    if (sql.contains(QLatin1String("%1")))
        sql = sql.arg(lng);
    // The failure message carries the rule name and the final SQL, so the query can be rerun by
    // hand.
    EXPECT_EQ(queryNumber(*data, sql), 0) << GetParam().name << ": " << sql.toStdString();
}

// Each entry counts the rows that break its rule, and the rule holds when the count is 0.
// ExactlyOneLinkPerItem adds SQLite's 0/1 comparison results. ItemCostTypeAppliesToItsObject reads
// character 1 to 4 of KostenartTyp for an interview, treatment, appointment or patient item, and
// needs '1' there. Referenziert must be 1 for an interview plus 2 for a treatment, so a row with
// both holds 3. Bit 0 of Flag must be set under interviews, and bit 1 under treatments. The
// One...Per... rules look for duplicate groups.
const TRule Rules[] = {
    {"ExactlyOneLinkPerItem",
     "SELECT Count(*) FROM Rechnungspositionen WHERE (BefragungsID IS NOT NULL) + (BehandlungsID IS NOT NULL) + "
     "(EinzelterminID IS NOT NULL) + (PatientenID IS NOT NULL) <> 1"},
    {"ItemInterviewExists",
     "SELECT Count(*) FROM Rechnungspositionen WHERE BefragungsID IS NOT NULL AND BefragungsID NOT IN (SELECT BefragungsID FROM Befragungen)"},
    {"ItemTreatmentExists",
     "SELECT Count(*) FROM Rechnungspositionen WHERE BehandlungsID IS NOT NULL AND BehandlungsID NOT IN (SELECT BehandlungsID FROM Behandlungen)"},
    {"ItemAppointmentExists",
     "SELECT Count(*) FROM Rechnungspositionen WHERE EinzelterminID IS NOT NULL AND EinzelterminID NOT IN (SELECT EinzelterminID FROM Einzeltermine)"},
    {"ItemPatientExists",
     "SELECT Count(*) FROM Rechnungspositionen WHERE PatientenID IS NOT NULL AND PatientenID NOT IN (SELECT PatientenID FROM Patienten)"},
    {"ItemInvoiceExists",
     "SELECT Count(*) FROM Rechnungspositionen WHERE RechnungsID IS NOT NULL AND RechnungsID NOT IN (SELECT RechnungsID FROM Rechnungen)"},
    {"ItemCategoryExists",
     "SELECT Count(*) FROM Rechnungspositionen WHERE KostenartengliederungsID NOT IN (SELECT KostenartengliederungsID FROM %1.Kostenartengliederung)"},
    {"ItemCodeIsACostType", "SELECT Count(*) FROM Rechnungspositionen WHERE Verweis NOT IN (SELECT Verweis FROM %1.Kostenarten)"},
    // The patient's billing factor multiplies fees, never the quantity of
    // goods: an item of a "Menge" category keeps its cost type's quantity and price.
    {"GoodsKeepQuantityAndPrice",
     "SELECT Count(*) FROM Rechnungspositionen P JOIN %1.Kostenarten K ON K.Verweis = P.Verweis "
     "JOIN %1.Kostenartengliederung G ON G.KostenartengliederungsID = K.KostenartengliederungsID "
     "JOIN %1.Kostenartenkategorien C ON C.KategorieID = G.KategorieID "
     "WHERE C.Faktorbezeichner = 'Menge' AND (P.Faktor <> K.Faktor OR P.Betrag <> K.Betrag)"},
    {"ItemCostTypeAppliesToItsObject",
     "SELECT Count(*) FROM Rechnungspositionen P WHERE NOT EXISTS (SELECT 1 FROM %1.Kostenarten K WHERE K.Verweis = P.Verweis AND "
     "substr(K.KostenartTyp, CASE WHEN P.BefragungsID IS NOT NULL THEN 1 WHEN P.BehandlungsID IS NOT NULL THEN 2 "
     "WHEN P.EinzelterminID IS NOT NULL THEN 3 ELSE 4 END, 1) = '1')"},
    {"InvoiceItemsBelongToTheInvoicePatient",
     "SELECT Count(*) FROM Rechnungspositionen P JOIN Rechnungen R ON R.RechnungsID = P.RechnungsID "
     "LEFT JOIN Befragungen B ON B.BefragungsID = P.BefragungsID LEFT JOIN Behandlungen H ON H.BehandlungsID = P.BehandlungsID "
     "LEFT JOIN Einzeltermine T ON T.EinzelterminID = coalesce(P.EinzelterminID, B.EinzelterminID, H.EinzelterminID) "
     "WHERE coalesce(P.PatientenID, T.PatientenID) <> R.PatientenID"},
    {"AppointmentPatientExists",
     "SELECT Count(*) FROM Einzeltermine WHERE PatientenID IS NOT NULL AND PatientenID NOT IN (SELECT PatientenID FROM Patienten)"},
    {"AppointmentEndsAfterItBegins", "SELECT Count(*) FROM Einzeltermine WHERE EndDatum <> BeginnDatum OR EndUhrzeit <= BeginnUhrzeit"},
    {"ReferenziertMatchesInterviewsAndTreatments",
     "SELECT Count(*) FROM Einzeltermine T WHERE T.Referenziert <> "
     "(CASE WHEN EXISTS (SELECT 1 FROM Befragungen B WHERE B.EinzelterminID = T.EinzelterminID) THEN 1 ELSE 0 END) + "
     "(CASE WHEN EXISTS (SELECT 1 FROM Behandlungen H WHERE H.EinzelterminID = T.EinzelterminID) THEN 2 ELSE 0 END)"},
    {"InterviewsOnDiagnosisAppointments",
     "SELECT Count(*) FROM Befragungen B JOIN Einzeltermine T ON T.EinzelterminID = B.EinzelterminID WHERE T.Flag % 2 = 0"},
    {"TreatmentsOnTherapyAppointments",
     "SELECT Count(*) FROM Behandlungen H JOIN Einzeltermine T ON T.EinzelterminID = H.EinzelterminID WHERE (T.Flag / 2) % 2 = 0"},
    {"InterviewAppointmentExists",
     "SELECT Count(*) FROM Befragungen WHERE EinzelterminID NOT IN (SELECT EinzelterminID FROM Einzeltermine WHERE PatientenID > 0)"},
    {"TreatmentAppointmentExists",
     "SELECT Count(*) FROM Behandlungen WHERE EinzelterminID NOT IN (SELECT EinzelterminID FROM Einzeltermine WHERE PatientenID > 0)"},
    {"FindingInterviewExists", "SELECT Count(*) FROM Befragungsbefunde WHERE BefragungsID NOT IN (SELECT BefragungsID FROM Befragungen)"},
    {"FindingRubricExists", "SELECT Count(*) FROM Befragungsbefunde WHERE RubrikID NOT IN (SELECT RubrikID FROM %1.Befunde)"},
    // Tongue and pulse findings belong to the delivered rubrics "Zunge" (22) and "Puls" (23).
    {"TongueFindingsOnlyInTheTongueRubric",
     "SELECT Count(*) FROM Befragungsbefunde WHERE (Befund LIKE '%Belag%' OR Befund LIKE '%Zunge%' OR Befund LIKE '%Puls%') "
     "AND RubrikID <> 22"},
    {"PulseRubricHoldsNoTongueFinding", "SELECT Count(*) FROM Befragungsbefunde WHERE RubrikID = 23 AND Befund LIKE '%Belag%'"},
    {"OneFindingPerRubric",
     "SELECT Count(*) FROM (SELECT 1 FROM Befragungsbefunde GROUP BY BefragungsID, RubrikID HAVING Count(*) > 1)"},
    {"NoteTreatmentExists",
     "SELECT Count(*) FROM Behandlungsinformationen WHERE BehandlungsID NOT IN (SELECT BehandlungsID FROM Behandlungen)"},
    {"NoteRubricExists", "SELECT Count(*) FROM Behandlungsinformationen WHERE RubrikID NOT IN (SELECT RubrikID FROM %1.Informationen)"},
    {"OneNotePerRubric",
     "SELECT Count(*) FROM (SELECT 1 FROM Behandlungsinformationen GROUP BY BehandlungsID, RubrikID HAVING Count(*) > 1)"},
    {"PointTreatmentExists", "SELECT Count(*) FROM Behandlungspunkte WHERE BehandlungsID NOT IN (SELECT BehandlungsID FROM Behandlungen)"},
    {"PointIsACatalogPoint", "SELECT Count(*) FROM Behandlungspunkte WHERE PunktID NOT IN (SELECT PunktID FROM Akupunkturpunkte WHERE Punkt <> 0)"},
    {"OnePointRowPerPair",
     "SELECT Count(*) FROM (SELECT 1 FROM Behandlungspunkte GROUP BY BehandlungsID, PunktID HAVING Count(*) > 1)"},
    {"PointStatusIsAMethod", "SELECT Count(*) FROM Behandlungspunkte WHERE Status IS NOT NULL AND Status NOT IN (1, 2, 3)"},
    {"InvoicePatientExists", "SELECT Count(*) FROM Rechnungen WHERE PatientenID NOT IN (SELECT PatientenID FROM Patienten)"},
    {"InvoiceHasItems", "SELECT Count(*) FROM Rechnungen WHERE RechnungsID NOT IN (SELECT RechnungsID FROM Rechnungspositionen WHERE RechnungsID IS NOT NULL)"},
    {"InvoiceNumbersUnique", "SELECT Count(*) - Count(DISTINCT Rechnungsnummer) FROM Rechnungen"},
    {"InvoiceDatedAfterItsItems",
     "SELECT Count(*) FROM Rechnungspositionen P JOIN Rechnungen R ON R.RechnungsID = P.RechnungsID WHERE P.Datum > R.Rechnungsdatum"},
    {"PaymentAfterInvoice", "SELECT Count(*) FROM Rechnungen WHERE Zahlungsdatum < Rechnungsdatum"},
    {"RemindersInOrder",
     "SELECT Count(*) FROM Rechnungen WHERE (DatumZweiteMahnung IS NOT NULL AND (DatumErsteMahnung IS NULL OR DatumZweiteMahnung <= DatumErsteMahnung)) "
     "OR (DatumDritteMahnung IS NOT NULL AND (DatumZweiteMahnung IS NULL OR DatumDritteMahnung <= DatumZweiteMahnung)) "
     "OR DatumErsteMahnung <= Rechnungsdatum"},
    {"SelectedPatientsExist",
     "SELECT Count(*) FROM Patientenauswahlen WHERE PatientenID NOT IN (SELECT PatientenID FROM Patienten)"},
    // The letters write "<Briefanrede>," themselves; a stored comma would print twice.
    {"SalutationLeavesTheCommaToTheLetter",
     "SELECT Count(*) FROM Patienten WHERE Briefanrede IS NULL OR trim(Briefanrede) = '' OR rtrim(Briefanrede) LIKE '%,'"},
    {"DeliveredLettersPutTheCommaAfterTheSalutation",
     "SELECT Count(*) FROM Optionsangaben WHERE (Memo LIKE '%<Briefanrede>%' AND Memo NOT LIKE '%<Briefanrede>,%') "
     "OR (Value LIKE '%<Briefanrede>%' AND Value NOT LIKE '%<Briefanrede>,%')"},
};

// Each test is named after its rule, so a failure names the broken rule directly.
INSTANTIATE_TEST_SUITE_P(Rules, DemoPracticeRule, ::testing::ValuesIn(Rules),
                         [](const ::testing::TestParamInfo<TRule> &info) { return std::string(info.param.name); });

// The invoice window, the printed invoice and the accounting sums read the
// stored Betrag and MwSt as the cents of the one money rule; a demo invoice
// stored as the unrounded sum of its products would be a cent off there.
TEST_F(DemoPractice, InvoiceSumsAreTheSumsOfTheirItemsByTheMoneyRule)
{
    // withVat counts invoices whose VAT sum is not zero.
    int checked = 0, withVat = 0;
    for (const QVariantList &invoice : queryRows(*data, "SELECT RechnungsID, Betrag, MwSt FROM Rechnungen")) {
        std::vector<TRechnungsposition> items;
        for (const QVariantList &row : queryRows(*data, QStringLiteral("SELECT PositionsID, KostenartengliederungsID, Faktor, Betrag, "
                                                                     "MwSt FROM Rechnungspositionen WHERE RechnungsID = %1")
                                                            .arg(invoice[0].toInt()))) {
            TRechnungsposition item;
            item.PositionsID = row[0].toInt();
            // A null category is read as 1, not as the 0 that toInt would give.
            item.KostenartengliederungsID = row[1].isNull() ? 1 : row[1].toInt();
            item.Faktor = row[2].toDouble();
            item.Betrag = row[3].toDouble();
            item.MwSt = row[4];
            items.push_back(item);
        }
        // The first pair compares in cents. The second demands that the stored double equal the
        // cents converted back exactly, so a stored 12.341 fails even though it rounds to 1234
        // cents.
        const TRechnungssumme sum = Rechnungssumme(items);
        EXPECT_EQ(Cent::FromAmount(invoice[1].toDouble()), sum.NettoCent) << "Rechnung " << invoice[0].toInt();
        EXPECT_EQ(Cent::FromAmount(invoice[2].toDouble()), sum.MwStCent) << "Rechnung " << invoice[0].toInt();
        // Stored to the cent, not merely near it.
        EXPECT_EQ(invoice[1].toDouble(), Cent::ToAmount(sum.NettoCent)) << "Rechnung " << invoice[0].toInt();
        EXPECT_EQ(invoice[2].toDouble(), Cent::ToAmount(sum.MwStCent)) << "Rechnung " << invoice[0].toInt();
        ++checked;
        // The bool adds 0 or 1.
        withVat += sum.MwStCent != 0;
    }
    // Every invoice row was visited, so the count must match the generator's summary.
    EXPECT_EQ(checked, summary.invoices);
    EXPECT_GT(withVat, 0) << "no demo invoice carries VAT, so the VAT rounding went untested";
}

TEST_F(DemoPractice, SymptomListsNameCatalogSymptomsInTheStoredForm)
{
    std::set<int> symptoms;
    // Only rows with Symptom <> 0 count as symptoms that a list may name.
    for (const QVariantList &row : queryRows(*data, "SELECT SymptomgliederungsID FROM Symptomgliederung WHERE Symptom <> 0"))
        symptoms.insert(row.front().toInt());
    int lists = 0;
    for (const QVariantList &row : queryRows(*data, "SELECT SymptomIDList FROM Befragungen WHERE SymptomIDList IS NOT NULL")) {
        const QByteArray stored = row.front().toByteArray();
        // Four bytes is the least a non-empty list can take: one digit and the closing NUL, two
        // bytes each.
        ASSERT_GE(stored.size(), 4);
        // UTF-16 LE, closed by U+0000 in place of the last carriage return.
        EXPECT_EQ(stored.right(2), QByteArray("\0\0", 2));
        const std::vector<int> ids = StoredSelection::parse(stored);
        ASSERT_FALSE(ids.empty());
        // Formatting the parsed keys again must give back the same bytes. A list that parses but
        // would be written differently fails here.
        EXPECT_EQ(StoredSelection::format(ids), stored);
        for (int id : ids)
            EXPECT_TRUE(symptoms.count(id)) << "Symptom " << id;
        ++lists;
    }
    EXPECT_GT(lists, 0);
}

TEST_F(DemoPractice, InvoiceNumbersFollowTheNumberingSchemeInDateOrder)
{
    // In key order, each number must be the step of the one before and no date may fall before its
    // predecessor's. Numbering therefore starts at RE-000001 and rises with the dates.
    const std::vector<QVariantList> rows = queryRows(*data, "SELECT Rechnungsnummer, Rechnungsdatum FROM Rechnungen ORDER BY RechnungsID");
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.front().at(0).toString(), QStringLiteral("RE-000001"));
    for (size_t i = 1; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].at(0).toString(), InvoiceNumber::next(rows[i - 1].at(0).toString()));
        EXPECT_GE(rows[i].at(1).toDouble(), rows[i - 1].at(1).toDouble());
    }
}

TEST_F(DemoPractice, SomeAppointmentsOverlap)
{
    // Each pair is counted once through A.ID < B.ID. Two appointments overlap when they share a
    // day and each begins before the other ends.
    EXPECT_GT(queryNumber(*data, "SELECT Count(*) FROM Einzeltermine A JOIN Einzeltermine B ON A.EinzelterminID < B.EinzelterminID "
                                 "AND A.BeginnDatum = B.BeginnDatum AND A.BeginnUhrzeit < B.EndUhrzeit AND B.BeginnUhrzeit < A.EndUhrzeit"),
              0);
}

TEST_F(DemoPractice, AppointmentsLieInTheDemoYear)
{
    const std::vector<QVariantList> range = queryRows(*data, "SELECT Min(BeginnDatum), Max(BeginnDatum) FROM Einzeltermine");
    ASSERT_EQ(range.size(), 1u);
    // The first appointment lies no earlier than the start, and the last no later than end().
    EXPECT_GE(KeloDateTime::toDate(range[0][0].toDouble()), SmallPractice.start);
    EXPECT_LE(KeloDateTime::toDate(range[0][1].toDouble()), SmallPractice.end());
    // After the reference day appointments are only planned: nothing recorded, nothing billed.
    const double today = KeloDateTime::fromDate(SmallPractice.today());
    // A non-zero Referenziert marks an appointment with an interview or treatment. By the rule
    // above, nothing after the reference day may carry one, nor may a billing item be dated after
    // it.
    EXPECT_EQ(queryNumber(*data, QStringLiteral("SELECT Count(*) FROM Einzeltermine WHERE BeginnDatum > %1 AND Referenziert <> 0").arg(today)), 0);
    EXPECT_EQ(queryNumber(*data, QStringLiteral("SELECT Count(*) FROM Rechnungspositionen WHERE Datum > %1").arg(today)), 0);
}

// The whole practice as text, table by table, for comparing two runs.
QStringList practiceDump(const QString &dataFile)
{
    // Rows are dumped in rowid order, so two runs that insert in the same order give the same
    // lines.
    TADOConnection data;
    data.Open(dataFile);
    QStringList dump;
    for (const char *table : {"Patienten", "Patientenauswahlen", "Einzeltermine", "Befragungen", "Befragungsbefunde", "Behandlungen",
                              "Behandlungsinformationen", "Behandlungspunkte", "Rechnungen", "Rechnungspositionen"})
        for (const QVariantList &row : queryRows(data, QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(QLatin1String(table)))) {
            QStringList cells;
            for (const QVariant &cell : row)
                cells << (cell.typeId() == QMetaType::QByteArray ? QString::fromLatin1(cell.toByteArray().toHex()) : cell.toString());
            // The table-name prefix keeps rows of different tables apart in the one list.
            dump << QLatin1String(table) + QLatin1Char(':') + cells.join(QLatin1Char('|'));
        }
    return dump;
}

TEST(DemoPracticeDeterminism, TheSameSeedGivesTheSamePracticeAnotherSeedAnother)
{
    // Three separate copies let each run start from the same delivered data. The first two share
    // seed 11; the third differs only in its seed, 12.
    TStandarddatenCopy first, second, third;
    ASSERT_TRUE(first.valid() && second.valid() && third.valid());
    generateDemo(first, {11, 12, QDate(2025, 1, 1)});
    generateDemo(second, {11, 12, QDate(2025, 1, 1)});
    generateDemo(third, {12, 12, QDate(2025, 1, 1)});
    const QStringList dump = practiceDump(first.dataFile());
    // More than 12 lines shows that rows beyond the 12 patients were dumped, so the equality below
    // compares real content.
    EXPECT_GT(dump.size(), 12);
    EXPECT_EQ(dump, practiceDump(second.dataFile()));
    EXPECT_NE(dump, practiceDump(third.dataFile()));
}

} // namespace
