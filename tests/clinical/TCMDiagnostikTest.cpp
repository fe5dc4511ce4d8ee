/*
 * Tests the TCM diagnosis controls: the symptom tree's relevance menu, the ranking and stored sort
 * order of the diagnosis list, and the diagnosis window's opening, drops, search and sizing. Each
 * test builds on the fixture, which opens a data module over a delivered copy, loads every catalog
 * and waits for it, and shows a host widget. Tests copy catalog symptoms into their own trees with
 * Choose, aim a tree's popup at a node with PointAt, and then trigger actions. Rows are compared
 * with a TRankingDatabase opened on the same copy's KeloData.db. Message dialogs are caught by
 * swapping the handler and restoring it before any assertion can return.
 */
#include "clinical/TCMDiagnostik.h"
#include "tests/support/DeliveredData.h"

#include "core/ADODaten.h"
#include "core/ADOQuery.h"
#include "core/MessageDialog.h"
#include "core/StdRegistry.h"
#include "framework/Bilder.h"
#include "framework/KeloForms.h"
#include "framework/KeloToolWindows.h"
#include "framework/KeloItemData.h"
#include "framework/KeloVarAVLTree.h"
#include "knowledge/Katalog.h"
#include "search/ControlList.h"
#include "search/SearchDialog.h"
#include "search/SearchDialogForm.h"
#include "search/SearchEngine.h"
#include "tests/support/Anzeigegroesse.h"
#include "tests/support/CaseNames.h"
#include "tests/support/ModalDialogs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPointer>
#include <QTabBar>
#include <QToolButton>
#include <QLabel>
#include <QLayout>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTreeWidgetItemIterator>
#include <gtest/gtest.h>

#include <chrono>
#include <malloc.h>
#include <memory>
#include <ostream>
#include <vector>

namespace {

using KeloTest::DeliveredCopy;

// The catalog window over the copy with all catalogs loaded, and a shown
// host for the controls under test.
class DiagnosisControls : public ::testing::Test
{
protected:
    // Members are built in declaration order, so Copy exists before Daten reads its folder and
    // Daten exists before Katalog takes its address.
    DiagnosisControls()
        : Daten(Copy.Folder() + QStringLiteral("/KeloProfessional.ini"), Copy.Folder()), Katalog(&Daten)
    {
        // Starts loading every catalog. The loop then waits on each of the CatalogStateCount
        // states, so no test reads a catalog that is still loading.
        Katalog.LoadCatalogs();
        for (int K = 0; K < CatalogStateCount; ++K)
            Katalog.GetKatalog(static_cast<TCatalogState>(K)).WaitFor();
        // The host is shown so that the controls parented to it can be shown, and item rectangles
        // used for popups have real geometry.
        Host.resize(600, 400);
        Host.show();
    }

    // Runs after each test's locals are gone and undoes what tests may leave behind.
    ~DiagnosisControls() override
    {
        // Clears the window registered for MK_TCMDIAGNOSTIKDATA, which some tests set with
        // Register(), so the next test starts without one.
        RegisterCatalogWindow(MK_TCMDIAGNOSTIKDATA, nullptr);
        // A window takes its own menus (windows too) with it: delete by guarded pointers.
        QList<QPointer<TfmTCMDiagnostik>> Windows;
        // Collects all windows first and deletes them afterwards, so deleting does not disturb the
        // list being walked. Deleting the null pointer left by an already destroyed window does
        // nothing.
        for (QWidget *Window : QApplication::topLevelWidgets())
            if (auto *Diagnostik = qobject_cast<TfmTCMDiagnostik *>(Window))
                Windows << Diagnostik;
        for (const QPointer<TfmTCMDiagnostik> &Window : Windows)
            delete Window.data();
    }

    // The symptom catalog, which the helpers below search and copy from.
    TCatalog &Symptome() { return Katalog.GetKatalog(TCatalogState::csSymptome); }

    // The catalog node of the symptom with exactly this text.
    QTreeWidgetItem *Symptom(const char *Text)
    {
        // Walks the whole tree index. If several nodes have the text, the last one visited wins.
        // On no match it records a failure and returns nullptr, so callers ASSERT on the result.
        QTreeWidgetItem *Found = nullptr;
        Symptome().TreeIndex().ForEach([&](TVarAVLNode *Entry) {
            auto *Node = static_cast<QTreeWidgetItem *>(Entry->Data());
            if (Node->text(0) == QString::fromUtf8(Text))
                Found = Node;
        });
        EXPECT_NE(Found, nullptr) << Text;
        return Found;
    }

    // Copies a catalog node into Tree, shown with its relevance overlay.
    QTreeWidgetItem *Choose(TSymptomTree &Tree, TTreeIndex &Idx, QTreeWidgetItem *Node)
    {
        // Copies the node into Idx's tree together with its parent path; tests use Copy->parent()
        // as the symptom's group. The overlay is 2 × Bedeutung − 1, so relevance 0 gives −1 and
        // relevance 1 gives 1, the values the tests check with NodeOverlayIndex.
        QTreeWidgetItem *Copy = Symptome().AddNodePath(Idx, Node);
        Tree.SetNodeImage(Copy, NodeImageIndex(Node), 2 * CatalogRecord(Node)->Bedeutung - 1);
        Tree.expandAll();
        return Copy;
    }

    // Lets the tree's menu find Node under the mouse.
    static void PointAt(TAVLTreeView &Tree, QTreeWidgetItem *Node)
    {
        // Scrolls first so that visualItemRect gives the node's on-screen rectangle.
        Tree.scrollToItem(Node);
        // A null node aims 2 pixels in from the bottom left of the viewport, at empty space below
        // the nodes, which is the "over no node" menu case.
        Tree.PopupAt(Node ? Tree.visualItemRect(Node).center() : QPoint(2, Tree.viewport()->height() - 2), false);
    }

    // Reads the relevance straight from the database rather than from the in-memory record, so a
    // test can see what was actually written.
    int StoredBedeutung(int SymptomID)
    {
        TADOQuery Query(&Daten.ADOCKeloDaten());
        Query.SetSQL(QStringLiteral("SELECT Symptomgliederung.Bedeutung FROM Symptomgliederung "
                                    "WHERE Symptomgliederung.SymptomgliederungsID=:ID"));
        Query.ParamByName("ID").SetValue(SymptomID);
        Query.Open();
        // Takes the first field of the first row; the query filters on the ID alone.
        return Query.Fields(0)->AsInteger();
    }

    // The term IDs of the list's rows from top to bottom.
    static std::vector<int> RowIDs(const TTCMDiagnostikList &List)
    {
        // Rows without an item key show up as 0, so they still count and still fail a comparison.
        std::vector<int> IDs;
        for (int i = 0; i < List.topLevelItemCount(); ++i)
            IDs.push_back(ItemDataKey(List.topLevelItem(i)).value_or(0));
        return IDs;
    }

