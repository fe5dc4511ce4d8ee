#pragma once

// What every control searcher needs: the class check at creation, and a
// stand-in for a control that went away while the walk let events run.

#include "search/SearchError.h"
#include "search/SearchItem.h"

class TSearchObject;

// The object Item as a T; the unknown-class error when it is none of that class.
template <class T>
T *SearchedObject(const TSearchObject *Searcher, const TSearchItem &Item)
{
    T *Object = Item.As<T>();
    if (!Object)
        throw ESearchError::CreateUnknownClass(Searcher, Item);
    return Object;
}

// A position whose control no longer exists. No searcher walks it, so the
// engine passes over it instead of taking the empty position for a match.
TSearchItem GoneControl();
