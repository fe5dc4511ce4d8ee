/*
 * Tests the catalog window over a copy of the delivered databases, with the symptom catalog opened
 * for a client's own index tree. The fixture copies the data, opens the data module on it, loads
 * all three catalogs and waits for each, so every test starts from complete catalogs. Most tests
 * follow the same order: fill the client index with symptoms, call PrepareModal, act through the
 * selector's buttons, drag and drop, keys or the search edits, then read the overview marks, the
 * selection index or the client index. Parameterized suites run the drag and typing checks once
 * for each tree of the active pair.
 */
#include "CatalogTestData.h"

#include "core/ADODaten.h"
#include "framework/Bilder.h"
#include "knowledge/Katalog.h"
#include "tests/tools/DemoPracticeFixture.h"

#include <QFileInfo>
#include <QDropEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMimeData>
#include <QPixmap>
#include <QToolButton>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// The catalog window over a copy of the delivered databases, all three
// catalogs loaded.
class Katalog : public ::testing::Test
{
protected:
    // Members are built in declaration order, so Copy exists before its data file's folder is read
    // here, and Daten exists before Window takes its address; reordering the fields below breaks
    // this constructor.
    Katalog()
        : Daten(QFileInfo(Copy.dataFile()).absolutePath() + QStringLiteral("/KeloProfessional.ini"),
                QFileInfo(Copy.dataFile()).absolutePath()),
          Window(&Daten)
    {
        // Each catalog is waited on, so later checks see finished trees; the first test confirms
        // this through Complete().
        Window.LoadCatalogs();
        for (int K = 0; K < CatalogStateCount; ++K)
            Window.GetKatalog(static_cast<TCatalogState>(K)).WaitFor();
        Client.SetIndexBase(14);
    }

    // Shortcuts to the symptom catalog and to its selection index, which PrepareModal fills and
    // the selector changes.
    TCatalog &Symptome() { return Window.GetKatalog(TCatalogState::csSymptome); }
    TTreeIndex &Selection() { return Window.GetSelection(TCatalogState::csSymptome); }

    // The first n symptoms (items) of the catalog in ID order.
    std::vector<int> FirstSymptoms(int N)
    {
        std::vector<int> IDs;
        // Only entries whose tree node shows as an item are collected, so the IDs can be included
        // and excluded the way a user would.
        Symptome().TreeIndex().ForEach([&](const TVarAVLNode *Entry) {
            if (ShowsAsItem(static_cast<QTreeWidgetItem *>(Entry->Data())))
                IDs.push_back(static_cast<int>(Entry->Key().Int64()));
        });
        // Sorting makes the result fixed: with ten items and N = 3, the three smallest IDs come
        // back each time, and a second call returns the same list.
        std::sort(IDs.begin(), IDs.end());
        // With fewer items than N, all of them are returned; callers assert the size before
        // indexing.
        IDs.resize(std::min<size_t>(IDs.size(), static_cast<size_t>(N)));
        return IDs;
    }

    // A client's own tree holding the given symptoms.
    void ClientChooses(const std::vector<int> &IDs)
    {
        for (int ID : IDs) {
            // Copies the catalog node's path into the client index and gives the new node the
            // source's image, so PrepareModal finds it as a chosen entry.
            QTreeWidgetItem *Source = Symptome().CatalogNode(ID);
            SetCatalogNodeImage(Symptome().AddNodePath(ClientIdx, Source), NodeImageIndex(Source), -1);
        }
    }

    TBilderModule Bilder{nullptr};
    TStandarddatenCopy Copy;
    TADODatenModule Daten;
    TfmKatalog Window;
    TAVLTreeView Client;
    TTreeIndex ClientIdx{&Client};
};

TEST_F(Katalog, IsTheCatalogWindowWithItsHelpContextAndTheTCMPairActive)
{
    EXPECT_EQ(Window.windowTitle(), QStringLiteral("Katalog"));
    EXPECT_EQ(Window.property("HelpContext").toInt(), 231);
    EXPECT_EQ(Window.ActiveState(), TCatalogState::csTCMDiagnosen);
    EXPECT_FALSE(Window.OverviewTree(TCatalogState::csTCMDiagnosen)->isHidden());
    EXPECT_TRUE(Window.OverviewTree(TCatalogState::csSymptome)->isHidden());
    EXPECT_EQ(Window.OverviewTree(TCatalogState::csSymptome)->property("HelpContext").toInt(), 233);
    for (int K = 0; K < CatalogStateCount; ++K)
        EXPECT_TRUE(Window.GetKatalog(static_cast<TCatalogState>(K)).Complete());
}

