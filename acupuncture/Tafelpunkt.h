#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QtGlobal>

// One acupuncture point of a chart as the point rows carry it: where its dot
// sits, where its label is centred (both in pixels of the chart picture), the
// dot's colour and the point's code.
struct TTafelpunkt
{
    int ID = 0;
    qint16 TextX = 0;
    qint16 TextY = 0;
    qint16 PunktX = 0;
    qint16 PunktY = 0;
    // Colour value with red in the lowest byte, then green, then blue.
    quint32 PunktCol = 0;
    QString Caption;

    QColor DotColor() const
    {
        return QColor(int(PunktCol & 0xFF), int((PunktCol >> 8) & 0xFF), int((PunktCol >> 16) & 0xFF));
    }
};

using TTafelpunkte = QList<TTafelpunkt>;
