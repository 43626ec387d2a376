#pragma once

// Internal to the analysis. Its sums keep their fixed order, so no sum is ever split across
// vector lanes; what a vector widens is how many independent sums advance side by side (the
// rows of a product, the columns of a substitution, the modes of a back-substitution). Each
// lane performs exactly the operations of the scalar loop, so every width gives the same bits.
//
// The steps that gain from it are compiled three times: for the baseline processor, for AVX2
// and for AVX-512F, and pick one at run time (VectorUnit in analysis.h). None of the targets
// enables FMA, and the core is compiled with -ffp-contract=off, so no multiply and add are ever
// fused into one rounding.

#include <cstring>

#include "fem/analysis.h"

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#define TORVANEL_X86_VARIANTS 1
#define TORVANEL_TARGET_AVX2 __attribute__((target("avx2")))
#define TORVANEL_TARGET_AVX512 __attribute__((target("avx512f")))
#else
#define TORVANEL_X86_VARIANTS 0
#endif

// The kernels are templates inlined into one small function per target, so that each copy is
// compiled for that target's registers.
#define TORVANEL_KERNEL inline __attribute__((always_inline))

namespace torvanel::simd {

// GCC and clang vector types: the compiler lowers a type wider than the target's registers to
// several registers, so every width is valid on every target.
typedef double Vec2 __attribute__((vector_size(16)));
typedef double Vec4 __attribute__((vector_size(32)));
typedef double Vec8 __attribute__((vector_size(64)));

template <typename V>
inline constexpr int lanes = static_cast<int>(sizeof(V) / sizeof(double));

// Unaligned moves between double arrays and vectors, free of aliasing questions.
template <typename V>
TORVANEL_KERNEL void Load(V& v, const double* from) {
    std::memcpy(&v, from, sizeof v);
}
template <typename V>
TORVANEL_KERNEL void Store(double* to, const V& v) {
    std::memcpy(to, &v, sizeof v);
}

}  // namespace torvanel::simd
