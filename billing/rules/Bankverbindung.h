#pragma once

#include <QString>
#include <QStringList>

// The practice's bank details have one source: the options "Kontoinhaber",
// "Bankname", "IBAN" and "BIC". The payment code reads them there, and the
// letterhead and footer texts name them by placeholders, so that what a
// letter says and what its code transfers can never differ.
//
//   TBankverbindung bank{inhaber, bankname, iban, bic};
//   QStringList fuss = Bankverbindung::Einsetzen(optionszeilen, bank);
//
// Checked as typed into the options (IbanFehler, BicFehler); a stored value
// that is no valid IBAN counts as none: no bank line, no payment code.
struct TBankverbindung
{
    QString Kontoinhaber;
    QString Bankname;
    QString IBAN;
    QString BIC;
};

namespace Bankverbindung {

// The IBAN without spaces in capitals, when its form and its check digits
// (ISO 13616, modulo 97) are right; empty otherwise.
QString Iban(const QString &Text);
// The BIC without spaces in capitals when it has the form of one (8 or 11
// characters); empty otherwise.
QString Bic(const QString &Text);
// The IBAN in groups of four as letters print it; empty for no valid IBAN.
QString IbanLesbar(const QString &Text);

// Why a typed IBAN or BIC is none, in German; "" when it is right or empty.
QString IbanFehler(const QString &Text);
QString BicFehler(const QString &Text);

// The placeholders of the bank details in the lines of a letterhead or
// footer text filled in: <Kontoinhaber>, <Bank>, <IBAN> (in groups of four)
// and <BIC>. Without a valid IBAN there is no bank account to name: every line
// holding one of them is left out; so is a line whose placeholders all came
// out empty. Other text stays as it is.
QStringList Einsetzen(const QStringList &Zeilen, const TBankverbindung &Bank);

} // namespace Bankverbindung
