/*
 * Shows the items of a record in an eight-column grid and writes typed text back into their
 * dataset. TPositionenModell maps each column to a field of a TZeilenAbfrage: it reads stored
 * record values for most rows and the live field value for the row being edited, and derives the
 * total. TPositionengitter is the view: it sizes the columns, hides the ones the cost category
 * does not need and gives the remaining width to the description. Edits go from the delegate
 * through setData, which first moves the dataset cursor to the row, into SetText, which checks
 * dates and numbers before starting an edit and, for a reference or description, fills in the
 * matching cost type. The pick lists are loaded on first use from a source and dropped when the
 * source changes.
 */
#include "billing/Positionengitter.h"

#include "core/ADODaten.h"
#include "core/Field.h"
#include "core/KeloCurrency.h"
#include "core/KeloDateTime.h"
#include "core/MessageDialog.h"
#include "framework/Bilder.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QBrush>
#include <QColor>
#include <QHeaderView>
#include <QPalette>
#include <QStyle>

#include <algorithm>
#include <cmath>

// Reads a row's stored value without moving the cursor; an empty variant for a field of another
// dataset, a non-data field, a row out of range or a field index beyond the record.
QVariant TZeilenAbfrage::StoredValue(int Row, const TField &Field) const
{
    if (Field.DataSet() != this || Field.FieldKind() != TFieldKind::fkData || Row < 0 || Row >= RecordCount())
        return {};
    const TRecord &Record = Records()[static_cast<size_t>(Row)];
    return Field.Index() >= 0 && Field.Index() < static_cast<int>(Record.size())
               ? Record[static_cast<size_t>(Field.Index())]
               : QVariant();
}

QString PositionsFeldname(int Spalte)
{
    // The order of the names must follow the ps column constants, since the column index picks the
    // name; an out-of-range column gives "".
    static const char *const Namen[psSpaltenanzahl] = {"Datum", "Verweis", "Beschreibung", "Faktor",
                                                       "Einheit", "Betrag",  "MwSt",         "Gesamtbetrag"};
    return Spalte >= 0 && Spalte < psSpaltenanzahl ? QString::fromLatin1(Namen[Spalte]) : QString();
}

namespace {

bool Zahlspalte(int Spalte)
{
    return Spalte == psFaktor || Spalte == psBetrag || Spalte == psMwSt || Spalte == psGesamtbetrag;
}

QString Zahltext(const QVariant &Wert, const QString &Format)
{
    // A null or invalid value shows as empty text, not as 0.
    return Wert.isNull() || !Wert.isValid() ? QString() : KeloCurrency::FormatNumber(Format, Wert.toDouble());
}

} // namespace

// --- the model -------------------------------------------------------------------------

class TPositionenModell : public TDataSetRowsModel
{
public:
    explicit TPositionenModell(TPositionengitter *Gitter) : TDataSetRowsModel(Gitter), FGitter(Gitter) {}

    // The cast relies on the dataset having been given through SetDaten, which only takes a
    // TZeilenAbfrage.
    TZeilenAbfrage *Daten() const { return static_cast<TZeilenAbfrage *>(DataSet()); }
    void SetDaten(TZeilenAbfrage *Daten) { SetDataSet(Daten); }

    bool Offen() const { return Open(); }

    // The row the cursor (or the inserted row) is on; -1 when none.
    int AktuelleZeile() const { return CursorRow(); }

    bool Bearbeitet(int Zeile) const { return Editing(Zeile); }

    // The row under edit shows the field's current buffer, so unsaved input appears at once; other
    // rows read straight from the records. Empty when the dataset is closed or has no such field.
    QVariant Wert(int Zeile, const QString &Name) const
    {
        if (!Offen())
            return {};
        const TField *Feld = Daten()->FindField(Name);
        if (!Feld)
            return {};
        return Bearbeitet(Zeile) ? Feld->Value() : Daten()->StoredValue(Zeile, *Feld);
    }

