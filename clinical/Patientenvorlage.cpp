#include "clinical/Patientenvorlage.h"

#include "clinical/Patientendaten.h"
#include "core/ADODaten.h"
#include "core/DatenHelfer.h"
#include "core/Patientenordnung.h"
#include "framework/Bilder.h"
#include "search/DockedControlLists.h"
#include "search/SearchDialog.h"
#include "search/SearchDialogForm.h"
#include "search/SearchEngine.h"
#include "search/SrchTrvEdit.h"

#include <QEvent>
#include <QFont>
#include <QKeyEvent>
#include <QPersistentModelIndex>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

constexpr int IDRole = Qt::UserRole + 1;
constexpr int ImageRole = Qt::UserRole + 2;

// The patient tree never narrows below a usual "Nachname, Vorname" in its
// own font: beside a record pane that keeps its width it would otherwise
// give way until the names read "Albrec…". Only where the document area has
// not that much room beside the record (a large display size in a small
// main window) it takes what is left, so that the window still fits in it.
class TNamensbaum : public QTreeWidget
{
public:
    using QTreeWidget::QTreeWidget;

    QSize minimumSizeHint() const override
    {
        const QSize Basis = QTreeWidget::minimumSizeHint();
        const int Bild = iconSize().isValid() ? iconSize().width() : style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
        // A patient stands one level below its letter, the branch marks before both.
        const int Einzug = indentation() * (rootIsDecorated() ? 2 : 1);
        const int Rollbalken = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
        int Breite = 2 * frameWidth() + Einzug + Bild + 8 +
                     fontMetrics().horizontalAdvance(QStringLiteral("Hoffmann, Katharina")) + Rollbalken;
        if (const int Raum = RaumNebenDerAkte(); Raum > 0)
            Breite = std::min(Breite, Raum);
        return {std::max(Basis.width(), Breite), Basis.height()};
    }

protected:
    void showEvent(QShowEvent *Event) override
    {
        // Only now the window sits in the document area it is to fit.
        QTreeWidget::showEvent(Event);
        RaumNebenDerAkte();
        updateGeometry();
    }

    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        if ((Event->type() == QEvent::Resize && Watched == FBereich) ||
            (Event->type() == QEvent::WindowStateChange && Watched == FRahmen))
            updateGeometry();
        return QTreeWidget::eventFilter(Watched, Event);
    }

private:
    // What the document area, as wide as the window can ever be, leaves the
    // tree beside the record's minimum; 0 outside a document area.
    int RaumNebenDerAkte() const
    {
        auto *Panel = parentWidget();
        auto *Teiler = Panel ? qobject_cast<QSplitter *>(Panel->parentWidget()) : nullptr;
        if (!Teiler || Teiler->count() != 2)
            return 0;
        const QMdiSubWindow *Rahmen = nullptr;
        for (QWidget *W = Teiler->parentWidget(); W && !Rahmen; W = W->parentWidget())
            Rahmen = qobject_cast<QMdiSubWindow *>(W);
        const QMdiArea *Bereich = Rahmen ? Rahmen->mdiArea() : nullptr;
        if (!Bereich)
            return 0;
        // Asked again as the area or the window's state changes.
        auto *Selbst = const_cast<TNamensbaum *>(this);
        if (FBereich != Bereich->viewport()) {
            FBereich = Bereich->viewport();
            FBereich->installEventFilter(Selbst);
        }
        if (FRahmen != Rahmen) {
            FRahmen = const_cast<QMdiSubWindow *>(Rahmen);
            FRahmen->installEventFilter(Selbst);
        }
        const QWidget *Akte = Teiler->widget(1);
        const int Umrandung = Rahmen->width() - Teiler->width();
        const int PanelRand = Panel->width() - width();
        return Bereich->viewport()->width() - Umrandung - Teiler->handleWidth() - Akte->minimumSizeHint().width() -
               PanelRand;
    }

    mutable QPointer<QWidget> FBereich;
    mutable QPointer<QWidget> FRahmen;
};

