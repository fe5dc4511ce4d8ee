/*
 * Shows and edits the invoice items of one context (a patient, an appointment, an interview or a
 * treatment) in a docked window with one tab per cost category. Show-object messages first record
 * the patient and appointment IDs; an interview or treatment key then picks the context through
 * Abrechnungskontext, and SetKontext stores it and reopens the query for the current tab. Dataset
 * events give new rows the context's single link and copy posted rows into
 * FRechnungspositionsData, which Melde sends to this window and broadcasts. Delete, change and
 * insert messages from other windows clear the context, requery the list or refresh the header.
 */
#include "billing/Abrechnungen.h"

#include "billing/Kostenartentyp.h"
#include "billing/Kostenkatalog.h"
#include "billing/Positionengitter.h"
#include "core/ADODaten.h"
#include "core/ADOQuery.h"
#include "core/DatabaseError.h"
#include "core/KeloDateTime.h"
#include "core/MessageDialog.h"
#include "framework/Bilder.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScopeGuard>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// A row matches when any of its non-null links equals the bound parameter. A null category is
// treated as 1, so such rows appear on the tab whose ID is 1.
const char *const AbrechnungenSql =
    "SELECT Rechnungspositionen.* FROM Rechnungspositionen WHERE ((not IsNull(Rechnungspositionen.BehandlungsID) "
    "AND Rechnungspositionen.BehandlungsID=:BehandlungsID) OR (not IsNull(Rechnungspositionen.BefragungsID) AND "
    "Rechnungspositionen.BefragungsID=:BefragungsID) OR (not IsNull(Rechnungspositionen.EinzelterminID) AND "
    "Rechnungspositionen.EinzelterminID=:EinzelterminID) OR (not IsNull(Rechnungspositionen.PatientenID) AND "
    "Rechnungspositionen.PatientenID=:PatientenID)) AND IIf(IsNull(Rechnungspositionen.KostenartengliederungsID),1,"
    "Rechnungspositionen.KostenartengliederungsID)=:KostenartengliederungsID";

// The key column of a context type.
QString Schluesselspalte(int Typ)
{
    // Types without a key column yield an empty string, which AfterInsert checks before setting a
    // link.
    switch (Typ) {
    case abDiagnose: return QStringLiteral("BefragungsID");
    case abTherapie: return QStringLiteral("BehandlungsID");
    case abTermin: return QStringLiteral("EinzelterminID");
    case abPatient: return QStringLiteral("PatientenID");
    default: return QString();
    }
}

int Feldwert(const TDataSet &D, const char *Name)
{
    return D.FieldByName(QString::fromLatin1(Name))->AsInteger();
}

} // namespace

// Picks the narrowest context the known IDs allow. For example, (12, 0, MK_BEHANDLUNG, 5) gives
// {abPatient, 12}, and (12, 3, MK_BEFRAGUNG, 5) gives {abDiagnose, 5}; without a positive patient
// ID the context is empty.
TAbrechnungskontext Abrechnungskontext(int PatientenID, int EinzelterminID, int EintragKey, int EintragID)
{
    if (PatientenID <= 0)
        return {};
    if (EinzelterminID <= 0)
        return {abPatient, PatientenID};
    if (EintragID <= 0)
        return {abTermin, EinzelterminID};
    // Any entry key other than MK_BEFRAGUNG counts as a therapy.
    return {EintragKey == MK_BEFRAGUNG ? int(abDiagnose) : int(abTherapie), EintragID};
}

// Patient contexts and empty contexts have no date of their own, so they fall through to today.
QDate NeuesPositionsdatum(TADODatenModule &Daten, const TAbrechnungskontext &Kontext)
{
    QDate Datum;
    switch (Kontext.Typ) {
    case abTherapie: Datum = Daten.BehandlungsDatum(Kontext.ID); break;
    case abDiagnose: Datum = Daten.BefragungsDatum(Kontext.ID); break;
    case abTermin: Datum = Daten.EinzelterminDatum(Kontext.ID); break;
    default: break;
    }
    // A row that is gone (or has no date) reads as the epoch: today is the better guess.
    if (!Datum.isValid() || Datum <= KeloDateTime::epoch())
        Datum = KeloDateTime::Today();
    return Datum;
}

