/*
 * Builds the plain test structures and their searchers. TestTree parses bracket notation
 * recursively and owns every list and text. It also keeps a flat list of the texts in the order
 * they are parsed, which is the numbering IndexOf and Shown use. TestListSearch and TestTextSearch
 * each read one TestList or TestText and throw for any other item. Positions drives a text
 * searcher from one end to the other and records every match it stops on.
 */
#include "SearchTestData.h"

#include <stdexcept>

TSearchItem TestEntry::Item() const
{
    // An entry that holds neither gives an item for a null list.
    return Text ? TSearchItem(Text.get()) : TSearchItem(List.get());
}

TestTree::TestTree(const QString &notation)
{
    int pos = 0;
    // pos is passed by reference through the recursive calls, so each outer list resumes where its
    // inner list stopped.
    FRoot = Parse(notation.trimmed(), pos);
}

std::unique_ptr<TestList> TestTree::Parse(const QString &notation, int &pos)
{
    if (notation.at(pos) != u'[')
        throw std::invalid_argument("a list starts with [");
    ++pos;
    auto list = std::make_unique<TestList>();
    QString word;
    auto endText = [&] {
        if (!word.trimmed().isEmpty()) {
            auto entry = std::make_unique<TestEntry>();
            QString text = word.trimmed();
            entry->Text = std::make_unique<TestText>();
            // A quoted pair stands for the empty text, since a blank word adds no entry at all:
            // "[a, , b]" holds only a and b.
            entry->Text->Text = text == QStringLiteral("\"\"") ? QString() : text;
            FTexts.push_back(entry->Text.get());
            list->Entries.push_back(std::move(entry));
        }
        word.clear();
    };
    while (pos < notation.size()) {
        const QChar c = notation.at(pos);
        if (c == u'[') {
            auto entry = std::make_unique<TestEntry>();
            // The inner call consumes its own brackets, so pos is not advanced here.
            entry->List = Parse(notation, pos);
            list->Entries.push_back(std::move(entry));
            continue;
        }
        ++pos;
        if (c == u']') {
            endText();
            return list;
        }
        if (c == u',')
            endText();
        else
            word += c;
    }
    // Running out of notation before the closing bracket, as in "[a, [b]", is rejected.
    throw std::invalid_argument("a list ends with ]");
}

TestList *TestTree::ListAt(std::initializer_list<int> path) const
{
    TestList *list = FRoot.get();
    for (int index : path)
        list = list->Entries.at(std::size_t(index))->List.get();
    return list;
}

int TestTree::IndexOf(const TestText *text) const
{
    for (std::size_t i = 0; i < FTexts.size(); ++i) {
        if (FTexts[i] == text)
            return int(i);
    }
    return -1;
}

QString TestTree::Shown() const
{
    QStringList shown;
    for (std::size_t i = 0; i < FTexts.size(); ++i) {
        if (const auto &selection = FTexts[i]->Selection)
            shown << QStringLiteral("%1:%2-%3").arg(i).arg(selection->First + 1).arg(selection->Last);
    }
    return shown.join(u' ');
}

TestListSearch::TestListSearch(TCustomSearchEngine *Sender, const TSearchItem &Item)
    : TArraySearch(Sender, Item)
    , FList(Item.As<TestList>())
{
    // The item is not a TestList, so there is nothing to walk.
    if (!FList)
        throw ESearchError::CreateUnknownClass(this, Item);
}

TestTextSearch::TestTextSearch(TCustomSearchEngine *Sender, const TSearchItem &Item)
    : TStringSearch(Sender, Item)
    , FText(Item.As<TestText>())
{
    if (!FText)
        throw ESearchError::CreateUnknownClass(this, Item);
}

void RegisterTestSearchers(TSearchRegistry &registry)
{
    registry.RegisterSearchClass<TestList, TestListSearch>(true);
    registry.RegisterSearchClass<TestText, TestTextSearch>(true);
}

QStringList Positions(TStringSearch &searcher, TSearchDirection direction)
{
    QStringList positions;
    const bool forward = direction == sdAscending;
    // Eof ends a forward walk and Bof a backward one; each step records the current match before
    // moving on.
    forward ? searcher.First() : searcher.Last();
    // A bound keeps a faulty matcher from looping for ever.
    for (int guard = 0; guard < 1000 && !(forward ? searcher.Eof() : searcher.Bof()); ++guard) {
        positions << QStringLiteral("%1-%2").arg(searcher.FirstMatch()).arg(searcher.LastMatch());
        forward ? searcher.Next() : searcher.Prior();
    }
    return positions;
}
