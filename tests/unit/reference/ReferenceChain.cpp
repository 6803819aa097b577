/*
 * Runs the effect one sample at a time, from raw settings to finished output. prepare() has to
 * come first: it sizes the buffers, puts the ramps on their targets and designs the filters.
 * process() then cuts the call into parts, and for each one processPart() asks targets() for new
 * ramp targets and runs input gain, saturation, grit, resonance, the two drive bands, output gain,
 * limiter, drift, delay and the mix with the untouched input. Ramps, filter states, envelopes and
 * delay history carry over from part to part, and some decisions are made once per part, so the
 * block size can influence the result.
 */
#include "ReferenceChain.h"

#include "engine/DriftWaveforms.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace reference
{
namespace
{
using namespace ParamIDs;
constexpr float pi = 3.14159265358979323846f;

// NaN fails both comparisons and comes out unchanged, so callers that need a finite value must
// test for it.
float clampTo (float x, float lo, float hi) { return x < lo ? lo : std::min (x, hi); }
// JUCE treats -100 dB and below as silence and returns 0.
float gainOf (float dB) { return juce::Decibels::decibelsToGain (dB); }
/** tanh in double precision, rounded once to float. */
float tanhOf (float x) { return (float) std::tanh ((double) x); }

// The curves, from their definitions.
float lowDriveDbOf (float x) { auto a = clampTo (x, 0, 1); return a <= 0.5f ? 24 * a : 12 + 30 * std::pow (2 * (a - 0.5f), 1.2f); }
// Both pieces give 16 dB at 0.5, so the curve has no jump; at 1 it reaches 16 + 38 = 54 dB. The
// low curve has the same shape with 12 and 42 dB.
float highDriveDbOf (float x) { auto a = clampTo (x, 0, 1); return a <= 0.5f ? 32 * a : 16 + 38 * std::pow (2 * (a - 0.5f), 1.2f); }
// Takes 0 to 100, unlike the makeup curves below, which take 0 to 1: 50 gives -1 dB.
float resoTrimDbOf (float x) { return x < 0 ? 0.0f : -2 * std::min (x, 100.0f) / 100; }
float lowMakeupDbOf (float x) { return x < 0 ? 0.0f : -9 * std::min (x, 1.0f); }
float highMakeupDbOf (float x) { return x < 0 ? 0.0f : -12 * std::min (x, 1.0f); }
// Mirror image of postDbOf(): 0 gives +24 dB, 0.5 gives -12 dB and 1 gives -36 dB, with the
// opposite sign there. The pair cancels, so headroom changes how hard the tanh stages are hit
// rather than the linear gain. Change both together.
float preDbOf (float h) { auto a = clampTo (h, 0, 1); return a <= 0.5f ? 24 - 72 * a : -12 - 48 * (a - 0.5f); }
float postDbOf (float h) { auto a = clampTo (h, 0, 1); return a <= 0.5f ? 72 * a - 24 : 12 + 48 * (a - 0.5f); }
// Wider means a lower Q: 0 gives 2.3, 50 gives 0.707 and 100 gives 0.23, the same limits
// updateFilters() clamps to.
float widthToQ (float w) { auto a = clampTo (w, 0, 100); return a <= 50 ? 2.3f - 1.593f * a / 50 : 0.707f - 0.477f * (a - 50) / 50; }
// The factors of 20 cancel, which leaves 0.707 at 0 rising to 7.07 at 100.
float resoQOf (float x) { return 0.707f * std::pow (10.0f, clampTo (x, 0, 100) / 100 * 20 / 20); }
// Flat at 0.4 up to 12 dB of drive, then linear: 18 dB gives 0.4 + 0.6 * 6 / 12 = 0.7, and 24 dB
// or more gives 1.
float bandQOf (float dB) { if (dB < 0) return 0.4f; auto m = std::min (dB, 24.0f); return m <= 12 ? 0.4f : 0.4f + 0.6f * (m - 12) / 12; }

// c0 is the grit amount and d0 scales the whole curve. With d0 = 1, 0.25 gives 4.5 dB, 0.5 gives 9
// dB and 1 gives 22 dB.
float gritDriveDbOf (float c0, float d0)
{
    auto c = clampTo (c0, 0, 1), d = clampTo (d0, 0, 4);
    return c <= 0.5f ? 2 * c * 9 * d : 9 * d + (22 * d - 9 * d) * std::pow (2 * (c - 0.5f), 1.2f);
}

float gritWeightOf (float grit, float mixScale, float f0, float l0)
{
    auto f = f0 < 10 ? 10.0f : std::min (f0, 240.0f);
    auto l = l0 < 10 ? 10.0f : std::min (l0, 240.0f);
    // Above the limit l the weight fades to 0 at end. With l = 180, 1.5 * l is 270 and is cut to
    // 240, so f = 210 gives 1 - 30 / 60 = 0.5. At l = 240 end equals l, but f cannot exceed l
    // then, so the zero-width division is not reached.
    auto end = l + 1 > 1.5f * l ? l + 1 : std::min (240.0f, 1.5f * l);
    auto w = f <= l ? 1.0f : (f >= end ? 0.0f : 1 - (f - l) / (end - l));
    return w * std::pow (clampTo (grit, 0, 1), 1.1f) * (clampTo (mixScale, 0, 4) * 1.1f);
}

// One-pole coefficient for the limiter's release: a time constant of 10 ms in mode 2 and 150 ms
// otherwise. The floor of 1 on the rate keeps the division defined.
float releaseOf (int mode, float sampleRate) { return std::exp (-1.0f / (std::max (1.0f, sampleRate) * (mode == 2 ? 0.01f : 0.15f))); }

// Biquad designs (bilinear transform), raw {b0, b1, b2, a0, a1, a2}.
std::array<float, 6> highPassOf (double sr, float f, float q)
{
    // The numerator is in the ratio 1, -2, 1, which sums to zero, so a constant input is removed.
    // The tangent needs f below half the sample rate, which the callers ensure with their limits.
    auto n = std::tan (pi * f / (float) sr), n2 = n * n, iq = 1 / q, c1 = 1 / (1 + iq * n + n2);
    return { c1, c1 * -2, c1, 1, c1 * 2 * (n2 - 1), c1 * (1 - iq * n + n2) };
}

std::array<float, 6> lowPassOf (double sr, float f, float q)
{
    // Uses the reciprocal of the tangent, unlike the high-pass; with these signs the gain for a
    // constant input is 1.
    auto n = 1 / std::tan (pi * f / (float) sr), n2 = n * n, iq = 1 / q, c1 = 1 / (1 + iq * n + n2);
    return { c1, c1 * 2, c1, 1, c1 * 2 * (1 - n2), c1 * (1 - iq * n + n2) };
}

std::array<float, 6> bandPassOf (double sr, float f, float q)
{
    auto n = 1 / std::tan (pi * f / (float) sr), n2 = n * n, iq = 1 / q, c1 = 1 / (1 + iq * n + n2);
    // Scaling the numerator by n * iq makes the gain at the centre frequency 1 for any Q, so
    // changing Q alters the width and not the peak level.
    return { c1 * n * iq, 0, -c1 * n * iq, 1, c1 * 2 * (1 - n2), c1 * (1 - iq * n + n2) };
}

std::array<float, 6> peakOf (double sr, float f, float q, float gain)
{
    // gain is linear, not dB. At 1 numerator and denominator are equal and the signal passes
    // unchanged; the caller does not go below 1, which keeps the divisions by A valid.
    auto A = std::max (0.0f, std::sqrt (gain)), w = 2 * pi * std::max (f, 2.0f) / (float) sr;
    auto alpha = std::sin (w) / (q * 2), c2 = -2 * std::cos (w);
    return { 1 + alpha * A, c2, 1 - alpha * A, 1 + alpha / A, c2, 1 - alpha / A };
}

std::array<float, 6> flatShelfOf (double sr, float f, float q)
{
    // With A = 1 the am terms vanish and numerator and denominator become equal, so the shelf
    // leaves the response flat and can add only rounding.
    const float A = 1, am = A - 1, ap = A + 1, w = 2 * pi * std::max (f, 2.0f) / (float) sr;
    auto co = std::cos (w), beta = std::sin (w) * std::sqrt (A) / q, amc = am * co;
    return { A * (ap - amc + beta), A * 2 * (am - ap * co), A * (ap - amc - beta), ap + amc + beta, -2 * (am + ap * co), ap + amc - beta };
}

// The upper limit stays below half the sample rate, where the tangent in the designs would run
// away.
float limitedFrequency (float f, float lowest, float sampleRate) { return f < lowest ? lowest : std::min (f, 0.45f * sampleRate); }
} // namespace

// Units differ between entries: the two drive amounts run from 0 to 1, while drive, grit and
// global mix are percentages that targets() divides by 100. Tuning and the two switches keep their
// member initialisers.
Settings Settings::defaults()
{
    Settings s;
    s[iBypassOn] = 0; s[iInputGain] = 0; s[iOutputGain] = 0; s[iHeadroom] = 0.5f;
    s[iTrafoOn] = 1; s[iWetPolarity] = 0; s[iMsDelayForPhase] = 0; s[iGlobalMix] = 100; s[iClipMode] = 0;
    s[iBassFrequency] = 50; s[iBassAmplitude] = 0; s[iBassDrive] = 0; s[iBassDriveAmount] = 1; s[iKem] = 0;
    s[iMainDriveFrequency] = 2000; s[iMainDriveQ] = 50; s[iMainDriveSaturation] = 0; s[iMainDriveAmount] = 1;
    return s;
}

//==============================================================================
void Ramp::setSteps (double sampleRate, float seconds) { steps = (int) std::floor ((double) seconds * sampleRate); jumpTo (target); }

void Ramp::setTarget (float v)
{
    // Called for every part, so an unchanged target must return here; otherwise a running ramp
    // would restart each time and stretch out.
    if (v == target) return;
    if (steps <= 0) { jumpTo (v); return; }
    target = v;
    countdown = steps;
    step = (target - current) / (float) countdown;
}

float Ramp::next()
{
    if (countdown <= 0) return target;
    // The last step assigns the target instead of adding, so rounding errors do not remain. From 0
    // to 1 in 4 steps this gives 0.25, 0.5, 0.75 and exactly 1.
    if (--countdown > 0) current += step; else current = target;
    return current;
}

float Ramp::skip (int n)
{
    // Also taken when nothing is ramping, where it changes nothing. Otherwise skip() ends where n
    // calls of next() would, apart from rounding.
    if (n >= countdown) { jumpTo (target); return target; }
    current += step * (float) n;
    countdown -= n;
    return current;
}

// Leaves s1 and s2 alone, so coefficients can change while audio runs without resetting the
// filter.
void Biquad::set (const std::array<float, 6>& c)
{
    const auto inv = c[3] != 0 ? 1 / c[3] : 0.0f;
    b0 = c[0] * inv; b1 = c[1] * inv; b2 = c[2] * inv; a1 = c[4] * inv; a2 = c[5] * inv;
}

float Biquad::run (float x)
{
    const auto y = b0 * x + s1;
    // s1 takes the old s2, so it has to be updated first.
    s1 = b1 * x - a1 * y + s2;
    s2 = b2 * x - a2 * y;
    return y;
}

//==============================================================================
struct ReferenceChain::Values
{
    std::array<float, numRamps> v {};
    int mode = 0;
};

// Reads fs and capacity, so prepare() must set both before its first call.
ReferenceChain::Values ReferenceChain::targets (const Settings& s) const
{
    Values r;
    auto& v = r.v;
    v[inGain] = gainOf (s[iInputGain]);
    v[outGain] = gainOf (s[iOutputGain]);
    v[preDb] = preDbOf (s[iHeadroom]);
    v[postDb] = postDbOf (s[iHeadroom]);
    v[lowFreq] = clampTo (s[iBassFrequency], 10, 240);
    v[resoQ] = resoQOf (s[iBassAmplitude]);
    v[resoPeakDb] = clampTo (s[iBassAmplitude], 0, 100) / 100 * 6;
    v[resoTrimDb] = resoTrimDbOf (s[iBassAmplitude]);
    v[lowDriveDb] = lowDriveDbOf (s[iBassDrive] / 100);
    v[lowMakeupDb] = lowMakeupDbOf (s[iBassDrive] / 100);
    v[lowMix] = clampTo (s[iBassDriveAmount], 0, 1);
    v[gritAmount] = clampTo (s[iKem] / 100, 0, 1);
    v[tDrive] = clampTo (s.tuning[0] / 100, 0, 4);
    v[tMix] = clampTo (s.tuning[1] / 100, 0, 4);
    v[tLimit] = clampTo (s.tuning[2], 10, 500);
    v[tHp] = clampTo (s.tuning[3], 0.5f, 2);
    v[tLp] = clampTo (s.tuning[4], 3, 10);
    v[tBias] = clampTo (s.tuning[5], 0, 0.5f);
    v[highFreq] = s[iMainDriveFrequency] < 20 ? 20.0f : std::min (s[iMainDriveFrequency], 0.45f * fs);
    v[highQ] = widthToQ (s[iMainDriveQ]);
    v[highDriveDb] = highDriveDbOf (s[iMainDriveSaturation] / 100);
    v[highMakeupDb] = highMakeupDbOf (s[iMainDriveSaturation] / 100);
    v[highMix] = clampTo (s[iMainDriveAmount], 0, 1);
    v[trafo] = s[iTrafoOn] > 0.5f ? 1.0f : 0.0f;
    v[polarity] = s[iWetPolarity] > 0.5f ? -1.0f : 1.0f;
    // Milliseconds become samples, and the fraction is kept for interpolation: 2 ms at 48000 Hz is
    // 96 samples.
    v[delay] = clampTo (s[iMsDelayForPhase] * 0.001f * fs, 0, (float) capacity);
    // Bypass is a wet share of 0, so switching it fades through the mixer while the rest of the
    // chain keeps running.
    v[globalMix] = s[iBypassOn] > 0.5f ? 0.0f : s[iGlobalMix] / 100;
    r.mode = (int) s[iClipMode];
    v[limiterOn] = r.mode != 0 ? 1.0f : 0.0f;
    v[limiterRelease] = releaseOf (r.mode, fs);
    return r;
}

void ReferenceChain::prepare (double sampleRate, int maximumBlock, const Settings& s)
{
    rate = sampleRate;
    fs = (float) sampleRate;
    // Both the length of the dry buffer and the largest part process() hands on, so the two must
    // stay equal.
    blockLimit = std::max (maximumBlock, 32768);
    // Room for 6 ms of delay, 288 samples at 48000 Hz.
    capacity = std::clamp ((int) std::ceil (sampleRate * 0.006), 0, 8192);

    const auto t = targets (s);

    for (int r = 0; r < numRamps; ++r)
    {
        // The range test depends on the order of RampIndex: the six tuning entries must stay
        // together from tDrive to tBias.
        const auto seconds = (r >= tDrive && r <= tBias) ? 0.02f : r == trafo ? 0.01f : r == polarity ? 0.05f : 0.023f;
        ramp[(size_t) r].setSteps (sampleRate, seconds);
        ramp[(size_t) r].jumpTo (t.v[(size_t) r]);
    }

    lastMode = t.mode;
    lastReleaseRate = fs;
    envelope = { 1.0f, 1.0f };

    for (int c = 0; c < 2; ++c)
    {
        for (auto* group : { low[(size_t) c].data(), high[(size_t) c].data() })
        {
            // These filters depend only on the sample rate and are set once; the band-pass and the
            // other moving filters belong to updateFilters().
            group[hp20].set (highPassOf (rate, 20, 0.7f));
            group[hp12].set (highPassOf (rate, 12, 0.707f));
            group[shelf].set (flatShelfOf (rate, 220, 0.707f));
            // At 48000 Hz the corner is 20000 Hz; at 32000 Hz it drops to 15680 Hz to stay below
            // half the rate.
            group[topLp].set (lowPassOf (rate, std::min (0.49f * fs, 20000.0f), 0.7f));
        }

        grit[(size_t) c][1].set (highPassOf (rate, 12, 0.707f));

        for (auto& b : low[(size_t) c]) b.clear();
        for (auto& b : high[(size_t) c]) b.clear();
        for (auto& b : reso[(size_t) c]) b.clear();
        for (auto& b : grit[(size_t) c]) b.clear();

        // Interpolation reads one place beyond the whole delay, so a delay of capacity needs at
        // least capacity + 2 entries.
        history[(size_t) c].assign ((size_t) capacity + 10, 0.0f);
        dry[(size_t) c].assign ((size_t) blockLimit, 0.0f);
    }

    // Values that are not finite count as moved, so the call below designs the filters whatever
    // its inputs are.
    lastInputs.fill (std::numeric_limits<float>::quiet_NaN());
    lastInputs[0] = 0;
    updateFilters ({ fs, t.v[lowFreq], t.v[lowDriveDb], t.v[resoQ], t.v[resoPeakDb], t.v[highFreq], t.v[highQ],
                     t.v[highDriveDb], t.v[tLimit], t.v[tHp], t.v[tLp] });

    // The mixer starts at the current mix, without a ramp.
    mixerMix = clampTo (t.v[globalMix], 0, 1);
    dryVolume.setSteps (sampleRate, 0.05f);
    wetVolume.setSteps (sampleRate, 0.05f);
    dryVolume.jumpTo (1 - mixerMix);
    wetVolume.jumpTo (mixerMix);
}

void ReferenceChain::updateFilters (const std::array<float, 11>& in)
{
    // In the order of the input list. Each value is compared with the one used for the last
    // design, not with the last call, so slow changes add up: a low frequency going from 50 to
    // 50.04 keeps the filters, and 50.08 then redesigns them. One value over its threshold
    // refreshes all of them. Entry 7, the high drive, only triggers a redesign; no coefficient is
    // computed from it.
    static constexpr std::array<float, 11> thresholds { 0.5f, 0.05f, 0.01f, 0.005f, 0.01f, 0.1f, 0.005f, 0.01f, 0.1f, 0.0005f, 0.0005f };
    bool moved = false;

    for (size_t i = 0; i < in.size(); ++i)
        moved = moved || ! std::isfinite (in[i]) || ! std::isfinite (lastInputs[i]) || std::abs (in[i] - lastInputs[i]) > thresholds[i];

    if (! moved)
        return;

    lastInputs = in;
    const auto f = in[0];
    const auto sr = (double) f;
    const auto lowBand = limitedFrequency (in[1], 10, f);
    // The lowest of limit, low frequency and a quarter of the rate. With 180 and 50 the base is 50
    // Hz, and tuning factors of 1.25 and 6.5 put the grit's corners at 62.5 and 325 Hz.
    const auto gritBase = std::min ({ in[8], in[1], 0.25f * f });
    const auto peakGain = in[4] < 0 ? 1.0f : std::pow (10.0f, clampTo (in[4], 0, 6) / 20);

    for (size_t c = 0; c < 2; ++c)
    {
        low[c][bandPass].set (bandPassOf (sr, lowBand, bandQOf (in[2])));
        high[c][bandPass].set (bandPassOf (sr, limitedFrequency (in[5], 20, f), clampTo (in[6], 0.23f, 2.3f)));
        reso[c][0].set (highPassOf (sr, lowBand, clampTo (in[3], 0.707f, 20)));
        reso[c][1].set (peakOf (sr, lowBand, 1, peakGain));
        grit[c][0].set (bandPassOf (sr, gritBase, 1.2f));
        grit[c][2].set (highPassOf (sr, limitedFrequency (clampTo (in[9], 0.5f, 2) * gritBase, 30, f), 0.707f));
        grit[c][3].set (lowPassOf (sr, limitedFrequency (clampTo (in[10], 3, 10) * gritBase, 140, f), 0.707f));
    }
}

void ReferenceChain::process (float* const* channels, int numChannels, int numSamples, const Settings& s)
{
    // blockLimit is 0 until prepare() has run, so an earlier call leaves the audio untouched.
    if (blockLimit < 1 || numSamples <= 0 || numChannels <= 0)
        return;

    for (int start = 0; start < numSamples; start += blockLimit)
    {
        float* part[2] {};
        const auto n = std::min (numChannels, 2);

        for (int c = 0; c < n; ++c)
            part[c] = channels[c] + start;

        // The chain handles two channels; further ones are silenced.
        for (int c = 2; c < numChannels; ++c)
            std::fill (channels[c] + start, channels[c] + start + std::min (blockLimit, numSamples - start), 0.0f);

        processPart (part, n, std::min (blockLimit, numSamples - start), s);
    }
}

void ReferenceChain::processPart (float* const* x, int n, int N, const Settings& s)
{
    const auto t = targets (s);

    // Stops before limiterRelease, the last ramp. Its target changes only together with the mode,
    // in the block below.
    for (int r = 0; r < limiterRelease; ++r)
        ramp[(size_t) r].setTarget (t.v[(size_t) r]);

    if (t.mode != lastMode || std::abs (fs - lastReleaseRate) > 0.5f)
    {
        ramp[limiterRelease].setTarget (t.v[limiterRelease]);
        lastMode = t.mode;
        lastReleaseRate = fs;
    }

    // Copied before the input gain, so a mix of 0 returns the input as it arrived.
    for (int c = 0; c < n; ++c)
        std::copy (x[c], x[c] + N, dry[(size_t) c].begin());

    auto blockRamp = [&] (Ramp& r)
    {
        // Moves the ramp a whole part ahead and draws a straight line between the two values: from
        // 0 to 1 over 4 samples the factors are 0, 0.25, 0.5 and 0.75, and the next part starts at
        // 1.
        const auto a = r.current, b = r.skip (N);
        for (int c = 0; c < n; ++c)
            for (int i = 0; i < N; ++i)
                x[c][i] *= a + (float) i * (b - a) / (float) N;
    };

    blockRamp (ramp[inGain]);

    // Which ramps move this block, and whether the grit's tuning runs per sample.
    std::array<bool, numRamps> moving {};
    // Recorded before the sample loop, since a ramp that finishes inside it would stop reporting
    // that it moves.
    for (int r = 0; r < numRamps; ++r)
        moving[(size_t) r] = ramp[(size_t) r].ramps();

    const auto tuningLive = moving[gritAmount] || ramp[gritAmount].current > 1e-6f || ramp[gritAmount].target > 1e-6f;
    // Evaluated before the tuning flags are cleared below, so a tuning ramp selects the 16-sample
    // filter checks even while the grit is silent.
    const auto filtersMove = moving[lowFreq] || moving[lowDriveDb] || moving[resoQ] || moving[resoPeakDb] || moving[highFreq]
                          || moving[highQ] || moving[highDriveDb] || moving[tLimit] || moving[tHp] || moving[tLp];

    if (! tuningLive)
        for (int r = tDrive; r <= tBias; ++r)
            moving[(size_t) r] = false;

    std::array<float, numRamps> start {};
    // Read before the idle tuning ramps skip ahead, so this part uses the values they had at its
    // start.
    for (int r = 0; r < numRamps; ++r)
        start[(size_t) r] = ramp[(size_t) r].current;

    if (! tuningLive)
        for (int r = tDrive; r <= tBias; ++r)
            ramp[(size_t) r].skip (N);

    for (int i = 0; i < N; ++i)
    {
        std::array<float, numRamps> v = start;
        // Covers the ramps from preDb to trafo in enum order; the others are advanced by the
        // stages that use them.
        for (int r = preDb; r <= trafo; ++r)
            if (moving[(size_t) r])
                v[(size_t) r] = start[(size_t) r] = ramp[(size_t) r].next();

        // With no filter ramp moving, one check at the start of the part is enough.
        if (! filtersMove ? i == 0 : i % 16 == 0)
            updateFilters ({ fs, v[lowFreq], v[lowDriveDb], v[resoQ], v[resoPeakDb], v[highFreq], v[highQ], v[highDriveDb],
                             v[tLimit], v[tHp], v[tLp] });

        const auto pre = gainOf (v[preDb]);
        const auto post = gainOf (v[postDb]) * 0.7989139416674043f;
        const auto trim = gainOf (v[resoTrimDb]);
        // A stage at or below the threshold is not run, so its filters keep their state until it
        // returns.
        const auto lowOn = v[lowMix] > 1e-6f, highOn = v[highMix] > 1e-6f, gritOn = v[gritAmount] > 1e-6f;
        const auto gritGain = gritOn ? gainOf (gritDriveDbOf (v[gritAmount], v[tDrive])) : 1.0f;
        const auto gritWeight = gritOn ? gritWeightOf (v[gritAmount], v[tMix], v[lowFreq], v[tLimit]) : 0.0f;

        for (size_t c = 0; c < (size_t) n; ++c)
        {
            // A value that is not finite would stay in the filters' feedback for good, so it is
            // replaced by silence here.
            auto in = x[c][i];
            in = std::isfinite (in) ? in * pre : 0.0f;

            if (v[trafo] > 1e-6f)
                in = in + v[trafo] * (tanhOf (in * 1.3031667784522993f) * 0.7673614893618189f - in);

            float g = 0;
            if (gritWeight > 1e-6f)
            {
                const auto d = grit[c][0].run (in) * gritGain;
                // The squared term makes the curve lopsided, which adds a constant offset; the 12
                // Hz high-pass that follows takes it out.
                g = grit[c][3].run (grit[c][2].run (grit[c][1].run (tanhOf (d + v[tBias] * d * d)))) * gritWeight;
            }

            auto y = in + g;

            auto lowBand = [&] (float u)
            {
                if (! lowOn) return u;
                // This factor and the 1.995 after the tanh are reciprocal, so the pair sets the
                // level at the curve without changing the small-signal gain.
                auto b = low[c][hp20].run (u * 0.5011872336272722f);
                b = low[c][topLp].run (low[c][bandPass].run (low[c][shelf].run (low[c][hp12].run (b * gainOf (v[lowDriveDb])))));
                return u + tanhOf (b) * 1.9952623149688795f * gainOf (v[lowMakeupDb]) * v[lowMix];
            };
            auto resonance = [&] (float u) { return reso[c][1].run (reso[c][0].run (u)) * trim; };

            // The order matters: resonance first feeds its peak into the low band's tanh,
            // resonance last boosts the result of it.
            y = s.resoPostDrive ? resonance (lowBand (y)) : lowBand (resonance (y));

            if (highOn)
            {
                // Fed from y, so the high band also works on what the low band and the resonance
                // produced.
                auto h = high[c][hp20].run (y * 0.5011872336272722f);
                h = high[c][topLp].run (high[c][bandPass].run (high[c][shelf].run (high[c][hp12].run (h * gainOf (v[highDriveDb])))));
                y = y + tanhOf (h) * 1.9952623149688795f * gainOf (v[highMakeupDb]) * v[highMix];
            }

            x[c][i] = y * post;
        }
    }

    if (! moving[trafo])
        ramp[trafo].skip (N);

    // Applied before the limiter, so raising the output gain also pushes harder into it.
    blockRamp (ramp[outGain]);

    // Limiter.
    auto& on = ramp[limiterOn];
    auto& rel = ramp[limiterRelease];

    // The target is tested too, so the limiter runs through the fade after being switched on or
    // off.
    if (on.current > 0 || on.target > 0)
    {
        for (int i = 0; i < N; ++i)
        {
            const auto w = on.next(), r = rel.next();
            for (size_t c = 0; c < (size_t) n; ++c)
            {
                const auto in = x[c][i];
                const auto need = std::abs (in) > 0.9988493699365052f ? 0.9988493699365052f / std::abs (in) : 1.0f;
                // The gain drops at once when a sample needs it and recovers gradually: from 0.5
                // with need = 1 and r = 0.9 it moves to 0.1 + 0.45 = 0.55. Each channel has its
                // own envelope.
                envelope[c] = envelope[c] > need ? need : need * (1 - r) + r * envelope[c];
                const auto y = std::clamp (in * envelope[c], -0.9996546718755381f, 0.9996546718755381f);
                x[c][i] = w >= 1 ? y : in + w * (y - in);
            }
        }
    }
    else
    {
        // The next switch-on then starts without leftover gain reduction.
        envelope = { 1.0f, 1.0f };
        on.skip (N);
        rel.skip (N);
    }

    // Drift.
    if (s.v3)
        for (int i = 0; i < N; ++i)
            for (size_t c = 0; c < (size_t) n; ++c)
            {
                static constexpr unsigned increments[2] { 691u, 839u };
                driftPhase[c] += increments[c];
                // The phase is a 32-bit counter that wraps by itself: the top 11 bits pick one of
                // 2048 table points and the lower 21 bits are the fraction. prepare() does not
                // reset it.
                const auto k = driftPhase[c] >> 21;
                const auto frac = (float) (driftPhase[c] & 0x1FFFFFu) / 2097152.0f;
                const auto& table = morlith::dsp::driftWaveforms[c];
                const auto m = table[k] + (table[(k + 1) % 2048] - table[k]) * frac;
                const auto a = 0.0018f * m, b = 1.012f + 0.006f * m;
                const auto t0 = tanhOf (a * b), t1 = tanhOf (b * (a + x[c][i]));
                // The curve's slope at zero input. Dividing by it gives the shaped signal unity
                // gain for small inputs, and subtracting t0 keeps silence silent; only 1.4 percent
                // of the result is blended in.
                const auto slope = b * (1 - t0 * t0);
                x[c][i] = x[c][i] + 0.014f * ((t1 - t0) / std::max (slope, 0.05f) - x[c][i]);
            }

    // Delay and polarity. In the neutral state (no ramp, polarity +1, delay
    // 0) the delay line is neither written nor read, so the first
    // interpolated read after it sees whatever the line held before.
    const auto neutral = ! ramp[polarity].ramps() && ! ramp[delay].ramps()
                      && std::abs (ramp[polarity].current - 1) <= 1e-6f && std::abs (ramp[polarity].target - 1) <= 1e-6f
                      && std::abs (ramp[delay].current) <= 1e-6f && std::abs (ramp[delay].target) <= 1e-6f;

    for (int i = 0; i < N && ! neutral; ++i)
    {
        const auto q = ramp[polarity].next();
        auto d = ramp[delay].next();
        // Keeps the indices below inside the history even if the ramp is not finite.
        d = std::isfinite (d) ? std::clamp (d, 0.0f, (float) capacity) : 0.0f;
        const auto whole = (int) std::floor (d);
        const auto frac = d - (float) whole;

        for (size_t c = 0; c < (size_t) n; ++c)
        {
            auto& h = history[c];
            // Shifts every entry one place towards older; the oldest lands in front and is
            // overwritten by the new sample.
            std::rotate (h.rbegin(), h.rbegin() + 1, h.rend());
            h[0] = x[c][i];
            // A delay of 2.25 reads h[2] + 0.25 * (h[3] - h[2]).
            x[c][i] = q * (h[(size_t) whole] + frac * (h[(size_t) whole + 1] - h[(size_t) whole]));
        }
    }

    // Dry/wet mix in chunks of 64 samples, each volume ramping over 0.05 s.
    for (int begin = 0; begin < N; begin += 64)
    {
        const auto len = std::min (64, N - begin);
        const auto a = ramp[globalMix].current;
        const auto b = ramp[globalMix].skip (len);
        // The mean of the ramp at both ends of the chunk becomes the new target, and the volumes
        // then glide towards it, so a mix change is smoothed twice.
        mixerMix = clampTo (0.5f * (a + b), 0, 1);
        dryVolume.setTarget (1 - mixerMix);
        wetVolume.setTarget (mixerMix);

        for (int i = begin; i < begin + len; ++i)
        {
            // Advanced once per sample, outside the channel loop, so both channels get the same
            // gains.
            const auto wv = wetVolume.next(), dv = dryVolume.next();
            for (size_t c = 0; c < (size_t) n; ++c)
                x[c][i] = x[c][i] * wv + dry[c][(size_t) i] * dv;
        }
    }

    for (size_t c = 0; c < (size_t) n; ++c)
    {
        float peak = 0;
        for (int i = 0; i < N; ++i)
            peak = std::max (peak, std::abs (x[c][i]));
        // Near silence reads -100 dB and avoids the logarithm of zero; a peak of 0.5 reads about
        // -6 dB.
        levels[c] = peak <= 1e-12f ? -100.0f : 20 * std::log10 (peak);
    }

    // Counts parts, so a process() call that was split raises it more than once.
    ++counter;
}
} // namespace reference