    // The reference order as IDs, in the same form as RowIDs so the two vectors can be compared
    // directly.
    static std::vector<int> RankedIDs(const std::vector<TRankedDiagnosis> &Rows)
    {
        std::vector<int> IDs;
        for (const TRankedDiagnosis &Row : Rows)
            IDs.push_back(Row.ID);
        return IDs;
    }

    // Members are destroyed in reverse order, so Host goes first, then Katalog, Daten and the
    // copy.
    TBilderModule Bilder{nullptr};
    DeliveredCopy Copy;
    TADODatenModule Daten;
    TfmKatalog Katalog;
    QWidget Host;
};

// --- relevance ------------------------------------------------------------------------

struct RelevanceCase
{
    // Printed by PrintTo as the case's name.
    const char *Name;
    // The relevance to set: 1 or 0.
    int Target;
};

// Gives gtest a readable name for each case instead of a byte dump.
void PrintTo(const RelevanceCase &Case, std::ostream *Out) { *Out << Case.Name; }

class RelevanceChange : public DiagnosisControls, public ::testing::WithParamInterface<RelevanceCase>
{
};

// Changes one symptom's relevance through tree A's menu and checks the record, the database, both
// copies, the catalog node and the list.
TEST_P(RelevanceChange, IsStoredAndReachesEveryOpenTreeAndList)
{
    const int Target = GetParam().Target;
    QTreeWidgetItem *Node = Symptom("Nachtschweiß");
    ASSERT_NE(Node, nullptr);
    TCatalogNodeData *Record = CatalogRecord(Node);
    // Starts from the opposite value so the change is real: Target 1 starts from 0, and Target 0
    // starts from 1.
    Record->Bedeutung = 1 - Target;

    // Two trees showing the same symptom: A makes the change, and B must learn of it only through
    // its handler.
    TSymptomTree A(&Host), B(&Host);
    TTreeIndex IdxA(&A), IdxB(&B);
    QTreeWidgetItem *InA = Choose(A, IdxA, Node);
    QTreeWidgetItem *InB = Choose(B, IdxB, Node);
    // The list is fed from A's copy, so a rebuild shows the new relevance.
    TTCMDiagnostikList List(&Host, Copy.Folder() + QStringLiteral("/Liste.ini"));
    List.AddItems(InA);
    List.UpdateItems();
    ASSERT_GT(List.topLevelItemCount(), 0);
    int CallsA = 0, CallsB = 0, CallsList = 0;
    // A only counts its calls, because the tree that made the change must not be told again.
    A.OnSetRelevance = [&](TSymptomTree *) { ++CallsA; };
    // B refreshes its own node from the ID the sender has active, which is how its overlay reaches
    // 2 × Target − 1.
    B.OnSetRelevance = [&](TSymptomTree *Sender) {
        ++CallsB;
        B.RefreshRelevance(Sender->ActiveID());
    };
    // The list rebuilds its rows so their images are recomputed from the changed relevance.
    List.OnRelevanceChange = [&](TTCMDiagnostikList *) {
        ++CallsList;
        List.Clear();
        List.AddItems(InA);
        List.UpdateItems();
    };
    A.show();
    B.show();

    PointAt(A, InA);
    ASSERT_EQ(A.ActiveID(), Record->ID);
    // Before the change the relevance is 1 − Target, so "wichtig" (relevance 0) is checked exactly
    // when Target is 1.
    EXPECT_EQ(A.WichtigAction()->isChecked(), Target == 1) << "the menu shows the relevance before the change";
    (Target == 1 ? A.SehrWichtigAction() : A.WichtigAction())->trigger();

    // The in-memory record, then the stored row, then every node showing the symptom.
    EXPECT_EQ(Record->Bedeutung, Target);
    EXPECT_EQ(StoredBedeutung(Record->ID), Target);
    EXPECT_EQ(NodeOverlayIndex(InA), 2 * Target - 1);
    EXPECT_EQ(NodeOverlayIndex(InB), 2 * Target - 1);
    EXPECT_EQ(NodeOverlayIndex(Node), 2 * Target - 1) << "the catalog's own node";
    EXPECT_EQ(CallsA, 0) << "the tree that changed it is not told again";
    EXPECT_EQ(CallsB, 1);
    EXPECT_EQ(CallsList, 1);
    for (int i = 0; i < List.topLevelItemCount(); ++i)
        EXPECT_EQ(NodeImageIndex(List.topLevelItem(i)), 4 + 13 * Target) << List.topLevelItem(i)->text(0).toStdString();
    // Points again so the menu reads the state after the change.
    PointAt(A, InA);
    EXPECT_EQ(A.SehrWichtigAction()->isChecked(), Target == 1);
}

// One case for each direction, so both menu actions and both overlay values are covered.
INSTANTIATE_TEST_SUITE_P(Symptom, RelevanceChange,
                         ::testing::Values(RelevanceCase{"to very important", 1}, RelevanceCase{"to important", 0}),
                         KeloTest::PrintedName());

// Closing the connection makes the write fail. The relevance, the overlay and the other tree must
// then stay as they were, and exactly one message must appear.
TEST_F(DiagnosisControls, ARelevanceThatCannotBeStoredChangesNothingAndSaysSo)
{
    QTreeWidgetItem *Node = Symptom("Nachtschweiß");
    ASSERT_NE(Node, nullptr);
    TCatalogNodeData *Record = CatalogRecord(Node);
    const int Old = Record->Bedeutung;
    TSymptomTree A(&Host), B(&Host);
    TTreeIndex IdxA(&A), IdxB(&B);
    QTreeWidgetItem *InA = Choose(A, IdxA, Node);
    Choose(B, IdxB, Node);
    int CallsB = 0;
    B.OnSetRelevance = [&](TSymptomTree *) { ++CallsB; };
    // The handler's lambda captures Messages by reference, and it returns mrOk to each message.
    QStringList Messages;
    const TMessageDialogHandler Previous = SetMessageDialogHandler(
        [&](const QString &Msg, TMsgDlgType, TMsgDlgButtons, int) {
            Messages << Msg;
            return int(mrOk);
        });
    // The write fails because the connection is closed, while the catalog data loaded in memory
    // stays usable.
    Daten.ADOCKeloDaten().Close();
    PointAt(A, InA);
    // SetBedeutung reports the failure through its result.
    EXPECT_FALSE(A.SetBedeutung(1 - Old));
    // Restored before the ASSERTs below, so a returning assertion cannot leave the handler
    // pointing at this test's locals.
    SetMessageDialogHandler(Previous);
    EXPECT_EQ(Record->Bedeutung, Old);
    EXPECT_EQ(NodeOverlayIndex(InA), 2 * Old - 1);
    EXPECT_EQ(CallsB, 0);
    ASSERT_EQ(Messages.size(), 1);
    // The single message must name the store that failed.
    EXPECT_TRUE(Messages[0].contains(QStringLiteral("konnte nicht gespeichert werden"))) << Messages[0].toStdString();
}

// --- menus ----------------------------------------------------------------------------

struct MenuCase
{
    const char *Name;
    const char *Symptom;  // nullptr: empty space below the nodes
    bool Group;           // point at the symptom's parent instead
    // The expected enabled state of all three commands.
    bool Enabled;
};

// Prints the case name for gtest.
void PrintTo(const MenuCase &Case, std::ostream *Out) { *Out << Case.Name; }

class SymptomMenu : public DiagnosisControls, public ::testing::WithParamInterface<MenuCase>
{
};

// All three commands follow the node under the mouse. Only a symptom enables them, and only then
// does the menu check the current relevance.
TEST_P(SymptomMenu, EnablesItsCommandsOnlyOverASymptom)
{
    const MenuCase &Case = GetParam();
    // Registers the diagnosis window, so the Diagnostik command is not held disabled for want of
    // one. The list test below shows commands of unregistered windows staying disabled.
    TfmTCMDiagnostik::Register();
    TSymptomTree Tree(&Host);
    TTreeIndex Idx(&Tree);
    QTreeWidgetItem *Copy = Choose(Tree, Idx, Symptom("Nachtschweiß"));
    Tree.show();
    // The "x" only marks that a symptom is wanted; the node is always the Nachtschweiß copy, or
    // its parent for the group case.
    QTreeWidgetItem *Target = Case.Symptom ? (Case.Group ? Copy->parent() : Copy) : nullptr;
    PointAt(Tree, Target);
    EXPECT_EQ(Tree.DiagnostikAction()->isEnabled(), Case.Enabled);
    EXPECT_EQ(Tree.WichtigAction()->isEnabled(), Case.Enabled);
    EXPECT_EQ(Tree.SehrWichtigAction()->isEnabled(), Case.Enabled);
    const int Bedeutung = CatalogRecord(Copy)->Bedeutung;
    // Relevance 0 checks "wichtig" and 1 checks "sehr wichtig", and neither is checked when the
    // commands are disabled.
    EXPECT_EQ(Tree.WichtigAction()->isChecked(), Case.Enabled && Bedeutung == 0);
    EXPECT_EQ(Tree.SehrWichtigAction()->isChecked(), Case.Enabled && Bedeutung == 1);
}

// Three places to point at: the symptom itself, its group, and empty space.
INSTANTIATE_TEST_SUITE_P(Tree, SymptomMenu,
                         ::testing::Values(MenuCase{"over a symptom", "x", false, true},
                                           MenuCase{"over its group", "x", true, false},
                                           MenuCase{"over no node", nullptr, false, false}),
                         KeloTest::PrintedName());

// No window is registered in this test, so the first three commands stay disabled, while the five
// sort commands stay enabled.
TEST_F(DiagnosisControls, CommandsOfWindowsThatAreNotThereStayDisabled)
{
    TTCMDiagnostikList List(&Host, Copy.Folder() + QStringLiteral("/Liste.ini"));
    List.AddItems(Symptom("Nachtschweiß"));
    List.UpdateItems();
    List.show();
    ASSERT_GT(List.topLevelItemCount(), 0);
    // Popping up over the first row makes that row's term the active ID.
    List.PopupAt(List.visualItemRect(List.topLevelItem(0)).center(), false);
    ASSERT_GT(List.ActiveID(), 0);
    QStringList Captions, Enabled;
    for (QAction *Action : List.PopupMenu()->actions()) {
        Captions << Action->text();
        // Separators have empty text: they are listed as "" in Captions but never count as
        // enabled.
        if (Action->isEnabled() && !Action->isSeparator())
            Enabled << Action->text();
    }
    EXPECT_EQ(Captions, (QStringList{"Punkt&recherche", "", "&Akupunkturtafeln", "TCM-&Informationen", "",
                                     "Sortiert nach &Häufigkeit", "Sortiert nach &Bedeutung",
                                     "Sortiert nach &Wurzeln", "Sortiert nach &Zweigen",
                                     "Sortiert nach &Spezifität"}));
    EXPECT_EQ(Enabled, (QStringList{"Sortiert nach &Häufigkeit", "Sortiert nach &Bedeutung", "Sortiert nach &Wurzeln",
                                    "Sortiert nach &Zweigen", "Sortiert nach &Spezifität"}));
    // Frequency is the default order, and the menu shows it checked.
    EXPECT_TRUE(List.SortActions()[soHaeufigkeit]->isChecked());
}

// --- order ----------------------------------------------------------------------------

struct ClickCase
{
    const char *Name;
    // Header columns clicked in this order.
    std::vector<int> Columns;
    // The order expected after the last click.
    TSortOrder Order;
};

// Prints the case name for gtest.
void PrintTo(const ClickCase &Case, std::ostream *Out) { *Out << Case.Name; }

class HeaderClicks : public DiagnosisControls, public ::testing::WithParamInterface<ClickCase>
{
};

// Header clicks change the order of the rows but are not written to the settings file.
TEST_P(HeaderClicks, ReSortWithoutStoring)
{
    const QString Settings = Copy.Folder() + QStringLiteral("/Liste.ini");
    TTCMDiagnostikList List(&Host, Settings);
    for (const char *Text : {"Nachtschweiß", "Schwäche der Lenden und Knie", "Herzklopfen mit Nachtschweiß"})
        List.AddItems(Symptom(Text));
    List.UpdateItems();
    for (const int Column : GetParam().Columns)
        List.ColumnClick(Column);
    EXPECT_EQ(List.SortOrder(), GetParam().Order);
    TRankingDatabase Reference(Copy.Folder() + QStringLiteral("/KeloData.db"));
    const QList<int> IDs = {CatalogRecord(Symptom("Nachtschweiß"))->ID,
                            CatalogRecord(Symptom("Schwäche der Lenden und Knie"))->ID,
                            CatalogRecord(Symptom("Herzklopfen mit Nachtschweiß"))->ID};
    // The rows must match the reference ranking of the same three symptoms in the expected order.
    EXPECT_EQ(RowIDs(List), RankedIDs(Reference.Rank(IDs, GetParam().Order)));
    // A new list over the same settings file still starts with frequency, which shows the clicks
    // were not stored.
    TTCMDiagnostikList Restarted(&Host, Settings);
    EXPECT_EQ(Restarted.SortOrder(), soHaeufigkeit);
}

// Traced: {0} goes frequency→relevance; {0,0} goes frequency→relevance→frequency; {2,0} goes
// branches→frequency; {1,0,0} goes roots→frequency→relevance.
INSTANTIATE_TEST_SUITE_P(
    List, HeaderClicks,
    ::testing::Values(ClickCase{"diagnosis column once", {0}, soBedeutung},
                      ClickCase{"diagnosis column twice", {0, 0}, soHaeufigkeit},
                      ClickCase{"root column", {1}, soWurzel}, ClickCase{"branch column", {2}, soZweig},
                      ClickCase{"branch then diagnosis column", {2, 0}, soHaeufigkeit},
                      ClickCase{"root then diagnosis column twice", {1, 0, 0}, soBedeutung}),
    KeloTest::PrintedName());

// An order chosen in the menu, unlike a header click, is stored in the settings file.
TEST_F(DiagnosisControls, TheOrderChosenInTheMenuHoldsAfterARestart)
{
    const QString Settings = Copy.Folder() + QStringLiteral("/Liste.ini");
    {
        // The inner block ends this list's life before the second one reads the same settings
        // file.
        TTCMDiagnostikList List(&Host, Settings);
        EXPECT_EQ(List.SortOrder(), soHaeufigkeit);
        List.SortActions()[soZweig]->trigger();
        EXPECT_EQ(List.SortOrder(), soZweig);
    }
    TTCMDiagnostikList Restarted(&Host, Settings);
    EXPECT_EQ(Restarted.SortOrder(), soZweig);
    // Pops up anywhere so the menu's check marks are set from the stored order.
    Restarted.PopupAt(QPoint(1, 1), false);
    EXPECT_TRUE(Restarted.SortActions()[soZweig]->isChecked());
    EXPECT_FALSE(Restarted.SortActions()[soHaeufigkeit]->isChecked());
}

// The order by specificity from the menu: the window ranks as the ranking of
// the practice file does (same catalog size, same weights), and the choice
// is stored like the other orders.
TEST_F(DiagnosisControls, TheOrderBySpecificityRanksAsThePracticeFileAndIsStored)
{
    // Four symptoms, picked so that frequency and specificity rank them differently.
    const QString Settings = Copy.Folder() + QStringLiteral("/Liste.ini");
    const char *const Texts[] = {"Nachtschweiß", "Schwäche der Lenden und Knie", "Herzklopfen mit Nachtschweiß",
                                 "Zungenspitze rot"};
    QList<int> IDs;
    for (const char *Text : Texts)
        IDs << CatalogRecord(Symptom(Text))->ID;
    TRankingDatabase Reference(Copy.Folder() + QStringLiteral("/KeloData.db"));
    const std::vector<int> ByFrequency = RankedIDs(Reference.Rank(IDs, soHaeufigkeit));
    const std::vector<int> BySpecificity = RankedIDs(Reference.Rank(IDs, soSpezifitaet));
    // If both orders agreed, switching could not be told from not switching.
    ASSERT_NE(ByFrequency, BySpecificity) << "the choice must tell the two orders apart";
    // The window weighs against the loaded catalog as the file does against its rows.
    ASSERT_NE(CatalogControlsSource(), nullptr);
    // Specificity weighs against the number of selectable terms, so the window and the reference
    // must count the same number.
    EXPECT_EQ(CatalogControlsSource()->RankingCatalogs().SelectableTermCount(), Reference.SelectableTermCount());
    {
        TTCMDiagnostikList List(&Host, Settings);
        for (const char *Text : Texts)
            List.AddItems(Symptom(Text));
        List.UpdateItems();
        // The rows start in the default frequency order.
        EXPECT_EQ(RowIDs(List), ByFrequency);
        List.SortActions()[soSpezifitaet]->trigger();
        EXPECT_EQ(List.SortOrder(), soSpezifitaet);
        EXPECT_EQ(RowIDs(List), BySpecificity);
    }
    TTCMDiagnostikList Restarted(&Host, Settings);
    EXPECT_EQ(Restarted.SortOrder(), soSpezifitaet);
    // The restarted list ranks by the stored order from its first update.
    for (const char *Text : Texts)
        Restarted.AddItems(Symptom(Text));
    Restarted.UpdateItems();
    EXPECT_EQ(RowIDs(Restarted), BySpecificity);
    Restarted.PopupAt(QPoint(1, 1), false);
    EXPECT_TRUE(Restarted.SortActions()[soSpezifitaet]->isChecked());
}

// A stored value beyond LastSortOrder falls back to frequency.
TEST_F(DiagnosisControls, AStoredOrderNoVersionKnowsMeansFrequency)
{
    const QString Settings = Copy.Folder() + QStringLiteral("/Liste.ini");
    {
        TStdRegistry Registry(Settings);
        // The true argument lets OpenKey create the key in a fresh file.
        ASSERT_TRUE(Registry.OpenKey(QString::fromLatin1(TTCMDiagnostikList::SettingsKey), true));
        // Writes one past the last known order, the smallest value no order has.
        Registry.WriteInteger(QString::fromLatin1(TTCMDiagnostikList::SettingsValue), int(LastSortOrder) + 1);
    }
    TTCMDiagnostikList List(&Host, Settings);
    EXPECT_EQ(List.SortOrder(), soHaeufigkeit);
}

// --- rows -----------------------------------------------------------------------------

TEST_F(DiagnosisControls, RowsShowCountRootsBranchesAndTheMarksOfTheSelectedTerm)
{
    // A parent and a child term of the delivered relations, both listed.
    TADOQuery Relation(&Daten.ADOCKeloDaten());
    // Orders by child and then parent, so the first relation row, and with it the pair under test,
    // is the same on every run.
    Relation.SetSQL(QStringLiteral("SELECT TCMBegriffsrelationen.TCMBegriffsgliederungsID, TCMBegriffsrelationen.ParentID "
                                   "FROM TCMBegriffsrelationen ORDER BY 1, 2"));
    Relation.Open();
    ASSERT_FALSE(Relation.Eof());
    const int Child = Relation.Fields(0)->AsInteger();
    const int Parent = Relation.Fields(1)->AsInteger();
    TTCMDiagnostikList List(&Host, Copy.Folder() + QStringLiteral("/Liste.ini"));
    // The child is added twice and an unknown ID once. Two rows remain: the unknown term is
    // dropped, and the child's second addition raises its count to 2.
    List.AddItem(Parent, 0);
    List.AddItem(Child, 1);
    List.AddItem(Child, 0);
    List.AddItem(987654, 1);  // no such term
    List.UpdateItems();
    ASSERT_EQ(List.topLevelItemCount(), 2);
    QTreeWidgetItem *ChildRow = List.Row(Child);
    QTreeWidgetItem *ParentRow = List.Row(Parent);
    ASSERT_TRUE(ChildRow && ParentRow);
    // Frequency order puts the child, counted 2x, above the parent, counted 1x.
    EXPECT_EQ(List.topLevelItem(0), ChildRow) << "2x before 1x";
    EXPECT_TRUE(ChildRow->text(0).startsWith(QStringLiteral("2x ")));
    // The parent, added only with 0, shows image 4; the child, once added with 1, shows 17.
    EXPECT_EQ(NodeImageIndex(ChildRow), 17);
    EXPECT_EQ(NodeImageIndex(ParentRow), 4);
    // Column 1 counts roots and column 2 counts branches. With one relation between the two listed
    // terms, the parent scores 1x as a root and the child 1x as a branch.
    EXPECT_EQ(ParentRow->text(1), QStringLiteral("1x"));
    EXPECT_EQ(ParentRow->text(2), QStringLiteral("0x"));
    EXPECT_EQ(ChildRow->text(1), QStringLiteral("0x"));
    EXPECT_EQ(ChildRow->text(2), QStringLiteral("1x"));

    // Selecting a row marks its relatives among the other rows: the child's parent as a root, and
    // the parent's child as a branch.
    List.setCurrentItem(ChildRow);
    EXPECT_EQ(TTCMDiagnostikList::StateImage(ParentRow), TTCMDiagnostikList::StateRoot);
    List.setCurrentItem(ParentRow);
    EXPECT_EQ(TTCMDiagnostikList::StateImage(ChildRow), TTCMDiagnostikList::StateBranch);
    // Changing the current row re-sorts the list, and the selection must survive that.
    EXPECT_EQ(List.currentItem(), ParentRow) << "re-sorting keeps the selected row";
}

// An empty choice gives no rows and no function circles. A group node, a null item and a null tree
// add nothing either.
TEST_F(DiagnosisControls, AnEmptyChoiceAndAGroupGiveAnEmptyList)
{
    TTCMDiagnostikList List(&Host, Copy.Folder() + QStringLiteral("/Liste.ini"));
    List.UpdateItems();
    EXPECT_EQ(List.topLevelItemCount(), 0);
    EXPECT_EQ(List.Funktionskreise(), 0);
    List.AddItems(Symptom("Nachtschweiß")->parent());
    List.AddItems(static_cast<QTreeWidgetItem *>(nullptr));
    List.AddItems(static_cast<TSymptomTree *>(nullptr));
    List.UpdateItems();
    EXPECT_EQ(List.topLevelItemCount(), 0);
}

// --- the window -----------------------------------------------------------------------

TEST_F(DiagnosisControls, TheSymptomMenuOpensTheDiagnosisOfThatSymptom)
{
    // Without a registered window, the tree's Diagnostik command stays disabled.
    TfmTCMDiagnostik::Register();
    TSymptomTree Tree(&Host);
    TTreeIndex Idx(&Tree);
    QTreeWidgetItem *Copy = Choose(Tree, Idx, Symptom("Nachtschweiß"));
    Tree.show();
    PointAt(Tree, Copy);
    // The command opens the window; the loop below finds it among the top-level widgets.
    Tree.DiagnostikAction()->trigger();
    TfmTCMDiagnostik *Window = nullptr;
    for (QWidget *Top : QApplication::topLevelWidgets())
        if (auto *Found = qobject_cast<TfmTCMDiagnostik *>(Top))
            Window = Found;
    ASSERT_NE(Window, nullptr);
    EXPECT_TRUE(Window->isVisible());
    // Above its owner only, not above the catalog it opens or any dialog.
    EXPECT_FALSE(Window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // A tool window without stay-on-top, so it stays above its owner only.
    EXPECT_TRUE(Window->windowFlags().testFlag(Qt::Tool));
    // The caption is the fixed prefix plus the symptom's path, whose parts are joined by
    // backslashes.
    EXPECT_EQ(Window->windowTitle(), QStringLiteral("TCM-Diagnostik: ") + Tree.NodeText(Copy));
    EXPECT_TRUE(Tree.NodeText(Copy).endsWith(QStringLiteral("\\Nachtschweiß")));
    const int ID = CatalogRecord(Copy)->ID;
    TRankingDatabase Reference(this->Copy.Folder() + QStringLiteral("/KeloData.db"));
    const std::vector<int> Expected = RankedIDs(Reference.Rank({ID}));
    EXPECT_EQ(RowIDs(*Window->lvTCMDiagnostik()), Expected);
    EXPECT_NE(Window->Idx().GetTreeNode(ID), nullptr);
    // The scale shows one of these function circles exactly when the list reports any.
    EXPECT_EQ(Window->pnlSkala()->Shown(fkNiere) || Window->pnlSkala()->Shown(fkHerz) ||
                  Window->pnlSkala()->Shown(fkLunge) || Window->pnlSkala()->Shown(fkLeber),
              Window->lvTCMDiagnostik()->Funktionskreise() != 0);
    EXPECT_EQ(Window->pnlSkala()->Panel(fkHerz)->text(), QStringLiteral("He"));

    // A second symptom dragged in from the tree joins the first.
    QTreeWidgetItem *Second = Choose(Tree, Idx, Symptom("Schwäche der Lenden und Knie"));
    Tree.setCurrentItem(Second);
    // A symptom of another symptom tree is accepted when dragged over, and a drop adds it to the
    // window's tree and list.
    ASSERT_TRUE(Window->TCMDiagnostikDragOver(&Tree));
    Window->TCMDiagnostikDragDrop(&Tree);
    const int SecondID = CatalogRecord(Second)->ID;
    EXPECT_EQ(RowIDs(*Window->lvTCMDiagnostik()), RankedIDs(Reference.Rank({ID, SecondID})));
    EXPECT_NE(Window->Idx().GetTreeNode(SecondID), nullptr);
    // Recomputing from the window's own tree must reproduce the list built by the drops.
    Window->Recompute();
    EXPECT_EQ(RowIDs(*Window->lvTCMDiagnostik()), RankedIDs(Reference.Rank({ID, SecondID})))
        << "recomputing from the window's own tree gives the same list";
}

// The tutorial's symptom page sends the window docked beside it one symptom
// after the other; each replaces the one before, whose nodes the window lets
// go (freed memory is overwritten here, so a window that still read them
// would fail at once instead of by chance).
TEST_F(DiagnosisControls, EachSymptomSentToTheWindowReplacesTheOneBefore)
{
    // glibc's M_PERTURB fills freed memory with this byte, so reading a released node fails at
    // once. The guard turns it off when the test ends, even through an ASSERT.
    mallopt(M_PERTURB, 0xA5);
    const auto Restore = qScopeGuard([] { mallopt(M_PERTURB, 0); });
    // Owned by Host, and deleted with it or by the fixture's teardown.
    auto *Window = new TfmTCMDiagnostik(&Host);
    TSymptomTree Tree(&Host);
    TTreeIndex Idx(&Tree);
    QTreeWidgetItem *First = Choose(Tree, Idx, Symptom("Nachtschweiß"));
    QTreeWidgetItem *Second = Choose(Tree, Idx, Symptom("Schwäche der Lenden und Knie"));
    QTreeWidgetItem *Third = Choose(Tree, Idx, Symptom("Herzklopfen mit Nachtschweiß"));
    // Each of the three symptoms is sent as a show message for MK_TCMDIAGNOSTIKDATA, carrying its
    // node and path.
    for (QTreeWidgetItem *Node : {First, Second, Third}) {
        TTCMDiagnostikData Data{Node, Tree.NodeText(Node)};
        SendMessage(Window, WM_DATAMESSAGE, MakeWParam(MK_TCMDIAGNOSTIKDATA, MA_SHOW), RecordParam(&Data));
    }
    const int FirstID = CatalogRecord(First)->ID, SecondID = CatalogRecord(Second)->ID, ThirdID = CatalogRecord(Third)->ID;
    // The first two symptoms are no longer in the window's index.
    EXPECT_EQ(Window->Idx().GetTreeNode(FirstID), nullptr);
    EXPECT_EQ(Window->Idx().GetTreeNode(SecondID), nullptr);
    QTreeWidgetItem *Shown = Window->Idx().GetTreeNode(ThirdID);
    ASSERT_NE(Shown, nullptr);
    EXPECT_EQ(Shown->treeWidget(), Window->trvSymptome());
    // Counts only item nodes, skipping the group nodes of the path, so exactly one symptom must
    // remain.
    int Symptoms = 0;
    for (QTreeWidgetItemIterator It(Window->trvSymptome()); *It; ++It)
        if (const TCatalogNodeData *Record = CatalogRecord(*It); Record && Record->IsItem)
            ++Symptoms;
    EXPECT_EQ(Symptoms, 1);
    TRankingDatabase Reference(Copy.Folder() + QStringLiteral("/KeloData.db"));
    EXPECT_EQ(RowIDs(*Window->lvTCMDiagnostik()), RankedIDs(Reference.Rank({ThirdID})));
    // The window's context is the path of the last symptom sent.
    EXPECT_EQ(Window->Context(), Tree.NodeText(Third));
}

struct DragCase
{
    const char *Name;
    int Source;  // 0 symptom item, 1 symptom group, 2 the window's own tree, 3 a tree of another kind
    // Whether the window accepts the drag and adds rows on the drop.
    bool Accepted;
};

// Prints the case name for gtest.
void PrintTo(const DragCase &Case, std::ostream *Out) { *Out << Case.Name; }

class DragIntoDiagnosis : public DiagnosisControls, public ::testing::WithParamInterface<DragCase>
{
};

// Only a single symptom from another symptom tree is taken. Groups, the window's own tree and
// plain trees are refused, and dropping them adds no rows.
TEST_P(DragIntoDiagnosis, AcceptsOnlySymptomsOfAnotherSymptomTree)
{
    auto *Window = new TfmTCMDiagnostik(&Host);
    TSymptomTree Tree(&Host);
    TTreeIndex Idx(&Tree);
    // A tree view that is not a symptom tree, used for case 3.
    TAVLTreeView Plain(&Host);
    QTreeWidgetItem *Copy = Choose(Tree, Idx, Symptom("Nachtschweiß"));
    QObject *Source = &Tree;
    switch (GetParam().Source) {
    case 0: Tree.setCurrentItem(Copy); break;
    case 1: Tree.setCurrentItem(Copy->parent()); break;
    case 2:
        Window->AddSymptom(Copy);
        // The window's own tree as the source: a symptom that is already shown there must not be
        // added again.
        Window->trvSymptome()->setCurrentItem(Window->trvSymptome()->topLevelItem(0));
        Source = Window->trvSymptome();
        break;
    case 3:
        // The item is owned by Plain and freed with it.
        Plain.addTopLevelItem(new QTreeWidgetItem(QStringList{QStringLiteral("x")}));
        Plain.setCurrentItem(Plain.topLevelItem(0));
        Source = &Plain;
        break;
    }
    const int Before = Window->lvTCMDiagnostik()->topLevelItemCount();
    EXPECT_EQ(Window->TCMDiagnostikDragOver(Source), GetParam().Accepted);
    Window->TCMDiagnostikDragDrop(Source);
    // The row count grows exactly when the drag was accepted.
    EXPECT_EQ(Window->lvTCMDiagnostik()->topLevelItemCount() > Before, GetParam().Accepted);
    delete Window;
}

INSTANTIATE_TEST_SUITE_P(Window, DragIntoDiagnosis,
                         ::testing::Values(DragCase{"a symptom", 0, true}, DragCase{"a group of symptoms", 1, false},
                                           DragCase{"from its own tree", 2, false},
                                           DragCase{"from a tree of another kind", 3, false}),
                         KeloTest::PrintedName());

// The window shows the catalog node itself. A relevance change made in another tree must reach the
// window's list images and its tree overlay.
TEST_F(DiagnosisControls, ARelevanceChangeElsewhereReranksTheWindow)
{
    auto *Window = new TfmTCMDiagnostik(&Host);
    QTreeWidgetItem *Node = Symptom("Nachtschweiß");
    TCatalogNodeData *Record = CatalogRecord(Node);
    // The opposite of the current value, so the change is real.
    const int Target = 1 - Record->Bedeutung;
    Window->AddSymptom(Node);
    TSymptomTree Tree(&Host);
    TTreeIndex Idx(&Tree);
    QTreeWidgetItem *Copy = Choose(Tree, Idx, Node);
    Tree.show();
    PointAt(Tree, Copy);
    // Points the menu at the copy first, because SetBedeutung works on the tree's active node.
    ASSERT_TRUE(Tree.SetBedeutung(Target));
    TTCMDiagnostikList *List = Window->lvTCMDiagnostik();
    ASSERT_GT(List->topLevelItemCount(), 0);
    for (int i = 0; i < List->topLevelItemCount(); ++i)
        EXPECT_EQ(NodeImageIndex(List->topLevelItem(i)), 4 + 13 * Target);
    QTreeWidgetItem *InWindow = Window->Idx().GetTreeNode(Record->ID);
    ASSERT_NE(InWindow, nullptr);
    EXPECT_EQ(NodeOverlayIndex(InWindow), 2 * Target - 1);
    delete Window;
}

} // namespace

namespace {

// A view menu with the object names the window's menu item is placed by.
TEST_F(DiagnosisControls, TheViewMenuOpensAnEmptyDiagnosisOnItsSymptomPage)
{
    QMenu Ansicht;
    for (const char *Name : {"actPatienten", "actTheorie", "", "actNavigator"}) {
        // An empty name stands for a separator, and the separator gets an empty object name too.
        QAction *Action = *Name ? Ansicht.addAction(QString::fromLatin1(Name)) : Ansicht.addSeparator();
        Action->setObjectName(QString::fromLatin1(Name));
    }
    QAction *Item = TfmTCMDiagnostik::AddMenuItem(Ansicht, &Host);
    // The item goes right after actTheorie, at index 2, which pushes the separator to index 3.
    ASSERT_EQ(Ansicht.actions().value(2), Item) << "right after the theory";
    EXPECT_EQ(Item->text(), QStringLiteral("TCM-&Diagnostik"));
    Item->trigger();
    TfmTCMDiagnostik *Window = nullptr;
    for (QWidget *Top : QApplication::topLevelWidgets())
        if (auto *Found = qobject_cast<TfmTCMDiagnostik *>(Top))
            Window = Found;
    ASSERT_NE(Window, nullptr);
    EXPECT_TRUE(Window->isVisible());
    // An empty diagnosis opens on the symptom page, so symptoms can be added.
    EXPECT_EQ(Window->tabsTCMDiagnostik()->currentIndex(), TfmTCMDiagnostik::TabSymptome);
    EXPECT_EQ(Window->windowTitle(), QStringLiteral("TCM-Diagnostik")) << "no context, only the stored caption";
    EXPECT_EQ(Window->lvTCMDiagnostik()->topLevelItemCount(), 0);
    EXPECT_EQ(Window->tbtnLKSymptomKatalog()->toolTip(), QStringLiteral("Symptom-Katalog"));
}

} // namespace

namespace {

// With the connection closed before any update, the list stays empty. Two symptoms still give just
// one message.
TEST_F(DiagnosisControls, AListWithoutItsDatabaseSaysSoOnceAndStaysEmpty)
{
    QStringList Messages;
    const TMessageDialogHandler Previous = SetMessageDialogHandler(
        [&](const QString &Msg, TMsgDlgType, TMsgDlgButtons, int) {
            Messages << Msg;
            return int(mrOk);
        });
    Daten.ADOCKeloDaten().Close();
    TTCMDiagnostikList List(&Host, Copy.Folder() + QStringLiteral("/Liste.ini"));
    List.AddItems(Symptom("Nachtschweiß"));
    List.AddItems(Symptom("Schwäche der Lenden und Knie"));
    List.UpdateItems();
    // Restored before the assertions, because the handler captures Messages by reference.
    SetMessageDialogHandler(Previous);
    EXPECT_EQ(List.topLevelItemCount(), 0);
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].contains(QStringLiteral("nicht verbunden"))) << Messages[0].toStdString();
}

} // namespace

