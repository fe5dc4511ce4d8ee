/*
 * Checks the main frame TfmAnwendung on its own. It covers menu items and their start states, and
 * module windows made by registered factories and opened through WM_OPENMODULE, WM_HOSTNOTIFY or
 * their actions. It also covers the per-module Aktiv flags in the placement settings, the window
 * and edit menus, display sizes, function keys, reconnection, auto import, window placement and
 * the welcome window's layout. The fixture gives every test a fresh settings file in a temporary
 * folder, and the module factories count their calls, so a test can tell a window made anew from
 * one brought to the front.
 */
#include "core/MemoryDataSet.h"
#include "core/StdRegistry.h"
#include "framework/KeloDBCtrls.h"
#include "framework/KeloDialogs.h"
#include "framework/KeloForms.h"
#include "shell/Anwendung.h"
#include "shell/Willkommen.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTime>
#include <QToolBar>
#include <QUrl>
#include <gtest/gtest.h>

#include "tests/support/CaseNames.h"

#include <ostream>

#include "tests/support/FixedToday.h"

namespace {

// Stand-in module windows: the label class plays the module class.
using TTestModul = QLabel;

// Each test writes settings to a Kelo.ini in its own temporary folder; TearDown clears the global
// path before the folder member is destroyed with the fixture.
class AnwendungFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        SetPlacementSettingsFile(Dir.filePath(QStringLiteral("Kelo.ini")));
    }
    void TearDown() override { SetPlacementSettingsFile(QString()); }

    // The factory counts each call, adds a new label to the frame's document area and shows it. It
    // returns the label, not its sub window, so tests reach the sub window through moduleInstance
    // and parentWidget.
    static TfmAnwendung::TModulFactory Factory(int *Created)
    {
        return [Created](TfmAnwendung &Main) -> QWidget * {
            ++*Created;
            auto *Window = new TTestModul;
            Main.mdiArea()->addSubWindow(Window)->show();
            return Window;
        };
    }
    // A missing key and a missing value both read as false, so a module never marked active
    // reports false.
    bool ActiveFlag(TModul Modul)
    {
        TStdRegistry Registry(PlacementSettingsFile());
        return Registry.OpenKey(TfmAnwendung::activeSettingsKey(Modul), false)
               && Registry.ReadBoolDef(QStringLiteral("Aktiv"), false);
    }

    QTemporaryDir Dir;
};

} // namespace

TEST_F(AnwendungFixture, FrameHostsModuleWindowsInItsDocumentArea)
{
    TfmAnwendung frame;
    EXPECT_EQ(frame.windowTitle(), QStringLiteral("KeloProfessional 3.1"));
    ASSERT_NE(frame.mdiArea(), nullptr);
    EXPECT_TRUE(frame.centralWidget()->isAncestorOf(frame.mdiArea()));
    // A newly built frame is the window that MessageMainWindow reports.
    EXPECT_EQ(MessageMainWindow(), &frame);
}

// Name is the action's object name and Caption its expected text with the ampersand mnemonic.
// EnabledConnected is the state in a frame built with defaults and no modules registered, and
// OnToolBar says whether the main tool bar carries the action.
struct TItemCase
{
    const char *Name;
    const char *Caption;
    bool EnabledConnected;
    bool OnToolBar;
};

// gtest prints each case by its action name.
void PrintTo(const TItemCase &Case, std::ostream *Out) { *Out << Case.Name; }

class AnwendungItems : public AnwendungFixture, public ::testing::WithParamInterface<TItemCase>
{
};

TEST_P(AnwendungItems, ItemHasCaptionHintAndStartState)
{
    const TItemCase &Case = GetParam();
    TfmAnwendung frame;
    QAction *Action = frame.action(QString::fromLatin1(Case.Name));
    ASSERT_NE(Action, nullptr);
    EXPECT_EQ(Action->text(), QString::fromUtf8(Case.Caption));
    EXPECT_FALSE(Action->statusTip().isEmpty());
    EXPECT_EQ(Action->isEnabled(), Case.EnabledConnected);
    EXPECT_EQ(frame.toolBar()->actions().contains(Action), Case.OnToolBar);
    bool InMenu = false;
    // findChildren reaches submenus too, so an action counts as in a menu at any depth.
    for (QMenu *Menu : frame.menuBar()->findChildren<QMenu *>())
        InMenu = InMenu || Menu->actions().contains(Action);
    EXPECT_TRUE(InMenu);
}

