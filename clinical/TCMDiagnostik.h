#pragma once

#include "framework/KeloForms.h"
#include "framework/KeloTCMControls.h"

#include <memory>

class QMenu;
class QStackedWidget;
class QTabBar;
class QToolButton;
class TfmKatalog;
class TTreeIndex;

// "TCM-Diagnostik": a free diagnosis of symptoms that belong to no patient.
// The user drags symptoms in from any other symptom tree or picks them from
// the symptom catalog; the list ranks their TCM diagnoses and the organ
// panels show the organs among them. Always floating and on top; closing
// frees it.
//
//   auto *Window = new TfmTCMDiagnostik(OwnerForm);
//   TTCMDiagnostikData Data{SymptomNode, SymptomTree->NodeText(SymptomNode)};
//   SendMessage(Window, WM_DATAMESSAGE, MakeWParam(MK_TCMDIAGNOSTIKDATA, MA_SHOW), RecordParam(&Data));
//   Window->show();
class TfmTCMDiagnostik : public TDockForm
{
    Q_OBJECT
public:
    static constexpr int TabDiagnostik = 0;
    static constexpr int TabSymptome = 1;

    explicit TfmTCMDiagnostik(QWidget *Owner = nullptr);
    ~TfmTCMDiagnostik() override;

    // Registers the window as the one the symptom trees' "TCM-&Diagnostik" opens.
    static void Register();
    // Opens a window without symptoms, on its symptom page, where the
    // catalog button starts the choice.
    static TfmTCMDiagnostik *OpenEmpty(QWidget *Owner);
    // Puts "TCM-&Diagnostik" into a menu of the main window, after the item
    // named actTheorie when there is one, else at the end.
    static QAction *AddMenuItem(QMenu &Menu, QWidget *Owner);

    TTCMDiagnostikList *lvTCMDiagnostik() const { return FList; }
    TSymptomTree *trvSymptome() const { return FTree; }
    TOrganPanels *pnlSkala() const { return FOrgane; }
    QTabBar *tabsTCMDiagnostik() const { return FTabs; }
    QToolButton *tbtnLKSymptomKatalog() const { return FKatalogButton; }
    QAction *itmSymptomZugehoerigkeit() const { return FZugehoerigkeit; }
    TTreeIndex &Idx() const { return *FIdx; }
    QString Context() const { return FContext; }

    // The window's answers to a drag from Source (another symptom tree).
    bool TCMDiagnostikDragOver(QObject *Source) const;
    void TCMDiagnostikDragDrop(QObject *Source);
    // Adds a symptom node (of any symptom tree) to the list and to the tree.
    void AddSymptom(QTreeWidgetItem *Node);
    // Rebuilds the list from every symptom of the tree.
    void Recompute();
    // Chooses the symptoms in the catalog window; the modal result.
    int tbtnLKSymptomKatalogClick();
    void tabsTCMDiagnostikChange(int Index);
    void RefreshData() override;

protected:
    void DoShowObject(TMessage &Message) override;
    void DoFloated() override;
    void closeEvent(QCloseEvent *Event) override;

private:
    void ShowCaption();
    void PaintOrgans();
    QTreeWidgetItem *CopySymptom(QTreeWidgetItem *Node);
    void lvTCMDiagnostikPopup();

    QString FContext;
    QTabBar *FTabs = nullptr;
    QStackedWidget *FPages = nullptr;
    TTCMDiagnostikList *FList = nullptr;
    TSymptomTree *FTree = nullptr;
    TOrganPanels *FOrgane = nullptr;
    QToolButton *FKatalogButton = nullptr;
    QAction *FZugehoerigkeit = nullptr;
    std::unique_ptr<TTreeIndex> FIdx;
};
