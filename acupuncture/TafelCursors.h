#pragma once

#include <QCursor>
#include <QPixmap>

// The chart's own cursors: the magnifier over a zoomable chart and the help
// arrow over a point label. They are drawn in code, so the program needs no
// cursor files.
namespace TafelCursors {

// The cursor numbers the charts are known by.
constexpr int crGlass = -23;
constexpr int crHelp = -256;

// The cursor for a number above; the arrow for any other number.
QCursor Cursor(int CursorNumber);

// The drawings themselves (32 x 32 with transparency) and their hot spots.
QPixmap GlassPixmap();
QPoint GlassHotSpot();
QPixmap HelpPixmap();
QPoint HelpHotSpot();

} // namespace TafelCursors
