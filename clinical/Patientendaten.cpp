/*
 * The patient record window: a dock form that shows one patient row at a time from a query keyed
 * by patient ID. The row appears on four tabbed pages of data-bound fields, with bars to step
 * through patients, insert, save, cancel and delete, and to write a letter, a mail or a data
 * export. ZeigePatient is the central path: it posts pending edits, reopens the query for one ID,
 * and RowShown then brings the gender buttons, birth-date picker, status labels and caption in
 * line; the data set's After callbacks also reach RowShown. Edits and deletions become a
 * TPatientenData record in FillPatientenData, which Broadcast sends to the other windows, and host
 * and window messages come back through the Do handlers. FPatientenID holds the key shown, with -1
 * making the next ZeigePatient reload, and FAnzahl caches the patient count, with -1 meaning it
 * must be read again.
 */
#include "clinical/Patientendaten.h"
#include "clinical/Werkzeugfluss.h"

#include "clinical/Briefdatenquelle.h"
#include "clinical/Datenauskunft.h"
#include "report/ReportExecution.h"
#include "clinical/PatientenAbfragen.h"
#include "core/ADODaten.h"
#include "core/ADOQuery.h"
#include "core/Benutzer.h"
#include "core/DatabaseError.h"
#include "core/DatenHelfer.h"
#include "core/KeloOptions.h"
#include "core/MessageDialog.h"
#include "core/Zugriffsprotokoll.h"
#include "framework/Bilder.h"
#include "framework/KeloDatum.h"
#include "framework/KeloDBCtrls.h"
#include "framework/KeloMail.h"
#include "framework/KeloReiterkuerzung.h"
#include "framework/KeloZeilenfluss.h"
#include "framework/OptionControls.h"

#include <QAction>
#include <QScopeGuard>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFormLayout>
#include <QFrame>
#include <QPointer>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include <optional>

namespace {

// Maps the data set's state to the word in the status label; any state other than edit, insert or
// browse, such as a closed query, reads "Inaktiv".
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

namespace {

// A page of the record: as wide as its fields need with room for the scroll
// bar, and only a few rows high, the rest scrolls.
class TSeitenRollbereich : public QScrollArea
{
public:
    using QScrollArea::QScrollArea;

    // Width is the page's own minimum plus the vertical scroll bar's extent and both frame edges,
    // so no field is cut when the bar appears; height is the page's need capped at five text
    // lines. Example: a page needing 300 by 400, a 16-pixel bar, no frame and an 18-pixel font
    // height asks for 316 by 90.
    QSize minimumSizeHint() const override
    {
        const QWidget *Seite = widget();
        // Before a page is set, the plain scroll area's hint applies.
        if (!Seite)
            return QScrollArea::minimumSizeHint();
        const QSize Bedarf = Seite->minimumSizeHint();
        const int Rollbalken = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
        const int Zeilen = 5 * fontMetrics().height();
        return {Bedarf.width() + Rollbalken + 2 * frameWidth(), std::min(Bedarf.height(), Zeilen) + 2 * frameWidth()};
    }
};

// The two gender buttons beside their label. The form keeps a field beside
// its label while the pair is up to its spacing too wide and then squeezes
// the field by as much, which cut "männlich": the row asks for that much
// more, so that it moves under its label first.
class TGeschlechtZeile : public QWidget
{
public:
    using QWidget::QWidget;

    // Adds the parent form's horizontal spacing to the row's own minimum width; a negative spacing
    // adds nothing, and without a form layout on the parent the plain hint is returned.
    QSize minimumSizeHint() const override
    {
        QSize Bedarf = QWidget::minimumSizeHint();
        if (const auto *Form = parentWidget() ? qobject_cast<QFormLayout *>(parentWidget()->layout()) : nullptr)
            Bedarf.rwidth() += std::max(0, Form->horizontalSpacing());
        return Bedarf;
    }
};

// The record's pages: never narrower than their tabs in short form. Beside
// the patient tree the record would otherwise keep only the width of its
// fields and cut its tabs to "Ansc…" while the tree had room to spare.
class TAktenReiter : public QTabWidget
{
public:
    using QTabWidget::QTabWidget;

    // Stores the shortening helper and asks the layout to read the hint again, since the minimum
    // width now depends on it.
    void SetKuerzung(TReiterKuerzung *Kuerzung)
    {
        FKuerzung = Kuerzung;
        updateGeometry();
    }

