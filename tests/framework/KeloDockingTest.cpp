/*
 * Google tests for a Qt docking host: dock forms start as tab pages of the host's page control,
 * tear off into floating windows, dock back, and move the splitter panel as pages come and go.
 * Each test gets a fixture whose SetUp points the placement settings at a fresh temporary folder
 * and sets an 8-point application font, and TearDown puts both back with the terminating flag.
 * Tests read what closing or destroying a host wrote through TStdRegistry. Other suites open hosts
 * inside a QMdiArea, and DisplaySizeTest drives TBilderModule::SetComponents over three
 * Komponenten settings. Most steps call Settle, because layout and visibility changes take effect
 * only once queued events run.
 */
#include "DemoHostForm.h"

#include "core/PatientImageFacts.h"
#include "core/StdRegistry.h"
#include "framework/Bilder.h"
#include "framework/KeloDBGrids.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QPaintEvent>
#include <QTest>
#include <QStackedWidget>
#include <QBoxLayout>
#include <QTabBar>
#include <QToolBar>
#include <gtest/gtest.h>

#include "tests/support/CaseNames.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

namespace {

// Registry paths the tests read back: the host's own placement, and the Therapie dock form's
// placement below the host's pgcSeiten key.
const QString HostKey = QStringLiteral("Eigenschaften\\Demonstration");
const QString TherapieKey = QStringLiteral("Eigenschaften\\Demonstration\\pgcSeiten\\Therapie");

class DockingTest : public ::testing::Test
{
protected:
    // gtest builds a new fixture for each test, so SettingsFolder is new as well, and every test
    // starts with no stored placement unless it writes one itself.
    void SetUp() override
    {
        // Tests run side by side: each process keeps its own settings file.
        SetPlacementSettingsFile(SettingsFolder.filePath(QStringLiteral("Platzierung.ini")));
        // The font of the small display size, which the program sets at its
        // start, not the platform's own.
        FontBefore = QApplication::font();
        QFont Small = FontBefore;
        Small.setPointSize(8);
        QApplication::setFont(Small);
    }
    void TearDown() override
    {
        // Undoes the global changes that SetUp and AHostOpenWhenTheProgramEndsIsMarkedActive make,
        // so later tests in the same process do not inherit them.
        SetApplicationTerminating(false);
        SetPlacementSettingsFile(QString());
        QApplication::setFont(FontBefore);
    }

    // Removed with the fixture. It holds Platzierung.ini and, in DisplaySizeTest, Kelo.ini.
    QTemporaryDir SettingsFolder;
    QFont FontBefore;

    // Turning WA_DeleteOnClose off means a close never deletes the host, so the returned
    // unique_ptr remains its only owner and the host dies only when that pointer is reset or
    // leaves scope.
    static std::unique_ptr<TDemoHostForm> ShownHost()
    {
        auto Host = std::make_unique<TDemoHostForm>();
        Host->setAttribute(Qt::WA_DeleteOnClose, false);
        Host->show();
        Settle();
        return Host;
    }

    // Runs one pass of pending events. Where a layout takes several passes to spread, the tests
    // call this in a loop of 20.
    static void Settle() { QApplication::processEvents(); }

    static int PanelWidth(const TDemoHostForm &Host) { return Host.ControlPanel->width(); }

    // For hosts made with new and left with their own close behaviour. The QPointer turns null
    // only if the close, followed by a flush of deferred deletes, really destroyed the host. The
    // placement assertions that follow depend on that destruction having happened.
    static void CloseAndRelease(TDemoHostForm *Host)
    {
        QPointer<TDemoHostForm> Guard(Host);
        Host->show();
        Host->close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(Guard.isNull());
    }

