#include "WissenFixture.h"

#include "framework/BMTabSet.h"
#include "framework/KeloItemData.h"
#include "framework/KeloVarAVLTree.h"
#include "knowledge/Tutorial.h"
#include "tests/support/CaseNames.h"

#include <QTabWidget>
#include <QTreeWidgetItemIterator>

#include <ostream>

namespace {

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
    TStandIn(QWidget *Owner, QList<std::pair<int, int>> &Log) : TDockForm(Owner, QStringLiteral("Stellvertreter")), FLog(Log)
    {
        FinishCreation();
    }
    LRESULT WindowMessage(unsigned Msg, WPARAM WParam, LPARAM LParam) override
    {
        if (Msg == WM_DATAMESSAGE && MessageAction(WParam) == MA_SHOW) {
            // The records of the keys sent here all begin with their ID, except the diagnosis one.
            const int Key = MessageKey(WParam);
            const int ID = Key == MK_TCMDIAGNOSTIKDATA ? -1 : *reinterpret_cast<const int *>(LParam);
            FLog << std::pair<int, int>(Key, ID);
        }
        return TDockForm::WindowMessage(Msg, WParam, LParam);
    }

private:
    QList<std::pair<int, int>> &FLog;
};

class TutorialPages : public Wissen
{
protected:
    TutorialPages()
    {
        for (int Key : {MK_AKUPUNKTURTAFELDATA, MK_TCMBEGRIFFDATA, CW_PUNKTINFORMATIONEN, MK_TCMDIAGNOSTIKDATA})
            RegisterCatalogWindow(Key, [this](QWidget *Owner) -> QWidget * { return new TStandIn(Owner, Log); });
    }
    ~TutorialPages() override
    {
        for (int Key : {MK_AKUPUNKTURTAFELDATA, MK_TCMBEGRIFFDATA, MK_TCMDIAGNOSTIKDATA})
            RegisterCatalogWindow(Key, nullptr);
    }
    QList<std::pair<int, int>> Log;
};

TEST_F(TutorialPages, CopiesEveryCatalogEntryWhateverTheCatalogTreeShows)
{
    // The catalog window's trees collapsed: the copies still hold every node.
    for (int K = 0; K < CatalogStateCount; ++K)
        if (QTreeWidget *Tree = Katalog.GetKatalog(static_cast<TCatalogState>(K)).TreeView())
            Tree->collapseAll();
    TfmTutorial Tutorial;
    const TCatalogState States[3] = {TCatalogState::csTCMDiagnosen, TCatalogState::csAkupunkturpunkte,
                                     TCatalogState::csSymptome};
    for (int Page = 0; Page < 3; ++Page)
        EXPECT_EQ(Nodes(Tutorial.Tree(Page)), Nodes(Katalog.GetKatalog(States[Page]).TreeView())) << Page;
    for (int I = 0; I < 6; ++I)
        EXPECT_NE(Tutorial.DockForm(I), nullptr) << I;
}

TEST_F(TutorialPages, ChoosingAnEntrySendsItToTheDockedWindowsOfItsPage)
{
    TfmTutorial Tutorial;
    const int Leber = TermID(QStringLiteral("Leber-Qi-Stagnation"));
    Log.clear();
    ASSERT_TRUE(Tutorial.SelectNode(0, Leber));
    auto *Info = static_cast<TfmTCMInformationen *>(Tutorial.DockForm(TfmTutorial::DiTCMInformationen));
    EXPECT_EQ(Info->TermID(), Leber);
    EXPECT_EQ(Log, (QList<std::pair<int, int>>{{MK_AKUPUNKTURTAFELDATA, Leber}, {MK_TCMBEGRIFFDATA, Leber}}));

    // A meridian group on the points page clears the point windows (ID 0).
    Log.clear();
    QTreeWidgetItem *Group = Tutorial.Tree(1)->topLevelItem(0);
    ASSERT_NE(Group, nullptr);
    ASSERT_FALSE(CatalogRecord(Group)->IsItem);
    Tutorial.NodeChosen(1, Group);
    EXPECT_EQ(Log, (QList<std::pair<int, int>>{{MK_INFORMATIONENDATA, 0}, {MK_AKUPUNKTURTAFELDATA, 0}}));

    // A symptom goes to the free diagnosis.
    Log.clear();
    QTreeWidgetItem *Symptom = nullptr;
    for (QTreeWidgetItemIterator It(Tutorial.Tree(2)); *It && !Symptom; ++It)
        if (CatalogRecord(*It) && CatalogRecord(*It)->IsItem)
            Symptom = *It;
    Tutorial.NodeChosen(2, Symptom);
    EXPECT_EQ(Log, (QList<std::pair<int, int>>{{MK_TCMDIAGNOSTIKDATA, -1}}));
}

