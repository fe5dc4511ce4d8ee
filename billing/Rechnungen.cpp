/*
 * Shows one patient's invoices in two tabs: the invoice fields, bound to the query FRechnungen,
 * and the item grid, bound to FRechnungspositionen and filtered by the current cost-type tab.
 * Patient, invoice and filter requests arrive through DoShowObject and lead to OpenRechnungen,
 * whose scroll hooks end in Gescrollt; Gescrollt refreshes the cached invoice state (ID, loaded
 * number and date, lock, cancellation state), reopens the items and calls UpdateStates. The
 * dataset hooks in BindEvents refuse changes to locked or settled invoices and broadcast
 * WM_DATAMESSAGE to the other windows. FOpening holds Gescrollt back while a list is reopened or
 * requeried. SaveSilently stores pending edits before anything closes or reopens a list.
 */
#include "billing/Rechnungen.h"

#include "billing/Kostenkatalog.h"
#include "billing/Mahnlauf.h"
#include "billing/Positionengitter.h"
#include "billing/Rechnungsbrief.h"

#include "billing/rules/Rechnungsbuchung.h"
#include "billing/rules/Rechnungssummen.h"
#include "clinical/Berichte.h"
#include "clinical/Briefdatenquelle.h"
#include "core/ADODaten.h"
#include "core/ADOQuery.h"
#include "core/DatabaseError.h"
#include "core/Field.h"
#include "core/KeloCurrency.h"
#include "core/KeloDateTime.h"
#include "core/KeloOptions.h"
#include "core/MessageDialog.h"
#include "framework/Bilder.h"
#include "framework/KeloDBCtrls.h"
#include "framework/KeloDBDatum.h"
#include "framework/KeloDBGrids.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Newest invoice first; two invoices of the same date are ordered by the higher RechnungsID first.
const char *const RechnungenSql =
    "SELECT Rechnungen.* FROM Rechnungen WHERE Rechnungen.PatientenID=:PatientenID "
    "ORDER BY Rechnungen.Rechnungsdatum DESC, Rechnungen.RechnungsID DESC";
// The same with the accounting window's filter condition (%1).
const char *const GefilterteRechnungenSql =
    "SELECT Rechnungen.* FROM Rechnungen WHERE Rechnungen.PatientenID=:PatientenID AND (%1) "
    "ORDER BY Rechnungen.Rechnungsdatum DESC, Rechnungen.RechnungsID DESC";
// An item whose KostenartengliederungsID is null counts as entry 1 through the IIf, the same
// default that AfterInsert and UpdateSummen get from qMax(1, …). Within an entry, items are
// ordered by date, then by ID.
const char *const PositionenSql =
    "SELECT Rechnungspositionen.* FROM Rechnungspositionen WHERE not IsNull(Rechnungspositionen.RechnungsID) "
    "AND Rechnungspositionen.RechnungsID=:RechnungsID "
    "AND IIf(IsNull(Rechnungspositionen.KostenartengliederungsID),1,Rechnungspositionen.KostenartengliederungsID)"
    "=:KostenartengliederungsID ORDER BY Rechnungspositionen.Datum, Rechnungspositionen.PositionsID";

// The literals are UTF-8 text, some with characters outside ASCII such as the navigator symbols
// "−", "✓" and "✗".
QString S(const char *Text)
{
    return QString::fromUtf8(Text);
}

// Gives an invalid QDate both for a missing field and for a null value, so callers only need
// isValid to tell whether a date is set.
QDate DateOf(TDataSet &DataSet, const char *Name)
{
    const TField *Field = DataSet.FindField(S(Name));
    return Field && !Field->IsNull() ? Field->AsDate() : QDate();
}

// Works on integer cents: the sum is taken in cents and only the final value is turned back into
// an amount for the "#,##0.00" pattern, so adding amounts never adds float rounding errors.
QString Money(qint64 Cents)
{
    return KeloCurrency::FormatNumber(QStringLiteral("#,##0.00"), Cent::ToAmount(Cents));
}

// Hint starts with one leading character that is cut off for the tooltip; the status tip keeps the
// whole text. The callers pass '|' followed by the button's name, so the tooltip shows just the
// name.
QToolButton *NavButton(QWidget *Parent, QLayout *Layout, const QString &Name, const QString &Text, const QString &Hint)
{
    auto *Button = new QToolButton(Parent);
    Button->setObjectName(Name);
    Button->setText(Text);
    Button->setToolTip(Hint.mid(1));
    Button->setStatusTip(Hint);
    Layout->addWidget(Button);
    return Button;
}

} // namespace

