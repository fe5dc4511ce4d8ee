#pragma once

#include <QString>
#include <QStringList>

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
//   SELECT [DISTINCT] TOP n ...      SELECT [DISTINCT] ... LIMIT n   (outermost SELECT only)
//   a Mod b                          a % b   (SQLite's % has the precedence of * and /,
//                                    Jet's Mod binds weaker: write "a Mod (b * c)"
//                                    with parentheses; operands are truncated to integers)
//   a / b                            a * 1.0 / b  (Jet divides in floating point even for
//                                    integers; the inserted factor cannot change the
//                                    grouping because * and / share one precedence level)
//   IsNull(x)                        JetIsNull(x)  (ISNULL is an operator keyword in SQLite)
//   True, False                      -1, 0
//   Last(T.x)                        Last(T.x, T.rowid)  (the value of the row stored last,
//                                    whatever index the engine walks)
//   UPDATE T SET T.x=...             UPDATE T SET x=...  (SQLite takes no qualified targets)
//
// Registered on every connection (registerFunctions): JetIsNull(x) → -1/0,
// Int(x) → floor, Last(x[, order]) aggregate. IIf is SQLite's own iif (same
// meaning: a Null condition takes the false branch) and Abs is built in.
//
// Comparisons yield 1, not Jet's -1, in SQLite. The program's statements only
// use them inside Abs(...) or as truth values (AsBoolean reads any non-zero
// as true), where the results agree; stored Booleans are written as -1.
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

// Jet text → SQLite text with numbered parameters. Throws EDatabaseError for
// constructs listed above as not translated.
Statement translate(const QString &jetSql);

// SQLite text whose only Jet feature is ":Name" parameters (may repeat, any case).
Statement numberParameters(const QString &sqliteSql);

// Adds JetIsNull, Int and Last to a connection.
void registerFunctions(sqlite3 *db);

} // namespace JetSql
