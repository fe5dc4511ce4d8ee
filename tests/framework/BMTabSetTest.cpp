/*
 * Tests the bookmark tab bar: it loads integer keys from a registry section whose values are named
 * "1", "2" and so on, asks its OnGetTab handler for each caption (which may cancel the tab) and
 * rewrites the section when a bookmark is deleted or added. The fixture points the bar at a
 * settings file in a temporary folder, writes the section directly through TStdRegistry before a
 * test and reads it back afterwards, so stored order and numbering are checked apart from what the
 * bar shows. The OnChange handler and a QSignalSpy on TabSelected show when selection changes are
 * reported. Further tests cover out-of-range answers, bookmarks whose node is gone, the fallback
 * settings file and SetTabIndex.
 */
#include "core/StdRegistry.h"
#include "framework/BMTabSet.h"
#include "framework/KeloForms.h"

#include "tests/support/CaseNames.h"

#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <ostream>
#include <utility>
#include <vector>

namespace {

using Stored = std::vector<std::pair<QString, int>>;

class BMTabSetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        settings = dir.filePath(QStringLiteral("Kelo.ini"));
        tabs.SetSettingsFile(settings);
        tabs.SetRegistryKey(QStringLiteral("Patienten"));
        // The expected captions such as "Knoten 10" show that the bar passes the key in as the tab
        // text; a key listed in gone cancels its tab instead.
        tabs.OnGetTab = [this](TBMTabSet *, int key, QString &tab, bool &cancel) {
            if (gone.contains(key))
                cancel = true;
            else
                tab = QStringLiteral("Knoten ") + tab;
        };
    }

    // Writes the values in the order given, under the names given, into the section the bar reads.
    void Store(const Stored &values)
    {
        TStdRegistry registry(settings);
        registry.OpenKey(QStringLiteral("Patienten"), true);
        for (const auto &[name, key] : values)
            registry.WriteInteger(name, key);
    }

    // Reads the section back in the order GetValueNames gives; -99 marks a value that could not be
    // read as a number, and a missing section gives an empty list.
    Stored Section() const
    {
        TStdRegistry registry(settings);
        Stored values;
        if (registry.OpenKey(QStringLiteral("Patienten"), false))
            for (const QString &name : registry.GetValueNames())
                values.emplace_back(name, registry.ReadIntegerDef(name, -99));
        return values;
    }

    QStringList Captions() const
    {
        QStringList captions;
        for (int i = 0; i < tabs.count(); ++i)
            captions << tabs.Text(i);
        return captions;
    }

    QTemporaryDir dir;
    QString settings;
    QList<int> gone;
    // Declared last so it is destroyed first, while gone, which its OnGetTab lambda reads through
    // this, still exists.
    TBMTabSet tabs;
};

TEST_F(BMTabSetTest, DeletingRewritesTheSectionAndANewBookmarkFollows)
{
    Store({{QStringLiteral("1"), 10}, {QStringLiteral("2"), 20}, {QStringLiteral("3"), 30}});
    QSignalSpy selected(&tabs, &TBMTabSet::TabSelected);
    // Loading the tabs selects the first one and reports it once through TabSelected with index 0.
    tabs.SetTabs();
    EXPECT_EQ(Captions(), (QStringList{QStringLiteral("Knoten 10"), QStringLiteral("Knoten 20"), QStringLiteral("Knoten 30")}));
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected.first().first().toInt(), 0);
    EXPECT_EQ(tabs.TabIndex(), 0);

    tabs.DeleteKey(20);
    // Deleting 20 renumbers the section without a gap: 30 moves from "3" to "2".
    EXPECT_EQ(Section(), (Stored{{QStringLiteral("1"), 10}, {QStringLiteral("2"), 30}}));
    // The deletion leaves no tab selected.
    EXPECT_EQ(tabs.TabIndex(), -1);
    // AddKey returns the new tab's index, 2, and stores the key under the next free number, "3".
    EXPECT_EQ(tabs.AddKey(40), 2);
    EXPECT_EQ(Section(), (Stored{{QStringLiteral("1"), 10}, {QStringLiteral("2"), 30}, {QStringLiteral("3"), 40}}));
    EXPECT_EQ(Captions(), (QStringList{QStringLiteral("Knoten 10"), QStringLiteral("Knoten 30"), QStringLiteral("Knoten 40")}));
    // Still one signal: neither the deletion nor the addition reported a selection.
    EXPECT_EQ(selected.count(), 1);
}

