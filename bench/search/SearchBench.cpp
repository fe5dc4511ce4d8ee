// One walk of the engine through 100,000 catalog texts against a plain loop
// that applies the same matcher to the same texts: the difference is what the
// engine's stack, registry look-ups, events and input polling cost.

#include "search/Search.h"

#include <QApplication>

#include "bench/support/BenchMain.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// EngineWalk and PlainLoop both report iterations times TextCount items, so their items-per-second
// figures compare directly.
constexpr int TextCount = 100000;
const QString Pattern = QStringLiteral("stauung");

// Wraps the texts in a type of its own so the registry can map it to CatalogSearch, separate from
// the QString registration for single texts.
struct TextCatalog {
    std::vector<QString> Texts;
};

// German catalog entries of 20 to 60 characters; only the last one holds the
// pattern, so the walk passes every text once and stops at the end.
const TextCatalog &Catalog()
{
    // Built once, on first call, from a fixed seed, so every run and both benchmarks see the same
    // texts in the same order.
    static const TextCatalog catalog = [] {
        static const char16_t *words[] = {
            u"Qi-Mangel", u"der", u"Lunge", u"Milz", u"Leere", u"Hitze", u"Feuchtigkeit", u"Yin", u"Yang",
            u"Niere", u"Leber", u"Stagnation", u"des", u"Blutes", u"Wind", u"Kälte", u"Trockenheit", u"Herz",
            u"Magen", u"Schleim", u"aufsteigendes", u"Feuer", u"Dickdarm", u"Blase", u"Meridian", u"Punkt",
            u"Störung", u"Schwäche", u"Übermaß", u"mit", u"und", u"im", u"Unterbauch", u"Gallenblase"};
        constexpr int wordCount = int(sizeof(words) / sizeof(words[0]));
        TextCatalog built;
        built.Texts.reserve(TextCount);
        std::uint32_t seed = 20261212;
        // One step of a linear congruential generator: unsigned arithmetic wraps modulo 2^32, and
        // the shift drops the low 8 bits and returns the upper 24.
        auto next = [&seed] {
            seed = seed * 1664525u + 1013904223u;
            return seed >> 8;
        };
        // Generates TextCount - 1 texts, which leaves room for the single matching text appended
        // after the loop.
        while (int(built.Texts.size()) < TextCount - 1) {
            QString text;
            // next() % 41 lies in 0..40, so target lies in 20..60.
            const int target = 20 + int(next() % 41);
            while (text.size() < target) {
                const QString word = QString::fromUtf16(words[next() % wordCount]);
                // A word that would push the text past 60 characters ends it early, below target.
                // For example, 55 characters plus a space plus a 12-character word would make 68,
                // so the text stays at 55.
                if (text.size() + 1 + word.size() > 60)
                    break;
                if (!text.isEmpty())
                    text += u' ';
                text += word;
            }
            // Texts under 20 characters are thrown away and the loop draws again, so each kept
            // text has 20 to 60 characters.
            if (text.size() >= 20)
                built.Texts.push_back(text);
        }
        // Appended last, so the matching text is the final element the walk reaches.
        built.Texts.push_back(QStringLiteral("Blutstauung im Unterbauch"));
        return built;
    }();
    return catalog;
}

// Lets TArraySearch walk the catalog. Count bounds the walk, and CurrentItem hands out a pointer
// to the text at Bookmark(), which is the type registered for CatalogTextSearch in EngineWalk.
class CatalogSearch : public TArraySearch
{
public:
    CatalogSearch(TCustomSearchEngine *sender, const TSearchItem &item)
        : TArraySearch(sender, item)
        , FCatalog(item.As<TextCatalog>())
    {
    }
    int Count() const override { return int(FCatalog->Texts.size()); }
    TSearchItem Target() const override { return FCatalog; }
    // Bookmark() serves directly as the vector index, so it must stay within 0..Count()-1.
    TSearchItem CurrentItem() override { return &FCatalog->Texts[std::size_t(Bookmark())]; }

private:
    TextCatalog *FCatalog;
};

// Hands one catalog text to TStringSearch through SearchText(); the item must point to a QString.
class CatalogTextSearch : public TStringSearch
{
public:
    CatalogTextSearch(TCustomSearchEngine *sender, const TSearchItem &item)
        : TStringSearch(sender, item)
        , FText(item.As<QString>())
    {
    }
    QString SearchText() const override { return *FText; }
    TSearchItem Target() const override { return FText; }

private:
    QString *FText;
};

void EngineWalk(benchmark::State &state)
{
    TSearchRegistry registry;
    registry.RegisterSearchClass<TextCatalog, CatalogSearch>(true);
    registry.RegisterSearchClass<QString, CatalogTextSearch>(true);
    TCustomSearchEngine engine;
    engine.SetRegistry(&registry);
    engine.SetSearchPattern(Pattern);
    // Every search-again question is answered with false.
    engine.SetOnSearchAgain([](const TSearchItem &, bool &again) { again = false; });
    engine.SetSearchMode(smManual);
    // The search classes keep non-const pointers, but none of the shown ones writes through them.
    auto *catalog = const_cast<TextCatalog *>(&Catalog());
    int found = 0;
    // found adds up selections over all iterations and is compared with the iteration count once
    // the loop ends.
    engine.SetOnSelectObject([&found](const TSearchItem &) { ++found; });
    for (auto _ : state) {
        // Reset comes before each Search, so every iteration starts again from the first text.
        engine.Reset();
        engine.Search(catalog);
    }
    if (found != int(state.iterations()))
        state.SkipWithError("the walk did not end at the one match");
    state.SetItemsProcessed(state.iterations() * TextCount);
}

void PlainLoop(benchmark::State &state)
{
    // The matcher is built directly from the same pattern with scLike, without the registry or the
    // engine.
    const TSearchPatternMatcher matcher(Pattern, scLike);
    const TextCatalog &catalog = Catalog();
    for (auto _ : state) {
        int found = 0;
        // Each text is tested without stopping at the match, so every iteration does exactly
        // TextCount checks.
        for (const QString &text : catalog.Texts)
            found += matcher.FindFrom(text, 0).has_value() ? 1 : 0;
        benchmark::DoNotOptimize(found);
        // Exactly one match per pass is expected; any other count marks the run as failed.
        if (found != 1)
            state.SkipWithError("the pattern must match exactly one text");
    }
    state.SetItemsProcessed(state.iterations() * TextCount);
}

} // namespace

// Registered first, so with the default order the plain loop runs before the engine walk.
BENCHMARK(PlainLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(EngineWalk)->Unit(benchmark::kMillisecond);

// Builds the catalog before any benchmark starts, so its construction is never timed.
static const TBenchSetup Setup([] { Catalog(); });
