/*
 * Text helpers for translating windows: they split a hint at its first "|", strip a run-time copy
 * number from a component name, and turn any text into an ASCII identifier.
 */
#include "core/ComponentNames.h"

#include <QRegularExpression>

#include <utility>

namespace ComponentTexts {

QString ShortHint(const QString &Hint)
{
    const qsizetype bar = Hint.indexOf(QLatin1Char('|'));
    // Only the first "|" splits: "a|b|c" gives "a" here and "b|c" from LongHint.
    return bar < 0 ? Hint : Hint.left(bar);
}

QString LongHint(const QString &Hint)
{
    const qsizetype bar = Hint.indexOf(QLatin1Char('|'));
    return bar < 0 ? Hint : Hint.mid(bar + 1);
}

QString BaseName(const QString &Name)
{
    // Only the final underscore-number pair goes: fm_2_3 becomes fm_2.
    static const QRegularExpression numbered(QStringLiteral("_\\d+$"));
    QString base = Name;
    base.remove(numbered);
    return base;
}

QString ValidComponentName(const QString &Text)
{
    static const std::pair<const char16_t *, const char *> spelled[] = {
        {u"\u00C4", "Ae"}, {u"\u00E4", "ae"}, {u"\u00D6", "Oe"}, {u"\u00F6", "oe"},
        {u"\u00DC", "Ue"}, {u"\u00FC", "ue"}, {u"\u00DF", "ss"}, {u".", "_"},
    };
    QString name = Text;
    // Umlauts and ß are spelled out before the filtering, so they keep a trace in the name; every
    // other non-ASCII character is dropped.
    for (const auto &[from, to] : spelled)
        name.replace(QString::fromUtf16(from), QString::fromLatin1(to));
    QString valid;
    for (QChar c : name)
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            || (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || c == QLatin1Char('_'))
            valid += c;
    return valid;
}

} // namespace ComponentTexts
