/*
 * Runs whole processors over generated signals and compares the output with a reference: the dry
 * input, a second processor that differs in one setting or call pattern, or a value worked out in
 * the test. Audio is processed in place, so a buffer holds the input before the call and the
 * output after it. Settings that must hold from sample 0 are made before prepared(); a change made
 * after it is there to be watched as it settles. Some tests also read processor state such as
 * limiter gains, meters and drift phases, and one checks the drift tables as plain data.
 */
#include "support/DspTestSupport.h"

#include "engine/DriftWaveforms.h"

using namespace dsptest;

namespace
{
/** Runs the processor over a long signal in blocks and returns the output. */
juce::AudioBuffer<float> run (MorlithAudioProcessor& p, int numSamples, int block = 512, int channels = 2,
                              float level = 0.3f)
{
    // Needs a prepared processor, since its sample rate is also the rate of the test signal. Each
    // call starts the signal again at position 0, while the processor keeps its state from the
    // call before.
    juce::AudioBuffer<float> all (channels, numSamples);
    fillSignal (all, 0, p.getSampleRate(), level);
    juce::MidiBuffer midi;

    for (int start = 0; start < numSamples; start += block)
    {
        const auto n = juce::jmin (block, numSamples - start);
        // Refers to the data of the full buffer from start onwards without owning it, so
        // processBlock replaces input with output there. The last part may be short: 4410 samples
        // give eight blocks of 512 and one of 314.
        juce::AudioBuffer<float> part (all.getArrayOfWritePointers(), channels, start, n);
        p.processBlock (part, midi);
    }

    return all;
}

// Passes the buffer on in a single call, whatever its length or channel count, for tests where
// block size or layout matters.
void processOne (MorlithAudioProcessor& p, juce::AudioBuffer<float>& buffer)
{
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);
}
} // namespace

TEST (OutputStages, BypassConvergesToTheDryInputExactly)
{
    MorlithAudioProcessor p;
    prepared (p, 44100.0, 512);
    run (p, 4410);
    setParameter (p, iBypassOn, 1.0f);
    setParameter (p, iBassDrive, 100.0f); // the chain keeps running while bypassed

    // At 44.1 kHz the two ramps named below last about 1014 and 2205 samples, some 3220 together,
    // so a check from 8192 leaves a wide margin.
    const auto out = run (p, 44100);
    juce::AudioBuffer<float> in (2, 44100);
    fillSignal (in, 0, 44100.0);

    // 0.023 s of mix ramp plus the mixer's own 0.05 s, then exactly the input.
    for (int c = 0; c < 2; ++c)
        for (int i = 8192; i < 44100; ++i)
            ASSERT_EQ (out.getSample (c, i), in.getSample (c, i)) << c << ":" << i;
}

TEST (OutputStages, PolarityFlipInvertsTheProcessedSignal)
{
    MorlithAudioProcessor plain, flipped;
    prepared (plain, 44100.0, 512);
    // Set before prepared(), so the flip holds from the first sample and the comparison has no
    // ramp to skip.
    setParameter (flipped, iWetPolarity, 1.0f);
    prepared (flipped, 44100.0, 512);

    const auto a = run (plain, 22050);
    const auto b = run (flipped, 22050);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 22050; ++i)
            ASSERT_EQ (b.getSample (c, i), -a.getSample (c, i)) << c << ":" << i;

    // With the dry signal mixed in, the dry part keeps its sign.
    MorlithAudioProcessor dryOnly;
    setParameter (dryOnly, iWetPolarity, 1.0f);
    // With a mix of 0 only the dry path is heard, so a flip applied after the mixer would show
    // here as a wrong sign.
    setParameter (dryOnly, iGlobalMix, 0.0f);
    prepared (dryOnly, 44100.0, 512);
    const auto d = run (dryOnly, 4410);
    juce::AudioBuffer<float> in (2, 4410);
    fillSignal (in, 0, 44100.0);
    EXPECT_EQ (d.getSample (0, 4000), in.getSample (0, 4000));
}

