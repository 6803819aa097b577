#pragma once

#include "Biquad.h"
#include "DspCurves.h"

#include <array>

// The build may set MORLITH_STEREO_KERNEL to 0 (the CMake option of the same
// name) to run the chain sample by sample on every processor.
#ifndef MORLITH_STEREO_KERNEL
 #if defined(__SSE2__) || defined(_M_X64)
  #define MORLITH_STEREO_KERNEL 1
 #else
  #define MORLITH_STEREO_KERNEL 0
 #endif
#endif

#if MORLITH_STEREO_KERNEL
 #include <emmintrin.h>
#endif

#if MORLITH_STEREO_KERNEL
namespace morlith::dsp
{
/** Both channels of the chain in one SSE register (lane 0: channel 0, lane 1:
    channel 1). Every operation is the scalar one, lane by lane and in the
    same order, so the result is the same as running the channels one after
    the other. Audio thread only. */
namespace stereo
{
using Vec = __m128;

forcedinline Vec broadcast (float v) noexcept { return _mm_set1_ps (v); }

/** Two doubles in one register, for the shared tanh arithmetic (TanhPolynomial.h). */
struct Doubles2
{
    __m128d v;
    forcedinline Doubles2 (__m128d x) noexcept : v (x) {}
    forcedinline explicit Doubles2 (double x) noexcept : v (_mm_set1_pd (x)) {}
};

forcedinline Doubles2 operator+ (Doubles2 a, Doubles2 b) noexcept { return _mm_add_pd (a.v, b.v); }
forcedinline Doubles2 operator- (Doubles2 a, Doubles2 b) noexcept { return _mm_sub_pd (a.v, b.v); }
forcedinline Doubles2 operator* (Doubles2 a, Doubles2 b) noexcept { return _mm_mul_pd (a.v, b.v); }

/** The double part of morlith::dsp::tanh for two lanes: (e^2|x| - 1) / (e^2|x| + 1). */
forcedinline __m128d tanhMagnitude (__m128d x) noexcept
{
    namespace poly = tanhPolynomial;
    const auto ax = _mm_andnot_pd (_mm_set1_pd (-0.0), x);
    const auto [shifted, k, r] = poly::reduce (Doubles2 (_mm_add_pd (ax, ax)));
    const auto p = poly::expm1Reduced (r).v;

    // 2^k from the low bits of the rounded value; lanes with k == 0 keep p itself.
    const auto magic = _mm_set1_pd (poly::roundingMagic);
    const auto scaleBits = _mm_slli_epi64 (_mm_add_epi64 (_mm_sub_epi64 (_mm_castpd_si128 (shifted.v), _mm_castpd_si128 (magic)),
                                                          _mm_set1_epi64x (poly::exponentBias)), 52);
    const auto scale = _mm_castsi128_pd (scaleBits);
    const auto one = _mm_set1_pd (1.0);
    const auto scaled = _mm_sub_pd (_mm_mul_pd (_mm_add_pd (p, one), scale), one);
    const auto kZero = _mm_cmpeq_pd (k.v, _mm_setzero_pd());
    const auto m = _mm_or_pd (_mm_and_pd (kZero, p), _mm_andnot_pd (kZero, scaled));

    return _mm_div_pd (m, _mm_add_pd (m, _mm_set1_pd (2.0)));
}

/** The float part of morlith::dsp::tanh: |x| >= 20 gives 1, NaN gives x, then the sign of x. */
forcedinline Vec tanhFinish (Vec xf, Vec t) noexcept
{
    const auto small = _mm_cmplt_ps (_mm_andnot_ps (_mm_set1_ps (-0.0f), xf), _mm_set1_ps (tanhPolynomial::saturationStart));
    const auto nan = _mm_cmpunord_ps (xf, xf);
    auto magnitude = _mm_or_ps (_mm_and_ps (small, t), _mm_andnot_ps (small, _mm_set1_ps (1.0f)));
    magnitude = _mm_andnot_ps (_mm_set1_ps (-0.0f), magnitude);
    const auto signedResult = _mm_or_ps (magnitude, _mm_and_ps (_mm_set1_ps (-0.0f), xf));
    return _mm_or_ps (_mm_and_ps (nan, xf), _mm_andnot_ps (nan, signedResult));
}

/** tanh of the two low lanes, exactly as morlith::dsp::tanh computes it. */
forcedinline Vec tanh2 (Vec xf) noexcept
{
    return tanhFinish (xf, _mm_cvtpd_ps (tanhMagnitude (_mm_cvtps_pd (xf))));
}

/** tanh of all four lanes, each exactly as tanh2 computes it. */
forcedinline Vec tanh4 (Vec xf) noexcept
{
    const auto low = _mm_cvtpd_ps (tanhMagnitude (_mm_cvtps_pd (xf)));
    const auto high = _mm_cvtpd_ps (tanhMagnitude (_mm_cvtps_pd (_mm_movehl_ps (xf, xf))));
    return tanhFinish (xf, _mm_movelh_ps (low, high));
}

/** Replaces v[s] by tanh2 (v[s]) for s = 0 .. n-1: the soft clip has no
    state, so neighbouring samples share one register, as wide as the
    processor has (the kernel is chosen once, when the library loads). Every
    lane gets the same result as tanh2. Audio thread. */
void tanhInPlace (Vec* v, int n) noexcept;

/** The kernels tanhInPlace chooses from, for tests that compare them. The
    wide one may only be called where wideTanhAvailable() is true. */
void tanhInPlaceNarrow (Vec* v, int n) noexcept;
void tanhInPlaceWide (Vec* v, int n) noexcept;
bool wideTanhAvailable() noexcept;

/** The filter states of one stage for both channels, held in registers for a block. */
struct Stage
{
    Vec s1, s2;
    const BiquadStage::CoefficientSet* set;

