#pragma once

#include <QString>

class TADOConnection;

// Every chart is four pictures of one size and format: the skin picture and
// its muscle, bone and organ layers, which the chart window mixes pixel by
// pixel. Decodes the JPEG files of every chart of charts/Akupunkturtafeln.tsv
// (chart-NN-haut.jpg …) and refuses a layer that does not decode, is not a
// JPEG, is smaller than 800 × 1100 pixels or differs in size from the skin
// picture; then reads the built files back and requires the picture query of
// every chart (BildID or ParentID equal to the chart's picture) to return
// exactly its four rows, the skin picture first.
class TChartLayerCheck
{
public:
    static constexpr int MinWidth = 800;
    static constexpr int MinHeight = 1100;

    TChartLayerCheck(const QString &dataDir, const QString &picturesDir) : FDataDir(dataDir), FPicturesDir(picturesDir) {}

    // Nothing to check without chart files or without a picture folder.
    void checkPictures() const;                                         // throws EDataBuildError
    void checkStoredLayers(TADOConnection &data, TADOConnection &pictures) const;  // throws EDataBuildError

private:
    QString FDataDir;
    QString FPicturesDir;
};
