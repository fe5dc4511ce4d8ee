#pragma once

#include "core/DataSet.h"

// A dataset filled by code: declare the fields, add rows, open. Posted
// edits, inserts and deletes are kept when it closes. Serves as lookup source, as report data built by code, and
// wherever a TDataSet is wanted without a table behind it.
//
//   TMemoryDataSet kinds;
//   kinds.AddFieldDef("ID", TFieldType::ftInteger);
//   kinds.AddFieldDef("Text", TFieldType::ftString, 40);
//   kinds.AppendRecord({1, "Befragung"});
//   kinds.Open();
class TMemoryDataSet : public TDataSet
{
    Q_OBJECT
public:
    explicit TMemoryDataSet(QObject *parent = nullptr);

    // Only while closed.
    void AddFieldDef(const QString &name, TFieldType type, int size = 0);
    // Adds a row (one value per field definition); while open it shows after Requery.
    // Values are stored as the layer keeps them (true as -1, dates as day numbers).
    void AppendRecord(const QVariantList &values);

protected:
    void InternalOpen(std::vector<TFieldDef> &fieldDefs, std::vector<TRecord> &records) override;
    void InternalPost(TRecord &record, const TRecord *original) override;
    void InternalDelete(const TRecord &record) override;
    void InternalClose() override;

private:
    std::vector<TFieldDef> FDefs;
    std::vector<TRecord> FRows;
    std::vector<TRecord> FAddedWhileOpen;
};
