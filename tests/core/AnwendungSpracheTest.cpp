/*
 * Tests the frame's language menu and language switching against a data module, after two extra
 * language databases are created in the test data folder. Each test opens the module and builds a
 * frame. It then checks the menu's items and check marks, the module's current language, and
 * whether a toolbar holding the progress panel is left behind.
 */
#include "DatenModulFixture.h"

#include "core/Anwendung.h"
#include "core/KeloSchema.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QStatusBar>
#include <QToolBar>

namespace {

class AnwendungSprache : public DatenModulFixture
{
protected:
    void SetUp() override
    {
        DatenModulFixture::SetUp();
        // Both language databases must exist before a test calls openModule, because the menu test
        // expects them among its three entries.
        KeloSchema::createLanguageDatabase(dataPath(QStringLiteral("FRA/KeloLng.db")), 1036,
                                           QStringLiteral("Fran\u00E7ais"), QStringLiteral("Equipe FR"));
        KeloSchema::createLanguageDatabase(dataPath(QStringLiteral("ENG/KeloLng.db")), 2057,
                                           QStringLiteral("English"), QStringLiteral("Team EN"));
        // This is set after the base SetUp has run, and TearDown clears it before the base
        // teardown, so no later test keeps this fixture's settings file.
        SetPlacementSettingsFile(settingsFile);
    }
    void TearDown() override
    {
        SetPlacementSettingsFile(QString());
        DatenModulFixture::TearDown();
    }

    // Searches every descendant toolbar for a child widget named pnlLaden and returns null when
    // there is none; the tests take null as proof that the panel is gone.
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
    // The index's ForEach order is the order the menu must match; each node's data is cast to
    // TKeloDBData to read its language name.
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
    EXPECT_EQ(MenuNames.size(), 3);
    EXPECT_EQ(Checked, QList<int>{2057});
}

TEST_F(AnwendungSprache, SwitchingToTheLanguageInUseDoesNothing)
{
    TADODatenModule &daten = openModule();
    TfmAnwendung frame(true);
    const int Before = daten.Language();
    // SwitchLanguage reports false when the language does not change, and no progress panel may be
    // created in that case.
    EXPECT_FALSE(frame.SwitchLanguage(Before));
    EXPECT_EQ(daten.Language(), Before);
    EXPECT_EQ(ProgressPanel(frame), nullptr);
}

TEST_F(AnwendungSprache, SwitchingLanguageChecksTheNewItemAndRemovesTheProgressPanel)
{
    TADODatenModule &daten = openModule();
    TfmAnwendung frame(true);
    frame.show();
    EXPECT_TRUE(frame.SwitchLanguage(1036));
    EXPECT_EQ(daten.Language(), 1036);
    for (QAction *Action : frame.languageMenu()->actions())
        EXPECT_EQ(Action->isChecked(), Action->data().toInt() == 1036) << Action->text().toStdString();
    // Runs pending deleteLater deletions, so an object scheduled for removal is actually destroyed
    // before the toolbars are searched.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(ProgressPanel(frame), nullptr);
    EXPECT_TRUE(frame.statusBar()->isVisible());
}
