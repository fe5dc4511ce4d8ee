#include "clinical/Patientendaten.h"

#include "clinical/Briefdatenquelle.h"
#include "clinical/PatientenAbfragen.h"
#include "core/ADODaten.h"
#include "core/ADOQuery.h"
#include "core/DatabaseError.h"
#include "core/KeloOptions.h"
#include "core/MessageDialog.h"
#include "framework/KeloDBCtrls.h"
#include "framework/KeloMail.h"

#include <QAction>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

QString GermanState(const TDataSet &Data)
{
    switch (Data.State()) {
    case TDataSetState::dsEdit: return QStringLiteral("Bearbeiten");
    case TDataSetState::dsInsert: return QStringLiteral("Einfügen");
    case TDataSetState::dsBrowse: return QStringLiteral("Anzeigen");
    default: return QStringLiteral("Inaktiv");
    }
}

} // namespace

TfmPatientendaten::TfmPatientendaten(QWidget *Owner, THostPageControl *DockHost, QWidget *ControlPanel)
    : TDockForm(Owner, QStringLiteral("Patientendaten"), DockHost, ControlPanel)
{
    setObjectName(QStringLiteral("fmPatientendaten"));
    TADODatenModule *Daten = ADODatenModule();
    FPatienten = std::make_unique<TADOQuery>(Daten ? &Daten->ADOCKeloDaten() : nullptr);
    FPatienten->setObjectName(QStringLiteral("Patienten"));
    FPatienten->SetSQL(PatientendatenSql());

    auto *Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    dcbPatientendaten = new QToolBar(this);
    dcbPatientendaten->setObjectName(QStringLiteral("dcbPatientendaten"));
    Layout->addWidget(dcbPatientendaten);
    tabsPatientendaten = new QTabWidget(this);
    tabsPatientendaten->setObjectName(QStringLiteral("tabsPatientendaten"));
    tabsPatientendaten->setToolTip(QStringLiteral("Register zu Patientendaten"));
    Layout->addWidget(tabsPatientendaten, 1);
    BuildPages();

    auto AddTool = [this](const QString &Name, const QString &Text, const QString &Hint, auto Slot) {
        QAction *A = dcbPatientendaten->addAction(Text);
        A->setObjectName(Name);
        A->setToolTip(Hint);
        connect(A, &QAction::triggered, this, Slot);
        return A;
    };
    tbtnWord = AddTool(QStringLiteral("tbtnWord"), QStringLiteral("Brief"), QStringLiteral("Mit MS Word veröffentlichen"),
                       &TfmPatientendaten::tbtnWordClick);
    tbtnemail = AddTool(QStringLiteral("tbtnemail"), QStringLiteral("E-Mail"),
                        QStringLiteral("Mit e-mail veröffentlichen"), &TfmPatientendaten::tbtnemailClick);
    dcbPatientendaten->addSeparator();
    auto Move = [this](void (TDataSet::*Step)()) {
        return [this, Step] {
            if (!FPatienten->Active())
                return;
            try {
                (FPatienten.get()->*Step)();
            } catch (const EAbort &) {
                return;
            }
            HostShowPatient();
        };
    };
    AddTool(QStringLiteral("btnErster"), QStringLiteral("|<"), QStringLiteral("Erster Patient"), Move(&TDataSet::First));
    AddTool(QStringLiteral("btnVorheriger"), QStringLiteral("<"), QStringLiteral("Vorheriger Patient"),
            Move(&TDataSet::Prior));
    AddTool(QStringLiteral("btnNaechster"), QStringLiteral(">"), QStringLiteral("Nächster Patient"), Move(&TDataSet::Next));
    AddTool(QStringLiteral("btnLetzter"), QStringLiteral(">|"), QStringLiteral("Letzter Patient"), Move(&TDataSet::Last));
    AddTool(QStringLiteral("btnEinfuegen"), QStringLiteral("+"), QStringLiteral("Patient einfügen"),
            [this] { Einfuegen(); });
    AddTool(QStringLiteral("btnSpeichern"), QStringLiteral("✓"), QStringLiteral("Bearbeiteten Patienten speichern"),
            [this] { Speichern(); });
    AddTool(QStringLiteral("btnAbbrechen"), QStringLiteral("✗"), QStringLiteral("Bearbeitung des Patienten abbrechen"),
            [this] { Abbrechen(); });
    AddTool(QStringLiteral("btnLoeschen"), QStringLiteral("−"), QStringLiteral("Patient löschen"),
            [this] { Loeschen(); });
    laRecordCount = new QLabel(dcbPatientendaten);
    laRecordCount->setObjectName(QStringLiteral("laRecordCount"));
    laRecordCount->setToolTip(QStringLiteral("Anzahl der Patienten"));
    dcbPatientendaten->addWidget(laRecordCount);
    dcbPatientendaten->addSeparator();
    laHint = new QLabel(dcbPatientendaten);
    laHint->setObjectName(QStringLiteral("laHint"));
    laHint->setToolTip(QStringLiteral("Status des Patienten"));
    dcbPatientendaten->addWidget(laHint);

    FPatienten->BeforePost = [this](TDataSet &Data) {
        if (Data.FieldByName(QStringLiteral("Nachname"))->AsString().trimmed().isEmpty()) {
            FVerwerfen = MessageDialog(LoadResourceText(33), mtError, mbOK | mbCancel, 0) == mrCancel;
            throw EAbort();
        }
        FillPatientenData(Data.State() == TDataSetState::dsInsert ? MakeWParam(MK_PATIENTENDATA, MA_INSERTED)
                                                                  : MakeWParam(MK_PATIENTENDATA, MA_CHANGED));
    };
    FPatienten->AfterPost = [this](TDataSet &Data) {
        if (FPatientenData.PatientenID == 0)
            FPatientenData.PatientenID = Data.FieldByName(QStringLiteral("PatientenID"))->AsInteger();
        FPatientenID = FPatientenData.PatientenID;
        Broadcast();
    };
    FPatienten->AfterScroll = [this](TDataSet &) { RowShown(); };
    FPatienten->AfterInsert = [this](TDataSet &) { RowShown(); };
    FPatienten->AfterCancel = [this](TDataSet &) {
        RowShown();
        FillPatientenData(MakeWParam(MK_PATIENTENDATA, MA_SHOW));
        Broadcast();
    };
    connect(FPatienten.get(), &TDataSet::recordChanged, this, &TfmPatientendaten::FieldChanged);
    connect(FPatienten.get(), &TDataSet::dataSetChanged, this, &TfmPatientendaten::UpdateStatus);
    connect(rbmaennlich, &QRadioButton::clicked, this, [this] {
        if (Locked(rbmaennlich) || !FPatienten->Active() || FPatienten->IsEmpty())
            return;
        if (FPatienten->State() == TDataSetState::dsBrowse)
            FPatienten->Edit();
        FPatienten->FieldByName(QStringLiteral("Geschlecht"))->SetAsInteger(0);
        FieldChanged();
    });
    connect(rbweiblich, &QRadioButton::clicked, this, [this] {
        if (Locked(rbweiblich) || !FPatienten->Active() || FPatienten->IsEmpty())
            return;
        if (FPatienten->State() == TDataSetState::dsBrowse)
            FPatienten->Edit();
        FPatienten->FieldByName(QStringLiteral("Geschlecht"))->SetAsInteger(1);
        FieldChanged();
    });
    for (TKeloDBEdit *Edit : FEdits)
        Edit->SetDataSet(FPatienten.get());
    for (TKeloDBMemo *Memo : FMemos)
        Memo->SetDataSet(FPatienten.get());
    RowShown();
    FinishCreation();
}

