#pragma once

#include "billing/Mahnlauf.h"

#include <QDate>
#include <QString>
#include <QWidget>

#include <array>
#include <vector>

class QGridLayout;
class QGroupBox;
class QScrollArea;
class QSpinBox;
class QTableWidget;
class TADODatenModule;

// The receivables of the practice on a day and the turnover of a year.
//
// Open is what the patient still owes: the gross of an unpaid invoice less
// its down payment (Mahnlauf.h, TRechnungszeile::OffenCent); a cancelled
// invoice and its cancellation settle each other and count nowhere, nor does
// an invoice nothing is left to pay on.
//
// Age bands count the days from the invoice date to the day: 0–30, 31–60,
// 61–90, more than 90 (an invoice dated later than the day counts as 0 days
// old). An invoice without a date was never sent, so it has no age: it is
// listed in a row of its own and counted in the total and at level 0.
//
// The turnover of a month is the gross of the invoices dated in it, whether
// paid or not (invoiced, as the books record it when an invoice is written).
// A cancellation counts negative in the month of its own date, so a
// cancelled invoice leaves its month's turnover as it was and reduces the
// month it was cancelled in.
//
//   TForderungen f = Forderungen(RechnungszeilenLesen(daten), KeloDateTime::Today(), 2026);
//   f.Altersbaender[3].OffenCent   // open for more than 90 days
struct TForderungsposten
{
    int Anzahl = 0;
    qint64 OffenCent = 0;
};

struct TForderungen
{
    std::array<TForderungsposten, 4> Altersbaender;  // 0–30, 31–60, 61–90, > 90 days
    TForderungsposten OhneDatum;                      // undated invoices
    std::array<TForderungsposten, 4> Mahnstufen;     // level 0 … 3
    TForderungsposten Gesamt;
    int Jahr = 0;
    std::array<qint64, 12> UmsatzCent{};  // gross invoiced per month of Jahr, cancelled invoices and cancellations left out
};

// The band of an invoice Tage days old (0 … 3).
int Altersband(int Tage);
// The captions of the bands, "0–30 Tage" …
QString AltersbandText(int Band);

TForderungen Forderungen(const std::vector<TRechnungszeile> &Zeilen, const QDate &Stichtag, int Jahr);

// German month abbreviations, "Jan" … "Dez".
QString Monatskuerzel(int Monat);

// A month's name under its bar: the text (empty where the month is left
// unnamed) and where it is drawn.
struct TMonatsbeschriftung
{
    QString Text;
    QRectF Rechteck;
};

// The bar chart of the turnover of the twelve months, drawn with QPainter.
// Under the bars the month names as wide as there is room for them, as a
// chart does: "Jan" … "Dez" while the widest fits its bar's width with a gap,
// else the initials "J" … "D", else the initial of every second, third …
// month, so that no two names run into each other.
class TUmsatzdiagramm : public QWidget
{
    Q_OBJECT
public:
    explicit TUmsatzdiagramm(QWidget *Parent = nullptr);
    void SetUmsatz(const std::array<qint64, 12> &UmsatzCent, const QString &Geldformat);
    // Where the bar of a month (1 … 12) is drawn in the current size; empty
    // for a month without turnover.
    QRectF Balken(int Monat) const;
    // The month names in the current size and font.
    std::array<TMonatsbeschriftung, 12> Monatsbeschriftungen() const;
    QSize sizeHint() const override;
    // Narrow enough to stand beside the tables in a large display size: the
    // initials of every second month still fit.
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *Event) override;

private:
    QRectF Zeichenflaeche() const;
    qint64 Hoechstwert() const;

    std::array<qint64, 12> FUmsatzCent{};
    QString FGeldformat = QStringLiteral("#,##0.00");
};

// The receivables summary, a page of the accounting window: open amounts by
// age and by reminder level, and the turnover of a year as a bar chart.
class TForderungsuebersicht : public QWidget
{
    Q_OBJECT
public:
    // Reads the invoices at once unless Lesen is false: a page of a window
    // that opens on another page reads them when it is first shown.
    explicit TForderungsuebersicht(TADODatenModule &Daten, QWidget *Parent = nullptr, bool Lesen = true);

    // Reads the invoices again (after a change elsewhere).
    void Aktualisieren();

    const TForderungen &Werte() const { return FWerte; }
    QTableWidget *Alter() const { return FAlter; }
    QTableWidget *Stufen() const { return FStufen; }
    TUmsatzdiagramm *Diagramm() const { return FDiagramm; }
    QSpinBox *JahrFeld() const { return FJahr; }
    // Whether the chart stands beside the tables (else below them).
    bool DiagrammDaneben() const { return FDaneben; }

    // As narrow as the tables over the chart; the height of the first table,
    // the rest scrolls.
    QSize minimumSizeHint() const override;

protected:
    // A new display size: the tables take the widths and heights of the new font.
    void changeEvent(QEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;

private:
    void Fuellen();
    // The chart beside the tables where the width holds both, else below.
    void Anordnen();
    int BreiteDaneben() const;
    int BreiteUntereinander() const;

    TADODatenModule &FDaten;
    std::vector<TRechnungszeile> FZeilen;
    TForderungen FWerte;
    QTableWidget *FAlter = nullptr;
    QTableWidget *FStufen = nullptr;
    QSpinBox *FJahr = nullptr;
    TUmsatzdiagramm *FDiagramm = nullptr;
    QScrollArea *FRollbereich = nullptr;
    QGridLayout *FRaster = nullptr;
    QGroupBox *FAlterBox = nullptr;
    QGroupBox *FStufenBox = nullptr;
    QGroupBox *FUmsatzBox = nullptr;
    bool FDaneben = true;
};
