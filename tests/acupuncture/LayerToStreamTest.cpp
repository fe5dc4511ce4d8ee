/*
 * Tests that TAkupunkturtafel::LayerToStream turns four layer pictures and four weights into a
 * 24-bit BMP byte stream. Small hand-checked cases pin down the header, padding, row order and
 * rounding. Random pictures are compared byte for byte with MixReference::Bmp under each kernel
 * width, and misfit cases cover layers that are missing or of another size. BmpFormat::Load is
 * checked against Qt's general decoder. The kernel limit is set through a static call, so
 * LayerToStreamRandom sets it in SetUp and puts the widest back in TearDown.
 */
#include "acupuncture/Akupunkturtafel.h"
#include "acupuncture/BmpFormat.h"
#include "acupuncture/LayerMixer.h"
#include "tests/acupuncture/MixReference.h"

#include <QBuffer>
#include <gtest/gtest.h>

#include "tests/support/CaseNames.h"
#include "tests/acupuncture/MixerPrinting.h"

#include <random>

namespace {

// Each pixel draws its red, green and blue bytes in turn from the shared generator, so a picture
// depends on both the seed and the order of earlier draws.
QImage RandomPicture(std::mt19937 &Random, int Width, int Height)
{
    QImage Picture(Width, Height, QImage::Format_RGB32);
    std::uniform_int_distribution<int> Byte(0, 255);
    for (int Y = 0; Y < Height; ++Y)
        for (int X = 0; X < Width; ++X)
            Picture.setPixel(X, Y, qRgb(Byte(Random), Byte(Random), Byte(Random)));
    return Picture;
}

QImage Uniform(int Width, int Height, QRgb Colour)
{
    QImage Picture(Width, Height, QImage::Format_RGB32);
    Picture.fill(Colour);
    return Picture;
}

// The weights go in layer order: 0 skin, 1 muscles, 2 bones, 3 organs, as the tests name them. A
// fresh array is used each time, so the result holds only what LayerToStream writes.
QByteArray Mix(const TAkupunkturtafel &Tafel, const std::array<int, 4> &V)
{
    QByteArray Stream;
    Tafel.LayerToStream(Stream, quint8(V[0]), quint8(V[1]), quint8(V[2]), quint8(V[3]));
    return Stream;
}

QByteArray EncodedAs(const QImage &Picture, const char *Format)
{
    QByteArray Data;
    QBuffer Buffer(&Data);
    Buffer.open(QIODevice::WriteOnly);
    Picture.save(&Buffer, Format);
    return Data;
}

// The pixel bytes of row Y (0 = top) of a BMP written by LayerToStream.
QByteArray BmpRow(const QByteArray &Bmp, int Width, int Height, int Y)
{
    // Each BMP row holds 3 bytes per pixel, rounded up to a multiple of 4: width 3 gives 9 bytes
    // padded to 12, and width 2 gives 6 padded to 8. Row Y starts after the 54-byte header,
    // counted from the bottom, because BMP stores the bottom row first.
    const int Padded = (3 * Width + 3) & ~3;
    return Bmp.mid(54 + qsizetype(Padded) * (Height - 1 - Y), Padded);
}

} // namespace

TEST(LayerToStream, FullSkinWeightReproducesTheSkinLayerAsBmp)
{
    std::mt19937 Random(1);
    TAkupunkturtafel Tafel;
    for (int Layer = 0; Layer < 4; ++Layer)
        Tafel.SetLayer(Layer, RandomPicture(Random, 13, 5));
    // Qt's own BMP writer gives the skin layer's BMP file, header and padding included.
    EXPECT_EQ(Mix(Tafel, {255, 0, 0, 0}), EncodedAs(Tafel.Layer(0), "BMP"));
}

TEST(LayerToStream, EqualSkinAndMuscleWeightsRoundTheMeanHalfToEven)
{
    TAkupunkturtafel Tafel;
    Tafel.SetLayer(0, Uniform(2, 1, qRgb(100, 7, 200)));
    Tafel.SetLayer(1, Uniform(2, 1, qRgb(101, 8, 0)));
    // Bones and organs are white but weighted 0, so any leak of them into the mix would show as a
    // raised byte.
    Tafel.SetLayer(2, Uniform(2, 1, qRgb(255, 255, 255)));
    Tafel.SetLayer(3, Uniform(2, 1, qRgb(255, 255, 255)));
    // Both weights are 255/510, exactly one half, so each byte is the plain mean of skin and
    // muscle, and odd sums land on a half.
    const QByteArray Bmp = Mix(Tafel, {255, 255, 0, 0});
    // Blue-green-red: 200/0 -> 100, 7/8 -> 7.5 -> 8, 100/101 -> 100.5 -> 100.
    EXPECT_EQ(BmpRow(Bmp, 2, 1, 0), QByteArray::fromHex("640864640864" "0000"));
}

