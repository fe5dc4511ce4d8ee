/*
 * Turns numbers and dates into the text printed documents show. Amounts and rates go through one
 * rounding helper, `fixed`, which writes the number with a C-style pattern and then swaps in the
 * locale's decimal point and minus sign. The QVariant overloads first treat null, invalid or
 * blank-text values as empty. Dates always use the practice's short format. `dateSeparator` reads
 * the locale's own short date pattern instead.
 */
#include "clinical/report/ReportFormat.h"

#include "core/KeloDateTime.h"

#include <cmath>


namespace ReportFormat {
namespace {

QString fixed(double value, int decimals, const QLocale &locale)
{
    if (!std::isfinite(value))
        return QString();
    // Rounded from the exact binary value, an exact half away from zero
    // (7.25 -> "7,3"), the commercial rounding the C pattern gave; a negative
    // zero is shown without its sign.
    QString text = QString::asprintf("%.*f", decimals, value);
    // This is true only when every character except the sign and the point is a zero, e.g. "-0.0"
    // (size 4, two zeros), so such a value is printed unsigned.
    if (text.startsWith(QLatin1Char('-')) && text.count(QLatin1Char('0')) == text.size() - 2)
        text.remove(0, 1);
    // The point is replaced before the minus. Text from asprintf always has '.', whatever the
    // locale.
    text.replace(QLatin1Char('.'), locale.decimalPoint());
    text.replace(QLatin1Char('-'), locale.negativeSign());
    return text;
}

bool isEmpty(const QVariant &value)
{
    return value.isNull() || !value.isValid()
        || (value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty());
}

QString fixed(const QVariant &value, int decimals, const QLocale &locale)
{
    if (isEmpty(value))
        return QString();
    bool ok = false;
    // Text is parsed in the C form ("7.25"). A comma form ("7,25") fails, which gives "".
    const double number = value.typeId() == QMetaType::QString ? value.toString().toDouble(&ok)
                                                               : value.toDouble(&ok);
    return ok ? fixed(number, decimals, locale) : QString();
}

} // namespace

QString money(double value, const QLocale &locale) { return fixed(value, 2, locale); }
QString rate(double value, const QLocale &locale) { return fixed(value, 1, locale); }
QString money(const QVariant &value, const QLocale &locale) { return fixed(value, 2, locale); }
QString rate(const QVariant &value, const QLocale &locale) { return fixed(value, 1, locale); }

QChar dateSeparator(const QLocale &locale)
{
    const QString pattern = locale.dateFormat(QLocale::ShortFormat);
    bool quoted = false;
    for (const QChar c : pattern) {
        // A quote toggles literal text, which is skipped. The first other non-letter, non-space
        // character wins, e.g. "dd.MM.yy" gives '.'.
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        else if (!quoted && !c.isLetter() && !c.isSpace())
            return c;
    }
    // This is used when the pattern holds no separator at all.
    return QLatin1Char('/');
}

QString date(const QDate &value, const QLocale &)
{
    // The practice's one short date format, also on paper.
    return KeloDateTime::formatShortDate(value);
}

QString date(const QVariant &value, const QLocale &locale)
{
    if (isEmpty(value))
        return QString();
    if (value.typeId() == QMetaType::QDateTime)
        return date(value.toDateTime().date(), locale);
    if (value.typeId() == QMetaType::QString) {
        // Database text columns hold ISO dates ("2026-03-07" or with a time).
        const QString text = value.toString().trimmed();
        // `left(10)` drops any time part. Unparseable text gives an invalid date and so an empty
        // text.
        QDate parsed = QDate::fromString(text.left(10), Qt::ISODate);
        return date(parsed, locale);
    }
    return date(value.toDate(), locale);
}

} // namespace ReportFormat
