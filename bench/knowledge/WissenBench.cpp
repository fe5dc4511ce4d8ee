// The theory and help pages on a copy of the delivered data: opening a
// theory page with 50 term and point links in the page window, building the
// full-text index over all theory and help pages, and one search in it.
#include "core/ADODaten.h"
#include "core/ADOQuery.h"
#include "knowledge/Seitenmodul.h"
#include "knowledge/Theorie.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Key of the extra theory row inserted by TWissenDaten. It is also the page the benchmark opens
// and checks afterwards.
constexpr int LinkPage = 9999;

// A copy of the delivered data with one more theory page of 50 links.
struct TWissenDaten
{
    // Every file under the delivered data is copied, keeping its path relative to the source. Each
    // copy is made readable and writable by the owner, as the page write and the INSERT below
    // need.
    TWissenDaten()
    {
        const QString Source = QStringLiteral(KELO_STANDARDDATEN_DIR);
        QDirIterator Files(Source, QDir::Files, QDirIterator::Subdirectories);
        while (Files.hasNext()) {
            const QString File = Files.next();
            // mid keeps the leading separator, so a source path such as Source/DEU/a.db becomes
            // Dir/DEU/a.db.
            const QString Copy = Dir.path() + File.mid(Source.size());
            QDir().mkpath(QFileInfo(Copy).path());
            QFile::copy(File, Copy);
            QFile::setPermissions(Copy, QFile::ReadOwner | QFile::WriteOwner);
        }
        QString Html = QStringLiteral("<html><body><h1>Verweise</h1>");
        for (int I = 0; I < 50; ++I)
            Html += I % 2 ? QStringLiteral("<p>Punkt <a href=\"punkt:Ma%20%1\">Ma %1</a> bei Schwäche.</p>").arg(I / 2 + 1)
                          : QStringLiteral("<p>Siehe <a href=\"tcm:Leber-Qi-Stagnation\">Leber-Qi-Stagnation</a> "
                                           "und die Zeichen der Hitze.</p>");
        Html += QStringLiteral("</body></html>");
        QFile Page(Dir.path() + QStringLiteral("/DEU/TCM-Theorie/Verweise.html"));
        Page.open(QIODevice::WriteOnly);
        Page.write(Html.toUtf8());
        Page.close();
        // The data module is created only after the copy and the page exist, so it opens the
        // copied files.
        Daten = std::make_unique<TADODatenModule>(Dir.path() + QStringLiteral("/KeloProfessional.ini"), Dir.path());
        TADOQuery Row(&Daten->ADOCKeloDaten());
        // The new row hangs under ParentID 2, the page the benchmark shows between timed openings.
        Row.SetSQL(QStringLiteral("INSERT INTO TCMTheoriegliederung (TCMTheoriegliederungsID, ParentID, URL) "
                                  "VALUES (:ID, 2, :URL)"));
        Row.ParamByName("ID").SetValue(LinkPage);
        Row.ParamByName("URL").SetValue(QStringLiteral("\\Verweise.html"));
        Row.ExecSQL();
    }
    // Members are destroyed in reverse order, so Daten closes its databases before Dir removes the
    // copied files.
    QTemporaryDir Dir;
    std::unique_ptr<TADODatenModule> Daten;
};

TWissenDaten &Daten()
{
    static TWissenDaten Instance;
    return Instance;
}

void BM_OpenTheoryPageWith50Links(benchmark::State &State)
{
    // Builds the shared copy on the first call, before timing starts.
    Daten();
    TfmTCMTheorie Page(nullptr);
    int Links = 0;
    for (auto _ : State) {
        State.PauseTiming();
        // Switching to page 2 untimed makes each timed ShowPage(LinkPage) start from a different
        // page than the one already shown.
        Page.ShowPage(2);
        State.ResumeTiming();
        Page.ShowPage(LinkPage);
        State.PauseTiming();
        Links = 0;
        // Counts the anchor fragments of the shown document outside the timing. The check after
        // the loop uses the count from the last pass.
        for (QTextBlock Block = Page.Browser()->document()->begin(); Block.isValid(); Block = Block.next())
            for (auto It = Block.begin(); !It.atEnd(); ++It)
                Links += It.fragment().charFormat().isAnchor() ? 1 : 0;
        State.ResumeTiming();
    }
    State.counters["links"] = Links;
    if (Page.CurrentKey() != LinkPage || Links < 50)
        State.SkipWithError("the page with the links was not shown");
}
BENCHMARK(BM_OpenTheoryPageWith50Links)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

void BM_BuildFullTextIndex(benchmark::State &State)
{
    Daten();
    for (auto _ : State) {
        // Each pass discards the index and asks for it again, so the measured time is the rebuild
        // over all pages.
        TSeitenVolltext::Instanz().Verwerfen();
        benchmark::DoNotOptimize(TSeitenVolltext::Instanz().Index().Seiten());
    }
    State.counters["pages"] = TSeitenVolltext::Instanz().Index().Seiten();
    State.counters["words"] = TSeitenVolltext::Instanz().Index().Woerter();
}
BENCHMARK(BM_BuildFullTextIndex)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_FullTextSearch(benchmark::State &State)
{
    Daten();
    // The index is taken before the loop, so only the search itself is timed.
    const TVolltextIndex &Index = TSeitenVolltext::Instanz().Index();
    size_t Hits = 0;
    for (auto _ : State)
        Hits = Index.Suchen(QStringLiteral("Übelkeit")).size();
    State.counters["hits"] = static_cast<double>(Hits);
}
BENCHMARK(BM_FullTextSearch)->Unit(benchmark::kMicrosecond);

} // namespace
