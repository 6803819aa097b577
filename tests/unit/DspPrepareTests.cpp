/*
 * Checks the numeric side of the signal chain in three steps: the pure curve functions, the state
 * a processor holds before and after being prepared, and the tanh kernels. The curve tests compare
 * results with fixed numbers. The prepare tests set parameters first, then call prepared with a
 * rate and block size, and read the processor's members directly; the order matters because they
 * expect smoothers to stand at their values already. The coefficient test drives
 * updateCoefficients by hand and detects recomputation by marking the coefficient sets. The kernel
 * tests take double-precision tanh, rounded to float, as their reference.
 */
#include "support/DspTestSupport.h"

#include "engine/DspCurves.h"
#include "engine/StereoKernel.h"

#include <cstring>

using namespace dsptest;
using namespace morlith::dsp;

TEST (DspCurves, ValuesAtTheirCorners)
{
    // Each row carries its own label, so a failure names the curve and input instead of a row
    // index.
    struct Case { const char* name; float got, want; };
    // The rows pin end points, interior points and inputs outside the range. Headroom falls in two
    // slopes: 24 to -12 dB over the first half, then -12 to -36 dB, so 0.75 gives -12 - 12 = -24.
    // Inputs beyond the ends hold the end value, as headroomPre at -3 and lowBandQ at 30 show.
    // lowBandQ is linear between 12 and 24, so 18 gives 0.4 + 0.3 = 0.7. The gritWeight row for
    // 200/150 lies 50 into a fall 75 wide, leaving about 0.333.
    const Case cases[] {
        { "headroomPre 0.5", headroomPreDb (0.5f), -12.0f },  { "headroomPost 0.5", headroomPostDb (0.5f), 12.0f },
        { "headroomPre 0", headroomPreDb (0.0f), 24.0f },     { "headroomPost 0", headroomPostDb (0.0f), -24.0f },
        { "headroomPre 1", headroomPreDb (1.0f), -36.0f },    { "headroomPost 1", headroomPostDb (1.0f), 36.0f },
        { "headroomPre -3", headroomPreDb (-3.0f), 24.0f },   { "headroomPre 0.75", headroomPreDb (0.75f), -24.0f },
        { "lowDrive 0.5", lowDriveCurveDb (0.5f), 12.0f },    { "lowDrive 1", lowDriveCurveDb (1.0f), 42.0f },
        { "lowDrive 0.25", lowDriveCurveDb (0.25f), 6.0f },   { "lowDrive 2", lowDriveCurveDb (2.0f), 42.0f },
        { "highDrive 0.5", highDriveCurveDb (0.5f), 16.0f },  { "highDrive 1", highDriveCurveDb (1.0f), 54.0f },
        { "lowBandQ 12", lowBandQ (12.0f), 0.4f },            { "lowBandQ 24", lowBandQ (24.0f), 1.0f },
        { "lowBandQ 30", lowBandQ (30.0f), 1.0f },            { "lowBandQ 18", lowBandQ (18.0f), 0.7f },
        { "lowBandQ -1", lowBandQ (-1.0f), 0.4f },
        { "width 0", highWidthToQ (0.0f), 2.3f },             { "width 50", highWidthToQ (50.0f), 0.707f },
        { "width 100", highWidthToQ (100.0f), 0.23f },
        { "resoGain 0", resoGain (0.0f), 0.707f },            { "resoGain 100", resoGain (100.0f), 7.07f },
        { "resoTrim 100", resoTrimDb (100.0f), -2.0f },       { "resoTrim -5", resoTrimDb (-5.0f), 0.0f },
        { "lowMakeup 1", lowMakeupDb (1.0f), -9.0f },         { "highMakeup 1", highMakeupDb (1.0f), -12.0f },
        { "gritDrive 0.5 x1", gritDriveCurveDb (0.5f, 1.0f), 9.0f },
        { "gritDrive 1 x1", gritDriveCurveDb (1.0f, 1.0f), 22.0f },
        { "gritDrive 1 x9", gritDriveCurveDb (1.0f, 9.0f), 88.0f },
        { "gritWeight 100/180", gritFrequencyWeight (100.0f, 180.0f, 240.0f), 1.0f },
        { "gritWeight 240/180", gritFrequencyWeight (240.0f, 180.0f, 240.0f), 0.0f },
        { "gritWeight 200/150", gritFrequencyWeight (200.0f, 150.0f, 240.0f), 1.0f - 50.0f / 75.0f },
        { "gritWeight 240/240", gritFrequencyWeight (240.0f, 240.0f, 240.0f), 1.0f },
        { "gritWeight 240/500", gritFrequencyWeight (240.0f, 500.0f, 240.0f), 1.0f },
    };

    // The results were computed when the table was built; this loop compares them with an absolute
    // tolerance, because constants such as 0.7 and 0.23 have no exact float form.
    for (const auto& c : cases)
        EXPECT_NEAR (c.got, c.want, 1.0e-5f) << c.name;

    // Pre and post gain must cancel at each setting, or moving the headroom would change the
    // overall level. The step is 1/16, which binary floats hold exactly, so the loop visits 17
    // values and really reaches 1.0.
    for (float h = 0.0f; h <= 1.0f; h += 0.0625f)
        EXPECT_FLOAT_EQ (headroomPreDb (h), -headroomPostDb (h)) << h;
}