    // Bearbeiten gives the editor's text: the full short date format and unformatted numbers; the
    // display uses a two-digit year and grouped formats with fixed decimals.
    QString Text(int Zeile, int Spalte, bool Bearbeiten) const
    {
        switch (Spalte) {
        case psDatum: {
            const QVariant W = Wert(Zeile, PositionsFeldname(psDatum));
            if (W.isNull() || !W.isValid())
                return QString();
            // A date may come as a double day number and is then converted through
            // KeloDateTime::toDate.
            const QDate D = W.typeId() == QMetaType::Double ? KeloDateTime::toDate(W.toDouble()) : W.toDate();
            return D.toString(Bearbeiten ? KeloDateTime::shortDateFormat() : QStringLiteral("dd.MM.yy"));
        }
        case psFaktor:
            return Zahltext(Wert(Zeile, PositionsFeldname(Spalte)), QString());
        case psBetrag:
            return Zahltext(Wert(Zeile, PositionsFeldname(Spalte)), Bearbeiten ? QString() : QStringLiteral("#,##0.00"));
        case psMwSt:
            return Zahltext(Wert(Zeile, PositionsFeldname(Spalte)), Bearbeiten ? QString() : QStringLiteral("#,##0.0"));
        // The total is not stored: factor times single amount, e.g. 2.3 × 10.72 = 24.656 shown
        // with two decimals. No amount gives empty text; a missing factor reads as 0.
        case psGesamtbetrag: {
            const QVariant Betrag = Wert(Zeile, PositionsFeldname(psBetrag));
            if (Betrag.isNull() || !Betrag.isValid())
                return QString();
            return KeloCurrency::FormatNumber(QStringLiteral("#,##0.00"),
                                              Wert(Zeile, PositionsFeldname(psFaktor)).toDouble() * Betrag.toDouble());
        }
        default:
            return Wert(Zeile, PositionsFeldname(Spalte)).toString();
        }
    }

    bool Abgerechnet(int Zeile) const
    {
        // An item counts as invoiced only while the grid locks invoiced items and its RechnungsID
        // is 1 or more.
        return FGitter->AbgerechneteSperren() && Wert(Zeile, QStringLiteral("RechnungsID")).toInt() >= 1;
    }

    QString Hinweis(int Zeile) const
    {
        // The range warning for the item's description, factor and amount; an empty text means no
        // warning, which the roles below test for.
        return Rahmenhinweis(Wert(Zeile, PositionsFeldname(psBeschreibung)).toString(),
                             Faktorspalte(FGitter->Kategorie().Faktorbezeichner), Wert(Zeile, PositionsFeldname(psFaktor)),
                             Wert(Zeile, PositionsFeldname(psBetrag)));
    }

    int columnCount(const QModelIndex &Parent = QModelIndex()) const override
    {
        return Parent.isValid() ? 0 : psSpaltenanzahl;
    }

    QVariant data(const QModelIndex &Index, int Role) const override
    {
        if (!Index.isValid() || !Offen())
            return {};
        switch (Role) {
        case Qt::DisplayRole:
            return Text(Index.row(), Index.column(), false);
        case Qt::EditRole:
            return Text(Index.row(), Index.column(), true);
        case Qt::ForegroundRole:
            // Invoiced rows are greyed first, so their totals never turn red.
            if (Abgerechnet(Index.row()))
                return QApplication::palette().brush(QPalette::Disabled, QPalette::Text);
            if (Index.column() == psGesamtbetrag && !Hinweis(Index.row()).isEmpty())
                return QBrush(QColor(0xB0, 0x00, 0x00));
            return {};
        // A fee outside the range of its description is marked where the
        // total stands; the practitioner may bill it all the same.
        case Qt::DecorationRole:
            if (Index.column() == psGesamtbetrag && !Hinweis(Index.row()).isEmpty())
                return QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning);
            return {};
        case Qt::ToolTipRole:
            // The warning shows as tooltip on the single amount too, where the user enters the
            // fee.
            if (Index.column() == psGesamtbetrag || Index.column() == psBetrag)
                if (const QString H = Hinweis(Index.row()); !H.isEmpty())
                    return H;
            return {};
        case Qt::TextAlignmentRole:
            return Zahlspalte(Index.column()) ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter)) : QVariant();
        default:
            return {};
        }
    }

    // Column titles come from the cost category's labels, with fixed German titles where a label
    // is empty.
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role) const override
    {
        if (Orientation != Qt::Horizontal || Role != Qt::DisplayRole)
            return QAbstractTableModel::headerData(Section, Orientation, Role);
        const TKostenartenkategorie &K = FGitter->Kategorie();
        switch (Section) {
        case psDatum: return QStringLiteral("Datum");
        case psVerweis: return K.Verweisbezeichner.isEmpty() ? QStringLiteral("Verweis") : K.Verweisbezeichner;
        case psBeschreibung:
            return K.Beschreibungsbezeichner.isEmpty() ? QStringLiteral("Beschreibung") : K.Beschreibungsbezeichner;
        case psFaktor: return K.Faktorbezeichner.isEmpty() ? QStringLiteral("Faktor") : K.Faktorbezeichner;
        case psEinheit: return QStringLiteral("Einheit");
        case psBetrag: return QStringLiteral("Einzel");
        case psMwSt: return QStringLiteral("MwSt.");
        case psGesamtbetrag: return QStringLiteral("Gesamt");
        default: return {};
        }
    }

    Qt::ItemFlags flags(const QModelIndex &Index) const override
    {
        Qt::ItemFlags Flags = QAbstractTableModel::flags(Index);
        // The total is computed and never editable; an invoiced row or a dataset that cannot be
        // modified is read-only.
        if (Index.isValid() && Offen() && Daten()->CanModify() && Index.column() != psGesamtbetrag
            && !Abgerechnet(Index.row()))
            Flags |= Qt::ItemIsEditable;
        return Flags;
    }

    bool setData(const QModelIndex &Index, const QVariant &Value, int Role) override
    {
        if (!Index.isValid() || Role != Qt::EditRole || !Offen())
            return false;
        // SetText works on the current record, so the cursor moves to the edited row first
        // (SetRecNo counts from 1); a row at or past RecordCount, such as an inserted one, is left
        // on the cursor.
        if (Index.row() != AktuelleZeile() && Index.row() < Daten()->RecordCount())
            Daten()->SetRecNo(Index.row() + 1);
        return FGitter->SetText(Index.column(), Value.toString());
    }

