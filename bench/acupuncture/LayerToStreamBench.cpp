// Mixing one chart of four 1200 x 1600 layers, as the chart window does for
// every slider step, against the straightforward double computation and
// against a loop that only reads the four layers and writes their byte sum
// (what the memory traffic alone costs).
#include "acupuncture/Akupunkturtafel.h"
#include "acupuncture/BmpFormat.h"
#include "acupuncture/LayerMixer.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <cmath>
#include <cstring>
#include <random>

namespace {

constexpr int Width = 1200;
constexpr int Height = 1600;

struct TFourLayers
{
    TAkupunkturtafel Tafel;
    std::array<QImage, 4> Layers; // the same pictures, blue-green-red bytes

    TFourLayers()
    {
        std::mt19937 Random(42);
        for (int L = 0; L < 4; ++L) {
            QImage Picture(Width, Height, QImage::Format_BGR888);
            for (int Y = 0; Y < Height; ++Y) {
                uchar *Row = Picture.scanLine(Y);
                for (int I = 0; I < 3 * Width; ++I)
                    Row[I] = uchar(Random());
            }
            Layers[L] = Picture;
            Tafel.SetLayer(L, Picture);
        }
    }
};

const TFourLayers &Charts()
{
    static const TFourLayers Instance;
    return Instance;
}

// Weights: a slider setting of the chart window with all four layers taking
// part (two limbs), and weights with a tiny share that need three limbs.
constexpr std::array<std::array<quint8, 4>, 2> Settings{{{255, 170, 51, 17}, {255, 200, 3, 1}}};

void BM_LayerToStream(benchmark::State &State)
{
    const TFourLayers &C = Charts();
    TLayerMixer::LimitKernel(TLayerMixer::TKernel(State.range(0)));
    const auto &Setting = Settings[std::size_t(State.range(1))];
    QByteArray Stream;
    for (auto _ : State) {
        C.Tafel.LayerToStream(Stream, Setting[0], Setting[1], Setting[2], Setting[3]);
        benchmark::DoNotOptimize(Stream.data());
    }
    TLayerMixer::LimitKernel(TLayerMixer::TKernel::Avx512);
    State.SetBytesProcessed(State.iterations() * qint64(Width) * Height * 3);
}
BENCHMARK(BM_LayerToStream)
    ->ArgsProduct({{int(TLayerMixer::TKernel::Scalar), int(TLayerMixer::TKernel::Sse2), int(TLayerMixer::TKernel::Avx2),
                    int(TLayerMixer::TKernel::Avx512)},
                   {0, 1}})
    ->ArgNames({"kernel", "weights"})->Unit(benchmark::kMillisecond);

// The reference: float weights, the sum in double, rounded half to even.
void BM_ReferenceMix(benchmark::State &State)
{
    const TFourLayers &C = Charts();
    const auto &Setting = Settings[std::size_t(State.range(0))];
    const auto W = TLayerMixer::WeightsOf({Setting[0], Setting[1], Setting[2], Setting[3]});
    const int Padded = BmpFormat::PaddedRowBytes(Width);
    QByteArray Stream(BmpFormat::HeaderSize + qsizetype(Padded) * Height, '\0');
    for (auto _ : State) {
        auto *Target = reinterpret_cast<uchar *>(Stream.data());
        BmpFormat::WriteHeader(Target, Width, Height, 0, 0);
        uchar *Out = Target + BmpFormat::HeaderSize;
        for (int Y = Height - 1; Y >= 0; --Y, Out += Padded) {
            const uchar *L0 = C.Layers[0].constScanLine(Y), *L1 = C.Layers[1].constScanLine(Y);
            const uchar *L2 = C.Layers[2].constScanLine(Y), *L3 = C.Layers[3].constScanLine(Y);
            for (int I = 0; I < 3 * Width; ++I)
                Out[I] = uchar(std::nearbyint(L0[I] * double(W[0]) + L1[I] * double(W[1]) + L2[I] * double(W[2])
                                              + L3[I] * double(W[3])));
            std::memset(Out + 3 * Width, 0, std::size_t(Padded - 3 * Width));
        }
        benchmark::DoNotOptimize(Stream.data());
    }
    State.SetBytesProcessed(State.iterations() * qint64(Width) * Height * 3);
}
BENCHMARK(BM_ReferenceMix)->Arg(0)->Arg(1)->ArgName("weights")->Unit(benchmark::kMillisecond);

// The floor: read the four layers, write their byte sum.
void BM_ByteSumFloor(benchmark::State &State)
{
    const TFourLayers &C = Charts();
    const int Padded = BmpFormat::PaddedRowBytes(Width);
    QByteArray Stream(BmpFormat::HeaderSize + qsizetype(Padded) * Height, '\0');
    for (auto _ : State) {
        uchar *Out = reinterpret_cast<uchar *>(Stream.data()) + BmpFormat::HeaderSize;
        for (int Y = Height - 1; Y >= 0; --Y, Out += Padded) {
            const uchar *L0 = C.Layers[0].constScanLine(Y), *L1 = C.Layers[1].constScanLine(Y);
            const uchar *L2 = C.Layers[2].constScanLine(Y), *L3 = C.Layers[3].constScanLine(Y);
            for (int I = 0; I < 3 * Width; ++I)
                Out[I] = uchar(L0[I] + L1[I] + L2[I] + L3[I]);
        }
        benchmark::DoNotOptimize(Stream.data());
    }
    State.SetBytesProcessed(State.iterations() * qint64(Width) * Height * 3);
}
BENCHMARK(BM_ByteSumFloor)->Unit(benchmark::kMillisecond);

// One slider step of the chart window: mix into the stream and load the
// picture from it.
void BM_SliderStep(benchmark::State &State)
{
    const TFourLayers &C = Charts();
    const auto &Setting = Settings[0];
    QByteArray Stream;
    for (auto _ : State) {
        C.Tafel.LayerToStream(Stream, Setting[0], Setting[1], Setting[2], Setting[3]);
        QImage Picture = QImage::fromData(Stream, "BMP");
        benchmark::DoNotOptimize(Picture.constBits());
    }
}
BENCHMARK(BM_SliderStep)->Unit(benchmark::kMillisecond);

// The same with the picture taken over by BmpFormat::Load.
void BM_SliderStepOwnLoader(benchmark::State &State)
{
    const TFourLayers &C = Charts();
    const auto &Setting = Settings[0];
    QByteArray Stream;
    for (auto _ : State) {
        C.Tafel.LayerToStream(Stream, Setting[0], Setting[1], Setting[2], Setting[3]);
        QImage Picture = BmpFormat::Load(Stream);
        benchmark::DoNotOptimize(Picture.constBits());
    }
}
BENCHMARK(BM_SliderStepOwnLoader)->Unit(benchmark::kMillisecond);

} // namespace
