/*
 * Checks how the main frame handles the interface language once a data module is open. The fixture
 * adds two language databases and points the placement settings at the fixture's settings file.
 * Each test then opens the module before it builds a TfmAnwendung, so the frame starts with those
 * languages connected. The tests cover the language menu's order and check mark, and
 * SwitchLanguage returning false for the language in use and true otherwise. They also cover
 * phases added with AddLanguagePhase running with the progress bar, translation of child forms
 * from the Komponenten table, and the program-hints switch.
 */
#include "tests/core/DatenModulFixture.h"

#include "core/KeloSchema.h"
#include "core/StdRegistry.h"
#include "shell/Anwendung.h"
#include "shell/ProgrammHinweise.h"

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QProgressBar>
#include <QStatusBar>
#include <QToolBar>

namespace {

// The language databases exist before any test calls openModule, so the module connects to them as
// well.
class AnwendungSprache : public DatenModulFixture
{
protected:
    void SetUp() override
    {
        DatenModulFixture::SetUp();
        // Created after the base SetUp, which supplies dataPath; each call makes a folder's
        // database with the language ID that the tests later switch to.
        KeloSchema::createLanguageDatabase(dataPath(QStringLiteral("FRA/KeloLng.db")), 1036,
                                           QStringLiteral("Fran\u00E7ais"), QStringLiteral("Equipe FR"));
        KeloSchema::createLanguageDatabase(dataPath(QStringLiteral("ENG/KeloLng.db")), 2057,
                                           QStringLiteral("English"), QStringLiteral("Team EN"));
        // Frames built in these tests read and write their placement settings in the fixture's
        // settings file, which the program-hints test also writes directly.
        SetPlacementSettingsFile(settingsFile);
    }
    void TearDown() override
    {
        // The settings path is global, so it is cleared before the base TearDown and no later test
        // inherits this fixture's file.
        SetPlacementSettingsFile(QString());
        DatenModulFixture::TearDown();
    }

    // Returns the first tool bar holding a child named pnlLaden; a null result is how the tests
    // assert that no progress panel is left.
    static QToolBar *ProgressPanel(const TfmAnwendung &Frame)
    {
        for (QToolBar *Bar : Frame.findChildren<QToolBar *>())
            if (Bar->findChild<QWidget *>(QStringLiteral("pnlLaden")))
                return Bar;
        return nullptr;
    }
};

} // namespace

TEST_F(AnwendungSprache, MenuListsEveryLanguageInPostOrderAndChecksTheCurrentOne)
{
    TADODatenModule &daten = openModule();
    ASSERT_TRUE(daten.Connected());
    daten.SetLanguage(2057);
    ASSERT_EQ(daten.Language(), 2057);
    TfmAnwendung frame(true);
    QStringList Names;
    QList<int> Checked;
    // Names are taken in the index's own ForEach order, so the comparison below checks order as
    // well as content.
    daten.LanguageIndex().ForEach([&](const TVarAVLNode *Node) {
        Names << static_cast<const TKeloDBData *>(Node->Data())->LanguageName;
    });
    QStringList MenuNames;
    for (QAction *Action : frame.languageMenu()->actions()) {
        MenuNames << Action->text();
        if (Action->isChecked())
            Checked << Action->data().toInt();
    }
    EXPECT_EQ(MenuNames, Names);
    // The index holds three languages, one more than this fixture creates.
    EXPECT_EQ(MenuNames.size(), 3);
    // Only the ID given to SetLanguage is checked, read back through each action's data.
    EXPECT_EQ(Checked, QList<int>{2057});
}

TEST_F(AnwendungSprache, BeforeAnyChoiceTheLanguageWhoseTextsAreShownIsChecked)
{
    // The first start: no "Parameter" in the settings, no language chosen;
    // the texts come from the language database connected last.
    TADODatenModule &daten = openModule();
    ASSERT_TRUE(daten.Connected());
    ASSERT_EQ(daten.Language(), 0);
    const int Shown = daten.ConnectedLanguageID();
    // A non-zero ID keeps the check below from passing against the unset language value 0.
    ASSERT_NE(Shown, 0);
    TfmAnwendung frame(true);
    QList<int> Checked;
    for (QAction *Action : frame.languageMenu()->actions())
        if (Action->isChecked())
            Checked << Action->data().toInt();
    EXPECT_EQ(Checked, QList<int>{Shown});
}

TEST_F(AnwendungSprache, SwitchingToTheLanguageInUseDoesNothing)
{
    TADODatenModule &daten = openModule();
    TfmAnwendung frame(true);
    const int Before = daten.Language();
    // False means nothing was switched: the language stays the same and no progress panel is put
    // up.
    EXPECT_FALSE(frame.SwitchLanguage(Before));
    EXPECT_EQ(daten.Language(), Before);
    EXPECT_EQ(ProgressPanel(frame), nullptr);
}

