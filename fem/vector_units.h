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

#include <utility>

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

// The degrees of freedom of the form's ten-element beam. The kernels are compiled once for this
// size, with every loop bound known, and once for any size up to the capacity.
inline constexpr int formDofs = 22;

template <typename V>
inline constexpr int lanes = static_cast<int>(sizeof(V) / sizeof(double));

// The same vectors at any address of a double array, exempt from type-based aliasing: moves
// through them are single vector loads and stores (a memcpy could be split into halves, and a
// load of a whole vector from two half stores waits for them to reach the cache).
typedef double Vec2Unaligned __attribute__((vector_size(16), aligned(8), may_alias));
typedef double Vec4Unaligned __attribute__((vector_size(32), aligned(8), may_alias));
typedef double Vec8Unaligned __attribute__((vector_size(64), aligned(8), may_alias));

template <typename V>
struct UnalignedOf;
template <>
struct UnalignedOf<Vec2> {
    using type = Vec2Unaligned;
};
template <>
struct UnalignedOf<Vec4> {
    using type = Vec4Unaligned;
};
template <>
struct UnalignedOf<Vec8> {
    using type = Vec8Unaligned;
};

template <typename V>
TORVANEL_KERNEL void Load(V& v, const double* from) {
    v = *reinterpret_cast<const typename UnalignedOf<V>::type*>(from);
}
template <typename V>
TORVANEL_KERNEL void Store(double* to, const V& v) {
    *reinterpret_cast<typename UnalignedOf<V>::type*>(to) = v;
}

// Stores the first `count` doubles of the blocks v[0], v[1], … from the registers, whole blocks
// as vectors and the lanes of a partial block one by one.
template <typename V, int B>
TORVANEL_KERNEL void StoreFirst(double* to, const V (&v)[B], int count) {
    constexpr int L = lanes<V>;
    for (int b = 0; b < B && b * L < count; ++b) {
        if ((b + 1) * L <= count) {
            Store(to + b * L, v[b]);
        } else {
            for (int l = 0; b * L + l < count; ++l) to[b * L + l] = v[b][l];
        }
    }
}

// One stage of an in-register transposition of lanes × lanes entries: rows i and i + H (bit H of
// i clear) exchange their entries so that bit H of the row and of the column number swap.
template <int H, typename V, std::size_t... C>
TORVANEL_KERNEL void ExchangeHalves(V& a, V& b, std::index_sequence<C...>) {
    constexpr int L = lanes<V>;
    const V low = __builtin_shufflevector(a, b, ((C & H) == 0 ? int(C) : L + int(C) - H)...);
    const V high = __builtin_shufflevector(a, b, ((C & H) == 0 ? int(C) + H : L + int(C))...);
    a = low;
    b = high;
}

template <int H, typename V>
TORVANEL_KERNEL void TransposeStage(V (&rows)[lanes<V>]) {
    for (int i = 0; i < lanes<V>; ++i) {
        if ((i & H) == 0) {
            ExchangeHalves<H>(rows[i], rows[i + H], std::make_index_sequence<lanes<V>>{});
        }
    }
}

// Transposes a square block held as lanes<V> row vectors: entry (r, c) moves to (c, r).
template <typename V>
TORVANEL_KERNEL void TransposeBlock(V (&rows)[lanes<V>]) {
    if constexpr (lanes<V> >= 8) TransposeStage<4>(rows);
    if constexpr (lanes<V> >= 4) TransposeStage<2>(rows);
    TransposeStage<1>(rows);
}

// Writes the transpose of the Size × Size entries at `from` (rows `fromStride` doubles apart) to
// `to` (rows `toStride` apart); Size is a multiple of the lanes.
template <typename V, int Size>
TORVANEL_KERNEL void Transpose(const double* from, int fromStride, double* to, int toStride) {
    constexpr int L = lanes<V>;
    static_assert(Size % L == 0);
    for (int bi = 0; bi < Size; bi += L) {
        for (int bj = 0; bj < Size; bj += L) {
            V block[L];
            for (int r = 0; r < L; ++r) Load(block[r], from + (bi + r) * fromStride + bj);
            TransposeBlock(block);
            for (int r = 0; r < L; ++r) Store(to + (bj + r) * toStride + bi, block[r]);
        }
    }
}

// A step's kernel: Kernel<V>::Run(model, fem) does the step's work in vectors of type V. Each
// instantiation below is compiled for its target, the kernel inlined into it.
template <template <typename> class Kernel, typename Model>
void RunPortable(Model& model, AnalysisState& fem) {
    Kernel<Vec2>::Run(model, fem);
}
#if TORVANEL_X86_VARIANTS
template <template <typename> class Kernel, typename Model>
TORVANEL_TARGET_AVX2 void RunAvx2(Model& model, AnalysisState& fem) {
    Kernel<Vec4>::Run(model, fem);
}
template <template <typename> class Kernel, typename Model>
TORVANEL_TARGET_AVX512 void RunAvx512(Model& model, AnalysisState& fem) {
    Kernel<Vec8>::Run(model, fem);
}
#endif

// Runs the step on the vector unit that fem.vectorUnit resolves to.
template <template <typename> class Kernel, typename Model>
void RunOnVectorUnit(Model& model, AnalysisState& fem) {
    switch (ResolveVectorUnit(fem.vectorUnit)) {
#if TORVANEL_X86_VARIANTS
        case VectorUnit::Avx512:
            RunAvx512<Kernel>(model, fem);
            return;
        case VectorUnit::Avx2:
            RunAvx2<Kernel>(model, fem);
            return;
#endif
        default:
            RunPortable<Kernel>(model, fem);
            return;
    }
}

}  // namespace torvanel::simd
