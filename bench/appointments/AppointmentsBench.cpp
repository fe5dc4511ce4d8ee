// The appointment calendar on a busy practice (300 patients): a week with
// 500 appointments loaded from the database and laid out, a full repaint of
// that week, one drag step (the re-layout of the touched day), a month
// with 3,000 appointments loaded into the month view, and a day shown after
// twenty years of appointments.
#include "appointments/Termine.h"
#include "core/ADODaten.h"
#include "core/ADOQuery.h"
#include "core/ErsterStart.h"
#include "core/KeloDateTime.h"
#include "core/KeloOptions.h"
#include "bench/support/BenchMain.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

const QDate Montag(2026, 5, 4);

// A practice with 300 patients, Woche appointments in the week of Montag and
// Monat appointments spread over May 2026.
struct TPraxis
{
    QTemporaryDir Dir;
    std::unique_ptr<TADODatenModule> Daten;

    TPraxis(int Woche, int Monat)
    {
        const QString Folder = Dir.filePath(QStringLiteral("Daten")) + QLatin1Char('/');
        ErsterStart::CreateEmptyDatabases(Folder);
        Daten = std::make_unique<TADODatenModule>(Dir.filePath(QStringLiteral("Kelo.ini")), Folder);
        TADOConnection &C = Daten->ADOCKeloDaten();
        C.BeginTrans();
        TADOQuery P(&C);
        P.SetSQL(QStringLiteral("INSERT INTO Patienten (Nachname, Vorname) VALUES (:N, :V)"));
        for (int I = 1; I <= 300; ++I) {
            P.ParamByName("N").SetValue(QStringLiteral("Nachname%1").arg(I));
            P.ParamByName("V").SetValue(QStringLiteral("Vorname%1").arg(I));
            P.ExecSQL();
        }
        TADOQuery T(&C);
        T.SetSQL(QStringLiteral("INSERT INTO Einzeltermine (PatientenID, BeginnDatum, BeginnUhrzeit, EndDatum, "
                                "EndUhrzeit, Farbe, Flag, Notiz, Referenziert) VALUES (:P, :BD, :BU, :ED, :EU, :F, "
                                ":FL, :N, 0)"));
        QRandomGenerator Zufall(7);
        auto Einfuegen = [&](const QDate &Tag) {
            const QTime Beginn(7 + int(Zufall.bounded(12)), 15 * int(Zufall.bounded(4)));
            T.ParamByName("P").SetValue(1 + int(Zufall.bounded(300)));
            T.ParamByName("BD").SetValue(Tag);
            T.ParamByName("BU").SetValue(Beginn);
            T.ParamByName("ED").SetValue(Tag);
            T.ParamByName("EU").SetValue(Beginn.addSecs(60 * (15 + 15 * int(Zufall.bounded(6)))));
            T.ParamByName("F").SetValue(0xF0CAA6);
            T.ParamByName("FL").SetValue(1 + int(Zufall.bounded(7)));
            T.ParamByName("N").SetValue(QStringLiteral("Notiz\r\nzweite Zeile"));
            T.ExecSQL();
        };
        for (int I = 0; I < Woche; ++I)
            Einfuegen(Montag.addDays(I % 7));
        for (int I = 0; I < Monat; ++I)
            Einfuegen(QDate(2026, 5, 1 + I % 31));
        C.CommitTrans();
    }
};

std::unique_ptr<TfmTermine> Fenster(TTermineStates View)
{
    auto W = std::make_unique<TfmTermine>();
    W->OpenAssistant = nullptr;
    W->resize(1200, 900);
    W->show();
    W->ShowDate(Montag.addDays(2));
    W->SetView(View);
    QApplication::processEvents();
    return W;
}

void BM_WocheLadenUndAnordnen(benchmark::State &State)
{
    TPraxis Praxis(500, 0);
    auto W = Fenster(vsWeekly);
    for (auto _ : State)
        W->Load();
    State.counters["Termine"] = W->DVObjects()->EntryCount();
}
BENCHMARK(BM_WocheLadenUndAnordnen)->Unit(benchmark::kMillisecond);

void BM_WocheNeuZeichnen(benchmark::State &State)
{
    TPraxis Praxis(500, 0);
    auto W = Fenster(vsWeekly);
    TTimerGrid *G = W->sgTerminuebersicht;
    QImage Bild(G->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : State) {
        QPainter Painter(&Bild);
        G->render(&Painter);
    }
}
BENCHMARK(BM_WocheNeuZeichnen)->Unit(benchmark::kMillisecond);