// A patient's node holds its name, id, picture and icon itself instead of
// in the item's lists of texts and roles: those lists take allocations per
// role and item, and with a hundred thousand patients filling them was most
// of opening the window. Read and written through data()/setData() as any
// item, so that the tree, its search and the nodes made later for new
// patients behave alike.
class TPatientenKnoten final : public QTreeWidgetItem
{
public:
    TPatientenKnoten(QString Text, int ID, int Bild, const QVariant &Icon)
        : FText(std::move(Text)), FID(ID), FBild(Bild), FIcon(Icon)
    {
    }

    QVariant data(int Column, int Role) const override
    {
        if (Column == 0) {
            switch (Role) {
            case Qt::DisplayRole:
            case Qt::EditRole: return FText;
            case IDRole: return FID;
            case ImageRole: return FBild;
            case Qt::DecorationRole: return FIcon;
            default: break;
            }
        }
        return QTreeWidgetItem::data(Column, Role);
    }

    void setData(int Column, int Role, const QVariant &Value) override
    {
        if (Column == 0) {
            switch (Role) {
            case Qt::DisplayRole:
            case Qt::EditRole: FText = Value.toString(); break;
            case IDRole: FID = Value.toInt(); break;
            case ImageRole: FBild = Value.toInt(); break;
            case Qt::DecorationRole: FIcon = Value; break;
            default: QTreeWidgetItem::setData(Column, Role, Value); return;
            }
            emitDataChanged();
            return;
        }
        QTreeWidgetItem::setData(Column, Role, Value);
    }

    QTreeWidgetItem *clone() const override { return new TPatientenKnoten(*this); }

private:
    QString FText;
    int FID;
    int FBild;
    QVariant FIcon;
};

} // namespace

