/*
 * Edits the cost codes of one outline entry at a time: the tabs pick an entry and its category,
 * and one query holds that entry's rows. A table view shows the rows through TKostenartenModell
 * and TKostenartenDelegate. Typed text goes from setData to TfmKostenarten::SetText, which puts
 * the current record into edit and writes the field; a double click on a kind column toggles that
 * kind instead. The dataset hooks do the work around this: BeforeOpen reads the category (titles,
 * units, widths), AfterOpen fills the VAT field, BeforePost refuses an empty or used code, and
 * BeforeDelete asks first. Changing tabs, Ok and a new row each save the pending row first, and a
 * refused save stops them.
 */
#include "billing/Kostenarten.h"

#include "billing/Kostenartentyp.h"
#include "billing/Kostenkatalog.h"
#include "billing/Positionengitter.h"
#include "core/ADODaten.h"
#include "core/ADOQuery.h"
#include "core/DatabaseError.h"
#include "core/KeloCurrency.h"
#include "core/MessageDialog.h"
#include "framework/Bilder.h"
#include "framework/KeloDBGrids.h"

#include <QAbstractTableModel>
#include <QAction>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

// The category of the current tab, replaced in BeforeOpen and when a tab has no category. Its
// Daten supplies the column titles, the units, the VAT rate and whether a category was found at
// all.
struct TfmKostenarten::TKategorie
{
    TKostenartenkategorie Daten;
};

namespace {

// The rows of one outline entry, sorted by code. The parameter is set before each Open, in
// tcKostenartenChange or in the constructor.
const char *const KostenartenSql = "SELECT Kostenarten.* FROM Kostenarten WHERE "
                                   "Kostenarten.KostenartengliederungsID=:KostenartengliederungsID ORDER BY Verweis";
// Counts a code across all outline entries, not only the current one. BeforePost uses it to refuse
// a code already in use when a row is inserted.
const char *const CountSql = "SELECT Count(*) AS Anzahl FROM Kostenarten WHERE Verweis=:Verweis";

// The kind of a kind column, and the patient image its title shows.
constexpr int ArtBit[4] = {abDiagnose, abTherapie, abTermin, abPatient};
// Both tables are indexed directly by a kind column's number, as ArtBild[Section] and
// ArtBit[Spalte] show, so the kind columns have to stay the first four.
constexpr int ArtBild[4] = {16, 17, 15, 13};
constexpr int HakenBild = 7;

// Every column that is not named here, the kind columns included, maps to KostenartTyp, the one
// string that holds all four kind flags.
QString Feldname(int Spalte)
{
    switch (Spalte) {
    case ksVerweis: return QStringLiteral("Verweis");
    case ksBeschreibung: return QStringLiteral("Beschreibung");
    case ksEinheit: return QStringLiteral("Einheit");
    case ksFaktor: return QStringLiteral("Faktor");
    case ksBetrag: return QStringLiteral("Betrag");
    default: return QStringLiteral("KostenartTyp");
    }
}

// Speichern, SetText and the double click use this to choose between calling Edit first and going
// straight to Post.
bool Bearbeitend(const TDataSet &D)
{
    return D.State() == TDataSetState::dsEdit || D.State() == TDataSetState::dsInsert;
}

} // namespace

// --- the grid's model ----------------------------------------------------------------------

class TKostenartenModell : public TDataSetRowsModel
{
public:
    TKostenartenModell(TfmKostenarten *Fenster, TZeilenAbfrage *Daten)
        : TDataSetRowsModel(Fenster), FFenster(Fenster), FDaten(Daten)
    {
        SetDataSet(Daten);
    }

    int AktuelleZeile() const { return CursorRow(); }

    // The row being edited shows the record buffer, so unsaved input is visible; other rows show
    // their stored values. Returns an empty QVariant while the list is closed or the field is
    // missing.
    QVariant Wert(int Zeile, int Spalte) const
    {
        const TField *Feld = FDaten->Active() ? FDaten->FindField(Feldname(Spalte)) : nullptr;
        if (!Feld)
            return {};
        return Editing(Zeile) ? Feld->Value() : FDaten->StoredValue(Zeile, *Feld);
    }

    // A flag is the character at the column's position in KostenartTyp, where '1' means set. For
    // example, "0100" in column 1 is true. A string too short for the column reads as unset.
    bool Art(int Zeile, int Spalte) const
    {
        const QString Typ = Wert(Zeile, Spalte).toString();
        return Spalte < Typ.size() && Typ.at(Spalte) == QLatin1Char('1');
    }

