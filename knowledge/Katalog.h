#pragma once

#include "framework/KeloVarAVLTree.h"
#include "knowledge/Catalog.h"
#include "search/Selector.h"
#include "search/SrchTrvEdit.h"

#include <QDialog>

#include <array>
#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QToolBar;
class TADODatenModule;
class TAVLTreeView;
class TExpandTreeViewButton;
class TKatalogControlsSource;

// Names a catalog.
enum class TCatalogState { csTCMDiagnosen, csSymptome, csAkupunkturpunkte };
inline constexpr int CatalogStateCount = 3;

// The catalog window "Katalog": owns the three catalogs for the whole run and
// is the one place where the user chooses entries from them. A client shows
// it modally for one catalog with the entries chosen so far, and after "Ok"
// reads the selection back:
//
//   if (fmKatalog->ShowModal(TCatalogState::csSymptome, &MyIndex) == QDialog::Accepted)
//       fmKatalog->BuildTreeFromSelection(TCatalogState::csSymptome, MyIndex, fmKatalog->GetSelection(...));
//   fmKatalog->ClearSelection(TCatalogState::csSymptome);
//
// Created once at start, never docked. Each catalog reports the end of its
// load to the main window (WM_HOSTNOTIFY 3 with the catalog's number).
class TfmKatalog : public QDialog
{
    Q_OBJECT
public:
    static constexpr int HelpContext = 231;

    // Without a data module the catalogs have no queries (tests give them theirs).
    explicit TfmKatalog(TADODatenModule *Daten, QWidget *Parent = nullptr);
    // Stops the three loads and waits for them before anything is freed.
    ~TfmKatalog() override;

    // The catalog window of the running program (the one created last), or nullptr.
    static TfmKatalog *Instance();

    TCatalog &GetKatalog(TCatalogState State) const;
    TTreeIndex &GetSelection(TCatalogState State) const;
    TAVLTreeView *OverviewTree(TCatalogState State) const;
    TAVLTreeView *SelectionTree(TCatalogState State) const;
    TCatalogState ActiveState() const { return FActiveState; }
    TTreeViewSelector *Selector() const { return FSelector; }
    TSrchAVLTrvEdit *OverviewSearch() const { return FSrchOverview; }
    TSrchAVLTrvEdit *SelectionSearch() const { return FSrchSelection; }

    // Shows the window for one catalog with the items of RefIdx chosen; the
    // modal result is QDialog::Accepted for "Ok".
    int ShowModal(TCatalogState State, const TTreeIndex *RefIdx);
    // Everything ShowModal does before the window shows.
    void PrepareModal(TCatalogState State, const TTreeIndex *RefIdx);
    // Rebuilds the tree of Idx from the items in RefIdx (waits for the catalog).
    void BuildTreeFromSelection(TCatalogState State, TTreeIndex &Idx, const TTreeIndex *RefIdx);
    void ClearSelection(TCatalogState State);

    // The selector's OnMove: includes an overview node into the selection or
    // excludes a selection node, as the selector's buttons and drops ask.
    void MoveNode(QTreeWidgetItem *Node, TSelectionEvts Kind);

    // The loaders, for the main window: start all three (TCM, symptoms,
    // points), or stop them and wait for their end.
    void LoadCatalogs();
    void StopCatalogs();
    // After a stop around a language switch: loads again what was cut short.
    void RestartInterruptedCatalogs();
    // Gives the nodes of catalog K (0 to 2) and its selection the texts of the
    // current language.
    void RefreshCatalogTexts(int K);

    // Opens the help page of a help context; set by the shell.
    std::function<void(int HelpContext)> OnHelp;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;
    void showEvent(QShowEvent *Event) override;

private:
    struct TPair
    {
        TCatalog *Catalog = nullptr;
        TAVLTreeView *Overview = nullptr;
        TAVLTreeView *Selection = nullptr;
        std::unique_ptr<TTreeIndex> SelectionIdx;
    };

    TPair &Pair(TCatalogState State) const;
    void ActivateState(TCatalogState State);
    void MarkOverview();
    void ApplyLayout();
    void PlaceButtons();
    // Inside the main window's work area, as far as the controls allow.
    void FitIntoWorkArea();
    void CatalogTerminate(TCatalogState State);

    mutable std::array<TPair, CatalogStateCount> FPairs;
    TADODatenModule *FDaten = nullptr;
    // What the catalog controls of every window read through (installed while the window lives).
    std::unique_ptr<TKatalogControlsSource> FControlsSource;
    TCatalogState FActiveState = TCatalogState::csTCMDiagnosen;
    bool FStarted = false;
    TTreeViewSelector *FSelector = nullptr;
    TSrchAVLTrvEdit *FSrchOverview = nullptr;
    TSrchAVLTrvEdit *FSrchSelection = nullptr;
    TExpandTreeViewButton *FExpandOverview = nullptr;
    TExpandTreeViewButton *FExpandSelection = nullptr;
    QWidget *FBottom = nullptr;
    QWidget *FButtonPanel = nullptr;
    QPushButton *FOk = nullptr;
    QPushButton *FCancel = nullptr;
    QPushButton *FHelp = nullptr;
};
