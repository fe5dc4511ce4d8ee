/*
 * Shortens the tab captions of one tab bar so that they fit its room. The constructor turns off
 * scroll buttons, elides on the right and filters events of the bar and of an enclosing
 * QTabWidget. Resize, font, style and show events call Anpassen, which puts the whole captions
 * back, compares the bar's size hint with Platz, and switches to the short forms from FKurzformen
 * when the row is too wide. FVoll holds the whole captions and FGesetzt the texts Anpassen itself
 * last set, so a tab text that differs from FGesetzt was set from outside and becomes the new
 * whole caption.
 */
#include "framework/KeloReiterkuerzung.h"

#include <QEvent>
#include <QFontMetrics>
#include <QStyle>
#include <QStyleOptionTab>
#include <QTabBar>
#include <QTabWidget>

TReiterKuerzung::TReiterKuerzung(QTabBar *Bar, QHash<QString, QString> Kurzformen)
    : QObject(Bar), FBar(Bar), FKurzformen(std::move(Kurzformen))
{
    Bar->setUsesScrollButtons(false);
    Bar->setElideMode(Qt::ElideRight);
    Bar->installEventFilter(this);
    // A page control sets its row of tabs only as wide as the captions it
    // shows: the room is the page control's.
    if (auto *Seiten = qobject_cast<QTabWidget *>(Bar->parentWidget()))
        Seiten->installEventFilter(this);
}

int TReiterKuerzung::Platz() const
{
    // Inside a QTabWidget the room is the page control's width minus the widths of its visible
    // corner widgets.
    if (auto *Seiten = qobject_cast<QTabWidget *>(FBar->parentWidget())) {
        int Ecken = 0;
        for (Qt::Corner Ecke : {Qt::TopLeftCorner, Qt::TopRightCorner, Qt::BottomLeftCorner, Qt::BottomRightCorner})
            if (const QWidget *Teil = Seiten->cornerWidget(Ecke); Teil && Teil->isVisible())
                Ecken += Teil->width();
        return Seiten->width() - Ecken;
    }
    return FBar->width();
}

int TReiterKuerzung::KurzeBreite() const
{
    // As the bar measures a tab: its caption with the style's room around it.
    QStyleOptionTab Opt;
    Opt.initFrom(FBar);
    Opt.shape = FBar->shape();
    Opt.documentMode = FBar->documentMode();
    const QFontMetrics Masse(FBar->font());
    const int HRaum = FBar->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, &Opt, FBar);
    const int VRaum = FBar->style()->pixelMetric(QStyle::PM_TabBarTabVSpace, &Opt, FBar);
    int Breite = 0;
    for (int I = 0; I < FBar->count(); ++I) {
        // The whole caption is the one last given from outside.
        const QString Voll = I < FGesetzt.size() && FBar->tabText(I) == FGesetzt[I] ? FVoll[I] : FBar->tabText(I);
        Opt.text = FKurzformen.value(Voll, Voll);
        const QSize Inhalt(Masse.size(Qt::TextShowMnemonic, Opt.text).width() + HRaum, Masse.height() + VRaum);
        Breite += FBar->style()->sizeFromContents(QStyle::CT_TabBarTab, &Opt, Inhalt, FBar).width();
    }
    return Breite;
}

void TReiterKuerzung::Anpassen()
{
    // setTabText can cause resize events that come back through the filter; the flag stops that
    // nested call.
    if (FAmAnpassen)
        return;
    FAmAnpassen = true;
    const int Anzahl = FBar->count();
    FVoll.resize(Anzahl);
    FGesetzt.resize(Anzahl);
    for (int I = 0; I < Anzahl; ++I)
        if (FBar->tabText(I) != FGesetzt[I])
            FVoll[I] = FBar->tabText(I);
    auto Setzen = [this, Anzahl](bool Kurz) {
        for (int I = 0; I < Anzahl; ++I) {
            const QString Text = Kurz ? FKurzformen.value(FVoll[I], FVoll[I]) : FVoll[I];
            FGesetzt[I] = Text;
            if (FBar->tabText(I) != Text)
                FBar->setTabText(I, Text);
        }
    };
    Setzen(false);
    // Setzen(false) ran just before, so the size hint is the width with whole captions. If, for
    // example, it is 620 while Platz is 500, every tab switches to its short form.
    const bool Gekuerzt = FBar->sizeHint().width() > Platz();
    if (Gekuerzt)
        Setzen(true);
    for (int I = 0; I < Anzahl; ++I)
        FBar->setTabToolTip(I, Gekuerzt ? FVoll[I] : QString());
    FAmAnpassen = false;
}

bool TReiterKuerzung::eventFilter(QObject *Watched, QEvent *Event)
{
    switch (Event->type()) {
    case QEvent::Resize:
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::Show:
        Anpassen();
        break;
    default:
        break;
    }
    // The filter only watches; every event still goes on to the bar.
    return QObject::eventFilter(Watched, Event);
}
