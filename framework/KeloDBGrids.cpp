#include "framework/KeloDBGrids.h"

#include "core/DataSet.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>

// --- TDataSetTableModel ----------------------------------------------------------

TDataSetTableModel::TDataSetTableModel(QObject *Parent) : QAbstractTableModel(Parent) {}

void TDataSetTableModel::SetDataSet(TDataSet *DataSet)
{
    beginResetModel();
    disconnect(FChanged);
    FDataSet = DataSet;
    if (DataSet)
        FChanged = connect(DataSet, &TDataSet::dataSetChanged, this, [this] {
            beginResetModel();
            endResetModel();
        });
    endResetModel();
}

int TDataSetTableModel::rowCount(const QModelIndex &Parent) const
{
    return Parent.isValid() || !FDataSet || !FDataSet->Active() ? 0 : FDataSet->RecordCount();
}

int TDataSetTableModel::columnCount(const QModelIndex &Parent) const
{
    return Parent.isValid() || !FDataSet || !FDataSet->Active() ? 0 : FDataSet->FieldCount();
}

QVariant TDataSetTableModel::data(const QModelIndex &Index, int Role) const
{
    if (!FDataSet || !Index.isValid() || (Role != Qt::DisplayRole && Role != Qt::EditRole))
        return {};
    // Reading a row means moving the cursor there; the window's row stays put.
    const int Current = FDataSet->RecNo();
    const bool Silent = !FDataSet->ControlsDisabled();
    auto *DataSet = const_cast<TDataSet *>(FDataSet.data());
    if (Silent)
        DataSet->DisableControls();
    DataSet->SetRecNo(Index.row() + 1);
    const QVariant Value = DataSet->Fields(Index.column())->AsString();
    DataSet->SetRecNo(Current);
    if (Silent)
        DataSet->EnableControls();
    return Value;
}

QVariant TDataSetTableModel::headerData(int Section, Qt::Orientation Orientation, int Role) const
{
    if (Role != Qt::DisplayRole || !FDataSet || !FDataSet->Active())
        return QAbstractTableModel::headerData(Section, Orientation, Role);
    if (Orientation == Qt::Horizontal && Section < FDataSet->FieldCount())
        return FDataSet->Fields(Section)->DisplayLabel();
    return QAbstractTableModel::headerData(Section, Orientation, Role);
}

// --- TKeloDBGrid ---------------------------------------------------------------

namespace {

// Data cells: the view's own drawing, then the window's.
class TDrawCellDelegate : public QStyledItemDelegate
{
public:
    explicit TDrawCellDelegate(TKeloDBGrid *Grid) : QStyledItemDelegate(Grid), FGrid(Grid) {}

    void paint(QPainter *Painter, const QStyleOptionViewItem &Option, const QModelIndex &Index) const override
    {
        QStyledItemDelegate::paint(Painter, Option, Index);
        if (FGrid->OnDrawCell) {
            Painter->save();
            FGrid->OnDrawCell(FGrid, *Painter, Index.column(), Index.row() + 1, Option.rect, Option.state);
            Painter->restore();
        }
    }

private:
    TKeloDBGrid *FGrid;
};

// Title cells: the header's own drawing, then the window's.
class TDrawCellHeader : public QHeaderView
{
public:
    explicit TDrawCellHeader(TKeloDBGrid *Grid) : QHeaderView(Qt::Horizontal, Grid), FGrid(Grid) {}

protected:
    void paintSection(QPainter *Painter, const QRect &Rect, int LogicalIndex) const override
    {
        Painter->save();
        QHeaderView::paintSection(Painter, Rect, LogicalIndex);
        Painter->restore();
        if (FGrid->OnDrawCell) {
            Painter->save();
            FGrid->OnDrawCell(FGrid, *Painter, LogicalIndex, 0, Rect, QStyle::State_Enabled);
            Painter->restore();
        }
    }

private:
    TKeloDBGrid *FGrid;
};

} // namespace

TKeloDBGrid::TKeloDBGrid(QWidget *Parent) : QTableView(Parent), FModel(new TDataSetTableModel(this))
{
    setHorizontalHeader(new TDrawCellHeader(this));
    setItemDelegate(new TDrawCellDelegate(this));
    setModel(FModel);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    verticalHeader()->hide();
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &Current) {
        if (DataSet() && DataSet()->Active() && Current.isValid())
            DataSet()->SetRecNo(Current.row() + 1);
    });
}

void TKeloDBGrid::SetTitleFontSize(int PointSize)
{
    if (PointSize <= 0)
        return;
    QFont Font = horizontalHeader()->font();
    Font.setPointSize(PointSize);
    horizontalHeader()->setFont(Font);
}

// --- TPickListDelegate ----------------------------------------------------------------------

TPickListDelegate::TPickListDelegate(TPickList PickList, QObject *Parent)
    : QStyledItemDelegate(Parent), FPickList(std::move(PickList))
{
}

QWidget *TPickListDelegate::createEditor(QWidget *Parent, const QStyleOptionViewItem &Option,
                                         const QModelIndex &Index) const
{
    const QStringList Liste = FPickList ? FPickList(Index) : QStringList();
    if (Liste.isEmpty())
        return QStyledItemDelegate::createEditor(Parent, Option, Index);
    auto *Auswahl = new QComboBox(Parent);
    Auswahl->setEditable(true);
    Auswahl->setInsertPolicy(QComboBox::NoInsert);
    Auswahl->addItems(Liste);
    return Auswahl;
}

void TPickListDelegate::setEditorData(QWidget *Editor, const QModelIndex &Index) const
{
    if (auto *Auswahl = qobject_cast<QComboBox *>(Editor))
        Auswahl->setCurrentText(Index.data(Qt::EditRole).toString());
    else
        QStyledItemDelegate::setEditorData(Editor, Index);
}

void TPickListDelegate::setModelData(QWidget *Editor, QAbstractItemModel *Model, const QModelIndex &Index) const
{
    QString Text;
    if (auto *Auswahl = qobject_cast<QComboBox *>(Editor))
        Text = Auswahl->currentText();
    else if (auto *Zeile = qobject_cast<QLineEdit *>(Editor))
        Text = Zeile->text();
    else
        return QStyledItemDelegate::setModelData(Editor, Model, Index);
    if (Text != Index.data(Qt::EditRole).toString())
        Model->setData(Index, Text, Qt::EditRole);
}
