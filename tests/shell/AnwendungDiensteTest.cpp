// The services later parts of the program plug into the main window: the
// modal dialogs of the extras menu, the catalog loaders, the patient dialog,
// the context help, the search dialog of the active window.

#include "core/DatabaseError.h"
#include "core/StdRegistry.h"
#include "framework/Bilder.h"
#include "framework/KeloDialogs.h"
#include "framework/KeloDockSites.h"
#include "framework/KeloMdi.h"
#include "framework/Navigator.h"
#include "shell/Anwendung.h"
#include "tests/framework/DemoHostForm.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

#include "tests/support/CaseNames.h"

#include <ostream>

namespace {

// Calls OnClose when the watched window is asked to close.
class TCloseLogger : public QObject
{
public:
    // The logger is parented to the object it watches, so it is destroyed together with that
    // window and never outlives the callback's target.
    TCloseLogger(QObject *Parent, std::function<void()> OnClose) : QObject(Parent), FOnClose(std::move(OnClose)) {}
    // The callback fires on every close request the watched object receives, even one that is
    // later ignored. Returning false passes the event on, so the window still closes normally and
    // other handlers still see it.
    bool eventFilter(QObject *, QEvent *Event) override
    {
        if (Event->type() == QEvent::Close)
            FOnClose();
        return false;
    }

private:
    std::function<void()> FOnClose;
};

// Each test gets a fresh temporary directory whose Kelo.ini receives the window placements and
// options the frame stores. The directory is removed with the fixture, so nothing stored by one
// test reaches another.
class AnwendungDienste : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        // This must run before any TfmAnwendung is built, because the restart tests expect a
        // second frame to read back what the first one wrote into this same file.
        SetPlacementSettingsFile(Dir.filePath(QStringLiteral("Kelo.ini")));
    }
    void TearDown() override
    {
        // Clearing the placement file stops later tests from writing into a directory that is
        // about to disappear. The restart tests clear the terminating flag themselves before
        // building a second frame after closing the first, and resetting it here keeps the next
        // test from starting in that state.
        SetPlacementSettingsFile(QString());
        SetApplicationTerminating(false);
    }

    // A module window that writes what happens to it into Log.
    TfmAnwendung::TModulFactory Module(const QString &Name)
    {
        // Name is captured by value, so the factory stays valid after Module returns. Each call
        // logs "open", wraps a label in a new MDI subwindow, logs "closed" when that subwindow is
        // asked to close, and returns the inner label rather than the subwindow.
        return [this, Name](TfmAnwendung &Main) -> QWidget * {
            Log << QStringLiteral("open ") + Name;
            auto *Window = new QLabel(Name);
            QMdiSubWindow *Sub = Main.mdiArea()->addSubWindow(Window);
            // Filtering on the subwindow rather than the label is what makes the reverse-order
            // test see "closed" entries when the frame closes module windows.
            Sub->installEventFilter(new TCloseLogger(Sub, [this, Name] { Log << QStringLiteral("closed ") + Name; }));
            Sub->show();
            // The frame receives the content widget; tests that need the frame around it reach it
            // through parentWidget().
            return Window;
        };
    }
    // All four callbacks only log, so the order in which the frame stops and restarts the catalog
    // loaders and the patient dialog around a reconnect can be compared as a plain string list.
    void WireServices(TfmAnwendung &Frame)
    {
        Frame.SetCatalogLoaders([this] { Log << QStringLiteral("start catalogs"); },
                                [this] { Log << QStringLiteral("stop catalogs"); });
        Frame.SetPatientDialog([this] { Log << QStringLiteral("create patient dialog"); },
                               [this] { Log << QStringLiteral("release patient dialog"); });
    }
    // The value is read from inside the options callback to capture the tool bar's state while the
    // dialog is modal.
    static bool ToolBarEnabledNow(TfmAnwendung &Frame) { return Frame.toolBar()->isEnabled(); }

    QTemporaryDir Dir;
    // Shared by the module factories, the service callbacks and the close loggers; tests clear it
    // to compare only the steps they provoke.
    QStringList Log;
};

// A dialog that closes itself as soon as it shows, so exec() returns.
class TSelfClosingDialog : public QDialog
{
public:
    // Optional hook run once while the dialog is on screen, so a test can sample state that only
    // holds during the modal loop.
    std::function<void()> WhileShown;

protected:
    void showEvent(QShowEvent *Event) override
    {
        QDialog::showEvent(Event);
        // A zero timer posts the call to the event loop that exec() runs. The hook therefore sees
        // the state while the dialog is open, and accept() then makes exec() return Accepted
        // without user input.
        QTimer::singleShot(0, this, [this] {
            if (WhileShown)
                WhileShown();
            accept();
        });
    }
};

// Receives the help page message.
class THelpPage : public QWidget, public TMessageHandler
{
public:
    using QWidget::QWidget;
    // Each message is recorded with its parameters, and 1 is returned as the result. The help test
    // expects exactly one recorded message.
    LRESULT WindowMessage(unsigned Msg, WPARAM WParam, LPARAM LParam) override
    {
        Received.push_back({Msg, WParam, LParam});
        return 1;
    }
    struct TReceivedMessage
    {
        unsigned Msg;
        WPARAM WParam;
        LPARAM LParam;
    };
    std::vector<TReceivedMessage> Received;
};

} // namespace

