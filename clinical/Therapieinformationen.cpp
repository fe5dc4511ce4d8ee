/*
 * The therapy window: it extends the appointment-record window with an acupuncture page listing
 * the points of the current treatment, each with its needling method. LiesPunkte reads the stored
 * points into FPunkte whenever the record changes. BaueBaum turns FPunkte into the tree only while
 * the acupuncture tab is shown, and FGeladen marks whether the tree is current. Every change of
 * the point set, whether from the catalog dialog or from a drop, goes through SetPunkte, which
 * rewrites the treatment's rows in one transaction and then rebuilds. SetMethode updates the
 * method of a single row.
 */
#include "clinical/Therapieinformationen.h"

#include "clinical/Berichte.h"
#include "core/ADODaten.h"
#include "core/ADOConnection.h"
#include "core/ADOQuery.h"
#include "core/DatabaseError.h"
#include "core/KeloMessages.h"
#include "core/MessageDialog.h"
#include "framework/Bilder.h"
#include "framework/KeloTCMControls.h"
#include "framework/KeloVarAVLTree.h"
#include "knowledge/Katalog.h"

#include <QActionGroup>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QSplitter>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Catalog set through SetPunktkatalog; while it is null, Katalog falls back to the catalog
// window's point catalog. Being file-scope, it applies to every therapy window.
TCatalogSource *GPunktkatalog = nullptr;
// PunktRole holds the stored point ID on each node that BaueBaum builds from FPunkte; StatusRole
// holds the method the node shows, which MenueZeigen reads back.
constexpr int PunktRole = Qt::UserRole + 41;
constexpr int StatusRole = Qt::UserRole + 42;

// Only 1 to 3 are stored as a method; every other status, neutral 0 included, is written as a null
// value, e.g. StatusWert(0) and StatusWert(7) both give NULL.
QVariant StatusWert(int Status) { return Status >= 1 && Status <= 3 ? QVariant(Status) : QVariant(); }

} // namespace

const TEintragsArt &TfmTherapieinformationen::Behandlungsart()
{
    // Built once on the first call and shared by all therapy windows; the values are positional
    // and must follow the field order of TEintragsArt, so the empty Neufrage leaves the numbered
    // question to be asked before a drop.
    static const TEintragsArt Art{QStringLiteral("Behandlungen"),
                                  QStringLiteral("BehandlungsID"),
                                  QStringLiteral("Informationen"),
                                  QStringLiteral("Information"),
                                  QStringLiteral("Behandlungsinformationen"),
                                  2,
                                  MK_THERAPIETERMIN,
                                  MK_BEHANDLUNG,
                                  MK_BEHANDLUNGSDATA,
                                  MK_BEHANDLUNGSINFO,
                                  18,
                                  2,
                                  QStringLiteral("Therapie"),
                                  QStringLiteral("Therapie des Patienten drucken"),
                                  &TdmBerichte::ExecuteTherapie,
                                  68,
                                  QString(),
                                  {QStringLiteral("Vorheriger Therapietermin"), QStringLiteral("Nächster Therapietermin"),
                                   QStringLiteral("Therapietermin einfügen"), QStringLiteral("Therapietermin löschen")},
                                  {QStringLiteral("Vorherige Information"), QStringLiteral("Nächste Information"),
                                   QStringLiteral("Information einfügen"), QStringLiteral("Information löschen")},
                                  9,
                                  94,
                                  91};
    return Art;
}

// The '&' marks the menu accelerator; any status outside 1 to 3 reads as neutral.
QString TfmTherapieinformationen::Methodentext(int Status)
{
    switch (Status) {
    case 1: return QStringLiteral("&Sedieren");
    case 2: return QStringLiteral("&Tonisieren");
    case 3: return QStringLiteral("&Moxibustieren");
    default: return QStringLiteral("&Neutral behandeln");
    }
}

void TfmTherapieinformationen::SetPunktkatalog(TCatalogSource *Katalog) { GPunktkatalog = Katalog; }

