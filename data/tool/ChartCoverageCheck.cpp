/*
 * Collects every Kodierung drawn in the chart point file into a set and lists the catalog points
 * missing from it. It throws for the missing point that comes earliest in the catalog file, and
 * the message also gives the total number of missing points.
 */
#include "data/tool/ChartCoverageCheck.h"

#include "data/tsv/TsvTable.h"

#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <vector>

namespace {
const QString ChartPointFile = QStringLiteral("charts/Akupunkturtafelpunkte.tsv");
}

void TChartCoverageCheck::run() const
{
    if (!QFileInfo(FDataDir + QLatin1Char('/') + ChartPointFile).isFile())
        return;
    const TTsvTable chartPoints = TTsvTable::read(FDataDir, ChartPointFile);
    const int code = chartPoints.columnIndex(QStringLiteral("Kodierung"));
    QSet<QString> drawn;
    for (const TTsvRow &row : chartPoints.rows())
        drawn.insert(row.text(code));

    // In the order of the catalog file, so that the first gap is reported first.
    std::vector<std::pair<int, QString>> missing;
    for (auto it = FNames.points.cbegin(); it != FNames.points.cend(); ++it)
        if (!drawn.contains(it.key()))
            missing.emplace_back(it.value().line, it.key());
    if (missing.empty())
        return;
    std::sort(missing.begin(), missing.end());
    const auto &[line, point] = missing.front();
    throw EDataBuildError(FNames.points.value(point),
                          QStringLiteral("Der Punkt \u201E%1\u201C steht auf keiner Akupunkturtafel (%2); %3 Punkte fehlen dort insgesamt.")
                              .arg(point, ChartPointFile)
                              .arg(missing.size()));
}
