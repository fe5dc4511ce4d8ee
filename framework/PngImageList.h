#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QVector>

class QPainter;

// One icon family at one size: the pictures a tree, list or tool bar shows by
// image index. Its name is the design name of the list ("pnglPatient24x24"),
// from which TBilderModule::ImageListFor finds the same family at another size.
//
// Every icon carries a Normal and a Disabled picture, so a disabled button or
// item draws greyed by itself. Some lists lend their first pictures as overlay
// images, which tree nodes draw over their own picture.
class TPngImageList
{
public:
    TPngImageList() = default;
    TPngImageList(QString name, int size, QVector<QIcon> icons);

    QString Name() const { return FName; }
    int Width() const { return FSize; }
    int Height() const { return FSize; }
    QSize IconSize() const { return {FSize, FSize}; }
    int Count() const { return static_cast<int>(FIcons.size()); }

    // A null icon for an index outside the list (a node without picture).
    QIcon Icon(int index) const;
    QPixmap Pixmap(int index, QIcon::Mode mode = QIcon::Normal) const;
    // All icons in index order, for views that keep their own list.
    QList<QIcon> Icons() const { return FIcons; }

    // Registers image `imageIndex` as overlay `overlay`.
    void SetOverlay(int overlay, int imageIndex);
    // The image shown for an overlay index, -1 when there is none.
    int OverlayImage(int overlay) const;
    // The picture of `index` with overlay `overlay` drawn over it (no overlay
    // for a negative or unknown overlay index), for tree nodes.
    QIcon IconWithOverlay(int index, int overlay) const;

    // Draws the picture of `index` with its top-left corner at (x, y).
    void Draw(QPainter &painter, int x, int y, int index, bool enabled = true) const;

private:
    QString FName;
    int FSize = 0;
    QVector<QIcon> FIcons;
    QVector<int> FOverlays;
};

// The picture shown for a disabled control: grey and half transparent.
QPixmap greyedPixmap(const QPixmap &normal);