// Modules that have not registered stay disabled; the window-menu items
// need a child window.
INSTANTIATE_TEST_SUITE_P(
    Anwendung, AnwendungItems,
    ::testing::Values(TItemCase{"actDatensicherung", "Datensicherung …", true, false},
                      TItemCase{"actWiederherstellen", "Wiederherstellen …", true, false},
                      TItemCase{"actPraxisAufServer", "Praxis auf den Praxisserver übertragen …", true, false},
                      TItemCase{"actPraxisInDateien", "Praxis in lokale Dateien übertragen …", true, false},
                      TItemCase{"actSchliessen", "&Schließen", false, false},
                      TItemCase{"actBeenden", "&Beenden", true, true},
                      TItemCase{"actAusschneiden", "&Ausschneiden", false, true},
                      TItemCase{"actKopieren", "&Kopieren", false, true},
                      TItemCase{"actEinfuegen", "&Einfügen", false, true},
                      TItemCase{"actLoeschen", "&Löschen", false, false},
                      TItemCase{"actSuchen", "&Suchen", false, true},
                      TItemCase{"actPatienten", "&Patienten", false, true},
                      TItemCase{"actTerminkalender", "&Terminkalender", false, true},
                      TItemCase{"actRechnungswesen", "&Rechnungswesen", false, true},
                      TItemCase{"actTutorial", "TCM-T&utorial", false, true},
                      TItemCase{"actTheorie", "TCM-T&heorie", false, true},
                      TItemCase{"actNavigator", "&Navigator", false, true},
                      TItemCase{"actHilfe", "Kelo-&Hilfe", false, true},
                      TItemCase{"actKostenarten", "Abrechnungs&ziffern", false, true},
                      TItemCase{"actOptionen", "&Optionen", false, true},
                      TItemCase{"actUeberlappend", "Ü&berlappend", false, false},
                      TItemCase{"actNebeneinander", "&Nebeneinander", false, false},
                      TItemCase{"actUntereinander", "&Untereinander", false, false},
                      TItemCase{"actSymbole", "&Symbole anordnen", false, false},
                      TItemCase{"actVerkleinern", "&Alle verkleinern", false, false},
                      TItemCase{"actGroesse", "&Größe wiederherstellen", false, false},
                      TItemCase{"actInfo", "Inf&o", true, false}), KeloTest::PrintedName());

TEST_F(AnwendungFixture, WithoutDatabasesEditWindowAndHelpMenusAreDisabled)
{
    // Built with false, the frame has no databases, and even a registered module stays disabled.
    TfmAnwendung frame(false);
    int Created = 0;
    frame.RegisterModule(TModul::Terminkalender, &TTestModul::staticMetaObject, Factory(&Created));
    EXPECT_FALSE(frame.moduleAction(TModul::Terminkalender)->isEnabled());
    // Edit, window and help menus are disabled, while Extras and Beenden stay usable.
    for (const char *Name : {"mnuBearbeiten", "mnuFenster", "mnuHilfe"})
        EXPECT_FALSE(frame.menuBar()->findChild<QMenu *>(QString::fromLatin1(Name))->isEnabled()) << Name;
    EXPECT_TRUE(frame.menuBar()->findChild<QMenu *>(QStringLiteral("mnuExtras"))->isEnabled());
    EXPECT_TRUE(frame.action(QStringLiteral("actBeenden"))->isEnabled());
}

TEST_F(AnwendungFixture, CloseIsEnabledOnlyWhileAChildWindowIsThereAndClosesIt)
{
    TfmAnwendung frame;
    frame.show();
    QAction *Schliessen = frame.action(QStringLiteral("actSchliessen"));
    EXPECT_FALSE(Schliessen->isEnabled()) << "nothing to close";
    auto *Kind = new QWidget;
    QMdiSubWindow *Sub = frame.mdiArea()->addSubWindow(Kind);
    // Delete-on-close lets closing remove the sub window, so the list checked below ends empty.
    Sub->setAttribute(Qt::WA_DeleteOnClose);
    Sub->show();
    frame.mdiArea()->setActiveSubWindow(Sub);
    // Processing events lets the frame react to the newly active sub window before the action is
    // checked.
    QApplication::processEvents();
    EXPECT_TRUE(Schliessen->isEnabled());
    Schliessen->trigger();
    QApplication::processEvents();
    // Runs the closed sub window's deferred deletion so that it leaves subWindowList.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(frame.mdiArea()->subWindowList().isEmpty());
    EXPECT_FALSE(Schliessen->isEnabled());
}

TEST_F(AnwendungFixture, WithoutABrowserThePublishersAddressIsShown)
{
    TfmAnwendung frame;
    QStringList Shown;
    // The handler records each message and answers mrOk, so no dialog blocks the test; the
    // previous handler is put back at the end.
    const TMessageDialogHandler Previous =
        SetMessageDialogHandler([&](const QString &Msg, TMsgDlgType, TMsgDlgButtons, int) {
            Shown << Msg;
            return int(mrOk);
        });
    QUrl Asked;
    // An opener returning false means no browser opened the address, and the frame then shows the
    // address in a message.
    frame.SetUrlOpener([&](const QUrl &Url) {
        Asked = Url;
        return false;
    });
    frame.action(QStringLiteral("actInternet"))->trigger();
    ASSERT_EQ(Shown.size(), 1);
    EXPECT_TRUE(Asked.isValid());
    EXPECT_TRUE(Shown.first().contains(Asked.toString())) << Shown.first().toStdString();
    EXPECT_TRUE(Shown.first().contains(QStringLiteral("kein Browser"))) << Shown.first().toStdString();

    // With a browser nothing is said.
    frame.SetUrlOpener([](const QUrl &) { return true; });
    frame.action(QStringLiteral("actInternet"))->trigger();
    EXPECT_EQ(Shown.size(), 1);
    SetMessageDialogHandler(Previous);
}

