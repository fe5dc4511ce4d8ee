/*
 * Builds a TDemoCatalog from two database connections. Symptom and point keys come from the data
 * database, and the finding and treatment rubrics from the language database. Patterns pair a TCM
 * term's known symptoms with its proposed points, and cost types are sorted by the kinds of billed
 * object they apply to. read runs its SQLite queries in a fixed order and ends with check, which
 * throws EDemoDataError naming every part that came out empty.
 */
#include "tools/demodata/DemoCatalog.h"

#include "core/ADOConnection.h"
#include "core/ADOQuery.h"
#include "core/Field.h"
#include "tools/demodata/DemoDataError.h"

#include <QStringList>
#include <set>

namespace {

// Collects the first column of each row as an integer, in the query's own order.
std::vector<int> keys(TADOConnection &connection, const QString &sql)
{
    TADOQuery query(&connection);
    query.SetSQL(sql, TSqlDialect::SQLite);
    query.Open();
    std::vector<int> result;
    for (; !query.Eof(); query.Next())
        result.push_back(query.Fields(0)->AsInteger());
    return result;
}

// The outline's own list form: keys each followed by a carriage return.
std::vector<int> outlineIdList(const QString &text)
{
    // Empty parts are skipped, so "12\r7\r" gives 12 and 7. A token that isn't a number becomes 0.
    std::vector<int> ids;
    for (const QString &token : text.split(QChar(0x000D), Qt::SkipEmptyParts))
        ids.push_back(token.toInt());
    return ids;
}

// Billing items keep the code in a Text(10) column.
constexpr int VerweisLength = 10;

} // namespace

