/*
 * Finds the last run of digits in the previous number and adds one to it as decimal text, carrying
 * through nines.
 */
#include "tools/demodata/InvoiceNumber.h"

namespace InvoiceNumber {

QString next(const QString &last)
{
    qsizetype end = last.size() - 1;
    // Walks back from the end past any suffix; "R-12a" stops at '2', leaving "a" as the suffix.
    while (end >= 0 && !last.at(end).isDigit())
        --end;
    if (end < 0)
        return QStringLiteral("1");
    qsizetype begin = end;
    while (begin > 0 && last.at(begin - 1).isDigit())
        --begin;
    const QString run = last.mid(begin, end - begin + 1);
    // Count up digit by digit: a run longer than any integer type still works.
    QString counted = run;
    qsizetype i = counted.size() - 1;
    // Adds one from the last digit, turning each '9' into '0' and carrying leftwards. "0999"
    // becomes "1000", keeping its width.
    for (; i >= 0; --i) {
        if (counted.at(i) == QLatin1Char('9')) {
            counted[i] = QLatin1Char('0');
            continue;
        }
        counted[i] = QChar(counted.at(i).unicode() + 1);
        break;
    }
    // The carry ran past the first digit (all nines), so the run grows by one digit: "99" becomes
    // "100".
    if (i < 0)
        counted.prepend(QLatin1Char('1'));
    return last.left(begin) + counted + last.mid(end + 1);
}

} // namespace InvoiceNumber