TEST_F(AnwendungFixture, ModuleOpensOnceAndIsRaisedByOpenModule)
{
    TfmAnwendung frame;
    int Created = 0;
    frame.RegisterModule(TModul::Terminkalender, &TTestModul::staticMetaObject, Factory(&Created));
    QAction *Action = frame.moduleAction(TModul::Terminkalender);
    ASSERT_TRUE(Action->isEnabled());
    // The class's meta object, passed as WPARAM, names the module; the result 1 reports that a
    // registered module matched, and the factory runs once.
    EXPECT_EQ(SendMessage(&frame, WM_OPENMODULE, reinterpret_cast<WPARAM>(&TTestModul::staticMetaObject), 0), 1);
    EXPECT_EQ(Created, 1);
    // Its item stays: it brings the open window to the front.
    EXPECT_TRUE(Action->isEnabled());
    QWidget *Instance = frame.moduleInstance(TModul::Terminkalender);
    ASSERT_NE(Instance, nullptr);
    // Minimizing first shows that a second open request restores the existing window instead of
    // calling the factory again.
    Instance->parentWidget()->showMinimized();
    SendMessage(&frame, WM_OPENMODULE, reinterpret_cast<WPARAM>(&TTestModul::staticMetaObject), 0);
    EXPECT_EQ(Created, 1);
    EXPECT_FALSE(Instance->parentWidget()->isMinimized());
    Instance->parentWidget()->showMinimized();
    // The module's action behaves the same way: it restores and activates the window and makes no
    // new one.
    Action->trigger();
    EXPECT_EQ(Created, 1);
    EXPECT_FALSE(Instance->parentWidget()->isMinimized());
    EXPECT_EQ(frame.mdiArea()->activeSubWindow(), Instance->parentWidget());
}

TEST_F(AnwendungFixture, OpenModuleForUnknownClassDoesNothing)
{
    TfmAnwendung frame;
    // A class that no module registered returns 0 and creates nothing.
    EXPECT_EQ(SendMessage(&frame, WM_OPENMODULE, reinterpret_cast<WPARAM>(&QWidget::staticMetaObject), 0), 0);
    EXPECT_TRUE(frame.mdiArea()->subWindowList().isEmpty());
}

TEST_F(AnwendungFixture, ClosingByHandWritesAktivFalseAndReenablesTheItem)
{
    TfmAnwendung frame;
    int Created = 0;
    frame.RegisterModule(TModul::Rechnungswesen, &TTestModul::staticMetaObject, Factory(&Created));
    frame.OpenModul(TModul::Rechnungswesen);
    QWidget *Instance = frame.moduleInstance(TModul::Rechnungswesen);
    {
        TStdRegistry Registry(PlacementSettingsFile());
        // Aktiv is preset to true so the check below sees the frame write false rather than a
        // default.
        Registry.OpenKey(TfmAnwendung::activeSettingsKey(TModul::Rechnungswesen), true);
        Registry.WriteBool(QStringLiteral("Aktiv"), true);
    }
    // HN_HOSTCLOSING carries the closing module window as LPARAM; the frame forgets that instance
    // and enables the item again for a later open.
    SendMessage(&frame, WM_HOSTNOTIFY, HN_HOSTCLOSING, reinterpret_cast<LPARAM>(Instance));
    EXPECT_FALSE(ActiveFlag(TModul::Rechnungswesen));
    EXPECT_EQ(frame.moduleInstance(TModul::Rechnungswesen), nullptr);
    EXPECT_TRUE(frame.moduleAction(TModul::Rechnungswesen)->isEnabled());
}

TEST_F(AnwendungFixture, PatientsWaitForAllThreeCatalogsAndReopenWhenAktiv)
{
    {
        TStdRegistry Registry(PlacementSettingsFile());
        Registry.OpenKey(TfmAnwendung::activeSettingsKey(TModul::Patienten), true);
        Registry.WriteBool(QStringLiteral("Aktiv"), true);
    }
    TfmAnwendung frame;
    int Patients = 0, Tutorials = 0;
    frame.RegisterModule(TModul::Patienten, &TTestModul::staticMetaObject, Factory(&Patients));
    // The tutorial is registered under a different class, so the two modules are told apart.
    frame.RegisterModule(TModul::Tutorial, &QWidget::staticMetaObject, Factory(&Tutorials));
    EXPECT_FALSE(frame.moduleAction(TModul::Patienten)->isEnabled());
    // Catalogs arrive as 0, 2 and then 1; only after the last of the three does the patient window
    // open, once, because its Aktiv flag was set.
    SendMessage(&frame, WM_HOSTNOTIFY, HN_CATALOGLOADED, 0);
    SendMessage(&frame, WM_HOSTNOTIFY, HN_CATALOGLOADED, 2);
    EXPECT_EQ(Patients, 0);
    SendMessage(&frame, WM_HOSTNOTIFY, HN_CATALOGLOADED, 1);
    EXPECT_EQ(Patients, 1);
    EXPECT_EQ(Tutorials, 0);
    // The tutorial item is enabled, but its window stays closed because its Aktiv flag was never
    // set.
    EXPECT_TRUE(frame.moduleAction(TModul::Tutorial)->isEnabled());
    frame.moduleAction(TModul::Patienten)->trigger();
    EXPECT_EQ(Patients, 1) << "the open patient window is brought to the front, not made again";
}