// FEintragKey is reduced to two values: anything but MK_BEFRAGUNG becomes MK_BEHANDLUNG.
TfmAbrechnungen::TfmAbrechnungen(QWidget *Owner, THostPageControl *DockHost, QWidget *ControlPanel, int EintragKey)
    : TDockForm(Owner, QStringLiteral("Abrechnungen"), DockHost, ControlPanel),
      FDaten(ADODatenModule()),
      FEintragKey(EintragKey == MK_BEFRAGUNG ? MK_BEFRAGUNG : MK_BEHANDLUNG)
{
    setObjectName(EintragKey == MK_BEFRAGUNG ? QStringLiteral("fmAbrechnungenDiagnose")
                                             : QStringLiteral("fmAbrechnungenTherapie"));
    // Each instance follows its own page only: the other page's record and
    // appointment would otherwise change what this one bills.
    if (FEintragKey == MK_BEFRAGUNG) {
        LockKey(KeyBits(MK_BEHANDLUNG));
        LockKey(KeyBits(MK_THERAPIETERMIN));
    } else {
        LockKey(KeyBits(MK_BEFRAGUNG));
        LockKey(KeyBits(MK_DIAGNOSETERMIN));
    }

    // Without a data module the query has no connection; OeffneListe then never opens it.
    FAbrechnungen = new TZeilenAbfrage(FDaten ? &FDaten->ADOCKeloDaten() : nullptr, this);
    FAbrechnungen->setObjectName(QStringLiteral("Abrechnungen"));
    FAbrechnungen->SetSQL(QString::fromLatin1(AbrechnungenSql));
    FAbrechnungen->BeforeOpen = [this](TDataSet &) { AbrechnungenBeforeOpen(); };
    FAbrechnungen->BeforeClose = [](TDataSet &D) {
        // Nothing typed is lost when the list closes.
        if ((D.State() == TDataSetState::dsEdit || D.State() == TDataSetState::dsInsert) && D.Modified())
            D.Post();
    };
    FAbrechnungen->AfterInsert = [this](TDataSet &) { AbrechnungenAfterInsert(); };
    FAbrechnungen->BeforePost = [this](TDataSet &) { AbrechnungenBeforePost(); };
    FAbrechnungen->AfterPost = [this](TDataSet &) { AbrechnungenAfterPost(); };
    FAbrechnungen->AfterScroll = [this](TDataSet &) { AbrechnungenAfterScroll(); };

    auto *Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->setSpacing(0);
    FBezug = new QTreeWidget(this);
    FBezug->setObjectName(QStringLiteral("lvAbrechnungsbezug"));
    FBezug->setToolTip(QStringLiteral("Abrechnungsbezug"));
    FBezug->setHeaderHidden(true);
    FBezug->setRootIsDecorated(false);
    FBezug->setSelectionMode(QAbstractItemView::NoSelection);
    FBezug->setFocusPolicy(Qt::NoFocus);
    FBezug->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FBezug->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The single top-level item holds the context's text and icon; ZeigeBezug always writes to
    // item 0.
    FBezug->addTopLevelItem(new QTreeWidgetItem);
    const TBilderModule *Bilder = BilderModule();
    // One row high: 19 pixels scaled by the image module, or unscaled without it, plus the frame
    // at top and bottom.
    FBezug->setFixedHeight((Bilder ? Bilder->Scaled(19) : 19) + 2 * FBezug->frameWidth());
    Layout->addWidget(FBezug);

    FTabs = new TKostenartenTabs(this);
    Layout->addWidget(FTabs);
    FPositionen = new TPositionengitter(this);
    FPositionen->SetDatenModul(FDaten);
    FPositionen->SetDataSet(FAbrechnungen);
    FPositionen->PatientFaktor = [this] { return FDaten ? FDaten->PatientAbrechnungsfaktor(FPatientenID) : 0.0; };
    Layout->addWidget(FPositionen, 1);

    auto *Fuss = new QWidget(this);
    Fuss->setObjectName(QStringLiteral("pnlStatus"));
    auto *FussLayout = new QHBoxLayout(Fuss);
    FussLayout->setContentsMargins(2, 0, 2, 0);
    FHint = new QLabel(Fuss);
    FHint->setObjectName(QStringLiteral("laHint"));
    FussLayout->addWidget(FHint, 1);
    auto *Navigator = new QToolBar(Fuss);
    Navigator->setObjectName(QStringLiteral("dbnAbrechnungen"));
    // Adds a named action with its tooltip and handler, and returns it so the buttons whose
    // enabled state changes can be kept.
    const auto Knopf = [&](const char *Name, const QString &Text, const QString &Hinweis, auto Handler) {
        QAction *A = Navigator->addAction(Text);
        A->setObjectName(QString::fromLatin1(Name));
        A->setToolTip(Hinweis);
        connect(A, &QAction::triggered, this, Handler);
        return A;
    };
    // Wraps a dataset step so the navigation buttons do nothing while the list is closed.
    const auto Gehe = [this](void (TDataSet::*Schritt)()) {
        return [this, Schritt] {
            if (FAbrechnungen->Active())
                (FAbrechnungen->*Schritt)();
        };
    };
    Knopf("dbnErste", QStringLiteral("|<"), QStringLiteral("Erste Abrechnung"), Gehe(&TDataSet::First));
    Knopf("dbnVorherige", QStringLiteral("<"), QStringLiteral("Vorherige Abrechnung"), Gehe(&TDataSet::Prior));
    Knopf("dbnNaechste", QStringLiteral(">"), QStringLiteral("Nächste Abrechnung"), Gehe(&TDataSet::Next));
    Knopf("dbnLetzte", QStringLiteral(">|"), QStringLiteral("Letzte Abrechnung"), Gehe(&TDataSet::Last));
    FEinfuegen = Knopf("dbnEinfuegen", QStringLiteral("+"), QStringLiteral("Abrechnung einfügen"),
                       [this] { NeuePosition(); });
    FLoeschen = Knopf("dbnLoeschen", QStringLiteral("−"), QStringLiteral("Abrechnung löschen"),
                      [this] { LoeschePosition(); });
    FSpeichern = Knopf("dbnSpeichern", QStringLiteral("✓"), QStringLiteral("Bearbeitete Abrechnung speichern"),
                       [this] { Speichern(); });
    FAbbrechen = Knopf("dbnAbbrechen", QStringLiteral("✗"), QStringLiteral("Bearbeitung der Abrechnung abbrechen"),
                       [this] { Abbrechen(); });
    FussLayout->addWidget(Navigator);
    Layout->addWidget(Fuss);

    connect(FAbrechnungen, &TDataSet::dataSetChanged, this, [this] { AktualisiereStatus(); });
    connect(FAbrechnungen, &TDataSet::recordChanged, this, [this] { AktualisiereStatus(); });
    if (FDaten)
        FTabs->Build(*FDaten);
    connect(FTabs, &QTabBar::currentChanged, this, [this] { tcKostenartenChange(); });
    // Caption, header and footer are filled before FinishCreation, with no context yet.
    FCaption = BaseCaption();
    ZeigeBezug();
    AktualisiereStatus();
    FinishCreation();
}

