/*
 * Adapts a dataset to the report connection interface: columns() turns each field into a column by
 * mapping its field type to a column type and a declared width, and getRow() copies each field's
 * value, converted by that same type, into the columns the row declares. first() opens a closed
 * dataset and records it in FOpenedHere, so close() shuts only what this connection opened, while
 * an open dataset is only walked. The dataset is held through a QPointer, so once it is destroyed
 * first() throws and eof() reports end of data.
 */
#include "report/ReportDataSetConnection.h"

#include "core/DataSet.h"
#include "report/ReportError.h"

#include <QImage>

namespace {

// Both integer field types give Integer; text, memo, date-time and unknown fall through to String,
// so date-time values reach a String column as QDate, QTime or QDateTime variants.
TReportColumnType columnType(TFieldType type)
{
    switch (type) {
    case TFieldType::ftInteger:
    case TFieldType::ftSmallint:
        return TReportColumnType::Integer;
    case TFieldType::ftFloat:
        return TReportColumnType::Float;
    case TFieldType::ftBoolean:
        return TReportColumnType::Boolean;
    case TFieldType::ftBlob:
        return TReportColumnType::Image;
    case TFieldType::ftString:
    case TFieldType::ftMemo:
    case TFieldType::ftDateTime:
    case TFieldType::ftUnknown:
        break;
    }
    return TReportColumnType::String;
}

// Fixed widths stand for types whose storage size is not a character count; text and memo use the
// field's own size.
int columnWidth(const TField &field)
{
    switch (field.DataType()) {
    case TFieldType::ftInteger:
    case TFieldType::ftSmallint:
        return 8;
    case TFieldType::ftFloat:
        return 20;
    case TFieldType::ftBoolean:
        return 1;
    case TFieldType::ftDateTime:
        return 8;
    case TFieldType::ftBlob:
        return 32;
    default:
        return field.Size();
    }
}

// Dates without a time print as dates, times on the day zero of the stored
// date-times (30.12.1899) as times.
QVariant dateTimeValue(const TField &field)
{
    const QDateTime value = field.AsDateTime();
    if (!value.isValid())
        return QVariant();
    // A value on the stored day zero is a pure time, so only its time is kept, e.g. 14:30 on that
    // day gives QTime 14:30.
    if (value.date() == QDate(1899, 12, 30))
        return value.time();
    // Midnight on any other day counts as a pure date, so a real midnight time stamp also comes
    // out as a date only.
    if (value.time() == QTime(0, 0))
        return value.date();
    return value;
}

QVariant reportValue(const TField &field)
{
    // Null is tested before the type switch, so a null number or blob gives an invalid QVariant
    // rather than 0 or an empty image.
    if (field.IsNull())
        return QVariant();
    switch (field.DataType()) {
    case TFieldType::ftBlob:
        // A blob that does not decode as a picture still gives an Image value, a null QImage.
        return QImage::fromData(field.AsBytes());
    case TFieldType::ftBoolean:
        return field.AsBoolean();
    case TFieldType::ftDateTime:
        return dateTimeValue(field);
    case TFieldType::ftInteger:
    case TFieldType::ftSmallint:
        // Both integer widths are read as 64-bit, matching the qint64 that setInteger takes.
        return field.AsLargeInt();
    case TFieldType::ftFloat:
        return field.AsFloat();
    case TFieldType::ftString:
    case TFieldType::ftMemo:
        return field.AsString();
    case TFieldType::ftUnknown:
        break;
    }
    // Unknown types, such as computed columns, pass the field's own variant through, keeping the
    // Double or integer type that columns() detects.
    return field.Value();
}

} // namespace

TReportDataSetConnection::TReportDataSetConnection(TDataSet &dataSet)
    : FDataSet(&dataSet)
{
}

TReportColumns TReportDataSetConnection::columns() const
{
    TReportColumns result;
    if (!FDataSet)
        return result;
    // Computed columns can only be typed from a current row, so before first() or on an empty
    // result they stay String.
    const bool onRow = FDataSet->Active() && !FDataSet->Eof();
    for (int i = 0; i < FDataSet->FieldCount(); ++i) {
        const TField *field = FDataSet->Fields(i);
        TReportColumnType type = columnType(field->DataType());
        // A computed column (a sum, an IIf) has no declared type: its values
        // carry one, so the first row tells.
        if (field->DataType() == TFieldType::ftUnknown && onRow) {
            const int id = field->Value().typeId();
            if (id == QMetaType::Double)
                type = TReportColumnType::Float;
            else if (id == QMetaType::LongLong || id == QMetaType::Int)
                type = TReportColumnType::Integer;
        }
        // The width is only declared; the row never uses it to cut a value.
        result.append({field->FieldName(), type, columnWidth(*field)});
    }
    return result;
}

void TReportDataSetConnection::first()
{
    // The QPointer turns null once the dataset is destroyed, so the report stops with a message
    // the user sees.
    if (!FDataSet)
        throw EReportError(QStringLiteral("Die Datenmenge des Berichts besteht nicht mehr."));
    if (!FDataSet->Active()) {
        FDataSet->Open();
        // Remembered so that close() shuts only a dataset this connection opened.
        FOpenedHere = true;
    }
    // Runs on every pass of the band, so a detail dataset restarts for each master row.
    FDataSet->First();
}

void TReportDataSetConnection::next()
{
    // On a closed or destroyed dataset next() does nothing and eof() answers true, which ends the
    // band.
    if (FDataSet && FDataSet->Active())
        FDataSet->Next();
}

bool TReportDataSetConnection::eof() const
{
    return !FDataSet || !FDataSet->Active() || FDataSet->Eof();
}

void TReportDataSetConnection::getRow(TReportRow &row)
{
    for (int i = 0; i < FDataSet->FieldCount(); ++i) {
        const TField *field = FDataSet->Fields(i);
        // setValue throws for a column the row does not declare, so such fields are skipped;
        // declared columns the dataset lacks are left untouched.
        if (!row.hasColumn(field->FieldName()))
            continue;
        row.setValue(field->FieldName(), reportValue(*field));
    }
}

void TReportDataSetConnection::close()
{
    if (FOpenedHere && FDataSet && FDataSet->Active())
        FDataSet->Close();
    // Reset in every case, so a second close() closes nothing.
    FOpenedHere = false;
}
