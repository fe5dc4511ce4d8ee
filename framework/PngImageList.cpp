/*
 * Hands out a named list of same-size icons as icons or pixmaps, giving an empty result for any
 * index outside the list. An overlay table maps overlay numbers to image indexes, and
 * IconWithOverlay paints the mapped image over a base one in both normal and disabled mode.
 * greyedPixmap makes a faded grey copy of a pixmap.
 */
#include "framework/PngImageList.h"

#include <QImage>
#include <QPainter>

TPngImageList::TPngImageList(QString name, int size, QVector<QIcon> icons)
    : FName(std::move(name)), FSize(size), FIcons(std::move(icons))
{
}

QIcon TPngImageList::Icon(int index) const
{
    if (index < 0 || index >= Count())
        return {};
    return FIcons.at(index);
}

QPixmap TPngImageList::Pixmap(int index, QIcon::Mode mode) const
{
    if (index < 0 || index >= Count())
        return {};
    return FIcons.at(index).pixmap(IconSize(), 1.0, mode);
}

void TPngImageList::SetOverlay(int overlay, int imageIndex)
{
    if (overlay < 0)
        return;
    // Gaps are filled with -1, meaning no image: SetOverlay(3, 7) on an empty table gives [-1, -1,
    // -1, 7].
    if (overlay >= FOverlays.size())
        FOverlays.resize(overlay + 1, -1);
    FOverlays[overlay] = imageIndex;
}

int TPngImageList::OverlayImage(int overlay) const
{
    if (overlay < 0 || overlay >= FOverlays.size())
        return -1;
    return FOverlays.at(overlay);
}

QIcon TPngImageList::IconWithOverlay(int index, int overlay) const
{
    const int overlayImage = OverlayImage(overlay);
    // An overlay with no image, or a bad base index, yields the plain icon, which is empty for a
    // bad index.
    if (overlayImage < 0 || index < 0 || index >= Count())
        return Icon(index);
    QIcon result;
    for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled}) {
        QPixmap combined = Pixmap(index, mode);
        QPainter painter(&combined);
        painter.drawPixmap(0, 0, Pixmap(overlayImage, mode));
        painter.end();
        result.addPixmap(combined, mode);
    }
    return result;
}

void TPngImageList::Draw(QPainter &painter, int x, int y, int index, bool enabled) const
{
    const QPixmap pixmap = Pixmap(index, enabled ? QIcon::Normal : QIcon::Disabled);
    if (!pixmap.isNull())
        painter.drawPixmap(x, y, pixmap);
}

QPixmap greyedPixmap(const QPixmap &normal)
{
    QImage image = normal.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // Lightened grey, half covered: recognisable, plainly not active.
            const int grey = 96 + qGray(line[x]) * 5 / 8;
            line[x] = qRgba(grey, grey, grey, qAlpha(line[x]) / 2);
        }
    }
    return QPixmap::fromImage(image);
}
