/*
 * Checks how TSearchRegistry picks a searcher for an object. Rows tie an object class to a
 * searcher class and to a flag that the engine reports as SearchEnabled. Find returns the row of
 * the nearest registered ancestor: Qt objects are judged by their runtime class, plain structs
 * only through bases declared with TObjectClass::DeclareBase. TCustomSearchEngine answers through
 * a registry set on it. TSearchItem wraps either kind of object and casts it to a type it can
 * reach.
 */
#include "SearchTestData.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QTextBrowser>
#include <QTextEdit>

#include <gtest/gtest.h>

#include "tests/support/CaseNames.h"

namespace {

// Searchers that exist to be registered and compared as distinct classes; they inherit their
// constructors unchanged.
class FrameSearch : public TArraySearch
{
public:
    using TArraySearch::TArraySearch;
};

class TextEditSearch : public TStringSearch
{
public:
    using TStringSearch::TStringSearch;
};

class OtherTextEditSearch : public TStringSearch
{
public:
    using TStringSearch::TStringSearch;
};

struct Counter {
    int Value = 0;
};
struct Named {
    QString Name;
};
// Named is the second base, so its address differs from the object's.
struct Catalog : Counter, Named {
};
// Shares Named with Catalog but is never declared, so it is found only when handed over as a Named
// pointer.
struct Unrelated : Named {
};

class SearchRegistry : public ::testing::Test
{
protected:
    // Null when no row fits; otherwise the searcher class of the row Find chose.
    TSearchClass FoundFor(const TSearchItem &item) const
    {
        const SearchObjectRelation *row = Registry.Find(item);
        return row ? row->SearchClass : nullptr;
    }

