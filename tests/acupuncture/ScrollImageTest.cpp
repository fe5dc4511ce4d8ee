/*
 * Tests the picture widget's zoom modes, its popup menu, click-to-zoom, its OnResize signal, the
 * background colour taken from a bitmap, and the drawn cursors. Most tests build a shown,
 * frameless widget whose client area is a known size, give it a plain picture and then check the
 * geometry and stretch flag of the image child and the scroll bar ranges. Parameterised suites
 * cover the fitted and own-size modes. The other tests drive the popup items and mouse clicks and
 * count OnResize signals. The cursor test also saves an enlarged sheet of both cursors for
 * viewing.
 */
#include "acupuncture/ScrollImage.h"
#include "acupuncture/TafelCursors.h"
#include "tests/acupuncture/TestPictures.h"

#include <QAction>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// One flat colour, because these tests check where the picture is placed and at what size, not its
// pixels.
QImage Picture(int Width, int Height)
{
    QImage Result(Width, Height, QImage::Format_RGB32);
    Result.fill(qRgb(90, 120, 150));
    return Result;
}

// A scroll image without a frame, so that its client area is its size.
struct TShownScrollImage
{
    TScrollImage Widget;
    // The frame is removed before resizing so the widget size is the client size. Showing the
    // widget makes its resize events arrive, so the picture is laid out before a test reads any
    // geometry.
    explicit TShownScrollImage(QSize Client)
    {
        Widget.setFrameShape(QFrame::NoFrame);
        Widget.resize(Client);
        Widget.show();
    }
};

// One case for the fitted mode: the picture size, the client size and the rectangle the image
// child must take.
struct TRelativeCase
{
    const char *Name;
    QSize Picture;
    QSize Client;
    QRect Expected;
};

class ScrollImageRelative : public ::testing::TestWithParam<TRelativeCase>
{
};

} // namespace

