/*
 * Shows a dataset in Qt table views in two ways. TDataSetTableModel with TKeloDBGrid is a
 * read-only grid whose delegate and header call the window's OnDrawCell after default painting.
 * TDataSetRowsModel, TPickListDelegate and TDBGridEditing together make an editable grid: the
 * model counts a pending insert row, the delegate offers pick lists and writes only changed text,
 * and TDBGridEditing keeps the view's current row and the dataset's cursor in step, posting or
 * cancelling the row when an editor closes. View rows count from 0 and dataset record numbers from
 * 1, so every crossing between them adds or subtracts one.
 */
#include "framework/KeloDBGrids.h"

#include "core/DataSet.h"
#include "core/DatabaseError.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>

// --- TDataSetTableModel ----------------------------------------------------------

TDataSetTableModel::TDataSetTableModel(QObject *Parent) : QAbstractTableModel(Parent) {}

void TDataSetTableModel::SetDataSet(TDataSet *DataSet)
{
    // The reset brackets the whole switch, and the old connection is cut so the previous dataset
    // no longer resets this model.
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
    // A flat table: a valid parent, a missing dataset or a closed dataset give no rows.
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
    // Controls are disabled and re-enabled here only if they were not disabled already; a caller's
    // own DisableControls stays in force, since Silent is then false and nothing is touched.
    const bool Silent = !FDataSet->ControlsDisabled();
    auto *DataSet = const_cast<TDataSet *>(FDataSet.data());
    if (Silent)
        DataSet->DisableControls();
    // View row 0 is record number 1.
    DataSet->SetRecNo(Index.row() + 1);
    // Display and edit roles both get the field's string form.
    const QVariant Value = DataSet->Fields(Index.column())->AsString();
    // Puts the cursor back on the record it stood on before the read.
    DataSet->SetRecNo(Current);
    if (Silent)
        DataSet->EnableControls();
    return Value;
}

QVariant TDataSetTableModel::headerData(int Section, Qt::Orientation Orientation, int Role) const
{
    if (Role != Qt::DisplayRole || !FDataSet || !FDataSet->Active())
        return QAbstractTableModel::headerData(Section, Orientation, Role);
    // Only horizontal sections within the field count get a label; vertical sections and indexes
    // past the last field fall back to the base.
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
        // The default cell comes first, so the window paints on top of it.
        QStyledItemDelegate::paint(Painter, Option, Index);
        if (FGrid->OnDrawCell) {
            // The painter state is saved around the handler so that pens or clips it sets do not
            // leak into the next cell.
            Painter->save();
            // Row + 1 puts data rows at 1, which leaves 0 for the titles.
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
        // The base drawing is wrapped as well, so the handler starts from the painter state as it
        // was before that drawing.
        Painter->save();
        QHeaderView::paintSection(Painter, Rect, LogicalIndex);
        Painter->restore();
        if (FGrid->OnDrawCell) {
            Painter->save();
            // Titles go to the handler as row 0, with State_Enabled as their only state.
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
    // Replaced so title painting passes through TDrawCellHeader::paintSection.
    setHorizontalHeader(new TDrawCellHeader(this));
    setItemDelegate(new TDrawCellDelegate(this));
    setModel(FModel);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // No edit triggers: this grid is read-only.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    verticalHeader()->hide();
    // Connected after setModel, because setModel installs a new selection model. Selecting view
    // row 3 moves the cursor to record 4.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &Current) {
        if (DataSet() && DataSet()->Active() && Current.isValid())
            DataSet()->SetRecNo(Current.row() + 1);
    });
}

void TKeloDBGrid::SetTitleFontSize(int PointSize)
{
    // Zero and negative sizes are ignored.
    if (PointSize <= 0)
        return;
    QFont Font = horizontalHeader()->font();
    Font.setPointSize(PointSize);
    horizontalHeader()->setFont(Font);
}

// --- TDataSetRowsModel --------------------------------------------------------------------

