/*
 * Checks TdmMenues, the shared edit context menu. Prepare(control) enables the six items according
 * to what that control allows, and the triggered items then act on that control. MenuTarget maps
 * the widget that was clicked (an inner line edit, a viewport or a cell editor) to the control
 * that gets the menu, or to null. Each enabling case builds a control on a shown window, fills or
 * clears the system clipboard, calls Prepare and compares the pattern as six digits. Choose calls
 * Prepare before each trigger, because items are enabled only by it.
 */
#include "framework/KeloMenues.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QTextEdit>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// The six items in menu order: undo, cut, copy, paste, delete, select all.
using Enabled = std::array<bool, 6>;

// Reads the items in the same order as the Enabled alias and the menu itself.
Enabled EnabledItems(const TdmMenues &menues)
{
    return {menues.itmRueckgaengig()->isEnabled(), menues.itmAusschneiden()->isEnabled(),
            menues.itmKopieren()->isEnabled(),     menues.itmEinfuegen()->isEnabled(),
            menues.itmLoeschen()->isEnabled(),     menues.itmAllesMarkieren()->isEnabled()};
}

// Renders the pattern as digits so a failure prints readably; for example, copy and select all
// alone give "001001".
std::string Describe(const Enabled &enabled)
{
    std::string text;
    for (bool on : enabled)
        text += on ? '1' : '0';
    return text;
}

struct EnableCase
{
    const char *Name;
    // May return an outer widget whose real editor is a child, as with the grid and the combo box.
    std::function<QWidget *(QWidget *)> Make;  // builds the control on the window
    // True puts text on the clipboard, false clears it; this is what decides whether paste can be
    // enabled.
    bool ClipboardText;
    Enabled Expected;
};

// The text is "Akupunktur", and the optional selection is its first four characters, "Akup".
QLineEdit *Edit(QWidget *window, bool readOnly, bool select, bool modified)
{
    auto *edit = new QLineEdit(window);
    edit->setText(QStringLiteral("Akupunktur"));
    edit->setReadOnly(readOnly);
    if (select)
        edit->setSelection(0, 4);
    // Comes after setText, which resets the modified flag in Qt. In the cases, this flag alone
    // turns undo on for an edit.
    edit->setModified(modified);
    return edit;
}

QPlainTextEdit *Memo(QWidget *window, bool readOnly, bool select)
{
    auto *memo = new QPlainTextEdit(window);
    memo->setPlainText(QStringLiteral("Zeile 1\nZeile 2"));
    memo->setReadOnly(readOnly);
    if (select)
        memo->selectAll();
    // Keeps undo off in every memo case, since none of them expects it enabled.
    memo->document()->setModified(false);
    return memo;
}

QTableView *Grid(QWidget *window, bool editing, bool editableCell)
{
    // A 2x2 model holding "Wert 0" to "Wert 3", numbered row * 2 + column.
    auto *model = new QStandardItemModel(2, 2, window);
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 2; ++column)
            model->setItem(row, column, new QStandardItem(QStringLiteral("Wert %1").arg(row * 2 + column)));
    auto *grid = new QTableView(window);
    grid->setModel(model);
    // Makes the view count as editable; a grid with NoEditTriggers gets no menu at all.
    grid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    grid->resize(300, 200);
    grid->setCurrentIndex(model->index(0, 0));
    if (editing)
        grid->edit(model->index(0, 0));
    // A cell that became read-only while its editor is open.
    if (!editableCell)
        model->item(0, 0)->setEditable(false);
    // Selects the editor's text so copy has a selection. Without an open editor there is no
    // QLineEdit child, and nothing happens.
    if (auto *editor = grid->viewport()->findChild<QLineEdit *>())
        editor->selectAll();
    return grid;
}

class EditMenuEnabling : public ::testing::TestWithParam<EnableCase>
{
};

TEST_P(EditMenuEnabling, EnablesWhatTheControlAllows)
{
    const EnableCase &c = GetParam();
    TdmMenues menues;
    QWidget window;
    window.resize(400, 300);
    QWidget *control = c.Make(&window);
    // The window is shown before the clipboard is set and Prepare is called.
    window.show();
    if (c.ClipboardText)
        QGuiApplication::clipboard()->setText(QStringLiteral("Zwischenablage"));
    else
        QGuiApplication::clipboard()->clear();
    menues.Prepare(control);
    EXPECT_EQ(Describe(EnabledItems(menues)), Describe(c.Expected));
}