TEST_F(BMTabSetTest, IndexKeyAndTextAnswerOutOfRange)
{
    // Key 7 is stored twice; Index answers with the first tab that holds it.
    Store({{QStringLiteral("1"), 7}, {QStringLiteral("2"), 8}, {QStringLiteral("3"), 7}});
    tabs.SetTabs();
    EXPECT_EQ(tabs.Index(7), 0);
    EXPECT_EQ(tabs.Index(8), 1);
    EXPECT_EQ(tabs.Index(9), -1);
    EXPECT_EQ(tabs.Key(2), 7);
    EXPECT_EQ(tabs.Key(3), -1);
    EXPECT_EQ(tabs.Key(-1), -1);
    EXPECT_EQ(tabs.Text(5), QString());
    tabs.SetText(1, QStringLiteral("Umbenannt"));
    // SetText with an index past the last tab is ignored, and the tab count stays 3.
    tabs.SetText(9, QStringLiteral("ignoriert"));
    EXPECT_EQ(tabs.Text(1), QStringLiteral("Umbenannt"));
    EXPECT_EQ(tabs.count(), 3);
}

TEST_F(BMTabSetTest, BookmarksOfVanishedNodesStayStoredAndAreNeverOverwritten)
{
    // Key 10 is cancelled and gets no tab, yet stays stored; 0 is an ordinary key.
    Store({{QStringLiteral("1"), 10}, {QStringLiteral("2"), 20}, {QStringLiteral("3"), 0}});
    gone = {10};
    tabs.SetTabs();
    EXPECT_EQ(Captions(), (QStringList{QStringLiteral("Knoten 20"), QStringLiteral("Knoten 0")}));
    tabs.AddKey(50);
    // The new bookmark is numbered after every stored entry, the hidden one included, so it
    // becomes "4".
    EXPECT_EQ(Section(), (Stored{{QStringLiteral("1"), 10}, {QStringLiteral("2"), 20}, {QStringLiteral("3"), 0},
                                 {QStringLiteral("4"), 50}}));
    tabs.DeleteKey(20);
    // Deleting 20 renumbers the rest, and the hidden 10 keeps its place at "1".
    EXPECT_EQ(Section(), (Stored{{QStringLiteral("1"), 10}, {QStringLiteral("2"), 0}, {QStringLiteral("3"), 50}}));
    // A cancelled new bookmark is neither shown nor stored.
    gone = {60};
    EXPECT_EQ(tabs.AddKey(60), -1);
    EXPECT_EQ(tabs.Index(60), -1);
    EXPECT_EQ(Section().size(), 3u);
}

TEST_F(BMTabSetTest, TheChangeHandlerCanKeepABookmark)
{
    Store({{QStringLiteral("1"), 10}});
    tabs.SetTabs();
    int askedFor = 0;
    // The handler is asked with -1 as the tab to follow; refusing keeps both the tab and the
    // stored entry.
    tabs.OnChange = [&](TBMTabSet *, int newTab, bool &allow) {
        askedFor = newTab;
        allow = false;
    };
    tabs.DeleteKey(10);
    EXPECT_EQ(askedFor, -1);
    EXPECT_EQ(tabs.count(), 1);
    EXPECT_EQ(Section().size(), 1u);
}