TEST_F(AnwendungFixture, WindowMenuFollowsChildWindowsAndRestoreSize)
{
    TfmAnwendung frame;
    frame.show();
    QMdiSubWindow *Sub = frame.mdiArea()->addSubWindow(new QWidget);
    Sub->show();
    frame.mdiArea()->setActiveSubWindow(Sub);
    // The window menu's states are recomputed only on this call, so it is repeated after each
    // change.
    frame.UpdateWindowMenu();
    EXPECT_TRUE(frame.action(QStringLiteral("actUeberlappend"))->isEnabled());
    QAction *Groesse = frame.action(QStringLiteral("actGroesse"));
    // At 500 by 300 the sub window differs from the restore size of 637 by 409, so the item is
    // enabled. Triggering sets exactly that size and disables the item, and one pixel wider, at
    // 638 by 409, enables it again.
    Sub->resize(500, 300);
    frame.UpdateWindowMenu();
    EXPECT_TRUE(Groesse->isEnabled());
    Groesse->trigger();
    EXPECT_EQ(Sub->size(), QSize(637, 409));
    EXPECT_FALSE(Groesse->isEnabled());
    Sub->resize(638, 409);
    frame.UpdateWindowMenu();
    EXPECT_TRUE(Groesse->isEnabled());
    frame.action(QStringLiteral("actVerkleinern"))->trigger();
    EXPECT_TRUE(Sub->isMinimized());
}

TEST_F(AnwendungFixture, TheWindowMenuListsTheOpenWindowsAndBringsTheChosenOneToTheFront)
{
    TfmAnwendung frame;
    frame.show();
    int Calendars = 0, Accounts = 0;
    frame.RegisterModule(TModul::Terminkalender, &TTestModul::staticMetaObject, Factory(&Calendars));
    frame.RegisterModule(TModul::Rechnungswesen, &QWidget::staticMetaObject, Factory(&Accounts));
    frame.OpenModul(TModul::Terminkalender);
    frame.OpenModul(TModul::Rechnungswesen);
    frame.moduleInstance(TModul::Terminkalender)->setWindowTitle(QStringLiteral("Terminkalender"));
    frame.moduleInstance(TModul::Rechnungswesen)->setWindowTitle(QStringLiteral("Rechnungswesen"));
    // A floating tool window of the framework counts too; a plain widget does not.
    TKeloForm Werkzeug(nullptr);
    Werkzeug.setWindowTitle(QStringLiteral("TCM-Diagnostik"));
    Werkzeug.show();
    QWidget Fremd;
    Fremd.show();

    auto *Menu = frame.menuBar()->findChild<QMenu *>(QStringLiteral("mnuFenster"));
    ASSERT_NE(Menu, nullptr);
    // Emitting aboutToShow makes the frame rebuild its list as it does when the menu opens.
    // Entries are the actions named actFensterliste, read as their text and prefixed with a star
    // when checked.
    const auto Liste = [Menu] {
        emit Menu->aboutToShow();
        QStringList Eintraege;
        for (QAction *Entry : Menu->actions())
            if (Entry->objectName().startsWith(QStringLiteral("actFensterliste")))
                Eintraege << (Entry->isChecked() ? QStringLiteral("* ") : QString()) + Entry->text();
        return Eintraege;
    };
    // Sub windows come first in the order they were opened, numbered from 1, then the tool form;
    // the active sub window, the last one opened, is the checked one.
    EXPECT_EQ(Liste(), (QStringList{QStringLiteral("&1 Terminkalender"), QStringLiteral("* &2 Rechnungswesen"),
                                    QStringLiteral("&3 TCM-Diagnostik")}));

    // The calendar hidden behind the other and minimized comes to the front.
    QWidget *Kalender = frame.moduleInstance(TModul::Terminkalender)->parentWidget();
    Kalender->showMinimized();
    for (QAction *Entry : Menu->actions())
        if (Entry->objectName() == QStringLiteral("actFensterliste1"))
            Entry->trigger();
    EXPECT_FALSE(Kalender->isMinimized());
    EXPECT_EQ(frame.mdiArea()->activeSubWindow(), Kalender);
    EXPECT_EQ(Liste().first(), QStringLiteral("* &1 Terminkalender"));

    // Closed windows leave the list.
    frame.moduleInstance(TModul::Rechnungswesen)->parentWidget()->close();
    Werkzeug.close();
    // Events are processed so the closed windows are gone before the list is rebuilt.
    QApplication::processEvents();
    EXPECT_EQ(Liste(), QStringList{QStringLiteral("* &1 Terminkalender")});
    // Choosing the calendar from the list did not call its factory again.
    EXPECT_EQ(Calendars, 1);
}

