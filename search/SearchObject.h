#pragma once

// The searcher protocol: a searcher steps through the positions of one object.
// A position either leads to a sub-object (CurrentItem), which the engine walks
// with a searcher of its own, or is itself a candidate match.

#include "search/SearchItem.h"
#include "search/SearchPattern.h"

#include <QString>

#include <memory>

class TCustomSearchEngine;

class TSearchObject
{
public:
    // Item is the object to walk; descendants keep it and check its class.
    TSearchObject(TCustomSearchEngine *Sender, const TSearchItem &Item);
    virtual ~TSearchObject();

    TSearchObject(const TSearchObject &) = delete;
    TSearchObject &operator=(const TSearchObject &) = delete;

    // The positions. The base raises the missing-call error for each of them.
    virtual bool Bof() const;
    virtual void First();
    virtual void Prior();
    virtual void Next();
    virtual void Last();
    virtual bool Eof() const;
    // The object this searcher walks.
    virtual TSearchItem Target() const;

    // Called once after creation, before the engine moves to the first position.
    virtual void Initialize() {}
    // The sub-object at the current position, or none when the position itself
    // is a candidate match.
    virtual TSearchItem CurrentItem() { return {}; }
    // Shows the current match (selects a text, a node, an item).
    virtual void Select() {}
    // Undoes what Select showed, when the search leaves this searcher or starts anew.
    virtual void Leave() {}

    TCustomSearchEngine *SearchEngine() const { return FSearchEngine; }
    // The container registered for the walked control, or none.
    const TSearchItem &Container() const { return FContainer; }
    void SetContainer(const TSearchItem &container) { FContainer = container; }

    // The searcher's own class name, for messages.
    QString ClassName() const;

private:
    TCustomSearchEngine *FSearchEngine;
    TSearchItem FContainer;
};

// A reference to a searcher class: its name and how to create one.
struct TSearchClassInfo {
    QString Name;
    std::unique_ptr<TSearchObject> (*Create)(TCustomSearchEngine *Sender, const TSearchItem &Item);
};
using TSearchClass = const TSearchClassInfo *;

template <class TSearcher>
TSearchClass SearchClassOf()
{
    static_assert(std::is_base_of_v<TSearchObject, TSearcher>, "a searcher class descends from TSearchObject");
    static const TSearchClassInfo info{
        DemangledTypeName(typeid(TSearcher)),
        [](TCustomSearchEngine *sender, const TSearchItem &item) -> std::unique_ptr<TSearchObject> {
            return std::make_unique<TSearcher>(sender, item);
        }};
    return &info;
}

// Searches one text: the positions are the matches of the engine's pattern.
// Bookmark is the 1-based start of the current match (0 before the text,
// length + 1 past it); FirstMatch and LastMatch are its 0-based start and end
// (exclusive), so a descendant selects start FirstMatch, length
// LastMatch - FirstMatch.
class TStringSearch : public TSearchObject
{
public:
    using TSearchObject::TSearchObject;

    bool Bof() const override { return FPlace == TPlace::BeforeText; }
    void First() override;
    void Prior() override;
    void Next() override;
    void Last() override;
    bool Eof() const override { return FPlace == TPlace::PastText; }

    // The text to search; each descendant supplies it.
    virtual QString SearchText() const;

    int Bookmark() const { return FBookMark; }
    // Places the searcher at a 1-based text position; Next continues after it.
    void SetBookmark(int bookmark);
    int FirstMatch() const { return FFirstMatch; }
    int LastMatch() const { return FLastMatch; }

private:
    // Kept apart from the bookmark: an empty match at the very end of a text
    // (an empty pattern) has the bookmark length + 1 and still is a match.
    enum class TPlace { BeforeText, AtPosition, PastText };

    const TSearchPatternMatcher &Matcher() const;
    void MoveBeforeText();
    void MovePastText(int length);
    void MoveTo(const TTextMatch &match);

    int FBookMark = 0;
    int FFirstMatch = 0;
    int FLastMatch = 0;
    TPlace FPlace = TPlace::BeforeText;
};

// Walks an indexed collection: positions 0 to Count() - 1; descendants answer
// the element at Bookmark as CurrentItem.
class TArraySearch : public TSearchObject
{
public:
    using TSearchObject::TSearchObject;

    bool Bof() const override { return FBookMark < 0; }
    void First() override { FBookMark = 0; }
    void Prior() override { --FBookMark; }
    void Next() override { ++FBookMark; }
    void Last() override { FBookMark = Count() - 1; }
    bool Eof() const override { return FBookMark > Count() - 1; }

    // The number of positions; each descendant supplies it.
    virtual int Count() const;

    int Bookmark() const { return FBookMark; }
    void SetBookmark(int bookmark) { FBookMark = bookmark; }

private:
    int FBookMark = 0;
};
