/*
 * Implements the dockable single-appointment editor and a modal dialog built on it. The form keeps
 * a list of appointment rows (FRows), read through TTerminAbfragen for one of three views: one
 * appointment ID, all appointments of a patient, or all appointments of a day. It also keeps a
 * parallel list of reference bits (FReferenziert), and FIndex points at the shown row. ShowRow
 * copies the current row into FEdit and the controls. User changes switch on FEditing. Post
 * validates the controls, stores them, reads the row back and broadcasts a data message, while the
 * Do* handlers reload the list when other windows report changes.
 */
#include "appointments/Terminassistent.h"

#include "appointments/TerminAbfragen.h"
#include "appointments/TerminLayout.h"
#include "clinical/PatientenDlg.h"
#include "core/ADODaten.h"
#include "core/AnzeigeEinstellungen.h"
#include "core/DatabaseError.h"
#include "core/DatenHelfer.h"
#include "core/KeloDateTime.h"
#include "core/KeloMessages.h"
#include "core/MessageDialog.h"
#include "framework/Bilder.h"
#include "framework/KeloDatum.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The end list drops down with the times that follow the begin time, built
// when it opens.
class TEndzeitBox : public QComboBox
{
public:
    using QComboBox::QComboBox;
    // Called just before the list opens so its items can be rebuilt from the current begin time;
    // when unset, the popup opens with whatever items it already has.
    std::function<void()> OnDropDown;
    void showPopup() override
    {
        if (OnDropDown)
            OnDropDown();
        QComboBox::showPopup();
    }
};

// A label that reports clicks ("&Farbe" chooses the colour).
class TKlickLabel : public QLabel
{
public:
    using QLabel::QLabel;
    // Runs on a left-button release only; other buttons, or no handler set, leave the click
    // ignored.
    std::function<void()> OnClick;

protected:
    void mouseReleaseEvent(QMouseEvent *Event) override
    {
        if (Event->button() == Qt::LeftButton && OnClick)
            OnClick();
    }
};

// Unpacks a packed colour with red in the lowest byte, green in the next and blue in the third;
// for example 0x0080FF gives red 255, green 128, blue 0. Bits above the third byte are dropped.
QColor KeloFarbe(int Value)
{
    return QColor(Value & 0xFF, (Value >> 8) & 0xFF, (Value >> 16) & 0xFF);
}

// Packs the colour the other way round, so KeloFarbe(AusFarbe(C)) returns the same red, green and
// blue; alpha is not kept.
int AusFarbe(const QColor &C)
{
    return C.red() | (C.green() << 8) | (C.blue() << 16);
}

// Number of time slots per hour, clamped to 1..60; a setting of 4 gives 24 * 4 = 96 slots of 15
// minutes per day in the time lists.
int Rhythmus()
{
    return std::clamp(AnzeigeEinstellungen().Rhythmus, 1, 60);
}

QString Zeittext(double Fraction)
{
    // 1.0 wraps to the midnight that starts a day, as the list shows it.
    const double Tag = Fraction - std::floor(Fraction);
    // A fraction within 1e-7 of a whole day gets one more millisecond before it is formatted.
    return KeloDateTime::formatShortTime(TerminRaster::Uhrzeit(Tag).addMSecs(Tag > 0.9999999 ? 1 : 0));
}

// Empty when there is no data module, so the colour default is then read from and written to an
// empty file name.
QString SettingsFile()
{
    TADODatenModule *Daten = ADODatenModule();
    return Daten ? Daten->SettingsFile() : QString();
}

} // namespace

