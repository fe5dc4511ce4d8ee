/*
 * Adds two pages to the patient window, diagnoses (page 1) and therapies (page 2). Each page holds
 * a tree with the patient as root, appointments on level 1 and interviews or treatments on level
 * 2. FTreeData[Seite - 1] keeps each page's tree, the maps from record ids to nodes, the selected
 * ids and the Veraltet flag. Choosing a patient rebuilds the pages in sight and marks the others
 * stale; Nachholen rebuilds a stale page before it is used, and PageClicked sends the selected ids
 * to the page's dock host. Broadcast messages (DoChanged, DoInserted, DoDeleted) patch single
 * nodes in place. Module classes and the billing factory are registered once through static
 * setters and shared by every window.
 */
#include "clinical/Patienten.h"

#include "clinical/Befundinformationen.h"
#include "clinical/Briefdatenquelle.h"
#include "clinical/Symptomverlauf.h"
#include "clinical/Therapieinformationen.h"
#include "core/Benutzer.h"
#include "core/ADOConnection.h"
#include "core/ADODaten.h"
#include "core/ADOQuery.h"
#include "core/ComponentNames.h"
#include "core/DatenHelfer.h"
#include "core/StdRegistry.h"
#include "framework/BMTabSet.h"
#include "framework/Bilder.h"
#include "framework/KeloTCMControls.h"
#include "search/SearchDialog.h"
#include "search/SearchDialogForm.h"
#include "search/SearchEngine.h"

#include <QDate>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMenu>
#include <QToolButton>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// On the root the patient id, on level 1 the appointment id, on level 2 the interview or treatment
// id.
constexpr int IDRole = Qt::UserRole + 1;
constexpr int DateRole = Qt::UserRole + 3;  // appointment nodes: the begin date
constexpr int ShownImageRole = Qt::UserRole + 4;  // the patient image the node shows

// Null until SetModulKlassen is called; the menu items that open a module are disabled while their
// class is null.
const QMetaObject *&TerminplanungKlasse()
{
    static const QMetaObject *Klasse = nullptr;
    return Klasse;
}

// Empty until SetAbrechnungenFabrik is called; the pages are then built without billing windows.
TfmPatienten::TAbrechnungenFabrik &AbrechnungenFabrik()
{
    static TfmPatienten::TAbrechnungenFabrik Fabrik;
    return Fabrik;
}

const QMetaObject *&RechnungswesenKlasse()
{
    static const QMetaObject *Klasse = nullptr;
    return Klasse;
}

bool RechnungswesenVorhanden()
{
    return RechnungswesenKlasse() != nullptr;
}

// A node counts as within itself, so removing the current node itself also counts.
bool Within(const QTreeWidgetItem *Node, const QTreeWidgetItem *Ancestor)
{
    for (; Node; Node = Node->parent())
        if (Node == Ancestor)
            return true;
    return false;
}

int ItemID(const QTreeWidgetItem *Node)
{
    return Node ? Node->data(0, IDRole).toInt() : 0;
}

// Counts the parents: root 0, appointment 1, entry 2.
int Level(const QTreeWidgetItem *Node)
{
    int L = 0;
    for (; Node && Node->parent(); Node = Node->parent())
        ++L;
    return L;
}

} // namespace

