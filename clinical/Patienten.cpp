#include "clinical/Patienten.h"

#include "clinical/Briefdatenquelle.h"
#include "core/ADOConnection.h"
#include "core/ADODaten.h"
#include "core/ADOQuery.h"
#include "core/ComponentNames.h"
#include "core/DatenHelfer.h"
#include "core/ui/Bilder.h"
#include "framework/BMTabSet.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QToolButton>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr int IDRole = Qt::UserRole + 1;

int ItemID(const QTreeWidgetItem *Node)
{
    return Node ? Node->data(0, IDRole).toInt() : 0;
}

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
    const struct
    {
        const char *Tab, *Caption, *Host, *Tree;
        int TerminKey, EintragKey;
    } Seiten[2] = {
        {"tabsDiagnosen", "&Diagnosen", "Diagnosen_1", "trvDiagnosen", MK_DIAGNOSETERMIN, MK_BEFRAGUNG},
        {"tabsTherapien", "&Therapien", "Therapien_1", "trvTherapien", MK_THERAPIETERMIN, MK_BEHANDLUNG},
    };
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
        connect(Data.Tree, &QTreeWidget::itemClicked, this, [this, K] { PageClicked(K + 1); });
        connect(Data.Tree, &QTreeWidget::itemActivated, this, [this, K] { PageClicked(K + 1); });
    }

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
    bmtsBMPatienten->OnGetTab = [this](TBMTabSet *, int Key, QString &Tab, bool &Cancel) {
        if (QTreeWidgetItem *Node = PatientNode(Key))
            Tab = Node->text(0);
        else
            Cancel = true;
    };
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
    if (TADODatenModule *Daten = ADODatenModule(); Daten && Daten->ADOCKeloDaten().Connected())
        if (TADOQuery *Arten = Daten->Query(QStringLiteral("Serienbriefe"))) {
            Arten->Open();
            for (Arten->First(); !Arten->Eof(); Arten->Next()) {
                const QString Name = Arten->FieldByName(QStringLiteral("Name"))->AsString();
                const int OptionsID = Arten->FieldByName(QStringLiteral("OptionsID"))->AsInteger();
                QAction *Item = popmnuSerienbriefe->addAction(Name);
                Item->setObjectName(ComponentTexts::ValidComponentName(Name));
                connect(Item, &QAction::triggered, this, [this, OptionsID] {
                    const QString Hauptdokument = Patientenbriefe::MainDocument(this, OptionsID);
                    if (Hauptdokument.isEmpty())
                        return;
                    const QString Quelle = SerienbriefDaten(Hauptdokument);
                    if (!Quelle.isEmpty())
                        Patientenbriefe::ShowWritten(Quelle);
                });
            }
            Arten->Close();
        }
    connect(popmnuSerienbriefe, &QMenu::aboutToShow, this, [this] {
        for (QAction *Item : popmnuSerienbriefe->actions())
            Item->setEnabled(trvPatienten->topLevelItemCount() > 0);
    });
    LeisteLayout->addWidget(Word);
    layout()->addWidget(Leiste);

    PatientCountChanged();
    bmtsBMPatienten->SetTabs();
    if (FPatientenID > 0)
        PatientClicked();
    FinishCreation();
}

TfmPatienten::~TfmPatienten() = default;

QIcon TfmPatienten::IconFor(int Index, int ID, int IDTyp) const
{
    TBilderModule *Bilder = BilderModule();
    return Bilder ? Bilder->PatientImages().Icon(Bilder->PatientImageIndex(Index, ID, IDTyp)) : QIcon();
}

void TfmPatienten::PatientCountChanged()
{
    const bool Patients = trvPatienten->topLevelItemCount() > 0;
    for (int K = 0; K < 2; ++K)
        if (FTreeData[K].Tab)
            pgcForm->setTabVisible(pgcForm->indexOf(FTreeData[K].Tab), Patients);
}

void TfmPatienten::PatientClicked()
{
    if (!FTreeData[0].Tree)
        return;  // still building
    QTreeWidgetItem *Node = trvPatienten->currentItem();
    const int ID = Node && Node->parent() ? Node->data(0, IDRole).toInt() : 0;
    tbtnBMPatienten->setEnabled(ID > 0);
    if (bmtsBMPatienten && ID > 0) {
        const int Tab = bmtsBMPatienten->Index(ID);
        if (Tab >= 0 && Tab != bmtsBMPatienten->TabIndex()) {
            const QSignalBlocker Blocker(bmtsBMPatienten);
            bmtsBMPatienten->setCurrentIndex(Tab);
        }
    }
    for (int K = 1; K <= 2; ++K) {
        FTreeData[K - 1].ID = 0;
        FTreeData[K - 1].EinzelterminID = 0;
        RebuildPage(K);
    }
}

