#pragma once

#include "core/DataSet.h"
#include "framework/DisplaySizeTargets.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>

#include <functional>

// The rows of a dataset as a read-only table: one column per field, headed by
// its display label. The model follows the dataset's signals, so a reopened
// or edited dataset shows at once.
class TDataSetTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit TDataSetTableModel(QObject *Parent = nullptr);

    TDataSet *DataSet() const { return FDataSet; }
    void SetDataSet(TDataSet *DataSet);

    int rowCount(const QModelIndex &Parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &Parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &Index, int Role = Qt::DisplayRole) const override;
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role = Qt::DisplayRole) const override;

private:
    QPointer<TDataSet> FDataSet;
    QMetaObject::Connection FChanged;
};

// A table view over a dataset that draws every cell, titles included, as a
// table view does and then lets the window paint over it. The current row
// follows the dataset's cursor.
class TKeloDBGrid : public QTableView, public IDisplaySizeDataGrid
{
    Q_OBJECT
public:
    // Title cells come as ARow 0, data rows from 1; columns count from 0.
    using TDrawCellEvent = std::function<void(TKeloDBGrid *Sender, QPainter &Painter, int ACol, int ARow,
                                              const QRect &Rect, QStyle::State State)>;

    explicit TKeloDBGrid(QWidget *Parent = nullptr);

    TDataSet *DataSet() const { return FModel->DataSet(); }
    void SetDataSet(TDataSet *DataSet) { FModel->SetDataSet(DataSet); }
    TDataSetTableModel *Model() const { return FModel; }

    TDrawCellEvent OnDrawCell;

    // Only the titles follow the display size; the data cells keep the
    // window's font.
    void SetTitleFontSize(int PointSize) override;

private:
    TDataSetTableModel *FModel;
};

// The rows of a data set for an editable grid: its stored rows and, while a
// row is inserted, the pending new row at the end, where the cursor is. A
// change of the data set that keeps the number of rows (a row entering or
// leaving edit mode, a post, a requery of as many rows) repaints the rows
// instead of resetting the view: a reset would close the cell editor the
// user is typing into, move the focus and, with it, the cursor, and the
// edit just begun would be cancelled under the typed text.
class TDataSetRowsModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit TDataSetRowsModel(QObject *Parent = nullptr);

    TDataSet *DataSet() const { return FDataSet; }
    void SetDataSet(TDataSet *DataSet);
    bool Open() const;
    // The row of the cursor, the pending new row while inserting; −1 when none.
    int CursorRow() const;
    // Whether Row is the row being edited or inserted.
    bool Editing(int Row) const;

    int rowCount(const QModelIndex &Parent = QModelIndex()) const override;

private:
    void DataSetChanged();

    QPointer<TDataSet> FDataSet;
    int FShownRows = 0;
    QList<QMetaObject::Connection> FConnections;
};

// The in-place editor of a data grid: a cell with a pick list edits in an
// editable combo box (the list offers, the user may still type), every other
// cell in the standard editor. Leaving a cell unchanged writes nothing, so a
// look into a cell never puts its row into edit mode.
class TPickListDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    // The pick list of a cell; empty: no list, the standard editor.
    using TPickList = std::function<QStringList(const QModelIndex &Index)>;

    TPickListDelegate(TPickList PickList, QObject *Parent);

    QWidget *createEditor(QWidget *Parent, const QStyleOptionViewItem &Option, const QModelIndex &Index) const override;
    void setEditorData(QWidget *Editor, const QModelIndex &Index) const override;
    void setModelData(QWidget *Editor, QAbstractItemModel *Model, const QModelIndex &Index) const override;

private:
    TPickList FPickList;
};

// Makes a table view over a data set edit like a desktop data grid:
// - the chosen row and the data set's cursor follow each other (the record
//   navigator's buttons move the chosen row; choosing another row posts a
//   pending edit, as every move of the cursor does);
// - Enter in a cell editor posts the row; Escape, in the editor or in the
//   grid, cancels the row's pending edit or insert;
// - typing into a chosen cell replaces its text.
// A refused post (EAbort: its before-hook told the user why) keeps the row
// in edit mode for the user to correct. Create it after the view's model
// and delegate are set; it lives as a child of the view.
//
//   new TDBGridEditing(Gitter, [this] { return FKostenarten; }, [this] { return FModell->AktuelleZeile(); });
class TDBGridEditing : public QObject
{
    Q_OBJECT
public:
    // DataSet: the data set behind the rows (may be null or closed).
    // CursorRow: the view row of its cursor (the pending new row while
    // inserting), −1 when there is none.
    TDBGridEditing(QTableView *View, std::function<TDataSet *()> DataSet, std::function<int()> CursorRow);

    // Moves the chosen cell to the cursor's row, keeping the column.
    void FollowCursor();
    // Takes the focus into a cell of the cursor's row and opens its editor:
    // after a new row was added, what the user types goes there. The cell
    // is in FirstColumn when it is shown and editable, else the first such.
    void EditCursorRow(int FirstColumn = 0);

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void ConnectDataSet();
    void EditorClosed(QAbstractItemDelegate::EndEditHint Hint);
    void PostPending();
    void CancelPending();

    QTableView *FView;
    std::function<TDataSet *()> FDataSet;
    std::function<int()> FCursorRow;
    QPointer<TDataSet> FConnected;
    QMetaObject::Connection FRecordChanged;
    QMetaObject::Connection FDataChanged;
};
