#pragma once

#include <QString>
#include <QStringList>

class TADOConnection;
class TCatalogIndex;

// Builds the acupuncture charts from charts/Akupunkturtafeln.tsv
// (AkupunkturtafelID, Text) and charts/Akupunkturtafelpunkte.tsv
// (AkupunkturtafelID, Kodierung, PunktX, PunktY, TextX, TextY). A point's
// `PunktCol` is the colour of its channel from charts/Leitbahnfarben.tsv
// (Leitbahn, Farbe as #RRGGBB), stored as 0x00BBGGRR.
//
// The pictures come from another tool as a folder of JPEG files named
// chart-NN-haut.jpg, -muskeln.jpg, -knochen.jpg and -organe.jpg (NN the
// chart key with two digits). Each chart gets four `Bilder` rows with
// consecutive keys in the order skin, muscles, bones, organs; the skin row is
// the chart's `BildID` and the parent of the other three. A chart is never
// written without its pictures: without a picture folder the chart files are
// only checked, and the build notes that the charts were left out.
class TChartBuilder
{
public:
    TChartBuilder(const QString &dataDir, const QString &picturesDir, const TCatalogIndex &points, TADOConnection &data,
                  TADOConnection &pictures);

    // False when the chart files are not there (optional until they land).
    bool build();
    // Remarks for the build's report ("charts left out: no pictures").
    const QStringList &notes() const { return FNotes; }

    static QStringList layerNames();  // haut, muskeln, knochen, organe

private:
    QString FDataDir;
    QString FPicturesDir;
    const TCatalogIndex &FPoints;
    TADOConnection &FData;
    TADOConnection &FPictures;
    QStringList FNotes;
};
