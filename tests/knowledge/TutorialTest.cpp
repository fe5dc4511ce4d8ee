/*
 * Tests the tutorial window TfmTutorial on the Wissen fixture: three pages, each holding a copy of
 * one catalog tree (TCM diagnoses, acupuncture points, symptoms) beside docked windows. The
 * fixture registers TStandIn factories for windows of other subsystems; each TStandIn appends the
 * key and ID of every MA_SHOW data message to the shared Log, so tests check what the tutorial
 * sent by comparing Log. The tests cover choosing nodes, numbered commands and term IDs sent as
 * data messages, the search dialog over a page, floated windows in the search control lists, and
 * the assistant of the information window. TutorialAssistant edits the symptom links in the
 * database and restores them in its destructor.
 */
#include "SucheImDialog.h"
#include "WissenFixture.h"

#include "framework/BMTabSet.h"
#include "framework/KeloItemData.h"
#include "framework/KeloVarAVLTree.h"
#include "knowledge/Tutorial.h"
#include "search/ControlList.h"
#include "tests/support/CaseNames.h"

#include <QTabWidget>
#include <QTreeWidgetItemIterator>

#include <ostream>

namespace {

// Counts every item depth-first, whether or not its parent is expanded.
int Nodes(QTreeWidget *Tree)
{
    int Count = 0;
    for (QTreeWidgetItemIterator It(Tree); *It; ++It)
        ++Count;
    return Count;
}

// A stand-in for a window of another subsystem, registered as its factory.
class TStandIn : public TDockForm
{
public:
    // FLog refers to the fixture's Log, which must outlive the form.
    TStandIn(QWidget *Owner, QList<std::pair<int, int>> &Log) : TDockForm(Owner, QStringLiteral("Stellvertreter")), FLog(Log)
    {
        FinishCreation();
    }
    LRESULT WindowMessage(unsigned Msg, WPARAM WParam, LPARAM LParam) override
    {
        if (Msg == WM_DATAMESSAGE && MessageAction(WParam) == MA_SHOW) {
            // The records of the keys sent here all begin with their ID, except the diagnosis one.
            const int Key = MessageKey(WParam);
            // For the diagnosis key LParam is not read and -1 is logged; for every other key
            // LParam is read as a pointer to an int holding the ID.
            const int ID = Key == MK_TCMDIAGNOSTIKDATA ? -1 : *reinterpret_cast<const int *>(LParam);
            FLog << std::pair<int, int>(Key, ID);
        }
        // Every message still reaches TDockForm after logging.
        return TDockForm::WindowMessage(Msg, WParam, LParam);
    }

private:
    QList<std::pair<int, int>> &FLog;
};

class TutorialPages : public Wissen
{
protected:
    // Each factory creates a TStandIn logging into Log, with an object name that includes the key.
    TutorialPages()
    {
        // Named by their key as the real windows are by their class: both charts share a name.
        for (int Key : {MK_AKUPUNKTURTAFELDATA, MK_TCMBEGRIFFDATA, CW_PUNKTINFORMATIONEN, MK_TCMDIAGNOSTIKDATA})
            RegisterCatalogWindow(Key, [this, Key](QWidget *Owner) -> QWidget * {
                auto *Form = new TStandIn(Owner, Log);
                Form->setObjectName(QStringLiteral("fmStellvertreter%1").arg(Key));
                return Form;
            });
    }
    ~TutorialPages() override
    {
        for (int Key : {MK_AKUPUNKTURTAFELDATA, MK_TCMBEGRIFFDATA, MK_TCMDIAGNOSTIKDATA})
            RegisterCatalogWindow(Key, nullptr);
    }
    // (key, ID) pairs in arrival order; tests clear it right before the step whose messages they
    // check.
    QList<std::pair<int, int>> Log;
};

TEST_F(TutorialPages, CopiesEveryCatalogEntryWhateverTheCatalogTreeShows)
{
    // The catalog window's trees collapsed: the copies still hold every node.
    for (int K = 0; K < CatalogStateCount; ++K)
        if (QTreeWidget *Tree = Katalog.GetKatalog(static_cast<TCatalogState>(K)).TreeView())
            Tree->collapseAll();
    // Built after collapsing, so its copies are made from collapsed trees.
    TfmTutorial Tutorial;
    // Page 0 copies the diagnoses, page 1 the points, page 2 the symptoms.
    const TCatalogState States[3] = {TCatalogState::csTCMDiagnosen, TCatalogState::csAkupunkturpunkte,
                                     TCatalogState::csSymptome};
    for (int Page = 0; Page < 3; ++Page)
        EXPECT_EQ(Nodes(Tutorial.Tree(Page)), Nodes(Katalog.GetKatalog(States[Page]).TreeView())) << Page;
    // All six docked forms must exist right after construction.
    for (int I = 0; I < 6; ++I)
        EXPECT_NE(Tutorial.DockForm(I), nullptr) << I;
}

TEST_F(TutorialPages, ChoosingAnEntrySendsItToTheDockedWindowsOfItsPage)
{
    TfmTutorial Tutorial;
    const int Leber = TermID(QStringLiteral("Leber-Qi-Stagnation"));
    Log.clear();
    // SelectNode looks up the ID on page 0 and reports whether a node was selected.
    ASSERT_TRUE(Tutorial.SelectNode(0, Leber));
    auto *Info = static_cast<TfmTCMInformationen *>(Tutorial.DockForm(TfmTutorial::DiTCMInformationen));
    EXPECT_EQ(Info->TermID(), Leber);
    // The information window is set directly (TermID), while the chart and term windows receive
    // messages, in this order; the comparison checks the order.
    EXPECT_EQ(Log, (QList<std::pair<int, int>>{{MK_AKUPUNKTURTAFELDATA, Leber}, {MK_TCMBEGRIFFDATA, Leber}}));

    // A meridian group on the points page clears the point windows (ID 0).
    Log.clear();
    QTreeWidgetItem *Group = Tutorial.Tree(1)->topLevelItem(0);
    ASSERT_NE(Group, nullptr);
    // A group node has no item record (IsItem false).
    ASSERT_FALSE(CatalogRecord(Group)->IsItem);
    Tutorial.NodeChosen(1, Group);
    // On the points page a group sends ID 0 to the information key and then to the chart.
    EXPECT_EQ(Log, (QList<std::pair<int, int>>{{MK_INFORMATIONENDATA, 0}, {MK_AKUPUNKTURTAFELDATA, 0}}));

    // A symptom goes to the free diagnosis.
    Log.clear();
    QTreeWidgetItem *Symptom = nullptr;
    // The first node on the symptoms page whose record is an item.
    for (QTreeWidgetItemIterator It(Tutorial.Tree(2)); *It && !Symptom; ++It)
        if (CatalogRecord(*It) && CatalogRecord(*It)->IsItem)
            Symptom = *It;
    Tutorial.NodeChosen(2, Symptom);
    // Only the diagnosis window is told; -1 because its LParam is not read.
    EXPECT_EQ(Log, (QList<std::pair<int, int>>{{MK_TCMDIAGNOSTIKDATA, -1}}));
}

struct TCommandCase
{
    // Sent as LParam of an MA_NOTIFY message.
    int Command;
    int Page;    // -1: nothing changes
    int Window;  // the docked window brought forward
};

// Prints a case by its command number.
void PrintTo(const TCommandCase &Case, std::ostream *Out) { *Out << "Befehl " << Case.Command; }

class TutorialCommand : public TutorialPages, public ::testing::WithParamInterface<TCommandCase>
{
};

TEST_P(TutorialCommand, ShowsItsPageAndWindow)
{
    TfmTutorial Tutorial;
    // Starts on page 2, so commands that change nothing are told apart by the index staying 2.
    Tutorial.pgcForm->setCurrentIndex(2);
    // Another window of the target's page in front, so that the command has to change it.
    if (GetParam().Window >= 0)
        if (TDockForm *Target = Tutorial.DockForm(GetParam().Window); Target && Target->DockHost()) {
            THostPageControl *Host = Target->DockHost();
            // Moves the host to the tab after the target, wrapping round: with 3 tabs and the
            // target at 2, tab 0 comes forward; with a single tab the target stays, so the
            // assertion is skipped.
            Host->setCurrentIndex((Host->indexOf(Target) + 1) % Host->count());
            if (Host->count() > 1) {
                ASSERT_NE(Host->currentWidget(), Target);
            }
        }
    // MK_NONE with MA_NOTIFY carries the command number as LParam.
    SendMessage(&Tutorial, WM_DATAMESSAGE, MakeWParam(MK_NONE, MA_NOTIFY), GetParam().Command);
    if (GetParam().Page < 0) {
        EXPECT_EQ(Tutorial.pgcForm->currentIndex(), 2);
        return;
    }
    EXPECT_EQ(Tutorial.pgcForm->currentIndex(), GetParam().Page);
    // The page's strip must come forward as well as the page.
    EXPECT_EQ(Tutorial.FrontStrip(), GetParam().Page);
    TDockForm *Form = Tutorial.DockForm(GetParam().Window);
    ASSERT_NE(Form, nullptr);
    ASSERT_NE(Form->DockHost(), nullptr);
    EXPECT_EQ(Form->DockHost()->currentWidget(), Form);
}

// Commands 2 and 7 leave the page; 1 and 3 go to page 0, 4 and 5 to page 1, 6 to page 2, each
// bringing its own window forward.
INSTANTIATE_TEST_SUITE_P(Commands, TutorialCommand,
                         ::testing::Values(TCommandCase{1, 0, TfmTutorial::DiTCMInformationen},
                                           TCommandCase{2, -1, -1},
                                           TCommandCase{3, 0, TfmTutorial::DiPunktrecherche},
                                           TCommandCase{4, 1, TfmTutorial::DiPunktinformationen},
                                           TCommandCase{5, 1, TfmTutorial::DiPunktTafel},
                                           TCommandCase{6, 2, TfmTutorial::DiTCMDiagnostik},
                                           TCommandCase{7, -1, -1}),
                         KeloTest::PrintedName());

TEST_F(TutorialPages, KeyTenSelectsTheFirstTermWithSymptomsFromThereOn)
{
    TfmTutorial Tutorial;
    const int Leber = TermID(QStringLiteral("Leber-Qi-Stagnation"));
    // An MK_INFORMATION show with a term ID selects that term's node on page 0.
    SendMessage(&Tutorial, WM_DATAMESSAGE, MakeWParam(MK_INFORMATION, MA_SHOW), Leber);
    // value_or(0) makes a missing current item fail the comparison instead of stopping the test.
    EXPECT_EQ(ItemDataKey(Tutorial.Tree(0)->currentItem()).value_or(0), Leber);
    // A group node: the first term with symptoms below it.
    QTreeWidgetItem *Group = Tutorial.Tree(0)->topLevelItem(0);
    ASSERT_FALSE(CatalogRecord(Group)->IsItem);
    // Clearing the current item means the next check sees a selection the message made.
    Tutorial.Tree(0)->setCurrentItem(nullptr);
    // The group's ID selects a term below the group; the test checks only that the chosen node is
    // an item.
    SendMessage(&Tutorial, WM_DATAMESSAGE, MakeWParam(MK_INFORMATION, MA_SHOW), CatalogRecord(Group)->ID);
    const TCatalogNodeData *Chosen = CatalogRecord(Tutorial.Tree(0)->currentItem());
    ASSERT_NE(Chosen, nullptr);
    EXPECT_TRUE(Chosen->IsItem);
    // An unknown ID changes nothing.
    SendMessage(&Tutorial, WM_DATAMESSAGE, MakeWParam(MK_INFORMATION, MA_SHOW), 999999);
    EXPECT_EQ(CatalogRecord(Tutorial.Tree(0)->currentItem()), Chosen);
}

// --- the search over a page --------------------------------------------------------------------

struct TSearchCase
{
    const char *Name;
    int Page;
    // The pattern is the text of the n-th entry of the page's tree (an entry
    // well inside it, so that the search passes others first).
    int Entry;
    QList<int> Followers; // the keys of the windows that wait for the match
};

void PrintTo(const TSearchCase &Case, std::ostream *Out) { *Out << Case.Name; }

class TutorialSearch : public TutorialPages, public ::testing::WithParamInterface<TSearchCase>
{
};

TEST_P(TutorialSearch, TheChartsAndTheResearchWaitForTheMatch)
{
    // Starting on page 2 forces the search to switch to its own page.
    TfmTutorial Tutorial;
    Tutorial.pgcForm->setCurrentIndex(2);
    QTreeWidget *Tree = Tutorial.Tree(GetParam().Page);
    QTreeWidgetItemIterator It(Tree);
    // Stops early on a shorter tree, which the next assertion turns into a failure.
    for (int I = 0; I < GetParam().Entry && *It; ++I)
        ++It;
    ASSERT_NE(*It, nullptr);
    const QString Pattern = (*It)->text(0);
    // The search must stop at the first node containing the text ignoring case, which may lie
    // before the entry; it must not be the first top-level item, so the search passes other nodes
    // first.
    QTreeWidgetItem *Expected = ErsterKnotenMit(Tree, Pattern);
    ASSERT_NE(Expected, Tree->topLevelItem(0));
    // The ID each waiting window must receive.
    const int ID = CatalogRecord(Expected)->ID;
    Log.clear();

    // The region is the page number and field 0 is selected.
    SucheImDialog(*Tutorial.Suche(), &Tutorial, GetParam().Page, 0, Pattern);

    EXPECT_EQ(Tree->currentItem(), Expected);
    EXPECT_EQ(Tutorial.pgcForm->currentIndex(), GetParam().Page) << "the search runs on its page";
    EXPECT_EQ(Tutorial.FrontStrip(), GetParam().Page);
    // The waiting windows were told once, of the match; the information
    // window of the page followed every entry the search passed.
    QList<std::pair<int, int>> Waited;
    int Followed = 0;
    // Messages to the waiting windows are collected; all others are only counted.
    for (const auto &[Key, Sent] : Log)
        if (GetParam().Followers.contains(Key))
            Waited << std::pair<int, int>(Key, Sent);
        else
            ++Followed;
    QList<std::pair<int, int>> Expect;
    for (int Key : GetParam().Followers)
        Expect << std::pair<int, int>(Key, ID);
    // Exactly one message per waiting window, with the match's ID, in the order of Followers.
    EXPECT_EQ(Waited, Expect);
    if (GetParam().Page == 0) {
        auto *Info = static_cast<TfmTCMInformationen *>(Tutorial.DockForm(TfmTutorial::DiTCMInformationen));
        // The information window shows the match only if it is an item; a group gives 0.
        EXPECT_EQ(Info->TermID(), CatalogRecord(Expected)->IsItem ? ID : 0);
    } else {
        // More than one other message means the point information was told of entries passed
        // before the match.
        EXPECT_GT(Followed, 1) << "the point information followed the search";
    }

    // After the search the charts follow every choice again.
    Log.clear();
    // After the search, choosing the first top-level node again must reach each waiting window
    // once.
    Tutorial.NodeChosen(GetParam().Page, Tree->topLevelItem(0));
    int Told = 0;
    for (const auto &Entry : Log)
        Told += GetParam().Followers.contains(Entry.first) ? 1 : 0;
    EXPECT_EQ(Told, GetParam().Followers.size());
}

// On page 0 the chart and the term window wait for the match; on page 1 only the chart.
INSTANTIATE_TEST_SUITE_P(Pages, TutorialSearch,
                         ::testing::Values(TSearchCase{"TCM", 0, 40, {MK_AKUPUNKTURTAFELDATA, MK_TCMBEGRIFFDATA}},
                                           TSearchCase{"Akupunktur", 1, 40, {MK_AKUPUNKTURTAFELDATA}}),
                         KeloTest::PrintedName());

TEST_F(TutorialPages, ASearchedWindowTornOffIsStillSearchedWithItsPage)
{
    TfmTutorial Tutorial;
    Tutorial.show();
    TDockForm *Info = Tutorial.DockForm(TfmTutorial::DiTCMInformationen);
    TDockForm *Chart = Tutorial.DockForm(TfmTutorial::DiTCMTafel);
    TDockForm *Point = Tutorial.DockForm(TfmTutorial::DiPunktinformationen);
    // Each form is floated to its own rectangle.
    Info->ManualFloat(QRect(30, 30, 400, 300));
    Chart->ManualFloat(QRect(60, 60, 400, 300));
    Point->ManualFloat(QRect(90, 90, 400, 300));
    // Floated forms join their page's control list at index 1, the chart of page 0 joins none, and
    // page 0's list then holds two entries.
    EXPECT_EQ(Tutorial.ControlList(0)->IndexOf(Info), 1);
    EXPECT_EQ(Tutorial.ControlList(0)->IndexOf(Chart), -1) << "the charts are not searched";
    EXPECT_EQ(Tutorial.ControlList(1)->IndexOf(Point), 1) << "each window joins the list of its own page";
    EXPECT_EQ(Tutorial.ControlList(0)->Count(), 2);

    // Closing the floated forms docks them back, and each page's list shrinks back to one entry.
    Info->close();
    Point->close();
    EXPECT_FALSE(Info->Floating());
    EXPECT_EQ(Tutorial.ControlList(0)->Count(), 1);
    EXPECT_EQ(Tutorial.ControlList(1)->Count(), 1);
}

// --- the assistant of the information window -------------------------------------------------

enum class TBegriff { OhneSymptome, MitSymptomen, Gruppe, OhneSymptomeSchwebend };

struct TAssistantCase
{
    const char *Name;
    TBegriff Begriff;
    // The assistance ID expected after linking; 0 means no help is offered.
    int Topic;
};

void PrintTo(const TAssistantCase &Case, std::ostream *Out) { *Out << Case.Name; }

class TutorialAssistant : public TutorialPages, public ::testing::WithParamInterface<TAssistantCase>
{
protected:
    // Restores every symptom link Term removed, under the term ID in FTerm; nothing is inserted
    // when FTaken is empty.
    ~TutorialAssistant() override
    {
        // The symptoms taken from a term go back, for the tests after this one.
        for (int Symptom : FTaken) {
            TADOQuery Insert(&Daten.ADOCKeloDaten());
            Insert.SetSQL(QStringLiteral("INSERT INTO SymptomTCMBegriffe (SymptomID, TCMBegriffsID) VALUES (:S, :T)"));
            Insert.ParamByName("S").SetValue(Symptom);
            Insert.ParamByName("T").SetValue(FTerm);
            Insert.ExecSQL();
        }
    }
    bool HasSymptoms(int ID)
    {
        // True when SymptomTCMBegriffe links at least one symptom to the term.
        return Number(Daten.ADOCKeloDaten(),
                      QStringLiteral("SELECT COUNT(*) FROM SymptomTCMBegriffe WHERE TCMBegriffsID=:ID"),
                      QStringLiteral("ID"), ID) > 0;
    }
    // The first term of the tree; every delivered term has symptoms, so for
    // a term without them its symptoms are taken away until the test ends.
    QTreeWidgetItem *Term(QTreeWidget *Tree, bool WithSymptoms)
    {
        QTreeWidgetItem *Found = nullptr;
        // Depth-first, the first item whose term has symptoms.
        for (QTreeWidgetItemIterator It(Tree); *It && !Found; ++It)
            if (const TCatalogNodeData *Record = CatalogRecord(*It); Record && Record->IsItem && HasSymptoms(Record->ID))
                Found = *It;
        // Returns nullptr when no such term exists, or the term unchanged when symptoms are
        // wanted.
        if (!Found || WithSymptoms)
            return Found;
        // Symptom IDs are saved in FTaken before their rows are deleted, so the destructor can put
        // them back.
        FTerm = CatalogRecord(Found)->ID;
        TADOQuery Query(&Daten.ADOCKeloDaten());
        Query.SetSQL(QStringLiteral("SELECT SymptomID FROM SymptomTCMBegriffe WHERE TCMBegriffsID=:ID"));
        Query.ParamByName("ID").SetValue(FTerm);
        Query.Open();
        for (Query.First(); !Query.Eof(); Query.Next())
            FTaken << Query.Fields(0)->AsInteger();
        Query.Close();
        TADOQuery Delete(&Daten.ADOCKeloDaten());
        Delete.SetSQL(QStringLiteral("DELETE FROM SymptomTCMBegriffe WHERE TCMBegriffsID=:T"));
        Delete.ParamByName("T").SetValue(FTerm);
        Delete.ExecSQL();
        // nullptr if symptoms remain after deleting, which makes the test's assertion fail.
        return HasSymptoms(FTerm) ? nullptr : Found;
    }