namespace {

// The catalog dialog chooses symptoms for the window. The result replaces its tree and list, and
// the catalog's selection is cleared afterwards.
TEST_F(DiagnosisControls, TheCatalogChoiceRebuildsTreeAndListAndIsClearedAfterwards)
{
    auto *Window = new TfmTCMDiagnostik(&Host);
    Window->AddSymptom(Symptom("Nachtschweiß"));
    QTreeWidgetItem *Second = Symptom("Schwäche der Lenden und Knie");
    const QList<int> IDs = {CatalogRecord(Symptom("Nachtschweiß"))->ID, CatalogRecord(Second)->ID};
    // Runs when the catalog dialog opens: it includes the second symptom in the selection and
    // accepts, which stands for the user's choice.
    KeloTest::AnswerNextModal([&](QWidget *Modal) {
        Katalog.MoveNode(Second, nInclude);
        static_cast<QDialog *>(Modal)->accept();
    });
    EXPECT_EQ(Window->tbtnLKSymptomKatalogClick(), int(QDialog::Accepted));
    // Both the symptom the window held and the newly chosen one are in its tree.
    for (const int ID : IDs)
        EXPECT_NE(Window->Idx().GetTreeNode(ID), nullptr) << ID;
    TRankingDatabase Reference(Copy.Folder() + QStringLiteral("/KeloData.db"));
    EXPECT_EQ(RowIDs(*Window->lvTCMDiagnostik()), RankedIDs(Reference.Rank(IDs)));
    // The selection the dialog left behind is emptied, so it cannot carry over into the next use
    // of the catalog.
    EXPECT_TRUE(Katalog.GetSelection(TCatalogState::csSymptome).IsEmpty());
    delete Window;
}

} // namespace

