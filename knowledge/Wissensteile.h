#pragma once

#include <QObject>

#include <functional>

class QTreeWidget;
class TExpandTreeViewButton;

// Small pieces the knowledge windows share.

// Gives an expand button its two images (collapsed, expanded).
void SetExpandImages(TExpandTreeViewButton *Button);

// Enter or Space in a contents or catalog tree choose the node as a click does.
class TChooseKeys : public QObject
{
public:
    TChooseKeys(QTreeWidget *Tree, std::function<void()> OnChoose);
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    std::function<void()> FOnChoose;
};
