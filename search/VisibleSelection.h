#pragma once

// A control shows its selection faintly (or not at all) while another control
// has the focus. A searcher that selects a match there draws the selection as
// if the control had the focus, and gives the control its own look back when
// it is done; the search dialog keeps the focus all the while.

#include <QPalette>
#include <QPointer>
#include <QWidget>

class TVisibleSelection
{
public:
    explicit TVisibleSelection(QWidget *Control);
    ~TVisibleSelection();

    TVisibleSelection(const TVisibleSelection &) = delete;
    TVisibleSelection &operator=(const TVisibleSelection &) = delete;

    // Draws the selection of the unfocused control in the focused colours.
    void Show();
    // Gives the control its own colours back.
    void Restore();
    bool Shown() const { return FShown; }

private:
    QPointer<QWidget> FControl;
    QPalette FOwnPalette;
    bool FOwnPaletteSet = false;
    bool FShown = false;
};

// Brings Control into view: every page it lies on becomes the current one of
// its page control or stack, and scroll areas scroll to it.
void ShowSearchedControl(QWidget *Control);
