/*
 * The interview-and-diagnosis window for a patient's appointments, built on the appointment-entry
 * window. It adds a symptom page, a diagnostics page and pick-list buttons for the tongue and
 * pulse memos. Symptom keys come from the entry's SymptomIDList field, resolved through
 * TMergedSymptoms, and are held in FSymptomIDs. The tree and the diagnostic ranking are built from
 * those keys only when needed, tracked by FSymptomeGeladen and FDiagnostikGeladen. Each change of
 * entry, data, relevance or symptoms clears those flags and calls Aktualisiere. Symptom changes go
 * through SetSymptomIDs, which writes the field before it touches the view.
 */
#include "clinical/Befundinformationen.h"

#include "clinical/Befundauswahl.h"

#include "clinical/Berichte.h"
#include "core/ADOConnection.h"
#include "core/ADOQuery.h"
#include "core/DatabaseError.h"
#include "core/KeloMessages.h"
#include "core/MessageDialog.h"
#include "framework/Bilder.h"
#include "framework/KeloTCMControls.h"
#include "framework/KeloVarAVLTree.h"
#include "knowledge/CatalogIDList.h"
#include "knowledge/MergedSymptoms.h"
#include "knowledge/Katalog.h"

#include <QGuiApplication>
#include <QMenu>
#include <QPlainTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Shared by every instance of the window. Until SetSymptomkatalog is called it is null, and
// Katalog() hands that value to Katalogquelle.
TCatalogSource *GSymptomkatalog = nullptr;

// The hourglass for a computation, taken back however it ends.
struct TSanduhr
{
    // Each TSanduhr sets one override cursor and its destructor removes it, so an exception during
    // a rebuild cannot leave the wait cursor on.
    TSanduhr() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TSanduhr() { QGuiApplication::restoreOverrideCursor(); }
};

} // namespace

const TEintragsArt &TfmBefundinformationen::Befragungsart()
{
    // A function-local static, so the description passed by reference to the base constructor is
    // fully built before the first window exists and lives as long as any window.
    static const TEintragsArt Art{QStringLiteral("Befragungen"),
                                  QStringLiteral("BefragungsID"),
                                  QStringLiteral("Befunde"),
                                  QStringLiteral("Befund"),
                                  QStringLiteral("Befragungsbefunde"),
                                  1,
                                  MK_DIAGNOSETERMIN,
                                  MK_BEFRAGUNG,
                                  MK_BEFRAGUNGSDATA,
                                  MK_BEFUND,
                                  17,
                                  1,
                                  QStringLiteral("Diagnose"),
                                  QStringLiteral("Befragung und Diagnose zum Patienten drucken"),
                                  &TdmBerichte::ExecuteDiagnose,
                                  0,
                                  QStringLiteral("Neue Befragung?"),
                                  {QStringLiteral("Vorheriger Diagnosetermin"), QStringLiteral("Nächster Diagnosetermin"),
                                   QStringLiteral("Diagnosetermin einfügen"), QStringLiteral("Diagnosetermin löschen")},
                                  {QStringLiteral("Vorheriger Befund"), QStringLiteral("Nächster Befund"),
                                   QStringLiteral("Befund einfügen"), QStringLiteral("Befund löschen")},
                                  6,
                                  90,
                                  89};
    return Art;
}

void TfmBefundinformationen::SetSymptomkatalog(TCatalogSource *Katalog) { GSymptomkatalog = Katalog; }