    QSize minimumSizeHint() const override
    {
        QSize Basis = QTabWidget::minimumSizeHint();
        if (FKuerzung) {
            // The row starts inside the pages' frame.
            const int Rahmen = 2 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
            // Example: short tabs 180 wide and a 1-pixel frame give a minimum of at least 182,
            // whatever the pages themselves need.
            Basis.setWidth(std::max(Basis.width(), FKuerzung->KurzeBreite() + Rahmen));
        }
        return Basis;
    }

private:
    // A QPointer, so a destroyed helper reads as null and the hint falls back to the tab widget's
    // own.
    QPointer<TReiterKuerzung> FKuerzung;
};

} // namespace

// Builds the query and the lookups on the main connection, the bars, the pages and the data set's
// callbacks; the query is not opened here, so the window starts with no row until ZeigePatient or
// ZeigeErsten loads one.
TfmPatientendaten::TfmPatientendaten(QWidget *Owner, THostPageControl *DockHost, QWidget *ControlPanel)
    : TDockForm(Owner, QStringLiteral("Patientendaten"), DockHost, ControlPanel)
{
    setObjectName(QStringLiteral("fmPatientendaten"));
    TADODatenModule *Daten = ADODatenModule();
    // Without a data module both get no connection, and Einfuegen and ZeigePatient then never open
    // the query.
    FPatienten = std::make_unique<TADOQuery>(Daten ? &Daten->ADOCKeloDaten() : nullptr);
    FPatienten->setObjectName(QStringLiteral("Patienten"));
    FPatienten->SetSQL(PatientendatenSql());
    FAbfragen = std::make_unique<TPatientenAbfragen>(Daten ? &Daten->ADOCKeloDaten() : nullptr);

    auto *Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    // The letters, the navigator and the record's state each a bar of their
    // own: in a narrow record pane they wrap to a second row, every tool in
    // sight, instead of the navigator's last buttons going behind "»".
    auto *LeisteZeile = new TWerkzeugfluss;
    LeisteZeile->setContentsMargins(0, 0, 4, 0);
    dcbPatientendaten = TWerkzeugfluss::NeueLeiste(this, QStringLiteral("dcbPatientendaten"));
    dcbNavigator = TWerkzeugfluss::NeueLeiste(this, QStringLiteral("dcbNavigator"));
    LeisteZeile->addWidget(dcbPatientendaten);
    LeisteZeile->addWidget(dcbNavigator);
    Layout->addLayout(LeisteZeile);
    auto *Reiter = new TAktenReiter(this);
    tabsPatientendaten = Reiter;
    tabsPatientendaten->setObjectName(QStringLiteral("tabsPatientendaten"));
    tabsPatientendaten->setToolTip(QStringLiteral("Register zu Patientendaten"));
    Layout->addWidget(tabsPatientendaten, 1);
    // Must run before the button connections and the binding loops below: it creates rbmaennlich,
    // rbweiblich, FEdits and FMemos.
    BuildPages();
    // Every page's tab in sight without scroll arrows: in a pane too narrow
    // for the whole captions, short ones, and the tree beside the record
    // keeps the room of a usual name.
    Reiter->SetKuerzung(new TReiterKuerzung(Reiter->tabBar(), {{QStringLiteral("Krankenkasse"), QStringLiteral("Kasse")},
                                                               {QStringLiteral("Sonstiges"), QStringLiteral("Sonst.")}}));

    QToolBar *Leiste = dcbPatientendaten;
    // Adds to whichever bar Leiste points at when called; Leiste is captured by reference, so
    // switching it to dcbNavigator further down puts the later tools on the navigator bar.
    auto AddTool = [this, &Leiste](const QString &Name, const QString &Text, const QString &Hint, auto Slot) {
        QAction *A = Leiste->addAction(Text);
        A->setObjectName(Name);
        A->setToolTip(Hint);
        connect(A, &QAction::triggered, this, Slot);
        return A;
    };
    tbtnWord = AddTool(QStringLiteral("tbtnWord"), QStringLiteral("Brief"), QStringLiteral("Mit MS Word veröffentlichen"),
                       &TfmPatientendaten::tbtnWordClick);
    tbtnemail = AddTool(QStringLiteral("tbtnemail"), QStringLiteral("E-Mail"),
                        QStringLiteral("Mit e-mail veröffentlichen"), &TfmPatientendaten::tbtnemailClick);
    tbtnDatenauskunft = AddTool(QStringLiteral("tbtnDatenauskunft"), QStringLiteral("Auskunft"),
                                QStringLiteral("Datenauskunft nach Art. 15 DSGVO als PDF und JSON speichern"),
                                &TfmPatientendaten::tbtnDatenauskunftClick);
    Leiste = dcbNavigator;
    // Makes a slot that steps in the captured direction.
    auto Move = [this](TPatientenSchritt Schritt) { return [this, Schritt] { Gehe(Schritt); }; };
    AddTool(QStringLiteral("btnErster"), QStringLiteral("|<"), QStringLiteral("Erster Patient"),
            Move(TPatientenSchritt::Erster));
    AddTool(QStringLiteral("btnVorheriger"), QStringLiteral("<"), QStringLiteral("Vorheriger Patient"),
            Move(TPatientenSchritt::Vorheriger));
    AddTool(QStringLiteral("btnNaechster"), QStringLiteral(">"), QStringLiteral("Nächster Patient"),
            Move(TPatientenSchritt::Naechster));
    AddTool(QStringLiteral("btnLetzter"), QStringLiteral(">|"), QStringLiteral("Letzter Patient"),
            Move(TPatientenSchritt::Letzter));
    AddTool(QStringLiteral("btnEinfuegen"), QStringLiteral("+"), QStringLiteral("Patient einfügen"),
            [this] { Einfuegen(); });
    AddTool(QStringLiteral("btnSpeichern"), QStringLiteral("✓"), QStringLiteral("Bearbeiteten Patienten speichern"),
            [this] { Speichern(); });
    AddTool(QStringLiteral("btnAbbrechen"), QStringLiteral("✗"), QStringLiteral("Bearbeitung des Patienten abbrechen"),
            [this] { Abbrechen(); });
    AddTool(QStringLiteral("btnLoeschen"), QStringLiteral("−"), QStringLiteral("Patient löschen"),
            [this] { Loeschen(); });
    // The count and the record's state beside the bars, not on them, so
    // that they never go behind a bar's "»".
    auto *Stand = new QWidget(this);
    Stand->setObjectName(QStringLiteral("pnlPatientenStand"));
    auto *StandZeile = new QHBoxLayout(Stand);
    StandZeile->setContentsMargins(4, 0, 0, 0);
    laRecordCount = new QLabel(this);
    laRecordCount->setObjectName(QStringLiteral("laRecordCount"));
    laRecordCount->setToolTip(QStringLiteral("Anzahl der Patienten"));
    auto *Trenner = new QFrame(this);
    Trenner->setFrameShape(QFrame::VLine);
    Trenner->setFrameShadow(QFrame::Sunken);
    laHint = new QLabel(this);
    laHint->setObjectName(QStringLiteral("laHint"));
    laHint->setToolTip(QStringLiteral("Status des Patienten"));
    StandZeile->addWidget(laRecordCount);
    StandZeile->addWidget(Trenner);
    StandZeile->addWidget(laHint);
    LeisteZeile->addWidget(Stand);

    // A blank surname stops the post with EAbort; answering Cancel sets FVerwerfen, which
    // Speichern reads to discard the edit, while OK leaves the row in editing. Otherwise the
    // record is captured before the post, while the state still tells an insert from a change, so
    // that AfterPost can send the matching message.
    FPatienten->BeforePost = [this](TDataSet &Data) {
        if (Data.FieldByName(QStringLiteral("Nachname"))->AsString().trimmed().isEmpty()) {
            FVerwerfen = MessageDialog(LoadResourceText(33), mtError, mbOK | mbCancel, 0) == mrCancel;
            throw EAbort();
        }
        FillPatientenData(Data.State() == TDataSetState::dsInsert ? MakeWParam(MK_PATIENTENDATA, MA_INSERTED)
                                                                  : MakeWParam(MK_PATIENTENDATA, MA_CHANGED));
    };
    FPatienten->AfterPost = [this](TDataSet &Data) {
        // An insert makes the cached count stale.
        if (FParam == MakeWParam(MK_PATIENTENDATA, MA_INSERTED))
            FAnzahl = -1;
        // A new row's key exists only after the post, so an ID of 0 captured before it is read
        // from the stored row.
        if (FPatientenData.PatientenID == 0)
            FPatientenData.PatientenID = Data.FieldByName(QStringLiteral("PatientenID"))->AsInteger();
        FPatientenID = FPatientenData.PatientenID;
        Broadcast();
    };
    FPatienten->AfterScroll = [this](TDataSet &) { RowShown(); };
    FPatienten->AfterInsert = [this](TDataSet &) { RowShown(); };
    // The fields show the stored values again, so the other windows are sent them with MA_SHOW,
    // undoing names broadcast while typing.
    FPatienten->AfterCancel = [this](TDataSet &) {
        RowShown();
        FillPatientenData(MakeWParam(MK_PATIENTENDATA, MA_SHOW));
        Broadcast();
    };
    connect(FPatienten.get(), &TDataSet::recordChanged, this, &TfmPatientendaten::FieldChanged);
    connect(FPatienten.get(), &TDataSet::dataSetChanged, this, &TfmPatientendaten::UpdateStatus);
    // A click opens the row for editing and writes 0 for this button; it is ignored while the
    // button is locked, without an open query or without a row. FieldChanged then updates the
    // status and passes the new gender on to the trees.
    connect(rbmaennlich, &QRadioButton::clicked, this, [this] {
        if (Locked(rbmaennlich) || !FPatienten->Active() || FPatienten->IsEmpty())
            return;
        if (FPatienten->State() == TDataSetState::dsBrowse)
            FPatienten->Edit();
        FPatienten->FieldByName(QStringLiteral("Geschlecht"))->SetAsInteger(0);
        FieldChanged();
    });
    // Same as the other button, writing 1.
    connect(rbweiblich, &QRadioButton::clicked, this, [this] {
        if (Locked(rbweiblich) || !FPatienten->Active() || FPatienten->IsEmpty())
            return;
        if (FPatienten->State() == TDataSetState::dsBrowse)
            FPatienten->Edit();
        FPatienten->FieldByName(QStringLiteral("Geschlecht"))->SetAsInteger(1);
        FieldChanged();
    });
    // Binds every edit and memo to the query; the column of each was set by SetDataField in
    // BuildPages.
    for (TKeloDBEdit *Edit : FEdits)
        Edit->SetDataSet(FPatienten.get());
    for (TKeloDBMemo *Memo : FMemos)
        Memo->SetDataSet(FPatienten.get());
    // The query is still closed here, so the gender buttons, the picker and the edits come up
    // disabled and the count empty.
    RowShown();
    ApplyImages();
    FinishCreation();
}

// Does nothing without an image module; also runs again from DoNotify when the display changes.
void TfmPatientendaten::ApplyImages()
{
    TBilderModule *Bilder = BilderModule();
    if (!Bilder)
        return;
    Bilder->SetComponents(this, 8);
    // The count label's minimum width scales with magnification: 26 pixels at 1.0, 39 at 1.5.
    laRecordCount->setMinimumWidth(qRound(26 * Bilder->Magnification()));
}

// Docked, the window keeps its base caption; floating, the title is the base caption and the row's
// surname and first name joined with ": ", the name part empty when there is no row.
void TfmPatientendaten::UpdateCaption()
{
    // Calls that arrive while FPatienten does not exist do nothing.
    if (!FPatienten)
        return;
    if (!Floating()) {
        if (!BaseCaption().isEmpty() && windowTitle() != BaseCaption())
            RestoreCaption();
        return;
    }
    QString Name;
    if (FPatienten->Active() && !FPatienten->IsEmpty())
        Name = JoinNames(FPatienten->FieldByName(QStringLiteral("Nachname"))->AsString(),
                         FPatienten->FieldByName(QStringLiteral("Vorname"))->AsString());
    setWindowTitle(JoinNames(BaseCaption(), Name, QStringLiteral(": ")));
}

void TfmPatientendaten::DoFloated()
{
    UpdateCaption();
}

bool TfmPatientendaten::event(QEvent *Event)
{
    // Docked back, the page tab shows the plain caption again.
    if (Event->type() == QEvent::ParentChange)
        UpdateCaption();
    return TDockForm::event(Event);
}

void TfmPatientendaten::DoNotify(TMessage &Message)
{
    // Only a display-change notice with no message key re-applies the images.
    if (MessageKey(Message.WParam) == MK_NONE && Message.LParam == NC_DISPLAYCHANGED)
        ApplyImages();
}

// Any exception from the final post is swallowed so the window still goes. The edits and memos are
// unbound because FPatienten, a member, is destroyed right after this body, while the child
// widgets live on until the QWidget base deletes them.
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

// Creates a data-bound edit bound to Column, or to a column named as the field when Column is
// empty, and adds it as a row "Label:" to the page's form layout, which must be a QFormLayout as
// NewPage gives. With an OptionKey the edit becomes the line edit of an editable combo whose lines
// come from that option. The edit joins FEdits for binding and the combo FPickLists for enabling.
TKeloDBEdit *TfmPatientendaten::Feld(QWidget *Page, const QString &Name, const QString &Label, const QString &Column,
                                     const char *OptionKey)
{
    auto *Edit = new TKeloDBEdit(Page);
    Edit->setObjectName(Name);
    Edit->SetDataField(Column.isEmpty() ? Name : Column);
    QWidget *Control = Edit;
    if (OptionKey) {
        // A pick list: free text, with the lines of the option to choose from.
        auto *Auswahl = new QComboBox(Page);
        Auswahl->setObjectName(QStringLiteral("cmb") + Name);
        Auswahl->setEditable(true);
        // Typed text is not added to the list of lines.
        Auswahl->setInsertPolicy(QComboBox::NoInsert);
        // As wide as the row gives, not as the longest line of the option:
        // that would widen the page past a small window.
        Auswahl->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        Auswahl->setMinimumContentsLength(8);
        Auswahl->setLineEdit(Edit);
        if (TdmKeloOptions *Optionen = dmKeloOptions())
            ReadOption(*Optionen, Auswahl, QString::fromLatin1(OptionKey));
        // Choosing a line only changes the edit's text; the data link must be told so that the row
        // goes into editing and the record takes the value at once.
        connect(Auswahl, &QComboBox::activated, this, [Edit] {
            // A chosen line counts as typed.
            Edit->setModified(true);
            Edit->DataLink().Modified();
            Edit->DataLink().UpdateRecord();
        });
        FPickLists << Auswahl;
        Control = Auswahl;
    }
    static_cast<QFormLayout *>(Page->layout())->addRow(Label + QLatin1Char(':'), Control);
    FEdits << Edit;
    return Edit;
}

// Builds the four pages in tab order; within each page the order of calls is the order of the
// rows.
void TfmPatientendaten::BuildPages()
{
    auto NewPage = [this](const QString &Name, const QString &Caption, int Index) {
        // In a low window at a large display size a page scrolls up and
        // down; it is never narrower than its fields need.
        auto *Rollbereich = new TSeitenRollbereich(tabsPatientendaten);
        // Drops the "pnl" prefix: "pnlKontakt" becomes "sbxKontakt".
        Rollbereich->setObjectName(QStringLiteral("sbx") + Name.mid(3));
        Rollbereich->setFrameShape(QFrame::NoFrame);
        Rollbereich->setWidgetResizable(true);
        // The page never scrolls sideways; its width comes from the scroll area's minimumSizeHint.
        Rollbereich->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        Rollbereich->setFocusPolicy(Qt::NoFocus);
        auto *Page = new QWidget(Rollbereich);
        Page->setObjectName(Name);
        // The tab index goes into the top byte of "Tag": page 2 carries 2 << 24, which is
        // 33554432.
        Page->setProperty("Tag", Index << 24);
        // A field that has no room beside its label stands below it.
        (new QFormLayout(Page))->setRowWrapPolicy(QFormLayout::WrapLongRows);
        Rollbereich->setWidget(Page);
        tabsPatientendaten->addTab(Rollbereich, Caption);
        return Page;
    };
    QWidget *Anschrift = NewPage(QStringLiteral("pnlAnschrift"), QStringLiteral("Anschrift"), 0);
    auto *Geschlecht = new TGeschlechtZeile(Anschrift);
    auto *GLayout = new QHBoxLayout(Geschlecht);
    GLayout->setContentsMargins(0, 0, 0, 0);
    rbmaennlich = new QRadioButton(QStringLiteral("&männlich"), Geschlecht);
    rbmaennlich->setObjectName(QStringLiteral("rbmaennlich"));
    rbweiblich = new QRadioButton(QStringLiteral("&weiblich"), Geschlecht);
    rbweiblich->setObjectName(QStringLiteral("rbweiblich"));
    // A radio button has no minimum of its own: squeezed, it cut its text.
    for (QRadioButton *Knopf : {rbmaennlich, rbweiblich})
        Knopf->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    GLayout->addWidget(rbmaennlich);
    GLayout->addWidget(rbweiblich);
    GLayout->addStretch();
    // Added before the address fields, so gender is the first row of the page.
    static_cast<QFormLayout *>(Anschrift->layout())->addRow(QStringLiteral("Geschlecht:"), Geschlecht);
    // The address fields in the order of the page; those with a text number
    // are offered to the search dialog.
    struct TAnschriftFeld
    {
        const char *Name;
        const char *Label;
        int SearchText;         // 0: not searchable
        const char *OptionKey;  // a pick list's lines, or none
    };
    // Each entry is a column name, its label, a text number for the search dialog and an option
    // key for a pick list.
    static constexpr TAnschriftFeld AnschriftFelder[] = {
        {"Anrede", "Anrede", 0, "PatientendatenAnrede"}, {"Vorname", "Vorname", 115, nullptr},
        {"Zweitname", "Zweitname", 0, nullptr},         {"Nachname", "Nachname", 64, nullptr},
        {"Geburtsdatum", "Geburtsdatum", 37, nullptr},  {"Strasse", "Straße", 95, nullptr},
        {"Postleitzahl", "Postleitzahl", 77, nullptr},  {"Wohnort", "Wohnort", 116, nullptr},
        {"Adresszusatz", "Adresszusatz", 1, nullptr},   {"Bundesland", "Bundesland", 14, nullptr},
        {"Land", "Land", 44, nullptr},
    };
    for (const TAnschriftFeld &F : AnschriftFelder) {
        // An empty column means the column is named as the field; labels are read as UTF-8 because
        // of "Straße".
        TKeloDBEdit *Edit = Feld(Anschrift, QString::fromLatin1(F.Name), QString::fromUtf8(F.Label), QString(), F.OptionKey);
        // The text with that number labels the edit in the search dialog, on the first tab.
        if (F.SearchText)
            AddSearchItem(LoadResourceText(F.SearchText), Edit, tabsPatientendaten, 0);
        // Must follow straight after the field's own row, since the picker takes the last row of
        // the form.
        if (qstrcmp(F.Name, "Geburtsdatum") == 0)
            AddGeburtsdatumPicker(Anschrift, Edit);
    }

    QWidget *Kontakt = NewPage(QStringLiteral("pnlKontakt"), QStringLiteral("Kontakt"), 1);
    Feld(Kontakt, QStringLiteral("TelefonPrivat"), QStringLiteral("Telefon privat"));
    Feld(Kontakt, QStringLiteral("TelefonGeschaeftlich"), QStringLiteral("Telefon geschäftlich"));
    Feld(Kontakt, QStringLiteral("TelefonMobil"), QStringLiteral("Telefon mobil"));
    Feld(Kontakt, QStringLiteral("TelefaxPrivat"), QStringLiteral("Telefax privat"));
    Feld(Kontakt, QStringLiteral("TelefaxGeschaeftlich"), QStringLiteral("Telefax geschäftlich"));
    // Bound to emailAdresse, which UpdateStatus and tbtnemailClick read to enable and address the
    // mail.
    Feld(Kontakt, QStringLiteral("email"), QStringLiteral("E-Mail"), QStringLiteral("emailAdresse"));
    Feld(Kontakt, QStringLiteral("Briefanrede"), QStringLiteral("Briefanrede"));

    QWidget *Kasse = NewPage(QStringLiteral("pnlKrankenkasse"), QStringLiteral("Krankenkasse"), 2);
    Feld(Kasse, QStringLiteral("Krankenkasse"), QStringLiteral("Krankenkasse"), QString(), "Krankenkasse");
    Feld(Kasse, QStringLiteral("Versicherungsgruppe"), QStringLiteral("Versicherungsgruppe"),
         QStringLiteral("KrankenkasseVersGruppe"), "Versicherungsgruppe");
    Feld(Kasse, QStringLiteral("Versicherungsnummer"), QStringLiteral("Versicherungsnummer"),
         QStringLiteral("KrankenkasseVersNr"));
    Feld(Kasse, QStringLiteral("KrankenkasseTextfeld1"), QStringLiteral("Textfeld 1"), QString(),
         "PatientendatenKrankenkasseTextfeld1");
    Feld(Kasse, QStringLiteral("KrankenkasseTextfeld2"), QStringLiteral("Textfeld 2"), QString(),
         "PatientendatenKrankenkasseTextfeld2");
    // The memos are bound through FMemos but are not in FEdits, so UpdateStatus never enables or
    // disables them.
    auto *KNotizen = new TKeloDBMemo(Kasse);
    KNotizen->setObjectName(QStringLiteral("KrankenkasseNotizen"));
    KNotizen->SetDataField(QStringLiteral("KrankenkasseNotizen"));
    static_cast<QFormLayout *>(Kasse->layout())->addRow(QStringLiteral("Notizen:"), KNotizen);
    FMemos << KNotizen;
    Feld(Kasse, QStringLiteral("Abrechnungsfaktor"), QStringLiteral("Abrechnungsfaktor"));

    QWidget *Sonstiges = NewPage(QStringLiteral("pnlSonstiges"), QStringLiteral("Sonstiges"), 3);
    static constexpr const char *SonstigesOptionen[] = {
        "PatientendatenSonstigesTextfeld1", "PatientendatenSonstigesTextfeld2", "PatientendatenSonstigesTextfeld3",
        "PatientendatenSonstigesTextfeld4"};
    for (int I = 1; I <= 4; ++I)
        Feld(Sonstiges, QStringLiteral("SonstigesTextfeld%1").arg(I), QStringLiteral("Textfeld %1").arg(I), QString(),
             SonstigesOptionen[I - 1]);
    auto *SNotizen = new TKeloDBMemo(Sonstiges);
    SNotizen->setObjectName(QStringLiteral("SonstigesNotizen"));
    SNotizen->SetDataField(QStringLiteral("SonstigesNotizen"));
    static_cast<QFormLayout *>(Sonstiges->layout())->addRow(QStringLiteral("Notizen:"), SNotizen);
    FMemos << SNotizen;
}

// Precondition: Edit's row is the last row of the page's form. The edit leaves the form, moves
// into a container laid out by TZeilenfluss beside the picker, and the container takes the field
// side of the same row while the label stays.
void TfmPatientendaten::AddGeburtsdatumPicker(QWidget *Page, TKeloDBEdit *Edit)
{
    // The edit and the picker share the row of the field.
    auto *Layout = static_cast<QFormLayout *>(Page->layout());
    const int Row = Layout->rowCount() - 1;
    auto *Zeile = new QWidget(Page);
    auto *ZeileLayout = new TZeilenfluss(Zeile);
    Layout->removeWidget(Edit);
    Edit->setParent(Zeile);
    ZeileLayout->addWidget(Edit);
    dtpGeburtsdatum = new TKeloDateEdit(Zeile);
    dtpGeburtsdatum->setObjectName(QStringLiteral("dtpGeburtsdatum"));
    // Dates before 1 January 1800 are refused, and the year rule keeps years out of the future.
    dtpGeburtsdatum->setMinimumDate(QDate(1800, 1, 1));
    dtpGeburtsdatum->setYearRule(KeloDateTime::TYearRule::NotInFuture);
    ZeileLayout->addWidget(dtpGeburtsdatum);
    DatumGanzZeigen(Edit);
    DatumGanzZeigen(dtpGeburtsdatum);
    Layout->setWidget(Row, QFormLayout::FieldRole, Zeile);
    connect(dtpGeburtsdatum, &TKeloDateEdit::dateChanged, this, &TfmPatientendaten::dtpGeburtsdatumChange);
}

// Ignored while locked by ShowGeburtsdatum, and without an open query or a row.
void TfmPatientendaten::dtpGeburtsdatumChange(const QDate &Datum)
{
    if (Locked(dtpGeburtsdatum) || !FPatienten->Active() || FPatienten->IsEmpty())
        return;
    if (FPatienten->State() == TDataSetState::dsBrowse) {
        try {
            // A refused edit leaves the field unchanged.
            FPatienten->Edit();
        } catch (const EAbort &) {
            return;
        }
    }
    // The date part only: a birth date has no time.
    FPatienten->FieldByName(QStringLiteral("Geburtsdatum"))->SetAsDateTime(QDateTime(Datum, QTime(0, 0)));
}

// The picker follows the field: with no row or a null date it shows today's date, and it is
// disabled without a row. It is locked while set, so that the setDate does not write back through
// dtpGeburtsdatumChange.
void TfmPatientendaten::ShowGeburtsdatum()
{
    if (!dtpGeburtsdatum)
        return;
    TField *Feld = FPatienten->Active() && !FPatienten->IsEmpty() ? FPatienten->FieldByName(QStringLiteral("Geburtsdatum"))
                                                                 : nullptr;
    const QDate Datum = Feld && !Feld->IsNull() ? Feld->AsDateTime().date() : QDate::currentDate();
    Lock(dtpGeburtsdatum);
    dtpGeburtsdatum->setDate(Datum);
    dtpGeburtsdatum->setEnabled(Feld != nullptr);
    Unlock(dtpGeburtsdatum);
}

// Asking for the ID already shown on an open query does nothing. A pending edit is posted first;
// if that post is refused with EAbort, for example over a blank surname, the current patient
// stays.
void TfmPatientendaten::ZeigePatient(int ID)
{
    if (ID == FPatientenID && FPatienten->Active())
        return;
    if (FPatienten->Active() && FPatienten->State() != TDataSetState::dsBrowse) {
        try {
            FPatienten->Post();
        } catch (const EAbort &) {
            return;
        } catch (const ERowDeleted &) {
            // The way to the chosen patient stays open.
            AnderswoGeloescht();
        }
    }
    {
        // The fields hear of the next row only: emptied and disabled for the
        // closed query in between, each would be laid out and painted twice.
        FPatienten->DisableControls();
        const auto Anzeigen = qScopeGuard([this] { FPatienten->EnableControls(); });
        FPatienten->Close();
        FPatientenID = ID;
        // An ID of 0 or below, no connection, or no row for the ID all leave the query closed,
        // which shows an empty, disabled record; FPatientenID still holds the ID asked for.
        if (ID > 0 && FPatienten->Connection() && FPatienten->Connection()->Connected()) {
            // The one row by its key: a click costs the same in any practice.
            FPatienten->ParamByName("PatientenID").SetValue(ID);
            FPatienten->Open();
            if (FPatienten->IsEmpty())
                FPatienten->Close();
        }
    }
    // Runs after the guard has re-enabled the controls, once the new row is in place.
    RowShown();
}

// FAbfragen gives the neighbouring ID in the given direction, 0 or less when there is none. The
// host hears of the step only when ZeigePatient actually moved; a refused post leaves FPatientenID
// as it was.
void TfmPatientendaten::Gehe(TPatientenSchritt Schritt)
{
    if (!FPatienten->Active())
        return;
    // A new row not stored yet has no place in the list: the step goes from
    // where it was inserted; storing it first is ZeigePatient's.
    const int Ziel = FAbfragen->Nachbar(FPatientenID, Schritt);
    if (Ziel <= 0)
        return;
    ZeigePatient(Ziel);
    if (FPatientenID == Ziel)
        HostShowPatient();
}

// FPatientenID is set to -1 so that ZeigePatient never takes the first ID as already shown;
// afterwards it is 0 when nothing could be opened, as in an empty practice.
void TfmPatientendaten::ZeigeErsten()
{
    FPatientenID = -1;
    const int Erster = FAbfragen->Nachbar(0, TPatientenSchritt::Erster);
    ZeigePatient(Erster);
    FPatientenID = FPatienten->Active() ? Erster : 0;
}

// Reloads the same patient and rereads the count; the -1 makes ZeigePatient skip its early return.
void TfmPatientendaten::RefreshData()
{
    FAnzahl = -1;
    const int ID = FPatientenID;
    FPatientenID = -1;
    ZeigePatient(ID);
}

// Returns true only when the row was stored. FVerwerfen is reset so that only the dialog of this
// post decides; after a Cancel answer the edit is discarded, after OK the row stays in editing.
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
    } catch (const ERowDeleted &) {
        // The row is gone, so the window moves to the first patient and tells the host.
        AnderswoGeloescht();
        ZeigeErsten();
        HostShowPatient();
        return false;
    }
    // The count and buttons are refreshed after a stored edit.
    UpdateStatus();
    return true;
}