    int columnCount(const QModelIndex &Parent = QModelIndex()) const override
    {
        return Parent.isValid() ? 0 : ksSpaltenanzahl;
    }

    QVariant data(const QModelIndex &Index, int Role) const override
    {
        if (!Index.isValid())
            return {};
        const int Spalte = Index.column();
        if (Spalte <= ksPatient) {
            // Kind columns show only the check image, drawn by the delegate.
            if (Role == Qt::UserRole)
                return Art(Index.row(), Spalte);
            return {};
        }
        const QVariant W = Wert(Index.row(), Spalte);
        switch (Role) {
        case Qt::DisplayRole:
            // Two decimals; an amount stored with more before amounts were
            // checked shows them all rather than a rounded value that is not stored.
            if (Spalte == ksBetrag)
                return W.isNull() || !W.isValid() ? QString()
                                                  : KeloCurrency::FormatNumber(QStringLiteral("#,##0.00####"), W.toDouble());
            if (Spalte == ksFaktor)
                return W.isNull() || !W.isValid() ? QString() : KeloCurrency::FormatNumber(QString(), W.toDouble());
            return W.toString();
        // The editor gets the default number format for both amount and factor, and an empty text
        // for a null value.
        case Qt::EditRole:
            if (Spalte == ksBetrag || Spalte == ksFaktor)
                return W.isNull() || !W.isValid() ? QString() : KeloCurrency::FormatNumber(QString(), W.toDouble());
            return W.toString();
        case Qt::TextAlignmentRole:
            return Spalte == ksBetrag || Spalte == ksFaktor ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter)) : QVariant();
        default: return {};
        }
    }

    QVariant headerData(int Section, Qt::Orientation Orientation, int Role) const override
    {
        if (Orientation != Qt::Horizontal)
            return QAbstractTableModel::headerData(Section, Orientation, Role);
        // Kind columns get an icon and a one-letter tooltip; "DTAP"[Section] relies on Section
        // being 0 … 3 here.
        if (Section <= ksPatient) {
            if (Role == Qt::DecorationRole && BilderModule())
                return BilderModule()->Images(TImageFamily::Patient, dn16x16).Icon(ArtBild[Section]);
            if (Role == Qt::ToolTipRole)
                return QString(QLatin1Char("DTAP"[Section]));
            return {};
        }
        // The titles come from the window's category, not the model. That is why BeforeOpen emits
        // headerDataChanged when a new category is read.
        if (Role == Qt::DisplayRole)
            return FFenster->Spaltentitel(Section);
        return {};
    }

    Qt::ItemFlags flags(const QModelIndex &Index) const override
    {
        Qt::ItemFlags Flags = QAbstractTableModel::flags(Index);
        // The kind columns are switched by a double click, never typed into.
        if (Index.isValid() && Index.column() >= ksVerweis && FDaten->CanModify())
            Flags |= Qt::ItemIsEditable;
        return Flags;
    }

    bool setData(const QModelIndex &Index, const QVariant &Value, int Role) override
    {
        if (!Index.isValid() || Role != Qt::EditRole || !FDaten->Active())
            return false;
        // SetText writes through the dataset's current record, so the cursor moves to the edited
        // row first. RecNo counts from 1, hence row + 1. A row past RecordCount, such as one being
        // appended, leaves the cursor where it is.
        if (Index.row() != AktuelleZeile() && Index.row() < FDaten->RecordCount())
            FDaten->SetRecNo(Index.row() + 1);
        // The view learns from this whether the text was stored. A refused number returns false
        // and changes nothing.
        return FFenster->SetText(Index.column(), Value.toString());
    }

private:
    TfmKostenarten *FFenster;
    TZeilenAbfrage *FDaten;
};

namespace {

// The unit column picks from the units in use; the flag columns show a check mark.
class TKostenartenDelegate : public TPickListDelegate
{
public:
    explicit TKostenartenDelegate(TfmKostenarten *Fenster)
        : TPickListDelegate(
              [Fenster](const QModelIndex &Index) {
                  // Only the unit column gets a pick list, made of the units of the current
                  // category; an empty list means a plain editor.
                  return Index.column() == ksEinheit ? Fenster->Einheiten() : QStringList();
              },
              Fenster)
    {
    }

