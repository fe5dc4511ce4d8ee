/*
 * Exercises the report module TdmBerichte against a test database that BerichteFixture fills with
 * captions, letter options, cost categories and one patient, with invoices, appointments, catalogs
 * and treatments added per test. Each test either installs a SetAusgabe callback that reads the
 * project's data views row by row while an Execute call runs, or wraps the call in Render to get a
 * TReportDocument whose page texts, text boxes and images are checked. Some tests go on to save
 * the document as PDF and read it back with pdftotext, or render a page with pdftoppm and decode
 * its payment code with zbarimg, skipping when those tools are missing. Captions enter the project
 * through SetParams, so most tests call it right after constructing TdmBerichte; image and output
 * callbacks are set before the Execute call they should observe.
 */
#include "clinical/Berichte.h"
#include "core/ADOQuery.h"
#include "core/KeloDateTime.h"
#include "core/KeloOptions.h"
#include "core/Zugriffsprotokoll.h"
#include "knowledge/CatalogIDList.h"
#include "report/ReportExecution.h"
#include "report/ReportOutput.h"
#include "tests/core/DatenModulFixture.h"
#include "tests/report/ReportTestSupport.h"
#include "tests/support/DeliveredData.h"

#include <QDir>
#include <QFontMetricsF>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>

namespace {

// The rows a view hands out, each as the printed texts of the given columns joined by " | ".
QStringList ViewRows(const TReportProject &Project, const QString &View, const QStringList &Columns)
{
    QStringList Rows;
    TReportDataView *Data = Project.dataView(View);
    // A missing view yields one marker row instead of an empty list, so an expectation of rows
    // fails with a readable message rather than quietly matching nothing.
    if (!Data)
        return {QStringLiteral("<keine Ansicht>")};
    // first() and next() report whether a row is current. A view whose rows follow an outer view's
    // current row yields only that row's rows, which the invoice test relies on by calling this
    // inside its loop over cost types.
    for (bool More = Data->first(); More; More = Data->next()) {
        QStringList Cells;
        for (const QString &Column : Columns)
            Cells << Data->value(Column).toString();
        Rows << Cells.join(QStringLiteral(" | "));
    }
    return Rows;
}

QString PageText(const TReportDocument &Document)
{
    QStringList All;
    // Lines of one page are joined by newlines and pages by a newline plus form feed, so InOrder
    // still finds texts in sequence across pages and a page break stays visible in failure output.
    for (int Page = 0; Page < Document.pageCount(); ++Page)
        All << Document.pageTexts(Page).join(QLatin1Char('\n'));
    return All.join(QStringLiteral("\n\f"));
}

// True when every text stands in Text, each after the one before.
::testing::AssertionResult InOrder(const QString &Text, const QStringList &Expected)
{
    // From moves past the end of each match, so the next expected text must start after it; a text
    // expected twice, such as "Befragung" on the interview sheet, needs two separate occurrences.
    qsizetype From = 0;
    for (const QString &Part : Expected) {
        const qsizetype At = Text.indexOf(Part, From);
        // The failure names the missing text, the position the search started from and the whole
        // text searched.
        if (At < 0)
            return ::testing::AssertionFailure() << "\"" << Part.toStdString() << "\" fehlt nach Stelle " << From
                                                 << " in:\n"
                                                 << Text.toStdString();
        From = At + Part.size();
    }
    return ::testing::AssertionSuccess();
}

// Adds to the database fixture the rows every report needs: captions in the language database,
// letter and research options, two cost categories with their hierarchy nodes, and one patient
// whose id is kept in Patient.
class BerichteFixture : public DatenModulFixture
{
protected:
    // openModule must run after the base SetUp and before Options is built on *module;
    // LoadResources is called only after all rows below are inserted.
    void SetUp() override
    {
        DatenModulFixture::SetUp();
        openModule();
        Options = std::make_unique<TdmKeloOptions>(*module);
        // Caption idents map to their texts with ResourceType 1; several differ from their ident,
        // e.g. "1. Mahnung" prints as "Zahlungserinnerung" and "<Anzahlung>" as "abzüglich
        // Anzahlung", which the report later shows capitalised as "Abzüglich Anzahlung".
        for (const auto &[Ident, Text] : std::initializer_list<std::pair<const char *, const char *>>{
                 {"Rechnung", "Rechnung"}, {"Mahnung", "Mahnung"}, {"1. Mahnung", "Zahlungserinnerung"},
                 {"2. Mahnung", "2. Mahnung"}, {"3. Mahnung", "3. und letzte Mahnung"},
                 {"Rechnungs-Nr.", "Rechnungs-Nr."}, {"Datum", "Datum"}, {"Patient", "Patient"},
                 {"Geburtsdatum", "Geburtsdatum"}, {"Diagnose(n)", "Diagnose(n)"}, {"Pos.", "Pos."},
                 {"Einheit", "Einheit"}, {"Betrag", "Betrag"}, {"MwSt.", "MwSt."}, {"[%]", "[%]"},
                 {"Gesamt", "Gesamt"}, {"Symptome", "Symptome"}, {"Befragung", "Befragung"},
                 {"Diagnosetermin", "Diagnosetermin"}, {"Behandlung", "Behandlung"},
                 {"Therapietermin", "Therapietermin"}, {"Akupunkturpunkte", "Akupunkturpunkte"},
                 {"Punktrecherche", "Punktrecherche"}, {"Ergebnis", "Ergebnis"}, {"<Betrag>", "Summe"},
                 {"<Nettosumme>", "Nettosumme"}, {"<Rechnungsbetrag>", "Rechnungsbetrag"},
                 {"<Anzahlung>", "abzüglich Anzahlung"}, {"<Restbetrag>", "Zu zahlender Betrag"}})
            execLng(QStringLiteral("INSERT INTO Texte (ResourceIdent, Text, ResourceType) VALUES (:I, :T, 1)"),
                    {QString::fromUtf8(Ident), QString::fromUtf8(Text)});
        // Options of group 99: TEdit options carry Value, TMemo options carry Memo text with
        // placeholders in angle brackets such as <Anrede>, <Nachname> and <Fälligkeitsdatum>, and
        // the checkboxes choose which point fields the research report prints (Name, Lage and
        // Notiz on, Indikation off).
        for (const auto &[Name, Type, Value, Memo] :
             std::initializer_list<std::tuple<const char *, const char *, const char *, const char *>>{
                 {"Waehrung", "TEdit", "EUR", ""},
                 {"Kurzabsender", "TEdit", "Praxis Weiß · Hauptstraße 1 · 79098 Freiburg", ""},
                 {"Absender", "TMemo", "", "Praxis Weiß\nHeilpraktikerin"},
                 {"Links", "TMemo", "", "Links unten"},
                 {"Mitte", "TMemo", "", "Mitte unten"},
                 {"Rechts", "TMemo", "", "IBAN DE00 1234"},
                 {"Eroeffnungssatz", "TMemo", "", "Sehr geehrte <Anrede> <Nachname>,\nich berechne Ihnen:"},
                 {"Abschlusssatz", "TMemo", "", "Mit freundlichen Grüßen"},
                 {"Mahnung1", "TMemo", "", "Bitte zahlen Sie bis zum <Fälligkeitsdatum>."},
                 {"Mahnung2", "TMemo", "", "Zweite Mahnung, fällig am <Fälligkeitsdatum>."},
                 {"Mahnung3", "TMemo", "", "Letzte Frist: <Fälligkeitsdatum>."},
                 {"Name", "TCheckBox", "1", ""},
                 {"Lage", "TCheckBox", "1", ""},
                 {"Indikation", "TCheckBox", "0", ""},
                 {"Notiz", "TCheckBox", "1", ""}})
            execData(QStringLiteral("INSERT INTO Optionen (OptionsgliederungsID, Name, Type, Value, Memo) "
                                    "VALUES (99, :N, :T, :V, :M)"),
                     {QString::fromUtf8(Name), QString::fromUtf8(Type), QString::fromUtf8(Value),
                      QString::fromUtf8(Memo)});
        // Category 1 has Datum 1 and rate 19, category 2 Datum 0 and rate 7; these rates reappear
        // as the MwSt column of the cost-type rows (19,0 and 7,0), and only category 1 positions
        // get a date in Invoice.
        execLng(QStringLiteral("INSERT INTO Kostenartenkategorien (KategorieID, Datum, Verweisbezeichner, "
                               "Beschreibungsbezeichner, Faktorbezeichner, Einheiten, MwSt) VALUES "
                               "(1, 1, 'Ziffer', 'Leistung', 'Anzahl', 'Sitzung', 19), "
                               "(2, 0, 'Art.-Nr.', 'Artikel', 'Menge', 'Stück', 7)"));
        // Two top-level hierarchy nodes, ids 1 and 2, one per category; Invoice refers to them as
        // the positions' KostenartengliederungsID and they head the printed groups "Behandlungen"
        // and "Arzneimittel".
        execLng(QStringLiteral("INSERT INTO Kostenartengliederung (KostenartengliederungsID, ParentID, KategorieID, "
                               "Text) VALUES (1, 0, 1, 'Behandlungen'), (2, 0, 2, 'Arzneimittel')"));
        // The second name becomes part of the printed name "Vorname Zweitname Nachname", the
        // street and postcode/town form the address block, and KrankenkasseNotizen appears as the
        // invoice's Diagnosen field in the head row.
        execData(QStringLiteral("INSERT INTO Patienten (Anrede, Vorname, Zweitname, Nachname, Geburtsdatum, Strasse, "
                                "Postleitzahl, Wohnort, KrankenkasseNotizen) VALUES ('Frau', 'Käthe', 'Sophie', "
                                "'Bäumer', :G, 'Öschweg 7', '79100', 'Freiburg', 'Schulter-Arm-Syndrom')"),
                 {QDate(1968, 5, 4)});
        // The id is read back as the highest PatientenID; every invoice, appointment and log entry
        // in the tests refers to it.
        Patient = scalarData(QStringLiteral("SELECT Max(PatientenID) FROM Patienten")).toInt();
        module->LoadResources();
    }

    void TearDown() override
    {
        // Options was constructed on *module, so it is destroyed before the base fixture tears the
        // module down.
        Options.reset();
        DatenModulFixture::TearDown();
    }

    // Runs a statement on the language database, binding Values to the query's parameters by
    // position, so each placeholder in the text takes the value at its index in the list.
    qint64 execLng(const QString &Sql, const QVariantList &Values = {})
    {
        TADOQuery Query(&module->ADOCKeloLng());
        Query.SetSQL(Sql);
        // The loop stops at the shorter of value list and parameter list: surplus values are
        // dropped and missing ones leave their parameters unset.
        for (int I = 0; I < Values.size() && I < Query.Parameters().Count(); ++I)
            Query.Parameters()[I].SetValue(Values.at(I));
        // Returns what ExecSQL reports; the callers here ignore it.
        return Query.ExecSQL();
    }

    // The invoice of the examples: two cost types, rates 0 %, 7 % and 19 %.
    int Invoice(int Extra = 0)
    {
        // The stored totals agree with the positions below: net 1142.56 + 31.47 = 1174.03 and VAT
        // 10.89 + 2.75 = 13.64, so the head shows 1187.67 and, after the down payment of 50,
        // 1137.67 to pay. The three reminder dates become the dates of levels 1 to 3.
        execData(QStringLiteral("INSERT INTO Rechnungen (PatientenID, Rechnungsnummer, Rechnungsdatum, Betrag, MwSt, "
                                "Anzahlung, DatumErsteMahnung, DatumZweiteMahnung, DatumDritteMahnung) "
                                "VALUES (:P, '2026-0815', :D, 1174.03, 13.64, 50, :M1, :M2, :M3)"),
                 {Patient, QDate(2026, 12, 1), QDate(2026, 12, 20), QDate(2027, 1, 10), QDate(2027, 1, 31)});
        // The id of the row just inserted is taken as the highest RechnungsID.
        const int ID = scalarData(QStringLiteral("SELECT Max(RechnungsID) FROM Rechnungen")).toInt();
        // Inserts one position of this invoice; Einheit is always 'Sitzung', Betrag is the unit
        // price that the report multiplies by Faktor, and a null Datum or MwSt is stored as null.
        auto Pos = [&](int Kostenart, const QVariant &Datum, const char *Verweis, const char *Text, double Faktor,
                       double Betrag, const QVariant &MwSt) {
            execData(QStringLiteral("INSERT INTO Rechnungspositionen (RechnungsID, KostenartengliederungsID, Verweis, "
                                    "Datum, Beschreibung, Faktor, Einheit, Betrag, MwSt) "
                                    "VALUES (:R, :K, :V, :D, :B, :F, 'Sitzung', :E, :M)"),
                     {ID, Kostenart, QString::fromUtf8(Verweis), Datum, QString::fromUtf8(Text), Faktor, Betrag, MwSt});
        };
        // Cost type 1, traced per row: 1060.00 × 1.0 at 0 %, 40.00 × 1.0 at 7 %, 10.35 × 2.3 =
        // 23.805 → 23.81 and 12.50 × 1.5 = 18.75 at 19 %; net 1142.56, VAT 40 × 7 % = 2.80 plus
        // 42.56 × 19 % = 8.0864 → 8.09, gross 1153.45.
        Pos(1, QDate(2026, 11, 3), "1.1", "Erstanamnese", 1.0, 1060.00, 0.0);
        Pos(1, QDate(2026, 11, 10), "2.1", "Akupunktur", 2.3, 10.35, 19.0);
        Pos(1, QDate(2026, 11, 17), "2.2", "Moxibustion", 1.5, 12.50, 19.0);
        Pos(1, QDate(2026, 11, 5), "3.1", "Ernährungsberatung", 1.0, 40.00, 7.0);
        // Cost type 2 positions carry no date: 8.99 × 3 = 26.97 at 7 % (VAT 1.8879 → 1.89) and
        // 4.50 at 19 % (VAT 0.855 → 0.86); net 31.47, VAT 2.75, gross 34.22.
        Pos(2, QVariant(), "A-17", "Kräutermischung", 3.0, 8.99, 7.0);
        Pos(2, QVariant(), "A-18", "Tee", 1.0, 4.50, 19.0);
        // Extra positions cost nothing at 0 %, so totals and subtotals stay unchanged while only
        // the length grows; their dates are 1 October plus I % 28 days, between 1 and 28 October,
        // all before the fixed November positions.
        for (int I = 1; I <= Extra; ++I)
            Pos(1, QDate(2026, 10, 1).addDays(I % 28), "9.9", "Weitere Sitzung", 1.0, 0.0, 0.0);
        // Returns the RechnungsID that the Execute calls take.
        return ID;
    }

