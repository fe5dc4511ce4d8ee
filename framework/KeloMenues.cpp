/*
 * Builds one shared edit context menu and opens it for edit controls anywhere in the application.
 * The constructor creates six actions, becomes the global instance if none exists yet, and
 * installs itself as an event filter on the application. eventFilter turns each context-menu event
 * into a target through MenuTarget; Popup then runs Prepare, which asks CanEdit for the control's
 * state, enables the items and remembers the control in FComponent. When an item fires, its
 * handler resolves FComponent through EditControl (the open cell editor for a grid), and ActOn
 * hands the work to the line-edit or the text-document operation.
 */
#include "framework/KeloMenues.h"

#include "core/ADODaten.h"
#include "framework/ComponentTexts.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTextEdit>

namespace {

// Holds the first instance constructed; later instances do not replace it, and the destructor
// clears it only when it points to itself.
TdmMenues *GlobalInstance = nullptr;

// Paste is offered only for non-empty text: no mime data, data without text, or an empty string
// all count as nothing to paste.
bool ClipboardHasText()
{
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasText() && !data->text().isEmpty();
}

// selectedText() returns paragraph breaks as U+2029 and line breaks as U+2028; both become '\n' so
// the copied text holds ordinary newlines.
QString PlainSelection(const QTextCursor &Cursor)
{
    QString text = Cursor.selectedText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return text;
}

// The line edit inside a spin box (its own accessor is protected).
QLineEdit *SpinBoxEdit(QAbstractSpinBox *SpinBox)
{
    // Only a direct child is taken, so a line edit nested deeper inside the spin box is never
    // mistaken for its own.
    return SpinBox->findChild<QLineEdit *>(QString(), Qt::FindDirectChildrenOnly);
}

// A control with any other policy keeps its own menu; the filter then leaves its event alone.
bool UsesDefaultMenu(const QWidget *Widget)
{
    return Widget->contextMenuPolicy() == Qt::DefaultContextMenu;
}

// A table view whose edit triggers are NoEditTriggers is read-only and gets no menu.
bool IsEditableGrid(const QWidget *Widget)
{
    const auto *grid = qobject_cast<const QTableView *>(Widget);
    return grid && grid->editTriggers() != QAbstractItemView::NoEditTriggers;
}

} // namespace

TdmMenues *dmMenues()
{
    return GlobalInstance;
}

TdmMenues::TdmMenues(QObject *parent) : QObject(parent), FMenu(std::make_unique<QMenu>())
{
    setObjectName(QStringLiteral("dmMenues"));
    FMenu->setObjectName(QStringLiteral("popmnuCustomEdit"));
    FRueckgaengig = AddItem(QStringLiteral("itmRueckgaengig"), QStringLiteral("&R\u00FCckg\u00E4ngig"),
                            QStringLiteral("R\u00FCckg\u00E4ngig"), &TdmMenues::itmRueckgaengigClick);
    FMenu->addSeparator();
    FAusschneiden = AddItem(QStringLiteral("itmAusschneiden"), QStringLiteral("&Ausschneiden"),
                            QStringLiteral("Ausschneiden"), &TdmMenues::itmAusschneidenClick);
    FKopieren = AddItem(QStringLiteral("itmKopieren"), QStringLiteral("&Kopieren"), QStringLiteral("Kopieren"),
                        &TdmMenues::itmKopierenClick);
    FEinfuegen = AddItem(QStringLiteral("itmEinfuegen"), QStringLiteral("&Einf\u00FCgen"),
                         QStringLiteral("Einf\u00FCgen"), &TdmMenues::itmEinfuegenClick);
    FLoeschen = AddItem(QStringLiteral("itmLoeschen"), QStringLiteral("&L\u00F6schen"), QStringLiteral("L\u00F6schen"),
                        &TdmMenues::itmLoeschenClick);
    FMenu->addSeparator();
    FAllesMarkieren = AddItem(QStringLiteral("itmAllesMarkieren"), QStringLiteral("Alles &markieren"),
                              QStringLiteral("Alles markieren"), &TdmMenues::itmAllesMarkierenClick);
    if (TADODatenModule *daten = ADODatenModule())
        SetComponents(*daten, this);
    if (!GlobalInstance)
        GlobalInstance = this;
    // Installed last, so the filter never shows the menu before all six items exist.
    qApp->installEventFilter(this);
}

TdmMenues::~TdmMenues()
{
    // The filter is removed before the global pointer is cleared, so no context-menu request
    // reaches this module while it is being destroyed.
    qApp->removeEventFilter(this);
    if (GlobalInstance == this)
        GlobalInstance = nullptr;
}

// Actions are added to the menu in the order of the calls, so the order of calls in the
// constructor, with its separators, is the order of the menu.
QAction *TdmMenues::AddItem(const QString &Name, const QString &Caption, const QString &Hint,
                            void (TdmMenues::*Handler)())
{
    // The items belong to the module, so that translation finds them by name.
    auto *item = new QAction(Caption, this);
    item->setObjectName(Name);
    item->setStatusTip(Hint);
    item->setToolTip(Hint);
    connect(item, &QAction::triggered, this, Handler);
    FMenu->addAction(item);
    return item;
}

