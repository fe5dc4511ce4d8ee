/*
 * Loads the table that maps each merged symptom's old key to its kept key, and rewrites stored
 * symptom ID lists through that map. Load returns an empty map when the connection is missing or
 * closed, or when the query throws. Resolve keeps the stored order and drops repeats.
 */
#include "knowledge/MergedSymptoms.h"

#include "core/ADOConnection.h"
#include "core/ADOQuery.h"
#include "core/DatabaseError.h"

#include <algorithm>

TMergedSymptoms TMergedSymptoms::Load(TADOConnection *Connection)
{
    std::map<int, int> KeptOf;
    if (!Connection || !Connection->Connected())
        return {};
    try {
        TADOQuery Q(Connection);
        Q.SetSQL(QStringLiteral("SELECT AlteSymptomID, SymptomgliederungsID FROM Symptomzusammenfuehrungen"));
        Q.Open();
        for (Q.First(); !Q.Eof(); Q.Next())
            KeptOf[Q.Fields(0)->AsInteger()] = Q.Fields(1)->AsInteger();
    } catch (const EDatabaseError &) {
        // A practice file from before the first merge has no such table,
        // and nothing to map either.
        return {};
    }
    return TMergedSymptoms(std::move(KeptOf));
}

std::vector<int> TMergedSymptoms::Resolve(const std::vector<int> &IDs) const
{
    std::vector<int> Result;
    Result.reserve(IDs.size());
    for (int ID : IDs) {
        const auto Kept = FKeptOf.find(ID);
        const int Now = Kept == FKeptOf.end() ? ID : Kept->second;
        // The result is searched linearly. For example, IDs 4 and 7, with 4 merged into 7, give
        // only 7, at the place where 4 stood.
        if (std::find(Result.begin(), Result.end(), Now) == Result.end())
            Result.push_back(Now);
    }
    return Result;
}