// Knows exactly three forms, matched on the trimmed text regardless of case, and anything else
// comes back with Bekannt false, which SetFilter refuses. An empty text is known and has no
// condition, so the list is unfiltered. "RechnungsID > 42" gives the condition
// "Rechnungen.RechnungsID>:Filterwert" with Wert 42. The value goes in as a query parameter, never
// into the SQL text. \d{1,9} caps it at 999999999, which toInt can always hold.
TRechnungsfilter Rechnungsfilter(const QString &Text)
{
    TRechnungsfilter Filter;
    const QString T = Text.trimmed();
    if (T.isEmpty()) {
        Filter.Bekannt = true;
        return Filter;
    }
    static const QRegularExpression Nach(QStringLiteral("^RechnungsID\\s*>\\s*(\\d{1,9})$"),
                                         QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression Offen(QStringLiteral("^Zahlungsdatum\\s*=\\s*NULL$"),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression Patient(QStringLiteral("^PatientenID\\s*=\\s*(\\d{1,9})$"),
                                            QRegularExpression::CaseInsensitiveOption);
    if (const QRegularExpressionMatch M = Nach.match(T); M.hasMatch()) {
        Filter.Bekannt = true;
        Filter.Bedingung = QStringLiteral("Rechnungen.RechnungsID>:Filterwert");
        Filter.Wert = M.captured(1).toInt();
    } else if (Offen.match(T).hasMatch()) {
        Filter.Bekannt = true;
        Filter.Bedingung = QStringLiteral("Rechnungen.Zahlungsdatum IS NULL");
    } else if (const QRegularExpressionMatch M = Patient.match(T); M.hasMatch()) {
        Filter.Bekannt = true;
        Filter.Bedingung = QStringLiteral("Rechnungen.PatientenID=:Filterwert");
        Filter.Wert = M.captured(1).toInt();
    }
    return Filter;
}

// Without a data module both queries are created with no connection and no SQL, so the widgets can
// still be built while every open stays a no-op. BuildWidgets comes before BindEvents and
// UpdateStates because both use the widgets it creates.
TfmRechnungen::TfmRechnungen(QWidget *Owner, THostPageControl *DockHost, QWidget *ControlPanel)
    : TDockForm(Owner, QStringLiteral("Rechnungen"), DockHost, ControlPanel)
{
    setObjectName(QStringLiteral("fmRechnungen"));
    FDaten = ADODatenModule();
    if (FDaten) {
        FRechnungen = std::make_unique<TADOQuery>(&FDaten->ADOCKeloDaten());
        FRechnungen->SetSQL(S(RechnungenSql));
        FRechnungspositionen = std::make_unique<TZeilenAbfrage>(&FDaten->ADOCKeloDaten());
        FRechnungspositionen->SetSQL(S(PositionenSql));
    } else {
        FRechnungen = std::make_unique<TADOQuery>();
        FRechnungspositionen = std::make_unique<TZeilenAbfrage>();
    }
    FRechnungen->setObjectName(QStringLiteral("Rechnungen"));
    FRechnungspositionen->setObjectName(QStringLiteral("Rechnungspositionen"));
    BuildWidgets();
    BindEvents();
    UpdateStates();
    FinishCreation();
}

TfmRechnungen::~TfmRechnungen()
{
    // Nothing typed is lost when the window goes: pending edits are stored.
    SaveSilently();
}

// Builds the tool row, the header with the patient image and address, and two tabs. The "Rechnung"
// tab holds the fields of FRechnungen and its navigator. The "Rechnungspositionen" tab holds the
// cost-type tabs, the item grid, the footer sums and the item navigator. FelderAnordnen places the
// fields, and the field lists stored here decide their order.
void TfmRechnungen::BuildWidgets()
{
    auto *Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(2, 2, 2, 2);

    auto *Tools = new QHBoxLayout;
    tbtnDrucken = new QToolButton(this);
    tbtnDrucken->setObjectName(QStringLiteral("tbtnDrucken"));
    tbtnDrucken->setText(QStringLiteral("Drucken"));
    tbtnDrucken->setToolTip(QStringLiteral("Drucken"));
    tbtnDrucken->setPopupMode(QToolButton::InstantPopup);
    auto *Druck = new QMenu(tbtnDrucken);
    itmDruckenRechnung = Druck->addAction(QStringLiteral("&Rechnung"));
    itmDruckenRechnung->setObjectName(QStringLiteral("itmDruckenRechnung"));
    itmDruckenMahnung = Druck->addAction(QStringLiteral("&Mahnung"));
    itmDruckenMahnung->setObjectName(QStringLiteral("itmDruckenMahnung"));
    tbtnDrucken->setMenu(Druck);
    tbtnWord = new QToolButton(this);
    tbtnWord->setObjectName(QStringLiteral("tbtnWord"));
    tbtnWord->setText(QStringLiteral("Word"));
    tbtnWord->setToolTip(QStringLiteral("Mit MS Word veröffentlichen"));
    tbtnWord->setPopupMode(QToolButton::InstantPopup);
    auto *Word = new QMenu(tbtnWord);
    itmWordRechnung = Word->addAction(QStringLiteral("&Rechnung"));
    itmWordRechnung->setObjectName(QStringLiteral("itmWordRechnung"));
    itmWordMahnung = Word->addAction(QStringLiteral("&Mahnung"));
    itmWordMahnung->setObjectName(QStringLiteral("itmWordMahnung"));
    tbtnWord->setMenu(Word);
    // The button gets the action as its default action, so the setEnabled calls on itmStorno in
    // UpdateStates also enable and disable this button.
    auto *Storno = new QToolButton(this);
    Storno->setObjectName(QStringLiteral("tbtnStorno"));
    itmStorno = new QAction(QStringLiteral("&Stornieren"), this);
    itmStorno->setObjectName(QStringLiteral("itmStorno"));
    itmStorno->setToolTip(QStringLiteral("Rechnung stornieren"));
    Storno->setDefaultAction(itmStorno);
    Tools->addWidget(tbtnDrucken);
    Tools->addWidget(tbtnWord);
    Tools->addWidget(Storno);
    Tools->addStretch();
    Layout->addLayout(Tools);

    // One row: the patient's image and address.
    auto *Kopf = new QHBoxLayout;
    Kopf->setSpacing(2);
    imgPatient = new QLabel(this);
    imgPatient->setObjectName(QStringLiteral("imgPatient"));
    imgPatient->setAlignment(Qt::AlignCenter);
    // hcbRechnungen is the address line that UpdateKopf fills and that Anschrift returns.
    hcbRechnungen = new QLabel(this);
    hcbRechnungen->setObjectName(QStringLiteral("hcbRechnungen"));
    hcbRechnungen->setFrameShape(QFrame::StyledPanel);
    hcbRechnungen->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Kopf->addWidget(imgPatient);
    Kopf->addWidget(hcbRechnungen, 1);
    Layout->addLayout(Kopf);

    tabsRechnungen = new QTabWidget(this);
    tabsRechnungen->setObjectName(QStringLiteral("tabsRechnungen"));
    Layout->addWidget(tabsRechnungen, 1);

    // --- tab "Rechnung" ---
    auto *Seite = new QWidget(tabsRechnungen);
    Seite->setObjectName(QStringLiteral("tbsRechnung"));
    auto *Grid = new QGridLayout(Seite);
    auto Label = [Seite](const char *Name, const QString &Text) {
        auto *L = new QLabel(Text, Seite);
        L->setObjectName(S(Name));
        return L;
    };
    // A generic lambda, so the same binding serves TKeloDBEdit and TKeloDBDateEdit: each bound
    // control reads and writes one named field of FRechnungen.
    auto Bind = [this](auto *E, const char *Name, const char *Field) {
        E->setObjectName(S(Name));
        E->SetDataSet(FRechnungen.get());
        E->SetDataField(S(Field));
        return E;
    };
    auto Edit = [Seite, Bind](const char *Name, const char *Field) { return Bind(new TKeloDBEdit(Seite), Name, Field); };
    // The dates are picked from a calendar or typed; an empty one stays empty.
    auto Datum = [Seite, Bind](const char *Name, const char *Field) {
        return Bind(new TKeloDBDateEdit(Seite), Name, Field);
    };
    edtRechnungsdatum = Datum("edtRechnungsdatum", "Rechnungsdatum");
    edtRechnungsnummer = Edit("edtRechnungsnummer", "Rechnungsnummer");
    edtZahlungsdatum = Datum("edtZahlungsdatum", "Zahlungsdatum");
    edtAnzahlung = Edit("edtAnzahlung", "Anzahlung");
    laGesamtbetragValue = new QLabel(Seite);
    laGesamtbetragValue->setObjectName(QStringLiteral("laGesamtbetragValue"));
    laRestbetrag = Label("laRestbetrag", QStringLiteral("&Restbetrag:"));
    laRestbetragValue = new QLabel(Seite);
    laRestbetragValue->setObjectName(QStringLiteral("laRestbetragValue"));
    cbxZahlungsart = new QComboBox(Seite);
    cbxZahlungsart->setObjectName(QStringLiteral("cbxZahlungsart"));
    // Editable, so a payment type outside the stored list can be typed in. Only textActivated (see
    // BindEvents) writes the text into the field.
    cbxZahlungsart->setEditable(true);
    if (TdmKeloOptions *Options = dmKeloOptions()) {
        QStringList Arten;
        Options->ReadOption(Arten, QStringLiteral("Zahlungsart"));
        cbxZahlungsart->addItems(Arten);
    }
    // The three arrays are read by the same index: field, editor name and label name of the first,
    // second and third reminder.
    const char *MahnFelder[3] = {"DatumErsteMahnung", "DatumZweiteMahnung", "DatumDritteMahnung"};
    const char *MahnNamen[3] = {"edtDatumErsteMahnung", "edtDatumZweiteMahnung", "edtDatumDritteMahnung"};
    const char *MahnLabel[3] = {"laErsteMahnung", "laZweiteMahnung", "laDritteMahnung"};
    for (int i = 0; i < 3; ++i) {
        edtMahnung[i] = Datum(MahnNamen[i], MahnFelder[i]);
        laMahnung[i] = Label(MahnLabel[i], QStringLiteral("&%1. Mahn.:").arg(i + 1));
        laMahnung[i]->setBuddy(edtMahnung[i]);
    }
    memNotiz = new TKeloDBMemo(Seite);
    memNotiz->setObjectName(QStringLiteral("memNotiz"));
    memNotiz->SetDataSet(FRechnungen.get());
    memNotiz->SetDataField(QStringLiteral("Notiz"));

    // Labels with a mnemonic lead to their field.
    auto Buddy = [](QLabel *L, QWidget *Field) {
        L->setBuddy(Field);
        return L;
    };
    laRestbetrag->setBuddy(edtAnzahlung);
    // What settles the invoice besides a payment: its cancellation.
    laStornostand = new QLabel(Seite);
    laStornostand->setObjectName(QStringLiteral("laStornostand"));
    laStornostand->setStyleSheet(QStringLiteral("font-weight: bold;"));
    // The order of FFelderLinks and FFelderRechts is the layout: in one column FelderAnordnen
    // interleaves their first three pairs. The last right pair has no label, so laStornostand
    // spans both columns of its side.
    FFelderLinks = {{Buddy(Label("laRechnungsdatum", QStringLiteral("Datu&m:")), edtRechnungsdatum), edtRechnungsdatum},
                    {Buddy(Label("laZahlungsdatum", QStringLiteral("&Zahl.-dat.:")), edtZahlungsdatum), edtZahlungsdatum},
                    {Label("laAnzahlung", QStringLiteral("Anzahlung:")), edtAnzahlung}};
    for (int i = 0; i < 3; ++i)
        FFelderLinks.append({laMahnung[i], edtMahnung[i]});
    FFelderRechts = {{Label("laRechnungsnummer", QStringLiteral("Nr.:")), edtRechnungsnummer},
                     {Label("laZahlungsart", QStringLiteral("Zahlungsart:")), cbxZahlungsart},
                     {Label("laGesamtbetrag", QStringLiteral("Rechnungsbetrag:")), laGesamtbetragValue},
                     {laRestbetrag, laRestbetragValue},
                     {nullptr, laStornostand}};
    FFelderGitter = Grid;
    // The event filter lets eventFilter choose between one and two field columns whenever the page
    // is resized or re-laid out.
    Seite->installEventFilter(this);
    FNotizLabel = Label("laNotiz", QStringLiteral("Notizen:"));
    auto *NavRechnung = new QHBoxLayout;
    // Index i means the same action in both navigators and in RAktion, PAktion and
    // UpdatePositionsnavigator's Aktiv: 0–3 move, 4 inserts, 5 deletes, 6 stores, 7 cancels.
    const char *Symbole[8] = {"|<", "<", ">", ">|", "+", "−", "✓", "✗"};
    const char *RNamen[8] = {"Erste Rechnung", "Vorherige Rechnung", "Nächste Rechnung", "Letzte Rechnung",
                             "Rechnung einfügen", "Rechnung löschen", "Bearbeitete Rechnung speichern",
                             "Bearbeitung der Rechnung abbrechen"};
    const char *PNamen[8] = {"Erste Rechnungsposition", "Vorherige Rechnungsposition", "Nächste Rechnungsposition",
                             "Letzte Rechnungsposition", "Rechnungsposition einfügen", "Rechnungsposition löschen",
                             "Bearbeitete Rechnungsposition speichern",
                             "Bearbeitung der Rechnungsposition abbrechen"};
    for (int i = 0; i < 8; ++i)
        FNavRechnung[i] = NavButton(Seite, NavRechnung, QStringLiteral("dbnRechnungen_%1").arg(i), S(Symbole[i]),
                                    QLatin1Char('|') + S(RNamen[i]));
    NavRechnung->addStretch();
    FNavRechnungZeile = NavRechnung;
    // Places the fields in two columns for a start; eventFilter decides again from the real width
    // once the page has a size.
    FelderAnordnen(true);
    tabsRechnungen->addTab(Seite, QStringLiteral("Rechnung"));

    // --- tab "Rechnungspositionen" ---
    auto *PosSeite = new QWidget(tabsRechnungen);
    PosSeite->setObjectName(QStringLiteral("tbsRechnungspositionen"));
    auto *PosLayout = new QVBoxLayout(PosSeite);
    laPositionenKopf = new QLabel(PosSeite);
    laPositionenKopf->setObjectName(QStringLiteral("laPositionenKopf"));
    PosLayout->addWidget(laPositionenKopf);
    tcKostenarten = new TKostenartenTabs(PosSeite);
    tcKostenarten->setObjectName(QStringLiteral("tcKostenarten"));
    // Without a data module the cost-type tabs stay empty, and OpenPositionen then never opens an
    // item list.
    if (FDaten)
        tcKostenarten->Build(*FDaten);
    PosLayout->addWidget(tcKostenarten);
    Positionen = new TPositionengitter(PosSeite);
    Positionen->setObjectName(QStringLiteral("Positionen"));
    Positionen->SetDatenModul(FDaten);
    Positionen->SetDataSet(FRechnungspositionen.get());
    // The invoice's own items are what this grid edits, and an empty text
    // clears a number or date here.
    Positionen->SetAbgerechneteSperren(false);
    Positionen->SetLeerLoescht(true);
    // Looks the patient up at call time, so a looked-up cost type gets the factor of whichever
    // patient is shown when the code is typed. Without a data module the factor is 0.
    Positionen->PatientFaktor = [this] { return FDaten ? FDaten->PatientAbrechnungsfaktor(FPatientenID) : 0.0; };
    PosLayout->addWidget(Positionen, 1);
    auto *Fuss = new QGridLayout;
    auto *laSumme = new QLabel(QStringLiteral("&Summe:"), PosSeite);
    laSumme->setObjectName(QStringLiteral("laSumme"));
    laSummeValue = new QLabel(PosSeite);
    laSummeValue->setObjectName(QStringLiteral("laSummeValue"));
    laSummeValue->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto *laMWSt = new QLabel(QStringLiteral("&MWSt.:"), PosSeite);
    laMWSt->setObjectName(QStringLiteral("laMWSt"));
    laMWStValue = new QLabel(PosSeite);
    laMWStValue->setObjectName(QStringLiteral("laMWStValue"));
    laMWStValue->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Both mnemonics lead to the grid, because the sum labels themselves cannot take focus.
    laSumme->setBuddy(Positionen);
    laMWSt->setBuddy(Positionen);
    Fuss->addWidget(laSumme, 0, 0);
    Fuss->addWidget(laSummeValue, 0, 1);
    Fuss->addWidget(laMWSt, 1, 0);
    Fuss->addWidget(laMWStValue, 1, 1);
    Fuss->setColumnStretch(0, 1);
    PosLayout->addLayout(Fuss);
    auto *NavPosition = new QHBoxLayout;
    for (int i = 0; i < 8; ++i)
        FNavPosition[i] = NavButton(PosSeite, NavPosition, QStringLiteral("dbnRechnungspositionen_%1").arg(i),
                                    S(Symbole[i]), QLatin1Char('|') + S(PNamen[i]));
    NavPosition->addStretch();
    PosLayout->addLayout(NavPosition);
    tabsRechnungen->addTab(PosSeite, QStringLiteral("Rechnungspositionen"));
    UpdateBilder();
    resize(560, 420);
}

// Hooks on both queries carry the rules of editing. Before-hooks refuse by throwing EAbort, which
// the navigator's Guard and Aendern catch. After-hooks refresh the cached state and tell other
// windows through WM_DATAMESSAGE, with FParam carrying the insert or change kind from BeforePost
// to AfterPost.
void TfmRechnungen::BindEvents()
{
    TADOQuery &R = *FRechnungen;
    TADOQuery &P = *FRechnungspositionen;

    // Any move, open or cancel of the invoice list goes through Gescrollt, so the cached ID,
    // number, date and lock always describe the row shown.
    R.AfterOpen = [this](TDataSet &) { Gescrollt(); };
    R.AfterScroll = [this](TDataSet &) { Gescrollt(); };
    R.AfterCancel = [this](TDataSet &) { Gescrollt(); };
    // A new invoice belongs to the shown patient and gets a free number unless one is set already,
    // plus an amount of 0. The cached state is reset: the row has no ID yet, so it is not locked,
    // and there is no loaded number for BeforePost to compare against. Its items are closed,
    // because an unsaved invoice has no items to show.
    R.AfterInsert = [this](TDataSet &D) {
        D.FieldByName(QStringLiteral("PatientenID"))->SetAsInteger(FPatientenID);
        if (D.FieldByName(QStringLiteral("Rechnungsnummer"))->IsNull() && FDaten)
            D.FieldByName(QStringLiteral("Rechnungsnummer"))->SetAsString(Rechnungsbuchung::FreieNummer(*FDaten));
        D.FieldByName(QStringLiteral("Betrag"))->SetAsFloat(0);
        FRechnungsID = 0;
        FGesperrt = false;
        FGeladeneNummer.clear();
        FGeladenesDatum = QVariant();
        FRechnungspositionen->Close();
        UpdateStates();
    };
    // Checks run in this order, and each one cancels the post through EAbort: a patient must be
    // set, then a fixed invoice must keep its loaded number and date, then the number must not
    // belong to another invoice.
    R.BeforePost = [this](TDataSet &D) {
        if (D.FieldByName(QStringLiteral("PatientenID"))->AsInteger() <= 0) {
            MessageDialog(LoadResourceText(34), mtError, mbOK, 0);
            throw EAbort();
        }
        const QString Nummer = D.FieldByName(QStringLiteral("Rechnungsnummer"))->AsString();
        // On insert the row has no ID yet. The check passes 0, which stands for the row's own ID,
        // so every stored invoice with this number counts as a clash.
        const int ID = D.State() == TDataSetState::dsInsert ? 0 : D.FieldByName(QStringLiteral("RechnungsID"))->AsInteger();
        if (Festgeschrieben()
            && (Nummer != FGeladeneNummer || D.FieldByName(QStringLiteral("Rechnungsdatum"))->Value() != FGeladenesDatum)) {
            GesperrtAbweisen();
            throw EAbort();
        }
        if (FDaten && Rechnungsbuchung::NummerVergeben(*FDaten, Nummer, ID)) {
            MessageDialog(Rechnungsbuchung::NummerVergebenText(Nummer), mtError, mbOK, 0);
            throw EAbort();
        }
        // The picker shows today for an empty date, and that is what a saved invoice gets.
        TField *Datum = D.FieldByName(QStringLiteral("Rechnungsdatum"));
        Datum->SetAsDate(Datum->IsNull() ? KeloDateTime::Today() : Datum->AsDate());
        // The kind of change is chosen here, while the state still says insert or edit; after the
        // post the state is browse and AfterPost could no longer tell the two apart.
        if (D.State() != TDataSetState::dsInsert)
            FillRechnungsData(FRechnungsData);
        FParam = D.State() == TDataSetState::dsInsert ? MakeWParam(MK_RECHNUNGSDATA, MA_INSERTED)
                                                      : MakeWParam(MK_RECHNUNGSDATA, MA_CHANGED);
    };
    R.AfterPost = [this](TDataSet &D) {
        // Read after the post, since only then does an inserted row have its RechnungsID.
        FRechnungsID = D.FieldByName(QStringLiteral("RechnungsID"))->AsInteger();
        FillRechnungsData(FRechnungsData);
        BroadcastMessage(WM_DATAMESSAGE, WPARAM(FParam), RecordParam(&FRechnungsData));
        Gescrollt();
    };
    // The row's data is captured before it disappears, because AfterDelete needs its RechnungsID
    // to release the items and to tell the other windows.
    R.BeforeDelete = [this](TDataSet &) {
        if (GesperrtAbweisen())
            throw EAbort();
        if (MessageDialog(LoadResourceText(20), mtConfirmation, mbOK | mbCancel, 0) != mrOk)
            throw EAbort();
        FillRechnungsData(FRechnungsData);
    };
    R.AfterDelete = [this](TDataSet &) {
        // The items of a deleted invoice are billed again later: they lose
        // the invoice, and only items that nothing else refers to go with it.
        if (FDaten)
            Rechnungsbuchung::PositionenFreigeben(*FDaten, FRechnungsData.RechnungsID);
        BroadcastMessage(WM_DATAMESSAGE, MakeWParam(MK_RECHNUNGSDATA, MA_DELETED), RecordParam(&FRechnungsData));
        Gescrollt();
    };

    // The first condition catches an invoice that is still being typed or not stored yet. It is
    // posted first, and if that fails or leaves it without an ID, the item insert is cancelled.
    // The lock check comes after, so the saved invoice is judged.
    P.BeforeInsert = [this](TDataSet &) {
        if (FRechnungen->State() != TDataSetState::dsBrowse || FRechnungsID <= 0) {
            // Inserting an item into an unsaved invoice stores the invoice first.
            if (!RechnungSpeichern() || FRechnungsID <= 0)
                throw EAbort();
        }
        if (GesperrtAbweisen())
            throw EAbort();
    };
    P.AfterInsert = [this](TDataSet &D) {
        D.FieldByName(QStringLiteral("RechnungsID"))->SetAsInteger(FRechnungsID);
        // The current cost-type entry, at least 1, the same default that PositionenSql uses for a
        // null entry, so the new item shows up in this tab's list after posting.
        D.FieldByName(QStringLiteral("KostenartengliederungsID"))->SetAsInteger(qMax(1, tcKostenarten->Current().ID));
        // FMwSt is the VAT rate of the tab's category, read in OpenPositionen when the list
        // opened.
        D.FieldByName(QStringLiteral("MwSt"))->SetAsFloat(FMwSt);
    };
    P.BeforeEdit = [this](TDataSet &) {
        if (GesperrtAbweisen())
            throw EAbort();
    };
    // RechnungsID is set again on every post, so each stored item belongs to the invoice shown,
    // whatever happened to the field while it was edited.
    P.BeforePost = [this](TDataSet &D) {
        if (Festgeschrieben()) {
            GesperrtAbweisen();
            throw EAbort();
        }
        D.FieldByName(QStringLiteral("RechnungsID"))->SetAsInteger(FRechnungsID);
        FParam = D.State() == TDataSetState::dsInsert ? MakeWParam(MK_RECHNUNGSPOSITIONSDATA, MA_INSERTED)
                                                      : MakeWParam(MK_RECHNUNGSPOSITIONSDATA, MA_CHANGED);
    };
    P.AfterPost = [this](TDataSet &D) {
        FillPositionsData(D, FRechnungspositionsData);
        // The invoice amount is recomputed before the broadcasts, so the invoice change that the
        // other windows hear about already carries the new sums.
        SummenSpeichern();
        BroadcastMessage(WM_DATAMESSAGE, WPARAM(FParam), RecordParam(&FRechnungspositionsData));
        BroadcastMessage(WM_DATAMESSAGE, MakeWParam(MK_RECHNUNGSDATA, MA_CHANGED), RecordParam(&FRechnungsData));
    };
    P.BeforeDelete = [this](TDataSet &D) {
        if (GesperrtAbweisen())
            throw EAbort();
        if (MessageDialog(LoadResourceText(21), mtConfirmation, mbOK | mbCancel, 0) != mrOk)
            throw EAbort();
        // Captured before the delete, because the deleted row's fields are gone by AfterDelete.
        FillPositionsData(D, FRechnungspositionsData);
    };
    P.AfterDelete = [this](TDataSet &) {
        SummenSpeichern();
        BroadcastMessage(WM_DATAMESSAGE, MakeWParam(MK_RECHNUNGSPOSITIONSDATA, MA_DELETED),
                         RecordParam(&FRechnungspositionsData));
        BroadcastMessage(WM_DATAMESSAGE, MakeWParam(MK_RECHNUNGSDATA, MA_CHANGED), RecordParam(&FRechnungsData));
    };

    // Changes to the invoice row update the controls at once; changes in the item list only update
    // the item navigator.
    connect(FRechnungen.get(), &TDataSet::recordChanged, this, [this] { UpdateStates(); });
    connect(FRechnungen.get(), &TDataSet::dataSetChanged, this, [this] { UpdateStates(); });
    connect(FRechnungspositionen.get(), &TDataSet::dataSetChanged, this, [this] { UpdatePositionsnavigator(); });

    // A pending item edit is stored before the list switches to another cost-type entry;
    // OpenPositionen would otherwise close the list over it.
    connect(tcKostenarten, &QTabBar::currentChanged, this, [this](int) {
        SaveSilently();
        OpenPositionen();
        UpdateStates();
    });
    // Index 1 is the items tab, index 0 the invoice tab, as added in BuildWidgets.
    connect(tabsRechnungen, &QTabWidget::currentChanged, this, [this](int Index) {
        BroadcastMessage(WM_DATAMESSAGE, MakeWParam(MK_NONE, MA_NOTIFY),
                         Index == 1 ? NC_INVOICEITEMPAGE : NC_INVOICEPAGE);
    });
    // Does nothing without a row. A row in browse mode is put into edit mode first, so choosing a
    // payment type counts as an unsaved change that the navigator or SaveSilently stores.
    connect(cbxZahlungsart, &QComboBox::textActivated, this, [this](const QString &Text) {
        if (!FRechnungen->Active() || FRechnungen->IsEmpty())
            return;
        if (FRechnungen->State() == TDataSetState::dsBrowse)
            FRechnungen->Edit();
        FRechnungen->FieldByName(QStringLiteral("Zahlungsart"))->SetAsString(Text);
    });

    connect(itmDruckenRechnung, &QAction::triggered, this, [this] { RechnungDrucken(); });
    connect(itmDruckenMahnung, &QAction::triggered, this, [this] { MahnungDrucken(); });
    connect(itmWordRechnung, &QAction::triggered, this, [this] { WordRechnung(); });
    connect(itmWordMahnung, &QAction::triggered, this, [this] { WordMahnung(); });
    connect(itmStorno, &QAction::triggered, this, [this] { Stornieren(); });

    // EAbort is dropped silently because the hook that threw it has already shown its message or
    // question; any other exception is shown as an error.
    auto Guard = [](const std::function<void()> &Action) {
        try {
            Action();
        } catch (const EAbort &) {
        } catch (const std::exception &Error) {
            MessageDialog(QString::fromUtf8(Error.what()), mtError, mbOK, 0);
        }
    };
    const std::function<void()> RAktion[8] = {
        [this] { FRechnungen->First(); },  [this] { FRechnungen->Prior(); },
        [this] { FRechnungen->Next(); },   [this] { FRechnungen->Last(); },
        [this] { NeueRechnung(); },        [this] { RechnungLoeschen(); },
        [this] { RechnungSpeichern(); },   [this] { FRechnungen->Cancel(); }};
    // Only the four moves (index 0–3) tell the host about the selection; inserting, deleting,
    // storing and cancelling leave it as it was.
    for (int i = 0; i < 8; ++i)
        connect(FNavRechnung[i], &QToolButton::clicked, this, [this, Guard, Aktion = RAktion[i], i] {
            Guard(Aktion);
            // The host's tree follows the invoice the navigator chose.
            if (i < 4)
                SendHostSelection();
        });
    // The moves rest on a closed list like the buttons that start them.
    const auto Gehe = [this](void (TDataSet::*Schritt)()) {
        return [this, Schritt] {
            if (FRechnungspositionen->Active())
                (FRechnungspositionen.get()->*Schritt)();
        };
    };
    const std::function<void()> PAktion[8] = {
        Gehe(&TDataSet::First),        Gehe(&TDataSet::Prior),       Gehe(&TDataSet::Next),
        Gehe(&TDataSet::Last),         [this] { NeuePosition(); },   [this] { PositionLoeschen(); },
        [this] { PositionSpeichern(); }, Gehe(&TDataSet::Cancel)};
    for (int i = 0; i < 8; ++i)
        connect(FNavPosition[i], &QToolButton::clicked, this, [Guard, Aktion = PAktion[i]] { Guard(Aktion); });
}

// --- selection ---------------------------------------------------------------------------------

void TfmRechnungen::SetPatient(int ID)
{
    // Pending edits are stored before the list is replaced. The ID is reset so that OpenRechnungen
    // does not look for the last patient's invoice; an ID of 0 or less closes the lists instead.
    SaveSilently();
    FPatientenID = ID;
    FRechnungsID = 0;
    if (ID > 0)
        OpenRechnungen();
    else
        CloseRechnungen();
    UpdateKopf();
}

void TfmRechnungen::SelectRechnung(int ID)
{
    if (ID <= 0) {
        CloseRechnungen();
        return;
    }
    // An invoice of another patient than the one shown brings its patient along.
    if (FDaten) {
        // If the invoice belongs to another patient than the one shown, the window switches to
        // that patient first, so the invoice can be found in the list.
        const int Patient = Rechnungsbuchung::PatientDerRechnung(*FDaten, ID);
        if (Patient > 0 && Patient != FPatientenID) {
            SaveSilently();
            FPatientenID = Patient;
            FRechnungsID = 0;
            OpenRechnungen();
            UpdateKopf();
        } else if (!FRechnungen->Active()) {
            OpenRechnungen();
        }
    }
    // Already shown: no new locate, and no reload of the items.
    if (ID == FRechnungsID && FRechnungen->Active())
        return;
    // If the invoice is not in the list, for example because the filter leaves it out, the lists
    // close rather than show another invoice.
    if (FRechnungen->Locate(QStringLiteral("RechnungsID"), ID)) {
        FRechnungsID = ID;
        Gescrollt();
    } else {
        CloseRechnungen();
    }
}

// Rebuilds and reopens the invoice list for the current patient and filter. While FOpening is set,
// the hooks on open and scroll skip Gescrollt, so it runs once, after the remembered invoice has
// been located, and not for the first row on the way.
void TfmRechnungen::OpenRechnungen()
{
    if (!FDaten || FPatientenID <= 0)
        return;
    FOpening = true;
    FRechnungen->Close();
    const QString &Bedingung = FFilterBedingung.Bedingung;
    // %1 gets the fixed condition text from Rechnungsfilter; a typed value only ever goes in as
    // the :Filterwert parameter.
    FRechnungen->SetSQL(Bedingung.isEmpty() ? S(RechnungenSql) : S(GefilterteRechnungenSql).arg(Bedingung));
    FRechnungen->ParamByName("PatientenID").SetValue(FPatientenID);
    // Only conditions that contain :Filterwert bind it; "Zahlungsdatum IS NULL" has no parameter.
    if (Bedingung.contains(QLatin1String(":Filterwert")))
        FRechnungen->ParamByName("Filterwert").SetValue(FFilterBedingung.Wert);
    FRechnungen->Open();
    FOpening = false;
    if (FRechnungsID > 0)
        FRechnungen->Locate(QStringLiteral("RechnungsID"), FRechnungsID);
    Gescrollt();
}

void TfmRechnungen::CloseRechnungen()
{
    SaveSilently();
    FRechnungspositionen->Close();
    FRechnungen->Close();
    FRechnungsID = 0;
    FGesperrt = false;
    // Back to the first tab, since the items tab is disabled once no invoice list is active.
    tabsRechnungen->setCurrentIndex(0);
    UpdateStates();
    UpdateSummen();
}

// The one place that reloads the cached state of the current invoice. A row being inserted counts
// as no row, so its ID stays 0. The number and date are kept as loaded, so BeforePost can tell
// whether a fixed invoice's number or date was changed.
void TfmRechnungen::Gescrollt()
{
    if (FOpening)
        return;
    const bool Da = FRechnungen->Active() && !FRechnungen->IsEmpty() && FRechnungen->State() != TDataSetState::dsInsert;
    FRechnungsID = Da ? FRechnungen->FieldByName(QStringLiteral("RechnungsID"))->AsInteger() : 0;
    FGeladeneNummer = Da ? FRechnungen->FieldByName(QStringLiteral("Rechnungsnummer"))->AsString() : QString();
    FGeladenesDatum = Da ? FRechnungen->FieldByName(QStringLiteral("Rechnungsdatum"))->Value() : QVariant();
    FGesperrt = Da && FDaten && Rechnungsbuchung::Gesperrt(*FDaten, dmKeloOptions(), FRechnungsID);
    FStornostand = Da && FDaten ? Rechnungsbuchung::Stornostand(FDaten->ADOCKeloDaten(), FRechnungsID)
                                : Rechnungsbuchung::TStornostand();
    // The reminder fees are read from the options on every scroll, so a change there shows at the
    // next move.
    FGebuehren = Mahngebuehren(dmKeloOptions());
    if (Da)
        FillRechnungsData(FRechnungsData);
    OpenPositionen();
    if (Da && cbxZahlungsart)
        cbxZahlungsart->setCurrentText(FRechnungen->FieldByName(QStringLiteral("Zahlungsart"))->AsString());
    UpdateStates();
}

// Closes and reopens the items of the current invoice and cost-type tab. CheckBrowseMode first
// settles a pending item edit before the close. The list opens only for a stored invoice, with a
// data module, on a tab whose entry has a category; otherwise it stays closed and the item
// navigator rests.
void TfmRechnungen::OpenPositionen()
{
    if (FRechnungspositionen->Active())
        FRechnungspositionen->CheckBrowseMode();
    FRechnungspositionen->Close();
    const TTabObject Tab = tcKostenarten->Current();
    FKategorieID = Tab.KategorieID;
    if (FRechnungsID > 0 && FDaten && FKategorieID > 0) {
        const TKostenartenkategorie Kategorie = LeseKostenartenkategorie(*FDaten, FKategorieID);
        FMwSt = Kategorie.MwSt;
        // The category is set before the list opens, so the grid's columns and titles match the
        // items it then reads. SetZiffern only stores the source; the codes are read when an
        // editor first asks.
        Positionen->SetKategorie(Kategorie);
        Positionen->SetZiffern([Daten = FDaten, Eintrag = Tab.ID] { return LeseZiffern(*Daten, Eintrag); });
        FRechnungspositionen->ParamByName("RechnungsID").SetValue(FRechnungsID);
        FRechnungspositionen->ParamByName("KostenartengliederungsID").SetValue(Tab.ID);
        FRechnungspositionen->Open();
    }
    UpdateSummen();
}

// --- states and sums ---------------------------------------------------------------------------

void TfmRechnungen::UpdateStates()
{
    if (!FRechnungen)
        return;
    const bool Aktiv = FRechnungen->Active();
    TMahnrechnung Rechnung;
    // A new invoice that is not stored yet counts as open too, so its fields can be filled in.
    Rechnung.Offen = Aktiv && (!FRechnungen->IsEmpty() || FRechnungen->State() == TDataSetState::dsInsert);
    Rechnung.Gesperrt = FGesperrt;
    if (Rechnung.Offen) {
        Rechnung.Rechnungsdatum = DateOf(*FRechnungen, "Rechnungsdatum");
        Rechnung.Zahlungsdatum = DateOf(*FRechnungen, "Zahlungsdatum");
        Rechnung.Mahnungen = {DateOf(*FRechnungen, "DatumErsteMahnung"), DateOf(*FRechnungen, "DatumZweiteMahnung"),
                              DateOf(*FRechnungen, "DatumDritteMahnung")};
        Rechnung.Storniert = FStornostand.Erledigt();
    }
    FZustand = Mahnzustand(Rechnung, KeloDateTime::Today());

    // A read-only edit in the button colour, an editable one in the window
    // colour: an edit paints its own background, so the colour goes into its palette.
    auto Setze = [this](TKeloDBEdit *Edit, bool Editierbar) {
        Edit->SetReadOnly(!Editierbar);
        QPalette Farben = palette();
        if (!Editierbar)
            Farben.setColor(QPalette::Base, Farben.color(QPalette::Button));
        Edit->setPalette(Farben);
    };
    Setze(edtRechnungsdatum, FZustand.RechnungsdatumEditierbar);
    Setze(edtZahlungsdatum, FZustand.ZahlungsdatumEditierbar);
    Setze(edtAnzahlung, FZustand.AnzahlungEditierbar);
    // The number stays editable only on an open, unlocked invoice without a payment date.
    Setze(edtRechnungsnummer, Rechnung.Offen && !FGesperrt && !Rechnung.Zahlungsdatum.isValid());
    for (int i = 0; i < 3; ++i) {
        Setze(edtMahnung[i], FZustand.MahnungEditierbar[size_t(i)]);
        laMahnung[i]->setStyleSheet(FZustand.MahnungRot[size_t(i)] ? QStringLiteral("color: red;") : QString());
    }
    // A cancellation's note names the invoice it cancels: that is its link.
    memNotiz->setEnabled(Rechnung.Offen && !FStornostand.Storno());
    laStornostand->setText(Rechnung.Offen ? FStornostand.Text() : QString());
    cbxZahlungsart->setEnabled(Rechnung.Offen);
    laRestbetrag->setVisible(FZustand.RestbetragSichtbar);
    laRestbetragValue->setVisible(FZustand.RestbetragSichtbar);
    // With no invoice list active, both tabs are disabled, the item grid included.
    tabsRechnungen->setEnabled(Aktiv);

    const bool HatPositionen = FRechnungspositionen->Active() && !FRechnungspositionen->IsEmpty();
    itmDruckenRechnung->setEnabled(HatPositionen);
    itmWordRechnung->setEnabled(HatPositionen);
    // The reminder entries take the resource text for the current stage, for example the text for
    // "2. Mahnung" at stage 2, and fall back to that plain text, or to "Mahnung" at stage 0, when
    // no resource text is found.
    const QString MahnText = FZustand.Mahnstufe > 0 && FDaten
                                 ? FDaten->ResourceText(QStringLiteral("%1. Mahnung").arg(FZustand.Mahnstufe))
                                 : QString();
    const QString Mahnung = MahnText.isEmpty() ? (FZustand.Mahnstufe > 0 ? QStringLiteral("%1. Mahnung").arg(FZustand.Mahnstufe)
                                                                          : QStringLiteral("Mahnung"))
                                               : MahnText;
    itmDruckenMahnung->setText(Mahnung);
    itmWordMahnung->setText(Mahnung);
    const bool Mahnbar = FZustand.Mahnstufe > 0 && FRechnungsID > 0;
    itmDruckenMahnung->setEnabled(Mahnbar);
    itmWordMahnung->setEnabled(Mahnbar);
    tbtnDrucken->setEnabled(itmDruckenRechnung->isEnabled() || Mahnbar);
    tbtnWord->setEnabled(itmWordRechnung->isEnabled() || Mahnbar);
    // Cancelling needs a stored invoice with items in the current cost-type tab that is not
    // already settled by a cancellation.
    itmStorno->setEnabled(FRechnungsID > 0 && HatPositionen && !FStornostand.Erledigt());

    // Amounts of the invoice row: sum and remainder in cents.
    if (Rechnung.Offen) {
        // All three amounts are turned into cents before anything is added or subtracted.
        const qint64 Betrag = Cent::FromAmount(FRechnungen->FieldByName(QStringLiteral("Betrag"))->AsFloat());
        const qint64 MwSt = Cent::FromAmount(FRechnungen->FieldByName(QStringLiteral("MwSt"))->AsFloat());
        const qint64 Anzahlung = Cent::FromAmount(FRechnungen->FieldByName(QStringLiteral("Anzahlung"))->AsFloat());
        laGesamtbetragValue->setText(Money(Betrag + MwSt));
        // Settled by the cancellation: nothing is left to pay. Otherwise the
        // reminder fees sent are owed with the invoice, as the reminder's
        // payment code and the receivables have it.
        const qint64 Gebuehren = FStornostand.Erledigt() ? 0 : FGebuehren.BisStufe(Rechnung.Mahnungen);
        // Betrag 100.00, MwSt 19.00, Anzahlung 50.00 and fees of 5.00 give 10000 + 1900 − 5000 +
        // 500 = 7400 cents, shown as 74.00 with "(mit Mahngebühren 5.00)". A settled invoice shows
        // 0.00 and no fees.
        const qint64 Rest = FStornostand.Erledigt() ? 0 : Betrag + MwSt - Anzahlung + Gebuehren;
        laRestbetragValue->setText(Gebuehren > 0
                                       ? QStringLiteral("%1 (mit Mahngebühren %2)").arg(Money(Rest), Money(Gebuehren))
                                       : Money(Rest));
    } else {
        laGesamtbetragValue->clear();
        laRestbetragValue->clear();
    }
    const QString Nummer = Rechnung.Offen ? FRechnungen->FieldByName(QStringLiteral("Rechnungsnummer"))->AsString() : QString();
    QStringList Vermerke;
    if (FGesperrt)
        Vermerke << QStringLiteral("gedruckt, gesperrt");
    if (FStornostand.Erledigt())
        Vermerke << FStornostand.Text();
    // The items tab repeats the invoice's date, number and payment date, with notes on the lock
    // and the cancellation in brackets.
    laPositionenKopf->setText(Rechnung.Offen ? QStringLiteral("Datum: %1   Nr.: %2   Zahl.-dat.: %3%4")
                                                   .arg(Rechnung.Rechnungsdatum.toString(QStringLiteral("dd.MM.yyyy")),
                                                        Nummer,
                                                        Rechnung.Zahlungsdatum.toString(QStringLiteral("dd.MM.yyyy")),
                                                        Vermerke.isEmpty()
                                                            ? QString()
                                                            : QStringLiteral("   (%1)").arg(Vermerke.join(QStringLiteral(", "))))
                                             : QString());
    UpdatePositionsnavigator();
}

// As a desktop data navigator: without an open item list (no invoice, a
// new invoice not yet stored, a catalogue entry without category) there is
// nothing to move to, add, save or cancel, and every button rests.
void TfmRechnungen::UpdatePositionsnavigator()
{
    const TDataSet &P = *FRechnungspositionen;
    const bool Offen = P.Active();
    const bool Zeilen = Offen && (!P.IsEmpty() || P.State() == TDataSetState::dsInsert);
    // Inserting also needs a category, because only a category gives the grid its columns. Store
    // and cancel are enabled whenever a changeable list is open, not only while a row is being
    // edited.
    const bool Aenderbar = FRechnungsID > 0 && !Festgeschrieben();
    const bool Aktiv[8] = {Zeilen, Zeilen, Zeilen, Zeilen, Aenderbar && FKategorieID > 0, Aenderbar && Zeilen,
                           Aenderbar && Offen, Aenderbar && Offen};
    for (int i = 0; i < 8; ++i)
        FNavPosition[i]->setEnabled(Aktiv[i]);
}

// Shows the subtotals of the current cost-type entry. Every item of the invoice is read afresh and
// grouped, so the footer matches the printed invoice and not just the rows loaded in the grid.
void TfmRechnungen::UpdateSummen()
{
    if (!FDaten || FRechnungsID <= 0 || !FRechnungspositionen->Active()) {
        laSummeValue->clear();
        laMWStValue->clear();
        return;
    }
    // The footer shows the entry's subtotals exactly as the printed invoice does.
    const int Eintrag = qMax(1, tcKostenarten->Current().ID);
    qint64 Netto = 0, MwSt = 0;
    // If no group matches the entry, the sums stay 0 and show as 0.00.
    for (const TRechnungsgruppe &G : Rechnungsgruppen(RechnungspositionenLesen(*FDaten, FRechnungsID)))
        if (G.KostenartengliederungsID == Eintrag) {
            Netto = G.NettoCent;
            MwSt = G.MwStCent;
        }
    laSummeValue->setText(Money(Netto));
    laMWStValue->setText(Money(MwSt));
    const bool MwStZeile = Positionen->MwStSichtbar();
    laMWStValue->setVisible(MwStZeile);
    // laMWSt is found by its object name, because BuildWidgets keeps it only in a local variable.
    if (QWidget *Label = findChild<QLabel *>(QStringLiteral("laMWSt")))
        Label->setVisible(MwStZeile);
}

void TfmRechnungen::SummenSpeichern()
{
    if (!FDaten || FRechnungsID <= 0)
        return;
    RechnungsbetragSpeichern(*FDaten, FRechnungsID);
    // The stored sums come back into the invoice row; what is being typed
    // into the invoice is stored first, never dropped by the reload. The item
    // list stays as it is: this runs inside its own post and delete.
    SaveSilently();
    // If the invoice row could not be stored, a requery would drop what was typed into it, so only
    // the footer is updated.
    if (FRechnungen->State() != TDataSetState::dsBrowse) {
        UpdateSummen();
        return;
    }
    // FOpening keeps Gescrollt from running during the requery: it would reopen the item list, and
    // this code runs inside that list's own post or delete.
    FOpening = true;
    FRechnungen->Requery();
    FRechnungen->Locate(QStringLiteral("RechnungsID"), FRechnungsID);
    FOpening = false;
    FillRechnungsData(FRechnungsData);
    UpdateSummen();
    UpdateStates();
}

QString TfmRechnungen::Summentext() const
{
    return laSummeValue->text();
}

QString TfmRechnungen::MwSttext() const
{
    return laMWStValue->text();
}

QString TfmRechnungen::Restbetragtext() const
{
    // Empty while the remainder is hidden, so a letter or print gets no remainder that the window
    // does not show.
    return laRestbetragValue->isVisibleTo(const_cast<TfmRechnungen *>(this)) ? laRestbetragValue->text() : QString();
}

QString TfmRechnungen::Gesamtbetragtext() const
{
    return laGesamtbetragValue->text();
}

QString TfmRechnungen::Anschrift() const
{
    return hcbRechnungen->text();
}

// Sizes the header from the scaled image size (19 before scaling) plus the label's frame, then
// sets the patient's icon and the icon size of the print and Word buttons.
void TfmRechnungen::UpdateBilder()
{
    // The header is one row of the current image size, the patient's image in front.
    const TBilderModule *Bilder = BilderModule();
    const int Hoehe = Bilder ? Bilder->Scaled(19) : 19;
    hcbRechnungen->setFixedHeight(Hoehe + 2 * hcbRechnungen->frameWidth());
    imgPatient->setFixedSize(Hoehe, Hoehe + 2 * hcbRechnungen->frameWidth());
    // With no patient the index is −1, and the image shows an empty pixmap.
    const int Bild = Bilder && FPatientenID > 0
                         ? Bilder->PatientImageIndex(TBilderModule::PatientBaseImage(Kopf().Geschlecht), FPatientenID,
                                                     IDTyp::Patient)
                         : -1;
    const int Kante = Bilder ? Bilder->Scaled(16) : 16;
    imgPatient->setPixmap(Bild >= 0 ? Bilder->PatientImages().Icon(Bild).pixmap(Kante, Kante) : QPixmap());
    const QSize Symbol(Kante, Kante);
    tbtnDrucken->setIconSize(Symbol);
    tbtnWord->setIconSize(Symbol);
}

void TfmRechnungen::DoFloated()
{
    // Torn off, the window says whose invoices it shows.
    if (FDaten && FPatientenID > 0)
        setWindowTitle(QStringLiteral("%1: %2").arg(BaseCaption(), Kopf().Name));
}

// Caches the patient's header row and reads it again only when the patient ID differs from the
// cached one. Without a data module, or for no patient, the row keeps the ID and has empty fields.
const TPatientKopf &TfmRechnungen::Kopf()
{
    if (FKopf.PatientenID != FPatientenID)
        FKopf = FDaten && FPatientenID > 0 ? FDaten->PatientKopf(FPatientenID) : TPatientKopf{FPatientenID, {}, {}, {}};
    return FKopf;
}

void TfmRechnungen::UpdateKopf()
{
    // A change of the patient (here or at another workstation) comes here:
    // the row is read afresh.
    FKopf = TPatientKopf{-1, {}, {}, {}};
    const QString Text = Kopf().Anschrift;
    // A text of blanks only shows nothing. Otherwise the address lines are joined: two lines A and
    // B, split by \r\n or by \n, become "A, B".
    hcbRechnungen->setText(Text.simplified().isEmpty() ? QString() : Text.trimmed().replace(QStringLiteral("\r\n"), QStringLiteral(", ")).replace(QLatin1Char('\n'), QStringLiteral(", ")));
    if (Floating())
        DoFloated();
    UpdateBilder();
}

// Leaves Data as it was when there is no row. ImageIndex is 8 for a paid or settled invoice and 7
// otherwise.
void TfmRechnungen::FillRechnungsData(TRechnungsData &Data) const
{
    TADOQuery &R = *FRechnungen;
    if (!R.Active() || R.IsEmpty())
        return;
    Data.RechnungsID = R.FieldByName(QStringLiteral("RechnungsID"))->AsInteger();
    Data.PatientenID = R.FieldByName(QStringLiteral("PatientenID"))->AsInteger();
    Data.Rechnungsnummer = R.FieldByName(QStringLiteral("Rechnungsnummer"))->AsString();
    Data.Rechnungsdatum = DateOf(R, "Rechnungsdatum");
    Data.Zahlungsdatum = DateOf(R, "Zahlungsdatum");
    Data.Betrag = R.FieldByName(QStringLiteral("Betrag"))->AsFloat();
    Data.MWSt = float(R.FieldByName(QStringLiteral("MwSt"))->AsFloat());
    Data.ImageIndex = Data.Zahlungsdatum.isValid() || FStornostand.Erledigt() ? 8 : 7;
}

// Reads the given dataset, not the grid's current row, so BeforeDelete and AfterPost both fill the
// record from the row they act on. Betrag is taken as a Value, so a null amount stays null.
void TfmRechnungen::FillPositionsData(TDataSet &P, TRechnungspositionsData &Data) const
{
    auto Int = [&P](const char *Name) { return P.FieldByName(S(Name))->AsInteger(); };
    Data.PositionsID = Int("PositionsID");
    Data.RechnungsID = Int("RechnungsID");
    Data.BefragungsID = Int("BefragungsID");
    Data.BehandlungsID = Int("BehandlungsID");
    Data.EinzelterminID = Int("EinzelterminID");
    Data.PatientenID = Int("PatientenID");
    Data.Datum = P.FieldByName(QStringLiteral("Datum"))->AsDateTime();
    Data.Verweis = P.FieldByName(QStringLiteral("Verweis"))->AsString();
    Data.Beschreibung = P.FieldByName(QStringLiteral("Beschreibung"))->AsString();
    Data.Faktor = P.FieldByName(QStringLiteral("Faktor"))->AsFloat();
    Data.Einheit = P.FieldByName(QStringLiteral("Einheit"))->AsString();
    Data.Betrag = P.FieldByName(QStringLiteral("Betrag"))->Value();
    Data.MWSt = P.FieldByName(QStringLiteral("MwSt"))->AsFloat();
}

// --- editing -----------------------------------------------------------------------------------

bool TfmRechnungen::NeueRechnung()
{
    if (FPatientenID <= 0 || !FRechnungen->Active())
        return false;
    try {
        FRechnungen->Insert();
        return true;
    } catch (const EAbort &) {
        return false;
    }
}

bool TfmRechnungen::Aendern(const std::function<void()> &Aenderung)
{
    // A change the lock of a printed invoice refuses offers the cancellation
    // instead; any other refusal is shown and the list stays as it was.
    try {
        Aenderung();
        return true;
    } catch (const EAbort &) {
        // This does nothing unless GesperrtAbweisen set FStornoGewuenscht, and it clears the flag,
        // so the timer it also started finds nothing left to do.
        StornoNachholen();
        return false;
    } catch (const std::exception &Error) {
        MessageDialog(QString::fromUtf8(Error.what()), mtError, mbOK, 0);
        return false;
    }
}

// True also when nothing is pending: callers such as NeuePosition only need a stored invoice.
bool TfmRechnungen::RechnungSpeichern()
{
    if (!FRechnungen->Active())
        return false;
    if (FRechnungen->State() == TDataSetState::dsBrowse)
        return true;
    return Aendern([this] { FRechnungen->Post(); });
}

bool TfmRechnungen::RechnungLoeschen()
{
    if (!FRechnungen->Active() || FRechnungen->IsEmpty())
        return false;
    return Aendern([this] {
        // A new invoice that was never stored is cancelled instead of deleted, so no confirmation
        // and no broadcast follow.
        if (FRechnungen->State() == TDataSetState::dsInsert)
            FRechnungen->Cancel();
        else
            FRechnungen->Delete();
    });
}

// Opens the item list first if it is closed, which first stores the invoice. If the entry has no
// category, the list stays closed and nothing is inserted.
bool TfmRechnungen::NeuePosition()
{
    if (!FRechnungspositionen->Active()) {
        if (!RechnungSpeichern() || FRechnungsID <= 0)
            return false;
        // A catalogue entry without category has no item list to add to.
        if (!Aendern([this] { OpenPositionen(); }) || !FRechnungspositionen->Active())
            return false;
    }
    if (!Aendern([this] { FRechnungspositionen->Insert(); }))
        return false;
    // The code the user types next belongs into the new row.
    Positionen->BearbeiteAktuelleZeile();
    return true;
}

bool TfmRechnungen::PositionSpeichern()
{
    // Nothing to store counts as success, a closed list included.
    if (!FRechnungspositionen->Active() || FRechnungspositionen->State() == TDataSetState::dsBrowse)
        return true;
    return Aendern([this] { FRechnungspositionen->Post(); });
}

bool TfmRechnungen::PositionLoeschen()
{
    if (!FRechnungspositionen->Active() || FRechnungspositionen->IsEmpty())
        return false;
    return Aendern([this] { FRechnungspositionen->Delete(); });
}

// True whenever the change must be refused, with a message or a question already shown. A settled
// invoice is refused before the lock is checked. False only when the invoice is neither settled
// nor locked.
bool TfmRechnungen::GesperrtAbweisen()
{
    if (FStornostand.Erledigt()) {
        // A cancellation mirrors the invoice it cancels; changing either
        // would part them. And a cancellation is never offered twice.
        MessageDialog(QStringLiteral("Die Rechnung %1 ist %2. Ihre Positionen, Beträge, ihr Datum und ihre Nummer "
                                     "bleiben unverändert, und sie kann weder gelöscht noch noch einmal storniert "
                                     "werden.")
                          .arg(FGeladeneNummer.trimmed(), FStornostand.Text()),
                      mtInformation, mbOK, 0);
        return true;
    }
    if (!FGesperrt)
        return false;
    const QString Nummer = FGeladeneNummer;
    if (MessageDialog(Rechnungsbuchung::GesperrtFrage(Nummer), mtConfirmation, mbYes | mbNo, 0) == mrYes) {
        // The refusal runs inside an operation of the lists; the cancellation
        // reopens them, so it comes once that operation has ended: at the end
        // of the window's own action, else from the event loop.
        FStornoGewuenscht = true;
        // The delay of 0 runs the cancellation from the event loop after the current dataset
        // operation, unless Aendern has already run it.
        QTimer::singleShot(0, this, [this] { StornoNachholen(); });
    }
    return true;
}

void TfmRechnungen::StornoNachholen()
{
    if (!FStornoGewuenscht)
        return;
    // The flag is cleared before cancelling, so of the two callers (Aendern and the timer) only
    // the first one cancels.
    FStornoGewuenscht = false;
    // The question was the lock's offer of a cancellation.
    Stornieren(false);
}

// Returns the ID of the new cancellation, or 0 when nothing was booked. Fragen is false when the
// lock's question was already answered with yes.
int TfmRechnungen::Stornieren(bool Fragen)
{
    if (!FDaten || FRechnungsID <= 0)
        return 0;
    if (FStornostand.Erledigt()) {
        MessageDialog(Rechnungsbuchung::NichtStornierbarText(FGeladeneNummer, FStornostand), mtInformation, mbOK, 0);
        return 0;
    }
    if (Fragen
        && MessageDialog(Rechnungsbuchung::StornoFrage(FGeladeneNummer), mtConfirmation, mbYes | mbNo, 0) != mrYes)
        return 0;
    // What was refused on the locked invoice is dropped: the cancellation
    // replaces it.
    if (FGesperrt) {
        if (FRechnungspositionen->Active() && FRechnungspositionen->State() != TDataSetState::dsBrowse)
            FRechnungspositionen->Cancel();
        if (FRechnungen->Active() && FRechnungen->State() != TDataSetState::dsBrowse)
            FRechnungen->Cancel();
    }
    SaveSilently();
    QString Fehler;
    const int Storno = Rechnungsbuchung::Stornieren(*FDaten, FRechnungsID, KeloDateTime::Today(), Fehler);
    if (Storno <= 0) {
        MessageDialog(Fehler, mtError, mbOK, 0);
        return 0;
    }
    // The cancelled invoice is settled now: the other windows hear of it
    // as of a change, then of the new cancellation.
    OpenRechnungen();
    FillRechnungsData(FRechnungsData);
    BroadcastMessage(WM_DATAMESSAGE, MakeWParam(MK_RECHNUNGSDATA, MA_CHANGED), RecordParam(&FRechnungsData));
    FRechnungsID = Storno;
    OpenRechnungen();
    FillRechnungsData(FRechnungsData);
    BroadcastMessage(WM_DATAMESSAGE, MakeWParam(MK_RECHNUNGSDATA, MA_INSERTED), RecordParam(&FRechnungsData));
    SendHostSelection();
    return Storno;
}

// Tries to leave editing on both lists, the items first, and catches everything so that closing,
// switching and printing go on. Returns false if either list stayed in editing. Posting an item
// can reload the invoice row through SummenSpeichern, which is one reason the items go first.
bool TfmRechnungen::SaveSilently()
{
    bool Ok = true;
    try {
        if (FRechnungspositionen && FRechnungspositionen->Active()
            && FRechnungspositionen->State() != TDataSetState::dsBrowse)
            FRechnungspositionen->CheckBrowseMode();
    } catch (...) {
        Ok = false;
    }
    try {
        if (FRechnungen && FRechnungen->Active() && FRechnungen->State() != TDataSetState::dsBrowse)
            FRechnungen->CheckBrowseMode();
    } catch (...) {
        Ok = false;
    }
    return Ok;
}

void TfmRechnungen::SendHostSelection()
{
    // Sends the current ID, which is 0 when no invoice is selected.
    if (THostForm *Host = HostForm())
        SendMessage(Host, WM_HOSTMESSAGE, MakeWParam(MK_RECHNUNG, MA_SHOW), FRechnungsID);
}

// --- printing and letters ----------------------------------------------------------------------

void TfmRechnungen::RechnungDrucken()
{
    // Printing does not start if a pending edit could not be stored, so the print never shows a
    // state that differs from the database.
    if (FRechnungsID <= 0 || !SaveSilently())
        return;
    TdmBerichte *Berichte = dmBerichte();
    if (!Berichte)
        return;
    // The buttons stay disabled during printing; Gescrollt's UpdateStates enables them again
    // afterwards.
    itmDruckenRechnung->setEnabled(false);
    tbtnDrucken->setEnabled(false);
    Berichte->ExecuteRechnung(FRechnungsID);
    // Printing may have locked the invoice.
    Gescrollt();
}

void TfmRechnungen::MahnungDrucken()
{
    if (FRechnungsID <= 0 || FZustand.Mahnstufe <= 0 || !SaveSilently())
        return;
    TdmBerichte *Berichte = dmBerichte();
    if (!Berichte)
        return;
    itmDruckenMahnung->setEnabled(false);
    tbtnDrucken->setEnabled(false);
    // Prints the reminder of the stage that Mahnzustand computed, the same stage that the menu
    // entry names.
    Berichte->ExecuteMahnung(FRechnungsID, FZustand.Mahnstufe);
    Gescrollt();
}

void TfmRechnungen::WordRechnung()
{
    WordMerge(0);
}

void TfmRechnungen::WordMahnung()
{
    if (FZustand.Mahnstufe > 0)
        WordMerge(FZustand.Mahnstufe);
}

// Stufe 0 makes the invoice letter. For reminder stage n the option "Mahnung" + n + "MSWord" picks
// the main document; an empty path ends here. One data row follows, built from four queries in
// this order: Praxis, Sonstiges, Patient, Rechnung.
void TfmRechnungen::WordMerge(int Stufe)
{
    if (!FDaten || FRechnungsID <= 0 || !SaveSilently())
        return;
    if (Stufe <= 0) {
        // The invoice with its position lists.
        Rechnungsbrief::Rechnung(this, *FDaten, FPatientenID, FRechnungsID);
        return;
    }
    const QString Option = QStringLiteral("Mahnung%1MSWord").arg(Stufe);
    const QString Hauptdokument = Patientenbriefe::MainDocument(this, Option);
    if (Hauptdokument.isEmpty())
        return;
    QStringList Kopf, Werte;
    // A query the data module does not have is skipped, so its columns are missing from both the
    // header and the row, and the two lists stay the same length.
    auto Quelle = [&](const QString &Name, int Modus, const char *Param, int ID) {
        TADOQuery *Query = FDaten->Query(Name);
        if (!Query)
            return;
        Query->Close();
        if (Param)
            Query->ParamByName(Param).SetValue(ID);
        Query->Open();
        Kopf << Briefdatenquelle::FieldNames(*Query, Modus, Name);
        Werte << Briefdatenquelle::FieldValues(*Query, Modus);
        Query->Close();
    };
    Quelle(QStringLiteral("Praxis"), 0, nullptr, 0);
    Quelle(QStringLiteral("Sonstiges"), 0, nullptr, 0);
    Quelle(QStringLiteral("Patient"), 1, "PatientenID", FPatientenID);
    Quelle(QStringLiteral("Rechnung"), 1, "RechnungsID", FRechnungsID);
    const QString Datei = Briefdatenquelle::SourceDocumentPath(Hauptdokument);
    QString Fehler;
    if (!Briefdatenquelle::Write(Datei, Kopf, {Werte}, &Fehler)) {
        MessageDialog(QStringLiteral("Die Datenquelle „%1“ kann nicht geschrieben werden: %2").arg(Datei, Fehler),
                      mtError, mbOK, 0);
        return;
    }
    Patientenbriefe::Merge(Hauptdokument);
}

// --- messages ----------------------------------------------------------------------------------

void TfmRechnungen::DoShowObject(TMessage &Message)
{
    const int Key = MessageKey(Message.WParam);
    if (Key == MK_PATIENT) {
        SetPatient(int(Message.LParam));
    } else if (Key == MK_RECHNUNG) {
        SelectRechnung(int(Message.LParam));
    } else if (Key == MK_ABRECHNUNGSTEXT) {
        const auto *Data = ParamRecord<TTextData>(Message.LParam);
        // A message without a text record clears the filter: an empty text gives the unfiltered
        // list.
        SetFilter(Data ? Data->Text : QString());
    }
}

void TfmRechnungen::SetFilter(const QString &Text)
{
    // The same text again does nothing, so repeated messages cause no reload.
    if (Text == FFilter)
        return;
    const TRechnungsfilter Neu = Rechnungsfilter(Text);
    // An unknown filter is logged and ignored; the previous filter stays in force.
    if (!Neu.Bekannt) {
        qWarning("Rechnungen: unbekannter Filter \"%s\" wird nicht angewandt", qUtf8Printable(Text));
        return;
    }
    FFilter = Text;
    FFilterBedingung = Neu;
    // A closed list keeps the new filter and uses it at its next open.
    if (FRechnungen->Active()) {
        SaveSilently();
        OpenRechnungen();
    }
}

void TfmRechnungen::DoNotify(TMessage &Message)
{
    // Only notifications (key MK_NONE) are handled here; each LParam value below has its own
    // reaction.
    if (MessageKey(Message.WParam) != MK_NONE)
        return;
    if (Message.LParam == NC_DISPLAYCHANGED) {
        UpdateBilder();
        return;
    }
    if (Message.LParam == NC_DATARELOADED) {
        // The header row is kept between patient changes; changes missed
        // while the server was out of reach show now.
        UpdateKopf();
        return;
    }
    if (Message.LParam != NC_TEXTSAPPLIED)
        return;
    // The catalogue entries may have new captions: the tabs are built again
    // and the items of the current entry read anew.
    SaveSilently();
    if (FDaten)
        tcKostenarten->Build(*FDaten);
    if (FRechnungen->Active())
        OpenPositionen();
}

void TfmRechnungen::DoDeleted(TMessage &Message)
{
    const int Key = MessageKey(Message.WParam);
    if (Key == MK_PATIENTENDATA) {
        const auto *Data = ParamRecord<TPatientenData>(Message.LParam);
        if (Data && Data->PatientenID == FPatientenID && FPatientenID > 0) {
            // The patient is gone, so a pending edit is cancelled rather than stored; the
            // SaveSilently in CloseRechnungen then finds nothing to store.
            if (FRechnungen->Active() && FRechnungen->State() != TDataSetState::dsBrowse)
                FRechnungen->Cancel();
            FPatientenID = 0;
            CloseRechnungen();
            UpdateKopf();
        }
    } else if (Key == MK_RECHNUNGSDATA && FRechnungen->Active()) {
        // An invoice deleted elsewhere, or by this window's own broadcast, reloads the list.
        OpenRechnungen();
    }
}

void TfmRechnungen::DoInserted(TMessage &Message)
{
    if (MessageKey(Message.WParam) == MK_RECHNUNGSDATA && FRechnungen->Active())
        OpenRechnungen();
}

void TfmRechnungen::DoChanged(TMessage &Message)
{
    const int Key = MessageKey(Message.WParam);
    // Only in browse mode: a refresh during editing would drop what is being typed.
    if (Key == MK_RECHNUNGSDATA && FRechnungen->Active() && FRechnungen->State() == TDataSetState::dsBrowse)
        RefreshData();
    else if (Key == MK_PATIENTENDATA)
        UpdateKopf();
}

// Requeries the invoice list in place and stays on the current invoice. FOpening keeps the hooks
// from running Gescrollt for the rows passed on the way, so it runs once at the end.
void TfmRechnungen::RefreshData()
{
    if (!FRechnungen->Active() || FRechnungen->State() != TDataSetState::dsBrowse)
        return;
    const int ID = FRechnungsID;
    FOpening = true;
    FRechnungen->Requery();
    FOpening = false;
    if (ID > 0)
        FRechnungen->Locate(QStringLiteral("RechnungsID"), ID);
    Gescrollt();
}

// With Breit, the left pairs fill columns 0–1 and the right pairs columns 2–3, with three gaps;
// otherwise all pairs share columns 0–1 and one gap. For example, left labels 60 and fields 100,
// right labels 80 and fields 120, and a gap of 6 give 60 + 100 + 80 + 120 + 18 = 378, plus the
// margins, unless the navigator row asks more.
int TfmRechnungen::Spaltenbreite(bool Breit) const
{
    // Widest label and narrowest field per column; in one column the right
    // pairs stand under the left ones.
    int Spalten[4] = {0, 0, 0, 0};
    const auto Messen = [&Spalten](const QList<TFeldPaar> &Paare, int Erste) {
        for (const TFeldPaar &Paar : Paare) {
            if (!Paar.Label)
                continue;  // a field over both columns asks no width of its own
            Spalten[Erste] = std::max({Spalten[Erste], Paar.Label->sizeHint().width(), Paar.Label->minimumWidth()});
            Spalten[Erste + 1] =
                std::max({Spalten[Erste + 1], Paar.Feld->minimumSizeHint().width(), Paar.Feld->minimumWidth()});
        }
    };
    Messen(FFelderLinks, 0);
    Messen(FFelderRechts, Breit ? 2 : 0);
    if (!Breit && FNotizLabel)
        Spalten[0] = std::max(Spalten[0], FNotizLabel->sizeHint().width());
    const QMargins Rand = FFelderGitter->contentsMargins();
    int Abstand = FFelderGitter->horizontalSpacing();
    // A negative spacing means the layout uses the style's spacing, so that value is measured
    // instead.
    if (Abstand < 0)
        Abstand = style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing);
    Abstand = std::max(Abstand, 0);
    const int Felder = Spalten[0] + Spalten[1] + Spalten[2] + Spalten[3] + (Breit ? 3 : 1) * Abstand;
    const int Navigator = FNavRechnungZeile ? FNavRechnungZeile->minimumSize().width() : 0;
    return std::max(Felder, Navigator) + Rand.left() + Rand.right();
}

int TfmRechnungen::BreiteZweispaltig() const { return Spaltenbreite(true); }

// The narrowest width the window can take: the one-column field width plus the frame around the
// page, or more if the page or the rest of the window asks more.
int TfmRechnungen::MindestBreite() const
{
    if (!FFelderGitter)
        return 0;
    const QWidget *Seite = FFelderGitter->parentWidget();
    // What the form puts around the page: its tab frame and its margins.
    const int Rahmen = std::max(0, width() - Seite->width());
    // Laid out in one column already, the layout's own minimum is exact.
    const int Seitenbreite = FFelderBreit == false ? Seite->minimumSizeHint().width() : 0;
    // The other page and the tool row may ask more than the fields.
    return std::max({Spaltenbreite(false) + Rahmen, Seitenbreite + Rahmen, minimumSizeHint().width()});
}

// Moves the existing field widgets to new grid cells. Removing an item deletes only its layout
// item, not its widget. The navigator row is a layout and is not deleted, because it is added
// again below. Old row stretches are reset, since the notes row moves.
void TfmRechnungen::FelderAnordnen(bool Breit)
{
    QGridLayout *Grid = FFelderGitter;
    if (!Grid || FFelderBreit == Breit)
        return;
    FFelderBreit = Breit;
    // Only the places change: the widgets and the navigator row stay.
    while (QLayoutItem *Item = Grid->takeAt(0))
        if (!Item->layout())
            delete Item;
    for (int Zeile = 0; Zeile < Grid->rowCount(); ++Zeile)
        Grid->setRowStretch(Zeile, 0);
    const auto Setzen = [Grid](const TFeldPaar &Paar, int Zeile, int Spalte) {
        if (Paar.Label) {
            Grid->addWidget(Paar.Label, Zeile, Spalte);
            Grid->addWidget(Paar.Feld, Zeile, Spalte + 1);
        } else {
            Grid->addWidget(Paar.Feld, Zeile, Spalte, 1, 2);
        }
    };
    // In two columns there are six left pairs (three plus three reminders) and five right pairs,
    // so the notes go in row 6 and the navigator in row 7. In one column the order is L0, R0, L1,
    // R1, L2, R2, the two remaining right pairs, then the three reminders, which puts the notes in
    // row 11.
    int Zeile = 0;
    if (Breit) {
        for (int i = 0; i < FFelderLinks.size(); ++i)
            Setzen(FFelderLinks[i], i, 0);
        for (int i = 0; i < FFelderRechts.size(); ++i)
            Setzen(FFelderRechts[i], i, 2);
        Zeile = int(std::max(FFelderLinks.size(), FFelderRechts.size()));
    } else {
        // One column: each right field after its left neighbour, the
        // reminders at the end.
        const int Paare = 3;
        for (int i = 0; i < Paare; ++i) {
            Setzen(FFelderLinks[i], Zeile++, 0);
            Setzen(FFelderRechts[i], Zeile++, 0);
        }
        for (int i = Paare; i < FFelderRechts.size(); ++i)
            Setzen(FFelderRechts[i], Zeile++, 0);
        for (int i = Paare; i < FFelderLinks.size(); ++i)
            Setzen(FFelderLinks[i], Zeile++, 0);
    }
    const int Spalten = Breit ? 4 : 2;
    Grid->addWidget(FNotizLabel, Zeile, 0, Qt::AlignTop);
    Grid->addWidget(memNotiz, Zeile, 1, 1, Spalten - 1);
    // The notes row takes all the extra height.
    Grid->setRowStretch(Zeile, 1);
    Grid->addLayout(FNavRechnungZeile, Zeile + 1, 0, 1, Spalten);
}

bool TfmRechnungen::eventFilter(QObject *Watched, QEvent *Event)
{
    if (FFelderGitter && Watched == FFelderGitter->parentWidget()
        && (Event->type() == QEvent::Resize || Event->type() == QEvent::LayoutRequest)) {
        auto *Seite = static_cast<QWidget *>(Watched);
        // Outwards the page asks only the room of one column, so that two
        // columns never widen the window beyond what the area gives it.
        Seite->setMinimumWidth(Spaltenbreite(false));
        // Two columns as soon as the page is at least as wide as they need; narrower, one column.
        // The minimum set above keeps the page from forcing a wider window.
        FelderAnordnen(Seite->width() >= BreiteZweispaltig());
    }
    return TDockForm::eventFilter(Watched, Event);
}

void TfmRechnungen::closeEvent(QCloseEvent *Event)
{
    // Pending edits are stored before the window closes, the same as when it is destroyed.
    SaveSilently();
    TDockForm::closeEvent(Event);
}
