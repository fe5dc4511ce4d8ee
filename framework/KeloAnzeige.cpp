#include "framework/KeloAnzeige.h"

#include "framework/Bilder.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QPointer>
#include <QStyleFactory>
#include <QWidget>

#include <algorithm>

TKeloStil::TKeloStil(QStyle *Basis) : QProxyStyle(Basis) {}

int TKeloStil::pixelMetric(PixelMetric Metric, const QStyleOption *Option, const QWidget *Widget) const
{
    switch (Metric) {
    case PM_SmallIconSize:
    case PM_ToolBarIconSize:
    case PM_ButtonIconSize:
    case PM_TabBarIconSize:
    case PM_ListViewIconSize:
        return FSymbolgroesse;
    case PM_LineEditIconSize: {
        // The buttons inside a field (a date's clear and calendar buttons)
        // grow with its letters, not with the tool bars: tool-bar icons made
        // a date field wider than the room a form leaves its fields in a
        // small main window, and the field then cut the date.
        const int Zeile = Widget ? QFontMetrics(Widget->font()).ascent() : FSymbolgroesse;
        return std::clamp(Zeile, std::min(16, FSymbolgroesse), FSymbolgroesse);
    }
    case PM_LargeIconSize:
    case PM_IconViewIconSize:
        return 2 * FSymbolgroesse;
    case PM_IndicatorWidth:
    case PM_IndicatorHeight:
    case PM_ExclusiveIndicatorWidth:
    case PM_ExclusiveIndicatorHeight: {
        // A check box or radio button beside 14-point text would otherwise
        // stay the platform's box made for 8 points: it grows with the
        // letters beside it, so that a page that keeps a design font of its
        // own keeps its marks in proportion as well.
        const int Basis = QProxyStyle::pixelMetric(Metric, Option, Widget);
        const QFont Schrift = Widget ? Widget->font() : QApplication::font();
        const qreal Punkte = Schrift.pointSizeF() > 0 ? Schrift.pointSizeF() : 8.0;
        return std::max(Basis, qRound(Basis * Punkte / 8.0));
    }
    default:
        return QProxyStyle::pixelMetric(Metric, Option, Widget);
    }
}

namespace KeloAnzeige {

namespace {
QPointer<TKeloStil> gStil;
}

int Schriftgroesse(const TBilderModule &Bilder)
{
    return Bilder.Scaled(8);
}

TKeloStil *Stil()
{
    return gStil;
}

void Anwenden(const TBilderModule &Bilder)
{
    const int Symbol = Bilder.ApplicationImages().Width();
    bool Neu = false;
    if (!gStil || QApplication::style() != gStil) {
        // The proxy takes the platform's style over; the application owns it.
        gStil = new TKeloStil(QStyleFactory::create(QApplication::style()->name()));
        gStil->SetSymbolgroesse(Symbol);
        QApplication::setStyle(gStil);
        Neu = true;
    }
    const bool SymbolGeaendert = gStil->Symbolgroesse() != Symbol;
    gStil->SetSymbolgroesse(Symbol);
    QFont Schrift = QApplication::font();
    if (Schrift.pointSize() != Schriftgroesse(Bilder)) {
        Schrift.setPointSize(Schriftgroesse(Bilder));
        // Every widget without a font of its own is told and lays itself out again.
        QApplication::setFont(Schrift);
    }
    if (SymbolGeaendert && !Neu) {
        // Tool bars and buttons read their icon size from the style when they
        // are told it changed.
        const QList<QWidget *> Alle = QApplication::allWidgets();
        for (QWidget *W : Alle) {
            QEvent Aenderung(QEvent::StyleChange);
            QApplication::sendEvent(W, &Aenderung);
            W->updateGeometry();
        }
    }
}

} // namespace KeloAnzeige

TLeseschrift::TLeseschrift(QWidget *Ansicht) : QObject(Ansicht), FAnsicht(Ansicht)
{
    // The font set on the view holds its size against the application's; the
    // step is what is the view's own, the rest follows the application. A
    // view inside a window hears of the application's font only from the
    // application object, which is told before any widget is.
    qApp->installEventFilter(this);
    Anwenden();
}

bool TLeseschrift::eventFilter(QObject *Watched, QEvent *Event)
{
    // A filter on the application sees every object's events: only the
    // application's own notice counts, the copies its widgets get follow it.
    if (Watched == qApp && Event->type() == QEvent::ApplicationFontChange)
        Anwenden();
    return QObject::eventFilter(Watched, Event);
}

qreal TLeseschrift::Punkte(qreal Anwendungsschrift, int Stufe)
{
    return std::max<qreal>(4.0, Anwendungsschrift + std::clamp(Stufe, KleinsteStufe, GroessteStufe));
}

void TLeseschrift::SetStufe(int Stufe)
{
    Stufe = std::clamp(Stufe, KleinsteStufe, GroessteStufe);
    // A step that would go below the smallest size is not taken.
    while (Stufe < 0 && QApplication::font().pointSizeF() + Stufe < 4.0)
        ++Stufe;
    FStufe = Stufe;
    Anwenden();
}

void TLeseschrift::Anwenden()
{
    QFont Schrift = FAnsicht->font();
    const qreal Soll = Punkte(QApplication::font().pointSizeF(), FStufe);
    if (qFuzzyCompare(Schrift.pointSizeF(), Soll))
        return;
    Schrift.setPointSizeF(Soll);
    FAnsicht->setFont(Schrift);
}
