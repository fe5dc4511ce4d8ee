/*
 * Keeps the program-wide table of which searcher class serves which object class, and answers a
 * lookup by walking from a class up through its ancestors until one of them has a row. Each answer
 * is cached per class, misses included. The cache is dropped whenever a row is added, when the
 * table is cleared, and when the class hierarchy's generation number changes.
 */
#include "search/SearchRegistry.h"

TSearchRegistry &TSearchRegistry::Global()
{
    static TSearchRegistry registry;
    return registry;
}

void TSearchRegistry::RegisterSearchClass(const TObjectClass &ObjectClass, TSearchClass SearchClass, bool Enabled)
{
    if (!ObjectClass.IsValid() || SearchClass == nullptr)
        return;
    FRelations.append(SearchObjectRelation{ObjectClass, SearchClass, Enabled});
    // Appending may move the rows, and a new row may be nearer for a class.
    FLookupCache.clear();
}

void TSearchRegistry::Clear()
{
    FRelations.clear();
    FLookupCache.clear();
}

const SearchObjectRelation *TSearchRegistry::Find(const TObjectClass &ObjectClass) const
{
    if (!ObjectClass.IsValid())
        return nullptr;
    // A new hierarchy generation may have given a class another parent, so every cached answer is
    // dropped before this lookup.
    if (FCacheGeneration != TObjectClass::HierarchyGeneration()) {
        FLookupCache.clear();
        FCacheGeneration = TObjectClass::HierarchyGeneration();
    }
    const auto cached = FLookupCache.find(ObjectClass);
    if (cached != FLookupCache.end())
        return cached->second;
    const SearchObjectRelation *row = FindUncached(ObjectClass);
    FLookupCache.emplace(ObjectClass, row);
    return row;
}

const SearchObjectRelation *TSearchRegistry::FindUncached(const TObjectClass &ObjectClass) const
{
    for (TObjectClass cls = ObjectClass; cls.IsValid(); cls = cls.Parent()) {
        for (const SearchObjectRelation &row : FRelations) {
            if (row.ObjectClass == cls)
                return &row;
        }
    }
    return nullptr;
}

void RegisterSearchClass(const TObjectClass &ObjectClass, TSearchClass SearchClass, bool Enabled)
{
    TSearchRegistry::Global().RegisterSearchClass(ObjectClass, SearchClass, Enabled);
}
