#pragma once

// The vector kernel of TLayerMixer, written once over an instruction-set
// traits type. Included by LayerMixer.cpp (baseline SSE2) and by
// LayerMixerAvx2.cpp (compiled for AVX2 and only called when the processor
// has it). Everything here has internal linkage so that the AVX2 copy never
// stands in for the baseline one.

#include <cstdint>
#include <immintrin.h>

// The scaled weights split into 15-bit limbs. Two limbs when every weight
// times 2^30 is a whole number (then scaled by 2^30), else three (scaled by
// 2^33). Per limb the limbs of layers 0/1 and of layers 2/3 as pairs of
// 16-bit values, low half first.
struct TLimbWeights
{
    int Limbs;
    std::int32_t Pair01[3];
    std::int32_t Pair23[3];
};

// The AVX2 and AVX-512 copies of the kernel (only built on x86 with a
// compiler that has them).
int KeloMixRowAvx2(const std::uint8_t *L0, const std::uint8_t *L1, const std::uint8_t *L2, const std::uint8_t *L3,
                   std::uint8_t *Target, int Count, const TLimbWeights &Weights);
int KeloMixRowAvx512(const std::uint8_t *L0, const std::uint8_t *L1, const std::uint8_t *L2, const std::uint8_t *L3,
                     std::uint8_t *Target, int Count, const TLimbWeights &Weights);

