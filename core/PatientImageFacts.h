#pragma once

#include <memory>
#include <optional>

class TADOConnection;
class TADOQuery;

// What the patient icon rule asks of the practice data: how many billing
// items point at an object, and a patient's recorded sex.
class IPatientImageFacts
{
public:
    virtual ~IPatientImageFacts() = default;
    // Billing items linked to the object `id` of kind `idTyp` (1 questionnaire,
    // 2 treatment, 3 appointment, 4 patient).
    virtual int References(int id, int idTyp) const = 0;
    // `Patienten.Geschlecht` of the patient; empty for Null or no such patient.
    virtual std::optional<int> PatientGeschlecht(int patientenId) const = 0;
};

// The facts read from the practice database with the data module's queries
// "selAnzahlAbrechnungen" and "selPatientGeschlecht".
class TDatabasePatientImageFacts : public IPatientImageFacts
{
public:
    explicit TDatabasePatientImageFacts(TADOConnection *connection);
    ~TDatabasePatientImageFacts() override;

    int References(int id, int idTyp) const override;
    std::optional<int> PatientGeschlecht(int patientenId) const override;

private:
    std::unique_ptr<TADOQuery> FAnzahlAbrechnungen;
    std::unique_ptr<TADOQuery> FPatientGeschlecht;
};
