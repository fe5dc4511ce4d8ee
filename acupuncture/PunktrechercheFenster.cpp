/*
 * The research window. On the first tab, a grid shows and edits one TVerknuepfung (FGrid). On the
 * second tab, a tree shows the scored points beside an embedded point-information view. Terms
 * arrive through the modal TCM catalog, drops from TCM trees and lists, or an MK_TCMBEGRIFFDATA
 * message, and each term's points are read from the database when it is added. FGrid, FRowNodes
 * and FGridIdx change together, and every editing command ends in ShowGrid, which mirrors FGrid
 * into the table and relays it. Switching to the result tab recomputes the scores, rebuilds the
 * tree and shows the first point.
 */
#include "acupuncture/PunktrechercheFenster.h"

#include "acupuncture/Punktinformationen.h"
#include "core/ADODaten.h"
#include "core/ADOQuery.h"
#include "core/KeloMessages.h"
#include "core/MessageDialog.h"
#include "framework/KeloZeilenfluss.h"
#include "framework/Bilder.h"
#include "framework/KeloAblage.h"
#include "framework/KeloCursors.h"
#include "framework/KeloDruckauftraege.h"
#include "framework/KeloItemData.h"
#include "framework/KeloToolWindows.h"
#include "framework/KeloVarAVLTree.h"
#include "knowledge/Katalog.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScopeGuard>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr int ImageFallbackSize = 16;

// Returns nullptr while no catalog window instance exists; callers then add or list nothing.
TCatalog *Katalog(TCatalogState State)
{
    TfmKatalog *Fenster = TfmKatalog::Instance();
    return Fenster ? &Fenster->GetKatalog(State) : nullptr;
}

// Falls back to 1.0 without the image module, so sizes stay at their base values.
double Vergroesserung()
{
    const TBilderModule *Bilder = BilderModule();
    return Bilder ? Bilder->Magnification() : 1.0;
}

// The points linked to a TCM term, as the research combines them.
TBitBlockArray PunkteDesBegriffs(int TCMBegriffsID)
{
    // Without a data module, the set is empty. On an error, a message is shown and the points read
    // before the error stay in the set.
    TBitBlockArray Punkte;
    TADODatenModule *Daten = ADODatenModule();
    if (!Daten)
        return Punkte;
    try {
        TADOQuery Query(&Daten->ADOCKeloDaten());
        Query.SetSQL(QStringLiteral("SELECT AkupunkturpunktTCMBegriffe.PunktID FROM AkupunkturpunktTCMBegriffe "
                                    "WHERE AkupunkturpunktTCMBegriffe.TCMBegriffsID=:TCMBegriffsID"));
        Query.ParamByName("TCMBegriffsID").SetValue(TCMBegriffsID);
        Query.Open();
        // A point ID the sets cannot hold (above 512) takes no part in a research.
        for (Query.First(); !Query.Eof(); Query.Next())
            Punkte.Include(Query.Fields(0)->AsInteger());
    } catch (const std::exception &Fehler) {
        MessageDialog(QStringLiteral("Die Akupunkturpunkte der TCM-Diagnose konnten nicht gelesen werden:\n%1")
                          .arg(QString::fromUtf8(Fehler.what())),
                      mtError, mbOK, 0);
    }
    return Punkte;
}

// Sorts the children of Parent (the top level for nullptr) and below by the
// research order.
void SortResult(QTreeWidget *Tree, QTreeWidgetItem *Parent)
{
    // The children are taken out, sorted and put back; the top level is emptied by always taking
    // index 0.
    QList<QTreeWidgetItem *> Items;
    if (Parent)
        Items = Parent->takeChildren();
    else
        while (Tree->topLevelItemCount() > 0)
            Items << Tree->takeTopLevelItem(0);
    // stable_sort keeps items with equal texts in their insertion order.
    std::stable_sort(Items.begin(), Items.end(), [](const QTreeWidgetItem *A, const QTreeWidgetItem *B) {
        return CompareResultTexts(A->text(0), B->text(0)) < 0;
    });
    if (Parent)
        Parent->addChildren(Items);
    else
        Tree->addTopLevelItems(Items);
    // Recurses so every level follows the research order: score nodes first, then the nodes below
    // them.
    for (QTreeWidgetItem *Item : Items)
        SortResult(Tree, Item);
}

// Paints the link grid: images for the links, the rotated header font, the
// term with its image.
class TVerknuepfungDelegate : public QStyledItemDelegate
{
public:
    explicit TVerknuepfungDelegate(TfmPunktrecherche *Fenster) : QStyledItemDelegate(Fenster), FFenster(Fenster) {}

