/*
 * Builds the acupuncture charts when charts/Akupunkturtafeln.tsv is present. It checks the chart
 * and chart-point files, then stores four layer pictures per chart in the picture database and the
 * charts and their placed points in the data database. Points are named by code and resolved
 * through the TCatalogIndex handed in, so the catalog must be read first. Each placed point's
 * colour comes from the channel at the root of its outline branch, looked up in
 * charts/Leitbahnfarben.tsv. The table checks run before any writer is created; pictures and
 * colours are read while writing.
 */
#include "data/tool/ChartBuilder.h"

#include "data/tool/CatalogIndex.h"
#include "data/tool/TableWriter.h"
#include "data/tsv/TsvTable.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <map>
#include <set>

using KeloSchema::TDatabaseKind;

namespace {

const QString ChartFile = QStringLiteral("charts/Akupunkturtafeln.tsv");
const QString ChartPointFile = QStringLiteral("charts/Akupunkturtafelpunkte.tsv");
const QString ChannelColourFile = QStringLiteral("charts/Leitbahnfarben.tsv");
const QString PointFile = QStringLiteral("points/Akupunkturpunkte.tsv");

// The file must start with the three bytes checked below; its bytes are returned as read.
QByteArray readPicture(const QString &path, const TSourcePos &chart)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EDataBuildError(chart, QStringLiteral("Das Bild \u201E%1\u201C fehlt oder ist nicht lesbar.").arg(path));
    const QByteArray bytes = file.readAll();
    if (!bytes.startsWith("\xFF\xD8\xFF"))
        throw EDataBuildError(chart, QStringLiteral("Das Bild \u201E%1\u201C ist kein JPEG.").arg(path));
    return bytes;
}

// The stored colour of each channel: red in the lowest byte.
QHash<QString, qint64> channelColours(const QString &dataDir)
{
    const TTsvTable colours = TTsvTable::read(dataDir, ChannelColourFile);
    const int channelColumn = colours.columnIndex(QStringLiteral("Leitbahn"));
    const int colourColumn = colours.columnIndex(QStringLiteral("Farbe"));
    QHash<QString, qint64> result;
    for (const TTsvRow &row : colours.rows()) {
        const QString text = row.text(colourColumn);
        // Requires exactly seven characters with a leading #; toUInt then rejects any non-hex
        // digit.
        bool ok = text.size() == 7 && text.startsWith(QLatin1Char('#'));
        const uint rgb = ok ? text.mid(1).toUInt(&ok, 16) : 0;
        if (!ok)
            throw EDataBuildError(row.pos(), QStringLiteral("\u201E%1\u201C ist keine Farbe der Form #RRGGBB.").arg(text));
        // Parses #RRGGBB as 0xRRGGBB and swaps the outer bytes: #FF8000 gives 0xFF8000, stored as
        // 0x0080FF.
        result.insert(row.text(channelColumn), ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF));
    }
    return result;
}

// The channel of every catalog point: the code of the root node above it.
std::map<int, QString> pointChannels(const QString &dataDir)
{
    const TTsvTable points = TTsvTable::read(dataDir, PointFile);
    const int keyColumn = points.columnIndex(QStringLiteral("PunktID"));
    const int parentColumn = points.columnIndex(QStringLiteral("ParentID"));
    const int codeColumn = points.columnIndex(QStringLiteral("Kodierung"));
    // Keyed by PunktID so that parents can be found; the map is ascending, and so is the result.
    std::map<int, const TTsvRow *> rowsByKey;
    for (const TTsvRow &row : points.rows())
        rowsByKey[TTsvTable::requiredInteger(row, keyColumn, QStringLiteral("PunktID"))] = &row;
    std::map<int, QString> result;
    for (const auto &[key, row] : rowsByKey) {
        const TTsvRow *channel = row;
        // Parents have smaller keys, so the walk ends; the bound guards a broken file.
        for (std::size_t steps = 0; !channel->isEmpty(parentColumn) && steps < rowsByKey.size(); ++steps) {
            const auto parent = rowsByKey.find(TTsvTable::requiredInteger(*channel, parentColumn, QStringLiteral("ParentID")));
            // An unknown ParentID stops the walk at the current node, whose code is then used.
            if (parent == rowsByKey.end())
                break;
            channel = parent->second;
        }
        // A root node is its own channel.
        result[key] = channel->text(codeColumn);
    }
    return result;
}

} // namespace

TChartBuilder::TChartBuilder(const QString &dataDir, const QString &picturesDir, const TCatalogIndex &points,
                             TADOConnection &data, TADOConnection &pictures)
    : FDataDir(dataDir), FPicturesDir(picturesDir), FPoints(points), FData(data), FPictures(pictures)
{
}

QStringList TChartBuilder::layerNames()
{
    return {QStringLiteral("haut"), QStringLiteral("muskeln"), QStringLiteral("knochen"), QStringLiteral("organe")};
}