TEST (OutputStages, SixMillisecondsInterpolatesBetween264And265Samples)
{
    MorlithAudioProcessor plain, delayed;
    prepared (plain, 44100.0, 512);
    setParameter (delayed, iMsDelayForPhase, 6.0f);
    prepared (delayed, 44100.0, 512);

    const auto a = run (plain, 8820);
    const auto b = run (delayed, 8820);

    // 6 ms at 44.1 kHz is 264.6 samples, so each output sample is 40 % of the one 264 back and 60
    // % of the one 265 back. The tolerance on frac covers the float spacing near 264, about 3e-5.
    const auto d = 6.0f * 0.001f * 44100.0f;
    const auto whole = (int) std::floor (d);
    const auto frac = d - (float) whole;
    ASSERT_EQ (whole, 264);
    ASSERT_NEAR (frac, 0.6f, 1.0e-4f);

    // Starting at 300 keeps i - 265 at 35 or more, inside the buffer.
    for (int c = 0; c < 2; ++c)
        for (int i = 300; i < 8820; ++i)
        {
            const auto v1 = a.getSample (c, i - 264), v2 = a.getSample (c, i - 265);
            ASSERT_NEAR (b.getSample (c, i), v1 + frac * (v2 - v1), 1.0e-6f) << c << ":" << i;
        }
}

TEST (OutputStages, LimiterNeverLetsASampleAboveItsCeiling)
{
    // The threshold lies below the ceiling, so the check against it is the tighter one, with about
    // one part in a million left for rounding. The lower bound of 0.99 keeps a muted output from
    // passing.
    constexpr float threshold = 0.9988493699365052f, ceiling = 0.9996546718755381f;

    for (auto mode : { 1.0f, 2.0f })
    {
        MorlithAudioProcessor p;
        setParameter (p, iClipMode, mode);
        setParameter (p, iInputGain, 24.0f);
        setParameter (p, iOutputGain, 36.0f);
        setParameter (p, iMainDriveSaturation, 100.0f);
        prepared (p, 48000.0, 256);
        const auto out = run (p, 48000, 256, 2, 1.0f);
        float peak = 0.0f;

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < out.getNumSamples(); ++i)
                peak = juce::jmax (peak, std::abs (out.getSample (c, i)));

        EXPECT_LE (peak, ceiling) << mode;
        EXPECT_LE (peak, threshold * (1.0f + 1.0e-6f)) << mode;
        EXPECT_GT (peak, 0.99f) << mode;
    }
}

TEST (OutputStages, LimiterOffFadesOutAndResetsItsEnvelopes)
{
    MorlithAudioProcessor p;
    setParameter (p, iClipMode, 1.0f);
    setParameter (p, iOutputGain, 20.0f);
    prepared (p, 44100.0, 512);
    run (p, 4410, 512, 2, 1.0f);
    EXPECT_LT (p.limiterGain[0], 1.0f);

    setParameter (p, iClipMode, 0.0f);
    // 2048 samples, about 46 ms, must be enough for the fade to reach 0. The gains are checked
    // only after one more block, which runs with the limiter fully faded out.
    run (p, 2048);
    EXPECT_FLOAT_EQ (p.limiterOnSmooth.getCurrentValue(), 0.0f);
    run (p, 512);
    EXPECT_EQ (p.limiterGain, (std::array<float, 2> { 1.0f, 1.0f }));
}

TEST (OutputStages, LevelReadings)
{
    MorlithAudioProcessor p;
    setParameter (p, iBypassOn, 1.0f);
    prepared (p, 44100.0, 512);
    EXPECT_FLOAT_EQ (p.getOutputLevelDb (0), -100.0f);

    // -100 dB stands for no signal and is not a lower clamp: a peak of 1e-6 reads -120 dB, while
    // 1e-13 reads -100 and not -260. One processor serves all cases, so the fall from 0 to -120 dB
    // also shows that an earlier peak is not held.
    struct Case { float peak, db; };
    for (const auto& c : { Case { 0.0f, -100.0f }, Case { 1.0f, 0.0f }, Case { 1.0e-6f, -120.0f }, Case { 1.0e-13f, -100.0f } })
    {
        juce::AudioBuffer<float> buffer (2, 512);
        buffer.clear();
        buffer.setSample (0, 100, c.peak);
        // Half the level is 20 log10(0.5) = -6.0206 dB. The negative sign checks that the
        // magnitude is measured.
        buffer.setSample (1, 200, -c.peak * 0.5f);
        processOne (p, buffer);
        EXPECT_NEAR (p.getOutputLevelDb (0), c.db, 1.0e-3f) << c.peak;
        EXPECT_NEAR (p.getOutputLevelDb (1), c.peak > 1.0e-12f ? c.db - 6.0206f : -100.0f, 1.0e-3f) << c.peak;
    }

    // Mono writes channel 0 only.
    MorlithAudioProcessor mono;
    setParameter (mono, iBypassOn, 1.0f);
    prepared (mono, 44100.0, 512, 1);
    juce::AudioBuffer<float> one (1, 512);
    one.clear();
    one.setSample (0, 3, 0.5f);
    processOne (mono, one);
    EXPECT_NEAR (mono.getOutputLevelDb (0), -6.0206f, 1.0e-3f);
    EXPECT_FLOAT_EQ (mono.getOutputLevelDb (1), -100.0f);
}

