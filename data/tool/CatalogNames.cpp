/*
 * Reads the term and point outline files on its own and collects the texts of rows flagged
 * TCMBegriff and the codes of rows flagged Punkt, each with its source position, without the
 * uniqueness checks of TCatalogIndex.
 */
#include "data/tool/CatalogNames.h"

#include "data/tsv/TsvTable.h"

TCatalogNames TCatalogNames::read(const QString &dataDir)
{
    TCatalogNames names;
    const TTsvTable terms = TTsvTable::read(dataDir, QStringLiteral("tcm/TCMBegriffsgliederung.tsv"));
    const int termFlag = terms.columnIndex(QStringLiteral("TCMBegriff"));
    const int text = terms.columnIndex(QStringLiteral("Text"));
    // QHash::insert replaces a repeated text, so the position of its last row is kept.
    for (const TTsvRow &row : terms.rows())
        if (TTsvTable::flag(row, termFlag, QStringLiteral("TCMBegriff")))
            names.terms.insert(row.text(text), row.pos());

    const TTsvTable points = TTsvTable::read(dataDir, QStringLiteral("points/Akupunkturpunkte.tsv"));
    const int pointFlag = points.columnIndex(QStringLiteral("Punkt"));
    const int code = points.columnIndex(QStringLiteral("Kodierung"));
    for (const TTsvRow &row : points.rows())
        if (TTsvTable::flag(row, pointFlag, QStringLiteral("Punkt")))
            names.points.insert(row.text(code), row.pos());
    return names;
}
