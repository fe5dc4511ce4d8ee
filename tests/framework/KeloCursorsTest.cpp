/*
 * Checks the program's own bitmap cursors. Each number in CursorNumbers gives a 32×32 drawing, a
 * QCursor of shape BitmapCursor and a fixed hot spot, while any other number gives the standard
 * arrow, a null pixmap and a zero hot spot. Helpers convert a pixmap to ARGB32 and count pixels by
 * alpha and grey level, so the checks on outline, black strokes and white rim read real pixels.
 * The parameterised cases pair a name with a number and its hot spot. Other tests check the set of
 * numbers, that repeated Pixmap calls share one pixmap, that every drawing differs, and that each
 * cursor shows on grey, white and black.
 */
#include "framework/KeloCursors.h"

#include <gtest/gtest.h>

#include "tests/support/CaseNames.h"

#include <QDir>
#include <QImage>
#include <QPainter>

#include <climits>
#include <cstdlib>
#include <set>
#include <string>

namespace {

struct TCursorCase
{
    const char *Name;
    int Number;
    QPoint HotSpot;
};

class ProgramCursor : public ::testing::TestWithParam<TCursorCase>
{
};

QImage Drawing(int Number)
{
    // Converting to one format makes pixel() give alpha the same way for every cursor, and lets
    // two images be compared byte for byte.
    return KeloCursors::Pixmap(Number).toImage().convertToFormat(QImage::Format_ARGB32);
}

int CountPixels(const QImage &Image, bool (*Matches)(QRgb))
{
    int Count = 0;
    for (int Y = 0; Y < Image.height(); ++Y)
        for (int X = 0; X < Image.width(); ++X)
            Count += Matches(Image.pixel(X, Y));
    return Count;
}

bool IsOpaque(QRgb Pixel)
{
    // Alpha above 200 counts as opaque. Black and white below also need a grey level under 40 or
    // over 215.
    return qAlpha(Pixel) > 200;
}
bool IsOpaqueBlack(QRgb Pixel)
{
    return IsOpaque(Pixel) && qGray(Pixel) < 40;
}
bool IsOpaqueWhite(QRgb Pixel)
{
    return IsOpaque(Pixel) && qGray(Pixel) > 215;
}

// Whether anything is drawn within one pixel of a point: the pointing must
// happen on the drawing, not in thin air beside it.
bool DrawnNear(const QImage &Image, QPoint Point)
{
    // Checks the 3×3 block around the point. Pixels outside the image are skipped, so a hot spot
    // at (0,0) looks at only four pixels. An alpha above 60 is enough, so faint anti-aliased edges
    // count.
    for (int Y = Point.y() - 1; Y <= Point.y() + 1; ++Y)
        for (int X = Point.x() - 1; X <= Point.x() + 1; ++X)
            if (Image.rect().contains(X, Y) && qAlpha(Image.pixel(X, Y)) > 60)
                return true;
    return false;
}

} // namespace

TEST_P(ProgramCursor, IsADrawnBitmapCursorPointingWhereItsDrawingDoes)
{
    const TCursorCase &Case = GetParam();
    // Registration runs before any lookup in this test.
    KeloCursors::RegisterCursors();
    const QCursor Cursor = KeloCursors::Cursor(Case.Number);
    EXPECT_EQ(Cursor.shape(), Qt::BitmapCursor);
    EXPECT_EQ(Cursor.hotSpot(), Case.HotSpot);
    EXPECT_EQ(KeloCursors::HotSpot(Case.Number), Case.HotSpot);
    EXPECT_TRUE(QRect(0, 0, KeloCursors::CursorSide, KeloCursors::CursorSide).contains(Case.HotSpot));
    EXPECT_TRUE(KeloCursors::IsProgramCursor(Case.Number));

    const QImage Image = Drawing(Case.Number);
    ASSERT_EQ(Image.size(), QSize(32, 32));
    // The cursor must show exactly the pixmap that Pixmap gives for its number.
    EXPECT_EQ(Cursor.pixmap().toImage().convertToFormat(QImage::Format_ARGB32), Image);
    EXPECT_TRUE(DrawnNear(Image, Case.HotSpot));
    // A shape, not a filled square nor a speck.
    const int Opaque = CountPixels(Image, IsOpaque);
    // Of 1024 pixels, between 61 and 511 must be opaque.
    EXPECT_GT(Opaque, 60);
    EXPECT_LT(Opaque, 32 * 32 / 2);
    // Pixel (31,0) is the top right corner.
    EXPECT_EQ(qAlpha(Image.pixel(31, 0)), 0) << "the corners stay transparent";
    // Black strokes with a white rim: visible on any background.
    EXPECT_GT(CountPixels(Image, IsOpaqueBlack), 40);
    EXPECT_GT(CountPixels(Image, IsOpaqueWhite), 25);
}