    void load (const std::array<BiquadStage, 2>& pair) noexcept
    {
        s1 = _mm_set_ps (0.0f, 0.0f, pair[1].s1, pair[0].s1);
        s2 = _mm_set_ps (0.0f, 0.0f, pair[1].s2, pair[0].s2);
        set = &pair[0].coefficients;
    }

    void store (std::array<BiquadStage, 2>& pair, bool stereo) const noexcept
    {
        alignas (16) float a[4], b[4];
        _mm_store_ps (a, s1);
        _mm_store_ps (b, s2);
        pair[0].s1 = a[0];
        pair[0].s2 = b[0];

        if (stereo)
        {
            pair[1].s1 = a[1];
            pair[1].s2 = b[1];
        }
    }

    /** The coefficients as they are now, broadcast for processFixed. */
    struct Fixed
    {
        Vec c0, c1, c2, c3, c4;
    };

    Fixed fixed() const noexcept
    {
        const auto* c = (*set)->coefficients.begin();
        return { broadcast (c[0]), broadcast (c[1]), broadcast (c[2]), broadcast (c[3]), broadcast (c[4]) };
    }

    /** process, with coefficients that stay the same for the whole pass. */
    forcedinline Vec processFixed (Vec x, const Fixed& c) noexcept
    {
        const auto y = _mm_add_ps (_mm_mul_ps (c.c0, x), s1);
        s1 = _mm_add_ps (_mm_sub_ps (_mm_mul_ps (c.c1, x), _mm_mul_ps (c.c3, y)), s2);
        s2 = _mm_sub_ps (_mm_mul_ps (c.c2, x), _mm_mul_ps (c.c4, y));
        return y;
    }

    forcedinline Vec process (Vec x) noexcept
    {
        const auto* c = (*set)->coefficients.begin();
        const auto y = _mm_add_ps (_mm_mul_ps (broadcast (c[0]), x), s1);
        s1 = _mm_add_ps (_mm_sub_ps (_mm_mul_ps (broadcast (c[1]), x), _mm_mul_ps (broadcast (c[3]), y)), s2);
        s2 = _mm_sub_ps (_mm_mul_ps (broadcast (c[2]), x), _mm_mul_ps (broadcast (c[4]), y));
        return y;
    }
};
/** Runs the ops 0 .. K-1 of a pass over n samples, op j on sample i - j in
    iteration i. Each op reads what the op before it wrote for that sample in
    the iteration before, so every sample sees the ops in order, while the K
    ops of one iteration are independent of each other and can overlap. */
template <int J, typename Step>
forcedinline void runSkewed (int i, int n, Step& step) noexcept
{
    if constexpr (J >= 0)
    {
        const auto s = i - J;

        if (s >= 0 && s < n)
            step (std::integral_constant<int, J> {}, s);

        runSkewed<J - 1> (i, n, step);
    }
}

/** runSkewed for an iteration in which every op has a sample to work on. */
template <int J, typename Step>
forcedinline void runSkewedFull (int i, Step& step) noexcept
{
    if constexpr (J >= 0)
    {
        step (std::integral_constant<int, J> {}, i - J);
        runSkewedFull<J - 1> (i, step);
    }
}

template <int K, typename Step>
forcedinline void skewed (int n, Step&& step) noexcept
{
    int i = 0;

    for (; i < K - 1; ++i)
        runSkewed<K - 1> (i, n, step);

    for (; i < n; ++i)
        runSkewedFull<K - 1> (i, step);

    for (; i < n + K - 1; ++i)
        runSkewed<K - 1> (i, n, step);
}
} // namespace stereo
} // namespace morlith::dsp
#endif
