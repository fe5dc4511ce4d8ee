/*
 * Checks a freshly built data file against its language file and against itself, and throws
 * EDataBuildError at the first disagreement. run first checks that each outline table and its text
 * table hold the same keys, and then that the ID-list columns of the symptom and term outlines
 * match the SymptomTCMBegriffe relation in both directions. Since the first failure throws, later
 * checks are skipped once one fails.
 */
#include "data/tool/BuiltDatabaseCheck.h"

#include "core/ADOConnection.h"
#include "core/ADOQuery.h"
#include "data/tsv/BuildError.h"
#include "data/tool/IdList.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <set>

namespace {

// One outline: its structure table in the data file, the key column both tables share, and its
// text table in the language file.
struct TOutlinePair
{
    const char *structure;
    const char *key;
    const char *texts;
};

const TOutlinePair OutlinePairs[] = {
    {"TCMBegriffsgliederung", "TCMBegriffsgliederungsID", "TCMBegriffsgliederungsangaben"},
    {"Symptomgliederung", "SymptomgliederungsID", "Symptomgliederungsangaben"},
    {"Akupunkturpunkte", "PunktID", "Akupunkturpunktangaben"},
    {"Optionsgliederung", "OptionsgliederungsID", "Optionsgliederungsangaben"},
    {"Hilfegliederung", "HilfegliederungsID", "Hilfegliederungsangaben"},
    {"TCMTheoriegliederung", "TCMTheoriegliederungsID", "TCMTheoriegliederungsangaben"},
};

// Table and column names are constants of this file, never outside text.
std::vector<int> keysOf(TADOConnection &connection, const QString &table, const QString &key)
{
    TADOQuery query(&connection);
    // ORDER BY 1 returns ascending keys; the vector equality and std::set_difference in
    // checkOutlineKeys rely on this order.
    query.SetSQL(QStringLiteral("SELECT \"%1\" FROM \"%2\" ORDER BY 1").arg(key, table), TSqlDialect::SQLite);
    query.Open();
    std::vector<int> keys;
    for (; !query.Eof(); query.Next())
        keys.push_back(query.Fields(0)->AsInteger());
    return keys;
}

// Renders a stored list for an error message. Null is shown as the word Null; any other value has
// carriage returns turned into spaces, is trimmed and is put in German quotes.
QString visible(const QVariant &list)
{
    if (list.isNull())
        return QStringLiteral("Null");
    QString text = list.toString();
    text.replace(QChar(0x000D), QLatin1Char(' '));
    return QStringLiteral("\u201E%1\u201C").arg(text.trimmed());
}

// Compares one ID-list column with the lists the relation table gives.
void compareLists(TADOConnection &connection, const QString &table, const QString &key, const QString &column,
                  std::map<int, std::set<int>> expected)
{
    // The error points at the data file as a whole, with position 0.
    const TSourcePos pos{QStringLiteral("KeloData.db"), 0};
    TADOQuery query(&connection);
    query.SetSQL(QStringLiteral("SELECT \"%1\", \"%2\" FROM \"%3\" ORDER BY 1").arg(key, column, table), TSqlDialect::SQLite);
    query.Open();
    for (; !query.Eof(); query.Next()) {
        const int id = query.Fields(0)->AsInteger();
        const QVariant stored = query.Fields(1)->Value();
        // operator[] yields an empty set for an ID the relation never names, so an outline row
        // without links must hold null. The ID is then erased from this copy of expected, so only
        // IDs missing from the table remain after the loop.
        const std::set<int> wanted = expected[id];
        expected.erase(id);
        const std::optional<std::vector<int>> ids = IdList::parse(stored);
        // The list must parse, be sorted and hold no duplicates. For example, a list parsed as 7,
        // 3, or as 3, 3, 7, fails even when its members are right.
        const bool ascending = ids && std::is_sorted(ids->begin(), ids->end())
                               && std::adjacent_find(ids->begin(), ids->end()) == ids->end();
        const bool empty = stored.isNull();
        // The members must equal the relation's set, and the column must be null exactly when that
        // set is empty.
        const bool agrees = ascending && std::set<int>(ids->begin(), ids->end()) == wanted
                            && (wanted.empty() == empty);
        if (!agrees)
            throw EDataBuildError(pos, QStringLiteral("%1 %2: %3 ist %4, nach SymptomTCMBegriffe m\u00FCsste sie %5 sein.")
                                           .arg(table)
                                           .arg(id)
                                           .arg(column, visible(stored), visible(IdList::format(wanted))));
    }
    // Whatever is left names a row that the table does not have.
    for (const auto &[id, links] : expected)
        if (!links.empty())
            throw EDataBuildError(pos, QStringLiteral("SymptomTCMBegriffe nennt %1 %2, die es nicht gibt.").arg(table).arg(id));
}

} // namespace

