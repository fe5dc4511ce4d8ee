#pragma once

#include "clinical/Patientenvorlage.h"
#include "core/KeloMessages.h"

#include <QHash>

#include <functional>

class QAction;
class QMenu;
struct TTerminZeile;
class QToolButton;
class TBMTabSet;

// The patient module window of the main window: the patient tree and, for
// the selected patient, the pages "&Diagnosen" (appointments with their
// interviews) and "&Therapien" (appointments with their treatments), each
// with a dock host of its own for the clinical windows; a bookmark strip of
// favourite patients below.
class TfmPatienten : public TfmPatientenvorlage
{
    Q_OBJECT
public:
    explicit TfmPatienten(QWidget *Owner = nullptr, const QString &SettingsFile = QString());
    ~TfmPatienten() override;

    // Page 1 = diagnosis side, page 2 = therapy side.
    struct TTreeData
    {
        int ID = 0;
        int EinzelterminID = 0;
        QTreeWidget *Tree = nullptr;
        THostPageControl *Host = nullptr;
        QWidget *Tab = nullptr;
        int TerminKey = 0;
        int EintragKey = 0;
        QHash<int, QTreeWidgetItem *> IDIdx;
        QHash<int, QTreeWidgetItem *> EinzelterminIdx;
        // The tree and the page's windows still show an earlier patient: the
        // page was out of sight when the patient changed and is rebuilt when
        // it is shown or asked for.
        bool Veraltet = false;
    };
    // Both bring a page left behind up to the current patient first.
    const TTreeData &TreeData(int Seite);
    QTreeWidget *SeitenTree(int Seite);
    TBMTabSet *Lesezeichen() const { return bmtsBMPatienten; }
    QAction *LesezeichenAction() const { return tbtnBMPatienten; }
    // Rebuilds the page tree of the current patient.
    void RebuildPage(int Seite);
    // Empties a page's tree and its indexes; the selection leaves it too.
    void ClearPage(int Seite);
    void tbtnBMPatientenClick();
    // The serial letter's data source for every patient beside the main
    // document; its path, or empty after a message.
    QString SerienbriefDaten(const QString &Hauptdokument);
    QMenu *Serienbriefe() const { return popmnuSerienbriefe; }

    // The module windows the context menus open: the appointment calendar and
    // the accounting. A module that is not part of the program (nullptr)
    // keeps its menu items in place but disabled.
    static void SetModulKlassen(const QMetaObject *Terminplanung, const QMetaObject *Rechnungswesen);
    QMenu *PatientenMenu() const { return popmnuPatienten; }
    // The billing window of a page (1 diagnosis, 2 therapy) comes from the
    // billing subsystem, which builds on this one; the program sets the
    // factory. Without one the pages have no billing window.
    using TAbrechnungenFabrik =
        std::function<TDockForm *(TfmPatienten *Owner, THostPageControl *Host, QWidget *Panel, int Seite)>;
    static void SetAbrechnungenFabrik(TAbrechnungenFabrik Fabrik);
    QMenu *DiagnosenTherapienMenu() const { return popmnuDiagnosenTherapien; }
    // The patient image a page-tree node shows, -1 without the image module.
    static int ShownImage(const QTreeWidgetItem *Node);
    // The page-tree node under the mouse at the last right-button press.
    QTreeWidgetItem *SelectedNode() const { return FSelectedNode; }

protected:
    void PatientClicked() override;
    void PatientCountChanged() override;
    void DoShowObject(TMessage &Message) override;
    void DoInserted(TMessage &Message) override;
    void DoChanged(TMessage &Message) override;
    void DoDeleted(TMessage &Message) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;
    void SaveShownState(TStdRegistry &Registry) override;
    void LoadShownState(const TStdRegistry &Registry) override;

private:
    void PageClicked(int Seite);
    // Whether the user cannot see the page: the window is shown, another page
    // is in front and none of the page's windows floats.
    bool SeiteVerborgen(int Seite) const;
    // Rebuilds a page left behind while it was out of sight.
    void Nachholen(int Seite);
    void ShowAppointment(int Seite, int EinzelterminID);
    // The icon rule: the patient image for Index, or its billed variant.
    static void SetImage(QTreeWidgetItem *Node, int Index, int ID, int IDTyp);
    void ApplyAppointmentIcon(int Seite, QTreeWidgetItem *Node);
    void ApplyEntryIcon(int Seite, QTreeWidgetItem *Node, bool Beschrieben);
    void ApplyRootIcon(int Seite);
    QTreeWidgetItem *AddAppointment(int Seite, QTreeWidgetItem *Root, const TTerminZeile &Termin);
    QTreeWidgetItem *AddEntry(int Seite, QTreeWidgetItem *TerminNode, int ID, const QString &Beschreibung);
    // Removes the node with its subtree and their index entries.
    void RemoveNode(int Seite, QTreeWidgetItem *Node);
    void AppointmentChanged(const TEinzelterminData &Data);
    void AppointmentDeleted(int EinzelterminID);
    // Reads an interview (page 1) or treatment (page 2) again, adding it under
    // its appointment when it is not shown yet; Select shows it.
    void RefreshEntry(int Seite, int ID, bool Select);
    void EntryDeleted(int Seite, int ID);
    void ShowEntry(int Seite, int ID);
    void BillingItemChanged(const TRechnungspositionsData *Data);
    void RefreshAllIcons();
    void UpdateRoots(const TPatientenData &Data);
    void BuildContextMenus();
    // Opens the module and tells it what to show; nothing when the module is
    // not part of the program.
    void OpenModul(const QMetaObject *Klasse, WPARAM WParam, LPARAM LParam);
    // The accounting module for the patient, else the invoice window.
    void OpenRechnungswesen(int PatientenID);

    TTreeData FTreeData[2];
    TBMTabSet *bmtsBMPatienten = nullptr;
    QAction *tbtnBMPatienten = nullptr;
    QMenu *popmnuSerienbriefe = nullptr;
    QMenu *popmnuPatienten = nullptr;
    QMenu *popmnuDiagnosenTherapien = nullptr;
    QAction *itmPatientenTerminplanung = nullptr;
    QAction *itmPatientenRechnungswesen = nullptr;
    QAction *itmDiagnosenTherapienTerminplanung = nullptr;
    QAction *itmDiagnosenTherapienRechnungswesen = nullptr;
    QTreeWidgetItem *FSelectedNode = nullptr;
};
