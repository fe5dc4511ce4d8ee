#pragma once

#include <map>
#include <vector>

class TADOConnection;

// Symptoms the catalog has merged into another entry keep their old key in
// the table Symptomzusammenfuehrungen (old key → kept key). A selection
// stored before the merge (Befragungen.SymptomIDList) still names the old
// key; every reader passes it through Resolve, so the interview shows, ranks
// and prints the kept entry instead of losing the symptom.
//
//   const TMergedSymptoms Merged = TMergedSymptoms::Load(Praxis());
//   std::vector<int> IDs = Merged.Resolve(ParseCatalogIDList(Field.Value()));
class TMergedSymptoms
{
public:
    TMergedSymptoms() = default;
    explicit TMergedSymptoms(std::map<int, int> KeptOf) : FKeptOf(std::move(KeptOf)) {}

    // Reads the table; a data file without it (written before the first
    // merge) or no open connection gives none.
    static TMergedSymptoms Load(TADOConnection *Connection);

    // The IDs in their stored order with every old key replaced by the kept
    // one; an ID named twice after the replacement is kept once, at its
    // first place.
    std::vector<int> Resolve(const std::vector<int> &IDs) const;

    bool Empty() const { return FKeptOf.empty(); }

private:
    std::map<int, int> FKeptOf;
};