void TfmPatienten::ApplyAppointmentIcon(int Seite, QTreeWidgetItem *Node)
{
    const int ID = ItemID(Node);
    int Referenziert = 0;
    if (TADODatenModule *Daten = ADODatenModule(); Daten && Daten->ADOCKeloDaten().Connected())
        Referenziert = Daten->EinzelterminReferenziert(ID);
    const bool HatEintrag = (Referenziert >> (Seite - 1)) & 1;
    Node->setIcon(0, IconFor(5 + (HatEintrag ? 1 : 0), ID, 3));
}

void TfmPatienten::RebuildPage(int Seite)
{
    TTreeData &Data = FTreeData[Seite - 1];
    QTreeWidgetItem *PatientNode = this->PatientNode(FPatientenID);
    Data.IDIdx.clear();
    Data.EinzelterminIdx.clear();
    {
        const QSignalBlocker Blocker(Data.Tree);
        Data.Tree->clear();
    }
    if (!PatientNode)
        return;
    const QSignalBlocker Blocker(Data.Tree);
    auto *Root = new QTreeWidgetItem(Data.Tree, QStringList(PatientNode->text(0)));
    Root->setData(0, IDRole, FPatientenID);
    Root->setIcon(0, PatientNode->icon(0));
    for (const TTerminZeile &Termin : FAbfragen->Termine(FPatientenID, Seite)) {
        auto *TNode = new QTreeWidgetItem(Root, QStringList(Termin.Text));
        TNode->setData(0, IDRole, Termin.EinzelterminID);
        TNode->setIcon(0, IconFor(5 + (Termin.Referenziert ? 1 : 0), Termin.EinzelterminID, 3));
        Data.EinzelterminIdx.insert(Termin.EinzelterminID, TNode);
        for (const TEintragZeile &Eintrag : Termin.Eintraege) {
            if (Data.IDIdx.contains(Eintrag.ID))
                continue;
            const QString Text = Eintrag.Beschreibung.isEmpty() ? LoadResourceText(40) : Eintrag.Beschreibung;
            auto *ENode = new QTreeWidgetItem(TNode, QStringList(Text));
            ENode->setData(0, IDRole, Eintrag.ID);
            ENode->setIcon(0, IconFor(Eintrag.Beschreibung.isEmpty() ? 0 : 1, Eintrag.ID, Seite));
            Data.IDIdx.insert(Eintrag.ID, ENode);
        }
    }
    // The interviews or treatments of every appointment are in view at once.
    Root->setExpanded(true);
    for (int I = 0; I < Root->childCount(); ++I)
        Root->child(I)->setExpanded(true);
    QTreeWidgetItem *Select = Data.EinzelterminID > 0 ? Data.EinzelterminIdx.value(Data.EinzelterminID) : nullptr;
    if (!Select)
        Select = Root->childCount() ? Root->child(0) : Root;
    Data.Tree->setCurrentItem(Select);
    PageClicked(Seite);
}

void TfmPatienten::PageClicked(int Seite)
{
    TTreeData &Data = FTreeData[Seite - 1];
    Data.ID = 0;
    Data.EinzelterminID = 0;
    QTreeWidgetItem *Node = Data.Tree->currentItem();
    if (Node && Level(Node) == 2) {
        Data.ID = ItemID(Node);
        Node = Node->parent();
    }
    if (Node && Level(Node) == 1)
        Data.EinzelterminID = ItemID(Node);
    SendHost(MakeWParam(Data.TerminKey, MA_SHOW), Data.EinzelterminID);
    SendHost(MakeWParam(Data.EintragKey, MA_SHOW), Data.ID);
}

void TfmPatienten::ShowAppointment(int Seite, int EinzelterminID)
{
    const int Patient = FAbfragen->EinzelterminPatient(EinzelterminID);
    if (Patient <= 0 || !PatientNode(Patient))
        return;
    if (Patient != FPatientenID)
        SelectPatient(Patient);
    TTreeData &Data = FTreeData[Seite - 1];
    if (QTreeWidgetItem *Node = Data.EinzelterminIdx.value(EinzelterminID)) {
        Data.Tree->setCurrentItem(Node);
        pgcForm->setCurrentWidget(Data.Tab);
        PageClicked(Seite);
    }
}