    void paint(QPainter *Painter, const QStyleOptionViewItem &Option, const QModelIndex &Index) const override
    {
        const QRect R = Option.rect;
        const int Row = Index.row();
        const int Column = Index.column();
        // Row 0 and column 0 are the header cells and get the button colour; data cells get the
        // base colour.
        const bool Fest = Row == 0 || Column == 0;
        const QPalette &Farben = Option.palette;
        Painter->save();
        Painter->fillRect(R, Fest ? Farben.color(QPalette::Button) : Farben.color(QPalette::Base));
        const QString Text = Index.data(Qt::DisplayRole).toString();
        const TBilderModule *Bilder = BilderModule();
        auto Bild = [&](const TPngImageList *Liste, int Nummer, const QPoint &Ort) {
            if (Liste && Nummer < Liste->Count())
                Painter->drawPixmap(Ort, Liste->Pixmap(Nummer));
        };
        const int Groesse = Bilder ? Bilder->MiscImages().Width() : ImageFallbackSize;
        // Corner cell: action image 7 at the top right, and the corner text at the bottom left.
        if (Row == 0 && Column == 0) {
            if (Bilder)
                Bild(&Bilder->ActionImages(), 7, QPoint(R.right() - 1 - Bilder->ActionImages().Width(), R.top() + 2));
            Painter->setClipRect(R);
            Painter->drawText(R.adjusted(2, 0, 0, -2), Qt::AlignLeft | Qt::AlignBottom, Text);
        } else if (Row == 0) {
            if (Bilder)
                Bild(&Bilder->ActionImages(), 8,
                     QPoint(R.left() + (R.width() - Bilder->ActionImages().Width()) / 2, R.top() + 2));
            if (!Text.isEmpty()) {
                Painter->setClipRect(R);
                Painter->setFont(FFenster->FixedFont());
                // The origin moves to the cell's bottom, shifted by half the ascent so the rotated
                // glyphs sit centred. After the −90° rotation, the header reads bottom to top.
                Painter->translate(R.left() + R.width() / 2 + Painter->fontMetrics().ascent() / 2, R.bottom() - 2);
                Painter->rotate(-90);
                Painter->drawText(0, 0, Text);
            }
        } else if (Column == 0) {
            int Links = R.left() + 2;
            if (Bilder) {
                Bild(&Bilder->ViewImages(), 4, QPoint(Links, R.top() + 1));
                Links += Bilder->ViewImages().Width() + 1;
            }
            Painter->setClipRect(R);
            Painter->drawText(QRect(Links, R.top(), R.right() - Links, R.height()), Qt::AlignLeft | Qt::AlignVCenter,
                              Text);
        } else if (Text == QString(ZelleVerknuepft) || Text == QString(ZelleNichtVerknuepft)) {
            // "1" draws misc image 0 and "2" draws misc image 6; "0" cells stay blank.
            const int Nummer = Text == QString(ZelleVerknuepft) ? 0 : 6;
            if (Bilder && Nummer < Bilder->MiscImages().Count()) {
                Bild(&Bilder->MiscImages(), Nummer,
                     QPoint(R.left() + (R.width() - Groesse) / 2, R.top() + (R.height() - Groesse) / 2));
            } else {
                // Without the image module (tools, tests) the link still reads.
                Painter->setPen(Text == QString(ZelleVerknuepft) ? Qt::darkGreen : Qt::red);
                Painter->drawText(R, Qt::AlignCenter, Text == QString(ZelleVerknuepft) ? QStringLiteral("+")
                                                                                        : QStringLiteral("\u2212"));
            }
        }
        // The view's own grid is switched off, so the right and bottom cell lines are drawn here.
        Painter->setPen(Farben.color(QPalette::Mid));
        Painter->drawLine(R.bottomLeft(), R.bottomRight());
        Painter->drawLine(R.topRight(), R.bottomRight());
        Painter->restore();
    }

private:
    TfmPunktrecherche *FFenster;
};

} // namespace

