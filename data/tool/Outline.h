#pragma once

#include "data/tsv/BuildError.h"

#include <map>
#include <optional>

class TTsvTable;

// The key structure of one outline file, checked the way the catalog loaders
// need it: every key present and unique, every parent an existing node with a
// smaller key (nodes are attached to parents already loaded in key order).
//
//   TOutline terms = TOutline::read(table, "TCMBegriffsgliederungsID", "ParentID");
//   if (const TOutlineNode *node = terms.find(14)) ...
struct TOutlineNode
{
    int key = 0;
    std::optional<int> parent;
    TSourcePos pos;
};

class TOutline
{
public:
    static TOutline read(const TTsvTable &table, const QString &keyColumn, const QString &parentColumn);

    const TOutlineNode *find(int key) const;
    const std::map<int, TOutlineNode> &nodes() const { return FNodes; }

private:
    std::map<int, TOutlineNode> FNodes;
};
