#pragma once

#include "framework/KeloForms.h"
#include "knowledge/Katalog.h"

#include <QPointer>

#include <array>
#include <memory>

class QStackedWidget;
class QTabWidget;
class QToolButton;
class TAVLTreeView;
class TBMTabSet;
class TControlList;
class TModulsuche;
class TSrchAVLTrvEdit;
class TTreeIndex;

// "Tutorial": the three catalogs to browse, one per page, and beside each the
// knowledge windows of the entry chosen — on the TCM page the TCM
// information, a chart and the point research, on the points page the point
// information and a chart, on the symptoms page the free diagnosis. The
// windows of other subsystems come from the catalog window registry; a page
// without a registered window simply has fewer tabs.
class TfmTutorial : public THostForm
{
    Q_OBJECT
public:
    static constexpr int HelpContext = 239;
    enum TDockIndex { DiTCMInformationen, DiTCMTafel, DiPunktrecherche, DiPunktinformationen, DiPunktTafel, DiTCMDiagnostik };

    // The catalogs must have loaded: the tutorial copies their trees.
    explicit TfmTutorial(QWidget *Owner = nullptr);
    ~TfmTutorial() override;

    QTabWidget *pgcForm = nullptr;
    TAVLTreeView *Tree(int Page) const { return FPages[static_cast<size_t>(Page)].Tree; }
    TBMTabSet *BookmarkStrip(int Page) const { return FPages[static_cast<size_t>(Page)].TabSet; }
    QToolButton *BookmarkButton(int Page) const { return FPages[static_cast<size_t>(Page)].ToolButton; }
    TTreeIndex *Index(int Page) const { return FPages[static_cast<size_t>(Page)].Idx.get(); }
    // What the search walks of a page: its tab sheet and its searched windows while they float.
    TControlList *ControlList(int Page) const { return FPages[static_cast<size_t>(Page)].ControlList; }
    // The docked window of that place; nullptr when its subsystem registered none.
    TDockForm *DockForm(int Index) const { return FDockForms[static_cast<size_t>(Index)]; }
    // The page whose bookmark strip is in front.
    int FrontStrip() const;
    TModulsuche *Suche() const { return FSuche; }

    // Choosing an entry of a page's tree (click, Enter or Space).
    void NodeChosen(int Page, QTreeWidgetItem *Node);
    // Selects the node of ID on a page, which shows it in the docked windows.
    bool SelectNode(int Page, int ID);
    // The navigator's commands 1, 3, 4, 5 and 6; others do nothing.
    void Command(int Number);
    // From the term of ID on, the first term in tree order with symptoms.
    bool ShowTermWithSymptoms(int ID);
    void ToggleBookmark(int Page);
    void ApplyTreeImages();
    void RefreshData() override;

protected:
    void DoShowObject(TMessage &Message) override;
    void DoNotify(TMessage &Message) override;

private:
    struct TPage
    {
        TAVLTreeView *Tree = nullptr;
        std::unique_ptr<TTreeIndex> Idx;
        TBMTabSet *TabSet = nullptr;
        QToolButton *ToolButton = nullptr;
        TControlList *ControlList = nullptr;
        THostPageControl *Host = nullptr;
        QWidget *Panel = nullptr;
        TCatalogState State = TCatalogState::csTCMDiagnosen;
    };

    void BuildPage(int Page, const QString &Caption, int Help, TAVLTreeView *Tree, const QString &Name);
    // The tree panel gives way where a docked window needs more room than
    // its splitter leaves it (after a change of the display size).
    void KeepDockedRoom();
    void CopyCatalog(int Page);
    TDockForm *Dock(TDockForm *Form, int Page);
    TDockForm *DockRegistered(int Key, int Page);
    void BringForward(int Index);
    void BookmarkChosen(int Page, int Index);
    // The charts and the point research follow the search only to its match.
    void LockFollowers(bool Lock);
    void SendFollowers(QTreeWidgetItem *Node);

    std::array<TPage, 3> FPages;
    std::array<QPointer<TDockForm>, 6> FDockForms;
    QStackedWidget *FStrips = nullptr;
    TModulsuche *FSuche = nullptr;
};
