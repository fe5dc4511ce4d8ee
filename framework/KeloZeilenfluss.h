#pragma once

#include <QLayout>
#include <QList>

// Parts of one row side by side where the row has room for all of them at
// their minimum, else under each other, each the row's full width: a narrow
// pane (a large display size in a small main window) then needs no more
// than the widest part instead of all of them together. The first part
// takes what the others leave; the others keep their preferred width as far
// as the row allows.
//
//   auto *Zeile = new TZeilenfluss(Container);
//   Zeile->addWidget(Datum);
//   Zeile->addWidget(Kalender);
class TZeilenfluss : public QLayout
{
public:
    explicit TZeilenfluss(QWidget *Parent = nullptr);
    ~TZeilenfluss() override;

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

    // Whether the parts stand side by side in a row Width wide.
    bool Nebeneinander(int Width) const;

private:
    // Places the parts (or only measures them); the height used.
    int Anordnen(const QRect &Rect, bool NurMessen) const;

    QList<QLayoutItem *> FItems;
};
