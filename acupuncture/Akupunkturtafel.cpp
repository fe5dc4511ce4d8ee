/*
 * Decodes the four layer pictures of a chart into 24-bit images, mixes them by four weights into a
 * BMP image held in a byte array, and draws point markers and labels onto a picture. LoadLayer and
 * LoadLayerPictures fill FLayer, and SetLayer replaces a single layer. LayerToStream reads FLayer
 * and asks TakesPart for each layer whether it enters the mix. The render functions are static and
 * need only a picture and a point list, either given directly or read from a dataset.
 */
#include "acupuncture/Akupunkturtafel.h"

#include "acupuncture/BmpFormat.h"
#include "acupuncture/CanvasFont.h"
#include "acupuncture/DataSetReading.h"
#include "acupuncture/LayerMixer.h"

#include <QBuffer>
#include <QFontMetrics>
#include <QImageReader>
#include <QPainter>
#include <QRegion>
#include <cstring>

// The QString is stored as a UTF-8 std::string so that what() returns it; Message() converts it
// back.
EJPEG::EJPEG(const QString &Message)
    : std::runtime_error(Message.toStdString())
{
}

namespace {

// Every stored layer is converted to this format, so the mixer reads the scan lines of all layers
// in one byte order.
constexpr QImage::Format LayerFormat = QImage::Format_BGR888;

QImage DecodeLayer(const QByteArray &Encoded)
{
    // QBuffer needs a non-const byte array, hence the local copy of the encoded bytes.
    QByteArray Data = Encoded;
    QBuffer Buffer(&Data);
    Buffer.open(QIODevice::ReadOnly);
    QImageReader Reader(&Buffer);
    QImage Picture;
    // Any failed read is reported as EJPEG with the reader's error code and text, whatever the
    // picture's format.
    if (!Reader.read(&Picture))
        throw EJPEG(QStringLiteral("JPEG-Fehler #%1: %2").arg(int(Reader.error())).arg(Reader.errorString()));
    return Picture.convertToFormat(LayerFormat);
}

// The area a label takes on the picture (with a margin of 2 pixels), measured
// in the font the line drawing knows: the picture's default font.
QRect LabelArea(const TTafelpunkt &Point, const QFontMetrics &Metrics)
{
    // With TextX 100 and an advance of 40, HalfWidth is 20 and the area spans x 78 to 121
    // inclusive, 44 pixels: the text plus 2 on each side. The - 1 is needed because QRect's
    // bottom-right corner is inclusive.
    const int HalfWidth = Metrics.horizontalAdvance(Point.Caption) / 2;
    const int HalfHeight = Metrics.height() / 2;
    return QRect(QPoint(Point.TextX - HalfWidth - 2, Point.TextY - HalfHeight - 2),
                 QPoint(Point.TextX + HalfWidth + 2 - 1, Point.TextY + HalfHeight + 2 - 1));
}

} // namespace

void TAkupunkturtafel::LoadLayerPictures(const QList<QByteArray> &EncodedRows)
{
    for (int Index = 0; Index < LayerCount; ++Index) {
        // With two rows, layer 0 takes row 0 and layers 1 to 3 take row 1. With no rows at all,
        // every layer is emptied.
        const QByteArray Encoded = EncodedRows.isEmpty() ? QByteArray()
                                                         : EncodedRows.at(std::min<qsizetype>(Index, EncodedRows.size() - 1));
        if (Encoded.isEmpty()) {
            FLayer[Index] = QImage();
            continue;
        }
        try {
            FLayer[Index] = DecodeLayer(Encoded);
        } catch (const EJPEG &) {
            for (int Rest = Index; Rest < LayerCount; ++Rest)
                FLayer[Rest] = QImage();
            throw;
        }
    }
}

void TAkupunkturtafel::LoadLayer(TDataSet *Picture)
{
    if (Picture)
        LoadLayerPictures(ReadLayerPictures(*Picture));
}

void TAkupunkturtafel::SetLayer(int Index, const QImage &Picture)
{
    // at() throws std::out_of_range for an index outside 0 to 3. A null picture empties the layer
    // instead of being converted.
    FLayer.at(std::size_t(Index)) = Picture.isNull() ? QImage() : Picture.convertToFormat(LayerFormat);
}

bool TAkupunkturtafel::TakesPart(int Index) const
{
    const QImage &Picture = FLayer[Index];
    // The skin layer compares with itself, so it takes part whenever it is loaded.
    return !Picture.isNull() && Picture.size() == FLayer[Haut].size();
}

