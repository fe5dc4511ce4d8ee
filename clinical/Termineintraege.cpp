/*
 * Shows, edits and stores the records of one kind that hang on a patient's single appointment,
 * each with a free description and one text per rubric. FArt supplies every table, column, message
 * key and hint, so the same code serves both record kinds. Host messages set the patient, the
 * appointment or the record; LadeEintraege reads the appointment's record keys, LadeEintrag fills
 * the description and the memos, and ZeigeStatus sets the toolbar from FEintragIDs, FEintragID and
 * FAktiveRubrik. Edits are written on focus loss, and a record (and, after a question, an
 * appointment) is created on the first write. Every write is broadcast, and broadcasts from other
 * windows reload only what they touched.
 */
#include "clinical/Termineintraege.h"

#include "clinical/Berichte.h"
#include "core/ADOConnection.h"
#include "core/ADODaten.h"
#include "core/ADOQuery.h"
#include "core/Benutzer.h"
#include "core/DatabaseError.h"
#include "core/KeloMessages.h"
#include "core/KeloOptions.h"
#include "core/MessageDialog.h"
#include "core/StdRegistry.h"
#include "core/Zugriffsprotokoll.h"
#include "framework/Aenderungsverlaufsdialog.h"
#include "framework/Bilder.h"
#include "framework/KeloAblage.h"
#include "framework/KeloTCMControls.h"
#include "framework/KeloVarAVLTree.h"
#include "framework/OptionControls.h"
#include "knowledge/Katalog.h"

#include <QAction>
#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Returned by Terminfarbe when the settings give no Terminfarbe, or their Parameter key can't be
// opened.
constexpr int StandardTerminfarbe = 15780518;  // 0xF0CAA6
// Item data role of the placeholder rows made by AddUnbekannt; it keeps the catalog ID that the
// row's text only shows.
constexpr int UnbekanntRole = Qt::UserRole + 40;

// A failed write is told to the user; the window stays as it was.
void ZeigeFehler(const std::exception &E)
{
    // The exception text is read as UTF-8 and put under a fixed sentence in an error box with only
    // an OK button.
    MessageDialog(QStringLiteral("Die Änderung konnte nicht gespeichert werden:\n%1").arg(QString::fromUtf8(E.what())),
                  mtError, mbOK, 0);
}

// Strips trailing whitespace only, so leading indentation survives: "  a \n" gives "  a", and a
// text of nothing but blanks gives an empty string.
QString OhneEndleerzeichen(const QString &Text)
{
    qsizetype N = Text.size();
    while (N > 0 && Text.at(N - 1).isSpace())
        --N;
    return Text.left(N);
}

// Reads the appointment colour for new appointments from the settings file the data module names.
int Terminfarbe(const QString &SettingsFile)
{
    TStdRegistry Registry(SettingsFile);
    if (!Registry.OpenKey(QStringLiteral("Parameter"), false))
        return StandardTerminfarbe;
    return Registry.ReadIntegerDef(QStringLiteral("Terminfarbe"), StandardTerminfarbe);
}

// The time of day as the appointment columns hold it (on the zero day).
QDateTime AlsUhrzeit(const QTime &Zeit) { return QDateTime(QDate(1899, 12, 30), Zeit); }
// The date columns of an appointment hold the day at midnight, the matching time columns the time
// on the fixed day.
QDateTime AlsDatum(const QDate &Tag) { return QDateTime(Tag, QTime(0, 0)); }

// Appointment and key of a broadcast record of either kind.
TIDPair EintragsDaten(int DatenKey, LPARAM LParam)
{
    // Any key other than MK_BEHANDLUNGSDATA is read as a TBefragungsData; a null record gives an
    // empty pair, which matches no appointment because callers also require an appointment ID
    // above zero.
    if (DatenKey == MK_BEHANDLUNGSDATA) {
        const auto *Data = ParamRecord<TBehandlungsData>(LParam);
        return Data ? TIDPair{Data->EinzelterminID, Data->BehandlungsID} : TIDPair{};
    }
    const auto *Data = ParamRecord<TBefragungsData>(LParam);
    return Data ? TIDPair{Data->EinzelterminID, Data->BefragungsID} : TIDPair{};
}

// A memo gets the text of the record shown, as a fresh one: cursor at the
// start, scrolled to the top, nothing to undo. A memo that holds the text
// already, untouched since it was filled, is only put back to its start:
// setting the same text again lays the whole document out anew, and most
// rubrics of most records are empty.
void ZeigeText(QPlainTextEdit *Memo, const QString &Text)
{
    const QTextDocument *Dokument = Memo->document();
    if (Dokument->isModified() || Dokument->isUndoAvailable() || Dokument->isRedoAvailable() ||
        Memo->toPlainText() != Text) {
        Memo->setPlainText(Text);
        return;
    }
    // The cursor is only set when it has moved or selects text, so an untouched memo costs no
    // cursor update.
    QTextCursor Anfang = Memo->textCursor();
    if (Anfang.position() != 0 || Anfang.hasSelection()) {
        Anfang.setPosition(0);
        Memo->setTextCursor(Anfang);
    }
    Memo->horizontalScrollBar()->setValue(0);
    Memo->verticalScrollBar()->setValue(0);
}

} // namespace

// Rounds to the nearest quarter hour, a tie going to the even quarter: 10:08 gives 10:15, 10:07:30
// (quarter 40, rest half) gives 10:00, 10:22:30 (quarter 41) gives 10:30. From 23:52:30 on, the
// result is midnight of the next day, since the quarters are added to the day's start.
QDateTime ViertelstundenBeginn(const QDateTime &Jetzt)
{
    const qint64 Ms = Jetzt.time().msecsSinceStartOfDay();
    constexpr qint64 Viertel = 15 * 60 * 1000;
    qint64 N = Ms / Viertel;
    const qint64 Rest = Ms % Viertel;
    if (2 * Rest > Viertel || (2 * Rest == Viertel && N % 2 == 1))
        ++N;
    return QDateTime(Jetzt.date(), QTime(0, 0)).addMSecs(N * Viertel);
}

// The text of a placeholder row; the ID stays visible so the entry can still be told apart.
QString UnbekannterEintragText(int ID) { return QStringLiteral("unbekannter Eintrag (ID %1)").arg(ID); }

QTreeWidgetItem *TTermineintragsfenster::AddUnbekannt(QTreeWidget *Tree, int ID)
{
    // The row goes at the top level of Tree, outside any catalog path.
    auto *Node = new QTreeWidgetItem(Tree, {UnbekannterEintragText(ID)});
    Node->setData(0, UnbekanntRole, ID);
    Node->setToolTip(0, QStringLiteral("Der Katalog enthält diesen Eintrag nicht mehr; er bleibt gespeichert."));
    return Node;
}

