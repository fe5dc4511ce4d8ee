/*
 * Checks, formats and fills in bank details. Kompakt strips whitespace and upper-cases. Iban and
 * Bic return that compact form only when it passes their check, otherwise an empty string.
 * IbanFehler and BicFehler turn a rejected, non-empty input into a message saying why. Einsetzen
 * fills the placeholders of text lines from a TBankverbindung.
 */
#include "billing/rules/Bankverbindung.h"

#include <QHash>
#include <QRegularExpression>

namespace Bankverbindung {

namespace {

// Every whitespace character goes and letters become capitals, so " de89 3704 " becomes
// "DE893704".
QString Kompakt(const QString &Text)
{
    QString Result = Text;
    Result.remove(QRegularExpression(QStringLiteral("\\s")));
    return Result.toUpper();
}

} // namespace

QString Iban(const QString &Text)
{
    const QString Result = Kompakt(Text);
    static const QRegularExpression Form(QStringLiteral("^[A-Z]{2}[0-9]{2}[A-Z0-9]{11,30}$"));
    if (!Form.match(Result).hasMatch())
        return QString();
    // Country and check digits move to the end, letters count as 10 … 35.
    const QString Umgestellt = Result.mid(4) + Result.left(4);
    // The standard IBAN check computed digit by digit: a letter adds two digits, hence the shift
    // by 100, and Rest stays below 97 so the int cannot overflow. "DE" gives 13, then 1314 % 97 =
    // 53.
    int Rest = 0;
    for (const QChar C : Umgestellt) {
        const int Wert = C.isDigit() ? C.digitValue() : C.unicode() - 'A' + 10;
        Rest = (Wert >= 10 ? Rest * 100 : Rest * 10) + Wert;
        Rest %= 97;
    }
    return Rest == 1 ? Result : QString();
}

QString Bic(const QString &Text)
{
    const QString Result = Kompakt(Text);
    static const QRegularExpression Form(QStringLiteral("^[A-Z]{4}[A-Z]{2}[A-Z0-9]{2}([A-Z0-9]{3})?$"));
    return Form.match(Result).hasMatch() ? Result : QString();
}

QString IbanLesbar(const QString &Text)
{
    // An invalid IBAN yields no groups and so an empty string. A 22-character IBAN gives five
    // groups of four and a last group of two.
    const QString K = Iban(Text);
    QStringList Gruppen;
    for (qsizetype I = 0; I < K.size(); I += 4)
        Gruppen << K.mid(I, 4);
    return Gruppen.join(QLatin1Char(' '));
}

QString IbanFehler(const QString &Text)
{
    const QString K = Kompakt(Text);
    // Empty input and a valid IBAN both get no message.
    if (K.isEmpty() || !Iban(K).isEmpty())
        return QString();
    static const QRegularExpression Zeichen(QStringLiteral("^[A-Z0-9]*$"));
    if (!Zeichen.match(K).hasMatch())
        return QStringLiteral("Eine IBAN besteht nur aus Buchstaben und Ziffern.");
    static const QRegularExpression Anfang(QStringLiteral("^[A-Z]{2}[0-9]{2}"));
    if (!Anfang.match(K).hasMatch())
        return QStringLiteral("Eine IBAN beginnt mit dem Länderkennzeichen und zwei Prüfziffern, z. B. „DE89“.");
    // The lengths of the countries a German practice meets most.
    static const QHash<QString, int> Laengen{{QStringLiteral("DE"), 22}, {QStringLiteral("AT"), 20},
                                             {QStringLiteral("CH"), 21}, {QStringLiteral("LI"), 21},
                                             {QStringLiteral("LU"), 20}, {QStringLiteral("NL"), 18},
                                             {QStringLiteral("BE"), 16}, {QStringLiteral("FR"), 27},
                                             {QStringLiteral("IT"), 27}, {QStringLiteral("ES"), 24}};
    // Countries not in the table give 0 and skip this check, falling through to the general range.
    const int Soll = Laengen.value(K.left(2), 0);
    if (Soll > 0 && K.size() != Soll)
        return QStringLiteral("Eine IBAN aus %1 hat %2 Zeichen, diese hat %3.").arg(K.left(2)).arg(Soll).arg(K.size());
    if (K.size() < 15 || K.size() > 34)
        return QStringLiteral("Eine IBAN hat 15 bis 34 Zeichen, diese hat %1.").arg(K.size());
    // Characters, start and length all fit here, so only the check digits can be wrong.
    return QStringLiteral("Die Prüfziffern stimmen nicht; bitte prüfen Sie die IBAN auf einen Tippfehler.");
}

QString BicFehler(const QString &Text)
{
    if (Kompakt(Text).isEmpty() || !Bic(Text).isEmpty())
        return QString();
    return QStringLiteral("Eine BIC hat 8 oder 11 Zeichen: vier Buchstaben für die Bank, zwei für das Land, zwei "
                          "Buchstaben oder Ziffern für den Ort und wahlweise drei für die Filiale, z. B. "
                          "„COBADEFFXXX“.");
}

QStringList Einsetzen(const QStringList &Zeilen, const TBankverbindung &Bank)
{
    // Empty when the IBAN is invalid, which drops every placeholder line below.
    const QString IBAN = IbanLesbar(Bank.IBAN);
    const QHash<QString, QString> Werte{{QStringLiteral("Kontoinhaber"), Bank.Kontoinhaber.trimmed()},
                                        {QStringLiteral("Bank"), Bank.Bankname.trimmed()},
                                        {QStringLiteral("IBAN"), IBAN},
                                        {QStringLiteral("BIC"), Bic(Bank.BIC)}};
    static const QRegularExpression Platzhalter(QStringLiteral("<(Kontoinhaber|Bank|IBAN|BIC)>"));
    QStringList Ergebnis;
    for (const QString &Zeile : Zeilen) {
        QString Neu;
        qsizetype Von = 0;
        bool Gefunden = false, Gefuellt = false;
        // Neu collects the text before each match plus its value; Von marks where the unconsumed
        // text starts.
        for (auto It = Platzhalter.globalMatch(Zeile); It.hasNext();) {
            const QRegularExpressionMatch M = It.next();
            Gefunden = true;
            const QString Wert = Werte.value(M.captured(1));
            Gefuellt = Gefuellt || !Wert.isEmpty();
            Neu += Zeile.mid(Von, M.capturedStart() - Von) + Wert;
            Von = M.capturedEnd();
        }
        // Lines without placeholders pass through unchanged.
        if (!Gefunden) {
            Ergebnis << Zeile;
            continue;
        }
        // A placeholder line is dropped when the IBAN is invalid or all its placeholders came out
        // empty, so "BIC: <BIC>" with no valid BIC vanishes.
        if (IBAN.isEmpty() || !Gefuellt)
            continue;
        // The text after the last placeholder completes the line.
        Ergebnis << (Neu + Zeile.mid(Von)).trimmed();
    }
    return Ergebnis;
}

} // namespace Bankverbindung
