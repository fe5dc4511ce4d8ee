#pragma once

#include "data/tsv/BuildError.h"

#include <QHash>
#include <QString>

// The names by which pages and charts refer to the catalog, read from the
// delivered catalog files: the texts of the selectable TCM terms and the
// codes of the points proper, each with where it is defined.
struct TCatalogNames
{
    QHash<QString, TSourcePos> terms;   // exact text
    QHash<QString, TSourcePos> points;  // exact code

    static TCatalogNames read(const QString &dataDir);
};
