// The balanced index against std::map: insert, lookup and delete of n keys in
// random order, integer keys from 10^3 to 10^6 and text keys (component paths)
// at 10^5. Items per second are keys per second.
#include "core/VarAVLTree.h"

#include <QString>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <vector>

namespace {

// Keys are Index * 7 + 3, so they are distinct and spaced apart. For example, Count 4 gives 3, 10,
// 17 and 24 before the shuffle. The same Seed always gives the same order.
std::vector<int> ShuffledIntegers(std::int64_t Count, unsigned Seed)
{
    std::vector<int> Keys(static_cast<std::size_t>(Count));
    for (std::size_t Index = 0; Index < Keys.size(); ++Index)
        Keys[Index] = static_cast<int>(Index) * 7 + 3;  // spread, not dense from zero
    std::shuffle(Keys.begin(), Keys.end(), std::mt19937(Seed));
    return Keys;
}

// Text keys are built from the integer keys, so they are also distinct. Each seed still yields the
// same set of keys, only in another order.
std::vector<QString> ShuffledTexts(std::int64_t Count, unsigned Seed)
{
    std::vector<QString> Keys;
    Keys.reserve(static_cast<std::size_t>(Count));
    for (int Key : ShuffledIntegers(Count, Seed))
        Keys.push_back(QStringLiteral("fmPatienten.pnlPatient.Komponente%1").arg(Key));
    return Keys;
}

// Chosen at compile time: int gets integer keys, and any other key type gets the text keys.
template <typename TKey>
std::vector<TKey> Keys(std::int64_t Count, unsigned Seed)
{
    if constexpr (std::is_same_v<TKey, int>)
        return ShuffledIntegers(Count, Seed);
    else
        return ShuffledTexts(Count, Seed);
}

// The payload is Index + 1, so no entry stores a null pointer. The value is never dereferenced
// here.
void *DataOf(std::size_t Index)
{
    return reinterpret_cast<void *>(Index + 1);
}

template <typename TKey>
void FillTree(TVarAVLTree &Tree, const std::vector<TKey> &Keys)
{
    for (std::size_t Index = 0; Index < Keys.size(); ++Index)
        Tree.Add(Keys[Index], DataOf(Index));
}

template <typename TKey>
void FillMap(std::map<TKey, void *> &Map, const std::vector<TKey> &Keys)
{
    for (std::size_t Index = 0; Index < Keys.size(); ++Index)
        Map.emplace(Keys[Index], DataOf(Index));
}

// ------------------------------------------------------------------ insert

template <typename TKey>
void AVLInsert(benchmark::State &State)
{
    // Seed 1 gives the insertion order. Lookup (seed 2) and delete (seed 3) use the same keys in
    // other orders, so every lookup hits and every delete removes an existing key.
    const auto Inserted = Keys<TKey>(State.range(0), 1);
    for (auto _ : State) {
        // The tree is allocated on the heap so its destruction can be paused out of the timing. A
        // local tree would be destroyed inside the timed loop.
        auto *Tree = new TVarAVLTree;
        FillTree(*Tree, Inserted);
        benchmark::DoNotOptimize(Tree->Root());
        State.PauseTiming();
        delete Tree;
        State.ResumeTiming();
    }
    State.SetItemsProcessed(State.iterations() * State.range(0));
}

template <typename TKey>
void MapInsert(benchmark::State &State)
{
    const auto Inserted = Keys<TKey>(State.range(0), 1);
    for (auto _ : State) {
        auto *Map = new std::map<TKey, void *>;
        FillMap(*Map, Inserted);
        benchmark::DoNotOptimize(Map->size());
        State.PauseTiming();
        delete Map;
        State.ResumeTiming();
    }
    State.SetItemsProcessed(State.iterations() * State.range(0));
}

// ------------------------------------------------------------------ lookup

template <typename TKey>
void AVLLookup(benchmark::State &State)
{
    const auto Inserted = Keys<TKey>(State.range(0), 1);
    // Same key set, different order from the insertion, so every search finds its key.
    const auto Sought = Keys<TKey>(State.range(0), 2);
    TVarAVLTree Tree;
    FillTree(Tree, Inserted);
    for (auto _ : State) {
        // Each timed pass searches all n keys, which matches the n items reported per iteration.
        for (const TKey &Key : Sought)
            benchmark::DoNotOptimize(Tree.GetAVLNode(Key));
    }
    State.SetItemsProcessed(State.iterations() * State.range(0));
}

template <typename TKey>
void MapLookup(benchmark::State &State)
{
    const auto Inserted = Keys<TKey>(State.range(0), 1);
    const auto Sought = Keys<TKey>(State.range(0), 2);
    std::map<TKey, void *> Map;
    FillMap(Map, Inserted);
    for (auto _ : State) {
        for (const TKey &Key : Sought)
            benchmark::DoNotOptimize(Map.find(Key));
    }
    State.SetItemsProcessed(State.iterations() * State.range(0));
}

// ------------------------------------------------------------------ delete

template <typename TKey>
void AVLDelete(benchmark::State &State)
{
    const auto Inserted = Keys<TKey>(State.range(0), 1);
    const auto Deleted = Keys<TKey>(State.range(0), 3);
    for (auto _ : State) {
        // Each pass rebuilds the full tree untimed, so the timed part always deletes all n keys
        // down to an empty tree.
        State.PauseTiming();
        TVarAVLTree Tree;
        FillTree(Tree, Inserted);
        State.ResumeTiming();
        for (const TKey &Key : Deleted)
            Tree.Delete(Key);
        benchmark::DoNotOptimize(Tree.Root());
    }
    State.SetItemsProcessed(State.iterations() * State.range(0));
}

template <typename TKey>
void MapDelete(benchmark::State &State)
{
    const auto Inserted = Keys<TKey>(State.range(0), 1);
    const auto Deleted = Keys<TKey>(State.range(0), 3);
    for (auto _ : State) {
        State.PauseTiming();
        // The map is a local here because it is empty after the deletes, so its destruction costs
        // little inside the timed loop.
        std::map<TKey, void *> Map;
        FillMap(Map, Inserted);
        State.ResumeTiming();
        for (const TKey &Key : Deleted)
            Map.erase(Key);
        benchmark::DoNotOptimize(Map.size());
    }
    State.SetItemsProcessed(State.iterations() * State.range(0));
}

void IntegerSizes(benchmark::internal::Benchmark *Bench)
{
    // Multiplier 10 from 1,000 to 1,000,000 gives the sizes 1,000, 10,000, 100,000 and 1,000,000.
    Bench->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMicrosecond);
}

void TextSize(benchmark::internal::Benchmark *Bench)
{
    // Text keys are run at a single size of 100,000.
    Bench->Arg(100000)->Unit(benchmark::kMicrosecond);
}

}  // namespace

// Each AVL benchmark is registered next to its std::map counterpart with the same sizes, so their
// rows line up in the output.
BENCHMARK(AVLInsert<int>)->Apply(IntegerSizes);
BENCHMARK(MapInsert<int>)->Apply(IntegerSizes);
BENCHMARK(AVLLookup<int>)->Apply(IntegerSizes);
BENCHMARK(MapLookup<int>)->Apply(IntegerSizes);
BENCHMARK(AVLDelete<int>)->Apply(IntegerSizes);
BENCHMARK(MapDelete<int>)->Apply(IntegerSizes);

BENCHMARK(AVLInsert<QString>)->Apply(TextSize);
BENCHMARK(MapInsert<QString>)->Apply(TextSize);
BENCHMARK(AVLLookup<QString>)->Apply(TextSize);
BENCHMARK(MapLookup<QString>)->Apply(TextSize);
BENCHMARK(AVLDelete<QString>)->Apply(TextSize);
BENCHMARK(MapDelete<QString>)->Apply(TextSize);
