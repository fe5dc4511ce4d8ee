/*
 * Holds the name-to-key lookups that TCatalogBuilder fills while reading the outline files and
 * then uses to resolve the relation files. Terms and selectable points are looked up by exact text
 * or code, and symptoms by key. Point codes of every row are also kept case-folded, so two codes
 * that differ only in case are refused.
 */
#include "data/tool/CatalogIndex.h"

#include "data/tsv/TsvTable.h"

void TCatalogIndex::addTerm(const QString &text, int key, const TSourcePos &pos)
{
    // Empty text is refused before the duplicate check; a repeated text names the key of the first
    // term that used it.
    if (text.isEmpty())
        throw EDataBuildError(pos, QStringLiteral("Der TCM-Begriff %1 hat keinen Text.").arg(key));
    if (FTerms.contains(text))
        throw EDataBuildError(pos, QStringLiteral("Den TCM-Begriff \u201E%1\u201C gibt es schon (Schl\u00FCssel %2); Texte von Begriffen sind eindeutig.")
                                       .arg(text)
                                       .arg(FTerms.value(text)));
    FTerms.insert(text, key);
}

void TCatalogIndex::addPointCode(const QString &code, int key, bool selectable, const TSourcePos &pos)
{
    // An empty code is allowed only on a non-selectable row, which is then neither checked nor
    // registered.
    if (code.isEmpty()) {
        if (selectable)
            throw EDataBuildError(pos, QStringLiteral("Der Punkt %1 hat keine Kodierung.").arg(key));
        return;
    }
    // The chart shows at most eight characters of a code.
    if (code.size() > 8)
        throw EDataBuildError(pos, QStringLiteral("Die Kodierung \u201E%1\u201C ist l\u00E4nger als 8 Zeichen.").arg(code));
    // Codes are compared without case because the database compares them so.
    const QString folded = code.toCaseFolded();
    // For example, Lu1 after LU1 is refused, citing where the first was defined. This applies to
    // selectable and non-selectable rows alike.
    if (FCodesSeen.contains(folded))
        throw EDataBuildError(pos, QStringLiteral("Die Kodierung \u201E%1\u201C gibt es schon (%2).").arg(code, FCodesSeen.value(folded).where()));
    FCodesSeen.insert(folded, pos);
    // Only selectable codes become resolvable, and only in their exact spelling.
    if (selectable)
        FPoints.insert(code, key);
}

int TCatalogIndex::term(const TTsvRow &row, int column) const
{
    const QString text = row.text(column);
    // Exact, case-sensitive match against the texts of selectable terms.
    const auto it = FTerms.find(text);
    if (it == FTerms.end())
        throw EDataBuildError(row.pos(), QStringLiteral("Unbekannter TCM-Begriff \u201E%1\u201C (kein ausw\u00E4hlbarer Begriff tr\u00E4gt diesen Text).").arg(text));
    return it.value();
}

int TCatalogIndex::point(const TTsvRow &row, int column) const
{
    const QString code = row.text(column);
    const auto it = FPoints.find(code);
    if (it == FPoints.end())
        throw EDataBuildError(row.pos(), QStringLiteral("Unbekannter Akupunkturpunkt \u201E%1\u201C (kein Punkt tr\u00E4gt diese Kodierung).").arg(code));
    return it.value();
}

int TCatalogIndex::symptom(const TTsvRow &row, int column) const
{
    // The cell must hold an integer, and the key must belong to a row flagged Symptom.
    const int key = TTsvTable::requiredInteger(row, column, QStringLiteral("SymptomgliederungsID"));
    if (!FSymptoms.count(key))
        throw EDataBuildError(row.pos(), QStringLiteral("Unbekanntes Symptom %1 (kein ausw\u00E4hlbares Symptom hat diesen Schl\u00FCssel).").arg(key));
    return key;
}