QTreeWidgetItem *TTermineintragsfenster::ZeigeKatalogEintrag(TCatalogSource *Katalog, TTreeIndex &Idx,
                                                             TAVLTreeView *Tree, int ID)
{
    // Without a catalog, or with an ID the catalog no longer has, the ID is shown as a placeholder
    // rather than dropped.
    QTreeWidgetItem *Node = Katalog ? Katalog->CatalogNode(ID) : nullptr;
    if (!Node)
        return AddUnbekannt(Tree, ID);
    // The node is copied with its path of parents, registered in Idx; the image is only set when a
    // copy comes back, and a null copy is returned as it is.
    QTreeWidgetItem *Copy = Katalog->AddNodePath(&Idx, Tree, Node);
    if (Copy)
        Tree->SetNodeImage(Copy, NodeImageIndex(Node), 2 * Katalog->Bedeutung(Node) - 1);
    return Copy;
}

// A catalog set by the caller wins; otherwise the catalog window's catalog of that number is used,
// or null while there is no catalog window.
TCatalogSource *TTermineintragsfenster::Katalogquelle(TCatalogSource *Gesetzt, int Nummer)
{
    if (Gesetzt)
        return Gesetzt;
    TfmKatalog *Fenster = TfmKatalog::Instance();
    return Fenster ? &Fenster->GetKatalog(static_cast<TCatalogState>(Nummer)) : nullptr;
}

QToolButton *TTermineintragsfenster::AddKatalogButton(QWidget *Page, const QString &Name, const QString &Text)
{
    // The button sits in its own toolbar at the end of Page's layout, so Page must already have
    // one, as every page from AddPage has.
    auto *Bar = new QToolBar(Page);
    auto *Button = new QToolButton(Bar);
    Button->setObjectName(Name);
    Button->setText(Text);
    Button->setToolTip(Text);
    if (TBilderModule *Bilder = BilderModule())
        Button->setIcon(Bilder->IconAtEverySize(TImageFamily::Application, 11));
    Button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    Bar->addWidget(Button);
    Page->layout()->addWidget(Bar);
    return Button;
}

// Walks every top-level node depth first, parents before children, and collects only the nodes
// whose catalog record is an item; nodes without a record and group nodes are skipped, and
// duplicates are kept.
std::vector<int> TTermineintragsfenster::KatalogIDs(QTreeWidget *Tree)
{
    std::vector<int> IDs;
    std::function<void(QTreeWidgetItem *)> Walk = [&](QTreeWidgetItem *Node) {
        if (const TCatalogNodeData *Record = CatalogRecord(Node); Record && Record->IsItem)
            IDs.push_back(Record->ID);
        for (int I = 0; I < Node->childCount(); ++I)
            Walk(Node->child(I));
    };
    for (int I = 0; I < Tree->topLevelItemCount(); ++I)
        Walk(Tree->topLevelItem(I));
    return IDs;
}

// Keeps the chosen IDs in their order and appends every stored ID the catalog no longer holds,
// once. Example: chosen {3, 5}, stored {5, 9}, catalog without 9 gives {3, 5, 9}. Without a
// catalog, every stored ID not already chosen is appended.
std::vector<int> TTermineintragsfenster::MitUnbekannten(const std::vector<int> &Gewaehlt,
                                                        const std::vector<int> &Gespeichert,
                                                        const TCatalogSource *Katalog)
{
    std::vector<int> IDs = Gewaehlt;
    for (int ID : Gespeichert)
        if ((!Katalog || !Katalog->CatalogNode(ID)) && std::find(IDs.begin(), IDs.end(), ID) == IDs.end())
            IDs.push_back(ID);
    return IDs;
}

TTermineintragsfenster::TTermineintragsfenster(QWidget *Owner, const QString &Caption, const TEintragsArt &Art,
                                               THostPageControl *DockHost, QWidget *ControlPanel)
    : TDockForm(Owner, Caption, DockHost, ControlPanel), FArt(Art)
{
    auto *Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(2, 2, 2, 2);
    Layout->setSpacing(2);

    auto *Kopf = new QWidget(this);
    Kopf->setObjectName(QStringLiteral("pnlEintrag"));
    auto *KopfLayout = new QHBoxLayout(Kopf);
    KopfLayout->setContentsMargins(0, 0, 0, 0);
    auto *Leiste = new QToolBar(Kopf);
    Leiste->setObjectName(QStringLiteral("tlbNavigator"));
    // Previous and next page through the records, or through the rubrics while a rubric memo has
    // the focus.
    FVorheriger = Leiste->addAction(QStringLiteral("◀"));
    FVorheriger->setObjectName(QStringLiteral("tbtnVorheriger"));
    FNaechster = Leiste->addAction(QStringLiteral("▶"));
    FNaechster->setObjectName(QStringLiteral("tbtnNaechster"));
    FNeu = Leiste->addAction(QStringLiteral("Neu"));
    FNeu->setObjectName(QStringLiteral("tbtnNeu"));
    FLoeschen = Leiste->addAction(QStringLiteral("Löschen"));
    FLoeschen->setObjectName(QStringLiteral("tbtnLoeschen"));
    Leiste->addSeparator();
    FDrucken = Leiste->addAction(QStringLiteral("Drucken"));
    FDrucken->setObjectName(QStringLiteral("tbtnDrucken"));
    FDrucken->setToolTip(FArt.Druckhinweis);
    KopfLayout->addWidget(Leiste);
    // Editable, but NoInsert keeps typed descriptions out of the choice list loaded from the
    // options.
    FBeschreibung = new QComboBox(Kopf);
    FBeschreibung->setObjectName(QStringLiteral("Beschreibung"));
    FBeschreibung->setEditable(true);
    FBeschreibung->setInsertPolicy(QComboBox::NoInsert);
    FBeschreibung->setToolTip(QStringLiteral("Beschreibung"));
    KopfLayout->addWidget(FBeschreibung, 1);
    FAnzahl = new QLabel(Kopf);
    FAnzahl->setObjectName(QStringLiteral("laAnzahl"));
    KopfLayout->addWidget(FAnzahl);
    FStatus = new QLabel(Kopf);
    FStatus->setObjectName(QStringLiteral("laStatus"));
    KopfLayout->addWidget(FStatus);
    Layout->addWidget(Kopf);

    // Each page of FPages has one tab in FTabs at the same index; AddPage keeps the two in step.
    FPages = new QStackedWidget(this);
    FTabs = new QTabBar(this);
    FTabs->setShape(QTabBar::RoundedSouth);
    Layout->addWidget(FPages, 1);
    Layout->addWidget(FTabs);

    // The scroll area gets its parent when added to the first page's layout. Page 0 holds the
    // rubric memos, which LadeRubriken fills and NaechsteRubrik scrolls.
    auto *Scroll = new QScrollArea;
    Scroll->setWidgetResizable(true);
    auto *Inhalt = new QWidget(Scroll);
    FRubrikLayout = new QVBoxLayout(Inhalt);
    FRubrikLayout->setContentsMargins(0, 0, 0, 0);
    Scroll->setWidget(Inhalt);
    QWidget *Erste = AddPage(QString(), QString());
    Erste->layout()->addWidget(Scroll);

    // Indices outside the pages, such as -1 when no tab is left, switch no page but still reach
    // TabGewechselt.
    connect(FTabs, &QTabBar::currentChanged, this, [this](int Index) {
        if (Index >= 0 && Index < FPages->count())
            FPages->setCurrentIndex(Index);
        TabGewechselt(Index);
    });
    connect(FNeu, &QAction::triggered, this, [this] { NeuerEintrag(); });
    connect(FLoeschen, &QAction::triggered, this, &TTermineintragsfenster::Loeschen);
    connect(FDrucken, &QAction::triggered, this, &TTermineintragsfenster::Drucken);
    // FAktiveRubrik is only non-zero while a rubric memo has the focus, so the same button moves
    // between memos or between records.
    connect(FVorheriger, &QAction::triggered, this, [this] {
        if (FAktiveRubrik > 0)
            NaechsteRubrik(-1);
        else
            Blaettern(-1);
    });
    connect(FNaechster, &QAction::triggered, this, [this] {
        if (FAktiveRubrik > 0)
            NaechsteRubrik(1);
        else
            Blaettern(1);
    });
    // FLaden is set while the window fills the box itself, so only the user's edits are written.
    connect(FBeschreibung->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        if (!FLaden)
            SetBeschreibung(FBeschreibung->currentText());
    });
    connect(FBeschreibung, &QComboBox::activated, this, [this] {
        if (!FLaden)
            SetBeschreibung(FBeschreibung->currentText());
    });

    // Focus entering the description sets the active rubric back to 0, so the navigator works on
    // records again.
    BeobachteFokus(FBeschreibung->lineEdit());
    // The choice list comes first and the rubrics next; ZeigeStatus runs last, when every action
    // and memo exists.
    LadeAuswahlliste();
    LadeRubriken();
    ZeigeStatus();
}