TfmAbrechnungen::~TfmAbrechnungen()
{
    // A pending item is stored, never dropped, when the window goes.
    try {
        // Close runs BeforeClose, which posts a modified row. Exceptions are swallowed because an
        // exception leaving a destructor would end the program.
        if (FAbrechnungen->Active())
            FAbrechnungen->Close();
    } catch (const std::exception &) {
    }
}

// --- context -------------------------------------------------------------------------------

void TfmAbrechnungen::DoShowObject(TMessage &Message)
{
    // Patient and appointment messages only store their IDs and do not change the context. They
    // must arrive before the interview or treatment message, which builds the context from them.
    const int Key = MessageKey(Message.WParam);
    const int ID = static_cast<int>(Message.LParam);
    if (Key == MK_PATIENT) {
        FPatientenID = ID;
        return;
    }
    if (Key == MK_DIAGNOSETERMIN || Key == MK_THERAPIETERMIN) {
        FEinzelterminID = ID;
        return;
    }
    if (Key != MK_BEFRAGUNG && Key != MK_BEHANDLUNG)
        return;
    const TAbrechnungskontext Kontext = Abrechnungskontext(FPatientenID, FEinzelterminID, Key, ID);
    FCaption = BaseCaption();
    // Only interview and treatment contexts append their description to the caption.
    if (Kontext.Typ == abDiagnose || Kontext.Typ == abTherapie) {
        const QString Beschreibung = FDaten ? FDaten->Beschreibung(Kontext.ID, Kontext.Typ) : QString();
        FCaption = BaseCaption() + QStringLiteral(": ") + Beschreibung;
    }
    SetKontext(Kontext.Typ, Kontext.ID);
}

