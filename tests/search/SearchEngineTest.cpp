/*
 * Exercises the search engine over nested test lists and texts written in a bracket notation,
 * where each Search call shows at most one match. A fixture template builds the engine type it is
 * given. It counts OnSelectObject calls to tell whether a call showed a match, and it answers each
 * wrap-around question from the Answers queue. Parameterised suites cover the depth-first walk in
 * both directions, going round at most once per request, automatic and manual wrapping, and a page
 * whose tree control makes the page be searched again for every node. Further tests check states,
 * scroll events, invalidation, interruption through posted input, and an error thrown by a
 * searcher.
 */
#include "SearchTestData.h"

#include "core/MessageDialog.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QTimer>

#include <gtest/gtest.h>

#include "tests/support/CaseNames.h"

using namespace std::chrono_literals;

namespace {

// The end and beginning questions the engine is expected to ask, compared word for word.
const QString MessageEOF = QStringLiteral("Das Ende der Suche ist erreicht. Vom Anfang an weitersuchen?");
const QString MessageBOF = QStringLiteral("Der Anfang der Suche ist erreicht. Vom Ende an weitersuchen?");

// An engine over the test lists, with the wrap-around question answered from
// a queue (no answer left: "Nein").
template <class TEngine>
class EngineFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterTestSearchers(Registry);
        // Built from the template parameter so that PageEngine can take the plain engine's place
        // while sharing this SetUp.
        Engine = std::make_unique<TEngine>();
        Engine->SetRegistry(&Registry);
        Engine->SetInputPollInterval(0ms);
        Engine->SetSearchPattern(QStringLiteral("ab"));
        // Each shown match calls OnSelectObject once, and SearchOnce relies on this count.
        Engine->SetOnSelectObject([this](const TSearchItem &) { ++Selections; });
        PreviousConfirmation = SetSearchConfirmation([this](const QString &text) {
            Questions << text;
            // An empty queue answers no, so tests that set no Answers never wrap.
            return !Answers.isEmpty() && Answers.takeFirst();
        });
    }

    void TearDown() override { SetSearchConfirmation(PreviousConfirmation); }

    // The match one Search shows, or "" when it shows none.
    QString SearchOnce(TestTree &tree)
    {
        // The change in Selections, not tree.Shown() alone, decides whether this call showed a
        // match.
        const int before = Selections;
        Engine->Search(tree.Root());
        return Selections > before ? tree.Shown() : QString();
    }

    // Searches again and again until a Search shows nothing.
    QStringList SearchAll(TestTree &tree)
    {
        QStringList shown;
        // The guard ends the loop after 50 matches in case searching keeps showing matches without
        // end.
        for (int guard = 0; guard < 50; ++guard) {
            const QString match = SearchOnce(tree);
            if (match.isEmpty())
                break;
            shown << match;
        }
        return shown;
    }

    TSearchRegistry Registry;
    std::unique_ptr<TEngine> Engine;
    QStringList Questions;
    QList<bool> Answers;
    int Selections = 0;
    TSearchConfirmation PreviousConfirmation;
};

using SearchEngine = EngineFixture<TCustomSearchEngine>;

// --- walks -------------------------------------------------------------------

struct WalkCase {
    TSearchDirection Direction;
    QStringList Expected;
    QString Question;
};

// Prints the direction as the readable form of the parameter.
void PrintTo(const WalkCase &c, std::ostream *os)
{
    *os << (c.Direction == sdAscending ? "ascending" : "descending");
}

class SearchEngineWalk : public EngineFixture<TCustomSearchEngine>, public ::testing::WithParamInterface<WalkCase>
{
};

