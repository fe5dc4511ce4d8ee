#pragma once

#include <QString>

class TTsvTable;

// The wording rules of the symptom outline, checked on the rows as read:
//  - one entry per complaint: two selectable symptoms whose texts are equal
//    once case, punctuation and word order are ignored are refused (the
//    practitioner would pick one of two and get another ranking), and so is
//    a selectable symptom beside a group of the same text;
//  - a qualifier must fit its symptom: a pain quality only on a text that
//    names a pain, no repetition of the symptom inside its own qualifier, no
//    course ("schlimmer bei …") for a wish or a state that has none.
//
//   TSymptomTextCheck::run(symptoms);   // throws EDataBuildError at the row
class TSymptomTextCheck
{
public:
    static void run(const TTsvTable &symptoms);

    // The text reduced to what makes two entries the same complaint: lower
    // case, words only, sorted ("Brustspannen, vor der Menstruation" and
    // "Brustspannen vor der Menstruation" give the same).
    static QString folded(const QString &text);

    // Why the qualifier of `text` contradicts its symptom, or an empty text.
    static QString contradiction(const QString &text);
};
