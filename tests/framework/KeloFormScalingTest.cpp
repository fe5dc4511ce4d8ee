/*
 * Tests TKeloForm's alignment of a container's children. SetAutoAlign records each direct child's
 * design geometry against a 400 × 300 reference, and each later resize of the container places
 * them again using XScale = width / 400 and YScale = height / 300. The cases show the rules: sizes
 * never fall below the design size or the minimum scale; heights and fonts of edits scale only
 * with autoscale, while panels always scale; images use one factor for both sides; and duplicate
 * names throw EAutoAlignError. The popup's autoscale item, new design geometry, auto-sized labels,
 * data grids and captions are covered by single tests on the same fixture.
 */
#include "framework/KeloDBGrids.h"
#include "framework/KeloForms.h"

#include <QAction>
#include <QFrame>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <gtest/gtest.h>

namespace {

enum class TKind { Edit, Panel, Image };

struct TScaleCase
{
    const char *Name;
    bool Autoscale;
    double MinimumScale;
    QSize Container;
    TKind Kind;
    QRect Expected;
    int ExpectedFont;
};

void PrintTo(const TScaleCase &Case, std::ostream *Stream) { *Stream << Case.Name; }

// A form with one registered container of reference size 400 × 300 and one
// control designed at (10, 20, 100 × 24) with a 10-point font.
class ScalingTest : public ::testing::TestWithParam<TScaleCase>
{
protected:
    // Builds the container before any test calls SetAutoAlign. Its 400 × 300 size matches the
    // reference passed later, so the starting scale is 1.
    ScalingTest()
    {
        Form.resize(900, 700);
        Container = new QWidget(&Form);
        Container->setObjectName(QStringLiteral("pnlInhalt"));
        Container->setGeometry(0, 0, 400, 300);
    }

    QWidget *AddControl(TKind Kind)
    {
        QWidget *Control = nullptr;
        switch (Kind) {
        // Each kind gets the same design geometry and object name. Only the widget type differs,
        // and that type decides which scaling rules apply.
        case TKind::Edit: Control = new QLineEdit(Container); break;
        case TKind::Panel: Control = new QFrame(Container); break;
        case TKind::Image: {
            auto *Label = new QLabel(Container);
            QPixmap Picture(16, 16);
            Picture.fill(Qt::red);
            Label->setPixmap(Picture);
            Control = Label;
            break;
        }
        }
        Control->setObjectName(QStringLiteral("ctlFeld"));
        Control->setGeometry(10, 20, 100, 24);
        QFont Font = Control->font();
        Font.setPointSize(10);
        Control->setFont(Font);
        return Control;
    }

    TKeloForm Form{nullptr, QStringLiteral("Skalierung")};
    QWidget *Container;
};

TEST_P(ScalingTest, RegisteredControlFollowsItsContainer)
{
    const TScaleCase &Case = GetParam();
    QWidget *Control = AddControl(Case.Kind);
    Form.SetMinimumScale(Case.MinimumScale);
    Form.SetAutoscale(Case.Autoscale);
    Form.SetAutoAlign(400, 300, Container, true);
    Form.show();
    Container->resize(Case.Container);
    EXPECT_EQ(Control->geometry(), Case.Expected);
    EXPECT_EQ(Control->font().pointSize(), Case.ExpectedFont);
}

// In the cases, 480 / 400 = 1.2 moves x from 10 to 12 and width from 100 to 120. A 320 × 240
// container would scale by 0.8, but the design size is the floor. A YScale of 1.2 moves y from 20
// to 24, and a scaled height of 28.8 becomes 29. For the image at 1.1 the height becomes 27, from
// 26.4, so sizes round up. A minimum scale of 1.5 gives everything ×1.5 regardless of the
// container.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScalingTest,
    ::testing::Values(
        TScaleCase{"wider by 20 percent", false, 1.0, {480, 300}, TKind::Edit, {12, 20, 120, 24}, 10},
        TScaleCase{"smaller keeps the design size", false, 1.0, {320, 240}, TKind::Edit, {10, 20, 100, 24}, 10},
        TScaleCase{"autoscale off keeps the height", false, 1.0, {480, 360}, TKind::Edit, {12, 24, 120, 24}, 10},
        TScaleCase{"autoscale off still scales panels", false, 1.0, {480, 360}, TKind::Panel, {12, 24, 120, 29}, 12},
        TScaleCase{"autoscale on scales both ways", true, 1.0, {480, 360}, TKind::Edit, {12, 24, 120, 29}, 12},
        TScaleCase{"autoscale on keeps images square", true, 1.0, {480, 330}, TKind::Image, {12, 22, 110, 27}, 11},
        TScaleCase{"autoscale off keeps images at minimum", false, 1.0, {480, 330}, TKind::Image, {12, 22, 100, 24}, 10},
        TScaleCase{"minimum scale of a larger display", false, 1.5, {400, 300}, TKind::Edit, {15, 30, 150, 36}, 15},
        TScaleCase{"minimum scale wins over a smaller window", true, 1.5, {300, 200}, TKind::Edit, {15, 30, 150, 36}, 15}),
    [](const ::testing::TestParamInfo<TScaleCase> &Info) {
        // gtest names allow only letters, digits and underscores, so the spaces in Name become
        // underscores.
        std::string Name = Info.param.Name;
        for (char &C : Name)
            if (!std::isalnum(static_cast<unsigned char>(C)))
                C = '_';
        return Name;
    });