TfmPatientendaten::~TfmPatientendaten()
{
    // Nothing typed is lost when the window goes.
    if (FPatienten->Active() && FPatienten->State() != TDataSetState::dsBrowse) {
        try {
            FPatienten->Post();
        } catch (...) {
        }
    }
    for (TKeloDBEdit *Edit : FEdits)
        Edit->SetDataSet(nullptr);
    for (TKeloDBMemo *Memo : FMemos)
        Memo->SetDataSet(nullptr);
}

TKeloDBEdit *TfmPatientendaten::Feld(QWidget *Page, const QString &Name, const QString &Label, const QString &Column)
{
    auto *Edit = new TKeloDBEdit(Page);
    Edit->setObjectName(Name);
    Edit->SetDataField(Column.isEmpty() ? Name : Column);
    static_cast<QFormLayout *>(Page->layout())->addRow(Label + QLatin1Char(':'), Edit);
    FEdits << Edit;
    return Edit;
}

void TfmPatientendaten::BuildPages()
{
    auto NewPage = [this](const QString &Name, const QString &Caption, int Index) {
        auto *Page = new QWidget(tabsPatientendaten);
        Page->setObjectName(Name);
        Page->setProperty("Tag", Index << 24);
        new QFormLayout(Page);
        tabsPatientendaten->addTab(Page, Caption);
        return Page;
    };
    QWidget *Anschrift = NewPage(QStringLiteral("pnlAnschrift"), QStringLiteral("Anschrift"), 0);
    auto *Geschlecht = new QWidget(Anschrift);
    auto *GLayout = new QHBoxLayout(Geschlecht);
    GLayout->setContentsMargins(0, 0, 0, 0);
    rbmaennlich = new QRadioButton(QStringLiteral("&männlich"), Geschlecht);
    rbmaennlich->setObjectName(QStringLiteral("rbmaennlich"));
    rbweiblich = new QRadioButton(QStringLiteral("&weiblich"), Geschlecht);
    rbweiblich->setObjectName(QStringLiteral("rbweiblich"));
    GLayout->addWidget(rbmaennlich);
    GLayout->addWidget(rbweiblich);
    GLayout->addStretch();
    static_cast<QFormLayout *>(Anschrift->layout())->addRow(QStringLiteral("Geschlecht:"), Geschlecht);
    // The address fields in the order of the page; those with a text number
    // are offered to the search dialog.
    struct TAnschriftFeld
    {
        const char *Name;
        const char *Label;
        int SearchText;  // 0: not searchable
    };
    static constexpr TAnschriftFeld AnschriftFelder[] = {
        {"Anrede", "Anrede", 0},           {"Vorname", "Vorname", 115},
        {"Zweitname", "Zweitname", 0},     {"Nachname", "Nachname", 64},
        {"Geburtsdatum", "Geburtsdatum", 37}, {"Strasse", "Straße", 95},
        {"Postleitzahl", "Postleitzahl", 77}, {"Wohnort", "Wohnort", 116},
        {"Adresszusatz", "Adresszusatz", 1}, {"Bundesland", "Bundesland", 14},
        {"Land", "Land", 44},
    };
    for (const TAnschriftFeld &F : AnschriftFelder) {
        TKeloDBEdit *Edit = Feld(Anschrift, QString::fromLatin1(F.Name), QString::fromUtf8(F.Label));
        if (F.SearchText)
            AddSearchItem(LoadResourceText(F.SearchText), Edit, tabsPatientendaten, 0);
    }

    QWidget *Kontakt = NewPage(QStringLiteral("pnlKontakt"), QStringLiteral("Kontakt"), 1);
    Feld(Kontakt, QStringLiteral("TelefonPrivat"), QStringLiteral("Telefon privat"));
    Feld(Kontakt, QStringLiteral("TelefonGeschaeftlich"), QStringLiteral("Telefon geschäftlich"));
    Feld(Kontakt, QStringLiteral("TelefonMobil"), QStringLiteral("Telefon mobil"));
    Feld(Kontakt, QStringLiteral("TelefaxPrivat"), QStringLiteral("Telefax privat"));
    Feld(Kontakt, QStringLiteral("TelefaxGeschaeftlich"), QStringLiteral("Telefax geschäftlich"));
    Feld(Kontakt, QStringLiteral("email"), QStringLiteral("E-Mail"), QStringLiteral("emailAdresse"));
    Feld(Kontakt, QStringLiteral("Briefanrede"), QStringLiteral("Briefanrede"));

    QWidget *Kasse = NewPage(QStringLiteral("pnlKrankenkasse"), QStringLiteral("Krankenkasse"), 2);
    Feld(Kasse, QStringLiteral("Krankenkasse"), QStringLiteral("Krankenkasse"));
    Feld(Kasse, QStringLiteral("Versicherungsgruppe"), QStringLiteral("Versicherungsgruppe"),
         QStringLiteral("KrankenkasseVersGruppe"));
    Feld(Kasse, QStringLiteral("Versicherungsnummer"), QStringLiteral("Versicherungsnummer"),
         QStringLiteral("KrankenkasseVersNr"));
    Feld(Kasse, QStringLiteral("KrankenkasseTextfeld1"), QStringLiteral("Textfeld 1"));
    Feld(Kasse, QStringLiteral("KrankenkasseTextfeld2"), QStringLiteral("Textfeld 2"));
    auto *KNotizen = new TKeloDBMemo(Kasse);
    KNotizen->setObjectName(QStringLiteral("KrankenkasseNotizen"));
    KNotizen->SetDataField(QStringLiteral("KrankenkasseNotizen"));
    static_cast<QFormLayout *>(Kasse->layout())->addRow(QStringLiteral("Notizen:"), KNotizen);
    FMemos << KNotizen;
    Feld(Kasse, QStringLiteral("Abrechnungsfaktor"), QStringLiteral("Abrechnungsfaktor"));

    QWidget *Sonstiges = NewPage(QStringLiteral("pnlSonstiges"), QStringLiteral("Sonstiges"), 3);
    for (int I = 1; I <= 4; ++I)
        Feld(Sonstiges, QStringLiteral("SonstigesTextfeld%1").arg(I), QStringLiteral("Textfeld %1").arg(I));
    auto *SNotizen = new TKeloDBMemo(Sonstiges);
    SNotizen->setObjectName(QStringLiteral("SonstigesNotizen"));
    SNotizen->SetDataField(QStringLiteral("SonstigesNotizen"));
    static_cast<QFormLayout *>(Sonstiges->layout())->addRow(QStringLiteral("Notizen:"), SNotizen);
    FMemos << SNotizen;
}