private:
    TPositionengitter *FGitter;
};

// --- the grid --------------------------------------------------------------------------

TPositionengitter::TPositionengitter(QWidget *Parent) : TKeloDBGrid(Parent), FModell(new TPositionenModell(this))
{
    setObjectName(QStringLiteral("Positionen"));
    setModel(FModell);
    // The delegate asks the grid for each column's pick list when an editor opens.
    setItemDelegate(new TPickListDelegate([this](const QModelIndex &Index) { return PickList(Index.column()); }, this));
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                    | QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    // The editing helper gets dataset and current row through lambdas, so it follows a later
    // SetDataSet.
    FBedienung = new TDBGridEditing(this, [this] { return Positionen(); }, [this] { return FModell->AktuelleZeile(); });
    setWordWrap(false);
    // Applies widths and hidden columns for the default category before any category is set.
    SpaltenAnzeigen();
}

void TPositionengitter::SetzeSpaltenbreiten()
{
    // The design widths, but never narrower than a typical value or the
    // title: a date or an amount cut to "20,…" is no use on a bill.
    static const int Breiten[psSpaltenanzahl] = {60, 50, 150, 40, 45, 55, 40, 60};
    static const char *const Muster[psSpaltenanzahl] = {"00.00.00", "00.00", "", "0,0",
                                                         "Packung",  "9.999,99", "19,0", "99.999,99"};
    // Each width is the widest of the scaled design width, the title plus 12 pixels and the sample
    // text plus 12, e.g. design 55 scaled to 69 beats a sample of 60. The description is skipped:
    // PasseBeschreibungAn sizes it.
    const TBilderModule *Bilder = BilderModule();
    for (int S = 0; S < psSpaltenanzahl; ++S) {
        if (S == psBeschreibung)
            continue;
        const int Titel = horizontalHeader()->fontMetrics().horizontalAdvance(
                              FModell->headerData(S, Qt::Horizontal, Qt::DisplayRole).toString())
                          + 12;
        const int Wert = fontMetrics().horizontalAdvance(QString::fromLatin1(Muster[S])) + 12;
        // Without an image module the design width is used unscaled.
        setColumnWidth(S, std::max({Bilder ? Bilder->Scaled(Breiten[S]) : Breiten[S], Titel, Wert}));
    }
}

TZeilenAbfrage *TPositionengitter::Positionen() const
{
    return FModell->Daten();
}

void TPositionengitter::SetDataSet(TZeilenAbfrage *DataSet)
{
    // The base grid keeps the dataset too: the search dialog finds it there.
    TKeloDBGrid::SetDataSet(DataSet);
    // The model follows the same dataset, so rows and cursor come from it.
    FModell->SetDaten(DataSet);
}