TEST_F(ScalingTest, ScaleFactorsAreTheContainerRatio)
{
    AddControl(TKind::Edit);
    Form.SetAutoAlign(400, 300, Container, true);
    Form.show();
    Container->resize(480, 300);
    // The ratios come straight from the container: 480 / 400 and 300 / 300.
    EXPECT_DOUBLE_EQ(Form.XScale(), 1.2);
    EXPECT_DOUBLE_EQ(Form.YScale(), 1.0);
}

TEST_F(ScalingTest, PositionsRoundHalvesToEven)
{
    auto *Odd = new QLineEdit(Container);
    Odd->setObjectName(QStringLiteral("edUngerade"));
    Odd->setGeometry(5, 3, 10, 10);
    auto *Even = new QLineEdit(Container);
    Even->setObjectName(QStringLiteral("edGerade"));
    Even->setGeometry(7, 1, 10, 10);
    Form.SetAutoscale(true);
    Form.SetAutoAlign(400, 300, Container, true);
    Form.show();
    // 600 × 450 is ×1.5 in both directions. The four positions land on halves, which shows that
    // halves round to even.
    Container->resize(600, 450);
    EXPECT_EQ(Odd->pos(), QPoint(8, 4));   // 7.5 → 8, 4.5 → 4
    EXPECT_EQ(Even->pos(), QPoint(10, 2)); // 10.5 → 10, 1.5 → 2
}

TEST_F(ScalingTest, DuplicateNamesRaiseTheMessageAndStopThere)
{
    AddControl(TKind::Edit);
    auto *Twin = new QLineEdit(Container);
    Twin->setObjectName(QStringLiteral("ctlFeld"));
    try {
        // ctlFeld is registered first, so registering its twin throws.
        Form.SetAutoAlign(400, 300, Container, true);
        FAIL() << "no exception";
    } catch (const EAutoAlignError &Error) {
        EXPECT_EQ(Error.message(), QStringLiteral("TKeloForm.SetAutoAlign: Steuerelement <ctlFeld> bereits vorhanden"));
    }
    try {
        // The first call had already registered the container before it stopped at the twin, so a
        // second registration now fails on pnlInhalt itself.
        Form.SetAutoAlign(400, 300, Container, false);
        FAIL() << "no exception";
    } catch (const EAutoAlignError &Error) {
        EXPECT_EQ(Error.message(), QStringLiteral("TKeloForm.SetAutoAlign: Steuerelement <pnlInhalt> bereits vorhanden"));
    }
    // Clear starts over; without the twin the container registers again.
    delete Twin;
    // The fifth argument, true, clears earlier registrations. With the twin deleted, every name is
    // unique again.
    EXPECT_NO_THROW(Form.SetAutoAlign(400, 300, Container, true, true));
}

TEST_F(ScalingTest, OnlyDirectChildrenWithoutRecursion)
{
    auto *Inner = new QWidget(Container);
    Inner->setObjectName(QStringLiteral("pnlInnen"));
    Inner->setGeometry(0, 0, 200, 100);
    auto *Deep = new QLineEdit(Inner);
    Deep->setObjectName(QStringLiteral("edTief"));
    Deep->setGeometry(10, 10, 50, 20);
    Form.SetAutoscale(true);
    Form.SetAutoAlign(400, 300, Container, false);
    Form.show();
    Container->resize(800, 600);
    // Doubling the container doubles its direct child Inner. Deep, inside Inner, keeps its design
    // geometry.
    EXPECT_EQ(Inner->geometry(), QRect(0, 0, 400, 200));
    EXPECT_EQ(Deep->geometry(), QRect(10, 10, 50, 20));
}

