#pragma once

// Plain data for walking the engine without any window: nested lists of texts,
// written as "[ab, [xab, []], cd]", and the two small searchers that walk them.

#include "search/Search.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

struct TestText {
    QString Text;
    // What the text's searcher shows: the 0-based start and end of the match.
    std::optional<TTextMatch> Selection;
    int Leaves = 0;
};

struct TestList;

struct TestEntry {
    std::unique_ptr<TestText> Text;
    std::unique_ptr<TestList> List;
    TSearchItem Item() const;
};

struct TestList {
    std::vector<std::unique_ptr<TestEntry>> Entries;
};

// A parsed structure that owns its lists and texts and lists the texts in
// depth-first order.
class TestTree
{
public:
    explicit TestTree(const QString &notation);

    TestList *Root() const { return FRoot.get(); }
    const std::vector<TestText *> &Texts() const { return FTexts; }
    TestText *Text(int index) const { return FTexts.at(std::size_t(index)); }
    // The list at a path of entry indexes below the root.
    TestList *ListAt(std::initializer_list<int> path) const;

    // The match on show as "text index:first-last" with 1-based characters
    // ("1:2-3"), or "" when none is shown.
    QString Shown() const;
    int IndexOf(const TestText *text) const;

private:
    std::unique_ptr<TestList> Parse(const QString &notation, int &pos);

    std::unique_ptr<TestList> FRoot;
    std::vector<TestText *> FTexts;
};

class TestListSearch : public TArraySearch
{
public:
    TestListSearch(TCustomSearchEngine *Sender, const TSearchItem &Item);

    int Count() const override { return int(FList->Entries.size()); }
    TSearchItem Target() const override { return FList; }
    TSearchItem CurrentItem() override { return FList->Entries.at(std::size_t(Bookmark()))->Item(); }

private:
    TestList *FList;
};

class TestTextSearch : public TStringSearch
{
public:
    TestTextSearch(TCustomSearchEngine *Sender, const TSearchItem &Item);

    QString SearchText() const override { return FText->Text; }
    TSearchItem Target() const override { return FText; }
    void Select() override { FText->Selection = TTextMatch{FirstMatch(), LastMatch()}; }
    void Leave() override
    {
        FText->Selection.reset();
        ++FText->Leaves;
    }

private:
    TestText *FText;
};

// A registry that walks TestList and TestText.
void RegisterTestSearchers(TSearchRegistry &registry);

// Collects the positions of a text searcher from First on (or from Last on,
// backwards) as "first-last" with 0-based starts and exclusive ends.
QStringList Positions(TStringSearch &searcher, TSearchDirection direction);