// The coefficient is exp (-1 / samples), with the time constant counted in samples. At 44.1 kHz,
// 6615 samples are 150 ms and 441 samples are 10 ms.
TEST (DspCurves, LimiterRelease)
{
    EXPECT_FLOAT_EQ (limiterReleaseCoefficient (1, 44100.0f), std::exp (-1.0f / 6615.0f));
    // Mode 0 shares the slow release of mode 1; mode 2 selects the fast one.
    EXPECT_FLOAT_EQ (limiterReleaseCoefficient (0, 44100.0f), std::exp (-1.0f / 6615.0f));
    EXPECT_FLOAT_EQ (limiterReleaseCoefficient (2, 44100.0f), std::exp (-1.0f / 441.0f));
    // With the rate raised to 1 Hz, 10 ms is 0.01 samples, so the exponent is -100 and no division
    // by zero arises.
    EXPECT_FLOAT_EQ (limiterReleaseCoefficient (2, 0.0f), std::exp (-1.0f / 0.01f)) << "below 1 Hz counts as 1 Hz";
}

// The cache remembers one input and its result, so a curve is evaluated again only when the input
// differs from the one before.
TEST (DspCurves, CacheEvaluatesOnlyOnChange)
{
    CurveCache cache;
    int calls = 0;
    // The counter is captured by reference, so it shows how often the cache really ran the curve.
    auto curve = [&calls] (float x) { ++calls; return 2.0f * x; };

    EXPECT_EQ (cache.get (1.0f, curve), 2.0f);
    EXPECT_EQ (cache.get (1.0f, curve), 2.0f);
    EXPECT_EQ (calls, 1);
    EXPECT_EQ (cache.get (3.0f, curve), 6.0f);
    EXPECT_EQ (calls, 2);
    // NaN compares unequal even to itself, so a stored NaN cannot produce a hit. Both calls
    // evaluate the curve, taking the count from 2 to 4.
    cache.get (std::nanf (""), curve);
    cache.get (std::nanf (""), curve);
    EXPECT_EQ (calls, 4) << "a NaN input never matches";
}

