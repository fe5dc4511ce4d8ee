/*
 * Reads the reminder fees of the three levels from the options and sums those an invoice owes by
 * its set reminder dates.
 */
#include "billing/rules/Mahngebuehren.h"

#include "billing/rules/Rechnungssummen.h"
#include "core/KeloCurrency.h"
#include "core/KeloOptions.h"

qint64 TMahngebuehren::BisStufe(const std::array<QDate, 3> &Mahnungen, int Bis) const
{
    qint64 Summe = 0;
    // Levels above Bis or above 3 are skipped, so a Bis of 0 sums nothing; dates at levels 1 and 2
    // with Bis 3 give Cent[0] + Cent[1].
    for (int S = 1; S <= 3 && S <= Bis; ++S)
        if (Mahnungen[size_t(S - 1)].isValid())
            Summe += Cent[size_t(S - 1)];
    return Summe;
}

QString MahngebuehrOption(int Stufe)
{
    return QStringLiteral("Mahngebuehr%1").arg(Stufe);
}

bool GebuehrLesen(const QString &Text, qint64 &Cent)
{
    // Only "EUR" in capitals and the euro sign are removed; an empty rest is a fee of 0, a
    // negative value or one above 10 million is refused.
    const QString Bereinigt = QString(Text).remove(QStringLiteral("EUR")).remove(QChar(0x20AC)).trimmed();
    if (Bereinigt.isEmpty()) {
        Cent = 0;
        return true;
    }
    double Wert = 0;
    if (!KeloCurrency::TryParseNumber(Bereinigt, Wert) || Wert < 0 || Wert > 1e7)
        return false;
    Cent = Cent::FromAmount(Wert);
    return true;
}

TMahngebuehren Mahngebuehren(TdmKeloOptions *Options)
{
    TMahngebuehren G;
    if (!Options)
        return G;
    QString Alt;
    const bool AltVorhanden = Options->OptionText(QStringLiteral("Mahngebuehr"), Alt);
    for (int Stufe = 1; Stufe <= 3; ++Stufe) {
        QString Text;
        if (!Options->OptionText(MahngebuehrOption(Stufe), Text)) {
            // Level 1 without its own option stays 0; levels 2 and 3 fall back to the old single
            // option.
            if (!AltVorhanden || Stufe < 2)
                continue;
            Text = Alt;
        }
        qint64 Cent = 0;
        if (GebuehrLesen(Text, Cent))
            G.Cent[size_t(Stufe - 1)] = Cent;
    }
    return G;
}
