/*
 * Holds two helpers for the knowledge windows: one sets an expand button's pair of standard icons,
 * and one is a key filter that treats Enter and Space in a tree like a click.
 */
#include "knowledge/Wissensteile.h"

#include "framework/KeloComCtrls.h"

#include <QKeyEvent>
#include <QStyle>
#include <QTreeWidget>

void SetExpandImages(TExpandTreeViewButton *Button)
{
    Button->SetImages({Button->style()->standardIcon(QStyle::SP_ToolBarVerticalExtensionButton),
                       Button->style()->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton)});
    Button->SetImageIndex(0);
}

// Parenting the filter to the tree makes the tree delete it.
TChooseKeys::TChooseKeys(QTreeWidget *Tree, std::function<void()> OnChoose) : QObject(Tree), FOnChoose(std::move(OnChoose))
{
    Tree->installEventFilter(this);
}

bool TChooseKeys::eventFilter(QObject *, QEvent *Event)
{
    if (Event->type() == QEvent::KeyPress) {
        const int Key = static_cast<QKeyEvent *>(Event)->key();
        if (Key == Qt::Key_Return || Key == Qt::Key_Enter || Key == Qt::Key_Space)
            FOnChoose();
    }
    // Returning false lets the key go on to the tree, so its normal handling still runs after
    // FOnChoose.
    return false;
}