TDataSetRowsModel::TDataSetRowsModel(QObject *Parent) : QAbstractTableModel(Parent)
{
}

void TDataSetRowsModel::SetDataSet(TDataSet *DataSet)
{
    beginResetModel();
    // Every connection to the old dataset is dropped before the new one is wired.
    for (const QMetaObject::Connection &Connection : FConnections)
        disconnect(Connection);
    FConnections.clear();
    FDataSet = DataSet;
    if (DataSet) {
        FConnections << connect(DataSet, &TDataSet::dataSetChanged, this, [this] { DataSetChanged(); });
        // A change to the current record repaints only the cursor's row across all columns;
        // nothing is repainted when there is no cursor row (−1).
        FConnections << connect(DataSet, &TDataSet::recordChanged, this, [this] {
            const int Row = CursorRow();
            if (Row >= 0 && Row < rowCount())
                emit dataChanged(index(Row, 0), index(Row, columnCount() - 1));
        });
    }
    endResetModel();
    // The count after the reset is the basis for DataSetChanged's comparison.
    FShownRows = rowCount();
}

void TDataSetRowsModel::DataSetChanged()
{
    const int Rows = rowCount();
    // A changed count needs a reset: 5 shown rows and an insert beginning give 6, which differs
    // from 5. With no rows there is no cell range to repaint, so that case resets too.
    if (Rows != FShownRows || Rows == 0) {
        beginResetModel();
        endResetModel();
        FShownRows = Rows;
        return;
    }
    // Same count: every cell is repainted, and the open cell editor survives.
    emit dataChanged(index(0, 0), index(Rows - 1, columnCount() - 1));
}

bool TDataSetRowsModel::Open() const
{
    return FDataSet && FDataSet->Active();
}

int TDataSetRowsModel::CursorRow() const
{
    if (!Open())
        return -1;
    // While inserting, the cursor sits on the pending row after the stored ones: with 5 records it
    // is row 5, the sixth, which rowCount adds.
    if (FDataSet->State() == TDataSetState::dsInsert)
        return FDataSet->RecordCount();
    // RecNo counts from 1; an empty dataset has no cursor row.
    return FDataSet->IsEmpty() ? -1 : FDataSet->RecNo() - 1;
}

bool TDataSetRowsModel::Editing(int Row) const
{
    if (!Open())
        return false;
    const TDataSetState State = FDataSet->State();
    // True only for the cursor's row, and only in edit or insert state.
    return (State == TDataSetState::dsEdit || State == TDataSetState::dsInsert) && Row == CursorRow();
}

int TDataSetRowsModel::rowCount(const QModelIndex &Parent) const
{
    if (Parent.isValid() || !Open())
        return 0;
    // One extra row while inserting, for the pending new record.
    return FDataSet->RecordCount() + (FDataSet->State() == TDataSetState::dsInsert ? 1 : 0);
}

// --- TPickListDelegate ----------------------------------------------------------------------

TPickListDelegate::TPickListDelegate(TPickList PickList, QObject *Parent)
    : QStyledItemDelegate(Parent), FPickList(std::move(PickList))
{
}

QWidget *TPickListDelegate::createEditor(QWidget *Parent, const QStyleOptionViewItem &Option,
                                         const QModelIndex &Index) const
{
    // With no list function, or an empty list for this cell, the standard editor is used.
    const QStringList Liste = FPickList ? FPickList(Index) : QStringList();
    if (Liste.isEmpty())
        return QStyledItemDelegate::createEditor(Parent, Option, Index);
    auto *Auswahl = new QComboBox(Parent);
    Auswahl->setEditable(true);
    // With NoInsert a typed value is not added to the list but stays as the combo's current text.
    Auswahl->setInsertPolicy(QComboBox::NoInsert);
    Auswahl->addItems(Liste);
    return Auswahl;
}