    void paint(QPainter *Painter, const QStyleOptionViewItem &Option, const QModelIndex &Index) const override
    {
        TPickListDelegate::paint(Painter, Option, Index);
        // The base delegate paints the cell first. The check mark is added only over a kind cell
        // whose flag is set, and only when the images are there.
        if (Index.column() > ksPatient || !Index.data(Qt::UserRole).toBool() || !BilderModule())
            return;
        const QPixmap Haken = BilderModule()->Images(TImageFamily::Misc, dn16x16).Pixmap(HakenBild);
        // The pixmap's device-independent size keeps the mark at its logical size on a scaled
        // display; alignedRect centres it in the cell.
        const QRect Ziel(QPoint(0, 0), Haken.deviceIndependentSize().toSize());
        Painter->drawPixmap(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, Ziel.size(), Option.rect), Haken);
    }
};

} // namespace

// --- the window ----------------------------------------------------------------------------

TfmKostenarten::TfmKostenarten(QWidget *Owner)
    : TKeloForm(Owner, QStringLiteral("Abrechnungsziffern")), FDaten(ADODatenModule()),
      FKategorie(std::make_unique<TKategorie>())
{
    setObjectName(QStringLiteral("fmKostenarten"));
    setWindowFlag(Qt::Window);
    // Without a data module the query has no connection. The tabs are then never built, and the
    // list opens only where a connection exists.
    FKostenarten = new TZeilenAbfrage(FDaten ? &FDaten->ADOCKeloLng() : nullptr, this);
    FKostenarten->setObjectName(QStringLiteral("Kostenarten"));
    FKostenarten->SetSQL(QString::fromLatin1(KostenartenSql));
    FKostenarten->BeforeOpen = [this](TDataSet &) { KostenartenBeforeOpen(); };
    FKostenarten->AfterOpen = [this](TDataSet &) { KostenartenAfterOpen(); };
    // Closing the list, on a tab change or in the destructor, posts a modified pending row rather
    // than dropping it. If BeforePost refuses the row, EAbort is caught here and the close goes
    // on.
    FKostenarten->BeforeClose = [](TDataSet &D) {
        if (!Bearbeitend(D) || !D.Modified())
            return;
        try {
            D.Post();
        } catch (const EAbort &) {
            // The saving rules refused it and the user has been told.
        }
    };
    FKostenarten->AfterInsert = [this](TDataSet &) { KostenartenAfterInsert(); };
    FKostenarten->BeforePost = [this](TDataSet &) { KostenartenBeforePost(); };
    FKostenarten->BeforeDelete = [this](TDataSet &) { KostenartenBeforeDelete(); };

    auto *Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(4, 4, 4, 4);
    FTabs = new TKostenartenTabs(this);
    Layout->addWidget(FTabs);
    FGitter = new QTableView(this);
    FGitter->setObjectName(QStringLiteral("Kostenartenuebersicht"));
    FModell = new TKostenartenModell(this, FKostenarten);
    FGitter->setModel(FModell);
    FGitter->setItemDelegate(new TKostenartenDelegate(this));
    FGitter->verticalHeader()->hide();
    FGitter->setWordWrap(false);
    FGitter->verticalHeader()->setDefaultSectionSize(FGitter->fontMetrics().height() + 6);
    FGitter->setSelectionMode(QAbstractItemView::SingleSelection);
    // Typing into a cell starts editing at once. The kind columns are not editable (see flags) and
    // are switched through the double click below.
    FGitter->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                             | QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    connect(FGitter, &QTableView::doubleClicked, this, [this](const QModelIndex &Index) {
        if (Index.isValid() && Index.column() <= ksPatient)
            KostenartenuebersichtDblClick(Index.column());
    });
    new TDBGridEditing(FGitter, [this] { return FKostenarten; }, [this] { return FModell->AktuelleZeile(); });
    Layout->addWidget(FGitter, 1);

    auto *Unten = new QWidget(this);
    auto *UntenLayout = new QHBoxLayout(Unten);
    UntenLayout->setContentsMargins(0, 0, 0, 0);
    auto *MWStLabel = new QLabel(QStringLiteral("&MwSt. [%]:"), Unten);
    MWStLabel->setObjectName(QStringLiteral("laMWSt"));
    FMWSt = new QLineEdit(Unten);
    FMWSt->setObjectName(QStringLiteral("MWSt"));
    FMWSt->setMaximumWidth(60);
    FMWSt->setAlignment(Qt::AlignRight);
    MWStLabel->setBuddy(FMWSt);
    // editingFinished also fires when focus leaves the field. The isModified check keeps an
    // unchanged rate from being written back.
    connect(FMWSt, &QLineEdit::editingFinished, this, [this] {
        if (FMWSt->isModified())
            MWStExit();
    });
    UntenLayout->addWidget(MWStLabel);
    UntenLayout->addWidget(FMWSt);
    UntenLayout->addStretch(1);
    auto *Navigator = new QToolBar(Unten);
    Navigator->setObjectName(QStringLiteral("dbnKostenarten"));
    // Adds one navigator action with its object name, tooltip and handler.
    const auto Knopf = [&](const char *Name, const QString &Text, const QString &Hinweis, auto Handler) {
        QAction *A = Navigator->addAction(Text);
        A->setObjectName(QString::fromLatin1(Name));
        A->setToolTip(Hinweis);
        connect(A, &QAction::triggered, this, Handler);
    };
    // Wraps a TDataSet step so the navigation buttons do nothing while no list is open, as on a
    // tab without a category.
    const auto Gehe = [this](void (TDataSet::*Schritt)()) {
        return [this, Schritt] {
            if (FKostenarten->Active())
                (FKostenarten->*Schritt)();
        };
    };
    Knopf("dbnErste", QStringLiteral("|<"), QStringLiteral("Erste Abrechnungsziffer"), Gehe(&TDataSet::First));
    Knopf("dbnVorherige", QStringLiteral("<"), QStringLiteral("Vorherige Abrechnungsziffer"), Gehe(&TDataSet::Prior));
    Knopf("dbnNaechste", QStringLiteral(">"), QStringLiteral("Nächste Abrechnungsziffer"), Gehe(&TDataSet::Next));
    Knopf("dbnLetzte", QStringLiteral(">|"), QStringLiteral("Letzte Abrechnungsziffer"), Gehe(&TDataSet::Last));
    Knopf("dbnEinfuegen", QStringLiteral("+"), QStringLiteral("Abrechnungsziffer einfügen"), [this] { NeueKostenart(); });
    Knopf("dbnLoeschen", QStringLiteral("−"), QStringLiteral("Abrechnungsziffer löschen"), [this] { LoescheKostenart(); });
    Knopf("dbnSpeichern", QStringLiteral("✓"), QStringLiteral("Bearbeitete Abrechnungsziffer speichern"),
          [this] { Speichern(); });
    Knopf("dbnAbbrechen", QStringLiteral("✗"), QStringLiteral("Bearbeitung der Abrechnungsziffer abbrechen"), [this] {
        if (FKostenarten->Active())
            FKostenarten->Cancel();
    });
    UntenLayout->addWidget(Navigator);
    Layout->addWidget(Unten);

    auto *Status = new QWidget(this);
    Status->setObjectName(QStringLiteral("pnlStatus"));
    auto *StatusLayout = new QHBoxLayout(Status);
    StatusLayout->setContentsMargins(0, 0, 0, 0);
    FRecordCount = new QLabel(Status);
    FRecordCount->setObjectName(QStringLiteral("laRecordCount"));
    FHint = new QLabel(Status);
    FHint->setObjectName(QStringLiteral("laHint"));
    StatusLayout->addWidget(FRecordCount);
    StatusLayout->addWidget(FHint, 1);
    FOk = new QPushButton(QStringLiteral("Ok"), Status);
    FOk->setObjectName(QStringLiteral("btnOk"));
    FOk->setToolTip(QStringLiteral("Änderungen übernehmen"));
    FOk->setDefault(true);
    FAbbrechen = new QPushButton(QStringLiteral("Abbrechen"), Status);
    FAbbrechen->setObjectName(QStringLiteral("btnAbbrechen"));
    FAbbrechen->setToolTip(QStringLiteral("Änderungen nicht übernehmen"));
    FHilfe = new QPushButton(QStringLiteral("&Hilfe"), Status);
    FHilfe->setObjectName(QStringLiteral("btnHilfe"));
    connect(FOk, &QPushButton::clicked, this, [this] { Done(mrOk); });
    connect(FAbbrechen, &QPushButton::clicked, this, [this] { Done(mrCancel); });
    connect(FHilfe, &QPushButton::clicked, this, [this] {
        if (OnHelp)
            OnHelp(property("HelpContext").toInt());
    });
    StatusLayout->addWidget(FOk);
    StatusLayout->addWidget(FAbbrechen);
    StatusLayout->addWidget(FHilfe);
    Layout->addWidget(Status);

    // The record count and the mode hint follow every change of the dataset and of its current
    // record.
    connect(FKostenarten, &TDataSet::dataSetChanged, this, [this] { AktualisiereStatus(); });
    connect(FKostenarten, &TDataSet::recordChanged, this, [this] { AktualisiereStatus(); });

    // Opening: the tabs, then the first tab's list.
    if (FDaten)
        FTabs->Build(*FDaten);
    // This is connected only after Build, so building the tabs triggers no change. The explicit
    // call then opens the first tab's list.
    connect(FTabs, &QTabBar::currentChanged, this, [this] { tcKostenartenChange(); });
    tcKostenartenChange();
    const TBilderModule *Bilder = BilderModule();
    // Design size 637 × 409, scaled by the image module where there is one.
    resize(Bilder ? Bilder->Scaled(637) : 637, Bilder ? Bilder->Scaled(409) : 409);
    FinishCreation();
    // Without any tab (an empty outline) the list still opens for entry 1.
    if (!FKostenarten->Active() && FTabs->count() == 0 && FDaten && FDaten->ADOCKeloLng().Connected()) {
        FGliederungsID = 1;
        FKostenarten->Parameters().SetValues(QStringLiteral("KostenartengliederungsID"), 1);
        FKostenarten->Open();
    }
}