TTermineintragsfenster::~TTermineintragsfenster() = default;

// Returns the page with an empty vertical layout for the caller to fill; an empty Name leaves the
// object name unset.
QWidget *TTermineintragsfenster::AddPage(const QString &Caption, const QString &Name)
{
    auto *Page = new QWidget(FPages);
    if (!Name.isEmpty())
        Page->setObjectName(Name);
    auto *L = new QVBoxLayout(Page);
    L->setContentsMargins(0, 0, 0, 0);
    L->setSpacing(2);
    FPages->addWidget(Page);
    FTabs->addTab(Caption);
    return Page;
}

int TTermineintragsfenster::CurrentTab() const { return FTabs->currentIndex(); }

// The practice data connection, or null while there is no data module.
TADOConnection *TTermineintragsfenster::Praxis() const
{
    TADODatenModule *Daten = ADODatenModule();
    return Daten ? &Daten->ADOCKeloDaten() : nullptr;
}

// Rubric IDs and names come from the language database, table FArt.Rubriken, in RubrikID order;
// one group box with a memo is made for each.
void TTermineintragsfenster::LadeRubriken()
{
    TADODatenModule *Daten = ADODatenModule();
    if (!Daten)
        return;
    try {
        TADOQuery Q(&Daten->ADOCKeloLng());
        Q.SetSQL(QStringLiteral("SELECT RubrikID, Rubrik FROM %1 ORDER BY RubrikID").arg(FArt.Rubriken));
        Q.Open();
        for (; !Q.Eof(); Q.Next())
            FRubriken.push_back({Q.Fields(0)->AsInteger(), Q.Fields(1)->AsString()});
    } catch (const EDatabaseError &) {
        // A language database without rubrics shows an empty text page.
    }
    for (const TRubrik &R : FRubriken) {
        auto *Box = new QGroupBox(R.Rubrik);
        // Object names carry the text column and the rubric ID, so each memo is found by name per
        // record kind and rubric.
        Box->setObjectName(QStringLiteral("pnl%1_%2").arg(FArt.Textspalte).arg(R.RubrikID));
        auto *L = new QVBoxLayout(Box);
        L->setContentsMargins(2, 2, 2, 2);
        auto *Memo = new QPlainTextEdit(Box);
        Memo->setObjectName(QStringLiteral("%1_%2").arg(FArt.Textspalte).arg(R.RubrikID));
        Memo->setMinimumHeight(48);
        // The window's event filter saves the memo when it loses the focus and makes its rubric
        // the active one when it gains it.
        Memo->installEventFilter(this);
        // Typing in the active rubric of a saved record enables delete before the text is written,
        // since a non-empty memo gives something to delete.
        connect(Memo, &QPlainTextEdit::textChanged, this, [this, ID = R.RubrikID] {
            if (!FLaden && FAktiveRubrik == ID)
                FLoeschen->setEnabled(FEintragID > 0);
        });
        // The earlier versions of the text, beside the usual edit commands.
        Memo->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(Memo, &QWidget::customContextMenuRequested, this, [this, Memo, ID = R.RubrikID](const QPoint &Stelle) {
            // The menu is owned here and destroyed once exec returns, with the history action in
            // it.
            std::unique_ptr<QMenu> Menue(Memo->createStandardContextMenu(Stelle));
            Menue->addSeparator();
            QAction *Verlauf = Menue->addAction(QStringLiteral("\u00C4nderungsverlauf \u2026"));
            Verlauf->setObjectName(QStringLiteral("actAenderungsverlauf"));
            // Only a saved record has a history to show.
            Verlauf->setEnabled(FEintragID > 0);
            connect(Verlauf, &QAction::triggered, this, [this, ID] { ZeigeAenderungsverlauf(ID); });
            Menue->exec(Memo->mapToGlobal(Stelle));
        });
        L->addWidget(Memo);
        FRubrikLayout->addWidget(Box);
        // FMemos is keyed by RubrikID, so its keys run in ascending order, which is the order
        // NaechsteRubrik and ZeigeStatus walk.
        FMemos.insert(R.RubrikID, Memo);
    }
    FRubrikLayout->addStretch(1);
}

void TTermineintragsfenster::LadeAuswahlliste()
{
    // Nothing is loaded when the record kind names no option.
    if (TdmKeloOptions *Optionen = dmKeloOptions(); Optionen && !FArt.Option.isEmpty()) {
        FLaden = true;
        ReadOption(*Optionen, FBeschreibung, FArt.Option);
        FLaden = false;
    }
}

