#pragma once

#include "acupuncture/Tafelpunkt.h"

#include <QByteArray>
#include <QList>

class TDataSet;

// How the chart operations read a dataset: remember whether it was open,
// open it, silence its controls, start at the first row; afterwards close it
// again if it had been closed and wake its controls, also after an error.
class TDataSetReading
{
public:
    explicit TDataSetReading(TDataSet &DataSet);
    ~TDataSetReading();
    TDataSetReading(const TDataSetReading &) = delete;
    TDataSetReading &operator=(const TDataSetReading &) = delete;

private:
    TDataSet &FDataSet;
    bool FWasActive;
};

// The point rows (fields ID, TextX, TextY, PunktX, PunktY, PunktCol, Caption,
// read by name) as point records, in row order.
TTafelpunkte ReadTafelpunkte(TDataSet &Points);

// Column 0 of the first four picture rows, in row order.
QList<QByteArray> ReadLayerPictures(TDataSet &Pictures);
