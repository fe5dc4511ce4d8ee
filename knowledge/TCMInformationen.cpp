/*
 * A window, free-standing or docked, that shows one TCM diagnosis term on six tab pages. The pages
 * are: linked symptoms, causes and therapy hints from the language connection, roots and branches
 * with a step-back history, the point combination, and an editable note. ShowTerm is the entry
 * point: DoShowObject and RefreshData reach it with a TInformationenData. It first writes the
 * pending note, then reloads only the requested pages. Relation lists and trees carry catalog
 * records borrowed from the catalog window, so they are emptied before the window is destroyed.
 * The note is written after a pause in typing, before another term loads, and on close. The point
 * combination is rewritten in one transaction after the catalog dialog is accepted.
 */
#include "knowledge/TCMInformationen.h"

#include "core/ADODaten.h"
#include "core/ADOQuery.h"
#include "core/CatalogNodeData.h"
#include "core/DatabaseError.h"
#include "core/Field.h"
#include "core/KeloMessages.h"
#include "core/MessageDialog.h"
#include "framework/Bilder.h"
#include "framework/KeloItemData.h"
#include "framework/KeloReiterkuerzung.h"
#include "framework/KeloTCMControls.h"
#include "framework/KeloToolWindows.h"
#include "framework/KeloVarAVLTree.h"
#include "knowledge/Katalog.h"
#include "knowledge/Wissensteile.h"

#include <QCloseEvent>
#include <QDialog>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The note is written this long after the last key press, so that a crash
// loses at most the last moment of typing.
constexpr int NoteDelayMs = 600;

TADODatenModule *Daten()
{
    // Returns null unless the module exists and is connected, so callers test a single pointer.
    TADODatenModule *Module = ADODatenModule();
    return Module && Module->Connected() ? Module : nullptr;
}

TCatalog *Katalog(TCatalogState State)
{
    // Null when the catalog window has no instance; otherwise the catalog for the given state.
    TfmKatalog *Window = TfmKatalog::Instance();
    return Window ? &Window->GetKatalog(State) : nullptr;
}

QPlainTextEdit *Memo(QWidget *Parent, const QString &Name, const QString &Hint, bool ReadOnly)
{
    auto *Edit = new QPlainTextEdit(Parent);
    Edit->setObjectName(Name);
    Edit->setStatusTip(Hint);
    Edit->setReadOnly(ReadOnly);
    return Edit;
}

QToolButton *ToolButton(QToolBar *Bar, const QString &Name, const QString &Hint, int Image)
{
    auto *Button = new QToolButton(Bar);
    Button->setObjectName(Name);
    Button->setToolTip(Hint);
    Button->setStatusTip(Hint);
    // The button gets an icon only when the image module exists and Image is not negative;
    // otherwise it shows the hint as its text.
    if (TBilderModule *Bilder = BilderModule(); Bilder && Image >= 0)
        Button->setIcon(Bilder->IconAtEverySize(TImageFamily::Application, Image));
    else
        Button->setText(Hint);
    Bar->addWidget(Button);
    return Button;
}

TTCMList *RelationList(QWidget *Parent, const QString &Name, const QString &Column, const QString &Hint)
{
    auto *List = new TTCMList(Parent);
    List->setObjectName(Name);
    List->setStatusTip(Hint);
    // One stretched, hidden-header column sorted ascending, so relation rows appear in
    // alphabetical order whatever order the query returns them in.
    List->setHeaderLabels({Column});
    List->setHeaderHidden(true);
    List->header()->setSectionResizeMode(QHeaderView::Stretch);
    List->setSortingEnabled(true);
    List->sortByColumn(0, Qt::AscendingOrder);
    List->setAutoScroll(true);
    if (TBilderModule *Bilder = BilderModule())
        List->SetImageList(&Bilder->ViewImages());
    return List;
}

} // namespace

// --- up-down ----------------------------------------------------------------------------------

TUpDown::TUpDown(QWidget *Parent) : QWidget(Parent)
{
    // Positions run from FMinimum (never above 0) up to 0, where 0 is the newest entry. Up moves
    // toward 0 and down toward FMinimum.
    auto *Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->setSpacing(0);
    FUp = new QToolButton(this);
    FUp->setArrowType(Qt::UpArrow);
    FUp->setObjectName(QStringLiteral("btnVor"));
    FDown = new QToolButton(this);
    FDown->setArrowType(Qt::DownArrow);
    FDown->setObjectName(QStringLiteral("btnZurueck"));
    for (QToolButton *Button : {FUp, FDown}) {
        Button->setAutoRaise(true);
        Button->setFixedSize(16, 12);
        Layout->addWidget(Button);
    }
    connect(FUp, &QToolButton::clicked, this, [this] { Step(1); });
    connect(FDown, &QToolButton::clicked, this, [this] { Step(-1); });
    Refresh();
}

void TUpDown::SetMinimum(int Value)
{
    // The minimum is clamped to 0 at most and the position is re-clamped: SetMinimum(2) gives 0,
    // and after SetMinimum(-1) a position of -3 becomes -1.
    FMinimum = qMin(Value, 0);
    FPosition = qBound(FMinimum, FPosition, 0);
    Refresh();
}