    TSearchRegistry Registry;
};

struct LookupCase {
    const char *Widget;
    const char *ExpectedSearcher; // "" for none
};

void PrintTo(const LookupCase &c, std::ostream *os)
{
    *os << c.Widget;
}

class QObjectAncestorLookup : public SearchRegistry, public ::testing::WithParamInterface<LookupCase>
{
};

TEST_P(QObjectAncestorLookup, FindsTheRowOfTheNearestRegisteredAncestor)
{
    // Registered ancestor first: the nearer row must still win.
    Registry.RegisterSearchClass<QFrame, FrameSearch>(false);
    // The flag given here is what the engine later reports from SearchEnabled.
    Registry.RegisterSearchClass<QTextEdit, TextEditSearch>(true);

    std::unique_ptr<QWidget> widget;
    const QByteArray name = GetParam().Widget;
    if (name == "QTextEdit")
        widget = std::make_unique<QTextEdit>();
    else if (name == "QTextBrowser")
        widget = std::make_unique<QTextBrowser>();
    else if (name == "QPlainTextEdit")
        widget = std::make_unique<QPlainTextEdit>();
    else if (name == "QLabel")
        widget = std::make_unique<QLabel>();
    else
        widget = std::make_unique<QWidget>();

    const TSearchClass found = FoundFor(widget.get());
    const QString expected = QString::fromLatin1(GetParam().ExpectedSearcher);
    // Keeps only what follows the last colon of the searcher's name, so any scope prefix drops
    // out. No row gives an empty string, matching the "" rows.
    EXPECT_EQ(found ? found->Name.section(u':', -1) : QString(), expected);
}

// QTextBrowser inherits QTextEdit and takes its row; QPlainTextEdit and QLabel reach only QFrame;
// a bare QWidget is below both.
INSTANTIATE_TEST_SUITE_P(Widgets, QObjectAncestorLookup,
                         ::testing::Values(LookupCase{"QTextEdit", "TextEditSearch"},
                                           LookupCase{"QTextBrowser", "TextEditSearch"},
                                           LookupCase{"QPlainTextEdit", "FrameSearch"},
                                           LookupCase{"QLabel", "FrameSearch"}, LookupCase{"QWidget", ""}), KeloTest::PrintedName());

TEST_F(SearchRegistry, OfTwoRowsForOneClassTheFirstRegisteredWins)
{
    Registry.RegisterSearchClass<QTextEdit, TextEditSearch>(true);
    Registry.RegisterSearchClass<QTextEdit, OtherTextEditSearch>(false);
    QTextEdit edit;
    EXPECT_EQ(FoundFor(&edit), SearchClassOf<TextEditSearch>());
    // Both rows are kept; the second is never chosen for a QTextEdit.
    EXPECT_EQ(Registry.Relations().size(), 2);
}

TEST_F(SearchRegistry, ANearerRowRegisteredLaterReplacesAnEarlierAnswer)
{
    Registry.RegisterSearchClass<QFrame, FrameSearch>(false);
    QTextBrowser browser;
    EXPECT_EQ(FoundFor(&browser), SearchClassOf<FrameSearch>());
    Registry.RegisterSearchClass<QTextEdit, TextEditSearch>(true);
    // An earlier answer does not stick: the nearer QTextEdit row, once registered, replaces the
    // QFrame answer.
    EXPECT_EQ(FoundFor(&browser), SearchClassOf<TextEditSearch>());
}

TEST_F(SearchRegistry, PlainClassesAreFoundThroughTheirDeclaredBases)
{
    Registry.RegisterSearchClass<Named, TextEditSearch>(true);
    Catalog catalog;
    Unrelated unrelated;
    // Before the declaration, the C++ base alone does not count.
    EXPECT_EQ(FoundFor(&catalog), nullptr);
    TObjectClass::DeclareBase<Catalog, Named>();
    EXPECT_EQ(FoundFor(&catalog), SearchClassOf<TextEditSearch>());
    EXPECT_EQ(FoundFor(&unrelated), nullptr);
    // The same object passed as a Named pointer is seen as Named and found.
    EXPECT_EQ(FoundFor(static_cast<Named *>(&unrelated)), SearchClassOf<TextEditSearch>());
}

TEST_F(SearchRegistry, EngineAnswersSearcherClassAndOfferingOfTheFirstFittingRow)
{
    Registry.RegisterSearchClass<QFrame, FrameSearch>(false);
    Registry.RegisterSearchClass<QTextEdit, TextEditSearch>(true);
    TCustomSearchEngine engine;
    engine.SetRegistry(&Registry);
    QLabel label;
    QTextBrowser browser;
    QWidget plain;
    EXPECT_EQ(engine.SearchClass(&label), SearchClassOf<FrameSearch>());
    // QLabel's row was registered with false, so a searcher class is found but search is not
    // offered.
    EXPECT_FALSE(engine.SearchEnabled(&label));
    EXPECT_TRUE(engine.SearchEnabled(&browser));
    EXPECT_EQ(engine.SearchClass(&plain), nullptr);
    EXPECT_FALSE(engine.SearchEnabled(&plain));
}

// As adjusts the pointer to the Named part, which lies after Counter, so it differs from &catalog.
// Counter is a real base yet gives null, because only declared bases count.
TEST(SearchItem, PlainObjectIsReachedAsADeclaredBaseAtTheBaseAddress)
{
    TObjectClass::DeclareBase<Catalog, Named>();
    Catalog catalog;
    catalog.Name = QStringLiteral("Punkte");
    const TSearchItem item(&catalog);
    ASSERT_NE(item.As<Named>(), nullptr);
    EXPECT_EQ(item.As<Named>(), static_cast<Named *>(&catalog));
    EXPECT_EQ(item.As<Named>()->Name, QStringLiteral("Punkte"));
    EXPECT_EQ(item.As<Counter>(), nullptr) << "Counter was never declared a base";
    EXPECT_EQ(item.As<Unrelated>(), nullptr);
    EXPECT_EQ(item.As<QObject>(), nullptr);
}

// An item made from a plain QObject pointer still reports its runtime class and casts down to
// QTextEdit; an item of null converts to false.
TEST(SearchItem, QObjectIsKnownByItsDynamicClass)
{
    QTextBrowser browser;
    const TSearchItem item(static_cast<QObject *>(&browser));
    EXPECT_EQ(item.ClassName(), QStringLiteral("QTextBrowser"));
    EXPECT_EQ(item.As<QTextEdit>(), &browser);
    EXPECT_EQ(item.As<QLabel>(), nullptr);
    EXPECT_EQ(item.AsWidget(), &browser);
    EXPECT_EQ(item, TSearchItem(&browser));
    EXPECT_TRUE(item.ObjectClass().InheritsFrom(TObjectClass::Of<QFrame>()));
    EXPECT_FALSE(TSearchItem(nullptr));
}

} // namespace
