#pragma once

#include <QChar>
#include <QString>

// Money and number texts in the display formats the practice data and the
// options use ("#,##0.00", "0.,00", "#,##0.0" …). Every amount the program
// shows, prints or merges into a letter goes through FormatNumber, so that a
// practice that changes "Waehrungsformat" sees the change everywhere.
//
// The format language:
//   0      a digit that is always written
//   #      a digit written only when it carries value
//   .      the first one marks the decimal point (later ones are ignored)
//   ,      anywhere in a section: group the integer digits by thousands
//   ;      separates the sections  positive;negative;zero
//   "x" 'x' literal text; any other character is copied as it stands
// The decimals are rounded half away from zero on the decimal digits (2,675
// gives 2,68, not the 2,67 of the nearest binary value). A negative value
// with a negative section of its own is written without a minus sign; a
// value that rounds to zero never gets one. An empty format writes the
// shortest exact text of the number.
//
//   KeloCurrency::FormatNumber("#,##0.00", 1234.5)   → "1.234,50"
//   KeloCurrency::FormatNumber("0.,00", -1234.5)     → "-1.234,50"
//   KeloCurrency::MoneyText(12, "#,##0.00", "EUR")   → "12,00 EUR"
namespace KeloCurrency {

// The separators of the program's German texts.
struct TNumberSymbols
{
    QChar DecimalSeparator = QLatin1Char(',');
    QChar ThousandSeparator = QLatin1Char('.');
};

// The format a money value has when the practice chose none.
inline QString DefaultCurrencyFormat() { return QStringLiteral("#,##0.00"); }

QString FormatNumber(const QString &Format, double Value, const TNumberSymbols &Symbols = TNumberSymbols());

// Why Format is no format of the language above, in German; empty when it
// is one. A format needs a digit placeholder in its positive section (and
// in a negative section it has), its quotes closed and at most three
// sections; "abc" would write every amount as "abc". The empty format is
// valid (the shortest text of the number).
QString FormatError(const QString &Format);

// The amount in Format, one blank and the currency ("Waehrung").
QString MoneyText(double Amount, const QString &Format, const QString &Currency,
                  const TNumberSymbols &Symbols = TNumberSymbols());

// Reads a number written with the program's separators ("3,5", "1.234,50",
// "-2"); blanks around it are allowed. False for anything else.
bool TryParseNumber(const QString &Text, double &Value, const TNumberSymbols &Symbols = TNumberSymbols());

} // namespace KeloCurrency
