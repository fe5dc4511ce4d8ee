/*
 * Loads an outline's key and parent columns into a map ordered by key. Non-positive and duplicate
 * keys are refused while reading, and every parent is checked in a second pass once all keys are
 * known.
 */
#include "data/tool/Outline.h"

#include "data/tsv/TsvTable.h"

TOutline TOutline::read(const TTsvTable &table, const QString &keyColumn, const QString &parentColumn)
{
    TOutline outline;
    const int keyField = table.columnIndex(keyColumn);
    const int parentField = table.columnIndex(parentColumn);
    for (const TTsvRow &row : table.rows()) {
        TOutlineNode node{TTsvTable::requiredInteger(row, keyField, keyColumn),
                          TTsvTable::integer(row, parentField, parentColumn), row.pos()};
        if (node.key <= 0)
            throw EDataBuildError(row.pos(), QStringLiteral("Der Schl\u00FCssel %1 ist nicht gr\u00F6\u00DFer als 0.").arg(node.key));
        if (const TOutlineNode *earlier = outline.find(node.key))
            throw EDataBuildError(row.pos(), QStringLiteral("Der Schl\u00FCssel %1 steht schon in Zeile %2.")
                                                 .arg(node.key)
                                                 .arg(earlier->pos.line));
        outline.FNodes.emplace(node.key, node);
    }
    // Parents are checked only after every row is in, so a parent on a later line is still found;
    // requiring a smaller key means loading in key order always meets the parent first.
    for (const auto &[key, node] : outline.FNodes) {
        if (!node.parent)
            continue;
        // Key 14 with parent 14 or parent 20 fails here, even if node 20 exists.
        if (*node.parent >= key)
            throw EDataBuildError(node.pos, QStringLiteral("Der Elternknoten %1 hat keinen kleineren Schl\u00FCssel als sein Kind %2.")
                                                .arg(*node.parent)
                                                .arg(key));
        if (!outline.find(*node.parent))
            throw EDataBuildError(node.pos, QStringLiteral("Der Elternknoten %1 von %2 fehlt.").arg(*node.parent).arg(key));
    }
    return outline;
}

const TOutlineNode *TOutline::find(int key) const
{
    const auto it = FNodes.find(key);
    return it == FNodes.end() ? nullptr : &it->second;
}
