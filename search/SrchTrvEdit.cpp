/*
 * A line edit that searches the first column of a chosen tree widget's nodes, either as the user
 * types or through the popup's search and search-again commands. The popup's exclusive groups hold
 * the settings Walk reads: direction, all levels or the current node's level, and the comparison.
 * Typing runs a ranked walk over the whole tree that polls for input and starts over when the text
 * or the tree changes, while the commands take the first match and offer to wrap around. A hit
 * opens the branches above it, which the next hit closes again, and a miss tints the edit.
 * TSrchAVLTrvEdit searches while typing and holds a TVisibleSelection on the tree while it has
 * focus.
 */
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
#include <QSignalBlocker>
#include <QTreeWidget>

using namespace SearchTree;

namespace {

// One popup row. The table is read in order and every row, separators included, is appended to
// FPopupItems, so the pi indexes count the separators too.
struct TPopupText {
    const char *Caption;  // nullptr: separator
    QKeySequence Shortcut;
    bool Checked;
    int Group;  // 0 command, 1 direction, 2 level, 3 comparison
};

// Each of groups 1 to 3 is exclusive and starts with its first row checked, which gives ascending,
// all levels and scLike by default.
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
    // Counts up from 1 until a name is free; the separators are already under this edit through
    // the popup, so they get N1, N2 and N3 in turn.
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
                // The shortcut also goes on the edit itself, since the popup is not showing when
                // the key is pressed, and it works only while the edit has focus.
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

void TSrchTrvEdit::SetSearchTreeView(QTreeWidget *Tree)
{
    if (Tree == FSearchTrv)
        return;
    // The outgoing tree's text is kept so that returning to that tree brings back what was typed
    // for it.
    if (FSearchTrv)
        FTexts.insert(FSearchTrv, text());
    FOpened.clear();
    SetNoHit(false);
    FSearchTrv = Tree;
    // The cleanup connection is made only for a tree not yet in FTexts, so a tree that is set
    // again gets no second one.
    if (Tree && !FTexts.contains(Tree))
        connect(Tree, &QObject::destroyed, this, [this, Tree] { FTexts.remove(Tree); });
    // The text typed for the other tree is no search in this one.
    const QSignalBlocker Quiet(this);
    setText(Tree ? FTexts.value(Tree) : QString());
}

void TSrchTrvEdit::contextMenuEvent(QContextMenuEvent *Event)
{
    // exec blocks until the popup closes; a chosen command runs FindNode, and a chosen group row
    // changes what Walk reads.
    FPopup->exec(Event->globalPos());
    Event->accept();
}

bool TSrchTrvEdit::Ascending() const { return FPopupItems.at(piVorwaerts)->isChecked(); }

bool TSrchTrvEdit::CurrentLevelOnly() const { return FPopupItems.at(piAktuelleEbene)->isChecked(); }

TSearchCondition TSrchTrvEdit::Condition() const
{
    return FPopupItems.at(piGesamterInhalt)->isChecked()      ? scEqual
           : FPopupItems.at(piAnfangDesInhaltes)->isChecked() ? scStartingWith
                                                              : scLike;
}

namespace {

// How well a fitting node's text fits the typed text; lower is better.
enum TFit { fitWhole = 0, fitWordStart = 1, fitInsideWord = 2 };

bool StartsWord(QStringView Text, int At)
{
    // A word starts at position 0 or after any character that is neither letter nor digit; in
    // "foo-bar", index 4 starts a word and index 5 does not.
    return At == 0 || !Text.at(At - 1).isLetterOrNumber();
}

// Better than Enough or not: only the fits that could beat the best node so
// far are worked out.
TFit FitOf(QStringView Text, const TSearchPatternMatcher &Matcher, const TSearchPatternMatcher &Whole,
           TSrchTrvEdit::TWordStarts WordStarts, TFit Best)
{
    if (Whole.Matches(Text))
        return fitWhole;
    // Once a word-start fit is known, only a whole match can beat it, so the word search is
    // skipped and the worst fit is returned.
    if (Best <= fitWordStart)
        return fitInsideWord;
    // Tries the matches from left to right; with pattern "ar" in "bar art", the match at 1 lies
    // inside a word and the one at 4 follows a space, so the fit is fitWordStart.
    for (std::optional<TTextMatch> Match = Matcher.FindFrom(Text, 0); Match; Match = Matcher.FindFrom(Text, Match->First + 1)) {
        if (WordStarts == TSrchTrvEdit::wsTextStart ? Match->First == 0 : StartsWord(Text, Match->First))
            return fitWordStart;
        // With wsTextStart only the first match can be at position 0, so one try is enough; a
        // match at the text's end also ends the loop.
        if (WordStarts == TSrchTrvEdit::wsTextStart || Match->First >= Text.size())
            break;
    }
    return fitInsideWord;
}

} // namespace

QTreeWidgetItem *TSrchTrvEdit::Walk(QTreeWidgetItem *Start, bool Interruptible, bool Ranked, bool &Restart)
{
    Restart = false;
    const QString Typed = text();
    const TSearchPatternMatcher Matcher(Typed, Condition());
    const TSearchPatternMatcher Whole(Typed, scEqual);
    // Level 0 means every level. Otherwise only nodes at the current item's depth count, and with
    // no current item NodeLevel gives 0, which is raised to 1, the top level.
    const int Level = CurrentLevelOnly() ? qMax(1, NodeLevel(FSearchTrv->currentItem())) : 0;
    const bool Forwards = Ascending();

    // Letting typing in may also let the tree change under the walk; any
    // removal or reset of rows starts it over, since Node may be gone.
    bool TreeChanged = false;
    QList<QMetaObject::Connection> Watches;
    if (Interruptible) {
        const QAbstractItemModel *Model = FSearchTrv->model();
        const auto Changed = [&TreeChanged] { TreeChanged = true; };
        // The about-to signals arrive before rows go, so the flag is set before any Node pointer
        // could dangle.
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
    QTreeWidgetItem *Best = nullptr;
    TFit BestFit = fitInsideWord;
    for (QTreeWidgetItem *Node = Start; Node; Node = Forwards ? NextNode(Node) : PriorNode(Node)) {
        if ((Level == 0 || NodeLevel(Node) == Level) && Matcher.Matches(Node->text(0))) {
            if (!Ranked) {
                Unwatch();
                return Node;
            }
            // A node that fits no better than the best so far loses to it.
            const TFit Fit = FitOf(Node->text(0), Matcher, Whole, FWordStarts, Best ? BestFit : TFit(fitInsideWord + 1));
            // A tie keeps the earlier node in walk order, and a whole fit ends the walk because
            // nothing can beat it.
            if (!Best || Fit < BestFit) {
                Best = Node;
                BestFit = Fit;
                if (Fit == fitWhole)
                    break;
            }
        }
        // Every FInputPollMs the walk lets pending events run, so typing stays responsive in large
        // trees.
        if (Interruptible && Clock.elapsed() >= FInputPollMs) {
            QCoreApplication::processEvents();
            if (!Self)
                return nullptr;
            Clock.restart();
            // A changed text, a changed tree or an unset tree makes this walk's answer stale;
            // Restart asks the caller to walk again unless no tree is left.
            if (!FSearchTrv || TreeChanged || text() != Typed) {
                Unwatch();
                Restart = FSearchTrv != nullptr;
                return nullptr;
            }
        }
    }
    Unwatch();
    return Best;
}

void TSrchTrvEdit::TextEdited()
{
    // FSearching keeps a second search from starting inside the events a running walk lets in; the
    // outer loop sees the new text and starts over instead.
    if (!FSearching && FAutoSrh && FSearchTrv) {
        FSearching = true;
        const QPointer<TSrchTrvEdit> Self(this);
        bool Restart = true;
        while (Restart && FSearchTrv) {
            if (text().isEmpty()) {
                // Nothing typed finds nothing and misses nothing.
                SetNoHit(false);
                break;
            }
            QTreeWidgetItem *Found =
                Walk(Ascending() ? FirstNode(FSearchTrv) : LastNode(FSearchTrv), true, true, Restart);
            if (!Self)
                return;
            if (Found)
                ShowFound(Found);
            else if (!Restart && FSearchTrv)
                ShowNoHit();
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
    // Search-again starts just past the current item, so it does not find that same item again.
    if (FromStart || !Current)
        Start = Forwards ? FirstNode(FSearchTrv) : LastNode(FSearchTrv);
    else
        Start = Forwards ? NextNode(Current) : PriorNode(Current);
    const QPointer<TSrchTrvEdit> Self(this);
    for (;;) {
        bool Restart = false;
        if (QTreeWidgetItem *Found = Walk(Start, false, false, Restart)) {
            ShowFound(Found);
            return;
        }
        const QString Question = Forwards ? QStringLiteral("Ende erreicht. Vom Anfang an weitersuchen?")
                                          : QStringLiteral("Anfang erreicht. Vom Ende an weitersuchen?");
        // A No answer, or the edit or tree vanishing while the dialog ran, ends the search;
        // otherwise the walk starts again from the tree's first node, or its last when searching
        // backwards.
        if (MessageDialog(Question, mtConfirmation, mbYes | mbNo, 0) != mrYes || !Self || !FSearchTrv)
            return;
        Start = Forwards ? FirstNode(FSearchTrv) : LastNode(FSearchTrv);
    }
}

void TSrchTrvEdit::CloseOpenedBranches(const QTreeWidgetItem *Keep)
{
    if (!FSearchTrv) {
        FOpened.clear();
        return;
    }
    QList<QPersistentModelIndex> Kept;
    // Branches that earlier hits opened are closed again, except those above Keep; indexes whose
    // rows are gone are dropped.
    for (const QPersistentModelIndex &Index : std::as_const(FOpened)) {
        QTreeWidgetItem *Branch = Index.isValid() ? FSearchTrv->itemFromIndex(Index) : nullptr;
        if (!Branch)
            continue;
        bool OnTheWay = false;
        for (const QTreeWidgetItem *Up = Keep; Up && !OnTheWay; Up = Up->parent())
            OnTheWay = Up == Branch;
        if (OnTheWay)
            Kept << Index;
        else
            Branch->setExpanded(false);
    }
    FOpened = Kept;
}

void TSrchTrvEdit::ShowFound(QTreeWidgetItem *Node)
{
    SetNoHit(false);
    CloseOpenedBranches(Node);
    // The way to the hit and the hit itself (one level) are opened; what
    // was closed before is remembered, so that the next hit closes it again.
    for (QTreeWidgetItem *Up = Node; Up; Up = Up->parent())
        if (!Up->isExpanded() && Up->childCount() > 0) {
            // Only branches this edit opens are recorded, so a branch the user already had open
            // stays open later.
            Up->setExpanded(true);
            FOpened << QPersistentModelIndex(FSearchTrv->indexFromItem(Up));
        }
    SelectTreeNode(FSearchTrv, Node);
    // SelectTreeNode runs the tree's click listeners, and one of them may unset the tree, so the
    // tree is checked before the hit is centred.
    if (FSearchTrv)
        FSearchTrv->scrollToItem(Node, QAbstractItemView::PositionAtCenter);
}

void TSrchTrvEdit::ShowNoHit()
{
    CloseOpenedBranches(nullptr);
    // No node stays selected that could be taken for the hit.
    FSearchTrv->setCurrentItem(nullptr);
    FSearchTrv->clearSelection();
    SetNoHit(true);
}

void TSrchTrvEdit::SetNoHit(bool Value)
{
    // The own palette is saved only on the change into the tinted state, so a repeated call never
    // saves the tint as the own palette.
    if (Value == FNoHit)
        return;
    FNoHit = Value;
    if (Value) {
        FOwnPalette = palette();
        QPalette Tinted = FOwnPalette;
        Tinted.setColor(QPalette::Base, NoHitColor());
        setPalette(Tinted);
    } else {
        setPalette(FOwnPalette);
    }
}

QColor TSrchTrvEdit::NoHitColor() { return QColor(255, 204, 204); }

void TSrchTrvEdit::focusOutEvent(QFocusEvent *Event)
{
    // What the user leaves open on the way out stays open: the hit is where
    // the user goes on working.
    FOpened.clear();
    QLineEdit::focusOutEvent(Event);
}

// --- TSrchAVLTrvEdit -------------------------------------------------------------

TSrchAVLTrvEdit::TSrchAVLTrvEdit(QWidget *Parent) : TSrchTrvEdit(Parent) { SetAutoSearch(true); }

TSrchAVLTrvEdit::~TSrchAVLTrvEdit() = default;

void TSrchAVLTrvEdit::SetSearchTreeView(QTreeWidget *Tree)
{
    // The old tree's helper is dropped before the switch, and a new one is made only while the
    // edit has focus, the same as focusInEvent would do.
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