void TPickListDelegate::setEditorData(QWidget *Editor, const QModelIndex &Index) const
{
    if (auto *Auswahl = qobject_cast<QComboBox *>(Editor)) {
        Auswahl->setCurrentText(Index.data(Qt::EditRole).toString());
        // What the user types replaces the cell's text, as in a plain cell
        // (the view selects the text of a line edit, not of a combo box).
        if (Auswahl->lineEdit())
            Auswahl->lineEdit()->selectAll();
    } else
        QStyledItemDelegate::setEditorData(Editor, Index);
}

void TPickListDelegate::setModelData(QWidget *Editor, QAbstractItemModel *Model, const QModelIndex &Index) const
{
    QString Text;
    // A combo gives its current text and a line edit its text; any other editor is left to the
    // base.
    if (auto *Auswahl = qobject_cast<QComboBox *>(Editor))
        Text = Auswahl->currentText();
    else if (auto *Zeile = qobject_cast<QLineEdit *>(Editor))
        Text = Zeile->text();
    else
        return QStyledItemDelegate::setModelData(Editor, Model, Index);
    // Only a changed text is written. A cell holding a value left as it was calls no setData.
    if (Text != Index.data(Qt::EditRole).toString())
        Model->setData(Index, Text, Qt::EditRole);
}

// --- TDBGridEditing ---------------------------------------------------------------------------

namespace {

bool Editing(const TDataSet *DataSet)
{
    // Null counts as not editing.
    return DataSet && (DataSet->State() == TDataSetState::dsEdit || DataSet->State() == TDataSetState::dsInsert);
}

} // namespace

TDBGridEditing::TDBGridEditing(QTableView *View, std::function<TDataSet *()> DataSet, std::function<int()> CursorRow)
    : QObject(View), FView(View), FDataSet(std::move(DataSet)), FCursorRow(std::move(CursorRow))
{
    connect(View->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &Current) {
        TDataSet *D = FDataSet();
        // The pending insert row (row ≥ RecordCount) has no record to move to: with 5 records and
        // an insert, choosing row 5 does nothing here.
        if (!D || !D->Active() || !Current.isValid() || Current.row() >= D->RecordCount())
            return;
        // Already on the cursor's row, for example after FollowCursor moved the selection, so the
        // cursor is not moved again.
        if (Current.row() == FCursorRow())
            return;
        try {
            // Moving the cursor may post a pending edit; EAbort means the post was refused.
            D->SetRecNo(Current.row() + 1);
        } catch (const EAbort &) {
            // The row could not be posted and the user was told why: the
            // choice goes back to the row being edited.
            FollowCursor();
        }
    });
    // A reset clears the view's current index, so the cursor's row is chosen again.
    connect(View->model(), &QAbstractItemModel::modelReset, this, [this] { FollowCursor(); });
    // Uses the delegate the view has now, which is why the delegate must be set before
    // construction.
    connect(View->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
            [this](QWidget *, QAbstractItemDelegate::EndEditHint Hint) { EditorClosed(Hint); });
    // Watches the view for Escape and F2.
    View->installEventFilter(this);
    ConnectDataSet();
}

void TDBGridEditing::ConnectDataSet()
{
    TDataSet *D = FDataSet();
    // The same dataset keeps its connections. FConnected is a QPointer, so a deleted dataset reads
    // as null and gets rewired.
    if (D == FConnected)
        return;
    disconnect(FRecordChanged);
    disconnect(FDataChanged);
    FConnected = D;
    if (!D)
        return;
    // The navigator's buttons and every other move of the cursor.
    FRecordChanged = connect(D, &TDataSet::recordChanged, this, [this] { FollowCursor(); });
    FDataChanged = connect(D, &TDataSet::dataSetChanged, this, [this] { FollowCursor(); });
}

