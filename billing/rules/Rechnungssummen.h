#pragma once

#include <QDate>
#include <QString>
#include <QVariant>

#include <vector>

class TADODatenModule;

// The one money rule of the program's invoices. The invoice window stores its
// sums by it, the printed invoice prints by it and the letters merge by it, so
// the lines, the subtotals and the totals a patient reads always add up to the
// cent, whoever worked them out.
//
// Money is held in whole cents from the moment it leaves the database: a
// stored amount becomes cents by rounding once (the stored value carries two
// decimals), a factor or VAT rate becomes thousandths the same way, and every
// product and sum is integer arithmetic, rounded half away from zero once per
// position (net = Faktor × Betrag) and once per VAT rate of a cost-type group
// (VAT = rate × the rate's net sum). The invoice's net and VAT are the sums of
// its groups, so they are the printed subtotals added up.
//
//   std::vector<TRechnungsposition> p = RechnungspositionenLesen(daten, 42);
//   TRechnungssumme s = Rechnungssumme(Rechnungsgruppen(p));   // s.NettoCent …
//   RechnungsbetragSpeichern(daten, 42);                      // Betrag, MwSt
namespace Cent {
qint64 FromAmount(double Amount);
// Rate or factor in thousandths (19 % → 19000, factor 2,3 → 2300).
qint64 Thousandths(double Value);
// a × b / divisor rounded half away from zero.
qint64 MulDivRound(qint64 A, qint64 B, qint64 Divisor);
double ToAmount(qint64 Cents);
} // namespace Cent

struct TRechnungsposition
{
    int PositionsID = 0;
    int RechnungsID = 0;
    int KostenartengliederungsID = 1;  // an empty cost type counts as 1, as the data module's queries read it
    QDate Datum;
    QString Verweis;
    QString Beschreibung;
    double Faktor = 0.0;
    QString Einheit;
    double Betrag = 0.0;
    QVariant MwSt;  // empty: no VAT

    qint64 GesamtCent() const;  // Faktor × Betrag
};

struct TMwStZwischensumme
{
    qint64 SatzTausendstel = 0;  // 19 % → 19000
    qint64 NettoCent = 0;
    qint64 MwStCent = 0;
};

// The positions of one cost type and their sums ("Nettobetrag",
// "MwStBetrag", "Bruttobetrag" of the catalogue entry).
struct TRechnungsgruppe
{
    int KostenartengliederungsID = 1;
    std::vector<TRechnungsposition> Positionen;   // by date, then PositionsID
    std::vector<TMwStZwischensumme> Zwischensummen;  // ascending rate, 0 % left out
    qint64 NettoCent = 0;
    qint64 MwStCent = 0;
    qint64 BruttoCent() const { return NettoCent + MwStCent; }
};

// Groups the positions of an invoice by cost type (ascending id) and adds
// them up.
std::vector<TRechnungsgruppe> Rechnungsgruppen(const std::vector<TRechnungsposition> &Positionen);

// The sums of a whole invoice.
struct TRechnungssumme
{
    qint64 NettoCent = 0;  // the invoice's Betrag
    qint64 MwStCent = 0;   // the invoice's MwSt
    qint64 BruttoCent() const { return NettoCent + MwStCent; }
    // What is left to pay after a down payment (Anzahlung, stored in euros).
    qint64 RestCent(double Anzahlung) const { return BruttoCent() - Cent::FromAmount(Anzahlung); }
};

TRechnungssumme Rechnungssumme(const std::vector<TRechnungsgruppe> &Gruppen);
inline TRechnungssumme Rechnungssumme(const std::vector<TRechnungsposition> &Positionen)
{
    return Rechnungssumme(Rechnungsgruppen(Positionen));
}

// The positions of an invoice as stored (all cost types), through the data
// module's query "Rechnungspositionen".
std::vector<TRechnungsposition> RechnungspositionenLesen(TADODatenModule &Daten, int RechnungsID);

// Works out the invoice's sums from its positions and stores them as its
// Betrag and MwSt, to the cent (an invoice without positions stores 0 and 0).
TRechnungssumme RechnungsbetragSpeichern(TADODatenModule &Daten, int RechnungsID);
