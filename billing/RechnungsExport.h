#pragma once

#include <QByteArray>
#include <QDate>
#include <QDialog>
#include <QString>
#include <QStringList>

#include <vector>

class TKeloDateEdit;
class TADODatenModule;

// The invoices and payments of a period as a CSV file for the tax adviser,
// in the form a German spreadsheet opens without an import dialog: ";"
// between fields, a decimal comma, dates as dd.MM.yyyy, UTF-8 with a byte
// order mark, CRLF line ends; a field holding ";", a quote or a line break is
// quoted, its quotes doubled.
//
// An invoice belongs to the period when its invoice date or its payment date
// lies in it, so the file serves accounts by invoices written and by money
// received alike. One row per invoice: the amounts by the one money rule from
// its items (the VAT per rate where it has items; an invoice without items
// has only its stored net and VAT).
//
// Patient names come from outside the practice: a text cell that starts with
// "=", "+", "-", "@", a tab or a carriage return gets a leading apostrophe, so a spreadsheet shows it
// instead of running it as a formula. Amounts are numbers and are never
// touched (a cancellation's "-100,00" stays a number).
//
//   QString fehler;
//   int n = RechnungsExportSchreiben(daten, von, bis, "Rechnungen.csv", fehler);  // -1 on failure
namespace RechnungsExport {

// One field as written into the file (quoted when it has to be).
QString Feld(const QString &Wert);
// A text cell, guarded against formula injection.
QString Text(const QString &Wert);
// Cents as "-1234,56".
QString Betrag(qint64 Cent);
QString Datum(const QDate &Datum);

// The whole file: BOM, rows joined by ";" and CRLF, ending with CRLF.
QByteArray Datei(const std::vector<QStringList> &Zeilen);

// The header and one row per invoice of the period (fields not yet quoted).
std::vector<QStringList> Zeilen(TADODatenModule &Daten, const QDate &Von, const QDate &Bis);

// Writes the file at once or not at all (QSaveFile). The number of invoices
// written, or -1 with Fehler set.
int Schreiben(TADODatenModule &Daten, const QDate &Von, const QDate &Bis, const QString &DateiName, QString &Fehler);

} // namespace RechnungsExport

// The dialog: the period and the file.
class TfmRechnungsExport : public QDialog
{
    Q_OBJECT
public:
    explicit TfmRechnungsExport(TADODatenModule &Daten, QWidget *Parent = nullptr);

    TKeloDateEdit *VonFeld() const { return FVon; }
    TKeloDateEdit *BisFeld() const { return FBis; }
    // Checks the period and writes the file; true when written.
    bool Exportieren(const QString &DateiName);

private:
    void Exportieren();

    TADODatenModule &FDaten;
    TKeloDateEdit *FVon = nullptr;
    TKeloDateEdit *FBis = nullptr;
};

// The export from the accounting window; true when a file was written.
bool RechnungsExportAusfuehren(QWidget *Parent, TADODatenModule &Daten);