    // Built in SetUp on the fixture's module and handed to every TdmBerichte as a raw pointer, so
    // it must outlive each of them.
    std::unique_ptr<TdmKeloOptions> Options;
    // Id of the one patient SetUp creates; stays 0 until SetUp has run.
    int Patient = 0;
};

// --- the connections -------------------------------------------------------------------------

struct TColumnsCase
{
    // Name of the data view whose connection columns are checked.
    const char *View;
    QStringList Columns;  // name:type:width
};

// Names the case by its view in gtest output instead of a byte dump of the struct.
void PrintTo(const TColumnsCase &Case, std::ostream *Out)
{
    *Out << Case.View;
}

// Runs the column check once per TColumnsCase.
class ReportConnectionColumns : public BerichteFixture, public ::testing::WithParamInterface<TColumnsCase>
{
};

TEST_P(ReportConnectionColumns, AreDeclaredInOrderWithTypeAndWidth)
{
    // Views exist right after construction: the test asserts the view without any Execute call.
    TdmBerichte Berichte(*module, Options.get());
    TReportDataView *View = Berichte.Project().dataView(QString::fromLatin1(GetParam().View));
    ASSERT_NE(View, nullptr);
    // Names for the column type by its enum value in order; the cases spell each column as
    // name:type:width using these names.
    static const char *const Types[] = {"integer", "float", "string", "boolean", "image"};
    QStringList Declared;
    // Columns are compared in declaration order, so reordering a connection's columns fails here
    // even when names, types and widths stay the same.
    for (const TReportColumn &Column : View->connection().columns())
        Declared << QStringLiteral("%1:%2:%3").arg(Column.Name, QString::fromLatin1(Types[int(Column.Type)])).arg(Column.Width);
    EXPECT_EQ(Declared, GetParam().Columns);
}

// One case per data view, each named after its view; the widths in these cases are 8 for integers,
// 32 for images and 20 for floats, while strings and booleans carry their own widths.
INSTANTIATE_TEST_SUITE_P(
    Berichte, ReportConnectionColumns,
    ::testing::Values(
        TColumnsCase{"RvCCAkupunkturtafel", {"Bitmap:image:32"}},
        TColumnsCase{"RvCCSymptome",
                     {"LevelCol1:integer:8", "BitmapCol1:image:32", "SymptomCol1:string:256", "LevelCol2:integer:8",
                      "BitmapCol2:image:32", "SymptomCol2:string:256"}},
        TColumnsCase{"RvCCBefragungsbefunde", {"Rubrik:string:256", "Befund:string:30"}},
        TColumnsCase{"RvCCBehandlungspunkte",
                     {"LevelCol1:integer:8", "Bitmap1Col1:image:32", "Bitmap2Col1:image:32",
                      "BehandlungspunktCol1:string:256", "LevelCol2:integer:8", "Bitmap1Col2:image:32",
                      "Bitmap2Col2:image:32", "BehandlungspunktCol2:string:256"}},
        TColumnsCase{"RvCCBehandlungsinformationen", {"Rubrik:string:256", "Information:string:30"}},
        TColumnsCase{"RvCCVerknuepfung", {"Verknuepfung:string:30"}},
        TColumnsCase{"RvCCAkupunkturpunkte", {"PunktID:integer:8", "Bitmap:image:32", "Kodierung:string:6"}},
        TColumnsCase{"RvCCAkupunkturpunktangaben", {"PunktID:integer:8", "Bezeichnung:string:256", "Angabe:string:30"}},
        TColumnsCase{"RvCCBriefbogen",
                     {"Briefkopf:image:32", "Kurzabsender:string:256", "Absender:string:30", "BrieffussLinks:string:30",
                      "BrieffussMitte:string:30", "BrieffussRechts:string:30", "Waehrung:string:256"}},
        TColumnsCase{"RvCCRechnung",
                     {"RechnungsID:integer:8", "Rechnungsnummer:string:10", "Rechnungsdatum:string:8",
                      "DatumErsteMahnung:string:8", "DatumZweiteMahnung:string:8", "DatumDritteMahnung:string:8",
                      "Eroeffnungssatz:string:30", "Abschlusssatz:string:30", "Betrag:float:20", "MwSt:float:20",
                      "Gesamtbetrag:float:20", "Anzahlung:float:20", "Restbetrag:float:20",
                      "Patientenname:string:256", "Geburtsdatum:string:8", "Anschrift:string:30",
                      "Diagnosen:string:30", "Titel:string:60", "Bezug:string:80", "Storno:string:1"}},
        TColumnsCase{"RvCCRechnungsangaben", {"Bezeichnung:string:40", "Wert:string:255", "Zeile:integer:8"}},
        TColumnsCase{"RvCCRechnungskostenarten",
                     {"KostenartengliederungsID:integer:8", "Nettosumme:float:20", "MwStSumme:float:20",
                      "Bruttosumme:float:20", "Kategorie:string:60", "Datum:boolean:1", "Verweisbezeichner:string:60",
                      "Beschreibungsbezeichner:string:60", "Faktorbezeichner:string:60", "Einheiten:string:255",
                      "MwSt:float:20"}},
        TColumnsCase{"RvCCRechnungspositionen",
                     {"PositionsID:integer:8", "RechnungsID:integer:8", "KostenartengliederungsID:integer:8",
                      "Position:integer:8", "Datum:string:8", "Ziffer:string:255", "Beschreibung:string:30",
                      "Faktor:float:20", "Einheit:string:255", "Einzelbetrag:float:20", "MwSt:float:20",
                      "Gesamtbetrag:float:20"}},
        TColumnsCase{"RvCCRechnungsMWStZwischensummen", {"MwSt:float:20", "Nettobetrag:float:20", "MwStBetrag:float:20"}},
        TColumnsCase{"RvCCMahnung", {"Mahnungstext:string:30"}},
        TColumnsCase{"RvCCGiroCode", {"Bild:image:32", "Text:string:331"}}),
    [](const ::testing::TestParamInfo<TColumnsCase> &Info) { return std::string(Info.param.View); });

// Every report kind needs a layout under the name ReportLayoutName gives it; the failure message
// names the layout that is missing.
TEST_F(BerichteFixture, ProjectHoldsTheSixLayouts)
{
    TdmBerichte Berichte(*module, Options.get());
    for (TReport Report : {TReport::rAkupunkturtafel, TReport::rDiagnose, TReport::rTherapie, TReport::rRecherche,
                           TReport::rRechnung, TReport::rMahnung})
        EXPECT_NE(Berichte.Project().layout(ReportLayoutName(Report)), nullptr) << ReportLayoutName(Report).toStdString();
}

// --- invoice ---------------------------------------------------------------------------------

TEST_F(BerichteFixture, InvoiceGroupsPositionsPerCostTypeWithSubtotalsToTheCent)
{
    const int ID = Invoice();
    TdmBerichte Berichte(*module, Options.get());
    QStringList Groups, Positions, Rates, Head;
    // The callback runs in place of output once ExecuteRechnung has filled the views, so reading
    // must happen inside it. Returning false stands for a report that was not sent, which keeps
    // archive and access log untouched, as later tests show.
    Berichte.SetAusgabe([&](const TReportProject &Project) {
        Head = ViewRows(Project, QStringLiteral("RvCCRechnung"),
                        {QStringLiteral("Rechnungsnummer"), QStringLiteral("Rechnungsdatum"), QStringLiteral("Betrag"),
                         QStringLiteral("MwSt"), QStringLiteral("Gesamtbetrag"), QStringLiteral("Anzahlung"),
                         QStringLiteral("Restbetrag"), QStringLiteral("Patientenname"), QStringLiteral("Geburtsdatum"),
                         QStringLiteral("Diagnosen")});
        // Outer loop over cost types: for the current group the positions and VAT subtotal views
        // hold only that group's rows, so their rows append group by group and numbering restarts.
        TReportDataView *Kostenarten = Project.dataView(QStringLiteral("RvCCRechnungskostenarten"));
        for (bool More = Kostenarten->first(); More; More = Kostenarten->next()) {
            QStringList Cells;
            for (const char *C : {"KostenartengliederungsID", "Kategorie", "Nettosumme", "MwStSumme", "Bruttosumme",
                                  "Verweisbezeichner", "MwSt"})
                Cells << Kostenarten->value(QString::fromLatin1(C)).toString();
            Groups << Cells.join(QStringLiteral(" | "));
            Positions << ViewRows(Project, QStringLiteral("RvCCRechnungspositionen"),
                                  {QStringLiteral("Position"), QStringLiteral("Datum"), QStringLiteral("Ziffer"),
                                   QStringLiteral("Faktor"), QStringLiteral("Einzelbetrag"), QStringLiteral("MwSt"),
                                   QStringLiteral("Gesamtbetrag")});
            Rates << ViewRows(Project, QStringLiteral("RvCCRechnungsMWStZwischensummen"),
                              {QStringLiteral("MwSt"), QStringLiteral("Nettobetrag"), QStringLiteral("MwStBetrag")});
        }
        return false;
    });
    Berichte.ExecuteRechnung(ID);

    // Head row: stored Betrag 1174.03 and MwSt 13.64 add to 1187.67, minus Anzahlung 50 leaves
    // 1137.67; the name joins first, second and last name, and the birth date prints as
    // dd.MM.yyyy.
    EXPECT_EQ(Head, QStringList{"2026-0815 | 01.12.2026 | 1.174,03 | 13,64 | 1.187,67 | 50,00 | 1.137,67 | "
                                "Käthe Sophie Bäumer | 04.05.1968 | Schulter-Arm-Syndrom"});
    // Group sums trace from Invoice: 1060 + 40 + 23.81 + 18.75 = 1142.56 net and 2.80 + 8.09 =
    // 10.89 VAT for group 1; 26.97 + 4.50 = 31.47 and 1.89 + 0.86 = 2.75 for group 2. The subtotal
    // lists that follow skip the 0 % position of group 1.
    EXPECT_EQ(Groups, (QStringList{"1 | Behandlungen | 1.142,56 | 10,89 | 1.153,45 | Ziffer | 19,0",
                                   "2 | Arzneimittel | 31,47 | 2,75 | 34,22 | Art.-Nr. | 7,0"}));
    // Numbers restart in every cost type; by date within it.
    EXPECT_EQ(Positions, (QStringList{"1 | 03.11.2026 | 1.1 | 1,0 | 1.060,00 | 0,0 | 1.060,00",
                                      "2 | 05.11.2026 | 3.1 | 1,0 | 40,00 | 7,0 | 40,00",
                                      "3 | 10.11.2026 | 2.1 | 2,3 | 10,35 | 19,0 | 23,81",
                                      "4 | 17.11.2026 | 2.2 | 1,5 | 12,50 | 19,0 | 18,75",
                                      "1 |  | A-17 | 3,0 | 8,99 | 7,0 | 26,97",
                                      "2 |  | A-18 | 1,0 | 4,50 | 19,0 | 4,50"}));
    // No subtotal for 0 %; one per rate otherwise, ascending.
    EXPECT_EQ(Rates, (QStringList{"7,0 | 40,00 | 2,80", "19,0 | 42,56 | 8,09", "7,0 | 26,97 | 1,89", "19,0 | 4,50 | 0,86"}));
}

TEST_F(BerichteFixture, InvoiceDocumentPrintsHeaderPositionsSubtotalsAndTotalsInOrder)
{
    const int ID = Invoice();
    TdmBerichte Berichte(*module, Options.get());
    // SetParams loads the captions into the project before Render lays out the page.
    Berichte.SetParams();
    // Render runs the given Execute call and returns an optional document; every test asserts it
    // holds one before reading it.
    const auto Document = Berichte.Render([&](TdmBerichte &B) { B.ExecuteRechnung(ID); });
    ASSERT_TRUE(Document.has_value());
    // All six positions fit on one page; the page text is printed on failure to show where it
    // broke.
    EXPECT_EQ(Document->pageCount(), 1) << PageText(*Document).toStdString();
    // The sequence follows the letter top to bottom: address block, title and number, opening with
    // <Anrede> and <Nachname> filled, then per group the positions, Nettosumme, one line per
    // nonzero rate, the group sum with the currency option, and the totals with the currency
    // appended.
    EXPECT_TRUE(InOrder(PageText(*Document),
                        {"Frau", "Käthe Sophie Bäumer", "Öschweg 7", "79100 Freiburg", "Rechnung", "Rechnungs-Nr.",
                         "2026-0815", "01.12.2026", "Sehr geehrte Frau Bäumer,", "ich berechne Ihnen:", "Behandlungen",
                         "Pos.", "Erstanamnese", "1.060,00", "Nettosumme", "1.142,56", "MwSt. 7,0 %", "2,80",
                         "MwSt. 19,0 %", "8,09", "Behandlungen, Summe (EUR)", "1.153,45", "Arzneimittel",
                         "Kräutermischung", "26,97", "Arzneimittel, Summe (EUR)", "34,22", "Rechnungsbetrag",
                         "1.187,67 EUR", "Abzüglich Anzahlung", "50,00 EUR", "Zu zahlender Betrag", "1.137,67 EUR",
                         "Mit freundlichen Grüßen"}));
    // Rate 0 % gets no subtotal line, so "0,0 %" must not appear anywhere on the page.
    EXPECT_FALSE(PageText(*Document).contains(QStringLiteral("0,0 %")));
}

TEST_F(BerichteFixture, InvoiceOfThreePagesRepeatsItsHeaderAndTotalsOnlyAtTheEnd)
{
    // 6 fixed plus 84 extra positions give 90; three pages is what the layout's rows per page make
    // of that.
    const int ID = Invoice(84);  // 90 positions
    TdmBerichte Berichte(*module, Options.get());
    Berichte.SetParams();
    const auto Document = Berichte.Render([&](TdmBerichte &B) { B.ExecuteRechnung(ID); });
    ASSERT_TRUE(Document.has_value());
    ASSERT_EQ(Document->pageCount(), 3);
    // Each page repeats the position header and numbers itself "Seite n von 3"; only page 3 (index
    // 2) holds the amount to pay.
    for (int Page = 0; Page < 3; ++Page) {
        const QStringList Texts = Document->pageTexts(Page);
        EXPECT_TRUE(Texts.contains(QStringLiteral("Pos."))) << "Seite " << Page + 1;
        EXPECT_TRUE(Texts.contains(QStringLiteral("Seite %1 von 3").arg(Page + 1)));
        EXPECT_EQ(Texts.contains(QStringLiteral("Zu zahlender Betrag")), Page == 2) << "Seite " << Page + 1;
    }
    // Page 2 carries the invoice number as one text "Rechnungs-Nr. 2026-0815", apart from the
    // first page's head.
    EXPECT_TRUE(Document->pageTexts(1).contains(QStringLiteral("Rechnungs-Nr. 2026-0815")));
}

// One reminder level with the title caption it prints and the text of its Mahnung<level> memo
// after <Fälligkeitsdatum> has been filled.
struct TMahnCase
{
    // Reminder level 1 to 3 passed to ExecuteMahnung.
    int Stufe;
    // Caption printed as the letter's title for this level.
    const char *Title;
    // Expected reminder text with the due date filled in.
    const char *Text;
};

void PrintTo(const TMahnCase &Case, std::ostream *Out)
{
    *Out << "Stufe" << Case.Stufe;
}

class ReminderLevel : public BerichteFixture, public ::testing::WithParamInterface<TMahnCase>
{
};

TEST_P(ReminderLevel, PrintsTheTitleAndTextOfItsLevelWithItsDueDate)
{
    const int ID = Invoice();
    TdmBerichte Berichte(*module, Options.get());
    Berichte.SetParams();
    QStringList Texts;
    Berichte.SetAusgabe([&](const TReportProject &Project) {
        Texts = ViewRows(Project, QStringLiteral("RvCCMahnung"), {QStringLiteral("Mahnungstext")});
        return false;
    });
    // Run once only to capture the text; the level is also kept in Params().Mahnstufe for the
    // layout.
    Berichte.ExecuteMahnung(ID, GetParam().Stufe);
    EXPECT_EQ(Texts, QStringList{QString::fromUtf8(GetParam().Text)});
    EXPECT_EQ(Berichte.Params().Mahnstufe, GetParam().Stufe);

    // Rendered again to see name, title, invoice number and reminder text in this order on the
    // page.
    const auto Document = Berichte.Render([&](TdmBerichte &B) { B.ExecuteMahnung(ID, GetParam().Stufe); });
    ASSERT_TRUE(Document.has_value());
    EXPECT_TRUE(InOrder(PageText(*Document), {"Käthe Sophie Bäumer", QString::fromUtf8(GetParam().Title),
                                              "Rechnungs-Nr.", "2026-0815", QString::fromUtf8(GetParam().Text)}));
}

// Level 1 uses caption "1. Mahnung" and memo Mahnung1 with DatumErsteMahnung 20.12.2026; levels 2
// and 3 take 10.01.2027 and 31.01.2027 from the second and third reminder dates that Invoice
// stores.
INSTANTIATE_TEST_SUITE_P(Berichte, ReminderLevel,
                         ::testing::Values(TMahnCase{1, "Zahlungserinnerung", "Bitte zahlen Sie bis zum 20.12.2026."},
                                           TMahnCase{2, "2. Mahnung", "Zweite Mahnung, fällig am 10.01.2027."},
                                           TMahnCase{3, "3. und letzte Mahnung", "Letzte Frist: 31.01.2027."}),
                         [](const ::testing::TestParamInfo<TMahnCase> &Info) {
                             return "Stufe" + std::to_string(Info.param.Stufe);
                         });

TEST_F(BerichteFixture, CaptionsAreReloadedAfterALanguageSwitch)
{
    TdmBerichte Berichte(*module, Options.get());
    Berichte.SetParams();
    // Captions read by SetParams start with a capital letter: the stored "abzüglich Anzahlung"
    // comes back as "Abzüglich Anzahlung".
    EXPECT_EQ(Berichte.Project().parameter(QStringLiteral("<Anzahlung>")), QStringLiteral("Abzüglich Anzahlung"));
    EXPECT_EQ(Berichte.Project().parameter(QStringLiteral("Rechnungs-Nr.")), QStringLiteral("Rechnungs-Nr."));
    // The language database now holds another language's texts.
    execLng(QStringLiteral("UPDATE Texte SET Text = :T WHERE ResourceIdent = :I"),
            {QStringLiteral("invoice no."), QStringLiteral("Rechnungs-Nr.")});
    execLng(QStringLiteral("UPDATE Texte SET Text = :T WHERE ResourceIdent = :I"),
            {QStringLiteral("less down payment"), QStringLiteral("<Anzahlung>")});
    // A second SetParams rereads the language database instead of keeping the first texts, and
    // capitalises again: "invoice no." → "Invoice no.", "less down payment" → "Less down payment".
    Berichte.SetParams();
    EXPECT_EQ(Berichte.Project().parameter(QStringLiteral("Rechnungs-Nr.")), QStringLiteral("Invoice no."));
    EXPECT_EQ(Berichte.Project().parameter(QStringLiteral("<Anzahlung>")), QStringLiteral("Less down payment"));

    const int ID = Invoice();
    const auto Document = Berichte.Render([&](TdmBerichte &B) { B.ExecuteRechnung(ID); });
    ASSERT_TRUE(Document.has_value());
    // The rendered invoice uses the reloaded captions, so they reach the page and not only the
    // parameters.
    EXPECT_TRUE(InOrder(PageText(*Document), {"Invoice no.", "2026-0815", "Less down payment"}));
}

TEST_F(BerichteFixture, UnknownInvoicePrintsNothing)
{
    TdmBerichte Berichte(*module, Options.get());
    int Runs = 0;
    Berichte.SetAusgabe([&](const TReportProject &) {
        ++Runs;
        return false;
    });
    // 4711 matches no row in the fresh test database; neither report reaches the output callback,
    // so Runs stays 0.
    Berichte.ExecuteRechnung(4711);
    Berichte.ExecuteMahnung(4711, 1);
    EXPECT_EQ(Runs, 0);
}

// The note on the tax exemption is true only of an invoice that charges no VAT at all.
struct TSteuerhinweisCase
{
    // Case name, also used as the gtest parameter name.
    const char *Name;
    std::vector<QVariant> Saetze;  // VAT rate of each position; empty: none given
    // The closing sentence expected once <Steuerhinweis> has been handled.
    const char *Abschlusssatz;
};

void PrintTo(const TSteuerhinweisCase &Case, std::ostream *Out)
{
    *Out << Case.Name;
}

class TaxExemptionNote : public BerichteFixture, public ::testing::WithParamInterface<TSteuerhinweisCase>
{
};

TEST_P(TaxExemptionNote, IsPrintedOnlyWhenNoPositionChargesVat)
{
    // The closing memo carries <Steuerhinweis> on a line of its own, so both outcomes show: the
    // note put in its place, or the placeholder removed together with its line break.
    execData(QStringLiteral("UPDATE Optionen SET Memo = :M WHERE Name = 'Abschlusssatz'"),
             {QStringLiteral("Bitte überweisen Sie den Betrag.\n<Steuerhinweis>\n\nMit freundlichen Grüßen")});
    // The note option sits under group 14; its value lives in the language database's
    // Optionsangaben, keyed by the OptionsID read back next.
    execData(QStringLiteral("INSERT INTO Optionen (OptionsgliederungsID, Name, Type) VALUES (14, 'Steuerhinweis', 'TEdit')"));
    const int OptionsID = scalarData(QStringLiteral("SELECT Max(OptionsID) FROM Optionen")).toInt();
    execLng(QStringLiteral("INSERT INTO Optionsangaben (OptionsID, Value) VALUES (:I, :V)"),
            {OptionsID, QStringLiteral("Heilbehandlungen sind nach § 4 Nr. 14 UStG von der Umsatzsteuer befreit.")});
    // The invoice head charges no VAT, so only the positions' rates decide the case.
    execData(QStringLiteral("INSERT INTO Rechnungen (PatientenID, Rechnungsnummer, Rechnungsdatum, Betrag, MwSt, Anzahlung) "
                            "VALUES (:P, '2026-0900', :D, 100, 0, 0)"),
             {Patient, QDate(2026, 12, 1)});
    const int ID = scalarData(QStringLiteral("SELECT Max(RechnungsID) FROM Rechnungen")).toInt();
    // One 50.00 position per rate; a null QVariant stores no rate at all, which counts like 0 %.
    for (const QVariant &Satz : GetParam().Saetze)
        execData(QStringLiteral("INSERT INTO Rechnungspositionen (RechnungsID, KostenartengliederungsID, Verweis, Datum, "
                                "Beschreibung, Faktor, Einheit, Betrag, MwSt) "
                                "VALUES (:R, 1, '1.1', :D, 'Sitzung', 1, 'Sitzung', 50, :M)"),
                 {ID, QDate(2026, 11, 3), Satz});

    TdmBerichte Berichte(*module, Options.get());
    QStringList Texts;
    Berichte.SetAusgabe([&](const TReportProject &Project) {
        Texts = ViewRows(Project, QStringLiteral("RvCCRechnung"), {QStringLiteral("Abschlusssatz")});
        return false;
    });
    Berichte.ExecuteRechnung(ID);
    // Worked: with {0, 0} the memo "A\n<Steuerhinweis>\n\nB" becomes "A\n<note>\n\nB"; with {0,
    // 19} it becomes "A\n\nB", the placeholder line dropped rather than left blank.
    EXPECT_EQ(Texts, QStringList{QString::fromUtf8(GetParam().Abschlusssatz)});
}

// Closing sentence with the note in the placeholder's line.
const char *const MitHinweis = "Bitte überweisen Sie den Betrag.\n"
                               "Heilbehandlungen sind nach § 4 Nr. 14 UStG von der Umsatzsteuer befreit.\n\n"
                               "Mit freundlichen Grüßen";
// Closing sentence with the placeholder's line removed; only the memo's own blank line remains.
const char *const OhneHinweis = "Bitte überweisen Sie den Betrag.\n\nMit freundlichen Grüßen";

// A null rate counts as no VAT; any rate above zero, 7 % alone included, drops the note.
INSTANTIATE_TEST_SUITE_P(
    Berichte, TaxExemptionNote,
    ::testing::Values(TSteuerhinweisCase{"AllPositionsAtZeroPercent", {0.0, 0.0}, MitHinweis},
                      TSteuerhinweisCase{"PositionsWithoutARate", {QVariant(), 0.0}, MitHinweis},
                      TSteuerhinweisCase{"OnePositionWithVat", {0.0, 19.0}, OhneHinweis},
                      TSteuerhinweisCase{"OnlyReducedRate", {7.0}, OhneHinweis}),
    [](const ::testing::TestParamInfo<TSteuerhinweisCase> &Info) { return std::string(Info.param.Name); });

// --- archive ---------------------------------------------------------------------------------

TEST_F(BerichteFixture, SentInvoicesAndRemindersAreArchivedOnceEach)
{
    const int ID = Invoice();
    TdmBerichte Berichte(*module, Options.get());
    Berichte.SetParams();
    // The archive folder is Archiv below the fixture's directory, with the path cleaned.
    EXPECT_EQ(Berichte.Archivordner(), QDir::cleanPath(dir.filePath(QStringLiteral("Archiv"))));
    // An invoice dated 2026 goes to Rechnungen/2026/ below the archive folder.
    const QString Jahr = dir.filePath(QStringLiteral("Archiv/Rechnungen/2026/"));
    // Lists files including hidden ones, sorted by name, so any extra or dot-named file written
    // beside the archive copies shows up in the comparison.
    const auto Dateien = [&Jahr] { return QDir(Jahr).entryList(QDir::Files | QDir::Hidden, QDir::Name); };

    // Render with the default output counts as sent, so the invoice is archived under its number
    // and LetzteArchivdatei names that file.
    Berichte.Render([&](TdmBerichte &B) { B.ExecuteRechnung(ID); });
    EXPECT_EQ(Berichte.LetzteArchivdatei(), Jahr + QStringLiteral("2026-0815.pdf"));
    QFile First(Jahr + QStringLiteral("2026-0815.pdf"));
    ASSERT_TRUE(First.open(QIODevice::ReadOnly));
    const QByteArray FirstBytes = First.readAll();
    First.close();
    // The archived file carries the PDF/A identification key in its metadata.
    EXPECT_TRUE(FirstBytes.contains("pdfaid:part"));
    EXPECT_EQ(Dateien(), QStringList{QStringLiteral("2026-0815.pdf")});

    // The invoice changed and is printed again: the archive keeps one file,
    // the one sent last.
    execData(QStringLiteral("UPDATE Rechnungen SET Anzahlung = 60 WHERE RechnungsID = :R"), {ID});
    // After Anzahlung changed from 50 to 60 the same file name is reused and overwritten: still
    // one file, but with new bytes.
    Berichte.Render([&](TdmBerichte &B) { B.ExecuteRechnung(ID); });
    EXPECT_EQ(Berichte.LetzteArchivdatei(), Jahr + QStringLiteral("2026-0815.pdf"));
    EXPECT_EQ(Dateien(), QStringList{QStringLiteral("2026-0815.pdf")});
    ASSERT_TRUE(First.open(QIODevice::ReadOnly));
    const QByteArray SecondBytes = First.readAll();
    First.close();
    EXPECT_NE(SecondBytes, FirstBytes);
    EXPECT_TRUE(SecondBytes.contains("pdfaid:part"));

    // A reminder adds -Mahnung<level> to the name and is kept beside the invoice file, not in its
    // place.
    Berichte.Render([&](TdmBerichte &B) { B.ExecuteMahnung(ID, 2); });
    EXPECT_EQ(Berichte.LetzteArchivdatei(), Jahr + QStringLiteral("2026-0815-Mahnung2.pdf"));
    EXPECT_EQ(Dateien(), (QStringList{QStringLiteral("2026-0815-Mahnung2.pdf"), QStringLiteral("2026-0815.pdf")}));

    // A report that was not sent is not archived.
    Berichte.SetAusgabe([](const TReportProject &) { return false; });
    // With an output callback returning false nothing is written, and LetzteArchivdatei is empty
    // instead of still naming the reminder file.
    Berichte.ExecuteRechnung(ID);
    EXPECT_TRUE(Berichte.LetzteArchivdatei().isEmpty());
    EXPECT_EQ(Dateien(), (QStringList{QStringLiteral("2026-0815-Mahnung2.pdf"), QStringLiteral("2026-0815.pdf")}));
}

TEST(BerichteArchivTest, InvoiceNumbersBecomeSafeFileNames)
{
    QTemporaryDir Dir;
    TReportDocument Document(QStringLiteral("Rechnung"), QPageSize(QPageSize::A4), QPageLayout::Portrait);
    Document.addPage();
    // Archivieren takes document, folder, invoice number, year and reminder level (0 for the
    // invoice): "/" in the number becomes "-", so "2026/17" lands in Rechnungen/2026/2026-17.pdf.
    EXPECT_EQ(TdmBerichte::Archivieren(Document, Dir.path(), QStringLiteral("2026/17"), 2026, 0),
              Dir.filePath(QStringLiteral("Rechnungen/2026/2026-17.pdf")));
    // A number with "../" stays inside the year folder: "../x" with level 3 yields
    // "Rechnung..-x-Mahnung3.pdf".
    EXPECT_EQ(TdmBerichte::Archivieren(Document, Dir.path(), QStringLiteral("../x"), 2026, 3),
              Dir.filePath(QStringLiteral("Rechnungen/2026/Rechnung..-x-Mahnung3.pdf")));
    // An empty number falls back to the name "Rechnung"; the year folder follows the argument,
    // here 2025.
    EXPECT_EQ(TdmBerichte::Archivieren(Document, Dir.path(), QString(), 2025, 0),
              Dir.filePath(QStringLiteral("Rechnungen/2025/Rechnung.pdf")));
}

// --- PDF -------------------------------------------------------------------------------------

QString PdfText(const QString &FileName)
{
    // Converts with pdftotext keeping the layout, UTF-8 output written to stdout ("-" as output
    // file).
    QProcess Process;
    Process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"),
                                                 FileName, QStringLiteral("-")});
    // After 30 seconds without finishing the text is empty, which makes the following InOrder
    // fail.
    if (!Process.waitForFinished(30000))
        return QString();
    return QString::fromUtf8(Process.readAllStandardOutput());
}

