#pragma once

#include "acupuncture/Tafelpunkt.h"

#include <QLabel>
#include <QObject>
#include <QPointer>

class QMenu;
class TDataSet;
class QMouseEvent;
class TScrollImage;
class TStretchImage;

// A point's label over a displayed chart; its tag is the negative point ID.
class TTafelLabel : public QLabel
{
    Q_OBJECT
public:
    using QLabel::QLabel;
    int Tag() const { return FTag; }
    void SetTag(int Tag) { FTag = Tag; }
    int PunktID() const { return -FTag; }

private:
    int FTag = 0;
};

// The point labels over the chart a scroll image shows: one clickable label
// per point, placed and sized for the current zoom. Reports the point the
// mouse moves onto, once per change of point.
class TTafelLabels : public QObject
{
    Q_OBJECT
public:
    // FontSize is the labels' design size in points (at zoom 1). The caller
    // owns the object; it may outlive the scroll image (it then does nothing).
    TTafelLabels(TScrollImage *ScrollImage, QMenu *PopupMenu, int FontSize, bool Transparent);

    // Adds one label per point over the shown picture; nothing without a
    // picture. The dataset form reads the point rows (fields ID, TextX,
    // TextY, Caption are used), opening the dataset when closed and leaving
    // it as it was; nothing without a dataset.
    void CreateLabels(TDataSet *DataSet);
    void CreateLabels(const TTafelpunkte &Points);
    // Removes and frees every label on the scroll image; other children stay.
    void DeleteLabels();

    // The point whose label the mouse last entered (0 before any).
    int CurrentID() const { return FCurrentID; }

    // Font size of the labels at scale Scale: rounded (halves to even), at
    // least 1, and 3 instead of 2 (a 2-point font is not legible at all).
    static int LabelFontSize(int FontSize, double Scale);

signals:
    // The mouse moved onto the label of another point than before; Event is
    // the label's own mouse-move event.
    void OnMouseMove(TTafelLabel *Sender, QMouseEvent *Event);

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    QPointer<TScrollImage> FScrollImage;
    QPointer<QMenu> FPopupMenu;
    int FFontSize;
    bool FTransparent;
    QPointer<TStretchImage> FImage;
    int FCurrentID = 0;
};
