#pragma once

// Which searcher class walks which kind of object. The searcher units append
// their rows at start-up; the engine looks an object's class up by its nearest
// registered ancestor.

#include "search/SearchObject.h"

#include <QList>

#include <unordered_map>

struct SearchObjectRelation {
    TObjectClass ObjectClass;
    TSearchClass SearchClass = nullptr;
    // Whether the search dialog offers objects of this class as search fields.
    bool Enabled = false;
};

class TSearchRegistry
{
public:
    // The program's registry, filled by the searcher units at start-up.
    static TSearchRegistry &Global();

    void RegisterSearchClass(const TObjectClass &ObjectClass, TSearchClass SearchClass, bool Enabled);
    template <class TObject, class TSearcher>
    void RegisterSearchClass(bool Enabled)
    {
        RegisterSearchClass(TObjectClass::Of<TObject>(), SearchClassOf<TSearcher>(), Enabled);
    }

    // The row for the class itself or, failing that, for its nearest ancestor
    // with a row; of several rows for one class the first registered. None
    // when no class of the chain has a row.
    const SearchObjectRelation *Find(const TObjectClass &ObjectClass) const;
    const SearchObjectRelation *Find(const TSearchItem &Item) const { return Find(Item.ObjectClass()); }

    const QList<SearchObjectRelation> &Relations() const { return FRelations; }
    void Clear();

private:
    const SearchObjectRelation *FindUncached(const TObjectClass &ObjectClass) const;

    QList<SearchObjectRelation> FRelations;
    // The walk asks for the same few classes over and over.
    mutable std::unordered_map<TObjectClass, const SearchObjectRelation *> FLookupCache;
    mutable unsigned FCacheGeneration = 0;
};

// Appends a row to the program's registry.
void RegisterSearchClass(const TObjectClass &ObjectClass, TSearchClass SearchClass, bool Enabled);
template <class TObject, class TSearcher>
void RegisterSearchClass(bool Enabled)
{
    TSearchRegistry::Global().RegisterSearchClass<TObject, TSearcher>(Enabled);
}