void TUpDown::SetPosition(int Value)
{
    // With minimum -3, SetPosition(5) gives 0 and SetPosition(-7) gives -3.
    FPosition = qBound(FMinimum, Value, 0);
    Refresh();
}

void TUpDown::Step(int Delta)
{
    const int Old = FPosition;
    SetPosition(FPosition + Delta);
    // Clicked fires only when the position really moved, so a press at either end emits nothing.
    if (FPosition != Old)
        emit Clicked();
}

void TUpDown::Refresh()
{
    // Each button is disabled at the end it would move past.
    FUp->setEnabled(FPosition < 0);
    FDown->setEnabled(FPosition > FMinimum);
}

// --- the window -------------------------------------------------------------------------------

TfmTCMInformationen::TfmTCMInformationen(QWidget *Owner) : TDockForm(Owner, QStringLiteral("TCM-Informationen"))
{
    // Only the free-standing form is a tool window that deletes itself when closed.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlag(Qt::Tool);
    Build();
}

TfmTCMInformationen::TfmTCMInformationen(QWidget *Owner, THostPageControl *DockHost, QWidget *ControlPanel)
    : TDockForm(Owner, QStringLiteral("TCM-Informationen"), DockHost, ControlPanel)
{
    Build();
}

void TfmTCMInformationen::Build()
{
    setObjectName(QStringLiteral("fmTCMInformationen"));
    setProperty("HelpContext", HelpContext);
    auto *Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(2, 2, 2, 2);
    Layout->setSpacing(2);
    pnlInformationen = new QStackedWidget(this);
    pnlInformationen->setObjectName(QStringLiteral("pnlInformationen"));
    tabsTCMInformationen = new QTabBar(this);
    tabsTCMInformationen->setObjectName(QStringLiteral("tabsTCMInformationen"));
    tabsTCMInformationen->setShape(QTabBar::RoundedSouth);
    tabsTCMInformationen->setToolTip(QStringLiteral("Register zur TCM-Diagnose"));
    tabsTCMInformationen->setExpanding(false);
    tabsTCMInformationen->setUsesScrollButtons(true);
    Layout->addWidget(pnlInformationen, 1);
    Layout->addWidget(tabsTCMInformationen);

    // Each panel is appended to the stacked widget, so the order of Page calls fixes page indexes
    // 0 to 5. The tab bar's currentChanged index switches to these pages, so the tab captions
    // below must follow the same order.
    auto Page = [this](const QString &Name) {
        auto *Panel = new QWidget(pnlInformationen);
        Panel->setObjectName(Name);
        auto *PanelLayout = new QVBoxLayout(Panel);
        PanelLayout->setContentsMargins(0, 0, 0, 0);
        PanelLayout->setSpacing(2);
        pnlInformationen->addWidget(Panel);
        return Panel;
    };

    // 0: the symptoms.
    QWidget *Symptome = Page(QStringLiteral("pnltabsSymptome"));
    auto *SymptomBar = new QToolBar(QStringLiteral("Symptome"), Symptome);
    SymptomBar->setObjectName(QStringLiteral("tlbSymptome"));
    auto *SymptomExpand = new TExpandTreeViewButton(SymptomBar);
    SymptomExpand->setObjectName(QStringLiteral("tbtnAnsichtSymptome"));
    SymptomExpand->setToolTip(QStringLiteral("Ansicht umschalten"));
    SymptomBar->addWidget(SymptomExpand);
    trvSymptome = new TSymptomTree(Symptome);
    trvSymptome->setObjectName(QStringLiteral("trvSymptome"));
    trvSymptome->setStatusTip(QStringLiteral("Übersicht der Symptome zur TCM-Diagnose"));
    trvSymptome->SetIndexBase(TSymptomTree::SymptomIndexBase);
    SymptomExpand->SetControl(trvSymptome);
    SetExpandImages(SymptomExpand);
    Symptome->layout()->addWidget(SymptomBar);
    Symptome->layout()->addWidget(trvSymptome);
    // 1 and 2: the reference texts.
    memUrsachen = Memo(Page(QStringLiteral("pnltabsUrsachen")), QStringLiteral("memUrsachen"),
                       QStringLiteral("Ursachen zur TCM-Diagnose"), true);
    memUrsachen->parentWidget()->layout()->addWidget(memUrsachen);
    memTherapiehinweise = Memo(Page(QStringLiteral("pnltabsTherapiehinweise")), QStringLiteral("memTherapiehinweise"),
                               QStringLiteral("Therapiehinweise zur TCM-Diagnose"), true);
    memTherapiehinweise->parentWidget()->layout()->addWidget(memTherapiehinweise);
    // 3: roots and branches around the term shown.
    pnlWurzelZweig = Page(QStringLiteral("pnlWurzelZweig"));
    auto Bold = [](QLabel *Label) {
        QFont Font = Label->font();
        Font.setBold(true);
        Label->setFont(Font);
        return Label;
    };
    pnlZweig = new QWidget(pnlWurzelZweig);
    pnlZweig->setObjectName(QStringLiteral("pnlZweig"));
    auto *ZweigLayout = new QVBoxLayout(pnlZweig);
    ZweigLayout->setContentsMargins(0, 0, 0, 0);
    lvZweig = RelationList(pnlZweig, QStringLiteral("lvZweig"), QStringLiteral("TCM-Zweig"),
                           QStringLiteral("Zweig der TCM-Diagnose"));
    auto *ZweigLabel = Bold(new QLabel(QStringLiteral("&Zweig:"), pnlZweig));
    ZweigLabel->setObjectName(QStringLiteral("laZweig"));
    ZweigLabel->setBuddy(lvZweig);
    ZweigLayout->addWidget(ZweigLabel);
    ZweigLayout->addWidget(lvZweig, 1);
    pnlMitte = new QWidget(pnlWurzelZweig);
    auto *MitteLayout = new QHBoxLayout(pnlMitte);
    MitteLayout->setContentsMargins(0, 0, 0, 0);
    pnlTCMDiagnose = Bold(new QLabel(pnlMitte));
    pnlTCMDiagnose->setObjectName(QStringLiteral("pnlTCMDiagnose"));
    pnlTCMDiagnose->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    pnlTCMDiagnose->setAutoFillBackground(true);
    pnlTCMDiagnose->setBackgroundRole(QPalette::Midlight);
    pnlTCMDiagnose->setAlignment(Qt::AlignCenter);
    pnlTCMDiagnose->setStatusTip(QStringLiteral("TCM-Diagnose"));
    odTCMDiagnosen = new TUpDown(pnlMitte);
    odTCMDiagnosen->setObjectName(QStringLiteral("odTCMDiagnosen"));
    odTCMDiagnosen->setStatusTip(
        QStringLiteral("Innerhalb der aufeinanderfolgend ausgewählten TCM-Diagnosen navigieren"));
    // Enabled by PushHistory only once there is an earlier entry to step back to.
    odTCMDiagnosen->setEnabled(false);
    MitteLayout->addWidget(pnlTCMDiagnose, 1);
    MitteLayout->addWidget(odTCMDiagnosen);
    pnlWurzel = new QWidget(pnlWurzelZweig);
    pnlWurzel->setObjectName(QStringLiteral("pnlWurzel"));
    auto *WurzelLayout = new QVBoxLayout(pnlWurzel);
    WurzelLayout->setContentsMargins(0, 0, 0, 0);
    lvWurzel = RelationList(pnlWurzel, QStringLiteral("lvWurzel"), QStringLiteral("TCM-Wurzel"),
                            QStringLiteral("Wurzel der TCM-Diagnose"));
    auto *WurzelLabel = Bold(new QLabel(QStringLiteral("&Wurzel:"), pnlWurzel));
    WurzelLabel->setObjectName(QStringLiteral("laWurzel"));
    WurzelLabel->setBuddy(lvWurzel);
    WurzelLayout->addWidget(WurzelLabel);
    WurzelLayout->addWidget(lvWurzel, 1);
    auto *WurzelZweigLayout = static_cast<QVBoxLayout *>(pnlWurzelZweig->layout());
    WurzelZweigLayout->addWidget(pnlZweig, 1);
    WurzelZweigLayout->addWidget(pnlMitte);
    WurzelZweigLayout->addWidget(pnlWurzel, 1);
    // 4: the point combination.
    QWidget *Punkte = Page(QStringLiteral("pnltabsPunktkombination"));
    auto *PunktBar = new QToolBar(QStringLiteral("Punktkombinationen"), Punkte);
    PunktBar->setObjectName(QStringLiteral("tlbPunktkombination"));
    auto *PunktExpand = new TExpandTreeViewButton(PunktBar);
    PunktExpand->setObjectName(QStringLiteral("tbtnAnsichtPunktkombination"));
    PunktExpand->setToolTip(QStringLiteral("Ansicht umschalten"));
    PunktBar->addWidget(PunktExpand);
    tbtnLKAkupunkturKatalog = ToolButton(PunktBar, QStringLiteral("tbtnLKAkupunkturKatalog"),
                                         QStringLiteral("Akupunktur-Katalog"), 11);
    tbtnPunktkombinationAkupunkturtafeln =
        ToolButton(PunktBar, QStringLiteral("tbtnPunktkombinationAkupunkturtafeln"),
                   QStringLiteral("Akupunkturtafeln zur Punktkombination"), 12);
    // ShowTerm enables both buttons once a term with an ID above 0 is shown.
    tbtnLKAkupunkturKatalog->setEnabled(false);
    tbtnPunktkombinationAkupunkturtafeln->setEnabled(false);
    trvPunktkombination = new TAkupunkturTree(Punkte);
    trvPunktkombination->setObjectName(QStringLiteral("trvPunktkombination"));
    trvPunktkombination->setStatusTip(QStringLiteral("Übersicht der Punktkombination zur TCM-Diagnose"));
    trvPunktkombination->SetIndexBase(9);
    PunktExpand->SetControl(trvPunktkombination);
    SetExpandImages(PunktExpand);
    Punkte->layout()->addWidget(PunktBar);
    Punkte->layout()->addWidget(trvPunktkombination);
    // 5: the practitioner's note.
    memNotiz = Memo(Page(QStringLiteral("pnltabsNotiz")), QStringLiteral("memNotiz"),
                    QStringLiteral("Notiz zur TCM-Diagnose"), false);
    memNotiz->parentWidget()->layout()->addWidget(memNotiz);
    // Editable only after LoadNote finds the term's row.
    memNotiz->setEnabled(false);

    // The captions follow the order of the pages created above, because tab index i shows stacked
    // page i.
    for (const QString &Caption : {QStringLiteral("Symptome"), QStringLiteral("Ursachen"),
                                   QStringLiteral("Therapiehinweise"), QStringLiteral("Wurzel und Zweig"),
                                   QStringLiteral("Punktkombination"), QStringLiteral("Notiz")})
        tabsTCMInformationen->addTab(Caption);
    if (TBilderModule *Bilder = BilderModule()) {
        trvSymptome->SetImageList(&Bilder->ViewImages());
        trvPunktkombination->SetImageList(&Bilder->ViewImages());
    }
    // These indexes are handed to LoadTree and to the catalog dialog. They must be emptied before
    // the window goes (see the destructor).
    FSymptomIdx = std::make_unique<TTreeIndex>(trvSymptome);
    FAkupunkturpunktIdx = std::make_unique<TTreeIndex>(trvPunktkombination);
    FNoteTimer = new QTimer(this);
    // Single-shot: every key press restarts the 600 ms count, so the note is written once, 600 ms
    // after the last press.
    FNoteTimer->setSingleShot(true);
    FNoteTimer->setInterval(NoteDelayMs);

    // What the search dialog of the window this one docks into offers.
    AddSearchItem(LoadResourceText(97), trvSymptome, tabsTCMInformationen, TabSymptome);
    AddSearchItem(LoadResourceText(113), memUrsachen, tabsTCMInformationen, TabUrsachen);
    AddSearchItem(LoadResourceText(110), memTherapiehinweise, tabsTCMInformationen, TabTherapiehinweise);
    AddSearchItem(LoadResourceText(117), lvZweig, tabsTCMInformationen, TabWurzelZweig);
    AddSearchItem(LoadResourceText(78), trvPunktkombination, tabsTCMInformationen, TabPunktkombination);
    AddSearchItem(LoadResourceText(69), memNotiz, tabsTCMInformationen, TabNotiz);

    connect(tabsTCMInformationen, &QTabBar::currentChanged, pnlInformationen, &QStackedWidget::setCurrentIndex);
    // A double-click in either list moves to that term and extends the history.
    for (TTCMList *List : {lvZweig, lvWurzel})
        connect(List, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *Item) { FollowRelation(Item); });
    connect(odTCMDiagnosen, &TUpDown::Clicked, this, [this] { odTCMDiagnosenClick(); });
    connect(tbtnLKAkupunkturKatalog, &QToolButton::clicked, this, [this] { tbtnLKAkupunkturKatalogClick(); });
    connect(tbtnPunktkombinationAkupunkturtafeln, &QToolButton::clicked, this,
            [this] { tbtnPunktkombinationAkupunkturtafelnClick(); });
    connect(memNotiz, &QPlainTextEdit::textChanged, this, [this] {
        // Fills done by LoadNote set FLoadingNote, so loading a note never marks it changed or
        // starts a write.
        if (FLoadingNote)
            return;
        FNoteChanged = true;
        FNoteTimer->start();
    });
    connect(FNoteTimer, &QTimer::timeout, this, [this] { StoreNote(); });
    trvSymptome->OnSetRelevance = [this](TSymptomTree *Sender) { trvSymptome->RefreshRelevance(Sender->ActiveID()); };
    if (DockHost()) {
        // Docked beside a tree, the six whole captions are wider than the
        // room a small main window leaves at the larger display sizes.
        new TReiterKuerzung(tabsTCMInformationen, {{QStringLiteral("Therapiehinweise"), QStringLiteral("Therapie")},
                                                   {QStringLiteral("Wurzel und Zweig"), QStringLiteral("Wurzel/Zweig")},
                                                   {QStringLiteral("Punktkombination"), QStringLiteral("Punkte")}});
        resize(320, 400);
    } else {
        // A window of its own is never narrower than its row of tabs, so
        // every tab shows whole at every display size (the six of them in
        // the large size take about 900 pixels, within the work area of a
        // 1024-pixel main window); tabs behind scroll arrows were taken for
        // missing.
        tabsTCMInformationen->setElideMode(Qt::ElideNone);
        tabsTCMInformationen->setUsesScrollButtons(false);
        KeloToolWindows::FollowDisplaySize(this, QSize(320, 400));
    }
    // Before the stored placement, which replaces the size the window opens at.
    FinishCreation();
    ShowCaption();
}

