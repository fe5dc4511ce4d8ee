#include "framework/KeloBeenden.h"

#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <stdexcept>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The handler may only do what is async-signal-safe: write one byte into a
// socket whose other end the event loop watches.
int SignalSocket[2] = {-1, -1};
constexpr std::array<int, 3> Signale{SIGTERM, SIGINT, SIGHUP};
struct sigaction Vorher[Signale.size()];

void Melden(int)
{
    const int Fehler = errno;
    const char Byte = 1;
    [[maybe_unused]] const ssize_t Geschrieben = ::write(SignalSocket[0], &Byte, 1);
    errno = Fehler;
}

} // namespace

TBeendenAufSignal::TBeendenAufSignal(std::function<void()> Beenden, QObject *Parent)
    : QObject(Parent), FBeenden(std::move(Beenden))
{
    if (SignalSocket[0] != -1)
        throw std::logic_error("TBeendenAufSignal: only one at a time");
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, SignalSocket) != 0) {
        SignalSocket[0] = SignalSocket[1] = -1;
        return;  // the program still runs, it only ends as before on a signal
    }
    // A flood of signals must never block the handler.
    ::fcntl(SignalSocket[0], F_SETFL, ::fcntl(SignalSocket[0], F_GETFL) | O_NONBLOCK);
    FNotifier = new QSocketNotifier(SignalSocket[1], QSocketNotifier::Read, this);
    connect(FNotifier, &QSocketNotifier::activated, this, &TBeendenAufSignal::SignalGelesen);
    struct sigaction Aktion = {};
    Aktion.sa_handler = Melden;
    sigemptyset(&Aktion.sa_mask);
    Aktion.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < Signale.size(); ++i)
        ::sigaction(Signale[i], &Aktion, &Vorher[i]);
}

TBeendenAufSignal::~TBeendenAufSignal()
{
    if (SignalSocket[0] == -1)
        return;
    for (std::size_t i = 0; i < Signale.size(); ++i)
        ::sigaction(Signale[i], &Vorher[i], nullptr);
    delete FNotifier;
    ::close(SignalSocket[0]);
    ::close(SignalSocket[1]);
    SignalSocket[0] = SignalSocket[1] = -1;
}

void TBeendenAufSignal::SignalGelesen()
{
    char Puffer[64];
    while (::recv(SignalSocket[1], Puffer, sizeof Puffer, MSG_DONTWAIT) > 0) {
    }
    // The bytes of several signals in a row are read at once.
    if (FBeenden)
        FBeenden();
}