// The order matters: the queries object and the two default choosers exist before BuildControls,
// and the widgets exist before SetFarbe and ShowRow touch them. FAbfragen gets a null connection
// when no data module exists, and Reload then finds it not connected.
TfmTerminassistent::TfmTerminassistent(QWidget *Owner, const QString &DesignCaption) : TDockForm(Owner, DesignCaption)
{
    setObjectName(QStringLiteral("fmTerminassistent"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    TADODatenModule *Daten = ADODatenModule();
    FAbfragen = std::make_unique<TTerminAbfragen>(Daten ? &Daten->ADOCKeloDaten() : nullptr);
    // Default participant chooser: PatientenID goes in as the preselection and comes out as the
    // choice; only an mrOk result counts, and the dialog is closed and deleted later either way.
    ChoosePatient = [](QWidget *Owner, int &PatientenID) {
        auto *Dlg = new TfmPatientenDlg(Owner);
        const bool Ok = Dlg->ShowModal(PatientenID) == mrOk;
        Dlg->close();
        Dlg->deleteLater();
        return Ok;
    };
    // Default colour chooser: it starts at the current colour; a cancelled dialog returns an
    // invalid colour, so the result is false and Farbe stays unchanged.
    ChooseColour = [](QWidget *Owner, int &Farbe) {
        const QColor C = QColorDialog::getColor(KeloFarbe(Farbe), Owner, QStringLiteral("Farbe"));
        if (!C.isValid())
            return false;
        Farbe = AusFarbe(C);
        return true;
    };
    BuildControls();
    // Registers the editor panel as a searchable item under the caption from resource text 26.
    AddSearchItem(LoadResourceText(26), pnlEinzeltermin);
    // The square starts with the default colour for new appointments before ShowRow picks the
    // row's own colour.
    SetFarbe(Terminfarbe(SettingsFile()));
    ShowRow();
}

TfmTerminassistent::~TfmTerminassistent() = default;

// Builds the tool bar (count, status, navigator) above the grid editor, then wires the change
// signals. ApplySizes comes last because it sizes widgets created here.
void TfmTerminassistent::BuildControls()
{
    auto *Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->setSpacing(0);
    hcbEinzeltermine = new QToolBar(this);
    hcbEinzeltermine->setObjectName(QStringLiteral("hcbEinzeltermine"));
    hcbEinzeltermine->setWindowTitle(QStringLiteral("Einzeltermine"));
    laAnzahl = new QLabel(hcbEinzeltermine);
    laAnzahl->setObjectName(QStringLiteral("laAnzahl"));
    laAnzahl->setToolTip(QStringLiteral("Anzahl Termine"));
    hcbEinzeltermine->addWidget(laAnzahl);
    laStatus = new QLabel(hcbEinzeltermine);
    laStatus->setObjectName(QStringLiteral("laStatus"));
    laStatus->setToolTip(QStringLiteral("Status des Termins"));
    laStatus->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    hcbEinzeltermine->addWidget(laStatus);
    pnlNavigator = new QToolBar(hcbEinzeltermine);
    pnlNavigator->setObjectName(QStringLiteral("pnlNavigator"));
    pnlNavigator->setContentsMargins(0, 0, 0, 0);
    pnlNavigator->layout()->setSpacing(0);
    pnlNavigator->layout()->setContentsMargins(0, 0, 0, 0);
    // Each call appends one action to the navigator, so the calls below fix the button order from
    // left to right.
    auto Tool = [this](const char *Name, const QString &Text, const QString &Hint, auto Slot) {
        QAction *A = pnlNavigator->addAction(Text);
        A->setObjectName(QString::fromLatin1(Name));
        A->setToolTip(Hint);
        connect(A, &QAction::triggered, this, Slot);
        return A;
    };
    // Navigate step codes: -2 first, -1 previous, 1 next, 2 last.
    actErster = Tool("dbnErster", QStringLiteral("|<"), QStringLiteral("Erster Termin"), [this] { Navigate(-2); });
    actVorheriger = Tool("dbnVorheriger", QStringLiteral("<"), QStringLiteral("Vorheriger Termin"), [this] { Navigate(-1); });
    actNaechster = Tool("dbnNaechster", QStringLiteral(">"), QStringLiteral("Nächster Termin"), [this] { Navigate(1); });
    actLetzter = Tool("dbnLetzter", QStringLiteral(">|"), QStringLiteral("Letzter Termin"), [this] { Navigate(2); });
    actEinfuegen = Tool("dbnEinfuegen", QStringLiteral("+"), QStringLiteral("Termin einfügen"), [this] { Insert(); });
    actSpeichern = Tool("dbnSpeichern", QStringLiteral("✓"), QStringLiteral("Bearbeiteten Termin speichern"), [this] { Post(); });
    actAbbrechen = Tool("dbnAbbrechen", QStringLiteral("✗"), QStringLiteral("Bearbeitung des Termines abbrechen"), [this] { Cancel(); });
    actLoeschen = Tool("dbnLoeschen", QStringLiteral("−"), QStringLiteral("Termin löschen"), [this] { Delete(); });
    hcbEinzeltermine->addWidget(pnlNavigator);
    Layout->addWidget(hcbEinzeltermine);

    pnlEinzeltermin = new QWidget(this);
    pnlEinzeltermin->setObjectName(QStringLiteral("pnlEinzeltermin"));
    auto *Grid = new QGridLayout(pnlEinzeltermin);
    Grid->setContentsMargins(8, 8, 8, 8);
    // Puts a caption in column 0 of the given row; the buddy receives focus from the caption's Alt
    // mnemonic.
    auto Label = [&](const char *Name, const QString &Text, QWidget *Buddy, int Row) {
        auto *L = new QLabel(Text, pnlEinzeltermin);
        L->setObjectName(QString::fromLatin1(Name));
        if (Buddy)
            L->setBuddy(Buddy);
        Grid->addWidget(L, Row, 0);
        return L;
    };
    auto DatumFeld = [&](const char *Name, const QString &Hint) {
        auto *E = new TKeloDateEdit(pnlEinzeltermin);
        E->setObjectName(QString::fromLatin1(Name));
        E->setToolTip(Hint);
        return E;
    };
    Einzelterminbeginndatum = DatumFeld("Einzelterminbeginndatum", QStringLiteral("Datum, an dem der Temin beginnt"));
    Einzelterminbeginnuhrzeit = new QComboBox(pnlEinzeltermin);
    Einzelterminbeginnuhrzeit->setObjectName(QStringLiteral("Einzelterminbeginnuhrzeit"));
    Einzelterminbeginnuhrzeit->setToolTip(QStringLiteral("Uhrzeit, zu der der Temin beginnt"));
    Einzelterminbeginnuhrzeit->setEditable(true);
    // The begin list is filled once with the whole day; only the end list is rebuilt, on each
    // opening.
    Einzelterminbeginnuhrzeit->addItems(BeginTimes());
    Einzelterminenddatum = DatumFeld("Einzelterminenddatum", QStringLiteral("Datum, an dem der Temin endet"));
    auto *EndBox = new TEndzeitBox(pnlEinzeltermin);
    Einzelterminenduhrzeit = EndBox;
    Einzelterminenduhrzeit->setObjectName(QStringLiteral("Einzelterminenduhrzeit"));
    Einzelterminenduhrzeit->setToolTip(QStringLiteral("Uhrzeit, zu der der Temin endet"));
    Einzelterminenduhrzeit->setEditable(true);
    Einzelterminenduhrzeit->setMaxVisibleItems(8);
    // Rebuilds the end list from the begin time each time it opens. The typed end text is saved
    // and put back because clear() would drop it. The signal blocker stops clear, addItems and
    // setEditText from emitting editTextChanged, which would otherwise start editing.
    EndBox->OnDropDown = [this] {
        const QString Text = Einzelterminenduhrzeit->currentText();
        const QSignalBlocker Blocker(Einzelterminenduhrzeit);
        Einzelterminenduhrzeit->clear();
        Einzelterminenduhrzeit->addItems(EndTimes());
        Einzelterminenduhrzeit->setEditText(Text);
    };
    Label("laBeginn", QStringLiteral("&Beginn:"), Einzelterminbeginndatum, 0);
    Grid->addWidget(Einzelterminbeginndatum, 0, 1);
    Grid->addWidget(Einzelterminbeginnuhrzeit, 0, 2);
    Label("laEnde", QStringLiteral("&Ende:"), Einzelterminenddatum, 1);
    Grid->addWidget(Einzelterminenddatum, 1, 1);
    Grid->addWidget(Einzelterminenduhrzeit, 1, 2);

    auto *Farbe = new TKlickLabel(QStringLiteral("&Farbe"), pnlEinzeltermin);
    laEinzelterminfarbe = Farbe;
    Farbe->setObjectName(QStringLiteral("laEinzelterminfarbe"));
    Farbe->setToolTip(QStringLiteral("Kennzeichnungsfarbe"));
    Farbe->setCursor(Qt::PointingHandCursor);
    Farbe->OnClick = [this] { laEinzelterminfarbeClick(); };
    Grid->addWidget(Farbe, 2, 0);
    shpEinzelterminfarbe = new QFrame(pnlEinzeltermin);
    shpEinzelterminfarbe->setObjectName(QStringLiteral("shpEinzelterminfarbe"));
    shpEinzelterminfarbe->setToolTip(QStringLiteral("Farbliche Darstellung des Termins"));
    shpEinzelterminfarbe->setFrameShape(QFrame::Box);
    shpEinzelterminfarbe->setFixedSize(40, 18);
    shpEinzelterminfarbe->setAutoFillBackground(true);
    Grid->addWidget(shpEinzelterminfarbe, 2, 1, Qt::AlignLeft);
    // Alt+F reaches the colour square; Space or Enter there chooses the colour.
    shpEinzelterminfarbe->setFocusPolicy(Qt::StrongFocus);
    // Key presses and clicks on the colour square are handled in eventFilter.
    shpEinzelterminfarbe->installEventFilter(this);
    Farbe->setBuddy(shpEinzelterminfarbe);

    QLabel *Betreff = Label("laBetreff", QStringLiteral("Be&treff:"), nullptr, 3);
    auto *Flags = new QWidget(pnlEinzeltermin);
    auto *FlagRow = new QGridLayout(Flags);
    FlagRow->setContentsMargins(0, 0, 0, 0);
    // Bit is the bit in FEdit.Flag that the box controls. Pos lays the boxes out two per row: 0 →
    // (0,0), 1 → (0,1), 2 → (1,0), 3 → (1,1).
    auto Flag = [&](const char *Name, const QString &Text, const QString &Hint, int Bit, int Pos) {
        auto *B = new QCheckBox(Text, Flags);
        B->setObjectName(QString::fromLatin1(Name));
        B->setToolTip(Hint);
        // clicked is emitted for user clicks, not for setChecked, so ShowRow and Insert filling
        // the boxes never reaches cbFlagClick through this connection.
        connect(B, &QCheckBox::clicked, this, [this, B, Bit] { cbFlagClick(B, Bit); });
        FlagRow->addWidget(B, Pos / 2, Pos % 2);
        return B;
    };
    cbDiagnose = Flag("cbDiagnose", QStringLiteral("&Diagnose"), QStringLiteral("Termin betrifft eine Diagnose"), 1, 0);
    cbTherapie = Flag("cbTherapie", QStringLiteral("&Therapie"), QStringLiteral("Termin betrifft eine Therapie"), 2, 1);
    cbRechnung = Flag("cbRechnung", QStringLiteral("&Rechnung"), QStringLiteral("Termin betrifft eine Rechnung"), 4, 2);
    cbSonstiges = Flag("cbSonstiges", QStringLiteral("&Sonstiges"), QStringLiteral("Termin betriff Sonstiges"), 8, 3);
    // The "Be&treff" mnemonic moves focus to the first purpose box.
    Betreff->setBuddy(cbDiagnose);
    Grid->addWidget(Flags, 3, 1, 1, 2);

    Teilnehmer = new QLineEdit(pnlEinzeltermin);
    Teilnehmer->setObjectName(QStringLiteral("Teilnehmer"));
    // Read-only: the participant changes only through the two buttons beside it, which keep
    // FEdit.PatientenID and the shown name together.
    Teilnehmer->setReadOnly(true);
    Label("laTeilnehmer", QStringLiteral("&Teilnehmer:"), Teilnehmer, 4);
    auto *TeilnehmerZeile = new QHBoxLayout;
    TeilnehmerZeile->addWidget(Teilnehmer, 1);
    auto Knopf = [&](const char *Name, const QString &Text, const QString &Hint, int Image) {
        auto *B = new QToolButton(pnlEinzeltermin);
        B->setObjectName(QString::fromLatin1(Name));
        B->setToolTip(Hint);
        B->setText(Text);
        // Without an image module the button shows its text only.
        if (TBilderModule *Bilder = BilderModule())
            B->setIcon(Bilder->ActionImages().Icon(Image));
        TeilnehmerZeile->addWidget(B);
        return B;
    };
    sbtnTeilnehmerladen = Knopf("sbtnTeilnehmerladen", QStringLiteral("…"), QStringLiteral("Teilnehmer zuordnen"), 5);
    sbtnTeilnehmerloeschen =
        Knopf("sbtnTeilnehmerloeschen", QStringLiteral("×"), QStringLiteral("Zugordnung des Teilnehmers entfernen"), 6);
    connect(sbtnTeilnehmerladen, &QToolButton::clicked, this, [this] { sbtnTeilnehmerladenClick(); });
    connect(sbtnTeilnehmerloeschen, &QToolButton::clicked, this, [this] { sbtnTeilnehmerloeschenClick(); });
    Grid->addLayout(TeilnehmerZeile, 4, 1, 1, 2);

    Notiz = new QPlainTextEdit(pnlEinzeltermin);
    Notiz->setObjectName(QStringLiteral("Notiz"));
    Notiz->setToolTip(QStringLiteral("Notiz zum Termin"));
    Label("laNotiz", QStringLiteral("&Notiz:"), Notiz, 5);
    Grid->addWidget(Notiz, 5, 1, 1, 2);
    Grid->setRowStretch(5, 1);
    Grid->setColumnStretch(2, 1);
    Layout->addWidget(pnlEinzeltermin, 1);

    // Any user change to a field starts editing the shown row. While FShowing is set, ShowRow or
    // Insert is filling the fields and the signals are ignored.
    auto Changed = [this] {
        if (!FShowing)
            Edit();
    };
    // Begin date changes also start editing through Changed.
    connect(Einzelterminbeginndatum, &TKeloDateEdit::dateChanged, this, [this, Changed] {
        // The end cannot be chosen before the begin.
        Einzelterminenddatum->setMinimumDate(Einzelterminbeginndatum->date());
        Changed();
    });
    connect(Einzelterminenddatum, &TKeloDateEdit::dateChanged, this, Changed);
    connect(Einzelterminbeginnuhrzeit, &QComboBox::editTextChanged, this, Changed);
    connect(Einzelterminenduhrzeit, &QComboBox::editTextChanged, this, Changed);
    // The blocker keeps setPlainText from emitting textChanged again while the text is cut. The
    // cursor is moved to the end so typing continues after the kept text.
    connect(Notiz, &QPlainTextEdit::textChanged, this, [this, Changed] {
        // The note column holds 255 characters.
        if (Notiz->toPlainText().size() > 255) {
            QString Text = Notiz->toPlainText().left(255);
            const QSignalBlocker Blocker(Notiz);
            Notiz->setPlainText(Text);
            Notiz->moveCursor(QTextCursor::End);
        }
        Changed();
    });
    // Runs once all widgets exist; DoNotify calls it again after a display change.
    ApplySizes();
}

namespace {

// A design size in pixels at the image module's magnification, rounded up.
int Skaliert(int Design) { return BilderModule() ? BilderModule()->Scaled(Design) : Design; }

// Button size for the navigator, 23 x 22 pixels when there is no image module.
int KnopfBreite() { return BilderModule() ? BilderModule()->ButtonWidth() : 23; }
int KnopfHoehe() { return BilderModule() ? BilderModule()->ButtonHeight() : 22; }

} // namespace

void TfmTerminassistent::ApplySizes()
{
    if (TBilderModule *Bilder = BilderModule())
        Bilder->SetComponents(this, 8);
    // The count label keeps a fixed width so the status label beside it does not shift as the
    // count changes.
    laAnzahl->setFixedWidth(Skaliert(26));
    // The editor keeps its design size of 370 x 268 at every magnification.
    pnlEinzeltermin->setMinimumSize(Skaliert(370), Skaliert(268));
    // Every navigator button gets the same fixed width, which LayoutNavigator relies on when it
    // multiplies the visible count by KnopfBreite.
    for (QAction *A : pnlNavigator->actions())
        if (QWidget *Knopf = pnlNavigator->widgetForAction(A))
            Knopf->setFixedSize(KnopfBreite(), KnopfHoehe());
    LayoutNavigator();
}

void TfmTerminassistent::LayoutNavigator()
{
    // One appointment shows post and cancel only (46 pixels at the design
    // size), the lists all eight (184); no button, no panel.
    int Sichtbar = 0;
    for (QAction *A : pnlNavigator->actions())
        if (A->isVisible())
            ++Sichtbar;
    // A fixed width of visible buttons times one button width; for example two visible buttons at
    // 23 pixels give 46.
    pnlNavigator->setFixedWidth(Sichtbar * KnopfBreite());
    pnlNavigator->setVisible(Sichtbar > 0);
}

// Builds Slots + 1 entries from 0 to a whole day. The last fraction, 1.0, wraps to midnight, so
// with Rhythmus 4 the list reads 0:00, 0:15, …, 23:45, 0:00 (97 entries).
QStringList TfmTerminassistent::BeginTimes() const
{
    const int Slots = 24 * Rhythmus();
    QStringList Result;
    for (int K = 0; K <= Slots; ++K)
        Result << Zeittext(double(K) / Slots);
    return Result;
}

// Eight entries: the begin time plus 0 to 7 slots. With begin 9:00 and Rhythmus 4 the list runs
// from 9:00 to 10:45, and from 23:30 it wraps to 23:30, 23:45, 0:00, …, 1:15. An unreadable begin
// time gives an empty list.
QStringList TfmTerminassistent::EndTimes() const
{
    QStringList Result;
    QTime Beginn;
    if (!ReadTime(Einzelterminbeginnuhrzeit, Beginn))
        return Result;
    const int Slots = 24 * Rhythmus();
    for (int K = 0; K <= 7; ++K)
        Result << Zeittext(TerminRaster::Tageszeit(Beginn) + double(K) / Slots);
    return Result;
}

// Tries the formats in order and stops at the first valid parse: "9:15" and "09:15" parse, "9.15"
// parses through H.mm, and "9" parses through H as 9:00. Empty or other text returns false and
// leaves Time invalid.
bool TfmTerminassistent::ReadTime(const QComboBox *Box, QTime &Time) const
{
    const QString Text = Box->currentText().trimmed();
    for (const char *Format : {"H:mm", "HH:mm", "H:mm:ss", "H.mm", "H"}) {
        Time = QTime::fromString(Text, QString::fromLatin1(Format));
        if (Time.isValid())
            return true;
    }
    return false;
}

// FFarbe is what Post stores; the square shows it through the palette's Window role, which
// BuildControls made the filled background.
void TfmTerminassistent::SetFarbe(int Value)
{
    FFarbe = Value;
    QPalette P = shpEinzelterminfarbe->palette();
    P.setColor(QPalette::Window, KeloFarbe(Value));
    shpEinzelterminfarbe->setPalette(P);
}

// While inserting, the unsaved FEdit is the current appointment. Otherwise it is the row at
// FIndex, or null when the list is empty or FIndex is -1.
const TEinzelterminData *TfmTerminassistent::Current() const
{
    if (FInserting)
        return &FEdit;
    return FIndex >= 0 && FIndex < int(FRows.size()) ? &FRows[size_t(FIndex)] : nullptr;
}

// The single-appointment view hides the navigation, insert and delete actions and keeps save and
// cancel; the list is not reloaded here.
void TfmTerminassistent::SetView(TTerminassistentStates Value)
{
    if (Value == FView)
        return;
    const bool Einzeln = Value == vsEinzelterminID;
    for (QAction *A : {actErster, actVorheriger, actNaechster, actLetzter, actEinfuegen, actLoeschen})
        A->setVisible(!Einzeln);
    LayoutNavigator();
    FView = Value;
}

// Rereads the rows of the current view. KeepID selects the row with that ID (the last one if it
// occurs twice), otherwise the first row; an empty list leaves FIndex at -1. Without a connection
// the list stays empty.
void TfmTerminassistent::Reload(int KeepID)
{
    FRows.clear();
    FReferenziert.clear();
    FIndex = -1;
    if (!FAbfragen->Verbunden())
        return;
    // Rows that cannot be read are skipped, so FRows and FReferenziert always grow together and
    // stay index-parallel.
    auto Add = [this](int ID) {
        TEinzelterminData Data;
        int Ref = 0;
        if (FAbfragen->Lesen(ID, Data, &Ref)) {
            FRows.push_back(Data);
            FReferenziert.push_back(Ref);
        }
    };
    switch (FView) {
    case vsEinzelterminID:
        Add(FEinzelterminID);
        break;
    case vsPatientenID:
    case vsDate: {
        // The date view reads the one day. The patient view reads the whole date range 1900-01-01
        // to 9999-12-31 and keeps only the rows of FPatientenID.
        const QDate Von = FView == vsDate ? FDate : QDate(1900, 1, 1);
        const QDate Bis = FView == vsDate ? FDate : QDate(9999, 12, 31);
        for (const TEinzelterminData &Row : FAbfragen->Termine(Von, Bis))
            if (FView == vsDate || Row.PatientenID == FPatientenID)
                Add(Row.EinzelterminID);
        break;
    }
    default:
        break;
    }
    for (int I = 0; I < int(FRows.size()); ++I)
        if (FRows[size_t(I)].EinzelterminID == KeepID)
            FIndex = I;
    if (FIndex < 0 && !FRows.empty())
        FIndex = 0;
}

// Fills every field from Current() with FShowing set, so the field signals do not start editing.
// It ends with FEditing equal to FInserting: a stored row shows unedited and an insert stays in
// editing.
void TfmTerminassistent::ShowRow()
{
    FShowing = true;
    const TEinzelterminData *Row = Current();
    FEdit = Row ? *Row : TEinzelterminData();
    // Reference bits exist only for a stored row; an insert or an empty list gets 0, which leaves
    // both purpose boxes enabled.
    const int Ref = !FInserting && FIndex >= 0 && FIndex < int(FReferenziert.size()) ? FReferenziert[size_t(FIndex)] : 0;
    // Begin date fallback: the row's date, else the view's day, else today. The end date falls
    // back to the begin date.
    const QDate Beginn = FEdit.BeginnDatum.isValid() ? FEdit.BeginnDatum : (FDate.isValid() ? FDate : KeloDateTime::Today());
    Einzelterminbeginndatum->setDate(Beginn);
    // A blank record (no valid date or time) shows an empty begin time instead of a formatted
    // invalid time.
    Einzelterminbeginnuhrzeit->setEditText(FEdit.BeginnDatum.isValid() || FEdit.BeginnUhrzeit.isValid()
                                               ? KeloDateTime::formatShortTime(FEdit.BeginnUhrzeit)
                                               : QString());
    Einzelterminenddatum->setMinimumDate(Beginn);
    Einzelterminenddatum->setDate(FEdit.EndDatum.isValid() ? FEdit.EndDatum : Beginn);
    Einzelterminenduhrzeit->setEditText(FEdit.EndUhrzeit.isValid() ? KeloDateTime::formatShortTime(FEdit.EndUhrzeit)
                                                                   : QString());
    // A stored row with colour 0, or no row at all, shows the default colour from the settings
    // file.
    SetFarbe(Row && FEdit.Farbe != 0 ? FEdit.Farbe : Terminfarbe(SettingsFile()));
    // While locked, cbFlagClick returns at once.
    Lock(cbDiagnose);
    cbDiagnose->setChecked(FEdit.Flag & 1);
    cbTherapie->setChecked(FEdit.Flag & 2);
    cbRechnung->setChecked(FEdit.Flag & 4);
    cbSonstiges->setChecked(FEdit.Flag & 8);
    Unlock(cbDiagnose);
    // A purpose whose interview or treatment exists cannot be taken away.
    cbDiagnose->setEnabled(!(Ref & 1));
    cbTherapie->setEnabled(!(Ref & 2));
    Teilnehmer->setText(FEdit.Teilnehmer);
    Notiz->setPlainText(FEdit.Notiz);
    // With no row the whole editor is disabled.
    pnlEinzeltermin->setEnabled(Row != nullptr);
    FShowing = false;
    FEditing = FInserting;
    UpdateNavigation();
    // When floating, the title is the base caption followed by the begin date and the participant.
    if (Floating() && Row)
        setWindowTitle(BaseCaption() + QStringLiteral(": ") +
                       JoinNames(KeloDateTime::formatShortDate(FEdit.BeginnDatum), FEdit.Teilnehmer));
}

// Refreshes the count, status text and action states. For example, with 3 rows and FIndex 0, first
// and previous are disabled and next and last are enabled; with FIndex 2 it is the other way
// round.
void TfmTerminassistent::UpdateNavigation()
{
    laAnzahl->setText(QString::number(FRows.size()));
    laStatus->setText(FInserting ? QStringLiteral("Neuer Termin") : FEditing ? QStringLiteral("Bearbeitet") : QString());
    actSpeichern->setEnabled(FEditing);
    actAbbrechen->setEnabled(FEditing);
    actErster->setEnabled(FIndex > 0);
    actVorheriger->setEnabled(FIndex > 0);
    actNaechster->setEnabled(FIndex >= 0 && FIndex + 1 < int(FRows.size()));
    actLetzter->setEnabled(FIndex >= 0 && FIndex + 1 < int(FRows.size()));
    actLoeschen->setEnabled(Current() != nullptr && !FInserting);
}

// The first change to a shown row switches to editing once; with no row, or when already editing,
// nothing happens.
void TfmTerminassistent::Edit()
{
    if (!Current() || FEditing)
        return;
    FEditing = true;
    UpdateNavigation();
}

// Keeps FEdit.Flag in step with the box: Bit is 1, 2, 4 or 8, set when checked and cleared when
// unchecked.
void TfmTerminassistent::cbFlagClick(QCheckBox *Box, int Bit)
{
    if (Locked(cbDiagnose) || !Current())
        return;
    Edit();
    if (Box->isChecked())
        FEdit.Flag |= Bit;
    else
        FEdit.Flag &= ~Bit;
}

// A cancelled chooser, or no current row, leaves the colour and the editing state unchanged.
void TfmTerminassistent::laEinzelterminfarbeClick()
{
    int Farbe = FFarbe;
    if (!Current() || !ChooseColour || !ChooseColour(this, Farbe))
        return;
    SetFarbe(Farbe);
    Edit();
    // The last chosen colour becomes the colour of new appointments.
    SetTerminfarbe(SettingsFile(), Farbe);
}

// Cancelling the chooser or getting an ID of 0 or below changes nothing. Otherwise the ID and the
// looked-up name go into FEdit, and the name is empty without a data module.
void TfmTerminassistent::sbtnTeilnehmerladenClick()
{
    if (!Current())
        return;
    int ID = FEdit.PatientenID;
    if (!ChoosePatient || !ChoosePatient(this, ID) || ID <= 0)
        return;
    Edit();
    FEdit.PatientenID = ID;
    TADODatenModule *Daten = ADODatenModule();
    FEdit.Teilnehmer = Daten ? Daten->PatientName(ID) : QString();
    Teilnehmer->setText(FEdit.Teilnehmer);
}

// ID 0 marks the appointment as having no participant.
void TfmTerminassistent::sbtnTeilnehmerloeschenClick()
{
    if (!Current())
        return;
    Edit();
    FEdit.PatientenID = 0;
    FEdit.Teilnehmer.clear();
    Teilnehmer->clear();
}

// Returns an empty string when the input is valid, otherwise the message to show. On the same day
// the begin must be strictly before the end, so 9:00–9:00 is refused; across days any times are
// accepted.
QString TfmTerminassistent::Pruefen() const
{
    QTime Beginn, Ende;
    if (!ReadTime(Einzelterminbeginnuhrzeit, Beginn))
        return QStringLiteral("Die Beginnzeit „%1“ ist keine Uhrzeit. Bitte als Stunde:Minute eingeben, z. B. 09:15.")
            .arg(Einzelterminbeginnuhrzeit->currentText());
    if (!ReadTime(Einzelterminenduhrzeit, Ende))
        return QStringLiteral("Die Endzeit „%1“ ist keine Uhrzeit. Bitte als Stunde:Minute eingeben, z. B. 09:30.")
            .arg(Einzelterminenduhrzeit->currentText());
    const QDate B = Einzelterminbeginndatum->date(), E = Einzelterminenddatum->date();
    if (B > E || (B == E && !(Beginn < Ende)))
        return QStringLiteral("Der Termin muß vor dessen Ende beginnen");
    return QString();
}

// Returns true when there is nothing to save. A failed check or a database error shows a message,
// returns false and keeps the edit. Callers that move away, insert or close stop when it returns
// false.
bool TfmTerminassistent::Post()
{
    if (!FEditing)
        return true;
    const QString Fehler = Pruefen();
    if (!Fehler.isEmpty()) {
        MessageDialog(Fehler, mtError, mbOK, 0);
        return false;
    }
    QTime Beginn, Ende;
    ReadTime(Einzelterminbeginnuhrzeit, Beginn);
    ReadTime(Einzelterminenduhrzeit, Ende);
    // The purpose bits, participant and ID come from FEdit; dates, times, colour and note come
    // from the fields.
    TEinzelterminData Data = FEdit;
    Data.BeginnDatum = Einzelterminbeginndatum->date();
    Data.BeginnUhrzeit = Beginn;
    Data.EndDatum = Einzelterminenddatum->date();
    Data.EndUhrzeit = Ende;
    Data.Farbe = FFarbe;
    Data.Notiz = Notiz->toPlainText();
    // A record is stored as new while inserting or when it has no ID yet, and then goes out with
    // ID 0.
    const bool Neu = FInserting || Data.EinzelterminID <= 0;
    if (Neu)
        Data.EinzelterminID = 0;
    try {
        FAbfragen->Speichern(Data);
    } catch (const EDatabaseError &Error) {
        MessageDialog(Error.message(), mtError, mbOK, 0);
        return false;
    }
    TADODatenModule *Daten = ADODatenModule();
    int Ref = 0;
    // The stored row is read back for its current values and reference bits; the participant name
    // is then looked up from the data module.
    FAbfragen->Lesen(Data.EinzelterminID, Data, &Ref);
    Data.Teilnehmer = Data.PatientenID > 0 && Daten ? Daten->PatientName(Data.PatientenID) : QString();
    // FParam tells the broadcast whether the appointment is new or changed.
    FParam = Neu ? 0x1220 : 0x1230;
    FEinzelterminData = Data;
    FInserting = false;
    FEditing = false;
    if (Neu) {
        // In the single-appointment view the new appointment becomes the shown ID.
        FEinzelterminID = FView == vsEinzelterminID ? Data.EinzelterminID : FEinzelterminID;
        // A new appointment is appended at the end of the list and selected, without re-sorting.
        FRows.push_back(Data);
        FReferenziert.push_back(Ref);
        FIndex = int(FRows.size()) - 1;
    } else if (FIndex >= 0) {
        FRows[size_t(FIndex)] = Data;
        FReferenziert[size_t(FIndex)] = Ref;
    }
    ShowRow();
    // The record handed to the broadcast is the member FEinzelterminData, not a local.
    BroadcastMessage(WM_DATAMESSAGE, WPARAM(FParam), RecordParam(&FEinzelterminData));
    return true;
}

// Discards unsaved input by showing the current row again; an abandoned insert returns to the row
// at FIndex.
void TfmTerminassistent::Cancel()
{
    FInserting = false;
    FEditing = false;
    ShowRow();
}

// A pending edit is stored first, and a refused store cancels the insert. The new record takes the
// view's patient, if any, and the view's day or today.
void TfmTerminassistent::Insert()
{
    if (FEditing && !Post())
        return;
    FInserting = true;
    FEdit = TEinzelterminData();
    FEdit.PatientenID = FPatientenID > 0 ? FPatientenID : 0;
    TADODatenModule *Daten = ADODatenModule();
    if (FEdit.PatientenID > 0 && Daten)
        FEdit.Teilnehmer = Daten->PatientName(FEdit.PatientenID);
    FShowing = true;
    const QDate Tag = FDate.isValid() ? FDate : KeloDateTime::Today();
    Einzelterminbeginndatum->setDate(Tag);
    Einzelterminbeginnuhrzeit->setEditText(QString());
    Einzelterminenddatum->setDate(Tag);
    Einzelterminenduhrzeit->setEditText(QString());
    SetFarbe(Terminfarbe(SettingsFile()));
    for (QCheckBox *B : {cbDiagnose, cbTherapie, cbRechnung, cbSonstiges}) {
        B->setChecked(false);
        B->setEnabled(true);
    }
    Teilnehmer->setText(FEdit.Teilnehmer);
    Notiz->clear();
    pnlEinzeltermin->setEnabled(true);
    FShowing = false;
    FEditing = true;
    UpdateNavigation();
}

// Asks first. The appointment's billed positions are unlinked before the row is deleted. FIndex is
// then clamped: deleting index 2 of 3 rows selects index 1, and deleting the only row leaves -1.
void TfmTerminassistent::Delete()
{
    const TEinzelterminData *Row = Current();
    if (!Row || FInserting)
        return;
    if (MessageDialog(LoadResourceText(107), mtConfirmation, mbOK | mbCancel, 0) != mrOk)
        return;
    TADODatenModule *Daten = ADODatenModule();
    FEinzelterminData = *Row;
    if (Daten)
        Daten->UnlinkAbgerechnetePositionen(Row->EinzelterminID, 4);
    FAbfragen->Loeschen(Row->EinzelterminID);
    FParam = 0x1210;
    FRows.erase(FRows.begin() + FIndex);
    FReferenziert.erase(FReferenziert.begin() + FIndex);
    FIndex = std::min(FIndex, int(FRows.size()) - 1);
    FEditing = false;
    ShowRow();
    BroadcastMessage(WM_DATAMESSAGE, WPARAM(FParam), RecordParam(&FEinzelterminData));
}

// A pending edit is stored first, and a refused store keeps the position. Steps stop at the ends
// of the list. After moving, the host form is asked to show the reached appointment.
void TfmTerminassistent::Navigate(int Step)
{
    if (FRows.empty() || (FEditing && !Post()))
        return;
    switch (Step) {
    case -2: FIndex = 0; break;
    case -1: FIndex = std::max(0, FIndex - 1); break;
    case 1: FIndex = std::min(int(FRows.size()) - 1, FIndex + 1); break;
    default: FIndex = int(FRows.size()) - 1; break;
    }
    ShowRow();
    if (const TEinzelterminData *Row = Current())
        if (THostForm *Host = HostForm())
            SendMessage(Host, WM_HOSTMESSAGE, MakeWParam(MK_EINZELTERMIN, MA_SHOW), Row->EinzelterminID);
}

// Each view reacts only to its own key. The patient and date views reload only when the value
// differs, and the date view also answers an appointment key by selecting that row and raising the
// form.
void TfmTerminassistent::DoShowObject(TMessage &Message)
{
    const int Key = MessageKey(Message.WParam);
    if (FView == vsEinzelterminID && Key == MK_EINZELTERMIN) {
        FPatientenID = 0;
        FDate = QDate();
        FEinzelterminID = int(Message.LParam);
        Reload(FEinzelterminID);
        ShowRow();
    } else if (FView == vsPatientenID && Key == MK_PATIENT && int(Message.LParam) != FPatientenID) {
        FPatientenID = int(Message.LParam);
        FDate = QDate();
        Reload(0);
        ShowRow();
    } else if (FView == vsDate && Key == MK_TAG && Message.LParam) {
        // For the day key, LParam carries a pointer to a QDate.
        const QDate D = *ParamRecord<QDate>(Message.LParam);
        if (D != FDate) {
            FPatientenID = 0;
            FDate = D;
            Reload(0);
            ShowRow();
        }
    } else if (FView == vsDate && Key == MK_EINZELTERMIN) {
        for (int I = 0; I < int(FRows.size()); ++I)
            if (FRows[size_t(I)].EinzelterminID == int(Message.LParam) && I != FIndex) {
                FIndex = I;
                ShowRow();
            }
        raise();
    }
}

// Ignored while editing so unsaved input is not replaced. Otherwise the list is reread and the
// current appointment stays selected if it still exists.
void TfmTerminassistent::DoDeleted(TMessage &Message)
{
    const int Key = MessageKey(Message.WParam);
    if (Key != MK_PATIENTENDATA && Key != MK_EINZELTERMINDATA)
        return;
    if (FEditing)
        return;
    const TEinzelterminData *Row = Current();
    Reload(Row ? Row->EinzelterminID : 0);
    ShowRow();
}

// Only the date view reloads, and only when the new appointment's begin-to-end dates include the
// shown day.
void TfmTerminassistent::DoInserted(TMessage &Message)
{
    if (MessageKey(Message.WParam) != MK_EINZELTERMINDATA || FEditing || FView != vsDate)
        return;
    const auto *Data = ParamRecord<TEinzelterminData>(Message.LParam);
    if (Data && Data->BeginnDatum <= FDate && FDate <= Data->EndDatum) {
        const TEinzelterminData *Row = Current();
        Reload(Row ? Row->EinzelterminID : 0);
        ShowRow();
    }
}

// A patient change renames the participant in FEdit and the field only, not in FRows. An
// appointment change stores a pending edit first, then rereads the list.
void TfmTerminassistent::DoChanged(TMessage &Message)
{
    const int Key = MessageKey(Message.WParam);
    if (Key == MK_PATIENTENDATA) {
        const auto *Patient = ParamRecord<TPatientenData>(Message.LParam);
        if (Patient && FEdit.PatientenID == Patient->PatientenID) {
            FEdit.Teilnehmer = JoinNames(Patient->Nachname, Patient->Vorname);
            Teilnehmer->setText(FEdit.Teilnehmer);
        }
        return;
    }
    if (Key != MK_EINZELTERMINDATA || FRows.empty())
        return;
    // A pending edit is stored first, then the rows are read again.
    if (FEditing && !Post())
        return;
    const TEinzelterminData *Row = Current();
    Reload(Row ? Row->EinzelterminID : 0);
    ShowRow();
}

// A display change resizes the form for the new magnification.
void TfmTerminassistent::DoNotify(TMessage &Message)
{
    if (MessageKey(Message.WParam) == MK_NONE && Message.LParam == NC_DISPLAYCHANGED)
        ApplySizes();
}

// Space, Return, Enter or a left click on the colour square open the colour chooser and consume
// the event; everything else goes to the base class.
bool TfmTerminassistent::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == shpEinzelterminfarbe) {
        const bool Taste = Event->type() == QEvent::KeyPress &&
                           (static_cast<QKeyEvent *>(Event)->key() == Qt::Key_Space ||
                            static_cast<QKeyEvent *>(Event)->key() == Qt::Key_Return ||
                            static_cast<QKeyEvent *>(Event)->key() == Qt::Key_Enter);
        const bool Klick = Event->type() == QEvent::MouseButtonRelease &&
                           static_cast<QMouseEvent *>(Event)->button() == Qt::LeftButton;
        if (Taste || Klick) {
            laEinzelterminfarbeClick();
            return true;
        }
    }
    return TDockForm::eventFilter(Watched, Event);
}