TfmTCMInformationen::~TfmTCMInformationen()
{
    // The pending note is written first, while memNotiz and FNoteID are still valid.
    StoreNote();
    // The trees borrow catalog records; the indexes go first.
    lvZweig->clear();
    lvWurzel->clear();
    FSymptomIdx->Clear();
    FAkupunkturpunktIdx->Clear();
}

void TfmTCMInformationen::Register()
{
    RegisterCatalogWindow(MK_INFORMATIONENDATA,
                          [](QWidget *Owner) -> QWidget * { return new TfmTCMInformationen(Owner); });
}

void TfmTCMInformationen::DoShowObject(TMessage &Message)
{
    // Ignored unless the key matches and a record pointer comes with it.
    if (MessageKey(Message.WParam) != MK_INFORMATIONENDATA || !Message.LParam)
        return;
    ShowTerm(*ParamRecord<TInformationenData>(Message.LParam));
}

int TfmTCMInformationen::AssistanceID()
{
    // Only where the next term can be shown in its place: on the first page of
    // a host that answers key 10 (the tutorial), for a catalog term whose
    // symptoms were looked up and there are none.
    if (Floating() || !DockHost() || DockHost()->indexOf(this) != 0 || !FOhneSymptome || TermID() <= 0)
        return 0;
    // The term must be an item node of the TCM diagnosis catalog; a missing catalog or node gives
    // 0.
    TCatalog *Catalog = Katalog(TCatalogState::csTCMDiagnosen);
    QTreeWidgetItem *Node = Catalog ? Catalog->TreeIndex().GetTreeNode(TermID()) : nullptr;
    const TCatalogNodeData *Record = Node ? CatalogRecord(Node) : nullptr;
    return Record && Record->IsItem ? AssistanceOhneSymptome : 0;
}