TEST_F(ScalingTest, PopupItemIsFirstAndSwitchesAutoscale)
{
    QWidget *Control = AddControl(TKind::Edit);
    Form.PopupMenu()->addAction(QStringLiteral("Drucken"));
    Form.SetAutoAlign(400, 300, Container, true);
    QAction *Item = Form.AutoscaleAction();
    ASSERT_NE(Item, nullptr);
    // The autoscale item goes to the front of the popup even though Drucken was added before it.
    EXPECT_EQ(Form.PopupMenu()->actions().first(), Item);
    EXPECT_EQ(Item->text(), QStringLiteral("Automatisch skalieren"));
    EXPECT_FALSE(Item->isChecked());
    Form.show();
    Container->resize(480, 360);
    EXPECT_EQ(Control->height(), 24);
    // Triggering the item turns autoscale on and places the controls again at once: the height
    // becomes 29 at YScale 1.2. Turning it off in code unchecks the item and restores 24.
    Item->trigger();
    EXPECT_TRUE(Form.Autoscale());
    EXPECT_EQ(Control->height(), 29);
    Form.SetAutoscale(false);
    EXPECT_FALSE(Item->isChecked());
    EXPECT_EQ(Control->height(), 24);
}

TEST_F(ScalingTest, NewDesignGeometryTakesEffectAtOnce)
{
    QWidget *Control = AddControl(TKind::Edit);
    Form.SetAutoAlign(400, 300, Container, true);
    Form.show();
    Container->resize(480, 300);
    // The new design geometry is placed immediately at the current 1.2 scale: x 50 → 60, width 200
    // → 240.
    Form.SetContainerControl(50, 20, 200, 24, Control);
    EXPECT_EQ(Control->geometry(), QRect(60, 20, 240, 24));
}

// A label sized to its text is placed by the scale but sized by its text in
// the scaled font: kept at its design size it would cut its last letters.
TEST_F(ScalingTest, AutoSizedLabelsFitTheirTextInTheScaledFontAndDataGridsKeepTheirFont)
{
    auto *Label = new QLabel(QStringLiteral("Name:"), Container);
    Label->setObjectName(QStringLiteral("laName"));
    SetAutoSized(Label);
    Label->move(10, 10);
    Label->adjustSize();
    const QSize Natural = Label->size();
    auto *Grid = new TKeloDBGrid(Container);
    Grid->setObjectName(QStringLiteral("dbgListe"));
    Grid->setGeometry(10, 40, 200, 100);
    const int GridFont = Grid->font().pointSize();
    Form.SetAutoscale(true);
    Form.SetAutoAlign(400, 300, Container, true);
    Form.show();
    Container->resize(800, 600);
    // At ×2 the label's position doubles to (20, 20), but its size is its size hint in the grown
    // font, so the whole text fits.
    EXPECT_EQ(Label->pos(), QPoint(20, 20));
    EXPECT_EQ(Label->size(), Label->sizeHint());
    EXPECT_GT(Label->height(), Natural.height()) << "the font grew with the scale";
    EXPECT_LE(QFontMetrics(Label->font()).horizontalAdvance(Label->text()), Label->contentsRect().width());
    // The grid's geometry doubles while its font stays at the point size it had before alignment.
    EXPECT_EQ(Grid->geometry(), QRect(20, 80, 400, 200));
    EXPECT_EQ(Grid->font().pointSize(), GridFont);
}

TEST(FormCaption, StoredCaptionIsTheBaseCaption)
{
    TKeloForm Form(nullptr, QStringLiteral("Entwurf"));
    EXPECT_EQ(Form.BaseCaption(), QStringLiteral("Entwurf"));
    EXPECT_EQ(Form.windowTitle(), QStringLiteral("Entwurf"));
    // The stored caption replaces the base caption, while the design caption stays the one passed
    // to the constructor. Before any alignment the scale is 1 and autoscale is off.
    Form.SetStoredCaption(QStringLiteral("Patienten"));
    EXPECT_EQ(Form.BaseCaption(), QStringLiteral("Patienten"));
    EXPECT_EQ(Form.DesignCaption(), QStringLiteral("Entwurf"));
    EXPECT_DOUBLE_EQ(Form.XScale(), 1.0);
    EXPECT_FALSE(Form.Autoscale());
}

} // namespace
