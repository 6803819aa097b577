/*
 * Runs each audio block through the signal chain and then the output stages, on the audio thread.
 * processChain first moves the smoother targets, keeps the dry signal and applies the input gain;
 * a ChainBlock then takes a snapshot of the smoothers and decides which values ramp. That snapshot
 * feeds either the stereo kernel, in chunks, or the per-sample stages, and both use the same gains
 * and activity threshold. The targets must be set before the snapshot, because a smoother only
 * counts as ramping once its new target is known. Filter states carry over from block to block.
 */
#include "PluginProcessor.h"
#include "StereoChain.h"

#include <cmath>

using namespace morlith::dsp;
namespace stereo = morlith::dsp::stereo;

namespace
{
/** One smoother as the sample loop sees it: stepped only while it ramps,
    otherwise holding its block-start value. */
struct Track
{
    // Must run once per sample, as each call moves the shared smoother on. A ramp that ends inside
    // the block needs no special case: the smoother then keeps returning its target.
    void step() noexcept
    {
        if (ramps)
            value = smoother->getNextValue();
    }

    MorlithAudioProcessor::Smoother* smoother = nullptr;
    bool ramps = false;
    float value = 0.0f;
};

/** Scales every processed channel by a gain that moves linearly from a to b over the block. */
void applyBlockRamp (juce::AudioBuffer<float>& buffer, int numChannels, float a, float b) noexcept
{
    const auto numSamples = buffer.getNumSamples();

    for (int c = 0; c < numChannels; ++c)
    {
        auto* data = buffer.getWritePointer (c);

        // Exact comparison is enough here, since a settled smoother returns the very same value
        // before and after a skip.
        if (a == b)
        {
            juce::FloatVectorOperations::multiply (data, a, numSamples);
            continue;
        }

        const auto difference = b - a;

        // The last sample stops one step short of b, which is where the next block begins. With a
        // = 1, b = 2 and 4 samples the gains are 1, 1.25, 1.5 and 1.75.
        for (int i = 0; i < numSamples; ++i)
            data[i] *= a + (float) i * difference / (float) numSamples;
    }
}

// The factors multiply, so a zero frequency weight silences grit at any setting. The exponent
// bends the control slightly: a grit of 0.5 counts as about 0.467, while 0 and 1 stay put.
float gritWeightFor (float grit, float tuningMixScale, float lowFrequency, float limit) noexcept
{
    return gritFrequencyWeight (lowFrequency, limit, 240.0f) * std::pow (clampTo (grit, 0.0f, 1.0f), 1.1f)
           * (tuningScaleRange.clamp (tuningMixScale) * 1.1f);
}

/** The chain's 16 filter pairs in the stereo kernel's order (StageOffset). */
stereo::ChainFilters chainFiltersOf (MorlithAudioProcessor& p) noexcept
{
    // clang-format off
    return { &p.lowDriveBand[0], &p.lowDriveBand[1], &p.lowDriveBand[2], &p.lowDriveBand[3], &p.lowDriveBand[4],
             &p.highBand[0], &p.highBand[1], &p.highBand[2], &p.highBand[3], &p.highBand[4],
             &p.resoFilters[0], &p.resoFilters[1],
             &p.gritFilters[0], &p.gritFilters[1], &p.gritFilters[2], &p.gritFilters[3] };
    // clang-format on
}
} // namespace

void MorlithAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // Decaying filter states can sink into denormal numbers, which are very slow on some
    // processors; they are flushed to zero until this returns.
    const juce::ScopedNoDenormals noDenormals;

    const auto numSamples = buffer.getNumSamples();
    const auto totalChannels = buffer.getNumChannels();

    // Before the first prepare the limit is 0 and the buffer is left as it came. A limit below 1
    // would also keep the splitting loop below from ever advancing.
    if (preparedBlockLimit < 1 || numSamples <= 0 || totalChannels <= 0)
        return;

    // Filter and limiter state exists for two channels only, so further channels are silenced
    // instead of passing through unprocessed.
    for (int c = 2; c < totalChannels; ++c)
        buffer.clear (c, 0, numSamples);

    const auto numChannels = juce::jmin (totalChannels, 2);

    if (numSamples > preparedBlockLimit)
    {
        // Sub-blocks refer to the host's memory; the channels from 2 on are
        // already silent, so the sub-blocks carry only the processed two.
        for (int start = 0; start < numSamples;)
        {
            // With a limit of 512, a block of 1200 samples runs as 512, 512 and 176. No part
            // exceeds the limit, so the recursion goes one level deep.
            const auto length = juce::jmin (numSamples - start, preparedBlockLimit);
            juce::AudioBuffer<float> part (buffer.getArrayOfWritePointers(), numChannels, start, length);
            processBlock (part, midi);
            start += length;
        }

        return;
    }

    const auto driftOn = v3Enabled.load (std::memory_order_relaxed);

    // The order is audible: the limiter sees only the wet signal, the dry signal joins after it,
    // and the levels are taken from the final mix.
    processChain (buffer, numChannels);
    applyLimiter (buffer, numChannels);

    if (driftOn)
        applyDrift (buffer, numChannels);

    applyDelayAndPolarity (buffer, numChannels);
    applyDryWetMix (buffer, numChannels);
    publishLevels (buffer, numChannels);
}

/** One block of the chain as its samples see it: which values ramp, the
    values and gains at the block's start, and each sample's values and gains
    while values ramp. Lives on the audio thread's stack for one block. */
struct MorlithAudioProcessor::ChainBlock
{
    ChainBlock (MorlithAudioProcessor& processor, float sampleRate, int numSamples) noexcept;

    /** The gains of the current values. */
    void computeGains() noexcept;
    /** Sample i of a block in which values ramp: the ramps' next values, the
        gains from them, and the coefficients every 16 samples. */
    void advanceSample (int i) noexcept;
    /** The current gains in the stereo kernel's order (GainField). */
    stereo::GainRow gainRow() const noexcept;
    stereo::ChainFlags flags() const noexcept;
    /** The values that ramped were stepped; the ones that did not are moved
        to the end of the block. */
    void finish (int numSamples) noexcept;

    MorlithAudioProcessor& p;
    const float fs;
    const bool resoPostDrive;
    /** The tuning smoothers run per sample only while grit can be heard. */
    const bool tuningNeeded;
    // Indexed by ChainValue and filled from the smootherTable row of the same index, so the enum
    // and the first rows of the table must change together.
    std::array<Track, numChainValues> tracks;
    bool filterRamps = false, anyRamp = false;

    // The block-start value until advanceSample steps the track, and the current sample's value
    // from then on.
    float v (ChainValue i) const noexcept { return tracks[(size_t) i].value; }
    bool ramps (ChainValue i) const noexcept { return tracks[(size_t) i].ramps; }

    // The gains from the block-start values.
    float preGainBlock = 1.0f, postGainBlock = 1.0f, trimGainBlock = 1.0f, lowDriveGainBlock = 1.0f,
          lowMakeupGainBlock = 1.0f, gritDriveGainBlock = 1.0f, gritWeightBlock = 0.0f, highDriveGainBlock = 1.0f,
          highMakeupGainBlock = 1.0f;
    bool lowDriveGainRamps = false, lowMakeupGainRamps = false, gritDriveRamps = false, gritWeightRamps = false,
         highDriveGainRamps = false, highMakeupGainRamps = false;

    // The current sample's gains.
    SampleGains g {};
    float preGain = 1.0f, postGain = 1.0f;

    // Reads the tracks, not the smoothers. While grit is quiet the tuning values are therefore the
    // block-start ones, although their smoothers have already been skipped ahead.
    void updateCoefficients() noexcept
    {
        p.updateCoefficients (fs, v (vLowFrequency), v (vLowDriveDb), v (vResoQ), v (vResoPeakDb), v (vHighFrequency),
                              v (vHighQ), v (vHighDriveDb), v (vTuningLimit), v (vTuningHpRatio), v (vTuningLpRatio));
    }
};