    // Opens a fresh registry on the placement file at each call, so it sees whatever the last
    // close wrote. A missing key or value yields Default, and -99999 lets a test detect a value
    // that was never written.
    static int ReadInteger(const QString &Key, const QString &Name, int Default = -99999)
    {
        TStdRegistry Registry(PlacementSettingsFile());
        if (!Registry.OpenKey(Key, false))
            return Default;
        return Registry.ReadIntegerDef(Name, Default);
    }
};

TEST_F(DockingTest, DockFormsStartAsPagesOfTheirHost)
{
    auto Host = ShownHost();
    ASSERT_EQ(Host->Pages->count(), 2);
    EXPECT_EQ(Host->Pages->widget(0), Host->Befunde);
    EXPECT_EQ(Host->Pages->tabText(1), QStringLiteral("Therapie"));
    EXPECT_FALSE(Host->Befunde->Floating());
    EXPECT_EQ(Host->Befunde->HostForm(), Host.get());
    // A docked form's settings key is the host key, then pgcSeiten, then the form's name.
    EXPECT_EQ(Host->Befunde->SettingsKey(), QStringLiteral("Eigenschaften\\Demonstration\\pgcSeiten\\Befunde"));
    EXPECT_EQ(Host->DockForms().size(), 2);
}

// Paint events a widget receives.
class TPaintCounter : public QObject
{
public:
    // Filtering on the whole application sees events for every object. Only FWidget's paint events
    // are counted. The filter comes off on destruction, so a counter's scope bounds what it
    // counts.
    explicit TPaintCounter(QWidget *Widget) : FWidget(Widget) { qApp->installEventFilter(this); }
    ~TPaintCounter() override { qApp->removeEventFilter(this); }
    int Count = 0;
    QRect Painted;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        if (Watched == FWidget && Event->type() == QEvent::Paint) {
            ++Count;
            // Painted collects the union of every painted rectangle. It stays null if nothing was
            // painted.
            Painted |= static_cast<QPaintEvent *>(Event)->rect();
        }
        // Returning false lets each event reach its widget as usual.
        return false;
    }

private:
    QWidget *FWidget;
};

// A button enabled in a docked window's tool bar (the record's mail button
// follows each patient) repaints the button, not the whole page control: the
// control paints at most what lies beneath the tool bar.
TEST_F(DockingTest, AToolButtonEnabledInADockedWindowRepaintsTheButtonNotThePageControl)
{
    auto Host = ShownHost();
    Host->Pages->setCurrentWidget(Host->Befunde);
    auto *Leiste = new QToolBar(Host->Befunde);
    QAction *Senden = Leiste->addAction(QStringLiteral("Senden"));
    // Puts the tool bar above the form's other contents. The cast relies on Befunde having a box
    // layout.
    static_cast<QBoxLayout *>(Host->Befunde->layout())->insertWidget(0, Leiste);
    Leiste->show();
    // The paints caused by adding the tool bar happen before any counter exists, so they are not
    // counted.
    for (int Runde = 0; Runde < 20; ++Runde)
        Settle();
    QWidget *Knopf = Leiste->widgetForAction(Senden);
    ASSERT_NE(Knopf, nullptr);
    ASSERT_TRUE(Knopf->isVisible());
    // The button is disabled, enabled, then disabled again. New counters each round count only the
    // paints that follow that round's change.
    for (const bool Frei : {false, true, false}) {
        SCOPED_TRACE(Frei);
        TPaintCounter Seiten(Host->Pages);
        TPaintCounter Gedrueckt(Knopf);
        Senden->setEnabled(Frei);
        for (int Runde = 0; Runde < 20; ++Runde)
            Settle();
        EXPECT_EQ(Knopf->isEnabled(), Frei);
        EXPECT_GE(Gedrueckt.Count, 1);
        // The tool bar's rectangle in Pages coordinates. Every paint the page control receives
        // must fall inside it, or there must be none.
        const QRect Unter(Leiste->mapTo(Host->Pages, QPoint(0, 0)), Leiste->size());
        EXPECT_TRUE(Unter.contains(Seiten.Painted) || Seiten.Painted.isNull())
            << Seiten.Painted.width() << "x" << Seiten.Painted.height() << " painted, the tool bar is " << Unter.width()
            << "x" << Unter.height();
    }
}

// What changes the page control's layout still lays it out: a tab bar that
// grows pushes the pages down.
TEST_F(DockingTest, ATallerTabBarStillPushesThePagesDown)
{
    auto Host = ShownHost();
    for (int Runde = 0; Runde < 20; ++Runde)
        Settle();
    QTabBar *Leiste = Host->Pages->tabBar();
    // QTabWidget's internal stack of pages, found by the object name Qt gives it.
    auto *Seiten = Host->Pages->findChild<QStackedWidget *>(QStringLiteral("qt_tabwidget_stackedwidget"));
    ASSERT_NE(Seiten, nullptr);
    const int Vorher = Leiste->height();
    QFont Gross = Leiste->font();
    Gross.setPointSize(Gross.pointSize() * 3);
    Leiste->setFont(Gross);
    for (int Runde = 0; Runde < 20; ++Runde)
        Settle();
    EXPECT_GT(Leiste->height(), Vorher);
    // After the bar grows, the pages' top edge must lie at or below the bar's bottom edge.
    EXPECT_GE(Seiten->geometry().top(), Leiste->geometry().bottom());
}

