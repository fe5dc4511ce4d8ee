#pragma once

#include <QLayout>
#include <QList>

class QToolBar;
class QWidget;

// Tool bars set side by side as long as the row has room and wrapped to the
// next row where it has not. A narrow pane (a large display size in a small
// main window) thereby shows every tool in a second or third row instead of
// hiding some behind a tool bar's "»". Each bar keeps its whole width; only
// a bar wider than the pane itself could still overflow, so the bars are
// kept to a few tools each.
class TWerkzeugfluss : public QLayout
{
public:
    explicit TWerkzeugfluss(QWidget *Parent = nullptr);
    ~TWerkzeugfluss() override;

    void addItem(QLayoutItem *Item) override;
    int count() const override;
    QLayoutItem *itemAt(int Index) const override;
    QLayoutItem *takeAt(int Index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int Width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect &Rect) override;

    // A new bar for the row, drawn like the ones before it.
    static QToolBar *NeueLeiste(QWidget *Parent, const QString &Name);

private:
    // Places the items (or only measures them); the height used.
    int Anordnen(const QRect &Rect, bool NurMessen) const;

    QList<QLayoutItem *> FItems;
};