TfmPunktrecherche::TfmPunktrecherche(QWidget *Owner) : TDockForm(Owner, QStringLiteral("Punktrecherche"))
{
    setObjectName(QStringLiteral("fmPunktrecherche"));
    // Only an owned (floating) window deletes itself on close; with a nullptr owner, the caller
    // docks the widget and keeps it.
    if (Owner)
        setAttribute(Qt::WA_DeleteOnClose);
    resize(560, 420);
    FGridIdx = std::make_unique<TTreeIndex>(nullptr);

    auto *Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(2, 2, 2, 2);
    Layout->setSpacing(2);
    FSeiten = new QStackedWidget(this);
    FTabs = new QTabBar(this);
    FTabs->setObjectName(QStringLiteral("tabsPunktrecherche"));
    FTabs->addTab(QStringLiteral("Verknüpfung"));
    FTabs->addTab(QStringLiteral("Ergebnis"));
    FTabs->setShape(QTabBar::RoundedSouth);
    Layout->addWidget(FSeiten, 1);
    Layout->addWidget(FTabs);

    // A negative image number leaves the button without an icon.
    auto NewButton = [](QToolBar *Bar, const char *Name, const QString &Text, const QString &Hint, int Bildnummer) {
        auto *Button = new QToolButton(Bar);
        Button->setObjectName(QString::fromLatin1(Name));
        Button->setText(Text);
        Button->setToolTip(Hint);
        if (TBilderModule *Bilder = BilderModule(); Bilder && Bildnummer >= 0)
            Button->setIcon(Bilder->IconAtEverySize(TImageFamily::Application, Bildnummer));
        Button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        Bar->addWidget(Button);
        return Button;
    };

    auto *Verknuepfung = new QWidget(FSeiten);
    Verknuepfung->setObjectName(QStringLiteral("pnltabsVerknuepfung"));
    // The tab index is stored shifted 24 bits left in the "Tag" property.
    Verknuepfung->setProperty("Tag", TabVerknuepfung << 24);
    auto *VLayout = new QVBoxLayout(Verknuepfung);
    VLayout->setContentsMargins(0, 0, 0, 0);
    VLayout->setSpacing(2);
    // The catalog and the two kinds of link each a bar that shows all its
    // tools; the links stand below the catalog where the window is narrow
    // (docked beside the tutorial's tree at the larger display sizes).
    auto *Leisten = new QWidget(Verknuepfung);
    Leisten->setObjectName(QStringLiteral("pnlVerknuepfungLeisten"));
    auto *Zeile = new TZeilenfluss(Leisten);
    Zeile->setSpacing(0);
    auto *VBar = new QToolBar(Leisten);
    VBar->setObjectName(QStringLiteral("hcbVerknuepfung"));
    auto *MengenBar = new QToolBar(Leisten);
    MengenBar->setObjectName(QStringLiteral("hcbVerknuepfungsmengen"));
    for (QToolBar *Leiste : {VBar, MengenBar})
        Leiste->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    FKatalog = NewButton(VBar, "tbtnLKTCMKatalog", QStringLiteral("TCM-Katalog"),
                         QStringLiteral("TCM-Diagnosen aus dem Katalog wählen"), 11);
    FVereinigung = NewButton(MengenBar, "tbtnVereinigungsmenge", QStringLiteral("Vereinigungsmenge"),
                             QStringLiteral("Jede TCM-Diagnose in einer eigenen Verknüpfung: größte Ergebnismenge"),
                             -1);
    FSchnitt = NewButton(MengenBar, "tbtnSchnittmenge", QStringLiteral("Schnittmenge"),
                         QStringLiteral("Alle TCM-Diagnosen in einer Verknüpfung: kleinste Ergebnismenge"), -1);
    Zeile->addWidget(VBar);
    Zeile->addWidget(MengenBar);
    VLayout->addWidget(Leisten);
    FGridView = new QTableWidget(Verknuepfung);
    FGridView->setObjectName(QStringLiteral("sgVerknuepfung"));
    FGridView->horizontalHeader()->hide();
    FGridView->verticalHeader()->hide();
    FGridView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FGridView->setSelectionMode(QAbstractItemView::NoSelection);
    FGridView->setShowGrid(false);
    FGridView->setItemDelegate(new TVerknuepfungDelegate(this));
    FGridView->setContextMenuPolicy(Qt::CustomContextMenu);
    FGridView->viewport()->setMouseTracking(true);
    // The grid accepts drops through sgVerknuepfungDragOver and sgVerknuepfungDragDrop.
    TAblageZiel::Einrichten(
        FGridView, [this](QObject *Quelle) { return sgVerknuepfungDragOver(Quelle); },
        [this](QObject *Quelle) { sgVerknuepfungDragDrop(Quelle); });
    // The viewport filter drives the help cursor over term cells, and the grid filter catches
    // FontChange for RelayoutGrid.
    FGridView->viewport()->installEventFilter(this);
    FGridView->installEventFilter(this);
    VLayout->addWidget(FGridView, 1);

    auto *Ergebnis = new QWidget(FSeiten);
    Ergebnis->setObjectName(QStringLiteral("pnltabsErgebnis"));
    Ergebnis->setProperty("Tag", TabErgebnis << 24);
    auto *ELayout = new QVBoxLayout(Ergebnis);
    ELayout->setContentsMargins(0, 0, 0, 0);
    ELayout->setSpacing(2);
    auto *EBar = new QToolBar(Ergebnis);
    EBar->setObjectName(QStringLiteral("hcbErgebnis"));
    FTafeln = NewButton(EBar, "tbtnAkupunkturpunkttafeln", QStringLiteral("Akupunkturtafeln"),
                        QStringLiteral("Zeigt die gefundenen Punkte auf den Akupunkturtafeln"), -1);
    FDrucken = NewButton(EBar, "tbtnDrucken", QStringLiteral("Drucken"), QStringLiteral("Druckt die Punktrecherche"), -1);
    FRecordCount = new QLabel(QStringLiteral("0"), EBar);
    FRecordCount->setObjectName(QStringLiteral("laRecordCount"));
    FRecordCount->setMargin(4);
    FRecordCount->setMinimumWidth(FRecordCount->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 8);
    EBar->addWidget(FRecordCount);
    FHint = new QLabel(EBar);
    FHint->setObjectName(QStringLiteral("laHint"));
    EBar->addWidget(FHint);
    ELayout->addWidget(EBar);
    auto *Splitter = new QSplitter(Qt::Horizontal, Ergebnis);
    Splitter->setObjectName(QStringLiteral("splErgebnis"));
    FTree = new TAkupunkturTree(Splitter);
    FTree->setObjectName(QStringLiteral("trvAkupunkturpunkte"));
    FTree->SetIndexBase(ErgebnisIndexBase);
    FTree->setHeaderHidden(true);
    // Three levels in a narrow tree: a small indent keeps the point codes readable.
    FTree->setIndentation(12);
    if (TBilderModule *Bilder = BilderModule())
        FTree->SetImageList(&Bilder->ViewImages());
    FHostErgebnis = new QWidget(Splitter);
    FHostErgebnis->setObjectName(QStringLiteral("pnlHostErgebnis"));
    auto *HostLayout = new QVBoxLayout(FHostErgebnis);
    HostLayout->setContentsMargins(0, 0, 0, 0);
    // Created with a nullptr owner, so it is a plain widget, then reparented into the result host
    // beside the tree.
    FPunktinformationen = new TfmPunktinformationen(nullptr);
    FPunktinformationen->setParent(FHostErgebnis);
    HostLayout->addWidget(FPunktinformationen);
    // The information pane takes the extra width; the tree's share is set in RelayoutGrid.
    Splitter->setStretchFactor(1, 1);
    ELayout->addWidget(Splitter, 1);
    FSeiten->addWidget(Verknuepfung);
    FSeiten->addWidget(Ergebnis);

    FGridMenu = new QMenu(this);
    FGridMenu->setObjectName(QStringLiteral("popmnuInformationen"));
    FGridTafeln = FGridMenu->addAction(QStringLiteral("&Akupunkturtafeln"));
    FGridTafeln->setObjectName(QStringLiteral("itmAkupunkturtafeln"));
    FGridInformationen = FGridMenu->addAction(QStringLiteral("TCM-&Informationen"));
    FGridInformationen->setObjectName(QStringLiteral("itmInformationen"));
    connect(FGridTafeln, &QAction::triggered, this, [this] {
        TAkupunkturtafelData Data;
        // FPopupTermID was set by sgVerknuepfungPopup when the menu opened. The context is the
        // term node's text, or empty if the index lacks it.
        Data.ID = FPopupTermID;
        Data.Context = FGridIdx->GetTreeNode(FPopupTermID) ? FGridIdx->GetTreeNode(FPopupTermID)->text(0) : QString();
        Data.Tafel = TAkupunkturtafelTyp::atTCMPunkte;
        OpenCatalogWindow(this, MK_AKUPUNKTURTAFELDATA, RecordParam(&Data));
    });
    connect(FGridInformationen, &QAction::triggered, this, [this] {
        TInformationenData Data;
        Data.ID = FPopupTermID;
        Data.Context = FGridIdx->GetTreeNode(FPopupTermID) ? FGridIdx->GetTreeNode(FPopupTermID)->text(0) : QString();
        OpenCatalogWindow(this, MK_INFORMATIONENDATA, RecordParam(&Data));
    });
    connect(FGridView, &QWidget::customContextMenuRequested, this, [this](const QPoint &Pos) {
        const QModelIndex Index = FGridView->indexAt(Pos);
        // The menu is moved before sgVerknuepfungPopup runs, because that method pops it at
        // FGridMenu->pos(). A click outside any cell passes −1, which disables both actions.
        FGridMenu->move(FGridView->viewport()->mapToGlobal(Pos));
        sgVerknuepfungPopup(Index.isValid() ? Index.column() : -1, Index.isValid() ? Index.row() : -1);
    });

    // The tree's own menu starts with the TCM terms of the point.
    QMenu *Menu = FTree->PopupMenu();
    // With an empty menu, First is nullptr and insertAction appends.
    QAction *First = Menu->actions().value(0);
    FZugehoerigkeit = new QAction(LoadResourceText(106), Menu);
    FZugehoerigkeit->setObjectName(QStringLiteral("itmTCMZugehoerigkeit"));
    Menu->insertAction(First, FZugehoerigkeit);
    Menu->insertSeparator(First);
    connect(FZugehoerigkeit, &QAction::triggered, this, [this] {
        const int ID = FTree->ActiveID();
        TGliederungData Data;
        Data.Params = &ID;
        Data.ParamCount = 1;
        Data.Context = FTree->ActiveText();
        Data.Gliederung = TGliederungsTyp::gtAkupunkturpunktTCMDiagnosen;
        // Only TCM terms already in the research grid are loaded into the outline.
        Data.OnLoadNode = [this](QObject *, int TCMID, bool &Accept) { Accept = FGrid.ContainsTerm(TCMID); };
        OpenCatalogWindow(FTree, MK_GLIEDERUNGDATA, RecordParam(&Data));
    });
    FTree->OnPopup = [this](TAVLTreeView *) {
        // Enabled only for an active point, and only when an outline window is registered.
        FZugehoerigkeit->setEnabled(FTree->ActiveID() > 0 && CatalogWindowRegistered(MK_GLIEDERUNGDATA));
    };

    connect(FTabs, &QTabBar::currentChanged, this, &TfmPunktrecherche::tabsPunktrechercheChange);
    // cellClicked delivers (row, column), and sgVerknuepfungClick takes (column, row).
    connect(FGridView, &QTableWidget::cellClicked, this, [this](int Row, int Column) { sgVerknuepfungClick(Column, Row); });
    connect(FKatalog, &QToolButton::clicked, this, [this] { tbtnLKTCMKatalogClick(); });
    connect(FVereinigung, &QToolButton::clicked, this, &TfmPunktrecherche::tbtnVereinigungsmengeClick);
    connect(FSchnitt, &QToolButton::clicked, this, &TfmPunktrecherche::tbtnSchnittmengeClick);
    connect(FTafeln, &QToolButton::clicked, this, &TfmPunktrecherche::tbtnAkupunkturpunkttafelnClick);
    connect(FDrucken, &QToolButton::clicked, this, &TfmPunktrecherche::tbtnDruckenClick);
    // Both signals call ShowPunkt. Its same-ID check keeps a click on the current item from
    // sending a second message.
    connect(FTree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *Current, QTreeWidgetItem *) { ShowPunkt(Current); });
    connect(FTree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *Item, int) { ShowPunkt(Item); });

    AddSearchItem(LoadResourceText(102), FGridView, FTabs, TabVerknuepfung);
    // Init starts with an empty grid. RelayoutGrid then sizes it to nothing, and the result
    // buttons stay off until a result exists.
    Init();
    RelayoutGrid();
    FTafeln->setEnabled(false);
    FDrucken->setEnabled(false);
    FinishCreation();
    ShowCaption();
}

