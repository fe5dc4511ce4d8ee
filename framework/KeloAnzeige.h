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

class TBilderModule;

// The program's style: the platform's own, with the icon sizes of the
// current display size.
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
