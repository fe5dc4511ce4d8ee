#include "search/SrchTrvEdit.h"

#include "core/ComponentNames.h"
#include "core/MessageDialog.h"
#include "search/SearchPattern.h"
#include "search/SearchTreeWalk.h"
#include "search/VisibleSelection.h"

#include <QActionGroup>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QTreeWidget>

using namespace SearchTree;

namespace {

struct TPopupText {
    const char *Caption;  // nullptr: separator
    QKeySequence Shortcut;
    bool Checked;
    int Group;  // 0 command, 1 direction, 2 level, 3 comparison
};

const TPopupText PopupTexts[] = {
    {"Suchen", QKeySequence(Qt::CTRL | Qt::Key_F), false, 0},
    {"Weitersuchen", QKeySequence(Qt::Key_F3), false, 0},
    {nullptr, {}, false, 0},
    {"Vorwärts", {}, true, 1},
    {"Rückwärts", {}, false, 1},
    {nullptr, {}, false, 0},
    {"Alle Ebenen", {}, true, 2},
    {"Aktuelle Ebene", {}, false, 2},
    {nullptr, {}, false, 0},
    {"Teil des Inhaltes", {}, true, 3},
    {"Gesamter Inhalt", {}, false, 3},
    {"Anfang des Inhaltes", {}, false, 3},
};

// Prefix followed by the first number no component below Owner is named with.
QString UniqueName(const QObject *Owner, const QString &Prefix)
{
    for (int Number = 1;; ++Number) {
        const QString Name = Prefix + QString::number(Number);
        if (!Owner->findChild<QObject *>(Name))
            return Name;
    }
}

} // namespace

TSrchTrvEdit::TSrchTrvEdit(QWidget *Parent) : QLineEdit(Parent)
{
    BuildPopup();
    connect(this, &QLineEdit::textChanged, this, &TSrchTrvEdit::TextEdited);
}

TSrchTrvEdit::~TSrchTrvEdit() = default;

void TSrchTrvEdit::BuildPopup()
{
    FPopup = new QMenu(this);
    FPopup->setObjectName(QStringLiteral("Popup"));
    QActionGroup *Groups[4] = {nullptr, new QActionGroup(this), new QActionGroup(this), new QActionGroup(this)};
    for (const TPopupText &Text : PopupTexts) {
        auto *Item = new QAction(FPopup);
        if (!Text.Caption) {
            Item->setSeparator(true);
            Item->setObjectName(UniqueName(this, QStringLiteral("N")));
        } else {
            const QString Caption = QString::fromUtf8(Text.Caption);
            Item->setText(Caption);
            Item->setObjectName(ComponentTexts::ValidComponentName(Caption));
            if (!Text.Shortcut.isEmpty()) {
                Item->setShortcut(Text.Shortcut);
                Item->setShortcutContext(Qt::WidgetShortcut);
                addAction(Item);
            }
            if (Groups[Text.Group]) {
                Item->setCheckable(true);
                Item->setChecked(Text.Checked);
                Groups[Text.Group]->addAction(Item);
            }
        }
        FPopup->addAction(Item);
        FPopupItems.append(Item);
    }
    connect(FPopupItems.at(piSuchen), &QAction::triggered, this, [this] { FindNode(true); });
    connect(FPopupItems.at(piWeitersuchen), &QAction::triggered, this, [this] { FindNode(false); });
}

void TSrchTrvEdit::SetSearchTreeView(QTreeWidget *Tree) { FSearchTrv = Tree; }

void TSrchTrvEdit::contextMenuEvent(QContextMenuEvent *Event)
{
    FPopup->exec(Event->globalPos());
    Event->accept();
}

bool TSrchTrvEdit::Ascending() const { return FPopupItems.at(piVorwaerts)->isChecked(); }

bool TSrchTrvEdit::CurrentLevelOnly() const { return FPopupItems.at(piAktuelleEbene)->isChecked(); }