// A pending edit is stored before closing; a refused store keeps the form open.
void TfmTerminassistent::closeEvent(QCloseEvent *Event)
{
    if (FEditing && !Post()) {
        Event->ignore();
        return;
    }
    TDockForm::closeEvent(Event);
}

// --- TfmTerminassistentDlg --------------------------------------------------------------------

TfmTerminassistentDlg::TfmTerminassistentDlg(QWidget *Owner) : TfmTerminassistent(Owner, QStringLiteral("Terminassistent"))
{
    setObjectName(QStringLiteral("fmTerminassistentDlg"));
    setWindowTitle(QStringLiteral("Terminassistent"));
    setProperty("HelpContext", 305);
    auto *Buttons = new QWidget(this);
    pnlButtons = Buttons;
    Buttons->setObjectName(QStringLiteral("pnlButtons"));
    auto *Row = new QHBoxLayout(Buttons);
    Row->addStretch();
    auto Button = [&](const char *Name, const QString &Caption, const QString &Hint) {
        auto *B = new QPushButton(Caption, Buttons);
        B->setObjectName(QString::fromLatin1(Name));
        B->setToolTip(Hint);
        Row->addWidget(B);
        return B;
    };
    // The default button, so Enter in the dialog triggers Ok.
    btnOk = Button("btnOk", QStringLiteral("Ok"), QStringLiteral("Änderungen übernehmen"));
    btnOk->setDefault(true);
    btnAbbrechen = Button("btnAbbrechen", QStringLiteral("Abbrechen"), QStringLiteral("Änderungen nicht übernehmen"));
    btnHilfe = Button("btnHilfe", QStringLiteral("&Hilfe"), QStringLiteral("Allgemeine Hilfe zur Bedienung des Formulars"));
    layout()->addWidget(Buttons);
    connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
    connect(btnAbbrechen, &QPushButton::clicked, this, [this] { btnAbbrechenClick(); });
    connect(btnHilfe, &QPushButton::clicked, this, [this] { btnHilfeClick(); });
    // The dialog always edits a single appointment, so the list navigation, insert and delete are
    // hidden.
    SetView(vsEinzelterminID);
    ApplySizes();
    FinishCreation();
}