void TfmPatientendaten::AnderswoGeloescht()
{
    // There is no row left to keep the change in; the user is told, and the
    // other windows of this workstation hear of the deletion as of one made
    // here (the tree drops the patient). Where this window goes next is the
    // caller's: the patient chosen, or the first as after a deletion.
    MessageDialog(QStringLiteral("Dieser Patient wurde inzwischen an einem anderen Arbeitsplatz gel\u00F6scht; "
                                 "Ihre \u00C4nderung kann nicht gespeichert werden."),
                  mtWarning, mbOK, 0);
    // The Cancel fires AfterCancel, which broadcasts the stored values with MA_SHOW; the
    // MA_DELETED message is sent after it.
    FPatienten->Cancel();
    FillPatientenData(MakeWParam(MK_PATIENTENDATA, MA_DELETED));
    FAnzahl = -1;
    Broadcast();
}

void TfmPatientendaten::Abbrechen()
{
    if (FPatienten->Active() && FPatienten->State() != TDataSetState::dsBrowse)
        FPatienten->Cancel();
}

// Needs a connected connection. A closed query is opened first for FPatientenID so that the insert
// has a data set, even one with no rows. Returns false when the insert is aborted.
bool TfmPatientendaten::Einfuegen()
{
    if (!FPatienten->Connection() || !FPatienten->Connection()->Connected())
        return false;
    if (!FPatienten->Active()) {
        FPatienten->ParamByName("PatientenID").SetValue(FPatientenID);
        FPatienten->Open();
    }
    try {
        FPatienten->Insert();
    } catch (const EAbort &) {
        return false;
    }
    return true;
}

