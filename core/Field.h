#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

class QIODevice;
class TDataSet;

enum class TFieldKind { fkData, fkCalculated, fkLookup };

// The column types of the practice files (see KeloSchema); ftUnknown for
// computed columns, whose values carry their own type.
enum class TFieldType { ftUnknown, ftInteger, ftSmallint, ftFloat, ftString, ftMemo, ftBoolean, ftDateTime, ftBlob };

// Derives the field type and text size from a declared SQLite column type
// ("VARCHAR(30)" → ftString, 30; "DATETIME REAL" → ftDateTime …).
TFieldType fieldTypeFromDeclaration(const QString &declaredType, int *size = nullptr);

// One column of a dataset, read and written on the dataset's current row (or
// on its edit buffer while it is being edited or inserted). Fields belong to
// their dataset; a TField* stays valid while the dataset exists and the field
// exists in it.
//
// Reading never throws for Null: AsInteger/AsFloat give 0, AsString "",
// AsDateTime an invalid QDateTime, AsBoolean false. Any non-zero number reads
// as true; writing true stores -1 as Jet does.
class TField
{
public:
    TField(TDataSet *dataSet, const QString &name, TFieldKind kind, TFieldType type, int size);

    TDataSet *DataSet() const { return FDataSet; }
    QString FieldName() const { return FName; }
    TFieldKind FieldKind() const { return FKind; }
    TFieldType DataType() const { return FType; }
    int Size() const { return FSize; }  // characters of a Text(n) column, else 0
    int Index() const { return FIndex; }
    bool Calculated() const { return FKind == TFieldKind::fkCalculated; }
    bool Lookup() const { return FKind == TFieldKind::fkLookup; }

    QString DisplayLabel() const { return FDisplayLabel.isEmpty() ? FName : FDisplayLabel; }
    void SetDisplayLabel(const QString &label) { FDisplayLabel = label; }
    QString DisplayFormat() const { return FDisplayFormat; }
    void SetDisplayFormat(const QString &format) { FDisplayFormat = format; }

    // Reading.
    QVariant Value() const;
    bool IsNull() const;
    qint64 AsLargeInt() const;
    int AsInteger() const;
    double AsFloat() const;
    QString AsString() const;
    QDateTime AsDateTime() const;
    QDate AsDate() const;
    QTime AsTime() const;
    bool AsBoolean() const;
    QByteArray AsBytes() const;
    void SaveToStream(QIODevice &device) const;

    // Writing (the dataset must be in edit or insert state; calculated and
    // lookup fields only from OnCalcFields).
    void SetValue(const QVariant &value);
    void SetAsInteger(qint64 value) { SetValue(QVariant(qlonglong(value))); }
    void SetAsFloat(double value) { SetValue(QVariant(value)); }
    void SetAsString(const QString &value) { SetValue(QVariant(value)); }
    void SetAsDateTime(const QDateTime &value) { SetValue(value.isValid() ? QVariant(value) : QVariant()); }
    void SetAsDate(const QDate &value) { SetValue(value.isValid() ? QVariant(value) : QVariant()); }
    void SetAsTime(const QTime &value) { SetValue(value.isValid() ? QVariant(value) : QVariant()); }
    void SetAsBoolean(bool value) { SetValue(QVariant(value)); }
    void SetAsBytes(const QByteArray &value) { SetValue(QVariant(value)); }
    void LoadFromStream(QIODevice &device);
    void Clear() { SetValue(QVariant()); }

    // Lookup definition: the value is `LookupResultField` of the row of
    // `LookupDataSet` whose `LookupKeyFields` equal this dataset's `KeyFields`
    // (names separated by ";").
    QString KeyFields;
    TDataSet *LookupDataSet = nullptr;
    QString LookupKeyFields;
    QString LookupResultField;

private:
    friend class TDataSet;
    TDataSet *FDataSet;
    QString FName;
    TFieldKind FKind;
    TFieldType FType;
    int FSize;
    int FIndex = -1;
    QString FDisplayLabel;
    QString FDisplayFormat;
};
