#pragma once

// The calendar's appointments as the search walks them: the grid of a day
// view is a list of its appointments (each once, even when it spans several
// day columns, in the order of the columns and then of the begin), and each
// appointment is the text of its participant and its note. A match selects
// the appointment in the grid and scrolls its first row into view. The month
// view shows no boxes, so there is nothing to walk while it is active.

#include "search/SearchObject.h"

#include <QPointer>

#include <vector>

class TDVObjects;
class TSearchRegistry;
class TTimerGrid;

// One appointment of the grid, as the position the grid searcher stands on.
struct TTerminFundstelle
{
    QPointer<TTimerGrid> Grid;
    int EinzelterminID = 0;
};

class TTimerGridSearch : public TArraySearch
{
public:
    TTimerGridSearch(TCustomSearchEngine *Sender, const TSearchItem &Item);

    int Count() const override;
    TSearchItem Target() const override { return FGrid.data(); }
    void Initialize() override;
    TSearchItem CurrentItem() override;

private:
    std::vector<int> IDs() const;

    QPointer<TTimerGrid> FGrid;
    TTerminFundstelle FStelle;
};

class TTerminTextSearch : public TStringSearch
{
public:
    TTerminTextSearch(TCustomSearchEngine *Sender, const TSearchItem &Item);

    QString SearchText() const override;
    TSearchItem Target() const override { return FStelle; }
    void Select() override;

private:
    TTerminFundstelle *FStelle;
};

// The day-view object that draws into a calendar grid, or none while the
// grid shows no day view.
TDVObjects *DayViewOf(const TTimerGrid *Grid);

// Adds the calendar's searchers to a registry (the program's one unless told).
void RegisterTerminSearchers(TSearchRegistry &Registry);
void EnsureTerminSearchersRegistered();