QTreeWidgetItem *TSrchTrvEdit::Walk(QTreeWidgetItem *Start, bool Interruptible, bool &Restart)
{
    Restart = false;
    const QString Typed = text();
    const TSearchCondition Condition = FPopupItems.at(piGesamterInhalt)->isChecked()       ? scEqual
                                       : FPopupItems.at(piAnfangDesInhaltes)->isChecked() ? scStartingWith
                                                                                          : scLike;
    const TSearchPatternMatcher Matcher(Typed, Condition);
    const int Level = CurrentLevelOnly() ? qMax(1, NodeLevel(FSearchTrv->currentItem())) : 0;
    const bool Forwards = Ascending();

    // Letting typing in may also let the tree change under the walk; any
    // removal or reset of rows starts it over, since Node may be gone.
    bool TreeChanged = false;
    QList<QMetaObject::Connection> Watches;
    if (Interruptible) {
        const QAbstractItemModel *Model = FSearchTrv->model();
        const auto Changed = [&TreeChanged] { TreeChanged = true; };
        Watches << connect(Model, &QAbstractItemModel::rowsAboutToBeRemoved, this, Changed)
                << connect(Model, &QAbstractItemModel::rowsAboutToBeMoved, this, Changed)
                << connect(Model, &QAbstractItemModel::modelAboutToBeReset, this, Changed)
                << connect(Model, &QAbstractItemModel::layoutAboutToBeChanged, this, Changed);
    }
    const auto Unwatch = [&Watches] {
        for (const QMetaObject::Connection &Watch : Watches)
            QObject::disconnect(Watch);
    };

    QElapsedTimer Clock;
    Clock.start();
    const QPointer<TSrchTrvEdit> Self(this);
    for (QTreeWidgetItem *Node = Start; Node; Node = Forwards ? NextNode(Node) : PriorNode(Node)) {
        if ((Level == 0 || NodeLevel(Node) == Level) && Matcher.Matches(Node->text(0))) {
            Unwatch();
            return Node;
        }
        if (Interruptible && Clock.elapsed() >= FInputPollMs) {
            QCoreApplication::processEvents();
            if (!Self)
                return nullptr;
            Clock.restart();
            if (!FSearchTrv || TreeChanged || text() != Typed) {
                Unwatch();
                Restart = FSearchTrv != nullptr;
                return nullptr;
            }
        }
    }
    Unwatch();
    return nullptr;
}

void TSrchTrvEdit::TextEdited()
{
    if (!FSearching && FAutoSrh && FSearchTrv) {
        FSearching = true;
        const QPointer<TSrchTrvEdit> Self(this);
        bool Restart = true;
        while (Restart && FSearchTrv) {
            QTreeWidgetItem *Found =
                Walk(Ascending() ? FirstNode(FSearchTrv) : LastNode(FSearchTrv), true, Restart);
            if (!Self)
                return;
            if (Found)
                ShowFound(Found);
        }
        FSearching = false;
    }
    emit Change();
}

void TSrchTrvEdit::FindNode(bool FromStart)
{
    if (!FSearchTrv)
        return;
    const bool Forwards = Ascending();
    QTreeWidgetItem *Current = FSearchTrv->currentItem();
    QTreeWidgetItem *Start = nullptr;
    if (FromStart || !Current)
        Start = Forwards ? FirstNode(FSearchTrv) : LastNode(FSearchTrv);
    else
        Start = Forwards ? NextNode(Current) : PriorNode(Current);
    const QPointer<TSrchTrvEdit> Self(this);
    for (;;) {
        bool Restart = false;
        if (QTreeWidgetItem *Found = Walk(Start, false, Restart)) {
            ShowFound(Found);
            return;
        }
        const QString Question = Forwards ? QStringLiteral("Ende erreicht. Vom Anfang an weitersuchen?")
                                          : QStringLiteral("Anfang erreicht. Vom Ende an weitersuchen?");
        if (MessageDialog(Question, mtConfirmation, mbYes | mbNo, 0) != mrYes || !Self || !FSearchTrv)
            return;
        Start = Forwards ? FirstNode(FSearchTrv) : LastNode(FSearchTrv);
    }
}

void TSrchTrvEdit::ShowFound(QTreeWidgetItem *Node)
{
    Node->setExpanded(true);
    SelectTreeNode(FSearchTrv, Node);
}

// --- TSrchAVLTrvEdit -------------------------------------------------------------

TSrchAVLTrvEdit::TSrchAVLTrvEdit(QWidget *Parent) : TSrchTrvEdit(Parent) { SetAutoSearch(true); }

TSrchAVLTrvEdit::~TSrchAVLTrvEdit() = default;

void TSrchAVLTrvEdit::SetSearchTreeView(QTreeWidget *Tree)
{
    FHideSelection.reset();
    TSrchTrvEdit::SetSearchTreeView(Tree);
    if (Tree && hasFocus()) {
        FHideSelection = std::make_unique<TVisibleSelection>(Tree);
        FHideSelection->Show();
    }
}

void TSrchAVLTrvEdit::focusInEvent(QFocusEvent *Event)
{
    if (SearchTreeView() && !FHideSelection) {
        FHideSelection = std::make_unique<TVisibleSelection>(SearchTreeView());
        FHideSelection->Show();
    }
    TSrchTrvEdit::focusInEvent(Event);
}

void TSrchAVLTrvEdit::focusOutEvent(QFocusEvent *Event)
{
    FHideSelection.reset();
    TSrchTrvEdit::focusOutEvent(Event);
}
