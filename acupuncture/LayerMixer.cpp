/*
 * Mixes four layer byte rows with the weights value / total, giving the same bytes on every path.
 * The constructor turns the float weights into exact integers (weight × 2^33), kept as a 256-entry
 * product table per layer for the scalar path and as 15-bit limb pairs for the vector kernels.
 * MixRow settles the all-zero and sole-layer cases with memset or memcpy, lets the allowed vector
 * kernel do whole vectors and finishes the tail with MixRowScalar. The kernel in use is a
 * process-wide atomic, set from the processor's features at start-up and lowered by LimitKernel.
 */
#include "acupuncture/LayerMixer.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include "acupuncture/LayerMixerKernel.h"
#define KELO_MIX_VECTOR 1
#endif

namespace {

constexpr int LimbBits = 15;
constexpr std::uint64_t LimbMask = (1u << LimbBits) - 1;

// Round half to even of Sum / 2^33 for a non-negative Sum.
inline std::uint8_t RoundScaledSum(std::uint64_t Sum)
{
    constexpr int Shift = TLayerMixer::WeightShift;
    const std::uint64_t Odd = (Sum >> Shift) & 1u;
    // Adding 2^32 − 1 stops just below the next multiple for an exact half, and Odd pushes it over
    // only for an odd quotient. Example: 2.5 × 2^33 gives 2, and 3.5 × 2^33 gives 4.
    return static_cast<std::uint8_t>((Sum + (std::uint64_t(1) << (Shift - 1)) - 1 + Odd) >> Shift);
}

TLayerMixer::TKernel WidestKernel()
{
#if defined(KELO_MIX_AVX2)
    // TAvx512 uses byte and word instructions, so it needs both the foundation and the BW
    // extension.
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw"))
        return TLayerMixer::TKernel::Avx512;
    if (__builtin_cpu_supports("avx2"))
        return TLayerMixer::TKernel::Avx2;
#endif
#if KELO_MIX_VECTOR
    return TLayerMixer::TKernel::Sse2;
#else
    return TLayerMixer::TKernel::Scalar;
#endif
}

// Any kernel gives the same bytes, so MixWide's relaxed load may see an old value harmlessly.
std::atomic<TLayerMixer::TKernel> KernelInUse{WidestKernel()};

#if KELO_MIX_VECTOR
int MixWide(const TLayerMixer::Rows &Rows, std::uint8_t *Target, int Count, const TLimbWeights &Weights)
{
    switch (KernelInUse.load(std::memory_order_relaxed)) {
#if defined(KELO_MIX_AVX2)
    case TLayerMixer::TKernel::Avx512:
        return KeloMixRowAvx512(Rows[0], Rows[1], Rows[2], Rows[3], Target, Count, Weights);
    case TLayerMixer::TKernel::Avx2:
        return KeloMixRowAvx2(Rows[0], Rows[1], Rows[2], Rows[3], Target, Count, Weights);
#endif
    case TLayerMixer::TKernel::Scalar:
        // Zero done makes MixRowScalar mix the whole row.
        return 0;
    default:
        return MixVector<TSse2>(Rows[0], Rows[1], Rows[2], Rows[3], Target, Count, Weights);
    }
}
#endif

} // namespace

void TLayerMixer::LimitKernel(TKernel Widest)
{
    // The minimum by enum order means a limit can only lower the kernel, never enable one the
    // processor or build lacks.
    KernelInUse.store(std::min(Widest, WidestKernel()));
}

TLayerMixer::TKernel TLayerMixer::Kernel()
{
    return KernelInUse.load();
}

TLayerMixer::Weights TLayerMixer::WeightsOf(const Values &LayerValues)
{
    int Total = 0;
    for (int Value : LayerValues)
        Total += Value;
    Weights Result{};
    // A total of 0 leaves every weight 0, which the constructor turns into FAllZero.
    if (Total > 0)
        for (int Layer = 0; Layer < LayerCount; ++Layer)
            Result[Layer] = static_cast<float>(static_cast<double>(LayerValues[Layer]) / static_cast<double>(Total));
    return Result;
}

std::uint64_t TLayerMixer::ScaledWeight(float Weight)
{
    // ldexp scales by 2^33 exactly, so 0.25 becomes 2^31 with no rounding.
    return static_cast<std::uint64_t>(std::ldexp(static_cast<double>(Weight), WeightShift));
}

