/*
 * Keeps a tree view at least as wide as a sample text needs. Mindestens deletes any earlier helper
 * on the view and attaches a new one, which measures at once. It measures again when the view's
 * font, style or icon size changes, or when the view is polished. Breite adds up the frame, the
 * indentation, the icon, an 8-pixel gap, the text's advance and the scroll bar.
 */
#include "framework/KeloBaumbreite.h"

#include <QEvent>
#include <QFontMetrics>
#include <QStyle>
#include <QTreeView>

namespace {

class TBaumbreite : public QObject
{
public:
    TBaumbreite(QTreeView *View, QString Muster, int Ebene)
        : QObject(View), FView(View), FMuster(std::move(Muster)), FEbene(Ebene)
    {
        // Mindestens finds and deletes the earlier helper by this name, so each view is watched by
        // at most one helper.
        setObjectName(QStringLiteral("KeloBaumbreite"));
        View->installEventFilter(this);
        connect(View, &QAbstractItemView::iconSizeChanged, this, [this] { Messen(); });
        Messen();
    }

    void Messen() { FView->setMinimumWidth(KeloBaumbreite::Breite(FView, FMuster, FEbene)); }

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        switch (Event->type()) {
        case QEvent::FontChange:
        case QEvent::StyleChange:
        case QEvent::Polish:
            Messen();
            break;
        default:
            break;
        }
        return QObject::eventFilter(Watched, Event);
    }

private:
    QTreeView *FView;
    QString FMuster;
    int FEbene;
};

} // namespace

namespace KeloBaumbreite {

int Breite(const QTreeView *View, const QString &Muster, int Ebene)
{
    QStyle *Stil = View->style();
    const int Bild = View->iconSize().isValid() ? View->iconSize().width()
                                                : Stil->pixelMetric(QStyle::PM_SmallIconSize, nullptr, View);
    // The root's branch marks take one indentation step of their own: with indentation 20, Ebene 1
    // and decorated roots, this is 20 × 2 = 40 pixels.
    const int Einzug = View->indentation() * (Ebene + (View->rootIsDecorated() ? 1 : 0));
    const int Rollbalken = Stil->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, View);
    return 2 * View->frameWidth() + Einzug + Bild + 8 + View->fontMetrics().horizontalAdvance(Muster) + Rollbalken;
}

void Mindestens(QTreeView *View, const QString &Muster, int Ebene)
{
    if (auto *Alt = View->findChild<QObject *>(QStringLiteral("KeloBaumbreite"), Qt::FindDirectChildrenOnly))
        delete Alt;
    new TBaumbreite(View, Muster, Ebene);
}

} // namespace KeloBaumbreite