TfmTherapieinformationen::TfmTherapieinformationen(QWidget *Owner, THostPageControl *DockHost, QWidget *ControlPanel)
    : TTermineintragsfenster(Owner, QStringLiteral("Therapie"), Behandlungsart(), DockHost, ControlPanel)
{
    setObjectName(QStringLiteral("fmTherapieinformationen"));
    Tabs()->setObjectName(QStringLiteral("tabsTherapieinformationen"));
    Tabs()->setToolTip(QStringLiteral("Register zur Therapie"));
    Tabs()->setTabText(TabInformationen, QStringLiteral("Informationen"));

    // The second tab, after the base's rubric-text page; TabAkupunktur must match this position.
    QWidget *Akupunktur = AddPage(QStringLiteral("Akupunktur"), QStringLiteral("pnltabsAkupunktur"));
    FKatalogButton = AddKatalogButton(Akupunktur, QStringLiteral("tbtnLKAkupunkturKatalog"),
                                      QStringLiteral("Akupunktur-Katalog"));
    // Placed in the tool bar that AddKatalogButton made; the cast relies on the catalog button's
    // parent being that QToolBar.
    FTafelnButton = new QToolButton(FKatalogButton->parentWidget());
    FTafelnButton->setObjectName(QStringLiteral("tbtnAkupunkturpunkttafeln"));
    FTafelnButton->setText(QStringLiteral("Akupunkturtafeln"));
    FTafelnButton->setToolTip(QStringLiteral("Akupunkturtafeln der Akupunkturpunkte zum Therapietermin"));
    FTafelnButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    static_cast<QToolBar *>(FKatalogButton->parentWidget())->addWidget(FTafelnButton);
    auto *Teiler = new QSplitter(Qt::Vertical, Akupunktur);
    Teiler->setObjectName(QStringLiteral("splAkupunktur"));
    FTree = new TAkupunkturTree(Teiler);
    FTree->setObjectName(QStringLiteral("trvAkupunkturpunkte"));
    FTree->SetIndexBase(9);
    FTree->setColumnCount(1);
    // The needling method is the sign in front of the point (state images:
    // 0 neutral, 1 sedate, 2 tonify, 3 moxibustion).
    if (TBilderModule *Bilder = BilderModule()) {
        FTree->SetImageList(&Bilder->ViewImages());
        FTree->SetStateImageList(&Bilder->ViewStateImages());
    }
    Teiler->addWidget(FTree);
    Akupunktur->layout()->addWidget(Teiler);
    // Maps catalog IDs to nodes of FTree; PunktNode looks nodes up here, and the catalog dialog
    // receives it to preselect the stored points.
    FIdx = std::make_unique<TTreeIndex>(FTree);

    // The point information belongs to the acupuncture windows: it comes
    // through the registry and docks here; without one the area stays away.
    auto *Host = new QWidget(Teiler);
    Host->setObjectName(QStringLiteral("pnlHostAkupunktur"));
    auto *HostLayout = new QVBoxLayout(Host);
    HostLayout->setContentsMargins(0, 0, 0, 0);
    Teiler->addWidget(Host);
    // May return null when no point-information window is registered; then the host panel is
    // hidden and clicks on points do nothing.
    FPunktinformationen = CreateCatalogWindow(CW_PUNKTINFORMATIONEN, this);
    if (FPunktinformationen) {
        FPunktinformationen->setParent(Host, Qt::Widget);
        HostLayout->addWidget(FPunktinformationen);
        FPunktinformationen->show();
        Teiler->setStretchFactor(0, 1);
        Teiler->setStretchFactor(1, 1);
    } else {
        Host->hide();
    }
    connect(FTree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *Node) { trvAkupunkturpunkteClick(Node); });
    // Focus on the tree makes the records the navigator's target, and AblageZiel lets the tree
    // take drops.
    BeobachteFokus(FTree);
    AblageZiel(FTree);

    QMenu *Menu = FTree->PopupMenu();
    Menu->addSeparator();
    auto *Gruppe = new QActionGroup(Menu);
    // The order 1, 2, 3, 0 makes FMethoden[I] hold status I+1 for the first three items, which
    // MenueZeigen relies on when it checks an item.
    for (int Status : {1, 2, 3, 0}) {
        QAction *Item = Menu->addAction(Methodentext(Status));
        Item->setCheckable(true);
        Gruppe->addAction(Item);
        FMethoden.push_back(Item);
        // Acts on the active node's stored point ID; a node without PunktRole gives 0, and
        // SetMethode rejects it.
        connect(Item, &QAction::triggered, this, [this, Status] {
            if (QTreeWidgetItem *Node = FTree->ActiveNode())
                SetMethode(Node->data(0, PunktRole).toInt(), Status);
        });
    }
    // The enabled and check states are recomputed each time the menu opens, because the active
    // node may have changed.
    connect(Menu, &QMenu::aboutToShow, this, &TfmTherapieinformationen::MenueZeigen);
    connect(FKatalogButton, &QToolButton::clicked, this, [this] { tbtnLKAkupunkturKatalogClick(); });
    connect(FTafelnButton, &QToolButton::clicked, this, [this] { tbtnAkupunkturpunkttafelnClick(); });

    AddSearchItem(LoadResourceText(39), Tabs(), Tabs(), TabInformationen);
    AddSearchItem(LoadResourceText(2), FTree, Tabs(), TabAkupunktur);
    FinishCreation();
    // Loads the points and sets the button states for the window's starting state.
    EintragGewechselt();
}

