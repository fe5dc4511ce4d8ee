#pragma once

#include <QDate>
#include <QString>
#include <QVariant>

class TDemoRandom;

// Invents one patient: name, sex, date of birth, address, telephone,
// e-mail, insurer and billing factor, all put together from the word lists.
struct TDemoPatient
{
    QString anrede, vorname, zweitname, nachname;
    QDate geburtsdatum;
    QVariant geschlecht;  // 0 male, 1 female, Null unknown
    QString strasse, postleitzahl, wohnort, bundesland, land;
    QString telefonPrivat, telefonMobil, emailAdresse, briefanrede;
    QString krankenkasse, krankenkasseVersNr;
    QVariant abrechnungsfaktor;  // Null: the cost type's factor applies
};

class TDemoPatientFactory
{
public:
    // `today` is the demo's reference day; patients are 16 to 88 years old on it.
    explicit TDemoPatientFactory(QDate today) : FToday(today) {}

    TDemoPatient make(TDemoRandom &random) const;

private:
    QDate FToday;
};