void TTermineintragsfenster::BeobachteFokus(QWidget *Control)
{
    if (Control)
        Control->installEventFilter(this);
}

// Lets View take drops; AblageMoeglich decides whether a source is accepted and Ablegen receives
// it.
void TTermineintragsfenster::AblageZiel(QAbstractItemView *View)
{
    TAblageZiel::Einrichten(
        View, [this](QObject *Quelle) { return AblageMoeglich(Quelle); }, [this](QObject *Quelle) { Ablegen(Quelle); });
}

bool TTermineintragsfenster::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Event->type() == QEvent::FocusOut) {
        // The reverse lookup gives 0 for a widget that is no memo, so rubric IDs must be above
        // zero to be saved here.
        if (auto *Memo = qobject_cast<QPlainTextEdit *>(Watched); Memo && FMemos.key(Memo, 0) > 0)
            SpeichereMemo(Memo);
    } else if (Event->type() == QEvent::FocusIn && Watched->isWidgetType()) {
        auto *Memo = qobject_cast<QPlainTextEdit *>(Watched);
        // Any watched widget other than a memo, such as the description, makes the active rubric
        // 0.
        SetAktiveRubrik(Memo ? FMemos.key(Memo, 0) : 0);
    }
    return TDockForm::eventFilter(Watched, Event);
}

void TTermineintragsfenster::SetAktiveRubrik(int RubrikID)
{
    // An ID without a memo counts as 0, that is, no rubric.
    const int Neu = FMemos.contains(RubrikID) ? RubrikID : 0;
    if (Neu == FAktiveRubrik)
        return;
    FAktiveRubrik = Neu;
    ZeigeStatus();
}

void TTermineintragsfenster::NaechsteRubrik(int Schritt)
{
    const QList<int> IDs = FMemos.keys();
    // Example: memo keys {1, 2, 5}, active 2 and step 1 give position 2, rubric 5; a step past
    // either end does nothing.
    const int Pos = int(IDs.indexOf(FAktiveRubrik)) + Schritt;
    if (Pos < 0 || Pos >= IDs.size())
        return;
    SetAktiveRubrik(IDs.at(Pos));
    if (QPlainTextEdit *Memo = FMemos.value(FAktiveRubrik)) {
        Memo->setFocus();
        // The group box around the memo is scrolled into view, so its caption shows too.
        if (auto *Scroll = qobject_cast<QScrollArea *>(FPages->widget(0)->findChild<QScrollArea *>()))
            Scroll->ensureWidgetVisible(Memo->parentWidget());
    }
}

// With a rubric active only its text is deleted, never the whole record.
void TTermineintragsfenster::Loeschen()
{
    if (FAktiveRubrik > 0)
        LoescheRubrikText(FAktiveRubrik);
    else
        LoescheEintrag();
}

bool TTermineintragsfenster::LoescheRubrikText(int RubrikID)
{
    // Nothing is asked when no record is shown or when neither a stored text nor any non-blank
    // typed text exists.
    if (FEintragID <= 0 || !FMemos.contains(RubrikID))
        return false;
    QPlainTextEdit *Memo = FMemos.value(RubrikID);
    if (FTexte.value(RubrikID).isEmpty() && OhneEndleerzeichen(Memo->toPlainText()).isEmpty())
        return false;
    // A text is the practitioner's record: it goes only after a question,
    // as a whole record does.
    if (MessageDialog(FArt.Texthinweise.value(3) + QLatin1Char('?'), mtConfirmation, mbOK | mbCancel, 0) != mrOk)
        return false;
    try {
        TADOQuery Q(Praxis());
        Q.SetSQL(QStringLiteral("DELETE FROM %1 WHERE %1.%2=:ID and %1.RubrikID=:RubrikID")
                     .arg(FArt.Texttabelle, FArt.Schluessel));
        Q.ParamByName("ID").SetValue(FEintragID);
        Q.ParamByName("RubrikID").SetValue(RubrikID);
        Q.ExecSQL();
    } catch (const EDatabaseError &E) {
        ZeigeFehler(E);
        return false;
    }
    FTexte.remove(RubrikID);
    // FLaden keeps the memo's textChanged handler from enabling delete again while it is cleared.
    FLaden = true;
    Memo->clear();
    Memo->document()->setModified(false);
    FLaden = false;
    ZeigeStatus();
    TIDPair Paar{FEintragID, RubrikID};
    // Other windows showing this record reload only this rubric.
    BroadcastMessage(WM_DATAMESSAGE, MakeWParam(FArt.TextKey, MA_DELETED), RecordParam(&Paar));
    return true;
}

bool TTermineintragsfenster::Drucken()
{
    TdmBerichte *Berichte = dmBerichte();
    // FArt.Drucken is a member function of the report module; a record kind without it can't
    // print.
    if (FEintragID <= 0 || !Berichte || !FArt.Drucken)
        return false;
    // The sheet shows what is on the screen, typed text included.
    Speichern();
    // The print action stays disabled while the report runs; ZeigeStatus enables it again
    // afterwards.
    FDrucken->setEnabled(false);
    (Berichte->*FArt.Drucken)(FEintragID);
    ZeigeStatus();
    return true;
}

void TTermineintragsfenster::SpeichereMemo(QPlainTextEdit *Memo)
{
    const int RubrikID = FMemos.key(Memo, 0);
    // Nothing is written while the window fills the memos itself, nor for an unedited memo.
    if (RubrikID <= 0 || FLaden || !Memo->document()->isModified())
        return;
    // The modified flag is kept on a failed write, so the next focus loss or Speichern tries
    // again.
    if (SetRubrikText(RubrikID, Memo->toPlainText()))
        Memo->document()->setModified(false);
}

void TTermineintragsfenster::Speichern()
{
    // An empty description with no record is not written, as writing it would create a record for
    // nothing.
    if (FBeschreibung->currentText() != FGespeicherteBeschreibung && (FEintragID > 0 || !FBeschreibung->currentText().isEmpty()))
        SetBeschreibung(FBeschreibung->currentText());
    for (QPlainTextEdit *Memo : std::as_const(FMemos))
        SpeichereMemo(Memo);
}