void TfmPatientendaten::ZeigePatient(int ID)
{
    if (ID == FPatientenID && FPatienten->Active())
        return;
    if (FPatienten->Active() && FPatienten->State() != TDataSetState::dsBrowse) {
        try {
            FPatienten->Post();
        } catch (const EAbort &) {
            return;
        }
    }
    FPatienten->Close();
    FPatientenID = ID;
    if (!FPatienten->Connection() || !FPatienten->Connection()->Connected()) {
        RowShown();
        return;
    }
    FPatienten->Open();
    if (ID <= 0 || !FPatienten->Locate(QStringLiteral("PatientenID"), ID))
        FPatienten->Close();
    RowShown();
}

void TfmPatientendaten::RefreshData()
{
    const int ID = FPatientenID;
    FPatientenID = -1;
    ZeigePatient(ID);
}

bool TfmPatientendaten::Speichern()
{
    if (!FPatienten->Active() || FPatienten->State() == TDataSetState::dsBrowse)
        return false;
    FVerwerfen = false;
    try {
        FPatienten->Post();
    } catch (const EAbort &) {
        if (FVerwerfen)
            FPatienten->Cancel();
        return false;
    }
    UpdateStatus();
    return true;
}

void TfmPatientendaten::Abbrechen()
{
    if (FPatienten->Active() && FPatienten->State() != TDataSetState::dsBrowse)
        FPatienten->Cancel();
}