// Close runs BeforeClose, which may post a pending row. Its exceptions are swallowed because a
// destructor must not throw.
TfmKostenarten::~TfmKostenarten()
{
    try {
        FKostenarten->Close();
    } catch (const std::exception &) {
    }
    // The grid asks its titles of the category, which goes with the members
    // before the widgets do: a window closed while shown would read it freed.
    delete FGitter;
    FGitter = nullptr;
}

// KostenartID works both ways. On entry, a positive id selects its outline entry's tab and locates
// the row. On return, it is the current row's id after Ok, or 0 after a cancel or with an empty or
// closed list. FKostenartTyp gives rows appended during the dialog their kind flags and is reset
// to 0 afterwards.
int TfmKostenarten::ShowModal(int &KostenartID, int KostenartTyp)
{
    if (KostenartID > 0 && FDaten) {
        TADOQuery Suche(&FDaten->ADOCKeloLng());
        Suche.SetSQL(QStringLiteral("SELECT KostenartengliederungsID FROM Kostenarten WHERE KostenartID=:KostenartID"));
        Suche.ParamByName("KostenartID").SetValue(KostenartID);
        Suche.Open();
        if (!Suche.IsEmpty())
            FTabs->SelectEntry(Suche.Fields(0)->AsInteger());
        // The list may still be closed, for example when the entry's tab has no category, so
        // Locate runs only on an open list.
        if (FKostenarten->Active())
            FKostenarten->Locate(QStringLiteral("KostenartID"), KostenartID);
    }
    FKostenartTyp = KostenartTyp;
    const int Ergebnis = FModal.Exec(*this);
    KostenartID = Ergebnis == mrOk && FKostenarten->Active() && !FKostenarten->IsEmpty()
                      ? FKostenarten->FieldByName(QStringLiteral("KostenartID"))->AsInteger()
                      : 0;
    FKostenartTyp = 0;
    return Ergebnis;
}