void TPositionengitter::SetKategorie(const TKostenartenkategorie &Kategorie)
{
    FKategorie = Kategorie;
    SpaltenAnzeigen();
    // The titles depend on the category, so the header is told to repaint all columns.
    emit FModell->headerDataChanged(Qt::Horizontal, 0, psSpaltenanzahl - 1);
}

void TPositionengitter::SetZiffern(std::function<TZiffernliste()> Quelle)
{
    FZiffernQuelle = std::move(Quelle);
    // Dropping the cached lists makes the next PickList load them from the new source.
    FZiffern.reset();
}

QStringList TPositionengitter::PickList(int Spalte) const
{
    // References and descriptions load on first request; without a source the lists stay empty.
    if ((Spalte == psVerweis || Spalte == psBeschreibung) && !FZiffern)
        FZiffern = FZiffernQuelle ? FZiffernQuelle() : TZiffernliste();
    switch (Spalte) {
    case psVerweis: return FZiffern->Verweise;
    case psBeschreibung: return FZiffern->Beschreibungen;
    case psEinheit: return FKategorie.Einheiten;
    default: return {};
    }
}

bool TPositionengitter::MwStSichtbar() const
{
    // The VAT column shows only when the rate times 100 truncates to non-zero: 0.004 gives 0 and
    // hides it, 0.01 gives 1.
    return std::trunc(FKategorie.MwSt * 100) != 0;
}

void TPositionengitter::SpaltenAnzeigen()
{
    // Widths come first because PasseBeschreibungAn subtracts the visible columns' widths.
    SetzeSpaltenbreiten();
    setColumnHidden(psDatum, !DatumSichtbar());
    setColumnHidden(psEinheit, !EinheitSichtbar());
    setColumnHidden(psMwSt, !MwStSichtbar());
    PasseBeschreibungAn(width());
}

QString TPositionengitter::CellText(int Zeile, int Spalte) const
{
    return FModell->Text(Zeile, Spalte, false);
}

QString TPositionengitter::Hinweis(int Zeile) const
{
    return FModell->Offen() ? FModell->Hinweis(Zeile) : QString();
}

bool TPositionengitter::Abgerechnet(int Zeile) const
{
    return FModell->Offen() && FModell->Abgerechnet(Zeile);
}

TField *TPositionengitter::Feld(int Spalte) const
{
    TZeilenAbfrage *D = Positionen();
    // The total has no field; null too while no dataset is open.
    return D && D->Active() && Spalte != psGesamtbetrag ? D->FindField(PositionsFeldname(Spalte)) : nullptr;
}