TfmBefundinformationen::TfmBefundinformationen(QWidget *Owner, THostPageControl *DockHost, QWidget *ControlPanel)
    : TTermineintragsfenster(Owner, QStringLiteral("Befragung und Diagnose"), Befragungsart(), DockHost, ControlPanel)
{
    setObjectName(QStringLiteral("fmBefundinformationen"));
    Tabs()->setObjectName(QStringLiteral("tabsBefundinformationen"));
    Tabs()->setToolTip(QStringLiteral("Register zu Befragung und Diagnose"));
    Tabs()->setTabText(TabBefragungen, QStringLiteral("Befragungen"));

    QWidget *Symptome = AddPage(QStringLiteral("Symptome"), QStringLiteral("pnltabsSymptome"));
    FKatalogButton = AddKatalogButton(Symptome, QStringLiteral("tbtnLKSymptomKatalog"), QStringLiteral("Symptom-Katalog"));
    // Parented to the catalog button's bar and added to it, so both buttons sit in the same
    // toolbar.
    FLetzteButton = new QToolButton(FKatalogButton->parentWidget());
    FLetzteButton->setObjectName(QStringLiteral("tbtnLetzteSymptome"));
    FLetzteButton->setText(QStringLiteral("Letzte Symptome"));
    FLetzteButton->setToolTip(QStringLiteral("Symptome der vorangehenden Befragung übernehmen"));
    FLetzteButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    static_cast<QToolBar *>(FKatalogButton->parentWidget())->addWidget(FLetzteButton);
    FTree = new TSymptomTree(Symptome);
    FTree->setObjectName(QStringLiteral("trvSymptome"));
    if (TBilderModule *Bilder = BilderModule())
        FTree->SetImageList(&Bilder->ViewImages());
    Symptome->layout()->addWidget(FTree);

    QWidget *Diagnostik = AddPage(QStringLiteral("Diagnostik"), QStringLiteral("pnltabsDiagnostik"));
    auto *DiagnostikLeiste = new QToolBar(Diagnostik);
    FRechercheButton = new QToolButton(DiagnostikLeiste);
    FRechercheButton->setObjectName(QStringLiteral("tbtnRecherche"));
    FRechercheButton->setText(QStringLiteral("Punktrecherche"));
    FRechercheButton->setToolTip(QStringLiteral("Markierte TCM-Diagnosen in eine neue Punktrecherche übernehmen"));
    FRechercheButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    DiagnostikLeiste->addWidget(FRechercheButton);
    Diagnostik->layout()->addWidget(DiagnostikLeiste);
    FList = new TTCMDiagnostikList(Diagnostik);
    FList->setObjectName(QStringLiteral("lvTCMDiagnostik"));
    FOrgane = new TOrganPanels(Diagnostik);
    FOrgane->setObjectName(QStringLiteral("pnlSkala"));
    Diagnostik->layout()->addWidget(FList);
    Diagnostik->layout()->addWidget(FOrgane);

    // The index wraps FTree and must exist before the callbacks below, which look nodes up in it.
    FIdx = std::make_unique<TTreeIndex>(FTree);
    // A relevance change makes the ranking stale. Aktualisiere rebuilds it at once only while the
    // diagnostics page shows.
    FList->OnRelevanceChange = [this](TTCMDiagnostikList *) {
        FDiagnostikGeladen = false;
        Aktualisiere();
    };
    FTree->OnSetRelevance = [this](TSymptomTree *Sender) {
        // The tree updates the relevance display of its active node, then the ranking is marked
        // stale the same way.
        FTree->RefreshRelevance(Sender->ActiveID());
        FDiagnostikGeladen = false;
        Aktualisiere();
    };
    connect(FKatalogButton, &QToolButton::clicked, this, [this] { tbtnLKSymptomKatalogClick(); });
    connect(FLetzteButton, &QToolButton::clicked, this, [this] { tbtnLetzteSymptomeClick(); });
    connect(FRechercheButton, &QToolButton::clicked, this, [this] { tbtnRechercheClick(); });
    connect(FList, &QTreeWidget::itemSelectionChanged, this, &TfmBefundinformationen::ZeigeRecherche);
    BeobachteFokus(FTree);
    BeobachteFokus(FList);

    // The list's menu starts with the interview's symptoms that lead to a diagnosis.
    FZugehoerigkeit = AddSymptomZugehoerigkeit(FList, LoadResourceText(100), [this](int SymptomID) {
        // Decides which symptom keys count as part of this interview: those that currently have a
        // node in the symptom tree.
        return FIdx->GetTreeNode(SymptomID) != nullptr;
    });
    connect(FList->PopupMenu(), &QMenu::aboutToShow, this, [this] {
        // Evaluated at each opening of the menu, so the entry follows the active row and the
        // catalog window's registration.
        FZugehoerigkeit->setEnabled(FList->ActiveID() > 0 && CatalogWindowRegistered(MK_GLIEDERUNGDATA));
    });

    AblageZiel(FTree);
    AblageZiel(FList);

    // Tongue and pulse get their pick lists above the memo.
    for (int RubrikID : {RubrikZunge, RubrikPuls}) {
        QPlainTextEdit *Memo = RubrikMemo(RubrikID);
        if (!Memo || Befundauswahl(RubrikID).empty())
            continue;
        auto *Button = new QToolButton(Memo->parentWidget());
        // The rubric id in the object name lets tbtnAuswahl find the button again by name.
        Button->setObjectName(QStringLiteral("tbtnAuswahl_%1").arg(RubrikID));
        Button->setText(QStringLiteral("Auswahl"));
        Button->setToolTip(QStringLiteral("Übliche Beschreibung an der Schreibmarke einfügen"));
        Button->setPopupMode(QToolButton::InstantPopup);
        auto *Auswahl = new QMenu(Button);
        const auto &Gruppen = Befundauswahl(RubrikID);
        for (const TAuswahlgruppe &Gruppe : Gruppen) {
            QMenu *Ziel = Gruppen.size() == 1 ? Auswahl : Auswahl->addMenu(Gruppe.Titel);
            for (const QString &Eintrag : Gruppe.Eintraege)
                connect(Ziel->addAction(Eintrag), &QAction::triggered, this,
                        [this, RubrikID, Eintrag] { AuswahlEinfuegen(RubrikID, Eintrag); });
        }
        Button->setMenu(Auswahl);
        // Inserted at index 0 of the memo's parent layout, which puts the button before the memo.
        static_cast<QBoxLayout *>(Memo->parentWidget()->layout())->insertWidget(0, Button, 0, Qt::AlignLeft);
    }

    AddSearchItem(LoadResourceText(11), Tabs(), Tabs(), TabBefragungen);
    AddSearchItem(LoadResourceText(97), FTree, Tabs(), TabSymptome);
    AddSearchItem(LoadResourceText(24), FList, Tabs(), TabDiagnostik);
    FinishCreation();
    // Called after FinishCreation so that the current entry's symptoms and the button states are
    // loaded once the window is complete.
    EintragGewechselt();
    ZeigeRecherche();
}