bool TfmPatientendaten::Einfuegen()
{
    if (!FPatienten->Connection() || !FPatienten->Connection()->Connected())
        return false;
    if (!FPatienten->Active())
        FPatienten->Open();
    try {
        FPatienten->Insert();
    } catch (const EAbort &) {
        return false;
    }
    return true;
}

bool TfmPatientendaten::Loeschen()
{
    if (!FPatienten->Active() || FPatienten->IsEmpty())
        return false;
    if (FPatienten->State() == TDataSetState::dsInsert) {
        FPatienten->Cancel();
        return false;
    }
    if (MessageDialog(LoadResourceText(19), mtConfirmation, mbOK | mbCancel, 0) != mrOk)
        return false;
    if (FPatienten->State() == TDataSetState::dsEdit)
        FPatienten->Cancel();
    FillPatientenData(MakeWParam(MK_PATIENTENDATA, MA_DELETED));
    const int ID = FPatientenData.PatientenID;
    // Items already on an invoice stay there, no longer tied to the patient.
    if (TADODatenModule *Daten = ADODatenModule())
        Daten->UnlinkAbgerechnetePositionen(ID, 8);
    FPatienten->Delete();
    Broadcast();
    FPatienten->Close();
    FPatienten->Open();
    FPatientenID = FPatienten->IsEmpty() ? 0 : FPatienten->FieldByName(QStringLiteral("PatientenID"))->AsInteger();
    if (FPatientenID == 0)
        FPatienten->Close();
    RowShown();
    HostShowPatient();
    return true;
}

