/*
 * Builds the text of a SEPA payment QR code and paints it as an image. Text checks the IBAN
 * through Bankverbindung, flattens name and reference to single lines with Zeile, and formats the
 * amount with Betrag. It joins the eleven fields with LF as UTF-8, and gives empty bytes when any
 * rule fails. Bild encodes such bytes with libqrencode and draws the modules onto a grayscale
 * image with a quiet zone.
 */
#include "clinical/GiroCode.h"

#include "billing/rules/Bankverbindung.h"

#include <QRegularExpression>
#include <QStringList>

#include <qrencode.h>

#include <algorithm>
#include <memory>

namespace GiroCode {

namespace {

// Largest amount the transfer form carries, in cents.
constexpr qint64 HoechstbetragCent = 99999999999;
// Both limits count UTF-16 code units of QString, not bytes; the byte limit is checked only on the
// joined text.
constexpr int NameLaenge = 70;
constexpr int ReferenzLaenge = 140;
// Banks read at most this many bytes of a payment code.
constexpr int TextBytes = 331;

// One line of the code: line breaks would shift every later field.
QString Zeile(const QString &Text, int Laenge)
{
    QString Result = Text;
    // A run of CR, LF and tab characters becomes one space, so a name typed over two lines stays
    // in its own field.
    Result.replace(QRegularExpression(QStringLiteral("[\\r\\n\\t]+")), QStringLiteral(" "));
    Result = Result.trimmed();
    if (Result.size() > Laenge) {
        Result.truncate(Laenge);
        // Never leave half of a character outside the basic plane behind.
        if (Result.back().isHighSurrogate())
            Result.chop(1);
    }
    return Result;
}

} // namespace

QString Iban(const QString &Text)
{
    return Bankverbindung::Iban(Text);
}

QString Bic(const QString &Text)
{
    return Bankverbindung::Bic(Text);
}

QString Betrag(qint64 BetragCent)
{
    // Whole euros, then the cents padded to two digits: 12345 gives "EUR123.45", 5 gives
    // "EUR0.05".
    return QStringLiteral("EUR%1.%2").arg(BetragCent / 100).arg(BetragCent % 100, 2, 10, QLatin1Char('0'));
}

QByteArray Text(const TZahlungsempfaenger &Empfaenger, qint64 BetragCent, const QString &Verwendungszweck)
{
    const QString IBAN = Iban(Empfaenger.IBAN);
    const QString Name = Zeile(Empfaenger.Name, NameLaenge);
    if (IBAN.isEmpty() || Name.isEmpty() || BetragCent <= 0 || BetragCent > HoechstbetragCent)
        return QByteArray();
    // The order is fixed and every field is kept, even an empty one: a missing BIC or reference
    // still takes its line, so the fields after it stay in place.
    const QStringList Felder{QStringLiteral("BCD"),
                             QStringLiteral("002"),
                             QStringLiteral("1"),
                             QStringLiteral("SCT"),
                             Bic(Empfaenger.BIC),
                             Name,
                             IBAN,
                             Betrag(BetragCent),
                             QString(),  // purpose code
                             QString(),  // structured creditor reference
                             Zeile(Verwendungszweck, ReferenzLaenge)};
    const QByteArray Result = Felder.join(QLatin1Char('\n')).toUtf8();
    // The limit counts encoded bytes: an umlaut takes two, so a text short enough in characters
    // can still be refused here.
    return Result.size() <= TextBytes ? Result : QByteArray();
}

QImage Bild(const QByteArray &Text, int ModulPixel)
{
    if (Text.isEmpty() || ModulPixel < 1)
        return QImage();
    // The deleter frees the code on every return below; version 0 lets the library choose the
    // smallest symbol that holds the text.
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> Code(
        QRcode_encodeData(int(Text.size()), reinterpret_cast<const unsigned char *>(Text.constData()), 0, QR_ECLEVEL_M),
        &QRcode_free);
    if (!Code)
        return QImage();
    constexpr int Ruhezone = 4;
    // Example: a symbol 25 modules wide becomes 33 with the zone on both sides, 264 pixels square
    // at 8 pixels per module.
    const int Module = Code->width + 2 * Ruhezone;
    QImage Result(Module * ModulPixel, Module * ModulPixel, QImage::Format_Grayscale8);
    Result.fill(Qt::white);
    for (int Y = 0; Y < Code->width; ++Y)
        for (int X = 0; X < Code->width; ++X) {
            // The lowest bit of each byte tells a dark module.
            if (!(Code->data[Y * Code->width + X] & 1))
                continue;
            // A dark module becomes a square of ModulPixel by ModulPixel pixels: Grayscale8 has
            // one byte per pixel, and each row of the block is set to 0, black.
            for (int Dy = 0; Dy < ModulPixel; ++Dy) {
                uchar *Line = Result.scanLine((Y + Ruhezone) * ModulPixel + Dy);
                std::fill_n(Line + (X + Ruhezone) * ModulPixel, ModulPixel, uchar(0));
            }
        }
    return Result;
}

} // namespace GiroCode