QString TfmPatienten::SerienbriefDaten(const QString &Hauptdokument)
{
    TADODatenModule *Daten = ADODatenModule();
    TADOQuery *Alle = Daten ? Daten->Query(QStringLiteral("Patienten")) : nullptr;
    if (!Alle || !Alle->Connection() || !Alle->Connection()->Connected())
        return QString();
    Alle->Open();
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
    TfmPatientenvorlage::DoShowObject(Message);
    if (Message.Msg != WM_DATAMESSAGE)
        return;
    const int ID = static_cast<int>(Message.LParam);
    switch (MessageKey(Message.WParam)) {
    case MK_DIAGNOSETERMIN: ShowAppointment(1, ID); break;
    case MK_THERAPIETERMIN: ShowAppointment(2, ID); break;
    case MK_BEFRAGUNG:
    case MK_BEHANDLUNG: {
        const int Seite = MessageKey(Message.WParam) == MK_BEFRAGUNG ? 1 : 2;
        TTreeData &Data = FTreeData[Seite - 1];
        if (QTreeWidgetItem *Node = Data.IDIdx.value(ID)) {
            Data.Tree->setCurrentItem(Node);
            pgcForm->setCurrentWidget(Data.Tab);
            PageClicked(Seite);
        }
        break;
    }
    case MK_PATIENTENDATA:
        if (auto *Data = ParamRecord<TPatientenData>(Message.LParam); Data && Data->PatientenID == FPatientenID)
            for (TTreeData &Page : FTreeData)
                if (Page.Tree->topLevelItemCount())
                    Page.Tree->topLevelItem(0)->setText(0, JoinNames(Data->Nachname, Data->Vorname));
        if (auto *Data = ParamRecord<TPatientenData>(Message.LParam))
            if (const int Tab = bmtsBMPatienten->Index(Data->PatientenID); Tab >= 0)
                bmtsBMPatienten->SetText(Tab, JoinNames(Data->Nachname, Data->Vorname));
        break;
    default: break;
    }
}

void TfmPatienten::DoInserted(TMessage &Message)
{
    TfmPatientenvorlage::DoInserted(Message);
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
            if (Data->PatientenID == FPatientenID)
                for (TTreeData &Page : FTreeData)
                    if (Page.Tree->topLevelItemCount())
                        Page.Tree->topLevelItem(0)->setText(0, JoinNames(Data->Nachname, Data->Vorname));
            if (const int Tab = bmtsBMPatienten->Index(Data->PatientenID); Tab >= 0)
                bmtsBMPatienten->SetText(Tab, JoinNames(Data->Nachname, Data->Vorname));
        }
        break;
    case MK_EINZELTERMINDATA:
        // An appointment of the shown patient: its page membership (Flag) may
        // have changed, so both pages are read again for this patient only.
        if (auto *Data = ParamRecord<TEinzelterminData>(Message.LParam); Data && Data->PatientenID == FPatientenID)
            for (int K = 1; K <= 2; ++K) {
                RebuildPage(K);
            }
        break;
    case MK_BEFRAGUNGSDATA:
    case MK_BEHANDLUNGSDATA: {
        const int Seite = MessageKey(Message.WParam) == MK_BEFRAGUNGSDATA ? 1 : 2;
        const int Termin = Seite == 1 ? ParamRecord<TBefragungsData>(Message.LParam)->EinzelterminID
                                      : ParamRecord<TBehandlungsData>(Message.LParam)->EinzelterminID;
        if (FTreeData[Seite - 1].EinzelterminIdx.contains(Termin)) {
            RebuildPage(Seite);
        }
        break;
    }
    case MK_RECHNUNGSPOSITIONSDATA:
    case MK_RECHNUNGSDATA:
        // Billed icons follow the billing items.
        for (int K = 1; K <= 2; ++K) {
            TTreeData &Page = FTreeData[K - 1];
            for (auto It = Page.EinzelterminIdx.cbegin(); It != Page.EinzelterminIdx.cend(); ++It)
                ApplyAppointmentIcon(K, It.value());
        }
        break;
    default: break;
    }
}

void TfmPatienten::DoDeleted(TMessage &Message)
{
    if (MessageKey(Message.WParam) == MK_PATIENTENDATA)
        if (auto *Data = ParamRecord<TPatientenData>(Message.LParam))
            if (bmtsBMPatienten->Index(Data->PatientenID) >= 0)
                bmtsBMPatienten->DeleteKey(Data->PatientenID);
    TfmPatientenvorlage::DoDeleted(Message);
    switch (MessageKey(Message.WParam)) {
    case MK_PATIENTENDATA: PatientClicked(); break;
    case MK_EINZELTERMINDATA:
    case MK_BEFRAGUNGSDATA:
    case MK_BEHANDLUNGSDATA:
    case MK_RECHNUNGSPOSITIONSDATA:
    case MK_RECHNUNGSDATA: DoChanged(Message); break;
    default: break;
    }
}