TfmPatienten::TfmPatienten(QWidget *Owner, const QString &SettingsFile)
    : TfmPatientenvorlage(Owner, QStringLiteral("Patienten"))
{
    setObjectName(QStringLiteral("fmPatienten"));
    // Read once: the pages keep the rights of the moment the window was built.
    const bool Klinisch = Benutzer::Darf(Benutzer::TRecht::KlinischeDaten);
    const struct
    {
        const char *Tab, *Caption, *Host, *Tree;
        int TerminKey, EintragKey;
    } Seiten[2] = {
        {"tabsDiagnosen", "&Diagnosen", "Diagnosen_1", "trvDiagnosen", MK_DIAGNOSETERMIN, MK_BEFRAGUNG},
        {"tabsTherapien", "&Therapien", "Therapien_1", "trvTherapien", MK_THERAPIETERMIN, MK_BEHANDLUNG},
    };
    // K runs from 0 and indexes FTreeData; the page number used everywhere else is K + 1.
    for (int K = 0; K < 2; ++K) {
        const TSeite Seite = AddSeite(QString::fromLatin1(Seiten[K].Tab), QString::fromUtf8(Seiten[K].Caption),
                                      QString::fromLatin1(Seiten[K].Host));
        TTreeData &Data = FTreeData[K];
        Data.Tab = Seite.Tab;
        Data.Host = Seite.Host;
        Data.TerminKey = Seiten[K].TerminKey;
        Data.EintragKey = Seiten[K].EintragKey;
        Data.Tree = new QTreeWidget(Seite.Panel);
        Data.Tree->setObjectName(QString::fromLatin1(Seiten[K].Tree));
        Data.Tree->setHeaderHidden(true);
        Seite.Panel->layout()->addWidget(Data.Tree);
        // A click and keyboard activation both announce the selection to the page's host.
        connect(Data.Tree, &QTreeWidget::itemClicked, this, [this, K] { PageClicked(K + 1); });
        connect(Data.Tree, &QTreeWidget::itemActivated, this, [this, K] { PageClicked(K + 1); });
        // The viewport filter records the node under a right click (eventFilter) for the page's
        // context menu.
        Data.Tree->viewport()->installEventFilter(this);
        // A role without clinical data keeps the pages out of sight: their
        // trees list the interviews and treatments, their windows the findings.
        if (!Klinisch) {
            pgcForm->setTabEnabled(pgcForm->indexOf(Seite.Tab), false);
            pgcForm->setTabVisible(pgcForm->indexOf(Seite.Tab), false);
        } else if (K == 0) {
            // The page's windows missed the first patient announcement, which
            // came before the page existed.
            auto *Befund = new TfmBefundinformationen(this, Data.Host, Seite.Panel);
            Befund->SetPatient(FPatientenID);
            auto *Verlauf = new TfmSymptomverlauf(this, Data.Host, Seite.Panel);
            Verlauf->SetPatient(FPatientenID);
        } else {
            auto *Therapie = new TfmTherapieinformationen(this, Data.Host, Seite.Panel);
            Therapie->SetPatient(FPatientenID);
        }
        // The factory may return null; a window it does make is told the current patient at once.
        if (AbrechnungenFabrik())
            if (TDockForm *Abrechnung = AbrechnungenFabrik()(this, Data.Host, Seite.Panel, K + 1))
                SendMessage(Abrechnung, WM_DATAMESSAGE, MakeWParam(MK_PATIENT, MA_SHOW), FPatientenID);
        auto *PageData = new TPageData;
        PageData->ControlList.Add(Seite.Tab);
        PageData->TreeView = Data.Tree;
        AddPageData(K + 1, PageData);
    }
    // The billing windows of both pages are searched over their page's tree
    // until they dock here themselves.
    AddTreeRegion(LoadResourceText(23), 1);
    AddTreeRegion(LoadResourceText(22), 1);
    AddTreeRegion(LoadResourceText(111), 2);
    AddTreeRegion(LoadResourceText(109), 2);
    BuildContextMenus();

    auto *Leiste = new QWidget(this);
    Leiste->setObjectName(QStringLiteral("pnlBMPatienten"));
    auto *LeisteLayout = new QHBoxLayout(Leiste);
    LeisteLayout->setContentsMargins(2, 0, 2, 0);
    auto *Tools = new QToolBar(Leiste);
    Tools->setObjectName(QStringLiteral("tbBMPatienten"));
    tbtnBMPatienten = Tools->addAction(QStringLiteral("Lesezeichen"));
    tbtnBMPatienten->setObjectName(QStringLiteral("tbtnBMPatienten"));
    tbtnBMPatienten->setToolTip(QStringLiteral("Lesezeichen setzen"));
    connect(tbtnBMPatienten, &QAction::triggered, this, &TfmPatienten::tbtnBMPatientenClick);
    LeisteLayout->addWidget(Tools);
    bmtsBMPatienten = new TBMTabSet(Leiste);
    bmtsBMPatienten->setObjectName(QStringLiteral("bmtsBMPatienten"));
    bmtsBMPatienten->SetRegistryKey(QStringLiteral("Patienten"));
    bmtsBMPatienten->SetSettingsFile(SettingsFile);
    // A bookmark's caption is the patient node's text; when the patient is no longer in the tree,
    // the tab is cancelled.
    bmtsBMPatienten->OnGetTab = [this](TBMTabSet *, int Key, QString &Tab, bool &Cancel) {
        if (QTreeWidgetItem *Node = PatientNode(Key))
            Tab = Node->text(0);
        else
            Cancel = true;
    };
    // Key 0 and the patient already shown are ignored, so re-selecting a tab reloads nothing.
    connect(bmtsBMPatienten, &TBMTabSet::TabSelected, this, [this](int Index) {
        const int Key = bmtsBMPatienten->Key(Index);
        if (Key > 0 && Key != FPatientenID)
            SelectPatient(Key);
    });
    LeisteLayout->addWidget(bmtsBMPatienten, 1);

    // Serial letters: one item per letter kind of the options.
    auto *Word = new QToolButton(Leiste);
    Word->setObjectName(QStringLiteral("tbtnWord"));
    Word->setText(QStringLiteral("Serienbriefe"));
    Word->setToolTip(QStringLiteral("Alle Patienten mit MS Word veröffentlichen"));
    Word->setPopupMode(QToolButton::InstantPopup);
    popmnuSerienbriefe = new QMenu(Word);
    popmnuSerienbriefe->setObjectName(QStringLiteral("popmnuSerienbriefe"));
    Word->setMenu(popmnuSerienbriefe);
    // The menu is filled once, at construction; without a connection it stays empty.
    if (TADODatenModule *Daten = ADODatenModule(); Daten && Daten->ADOCKeloDaten().Connected())
        if (TADOQuery *Arten = Daten->Query(QStringLiteral("Serienbriefe"))) {
            Arten->Open();
            for (Arten->First(); !Arten->Eof(); Arten->Next()) {
                const QString Name = Arten->FieldByName(QStringLiteral("Name"))->AsString();
                const int OptionsID = Arten->FieldByName(QStringLiteral("OptionsID"))->AsInteger();
                QAction *Item = popmnuSerienbriefe->addAction(Name);
                Item->setObjectName(ComponentTexts::ValidComponentName(Name));
                // Each item carries its own options id. An empty main document (the user
                // cancelled) stops the letter, and without a written source nothing is merged.
                connect(Item, &QAction::triggered, this, [this, OptionsID] {
                    const QString Hauptdokument = Patientenbriefe::MainDocument(this, OptionsID);
                    if (Hauptdokument.isEmpty())
                        return;
                    const QString Quelle = SerienbriefDaten(Hauptdokument);
                    if (!Quelle.isEmpty())
                        Patientenbriefe::Merge(Hauptdokument);
                });
            }
            Arten->Close();
        }
    // Checked each time the menu opens: without patients in the tree, every item is disabled.
    connect(popmnuSerienbriefe, &QMenu::aboutToShow, this, [this] {
        for (QAction *Item : popmnuSerienbriefe->actions())
            Item->setEnabled(trvPatienten->topLevelItemCount() > 0);
    });
    LeisteLayout->addWidget(Word);
    layout()->addWidget(Leiste);

    // A page left behind while another was in front catches up as it comes
    // to the front, before the user sees it.
    connect(pgcForm, &QTabWidget::currentChanged, this, [this] {
        for (int K = 1; K <= 2; ++K)
            if (FTreeData[K - 1].Tab && pgcForm->currentWidget() == FTreeData[K - 1].Tab)
                Nachholen(K);
    });

    // Tab visibility is set before the first patient is shown; PatientClicked runs only when the
    // base class has already chosen a patient.
    PatientCountChanged();
    bmtsBMPatienten->SetTabs();
    if (FPatientenID > 0)
        PatientClicked();
    FinishCreation();
}

