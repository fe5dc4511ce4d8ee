#pragma once

#include <QDate>
#include <QDialog>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <vector>

class QLabel;
class QPushButton;
class QTableWidget;
class TADODatenModule;
class TdmBerichte;

// The reminder run ("Mahnlauf"): every invoice whose next reminder is due on
// a day, the reminders written for a chosen few in one go, and the rows the
// receivables summary and the export read as well.
//
//   std::vector<TMahnfall> faellig = FaelligeMahnungen(daten, KeloDateTime::Today());
//   TMahnlaufErgebnis e = MahnungenErstellen(daten, *dmBerichte(), faellig, heute, "Mahnungen.pdf", fortschritt);
//
// Amounts are the stored sums of the invoices in whole cents: the invoice
// window stores them by the one money rule after every change, and reading
// them keeps a run over thousands of invoices quick.

// One invoice as the reminder run, the receivables summary and the export
// read it.
struct TRechnungszeile
{
    int RechnungsID = 0;
    int PatientenID = 0;
    QString Rechnungsnummer;
    QString Patient;  // "Nachname, Vorname"
    QDate Rechnungsdatum;
    QDate Zahlungsdatum;
    QString Zahlungsart;
    qint64 NettoCent = 0;
    qint64 MwStCent = 0;
    qint64 AnzahlungCent = 0;
    std::array<QDate, 3> Mahnungen;
    // The reminder fees owed (billing/rules/Mahngebuehren.h): one per level sent.
    qint64 MahngebuehrCent = 0;
    QString Notiz;
    // A cancellation names the number of the invoice it cancels.
    QString StornoVon;
    // A cancellation of this invoice exists, with this number.
    bool Storniert = false;
    QString StorniertDurch;

    qint64 BruttoCent() const { return NettoCent + MwStCent; }
    bool Bezahlt() const { return Zahlungsdatum.isValid(); }
    bool Storno() const { return !StornoVon.isEmpty(); }
    // Settled by a cancellation: counts neither as owed nor as turnover.
    bool Stornoerledigt() const { return Storno() || Storniert; }
    // What the patient still owes, with the reminder fees: nothing once
    // paid, and nothing for a cancelled invoice or a cancellation, which
    // settle each other.
    qint64 OffenCent() const;
};

// The invoices of the practice, ordered by invoice date and key, with the
// cancellations matched to the invoices they cancel: all of them, or only the
// unpaid ones (and every cancellation), which is all a reminder run needs.
enum class TRechnungsauswahl { Alle, Unbezahlt };
std::vector<TRechnungszeile> RechnungszeilenLesen(TADODatenModule &Daten,
                                                  TRechnungsauswahl Auswahl = TRechnungsauswahl::Alle);

// The invoice number a cancellation's note names ("Storno der Rechnung X vom
// …"), "" for any other note.
QString StornierteNummer(const QString &Notiz);
// Sets Storniert on every invoice a cancellation of the same patient names.
void StornosZuordnen(std::vector<TRechnungszeile> &Zeilen);

// An invoice whose next reminder is due.
struct TMahnfall
{
    int RechnungsID = 0;
    int PatientenID = 0;
    QString Patient;
    QString Rechnungsnummer;
    QDate Rechnungsdatum;
    qint64 OffenCent = 0;
    int Stufe = 0;        // the reminder level now due, 1 … 3
    QDate FaelligSeit;    // the first day it was due
};

// The invoices whose next reminder level is due on Heute by the rules of the
// invoice window (Mahnstufen.h): dated, unpaid, something left to pay,
// neither cancelled nor a cancellation, and below the third level. Longest
// due first.
std::vector<TMahnfall> FaelligeMahnungen(const std::vector<TRechnungszeile> &Zeilen, const QDate &Heute);
std::vector<TMahnfall> FaelligeMahnungen(TADODatenModule &Daten, const QDate &Heute);

// The column of the reminder date of a level (1 … 3).
QString MahndatumSpalte(int Stufe);

struct TMahnlaufErgebnis
{
    bool Erfolg = false;
    bool Abgebrochen = false;
    QString Fehler;                  // German, for the user
    std::vector<int> RechnungsIDs;   // the invoices that got their reminder date
    QStringList Archivdateien;       // one PDF per reminder
    QString Sammeldatei;             // the combined PDF for printing
    // German, for the user: what could not take its name after the reminders
    // were entered (Erfolg is true then).
    QString Hinweis;
};

// Called after each reminder with the number done and the number in all;
// false cancels the run.
using TMahnlaufFortschritt = std::function<bool(int Erledigt, int Gesamt)>;

// Enters Mahndatum as the reminder date of each case's level, writes each
// reminder through the report module (which archives it as PDF/A and records
// the invoice as printed) and all of them into one PDF, Sammeldatei, for
// printing. All or nothing: the dates are entered in one transaction that is
// committed only after every document was written; a cancel or an error
// rolls it back and removes the documents of the run. The documents take
// their names in the archive and as Sammeldatei only after the commit, so a
// run ended by force leaves none of them (the start sorts out its hidden
// copies, ArchivAufraeumen), and a run repeated after it files each reminder
// once. Afterwards every open window is told of each changed invoice.
TMahnlaufErgebnis MahnungenErstellen(TADODatenModule &Daten, TdmBerichte &Berichte, const std::vector<TMahnfall> &Faelle,
                                     const QDate &Mahndatum, const QString &Sammeldatei,
                                     const TMahnlaufFortschritt &Fortschritt = {});

// The dialog of the reminder run: the due invoices, all ticked.
class TfmMahnlauf : public QDialog
{
    Q_OBJECT
public:
    TfmMahnlauf(TADODatenModule &Daten, std::vector<TMahnfall> Faelle, QWidget *Parent = nullptr);

    QTableWidget *Liste() const { return FListe; }
    // The cases still ticked.
    std::vector<TMahnfall> Ausgewaehlt() const;
    void AlleWaehlen(bool Gewaehlt);
    // Runs the reminders of the ticked invoices with a progress dialog and
    // writes the combined PDF to Sammeldatei; true when they were entered.
    bool Erstellen(const QString &Sammeldatei);
    bool Eingetragen() const { return FEingetragen; }

private:
    void Erstellen();
    void AuswahlGeaendert();

    TADODatenModule &FDaten;
    std::vector<TMahnfall> FFaelle;
    QTableWidget *FListe = nullptr;
    QLabel *FHinweis = nullptr;
    QPushButton *FErstellen = nullptr;
    bool FEingetragen = false;
};

// The reminder run from the accounting window: the due invoices of today;
// true when reminders were entered.
bool MahnlaufAusfuehren(QWidget *Parent, TADODatenModule &Daten);