struct TCommandCase
{
    int Command;
    int Page;    // -1: nothing changes
    int Window;  // the docked window brought forward
};

void PrintTo(const TCommandCase &Case, std::ostream *Out) { *Out << "Befehl " << Case.Command; }

class TutorialCommand : public TutorialPages, public ::testing::WithParamInterface<TCommandCase>
{
};

TEST_P(TutorialCommand, ShowsItsPageAndWindow)
{
    TfmTutorial Tutorial;
    Tutorial.pgcForm->setCurrentIndex(2);
    // Another window of the target's page in front, so that the command has to change it.
    if (GetParam().Window >= 0)
        if (TDockForm *Target = Tutorial.DockForm(GetParam().Window); Target && Target->DockHost()) {
            THostPageControl *Host = Target->DockHost();
            Host->setCurrentIndex((Host->indexOf(Target) + 1) % Host->count());
            if (Host->count() > 1) {
                ASSERT_NE(Host->currentWidget(), Target);
            }
        }
    SendMessage(&Tutorial, WM_DATAMESSAGE, MakeWParam(MK_NONE, MA_NOTIFY), GetParam().Command);
    if (GetParam().Page < 0) {
        EXPECT_EQ(Tutorial.pgcForm->currentIndex(), 2);
        return;
    }
    EXPECT_EQ(Tutorial.pgcForm->currentIndex(), GetParam().Page);
    EXPECT_EQ(Tutorial.FrontStrip(), GetParam().Page);
    TDockForm *Form = Tutorial.DockForm(GetParam().Window);
    ASSERT_NE(Form, nullptr);
    ASSERT_NE(Form->DockHost(), nullptr);
    EXPECT_EQ(Form->DockHost()->currentWidget(), Form);
}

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
    SendMessage(&Tutorial, WM_DATAMESSAGE, MakeWParam(MK_INFORMATION, MA_SHOW), Leber);
    EXPECT_EQ(ItemDataKey(Tutorial.Tree(0)->currentItem()).value_or(0), Leber);
    // A group node: the first term with symptoms below it.
    QTreeWidgetItem *Group = Tutorial.Tree(0)->topLevelItem(0);
    ASSERT_FALSE(CatalogRecord(Group)->IsItem);
    Tutorial.Tree(0)->setCurrentItem(nullptr);
    SendMessage(&Tutorial, WM_DATAMESSAGE, MakeWParam(MK_INFORMATION, MA_SHOW), CatalogRecord(Group)->ID);
    const TCatalogNodeData *Chosen = CatalogRecord(Tutorial.Tree(0)->currentItem());
    ASSERT_NE(Chosen, nullptr);
    EXPECT_TRUE(Chosen->IsItem);
    // An unknown ID changes nothing.
    SendMessage(&Tutorial, WM_DATAMESSAGE, MakeWParam(MK_INFORMATION, MA_SHOW), 999999);
    EXPECT_EQ(CatalogRecord(Tutorial.Tree(0)->currentItem()), Chosen);
}

} // namespace