bool TPositionengitter::SetText(int Spalte, const QString &Text)
{
    // True when the field took the text; false leaves the old value, with a warning for unreadable
    // or out-of-range input.
    TZeilenAbfrage *D = Positionen();
    TField *F = Feld(Spalte);
    if (!D || !F || !D->CanModify())
        return false;
    // An invoiced item is the invoice's: it is changed there, never here.
    if (FModell->AktuelleZeile() >= 0 && Abgerechnet(FModell->AktuelleZeile()))
        return false;
    const auto Ablehnen = [](const QString &Meldung) {
        MessageDialog(Meldung, mtWarning, mbOK, 0);
        return false;
    };
    switch (Spalte) {
    case psDatum: {
        if (Text.trimmed().isEmpty()) {
            // An empty date clears the field only when FLeerLoescht is set; otherwise it is
            // refused silently.
            if (!FLeerLoescht)
                return false;
            // An edit starts only from browse state, so an insert or an edit already running goes
            // on.
            if (D->State() == TDataSetState::dsBrowse)
                D->Edit();
            F->Clear();
            return true;
        }
        const QDate Datum = KeloDateTime::parseShortDate(Text.trimmed());
        if (!Datum.isValid())
            return Ablehnen(QStringLiteral("\u201E%1\u201C ist kein g\u00FCltiges Datum. Der bisherige Wert bleibt "
                                           "erhalten.")
                                .arg(Text.trimmed()));
        if (D->State() == TDataSetState::dsBrowse)
            D->Edit();
        F->SetAsDateTime(QDateTime(Datum, QTime(0, 0)));
        return true;
    }
    case psFaktor:
    case psBetrag:
    case psMwSt: {
        // Only the VAT column has limits; the others use the default range.
        const TZahlBereich Bereich = Spalte == psMwSt ? MwStBereich : TZahlBereich();
        // Check before editing: a refused text must not even start an edit.
        double Probe = 0;
        const bool Leer = Text.trimmed().isEmpty();
        // A readable number outside the range is refused with a message before any edit starts.
        if (!Leer && KeloCurrency::TryParseNumber(Text, Probe) && (Probe < Bereich.Minimum || Probe > Bereich.Maximum))
            return Ablehnen(ZahlEingabeMeldung(TZahlEingabe::AusserBereich, Text, Bereich));
        // Empty text without FLeerLoescht is refused silently; text that is no number is refused
        // with a message.
        if (Leer ? !FLeerLoescht : !KeloCurrency::TryParseNumber(Text, Probe))
            return Leer ? false : Ablehnen(ZahlEingabeMeldung(TZahlEingabe::Ignoriert, Text, Bereich));
        if (D->State() == TDataSetState::dsBrowse)
            D->Edit();
        const TZahlEingabe Ergebnis = SetZahlText(*F, Text, FLeerLoescht, Bereich);
        // Only a stored or cleared value counts as success.
        return Ergebnis == TZahlEingabe::Gespeichert || Ergebnis == TZahlEingabe::Geleert;
    }
    default:
        break;
    }
    if (D->State() == TDataSetState::dsBrowse)
        D->Edit();
    // Other columns take the trimmed text; an empty one clears the field.
    const QString Wert = Text.trimmed();
    if (Wert.isEmpty())
        F->Clear();
    else
        F->SetAsString(Wert);
    // A reference or description that names a cost type fills in the other of the two, the unit
    // and the price; this needs a data module and a non-empty text.
    if ((Spalte == psVerweis || Spalte == psBeschreibung) && FDaten && !Wert.isEmpty()) {
        const TKostenartTreffer T =
            SucheKostenart(*FDaten, Spalte == psVerweis ? TKostenartSuche::Verweis : TKostenartSuche::Beschreibung, Wert);
        if (T.Gefunden) {
            if (Spalte == psVerweis)
                D->FieldByName(PositionsFeldname(psBeschreibung))->SetAsString(T.Beschreibung);
            else
                D->FieldByName(PositionsFeldname(psVerweis))->SetAsString(T.Verweis);
            // The factor and single price come from the factor column kind, the patient's factor
            // (0 when no source is set) and the cost type's own factor and amount.
            const TPositionspreis Preis = Positionspreis(Faktorspalte(FKategorie.Faktorbezeichner),
                                                         PatientFaktor ? PatientFaktor() : 0, T.Faktor, T.Betrag);
            D->FieldByName(PositionsFeldname(psFaktor))->SetValue(Preis.Faktor);
            // An empty unit is stored as null, not as "".
            D->FieldByName(PositionsFeldname(psEinheit))->SetValue(T.Einheit.isEmpty() ? QVariant() : QVariant(T.Einheit));
            D->FieldByName(PositionsFeldname(psBetrag))->SetValue(Preis.Betrag);
        }
    }
    return true;
}

void TPositionengitter::PasseBeschreibungAn(int PanelBreite)
{
    // The description gets what is left of the panel: e.g. 800 pixels minus 28 minus 400 for the
    // other visible columns leaves 372.
    int Rest = PanelBreite - 28;
    for (int S = 0; S < psSpaltenanzahl; ++S)
        if (S != psBeschreibung && !isColumnHidden(S))
            Rest -= columnWidth(S);
    // Like every other column never narrower than its title: in a narrow
    // form at a large display size the grid scrolls sideways instead.
    const int Titel = horizontalHeader()->fontMetrics().horizontalAdvance(
                          FModell->headerData(psBeschreibung, Qt::Horizontal, Qt::DisplayRole).toString())
                      + 12;
    // With 72 pixels or less left its width stays, only widened to its title.
    if (Rest > 72)
        setColumnWidth(psBeschreibung, std::max(Rest, Titel));
    else if (columnWidth(psBeschreibung) < Titel)
        setColumnWidth(psBeschreibung, Titel);
}

void TPositionengitter::resizeEvent(QResizeEvent *Event)
{
    TKeloDBGrid::resizeEvent(Event);
    // Recomputed after the base class has resized, so the description follows the new width.
    PasseBeschreibungAn(width());
}
