/*
 * Formats doubles as number and money texts from a section format and reads such texts back.
 * FormatNumber splits the format at unquoted semicolons, picks a section by the value's sign, and
 * parses it into a TSection holding its literals, digit counts and grouping. FormatSection then
 * rounds on the decimal digit text from DecimalDigits rather than on the double, and pads, trims,
 * groups and signs the result. FormatError walks the same Sections and ParseSection path to reject
 * unusable formats, and TryParseNumber reads texts written with the same TNumberSymbols
 * separators.
 */
#include "core/KeloCurrency.h"

#include <QRegularExpression>
#include <QStringList>

#include <cmath>
#include <cstdio>

namespace KeloCurrency {

namespace {

// One section of a format, taken apart.
struct TSection
{
    QString Prefix;          // literal text before the first digit placeholder
    QString Suffix;          // literal text after it
    // Counts set by ParseSection: MinIntegerDigits is the number of 0s before the point,
    // MaxDecimals counts every placeholder after it, and MinDecimals is the position of the last 0
    // after it, so "0.0#0" gives 3 and 3 and "0.00##" gives 4 and 2.
    int MinIntegerDigits = 0;
    int MinDecimals = 0;
    int MaxDecimals = 0;
    bool Grouping = false;
    bool HasDigits = false;
};

bool IsPlaceholder(QChar c)
{
    return c == QLatin1Char('0') || c == QLatin1Char('#');
}

// Splits at ";" outside quotes.
QStringList Sections(const QString &Format)
{
    // The list starts with one empty section, so an empty or semicolon-free format yields exactly
    // one entry and sections.last() is always valid; quote characters stay in the text for
    // ParseSection, and a trailing ';' leaves an empty last section.
    QStringList sections(QString{});
    QChar quote;
    for (QChar c : Format) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char(';')) {
            sections.append(QString());
            continue;
        }
        sections.last().append(c);
    }
    return sections;
}

TSection ParseSection(const QString &Text)
{
    TSection section;
    bool afterPoint = false;
    QChar quote;
    for (QChar c : Text) {
        QString &literal = section.HasDigits ? section.Suffix : section.Prefix;
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                literal.append(c);
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (IsPlaceholder(c)) {
            section.HasDigits = true;
            if (afterPoint) {
                ++section.MaxDecimals;
                if (c == QLatin1Char('0'))
                    section.MinDecimals = section.MaxDecimals;
            } else if (c == QLatin1Char('0')) {
                ++section.MinIntegerDigits;
            }
        } else if (c == QLatin1Char('.')) {
            afterPoint = true;
        } else if (c == QLatin1Char(',')) {
            section.Grouping = true;
        } else {
            literal.append(c);
        }
    }
    return section;
}

// The digits of a finite, non-negative value to 15 significant places, split
// at the decimal point; 15 places drop the noise of the binary fraction.
void DecimalDigits(double Value, QString &Integer, QString &Fraction)
{
    char buffer[64];
    // %.14e writes 15 significant digits and a decimal exponent: 1234.5 gives
    // "1.23450000000000e+03", so digits "123450000000000" and exponent 3, split below into Integer
    // "1234" and Fraction "50000000000".
    std::snprintf(buffer, sizeof buffer, "%.14e", Value);
    const QString text = QString::fromLatin1(buffer);
    const qsizetype e = text.indexOf(QLatin1Char('e'));
    QString digits = text.left(e).remove(QLatin1Char('.'));
    const int exponent = text.mid(e + 1).toInt();
    if (Value == 0) {
        Integer = QStringLiteral("0");
        Fraction.clear();
        return;
    }
    // Below one the fraction gets -exponent-1 leading zeros: 0.05 has exponent -2 and yields
    // Integer "0" and Fraction "0500000000000000".
    if (exponent < 0) {
        Integer = QStringLiteral("0");
        Fraction = QString(-exponent - 1, QLatin1Char('0')) + digits;
    } else if (exponent + 1 >= digits.size()) {
        Integer = digits + QString(exponent + 1 - digits.size(), QLatin1Char('0'));
        Fraction.clear();
    } else {
        Integer = digits.left(exponent + 1);
        Fraction = digits.mid(exponent + 1);
    }
}

// Adds one to the last digit of Digits; true when it overflows ("99" → "00").
bool Increment(QString &Digits)
{
    // An empty string has no digit to carry into and counts as overflowed, which FormatSection
    // relies on when a section keeps zero decimals.
    for (qsizetype i = Digits.size() - 1; i >= 0; --i) {
        if (Digits[i] == QLatin1Char('9')) {
            Digits[i] = QLatin1Char('0');
        } else {
            Digits[i] = QChar(Digits[i].unicode() + 1);
            return false;
        }
    }
    return true;
}

QString Grouped(const QString &Digits, QChar Separator)
{
    QString result;
    for (qsizetype i = 0; i < Digits.size(); ++i) {
        if (i > 0 && (Digits.size() - i) % 3 == 0)
            result.append(Separator);
        result.append(Digits[i]);
    }
    return result;
}