TEST_F(DockingTest, ADockedFormsCaptionIsItsTabText)
{
    auto Host = ShownHost();
    Host->Befunde->SetStoredCaption(QStringLiteral("Befunde und Fragebögen"));
    EXPECT_EQ(Host->Pages->tabText(0), QStringLiteral("Befunde und Fragebögen"));
}

TEST_F(DockingTest, SplitterWithoutStoredPositionIsPlacedAt205)
{
    auto Host = ShownHost();
    // The fresh settings folder guarantees there is no stored split position here.
    EXPECT_EQ(GetSplitterPosition(Host->Splitter), 205);
    EXPECT_EQ(PanelWidth(*Host), 205);
}

TEST_F(DockingTest, TearingOffTheLastPageWidensThePanelAndDockingBackNarrowsIt)
{
    auto Host = ShownHost();
    const int W = Host->width();
    Host->Befunde->ManualFloat(QRect(700, 40, 320, 300));
    Settle();
    // With one page still docked, the panel keeps its 205 width.
    EXPECT_EQ(PanelWidth(*Host), 205) << "one page is left";
    Host->Therapie->ManualFloat(QRect(700, 360, 320, 300));
    Settle();
    EXPECT_EQ(Host->Pages->count(), 0);
    EXPECT_TRUE(Host->Therapie->Floating());
    EXPECT_TRUE(Host->Therapie->isVisible());
    // Once no pages remain, the panel takes the host's width less 48.
    EXPECT_EQ(PanelWidth(*Host), W - 48);

    EXPECT_TRUE(Host->Therapie->ManualDock());
    Settle();
    EXPECT_FALSE(Host->Therapie->Floating());
    // Docking back selects the page that returned and restores the 205 width.
    EXPECT_EQ(Host->Pages->currentWidget(), Host->Therapie);
    EXPECT_EQ(PanelWidth(*Host), 205);
}

TEST_F(DockingTest, HostResizeKeepsRoomForThePages)
{
    auto Host = ShownHost();
    Host->resize(230, 409);
    Settle();
    // 230 wide leaves room for a panel of only 182 (230 − 48). Widening the host to 800 afterwards
    // keeps 182, so the panel does not grow back.
    EXPECT_EQ(PanelWidth(*Host), 230 - 48) << "narrower than panel + 48";
    Host->resize(800, 409);
    Settle();
    EXPECT_EQ(PanelWidth(*Host), 182) << "a wider form keeps the panel's width";
}

TEST_F(DockingTest, ClosingAFloatingDockFormDocksItBackAndClosingADockedOneClosesIt)
{
    auto Host = ShownHost();
    Host->Therapie->ManualFloat(QRect(700, 40, 320, 300));
    Settle();
    // Closing a floating form is refused (close returns false). Instead the form docks back at its
    // former index and drops the " – schwebend" suffix from its title.
    EXPECT_FALSE(Host->Therapie->close());
    EXPECT_FALSE(Host->Therapie->Floating());
    EXPECT_EQ(Host->Pages->indexOf(Host->Therapie), 1);
    EXPECT_EQ(Host->Therapie->windowTitle(), QStringLiteral("Therapie")) << "the base caption returns";
    EXPECT_TRUE(Host->Therapie->isVisible());

    // Closing a docked form is accepted and removes its page.
    EXPECT_TRUE(Host->Befunde->close());
    EXPECT_EQ(Host->Pages->indexOf(Host->Befunde), -1);
    EXPECT_EQ(Host->Pages->count(), 1);
}

TEST_F(DockingTest, DoubleClickOnATabTearsItOff)
{
    auto Host = ShownHost();
    THostTabBar *Bar = Host->Pages->HostTabBar();
    // Tab 1 is Therapie. After it is torn off, Befunde is still tab 0 for the second double click.
    QTest::mouseDClick(Bar, Qt::LeftButton, {}, Bar->tabRect(1).center());
    Settle();
    EXPECT_TRUE(Host->Therapie->Floating());
    EXPECT_EQ(Host->Therapie->windowTitle(), QStringLiteral("Therapie – schwebend"));
    // A torn-off page takes its undocked size.
    Host->Befunde->SetUndockedSize(QSize(386, 350));
    QTest::mouseDClick(Bar, Qt::LeftButton, {}, Bar->tabRect(0).center());
    Settle();
    EXPECT_TRUE(Host->Befunde->Floating());
    EXPECT_EQ(Host->Befunde->size(), QSize(386, 350));
}

