/*
 * Reads chart point rows and layer pictures from datasets under a guard object. TDataSetReading
 * opens the dataset if needed, silences its controls and moves to the first row; its destructor
 * undoes both steps. Each reader constructs one guard and loops from the current row to Eof.
 */
#include "acupuncture/DataSetReading.h"

#include "acupuncture/Akupunkturtafel.h"
#include "core/DataSet.h"

TDataSetReading::TDataSetReading(TDataSet &DataSet)
    : FDataSet(DataSet)
    , FWasActive(DataSet.Active())
{
    // The constructor undoes its own steps when First throws, because a constructor that throws
    // never gets its destructor run.
    if (!FWasActive)
        FDataSet.Open();
    FDataSet.DisableControls();
    try {
        FDataSet.First();
    } catch (...) {
        FDataSet.EnableControls();
        if (!FWasActive)
            FDataSet.Close();
        throw;
    }
}

TDataSetReading::~TDataSetReading()
{
    if (!FWasActive)
        FDataSet.Close();
    FDataSet.EnableControls();
}

TTafelpunkte ReadTafelpunkte(TDataSet &Points)
{
    // The guard comes before the emptiness test, so the dataset is already open when asked.
    const TDataSetReading Reading(Points);
    TTafelpunkte Result;
    if (Points.IsEmpty())
        return Result;
    // Fields are looked up once, outside the loop. The coordinates are then narrowed to 16 bits by
    // the qint16 casts.
    const TField *ID = Points.FieldByName(QStringLiteral("ID"));
    const TField *TextX = Points.FieldByName(QStringLiteral("TextX"));
    const TField *TextY = Points.FieldByName(QStringLiteral("TextY"));
    const TField *PunktX = Points.FieldByName(QStringLiteral("PunktX"));
    const TField *PunktY = Points.FieldByName(QStringLiteral("PunktY"));
    const TField *PunktCol = Points.FieldByName(QStringLiteral("PunktCol"));
    const TField *Caption = Points.FieldByName(QStringLiteral("Caption"));
    for (; !Points.Eof(); Points.Next())
        Result.append(TTafelpunkt{ID->AsInteger(), qint16(TextX->AsInteger()), qint16(TextY->AsInteger()),
                                  qint16(PunktX->AsInteger()), qint16(PunktY->AsInteger()),
                                  quint32(PunktCol->AsLargeInt()), Caption->AsString()});
    return Result;
}

QList<QByteArray> ReadLayerPictures(TDataSet &Pictures)
{
    const TDataSetReading Reading(Pictures);
    QList<QByteArray> Result;
    if (Pictures.IsEmpty() || Pictures.FieldCount() == 0)
        return Result;
    // At most TAkupunkturtafel::LayerCount rows are taken and later rows are ignored; fewer rows
    // give a shorter list.
    for (; !Pictures.Eof() && Result.size() < TAkupunkturtafel::LayerCount; Pictures.Next())
        Result.append(Pictures.Fields(0)->AsBytes());
    return Result;
}
