#include "knowledge/Gliederung.h"

#include "core/ADODaten.h"
#include "core/ADOQuery.h"
#include "framework/Bilder.h"
#include "framework/KeloTCMControls.h"
#include "knowledge/Wissensteile.h"

#include <QToolBar>
#include <QVBoxLayout>

// Builds the overview window with one tree per catalog state, of which only the tree of the active
// state is shown and enabled. DoShowObject maps the requested relation to a query and a catalog
// through Relation. It switches trees when that catalog differs from the active one, then lets the
// tree load the query's IDs against the chosen catalog. While the window floats, its caption
// carries the request's context.
TfmGliederung::TfmGliederung(QWidget *Owner) : TDockForm(Owner, QStringLiteral("Übersicht"))
{
    setObjectName(QStringLiteral("fmGliederung"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlag(Qt::Tool);
    resize(315, 380);
    auto *Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(2, 2, 2, 2);
    Layout->setSpacing(2);
    auto *TCM = new TTCMTree(this);
    TCM->setObjectName(QStringLiteral("trvTCMDiagnosen"));
    TCM->setStatusTip(QStringLiteral("Übersicht über die TCM-Diagnosen"));
    // Each tree has its own IndexBase, which decides which node images count as items (see
    // ShowsAsItem).
    TCM->SetIndexBase(3);
    auto *Symptome = new TSymptomTree(this);
    Symptome->setObjectName(QStringLiteral("trvSymptome"));
    Symptome->setStatusTip(QStringLiteral("Übersicht über die Symptome"));
    Symptome->SetIndexBase(TSymptomTree::SymptomIndexBase);
    auto *Punkte = new TAkupunkturTree(this);
    Punkte->setObjectName(QStringLiteral("trvAkupunkturpunkte"));
    Punkte->setStatusTip(QStringLiteral("Übersicht über die Akupunkturpunkte"));
    Punkte->SetIndexBase(9);
    Punkte->setRootIsDecorated(false);
    FGliederung[static_cast<int>(TCatalogState::csTCMDiagnosen)] = TCM;
    FGliederung[static_cast<int>(TCatalogState::csSymptome)] = Symptome;
    FGliederung[static_cast<int>(TCatalogState::csAkupunkturpunkte)] = Punkte;
    // FGliederung is indexed by TCatalogState, and all three slots are filled above before this
    // loop runs.
    for (TAVLTreeView *Tree : FGliederung) {
        Tree->setDragEnabled(true);
        if (TBilderModule *Bilder = BilderModule())
            Tree->SetImageList(&Bilder->ViewImages());
        Layout->addWidget(Tree, 1);
        // Matches the initial FActiveState, the TCM state, so that tree starts visible and
        // enabled.
        const bool Active = Tree == TCM;
        Tree->setVisible(Active);
        Tree->setEnabled(Active);
    }
    auto *Bar = new QToolBar(QStringLiteral("Übersicht"), this);
    Bar->setObjectName(QStringLiteral("tlbGliederung"));
    tbtnAnsichtGliederung = new TExpandTreeViewButton(Bar);
    tbtnAnsichtGliederung->setObjectName(QStringLiteral("tbtnAnsichtGliederung"));
    tbtnAnsichtGliederung->setToolTip(QStringLiteral("Ansicht umschalten"));
    tbtnAnsichtGliederung->SetControl(TCM);
    SetExpandImages(tbtnAnsichtGliederung);
    Bar->addWidget(tbtnAnsichtGliederung);
    Layout->addWidget(Bar);
    // The relevance chosen in the symptom tree is applied back to that same tree for its active
    // ID.
    Symptome->OnSetRelevance = [Symptome](TSymptomTree *Sender) { Symptome->RefreshRelevance(Sender->ActiveID()); };
    FinishCreation();
    ShowCaption();
}

TfmGliederung::~TfmGliederung()
{
    // Runs before the base widget destructor deletes the child trees, so each tree is cleared
    // while it still exists.
    for (TAVLTreeView *Tree : FGliederung)
        Tree->ClearTree();
}

void TfmGliederung::Register()
{
    RegisterCatalogWindow(MK_GLIEDERUNGDATA, [](QWidget *Owner) -> QWidget * { return new TfmGliederung(Owner); });
}

bool TfmGliederung::Relation(TGliederungsTyp Typ, QString &Sql, TCatalogState &State)
{
    // Each query selects one ID column; its named parameter is filled by position from the
    // request's Params in DoShowObject.
    switch (Typ) {
    case TGliederungsTyp::gtTCMDiagnoseSymptome:
        Sql = QStringLiteral("SELECT SymptomTCMBegriffe.SymptomID FROM SymptomTCMBegriffe WHERE "
                             "SymptomTCMBegriffe.TCMBegriffsID=:TCMBegriffsgliederungsID");
        State = TCatalogState::csSymptome;
        return true;
    case TGliederungsTyp::gtSymptomTCMDiagnosen:
        Sql = QStringLiteral("SELECT SymptomTCMBegriffe.TCMBegriffsID FROM SymptomTCMBegriffe WHERE "
                             "SymptomTCMBegriffe.SymptomID=:SymptomID");
        State = TCatalogState::csTCMDiagnosen;
        return true;
    case TGliederungsTyp::gtAkupunkturpunktTCMDiagnosen:
        Sql = QStringLiteral("SELECT AkupunkturpunktTCMBegriffe.TCMBegriffsID FROM AkupunkturpunktTCMBegriffe "
                             "WHERE AkupunkturpunktTCMBegriffe.PunktID=:PunktID");
        State = TCatalogState::csTCMDiagnosen;
        return true;
    }
    // Reached for any value outside the three handled cases, since the switch has no default.
    return false;
}

void TfmGliederung::DoShowObject(TMessage &Message)
{
    // Messages for other keys and messages without a request record are ignored.
    if (MessageKey(Message.WParam) != MK_GLIEDERUNGDATA || !Message.LParam)
        return;
    const TGliederungData &Data = *ParamRecord<TGliederungData>(Message.LParam);
    // The context is stored before the relation is checked, so the next ShowCaption uses it even
    // when this request is ignored.
    FContext = Data.Context;
    QString Sql;
    TCatalogState State;
    if (!Relation(Data.Gliederung, Sql, State))
        return;
    // Switching hides and disables the old tree before the new state's tree is shown, and points
    // the expand button at the new tree.
    if (State != FActiveState) {
        ActiveTree()->setVisible(false);
        ActiveTree()->setEnabled(false);
        FActiveState = State;
        ActiveTree()->setVisible(true);
        ActiveTree()->setEnabled(true);
        tbtnAnsichtGliederung->SetControl(ActiveTree());
    }
    TAVLTreeView *Tree = ActiveTree();
    // Wraps the request's filter into the tree's callback type; a request without one clears any
    // filter left by an earlier request.
    Tree->OnLoadNode = Data.OnLoadNode
                           ? std::function<void(TAVLTreeView *, int, bool &)>(
                                 [Load = Data.OnLoadNode](TAVLTreeView *Sender, int ID, bool &Accept) {
                                     Load(Sender, ID, Accept);
                                 })
                           : nullptr;
    TADODatenModule *Daten = ADODatenModule();
    TfmKatalog *Katalog = TfmKatalog::Instance();
    // Without a connected data module or a catalog window, the tree keeps its former content and
    // only the caption is updated.
    if (!Daten || !Daten->Connected() || !Katalog) {
        ShowCaption();
        return;
    }
    TADOQuery Query(&Daten->ADOCKeloDaten());
    Query.SetSQL(Sql);
    // Parameters are copied by position, as many as both the request and the query provide.
    for (int i = 0; i < Data.ParamCount && i < Query.Parameters().Count(); ++i)
        Query.Parameters()[i].SetValue(Data.Params[i]);
    Tree->LoadTree(nullptr, &Katalog->GetKatalog(FActiveState), &Query, QString());
    // The query lives on the stack, so it is closed right after the tree has loaded from it.
    Query.Close();
    ShowCaption();
}

void TfmGliederung::DoFloated()
{
    // Docking or floating changes whether the context is part of the title.
    ShowCaption();
}

void TfmGliederung::ShowCaption()
{
    const QString Caption = BaseCaption().isEmpty() ? DesignCaption() : BaseCaption();
    // Docked, the title is the plain caption; floating with a non-empty context it becomes caption
    // + ": " + context.
    setWindowTitle(Floating() && !FContext.isEmpty() ? Caption + QStringLiteral(": ") + FContext : Caption);
}
