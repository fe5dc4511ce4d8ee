#include "core/JetSql.h"

#include "core/DatabaseError.h"

#include <QHash>
#include <QMap>
#include <cmath>
#include <sqlite3.h>
#include <vector>

namespace JetSql {

namespace {

enum class Kind { Space, Word, Bracketed, Quoted, DoubleQuoted, Number, Parameter, Comment, Symbol };

struct Token
{
    Kind kind;
    QString text;
};

bool isWordStart(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }
bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

std::vector<Token> tokenize(const QString &sql, bool doubleQuotesAreText)
{
    std::vector<Token> tokens;
    const int n = sql.size();
    int i = 0;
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
            int j = sql.indexOf(QLatin1Char('\n'), i);
            take(Kind::Comment, j < 0 ? n : j);
        } else if (c == QLatin1Char('/') && i + 1 < n && sql.at(i + 1) == QLatin1Char('*')) {
            int j = sql.indexOf(QLatin1String("*/"), i + 2);
            take(Kind::Comment, j < 0 ? n : j + 2);
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // Both quote kinds escape themselves by doubling.
            int j = i + 1;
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
            take(Kind::Symbol, i + 1);
        }
    }
    return tokens;
}

bool significant(const Token &t) { return t.kind != Kind::Space && t.kind != Kind::Comment; }

int nextSignificant(const std::vector<Token> &tokens, int from)
{
    for (int i = from; i < static_cast<int>(tokens.size()); ++i)
        if (significant(tokens[i]))
            return i;
    return -1;
}

int previousSignificant(const std::vector<Token> &tokens, int from)
{
    for (int i = from; i >= 0; --i)
        if (significant(tokens[i]))
            return i;
    return -1;
}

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

bool followsDot(const std::vector<Token> &tokens, int index)
{
    return isSymbol(tokens, previousSignificant(tokens, index - 1), '.');
}

QString bareName(const Token &t)
{
    if (t.kind == Kind::Bracketed)
        return t.text.mid(1, t.text.size() - 2);
    return t.text;
}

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

void numberParameterTokens(std::vector<Token> &tokens, QStringList &names)
{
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
        t.text = QLatin1Char('?') + QString::number(*it);
    }
}

QString join(const std::vector<Token> &tokens)
{
    QString result;
    for (const Token &t : tokens)
        result += t.text;
    return result;
}

// SELECT [DISTINCT] TOP n at the start of the statement → LIMIT n at its end.
void rewriteTop(std::vector<Token> &tokens)
{
    int select = nextSignificant(tokens, 0);
    if (!isWord(tokens, select, "SELECT"))
        return;
    int top = nextSignificant(tokens, select + 1);
    if (isWord(tokens, top, "DISTINCT") || isWord(tokens, top, "DISTINCTROW"))
        top = nextSignificant(tokens, top + 1);
    if (!isWord(tokens, top, "TOP"))
        return;
    const int count = nextSignificant(tokens, top + 1);
    if (count < 0 || tokens[count].kind != Kind::Number)
        return;
    const QString limit = tokens[count].text;
    for (int i = top; i <= count; ++i)
        tokens[i].text.clear();
    if (count + 1 < static_cast<int>(tokens.size()) && tokens[count + 1].kind == Kind::Space)
        tokens[count + 1].text.clear();
    int last = previousSignificant(tokens, static_cast<int>(tokens.size()) - 1);
    if (isSymbol(tokens, last, ';'))
        tokens[last].text.prepend(QStringLiteral(" LIMIT ") + limit);
    else
        tokens.push_back({Kind::Symbol, QStringLiteral(" LIMIT ") + limit});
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
    const QString tableName = bareName(tokens[table]);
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
        if (isWord(tokens, i, "SET")) {
            inSet = true;
            atTarget = true;
            continue;
        }
        if (!inSet)
            continue;
        if (isWord(tokens, i, "WHERE") || isWord(tokens, i, "FROM"))
            break;
        if (isSymbol(tokens, i, ',')) {
            atTarget = true;
            continue;
        }
        if (atTarget) {
            atTarget = false;
            const int dot = nextSignificant(tokens, i + 1);
            if ((tokens[i].kind == Kind::Word || tokens[i].kind == Kind::Bracketed)
                && bareName(tokens[i]).compare(tableName, Qt::CaseInsensitive) == 0 && isSymbol(tokens, dot, '.')) {
                for (int k = i; k <= dot; ++k)
                    tokens[k].text.clear();
            }
        }
    }
}

} // namespace

Statement numberParameters(const QString &sqliteSql)
{
    std::vector<Token> tokens = tokenize(sqliteSql, false);
    Statement result;
    numberParameterTokens(tokens, result.parameterNames);
    result.sql = join(tokens);
    return result;
}