TEST_F(DockingTest, APageControlTakesOnlyItsOwnDockForms)
{
    auto Host = ShownHost();
    THostPageControl Foreign;
    // Stranger is built with Foreign as its third argument. Host->Pages refuses it and keeps its
    // two pages, while Foreign takes it.
    TDemoDockForm Stranger(nullptr, QStringLiteral("Fremd"), &Foreign, nullptr);
    EXPECT_FALSE(Host->Pages->DockDrop(&Stranger));
    EXPECT_EQ(Host->Pages->count(), 2);
    EXPECT_TRUE(Foreign.DockDrop(&Stranger));
}

TEST_F(DockingTest, HidingMinimisingAndShowingTheHostTakesFloatingFormsAlong)
{
    auto Host = ShownHost();
    Host->Therapie->ManualFloat(QRect(700, 40, 320, 300));
    Settle();
    Host->hide();
    // Hide and show carry the floating form along at once, without Settle. Minimise and restore
    // need Settle before the check.
    EXPECT_FALSE(Host->Therapie->isVisible());
    Host->show();
    EXPECT_TRUE(Host->Therapie->isVisible());
    Host->setWindowState(Qt::WindowMinimized);
    Settle();
    EXPECT_FALSE(Host->Therapie->isVisible());
    Host->setWindowState(Qt::WindowNoState);
    Settle();
    EXPECT_TRUE(Host->Therapie->isVisible());
}

TEST_F(DockingTest, PlacementIsStoredOnCloseAndRestoredOnCreation)
{
    {
        // This host is made with new, so CloseAndRelease can check that closing it destroyed it
        // and wrote its placement.
        auto *Host = new TDemoHostForm;
        Host->show();
        Settle();
        Host->move(120, 80);
        Host->resize(700, 450);
        SetSplitterPosition(Host->Splitter, 240);
        Host->SetAutoscale(true);
        Host->Therapie->ManualFloat(QRect(750, 60, 330, 310));
        Settle();
        CloseAndRelease(Host);
    }
    // The host's placement is stored under the value names Links, Oben, Breite, Hoehe and Status,
    // and the split position under splSeiten_Splitposition.
    EXPECT_EQ(ReadInteger(HostKey, QStringLiteral("Links")), 120);
    EXPECT_EQ(ReadInteger(HostKey, QStringLiteral("Oben")), 80);
    EXPECT_EQ(ReadInteger(HostKey, QStringLiteral("Breite")), 700);
    EXPECT_EQ(ReadInteger(HostKey, QStringLiteral("Hoehe")), 450);
    EXPECT_EQ(ReadInteger(HostKey, QStringLiteral("Status")), 0);
    EXPECT_EQ(ReadInteger(HostKey, QStringLiteral("splSeiten_Splitposition")), 240);
    EXPECT_EQ(ReadInteger(HostKey, QStringLiteral("Aktiv")), -99999) << "only when the program ends";
    // The floating Therapie form stores its own rectangle under TherapieKey, with Plazierbar set
    // true.
    EXPECT_EQ(ReadInteger(TherapieKey, QStringLiteral("Links")), 750);
    EXPECT_EQ(ReadInteger(TherapieKey, QStringLiteral("Breite")), 330);
    TStdRegistry Registry(PlacementSettingsFile());
    ASSERT_TRUE(Registry.OpenKey(TherapieKey, false));
    EXPECT_TRUE(Registry.ReadBoolDef(QStringLiteral("Plazierbar"), false));
    ASSERT_TRUE(Registry.OpenKey(HostKey, false));
    EXPECT_TRUE(Registry.ReadBoolDef(QStringLiteral("Autoskalieren"), false));

    // A second host reads everything back: its geometry, autoscale, the split position, and
    // Therapie floating at its stored rectangle.
    auto Host = ShownHost();
    EXPECT_EQ(Host->pos(), QPoint(120, 80));
    EXPECT_EQ(Host->size(), QSize(700, 450));
    EXPECT_TRUE(Host->Autoscale());
    EXPECT_EQ(GetSplitterPosition(Host->Splitter), 240);
    EXPECT_TRUE(Host->Therapie->Floating());
    EXPECT_EQ(Host->Therapie->pos(), QPoint(750, 60));
    EXPECT_EQ(Host->Therapie->size(), QSize(330, 310));
    EXPECT_FALSE(Host->Befunde->Floating());
    // Floated counts DoFloated notifications. It must be at least 1 even though the form was
    // created floating rather than torn off.
    EXPECT_GE(Host->Therapie->Floated, 1) << "a form loaded floating hears DoFloated";
}

