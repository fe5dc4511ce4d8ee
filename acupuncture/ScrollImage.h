#pragma once

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QScrollArea>
#include <array>

class QAction;
class QMenu;

// The picture inside a scroll image: drawn at its own size or stretched over
// the widget. Mouse presses are left to the scroll image under it.
class TStretchImage : public QWidget
{
    Q_OBJECT
public:
    explicit TStretchImage(QWidget *Parent = nullptr);

    const QImage &Picture() const { return FPicture; }
    void SetPicture(const QImage &Picture);
    bool Stretch() const { return FStretch; }
    void SetStretch(bool Stretch);

protected:
    void paintEvent(QPaintEvent *Event) override;

private:
    QImage FPicture;
    bool FStretch = false;
    // The picture as shown (scaled to the widget when stretched), made again
    // when the picture or the size changes.
    QPixmap FScaled;
};

// A scroll box that shows one picture in three zoom modes, chosen from its
// popup menu ("Popup"):
//   0 "&Relative Größe"     fitted into the window, proportions kept, centred;
//   1 "&Originalgröße"      at its own pixel size, scrollable;
//   2 "&Proportionalgröße"  stretched over the whole window.
// A left click in mode 0 zooms to the own size keeping the clicked point in
// place, a left click in mode 1 goes back to mode 0.
//
// The picture and anything placed over it (the point labels) live on
// Canvas(), the scrolled area: its size is the scroll range and positions on
// it are the "left" and "top" of the controls. OnResize is emitted after
// every application of the zoom mode.
class TScrollImage : public QScrollArea
{
    Q_OBJECT
public:
    enum TZoomMode { zmRelativ = 0, zmOriginal = 1, zmProportional = 2 };

    explicit TScrollImage(QWidget *AOwner = nullptr);

    TStretchImage *Image() const { return FImage; }
    QWidget *Canvas() const { return FCanvas; }
    QMenu *Popup() const { return FPopup; }
    QAction *PopupItem(int Index) const { return PopupItems.at(std::size_t(Index)); }

    const QImage &Picture() const;
    // Shows another picture and re-applies the zoom mode.
    void SetPicture(const QImage &Picture);

    // The checked popup item's mode.
    int ZoomMode() const;
    // Checks the item of Mode and applies it (as choosing it from the popup).
    void SetZoomMode(int Mode);

    // Re-applies the checked zoom mode, then emits OnResize.
    void Resize();

    // The size of the visible area (without scroll bars that are shown).
    QSize ClientSize() const;

    // Paints the area around the picture.
    void SetBackgroundColor(const QColor &Colour);

signals:
    void OnResize();

protected:
    void resizeEvent(QResizeEvent *Event) override;
    void mousePressEvent(QMouseEvent *Event) override;
    void contextMenuEvent(QContextMenuEvent *Event) override;

private:
    void ApplyZoomMode();
    void ApplyRelative();
    void ApplyOriginal();
    void ApplyProportional();
    // Sets the scroll range (the canvas size) and shows the scroll bars it
    // needs; returns the client size that remains.
    QSize SetScrollRange(QSize Range);
    void ZoomInAt(QPoint ClientPos);
    void UpdateCursor();

    TStretchImage *FImage;
    QWidget *FCanvas;
    QMenu *FPopup;
    std::array<QAction *, 3> PopupItems{};
    bool FApplying = false;
};

// The colour for the area around a shown picture: white for a monochrome
// picture, otherwise the colour of its top-left pixel; no colour (invalid)
// when there is no picture.
QColor PictureBackgroundColor(const QImage &Bitmap);
