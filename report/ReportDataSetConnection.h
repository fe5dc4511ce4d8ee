#pragma once

#include "report/ReportData.h"

#include <QPointer>

class TDataSet;

// A report connection over a dataset of the database access layer, the way
// the layouts read a query connection: the columns are the dataset's fields
// (data, calculated and lookup fields, in field order), the rows its rows by
// First / Next / Eof. A dataset that is closed when the report starts is
// opened for the report and closed again afterwards; an open one is left open
// and only walked.
//
// Field types map to columns as: integers -> integer, floats -> float, text
// and memo -> string (memo width 0), booleans -> boolean, date/time -> string
// carrying the date or time value (printed "dd/mm/yy" or "HH:mm"), blobs ->
// image (a blob that is no picture gives an empty image).
class TReportDataSetConnection : public TReportConnection
{
public:
    explicit TReportDataSetConnection(TDataSet &dataSet);

    TReportColumns columns() const override;
    void first() override;
    void next() override;
    bool eof() const override;
    void getRow(TReportRow &row) override;
    void close() override;

private:
    QPointer<TDataSet> FDataSet;
    bool FOpenedHere = false;
};
