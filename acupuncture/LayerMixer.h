#pragma once

#include <array>
#include <cstdint>

// Weighted mix of the four chart layers, byte by byte.
//
// The defining arithmetic: each weight is value / total, stored as a 32-bit
// float; a result byte is the sum of the four layer bytes times their weights,
// computed in double and rounded to the nearest integer with halves to even.
//
// Why an integer kernel can reproduce that exactly: every non-zero weight is
// a float between 1/1020 and 1, so it is a whole multiple of 2^-33 (its last
// mantissa bit is worth at least 2^-33). A byte times a weight is then a
// multiple of 2^-33 below 2^8, and so is the sum of four such products (the
// weights add up to less than 1 + 2^-23): it needs at most 8 + 1 + 33 = 42
// significant bits and double (53 bits) holds every product and every partial
// sum without rounding. The double sum is therefore
// the exact rational sum, and so is the 64-bit integer sum of byte x
// (weight x 2^33). Rounding the exact value half to even gives the same byte
// either way. The tests check the premises for every possible weight.
class TLayerMixer
{
public:
    static constexpr int LayerCount = 4;
    // Scale that turns every possible weight into an integer.
    static constexpr int WeightShift = 33;
    // The byte of a picture whose weights are all zero (light grey).
    static constexpr std::uint8_t EmptyMixByte = 192;

    using Values = std::array<int, LayerCount>;
    using Weights = std::array<float, LayerCount>;
    using Rows = std::array<const std::uint8_t *, LayerCount>;

    // The kernels by width. Every one gives the same bytes; the widest one
    // the processor has is used unless a limit is set (the tests run each).
    enum class TKernel { Scalar, Sse2, Avx2, Avx512 };
    static void LimitKernel(TKernel Widest);
    static TKernel Kernel();

    // The vector kernels split the scaled weights into 15-bit limbs: two
    // suffice when every weight is a whole multiple of 2^-30 (every setting
    // of the chart window's sliders), three are needed otherwise. Fewest
    // takes two where they suffice; Three forces three (for the tests).
    enum class TLimbs { Fewest, Three };

    // Values are 0..255 each; a layer that takes no part passes 0.
    explicit TLayerMixer(const Values &LayerValues, TLimbs Limbs = TLimbs::Fewest);

    // How many limbs the vector kernels use for these weights.
    int LimbCount() const { return FLimbCount; }

    // value / total as a float, computed in double; all zero when total is 0.
    static Weights WeightsOf(const Values &LayerValues);

    const Weights &LayerWeights() const { return FWeights; }
    bool AllZero() const { return FAllZero; }

    // Mixes Count bytes. The row of a layer with weight 0 is never read and
    // may be null.
    void MixRow(const Rows &Layers, std::uint8_t *Target, int Count) const;

    // The same mix through the per-layer product tables only, one byte at a
    // time: the portable path and the tail of every vectorised row.
    void MixRowScalar(const Rows &Layers, std::uint8_t *Target, int Begin, int End) const;

private:
    Rows ReadableRows(const Rows &Layers) const;

    // Exactness of the integer sum rests on these: weight x 2^33 is a whole
    // number and 4 x 255 x 2^33 fits into 64 bits with room to spare.
    static std::uint64_t ScaledWeight(float Weight);

    Weights FWeights{};
    bool FAllZero = true;
    // Index of the one layer with the full weight 1, or -1.
    int FSoleLayer = -1;
    // The layers with a non-zero weight, in order.
    std::array<int, LayerCount> FActive{};
    int FActiveCount = 0;
    // Per layer: byte -> byte x weight x 2^33, exactly.
    std::array<std::array<std::uint64_t, 256>, LayerCount> FProducts{};
    // Per limb (low to high) the limbs of layers 0/1 and 2/3 as pairs of
    // 16-bit values, low half first, for the 16-bit multiply-add.
    int FLimbCount = 3;
    std::array<std::int32_t, 3> FPair01{};
    std::array<std::int32_t, 3> FPair23{};
};