TEST_F(AnwendungSprache, SwitchingLanguageChecksTheNewItemAndRemovesTheProgressPanel)
{
    TADODatenModule &daten = openModule();
    TfmAnwendung frame(true);
    // Shown, so that the status bar's visibility checked at the end can be true at all.
    frame.show();
    EXPECT_TRUE(frame.SwitchLanguage(1036));
    EXPECT_EQ(daten.Language(), 1036);
    for (QAction *Action : frame.languageMenu()->actions())
        EXPECT_EQ(Action->isChecked(), Action->data().toInt() == 1036) << Action->text().toStdString();
    // Deferred deletions are run first, since a panel scheduled for deletion would still be found
    // in its tool bar until then.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(ProgressPanel(frame), nullptr);
    EXPECT_TRUE(frame.statusBar()->isVisible());
}

TEST_F(AnwendungSprache, ChangeRunsTheExtraPhasesAndTranslatesChildWindows)
{
    // The component key joins form name and control name with a backslash, and the hint holds tool
    // tip and status tip separated by a bar, as the checks at the end show.
    execOn(dataPath(QStringLiteral("FRA/KeloLng.db")),
           QStringLiteral("INSERT INTO Komponenten (Component, Caption, Hint) VALUES (:C, :T, :H)"),
           {QStringLiteral("fmKind\\lblTitel"), QStringLiteral("Titre"), QStringLiteral("Titre|Le titre")});
    openModule();
    TfmAnwendung frame(true);
    frame.show();
    // A child window of the document area is a form of its own.
    auto *Kind = new QWidget;
    Kind->setObjectName(QStringLiteral("fmKind"));
    // The KeloForm property and the object name fmKind make this widget a form whose controls are
    // looked up under the key inserted above.
    Kind->setProperty("KeloForm", true);
    auto *Titel = new QLabel(QStringLiteral("Titel"), Kind);
    Titel->setObjectName(QStringLiteral("lblTitel"));
    frame.mdiArea()->addSubWindow(Kind)->show();

    QList<int> BarBeforeStep;
    QStringList Order;
    TSprachPhase Erste;
    // Count gives the number of steps; Step receives the indices 0 up to Count minus one.
    Erste.Count = [] { return 3; };
    Erste.Step = [&](int K) {
        // Samples the bar before each step, so the value after the first phase's last step is
        // never recorded.
        BarBeforeStep << frame.findChild<QProgressBar *>()->value();
        Order << QStringLiteral("a%1").arg(K);
    };
    frame.AddLanguagePhase(std::move(Erste));
    TSprachPhase Zweite;
    Zweite.Count = [] { return 1; };
    Zweite.Step = [&](int) { Order << QStringLiteral("b"); };
    frame.AddLanguagePhase(std::move(Zweite));
    // Both phases run in the order they were added, each one to its end before the next begins.
    ASSERT_TRUE(frame.SwitchLanguage(1036));
    EXPECT_EQ(Order, (QStringList{QStringLiteral("a0"), QStringLiteral("a1"), QStringLiteral("a2"),
                                  QStringLiteral("b")}));
    // round(k × 99 / 3) after step k.
    EXPECT_EQ(BarBeforeStep, (QList<int>{0, 33, 66}));
    EXPECT_EQ(Titel->text(), QStringLiteral("Titre"));
    EXPECT_EQ(Titel->toolTip(), QStringLiteral("Titre"));
    EXPECT_EQ(Titel->statusTip(), QStringLiteral("Le titre"));
}

TEST_F(AnwendungSprache, ProgramHintsFollowTheConnectionAndTheScreentipsSetting)
{
    openModule();
    {
        // Built with false, the frame runs without databases; program hints then stay inactive
        // while hints keep their default of shown.
        TfmAnwendung Offline(false);
        ASSERT_NE(Offline.programHints(), nullptr);
        EXPECT_FALSE(Offline.programHints()->ProgramHintsActive()) << "no program hints without databases";
        EXPECT_TRUE(Offline.programHints()->HintsShown());
    }
    {
        // The registry object ends with this block, before the connected frame below reads the
        // settings file.
        TStdRegistry Registry(settingsFile);
        Registry.OpenKey(QStringLiteral("Voreinstellungen\\Tipps und Darstellung"), true);
        Registry.WriteBool(QStringLiteral("Screentipps"), false);
    }
    TfmAnwendung Frame(true);
    EXPECT_TRUE(Frame.programHints()->ProgramHintsActive());
    // Connected, program hints are active, and the stored Screentipps false hides them until
    // SetHintsShown turns them back on.
    EXPECT_FALSE(Frame.programHints()->HintsShown());
    Frame.SetHintsShown(true);
    EXPECT_TRUE(Frame.programHints()->HintsShown());
}