void TTermineintragsfenster::ZeigeAenderungsverlauf(int RubrikID)
{
    // Saved first, so the history ends with what is on the screen.
    Speichern();
    TADOConnection *Daten = Praxis();
    if (!Daten || FEintragID <= 0)
        return;
    QString Rubrik;
    for (const TRubrik &R : FRubriken)
        if (R.RubrikID == RubrikID)
            Rubrik = R.Rubrik;
    // The current text goes in as the latest version; an empty text gives an empty object.
    const QString Text = FTexte.value(RubrikID);
    try {
        TfmAenderungsverlauf Dialog(this, QStringLiteral("%1 \u201E%2\u201C").arg(FArt.Textspalte, Rubrik),
                                    Aenderungsverlauf::Versionen(*Daten, FArt.Texttabelle, {FEintragID, RubrikID}),
                                    {{FArt.Textspalte, Rubrik}},
                                    Text.isEmpty() ? QJsonObject() : QJsonObject{{FArt.Textspalte, Text}});
        Dialog.exec();
    } catch (const EDatabaseError &Fehler) {
        MessageDialog(QStringLiteral("Der \u00C4nderungsverlauf kann nicht gelesen werden:\n%1").arg(Fehler.message()),
                      mtError, mbOK, 0);
    }
}

void TTermineintragsfenster::SetPatient(int ID)
{
    // Nothing changes when the patient is the same and the window is already open or closed as it
    // would be.
    if (ID == FPatientenID && FOffen == (ID > 0 || FEinzelterminID > 0))
        return;
    Speichern();
    const bool AndererPatient = ID != FPatientenID;
    FPatientenID = ID;
    // The current record is kept when it is still among the records read.
    LadeEintraege(FEintragID);
    // Once per change of patient, not per record or appointment clicked:
    // the log says whose clinical pages were looked at, not how often.
    if (AndererPatient && ID > 0 && Benutzer::Darf(Benutzer::TRecht::KlinischeDaten))
        if (TADOConnection *Daten = Praxis()) {
            try {
                Zugriffsprotokoll::Eintragen(*Daten, ID, Zugriffsprotokoll::Geoeffnet, windowTitle());
            } catch (const EDatabaseError &Fehler) {
                MessageDialog(QStringLiteral("Das \u00D6ffnen der Akte wurde nicht im Zugriffsprotokoll vermerkt:\n%1")
                                  .arg(Fehler.message()),
                              mtWarning, mbOK, 0);
            }
        }
}

// Negative IDs count as no appointment; a new appointment selects its first record.
void TTermineintragsfenster::SetEinzeltermin(int ID)
{
    if (ID == FEinzelterminID && FOffen)
        return;
    Speichern();
    FEinzelterminID = std::max(ID, 0);
    LadeEintraege(0);
}

void TTermineintragsfenster::SelectEintrag(int ID)
{
    // ID 0 selects the first record; an ID not in the appointment's list is ignored.
    if (!FOffen || (ID == FEintragID && ID != 0))
        return;
    Speichern();
    if (ID == 0)
        FEintragID = FEintragIDs.empty() ? 0 : FEintragIDs.front();
    else if (std::find(FEintragIDs.begin(), FEintragIDs.end(), ID) != FEintragIDs.end())
        FEintragID = ID;
    else
        return;
    LadeEintrag();
}

// Only the state is reset; LadeEintraege follows with LadeEintrag, which empties the controls.
void TTermineintragsfenster::Schliessen()
{
    FOffen = false;
    FEintragIDs.clear();
    FEintragID = 0;
}

void TTermineintragsfenster::LadeEintraege(int Waehle)
{
    Schliessen();
    TADOConnection *Daten = Praxis();
    // With a patient but no appointment the window is open with no records, so typing can create
    // the first one.
    if (Daten && (FPatientenID > 0 || FEinzelterminID > 0)) {
        FOffen = true;
        if (FEinzelterminID > 0) {
            try {
                TADOQuery Q(Daten);
                Q.SetSQL(QStringLiteral("SELECT %1 FROM %2 WHERE %2.EinzelterminID=:EinzelterminID ORDER BY %1")
                             .arg(FArt.Schluessel, FArt.Tabelle));
                Q.ParamByName("EinzelterminID").SetValue(FEinzelterminID);
                Q.Open();
                for (; !Q.Eof(); Q.Next())
                    FEintragIDs.push_back(Q.Fields(0)->AsInteger());
            } catch (const EDatabaseError &E) {
                ZeigeFehler(E);
            }
        }
        // The record asked for is kept when it is still there, otherwise the first in key order,
        // or none.
        if (std::find(FEintragIDs.begin(), FEintragIDs.end(), Waehle) != FEintragIDs.end())
            FEintragID = Waehle;
        else
            FEintragID = FEintragIDs.empty() ? 0 : FEintragIDs.front();
    }
    LadeEintrag();
}

void TTermineintragsfenster::LadeEintrag()
{
    // FLaden stays set through the whole refill, so no handler writes back what is only being
    // shown.
    FLaden = true;
    FTexte.clear();
    QString Text;
    if (FEintragID > 0) {
        try {
            TADOQuery Q(Praxis());
            Q.SetSQL(QStringLiteral("SELECT RubrikID, %1 FROM %2 WHERE %2.%3=:ID")
                         .arg(FArt.Textspalte, FArt.Texttabelle, FArt.Schluessel));
            Q.ParamByName("ID").SetValue(FEintragID);
            Q.Open();
            for (; !Q.Eof(); Q.Next())
                FTexte.insert(Q.Fields(0)->AsInteger(), Q.Fields(1)->AsString());
        } catch (const EDatabaseError &E) {
            ZeigeFehler(E);
        }
        Text = EintragsFeld(QStringLiteral("Beschreibung")).toString();
    }
    FGespeicherteBeschreibung = Text;
    FBeschreibung->setEditText(Text);
    for (auto It = FMemos.cbegin(); It != FMemos.cend(); ++It) {
        ZeigeText(It.value(), FTexte.value(It.key()));
        It.value()->document()->setModified(false);
        // The memos are read-only while the window is closed, that is, without patient and
        // appointment.
        if (It.value()->isReadOnly() != !FOffen)
            It.value()->setReadOnly(!FOffen);
    }
    FLaden = false;
    ZeigeStatus();
    // A floating window updates its caption for the appointment now shown.
    if (Floating())
        DoFloated();
    EintragGewechselt();
}

// Only the one text another window changed: what is being typed here,
// unsaved, stays and is written when its memo loses the focus.
void TTermineintragsfenster::LadeRubrik(int RubrikID)
{
    QString Text;
    try {
        TADOQuery Q(Praxis());
        Q.SetSQL(QStringLiteral("SELECT %1 FROM %2 WHERE %2.%3=:ID and %2.RubrikID=:RubrikID")
                     .arg(FArt.Textspalte, FArt.Texttabelle, FArt.Schluessel));
        Q.ParamByName("ID").SetValue(FEintragID);
        Q.ParamByName("RubrikID").SetValue(RubrikID);
        Q.Open();
        if (!Q.IsEmpty())
            Text = Q.Fields(0)->AsString();
    } catch (const EDatabaseError &E) {
        ZeigeFehler(E);
        return;
    }
    if (Text.isEmpty())
        FTexte.remove(RubrikID);
    else
        FTexte.insert(RubrikID, Text);
    if (QPlainTextEdit *Memo = FMemos.value(RubrikID); Memo && !Memo->document()->isModified()) {
        FLaden = true;
        Memo->setPlainText(Text);
        Memo->document()->setModified(false);
        FLaden = false;
    }
    ZeigeStatus();
}