// Grit counts as audible when it is moving or when either its present value or its target exceeds
// the threshold. Testing the present value alone would miss a fade-in that starts from zero.
MorlithAudioProcessor::ChainBlock::ChainBlock (MorlithAudioProcessor& processor, float sampleRate,
                                               int numSamples) noexcept
    : p (processor)
    , fs (sampleRate)
    , resoPostDrive (p.bassResoPostDrive.load (std::memory_order_relaxed))
    , tuningNeeded (p.gritSmooth.isSmoothing() || p.gritSmooth.getCurrentValue() > activityThreshold
                    || p.gritSmooth.getTargetValue() > activityThreshold)
{
    for (size_t i = 0; i < tracks.size(); ++i)
    {
        const auto& row = smootherTable[i];
        auto& smoother = p.*row.member;
        const auto smoothing = smoother.isSmoothing();
        // With grit at zero and the tuning drive moving, the smoother is smoothing but the track
        // doesn't ramp, so it holds its block-start value.
        tracks[i] = { &smoother, smoothing && (tuningNeeded || ! row.gritGated), smoother.getCurrentValue() };
        // Uses `smoothing`, not the track's own flag, so that a gated tuning value still counts
        // when it shapes a filter.
        filterRamps = filterRamps || (row.shapesCoefficients && smoothing);
        anyRamp = anyRamp || tracks[i].ramps;
    }

    // A tuning value that shapes the coefficients ramps them even while grit
    // is quiet and the value itself is not stepped.
    anyRamp = anyRamp || filterRamps;

    // Time has to pass for the gated smoothers too; otherwise a tuning change made in silence
    // would start its ramp only when grit returns. This comes after the loop above, which has
    // already copied their block-start values.
    if (! tuningNeeded)
        for (const auto& row : smootherTable)
            if (row.gritGated)
                (p.*row.member).skip (numSamples);

    preGainBlock = p.preGainCache.get (v (vPre), decibelsToGain);
    postGainBlock = p.postGainCache.get (v (vPost), decibelsToGain);
    trimGainBlock = p.resoTrimGainCache.get (v (vResoTrimDb), decibelsToGain);

    // A band below the threshold leaves its block gains at 1 and spares the dB conversion. The
    // ramp flags below must allow for that placeholder.
    if (v (vLowMix) > activityThreshold)
    {
        lowDriveGainBlock = p.lowDriveGainCache.get (v (vLowDriveDb), decibelsToGain);
        lowMakeupGainBlock = p.lowMakeupGainCache.get (v (vLowMakeupDb), decibelsToGain);
    }

    if (v (vGrit) > activityThreshold)
    {
        gritDriveGainBlock = p.gritDriveGainCache.get (gritDriveCurveDb (v (vGrit), v (vTuningDrive)), decibelsToGain);
        gritWeightBlock = gritWeightFor (v (vGrit), v (vTuningMix), v (vLowFrequency), v (vTuningLimit));
    }

    if (v (vHighMix) > activityThreshold)
    {
        highDriveGainBlock = p.highDriveGainCache.get (v (vHighDriveDb), decibelsToGain);
        highMakeupGainBlock = p.highMakeupGainCache.get (v (vHighMakeupDb), decibelsToGain);
    }

    // When filter inputs do ramp, the first advanceSample call makes this update instead, because
    // sample 0 is a multiple of the interval.
    if (! filterRamps)
        updateCoefficients();

    // The mix is included because a band that fades in from silence has only the placeholder gain
    // of 1. With the drive settled at 12 dB and the mix leaving 0, the right gain is about 3.98,
    // so it must be computed per sample.
    lowDriveGainRamps = ramps (vLowDriveDb) || ramps (vLowMix);
    lowMakeupGainRamps = ramps (vLowMakeupDb) || ramps (vLowMix);
    gritDriveRamps = ramps (vGrit) || ramps (vTuningDrive);
    gritWeightRamps = ramps (vGrit) || ramps (vTuningMix) || ramps (vLowFrequency) || ramps (vTuningLimit);
    highDriveGainRamps = ramps (vHighDriveDb) || ramps (vHighMix);
    highMakeupGainRamps = ramps (vHighMakeupDb) || ramps (vHighMix);

    // A block without ramps never calls advanceSample, so these have to be valid from the start.
    preGain = preGainBlock;
    postGain = postGainBlock;
}

