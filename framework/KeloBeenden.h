#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

// A desktop session ends the program with SIGTERM (log-out, shut-down), a
// terminal with SIGINT or SIGHUP. Without a handler the process just dies and
// what the windows still hold (an edit not yet posted, the placement of the
// windows, the settings) is lost. While an object of this class lives, such
// a signal is carried into the event loop and runs Beenden there, where the
// program can close its main window as if the user had chosen "Beenden".
//
//   TBeendenAufSignal beenden([&] { mainWindow.close(); });
//
// One object at a time; the signals' previous handlers return with it.
class TBeendenAufSignal : public QObject
{
public:
    explicit TBeendenAufSignal(std::function<void()> Beenden, QObject *Parent = nullptr);
    ~TBeendenAufSignal() override;

    TBeendenAufSignal(const TBeendenAufSignal &) = delete;
    TBeendenAufSignal &operator=(const TBeendenAufSignal &) = delete;

private:
    void SignalGelesen();

    std::function<void()> FBeenden;
    QSocketNotifier *FNotifier = nullptr;
};