TfmPatientenvorlage::TfmPatientenvorlage(QWidget *Owner, const QString &DesignCaption)
    : THostForm(Owner, DesignCaption)
{
    setObjectName(QStringLiteral("fmPatientenvorlage"));
    TADODatenModule *Daten = ADODatenModule();
    FAbfragen = std::make_unique<TPatientenAbfragen>(Daten ? &Daten->ADOCKeloDaten() : nullptr);
    auto *Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    pgcForm = new QTabWidget(this);
    pgcForm->setObjectName(QStringLiteral("pgcForm"));
    Layout->addWidget(pgcForm, 1);

    const TSeite Seite = AddSeite(QStringLiteral("tabsPatienten"), QStringLiteral("&Patienten"), QStringLiteral("Daten_1"));
    trvPatienten = new TNamensbaum(Seite.Panel);
    trvPatienten->setObjectName(QStringLiteral("trvPatienten"));
    trvPatienten->setHeaderHidden(true);
    // Every row is one line of the tree's font beside an icon of one size, a
    // letter's bold line no higher than a name's. Said once, the tree need not
    // measure the text of every row between the top and a patient chosen far
    // down a large letter group to find where it stands.
    trvPatienten->setUniformRowHeights(true);
    Seite.Panel->layout()->addWidget(trvPatienten);
    FSuche = new TSrchAVLTrvEdit(Seite.Panel);
    FSuche->setObjectName(QStringLiteral("edSuche"));
    FSuche->SetSearchTreeView(trvPatienten);
    // The help promises the start of the last name, which begins the node.
    FSuche->SetWordStarts(TSrchTrvEdit::wsTextStart);
    Seite.Panel->layout()->addWidget(FSuche);
    connect(trvPatienten, &QTreeWidget::itemClicked, this, [this] { trvPatientenClick(); });
    connect(trvPatienten, &QTreeWidget::currentItemChanged, this, [this] { trvPatientenClick(); });

    FPatientendaten = new TfmPatientendaten(this, Seite.Host, Seite.Panel);

    FSearchEngine = new TSearchEngine(this);
    FSearchEngine->setObjectName(QStringLiteral("SearchEngine"));
    FSearchEngine->SetMessageBOF(LoadResourceText(84));
    FSearchEngine->SetMessageEOF(LoadResourceText(85));
    // A letter group or patient the search stops at is shown in the record
    // window as a click would show it (0 for a group: no patient).
    FSearchEngine->SetOnSelectObject([this](const TSearchItem &) {
        FSearchFound = true;
        if (pgcForm->currentIndex() == 0)
            SendHost(MakeWParam(MK_PATIENT, MA_SHOW), NodeID(trvPatienten->currentItem()));
    });
    FSearchEngine->SetOnBeforeSearch([this](const TSearchItem &) { SearchBegins(); });
    FSearchEngine->SetOnBeforeScroll([this](const TSearchItem &Sender, TScrollAction Action) {
        if (Action == saFirst || Action == saLast)
            if (auto *Node = Sender.As<QTreeWidgetItem>())
                SearchEntersNode(Node);
    });
    // Until the walk has chosen a node of the region's tree, the docked
    // windows show what the user chose before: searching them then would
    // find that patient once more when the tree comes to it.
    FSearchEngine->SetOnCanSearch([this](const TSearchItem &Item, bool &Skip) {
        if (FSearchTreeEntered)
            return;
        QWidget *Control = Item.AsWidget();
        QTreeWidget *Tree = SearchTree();
        if (Control && Tree && Control != Tree && !Control->isAncestorOf(Tree))
            Skip = true;
    });
    FSearchEngine->SetOnStateChange([this](const TSearchItem &) {
        if (FSearchEngine->SearchState() == stInterrupt)
            SearchEnds();
    });
    FDockedLists = new TDockedControlLists(FSearchEngine, this);
    FSuchdialog = new TSearchDialog(this);
    FSuchdialog->SetSearchEngine(FSearchEngine);
    FSuchdialog->SetRegistryKey(QStringLiteral("Suchbegriffe\\Patienten"));
    auto *Seite0 = new TPageData;
    Seite0->ControlList.Add(Seite.Tab);
    Seite0->TreeView = trvPatienten;
    AddPageData(0, Seite0);
    TSearchRegion *Region = AddTreeRegion(LoadResourceText(75), 0);
    for (const TFormSearchItem &Item : FPatientendaten->SearchItems())
        FSuchdialog->AddSearchField(Region, Item.Caption, Item.Control);
    WatchDockForm(FPatientendaten, 0);
    SetSearchDialog(FSuchdialog);
    LoadPatients();
}

TfmPatientenvorlage::~TfmPatientenvorlage()
{
    // The host frees its dock forms after this part of the window is gone.
    for (auto It = FDockSeiten.cbegin(); It != FDockSeiten.cend(); ++It)
        disconnect(It.key(), nullptr, this, nullptr);
    FDockSeiten.clear();
    FDockedLists->Clear();
    ClearData();
}

void TfmPatientenvorlage::AddPageData(int Key, TPageData *PageData)
{
    AddData(Key, PageData);
}

TfmPatientenvorlage::TPageData *TfmPatientenvorlage::GetPageData(int Key) const
{
    return static_cast<TPageData *>(GetData(Key));
}

void TfmPatientenvorlage::FreePageData(void *Data)
{
    delete static_cast<TPageData *>(Data);
}

TSearchRegion *TfmPatientenvorlage::AddTreeRegion(const QString &Caption, int Seite)
{
    TPageData *Data = GetPageData(Seite);
    TSearchRegion *Region = FSuchdialog->AddSearchRegion(Caption, Data->TreeView, &Data->ControlList);
    FSuchdialog->AddSearchField(Region, LoadResourceText(112), Data->TreeView);
    return Region;
}

QTreeWidget *TfmPatientenvorlage::SearchTree() const
{
    TSearchRegion *Region = FSuchdialog->ActiveRegion();
    return Region ? qobject_cast<QTreeWidget *>(Region->Control()) : nullptr;
}

