// A point research over the delivered catalogs: six TCM terms (those with the
// most linked points) in four link columns, the result computed and the
// result tree filled and sorted, as the switch to the tab "Ergebnis" does it.
// Budget: 20 ms.

#include "acupuncture/PunktrechercheFenster.h"
#include "core/ADODaten.h"
#include "core/ADOQuery.h"
#include "knowledge/Katalog.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

void BM_PunktrechercheErgebnis(benchmark::State &State)
{
    // The three databases are copied into a temporary folder, so nothing the window writes reaches
    // the delivered files; the DEU subfolder is made first because QFile::copy does not create
    // folders.
    QTemporaryDir Dir;
    const QDir Source(QStringLiteral(KELO_STANDARDDATEN_DIR));
    QDir(Dir.path()).mkpath(QStringLiteral("DEU"));
    for (const char *File : {"KeloData.db", "KeloPicture.db", "DEU/KeloLng.db"})
        QFile::copy(Source.filePath(QString::fromLatin1(File)), QDir(Dir.path()).filePath(QString::fromLatin1(File)));
    TADODatenModule Daten(Dir.filePath(QStringLiteral("KeloProfessional.ini")), Dir.path());
    TfmKatalog Katalog(&Daten);
    Katalog.LoadCatalogs();
    // Every catalog's load is waited for here, so the timed loop never includes background
    // loading.
    for (int K = 0; K < CatalogStateCount; ++K)
        Katalog.GetKatalog(static_cast<TCatalogState>(K)).WaitFor();

    TADOQuery Begriffe(&Daten.ADOCKeloDaten());
    // The six terms with the most linked points, ties broken by the lower ID, so every run picks
    // the same six.
    Begriffe.SetSQL(QStringLiteral("SELECT TCMBegriffsID FROM AkupunkturpunktTCMBegriffe GROUP BY TCMBegriffsID "
                                   "ORDER BY COUNT(*) DESC, TCMBegriffsID LIMIT 6"),
                    TSqlDialect::SQLite);
    Begriffe.Open();
    QList<int> IDs;
    for (Begriffe.First(); !Begriffe.Eof(); Begriffe.Next())
        IDs << Begriffe.Fields(0)->AsInteger();
    if (IDs.size() != 6) {
        State.SkipWithError("fewer than six TCM terms with points");
        return;
    }
    TfmPunktrecherche Window;
    // The first term opens the window; the other five become further header columns.
    TTCMBegriffData Data{IDs[0], QStringLiteral("Recherche")};
    SendMessage(&Window, WM_DATAMESSAGE, MakeWParam(MK_TCMBEGRIFFDATA, MA_SHOW), RecordParam(&Data));
    for (int ID : IDs.mid(1))
        Window.AddToHeaderCol(ID);
    // Four columns: terms 1 and 2; 3 but not 4; 5; 6 or 1 alone.
    Window.sgVerknuepfungClick(1, 2);
    Window.sgVerknuepfungClick(2, 3);
    Window.sgVerknuepfungClick(2, 4);
    Window.sgVerknuepfungClick(2, 4);
    Window.sgVerknuepfungClick(3, 5);
    Window.sgVerknuepfungClick(4, 6);
    // Any count other than five skips the run rather than timing a different query.
    if (Window.Verknuepfung().LinkColumnCount() != 5) {
        State.SkipWithError("the grid does not have four used link columns");
        return;
    }
    Window.resize(640, 480);
    Window.show();
    // Shown and settled before the loop, so the first layout and paint are not timed.
    QApplication::processEvents();
    for (auto _ : State)
        Window.ComputeResult();
    State.counters["terms"] = Window.Verknuepfung().TermCount();
    // Read from the label's text; toInt yields 0 when the text is not a number.
    State.counters["points"] = Window.laRecordCount()->text().toInt();
    State.counters["budget_ms"] = 20;
}
BENCHMARK(BM_PunktrechercheErgebnis)->Unit(benchmark::kMillisecond);

} // namespace