TEST_F(Katalog, OpeningWithAnEmptySelectionShowsNothingChosen)
{
    // An empty client index: nothing is selected, and bit 0 of every overview node's overlay stays
    // set, which the tests read as unmarked.
    Window.PrepareModal(TCatalogState::csSymptome, &ClientIdx);
    EXPECT_EQ(Window.SelectionTree(TCatalogState::csSymptome)->topLevelItemCount(), 0);
    Symptome().TreeIndex().ForEach([](const TVarAVLNode *Entry) {
        EXPECT_NE(NodeOverlayIndex(static_cast<QTreeWidgetItem *>(Entry->Data())) & 1, 0) << "unmarked";
    });
}

TEST_F(Katalog, OpeningForAnotherCatalogSwitchesTreesSelectorAndSearchEdits)
{
    Window.PrepareModal(TCatalogState::csSymptome, nullptr);
    TAVLTreeView *Overview = Window.OverviewTree(TCatalogState::csSymptome);
    TAVLTreeView *Selection = Window.SelectionTree(TCatalogState::csSymptome);
    EXPECT_EQ(Window.ActiveState(), TCatalogState::csSymptome);
    EXPECT_FALSE(Overview->isHidden());
    EXPECT_TRUE(Overview->isEnabled());
    EXPECT_TRUE(Window.OverviewTree(TCatalogState::csTCMDiagnosen)->isHidden());
    EXPECT_FALSE(Window.OverviewTree(TCatalogState::csTCMDiagnosen)->isEnabled());
    EXPECT_EQ(Window.Selector()->SourceTreeView(), Overview);
    EXPECT_EQ(Window.Selector()->DestinationTreeView(), Selection);
    EXPECT_EQ(Window.OverviewSearch()->SearchTreeView(), Overview);
    EXPECT_EQ(Window.SelectionSearch()->SearchTreeView(), Selection);
}

TEST_F(Katalog, TheEntriesPassedInAreChosenAndReadBackAfterChanges)
{
    const std::vector<int> IDs = FirstSymptoms(3);
    ASSERT_EQ(IDs.size(), 3u);
    ClientChooses({IDs[0], IDs[1]});
    Window.PrepareModal(TCatalogState::csSymptome, &ClientIdx);
    ASSERT_NE(Selection().GetTreeNode(IDs[0]), nullptr);
    // A chosen entry shows in the overview with bit 0 of its overlay cleared.
    EXPECT_EQ(NodeOverlayIndex(Symptome().CatalogNode(IDs[0])) & 1, 0) << "marked as chosen in the overview";

    // The user includes a third symptom and removes the first.
    TAVLTreeView *Overview = Window.OverviewTree(TCatalogState::csSymptome);
    // Include acts on the overview's current item and exclude on the selection tree's current
    // item, so each button press needs its own current item first.
    Overview->setCurrentItem(Symptome().CatalogNode(IDs[2]));
    Window.Selector()->BtnClick(nbInclude);
    Window.SelectionTree(TCatalogState::csSymptome)->setCurrentItem(Selection().GetTreeNode(IDs[0]));
    Window.Selector()->BtnClick(nbExclude);
    // Excluding restores the unmarked bit on the overview node.
    EXPECT_NE(NodeOverlayIndex(Symptome().CatalogNode(IDs[0])) & 1, 0);

    // After "Ok" the client rebuilds its tree from the selection.
    Window.BuildTreeFromSelection(TCatalogState::csSymptome, ClientIdx, &Selection());
    Window.ClearSelection(TCatalogState::csSymptome);
    EXPECT_EQ(ClientIdx.GetTreeNode(IDs[0]), nullptr);
    EXPECT_TRUE(ShowsAsItem(ClientIdx.GetTreeNode(IDs[1])));
    EXPECT_TRUE(ShowsAsItem(ClientIdx.GetTreeNode(IDs[2])));
    EXPECT_TRUE(Selection().IsEmpty());
}

TEST_F(Katalog, ExcludeAllEmptiesTheSelection)
{
    ClientChooses(FirstSymptoms(4));
    Window.PrepareModal(TCatalogState::csSymptome, &ClientIdx);
    ASSERT_GT(Window.SelectionTree(TCatalogState::csSymptome)->topLevelItemCount(), 0);
    Window.Selector()->BtnClick(nbExcludeAll);
    EXPECT_EQ(Window.SelectionTree(TCatalogState::csSymptome)->topLevelItemCount(), 0);
    EXPECT_TRUE(Selection().IsEmpty());
}

