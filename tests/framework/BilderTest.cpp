/*
 * Tests the image module built from a temporary settings file. It checks the display size read
 * from the stored Komponenten value and the scale factor derived from it, and how SetComponents
 * walks a window to resize its controls. It also checks the image families, finding a family by
 * list name, the patient icon rule and the conversion of field values to indices. Fake controls
 * implement the module's display-size interfaces and only record what the module asks of them, so
 * each test reads back sizes, fonts and call order afterwards.
 */
#include "core/MemoryDataSet.h"
#include "core/PatientImageFacts.h"
#include "core/StdRegistry.h"
#include "framework/Bilder.h"

#include <QFrame>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTreeView>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "tests/support/CaseNames.h"

#include <ostream>

#include <map>

namespace {

// Facts of the practice data kept in maps, so each case states its data.
class FakeFacts : public IPatientImageFacts
{
public:
    std::map<std::pair<int, int>, int> references;  // (id, IDTyp) → billing items
    std::map<int, std::optional<int>> geschlecht;

    // Any (id, IDTyp) pair not stored reads as zero billing items, so a case only lists the pairs
    // that have items.
    int References(int id, int idTyp) const override
    {
        const auto it = references.find({id, idTyp});
        return it == references.end() ? 0 : it->second;
    }
    std::optional<int> PatientGeschlecht(int patientenId) const override
    {
        // An absent patient and a stored empty value both give nullopt, so the module cannot tell
        // them apart.
        const auto it = geschlecht.find(patientenId);
        return it == geschlecht.end() ? std::nullopt : it->second;
    }
};

// A settings file in a temporary folder with the stored display size.
class SettingsFile
{
public:
    // With a value, Komponenten is written under the display section; without one, an unrelated
    // Parameter value is written instead, so the file exists but the display section is missing.
    explicit SettingsFile(std::optional<int> komponenten)
    {
        path = dir.filePath("Kelo.ini");
        TStdRegistry settings(path);
        if (komponenten) {
            settings.OpenKey("Voreinstellungen\\Tipps und Darstellung", true);
            settings.WriteInteger("Komponenten", *komponenten);
        } else {
            settings.OpenKey("Parameter", true);
            settings.WriteString("Sprache", "DEU");
        }
    }
    // Each call opens a new registry object on the same file path.
    TStdRegistry registry() const { return TStdRegistry(path); }

    // Declared before path, so the folder exists when the constructor body builds the file name
    // from it; the folder and the file go away with this object.
    QTemporaryDir dir;
    QString path;
};

// The settings file is deleted when file goes out of scope at return, so the module can read the
// stored values only while it is being constructed.
std::unique_ptr<TBilderModule> moduleWithKomponenten(std::optional<int> komponenten, const IPatientImageFacts *facts = nullptr)
{
    SettingsFile file(komponenten);
    TStdRegistry settings = file.registry();
    return std::make_unique<TBilderModule>(facts, settings);
}

} // namespace

// --- display size -----------------------------------------------------------

struct DisplaySizeCase
{
    int komponenten;
    TDimension dimension;
    int buttonWidth, buttonHeight;
    // The width of a button divided by 23, e.g. 31 / 23 ≈ 1.3478 for Komponenten 2.
    double magnification;
    int fontSize;  // the module's FontSize
    // Sizes after SetComponents: host form, the dock size shared by the docked and floating forms,
    // the control panel width and a label's point size.
    int hostWidth, hostHeight, dockWidth, dockHeight, panelWidth, font;
};

// Tells gtest to print a case by its Komponenten value alone.
void PrintTo(const DisplaySizeCase &c, std::ostream *out) { *out << "size " << c.komponenten; }

class BilderDisplaySizeTest : public ::testing::TestWithParam<DisplaySizeCase>
{
};

TEST_P(BilderDisplaySizeTest, StoredKomponentenGiveTheDerivedSizes)
{
    const DisplaySizeCase c = GetParam();
    auto bilder = moduleWithKomponenten(c.komponenten);
    EXPECT_EQ(bilder->Dimension(), c.dimension);
    EXPECT_EQ(bilder->ButtonWidth(), c.buttonWidth);
    EXPECT_EQ(bilder->ButtonHeight(), c.buttonHeight);
    EXPECT_NEAR(bilder->Magnification(), c.magnification, 1e-4);
    EXPECT_EQ(bilder->FontSize(), c.fontSize);
    // The application images are seven pixels narrower than a button: 23 − 7 = 16, 31 − 7 = 24, 39
    // − 7 = 32.
    EXPECT_EQ(bilder->ApplicationImages().Width(), c.buttonWidth - 7);
}