// Both accessors rebuild a stale page first, so a caller never sees the previous patient's nodes.
const TfmPatienten::TTreeData &TfmPatienten::TreeData(int Seite)
{
    Nachholen(Seite);
    return FTreeData[Seite - 1];
}

QTreeWidget *TfmPatienten::SeitenTree(int Seite)
{
    Nachholen(Seite);
    return FTreeData[Seite - 1].Tree;
}

bool TfmPatienten::SeiteVerborgen(int Seite) const
{
    const TTreeData &Data = FTreeData[Seite - 1];
    // While the window itself is not visible the page counts as in sight and is rebuilt at once;
    // the same holds for the page in front.
    if (!isVisible() || !Data.Tab || pgcForm->currentWidget() == Data.Tab)
        return false;
    // A floating window of the page follows the page's appointment, in sight
    // or not.
    for (TDockForm *Form : DockForms())
        if (Form->Floating() && Form->DockHost() == Data.Host)
            return false;
    return true;
}

void TfmPatienten::Nachholen(int Seite)
{
    if (FTreeData[Seite - 1].Veraltet)
        RebuildPage(Seite);
}

void TfmPatienten::SaveShownState(TStdRegistry &Registry)
{
    // The tab index and patient are written under the window's registry key.
    Registry.WriteInteger(QStringLiteral("Seite"), pgcForm->currentIndex());
    Registry.WriteInteger(QStringLiteral("PatientenID"), FPatientenID);
}

void TfmPatienten::LoadShownState(const TStdRegistry &Registry)
{
    // A patient deleted since keeps the first patient the tree selected.
    const int ID = Registry.ReadIntegerDef(QStringLiteral("PatientenID"), 0);
    // The patient is restored before the page, so the page that comes to the front is built for
    // it.
    if (ID > 0 && ID != FPatientenID)
        SelectPatient(ID);
    const int Seite = Registry.ReadIntegerDef(QStringLiteral("Seite"), 0);
    // Index 0 is the default page anyway; a page disabled for missing rights is never restored.
    if (Seite > 0 && Seite < pgcForm->count() && pgcForm->isTabEnabled(Seite))
        pgcForm->setCurrentIndex(Seite);
}

TfmPatienten::~TfmPatienten()
{
    // Undoes the filters installed on the viewports in the constructor.
    for (TTreeData &Page : FTreeData)
        if (Page.Tree)
            Page.Tree->viewport()->removeEventFilter(this);
}

void TfmPatienten::SetAbrechnungenFabrik(TAbrechnungenFabrik Fabrik)
{
    // Replaces the factory for every window built afterwards.
    AbrechnungenFabrik() = std::move(Fabrik);
}

void TfmPatienten::SetModulKlassen(const QMetaObject *Terminplanung, const QMetaObject *Rechnungswesen)
{
    TerminplanungKlasse() = Terminplanung;
    RechnungswesenKlasse() = Rechnungswesen;
}

// Needs the page trees: the constructor calls it only after both have been made.
void TfmPatienten::BuildContextMenus()
{
    popmnuPatienten = new QMenu(this);
    popmnuPatienten->setObjectName(QStringLiteral("popmnuPatienten"));
    itmPatientenTerminplanung = popmnuPatienten->addAction(QStringLiteral("&Terminkalender"));
    itmPatientenTerminplanung->setObjectName(QStringLiteral("itmPatientenTerminplanung"));
    itmPatientenRechnungswesen = popmnuPatienten->addAction(QStringLiteral("&Rechnungswesen"));
    itmPatientenRechnungswesen->setObjectName(QStringLiteral("itmPatientenRechnungswesen"));
    connect(popmnuPatienten, &QMenu::aboutToShow, this, [this] {
        itmPatientenTerminplanung->setEnabled(TerminplanungKlasse() != nullptr);
        // The billing item needs a patient node with an id above zero, not a letter group.
        itmPatientenRechnungswesen->setEnabled(RechnungswesenVorhanden() && NodeID(trvPatienten->currentItem()) > 0);
    });
    connect(itmPatientenTerminplanung, &QAction::triggered, this, [this] {
        QDate Heute = QDate::currentDate();
        OpenModul(TerminplanungKlasse(), MakeWParam(MK_TAG, MA_SHOW), RecordParam(&Heute));
    });
    connect(itmPatientenRechnungswesen, &QAction::triggered, this, [this] {
        if (const int ID = NodeID(trvPatienten->currentItem()); ID > 0)
            OpenRechnungswesen(ID);
    });
    trvPatienten->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(trvPatienten, &QWidget::customContextMenuRequested, this, [this](const QPoint &At) {
        popmnuPatienten->popup(trvPatienten->viewport()->mapToGlobal(At));
    });

    popmnuDiagnosenTherapien = new QMenu(this);
    popmnuDiagnosenTherapien->setObjectName(QStringLiteral("popmnuDiagnosenTherapien"));
    itmDiagnosenTherapienTerminplanung = popmnuDiagnosenTherapien->addAction(QStringLiteral("&Terminkalender"));
    itmDiagnosenTherapienTerminplanung->setObjectName(QStringLiteral("itmDiagnosenTherapienTerminplanung"));
    itmDiagnosenTherapienRechnungswesen = popmnuDiagnosenTherapien->addAction(QStringLiteral("&Rechnungswesen"));
    itmDiagnosenTherapienRechnungswesen->setObjectName(QStringLiteral("itmDiagnosenTherapienRechnungswesen"));
    connect(popmnuDiagnosenTherapien, &QMenu::aboutToShow, this, [this] {
        // FSelectedNode comes from the last right click; with none the level is -1 and both items
        // are disabled.
        const int L = FSelectedNode ? Level(FSelectedNode) : -1;
        itmDiagnosenTherapienTerminplanung->setEnabled(TerminplanungKlasse() && (L == 0 || L == 1));
        itmDiagnosenTherapienRechnungswesen->setEnabled(RechnungswesenVorhanden() && L == 0);
    });
    connect(itmDiagnosenTherapienTerminplanung, &QAction::triggered, this, [this] {
        if (!FSelectedNode || Level(FSelectedNode) > 1)
            return;
        // An appointment opens the calendar on its own day; the root, or an appointment without a
        // valid date, opens it on today.
        QDate Tag = Level(FSelectedNode) == 1 ? FSelectedNode->data(0, DateRole).toDate() : QDate();
        if (!Tag.isValid())
            Tag = QDate::currentDate();
        OpenModul(TerminplanungKlasse(), MakeWParam(MK_TAG, MA_SHOW), RecordParam(&Tag));
    });
    connect(itmDiagnosenTherapienRechnungswesen, &QAction::triggered, this, [this] {
        if (FSelectedNode && Level(FSelectedNode) == 0)
            OpenRechnungswesen(ItemID(FSelectedNode));
    });
    for (TTreeData &Page : FTreeData) {
        Page.Tree->setContextMenuPolicy(Qt::CustomContextMenu);
        QTreeWidget *Tree = Page.Tree;
        connect(Tree, &QWidget::customContextMenuRequested, this, [this, Tree](const QPoint &At) {
            popmnuDiagnosenTherapien->popup(Tree->viewport()->mapToGlobal(At));
        });
    }
}

