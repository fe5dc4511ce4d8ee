#pragma once

// The search subsystem: an engine that walks registered searchers over the
// objects of a window and shows the matches of a wildcard pattern.
//
//   SearchTypes.h         enumerations and event types
//   SearchItem.h          TSearchItem / TObjectClass: any walked object and its class
//   SearchPattern.h       wildcard matching ("*", "?", a-z without case)
//   SearchObject.h        the searcher protocol TSearchObject, TStringSearch, TArraySearch
//   SearchRegistry.h      SearchObjectRelation rows: object class -> searcher class
//   SearchEngine.h        TCustomSearchEngine, TSearchEngine
//   SearchConfirmation.h  the replaceable wrap-around question
//   SearchError.h         ESearchError

#include "search/SearchConfirmation.h"
#include "search/SearchEngine.h"
#include "search/SearchError.h"
#include "search/SearchItem.h"
#include "search/SearchObject.h"
#include "search/SearchPattern.h"
#include "search/SearchRegistry.h"
#include "search/SearchTypes.h"