void TfmAbrechnungen::SetKontext(int Typ, int ID)
{
    // The same context only refreshes the header, so the list and any pending edit stay untouched.
    const bool Gleich = Typ == FFremdIDTyp && ID == FFremdID;
    if (Gleich) {
        ZeigeBezug();
        return;
    }
    // The scope guard re-enables the controls even when closing or opening throws.
    FAbrechnungen->DisableControls();
    const auto Wieder = qScopeGuard([this] { FAbrechnungen->EnableControls(); });
    // A pending item is stored with the links of the context it was made for.
    SchliesseListe();
    FFremdIDTyp = Typ;
    FFremdID = ID;
    ZeigeBezug();
    // A context without a positive ID leaves the list closed.
    if (ID > 0)
        OeffneListe();
    // A floating window shows FCaption as its title.
    if (Floating())
        DoFloated();
}

void TfmAbrechnungen::LeereKontext()
{
    FFremdIDTyp = 0;
    FFremdID = 0;
    FCaption = BaseCaption();
    // Unlike SetKontext, pending edits are cancelled, not posted, because the context is cleared
    // when the record it links to was deleted.
    if (FAbrechnungen->Active())
        FAbrechnungen->Cancel();
    SchliesseListe();
    ZeigeBezug();
}

void TfmAbrechnungen::OeffneListe()
{
    // The current tab supplies both the category read in BeforeOpen and the tab ID bound to
    // KostenartengliederungsID.
    const TTabObject Tab = FTabs->Current();
    FKategorieID = Tab.KategorieID;
    // Without a data module, context or positive category, the list stays closed.
    if (!FDaten || FFremdID <= 0 || FFremdIDTyp == 0 || FKategorieID <= 0)
        return;
    FDaten->SetKeyParams(*FAbrechnungen, FFremdID, FFremdIDTyp);
    FAbrechnungen->Parameters().SetValues(QStringLiteral("KostenartengliederungsID"), Tab.ID);
    FAbrechnungen->Open();
    // Sets the button states for the first row right after opening.
    AbrechnungenAfterScroll();
}

void TfmAbrechnungen::SchliesseListe()
{
    FAbrechnungen->Close();
}

void TfmAbrechnungen::tcKostenartenChange()
{
    // A tab without a positive category leaves the list closed.
    FKategorieID = FTabs->Current().KategorieID;
    SchliesseListe();
    if (FKategorieID > 0)
        OeffneListe();
}

void TfmAbrechnungen::ZeigeBezug()
{
    QTreeWidgetItem *Zeile = FBezug->topLevelItem(0);
    Zeile->setText(0, BezugText());
    const int Bild = BezugBild();
    const TBilderModule *Bilder = BilderModule();
    // No image index, or no image module, clears the icon.
    Zeile->setIcon(0, Bild >= 0 && Bilder ? Bilder->PatientImages().Icon(Bild) : QIcon());
}