int PdfPageCount(const QByteArray &Bytes)
{
    // Counts page objects in the raw file: "/Type /Page" not followed by "s", which leaves out the
    // /Pages tree node. Latin-1 maps each byte to one character, so binary streams cannot upset
    // the decoding.
    return int(QString::fromLatin1(Bytes).count(QRegularExpression(QStringLiteral("/Type\\s*/Page(?!s)"))));
}

TEST_F(BerichteFixture, InvoiceAndReminderAreWrittenAsPdfWithTheirTexts)
{
    const int ID = Invoice();
    TdmBerichte Berichte(*module, Options.get());
    Berichte.SetParams();
    const auto Rechnung = Berichte.Render([&](TdmBerichte &B) { B.ExecuteRechnung(ID); });
    // Reminder level 2 rendered by the same TdmBerichte right after the invoice.
    const auto Mahnung = Berichte.Render([&](TdmBerichte &B) { B.ExecuteMahnung(ID, 2); });
    ASSERT_TRUE(Rechnung && Mahnung);
    const QString RechnungPdf = dir.filePath(QStringLiteral("Rechnung.pdf"));
    const QString MahnungPdf = dir.filePath(QStringLiteral("Mahnung.pdf"));
    // Saved straight into the fixture directory, apart from the archive.
    TReportPdfExport::save(*Rechnung, RechnungPdf);
    TReportPdfExport::save(*Mahnung, MahnungPdf);
    for (const QString &File : {RechnungPdf, MahnungPdf}) {
        QFile Pdf(File);
        ASSERT_TRUE(Pdf.open(QIODevice::ReadOnly)) << File.toStdString();
        const QByteArray Bytes = Pdf.readAll();
        // Each file starts with the PDF header and holds exactly one page object.
        EXPECT_TRUE(Bytes.startsWith("%PDF-"));
        EXPECT_EQ(PdfPageCount(Bytes), 1);
    }
    // The text check needs pdftotext; without it the test stops here, after the structural checks
    // have run.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    // The PDF text keeps the order of the document's page text, amounts and VAT lines included.
    EXPECT_TRUE(InOrder(PdfText(RechnungPdf), {"Käthe Sophie Bäumer", "2026-0815", "01.12.2026", "1.060,00",
                                               "MwSt. 7,0 %", "2,80", "MwSt. 19,0 %", "8,09", "1.153,45", "34,22",
                                               "1.187,67 EUR", "50,00 EUR", "1.137,67 EUR"}));
    EXPECT_TRUE(InOrder(PdfText(MahnungPdf), {"Käthe Sophie Bäumer", "2. Mahnung", "2026-0815",
                                              "Zweite Mahnung, fällig am 10.01.2027."}));
}

