/*
 * Renders an Outline into an RGB32 picture by painting its shapes in list order onto a
 * premultiplied ARGB canvas filled with the background. render sends each shape one of two ways. A
 * shape with blur goes to paintSoftShape, which draws it on a transparent sheet, softens the sheet
 * with boxBlur and lays it over the canvas. Any other shape goes to paintShape, which can clip it
 * to the latest path of the shape named by `within` and, when shadeWidth is positive, adds
 * paintInnerShade's darkening between the fill and the outline. boxBlur does its work through
 * blurLine, and brushFor and penFor turn Paint and Stroke into a Qt brush and pen.
 */
#include "tools/chartgen/OutlineRenderer.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <vector>

namespace chartgen {

namespace {

// Gradient stops are set in list order. A linear gradient runs from `from` to `to`, and a radial
// one uses `from` as its centre with `radius`.
QBrush brushFor(const Paint &paint)
{
    switch (paint.kind) {
    case Paint::Kind::None:
        return Qt::NoBrush;
    case Paint::Kind::Solid:
        return paint.colour;
    case Paint::Kind::Linear: {
        QLinearGradient gradient(paint.from, paint.to);
        for (const GradientStop &stop : paint.stops)
            gradient.setColorAt(stop.position, stop.colour);
        return gradient;
    }
    case Paint::Kind::Radial: {
        QRadialGradient gradient(paint.from, paint.radius);
        for (const GradientStop &stop : paint.stops)
            gradient.setColorAt(stop.position, stop.colour);
        return gradient;
    }
    }
    // Reached only when kind holds a value outside the four enumerators; it then paints no fill.
    return Qt::NoBrush;
}

QPen penFor(const Stroke &stroke)
{
    // A width of zero or less gives no pen at all rather than a hairline.
    if (stroke.width <= 0.0)
        return Qt::NoPen;
    QPen pen(stroke.colour, stroke.width, stroke.dashed ? Qt::DashLine : Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    return pen;
}

// One pass of a running-sum blur over the premultiplied channels of a row or column.
void blurLine(uchar *first, int count, int step, int radius, std::vector<int> &sums)
{
    // The window is the pixel plus radius neighbours on each side, so radius 2 averages 5 pixels.
    const int window = 2 * radius + 1;
    // Results go into `sums` rather than straight back into the line, because later windows still
    // need the unblurred values.
    sums.assign(std::size_t(count) * 4, 0);
    for (int channel = 0; channel < 4; ++channel) {
        int sum = 0;
        // This is the window for pixel 0, with positions beyond the ends clamped to the edge
        // pixel. For radius 2 it holds pixel 0 three times plus pixels 1 and 2.
        for (int i = -radius; i <= radius; ++i)
            sum += first[std::clamp(i, 0, count - 1) * step + channel];
        for (int i = 0; i < count; ++i) {
            // Integer division truncates, so each pass can lower a channel by up to one unit.
            sums[std::size_t(i) * 4 + channel] = sum / window;
            // The window slides by dropping the pixel at i-radius and adding the one at
            // i+radius+1. The same clamping as the initial sum repeats the edge pixels, so the
            // running sum stays equal to a fresh sum.
            const int leaving = std::clamp(i - radius, 0, count - 1);
            const int entering = std::clamp(i + radius + 1, 0, count - 1);
            sum += first[entering * step + channel] - first[leaving * step + channel];
        }
    }
    // Written back only once every channel is done, so no blurred value feeds a later window.
    for (int i = 0; i < count; ++i)
        for (int channel = 0; channel < 4; ++channel)
            first[i * step + channel] = uchar(sums[std::size_t(i) * 4 + channel]);
}

} // namespace

QImage OutlineRenderer::render(const Outline &outline)
{
    // Premultiplied ARGB lets the blurred and masked sheets composite with their alpha. The alpha
    // is dropped by the conversion at the end.
    QImage image(outline.width, outline.height, QImage::Format_ARGB32_Premultiplied);
    image.fill(outline.background);
    QHash<QString, QPainterPath> drawn; // the latest shape of each name, for clipping
    for (const Shape &shape : outline.shapes) {
        // The lookup happens before this shape's own insert, so a shape whose `within` names
        // itself is clipped by the previous shape of that name. Blurred shapes ignore the clip. A
        // clip is passed only when `within` is non-empty and an earlier shape had that name;
        // otherwise the shape is drawn unclipped.
        const auto clip = drawn.constFind(shape.within);
        if (shape.blur > 0.0)
            paintSoftShape(image, shape);
        else
            paintShape(image, shape, shape.within.isEmpty() || clip == drawn.constEnd() ? nullptr : &clip.value());
        // The insert replaces any earlier path of the same name, so later shapes clip to the
        // newest one.
        drawn.insert(shape.name, shape.path);
    }
    return image.convertToFormat(QImage::Format_RGB32);
}

// Opacity and clip are left to the caller's painter; this only sets antialiasing, brush and pen,
// then draws the path.
void OutlineRenderer::drawInto(QPainter &painter, const Shape &shape)
{
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setBrush(brushFor(shape.fill));
    painter.setPen(penFor(shape.stroke));
    painter.drawPath(shape.path);
}

void OutlineRenderer::paintShape(QImage &target, const Shape &shape, const QPainterPath *clip)
{
    if (shape.shadeWidth <= 0.0) {
        QPainter painter(&target);
        painter.setRenderHint(QPainter::Antialiasing, true);
        if (clip)
            painter.setClipPath(*clip);
        painter.setOpacity(shape.opacity);
        drawInto(painter, shape);
        return;
    }
    // Fill, then the soft darkening inside the edge, then the outline on top so it stays crisp.
    Shape fillOnly = shape;
    // The fill is drawn without its outline so that the shade painted next doesn't cover the
    // outline.
    fillOnly.stroke = Stroke();
    {
        // The scoped painter ends before paintInnerShade opens its own painter on the same image,
        // since Qt allows one active painter per device.
        QPainter painter(&target);
        painter.setOpacity(shape.opacity);
        drawInto(painter, fillOnly);
    }
    paintInnerShade(target, shape);
    // The outline is repainted last, with the fill replaced by a default Paint, and only when it
    // has a positive width.
    if (shape.stroke.width > 0.0) {
        Shape strokeOnly = shape;
        strokeOnly.fill = Paint();
        QPainter painter(&target);
        painter.setOpacity(shape.opacity);
        drawInto(painter, strokeOnly);
    }
}

void OutlineRenderer::paintInnerShade(QImage &target, const Shape &shape)
{
    // The blur radius is half the shade width, rounded, and at least 1. Width 6 gives 3, and width
    // 0.8 rounds to 0 and becomes 1.
    const int radius = std::max(1, int(std::lround(shape.shadeWidth / 2)));
    // A 2-pixel margin is enough because only the part of the shade inside the path is kept. The
    // area is cut to the image, and an empty result means the shape lies off the picture.
    QRect area = shape.path.boundingRect().toAlignedRect().adjusted(-2, -2, 2, 2).intersected(target.rect());
    if (area.isEmpty())
        return;
    QImage sheet(area.size(), QImage::Format_ARGB32_Premultiplied);
    sheet.fill(Qt::transparent);
    {
        QPainter painter(&sheet);
        painter.translate(-area.topLeft());
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setBrush(Qt::NoBrush);
        // The pen is 1.5 times the shade width and centred on the path, so about three quarters of
        // the shade width falls inside. Width 8 gives a 12-pixel pen with 6 inside, blurred with
        // radius 4.
        painter.setPen(QPen(shape.shadeColour, shape.shadeWidth * 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(shape.path);
    }
    boxBlur(sheet, radius);
    // Keep only what lies inside the shape.
    QImage mask(area.size(), QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    {
        QPainter painter(&mask);
        painter.translate(-area.topLeft());
        painter.setRenderHint(QPainter::Antialiasing, true);
        // The antialiased fill gives edge pixels partial alpha, so the shade fades out smoothly at
        // the outline.
        painter.fillPath(shape.path, Qt::black);
    }
    {
        QPainter painter(&sheet);
        // DestinationIn scales each sheet pixel by the mask's alpha, removing everything outside
        // the path.
        painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        painter.drawImage(0, 0, mask);
    }
    QPainter painter(&target);
    painter.setOpacity(shape.opacity);
    painter.drawImage(area.topLeft(), sheet);
}

void OutlineRenderer::paintSoftShape(QImage &target, const Shape &shape)
{
    // Shading is drawn on its own transparent sheet, softened, then laid over the picture.
    const int radius = std::max(1, int(std::lround(shape.blur)));
    // Three passes each spread colour up to radius pixels, so the margin is 3×radius plus the
    // stroke width plus 2. Blur 4 with stroke 2.5 gives 12+3+2 = 17.
    const int margin = 3 * radius + int(std::ceil(shape.stroke.width)) + 2;
    QRect area = shape.path.boundingRect().toAlignedRect().adjusted(-margin, -margin, margin, margin);
    area = area.intersected(target.rect());
    if (area.isEmpty())
        return;
    QImage sheet(area.size(), QImage::Format_ARGB32_Premultiplied);
    sheet.fill(Qt::transparent);
    {
        QPainter painter(&sheet);
        painter.translate(-area.topLeft());
        // The shape is drawn at full opacity. The opacity is applied once when the sheet is
        // composited, after the blur.
        drawInto(painter, shape);
    }
    boxBlur(sheet, radius);
    QPainter painter(&target);
    painter.setOpacity(shape.opacity);
    painter.drawImage(area.topLeft(), sheet);
}

// Each pass blurs every row, stepping 4 bytes per pixel, then every column, stepping by
// bytesPerLine. One `sums` buffer is reused for every line.
void OutlineRenderer::boxBlur(QImage &image, int radius)
{
    // Three box passes in each direction come close to a Gaussian and stay exact and repeatable.
    std::vector<int> sums;
    const int width = image.width();
    const int height = image.height();
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < height; ++y)
            blurLine(image.scanLine(y), width, 4, radius, sums);
        const int stride = int(image.bytesPerLine());
        for (int x = 0; x < width; ++x)
            blurLine(image.bits() + x * 4, height, stride, radius, sums);
    }
}

} // namespace chartgen