TDemoCatalog TDemoCatalog::read(TADOConnection &data, TADOConnection &lng)
{
    TDemoCatalog catalog;
    catalog.FSymptoms = keys(data, QStringLiteral("SELECT SymptomgliederungsID FROM Symptomgliederung WHERE Symptom <> 0 ORDER BY 1"));
    catalog.FPoints = keys(data, QStringLiteral("SELECT PunktID FROM Akupunkturpunkte WHERE Punkt <> 0 ORDER BY 1"));
    catalog.FFindingRubrics = keys(lng, QStringLiteral("SELECT RubrikID FROM Befunde ORDER BY 1"));
    catalog.FTreatmentRubrics = keys(lng, QStringLiteral("SELECT RubrikID FROM Informationen ORDER BY 1"));

    // Maps each term ID to its proposed point IDs, in ascending order because of ORDER BY 1, 2.
    std::map<int, std::vector<int>> proposals;
    {
        TADOQuery query(&data);
        query.SetSQL(QStringLiteral("SELECT TCMBegriffsID, PunktID FROM TCMBegriffsbehandlungspunkte ORDER BY 1, 2"),
                     TSqlDialect::SQLite);
        query.Open();
        for (; !query.Eof(); query.Next())
            proposals[query.Fields(0)->AsInteger()].push_back(query.Fields(1)->AsInteger());
    }
    {
        // A set is used to drop list entries that are not among the symptoms read above.
        const std::set<int> symptomSet(catalog.FSymptoms.begin(), catalog.FSymptoms.end());
        TADOQuery query(&data);
        query.SetSQL(QStringLiteral("SELECT TCMBegriffsgliederungsID, SymptomIDList FROM TCMBegriffsgliederung "
                                    "WHERE TCMBegriff <> 0 AND SymptomIDList IS NOT NULL ORDER BY 1"),
                     TSqlDialect::SQLite);
        query.Open();
        for (; !query.Eof(); query.Next()) {
            TPattern pattern;
            pattern.termID = query.Fields(0)->AsInteger();
            for (int id : outlineIdList(query.Fields(1)->AsString()))
                if (symptomSet.count(id))
                    pattern.symptoms.push_back(id);
            // operator[] yields an empty list for a term with no proposals, so such a pattern has
            // no points.
            pattern.points = proposals[pattern.termID];
            // Only terms with at least three known symptoms count. "5\r9\r" leaves two and is
            // dropped.
            if (pattern.symptoms.size() >= 3)
                catalog.FPatterns.push_back(std::move(pattern));
        }
    }
    {
        TADOQuery query(&lng);
        query.SetSQL(QStringLiteral(
                         "SELECT Kostenarten.KostenartengliederungsID, Kostenarten.KostenartTyp, Kostenarten.Verweis, "
                         "Kostenarten.Beschreibung, Kostenarten.Einheit, Kostenarten.Faktor, Kostenarten.Betrag, "
                         "Kostenartenkategorien.MwSt, Kostenartenkategorien.Faktorbezeichner FROM Kostenarten "
                         "LEFT JOIN Kostenartengliederung ON Kostenartengliederung.KostenartengliederungsID = Kostenarten.KostenartengliederungsID "
                         "LEFT JOIN Kostenartenkategorien ON Kostenartenkategorien.KategorieID = Kostenartengliederung.KategorieID "
                         "ORDER BY Kostenarten.KostenartID"),
                     TSqlDialect::SQLite);
        query.Open();
        for (; !query.Eof(); query.Next()) {
            TCostType cost;
            cost.kostenartengliederungsID = query.Fields(0)->AsInteger();
            cost.kostenartTyp = query.Fields(1)->AsString();
            cost.verweis = query.Fields(2)->AsString();
            cost.beschreibung = query.Fields(3)->AsString();
            cost.einheit = query.Fields(4)->AsString();
            // A NULL factor counts as 1, so it isn't dropped by the positive-factor test below.
            cost.faktor = query.Fields(5)->IsNull() ? 1.0 : query.Fields(5)->AsFloat();
            cost.betrag = query.Fields(6)->AsFloat();
            cost.mwSt = query.Fields(7)->AsFloat();
            cost.spalte = Faktorspalte(query.Fields(8)->AsString());
            // Free-of-charge positions and codes too long for a billing item make no demo.
            if (cost.betrag <= 0 || cost.faktor <= 0 || cost.verweis.size() > VerweisLength)
                continue;
            // Each character of kostenartTyp stands for one kind, and '1' selects it. "1010" puts
            // the cost into the Questionnaire and Appointment lists, and one cost can land in
            // several lists. A shorter string only covers its own length.
            for (int kind = 0; kind < 4 && kind < cost.kostenartTyp.size(); ++kind)
                if (cost.kostenartTyp.at(kind) == QLatin1Char('1'))
                    catalog.FCostTypes[kind].push_back(cost);
        }
    }
    catalog.check();
    return catalog;
}

// Gathers every empty part before throwing, so one message lists all that is missing.
void TDemoCatalog::check() const
{
    QStringList missing;
    if (FSymptoms.empty())
        missing << QStringLiteral("Symptome");
    if (FPoints.empty())
        missing << QStringLiteral("Akupunkturpunkte");
    if (FPatterns.empty())
        missing << QStringLiteral("TCM-Begriffe mit Symptomen");
    if (FFindingRubrics.empty())
        missing << QStringLiteral("Befundrubriken");
    if (FTreatmentRubrics.empty())
        missing << QStringLiteral("Behandlungsrubriken");
    const char *kinds[] = {"Kostenarten f\u00FCr Befragungen", "Kostenarten f\u00FCr Behandlungen",
                           "Kostenarten f\u00FCr Termine", "Kostenarten f\u00FCr Patienten"};
    for (int kind = 0; kind < 4; ++kind)
        if (FCostTypes[kind].empty())
            missing << QString::fromUtf8(kinds[kind]);
    if (!missing.isEmpty())
        throw EDemoDataError(QStringLiteral("Den Datenbanken fehlen Stammdaten f\u00FCr die Demo-Praxis: %1. "
                                            "Bitte eine Kopie der ausgelieferten Standarddaten verwenden.")
                                 .arg(missing.join(QStringLiteral(", "))));
}