TfmBefundinformationen::~TfmBefundinformationen()
{
    // The list and the tree borrow catalog records; they go before the index.
    FList->Clear();
    FIdx->Clear();
    FTree->ClearTree();
}

TCatalogSource *TfmBefundinformationen::Katalog() const
{
    return Katalogquelle(GSymptomkatalog, int(TCatalogState::csSymptome));
}

void TfmBefundinformationen::EintragGewechselt()
{
    // The stored list is resolved through the merged-symptom table each time the entry changes,
    // and both views are marked stale.
    FSymptomIDs = TMergedSymptoms::Load(Praxis()).Resolve(ParseCatalogIDList(EintragsFeld(QStringLiteral("SymptomIDList"))));
    FSymptomeGeladen = false;
    FDiagnostikGeladen = false;
    FKatalogButton->setEnabled(Offen() && PatientenID() > 0);
    // The last-symptoms button also needs an earlier interview with symptoms, which costs a
    // database query on each change of entry.
    FLetzteButton->setEnabled(Offen() && PatientenID() > 0 && !LetzteSymptome().empty());
    Aktualisiere();
}

void TfmBefundinformationen::TabGewechselt(int) { Aktualisiere(); }

void TfmBefundinformationen::RefreshData()
{
    LadeAuswahlliste();
    FSymptomeGeladen = false;
    FDiagnostikGeladen = false;
    Aktualisiere();
}

// The symptom tree and the ranking are built only when their page shows.
void TfmBefundinformationen::Aktualisiere()
{
    const int Tab = CurrentTab();
    // The tree is needed on both the symptoms and the diagnostics page, because the ranking is
    // built from FIdx, which BaueBaum fills. Example: switching from Befragungen straight to
    // Diagnostik with both flags false builds the tree first, then the ranking.
    if (Tab != TabBefragungen && !FSymptomeGeladen)
        BaueBaum();
    if (Tab == TabDiagnostik && !FDiagnostikGeladen)
        BaueDiagnostik();
}