// Stand-ins for the framework's controls, implementing just what the image
// module asks of them.
class HostForm : public QWidget, public IDisplaySizeHostForm
{
};

class DockForm : public QWidget, public IDisplaySizeDockForm
{
public:
    // A docked form only records the undocked size it is given, while a floating form is resized
    // directly, which is why the test checks size() for one and undockedSize for the other.
    explicit DockForm(QWidget *parent, bool floating) : QWidget(parent), floating(floating) {}
    bool IsFloating() const override { return floating; }
    void SetUndockedSize(const QSize &size) override { undockedSize = size; }
    bool floating;
    QSize undockedSize;
};

class HostPageControl : public QTabWidget, public IDisplaySizeHostPageControl
{
public:
    using QTabWidget::QTabWidget;
    void SetControlPanelWidth(int width) override { panelWidth = width; }
    int panelWidth = 0;
};

class Navigator : public QWidget, public IDisplaySizeNavigator
{
public:
    using QWidget::QWidget;
    QVector<TNavigateBtn> VisibleButtons() const override { return visible; }
    // Only the pixmap's size is kept, which is all the tests compare.
    void SetGlyphs(TNavigateBtn button, const QPixmap &glyphs) override { this->glyphs[button] = glyphs.size(); }
    QVector<TNavigateBtn> visible;
    std::map<TNavigateBtn, QSize> glyphs;
};

class SearchEdit : public QWidget, public IDisplaySizeTreeSearchEdit
{
public:
    using QWidget::QWidget;
};

// The host starts at 300×200 and is then sized from fixed base dimensions, not from its current
// size; the tab bar sits in a frame, and a search edit marks the frame that holds it.
TEST_P(BilderDisplaySizeTest, SetComponentsSizesTheWindowAndItsControls)
{
    const DisplaySizeCase c = GetParam();
    auto bilder = moduleWithKomponenten(c.komponenten);

    HostForm host;
    host.resize(300, 200);
    auto *label = new QLabel("Patient", &host);
    auto *pages = new HostPageControl(&host);
    auto *docked = new DockForm(pages, false);
    auto *floating = new DockForm(&host, true);
    auto *bookmarkPanel = new QFrame(&host);
    auto *bookmarks = new QTabBar(bookmarkPanel);
    auto *searchPanel = new QFrame(&host);
    new SearchEdit(searchPanel);
    // With 8 as the second argument, the label's expected font is 8 scaled: 8, 11 or 14.
    bilder->SetComponents(&host, 8);

    EXPECT_EQ(host.size(), QSize(c.hostWidth, c.hostHeight));
    EXPECT_EQ(label->font().pointSize(), c.font);
    EXPECT_EQ(docked->undockedSize, QSize(c.dockWidth, c.dockHeight));
    EXPECT_EQ(floating->size(), QSize(c.dockWidth, c.dockHeight));
    EXPECT_EQ(pages->panelWidth, c.panelWidth);
    // The bookmark tab bar and the frame that holds it both get a height of 18 scaled; the frame
    // holding the search edit gets 25 scaled.
    EXPECT_EQ(bookmarks->height(), bilder->Scaled(18));
    EXPECT_EQ(bookmarkPanel->height(), bilder->Scaled(18));
    EXPECT_EQ(searchPanel->height(), bilder->Scaled(25));
}

// Each row scales base values by the magnification and rounds up, e.g. host 637 × 31/23 = 858.56 →
// 859 and 409 × 31/23 = 551.26 → 552; dock 386×350 → 521×472; panel 205 → 277; font 8 → 10.78 →
// 11.
INSTANTIATE_TEST_SUITE_P(
    Komponenten, BilderDisplaySizeTest,
    ::testing::Values(DisplaySizeCase{1, dn16x16, 23, 22, 1.0, 0, 637, 409, 386, 350, 205, 8},
                      DisplaySizeCase{2, dn24x24, 31, 30, 1.3478, 2, 859, 552, 521, 472, 277, 11},
                      DisplaySizeCase{3, dn32x32, 39, 38, 1.6957, 4, 1081, 694, 655, 594, 348, 14}), KeloTest::PrintedName());

