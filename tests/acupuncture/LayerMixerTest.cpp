#include "acupuncture/LayerMixer.h"
#include "tests/acupuncture/MixReference.h"

#include <gtest/gtest.h>

#include "tests/support/CaseNames.h"
#include "tests/acupuncture/MixerPrinting.h"

#include <cmath>
#include <random>
#include <vector>

namespace {

std::vector<std::uint8_t> MixWithReference(const std::array<int, 4> &Values,
                                           const std::array<std::vector<std::uint8_t>, 4> &Layers)
{
    const auto W = MixReference::Weights(Values);
    const bool AllZero = Values[0] + Values[1] + Values[2] + Values[3] == 0;
    std::vector<std::uint8_t> Result(Layers[0].size());
    for (std::size_t I = 0; I < Result.size(); ++I)
        Result[I] = MixReference::MixByte(W, {Layers[0][I], Layers[1][I], Layers[2][I], Layers[3][I]}, AllZero);
    return Result;
}

TLayerMixer::Rows RowsOf(const std::array<std::vector<std::uint8_t>, 4> &Layers)
{
    return {Layers[0].data(), Layers[1].data(), Layers[2].data(), Layers[3].data()};
}

std::array<std::vector<std::uint8_t>, 4> RandomLayers(std::mt19937 &Random, std::size_t Length)
{
    std::uniform_int_distribution<int> Byte(0, 255);
    std::array<std::vector<std::uint8_t>, 4> Layers;
    for (auto &Layer : Layers) {
        Layer.resize(Length);
        for (auto &B : Layer)
            B = std::uint8_t(Byte(Random));
    }
    return Layers;
}

// Runs a test once per kernel width. A width the processor lacks is skipped:
// the mixer would fall back to a narrower kernel, which has its own case.
class KernelFixture
{
protected:
    void UseKernel(TLayerMixer::TKernel Kernel)
    {
        TLayerMixer::LimitKernel(Kernel);
        if (TLayerMixer::Kernel() != Kernel)
            GTEST_SKIP() << "the processor lacks this instruction set";
    }
    ~KernelFixture() { TLayerMixer::LimitKernel(TLayerMixer::TKernel::Avx512); }
};

const auto AllKernels = ::testing::Values(TLayerMixer::TKernel::Scalar, TLayerMixer::TKernel::Sse2,
                                          TLayerMixer::TKernel::Avx2,
                                          TLayerMixer::TKernel::Avx512);

const auto AllLimbs = ::testing::Values(TLayerMixer::TLimbs::Fewest, TLayerMixer::TLimbs::Three);

std::string KernelName(TLayerMixer::TKernel Kernel)
{
    switch (Kernel) {
    case TLayerMixer::TKernel::Scalar:
        return "Scalar";
    case TLayerMixer::TKernel::Sse2:
        return "Sse2";
    case TLayerMixer::TKernel::Avx2:
        return "Avx2";
    case TLayerMixer::TKernel::Avx512:
        return "Avx512";
    }
    return "Unknown";
}

} // namespace

// The integer kernel is exact only if every weight that can ever occur is a
// whole number of 2^-33 and at most 1. Weights come from values 0..255 over a
// total of the value plus up to three more values of 0..255.
TEST(LayerMixer, EveryPossibleWeightIsAWholeMultipleOfTwoToTheMinus33)
{
    for (int Value = 0; Value <= 255; ++Value)
        for (int Total = std::max(Value, 1); Total <= Value + 3 * 255; ++Total) {
            const float W = float(double(Value) / double(Total));
            const double Scaled = std::ldexp(double(W), TLayerMixer::WeightShift);
            ASSERT_EQ(Scaled, std::floor(Scaled)) << Value << "/" << Total;
            ASSERT_LE(Scaled, std::ldexp(1.0, TLayerMixer::WeightShift)) << Value << "/" << Total;
        }
}

// With those weights the double sum of the reference is exact as well: each
// weight exceeds its quotient by at most a relative 2^-24, so the four weights
// add up to less than 1 + 2^-23 and the weighted sum of bytes stays below
// 256. Four products that are multiples of 2^-33 below 2^8 need at most 41
// bits, and a double has 53. The same bound keeps every result at most 255.
TEST(LayerMixer, EveryWeightIsItsQuotientRoundedToFloat)
{
    for (int Value = 0; Value <= 255; ++Value)
        for (int Total = std::max(Value, 1); Total <= Value + 3 * 255; ++Total) {
            const double Quotient = double(Value) / double(Total);
            const float W = TLayerMixer::WeightsOf({Value, Total - Value, 0, 0})[0];
            ASSERT_LE(std::fabs(double(W) - Quotient), Quotient * std::ldexp(1.0, -24)) << Value << "/" << Total;
        }
    EXPECT_LT(255.0 * (1.0 + std::ldexp(1.0, -23)), 255.5);
    EXPECT_LE(8 + 1 + TLayerMixer::WeightShift, 53);
}