namespace {

constexpr int KernelLimbBits = 15;
constexpr std::int32_t KernelLimbMask = (1 << KernelLimbBits) - 1;

#if defined(__SSE2__)
struct TSse2
{
    using V = __m128i;
    static constexpr int Width = 16;
    static V Load(const std::uint8_t *P) { return _mm_loadu_si128(reinterpret_cast<const V *>(P)); }
    static void Store(std::uint8_t *P, V X) { _mm_storeu_si128(reinterpret_cast<V *>(P), X); }
    static V Zero() { return _mm_setzero_si128(); }
    static V Set32(std::int32_t X) { return _mm_set1_epi32(X); }
    static V UnpackLo8(V A, V B) { return _mm_unpacklo_epi8(A, B); }
    static V UnpackHi8(V A, V B) { return _mm_unpackhi_epi8(A, B); }
    static V MulAdd16(V A, V B) { return _mm_madd_epi16(A, B); }
    static V Add32(V A, V B) { return _mm_add_epi32(A, B); }
    static V And(V A, V B) { return _mm_and_si128(A, B); }
    static V Or(V A, V B) { return _mm_or_si128(A, B); }
    template <int N> static V Shr32(V A) { return _mm_srli_epi32(A, N); }
    static V Pack32To16(V A, V B) { return _mm_packs_epi32(A, B); }
    static V Pack16To8(V A, V B) { return _mm_packus_epi16(A, B); }
};
#endif

#if defined(__AVX2__)
// Unpacking and packing both stay within 128-bit halves, so the byte order
// comes out as it went in.
struct TAvx2
{
    using V = __m256i;
    static constexpr int Width = 32;
    static V Load(const std::uint8_t *P) { return _mm256_loadu_si256(reinterpret_cast<const V *>(P)); }
    static void Store(std::uint8_t *P, V X) { _mm256_storeu_si256(reinterpret_cast<V *>(P), X); }
    static V Zero() { return _mm256_setzero_si256(); }
    static V Set32(std::int32_t X) { return _mm256_set1_epi32(X); }
    static V UnpackLo8(V A, V B) { return _mm256_unpacklo_epi8(A, B); }
    static V UnpackHi8(V A, V B) { return _mm256_unpackhi_epi8(A, B); }
    static V MulAdd16(V A, V B) { return _mm256_madd_epi16(A, B); }
    static V Add32(V A, V B) { return _mm256_add_epi32(A, B); }
    static V And(V A, V B) { return _mm256_and_si256(A, B); }
    static V Or(V A, V B) { return _mm256_or_si256(A, B); }
    template <int N> static V Shr32(V A) { return _mm256_srli_epi32(A, N); }
    static V Pack32To16(V A, V B) { return _mm256_packs_epi32(A, B); }
    static V Pack16To8(V A, V B) { return _mm256_packus_epi16(A, B); }
};
#endif

#if defined(__AVX512BW__)
// The same on 512 bits; again every unpack and pack stays within its 128-bit
// quarter.
struct TAvx512
{
    using V = __m512i;
    static constexpr int Width = 64;
    static V Load(const std::uint8_t *P) { return _mm512_loadu_si512(static_cast<const void *>(P)); }
    static void Store(std::uint8_t *P, V X) { _mm512_storeu_si512(static_cast<void *>(P), X); }
    static V Zero() { return _mm512_setzero_si512(); }
    static V Set32(std::int32_t X) { return _mm512_set1_epi32(X); }
    static V UnpackLo8(V A, V B) { return _mm512_unpacklo_epi8(A, B); }
    static V UnpackHi8(V A, V B) { return _mm512_unpackhi_epi8(A, B); }
    static V MulAdd16(V A, V B) { return _mm512_madd_epi16(A, B); }
    static V Add32(V A, V B) { return _mm512_add_epi32(A, B); }
    static V And(V A, V B) { return _mm512_and_si512(A, B); }
    static V Or(V A, V B) { return _mm512_or_si512(A, B); }
    // The zero-masked form: GCC 12 warns about the plain one's undefined
    // pass-through operand.
    template <int N> static V Shr32(V A) { return _mm512_maskz_srli_epi32(__mmask16(0xFFFF), A, N); }
    static V Pack32To16(V A, V B) { return _mm512_packs_epi32(A, B); }
    static V Pack16To8(V A, V B) { return _mm512_packus_epi16(A, B); }
};
#endif

// One 32-bit lane per result byte. The lane's exact sum (byte x scaled
// weight over four layers) is kept as limb sums P0, P1 (and P2) of weights 1,
// 2^15 (and 2^30), each below 2^25. Propagating the carries gives the sum in
// units of the top limb, C; its low bits are the top of the remainder, the
// rest of the remainder only matters as zero or not ("sticky"). Adding just
// under a half, plus 1 when the remainder is above a half or exactly a half
// with an odd quotient, carries into the quotient exactly when rounding half
// to even rounds up.
//
// Two limbs: the weights are scaled by 2^30 and the result is C / 2^15.
// Three limbs: the weights are scaled by 2^33 and the result is C / 2^3.
template <class Isa, int Limbs>
inline typename Isa::V MixLane(typename Isa::V X01, typename Isa::V X23, const typename Isa::V (&W01)[3],
                               const typename Isa::V (&W23)[3])
{
    using V = typename Isa::V;
    const V Mask = Isa::Set32(KernelLimbMask);
    const V P0 = Isa::Add32(Isa::MulAdd16(X01, W01[0]), Isa::MulAdd16(X23, W23[0]));
    const V P1 = Isa::Add32(Isa::MulAdd16(X01, W01[1]), Isa::MulAdd16(X23, W23[1]));
    const V C1 = Isa::Add32(P1, Isa::template Shr32<KernelLimbBits>(P0));
    if constexpr (Limbs == 2) {
        const V Sticky = Isa::template Shr32<KernelLimbBits>(Isa::Add32(Isa::And(P0, Mask), Mask));
        const V Odd = Isa::And(Isa::template Shr32<KernelLimbBits>(C1), Isa::Set32(1));
        const V Rounded = Isa::Add32(Isa::Add32(C1, Isa::Set32(0x3FFF)), Isa::Or(Sticky, Odd));
        return Isa::template Shr32<KernelLimbBits>(Rounded);
    } else {
        const V P2 = Isa::Add32(Isa::MulAdd16(X01, W01[2]), Isa::MulAdd16(X23, W23[2]));
        const V C2 = Isa::Add32(P2, Isa::template Shr32<KernelLimbBits>(C1));
        const V Low = Isa::Or(Isa::And(P0, Mask), Isa::And(C1, Mask));
        const V Sticky = Isa::template Shr32<KernelLimbBits>(Isa::Add32(Low, Mask));
        const V Odd = Isa::And(Isa::template Shr32<3>(C2), Isa::Set32(1));
        return Isa::template Shr32<3>(Isa::Add32(Isa::Add32(C2, Isa::Set32(3)), Isa::Or(Sticky, Odd)));
    }
}

// Mixes whole vectors of Count bytes; returns how many bytes it did (the
// caller finishes the tail).
template <class Isa, int Limbs>
int MixVectorLimbs(const std::uint8_t *L0, const std::uint8_t *L1, const std::uint8_t *L2, const std::uint8_t *L3,
                   std::uint8_t *Target, int Count, const TLimbWeights &Weights)
{
    using V = typename Isa::V;
    const V Zero = Isa::Zero();
    V W01[3], W23[3];
    for (int Limb = 0; Limb < 3; ++Limb) {
        W01[Limb] = Isa::Set32(Weights.Pair01[Limb]);
        W23[Limb] = Isa::Set32(Weights.Pair23[Limb]);
    }
    int I = 0;
    for (; I + Isa::Width <= Count; I += Isa::Width) {
        const V A0 = Isa::Load(L0 + I), A1 = Isa::Load(L1 + I), A2 = Isa::Load(L2 + I), A3 = Isa::Load(L3 + I);
        // Bytes of layers 0/1 (and 2/3) side by side as 16-bit pairs, so that
        // one multiply-add gives byte0 x limb0 + byte1 x limb1 per lane.
        const V Lo01 = Isa::UnpackLo8(A0, A1), Hi01 = Isa::UnpackHi8(A0, A1);
        const V Lo23 = Isa::UnpackLo8(A2, A3), Hi23 = Isa::UnpackHi8(A2, A3);
        const V R0 = MixLane<Isa, Limbs>(Isa::UnpackLo8(Lo01, Zero), Isa::UnpackLo8(Lo23, Zero), W01, W23);
        const V R1 = MixLane<Isa, Limbs>(Isa::UnpackHi8(Lo01, Zero), Isa::UnpackHi8(Lo23, Zero), W01, W23);
        const V R2 = MixLane<Isa, Limbs>(Isa::UnpackLo8(Hi01, Zero), Isa::UnpackLo8(Hi23, Zero), W01, W23);
        const V R3 = MixLane<Isa, Limbs>(Isa::UnpackHi8(Hi01, Zero), Isa::UnpackHi8(Hi23, Zero), W01, W23);
        Isa::Store(Target + I, Isa::Pack16To8(Isa::Pack32To16(R0, R1), Isa::Pack32To16(R2, R3)));
    }
    return I;
}

template <class Isa>
int MixVector(const std::uint8_t *L0, const std::uint8_t *L1, const std::uint8_t *L2, const std::uint8_t *L3,
              std::uint8_t *Target, int Count, const TLimbWeights &Weights)
{
    return Weights.Limbs == 2 ? MixVectorLimbs<Isa, 2>(L0, L1, L2, L3, Target, Count, Weights)
                              : MixVectorLimbs<Isa, 3>(L0, L1, L2, L3, Target, Count, Weights);
}

} // namespace