TLayerMixer::TLayerMixer(const Values &LayerValues, TLimbs Limbs)
    : FWeights(WeightsOf(LayerValues))
{
    std::array<std::uint64_t, LayerCount> Scaled{};
    bool TwoLimbsSuffice = Limbs == TLimbs::Fewest;
    for (int Layer = 0; Layer < LayerCount; ++Layer) {
        Scaled[Layer] = ScaledWeight(FWeights[Layer]);
        for (int Byte = 0; Byte < 256; ++Byte)
            FProducts[Layer][Byte] = Scaled[Layer] * static_cast<std::uint64_t>(Byte);
        // Two limbs hold a weight x 2^30 below 2^30 (the weight 1 never reaches
        // the kernels: it is a plain copy).
        if ((Scaled[Layer] & 7u) != 0 || (Scaled[Layer] >> 3) >= (std::uint64_t(1) << 30))
            TwoLimbsSuffice = false;
        if (FWeights[Layer] != 0.0f) {
            FActive[FActiveCount++] = Layer;
            FAllZero = false;
        }
        // Weight 1 means this value is the whole total, which leaves every other value at 0.
        if (FWeights[Layer] == 1.0f)
            FSoleLayer = Layer;
    }
    FLimbCount = TwoLimbsSuffice ? 2 : 3;
    // In two-limb mode the three low bits, all zero, are dropped, so the limbs hold weight × 2^30.
    const int Drop = TwoLimbsSuffice ? WeightShift - 30 : 0;
    auto LimbOf = [&](int Layer, int Limb) {
        return static_cast<std::uint32_t>(((Scaled[Layer] >> Drop) >> (Limb * LimbBits)) & LimbMask);
    };
    for (int Limb = 0; Limb < 3; ++Limb) {
        // Layer 0's limb goes in the low 16 bits and layer 1's in the high, matching the kernel's
        // interleaving of their bytes for the multiply-add; limbs below 2^15 stay positive as
        // signed 16-bit values.
        FPair01[Limb] = static_cast<std::int32_t>(LimbOf(0, Limb) | (LimbOf(1, Limb) << 16));
        FPair23[Limb] = static_cast<std::int32_t>(LimbOf(2, Limb) | (LimbOf(3, Limb) << 16));
    }
}

TLayerMixer::Rows TLayerMixer::ReadableRows(const Rows &Layers) const
{
    // A layer without weight contributes 0 whatever it reads, so any row of
    // the same length can stand in for its (possibly missing) row.
    Rows Result = Layers;
    // With every weight zero FActive names no layer, so the rows are returned unchanged; the
    // mixing paths never read them then.
    if (FAllZero)
        return Result;
    for (int Layer = 0; Layer < LayerCount; ++Layer)
        if (FWeights[Layer] == 0.0f)
            Result[Layer] = Layers[FActive[0]];
    return Result;
}

void TLayerMixer::MixRowScalar(const Rows &Layers, std::uint8_t *Target, int Begin, int End) const
{
    // An empty row may come without any storage (an empty vector's data() is
    // null), and memset/memcpy must not be handed a null pointer even for
    // nothing to copy.
    if (End <= Begin)
        return;
    if (FAllZero) {
        std::memset(Target + Begin, EmptyMixByte, static_cast<std::size_t>(End - Begin));
        return;
    }
    // The scalar loop also indexes all four rows, so it needs the same substitution.
    const Rows R = ReadableRows(Layers);
    const auto &T0 = FProducts[0], &T1 = FProducts[1], &T2 = FProducts[2], &T3 = FProducts[3];
    for (int I = Begin; I < End; ++I)
        Target[I] = RoundScaledSum(T0[R[0][I]] + T1[R[1][I]] + T2[R[2][I]] + T3[R[3][I]]);
}

void TLayerMixer::MixRow(const Rows &Layers, std::uint8_t *Target, int Count) const
{
    if (Count <= 0)
        return;
    if (FAllZero) {
        std::memset(Target, EmptyMixByte, static_cast<std::size_t>(Count));
        return;
    }
    if (FSoleLayer >= 0) {
        // Weight 1 (and 0 for the others): every result byte is the byte itself.
        std::memcpy(Target, Layers[FSoleLayer], static_cast<std::size_t>(Count));
        return;
    }
    int Done = 0;
#if KELO_MIX_VECTOR
    TLimbWeights Weights{FLimbCount, {FPair01[0], FPair01[1], FPair01[2]}, {FPair23[0], FPair23[1], FPair23[2]}};
    // MixWide returns a whole number of vectors: with SSE2's 16 bytes, a Count of 100 gives 96,
    // and the scalar pass does bytes 96 to 99.
    Done = MixWide(ReadableRows(Layers), Target, Count, Weights);
#endif
    MixRowScalar(Layers, Target, Done, Count);
}
