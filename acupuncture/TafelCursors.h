#pragma once

#include "framework/KeloCursors.h"

// The chart's cursors: the magnifier over a zoomable chart and the help arrow
// over a point label. They are the program's shared cursors; the charts keep
// their own names for them.
namespace TafelCursors {

constexpr int crGlass = KeloCursors::crGlass;
constexpr int crHelp = KeloCursors::crHelp;

// The cursor for a number above; the arrow for a number the program does not draw.
inline QCursor Cursor(int CursorNumber)
{
    return KeloCursors::Cursor(CursorNumber);
}

// The drawings themselves (32 x 32 with transparency) and their hot spots.
inline QPixmap GlassPixmap()
{
    return KeloCursors::Pixmap(crGlass);
}
inline QPoint GlassHotSpot()
{
    return KeloCursors::HotSpot(crGlass);
}
inline QPixmap HelpPixmap()
{
    return KeloCursors::Pixmap(crHelp);
}
inline QPoint HelpHotSpot()
{
    return KeloCursors::HotSpot(crHelp);
}

} // namespace TafelCursors
