#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// The payment code printed on invoices and reminders: a QR code holding a
// SEPA credit transfer in the European Payments Council's "GiroCode" form
// (service tag BCD, version 002, UTF-8, SCT). A banking app that scans it
// fills in payee, IBAN, amount and the invoice number as reference.
//
//   const QByteArray Text = GiroCode::Text({"Erika Mustermann", "DE89 3704 0044 0532 0130 00", ""}, 12345, "2026-17");
//   if (!Text.isEmpty())
//       Bild = GiroCode::Bild(Text);
struct TZahlungsempfaenger
{
    QString Name;
    QString IBAN;
    QString BIC;  // may be empty: within the SEPA area the IBAN is enough
};

namespace GiroCode {

// The IBAN without spaces in capitals, when its form and its check digits
// (ISO 13616, modulo 97) are right; empty otherwise.
QString Iban(const QString &Text);

// The BIC without spaces in capitals when it has the form of one (8 or 11
// characters); empty otherwise.
QString Bic(const QString &Text);

// The text of the code, UTF-8, lines separated by LF. Empty when no code may
// be printed: no valid IBAN, no payee name, nothing to pay (cents <= 0) or an
// amount beyond 999.999.999,99. An invalid BIC is left out rather than
// printed; a name longer than 70 characters and a reference longer than 140
// are cut to the lengths the banks read.
QByteArray Text(const TZahlungsempfaenger &Empfaenger, qint64 BetragCent, const QString &Verwendungszweck);

// The amount field: "EUR" and the amount with a decimal point, from cents.
QString Betrag(qint64 BetragCent);

// The QR code of the text (error correction level M, as the banks ask) with a
// quiet zone of four modules, black on white, ModulPixel pixels per module.
// A null image when the text cannot be encoded.
QImage Bild(const QByteArray &Text, int ModulPixel = 8);

} // namespace GiroCode
