/*
 * Draws highlight rings and highlighted labels onto chart images, and saves a picture as PNG.
 * RenderHervorhebung paints in place on the caller's image. MitBeschriftung works on an RGB32
 * copy: it writes the ordinary labels through TAkupunkturtafel::RenderLabels, then writes the
 * highlighted captions itself in HervorhebungsFarbe. SpeichereAlsPng stands apart from both and
 * reports failure through its bool result and an optional German message.
 */
#include "acupuncture/AkupunkturtafelnBild.h"

#include "acupuncture/Akupunkturtafel.h"
#include "acupuncture/CanvasFont.h"

#include <QFontMetrics>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>

namespace AkupunkturtafelnBild {

void RenderHervorhebung(QImage *Bitmap, const TTafelpunkte &Punkte, const QSet<int> &Hervorgehoben)
{
    // With no image, a null image or an empty ID set there is nothing to draw, so it returns
    // before a QPainter is opened on the image.
    if (!Bitmap || Bitmap->isNull() || Hervorgehoben.isEmpty())
        return;
    QPainter Painter(Bitmap);
    Painter.setRenderHint(QPainter::Antialiasing);
    Painter.setBrush(Qt::NoBrush);
    const QPen Rand(Qt::white, 5);
    const QPen Ring(HervorhebungsFarbe(), 2.5);
    for (const TTafelpunkt &Punkt : Punkte) {
        if (!Hervorgehoben.contains(Punkt.ID))
            continue;
        // The centre sits half a pixel up and left of the stored point, e.g. point (100, 50) gives
        // centre (99.5, 49.5).
        const QPointF Mitte(Punkt.PunktX - 0.5, Punkt.PunktY - 0.5);
        // The 5-pixel white stroke goes first and the 2.5-pixel coloured ring goes over it on the
        // same circle of radius 8.5, so 1.25 pixels of white show on each side of the ring.
        Painter.setPen(Rand);
        Painter.drawEllipse(Mitte, 8.5, 8.5);
        Painter.setPen(Ring);
        Painter.drawEllipse(Mitte, 8.5, 8.5);
    }
}

QImage MitBeschriftung(const QImage &Chart, const TTafelpunkte &Punkte, const QSet<int> &Hervorgehoben)
{
    // Works on a converted copy, so the caller's Chart is left untouched; a null result, as from a
    // null Chart, is returned as it is.
    QImage Result = Chart.convertToFormat(QImage::Format_RGB32);
    if (Result.isNull())
        return Result;
    TTafelpunkte Normal, Markiert;
    for (const TTafelpunkt &Punkt : Punkte)
        (Hervorgehoben.contains(Punkt.ID) ? Markiert : Normal).append(Punkt);
    TAkupunkturtafel::RenderLabels(&Result, Normal);
    if (Markiert.isEmpty())
        return Result;
    // The same font and place as every other label, only in the highlight colour.
    QPainter Painter(&Result);
    const QFont Font = CanvasFont::Font(QString::fromLatin1(CanvasFont::LabelFamily), 8, true);
    Painter.setFont(Font);
    Painter.setPen(HervorhebungsFarbe());
    const QFontMetrics Metrics(Font, &Result);
    for (const TTafelpunkt &Punkt : Markiert) {
        const int Width = Metrics.horizontalAdvance(Punkt.Caption);
        const int Height = Metrics.height();
        // The box is centred on TextX, TextY by integer halves: a caption 30 wide and 12 high at
        // (200, 100) gets the box (185, 94, 30, 12).
        const QRect Box(Punkt.TextX - Width / 2, Punkt.TextY - Height / 2, Width, Height);
        Painter.drawText(Box, Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip | Qt::TextSingleLine, Punkt.Caption);
    }
    return Result;
}

bool SpeichereAlsPng(const QImage &Picture, const QString &FileName, QString *Fehler)
{
    // Fills the message only when the caller gave a place for it, and always yields false, so each
    // failure path ends in a single return.
    auto Fehlschlag = [Fehler, &FileName](const QString &Grund) {
        if (Fehler)
            *Fehler = QStringLiteral("Die Akupunkturtafel konnte nicht als „%1“ gespeichert werden: %2")
                          .arg(FileName, Grund);
        return false;
    };
    if (Picture.isNull())
        return Fehlschlag(QStringLiteral("Es wird keine Tafel gezeigt."));
    QSaveFile Datei(FileName);
    if (!Datei.open(QIODevice::WriteOnly))
        return Fehlschlag(Datei.errorString());
    QImageWriter Writer(&Datei, "png");
    if (!Writer.write(Picture)) {
        // Discards the temporary file, so FileName keeps whatever it held before.
        Datei.cancelWriting();
        return Fehlschlag(Writer.errorString());
    }
    // Only commit replaces FileName, and a failure here still leaves the older file in place.
    if (!Datei.commit())
        return Fehlschlag(Datei.errorString());
    return true;
}

} // namespace AkupunkturtafelnBild
