#pragma once

// The chart window's pictures beyond the plain mix: the needled points of a
// treatment marked on the chart, and the chart with its labels written in
// for printing and for a patient handout.

#include "acupuncture/Tafelpunkt.h"

#include <QColor>
#include <QImage>
#include <QSet>
#include <QString>

namespace AkupunkturtafelnBild {

// The colour of a highlighted point's ring and label.
inline QColor HervorhebungsFarbe() { return QColor(200, 0, 40); }

// Draws a ring around the dot of every point of Punkte whose ID is in
// Hervorgehoben: red on a white edge, so it shows on light and dark layers.
void RenderHervorhebung(QImage *Bitmap, const TTafelpunkte &Punkte, const QSet<int> &Hervorgehoben);

// The shown chart (mixed, with dots, lines and rings) with each point's code
// written at its label place, highlighted codes in the highlight colour.
QImage MitBeschriftung(const QImage &Chart, const TTafelpunkte &Punkte, const QSet<int> &Hervorgehoben);

// Writes Picture as PNG into FileName through a temporary file, so a failed
// write never leaves a half file or destroys an older one. On failure the
// German reason goes to Fehler.
bool SpeichereAlsPng(const QImage &Picture, const QString &FileName, QString *Fehler = nullptr);

} // namespace AkupunkturtafelnBild