// Ok first writes a changed VAT rate and then the pending row; if either is refused, the window
// stays open. Any other result discards the pending row. The modal loop is then ended, or a
// modeless window is closed.
void TfmKostenarten::Done(int Result)
{
    if (Result == mrOk) {
        if (FMWSt->isModified() && !MWStExit())
            return;
        if (!Speichern())
            return;
    } else if (FKostenarten->Active()) {
        FKostenarten->Cancel();
    }
    if (FModal.Running())
        FModal.Done(Result);
    else
        close();
}

void TfmKostenarten::closeEvent(QCloseEvent *Event)
{
    // Closing the window while it runs modally counts as Abbrechen: the pending row is discarded.
    if (FModal.Running()) {
        if (FKostenarten->Active())
            FKostenarten->Cancel();
        FModal.CloseAsCancel(Event);
        return;
    }
    TKeloForm::closeEvent(Event);
}

void TfmKostenarten::tcKostenartenChange()
{
    // A cost type that cannot be saved (no code, a used code) keeps its tab:
    // the user was just asked to correct it.
    if (FKostenarten->Active() && !Speichern()) {
        const QSignalBlocker Stumm(FTabs);
        if (!FTabs->SelectEntry(FGliederungsID))
            FTabs->setCurrentIndex(-1);
        return;
    }
    const TTabObject Tab = FTabs->Current();
    FKategorieID = Tab.KategorieID;
    FGliederungsID = Tab.ID;
    // Speichern has just succeeded, so BeforeClose finds nothing left to post.
    FKostenarten->Close();
    // A tab without a category (KategorieID ≤ 0) leaves the list closed. The category is cleared,
    // so the category-based titles become empty and the rate cannot be edited.
    if (FKategorieID > 0) {
        FKostenarten->Parameters().SetValues(QStringLiteral("KostenartengliederungsID"), Tab.ID);
        FKostenarten->Open();
    } else {
        FKategorie->Daten = TKostenartenkategorie();
        FMWSt->clear();
        FMWSt->setEnabled(false);
    }
}