QString TfmAbrechnungen::BezugText() const
{
    if (!FDaten)
        return QString();
    switch (FFremdIDTyp) {
    case abPatient: return FDaten->PatientName(FFremdID);
    case abTermin: return FDaten->Einzelterminkennzeichnung(FFremdID);
    case abDiagnose:
    case abTherapie:
        return FDaten->Beschreibung(FFremdID, FFremdIDTyp) + QStringLiteral(", ") + FDaten->PatientName(FPatientenID);
    default: return QString();
    }
}

int TfmAbrechnungen::BezugBild() const
{
    const TBilderModule *Bilder = BilderModule();
    if (!Bilder)
        return -1;
    switch (FFremdIDTyp) {
    case abPatient: return Bilder->PatientImageIndex(-1, FFremdID, IDTyp::Patient);
    case abTermin: return Bilder->PatientImageIndex(5, FFremdID, IDTyp::Einzeltermin);
    case abDiagnose:
    case abTherapie: {
        // For entries, the first argument depends only on whether a description exists.
        const bool Beschrieben = FDaten && !FDaten->Beschreibung(FFremdID, FFremdIDTyp).isEmpty();
        return Bilder->PatientImageIndex(Beschrieben ? 1 : 0, FFremdID, FFremdIDTyp);
    }
    default: return -1;
    }
}

// --- the list ------------------------------------------------------------------------------

void TfmAbrechnungen::AbrechnungenBeforeOpen()
{
    // Reads the category that OeffneListe just stored; its VAT rate and date flag are used by
    // AfterInsert for new rows.
    const TKostenartenkategorie Kategorie =
        FDaten ? LeseKostenartenkategorie(*FDaten, FKategorieID) : TKostenartenkategorie();
    FMwSt = Kategorie.MwSt;
    FDateVisible = Kategorie.Datum;
    FPositionen->SetKategorie(Kategorie);
    // The data module, tab ID and type text are captured by value, so the code list keeps the
    // values from when the list opened.
    FPositionen->SetZiffern([Daten = FDaten, Eintrag = FTabs->Current().ID,
                             Typen = KostenartTypText(FFremdIDTyp, QLatin1Char('_'))] {
        return Daten ? LeseZiffern(*Daten, Eintrag, Typen) : TZiffernliste();
    });
}

void TfmAbrechnungen::AbrechnungenAfterInsert()
{
    TDataSet &D = *FAbrechnungen;
    // The date is set only for categories that show a date.
    if (FDateVisible && FDaten)
        D.FieldByName(QStringLiteral("Datum"))
            ->SetAsDateTime(QDateTime(NeuesPositionsdatum(*FDaten, {FFremdIDTyp, FFremdID}), QTime(0, 0)));
    D.FieldByName(QStringLiteral("KostenartengliederungsID"))->SetAsInteger(FTabs->Current().ID);
    D.FieldByName(QStringLiteral("MwSt"))->SetAsFloat(FMwSt);
    // An item carries exactly one link: that of the context.
    for (int Typ : {int(abDiagnose), int(abTherapie), int(abTermin), int(abPatient)})
        D.FieldByName(Schluesselspalte(Typ))->Clear();
    // An empty context leaves all four links cleared.
    if (!Schluesselspalte(FFremdIDTyp).isEmpty())
        D.FieldByName(Schluesselspalte(FFremdIDTyp))->SetAsInteger(FFremdID);
}

