// The user's steps on a whole practice, as the program runs them: the start
// to the main window, the patient window opened, a click on another patient,
// the accounting window opened, its "Ausstehende" shown in full, the
// calendar opened and a day shown (after the whole history, in the middle of
// it, before it), and the memory the program holds with patients, calendar
// and accounting open. CPU time of the process, medians of repetitions.
//
//   KELO_BENCH_DATEN=<data folder of a practice> build/bench/app/praxis_bench
//
// The data folder is used as it is (a demo practice: tools/demodata/demo.sh
// makes one, bench/growth.sh makes three); the settings file is a fresh one
// of each run, so that no window reopens from an earlier run.
//
// The same steps on the practice server: the settings name the server, whose
// practice (copied there with kelo-praxisumzug) is then used; the data folder
// still gives the delivered files the program reads beside it.
//   KELO_BENCH_SERVER_HOST=<name or socket folder> KELO_BENCH_SERVER_PORT=5432
//   KELO_BENCH_SERVER_DB=<database> KELO_BENCH_SERVER_USER=<user>
// The server's work is done in its own processes, which the process's CPU
// time does not see: KELO_BENCH_WANDZEIT=1 measures the wall-clock time of
// every step instead, for a table of both backends (run both with it).
// On the server every step also counts the statements it sent (counter
// "Anweisungen", per step): each is one round trip to the server.

#include "app/Programm.h"
#include "appointments/Terminplanung.h"
#include "appointments/Termine.h"
#include "billing/Rechnungen.h"
#include "billing/Rechnungswesen.h"
#include "clinical/ranking/TCMRanking.h"
#include "clinical/Patienten.h"
#include "core/ADODaten.h"
#include "core/ADOQuery.h"
#include "core/Field.h"
#include "core/PgSession.h"
#include "core/Praxisserver.h"
#include "framework/KeloForms.h"
#include "framework/KeloTCMControls.h"
#include "knowledge/Katalog.h"
#include "shell/Anwendung.h"
#include "bench/support/BenchMain.h"
#include "bench/support/ResidentMemory.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

QString DatenOrdner()
{
    const QString Ordner = qEnvironmentVariable("KELO_BENCH_DATEN");
    return Ordner.isEmpty() ? Ordner : QDir(Ordner).absolutePath() + QLatin1Char('/');
}

// A fresh settings file in `Ordner`, naming the practice server when the
// benchmark is asked to run on one.
QString Einstellungen(const QTemporaryDir &Ordner)
{
    const QString Datei = Ordner.filePath(QStringLiteral("KeloProfessional.ini"));
    if (qEnvironmentVariableIsEmpty("KELO_BENCH_SERVER_DB"))
        return Datei;
    Praxisserver::TEinstellungen E;
    E.Quelle = Praxisserver::TDatenquelle::Praxisserver;
    E.Server.host = qEnvironmentVariable("KELO_BENCH_SERVER_HOST");
    E.Server.port = qEnvironmentVariableIntValue("KELO_BENCH_SERVER_PORT");
    if (E.Server.port <= 0)
        E.Server.port = 5432;
    E.Server.database = qEnvironmentVariable("KELO_BENCH_SERVER_DB");
    E.Server.user = qEnvironmentVariable("KELO_BENCH_SERVER_USER");
    Praxisserver::Schreiben(Datei, E);
    return Datei;
}

// Wall-clock time where asked (see above), else the process's CPU time.
void Zeit(benchmark::internal::Benchmark *B)
{
    if (qEnvironmentVariableIsEmpty("KELO_BENCH_WANDZEIT"))
        B->MeasureProcessCPUTime();
    else
        B->UseRealTime();
}

// The statements sent to the practice server in the timed part of a step,
// as the counter "Anweisungen" per step (nothing on the local files).
class TAnweisungen
{
public:
    explicit TAnweisungen(benchmark::State &State) : FState(State) {}
    ~TAnweisungen()
    {
        if (FSchritte > 0)
            FState.counters["Anweisungen"] = double(FSumme) / double(FSchritte);
    }
    void Beginn() { FBeginn = TPgSession::statementsSentByProcess(); }
    void Ende()
    {
        FSumme += TPgSession::statementsSentByProcess() - FBeginn;
        ++FSchritte;
    }

private:
    benchmark::State &FState;
    qint64 FBeginn = 0;
    qint64 FSumme = 0;
    qint64 FSchritte = 0;
};

bool Fehlt(benchmark::State &State)
{
    if (!DatenOrdner().isEmpty() && QFile::exists(DatenOrdner() + QStringLiteral("KeloData.db")))
        return false;
    State.SkipWithError("KELO_BENCH_DATEN nennt keinen Datenordner einer Praxis");
    return true;
}

