/*
 * GoogleTest calls these PrintTo overloads when it prints TKernel or TLimbs values, as in failure
 * messages. A kernel value outside the four known ones prints as Unknown.
 */
#pragma once

// The mixer's kernel and limb choices by name, for readable test names.

#include "acupuncture/LayerMixer.h"

#include <ostream>

inline void PrintTo(TLayerMixer::TKernel Kernel, std::ostream *Out)
{
    switch (Kernel) {
    case TLayerMixer::TKernel::Scalar:
        *Out << "Scalar";
        return;
    case TLayerMixer::TKernel::Sse2:
        *Out << "Sse2";
        return;
    case TLayerMixer::TKernel::Avx2:
        *Out << "Avx2";
        return;
    case TLayerMixer::TKernel::Avx512:
        *Out << "Avx512";
        return;
    }
    *Out << "Unknown";
}

inline void PrintTo(TLayerMixer::TLimbs Limbs, std::ostream *Out)
{
    *Out << (Limbs == TLayerMixer::TLimbs::Three ? "ThreeLimbs" : "FewestLimbs");
}