TEST(LayerToStream, AllWeightsZeroGiveLightGrey)
{
    std::mt19937 Random(2);
    TAkupunkturtafel Tafel;
    for (int Layer = 0; Layer < 4; ++Layer)
        Tafel.SetLayer(Layer, RandomPicture(Random, 5, 3));
    // With every weight 0 there is no proportion to take, so every colour byte is 192. Each row of
    // 5 pixels is 15 bytes plus one byte of padding.
    const QByteArray Bmp = Mix(Tafel, {0, 0, 0, 0});
    for (int Y = 0; Y < 3; ++Y)
        EXPECT_EQ(BmpRow(Bmp, 5, 3, Y), QByteArray(15, char(192)) + QByteArray(1, '\0'));
}

TEST(LayerToStream, RowsOfThreePixelsHaveNineBytesAndThreeOfPadding)
{
    TAkupunkturtafel Tafel;
    Tafel.SetLayer(0, Uniform(3, 2, qRgb(1, 2, 3)));
    const QByteArray Bmp = Mix(Tafel, {255, 0, 0, 0});
    // Each row is 3 × 3 = 9 bytes plus 3 of padding, so two rows make 24 bytes after the header.
    // The colour bytes are written blue, green, red, which gives 03 02 01.
    ASSERT_EQ(Bmp.size(), 54 + 2 * 12);
    EXPECT_EQ(BmpRow(Bmp, 3, 2, 1), QByteArray::fromHex("030201030201030201" "000000"));
}

TEST(LayerToStream, RowsAreWrittenBottomUp)
{
    QImage Skin(1, 2, QImage::Format_RGB32);
    Skin.setPixel(0, 0, qRgb(10, 20, 30));
    Skin.setPixel(0, 1, qRgb(40, 50, 60));
    TAkupunkturtafel Tafel;
    Tafel.SetLayer(0, Skin);
    // Weight 17 alone is 17/17 = 1 for the skin, so the bytes are the skin's own. The bottom pixel
    // (60,50,40 as 3c 32 28) comes first and the top pixel after it, each padded from 3 bytes to
    // 4.
    const QByteArray Bmp = Mix(Tafel, {17, 0, 0, 0});
    EXPECT_EQ(Bmp.mid(54), QByteArray::fromHex("3c322800" "1e140a00"));
}

TEST(LayerToStream, WithoutSkinLayerTheStreamIsEmpty)
{
    TAkupunkturtafel Tafel;
    Tafel.SetLayer(1, Uniform(4, 4, qRgb(1, 1, 1)));
    // The array starts with old content to show that a missing skin layer clears it rather than
    // leaving it in place.
    QByteArray Stream("an older picture");
    Tafel.LayerToStream(Stream, 255, 255, 255, 255);
    EXPECT_TRUE(Stream.isEmpty());
    EXPECT_TRUE(QImage::fromData(Stream).isNull());
}

TEST(LayerToStream, ResultLoadsAsThePictureItDescribes)
{
    TAkupunkturtafel Tafel;
    Tafel.SetLayer(0, Uniform(7, 4, qRgb(200, 100, 0)));
    Tafel.SetLayer(1, Uniform(7, 4, qRgb(0, 50, 255)));
    const QImage Loaded = QImage::fromData(Mix(Tafel, {255, 0, 0, 0}) , "BMP");
    ASSERT_EQ(Loaded.size(), QSize(7, 4));
    EXPECT_EQ(Loaded.pixel(6, 3), qRgb(200, 100, 0));
    // The weights are 85/255 = 1/3 and 170/255 = 2/3. Red is 200/3 ≈ 66.7, giving 67. Green is
    // 100/3 + 50·2/3 ≈ 66.7, giving 67. Blue is 255·2/3 = 170.
    const QImage Mixed = QImage::fromData(Mix(Tafel, {85, 170, 0, 0}), "BMP");
    EXPECT_EQ(Mixed.pixel(0, 0), qRgb(67, 67, 170));
}