TEST (DspPrepare, BlockLimitDelayAndRamps)
{
    // The four ramp columns correspond to times of 0.023, 0.02, 0.01 and 0.05 s, in that order;
    // 0.023 s at 44.1 kHz is 1014.3 and gives 1014 steps.
    struct Case { double rate; int block, limit, capacity, maxDelay, rampDefault, rampTuning, rampTrafo, rampPolarity; };
    // Ramp lengths are floor (rate x the single-precision constant), so 0.02 s
    // at 48 kHz is 959 steps and 0.01 s is 479.
    const Case cases[] {
        { 44100.0, 512, 32768, 265, 273, 1014, 881, 440, 2205 },
        { 44100.0, 65536, 65536, 265, 273, 1014, 881, 440, 2205 },
        { 48000.0, 512, 32768, 288, 296, 1104, 959, 479, 2400 },
        { 1600000.0, 64, 32768, 8192, 8200, 36800, 31999, 15999, 80000 },
    };

    for (const auto& c : cases)
    {
        // A new processor for each row keeps sizes from an earlier rate out of the next
        // comparison.
        MorlithAudioProcessor p;
        prepared (p, c.rate, c.block);
        EXPECT_EQ (p.preparedBlockLimit, c.limit) << c.rate;
        EXPECT_EQ (p.delayCapacity, c.capacity) << c.rate;
        EXPECT_EQ (p.wetDelay.getMaximumDelayInSamples(), c.maxDelay) << c.rate;

        // A ramp's length shows as the steps a new target takes.
        auto steps = [] (MorlithAudioProcessor::Smoother s)
        {
            // The smoother was passed by value, so only the copy runs and the processor's own
            // smoother stays at rest. Adding one to the target makes sure there is a distance to
            // cover, whatever value it holds.
            s.setTargetValue (s.getTargetValue() + 1.0f);
            int n = 0;
            while (s.isSmoothing()) { s.getNextValue(); ++n; }
            return n;
        };

        EXPECT_EQ (steps (p.inputGainSmooth), c.rampDefault) << c.rate;
        EXPECT_EQ (steps (p.limiterReleaseSmooth), c.rampDefault) << c.rate;
        EXPECT_EQ (steps (p.tuningBiasSmooth), c.rampTuning) << c.rate;
        EXPECT_EQ (steps (p.trafoSmooth), c.rampTrafo) << c.rate;
        EXPECT_EQ (steps (p.polaritySmooth), c.rampPolarity) << c.rate;
        // Both limiter gains start at unity, so the first samples are not attenuated by a leftover
        // reduction.
        EXPECT_EQ (p.limiterGain, (std::array<float, 2> { 1.0f, 1.0f }));
    }
}

// Parameters moved before preparation must be in force from the first sample. If prepare only set
// new targets, playback would begin with a sweep from the old values to the new ones.
TEST (DspPrepare, SmoothersStartAtTheirValuesWithoutRamps)
{
    MorlithAudioProcessor p;
    setParameter (p, iHeadroom, 0.0f);
    setParameter (p, iBassAmplitude, 100.0f);
    setParameter (p, iClipMode, 2.0f);
    setParameter (p, iMsDelayForPhase, 6.0f);
    setParameter (p, iWetPolarity, 1.0f);
    setParameter (p, iBypassOn, 1.0f);
    prepared (p, 44100.0, 512);

    // Headroom 0 is one end of the curve, so the pre and post gains stand at +24 and -24 dB.
    EXPECT_FLOAT_EQ (p.preGainDbSmooth.getCurrentValue(), 24.0f);
    EXPECT_FLOAT_EQ (p.postGainDbSmooth.getCurrentValue(), -24.0f);
    // A bass amplitude of 100 selects the highest resonance, 7.07, together with a 6 dB peak.
    EXPECT_NEAR (p.resoQSmooth.getCurrentValue(), 7.07f, 1.0e-5f);
    EXPECT_FLOAT_EQ (p.resoPeakDbSmooth.getCurrentValue(), 6.0f);
    // Clip mode 2 switches the limiter on and picks the 441-sample release, so the plain value and
    // its smoother must agree.
    EXPECT_FLOAT_EQ (p.limiterOnSmooth.getCurrentValue(), 1.0f);
    EXPECT_FLOAT_EQ (p.limiterRelease, std::exp (-1.0f / 441.0f));
    EXPECT_FLOAT_EQ (p.limiterReleaseSmooth.getCurrentValue(), p.limiterRelease);
    EXPECT_EQ (p.lastLimiterMode, 2);
    // Six milliseconds at 44.1 kHz is 264.6 samples; the fraction is kept and not rounded to a
    // whole sample.
    EXPECT_NEAR (p.delaySamplesSmooth.getCurrentValue(), 264.6f, 1.0e-3f);
    // Polarity is smoothed as a sign, with -1 for inverted and 1 for normal.
    EXPECT_FLOAT_EQ (p.polaritySmooth.getCurrentValue(), -1.0f);
    // Bypass appears as a global mix of 0, overriding what the mix would otherwise be.
    EXPECT_FLOAT_EQ (p.globalMixSmooth.getCurrentValue(), 0.0f);

    // A correct current value alone could still hide a ramp towards some other target, so the
    // smoothers are also checked to be at rest.
    for (auto* s : { &p.preGainDbSmooth, &p.resoQSmooth, &p.delaySamplesSmooth, &p.polaritySmooth, &p.limiterOnSmooth })
        EXPECT_FALSE (s->isSmoothing());

    EXPECT_TRUE (p.coefficientsInitialised);
}

