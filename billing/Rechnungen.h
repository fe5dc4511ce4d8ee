#pragma once

#include "billing/Mahnstufen.h"
#include "billing/rules/Mahngebuehren.h"
#include "billing/rules/Rechnungsbuchung.h"
#include "core/ADODaten.h"
#include "core/KeloMessages.h"
#include "framework/KeloForms.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QMenu;
class QAction;
class QTabWidget;
class QToolButton;
class TADODatenModule;
class TADOQuery;
class TDataSet;
class TKeloDBEdit;
class TKeloDBDateEdit;
class TKostenartenTabs;
class TPositionengitter;
class TZeilenAbfrage;
class TKeloDBMemo;

// The filter the accounting window puts on the invoice list (key 33): only
// the forms it sends are known, each becomes a condition with its number
// bound as a parameter, so the text itself never reaches the SQL.
//   ""                    every invoice of the patient
//   "RechnungsID>" n      the invoices made after n
//   "Zahlungsdatum=NULL"  the unpaid invoices
//   "PatientenID=" n      the invoices of patient n
struct TRechnungsfilter
{
    bool Bekannt = false;  // one of the forms above
    QString Bedingung;     // SQL condition on Rechnungen, empty for none
    QVariant Wert;         // bound to :Filterwert when the condition has it
};
TRechnungsfilter Rechnungsfilter(const QString &Text);

// The invoices of one patient ("Rechnungen"), newest first: the tab
// "Rechnung" edits the current invoice (number, date, payment, down payment,
// reminders, note), the tab "Rechnungspositionen" shows its items with the
// sums. The window follows the patient (0x0202) and the invoice (0x0802) a
// host selects and the accounting window's filter (0x2102), tells the host
// which invoice its navigator chose, prints the invoice and its reminder
// through the report module and merges them into word-processor letters
// (the invoice with its position lists, billing/Rechnungsbrief.h). The dates
// are picked from a calendar; an empty payment date stays empty until one is
// picked or typed.
//
// Every change is stored at once and told to all other windows: the invoice
// (0x1E20, 0x1E30, 0x1E10 with a TRechnungsData) and its items (0x1820, 0x1830,
// 0x1810), and after every item change the invoice's sums are worked out by
// the one money rule (billing/rules/Rechnungssummen.h) and stored.
//
// Under the bookkeeping lock (option "RechnungenSperren", billing/rules/Rechnungsbuchung.h)
// a printed invoice keeps its number, date and items: a change is refused
// with the offer of a cancellation invoice.
class TfmRechnungen : public TDockForm
{
    Q_OBJECT
public:
    explicit TfmRechnungen(QWidget *Owner, THostPageControl *DockHost = nullptr, QWidget *ControlPanel = nullptr);
    ~TfmRechnungen() override;


    TADOQuery *Rechnungen() const { return FRechnungen.get(); }
    TZeilenAbfrage *Rechnungspositionen() const { return FRechnungspositionen.get(); }
    TPositionengitter *Positionengitter() const { return Positionen; }
    TKostenartenTabs *Kostenarten() const { return tcKostenarten; }
    int PatientenID() const { return FPatientenID; }
    int RechnungsID() const { return FRechnungsID; }
    int Mahnstufe() const { return FZustand.Mahnstufe; }
    const TMahnzustand &Zustand() const { return FZustand; }
    bool Gesperrt() const { return FGesperrt; }
    QString Anschrift() const;
    QString Summentext() const;  // "&Summe:" of the current catalogue entry on the item page
    QString MwSttext() const;
    QString Restbetragtext() const;
    QString Gesamtbetragtext() const;

    // What the show requests do, callable directly.
    void SetPatient(int ID);
    void SelectRechnung(int ID);
    // The accounting window's filter (see TRechnungsfilter); an unknown text
    // is ignored and the list keeps its filter. The open list is read again
    // and stays on its invoice while that passes the filter.
    void SetFilter(const QString &Text);
    QString Filter() const { return FFilter; }

    // A new invoice for the patient (its number from the sequence); false
    // when there is no patient.
    bool NeueRechnung();
    // Stores a pending edit of the invoice; false when it was refused (the
    // message was shown and the invoice stays in edit mode).
    bool RechnungSpeichern();
    // Runs one change of a list; false when it was refused (and said so).
    bool Aendern(const std::function<void()> &Aenderung);
    // Deletes the current invoice after asking; its items become unbilled
    // again. False when nothing was deleted.
    bool RechnungLoeschen();
    // A new item on the current invoice (saving the invoice first); false
    // when the invoice is locked or there is none.
    bool NeuePosition();
    bool PositionSpeichern();
    bool PositionLoeschen();
    // Creates the cancellation of the current invoice after asking (unless
    // Fragen is false: the question was asked already) and shows it; its key
    // or 0. A cancelled invoice or a cancellation is refused with a message.
    int Stornieren(bool Fragen = true);
    // The current invoice's standing to a cancellation.
    const Rechnungsbuchung::TStornostand &Stornostand() const { return FStornostand; }