TfmTherapieinformationen::~TfmTherapieinformationen()
{
    // The index is emptied before the tree is cleared, so it keeps no pointers to freed nodes.
    FIdx->Clear();
    FTree->ClearTree();
}

TCatalogSource *TfmTherapieinformationen::Katalog() const
{
    return Katalogquelle(GPunktkatalog, int(TCatalogState::csAkupunkturpunkte));
}

// The points come sorted by PunktID, the order SetPunkte also keeps; without a record, or on a
// database error, the list stays empty rather than partly filled.
void TfmTherapieinformationen::LiesPunkte()
{
    FPunkte.clear();
    if (EintragID() <= 0)
        return;
    try {
        TADOQuery Q(Praxis());
        Q.SetSQL(QStringLiteral("SELECT PunktID, Status FROM Behandlungspunkte "
                                "WHERE Behandlungspunkte.BehandlungsID=:BehandlungsID ORDER BY PunktID"));
        Q.ParamByName("BehandlungsID").SetValue(EintragID());
        Q.Open();
        for (; !Q.Eof(); Q.Next())
            FPunkte.push_back({Q.Fields(0)->AsInteger(), Q.Fields(1)->AsInteger()});
    } catch (const EDatabaseError &) {
        FPunkte.clear();
    }
}

void TfmTherapieinformationen::EintragGewechselt()
{
    LiesPunkte();
    // The tree is only marked stale here; it is rebuilt at once when its tab is visible, otherwise
    // TabGewechselt rebuilds it when the tab is shown.
    FGeladen = false;
    // Choosing points needs shown records and a known patient, since SetPunkte may have to make
    // the record first.
    FKatalogButton->setEnabled(Offen() && PatientenID() > 0);
    if (CurrentTab() == TabAkupunktur)
        BaueBaum();
    ZeigeTafelnButton();
}

void TfmTherapieinformationen::ZeigeTafelnButton()
{
    // The tables need at least one stored point and a registered table window to open.
    FTafelnButton->setEnabled(!FPunkte.empty() && CatalogWindowRegistered(MK_AKUPUNKTURTAFELDATA));
}

void TfmTherapieinformationen::TabGewechselt(int Index)
{
    if (Index == TabAkupunktur && !FGeladen)
        BaueBaum();
}

void TfmTherapieinformationen::RefreshData()
{
    // Rereads the description's pick list, then rebuilds the tree so catalog changes show,
    // deferring the rebuild while the tab is hidden.
    LadeAuswahlliste();
    FGeladen = false;
    if (CurrentTab() == TabAkupunktur)
        BaueBaum();
}

void TfmTherapieinformationen::ZeigeMethode(QTreeWidgetItem *Node, int Status)
{
    const bool Methode = Status >= 1 && Status <= 3;
    // A method is shown with state image 1 to 3, and anything else with image 0; the tooltip drops
    // the accelerator, e.g. "&Tonisieren" becomes "Tonisieren".
    Node->setData(0, StatusRole, Methode ? Status : Neutral);
    FTree->SetNodeState(Node, Methode ? Status : 0);
    Node->setToolTip(0, Methode ? QString(Methodentext(Status)).remove(QLatin1Char('&')) : QStringLiteral("Neutral behandeln"));
}