void TfmPatientendaten::FillPatientenData(WPARAM Param)
{
    FParam = Param;
    FPatientenData = TPatientenData();
    if (!FPatienten->Active() || FPatienten->IsEmpty())
        return;
    FPatientenData.PatientenID = FPatienten->FieldByName(QStringLiteral("PatientenID"))->AsInteger();
    FPatientenData.Vorname = FPatienten->FieldByName(QStringLiteral("Vorname"))->AsString();
    FPatientenData.Nachname = FPatienten->FieldByName(QStringLiteral("Nachname"))->AsString();
    TField *G = FPatienten->FieldByName(QStringLiteral("Geschlecht"));
    FPatientenData.ImageIndex = PatientenBild(G->IsNull() ? QVariant() : QVariant(G->AsInteger()));
}

void TfmPatientendaten::Broadcast()
{
    BroadcastMessage(WM_DATAMESSAGE, FParam, RecordParam(&FPatientenData));
}

void TfmPatientendaten::RowShown()
{
    const bool Row = FPatienten->Active() && !FPatienten->IsEmpty();
    if (Row && FPatienten->State() != TDataSetState::dsInsert)
        FPatientenID = FPatienten->FieldByName(QStringLiteral("PatientenID"))->AsInteger();
    Lock(rbmaennlich);
    Lock(rbweiblich);
    TField *G = Row ? FPatienten->FieldByName(QStringLiteral("Geschlecht")) : nullptr;
    rbmaennlich->setAutoExclusive(false);
    rbweiblich->setAutoExclusive(false);
    rbmaennlich->setChecked(G && !G->IsNull() && G->AsInteger() == 0);
    rbweiblich->setChecked(G && !G->IsNull() && G->AsInteger() == 1);
    rbmaennlich->setAutoExclusive(true);
    rbweiblich->setAutoExclusive(true);
    rbmaennlich->setEnabled(Row);
    rbweiblich->setEnabled(Row);
    Unlock(rbmaennlich);
    Unlock(rbweiblich);
    UpdateStatus();
}

void TfmPatientendaten::FieldChanged()
{
    UpdateStatus();
    if (!FPatienten->Active() || FPatienten->State() == TDataSetState::dsBrowse)
        return;
    // The trees show the name and gender icon while the user types.
    FillPatientenData(MakeWParam(MK_PATIENTENDATA, MA_SHOW));
    if (FPatientenData.PatientenID > 0)
        Broadcast();
}

void TfmPatientendaten::UpdateStatus()
{
    const bool Row = FPatienten->Active() && !FPatienten->IsEmpty();
    tbtnemail->setEnabled(Row && !FPatienten->FieldByName(QStringLiteral("emailAdresse"))->AsString().isEmpty());
    tbtnWord->setEnabled(Row);
    laRecordCount->setText(FPatienten->Active() ? QString::number(FPatienten->RecordCount()) : QString());
    laHint->setText(GermanState(*FPatienten));
    for (TKeloDBEdit *Edit : FEdits)
        Edit->setEnabled(FPatienten->Active());
}