TfmPunktrecherche::~TfmPunktrecherche()
{
    // The result tree borrows the point catalog's records.
    FTree->ClearTree();
    // Drops the grid's ID index to the term nodes, which also belong to the TCM catalog.
    FGridIdx->Clear();
}

void TfmPunktrecherche::Register()
{
    // One research window: asked again, the open one takes the new term.
    RegisterCatalogWindow(MK_TCMBEGRIFFDATA, [](QWidget *Owner) -> QWidget * {
        // Only a visible research window is reused; otherwise a new one is made for the owner.
        for (QWidget *Top : QApplication::topLevelWidgets())
            if (auto *Offen = qobject_cast<TfmPunktrecherche *>(Top); Offen && Offen->isVisible())
                return Offen;
        return new TfmPunktrecherche(Owner);
    });
}

void TfmPunktrecherche::ShowCaption()
{
    // Docked, the window keeps its caption.
    if (!Floating())
        return;
    setWindowTitle(FContext.isEmpty() ? BaseCaption() : BaseCaption() + QStringLiteral(": ") + FContext);
}

void TfmPunktrecherche::DoFloated() { ShowCaption(); }

void TfmPunktrecherche::DoShowObject(TMessage &Message)
{
    if (MessageKey(Message.WParam) != MK_TCMBEGRIFFDATA)
        return;
    const auto *Data = ParamRecord<TTCMBegriffData>(Message.LParam);
    if (!Data)
        return;
    // The open research asked again keeps its terms and takes the new one,
    // as a drop would add it.
    if (isVisible() && FGrid.TermCount() > 0) {
        // An unknown or duplicate term adds nothing, but the message still counts as handled.
        AddToHeaderCol(Data->ID);
        Message.Result = 1;
        return;
    }
    // A new research replaces the context and empties the grid. AddToHeaderCol creates the term
    // and the first empty column, AddLinkColumn adds the trailing one, and cell (1, 1) = "1" makes
    // column 1 require the term.
    FContext = Data->Context;
    Init();
    if (AddToHeaderCol(Data->ID)) {
        AddLinkColumn();
        FGrid.SetCell(1, 1, ZelleVerknuepft);
        ShowGrid();
    }
    ShowCaption();
    Message.Result = 1;
}