void TfmPatienten::OpenRechnungswesen(int PatientenID)
{
    OpenModul(RechnungswesenKlasse(), MakeWParam(MK_PATIENT, MA_SHOW), PatientenID);
}

// Opens or raises the module, then sends the message to the first form of exactly that class. If
// the module cannot be opened, nothing is sent.
void TfmPatienten::OpenModul(const QMetaObject *Klasse, WPARAM WParam, LPARAM LParam)
{
    if (!Klasse || !OpenModule(Klasse))
        return;
    for (TKeloForm *Form : FrameworkForms())
        if (Form->metaObject() == Klasse) {
            SendMessage(Form, WM_DATAMESSAGE, WParam, LParam);
            return;
        }
}

bool TfmPatienten::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Event->type() == QEvent::MouseButtonPress)
        for (TTreeData &Page : FTreeData)
            if (Page.Tree && Watched == Page.Tree->viewport()) {
                const auto *Press = static_cast<QMouseEvent *>(Event);
                // A right click on empty space sets FSelectedNode to null, which disables the menu
                // items; the event is still passed on to the base class.
                if (Press->button() == Qt::RightButton)
                    FSelectedNode = Page.Tree->itemAt(Press->position().toPoint());
            }
    return TfmPatientenvorlage::eventFilter(Watched, Event);
}

// The image module picks the shown index from the base index, the record id and the id type. The
// choice is stored in the node so that ShownImage can read it back; without the module there is no
// icon and -1 is stored.
void TfmPatienten::SetImage(QTreeWidgetItem *Node, int Index, int ID, int IDTyp)
{
    TBilderModule *Bilder = BilderModule();
    const int Shown = Bilder ? Bilder->PatientImageIndex(Index, ID, IDTyp) : -1;
    Node->setIcon(0, Bilder ? Bilder->PatientImages().Icon(Shown) : QIcon());
    Node->setData(0, ShownImageRole, Shown);
}

int TfmPatienten::ShownImage(const QTreeWidgetItem *Node)
{
    const QVariant Image = Node ? Node->data(0, ShownImageRole) : QVariant();
    // -1 for a null node or a node whose image was never set.
    return Image.isValid() ? Image.toInt() : -1;
}

void TfmPatienten::PatientCountChanged()
{
    const bool Patients = trvPatienten->topLevelItemCount() > 0;
    for (int K = 0; K < 2; ++K)
        if (FTreeData[K].Tab) {
            // Without patients the pages' docked windows go back to their hosts and the tabs are
            // hidden; with patients a tab is shown only with clinical rights.
            if (!Patients)
                RedockPage(K + 1);
            pgcForm->setTabVisible(pgcForm->indexOf(FTreeData[K].Tab),
                                   Patients && Benutzer::Darf(Benutzer::TRecht::KlinischeDaten));
        }
}

void TfmPatienten::PatientClicked()
{
    if (!FTreeData[0].Tree)
        return;  // still building
    QTreeWidgetItem *Node = trvPatienten->currentItem();
    // Top-level nodes of the patient tree are letter groups without an id, so only a node with a
    // parent gives a patient.
    const int ID = Node && Node->parent() ? Node->data(0, IDRole).toInt() : 0;
    tbtnBMPatienten->setEnabled(ID > 0);
    if (bmtsBMPatienten && ID > 0) {
        const int Tab = bmtsBMPatienten->Index(ID);
        if (Tab >= 0 && Tab != bmtsBMPatienten->TabIndex()) {
            // Blocked so that TabSelected does not call SelectPatient back for the patient just
            // clicked.
            const QSignalBlocker Blocker(bmtsBMPatienten);
            bmtsBMPatienten->setCurrentIndex(Tab);
        }
    }
    // A page out of sight is rebuilt when it is shown: the clicks in between
    // cost no appointment list and no loading of its windows' records.
    for (int K = 1; K <= 2; ++K) {
        TTreeData &Data = FTreeData[K - 1];
        // Zeroed so that the rebuild selects the new patient's first appointment, not an id of the
        // last patient.
        Data.ID = 0;
        Data.EinzelterminID = 0;
        if (!SeiteVerborgen(K)) {
            RebuildPage(K);
            continue;
        }
        // A hidden page is emptied at once, so it never shows the previous patient even for a
        // moment.
        ClearPage(K);
        Data.Veraltet = true;
    }
}

void TfmPatienten::ClearPage(int Seite)
{
    TTreeData &Data = FTreeData[Seite - 1];
    Data.IDIdx.clear();
    Data.EinzelterminIdx.clear();
    // A cleared node must not stay in FSelectedNode, where a later menu would read it.
    if (FSelectedNode && FSelectedNode->treeWidget() == Data.Tree)
        FSelectedNode = nullptr;
    const QSignalBlocker Blocker(Data.Tree);
    Data.Tree->clear();
}