void TfmPatientenvorlage::SearchBegins()
{
    // The search runs on the region's page, in front, from the node shown.
    FSearchFound = false;
    if (FSearchEngine->SearchState() == stInitial)
        FSearchTreeEntered = false;
    FNodeBeforeSearch = QPersistentModelIndex();
    TSearchRegion *Region = FSuchdialog->ActiveRegion();
    if (!Region)
        return;
    if (auto *List = Region->Container().As<TControlList>())
        if (const int Page = pgcForm->indexOf(List->First()); Page >= 0)
            pgcForm->setCurrentIndex(Page);
    if (QTreeWidget *Tree = SearchTree(); Tree && Tree->currentItem())
        FNodeBeforeSearch = QPersistentModelIndex(Tree->indexFromItem(Tree->currentItem()));
}

void TfmPatientenvorlage::SearchEntersNode(QTreeWidgetItem *Node)
{
    // The docked windows show the node the search stands on, so that their
    // fields are searched for it; a letter group shows no patient.
    QTreeWidget *Tree = SearchTree();
    if (!Tree || Node->treeWidget() != Tree)
        return;
    FSearchTreeEntered = true;
    ChooseSearchNode(Tree, Node);
    if (Tree == trvPatienten && NodeID(Node) == 0)
        SendHost(MakeWParam(MK_PATIENT, MA_SHOW), 0);
}

void TfmPatientenvorlage::ChooseSearchNode(QTreeWidget *Tree, QTreeWidgetItem *Node)
{
    // The patient tree follows its current node; the page trees follow clicks.
    const bool Changed = Tree->currentItem() != Node;
    if (Changed)
        Tree->setCurrentItem(Node);
    Node->setSelected(true);
    if (Tree != trvPatienten)
        emit Tree->itemClicked(Node, 0);
}

void TfmPatientenvorlage::SearchEnds()
{
    QTreeWidget *Tree = SearchTree();
    if (!Tree)
        return;
    QTreeWidgetItem *Node = Tree->currentItem();
    // Found nothing: back to the node the user was at; else the node of
    // the hit stays chosen and visibly selected.
    if (!FSearchFound && FNodeBeforeSearch.isValid())
        if (QTreeWidgetItem *Before = Tree->itemFromIndex(FNodeBeforeSearch)) {
            if (Before != Node)
                ChooseSearchNode(Tree, Before);
            Node = Before;
        }
    if (Node) {
        Node->setSelected(true);
        Tree->scrollToItem(Node);
        if (Tree == trvPatienten && NodeID(Node) > 0)
            SendHost(MakeWParam(MK_PATIENT, MA_SHOW), NodeID(Node));
    }
}

void TfmPatientenvorlage::WatchDockForm(TDockForm *Form, int Seite)
{
    FDockSeiten.insert(Form, Seite);
    connect(Form, &QObject::destroyed, this, [this, Form] { FDockSeiten.remove(Form); });
    if (TPageData *Data = GetPageData(Seite))
        FDockedLists->Watch(Form, &Data->ControlList);
}

void TfmPatientenvorlage::RedockPage(int Seite)
{
    for (auto It = FDockSeiten.cbegin(); It != FDockSeiten.cend(); ++It)
        if (It.value() == Seite && It.key()->Floating())
            It.key()->ManualDock();
}