// For anything that is not an item view, the component itself is returned. For a view, the focused
// widget inside its viewport comes first, since an open cell editor holds the focus. Otherwise the
// first visible direct child of the viewport that is an edit type is taken. nullptr means that no
// cell is being edited.
QWidget *TdmMenues::EditControl(QWidget *Component)
{
    auto *grid = qobject_cast<QAbstractItemView *>(Component);
    if (!grid)
        return Component;
    // The cell editor is the edit control the view opened on its viewport.
    QWidget *viewport = grid->viewport();
    if (QWidget *focus = QApplication::focusWidget(); focus && viewport->isAncestorOf(focus))
        return focus;
    for (QWidget *child : viewport->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        if (child->isVisible() && (qobject_cast<QLineEdit *>(child) || qobject_cast<QTextEdit *>(child) ||
                                   qobject_cast<QPlainTextEdit *>(child) || qobject_cast<QComboBox *>(child) ||
                                   qobject_cast<QAbstractSpinBox *>(child)))
            return child;
    return nullptr;
}

// All outputs are reset first, so a false return always leaves Modified false, SelText empty and
// CanModify false. Combo boxes, spin boxes and grids recurse into their inner edit and then only
// narrow CanModify. For example, a read-only spin box whose line edit is not read-only ends with
// CanModify false.
bool TdmMenues::CanEdit(QWidget *Component, bool &Modified, QString &SelText, bool &CanModify)
{
    Modified = false;
    SelText.clear();
    CanModify = false;
    if (!Component)
        return false;
    if (auto *edit = qobject_cast<QLineEdit *>(Component)) {
        CanModify = !edit->isReadOnly();
        SelText = edit->selectedText();
        Modified = edit->isModified();
        return true;
    }
    if (auto *memo = qobject_cast<QPlainTextEdit *>(Component)) {
        CanModify = !memo->isReadOnly();
        SelText = PlainSelection(memo->textCursor());
        Modified = memo->document()->isModified();
        return true;
    }
    if (auto *memo = qobject_cast<QTextEdit *>(Component)) {
        CanModify = !memo->isReadOnly();
        SelText = PlainSelection(memo->textCursor());
        Modified = memo->document()->isModified();
        return true;
    }
    if (auto *combo = qobject_cast<QComboBox *>(Component)) {
        if (QLineEdit *edit = combo->lineEdit())
            return CanEdit(edit, Modified, SelText, CanModify);
        // A list-only combo box: its text can be copied, not changed.
        SelText = combo->currentText();
        return true;
    }
    if (auto *spinBox = qobject_cast<QAbstractSpinBox *>(Component)) {
        QLineEdit *edit = SpinBoxEdit(spinBox);
        if (!edit || !CanEdit(edit, Modified, SelText, CanModify))
            return false;
        CanModify = CanModify && !spinBox->isReadOnly();
        return true;
    }
    if (auto *grid = qobject_cast<QAbstractItemView *>(Component)) {
        QWidget *editor = EditControl(grid);
        // Comparing with the grid keeps the recursion from being called again on the same view.
        if (!editor || editor == grid || !CanEdit(editor, Modified, SelText, CanModify))
            return false;
        const QModelIndex current = grid->currentIndex();
        // The editor's own flag is combined with the cell's flag. When the current index is
        // invalid or the cell is not editable, Cut, Paste and Delete stay disabled even though an
        // editor is open.
        CanModify = CanModify && current.isValid() && (current.flags() & Qt::ItemIsEditable);
        return true;
    }
    return false;
}

// Example: a right click on a QPlainTextEdit's viewport gives Receiver = viewport and parent = the
// memo, whose viewport() is Receiver, so the target is the memo. A child of an editable grid's
// viewport returns at once: the grid when its own policy is the default, else nullptr, whatever
// the editor's policy is.
QWidget *TdmMenues::MenuTarget(QWidget *Receiver)
{
    if (!Receiver)
        return nullptr;
    QWidget *target = Receiver;
    QWidget *parent = Receiver->parentWidget();
    // Memos and grids receive the request on their viewport.
    if (auto *area = qobject_cast<QAbstractScrollArea *>(parent); area && area->viewport() == Receiver)
        target = area;
    // A cell editor answers for its grid, which knows whether the cell may change.
    if (parent) {
        auto *grid = qobject_cast<QAbstractItemView *>(parent->parentWidget());
        if (grid && grid->viewport() == parent && IsEditableGrid(grid))
            return UsesDefaultMenu(grid) ? grid : nullptr;
    }
    // The line edit of a combo or spin box is part of it.
    if (qobject_cast<QLineEdit *>(Receiver) && parent &&
        (qobject_cast<QComboBox *>(parent) || qobject_cast<QAbstractSpinBox *>(parent)))
        target = parent;
    if (!UsesDefaultMenu(target))
        return nullptr;
    const bool served = qobject_cast<QLineEdit *>(target) || qobject_cast<QTextEdit *>(target) ||
                        qobject_cast<QPlainTextEdit *>(target) || qobject_cast<QComboBox *>(target) ||
                        qobject_cast<QAbstractSpinBox *>(target) || IsEditableGrid(target);
    return served ? target : nullptr;
}

// The state is computed afresh on every popup. Undo needs a modification; Cut and Delete need a
// selection and a changeable text; Copy needs only a selection; Paste needs clipboard text and a
// changeable text; Select all needs only a served control. FComponent is a QPointer, so a control
// destroyed while the menu is open leaves the handlers with nothing to act on.
void TdmMenues::Prepare(QWidget *Component)
{
    FComponent = Component;
    bool modified = false;
    bool canModify = false;
    QString selText;
    const bool canEdit = CanEdit(Component, modified, selText, canModify);
    FRueckgaengig->setEnabled(canEdit && modified);
    FAusschneiden->setEnabled(canEdit && !selText.isEmpty() && canModify);
    FKopieren->setEnabled(canEdit && !selText.isEmpty());
    FEinfuegen->setEnabled(canEdit && ClipboardHasText() && canModify);
    FLoeschen->setEnabled(canEdit && !selText.isEmpty() && canModify);
    FAllesMarkieren->setEnabled(canEdit);
}

void TdmMenues::Popup(QWidget *Component, const QPoint &GlobalPos)
{
    Prepare(Component);
    // popup() does not block; the items act later, through FComponent.
    FMenu->popup(GlobalPos);
}

// Returning true after accepting the event keeps the control from opening its own default menu.
// Returning false lets Qt deliver the event as usual.
bool TdmMenues::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Event->type() != QEvent::ContextMenu || !Watched->isWidgetType())
        return false;
    QWidget *target = MenuTarget(static_cast<QWidget *>(Watched));
    if (!target)
        return false;
    Popup(target, static_cast<QContextMenuEvent *>(Event)->globalPos());
    Event->accept();
    return true;
}

