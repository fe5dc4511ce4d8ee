/*
 * Turns point sizes into pixel sizes at the primary screen's logical vertical resolution, so fonts
 * for chart pictures ignore each picture's own resolution. ScreenDpi feeds PixelSizeOf, which both
 * font builders use.
 */
#include "acupuncture/CanvasFont.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cmath>

int CanvasFont::ScreenDpi()
{
    const QScreen *Screen = QGuiApplication::primaryScreen();
    const double Dpi = Screen ? Screen->logicalDotsPerInchY() : 96.0;
    return Dpi > 0 ? int(std::lround(Dpi)) : 96;
}

int CanvasFont::PixelSizeOf(double Points)
{
    // Example: 8 points at 96 dpi is 8 × 96 / 72 ≈ 10.67, rounded to 11 pixels.
    return std::max(1, int(std::lround(Points * ScreenDpi() / 72.0)));
}

QFont CanvasFont::DefaultFont()
{
    QFont Result = QGuiApplication::font();
    if (Result.pixelSize() <= 0)
        Result.setPixelSize(PixelSizeOf(Result.pointSizeF() > 0 ? Result.pointSizeF() : 8.0));
    return Result;
}

QFont CanvasFont::Font(const QString &Family, double Points, bool Bold)
{
    QFont Result(Family);
    Result.setPixelSize(PixelSizeOf(Points));
    Result.setBold(Bold);
    return Result;
}