void TAkupunkturtafel::LayerToStream(QByteArray &MemoryStream, quint8 Haut, quint8 Muskeln, quint8 Knochen,
                                     quint8 Organe) const
{
    const QImage &Skin = FLayer[TAkupunkturtafel::Haut];
    if (Skin.isNull()) {
        MemoryStream.clear();
        return;
    }
    const std::array<quint8, LayerCount> Given{Haut, Muskeln, Knochen, Organe};
    TLayerMixer::Values Values{};
    for (int Index = 0; Index < LayerCount; ++Index)
        Values[Index] = TakesPart(Index) ? Given[Index] : 0;
    const TLayerMixer Mixer(Values);

    const int Width = Skin.width(), Height = Skin.height();
    const int RowBytes = BmpFormat::RowBytes(Width);
    const int PaddedRowBytes = BmpFormat::PaddedRowBytes(Width);
    // The size is the header plus one padded row per picture line.
    MemoryStream.resize(BmpFormat::HeaderSize + qsizetype(PaddedRowBytes) * Height);
    auto *Target = reinterpret_cast<std::uint8_t *>(MemoryStream.data());
    BmpFormat::WriteHeader(Target, Width, Height, Skin.dotsPerMeterX(), Skin.dotsPerMeterY());

    TLayerMixer::Rows Rows{};
    std::uint8_t *Row = Target + BmpFormat::HeaderSize;
    // BMP stores rows bottom-up, so the loop starts at the picture's last line while Row walks
    // forward through the array.
    for (int Line = Height - 1; Line >= 0; --Line, Row += PaddedRowBytes) {
        for (int Index = 0; Index < LayerCount; ++Index)
            Rows[Index] = Values[Index] ? FLayer[Index].constScanLine(Line) : nullptr;
        Mixer.MixRow(Rows, Row, RowBytes);
        // The padding bytes after each row's pixels are zeroed here, because resize leaves newly
        // added bytes uninitialised.
        std::memset(Row + RowBytes, 0, std::size_t(PaddedRowBytes - RowBytes));
    }
}

void TAkupunkturtafel::RenderLines(QImage *Bitmap, TDataSet *Lines)
{
    if (Bitmap && !Bitmap->isNull() && Lines)
        RenderLines(Bitmap, ReadTafelpunkte(*Lines));
}

void TAkupunkturtafel::RenderLabels(QImage *Bitmap, TDataSet *Labels)
{
    if (Bitmap && !Bitmap->isNull() && Labels)
        RenderLabels(Bitmap, ReadTafelpunkte(*Labels));
}

void TAkupunkturtafel::RenderLines(QImage *Bitmap, const TTafelpunkte &Lines)
{
    if (!Bitmap || Bitmap->isNull())
        return;
    QPainter Painter(Bitmap);
    // Measured in the default font, the one LabelArea assumes for the labels, at the bitmap's
    // resolution.
    const QFontMetrics Metrics(CanvasFont::DefaultFont(), Bitmap);
    const QRegion WholePicture(Bitmap->rect());
    // The dotted line is grey on white, so that it shows on light and on dark
    // layers alike.
    const QPen Gaps(Qt::white, 0, Qt::SolidLine);
    const QPen Dots(QColor(128, 128, 128), 0, Qt::DotLine);
    const QPen Outline(Qt::black, 0, Qt::SolidLine);
    for (const TTafelpunkt &Point : Lines) {
        const QPoint Label(Point.TextX, Point.TextY), Dot(Point.PunktX, Point.PunktY);
        // Each line is clipped to the whole picture minus its own label's area, so it stops at the
        // label's edge instead of running through the text.
        Painter.setClipRegion(WholePicture.subtracted(QRegion(LabelArea(Point, Metrics))));
        Painter.setPen(Gaps);
        Painter.drawLine(Label, Dot);
        Painter.setPen(Dots);
        Painter.drawLine(Label, Dot);
        // Clipping is switched off before the dot, so a dot lying inside the label area is still
        // drawn whole.
        Painter.setClipping(false);
        Painter.setPen(Outline);
        Painter.setBrush(Point.DotColor());
        // The box from (x - 4, y - 4) to (x + 4, y + 4) without its right and
        // bottom edge: eight pixels across.
        Painter.drawEllipse(QRect(Point.PunktX - 4, Point.PunktY - 4, 7, 7));
    }
}

void TAkupunkturtafel::RenderLabels(QImage *Bitmap, const TTafelpunkte &Labels)
{
    if (!Bitmap || Bitmap->isNull())
        return;
    QPainter Painter(Bitmap);
    const QFont LabelFont = CanvasFont::Font(QString::fromLatin1(CanvasFont::LabelFamily), 8, true);
    Painter.setFont(LabelFont);
    Painter.setPen(Qt::black);
    Painter.setBackgroundMode(Qt::TransparentMode);
    const QFontMetrics Metrics(LabelFont, Bitmap);
    for (const TTafelpunkt &Point : Labels) {
        const int Width = Metrics.horizontalAdvance(Point.Caption);
        const int Height = Metrics.height();
        // The box is centred on the label position. For example, a text width of 40 with TextX 100
        // gives a left edge of 80; TextDontClip still draws glyphs that reach past the box.
        const QRect Box(Point.TextX - Width / 2, Point.TextY - Height / 2, Width, Height);
        Painter.drawText(Box, Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip | Qt::TextSingleLine, Point.Caption);
    }
}
