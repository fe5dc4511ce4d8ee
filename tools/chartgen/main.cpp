// kelo-chartgen <chart sources folder> <output folder> [--preview]
//
// Renders the four layer pictures of every acupuncture chart from their outlines and checks the
// chart tables against the point catalog. With --preview it also writes, per chart, the skin
// layer with the point dots, lines and codes for checking the positions by eye.

#include "tools/chartgen/ChannelColours.h"
#include "data/tsv/BuildError.h"
#include "tools/chartgen/ChartError.h"
#include "tools/chartgen/ChartTables.h"
#include "tools/chartgen/OutlineParser.h"
#include "tools/chartgen/OutlineRenderer.h"
#include "tools/chartgen/PreviewRenderer.h"

#include <QDir>
#include <QGuiApplication>
#include <QImageWriter>
#include <QPainter>
#include <QTextStream>

using namespace chartgen;

namespace {

// Layer names in rendering order. They give the file names and the order of images in allLayers.
// "haut" comes first, so its size is the one the other layers are compared against.
const char *const kLayers[] = {"haut", "muskeln", "knochen", "organe"};
constexpr int kJpegQuality = 85;
constexpr int kMinimumWidth = 800;
// Every layer outline must be at least this large, or run stops with an error.
constexpr int kMinimumHeight = 1100;

void writeJpeg(const QImage &image, const QString &fileName)
{
    QImageWriter writer(fileName, "jpeg");
    writer.setQuality(kJpegQuality);
    writer.setOptimizedWrite(true);
    // Failure throws with the writer's own error text.
    if (!writer.write(image))
        throw ChartError(QStringLiteral("%1: kann nicht geschrieben werden (%2)").arg(fileName, writer.errorString()));
}

// The four layers side by side at half size, to look at them together.
QImage layerSheet(const QVector<QImage> &layers)
{
    if (layers.isEmpty())
        return QImage();
    // All layers of a chart are checked to be the same size, so the first one sets the slot size.
    // Integer halving turns 801 × 1101 into 400 × 550.
    const QSize half = layers.first().size() / 2;
    QImage sheet(half.width() * int(layers.size()), half.height(), QImage::Format_RGB32);
    QPainter painter(&sheet);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    for (int i = 0; i < layers.size(); ++i)
        painter.drawImage(QRect(QPoint(i * half.width(), 0), half), layers[i]);
    return sheet;
}

// Reads the colours, catalog and chart tables first, so table errors stop the run before any
// picture is written. It then renders and writes all layers of every chart, keeping the sizes,
// skins and backgrounds that the checks need, and checks every chart before any overlap note or
// preview. Coverage is checked last. Every failure throws, and success returns 0.
int run(const QString &sourceDir, const QString &outputDir, bool preview)
{
    QTextStream out(stdout);
    const QDir sources(sourceDir);
    // The catalog lives in a sibling points folder, resolved relative to the sources folder.
    const QString catalogFile = sources.filePath(QStringLiteral("../points/Akupunkturpunkte.tsv"));
    const QString chartsFile = sources.filePath(QStringLiteral("Akupunkturtafeln.tsv"));
    const QString pointsFile = sources.filePath(QStringLiteral("Akupunkturtafelpunkte.tsv"));

    const ChannelColours colours = ChannelColours::read(sources.filePath(QStringLiteral("Leitbahnfarben.tsv")));
    const auto catalog = ChartTables::readCatalog(catalogFile, colours);
    const auto charts = ChartTables::readCharts(chartsFile, pointsFile, catalog);
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(outputDir))
        throw ChartError(QStringLiteral("%1: Ausgabeordner kann nicht angelegt werden").arg(outputDir));
    const QDir output(outputDir);