TEST_F(Katalog, TheSelectorShowsIncludeExcludeAndExcludeAllWithTheirHints)
{
    TTreeViewSelector *Selector = Window.Selector();
    EXPECT_EQ(Selector->objectName(), QStringLiteral("trvSelCatalog"));
    EXPECT_FALSE(Selector->ButtonVisible(nbIncludeAll));
    EXPECT_TRUE(Selector->Button(nbIncludeAll)->isHidden());
    // Hints is read with Hints.at(Index), so each text must stand at the position equal to its
    // button's value.
    const QStringList Hints{QStringLiteral("Aktuellen Eintrag der Übersicht auswählen"), QString(),
                            QStringLiteral("Aktuellen Eintrag aus der Auswahl entfernen"),
                            QStringLiteral("Alle selektierbaren Einträge des aktuellen Eintrages aus der Auswahl entfernen")};
    for (TSelectionBtn Index : {nbInclude, nbExclude, nbExcludeAll}) {
        EXPECT_TRUE(Selector->ButtonVisible(Index)) << Index;
        EXPECT_EQ(Selector->Button(Index)->toolTip(), Hints.at(Index)) << Index;
    }
}

// Dropping a node dragged from one tree of the active pair onto the other
// moves it as the buttons do.
struct TDropCase
{
    const char *Name;
    bool FromOverview;
};

// Lets gtest print a case by its name instead of raw bytes.
void PrintTo(const TDropCase &Case, std::ostream *Out) { *Out << Case.Name; }

class KatalogDrop : public Katalog, public ::testing::WithParamInterface<TDropCase>
{
};

TEST_P(KatalogDrop, MovesTheDraggedNode)
{
    const std::vector<int> IDs = FirstSymptoms(2);
    ASSERT_EQ(IDs.size(), 2u);
    ClientChooses({IDs[0]});
    Window.PrepareModal(TCatalogState::csSymptome, &ClientIdx);
    TAVLTreeView *Overview = Window.OverviewTree(TCatalogState::csSymptome);
    TAVLTreeView *Chosen = Window.SelectionTree(TCatalogState::csSymptome);
    // Both trees get a current item, so either drag direction has a node to move: IDs[1] from the
    // overview, IDs[0] from the selection.
    Overview->setCurrentItem(Symptome().CatalogNode(IDs[1]));
    Chosen->setCurrentItem(Selection().GetTreeNode(IDs[0]));
    TAVLTreeView *Source = GetParam().FromOverview ? Overview : Chosen;
    TAVLTreeView *Target = GetParam().FromOverview ? Chosen : Overview;

    // The target must accept the drag before the drop is delivered.
    EXPECT_TRUE(Window.Selector()->DragOver(Target, Source));
    Window.Selector()->DragDrop(Target, Source);

    // Dropping into the selection adds IDs[1] and keeps IDs[0]. Dropping back onto the overview
    // removes IDs[0] and never adds IDs[1].
    if (GetParam().FromOverview) {
        EXPECT_TRUE(ShowsAsItem(Selection().GetTreeNode(IDs[1])));
        EXPECT_NE(Selection().GetTreeNode(IDs[0]), nullptr);
    } else {
        EXPECT_EQ(Selection().GetTreeNode(IDs[0]), nullptr);
        EXPECT_EQ(Selection().GetTreeNode(IDs[1]), nullptr);
    }
}

// The case name becomes the test name, so it must stay a valid identifier.
INSTANTIATE_TEST_SUITE_P(Katalog, KatalogDrop,
                         ::testing::Values(TDropCase{"OverviewOntoSelectionIncludes", true},
                                           TDropCase{"SelectionOntoOverviewExcludes", false}),
                         [](const auto &Info) { return std::string(Info.param.Name); });

// Typing into the search edit below a tree selects the first node, from the
// top, whose text holds what was typed.
struct TTypingCase
{
    const char *Name;
    bool InOverview;
};

void PrintTo(const TTypingCase &Case, std::ostream *Out) { *Out << Case.Name; }

class KatalogTyping : public Katalog, public ::testing::WithParamInterface<TTypingCase>
{
};

