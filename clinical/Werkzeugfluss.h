#pragma once

#include "framework/KeloFliesslayout.h"

class QToolBar;
class QWidget;

// Tool bars set side by side as long as the row has room and wrapped to the
// next row where it has not. A narrow pane (a large display size in a small
// main window) thereby shows every tool in a second or third row instead of
// hiding some behind a tool bar's "»". Each bar keeps its whole width; only
// a bar wider than the pane itself could still overflow, so the bars are
// kept to a few tools each.
class TWerkzeugfluss : public TFliesslayout
{
public:
    explicit TWerkzeugfluss(QWidget *Parent = nullptr);

    Qt::Orientations expandingDirections() const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;

    // A new bar for the row, drawn like the ones before it.
    static QToolBar *NeueLeiste(QWidget *Parent, const QString &Name);

private:
    int Anordnen(const QRect &Rect, bool NurMessen) const override;
};