    QHash<int, QSize> sizes;
    QHash<int, QImage> skins;
    QHash<int, QVector<QImage>> allLayers;
    QHash<int, QColor> backgrounds;
    for (const Chart &chart : charts) {
        // Ids are zero-padded to two digits, so chart 7 becomes "chart-07".
        const QString stem = QStringLiteral("chart-%1").arg(chart.id, 2, 10, QLatin1Char('0'));
        QSize chartSize;
        for (const char *layer : kLayers) {
            const QString name = stem + QLatin1Char('-') + QLatin1String(layer);
            const QString sourceFile = sources.filePath(name + QStringLiteral(".txt"));
            const Outline outline = OutlineParser::parseFile(sourceFile);
            const QSize size(outline.width, outline.height);
            if (size.width() < kMinimumWidth || size.height() < kMinimumHeight)
                throw ChartError::at(sourceFile, 1, QStringLiteral("Bild kleiner als %1 x %2").arg(kMinimumWidth).arg(kMinimumHeight));
            // chartSize stays invalid until the first layer has been read, so only later layers
            // are compared.
            if (chartSize.isValid() && size != chartSize)
                throw ChartError::at(sourceFile, 1, QStringLiteral("Ebene hat eine andere Größe als die Hautebene"));
            chartSize = size;
            const QImage image = OutlineRenderer::render(outline);
            writeJpeg(image, output.filePath(name + QStringLiteral(".jpg")));
            allLayers[chart.id].append(image);
            // The skin layer and its background are kept for checkOnFigure and for the preview.
            if (qstrcmp(layer, "haut") == 0) {
                skins.insert(chart.id, image);
                backgrounds.insert(chart.id, outline.background);
            }
        }
        sizes.insert(chart.id, chartSize);
        out << stem << ": " << chart.caption << ", " << chart.points.size() << " Punkte\n";
    }
    // These checks need the sizes and skins of every chart, so they run after the whole rendering
    // loop. By then the JPEGs are already on disk.
    ChartTables::checkAgainstPictures(charts, sizes, pointsFile);
    ChartTables::checkOnFigure(charts, skins, backgrounds, pointsFile);

    int overlaps = 0;
    for (const Chart &chart : charts) {
        const QStringList pairs = ChartTables::overlappingLabels(chart);
        // Each returned entry is one overlapping pair; the count is totalled for the closing
        // summary.
        overlaps += int(pairs.size());
        if (!pairs.isEmpty())
            out << QStringLiteral("Hinweis: Tafel %1, überlappende Beschriftungen: %2\n").arg(chart.id).arg(pairs.join(QStringLiteral(", ")));
        if (preview) {
            const QString name = QStringLiteral("chart-%1-vorschau.png").arg(chart.id, 2, 10, QLatin1Char('0'));
            if (!PreviewRenderer::render(skins.value(chart.id), chart, catalog, colours).save(output.filePath(name)))
                throw ChartError(QStringLiteral("%1: kann nicht geschrieben werden").arg(output.filePath(name)));
            const QString sheetName = QStringLiteral("chart-%1-ebenen.png").arg(chart.id, 2, 10, QLatin1Char('0'));
            if (!layerSheet(allLayers.value(chart.id)).save(output.filePath(sheetName)))
                throw ChartError(QStringLiteral("%1: kann nicht geschrieben werden").arg(output.filePath(sheetName)));
        }
    }
    // Checked last, so that the previews of a half-finished table can still be looked at.
    ChartTables::checkCoverage(charts, catalog);
    // Printed only once checkCoverage has returned.
    out << charts.size() << " Tafeln, " << catalog.size() << " Katalogpunkte, alle auf mindestens einer Tafel; "
        << overlaps << " überlappende Beschriftungen\n";
    return 0;
}

} // namespace

// QT_QPA_PLATFORM is set to offscreen only when unset, so a caller can still choose another
// platform.
int main(int argc, char *argv[])
{
    // Fonts and painting need a GUI application, never a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    // --preview may appear anywhere. After it is removed, exactly two positional arguments must
    // remain, or the program exits with 2.
    const bool preview = args.removeAll(QStringLiteral("--preview")) > 0;
    if (args.size() != 2) {
        QTextStream(stderr) << "Aufruf: kelo-chartgen <Ordner data/charts> <Ausgabeordner> [--preview]\n";
        return 2;
    }
    try {
        return run(args[0], args[1], preview);
    } catch (const ChartError &error) {
        QTextStream(stderr) << "kelo-chartgen: " << QString::fromStdString(error.what()) << '\n';
        return 1;
    } catch (const EDataBuildError &error) {
        QTextStream(stderr) << "kelo-chartgen: " << error.message() << '\n';
        return 1;
    }
}