void TfmPunktrecherche::DoNotify(TMessage &Message)
{
    // A display size change re-measures the fonts and cell sizes.
    if (MessageKey(Message.WParam) == MK_NONE && Message.LParam == NC_DISPLAYCHANGED)
        RelayoutGrid();
}

int TfmPunktrecherche::MiscImageSize() const
{
    const TBilderModule *Bilder = BilderModule();
    // The link cell size follows the misc images; 16 without the image module.
    return Bilder ? Bilder->MiscImages().Width() : ImageFallbackSize;
}

void TfmPunktrecherche::Init()
{
    FGrid.Clear();
    FRowNodes.clear();
    FGridIdx->Clear();
    // A reset always returns to the grid tab.
    FTabs->setCurrentIndex(TabVerknuepfung);
    ShowGrid();
}

bool TfmPunktrecherche::AddToHeaderCol(int ID)
{
    TCatalog *Tcm = Katalog(TCatalogState::csTCMDiagnosen);
    // Node stays nullptr without a TCM catalog, for an ID ≤ 0, for a term already present, or for
    // an ID missing from the catalog index. Nothing is added then, but the grid is still redrawn
    // and false is returned.
    QTreeWidgetItem *Node = Tcm && ID > 0 && !FGrid.ContainsTerm(ID) ? Tcm->TreeIndex().GetTreeNode(ID) : nullptr;
    if (Node) {
        FGrid.AddTerm(ID, PunkteDesBegriffs(ID));
        // FRowNodes[r − 1] belongs to grid row r, and FGridIdx maps each term ID to its node for
        // the duplicate checks in the drag and drop code and for the popup context.
        FRowNodes.push_back(Node);
        FGridIdx->Add(ID, Node);
    }
    ShowGrid();
    return Node != nullptr;
}

void TfmPunktrecherche::AddLinkColumn()
{
    FGrid.AddLinkColumn();
    ShowGrid();
}

void TfmPunktrecherche::sgVerknuepfungClick(int Column, int Row)
{
    FGrid.Click(Column, Row);
    ShowGrid();
}

void TfmPunktrecherche::tbtnVereinigungsmengeClick()
{
    FGrid.Vereinigungsmenge();
    ShowGrid();
}

void TfmPunktrecherche::tbtnSchnittmengeClick()
{
    FGrid.Schnittmenge();
    ShowGrid();
}

void TfmPunktrecherche::ShowGrid()
{
    // One header row plus one row per term; the term column plus the link columns.
    const int Rows = FGrid.TermCount() + 1;
    const int Columns = FGrid.ColumnCount();
    FGridView->setUpdatesEnabled(false);
    FGridView->setRowCount(Rows);
    FGridView->setColumnCount(Columns);
    // Items are only enabled, so they can be neither selected nor edited. The text is set only
    // when it differs, which avoids needless repaints.
    auto SetText = [this](int Row, int Column, const QString &Text) {
        QTableWidgetItem *Item = FGridView->item(Row, Column);
        if (!Item) {
            Item = new QTableWidgetItem;
            Item->setFlags(Qt::ItemIsEnabled);
            FGridView->setItem(Row, Column, Item);
        }
        if (Item->text() != Text)
            Item->setText(Text);
    };
    // The corner caption appears only once terms exist.
    SetText(0, 0, FGrid.TermCount() > 0 ? LoadResourceText(102) : QString());
    for (int Column = 1; Column < Columns; ++Column)
        SetText(0, Column, FGrid.HeaderText(Column));
    for (int Row = 1; Row < Rows; ++Row) {
        SetText(Row, 0, FRowNodes[size_t(Row - 1)]->text(0));
        for (int Column = 1; Column < Columns; ++Column)
            SetText(Row, Column, QString(FGrid.Cell(Column, Row)));
    }
    FGridView->setUpdatesEnabled(true);
    RelayoutGrid();
}

