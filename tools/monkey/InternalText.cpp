/*
 * Decides whether a shown text is one of the program's internal texts by searching it with an
 * ordered list of German reasons and regular expressions. The list is built once on first use, and
 * Reason walks it from the top. The first pattern that matches anywhere in the text decides, and
 * Reason returns its reason together with the matched part. A blank text counts as internal before
 * any pattern is tried, and an empty result means the text reads as a message for the user.
 */
#include "tools/monkey/InternalText.h"

#include <QRegularExpression>

#include <vector>

namespace InternalText {

namespace {

// Reason is the German label the report prints; Pattern is searched anywhere in the text, not
// anchored to its start or end.
struct TRule
{
    const char *Reason;
    QRegularExpression Pattern;
};

// A function-local static, so the expressions are compiled once and keep their order. Order
// decides the reason given: "SQLite-Fehler" hits the case-sensitive "spricht SQL" rule (\bSQL)
// before the SQLite rule, giving "spricht SQL („SQL“)", while a lower-case "sqlite" passes that
// rule and is caught only by the next one.
const std::vector<TRule> &Rules()
{
    using RE = QRegularExpression;
    const auto I = RE::CaseInsensitiveOption;
    static const std::vector<TRule> rules = {
        {"nennt die Datenmenge", RE(QStringLiteral("Datenmenge"))},
        {"nennt den Bearbeitungs- oder Einfügemodus", RE(QStringLiteral("Bearbeitungs- oder Einf\u00FCgemodus"))},
        {"nennt berechnete Felder", RE(QStringLiteral("berechnete Feld|OnCalcFields"))},
        {"nennt eine Abfrage der Datenschicht",
         RE(QStringLiteral("ExecSQL|Abfrage \u201E[^\u201C]*\u201C|keine Transaktion|Datenbankverbindung ist nicht ge\u00F6ffnet"))},
        {"nennt ein Feld oder einen Parameter der Datenschicht",
         RE(QStringLiteral("(Feld|Parameter) \u201E[^\u201C]*\u201C nicht gefunden|Suchwerte|kein Feld Nummer"))},
        {"spricht SQL", RE(QStringLiteral("\\bSQL"))},
        {"nennt SQLite", RE(QStringLiteral("sqlite"), I)},
        {"enthält eine SQL-Anweisung",
         RE(QStringLiteral("\\bSELECT\\s|\\bINSERT\\s+INTO\\b|\\bUPDATE\\s+\\S+\\s+SET\\b|\\bDELETE\\s+FROM\\b"))},
        {"enthält eine englische Meldung der Datenbank",
         RE(QStringLiteral("constraint failed|no such table|no such column|syntax error|datatype mismatch"), I)},
        {"spricht C++",
         RE(QStringLiteral("std::|terminate|what\\(\\)|::|nullptr|bad_alloc|out of range|out_of_range|Assertion"))},
        {"ist der Text einer unbekannten Ausnahme", RE(QStringLiteral("Unbekannter Fehler"))},
        {"nennt einen Typ des Programms oder von Qt",
         RE(QStringLiteral("\\b[TEQ][A-Z][A-Za-z0-9_]*[a-z][A-Za-z0-9_]*\\b|\\bT(fm|dm)[A-Z]\\w*"))},
        {"nennt eine Komponente",
         RE(QStringLiteral("\\b(fm|dm|act|mnu|itm|btn|tbtn|pnl|dbg|dbn|dbe|dcb|popmnu|ado|qry)[A-Z]\\w*"))},
        {"nennt eine Schlüsselspalte", RE(QStringLiteral("\\b[A-Z][a-z\u00E4\u00F6\u00FC\u00DF]+ID\\b"))},
    };
    return rules;
}

} // namespace

QString Reason(const QString &Text)
{
    // Whitespace-only text counts as empty, for example an exception whose message is a single
    // space.
    if (Text.trimmed().isEmpty())
        return QStringLiteral("ist leer");
    for (const TRule &Rule : Rules()) {
        // Each pattern is searched once per call, so a long text costs up to fourteen searches
        // when nothing matches.
        const QRegularExpressionMatch Match = Rule.Pattern.match(Text);
        if (Match.hasMatch())
            return QStringLiteral("%1 (\u201E%2\u201C)").arg(QString::fromUtf8(Rule.Reason), Match.captured(0));
    }
    // A null string is returned, which callers test with isEmpty.
    return QString();
}

} // namespace InternalText
