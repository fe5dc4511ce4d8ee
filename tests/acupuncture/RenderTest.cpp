#include "acupuncture/Akupunkturtafel.h"
#include "acupuncture/CanvasFont.h"
#include "tests/acupuncture/TestPictures.h"

#include <QFontMetrics>
#include <gtest/gtest.h>

namespace {

TTafelpunkt Punkt(int ID, int TextX, int TextY, int PunktX, int PunktY, quint32 Colour, const QString &Caption)
{
    return TTafelpunkt{ID, qint16(TextX), qint16(TextY), qint16(PunktX), qint16(PunktY), Colour, Caption};
}

// The label area the line keeps out of (with its margin of 2 pixels).
QRect LineFreeArea(const TTafelpunkt &P)
{
    const QFontMetrics M(CanvasFont::DefaultFont());
    const int HalfWidth = M.horizontalAdvance(P.Caption) / 2, HalfHeight = M.height() / 2;
    return QRect(QPoint(P.TextX - HalfWidth - 2, P.TextY - HalfHeight - 2),
                 QPoint(P.TextX + HalfWidth + 1, P.TextY + HalfHeight + 1));
}

QRect TextBox(const TTafelpunkt &P)
{
    const QFontMetrics M(CanvasFont::Font(QString::fromLatin1(CanvasFont::LabelFamily), 8, true));
    const int Width = M.horizontalAdvance(P.Caption), Height = M.height();
    return QRect(P.TextX - Width / 2, P.TextY - Height / 2, Width, Height);
}

QRect DotBox(const TTafelpunkt &P)
{
    return QRect(P.PunktX - 4, P.PunktY - 4, 8, 8);
}

// Pixels that differ between two pictures of the same size.
QList<QPoint> Changed(const QImage &Before, const QImage &After)
{
    QList<QPoint> Result;
    for (int Y = 0; Y < Before.height(); ++Y)
        for (int X = 0; X < Before.width(); ++X)
            if (Before.pixel(X, Y) != After.pixel(X, Y))
                Result.append(QPoint(X, Y));
    return Result;
}

const QRgb Plain = qRgb(236, 240, 244);

QImage PlainPicture()
{
    QImage Picture(240, 160, QImage::Format_RGB32);
    Picture.fill(Plain);
    return Picture;
}

} // namespace

TEST(RenderLines, DotIsFilledWithThePointColourAndOutlinedInBlack)
{
    QImage Picture = PlainPicture();
    const TTafelpunkt P = Punkt(1, 40, 40, 150, 100, 0x0000FF00, QStringLiteral("Di 4")); // green
    TAkupunkturtafel::RenderLines(&Picture, {P});
    EXPECT_EQ(Picture.pixel(149, 99), qRgb(0, 255, 0));
    EXPECT_EQ(Picture.pixel(146, 99), qRgb(0, 0, 0)); // left edge of the circle
    EXPECT_EQ(Picture.pixel(149, 96), qRgb(0, 0, 0)); // top edge
    // Right and bottom edges of the box are excluded: the circle is 8 pixels across.
    for (int Y = 90; Y < 110; ++Y)
        EXPECT_NE(Picture.pixel(154, Y), qRgb(0, 0, 0)) << Y;
}

// The picture a chart window draws into may come straight from the mix in
// blue-green-red layout.
TEST(RenderLines, DrawsOnPicturesInTheMixLayout)
{
    QImage Picture = PlainPicture().convertToFormat(QImage::Format_BGR888);
    TAkupunkturtafel::RenderLines(&Picture, {Punkt(1, 40, 40, 150, 100, 0x00FF8000, QStringLiteral("Di 4"))});
    EXPECT_EQ(Picture.pixel(149, 99), qRgb(0, 128, 255));
    EXPECT_EQ(Picture.pixel(146, 99), qRgb(0, 0, 0));
}

TEST(RenderLines, DottedLineRunsFromTheLabelAreaEdgeToTheDot)
{
    const QImage Before = PlainPicture();
    QImage Picture = Before;
    const TTafelpunkt P = Punkt(1, 40, 80, 200, 80, 0x000000FF, QStringLiteral("Lu 7"));
    TAkupunkturtafel::RenderLines(&Picture, {P});
    const QRect Free = LineFreeArea(P);
    int Grey = 0, White = 0;
    for (const QPoint &At : Changed(Before, Picture)) {
        EXPECT_FALSE(Free.contains(At)) << At.x() << "," << At.y();
        if (DotBox(P).contains(At))
            continue;
        EXPECT_EQ(At.y(), 80);
        Grey += Picture.pixel(At) == qRgb(128, 128, 128);
        White += Picture.pixel(At) == qRgb(255, 255, 255);
    }
    // The line starts right at the edge of the area and is dotted grey on white.
    EXPECT_NE(Picture.pixel(Free.right() + 1, 80), Plain);
    EXPECT_GT(Grey, 20);
    EXPECT_GT(White, 20);
}

