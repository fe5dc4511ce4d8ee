/*
 * Provides the rows and data sources a report reads. A TReportRow holds one value per declared
 * column, with a name index, and checks each value set against its column type. Connections hand
 * out rows through first, next, eof, getRow and close: one kind through optional callbacks, one
 * from stored rows. A TReportDataView drives a connection and keeps the current row so report
 * expressions can read values by column name.
 */
#include "report/ReportData.h"

#include <stdexcept>

namespace {

bool fitsType(const QVariant &value, TReportColumnType type)
{
    // Null and invalid values fit every column type, so any column may be left empty.
    if (value.isNull() || !value.isValid())
        return true;
    switch (type) {
    case TReportColumnType::Integer:
        return value.canConvert<qint64>() && value.typeId() != QMetaType::QImage;
    case TReportColumnType::Float:
        return value.typeId() != QMetaType::QImage && value.canConvert<double>();
    case TReportColumnType::String:
        // A string column takes any value except an image.
        return value.typeId() != QMetaType::QImage;
    case TReportColumnType::Boolean:
        return value.canConvert<bool>() && value.typeId() != QMetaType::QImage;
    case TReportColumnType::Image:
        // An image column accepts nothing but a QImage, and a QImage fits no other column type.
        return value.typeId() == QMetaType::QImage;
    }
    return false;
}

} // namespace

TReportRow::TReportRow(const TReportColumns &columns)
    : FColumns(columns), FValues(columns.size())
{
    // If two columns share a name, the later insert wins and the earlier one cannot be reached by
    // name.
    for (int i = 0; i < columns.size(); ++i)
        FIndex.insert(columns.at(i).Name, i);
}

int TReportRow::indexOf(const QString &name) const
{
    return FIndex.value(name, -1);
}

void TReportRow::setValue(const QString &name, const QVariant &value)
{
    const int index = indexOf(name);
    if (index < 0)
        throw std::logic_error(QStringLiteral("Spalte \"%1\" ist in der Datenverbindung nicht deklariert.")
                                   .arg(name).toStdString());
    // A value that does not fit its column's type throws and leaves the row's old value in place.
    if (!fitsType(value, FColumns.at(index).Type))
        throw std::logic_error(QStringLiteral("Der Wert passt nicht zum Typ der Spalte \"%1\".")
                                   .arg(name).toStdString());
    FValues[size_t(index)] = value;
}

QVariant TReportRow::value(const QString &name) const
{
    const int index = indexOf(name);
    // Reading an undeclared column returns an invalid QVariant, whereas writing one throws.
    return index < 0 ? QVariant() : FValues[size_t(index)];
}

void TReportRow::clear()
{
    // Clearing keeps the columns and resets every value to an invalid QVariant.
    for (QVariant &value : FValues)
        value = QVariant();
}

TReportCallbackConnection::TReportCallbackConnection(TReportColumns columns, Handlers handlers)
    : FColumns(std::move(columns)), FHandlers(std::move(handlers))
{
    // Only GetRow is required; each of First, Next and Close does nothing when absent, and a
    // missing Eof reports false.
    if (!FHandlers.GetRow)
        throw std::logic_error("Eine Datenverbindung braucht eine Zeilenabfrage.");
}

void TReportCallbackConnection::first()
{
    if (FHandlers.First)
        FHandlers.First();
}

void TReportCallbackConnection::next()
{
    if (FHandlers.Next)
        FHandlers.Next();
}

bool TReportCallbackConnection::eof() const
{
    return FHandlers.Eof ? FHandlers.Eof() : false;
}

void TReportCallbackConnection::getRow(TReportRow &row)
{
    FHandlers.GetRow(row);
}

void TReportCallbackConnection::close()
{
    if (FHandlers.Close)
        FHandlers.Close();
}

std::shared_ptr<TReportCallbackConnection>
TReportCallbackConnection::singleRow(TReportColumns columns, std::function<void(TReportRow &)> getRow)
{
    // A shared flag lets the three lambdas agree: first clears it and next sets it, so each run
    // yields exactly one row.
    auto done = std::make_shared<bool>(false);
    Handlers handlers;
    handlers.First = [done] { *done = false; };
    handlers.Next = [done] { *done = true; };
    handlers.Eof = [done] { return *done; };
    handlers.GetRow = std::move(getRow);
    return std::make_shared<TReportCallbackConnection>(std::move(columns), std::move(handlers));
}

TReportTableConnection::TReportTableConnection(TReportColumns columns)
    : FColumns(std::move(columns))
{
}

void TReportTableConnection::append(const QVariantList &values)
{
    if (values.size() != FColumns.size())
        throw std::logic_error("Die Zeile hat nicht so viele Werte wie die Verbindung Spalten.");
    FRows.push_back(values);
}

void TReportTableConnection::getRow(TReportRow &row)
{
    // at() throws std::out_of_range when the cursor is past the stored rows.
    const QVariantList &values = FRows.at(size_t(FCursor));
    // Values pass through setValue, so each one is type-checked against its column and a mismatch
    // throws std::logic_error.
    for (int i = 0; i < FColumns.size(); ++i)
        row.setValue(FColumns.at(i).Name, values.at(i));
}

TReportDataView::TReportDataView(QString name, std::shared_ptr<TReportConnection> connection)
    : FName(std::move(name)), FConnection(std::move(connection))
{
    if (!FConnection)
        throw std::logic_error("Eine Datenansicht braucht eine Datenverbindung.");
}

void TReportDataView::readRow()
{
    // At the end of data the last row stays readable: a group footer printed
    // after the rows shows the values of the group's last row.
    FHasRow = !FConnection->eof();
    if (FHasRow) {
        // Clearing before getRow means that columns the connection leaves unset read as empty
        // rather than keeping the previous row's values.
        FRow.clear();
        FConnection->getRow(FRow);
    }
}

bool TReportDataView::first()
{
    // The columns are read at every run: a connection over a dataset knows
    // its fields only once the dataset is open.
    FConnection->first();
    FRow = TReportRow(FConnection->columns());
    readRow();
    return FHasRow;
}

// Returns whether the step landed on a row; at the end the previous row stays readable.
bool TReportDataView::next()
{
    FConnection->next();
    readRow();
    return FHasRow;
}

void TReportDataView::close()
{
    FConnection->close();
    FHasRow = false;
    // After close, values read as invalid until first is called again.
    FRow.clear();
}

QVariant TReportDataView::value(const QString &column) const
{
    return FRow.value(column);
}

TReportColumnType TReportDataView::columnType(const QString &column) const
{
    const int index = FRow.indexOf(column);
    // An unknown column reports String.
    return index < 0 ? TReportColumnType::String : FRow.columns().at(index).Type;
}