struct StoredValueCase
{
    // Tells a missing display section apart from a stored value.
    std::optional<int> komponenten;  // empty: the section is missing
    TDimension expected;
};

void PrintTo(const StoredValueCase &c, std::ostream *out)
{
    if (c.komponenten)
        *out << "stored " << *c.komponenten;
    else
        *out << "nothing stored";
}

class StoredDisplaySizeTest : public ::testing::TestWithParam<StoredValueCase>
{
};

// Only the stored values 1 to 3 select a size; a missing section, 0, 4 and −2 all fall back to
// dn16x16.
TEST_P(StoredDisplaySizeTest, OnlyTheProgramsOwnValuesChangeTheSize)
{
    EXPECT_EQ(moduleWithKomponenten(GetParam().komponenten)->Dimension(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Komponenten, StoredDisplaySizeTest,
                         ::testing::Values(StoredValueCase{std::nullopt, dn16x16}, StoredValueCase{0, dn16x16},
                                           StoredValueCase{4, dn16x16}, StoredValueCase{-2, dn16x16},
                                           StoredValueCase{3, dn32x32}), KeloTest::PrintedName());

TEST(BilderModuleTest, ScaledRoundsUpExactlyWhereTheProductIsWhole)
{
    auto bilder = moduleWithKomponenten(2);
    // 23 × 31/23 is exactly 31; a floating-point ceiling could give 32.
    EXPECT_EQ(bilder->Scaled(23), 31);
    // 46 × 31/23 is exactly 62 and must not round up either.
    EXPECT_EQ(bilder->Scaled(46), 62);
    // 1 × 31/23 ≈ 1.35 rounds up to 2, while zero stays 0.
    EXPECT_EQ(bilder->Scaled(1), 2);
    EXPECT_EQ(bilder->Scaled(0), 0);
}

// The host form is the MDI sub-window's widget, so SetComponents must size the sub-window without
// taking it out of its maximised state.
TEST(BilderModuleTest, MaximisedHostFormStaysMaximisedAndKeepsTheScaledNormalSize)
{
    auto bilder = moduleWithKomponenten(2);
    QMdiArea area;
    area.resize(1400, 1000);
    auto *host = new HostForm;
    QMdiSubWindow *sub = area.addSubWindow(host);
    area.show();
    sub->showMaximized();
    ASSERT_TRUE(sub->isMaximized());

    bilder->SetComponents(host, 8);
    EXPECT_TRUE(sub->isMaximized());
    // Only after restoring does the normal size set by SetComponents show: 637×409 scaled by 31/23
    // is 859×552.
    sub->showNormal();
    // Inside the program's frame the size is the sub-window's outer size.
    EXPECT_EQ(sub->size(), QSize(859, 552));
}

// Four visible buttons at the medium size: 4 × 31 = 124 wide and ButtonHeight 30 tall. Each glyph
// strip holds two 24-pixel glyphs side by side, 48×24.
TEST(BilderModuleTest, NavigatorShowingFourButtonsAtMediumSize)
{
    auto bilder = moduleWithKomponenten(2);
    QWidget form;
    auto *navigator = new Navigator(&form);
    navigator->visible = {TNavigateBtn::nbFirst, TNavigateBtn::nbPrior, TNavigateBtn::nbNext, TNavigateBtn::nbLast};
    bilder->SetComponents(&form, 8);
    EXPECT_EQ(navigator->size(), QSize(124, 30));
    ASSERT_EQ(navigator->glyphs.size(), 4u);
    for (const auto &[button, size] : navigator->glyphs)
        EXPECT_EQ(size, QSize(48, 24)) << static_cast<int>(button);
}

// --- the walk: order and special cases ---------------------------------------

class RecordingForm : public QWidget, public IDisplaySizeForm
{
public:
    explicit RecordingForm(QWidget *parent = nullptr) : QWidget(parent) {}
    // Records the scale the module passes, 39/23 at the largest size.
    void SetMinimumScale(double scale) override { minimumScale = scale; }
    void RealignContainerControls() override
    {
        // Realigning relies on every owned control having its new font already.
        childFontWhenRealigned = child ? child->font().pointSize() : 0;
        ++realigned;
    }
    double minimumScale = 1.0;
    int realigned = 0;
    // Set by the test to the control whose font is read when realigning happens.
    QWidget *child = nullptr;
    int childFontWhenRealigned = 0;
};

class HostControlBar : public QWidget, public IDisplaySizeHostControlBar
{
public:
    // laterSibling is a control added to the form after this bar, so its font shows whether the
    // resize handler runs only after the whole window was walked.
    explicit HostControlBar(QWidget *parent, QWidget *laterSibling) : QWidget(parent), laterSibling(laterSibling) {}
    void CallResizeHandler() override { siblingFontWhenCalled = laterSibling->font().pointSize(); }
    QWidget *laterSibling;
    int siblingFontWhenCalled = 0;
};

class DataGrid : public QTableView, public IDisplaySizeDataGrid
{
public:
    using QTableView::QTableView;
    void SetTitleFontSize(int pointSize) override { titleFont = pointSize; }
    int titleFont = 0;
};

TEST(SetComponentsTest, FormsRealignAfterTheirControlsAndBarsAfterTheWholeWindow)
{
    auto bilder = moduleWithKomponenten(3);
    RecordingForm form;
    // The label is created without a parent and only reparented after the bar exists, so it comes
    // after the bar among the form's children.
    auto *later = new QLabel;
    auto *bar = new HostControlBar(&form, later);
    later->setParent(&form);
    form.child = new QLabel("Name", &form);
    bilder->SetComponents(&form, 8);

    EXPECT_EQ(form.realigned, 1);
    // Realigned exactly once, with the scale 39/23 of the largest size.
    EXPECT_NEAR(form.minimumScale, 39.0 / 23.0, 1e-9);
    // 14 is 8 × 39/23 = 13.56 rounded up, seen both at realign time and when the earlier bar's
    // handler runs.
    EXPECT_EQ(form.childFontWhenRealigned, 14);
    EXPECT_EQ(bar->siblingFontWhenCalled, 14);
}

TEST(SetComponentsTest, DataGridKeepsItsFontAndScalesItsTitles)
{
    auto bilder = moduleWithKomponenten(2);
    QWidget form;
    auto *grid = new DataGrid(&form);
    QFont font = grid->font();
    font.setPointSize(7);
    grid->setFont(font);
    auto *strings = new QTableWidget(&form);
    // A plain QTableWidget, which does not implement the data grid interface, takes the scaled
    // font 11 like any control.
    bilder->SetComponents(&form, 8);
    EXPECT_EQ(grid->titleFont, 11);
    // The data grid keeps its own 7-point font, and only its titles get 8 scaled, 11.
    EXPECT_EQ(grid->font().pointSize(), 7);
    EXPECT_EQ(strings->font().pointSize(), 11);
}

TEST(SetComponentsTest, TabsOfAPageControlAreLeftToThePageControl)
{
    auto bilder = moduleWithKomponenten(3);
    QWidget form;
    auto *pages = new QTabWidget(&form);
    pages->addTab(new QWidget, "Diagnose");
    const int before = pages->tabBar()->minimumHeight();
    bilder->SetComponents(&form, 8);
    EXPECT_EQ(pages->tabBar()->minimumHeight(), before);
    // The page control's tab bar is not limited to 18 scaled, unlike the host's bookmark tab bar.
    EXPECT_NE(pages->tabBar()->maximumHeight(), bilder->Scaled(18));
}

class ImageTree : public QTreeView, public IImageListUser
{
public:
    using QTreeView::QTreeView;
    const TPngImageList *ImageList() const override { return images; }
    void SetImageList(const TPngImageList *list) override { images = list; }
    const TPngImageList *StateImageList() const override { return stateImages; }
    void SetStateImageList(const TPngImageList *list) override { stateImages = list; }
    const TPngImageList *images = nullptr;
    const TPngImageList *stateImages = nullptr;
};

TEST(SetComponentsTest, TreeViewsTakeTheirFamilyAtTheCurrentSize)
{
    // The module starts at dn16x16, so the tree first points at the 16-pixel lists; changing the
    // size afterwards must make SetComponents swap in the 32-pixel ones.
    auto bilder = moduleWithKomponenten(1);
    QWidget form;
    auto *tree = new ImageTree(&form);
    tree->images = &bilder->PatientImages();
    tree->stateImages = &bilder->ViewStateImages();
    auto *plain = new ImageTree(&form);

    bilder->SetDimension(dn32x32);
    bilder->SetComponents(&form, 8);
    EXPECT_EQ(tree->images, &bilder->Images(TImageFamily::Patient, dn32x32));
    // The icon size follows the new 32 pixels and the indentation widens to at least 36.
    EXPECT_EQ(tree->iconSize(), QSize(32, 32));
    EXPECT_GE(tree->indentation(), 36);
    // A state list named "ViewState" is found as the View family, by the
    // order in which family names are tested.
    EXPECT_EQ(tree->stateImages, &bilder->Images(TImageFamily::View, dn32x32));
    // A tree without an image list stays without one.
    EXPECT_EQ(plain->images, nullptr);
}

// --- images -----------------------------------------------------------------

TEST(BilderImagesTest, EveryFamilyHoldsItsImagesAtEverySize)
{
    auto bilder = moduleWithKomponenten(1);
    // Expected image count of each family, the same at every size.
    const std::pair<TImageFamily, int> families[] = {
        {TImageFamily::Application, 20}, {TImageFamily::Action, 28}, {TImageFamily::View, 18},
        {TImageFamily::ViewState, 4},    {TImageFamily::Patient, 20}, {TImageFamily::Option, 2},
        {TImageFamily::Theory, 1},       {TImageFamily::Help, 1},     {TImageFamily::Misc, 8}};
    const int pixels[] = {16, 24, 32};
    for (const auto &[family, count] : families) {
        // Indexes pixels by the enum value, so dn16x16 to dn32x32 are treated as 0 to 2.
        for (int d = dn16x16; d <= dn32x32; ++d) {
            const TPngImageList &list = bilder->Images(family, static_cast<TDimension>(d));
            SCOPED_TRACE(list.Name().toStdString());
            // List names follow "pngl" + family name + size, e.g. a Patient list at 24 pixels is
            // "pnglPatient24x24".
            EXPECT_EQ(list.Name(), QStringLiteral("pngl%1%2x%2").arg(TBilderModule::FamilyName(family)).arg(pixels[d]));
            ASSERT_EQ(list.Count(), count);
            for (int i = 0; i < count; ++i) {
                const QImage image = list.Pixmap(i).toImage();
                ASSERT_EQ(image.size(), QSize(pixels[d], pixels[d])) << i;
                // Something is drawn: not a blank square (a thin chevron has little more
                // than half a line of pixels).
                int opaque = 0;
                for (int y = 0; y < image.height(); ++y)
                    for (int x = 0; x < image.width(); ++x)
                        opaque += qAlpha(image.pixel(x, y)) > 128;
                // At 16 pixels an image needs at least 8 pixels with alpha above 128.
                EXPECT_GE(opaque, pixels[d] / 2) << "image " << i;
            }
        }
    }
}

TEST(BilderImagesTest, DisabledButtonImagesAreGrey)
{
    auto bilder = moduleWithKomponenten(1);
    // Delete (red in the theme) and the program icon (green) carry colour.
    for (const auto &[list, index] : {std::pair{&bilder->ActionImages(), 1}, std::pair{&bilder->ApplicationImages(), 0}}) {
        const QImage normal = list->Pixmap(index, QIcon::Normal).toImage();
        const QImage disabled = list->Pixmap(index, QIcon::Disabled).toImage();
        bool normalHasColour = false;
        for (int y = 0; y < normal.height(); ++y)
            for (int x = 0; x < normal.width(); ++x) {
                const QColor n = normal.pixelColor(x, y);
                const QColor g = disabled.pixelColor(x, y);
                if (n.alpha() > 200 && n.saturation() > 80)
                    normalHasColour = true;
                if (g.alpha() > 0) {
                    // Every visible disabled pixel is nearly grey, HSV saturation at most 10.
                    EXPECT_LE(g.hsvSaturation(), 10) << x << "," << y;
                }
                // A disabled pixel is at most half as opaque as the normal one, plus one for
                // rounding.
                EXPECT_LE(g.alpha(), n.alpha() / 2 + 1);
            }
        // Without a coloured normal pixel, the grey check above would prove nothing.
        EXPECT_TRUE(normalHasColour);
    }
}

TEST(BilderImagesTest, FirstThreeViewImagesAreTheOverlays)
{
    auto bilder = moduleWithKomponenten(1);
    for (int d = dn16x16; d <= dn32x32; ++d) {
        const TPngImageList &view = bilder->Images(TImageFamily::View, static_cast<TDimension>(d));
        // The view lists map the overlay numbers 0 to 2 to images 0 to 2, and any other number,
        // negative or too large, to −1.
        EXPECT_EQ(view.OverlayImage(0), 0);
        EXPECT_EQ(view.OverlayImage(1), 1);
        EXPECT_EQ(view.OverlayImage(2), 2);
        EXPECT_EQ(view.OverlayImage(-1), -1);
        EXPECT_EQ(view.OverlayImage(3), -1);
    }
    const TPngImageList &view = bilder->ViewImages();
    const QImage plain = view.Pixmap(15).toImage();
    // Overlay 1 changes how image 15 is drawn, while −1 draws it unchanged.
    EXPECT_NE(view.IconWithOverlay(15, 1).pixmap(16).toImage(), plain);
    EXPECT_EQ(view.IconWithOverlay(15, -1).pixmap(16).toImage(), plain);
}

TEST(BilderImagesTest, NavigatorGlyphsExistForEveryButtonAndSize)
{
    auto bilder = moduleWithKomponenten(1);
    for (int d = dn16x16; d <= dn32x32; ++d) {
        bilder->SetDimension(static_cast<TDimension>(d));
        // Glyph size at each dimension: 16, 24 or 32 pixels, with each strip two glyphs wide.
        const int size = 16 + 8 * d;
        for (int b = 0; b <= static_cast<int>(TNavigateBtn::nbRefresh); ++b) {
            const QPixmap glyphs = bilder->NavigatorGlyphs(static_cast<TNavigateBtn>(b));
            EXPECT_EQ(glyphs.size(), QSize(2 * size, size)) << TBilderModule::NavigatorGlyphName(static_cast<TNavigateBtn>(b), static_cast<TDimension>(d)).toStdString();
        }
    }
    // The 16-pixel glyph names have no suffix, while the 32-pixel ones end in "_dim2".
    EXPECT_EQ(TBilderModule::NavigatorGlyphName(TNavigateBtn::nbFirst, dn16x16), "dbn_first");
    EXPECT_EQ(TBilderModule::NavigatorGlyphName(TNavigateBtn::nbCancel, dn32x32), "dbn_cancel_dim2");
}

struct ImageListForCase
{
    const char *name;
    std::optional<TImageFamily> family;
};

void PrintTo(const ImageListForCase &c, std::ostream *out)
{
    *out << c.name << (c.family ? " known" : " unknown");
}

class ImageListForTest : public ::testing::TestWithParam<ImageListForCase>
{
};

TEST_P(ImageListForTest, FirstFamilyWordInTheNameDecides)
{
    auto bilder = moduleWithKomponenten(2);
    // The list comes at the module's current size, dn24x24 here, whatever size the name states.
    const TPngImageList *list = bilder->ImageListFor(GetParam().name);
    if (!GetParam().family) {
        // Names without a known family word, including the empty string, give no list.
        EXPECT_EQ(list, nullptr);
        return;
    }
    EXPECT_EQ(list, &bilder->Images(*GetParam().family, dn24x24));
}

INSTANTIATE_TEST_SUITE_P(
    Names, ImageListForTest,
    ::testing::Values(ImageListForCase{"pnglPatient16x16", TImageFamily::Patient},
                      ImageListForCase{"pnglViewState16x16", TImageFamily::View},
                      ImageListForCase{"pnglAction32x32", TImageFamily::Action},
                      ImageListForCase{"pnglApplication24x24", TImageFamily::Application},
                      ImageListForCase{"pnglMisc16x16", TImageFamily::Misc},
                      ImageListForCase{"pnglHelp16x16", TImageFamily::Help},
                      ImageListForCase{"pnglTheory16x16", TImageFamily::Theory},
                      ImageListForCase{"pnglOption16x16", TImageFamily::Option},
                      // "Option" comes before "Action" in the order.
                      ImageListForCase{"OptionAction", TImageFamily::Option},
                      ImageListForCase{"pnglBilder16x16", std::nullopt},
                      ImageListForCase{"", std::nullopt}), KeloTest::PrintedName());

// --- the patient icon rule --------------------------------------------------

struct PatientImageCase
{
    const char *what;
    int index, id, idTyp;
    int references;  // billing items of (id, idTyp)
    std::optional<int> geschlecht;
    int expected;
};

class PatientImageIndexTest : public ::testing::TestWithParam<PatientImageCase>
{
};

// Each case stores billing items for its own (id, IDTyp) and a decoy count under the next kind,
// where kind 4 wraps to 1.
TEST_P(PatientImageIndexTest, ChoosesTheIcon)
{
    const PatientImageCase c = GetParam();
    FakeFacts facts;
    facts.references[{c.id, c.idTyp}] = c.references;
    facts.geschlecht[c.id] = c.geschlecht;
    // Billing items of another kind with the same key must not count.
    facts.references[{c.id, c.idTyp == 4 ? 1 : c.idTyp + 1}] = 5;
    auto bilder = moduleWithKomponenten(1, &facts);
    EXPECT_EQ(bilder->PatientImageIndex(c.index, c.id, c.idTyp), c.expected) << c.what;
}

// Questionnaires (kind 1) give 9 or 11 by description and 16 when billed; treatments (kind 2) give
// 10 or 12, and 17 when billed. Appointments (kind 3) keep their index, or 14 when billed. A
// patient without a base image takes 2, 3 or 4 from the sex (any other stored value counts as
// unknown) and 18, 13 or 19 when billed. A given base image of 3 or 4 becomes 13 or 19 when
// billed, any other stays. Kinds 0 and 5 are returned unchanged. Names are built from the index
// because the descriptions contain spaces and commas.
INSTANTIATE_TEST_SUITE_P(
    Rule, PatientImageIndexTest,
    ::testing::Values(
        PatientImageCase{"questionnaire, no description", 0, 7, 1, 0, {}, 9},
        PatientImageCase{"questionnaire, description", 1, 7, 1, 0, {}, 11},
        PatientImageCase{"questionnaire billed", 1, 7, 1, 2, {}, 16},
        PatientImageCase{"questionnaire billed, no description", 0, 7, 1, 1, {}, 16},
        PatientImageCase{"treatment, no description", 0, 8, 2, 0, {}, 10},
        PatientImageCase{"treatment, description", 1, 8, 2, 0, {}, 12},
        PatientImageCase{"treatment billed", 0, 8, 2, 1, {}, 17},
        PatientImageCase{"appointment", 5, 9, 3, 0, {}, 5},
        PatientImageCase{"appointment billed", 5, 9, 3, 1, {}, 14},
        PatientImageCase{"patient, sex read: unknown", -1, 3, 4, 0, std::nullopt, 2},
        PatientImageCase{"patient, sex read: unknown, billed", -1, 3, 4, 1, std::nullopt, 18},
        PatientImageCase{"patient, sex read: male", -1, 3, 4, 0, 0, 3},
        PatientImageCase{"patient, sex read: male, billed", -1, 3, 4, 1, 0, 13},
        PatientImageCase{"patient, sex read: female", -1, 3, 4, 0, 1, 4},
        PatientImageCase{"patient, sex read: female, billed", -1, 3, 4, 3, 1, 19},
        PatientImageCase{"patient, odd stored sex counts as unknown", -1, 3, 4, 0, 7, 2},
        PatientImageCase{"patient, base image given", 4, 3, 4, 0, 0, 4},
        PatientImageCase{"patient, base image given, billed", 3, 3, 4, 1, 1, 13},
        PatientImageCase{"patient, other base image billed stays", 6, 3, 4, 1, 1, 6},
        PatientImageCase{"other kind", 42, 3, 0, 1, {}, 42},
        PatientImageCase{"kind 5", 42, 3, 5, 1, {}, 42}),
    [](const auto &info) { return "case" + std::to_string(info.index); });

// A null field reads as −1, a stored value as itself; writing −1 stores null and writing 0 stores
// 0.
TEST(FieldIndexTest, NullIsMinusOneAndNegativeStoresNull)
{
    TMemoryDataSet patients;
    patients.AddFieldDef("Geschlecht", TFieldType::ftSmallint);
    patients.AppendRecord({QVariant()});
    patients.AppendRecord({1});
    patients.Open();
    TField &geschlecht = *patients.FieldByName("Geschlecht");
    EXPECT_EQ(FieldToIndex(geschlecht), -1);
    patients.Next();
    EXPECT_EQ(FieldToIndex(geschlecht), 1);

    patients.Edit();
    IndexToField(-1, geschlecht);
    EXPECT_TRUE(geschlecht.IsNull());
    IndexToField(0, geschlecht);
    EXPECT_FALSE(geschlecht.IsNull());
    EXPECT_EQ(FieldToIndex(geschlecht), 0);
    // Discards the edit, so the record keeps its stored value.
    patients.Cancel();
}