// --- payment code ----------------------------------------------------------------------------

struct TZahlCodeCase
{
    // Case name, also used as the gtest parameter name.
    const char *Name;
    // True for a level-1 reminder, false for the invoice.
    bool Mahnung;
    // Bank details of the practice (Kontoinhaber, IBAN, BIC); an empty IBAN leaves the option out.
    const char *Kontoinhaber;
    const char *IBAN;
    const char *BIC;
    // The fields read back from the printed page; empty when no code may stand there.
    QStringList Felder;
};

void PrintTo(const TZahlCodeCase &Case, std::ostream *Out)
{
    *Out << Case.Name;
}

// Payment code cases; Bankverbindung stores one bank option under group 23 before the invoice is
// made and SetParams runs.
class PaymentCode : public BerichteFixture, public ::testing::WithParamInterface<TZahlCodeCase>
{
protected:
    void Bankverbindung(const char *Name, const char *Value)
    {
        execData(QStringLiteral("INSERT INTO Optionen (OptionsgliederungsID, Name, Type, Value) VALUES (23, :N, 'TEdit', :V)"),
                 {QString::fromUtf8(Name), QString::fromUtf8(Value)});
    }
};

// The text of every code on one page of the PDF, read by zbarimg.
QByteArray PdfCodes(const QString &Pdf, int Page, const QString &Folder)
{
    // pdftoppm with -singlefile writes exactly Prefix.png, without a page number suffix, so
    // zbarimg can be pointed at a fixed name.
    const QString Prefix = QDir(Folder).filePath(QStringLiteral("seite"));
    QProcess Render;
    // -f and -l both name Page, so one page is rendered, at 150 dpi in grey.
    Render.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("150"), QStringLiteral("-gray"),
                                              QStringLiteral("-png"), QStringLiteral("-f"), QString::number(Page),
                                              QStringLiteral("-l"), QString::number(Page), QStringLiteral("-singlefile"),
                                              Pdf, Prefix});
    // A failure returns a marker text instead of an empty array, so a case that expects no code
    // cannot pass when rendering broke.
    if (!Render.waitForFinished(60000) || Render.exitCode() != 0)
        return QByteArray("<pdftoppm gescheitert>");
    QProcess Read;
    // --raw prints only the decoded data; -Sbinary keeps the code's bytes unconverted, so its
    // UTF-8 text reaches fromUtf8 intact.
    Read.start(QStringLiteral("zbarimg"), {QStringLiteral("--quiet"), QStringLiteral("--raw"), QStringLiteral("-Sbinary"),
                                            Prefix + QStringLiteral(".png")});
    if (!Read.waitForFinished(60000))
        return QByteArray("<zbarimg hängt>");
    // No code found gives empty output; a found code ends with a newline, dropped here so that
    // splitting at newlines yields exactly the fields.
    QByteArray Codes = Read.readAllStandardOutput();
    if (Codes.endsWith('\n'))
        Codes.chop(1);
    return Codes;
}

TEST_P(PaymentCode, StandsOnThePageWithEveryFieldOfTheInvoice)
{
    const TZahlCodeCase &Case = GetParam();
    Bankverbindung("Kontoinhaber", Case.Kontoinhaber);
    // An empty IBAN leaves the option out altogether rather than storing an empty value.
    if (*Case.IBAN)
        Bankverbindung("IBAN", Case.IBAN);
    Bankverbindung("BIC", Case.BIC);
    const int ID = Invoice();
    TdmBerichte Berichte(*module, Options.get());
    Berichte.SetParams();
    const auto Document = Berichte.Render([&](TdmBerichte &B) {
        if (Case.Mahnung)
            B.ExecuteMahnung(ID, 1);
        else
            B.ExecuteRechnung(ID);
    });
    ASSERT_TRUE(Document.has_value());
    const QString Text = PageText(*Document);
    // "GiroCode" appears on the page exactly when the case expects fields.
    EXPECT_EQ(Text.contains(QStringLiteral("GiroCode")), !Case.Felder.isEmpty()) << Text.toStdString();
    // Below the totals, before the closing words; on the reminder below its text.
    if (!Case.Felder.isEmpty()) {
        // On the invoice the code follows the amount to pay and precedes the closing words; on the
        // reminder it follows the reminder text.
        EXPECT_TRUE(InOrder(Text, Case.Mahnung ? QStringList{"Bitte zahlen Sie", "GiroCode"}
                                               : QStringList{"Zu zahlender Betrag", "GiroCode", "Mit freundlichen Grüßen"}));
    }

    // Reading the code back needs both tools; without them the test stops after the page text
    // checks.
    for (const char *Tool : {"pdftoppm", "zbarimg"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(Tool)).isEmpty())
            GTEST_SKIP() << Tool << " (poppler-utils, zbar-tools) is not installed: the printed code is not read back";
    const QString Pdf = dir.filePath(QStringLiteral("zahlung.pdf"));
    TReportPdfExport::save(*Document, Pdf);
    // The code stands on the last page, below the totals.
    const QByteArray Codes = PdfCodes(Pdf, Document->pageCount(), dir.path());
    if (Case.Felder.isEmpty()) {
        // No case without fields may show any decoded code at all.
        EXPECT_TRUE(Codes.isEmpty()) << Codes.toStdString();
    } else {
        // Each line of the decoded code is one field, compared in order with the expected list.
        EXPECT_EQ(QString::fromUtf8(Codes).split(QLatin1Char('\n')), Case.Felder);
    }
}

// Fields of the EPC payment code in order: service tag, version, character set, identification,
// BIC, beneficiary, IBAN without spaces, amount as currency plus decimal point, two empty fields,
// and the invoice number. The amount is the rest to pay, 1187.67 − 50 = 1137.67, not the gross
// total.
QStringList EpcFelder(const char *Bic, const char *Name)
{
    // The rest to pay of the example invoice and its number.
    return {QStringLiteral("BCD"), QStringLiteral("002"), QStringLiteral("1"), QStringLiteral("SCT"),
            QString::fromUtf8(Bic), QString::fromUtf8(Name), QStringLiteral("DE89370400440532013000"),
            QStringLiteral("EUR1137.67"), QString(), QString(), QStringLiteral("2026-0815")};
}

// An IBAN with spaces and the same IBAN without give identical fields; an empty BIC leaves its
// field empty; a missing IBAN and the placeholder IBAN both leave the code off the page.
INSTANTIATE_TEST_SUITE_P(
    Berichte, PaymentCode,
    ::testing::Values(
        TZahlCodeCase{"Rechnung", false, "Erika Weiß", "DE89 3704 0044 0532 0130 00", "COBADEFFXXX",
                      EpcFelder("COBADEFFXXX", "Erika Weiß")},
        TZahlCodeCase{"Mahnung", true, "Erika Weiß", "DE89 3704 0044 0532 0130 00", "COBADEFFXXX",
                      EpcFelder("COBADEFFXXX", "Erika Weiß")},
        TZahlCodeCase{"RechnungOhneBIC", false, "Praxis Öztürk", "DE89370400440532013000", "", EpcFelder("", "Praxis Öztürk")},
        TZahlCodeCase{"RechnungOhneIBAN", false, "Erika Weiß", "", "COBADEFFXXX", {}},
        TZahlCodeCase{"MahnungMitPlatzhalterIBAN", true, "Erika Mustermann", "DE00 0000 0000 0000 0000 00", "MUSTDEXXXXX", {}}),
    [](const ::testing::TestParamInfo<TZahlCodeCase> &Info) { return std::string(Info.param.Name); });

// --- interview and therapy sheets ------------------------------------------------------------