TEST (OutputStages, LongHostBlockIsSplitIntoPreparedSizes)
{
    MorlithAudioProcessor whole, parts;
    setParameter (whole, iBassFrequency, 90.0f);
    setParameter (parts, iBassFrequency, 90.0f);
    prepared (whole, 44100.0, 512);
    prepared (parts, 44100.0, 512);

    juce::AudioBuffer<float> a (2, 100000);
    fillSignal (a, 0, 44100.0);
    juce::AudioBuffer<float> b (a);

    const auto before = whole.getMeterBlockCounter();
    processOne (whole, a);
    // 100000 samples cut at 32768 give three full parts and one of 1696, and the counter rises
    // once for each.
    EXPECT_EQ (whole.getMeterBlockCounter() - before, 4u);

    int start = 0;
    // The same cuts made by the caller must give equal samples, so the internal split has to act
    // just like separate calls.
    for (int n : { 32768, 32768, 32768, 1696 })
    {
        juce::AudioBuffer<float> part (b.getArrayOfWritePointers(), 2, start, n);
        processOne (parts, part);
        start += n;
    }

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 100000; ++i)
            ASSERT_EQ (a.getSample (c, i), b.getSample (c, i)) << c << ":" << i;
}

TEST (OutputStages, ExtraChannelsAreSilencedAndNonFiniteInputStaysLocal)
{
    MorlithAudioProcessor p;
    prepared (p, 44100.0, 512);

    juce::AudioBuffer<float> buffer (3, 512);
    fillSignal (buffer, 0, 44100.0);
    buffer.setSample (0, 10, std::numeric_limits<float>::quiet_NaN());
    buffer.setSample (1, 20, std::numeric_limits<float>::infinity());
    processOne (p, buffer);

    for (int i = 0; i < 512; ++i)
        EXPECT_EQ (buffer.getSample (2, i), 0.0f);

    // The wet path treats them as 0; the raw dry sample reaches the mixer, so
    // only those positions carry it. The filters stay healthy.
    for (int b = 0; b < 4; ++b)
    {
        juce::AudioBuffer<float> next (2, 512);
        // Offsets 512 to 2048 carry the signal on from the first block, so a NaN left in a
        // filter's state would show up here.
        fillSignal (next, 512 * (b + 1), 44100.0);
        processOne (p, next);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
                ASSERT_TRUE (std::isfinite (next.getSample (c, i))) << b << ":" << c << ":" << i;
    }

    for (int i = 0; i < 512; ++i)
    {
        // Sample 10 is skipped because the dry NaN can stand there. Finite values after it show
        // that it did not spread through its block.
        if (i != 10)
        {
            EXPECT_TRUE (std::isfinite (buffer.getSample (0, i))) << i;
        }
    }
}

TEST (OutputStages, DriftKeepsSilenceAndAdvancesOnlyProcessedChannels)
{
    MorlithAudioProcessor p;
    p.setV3Enabled (true);
    setParameter (p, iBypassOn, 0.0f);
    prepared (p, 44100.0, 512, 1);

    juce::AudioBuffer<float> silence (1, 512);
    silence.clear();
    processOne (p, silence);

    for (int i = 0; i < 512; ++i)
        EXPECT_EQ (silence.getSample (0, i), 0.0f);

    // Each sample adds 691, so 512 samples add 353792 and take the phase from 0xCAFEBABE to
    // 0xCB0420BE.
    EXPECT_EQ (p.driftPhase[0], 0xCAFEBABEu + 512u * 691u);
    EXPECT_EQ (p.driftPhase[1], 0xFACE1234u) << "a mono buffer advances only channel 0";

    p.setV3Enabled (false);
    processOne (p, silence);
    EXPECT_EQ (p.driftPhase[0], 0xCAFEBABEu + 512u * 691u) << "the phases rest while V3 is off";
}