void TfmTCMInformationen::DoAssistance(TMessage &Message)
{
    // Answers only for its own assistance ID.
    if (Message.LParam != AssistanceOhneSymptome)
        return;
    if (Message.WParam == AS_ACTION) {
        // The host shows the next term that has symptoms.
        if (AssistanceID() == AssistanceOhneSymptome)
            Message.Result =
                SendMessage(this, WM_HOSTMESSAGE, MakeWParam(MK_INFORMATION, MA_SHOW), TermID()) ? 1 : 0;
    } else {
        Message.Result = AssistanceOhneSymptome;
    }
}

void TfmTCMInformationen::DoNotify(TMessage &Message)
{
    // A change of display size re-applies the fixed height of the middle row.
    if (Message.LParam == NC_DISPLAYCHANGED)
        pnlWurzelZweigResize();
}

bool TfmTCMInformationen::Requested(int Page) const
{
    // An empty list means every page: no indexes reload all six, while {3} reloads only roots and
    // branches.
    return FIndexes.isEmpty() || FIndexes.contains(Page);
}

void TfmTCMInformationen::ShowTerm(const TInformationenData &Data)
{
    // The note of the term shown so far is written before another replaces it.
    StoreNote();
    // The indexes are copied, and the stored record keeps no pointer into the sender's array;
    // RefreshData points a fresh copy at FIndexes.
    FIndexes.clear();
    if (Data.Indexes)
        for (int i = 0; i < Data.IndexCount; ++i)
            FIndexes.append(Data.Indexes[i]);
    FInformationenData = Data;
    FInformationenData.Indexes = nullptr;
    FInformationenData.IndexCount = 0;
    const int ID = Data.ID;
    // The catalog button is disabled while the catalog window is visible, because the button opens
    // that window modally.
    const bool KatalogSichtbar = TfmKatalog::Instance() && TfmKatalog::Instance()->isVisible();
    tbtnLKAkupunkturKatalog->setEnabled(ID > 0 && !KatalogSichtbar);
    tbtnPunktkombinationAkupunkturtafeln->setEnabled(ID > 0 && CatalogWindowRegistered(MK_AKUPUNKTURTAFELDATA));
    TADODatenModule *Module = Daten();

    // Reset before the symptom page, so it stays false when symptoms are not requested and no
    // assistance is offered.
    FOhneSymptome = false;
    if (Requested(TabSymptome)) {
        FSymptomIdx->Clear();
        trvSymptome->ClearTree();
        if (TCatalog *Catalog = Katalog(TCatalogState::csSymptome); Catalog && Module) {
            TADOQuery Query(&Module->ADOCKeloDaten());
            Query.SetSQL(QStringLiteral("SELECT SymptomTCMBegriffe.SymptomID FROM SymptomTCMBegriffe WHERE "
                                        "SymptomTCMBegriffe.TCMBegriffsID=:TCMBegriffsgliederungsID"));
            Query.ParamByName("TCMBegriffsgliederungsID").SetValue(ID);
            trvSymptome->LoadTree(FSymptomIdx.get(), Catalog, &Query, QStringLiteral("SymptomID"));
            Query.Close();
        }
        // Also true when the catalog or the connection is missing, because the tree was cleared
        // above.
        FOhneSymptome = trvSymptome->topLevelItemCount() == 0;
        // The assistant may have something to say about the term (AssistanceID).
        PostMessage(this, WM_ASSISTANT, AS_LINK, 1);
    }
    // Both texts are cleared even when neither of their pages is requested.
    memUrsachen->clear();
    memTherapiehinweise->clear();
    if ((Requested(TabUrsachen) || Requested(TabTherapiehinweise)) && Module) {
        TADOQuery Query(&Module->ADOCKeloLng());
        Query.SetSQL(QStringLiteral(
            "SELECT TCMBegriffsgliederungsangaben.TCMBegriffsgliederungsID, TCMBegriffsgliederungsangaben.Ursachen, "
            "TCMBegriffsgliederungsangaben.Therapiehinweise FROM TCMBegriffsgliederungsangaben WHERE "
            "TCMBegriffsgliederungsangaben.TCMBegriffsgliederungsID=:TCMBegriffsgliederungsID"));
        Query.ParamByName("TCMBegriffsgliederungsID").SetValue(ID);
        Query.Open();
        if (!Query.Eof()) {
            memUrsachen->setPlainText(Query.FieldByName(QStringLiteral("Ursachen"))->AsString());
            memTherapiehinweise->setPlainText(Query.FieldByName(QStringLiteral("Therapiehinweise"))->AsString());
        }
        Query.Close();
    }
    if (Requested(TabWurzelZweig)) {
        // A term without a catalog node leaves nothing of the previous one behind.
        FShownRelation = nullptr;
        pnlTCMDiagnose->clear();
        ShowRelations(ID);
        FLVList.clear();
        odTCMDiagnosen->SetMinimum(0);
        odTCMDiagnosen->SetPosition(0);
        odTCMDiagnosen->setEnabled(false);
        if (FShownRelation)
            PushHistory(FShownRelation);
    }
    if (Requested(TabPunktkombination)) {
        FAkupunkturpunktIdx->Clear();
        trvPunktkombination->ClearTree();
        if (TCatalog *Catalog = Katalog(TCatalogState::csAkupunkturpunkte); Catalog && Module) {
            TADOQuery Query(&Module->ADOCKeloDaten());
            Query.SetSQL(QStringLiteral("SELECT TCMBegriffsbehandlungspunkte.PunktID FROM TCMBegriffsbehandlungspunkte "
                                        "WHERE TCMBegriffsbehandlungspunkte.TCMBegriffsID = :TCMBegriffsgliederungsID"));
            Query.ParamByName("TCMBegriffsgliederungsID").SetValue(ID);
            trvPunktkombination->LoadTree(FAkupunkturpunktIdx.get(), Catalog, &Query, QStringLiteral("PunktID"));
            Query.Close();
        }
    }
    // Always called, because LoadNote checks the note page itself and must reset the note state
    // for the new term in any case.
    LoadNote();
    ShowCaption();
}

