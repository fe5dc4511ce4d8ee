/*
 * Lets the search engine walk the appointments of the day grid and match their text.
 * TTimerGridSearch treats a grid as a list of appointment keys. It hands out one TTerminFundstelle
 * member that holds the grid and the current key. TTerminTextSearch reads that Fundstelle to fetch
 * the participant and note, and to select the appointment. Both go through DayViewOf, which yields
 * objects only for the grid of a TfmTermine whose day view is active, so the month view offers
 * nothing to search.
 */
#include "appointments/TerminSuche.h"

#include "appointments/Termine.h"
#include "appointments/TimerGrid.h"
#include "appointments/TimerObjects.h"
#include "search/SearchRegistry.h"
#include "search/SearcherSupport.h"
#include "search/VisibleSelection.h"

#include <algorithm>

TDVObjects *DayViewOf(const TTimerGrid *Grid)
{
    // The walk ends at the first TfmTermine ancestor. If that form's grid or active view does not
    // match, the result is nullptr; no form further up is tried.
    for (QObject *Parent = Grid ? Grid->parent() : nullptr; Parent; Parent = Parent->parent())
        if (auto *Form = qobject_cast<TfmTermine *>(Parent))
            return Form->sgTerminuebersicht == Grid && Form->ActiveObjects() == Form->DVObjects() ? Form->DVObjects()
                                                                                                  : nullptr;
    return nullptr;
}

namespace {

const TTerminData *Eintrag(const TTerminFundstelle &Stelle)
{
    // The entry is looked up by key at each call rather than kept as a pointer.
    TDVObjects *Objects = DayViewOf(Stelle.Grid);
    return Objects ? Objects->FindTermin(Stelle.EinzelterminID) : nullptr;
}

} // namespace

// --- TTimerGridSearch ------------------------------------------------------------------------

TTimerGridSearch::TTimerGridSearch(TCustomSearchEngine *Sender, const TSearchItem &Item)
    : TArraySearch(Sender, Item), FGrid(SearchedObject<TTimerGrid>(this, Item))
{
    // CurrentItem only changes the key of this member and returns its address.
    FStelle.Grid = FGrid;
}

std::vector<int> TTimerGridSearch::IDs() const
{
    std::vector<int> Result;
    TDVObjects *Objects = DayViewOf(FGrid);
    if (!Objects)
        return Result;
    // An appointment over midnight has an entry in each of its day columns;
    // the search meets it once, where it begins.
    for (int Col = 1; Col <= Objects->DayColumns(); ++Col)
        for (const auto &Entry : Objects->Column(Col))
            if (std::find(Result.begin(), Result.end(), Entry->EinzelterminID) == Result.end())
                Result.push_back(Entry->EinzelterminID);
    // The order is day column by day column, in each column's stored order; the bookmarks index
    // this list.
    return Result;
}

int TTimerGridSearch::Count() const { return int(IDs().size()); }

void TTimerGridSearch::Initialize()
{
    // The search goes on from the selected appointment, as in a list.
    const std::vector<int> Liste = IDs();
    TDVObjects *Objects = DayViewOf(FGrid);
    const TTerminData *Selected = Objects ? Objects->SelectedData() : nullptr;
    const auto It = Selected ? std::find(Liste.begin(), Liste.end(), Selected->EinzelterminID) : Liste.end();
    // The bookmark is -1 when nothing is selected or the selected appointment is not among the
    // keys.
    SetBookmark(It == Liste.end() ? -1 : int(It - Liste.begin()));
}

TSearchItem TTimerGridSearch::CurrentItem()
{
    const std::vector<int> Liste = IDs();
    // The list is rebuilt at every step, so a bookmark beyond a list that has since shrunk gives
    // GoneControl.
    if (Bookmark() < 0 || Bookmark() >= int(Liste.size()))
        return GoneControl();
    FStelle.EinzelterminID = Liste[size_t(Bookmark())];
    return &FStelle;
}

// --- TTerminTextSearch -----------------------------------------------------------------------

TTerminTextSearch::TTerminTextSearch(TCustomSearchEngine *Sender, const TSearchItem &Item)
    : TStringSearch(Sender, Item), FStelle(SearchedObject<TTerminFundstelle>(this, Item))
{
}

QString TTerminTextSearch::SearchText() const
{
    const TTerminData *Entry = Eintrag(*FStelle);
    if (!Entry)
        return QString();
    // The participant's name comes first, then the note on its own line when there is one.
    return Entry->Notiz.isEmpty() ? Entry->Teilnehmer : Entry->Teilnehmer + QLatin1Char('\n') + Entry->Notiz;
}

void TTerminTextSearch::Select()
{
    TDVObjects *Objects = DayViewOf(FStelle->Grid);
    TTimerGrid *Grid = FStelle->Grid;
    PTerminData Entry = Objects ? Objects->FindTermin(FStelle->EinzelterminID) : nullptr;
    if (!Entry)
        return;
    ShowSearchedControl(Grid);
    Objects->SetSelectedData(Entry);
    // The first row of the box comes into view when it is scrolled away.
    for (int Row = Grid->FixedRows(); Row < Grid->RowCount(); ++Row)
        if (Objects->RowToSlot(Row) == Entry->TopRow) {
            // A row that has scrolled out of view has an empty cell rectangle.
            if (Grid->CellRect(Entry->Col, Row).isEmpty())
                Grid->SetTopRow(Row);
            break;
        }
    Grid->update();
}

// --- registration ------------------------------------------------------------------------------

void RegisterTerminSearchers(TSearchRegistry &Registry)
{
    Registry.RegisterSearchClass<TTimerGrid, TTimerGridSearch>(true);
    Registry.RegisterSearchClass<TTerminFundstelle, TTerminTextSearch>(false);
}

void EnsureTerminSearchersRegistered()
{
    // A function-local static runs the registration only once, even when this is called again.
    static const bool Registered = [] {
        RegisterTerminSearchers(TSearchRegistry::Global());
        return true;
    }();
    (void)Registered;
}
