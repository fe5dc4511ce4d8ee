#pragma once

#include "billing/rules/Gebuehren.h"

#include <QString>
#include <map>
#include <vector>

class TADOConnection;

// The reference data a demo practice is made from, read once from the
// delivered databases: the symptoms, TCM terms with their symptoms and
// proposed points, the acupuncture points, the rubrics of findings and
// treatment notes and the cost types with the VAT rate of their category.
//
//   TDemoCatalog catalog = TDemoCatalog::read(data, lng);   // throws EDemoDataError
class TDemoCatalog
{
public:
    struct TCostType
    {
        int kostenartengliederungsID = 0;
        QString kostenartTyp;  // "1010": questionnaire, treatment, appointment, patient
        QString verweis;
        QString beschreibung;
        QString einheit;
        double faktor = 1;
        double betrag = 0;
        double mwSt = 0;
        TFaktorspalte spalte = TFaktorspalte::Faktor;  // what the category's factor column holds
    };
    struct TPattern  // a TCM term the demo patients suffer from
    {
        int termID = 0;
        std::vector<int> symptoms;
        std::vector<int> points;
    };
    // Kinds of billed object, in the order of the positions of KostenartTyp.
    enum TBilledKind { Questionnaire = 0, Treatment = 1, Appointment = 2, Patient = 3 };

    static TDemoCatalog read(TADOConnection &data, TADOConnection &lng);

    const std::vector<int> &symptoms() const { return FSymptoms; }
    const std::vector<int> &points() const { return FPoints; }
    const std::vector<TPattern> &patterns() const { return FPatterns; }
    const std::vector<int> &findingRubrics() const { return FFindingRubrics; }
    const std::vector<int> &treatmentRubrics() const { return FTreatmentRubrics; }
    // The cost types that apply to a kind of billed object.
    const std::vector<TCostType> &costTypes(TBilledKind kind) const { return FCostTypes[kind]; }

private:
    void check() const;

    std::vector<int> FSymptoms;
    std::vector<int> FPoints;
    std::vector<TPattern> FPatterns;
    std::vector<int> FFindingRubrics;
    std::vector<int> FTreatmentRubrics;
    std::vector<TCostType> FCostTypes[4];
};