void TfmTCMInformationen::LoadNote()
{
    // The timer and change flag are dropped first, so nothing pending for the old term can be
    // written under the new one; ShowTerm has already stored it. FNoteID stays 0 unless the row is
    // found, and StoreNote writes nothing while it is 0.
    FNoteTimer->stop();
    FNoteChanged = false;
    FNoteID = 0;
    FLoadingNote = true;
    memNotiz->clear();
    FLoadingNote = false;
    memNotiz->setEnabled(false);
    TADODatenModule *Module = Daten();
    if (!Requested(TabNotiz) || !Module || FInformationenData.ID <= 0)
        return;
    TADOQuery Query(&Module->ADOCKeloDaten());
    Query.SetSQL(QStringLiteral("SELECT TCMBegriffsgliederung.TCMBegriffsgliederungsID, TCMBegriffsgliederung.Notiz FROM "
                                "TCMBegriffsgliederung WHERE "
                                "TCMBegriffsgliederung.TCMBegriffsgliederungsID=:TCMBegriffsgliederungsID"));
    Query.ParamByName("TCMBegriffsgliederungsID").SetValue(FInformationenData.ID);
    Query.Open();
    if (!Query.Eof()) {
        FLoadingNote = true;
        memNotiz->setPlainText(Query.FieldByName(QStringLiteral("Notiz"))->AsString());
        FLoadingNote = false;
        FNoteID = FInformationenData.ID;
        memNotiz->setEnabled(true);
    }
    Query.Close();
}