TfmPatientenvorlage::TSeite TfmPatientenvorlage::AddSeite(const QString &TabName, const QString &Caption,
                                                          const QString &HostName)
{
    TSeite Seite;
    Seite.Tab = new QWidget(pgcForm);
    Seite.Tab->setObjectName(TabName);
    auto *TabLayout = new QVBoxLayout(Seite.Tab);
    TabLayout->setContentsMargins(0, 0, 0, 0);
    auto *Splitter = new QSplitter(Qt::Horizontal, Seite.Tab);
    Splitter->setObjectName(QStringLiteral("spl") + TabName.mid(4));
    Splitter->setChildrenCollapsible(false);
    TabLayout->addWidget(Splitter);
    Seite.Panel = new QWidget(Splitter);
    Seite.Panel->setObjectName(QStringLiteral("pnl") + TabName.mid(4));
    Seite.Panel->resize(260, 300);
    auto *PanelLayout = new QVBoxLayout(Seite.Panel);
    PanelLayout->setContentsMargins(2, 2, 2, 2);
    Seite.Host = new THostPageControl(Splitter);
    Seite.Host->setObjectName(HostName);
    // The record's fields and the findings are never cut at the side: the
    // tree beside them narrows instead.
    Seite.Host->SetKeepPageMinimumWidth(true);
    Splitter->addWidget(Seite.Panel);
    Splitter->addWidget(Seite.Host);
    Splitter->setStretchFactor(0, 0);
    Splitter->setStretchFactor(1, 1);
    pgcForm->addTab(Seite.Tab, Caption);
    return Seite;
}

int TfmPatientenvorlage::NodeID(const QTreeWidgetItem *Node)
{
    return Node ? Node->data(0, IDRole).toInt() : 0;
}

void TfmPatientenvorlage::SetNodeID(QTreeWidgetItem *Node, int ID)
{
    Node->setData(0, IDRole, ID);
}

int TfmPatientenvorlage::NodeImage(const QTreeWidgetItem *Node)
{
    const QVariant Image = Node ? Node->data(0, ImageRole) : QVariant();
    return Image.isValid() ? Image.toInt() : 2;
}

QIcon TfmPatientenvorlage::PatientIcon(int Index) const
{
    TBilderModule *Bilder = BilderModule();
    return Bilder ? Bilder->PatientImages().Icon(Index) : QIcon();
}

QTreeWidgetItem *TfmPatientenvorlage::Group(const QString &Letter)
{
    if (QTreeWidgetItem *Found = FParentIdx.value(Letter))
        return Found;
    auto *Node = new QTreeWidgetItem(QStringList(Letter));
    QFont Bold = Node->font(0);
    Bold.setBold(true);
    Node->setFont(0, Bold);
    Node->setIcon(0, PatientIcon(0));
    int At = 0;
    while (At < trvPatienten->topLevelItemCount() && GruppeVor(trvPatienten->topLevelItem(At)->text(0), Letter))
        ++At;
    trvPatienten->insertTopLevelItem(At, Node);
    FParentIdx.insert(Letter, Node);
    return Node;
}

void TfmPatientenvorlage::LoadPatients(int Gewaehlt)
{
    const QSignalBlocker Blocker(trvPatienten);
    trvPatienten->clear();
    FIdx.clear();
    FParentIdx.clear();
    // The rows come in the list's order: each node goes behind the last of
    // its group, nothing is sorted here. The nodes are made before they join
    // the tree and join it a group at a time, so that the tree's model hears
    // of one insertion per group instead of several changes per patient.
    // One icon per picture, shared by all nodes that show it.
    QVariant Icons[5];
    for (int I = 2; I < 5; ++I)
        Icons[I] = PatientIcon(I);
    QHash<QTreeWidgetItem *, QList<QTreeWidgetItem *>> Kinder;
    // The group follows from the name's first character alone: it is made
    // anew only where that character changes, which in the list's order is
    // seldom.
    QString Anfang;
    QList<QTreeWidgetItem *> *Liste = nullptr;
    FAbfragen->Patienten([&](TPatientenZeile &Zeile) {
        const QStringView ZeileAnfang = QStringView(Zeile.Nachname).left(1);
        if (!Liste || ZeileAnfang != Anfang) {
            Liste = &Kinder[Group(PatientenGruppe(Zeile.Nachname))];
            Anfang = ZeileAnfang.toString();
        }
        const int Bild = PatientenBild(Zeile.Geschlecht);
        auto *Node = new TPatientenKnoten(JoinNames(Zeile.Nachname, Zeile.Vorname), Zeile.PatientenID, Bild, Icons[Bild]);
        FIdx.insert(Zeile.PatientenID, Node);
        Liste->append(Node);
    });
    for (auto It = Kinder.begin(); It != Kinder.end(); ++It)
        It.key()->addChildren(It.value());
    // The patient asked for, else the first of the list as the user sees it.
    QTreeWidgetItem *First = FIdx.value(Gewaehlt);
    if (!First)
        First = trvPatienten->topLevelItemCount() ? trvPatienten->topLevelItem(0)->child(0) : nullptr;
    if (First) {
        trvPatienten->setCurrentItem(First);
        trvPatienten->scrollToItem(First);
    }
    PatientCountChanged();
    if (First) {
        FPatientenID = 0;
        trvPatientenClick();
    }
}