void TfmPunktrecherche::UpdateGridState()
{
    const bool Begriffe = FGrid.TermCount() > 0;
    QPalette Farben = FGridView->palette();
    // An empty grid takes the button colour, and union and intersection need at least one term.
    Farben.setColor(QPalette::Base, Begriffe ? palette().color(QPalette::Base) : palette().color(QPalette::Button));
    FGridView->setPalette(Farben);
    FVereinigung->setEnabled(Begriffe);
    FSchnitt->setEnabled(Begriffe);
}

void TfmPunktrecherche::RelayoutGrid()
{
    const double M = Vergroesserung();
    // The header font scales with magnification: 14 px × M, so M = 1.5 gives 21 px. The tree's
    // minimum width is 130 × M = 195 px.
    FFixedFont = QFont(QStringLiteral("Tahoma"));
    FFixedFont.setPixelSize(int(std::ceil(14 * M)));
    FFixedFont.setWeight(QFont::Normal);
    FTree->setMinimumWidth(int(std::ceil(130 * M)));
    if (auto *Splitter = qobject_cast<QSplitter *>(FTree->parentWidget()))
        Splitter->setSizes({int(std::ceil(130 * M)), std::max(1, Splitter->width() - int(std::ceil(130 * M)))});
    UpdateGridState();
    // With no terms, every row and column shrinks to 0, so the empty grid shows nothing.
    if (FGrid.TermCount() == 0) {
        for (int Column = 0; Column < FGridView->columnCount(); ++Column)
            FGridView->setColumnWidth(Column, 0);
        for (int Row = 0; Row < FGridView->rowCount(); ++Row)
            FGridView->setRowHeight(Row, 0);
        return;
    }
    const int Bild = MiscImageSize();
    const QFontMetrics Metrik(FGridView->font());
    // Column 0 width is the widest of the corner caption and the term texts, plus the cell image,
    // a 4 px margin and the view image before the text.
    int Breite = Metrik.horizontalAdvance(LoadResourceText(102));
    for (const QTreeWidgetItem *Node : FRowNodes)
        Breite = std::max(Breite, Metrik.horizontalAdvance(Node->text(0)));
    // The term cell shows the view image before the text.
    const TBilderModule *Bilder = BilderModule();
    const int TextLinks = Bilder ? Bilder->ViewImages().Width() + 1 : 0;
    FGridView->setColumnWidth(0, Breite + Bild + 4 + TextLinks);
    const QFontMetrics Kopf(FFixedFont);
    // Row 0 must hold column 1's header rotated upright above the action image, but at least one
    // text line. Only column 1's header is measured.
    FGridView->setRowHeight(0, std::max(Kopf.horizontalAdvance(FGrid.HeaderText(1)) + Bild + 4, Metrik.height() + 4));
    // Link cells are square: a 16 px image gives 20 × 20.
    for (int Row = 1; Row < FGridView->rowCount(); ++Row)
        FGridView->setRowHeight(Row, Bild + 4);
    for (int Column = 1; Column < FGridView->columnCount(); ++Column)
        FGridView->setColumnWidth(Column, Bild + 4);
}

int TfmPunktrecherche::tbtnLKTCMKatalogClick()
{
    TfmKatalog *Fenster = TfmKatalog::Instance();
    // Without a catalog window, the result is Rejected and nothing changes.
    if (!Fenster)
        return QDialog::Rejected;
    const int Result = Fenster->ShowModal(TCatalogState::csTCMDiagnosen, FGridIdx.get());
    if (Result == QDialog::Accepted) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        // The guard restores the cursor on every way out, including an exception from the point
        // queries.
        const auto Ende = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
        QList<int> IDs;
        // Only entries shown as items count; the sort gives the rows ascending ID order.
        Fenster->GetSelection(TCatalogState::csTCMDiagnosen).ForEach([&IDs](TVarAVLNode *Entry) {
            if (ShowsAsItem(static_cast<QTreeWidgetItem *>(Entry->Data())))
                IDs << int(Entry->Key().Int64());
        });
        std::sort(IDs.begin(), IDs.end());
        // The selection replaces the whole research. The new terms sit in the single empty column,
        // so no column takes part until the user links them.
        Init();
        for (int ID : IDs)
            AddToHeaderCol(ID);
    }
    // The selection is cleared whether the dialog was accepted or not.
    Fenster->ClearSelection(TCatalogState::csTCMDiagnosen);
    // The catalog closed; the research goes on in front, not behind the main window.
    if (Floating())
        KeloToolWindows::ShowInFront(this);
    return Result;
}

