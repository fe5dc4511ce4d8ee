/*
 * Answers IPatientImageFacts from the database with two TADOQuery objects. The constructor builds
 * both against the given connection, and every call reuses them. Each call closes the query, sets
 * its parameters, opens it, reads one value and closes it again, so no result set stays open
 * between calls.
 */
#include "core/PatientImageFacts.h"

#include "core/ADOConnection.h"
#include "core/ADOQuery.h"
#include "core/Field.h"

TDatabasePatientImageFacts::TDatabasePatientImageFacts(TADOConnection *connection)
    : FAnzahlAbrechnungen(std::make_unique<TADOQuery>(connection)),
      FPatientGeschlecht(std::make_unique<TADOQuery>(connection))
{
    FAnzahlAbrechnungen->SetSQL(
        "SELECT Count(Rechnungspositionen.PositionsID) AS AnzahlAbrechnungen FROM Rechnungspositionen "
        "WHERE Rechnungspositionen.BefragungsID=:BefragungsID OR Rechnungspositionen.BehandlungsID=:BehandlungsID "
        "OR Rechnungspositionen.EinzelterminID=:EinzelterminID OR Rechnungspositionen.PatientenID=:PatientenID");
    FPatientGeschlecht->SetSQL(
        "SELECT Patienten.Geschlecht FROM Patienten WHERE Patienten.PatientenID=:PatientenID");
}

TDatabasePatientImageFacts::~TDatabasePatientImageFacts() = default;

int TDatabasePatientImageFacts::References(int id, int idTyp) const
{
    // One key column per kind; the others stay Null so the OR matches only it.
    static const char *const keyColumns[] = {"BefragungsID", "BehandlungsID", "EinzelterminID", "PatientenID"};
    // A kind outside 1 to 4 answers 0 without touching the database.
    if (idTyp < 1 || idTyp > 4)
        return 0;
    TADOQuery &query = *FAnzahlAbrechnungen;
    query.Close();
    // Clearing sets all four parameters to Null, and a comparison with Null is never true. For
    // example, idTyp 3 leaves only EinzelterminID = id able to match.
    query.Parameters().ClearValues();
    query.Parameters().SetValues(keyColumns[idTyp - 1], id);
    query.Open();
    // Count(...) yields one row, 0 when nothing matches. The Eof check covers a result with no row
    // at all.
    const int count = query.Eof() ? 0 : query.FieldByName("AnzahlAbrechnungen")->AsInteger();
    query.Close();
    return count;
}

std::optional<int> TDatabasePatientImageFacts::PatientGeschlecht(int patientenId) const
{
    TADOQuery &query = *FPatientGeschlecht;
    query.Close();
    query.Parameters().SetValues("PatientenID", patientenId);
    query.Open();
    std::optional<int> result;
    if (!query.Eof()) {
        const TField *field = query.FieldByName("Geschlecht");
        // A stored Null leaves the optional empty, the same as an unknown patient.
        if (!field->IsNull())
            result = field->AsInteger();
    }
    query.Close();
    return result;
}