void TfmPatientenvorlage::RefreshData()
{
    // Shown afresh after the practice server was out of reach for a moment:
    // the room goes on with the patient it had, not with the list's first.
    const int Gewaehlt = NodeID(trvPatienten->currentItem());
    FSearchEngine->Reset();
    LoadPatients(Gewaehlt);
}

bool TfmPatientenvorlage::SelectPatient(int ID)
{
    QTreeWidgetItem *Node = FIdx.value(ID);
    if (!Node)
        return false;
    {
        const QSignalBlocker Blocker(trvPatienten);
        trvPatienten->setCurrentItem(Node);
    }
    trvPatienten->scrollToItem(Node);
    trvPatientenClick();
    return true;
}

void TfmPatientenvorlage::trvPatientenClick()
{
    const int ID = NodeID(trvPatienten->currentItem());
    if (ID > 0) {
        FPatientenID = ID;
        SendHost(MakeWParam(MK_PATIENT, MA_SHOW), ID);
    }
    PatientClicked();
}

void TfmPatientenvorlage::PatientClicked() {}

void TfmPatientenvorlage::SendHost(WPARAM WParam, LPARAM LParam)
{
    THostForm::WindowMessage(WM_HOSTMESSAGE, WParam, LParam);
}

void TfmPatientenvorlage::InsertSorted(QTreeWidgetItem *Parent, QTreeWidgetItem *Node, const QByteArray &Schluessel)
{
    // The nodes hold no keys (a practice has many patients): the few the
    // search compares with are made from the stored names.
    const int ID = NodeID(Node);
    int Low = 0;
    int High = Parent->childCount();
    while (Low < High) {
        const int Mid = (Low + High) / 2;
        const int MidID = NodeID(Parent->child(Mid));
        const int R = FAbfragen->Schluessel(MidID).compare(Schluessel);
        if (R < 0 || (R == 0 && MidID < ID))
            Low = Mid + 1;
        else
            High = Mid;
    }
    Parent->insertChild(Low, Node);
}

void TfmPatientenvorlage::PlacePatient(int ID, const QString &Vorname, const QString &Nachname, int Image,
                                       const QByteArray &Schluessel)
{
    if (ID <= 0)
        return;
    QTreeWidgetItem *Current = trvPatienten->currentItem();
    const QSignalBlocker Blocker(trvPatienten);
    QTreeWidgetItem *Node = FIdx.value(ID);
    const QString Letter = PatientenGruppe(Nachname);
    QTreeWidgetItem *NewParent = Group(Letter);
    // Names being typed: their place with the postcode stored.
    const QByteArray Key =
        !Schluessel.isEmpty() ? Schluessel : Patientenordnung::MitNamen(FAbfragen->Schluessel(ID), Nachname, Vorname);
    if (!Node) {
        Node = new QTreeWidgetItem(QStringList());
        SetNodeID(Node, ID);
        FIdx.insert(ID, Node);
    } else {
        QTreeWidgetItem *OldParent = Node->parent();
        OldParent->removeChild(Node);
        if (OldParent != NewParent && OldParent->childCount() == 0) {
            FParentIdx.remove(OldParent->text(0));
            delete OldParent;
        }
    }
    Node->setText(0, JoinNames(Nachname, Vorname));
    Node->setIcon(0, PatientIcon(Image));
    Node->setData(0, ImageRole, Image);
    InsertSorted(NewParent, Node, Key);
    if (Current)
        trvPatienten->setCurrentItem(Current);
}