void MorlithAudioProcessor::ChainBlock::computeGains() noexcept
{
    g.trafoWeight = v (vTrafo);
    g.resoTrimGain = ramps (vResoTrimDb) ? decibelsToGain (v (vResoTrimDb)) : trimGainBlock;

    g.lowActive = v (vLowMix) > activityThreshold;
    g.lowMix = v (vLowMix);
    g.lowDriveGain = ! g.lowActive ? 1.0f : (lowDriveGainRamps ? decibelsToGain (v (vLowDriveDb)) : lowDriveGainBlock);
    g.lowMakeupGain =
        ! g.lowActive ? 1.0f : (lowMakeupGainRamps ? decibelsToGain (v (vLowMakeupDb)) : lowMakeupGainBlock);

    // Grit at or below the threshold gets a weight of 0, which is what switches the stage off in
    // both processing paths.
    if (v (vGrit) > activityThreshold)
    {
        g.gritDriveGain =
            gritDriveRamps ? decibelsToGain (gritDriveCurveDb (v (vGrit), v (vTuningDrive))) : gritDriveGainBlock;
        g.gritWeight = gritWeightRamps ? gritWeightFor (v (vGrit), v (vTuningMix), v (vLowFrequency), v (vTuningLimit))
                                       : gritWeightBlock;
    }
    else
    {
        g.gritDriveGain = 1.0f;
        g.gritWeight = 0.0f;
    }

    g.gritBias = v (vTuningBias);

    g.highActive = v (vHighMix) > activityThreshold;
    g.highMix = v (vHighMix);
    g.highDriveGain =
        ! g.highActive ? 1.0f : (highDriveGainRamps ? decibelsToGain (v (vHighDriveDb)) : highDriveGainBlock);
    g.highMakeupGain =
        ! g.highActive ? 1.0f : (highMakeupGainRamps ? decibelsToGain (v (vHighMakeupDb)) : highMakeupGainBlock);
}

// Call once for each sample, in rising order. The tracks step first, so the coefficients and gains
// that follow belong to the same moment.
void MorlithAudioProcessor::ChainBlock::advanceSample (int i) noexcept
{
    for (auto& track : tracks)
        track.step();

    preGain = ramps (vPre) ? decibelsToGain (v (vPre)) : preGainBlock;
    postGain = ramps (vPost) ? decibelsToGain (v (vPost)) : postGainBlock;

    // The index counts from the start of the block, which gives updates at samples 0, 16, 32 and
    // so on; the kernel's chunks start on these same samples.
    if (filterRamps && i % coefficientUpdateInterval == 0)
        updateCoefficients();

    computeGains();
}

// The trim is folded into the last field, so the kernel applies the same output scale that
// runChainPerSample computes for itself.
stereo::GainRow MorlithAudioProcessor::ChainBlock::gainRow() const noexcept
{
    // In the order of GainField.
    return { preGain, g.trafoWeight, g.gritDriveGain, g.gritBias, g.gritWeight, g.resoTrimGain, g.lowDriveGain,
             g.lowMakeupGain, g.lowMix, g.highDriveGain, g.highMakeupGain, g.highMix, postGain * postTrim };
}

stereo::ChainFlags MorlithAudioProcessor::ChainBlock::flags() const noexcept
{
    return { g.trafoWeight > activityThreshold, g.gritWeight > activityThreshold, g.lowActive, g.highActive };
}