TEST_F(DockingTest, AMaximisedHostKeepsItsLastSavedGeometry)
{
    {
        auto *Host = new TDemoHostForm;
        Host->show();
        // The first session stores a normal placement of (30, 40, 660 × 420).
        Host->move(30, 40);
        Host->resize(660, 420);
        CloseAndRelease(Host);
    }
    {
        auto *Host = new TDemoHostForm;
        // The second session is maximised. The values below still come from the first session,
        // while Status and the split position come from this one.
        Host->showMaximized();
        Settle();
        SetSplitterPosition(Host->Splitter, 300);
        CloseAndRelease(Host);
    }
    EXPECT_EQ(ReadInteger(HostKey, QStringLiteral("Links")), 30);
    EXPECT_EQ(ReadInteger(HostKey, QStringLiteral("Oben")), 40);
    EXPECT_EQ(ReadInteger(HostKey, QStringLiteral("Breite")), 660);
    EXPECT_EQ(ReadInteger(HostKey, QStringLiteral("Hoehe")), 420);
    // It comes back maximised, over the normal placement kept for later.
    EXPECT_EQ(ReadInteger(HostKey, QStringLiteral("Status")), 2);
    EXPECT_EQ(ReadInteger(HostKey, QStringLiteral("splSeiten_Splitposition")), 300) << "splitters are always saved";
}

// A module window in the main window's document area, as the main window opens it.
class DocumentAreaPlacement : public DockingTest
{
protected:
    // The area is shown at 1000 × 700 before any module window opens, so sub-window placement is
    // judged against a visible viewport.
    void SetUp() override
    {
        DockingTest::SetUp();
        Area.resize(1000, 700);
        Area.show();
    }

    // addSubWindow wraps the host in a QMdiSubWindow that the area owns.
    QMdiSubWindow *Open()
    {
        auto *Host = new TDemoHostForm;
        QMdiSubWindow *Sub = Area.addSubWindow(Host);
        Sub->show();
        Settle();
        return Sub;
    }