void TfmPatientendaten::HostShowPatient()
{
    if (HostForm())
        SendMessage(this, WM_HOSTMESSAGE, MakeWParam(MK_PATIENT, MA_SHOW), FPatientenID);
}

void TfmPatientendaten::DoShowObject(TMessage &Message)
{
    if (Message.Msg == WM_HOSTMESSAGE && MessageKey(Message.WParam) == MK_PATIENT)
        ZeigePatient(static_cast<int>(Message.LParam));
}

void TfmPatientendaten::DoNewObject(TMessage &Message)
{
    // The request comes through the host; the broadcast of it is the host's.
    if (Message.Msg != WM_HOSTMESSAGE || MessageKey(Message.WParam) != MK_PATIENTENDATA || !Einfuegen())
        return;
    if (auto *Data = ParamRecord<TPatientenData>(Message.LParam)) {
        FPatienten->FieldByName(QStringLiteral("Vorname"))->SetAsString(Data->Vorname);
        FPatienten->FieldByName(QStringLiteral("Nachname"))->SetAsString(Data->Nachname);
        if (Data->ImageIndex == 3 || Data->ImageIndex == 4)
            FPatienten->FieldByName(QStringLiteral("Geschlecht"))->SetAsInteger(Data->ImageIndex - 3);
    }
}

void TfmPatientendaten::DoDeleted(TMessage &Message)
{
    if (Message.Msg != WM_DATAMESSAGE || MessageKey(Message.WParam) != MK_PATIENTENDATA)
        return;
    auto *Data = ParamRecord<TPatientenData>(Message.LParam);
    if (Data && Data->PatientenID == FPatientenID)
        Abbrechen();
    if (!FPatienten->Connection() || !FPatienten->Connection()->Connected())
        return;
    FPatienten->Close();
    FPatienten->Open();
    FPatientenID = FPatienten->IsEmpty() ? 0 : FPatienten->FieldByName(QStringLiteral("PatientenID"))->AsInteger();
    RowShown();
    HostShowPatient();
}

void TfmPatientendaten::DoChanged(TMessage &Message)
{
    if (Message.Msg != WM_DATAMESSAGE || MessageKey(Message.WParam) != MK_PATIENTENDATA)
        return;
    if (FPatienten->Active() && FPatienten->State() == TDataSetState::dsBrowse)
        RefreshData();
}

QString TfmPatientendaten::SchreibeBriefdaten(const QString &Hauptdokument)
{
    return Patientenbriefe::WriteSource(Hauptdokument, *FPatienten, false);
}

void TfmPatientendaten::tbtnWordClick()
{
    if (!FPatienten->Active() || FPatienten->IsEmpty())
        return;
    const QString Hauptdokument = Patientenbriefe::MainDocument(this, QStringLiteral("PatientendatenMSWord"));
    if (Hauptdokument.isEmpty())
        return;
    const QString Quelle = SchreibeBriefdaten(Hauptdokument);
    if (!Quelle.isEmpty())
        Patientenbriefe::ShowWritten(Quelle);
}

void TfmPatientendaten::tbtnemailClick()
{
    if (!FPatienten->Active() || FPatienten->IsEmpty())
        return;
    TdmKeloOptions *Optionen = dmKeloOptions();
    const QString Betreff = Optionen ? Optionen->Option(QStringLiteral("PatientendatenEMailBetreff"), QString()).toString()
                                     : QString();
    const QString Vorlage =
        Optionen ? Optionen->Option(QStringLiteral("PatientendatenEMail"), QString()).toString() : QString();
    QString Text = Vorlage;
    if (TADODatenModule *Daten = ADODatenModule())
        Daten->MergeFields({FPatienten.get()}, {1}, Vorlage, {}, Text);
    ShellMailTo(Betreff, Text, FPatienten->FieldByName(QStringLiteral("emailAdresse"))->AsString());
}
