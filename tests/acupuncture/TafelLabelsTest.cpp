/*
 * Tests how TTafelLabels places point captions as child labels of a TScrollImage's canvas over a
 * chart picture. The fixture fits a 400 × 200 picture into a 200 × 200 view, so every design
 * coordinate is halved and moved down by 50. The tests check the zoom-dependent font size, each
 * label's place and look, and that deleting labels leaves other canvas children alone. They also
 * check that the mouse-move signal fires once per change of point, that labels follow resizes and
 * zoom clicks on a rendered chart (saved as PNGs to look at), and that calls made after the scroll
 * image is destroyed have no effect.
 */
#include "acupuncture/Akupunkturtafel.h"
#include "acupuncture/CanvasFont.h"
#include "acupuncture/ScrollImage.h"
#include "acupuncture/TafelLabels.h"
#include "tests/acupuncture/TestPictures.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "tests/support/CaseNames.h"

#include <ostream>

#include <memory>

namespace {

// The qint16 casts are needed because brace initialisation rejects a narrowing conversion from
// int.
TTafelpunkt Punkt(int ID, int TextX, int TextY, int PunktX, int PunktY, quint32 Colour, const QString &Caption)
{
    return TTafelpunkt{ID, qint16(TextX), qint16(TextY), qint16(PunktX), qint16(PunktY), Colour, Caption};
}

QList<TTafelLabel *> LabelsOn(const TScrollImage &ScrollImage)
{
    // Only direct children of type TTafelLabel are returned, in creation order, so the image
    // widget and any other canvas child are left out. Tests index the result in the same order as
    // the points they passed in.
    return ScrollImage.Canvas()->findChildren<TTafelLabel *>(QString(), Qt::FindDirectChildrenOnly);
}

void MoveMouseOver(QWidget *Label, QPoint Pos)
{
    // The event goes synchronously to the label, so no real cursor is needed. The Shift modifier
    // lets a test check that the event's modifiers reach the OnMouseMove receiver unchanged.
    QMouseEvent Move(QEvent::MouseMove, QPointF(Pos), Label->mapToGlobal(QPointF(Pos)), Qt::NoButton, Qt::NoButton,
                     Qt::ShiftModifier);
    QApplication::sendEvent(Label, &Move);
}

// One row of the font-size table: the design point size, the zoom scale, and the point size
// expected from TTafelLabels::LabelFontSize.
struct TFontSizeCase
{
    int DesignSize;
    double Scale;
    int Expected;
};

void PrintTo(const TFontSizeCase &Case, std::ostream *Out)
{
    *Out << Case.DesignSize << " pt at " << Case.Scale << " gives " << Case.Expected;
}

class LabelFontSize : public ::testing::TestWithParam<TFontSizeCase>
{
};

} // namespace

