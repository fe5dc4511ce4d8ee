// Loading the three catalogs into their trees (the delivered data and a
// synthetic catalog ten times as large), with the longest time the
// user-interface thread went without turning its event loop; and writing and
// reading an ID list of 1,000 entries against a plain loop.
#include "core/ADOConnection.h"
#include "core/ADODatenAbfragen.h"
#include "core/ADOQuery.h"
#include "core/MemoryDataSet.h"
#include "knowledge/Catalog.h"
#include "knowledge/CatalogIDList.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

namespace {

QString Sql(const char *Name)
{
    for (const TNamedQueryText &Text : NamedQueryTexts())
        if (qstrcmp(Text.Name, Name) == 0)
            return QString::fromUtf8(Text.Sql);
    return QString();
}

struct TSource
{
    std::unique_ptr<TDataSet> Structure, Texts;
    int IndexBase;
};

// Reads a delivered catalog once into memory datasets, Factor times over
// (IDs shifted, parents following), so both sizes load the same way.
TSource Synthetic(TADOConnection &Data, TADOConnection &Lng, const char *Structure, const char *Texts, int IndexBase,
                  int Factor)
{
    TADOQuery S(&Data), T(&Lng);
    S.SetSQL(Sql(Structure));
    T.SetSQL(Sql(Texts));
    S.Open();
    T.Open();
    auto MS = std::make_unique<TMemoryDataSet>();
    auto MT = std::make_unique<TMemoryDataSet>();
    for (int I = 0; I < S.FieldCount(); ++I)
        MS->AddFieldDef(S.Fields(I)->FieldName(), S.Fields(I)->DataType() == TFieldType::ftUnknown ? TFieldType::ftInteger : S.Fields(I)->DataType());
    MT->AddFieldDef(QStringLiteral("ID"), TFieldType::ftInteger);
    MT->AddFieldDef(QStringLiteral("Text"), TFieldType::ftString, 255);
    int MaxID = 0;
    for (S.First(); !S.Eof(); S.Next())
        MaxID = std::max(MaxID, S.Fields(0)->AsInteger());
    for (int Copy = 0; Copy < Factor; ++Copy) {
        const int Shift = Copy * (MaxID + 1);
        for (S.First(), T.First(); !S.Eof(); S.Next(), T.Next()) {
            QVariantList Row;
            for (int I = 0; I < S.FieldCount(); ++I)
                Row << S.Fields(I)->Value();
            Row[0] = Row[0].toInt() + Shift;
            if (!Row[1].isNull() && Row[1].toInt() != 0)
                Row[1] = Row[1].toInt() + Shift;
            MS->AppendRecord(Row);
            MT->AppendRecord({Row[0], T.Fields(1)->AsString() + QStringLiteral(" %1").arg(Copy)});
        }
    }
    return {std::move(MS), std::move(MT), IndexBase};
}

void LoadCatalogs(benchmark::State &State, int Factor)
{
    TADOConnection Data, Lng;
    Data.Open(QStringLiteral(KELO_STANDARDDATEN_DIR "/KeloData.db"));
    Lng.Open(QStringLiteral(KELO_STANDARDDATEN_DIR "/DEU/KeloLng.db"));
    // The delivered catalogs are read straight from their databases (the
    // reader's own part of the work); the tenfold one from memory.
    const auto Source = [&](const char *Structure, const char *Texts, int IndexBase) {
        if (Factor > 1)
            return Synthetic(Data, Lng, Structure, Texts, IndexBase, Factor);
        auto S = std::make_unique<TADOQuery>(&Data);
        auto T = std::make_unique<TADOQuery>(&Lng);
        S->SetSQL(Sql(Structure));
        T->SetSQL(Sql(Texts));
        return TSource{std::move(S), std::move(T), IndexBase};
    };
    TSource Sources[3] = {
        Source("TCMGliederung", "TCMAngaben", 3),
        Source("Symptomgliederung", "Symptomangaben", 14),
        Source("Akupunkturpunktliste", "Akupunkturpunktangaben", 9),
    };
    TAVLTreeView Views[3];
    TCatalog Catalogs[3];
    for (int K = 0; K < 3; ++K) {
        Views[K].SetIndexBase(Sources[K].IndexBase);
        Catalogs[K].SetDataSet(Sources[K].Structure.get());
        Catalogs[K].SetDetails(Sources[K].Texts.get());
        Catalogs[K].SetTreeView(&Views[K]);
    }
    qint64 LongestGap = 0;
    int Nodes = 0;
    for (auto _ : State) {
        int Ended = 0;
        for (TCatalog &C : Catalogs) {
            C.OnTerminate = [&Ended](TCatalog &) { ++Ended; };
            C.LoadTree();
        }
        // The user-interface thread turns its event loop as the program does;
        // the gap between two turns is the longest time it was busy.
        QElapsedTimer Turn;
        Turn.start();
        while (Ended < 3) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            LongestGap = std::max(LongestGap, Turn.nsecsElapsed());
            Turn.restart();
        }
        Nodes = 0;
        for (TCatalog &C : Catalogs)
            Nodes += C.Complete() ? 1 : 0;
        if (Nodes < 3)
            State.SkipWithError("a catalog did not load completely");
    }
    int Count = 0;
    for (TAVLTreeView &V : Views)
        for (QTreeWidgetItemIterator It(&V); *It; ++It)
            ++Count;
    State.counters["nodes"] = Count;
    State.counters["complete"] = Nodes;
    State.counters["longest_ui_gap_ms"] = LongestGap / 1e6;
}

void BM_LoadDeliveredCatalogs(benchmark::State &State) { LoadCatalogs(State, 1); }
void BM_LoadTenfoldCatalogs(benchmark::State &State) { LoadCatalogs(State, 10); }
BENCHMARK(BM_LoadDeliveredCatalogs)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_LoadTenfoldCatalogs)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

std::vector<int> ThousandIDs()
{
    std::vector<int> IDs;
    for (int I = 0; I < 1000; ++I)
        IDs.push_back(1 + (I * 7919) % 100000);
    return IDs;
}

void BM_IDListWriteAndRead(benchmark::State &State)
{
    const std::vector<int> IDs = ThousandIDs();
    for (auto _ : State) {
        const QByteArray Bytes = FormatCatalogIDList(IDs);
        benchmark::DoNotOptimize(ParseCatalogIDList(Bytes));
    }
}
BENCHMARK(BM_IDListWriteAndRead);

// The plain loop: numbers to UTF-16 and back without any of the checks.
void BM_IDListPlainLoop(benchmark::State &State)
{
    const std::vector<int> IDs = ThousandIDs();
    for (auto _ : State) {
        QString Text;
        for (int ID : IDs)
            Text += QString::number(ID) + QChar(0x0D);
        QByteArray Bytes(reinterpret_cast<const char *>(Text.utf16()), Text.size() * 2);
        const QString Back = QString::fromUtf16(reinterpret_cast<const char16_t *>(Bytes.constData()), Bytes.size() / 2);
        std::vector<int> Out;
        for (const QStringView Token : QStringView(Back).split(QChar(0x0D), Qt::SkipEmptyParts))
            Out.push_back(Token.toInt());
        benchmark::DoNotOptimize(Out);
    }
}
BENCHMARK(BM_IDListPlainLoop);

} // namespace