TEST_F(AnwendungFixture, ClockShowsHoursMinutesSeconds)
{
    // Hours, minutes and seconds each take two digits with leading zeros, so the label holds eight
    // characters.
    EXPECT_EQ(TfmAnwendung::clockText(QTime(9, 5, 7)), QStringLiteral("09:05:07"));
    TfmAnwendung frame;
    EXPECT_EQ(frame.clockLabel()->text().size(), 8);
}

TEST_F(AnwendungFixture, ClosingStoresToolBarSettings)
{
    {
        TfmAnwendung frame;
        frame.show();
        // Hiding the tool bar before closing makes close store Symbolleiste as false, the opposite
        // of the default read below.
        frame.toolBar()->hide();
        frame.close();
    }
    TStdRegistry Registry(PlacementSettingsFile());
    ASSERT_TRUE(Registry.OpenKey(QStringLiteral("Voreinstellungen\\Tipps und Darstellung"), false));
    EXPECT_FALSE(Registry.ReadBoolDef(QStringLiteral("Symbolleiste"), true));
    // Reset before a second frame is built in the same test.
    SetApplicationTerminating(false);
    TfmAnwendung again;
    again.show();
    // The stored setting keeps the next frame's tool bar hidden when that frame is shown.
    EXPECT_FALSE(again.toolBar()->isVisible());
}

