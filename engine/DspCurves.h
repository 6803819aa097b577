#pragma once

#include "TanhPolynomial.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <cstring>
#include <limits>

/** The curves that turn host-parameter values into DSP quantities, and the
    constants of the signal chain. All are pure functions of their inputs and
    may be called on any thread, the audio thread included.
*/
namespace morlith::dsp
{
/** lo when x is below lo, else min (x, hi). */
inline float clampTo (float x, float lo, float hi) noexcept { return x < lo ? lo : juce::jmin (x, hi); }

/** The range of a setting, in the unit it is set in. */
struct SettingRange
{
    float lowest, highest;

    float clamp (float x) const noexcept { return clampTo (x, lowest, highest); }
};

/** The six tuning settings: grit drive and grit mix in percent, the grit
    limit in Hz, the grit high-pass and low-pass as ratios to it, the grit bias. */
// clang-format off
inline constexpr SettingRange tuningDriveRange   { 0.0f, 400.0f };
inline constexpr SettingRange tuningMixRange     { 0.0f, 400.0f };
inline constexpr SettingRange tuningLimitRange   { 10.0f, 500.0f };
inline constexpr SettingRange tuningHpRatioRange { 0.5f, 2.0f };
inline constexpr SettingRange tuningLpRatioRange { 3.0f, 10.0f };
inline constexpr SettingRange tuningBiasRange    { 0.0f, 0.5f };
// clang-format on
/** Grit drive and grit mix as the chain uses them: percent / 100. */
inline constexpr SettingRange tuningScaleRange { tuningDriveRange.lowest / 100.0f, tuningDriveRange.highest / 100.0f };
static_assert (tuningMixRange.lowest == tuningDriveRange.lowest && tuningMixRange.highest == tuningDriveRange.highest);

/** 10^(dB/20), and 0 at or below -100 dB. */
inline float decibelsToGain (float dB) noexcept { return juce::Decibels::decibelsToGain (dB); }

/** LOW drive in dB for the LOW Drive knob as 0..1 (0..42 dB). */
float lowDriveCurveDb (float x) noexcept;
/** HI drive in dB for the HI Drive knob as 0..1 (0..54 dB). */
float highDriveCurveDb (float x) noexcept;
/** The reso trim in dB for LOW Reso 0..100 (0..-2 dB). */
float resoTrimDb (float x) noexcept;
/** The LOW make-up gain in dB for LOW Drive as 0..1 (0..-9 dB). */
float lowMakeupDb (float x) noexcept;
/** The HI make-up gain in dB for HI Drive as 0..1 (0..-12 dB). */
float highMakeupDb (float x) noexcept;
/** Gain into the non-linear stages for the headroom 0..1 (+24..-36 dB). */
float headroomPreDb (float h) noexcept;
/** Gain after them; always the negative of headroomPreDb. */
float headroomPostDb (float h) noexcept;
/** Q of the HI band-pass for HI Width 0..100 (2.3..0.23). */
float highWidthToQ (float w) noexcept;
/** Grit drive in dB for grit 0..1 and the drive scale 0..4. */
float gritDriveCurveDb (float grit, float driveScale) noexcept;
/** How much grit a LOW frequency gets below the limit (1), fading to 0 above it. */
float gritFrequencyWeight (float frequency, float limit, float top) noexcept;
/** Q of the reso high-pass for LOW Reso 0..100 (0.707..7.07). */
float resoGain (float x) noexcept;
/** Q of the LOW band-pass for the LOW drive in dB (0.4..1.0). */
float lowBandQ (float dB) noexcept;
/** The limiter's release coefficient: 0.01 s for "AGGRO" (mode 2), else 0.15 s. */
float limiterReleaseCoefficient (int mode, float sampleRate) noexcept;

/** tanh for the chain's saturators: evaluated in double precision and
    rounded once, so the result is the correctly rounded float in all but
    rare cases (within one unit in the last place of the C library's tanhf).
    About four times faster than the C library's single-precision tanh. */
inline float tanh (float xf) noexcept
{
    const auto x = (double) xf;
    const auto ax = std::abs (x);

    constexpr auto saturation = (double) tanhPolynomial::saturationStart;

    if (! (ax < saturation))
        return ax >= saturation ? (xf < 0.0f ? -1.0f : 1.0f) : xf;

    namespace poly = tanhPolynomial;
    const auto [shifted, k, r] = poly::reduce (2.0 * ax);
    const auto p = poly::expm1Reduced (r);

    double m;

    if (k == 0.0)
    {
        m = p;
    }
    else
    {
        // 2^k from the low bits of the rounded value.
        juce::uint64 bits, magicBits;
        std::memcpy (&bits, &shifted, sizeof (bits));
        std::memcpy (&magicBits, &poly::roundingMagic, sizeof (magicBits));
        const auto scaleBits = (bits - magicBits + (juce::uint64) poly::exponentBias) << 52;
        double scale;
        std::memcpy (&scale, &scaleBits, sizeof (scale));
        m = (p + 1.0) * scale - 1.0;
    }

    const auto t = (float) (m / (m + 2.0));
    return std::copysign (t, xf);
}

//==============================================================================
/** The signal chain's fixed gains (single-precision values of powers of 10). */
inline constexpr float bandInputScale  = 0.5011872336272722f;  // 10^-0.3
inline constexpr float bandOutputScale = 1.9952623149688795f;   // 10^0.3
inline constexpr float trafoDrive      = 1.3031667784522993f;   // 10^0.115
inline constexpr float trafoDriveInv   = 0.7673614893618189f;  // 10^-0.115
inline constexpr float postTrim        = 0.7989139416674043f;  // 10^-0.0975
inline constexpr float activityThreshold = 1.0e-6f;
inline constexpr int coefficientUpdateInterval = 16;

inline constexpr float limiterThreshold = 0.9988493699365052f; // 10^-0.0005
inline constexpr float limiterCeiling   = 0.9996546718755381f; // 10^-0.00015

inline constexpr juce::uint32 driftIncrement[2] { 691u, 839u };
inline constexpr float driftBiasDepth = 0.0018f;
inline constexpr float driftBlend = 0.014f;
inline constexpr float driftSlopeFloor = 0.05f;
inline constexpr int mixChunk = 64;
inline constexpr float levelFloor = 1.0e-12f;

/** The largest block the chain handles in one pass, at least. */
inline constexpr int minimumBlockLimit = 32768;

//==============================================================================
/** Remembers the last input and result of a curve, so that the curve is only
    evaluated when its input changed. A NaN input never matches. Audio thread. */
struct CurveCache
{
    template <typename Curve>
    float get (float in, Curve&& curve) noexcept
    {
        if (! (in == input))
        {
            input = in;
            result = curve (in);
        }

        return result;
    }

    float input = std::numeric_limits<float>::quiet_NaN();
    float result = 0.0f;
};
} // namespace morlith::dsp