namespace {

// The window offers its list and its tree to the search of the window it docks into.
struct SearchCase
{
    const char *Name;
    // The field is looked up by this caption.
    const char *Field;  // caption of the search field
    int Tab;            // the page the field's control stands on
    bool Diagnosis;     // search a diagnosis of the list, else the symptom of the tree
};

// Prints the case name for gtest.
void PrintTo(const SearchCase &Case, std::ostream *Out) { *Out << Case.Name; }

class DiagnosisSearch : public DiagnosisControls, public ::testing::WithParamInterface<SearchCase>
{
};

// Each search field searches only its own control, on its own tab.
TEST_P(DiagnosisSearch, FindsInTheControlOfTheChosenField)
{
    using namespace std::chrono_literals;
    auto *Window = new TfmTCMDiagnostik(&Host);
    Window->AddSymptom(Symptom("Nachtschweiß"));
    TTCMDiagnostikList *List = Window->lvTCMDiagnostik();
    TSymptomTree *Tree = Window->trvSymptome();
    // More than one row, so that a search for the last row cannot be satisfied by the first one.
    ASSERT_GT(List->topLevelItemCount(), 1);
    QWidget *Expected = GetParam().Diagnosis ? static_cast<QWidget *>(List) : static_cast<QWidget *>(Tree);

    // The items as a host registers them: one region over the window, one field per item.
    TControlList Page;
    Page.Add(Window);
    TSearchEngine Engine;
    // With no poll interval, the search does not wait for input between steps.
    Engine.SetInputPollInterval(0ms);
    TSearchDialog Dialog;
    Dialog.SetSearchEngine(&Engine);
    TSearchRegion *Region = Dialog.AddSearchRegion(QStringLiteral("TCM-Diagnostik"), Tree, &Page);
    // One item for the list and one for the tree.
    ASSERT_EQ(Window->SearchItems().size(), 2);
    for (const TFormSearchItem &Item : Window->SearchItems())
        Dialog.AddSearchField(Region, Item.Caption, Item.Control);
    TSearchField *Field = nullptr;
    // Picks the field with the case's caption, which must use the expected control and tab.
    for (const auto &[Caption, Candidate] : Region->Items())
        if (Caption == QString::fromUtf8(GetParam().Field))
            Field = Candidate;
    ASSERT_NE(Field, nullptr) << GetParam().Field;
    EXPECT_EQ(Field->Control(), Expected);
    for (const TFormSearchItem &Item : Window->SearchItems())
        if (Item.Control == Expected) {
            EXPECT_EQ(Item.Place.TabSet, Window->tabsTCMDiagnostik());
            EXPECT_EQ(Item.Place.TabIndex, GetParam().Tab);
        }

    // The last diagnosis of the list, so that the first row cannot pass by chance.
    const QString Pattern = GetParam().Diagnosis ? List->topLevelItem(List->topLevelItemCount() - 1)->text(0)
                                                 : QStringLiteral("Nachtschweiß");
    // Clears both selections, so a current item afterwards can only come from the search.
    List->setCurrentItem(nullptr);
    Tree->setCurrentItem(nullptr);
    QStringList Questions;
    const TMessageDialogHandler Previous =
        SetMessageDialogHandler([&](const QString &Msg, TMsgDlgType, TMsgDlgButtons, int) {
            Questions << Msg;
            // Answers any question with No, and the test expects none to be asked.
            return mrNo;
        });
    Engine.SetSearchPattern(Pattern);
    Engine.AddSearchControl(Field->Control());
    Engine.Search(Region->Container());
    SetMessageDialogHandler(Previous);

    auto *View = static_cast<QTreeWidget *>(Expected);
    // The searched view must hold a found item whose text contains the pattern.
    ASSERT_NE(View->currentItem(), nullptr) << Pattern.toStdString();
    EXPECT_TRUE(View->currentItem()->text(0).contains(Pattern, Qt::CaseInsensitive))
        << View->currentItem()->text(0).toStdString();
    QTreeWidget *Other = GetParam().Diagnosis ? static_cast<QTreeWidget *>(Tree) : static_cast<QTreeWidget *>(List);
    // The control of the other field must stay untouched.
    EXPECT_EQ(Other->currentItem(), nullptr) << "the other field was not searched";
    EXPECT_TRUE(Questions.isEmpty());
    delete Window;
}

INSTANTIATE_TEST_SUITE_P(Window, DiagnosisSearch,
                         ::testing::Values(SearchCase{"a diagnosis in the list", "Diagnostik", 0, true},
                                           SearchCase{"a symptom in the tree", "Symptome", 1, false}),
                         KeloTest::PrintedName());

} // namespace