TfmTerminassistentDlg::~TfmTerminassistentDlg() = default;

// Adds the button row. Its top margin (30 − 22) / 2 = 4 pixels at the design size centres the
// 22-pixel buttons in the 30-pixel row.
void TfmTerminassistentDlg::ApplySizes()
{
    TfmTerminassistent::ApplySizes();
    if (!pnlButtons)
        return;  // the editor's part, while the base is being built
    pnlButtons->setFixedHeight(Skaliert(30));
    auto *Row = static_cast<QHBoxLayout *>(pnlButtons->layout());
    // From the right edge leftwards: "&Hilfe" 2 pixels from the edge, the
    // others 6 apart, at the design size.
    Row->setContentsMargins(0, (Skaliert(30) - Skaliert(22)) / 2, Skaliert(2), 0);
    Row->setSpacing(Skaliert(6));
    for (QPushButton *B : {btnOk, btnAbbrechen, btnHilfe})
        B->setFixedSize(Skaliert(75), Skaliert(22));
    // The dialog opens at its design size: the editor, the tool bar above and
    // the buttons below.
    layout()->activate();
    // Height = editor 268 + tool bar hint + button row 30, all scaled; activating the layout first
    // gives the tool bar a current size hint.
    resize(Skaliert(370), Skaliert(268) + hcbEinzeltermine->sizeHint().height() + Skaliert(30));
}