// Frame(false) is a frame without databases. The options action stays disabled until an options
// dialog is registered; after that it works offline while modules stay disabled and no service is
// started.
TEST_F(AnwendungDienste, OptionsStayReachableWithoutDatabasesAndConnectAfterwards)
{
    TfmAnwendung Frame(false);
    WireServices(Frame);
    Frame.RegisterModule(TModul::Terminkalender, &QLabel::staticMetaObject, Module(QStringLiteral("Kalender")));
    Frame.show();
    QAction *Optionen = Frame.action(QStringLiteral("actOptionen"));
    EXPECT_FALSE(Optionen->isEnabled()) << "no options dialog yet";
    bool ToolBarDuringDialog = true;
    // Returning true as the first field of TOptionenErgebnis makes the frame reconnect after the
    // dialog, as the expected log shows.
    Frame.RegisterOptions(&QDialog::staticMetaObject, [&](QWidget *Parent) {
        EXPECT_EQ(Parent, &Frame);
        // Without databases the dialog opens on the page of their paths.
        EXPECT_EQ(Frame.OptionenStartseite(), QStringLiteral("Datenbanken"));
        ToolBarDuringDialog = ToolBarEnabledNow(Frame);
        Log << QStringLiteral("options");
        return TOptionenErgebnis{true, false};
    });
    Frame.SetConnectDBs([this] {
        Log << QStringLiteral("connect");
        return true;
    });
    EXPECT_TRUE(Optionen->isEnabled());
    EXPECT_FALSE(Frame.moduleAction(TModul::Terminkalender)->isEnabled());
    EXPECT_TRUE(Log.isEmpty()) << "nothing starts without databases";

    Optionen->trigger();
    // The tool bar is disabled while the dialog runs and enabled again afterwards, so no second
    // command can start during a modal dialog.
    EXPECT_FALSE(ToolBarDuringDialog);
    EXPECT_TRUE(Frame.toolBar()->isEnabled());
    EXPECT_TRUE(Optionen->isEnabled());
    EXPECT_TRUE(Frame.connected());
    // The start page applies only to the offline case; once connected, it is empty again.
    EXPECT_EQ(Frame.OptionenStartseite(), QString());
    EXPECT_TRUE(Frame.moduleAction(TModul::Terminkalender)->isEnabled());
    EXPECT_TRUE(Frame.menuBar()->findChild<QMenu *>(QStringLiteral("mnuFenster"))->isEnabled());
    // Services go down in the reverse of the order they come up. Catalogs stop before the patient
    // dialog is released, connect runs, then the patient dialog is created before catalogs start
    // again.
    EXPECT_EQ(Log, (QStringList{QStringLiteral("options"), QStringLiteral("stop catalogs"),
                                QStringLiteral("release patient dialog"), QStringLiteral("connect"),
                                QStringLiteral("create patient dialog"), QStringLiteral("start catalogs")}));
}

// Only Kalender and Rechnungen are opened; Theorie is registered but never opened, so it must not
// appear in the log at all.
TEST_F(AnwendungDienste, ChangedDatabasesCloseInReverseOrderAndReopenWhatWasOpen)
{
    TfmAnwendung Frame(true);
    WireServices(Frame);
    Frame.RegisterModule(TModul::Terminkalender, &QLabel::staticMetaObject, Module(QStringLiteral("Kalender")));
    Frame.RegisterModule(TModul::Rechnungswesen, &QLineEdit::staticMetaObject, Module(QStringLiteral("Rechnungen")));
    Frame.RegisterModule(TModul::Theorie, &QWidget::staticMetaObject, Module(QStringLiteral("Theorie")));
    Frame.RegisterOptions(&QDialog::staticMetaObject, [](QWidget *) { return TOptionenErgebnis{true, false}; });
    Frame.SetConnectDBs([this] {
        Log << QStringLiteral("connect");
        return true;
    });
    Frame.show();
    Frame.OpenModul(TModul::Terminkalender);
    Frame.OpenModul(TModul::Rechnungswesen);
    // Clearing the log drops the "open" entries of the setup, so the comparison covers only the
    // reconnect sequence.
    Log.clear();
    // The navigator and the options dialog name their classes in WM_OPENMODULE.
    SendMessage(&Frame, WM_OPENMODULE, reinterpret_cast<WPARAM>(&QDialog::staticMetaObject), 0);
    // Rechnungen was opened last and closes first; after the reconnect both reopen in their
    // original order, Kalender then Rechnungen. The windows close after catalogs stop and before
    // the patient dialog is released, and reopen only after catalogs restart.
    EXPECT_EQ(Log, (QStringList{QStringLiteral("stop catalogs"), QStringLiteral("closed Rechnungen"),
                                QStringLiteral("closed Kalender"), QStringLiteral("release patient dialog"),
                                QStringLiteral("connect"), QStringLiteral("create patient dialog"),
                                QStringLiteral("start catalogs"), QStringLiteral("open Kalender"),
                                QStringLiteral("open Rechnungen")}));
}