TEST_P(SearchEngineWalk, VisitsEveryMatchOfANestedStructureDepthFirstThenAsks)
{
    // Texts count depth-first: ab 0, xaby 1, cab 2, nothing 3, abab 4, and the empty list holds
    // none. In the expected strings the range is 1-based and inclusive, so the first ab of abab
    // reads 4:1-2.
    TestTree tree(QStringLiteral("[ab, [xaby, [cab], []], nothing, [abab]]"));
    Engine->SetSearchDirection(GetParam().Direction);
    EXPECT_EQ(SearchAll(tree), GetParam().Expected);
    // The walk ends with a single question, declined because Answers is empty.
    EXPECT_EQ(Questions, QStringList{GetParam().Question});
    EXPECT_EQ(Engine->SearchState(), stInterrupt);
    EXPECT_EQ(tree.Shown(), QString()) << "leaving a searcher takes its match off the screen";
}

INSTANTIATE_TEST_SUITE_P(Directions, SearchEngineWalk,
                         ::testing::Values(WalkCase{sdAscending,
                                                    {"0:1-2", "1:2-3", "2:2-3", "4:1-2", "4:3-4"},
                                                    MessageEOF},
                                           WalkCase{sdDescending,
                                                    {"4:3-4", "4:1-2", "2:2-3", "1:2-3", "0:1-2"},
                                                    MessageBOF}), KeloTest::PrintedName());

TEST_F(SearchEngine, ContinuesInsideOneTextAndWrapsToItsFirstMatchWhenConfirmed)
{
    TestTree tree(QStringLiteral("[xabyab]"));
    Answers = {true};
    // xabyab holds ab at 2-3 and at 5-6. The third call asks once, gets yes, and starts again at
    // 2-3.
    EXPECT_EQ(SearchOnce(tree), QStringLiteral("0:2-3"));
    EXPECT_EQ(SearchOnce(tree), QStringLiteral("0:5-6"));
    EXPECT_EQ(SearchOnce(tree), QStringLiteral("0:2-3"));
    EXPECT_EQ(Questions, QStringList{MessageEOF});
}

TEST_F(SearchEngine, DescendingStartsWithTheLastMatchAndAsksAtTheBeginning)
{
    TestTree tree(QStringLiteral("[xabyab]"));
    Engine->SetSearchDirection(sdDescending);
    EXPECT_EQ(SearchOnce(tree), QStringLiteral("0:5-6"));
    EXPECT_EQ(SearchOnce(tree), QStringLiteral("0:2-3"));
    // Answers is empty, so the beginning question is declined and nothing is shown.
    EXPECT_EQ(SearchOnce(tree), QString());
    EXPECT_EQ(Questions, QStringList{MessageBOF});
}

TEST_F(SearchEngine, EveryTextMatchesAnEmptyPatternTheEmptyTextIncluded)
{
    TestTree tree(QStringLiteral("[\"\", b]"));
    Engine->SetSearchPattern(QString());
    // An empty pattern matches at every position as an empty range whose end is one less than its
    // start: the empty text gives 0:1-0, and b gives 1:1-0 and 1:2-1.
    EXPECT_EQ(SearchAll(tree), (QStringList{"0:1-0", "1:1-0", "1:2-1"}));
}

TEST_F(SearchEngine, ConditionDecidesWhichTextsMatch)
{
    TestTree tree(QStringLiteral("[xab, ab, abc, ABC]"));
    Engine->SetSearchPattern(QStringLiteral("abc"));
    // scEqual needs the whole text to match: abc and ABC qualify, so case is ignored, while xab
    // and ab do not.
    Engine->SetSearchCondition(scEqual);
    EXPECT_EQ(SearchAll(tree), (QStringList{"2:1-3", "3:1-3"}));
    // Reset drops the first run's walk so the second run starts at text 0.
    Engine->Reset();
    Engine->SetSearchPattern(QStringLiteral("ab"));
    // scStartingWith accepts ab, abc and ABC, but not xab, where ab is not at the start.
    Engine->SetSearchCondition(scStartingWith);
    EXPECT_EQ(SearchAll(tree), (QStringList{"1:1-2", "2:1-2", "3:1-2"}));
}