TEST_P(KatalogTyping, SelectsTheFirstNodeHoldingTheText)
{
    const std::vector<int> IDs = FirstSymptoms(3);
    ASSERT_EQ(IDs.size(), 3u);
    // All three are chosen, so the typed text is present in the selection tree as well as in the
    // overview.
    ClientChooses(IDs);
    Window.PrepareModal(TCatalogState::csSymptome, &ClientIdx);
    const bool InOverview = GetParam().InOverview;
    TAVLTreeView *Tree = InOverview ? Window.OverviewTree(TCatalogState::csSymptome)
                                    : Window.SelectionTree(TCatalogState::csSymptome);
    TSrchAVLTrvEdit *Edit = InOverview ? Window.OverviewSearch() : Window.SelectionSearch();
    // The current item is cleared, so the match must come from the search and not from an earlier
    // selection.
    Tree->setCurrentItem(nullptr);
    const QString Typed = Symptome().CatalogNode(IDs[2])->text(0);
    ASSERT_FALSE(Typed.isEmpty());

    Edit->setText(Typed);

    // The expected node is the first in display order whose text contains the typed text, ignoring
    // case; this may be an earlier node than IDs[2] if its text holds the same words.
    QTreeWidgetItem *Expected = nullptr;
    for (QTreeWidgetItemIterator It(Tree); *It && !Expected; ++It)
        if ((*It)->text(0).contains(Typed, Qt::CaseInsensitive))
            Expected = *It;
    ASSERT_NE(Expected, nullptr);
    EXPECT_EQ(Tree->currentItem(), Expected);
}

INSTANTIATE_TEST_SUITE_P(Katalog, KatalogTyping,
                         ::testing::Values(TTypingCase{"BelowTheOverview", true},
                                           TTypingCase{"BelowTheSelection", false}),
                         [](const auto &Info) { return std::string(Info.param.Name); });

TEST_F(Katalog, EnterOnAnOverviewItemIncludesIt)
{
    const std::vector<int> IDs = FirstSymptoms(1);
    ASSERT_EQ(IDs.size(), 1u);
    Window.PrepareModal(TCatalogState::csSymptome, nullptr);
    TAVLTreeView *Overview = Window.OverviewTree(TCatalogState::csSymptome);
    Overview->setCurrentItem(Symptome().CatalogNode(IDs[0]));
    // Return on the overview acts like the include button and enables exclude for the new entry.
    QKeyEvent Enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(Overview, &Enter);
    EXPECT_TRUE(ShowsAsItem(Selection().GetTreeNode(IDs[0])));
    EXPECT_TRUE(Window.Selector()->Button(nbExclude)->isEnabled());
}

TEST_F(Katalog, OkAndCancelEndTheModalChoice)
{
    Window.PrepareModal(TCatalogState::csSymptome, nullptr);
    Window.show();
    Window.findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
    EXPECT_EQ(Window.result(), QDialog::Accepted);
    // The dialog is shown again because the Ok click ended it; Cancel then sets the result back to
    // Rejected.
    Window.show();
    Window.findChild<QPushButton *>(QStringLiteral("btnAbbrechen"))->click();
    EXPECT_EQ(Window.result(), QDialog::Rejected);
}

TEST_F(Katalog, TheHelpButtonAsksForTheWindowsHelpContext)
{
    int Asked = 0;
    Window.OnHelp = [&Asked](int Context) { Asked = Context; };
    Window.findChild<QPushButton *>(QStringLiteral("btnHilfe"))->click();
    // The help button passes the window's own help context, the same 231 as the HelpContext
    // property checked above.
    EXPECT_EQ(Asked, 231);
}

// The picture of the window choosing symptoms; KELO_CATALOG_SCREENSHOT names
// the file it is written to.
TEST_F(Katalog, ChoosingSymptomsDrawsTheWindow)
{
    ClientChooses(FirstSymptoms(6));
    Window.PrepareModal(TCatalogState::csSymptome, &ClientIdx);
    TAVLTreeView *Overview = Window.OverviewTree(TCatalogState::csSymptome);
    // The first levels are expanded so the picture shows the chosen symptoms inside their groups.
    Overview->expandToDepth(1);
    // FirstSymptoms is sorted, so the second call returns the same six and back() is the last one
    // chosen.
    Overview->setCurrentItem(Symptome().CatalogNode(FirstSymptoms(6).back()));
    Window.show();
    // Pending events are handled so layout and painting are done before grab().
    QCoreApplication::processEvents();
    const QImage Picture = Window.grab().toImage();
    EXPECT_FALSE(Picture.isNull());
    EXPECT_GE(Picture.width(), 523);
    for (TSelectionBtn Index : {nbInclude, nbExclude, nbExcludeAll}) {
        QToolButton *Button = Window.Selector()->Button(Index);
        EXPECT_TRUE(Button->isVisible()) << Index;
        // Each selector button must lie fully inside the selector's own rectangle.
        EXPECT_TRUE(Window.Selector()->rect().contains(Button->geometry())) << "button " << Index << " lies on the bar";
    }
    // The picture is written only when the variable is set; otherwise the test checks only the
    // drawing.
    if (const char *File = std::getenv("KELO_CATALOG_SCREENSHOT")) {
        EXPECT_TRUE(Picture.save(QString::fromLocal8Bit(File)));
    }
    // Hidden again so the shown window does not stay open after this test.
    Window.hide();
}

} // namespace