TEST_F(AnwendungDienste, OptionsReadBackToolBarAndTipsAndApplyTheDisplaySize)
{
    // The picture module is constructed so that ButtonWidth() reports the width the frame applies
    // for the chosen display size.
    TBilderModule Bilder(nullptr);
    TfmAnwendung Frame(true);
    Frame.show();
    // The callback plays the options dialog: it reads and rewrites the same settings file the
    // frame uses under the key "Voreinstellungen\\Tipps und Darstellung".
    Frame.RegisterOptions(&QDialog::staticMetaObject, [](QWidget *) {
        TStdRegistry Registry(PlacementSettingsFile());
        Registry.OpenKey(QStringLiteral("Voreinstellungen\\Tipps und Darstellung"), true);
        // The dialog saw the tool bar's state stored before it opened.
        EXPECT_TRUE(Registry.ReadBoolDef(QStringLiteral("Symbolleiste"), false));
        Registry.WriteBool(QStringLiteral("Symbolleiste"), false);
        Registry.WriteBool(QStringLiteral("Screentipps"), false);
        Registry.WriteInteger(QStringLiteral("Komponenten"), 3);
        // With the second field set and the first cleared, the frame reads the settings back
        // without reconnecting: tool bar hidden, hints off and display size 3.
        return TOptionenErgebnis{false, true};
    });
    Frame.action(QStringLiteral("actOptionen"))->trigger();
    EXPECT_FALSE(Frame.toolBar()->isVisible());
    EXPECT_FALSE(Frame.hintsShown());
    EXPECT_EQ(Frame.displaySize(), 3);
    // Display size 3 maps to a button width of 39 and 32 × 32 icons. Going back to size 1 gives
    // the 23 × 22 button checked below.
    EXPECT_EQ(Bilder.ButtonWidth(), 39);
    EXPECT_EQ(Frame.toolBar()->iconSize(), QSize(32, 32));
    // 39 / 23 ≈ 1.696; (0.696 / 2 + 1) × 8 ≈ 10.78, which rounds up to 11.
    EXPECT_EQ(TActor::Instance().BalloonFontSize(), 11);
    Frame.SetDisplaySize(1);
    EXPECT_EQ(TActor::Instance().BalloonFontSize(), 8);
    EXPECT_EQ(Frame.toolBar()->findChild<QToolButton *>(QStringLiteral("tbtnBeenden"))->size(), QSize(23, 22));
}

TEST_F(AnwendungDienste, BalloonFontFollowsTheMagnification)
{
    // ceiling(((m − 1) / 2 + 1) × 8) for the button widths 23, 31 and 39.
    EXPECT_EQ(TfmAnwendung::BalloonFontSize(1.0), 8);
    // 31 / 23 ≈ 1.348; (0.348 / 2 + 1) × 8 ≈ 9.39, which rounds up to 10.
    EXPECT_EQ(TfmAnwendung::BalloonFontSize(31 / 23.0), 10);
    EXPECT_EQ(TfmAnwendung::BalloonFontSize(39 / 23.0), 11);
}

// Shown is shared by both frames, so the final count of 2 proves that the offline frame never ran
// the dialog and that the online frame ran it once for each path.
TEST_F(AnwendungDienste, CostTypesNeedTheDatabasesAndRunModally)
{
    int Shown = 0;
    bool ButtonDuringDialog = true;
    TfmAnwendung Offline(false);
    Offline.RegisterCostTypes(&QDialog::staticMetaObject, [&](QWidget *) { ++Shown; });
    EXPECT_FALSE(Offline.action(QStringLiteral("actKostenarten"))->isEnabled());
    // A message naming the registered class is ignored while there are no databases, just like the
    // disabled action.
    SendMessage(&Offline, WM_OPENMODULE, reinterpret_cast<WPARAM>(&QDialog::staticMetaObject), 0);
    EXPECT_EQ(Shown, 0);

    TfmAnwendung Frame(true);
    QAction *Kostenarten = Frame.action(QStringLiteral("actKostenarten"));
    EXPECT_FALSE(Kostenarten->isEnabled());
    Frame.RegisterCostTypes(&QDialog::staticMetaObject, [&](QWidget *) {
        ++Shown;
        ButtonDuringDialog = Kostenarten->isEnabled();
    });
    // Registering the dialog is what enables the action on a connected frame.
    ASSERT_TRUE(Kostenarten->isEnabled());
    Kostenarten->trigger();
    SendMessage(&Frame, WM_OPENMODULE, reinterpret_cast<WPARAM>(&QDialog::staticMetaObject), 0);
    EXPECT_EQ(Shown, 2);
    // The action is switched off while its own dialog runs; afterwards it and the tool bar are
    // enabled again.
    EXPECT_FALSE(ButtonDuringDialog);
    EXPECT_TRUE(Kostenarten->isEnabled());
    EXPECT_TRUE(Frame.toolBar()->isEnabled());
}

