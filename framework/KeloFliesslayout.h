#pragma once

#include <QLayout>
#include <QList>

// What the layouts have in common that set their parts by a rule of their
// own (side by side or under each other, in wrapped rows): the list of
// parts, and a height that follows the width. A layout says in Anordnen where
// its parts go and how high that makes it; the base places by it and
// measures by it with the same code, so the height asked for is the height
// the parts take.
class TFliesslayout : public QLayout
{
public:
    TFliesslayout(QWidget *Parent, int Abstand);
    ~TFliesslayout() override;

    void addItem(QLayoutItem *Item) override;
    int count() const override;
    QLayoutItem *itemAt(int Index) const override;
    QLayoutItem *takeAt(int Index) override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int Width) const override;
    void setGeometry(const QRect &Rect) override;

protected:
    // The room of the shown parts side by side at their preferred size, with
    // the spacing between them (no margins).
    QSize GroesseNebeneinander() const;

    // Places the parts in Rect (or only measures them); the height used.
    virtual int Anordnen(const QRect &Rect, bool NurMessen) const = 0;

    QList<QLayoutItem *> FItems;
};