// Selects the first tab and walks the focus chain from its page, focusing the first enabled
// descendant that takes tab focus; the walk stops when the chain comes back to the page.
void TfmPatientendaten::FocusFirstField()
{
    tabsPatientendaten->setCurrentIndex(0);
    QWidget *Page = tabsPatientendaten->widget(0);
    for (QWidget *Field = Page->nextInFocusChain(); Field && Field != Page; Field = Field->nextInFocusChain())
        if (Page->isAncestorOf(Field) && Field->focusPolicy() & Qt::TabFocus && Field->isEnabled()) {
            Field->setFocus(Qt::OtherFocusReason);
            return;
        }
}

// A row still being inserted is just cancelled and counts as not deleted. Otherwise the user must
// confirm, and a pending edit is cancelled so that the message carries the stored name.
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
    // Captured before the delete, while the row's values can still be read.
    FillPatientenData(MakeWParam(MK_PATIENTENDATA, MA_DELETED));
    const int ID = FPatientenData.PatientenID;
    {
        // The patient goes with the appointments and records that hang on the
        // patient, all or nothing; items already on an invoice stay there, no
        // longer tied to the patient.
        std::optional<TSavepoint> Zusammen;
        // The savepoint and the removal of the dependent rows happen only when the query runs on
        // the main connection.
        if (TADODatenModule *Daten = ADODatenModule(); Daten && FPatienten->Connection() == &Daten->ADOCKeloDaten()) {
            Zusammen.emplace(Daten->ADOCKeloDaten());
            Daten->PatientendatenLoeschen(ID);
        }
        FPatienten->Delete();
        // Release is reached only when Delete returned.
        if (Zusammen)
            Zusammen->Release();
    }
    // After the deletion the count is stale; the window moves to the first patient and tells the
    // host.
    FAnzahl = -1;
    Broadcast();
    ZeigeErsten();
    HostShowPatient();
    return true;
}