// The patient module is enabled only when the frame is shown, not when it is registered. With no
// catalog loaders there is nothing to wait for, so it is enabled at once.
TEST_F(AnwendungDienste, WithoutCatalogLoadersPatientsAreAvailableAtOnce)
{
    TfmAnwendung Frame(true);
    Frame.RegisterModule(TModul::Patienten, &QLabel::staticMetaObject, Module(QStringLiteral("Patienten")));
    EXPECT_FALSE(Frame.moduleAction(TModul::Patienten)->isEnabled());
    Frame.show();
    EXPECT_TRUE(Frame.moduleAction(TModul::Patienten)->isEnabled());
    // Registering more later does not take it away again.
    Frame.RegisterCostTypes(&QDialog::staticMetaObject, [](QWidget *) {});
    EXPECT_TRUE(Frame.moduleAction(TModul::Patienten)->isEnabled());
}

// Five notifications arrive before catalog 2, so merely counting messages would already have
// enabled patients. The action turns on only when 2 is reported, so the frame tracks which catalog
// numbers loaded, and out-of-range values such as -1 and 7 must not stand in for one.
TEST_F(AnwendungDienste, OnlyTheThreeCatalogNumbersCount)
{
    TfmAnwendung Frame(true);
    Frame.SetCatalogLoaders([] {}, [] {});
    Frame.RegisterModule(TModul::Patienten, &QLabel::staticMetaObject, Module(QStringLiteral("Patienten")));
    Frame.show();
    // The parameter is declared as LPARAM, so the integer literals are converted to the message's
    // parameter type.
    for (LPARAM Catalog : {3, -1, 0, 1, 7})
        SendMessage(&Frame, WM_HOSTNOTIFY, HN_CATALOGLOADED, Catalog);
    EXPECT_FALSE(Frame.moduleAction(TModul::Patienten)->isEnabled());
    SendMessage(&Frame, WM_HOSTNOTIFY, HN_CATALOGLOADED, 2);
    EXPECT_TRUE(Frame.moduleAction(TModul::Patienten)->isEnabled());
}

// HelpContextOf walks up from a widget to the nearest ancestor that has the HelpContext property:
// Edit inherits 4711 from Window, while Plain has no such ancestor and yields 0.
TEST_F(AnwendungDienste, F1OpensTheHelpPageOfTheNearestHelpContext)
{
    TfmAnwendung Frame(true);
    // The page is owned by Window, so a guarded pointer detects whether it was ever created or has
    // since been deleted.
    QPointer<THelpPage> Page;
    QWidget *PageOwner = nullptr;
    Frame.SetHelpPageFactory([&](QWidget *Owner) -> QWidget * {
        PageOwner = Owner;
        Page = new THelpPage(Owner, Qt::Tool);
        return Page;
    });
    auto *Window = new QWidget;
    Window->setProperty("HelpContext", 4711);
    auto *Edit = new QLineEdit(Window);
    auto *Plain = new QLineEdit;
    Frame.mdiArea()->addSubWindow(Window)->show();
    Frame.mdiArea()->addSubWindow(Plain)->show();
    Frame.show();
    Frame.mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(Window->parentWidget()));
    EXPECT_EQ(TfmAnwendung::HelpContextOf(Edit), 4711);
    EXPECT_EQ(TfmAnwendung::HelpContextOf(Plain), 0);

    // Context 0 means no help: the call returns false and never calls the factory.
    EXPECT_FALSE(Frame.ShowContextHelp(0));
    EXPECT_TRUE(Page.isNull());
    ASSERT_TRUE(Frame.ShowContextHelp(TfmAnwendung::HelpContextOf(Edit)));
    ASSERT_FALSE(Page.isNull());
    // The factory is handed the active MDI window's content widget, not its subwindow frame.
    EXPECT_EQ(PageOwner, Window) << "the page belongs to the active window";
    EXPECT_TRUE(Page->isVisible());
    ASSERT_EQ(Page->Received.size(), 1u);
    EXPECT_EQ(Page->Received[0].Msg, WM_DATAMESSAGE);
    // A single WM_DATAMESSAGE tells the page to show the outline node whose number travels in
    // LParam, here the help context 4711.
    EXPECT_EQ(Page->Received[0].WParam, MakeWParam(MK_GLIEDERUNGSKNOTEN, MA_SHOW));
    EXPECT_EQ(Page->Received[0].LParam, 4711);
}

