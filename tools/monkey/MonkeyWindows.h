#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class TDemoRandom;
class TProgramm;

// The windows the monkey test drives, each opened the way the program opens
// it: the module windows of the main window and the navigator, the dialogs of
// its menus, and the catalog windows the trees of every module open.
struct TMonkeyWindow
{
    struct TContext
    {
        TProgramm &Programm;
        TDemoRandom &Random;
        // What a catalog window was asked to show, kept while it is open.
        std::vector<int> Parameter;
    };

    QString Name;
    // Modal windows run their own loop: Open returns only after they closed,
    // and the monkey takes the modal window that appeared as the window.
    bool Modal = false;
    // Opens the window; a window that is not modal comes back (the frame of
    // a child window of the main window), nullptr when it did not open.
    std::function<QWidget *(TContext &)> Open;
};

// All of them, in the order a run through every window takes.
const std::vector<TMonkeyWindow> &MonkeyWindows();
const TMonkeyWindow *FindMonkeyWindow(const QString &Name);