class SheetFixture : public BerichteFixture
{
protected:
    // Adds one appointment for the patient on 12.03.2026 from 09:00 to 09:30; its id in Termin
    // ties the interviews and treatments of these tests to it.
    void SetUp() override
    {
        BerichteFixture::SetUp();
        // The date columns hold the day at midnight, while the time columns hold only a time of
        // day, set on 30.12.1899; the sheet joins both as "12.03.2026, 09:00 - 09:30".
        const QDateTime Tag(QDate(2026, 3, 12), QTime(0, 0));
        execData(QStringLiteral("INSERT INTO Einzeltermine (PatientenID, BeginnDatum, BeginnUhrzeit, EndDatum, "
                                "EndUhrzeit, Flag, Referenziert) VALUES (:P, :BD, :BU, :ED, :EU, 3, 0)"),
                 {Patient, Tag, QDateTime(QDate(1899, 12, 30), QTime(9, 0)), Tag,
                  QDateTime(QDate(1899, 12, 30), QTime(9, 30))});
        Termin = scalarData(QStringLiteral("SELECT Max(EinzelterminID) FROM Einzeltermine")).toInt();
    }
    // Id of that appointment, set in SetUp.
    int Termin = 0;
};

TEST_F(SheetFixture, InterviewSheetListsSymptomsInTwoColumnsAndTheFindings)
{
    // Catalog: three groups (1 Schmerzen, 4 Schlaf, 7 Verdauung) with two, two and one symptom;
    // texts go to the language database under the same ids.
    for (const auto &[ID, Parent, Text] : std::initializer_list<std::tuple<int, int, const char *>>{
             {1, 0, "Schmerzen"}, {2, 1, "Kopfschmerz"}, {3, 1, "Rückenschmerz"}, {4, 0, "Schlaf"},
             {5, 4, "Einschlafstörung"}, {6, 4, "Durchschlafstörung"}, {7, 0, "Verdauung"}, {8, 7, "Blähungen"}}) {
        execData(QStringLiteral("INSERT INTO Symptomgliederung (SymptomgliederungsID, ParentID, Symptom, Bedeutung, "
                                "Westlich) VALUES (:I, :P, 1, 1, 0)"),
                 {ID, Parent});
        execLng(QStringLiteral("INSERT INTO Symptomgliederungsangaben (SymptomgliederungsID, Text) VALUES (:I, :T)"),
                {ID, QString::fromUtf8(Text)});
    }
    // The interview lists 8, 2, 5, 3, 6 out of order; the sheet prints them in catalog order, each
    // under its group.
    execData(QStringLiteral("INSERT INTO Befragungen (EinzelterminID, Beschreibung, SymptomIDList) VALUES (:T, '', :L)"),
             {Termin, FormatCatalogIDList({8, 2, 5, 3, 6})});
    const int Befragung = scalarData(QStringLiteral("SELECT Max(BefragungsID) FROM Befragungen")).toInt();
    // Finding rubrics come from the language database, the findings per interview from the data
    // database.
    execLng(QStringLiteral("INSERT INTO Befunde (RubrikID, Rubrik) VALUES (1, 'Puls'), (2, 'Zunge')"));
    execData(QStringLiteral("INSERT INTO Befragungsbefunde (BefragungsID, RubrikID, Befund) VALUES "
                            "(:B, 1, 'schwach'), (:B2, 2, 'blass, feucht')"),
             {Befragung, Befragung});

    TdmBerichte Berichte(*module, Options.get());
    Berichte.SetParams();
    QStringList Symptome, Befunde, Kopf;
    Berichte.SetAusgabe([&](const TReportProject &Project) {
        Symptome = ViewRows(Project, QStringLiteral("RvCCSymptome"),
                            {QStringLiteral("LevelCol1"), QStringLiteral("SymptomCol1"), QStringLiteral("LevelCol2"),
                             QStringLiteral("SymptomCol2")});
        Befunde = ViewRows(Project, QStringLiteral("RvCCBefragungsbefunde"), {QStringLiteral("Rubrik"), QStringLiteral("Befund")});
        // RvQCBefragung heads the sheet: salutation, "Nachname, Vorname", postcode with town, and
        // the appointment as date plus time range.
        Kopf = ViewRows(Project, QStringLiteral("RvQCBefragung"),
                        {QStringLiteral("Anrede"), QStringLiteral("Name"), QStringLiteral("Ort"), QStringLiteral("Termin")});
        return false;
    });
    Berichte.ExecuteDiagnose(Befragung);
    EXPECT_EQ(Kopf, QStringList{"Frau | Bäumer, Käthe | 79100 Freiburg | 12.03.2026, 09:00 - 09:30"});
    // Eight entries over two columns, read row by row: column 1 holds Schmerzen, its two symptoms,
    // Schlaf and Einschlafstörung; column 2 repeats Schlaf as heading for Durchschlafstörung, then
    // Verdauung and Blähungen, leaving its fifth cell empty. Level 0 marks a group, 1 a symptom.
    EXPECT_EQ(Symptome, (QStringList{"0 | Schmerzen | 0 | Schlaf", "1 | Kopfschmerz | 1 | Durchschlafstörung",
                                     "1 | Rückenschmerz | 0 | Verdauung", "0 | Schlaf | 1 | Blähungen",
                                     "1 | Einschlafstörung | 0 | "}));
    EXPECT_EQ(Befunde, (QStringList{"Puls | schwach", "Zunge | blass, feucht"}));

    const auto Document = Berichte.Render([&](TdmBerichte &B) { B.ExecuteDiagnose(Befragung); });
    ASSERT_TRUE(Document.has_value());
    // "Befragung" is expected twice, as title and again as heading of the findings, so InOrder
    // needs both occurrences.
    EXPECT_TRUE(InOrder(PageText(*Document), {"Befragung", "Diagnosetermin", "12.03.2026, 09:00 - 09:30", "Frau",
                                              "Bäumer, Käthe", "Symptome", "Schmerzen", "Schlaf", "Kopfschmerz",
                                              "Durchschlafstörung", "Befragung", "Puls", "schwach", "Zunge", "blass, feucht"}));
}

// An interview stored before the catalog merged one of its symptoms into
// another entry prints the kept entry.
TEST_F(SheetFixture, InterviewSheetPrintsAMergedSymptomAsTheKeptEntry)
{
    // Catalog without id 9; the interview still refers to 9, which now lives on as 5.
    for (const auto &[ID, Parent, Text] : std::initializer_list<std::tuple<int, int, const char *>>{
             {1, 0, "Schmerzen"}, {2, 1, "Kopfschmerz"}, {4, 0, "Schlaf"}, {5, 4, "Einschlafstörung"}}) {
        execData(QStringLiteral("INSERT INTO Symptomgliederung (SymptomgliederungsID, ParentID, Symptom, Bedeutung, "
                                "Westlich) VALUES (:I, :P, 1, 1, 0)"),
                 {ID, Parent});
        execLng(QStringLiteral("INSERT INTO Symptomgliederungsangaben (SymptomgliederungsID, Text) VALUES (:I, :T)"),
                {ID, QString::fromUtf8(Text)});
    }
    // Maps the old id 9 to the kept entry 5, Einschlafstörung.
    execData(QStringLiteral("INSERT INTO Symptomzusammenfuehrungen (AlteSymptomID, SymptomgliederungsID) VALUES (9, 5)"));
    execData(QStringLiteral("INSERT INTO Befragungen (EinzelterminID, Beschreibung, SymptomIDList) VALUES (:T, '', :L)"),
             {Termin, FormatCatalogIDList({9, 2})});
    const int Befragung = scalarData(QStringLiteral("SELECT Max(BefragungsID) FROM Befragungen")).toInt();

    TdmBerichte Berichte(*module, Options.get());
    Berichte.SetParams();
    QStringList Symptome;
    Berichte.SetAusgabe([&](const TReportProject &Project) {
        Symptome = ViewRows(Project, QStringLiteral("RvCCSymptome"),
                            {QStringLiteral("LevelCol1"), QStringLiteral("SymptomCol1"), QStringLiteral("LevelCol2"),
                             QStringLiteral("SymptomCol2")});
        return false;
    });
    Berichte.ExecuteDiagnose(Befragung);
    // Id 9 prints as Einschlafstörung under its group Schlaf, beside Schmerzen and Kopfschmerz;
    // four entries make two rows.
    EXPECT_EQ(Symptome, (QStringList{"0 | Schmerzen | 0 | Schlaf", "1 | Kopfschmerz | 1 | Einschlafstörung"}));
}

TEST_F(SheetFixture, TherapySheetListsPointsUnderTheirMeridianWithStatusAndInformation)
{
    // Two meridians, ids 1 and 4, with three points; Reihenfolge equals the id, and every row
    // shares ImageIndex 3 and OverlayIndex 0.
    for (const auto &[ID, Parent, Code] : std::initializer_list<std::tuple<int, int, const char *>>{
             {1, 0, "Lunge"}, {2, 1, "Lu 7"}, {3, 1, "Lu 9"}, {4, 0, "Magen"}, {5, 4, "Ma 36"}}) {
        execData(QStringLiteral("INSERT INTO Akupunkturpunkte (PunktID, ParentID, Punkt, OverlayIndex, ImageIndex, "
                                "Reihenfolge) VALUES (:I, :P, 1, 0, 3, :R)"),
                 {ID, Parent, ID});
        execLng(QStringLiteral("INSERT INTO Akupunkturpunktangaben (PunktID, Kodierung) VALUES (:I, :K)"),
                {ID, QString::fromUtf8(Code)});
    }
    execData(QStringLiteral("INSERT INTO Behandlungen (EinzelterminID, Beschreibung) VALUES (:T, 'Akupunktur')"), {Termin});
    const int Behandlung = scalarData(QStringLiteral("SELECT Max(BehandlungsID) FROM Behandlungen")).toInt();
    // Treatment points: 5 with status 2, 3 without status, 99 which the catalog lacks, and 2 with
    // status 1.
    for (const auto &[Punkt, Status] : std::initializer_list<std::pair<int, QVariant>>{{5, 2}, {3, QVariant()}, {99, 1}, {2, 1}})
        execData(QStringLiteral("INSERT INTO Behandlungspunkte (BehandlungsID, PunktID, Status) VALUES (:B, :P, :S)"),
                 {Behandlung, Punkt, Status});
    execLng(QStringLiteral("INSERT INTO Informationen (RubrikID, Rubrik) VALUES (1, 'Nadelung')"));
    execData(QStringLiteral("INSERT INTO Behandlungsinformationen (BehandlungsID, RubrikID, Information) "
                            "VALUES (:B, 1, 'tief, 20 Minuten')"),
             {Behandlung});

    TdmBerichte Berichte(*module, Options.get());
    std::vector<int> Statuses;
    // The first callback supplies tree images by index and overlay, the second a picture per
    // status; both return blank 16 × 16 images, and the second also records each status asked for.
    Berichte.SetBilder([](int, int) { return QImage(16, 16, QImage::Format_ARGB32); },
                       [&](int Status) {
                           Statuses.push_back(Status);
                           return QImage(16, 16, QImage::Format_ARGB32);
                       });
    QStringList Punkte, Infos;
    Berichte.SetAusgabe([&](const TReportProject &Project) {
        Punkte = ViewRows(Project, QStringLiteral("RvCCBehandlungspunkte"),
                          {QStringLiteral("LevelCol1"), QStringLiteral("BehandlungspunktCol1"), QStringLiteral("LevelCol2"),
                           QStringLiteral("BehandlungspunktCol2")});
        Infos = ViewRows(Project, QStringLiteral("RvCCBehandlungsinformationen"),
                         {QStringLiteral("Rubrik"), QStringLiteral("Information")});
        return false;
    });
    Berichte.ExecuteTherapie(Behandlung);
    // The rows come by point: Lu 7, Lu 9 (each inserted directly after
    // Lunge, which is added first), Ma 36 after Magen; point 99 is not in
    // the catalog. Magen moves to the top of column 2 with its point.
    EXPECT_EQ(Punkte, (QStringList{"0 | Lunge | 0 | Magen", "1 | Lu 9 | 1 | Ma 36", "1 | Lu 7 | 0 | "}));
    EXPECT_EQ(Statuses, (std::vector<int>{2, 1}));  // only treated points with a status get a picture
    EXPECT_EQ(Infos, QStringList{"Nadelung | tief, 20 Minuten"});
}

// The text of a document written as a real PDF and read back.
QString PdfText(const TReportDocument &Document, const QString &Datei)
{
    // Saves first, then reads back; waitForFinished uses QProcess's default timeout of 30 seconds,
    // and a failure leaves the text empty.
    TReportPdfExport::save(Document, Datei);
    QProcess Process;
    Process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"),
                                                Datei, QStringLiteral("-")});
    Process.waitForFinished();
    return QString::fromUtf8(Process.readAllStandardOutput());
}

