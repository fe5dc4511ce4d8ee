#pragma once

#include <QDate>
#include <QLocale>
#include <QString>
#include <QVariant>

// The number and date texts that printed documents carry. Amounts and rates
// go through the program's one number formatter (KeloCurrency), so a printed
// amount is the very text the screen shows: amounts in the practice's
// "Waehrungsformat", rates and factors with one decimal. Dates are the
// practice's short date "dd.MM.yyyy" (KeloDateTime), the same on paper as on
// the screen, whatever the locale.
namespace ReportFormat {

// Amount of money in the practice's "Waehrungsformat" (as read at connection
// time, "#,##0.00" before), e.g. 1234.5 -> "1.234,50".
QString money(double value);
// Rate or factor with one decimal, e.g. 19 -> "19,0".
QString rate(double value);
// The short date, e.g. 2026-03-07 -> "07.03.2026"; the locale is not
// consulted. An invalid (empty) date gives an empty text.
QString date(const QDate &value, const QLocale &locale = QLocale());

// Same for values read from a database column: Null or empty gives "".
QString money(const QVariant &value);
QString rate(const QVariant &value);
QString date(const QVariant &value, const QLocale &locale = QLocale());

// The separator the locale puts between day, month and year in its short
// date format ("." for German, "/" for US English).
QChar dateSeparator(const QLocale &locale = QLocale());

} // namespace ReportFormat
