/*
 * Inserts rows from the reference data into one schema table through a single parameterised INSERT
 * that the constructor prepares once and every insert reuses. valuesFrom reads the writer's
 * columns by name from a TSV row and converts each field by its schema type. insert binds those
 * values by column name, runs the statement and turns a database error into an EDataBuildError at
 * the row's position. FColumns, FDefs and every value list share one column order.
 */
#include "data/tool/TableWriter.h"

#include "core/ADOConnection.h"
#include "core/ADOQuery.h"
#include "core/DatabaseError.h"
#include "data/tsv/TsvTable.h"

#include <algorithm>

using KeloSchema::TColumnType;

// Every requested column must be in the schema's definition of the table, or the build stops
// before any SQL is made. For the columns RubrikID and Rubrik of Befunde the statement reads
// INSERT INTO "Befunde" ("RubrikID", "Rubrik") VALUES (:RubrikID, :Rubrik).
TTableWriter::TTableWriter(TADOConnection &connection, KeloSchema::TDatabaseKind kind, const QString &table,
                           const QStringList &columns)
    : FTable(table), FColumns(columns), FQuery(std::make_unique<TADOQuery>(&connection))
{
    const KeloSchema::TTableDef *def = KeloSchema::findTable(kind, table);
    if (!def)
        throw EDataBuildError(QStringLiteral("Die Tabelle \u201E%1\u201C gibt es im Schema nicht.").arg(table));
    QStringList names;
    QStringList parameters;
    for (const QString &column : columns) {
        auto found = std::find_if(def->columns.begin(), def->columns.end(),
                                  [&](const KeloSchema::TColumnDef &c) { return c.name == column; });
        if (found == def->columns.end())
            throw EDataBuildError(QStringLiteral("Die Spalte \u201E%1\u201C gibt es in \u201E%2\u201C nicht.").arg(column, table));
        // FDefs stays parallel to FColumns, so index i of a value list, of FDefs and of the
        // parameter names all mean the same column.
        FDefs.push_back(*found);
        names << QLatin1Char('"') + column + QLatin1Char('"');
        parameters << QLatin1Char(':') + column;
    }
    // Table and column names come from the schema, never from the data.
    FQuery->SetSQL(QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)")
                       .arg(table, names.join(QStringLiteral(", ")), parameters.join(QStringLiteral(", "))),
                   TSqlDialect::SQLite);
}

TTableWriter::~TTableWriter() = default;

QVariantList TTableWriter::valuesFrom(const TTsvTable &source, const TTsvRow &row, const QStringList &derived) const
{
    QVariantList values;
    for (size_t i = 0; i < FDefs.size(); ++i)
        values << (!derived.contains(FDefs[i].name) ? convert(FDefs[i], row, source.columnIndex(FDefs[i].name)) : QVariant());
    return values;
}

QVariant TTableWriter::convert(const KeloSchema::TColumnDef &column, const TTsvRow &row, int field) const
{
    // An empty field is Null for every type, so a DateTime or Binary column left empty passes
    // without error.
    if (row.isEmpty(field))
        return QVariant();
    switch (column.type) {
    case TColumnType::AutoNumber:
    case TColumnType::Key:
    case TColumnType::Long:
    case TColumnType::Short:
        return *TTsvTable::integer(row, field, column.name);
    case TColumnType::Boolean:
        return TTsvTable::flag(row, field, column.name);
    case TColumnType::Double: {
        bool ok = false;
        const double value = row.text(field).toDouble(&ok);
        if (!ok)
            throw EDataBuildError(row.pos(), QStringLiteral("\u201E%1\u201C ist keine Zahl: \u201E%2\u201C.")
                                                 .arg(column.name, row.text(field)));
        return value;
    }
    case TColumnType::DateTime:
    case TColumnType::Binary:
        throw EDataBuildError(row.pos(), QStringLiteral("Die Spalte \u201E%1\u201C wird nicht aus Textdateien geliefert.").arg(column.name));
    case TColumnType::Text:
    case TColumnType::Memo:
        break;
    }
    return row.text(field);
}

void TTableWriter::insert(const QVariantList &values, const TSourcePos &pos)
{
    // Values are bound by parameter name in column order, and values beyond the column count are
    // ignored.
    for (qsizetype i = 0; i < values.size() && i < FColumns.size(); ++i)
        FQuery->ParamByName(FColumns.at(i)).SetValue(values.at(i));
    try {
        FQuery->ExecSQL();
    } catch (const EDatabaseError &error) {
        throw EDataBuildError(pos, QStringLiteral("%1 (Tabelle \u201E%2\u201C)").arg(error.message(), FTable));
    }
}