void TDBGridEditing::FollowCursor()
{
    // The dataset function may return another dataset over time, so each follow checks the
    // connections again.
    ConnectDataSet();
    const int Row = FCursorRow ? FCursorRow() : -1;
    QAbstractItemModel *Model = FView->model();
    // Does nothing when there is no row, the row is past the model, or the row is already current.
    if (!Model || Row < 0 || Row >= Model->rowCount() || FView->currentIndex().row() == Row)
        return;
    // Keeps the current column; without a current index the first column is used.
    const int Column = FView->currentIndex().isValid() ? FView->currentIndex().column() : 0;
    // This emits currentRowChanged, whose handler finds the row equal to the cursor row and
    // returns, so the two do not loop.
    FView->selectionModel()->setCurrentIndex(Model->index(Row, Column), QItemSelectionModel::ClearAndSelect);
}

void TDBGridEditing::EditCursorRow(int FirstColumn)
{
    FollowCursor();
    QAbstractItemModel *Model = FView->model();
    const int Row = FCursorRow ? FCursorRow() : -1;
    if (!Model || Row < 0 || Row >= Model->rowCount())
        return;
    for (int Step = 0; Step < Model->columnCount(); ++Step) {
        // Wraps around: with 4 columns and FirstColumn 2 it tries 2, 3, 0, 1. When no column is
        // shown and editable, no editor opens.
        const int Column = (FirstColumn + Step) % Model->columnCount();
        const QModelIndex Cell = Model->index(Row, Column);
        if (FView->isColumnHidden(Column) || !(Model->flags(Cell) & Qt::ItemIsEditable))
            continue;
        // The view takes the focus first, so the editor opens in a focused view.
        FView->setFocus(Qt::OtherFocusReason);
        FView->selectionModel()->setCurrentIndex(Cell, QItemSelectionModel::ClearAndSelect);
        FView->scrollTo(Cell);
        FView->edit(Cell);
        return;
    }
}

void TDBGridEditing::EditorClosed(QAbstractItemDelegate::EndEditHint Hint)
{
    // Enter in the editor brings SubmitModelCache and Escape brings RevertModelCache; other hints,
    // such as Tab to the next cell, leave the row in edit mode.
    if (Hint == QAbstractItemDelegate::SubmitModelCache)
        PostPending();
    else if (Hint == QAbstractItemDelegate::RevertModelCache)
        CancelPending();
}

void TDBGridEditing::PostPending()
{
    TDataSet *D = FDataSet();
    // Nothing to post unless the dataset is in edit or insert state.
    if (!Editing(D))
        return;
    try {
        D->Post();
    } catch (const EAbort &) {
        // Refused with a message; the row stays in edit mode to be corrected.
    }
}

void TDBGridEditing::CancelPending()
{
    TDataSet *D = FDataSet();
    if (Editing(D))
        D->Cancel();
}

bool TDBGridEditing::eventFilter(QObject *Watched, QEvent *Event)
{
    // Only key presses on the view itself are handled.
    if (Watched != FView || Event->type() != QEvent::KeyPress)
        return QObject::eventFilter(Watched, Event);
    const int Key = static_cast<QKeyEvent *>(Event)->key();
    // An open cell editor has the focus and its own Escape; this is the
    // Escape on the grid itself.
    if (Key == Qt::Key_Escape && Editing(FDataSet())) {
        CancelPending();
        // The Escape is consumed, so the view does not act on it too.
        return true;
    }
    // F2 edits the cell's text as it stands, the caret at its end (typing
    // into the chosen cell replaces the text instead).
    const QModelIndex Current = FView->currentIndex();
    if (Key == Qt::Key_F2 && Current.isValid() && (Current.flags() & Qt::ItemIsEditable)) {
        FView->edit(Current);
        // edit() has opened the editor and given it the focus, so the focus widget is the editor.
        QWidget *Editor = QApplication::focusWidget();
        auto *Zeile = qobject_cast<QLineEdit *>(Editor);
        // For a combo box the caret belongs to its inner line edit.
        if (auto *Auswahl = qobject_cast<QComboBox *>(Editor))
            Zeile = Auswahl->lineEdit();
        if (Zeile) {
            Zeile->deselect();
            Zeile->end(false);
        }
        // F2 on an editable cell is consumed even when the editor is neither kind.
        return true;
    }
    return QObject::eventFilter(Watched, Event);
}