// Records the state before any prepare call, which the first preparation has to be able to tell
// apart from real values.
TEST (DspPrepare, FreshProcessorState)
{
    MorlithAudioProcessor p;
    EXPECT_EQ (p.preparedBlockLimit, 0);
    // The value -1 matches none of the clip modes 0 to 2, so no real mode can look unchanged
    // against it.
    EXPECT_EQ (p.lastLimiterMode, -1);
    // The two entries start from different values, so they do not begin in step with each other.
    EXPECT_EQ (p.driftPhase, (std::array<juce::uint32, 2> { 0xCAFEBABEu, 0xFACE1234u }));
    EXPECT_FLOAT_EQ (p.polaritySmooth.getCurrentValue(), 1.0f);
    // Current and target values are both 1, so an untouched processor has no polarity ramp
    // pending.
    EXPECT_FLOAT_EQ (p.polaritySmooth.getTargetValue(), 1.0f);
    EXPECT_FLOAT_EQ (p.globalMixSmooth.getCurrentValue(), 0.0f);
    EXPECT_FALSE (p.coefficientsInitialised);
    // Slot 0 starts at a plain zero, unlike slot 1, whose NaN equals no number and therefore
    // cannot pass for an input stored earlier.
    EXPECT_EQ (p.lastCoefficientInputs[0], 0.0f);
    EXPECT_TRUE (std::isnan (p.lastCoefficientInputs[1]));
    // A NaN key makes the first lookup in a cache a miss, so its initial result is never handed
    // out as a computed one.
    EXPECT_TRUE (std::isnan (p.inputGainCache.input));
    EXPECT_TRUE (std::isnan (p.highMakeupGainCache.input));
}

// Follows the reso parameter to both ends. At 0 the high-pass has a Q of 0.707 and the peak is
// flat; at 100 the Q is 7.07 and the peak lifts its centre by 6 dB.
TEST (DspPrepare, ResoSetsAtTheirEnds)
{
    for (auto [reso, q, peakFlat] : { std::tuple { 0.0f, 0.707f, true }, std::tuple { 100.0f, 7.07f, false } })
    {
        MorlithAudioProcessor p;
        setParameter (p, iBassAmplitude, reso);
        prepared (p, 44100.0, 512);

        // The array form holds six numbers, b0, b1, b2, a0, a1, a2, whereas a coefficient set
        // stores five, already divided by a0. Index 3 is therefore the divisor, and index 5 here
        // corresponds to index 4 in the raw set.
        const auto expectedHp = juce::dsp::IIR::ArrayCoefficients<float>::makeHighPass (44100.0, 50.0f, q);
        const auto* hp = p.resoHighPass->getRawCoefficients();
        EXPECT_NEAR (hp[0], expectedHp[0] / expectedHp[3], 1.0e-4f) << reso;
        EXPECT_NEAR (hp[4], expectedHp[5] / expectedHp[3], 1.0e-4f) << reso;

        // A flat peak set passes a sine at its centre unchanged.
        const auto gain = p.resoPeak->getMagnitudeForFrequency (50.0, 44100.0);
        // A 6 dB boost is 10^(6/20), about 1.995 as a magnitude.
        EXPECT_NEAR (gain, peakFlat ? 1.0 : std::pow (10.0, 6.0 / 20.0), 1.0e-3) << reso;
    }
}