// A bar that is given no file of its own keeps its bookmarks in the settings
// file the program runs on (the one its window placements go to), not in a
// file beside the program that another settings file would never see.
TEST_F(BMTabSetTest, WithoutAFileOfItsOwnKeepsTheBookmarksInTheProgramsSettingsFile)
{
    // Makes the fixture's file the program's settings file; the scope guard resets it even when an
    // assertion ends the test early, so later tests do not inherit it.
    SetPlacementSettingsFile(settings);
    const auto Restore = qScopeGuard([] { SetPlacementSettingsFile(QString()); });
    auto Bar = [](TBMTabSet &Tabs) {
        Tabs.SetRegistryKey(QStringLiteral("Patienten"));
        Tabs.OnGetTab = [](TBMTabSet *, int, QString &Tab, bool &) { Tab = QStringLiteral("Knoten"); };
    };
    // Neither bar is given SetSettingsFile, so both fall back to the program's settings file; the
    // fresh bar finds the 42 the first one stored.
    TBMTabSet First;
    Bar(First);
    First.AddKey(42);
    EXPECT_EQ(Section(), (Stored{{QStringLiteral("1"), 42}}));
    TBMTabSet Again;
    Bar(Again);
    Again.SetTabs();
    EXPECT_EQ(Again.Index(42), 0);
}

TEST_F(BMTabSetTest, WithoutRegistryKeyNothingIsStored)
{
    // With no key AddKey still shows a tab at index 0, but nothing is stored, selected or
    // reported, so reloading shows no tab.
    tabs.SetRegistryKey(QString());
    QSignalSpy selected(&tabs, &TBMTabSet::TabSelected);
    EXPECT_EQ(tabs.AddKey(5), 0);
    EXPECT_EQ(tabs.TabIndex(), -1);
    EXPECT_EQ(selected.count(), 0);
    tabs.SetTabs();
    EXPECT_EQ(tabs.count(), 0);
    EXPECT_TRUE(Section().empty());
}

// The window that calls SetTabIndex has chosen already: the tab set only shows it.
struct TabIndexCase
{
    const char *name;
    bool startWithoutSelection;
    int index;
    int expected;  // TabIndex() afterwards
};

void PrintTo(const TabIndexCase &c, std::ostream *out) { *out << c.name; }

// Reuses the fixture's file, handlers and helpers, with one SetTabIndex case per parameter.
class BMTabSetIndex : public BMTabSetTest, public ::testing::WithParamInterface<TabIndexCase>
{
};

TEST_P(BMTabSetIndex, SelectsInRangeAndNoneOtherwiseWithoutTellingAnyone)
{
    Store({{QStringLiteral("1"), 10}, {QStringLiteral("2"), 20}, {QStringLiteral("3"), 30}});
    tabs.SetTabs();
    // SetTabs has selected tab 0, so -1 is set first to start a case without a selection.
    if (GetParam().startWithoutSelection)
        tabs.SetTabIndex(-1);
    ASSERT_EQ(tabs.TabIndex(), GetParam().startWithoutSelection ? -1 : 0);
    int asked = 0;
    // The handler and the spy are attached only after setup, so they count the SetTabIndex under
    // test alone.
    tabs.OnChange = [&](TBMTabSet *, int, bool &) { ++asked; };
    QSignalSpy selected(&tabs, &TBMTabSet::TabSelected);

    tabs.SetTabIndex(GetParam().index);
    EXPECT_EQ(tabs.TabIndex(), GetParam().expected);
    // For a valid index the widget's own current index must agree with TabIndex.
    if (GetParam().expected >= 0) {
        EXPECT_EQ(tabs.currentIndex(), GetParam().expected);
    }
    EXPECT_EQ(selected.count(), 0);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(tabs.count(), 3) << "no tab comes or goes";
}

// Indices outside 0 to 2, such as 3 or -7, clear the selection to -1 rather than being clamped to
// the nearest tab.
INSTANTIATE_TEST_SUITE_P(Cases, BMTabSetIndex,
                         ::testing::Values(TabIndexCase{"the second tab", false, 1, 1},
                                           TabIndexCase{"the last tab", false, 2, 2},
                                           TabIndexCase{"the first tab after none", true, 0, 0},
                                           TabIndexCase{"the tab already selected", false, 0, 0},
                                           TabIndexCase{"none", false, -1, -1},
                                           TabIndexCase{"past the last tab", false, 3, -1},
                                           TabIndexCase{"far below the first", false, -7, -1},
                                           TabIndexCase{"past the last tab after none", true, 3, -1}),
                         KeloTest::PrintedName());

} // namespace
