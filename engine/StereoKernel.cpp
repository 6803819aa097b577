#include "StereoKernel.h"

#if MORLITH_STEREO_KERNEL
#include <juce_core/juce_core.h>

#include <immintrin.h>

#if defined(__MINGW32__)
 // MinGW's GCC cannot keep 32-byte values on the stack aligned on 64-bit
 // Windows, so its builds keep to the narrow kernel.
 #define MORLITH_WIDE_KERNEL 0
 #define MORLITH_WIDE_TARGET
 #define MORLITH_WIDE_FLATTEN
#elif defined(__GNUC__) || defined(__clang__)
 // AVX2 for these functions only; no FMA, so every product is rounded before
 // its sum exactly as in the narrow kernel.
 #define MORLITH_WIDE_KERNEL 1
 #define MORLITH_WIDE_TARGET __attribute__ ((target ("avx2")))
 #define MORLITH_WIDE_FLATTEN __attribute__ ((flatten))
#else
 #define MORLITH_WIDE_KERNEL 1
 #define MORLITH_WIDE_TARGET
 #define MORLITH_WIDE_FLATTEN
#endif

namespace morlith::dsp::stereo
{
namespace
{
#if MORLITH_WIDE_KERNEL
/** Four doubles in one register, for the shared tanh arithmetic. Only
    tanhInPlaceWide uses it, which inlines every call it makes (flatten), so
    the operations stay in registers of the wide target. */
struct Doubles4
{
    __m256d v;
    MORLITH_WIDE_TARGET Doubles4 (__m256d x) noexcept : v (x) {}
    MORLITH_WIDE_TARGET explicit Doubles4 (double x) noexcept : v (_mm256_set1_pd (x)) {}
};

MORLITH_WIDE_TARGET inline Doubles4 operator+ (Doubles4 a, Doubles4 b) noexcept { return _mm256_add_pd (a.v, b.v); }
MORLITH_WIDE_TARGET inline Doubles4 operator- (Doubles4 a, Doubles4 b) noexcept { return _mm256_sub_pd (a.v, b.v); }
MORLITH_WIDE_TARGET inline Doubles4 operator* (Doubles4 a, Doubles4 b) noexcept { return _mm256_mul_pd (a.v, b.v); }

/** tanhMagnitude for four lanes in one register. */
MORLITH_WIDE_TARGET inline __m256d tanhMagnitude4 (__m256d x) noexcept
{
    namespace poly = tanhPolynomial;
    const auto ax = _mm256_andnot_pd (_mm256_set1_pd (-0.0), x);
    const auto [shifted, k, r] = poly::reduce (Doubles4 (_mm256_add_pd (ax, ax)));
    const auto p = poly::expm1Reduced (r).v;

    const auto magic = _mm256_set1_pd (poly::roundingMagic);
    const auto scaleBits = _mm256_slli_epi64 (_mm256_add_epi64 (_mm256_sub_epi64 (_mm256_castpd_si256 (shifted.v),
                                                                                  _mm256_castpd_si256 (magic)),
                                                                _mm256_set1_epi64x (poly::exponentBias)), 52);
    const auto one = _mm256_set1_pd (1.0);
    const auto scaled = _mm256_sub_pd (_mm256_mul_pd (_mm256_add_pd (p, one), _mm256_castsi256_pd (scaleBits)), one);
    const auto kZero = _mm256_cmp_pd (k.v, _mm256_setzero_pd(), _CMP_EQ_OQ);
    const auto m = _mm256_or_pd (_mm256_and_pd (kZero, p), _mm256_andnot_pd (kZero, scaled));

    return _mm256_div_pd (m, _mm256_add_pd (m, _mm256_set1_pd (2.0)));
}

#endif

bool cpuHasWideRegisters() noexcept
{
   #if ! MORLITH_WIDE_KERNEL
    return false;
   #elif defined(__GNUC__) || defined(__clang__)
    // This runs while the library loads, possibly before the compiler's own
    // start-up code has read the processor's features.
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2");
   #else
    return juce::SystemStats::hasAVX2();
   #endif
}

using Kernel = void (*) (Vec*, int) noexcept;

// Chosen while the library loads, never on the audio thread.
const Kernel chosenKernel = cpuHasWideRegisters() ? tanhInPlaceWide : tanhInPlaceNarrow;
} // namespace

void tanhInPlaceNarrow (Vec* v, int n) noexcept
{
    int s = 0;

    for (; s + 1 < n; s += 2)
    {
        const auto t = tanh4 (_mm_movelh_ps (v[s], v[s + 1]));
        v[s] = _mm_movelh_ps (t, _mm_setzero_ps());
        v[s + 1] = _mm_movehl_ps (_mm_setzero_ps(), t);
    }

    if (s < n)
        v[s] = tanh2 (v[s]);
}

MORLITH_WIDE_TARGET MORLITH_WIDE_FLATTEN void tanhInPlaceWide (Vec* v, int n) noexcept
{
#if ! MORLITH_WIDE_KERNEL
    tanhInPlaceNarrow (v, n);
#else
    int s = 0;

    for (; s + 1 < n; s += 2)
    {
        const auto x = _mm_movelh_ps (v[s], v[s + 1]);
        const auto t = tanhFinish (x, _mm256_cvtpd_ps (tanhMagnitude4 (_mm256_cvtps_pd (x))));
        v[s] = _mm_movelh_ps (t, _mm_setzero_ps());
        v[s + 1] = _mm_movehl_ps (_mm_setzero_ps(), t);
    }

    if (s < n)
        v[s] = tanh2 (v[s]);
#endif
}

bool wideTanhAvailable() noexcept
{
    return chosenKernel == tanhInPlaceWide;
}

void tanhInPlace (Vec* v, int n) noexcept
{
    chosenKernel (v, n);
}
} // namespace morlith::dsp::stereo
#endif
