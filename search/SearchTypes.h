#pragma once

// The enumerations and event types every part of the search subsystem shares.

#include "search/SearchItem.h"

#include <functional>

// What a text must have in common with the pattern to be a match.
enum TSearchCondition { scLike, scEqual, scStartingWith };

enum TSearchDirection { sdAscending, sdDescending };

// Who answers the wrap-around question: the engine's own confirmation, or the
// owner through OnSearchAgain.
enum TSearchMode { smAutomatic, smManual };

// Kept for the callers (search dialog); the engine itself does not look at them.
// The scope type has its own name: TSearchRegion is the search dialog's region class.
enum TSearchRegionScope { srInLevel, srAllLevels };
enum TSearchStart { ssBegin, ssPosition };

enum TSearchState { stInitial, stSearch, stEof, stSelect, stInterrupt };

enum TScrollAction { saFirst, saPrior, saNext, saLast };

// Sender is the object the moving searcher walks.
using TBeforeScrollEvent = std::function<void(const TSearchItem &Sender, TScrollAction Action)>;
// Sender is the object the walk is about to enter; Skip starts false.
using TCanSearchEvent = std::function<void(const TSearchItem &Sender, bool &Skip)>;
// Raised in smManual instead of the wrap-around question; Continue starts false.
using TSearchAgainEvent = std::function<void(const TSearchItem &Sender, bool &Continue)>;
using TSearchNotifyEvent = std::function<void(const TSearchItem &Sender)>;