// The table implies this rule: DesignSize × Scale is rounded half to even, then raised to at least
// 1, and a 2 becomes 3. For example, 8 × 0.1875 = 1.5 rounds to 2, which becomes 3.
TEST_P(LabelFontSize, FollowsTheZoomAtLeastOneAndNeverTwo)
{
    EXPECT_EQ(TTafelLabels::LabelFontSize(GetParam().DesignSize, GetParam().Scale), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(Scales, LabelFontSize,
                         ::testing::Values(TFontSizeCase{8, 0.3, 3},    // 2.4 -> 2 -> 3
                                           TFontSizeCase{8, 0.05, 1},   // 0.4 -> 0 -> 1
                                           TFontSizeCase{8, 1.0, 8},
                                           TFontSizeCase{8, 0.1875, 3}, // 1.5 -> 2 (even) -> 3
                                           TFontSizeCase{8, 0.3125, 3}, // 2.5 -> 2 (even) -> 3
                                           TFontSizeCase{8, 0.4375, 4}, // 3.5 -> 4
                                           TFontSizeCase{8, 0.5625, 4}, // 4.5 -> 4
                                           TFontSizeCase{8, 2.0, 16}), KeloTest::PrintedName());

class TafelLabelsOnChart : public ::testing::Test
{
protected:
    // Without a frame, the whole 200 × 200 widget holds the picture, so the fitted geometry is
    // exactly (0, 50, 200, 100). The widget is shown before SetPicture so the fit uses its real
    // size.
    TafelLabelsOnChart()
    {
        ScrollImage.setFrameShape(QFrame::NoFrame);
        ScrollImage.resize(200, 200);
        ScrollImage.show();
        // 400 x 200 fitted into 200 x 200: shown at (0, 50), half size.
        ScrollImage.SetPicture(DrawnChartPicture(400, 200));
    }

    TScrollImage ScrollImage;
    QMenu Popup;
    // Passing true gives labels without a filled background, as the opaque test below shows by
    // contrast. The popup makes each label use a custom context menu.
    TTafelLabels Labels{&ScrollImage, &Popup, 8, true};
    const TTafelpunkte Points{Punkt(11, 100, 60, 120, 80, 0xFF, QStringLiteral("Lu 7")),
                              Punkt(22, 301, 151, 320, 170, 0xFF00, QStringLiteral("Di 4")),
                              Punkt(33, 200, 100, 200, 100, 0xFF0000, QStringLiteral("KG 12"))};
};

TEST_F(TafelLabelsOnChart, EveryPointGetsALabelAtItsScaledPlace)
{
    // Guards the scale-0.5 and offset-50 arithmetic the position checks below depend on.
    ASSERT_EQ(ScrollImage.Image()->geometry(), QRect(0, 50, 200, 100));
    Labels.CreateLabels(Points);
    const QList<TTafelLabel *> Created = LabelsOn(ScrollImage);
    ASSERT_EQ(Created.size(), 3);
    const QFontMetrics Measure(CanvasFont::DefaultFont());
    for (int I = 0; I < 3; ++I) {
        const TTafelpunkt &P = Points[I];
        const TTafelLabel *Label = Created[I];
        EXPECT_EQ(Label->text(), P.Caption);
        // A label's Tag is the negated point ID, e.g. −11 for "Lu 7".
        EXPECT_EQ(Label->Tag(), -P.ID);
        // The caption is centred on (TextX, TextY) in picture coordinates, then scaled by 0.5 and
        // rounded with std::nearbyint. The y value is then moved down by 50 for the letterbox
        // offset.
        const int X0 = P.TextX - Measure.horizontalAdvance(P.Caption) / 2, Y0 = P.TextY - Measure.height() / 2;
        EXPECT_EQ(Label->pos(), QPoint(int(std::nearbyint(X0 * 0.5)), int(std::nearbyint(Y0 * 0.5)) + 50)) << I;
        EXPECT_EQ(Label->cursor().shape(), Qt::BitmapCursor);
        EXPECT_EQ(Label->contextMenuPolicy(), Qt::CustomContextMenu);
        EXPECT_TRUE(Label->font().bold());
        // Design size 8 at scale 0.5: 4 points.
        EXPECT_EQ(Label->font().pixelSize(), CanvasFont::PixelSizeOf(4));
        EXPECT_FALSE(Label->autoFillBackground());
        EXPECT_TRUE(Label->isVisible());
    }
}

TEST_F(TafelLabelsOnChart, OpaqueLabelsHaveTheWindowColourBehindThem)
{
    // With a null popup and false, the label fills its background with the Base colour and keeps
    // the default context-menu policy.
    TTafelLabels Opaque(&ScrollImage, nullptr, 8, false);
    Opaque.CreateLabels({Points[0]});
    const QList<TTafelLabel *> Created = LabelsOn(ScrollImage);
    ASSERT_EQ(Created.size(), 1);
    EXPECT_TRUE(Created[0]->autoFillBackground());
    EXPECT_EQ(Created[0]->palette().color(QPalette::Window), Created[0]->palette().color(QPalette::Base));
    EXPECT_EQ(Created[0]->contextMenuPolicy(), Qt::DefaultContextMenu);
}

TEST_F(TafelLabelsOnChart, DeleteLabelsRemovesOnlyTheLabels)
{
    Labels.CreateLabels(Points);
    // An unrelated canvas child must survive DeleteLabels, just like the image widget.
    auto *Other = new QWidget(ScrollImage.Canvas());
    Labels.DeleteLabels();
    EXPECT_TRUE(LabelsOn(ScrollImage).isEmpty());
    EXPECT_EQ(ScrollImage.Image()->parentWidget(), ScrollImage.Canvas());
    EXPECT_EQ(Other->parentWidget(), ScrollImage.Canvas());
    // Labels of a new zoom come back at the new scale.
    ScrollImage.SetZoomMode(TScrollImage::zmOriginal);
    Labels.CreateLabels(Points);
    ASSERT_EQ(LabelsOn(ScrollImage).size(), 3);
    EXPECT_EQ(LabelsOn(ScrollImage)[0]->font().pixelSize(), CanvasFont::PixelSizeOf(8));
}

TEST(TafelLabels, NothingWithoutAPicture)
{
    // The scroll image is never shown and has no picture, so CreateLabels must add nothing.
    TScrollImage ScrollImage;
    TTafelLabels Labels(&ScrollImage, nullptr, 8, true);
    Labels.CreateLabels({Punkt(1, 10, 10, 20, 20, 0, QStringLiteral("Lu 1"))});
    EXPECT_TRUE(LabelsOn(ScrollImage).isEmpty());
}

TEST_F(TafelLabelsOnChart, MouseMoveIsReportedOncePerChangeOfPoint)
{
    Labels.CreateLabels(Points);
    const QList<TTafelLabel *> Created = LabelsOn(ScrollImage);
    ASSERT_EQ(Created.size(), 3);
    QList<int> Reported;
    QList<Qt::KeyboardModifiers> Modifiers;
    QObject::connect(&Labels, &TTafelLabels::OnMouseMove, [&](TTafelLabel *Sender, QMouseEvent *Event) {
        Reported.append(Sender->PunktID());
        Modifiers.append(Event->modifiers());
    });
    // Before any mouse move, the current point is 0.
    EXPECT_EQ(Labels.CurrentID(), 0);
    MoveMouseOver(Created[0], QPoint(1, 1));
    MoveMouseOver(Created[0], QPoint(3, 2));
    MoveMouseOver(Created[1], QPoint(1, 1));
    MoveMouseOver(Created[1], QPoint(2, 2));
    MoveMouseOver(Created[1], QPoint(3, 3));
    MoveMouseOver(Created[0], QPoint(1, 1));
    MoveMouseOver(Created[2], QPoint(1, 1));
    // Moves inside the same label are not reported again; returning to 11 after 22 counts as a new
    // change of point.
    EXPECT_EQ(Reported, (QList<int>{11, 22, 11, 33}));
    EXPECT_EQ(Modifiers.value(0), Qt::ShiftModifier);
    EXPECT_EQ(Labels.CurrentID(), 33);
}

// The chart as the chart window shows it: fitted, with point lines and dots
// drawn in and the labels as controls over it. Saved for looking at.
TEST(TafelLabels, ShownChartWithLabels)
{
    TAkupunkturtafel Tafel;
    Tafel.SetLayer(0, DrawnChartPicture(360, 480));
    QByteArray Stream;
    // The layer is rendered to a BMP byte stream and decoded back, so RenderLines draws on the
    // same image the chart window would show.
    Tafel.LayerToStream(Stream, 255, 0, 0, 0);
    QImage Chart = QImage::fromData(Stream, "BMP");
    const TTafelpunkte Points{
        Punkt(1, 60, 150, 115, 190, 0x000000FF, QStringLiteral("Lu 7")),
        Punkt(2, 300, 150, 250, 190, 0x0000C000, QStringLiteral("Di 4")),
        Punkt(3, 180, 230, 180, 230, 0x00FF0000, QStringLiteral("KG 12")),
        Punkt(4, 70, 400, 150, 420, 0x0000FFFF, QStringLiteral("Ma 36")),
    };
    TAkupunkturtafel::RenderLines(&Chart, Points);
    TScrollImage ScrollImage;
    ScrollImage.resize(420, 300);
    ScrollImage.SetBackgroundColor(PictureBackgroundColor(Chart));
    TTafelLabels Labels(&ScrollImage, nullptr, 8, true);
    // Each resize changes the fit scale, so the labels are rebuilt at the new scale.
    QObject::connect(&ScrollImage, &TScrollImage::OnResize, &Labels, [&] {
        Labels.DeleteLabels();
        Labels.CreateLabels(Points);
    });
    ScrollImage.show();
    ScrollImage.SetPicture(Chart);
    EXPECT_EQ(LabelsOn(ScrollImage).size(), 4);
    EXPECT_TRUE(ScrollImage.grab().save(TestOutputPath(QStringLiteral("akupunkturtafel-fenster.png"))));
    ScrollImage.resize(700, 600);
    EXPECT_EQ(LabelsOn(ScrollImage).size(), 4);
    EXPECT_TRUE(ScrollImage.grab().save(TestOutputPath(QStringLiteral("akupunkturtafel-fenster-gross.png"))));
    // Zoomed in on the right arm: own size, labels at full size, scrolled there.
    ScrollImage.resize(300, 260);
    const QRect Fitted = ScrollImage.Image()->geometry();
    // Clicks at Di 4's PunktX/PunktY (250, 190) of the 360 × 480 picture, scaled into the fitted
    // image. This switches to zmOriginal and scrolls toward that spot.
    QTest::mouseClick(ScrollImage.Image(), Qt::LeftButton, {},
                      QPoint(Fitted.width() * 250 / 360, Fitted.height() * 190 / 480));
    EXPECT_EQ(ScrollImage.ZoomMode(), TScrollImage::zmOriginal);
    EXPECT_EQ(LabelsOn(ScrollImage).size(), 4);
    EXPECT_GT(ScrollImage.horizontalScrollBar()->value(), 0);
    EXPECT_TRUE(ScrollImage.grab().save(TestOutputPath(QStringLiteral("akupunkturtafel-fenster-zoom.png"))));
    // A slider step replaces the picture only: zoom and labels stay.
    QSignalSpy Resized(&ScrollImage, &TScrollImage::OnResize);
    const QList<TTafelLabel *> Before = LabelsOn(ScrollImage);
    const QRect Shown = ScrollImage.Image()->geometry();
    ScrollImage.Image()->SetPicture(DrawnChartPicture(360, 480, QColor(40, 40, 40)));
    EXPECT_EQ(Resized.count(), 0);
    EXPECT_EQ(LabelsOn(ScrollImage), Before);
    EXPECT_EQ(ScrollImage.Image()->geometry(), Shown);
}

TEST(TafelLabels, OutlivingTheScrollImageDoesNothing)
{
    auto ScrollImage = std::make_unique<TScrollImage>();
    ScrollImage->SetPicture(DrawnChartPicture(40, 40));
    TTafelLabels Labels(ScrollImage.get(), nullptr, 8, true);
    Labels.CreateLabels({Punkt(1, 10, 10, 20, 20, 0, QStringLiteral("Lu 1"))});
    // From here on TTafelLabels outlives its scroll image. DeleteLabels and CreateLabels must then
    // do nothing, and the current ID stays 0.
    ScrollImage.reset();
    Labels.DeleteLabels();
    Labels.CreateLabels({Punkt(1, 10, 10, 20, 20, 0, QStringLiteral("Lu 1"))});
    EXPECT_EQ(Labels.CurrentID(), 0);
}