TEST_P(ProgramCursor, IsDrawnOnceAndSharedAfterwards)
{
    const int Number = GetParam().Number;
    // Equal cacheKeys mean the calls return the same shared pixmap, not a fresh drawing each time.
    EXPECT_EQ(KeloCursors::Pixmap(Number).cacheKey(), KeloCursors::Pixmap(Number).cacheKey());
    EXPECT_EQ(KeloCursors::Cursor(Number).pixmap().cacheKey(), KeloCursors::Pixmap(Number).cacheKey());
}

INSTANTIATE_TEST_SUITE_P(
    Numbers, ProgramCursor,
    ::testing::Values(TCursorCase{"Glass", KeloCursors::crGlass, QPoint(12, 12)},
                      TCursorCase{"Help", KeloCursors::crHelp, QPoint(1, 1)},
                      TCursorCase{"Date", KeloCursors::crDate, QPoint(1, 1)},
                      TCursorCase{"Diagnosis", KeloCursors::crDiagnosis, QPoint(1, 1)},
                      TCursorCase{"Treatment", KeloCursors::crTreatment, QPoint(1, 1)},
                      TCursorCase{"Billing", KeloCursors::crBilling, QPoint(1, 1)}),
    [](const auto &Info) { return std::string(Info.param.Name); });

TEST(KeloCursors, TheNumbersWidgetsAskForGiveTheProgramsCursors)
{
    // The numbers the windows store with their controls: the charts'
    // magnifier, help, and the four of the appointment grid.
    const std::set<int> Asked{-23, -256, -257, -258, -259, -260};
    // Compared as sets, so the order of CursorNumbers does not matter.
    EXPECT_EQ(std::set<int>(KeloCursors::CursorNumbers.begin(), KeloCursors::CursorNumbers.end()), Asked);
    for (int Number : Asked) {
        EXPECT_TRUE(KeloCursors::IsProgramCursor(Number)) << Number;
        EXPECT_EQ(KeloCursors::Cursor(Number).shape(), Qt::BitmapCursor) << Number;
    }
    // The grid's names are the same cursors.
    EXPECT_EQ(KeloCursors::Pixmap(KeloCursors::crTerminDate).cacheKey(), KeloCursors::Pixmap(-257).cacheKey());
    EXPECT_EQ(KeloCursors::Pixmap(KeloCursors::crTerminBilling).cacheKey(), KeloCursors::Pixmap(-260).cacheKey());
}

TEST(KeloCursors, EveryNumberHasADrawingOfItsOwn)
{
    std::set<QByteArray> Seen;
    for (int Number : KeloCursors::CursorNumbers) {
        const QImage Image = Drawing(Number);
        // The raw ARGB32 bytes of the whole image are stored, so a duplicate means two
        // pixel-identical drawings.
        const QByteArray Bits(reinterpret_cast<const char *>(Image.constBits()), Image.sizeInBytes());
        EXPECT_TRUE(Seen.insert(Bits).second) << Number << " looks like another cursor";
    }
}

