/*
 * Implements a depth-first walk over a stack of searchers, one per nested object, each created
 * from the class the registry names. Search starts a walk or continues one; Walk advances the top
 * searcher, pushes a searcher for each sub-object a position yields, pops exhausted ones, asks at
 * the outermost end whether to wrap around, and stops at the first position it may select. Between
 * steps it lets pending events run, so handlers may interrupt, reset, invalidate or even destroy
 * the engine: changes that would touch searchers in mid-step are deferred, and a shared life flag
 * turns destruction into a TEngineGone unwind. Searchers whose control has a registered container
 * are cached in FControlItems and outlive pops, so a later walk resumes each such control at its
 * next position. TSearchEngine restricts the walk to chosen controls and maps controls to
 * containers.
 */
#include "search/SearchEngine.h"

#include "search/SearchConfirmation.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>

namespace {

// The clock is read only every few steps; a step is usually far shorter than
// the poll interval.
constexpr int StepsBetweenClockReads = 8;

} // namespace

TCustomSearchEngine::TCustomSearchEngine(QObject *AOwner)
    : QObject(AOwner)
    , FMessageBOF(QStringLiteral("Der Anfang der Suche ist erreicht. Vom Ende an weitersuchen?"))
    , FMessageEOF(QStringLiteral("Das Ende der Suche ist erreicht. Vom Anfang an weitersuchen?"))
    , FMessageNotFound(QStringLiteral("Der Suchbegriff \"%1\" wurde nicht gefunden."))
    , FRegistry(&TSearchRegistry::Global())
    , FLife(std::make_shared<bool>(true))
{
}

TCustomSearchEngine::~TCustomSearchEngine()
{
    *FLife = false;
    ShowBusyCursor(false);
    // The searchers' destructors give the controls their own selection display back.
    for (TSearchObject *searcher : std::as_const(FControlItems)) {
        if (!FItems.contains(searcher))
            delete searcher;
    }
    qDeleteAll(FItems);
}

void TCustomSearchEngine::SetRegistry(TSearchRegistry *Registry)
{
    // A null argument restores the global registry, so Registry() always has a registry to return.
    FRegistry = Registry ? Registry : &TSearchRegistry::Global();
}

const TSearchPatternMatcher &TCustomSearchEngine::PatternMatcher() const
{
    // Rebuilt only when the pattern or the condition changed since the last build, e.g. a pattern
    // changed from "abc" to "abd"; otherwise every searcher shares the prepared matcher.
    if (!FMatcher || FMatcher->Pattern() != FSearchPattern || FMatcher->Condition() != FSearchCondition)
        FMatcher.emplace(FSearchPattern, FSearchCondition);
    return *FMatcher;
}

TSearchClass TCustomSearchEngine::SearchClass(const TSearchItem &Item) const
{
    const SearchObjectRelation *row = Registry().Find(Item);
    // An unregistered item has no class, so CreateSearchObject makes no searcher and Push declines
    // to enter it.
    return row ? row->SearchClass : nullptr;
}

bool TCustomSearchEngine::SearchEnabled(const TSearchItem &Item) const
{
    const SearchObjectRelation *row = Registry().Find(Item);
    return row && row->Enabled;
}

int TCustomSearchEngine::StackIndexOf(const TSearchItem &Item) const
{
    for (int i = 0; i < FItems.size(); ++i) {
        if (FItems[i]->Target() == Item)
            return i;
    }
    return -1;
}

bool TCustomSearchEngine::CanSearch(const TSearchItem &obj)
{
    // The handler sets skip to leave obj out; without a handler every object is searched.
    bool skip = false;
    if (FOnCanSearch)
        FOnCanSearch(obj, skip);
    return !skip;
}

bool TCustomSearchEngine::CanSelect(const TSearchItem & /*obj*/)
{
    return true;
}

TSearchItem TCustomSearchEngine::ContainerOf(const TSearchItem & /*control*/) const
{
    return {};
}

void TCustomSearchEngine::SetSearchState(TSearchState State)
{
    // An unchanged state neither touches the cursor nor raises OnStateChange.
    if (State == FSearchState)
        return;
    FSearchState = State;
    // The busy cursor is shown only in stSearch; stEof while asking, stSelect and stInterrupt
    // remove it.
    ShowBusyCursor(State == stSearch);
    if (FOnStateChange)
        FOnStateChange(TSearchItem(this));
}