void MorlithAudioProcessor::ChainBlock::finish (int numSamples) noexcept
{
    if (! ramps (vTrafo))
        p.trafoSmooth.skip (numSamples);
}

//==============================================================================
void MorlithAudioProcessor::processChain (juce::AudioBuffer<float>& buffer, int numChannels) noexcept
{
    const auto rate = getSampleRate() > 0.0 ? getSampleRate() : preparedSampleRate;
    const auto fs = (float) rate;

    setBlockTargets (fs);
    captureDryAndApplyInputGain (buffer, numChannels);

    ChainBlock block (*this, fs, buffer.getNumSamples());

    if (stereo::chainKernelAvailable)
        runChainKernel (block, buffer, numChannels);
    else
        runChainPerSample (block, buffer, numChannels);

    block.finish (buffer.getNumSamples());
    applyOutputGain (buffer, numChannels);
}

void MorlithAudioProcessor::setBlockTargets (float fs) noexcept
{
    const auto t = computeSmootherTargets (fs, true);

    // Setting an unchanged target doesn't restart a ramp, so this can run for every block. The row
    // without a target is the limiter release, handled below.
    for (const auto& row : smootherTable)
        if (row.target != nullptr)
            (this->*row.member).setTargetValue (t.*row.target);

    // The coefficient depends only on the mode and the sample rate. From the initial stored rate
    // of 0, any real rate passes the half-hertz test.
    if (t.limiterMode != lastLimiterMode || std::abs (fs - lastReleaseSampleRate) > 0.5f)
    {
        limiterRelease = limiterReleaseCoefficient (t.limiterMode, fs);
        limiterReleaseSmooth.setTargetValue (limiterRelease);
        lastLimiterMode = t.limiterMode;
        lastReleaseSampleRate = fs;
    }
}

void MorlithAudioProcessor::captureDryAndApplyInputGain (juce::AudioBuffer<float>& buffer, int numChannels) noexcept
{
    const auto numSamples = buffer.getNumSamples();
    // The mixer takes its copy before the input gain is applied, so the dry part of the mix stays
    // at the host's level.
    dryWetMixer.pushDrySamples (juce::dsp::AudioBlock<const float> (buffer.getArrayOfReadPointers(),
                                                                    (size_t) numChannels, (size_t) numSamples));
    // The start gain must be read before the skip, which moves the smoother to the end of the
    // block and returns the gain there.
    const auto a = inputGainSmooth.getCurrentValue();
    const auto b = inputGainSmooth.skip (numSamples);
    applyBlockRamp (buffer, numChannels, a, b);
}