void TfmBefundinformationen::BaueBaum()
{
    // The list is cleared before the index it draws from, and the ranking is marked stale because
    // it belonged to the old tree.
    FList->Clear();
    FDiagnostikGeladen = false;
    FIdx->Clear();
    FTree->ClearTree();
    TCatalogSource *K = Katalog();
    // Waits for the catalog, when there is one, before its records are read.
    if (K)
        K->WaitFor();
    for (int ID : FSymptomIDs)
        ZeigeKatalogEintrag(K, *FIdx, FTree, ID);
    FTree->sortItems(0, Qt::AscendingOrder);
    FTree->expandAll();
    if (FTree->topLevelItemCount() > 0)
        FTree->scrollToItem(FTree->topLevelItem(0));
    FSymptomeGeladen = true;
}

void TfmBefundinformationen::BaueDiagnostik()
{
    TSanduhr Sanduhr;
    FList->Clear();
    // The ranking is built from the current index, so it reflects the tree as last built.
    FList->AddItemsFromIndex(*FIdx);
    FList->UpdateItems();
    // The organ panel is painted from the freshly ranked list's Funktionskreise.
    FOrgane->Paint(FList->Funktionskreise());
    FDiagnostikGeladen = true;
}

bool TfmBefundinformationen::SetSymptomIDs(const std::vector<int> &IDs)
{
    const QByteArray Liste = FormatCatalogIDList(IDs);
    // A null list is stored as a null field value. If the field is refused, FSymptomIDs and both
    // views stay unchanged and false is returned.
    if (!SetEintragsFeld(QStringLiteral("SymptomIDList"), Liste.isNull() ? QVariant() : QVariant(Liste)))
        return false;
    FSymptomIDs = IDs;
    FSymptomeGeladen = false;
    FDiagnostikGeladen = false;
    FLetzteButton->setEnabled(Offen() && !LetzteSymptome().empty());
    Aktualisiere();
    return true;
}

int TfmBefundinformationen::tbtnLKSymptomKatalogClick()
{
    TfmKatalog *Fenster = TfmKatalog::Instance();
    if (!Fenster || !Offen())
        return 0;
    // The current tree is built before the dialog opens, because its index is handed to the
    // catalog window.
    if (!FSymptomeGeladen)
        BaueBaum();
    const int Result = Fenster->ShowModal(TCatalogState::csSymptome, FIdx.get());
    if (Result == QDialog::Accepted) {
        TSanduhr Sanduhr;
        FList->Clear();
        // The list is cleared before the tree is rebuilt from the dialog's selection. The new keys
        // are then read back from the tree, combined with the previous ones through
        // MitUnbekannten, and stored.
        Fenster->BuildTreeFromSelection(TCatalogState::csSymptome, *FIdx,
                                        &Fenster->GetSelection(TCatalogState::csSymptome));
        SetSymptomIDs(MitUnbekannten(KatalogIDs(FTree), FSymptomIDs, Katalog()));
    }
    // The selection is cleared whether or not the dialog was accepted. The return value is the
    // dialog's result, or 0 when no catalog window exists or the window is not open.
    Fenster->ClearSelection(TCatalogState::csSymptome);
    return Result;
}

std::vector<int> TfmBefundinformationen::LetzteSymptome() const
{
    int Patient = PatientenID();
    if (Patient <= 0 || !Praxis())
        return {};
    try {
        TADOQuery Q(Praxis());
        // Finds the patient's interview with a non-null symptom list whose appointment starts
        // latest (by date, then time, then the higher interview key) and takes only that one row.
        Q.SetSQL(QStringLiteral("SELECT Befragungen.SymptomIDList FROM Einzeltermine INNER JOIN Befragungen ON "
                                "Einzeltermine.EinzelterminID=Befragungen.EinzelterminID WHERE "
                                "Einzeltermine.PatientenID=:PatientenID AND Befragungen.SymptomIDList IS NOT NULL "
                                "ORDER BY Einzeltermine.BeginnDatum DESC, Einzeltermine.BeginnUhrzeit DESC, "
                                "Befragungen.BefragungsID DESC LIMIT 1"),
                 TSqlDialect::SQLite);
        Q.ParamByName("PatientenID").SetValue(Patient);
        Q.Open();
        return Q.IsEmpty() ? std::vector<int>{} : TMergedSymptoms::Load(Praxis()).Resolve(ParseCatalogIDList(Q.Fields(0)->Value()));
    } catch (const EDatabaseError &) {
        return {};
    }
}