// The category is read before the rows arrive, so the titles, the visibility of the unit column
// and the column widths all match the new tab.
void TfmKostenarten::KostenartenBeforeOpen()
{
    FKategorie->Daten = FDaten ? LeseKostenartenkategorie(*FDaten, FKategorieID) : TKostenartenkategorie();
    FGitter->setColumnHidden(ksEinheit, !EinheitSichtbar());
    emit FModell->headerDataChanged(Qt::Horizontal, 0, ksSpaltenanzahl - 1);
    PasseSpaltenAn(FGitter->viewport()->width());
}

void TfmKostenarten::KostenartenAfterOpen()
{
    // The rate is read for the tab's category itself: the edit writes it
    // back by that key, never by matching the old value.
    FMWSt->setEnabled(FKategorie->Daten.Gefunden);
    FMWSt->setText(FKategorie->Daten.Gefunden ? KeloCurrency::FormatNumber(QStringLiteral("#,##0.0"), FKategorie->Daten.MwSt)
                                             : QString());
    // Clearing the modified flag keeps the text filled in here from being taken as user input by
    // editingFinished or Done.
    FMWSt->setModified(false);
}

// A new row takes the kind flags of the type passed to ShowModal (0 outside it) and the outline
// entry of the current tab.
void TfmKostenarten::KostenartenAfterInsert()
{
    FKostenarten->FieldByName(QStringLiteral("KostenartTyp"))->SetAsString(KostenartTypText(FKostenartTyp));
    FKostenarten->FieldByName(QStringLiteral("KostenartengliederungsID"))->SetAsInteger(FGliederungsID);
}

// Refuses an empty code (resource text 29) and, on insert, a code already counted anywhere (text
// 28). Either way EAbort stops the post. OK in the dialog keeps the row in edit for correction;
// Cancel discards the row. Speichern and BeforeClose catch the EAbort.
void TfmKostenarten::KostenartenBeforePost()
{
    const QString Verweis = FKostenarten->FieldByName(QStringLiteral("Verweis"))->AsString().trimmed();
    int Text = 0;
    if (Verweis.isEmpty()) {
        Text = 29;
    } else if (FKostenarten->State() == TDataSetState::dsInsert) {
        // No FDaten check here: rows can only be inserted into a list that is open, and that list
        // needed a connection to open.
        TADOQuery Anzahl(&FDaten->ADOCKeloLng());
        Anzahl.SetSQL(QString::fromLatin1(CountSql));
        Anzahl.ParamByName("Verweis").SetValue(Verweis);
        Anzahl.Open();
        if (Anzahl.Fields(0)->AsInteger() > 0)
            Text = 28;
    }
    if (Text == 0)
        return;
    if (MessageDialog(LoadResourceText(Text), mtConfirmation, mbOK | mbCancel, 0) != mrOk)
        FKostenarten->Cancel();
    throw EAbort();
}

// Declining the confirmation throws EAbort, which cancels the delete; LoescheKostenart turns it
// into false.
void TfmKostenarten::KostenartenBeforeDelete()
{
    if (MessageDialog(LoadResourceText(16), mtConfirmation, mbOK | mbCancel, 0) != mrOk)
        throw EAbort();
}

// Returns true when nothing is pending, and false only when BeforePost refused the row. Other
// exceptions pass through to the caller.
bool TfmKostenarten::Speichern()
{
    if (!FKostenarten->Active() || !Bearbeitend(*FKostenarten))
        return true;
    try {
        FKostenarten->Post();
    } catch (const EAbort &) {
        return false;
    }
    return true;
}