void TfmPatienten::ApplyAppointmentIcon(int Seite, QTreeWidgetItem *Node)
{
    const int ID = ItemID(Node);
    int Referenziert = 0;
    if (TADODatenModule *Daten = ADODatenModule(); Daten && Daten->ADOCKeloDaten().Connected())
        Referenziert = Daten->EinzelterminReferenziert(ID);
    // The count holds one bit per page. A value of 2 sets only the therapy bit, so page 2 gets
    // base index 6 and page 1 base index 5. Without a connection both get 5.
    const bool HatEintrag = (Referenziert >> (Seite - 1)) & 1;
    SetImage(Node, 5 + (HatEintrag ? 1 : 0), ID, 3);
}

void TfmPatienten::ApplyEntryIcon(int Seite, QTreeWidgetItem *Node, bool Beschrieben)
{
    // Base index 1 with a description, 0 without; the page number is the id type.
    SetImage(Node, Beschrieben ? 1 : 0, ItemID(Node), Seite);
}

void TfmPatienten::ApplyRootIcon(int Seite)
{
    QTreeWidget *Tree = FTreeData[Seite - 1].Tree;
    // The root copies the image of its patient's node in the patient tree.
    if (QTreeWidgetItem *Root = Tree->topLevelItemCount() ? Tree->topLevelItem(0) : nullptr)
        SetImage(Root, NodeImage(PatientNode(ItemID(Root))), ItemID(Root), 4);
}

QTreeWidgetItem *TfmPatienten::AddAppointment(int Seite, QTreeWidgetItem *Root, const TTerminZeile &Termin)
{
    auto *Node = new QTreeWidgetItem(QStringList(Termin.Text));
    Node->setData(0, IDRole, Termin.EinzelterminID);
    Node->setData(0, DateRole, Termin.Datum);
    SetImage(Node, 5 + (Termin.Referenziert ? 1 : 0), Termin.EinzelterminID, 3);
    // By date; an appointment joins the others of its day behind them.
    int At = Root->childCount();
    while (At > 0 && Root->child(At - 1)->data(0, DateRole).toDate() > Termin.Datum)
        --At;
    Root->insertChild(At, Node);
    FTreeData[Seite - 1].EinzelterminIdx.insert(Termin.EinzelterminID, Node);
    return Node;
}

QTreeWidgetItem *TfmPatienten::AddEntry(int Seite, QTreeWidgetItem *TerminNode, int ID, const QString &Beschreibung)
{
    // An entry without a description shows resource text 40.
    auto *Node = new QTreeWidgetItem(QStringList(Beschreibung.isEmpty() ? LoadResourceText(40) : Beschreibung));
    Node->setData(0, IDRole, ID);
    // In the order of creation.
    int At = TerminNode->childCount();
    // Sorted by ascending id; a smaller id goes in front of the larger ones.
    while (At > 0 && ItemID(TerminNode->child(At - 1)) > ID)
        --At;
    TerminNode->insertChild(At, Node);
    ApplyEntryIcon(Seite, Node, !Beschreibung.isEmpty());
    FTreeData[Seite - 1].IDIdx.insert(ID, Node);
    return Node;
}

void TfmPatienten::RebuildPage(int Seite)
{
    TTreeData &Data = FTreeData[Seite - 1];
    QTreeWidgetItem *PatientNode = this->PatientNode(FPatientenID);
    // The flag is cleared before anything else, so the early return below also leaves the page up
    // to date.
    Data.Veraltet = false;
    ClearPage(Seite);
    if (!PatientNode || !Benutzer::Darf(Benutzer::TRecht::KlinischeDaten))
        return;
    const QSignalBlocker Blocker(Data.Tree);
    auto *Root = new QTreeWidgetItem(Data.Tree, QStringList(PatientNode->text(0)));
    Root->setData(0, IDRole, FPatientenID);
    ApplyRootIcon(Seite);
    // An entry id already in the map is skipped, so a record delivered under two appointments
    // appears only once.
    for (const TTerminZeile &Termin : FAbfragen->Termine(FPatientenID, Seite)) {
        QTreeWidgetItem *TNode = AddAppointment(Seite, Root, Termin);
        for (const TEintragZeile &Eintrag : Termin.Eintraege)
            if (!Data.IDIdx.contains(Eintrag.ID))
                AddEntry(Seite, TNode, Eintrag.ID, Eintrag.Beschreibung);
    }
    // The interviews or treatments of every appointment are in view at once.
    Root->setExpanded(true);
    for (int I = 0; I < Root->childCount(); ++I)
        Root->child(I)->setExpanded(true);
    // EinzelterminID survives ClearPage. Rebuilding for the same patient reselects the appointment
    // last chosen; after PatientClicked it is zero and the first appointment is taken.
    QTreeWidgetItem *Select = Data.EinzelterminID > 0 ? Data.EinzelterminIdx.value(Data.EinzelterminID) : nullptr;
    if (!Select)
        Select = Root->childCount() ? Root->child(0) : Root;
    Data.Tree->setCurrentItem(Select);
    // Announces the selection once, after the build, rather than for each node added.
    PageClicked(Seite);
}

void TfmPatienten::PageClicked(int Seite)
{
    TTreeData &Data = FTreeData[Seite - 1];
    Data.ID = 0;
    Data.EinzelterminID = 0;
    QTreeWidgetItem *Node = Data.Tree->currentItem();
    // An entry gives its own id and its appointment's; an appointment gives its id and entry 0;
    // the root or no selection gives both 0.
    if (Node && Level(Node) == 2) {
        Data.ID = ItemID(Node);
        Node = Node->parent();
    }
    if (Node && Level(Node) == 1)
        Data.EinzelterminID = ItemID(Node);
    // Both messages are always sent, so host windows receive 0 and drop a record that is no longer
    // selected.
    SendHost(MakeWParam(Data.TerminKey, MA_SHOW), Data.EinzelterminID);
    SendHost(MakeWParam(Data.EintragKey, MA_SHOW), Data.ID);
}