void Ereignisse()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// One program on the practice with its main window shown and its catalogs
// loaded, as a user finds it a moment after the start.
struct TLauf
{
    QTemporaryDir Ordner;
    std::unique_ptr<TProgramm> Programm;

    TLauf()
    {
        Programm = std::make_unique<TProgramm>(Einstellungen(Ordner), DatenOrdner());
        Haupt().resize(1280, 800);
        Haupt().show();
        Ereignisse();
        for (int K = 0; K < CatalogStateCount; ++K)
            Programm->Katalog().GetKatalog(static_cast<TCatalogState>(K)).WaitFor();
        for (int Runde = 0; Runde < 500 && !Haupt().moduleAction(TModul::Patienten)->isEnabled(); ++Runde)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    TfmAnwendung &Haupt() { return Programm->Hauptfenster(); }

    QWidget *Oeffne(TModul Modul)
    {
        Haupt().OpenModul(Modul);
        Ereignisse();
        return Haupt().moduleInstance(Modul);
    }
    void Schliesse(TModul Modul)
    {
        if (QWidget *Fenster = Haupt().moduleInstance(Modul)) {
            if (QWidget *Rahmen = Fenster->parentWidget())
                Rahmen->close();
            Fenster->close();
        }
        Ereignisse();
    }
};

TLauf *Lauf = nullptr;

TLauf &Programm()
{
    if (!Lauf)
        Lauf = new TLauf;
    return *Lauf;
}

const TBenchSetup Setup({}, [] {
    delete Lauf;
    Lauf = nullptr;
});

void Start(benchmark::State &State)
{
    if (Fehlt(State))
        return;
    delete Lauf;  // one program at a time
    Lauf = nullptr;
    for (auto _ : State) {
        QTemporaryDir Ordner;
        auto P = std::make_unique<TProgramm>(Einstellungen(Ordner), DatenOrdner());
        P->Hauptfenster().show();
        QCoreApplication::processEvents();
        State.PauseTiming();
        for (int K = 0; K < CatalogStateCount; ++K)
            P->Katalog().GetKatalog(static_cast<TCatalogState>(K)).WaitFor();
        P.reset();
        Ereignisse();
        State.ResumeTiming();
    }
    State.SetLabel("Budget 600 ms bei 100.000 Patienten");
}
BENCHMARK(Start)->Unit(benchmark::kMillisecond)->Apply(Zeit)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);

void PatientenfensterGeoeffnet(benchmark::State &State)
{
    if (Fehlt(State))
        return;
    TLauf &L = Programm();
    TAnweisungen Anweisungen(State);
    for (auto _ : State) {
        Anweisungen.Beginn();
        benchmark::DoNotOptimize(L.Oeffne(TModul::Patienten));
        State.PauseTiming();
        Anweisungen.Ende();
        L.Schliesse(TModul::Patienten);
        State.ResumeTiming();
    }
    State.SetLabel("Budget 300 ms bei 100.000 Patienten");
}
BENCHMARK(PatientenfensterGeoeffnet)->Unit(benchmark::kMillisecond)->Apply(Zeit)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);

void PatientGeklickt(benchmark::State &State)
{
    if (Fehlt(State))
        return;
    TLauf &L = Programm();
    auto *Patienten = qobject_cast<TfmPatienten *>(L.Oeffne(TModul::Patienten));
    QTreeWidget *Baum = Patienten ? Patienten->PatientenTree() : nullptr;
    if (!Baum || Baum->topLevelItemCount() < 2) {
        State.SkipWithError("kein Patientenbaum");
        return;
    }
    // Forty patients spread over the whole practice, one after the other.
    std::vector<int> Ids;
    {
        TADOQuery Q(&L.Programm->Daten().ADOCKeloDaten());
        Q.SetSQL(QStringLiteral("SELECT PatientenID FROM Patienten ORDER BY PatientenID"));
        Q.Open();
        std::vector<int> Alle;
        for (Q.First(); !Q.Eof(); Q.Next())
            Alle.push_back(Q.Fields(0)->AsInteger());
        for (size_t K = 0; K < 40 && !Alle.empty(); ++K)
            Ids.push_back(Alle[K * Alle.size() / 40]);
    }
    size_t I = 0;
    TAnweisungen Anweisungen(State);
    for (auto _ : State) {
        Anweisungen.Beginn();
        Patienten->SelectPatient(Ids[I++ % Ids.size()]);
        Ereignisse();
        Anweisungen.Ende();
    }
    State.SetLabel("Budget 15 ms bei 100.000 Patienten");
}
BENCHMARK(PatientGeklickt)->Unit(benchmark::kMillisecond)->Apply(Zeit)->Iterations(5)->Repetitions(5)->ReportAggregatesOnly(true);