// Stores Param for AfterPost and Broadcast and resets the record, so a closed query or an empty
// one not inserting gives ID 0 and empty names.
void TfmPatientendaten::FillPatientenData(WPARAM Param)
{
    FParam = Param;
    FPatientenData = TPatientenData();
    // The first patient of a practice is a row being inserted into an empty
    // list: its names are there all the same, and the tree shows them.
    if (!FPatienten->Active() || (FPatienten->IsEmpty() && FPatienten->State() != TDataSetState::dsInsert))
        return;
    FPatientenData.PatientenID = FPatienten->FieldByName(QStringLiteral("PatientenID"))->AsInteger();
    FPatientenData.Vorname = FPatienten->FieldByName(QStringLiteral("Vorname"))->AsString();
    FPatientenData.Nachname = FPatienten->FieldByName(QStringLiteral("Nachname"))->AsString();
    TField *G = FPatienten->FieldByName(QStringLiteral("Geschlecht"));
    // A null gender gives PatientenBild an empty QVariant.
    FPatientenData.ImageIndex = PatientenBild(G->IsNull() ? QVariant() : QVariant(G->AsInteger()));
}

void TfmPatientendaten::Broadcast()
{
    // Sends the last captured record with the key and action set by FillPatientenData.
    BroadcastMessage(WM_DATAMESSAGE, FParam, RecordParam(&FPatientenData));
}

