#pragma once

// The search engine walks a hierarchy of objects depth-first. For each object
// the registry names the searcher class that can walk it; the searchers form a
// stack, outermost first. A position of the top searcher either leads to a
// sub-object, which gets a searcher of its own, or is a candidate match, which
// is shown. A repeated Search with the same object continues after the last
// match; reaching the end of the outermost object asks whether to wrap around.
//
// While it walks, the engine lets pending user input run so that Escape or new
// typing can stop it (SetSearchInterrupt).

#include "search/SearchObject.h"
#include "search/SearchRegistry.h"
#include "search/SearchTypes.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <chrono>
#include <memory>
#include <optional>

class TCustomSearchEngine : public QObject
{
    Q_OBJECT
public:
    explicit TCustomSearchEngine(QObject *AOwner = nullptr);
    ~TCustomSearchEngine() override;

    // Runs a search in Item or, when the last search ran in Item, continues it.
    void Search(const TSearchItem &Item);
    // Frees all searchers and returns to stInitial. During a running search the
    // walk stops first.
    void Reset();
    // Restarts the walk below Item (a page's list of controls changed).
    void Invalidate(const TSearchItem &Item);

    TSearchClass SearchClass(const TSearchItem &Item) const;
    bool SearchEnabled(const TSearchItem &Item) const;

    bool SearchInterrupt() const { return FInterrupt; }
    void SetSearchInterrupt(bool Interrupt) { FInterrupt = Interrupt; }

    QString MessageBOF() const { return FMessageBOF; }
    void SetMessageBOF(const QString &Message) { FMessageBOF = Message; }
    QString MessageEOF() const { return FMessageEOF; }
    void SetMessageEOF(const QString &Message) { FMessageEOF = Message; }
    // Told when a search went round once without a match and stops; "%1"
    // stands for the pattern. Empty: the search stops silently.
    QString MessageNotFound() const { return FMessageNotFound; }
    void SetMessageNotFound(const QString &Message) { FMessageNotFound = Message; }
    TSearchCondition SearchCondition() const { return FSearchCondition; }
    void SetSearchCondition(TSearchCondition Condition) { FSearchCondition = Condition; }
    TSearchDirection SearchDirection() const { return FSearchDirection; }
    void SetSearchDirection(TSearchDirection Direction);
    TSearchMode SearchMode() const { return FSearchMode; }
    void SetSearchMode(TSearchMode Mode) { FSearchMode = Mode; }
    QString SearchPattern() const { return FSearchPattern; }
    void SetSearchPattern(const QString &Pattern) { FSearchPattern = Pattern; }
    TSearchRegionScope SearchRegion() const { return FSearchRegion; }
    void SetSearchRegion(TSearchRegionScope Region) { FSearchRegion = Region; }
    TSearchStart SearchStart() const { return FSearchStart; }
    void SetSearchStart(TSearchStart Start) { FSearchStart = Start; }
    TSearchState SearchState() const { return FSearchState; }

    const TBeforeScrollEvent &OnBeforeScroll() const { return FOnBeforeScroll; }
    void SetOnBeforeScroll(TBeforeScrollEvent Handler) { FOnBeforeScroll = std::move(Handler); }
    const TSearchNotifyEvent &OnBeforeSearch() const { return FOnBeforeSearch; }
    void SetOnBeforeSearch(TSearchNotifyEvent Handler) { FOnBeforeSearch = std::move(Handler); }
    const TCanSearchEvent &OnCanSearch() const { return FOnCanSearch; }
    void SetOnCanSearch(TCanSearchEvent Handler) { FOnCanSearch = std::move(Handler); }
    const TSearchAgainEvent &OnSearchAgain() const { return FOnSearchAgain; }
    void SetOnSearchAgain(TSearchAgainEvent Handler) { FOnSearchAgain = std::move(Handler); }
    const TSearchNotifyEvent &OnSelectObject() const { return FOnSelectObject; }
    void SetOnSelectObject(TSearchNotifyEvent Handler) { FOnSelectObject = std::move(Handler); }
    const TSearchNotifyEvent &OnStateChange() const { return FOnStateChange; }
    void SetOnStateChange(TSearchNotifyEvent Handler) { FOnStateChange = std::move(Handler); }

    // The pattern prepared for the current condition, shared by all text searchers.
    const TSearchPatternMatcher &PatternMatcher() const;

    // The registry the engine looks searcher classes up in; the program's by default.
    TSearchRegistry &Registry() const { return *FRegistry; }
    void SetRegistry(TSearchRegistry *Registry);

    // How often the walk lets pending input run; zero lets it run at every step.
    std::chrono::milliseconds InputPollInterval() const { return FInputPollInterval; }
    void SetInputPollInterval(std::chrono::milliseconds Interval) { FInputPollInterval = Interval; }

