#pragma once

#include <QFont>
#include <QString>

// Fonts for writing on and measuring against chart pictures. A picture
// carries its own resolution (a scanned chart may say 300 dpi), which would
// make a point-sized font grow with it; the labels must have the same pixel
// size on every chart, so point sizes are turned into pixels at the screen's
// resolution, the way the screen shows text.
namespace CanvasFont {

// The family of the point labels on the charts: one the set-up installs
// (fonts-dejavu-core), so labels measure the same on every computer and in
// the chart generator that places them.
inline constexpr const char *LabelFamily = "DejaVu Sans";

// Screen resolution in dots per inch (96 without a screen).
int ScreenDpi();

// Pixel size of a font of Points points on the screen, at least 1.
int PixelSizeOf(double Points);

// The application's default font, sized in pixels.
QFont DefaultFont();

// Family, size in points and weight, sized in pixels.
QFont Font(const QString &Family, double Points, bool Bold);

} // namespace CanvasFont