    void RechnungDrucken();
    void MahnungDrucken();
    void WordRechnung();
    void WordMahnung();

    void RefreshData() override;

    // The narrowest the docked form can be with every label whole: its
    // fields in one pair of columns.
    int MindestBreite() const;

protected:
    void DoNotify(TMessage &Message) override;
    void DoShowObject(TMessage &Message) override;
    void DoDeleted(TMessage &Message) override;
    void DoInserted(TMessage &Message) override;
    void DoChanged(TMessage &Message) override;
    void DoFloated() override;
    void closeEvent(QCloseEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void BuildWidgets();
    // The invoice's fields in two pairs of columns when the page is wide
    // enough for all their labels, else in one, so that no label is cut.
    void FelderAnordnen(bool Breit);
    int BreiteZweispaltig() const;
    int Spaltenbreite(bool Breit) const;
    void BindEvents();
    void OpenRechnungen();
    void CloseRechnungen();
    void OpenPositionen();
    void Gescrollt();
    void UpdateStates();
    // Printed under the lock, or settled by a cancellation: number, date and
    // items stay as they are.
    bool Festgeschrieben() const { return FGesperrt || FStornostand.Erledigt(); }
    void UpdatePositionsnavigator();
    void UpdateSummen();
    void UpdateKopf();
    void UpdateBilder();
    // The shown patient's header row as UpdateKopf read it last; read
    // afresh when it is another patient's.
    const TPatientKopf &Kopf();
    void FillRechnungsData(TRechnungsData &Data) const;
    void FillPositionsData(TDataSet &Positionen, TRechnungspositionsData &Data) const;
    void SummenSpeichern();
    // Refuses a change of a locked invoice with the offer of a cancellation;
    // true when the invoice is locked.
    bool GesperrtAbweisen();
    void StornoNachholen();
    bool SaveSilently();
    void SendHostSelection();
    void WordMerge(int Stufe);

    struct TFeldPaar
    {
        QLabel *Label = nullptr;  // none: the field takes the label's column too
        QWidget *Feld = nullptr;
    };
    QList<TFeldPaar> FFelderLinks;
    QList<TFeldPaar> FFelderRechts;
    QGridLayout *FFelderGitter = nullptr;
    QLabel *FNotizLabel = nullptr;
    QHBoxLayout *FNavRechnungZeile = nullptr;
    std::optional<bool> FFelderBreit;

    TADODatenModule *FDaten = nullptr;
    std::unique_ptr<TADOQuery> FRechnungen;
    std::unique_ptr<TZeilenAbfrage> FRechnungspositionen;
    int FPatientenID = 0;
    // Read once per patient shown and on every change of the patient: the
    // address line, the picture and the floating caption all show it.
    TPatientKopf FKopf;
    int FRechnungsID = 0;
    bool FGesperrt = false;
    // Read once per invoice shown, not on every field change.
    Rechnungsbuchung::TStornostand FStornostand;
    TMahngebuehren FGebuehren;
    bool FOpening = false;
    bool FStornoGewuenscht = false;
    int FParam = 0;
    QString FFilter;
    TRechnungsfilter FFilterBedingung;
    TMahnzustand FZustand;
    TRechnungsData FRechnungsData;
    TRechnungspositionsData FRechnungspositionsData;
    // The number and date the current invoice was loaded with (the lock compares against them).
    QString FGeladeneNummer;
    QVariant FGeladenesDatum;

    QLabel *hcbRechnungen = nullptr;
    QTabWidget *tabsRechnungen = nullptr;
    QToolButton *tbtnDrucken = nullptr;
    QToolButton *tbtnWord = nullptr;
    QAction *itmDruckenRechnung = nullptr;
    QAction *itmDruckenMahnung = nullptr;
    QAction *itmWordRechnung = nullptr;
    QAction *itmWordMahnung = nullptr;
    QAction *itmStorno = nullptr;
    QLabel *imgPatient = nullptr;
    TKeloDBDateEdit *edtRechnungsdatum = nullptr;
    TKeloDBEdit *edtRechnungsnummer = nullptr;
    TKeloDBDateEdit *edtZahlungsdatum = nullptr;
    TKeloDBEdit *edtAnzahlung = nullptr;
    QLabel *laGesamtbetragValue = nullptr;
    QLabel *laRestbetrag = nullptr;
    QLabel *laRestbetragValue = nullptr;
    QLabel *laStornostand = nullptr;
    QComboBox *cbxZahlungsart = nullptr;
    TKeloDBDateEdit *edtMahnung[3] = {nullptr, nullptr, nullptr};
    QLabel *laMahnung[3] = {nullptr, nullptr, nullptr};
    TKeloDBMemo *memNotiz = nullptr;
    QLabel *laPositionenKopf = nullptr;
    TKostenartenTabs *tcKostenarten = nullptr;
    TPositionengitter *Positionen = nullptr;
    int FKategorieID = 0;
    double FMwSt = 0;
    QLabel *laSummeValue = nullptr;
    QLabel *laMWStValue = nullptr;
    QToolButton *FNavRechnung[8] = {};
    QToolButton *FNavPosition[8] = {};
};
