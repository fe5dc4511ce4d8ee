/*
 * Prices billing items and checks their fees against the range a position's description names, all
 * in whole cents. Faktorspalte reads a category's column caption; Positionspreis builds a new
 * item's factor and amount from it, and Rahmenhinweis compares the fee per service with the range
 * Gebuehrenrahmen parses from the description's end. Both use the invoices' Cent helpers, so a
 * note's figures match what the grid bills.
 */
#include "billing/rules/Gebuehren.h"

#include "billing/rules/Rechnungssummen.h"
#include "core/KeloCurrency.h"

#include <QRegularExpression>

#include <cmath>

TFaktorspalte Faktorspalte(const QString &Faktorbezeichner)
{
    // Trailing colons and dots are stripped so "Anz." and "Stück:" match; case and surrounding
    // spaces never matter.
    QString Wort = Faktorbezeichner.trimmed().toLower();
    while (Wort.endsWith(QLatin1Char(':')) || Wort.endsWith(QLatin1Char('.')))
        Wort.chop(1);
    if (Wort == QLatin1String("anzahl") || Wort == QLatin1String("anz"))
        return TFaktorspalte::Anzahl;
    if (Wort == QLatin1String("menge") || Wort == QStringLiteral("st\u00FCck") || Wort == QStringLiteral("st\u00FCckzahl")
        || Wort == QLatin1String("stk"))
        return TFaktorspalte::Menge;
    return TFaktorspalte::Faktor;
}

TPositionspreis Positionspreis(TFaktorspalte Spalte, double PatientFaktor, const QVariant &KostenartFaktor,
                               const QVariant &KostenartBetrag)
{
    switch (Spalte) {
    case TFaktorspalte::Faktor:
        return {PatientFaktor > 0 ? QVariant(PatientFaktor) : KostenartFaktor, KostenartBetrag};
    case TFaktorspalte::Anzahl:
        // Example: 20,50 € with factor 1.2, taking the factor in thousandths (1200), gives 2050 ×
        // 1200 / 1000 = 2460 cents, 24,60 €; the count stays the cost type's.
        if (PatientFaktor > 0 && KostenartBetrag.isValid() && !KostenartBetrag.isNull())
            // To the cent by the invoices' money rule: what the grid shows is what is billed.
            return {KostenartFaktor, Cent::ToAmount(Cent::MulDivRound(Cent::FromAmount(KostenartBetrag.toDouble()),
                                                                      Cent::Thousandths(PatientFaktor), 1000))};
        return {KostenartFaktor, KostenartBetrag};
    case TFaktorspalte::Menge:
        break;
    }
    return {KostenartFaktor, KostenartBetrag};
}

namespace {

// Parses a matched amount such as "1.234,50" to cents; -1 marks text that did not parse, which the
// regex's unsigned amounts never otherwise yield.
qint64 CentAus(const QString &Text)
{
    double Wert = 0;
    return KeloCurrency::TryParseNumber(Text, Wert) ? std::llround(Wert * 100) : -1;
}

QString EuroText(qint64 Betrag)
{
    return KeloCurrency::FormatNumber(QStringLiteral("#,##0.00"), double(Betrag) / 100);
}

} // namespace

std::optional<TGebuehrenrahmen> Gebuehrenrahmen(const QString &Beschreibung)
{
    // An amount is dotted thousands groups ("1.234,50") or plain digits ("1234,50"), always with
    // two decimals after a comma.
    static const QString Betrag = QStringLiteral("(\\d{1,3}(?:\\.\\d{3})*,\\d{2}|\\d+,\\d{2})");
    static const QString Waehrung = QStringLiteral("\\s*(?:\u20AC|EUR)\\s*");
    // The second amount must carry € or EUR, the first may; the match is anchored at the end, so
    // the range has to close the description.
    static const QRegularExpression Spanne(
        QStringLiteral("\\(?\\s*%1(?:%2)?\\s*(?:[-\u2013\u2014]|bis)\\s*%1%2\\)?\\s*$").arg(Betrag, Waehrung),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression NurBis(QStringLiteral("\\(?\\s*bis\\s+%1%2\\)?\\s*$").arg(Betrag, Waehrung),
                                           QRegularExpression::CaseInsensitiveOption);
    // A range match decides alone: with reversed or unreadable bounds there is no range, and the
    // bis-only form is not tried.
    if (const QRegularExpressionMatch M = Spanne.match(Beschreibung); M.hasMatch()) {
        const qint64 Von = CentAus(M.captured(1)), Bis = CentAus(M.captured(2));
        if (Von >= 0 && Bis >= Von)
            return TGebuehrenrahmen{Von, Bis};
        return std::nullopt;
    }
    if (const QRegularExpressionMatch M = NurBis.match(Beschreibung); M.hasMatch()) {
        const qint64 Bis = CentAus(M.captured(1));
        if (Bis >= 0)
            return TGebuehrenrahmen{0, Bis};
    }
    return std::nullopt;
}

QString Rahmenhinweis(const QString &Beschreibung, TFaktorspalte Spalte, const QVariant &Faktor,
                      const QVariant &Betrag)
{
    if (!Betrag.isValid() || Betrag.isNull())
        return QString();
    const std::optional<TGebuehrenrahmen> Rahmen = Gebuehrenrahmen(Beschreibung);
    if (!Rahmen)
        return QString();
    qint64 Gebuehr = Cent::FromAmount(Betrag.toDouble());
    // Only a multiplying column scales the fee: 20,50 € × 1.2 = 24,60 € against 12,30–20,50 €
    // gives "Über …", while a count keeps 20,50 € inside the range.
    if (Spalte == TFaktorspalte::Faktor && Faktor.isValid() && !Faktor.isNull())
        Gebuehr = Cent::MulDivRound(Gebuehr, Cent::Thousandths(Faktor.toDouble()), 1000);
    const QString Spanne = Rahmen->VonCent > 0
                               ? QStringLiteral("%1\u2013%2 \u20AC").arg(EuroText(Rahmen->VonCent), EuroText(Rahmen->BisCent))
                               : QStringLiteral("bis %1 \u20AC").arg(EuroText(Rahmen->BisCent));
    QString Seite;
    if (Gebuehr > Rahmen->BisCent)
        Seite = QStringLiteral("\u00DCber");
    else if (Gebuehr < Rahmen->VonCent)
        Seite = QStringLiteral("Unter");
    else
        return QString();
    return QStringLiteral("%1 dem GebüH-Rahmen %2: %3 \u20AC je Leistung").arg(Seite, Spanne, EuroText(Gebuehr));
}