void TfmPatienten::RemoveNode(int Seite, QTreeWidgetItem *Node)
{
    TTreeData &Data = FTreeData[Seite - 1];
    // Bottom-up: the children first, the last one first.
    for (int I = Node->childCount() - 1; I >= 0; --I)
        RemoveNode(Seite, Node->child(I));
    // The level decides which map holds the node; the root is in neither.
    switch (Level(Node)) {
    case 1: Data.EinzelterminIdx.remove(ItemID(Node)); break;
    case 2: Data.IDIdx.remove(ItemID(Node)); break;
    default: break;
    }
    if (FSelectedNode == Node)
        FSelectedNode = nullptr;
    const QSignalBlocker Blocker(Data.Tree);
    delete Node;
}

void TfmPatienten::AppointmentChanged(const TEinzelterminData &Data)
{
    // The stored row decides: a sender may pass only the ids.
    TTerminZeile Termin;
    // The row is read again from the store; when it is gone, the appointment is handled as
    // deleted.
    if (!FAbfragen->Termin(Data.EinzelterminID, 1, Termin)) {
        AppointmentDeleted(Data.EinzelterminID);
        return;
    }
    for (int K = 1; K <= 2; ++K) {
        TTreeData &Page = FTreeData[K - 1];
        if (Page.Veraltet)
            continue;  // its rebuild reads the stored rows
        QTreeWidgetItem *Node = Page.EinzelterminIdx.value(Termin.EinzelterminID);
        QTreeWidgetItem *Root = Page.Tree->topLevelItemCount() ? Page.Tree->topLevelItem(0) : nullptr;
        // The appointment belongs on page K when bit K - 1 of its flag is set and the page shows
        // its patient: a flag of 1 means the diagnosis page only, 3 means both.
        const bool AufSeite = (Termin.Flag >> (K - 1)) & 1 && Root && ItemID(Root) == Termin.PatientenID;
        if (Node && AufSeite) {
            const QSignalBlocker Blocker(Page.Tree);
            const bool Current = Page.Tree->currentItem() == Node;
            Node->setText(0, Termin.Text);
            Node->setData(0, DateRole, Termin.Datum);
            ApplyAppointmentIcon(K, Node);
            // A new date may move it among the others.
            const int At = Root->indexOfChild(Node);
            // Only the neighbours are compared. Moving day 5 to day 12 between days 3 and 9 fails
            // the right-hand test and sends the node behind day 9.
            const bool Ordered =
                (At == 0 || Root->child(At - 1)->data(0, DateRole).toDate() <= Termin.Datum) &&
                (At == Root->childCount() - 1 || Root->child(At + 1)->data(0, DateRole).toDate() >= Termin.Datum);
            if (!Ordered) {
                // The expansion and the current node are put back after the node is reinserted.
                const bool Expanded = Node->isExpanded();
                Root->removeChild(Node);
                int To = Root->childCount();
                while (To > 0 && Root->child(To - 1)->data(0, DateRole).toDate() > Termin.Datum)
                    --To;
                Root->insertChild(To, Node);
                Node->setExpanded(Expanded);
                if (Current)
                    Page.Tree->setCurrentItem(Node);
            }
        } else if (Node) {
            // A node that no longer belongs (its flag is cleared or it moved to another patient)
            // is removed. The host hears of it only when the selection was inside it.
            const bool Current = Within(Page.Tree->currentItem(), Node);
            RemoveNode(K, Node);
            if (Current)
                PageClicked(K);
        } else if (AufSeite) {
            const QSignalBlocker Blocker(Page.Tree);
            QTreeWidgetItem *TNode = AddAppointment(K, Root, Termin);
            // The icon is computed again from the store, for this page's bit.
            ApplyAppointmentIcon(K, TNode);
            // A newly shown appointment brings along the entries already stored for it.
            for (const TEintragZeile &Eintrag : FAbfragen->Eintraege(Termin.EinzelterminID, K))
                if (!Page.IDIdx.contains(Eintrag.ID))
                    AddEntry(K, TNode, Eintrag.ID, Eintrag.Beschreibung);
            TNode->setExpanded(true);
            Page.Tree->scrollToItem(TNode);
        }
    }
}

void TfmPatienten::AppointmentDeleted(int EinzelterminID)
{
    for (int K = 1; K <= 2; ++K)
        if (QTreeWidgetItem *Node = FTreeData[K - 1].EinzelterminIdx.value(EinzelterminID)) {
            // Checked on both pages, since an appointment can sit on both.
            const bool Current = Within(FTreeData[K - 1].Tree->currentItem(), Node);
            RemoveNode(K, Node);
            if (Current)
                PageClicked(K);
        }
}

void TfmPatienten::RefreshEntry(int Seite, int ID, bool Select)
{
    TTreeData &Data = FTreeData[Seite - 1];
    // A stale page is skipped; its rebuild reads the current rows.
    if (Data.Veraltet)
        return;
    int TerminID = 0;
    QString Beschreibung;
    if (!FAbfragen->Eintrag(ID, Seite, TerminID, Beschreibung))
        return;
    QTreeWidgetItem *Node = Data.IDIdx.value(ID);
    if (Node) {
        Node->setText(0, Beschreibung.isEmpty() ? LoadResourceText(40) : Beschreibung);
        ApplyEntryIcon(Seite, Node, !Beschreibung.isEmpty());
        return;
    }
    // Only an appointment shown on this page takes a new entry; an entry of another patient is
    // left out.
    QTreeWidgetItem *TNode = Data.EinzelterminIdx.value(TerminID);
    if (!TNode)
        return;
    {
        const QSignalBlocker Blocker(Data.Tree);
        Node = AddEntry(Seite, TNode, ID, Beschreibung);
        // The appointment may have gained its first entry, which changes its icon.
        ApplyAppointmentIcon(Seite, TNode);
        TNode->setExpanded(true);
    }
    Data.Tree->scrollToItem(Node);
    // Selection is set with signals blocked and then announced once through PageClicked.
    if (Select) {
        {
            const QSignalBlocker Blocker(Data.Tree);
            Data.Tree->setCurrentItem(Node);
        }
        PageClicked(Seite);
    }
}