void RechnungswesenGeoeffnet(benchmark::State &State)
{
    if (Fehlt(State))
        return;
    TLauf &L = Programm();
    TAnweisungen Anweisungen(State);
    for (auto _ : State) {
        Anweisungen.Beginn();
        benchmark::DoNotOptimize(L.Oeffne(TModul::Rechnungswesen));
        State.PauseTiming();
        Anweisungen.Ende();
        L.Schliesse(TModul::Rechnungswesen);
        State.ResumeTiming();
    }
    State.SetLabel("Budget 300 ms bei 100.000 Patienten");
}
BENCHMARK(RechnungswesenGeoeffnet)->Unit(benchmark::kMillisecond)->Apply(Zeit)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);

void AusstehendeGezeigt(benchmark::State &State)
{
    if (Fehlt(State))
        return;
    TLauf &L = Programm();
    auto *Abrechnung = qobject_cast<TfmRechnungswesen *>(L.Oeffne(TModul::Rechnungswesen));
    if (!Abrechnung) {
        State.SkipWithError("kein Rechnungswesen");
        return;
    }
    Abrechnung->Seiten()->setCurrentIndex(0);
    Ereignisse();
    TAnweisungen Anweisungen(State);
    for (auto _ : State) {
        State.PauseTiming();
        Abrechnung->SetAuswahl(Rechnungsbaum::TAuswahl::Offene);
        Ereignisse();
        State.ResumeTiming();
        Anweisungen.Beginn();
        Abrechnung->SetAuswahl(Rechnungsbaum::TAuswahl::Ausstehende);
        Ereignisse();
        Anweisungen.Ende();
    }
    State.SetLabel("Budget 300 ms bei 100.000 Patienten");
}
BENCHMARK(AusstehendeGezeigt)->Unit(benchmark::kMillisecond)->Apply(Zeit)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);

void KalenderGeoeffnet(benchmark::State &State)
{
    if (Fehlt(State))
        return;
    TLauf &L = Programm();
    // The first opening of a file made before the length index existed builds it once.
    L.Oeffne(TModul::Terminkalender);
    L.Schliesse(TModul::Terminkalender);
    TAnweisungen Anweisungen(State);
    for (auto _ : State) {
        Anweisungen.Beginn();
        benchmark::DoNotOptimize(L.Oeffne(TModul::Terminkalender));
        State.PauseTiming();
        Anweisungen.Ende();
        L.Schliesse(TModul::Terminkalender);
        State.ResumeTiming();
    }
    State.SetLabel("am heutigen Tag, Budget 30 ms bei 100.000 Patienten");
}
BENCHMARK(KalenderGeoeffnet)->Unit(benchmark::kMillisecond)->Apply(Zeit)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);

// The day view moved to a day of its own: a Sunday without appointments after
// the whole history, a working day in its middle, a day before it.
void KalenderTag(benchmark::State &State, QDate Tag)
{
    if (Fehlt(State))
        return;
    TLauf &L = Programm();
    auto *Kalender = qobject_cast<TfmTerminplanung *>(L.Oeffne(TModul::Terminkalender));
    if (!Kalender) {
        State.SkipWithError("kein Terminkalender");
        return;
    }
    TfmTermine *Termine = Kalender->Termine();
    Termine->SetView(vsDaily);
    const QDate Anderer = Tag.addDays(-7);
    size_t Anzahl = 0;
    TAnweisungen Anweisungen(State);
    for (auto _ : State) {
        State.PauseTiming();
        Termine->ShowDate(Anderer);
        Ereignisse();
        State.ResumeTiming();
        Anweisungen.Beginn();
        Termine->ShowDate(Tag);
        Ereignisse();
        Anweisungen.Ende();
        Anzahl = Termine->DVObjects()->EntryCount();
    }
    State.SetLabel(QStringLiteral("%1, %2 Termine, Budget 30 ms").arg(Tag.toString(Qt::ISODate)).arg(Anzahl).toStdString());
}
BENCHMARK_CAPTURE(KalenderTag, LeererSonntagNachDerGeschichte, QDate(2026, 12, 13))
    ->Unit(benchmark::kMillisecond)->Apply(Zeit)->Iterations(5)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(KalenderTag, TagInDerMitte, QDate(2016, 6, 15))
    ->Unit(benchmark::kMillisecond)->Apply(Zeit)->Iterations(5)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(KalenderTag, TagVorDerGeschichte, QDate(2000, 6, 14))
    ->Unit(benchmark::kMillisecond)->Apply(Zeit)->Iterations(5)->Repetitions(5)->ReportAggregatesOnly(true);