TEST(Willkommen, BorderlessOnTop600x500)
{
    TfmWillkommen Window(false, QString());
    EXPECT_EQ(Window.size(), QSize(600, 500));
    EXPECT_TRUE(Window.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(Window.windowFlags() & Qt::WindowStaysOnTopHint);
    // Without the translator flag no translators label is created.
    EXPECT_EQ(Window.translatorsLabel(), nullptr);
}

TEST(Willkommen, TranslatorsLabelCentredInItsBand)
{
    for (const QString &Text : {QStringLiteral("Li Wei"),
                                QStringLiteral("Übersetzt von Li Wei, Anna Berger, Zhang San, Maria Rossi, "
                                               "Jean Dupont, Pedro Alvarez und vielen anderen Helfern")}) {
        // The short text fits on one line and the long one must wrap, so the layout is checked at
        // both heights.
        TfmWillkommen Window(true, Text);
        QLabel *Label = Window.translatorsLabel();
        ASSERT_NE(Label, nullptr);
        EXPECT_EQ(Label->x(), 15);
        EXPECT_EQ(Label->width(), 570);
        // The band starts at 380 and is 105 high. A 40-pixel label, for example, is placed at 380
        // + (105 - 40) / 2 = 412, leaving equal space above and below.
        EXPECT_EQ(Label->y(), 380 + (105 - Label->height()) / 2);
        EXPECT_TRUE(Label->wordWrap());
        // The whole text is readable: its wrapped lines fit the label, and
        // the label lies inside the window's band.
        EXPECT_LE(Label->heightForWidth(Label->width()), Label->height()) << Text.toStdString();
        EXPECT_TRUE(Window.rect().contains(Label->geometry())) << Text.toStdString();
        // 485 is the band's lower end, 380 plus 105.
        EXPECT_LE(Label->geometry().bottom(), 485);
    }
}

class AnwendungDisplaySize : public AnwendungFixture, public ::testing::WithParamInterface<int>
{
};

TEST_P(AnwendungDisplaySize, ChoosingASizeStoresItAndChecksItWhenTheMenuOpens)
{
    const int Size = GetParam();
    TfmAnwendung frame;
    const char *Names[] = {"actKlein", "actMittel", "actGross"};
    // Sizes 1 to 3 pick Klein, Mittel and Gross from Names.
    frame.action(QString::fromLatin1(Names[Size - 1]))->trigger();
    EXPECT_EQ(frame.displaySize(), Size);
    TStdRegistry Registry(PlacementSettingsFile());
    ASSERT_TRUE(Registry.OpenKey(QStringLiteral("Voreinstellungen\\Tipps und Darstellung"), false));
    // The chosen size is stored as the integer Komponenten.
    EXPECT_EQ(Registry.ReadIntegerDef(QStringLiteral("Komponenten"), 0), Size);
    QMenu *Menu = frame.menuBar()->findChild<QMenu *>(QStringLiteral("mnuVergroesserung"));
    ASSERT_NE(Menu, nullptr);
    // Unchecking every item first shows that opening the menu sets the check again from the
    // current size.
    for (QAction *Action : Menu->actions())
        Action->setChecked(false);
    emit Menu->aboutToShow();
    EXPECT_TRUE(frame.action(QString::fromLatin1(Names[Size - 1]))->isChecked());
}

INSTANTIATE_TEST_SUITE_P(Anwendung, AnwendungDisplaySize, ::testing::Values(1, 2, 3), KeloTest::PrintedName());

class AnwendungKeys : public AnwendungFixture, public ::testing::WithParamInterface<Qt::Key>
{
};

TEST_P(AnwendungKeys, FunctionKeysAreConsumedBeforeTheFocusedControl)
{
    TfmAnwendung frame;
    QLineEdit *Edit = new QLineEdit;
    frame.mdiArea()->addSubWindow(Edit)->show();
    int Seen = 0;
    // The counter counts key presses only and returns false, so each event it sees goes on to the
    // line edit.
    struct TCounter : QObject
    {
        int *Count;
        explicit TCounter(int *C) : Count(C) {}
        bool eventFilter(QObject *, QEvent *E) override
        {
            if (E->type() == QEvent::KeyPress)
                ++*Count;
            return false;
        }
    } Counter(&Seen);
    Edit->installEventFilter(&Counter);
    QKeyEvent Press(QEvent::KeyPress, GetParam(), Qt::NoModifier);
    // sendEvent delivers straight to the edit, so a count of zero shows that the function key was
    // taken before the edit's own filters ran.
    QApplication::sendEvent(Edit, &Press);
    EXPECT_EQ(Seen, 0);
    // A plain letter does reach the filter, which shows that the zero above does not come from a
    // filter that never runs.
    QKeyEvent Other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(Edit, &Other);
    EXPECT_EQ(Seen, 1);
}

INSTANTIATE_TEST_SUITE_P(Anwendung, AnwendungKeys, ::testing::Values(Qt::Key_F5, Qt::Key_F6, Qt::Key_F7, Qt::Key_F8), KeloTest::PrintedName());

TEST_F(AnwendungFixture, AktivModulesReopenAtFirstShowPatientsOnlyAfterCatalogs)
{
    // Both modules are marked active before the frame exists, so it finds the flags when it is
    // first shown.
    for (TModul Modul : {TModul::Terminkalender, TModul::Patienten}) {
        TStdRegistry Registry(PlacementSettingsFile());
        Registry.OpenKey(TfmAnwendung::activeSettingsKey(Modul), true);
        Registry.WriteBool(QStringLiteral("Aktiv"), true);
    }
    TfmAnwendung frame;
    int Loads = 0;
    // The first loader counts its calls; it runs once, when the frame is first shown.
    frame.SetCatalogLoaders([&Loads] { ++Loads; }, [] {});
    int Calendars = 0, Patients = 0, Accounts = 0;
    frame.RegisterModule(TModul::Terminkalender, &QLabel::staticMetaObject, Factory(&Calendars));
    frame.RegisterModule(TModul::Patienten, &QLineEdit::staticMetaObject, Factory(&Patients));
    frame.RegisterModule(TModul::Rechnungswesen, &QWidget::staticMetaObject, Factory(&Accounts));
    frame.show();
    // At first show the calendar reopens from its Aktiv flag, Rechnungswesen stays closed without
    // one, and patients wait for the catalogs.
    EXPECT_EQ(Loads, 1);
    EXPECT_EQ(Calendars, 1);
    EXPECT_EQ(Accounts, 0);
    EXPECT_EQ(Patients, 0);
    for (LPARAM Catalog : {0, 1, 2})
        SendMessage(&frame, WM_HOSTNOTIFY, HN_CATALOGLOADED, Catalog);
    // After all three catalogs have loaded, the patient window opens once.
    EXPECT_EQ(Patients, 1);
}

TEST_F(AnwendungFixture, ReconnectionReopensExactlyTheModulesThatWereOpen)
{
    TfmAnwendung frame;
    int Calendars = 0, Accounts = 0, Theories = 0;
    frame.RegisterModule(TModul::Terminkalender, &QLabel::staticMetaObject, Factory(&Calendars));
    frame.RegisterModule(TModul::Rechnungswesen, &QLineEdit::staticMetaObject, Factory(&Accounts));
    frame.RegisterModule(TModul::Theorie, &QWidget::staticMetaObject, Factory(&Theories));
    frame.show();
    frame.OpenModul(TModul::Terminkalender);
    frame.OpenModul(TModul::Rechnungswesen);
    int Connects = 0;
    // The callback returns true for a successful connection and runs once.
    frame.Reconnect([&Connects] { ++Connects; return true; });
    EXPECT_EQ(Connects, 1);
    // The two open modules are made again, so each factory has run twice; Theorie, never opened,
    // is not.
    EXPECT_EQ(Calendars, 2);
    EXPECT_EQ(Accounts, 2);
    EXPECT_EQ(Theories, 0);
    // The Aktiv flags still mark the reopened calendar and not Theorie.
    EXPECT_TRUE(ActiveFlag(TModul::Terminkalender));
    EXPECT_FALSE(ActiveFlag(TModul::Theorie));
    EXPECT_TRUE(frame.moduleAction(TModul::Theorie)->isEnabled());
    frame.moduleAction(TModul::Terminkalender)->trigger();
    EXPECT_EQ(Calendars, 2) << "the reopened calendar is brought to the front, not made again";
}

TEST_F(AnwendungFixture, ReconnectionWithoutDatabasesReopensNothingAndLeavesOptionsReachable)
{
    TfmAnwendung frame;
    int Calendars = 0;
    frame.RegisterModule(TModul::Terminkalender, &QLabel::staticMetaObject, Factory(&Calendars));
    frame.show();
    frame.OpenModul(TModul::Terminkalender);
    // A callback returning false leaves the frame without databases. Nothing is reopened, module
    // items and the window menu turn off, and Extras stays enabled so options can still be
    // reached.
    frame.Reconnect([] { return false; });
    EXPECT_EQ(Calendars, 1);
    EXPECT_FALSE(frame.moduleAction(TModul::Terminkalender)->isEnabled());
    EXPECT_TRUE(frame.menuBar()->findChild<QMenu *>(QStringLiteral("mnuExtras"))->isEnabled());
    EXPECT_FALSE(frame.menuBar()->findChild<QMenu *>(QStringLiteral("mnuFenster"))->isEnabled());
}

// One case gives whether text is selected, whether the edit is read-only and whether the clipboard
// holds text, with the expected enabled states of cut, copy and paste; delete follows cut.
struct TEditCase
{
    bool Selected;
    bool ReadOnly;
    bool Clipboard;
    bool Cut, Copy, Paste;
};

void PrintTo(const TEditCase &Case, std::ostream *Out)
{
    *Out << (Case.Selected ? "selected " : "nothing selected ") << (Case.ReadOnly ? "read-only " : "editable ")
         << (Case.Clipboard ? "clipboard full" : "clipboard empty");
}

class AnwendungEditMenu : public AnwendungFixture, public ::testing::WithParamInterface<TEditCase>
{
};

TEST_P(AnwendungEditMenu, ItemsFollowTheFocusedControl)
{
    const TEditCase &Case = GetParam();
    // An empty string is set for the empty-clipboard case.
    QApplication::clipboard()->setText(Case.Clipboard ? QStringLiteral("Zwischenablage") : QString());
    TfmAnwendung frame;
    auto *Edit = new QLineEdit(QStringLiteral("Akupunktur"));
    Edit->setReadOnly(Case.ReadOnly);
    frame.mdiArea()->addSubWindow(Edit)->show();
    frame.show();
    // The frame must be active and the edit focused, because the edit items follow the focused
    // control; platforms that refuse focus skip the checks below.
    QApplication::setActiveWindow(&frame);
    Edit->setFocus();
    if (Case.Selected)
        Edit->setSelection(0, 4);
    frame.UpdateEditMenu();
    if (QApplication::focusWidget() != Edit)
        GTEST_SKIP() << "no keyboard focus on this platform";
    EXPECT_EQ(frame.action(QStringLiteral("actAusschneiden"))->isEnabled(), Case.Cut);
    EXPECT_EQ(frame.action(QStringLiteral("actLoeschen"))->isEnabled(), Case.Cut);
    EXPECT_EQ(frame.action(QStringLiteral("actKopieren"))->isEnabled(), Case.Copy);
    EXPECT_EQ(frame.action(QStringLiteral("actEinfuegen"))->isEnabled(), Case.Paste);
    if (Case.Cut) {
        frame.action(QStringLiteral("actLoeschen"))->trigger();
        EXPECT_EQ(Edit->text(), QStringLiteral("unktur"));
    }
}

// Selected and editable enables every item; with no selection only paste is allowed; read-only
// allows only copy; an empty clipboard disables paste.
INSTANTIATE_TEST_SUITE_P(Anwendung, AnwendungEditMenu,
                         ::testing::Values(TEditCase{true, false, true, true, true, true},
                                           TEditCase{false, false, true, false, false, true},
                                           TEditCase{true, true, true, false, true, false},
                                           TEditCase{true, false, false, true, true, false}), KeloTest::PrintedName());

TEST_F(AnwendungFixture, ImportRunsOnceWithTheSettingsFileAndIsSwitchedOff)
{
    // The space in the file name checks that the path reaches the program as one argument.
    const QString Settings = Dir.filePath(QStringLiteral("Mit Leerzeichen.ini"));
    const QString Marker = Dir.filePath(QStringLiteral("argumente.txt"));
    const QString Program = Dir.filePath(QStringLiteral("KeloImport"));
    {
        QFile Script(Program);
        ASSERT_TRUE(Script.open(QIODevice::WriteOnly));
        // The script appends each argument followed by a bar to the marker file, so the file's
        // content shows how many runs and arguments there were.
        Script.write(QStringLiteral("#!/bin/sh\nprintf '%s|' \"$@\" >> '%1'\n").arg(Marker).toUtf8());
    }
    // The owner gets read, write and execute rights, so the script can be run.
    QFile::setPermissions(Program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The first call runs the program and reports true, then stores AutoImport as false under
    // Software in the settings file, so the second call runs nothing and reports false.
    EXPECT_TRUE(RunAutoImport(Program, Settings));
    EXPECT_FALSE(RunAutoImport(Program, Settings));
    QFile Result(Marker);
    ASSERT_TRUE(Result.open(QIODevice::ReadOnly));
    // Exactly one run with exactly one argument, the settings path.
    EXPECT_EQ(QString::fromUtf8(Result.readAll()), Settings + QLatin1Char('|'));
    TStdRegistry Registry(Settings);
    ASSERT_TRUE(Registry.OpenKey(QStringLiteral("Software"), false));
    EXPECT_FALSE(Registry.ReadBoolDef(QStringLiteral("AutoImport"), true));
}

TEST_F(AnwendungFixture, MissingImportProgramIsSkipped)
{
    const QString Settings = Dir.filePath(QStringLiteral("Kelo2.ini"));
    // A program path that does not exist is skipped and reports false.
    EXPECT_FALSE(RunAutoImport(Dir.filePath(QStringLiteral("KeloImport")), Settings));
}

TEST_F(AnwendungFixture, ArrangingIconsMovesOnlyMinimizedWindows)
{
    TfmAnwendung frame;
    frame.show();
    QMdiSubWindow *Open = frame.mdiArea()->addSubWindow(new QWidget);
    QMdiSubWindow *Small = frame.mdiArea()->addSubWindow(new QWidget);
    Open->setGeometry(40, 30, 300, 200);
    Small->show();
    Open->show();
    // Set again after showing, so the geometry checked below is the one in effect on screen.
    Open->setGeometry(40, 30, 300, 200);
    Small->showMinimized();
    // The minimized window is moved away so that arranging has something to move.
    Small->move(200, 10);
    frame.action(QStringLiteral("actSymbole"))->trigger();
    EXPECT_EQ(Open->geometry(), QRect(40, 30, 300, 200));
    EXPECT_EQ(Small->x(), 0);
    // Arranging puts the minimized window at the left edge, with its bottom on the viewport's last
    // pixel row.
    EXPECT_EQ(Small->geometry().bottom(), frame.mdiArea()->viewport()->height() - 1);
}

TEST_F(AnwendungFixture, MainWindowComesBackWhereItWasLeft)
{
    {
        TfmAnwendung frame;
        frame.show();
        frame.setGeometry(60, 50, 800, 600);
        // Closing stores the geometry, and the next frame reads it back when it is constructed.
        frame.close();
    }
    SetApplicationTerminating(false);
    {
        TfmAnwendung again;
        EXPECT_EQ(again.geometry(), QRect(60, 50, 800, 600));
    }
    // A position on a screen that is no longer there comes back onto this one.
    {
        TStdRegistry Registry(PlacementSettingsFile());
        Registry.OpenKey(QStringLiteral("Eigenschaften\\KeloProfessional"), true);
        // A stored position far off any screen makes the next frame move its window back onto the
        // primary screen.
        Registry.WriteInteger(QStringLiteral("Links"), 9000);
        Registry.WriteInteger(QStringLiteral("Oben"), -5000);
    }
    TfmAnwendung moved;
    EXPECT_TRUE(QGuiApplication::primaryScreen()->availableGeometry().intersects(moved.geometry()));
}

TEST_F(AnwendungFixture, F5PutsTheRecordIntoEditAndEntersToday)
{
    // Today's date is pinned for this test so that the entered value can be compared.
    const KeloTest::FixedToday Today;
    TfmAnwendung frame;
    TMemoryDataSet Termine;
    Termine.AddFieldDef(QStringLiteral("Datum"), TFieldType::ftDateTime);
    Termine.AddFieldDef(QStringLiteral("Notiz"), TFieldType::ftString, 40);
    Termine.AppendRecord({QDate(2020, 3, 1), QStringLiteral("Kontrolle")});
    Termine.Open();
    auto *Panel = new QWidget;
    auto *Datum = new TKeloDBEdit(Panel);
    Datum->SetDataSet(&Termine);
    Datum->SetDataField(QStringLiteral("Datum"));
    auto *Notiz = new TKeloDBEdit(Panel);
    Notiz->SetDataSet(&Termine);
    Notiz->SetDataField(QStringLiteral("Notiz"));
    Notiz->move(0, 40);
    frame.mdiArea()->addSubWindow(Panel)->show();
    frame.show();
    QApplication::setActiveWindow(&frame);
    Notiz->setFocus();
    // Platforms that give no keyboard focus skip the rest of the test.
    if (QApplication::focusWidget() != Notiz)
        GTEST_SKIP() << "no keyboard focus on this platform";
    // In a text field F5 only beeps.
    QKeyEvent OnText(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
    QApplication::sendEvent(Notiz, &OnText);
    EXPECT_EQ(Termine.State(), TDataSetState::dsBrowse);
    Datum->setFocus();
    QKeyEvent OnDate(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
    QApplication::sendEvent(Datum, &OnDate);
    // On a date field F5 puts the record into edit state and enters today's date, shown as day,
    // month and year separated by dots.
    EXPECT_EQ(Termine.State(), TDataSetState::dsEdit);
    EXPECT_EQ(Termine.FieldByName(QStringLiteral("Datum"))->AsDate(), KeloTest::FixedDay());
    EXPECT_EQ(Datum->text(), QStringLiteral("15.06.2026"));
    // Closed before the data set goes out of scope.
    Termine.Close();
}
