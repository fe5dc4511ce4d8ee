/*
 * Builds one parameterized INSERT for a fixed table and column list, prepares it once in the
 * SQLite dialect, and then runs it again for each row with new bound values. The column list fixes
 * both the SQL text and the order in which insert() expects its values, so callers must pass
 * values in the same order as the columns.
 */
#include "tools/demodata/InsertStatement.h"

#include "core/DatabaseError.h"

TInsertStatement::TInsertStatement(TADOConnection &connection, const QString &table, const QStringList &columns)
    : FQuery(&connection), FColumnCount(static_cast<int>(columns.size()))
{
    // Table and column names are the program's own constants, never outside text.
    QStringList parameters;
    // Each column gets a named parameter of the same name, so {"Vorname", "Nachname"} becomes
    // ":Vorname, :Nachname".
    for (const QString &column : columns)
        parameters << QLatin1Char(':') + column;
    FQuery.SetSQL(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(table, columns.join(QStringLiteral(", ")), parameters.join(QStringLiteral(", "))),
                  TSqlDialect::SQLite);
    FQuery.Prepare();
}

qint64 TInsertStatement::insert(const QVariantList &values)
{
    // A count mismatch throws before any parameter is touched, so no row with shifted values can
    // be written.
    if (values.size() != FColumnCount)
        throw EDatabaseError(QStringLiteral("Interner Fehler: %1 Werte f\u00FCr %2 Spalten.").arg(values.size()).arg(FColumnCount));
    TParameters &parameters = FQuery.Parameters();
    // Parameters are filled by position, not by name, which relies on the columns and their values
    // being in the same order.
    for (int i = 0; i < FColumnCount; ++i)
        parameters[i].SetValue(values.at(i));
    FQuery.ExecSQL();
    return FQuery.LastInsertId();
}