namespace {

// The free diagnosis in every display size: it opens at its design size times
// the magnification, both tabs show, its minimum fits the work area of a
// 1024 × 720 main window, and the size the user gives it is there again
// the next time, grown to its minimum when that was stored in a smaller size.
struct TFensterGroesse
{
    // The display size to choose, 1 to 3, used as an index into Namen.
    int Komponenten;
};

void PrintTo(const TFensterGroesse &Fall, std::ostream *Out)
{
    // Index 0 is never instantiated, so its empty name is never printed.
    static const char *Namen[] = {"", "Klein", "Mittel", "Gross"};
    *Out << Namen[Fall.Komponenten];
}

class DiagnosisWindowSize : public DiagnosisControls, public ::testing::WithParamInterface<TFensterGroesse>
{
protected:
    // Placement is stored in a temporary folder, so sizes stored by one case cannot reach the
    // next.
    DiagnosisWindowSize()
    {
        SetPlacementSettingsFile(Ordner.filePath(QStringLiteral("Platzierung.ini")));
        Anzeige.WaehleKomponenten(GetParam().Komponenten);
    }
    ~DiagnosisWindowSize() override
    {
        // Restores the display size first, then detaches the placement file.
        Anzeige.Zurueck();
        SetPlacementSettingsFile(QString());
    }

