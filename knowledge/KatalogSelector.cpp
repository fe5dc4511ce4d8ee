/*
 * Provides the catalog window's move buttons and its type-ahead search. TCatalogSelector builds
 * four tool buttons from a design table, enables them to match the current items of a source and a
 * destination tree, and reports each requested move through OnMove; the caller edits the trees.
 * TCatalogSearchEdit searches its tree on every user edit and makes the first matching node
 * current.
 */
#include "knowledge/KatalogSelector.h"

#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// One row per button; the row's index is also the TSelectorMove value that button sends.
struct TButtonDesign
{
    const char *Name;
    QStyle::StandardPixmap Icon;
    const char *Text;
    const char *Hint;
};

// The row order must follow the TSelectorMove enumerators, because the constructor casts the row
// index to the move kind.
const TButtonDesign Design[4] = {
    {"btnInclude", QStyle::SP_ArrowRight, ">", "Aktuellen Eintrag der Übersicht auswählen"},
    {"btnIncludeAll", QStyle::SP_MediaSeekForward, ">>", ""},
    {"btnExclude", QStyle::SP_ArrowLeft, "<", "Aktuellen Eintrag aus der Auswahl entfernen"},
    {"btnExcludeAll", QStyle::SP_MediaSeekBackward, "<<",
     "Alle selektierbaren Einträge des aktuellen Eintrages aus der Auswahl entfernen"},
};

} // namespace

TCatalogSelector::TCatalogSelector(QWidget *Parent) : QWidget(Parent)
{
    auto *Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(2, 2, 2, 2);
    Layout->addStretch(1);
    for (int I = 0; I < 4; ++I) {
        auto *Button = new QToolButton(this);
        Button->setObjectName(QString::fromLatin1(Design[I].Name));
        Button->setIcon(style()->standardIcon(Design[I].Icon));
        Button->setText(QString::fromLatin1(Design[I].Text));
        Button->setToolTip(QString::fromUtf8(Design[I].Hint));
        Button->setAutoRaise(true);
        const auto Kind = static_cast<TSelectorMove>(I);
        // Kind is captured by value, so each button keeps its own move.
        connect(Button, &QToolButton::clicked, this, [this, Kind] { Move(Kind); });
        Layout->addWidget(Button);
        FButtons[I] = Button;
    }
    Layout->addStretch(1);
    // The catalog window never includes a whole overview at once.
    FButtons[static_cast<int>(TSelectorMove::nIncludeAll)]->hide();
}

QToolButton *TCatalogSelector::Button(TSelectorMove Kind) const { return FButtons[static_cast<int>(Kind)]; }

void TCatalogSelector::Watch(QTreeWidget *Tree)
{
    if (!Tree)
        return;
    // UniqueConnection ensures that passing the same tree again to SetSource or SetDestination
    // does not make each change run UpdateButtons twice.
    connect(Tree, &QTreeWidget::currentItemChanged, this, &TCatalogSelector::UpdateButtons, Qt::UniqueConnection);
    // The model is watched as well as the current item, so exclude-all is enabled or disabled as
    // soon as the selection gains or loses rows.
    connect(Tree->model(), &QAbstractItemModel::rowsInserted, this, &TCatalogSelector::UpdateButtons, Qt::UniqueConnection);
    connect(Tree->model(), &QAbstractItemModel::rowsRemoved, this, &TCatalogSelector::UpdateButtons, Qt::UniqueConnection);
}

void TCatalogSelector::SetSource(QTreeWidget *Value)
{
    FSource = Value;
    Watch(Value);
    UpdateButtons();
}

void TCatalogSelector::SetDestination(QTreeWidget *Value)
{
    FDestination = Value;
    Watch(Value);
    UpdateButtons();
}

void TCatalogSelector::UpdateButtons()
{
    const bool HasSource = FSource && FSource->currentItem();
    const bool HasDestination = FDestination && FDestination->currentItem();
    // Exclude all needs only a filled selection, not a current node.
    const bool DestinationFilled = FDestination && FDestination->topLevelItemCount() > 0;
    Button(TSelectorMove::nInclude)->setEnabled(HasSource);
    Button(TSelectorMove::nIncludeAll)->setEnabled(HasSource);
    Button(TSelectorMove::nExclude)->setEnabled(HasDestination);
    Button(TSelectorMove::nExcludeAll)->setEnabled(DestinationFilled);
}

void TCatalogSelector::Move(TSelectorMove Kind)
{
    if (!OnMove)
        return;
    switch (Kind) {
    case TSelectorMove::nInclude:
    case TSelectorMove::nIncludeAll:
        if (FSource && FSource->currentItem())
            OnMove(FSource->currentItem(), Kind);
        break;
    case TSelectorMove::nExclude:
        if (FDestination && FDestination->currentItem())
            OnMove(FDestination->currentItem(), Kind);
        break;
    case TSelectorMove::nExcludeAll:
        // Each move may delete nodes, so the first top-level node is taken
        // anew until none is left or a move leaves it standing.
        while (FDestination && FDestination->topLevelItemCount() > 0) {
            // Example: with three top-level nodes and each move deleting its node, OnMove is
            // called three times. If a move leaves the count at three and the same node first, the
            // loop stops after one call.
            const int Before = FDestination->topLevelItemCount();
            QTreeWidgetItem *First = FDestination->topLevelItem(0);
            OnMove(First, Kind);
            if (FDestination->topLevelItemCount() >= Before && FDestination->topLevelItem(0) == First)
                break;
        }
        break;
    }
    // Moves change both trees, so the buttons are recomputed after every kind of move.
    UpdateButtons();
}

#include <QTreeWidgetItemIterator>

TCatalogSearchEdit::TCatalogSearchEdit(QWidget *Parent) : QLineEdit(Parent)
{
    setClearButtonEnabled(true);
    // textEdited fires only when the user types, so SetTree or a programmatic setText does not
    // move the current node.
    connect(this, &QLineEdit::textEdited, this, &TCatalogSearchEdit::Search);
}

QTreeWidgetItem *TCatalogSearchEdit::Find(const QString &Text) const
{
    // Empty text finds nothing, so clearing the edit leaves the current node unchanged.
    if (!FTree || Text.isEmpty())
        return nullptr;
    // The iterator visits every node in pre-order, including the children of collapsed nodes.
    for (QTreeWidgetItemIterator It(FTree); *It; ++It)
        if ((*It)->text(0).contains(Text, Qt::CaseInsensitive))
            return *It;
    return nullptr;
}

void TCatalogSearchEdit::Search(const QString &Text)
{
    if (QTreeWidgetItem *Node = Find(Text)) {
        FTree->scrollToItem(Node);
        FTree->setCurrentItem(Node);
    }
}