QTreeWidgetItem *TfmTherapieinformationen::PunktNode(int PunktID) const
{
    // Catalog nodes are found through the index; the scan of the top level finds the unknown
    // entries that AddUnbekannt places there. Deeper nodes that are not indexed are not searched.
    if (QTreeWidgetItem *Node = FIdx->GetTreeNode(PunktID))
        return Node;
    for (int I = 0; I < FTree->topLevelItemCount(); ++I)
        if (FTree->topLevelItem(I)->data(0, PunktRole).toInt() == PunktID)
            return FTree->topLevelItem(I);
    return nullptr;
}

void TfmTherapieinformationen::BaueBaum()
{
    FIdx->Clear();
    FTree->ClearTree();
    TCatalogSource *K = Katalog();
    // Waits for the catalog to finish loading, so that stored IDs are not wrongly shown as
    // unknown.
    if (K)
        K->WaitFor();
    for (const TTherapiepunkt &P : FPunkte) {
        // Each stored point is copied from the catalog with its path, or becomes an unknown entry;
        // PunktRole and the method go on the node that is returned.
        if (QTreeWidgetItem *Copy = ZeigeKatalogEintrag(K, *FIdx, FTree, P.PunktID)) {
            Copy->setData(0, PunktRole, P.PunktID);
            ZeigeMethode(Copy, P.Status);
        }
    }
    FTree->SortNodes();
    FTree->expandAll();
    // The first top-level node becomes current so the tree has a selection after each rebuild.
    if (FTree->topLevelItemCount() > 0)
        FTree->setCurrentItem(FTree->topLevelItem(0));
    FGeladen = true;
}

bool TfmTherapieinformationen::SetPunkte(const std::vector<int> &IDs)
{
    // SichereEintrag may make the record, and an appointment, before any point can be stored.
    if (!Offen() || !SichereEintrag())
        return false;
    std::vector<TTherapiepunkt> Neu;
    // Duplicates are dropped, keeping the first occurrence, and known points keep their method
    // while new ones start neutral. E.g. FPunkte {(5,2),(9,0)} with IDs {9,5,5,12} gives
    // {(9,0),(5,2),(12,0)}.
    for (int ID : IDs) {
        if (std::any_of(Neu.begin(), Neu.end(), [ID](const TTherapiepunkt &P) { return P.PunktID == ID; }))
            continue;
        const auto Alt = std::find_if(FPunkte.begin(), FPunkte.end(),
                                      [ID](const TTherapiepunkt &P) { return P.PunktID == ID; });
        Neu.push_back({ID, Alt == FPunkte.end() ? 0 : Alt->Status});
    }
    TADOConnection *C = Praxis();
    try {
        // All rows of the treatment are replaced in one transaction; on failure the rollback
        // leaves the stored rows and FPunkte as they were, and the error is shown.
        C->BeginTrans();
        TADOQuery Del(C);
        Del.SetSQL(QStringLiteral("DELETE FROM Behandlungspunkte WHERE Behandlungspunkte.BehandlungsID = :BehandlungsID"));
        Del.ParamByName("BehandlungsID").SetValue(EintragID());
        Del.ExecSQL();
        TADOQuery Ins(C);
        Ins.SetSQL(QStringLiteral("INSERT INTO Behandlungspunkte (BehandlungsID, PunktID, Status) "
                                  "SELECT :BehandlungsID, :PunktID, :Status"));
        for (const TTherapiepunkt &P : Neu) {
            Ins.ParamByName("BehandlungsID").SetValue(EintragID());
            Ins.ParamByName("PunktID").SetValue(P.PunktID);
            Ins.ParamByName("Status").SetValue(StatusWert(P.Status));
            Ins.ExecSQL();
        }
        C->CommitTrans();
    } catch (const EDatabaseError &E) {
        if (C->InTransaction())
            C->RollbackTrans();
        MessageDialog(QStringLiteral("Die Punkte konnten nicht gespeichert werden:\n%1").arg(QString::fromUtf8(E.what())),
                      mtError, mbOK, 0);
        return false;
    }
    // Sorted by PunktID to match what LiesPunkte would read back, e.g. {(9,0),(5,2),(12,0)}
    // becomes {(5,2),(9,0),(12,0)}.
    std::sort(Neu.begin(), Neu.end(), [](const auto &A, const auto &B) { return A.PunktID < B.PunktID; });
    FPunkte = Neu;
    FGeladen = false;
    if (CurrentTab() == TabAkupunktur)
        BaueBaum();
    ZeigeTafelnButton();
    // Other windows learn of the changed treatment only after the commit.
    MeldeGeaendert();
    return true;
}