void TTermineintragsfenster::ZeigeStatus()
{
    const bool Texte = FAktiveRubrik > 0;
    // Both hint lists are read by position: 0 previous, 1 next, 2 new, 3 delete; the new action
    // always takes the record hint.
    const QStringList &Hinweise = Texte ? FArt.Texthinweise : FArt.Eintragshinweise;
    FVorheriger->setToolTip(Hinweise.value(0));
    FNaechster->setToolTip(Hinweise.value(1));
    FNeu->setToolTip(FArt.Eintragshinweise.value(2));
    FLoeschen->setToolTip(Hinweise.value(3));
    // A new record needs a patient, since a missing appointment is created for that patient.
    FNeu->setEnabled(FOffen && FPatientenID > 0);
    FDrucken->setEnabled(FEintragID > 0 && FArt.Drucken);
    FBeschreibung->setEnabled(FOffen);
    if (Texte) {
        const QList<int> IDs = FMemos.keys();
        // Rubrics are stepped through in ascending ID, the order of FMemos's keys.
        const int Pos = int(IDs.indexOf(FAktiveRubrik));
        FVorheriger->setEnabled(Pos > 0);
        FNaechster->setEnabled(Pos >= 0 && Pos + 1 < IDs.size());
        FLoeschen->setEnabled(FEintragID > 0 && !FTexte.value(FAktiveRubrik).isEmpty());
        // Rubric texts have no count.
        FAnzahl->clear();
        FAnzahl->setToolTip(QString());
        FStatus->setText(FArt.Rubriken);
        FStatus->setToolTip(LoadResourceText(FArt.TextStatusHinweis));
        return;
    }
    const auto It = std::find(FEintragIDs.begin(), FEintragIDs.end(), FEintragID);
    // In record mode the count is the number of records on this appointment, and the buttons
    // follow the shown record's position in the list.
    const int Pos = It == FEintragIDs.end() ? -1 : int(It - FEintragIDs.begin());
    FVorheriger->setEnabled(Pos > 0);
    FNaechster->setEnabled(Pos >= 0 && Pos + 1 < int(FEintragIDs.size()));
    FLoeschen->setEnabled(FEintragID > 0);
    FAnzahl->setText(FOffen ? QString::number(FEintragIDs.size()) : QString());
    FAnzahl->setToolTip(LoadResourceText(FArt.AnzahlHinweis));
    FStatus->setText(FOffen ? FArt.Tabelle : QString());
    FStatus->setToolTip(LoadResourceText(FArt.StatusHinweis));
}

void TTermineintragsfenster::Blaettern(int Schritt)
{
    // A step past either end, or a shown record not in the list, does nothing.
    const auto It = std::find(FEintragIDs.begin(), FEintragIDs.end(), FEintragID);
    if (It == FEintragIDs.end())
        return;
    const int Pos = int(It - FEintragIDs.begin()) + Schritt;
    if (Pos < 0 || Pos >= int(FEintragIDs.size()))
        return;
    SelectEintrag(FEintragIDs[Pos]);
    // The patient tree follows the record chosen here.
    if (THostForm *Host = HostForm())
        Host->WindowMessage(WM_HOSTMESSAGE, MakeWParam(FArt.EintragKey, MA_SHOW), FEintragID);
}

// Returns an empty value when no record is shown, when the row is missing and on a database error,
// which is not reported.
QVariant TTermineintragsfenster::EintragsFeld(const QString &Spalte) const
{
    if (FEintragID <= 0)
        return {};
    try {
        TADOQuery Q(Praxis());
        // The column name goes into the SQL text as given, only the key is a parameter.
        Q.SetSQL(QStringLiteral("SELECT %1 FROM %2 WHERE %2.%3=:ID").arg(Spalte, FArt.Tabelle, FArt.Schluessel));
        Q.ParamByName("ID").SetValue(FEintragID);
        Q.Open();
        return Q.IsEmpty() ? QVariant() : Q.Fields(0)->Value();
    } catch (const EDatabaseError &) {
        return {};
    }
}

// Creates a quarter-hour appointment for the patient, starting at now rounded by
// ViertelstundenBeginn, and returns its new key. It needs a data module and lets database errors
// through, so it must run inside the caller's transaction.
int TTermineintragsfenster::NeuerTermin()
{
    TADODatenModule *Daten = ADODatenModule();
    const QDateTime Beginn = ViertelstundenBeginn(QDateTime::currentDateTime());
    const QDateTime Ende = Beginn.addSecs(15 * 60);
    TADOQuery Q(&Daten->ADOCKeloDaten());
    Q.SetSQL(QStringLiteral("INSERT INTO Einzeltermine (PatientenID, BeginnDatum, BeginnUhrzeit, EndDatum, EndUhrzeit, "
                            "Farbe, Flag) SELECT :PatientenID, :BeginnDatum, :BeginnUhrzeit, :EndDatum, :EndUhrzeit, "
                            ":Farbe, :Flag"));
    Q.ParamByName("PatientenID").SetValue(FPatientenID);
    Q.ParamByName("BeginnDatum").SetValue(AlsDatum(Beginn.date()));
    Q.ParamByName("BeginnUhrzeit").SetValue(AlsUhrzeit(Beginn.time()));
    Q.ParamByName("EndDatum").SetValue(AlsDatum(Ende.date()));
    Q.ParamByName("EndUhrzeit").SetValue(AlsUhrzeit(Ende.time()));
    Q.ParamByName("Farbe").SetValue(Terminfarbe(Daten->SettingsFile()));
    Q.ParamByName("Flag").SetValue(FArt.TerminFlag);
    Q.ExecSQL();
    return int(Q.LastInsertId());
}

