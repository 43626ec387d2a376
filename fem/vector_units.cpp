/*
 * Decides at run time which compiled copy of a kernel this processor can execute, so that a
 * request for a particular unit never selects instructions it lacks.
 */
#include "fem/vector_units.h"

namespace torvanel {

bool VectorUnitAvailable(VectorUnit unit) {
    switch (unit) {
        case VectorUnit::Automatic:
        case VectorUnit::Portable:
            return true;
#if TORVANEL_X86_VARIANTS
        // Also checks that the operating system saves the wider registers.
        case VectorUnit::Avx2:
            return __builtin_cpu_supports("avx2");
        case VectorUnit::Avx512:
            return __builtin_cpu_supports("avx512f");
#else
        case VectorUnit::Avx2:
        case VectorUnit::Avx512:
            return false;
#endif
    }
    return false;
}

VectorUnit ResolveVectorUnit(VectorUnit requested) {
    if (requested == VectorUnit::Automatic) {
        for (VectorUnit widest : {VectorUnit::Avx512, VectorUnit::Avx2}) {
            if (VectorUnitAvailable(widest)) return widest;
        }
        return VectorUnit::Portable;
    }
    // A named unit that is missing falls straight to Portable, not to the next narrower one:
    // Avx512 requested where only AVX2 exists gives Portable.
    return VectorUnitAvailable(requested) ? requested : VectorUnit::Portable;
}

}  // namespace torvanel