// Random pictures of many sizes and random weights, byte for byte against the
// reference, for each kernel width.
class LayerToStreamRandom : public ::testing::TestWithParam<TLayerMixer::TKernel>
{
protected:
    // If Kernel() reports another width than the one asked for, the processor lacks it. The mixer
    // then falls back to a narrower kernel, which has its own case, so the test is skipped.
    void SetUp() override
    {
        TLayerMixer::LimitKernel(GetParam());
        if (TLayerMixer::Kernel() != GetParam())
            GTEST_SKIP() << "the processor lacks this instruction set";
    }
    // Restoring the widest limit keeps this parameter from carrying over into tests that run later
    // in the same process.
    void TearDown() override { TLayerMixer::LimitKernel(TLayerMixer::TKernel::Avx512); }
};

TEST_P(LayerToStreamRandom, EqualsTheReferenceByteForByte)
{
    std::mt19937 Random(99);
    std::uniform_int_distribution<int> Side(1, 40), Value(0, 255), Coin(0, 4);
    for (int Round = 0; Round < 60; ++Round) {
        // Round 0 has width 301 so that at least one picture has long rows of 903 bytes. The other
        // rounds have widths 1..40 and heights 1..11.
        const int Width = Round == 0 ? 301 : Side(Random), Height = Side(Random) / 4 + 1;
        TAkupunkturtafel Tafel;
        std::array<QImage, 4> Layers;
        for (int Layer = 0; Layer < 4; ++Layer) {
            Layers[Layer] = RandomPicture(Random, Width, Height);
            Tafel.SetLayer(Layer, Layers[Layer]);
        }
        std::array<int, 4> Values{};
        for (int &V : Values)
            V = Coin(Random) == 0 ? 0 : Value(Random);
        ASSERT_EQ(Mix(Tafel, Values), MixReference::Bmp(Layers, Values))
            << Width << "x" << Height << " " << Values[0] << " " << Values[1] << " " << Values[2] << " " << Values[3];
    }
}

INSTANTIATE_TEST_SUITE_P(EachKernel, LayerToStreamRandom,
                         ::testing::Values(TLayerMixer::TKernel::Scalar, TLayerMixer::TKernel::Sse2,
                                           TLayerMixer::TKernel::Avx2, TLayerMixer::TKernel::Avx512), KeloTest::PrintedName());

// A missing layer, or one of another size than the skin, is left out of the
// mix: the others are mixed in their own proportions.
struct TMisfitCase
{
    const char *Name;
    // Index of the layer that gets the misfit picture, 1..3 in the cases below.
    int Layer;
    QSize Size; // empty: the layer is missing
};

class LayerToStreamMisfit : public ::testing::TestWithParam<TMisfitCase>
{
};

TEST_P(LayerToStreamMisfit, LayerIsLeftOutAndTheOthersKeepTheirProportions)
{
    std::mt19937 Random(3);
    const TMisfitCase Case = GetParam();
    TAkupunkturtafel Tafel;
    std::array<QImage, 4> Layers;
    for (int Layer = 0; Layer < 4; ++Layer) {
        Layers[Layer] = RandomPicture(Random, 9, 6);
        // The misfit picture draws from the same generator. Layers keeps the 9×6 picture, which
        // the mixer never sees; only the reference gets it, and a zeroed value keeps it out there.
        Tafel.SetLayer(Layer, Layer == Case.Layer ? (Case.Size.isEmpty() ? QImage() : RandomPicture(Random, Case.Size.width(), Case.Size.height()))
                                                  : Layers[Layer]);
    }
    std::array<int, 4> Values{200, 90, 30, 255};
    const QByteArray Mixed = Mix(Tafel, Values);
    // Zeroing the left-out layer's value makes the reference spread the whole weight over the
    // others. For missing muscles that is 200, 0, 30 and 255 over a total of 485.
    Values[Case.Layer] = 0;
    EXPECT_EQ(Mixed, MixReference::Bmp(Layers, Values));
}

INSTANTIATE_TEST_SUITE_P(Layers, LayerToStreamMisfit,
                         ::testing::Values(TMisfitCase{"MissingMuscles", 1, QSize()},
                                           TMisfitCase{"MissingOrgans", 3, QSize()},
                                           TMisfitCase{"NarrowerBones", 2, QSize(8, 6)},
                                           TMisfitCase{"TallerOrgans", 3, QSize(9, 7)},
                                           TMisfitCase{"LargerMuscles", 1, QSize(90, 60)}),
                         [](const auto &Info) { return std::string(Info.param.Name); });

