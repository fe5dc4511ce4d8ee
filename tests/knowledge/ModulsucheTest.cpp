#include "SucheImDialog.h"
#include "WissenFixture.h"

#include "framework/KeloItemData.h"
#include "knowledge/Hilfe.h"
#include "knowledge/Theorie.h"
#include "search/ControlList.h"
#include "search/SearchEngine.h"
#include "search/SearchTreeWalk.h"

#include <QTextBrowser>

namespace {

// The contents of the theory module and the page window docked beside them:
// the search walks the contents and shows every page it passes.
TEST_F(Wissen, TheTheorySearchShowsThePagesItPassesAndStopsAtTheMatch)
{
    TfmTheorie Theorie;
    QTreeWidget *Tree = Theorie.Verzeichnis();
    // A page deep in the last book, so that the search passes many others first.
    QTreeWidgetItem *Last = SearchTree::LastNode(Tree);
    ASSERT_NE(Last, nullptr);
    const QString Pattern = Last->text(0);
    QTreeWidgetItem *Expected = ErsterKnotenMit(Tree, Pattern);
    ASSERT_NE(Expected, Tree->topLevelItem(0));
    QList<int> Shown;
    QObject::connect(Theorie.PageWindow()->Browser(), &QTextBrowser::sourceChanged, &Theorie,
                     [&] { Shown << Theorie.PageWindow()->CurrentKey(); });

    SucheImDialog(*Theorie.Suche(), &Theorie, 0, 0, Pattern);

    EXPECT_EQ(Tree->currentItem(), Expected);
    const int Key = ItemDataKey(Expected).value_or(0);
    EXPECT_EQ(Theorie.PageWindow()->CurrentKey(), Key);
    EXPECT_EQ(Theorie.SelectedKey(), Key);
    ASSERT_FALSE(Shown.isEmpty());
    EXPECT_GT(Shown.size(), 2) << "the pages of the nodes passed were shown while they were searched";
    EXPECT_EQ(Shown.last(), Key);
    EXPECT_EQ(Theorie.Suche()->SelectedNode(), Expected);
}

TEST_F(Wissen, AFloatingPageWindowIsSearchedWithItsPageUntilItDocksBack)
{
    TfmHilfe Hilfe;
    Hilfe.show();
    TControlList *List = Hilfe.ControlList();
    ASSERT_NE(List, nullptr);
    ASSERT_EQ(List->Count(), 1);
    TfmSeitenfenster *Page = Hilfe.PageWindow();
    Page->ManualFloat(QRect(40, 40, 500, 400));
    ASSERT_TRUE(Page->Floating());
    EXPECT_EQ(List->IndexOf(Page), 1);

    // The search of the page finds the text of the floating page.
    const QString Word = Page->Browser()->toPlainText().section(QLatin1Char(' '), 0, 0).trimmed();
    ASSERT_FALSE(Word.isEmpty());
    const int At = Page->Browser()->toPlainText().indexOf(Word);
    ASSERT_EQ(Page->Browser()->textCursor().position(), 0);
    SucheImDialog(*Hilfe.Suche(), &Hilfe, 0, 1, Word);
    // The match is marked and the cursor stands behind it.
    EXPECT_EQ(Page->Browser()->textCursor().position(), At + Word.size());

    Page->close();
    EXPECT_FALSE(Page->Floating()) << "closing the floating page docks it back";
    EXPECT_EQ(List->IndexOf(Page), -1);
    EXPECT_EQ(List->Count(), 1);
}

} // namespace