QString FormatSection(const TSection &Section, double Magnitude, bool Negative, const TNumberSymbols &Symbols)
{
    if (!Section.HasDigits)
        return Section.Prefix + Section.Suffix;

    QString integer, fraction;
    DecimalDigits(Magnitude, integer, fraction);
    // Rounds half up on the first dropped decimal digit, carrying from the fraction into the
    // integer: 9.999 under "0.00" turns "99" into "00" (overflow), "9" into "0" (overflow), then
    // prepends 1, giving "10,00". With MaxDecimals 0 the fraction is emptied and Increment("")
    // reports overflow, so 2.5 under "0" becomes 3.
    if (fraction.size() > Section.MaxDecimals) {
        const bool roundUp = fraction.at(Section.MaxDecimals) >= QLatin1Char('5');
        fraction.truncate(Section.MaxDecimals);
        if (roundUp && Increment(fraction) && Increment(integer))
            integer.prepend(QLatin1Char('1'));
    }
    while (fraction.size() < Section.MinDecimals)
        fraction.append(QLatin1Char('0'));
    while (fraction.size() > Section.MinDecimals && fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);

    // Leading zeros go, including the single 0 of a value below one, and MinIntegerDigits puts
    // back as many as the format asks: 0.5 under "#.00" writes ",50", under "0.00" it writes
    // "0,50".
    qsizetype firstSignificant = 0;
    while (firstSignificant < integer.size() && integer.at(firstSignificant) == QLatin1Char('0'))
        ++firstSignificant;
    integer = integer.mid(firstSignificant);
    while (integer.size() < Section.MinIntegerDigits)
        integer.prepend(QLatin1Char('0'));

    // Checked after rounding, so -0.004 under "0.00" writes "0,00" rather than "-0,00".
    const bool roundsToZero = !integer.contains(QRegularExpression(QStringLiteral("[1-9]")))
                              && !fraction.contains(QRegularExpression(QStringLiteral("[1-9]")));
    QString number = Section.Grouping ? Grouped(integer, Symbols.ThousandSeparator) : integer;
    if (!fraction.isEmpty())
        number += Symbols.DecimalSeparator + fraction;
    if (Negative && !roundsToZero)
        number.prepend(QLatin1Char('-'));
    return Section.Prefix + number + Section.Suffix;
}

QString GeneralFormat(double Value, const TNumberSymbols &Symbols)
{
    QString text = QString::number(Value, 'g', 15);
    text.replace(QLatin1Char('.'), Symbols.DecimalSeparator);
    return text;
}

} // namespace

QString FormatNumber(const QString &Format, double Value, const TNumberSymbols &Symbols)
{
    if (std::isnan(Value))
        return QStringLiteral("NAN");
    if (std::isinf(Value))
        return Value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    if (Format.isEmpty())
        return GeneralFormat(Value, Symbols);

    const QStringList sections = Sections(Format);
    if (Value == 0 && sections.size() > 2 && !sections.at(2).isEmpty())
        return FormatSection(ParseSection(sections.at(2)), 0, false, Symbols);
    // The negative section gets the magnitude and no minus, so it writes its own sign or brackets;
    // the choice uses the unrounded value, so -0.001 under "0.00;(0.00)" writes "(0,00)".
    if (Value < 0 && sections.size() > 1 && !sections.at(1).isEmpty())
        return FormatSection(ParseSection(sections.at(1)), -Value, false, Symbols);
    return FormatSection(ParseSection(sections.at(0)), std::fabs(Value), Value < 0, Symbols);
}

QString FormatError(const QString &Format)
{
    if (Format.isEmpty())
        return QString();
    QChar quote;
    for (QChar c : Format) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        }
    }
    if (!quote.isNull())
        return QStringLiteral("Ein Anf\u00FChrungszeichen (%1) wird nicht geschlossen.").arg(quote);
    const QStringList sections = Sections(Format);
    if (sections.size() > 3)
        return QStringLiteral("Ein Format hat h\u00F6chstens drei Abschnitte (positiv;negativ;null), "
                              "getrennt durch \u201E;\u201C.");
    // The zero section is not checked: a literal-only zero section such as "-" is written as it
    // stands.
    if (!ParseSection(sections.at(0)).HasDigits)
        return QStringLiteral("Es fehlt ein Platzhalter f\u00FCr die Ziffern (0 oder #), z. B. \u201E#,##0.00\u201C.");
    if (sections.size() > 1 && !sections.at(1).isEmpty() && !ParseSection(sections.at(1)).HasDigits)
        return QStringLiteral("Der Abschnitt f\u00FCr negative Betr\u00E4ge (nach dem ersten \u201E;\u201C) "
                              "braucht einen Platzhalter f\u00FCr die Ziffern (0 oder #).");
    return QString();
}

QString MoneyText(double Amount, const QString &Format, const QString &Currency, const TNumberSymbols &Symbols)
{
    return FormatNumber(Format, Amount, Symbols) + QLatin1Char(' ') + Currency;
}

bool TryParseNumber(const QString &Text, double &Value, const TNumberSymbols &Symbols)
{
    const QString group = QRegularExpression::escape(QString(Symbols.ThousandSeparator));
    const QString point = QRegularExpression::escape(QString(Symbols.DecimalSeparator));
    // Per-thread cache of the compiled expression, recompiled only when different separators
    // change the pattern text, so threads share nothing and need no lock.
    static thread_local QString lastPattern;
    static thread_local QRegularExpression number;
    // Optional sign, then an integer part that is grouped in threes ("1.234"), plain ("1234") or
    // empty when decimals follow (",5"), then optional decimals. "1.23" and "12.3456" fail because
    // a group needs exactly three digits, and "" or "-" fail too.
    const QString pattern = QStringLiteral("^[+-]?(?:\\d{1,3}(?:%1\\d{3})+|\\d+|(?=%2\\d))(?:%2\\d+)?$").arg(group, point);
    if (pattern != lastPattern) {
        number.setPattern(pattern);
        lastPattern = pattern;
    }
    const QString trimmed = Text.trimmed();
    if (!number.match(trimmed).hasMatch())
        return false;
    QString plain = trimmed;
    plain.remove(Symbols.ThousandSeparator);
    plain.replace(Symbols.DecimalSeparator, QLatin1Char('.'));
    bool ok = false;
    const double parsed = plain.toDouble(&ok);
    if (!ok || !std::isfinite(parsed))
        return false;
    Value = parsed;
    return true;
}

} // namespace KeloCurrency