void TfmPatientenvorlage::RemovePatient(int ID)
{
    QTreeWidgetItem *Node = FIdx.take(ID);
    if (!Node)
        return;
    QTreeWidgetItem *Parent = Node->parent();
    {
        const QSignalBlocker Blocker(trvPatienten);
        delete Node;
        if (Parent && Parent->childCount() == 0) {
            FParentIdx.remove(Parent->text(0));
            delete Parent;
        }
    }
    if (FPatientenID == ID)
        FPatientenID = 0;
}

void TfmPatientenvorlage::DoShowObject(TMessage &Message)
{
    // A patient to show: asked by another window, or by the record window
    // that the tree should follow.
    if (MessageKey(Message.WParam) == MK_PATIENT) {
        const int ID = static_cast<int>(Message.LParam);
        if (ID != FPatientenID || NodeID(trvPatienten->currentItem()) != ID)
            SelectPatient(ID);
    }
    else if (Message.Msg == WM_DATAMESSAGE && MessageKey(Message.WParam) == MK_PATIENTENDATA) {
        // A name or gender typed in the record window shows at once.
        if (auto *Data = ParamRecord<TPatientenData>(Message.LParam))
            if (FIdx.contains(Data->PatientenID))
                PlacePatient(Data->PatientenID, Data->Vorname, Data->Nachname, Data->ImageIndex);
    }
}

void TfmPatientenvorlage::DoNewObject(TMessage &Message)
{
    if (Message.Msg != WM_DATAMESSAGE || MessageKey(Message.WParam) != MK_PATIENTENDATA)
        return;
    // The new record is started where the user can see it: on the page of the
    // patients, in front, with its first field ready for typing.
    pgcForm->setCurrentIndex(0);
    SendHost(MakeWParam(MK_PATIENTENDATA, MA_NEW), Message.LParam);
    if (FPatientendaten) {
        if (FPatientendaten->Floating()) {
            FPatientendaten->raise();
            FPatientendaten->activateWindow();
        }
        FPatientendaten->FocusFirstField();
    }
}

void TfmPatientenvorlage::DoInserted(TMessage &Message)
{
    if (MessageKey(Message.WParam) != MK_PATIENTENDATA)
        return;
    if (auto *Data = ParamRecord<TPatientenData>(Message.LParam)) {
        const bool First = FIdx.isEmpty();
        PlacePatient(Data->PatientenID, Data->Vorname, Data->Nachname, Data->ImageIndex,
                     FAbfragen->Schluessel(Data->PatientenID));
        // A patient entered at another workstation joins the tree; the user
        // here stays with the patient he is looking at.
        if (!DeliveringArrivedChange())
            SelectPatient(Data->PatientenID);
        if (First)
            PatientCountChanged();
    }
}

void TfmPatientenvorlage::DoChanged(TMessage &Message)
{
    if (MessageKey(Message.WParam) != MK_PATIENTENDATA)
        return;
    if (auto *Data = ParamRecord<TPatientenData>(Message.LParam))
        if (FIdx.contains(Data->PatientenID))
            PlacePatient(Data->PatientenID, Data->Vorname, Data->Nachname, Data->ImageIndex,
                         FAbfragen->Schluessel(Data->PatientenID));
}

void TfmPatientenvorlage::DoDeleted(TMessage &Message)
{
    if (MessageKey(Message.WParam) != MK_PATIENTENDATA)
        return;
    if (auto *Data = ParamRecord<TPatientenData>(Message.LParam)) {
        RemovePatient(Data->PatientenID);
        PatientCountChanged();
    }
}
