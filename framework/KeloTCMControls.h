#pragma once

// The catalog-aware controls every window uses to show catalog content: trees
// of TCM terms, symptoms and acupuncture points, the list of TCM terms and
// the ranked diagnosis list, with their context menus, and the ten organ
// panels coloured for a diagnosis list.
//
// They reach the catalogs through TCatalogControlsSource, which the catalog
// window installs (the framework stays below the knowledge base), and open
// the windows of their menu commands through factories the subsystems
// register; a command whose window is not registered stays disabled.
//
//   lvTCMDiagnostik->Clear();
//   lvTCMDiagnostik->AddItemsFromIndex(FIdx);   // or AddItems(Node) per symptom
//   lvTCMDiagnostik->UpdateItems();
//   pnlSkala->Paint(lvTCMDiagnostik->Funktionskreise());

#include "clinical/ranking/TCMRanking.h"
#include "core/KeloWindowMessages.h"
#include "framework/KeloComCtrls.h"

#include <QColor>
#include <QList>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>

class QAction;
class QLabel;
class TADOConnection;
class TCatalogSource;
class TListIndex;
class TTreeIndex;

// What the catalog controls need of the catalogs.
class TCatalogControlsSource
{
public:
    virtual ~TCatalogControlsSource() = default;
    // The records and texts of TCM terms and symptoms (waits for the loads).
    virtual const TRankingCatalogs &RankingCatalogs() = 0;
    // The symptom catalog, for copying a symptom with its ancestors.
    virtual TCatalogSource *SymptomCatalog() = 0;
    // The practice database (relations, stored relevance); nullptr without one.
    virtual TADOConnection *PracticeConnection() = 0;
};
TCatalogControlsSource *CatalogControlsSource();
// Installs the source (nullptr removes it); the caller keeps it alive.
void SetCatalogControlsSource(TCatalogControlsSource *Source);

// Creates the window a menu command opens for the message key Key
// (MK_TCMDIAGNOSTIKDATA and the like), owned by Owner.
using TCatalogWindowFactory = std::function<QWidget *(QWidget *Owner)>;
void RegisterCatalogWindow(int Key, TCatalogWindowFactory Factory);
bool CatalogWindowRegistered(int Key);
// Creates the window of Key owned by Owner without sending it anything, for
// a window that docks it into a page of its own; nullptr when none is
// registered.
QWidget *CreateCatalogWindow(int Key, QWidget *Owner);
// Creates the window of Key, sends it WM_DATAMESSAGE (action 2) with Record
// and shows it; nullptr when no window is registered for Key.
QWidget *OpenCatalogWindow(QWidget *Control, int Key, LPARAM Record);
// The same for a window registered under a key of its own that answers the
// message key of another: the point information takes 0x1A02 like the TCM
// information, so both cannot be registered under MK_INFORMATIONENDATA.
QWidget *OpenCatalogWindow(QWidget *Control, int FactoryKey, int MessageKey, LPARAM Record);
inline constexpr int CW_PUNKTINFORMATIONEN = 0x100 + MK_INFORMATIONENDATA;

class TTCMDiagnostikList;
// Puts Caption ("Symptom-&Zugehörigkeit") at the top of a diagnosis list's
// menu: it opens the outline of the symptoms of the term under the mouse,
// showing only the symptoms Chosen accepts (those of the interview or of the
// free diagnosis). The caller enables it as its popup rules say.
QAction *AddSymptomZugehoerigkeit(TTCMDiagnostikList *List, const QString &Caption, std::function<bool(int SymptomID)> Chosen);

// The data record of a catalog node (nullptr for other nodes).
TCatalogNodeData *CatalogRecord(const QTreeWidgetItem *Node);
// The overlay of a node after its relevance changed, keeping its
// chosen/not-chosen parity: (old + 1) mod 2 + 2 × Bedeutung − 1.
int RelevanceOverlay(int OldOverlay, int Bedeutung);

// The TCM commands of a tree or list of TCM terms.
struct TTCMMenuItems
{
    QAction *Punktrecherche = nullptr;
    QAction *Akupunkturtafeln = nullptr;
    QAction *Informationen = nullptr;
};

// A tree of TCM terms with the TCM menu.
class TTCMTree : public TAVLTreeView
{
    Q_OBJECT
public:
    explicit TTCMTree(QWidget *Parent = nullptr);
    QList<QAction *> MenuHandles() const { return FMenuHandles; }

protected:
    void DoPopup() override;

private:
    TTCMMenuItems FItems;
    QList<QAction *> FMenuHandles;
};

// A tree of acupuncture points: ordered by Reihenfolge, then by text ignoring case.
class TAkupunkturTree : public TAVLTreeView
{
    Q_OBJECT
public:
    explicit TAkupunkturTree(QWidget *Parent = nullptr);
    QList<QAction *> MenuHandles() const { return FMenuHandles; }
    // The order of two sibling nodes: negative when A comes first.
    static int CompareNodes(const QTreeWidgetItem *A, const QTreeWidgetItem *B);
    // Sorts every level by CompareNodes.
    void SortNodes();

protected:
    void DoPopup() override;
    // A loaded tree takes the same order as SortNodes and stays unsorted by the view.
    void SortLoadedTree() override { SortNodes(); }

private:
    QAction *FAkupunkturtafeln = nullptr;
    QAction *FPunktinformationen = nullptr;
    QList<QAction *> FMenuHandles;
};

// A tree of symptoms; its menu opens the diagnosis of a symptom and sets a
// symptom's relevance for the whole program.
class TSymptomTree : public TAVLTreeView
{
    Q_OBJECT
public:
    static constexpr int SymptomIndexBase = 14;