bool TfmTherapieinformationen::SetMethode(int PunktID, int Status)
{
    const auto It = std::find_if(FPunkte.begin(), FPunkte.end(),
                                 [PunktID](const TTherapiepunkt &P) { return P.PunktID == PunktID; });
    // Only a point already stored for the current record can get a method.
    if (EintragID() <= 0 || It == FPunkte.end())
        return false;
    try {
        TADOQuery Q(Praxis());
        Q.SetSQL(QStringLiteral("UPDATE Behandlungspunkte SET Behandlungspunkte.Status=:Status WHERE "
                                "Behandlungspunkte.BehandlungsID=:BehandlungsID and Behandlungspunkte.PunktID=:PunktID"));
        Q.ParamByName("Status").SetValue(StatusWert(Status));
        Q.ParamByName("BehandlungsID").SetValue(EintragID());
        Q.ParamByName("PunktID").SetValue(PunktID);
        Q.ExecSQL();
    } catch (const EDatabaseError &E) {
        MessageDialog(QStringLiteral("Die Methode konnte nicht gespeichert werden:\n%1").arg(QString::fromUtf8(E.what())),
                      mtError, mbOK, 0);
        return false;
    }
    // The in-memory status is normalised the same way StatusWert normalises the stored value, so 7
    // is kept as 0.
    It->Status = Status >= 1 && Status <= 3 ? Status : 0;
    if (QTreeWidgetItem *Node = PunktNode(PunktID))
        ZeigeMethode(Node, It->Status);
    return true;
}

void TfmTherapieinformationen::MenueZeigen()
{
    QTreeWidgetItem *Node = FTree->ActiveNode();
    const int PunktID = Node ? Node->data(0, PunktRole).toInt() : 0;
    // Method items are enabled only for a node that carries a point ID while a record exists.
    const bool Punkt = PunktID > 0 && EintragID() > 0;
    const int Bild = Punkt ? Node->data(0, StatusRole).toInt() : 0;
    for (int I = 0; I < int(FMethoden.size()); ++I) {
        FMethoden[I]->setEnabled(Punkt);
        FMethoden[I]->setChecked(Punkt && Bild == I + 1);
    }
}

int TfmTherapieinformationen::tbtnLKAkupunkturKatalogClick()
{
    TfmKatalog *Fenster = TfmKatalog::Instance();
    if (!Fenster || !Offen())
        return 0;
    // Rebuilds a stale tree first so FIdx reflects the stored points that the dialog preselects.
    if (!FGeladen)
        BaueBaum();
    const int Result = Fenster->ShowModal(TCatalogState::csAkupunkturpunkte, FIdx.get());
    if (Result == QDialog::Accepted) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        // A temporary tree is used only to read the chosen IDs in tree order; it is emptied before
        // it goes out of scope.
        QTreeWidget Ziel;
        TTreeIndex ZielIdx(&Ziel);
        Fenster->BuildTreeFromSelection(TCatalogState::csAkupunkturpunkte, ZielIdx,
                                        &Fenster->GetSelection(TCatalogState::csAkupunkturpunkte));
        const std::vector<int> Gewaehlt = KatalogIDs(&Ziel);
        ZielIdx.Clear();
        Ziel.clear();
        std::vector<int> Gespeichert;
        for (const TTherapiepunkt &P : FPunkte)
            Gespeichert.push_back(P.PunktID);
        // Stored IDs the catalog no longer holds are appended back, since the dialog could not
        // offer them for deselection.
        SetPunkte(MitUnbekannten(Gewaehlt, Gespeichert, Katalog()));
        QGuiApplication::restoreOverrideCursor();
    }
    // The selection is cleared whether or not the dialog was accepted, so it does not carry over
    // to the next use; the result is 0 when no window was opened.
    Fenster->ClearSelection(TCatalogState::csAkupunkturpunkte);
    return Result;
}