void TfmAbrechnungen::KopiereDaten()
{
    const TDataSet &D = *FAbrechnungen;
    TRechnungspositionsData &R = FRechnungspositionsData;
    // The record is reset first, so a field not read here keeps its default rather than an older
    // row's value.
    R = TRechnungspositionsData();
    R.PositionsID = Feldwert(D, "PositionsID");
    R.RechnungsID = Feldwert(D, "RechnungsID");
    R.BefragungsID = Feldwert(D, "BefragungsID");
    R.BehandlungsID = Feldwert(D, "BehandlungsID");
    R.EinzelterminID = Feldwert(D, "EinzelterminID");
    R.PatientenID = Feldwert(D, "PatientenID");
    R.Datum = D.FieldByName(QStringLiteral("Datum"))->AsDateTime();
    R.Verweis = D.FieldByName(QStringLiteral("Verweis"))->AsString();
    R.Beschreibung = D.FieldByName(QStringLiteral("Beschreibung"))->AsString();
    R.Faktor = D.FieldByName(QStringLiteral("Faktor"))->AsFloat();
    R.Einheit = D.FieldByName(QStringLiteral("Einheit"))->AsString();
    R.Betrag = D.FieldByName(QStringLiteral("Betrag"))->Value();
    R.MWSt = D.FieldByName(QStringLiteral("MwSt"))->AsFloat();
}

void TfmAbrechnungen::AbrechnungenBeforePost()
{
    // Insert or change is decided here because the state is gone after Post.
    FParam = MakeWParam(MK_RECHNUNGSPOSITIONSDATA,
                        FAbrechnungen->State() == TDataSetState::dsInsert ? MA_INSERTED : MA_CHANGED);
    KopiereDaten();
}

void TfmAbrechnungen::AbrechnungenAfterPost()
{
    // A new row receives its key only when posted, so the ID is read again after the copy made in
    // BeforePost.
    FRechnungspositionsData.PositionsID = Feldwert(*FAbrechnungen, "PositionsID");
    Melde(FParam);
}

void TfmAbrechnungen::Melde(WPARAM Param)
{
    FParam = Param;
    // The window hears its own change first (its header shows whether the
    // context is billed now), then every other window.
    TRechnungspositionsData Daten = FRechnungspositionsData;
    // Daten is a local copy, so its address is valid only until Melde returns.
    SendMessage(this, WM_DATAMESSAGE, Param, RecordParam(&Daten));
    BroadcastMessage(WM_DATAMESSAGE, Param, RecordParam(&Daten));
}