bool TTermineintragsfenster::NeuerEintrag()
{
    TADODatenModule *Daten = ADODatenModule();
    if (!Daten || !FOffen || FPatientenID <= 0)
        return false;
    // What was typed while there was no record belongs to the new one; it is
    // written by the edit that asked for the record (writing it here would
    // ask for a record again, without end).
    QMap<int, QString> Getippt;
    QString GetippteBeschreibung;
    // With a record, what is typed belongs to it and is saved before the new one replaces it.
    if (FEintragID > 0) {
        Speichern();
    } else {
        for (auto It = FMemos.cbegin(); It != FMemos.cend(); ++It)
            if (It.value()->document()->isModified())
                Getippt.insert(It.key(), It.value()->toPlainText());
        GetippteBeschreibung = FBeschreibung->currentText();
    }
    const bool OhneTermin = FEinzelterminID <= 0;
    // A new record without an appointment first asks whether an appointment may be created.
    if (OhneTermin && MessageDialog(LoadResourceText(10), mtConfirmation, mbOK | mbCancel, 0) != mrOk)
        return false;
    int Neu = 0;
    TADOConnection &C = Daten->ADOCKeloDaten();
    try {
        // Appointment and record come together or not at all.
        C.BeginTrans();
        if (OhneTermin)
            FEinzelterminID = NeuerTermin();
        TADOQuery Q(&C);
        Q.SetSQL(QStringLiteral("INSERT INTO %1 (EinzelterminID) SELECT :EinzelterminID").arg(FArt.Tabelle));
        Q.ParamByName("EinzelterminID").SetValue(FEinzelterminID);
        Q.ExecSQL();
        Neu = int(Q.LastInsertId());
        C.CommitTrans();
    } catch (const EDatabaseError &E) {
        if (C.InTransaction())
            C.RollbackTrans();
        // After a rollback the appointment made in this try no longer exists, so its key is
        // dropped.
        if (OhneTermin)
            FEinzelterminID = 0;
        ZeigeFehler(E);
        return false;
    }
    Daten->UpdateEinzeltermin(FEinzelterminID);
    FEintragIDs.push_back(Neu);
    FEintragID = Neu;
    // LadeEintrag empties the memos, so the typed texts are put back afterwards, marked modified,
    // and the next focus loss or Speichern writes them into the new record.
    LadeEintrag();
    FLaden = true;
    for (auto It = Getippt.cbegin(); It != Getippt.cend(); ++It) {
        FMemos.value(It.key())->setPlainText(It.value());
        FMemos.value(It.key())->document()->setModified(true);
    }
    if (!GetippteBeschreibung.isEmpty())
        FBeschreibung->setEditText(GetippteBeschreibung);
    FLaden = false;
    // The appointment's changed state is sent before the new record, so listeners already know the
    // appointment the record refers to.
    MeldeTermin();
    MeldeEintrag(MA_INSERTED, Neu);
    return true;
}

// True when a record exists or one could be created, which may ask the user first.
bool TTermineintragsfenster::SichereEintrag() { return FEintragID > 0 || NeuerEintrag(); }

bool TTermineintragsfenster::SichereEintragFuerAblage()
{
    if (FEintragID > 0)
        return true;
    if (!FOffen || FPatientenID <= 0)
        return false;
    // The question is a resource text when FArt gives a number above zero, else FArt.Neufrage.
    const QString Frage = FArt.NeufrageNummer > 0 ? LoadResourceText(FArt.NeufrageNummer) : FArt.Neufrage;
    if (MessageDialog(Frage, mtConfirmation, mbYes | mbNo, 0) != mrYes)
        return false;
    return NeuerEintrag();
}

bool TTermineintragsfenster::LoescheEintrag()
{
    TADODatenModule *Daten = ADODatenModule();
    if (!Daten || FEintragID <= 0)
        return false;
    if (MessageDialog(LoadResourceText(FArt.LoeschText), mtConfirmation, mbOK | mbCancel, 0) != mrOk)
        return false;
    const int Alt = FEintragID;
    // The billed positions of the record are unlinked before the transaction starts.
    Daten->UnlinkAbgerechnetePositionen(Alt, FArt.FremdIDTyp);
    TADOConnection &C = Daten->ADOCKeloDaten();
    try {
        C.BeginTrans();
        // The record's texts go with it; left behind they would belong to
        // nothing and come back under a reused key.
        for (const QString &Tabelle : {FArt.Texttabelle, FArt.Tabelle}) {
            TADOQuery Q(&C);
            Q.SetSQL(QStringLiteral("DELETE FROM %1 WHERE %1.%2=:ID").arg(Tabelle, FArt.Schluessel));
            Q.ParamByName("ID").SetValue(Alt);
            Q.ExecSQL();
        }
        // The kind's own detail rows are deleted in the same transaction, after the texts and the
        // record.
        LoescheDetails(C, Alt);
        C.CommitTrans();
    } catch (const EDatabaseError &E) {
        if (C.InTransaction())
            C.RollbackTrans();
        ZeigeFehler(E);
        return false;
    }
    Daten->UpdateEinzeltermin(FEinzelterminID);
    // The list is read again and its first remaining record, if any, is shown.
    LadeEintraege(0);
    MeldeTermin();
    MeldeEintrag(MA_DELETED, Alt);
    return true;
}

// The last description written or loaded, not the text being typed.
QString TTermineintragsfenster::Beschreibung() const { return FGespeicherteBeschreibung; }

bool TTermineintragsfenster::SetBeschreibung(const QString &Text)
{
    // An unchanged description of an existing record is not written again; with no record it goes
    // on and creates one.
    if (FEintragID > 0 && Text == FGespeicherteBeschreibung)
        return true;
    // An empty description is stored as NULL.
    if (!SetEintragsFeld(QStringLiteral("Beschreibung"), Text.isEmpty() ? QVariant() : QVariant(Text)))
        return false;
    FGespeicherteBeschreibung = Text;
    if (FBeschreibung->currentText() != Text) {
        FLaden = true;
        FBeschreibung->setEditText(Text);
        FLaden = false;
    }
    return true;
}

bool TTermineintragsfenster::SetEintragsFeld(const QString &Spalte, const QVariant &Wert)
{
    // The record is created first when there is none.
    if (!SichereEintrag())
        return false;
    try {
        TADOQuery Q(Praxis());
        Q.SetSQL(QStringLiteral("UPDATE %1 SET %1.%2=:Wert WHERE %1.%3=:ID").arg(FArt.Tabelle, Spalte, FArt.Schluessel));
        Q.ParamByName("Wert").SetValue(Wert);
        Q.ParamByName("ID").SetValue(FEintragID);
        Q.ExecSQL();
    } catch (const EDatabaseError &E) {
        ZeigeFehler(E);
        return false;
    }
    // The appointment's data, the appointment and the record are all told of the change.
    MeldeGeaendert();
    return true;
}