bool TfmBefundinformationen::tbtnLetzteSymptomeClick()
{
    const std::vector<int> IDs = LetzteSymptome();
    // Short-circuit evaluation means the confirmation is only asked when symptoms exist. A No
    // leaves everything as it was.
    if (IDs.empty() || MessageDialog(LoadResourceText(98), mtConfirmation, mbYes | mbNo, 0) != mrYes)
        return false;
    return SetSymptomIDs(IDs);
}

bool TfmBefundinformationen::SymptomDragOver(QObject *Source) const
{
    auto *Baum = qobject_cast<TSymptomTree *>(Source);
    // Drops are taken only from another symptom tree, into an open window that has a patient. The
    // record must be an item with a positive key that is not already in FSymptomIDs.
    if (!Baum || Baum == FTree || !Offen() || PatientenID() <= 0)
        return false;
    const TCatalogNodeData *Record = CatalogRecord(Baum->currentItem());
    return Record && Record->IsItem && Record->ID > 0 &&
           std::find(FSymptomIDs.begin(), FSymptomIDs.end(), Record->ID) == FSymptomIDs.end();
}

bool TfmBefundinformationen::SymptomDragDrop(QObject *Source)
{
    if (!SymptomDragOver(Source))
        return false;
    // SymptomDragOver has just checked that Source is a TSymptomTree with a record for its current
    // item.
    const int ID = CatalogRecord(static_cast<TSymptomTree *>(Source)->currentItem())->ID;
    // The entry is saved before its symptom field changes. If saving fails, the drop is refused.
    if (!SichereEintragFuerAblage())
        return false;
    std::vector<int> IDs = FSymptomIDs;
    IDs.push_back(ID);
    if (!SetSymptomIDs(IDs))
        return false;
    // The node exists only when Aktualisiere rebuilt the tree, which it does not do while the
    // interview page shows, so the scroll is conditional.
    if (QTreeWidgetItem *Node = FIdx->GetTreeNode(ID))
        FTree->scrollToItem(Node);
    return true;
}

QToolButton *TfmBefundinformationen::tbtnAuswahl(int RubrikID) const
{
    return findChild<QToolButton *>(QStringLiteral("tbtnAuswahl_%1").arg(RubrikID));
}

bool TfmBefundinformationen::AuswahlEinfuegen(int RubrikID, const QString &Eintrag)
{
    QPlainTextEdit *Memo = RubrikMemo(RubrikID);
    if (!Memo || !Offen())
        return false;
    // The global qualifier selects the free string function rather than this member of the same
    // name.
    const auto [Text, Cursor] = ::AuswahlEinfuegen(Memo->toPlainText(), Memo->textCursor().position(), Eintrag);
    if (!SetRubrikText(RubrikID, Text))
        return false;
    // The text was already stored by SetRubrikText, so the memo is marked unmodified.
    Memo->setPlainText(Text);
    Memo->document()->setModified(false);
    QTextCursor Marke = Memo->textCursor();
    // The caret is clamped to the text length in case the memo's text differs in length from the
    // computed one.
    Marke.setPosition(std::min(Cursor, int(Memo->toPlainText().size())));
    Memo->setTextCursor(Marke);
    return true;
}

void TfmBefundinformationen::ZeigeRecherche()
{
    // Research needs at least one selected diagnosis and a registered term catalog window.
    FRechercheButton->setEnabled(!FList->selectedItems().isEmpty() && CatalogWindowRegistered(MK_TCMBEGRIFFDATA));
}

bool TfmBefundinformationen::tbtnRechercheClick()
{
    const QList<QTreeWidgetItem *> Markiert = FList->selectedItems();
    if (Markiert.isEmpty())
        return false;
    // Only the first selected row is passed to the new research window.
    const TDiagnostikItemData *Data = FList->RowData(Markiert.front());
    if (!Data)
        return false;
    TTCMBegriffData Begriff{Data->ID, Markiert.front()->text(0)};
    return OpenCatalogWindow(FList, MK_TCMBEGRIFFDATA, RecordParam(&Begriff)) != nullptr;
}