TEST(LayerToStream, OnlyMisfitLayersWeightedGiveLightGrey)
{
    TAkupunkturtafel Tafel;
    Tafel.SetLayer(0, Uniform(2, 2, qRgb(0, 0, 0)));
    Tafel.SetLayer(3, Uniform(3, 3, qRgb(0, 0, 0)));
    // Muscles are missing and the 3×3 organs do not match the 2×2 skin, while skin and bones are
    // weighted 0. No layer is left, so the result is the all-zero grey: 6 bytes plus 2 of padding
    // per row.
    const QByteArray Bmp = Mix(Tafel, {0, 255, 0, 255});
    EXPECT_EQ(BmpRow(Bmp, 2, 2, 0), QByteArray(6, char(192)) + QByteArray(2, '\0'));
}

TEST(LayerToStream, MixingAgainIntoTheSameArrayReplacesItsContent)
{
    std::mt19937 Random(5);
    TAkupunkturtafel Tafel;
    std::array<QImage, 4> Layers;
    for (int Layer = 0; Layer < 4; ++Layer) {
        Layers[Layer] = RandomPicture(Random, 6, 6);
        Tafel.SetLayer(Layer, Layers[Layer]);
    }
    QByteArray Stream;
    Tafel.LayerToStream(Stream, 255, 0, 0, 0);
    // The second mix has the same size, so an unchanged data pointer shows that the array's buffer
    // is reused, not only its content replaced.
    const char *Storage = Stream.constData();
    Tafel.LayerToStream(Stream, 10, 20, 30, 40);
    EXPECT_EQ(Stream, MixReference::Bmp(Layers, {10, 20, 30, 40}));
    EXPECT_EQ(Stream.constData(), Storage);
}

// The quick loader gives the picture the general decoder gives, for the
// mixed charts of many sizes, and leaves every other kind of data to it.
TEST(BmpLoad, MixedChartsLoadAsTheGeneralDecoderLoadsThem)
{
    std::mt19937 Random(11);
    // Widths 64, 1 or 5, 2 and 3 give rows with 0, 1, 2 and 3 padding bytes.
    for (const QSize Size : {QSize(1, 1), QSize(2, 3), QSize(3, 2), QSize(5, 7), QSize(64, 9), QSize(301, 4)}) {
        TAkupunkturtafel Tafel;
        for (int Layer = 0; Layer < 4; ++Layer)
            Tafel.SetLayer(Layer, RandomPicture(Random, Size.width(), Size.height()));
        const QByteArray Bmp = Mix(Tafel, {200, 100, 50, 25});
        const QImage Quick = BmpFormat::Load(Bmp), General = QImage::fromData(Bmp, "BMP");
        ASSERT_EQ(Quick.size(), Size);
        // Both results are converted to RGB32 so that only the pixels are compared, not the format
        // each loader picks.
        EXPECT_EQ(Quick.convertToFormat(QImage::Format_RGB32), General.convertToFormat(QImage::Format_RGB32))
            << Size.width() << "x" << Size.height();
        EXPECT_EQ(Quick.dotsPerMeterX(), General.dotsPerMeterX());
    }
}

TEST(BmpLoad, OtherDataGoesToTheGeneralDecoder)
{
    QImage Picture(4, 4, QImage::Format_RGB32);
    Picture.fill(qRgb(10, 20, 30));
    // PNG data is not BMP, so Load must hand it on and still decode the picture.
    EXPECT_EQ(BmpFormat::Load(EncodedAs(Picture, "PNG")).pixel(3, 3), qRgb(10, 20, 30));
    QByteArray Truncated = EncodedAs(Picture, "BMP");
    Truncated.chop(5);
    // Whatever the general decoder decides about a truncated BMP, the quick loader must decide the
    // same. A bare signature and empty data must both give a null picture.
    EXPECT_EQ(BmpFormat::Load(Truncated).isNull(), QImage::fromData(Truncated).isNull());
    EXPECT_TRUE(BmpFormat::Load(QByteArray("BM")).isNull());
    EXPECT_TRUE(BmpFormat::Load(QByteArray()).isNull());
}