// Traced patterns: an edit with selection, changes and clipboard enables all six. An unchanged
// edit with no selection and an empty clipboard enables only select all; a full clipboard adds
// paste. Read-only text allows copy when selected, plus select all. A grid without an editor
// enables nothing, and an open cell editor acts like an edit without undo. A read-only cell allows
// only copy and select all. A list combo copies; an editable combo acts as an edit. A plain widget
// enables nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, EditMenuEnabling,
    ::testing::Values(
        EnableCase{"EditWithSelectionAndClipboard", [](QWidget *w) { return Edit(w, false, true, true); }, true,
                   {true, true, true, true, true, true}},
        EnableCase{"EditUnchangedNoSelectionEmptyClipboard", [](QWidget *w) { return Edit(w, false, false, false); },
                   false, {false, false, false, false, false, true}},
        EnableCase{"EditNoSelectionClipboardFull", [](QWidget *w) { return Edit(w, false, false, false); }, true,
                   {false, false, false, true, false, true}},
        EnableCase{"ReadOnlyEditWithSelection", [](QWidget *w) { return Edit(w, true, true, false); }, true,
                   {false, false, true, false, false, true}},
        EnableCase{"ReadOnlyMemoWithSelection", [](QWidget *w) { return Memo(w, true, true); }, true,
                   {false, false, true, false, false, true}},
        EnableCase{"ReadOnlyMemoWithoutSelection", [](QWidget *w) { return Memo(w, true, false); }, true,
                   {false, false, false, false, false, true}},
        EnableCase{"MemoWithSelection", [](QWidget *w) { return Memo(w, false, true); }, false,
                   {false, true, true, false, true, true}},
        EnableCase{"RichMemoModified",
                   [](QWidget *w) {
                       auto *memo = new QTextEdit(w);
                       memo->setPlainText(QStringLiteral("Text"));
                       // Modified but without a selection: undo and paste are enabled, while cut,
                       // copy and delete stay off.
                       memo->document()->setModified(true);
                       return memo;
                   },
                   true, {true, false, false, true, false, true}},
        EnableCase{"GridWithoutEditor", [](QWidget *w) { return Grid(w, false, true); }, true,
                   {false, false, false, false, false, false}},
        EnableCase{"GridEditingACell", [](QWidget *w) { return Grid(w, true, true); }, true,
                   {false, true, true, true, true, true}},
        EnableCase{"GridEditorOnReadOnlyCell", [](QWidget *w) { return Grid(w, true, false); }, true,
                   {false, false, true, false, false, true}},
        EnableCase{"ListComboCopiesOnly",
                   [](QWidget *w) {
                       auto *combo = new QComboBox(w);
                       combo->addItems({QStringLiteral("Frau"), QStringLiteral("Herr")});
                       return combo;
                   },
                   true, {false, false, true, false, false, true}},
        EnableCase{"EditableComboIsAnEdit",
                   [](QWidget *w) {
                       auto *combo = new QComboBox(w);
                       combo->setEditable(true);
                       combo->setEditText(QStringLiteral("Frau"));
                       combo->lineEdit()->selectAll();
                       return combo;
                   },
                   false, {false, true, true, false, true, true}},
        EnableCase{"OtherControlsNothing", [](QWidget *w) { return new QWidget(w); }, true,
                   {false, false, false, false, false, false}}),
    [](const auto &info) { return std::string(info.param.Name); });

TEST(EditMenu, TheItemsAreTheSixOfTheMenuInOrder)
{
    TdmMenues menues;
    QStringList names;
    // Separators are written as "-", other items as object name and text, so both the order and
    // the "&" accelerators are checked.
    for (QAction *action : menues.popmnuCustomEdit()->actions())
        names << (action->isSeparator() ? QStringLiteral("-") : action->objectName() + QLatin1Char('=') + action->text());
    EXPECT_EQ(names, (QStringList{QStringLiteral("itmRueckgaengig=&R\u00FCckg\u00E4ngig"), QStringLiteral("-"),
                                  QStringLiteral("itmAusschneiden=&Ausschneiden"), QStringLiteral("itmKopieren=&Kopieren"),
                                  QStringLiteral("itmEinfuegen=&Einf\u00FCgen"), QStringLiteral("itmLoeschen=&L\u00F6schen"),
                                  QStringLiteral("-"), QStringLiteral("itmAllesMarkieren=Alles &markieren")}));
    // dmMenues() gives access to the instance created in this test.
    EXPECT_EQ(dmMenues(), &menues);
}

// Opens the menu on the control (which enables the items) and chooses one.
void Choose(TdmMenues &menues, QWidget *control, QAction *item)
{
    menues.Prepare(control);
    // Stops the sequence if Prepare left the item disabled, since triggering a disabled QAction
    // does nothing.
    ASSERT_TRUE(item->isEnabled()) << item->objectName().toStdString();
    item->trigger();
}