bool TfmKostenarten::NeueKostenart()
{
    if (!FKostenarten->Active())
        return false;
    // A refused pending row blocks the append, so at most one unsaved row exists at a time.
    if (!Speichern())
        return false;
    FKostenarten->Append();
    return true;
}

bool TfmKostenarten::LoescheKostenart()
{
    if (!FKostenarten->Active() || FKostenarten->IsEmpty())
        return false;
    try {
        FKostenarten->Delete();
    } catch (const EAbort &) {
        return false;
    }
    return true;
}

void TfmKostenarten::KostenartenuebersichtDblClick(int Spalte)
{
    // Only kind columns on a modifiable, open list. An empty list that is not inserting has no
    // record to toggle.
    if (Spalte < ksDiagnose || Spalte > ksPatient || !FKostenarten->Active() || !FKostenarten->CanModify())
        return;
    if (FKostenarten->IsEmpty() && FKostenarten->State() != TDataSetState::dsInsert)
        return;
    if (!Bearbeitend(*FKostenarten))
        FKostenarten->Edit();
    TField *Typ = FKostenarten->FieldByName(QStringLiteral("KostenartTyp"));
    // KostenartTypUmgeschaltet flips the one flag of the column, given by ArtBit, in the record
    // buffer. The row stays in edit until it is saved.
    Typ->SetAsString(KostenartTypUmgeschaltet(Typ->AsString(), ArtBit[Spalte]));
}

bool TfmKostenarten::SetText(int Spalte, const QString &Text)
{
    // Kind columns are refused here because they are changed only by a double click.
    if (Spalte < ksVerweis || !FKostenarten->Active() || !FKostenarten->CanModify())
        return false;
    TField *Feld = FKostenarten->FieldByName(Feldname(Spalte));
    // An empty number text is refused silently; any other text that is not stored gets a warning
    // naming the allowed range.
    if (Spalte == ksFaktor || Spalte == ksBetrag) {
        // The rule of the field, checked before the record goes into edit: a
        // refused text changes nothing, and what is stored is what is shown.
        const TZahlBereich &Bereich = Spalte == ksBetrag ? KostenartBetragBereich : KostenartFaktorBereich;
        const TZahlEingabe Pruefung = PruefeZahlText(Text, false, Bereich);
        if (Pruefung != TZahlEingabe::Gespeichert) {
            if (!Text.trimmed().isEmpty())
                MessageDialog(ZahlEingabeMeldung(Pruefung, Text, Bereich), mtWarning, mbOK, 0);
            return false;
        }
        if (!Bearbeitend(*FKostenarten))
            FKostenarten->Edit();
        return SetZahlText(*Feld, Text, false, Bereich) == TZahlEingabe::Gespeichert;
    }
    if (!Bearbeitend(*FKostenarten))
        FKostenarten->Edit();
    // Text is trimmed, and an empty result clears the field to null rather than storing an empty
    // string.
    const QString Wert = Text.trimmed();
    if (Wert.isEmpty())
        Feld->Clear();
    else
        Feld->SetAsString(Wert);
    return true;
}

// Writes the category's rate straight to the table with its own UPDATE, at once and outside the
// row dataset. Text that does not parse or falls outside MwStBereich brings a warning and restores
// the last stored rate. Returns false in that case and when there is no category.
bool TfmKostenarten::MWStExit()
{
    if (!FKategorie->Daten.Gefunden || !FDaten)
        return false;
    double Satz = 0;
    TZahlEingabe Ergebnis = TZahlEingabe::Gespeichert;
    if (!KeloCurrency::TryParseNumber(FMWSt->text(), Satz))
        Ergebnis = TZahlEingabe::Ignoriert;
    else if (Satz < MwStBereich.Minimum || Satz > MwStBereich.Maximum)
        Ergebnis = TZahlEingabe::AusserBereich;
    if (Ergebnis != TZahlEingabe::Gespeichert) {
        MessageDialog(ZahlEingabeMeldung(Ergebnis, FMWSt->text(), MwStBereich), mtWarning, mbOK, 0);
        FMWSt->setText(KeloCurrency::FormatNumber(QStringLiteral("#,##0.0"), FKategorie->Daten.MwSt));
        FMWSt->setModified(false);
        return false;
    }
    TADOQuery Satzaenderung(&FDaten->ADOCKeloLng());
    Satzaenderung.SetSQL(QStringLiteral("UPDATE Kostenartenkategorien SET MwSt=:MwSt WHERE KategorieID=:KategorieID"));
    Satzaenderung.ParamByName("MwSt").SetValue(Satz);
    Satzaenderung.ParamByName("KategorieID").SetValue(FKategorieID);
    Satzaenderung.ExecSQL();
    // The cached rate is updated so that a later refused entry restores this value and not an
    // older one.
    FKategorie->Daten.MwSt = Satz;
    FMWSt->setModified(false);
    return true;
}