TEST_F(AnwendungDienste, F1KeyIsTakenOnlyWhenAHelpPageOpens)
{
    TfmAnwendung Frame(true);
    int Pages = 0;
    Frame.SetHelpPageFactory([&](QWidget *Owner) -> QWidget * {
        ++Pages;
        return new THelpPage(Owner, Qt::Tool);
    });
    auto *Window = new QWidget;
    Window->setProperty("HelpContext", 12);
    auto *Edit = new QLineEdit(Window);
    Frame.mdiArea()->addSubWindow(Window)->show();
    Frame.show();
    QApplication::setActiveWindow(&Frame);
    Edit->setFocus();
    // Key events only reach the frame's handling through the focused widget; where focus cannot be
    // set the test is skipped instead of failing.
    if (QApplication::focusWidget() != Edit)
        GTEST_SKIP() << "no keyboard focus on this platform";
    QKeyEvent Press(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QApplication::sendEvent(Edit, &Press);
    EXPECT_EQ(Pages, 1);
    EXPECT_TRUE(Press.isAccepted());
    // Once the property is removed, the edit's nearest context is 0, so a second F1 must not
    // create another page.
    Window->setProperty("HelpContext", QVariant());
    QKeyEvent Again(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QApplication::sendEvent(Edit, &Again);
    EXPECT_EQ(Pages, 1);
}

// The search action follows the active window: it is enabled only while that window has a search
// dialog.
TEST_F(AnwendungDienste, SearchRunsTheActiveWindowsSearchDialogInSearchState)
{
    TfmAnwendung Frame(true);
    Frame.show();
    auto *Host = new TDemoHostForm;
    auto *Other = new QWidget;
    QMdiSubWindow *HostSub = Frame.mdiArea()->addSubWindow(Host);
    QMdiSubWindow *OtherSub = Frame.mdiArea()->addSubWindow(Other);
    HostSub->show();
    OtherSub->show();
    QAction *Suchen = Frame.action(QStringLiteral("actSuchen"));
    Frame.mdiArea()->setActiveSubWindow(HostSub);
    EXPECT_FALSE(Suchen->isEnabled()) << "a window without search dialog";

    auto *Dialog = new TSelfClosingDialog;
    // The dialog is parented to the host with the Qt::Dialog flag and named SearchDialog before
    // the host receives it through SetSearchDialog.
    Dialog->setParent(Host, Qt::Dialog);
    Dialog->setObjectName(QStringLiteral("SearchDialog"));
    // The value starts as sfBrowse, so if the dialog never shows, the check below fails.
    TSearchFormState During = TSearchFormState::sfBrowse;
    Dialog->WhileShown = [&] { During = Host->State(); };
    Host->SetSearchDialog(Dialog);
    // Switching away and back makes the frame re-examine the active window after the dialog was
    // assigned.
    Frame.mdiArea()->setActiveSubWindow(OtherSub);
    EXPECT_FALSE(Suchen->isEnabled());
    Frame.mdiArea()->setActiveSubWindow(HostSub);
    ASSERT_TRUE(Suchen->isEnabled());
    Suchen->trigger();
    EXPECT_EQ(During, TSearchFormState::sfSearch);
    // The host is in search state only while its dialog is modal and returns to browse when it
    // closes.
    EXPECT_EQ(Host->State(), TSearchFormState::sfBrowse);
}

TEST_F(AnwendungDienste, RestoringTheSizeGivesFloatingPagesTheirDesignSize)
{
    TfmAnwendung Frame(true);
    Frame.resize(1200, 900);
    Frame.show();
    auto *Host = new TDemoHostForm;
    QMdiSubWindow *Sub = Frame.mdiArea()->addSubWindow(Host);
    Sub->show();
    Sub->resize(900, 600);
    Frame.mdiArea()->setActiveSubWindow(Sub);
    // A page floated by hand takes its own rectangle, which restoring the size must replace.
    Host->Therapie->ManualFloat(QRect(50, 50, 200, 150));
    ASSERT_TRUE(Host->Therapie->Floating());
    QAction *Groesse = Frame.action(QStringLiteral("actGroesse"));
    // The action's state is recomputed here from the active window before it is checked.
    Frame.UpdateWindowMenu();
    ASSERT_TRUE(Groesse->isEnabled());
    Groesse->trigger();
    // Restoring sets the subwindow to 637 × 409 and the floating Therapie page to 386 × 350.
    // Befunde, which is not floating, keeps 386 × 350 as its undocked size.
    EXPECT_EQ(Sub->size(), QSize(637, 409));
    EXPECT_EQ(Host->Therapie->size(), QSize(386, 350));
    EXPECT_EQ(Host->Befunde->UndockedSize(), QSize(386, 350));
    // Once the size is restored there is nothing left to restore, so the action turns off.
    EXPECT_FALSE(Groesse->isEnabled());
}

TEST_F(AnwendungDienste, ToolButtonsCarryTheNamesOfTheirTexts)
{
    TfmAnwendung Frame(true);
    // The names must match what the language database keys the tool buttons' texts by; the other
    // test in this suite checks those texts by these names.
    for (const char *Name : {"tbtnBeenden", "tbtnAusschneiden", "tbtnKopieren", "tbtnEinfuegen", "tbtnVolltextsuche",
                             "tbtnPatienten", "tbtnTerminplanung", "tbtnRechnungswesen", "tbtnTutorial",
                             "tbtnTheorie", "tbtnAbrechnungsziffern", "tbtnOptionen", "tbtnVergroesserung",
                             "tbtnNavigator", "tbtnKeloHilfe"})
        EXPECT_NE(Frame.toolBar()->findChild<QToolButton *>(QString::fromLatin1(Name)), nullptr) << Name;
    auto *Groesse = Frame.toolBar()->findChild<QToolButton *>(QStringLiteral("tbtnVergroesserung"));
    ASSERT_NE(Groesse->menu(), nullptr);
    // The magnification button carries a drop-down menu with three entries.
    EXPECT_EQ(Groesse->menu()->actions().size(), 3);
}

struct TTileCase
{
    Qt::Orientation Orientation;
    int Windows;
    // The rectangles are in viewport coordinates, in the order the windows were added.
    QList<QRect> Expected;  // in a 600 × 400 client area
};

// gtest prints this description for a case in failure messages. Qt::Vertical means columns side by
// side, as the expected rectangles confirm.
void PrintTo(const TTileCase &Case, std::ostream *Out)
{
    *Out << Case.Windows << " windows " << (Case.Orientation == Qt::Vertical ? "side by side" : "one above the other");
}

class KeloMdiTile : public ::testing::TestWithParam<TTileCase>
{
};

TEST_P(KeloMdiTile, TilesTheOpenWindows)
{
    const TTileCase &Case = GetParam();
    QMdiArea Area;
    Area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Area.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Area.show();
    // The viewport is fixed at 600 × 400, and the area grows by the difference between its outer
    // size and the viewport, so the client area is exactly that size whatever frame the style
    // draws.
    Area.viewport()->setFixedSize(600, 400);
    Area.resize(600 + Area.width() - Area.viewport()->width(), 400 + Area.height() - Area.viewport()->height());
    QList<QMdiSubWindow *> Windows;
    for (int I = 0; I < Case.Windows; ++I) {
        Windows << Area.addSubWindow(new QWidget);
        Windows.last()->show();
    }
    // The extra minimized window is left out of Expected: tiling must neither place it nor restore
    // it.
    QMdiSubWindow *Minimized = Area.addSubWindow(new QWidget);
    Minimized->showMinimized();
    KeloMdi::Tile(&Area, Case.Orientation);
    for (int I = 0; I < Case.Windows; ++I)
        EXPECT_EQ(Windows[I]->geometry(), Case.Expected[I]) << I;
    EXPECT_TRUE(Minimized->isMinimized()) << "minimized windows stay minimized";
}

// With five windows side by side there are two rows of 200: three windows of 200 wide in the first
// row, and two in the second, where the last one takes the leftover width, 600 − 200 = 400.
INSTANTIATE_TEST_SUITE_P(
    Anwendung, KeloMdiTile,
    ::testing::Values(TTileCase{Qt::Vertical, 2, {QRect(0, 0, 300, 400), QRect(300, 0, 300, 400)}},
                      TTileCase{Qt::Horizontal, 2, {QRect(0, 0, 600, 200), QRect(0, 200, 600, 200)}},
                      TTileCase{Qt::Vertical, 3, {QRect(0, 0, 200, 400), QRect(200, 0, 200, 400), QRect(400, 0, 200, 400)}},
                      TTileCase{Qt::Vertical, 5,
                                {QRect(0, 0, 200, 200), QRect(200, 0, 200, 200), QRect(400, 0, 200, 200),
                                 QRect(0, 200, 200, 200), QRect(200, 200, 400, 200)}},
                      TTileCase{Qt::Horizontal, 1, {QRect(0, 0, 600, 400)}}), KeloTest::PrintedName());

// Windows whose controls need more than their share of a 600 × 400 area:
// every frame stays inside the area and no window is smaller than it needs;
// those that fit are tiled without covering each other.
struct TEngFall
{
    const char *Name;
    Qt::Orientation Orientation;
    QList<QSize> Need;
    // Non-overlap is checked only among windows 0 to Tiled − 1; the rest may be cascaded over
    // them.
    int Tiled; // the first windows that lie side by side, uncovered
};

void PrintTo(const TEngFall &Fall, std::ostream *Out) { *Out << Fall.Name; }

class KeloMdiEng : public ::testing::TestWithParam<TEngFall>
{
};

TEST_P(KeloMdiEng, KeepsEveryWindowInsideTheAreaAndNoSmallerThanItNeeds)
{
    const TEngFall &Fall = GetParam();
    QMdiArea Area;
    Area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Area.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Area.show();
    Area.viewport()->setFixedSize(600, 400);
    // The client area is sized the same way as in the tiling cases.
    Area.resize(600 + Area.width() - Area.viewport()->width(), 400 + Area.height() - Area.viewport()->height());
    QList<QMdiSubWindow *> Windows;
    for (const QSize &Need : Fall.Need) {
        auto *Inhalt = new QWidget;
        // The minimum is set on the content, so each subwindow's minimumSizeHint adds its own
        // frame to it.
        Inhalt->setMinimumSize(Need);
        Windows << Area.addSubWindow(Inhalt);
        Windows.last()->show();
    }
    const QRect Client(0, 0, 600, 400);
    // Tile and then cascade run on the same windows, and both results must stay inside the client
    // area and respect the minimums.
    for (const char *Art : {"tiled", "cascaded"}) {
        if (QByteArray(Art) == "tiled")
            KeloMdi::Tile(&Area, Fall.Orientation);
        else
            KeloMdi::Cascade(&Area);
        for (int I = 0; I < Windows.size(); ++I) {
            EXPECT_TRUE(Client.contains(Windows[I]->geometry())) << Art << " window " << I << " reaches outside";
            EXPECT_GE(Windows[I]->width(), Windows[I]->minimumSizeHint().width()) << Art << " window " << I;
            EXPECT_GE(Windows[I]->height(), Windows[I]->minimumSizeHint().height()) << Art << " window " << I;
        }
        if (QByteArray(Art) != "tiled")
            continue;
        for (int I = 0; I < Fall.Tiled; ++I)
            for (int J = I + 1; J < Fall.Tiled; ++J)
                EXPECT_FALSE(Windows[I]->geometry().intersects(Windows[J]->geometry())) << I << " covers " << J;
    }
}

// For example, four windows that need 350 wide cannot share 600 in two columns of 300, so only one
// is expected to lie uncovered. Windows 250 high rule out two rows of 200, so three columns side
// by side are expected.
INSTANTIATE_TEST_SUITE_P(
    Anwendung, KeloMdiEng,
    ::testing::Values(
        TEngFall{"FourSmallOnesShareTheArea", Qt::Vertical, {{100, 80}, {100, 80}, {100, 80}, {100, 80}}, 4},
        TEngFall{"FourTooWideForTwoColumnsTileOneCascadeTheRest", Qt::Vertical,
                 {{350, 150}, {350, 150}, {350, 150}, {350, 150}}, 1},
        TEngFall{"FourTooHighForTwoRowsTileSideBySideInThreeColumns", Qt::Vertical,
                 {{180, 250}, {180, 250}, {180, 250}, {180, 250}}, 3},
        TEngFall{"AWideLastWindowIsCascadedOverThreeRows", Qt::Horizontal,
                 {{100, 80}, {100, 80}, {100, 80}, {500, 80}}, 3},
        TEngFall{"AWindowThatNeedsNearlyTheWholeArea", Qt::Horizontal, {{560, 340}, {100, 80}}, 1}),
    KeloTest::PrintedName());

namespace {

// Plays the navigator: a framework window that floats or docks at a side.
class TTestNavigator : public TDemoHostForm
{
    Q_OBJECT
public:
    using TDemoHostForm::TDemoHostForm;
};

// A module window under the caption its settings are kept by.
class TModulFenster : public THostForm
{
    Q_OBJECT
public:
    // The object name is set before FinishCreation and is built from the caption, for example
    // fmRechnungswesen for the module caption Rechnungswesen.
    explicit TModulFenster(const QString &Caption) : THostForm(nullptr, Caption)
    {
        setObjectName(QStringLiteral("fm") + Caption);
        FinishCreation();
    }
};

} // namespace

// Each side site starts collapsed to a width or height of 1 and opens to the navigator's size only
// while the navigator is docked in it.
TEST_F(AnwendungDienste, SideSitesTakeOnlyTheNavigatorWithTheirSizes)
{
    TfmAnwendung Frame(true);
    Frame.resize(1000, 700);
    Frame.show();
    TSideDockSites *Sites = Frame.dockSites();
    ASSERT_NE(Sites, nullptr);
    TSideDockSite *Left = Sites->Site(TDockEdge::Left);
    TSideDockSite *Bottom = Sites->Site(TDockEdge::Bottom);
    EXPECT_EQ(Left->objectName(), QStringLiteral("pnlDockLinks"));
    EXPECT_EQ(Left->width(), 1);
    QPointer<TTestNavigator> Navigator;
    Frame.RegisterModule(TModul::Navigator, &TTestNavigator::staticMetaObject, [&](TfmAnwendung &Main) -> QWidget * {
        Navigator = new TTestNavigator;
        Main.dockSites()->Site(TDockEdge::Left)->DockDrop(Navigator);
        Navigator->show();
        return Navigator;
    });
    auto *Other = new TDemoHostForm;
    // A plain TDemoHostForm is rejected, while the TTestNavigator, which differs from it only by
    // class, is accepted below.
    EXPECT_FALSE(Left->DockDrop(Other)) << "only the navigator docks beside the documents";
    delete Other;

    Frame.OpenModul(TModul::Navigator);
    ASSERT_FALSE(Navigator.isNull());
    // Docking resizes the site through queued events, so they are processed before any size is
    // measured.
    QApplication::processEvents();
    EXPECT_EQ(TSideDockSite::SiteOf(Navigator), Left);
    EXPECT_EQ(Left->width(), 259);
    EXPECT_TRUE(Navigator->isVisible()) << "shown again after fitting it to its site";
    ASSERT_TRUE(Bottom->DockDrop(Navigator));
    QApplication::processEvents();
    // Moving the navigator to the bottom collapses the left site back to 1 and opens the bottom
    // one to 100.
    EXPECT_EQ(Left->width(), 1);
    EXPECT_EQ(Bottom->height(), 100);
    delete Navigator;
    QApplication::processEvents();
    // Deleting the docked window also collapses its site.
    EXPECT_EQ(Bottom->height(), 1);
}

TEST_F(AnwendungDienste, AModuleThatFailsToOpenIsReportedAndStaysAvailable)
{
    QStringList Messages;
    // The handler records the text and answers OK, so no real message box appears.
    const TMessageDialogHandler Previous =
        SetMessageDialogHandler([&](const QString &Text, TMsgDlgType, TMsgDlgButtons, int) {
            Messages << Text;
            return int(mrOk);
        });
    TfmAnwendung Frame(true);
    Frame.RegisterModule(TModul::Rechnungswesen, &QLabel::staticMetaObject, [](TfmAnwendung &) -> QWidget * {
        throw EDatabaseError(QStringLiteral("Die Datenbank ist gesperrt."));
    });
    Frame.moduleAction(TModul::Rechnungswesen)->trigger();
    // The previous handler is restored before the assertions, so a failing ASSERT, which returns
    // early, cannot leave this handler installed.
    SetMessageDialogHandler(Previous);
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].startsWith(QStringLiteral("Das Fenster „Rechnungswesen“ kann nicht geöffnet werden.")));
    // The report starts with the frame's own sentence and also carries the exception's text.
    EXPECT_TRUE(Messages[0].contains(QStringLiteral("gesperrt")));
    EXPECT_TRUE(Frame.moduleAction(TModul::Rechnungswesen)->isEnabled());
    EXPECT_TRUE(Frame.toolBar()->isEnabled());
    // After the failure the action and the tool bar are usable again, and no override cursor such
    // as a wait cursor is left set.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}


TEST_F(AnwendungDienste, ModulesOpenAtTheEndAreOpenAgainAfterARestart)
{
    int Created = 0;
    // Each factory counts its calls in Created, so the second frame shows exactly which modules it
    // reopens on its own.
    auto Factory = [&Created](TModul Modul) {
        return [&Created, Modul](TfmAnwendung &Main) -> QWidget * {
            ++Created;
            // The window is named after the module caption, so the placement settings the first
            // frame stores can be found again by the second frame.
            auto *Host = new TModulFenster(TfmAnwendung::moduleCaption(Modul));
            Main.mdiArea()->addSubWindow(Host)->show();
            return Host;
        };
    };
    {
        TfmAnwendung Frame(true);
        Frame.RegisterModule(TModul::Rechnungswesen, &TModulFenster::staticMetaObject, Factory(TModul::Rechnungswesen));
        Frame.RegisterModule(TModul::Theorie, &TTestNavigator::staticMetaObject, Factory(TModul::Theorie));
        Frame.show();
        Frame.OpenModul(TModul::Rechnungswesen);
        Frame.OpenModul(TModul::Theorie);
        // Closed by hand before the end: not open at the next start.
        Frame.moduleInstance(TModul::Theorie)->parentWidget()->close();
        QApplication::processEvents();
        Frame.close();
        // Pending close events are processed, so everything the frame stores at its end is in the
        // settings file before the scope ends.
        QApplication::processEvents();
    }
    // Closing the first frame leaves the terminating flag set; it is cleared so the second frame
    // starts up normally.
    SetApplicationTerminating(false);
    Created = 0;
    TfmAnwendung Again(true);
    Again.RegisterModule(TModul::Rechnungswesen, &TModulFenster::staticMetaObject, Factory(TModul::Rechnungswesen));
    Again.RegisterModule(TModul::Theorie, &TTestNavigator::staticMetaObject, Factory(TModul::Theorie));
    Again.show();
    // Only Rechnungswesen was still open when the first frame closed, so showing the second frame
    // creates exactly one window.
    EXPECT_EQ(Created, 1);
    ASSERT_NE(Again.moduleInstance(TModul::Rechnungswesen), nullptr);
    EXPECT_EQ(Again.moduleInstance(TModul::Theorie), nullptr);
    // It opened maximised the first time and was left so: it comes back maximised.
    EXPECT_TRUE(Again.moduleInstance(TModul::Rechnungswesen)->parentWidget()->isMaximized());
}

// With an empty settings file, showing the frame opens the navigator docked at the left; a
// navigator closed by hand is not reopened at the next start.
TEST_F(AnwendungDienste, AtTheFirstStartTheNavigatorShowsDockedAtTheLeftAndLaterAsItWasLeft)
{
    const auto Navigator = [](TfmAnwendung &Main) -> QWidget * {
        auto *Window = new TfmNavigator(&Main);
        Window->show();
        return Window;
    };
    {
        TfmAnwendung Frame(true);
        Frame.RegisterModule(TModul::Navigator, &TfmNavigator::staticMetaObject, Navigator);
        Frame.show();
        QApplication::processEvents();
        auto *Opened = qobject_cast<TfmNavigator *>(Frame.moduleInstance(TModul::Navigator));
        ASSERT_NE(Opened, nullptr) << "a new practice shows the way in";
        EXPECT_TRUE(Opened->Docked());
        // The navigator is found docked in the left site of the side sites that belong to its
        // frame.
        EXPECT_EQ(TSideDockSite::SiteOf(Opened), TSideDockSites::Find(Opened)->Site(TDockEdge::Left));
        // Closed by hand: the next start respects it.
        Opened->close();
        QApplication::processEvents();
        Frame.close();
        QApplication::processEvents();
    }
    // As above, the flag left by closing the first frame is cleared before the second frame is
    // built.
    SetApplicationTerminating(false);
    TfmAnwendung Again(true);
    Again.RegisterModule(TModul::Navigator, &TfmNavigator::staticMetaObject, Navigator);
    Again.show();
    QApplication::processEvents();
    EXPECT_EQ(Again.moduleInstance(TModul::Navigator), nullptr);
}

#include "AnwendungDiensteTest.moc"