bool TfmTCMInformationen::StoreNote()
{
    if (FNoteTimer)
        FNoteTimer->stop();
    // Returns true when nothing needs writing. It returns false only when the connection is
    // missing or the update fails; the failure is reported to the user.
    if (!FNoteChanged || FNoteID <= 0)
        return true;
    TADODatenModule *Module = Daten();
    if (!Module)
        return false;
    // A note of nothing but blanks is no note.
    const QString Text = memNotiz->toPlainText();
    try {
        TADOQuery Update(&Module->ADOCKeloDaten());
        Update.SetSQL(QStringLiteral("UPDATE TCMBegriffsgliederung SET Notiz = :Notiz WHERE "
                                     "TCMBegriffsgliederung.TCMBegriffsgliederungsID = :TCMBegriffsgliederungsID"));
        // Blank text is stored as NULL; any other text is stored untrimmed.
        Update.ParamByName("Notiz").SetValue(Text.trimmed().isEmpty() ? QVariant() : QVariant(Text));
        Update.ParamByName("TCMBegriffsgliederungsID").SetValue(FNoteID);
        Update.ExecSQL();
    } catch (const EDatabaseError &Error) {
        MessageDialog(QStringLiteral("Die Notiz konnte nicht gespeichert werden.\n%1").arg(Error.message()), mtError,
                      mbOK, 0);
        return false;
    }
    // The flag is cleared only after success, so a failed write is attempted again at the next
    // StoreNote.
    FNoteChanged = false;
    return true;
}

