#pragma once

#include <QString>

#include <map>
#include <vector>

// What must hold for a practice's databases whatever a user did in the
// program, checked on the files in a data folder (KeloData.db, KeloPicture.db
// and every KeloLng.db below it), which are opened read-only:
//
//   - every file passes PRAGMA integrity_check;
//   - no orphaned rows: a child row whose reference (Null and 0 mean "none")
//     names a parent row that does not exist, for each reference column of
//     the schema (References(), taken from core/KeloSchema.cpp, plus the
//     calendar import's own table), except where the program keeps the child
//     on purpose (an invoice outlives its deleted patient);
//   - every invoice's stored Betrag and MwSt are the sums of its items by the
//     one money rule (billing/rules/Rechnungssummen.h), to the cent (an empty
//     sum counts as 0, as every reader of it takes it);
//   - no billing item belongs to two invoices: an item stands on one invoice
//     by its RechnungsID, so it may not leave an invoice that still exists
//     for another one (the first invoice went out with it), and the negated
//     copy on a cancellation is linked to nothing, or the cancelled service
//     would count as billed twice.
//
//   TPracticeInvariants check(dataFolder);
//   check.Begin();                                   // before the run
//   ... the program works on the files ...
//   for (const TInvariantViolation &v : check.NewViolations()) ...
//
// The comparison with the start keeps a practice's old damage (a copied
// practice, a delivered catalog row without parent) from counting against the
// run; Baseline() lists it.
struct TInvariantViolation
{
    QString Rule;  // "Integrität", "Verwaiste Zeile", "Rechnungssumme", "Position auf zwei Rechnungen"
    QString Key;   // the same damage gives the same key in every check
    QString Text;  // German, for the report
};

// One reference column: Child.Column names a row of Parent by ParentColumn.
struct TReference
{
    enum TFile { Daten, Sprache, Bilder };
    TFile ChildFile;
    const char *Child;
    const char *Column;
    TFile ParentFile;
    const char *Parent;
    const char *ParentColumn;
    // Why the child row may outlive its parent by the program's own rule;
    // such a relation is not checked.
    const char *Outlives = nullptr;
};

class TPracticeInvariants
{
public:
    explicit TPracticeInvariants(const QString &DataFolder);

    void Begin();
    const std::vector<TInvariantViolation> &Baseline() const { return FBaseline; }
    // The violations now that were not there at Begin().
    std::vector<TInvariantViolation> NewViolations() const;

    // Every violation now; ItemsBefore (PositionsID → RechnungsID of the items
    // on an invoice at an earlier time) for the rule of the two invoices.
    static std::vector<TInvariantViolation> Check(const QString &DataFolder, const std::map<int, int> *ItemsBefore);
    // PositionsID → RechnungsID of every item on an invoice.
    static std::map<int, int> ItemsOnInvoices(const QString &DataFolder);

    // The parent/child relations of the practice's files.
    static const std::vector<TReference> &References();
    // The columns of the schema whose name ends in "ID" that name no other
    // row (the language number of the identification row).
    static const std::vector<QString> &NoReferences();

private:
    QString FDataFolder;
    std::vector<TInvariantViolation> FBaseline;
    std::map<int, int> FItemsBefore;
};