void MorlithAudioProcessor::runChainKernel (ChainBlock& block, juce::AudioBuffer<float>& buffer,
                                            int numChannels) noexcept
{
    // Both channels run side by side in one register; the filter states are
    // held for the block and go back to the filters after it.
    static_assert (chainChunk == stereo::chunkLength && chainGainFields == stereo::numGainFields);
    const auto numSamples = buffer.getNumSamples();
    const auto filters = chainFiltersOf (*this);
    const auto stereoBuffer = numChannels > 1;
    auto* const left = buffer.getWritePointer (0);
    auto* const right = stereoBuffer ? buffer.getWritePointer (1) : nullptr;
    // Mono has no right channel; the null pointer is passed on as it is, because adding an offset
    // to it would be undefined.
    auto rightAt = [right] (int start) { return right != nullptr ? right + start : nullptr; };
    auto* const mainScratch = chainMain.data();
    auto* const bandScratch = chainBand.data();
    stereo::Chain chain;
    // From here until the store at the end, the current filter states are in `chain` and those in
    // the filter objects are out of date.
    chain.load (filters);

    if (! block.anyRamp)
    {
        // Nothing moves during the block: every gain and coefficient is the
        // same for all its samples.
        block.computeGains();
        const auto gains = block.gainRow();

        for (int start = 0; start < numSamples; start += chainChunk)
            chain.process (left + start, rightAt (start), juce::jmin (chainChunk, numSamples - start), gains,
                           block.flags(), block.resoPostDrive, mainScratch, bandScratch);
    }
    else
    {
        // Ramps: chunks that start where the coefficients may change, with
        // every sample's gains worked out first.
        const auto chunk = block.filterRamps ? coefficientUpdateInterval : chainChunk;
        // Laid out field by field: field f of sample s is at f * 256 + s, so field 2 of sample 5
        // is entry 517. The stride stays 256 even when a chunk has only 16 samples.
        auto* rows = chainGains.data();

        for (int start = 0; start < numSamples; start += chunk)
        {
            const auto n = juce::jmin (chunk, numSamples - start);
            stereo::ChainFlags first {};
            bool sameFlags = true;

            // All gains of a chunk are computed before any of its audio. That works because only
            // the chunk's first sample can update the coefficients; a longer chunk would be
            // filtered with those of its last update.
            for (int s = 0; s < n; ++s)
            {
                block.advanceSample (start + s);
                const auto gains = block.gainRow();

                for (int f = 0; f < stereo::numGainFields; ++f)
                    rows[f * chainChunk + s] = gains[(size_t) f];

                const auto flags = block.flags();
                // Sample 0 has nothing to compare with, since `first` is only filled on the next
                // line.
                sameFlags = sameFlags && (s == 0 || flags == first);
                first = s == 0 ? flags : first;
            }

            if (sameFlags)
            {
                chain.process (left + start, rightAt (start), n, rows, first, block.resoPostDrive, mainScratch,
                               bandScratch);
                continue;
            }

            // A stage switches on or off inside the chunk: one sample at a time.
            for (int s = 0; s < n; ++s)
            {
                // The flags are worked out again from the stored gains, because the block itself
                // has already moved on to the chunk's last sample.
                const auto at = [rows, s] (int f) { return rows[f * chainChunk + s]; };
                const stereo::ChainFlags flags { at (stereo::gTrafo) > activityThreshold,
                                                 at (stereo::gGritWeight) > activityThreshold,
                                                 at (stereo::gLowMix) > activityThreshold,
                                                 at (stereo::gHighMix) > activityThreshold };
                chain.process (left + start + s, rightAt (start + s), 1, rows + s, flags, block.resoPostDrive,
                               mainScratch, bandScratch);
            }
        }
    }

    // Hands the states back so that the next block continues the same filter tails; without this a
    // block would resume from old states and could click.
    chain.store (filters, stereoBuffer);
}

void MorlithAudioProcessor::runChainPerSample (ChainBlock& block, juce::AudioBuffer<float>& buffer,
                                               int numChannels) noexcept
{
    auto* const* channels = buffer.getArrayOfWritePointers();
    // A reference, so each advanceSample or computeGains call in the loop shows through to the
    // stages.
    const auto& g = block.g;

    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        if (block.anyRamp)
            block.advanceSample (i);
        else
            block.computeGains();

        const auto outputScale = block.postGain * postTrim;

        // The gains are settled before this loop, so both channels share them and the smoothers
        // step once per sample, not once per channel.
        for (size_t c = 0; c < (size_t) numChannels; ++c)
        {
            auto x = channels[c][i];

            // One NaN or infinity would lodge in the recursive filters and spoil every later
            // sample, so it is replaced before the first stage.
            if (! std::isfinite (x))
                x = 0.0f;

            x = applyTrafo (x * block.preGain, g.trafoWeight);
            // Grit runs in parallel: it is fed from x and added to it, and the low section then
            // processes the sum.
            auto y = x + processGritBand (c, x, g);
            y = processLowSection (c, y, g, block.resoPostDrive);
            y = processHighBand (c, y, g);
            channels[c][i] = y * outputScale;
        }
    }
}