TEST_F(SearchEngine, SearchInAnotherRootTakesTheOldMatchAwayAndStartsOver)
{
    TestTree first(QStringLiteral("[ab, ab]"));
    TestTree second(QStringLiteral("[x, ab]"));
    EXPECT_EQ(SearchOnce(first), QStringLiteral("0:1-2"));
    EXPECT_EQ(SearchOnce(second), QStringLiteral("1:1-2"));
    EXPECT_EQ(first.Shown(), QString());
    EXPECT_EQ(first.Text(0)->Leaves, 1);
    EXPECT_EQ(SearchOnce(first), QStringLiteral("0:1-2")) << "a new root starts from its beginning";
}

TEST_F(SearchEngine, SkipsObjectsTheOwnerExcludes)
{
    TestTree tree(QStringLiteral("[ab, [xab, [ab]], cab]"));
    TestList *excluded = tree.ListAt({1});
    // Skipping the list at {1} skips its whole subtree, xab and the inner ab, so only texts 0 and
    // 3 are shown.
    Engine->SetOnCanSearch([excluded](const TSearchItem &sender, bool &skip) { skip = sender == TSearchItem(excluded); });
    EXPECT_EQ(SearchAll(tree), (QStringList{"0:1-2", "3:2-3"}));
}

TEST_F(SearchEngine, ObjectsWithoutASearcherAreSteppedOver)
{
    TSearchRegistry listsOnly;
    listsOnly.RegisterSearchClass<TestList, TestListSearch>(true);
    Engine->SetRegistry(&listsOnly);
    TestTree tree(QStringLiteral("[ab, [ab]]"));
    // With no searcher for texts, only the lists are walked; they hold no match, so the end
    // question comes once.
    EXPECT_EQ(SearchOnce(tree), QString());
    EXPECT_EQ(Questions, QStringList{MessageEOF});
}

TEST_F(SearchEngine, RootWithoutASearcherIsNotSearched)
{
    TestText lonely;
    lonely.Text = QStringLiteral("ab");
    TSearchRegistry listsOnly;
    listsOnly.RegisterSearchClass<TestList, TestListSearch>(true);
    Engine->SetRegistry(&listsOnly);
    int stateChanges = 0;
    Engine->SetOnStateChange([&](const TSearchItem &) { ++stateChanges; });
    Engine->Search(&lonely);
    // The engine never starts: the state stays stInitial and OnStateChange is never called.
    EXPECT_EQ(Engine->SearchState(), stInitial);
    EXPECT_EQ(stateChanges, 0);
}

TEST_F(SearchEngine, EmptyRootEndsAfterOneConfirmedWrapInsteadOfAskingForEver)
{
    TestTree tree(QStringLiteral("[]"));
    Answers = {true, true, true};
    EXPECT_EQ(SearchOnce(tree), QString());
    // Three yeses are queued, but the empty root leads to only one question.
    EXPECT_EQ(Questions.size(), 1);
    EXPECT_EQ(Engine->SearchState(), stInterrupt);
}

// A search goes round at most once per request: after a confirmed wrap that
// finds nothing it stops with the not-found message instead of asking again.
struct RoundCase {
    const char *Name;
    const char *Tree;
    TSearchDirection Direction;
    QStringList Shown;      // what the requests show, in turn ("" for none)
    int Questions;          // wrap-around questions asked in all
    int NotFoundMessages;   // not-found messages in all
};

void PrintTo(const RoundCase &c, std::ostream *os) { *os << c.Name; }

class SearchEngineRound : public EngineFixture<TCustomSearchEngine>, public ::testing::WithParamInterface<RoundCase>
{
};