    static void AlleReiterSichtbar(const TfmTCMDiagnostik &Window)
    {
        // Every tab's right edge must lie inside the tab bar, or that tab is cut.
        const QTabBar *Reiter = Window.tabsTCMDiagnostik();
        for (int I = 0; I < Reiter->count(); ++I)
            EXPECT_LE(Reiter->tabRect(I).right(), Reiter->width() - 1) << Reiter->tabText(I).toStdString() << " is cut";
    }

    QTemporaryDir Ordner;
    KeloTest::Anzeigegroesse Anzeige;
    // Shadows the fixture's Bilder, so that Magnification comes from the chosen display size.
    std::unique_ptr<TBilderModule> &Bilder = Anzeige.Bilder;
};

// The window opens at its design size scaled by the magnification, keeps a size the user gave it,
// and grows a stored size that is too small.
TEST_P(DiagnosisWindowSize, OpensScaledShowsBothTabsAndKeepsTheSizeGiven)
{
    auto *Window = TfmTCMDiagnostik::OpenEmpty(&Host);
    // Lets layout and placement settle before the size is read.
    QApplication::processEvents();
    // The 320 × 420 design size times the magnification, held to at least the layout's minimum.
    EXPECT_EQ(Window->size(), KeloToolWindows::ScaledSize(QSize(320, 420), Bilder->Magnification(),
                                                          Window->layout()->totalMinimumSize()));
    AlleReiterSichtbar(*Window);
    // The larger of the set minimum and the hint is the size the window cannot go below.
    const QSize Minimum = Window->minimumSize().expandedTo(Window->minimumSizeHint());
    EXPECT_LE(Minimum.width(), 1024) << "wider than a 1024-pixel main window";
    // The height limit is 720 minus 60, the work area of a 720-pixel main window.
    EXPECT_LE(Minimum.height(), 720 - 60) << "higher than the work area of a 720-pixel main window";

    // Made larger and closed: the next one opens at that size.
    const QSize Gegeben = Window->size() + QSize(80, 40);
    Window->resize(Gegeben);
    QApplication::processEvents();
    Window->close();
    // Runs pending deferred deletions, so the closed window is gone before the next one opens.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Window = TfmTCMDiagnostik::OpenEmpty(&Host);
    QApplication::processEvents();
    EXPECT_EQ(Window->size(), Gegeben);
    Window->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // A size stored too small for its controls grows to show them.
    {
        // Overwrites the stored size with 60 × 40, far below the window's minimum.
        TStdRegistry Registry(PlacementSettingsFile());
        Registry.OpenKey(QStringLiteral("Eigenschaften\\TCM-Diagnostik"), true);
        Registry.WriteInteger(QStringLiteral("Breite"), 60);
        Registry.WriteInteger(QStringLiteral("Hoehe"), 40);
    }
    Window = TfmTCMDiagnostik::OpenEmpty(&Host);
    QApplication::processEvents();
    // Both sides grow at least to the layout's minimum.
    EXPECT_GE(Window->width(), Window->layout()->totalMinimumSize().width());
    EXPECT_GE(Window->height(), Window->layout()->totalMinimumSize().height());
    AlleReiterSichtbar(*Window);
}

// The three display sizes, named by PrintTo.
INSTANTIATE_TEST_SUITE_P(Groessen, DiagnosisWindowSize,
                         ::testing::Values(TFensterGroesse{1}, TFensterGroesse{2}, TFensterGroesse{3}),
                         KeloTest::PrintedName());

} // namespace
