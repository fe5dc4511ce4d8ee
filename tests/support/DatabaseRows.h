/*
 * Runs a query in the SQLite dialect through TADOQuery and collects every row as a QVariantList of
 * field values in column order. queryValue, queryCount and queryNumber build on this and read only
 * the first column of the first row.
 */
#pragma once

#include "core/ADOConnection.h"
#include "core/ADOQuery.h"

#include <QVariant>
#include <vector>

// The rows of a query as plain values, for comparing whole tables in tests.
inline std::vector<QVariantList> queryRows(TADOConnection &connection, const QString &sql)
{
    TADOQuery query(&connection);
    query.SetSQL(sql, TSqlDialect::SQLite);
    query.Open();
    std::vector<QVariantList> rows;
    for (; !query.Eof(); query.Next()) {
        QVariantList row;
        for (int i = 0; i < query.FieldCount(); ++i)
            row << query.Fields(i)->Value();
        rows.push_back(row);
    }
    return rows;
}

inline QVariant queryValue(TADOConnection &connection, const QString &sql)
{
    const std::vector<QVariantList> rows = queryRows(connection, sql);
    // With no rows or no columns the result is a null QVariant, so queryCount then gives 0 and
    // queryNumber 0.0.
    return rows.empty() || rows.front().isEmpty() ? QVariant() : rows.front().front();
}

inline int queryCount(TADOConnection &connection, const QString &sql)
{
    return queryValue(connection, sql).toInt();
}

inline double queryNumber(TADOConnection &connection, const QString &sql)
{
    return queryValue(connection, sql).toDouble();
}
