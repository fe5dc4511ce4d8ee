/*
 * Tests TAkupunkturtafel::LoadLayerPictures, which decodes a list of encoded pictures into the
 * four layers. The tests check that order is kept and that decoded layers come out as 24-bit
 * BGR888. A short list repeats its last picture, and empty entries or an empty list leave layers
 * null. Undecodable data throws EJPEG after nulling the failing layer and the ones after it. The
 * helpers encode uniform pictures, as PNG by default.
 */
#include "acupuncture/Akupunkturtafel.h"

#include <QBuffer>
#include <gtest/gtest.h>

namespace {

QImage Uniform(int Width, int Height, QRgb Colour)
{
    QImage Picture(Width, Height, QImage::Format_RGB32);
    Picture.fill(Colour);
    return Picture;
}

QByteArray Encoded(const QImage &Picture, const char *Format = "PNG")
{
    QByteArray Data;
    QBuffer Buffer(&Data);
    Buffer.open(QIODevice::WriteOnly);
    Picture.save(&Buffer, Format);
    return Data;
}

QRgb TopLeft(const TAkupunkturtafel &Tafel, int Layer)
{
    // Only the top-left pixel is read because every test picture has a single colour.
    return Tafel.Layer(Layer).pixel(0, 0);
}

} // namespace

TEST(LoadLayer, RowsBecomeTheLayersInTheirOrder)
{
    TAkupunkturtafel Tafel;
    Tafel.LoadLayerPictures({Encoded(Uniform(4, 3, qRgb(1, 2, 3))), Encoded(Uniform(4, 3, qRgb(4, 5, 6))),
                             Encoded(Uniform(4, 3, qRgb(7, 8, 9))), Encoded(Uniform(4, 3, qRgb(10, 11, 12)))});
    EXPECT_EQ(TopLeft(Tafel, 0), qRgb(1, 2, 3));
    EXPECT_EQ(TopLeft(Tafel, 1), qRgb(4, 5, 6));
    EXPECT_EQ(TopLeft(Tafel, 2), qRgb(7, 8, 9));
    EXPECT_EQ(TopLeft(Tafel, 3), qRgb(10, 11, 12));
    EXPECT_EQ(Tafel.Layer(3).format(), QImage::Format_BGR888);
}

TEST(LoadLayer, JpegRowsAreDecodedTo24Bits)
{
    TAkupunkturtafel Tafel;
    Tafel.LoadLayerPictures({Encoded(Uniform(16, 8, qRgb(200, 200, 200)), "JPEG")});
    ASSERT_EQ(Tafel.Layer(0).size(), QSize(16, 8));
    EXPECT_EQ(Tafel.Layer(0).depth(), 24);
    // JPEG is lossy, so red only needs to come within 2 of the original.
    EXPECT_NEAR(qRed(TopLeft(Tafel, 0)), 200, 2);
}

TEST(LoadLayer, FewerRowsRepeatTheLastRowsPicture)
{
    TAkupunkturtafel Tafel;
    Tafel.LoadLayerPictures({Encoded(Uniform(2, 2, qRgb(1, 1, 1))), Encoded(Uniform(2, 2, qRgb(9, 9, 9)))});
    EXPECT_EQ(TopLeft(Tafel, 0), qRgb(1, 1, 1));
    EXPECT_EQ(TopLeft(Tafel, 1), qRgb(9, 9, 9));
    // Two entries fill four layers: layers 2 and 3 repeat the second entry's picture.
    EXPECT_EQ(TopLeft(Tafel, 2), qRgb(9, 9, 9));
    EXPECT_EQ(TopLeft(Tafel, 3), qRgb(9, 9, 9));
}

TEST(LoadLayer, EmptyRowsAndNoRowsEmptyTheLayers)
{
    TAkupunkturtafel Tafel;
    Tafel.LoadLayerPictures({Encoded(Uniform(2, 2, qRgb(1, 1, 1))), QByteArray(), Encoded(Uniform(2, 2, qRgb(3, 3, 3)))});
    EXPECT_FALSE(Tafel.Layer(0).isNull());
    EXPECT_TRUE(Tafel.Layer(1).isNull());
    // The empty second entry nulls layer 1, while layer 3 still takes the list's last picture.
    EXPECT_EQ(TopLeft(Tafel, 3), qRgb(3, 3, 3));
    // An empty list nulls all four layers.
    Tafel.LoadLayerPictures({});
    for (int Layer = 0; Layer < 4; ++Layer)
        EXPECT_TRUE(Tafel.Layer(Layer).isNull()) << Layer;
}

// A broken picture ends the load with the decoder's error. The layers before
// it are the new chart's; it and the ones after are emptied rather than left
// with the previous chart's pictures.
TEST(LoadLayer, UndecodablePictureRaisesTheDecoderErrorAndKeepsNoStaleLayer)
{
    TAkupunkturtafel Tafel;
    // A full chart is loaded first so that any layer the failing load left stale would show.
    Tafel.LoadLayerPictures({Encoded(Uniform(3, 3, qRgb(5, 5, 5))), Encoded(Uniform(3, 3, qRgb(6, 6, 6))),
                             Encoded(Uniform(3, 3, qRgb(7, 7, 7))), Encoded(Uniform(3, 3, qRgb(8, 8, 8)))});
    QByteArray Broken = Encoded(Uniform(3, 3, qRgb(0, 0, 0)), "JPEG");
    // Cut to 20 bytes, the JPEG can no longer be decoded, so the second entry fails.
    Broken.truncate(20);
    try {
        Tafel.LoadLayerPictures({Encoded(Uniform(3, 3, qRgb(50, 50, 50))), Broken, Encoded(Uniform(3, 3, qRgb(1, 1, 1)))});
        FAIL() << "no error";
    } catch (const EJPEG &Error) {
        EXPECT_TRUE(Error.Message().startsWith(QStringLiteral("JPEG-Fehler #"))) << Error.what();
        // The message must carry text after the numbered prefix, not only the prefix.
        EXPECT_GT(Error.Message().size(), QStringLiteral("JPEG-Fehler #0: ").size()) << Error.what();
    }
    EXPECT_EQ(TopLeft(Tafel, 0), qRgb(50, 50, 50));
    EXPECT_TRUE(Tafel.Layer(1).isNull());
    EXPECT_TRUE(Tafel.Layer(2).isNull());
    EXPECT_TRUE(Tafel.Layer(3).isNull());
}

TEST(LoadLayer, DataThatIsNoPictureRaisesTheDecoderError)
{
    TAkupunkturtafel Tafel;
    // Data in no picture format at all still raises EJPEG, and layer 0 stays null.
    EXPECT_THROW(Tafel.LoadLayerPictures({QByteArray("keine Bilddaten")}), EJPEG);
    EXPECT_TRUE(Tafel.Layer(0).isNull());
}