// The TCM diagnoses of 30 symptoms ranked as the diagnosis list does it: over
// the program's loaded catalogs, the relations of every listed term read
// from the practice (the symptoms with the longest lists, ties by number).
void RanglisteErstellt(benchmark::State &State)
{
    if (Fehlt(State))
        return;
    Programm();
    TCatalogControlsSource *Quelle = CatalogControlsSource();
    TADOConnection *Praxis = Quelle ? Quelle->PracticeConnection() : nullptr;
    if (!Praxis) {
        State.SkipWithError("keine Kataloge");
        return;
    }
    const TRankingCatalogs &Kataloge = Quelle->RankingCatalogs();
    std::vector<std::pair<int, int>> Symptome;  // (-Verweise, ID)
    for (int ID = 1; ID < 100000; ++ID)
        if (const TCatalogNodeData *Satz = Kataloge.Symptom(ID); Satz && Satz->IsItem)
            Symptome.emplace_back(-int(Satz->IDList.count(QChar(0x000D))), ID);
    std::sort(Symptome.begin(), Symptome.end());
    QList<int> IDs;
    for (size_t K = 0; K < 30 && K < Symptome.size(); ++K)
        IDs << Symptome[K].second;
    TDatabaseTermRelations Relationen(*Praxis);
    TTCMRanking Rangliste(Kataloge, Relationen);
    TAnweisungen Anweisungen(State);
    for (auto _ : State) {
        Anweisungen.Beginn();
        Rangliste.Clear();
        for (const int ID : IDs)
            Rangliste.AddSymptomID(ID);
        Rangliste.UpdateItems();
        Anweisungen.Ende();
    }
    State.SetLabel(QStringLiteral("%1 Symptome, %2 Diagnosen").arg(IDs.size()).arg(Rangliste.Count()).toStdString());
}
BENCHMARK(RanglisteErstellt)->Unit(benchmark::kMillisecond)->Apply(Zeit)->Iterations(5)->Repetitions(5)->ReportAggregatesOnly(true);

// The invoice window turned to the patient with the most invoices of the
// practice (ties by number): the invoices with their items read and shown.
void RechnungenGeoeffnet(benchmark::State &State)
{
    if (Fehlt(State))
        return;
    TLauf &L = Programm();
    int Patient = 0;
    int Anzahl = 0;
    {
        TADOQuery Q(&L.Programm->Daten().ADOCKeloDaten());
        Q.SetSQL(QStringLiteral("SELECT PatientenID FROM Rechnungen"));
        Q.Open();
        QHash<int, int> JePatient;
        for (Q.First(); !Q.Eof(); Q.Next())
            ++JePatient[Q.Fields(0)->AsInteger()];
        for (auto It = JePatient.cbegin(); It != JePatient.cend(); ++It)
            if (It.value() > Anzahl || (It.value() == Anzahl && It.key() < Patient)) {
                Patient = It.key();
                Anzahl = It.value();
            }
    }
    if (Patient == 0) {
        State.SkipWithError("keine Rechnungen");
        return;
    }
    TfmRechnungen Fenster(nullptr);
    TAnweisungen Anweisungen(State);
    for (auto _ : State) {
        State.PauseTiming();
        Fenster.SetPatient(0);
        Ereignisse();
        State.ResumeTiming();
        Anweisungen.Beginn();
        Fenster.SetPatient(Patient);
        Ereignisse();
        Anweisungen.Ende();
        benchmark::DoNotOptimize(Fenster.Rechnungen()->RecordCount());
    }
    State.SetLabel(QStringLiteral("%1 Rechnungen").arg(Anzahl).toStdString());
}
BENCHMARK(RechnungenGeoeffnet)->Unit(benchmark::kMillisecond)->Apply(Zeit)->Iterations(5)->Repetitions(5)->ReportAggregatesOnly(true);

// Patients, calendar and accounting open at once; the figure is the counter.
void SpeicherMitDreiFenstern(benchmark::State &State)
{
    if (Fehlt(State))
        return;
    TLauf &L = Programm();
    for (TModul Modul : {TModul::Patienten, TModul::Terminkalender, TModul::Rechnungswesen})
        L.Oeffne(Modul);
    for (auto _ : State)
        benchmark::DoNotOptimize(KeloBench::ResidentMB());
    State.counters["MB"] = KeloBench::ResidentMB();
}
BENCHMARK(SpeicherMitDreiFenstern)->Iterations(1);

} // namespace
