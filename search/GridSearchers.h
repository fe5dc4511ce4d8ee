#pragma once

// Searchers for a data grid: the grid walks the rows of its dataset, the
// column collection the columns of the current row, and the cell searcher the
// text a cell shows. A closed dataset has no rows.

#include "search/SearchObject.h"

#include "framework/KeloDBGrids.h"

#include <QPointer>

class TDataSet;

// The columns of a data grid, for the walk of the current row.
struct TDBGridColumns {
    QPointer<TKeloDBGrid> Grid;
};

// One cell of the current row.
struct TDBGridCell {
    QPointer<TKeloDBGrid> Grid;
    int Column = 0;
};

class TDataSetSearch : public TSearchObject
{
public:
    TDataSetSearch(TCustomSearchEngine *Sender, const TSearchItem &Item, TDataSet *DataSet);

    bool Bof() const override;
    void First() override;
    void Prior() override;
    void Next() override;
    void Last() override;
    bool Eof() const override;
    void Initialize() override;
    int Count() const;

protected:
    bool Open() const;

    QPointer<TDataSet> FDataSet;
};

class TDBGridSearch : public TDataSetSearch
{
public:
    TDBGridSearch(TCustomSearchEngine *Sender, const TSearchItem &Item);

    TSearchItem Target() const override { return FDBGrid.data(); }
    TSearchItem CurrentItem() override { return &FColumns; }

private:
    QPointer<TKeloDBGrid> FDBGrid;
    TDBGridColumns FColumns;
};

class TDBGridColumnsSearch : public TArraySearch
{
public:
    TDBGridColumnsSearch(TCustomSearchEngine *Sender, const TSearchItem &Item);

    int Count() const override;
    TSearchItem Target() const override { return DBGridColumns; }
    TSearchItem CurrentItem() override;

private:
    TDBGridColumns *DBGridColumns;
    TDBGridCell FCell;
};

class TDBGridCellSearch : public TStringSearch
{
public:
    TDBGridCellSearch(TCustomSearchEngine *Sender, const TSearchItem &Item);

    QString SearchText() const override;
    TSearchItem Target() const override { return FCell; }
    void Select() override;

private:
    TDBGridCell *FCell;
};