TEST_F(SheetFixture, InterviewSheetCarriesTitleDateLetterheadAndTheFirstFiveRankedDiagnoses)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    // Symptom 2 points to the terms 10 and 11, symptom 5 to 10, symptom 8 to 12 … 15:
    // term 10 is indicated twice and ranks first; six terms, five printed.
    for (const auto &[ID, Parent, Text, Terme] : std::initializer_list<std::tuple<int, int, const char *, const char *>>{
             {1, 0, "Schmerzen", ""}, {2, 1, "Kopfschmerz", "10\r11\r"}, {4, 0, "Schlaf", ""},
             {5, 4, "Einschlafstörung", "10\r"}, {7, 0, "Verdauung", ""}, {8, 7, "Blähungen", "12\r13\r14\r15\r"}}) {
        // Symptom is 1 only for rows with a term list, kept as ids each ended by a carriage
        // return; groups store Symptom 0 and a null list.
        execData(QStringLiteral("INSERT INTO Symptomgliederung (SymptomgliederungsID, ParentID, Symptom, Bedeutung, "
                                "Westlich, TCMIDList) VALUES (:I, :P, :S, 0, 0, :L)"),
                 {ID, Parent, QString::fromUtf8(Terme).isEmpty() ? 0 : 1,
                  QString::fromUtf8(Terme).isEmpty() ? QVariant() : QVariant(QString::fromUtf8(Terme))});
        execLng(QStringLiteral("INSERT INTO Symptomgliederungsangaben (SymptomgliederungsID, Text) VALUES (:I, :T)"),
                {ID, QString::fromUtf8(Text)});
    }
    for (const auto &[ID, Text] : std::initializer_list<std::pair<int, const char *>>{
             {10, "Leber-Qi-Stagnation"}, {11, "Leber-Yang-Überschuss"}, {12, "Milz-Qi-Mangel"},
             {13, "Magen-Hitze"}, {14, "Feuchtigkeit"}, {15, "Nahrungsstagnation"}}) {
        // Six terms with ids 10 to 15 at top level, texts in the language database.
        execData(QStringLiteral("INSERT INTO TCMBegriffsgliederung (TCMBegriffsgliederungsID, ParentID, TCMBegriff, "
                                "Bedeutung) VALUES (:I, 0, 1, 0)"),
                 {ID});
        execLng(QStringLiteral("INSERT INTO TCMBegriffsgliederungsangaben (TCMBegriffsgliederungsID, Text) VALUES (:I, :T)"),
                {ID, QString::fromUtf8(Text)});
    }
    // A western clinical picture, its flag stored as the truth value -1.
    execData(QStringLiteral("INSERT INTO Symptomgliederung (SymptomgliederungsID, ParentID, Symptom, Bedeutung, "
                            "Westlich) VALUES (9, 7, 1, 0, -1)"));
    // Text of the western picture 9, which the interview lists beside 2, 5 and 8.
    execLng(QStringLiteral("INSERT INTO Symptomgliederungsangaben (SymptomgliederungsID, Text) VALUES (9, 'Reizdarm')"));
    execData(QStringLiteral("INSERT INTO Befragungen (EinzelterminID, Beschreibung, SymptomIDList) "
                            "VALUES (:T, 'Erstanamnese Kopfschmerz', :L)"),
             {Termin, FormatCatalogIDList({2, 5, 8, 9})});
    const int Befragung = scalarData(QStringLiteral("SELECT Max(BefragungsID) FROM Befragungen")).toInt();

    TdmBerichte Berichte(*module, Options.get());
    Berichte.SetParams();
    std::vector<std::pair<int, int>> Knoten;
    // Records every tree image requested as (index, overlay).
    Berichte.SetBilder(
        [&](int Index, int Overlay) {
            Knoten.emplace_back(Index, Overlay);
            return QImage(16, 16, QImage::Format_ARGB32);
        },
        [](int) { return QImage(16, 16, QImage::Format_ARGB32); });
    const auto Document = Berichte.Render([&](TdmBerichte &B) { B.ExecuteDiagnose(Befragung); });
    ASSERT_TRUE(Document.has_value());
    // Groups 14, symptoms 14 + 1 + 0, the western picture 14 + 1 + 1 (as the symptom trees show them).
    std::sort(Knoten.begin(), Knoten.end());
    Knoten.erase(std::unique(Knoten.begin(), Knoten.end()), Knoten.end());
    EXPECT_EQ(Knoten, (std::vector<std::pair<int, int>>{{14, -1}, {15, -1}, {16, -1}}));
    // The document title joins sheet kind, last name, first name and the appointment date.
    EXPECT_EQ(Document->title(), QStringLiteral("Diagnose Bäumer Käthe 12.03.2026"));
    const QString Text = PdfText(*Document, dir.filePath(QStringLiteral("Diagnose.pdf")));
    EXPECT_TRUE(InOrder(Text, {"Praxis Weiß · Hauptstraße 1 · 79098 Freiburg", "Befragung", "Erstanamnese Kopfschmerz",
                               "Diagnosetermin", "12.03.2026, 09:00 - 09:30", "Bäumer, Käthe", "Symptome",
                               "Kopfschmerz", "TCM-Diagnosen", "2x Leber-Qi-Stagnation"}));
    // Of the five terms indicated once, exactly four may print as "1x …": with term 10 first, that
    // makes five of six printed. Which of the equally ranked terms is left out is not checked.
    int Gedruckt = 0;
    for (const char *Term : {"Leber-Yang-Überschuss", "Milz-Qi-Mangel", "Magen-Hitze", "Feuchtigkeit", "Nahrungsstagnation"})
        Gedruckt += Text.contains(QStringLiteral("1x ") + QString::fromUtf8(Term)) ? 1 : 0;
    EXPECT_EQ(Gedruckt, 4) << "the first five diagnoses, no more:\n" << Text.toStdString();
}

TEST_F(SheetFixture, SheetsPrintWholeIconsAndTheTherapySheetExplainsItsSigns)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    // A meridian (grouping node) with two points; the image column 3 and the
    // relevance give the tree's icon 9 + 1 + 3 with overlay 2 × 1 − 1.
    execData(QStringLiteral("INSERT INTO Akupunkturpunkte (PunktID, ParentID, Punkt, OverlayIndex, ImageIndex, Reihenfolge) "
                            "VALUES (1, 0, 0, -1, 0, 1), (2, 1, 1, 0, 3, 2), (3, 1, 1, -1, 3, 3)"));
    // Codes for the meridian and its two points in the language database.
    execLng(QStringLiteral("INSERT INTO Akupunkturpunktangaben (PunktID, Kodierung) VALUES (1, 'Lunge'), (2, 'Lu 7'), (3, 'Lu 9')"));
    execData(QStringLiteral("INSERT INTO Behandlungen (EinzelterminID, Beschreibung) VALUES (:T, 'Akupunktur Schulter')"),
             {Termin});
    const int Behandlung = scalarData(QStringLiteral("SELECT Max(BehandlungsID) FROM Behandlungen")).toInt();
    // Two treated points with different statuses, so the sign legend has entries to explain.
    execData(QStringLiteral("INSERT INTO Behandlungspunkte (BehandlungsID, PunktID, Status) VALUES (:B, 2, 1), (:B2, 3, 3)"),
             {Behandlung, Behandlung});

    TdmBerichte Berichte(*module, Options.get());
    Berichte.SetParams();
    std::vector<std::pair<int, int>> Knoten;
    Berichte.SetBilder(
        [&](int Index, int Overlay) {
            Knoten.emplace_back(Index, Overlay);
            return QImage(16, 16, QImage::Format_ARGB32);
        },
        [](int) { return QImage(16, 16, QImage::Format_ARGB32); });
    const auto Document = Berichte.Render([&](TdmBerichte &B) { B.ExecuteTherapie(Behandlung); });
    ASSERT_TRUE(Document.has_value());
    // The meridian as a grouping node, the points as the tree shows them: base
    // image with its overlay, never an overlay alone (the images below 9).
    std::sort(Knoten.begin(), Knoten.end());
    Knoten.erase(std::unique(Knoten.begin(), Knoten.end()), Knoten.end());
    // The meridian gives (9, −1); the two points share icon 13 and differ only in overlay, as
    // their stored OverlayIndex differs.
    EXPECT_EQ(Knoten, (std::vector<std::pair<int, int>>{{9, -1}, {13, -1}, {13, 1}}));
    EXPECT_EQ(Document->title(), QStringLiteral("Therapie Bäumer Käthe 12.03.2026"));
    const QString Text = PdfText(*Document, dir.filePath(QStringLiteral("Therapie.pdf")));
    // The legend "Nadeltechnik:" with its three words follows the points on the PDF page.
    EXPECT_TRUE(InOrder(Text, {"Praxis Weiß", "Akupunktur Schulter", "Therapietermin", "Lu 7", "Nadeltechnik:", "Sedieren",
                               "Tonisieren", "Moxibustieren"}))
        << Text.toStdString();
}

// What went out of the practice with a patient's data is in the access log:
// the sheets and the invoice, each once, with its title; a document the
// user did not send is not.
TEST_F(SheetFixture, EverySentPatientDocumentIsNotedInTheAccessLog)
{
    execData(QStringLiteral("INSERT INTO Befragungen (EinzelterminID, Beschreibung) VALUES (:T, 'Kopfschmerz')"), {Termin});
    const int Befragung = scalarData(QStringLiteral("SELECT Max(BefragungsID) FROM Befragungen")).toInt();
    execData(QStringLiteral("INSERT INTO Behandlungen (EinzelterminID, Beschreibung) VALUES (:T, 'Akupunktur')"), {Termin});
    const int Behandlung = scalarData(QStringLiteral("SELECT Max(BehandlungsID) FROM Behandlungen")).toInt();
    const int Rechnung = Invoice();
    TdmBerichte Berichte(*module, Options.get());
    Berichte.SetParams();
    // Reads all access log entries from the data database; the list is compared in order.
    auto Protokoll = [this] { return Zugriffsprotokoll::Eintraege(module->ADOCKeloDaten()); };

    // With an output that reports nothing sent, neither the sheet nor the invoice may leave an
    // entry.
    Berichte.SetAusgabe([](const TReportProject &) { return false; });
    Berichte.ExecuteDiagnose(Befragung);
    Berichte.ExecuteRechnung(Rechnung);
    EXPECT_TRUE(Protokoll().empty());

    // Each Render counts as sent and adds one entry, in the order rendered: interview, therapy,
    // invoice.
    Berichte.Render([&](TdmBerichte &B) { B.ExecuteDiagnose(Befragung); });
    Berichte.Render([&](TdmBerichte &B) { B.ExecuteTherapie(Behandlung); });
    Berichte.Render([&](TdmBerichte &B) { B.ExecuteRechnung(Rechnung); });
    const auto Eintraege = Protokoll();
    ASSERT_EQ(Eintraege.size(), 3u);
    const char *Titel[] = {"Diagnose", "Therapie", "Rechnung"};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(Titel[i]);
        // Each entry records the patient, the action Gedruckt, a text containing the document
        // kind, and the user "Praxisinhaber".
        EXPECT_EQ(Eintraege[i].PatientenID, Patient);
        EXPECT_EQ(Eintraege[i].Aktion, Zugriffsprotokoll::Gedruckt);
        EXPECT_TRUE(Eintraege[i].Angabe.contains(QString::fromLatin1(Titel[i]))) << Eintraege[i].Angabe.toStdString();
        EXPECT_EQ(Eintraege[i].Benutzer, QStringLiteral("Praxisinhaber"));
    }
}

// The delivered ear points, copied into the practice of the fixture: a NADA
// treatment stored with its needling methods prints under the ear group with
// its codes and signs, read back from the real PDF.
TEST_F(SheetFixture, TherapySheetPrintsTheEarPointsOfANadaTreatment)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    // A copy of the delivered databases; its folder holds the data file and the German language
    // file.
    KeloTest::DeliveredCopy Copy;
    TADOConnection DeliveredData, DeliveredLng;
    DeliveredData.Open(QDir(Copy.Folder()).filePath(QStringLiteral("KeloData.db")));
    DeliveredLng.Open(QDir(Copy.Folder()).filePath(QStringLiteral("DEU/KeloLng.db")));
    QMap<QString, int> Keys;
    {
        // Builds a map from point code to PunktID out of the delivered language database.
        TADOQuery Codes(&DeliveredLng);
        Codes.SetSQL(QStringLiteral("SELECT PunktID, Kodierung FROM Akupunkturpunktangaben"));
        Codes.Open();
        for (Codes.First(); !Codes.Eof(); Codes.Next())
            Keys.insert(Codes.Fields(1)->AsString(), Codes.Fields(0)->AsInteger());
    }
    // The ear group must exist in the delivered catalog; a 0 from value() means it is missing.
    const int Gruppe = Keys.value(QStringLiteral("Ohr"));
    ASSERT_GT(Gruppe, 0);
    TADOQuery Punkte(&DeliveredData);
    // Selects the group and its direct children; both placeholders get the group id, set by
    // position below.
    Punkte.SetSQL(QStringLiteral("SELECT PunktID, ParentID, Punkt, OverlayIndex, ImageIndex, Reihenfolge FROM "
                                 "Akupunkturpunkte WHERE PunktID=:G OR ParentID=:G2"));
    Punkte.Parameters()[0].SetValue(Gruppe);
    Punkte.Parameters()[1].SetValue(Gruppe);
    Punkte.Open();
    int Kopiert = 0;
    for (Punkte.First(); !Punkte.Eof(); Punkte.Next(), ++Kopiert) {
        const int ID = Punkte.Fields(0)->AsInteger();
        execData(QStringLiteral("INSERT INTO Akupunkturpunkte (PunktID, ParentID, Punkt, OverlayIndex, ImageIndex, "
                                "Reihenfolge) VALUES (:I, :P, :B, :O, :M, :R)"),
                 {ID, Punkte.Fields(1)->IsNull() ? QVariant() : QVariant(Punkte.Fields(1)->AsInteger()),
                  Punkte.Fields(2)->AsInteger(), Punkte.Fields(3)->AsInteger(), Punkte.Fields(4)->AsInteger(),
                  Punkte.Fields(5)->AsInteger()});
        // Keys.key returns the first code mapped to this id, giving back the point's own code for
        // the copied row.
        execLng(QStringLiteral("INSERT INTO Akupunkturpunktangaben (PunktID, Kodierung) VALUES (:I, :K)"),
                {ID, Keys.key(ID)});
    }
    // The delivered ear group has at least 41 rows, the group row included.
    ASSERT_GE(Kopiert, 41);

    execData(QStringLiteral("INSERT INTO Behandlungen (EinzelterminID, Beschreibung) VALUES (:T, 'NADA-Protokoll')"),
             {Termin});
    const int Behandlung = scalarData(QStringLiteral("SELECT Max(BehandlungsID) FROM Behandlungen")).toInt();
    // The five NADA points by code; two carry no status.
    const std::vector<std::pair<const char *, QVariant>> Nada{
        {"AH6a", QVariant()}, {"TF4", 1}, {"CO10", 2}, {"CO12", QVariant()}, {"CO14", 3}};
    for (const auto &[Code, Status] : Nada)
        execData(QStringLiteral("INSERT INTO Behandlungspunkte (BehandlungsID, PunktID, Status) VALUES (:B, :P, :S)"),
                 {Behandlung, Keys.value(QString::fromLatin1(Code)), Status});

    TdmBerichte Berichte(*module, Options.get());
    Berichte.SetParams();
    std::vector<int> Statuses;
    Berichte.SetBilder([](int, int) { return QImage(16, 16, QImage::Format_ARGB32); },
                       [&](int Status) {
                           Statuses.push_back(Status);
                           return QImage(16, 16, QImage::Format_ARGB32);
                       });
    QStringList Zeilen;
    Berichte.SetAusgabe([&](const TReportProject &Project) {
        Zeilen = ViewRows(Project, QStringLiteral("RvCCBehandlungspunkte"),
                          {QStringLiteral("BehandlungspunktCol1"), QStringLiteral("BehandlungspunktCol2")});
        return false;
    });
    Berichte.ExecuteTherapie(Behandlung);
    // Six entries (the group and five points) in two columns; the group heads both.
    ASSERT_EQ(Zeilen.size(), 4) << Zeilen.join(QLatin1Char('\n')).toStdString();
    // The group heads both columns, as groups do on the interview sheet.
    EXPECT_TRUE(Zeilen.first().startsWith(QStringLiteral("Ohr | Ohr"))) << Zeilen.first().toStdString();
    for (const auto &[Code, Status] : Nada)
        EXPECT_TRUE(Zeilen.join(QLatin1Char(' ')).contains(QString::fromLatin1(Code))) << Code;
    std::sort(Statuses.begin(), Statuses.end());
    // Only the three points with a status get a status picture; sorted, since their order is not
    // part of the check.
    EXPECT_EQ(Statuses, (std::vector<int>{1, 2, 3}));

    const auto Document = Berichte.Render([&](TdmBerichte &B) { B.ExecuteTherapie(Behandlung); });
    ASSERT_TRUE(Document.has_value());
    const QString Text = PdfText(*Document, dir.filePath(QStringLiteral("Nada.pdf")));
    EXPECT_TRUE(InOrder(Text, {"NADA-Protokoll", "Therapietermin", "Ohr"})) << Text.toStdString();
    for (const auto &[Code, Status] : Nada)
        EXPECT_TRUE(Text.contains(QString::fromLatin1(Code))) << Code << " in:\n" << Text.toStdString();
}

