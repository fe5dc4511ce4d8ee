#pragma once

#include <QString>

// The four kinds of billing a cost type may serve. A cost type stores them as
// the text "KostenartTyp", one character per kind from the left.
enum TAbrechnungsart : int {
    abDiagnose = 1,  // interviews
    abTherapie = 2,  // treatments
    abTermin = 4,    // appointments
    abPatient = 8,   // the patient at large
};
inline constexpr int AbrechnungsartAnzahl = 4;

// The stored text of a kind mask: character i is "1" if bit i is set, else Unset.
// With Unset = '_' the text is the LIKE pattern that matches every cost type
// usable for the kinds of Mask.
QString KostenartTypText(int Mask, QChar Unset = QLatin1Char('0'));

// The text with the kind of Bit (an abXxx value) switched over.
QString KostenartTypUmgeschaltet(const QString &Typ, int Bit);
