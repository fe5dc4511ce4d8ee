#include "clinical/Befundinformationen.h"

#include "core/ADOConnection.h"
#include "core/ADOQuery.h"
#include "core/DatabaseError.h"
#include "core/MessageDialog.h"
#include "core/ui/Bilder.h"
#include "framework/KeloTCMControls.h"
#include "framework/KeloVarAVLTree.h"
#include "framework/base/KeloMessages.h"
#include "knowledge/CatalogIDList.h"
#include "knowledge/Katalog.h"

#include <QGuiApplication>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

TCatalogSource *GSymptomkatalog = nullptr;

// The hourglass for a computation, taken back however it ends.
struct TSanduhr
{
    TSanduhr() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TSanduhr() { QGuiApplication::restoreOverrideCursor(); }
};

} // namespace

const TEintragsArt &TfmBefundinformationen::Befragungsart()
{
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
                                  QStringLiteral("Diagnose")};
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
    FList = new TTCMDiagnostikList(Diagnostik);
    FList->setObjectName(QStringLiteral("lvTCMDiagnostik"));
    FOrgane = new TOrganPanels(Diagnostik);
    FOrgane->setObjectName(QStringLiteral("pnlSkala"));
    Diagnostik->layout()->addWidget(FList);
    Diagnostik->layout()->addWidget(FOrgane);

    FIdx = std::make_unique<TTreeIndex>(FTree);
    FList->OnRelevanceChange = [this](TTCMDiagnostikList *) {
        FDiagnostikGeladen = false;
        Aktualisiere();
    };
    FTree->OnSetRelevance = [this](TSymptomTree *Sender) {
        FTree->RefreshRelevance(Sender->ActiveID());
        FDiagnostikGeladen = false;
        Aktualisiere();
    };
    connect(FKatalogButton, &QToolButton::clicked, this, [this] { tbtnLKSymptomKatalogClick(); });
    connect(FLetzteButton, &QToolButton::clicked, this, [this] { tbtnLetzteSymptomeClick(); });

    AddSearchItem(LoadResourceText(11), Tabs(), Tabs(), TabBefragungen);
    AddSearchItem(LoadResourceText(97), FTree, Tabs(), TabSymptome);
    AddSearchItem(LoadResourceText(24), FList, Tabs(), TabDiagnostik);
    FinishCreation();
    EintragGewechselt();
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
    FSymptomIDs = ParseCatalogIDList(EintragsFeld(QStringLiteral("SymptomIDList")));
    FSymptomeGeladen = false;
    FDiagnostikGeladen = false;
    FKatalogButton->setEnabled(Offen() && PatientenID() > 0);
    FLetzteButton->setEnabled(Offen() && PatientenID() > 0 && !LetzteSymptome().empty());
    Aktualisiere();
}

void TfmBefundinformationen::TabGewechselt(int) { Aktualisiere(); }

void TfmBefundinformationen::RefreshData()
{
    FSymptomeGeladen = false;
    FDiagnostikGeladen = false;
    Aktualisiere();
}

// The symptom tree and the ranking are built only when their page shows.
void TfmBefundinformationen::Aktualisiere()
{
    const int Tab = CurrentTab();
    if (Tab != TabBefragungen && !FSymptomeGeladen)
        BaueBaum();
    if (Tab == TabDiagnostik && !FDiagnostikGeladen)
        BaueDiagnostik();
}

void TfmBefundinformationen::BaueBaum()
{
    FList->Clear();
    FDiagnostikGeladen = false;
    FIdx->Clear();
    FTree->ClearTree();
    TCatalogSource *K = Katalog();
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
    FList->AddItemsFromIndex(*FIdx);
    FList->UpdateItems();
    FOrgane->Paint(FList->Funktionskreise());
    FDiagnostikGeladen = true;
}

bool TfmBefundinformationen::SetSymptomIDs(const std::vector<int> &IDs)
{
    const QByteArray Liste = FormatCatalogIDList(IDs);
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
    if (!FSymptomeGeladen)
        BaueBaum();
    const int Result = Fenster->ShowModal(TCatalogState::csSymptome, FIdx.get());
    if (Result == QDialog::Accepted) {
        TSanduhr Sanduhr;
        FList->Clear();
        Fenster->BuildTreeFromSelection(TCatalogState::csSymptome, *FIdx,
                                        &Fenster->GetSelection(TCatalogState::csSymptome));
        SetSymptomIDs(MitUnbekannten(KatalogIDs(FTree), FSymptomIDs, Katalog()));
    }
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
        Q.SetSQL(QStringLiteral("SELECT Befragungen.SymptomIDList FROM Einzeltermine INNER JOIN Befragungen ON "
                                "Einzeltermine.EinzelterminID=Befragungen.EinzelterminID WHERE "
                                "Einzeltermine.PatientenID=:PatientenID AND Befragungen.SymptomIDList IS NOT NULL "
                                "ORDER BY Einzeltermine.BeginnDatum DESC, Einzeltermine.BeginnUhrzeit DESC, "
                                "Befragungen.BefragungsID DESC LIMIT 1"),
                 TSqlDialect::SQLite);
        Q.ParamByName("PatientenID").SetValue(Patient);
        Q.Open();
        return Q.IsEmpty() ? std::vector<int>{} : ParseCatalogIDList(Q.Fields(0)->Value());
    } catch (const EDatabaseError &) {
        return {};
    }
}

bool TfmBefundinformationen::tbtnLetzteSymptomeClick()
{
    const std::vector<int> IDs = LetzteSymptome();
    if (IDs.empty() || MessageDialog(LoadResourceText(98), mtConfirmation, mbYes | mbNo, 0) != mrYes)
        return false;
    return SetSymptomIDs(IDs);
}
