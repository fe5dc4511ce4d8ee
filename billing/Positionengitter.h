#pragma once

#include "billing/Kostenkatalog.h"
#include "core/ADOConnection.h"
#include "core/ADOQuery.h"
#include "framework/KeloDBGrids.h"

#include <QStringList>

#include <functional>
#include <optional>

class TADODatenModule;
class TPositionenModell;

// A query whose rows a grid reads directly. Drawing a grid must read every
// row while one of them is being edited; moving the cursor there would post
// the edit. The item grid takes a query on Rechnungspositionen ("SELECT
// Rechnungspositionen.* …"), the cost-type window one on Kostenarten.
class TZeilenAbfrage : public TADOQuery
{
public:
    using TADOQuery::TADOQuery;
    // The stored value of a data field in row Row (0-based); Null outside.
    QVariant StoredValue(int Row, const TField &Field) const;
};

// The columns of the item grid, in the order shown.
enum TPositionsspalte : int {
    psDatum,
    psVerweis,
    psBeschreibung,
    psFaktor,
    psEinheit,
    psBetrag,
    psMwSt,
    psGesamtbetrag,
    psSpaltenanzahl
};

// The one grid of billing items: the items window edits the items of an
// interview, treatment, appointment or patient with it, the invoice window
// the items of an invoice on its tab "Rechnungspositionen". The invoice
// window uses it like this:
//
//   Gitter = new TPositionengitter(Seite);           // "Positionen"
//   Gitter->SetDatenModul(Daten);
//   Gitter->SetDataSet(Rechnungspositionen);          // a TZeilenAbfrage
//   Gitter->PatientFaktor = [this] { return Daten->PatientAbrechnungsfaktor(FPatientenID); };
//   Gitter->SetKategorie(LeseKostenartenkategorie(*Daten, FKategorieID));  // before the list opens
//   Gitter->SetZiffern([=] { return LeseZiffern(*Daten, Tab.ID); });  // all cost types of the tab
//
// Columns: Datum (shown when the category dates its items), code,
// description, factor (titles from the category), unit (shown when the
// category offers units, with them as pick list), "Einzel", "MwSt." (shown
// when the category's VAT rate is not 0) and "Gesamt" = Faktor × Betrag.
// Typing a code or a description looks the cost type up in all catalogues
// and fills the rest of the item, priced by the category's factor column
// (Positionspreis: the patient's factor multiplies fees, never quantities);
// numbers and dates follow the number input rule (an empty text clears,
// anything that is no number is refused with a German message and the old
// value stays). A fee outside the GebüH range of its description is marked
// (Hinweis). Items that belong to an invoice
// (RechnungsID ≥ 1) cannot be edited here and are drawn grey; the window
// decides what else that means (the delete button). The description column
// takes the room the others leave.
class TPositionengitter : public TKeloDBGrid
{
    Q_OBJECT
public:
    explicit TPositionengitter(QWidget *Parent = nullptr);

    TZeilenAbfrage *Positionen() const;
    void SetDataSet(TZeilenAbfrage *DataSet);
    void SetDatenModul(TADODatenModule *Daten) { FDaten = Daten; }

    // The category's titles and the visibility of date, unit and VAT column.
    void SetKategorie(const TKostenartenkategorie &Kategorie);
    const TKostenartenkategorie &Kategorie() const { return FKategorie; }
    // The pick lists of code and description, in code order: Quelle reads
    // them when an editor first asks, not every time an invoice is shown
    // (on the practice server each read is a round trip).
    void SetZiffern(std::function<TZiffernliste()> Quelle);
    QStringList PickList(int Spalte) const;

    bool DatumSichtbar() const { return FKategorie.Datum; }
    bool EinheitSichtbar() const { return !FKategorie.Einheiten.isEmpty(); }
    // Trunc(MwSt · 100) ≠ 0.
    bool MwStSichtbar() const;

    // Whether an empty text clears a date or number field (invoices) or is
    // ignored like any other text that is none (the items window).
    void SetLeerLoescht(bool Value) { FLeerLoescht = Value; }
    bool LeerLoescht() const { return FLeerLoescht; }

    // The patient whose billing factor a looked-up cost type gets.
    std::function<double()> PatientFaktor;

    // A text typed into a column of the current row, as the in-place editor
    // gives it (the row goes into edit mode first). False when it was
    // refused: the message was shown and the item is unchanged.
    bool SetText(int Spalte, const QString &Text);
    // The text a cell shows (row 0-based, the edited row with its pending values).
    QString CellText(int Zeile, int Spalte) const;
    // Whether a row belongs to an invoice.
    bool Abgerechnet(int Zeile) const;
    // The note of a fee line whose fee per service leaves the GebüH range of
    // its description (Rahmenhinweis), shown as a warning sign and a red
    // total with the note as tip; empty for every other row.
    QString Hinweis(int Zeile) const;
    // Whether items that belong to an invoice are read-only and grey (the
    // items window, the default); the invoice window edits its own items.
    void SetAbgerechneteSperren(bool Value) { FAbgerechneteSperren = Value; }
    bool AbgerechneteSperren() const { return FAbgerechneteSperren; }
    // The focus into the code cell of the current row, its editor open:
    // where a new item's code is typed (its date is filled in already).
    void BearbeiteAktuelleZeile() { FBedienung->EditCursorRow(psVerweis); }
    // The field a column edits; nullptr for the total.
    TField *Feld(int Spalte) const;

    // Gives the description column the room left: the width of the grid's
    // panel − 28 − the other visible columns, when that is more than 72.
    void PasseBeschreibungAn(int PanelBreite);

protected:
    void resizeEvent(QResizeEvent *Event) override;

private:
    void SpaltenAnzeigen();
    void SetzeSpaltenbreiten();

    TPositionenModell *FModell = nullptr;
    TDBGridEditing *FBedienung = nullptr;
    TADODatenModule *FDaten = nullptr;
    TKostenartenkategorie FKategorie;
    std::function<TZiffernliste()> FZiffernQuelle;
    mutable std::optional<TZiffernliste> FZiffern;
    bool FLeerLoescht = false;
    bool FAbgerechneteSperren = true;
};

// The German field names of a billing item column ("Verweis" …).
QString PositionsFeldname(int Spalte);
