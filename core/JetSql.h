#pragma once

#include <QString>
#include <QStringList>
#include <functional>

struct sqlite3;

// The SQL texts of the program are written in the Jet (Access) dialect. A
// query translates its text once, when the text is set, with the few
// mechanical rewrites below; everything else of Jet SQL that the program uses
// (nested INNER JOINs in parentheses, UNION, DISTINCT, ORDER BY 1, bracketed
// names, Is Null, Count/Sum/Min/Max, Abs, LIKE with "_") means the same in
// SQLite and passes through unchanged. This is deliberately not a parser:
// it works on tokens, outside text literals, brackets and comments.
//
//   Jet                              SQLite
//   :Name (may repeat, any case)     ?N, one number per name (case-insensitive)
//   "text"                           'text'  (Jet text literal; ' is doubled)
//   SELECT [DISTINCT] TOP n ...      SELECT [DISTINCT] ... LIMIT n   (outermost SELECT only;
//                                    Jet would add rows tying with the n-th, the program
//                                    reads only the first row of its TOP 1 queries)
//   a Mod b                          a % b   (SQLite's % has the precedence of * and /,
//                                    Jet's Mod binds weaker: write "a Mod (b * c)"
//                                    with parentheses; operands are truncated to integers,
//                                    where Jet rounds them: the program takes Mod of
//                                    integers only, e.g. "Int(Flag / 2) Mod 2")
//   a / b                            a * 1.0 / b  (Jet divides in floating point even for
//                                    integers; the inserted factor cannot change the
//                                    grouping because * and / share one precedence level)
//   IsNull(x)                        JetIsNull(x)  (ISNULL is an operator keyword in SQLite)
//   True, False                      -1, 0
//   SELECT a = b AS X                SELECT -(a = b) AS X  (see truth values below)
//   Last(T.x)                        Last(T.x, T.rowid)  (the value of the row stored last,
//                                    whatever index the engine walks)
//   UPDATE T SET T.x=...             UPDATE T SET x=...  (SQLite takes no qualified targets)
//   ORDER BY a, b DESC               ORDER BY a COLLATE JetText, b COLLATE JetText DESC
//                                    (text in Jet's order: ä beside a, ß as ss, case
//                                    ignored; numbers are not touched by a collation;
//                                    TADOQuery leaves terms that are column numbers or
//                                    non-text columns of the schema alone)
//   ORDER BY Verweis                 ORDER BY Verweis COLLATE NaturalText  (a code column,
//                                    see isCodeColumn: digits by value, 2 before 10.1)
//
// Registered on every connection (registerFunctions): JetIsNull(x) → -1/0,
// Int(x) → floor, Last(x[, order]) aggregate, the JetText and NaturalText
// collations (NaturalText: core/NaturalOrder.h; both used only in
// statements, never in the schema, so other tools can still read the
// files). IIf is SQLite's own iif (same
// meaning: a Null condition takes the false branch) and Abs is built in.
//
// Division by zero gives Null in SQLite where Jet raises an error.
//
// Truth values: SQLite's comparisons yield 1 where Jet's yield -1. In a
// select list the translation negates every truth-valued expression (an item
// or a parenthesised part of one with =, <, >, <>, Like, Is, In, Between, Exists,
// And, Or or Not at its own level, argument lists excepted), so
// "TCMBegriffsID=30 AS FKHerz" is -1/0 and "Abs(Count(x) > 0) * 2" is 2/0
// as in Jet. Conditions (WHERE, ON, HAVING) only test truth and stay as they
// are; so do values of UPDATE ... SET, which the program never computes from
// a comparison. Stored Booleans are written as -1; AsBoolean reads any
// non-zero value as true.
//
// Not translated, because the rewrite needs more than tokens:
//   - "(SELECT ... FROM T IN "path") AS X": attach the file with
//     TADOConnection::AttachedTable(path, "T") and select from the name it
//     returns; a Jet text with IN "path" is refused with an error.
//   - Jet's text concatenation "a & b" (SQLite's & is a bitwise and, and
//     Jet's & treats Null as empty): write "a || b", with IIf for Nulls.
//     A Jet text with & is refused.
//   - "UPDATE A INNER JOIN B ON ... SET ...": write SQLite's
//     "UPDATE A SET ... FROM B WHERE ..." at the use site.
namespace JetSql {

struct Statement
{
    QString sql;                 // the text for sqlite3_prepare
    QStringList parameterNames;  // distinct names; name i is bound as ?(i+1)
};

// Whether a column name belongs to a text column (for ORDER BY).
using TextColumnTest = std::function<bool(const QString &columnName)>;

// Jet text → SQLite text with numbered parameters. Throws EDatabaseError for
// constructs listed above as not translated. Without `isTextColumn` every
// ORDER BY term gets the JetText collation; with it, column numbers and plain
// columns that are not text keep the binary order (and their index). A term
// that is a plain column named by `isCodeColumn` sorts in natural order
// instead: such a sort cannot walk an index, so only columns whose rows are
// first narrowed by the WHERE clause (a catalogue tab's cost types) or that
// are small belong there.
Statement translate(const QString &jetSql, const TextColumnTest &isTextColumn = TextColumnTest(),
                    const TextColumnTest &isCodeColumn = TextColumnTest());

// SQLite text whose only Jet feature is ":Name" parameters (may repeat, any case).
Statement numberParameters(const QString &sqliteSql);

// The same translations for the practice server (PostgreSQL), with these
// differences (the functions named here are created with the schema, see
// PgSchema):
//   :Name                            $N
//   [Name]                           "name"  (the server folds unquoted names to lower
//                                    case and the schema is created unquoted, so a
//                                    bracketed name must be quoted in lower case)
//   IsNull(x), Int(x), IIf(c, a, b)  kelo_isnull(x), kelo_int(x), kelo_iif(c, a, b)
//   Last(T.x)                        kelo_last(T.x ORDER BY T.ctid)
//   SELECT a = b AS X                SELECT -((a = b)::integer) AS X
//   a / b                            a * 1.0::float8 / b  (floating point as in Jet)
//   ORDER BY a, b DESC               ORDER BY kelo_textkey(a) COLLATE "C" NULLS FIRST,
//                                    kelo_textkey(b) COLLATE "C" DESC NULLS LAST
//                                    (the key's byte order is exactly the JetText order;
//                                    Null sorts first as in SQLite and Jet; a code column
//                                    takes kelo_naturalkey, the NaturalText order)
//   SELECT DISTINCT P.Nachname AS N  SELECT * FROM (SELECT DISTINCT P.Nachname AS N
//   FROM P ORDER BY P.Nachname       FROM P) AS kelo_sortiert ORDER BY kelo_textkey("n") …
//                                    (the server sorts a DISTINCT or UNION query only by
//                                    its select list, which a key is not part of: such a
//                                    query is sorted from outside by its output column,
//                                    found by column number, by the term's text or alias
//                                    in the list, or by the term's bare column name; a
//                                    keyed term that names no output column is refused)
Statement translateForPostgres(const QString &jetSql, const TextColumnTest &isTextColumn = TextColumnTest(),
                               const TextColumnTest &isCodeColumn = TextColumnTest());
// SQLite text with ":Name" parameters for the server: parameters numbered
// $N, double-quoted names in lower case.
Statement numberParametersForPostgres(const QString &sqliteSql);

// Adds JetIsNull, Int, Last and the JetText and NaturalText collations to a connection.
void registerFunctions(sqlite3 *db);

} // namespace JetSql
