/*
 * Translates Jet SQL text into SQL for SQLite or PostgreSQL and registers the SQLite functions and
 * collations that the translated text calls. tokenize splits a statement into tokens that together
 * keep every character, spaces and comments included, so join rebuilds the text. The rewrites
 * change a token's text or add text before or after it, but never change the number of tokens, so
 * indices found earlier stay valid. translateFor runs the rewrites in a fixed order: ORDER BY
 * collation, TOP to LIMIT, UPDATE targets, -1/0 truth values, per-token replacements, PostgreSQL
 * quoting, then numbering of :name parameters. registerFunctions has to run on each SQLite
 * connection that executes translated text.
 */
#include "core/JetSql.h"

#include "core/DatabaseError.h"
#include "core/NaturalOrder.h"

#include <QHash>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <sqlite3.h>
#include <vector>

namespace JetSql {

namespace {

// Which engine a text is translated for.
enum class Target { SQLite, PostgreSQL };

// Bracketed covers [names], and also "names" when double quotes are not text; DoubleQuoted only
// arises when tokenize treats double quotes as text, as it does for Jet input.
enum class Kind { Space, Word, Bracketed, Quoted, DoubleQuoted, Number, Parameter, Comment, Symbol };

// To remove a token, a rewrite clears its text rather than erasing it from the vector.
struct Token
{
    Kind kind;
    QString text;
    // Text added around the token by the rewrites, kept apart so that later
    // rewrites still see the token itself.
    QString before = QString();
    QString after = QString();
};

bool isWordStart(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }
// isLetter also accepts non-ASCII letters, so a name with umlauts forms one Word.
bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

// Throws on an unterminated quote or bracket. doubleQuotesAreText is true for Jet input, where "x"
// is a string, and false for SQLite input, where it is a name.
std::vector<Token> tokenize(const QString &sql, bool doubleQuotesAreText)
{
    std::vector<Token> tokens;
    const int n = sql.size();
    int i = 0;
    // take cuts sql from i up to end into one token of the given kind and moves i to end.
    auto take = [&](Kind kind, int end) {
        tokens.push_back({kind, sql.mid(i, end - i)});
        i = end;
    };
    while (i < n) {
        const QChar c = sql.at(i);
        if (c.isSpace()) {
            int j = i;
            while (j < n && sql.at(j).isSpace())
                ++j;
            take(Kind::Space, j);
        } else if (c == QLatin1Char('-') && i + 1 < n && sql.at(i + 1) == QLatin1Char('-')) {
            // A line comment stops before its newline, which becomes the start of the next Space
            // token; without a newline it runs to the end of the text.
            int j = sql.indexOf(QLatin1Char('\n'), i);
            take(Kind::Comment, j < 0 ? n : j);
        } else if (c == QLatin1Char('/') && i + 1 < n && sql.at(i + 1) == QLatin1Char('*')) {
            int j = sql.indexOf(QLatin1String("*/"), i + 2);
            take(Kind::Comment, j < 0 ? n : j + 2);
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // Both quote kinds escape themselves by doubling.
            int j = i + 1;
            // In 'it''s' the doubled quote is stepped over as a pair, so the whole literal becomes
            // one token.
            while (j < n) {
                if (sql.at(j) == c) {
                    if (j + 1 < n && sql.at(j + 1) == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            if (j >= n)
                throw EDatabaseError(QStringLiteral("Nicht abgeschlossene Zeichenkette im SQL-Text: %1").arg(sql));
            take(c == QLatin1Char('\'') ? Kind::Quoted : (doubleQuotesAreText ? Kind::DoubleQuoted : Kind::Bracketed), j + 1);
        } else if (c == QLatin1Char('[')) {
            // Brackets neither nest nor escape: the first ] closes the name.
            int j = sql.indexOf(QLatin1Char(']'), i);
            if (j < 0)
                throw EDatabaseError(QStringLiteral("Nicht abgeschlossener Name in eckigen Klammern im SQL-Text: %1").arg(sql));
            take(Kind::Bracketed, j + 1);
        } else if (c == QLatin1Char(':') && i + 1 < n && isWordStart(sql.at(i + 1))) {
            int j = i + 1;
            while (j < n && isWordChar(sql.at(j)))
                ++j;
            take(Kind::Parameter, j);
        } else if (isWordStart(c)) {
            int j = i;
            while (j < n && isWordChar(sql.at(j)))
                ++j;
            take(Kind::Word, j);
        } else if (c.isDigit() || (c == QLatin1Char('.') && i + 1 < n && sql.at(i + 1).isDigit())) {
            int j = i;
            while (j < n && (sql.at(j).isDigit() || sql.at(j) == QLatin1Char('.')))
                ++j;
            if (j < n && (sql.at(j) == QLatin1Char('e') || sql.at(j) == QLatin1Char('E'))) {
                int k = j + 1;
                if (k < n && (sql.at(k) == QLatin1Char('+') || sql.at(k) == QLatin1Char('-')))
                    ++k;
                if (k < n && sql.at(k).isDigit()) {
                    while (k < n && sql.at(k).isDigit())
                        ++k;
                    j = k;
                }
            }
            take(Kind::Number, j);
        } else {
            // Every other character is its own Symbol, so <= arrives as the two tokens < and =.
            take(Kind::Symbol, i + 1);
        }
    }
    return tokens;
}

bool significant(const Token &t) { return t.kind != Kind::Space && t.kind != Kind::Comment; }

// Returns -1 when no significant token lies at or after from, which includes any from past the
// end.
int nextSignificant(const std::vector<Token> &tokens, int from)
{
    for (int i = from; i < static_cast<int>(tokens.size()); ++i)
        if (significant(tokens[i]))
            return i;
    return -1;
}

// Returns -1 when no significant token lies at or before from, which includes from = -1.
int previousSignificant(const std::vector<Token> &tokens, int from)
{
    for (int i = from; i >= 0; --i)
        if (significant(tokens[i]))
            return i;
    return -1;
}

// Out-of-range indices give false, so the -1 returned by the search helpers can be passed in
// directly.
bool isWord(const std::vector<Token> &tokens, int index, const char *word)
{
    return index >= 0 && index < static_cast<int>(tokens.size()) && tokens[index].kind == Kind::Word
        && tokens[index].text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

bool isSymbol(const std::vector<Token> &tokens, int index, char symbol)
{
    return index >= 0 && index < static_cast<int>(tokens.size()) && tokens[index].kind == Kind::Symbol
        && tokens[index].text == QLatin1Char(symbol);
}

// True for the b in a.b, which keeps qualified column names such as T.Mod from being taken for
// keywords.
bool followsDot(const std::vector<Token> &tokens, int index)
{
    return isSymbol(tokens, previousSignificant(tokens, index - 1), '.');
}

// Cuts the first and last character from a Bracketed token, whether it is [x] or "x"; any other
// token is returned as it is.
QString bareName(const Token &t)
{
    if (t.kind == Kind::Bracketed)
        return t.text.mid(1, t.text.size() - 2);
    return t.text;
}

// open must index a "(" token; the result is -1 when the text ends first. Only Symbol tokens
// count, so parentheses inside strings, names and comments are ignored.
int matchingParenthesis(const std::vector<Token> &tokens, int open)
{
    int depth = 0;
    for (int i = open; i < static_cast<int>(tokens.size()); ++i) {
        if (isSymbol(tokens, i, '('))
            ++depth;
        else if (isSymbol(tokens, i, ')') && --depth == 0)
            return i;
    }
    return -1;
}

// Replaces each :name with ?n, or $n for PostgreSQL, numbered by first appearance with case
// ignored. For example, :Id, :x, :ID become ?1, ?2, ?1, and names receives Id and x, each spelled
// as at its first use.
void numberParameterTokens(std::vector<Token> &tokens, QStringList &names, Target target = Target::SQLite)
{
    const QLatin1Char mark(target == Target::PostgreSQL ? '$' : '?');
    QHash<QString, int> numbers;
    for (Token &t : tokens) {
        if (t.kind != Kind::Parameter)
            continue;
        const QString name = t.text.mid(1);
        const QString key = name.toLower();
        auto it = numbers.find(key);
        if (it == numbers.end()) {
            names.append(name);
            it = numbers.insert(key, names.size());
        }
        t.text = mark + QString::number(*it);
    }
}

QString join(const std::vector<Token> &tokens)
{
    QString result;
    for (const Token &t : tokens)
        result += t.before + t.text + t.after;
    return result;
}

// SELECT [DISTINCT] TOP n at the start of the statement → LIMIT n at its end.
void rewriteTop(std::vector<Token> &tokens)
{
    int select = nextSignificant(tokens, 0);
    if (!isWord(tokens, select, "SELECT"))
        return;
    // DISTINCT or DISTINCTROW may stand between SELECT and TOP; a TOP that is followed by
    // something other than a number is left untouched.
    int top = nextSignificant(tokens, select + 1);
    if (isWord(tokens, top, "DISTINCT") || isWord(tokens, top, "DISTINCTROW"))
        top = nextSignificant(tokens, top + 1);
    if (!isWord(tokens, top, "TOP"))
        return;
    const int count = nextSignificant(tokens, top + 1);
    if (count < 0 || tokens[count].kind != Kind::Number)
        return;
    const QString limit = tokens[count].text;
    // Clears TOP, the count and anything between them, plus one following space, so "SELECT TOP 5
    // a" becomes "SELECT a".
    for (int i = top; i <= count; ++i)
        tokens[i].text.clear();
    if (count + 1 < static_cast<int>(tokens.size()) && tokens[count + 1].kind == Kind::Space)
        tokens[count + 1].text.clear();
    // For example, "SELECT TOP 5 a FROM t;" ends as "SELECT a FROM t LIMIT 5;".
    int last = previousSignificant(tokens, static_cast<int>(tokens.size()) - 1);
    // Before a closing ";", else after the last token that is not a comment.
    if (isSymbol(tokens, last, ';'))
        tokens[last].before += QStringLiteral(" LIMIT ") + limit;
    else if (last >= 0)
        tokens[last].after += QStringLiteral(" LIMIT ") + limit;
}

// UPDATE T SET T.a=..., [T].[b]=... → UPDATE T SET a=..., [b]=...
void unqualifyUpdateTargets(std::vector<Token> &tokens)
{
    const int update = nextSignificant(tokens, 0);
    if (!isWord(tokens, update, "UPDATE"))
        return;
    const int table = nextSignificant(tokens, update + 1);
    if (table < 0 || (tokens[table].kind != Kind::Word && tokens[table].kind != Kind::Bracketed))
        return;
    // The table may be written bare or bracketed, and the match ignores case, so [T].a and t.a are
    // both stripped.
    const QString tableName = bareName(tokens[table]);
    // Only the top level counts: a SET, comma or WHERE inside parentheses, such as in a subquery,
    // is skipped.
    int depth = 0;
    bool inSet = false;
    bool atTarget = false;
    for (int i = table + 1; i < static_cast<int>(tokens.size()); ++i) {
        if (!significant(tokens[i]))
            continue;
        if (isSymbol(tokens, i, '('))
            ++depth;
        else if (isSymbol(tokens, i, ')'))
            --depth;
        if (depth != 0)
            continue;
        // atTarget marks that the next significant token starts an assignment target.
        if (isWord(tokens, i, "SET")) {
            inSet = true;
            atTarget = true;
            continue;
        }
        if (!inSet)
            continue;
        // The SET list ends at a top-level WHERE or FROM, and qualified names after it are left as
        // they are.
        if (isWord(tokens, i, "WHERE") || isWord(tokens, i, "FROM"))
            break;
        if (isSymbol(tokens, i, ',')) {
            atTarget = true;
            continue;
        }
        if (atTarget) {
            atTarget = false;
            const int dot = nextSignificant(tokens, i + 1);
            // Clears the table name, the dot and anything between them; a target qualified by some
            // other name is kept.
            if ((tokens[i].kind == Kind::Word || tokens[i].kind == Kind::Bracketed)
                && bareName(tokens[i]).compare(tableName, Qt::CaseInsensitive) == 0 && isSymbol(tokens, dot, '.')) {
                for (int k = i; k <= dot; ++k)
                    tokens[k].text.clear();
            }
        }
    }
}

// The Symbols =, <, > and ! cover every comparison, because tokenize gives each character its own
// Symbol. A word after a dot is a column name, not an operator.
bool isTruthOperator(const std::vector<Token> &tokens, int i)
{
    const Token &t = tokens[i];
    if (t.kind == Kind::Symbol)
        return t.text == QLatin1String("=") || t.text == QLatin1String("<") || t.text == QLatin1String(">")
            || t.text == QLatin1String("!");
    if (t.kind != Kind::Word || followsDot(tokens, i))
        return false;
    for (const char *word : {"AND", "OR", "NOT", "LIKE", "IS", "IN", "BETWEEN", "EXISTS"})
        if (t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool startsSubquery(const std::vector<Token> &tokens, int open)
{
    return isWord(tokens, nextSignificant(tokens, open + 1), "SELECT");
}

// Whether the tokens in [from, to) hold a truth operator or a comma outside
// any nested parentheses.
struct TopLevel
{
    bool truthOperator = false;
    bool comma = false;
};

// Each parenthesised group is skipped as a whole, and an unclosed one ends the scan.
TopLevel scanTopLevel(const std::vector<Token> &tokens, int from, int to)
{
    TopLevel result;
    for (int i = from; i < to; ++i) {
        if (isSymbol(tokens, i, '(')) {
            const int close = matchingParenthesis(tokens, i);
            i = close < 0 ? to : close;
            continue;
        }
        if (isSymbol(tokens, i, ','))
            result.comma = true;
        else if (isTruthOperator(tokens, i))
            result.truthOperator = true;
    }
    return result;
}

void wrapInNegation(std::vector<Token> &tokens, int first, int last, Target target)
{
    // PostgreSQL's comparisons are Booleans, which take no minus sign.
    if (target == Target::PostgreSQL) {
        tokens[first].before.prepend(QStringLiteral("-(("));
        tokens[last].after.append(QStringLiteral(")::integer)"));
        return;
    }
    // In SQLite a comparison yields 1 or 0, so "a > 1" becomes "-(a > 1)" and yields -1 or 0.
    // Prepending and appending put a later, wider wrap outside an earlier one on the same token.
    tokens[first].before.prepend(QStringLiteral("-("));
    tokens[last].after.append(QLatin1Char(')'));
}

// Inside one select-list item: every parenthesised group that is not a
// subquery and not an argument list, and whose own level holds a truth
// operator, yields Jet's -1 for true.
void negateGroups(std::vector<Token> &tokens, int from, int to, Target target)
{
    // Only a top-level comma marks a group as an argument list, so IIf(a = 1, 2, 3) is kept as it
    // is, while the inside of Abs(a = b) is wrapped.
    for (int i = from; i < to; ++i) {
        if (!isSymbol(tokens, i, '('))
            continue;
        const int close = matchingParenthesis(tokens, i);
        // A group that is unclosed or reaches past the item ends the walk.
        if (close < 0 || close >= to)
            return;
        if (startsSubquery(tokens, i)) {
            i = close;  // its own select list is handled where its SELECT is met
            continue;
        }
        const TopLevel inside = scanTopLevel(tokens, i + 1, close);
        const int first = nextSignificant(tokens, i + 1);
        const int last = previousSignificant(tokens, close - 1);
        // The index checks leave out an empty "()".
        if (inside.truthOperator && !inside.comma && first > i && last < close && first <= last)
            wrapInNegation(tokens, first, last, target);
    }
}

// The select list of the SELECT at `select`: items whose value is a truth
// value become -1/0 as in Jet.
void negateTruthValues(std::vector<Token> &tokens, int select, Target target)
{
    int start = nextSignificant(tokens, select + 1);
    while (isWord(tokens, start, "DISTINCT") || isWord(tokens, start, "ALL") || isWord(tokens, start, "DISTINCTROW"))
        start = nextSignificant(tokens, start + 1);
    if (start < 0)
        return;
    std::vector<std::pair<int, int>> items;
    int itemStart = start;
    int end = static_cast<int>(tokens.size());
    // Splits the list at top-level commas and ends it at the first ), ;, or clause keyword.
    // "SELECT a, b = 1 AS f FROM t" yields the items "a" and "b = 1 AS f", and ends up as "SELECT
    // a, -(b = 1) AS f FROM t".
    for (int i = start; i < static_cast<int>(tokens.size()); ++i) {
        if (isSymbol(tokens, i, '(')) {
            const int close = matchingParenthesis(tokens, i);
            if (close < 0)
                break;
            i = close;
            continue;
        }
        if (isSymbol(tokens, i, ')') || isSymbol(tokens, i, ';') || isWord(tokens, i, "FROM") || isWord(tokens, i, "UNION")
            || isWord(tokens, i, "WHERE") || isWord(tokens, i, "GROUP") || isWord(tokens, i, "ORDER")
            || isWord(tokens, i, "HAVING") || isWord(tokens, i, "INTO") || isWord(tokens, i, "LIMIT")) {
            end = i;
            break;
        }
        if (isSymbol(tokens, i, ',')) {
            items.emplace_back(itemStart, i);
            itemStart = i + 1;
        }
    }
    items.emplace_back(itemStart, end);
    for (const auto &[from, to] : items) {
        // The alias after AS is not part of the value, so only the expression before it is
        // examined and wrapped.
        int expressionEnd = to;
        for (int i = from; i < to; ++i) {
            if (isSymbol(tokens, i, '(')) {
                const int close = matchingParenthesis(tokens, i);
                i = close < 0 ? to : close;
            } else if (isWord(tokens, i, "AS")) {
                expressionEnd = i;
                break;
            }
        }
        // Inner groups are wrapped first and the whole item after them, so "(a = b) AND c" becomes
        // "-((-(a = b)) AND c)".
        negateGroups(tokens, from, expressionEnd, target);
        const int first = nextSignificant(tokens, from);
        const int last = previousSignificant(tokens, expressionEnd - 1);
        if (first >= 0 && first < expressionEnd && last >= first && scanTopLevel(tokens, from, expressionEnd).truthOperator)
            wrapInNegation(tokens, first, last, target);
    }
}

// ORDER BY terms sort text as Jet's "General" order does (JetText collation);
// numbers are not affected by a collation.
// The bare name of a term that is a plain column reference (a name, or names
// joined by dots, with an optional ASC or DESC); empty for anything else.
QString plainColumn(const std::vector<Token> &tokens, int first, int last)
{
    // "t.[Name] DESC" and "Name" both give Name, while "Upper(Name)" or "a + b" give an empty
    // string. Names and dots must alternate, which makes the number of parts odd.
    std::vector<int> parts;
    for (int i = first; i <= last; ++i)
        if (significant(tokens[i]))
            parts.push_back(i);
    if (!parts.empty() && (isWord(tokens, parts.back(), "ASC") || isWord(tokens, parts.back(), "DESC")))
        parts.pop_back();
    if (parts.empty() || parts.size() % 2 == 0)
        return QString();
    for (size_t k = 0; k < parts.size(); ++k) {
        const Token &t = tokens[parts[k]];
        const bool nameExpected = k % 2 == 0;
        if (nameExpected ? (t.kind != Kind::Word && t.kind != Kind::Bracketed) : !isSymbol(tokens, parts[k], '.'))
            return QString();
    }
    return bareName(tokens[parts.back()]);
}

// With `isTextColumn`, a term that is a column number or a plain column
// name that is not a text column keeps the binary order, so the engine can
// still walk an index instead of sorting.
bool wantsTextOrder(const std::vector<Token> &tokens, int first, int last, const TextColumnTest &isTextColumn)
{
    // Without a column test, every term is sorted as text.
    if (!isTextColumn)
        return true;
    std::vector<int> parts;
    for (int i = first; i <= last; ++i)
        if (significant(tokens[i]))
            parts.push_back(i);
    if (!parts.empty() && (isWord(tokens, parts.back(), "ASC") || isWord(tokens, parts.back(), "DESC")))
        parts.pop_back();
    if (parts.size() == 1 && tokens[parts[0]].kind == Kind::Number)
        return false;
    const QString column = plainColumn(tokens, first, last);
    if (column.isEmpty())
        return true;  // an expression: its type is unknown
    // A plain name sorts as text only when the test accepts it; a column it rejects keeps binary
    // order.
    return isTextColumn(column);
}

// The query an ORDER BY at `order` belongs to: its first SELECT (the first
// part of a compound query), whether that SELECT is DISTINCT, and whether
// parts are joined by UNION, INTERSECT or EXCEPT at the ORDER BY's own level.
struct SortedQuery
{
    int select = -1;
    bool distinct = false;
    bool compound = false;
};

// First walks back from ORDER to the "(" that encloses it, if any, so the ORDER BY of a subquery
// looks only at its own query. It then scans forward at that level and steps over nested groups.
SortedQuery sortedQuery(const std::vector<Token> &tokens, int order)
{
    int start = 0;
    int depth = 0;
    for (int i = order - 1; i >= 0; --i) {
        if (isSymbol(tokens, i, ')'))
            ++depth;
        else if (isSymbol(tokens, i, '(') && depth-- == 0) {
            start = i + 1;
            break;
        }
    }
    SortedQuery query;
    for (int i = start; i < order; ++i) {
        if (!significant(tokens[i]))
            continue;
        if (isSymbol(tokens, i, '(')) {
            const int close = matchingParenthesis(tokens, i);
            if (close < 0 || close > order)
                break;
            i = close;
            continue;
        }
        if (query.select < 0 && isWord(tokens, i, "SELECT")) {
            query.select = i;
            const int next = nextSignificant(tokens, i + 1);
            query.distinct = isWord(tokens, next, "DISTINCT") || isWord(tokens, next, "DISTINCTROW");
        } else if (isWord(tokens, i, "UNION") || isWord(tokens, i, "INTERSECT") || isWord(tokens, i, "EXCEPT")) {
            query.compound = true;
        }
    }
    return query;
}

// The significant tokens of first..last as one comparable text: names
// without brackets, case ignored.
QString termText(const std::vector<Token> &tokens, int first, int last)
{
    // "[T].Name" and "t . name" both give "t . name ", so spacing and brackets do not affect
    // matching.
    QString text;
    for (int i = first; i <= last; ++i)
        if (significant(tokens[i]))
            text += bareName(tokens[i]).toLower() + QLatin1Char(' ');
    return text;
}

// The output columns of a SELECT list: the comparable text of each item and
// the name it has in the result (its alias, else its bare column name;
// empty for an expression without alias).
struct OutputColumn
{
    QString expression;
    QString name;
};

std::vector<OutputColumn> outputColumns(const std::vector<Token> &tokens, int select)
{
    std::vector<OutputColumn> columns;
    int i = nextSignificant(tokens, select + 1);
    while (isWord(tokens, i, "DISTINCT") || isWord(tokens, i, "DISTINCTROW") || isWord(tokens, i, "ALL"))
        i = nextSignificant(tokens, i + 1);
    // collateOrderTerms runs before rewriteTop, so a TOP and its count are still here and are
    // stepped over.
    if (isWord(tokens, i, "TOP"))
        i = nextSignificant(tokens, nextSignificant(tokens, i + 1) + 1);
    int itemFirst = i;
    int alias = -1;
    // "a + b AS s" gives the expression "a + b " and the name s; "t.Name" gives the name Name; "a
    // + b" without an alias gives an empty name.
    auto finish = [&](int itemLast) {
        const int expressionLast = alias >= 0 ? previousSignificant(tokens, alias - 1) : itemLast;
        const int aliasName = alias >= 0 ? nextSignificant(tokens, alias + 1) : -1;
        columns.push_back({termText(tokens, itemFirst, expressionLast),
                           aliasName >= 0 ? bareName(tokens[aliasName]) : plainColumn(tokens, itemFirst, expressionLast)});
    };
    for (; i >= 0 && i < static_cast<int>(tokens.size()); ++i) {
        if (!significant(tokens[i]))
            continue;
        if (isSymbol(tokens, i, '(')) {
            const int close = matchingParenthesis(tokens, i);
            if (close < 0)
                break;
            i = close;
            continue;
        }
        // The list ends at FROM, an enclosing ), UNION or ;. A list that runs to the end of the
        // text is finished after the loop.
        if (isWord(tokens, i, "FROM") || isSymbol(tokens, i, ')') || isWord(tokens, i, "UNION") || isSymbol(tokens, i, ';')) {
            finish(previousSignificant(tokens, i - 1));
            return columns;
        }
        if (isSymbol(tokens, i, ',')) {
            finish(previousSignificant(tokens, i - 1));
            itemFirst = nextSignificant(tokens, i + 1);
            alias = -1;
        } else if (isWord(tokens, i, "AS")) {
            alias = i;
        }
    }
    finish(previousSignificant(tokens, static_cast<int>(tokens.size()) - 1));
    return columns;
}

// The token range of one ORDER BY term, including any ASC or DESC; a term that already has a
// COLLATE is left untouched.
struct OrderTerm
{
    int first = -1;
    int last = -1;
    bool hasCollate = false;
};

// For each ORDER BY, splits the list into terms at top-level commas. Each term is then classed as
// a code column (natural order), text (JetText) or neither, and is rewritten for the target. After
// a list is done, the search for the next ORDER continues where that list ended.
void collateOrderTerms(std::vector<Token> &tokens, const TextColumnTest &isTextColumn, const TextColumnTest &isCodeColumn,
                       Target target)
{
    const int count = static_cast<int>(tokens.size());
    for (int order = 0; order < count; ++order) {
        if (!isWord(tokens, order, "ORDER") || !isWord(tokens, nextSignificant(tokens, order + 1), "BY"))
            continue;
        // i starts right after BY; the list ends at ), ;, LIMIT, UNION or OFFSET.
        int i = nextSignificant(tokens, order + 1) + 1;
        std::vector<OrderTerm> terms(1);
        for (; i < count; ++i) {
            if (!significant(tokens[i]))
                continue;
            OrderTerm &term = terms.back();
            if (isSymbol(tokens, i, '(')) {
                const int close = matchingParenthesis(tokens, i);
                if (close < 0)
                    return;
                // A parenthesised part joins the current term as a whole, so commas inside a
                // function call do not split terms.
                if (term.first < 0)
                    term.first = i;
                term.last = close;
                i = close;
                continue;
            }
            if (isSymbol(tokens, i, ')') || isSymbol(tokens, i, ';') || isWord(tokens, i, "LIMIT")
                || isWord(tokens, i, "UNION") || isWord(tokens, i, "OFFSET"))
                break;
            if (isSymbol(tokens, i, ',')) {
                terms.emplace_back();
                continue;
            }
            if (isWord(tokens, i, "COLLATE"))
                term.hasCollate = true;
            if (term.first < 0)
                term.first = i;
            term.last = i;
        }
        // Codes sort in natural order, texts in Jet's text order, the rest as they are.
        struct Sorting
        {
            bool keyed = false;
            bool code = false;
            bool descending = false;
            int expressionLast = -1;
        };
        std::vector<Sorting> sortings(terms.size());
        bool anyKeyed = false;
        for (size_t k = 0; k < terms.size(); ++k) {
            const OrderTerm &term = terms[k];
            if (term.last < 0 || term.hasCollate)
                continue;
            Sorting &sorting = sortings[k];
            sorting.descending = isWord(tokens, term.last, "DESC");
            const bool direction = sorting.descending || isWord(tokens, term.last, "ASC");
            // expressionLast leaves out a trailing ASC or DESC: for "Name DESC" it is the Name
            // token.
            sorting.expressionLast = direction ? previousSignificant(tokens, term.last - 1) : term.last;
            // The code test wins: a plain column that it accepts never gets JetText.
            sorting.code = isCodeColumn && isCodeColumn(plainColumn(tokens, term.first, term.last));
            sorting.keyed = sorting.code || wantsTextOrder(tokens, term.first, term.last, isTextColumn);
            anyKeyed = anyKeyed || sorting.keyed;
        }
        if (target == Target::PostgreSQL) {
            // The server sorts a DISTINCT or compound query only by terms of
            // its select list, which a key of a term is not: the query is
            // sorted from outside, as a subquery, by its output columns.
            const SortedQuery query = anyKeyed ? sortedQuery(tokens, order) : SortedQuery();
            // With Name a text column, "SELECT DISTINCT Name FROM T ORDER BY Name" becomes "SELECT
            // * FROM (SELECT DISTINCT Name FROM T ) AS kelo_sortiert ORDER BY kelo_textkey([Name])
            // COLLATE "C" NULLS FIRST", before names are quoted.
            const bool outside = query.select >= 0 && (query.distinct || query.compound);
            if (outside) {
                const std::vector<OutputColumn> columns = outputColumns(tokens, query.select);
                for (size_t k = 0; k < terms.size(); ++k) {
                    const OrderTerm &term = terms[k];
                    if (term.last < 0 || term.hasCollate)
                        continue;
                    const int expressionLast = sortings[k].expressionLast;
                    QString name;
                    // A column number becomes the name of that output column. A number beyond the
                    // list, or an expression column without an alias, gets no name.
                    if (term.first == expressionLast && tokens[term.first].kind == Kind::Number) {
                        const int number = tokens[term.first].text.toInt();
                        if (number >= 1 && number <= static_cast<int>(columns.size()))
                            name = columns[number - 1].name;
                        if (name.isEmpty() && !sortings[k].keyed)
                            continue;  // a column number sorts outside as well
                    } else {
                        const QString text = termText(tokens, term.first, expressionLast);
                        // A term matches an output column either by its expression text or by its
                        // alias, so ORDER BY s works for "a + b AS s".
                        for (const OutputColumn &column : columns)
                            if (column.expression == text || column.name.compare(text.trimmed(), Qt::CaseInsensitive) == 0) {
                                name = column.name;
                                break;
                            }
                        if (name.isEmpty())
                            name = plainColumn(tokens, term.first, expressionLast);
                    }
                    if (name.isEmpty())
                        throw EDatabaseError(QStringLiteral("Die Sortierung nach \u201E%1\u201C l\u00E4sst sich f\u00FCr den Praxisserver "
                                                            "nicht \u00FCbersetzen: sortieren Sie nach einer benannten Spalte der "
                                                            "Abfrage.")
                                                 .arg(termText(tokens, term.first, expressionLast).trimmed()));
                    // The name takes the term's last place: a LIMIT goes behind
                    // the last significant token, and must stay behind the key.
                    for (int t = term.first; t <= expressionLast; ++t)
                        tokens[t] = Token{Kind::Space, QString()};
                    // The term's other tokens are now empty Space tokens, which keeps every index
                    // valid and is skipped by the significant-token searches.
                    tokens[expressionLast] = Token{Kind::Bracketed, QLatin1Char('[') + name + QLatin1Char(']')};
                }
                // The wrap opens before the query's first SELECT and closes right before ORDER, so
                // the ORDER BY sorts the whole DISTINCT or compound result.
                tokens[query.select].before.prepend(QStringLiteral("SELECT * FROM ("));
                tokens[order].before.prepend(QStringLiteral(") AS kelo_sortiert "));
            }
        }
        for (size_t k = 0; k < terms.size(); ++k) {
            const OrderTerm &term = terms[k];
            const Sorting &sorting = sortings[k];
            if (term.last < 0 || term.hasCollate)
                continue;
            if (target == Target::PostgreSQL) {
                // Null comes first as in SQLite and Jet; PostgreSQL puts it last.
                tokens[term.last].after += sorting.descending ? QStringLiteral(" NULLS LAST") : QStringLiteral(" NULLS FIRST");
                if (!sorting.keyed)
                    continue;
                // The key functions turn the order of the collation into the
                // byte order of their result (see PgSchema).
                const QString function = sorting.code ? QStringLiteral("kelo_naturalkey") : QStringLiteral("kelo_textkey");
                // "Name DESC" becomes "kelo_textkey(Name) COLLATE "C" DESC NULLS LAST".
                tokens[term.first].before += function + QLatin1Char('(');
                tokens[sorting.expressionLast].after.prepend(QStringLiteral(") COLLATE \"C\""));
                continue;
            }
            if (!sorting.keyed)
                continue;
            const QString collation = sorting.code ? QStringLiteral("NaturalText") : QStringLiteral("JetText");
            // In SQLite the COLLATE goes between the expression and its direction: "Name DESC"
            // becomes "Name COLLATE JetText DESC", and "Name" becomes "Name COLLATE JetText".
            if (sorting.expressionLast != term.last)
                tokens[term.last].before += QStringLiteral("COLLATE %1 ").arg(collation);
            else
                tokens[term.last].after += QStringLiteral(" COLLATE %1").arg(collation);
        }
        // The outer loop's ++order then moves past the token that ended this list.
        order = i;
    }
}

// Every SELECT, including those of subqueries and of UNION parts, has its own select list handled.
void negateTruthValuesInSelectLists(std::vector<Token> &tokens, Target target)
{
    for (int i = 0; i < static_cast<int>(tokens.size()); ++i)
        if (isWord(tokens, i, "SELECT"))
            negateTruthValues(tokens, i, target);
}

// Bracketed names (and, in SQLite's own dialect, double-quoted ones) become
// PostgreSQL's quoted names in lower case: the server keeps the schema's
// names as it folds unquoted ones, so [Nachname] and Nachname meet.
void quoteNamesForPostgres(std::vector<Token> &tokens)
{
    for (Token &t : tokens) {
        if (t.kind != Kind::Bracketed || t.text.isEmpty())  // empty: removed by an earlier rewrite
            continue;
        // [Nachname] becomes "nachname". In a "quoted" name a doubled quote is first undone, then
        // every quote is doubled again.
        QString name = t.text.mid(1, t.text.size() - 2).toLower();
        if (t.text.startsWith(QLatin1Char('"')))
            name.replace(QStringLiteral("\"\""), QStringLiteral("\""));
        name.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        t.text = QLatin1Char('"') + name + QLatin1Char('"');
    }
}

Statement translateFor(Target target, const QString &jetSql, const TextColumnTest &isTextColumn, const TextColumnTest &isCodeColumn);

} // namespace

// The input is already in SQLite's dialect, so double quotes stay names and only :name parameters
// are changed.
Statement numberParameters(const QString &sqliteSql)
{
    std::vector<Token> tokens = tokenize(sqliteSql, false);
    Statement result;
    numberParameterTokens(tokens, result.parameterNames);
    result.sql = join(tokens);
    return result;
}

Statement translate(const QString &jetSql, const TextColumnTest &isTextColumn, const TextColumnTest &isCodeColumn)
{
    return translateFor(Target::SQLite, jetSql, isTextColumn, isCodeColumn);
}

Statement translateForPostgres(const QString &jetSql, const TextColumnTest &isTextColumn, const TextColumnTest &isCodeColumn)
{
    return translateFor(Target::PostgreSQL, jetSql, isTextColumn, isCodeColumn);
}

// Quotes the bracketed and double-quoted names for the server, then numbers the parameters as $n.
Statement numberParametersForPostgres(const QString &sqliteSql)
{
    std::vector<Token> tokens = tokenize(sqliteSql, false);
    quoteNamesForPostgres(tokens);
    Statement result;
    numberParameterTokens(tokens, result.parameterNames, Target::PostgreSQL);
    result.sql = join(tokens);
    return result;
}

namespace {

Statement translateFor(Target target, const QString &jetSql, const TextColumnTest &isTextColumn, const TextColumnTest &isCodeColumn)
{
    std::vector<Token> tokens = tokenize(jetSql, true);
    collateOrderTerms(tokens, isTextColumn, isCodeColumn, target);  // before the LIMIT of TOP goes behind the last term
    rewriteTop(tokens);
    unqualifyUpdateTargets(tokens);

    // Wrapping only adds text around tokens, so the per-token switch below still sees each token's
    // own text.
    negateTruthValuesInSelectLists(tokens, target);
    const bool postgres = target == Target::PostgreSQL;
    for (int i = 0; i < static_cast<int>(tokens.size()); ++i) {
        Token &t = tokens[i];
        switch (t.kind) {
        case Kind::DoubleQuoted: {
            // A double-quoted text after IN is Jet's path to another database file, which has no
            // translation and is refused.
            if (isWord(tokens, previousSignificant(tokens, i - 1), "IN"))
                throw EDatabaseError(QStringLiteral(
                    "Tabellen einer anderen Datenbankdatei werden \u00FCber TADOConnection::AttachedTable gelesen, "
                    "nicht \u00FCber IN \"Pfad\": %1").arg(jetSql));
            // Jet's "it's" becomes 'it''s': a doubled double quote is undone, then single quotes
            // are doubled.
            QString inner = t.text.mid(1, t.text.size() - 2);
            inner.replace(QStringLiteral("\"\""), QStringLiteral("\""));
            inner.replace(QStringLiteral("'"), QStringLiteral("''"));
            t.text = QLatin1Char('\'') + inner + QLatin1Char('\'');
            break;
        }
        case Kind::Word:
            // Qualified names such as T.Mod or T.True are column names and keep their text.
            if (followsDot(tokens, i))
                break;
            // Mod is Jet's remainder operator, so "a Mod 3" becomes "a % 3".
            if (t.text.compare(QLatin1String("Mod"), Qt::CaseInsensitive) == 0) {
                t.text = QStringLiteral("%");
            } else if (t.text.compare(QLatin1String("IsNull"), Qt::CaseInsensitive) == 0
                       && isSymbol(tokens, nextSignificant(tokens, i + 1), '(')) {
                // ISNULL is a postfix operator keyword in SQLite; the function needs another name.
                t.text = postgres ? QStringLiteral("kelo_isnull") : QStringLiteral("JetIsNull");
            } else if (postgres && isSymbol(tokens, nextSignificant(tokens, i + 1), '(')
                       && (t.text.compare(QLatin1String("Int"), Qt::CaseInsensitive) == 0
                           || t.text.compare(QLatin1String("IIf"), Qt::CaseInsensitive) == 0)) {
                // INT is a type name in PostgreSQL, and it has no IIf.
                t.text = QStringLiteral("kelo_") + t.text.toLower();
            } else if (t.text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) {
                // True and False become the values Jet stores, -1 and 0.
                t.text = QStringLiteral("-1");
            } else if (t.text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) {
                t.text = QStringLiteral("0");
            } else if (t.text.compare(QLatin1String("Last"), Qt::CaseInsensitive) == 0) {
                // Last(T.x) gets an order argument: it becomes Last(T.x, T.rowid) for SQLite and
                // kelo_last(T.x ORDER BY T.ctid) for PostgreSQL. An argument not qualified by a
                // name is ordered by plain rowid or ctid.
                const int open = nextSignificant(tokens, i + 1);
                if (!isSymbol(tokens, open, '('))
                    break;
                const int close = matchingParenthesis(tokens, open);
                if (close < 0)
                    break;
                const int first = nextSignificant(tokens, open + 1);
                // PostgreSQL's row address (ctid) takes the place of SQLite's rowid.
                const QString rowid = postgres ? QStringLiteral("ctid") : QStringLiteral("rowid");
                QString order = rowid;
                if (first >= 0 && first < close && (tokens[first].kind == Kind::Word || tokens[first].kind == Kind::Bracketed)
                    && isSymbol(tokens, nextSignificant(tokens, first + 1), '.'))
                    order = tokens[first].text + QLatin1Char('.') + rowid;
                if (postgres) {
                    t.text = QStringLiteral("kelo_last");
                    tokens[close].before += QStringLiteral(" ORDER BY ") + order;
                } else {
                    tokens[close].before += QStringLiteral(", ") + order;
                }
            }
            break;
        case Kind::Symbol:
            if (t.text == QLatin1String("&"))
                throw EDatabaseError(QStringLiteral(
                    "Die Jet-Verkettung mit & wird nicht \u00FCbersetzt (in SQLite ist & ein Bit-Und); "
                    "|| verwenden und Null-Werte mit IIf abfangen: %1").arg(jetSql));
            // Multiplying by 1.0 first forces a real division, so 7 / 2 gives 3.5 as in Jet rather
            // than the integer 3.
            if (t.text == QLatin1String("/"))
                t.text = postgres ? QStringLiteral("* 1.0::float8 /") : QStringLiteral("* 1.0 /");
            break;
        default:
            break;
        }
    }
    // Quoting comes after every rewrite that compares names, and it also quotes the [name] tokens
    // made for outside sorting.
    if (postgres)
        quoteNamesForPostgres(tokens);

    Statement result;
    numberParameterTokens(tokens, result.parameterNames, target);
    result.sql = join(tokens);
    return result;
}

} // namespace

namespace {

// Returns Jet's -1 for Null and 0 for any other value.
void isNullFunction(sqlite3_context *context, int, sqlite3_value **argv)
{
    sqlite3_result_int(context, sqlite3_value_type(argv[0]) == SQLITE_NULL ? -1 : 0);
}

// Rounds down toward negative infinity: Int(2.5) is 2 and Int(-2.5) is -3. Values are read by
// their numeric type, and results beyond about ±9.2e18 stay real because no 64-bit integer holds
// them.
void intFunction(sqlite3_context *context, int, sqlite3_value **argv)
{
    switch (sqlite3_value_numeric_type(argv[0])) {
    case SQLITE_NULL:
        sqlite3_result_null(context);
        return;
    case SQLITE_INTEGER:
        sqlite3_result_int64(context, sqlite3_value_int64(argv[0]));
        return;
    default: {
        const double floored = std::floor(sqlite3_value_double(argv[0]));
        if (floored >= -9.2e18 && floored <= 9.2e18)
            sqlite3_result_int64(context, static_cast<sqlite3_int64>(floored));
        else
            sqlite3_result_double(context, floored);
    }
    }
}

// sqlite3_aggregate_context zeroes the state on first use, so both pointers start null; each holds
// its own copy of the kept value and of its order key.
struct LastState
{
    sqlite3_value *value;
    sqlite3_value *order;
};

void lastStep(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    // A null state means SQLite could not allocate it, and the row is then ignored.
    auto *state = static_cast<LastState *>(sqlite3_aggregate_context(context, sizeof(LastState)));
    if (!state)
        return;
    // With an order argument keep the value of the greatest order (ties: the
    // later row); without one, the value of the row visited last.
    if (argc == 2 && state->order) {
        // Order keys compare as doubles.
        const double current = sqlite3_value_double(state->order);
        const double candidate = sqlite3_value_double(argv[1]);
        if (candidate < current)
            return;
    }
    // sqlite3_value_free accepts null, so the first row needs no special case.
    sqlite3_value_free(state->value);
    state->value = sqlite3_value_dup(argv[0]);
    if (argc == 2) {
        sqlite3_value_free(state->order);
        state->order = sqlite3_value_dup(argv[1]);
    }
}

void lastFinal(sqlite3_context *context)
{
    // Size 0 fetches the existing state without creating one, so a group with no rows yields Null.
    auto *state = static_cast<LastState *>(sqlite3_aggregate_context(context, 0));
    if (!state || !state->value) {
        sqlite3_result_null(context);
    } else {
        // sqlite3_result_value copies the value, so the state can be freed right after.
        sqlite3_result_value(context, state->value);
    }
    if (state) {
        sqlite3_value_free(state->value);
        sqlite3_value_free(state->order);
    }
}

// Text in Jet's "General" order: letters with accents and umlauts beside
// their base letter (ä as a, ß as ss), case ignored; ties are broken by the
// accents, then by case, so the order is total and stable.
QString sortKey(const QString &text)
{
    // Decomposition splits ä into a and a combining mark, which is dropped. Case folding then
    // merges upper and lower case, so "Äpfel" and "apfel" share a key, and "Straße" keys as
    // "strasse".
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString key;
    key.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.category() == QChar::Mark_NonSpacing)
            continue;
        if (c == QChar(0x00DF))
            key += QStringLiteral("ss");
        else
            key += c.toCaseFolded();
    }
    return key;
}

// Any byte of 0x80 or above is part of a multi-byte UTF-8 character, and a single such byte sends
// both texts to the Unicode path.
bool isAscii(const unsigned char *text, int length)
{
    for (int i = 0; i < length; ++i)
        if (text[i] >= 0x80)
            return false;
    return true;
}

// Decodes both UTF-8 texts and returns NaturalCompare's result as it is; this is the order given
// to code columns.
int naturalTextCollation(void *, int lengthA, const void *a, int lengthB, const void *b)
{
    return NaturalCompare(QString::fromUtf8(static_cast<const char *>(a), lengthA),
                          QString::fromUtf8(static_cast<const char *>(b), lengthB));
}

int jetTextCollation(void *, int lengthA, const void *a, int lengthB, const void *b)
{
    const auto *textA = static_cast<const unsigned char *>(a);
    const auto *textB = static_cast<const unsigned char *>(b);
    // For pure ASCII, letters compare ignoring case, a shorter prefix sorts first, and only
    // caseless-equal texts fall back to raw bytes. So "abc" sorts before "ABD", and "ABC" before
    // "abc".
    if (isAscii(textA, lengthA) && isAscii(textB, lengthB)) {
        const int common = std::min(lengthA, lengthB);
        for (int i = 0; i < common; ++i) {
            const int ca = std::tolower(textA[i]);
            const int cb = std::tolower(textB[i]);
            if (ca != cb)
                return ca < cb ? -1 : 1;
        }
        if (lengthA != lengthB)
            return lengthA < lengthB ? -1 : 1;
        const int raw = std::memcmp(textA, textB, static_cast<size_t>(common));
        return raw < 0 ? -1 : (raw > 0 ? 1 : 0);
    }
    // Any other text goes through sortKey. Ties fall to the case-folded text, which separates
    // accents, and then to the raw text, which separates case.
    const QString stringA = QString::fromUtf8(static_cast<const char *>(a), lengthA);
    const QString stringB = QString::fromUtf8(static_cast<const char *>(b), lengthB);
    int result = sortKey(stringA).compare(sortKey(stringB));
    if (result == 0)
        result = stringA.toCaseFolded().compare(stringB.toCaseFolded());
    if (result == 0)
        result = stringA.compare(stringB);
    return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

void check(sqlite3 *db, int rc)
{
    if (rc != SQLITE_OK)
        throw EDatabaseError::fromEngine(db, rc);
}

} // namespace

void registerFunctions(sqlite3 *db)
{
    // JetIsNull and Int are marked deterministic and innocuous, so SQLite may use them in index
    // expressions; Last is not deterministic, as its result depends on row order.
    const int pure = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    check(db, sqlite3_create_function_v2(db, "JetIsNull", 1, pure, nullptr, isNullFunction, nullptr, nullptr, nullptr));
    check(db, sqlite3_create_function_v2(db, "Int", 1, pure, nullptr, intFunction, nullptr, nullptr, nullptr));
    check(db, sqlite3_create_function_v2(db, "Last", 1, SQLITE_UTF8 | SQLITE_INNOCUOUS, nullptr, nullptr, lastStep, lastFinal, nullptr));
    // Both collations receive UTF-8, and their names are the ones collateOrderTerms writes after
    // COLLATE.
    check(db, sqlite3_create_collation_v2(db, "JetText", SQLITE_UTF8, nullptr, jetTextCollation, nullptr));
    check(db, sqlite3_create_collation_v2(db, "NaturalText", SQLITE_UTF8, nullptr, naturalTextCollation, nullptr));
    // The two-argument Last serves the calls that translate produces; the one-argument form keeps
    // the value of the row visited last.
    check(db, sqlite3_create_function_v2(db, "Last", 2, SQLITE_UTF8 | SQLITE_INNOCUOUS, nullptr, nullptr, lastStep, lastFinal, nullptr));
}

} // namespace JetSql
