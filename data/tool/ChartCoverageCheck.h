#pragma once

#include "data/tool/CatalogNames.h"

// Every point of the catalog must be drawn on at least one chart, or the
// chart window could never show it: reads charts/Akupunkturtafelpunkte.tsv
// and refuses the data at the first point that no chart carries, naming the
// point's line in the catalog. Nothing to check while the chart files are
// not there yet.
class TChartCoverageCheck
{
public:
    TChartCoverageCheck(const QString &dataDir, const TCatalogNames &names) : FDataDir(dataDir), FNames(names) {}

    void run() const;  // throws EDataBuildError

private:
    QString FDataDir;
    const TCatalogNames &FNames;
};
