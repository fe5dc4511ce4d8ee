#include "report/ReportFormat.h"

#include "core/AnzeigeEinstellungen.h"
#include "core/KeloCurrency.h"
#include "core/KeloDateTime.h"

#include <cmath>


namespace ReportFormat {
namespace {

// The format of rates and factors.
const QString RateFormat = QStringLiteral("0.0");

QString formatted(double value, const QString &format)
{
    // A document shows no "NAN": an amount that is not a number is left empty.
    if (!std::isfinite(value))
        return QString();
    return KeloCurrency::FormatNumber(format, value);
}

QString practiceMoneyFormat()
{
    const QString format = AnzeigeEinstellungen().Waehrungsformat;
    return format.isEmpty() ? KeloCurrency::DefaultCurrencyFormat() : format;
}

bool isEmpty(const QVariant &value)
{
    return value.isNull() || !value.isValid()
        || (value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty());
}

QString formatted(const QVariant &value, const QString &format)
{
    if (isEmpty(value))
        return QString();
    bool ok = false;
    // Database text columns hold numbers with a decimal point ("12.5").
    const double number = value.typeId() == QMetaType::QString ? value.toString().toDouble(&ok)
                                                               : value.toDouble(&ok);
    return ok ? formatted(number, format) : QString();
}

} // namespace

QString money(double value) { return formatted(value, practiceMoneyFormat()); }
QString rate(double value) { return formatted(value, RateFormat); }
QString money(const QVariant &value) { return formatted(value, practiceMoneyFormat()); }
QString rate(const QVariant &value) { return formatted(value, RateFormat); }

QChar dateSeparator(const QLocale &locale)
{
    const QString pattern = locale.dateFormat(QLocale::ShortFormat);
    bool quoted = false;
    for (const QChar c : pattern) {
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        else if (!quoted && !c.isLetter() && !c.isSpace())
            return c;
    }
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
        QDate parsed = QDate::fromString(text.left(10), Qt::ISODate);
        return date(parsed, locale);
    }
    return date(value.toDate(), locale);
}

} // namespace ReportFormat
