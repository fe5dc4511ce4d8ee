/*
 * Makes a control found by a search visible while the focus stays elsewhere. Show saves the
 * palette and then copies the active highlight colours into the inactive group. Restore puts the
 * saved palette back. ShowSearchedControl selects every enclosing page and scrolls every enclosing
 * scroll area to the control.
 */
#include "search/VisibleSelection.h"

#include <QScrollArea>
#include <QStackedWidget>
#include <QTabWidget>

TVisibleSelection::TVisibleSelection(QWidget *Control) : FControl(Control) {}

TVisibleSelection::~TVisibleSelection() { Restore(); }

void TVisibleSelection::Show()
{
    // FShown keeps a second Show from saving the already altered palette as the control's own.
    if (!FControl || FShown)
        return;
    FOwnPaletteSet = FControl->testAttribute(Qt::WA_SetPalette);
    FOwnPalette = FControl->palette();
    QPalette Shown = FOwnPalette;
    for (QPalette::ColorRole Role : {QPalette::Highlight, QPalette::HighlightedText})
        Shown.setColor(QPalette::Inactive, Role, FOwnPalette.color(QPalette::Active, Role));
    FControl->setPalette(Shown);
    FShown = true;
}

void TVisibleSelection::Restore()
{
    if (!FShown)
        return;
    // The flag is cleared before the null check, so a deleted control still leaves the object in
    // its restored state.
    FShown = false;
    if (!FControl)
        return;
    if (FOwnPaletteSet)
        FControl->setPalette(FOwnPalette);
    else
        FControl->setPalette(QPalette());
}

void ShowSearchedControl(QWidget *Control)
{
    if (!Control)
        return;
    for (QWidget *Child = Control, *Parent = Control->parentWidget(); Parent;
         Child = Parent, Parent = Parent->parentWidget()) {
        if (auto *Stack = qobject_cast<QStackedWidget *>(Parent)) {
            // A tab widget keeps its pages in an inner stack, so the page is chosen through the
            // tab widget whenever Child is one of its tabs.
            if (auto *Tabs = qobject_cast<QTabWidget *>(Stack->parentWidget()); Tabs && Tabs->indexOf(Child) >= 0)
                Tabs->setCurrentWidget(Child);
            else if (Stack->indexOf(Child) >= 0)
                Stack->setCurrentWidget(Child);
        }
    }
    for (QWidget *Parent = Control->parentWidget(); Parent; Parent = Parent->parentWidget())
        if (auto *Area = qobject_cast<QScrollArea *>(Parent))
            Area->ensureWidgetVisible(Control);
}
