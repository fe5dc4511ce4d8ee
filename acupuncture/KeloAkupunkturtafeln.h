#pragma once

// Acupuncture charts: mixing the four layer pictures, drawing the points, the
// zoomable scroll image that shows a chart and the point labels over it.
//
//   TAkupunkturtafel  layers, LayerToStream, RenderLines, RenderLabels
//   TScrollImage      the picture in three zoom modes, PictureBackgroundColor
//   TTafelLabels      clickable point labels over a shown chart
//   TafelCursors      the magnifier and the help-arrow cursor

#include "acupuncture/Akupunkturtafel.h"
#include "acupuncture/ScrollImage.h"
#include "acupuncture/TafelCursors.h"
#include "acupuncture/TafelLabels.h"
#include "acupuncture/Tafelpunkt.h"