void TfmAbrechnungen::AbrechnungenAfterScroll()
{
    const bool Offen = FAbrechnungen->Active();
    // A stored row with RechnungsID of 1 or more counts as billed: it is selected by whole rows
    // and its delete button is disabled.
    const bool Abgerechnet = Offen && !FAbrechnungen->IsEmpty()
                             && FAbrechnungen->State() != TDataSetState::dsInsert
                             && Feldwert(*FAbrechnungen, "RechnungsID") >= 1;
    FPositionen->setSelectionBehavior(Abgerechnet ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
    FLoeschen->setEnabled(Offen && !FAbrechnungen->IsEmpty() && !Abgerechnet);
    FEinfuegen->setEnabled(Offen);
}

// The footer shows the record count and state, for example "3 | Bearbeiten"; the button states are
// updated on every dataset change.
void TfmAbrechnungen::AktualisiereStatus()
{
    const bool Offen = FAbrechnungen->Active();
    const bool Bearbeitet = Offen && (FAbrechnungen->State() == TDataSetState::dsEdit
                                      || FAbrechnungen->State() == TDataSetState::dsInsert);
    FSpeichern->setEnabled(Bearbeitet);
    FAbbrechen->setEnabled(Bearbeitet);
    AbrechnungenAfterScroll();
    if (!Offen) {
        FHint->clear();
        return;
    }
    QString Zustand;
    switch (FAbrechnungen->State()) {
    case TDataSetState::dsInsert: Zustand = QStringLiteral("Einfügen"); break;
    case TDataSetState::dsEdit: Zustand = QStringLiteral("Bearbeiten"); break;
    default: Zustand = QStringLiteral("Anzeigen"); break;
    }
    FHint->setText(QStringLiteral("%1 | %2").arg(FAbrechnungen->RecordCount()).arg(Zustand));
}

// --- actions -------------------------------------------------------------------------------

bool TfmAbrechnungen::NeuePosition()
{
    // Returns false when there is no context list to add to.
    if (!FAbrechnungen->Active())
        return false;
    FAbrechnungen->Append();
    // The code the user types next belongs into the new row.
    FPositionen->BearbeiteAktuelleZeile();
    return true;
}

bool TfmAbrechnungen::LoeschePosition()
{
    if (!FAbrechnungen->Active() || FAbrechnungen->IsEmpty())
        return false;
    // An unsaved new row is dropped without asking.
    if (FAbrechnungen->State() == TDataSetState::dsInsert) {
        FAbrechnungen->Cancel();
        return true;
    }
    if (MessageDialog(LoadResourceText(15), mtConfirmation, mbOK | mbCancel, 0) != mrOk)
        return false;
    // Edits are cancelled first, so the copy reflects the stored row.
    if (FAbrechnungen->State() == TDataSetState::dsEdit)
        FAbrechnungen->Cancel();
    KopiereDaten();
    if (FRechnungspositionsData.RechnungsID > 0) {
        // The invoice keeps its item: only the link to what it billed goes.
        FDaten->UnlinkAbgerechnetePositionen(FRechnungspositionsData.PositionsID, 0);
        FAbrechnungen->Requery();
        AbrechnungenAfterScroll();
        // Windows that mark billed interviews, treatments and appointments
        // must learn that this one lost its item.
        Melde(MakeWParam(MK_RECHNUNGSPOSITIONSDATA, MA_CHANGED));
        return true;
    }
    // The copy was taken before Delete, so listeners still get the deleted item's links.
    FAbrechnungen->Delete();
    Melde(MakeWParam(MK_RECHNUNGSPOSITIONSDATA, MA_DELETED));
    return true;
}

void TfmAbrechnungen::Speichern()
{
    if (FAbrechnungen->Active()
        && (FAbrechnungen->State() == TDataSetState::dsEdit || FAbrechnungen->State() == TDataSetState::dsInsert))
        FAbrechnungen->Post();
}

void TfmAbrechnungen::Abbrechen()
{
    if (FAbrechnungen->Active())
        FAbrechnungen->Cancel();
}

void TfmAbrechnungen::RefreshData()
{
    if (FAbrechnungen->Active()) {
        // Returns a pending edit to browse mode before Requery reloads the rows.
        FAbrechnungen->CheckBrowseMode();
        FAbrechnungen->Requery();
    }
    AktualisiereStatus();
}

// --- messages ------------------------------------------------------------------------------

void TfmAbrechnungen::DoNotify(TMessage &Message)
{
    // Only notifications without a message key are handled.
    if (MessageKey(Message.WParam) != MK_NONE)
        return;
    if (Message.LParam == NC_DISPLAYCHANGED) {
        const TBilderModule *Bilder = BilderModule();
        FBezug->setFixedHeight((Bilder ? Bilder->Scaled(19) : 19) + 2 * FBezug->frameWidth());
        ZeigeBezug();
    } else if (Message.LParam == NC_TEXTSAPPLIED && FDaten) {
        // An open list is reopened so it queries with the rebuilt tabs' current IDs.
        const bool Offen = FAbrechnungen->Active();
        FTabs->Build(*FDaten);
        if (Offen) {
            SchliesseListe();
            OeffneListe();
        }
    }
}

void TfmAbrechnungen::DoDeleted(TMessage &Message)
{
    const int Key = MessageKey(Message.WParam);
    const LPARAM L = Message.LParam;
    switch (Key) {
    case MK_PATIENTENDATA:
        // Deleting the patient clears any context, whatever its type; the check for a positive ID
        // keeps a record with ID 0 from matching an unset patient.
        if (auto *D = ParamRecord<TPatientenData>(L); D && D->PatientenID == FPatientenID && FPatientenID > 0) {
            FPatientenID = 0;
            LeereKontext();
        }
        break;
    case MK_EINZELTERMINDATA:
        if (auto *D = ParamRecord<TEinzelterminData>(L); D && D->EinzelterminID == FEinzelterminID && FEinzelterminID > 0) {
            FEinzelterminID = 0;
            // The stored appointment ID is always dropped, but the context is cleared only when it
            // is that appointment.
            if (FFremdIDTyp == abTermin && FFremdID == D->EinzelterminID)
                LeereKontext();
        }
        break;
    case MK_BEFRAGUNGSDATA:
        if (auto *D = ParamRecord<TBefragungsData>(L); D && FFremdIDTyp == abDiagnose && D->BefragungsID == FFremdID)
            LeereKontext();
        break;
    case MK_BEHANDLUNGSDATA:
        if (auto *D = ParamRecord<TBehandlungsData>(L); D && FFremdIDTyp == abTherapie && D->BehandlungsID == FFremdID)
            LeereKontext();
        break;
    case MK_RECHNUNGSPOSITIONSDATA:
        // Deleted items take the same path as changed ones: requery, then refresh the header.
        PositionGeaendert(ParamRecord<TRechnungspositionsData>(L));
        break;
    case MK_RECHNUNGSDATA:
        // An invoice of the current patient can change which items count as billed, so both the
        // header and the list are refreshed.
        if (auto *D = ParamRecord<TRechnungsData>(L); D && D->PatientenID == FPatientenID) {
            ZeigeBezug();
            if (FAbrechnungen->Active())
                RefreshData();
        }
        break;
    default: break;
    }
}

void TfmAbrechnungen::DoInserted(TMessage &Message)
{
    // Inserts are handled exactly like changes.
    DoChanged(Message);
}

void TfmAbrechnungen::DoChanged(TMessage &Message)
{
    const int Key = MessageKey(Message.WParam);
    const LPARAM L = Message.LParam;
    switch (Key) {
    case MK_PATIENTENDATA:
        // A patient message without a record also refreshes the header.
        if (auto *D = ParamRecord<TPatientenData>(L); !D || D->PatientenID == FPatientenID)
            ZeigeBezug();
        break;
    case MK_EINZELTERMINDATA:
        if (auto *D = ParamRecord<TEinzelterminData>(L); D && FFremdIDTyp == abTermin && D->EinzelterminID == FFremdID)
            ZeigeBezug();
        break;
    case MK_BEFRAGUNGSDATA:
        if (auto *D = ParamRecord<TBefragungsData>(L); D && FFremdIDTyp == abDiagnose && D->BefragungsID == FFremdID)
            ZeigeBezug();
        break;
    case MK_BEHANDLUNGSDATA:
        if (auto *D = ParamRecord<TBehandlungsData>(L); D && FFremdIDTyp == abTherapie && D->BehandlungsID == FFremdID)
            ZeigeBezug();
        break;
    case MK_RECHNUNGSPOSITIONSDATA:
        PositionGeaendert(ParamRecord<TRechnungspositionsData>(L));
        break;
    default: break;
    }
}

void TfmAbrechnungen::PositionGeaendert(const TRechnungspositionsData *Data)
{
    // Requery only in browse mode, so a row being edited here is not lost.
    if (FAbrechnungen->Active() && FAbrechnungen->State() == TDataSetState::dsBrowse)
        FAbrechnungen->Requery();
    AktualisiereStatus();
    if (!Data)
        return;
    int Schluessel = 0;
    switch (FFremdIDTyp) {
    case abDiagnose: Schluessel = Data->BefragungsID; break;
    case abTherapie: Schluessel = Data->BehandlungsID; break;
    case abTermin: Schluessel = Data->EinzelterminID; break;
    case abPatient: Schluessel = Data->PatientenID; break;
    default: break;
    }
    // For example, with context abTherapie 5, an item whose BehandlungsID is 5 refreshes the
    // header. The type check keeps an empty context with ID 0 from matching items whose link is 0.
    if (FFremdIDTyp != 0 && Schluessel == FFremdID)
        ZeigeBezug();
}

void TfmAbrechnungen::DoFloated()
{
    // An empty caption leaves the window title as it is.
    if (!FCaption.isEmpty())
        setWindowTitle(FCaption);
}