bool TTermineintragsfenster::SetRubrikText(int RubrikID, const QString &Text)
{
    if (!FOffen || !SichereEintrag())
        return false;
    // Trailing whitespace is not stored: "abc  \n" is written as "abc", and a text of only blanks
    // deletes the rubric's row.
    const QString Gekuerzt = OhneEndleerzeichen(Text);
    TADOConnection *C = Praxis();
    try {
        // The old row is deleted and the new one inserted in one transaction, so each record and
        // rubric has at most one row.
        C->BeginTrans();
        TADOQuery Del(C);
        Del.SetSQL(QStringLiteral("DELETE FROM %1 WHERE %1.%2=:ID and %1.RubrikID=:RubrikID")
                       .arg(FArt.Texttabelle, FArt.Schluessel));
        Del.ParamByName("ID").SetValue(FEintragID);
        Del.ParamByName("RubrikID").SetValue(RubrikID);
        Del.ExecSQL();
        if (!Gekuerzt.isEmpty()) {
            TADOQuery Ins(C);
            Ins.SetSQL(QStringLiteral("INSERT INTO %1 (%2, RubrikID, %3) SELECT :ID, :RubrikID, :Text")
                           .arg(FArt.Texttabelle, FArt.Schluessel, FArt.Textspalte));
            Ins.ParamByName("ID").SetValue(FEintragID);
            Ins.ParamByName("RubrikID").SetValue(RubrikID);
            Ins.ParamByName("Text").SetValue(Gekuerzt);
            Ins.ExecSQL();
        }
        C->CommitTrans();
    } catch (const EDatabaseError &E) {
        if (C->InTransaction())
            C->RollbackTrans();
        ZeigeFehler(E);
        return false;
    }
    if (Gekuerzt.isEmpty())
        FTexte.remove(RubrikID);
    else
        FTexte.insert(RubrikID, Gekuerzt);
    // The memo is only refilled when its text differed from what was given, that is, when trailing
    // whitespace was cut.
    if (QPlainTextEdit *Memo = FMemos.value(RubrikID); Memo && Memo->toPlainText() != Text) {
        FLaden = true;
        Memo->setPlainText(Gekuerzt);
        Memo->document()->setModified(false);
        FLaden = false;
    }
    TIDPair Paar{FEintragID, RubrikID};
    // Other windows showing this record reload this one rubric.
    BroadcastMessage(WM_DATAMESSAGE, MakeWParam(FArt.TextKey, MA_CHANGED), RecordParam(&Paar));
    return true;
}

void TTermineintragsfenster::MeldeGeaendert()
{
    // The appointment is updated in the data module before the broadcasts, so listeners read its
    // new state.
    if (TADODatenModule *Daten = ADODatenModule())
        Daten->UpdateEinzeltermin(FEinzelterminID);
    MeldeTermin();
    MeldeEintrag(MA_CHANGED, FEintragID);
}

void TTermineintragsfenster::MeldeTermin()
{
    TADODatenModule *Daten = ADODatenModule();
    TEinzelterminData Termin;
    // Nothing is sent when the appointment's data can't be read, for example with no appointment.
    if (!Daten || !Daten->SetEinzelterminData(FEinzelterminID, &Termin))
        return;
    BroadcastMessage(WM_DATAMESSAGE, MakeWParam(MK_EINZELTERMINDATA, MA_CHANGED), RecordParam(&Termin));
}

void TTermineintragsfenster::MeldeEintrag(int Aktion, int EintragID)
{
    // Both record kinds carry the appointment first and their own key second.
    if (FArt.DatenKey == MK_BEHANDLUNGSDATA) {
        TBehandlungsData Data{FEinzelterminID, EintragID};
        BroadcastMessage(WM_DATAMESSAGE, MakeWParam(FArt.DatenKey, Aktion), RecordParam(&Data));
    } else {
        TBefragungsData Data{FEinzelterminID, EintragID};
        BroadcastMessage(WM_DATAMESSAGE, MakeWParam(FArt.DatenKey, Aktion), RecordParam(&Data));
    }
}

void TTermineintragsfenster::DoShowObject(TMessage &Message)
{
    // Only host messages select something here; LParam carries the patient, appointment or record
    // key.
    if (Message.Msg != WM_HOSTMESSAGE)
        return;
    const int Key = MessageKey(Message.WParam);
    const int ID = int(Message.LParam);
    if (Key == MK_PATIENT)
        SetPatient(ID);
    else if (Key == FArt.TerminKey)
        SetEinzeltermin(ID);
    else if (Key == FArt.EintragKey)
        SelectEintrag(ID);
}

void TTermineintragsfenster::DoDeleted(TMessage &Message)
{
    const int Key = MessageKey(Message.WParam);
    if (Key == MK_EINZELTERMINDATA) {
        const auto *Data = ParamRecord<TEinzelterminData>(Message.LParam);
        // The appointment shown was deleted: the window lets go of it and reloads for the patient
        // alone.
        if (Data && Data->EinzelterminID == FEinzelterminID && FEinzelterminID > 0) {
            FEinzelterminID = 0;
            LadeEintraege(0);
        }
    } else if (Key == MK_PATIENTENDATA && FEinzelterminID > 0) {
        TADODatenModule *Daten = ADODatenModule();
        // A deleted patient is seen by the appointment having no patient above zero any more.
        if (Daten && Daten->EinzelterminPatientenID(FEinzelterminID) < 1) {
            FEinzelterminID = 0;
            LadeEintraege(0);
        }
    } else if (Key == FArt.DatenKey) {
        const TIDPair Data = EintragsDaten(Key, Message.LParam);
        // A record of this appointment was deleted elsewhere; the list is read again, keeping the
        // shown record when it is still there.
        if (Data.First == FEinzelterminID && FEinzelterminID > 0)
            LadeEintraege(FEintragID);
    } else if (Key == FArt.TextKey) {
        const auto *Paar = ParamRecord<TIDPair>(Message.LParam);
        if (Paar && Paar->First == FEintragID && FEintragID > 0)
            LadeRubrik(Paar->Second);
    }
}

void TTermineintragsfenster::DoInserted(TMessage &Message) { DoChanged(Message); }

void TTermineintragsfenster::DoChanged(TMessage &Message)
{
    const int Key = MessageKey(Message.WParam);
    if (Key == FArt.DatenKey) {
        const TIDPair Data = EintragsDaten(Key, Message.LParam);
        if (Data.First != FEinzelterminID || FEinzelterminID <= 0)
            return;
        // With no record shown, or another record of the appointment, the list is read again, so
        // new records appear; a change to the shown record reloads only it.
        if (FEintragID == 0 || Data.Second != FEintragID)
            LadeEintraege(FEintragID);
        else
            LadeEintrag();
    } else if (Key == FArt.TextKey) {
        const auto *Paar = ParamRecord<TIDPair>(Message.LParam);
        if (Paar && Paar->First == FEintragID && FEintragID > 0)
            LadeRubrik(Paar->Second);
    }
}

void TTermineintragsfenster::DoFloated()
{
    TADODatenModule *Daten = ADODatenModule();
    // Docked windows keep their caption; only a floating one names the appointment.
    if (!Floating() || !Daten)
        return;
    setWindowTitle(FEinzelterminID > 0
                       ? BaseCaption() + QStringLiteral(": ") + Daten->Einzelterminkennzeichnung(FEinzelterminID)
                       : BaseCaption());
}