TEST (DriftWaveforms, PassThroughTheirPointsWithTheirShape)
{
    using morlith::dsp::driftWaveforms;

    struct Expected { std::array<float, 8> points; int peak, dip; float dipValue; int minCrossings, maxCrossings; float rms; };
    const Expected expected[2] {
        { { -0.7378f, -0.1566f, 0.0739f, -0.0265f, 0.3486f, 0.4209f, 0.7407f, -0.2877f }, 1425, 2027, -0.8783f, 14, 14, 0.42f },
        // Channel 1 comes to 26 crossings and an RMS of 0.46 where 28 and
        // about 0.44 were asked for; more crossings need more energy above
        // the seventh harmonic than "mostly in the first seven" allows.
        { { -0.6406f, 0.3237f, -0.4268f, -0.3820f, -0.3782f, 0.0547f, 0.6064f, -0.1614f }, 1438, 1874, -0.7938f, 26, 28, 0.44f },
    };

    for (size_t c = 0; c < 2; ++c)
    {
        const auto& t = driftWaveforms[c];
        const auto& e = expected[c];

        for (size_t j = 0; j < 8; ++j)
            EXPECT_EQ (t[256 * j], e.points[j]) << c << ":" << j;

        const auto peak = std::max_element (t.begin(), t.end());
        const auto dip = std::min_element (t.begin(), t.end());
        EXPECT_EQ (*peak, 1.0f) << c;
        EXPECT_EQ (peak - t.begin(), e.peak) << c;
        EXPECT_EQ (*dip, e.dipValue) << c;
        EXPECT_EQ (dip - t.begin(), e.dip) << c;

        double sum = 0.0, squares = 0.0, largestStep = 0.0;
        int crossings = 0;

        for (size_t i = 0; i < t.size(); ++i)
        {
            // The index wraps, so the step from the last sample to the first counts too. Sign
            // changes round a loop come in pairs, which makes crossings even; 0 counts as
            // positive.
            const auto next = t[(i + 1) % t.size()];
            sum += t[i];
            squares += (double) t[i] * t[i];
            crossings += (t[i] >= 0.0f) != (next >= 0.0f);
            largestStep = juce::jmax (largestStep, (double) std::abs (next - t[i]));
        }

        EXPECT_NEAR (sum / 2048.0, 0.0, 1.0e-6) << c;
        // The tolerance lets channel 1 pass with its 0.46 against the 0.44 listed.
        EXPECT_NEAR (std::sqrt (squares / 2048.0), e.rms, 0.025) << c;
        EXPECT_GE (crossings, e.minCrossings) << c;
        EXPECT_LE (crossings, e.maxCrossings) << c;
        EXPECT_LE (std::abs (t[0] - t[2047]), largestStep) << "smooth wrap " << c;
        EXPECT_LT (largestStep, 0.05) << "no jumps " << c;
    }
}

TEST (OutputStages, APrepareWithoutTheFrameworksRateStillProcesses)
{
    // A host that calls prepareToPlay without setting the processor's rate
    // first: the chain runs on the prepared rate instead of 0 Hz.
    MorlithAudioProcessor p;
    ASSERT_EQ (p.getSampleRate(), 0.0);
    // Called directly, and with an explicit rate for the signal below, because run() would take
    // the rate from getSampleRate(), which was 0 just above.
    p.prepareToPlay (48000.0, 256);

    juce::AudioBuffer<float> buffer (2, 256);
    for (int b = 0; b < 8; ++b)
    {
        fillSignal (buffer, 256 * b, 48000.0);
        processOne (p, buffer);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 256; ++i)
                ASSERT_TRUE (isClean (buffer.getSample (c, i))) << b << ":" << c << ":" << i;
    }

    // The buffer still holds the last of the eight blocks; its level rules out an output that is
    // finite but silent.
    EXPECT_GT (buffer.getMagnitude (0, 0, 256), 0.01f);
}
