#include "StereoKernel.h"

#if MORLITH_STEREO_KERNEL
#include <juce_core/juce_core.h>

#include <immintrin.h>

#if defined(__MINGW32__)
 // MinGW's GCC cannot keep 32-byte values on the stack aligned on 64-bit
 // Windows, so its builds keep to the narrow kernel.
 #define MORLITH_WIDE_KERNEL 0
 #define MORLITH_WIDE_TARGET
#elif defined(__GNUC__) || defined(__clang__)
 // AVX2 for these functions only; no FMA, so every product is rounded before
 // its sum exactly as in the narrow kernel.
 #define MORLITH_WIDE_KERNEL 1
 #define MORLITH_WIDE_TARGET __attribute__ ((target ("avx2")))
#else
 #define MORLITH_WIDE_KERNEL 1
 #define MORLITH_WIDE_TARGET
#endif

namespace morlith::dsp::stereo
{
namespace
{
#if MORLITH_WIDE_KERNEL
MORLITH_WIDE_TARGET inline __m256d term (__m256d r, double a, double b) noexcept
{
    return _mm256_add_pd (_mm256_set1_pd (a), _mm256_mul_pd (r, _mm256_set1_pd (b)));
}

/** tanhMagnitude for four lanes in one register. */
MORLITH_WIDE_TARGET inline __m256d tanhMagnitude4 (__m256d x) noexcept
{
    const auto ax = _mm256_andnot_pd (_mm256_set1_pd (-0.0), x);
    const auto y = _mm256_add_pd (ax, ax);

    const auto magic = _mm256_set1_pd (6755399441055744.0); // 1.5 x 2^52: adding it rounds to an integer
    const auto shifted = _mm256_add_pd (_mm256_mul_pd (y, _mm256_set1_pd (1.44269504088896338700e+00)), magic);
    const auto k = _mm256_sub_pd (shifted, magic);
    const auto r = _mm256_sub_pd (_mm256_sub_pd (y, _mm256_mul_pd (k, _mm256_set1_pd (6.93147180369123816490e-01))),
                                  _mm256_mul_pd (k, _mm256_set1_pd (1.90821492927058770002e-10)));
    const auto r2 = _mm256_mul_pd (r, r);

    const auto a = term (r, 1.0 / 2.0, 1.0 / 6.0);
    const auto b = term (r, 1.0 / 24.0, 1.0 / 120.0);
    const auto c = term (r, 1.0 / 720.0, 1.0 / 5040.0);
    const auto d = term (r, 1.0 / 40320.0, 1.0 / 362880.0);
    const auto e = term (r, 1.0 / 3628800.0, 1.0 / 39916800.0);
    const auto r4 = _mm256_mul_pd (r2, r2);
    const auto inner = _mm256_add_pd (_mm256_add_pd (a, _mm256_mul_pd (r2, b)),
                                      _mm256_mul_pd (r4, _mm256_add_pd (_mm256_add_pd (c, _mm256_mul_pd (r2, d)),
                                                                        _mm256_mul_pd (r4, e))));
    const auto p = _mm256_add_pd (r, _mm256_mul_pd (r2, inner));

    const auto scaleBits = _mm256_slli_epi64 (_mm256_add_epi64 (_mm256_sub_epi64 (_mm256_castpd_si256 (shifted),
                                                                                  _mm256_castpd_si256 (magic)),
                                                                _mm256_set1_epi64x (1023)), 52);
    const auto one = _mm256_set1_pd (1.0);
    const auto scaled = _mm256_sub_pd (_mm256_mul_pd (_mm256_add_pd (p, one), _mm256_castsi256_pd (scaleBits)), one);
    const auto kZero = _mm256_cmp_pd (k, _mm256_setzero_pd(), _CMP_EQ_OQ);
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

MORLITH_WIDE_TARGET void tanhInPlaceWide (Vec* v, int n) noexcept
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