void TfmPatienten::EntryDeleted(int Seite, int ID)
{
    TTreeData &Data = FTreeData[Seite - 1];
    QTreeWidgetItem *Node = Data.IDIdx.value(ID);
    if (!Node)
        return;
    QTreeWidgetItem *TNode = Node->parent();
    const bool Current = Data.Tree->currentItem() == Node;
    RemoveNode(Seite, Node);
    // The appointment's icon may lose its mark now that one entry is gone.
    if (TNode)
        ApplyAppointmentIcon(Seite, TNode);
    if (Current)
        PageClicked(Seite);
}

void TfmPatienten::ShowEntry(int Seite, int ID)
{
    TTreeData &Data = FTreeData[Seite - 1];
    Nachholen(Seite);
    // An entry not in the tree may belong to another patient. An entry of the patient already
    // shown, or a failed switch, ends the call without showing anything.
    if (!Data.IDIdx.contains(ID)) {
        // A record of another patient: that patient is shown first.
        int TerminID = 0;
        QString Beschreibung;
        if (!FAbfragen->Eintrag(ID, Seite, TerminID, Beschreibung))
            return;
        const int Patient = FAbfragen->EinzelterminPatient(TerminID);
        if (Patient <= 0 || Patient == FPatientenID || !SelectPatient(Patient))
            return;
        // Selecting the patient may have left this page stale, so it is rebuilt again before the
        // lookup.
        Nachholen(Seite);
    }
    if (QTreeWidgetItem *Node = Data.IDIdx.value(ID)) {
        {
            const QSignalBlocker Blocker(Data.Tree);
            Data.Tree->setCurrentItem(Node);
        }
        Data.Tree->scrollToItem(Node);
        // The page comes to the front before the announcement, so its windows show the entry.
        pgcForm->setCurrentWidget(Data.Tab);
        PageClicked(Seite);
    }
}

void TfmPatienten::BillingItemChanged(const TRechnungspositionsData *Data)
{
    // A null record means any item may have changed: every icon is recomputed.
    if (!Data) {
        RefreshAllIcons();
        return;
    }
    // The record the item is billed for: the first reference that is set.
    if (Data->BefragungsID > 0) {
        RefreshEntry(1, Data->BefragungsID, false);
    } else if (Data->BehandlungsID > 0) {
        RefreshEntry(2, Data->BehandlungsID, false);
    } else if (Data->EinzelterminID > 0) {
        for (int K = 1; K <= 2; ++K)
            if (QTreeWidgetItem *Node = FTreeData[K - 1].EinzelterminIdx.value(Data->EinzelterminID))
                ApplyAppointmentIcon(K, Node);
    } else if (Data->PatientenID > 0) {
        for (int K = 1; K <= 2; ++K) {
            QTreeWidget *Tree = FTreeData[K - 1].Tree;
            if (Tree->topLevelItemCount() && ItemID(Tree->topLevelItem(0)) == Data->PatientenID)
                ApplyRootIcon(K);
        }
    }
}

void TfmPatienten::RefreshAllIcons()
{
    for (int K = 1; K <= 2; ++K) {
        TTreeData &Page = FTreeData[K - 1];
        ApplyRootIcon(K);
        for (auto It = Page.EinzelterminIdx.cbegin(); It != Page.EinzelterminIdx.cend(); ++It)
            ApplyAppointmentIcon(K, It.value());
        // Each entry's description is read again; an entry whose row cannot be read keeps its
        // icon.
        for (auto It = Page.IDIdx.cbegin(); It != Page.IDIdx.cend(); ++It) {
            int TerminID = 0;
            QString Beschreibung;
            if (FAbfragen->Eintrag(It.key(), K, TerminID, Beschreibung))
                ApplyEntryIcon(K, It.value(), !Beschreibung.isEmpty());
        }
    }
}

void TfmPatienten::ShowAppointment(int Seite, int EinzelterminID)
{
    const int Patient = FAbfragen->EinzelterminPatient(EinzelterminID);
    // An appointment whose patient is not in the patient tree is ignored.
    if (Patient <= 0 || !PatientNode(Patient))
        return;
    if (Patient != FPatientenID)
        SelectPatient(Patient);
    Nachholen(Seite);
    TTreeData &Data = FTreeData[Seite - 1];
    if (QTreeWidgetItem *Node = Data.EinzelterminIdx.value(EinzelterminID)) {
        // The tree's signals are blocked only when the node changes; the announcement below is
        // sent either way.
        if (Data.Tree->currentItem() != Node) {
            const QSignalBlocker Blocker(Data.Tree);
            Data.Tree->setCurrentItem(Node);
        }
        pgcForm->setCurrentWidget(Data.Tab);
        PageClicked(Seite);
    }
}

QString TfmPatienten::SerienbriefDaten(const QString &Hauptdokument)
{
    TADODatenModule *Daten = ADODatenModule();
    // Without a connected query there is no source and no letter is merged.
    TADOQuery *Alle = Daten ? Daten->Query(QStringLiteral("Patienten")) : nullptr;
    if (!Alle || !Alle->Connection() || !Alle->Connection()->Connected())
        return QString();
    Alle->Open();
    // Writes every patient of the query into the main document's data source; the query is open
    // only while it is written.
    const QString Quelle = Patientenbriefe::WriteSource(Hauptdokument, *Alle, true);
    Alle->Close();
    return Quelle;
}

