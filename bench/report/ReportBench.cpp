// Rendering an invoice-like report of 20 pages: layout alone, and layout plus
// PDF file with embedded fonts (what "save as PDF" and archiving cost).
#include "tests/report/ReportDemoLayout.h"

#include "report/ReportOutput.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Three cost types whose positions fill 20 pages of letter paper.
ReportDemo::Options twentyPages()
{
    ReportDemo::Options options;
    options.Groups = 3;
    options.PositionsPerGroup = 288;
    return options;
}

void ReportLayout20Pages(benchmark::State &state)
{
    TReportProject project;
    ReportDemo::install(project, twentyPages());
    project.selectReport(QStringLiteral("Rechnung"));
    int pages = 0;
    for (auto _ : state) {
        const auto document = project.render();
        pages = document->pageCount();
        benchmark::DoNotOptimize(pages);
    }
    state.counters["pages"] = pages;
}
BENCHMARK(ReportLayout20Pages)->Unit(benchmark::kMillisecond);

void ReportPdf20Pages(benchmark::State &state)
{
    TReportProject project;
    ReportDemo::install(project, twentyPages());
    project.selectReport(QStringLiteral("Rechnung"));
    QTemporaryDir folder;
    const QString fileName = folder.filePath(QStringLiteral("rechnung.pdf"));
    int pages = 0;
    for (auto _ : state) {
        const auto document = project.render();
        TReportPdfExport::save(*document, fileName);
        pages = document->pageCount();
    }
    state.counters["pages"] = pages;
    state.counters["bytes"] = double(QFileInfo(fileName).size());
}
BENCHMARK(ReportPdf20Pages)->Unit(benchmark::kMillisecond);

} // namespace
