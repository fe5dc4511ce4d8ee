#pragma once

#include "framework/KeloForms.h"
#include "framework/KeloModal.h"
#include "search/ControlList.h"
#include "shell/KeloOptionen.h"

#include <functional>
#include <memory>

class QPushButton;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TBMTabSet;
class TSearchDialog;
class TSearchEngine;
class TTreeIndex;

// The record of a node of the options outline. Kind is the message key of
// the page shifted left by 8 bits (kind | 2 shows the page): 0 a grouping
// node without a page, 3840 a database page, 4096 a built-in page.
struct TOptionNode
{
    int Key = 0;
    int ParentKey = 0;
    int Kind = 0;
};

inline constexpr int OptionNodeGroup = 0;
inline constexpr int OptionNodeDatabasePage = 15 << 8;
inline constexpr int OptionNodeBuiltInPage = 16 << 8;
inline constexpr int VoreinstellungenKey = 0x8000;
inline constexpr int DatenbankenKey = 0x8001;
inline constexpr int TippsKey = 0x8002;
inline constexpr int DatensicherungKey = 0x8003;

// The options window: the outline of option pages on the left, the page
// window on the right. Every change is stored the moment it is made; what
// the caller must do afterwards is told by the two flags.
class TfmOptionen : public THostForm
{
    Q_OBJECT
public:
    explicit TfmOptionen(QWidget *Owner = nullptr, const QString &DesignCaption = QStringLiteral("Optionen"));
    ~TfmOptionen() override;

    // A database path was stored: the program must connect again.
    bool ConnectionChanged() const { return FConnectionChanged; }
    // "Komponenten" was stored: the program applies the display size again.
    bool ComponentSizeChanged() const { return FComponentSizeChanged; }

    QTreeWidget *trvOptionen = nullptr;
    TBMTabSet *bmtsBMOptionen = nullptr;
    QToolButton *tbtnBMOptionen = nullptr;
    QTabWidget *pgcForm = nullptr;
    QWidget *tabsOptionen = nullptr;
    QWidget *pnlOptionen = nullptr;
    THostPageControl *pgcOptionen = nullptr;

    TfmKeloOptionen *PageWindow() const { return FDockForms; }
    TTreeIndex *Index() const { return FIdx.get(); }
    TSearchDialog *OptionsSearch() const { return FSearchDialog; }
    // Selects the node with that key (which shows its page); false when there is none.
    bool SelectNode(int Key);
    // The description of a built-in page (Datenbanken, Datensicherung or Tipps und Darstellung).
    TRegistryData RegistryData(int Key);

    LRESULT WindowMessage(unsigned Msg, WPARAM WParam, LPARAM LParam) override;

protected:
    void DoShowObject(TMessage &Message) override;
    // A new display size: the outline's pictures and width follow.
    void DoNotify(TMessage &Message) override;
    void FreePageData(void *Data) override;
    void closeEvent(QCloseEvent *Event) override;

private:
    // The outline panel as wide as its longest entry needs.
    void FitOutlineWidth();
    void SetOutlineImageSize();
    struct TPageData;
    void BuildOutline();
    QTreeWidgetItem *AddNode(int Key, int ParentKey, int Kind, const QString &Text);
    void NodeChosen(QTreeWidgetItem *Node);
    void ToggleBookmark();
    void BookmarkChosen(int Index);

    // Store handlers of the built-in pages.
    void StoreDatabasePath(QWidget *Sender);
    void StoreTipSetting(QWidget *Sender);
    void StoreDisplaySize(QWidget *Sender);
    void StoreBackupSetting(QWidget *Sender);

    bool FConnectionChanged = false;
    bool FComponentSizeChanged = false;
    TfmKeloOptionen *FDockForms = nullptr;
    std::unique_ptr<TTreeIndex> FIdx;
    TRegistryData FRegistryData;
    TControlList *FControlList = nullptr;
    TSearchEngine *FSearchEngine = nullptr;
    TSearchDialog *FSearchDialog = nullptr;
};

// The options window as the modal dialog of the main window: "Ok" and
// "Abbrechen" only close it, the changes are stored already.
class TfmOptionenDlg : public TfmOptionen
{
    Q_OBJECT
public:
    explicit TfmOptionenDlg(QWidget *Owner = nullptr);
    ~TfmOptionenDlg() override;

    // Shows the dialog and waits for it to close; the modal result.
    int ShowModal();
    void Done(int Result);

    QWidget *pnlButtons = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnAbbrechen = nullptr;
    QPushButton *btnHilfe = nullptr;
    // "&Hilfe": shows the help of a context number.
    std::function<void(int Context)> OnHelp;

protected:
    void closeEvent(QCloseEvent *Event) override;

private:
    TModalRun FModal;
};