// Runs inside the base's delete transaction; errors are not caught here, so they reach the caller,
// which can roll back the whole delete.
void TfmTherapieinformationen::LoescheDetails(TADOConnection &C, int EintragID)
{
    TADOQuery Q(&C);
    Q.SetSQL(QStringLiteral("DELETE FROM Behandlungspunkte WHERE Behandlungspunkte.BehandlungsID = :BehandlungsID"));
    Q.ParamByName("BehandlungsID").SetValue(EintragID);
    Q.ExecSQL();
}

bool TfmTherapieinformationen::PunktDragOver(QObject *Source) const
{
    // Accepts only a drag from a point tree whose current node is a catalog item with a positive
    // ID not yet stored.
    auto *Baum = qobject_cast<TAkupunkturTree *>(Source);
    if (!Baum || !Offen() || PatientenID() <= 0)
        return false;
    const TCatalogNodeData *Record = CatalogRecord(Baum->currentItem());
    if (!Record || !Record->IsItem || Record->ID <= 0)
        return false;
    const int ID = Record->ID;
    return std::none_of(FPunkte.begin(), FPunkte.end(), [ID](const TTherapiepunkt &P) { return P.PunktID == ID; });
}

bool TfmTherapieinformationen::PunktDragDrop(QObject *Source)
{
    if (!PunktDragOver(Source))
        return false;
    const int ID = CatalogRecord(static_cast<TAkupunkturTree *>(Source)->currentItem())->ID;
    TCatalogSource *K = Katalog();
    // Also requires the catalog to hold the point, so that a drop never stores an unknown ID.
    if (!K || !K->CatalogNode(ID))
        return false;
    // May ask before making a record; declining cancels the drop.
    if (!SichereEintragFuerAblage())
        return false;
    std::vector<int> IDs;
    for (const TTherapiepunkt &P : FPunkte)
        IDs.push_back(P.PunktID);
    IDs.push_back(ID);
    if (!SetPunkte(IDs))
        return false;
    // The new node exists only when the tree was rebuilt, which happens only while the acupuncture
    // tab is shown.
    if (CurrentTab() == TabAkupunktur)
        if (QTreeWidgetItem *Node = PunktNode(ID)) {
            FTree->setCurrentItem(Node);
            FTree->scrollToItem(Node);
        }
    return true;
}

bool TfmTherapieinformationen::tbtnAkupunkturpunkttafelnClick()
{
    if (FPunkte.empty())
        return false;
    if (!FGeladen)
        BaueBaum();
    TAkupunkturtafelData Data;
    Data.ID = 0;
    Data.Context = QStringLiteral("Therapierte Punkte");
    Data.Tafel = TAkupunkturtafelTyp::atAuswahlPunkte;
    // The IDs are taken from the tree, so unknown entries are not sent, and every sent point is
    // also highlighted.
    for (int ID : KatalogIDs(FTree))
        Data.Auswahl << ID;
    Data.Hervorgehoben = Data.Auswahl;
    if (TADODatenModule *Daten = ADODatenModule(); Daten && PatientenID() > 0)
        Data.Patient = Daten->PatientName(PatientenID());
    return OpenCatalogWindow(this, MK_AKUPUNKTURTAFELDATA, RecordParam(&Data)) != nullptr;
}

void TfmTherapieinformationen::trvAkupunkturpunkteClick(QTreeWidgetItem *Node)
{
    const TCatalogNodeData *Record = CatalogRecord(Node);
    // Nothing is sent for a node without a catalog record, or when no information window was
    // docked.
    if (!Record || Record->ID <= 0 || !FPunktinformationen)
        return;
    TInformationenData Data;
    Data.ID = Record->ID;
    Data.Context = Node->text(0);
    // Sent synchronously with the node's text as context, so Data stays valid for the whole call.
    SendMessage(FPunktinformationen, WM_DATAMESSAGE, MakeWParam(MK_INFORMATIONENDATA, MA_SHOW), RecordParam(&Data));
}

bool TfmTherapieinformationen::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == FTree && Event->type() == QEvent::KeyPress) {
        const int Taste = static_cast<QKeyEvent *>(Event)->key();
        // Return and Space show the point as a click does.
        if (Taste == Qt::Key_Return || Taste == Qt::Key_Enter || Taste == Qt::Key_Space) {
            trvAkupunkturpunkteClick(FTree->currentItem());
            return true;
        }
    }
    return TTermineintragsfenster::eventFilter(Watched, Event);
}