namespace {

// Runs the action that fits the kind of edit control.
template <typename LineAction, typename TextAction>
void ActOn(QWidget *Control, LineAction OnLine, TextAction OnText)
{
    // Combo boxes and spin boxes are resolved to their line edit first. A list-only combo has no
    // line edit, so it resolves to nullptr and nothing happens; copying from it is handled
    // separately in itmKopierenClick.
    if (!Control)
        return;
    if (auto *combo = qobject_cast<QComboBox *>(Control))
        Control = combo->lineEdit();
    else if (auto *spinBox = qobject_cast<QAbstractSpinBox *>(Control))
        Control = SpinBoxEdit(spinBox);
    if (auto *edit = qobject_cast<QLineEdit *>(Control))
        OnLine(*edit);
    else if (auto *memo = qobject_cast<QPlainTextEdit *>(Control))
        OnText(*memo);
    else if (auto *memo = qobject_cast<QTextEdit *>(Control))
        OnText(*memo);
}

// The editor is looked up when the item fires, not when the menu opened, so a grid acts on
// whatever cell editor is open at that moment.
QWidget *Target(const QPointer<QWidget> &Component)
{
    return Component ? TdmMenues::EditControl(Component.data()) : nullptr;
}

} // namespace

void TdmMenues::itmRueckgaengigClick()
{
    ActOn(Target(FComponent), [](QLineEdit &e) { e.undo(); }, [](auto &m) { m.undo(); });
}

void TdmMenues::itmAusschneidenClick()
{
    ActOn(Target(FComponent), [](QLineEdit &e) { e.cut(); }, [](auto &m) { m.cut(); });
}

void TdmMenues::itmKopierenClick()
{
    QWidget *control = Target(FComponent);
    // A list-only combo has no line edit for ActOn to reach, so its current text is put on the
    // clipboard directly.
    if (auto *combo = qobject_cast<QComboBox *>(control); combo && !combo->isEditable()) {
        QGuiApplication::clipboard()->setText(combo->currentText());
        return;
    }
    ActOn(control, [](QLineEdit &e) { e.copy(); }, [](auto &m) { m.copy(); });
}

void TdmMenues::itmEinfuegenClick()
{
    ActOn(Target(FComponent), [](QLineEdit &e) { e.paste(); }, [](auto &m) { m.paste(); });
}

void TdmMenues::itmLoeschenClick()
{
    // QLineEdit::del removes the character after the cursor when nothing is selected, hence the
    // guard. For memos, removeSelectedText does nothing without a selection, and the cursor is set
    // back so the widget shows where the removal left it.
    ActOn(Target(FComponent), [](QLineEdit &e) { if (e.hasSelectedText()) e.del(); },
          [](auto &m) {
              QTextCursor cursor = m.textCursor();
              cursor.removeSelectedText();
              m.setTextCursor(cursor);
          });
}

void TdmMenues::itmAllesMarkierenClick()
{
    ActOn(Target(FComponent), [](QLineEdit &e) { e.selectAll(); }, [](auto &m) { m.selectAll(); });
}