// The comparisons are between pointers, not between coefficient values. Both channels, and in
// places both bands, refer to one shared set, so writing into that set reaches all its filters at
// once. Replacing a set by a new object would leave the filters holding the old one.
TEST (DspPrepare, FiltersShareTheirCoefficientSets)
{
    MorlithAudioProcessor p;
    prepared (p, 48000.0, 256);

    for (size_t c = 0; c < 2; ++c)
    {
        EXPECT_EQ (p.lowDriveBand[0][c].coefficients, p.highPass20);
        EXPECT_EQ (p.highBand[0][c].coefficients, p.highPass20);
        EXPECT_EQ (p.highBand[2][c].coefficients, p.flatShelf220);
        EXPECT_EQ (p.lowDriveBand[3][c].coefficients, p.lowBandPass);
        EXPECT_EQ (p.highBand[3][c].coefficients, p.highBandPass);
        EXPECT_EQ (p.highBand[4][c].coefficients, p.topLowPass);
        EXPECT_EQ (p.resoFilters[1][c].coefficients, p.resoPeak);
        EXPECT_EQ (p.gritFilters[1][c].coefficients, p.gritHighPass12);
        EXPECT_EQ (p.gritFilters[3][c].coefficients, p.gritLowPass);
    }

    // Were these one object, a change to the grit high-pass would also alter the filters that use
    // the other set.
    EXPECT_NE (p.highPass12, p.gritHighPass12) << "the grit band has a set of its own";
}

// Calls the update with chosen inputs and looks at which sets were rewritten. The steps build on
// each other: an accepted input array becomes the reference for the next call.
TEST (DspPrepare, CoefficientUpdatesOnlyWhenInputsMove)
{
    MorlithAudioProcessor p;
    prepared (p, 44100.0, 512);

    // Copies, not references, because the update overwrites the members they are compared with.
    const std::array<float, 11> inputs = p.lastCoefficientInputs;
    const auto key = p.coefficientKeys;
    const float poison = 123.0f;
    // Overwrites the first raw coefficient of each listed set with 123. A set that is recomputed
    // replaces the mark, so a surviving mark proves that the set was left alone.
    auto poisonAll = [&]
    {
        for (auto* set : { &p.lowBandPass, &p.highBandPass, &p.resoHighPass, &p.resoPeak, &p.gritBandPass, &p.gritHighPass, &p.gritLowPass })
            (*set)->getRawCoefficients()[0] = poison;
    };
    auto untouched = [&] (const MorlithAudioProcessor::CoefficientSet& set) { return set->getRawCoefficients()[0] == poison; };

    poisonAll();
    DspTestAccess::updateCoefficients (p, inputs);
    EXPECT_TRUE (untouched (p.lowBandPass) && untouched (p.gritLowPass)) << "identical inputs recompute nothing";

    // The stored inputs must stay as they were, so that a slow drift adds up against the old value
    // until it crosses the threshold. Storing each tiny move would swallow the drift.
    auto slightly = inputs;
    slightly[1] += 0.04f; // below the LOW frequency threshold
    DspTestAccess::updateCoefficients (p, slightly);
    EXPECT_TRUE (untouched (p.lowBandPass));
    EXPECT_EQ (p.lastCoefficientInputs, inputs) << "a move below the threshold is not stored";

    // The change is large enough to be stored, yet the keys stay equal, so storing inputs and
    // rebuilding sets are separate decisions.
    auto drive = inputs;
    drive[7] += 0.02f; // the HI drive moves, but no set depends on it
    DspTestAccess::updateCoefficients (p, drive);
    EXPECT_EQ (p.lastCoefficientInputs, drive);
    EXPECT_EQ (p.coefficientKeys, key);
    EXPECT_TRUE (untouched (p.lowBandPass) && untouched (p.highBandPass) && untouched (p.gritBandPass));

    // Starts from the drive array, which is now the stored one, so slot 1 is the sole difference.
    // The marks from the beginning are still in place, because nothing has been rebuilt so far.
    auto low = drive;
    low[1] = 80.0f; // the LOW frequency drives the LOW, reso and grit sets, not the HI band
    DspTestAccess::updateCoefficients (p, low);
    EXPECT_FALSE (untouched (p.lowBandPass));
    EXPECT_FALSE (untouched (p.resoHighPass));
    EXPECT_FALSE (untouched (p.resoPeak));
    EXPECT_FALSE (untouched (p.gritBandPass));
    EXPECT_TRUE (untouched (p.highBandPass));
    // The key of a set records the inputs it was last built from, here the new frequency.
    EXPECT_FLOAT_EQ (p.coefficientKeys[MorlithAudioProcessor::lowBandPassSet][1], 80.0f);

    auto bad = low;
    // A NaN must not slip through the threshold test, where comparisons with it are false. It is
    // stored as well, which is checked with isnan because NaN fails an equality test.
    bad[5] = std::nanf ("");
    DspTestAccess::updateCoefficients (p, bad);
    EXPECT_TRUE (std::isnan (p.lastCoefficientInputs[5])) << "a NaN input always counts as a change";
}