    // Stays 0 unless a term's symptoms were taken.
    int FTerm = 0;
    QList<int> FTaken;
};

TEST_P(TutorialAssistant, OffersTheNextTermWithSymptomsOnlyForADockedTermWithout)
{
    TActor &Actor = TActor::Instance();
    // Unlinked at the start and before every exit so no link carries over between tests.
    Actor.Unlink();
    TfmTutorial Tutorial;
    auto *Info = static_cast<TfmTCMInformationen *>(Tutorial.DockForm(TfmTutorial::DiTCMInformationen));
    QTreeWidget *Tree = Tutorial.Tree(0);
    // The group case takes the first top-level node; the others ask Term, and only MitSymptomen
    // keeps the symptoms.
    QTreeWidgetItem *Node = GetParam().Begriff == TBegriff::Gruppe ? Tree->topLevelItem(0)
                            : Term(Tree, GetParam().Begriff == TBegriff::MitSymptomen);
    ASSERT_NE(Node, nullptr);
    // The floating case floats the information window before the node is chosen.
    if (GetParam().Begriff == TBegriff::OhneSymptomeSchwebend)
        Info->ManualFloat(QRect(30, 30, 400, 300));
    Tutorial.NodeChosen(0, Node);
    // AS_LINK with 1 links the assistant to Info, after which AssistanceID tells which help it
    // offers.
    SendMessage(Info, WM_ASSISTANT, AS_LINK, 1);
    EXPECT_EQ(Actor.LinkedForm(), Info);
    EXPECT_EQ(Actor.AssistanceID(), GetParam().Topic);
    if (GetParam().Topic == 0) {
        // Where no help is offered, asking for the no-symptoms action answers 0.
        EXPECT_EQ(SendMessage(Info, WM_ASSISTANT, AS_ACTION, TfmTCMInformationen::AssistanceOhneSymptome), 0);
        Actor.Unlink();
        return;
    }

    // The assistant's action: the tutorial goes on to the next term with symptoms.
    const int Before = Info->TermID();
    // Act runs the offered action, which must select and show another term that has symptoms.
    ASSERT_TRUE(Actor.Act());
    const TCatalogNodeData *Now = CatalogRecord(Tree->currentItem());
    ASSERT_NE(Now, nullptr);
    EXPECT_NE(Now->ID, Before);
    EXPECT_TRUE(Now->IsItem);
    EXPECT_TRUE(HasSymptoms(Now->ID));
    EXPECT_EQ(Info->TermID(), Now->ID);
    // Relinked on the new term, the assistant offers nothing.
    SendMessage(Info, WM_ASSISTANT, AS_LINK, 1);
    EXPECT_EQ(Actor.AssistanceID(), 0) << "a term with symptoms needs no help";
    Actor.Unlink();
}

// Only a docked term without symptoms gets the no-symptoms topic; a term with symptoms, a group
// and a floating window get 0.
INSTANTIATE_TEST_SUITE_P(
    Terms, TutorialAssistant,
    ::testing::Values(TAssistantCase{"OhneSymptome", TBegriff::OhneSymptome, TfmTCMInformationen::AssistanceOhneSymptome},
                      TAssistantCase{"MitSymptomen", TBegriff::MitSymptomen, 0},
                      TAssistantCase{"Gruppe", TBegriff::Gruppe, 0},
                      TAssistantCase{"OhneSymptomeSchwebend", TBegriff::OhneSymptomeSchwebend, 0}),
    KeloTest::PrintedName());

} // namespace