// Every setting of the four layer sliders (weights 17 x (15 - position)),
// each on a row long enough for the vector path and its tail.
class LayerMixerKernels
    : public ::testing::TestWithParam<std::tuple<TLayerMixer::TKernel, TLayerMixer::TLimbs>>,
      protected KernelFixture
{
protected:
    void SetUp() override { UseKernel(std::get<0>(GetParam())); }
    TLayerMixer MixerFor(const std::array<int, 4> &Values) const { return TLayerMixer(Values, std::get<1>(GetParam())); }
};

TEST_P(LayerMixerKernels, EverySliderSettingEqualsTheReference)
{
    std::mt19937 Random(20261212);
    const auto Layers = RandomLayers(Random, 77);
    std::vector<std::uint8_t> Mixed(Layers[0].size());
    for (int P0 = 0; P0 < 16; ++P0)
        for (int P1 = 0; P1 < 16; ++P1)
            for (int P2 = 0; P2 < 16; ++P2)
                for (int P3 = 0; P3 < 16; ++P3) {
                    const std::array<int, 4> Values{17 * P0, 17 * P1, 17 * P2, 17 * P3};
                    MixerFor(Values).MixRow(RowsOf(Layers), Mixed.data(), int(Mixed.size()));
                    ASSERT_EQ(Mixed, MixWithReference(Values, Layers))
                        << Values[0] << " " << Values[1] << " " << Values[2] << " " << Values[3];
                }
}

// Two layers with any pair of weights that makes exact halves likely, over
// every pair of bytes: all ties and all near-ties of those weights.
class LayerMixerAllBytePairs
    : public ::testing::TestWithParam<std::tuple<TLayerMixer::TKernel, TLayerMixer::TLimbs, std::array<int, 4>>>,
      protected KernelFixture
{
protected:
    void SetUp() override { UseKernel(std::get<0>(GetParam())); }
};

TEST_P(LayerMixerAllBytePairs, EveryBytePairEqualsTheReference)
{
    const std::array<int, 4> Values = std::get<2>(GetParam());
    std::array<std::vector<std::uint8_t>, 4> Layers;
    for (auto &Layer : Layers)
        Layer.resize(256 * 256);
    std::mt19937 Random(7);
    for (int A = 0; A < 256; ++A)
        for (int B = 0; B < 256; ++B) {
            // The two weighted layers sweep all pairs; the others are random.
            const std::size_t I = std::size_t(A) * 256 + std::size_t(B);
            int Sweep = 0;
            for (int L = 0; L < 4; ++L)
                Layers[L][I] = Values[L] ? std::uint8_t(Sweep++ == 0 ? A : B) : std::uint8_t(Random());
        }
    std::vector<std::uint8_t> Mixed(Layers[0].size());
    TLayerMixer(Values, std::get<1>(GetParam())).MixRow(RowsOf(Layers), Mixed.data(), int(Mixed.size()));
    EXPECT_EQ(Mixed, MixWithReference(Values, Layers));
}

INSTANTIATE_TEST_SUITE_P(TiesAndThirds, LayerMixerAllBytePairs,
                         ::testing::Combine(AllKernels, AllLimbs, ::testing::Values(std::array<int, 4>{255, 255, 0, 0}, std::array<int, 4>{0, 0, 1, 1},
                                           std::array<int, 4>{0, 255, 0, 255}, std::array<int, 4>{1, 3, 0, 0},
                                           std::array<int, 4>{255, 0, 0, 85}, std::array<int, 4>{1, 0, 255, 0},
                                           std::array<int, 4>{0, 0, 254, 1}, std::array<int, 4>{170, 0, 0, 85})), KeloTest::PrintedName());

// Random weights (with zeros mixed in) on rows of every length from 0 to 100
// and at every start offset within a vector: the vector path, the scalar
// tail, and the shortcuts for one layer and for no layer.
TEST_P(LayerMixerKernels, RandomWeightsOnEveryRowLengthEqualTheReference)
{
    std::mt19937 Random(4711);
    std::uniform_int_distribution<int> Value(0, 255), Coin(0, 3);
    const auto Layers = RandomLayers(Random, 200);
    for (int Round = 0; Round < 3000; ++Round) {
        std::array<int, 4> Values{};
        for (int &V : Values)
            V = Coin(Random) == 0 ? 0 : Value(Random);
        const TLayerMixer Mixer = MixerFor(Values);
        const int Length = Round % 101, Offset = Round % 32;
        std::array<std::vector<std::uint8_t>, 4> Slice;
        for (int L = 0; L < 4; ++L)
            Slice[L].assign(Layers[L].begin() + Offset, Layers[L].begin() + Offset + Length);
        std::vector<std::uint8_t> Fast(static_cast<std::size_t>(Length)), Scalar(static_cast<std::size_t>(Length));
        Mixer.MixRow(RowsOf(Slice), Fast.data(), Length);
        Mixer.MixRowScalar(RowsOf(Slice), Scalar.data(), 0, Length);
        const auto Expected = MixWithReference(Values, Slice);
        ASSERT_EQ(Fast, Expected) << Values[0] << " " << Values[1] << " " << Values[2] << " " << Values[3];
        ASSERT_EQ(Scalar, Expected) << Values[0] << " " << Values[1] << " " << Values[2] << " " << Values[3];
    }
}