void TfmTCMInformationen::ShowRelations(int ID)
{
    // Both lists are emptied first. FShownRelation changes only when the term has a catalog node,
    // and the caption is set even without a connection.
    lvWurzel->clear();
    lvZweig->clear();
    TCatalog *Catalog = Katalog(TCatalogState::csTCMDiagnosen);
    if (!Catalog)
        return;
    QTreeWidgetItem *Node = Catalog->TreeIndex().GetTreeNode(ID);
    if (!Node)
        return;
    FShownRelation = CatalogRecord(Node);
    pnlTCMDiagnose->setText(Node->text(0));
    TADODatenModule *Module = Daten();
    if (!Module)
        return;
    // Roots are the parents of this term (its ParentID rows) and branches are its children. IDs
    // missing from the catalog are skipped. Each row carries the catalog record that
    // FollowRelation reads.
    auto Fill = [&](TTCMList *List, const QString &Sql) {
        TADOQuery Query(&Module->ADOCKeloDaten());
        Query.SetSQL(Sql);
        Query.ParamByName("TCMBegriffsgliederungsID").SetValue(ID);
        Query.Open();
        List->setUpdatesEnabled(false);
        for (Query.First(); !Query.Eof(); Query.Next()) {
            QTreeWidgetItem *Term = Catalog->TreeIndex().GetTreeNode(Query.Fields(0)->AsInteger());
            if (!Term)
                continue;
            auto *Item = new QTreeWidgetItem(List, QStringList(Term->text(0)));
            SetItemData(Item, CatalogRecord(Term));
            List->SetItemImage(Item, 4);
        }
        List->setUpdatesEnabled(true);
        Query.Close();
    };
    Fill(lvWurzel, QStringLiteral(
                       "SELECT TCMBegriffsgliederung.TCMBegriffsgliederungsID FROM TCMBegriffsgliederung INNER JOIN "
                       "TCMBegriffsrelationen ON "
                       "TCMBegriffsgliederung.TCMBegriffsgliederungsID=TCMBegriffsrelationen.ParentID WHERE "
                       "TCMBegriffsrelationen.TCMBegriffsgliederungsID=:TCMBegriffsgliederungsID"));
    Fill(lvZweig, QStringLiteral(
                      "SELECT TCMBegriffsgliederung.TCMBegriffsgliederungsID FROM TCMBegriffsgliederung INNER JOIN "
                      "TCMBegriffsrelationen ON "
                      "TCMBegriffsgliederung.TCMBegriffsgliederungsID=TCMBegriffsrelationen.TCMBegriffsgliederungsID "
                      "WHERE TCMBegriffsrelationen.ParentID=:TCMBegriffsgliederungsID"));
}

void TfmTCMInformationen::PushHistory(TCatalogNodeData *Record)
{
    // The minimum is set to minus the count before appending: with two earlier entries, the third
    // push leaves the list at size 3 with minimum -2. Position 0 is always the last entry.
    const int Count = FLVList.size();
    odTCMDiagnosen->SetMinimum(-Count);
    odTCMDiagnosen->setEnabled(Count > 0);
    odTCMDiagnosen->SetPosition(0);
    FLVList.append(Record);
}

void TfmTCMInformationen::FollowRelation(QTreeWidgetItem *Item)
{
    auto *Record = ItemDataAs<TCatalogNodeData>(Item);
    if (!Record)
        return;
    const int Position = odTCMDiagnosen->Position();
    // Example: the list is [A,B,C,D] and the position is -2, which shows B. Keep is 4-2=2, so
    // [A,B] remains. Following E then gives [A,B,E] with minimum -2.
    if (Position < 0) {
        // The user had stepped back: what lay ahead of the entry shown goes.
        const int Keep = FLVList.size() + Position;
        while (FLVList.size() > Keep)
            FLVList.removeLast();
        odTCMDiagnosen->SetMinimum(-FLVList.size());
        odTCMDiagnosen->SetPosition(0);
    }
    ShowRelations(Record->ID);
    PushHistory(FShownRelation);
}

void TfmTCMInformationen::odTCMDiagnosenClick()
{
    // Position 0 maps to the last entry: with size 4, position -1 gives index 2.
    const int Entry = FLVList.size() + odTCMDiagnosen->Position() - 1;
    if (Entry >= 0 && Entry < FLVList.size())
        ShowRelations(FLVList.at(Entry)->ID);
}

void TfmTCMInformationen::pnlWurzelZweigResize()
{
    // The two lists share the height equally (their stretch); the term between them keeps its own.
    const double Magnification = BilderModule() ? BilderModule()->Magnification() : 1.0;
    // A height of 28 scaled by the magnification and rounded up: at 1.25 that is 35.
    pnlMitte->setFixedHeight(static_cast<int>(std::ceil(28 * Magnification)));
}