bool TChartBuilder::build()
{
    // Without the chart file no charts are built and false is returned. A present file makes the
    // method return true, even when nothing is written.
    if (!QFileInfo(FDataDir + QLatin1Char('/') + ChartFile).isFile())
        return false;
    const TTsvTable charts = TTsvTable::read(FDataDir, ChartFile);
    const TTsvTable chartPoints = TTsvTable::read(FDataDir, ChartPointFile);

    std::map<int, TSourcePos> chartKeys;  // ascending: the picture keys follow this order
    const int chartKey = charts.columnIndex(QStringLiteral("AkupunkturtafelID"));
    charts.columnIndex(QStringLiteral("Text"));
    for (const TTsvRow &row : charts.rows()) {
        const int key = TTsvTable::requiredInteger(row, chartKey, QStringLiteral("AkupunkturtafelID"));
        // Keys must lie in 1..99 and be unique; chart 7, for example, reads its pictures from
        // chart-07-*.jpg.
        if (key <= 0 || key > 99)
            throw EDataBuildError(row.pos(), QStringLiteral("Der Tafelschl\u00FCssel %1 liegt nicht zwischen 1 und 99.").arg(key));
        if (!chartKeys.emplace(key, row.pos()).second)
            throw EDataBuildError(row.pos(), QStringLiteral("Die Tafel %1 steht doppelt.").arg(key));
    }

    struct TChartPoint
    {
        int chart, point, punktX, punktY, textX, textY;
        TSourcePos pos;
    };
    std::vector<TChartPoint> placed;
    std::set<std::pair<int, int>> seen;
    const int pointChart = chartPoints.columnIndex(QStringLiteral("AkupunkturtafelID"));
    const int code = chartPoints.columnIndex(QStringLiteral("Kodierung"));
    for (const TTsvRow &row : chartPoints.rows()) {
        // The code must name a selectable point, and the chart must be one listed in the chart
        // file.
        TChartPoint point{TTsvTable::requiredInteger(row, pointChart, QStringLiteral("AkupunkturtafelID")), FPoints.point(row, code), 0, 0, 0, 0,
                          row.pos()};
        if (!chartKeys.count(point.chart))
            throw EDataBuildError(row.pos(), QStringLiteral("Die Tafel %1 gibt es nicht.").arg(point.chart));
        // A point may appear only once per chart.
        if (!seen.insert({point.chart, point.point}).second)
            throw EDataBuildError(row.pos(), QStringLiteral("Der Punkt \u201E%1\u201C steht doppelt auf Tafel %2.").arg(row.text(code)).arg(point.chart));
        int *coordinates[] = {&point.punktX, &point.punktY, &point.textX, &point.textY};
        const char *names[] = {"PunktX", "PunktY", "TextX", "TextY"};
        // Each of the four coordinates must be an integer in 0..32767.
        for (int i = 0; i < 4; ++i) {
            const QString name = QString::fromLatin1(names[i]);
            *coordinates[i] = TTsvTable::requiredInteger(row, chartPoints.columnIndex(name), name);
            if (*coordinates[i] < 0 || *coordinates[i] > 32767)
                throw EDataBuildError(row.pos(), QStringLiteral("\u201E%1\u201C liegt au\u00DFerhalb des Bildes: %2.").arg(name).arg(*coordinates[i]));
        }
        placed.push_back(point);
    }

    // Without a pictures folder, the checks above still run and a note is kept, but nothing is
    // written.
    if (FPicturesDir.isEmpty()) {
        FNotes << QStringLiteral("Akupunkturtafeln gepr\u00FCft, aber nicht \u00FCbernommen: es ist kein Bilderordner (--pictures) angegeben.");
        return true;
    }

    TTableWriter pictureWriter(FPictures, TDatabaseKind::Picture, QStringLiteral("Bilder"), {"BildID", "ParentID", "Bild"});
    TTableWriter chartWriter(FData, TDatabaseKind::Data, QStringLiteral("Akupunkturtafeln"), {"AkupunkturtafelID", "BildID"});
    // Picture keys count up across charts in ascending chart order: with charts 3 and 7, chart 3
    // gets pictures 1 to 4 and chart 7 gets 5 to 8. The first layer (haut) is the chart's BildID
    // and has a Null parent; the other three point to it.
    int nextPictureKey = 1;
    for (const auto &[chart, pos] : chartKeys) {
        const int skinKey = nextPictureKey;
        for (const QString &layer : layerNames()) {
            // Chart 3 with layer muskeln gives chart-03-muskeln.jpg inside FPicturesDir.
            const QString file = FPicturesDir + QStringLiteral("/chart-%1-%2.jpg").arg(chart, 2, 10, QLatin1Char('0')).arg(layer);
            const int key = nextPictureKey++;
            pictureWriter.insert({key, key == skinKey ? QVariant() : QVariant(skinKey), readPicture(file, pos)}, pos);
        }
        // The chart row links to its skin picture.
        chartWriter.insert({chart, skinKey}, pos);
    }
    TTableWriter pointWriter(FData, TDatabaseKind::Data, QStringLiteral("Akupunkturtafelpunkte"),
                             {"AkupunkturtafelID", "PunktID", "PunktX", "PunktY", "TextX", "TextY", "PunktCol"});
    const QHash<QString, qint64> colours = channelColours(FDataDir);
    const std::map<int, QString> channels = pointChannels(FDataDir);
    for (const TChartPoint &point : placed) {
        // A point whose channel code has no row in the colour file is refused at its chart-point
        // row.
        const QString channel = channels.count(point.point) ? channels.at(point.point) : QString();
        const auto colour = colours.constFind(channel);
        if (colour == colours.constEnd())
            throw EDataBuildError(point.pos, QStringLiteral("F\u00FCr die Leitbahn \u201E%1\u201C steht keine Farbe in %2.")
                                                 .arg(channel, ChannelColourFile));
        // Points are written in chart-point file order, each with the byte-swapped colour of its
        // channel.
        pointWriter.insert({point.chart, point.point, point.punktX, point.punktY, point.textX, point.textY, *colour},
                           point.pos);
    }
    return true;
}
