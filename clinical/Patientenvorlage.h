#pragma once

#include "clinical/PatientenAbfragen.h"
#include "framework/KeloForms.h"
#include "search/ControlList.h"

#include <QHash>
#include <QPersistentModelIndex>

#include <memory>

class QSplitter;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TDockedControlLists;
class TSearchDialog;
class TSearchEngine;
class TSearchRegion;
class TSrchAVLTrvEdit;
class TfmPatientendaten;

// The patient-tree window: the page "&Patienten" with every patient grouped
// by the first letter of the last name, a search edit below the tree and the
// record window docked beside it. Base of the patient module window and of
// the patient chooser.
class TfmPatientenvorlage : public THostForm
{
    Q_OBJECT
public:
    explicit TfmPatientenvorlage(QWidget *Owner, const QString &DesignCaption = QStringLiteral("Patienten"));
    ~TfmPatientenvorlage() override;

    TfmPatientendaten *GetPatientendaten() const { return FPatientendaten; }
    QTreeWidget *PatientenTree() const { return trvPatienten; }
    QTabWidget *Seiten() const { return pgcForm; }
    int PatientenID() const { return FPatientenID; }
    QTreeWidgetItem *PatientNode(int ID) const { return FIdx.value(ID); }
    QTreeWidgetItem *GroupNode(const QString &Letter) const { return FParentIdx.value(Letter); }
    // Loads the tree again from the database and selects the patient
    // Gewaehlt, or the first one when it is not there (or 0).
    void LoadPatients(int Gewaehlt = 0);
    // Selects the patient's node as a click would; false for an unknown id.
    bool SelectPatient(int ID);
    // Reloads the patients and starts the search afresh; the patient the
    // user chose stays chosen while there.
    void RefreshData() override;

    // What the search knows of one page: the page's tab sheet followed by the
    // windows of that page that float (the search walks them as one region),
    // and the page's navigation tree. Page 0 is "&Patienten".
    struct TPageData
    {
        TControlList ControlList;
        QTreeWidget *TreeView = nullptr;
    };
    // Takes the page data over; it is freed with the window.
    void AddPageData(int Key, TPageData *PageData);
    TPageData *GetPageData(int Key) const;
    TSearchDialog *Suchdialog() const { return FSuchdialog; }
    TSearchEngine *SearchEngine() const { return FSearchEngine; }

protected:
    // The page of a navigation tree with its dock host: a splitter with the
    // tree panel on the left and the host on the right.
    struct TSeite
    {
        QWidget *Tab = nullptr;
        QWidget *Panel = nullptr;
        THostPageControl *Host = nullptr;
    };
    TSeite AddSeite(const QString &TabName, const QString &Caption, const QString &HostName);
    // The patient's id of a node, 0 for a letter group.
    static int NodeID(const QTreeWidgetItem *Node);
    static void SetNodeID(QTreeWidgetItem *Node, int ID);
    // The base image of a patient node (Geschlecht + 3, 2 when unknown).
    static int NodeImage(const QTreeWidgetItem *Node);
    QIcon PatientIcon(int Index) const;
    virtual void PatientClicked();
    void SendHost(WPARAM WParam, LPARAM LParam);

    void DoShowObject(TMessage &Message) override;
    void DoNewObject(TMessage &Message) override;
    void DoInserted(TMessage &Message) override;
    void DoChanged(TMessage &Message) override;
    void DoDeleted(TMessage &Message) override;

    // Adds, moves or renames one patient's node. Without a key the node's
    // place comes from the names given and the postcode it had (the record
    // window announces names while they are typed).
    void PlacePatient(int ID, const QString &Vorname, const QString &Nachname, int Image,
                      const QByteArray &Schluessel = QByteArray());
    void RemovePatient(int ID);
    virtual void PatientCountChanged() {}

    void FreePageData(void *Data) override;
    // A window docked on page Seite: while it floats it belongs to the page's
    // control list, so that the search still walks it.
    void WatchDockForm(TDockForm *Form, int Seite);
    // Docks every floating window of the page back into its own host.
    void RedockPage(int Seite);
    // A search region over a page tree with the tree as field "Übersicht".
    TSearchRegion *AddTreeRegion(const QString &Caption, int Seite);

    std::unique_ptr<TPatientenAbfragen> FAbfragen;
    QTabWidget *pgcForm = nullptr;
    QTreeWidget *trvPatienten = nullptr;
    TSrchAVLTrvEdit *FSuche = nullptr;
    TfmPatientendaten *FPatientendaten = nullptr;
    int FPatientenID = 0;
    TSearchEngine *FSearchEngine = nullptr;
    TSearchDialog *FSuchdialog = nullptr;

private:
    // The search dialog's walk: the region's page in front, each node of the
    // region's tree chosen while its docked windows are searched, and after
    // a walk that found nothing the node the user was at.
    QTreeWidget *SearchTree() const;
    void SearchBegins();
    void SearchEntersNode(QTreeWidgetItem *Node);
    void SearchEnds();
    void ChooseSearchNode(QTreeWidget *Tree, QTreeWidgetItem *Node);

    QTreeWidgetItem *Group(const QString &Letter);
    // Puts the node with its key among the group's children at its place in
    // the order.
    void InsertSorted(QTreeWidgetItem *Group, QTreeWidgetItem *Node, const QByteArray &Schluessel);
    void trvPatientenClick();

    QHash<int, QTreeWidgetItem *> FIdx;
    QHash<QString, QTreeWidgetItem *> FParentIdx;
    QHash<TDockForm *, int> FDockSeiten;
    TDockedControlLists *FDockedLists = nullptr;
    bool FSearchFound = false;
    bool FSearchTreeEntered = false;
    QPersistentModelIndex FNodeBeforeSearch;
};