// FPatientenID follows the row, except during an insert, when the new row has no stored key and
// the ID it was inserted from stays.
void TfmPatientendaten::RowShown()
{
    const bool Row = FPatienten->Active() && !FPatienten->IsEmpty();
    if (Row && FPatienten->State() != TDataSetState::dsInsert)
        FPatientenID = FPatienten->FieldByName(QStringLiteral("PatientenID"))->AsInteger();
    Lock(rbmaennlich);
    Lock(rbweiblich);
    TField *G = Row ? FPatienten->FieldByName(QStringLiteral("Geschlecht")) : nullptr;
    // Auto-exclusion is off while setting, since the checked button of an exclusive pair cannot be
    // unchecked by setChecked(false); a null gender must leave both unchecked.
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
    ShowGeburtsdatum();
    UpdateStatus();
    UpdateCaption();
}

// Refreshes the status, caption and picker on any change; editing passes the name and gender on to
// the other windows.
void TfmPatientendaten::FieldChanged()
{
    UpdateStatus();
    UpdateCaption();
    ShowGeburtsdatum();
    if (!FPatienten->Active() || FPatienten->State() == TDataSetState::dsBrowse)
        return;
    // The trees show the name and gender icon while the user types.
    FillPatientenData(MakeWParam(MK_PATIENTENDATA, MA_SHOW));
    // Only a row with an ID above 0 is broadcast, so typing in a row not yet stored sends nothing.
    if (FPatientenData.PatientenID > 0)
        Broadcast();
}