// An empty row (an empty picture, or a layer not loaded yet) comes without
// storage: every pointer may be null. Each way through the mixer - no layer,
// one layer, several - leaves it at that and writes nothing.
TEST_P(LayerMixerKernels, AnEmptyRowWithoutStorageIsLeftAlone)
{
    const TLayerMixer::Rows NoRows{nullptr, nullptr, nullptr, nullptr};
    for (const std::array<int, 4> &Values : {std::array<int, 4>{0, 0, 0, 0}, std::array<int, 4>{0, 255, 0, 0},
                                             std::array<int, 4>{17, 0, 34, 255}}) {
        const TLayerMixer Mixer = MixerFor(Values);
        Mixer.MixRow(NoRows, nullptr, 0);
        Mixer.MixRowScalar(NoRows, nullptr, 0, 0);
        std::array<std::uint8_t, 3> Target{1, 2, 3};
        Mixer.MixRow(NoRows, Target.data() + 1, 0);
        Mixer.MixRowScalar(NoRows, Target.data(), 2, 2);
        EXPECT_EQ(Target, (std::array<std::uint8_t, 3>{1, 2, 3}))
            << Values[0] << " " << Values[1] << " " << Values[2] << " " << Values[3];
    }
}

INSTANTIATE_TEST_SUITE_P(EachKernel, LayerMixerKernels, ::testing::Combine(AllKernels, AllLimbs),
                         [](const auto &Info) {
                             return KernelName(std::get<0>(Info.param))
                                    + (std::get<1>(Info.param) == TLayerMixer::TLimbs::Three ? "ThreeLimbs" : "FewestLimbs");
                         });

TEST(LayerMixer, SliderSettingsNeedTwoLimbsAndTinyWeightsThree)
{
    for (int P0 = 0; P0 < 16; ++P0)
        for (int P1 = 0; P1 < 16; ++P1)
            for (int P2 = 0; P2 < 16; ++P2)
                for (int P3 = 0; P3 < 16; ++P3) {
                    const std::array<int, 4> Values{17 * P0, 17 * P1, 17 * P2, 17 * P3};
                    const TLayerMixer Mixer(Values);
                    if (Mixer.AllZero())
                        continue;
                    int NonZero = 0;
                    for (int V : Values)
                        NonZero += V != 0;
                    if (NonZero > 1) {
                        ASSERT_EQ(Mixer.LimbCount(), 2) << P0 << P1 << P2 << P3;
                    }
                }
    EXPECT_EQ(TLayerMixer({1, 254, 0, 0}).LimbCount(), 3);
    EXPECT_EQ(TLayerMixer({255, 255, 0, 0}, TLayerMixer::TLimbs::Three).LimbCount(), 3);
}

// Every pair of values for two layers (the others 0), on a row with the
// extreme bytes and random ones: all two-layer weights there are, on both
// limb paths, with the widest kernel.
TEST(LayerMixer, EveryTwoLayerWeightPairEqualsTheReference)
{
    std::mt19937 Random(314);
    auto Layers = RandomLayers(Random, 96);
    const std::uint8_t Extremes[][2] = {{0, 0}, {255, 255}, {0, 255}, {255, 0}, {1, 254}, {128, 127}, {127, 128}, {1, 0}};
    for (std::size_t I = 0; I < std::size(Extremes); ++I) {
        Layers[1][I] = Extremes[I][0];
        Layers[3][I] = Extremes[I][1];
    }
    std::vector<std::uint8_t> Mixed(Layers[0].size());
    for (int A = 0; A <= 255; ++A)
        for (int B = 0; B <= 255; ++B) {
            const std::array<int, 4> Values{0, A, 0, B};
            TLayerMixer(Values).MixRow(RowsOf(Layers), Mixed.data(), int(Mixed.size()));
            ASSERT_EQ(Mixed, MixWithReference(Values, Layers)) << A << " " << B;
        }
}

TEST(LayerMixer, LayersWithoutWeightNeedNoRow)
{
    const std::vector<std::uint8_t> Skin{10, 20, 30, 40, 50}, Bones{200, 100, 0, 255, 1};
    std::vector<std::uint8_t> Mixed(5);
    TLayerMixer({255, 0, 255, 0}).MixRow({Skin.data(), nullptr, Bones.data(), nullptr}, Mixed.data(), 5);
    EXPECT_EQ(Mixed, (std::vector<std::uint8_t>{105, 60, 15, 148, 26}));
    TLayerMixer({0, 0, 0, 0}).MixRow({nullptr, nullptr, nullptr, nullptr}, Mixed.data(), 5);
    EXPECT_EQ(Mixed, std::vector<std::uint8_t>(5, 192));
}
