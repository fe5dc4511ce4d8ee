/*
 * Small helpers that share no state: they format an appointment period, count an invoice number
 * up, join two names and create a prepared query. Each works only on its arguments.
 */
#include "core/DatenHelfer.h"

#include "core/ADOConnection.h"
#include "core/ADOQuery.h"
#include "core/KeloDateTime.h"

#include <QStringBuilder>

QString Terminzeitraum(const QDate &BeginnDatum, const QTime &BeginnUhrzeit, const QDate &EndDatum,
                       const QTime &EndUhrzeit)
{
    const auto date = [](const QDate &d) { return KeloDateTime::formatShortDate(d); };
    const auto time = [](const QTime &t) { return KeloDateTime::formatShortTime(t); };
    if (BeginnDatum == EndDatum) {
        if (BeginnUhrzeit == EndUhrzeit)
            return date(BeginnDatum);
        if (BeginnUhrzeit < EndUhrzeit)
            return QStringLiteral("%1, %2 - %3").arg(date(BeginnDatum), time(BeginnUhrzeit), time(EndUhrzeit));
        // Same day but the end time is before the start time.
        return QString();
    }
    if (BeginnDatum < EndDatum) {
        if (BeginnUhrzeit == EndUhrzeit)
            return QStringLiteral("%1 - %2").arg(date(BeginnDatum), date(EndDatum));
        return QStringLiteral("%1, %2 - %3, %4")
            .arg(date(BeginnDatum), time(BeginnUhrzeit), date(EndDatum), time(EndUhrzeit));
    }
    // The end date is before the start date.
    return QString();
}

QString NaechsteRechnungsnummer(const QString &Last)
{
    // Finds the rightmost digit, then walks left to the start of its run. For "A99B" this gives
    // last = 2, first = 1 and run "99".
    qsizetype last = Last.size() - 1;
    while (last >= 0 && !(Last.at(last) >= QLatin1Char('0') && Last.at(last) <= QLatin1Char('9')))
        --last;
    if (last < 0)
        return QStringLiteral("1");
    qsizetype first = last;
    while (first > 0 && Last.at(first - 1) >= QLatin1Char('0') && Last.at(first - 1) <= QLatin1Char('9'))
        --first;
    const QString run = Last.mid(first, last - first + 1);
    // Counted as text so that a run of any length carries correctly.
    QString next = run;
    qsizetype i = next.size() - 1;
    // Trailing nines become zeros ("99" → "00"). If every digit was a nine, a leading 1 widens the
    // run to "100". Otherwise the first digit that is not a nine goes up by one ("0041" → "0042").
    while (i >= 0 && next.at(i) == QLatin1Char('9')) {
        next[i] = QLatin1Char('0');
        --i;
    }
    if (i < 0)
        next.prepend(QLatin1Char('1'));
    else
        next[i] = QChar(next.at(i).unicode() + 1);
    // The text before and after the run stays as it was: "A" + "100" + "B".
    return Last.left(first) + next + Last.mid(last + 1);
}

QString JoinNames(const QString &A, const QString &B, const QString &Separator)
{
    if (A.isEmpty())
        return B;
    if (B.isEmpty())
        return A;
    // Built in one allocation: the patient list joins every patient's names.
    return A % Separator % B;
}

std::unique_ptr<TADOQuery> NeueAbfrage(TADOConnection *Connection, const char *Sql)
{
    // The caller owns the query, and it is not opened here.
    auto Query = std::make_unique<TADOQuery>(Connection);
    Query->SetSQL(QString::fromUtf8(Sql));
    return Query;
}