// Traced steps: copying "Akup" fills the clipboard, and deleting it leaves "unktur". Select all
// then paste "Moxa" replaces everything, and undo brings back "unktur".
TEST(EditMenu, ItemsActOnTheControl)
{
    TdmMenues menues;
    QLineEdit edit;
    edit.setText(QStringLiteral("Akupunktur"));
    edit.setSelection(0, 4);
    Choose(menues, &edit, menues.itmKopieren());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Akup"));
    Choose(menues, &edit, menues.itmLoeschen());
    EXPECT_EQ(edit.text(), QStringLiteral("unktur"));
    Choose(menues, &edit, menues.itmAllesMarkieren());
    EXPECT_EQ(edit.selectedText(), QStringLiteral("unktur"));
    QGuiApplication::clipboard()->setText(QStringLiteral("Moxa"));
    Choose(menues, &edit, menues.itmEinfuegen());
    EXPECT_EQ(edit.text(), QStringLiteral("Moxa"));
    Choose(menues, &edit, menues.itmRueckgaengig());
    EXPECT_EQ(edit.text(), QStringLiteral("unktur"));

    QPlainTextEdit memo;
    memo.setPlainText(QStringLiteral("eins\nzwei"));
    Choose(menues, &memo, menues.itmAllesMarkieren());
    // Cut empties the memo and moves its whole text, newline included, to the clipboard.
    Choose(menues, &memo, menues.itmAusschneiden());
    EXPECT_EQ(memo.toPlainText(), QString());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("eins\nzwei"));

    QSpinBox spin;
    spin.setValue(42);
    // Select all and copy reach the spin box's inner line edit, so "42" lands on the clipboard.
    Choose(menues, &spin, menues.itmAllesMarkieren());
    Choose(menues, &spin, menues.itmKopieren());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("42"));
}

TEST(EditMenu, EveryEditControlGetsTheMenuUnlessItHasItsOwn)
{
    TdmMenues menues;
    QWidget window;
    auto *edit = new QLineEdit(&window);
    auto *memo = new QPlainTextEdit(&window);
    auto *spin = new QSpinBox(&window);
    auto *own = new QLineEdit(&window);
    own->setContextMenuPolicy(Qt::CustomContextMenu);
    auto *readOnlyGrid = new QTableView(&window);
    readOnlyGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    window.show();

    // Inner widgets (a viewport, the spin box's line edit, a cell editor) map to their outer
    // control. A control with its own menu policy, a grid without edit triggers, and a plain
    // window all map to null.
    EXPECT_EQ(TdmMenues::MenuTarget(edit), edit);
    EXPECT_EQ(TdmMenues::MenuTarget(memo->viewport()), memo);
    EXPECT_EQ(TdmMenues::MenuTarget(spin->findChild<QLineEdit *>()), spin);
    EXPECT_EQ(TdmMenues::MenuTarget(spin), spin);
    EXPECT_EQ(TdmMenues::MenuTarget(own), nullptr);
    EXPECT_EQ(TdmMenues::MenuTarget(readOnlyGrid->viewport()), nullptr);
    EXPECT_EQ(TdmMenues::MenuTarget(&window), nullptr);
    QTableView *grid = Grid(&window, true, true);
    QLineEdit *cellEditor = grid->viewport()->findChild<QLineEdit *>();
    ASSERT_NE(cellEditor, nullptr);
    EXPECT_EQ(TdmMenues::MenuTarget(cellEditor), grid);
    EXPECT_EQ(TdmMenues::MenuTarget(grid->viewport()), grid);

    // A context-menu event on the memo's viewport opens the shared popup. It is hidden again so
    // the later check starts with it closed.
    QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(2, 2), memo->viewport()->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(memo->viewport(), &request);
    EXPECT_TRUE(menues.popmnuCustomEdit()->isVisible());
    menues.popmnuCustomEdit()->hide();

    bool ownMenuAsked = false;
    QObject::connect(own, &QWidget::customContextMenuRequested, [&] { ownMenuAsked = true; });
    QContextMenuEvent ownRequest(QContextMenuEvent::Mouse, QPoint(2, 2), own->mapToGlobal(QPoint(2, 2)));
    // A control with its own policy gets its customContextMenuRequested signal, and the shared
    // popup stays hidden.
    QApplication::sendEvent(own, &ownRequest);
    EXPECT_TRUE(ownMenuAsked);
    EXPECT_FALSE(menues.popmnuCustomEdit()->isVisible());
}

} // namespace