void TfmPatientendaten::UpdateStatus()
{
    const bool Row = FPatienten->Active() && !FPatienten->IsEmpty();
    // Mail needs a row with an address, the letter only a row.
    tbtnemail->setEnabled(Row && !FPatienten->FieldByName(QStringLiteral("emailAdresse"))->AsString().isEmpty());
    tbtnWord->setEnabled(Row);
    // The export holds the findings and treatments, which a role without
    // clinical rights may not read.
    tbtnDatenauskunft->setEnabled(Row && Benutzer::Darf(Benutzer::TRecht::KlinischeDaten));
    // The count is read from the database only after something set FAnzahl to -1, and not while
    // the query is closed.
    if (FPatienten->Active() && FAnzahl < 0)
        FAnzahl = FAbfragen->Anzahl();
    laRecordCount->setText(FPatienten->Active() ? QString::number(FAnzahl) : QString());
    laHint->setText(GermanState(*FPatienten));
    // Edits and pick lists are enabled only while the query is open, even on an empty one.
    for (TKeloDBEdit *Edit : FEdits)
        Edit->setEnabled(FPatienten->Active());
    for (QComboBox *Auswahl : FPickLists)
        Auswahl->setEnabled(FPatienten->Active());
}

// Tells the host which ID is shown; only when the window sits in a host form.
void TfmPatientendaten::HostShowPatient()
{
    if (HostForm())
        SendMessage(this, WM_HOSTMESSAGE, MakeWParam(MK_PATIENT, MA_SHOW), FPatientenID);
}

void TfmPatientendaten::DoShowObject(TMessage &Message)
{
    // The message's LParam carries the patient ID.
    if (Message.Msg == WM_HOSTMESSAGE && MessageKey(Message.WParam) == MK_PATIENT)
        ZeigePatient(static_cast<int>(Message.LParam));
}

