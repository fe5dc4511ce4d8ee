#include "billing/Kostenartentyp.h"

QString KostenartTypText(int Mask, QChar Unset)
{
    QString Text(AbrechnungsartAnzahl, Unset);
    for (int i = 0; i < AbrechnungsartAnzahl; ++i)
        if (Mask & (1 << i))
            Text[i] = QLatin1Char('1');
    return Text;
}

QString KostenartTypUmgeschaltet(const QString &Typ, int Bit)
{
    // A stored text may be short or NULL in old catalogues: it reads as "0"s.
    QString Text = Typ.leftJustified(AbrechnungsartAnzahl, QLatin1Char('0'), true);
    for (int i = 0; i < AbrechnungsartAnzahl; ++i)
        if (Bit == (1 << i))
            Text[i] = Text[i] == QLatin1Char('1') ? QLatin1Char('0') : QLatin1Char('1');
    return Text;
}
