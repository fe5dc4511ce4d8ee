/*
 * Walks a data grid in three levels. TDBGridSearch steps through the rows of the grid's dataset
 * and hands out one shared column collection. TDBGridColumnsSearch steps an index over the model's
 * columns and hands out one reused cell. TDBGridCellSearch reads or selects that cell. No cell
 * stores a row: CellIndex takes it from the dataset's RecNo each time, so a cell stands for its
 * column in whatever record the dataset is on.
 */
#include "search/GridSearchers.h"

#include "core/DataSet.h"
#include "framework/KeloDBGrids.h"
#include "search/SearcherSupport.h"
#include "search/VisibleSelection.h"

namespace {

// Used in TDBGridSearch's initializer list to get the dataset from the searched grid, because
// TDataSetSearch takes the dataset as a constructor argument.
TDataSet *DataSetOf(const TSearchObject *Searcher, const TSearchItem &Item)
{
    return SearchedObject<TKeloDBGrid>(Searcher, Item)->DataSet();
}

QModelIndex CellIndex(const TDBGridCell &Cell)
{
    if (!Cell.Grid || !Cell.Grid->DataSet())
        return {};
    // RecNo counts from 1 and model rows from 0, so record 3 is row 2. A missing grid or dataset
    // gives an invalid index, which the callers treat as an empty cell.
    return Cell.Grid->model()->index(Cell.Grid->DataSet()->RecNo() - 1, Cell.Column);
}

} // namespace

// --- TDataSetSearch ----------------------------------------------------------

TDataSetSearch::TDataSetSearch(TCustomSearchEngine *Sender, const TSearchItem &Item, TDataSet *DataSet)
    : TSearchObject(Sender, Item), FDataSet(DataSet)
{
}

// A missing or inactive dataset counts as both Bof and Eof and as zero records, and every step
// does nothing, so the walk over a closed dataset ends at once.
bool TDataSetSearch::Open() const { return FDataSet && FDataSet->Active(); }

bool TDataSetSearch::Bof() const { return !Open() || FDataSet->Bof(); }

bool TDataSetSearch::Eof() const { return !Open() || FDataSet->Eof(); }

void TDataSetSearch::First()
{
    if (Open())
        FDataSet->First();
}

void TDataSetSearch::Prior()
{
    if (Open())
        FDataSet->Prior();
}

void TDataSetSearch::Next()
{
    if (Open())
        FDataSet->Next();
}

void TDataSetSearch::Last()
{
    if (Open())
        FDataSet->Last();
}

void TDataSetSearch::Initialize() { First(); }

int TDataSetSearch::Count() const { return Open() ? FDataSet->RecordCount() : 0; }

// --- TDBGridSearch -----------------------------------------------------------

TDBGridSearch::TDBGridSearch(TCustomSearchEngine *Sender, const TSearchItem &Item)
    : TDataSetSearch(Sender, Item, DataSetOf(this, Item)), FDBGrid(Item.As<TKeloDBGrid>())
{
    FColumns.Grid = FDBGrid;
}

// --- TDBGridColumnsSearch ----------------------------------------------------

TDBGridColumnsSearch::TDBGridColumnsSearch(TCustomSearchEngine *Sender, const TSearchItem &Item)
    : TArraySearch(Sender, Item), DBGridColumns(SearchedObject<TDBGridColumns>(this, Item))
{
    FCell.Grid = DBGridColumns->Grid;
}

int TDBGridColumnsSearch::Count() const
{
    return DBGridColumns->Grid ? DBGridColumns->Grid->model()->columnCount() : 0;
}

TSearchItem TDBGridColumnsSearch::CurrentItem()
{
    // The same cell object is handed out for every column, with its Column overwritten to the
    // current bookmark, so whatever holds it sees the column of the latest step.
    FCell.Column = Bookmark();
    return &FCell;
}

// --- TDBGridCellSearch -------------------------------------------------------

TDBGridCellSearch::TDBGridCellSearch(TCustomSearchEngine *Sender, const TSearchItem &Item)
    : TStringSearch(Sender, Item), FCell(SearchedObject<TDBGridCell>(this, Item))
{
}

QString TDBGridCellSearch::SearchText() const
{
    const QModelIndex Index = CellIndex(*FCell);
    return Index.isValid() ? Index.data(Qt::DisplayRole).toString() : QString();
}

void TDBGridCellSearch::Select()
{
    const QModelIndex Index = CellIndex(*FCell);
    if (!Index.isValid())
        return;
    ShowSearchedControl(FCell->Grid);
    FCell->Grid->setCurrentIndex(Index);
    FCell->Grid->scrollTo(Index);
}
