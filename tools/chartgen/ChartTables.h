#pragma once

#include "tools/chartgen/ChannelColours.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVector>

namespace chartgen {

struct CatalogPoint {
    int id = 0;
    QString code;    // e.g. "Lu 7"
    QString channel; // code of the parent entry, e.g. "Lu"
};

struct ChartPoint {
    int line = 0;
    QString code;
    int punktX = 0, punktY = 0, textX = 0, textY = 0;
};

struct Chart {
    int id = 0;
    QString caption;
    QVector<ChartPoint> points;
};

// The point catalog and the two chart tables, read and checked against each other.
class ChartTables {
public:
    static QHash<QString, CatalogPoint> readCatalog(const QString &fileName, const ChannelColours &colours);
    static QVector<Chart> readCharts(const QString &chartsFile, const QString &pointsFile,
                                     const QHash<QString, CatalogPoint> &catalog);
    // Throws when a point lies outside its picture or a catalog point is on no chart.
    static void checkAgainstPictures(const QVector<Chart> &charts, const QHash<int, QSize> &pictureSizes,
                                     const QString &pointsFile);
    // Throws when a point lies on the empty background of its skin picture instead of on the figure.
    static void checkOnFigure(const QVector<Chart> &charts, const QHash<int, QImage> &skins,
                              const QHash<int, QColor> &backgrounds, const QString &pointsFile);
    static void checkCoverage(const QVector<Chart> &charts, const QHash<QString, CatalogPoint> &catalog);
    // Labels that overlap each other: not fatal, but worth a look.
    static QStringList overlappingLabels(const Chart &chart);
};

} // namespace chartgen