// Einfuegen must succeed first. A passed record sets the names, and an image index of 3 or 4 sets
// the gender to 0 or 1; any other index leaves it untouched.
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

// A pending edit of the deleted patient is discarded; with a connected connection the window then
// shows the first patient and tells the host.
void TfmPatientendaten::DoDeleted(TMessage &Message)
{
    if (Message.Msg != WM_DATAMESSAGE || MessageKey(Message.WParam) != MK_PATIENTENDATA)
        return;
    auto *Data = ParamRecord<TPatientenData>(Message.LParam);
    if (Data && Data->PatientenID == FPatientenID)
        Abbrechen();
    FAnzahl = -1;
    if (!FPatienten->Connection() || !FPatienten->Connection()->Connected())
        return;
    ZeigeErsten();
    HostShowPatient();
}

void TfmPatientendaten::DoInserted(TMessage &Message)
{
    // Stored in another window (the chooser beside the patient window).
    if (Message.Msg != WM_DATAMESSAGE || MessageKey(Message.WParam) != MK_PATIENTENDATA)
        return;
    // Only the count changes; the row shown stays.
    FAnzahl = -1;
    UpdateStatus();
}

void TfmPatientendaten::DoChanged(TMessage &Message)
{
    if (Message.Msg != WM_DATAMESSAGE || MessageKey(Message.WParam) != MK_PATIENTENDATA)
        return;
    // The row is reloaded only when the user is not editing it, so typing is never overwritten.
    if (FPatienten->Active() && FPatienten->State() == TDataSetState::dsBrowse)
        RefreshData();
}

QString TfmPatientendaten::SchreibeBriefdaten(const QString &Hauptdokument)
{
    // Writes the current row as letter data for the main document; an empty result stops the merge
    // in tbtnWordClick.
    return Patientenbriefe::WriteSource(Hauptdokument, *FPatienten, false);
}

// The main document is chosen under the option key "PatientendatenMSWord", an empty result meaning
// nothing was chosen. The merge is named with the trimmed surname and first name, separated by a
// space.
void TfmPatientendaten::tbtnWordClick()
{
    if (!FPatienten->Active() || FPatienten->IsEmpty())
        return;
    const QString Hauptdokument = Patientenbriefe::MainDocument(this, QStringLiteral("PatientendatenMSWord"));
    if (Hauptdokument.isEmpty())
        return;
    const QString Quelle = SchreibeBriefdaten(Hauptdokument);
    if (!Quelle.isEmpty())
        Patientenbriefe::Merge(Hauptdokument, QStringLiteral("%1 %2").arg(
                                                  FPatienten->FieldByName(QStringLiteral("Nachname"))->AsString().trimmed(),
                                                  FPatienten->FieldByName(QStringLiteral("Vorname"))->AsString().trimmed()));
}

// Subject and template come from the options, both empty without an options module; MergeFields
// fills the query's fields into the text, and without a data module the template is sent as it
// stands.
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

void TfmPatientendaten::tbtnDatenauskunftClick()
{
    if (!FPatienten->Active() || FPatienten->IsEmpty())
        return;
    // The folder the practice saved its last PDF to.
    const QString Ordner = QFileDialog::getExistingDirectory(
        this, QStringLiteral("Ordner für die Datenauskunft wählen"), TReportExecution::pdfFolder());
    // The folder is remembered for the next export only after a successful one.
    if (!Ordner.isEmpty() && Datenauskunft(Ordner))
        TReportExecution::setPdfFolder(Ordner);
}

// Returns true only when the files were written. It needs a row and clinical rights, and any
// pending edit is stored first.
bool TfmPatientendaten::Datenauskunft(const QString &Ordner)
{
    if (!FPatienten->Active() || FPatienten->IsEmpty())
        return false;
    if (!Benutzer::Darf(Benutzer::TRecht::KlinischeDaten)) {
        MessageDialog(Benutzer::Verweigert(), mtError, mbOK, 0);
        return false;
    }
    // What is typed belongs to the answer; a refused save ends here.
    if (FPatienten->State() != TDataSetState::dsBrowse && !Speichern())
        return false;
    TADODatenModule *Daten = ADODatenModule();
    // Reads through the query's connection and, when there is a data module, its second
    // connection.
    TDatenauskunft Auskunft(FPatienten->Connection(), Daten ? &Daten->ADOCKeloLng() : nullptr);
    const int ID = FPatienten->FieldByName(QStringLiteral("PatientenID"))->AsInteger();
    try {
        // A false result means there is no longer a row for the ID.
        if (!Auskunft.Lesen(ID)) {
            MessageDialog(QStringLiteral("Der Patient ist nicht mehr gespeichert; es gibt keine Daten zum Ausgeben."),
                          mtError, mbOK, 0);
            return false;
        }
        const QStringList Dateien = Auskunft.Speichern(Ordner);
        QString Protokollfehler;
        // A failed access log entry does not undo the export: the files stay, and the message
        // turns into a warning naming the error.
        try {
            Zugriffsprotokoll::Eintragen(*FPatienten->Connection(), ID, Zugriffsprotokoll::Exportiert,
                                         QStringLiteral("Datenauskunft"));
        } catch (const std::exception &Fehler) {
            Protokollfehler = QStringLiteral("\n\nDie Ausgabe wurde nicht im Zugriffsprotokoll vermerkt:\n%1")
                                  .arg(QString::fromUtf8(Fehler.what()));
        }
        MessageDialog(QStringLiteral("Die Datenauskunft für %1 wurde gespeichert:\n%2")
                              .arg(Auskunft.Name(), QDir::toNativeSeparators(Dateien.join(QLatin1Char('\n'))))
                          + Protokollfehler,
                      Protokollfehler.isEmpty() ? mtInformation : mtWarning, mbOK, 0);
        return true;
    } catch (const std::exception &Fehler) {
        MessageDialog(QStringLiteral("Die Datenauskunft konnte nicht gespeichert werden.\n%1")
                          .arg(QString::fromUtf8(Fehler.what())),
                      mtError, mbOK, 0);
        return false;
    }
}