TEST_P(SearchEngineRound, GoesRoundOnceAndThenStops)
{
    const RoundCase &c = GetParam();
    TestTree tree(QString::fromUtf8(c.Tree));
    Engine->SetSearchDirection(c.Direction);
    QStringList told;
    const TMessageDialogHandler previous =
        SetMessageDialogHandler([&told](const QString &text, TMsgDlgType, TMsgDlgButtons, int) {
            told << text;
            return int(mrOk);
        });
    // Ten yeses, more than any case asks for, so every wrap is confirmed.
    Answers = QList<bool>(10, true);
    QStringList shown;
    for (int request = 0; request < c.Shown.size(); ++request)
        shown << SearchOnce(tree);
    SetMessageDialogHandler(previous);
    EXPECT_EQ(shown, c.Shown);
    // On failure, the message lists the questions that were asked.
    EXPECT_EQ(Questions.size(), c.Questions) << Questions.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(told.size(), c.NotFoundMessages);
    if (c.NotFoundMessages > 0)
        EXPECT_EQ(told.first(), QStringLiteral("Der Suchbegriff \"ab\" wurde nicht gefunden."));
    EXPECT_EQ(Engine->SearchState(), stInterrupt);
}

// For [cd, ab, ef] the first request finds ab directly, and each later one runs to the end, asks,
// wraps and finds it again, which makes two questions for three requests. With no hit at all, the
// one confirmed wrap finds nothing either, so the not-found message follows instead of a second
// question. For [ab, cd, xab] the third request runs past the end, asks once and returns to ab.
INSTANTIATE_TEST_SUITE_P(
    Rounds, SearchEngineRound,
    ::testing::Values(
        RoundCase{"NoHitDownwardsAsksOnceThenTells", "[cd, ef]", sdAscending, {""}, 1, 1},
        RoundCase{"NoHitUpwardsAsksOnceThenTells", "[cd, ef]", sdDescending, {""}, 1, 1},
        RoundCase{"EveryRequestGoesRoundOnceAgain", "[cd, ef]", sdAscending, {"", ""}, 2, 2},
        RoundCase{"OneHitIsFoundAgainAfterTheWrap", "[cd, ab, ef]", sdAscending, {"1:1-2", "1:1-2", "1:1-2"}, 2, 0},
        RoundCase{"SeveralHitsInTurnThenTheFirstAgain", "[ab, cd, xab]", sdAscending, {"0:1-2", "2:2-3", "0:1-2"}, 1, 0},
        RoundCase{"SeveralHitsUpwardsInTurn", "[ab, cd, xab]", sdDescending, {"2:2-3", "0:1-2", "2:2-3"}, 1, 0}),
    KeloTest::PrintedName());

// --- the wrap-around question --------------------------------------------------

struct WrapCase {
    TSearchMode Mode;
    bool Answer;
};

void PrintTo(const WrapCase &c, std::ostream *os)
{
    *os << (c.Mode == smAutomatic ? "automatic" : "manual") << (c.Answer ? " yes" : " no");
}

class SearchEngineWrap : public EngineFixture<TCustomSearchEngine>, public ::testing::WithParamInterface<WrapCase>
{
};