    // The searchers of the walk, outermost first.
    const QList<TSearchObject *> &SearchStack() const { return FItems; }
    // Depth of the searcher walking Item on the stack, or -1.
    int StackIndexOf(const TSearchItem &Item) const;

protected:
    // Whether the walk enters obj (none for a candidate match position).
    virtual bool CanSearch(const TSearchItem &obj);
    // Whether a match inside obj may be shown.
    virtual bool CanSelect(const TSearchItem &obj);
    // The container registered for a control, or none.
    virtual TSearchItem ContainerOf(const TSearchItem &control) const;

    void SetSearchState(TSearchState State);

private:
    struct TEngineGone {};

    void RunSearch(const TSearchItem &Item);
    void Walk();
    void FinishSearch();
    void ResetNow();
    void InvalidateNow(const TSearchItem &Item);
    void ApplyPendingInvalidations();

    bool Push(const TSearchItem &obj);
    bool Pop();
    void DropTop();
    void Release(TSearchObject *searcher);
    TSearchObject *Top() const { return FItems.last(); }
    TSearchObject *CachedSearcherOf(const TSearchItem &target) const;
    TSearchObject *CachedSearcherIn(const TSearchItem &container) const;
    std::unique_ptr<TSearchObject> CreateSearchObject(const TSearchItem &obj);

    bool AtEnd(const TSearchObject *searcher) const;
    void Scroll(TSearchObject *searcher, TScrollAction action);
    void Restart(TSearchObject *searcher);
    void Advance(TSearchObject *searcher);
    bool AskSearchAgain();
    void SelectMatch(TSearchObject *searcher);

    void LetPendingInputRun();
    void ProcessPendingEvents();
    void ShowBusyCursor(bool busy);

    bool FInterrupt = false;
    QList<TSearchObject *> FControlItems;
    QList<TSearchObject *> FItems;
    QString FMessageBOF;
    QString FMessageEOF;
    QString FMessageNotFound;
    TSearchCondition FSearchCondition = scLike;
    TSearchDirection FSearchDirection = sdAscending;
    TSearchMode FSearchMode = smAutomatic;
    QString FSearchPattern;
    TSearchRegionScope FSearchRegion = srInLevel;
    TSearchStart FSearchStart = ssBegin;
    TSearchState FSearchState = stInitial;
    TBeforeScrollEvent FOnBeforeScroll;
    TSearchNotifyEvent FOnBeforeSearch;
    TCanSearchEvent FOnCanSearch;
    TSearchAgainEvent FOnSearchAgain;
    TSearchNotifyEvent FOnSelectObject;
    TSearchNotifyEvent FOnStateChange;

    TSearchRegistry *FRegistry;
    mutable std::optional<TSearchPatternMatcher> FMatcher;

    // The top searcher stands on a position the walk has not looked at yet, so
    // the next step must not move it: after a new search, entering an object,
    // restarting a container, or an interruption right before a move.
    bool FNoAdvance = false;
    // The search went round once since it started or last found a match.
    bool FWrapped = false;
    bool FRunning = false;
    // Inside processEvents: the walk holds no searcher, so changes are safe.
    bool FPolling = false;
    bool FResetPending = false;
    QList<TSearchItem> FPendingInvalidations;
    bool FBusyCursorShown = false;
    std::chrono::milliseconds FInputPollInterval{20};
    QElapsedTimer FPollClock;
    int FStepsSincePoll = 0;
    // Cleared by the destructor; lets the walk notice that an event it let run
    // destroyed the engine.
    std::shared_ptr<bool> FLife;
};

// The engine of the windows: restricts the search to chosen controls and knows
// the container objects that stand for whole pages.
class TSearchEngine : public TCustomSearchEngine
{
    Q_OBJECT
public:
    explicit TSearchEngine(QObject *AOwner = nullptr);
    ~TSearchEngine() override;

    void AddSearchContainer(QWidget *Control, const TSearchItem &Container);
    void AddSearchControl(QWidget *Control);
    void ClearSearchControls();
    void ClearSearchContainer();
    QList<QWidget *> SearchControls() const;

    // Collection is Control or one of its parents.
    static bool InControlCollection(QWidget *Control, const TSearchItem &Collection);
    // Both have searchers on the stack, Item's at the same depth as or deeper than Collection's.
    bool InSearchCollection(const TSearchItem &Item, const TSearchItem &Collection) const;

protected:
    bool CanSearch(const TSearchItem &obj) override;
    bool CanSelect(const TSearchItem &obj) override;
    TSearchItem ContainerOf(const TSearchItem &control) const override;

private:
    struct TSearchContainer {
        QPointer<QWidget> Control;
        TSearchItem Container;
    };

    QList<TSearchContainer> FSearchContainer;
    QList<QPointer<QWidget>> FSearchControls;
};