TEST_F(BerichteFixture, ThePrintedChartNamesThePatientAndTheDay)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    TdmBerichte Berichte(*module, Options.get());
    Berichte.SetParams();
    QImage Tafel(200, 300, QImage::Format_RGB32);
    Tafel.fill(Qt::white);
    // The patient name goes with the chart picture; the title drops the comma: "Akupunkturtafel
    // <Nachname> <Vorname> <today>".
    const auto Document = Berichte.Render([&](TdmBerichte &B) { B.ExecuteAkupunkturtafel(Tafel, QStringLiteral("Bäumer, Käthe")); });
    ASSERT_TRUE(Document.has_value());
    // Taken at test time, so the check assumes the test runs within one day.
    const QString Heute = KeloDateTime::Today().toString(QStringLiteral("dd.MM.yyyy"));
    EXPECT_EQ(Document->title(), QStringLiteral("Akupunkturtafel Bäumer Käthe ") + Heute);
    const QString Text = PdfText(*Document, dir.filePath(QStringLiteral("Tafel.pdf")));
    EXPECT_TRUE(Text.contains(QStringLiteral("Patient: Bäumer, Käthe"))) << Text.toStdString();
    EXPECT_TRUE(Text.contains(QStringLiteral("Gedruckt am ") + Heute)) << Text.toStdString();
}

TEST(BerichteDokumenttitel, NamesTheSheetThePatientAndTheDay)
{
    // Parts are joined by single spaces, with the date as dd.MM.yyyy.
    EXPECT_EQ(TdmBerichte::Dokumenttitel(QStringLiteral("Diagnose"), QStringLiteral("Meier"), QStringLiteral("Anna"),
                                         QDate(2026, 3, 12)),
              QStringLiteral("Diagnose Meier Anna 12.03.2026"));
    // An empty first name and an invalid date leave out both parts without trailing spaces.
    EXPECT_EQ(TdmBerichte::Dokumenttitel(QStringLiteral("Therapie"), QStringLiteral("Meier"), QString(), QDate()),
              QStringLiteral("Therapie Meier"));
}

// --- research and chart ----------------------------------------------------------------------

TEST_F(BerichteFixture, ResearchPrintsTheQueryAndTheChosenFieldsOfEachPoint)
{
    // Lu 7 fills Name, Lage and Indikation; Di 4 has an empty Lage. Indikation is not printed
    // since its option is off.
    execLng(QStringLiteral("INSERT INTO Akupunkturpunktangaben (PunktID, Kodierung, Name, Lage, Indikation) VALUES "
                           "(11, 'Lu 7', 'Lieque', 'Über dem Processus styloideus radii', 'Husten'), "
                           "(12, 'Di 4', 'Hegu', '', 'Kopfschmerz')"));
    // Notiz lives in the data database; Di 4 has none.
    execData(QStringLiteral("INSERT INTO Akupunkturpunkte (PunktID, ParentID, Punkt, Notiz) VALUES "
                            "(11, 0, 1, 'bewährt'), (12, 0, 1, NULL)"));
    // The grid rows as cell texts; the report turns them into the query text checked below.
    TRechercheGitter Gitter{{{"", "1", "2", ""}, {"Husten", "1", "0", ""}, {"Kopfschmerz", "0", "1", ""}}};
    // Tree nodes in print order: meridian headings with id 0, and the two points by PunktID and
    // code.
    const std::vector<TRechercheKnoten> Baum{{0, QStringLiteral("Lunge"), 0, -1, -1},
                                             {11, QStringLiteral("Lu 7"), 1, 3, 1},
                                             {0, QStringLiteral("Dickdarm"), 0, -1, -1},
                                             {12, QStringLiteral("Di 4"), 1, 3, 2}};
    TdmBerichte Berichte(*module, Options.get());
    QStringList Query, Points;
    Berichte.SetAusgabe([&](const TReportProject &Project) {
        Query = ViewRows(Project, QStringLiteral("RvCCVerknuepfung"), {QStringLiteral("Verknuepfung")});
        TReportDataView *Punkte = Project.dataView(QStringLiteral("RvCCAkupunkturpunkte"));
        // For each point row the details view holds that point's chosen fields, appended right
        // after its code.
        for (bool More = Punkte->first(); More; More = Punkte->next()) {
            Points << Punkte->value(QStringLiteral("Kodierung")).toString();
            Points << ViewRows(Project, QStringLiteral("RvCCAkupunkturpunktangaben"),
                               {QStringLiteral("Bezeichnung"), QStringLiteral("Angabe")});
        }
        return false;
    });
    Berichte.ExecuteRecherche(Gitter, Baum);
    EXPECT_EQ(Query, QStringList{"Husten\noder Kopfschmerz"});
    // Name, Lage and Notiz are switched on; empty values are left out.
    EXPECT_EQ(Points, (QStringList{"Lu 7", "Name: | Lieque", "Lage: | Über dem Processus styloideus radii",
                                   "Notiz: | bewährt", "Di 4", "Name: | Hegu"}));

    const auto Document = Berichte.Render([&](TdmBerichte &B) { B.ExecuteRecherche(Gitter, Baum); });
    ASSERT_TRUE(Document.has_value());
    // The query heading, then each point's code followed by its field values.
    EXPECT_TRUE(InOrder(PageText(*Document), {"Husten", "oder Kopfschmerz", "Lu 7", "Lieque", "bewährt", "Di 4", "Hegu"}));
}

TEST_F(BerichteFixture, ChartPrintsThePictureItIsGiven)
{
    TdmBerichte Berichte(*module, Options.get());
    QImage Tafel(300, 400, QImage::Format_RGB32);
    Tafel.fill(Qt::darkGreen);
    const auto Document = Berichte.Render([&](TdmBerichte &B) { B.ExecuteAkupunkturtafel(Tafel); });
    ASSERT_TRUE(Document.has_value());
    ASSERT_EQ(Document->pageCount(), 1);
    int Images = 0;
    // Counts image operations on the page and checks each keeps the given 300 × 400 size, so the
    // picture is handed on unscaled.
    for (const TReportOp &Op : Document->page(0).Ops)
        if (const auto *Image = std::get_if<TReportImageOp>(&Op)) {
            ++Images;
            EXPECT_EQ(Image->Image.size(), Tafel.size());
        }
    EXPECT_EQ(Images, 1);
}


// --- what a tax advisor reads on the printed documents ----------------------------------------

// The boxes of the texts of a page, as the page draws them.
std::vector<std::pair<QRectF, QString>> Textkaesten(const TReportDocument &Document, int Page)
{
    std::vector<std::pair<QRectF, QString>> Kaesten;
    for (const TReportOp &Op : Document.page(Page).Ops)
        if (const auto *Text = std::get_if<TReportTextOp>(&Op)) {
            // Box from the baseline: top is baseline minus ascent, width the advance of the text,
            // height ascent plus descent, all in the font the operation draws with.
            const QFontMetricsF M(Text->Font);
            Kaesten.push_back({QRectF(Text->Baseline.x(), Text->Baseline.y() - M.ascent(), M.horizontalAdvance(Text->Text),
                                      M.ascent() + M.descent()),
                               Text->Text});
        }
    return Kaesten;
}

// Every pair of texts on the page that covers one another.
QStringList Ueberdeckungen(const TReportDocument &Document, int Page)
{
    const auto Kaesten = Textkaesten(Document, Page);
    QStringList Paare;
    // Compares each pair once.
    for (size_t I = 0; I < Kaesten.size(); ++I)
        for (size_t J = I + 1; J < Kaesten.size(); ++J) {
            // Touching lines are fine; a text reaching into another is not.
            const QRectF A = Kaesten[I].first.adjusted(0.5, 1.5, -0.5, -1.5);
            // Both boxes shrink by 0.5 at each side horizontally and 1.5 vertically, so
            // neighbouring lines whose boxes overlap by less than 3 units in height still pass.
            const QRectF B = Kaesten[J].first.adjusted(0.5, 1.5, -0.5, -1.5);
            // The pair is reported as „first“ / „second“ in drawing order.
            if (A.intersects(B))
                Paare << QStringLiteral("„%1“ / „%2“").arg(Kaesten[I].second, Kaesten[J].second);
        }
    return Paare;
}

// Keeps the PDF for a look at it when KELO_TEST_PDF_DIR names a folder.
void Aufheben(const TReportDocument &Document, const QString &Name)
{
    // Without the variable nothing is written; the test result does not depend on it.
    const QString Ordner = qEnvironmentVariable("KELO_TEST_PDF_DIR");
    if (!Ordner.isEmpty())
        TReportPdfExport::save(Document, QDir(Ordner).filePath(Name));
}

struct TDruckCase
{
    // Case name, also used in the parameter name and the kept PDF's name.
    const char *Name;
    const char *Vorname;
    const char *Nachname;
    // Stored letter salutation; empty means the report builds its own greeting.
    const char *Briefanrede;
    // Description that replaces position 2.1's.
    const char *Beschreibung;
    const char *Anrede;  // how the letter greets
};

void PrintTo(const TDruckCase &Case, std::ostream *Out)
{
    *Out << Case.Name;
}

class Rechnungsdruck : public BerichteFixture, public ::testing::WithParamInterface<TDruckCase>
{
};

TEST_P(Rechnungsdruck, LongTextsWrapWithoutShrinkingOrCoveringAndTheGreetingIsNeverALoneComma)
{
    const TDruckCase &C = GetParam();
    // Zweitname is cleared so the printed name is exactly "Vorname Nachname".
    execData(QStringLiteral("UPDATE Patienten SET Vorname=:V, Zweitname=NULL, Nachname=:N, Briefanrede=:B WHERE PatientenID=:P"),
             {QString::fromUtf8(C.Vorname), QString::fromUtf8(C.Nachname), QString::fromUtf8(C.Briefanrede), Patient});
    // The opening becomes just <Briefanrede> and a comma, so an empty salutation would leave a
    // lone comma at the start of a line.
    execData(QStringLiteral("UPDATE Optionen SET Memo=:M WHERE Name='Eroeffnungssatz'"),
             {QStringLiteral("<Briefanrede>,\nich berechne Ihnen:")});
    const int ID = Invoice();
    // Position 2.1 gets the case's description.
    execData(QStringLiteral("UPDATE Rechnungspositionen SET Beschreibung=:B WHERE Verweis='2.1'"),
             {QString::fromUtf8(C.Beschreibung)});
    TdmBerichte Berichte(*module, Options.get());
    Berichte.SetParams();
    const auto Document = Berichte.Render([&](TdmBerichte &B) { B.ExecuteRechnung(ID); });
    ASSERT_TRUE(Document.has_value());
    Aufheben(*Document, QStringLiteral("Rechnung-%1.pdf").arg(QString::fromUtf8(C.Name)));
    const QString Text = PageText(*Document);
    // Greeting plus comma: with an empty Briefanrede the report writes "Guten Tag" with the full
    // name.
    EXPECT_TRUE(Text.contains(QString::fromUtf8(C.Anrede) + QLatin1Char(','))) << Text.toStdString();
    EXPECT_FALSE(Text.contains(QStringLiteral("\n,"))) << Text.toStdString();
    for (int Page = 0; Page < Document->pageCount(); ++Page)
        EXPECT_EQ(Ueberdeckungen(*Document, Page), QStringList()) << "Seite " << Page + 1;
    // The whole description is there, in lines of at least 90 % of the position font.
    QString Spalte;
    // Texts whose baseline starts within 1 mm of 20 + 41 = 61 mm from the left belong to the
    // description column.
    for (const TReportOp &Op : Document->page(0).Ops)
        if (const auto *T = std::get_if<TReportTextOp>(&Op);
            T && std::abs(T->Baseline.x() - ReportUnits::fromMillimetres(20.0 + 41.0)) < ReportUnits::fromMillimetres(1.0)) {
            Spalte += T->Text + QLatin1Char(' ');
            // Only lines that are part of the description are size-checked; other texts in that
            // column are collected but not measured.
            if (QString::fromUtf8(C.Beschreibung).contains(T->Text)) {
                EXPECT_GE(T->Font.pixelSize(), 76) << T->Text.toStdString();
            }
        }
    // simplified joins the wrapped lines with single spaces, so the whole description must read
    // back word for word.
    EXPECT_TRUE(Spalte.simplified().contains(QString::fromUtf8(C.Beschreibung))) << Spalte.toStdString();
    // The name is printed whole, however long.
    QString Name;
    // Name lines are texts right of 130 mm that are part of "Vorname Nachname"; spaces are removed
    // before comparing, since wrapping splits the name at them.
    for (const auto &[Kasten, Zeile] : Textkaesten(*Document, 0))
        if (QStringLiteral("%1 %2").arg(QString::fromUtf8(C.Vorname), QString::fromUtf8(C.Nachname)).contains(Zeile)
            && Kasten.left() > ReportUnits::fromMillimetres(130))
            Name += Zeile + QLatin1Char(' ');
    EXPECT_EQ(Name.remove(QLatin1Char(' ')),
              QStringLiteral("%1%2").arg(QString::fromUtf8(C.Vorname), QString::fromUtf8(C.Nachname)).remove(QLatin1Char(' ')));
}

