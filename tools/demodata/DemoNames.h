#pragma once

#include <QString>
#include <vector>

// The word lists the demo practice is made of: common German first names and
// surnames, street names, towns with postcode and state, health insurers and
// the texts of findings and treatment notes. Every person and address put
// together from them is invented.
namespace DemoNames {

struct TTown
{
    QString postleitzahl;  // the first digits; the generator adds the rest
    QString wohnort;
    QString bundesland;
    QString vorwahl;       // telephone area code
};

const std::vector<QString> &femaleFirstNames();
const std::vector<QString> &maleFirstNames();
const std::vector<QString> &surnames();
const std::vector<QString> &streets();
const std::vector<TTown> &towns();
const std::vector<QString> &insurers();
const std::vector<QString> &paymentKinds();

// Findings texts of one rubric of the delivered findings rubrics (1 chief
// complaint, 7 cold and warmth, 22 tongue, 23 pulse …).
struct TRubricTexts
{
    int rubrikID;
    std::vector<QString> texts;
};
const std::vector<TRubricTexts> &findings();
// Treatment notes by rubric position, likewise.
const std::vector<std::vector<QString>> &treatmentNotes();

const std::vector<QString> &interviewDescriptions();  // [0] is the first interview
const std::vector<QString> &treatmentDescriptions();
const std::vector<QString> &appointmentNotes();
const std::vector<QString> &practiceMeetings();      // appointments without a patient

} // namespace DemoNames