// FData is the data file and FLng the language file; both connections are only referenced, so they
// must outlive the check.
TBuiltDatabaseCheck::TBuiltDatabaseCheck(TADOConnection &data, TADOConnection &lng) : FData(data), FLng(lng) {}

void TBuiltDatabaseCheck::run() const
{
    checkOutlineKeys();
    checkSymptomTermForms();
}

void TBuiltDatabaseCheck::checkOutlineKeys() const
{
    for (const TOutlinePair &pair : OutlinePairs) {
        const QString key = QString::fromLatin1(pair.key);
        const std::vector<int> structure = keysOf(FData, QString::fromLatin1(pair.structure), key);
        const std::vector<int> texts = keysOf(FLng, QString::fromLatin1(pair.texts), key);
        // Equal sorted vectors mean equal key sets, and the outline passes.
        if (structure == texts)
            continue;
        std::vector<int> onlyStructure, onlyTexts;
        std::set_difference(structure.begin(), structure.end(), texts.begin(), texts.end(), std::back_inserter(onlyStructure));
        std::set_difference(texts.begin(), texts.end(), structure.begin(), structure.end(), std::back_inserter(onlyTexts));
        // Keys that are only in the structure point to the data file, and otherwise the language
        // file is named. For example, structure 1, 2, 4 against texts 1, 2, 3 reports key 4 as
        // standing only in the structure table. Only the first differing key is reported.
        const bool missingText = !onlyStructure.empty();
        throw EDataBuildError(TSourcePos{missingText ? QStringLiteral("KeloData.db") : QStringLiteral("DEU/KeloLng.db"), 0},
                              QStringLiteral("Die Gliederung \u201E%1\u201C und ihre Texte \u201E%2\u201C haben nicht dieselben Schl\u00FCssel: "
                                             "%3 steht nur in \u201E%4\u201C.")
                                  .arg(QString::fromLatin1(pair.structure), QString::fromLatin1(pair.texts))
                                  .arg(missingText ? onlyStructure.front() : onlyTexts.front())
                                  .arg(QString::fromLatin1(missingText ? pair.structure : pair.texts)));
    }
}

void TBuiltDatabaseCheck::checkSymptomTermForms() const
{
    // Both directions of the relation are built in one pass. Symptom 12 linked to terms 3 and 5
    // gives termsOfSymptom[12] = {3, 5}, and adds 12 to both symptomsOfTerm[3] and
    // symptomsOfTerm[5].
    std::map<int, std::set<int>> termsOfSymptom, symptomsOfTerm;
    TADOQuery links(&FData);
    links.SetSQL(QStringLiteral("SELECT SymptomID, TCMBegriffsID FROM SymptomTCMBegriffe"), TSqlDialect::SQLite);
    links.Open();
    for (; !links.Eof(); links.Next()) {
        termsOfSymptom[links.Fields(0)->AsInteger()].insert(links.Fields(1)->AsInteger());
        symptomsOfTerm[links.Fields(1)->AsInteger()].insert(links.Fields(0)->AsInteger());
    }
    // A symptom's TCMIDList must list its terms, and a term's SymptomIDList must list its
    // symptoms.
    compareLists(FData, QStringLiteral("Symptomgliederung"), QStringLiteral("SymptomgliederungsID"), QStringLiteral("TCMIDList"),
                 termsOfSymptom);
    compareLists(FData, QStringLiteral("TCMBegriffsgliederung"), QStringLiteral("TCMBegriffsgliederungsID"),
                 QStringLiteral("SymptomIDList"), symptomsOfTerm);
}