    void CloseAll()
    {
        Area.closeAllSubWindows();
        // Flushing deferred deletes destroys the closed hosts, so their placement is written
        // before the next Open reads it.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QMdiArea Area;
};

TEST_F(DocumentAreaPlacement, AModuleWindowOpensMaximisedTheFirstTimeAndComesBackAsItWasLeft)
{
    QMdiSubWindow *First = Open();
    // With no stored placement, the window opens maximised.
    EXPECT_TRUE(First->isMaximized()) << "the first time it shows its whole work";
    First->showNormal();
    First->setGeometry(40, 30, 600, 450);
    CloseAll();

    QMdiSubWindow *Again = Open();
    EXPECT_FALSE(Again->isMaximized());
    // The normal geometry set before closing comes back exactly.
    EXPECT_EQ(Again->geometry(), QRect(40, 30, 600, 450));
    Again->showMaximized();
    CloseAll();

    // A window left maximised comes back maximised.
    EXPECT_TRUE(Open()->isMaximized()) << "left maximised, back maximised";
    CloseAll();
}

TEST_F(DocumentAreaPlacement, AStoredPlacementIsKeptInsideTheAreaAndNeverSmallerThanTheControls)
{
    {
        // The block ends the registry object before Open reads the file. The stored values place
        // the window far outside the 1000 × 700 area at a 20 × 10 size.
        TStdRegistry Registry(PlacementSettingsFile());
        Registry.OpenKey(HostKey, true);
        // Left on a larger screen, and shrunk to a sliver.
        Registry.WriteInteger(QStringLiteral("Links"), 2500);
        Registry.WriteInteger(QStringLiteral("Oben"), 1800);
        Registry.WriteInteger(QStringLiteral("Breite"), 20);
        Registry.WriteInteger(QStringLiteral("Hoehe"), 10);
        Registry.WriteInteger(QStringLiteral("Status"), 0);
    }
    QMdiSubWindow *Sub = Open();
    EXPECT_FALSE(Sub->isMaximized());
    // The window must be moved fully inside the viewport and enlarged to at least its minimum size
    // hint.
    EXPECT_TRUE(QRect(QPoint(0, 0), Area.viewport()->size()).contains(Sub->geometry()))
        << Sub->geometry().x() << "," << Sub->geometry().y() << " " << Sub->width() << "x" << Sub->height();
    EXPECT_GE(Sub->width(), Sub->minimumSizeHint().width());
    EXPECT_GE(Sub->height(), Sub->minimumSizeHint().height());
    CloseAll();
}

TEST_F(DockingTest, AHostOpenWhenTheProgramEndsIsMarkedActive)
{
    auto Host = ShownHost();
    SetApplicationTerminating(true);
    Host.reset();
    TStdRegistry Registry(PlacementSettingsFile());
    ASSERT_TRUE(Registry.OpenKey(HostKey, false));
    EXPECT_TRUE(Registry.ReadBoolDef(QStringLiteral("Aktiv"), false));
    // The host was never resized, so it stores the default width of 637.
    EXPECT_EQ(Registry.ReadIntegerDef(QStringLiteral("Breite"), 0), 637);
}

TEST_F(DockingTest, NewHostHasTheDefaultSize)
{
    TDemoHostForm Host;
    // The default size applies before the host is shown. It equals the expected size for
    // Komponenten 1.
    EXPECT_EQ(Host.size(), QSize(637, 409));
}

// No practice data: the demonstration shows no patients.
class TNoPatientFacts : public IPatientImageFacts
{
public:
    // References always returns 0, and PatientGeschlecht returns nullopt for every argument.
    int References(int, int) const override { return 0; }
    std::optional<int> PatientGeschlecht(int) const override { return std::nullopt; }
};

// One row per Komponenten setting, holding the expected host size, font point size, panel width,
// undocked size and icon size.
struct TDisplaySize
{
    int Komponenten;
    QSize Size;
    int FontSize;
    int PanelWidth;
    QSize UndockedSize;
    int IconSize;
};

// Names each parameter by its Komponenten value in gtest output.
void PrintTo(const TDisplaySize &Display, std::ostream *Stream) { *Stream << "Komponenten " << Display.Komponenten; }

// The image module reads the display size from a settings file of the test's own.
class DisplaySizeTest : public DockingTest, public ::testing::WithParamInterface<TDisplaySize>
{
protected:
    // Writes the parameter's Komponenten into the test's own Kelo.ini before TBilderModule is
    // built from those settings. Facts is declared before Bilder, so it outlives the module that
    // points at it.
    void SetUp() override
    {
        DockingTest::SetUp();
        TStdRegistry Settings(SettingsFolder.filePath(QStringLiteral("Kelo.ini")));
        ASSERT_TRUE(Settings.OpenKey(QStringLiteral("Voreinstellungen\\Tipps und Darstellung"), true));
        Settings.WriteInteger(QStringLiteral("Komponenten"), GetParam().Komponenten);
        Bilder = std::make_unique<TBilderModule>(&Facts, Settings);
    }

