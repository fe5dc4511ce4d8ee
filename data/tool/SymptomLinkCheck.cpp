/*
 * Counts the symptom-to-term links of the catalog and refuses the first term, symptom or overall
 * average that falls below the minimums of TSymptomLinkCheck. The links are counted once from the
 * link file. The term file and then the symptom file are each walked in file order against those
 * counts, and rows not flagged as selectable are skipped in both.
 */
#include "data/tool/SymptomLinkCheck.h"

#include "data/tool/CatalogBuilder.h"
#include "data/tsv/TsvTable.h"

#include <QHash>
#include <QSet>

namespace {
const QString TermFile = QStringLiteral("tcm/TCMBegriffsgliederung.tsv");
const QString SymptomFile = QStringLiteral("symptoms/Symptomgliederung.tsv");
const QString SymptomTermFile = QStringLiteral("symptoms/SymptomTCMBegriffe.tsv");
} // namespace

void TSymptomLinkCheck::run() const
{
    // The catalog build has already refused unknown names and double links,
    // so plain counting is enough here.
    const TTsvTable links = TTsvTable::read(FDataDir, SymptomTermFile);
    const int linkSymptom = links.columnIndex(QStringLiteral("SymptomgliederungsID"));
    const int linkTerm = links.columnIndex(QStringLiteral("Begriff"));
    QHash<QString, int> linksOfTerm, linksOfSymptom;
    for (const TTsvRow &row : links.rows()) {
        ++linksOfTerm[row.text(linkTerm)];
        // Symptom keys go through toInt and back so that "07" and "7" count as one key; the same
        // is done at lookup below.
        ++linksOfSymptom[QString::number(row.text(linkSymptom).toInt())];
    }

    QSet<int> organGroups;
    // Terms whose parent is the term key of one of the catalog organs count as organ patterns and
    // need OrganPatternLinks instead of TermLinks.
    for (const TCatalogBuilder::TOrgan &organ : TCatalogBuilder::organs())
        organGroups.insert(organ.termKey);
    const TTsvTable terms = TTsvTable::read(FDataDir, TermFile);
    const int parent = terms.columnIndex(QStringLiteral("ParentID"));
    const int termFlag = terms.columnIndex(QStringLiteral("TCMBegriff"));
    const int text = terms.columnIndex(QStringLiteral("Text"));
    for (const TTsvRow &row : terms.rows()) {
        if (!TTsvTable::flag(row, termFlag, QStringLiteral("TCMBegriff")))
            continue;
        const bool organPattern = !row.isEmpty(parent) && organGroups.contains(row.text(parent).toInt());
        const int minimum = organPattern ? OrganPatternLinks : TermLinks;
        // Links name a term by its text, so the count is looked up by the row's exact Text; a term
        // without links counts 0.
        const int count = linksOfTerm.value(row.text(text));
        if (count < minimum)
            throw EDataBuildError(row.pos(), QStringLiteral("Der TCM-Begriff \u201E%1\u201C hat %2 Symptome in %3; verlangt sind mindestens %4%5.")
                                                 .arg(row.text(text))
                                                 .arg(count)
                                                 .arg(SymptomTermFile)
                                                 .arg(minimum)
                                                 .arg(organPattern ? QStringLiteral(" f\u00FCr ein Organsyndrom") : QString()));
    }

    const TTsvTable symptoms = TTsvTable::read(FDataDir, SymptomFile);
    const int key = symptoms.columnIndex(QStringLiteral("SymptomgliederungsID"));
    const int symptomFlag = symptoms.columnIndex(QStringLiteral("Symptom"));
    const int symptomText = symptoms.columnIndex(QStringLiteral("Text"));
    int selectable = 0;
    int linked = 0;
    for (const TTsvRow &row : symptoms.rows()) {
        if (!TTsvTable::flag(row, symptomFlag, QStringLiteral("Symptom")))
            continue;
        ++selectable;
        // Uses the same key normalisation as the counting loop, so a key written with leading
        // zeros still finds its links.
        const int count = linksOfSymptom.value(QString::number(row.text(key).toInt()));
        linked += count;
        if (count < SymptomLinks)
            throw EDataBuildError(row.pos(), QStringLiteral("Das Symptom %1 \u201E%2\u201C f\u00FChrt zu keinem TCM-Begriff (%3).")
                                                 .arg(row.text(key), row.text(symptomText), SymptomTermFile));
    }
    if (selectable > 0 && linked < AverageLinks * selectable)
        throw EDataBuildError(TSourcePos{SymptomTermFile, 0},
                              QStringLiteral("Die %1 Symptome haben zusammen nur %2 Zuordnungen zu TCM-Begriffen, im Mittel %3; verlangt sind "
                                             "im Mittel mindestens %4.")
                                  .arg(selectable)
                                  .arg(linked)
                                  .arg(double(linked) / selectable, 0, 'f', 2)
                                  .arg(AverageLinks, 0, 'f', 0));
}