TEST_P(ScrollImageRelative, FitsThePictureKeepingItsProportionsCentred)
{
    const TRelativeCase Case = GetParam();
    TShownScrollImage Shown(Case.Client);
    Shown.Widget.SetPicture(Picture(Case.Picture.width(), Case.Picture.height()));
    EXPECT_EQ(Shown.Widget.ZoomMode(), TScrollImage::zmRelativ);
    // Worked case "Wide": 400x100 has a ratio of 4, so in a 300x300 client the height is 300 / 4 =
    // 75 and the top is (300 - 75) / 2 = 112.5, which rounds to 112.
    EXPECT_EQ(Shown.Widget.Image()->geometry(), Case.Expected);
    EXPECT_TRUE(Shown.Widget.Image()->Stretch());
    // No scrolling: the range is the client area.
    EXPECT_EQ(Shown.Widget.Canvas()->size(), Case.Client);
    EXPECT_EQ(Shown.Widget.horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(Shown.Widget.verticalScrollBar()->maximum(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, ScrollImageRelative,
    ::testing::Values(
        // Wide: full client width, height client width / (w / h), centred vertically.
        TRelativeCase{"Wide", QSize(400, 100), QSize(300, 300), QRect(0, 112, 300, 75)},
        // Tall: full client height, centred horizontally.
        TRelativeCase{"Tall", QSize(100, 400), QSize(300, 300), QRect(112, 0, 75, 300)},
        // Same proportions as the client: fills it.
        TRelativeCase{"SameShape", QSize(800, 600), QSize(400, 300), QRect(0, 0, 400, 300)},
        // 301 / 2 = 150.5 rounds to the even 150.
        TRelativeCase{"HalfRoundsToEven", QSize(200, 100), QSize(301, 400), QRect(0, 125, 301, 150)},
        // 2.5 x 101 = 252.5 rounds to the even 252.
        TRelativeCase{"TallHalfRoundsToEven", QSize(250, 100), QSize(600, 101), QRect(174, 0, 252, 101)},
        // A picture smaller than the window is enlarged.
        TRelativeCase{"SmallPictureEnlarged", QSize(30, 20), QSize(300, 400), QRect(0, 100, 300, 200)}),
    [](const auto &Info) { return std::string(Info.param.Name); });

namespace {

// One case for the own-size mode, with the same fields as the fitted cases; Expected keeps the
// picture's own size.
struct TOriginalCase
{
    const char *Name;
    QSize Picture;
    QSize Client;
    QRect Expected;
};

class ScrollImageOriginal : public ::testing::TestWithParam<TOriginalCase>
{
};

} // namespace

// Mode 1 starts from the fitted picture: a picture smaller than the client is
// centred; one that does not fit keeps the fitted left or top.
TEST_P(ScrollImageOriginal, ShowsThePictureAtItsOwnSize)
{
    const TOriginalCase Case = GetParam();
    TShownScrollImage Shown(Case.Client);
    Shown.Widget.SetPicture(Picture(Case.Picture.width(), Case.Picture.height()));
    Shown.Widget.SetZoomMode(TScrollImage::zmOriginal);
    EXPECT_EQ(Shown.Widget.Image()->geometry(), Case.Expected);
    EXPECT_FALSE(Shown.Widget.Image()->Stretch());
    EXPECT_EQ(Shown.Widget.ClientSize(), Shown.Widget.viewport()->size());
    // The scroll range is the picture plus its offset on both sides. For "LargeInBothDirections"
    // the fitted height is 300 * 700 / 900 = 233.3, so the top is 33 and the range is 900 x (2 *
    // 33 + 700) = 900 x 766. The maxima are compared against ClientSize because scroll bars can
    // shrink the viewport below the case's client size.
    const QSize Range(2 * Case.Expected.x() + Case.Expected.width(), 2 * Case.Expected.y() + Case.Expected.height());
    EXPECT_EQ(Shown.Widget.horizontalScrollBar()->maximum(), std::max(0, Range.width() - Shown.Widget.ClientSize().width()));
    EXPECT_EQ(Shown.Widget.verticalScrollBar()->maximum(), std::max(0, Range.height() - Shown.Widget.ClientSize().height()));
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, ScrollImageOriginal,
    ::testing::Values(TOriginalCase{"SmallIsCentred", QSize(100, 50), QSize(300, 300), QRect(100, 125, 100, 50)},
                      TOriginalCase{"WideKeepsFittedTop", QSize(600, 100), QSize(300, 300), QRect(0, 125, 600, 100)},
                      TOriginalCase{"TallKeepsFittedLeft", QSize(100, 600), QSize(300, 300), QRect(125, 0, 100, 600)},
                      TOriginalCase{"LargeInBothDirections", QSize(900, 700), QSize(300, 300), QRect(0, 33, 900, 700)}),
    [](const auto &Info) { return std::string(Info.param.Name); });

// Proportional mode ignores the aspect ratio: the 100x400 picture fills 320x200 exactly and refits
// to the new size after a resize.
TEST(ScrollImage, ProportionalModeStretchesOverTheWholeClientArea)
{
    TShownScrollImage Shown(QSize(320, 200));
    Shown.Widget.SetPicture(Picture(100, 400));
    Shown.Widget.SetZoomMode(TScrollImage::zmProportional);
    EXPECT_EQ(Shown.Widget.Image()->geometry(), QRect(0, 0, 320, 200));
    EXPECT_TRUE(Shown.Widget.Image()->Stretch());
    Shown.Widget.resize(500, 250);
    EXPECT_EQ(Shown.Widget.Image()->geometry(), QRect(0, 0, 500, 250));
}

// Item order matches the mode numbers: item 0 is relative, 1 original and 2 proportional, and only
// the current mode's item is checked.
TEST(ScrollImage, PopupHoldsTheThreeZoomModesWithTheFirstChecked)
{
    TScrollImage Widget;
    EXPECT_EQ(Widget.Popup()->objectName(), QStringLiteral("Popup"));
    ASSERT_EQ(Widget.Popup()->actions().size(), 3);
    EXPECT_EQ(Widget.PopupItem(0)->text(), QStringLiteral("&Relative Größe"));
    EXPECT_EQ(Widget.PopupItem(1)->text(), QStringLiteral("&Originalgröße"));
    EXPECT_EQ(Widget.PopupItem(2)->text(), QStringLiteral("&Proportionalgröße"));
    EXPECT_TRUE(Widget.PopupItem(0)->isChecked());
    EXPECT_EQ(Widget.ZoomMode(), TScrollImage::zmRelativ);
}

TEST(ScrollImage, ChoosingAnItemChecksItAppliesItsModeAndSetsTheCursor)
{
    TShownScrollImage Shown(QSize(300, 300));
    Shown.Widget.SetPicture(Picture(600, 300));
    // The spy starts after SetPicture, so it counts only the two signals raised by the item
    // triggers below.
    QSignalSpy Resized(&Shown.Widget, &TScrollImage::OnResize);
    EXPECT_EQ(Shown.Widget.viewport()->cursor().shape(), Qt::BitmapCursor);
    Shown.Widget.PopupItem(2)->trigger();
    EXPECT_EQ(Shown.Widget.ZoomMode(), TScrollImage::zmProportional);
    EXPECT_FALSE(Shown.Widget.PopupItem(0)->isChecked());
    // The magnifier cursor is set in the modes where a click zooms; proportional mode, where
    // clicks do nothing, gets the arrow.
    EXPECT_EQ(Shown.Widget.viewport()->cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(Shown.Widget.Image()->geometry(), QRect(0, 0, 300, 300));
    Shown.Widget.PopupItem(1)->trigger();
    EXPECT_EQ(Shown.Widget.ZoomMode(), TScrollImage::zmOriginal);
    EXPECT_EQ(Shown.Widget.viewport()->cursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(Shown.Widget.Image()->size(), QSize(600, 300));
    EXPECT_EQ(Resized.count(), 2);
}

TEST(ScrollImage, SettingAPictureAndResizingRaiseOnResize)
{
    TShownScrollImage Shown(QSize(200, 200));
    QSignalSpy Resized(&Shown.Widget, &TScrollImage::OnResize);
    // Setting a picture raises OnResize once and a resize raises it again. A 50x50 picture in a
    // 260x200 client then fits to 200x200 with left (260 - 200) / 2 = 30.
    Shown.Widget.SetPicture(Picture(50, 50));
    EXPECT_EQ(Resized.count(), 1);
    Shown.Widget.resize(260, 200);
    EXPECT_EQ(Resized.count(), 2);
    EXPECT_EQ(Shown.Widget.Image()->geometry(), QRect(30, 0, 200, 200));
}

TEST(ScrollImage, EmptyPictureLeavesTheImageAlone)
{
    TShownScrollImage Shown(QSize(200, 200));
    const QRect Before = Shown.Widget.Image()->geometry();
    // With no picture set, no zoom mode changes the image child's geometry.
    for (int Mode = 0; Mode < 3; ++Mode) {
        Shown.Widget.SetZoomMode(Mode);
        EXPECT_EQ(Shown.Widget.Image()->geometry(), Before) << Mode;
    }
}

// A click in mode 0 zooms to the own size; the scroll position puts the
// clicked place at the same relative place of the scroll range.
TEST(ScrollImage, ClickInRelativeModeZoomsInKeepingTheClickedPlace)
{
    TShownScrollImage Shown(QSize(300, 300));
    Shown.Widget.SetPicture(Picture(1200, 600));
    // 1200x600 has a ratio of 2, so it is fitted to 300x150 with top (300 - 150) / 2 = 75.
    ASSERT_EQ(Shown.Widget.Image()->geometry(), QRect(0, 75, 300, 150));
    // The press lands on the picture, at picture coordinates (225, 50).
    QTest::mouseClick(Shown.Widget.Image(), Qt::LeftButton, {}, QPoint(225, 50));
    EXPECT_EQ(Shown.Widget.ZoomMode(), TScrollImage::zmOriginal);
    ASSERT_EQ(Shown.Widget.Image()->geometry(), QRect(0, 75, 1200, 600));
    const QSize Client = Shown.Widget.ClientSize();
    // The canvas is the own-size picture plus its fitted offset above and below: 600 + 2 * 75 =
    // 750 high.
    EXPECT_EQ(Shown.Widget.Canvas()->size(), QSize(1200, 750));
    // Client position of the click (225, 125); relative place 225/300 and 50/150.
    EXPECT_EQ(Shown.Widget.horizontalScrollBar()->value(), int(std::nearbyint((1200 - Client.width()) * 0.75)));
    EXPECT_EQ(Shown.Widget.verticalScrollBar()->value(), int(std::nearbyint((750 - Client.height()) * (50.0 / 150.0))));
    // The next click goes back to the fitted picture.
    QTest::mouseClick(Shown.Widget.Image(), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(Shown.Widget.ZoomMode(), TScrollImage::zmRelativ);
    EXPECT_EQ(Shown.Widget.Image()->geometry(), QRect(0, 75, 300, 150));
}

TEST(ScrollImage, ClicksInProportionalModeAndOtherButtonsChangeNothing)
{
    TShownScrollImage Shown(QSize(300, 300));
    Shown.Widget.SetPicture(Picture(1200, 600));
    // A middle-button click in relative mode does not zoom, and a left click in proportional mode
    // leaves that mode unchanged.
    QTest::mouseClick(Shown.Widget.Image(), Qt::MiddleButton, {}, QPoint(20, 20));
    EXPECT_EQ(Shown.Widget.ZoomMode(), TScrollImage::zmRelativ);
    Shown.Widget.SetZoomMode(TScrollImage::zmProportional);
    QTest::mouseClick(Shown.Widget.Image(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(Shown.Widget.ZoomMode(), TScrollImage::zmProportional);
}

// One bitmap and the colour PictureBackgroundColor must return for it.
struct TBackgroundCase
{
    const char *Name;
    QImage Bitmap;
    QColor Expected;
};

class PictureBackground : public ::testing::TestWithParam<TBackgroundCase>
{
};

TEST_P(PictureBackground, IsTheTopLeftPixelOrWhiteForMonochrome)
{
    // A null picture gives an invalid QColor rather than a colour.
    EXPECT_EQ(PictureBackgroundColor(GetParam().Bitmap), GetParam().Expected);
}

namespace {

// Black everywhere except the top-left pixel, so getting Colour back shows that exactly that pixel
// was read, in either pixel layout.
QImage TopLeftColoured(QImage::Format Format, QRgb Colour)
{
    QImage Result(4, 4, Format);
    Result.fill(qRgb(0, 0, 0));
    Result.setPixel(0, 0, Colour);
    return Result;
}

// Both palette entries are black, so the expected white cannot come from the pixel data;
// monochrome bitmaps give white whatever they hold.
QImage Monochrome()
{
    QImage Result(8, 8, QImage::Format_Mono);
    Result.fill(1);
    Result.setColor(0, qRgb(0, 0, 0));
    Result.setColor(1, qRgb(0, 0, 0));
    return Result;
}

} // namespace

INSTANTIATE_TEST_SUITE_P(
    Bitmaps, PictureBackground,
    ::testing::Values(TBackgroundCase{"Rgb32", TopLeftColoured(QImage::Format_RGB32, qRgb(12, 34, 56)), QColor(12, 34, 56)},
                      TBackgroundCase{"Bgr888", TopLeftColoured(QImage::Format_BGR888, qRgb(200, 1, 2)), QColor(200, 1, 2)},
                      TBackgroundCase{"Monochrome", Monochrome(), QColor(Qt::white)},
                      TBackgroundCase{"None", QImage(), QColor()}),
    [](const auto &Info) { return std::string(Info.param.Name); });

TEST(TafelCursors, MagnifierAndHelpArrowAreDrawnCursors)
{
    // Each drawn cursor must be a 32x32 bitmap with more than 40 opaque pixels but less than half
    // the area, so it is neither blank nor a filled block.
    for (int Number : {TafelCursors::crGlass, TafelCursors::crHelp}) {
        const QCursor Cursor = TafelCursors::Cursor(Number);
        EXPECT_EQ(Cursor.shape(), Qt::BitmapCursor) << Number;
        const QImage Drawing = Cursor.pixmap().toImage();
        ASSERT_EQ(Drawing.size(), QSize(32, 32));
        int Opaque = 0;
        for (int Y = 0; Y < 32; ++Y)
            for (int X = 0; X < 32; ++X)
                Opaque += qAlpha(Drawing.pixel(X, Y)) > 200;
        EXPECT_GT(Opaque, 40) << Number;
        EXPECT_LT(Opaque, 32 * 32 / 2) << Number;
    }
    EXPECT_EQ(TafelCursors::Cursor(TafelCursors::crGlass).hotSpot(), TafelCursors::GlassHotSpot());
    EXPECT_EQ(TafelCursors::Cursor(TafelCursors::crHelp).hotSpot(), TafelCursors::HelpHotSpot());
    // A cursor number that is not known falls back to the plain arrow.
    EXPECT_EQ(TafelCursors::Cursor(-1).shape(), Qt::ArrowCursor);
    // Both enlarged side by side on grey, for looking at.
    QImage Sheet(160, 80, QImage::Format_RGB32);
    Sheet.fill(qRgb(128, 128, 128));
    QPainter Painter(&Sheet);
    // Each 32x32 cursor is drawn twice its size on the grey sheet so its shape is easy to see in
    // the saved file.
    Painter.drawPixmap(QRect(0, 0, 64, 64), TafelCursors::GlassPixmap());
    Painter.drawPixmap(QRect(80, 0, 64, 64), TafelCursors::HelpPixmap());
    Painter.end();
    EXPECT_TRUE(Sheet.save(TestOutputPath(QStringLiteral("akupunkturtafel-cursor.png"))));
}
