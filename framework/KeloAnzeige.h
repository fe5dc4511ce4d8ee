#pragma once

// The display size ("Komponenten": Klein, Mittel, Groß) for the whole
// application at once. The image module's SetComponents sizes the windows
// that walk themselves; everything else, and every window made later, takes
// its font and its icon sizes from the application: the application font is
// ⌈8 m⌉ points and the style's icon sizes (tool bars, buttons, tab bars, item
// views) are those of the current icon family (16, 24, 32 pixels).
//
//   BilderModule()->SetDimension(dn32x32);
//   KeloAnzeige::Anwenden(*BilderModule());   // at start and after every change

#include <QProxyStyle>

class QWidget;
class TBilderModule;

// The program's style: the platform's own, with the icon sizes of the
// current display size and check-box and radio-button marks in proportion.
class TKeloStil : public QProxyStyle
{
    Q_OBJECT
public:
    explicit TKeloStil(QStyle *Basis = nullptr);

    int Symbolgroesse() const { return FSymbolgroesse; }
    void SetSymbolgroesse(int Pixel) { FSymbolgroesse = Pixel; }

    int pixelMetric(PixelMetric Metric, const QStyleOption *Option = nullptr,
                    const QWidget *Widget = nullptr) const override;

private:
    int FSymbolgroesse = 16;
};

namespace KeloAnzeige {

// The application font's point size of a magnification: ⌈8 m⌉ (8, 11, 14).
int Schriftgroesse(const TBilderModule &Bilder);

// Gives the application the font and the icon sizes of the image module's
// current display size; every window, open or made later, follows (a window
// that set a font of its own keeps it). Installs the program's style once.
void Anwenden(const TBilderModule &Bilder);

// The program's style, null before the first Anwenden.
TKeloStil *Stil();

} // namespace KeloAnzeige

// The text size of a reading view (the theory and help pages): the
// application font of the display size plus the reader's own steps of one
// point (A+, A−). The view keeps following the application font, which a
// font set on the widget alone would stop; choosing a display size again
// starts from its font, as the user who picks "Groß" expects the large text
// and not the large text plus what was zoomed before.
//
//   FSchrift = new TLeseschrift(wbSeite);
//   connect(tbtnGroesser, &QToolButton::clicked, [this] { FSchrift->Schritt(+1); });
//   // on the display-size notification: FSchrift->SetStufe(0);
class TLeseschrift : public QObject
{
    Q_OBJECT
public:
    static constexpr int KleinsteStufe = -4;
    static constexpr int GroessteStufe = 12;

    explicit TLeseschrift(QWidget *Ansicht);

    int Stufe() const { return FStufe; }
    // Kept within KleinsteStufe … GroessteStufe and never below 4 points.
    void SetStufe(int Stufe);
    void Schritt(int Richtung) { SetStufe(FStufe + Richtung); }
    // The point size the view shows at a step for an application font.
    static qreal Punkte(qreal Anwendungsschrift, int Stufe);

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void Anwenden();

    QWidget *FAnsicht;
    int FStufe = 0;
};