QString TfmKostenarten::Spaltentitel(int Spalte) const
{
    // The code, description and factor titles come from the category, and are empty when it was
    // not found. The remaining titles are fixed.
    const TKostenartenkategorie &K = FKategorie->Daten;
    switch (Spalte) {
    case ksVerweis: return K.Verweisbezeichner;
    case ksBeschreibung: return K.Beschreibungsbezeichner;
    case ksFaktor: return K.Faktorbezeichner;
    case ksEinheit: return QStringLiteral("Einheit");
    case ksBetrag: return QStringLiteral("Betrag");
    case ksDiagnose: return QStringLiteral("D");
    case ksTherapie: return QStringLiteral("T");
    case ksTermin: return QStringLiteral("A");
    case ksPatient: return QStringLiteral("P");
    default: return QString();
    }
}

bool TfmKostenarten::EinheitSichtbar() const
{
    return !FKategorie->Daten.Einheiten.isEmpty();
}

QStringList TfmKostenarten::Einheiten() const
{
    return FKategorie->Daten.Einheiten;
}

// Kind columns get 17 px, scaled. Named columns get the larger of the scaled design width, their
// title plus 12 and a sample value plus 12. The description takes what is left of the panel after
// 45 px and every other visible column, but only when more than 116 remain; otherwise it keeps its
// width. For example, with a 637-pixel panel, no scaling, design widths winning and the unit
// column hidden: 637 − 45 − 68 − 60 − 35 − 40 = 389 for the description.
void TfmKostenarten::PasseSpaltenAn(int PanelBreite)
{
    const TBilderModule *Bilder = BilderModule();
    const auto Skaliert = [Bilder](int Breite) { return Bilder ? Bilder->Scaled(Breite) : Breite; };
    for (int S = ksDiagnose; S <= ksPatient; ++S)
        FGitter->setColumnWidth(S, Skaliert(17));
    // The design widths, but never narrower than the title or a typical value.
    const auto Breite = [this, &Skaliert](int Spalte, int Entwurf, const char *Muster) {
        const int Titel = FGitter->horizontalHeader()->fontMetrics().horizontalAdvance(Spaltentitel(Spalte)) + 12;
        const int Wert = FGitter->fontMetrics().horizontalAdvance(QString::fromLatin1(Muster)) + 12;
        FGitter->setColumnWidth(Spalte, std::max({Skaliert(Entwurf), Titel, Wert}));
    };
    Breite(ksVerweis, 60, "00.00");
    Breite(ksEinheit, 40, "Packung");
    Breite(ksFaktor, 35, "0,0");
    Breite(ksBetrag, 40, "9.999,99");
    int Rest = PanelBreite - 45;
    for (int S = 0; S < ksSpaltenanzahl; ++S)
        if (S != ksBeschreibung && !FGitter->isColumnHidden(S))
            Rest -= FGitter->columnWidth(S);
    if (Rest > 116)
        FGitter->setColumnWidth(ksBeschreibung, Rest);
}

void TfmKostenarten::resizeEvent(QResizeEvent *Event)
{
    TKeloForm::resizeEvent(Event);
    // The new width is applied to the columns after the base class has handled the resize.
    PasseSpaltenAn(FGitter->width());
}

void TfmKostenarten::AktualisiereStatus()
{
    // With no list open the status stays empty; otherwise it shows the row count and whether the
    // list is inserting, editing or showing.
    if (!FKostenarten->Active()) {
        FRecordCount->clear();
        FHint->clear();
        return;
    }
    FRecordCount->setText(QString::number(FKostenarten->RecordCount()));
    switch (FKostenarten->State()) {
    case TDataSetState::dsInsert: FHint->setText(QStringLiteral("Einfügen")); break;
    case TDataSetState::dsEdit: FHint->setText(QStringLiteral("Bearbeiten")); break;
    default: FHint->setText(QStringLiteral("Anzeigen")); break;
    }
}
