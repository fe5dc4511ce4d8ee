#pragma once

#include "acupuncture/Tafelpunkt.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <array>
#include <stdexcept>

class TDataSet;

// A layer picture that cannot be decoded. The message names the decoder's
// error number and text: "JPEG-Fehler #<number>: <text>".
class EJPEG : public std::runtime_error
{
public:
    explicit EJPEG(const QString &Message);
    QString Message() const { return QString::fromUtf8(what()); }
};

// An acupuncture chart: four pictures of one body region (skin, muscles,
// bones, organs) that are mixed with four weights, plus the drawing of the
// points (dot, dotted line to the label, burnt-in code) into a picture.
//
// Layers are kept as 24-bit pictures in blue-green-red byte order, the order
// of a BMP row, so the mix writes its rows straight into the BMP image.
//
// Layers that do not fit: a layer that is missing (empty) or whose size
// differs from the skin layer takes no part in the mix, as if its weight were
// 0; the remaining layers are mixed in their own proportions. When nothing
// with a weight remains, the picture is the light grey of all weights 0.
// Without a skin layer there is no picture at all.
class TAkupunkturtafel
{
public:
    enum TLayer { Haut = 0, Muskeln = 1, Knochen = 2, Organe = 3 };
    static constexpr int LayerCount = 4;

    TAkupunkturtafel() = default;

    // Loads the four layers from the picture rows: column 0 of row n is the
    // encoded picture of layer n (see LoadLayerPictures). Nothing without a
    // dataset. The dataset is opened when closed and left as it was.
    void LoadLayer(TDataSet *Picture);

    // Loads the layers from the encoded pictures of the picture rows in their
    // order (row n is layer n). Fewer than four rows: the remaining layers
    // take the last row's picture again; an empty row empties its layer. A
    // picture that cannot be decoded throws EJPEG; layers before it keep
    // their new pictures, it and the layers after it are emptied so that no
    // picture of the previous chart is ever mixed into this one.
    void LoadLayerPictures(const QList<QByteArray> &EncodedRows);

    const QImage &Layer(int Index) const { return FLayer.at(std::size_t(Index)); }
    // Sets one layer from a picture of any format (converted to 24 bits).
    void SetLayer(int Index, const QImage &Picture);

    // Replaces MemoryStream's content by the BMP image (24 bits, bottom-up)
    // of the mixed picture; leaves it empty when there is no skin layer. The
    // byte array's capacity is reused, so mixing again into the same array
    // allocates nothing.
    void LayerToStream(QByteArray &MemoryStream, quint8 Haut, quint8 Muskeln, quint8 Knochen, quint8 Organe) const;

    // Draws each point's dot and the dotted line from its label to the dot.
    // The dataset forms read the point rows (fields ID, TextX, TextY,
    // PunktX, PunktY, PunktCol, Caption); nothing without picture or rows.
    static void RenderLines(QImage *Bitmap, TDataSet *Lines);
    static void RenderLines(QImage *Bitmap, const TTafelpunkte &Lines);
    // Writes each point's code centred on its label position (for printing).
    static void RenderLabels(QImage *Bitmap, TDataSet *Labels);
    static void RenderLabels(QImage *Bitmap, const TTafelpunkte &Labels);

private:
    bool TakesPart(int Index) const;

    std::array<QImage, LayerCount> FLayer;
};
