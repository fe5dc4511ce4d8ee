#include "framework/KeloBeenden.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <csignal>

namespace {

volatile std::sig_atomic_t VorherAufgerufen = 0;

void VorherigerHandler(int)
{
    VorherAufgerufen = 1;
}

int WarteAuf(const int &Zaehler)
{
    // The byte arrives through a socket: give the event loop a few rounds.
    QElapsedTimer Uhr;
    Uhr.start();
    while (Zaehler == 0 && Uhr.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return Zaehler;
}

class BeendenAufSignal : public ::testing::TestWithParam<int>
{
};

// A session's log-out (SIGTERM) or a terminal (SIGINT, SIGHUP) reaches the
// program as a call in its event loop, not as a dead process; afterwards the
// signal's handler is the one from before.
TEST_P(BeendenAufSignal, RunsTheEndInTheEventLoopAndGivesTheSignalBack)
{
    const int Signal = GetParam();
    struct sigaction Alt = {};
    struct sigaction Test = {};
    Test.sa_handler = VorherigerHandler;
    sigemptyset(&Test.sa_mask);
    ASSERT_EQ(::sigaction(Signal, &Test, &Alt), 0);
    VorherAufgerufen = 0;
    {
        int Beendet = 0;
        TBeendenAufSignal Beenden([&Beendet] { ++Beendet; });
        ASSERT_EQ(std::raise(Signal), 0);
        EXPECT_EQ(Beendet, 0) << "the end must wait for the event loop";
        EXPECT_EQ(WarteAuf(Beendet), 1);
        EXPECT_EQ(VorherAufgerufen, 0);
    }
    ASSERT_EQ(std::raise(Signal), 0);
    EXPECT_EQ(VorherAufgerufen, 1);
    ::sigaction(Signal, &Alt, nullptr);
}

INSTANTIATE_TEST_SUITE_P(, BeendenAufSignal, ::testing::Values(SIGTERM, SIGINT, SIGHUP), [](const auto &Info) {
    return std::string(Info.param == SIGTERM ? "SIGTERM" : Info.param == SIGINT ? "SIGINT" : "SIGHUP");
});

} // namespace
