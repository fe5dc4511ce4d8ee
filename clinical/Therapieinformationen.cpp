#include "clinical/Therapieinformationen.h"

#include "core/ADOConnection.h"
#include "core/ADOQuery.h"
#include "core/DatabaseError.h"
#include "core/MessageDialog.h"
#include "core/ui/Bilder.h"
#include "framework/KeloTCMControls.h"
#include "framework/KeloVarAVLTree.h"
#include "framework/base/KeloMessages.h"
#include "knowledge/Katalog.h"

#include <QActionGroup>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

TCatalogSource *GPunktkatalog = nullptr;
constexpr int PunktRole = Qt::UserRole + 41;
constexpr int StatusRole = Qt::UserRole + 42;

QVariant StatusWert(int Status) { return Status >= 1 && Status <= 3 ? QVariant(Status) : QVariant(); }

} // namespace

const TEintragsArt &TfmTherapieinformationen::Behandlungsart()
{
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
                                  QStringLiteral("Therapie")};
    return Art;
}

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

    QWidget *Akupunktur = AddPage(QStringLiteral("Akupunktur"), QStringLiteral("pnltabsAkupunktur"));
    FKatalogButton = AddKatalogButton(Akupunktur, QStringLiteral("tbtnLKAkupunkturKatalog"),
                                      QStringLiteral("Akupunktur-Katalog"));
    FTree = new TAkupunkturTree(Akupunktur);
    FTree->setObjectName(QStringLiteral("trvAkupunkturpunkte"));
    FTree->SetIndexBase(9);
    FTree->setColumnCount(2);
    FTree->header()->setStretchLastSection(false);
    FTree->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    FTree->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    if (TBilderModule *Bilder = BilderModule())
        FTree->SetImageList(&Bilder->ViewImages());
    Akupunktur->layout()->addWidget(FTree);
    FIdx = std::make_unique<TTreeIndex>(FTree);

    QMenu *Menu = FTree->PopupMenu();
    Menu->addSeparator();
    auto *Gruppe = new QActionGroup(Menu);
    for (int Status : {1, 2, 3, 0}) {
        QAction *Item = Menu->addAction(Methodentext(Status));
        Item->setCheckable(true);
        Gruppe->addAction(Item);
        FMethoden.push_back(Item);
        connect(Item, &QAction::triggered, this, [this, Status] {
            if (QTreeWidgetItem *Node = FTree->ActiveNode())
                SetMethode(Node->data(0, PunktRole).toInt(), Status);
        });
    }
    connect(Menu, &QMenu::aboutToShow, this, &TfmTherapieinformationen::MenueZeigen);
    connect(FKatalogButton, &QToolButton::clicked, this, [this] { tbtnLKAkupunkturKatalogClick(); });

    AddSearchItem(LoadResourceText(39), Tabs(), Tabs(), TabInformationen);
    AddSearchItem(LoadResourceText(2), FTree, Tabs(), TabAkupunktur);
    FinishCreation();
    EintragGewechselt();
}

TfmTherapieinformationen::~TfmTherapieinformationen()
{
    FIdx->Clear();
    FTree->ClearTree();
}

TCatalogSource *TfmTherapieinformationen::Katalog() const
{
    return Katalogquelle(GPunktkatalog, int(TCatalogState::csAkupunkturpunkte));
}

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
    FGeladen = false;
    FKatalogButton->setEnabled(Offen() && PatientenID() > 0);
    if (CurrentTab() == TabAkupunktur)
        BaueBaum();
}

void TfmTherapieinformationen::TabGewechselt(int Index)
{
    if (Index == TabAkupunktur && !FGeladen)
        BaueBaum();
}

void TfmTherapieinformationen::RefreshData()
{
    FGeladen = false;
    if (CurrentTab() == TabAkupunktur)
        BaueBaum();
}

void TfmTherapieinformationen::ZeigeMethode(QTreeWidgetItem *Node, int Status)
{
    Node->setData(0, StatusRole, Status >= 1 && Status <= 3 ? Status : Neutral);
    Node->setText(1, Status >= 1 && Status <= 3 ? QString(Methodentext(Status)).remove(QLatin1Char('&')) : QString());
}

QTreeWidgetItem *TfmTherapieinformationen::PunktNode(int PunktID) const
{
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
    if (K)
        K->WaitFor();
    for (const TTherapiepunkt &P : FPunkte) {
        if (QTreeWidgetItem *Copy = ZeigeKatalogEintrag(K, *FIdx, FTree, P.PunktID)) {
            Copy->setData(0, PunktRole, P.PunktID);
            ZeigeMethode(Copy, P.Status);
        }
    }
    FTree->SortNodes();
    FTree->expandAll();
    if (FTree->topLevelItemCount() > 0)
        FTree->setCurrentItem(FTree->topLevelItem(0));
    FGeladen = true;
}

bool TfmTherapieinformationen::SetPunkte(const std::vector<int> &IDs)
{
    if (!Offen() || !SichereEintrag())
        return false;
    std::vector<TTherapiepunkt> Neu;
    for (int ID : IDs) {
        if (std::any_of(Neu.begin(), Neu.end(), [ID](const TTherapiepunkt &P) { return P.PunktID == ID; }))
            continue;
        const auto Alt = std::find_if(FPunkte.begin(), FPunkte.end(),
                                      [ID](const TTherapiepunkt &P) { return P.PunktID == ID; });
        Neu.push_back({ID, Alt == FPunkte.end() ? 0 : Alt->Status});
    }
    TADOConnection *C = Praxis();
    try {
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
    std::sort(Neu.begin(), Neu.end(), [](const auto &A, const auto &B) { return A.PunktID < B.PunktID; });
    FPunkte = Neu;
    FGeladen = false;
    if (CurrentTab() == TabAkupunktur)
        BaueBaum();
    MeldeGeaendert();
    return true;
}

bool TfmTherapieinformationen::SetMethode(int PunktID, int Status)
{
    const auto It = std::find_if(FPunkte.begin(), FPunkte.end(),
                                 [PunktID](const TTherapiepunkt &P) { return P.PunktID == PunktID; });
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
    It->Status = Status >= 1 && Status <= 3 ? Status : 0;
    if (QTreeWidgetItem *Node = PunktNode(PunktID))
        ZeigeMethode(Node, It->Status);
    return true;
}

void TfmTherapieinformationen::MenueZeigen()
{
    QTreeWidgetItem *Node = FTree->ActiveNode();
    const int PunktID = Node ? Node->data(0, PunktRole).toInt() : 0;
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
    if (!FGeladen)
        BaueBaum();
    const int Result = Fenster->ShowModal(TCatalogState::csAkupunkturpunkte, FIdx.get());
    if (Result == QDialog::Accepted) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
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
        SetPunkte(MitUnbekannten(Gewaehlt, Gespeichert, Katalog()));
        QGuiApplication::restoreOverrideCursor();
    }
    Fenster->ClearSelection(TCatalogState::csAkupunkturpunkte);
    return Result;
}

void TfmTherapieinformationen::LoescheDetails(TADOConnection &C, int EintragID)
{
    TADOQuery Q(&C);
    Q.SetSQL(QStringLiteral("DELETE FROM Behandlungspunkte WHERE Behandlungspunkte.BehandlungsID = :BehandlungsID"));
    Q.ParamByName("BehandlungsID").SetValue(EintragID);
    Q.ExecSQL();
}