    explicit TSymptomTree(QWidget *Parent = nullptr);

    // The path of the node: the texts of its ancestors and its own, joined by "\".
    QString NodeText(const QTreeWidgetItem *TreeNode) const override;
    QList<QAction *> MenuHandles() const { return FMenuHandles; }
    QAction *WichtigAction() const { return FWichtig; }
    QAction *SehrWichtigAction() const { return FSehrWichtig; }
    QAction *DiagnostikAction() const { return FDiagnostik; }

    // Sets the relevance of the symptom under the mouse (0 important, 1 very
    // important): stored first, then shown here and announced to every open
    // symptom tree and diagnosis list. False, with a message, when it could
    // not be stored; nothing changes then.
    bool SetBedeutung(int Value);
    // The node of the symptom ID in this tree, or nullptr.
    QTreeWidgetItem *FindSymptomNode(int ID) const;
    // Gives the node of ID the overlay of its current relevance (the usual
    // answer to another tree's relevance change).
    void RefreshRelevance(int ID);

    // Another tree changed a relevance: Sender is that tree, whose ActiveID
    // names the symptom.
    std::function<void(TSymptomTree *Sender)> OnSetRelevance;

protected:
    void DoPopup() override;

private:
    void OpenDiagnostik();

    QAction *FDiagnostik = nullptr;
    QAction *FWichtig = nullptr;
    QAction *FSehrWichtig = nullptr;
    QList<QAction *> FMenuHandles;
};

// A list of TCM terms with the TCM menu.
class TTCMList : public TAVLListView
{
    Q_OBJECT
public:
    explicit TTCMList(QWidget *Parent = nullptr);
    QList<QAction *> MenuHandles() const { return FMenuHandles; }

protected:
    void DoPopup() override;

    QList<QAction *> FMenuHandles;

private:
    TTCMMenuItems FItems;
};

// The ranked list of the TCM diagnoses of a choice of symptoms (see
// TTCMRanking for the rules). Rows carry their TDiagnostikItemData; the list
// sorts only in UpdateItems, on header clicks and on order changes.
class TTCMDiagnostikList : public TTCMList
{
    Q_OBJECT
public:
    static constexpr const char *SettingsKey = "Parameter";
    static constexpr const char *SettingsValue = "TCMDiagnostik-Sortierreihenfolge";
    // The state images of the rows related to the selected row.
    static constexpr int StateRoot = 5, StateBranch = 6, StateBoth = 7;

    // SettingsFile: the settings store to use; empty for the program's own.
    explicit TTCMDiagnostikList(QWidget *Parent = nullptr, const QString &SettingsFile = QString());
    ~TTCMDiagnostikList() override;

    void Clear();
    // Weight: the symptom's specificity weight (see TTCMRanking::SymptomWeight).
    void AddItem(int ID, int Relevance, std::int64_t Weight = 0);
    // The indications of a symptom node, or of the selected node of a symptom tree.
    void AddItems(QTreeWidgetItem *Node);
    void AddItems(TSymptomTree *Tree);
    // Every item node of the index (post-order); path nodes are skipped.
    void AddItemsFromIndex(const TTreeIndex &Index);
    void UpdateItems();

    TSortOrder SortOrder() const;
    // Stores a new order in the settings and re-sorts.
    void SetSortOrder(TSortOrder Value);
    TFunktionskreise Funktionskreise() const;
    // The header click: column 0 toggles frequency/relevance, 1 roots, 2 branches; not stored.
    void ColumnClick(int Column);
    // Marks the rows related to the selected one (state images 5, 6, 7).
    void MarkRelations();
    // Takes the term texts from the catalog again.
    void RefreshCaptions();

    // The row of term ID, or nullptr; the state image of a row (-1 none).
    QTreeWidgetItem *Row(int ID) const;
    static int StateImage(const QTreeWidgetItem *Row);
    const TDiagnostikItemData *RowData(const QTreeWidgetItem *Row) const;
    QList<QAction *> SortActions() const { return FSortActions; }

    // The ranking behind the list (for windows and tests).
    TTCMRanking *Ranking() const { return FRanking.get(); }

    std::function<void(TTCMDiagnostikList *Sender)> OnRelevanceChange;

protected:
    void DoPopup() override;
    void mousePressEvent(QMouseEvent *Event) override;
    void keyReleaseEvent(QKeyEvent *Event) override;

private:
    bool EnsureRanking();
    void ShowRow(QTreeWidgetItem *Row, const TDiagnostikItemData &Data);
    void Reorder();
    void Resort();

    QString FSettingsFile;
    TSortOrder FSortOrder = soHaeufigkeit;
    std::unique_ptr<TTermRelations> FRelations;
    std::unique_ptr<TTCMRanking> FRanking;
    std::unique_ptr<TListIndex> FIdx;
    QList<QAction *> FSortActions;
    bool FUpdating = false;
    bool FReadErrorShown = false;
};

// The ten organ panels under a diagnosis list: two rows ("He", "Mi", "Lu",
// "Ni", "Le" / "Dü", "Ma", "Di", "Bl", "Gbl") sharing their width equally;
// a panel shows its colour with black text when its organ is listed.
class TOrganPanels : public QWidget
{
    Q_OBJECT
public:
    explicit TOrganPanels(QWidget *Parent = nullptr);
    void Paint(TFunktionskreise Kreise);
    QLabel *Panel(TFunktionskreis Kreis) const { return FPanels[size_t(Kreis)]; }
    static QColor Colour(TFunktionskreis Kreis);
    bool Shown(TFunktionskreis Kreis) const;

private:
    std::array<QLabel *, FunktionskreisCount> FPanels{};
    TFunktionskreise FKreise = 0;
};
