/*
 * Reads the point catalog and the two chart tables from TSV files and checks them against each
 * other and against the chart pictures, throwing a ChartError with file and line at the first
 * fault. readCatalog maps each point code to its channel, and each channel must have a colour.
 * readCharts needs that catalog to validate point codes, and it attaches each point row to its
 * chart. The check functions then test the finished charts for positions inside the picture,
 * positions on the figure and full catalog coverage. overlappingLabels only reports and never
 * throws.
 */
#include "tools/chartgen/ChartTables.h"

#include "tools/chartgen/ChannelColours.h"
#include "tools/chartgen/ChartError.h"
#include "tools/chartgen/LabelMetrics.h"
#include "data/tsv/TsvTable.h"

#include <QSet>

#include <algorithm>
#include <cstdlib>

namespace chartgen {

QHash<QString, CatalogPoint> ChartTables::readCatalog(const QString &fileName, const ChannelColours &colours)
{
    const TTsvTable table = TTsvTable::readFile(fileName);
    table.requireColumns({QStringLiteral("PunktID"), QStringLiteral("ParentID"),
                                                     QStringLiteral("Kodierung")});
    // Rows without a ParentID are channels. A first pass collects their codes so that a point row
    // may refer to a channel listed after it.
    QHash<int, QString> channelCodes;
    for (const TTsvRow &row : table.rows())
        if (table.text(row, QStringLiteral("ParentID")).isEmpty())
            channelCodes.insert(table.requiredInteger(row, QStringLiteral("PunktID")), table.text(row, QStringLiteral("Kodierung")));
    QHash<QString, CatalogPoint> points;
    for (const TTsvRow &row : table.rows()) {
        if (table.text(row, QStringLiteral("ParentID")).isEmpty())
            continue;
        CatalogPoint point;
        point.id = table.requiredInteger(row, QStringLiteral("PunktID"));
        point.code = table.text(row, QStringLiteral("Kodierung"));
        const int parent = table.requiredInteger(row, QStringLiteral("ParentID"));
        if (!channelCodes.contains(parent))
            throw ChartError::at(fileName, row.pos().line, QStringLiteral("Leitbahn %1 von %2 fehlt").arg(parent).arg(point.code));
        point.channel = channelCodes.value(parent);
        if (!colours.knows(point.channel))
            throw ChartError::at(fileName, row.pos().line, QStringLiteral("Leitbahn \"%1\" von %2 hat keine Punktfarbe").arg(point.channel, point.code));
        // The hash is keyed by code, so a code that appears twice keeps only its last row.
        points.insert(point.code, point);
    }
    return points;
}

QVector<Chart> ChartTables::readCharts(const QString &chartsFile, const QString &pointsFile,
                                       const QHash<QString, CatalogPoint> &catalog)
{
    const TTsvTable chartTable = TTsvTable::readFile(chartsFile);
    chartTable.requireColumns({QStringLiteral("AkupunkturtafelID"), QStringLiteral("Text")});
    QVector<Chart> charts;
    // Maps a chart number to its position in charts, which lets point rows be appended to the
    // right chart and catches duplicate or unknown numbers.
    QHash<int, int> indexById;
    for (const TTsvRow &row : chartTable.rows()) {
        Chart chart;
        chart.id = chartTable.requiredInteger(row, QStringLiteral("AkupunkturtafelID"));
        chart.caption = chartTable.text(row, QStringLiteral("Text"));
        // Chart numbers are limited to the range 1 to 99 inclusive.
        if (chart.id < 1 || chart.id > 99)
            throw ChartError::at(chartsFile, row.pos().line, QStringLiteral("Tafelnummer %1 liegt nicht zwischen 1 und 99").arg(chart.id));
        if (indexById.contains(chart.id))
            throw ChartError::at(chartsFile, row.pos().line, QStringLiteral("Tafelnummer %1 kommt doppelt vor").arg(chart.id));
        // A caption made only of spaces counts as missing.
        if (chart.caption.trimmed().isEmpty())
            throw ChartError::at(chartsFile, row.pos().line, QStringLiteral("Tafel %1 hat keine Beschriftung").arg(chart.id));
        indexById.insert(chart.id, int(charts.size()));
        charts.append(chart);
    }

    const TTsvTable pointTable = TTsvTable::readFile(pointsFile);
    pointTable.requireColumns({QStringLiteral("AkupunkturtafelID"), QStringLiteral("Kodierung"),
                                                            QStringLiteral("PunktX"), QStringLiteral("PunktY"),
                                                            QStringLiteral("TextX"), QStringLiteral("TextY")});
    // Each key is the chart number, a tab and the code, e.g. "3\tLu 7". The same point may appear
    // on different charts, but only once on each chart.
    QSet<QString> seen;
    for (const TTsvRow &row : pointTable.rows()) {
        const int chartId = pointTable.requiredInteger(row, QStringLiteral("AkupunkturtafelID"));
        if (!indexById.contains(chartId))
            throw ChartError::at(pointsFile, row.pos().line, QStringLiteral("Tafel %1 gibt es nicht").arg(chartId));
        ChartPoint point;
        // The source line is kept with each point so that the later picture checks can point back
        // to the row in the points file.
        point.line = row.pos().line;
        point.code = pointTable.text(row, QStringLiteral("Kodierung"));
        if (!catalog.contains(point.code))
            throw ChartError::at(pointsFile, row.pos().line, QStringLiteral("Punkt \"%1\" steht nicht im Punktkatalog").arg(point.code));
        const QString key = QString::number(chartId) + QLatin1Char('\t') + point.code;
        if (seen.contains(key))
            throw ChartError::at(pointsFile, row.pos().line, QStringLiteral("Punkt %1 steht doppelt auf Tafel %2").arg(point.code).arg(chartId));
        seen.insert(key);
        point.punktX = pointTable.requiredInteger(row, QStringLiteral("PunktX"));
        point.punktY = pointTable.requiredInteger(row, QStringLiteral("PunktY"));
        point.textX = pointTable.requiredInteger(row, QStringLiteral("TextX"));
        point.textY = pointTable.requiredInteger(row, QStringLiteral("TextY"));
        charts[indexById.value(chartId)].points.append(point);
    }
    return charts;
}

void ChartTables::checkAgainstPictures(const QVector<Chart> &charts, const QHash<int, QSize> &pictureSizes,
                                       const QString &pointsFile)
{
    for (const Chart &chart : charts) {
        // A chart with no entry in pictureSizes gets a default, invalid QSize. That gives an empty
        // rectangle, so every point on that chart fails the check.
        const QSize size = pictureSizes.value(chart.id);
        // contains() covers 0 to width-1: for an 800 x 600 picture, (799, 599) is inside but (800,
        // 0) is not.
        const QRect picture(QPoint(0, 0), size);
        for (const ChartPoint &p : chart.points) {
            if (!picture.contains(p.punktX, p.punktY))
                throw ChartError::at(pointsFile, p.line, QStringLiteral("Punkt %1 (%2, %3) liegt außerhalb des Bildes %4 x %5")
                                                             .arg(p.code).arg(p.punktX).arg(p.punktY).arg(size.width()).arg(size.height()));
            // The whole label box, measured in the printed label font around (textX, textY), must
            // lie inside the picture, not just its centre.
            if (!picture.contains(LabelMetrics::box(p.code, QPoint(p.textX, p.textY))))
                throw ChartError::at(pointsFile, p.line, QStringLiteral("Beschriftung von %1 um (%2, %3) ragt aus dem Bild")
                                                             .arg(p.code).arg(p.textX).arg(p.textY));
        }
    }
}

void ChartTables::checkOnFigure(const QVector<Chart> &charts, const QHash<int, QImage> &skins,
                                const QHash<int, QColor> &backgrounds, const QString &pointsFile)
{
    // A pixel counts as background when each of red, green and blue is within 3 of the background
    // colour. For example, a pixel of (252, 246, 244) against (250, 248, 244) is background.
    const auto isBackground = [](QRgb pixel, const QColor &background) {
        return std::abs(qRed(pixel) - background.red()) <= 3 && std::abs(qGreen(pixel) - background.green()) <= 3
               && std::abs(qBlue(pixel) - background.blue()) <= 3;
    };
    for (const Chart &chart : charts) {
        // A chart without a skin gets a null image. valid() is then false for every pixel, so each
        // point on that chart is reported as off the figure.
        const QImage skin = skins.value(chart.id);
        const QColor background = backgrounds.value(chart.id);
        for (const ChartPoint &p : chart.points) {
            bool onFigure = false;
            // Searches the 5 x 5 pixels around the point and stops at the first one that is not
            // background. Pixels outside the image are skipped, so a point near the edge is judged
            // only by the pixels that exist.
            for (int dy = -2; dy <= 2 && !onFigure; ++dy)
                for (int dx = -2; dx <= 2 && !onFigure; ++dx)
                    if (skin.valid(p.punktX + dx, p.punktY + dy))
                        onFigure = !isBackground(skin.pixel(p.punktX + dx, p.punktY + dy), background);
            if (!onFigure)
                throw ChartError::at(pointsFile, p.line, QStringLiteral("Punkt %1 (%2, %3) liegt neben der Figur")
                                                             .arg(p.code).arg(p.punktX).arg(p.punktY));
        }
    }
}

void ChartTables::checkCoverage(const QVector<Chart> &charts, const QHash<QString, CatalogPoint> &catalog)
{
    QSet<QString> shown;
    for (const Chart &chart : charts)
        for (const ChartPoint &p : chart.points)
            shown.insert(p.code);
    QStringList missing;
    // Every catalog code must be shown on at least one chart. Points on charts that are not in the
    // catalog were already rejected by readCharts.
    for (auto it = catalog.cbegin(); it != catalog.cend(); ++it)
        if (!shown.contains(it.key()))
            missing.append(it.key());
    if (!missing.isEmpty()) {
        // QHash iteration order is unspecified, so the codes are sorted to keep the message the
        // same from run to run.
        std::sort(missing.begin(), missing.end());
        throw ChartError(QStringLiteral("Auf keiner Tafel: %1").arg(missing.join(QStringLiteral(", "))));
    }
}

QStringList ChartTables::overlappingLabels(const Chart &chart)
{
    QStringList pairs;
    // Each pair is compared once (j starts after i), so n points give n(n-1)/2 comparisons and
    // each overlap is listed once as "first / second" in table order.
    for (int i = 0; i < chart.points.size(); ++i) {
        const QRect a = LabelMetrics::box(chart.points[i].code, QPoint(chart.points[i].textX, chart.points[i].textY));
        for (int j = i + 1; j < chart.points.size(); ++j) {
            const QRect b = LabelMetrics::box(chart.points[j].code, QPoint(chart.points[j].textX, chart.points[j].textY));
            if (a.intersects(b))
                pairs.append(chart.points[i].code + QStringLiteral(" / ") + chart.points[j].code);
        }
    }
    return pairs;
}

} // namespace chartgen
