/*
 * Runs every registered benchmark between setup steps that other files add through TBenchSetup
 * objects at static initialization. main sets up Qt and the benchmark library, then runs all
 * Before steps, the benchmarks, Shutdown, and finally all After steps, while the QApplication on
 * main's stack still exists.
 */
#include "bench/support/BenchMain.h"
#include "core/KeloDateTime.h"

#include <QApplication>
#include <QLocale>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

struct TSetupSteps
{
    std::vector<std::function<void()>> Before;
    std::vector<std::function<void()>> After;
};

// A function-local static, so the list is already constructed when other files' static TBenchSetup
// objects register, whatever their initialization order.
TSetupSteps &SetupSteps()
{
    static TSetupSteps steps;
    return steps;
}

} // namespace

// Empty functions are skipped; each given step is kept in registration order.
TBenchSetup::TBenchSetup(std::function<void()> BeforeRuns, std::function<void()> AfterRuns)
{
    if (BeforeRuns)
        SetupSteps().Before.push_back(std::move(BeforeRuns));
    if (AfterRuns)
        SetupSteps().After.push_back(std::move(AfterRuns));
}

int main(int argc, char **argv)
{
    // As the program starts: the system's time zone read once.
    KeloDateTime::SystemzoneFesthalten();
    // A platform already set in the environment is left as it is.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    for (const auto &step : SetupSteps().Before)
        step();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Fixtures that hold databases or windows go before the application does.
    for (const auto &step : SetupSteps().After)
        step();
    return 0;
}