// Steps through the bit patterns of floats instead of their values. For positive floats the
// integer order is the numeric order, so the samples are as dense near zero as near 20. ASSERT
// stops at the first mismatch, which matters with about 18 million steps.
TEST (DspCurves, TanhIsTheDoublePrecisionTanhRoundedOnce)
{
    // A dense sweep over every 61st float from 0 to 20 and its negative, plus
    // the special values; the chain's result must not depend on the C
    // library's single-precision tanh, which is off by up to two units in
    // the last place.
    for (juce::uint32 u = 0; u < 0x41a00000u; u += 61)
    {
        float x;
        // Copying the bytes reads the integer as a float without breaking the aliasing rules;
        // 0x41a00000 is the pattern of 20.0.
        std::memcpy (&x, &u, sizeof (x));
        ASSERT_EQ (morlith::dsp::tanh (x), (float) std::tanh ((double) x)) << x;
        ASSERT_EQ (morlith::dsp::tanh (-x), (float) std::tanh ((double) -x)) << -x;
    }

#if MORLITH_STEREO_KERNEL
    // The two-channel version, lane by lane, over the same kind of sweep.
    for (juce::uint32 u = 17; u < 0x41b00000u; u += 67)
    {
        float x;
        std::memcpy (&x, &u, sizeof (x));
        // _mm_store_ps requires an address aligned to 16 bytes.
        alignas (16) float out[4];
        // _mm_set_ps takes the highest lane first, so x lands in out[0] and -0.75 x in out[1].
        // Different values in the two lanes reveal a swap or a leak between them.
        _mm_store_ps (out, morlith::dsp::stereo::tanh2 (_mm_set_ps (0.0f, 0.0f, -x * 0.75f, x)));
        ASSERT_EQ (out[0], (float) std::tanh ((double) x)) << x;
        ASSERT_EQ (out[1], (float) std::tanh ((double) (-x * 0.75f))) << -x * 0.75f;
    }

    alignas (16) float specials[4];
    // NaN and minus infinity sit side by side to show that a special value in one channel does not
    // disturb the other.
    _mm_store_ps (specials, morlith::dsp::stereo::tanh2 (_mm_set_ps (0.0f, 0.0f, -INFINITY, std::nanf (""))));
    EXPECT_TRUE (std::isnan (specials[0]));
    EXPECT_EQ (specials[1], -1.0f);
#endif

    // From here on the result is exactly 1: tanh (20) misses 1 by about 8.5e-18, far less than a
    // float can show.
    EXPECT_EQ (morlith::dsp::tanh (20.0f), 1.0f);
    EXPECT_EQ (morlith::dsp::tanh (-1.0e30f), -1.0f);
    EXPECT_EQ (morlith::dsp::tanh (INFINITY), 1.0f);
    EXPECT_EQ (morlith::dsp::tanh (-INFINITY), -1.0f);
    EXPECT_TRUE (std::isnan (morlith::dsp::tanh (std::nanf (""))));
    // An equality test would accept +0 as well, since both zeros compare equal, so the sign bit is
    // read.
    EXPECT_TRUE (std::signbit (morlith::dsp::tanh (-0.0f)));
}