void TCustomSearchEngine::ShowBusyCursor(bool busy)
{
    // FBusyCursorShown keeps override and restore balanced; without a QGuiApplication instance no
    // cursor is touched.
    if (busy == FBusyCursorShown || !qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    if (busy)
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    else
        QGuiApplication::restoreOverrideCursor();
    FBusyCursorShown = busy;
}

// --- the walk ---------------------------------------------------------------

void TCustomSearchEngine::Search(const TSearchItem &Item)
{
    // Reached when an event handler calls Search again while the walk lets input run.
    if (FRunning) {
        // Asked again while the walk lets input run: the running search stops.
        FInterrupt = true;
        return;
    }
    // An unregistered item starts nothing and leaves the stack and state as they are.
    if (!Registry().Find(Item))
        return;

    const std::shared_ptr<bool> life = FLife;
    FRunning = true;
    try {
        RunSearch(Item);
    } catch (const TEngineGone &) {
        return;
    } catch (...) {
        // Other exceptions still finish the search (running flag, stInterrupt, deferred work) if
        // the engine lives, then go on to the caller.
        if (*life)
            FinishSearch();
        throw;
    }
    FinishSearch();
}

void TCustomSearchEngine::RunSearch(const TSearchItem &Item)
{
    // The same outermost object continues after the last match; another one leaves the old top,
    // frees the whole stack and starts fresh, with FNoAdvance set so the first position is
    // examined instead of skipped.
    if (FItems.isEmpty() || FItems.first()->Target() != Item) {
        if (!FItems.isEmpty())
            Top()->Leave();
        ResetNow();
        Push(Item);
        FNoAdvance = true;
    }
    // FWrapped is cleared for each call, so a new Search may ask to wrap again even after the last
    // one went round.
    FInterrupt = false;
    FWrapped = false;
    if (FOnBeforeSearch)
        FOnBeforeSearch(Top()->Target());
    SetSearchState(stSearch);
    FStepsSincePoll = 0;
    // The poll counter and clock start with the search, so the first event run comes a full
    // interval later.
    FPollClock.start();
    Walk();
}

void TCustomSearchEngine::SetSearchDirection(TSearchDirection Direction)
{
    // The kept walk goes on from where it stopped, the other way: its place
    // was looked at already, or lies at the end of the old direction.
    if (Direction != FSearchDirection && !FItems.isEmpty())
        FNoAdvance = false;
    FSearchDirection = Direction;
}

void TCustomSearchEngine::FinishSearch()
{
    FRunning = false;
    FPolling = false;
    // Running is cleared before the state change, so a handler raised by OnStateChange sees no
    // running walk; a deferred reset also clears the deferred invalidations.
    SetSearchState(stInterrupt);
    if (FResetPending) {
        FResetPending = false;
        ResetNow();
    }
    ApplyPendingInvalidations();
}

void TCustomSearchEngine::Walk()
{
    while (!FInterrupt) {
        ApplyPendingInvalidations();
        LetPendingInputRun();
        // Checked again because the events that just ran may have set the interrupt.
        if (FInterrupt || FItems.isEmpty())
            break;

        TSearchObject *top = Top();
        // A searcher at its end stays there, however often the user declines
        // to start again: a walk the other way would take every step beyond
        // the end for a position.
        if (!FNoAdvance && !AtEnd(top))
            Advance(top);
        FNoAdvance = false;

        if (AtEnd(top) && FItems.size() > 1) {
            top->Leave();
            // Pop returns false when it restarted the top to search a container again; that
            // restarted position must be examined, so FNoAdvance is set.
            FNoAdvance = !Pop();
            continue;
        }
        if (AtEnd(top)) {
            SetSearchState(stEof);
            const TSearchObject *cached = CachedSearcherIn(top->Target());
            // A cached control searcher in this container with positions left wraps without
            // asking, since the control still has places to visit.
            const bool wrap = (cached && !AtEnd(cached)) || AskSearchAgain();
            if (!wrap)
                return;
            SetSearchState(stSearch);
            Restart(top);
            // Wrapping around an object with no positions at all would find
            // nothing and ask again and again.
            if (AtEnd(top))
                return;
        }

        const TSearchItem obj = top->CurrentItem();
        // A skipped position is passed over: FNoAdvance is false, so the next round advances
        // beyond it.
        if (!CanSearch(obj))
            continue;
        if (obj) {
            // An entered searcher stands on its first position, which must not be skipped; when
            // Push refuses, the walk advances past obj.
            FNoAdvance = Push(obj);
            continue;
        }
        // A position CanSelect refuses is passed over like a skipped one, and the walk goes on.
        if (CanSelect(top->Target())) {
            SelectMatch(top);
            return;
        }
    }
}

void TCustomSearchEngine::SelectMatch(TSearchObject *searcher)
{
    // After a match the next end may ask to wrap again.
    FWrapped = false;
    SetSearchState(stSelect);
    if (FOnSelectObject)
        FOnSelectObject(searcher->Target());
    searcher->Select();
}

bool TCustomSearchEngine::Push(const TSearchItem &obj)
{
    if (TSearchObject *cached = CachedSearcherOf(obj)) {
        // Entering a control the walk is already inside would never end.
        if (FItems.contains(cached))
            return false;
        // The control moves on by one position each time the walk reaches it.
        FItems.append(cached);
        // A cached control moves on by one position instead of restarting, so repeated walks visit
        // its positions one after another.
        Advance(cached);
        if (!AtEnd(cached))
            return true;
        SetSearchState(stEof);
        if (!AskSearchAgain()) {
            FInterrupt = true;
            // True keeps the walk from moving; the interrupt set above ends it.
            return true;
        }
        SetSearchState(stSearch);
    } else {
        std::unique_ptr<TSearchObject> created = CreateSearchObject(obj);
        if (!created)
            return false;
        TSearchObject *searcher = created.release();
        // The stack takes ownership; Initialize runs before SetContainer.
        FItems.append(searcher);
        searcher->Initialize();
        searcher->SetContainer(ContainerOf(obj));
        // A searcher with a registered container is also cached, so Release keeps it alive after a
        // pop.
        if (searcher->Container())
            FControlItems.append(searcher);
    }
    // Every entered searcher starts at its first position, or its last one when the walk runs
    // backwards.
    Restart(Top());
    return true;
}

bool TCustomSearchEngine::Pop()
{
    if (TSearchObject *cached = CachedSearcherIn(Top()->Target())) {
        // The top searcher walks the container of a cached control: while the
        // control has positions left, the container is searched again for its
        // next position.
        if (!AtEnd(cached)) {
            // The container searcher stays on the stack; its restarted position is examined next.
            Restart(Top());
            return false;
        }
        // The exhausted control starts over for the next walk through the container.
        Restart(cached);
    }
    DropTop();
    // Further cached control searchers are dropped too, but the outermost searcher always stays;
    // Release keeps the cached ones alive.
    while (FItems.size() >= 2 && Top()->Container())
        DropTop();
    return true;
}

void TCustomSearchEngine::DropTop()
{
    Release(FItems.takeLast());
}

void TCustomSearchEngine::Release(TSearchObject *searcher)
{
    // Cached searchers are deleted only by ResetNow or the destructor.
    if (!FControlItems.contains(searcher))
        delete searcher;
}

TSearchObject *TCustomSearchEngine::CachedSearcherOf(const TSearchItem &target) const
{
    for (TSearchObject *searcher : FControlItems) {
        if (searcher->Target() == target)
            return searcher;
    }
    return nullptr;
}

TSearchObject *TCustomSearchEngine::CachedSearcherIn(const TSearchItem &container) const
{
    for (TSearchObject *searcher : FControlItems) {
        if (searcher->Container() == container)
            return searcher;
    }
    return nullptr;
}

std::unique_ptr<TSearchObject> TCustomSearchEngine::CreateSearchObject(const TSearchItem &obj)
{
    const TSearchClass searchClass = SearchClass(obj);
    // No registered class yields no searcher, and Push returns false.
    return searchClass ? searchClass->Create(this, obj) : nullptr;
}

bool TCustomSearchEngine::AtEnd(const TSearchObject *searcher) const
{
    // A backward walk ends at the beginning, so its end is Bof.
    return FSearchDirection == sdDescending ? searcher->Bof() : searcher->Eof();
}

void TCustomSearchEngine::Scroll(TSearchObject *searcher, TScrollAction action)
{
    // Raised before every move, restarts included.
    if (FOnBeforeScroll)
        FOnBeforeScroll(searcher->Target(), action);
    switch (action) {
    case saFirst:
        searcher->First();
        break;
    case saPrior:
        searcher->Prior();
        break;
    case saNext:
        searcher->Next();
        break;
    case saLast:
        searcher->Last();
        break;
    }
}

void TCustomSearchEngine::Restart(TSearchObject *searcher)
{
    Scroll(searcher, FSearchDirection == sdDescending ? saLast : saFirst);
}

void TCustomSearchEngine::Advance(TSearchObject *searcher)
{
    Scroll(searcher, FSearchDirection == sdDescending ? saPrior : saNext);
}

bool TCustomSearchEngine::AskSearchAgain()
{
    // Confirmation dialogs and handlers run events, which may destroy the engine.
    const std::shared_ptr<bool> life = FLife;
    // Once round without a match: a second round would find nothing either,
    // and the question would come back for ever.
    if (FWrapped) {
        if (FSearchMode == smAutomatic && !FMessageNotFound.isEmpty()) {
            // E.g. the pattern abc replaces "%1" in the message; in manual mode nothing is shown.
            ShowSearchNotFound(FMessageNotFound.arg(FSearchPattern));
            if (!*life)
                throw TEngineGone{};
        }
        return false;
    }
    if (FSearchMode == smManual) {
        bool again = false;
        // Manual mode leaves the decision to the handler; without one the walk does not wrap.
        if (FOnSearchAgain)
            FOnSearchAgain(TSearchItem(this), again);
        if (!*life)
            throw TEngineGone{};
        FWrapped = again;
        return again;
    }
    // A backward walk ends at the beginning, so it asks with the BOF text; a forward walk with the
    // EOF text.
    const bool again = AskSearchConfirmation(FSearchDirection == sdDescending ? FMessageBOF : FMessageEOF);
    if (!*life)
        throw TEngineGone{};
    // Events queued while the question was open run before the walk goes on.
    ProcessPendingEvents();
    FWrapped = again;
    return again;
}

void TCustomSearchEngine::LetPendingInputRun()
{
    if (FInputPollInterval.count() > 0) {
        // E.g. at 20 ms: steps 1 to 7 return at once; step 8 resets the counter and reads the
        // clock, and events run only if 20 ms have passed. A zero interval runs events at every
        // step.
        if (++FStepsSincePoll < StepsBetweenClockReads)
            return;
        FStepsSincePoll = 0;
        if (FPollClock.elapsed() < FInputPollInterval.count())
            return;
    }
    ProcessPendingEvents();
    // The interval is measured from the end of the last event run.
    FPollClock.start();
}

void TCustomSearchEngine::ProcessPendingEvents()
{
    const std::shared_ptr<bool> life = FLife;
    // While handlers run, FPolling lets Invalidate act at once; invalidations deferred before are
    // applied afterwards.
    FPolling = true;
    QCoreApplication::processEvents();
    if (!*life)
        throw TEngineGone{};
    FPolling = false;
    ApplyPendingInvalidations();
}

// --- reset and invalidation ---------------------------------------------------

void TCustomSearchEngine::Reset()
{
    if (FRunning) {
        // The walk still uses the searchers; FinishSearch frees them once it has stopped.
        FInterrupt = true;
        FResetPending = true;
        return;
    }
    ResetNow();
}

void TCustomSearchEngine::ResetNow()
{
    // Same single deletion of stacked cached searchers as in the destructor.
    for (TSearchObject *searcher : std::as_const(FControlItems)) {
        if (!FItems.contains(searcher))
            delete searcher;
    }
    FControlItems.clear();
    qDeleteAll(FItems);
    FItems.clear();
    FPendingInvalidations.clear();
    FNoAdvance = false;
    SetSearchState(stInitial);
}

void TCustomSearchEngine::Invalidate(const TSearchItem &Item)
{
    // In the middle of a step the walk still holds the searchers it works with.
    if (FRunning && !FPolling) {
        FPendingInvalidations.append(Item);
        return;
    }
    InvalidateNow(Item);
}

void TCustomSearchEngine::ApplyPendingInvalidations()
{
    // Deferred invalidations are applied in the order they came.
    while (!FPendingInvalidations.isEmpty())
        InvalidateNow(FPendingInvalidations.takeFirst());
}

void TCustomSearchEngine::InvalidateNow(const TSearchItem &Item)
{
    const int index = StackIndexOf(Item);
    if (index < 0)
        return;
    // E.g. stack [A, B, C] and Invalidate(A): C and B are dropped (cached ones survive) and A
    // restarts. An item not on the stack changes nothing.
    while (FItems.size() - 1 > index)
        DropTop();
    Restart(Top());
    // The restarted position has not been searched yet.
    FNoAdvance = true;
}

// --- TSearchEngine ------------------------------------------------------------

TSearchEngine::TSearchEngine(QObject *AOwner)
    : TCustomSearchEngine(AOwner)
{
}

TSearchEngine::~TSearchEngine()
{
    ClearSearchContainer();
}

void TSearchEngine::AddSearchContainer(QWidget *Control, const TSearchItem &Container)
{
    // Null controls are ignored; each pair maps a control to the container ContainerOf returns.
    if (Control)
        FSearchContainer.append(TSearchContainer{Control, Container});
}

void TSearchEngine::AddSearchControl(QWidget *Control)
{
    if (Control)
        FSearchControls.append(Control);
}

void TSearchEngine::ClearSearchControls()
{
    FSearchControls.clear();
}

void TSearchEngine::ClearSearchContainer()
{
    FSearchContainer.clear();
}

QList<QWidget *> TSearchEngine::SearchControls() const
{
    QList<QWidget *> controls;
    for (const QPointer<QWidget> &control : FSearchControls) {
        // Destroyed controls drop out here without being removed from the list.
        if (control)
            controls.append(control);
    }
    return controls;
}

bool TSearchEngine::InControlCollection(QWidget *Control, const TSearchItem &Collection)
{
    // Parents across window borders too: a floating docked window still
    // belongs to the page it came from.
    for (QWidget *widget = Control; widget; widget = widget->parentWidget()) {
        if (TSearchItem(widget) == Collection)
            return true;
    }
    return false;
}

bool TSearchEngine::InSearchCollection(const TSearchItem &Item, const TSearchItem &Collection) const
{
    const int itemIndex = StackIndexOf(Item);
    const int collectionIndex = StackIndexOf(Collection);
    // E.g. stack [page, grid, cell]: cell in page holds (2 ≥ 0), page in cell does not; an item
    // not on the stack is in no collection.
    return itemIndex >= 0 && collectionIndex >= 0 && itemIndex >= collectionIndex;
}

bool TSearchEngine::CanSearch(const TSearchItem &obj)
{
    if (!TCustomSearchEngine::CanSearch(obj))
        return false;
    QWidget *control = obj.AsWidget();
    const QList<QWidget *> searchControls = SearchControls();
    // An item without a widget, such as a container object, is always entered, as is any item when
    // no controls are chosen.
    if (!control || searchControls.isEmpty())
        return true;
    for (QWidget *searchControl : searchControls) {
        // Entered when obj contains a chosen control or lies inside one.
        if (InControlCollection(searchControl, obj) || InControlCollection(control, TSearchItem(searchControl)))
            return true;
    }
    for (const TSearchContainer &pair : FSearchContainer) {
        // Also entered when obj is an ancestor of a control that has a registered container.
        if (pair.Control && InControlCollection(pair.Control, obj))
            return true;
    }
    return false;
}

bool TSearchEngine::CanSelect(const TSearchItem &obj)
{
    const QList<QWidget *> searchControls = SearchControls();
    if (searchControls.isEmpty())
        return true;
    for (QWidget *searchControl : searchControls) {
        // A match is shown only when the stack passes through a chosen control at or above obj's
        // searcher.
        if (InSearchCollection(obj, TSearchItem(searchControl)))
            return true;
    }
    return false;
}

TSearchItem TSearchEngine::ContainerOf(const TSearchItem &control) const
{
    for (const TSearchContainer &pair : FSearchContainer) {
        // The first pair registered for the control wins; destroyed controls never match.
        if (pair.Control && TSearchItem(pair.Control.data()) == control)
            return pair.Container;
    }
    return {};
}
