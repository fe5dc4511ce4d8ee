/*
 * Applies the data module's translated texts to Qt objects. SetComponents looks up a component's
 * texts with FindComponent, keyed by the path that Owner and Path build from object names. Apply
 * then acts by kind: actions get text and hints, datasets have a pending edit posted, and widgets
 * go to ApplyToWidget. ApplyToWidget picks the caption treatment from the widget's class, and the
 * order of its checks decides which branch a widget takes. OwnedComponents supplies the further
 * components of a form.
 */
#include "framework/ComponentTexts.h"

#include "core/ADODaten.h"
#include "core/DataSet.h"
#include "core/DatabaseError.h"
#include "core/MessageDialog.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QBoxLayout>
#include <QComboBox>
#include <QDockWidget>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolBar>
#include <QTreeView>
#include <QTableView>

namespace ComponentTexts {

namespace {

QStringList LinesOf(const QString &Text)
{
    QString normalized = Text;
    // CRLF must be replaced before lone CR; the other order would turn "A\r\nB" into two breaks
    // and an empty line between A and B.
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normalized.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = normalized.split(QLatin1Char('\n'));
    // A trailing line break ends the last line; it does not start another.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    // An empty caption splits to one empty line, which the trailing-break rule removes, so it
    // yields no lines.
    return lines;
}

// The tab widget whose page Widget is, or nullptr.
QTabWidget *TabWidgetOfPage(QWidget *Widget)
{
    // A page's parent is the tab widget's internal stacked widget, whose parent is the tab widget;
    // indexOf confirms the widget is one of its pages.
    auto *stack = qobject_cast<QStackedWidget *>(Widget->parentWidget());
    if (!stack)
        return nullptr;
    auto *tabs = qobject_cast<QTabWidget *>(stack->parentWidget());
    return tabs && tabs->indexOf(Widget) >= 0 ? tabs : nullptr;
}

void SetTabBarTabs(QTabBar *TabBar, const QStringList &Lines)
{
    // Surplus tabs go from the end first, then existing tabs are renamed and missing ones added: 5
    // tabs and 3 lines leave tabs 0 to 2. With no lines every tab is removed and no tab is made
    // current.
    while (TabBar->count() > Lines.size())
        TabBar->removeTab(TabBar->count() - 1);
    for (int i = 0; i < Lines.size(); ++i) {
        if (i < TabBar->count())
            TabBar->setTabText(i, Lines.at(i));
        else
            TabBar->addTab(Lines.at(i));
    }
    if (TabBar->count() > 0)
        TabBar->setCurrentIndex(0);
}

void SetColumnCaptions(QAbstractItemView *View, const QStringList &Lines)
{
    QAbstractItemModel *model = View->model();
    if (!model)
        return;
    // Lines beyond the model's columns are ignored, and columns without a line keep their header.
    for (int i = 0; i < Lines.size() && i < model->columnCount(); ++i)
        model->setHeaderData(i, Qt::Horizontal, Lines.at(i));
}

void AppendRadioButtons(QGroupBox *Group, const QStringList &Items)
{
    auto *layout = qobject_cast<QBoxLayout *>(Group->layout());
    // A box layout takes the new buttons; without any layout a vertical one is created; with a
    // layout of another kind the buttons are only parented to the group.
    if (!layout && !Group->layout())
        layout = new QVBoxLayout(Group);
    for (const QString &item : Items) {
        auto *button = new QRadioButton(item, Group);
        // Each button is named from its own text.
        button->setObjectName(ValidComponentName(item));
        if (layout)
            layout->addWidget(button);
    }
}

bool IsDataText(const QWidget *Widget)
{
    return qobject_cast<const QLineEdit *>(Widget) || qobject_cast<const QTextEdit *>(Widget)
        || qobject_cast<const QPlainTextEdit *>(Widget) || qobject_cast<const QAbstractSpinBox *>(Widget);
}

void PostEdit(TDataSet *DataSet)
{
    // Rows in browse state are left alone; only edit or insert is posted.
    if (DataSet->State() != TDataSetState::dsEdit && DataSet->State() != TDataSetState::dsInsert)
        return;
    try {
        DataSet->Post();
    } catch (const EDatabaseError &error) {
        // The row stays in edit state with what was typed.
        MessageDialog(error.message(), mtError, mbOK, 0);
    }
}

void ApplyToWidget(QWidget *Widget, const TComponentData &Data)
{
    Widget->setToolTip(ShortHint(Data.Hint));
    Widget->setStatusTip(LongHint(Data.Hint));
    const QStringList lines = LinesOf(Data.Caption);

    // The radio group test must precede the plain group box branch, and tree and table views must
    // precede the generic item view branch, which gives list views nothing. The page test comes
    // last because a page is a plain widget.
    if (auto *tabBar = qobject_cast<QTabBar *>(Widget)) {
        SetTabBarTabs(tabBar, lines);
    } else if (auto *tabWidget = qobject_cast<QTabWidget *>(Widget)) {
        for (int i = 0; i < lines.size() && i < tabWidget->count(); ++i)
            tabWidget->setTabText(i, lines.at(i));
    } else if (auto *combo = qobject_cast<QComboBox *>(Widget)) {
        // The lines are appended, so applying the same texts twice lists every item twice.
        combo->addItems(lines);
    } else if (auto *group = qobject_cast<QGroupBox *>(Widget); group && group->property("RadioGroup").toBool()) {
        // With no lines the title becomes empty and no button is added.
        group->setTitle(lines.value(0));
        AppendRadioButtons(group, lines.mid(1));
    } else if (qobject_cast<QTreeView *>(Widget) || qobject_cast<QTableView *>(Widget)) {
        SetColumnCaptions(static_cast<QAbstractItemView *>(Widget), lines);
    } else if (qobject_cast<QAbstractItemView *>(Widget) || IsDataText(Widget)) {
        // Data, not captions.
    } else if (auto *label = qobject_cast<QLabel *>(Widget)) {
        // Labels and buttons take the whole caption, line breaks included, not split into lines.
        label->setText(Data.Caption);
    } else if (auto *button = qobject_cast<QAbstractButton *>(Widget)) {
        button->setText(Data.Caption);
    } else if (auto *groupBox = qobject_cast<QGroupBox *>(Widget)) {
        groupBox->setTitle(Data.Caption);
    } else if (auto *menu = qobject_cast<QMenu *>(Widget)) {
        menu->setTitle(Data.Caption);
    } else if (qobject_cast<QToolBar *>(Widget) || qobject_cast<QDockWidget *>(Widget)) {
        Widget->setWindowTitle(Data.Caption);
    } else if (IsForm(Widget)) {
        Widget->setWindowTitle(Data.Caption);
        Widget->setProperty("BaseCaption", Data.Caption);
    } else if (QTabWidget *owner = TabWidgetOfPage(Widget)) {
        owner->setTabText(owner->indexOf(Widget), Data.Caption);
    }
}

} // namespace

bool IsForm(const QObject *Component)
{
    if (!Component)
        return false;
    // The property is checked first, so a marked widget counts as a form even when it is not a
    // window.
    if (Component->property("KeloForm").toBool())
        return true;
    if (auto *widget = qobject_cast<const QWidget *>(Component)) {
        if (!widget->isWindow())
            return false;
        return !qobject_cast<const QMenu *>(widget) && !qobject_cast<const QToolBar *>(widget)
            && !qobject_cast<const QDockWidget *>(widget) && widget->windowType() != Qt::Popup
            && widget->windowType() != Qt::ToolTip;
    }
    // An object that is not a widget is a form only when it has no parent.
    return Component->parent() == nullptr;
}

QObject *Owner(const QObject *Component)
{
    if (!Component || IsForm(Component))
        return nullptr;
    // The first form among the ancestors owns it; with none the path is the base name alone.
    for (QObject *ancestor = Component->parent(); ancestor; ancestor = ancestor->parent())
        if (IsForm(ancestor))
            return ancestor;
    return nullptr;
}

QString Path(const QObject *Component)
{
    const QString name = BaseName(Component->objectName());
    if (const QObject *owner = Owner(Component))
        return Path(owner) + QLatin1Char('\\') + name;
    return name;
}

QList<QObject *> OwnedComponents(const QObject *Form)
{
    QList<QObject *> owned;
    if (!IsForm(Form))
        return owned;
    // Breadth-first: each child is taken from the front and its own children are queued at the
    // back. A nested form is skipped with its whole subtree; an unnamed object is not listed, but
    // its children are still searched.
    QList<QObject *> pending = Form->children();
    while (!pending.isEmpty()) {
        QObject *child = pending.takeFirst();
        if (IsForm(child))
            continue;
        if (!child->objectName().isEmpty())
            owned << child;
        pending << child->children();
    }
    return owned;
}

void Apply(QObject *Component, const TComponentData &Data)
{
    // QAction is not a widget, so it needs its own branch; a dataset gets no text, only the post
    // of its edit.
    if (auto *action = qobject_cast<QAction *>(Component)) {
        action->setText(Data.Caption);
        action->setToolTip(ShortHint(Data.Hint));
        action->setStatusTip(LongHint(Data.Hint));
    } else if (auto *dataSet = qobject_cast<TDataSet *>(Component)) {
        PostEdit(dataSet);
    } else if (auto *widget = qobject_cast<QWidget *>(Component)) {
        ApplyToWidget(widget, Data);
    }
}

TComponentData *FindComponent(const TADODatenModule &Daten, const QObject *Instance)
{
    if (!Instance || Instance->objectName().isEmpty())
        return nullptr;
    // The path and the plain object name are both passed, for the lookup under "*" when the path
    // has no entry.
    return Daten.FindComponent(Path(Instance), Instance->objectName());
}

QString DataSetHint(const TADODatenModule &Daten, const TDataSet *DataSet, TDataSetState State)
{
    Q_UNUSED(State);
    if (!DataSet)
        return QString();
    if (const TComponentData *data = FindComponent(Daten, DataSet))
        return data->Caption;
    return DataSet->objectName();
}

} // namespace ComponentTexts

void SetComponents(const TADODatenModule &Daten, QObject *Component)
{
    if (!Component)
        return;
    // The component's own texts come first, then those of the components it owns; for a component
    // that is not a form the owned list is empty.
    if (const TComponentData *data = ComponentTexts::FindComponent(Daten, Component))
        ComponentTexts::Apply(Component, *data);
    // A form owns all its components; each is translated when it has texts.
    for (QObject *owned : ComponentTexts::OwnedComponents(Component))
        if (const TComponentData *data = ComponentTexts::FindComponent(Daten, owned))
            ComponentTexts::Apply(owned, *data);
}
