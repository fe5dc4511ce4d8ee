/*
 * Keeps field definitions and rows in memory. Open hands copies of both to the TDataSet base.
 * Close takes the base's records back, with the edits that were posted, and then appends the rows
 * added while the set was open.
 */
#include "core/MemoryDataSet.h"

#include "core/DatabaseError.h"
#include "core/SqliteValue.h"

TMemoryDataSet::TMemoryDataSet(QObject *parent)
    : TDataSet(parent)
{
}

void TMemoryDataSet::AddFieldDef(const QString &name, TFieldType type, int size)
{
    if (Active())
        throw EDatabaseError(QStringLiteral("Felder werden nur einer geschlossenen Datenmenge hinzugef\u00FCgt."));
    // Every existing row grows by one empty QVariant, so each row keeps one value per field
    // definition.
    FDefs.push_back({name, type, size});
    for (TRecord &row : FRows)
        row.emplace_back();
}

void TMemoryDataSet::AppendRecord(const QVariantList &values)
{
    // The value count must match the field count exactly, since rows are read by position.
    if (values.size() != static_cast<int>(FDefs.size()))
        throw EDatabaseError(QStringLiteral("Die Zeile hat %1 Werte, die Datenmenge %2 Felder.").arg(values.size()).arg(FDefs.size()));
    TRecord row;
    for (const QVariant &value : values)
        row.push_back(SqliteValue::normalized(value));
    (Active() ? FAddedWhileOpen : FRows).push_back(std::move(row));
}

void TMemoryDataSet::InternalOpen(std::vector<TFieldDef> &fieldDefs, std::vector<TRecord> &records)
{
    fieldDefs = FDefs;
    records = FRows;
}

void TMemoryDataSet::InternalClose()
{
    // Records() already holds the posted inserts, edits and deletes. Taking it over is what keeps
    // them, which is why InternalPost and InternalDelete do nothing.
    FRows = Records();
    FRows.insert(FRows.end(), FAddedWhileOpen.begin(), FAddedWhileOpen.end());
    FAddedWhileOpen.clear();
}

void TMemoryDataSet::InternalPost(TRecord &, const TRecord *)
{
    // The rows live in the dataset itself and are taken over on closing.
}

void TMemoryDataSet::InternalDelete(const TRecord &)
{
}