void TfmTCMInformationen::resizeEvent(QResizeEvent *Event)
{
    TDockForm::resizeEvent(Event);
    pnlWurzelZweigResize();
}

bool TfmTCMInformationen::StorePunktkombination()
{
    TADODatenModule *Module = Daten();
    const int ID = FInformationenData.ID;
    // Writes nothing and reports false without a connection or a term.
    if (!Module || ID <= 0)
        return false;
    TADOConnection &Connection = Module->ADOCKeloDaten();
    // The stored rows are replaced as a whole or not at all.
    try {
        // Rollback happens only if the transaction actually began, since BeginTrans itself may
        // throw.
        Connection.BeginTrans();
        TADOQuery Delete(&Connection);
        Delete.SetSQL(QStringLiteral("DELETE FROM TCMBegriffsbehandlungspunkte WHERE "
                                     "TCMBegriffsbehandlungspunkte.TCMBegriffsID = :TCMBegriffsgliederungsID"));
        Delete.ParamByName("TCMBegriffsgliederungsID").SetValue(ID);
        Delete.ExecSQL();
        TADOQuery Insert(&Connection);
        // Each execution inserts one row from the two parameters, which are set again on every
        // pass.
        Insert.SetSQL(QStringLiteral("INSERT INTO TCMBegriffsbehandlungspunkte (TCMBegriffsID, PunktID) SELECT "
                                     ":TCMBegriffsgliederungsID, :PunktID"));
        // Walks every node of the tree at all levels; nodes without a catalog record are skipped.
        for (QTreeWidgetItemIterator It(trvPunktkombination); *It; ++It) {
            const TCatalogNodeData *Record = CatalogRecord(*It);
            if (!Record)
                continue;
            Insert.ParamByName("TCMBegriffsgliederungsID").SetValue(ID);
            Insert.ParamByName("PunktID").SetValue(Record->ID);
            Insert.ExecSQL();
        }
        Connection.CommitTrans();
    } catch (const EDatabaseError &Error) {
        if (Connection.InTransaction())
            Connection.RollbackTrans();
        MessageDialog(QStringLiteral("Die Punktkombination konnte nicht gespeichert werden.\n%1").arg(Error.message()),
                      mtError, mbOK, 0);
        return false;
    }
    return true;
}

void TfmTCMInformationen::tbtnLKAkupunkturKatalogClick()
{
    TfmKatalog *Window = TfmKatalog::Instance();
    if (!Window || FInformationenData.ID <= 0)
        return;
    const TCatalogState State = TCatalogState::csAkupunkturpunkte;
    // Only an accepted dialog rebuilds the tree from its selection and stores it; the selection is
    // cleared in either case.
    if (Window->ShowModal(State, FAkupunkturpunktIdx.get()) == QDialog::Accepted) {
        Window->BuildTreeFromSelection(State, *FAkupunkturpunktIdx, &Window->GetSelection(State));
        StorePunktkombination();
    }
    Window->ClearSelection(State);
}

void TfmTCMInformationen::tbtnPunktkombinationAkupunkturtafelnClick()
{
    if (FInformationenData.ID <= 0)
        return;
    TAkupunkturtafelData Data;
    Data.ID = FInformationenData.ID;
    Data.Context = QStringLiteral("Punktkombination");
    Data.Tafel = TAkupunkturtafelTyp::atPunktkombinationPunkte;
    OpenCatalogWindow(this, MK_AKUPUNKTURTAFELDATA, RecordParam(&Data));
}

void TfmTCMInformationen::RefreshData()
{
    // The context text is taken again from the catalog so the caption follows renamed terms.
    if (TCatalog *Catalog = Katalog(TCatalogState::csTCMDiagnosen))
        FInformationenData.Context = Catalog->Text(FInformationenData.ID);
    TInformationenData Data = FInformationenData;
    QList<int> Indexes = FIndexes;
    // Points at a local copy because ShowTerm clears FIndexes before it reads the array; pointing
    // at FIndexes itself would read cleared memory.
    Data.Indexes = Indexes.isEmpty() ? nullptr : Indexes.constData();
    Data.IndexCount = Indexes.size();
    SendMessage(this, WM_DATAMESSAGE, MakeWParam(MK_INFORMATIONENDATA, MA_SHOW), RecordParam(&Data));
}

void TfmTCMInformationen::DoFloated()
{
    ShowCaption();
}

void TfmTCMInformationen::ShowCaption()
{
    // Falls back to the design caption. The context is appended only when floating, e.g.
    // "TCM-Informationen: Qi-Mangel".
    const QString Caption = BaseCaption().isEmpty() ? DesignCaption() : BaseCaption();
    if (Floating() && !FInformationenData.Context.isEmpty())
        setWindowTitle(Caption + QStringLiteral(": ") + FInformationenData.Context);
    else
        setWindowTitle(Caption);
}

void TfmTCMInformationen::closeEvent(QCloseEvent *Event)
{
    // The note is written before the base close handling runs.
    StoreNote();
    TDockForm::closeEvent(Event);
}