void BM_ZiehSchritt(benchmark::State &State)
{
    TPraxis Praxis(500, 0);
    auto W = Fenster(vsWeekly);
    TDVObjects &DV = *W->DVObjects();
    TTimerGrid *G = W->sgTerminuebersicht;
    DV.ComputeRects();
    PTerminData Ziel = nullptr;
    for (const auto &E : DV.Column(3))
        if (E->Enabled && E->Rect.Top > DV.Top() + 40 && E->Rect.Bottom < G->height() - 80) {
            Ziel = E.get();
            break;
        }
    if (!Ziel) {
        State.SkipWithError("kein Termin zum Ziehen");
        return;
    }
    DV.SetSelectedData(Ziel);
    DV.SetAction(maLocate);
    DV.SetRowOffSet(0);
    DV.SetChangedData(Ziel);
    const int X = (Ziel->Rect.Left + Ziel->Rect.Right) / 2;
    int Y = Ziel->Rect.Top + 2;
    int Schritt = 18;
    for (auto _ : State) {
        // Up and down by one row: every step moves the appointment.
        Y += Schritt;
        Schritt = -Schritt;
        DV.GridMouseMove(G, Qt::LeftButton, Qt::NoModifier, X, Y);
    }
}
BENCHMARK(BM_ZiehSchritt)->Unit(benchmark::kMicrosecond);

void BM_MonatMit3000Terminen(benchmark::State &State)
{
    TPraxis Praxis(0, 3000);
    auto W = Fenster(vsMonthly);
    for (auto _ : State)
        W->Load();
    State.counters["Minuten am 4."] = W->MVObjects()->Booked(4) * 24 * 60;
}
BENCHMARK(BM_MonatMit3000Terminen)->Unit(benchmark::kMillisecond);

// Twenty years of a busy practice (90 appointments a day, about 660,000 in
// all) before the shown day: the day view costs the same on an empty Sunday
// after the whole history and on a day in its middle as in the first week,
// since the query starts at the shown day instead of at the first
// appointment ever (budget 30 ms either way).
const QDate GeschichteVon(2007, 1, 1), GeschichteBis(2026, 12, 12);

struct TGeschichte
{
    QTemporaryDir Dir;
    std::unique_ptr<TADODatenModule> Daten;

    TGeschichte()
    {
        const QString Folder = Dir.filePath(QStringLiteral("Daten")) + QLatin1Char('/');
        ErsterStart::CreateEmptyDatabases(Folder);
        Daten = std::make_unique<TADODatenModule>(Dir.filePath(QStringLiteral("Kelo.ini")), Folder);
        TADOConnection &C = Daten->ADOCKeloDaten();
        C.BeginTrans();
        TADOQuery P(&C);
        P.SetSQL(QStringLiteral("INSERT INTO Patienten (Nachname, Vorname) VALUES (:N, :V)"));
        for (int I = 1; I <= 300; ++I) {
            P.ParamByName("N").SetValue(QStringLiteral("Nachname%1").arg(I));
            P.ParamByName("V").SetValue(QStringLiteral("Vorname%1").arg(I));
            P.ExecSQL();
        }
        // Day numbers and fractions of a day as the practice file stores them.
        TADOQuery T(&C);
        T.SetSQL(QStringLiteral("WITH RECURSIVE N(I) AS (SELECT 0 UNION ALL SELECT I + 1 FROM N WHERE I + 1 < :Anzahl) "
                                "INSERT INTO Einzeltermine (PatientenID, BeginnDatum, BeginnUhrzeit, EndDatum, EndUhrzeit, "
                                "Farbe, Flag, Notiz, Referenziert) SELECT 1 + I % 300, :Erster + I / 90, "
                                "(8 + (I % 90) / 9) / 24.0, :Erster + I / 90, (8.5 + (I % 90) / 9) / 24.0, 15780518, "
                                "1 + I % 7, 'Notiz', 0 FROM N"),
                 TSqlDialect::SQLite);
        T.ParamByName("Anzahl").SetValue(90 * int(GeschichteVon.daysTo(GeschichteBis) + 1));
        T.ParamByName("Erster").SetValue(KeloDateTime::fromDate(GeschichteVon));
        T.ExecSQL();
        C.CommitTrans();
    }
};

TGeschichte *Geschichte = nullptr;

void BM_TagNachZwanzigJahren(benchmark::State &State, QDate Tag)
{
    if (!Geschichte)
        Geschichte = new TGeschichte;
    auto W = Fenster(vsDaily);
    const QDate Anderer = Tag.addDays(-7);
    for (auto _ : State) {
        State.PauseTiming();
        W->ShowDate(Anderer);
        State.ResumeTiming();
        W->ShowDate(Tag);
    }
    State.counters["Termine"] = W->DVObjects()->EntryCount();
}
BENCHMARK_CAPTURE(BM_TagNachZwanzigJahren, LeererSonntagDanach, QDate(2026, 12, 13))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TagNachZwanzigJahren, TagInDerMitte, QDate(2016, 6, 15))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TagNachZwanzigJahren, ErsteWoche, QDate(2007, 1, 3))->Unit(benchmark::kMillisecond);

const TBenchSetup Setup({}, [] {
    delete Geschichte;
    Geschichte = nullptr;
});

} // namespace
