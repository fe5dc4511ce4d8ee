#pragma once

#include <QString>
#include <QVariant>

#include <optional>

// How a billing item is priced from a cost type for a patient, and the fee
// range a GebüH position names: rules of billing without widgets, used by
// the item grid of the billing windows and by the demo practice generator.
//
//   const TFaktorspalte Spalte = Faktorspalte(Kategorie.Faktorbezeichner);      // "Anzahl"
//   const TPositionspreis Preis = Positionspreis(Spalte, 1.2, 1.0, 20.5);       // 1 × 24,60
//   Rahmenhinweis(Beschreibung, Spalte, Preis.Faktor, Preis.Betrag);           // "Über dem GebüH-Rahmen …"

// What the factor column of a category holds, read from its caption
// (Faktorbezeichner): a multiplier of the fee, or a count. The patient's
// billing factor multiplies fees and never counts:
enum class TFaktorspalte {
    Faktor,  // any other caption ("Faktor", "Steigerungsfaktor", none): the column multiplies the fee
    Anzahl,  // "Anzahl", "Anz.": how often a service was given; its fee is multiplied
    Menge,   // "Menge", "Stück", "Stückzahl": goods, whose price no patient's factor changes
};
TFaktorspalte Faktorspalte(const QString &Faktorbezeichner);

// Factor (or count) and single amount of a new item priced from a cost type:
//   Faktor column: factor = the patient's factor (Abrechnungsfaktor), amount = the cost type's;
//   Anzahl column: count = the cost type's, amount = the cost type's × the patient's factor, to the cent;
//   Menge column:  quantity and amount = the cost type's.
// A patient's factor of 0 or less (none) leaves the cost type's values.
struct TPositionspreis
{
    QVariant Faktor;
    QVariant Betrag;
};
TPositionspreis Positionspreis(TFaktorspalte Spalte, double PatientFaktor, const QVariant &KostenartFaktor,
                               const QVariant &KostenartBetrag);

// The fee range that a GebüH position names at the end of its description,
// in cents: "… (12,30–20,50 €)", "… 12,30 – 20,50 EUR", "… (bis 4,50 €)".
// Dash, hyphen or "bis" between the amounts; "€" or "EUR"; brackets optional.
struct TGebuehrenrahmen
{
    qint64 VonCent = 0;  // 0 where the list names only the upper amount
    qint64 BisCent = 0;
};
std::optional<TGebuehrenrahmen> Gebuehrenrahmen(const QString &Beschreibung);

// The note a fee line gets when its fee per service leaves the range of its
// description: empty when it has no range or keeps to it. The fee per
// service is the amount × the factor where the column multiplies, the
// amount alone where it counts (two sessions at the upper fee keep the range).
// "Über dem GebüH-Rahmen 12,30–20,50 €: 24,60 € je Leistung"
QString Rahmenhinweis(const QString &Beschreibung, TFaktorspalte Spalte, const QVariant &Faktor,
                      const QVariant &Betrag);
