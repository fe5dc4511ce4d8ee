#pragma once

#include <functional>

// Every benchmark program starts alike (bench/support/BenchMain.cpp): Qt's
// offscreen platform unless another is asked for, one application in the
// program's German locale, then Google Benchmark. A program whose fixtures
// need work before the first run or must be released while the application
// still exists says so once, at namespace scope:
//
//   static const TBenchSetup Setup({}, [] { delete Praxis; });
struct TBenchSetup
{
    TBenchSetup(std::function<void()> BeforeRuns, std::function<void()> AfterRuns = {});
};