bool TfmPunktrecherche::sgVerknuepfungDragOver(QObject *Source) const
{
    int ID = 0;
    // Three source kinds are accepted; a catalog record must be an item, and the diagnosis list
    // gives its item key.
    if (auto *Tree = qobject_cast<TTCMTree *>(Source)) {
        const TCatalogNodeData *Record = CatalogRecord(Tree->currentItem());
        ID = Record && Record->IsItem ? Record->ID : 0;
    } else if (auto *Diagnostik = qobject_cast<TTCMDiagnostikList *>(Source)) {
        ID = Diagnostik->currentItem() ? ItemDataKey(Diagnostik->currentItem()).value_or(0) : 0;
    } else if (auto *List = qobject_cast<TTCMList *>(Source)) {
        const TCatalogNodeData *Record = CatalogRecord(List->currentItem());
        ID = Record && Record->IsItem ? Record->ID : 0;
    }
    // Only a positive ID not yet in the grid is accepted.
    return ID > 0 && !FGridIdx->GetTreeNode(ID);
}

void TfmPunktrecherche::sgVerknuepfungDragDrop(QObject *Source)
{
    if (!sgVerknuepfungDragOver(Source))
        return;
    // A source that is not a QTreeWidget, or has no current item, adds nothing even after DragOver
    // accepted it.
    const auto *Tree = qobject_cast<QTreeWidget *>(Source);
    if (!Tree || !Tree->currentItem())
        return;
    const TCatalogNodeData *Record = CatalogRecord(Tree->currentItem());
    const int ID = qobject_cast<TTCMDiagnostikList *>(Source) ? ItemDataKey(Tree->currentItem()).value_or(0)
                                                               : (Record ? Record->ID : 0);
    AddToHeaderCol(ID);
}

bool TfmPunktrecherche::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == FGridView->viewport()) {
        switch (Event->type()) {
        case QEvent::MouseMove: {
            const QModelIndex Index = FGridView->indexAt(static_cast<QMouseEvent *>(Event)->position().toPoint());
            // Term cells (column 0, rows ≥ 1) show the help cursor, and their context menu offers
            // the term's windows.
            const bool Begriff = Index.isValid() && Index.column() == 0 && Index.row() >= 1;
            FGridView->viewport()->setCursor(Begriff ? KeloCursors::Cursor(KeloCursors::crHelp) : QCursor());
            break;
        }
        default:
            break;
        }
    }
    // The cells are measured in the grid's font: when the display size
    // changes it, the notice may come before the grid has its new font, and
    // the columns kept the old widths and cut the heading into its picture.
    if (Watched == FGridView && Event->type() == QEvent::FontChange)
        RelayoutGrid();
    return TDockForm::eventFilter(Watched, Event);
}

void TfmPunktrecherche::sgVerknuepfungPopup(int Column, int Row, bool ShowMenu)
{
    // Only a term cell yields an ID; anything else gives 0, which disables both actions.
    FPopupTermID = Column == 0 && Row >= 1 && Row <= FGrid.TermCount() ? FGrid.TermID(Row) : 0;
    FGridTafeln->setEnabled(FPopupTermID > 0 && CatalogWindowRegistered(MK_AKUPUNKTURTAFELDATA));
    FGridInformationen->setEnabled(FPopupTermID > 0 && CatalogWindowRegistered(MK_INFORMATIONENDATA));
    if (ShowMenu)
        FGridMenu->popup(FGridMenu->pos());
}

void TfmPunktrecherche::tabsPunktrechercheChange(int Index)
{
    if (Index < 0 || Index >= FSeiten->count())
        return;
    FSeiten->setCurrentIndex(Index);
    // The result is recomputed each time its tab is shown. processEvents lets the new tree paint
    // before WM_ASSISTANT is posted.
    if (Index == TabErgebnis) {
        ComputeResult();
        QApplication::processEvents();
        PostMessage(this, WM_ASSISTANT, AS_LINK, 1);
    }
}

void TfmPunktrecherche::ComputeResult()
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const auto Ende = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
    FErgebnis = ::ComputeResult(FGrid);

    FTree->setUpdatesEnabled(false);
    FTree->ClearTree();
    // Resetting FPunktID lets ShowPunkt send the first leaf even when it is the point shown
    // before.
    FPunktID = 0;
    int Anzahl = 0;
    if (TCatalog *Punkte = Katalog(TCatalogState::csAkupunkturpunkte)) {
        // The point catalog is waited for before its nodes are read.
        Punkte->WaitFor();
        QHash<int, QTreeWidgetItem *> Stufen;
        QHash<QString, QTreeWidgetItem *> Leitbahnen;
        // The tree is built as score node ("3×"), then the point's parent catalog node, then the
        // point. Parents are keyed by score text plus parent ID, so one parent under two scores
        // gives two nodes.
        for (int p = 0; p < TBitBlockArray::BitCount; ++p) {
            const int Score = FErgebnis.Scores[size_t(p)];
            if (Score <= 0)
                continue;
            QTreeWidgetItem *KatalogKnoten = Punkte->CatalogNode(p + 1);
            TCatalogNodeData *Record = CatalogNodeData(KatalogKnoten);
            // Points outside the catalog (a complement holds every ID) are no results.
            if (!KatalogKnoten || !Record)
                continue;
            // A reference into the hash, so the new node is stored for later points with the same
            // score.
            QTreeWidgetItem *&Stufe = Stufen[Score];
            if (!Stufe) {
                Stufe = new QTreeWidgetItem(FTree, {ScoreText(Score)});
                FTree->SetNodeImage(Stufe, ErgebnisIndexBase - 1);
            }
            QTreeWidgetItem *Eltern = Stufe;
            if (QTreeWidgetItem *Leitbahn = Record->ParentID > 0 ? Punkte->CatalogNode(Record->ParentID) : nullptr) {
                QTreeWidgetItem *&Knoten = Leitbahnen[ScoreText(Score) + QString::number(Record->ParentID)];
                if (!Knoten) {
                    Knoten = new QTreeWidgetItem(Stufe, {Leitbahn->text(0)});
                    FTree->SetNodeImage(Knoten, ErgebnisIndexBase);
                }
                Eltern = Knoten;
            }
            auto *Punkt = new TCatalogTreeNode(Record, KatalogKnoten->text(0));
            Eltern->addChild(Punkt);
            // The second image index comes from Bedeutung: 2 × Bedeutung − 1, so 2 gives 3.
            FTree->SetNodeImage(Punkt, NodeImageIndex(KatalogKnoten), 2 * Record->Bedeutung - 1);
            ++Anzahl;
        }
        // Score nodes sort by score descending, because their "N×" texts are parsed; the texts
        // below them carry no score and sort by character codes.
        SortResult(FTree, nullptr);
        FTree->expandAll();
    }
    FTree->setUpdatesEnabled(true);
    FRecordCount->setText(QString::number(Anzahl));

    // The current point is the first leaf, reached by following first children down.
    QTreeWidgetItem *Blatt = FTree->topLevelItem(0);
    while (Blatt && Blatt->childCount() > 0)
        Blatt = Blatt->child(0);
    if (Blatt) {
        FTree->setCurrentItem(Blatt);
        ShowPunkt(Blatt);
        FTafeln->setEnabled(CatalogWindowRegistered(MK_AKUPUNKTURTAFELDATA));
        // Printing needs a research print job to be set.
        FDrucken->setEnabled(bool(Druckauftraege().Recherche));
    } else {
        FHint->clear();
        FPunktID = 0;
        FTafeln->setEnabled(false);
        FDrucken->setEnabled(false);
    }
}