void MorlithAudioProcessor::applyOutputGain (juce::AudioBuffer<float>& buffer, int numChannels) noexcept
{
    // This gain comes ahead of the limiter, so raising it pushes the signal harder into the
    // limiter.
    const auto a = outputGainSmooth.getCurrentValue();
    const auto b = outputGainSmooth.skip (buffer.getNumSamples());
    applyBlockRamp (buffer, numChannels, a, b);
}

//==============================================================================
float MorlithAudioProcessor::applyTrafo (float x, float weight) noexcept
{
    // Written as a negated test so that a NaN weight also takes the bypass.
    if (! (weight > activityThreshold))
        return x;

    // A crossfade between the plain and the shaped signal: a weight of 0.25 keeps three quarters
    // of x and adds a quarter of the tanh output.
    return x + weight * (morlith::dsp::tanh (x * trafoDrive) * trafoDriveInv - x);
}

float MorlithAudioProcessor::processGritBand (size_t c, float x, const SampleGains& g) noexcept
{
    // Returns 0 and not x, because the caller adds the result to the signal.
    if (! (g.gritWeight > activityThreshold))
        return 0.0f;

    const auto d = gritFilters[0][c].processSample (x) * g.gritDriveGain;
    // The squared term has the same sign for both halves of the wave and makes the clipping
    // uneven. With a bias of 0.18, inputs of 1 and -1 reach the tanh as 1.18 and -0.82. The three
    // filters after it also shape the harmonics this creates.
    auto s = morlith::dsp::tanh (d + g.gritBias * d * d);
    s = gritFilters[1][c].processSample (s);
    s = gritFilters[2][c].processSample (s);
    s = gritFilters[3][c].processSample (s);
    return s * g.gritWeight;
}

float MorlithAudioProcessor::processLowSection (size_t c, float y, const SampleGains& g, bool resoPostDrive) noexcept
{
    // In this order the resonance also filters what the drive band has added; in the other order
    // the band is driven by the resonant signal.
    if (resoPostDrive)
        return processResonance (c, processLowDriveBand (c, y, g), g);

    return processLowDriveBand (c, processResonance (c, y, g), g);
}

float MorlithAudioProcessor::processResonance (size_t c, float y, const SampleGains& g) noexcept
{
    // Unlike the drive bands this has no activity test, so its filters process every sample and
    // their states stay current.
    return resoFilters[1][c].processSample (resoFilters[0][c].processSample (y)) * g.resoTrimGain;
}

namespace
{
/** One drive band on one channel: its five stages with the drive gain after
    the first, then the band's soft-clipped output added to the signal. */
template <typename Band>
float addDriveBand (Band& band, size_t c, float y, float driveGain, float makeupGain, float mix) noexcept
{
    auto b = band[0][c].processSample (y * bandInputScale);
    b = band[1][c].processSample (b * driveGain);
    b = band[2][c].processSample (b);
    b = band[3][c].processSample (b);
    b = band[4][c].processSample (b);
    // The tanh keeps the band within -1 to 1, so it adds at most bandOutputScale times makeup and
    // mix, while y itself passes unclipped.
    return y + morlith::dsp::tanh (b) * bandOutputScale * makeupGain * mix;
}
} // namespace

float MorlithAudioProcessor::processLowDriveBand (size_t c, float y, const SampleGains& g) noexcept
{
    // The band's filters don't run while it is inactive; their states stand still and are picked
    // up again when the mix rises.
    if (! g.lowActive)
        return y;

    return addDriveBand (lowDriveBand, c, y, g.lowDriveGain, g.lowMakeupGain, g.lowMix);
}

float MorlithAudioProcessor::processHighBand (size_t c, float y, const SampleGains& g) noexcept
{
    // The flag comes from the high mix alone, so this band can be off while the low one runs.
    if (! g.highActive)
        return y;

    return addDriveBand (highBand, c, y, g.highDriveGain, g.highMakeupGain, g.highMix);
}
