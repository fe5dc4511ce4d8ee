#pragma once

#include "core/KeloSchema.h"
#include "data/tsv/BuildError.h"

#include <QStringList>
#include <QVariant>
#include <memory>

class TADOConnection;
class TADOQuery;
class TTsvTable;
class TTsvRow;

// Inserts rows into one table of a database the schema describes, always
// through one prepared statement with bound parameters. A value the engine
// refuses (a text too long for its column, a duplicate key) is reported with
// the file and line the row came from.
//
//   TTableWriter writer(lng, KeloSchema::TDatabaseKind::Language, "Befunde", {"RubrikID", "Rubrik"});
//   for (const TTsvRow &row : rubrics.rows())
//       writer.insert(writer.valuesFrom(rubrics, row), row.pos());
class TTableWriter
{
public:
    TTableWriter(TADOConnection &connection, KeloSchema::TDatabaseKind kind, const QString &table,
                 const QStringList &columns);
    ~TTableWriter();

    // The writer's columns read from the same-named fields of the row and
    // converted to the column types (integers, decimal numbers with ".",
    // booleans 1/0); an empty field is Null. The file must have every
    // column except the `derived` ones, which stay Null for the caller to fill.
    QVariantList valuesFrom(const TTsvTable &source, const TTsvRow &row, const QStringList &derived = {}) const;
    void insert(const QVariantList &values, const TSourcePos &pos);

    const QStringList &columns() const { return FColumns; }

private:
    QVariant convert(const KeloSchema::TColumnDef &column, const TTsvRow &row, int field) const;

    QString FTable;
    QStringList FColumns;
    std::vector<KeloSchema::TColumnDef> FDefs;
    std::unique_ptr<TADOQuery> FQuery;
};
