// Ranking the TCM diagnoses of a choice of symptoms over the delivered
// catalogs: 30 and 200 symptoms (those with the most links, so that many
// terms, roots and branches are listed), each time from an empty list, with
// the relation queries of every new term, by frequency and by specificity
// (which also weighs every symptom against the catalog's size). Budgets: 5 ms
// and 30 ms in both orders.
#include "clinical/ranking/TCMRanking.h"

#include <QCoreApplication>
#include <QDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

TRankingDatabase &Delivered()
{
    static std::unique_ptr<TRankingDatabase> Database = std::make_unique<TRankingDatabase>(
        QDir(QStringLiteral(KELO_STANDARDDATEN_DIR)).filePath(QStringLiteral("KeloData.db")));
    return *Database;
}

// The N symptoms with the longest lists (ties by ID).
QList<int> BusiestSymptoms(int N)
{
    std::vector<std::pair<int, int>> Symptoms;  // (-links, ID)
    for (int ID = 1; ID < 100000; ++ID)
        if (const TCatalogNodeData *Record = Delivered().Symptom(ID); Record && Record->IsItem)
            Symptoms.emplace_back(-int(Record->IDList.count(QChar(0x000D))), ID);
    std::sort(Symptoms.begin(), Symptoms.end());
    QList<int> IDs;
    for (int i = 0; i < N && i < int(Symptoms.size()); ++i)
        IDs << Symptoms[size_t(i)].second;
    return IDs;
}

void BM_RankSymptoms(benchmark::State &State)
{
    const QList<int> IDs = BusiestSymptoms(int(State.range(0)));
    std::vector<TRankedDiagnosis> Rows;
    for (auto _ : State) {
        Rows = Delivered().Rank(IDs, TSortOrder(State.range(1)));
        benchmark::DoNotOptimize(Rows.data());
    }
    int Roots = 0, Branches = 0;
    for (const TRankedDiagnosis &Row : Rows) {
        Roots += Row.Wurzeln;
        Branches += Row.Zweige;
    }
    State.counters["symptoms"] = double(IDs.size());
    State.counters["terms"] = double(Rows.size());
    State.counters["roots"] = Roots;
    State.counters["branches"] = Branches;
    State.counters["budget_ms"] = State.range(0) <= 30 ? 5 : 30;
}

BENCHMARK(BM_RankSymptoms)
    ->ArgNames({"symptoms", "order"})
    ->Args({30, soHaeufigkeit})
    ->Args({200, soHaeufigkeit})
    ->Args({30, soSpezifitaet})
    ->Args({200, soSpezifitaet})
    ->Unit(benchmark::kMillisecond);

} // namespace