#if MORLITH_STEREO_KERNEL
// Runs three entry points over the same inputs and compares bits, so that the sound cannot depend
// on which kernel a machine uses.
TEST (DspCurves, EveryTanhKernelGivesTheSameResultLaneByLane)
{
    // The chain runs its soft clips through whichever kernel the processor
    // supports; each must give exactly the double tanh rounded once, in both
    // channel lanes, for an even and an odd number of samples (the last one
    // goes alone), and leave the unused lanes at zero.
    using morlith::dsp::stereo::Vec;
    // Comparing bit patterns tells -0 from +0, which a float comparison does not.
    const auto bitsOf = [] (float f) { juce::uint32 u; std::memcpy (&u, &f, sizeof (u)); return u; };
    // The available field guards the call, because running instructions the processor lacks would
    // end the program.
    struct Kernel { const char* name; void (*run) (Vec*, int) noexcept; bool available; };
    const Kernel kernels[] { { "narrow", morlith::dsp::stereo::tanhInPlaceNarrow, true },
                             { "wide", morlith::dsp::stereo::tanhInPlaceWide, morlith::dsp::stereo::wideTanhAvailable() },
                             { "chosen", morlith::dsp::stereo::tanhInPlace, true } };

    // Signed zeros, a subnormal, both sides of the saturation point at 20 and the infinities. The
    // list has 14 entries and the loop below adds two at a time, so the total stays even and
    // splits cleanly into channel pairs.
    std::vector<float> inputs { 0.0f, -0.0f, 1.0e-30f, -1.0e-42f, 19.999998f, 20.0f, -20.0f, 1.0e30f,
                                INFINITY, -INFINITY, std::nanf (""), 0.3466f, -0.3466f, 88.0f };

    for (juce::uint32 u = 29; u < 0x41b00000u; u += 4099)
    {
        float x;
        std::memcpy (&x, &u, sizeof (x));
        inputs.push_back (x);
        inputs.push_back (-x * 0.6f);
    }

    for (const auto& kernel : kernels)
    {
        if (! kernel.available)
        {
            std::cout << "[  SKIPPED ] the " << kernel.name << " kernel needs AVX2, which this processor lacks\n";
            continue;
        }

        // Two neighbouring counts, one of which is odd whatever the input list's length, so the
        // path for a lone last sample is also taken.
        for (const auto count : { inputs.size() / 2, inputs.size() / 2 - 1 })
        {
            // Gives plain floats the size and alignment of one vector, which the cast to Vec below
            // relies on.
            struct alignas (16) Lanes { float value[4]; };
            std::vector<Lanes> lanes (count);

            // The kernels overwrite their input, so the lanes are filled afresh for each run.
            // Sample s takes inputs 2s and 2s + 1 as its two channels.
            for (size_t s = 0; s < count; ++s)
                lanes[s] = { { inputs[2 * s], inputs[2 * s + 1], 0.0f, 0.0f } };

            kernel.run (reinterpret_cast<Vec*> (lanes.data()), (int) count);

            for (size_t s = 0; s < count; ++s)
            {
                const auto* out = lanes[s].value;

                for (size_t lane = 0; lane < 2; ++lane)
                {
                    const auto x = inputs[2 * s + lane];
                    const auto expected = (float) std::tanh ((double) x);

                    // A NaN can carry different payload bits, so only its being NaN is required,
                    // not its exact pattern.
                    if (std::isnan (x))
                        ASSERT_TRUE (std::isnan (out[lane])) << kernel.name;
                    else
                        ASSERT_EQ (bitsOf (out[lane]), bitsOf (expected))
                            << kernel.name << " kernel, tanh of " << x << ": " << out[lane] << " instead of " << expected;
                }

                // A plain float comparison is enough here; a zero of either sign passes.
                ASSERT_EQ (out[2], 0.0f) << kernel.name;
                ASSERT_EQ (out[3], 0.0f) << kernel.name;
            }
        }
    }
}
#endif