void TfmPunktrecherche::ShowPunkt(QTreeWidgetItem *Node)
{
    const TCatalogNodeData *Record = CatalogNodeData(Node);
    // Nodes without a catalog record, such as score and parent nodes, and the point already shown
    // are ignored.
    if (!Record || Record->ID == FPunktID)
        return;
    FPunktID = Record->ID;
    FHint->setText(Node->text(0));
    TInformationenData Data;
    Data.ID = FPunktID;
    Data.Context = Node->text(0);
    // Sent synchronously to the embedded view, which writes its pending note before showing the
    // new point.
    SendMessage(FPunktinformationen, WM_DATAMESSAGE, MakeWParam(MK_INFORMATIONENDATA, MA_SHOW), RecordParam(&Data));
}

void TfmPunktrecherche::tbtnAkupunkturpunkttafelnClick()
{
    TAkupunkturtafelData Data;
    Data.ID = 0;
    Data.Context = LoadResourceText(114);
    Data.Tafel = TAkupunkturtafelTyp::atAuswahlPunkte;
    // Every point node of the tree goes into the selection, in tree order.
    for (QTreeWidgetItemIterator It(FTree); *It; ++It)
        if (const TCatalogNodeData *Record = CatalogNodeData(*It))
            Data.Auswahl << Record->ID;
    OpenCatalogWindow(this, MK_AKUPUNKTURTAFELDATA, RecordParam(&Data));
}

TRechercheGitter TfmPunktrecherche::Gitter() const
{
    TRechercheGitter Result;
    // Copies the table as shown, header row and term column included, with cells "0", "1" or "2".
    for (int Row = 0; Row < FGridView->rowCount(); ++Row) {
        QStringList Zeile;
        for (int Column = 0; Column < FGridView->columnCount(); ++Column) {
            const QTableWidgetItem *Item = FGridView->item(Row, Column);
            Zeile << (Item ? Item->text() : QString());
        }
        Result.Cells.push_back(Zeile);
    }
    return Result;
}

std::vector<TRechercheKnoten> TfmPunktrecherche::Ergebnisknoten() const
{
    std::vector<TRechercheKnoten> Result;
    for (QTreeWidgetItemIterator It(FTree); *It; ++It) {
        TRechercheKnoten Knoten;
        const TCatalogNodeData *Record = CatalogNodeData(*It);
        Knoten.PunktID = Record ? Record->ID : 0;
        Knoten.Text = (*It)->text(0);
        // Level counts ancestors: score node 0, parent node 1, point 2 (or 1 without a parent
        // node).
        for (const QTreeWidgetItem *Eltern = (*It)->parent(); Eltern; Eltern = Eltern->parent())
            ++Knoten.Level;
        Knoten.ImageIndex = NodeImageIndex(*It);
        // Nodes without a record get PunktID 0 and Bedeutung −1.
        Knoten.Bedeutung = Record ? Record->Bedeutung : -1;
        Result.push_back(Knoten);
    }
    return Result;
}

void TfmPunktrecherche::tbtnDruckenClick()
{
    const auto &Drucken = Druckauftraege().Recherche;
    if (!Drucken)
        return;
    FDrucken->setEnabled(false);
    // The button stays off while printing; afterwards it is on again only if the tree has items.
    const auto Ende = qScopeGuard([this] { FDrucken->setEnabled(FTree->topLevelItemCount() > 0); });
    try {
        Drucken(Gitter(), Ergebnisknoten());
    } catch (const std::exception &Fehler) {
        MessageDialog(QStringLiteral("Die Punktrecherche konnte nicht gedruckt werden:\n%1")
                          .arg(QString::fromUtf8(Fehler.what())),
                      mtError, mbOK, 0);
    }
}