class UnknownCursor : public ::testing::TestWithParam<int>
{
};

TEST_P(UnknownCursor, IsTheStandardArrow)
{
    const int Number = GetParam();
    EXPECT_FALSE(KeloCursors::IsProgramCursor(Number));
    EXPECT_EQ(KeloCursors::Cursor(Number).shape(), Qt::ArrowCursor);
    EXPECT_TRUE(KeloCursors::Pixmap(Number).isNull());
    EXPECT_EQ(KeloCursors::HotSpot(Number), QPoint());
}

// 0 is the grid's "no appointment here"; the others are neighbours of real numbers.
INSTANTIATE_TEST_SUITE_P(Numbers, UnknownCursor, ::testing::Values(0, 1, -1, -22, -24, -255, -261, 256, INT_MIN, INT_MAX), KeloTest::PrintedName());

TEST(KeloCursors, EveryCursorStandsOutOnGreyWhiteAndBlack)
{
    // Each cursor four times enlarged, on grey, then on white and on black:
    // the rim must keep it visible on all three.
    constexpr int Cell = 4 * KeloCursors::CursorSide + 16;
    const QColor Backgrounds[] = {QColor(128, 128, 128), Qt::white, Qt::black};
    // One column per cursor number and one row per background.
    QImage Sheet(Cell * int(KeloCursors::CursorNumbers.size()), Cell * 3, QImage::Format_RGB32);
    QPainter Painter(&Sheet);
    for (int Row = 0; Row < 3; ++Row) {
        Painter.fillRect(QRect(0, Row * Cell, Sheet.width(), Cell), Backgrounds[Row]);
        for (std::size_t Index = 0; Index < KeloCursors::CursorNumbers.size(); ++Index) {
            const QRect Target(int(Index) * Cell + 8, Row * Cell + 8, Cell - 16, Cell - 16);
            Painter.drawPixmap(Target, KeloCursors::Pixmap(KeloCursors::CursorNumbers[Index]));
        }
    }
    Painter.end();
    EXPECT_EQ(Sheet.size(), QSize(Cell * int(KeloCursors::CursorNumbers.size()), Cell * 3));
    // On every background each cursor stands out: enough of its pixels differ
    // clearly from the background, and no two cells look the same.
    for (int Row = 0; Row < 3; ++Row) {
        std::set<QByteArray> Seen;
        for (std::size_t Index = 0; Index < KeloCursors::CursorNumbers.size(); ++Index) {
            const QImage CellImage = Sheet.copy(int(Index) * Cell, Row * Cell, Cell, Cell);
            int Standing = 0;
            for (int Y = 0; Y < CellImage.height(); ++Y)
                for (int X = 0; X < CellImage.width(); ++X)
                    Standing += std::abs(qGray(CellImage.pixel(X, Y)) - qGray(Backgrounds[Row].rgb())) > 90;
            // 4 × 4 × 20 is 320 sheet pixels, the area of 20 cursor pixels at four times their
            // size.
            EXPECT_GT(Standing, 4 * 4 * 20) << "cursor " << KeloCursors::CursorNumbers[Index] << " on row " << Row;
            const QByteArray Bits(reinterpret_cast<const char *>(CellImage.constBits()), CellImage.sizeInBytes());
            // Two identical cells on one row would mean two cursors that cannot be told apart on
            // that background.
            EXPECT_TRUE(Seen.insert(Bits).second) << "cursor " << KeloCursors::CursorNumbers[Index] << " on row " << Row;
        }
    }
    // The sheet is written to the folder in KELO_TEST_TMP, or to the system's temp folder when
    // that variable is unset or empty.
    QString Folder = qEnvironmentVariable("KELO_TEST_TMP");
    if (Folder.isEmpty())
        Folder = QDir::tempPath();
    QDir().mkpath(Folder);
    Sheet.save(QDir(Folder).filePath(QStringLiteral("kelo-cursors.png")));
}
