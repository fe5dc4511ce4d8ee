/*
 * Derives the reminder level of an invoice and the first day each level falls due, and from these
 * and today works out which fields of the invoice tab may be edited and which reminder labels show
 * red. Mahnzustand calls Mahnstufe and MahnungFaelligAb; nothing is stored between calls, so the
 * window only applies the state it gets back.
 */
#include "billing/Mahnstufen.h"

int Mahnstufe(const std::array<QDate, 3> &Mahnungen)
{
    // Counting down lets the highest set date win even when a lower one is empty: {unset, set,
    // unset} gives 2.
    for (int Stufe = 3; Stufe > 0; --Stufe)
        if (Mahnungen[size_t(Stufe - 1)].isValid())
            return Stufe;
    return 0;
}

QDate MahnungFaelligAb(int Stufe, const QDate &Basis)
{
    if (Stufe < 1 || Stufe > 3 || !Basis.isValid())
        return QDate();
    // Example: level 1 from an invoice of 1 March waits 28 days and falls due 30 March, the day
    // after the wait.
    return Basis.addDays(MahnfristTage[size_t(Stufe - 1)] + 1);
}

TMahnzustand Mahnzustand(const TMahnrechnung &Rechnung, const QDate &Heute)
{
    TMahnzustand Z;
    Z.Mahnstufe = Mahnstufe(Rechnung.Mahnungen);
    if (!Rechnung.Offen)
        return Z;
    // Returning here keeps the reminder fields and the remaining amount hidden for a paid invoice.
    if (Rechnung.Zahlungsdatum.isValid()) {
        // Paid: only the payment date can still be corrected.
        Z.ZahlungsdatumEditierbar = true;
        return Z;
    }
    Z.AnzahlungEditierbar = true;
    Z.RestbetragSichtbar = true;
    if (!Rechnung.Rechnungsdatum.isValid()) {
        Z.RechnungsdatumEditierbar = !Rechnung.Gesperrt;
        return Z;
    }
    Z.ZahlungsdatumEditierbar = true;
    if (Rechnung.Storniert)
        return Z;
    // Only the level right after the last date set can turn red; the date before it stays editable
    // so it can still be corrected.
    const auto &[Erste, Zweite, Dritte] = Rechnung.Mahnungen;
    if (!Erste.isValid()) {
        // Until the first reminder the invoice date may still be moved.
        Z.RechnungsdatumEditierbar = !Rechnung.Gesperrt;
        if (Heute >= MahnungFaelligAb(1, Rechnung.Rechnungsdatum)) {
            Z.MahnungEditierbar[0] = true;
            Z.MahnungRot[0] = true;
        }
    } else if (!Zweite.isValid()) {
        Z.MahnungEditierbar[0] = true;
        if (Heute >= MahnungFaelligAb(2, Erste)) {
            Z.MahnungEditierbar[1] = true;
            Z.MahnungRot[1] = true;
        }
    } else {
        Z.MahnungEditierbar[1] = !Dritte.isValid();
        if (Heute >= MahnungFaelligAb(3, Zweite)) {
            Z.MahnungEditierbar[2] = true;
            Z.MahnungRot[2] = true;
        }
    }
    return Z;
}
