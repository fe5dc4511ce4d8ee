// Compiled for AVX-512 (see CMakeLists.txt); TLayerMixer calls it only after
// asking the processor.
#if defined(KELO_MIX_AVX2)
#include "acupuncture/LayerMixerKernel.h"

int KeloMixRowAvx512(const std::uint8_t *L0, const std::uint8_t *L1, const std::uint8_t *L2, const std::uint8_t *L3,
                     std::uint8_t *Target, int Count, const TLimbWeights &Weights)
{
    return MixVector<TAvx512>(L0, L1, L2, L3, Target, Count, Weights);
}
#endif
