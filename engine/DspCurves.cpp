/*
 * Maps knob positions to decibels, filter Qs and weights by formulas that hold the knob value
 * within its range. The drive, headroom and width curves have two segments that meet at
 * mid-travel, so a sweep has no jump there.
 */
#include "DspCurves.h"

namespace morlith::dsp
{
namespace
{
/** The upper halves of the drive curves: (2 (a - 0.5))^1.2. */
float upperDriveShape (float a) noexcept { return std::pow (2.0f * (a - 0.5f), 1.2f); }
} // namespace

float lowDriveCurveDb (float x) noexcept
{
    const auto a = clampTo (x, 0.0f, 1.0f);
    // Both halves give 12 dB at 0.5, where the upper shape is 0; at 1 the shape is 1 and the sum
    // 42.
    return a <= 0.5f ? 24.0f * a : 12.0f + 30.0f * upperDriveShape (a);
}

float highDriveCurveDb (float x) noexcept
{
    const auto a = clampTo (x, 0.0f, 1.0f);
    return a <= 0.5f ? 32.0f * a : 16.0f + 38.0f * upperDriveShape (a);
}

float resoTrimDb (float x) noexcept
{
    return x < 0.0f ? 0.0f : -2.0f * juce::jmin (x, 100.0f) / 100.0f;
}

float lowMakeupDb (float x) noexcept
{
    return x < 0.0f ? 0.0f : -9.0f * juce::jmin (x, 1.0f);
}

float highMakeupDb (float x) noexcept
{
    return x < 0.0f ? 0.0f : -12.0f * juce::jmin (x, 1.0f);
}

float headroomPreDb (float h) noexcept
{
    const auto a = clampTo (h, 0.0f, 1.0f);
    // 0 gives 24 dB, 0.5 gives -12 and 1 gives -36; headroomPostDb must change with it to stay its
    // mirror.
    return a <= 0.5f ? 24.0f - 72.0f * a : -12.0f - 48.0f * (a - 0.5f);
}

float headroomPostDb (float h) noexcept
{
    const auto a = clampTo (h, 0.0f, 1.0f);
    return a <= 0.5f ? 72.0f * a - 24.0f : 12.0f + 48.0f * (a - 0.5f);
}

float highWidthToQ (float w) noexcept
{
    const auto a = clampTo (w, 0.0f, 100.0f);
    return a <= 50.0f ? 2.3f - 1.593f * a / 50.0f : 0.707f - 0.477f * (a - 50.0f) / 50.0f;
}

float gritDriveCurveDb (float grit, float driveScale) noexcept
{
    const auto c = clampTo (grit, 0.0f, 1.0f);
    const auto d = tuningScaleRange.clamp (driveScale);

    if (c <= 0.5f)
        return 2.0f * c * 9.0f * d;

    return 9.0f * d + (22.0f * d - 9.0f * d) * upperDriveShape (c);
}

float gritFrequencyWeight (float frequency, float limit, float top) noexcept
{
    const auto f = frequency < 10.0f ? 10.0f : juce::jmin (frequency, top);
    const auto l = limit < 10.0f ? 10.0f : juce::jmin (limit, top);
    const auto end = l + 1.0f > 1.5f * l ? l + 1.0f : juce::jmin (top, 1.5f * l);

    // Has to precede the division: when the limit reaches top, end can equal l. Otherwise a limit
    // of 100 fades out by 150, so 125 gets 0.5.
    if (f <= l)
        return 1.0f;

    if (f >= end)
        return 0.0f;

    return 1.0f - (f - l) / (end - l);
}

float resoGain (float x) noexcept
{
    const auto v = clampTo (x, 0.0f, 100.0f) / 100.0f * 20.0f;
    return 0.707f * std::pow (10.0f, v / 20.0f);
}

float lowBandQ (float dB) noexcept
{
    if (dB < 0.0f)
        return 0.4f;

    const auto m = juce::jmin (dB, 24.0f);
    // Flat up to 12 dB, then rising: 18 dB gives 0.7.
    return m <= 12.0f ? 0.4f : 0.4f + 0.6f * (m - 12.0f) / 12.0f;
}

float limiterReleaseCoefficient (int mode, float sampleRate) noexcept
{
    const auto seconds = mode == 2 ? 0.01f : 0.15f;
    return std::exp (-1.0f / (juce::jmax (1.0f, sampleRate) * seconds));
}
} // namespace morlith::dsp