Statement translate(const QString &jetSql)
{
    std::vector<Token> tokens = tokenize(jetSql, true);
    rewriteTop(tokens);
    unqualifyUpdateTargets(tokens);

    QMap<int, QString> insertBefore;
    for (int i = 0; i < static_cast<int>(tokens.size()); ++i) {
        Token &t = tokens[i];
        switch (t.kind) {
        case Kind::DoubleQuoted: {
            if (isWord(tokens, previousSignificant(tokens, i - 1), "IN"))
                throw EDatabaseError(QStringLiteral(
                    "Tabellen einer anderen Datenbankdatei werden \u00FCber TADOConnection::AttachedTable gelesen, "
                    "nicht \u00FCber IN \"Pfad\": %1").arg(jetSql));
            QString inner = t.text.mid(1, t.text.size() - 2);
            inner.replace(QStringLiteral("\"\""), QStringLiteral("\""));
            inner.replace(QStringLiteral("'"), QStringLiteral("''"));
            t.text = QLatin1Char('\'') + inner + QLatin1Char('\'');
            break;
        }
        case Kind::Word:
            if (followsDot(tokens, i))
                break;
            if (t.text.compare(QLatin1String("Mod"), Qt::CaseInsensitive) == 0) {
                t.text = QStringLiteral("%");
            } else if (t.text.compare(QLatin1String("IsNull"), Qt::CaseInsensitive) == 0
                       && isSymbol(tokens, nextSignificant(tokens, i + 1), '(')) {
                // ISNULL is a postfix operator keyword in SQLite; the function needs another name.
                t.text = QStringLiteral("JetIsNull");
            } else if (t.text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) {
                t.text = QStringLiteral("-1");
            } else if (t.text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) {
                t.text = QStringLiteral("0");
            } else if (t.text.compare(QLatin1String("Last"), Qt::CaseInsensitive) == 0) {
                const int open = nextSignificant(tokens, i + 1);
                if (!isSymbol(tokens, open, '('))
                    break;
                const int close = matchingParenthesis(tokens, open);
                if (close < 0)
                    break;
                const int first = nextSignificant(tokens, open + 1);
                QString order = QStringLiteral("rowid");
                if (first >= 0 && first < close && (tokens[first].kind == Kind::Word || tokens[first].kind == Kind::Bracketed)
                    && isSymbol(tokens, nextSignificant(tokens, first + 1), '.'))
                    order = tokens[first].text + QStringLiteral(".rowid");
                insertBefore[close] += QStringLiteral(", ") + order;
            }
            break;
        case Kind::Symbol:
            if (t.text == QLatin1String("&"))
                throw EDatabaseError(QStringLiteral(
                    "Die Jet-Verkettung mit & wird nicht \u00FCbersetzt (in SQLite ist & ein Bit-Und); "
                    "|| verwenden und Null-Werte mit IIf abfangen: %1").arg(jetSql));
            if (t.text == QLatin1String("/"))
                t.text = QStringLiteral("* 1.0 /");
            break;
        default:
            break;
        }
    }
    for (auto it = insertBefore.cbegin(); it != insertBefore.cend(); ++it)
        tokens[it.key()].text.prepend(it.value());

    Statement result;
    numberParameterTokens(tokens, result.parameterNames);
    result.sql = join(tokens);
    return result;
}

namespace {

void isNullFunction(sqlite3_context *context, int, sqlite3_value **argv)
{
    sqlite3_result_int(context, sqlite3_value_type(argv[0]) == SQLITE_NULL ? -1 : 0);
}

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

struct LastState
{
    sqlite3_value *value;
    sqlite3_value *order;
};

void lastStep(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    auto *state = static_cast<LastState *>(sqlite3_aggregate_context(context, sizeof(LastState)));
    if (!state)
        return;
    // With an order argument keep the value of the greatest order (ties: the
    // later row); without one, the value of the row visited last.
    if (argc == 2 && state->order) {
        const double current = sqlite3_value_double(state->order);
        const double candidate = sqlite3_value_double(argv[1]);
        if (candidate < current)
            return;
    }
    sqlite3_value_free(state->value);
    state->value = sqlite3_value_dup(argv[0]);
    if (argc == 2) {
        sqlite3_value_free(state->order);
        state->order = sqlite3_value_dup(argv[1]);
    }
}

void lastFinal(sqlite3_context *context)
{
    auto *state = static_cast<LastState *>(sqlite3_aggregate_context(context, 0));
    if (!state || !state->value) {
        sqlite3_result_null(context);
    } else {
        sqlite3_result_value(context, state->value);
    }
    if (state) {
        sqlite3_value_free(state->value);
        sqlite3_value_free(state->order);
    }
}

void check(sqlite3 *db, int rc)
{
    if (rc != SQLITE_OK)
        throw EDatabaseError::fromEngine(db, rc);
}

} // namespace

void registerFunctions(sqlite3 *db)
{
    const int pure = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    check(db, sqlite3_create_function_v2(db, "JetIsNull", 1, pure, nullptr, isNullFunction, nullptr, nullptr, nullptr));
    check(db, sqlite3_create_function_v2(db, "Int", 1, pure, nullptr, intFunction, nullptr, nullptr, nullptr));
    check(db, sqlite3_create_function_v2(db, "Last", 1, SQLITE_UTF8 | SQLITE_INNOCUOUS, nullptr, nullptr, lastStep, lastFinal, nullptr));
    check(db, sqlite3_create_function_v2(db, "Last", 2, SQLITE_UTF8 | SQLITE_INNOCUOUS, nullptr, nullptr, lastStep, lastFinal, nullptr));
}

} // namespace JetSql
