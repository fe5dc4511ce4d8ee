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