TEST_P(SearchEngineWrap, AtTheEndTheAnswerDecidesWhetherTheSearchStartsAgain)
{
    TestTree tree(QStringLiteral("[ab, cd]"));
    const WrapCase &c = GetParam();
    Engine->SetSearchMode(c.Mode);
    int handlerCalls = 0;
    // OnSearchAgain gets the engine as sender and again preset to false, and sets again from the
    // case's answer.
    Engine->SetOnSearchAgain([&](const TSearchItem &sender, bool &again) {
        ++handlerCalls;
        EXPECT_EQ(sender, TSearchItem(Engine.get()));
        EXPECT_FALSE(again);
        again = c.Answer;
    });
    // The same answer goes to the confirmation queue, which only automatic mode consults.
    Answers = {c.Answer};

    EXPECT_EQ(SearchOnce(tree), QStringLiteral("0:1-2"));
    // In [ab, cd] the second call reaches the end after cd: a yes wraps back to ab, and a no shows
    // nothing.
    EXPECT_EQ(SearchOnce(tree), c.Answer ? QStringLiteral("0:1-2") : QString());
    EXPECT_EQ(Engine->SearchState(), stInterrupt);
    if (c.Mode == smAutomatic) {
        EXPECT_EQ(Questions, QStringList{MessageEOF});
        EXPECT_EQ(handlerCalls, 0);
    } else {
        EXPECT_TRUE(Questions.isEmpty()) << "manual mode asks through OnSearchAgain only";
        EXPECT_EQ(handlerCalls, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(ModesAndAnswers, SearchEngineWrap,
                         ::testing::Values(WrapCase{smAutomatic, true}, WrapCase{smAutomatic, false},
                                           WrapCase{smManual, true}, WrapCase{smManual, false}), KeloTest::PrintedName());

TEST_F(SearchEngine, ManualModeWithoutAHandlerNeverWraps)
{
    TestTree tree(QStringLiteral("[ab]"));
    Engine->SetSearchMode(smManual);
    Answers = {true};
    EXPECT_EQ(SearchOnce(tree), QStringLiteral("0:1-2"));
    // After the only match the end is reached; without OnSearchAgain the engine neither asks nor
    // wraps, even with a yes queued.
    EXPECT_EQ(SearchOnce(tree), QString());
    EXPECT_EQ(SearchOnce(tree), QString());
    EXPECT_TRUE(Questions.isEmpty());
    EXPECT_EQ(Engine->SearchState(), stInterrupt);
}

TEST_F(SearchEngine, OwnMessagesAreAsked)
{
    TestTree tree(QStringLiteral("[cd]"));
    // SetMessageEOF replaces the built-in end question.
    Engine->SetMessageEOF(QStringLiteral("Ende erreicht?"));
    SearchOnce(tree);
    EXPECT_EQ(Questions, QStringList{QStringLiteral("Ende erreicht?")});
}

// --- events and states -----------------------------------------------------------

TEST_F(SearchEngine, StatesPassThroughSelectAndEofAndEndInterrupted)
{
    TestTree tree(QStringLiteral("[ab]"));
    QList<TSearchState> states;
    Engine->SetOnStateChange([&](const TSearchItem &sender) {
        EXPECT_EQ(sender, TSearchItem(Engine.get()));
        states << Engine->SearchState();
    });
    Answers = {true};
    SearchOnce(tree);
    // A search that finds a match goes from searching to selecting, then stops as interrupted
    // until the next request.
    EXPECT_EQ(states, (QList<TSearchState>{stSearch, stSelect, stInterrupt}));
    states.clear();
    SearchOnce(tree);
    // The second search runs into the end, is in stEof while asking, and then searches again from
    // the start.
    EXPECT_EQ(states, (QList<TSearchState>{stSearch, stEof, stSearch, stSelect, stInterrupt}));
    states.clear();
    Engine->Reset();
    // Reset reports stInitial once and empties the stack.
    EXPECT_EQ(states, QList<TSearchState>{stInitial});
    EXPECT_TRUE(Engine->SearchStack().isEmpty());
}

TEST_F(SearchEngine, ShowsTheHourglassOnlyWhileSearching)
{
    TestTree tree(QStringLiteral("[ab]"));
    std::optional<Qt::CursorShape> duringSearch;
    Engine->SetOnBeforeScroll([&](const TSearchItem &, TScrollAction) {
        const QCursor *cursor = QGuiApplication::overrideCursor();
        // A missing override cursor is recorded as ArrowCursor, so the check below fails with a
        // readable value.
        duringSearch = cursor ? cursor->shape() : Qt::ArrowCursor;
    });
    SearchOnce(tree);
    EXPECT_EQ(duringSearch, Qt::WaitCursor);
    // The override cursor is removed again once Search returns.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(SearchEngine, ReportsEveryMovementWithTheWalkedObjectAndTheStartObject)
{
    TestTree tree(QStringLiteral("[ab]"));
    TestList *root = tree.Root();
    QStringList moves;
    // The array is indexed by the action's value, so the names must follow the order of
    // TScrollAction.
    static const char *actions[] = {"First", "Prior", "Next", "Last"};
    Engine->SetOnBeforeScroll([&](const TSearchItem &sender, TScrollAction action) {
        moves << (sender == TSearchItem(root) ? QStringLiteral("root:") : QStringLiteral("text:"))
                     + QString::fromLatin1(actions[action]);
    });
    TSearchItem started;
    Engine->SetOnBeforeSearch([&](const TSearchItem &sender) { started = sender; });

    SearchOnce(tree);
    EXPECT_EQ(started, TSearchItem(root));
    // A first search enters the root, then the text, both from their start.
    EXPECT_EQ(moves, (QStringList{"root:First", "text:First"}));
    moves.clear();
    SearchOnce(tree);
    // The next search advances the text, finds no further match there, then advances the root.
    EXPECT_EQ(moves, (QStringList{"text:Next", "root:Next"}));

    Engine->Reset();
    Engine->SetSearchDirection(sdDescending);
    moves.clear();
    SearchOnce(tree);
    // Descending enters both from their end and later moves back with Prior.
    EXPECT_EQ(moves, (QStringList{"root:Last", "text:Last"}));
    moves.clear();
    SearchOnce(tree);
    EXPECT_EQ(moves, (QStringList{"text:Prior", "root:Prior"}));
}

TEST_F(SearchEngine, SelectObjectNamesTheObjectHoldingTheMatch)
{
    TestTree tree(QStringLiteral("[x, [yab]]"));
    TSearchItem selected;
    Engine->SetOnSelectObject([&](const TSearchItem &sender) { selected = sender; });
    Engine->Search(tree.Root());
    // The sender is the text yab, not its list or the root.
    EXPECT_EQ(selected, TSearchItem(tree.Text(1)));
}

// --- invalidation ------------------------------------------------------------------

TEST_F(SearchEngine, InvalidateRestartsBelowTheObjectWithoutSkippingItsFirstPosition)
{
    // Texts: ab 0, cab 1, ab 2.
    TestTree tree(QStringLiteral("[ab, [cab, ab]]"));
    EXPECT_EQ(SearchOnce(tree), QStringLiteral("0:1-2"));
    EXPECT_EQ(SearchOnce(tree), QStringLiteral("1:2-3"));
    // Invalidating the list at {1} makes the next search start again inside it at its first
    // position, so cab's match is shown once more.
    Engine->Invalidate(tree.ListAt({1}));
    EXPECT_EQ(SearchOnce(tree), QStringLiteral("1:2-3"));
    // Invalidating the root makes the next search start again from text 0.
    Engine->Invalidate(tree.Root());
    tree.Text(1)->Selection.reset();
    EXPECT_EQ(SearchOnce(tree), QStringLiteral("0:1-2"));
    Engine->Invalidate(tree.Text(2));
    EXPECT_EQ(SearchOnce(tree), QStringLiteral("1:2-3")) << "an object not on the stack changes nothing";
}

// --- a control that moves on once per pass over its page ------------------------

// A page: a tree of nodes and a detail text that shows the node the tree stands on.
// The tree is registered as a control whose container is the page.
class PageEngine : public TCustomSearchEngine
{
public:
    // The control whose container is reported, and that container; the test sets both.
    TSearchItem TreeControl;
    TSearchItem Page;

protected:
    // Returns Page for TreeControl only; every other control gets an empty item, meaning no
    // container.
    TSearchItem ContainerOf(const TSearchItem &control) const override
    {
        return control == TreeControl ? Page : TSearchItem();
    }
};

struct PageCase {
    const char *Notation;
    bool Nested;
};

void PrintTo(const PageCase &c, std::ostream *os)
{
    *os << (c.Nested ? "page nested in a list" : "page as root");
}

class SearchEnginePage : public EngineFixture<PageEngine>, public ::testing::WithParamInterface<PageCase>
{
};

TEST_P(SearchEnginePage, SearchesThePageAgainForEveryNodeAndAsksOnlyAtTheTreesEnd)
{
    TestTree tree(QString::fromLatin1(GetParam().Notation));
    TestList *page = GetParam().Nested ? tree.ListAt({0}) : tree.Root();
    // The page's first entry is the node list and its second the detail text.
    TestList *nodes = page->Entries.at(0)->List.get();
    TestText *detail = page->Entries.at(1)->Text.get();
    Engine->TreeControl = nodes;
    Engine->Page = page;
    // Under n1ab the detail holds no match; under n2 and n3ab it holds ab.
    const QMap<QString, QString> details{{"n1ab", "x"}, {"n2", "ab"}, {"n3ab", "ab"}};
    QString currentNode;
    // As a window does: the node the tree moves to is shown in the detail window.
    Engine->SetOnBeforeScroll([&](const TSearchItem &sender, TScrollAction action) {
        const TestText *text = sender.As<TestText>();
        // Only entering a node with saFirst or saLast changes the detail; the detail itself and
        // Next or Prior steps leave it as it is.
        if (text && text != detail && (action == saFirst || action == saLast)) {
            currentNode = text->Text;
            detail->Text = details.value(currentNode);
        }
    });
    QStringList nodesAtMatches;
    Engine->SetOnSelectObject([&](const TSearchItem &) {
        ++Selections;
        nodesAtMatches << currentNode;
    });
    Answers = {true};

    QStringList shown;
    for (int i = 0; i < 5; ++i)
        shown << SearchOnce(tree);
    // Trace: n1ab matches at 0:3-4 while the detail holds x; n2 has no match, but its detail, text
    // 3 after the three nodes, gives 3:1-2; n3ab gives 2:3-4 and then its detail 3:1-2; one
    // confirmed wrap returns to n1ab.
    EXPECT_EQ(shown, (QStringList{"0:3-4", "3:1-2", "2:3-4", "3:1-2", "0:3-4"}));
    EXPECT_EQ(nodesAtMatches, (QStringList{"n1ab", "n2", "n3ab", "n3ab", "n1ab"}));
    // The question comes only at the end of the tree, not at the end of each pass over the page.
    EXPECT_EQ(Questions, QStringList{MessageEOF});
}

// The page as root and the page one list deeper must be walked the same way.
INSTANTIATE_TEST_SUITE_P(PageAsRootOrNested, SearchEnginePage,
                         ::testing::Values(PageCase{"[[n1ab, n2, n3ab], detail]", false},
                                           PageCase{"[[[n1ab, n2, n3ab], detail]]", true}), KeloTest::PrintedName());

// --- interruption --------------------------------------------------------------------

// Stands for the search dialog: Escape stops the running search.
class EscapeStopsSearch : public QObject
{
public:
    explicit EscapeStopsSearch(TCustomSearchEngine *engine)
        : FEngine(engine)
    {
    }

protected:
    // Consumes Escape and sets the engine's interrupt flag, while every other event goes to
    // QObject. The posted key only arrives when the walk lets input be processed.
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
            FEngine->SetSearchInterrupt(true);
            return true;
        }
        return QObject::event(event);
    }

private:
    TCustomSearchEngine *FEngine;
};

TEST_F(SearchEngine, EscapeDuringTheWalkStopsItAndTheNextSearchResumesWithoutLosingAPosition)
{
    TestTree tree(QStringLiteral("[a, b, cab, dab]"));
    EscapeStopsSearch dialog(Engine.get());
    bool pressed = false;
    Engine->SetOnBeforeScroll([&](const TSearchItem &sender, TScrollAction) {
        // Escape is posted once, when the walk reaches cab.
        if (!pressed && sender == TSearchItem(tree.Text(2))) {
            pressed = true;
            QCoreApplication::postEvent(&dialog, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        }
    });
    // The interrupted call shows nothing.
    EXPECT_EQ(SearchOnce(tree), QString());
    EXPECT_TRUE(pressed);
    EXPECT_EQ(Engine->SearchState(), stInterrupt);
    // The next call resumes at cab and finds its match, so the interrupted position is not
    // skipped.
    EXPECT_EQ(SearchOnce(tree), QStringLiteral("2:2-3"));
    EXPECT_EQ(SearchOnce(tree), QStringLiteral("3:2-3"));
}

TEST_F(SearchEngine, ResetWhileTheWalkLetsInputRunStopsItFirst)
{
    TestTree tree(QStringLiteral("[a, b, cab]"));
    bool posted = false;
    Engine->SetOnBeforeScroll([&](const TSearchItem &sender, TScrollAction) {
        if (!posted && sender == TSearchItem(tree.Text(1))) {
            posted = true;
            // The timer fires while the walk processes input. Engine is its context object, so Qt
            // drops the call if the engine is destroyed first.
            QTimer::singleShot(0, Engine.get(), [this] { Engine->Reset(); });
        }
    });
    // The walk ends with nothing shown.
    EXPECT_EQ(SearchOnce(tree), QString());
    EXPECT_EQ(Engine->SearchState(), stInitial);
    EXPECT_TRUE(Engine->SearchStack().isEmpty());
    // Reset emptied the stack, so this search starts over and reaches cab.
    EXPECT_EQ(SearchOnce(tree), QStringLiteral("2:2-3"));
}

TEST_F(SearchEngine, NewSearchRequestWhileTheWalkRunsStopsTheRunningOne)
{
    TestTree tree(QStringLiteral("[a, b, cab]"));
    bool posted = false;
    Engine->SetOnBeforeScroll([&](const TSearchItem &sender, TScrollAction) {
        if (!posted && sender == TSearchItem(tree.Text(1))) {
            posted = true;
            // A nested Search on the same root, started while the walk processes input.
            QTimer::singleShot(0, Engine.get(), [&] { Engine->Search(tree.Root()); });
        }
    });
    // Neither the interrupted request nor the nested one shows a match, since Selections would
    // have grown otherwise; the next call then finds cab.
    EXPECT_EQ(SearchOnce(tree), QString());
    EXPECT_EQ(SearchOnce(tree), QStringLiteral("2:2-3"));
}

TEST_F(SearchEngine, EngineDestroyedWhileTheWalkLetsInputRunEndsTheWalkQuietly)
{
    TestTree tree(QStringLiteral("[a, b, cab]"));
    bool posted = false;
    Engine->SetOnBeforeScroll([&](const TSearchItem &sender, TScrollAction) {
        if (!posted && sender == TSearchItem(tree.Text(1))) {
            posted = true;
            // There is no context object, so the lambda runs from the event loop inside the walk
            // and destroys the engine in the middle of Search.
            QTimer::singleShot(0, [this] { Engine.reset(); });
        }
    });
    Engine->Search(tree.Root());
    // Search has returned after its engine was destroyed, with the match taken off the screen and
    // the cursor restored.
    EXPECT_EQ(Engine, nullptr);
    EXPECT_EQ(tree.Shown(), QString());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// --- failures ----------------------------------------------------------------------------

class TextWithoutEof : public TStringSearch
{
public:
    TextWithoutEof(TCustomSearchEngine *sender, const TSearchItem &item)
        : TStringSearch(sender, item)
        , FText(item.As<TestText>())
    {
    }
    QString SearchText() const override { return FText->Text; }
    TSearchItem Target() const override { return FText; }
    // Replaces the string searcher's Eof with TSearchObject's own; with this searcher the engine's
    // Search is expected to throw ESearchError.
    bool Eof() const override { return TSearchObject::Eof(); }

private:
    TestText *FText;
};

TEST_F(SearchEngine, SearcherErrorReachesTheCallerAndLeavesTheEngineStopped)
{
    TSearchRegistry faulty;
    faulty.RegisterSearchClass<TestList, TestListSearch>(true);
    faulty.RegisterSearchClass<TestText, TextWithoutEof>(true);
    Engine->SetRegistry(&faulty);
    TestTree tree(QStringLiteral("[ab]"));
    // The error leaves Search, yet the state ends as stInterrupt and the override cursor is
    // removed.
    EXPECT_THROW(Engine->Search(tree.Root()), ESearchError);
    EXPECT_EQ(Engine->SearchState(), stInterrupt);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

} // namespace
