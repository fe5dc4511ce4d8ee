/*
 * Runs the source checks in a fixed order, each throwing at its first fault. After the build, only
 * the stored-layer check runs, and only when a picture folder is given.
 */
#include "data/tool/DeliveredContentCheck.h"

#include "data/tool/CatalogNames.h"
#include "data/tool/ChartCoverageCheck.h"
#include "data/tool/ChartLayerCheck.h"
#include "data/tool/HelpContextCheck.h"
#include "data/tool/PageLinkCheck.h"
#include "data/tool/SymptomLinkCheck.h"

void TDeliveredContentCheck::checkSources() const
{
    const TCatalogNames names = TCatalogNames::read(FDataDir);
    TChartCoverageCheck(FDataDir, names).run();
    TChartLayerCheck(FDataDir, FPicturesDir).checkPictures();
    THelpContextCheck(FDataDir).run();
    // One link checker serves both page trees and reuses the catalog names read once above.
    TPageLinkCheck links(FDataDir, names);
    links.run(QStringLiteral("TCM-Theorie"));
    links.run(QStringLiteral("Kelo-Hilfe"));
    TSymptomLinkCheck(FDataDir).run();
}

void TDeliveredContentCheck::checkBuilt(TADOConnection &data, TADOConnection &pictures) const
{
    if (!FPicturesDir.isEmpty())
        TChartLayerCheck(FDataDir, FPicturesDir).checkStoredLayers(data, pictures);
}
