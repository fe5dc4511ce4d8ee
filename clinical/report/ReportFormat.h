#pragma once

#include <QDate>
#include <QLocale>
#include <QString>
#include <QVariant>

// The number and date texts that printed documents carry. They follow the
// C-style patterns the documents were designed with, but use the separators
// of the user's system locale (the default QLocale): amounts "%0.2f", rates
// and factors "%0.1f". No digit grouping is applied, exactly as with the C
// patterns. Dates are the practice's short date "dd.MM.yyyy" (KeloDateTime),
// the same on paper as on the screen, whatever the locale.
namespace ReportFormat {

// Amount of money with two decimals, e.g. 1234.5 -> "1234,50" in Germany.
QString money(double value, const QLocale &locale = QLocale());
// Rate or factor with one decimal, e.g. 19 -> "19,0".
QString rate(double value, const QLocale &locale = QLocale());
// The short date, e.g. 2026-03-07 -> "07.03.2026"; the locale is not
// consulted. An invalid (empty) date gives an empty text.
QString date(const QDate &value, const QLocale &locale = QLocale());

// Same for values read from a database column: Null or empty gives "".
QString money(const QVariant &value, const QLocale &locale = QLocale());
QString rate(const QVariant &value, const QLocale &locale = QLocale());
QString date(const QVariant &value, const QLocale &locale = QLocale());

// The separator the locale puts between day, month and year in its short
// date format ("." for German, "/" for US English).
QChar dateSeparator(const QLocale &locale = QLocale());

} // namespace ReportFormat