// A short name, a stored salutation, and a long name plus long description that both need
// wrapping.
INSTANTIATE_TEST_SUITE_P(
    Faelle, Rechnungsdruck,
    ::testing::Values(
        TDruckCase{"Kurz", "Anna", "Muster", "", "Akupunktur", "Guten Tag Anna Muster"},
        TDruckCase{"MitBriefanrede", "Anna", "Muster", "Liebe Frau Muster", "Akupunktur", "Liebe Frau Muster"},
        TDruckCase{"LangerNameUndLangeLeistung", "Maximiliane Theodora Adelheid",
                   "Hohenzollern-Sigmaringen-Baden", "",
                   "Körperakupunktur mit Moxibustion an zwölf Punkten, Schröpfen am Rücken und ausführliche "
                   "Beratung zur Ernährung nach den fünf Wandlungsphasen",
                   "Guten Tag Maximiliane Theodora Adelheid Hohenzollern-Sigmaringen-Baden"}),
    [](const ::testing::TestParamInfo<TDruckCase> &Info) { return std::string(Info.param.Name); });

TEST_F(BerichteFixture, ReminderCarriesItsOwnDateBesideTheInvoiceDate)
{
    const int ID = Invoice();
    TdmBerichte Berichte(*module, Options.get());
    Berichte.SetParams();
    const auto Document = Berichte.Render([&](TdmBerichte &B) { B.ExecuteMahnung(ID, 2); });
    ASSERT_TRUE(Document.has_value());
    // The reminder shows the invoice date 01.12.2026 and, under "Datum", its own date, that of
    // level 2 (10.01.2027).
    EXPECT_TRUE(InOrder(PageText(*Document), {"2. Mahnung", "Rechnungs-Nr.", "2026-0815", "Rechnungsdatum", "01.12.2026",
                                              "Datum", "10.01.2027", "Patient", "Käthe Sophie Bäumer"}));
    // Reminder titles read "Mahnung <level> <number>".
    EXPECT_EQ(Document->title(), QStringLiteral("Mahnung 2 2026-0815"));
}

TEST_F(BerichteFixture, PdfNamesNameTheDocumentAndItsNumberInTheLastFolderUsed)
{
    const int ID = Invoice();
    TdmBerichte Berichte(*module, Options.get());
    Berichte.SetParams();
    const auto Rechnung = Berichte.Render([&](TdmBerichte &B) { B.ExecuteRechnung(ID); });
    const auto Mahnung = Berichte.Render([&](TdmBerichte &B) { B.ExecuteMahnung(ID, 3); });
    ASSERT_TRUE(Rechnung && Mahnung);
    const QString Ordner = dir.filePath(QStringLiteral("Ablage"));
    ASSERT_TRUE(QDir().mkpath(Ordner));
    // Set on the class, not on one document; both proposals below use it.
    TReportExecution::setPdfFolder(Ordner);
    // The proposed name is the document title plus ".pdf" inside that folder.
    EXPECT_EQ(TReportExecution::proposedPdfPath(*Rechnung), QDir(Ordner).filePath(QStringLiteral("Rechnung 2026-0815.pdf")));
    EXPECT_EQ(TReportExecution::proposedPdfPath(*Mahnung), QDir(Ordner).filePath(QStringLiteral("Mahnung 3 2026-0815.pdf")));
    TReportDocument Fremd(QStringLiteral("Rechnung ../2026/17"), QPageSize(QPageSize::A4), QPageLayout::Portrait);
    // Slashes in a title become underscores, so "Rechnung ../2026/17" stays one file inside the
    // folder.
    EXPECT_EQ(TReportExecution::proposedPdfPath(Fremd), QDir(Ordner).filePath(QStringLiteral("Rechnung .._2026_17.pdf")));
}

// The bank details: one source for footer and payment code.
struct TBankCase
{
    const char *Name;
    const char *IBAN;     // stored as it is (an older file may hold anything)
    const char *BIC;
    const char *Fusszeile;  // the bank lines of the footer, "" for none
    // Whether a payment code is expected on the page.
    bool Code;
};

void PrintTo(const TBankCase &Case, std::ostream *Out)
{
    *Out << Case.Name;
}

// Fixture with the option helper of PaymentCode, shared by the bank and reminder fee cases.
class Bankfixture : public BerichteFixture
{
protected:
    void Bankverbindung(const char *Name, const char *Value)
    {
        execData(QStringLiteral("INSERT INTO Optionen (OptionsgliederungsID, Name, Type, Value) VALUES (23, :N, 'TEdit', :V)"),
                 {QString::fromUtf8(Name), QString::fromUtf8(Value)});
    }
};

class Bankangaben : public Bankfixture, public ::testing::WithParamInterface<TBankCase>
{
};

TEST_P(Bankangaben, FooterAndPaymentCodeNameTheSameAccountOrNone)
{
    const TBankCase &C = GetParam();
    // The right footer uses <Bank>, <IBAN> and <BIC> plus a fixed line that must print in every
    // case.
    execData(QStringLiteral("UPDATE Optionen SET Memo=:M WHERE Name='Rechts'"),
             {QStringLiteral("<Bank>\nIBAN <IBAN>\nBIC <BIC>\nSteuernummer 1/2/3")});
    Bankverbindung("Kontoinhaber", "Erika Weiß");
    Bankverbindung("Bankname", "Sparkasse Freiburg");
    Bankverbindung("IBAN", C.IBAN);
    Bankverbindung("BIC", C.BIC);
    const int ID = Invoice();
    TdmBerichte Berichte(*module, Options.get());
    Berichte.SetParams();
    const auto Document = Berichte.Render([&](TdmBerichte &B) { B.ExecuteRechnung(ID); });
    ASSERT_TRUE(Document.has_value());
    const QString Text = PageText(*Document);
    EXPECT_TRUE(Text.contains(QStringLiteral("Steuernummer 1/2/3")));
    // A valid IBAN prints upper-case in groups of four whatever its stored form; an empty BIC
    // drops the BIC line, so Steuernummer follows the IBAN.
    if (*C.Fusszeile) {
        EXPECT_TRUE(Text.contains(QString::fromUtf8(C.Fusszeile))) << Text.toStdString();
    } else {
        // Without a valid IBAN neither the IBAN line nor the bank name prints.
        EXPECT_FALSE(Text.contains(QStringLiteral("IBAN")) || Text.contains(QStringLiteral("Sparkasse")))
            << Text.toStdString();
    }
    // No "<" may remain: every placeholder, empty ones included, is replaced.
    EXPECT_FALSE(Text.contains(QLatin1Char('<'))) << "a placeholder left over";
    EXPECT_EQ(Text.contains(QStringLiteral("GiroCode")), C.Code);
}

// Lower case with spaces still counts as valid; an empty, placeholder or too short IBAN gives
// neither footer lines nor code.
INSTANTIATE_TEST_SUITE_P(
    Faelle, Bankangaben,
    ::testing::Values(TBankCase{"GueltigeIbanMitLeerzeichen", "de89 3704 0044 0532 0130 00", "COBADEFFXXX",
                                "Sparkasse Freiburg\nIBAN DE89 3704 0044 0532 0130 00\nBIC COBADEFFXXX", true},
                      TBankCase{"GueltigeIbanOhneBic", "DE89370400440532013000", "",
                                "IBAN DE89 3704 0044 0532 0130 00\nSteuernummer", true},
                      TBankCase{"LeereIban", "", "COBADEFFXXX", "", false},
                      TBankCase{"PlatzhalterDerAltenLieferung", "DE00 0000 0000 0000 0000 00", "MUSTDEXXXXX", "", false},
                      TBankCase{"ZuKurz", "DE12 3456", "", "", false}),
    [](const ::testing::TestParamInfo<TBankCase> &Info) { return std::string(Info.param.Name); });

// The reminder fee: what the letter names is what the code asks for.
struct TGebuehrDruckCase
{
    const char *Name;
    // Stored option texts of the two fees, in German decimal form.
    const char *Gebuehr1, *Gebuehr2;
    const char *Satz;     // the fee sentence of the letter, "" for none
    const char *Betrag;   // the amount field of the payment code
};

void PrintTo(const TGebuehrDruckCase &Case, std::ostream *Out)
{
    *Out << Case.Name;
}

class Mahngebuehrdruck : public Bankfixture, public ::testing::WithParamInterface<TGebuehrDruckCase>
{
};

TEST_P(Mahngebuehrdruck, LetterCodeAndAmountAgree)
{
    const TGebuehrDruckCase &C = GetParam();
    Bankverbindung("Kontoinhaber", "Erika Weiß");
    Bankverbindung("IBAN", "DE89 3704 0044 0532 0130 00");
    // The first fee option is Mahngebuehr1, the second Mahngebuehr; both sit under group 14 with
    // Format Float.
    execData(QStringLiteral("INSERT INTO Optionen (OptionsgliederungsID, Name, Type, Format, Value) VALUES (14, 'Mahngebuehr1', 'TEdit', 'Float', :V)"),
             {QString::fromUtf8(C.Gebuehr1)});
    execData(QStringLiteral("INSERT INTO Optionen (OptionsgliederungsID, Name, Type, Format, Value) VALUES (14, 'Mahngebuehr', 'TEdit', 'Float', :V)"),
             {QString::fromUtf8(C.Gebuehr2)});
    // Level-2 memo: <Restbetrag> and <Mahngebühren> on one line, then a second line.
    execData(QStringLiteral("UPDATE Optionen SET Memo=:M WHERE Name='Mahnung2'"),
             {QStringLiteral("Offen sind <Restbetrag> EUR. <Mahngebühren>\nBitte überweisen Sie den Betrag.")});
    QString Gespeichert;
    // Checks the options object reads the second fee back as stored before the report is built.
    ASSERT_TRUE(Options->OptionText(QStringLiteral("Mahngebuehr"), Gespeichert));
    ASSERT_EQ(Gespeichert, QString::fromUtf8(C.Gebuehr2));
    const int ID = Invoice();
    TdmBerichte Berichte(*module, Options.get());
    Berichte.SetParams();
    const auto Document = Berichte.Render([&](TdmBerichte &B) { B.ExecuteMahnung(ID, 2); });
    ASSERT_TRUE(Document.has_value());
    Aufheben(*Document, QStringLiteral("Mahnung-%1.pdf").arg(QString::fromUtf8(C.Name)));
    const QString Text = PageText(*Document);
    // Line breaks become spaces so a wrapped sentence matches as one.
    const QString Fliesstext = QString(Text).replace(QLatin1Char('\n'), QLatin1Char(' '));
    // Worked: fee 5,00 gives 1137.67 + 5.00 = 1142.67; fees 2,50 and 5,00 add to 7,50 and give
    // 1145.17. Without a fee the placeholder vanishes together with its leading space.
    EXPECT_TRUE(Fliesstext.contains(QStringLiteral("Offen sind 1.137,67 EUR.%1 Bitte")
                                        .arg(*C.Satz ? QStringLiteral(" ") + QString::fromUtf8(C.Satz) : QString())))
        << Text.toStdString();
    if (!*C.Satz) {
        EXPECT_FALSE(Text.contains(QStringLiteral("Mahngebühr"))) << Text.toStdString();
    }
    for (const char *Tool : {"pdftoppm", "zbarimg"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(Tool)).isEmpty())
            GTEST_SKIP() << Tool << " is not installed: the printed code is not read back";
    const QString Pdf = dir.filePath(QStringLiteral("mahnung.pdf"));
    TReportPdfExport::save(*Document, Pdf);
    const QStringList Felder = QString::fromUtf8(PdfCodes(Pdf, Document->pageCount(), dir.path())).split(QLatin1Char('\n'));
    // A decoded EPC code has 11 fields; index 7 holds the amount.
    ASSERT_EQ(Felder.size(), 11) << Felder.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Felder[7], QString::fromUtf8(C.Betrag));
}

// The amount in the code is the rest to pay plus all fees due at level 2, matching the letter's
// sentence.
INSTANTIATE_TEST_SUITE_P(
    Faelle, Mahngebuehrdruck,
    ::testing::Values(TGebuehrDruckCase{"OhneGebuehr", "0,00", "0,00", "", "EUR1137.67"},
                      TGebuehrDruckCase{"GebuehrDerZweitenStufe", "0,00", "5,00",
                                        "Hinzu kommt eine Mahngebühr von 5,00 EUR; zu zahlen sind damit 1.142,67 EUR.",
                                        "EUR1142.67"},
                      TGebuehrDruckCase{"GebuehrenBeiderStufen", "2,50", "5,00",
                                        "Hinzu kommen Mahngebühren von 7,50 EUR; zu zahlen sind damit 1.145,17 EUR.",
                                        "EUR1145.17"}),
    [](const ::testing::TestParamInfo<TGebuehrDruckCase> &Info) { return std::string(Info.param.Name); });

} // namespace