TEST(RenderLines, LabelCentredOnThePointDrawsOnlyTheDot)
{
    const QImage Before = PlainPicture();
    QImage Picture = Before;
    const TTafelpunkt P = Punkt(1, 120, 80, 120, 80, 0x00FF0000, QStringLiteral("Ma 36"));
    TAkupunkturtafel::RenderLines(&Picture, {P});
    const QList<QPoint> Diff = Changed(Before, Picture);
    EXPECT_FALSE(Diff.isEmpty());
    for (const QPoint &At : Diff)
        EXPECT_TRUE(DotBox(P).contains(At)) << At.x() << "," << At.y();
}

TEST(RenderLabels, CodesAreWrittenCentredOnTheirLabelPositions)
{
    const QImage Before = PlainPicture();
    QImage Picture = Before;
    const TTafelpunkte Points{Punkt(1, 60, 40, 0, 0, 0, QStringLiteral("Le 3")), Punkt(2, 170, 120, 0, 0, 0, QStringLiteral("KG 12"))};
    TAkupunkturtafel::RenderLabels(&Picture, Points);
    int Dark = 0;
    for (const QPoint &At : Changed(Before, Picture)) {
        EXPECT_TRUE(TextBox(Points[0]).contains(At) || TextBox(Points[1]).contains(At)) << At.x() << "," << At.y();
        Dark += qGray(Picture.pixel(At)) < 80;
    }
    EXPECT_GT(Dark, 30);
}

TEST(Render, MissingPictureIsLeftAlone)
{
    TAkupunkturtafel::RenderLines(nullptr, {Punkt(1, 1, 1, 5, 5, 0, QStringLiteral("X"))});
    TAkupunkturtafel::RenderLabels(nullptr, {Punkt(1, 1, 1, 5, 5, 0, QStringLiteral("X"))});
    QImage Empty;
    TAkupunkturtafel::RenderLines(&Empty, {Punkt(1, 1, 1, 5, 5, 0, QStringLiteral("X"))});
    EXPECT_TRUE(Empty.isNull());
}

// The whole road of a printed chart: four drawn layers, mixed, loaded from
// the BMP, lines and dots, then the codes burnt in. Saved for looking at.
TEST(Render, PrintedChartWithLinesDotsAndLabels)
{
    TAkupunkturtafel Tafel;
    Tafel.SetLayer(0, DrawnChartPicture(360, 480));
    Tafel.SetLayer(1, DrawnChartPicture(360, 480, QColor(120, 40, 40)));
    Tafel.SetLayer(2, DrawnChartPicture(360, 480, QColor(250, 250, 250)));
    Tafel.SetLayer(3, DrawnChartPicture(360, 480, QColor(30, 30, 60)));
    QByteArray Stream;
    Tafel.LayerToStream(Stream, 255, 51, 0, 17);
    QImage Chart = QImage::fromData(Stream, "BMP");
    ASSERT_EQ(Chart.size(), QSize(360, 480));
    const TTafelpunkte Points{
        Punkt(1, 60, 150, 115, 190, 0x000000FF, QStringLiteral("Lu 7")),
        Punkt(2, 300, 150, 250, 190, 0x0000C000, QStringLiteral("Di 4")),
        Punkt(3, 180, 230, 180, 230, 0x00FF0000, QStringLiteral("KG 12")),
        Punkt(4, 70, 400, 150, 420, 0x0000FFFF, QStringLiteral("Ma 36")),
        Punkt(5, 300, 30, 190, 60, 0x00FF00FF, QStringLiteral("LG 20")),
    };
    TAkupunkturtafel::RenderLines(&Chart, Points);
    TAkupunkturtafel::RenderLabels(&Chart, Points);
    EXPECT_EQ(Chart.pixel(114, 189), qRgb(255, 0, 0));
    // Where a label sits on its own dot the text covers it, so the second
    // check takes a point whose label stands apart.
    EXPECT_EQ(Chart.pixel(149, 419), qRgb(255, 255, 0));
    EXPECT_TRUE(Chart.save(TestOutputPath(QStringLiteral("akupunkturtafel-druck.png"))));
}
