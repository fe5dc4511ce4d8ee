#pragma once

#include <QString>

// The ranking of diagnoses counts how many chosen symptoms point to each TCM
// term, so a term with few symptom links can never come out on top, and an
// organ pattern with no more links than the generic pattern beside it loses
// to that one. The delivered catalog therefore keeps minimums: every
// selectable term has at least `TermLinks` symptoms, a term below one of the
// organ groups at least `OrganPatternLinks`, every selectable symptom at
// least `SymptomLinks` terms and the symptoms together `AverageLinks` terms
// on average. The first gap is refused with the line that defines the term or
// the symptom.
class TSymptomLinkCheck
{
public:
    static constexpr int TermLinks = 5;
    static constexpr int OrganPatternLinks = 8;
    static constexpr int SymptomLinks = 1;
    static constexpr double AverageLinks = 4.0;

    explicit TSymptomLinkCheck(const QString &dataDir) : FDataDir(dataDir) {}

    void run() const;  // throws EDataBuildError

private:
    QString FDataDir;
};
