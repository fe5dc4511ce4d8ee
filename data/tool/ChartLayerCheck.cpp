/*
 * Checks the chart pictures in two stages, each throwing EDataBuildError at the first fault.
 * checkPictures decodes the four layer files of every row of the chart file, and it returns
 * silently when there is no picture folder or no chart file. checkStoredLayers then queries the
 * built databases and confirms that each chart's BildID finds exactly four Bilder rows, with the
 * skin row first.
 */
#include "data/tool/ChartLayerCheck.h"

#include "core/ADOConnection.h"
#include "core/ADOQuery.h"
#include "core/Field.h"
#include "data/tool/ChartBuilder.h"
#include "data/tsv/TsvTable.h"

#include <QFileInfo>
#include <QImage>
#include <QImageReader>

namespace {

const QString ChartFile = QStringLiteral("charts/Akupunkturtafeln.tsv");
constexpr int LayerCount = 4;

QString sizeText(const QSize &size) { return QStringLiteral("%1 \u00D7 %2").arg(size.width()).arg(size.height()); }

} // namespace

void TChartLayerCheck::checkPictures() const
{
    if (FPicturesDir.isEmpty() || !QFileInfo(FDataDir + QLatin1Char('/') + ChartFile).isFile())
        return;
    const TTsvTable charts = TTsvTable::read(FDataDir, ChartFile);
    const int key = charts.columnIndex(QStringLiteral("AkupunkturtafelID"));
    for (const TTsvRow &row : charts.rows()) {
        const int chart = TTsvTable::requiredInteger(row, key, QStringLiteral("AkupunkturtafelID"));
        QSize skinSize;
        for (const QString &layer : TChartBuilder::layerNames()) {
            // The key is zero-padded to two digits, so chart 7 with layer haut is read from
            // chart-07-haut.jpg.
            const QString name = QStringLiteral("chart-%1-%2.jpg").arg(chart, 2, 10, QLatin1Char('0')).arg(layer);
            QImageReader reader(FPicturesDir + QLatin1Char('/') + name);
            // With auto-transform off, the size that is compared is the pixel grid as stored in
            // the file.
            reader.setAutoTransform(false);
            // The format is requested before read() and is compared with "jpeg" only once the
            // image has decoded.
            const QByteArray format = reader.format();
            const QImage image = reader.read();
            if (image.isNull())
                throw EDataBuildError(row.pos(), QStringLiteral("Tafel %1: das Bild \u201E%2\u201C l\u00E4sst sich nicht lesen (%3).")
                                                     .arg(chart).arg(name, reader.errorString()));
            if (format != "jpeg")
                throw EDataBuildError(row.pos(), QStringLiteral("Tafel %1: das Bild \u201E%2\u201C ist kein JPEG, sondern %3.")
                                                     .arg(chart).arg(name, QString::fromLatin1(format)));
            if (image.width() < MinWidth || image.height() < MinHeight)
                throw EDataBuildError(row.pos(), QStringLiteral("Tafel %1: das Bild \u201E%2\u201C ist %3 Pixel gro\u00DF, mindestens %4 sind n\u00F6tig.")
                                                     .arg(chart).arg(name, sizeText(image.size()), sizeText({MinWidth, MinHeight})));
            // The first layer in layerNames order sets the reference size, and every later layer
            // of the same chart must match it exactly.
            if (!skinSize.isValid())
                skinSize = image.size();
            else if (image.size() != skinSize)
                throw EDataBuildError(row.pos(), QStringLiteral("Tafel %1: die Ebene \u201E%2\u201C ist %3 Pixel gro\u00DF, die Hautebene %4; "
                                                                "alle vier Ebenen m\u00FCssen gleich gro\u00DF sein.")
                                                     .arg(chart).arg(name, sizeText(image.size()), sizeText(skinSize)));
        }
    }
}

void TChartLayerCheck::checkStoredLayers(TADOConnection &data, TADOConnection &pictures) const
{
    TADOQuery charts(&data);
    charts.SetSQL(QStringLiteral("SELECT AkupunkturtafelID, BildID FROM Akupunkturtafeln ORDER BY 1"), TSqlDialect::SQLite);
    charts.Open();
    TADOQuery layers(&pictures);
    layers.SetSQL(QStringLiteral("SELECT BildID FROM Bilder WHERE BildID=:BildID OR ParentID=:BildID ORDER BY BildID"),
                  TSqlDialect::SQLite);
    for (; !charts.Eof(); charts.Next()) {
        const int chart = charts.Fields(0)->AsInteger();
        const int picture = charts.Fields(1)->AsInteger();
        // The parameterised query is closed before BildID is rebound, then reopened for each
        // chart.
        layers.Close();
        layers.ParamByName("BildID").SetValue(picture);
        layers.Open();
        // ORDER BY BildID puts the lowest key first, so a first field equal to the chart's picture
        // means the skin row leads; any count other than four fails, including zero for an unknown
        // BildID.
        if (layers.RecordCount() != LayerCount || layers.Fields(0)->AsInteger() != picture)
            throw EDataBuildError(TSourcePos{ChartFile, 0},
                                  QStringLiteral("Tafel %1: die Bilder zum Bild %2 sind %3 Zeilen statt der Haut und ihrer drei Ebenen.")
                                      .arg(chart).arg(picture).arg(layers.RecordCount()));
    }
}
