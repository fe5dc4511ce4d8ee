// The options dialog on the delivered practice: opening it on the page with
// the most options (the outline read from both databases, the page's
// controls built and shown), and switching between the two largest pages.
// Budget: opening under 150 ms, one switch under 50 ms.

#include "core/ADODaten.h"
#include "core/ADOQuery.h"
#include "core/Field.h"
#include "core/KeloOptions.h"
#include "core/MessageDialog.h"
#include "shell/Optionen.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "bench/support/BenchMain.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

struct TPractice
{
    QTemporaryDir Dir;
    std::unique_ptr<TADODatenModule> Daten;
    std::unique_ptr<TdmKeloOptions> Options;
    std::vector<int> LargestPages;  // the pages with the most options, largest first
};

std::unique_ptr<TPractice> &PracticeRef()
{
    static std::unique_ptr<TPractice> Instance;
    return Instance;
}

TPractice &Practice()
{
    if (PracticeRef())
        return *PracticeRef();
    PracticeRef() = std::make_unique<TPractice>();
    TPractice &P = *PracticeRef();
    const QString Source = QStringLiteral(KELO_STANDARDDATEN_DIR);
    const QString Target = P.Dir.filePath(QStringLiteral("Daten"));
    QDirIterator Files(Source, QDir::Files, QDirIterator::Subdirectories);
    while (Files.hasNext()) {
        const QString File = Files.next();
        const QString Copy = Target + File.mid(Source.size());
        QDir().mkpath(QFileInfo(Copy).path());
        QFile::copy(File, Copy);
        QFile::setPermissions(Copy, QFile::ReadOwner | QFile::WriteOwner);
    }
    P.Daten = std::make_unique<TADODatenModule>(P.Dir.filePath(QStringLiteral("Kelo.ini")), Target);
    P.Options = std::make_unique<TdmKeloOptions>(*P.Daten);
    TADOQuery Pages(&P.Daten->ADOCKeloDaten());
    Pages.SetSQL(QStringLiteral("SELECT Optionen.OptionsgliederungsID, Count(*) AS Anzahl FROM Optionen "
                                "GROUP BY Optionen.OptionsgliederungsID ORDER BY 2 DESC, 1"));
    Pages.Open();
    for (Pages.First(); !Pages.Eof() && P.LargestPages.size() < 2; Pages.Next())
        P.LargestPages.push_back(Pages.Fields(0)->AsInteger());
    return P;
}

void Settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

void OpenOnLargestPage(benchmark::State &State)
{
    TPractice &P = Practice();
    if (!P.Daten->Connected() || P.LargestPages.size() < 2) {
        State.SkipWithError("the delivered practice did not connect");
        return;
    }
    for (auto _ : State) {
        TfmOptionenDlg Dialog;
        Dialog.SelectNode(P.LargestPages.front());
        Dialog.show();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(Dialog.PageWindow()->OptionsgliederungsID());
        Dialog.hide();
    }
    Settle();
    State.counters["page"] = P.LargestPages.front();
}

void SwitchPage(benchmark::State &State)
{
    TPractice &P = Practice();
    if (!P.Daten->Connected() || P.LargestPages.size() < 2) {
        State.SkipWithError("the delivered practice did not connect");
        return;
    }
    TfmOptionenDlg Dialog;
    Dialog.show();
    QCoreApplication::processEvents();
    int Turn = 0;
    for (auto _ : State) {
        Dialog.SelectNode(P.LargestPages[Turn++ % 2]);
        // The old page's controls go at once, as the event loop would free them.
        Settle();
    }
    if (Dialog.PageWindow()->OptionsgliederungsID() != P.LargestPages[(Turn - 1) % 2])
        State.SkipWithError("the page did not change");
}

} // namespace

BENCHMARK(OpenOnLargestPage)->Unit(benchmark::kMillisecond);
BENCHMARK(SwitchPage)->Unit(benchmark::kMillisecond);

static const TBenchSetup Setup([] {
    // A message box would wait for a user who is not there.
    SetMessageDialogHandler([](const QString &, TMsgDlgType, TMsgDlgButtons, int) { return int(mrOk); });
}, [] {
    // The databases close while the application still exists.
    PracticeRef().reset();
});
