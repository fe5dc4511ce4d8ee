#pragma once

// Acupuncture charts: mixing the four layer pictures, drawing the points, the
// zoomable scroll image that shows a chart and the point labels over it.
//
//   TAkupunkturtafel  layers, LayerToStream, RenderLines, RenderLabels
//   BmpFormat::Load   the mixed picture from the stream, quickly
//   TScrollImage      the picture in three zoom modes; PictureBackgroundColor
//   TTafelLabels      clickable point labels over a shown chart
//   TafelCursors      the magnifier and the help-arrow cursor
//
// A chart window puts them together like this:
//
//   TAkupunkturtafel Tafel;
//   TScrollImage *Bild = new TScrollImage(this);
//   TTafelLabels Labels(Bild, popmnuInformationen, 8, true);
//   connect(Bild, &TScrollImage::OnResize, this, [&] {   // every zoom or size change
//       Labels.DeleteLabels();
//       Labels.CreateLabels(&Punkte);
//   });
//   connect(&Labels, &TTafelLabels::OnMouseMove, this,
//           [&](TTafelLabel *Sender, QMouseEvent *) { laHint->setText(Sender->text()); });
//
//   // A new chart: load, mix, draw, show (re-applies the zoom, re-creates the labels).
//   Tafel.LoadLayer(&BildQuery);                  // throws EJPEG for a broken picture
//   QByteArray Stream;
//   Tafel.LayerToStream(Stream, Haut, Muskeln, Knochen, Organe);
//   QImage Chart = BmpFormat::Load(Stream);       // QImage::fromData would do, slower
//   Bild->SetBackgroundColor(PictureBackgroundColor(Chart));
//   TAkupunkturtafel::RenderLines(&Chart, &Punkte);
//   Bild->SetPicture(Chart);
//
//   // A slider step: mix and draw again, but keep zoom and labels.
//   ... LayerToStream, BmpFormat::Load, RenderLines as above ...
//   Bild->Image()->SetPicture(Chart);

#include "acupuncture/Akupunkturtafel.h"
#include "acupuncture/BmpFormat.h"
#include "acupuncture/ScrollImage.h"
#include "acupuncture/TafelCursors.h"
#include "acupuncture/TafelLabels.h"
#include "acupuncture/Tafelpunkt.h"