// Runs until Done ends FModal with a result such as mrOk or mrCancel.
int TfmTerminassistentDlg::ShowModal()
{
    return FModal.Exec(*this);
}

void TfmTerminassistentDlg::Done(int Result) { FModal.Done(Result); }

// Stores first, and a refused store keeps the dialog open. Flag & 7 tests the diagnosis, therapy
// and billing bits (1, 2, 4) but not Sonstiges (8). If the user declines to assign a patient, the
// dialog still closes with mrOk.
void TfmTerminassistentDlg::btnOkClick()
{
    if (!Post())
        return;
    const TEinzelterminData *Row = Current();
    if (Row && (Row->Flag & 7) && Row->PatientenID < 1) {
        // A diagnosis, therapy or billing appointment is about a patient: the
        // animated assistant is asked first, then the user.
        FAssistanceID = 9;
        // FAssistanceID is set only while HandleAssistant runs and is reset right after.
        TMessage Bitte{WM_ASSISTANT, AS_LINK, 1, 0};
        HandleAssistant(Bitte);
        FAssistanceID = 0;
        if (MessageDialog(QStringLiteral("Ein Termin zur Diagnose, Therapie oder Rechnung braucht einen Teilnehmer. "
                                         "Jetzt einen Patienten zuordnen?"),
                          mtConfirmation, mbYes | mbNo, 0) == mrYes) {
            // A chosen patient starts editing, so the Post below stores it. A cancelled chooser
            // leaves nothing to store, and that Post returns true.
            sbtnTeilnehmerladenClick();
            if (!Current()) {
                Cancel();
            } else if (!Post()) {
                return;
            }
        }
    }
    Done(mrOk);
}

// Only the unsaved input is discarded; appointments already stored stay stored.
void TfmTerminassistentDlg::btnAbbrechenClick()
{
    Cancel();
    Done(mrCancel);
}

void TfmTerminassistentDlg::btnHilfeClick()
{
    // The main window answers F1 with the page of the help context.
    QKeyEvent F1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QApplication::sendEvent(btnHilfe, &F1);
}

void TfmTerminassistentDlg::closeEvent(QCloseEvent *Event)
{
    // While the modal run is active the window close is refused, and the dialog is ended through
    // Done instead; outside it the base handling applies.
    if (FModal.Running()) {
        Event->ignore();
        // The close box stores like "Ok"; a refused edit keeps the dialog open.
        if (Post())
            Done(mrOk);
        return;
    }
    TfmTerminassistent::closeEvent(Event);
}