void TfmPatienten::tbtnBMPatientenClick()
{
    QTreeWidgetItem *Node = trvPatienten->currentItem();
    const int ID = Node && Node->parent() ? Node->data(0, IDRole).toInt() : 0;
    if (ID <= 0)
        return;
    // The button toggles: a patient without a bookmark gets one, made current without
    // re-selecting; a patient with one loses it.
    if (bmtsBMPatienten->Index(ID) < 0) {
        const int Tab = bmtsBMPatienten->AddKey(ID);
        if (Tab >= 0) {
            const QSignalBlocker Blocker(bmtsBMPatienten);
            bmtsBMPatienten->setCurrentIndex(Tab);
        }
    } else {
        bmtsBMPatienten->DeleteKey(ID);
    }
}

void TfmPatienten::DoShowObject(TMessage &Message)
{
    // The base class handles the patient first; only data messages are routed to the pages here.
    TfmPatientenvorlage::DoShowObject(Message);
    if (Message.Msg != WM_DATAMESSAGE)
        return;
    const int ID = static_cast<int>(Message.LParam);
    // Appointment and entry keys go to page 1 or 2; patient data renames roots and bookmarks.
    switch (MessageKey(Message.WParam)) {
    case MK_DIAGNOSETERMIN: ShowAppointment(1, ID); break;
    case MK_THERAPIETERMIN: ShowAppointment(2, ID); break;
    case MK_BEFRAGUNG: ShowEntry(1, ID); break;
    case MK_BEHANDLUNG: ShowEntry(2, ID); break;
    case MK_PATIENTENDATA:
        if (auto *Data = ParamRecord<TPatientenData>(Message.LParam)) {
            UpdateRoots(*Data);
            if (const int Tab = bmtsBMPatienten->Index(Data->PatientenID); Tab >= 0)
                bmtsBMPatienten->SetText(Tab, JoinNames(Data->Nachname, Data->Vorname));
        }
        break;
    default: break;
    }
}

void TfmPatienten::UpdateRoots(const TPatientenData &Data)
{
    // Only a page whose root shows that patient is changed; the image index comes with the data.
    for (int K = 1; K <= 2; ++K) {
        QTreeWidget *Tree = FTreeData[K - 1].Tree;
        if (QTreeWidgetItem *Root = Tree->topLevelItemCount() ? Tree->topLevelItem(0) : nullptr;
            Root && ItemID(Root) == Data.PatientenID) {
            Root->setText(0, JoinNames(Data.Nachname, Data.Vorname));
            SetImage(Root, Data.ImageIndex, Data.PatientenID, 4);
        }
    }
}

void TfmPatienten::DoInserted(TMessage &Message)
{
    TfmPatientenvorlage::DoInserted(Message);
    // A new appointment, interview or treatment is handled as a change: the change handlers add a
    // node that is missing, and a new entry is selected.
    switch (MessageKey(Message.WParam)) {
    case MK_EINZELTERMINDATA:
    case MK_BEFRAGUNGSDATA:
    case MK_BEHANDLUNGSDATA: DoChanged(Message); break;
    default: break;
    }
}

void TfmPatienten::DoChanged(TMessage &Message)
{
    TfmPatientenvorlage::DoChanged(Message);
    switch (MessageKey(Message.WParam)) {
    case MK_PATIENTENDATA:
        if (auto *Data = ParamRecord<TPatientenData>(Message.LParam)) {
            UpdateRoots(*Data);
            if (const int Tab = bmtsBMPatienten->Index(Data->PatientenID); Tab >= 0)
                bmtsBMPatienten->SetText(Tab, JoinNames(Data->Nachname, Data->Vorname));
        }
        break;
    case MK_EINZELTERMINDATA:
        if (auto *Data = ParamRecord<TEinzelterminData>(Message.LParam))
            AppointmentChanged(*Data);
        break;
    case MK_BEFRAGUNGSDATA:
        if (auto *Data = ParamRecord<TBefragungsData>(Message.LParam))
            RefreshEntry(1, Data->BefragungsID, true);
        break;
    case MK_BEHANDLUNGSDATA:
        if (auto *Data = ParamRecord<TBehandlungsData>(Message.LParam))
            RefreshEntry(2, Data->BehandlungsID, true);
        break;
    case MK_RECHNUNGSPOSITIONSDATA: BillingItemChanged(ParamRecord<TRechnungspositionsData>(Message.LParam)); break;
    case MK_RECHNUNGSDATA:
        // Billed icons of the shown patient follow the invoice.
        if (auto *Data = ParamRecord<TRechnungsData>(Message.LParam); !Data || Data->PatientenID == FPatientenID)
            RefreshAllIcons();
        break;
    default: break;
    }
}

void TfmPatienten::DoDeleted(TMessage &Message)
{
    // The bookmark goes before the base class removes the patient from the tree.
    if (MessageKey(Message.WParam) == MK_PATIENTENDATA)
        if (auto *Data = ParamRecord<TPatientenData>(Message.LParam))
            if (bmtsBMPatienten->Index(Data->PatientenID) >= 0)
                bmtsBMPatienten->DeleteKey(Data->PatientenID);
    TfmPatientenvorlage::DoDeleted(Message);
    switch (MessageKey(Message.WParam)) {
    // After the base class has handled the deletion, the pages are reset for whatever patient is
    // current then.
    case MK_PATIENTENDATA: PatientClicked(); break;
    case MK_EINZELTERMINDATA:
        if (auto *Data = ParamRecord<TEinzelterminData>(Message.LParam))
            AppointmentDeleted(Data->EinzelterminID);
        break;
    case MK_BEFRAGUNGSDATA:
        if (auto *Data = ParamRecord<TBefragungsData>(Message.LParam))
            EntryDeleted(1, Data->BefragungsID);
        break;
    case MK_BEHANDLUNGSDATA:
        if (auto *Data = ParamRecord<TBehandlungsData>(Message.LParam))
            EntryDeleted(2, Data->BehandlungsID);
        break;
    case MK_RECHNUNGSPOSITIONSDATA:
    // Deleted invoices and items change only icons, which are computed from the stored rows, as
    // after a change.
    case MK_RECHNUNGSDATA: DoChanged(Message); break;
    default: break;
    }
}