    TNoPatientFacts Facts;
    std::unique_ptr<TBilderModule> Bilder;
};

TEST_P(DisplaySizeTest, HostWindowTakesTheDisplaySize)
{
    const TDisplaySize &Display = GetParam();
    auto Host = ShownHost();
    Host->Pages->setCurrentWidget(Host->Befunde);
    Bilder->SetComponents(Host.get(), 8);
    Settle();
    EXPECT_EQ(Host->size(), Display.Size);
    EXPECT_EQ(Host->Befunde->font().pointSize(), Display.FontSize);
    EXPECT_EQ(Host->Tree->font().pointSize(), Display.FontSize);
    EXPECT_EQ(PanelWidth(*Host), Display.PanelWidth);
    EXPECT_EQ(Host->Pages->PanelWidth(), Display.PanelWidth);
    // Docked forms keep the size for their next tear-off.
    EXPECT_EQ(Host->Befunde->UndockedSize(), Display.UndockedSize);
    EXPECT_EQ(Host->Therapie->UndockedSize(), Display.UndockedSize);
    // The fields keep their design proportions at the display's magnification.
    auto *Edit = Host->Befunde->findChild<QWidget *>(QStringLiteral("edDatum"));
    ASSERT_NE(Edit, nullptr);
    const double Magnification = Bilder->Magnification();
    EXPECT_DOUBLE_EQ(Host->Befunde->MinimumScale(), Magnification);
    // edDatum is designed at x 100, width 270, in a 386-wide panel. The x scale is the larger of
    // the panel's width ratio and the magnification. If the panel is 386 wide and the
    // magnification is at most 1, the scale is 1, giving x 100 and width 270.
    const double XScale = std::max(Host->Befunde->Panel->width() / 386.0, Magnification);
    // Positions round to nearest, while widths round up. The 1e-9 keeps an exact product such as
    // 270.0 from being pushed up by floating-point error.
    EXPECT_EQ(Edit->x(), static_cast<int>(std::nearbyint(100 * XScale)));
    EXPECT_EQ(Edit->width(), static_cast<int>(std::ceil(270 * XScale - 1e-9)));
    // The height follows the module's own scaling of 24, not the panel's width.
    EXPECT_EQ(Edit->height(), Bilder->Scaled(24));
}

TEST_P(DisplaySizeTest, ViewsAndToolBarShowPicturesOfTheDisplaySize)
{
    const TDisplaySize &Display = GetParam();
    auto Host = ShownHost();
    Bilder->SetComponents(Host.get(), 8);
    Settle();
    const TPngImageList &View = Bilder->ViewImages();
    // The tree and the list share the module's view image list, and their icon size follows the
    // display.
    EXPECT_EQ(Host->Tree->ImageList(), &View);
    EXPECT_EQ(Host->Tree->iconSize(), QSize(Display.IconSize, Display.IconSize));
    EXPECT_EQ(Host->List->ImageList(), &View);
    EXPECT_EQ(Host->List->iconSize(), QSize(Display.IconSize, Display.IconSize));
    // Every node shows its image index's picture from the new list.
    QTreeWidgetItem *Group = Host->Tree->topLevelItem(0);
    ASSERT_NE(Group, nullptr);
    ASSERT_GT(Group->childCount(), 0);
    // Equal cache keys show that each item's icon was taken again from the new list by its image
    // index.
    EXPECT_EQ(Group->icon(0).cacheKey(), View.Icon(TDemoHostForm::GroupImage).cacheKey());
    EXPECT_EQ(Group->child(0)->icon(0).cacheKey(), View.Icon(TDemoHostForm::TermImage).cacheKey());
    EXPECT_EQ(Host->List->topLevelItem(0)->icon(0).cacheKey(), View.Icon(TDemoHostForm::TermImage).cacheKey());

    const TPngImageList &Action = Bilder->ActionImages();
    EXPECT_EQ(Host->Tools->ButtonImages(), &Action);
    EXPECT_EQ(Host->Tools->iconSize(), QSize(Display.IconSize, Display.IconSize));
    const QList<QAction *> Actions = Host->Tools->actions();
    ASSERT_EQ(Actions.size(), 2);
    // Action i shows picture i of the action list, and each tool button takes the module's button
    // size.
    for (int Index = 0; Index < Actions.size(); ++Index) {
        EXPECT_EQ(Actions[Index]->icon().cacheKey(), Action.Icon(Index).cacheKey());
        QWidget *Button = Host->Tools->widgetForAction(Actions[Index]);
        ASSERT_NE(Button, nullptr);
        EXPECT_EQ(Button->size(), QSize(Bilder->ButtonWidth(), Bilder->ButtonHeight()));
    }
}

TEST_P(DisplaySizeTest, FloatingDockFormTakesItsSizeAtOnce)
{
    const TDisplaySize &Display = GetParam();
    auto Host = ShownHost();
    Host->Therapie->ManualFloat(QRect(QPoint(40, 40), QSize(300, 200)));
    Settle();
    ASSERT_TRUE(Host->Therapie->Floating());
    Bilder->SetComponents(Host.get(), 8);
    Settle();
    // A form already floating takes the display's undocked size and font straight away.
    EXPECT_EQ(Host->Therapie->size(), Display.UndockedSize);
    EXPECT_EQ(Host->Therapie->font().pointSize(), Display.FontSize);
}

TEST_P(DisplaySizeTest, ControlBarLaysOutAfterTheWholeWindow)
{
    const TDisplaySize &Display = GetParam();
    auto Host = ShownHost();
    QSize ButtonSizeSeen;
    int Calls = 0;
    // The callback records the button size at the moment the bar is resized. No Settle follows
    // SetComponents, so the resize must happen inside that call, after the tool buttons are sized.
    Host->Bar->OnResize = [&](THostControlBar *) {
        ++Calls;
        ButtonSizeSeen = Host->Tools->ButtonSize();
    };
    Bilder->SetComponents(Host.get(), 8);
    EXPECT_GE(Calls, 1);
    EXPECT_EQ(ButtonSizeSeen, QSize(Bilder->ButtonWidth(), Bilder->ButtonHeight()));
    EXPECT_EQ(Host->size(), Display.Size);
}

TEST_P(DisplaySizeTest, WithoutPagesThePanelFillsTheHostAndKeepsItsWidthForLater)
{
    const TDisplaySize &Display = GetParam();
    auto Host = ShownHost();
    Host->Befunde->ManualFloat(QRect(QPoint(40, 40), QSize(300, 200)));
    Host->Therapie->ManualFloat(QRect(QPoint(80, 80), QSize(300, 200)));
    Settle();
    ASSERT_EQ(Host->Pages->count(), 0);
    Bilder->SetComponents(Host.get(), 8);
    Settle();
    // With no pages the panel fills the host less PageSpace, while Pages still remembers the
    // display's panel width.
    EXPECT_EQ(PanelWidth(*Host), Display.Size.width() - THostPageControl::PageSpace);
    EXPECT_EQ(Host->Pages->PanelWidth(), Display.PanelWidth);
    // Docking back narrows the panel to the remembered width.
    ASSERT_TRUE(Host->Befunde->ManualDock());
    Settle();
    EXPECT_EQ(PanelWidth(*Host), Display.PanelWidth);
}

TEST_P(DisplaySizeTest, DataGridScalesOnlyItsTitles)
{
    const TDisplaySize &Display = GetParam();
    TKeloForm Form(nullptr, QStringLiteral("Tabelle"));
    auto *Grid = new TKeloDBGrid(&Form);
    QFont Font = Grid->font();
    Font.setPointSize(9);
    Grid->setFont(Font);
    auto *Label = new QLabel(QStringLiteral("Summe"), &Form);
    // The grid is a child of the form directly and keeps its 9-point font. Its header and the
    // sibling label take the display font.
    Bilder->SetComponents(&Form, 8);
    EXPECT_EQ(Grid->font().pointSize(), 9);
    EXPECT_EQ(Grid->horizontalHeader()->font().pointSize(), Display.FontSize);
    EXPECT_EQ(Label->font().pointSize(), Display.FontSize);
}

TEST_P(DisplaySizeTest, DemonstrationShowsEveryPartWhole)
{
    const TDisplaySize &Display = GetParam();
    auto Host = ShownHost();
    Host->Pages->setCurrentWidget(Host->Befunde);
    Bilder->SetComponents(Host.get(), 8);
    Settle();
    // The picture goes to KELO_TEST_TMP if that is set, otherwise to the system temporary folder,
    // with one file per Komponenten value.
    const QString Folder = qEnvironmentVariable("KELO_TEST_TMP", QDir::tempPath());
    QDir().mkpath(Folder);
    const QString File = QDir(Folder).filePath(QStringLiteral("Demonstration_%1.png").arg(Display.Komponenten));
    const QImage Picture = Host->grab().toImage();
    EXPECT_EQ(Picture.size(), Display.Size);
    // The page, the bar and the shown dock form lie whole inside the window,
    // and the page shows the findings.
    for (QWidget *Part : {static_cast<QWidget *>(Host->Pages), static_cast<QWidget *>(Host->Bar),
                          static_cast<QWidget *>(Host->Befunde)}) {
        ASSERT_NE(Part, nullptr);
        EXPECT_TRUE(Part->isVisible()) << Part->objectName().toStdString();
        const QRect Placed(Part->mapTo(Host.get(), QPoint(0, 0)), Part->size());
        EXPECT_TRUE(Host->rect().contains(Placed)) << Part->objectName().toStdString() << " is cut off";
        EXPECT_GT(Placed.width(), 0);
        EXPECT_GT(Placed.height(), 0);
    }
    EXPECT_EQ(Host->Pages->currentWidget(), Host->Befunde);
    Picture.save(File);
}

// Three display sizes. KeloTest::PrintedName builds the test names from the parameters.
INSTANTIATE_TEST_SUITE_P(Sizes, DisplaySizeTest,
                         ::testing::Values(TDisplaySize{1, {637, 409}, 8, 205, {386, 350}, 16},
                                           TDisplaySize{2, {859, 552}, 11, 277, {521, 472}, 24},
                                           TDisplaySize{3, {1081, 694}, 14, 348, {655, 594}, 32}), KeloTest::PrintedName());

} // namespace
