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
    Track (MorlithAudioProcessor::Smoother& s, bool stepped) noexcept
        : smoother (s), ramps (stepped), value (s.getCurrentValue()) {}

    void step() noexcept
    {
        if (ramps)
            value = smoother.getNextValue();
    }

    MorlithAudioProcessor::Smoother& smoother;
    const bool ramps;
    float value;
};

/** Scales every processed channel by a gain that moves linearly from a to b over the block. */
void applyBlockRamp (juce::AudioBuffer<float>& buffer, int numChannels, float a, float b) noexcept
{
    const auto numSamples = buffer.getNumSamples();

    for (int c = 0; c < numChannels; ++c)
    {
        auto* data = buffer.getWritePointer (c);

        if (a == b)
        {
            juce::FloatVectorOperations::multiply (data, a, numSamples);
            continue;
        }

        const auto difference = b - a;

        for (int i = 0; i < numSamples; ++i)
            data[i] *= a + (float) i * difference / (float) numSamples;
    }
}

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
    const juce::ScopedNoDenormals noDenormals;

    const auto numSamples = buffer.getNumSamples();
    const auto totalChannels = buffer.getNumChannels();

    if (preparedBlockLimit < 1 || numSamples <= 0 || totalChannels <= 0)
        return;

    for (int c = 2; c < totalChannels; ++c)
        buffer.clear (c, 0, numSamples);

    const auto numChannels = juce::jmin (totalChannels, 2);

    if (numSamples > preparedBlockLimit)
    {
        // Sub-blocks refer to the host's memory; the channels from 2 on are
        // already silent, so the sub-blocks carry only the processed two.
        for (int start = 0; start < numSamples;)
        {
            const auto length = juce::jmin (numSamples - start, preparedBlockLimit);
            juce::AudioBuffer<float> part (buffer.getArrayOfWritePointers(), numChannels, start, length);
            processBlock (part, midi);
            start += length;
        }

        return;
    }

    const auto driftOn = v3Enabled.load (std::memory_order_relaxed);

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
    Track pre, post, lowFrequency, resoQ, resoPeakDb, resoTrimDb, lowDriveDb, lowMakeupDb, lowMix, grit;
    Track tDrive, tMix, tLimit, tHp, tLp, tBias, highFrequency, highQ, highDriveDb, highMakeupDb, highMix, trafo;
    bool filterRamps = false, anyRamp = false;

    // The gains from the block-start values.
    float preGainBlock = 1.0f, postGainBlock = 1.0f, trimGainBlock = 1.0f, lowDriveGainBlock = 1.0f,
          lowMakeupGainBlock = 1.0f, gritDriveGainBlock = 1.0f, gritWeightBlock = 0.0f, highDriveGainBlock = 1.0f,
          highMakeupGainBlock = 1.0f;
    bool lowDriveGainRamps = false, lowMakeupGainRamps = false, gritDriveRamps = false, gritWeightRamps = false,
         highDriveGainRamps = false, highMakeupGainRamps = false;

    // The current sample's gains.
    SampleGains g {};
    float preGain = 1.0f, postGain = 1.0f;

    void updateCoefficients() noexcept
    {
        p.updateCoefficients (fs, lowFrequency.value, lowDriveDb.value, resoQ.value, resoPeakDb.value,
                              highFrequency.value, highQ.value, highDriveDb.value, tLimit.value, tHp.value, tLp.value);
    }
};

MorlithAudioProcessor::ChainBlock::ChainBlock (MorlithAudioProcessor& processor, float sampleRate, int numSamples) noexcept
    : p (processor),
      fs (sampleRate),
      resoPostDrive (p.bassResoPostDrive.load (std::memory_order_relaxed)),
      tuningNeeded (p.gritSmooth.isSmoothing() || p.gritSmooth.getCurrentValue() > activityThreshold
                    || p.gritSmooth.getTargetValue() > activityThreshold),
      pre (p.preGainDbSmooth, p.preGainDbSmooth.isSmoothing()),
      post (p.postGainDbSmooth, p.postGainDbSmooth.isSmoothing()),
      lowFrequency (p.lowFrequencySmooth, p.lowFrequencySmooth.isSmoothing()),
      resoQ (p.resoQSmooth, p.resoQSmooth.isSmoothing()),
      resoPeakDb (p.resoPeakDbSmooth, p.resoPeakDbSmooth.isSmoothing()),
      resoTrimDb (p.resoTrimDbSmooth, p.resoTrimDbSmooth.isSmoothing()),
      lowDriveDb (p.lowDriveDbSmooth, p.lowDriveDbSmooth.isSmoothing()),
      lowMakeupDb (p.lowMakeupDbSmooth, p.lowMakeupDbSmooth.isSmoothing()),
      lowMix (p.lowMixSmooth, p.lowMixSmooth.isSmoothing()),
      grit (p.gritSmooth, p.gritSmooth.isSmoothing()),
      tDrive (p.tuningDriveSmooth, tuningNeeded && p.tuningDriveSmooth.isSmoothing()),
      tMix (p.tuningMixSmooth, tuningNeeded && p.tuningMixSmooth.isSmoothing()),
      tLimit (p.tuningLimitSmooth, tuningNeeded && p.tuningLimitSmooth.isSmoothing()),
      tHp (p.tuningHpRatioSmooth, tuningNeeded && p.tuningHpRatioSmooth.isSmoothing()),
      tLp (p.tuningLpRatioSmooth, tuningNeeded && p.tuningLpRatioSmooth.isSmoothing()),
      tBias (p.tuningBiasSmooth, tuningNeeded && p.tuningBiasSmooth.isSmoothing()),
      highFrequency (p.highFrequencySmooth, p.highFrequencySmooth.isSmoothing()),
      highQ (p.highQSmooth, p.highQSmooth.isSmoothing()),
      highDriveDb (p.highDriveDbSmooth, p.highDriveDbSmooth.isSmoothing()),
      highMakeupDb (p.highMakeupDbSmooth, p.highMakeupDbSmooth.isSmoothing()),
      highMix (p.highMixSmooth, p.highMixSmooth.isSmoothing()),
      trafo (p.trafoSmooth, p.trafoSmooth.isSmoothing())
{
    filterRamps = p.lowFrequencySmooth.isSmoothing() || p.lowDriveDbSmooth.isSmoothing()
               || p.resoQSmooth.isSmoothing() || p.resoPeakDbSmooth.isSmoothing()
               || p.highFrequencySmooth.isSmoothing() || p.highQSmooth.isSmoothing()
               || p.highDriveDbSmooth.isSmoothing() || p.tuningLimitSmooth.isSmoothing()
               || p.tuningHpRatioSmooth.isSmoothing() || p.tuningLpRatioSmooth.isSmoothing();

    if (! tuningNeeded)
        for (auto* s : { &p.tuningDriveSmooth, &p.tuningMixSmooth, &p.tuningLimitSmooth,
                         &p.tuningHpRatioSmooth, &p.tuningLpRatioSmooth, &p.tuningBiasSmooth })
            s->skip (numSamples);

    anyRamp = filterRamps || pre.ramps || post.ramps || resoTrimDb.ramps || lowMakeupDb.ramps
           || lowMix.ramps || grit.ramps || tDrive.ramps || tMix.ramps || tBias.ramps
           || highMakeupDb.ramps || highMix.ramps || trafo.ramps;

    preGainBlock = p.preGainCache.get (pre.value, decibelsToGain);
    postGainBlock = p.postGainCache.get (post.value, decibelsToGain);
    trimGainBlock = p.resoTrimGainCache.get (resoTrimDb.value, decibelsToGain);

    if (lowMix.value > activityThreshold)
    {
        lowDriveGainBlock = p.lowDriveGainCache.get (lowDriveDb.value, decibelsToGain);
        lowMakeupGainBlock = p.lowMakeupGainCache.get (lowMakeupDb.value, decibelsToGain);
    }

    if (grit.value > activityThreshold)
    {
        gritDriveGainBlock = p.gritDriveGainCache.get (gritDriveCurveDb (grit.value, tDrive.value), decibelsToGain);
        gritWeightBlock = gritWeightFor (grit.value, tMix.value, lowFrequency.value, tLimit.value);
    }

    if (highMix.value > activityThreshold)
    {
        highDriveGainBlock = p.highDriveGainCache.get (highDriveDb.value, decibelsToGain);
        highMakeupGainBlock = p.highMakeupGainCache.get (highMakeupDb.value, decibelsToGain);
    }

    if (! filterRamps)
        updateCoefficients();

    lowDriveGainRamps = lowDriveDb.ramps || lowMix.ramps;
    lowMakeupGainRamps = lowMakeupDb.ramps || lowMix.ramps;
    gritDriveRamps = grit.ramps || tDrive.ramps;
    gritWeightRamps = grit.ramps || tMix.ramps || lowFrequency.ramps || tLimit.ramps;
    highDriveGainRamps = highDriveDb.ramps || highMix.ramps;
    highMakeupGainRamps = highMakeupDb.ramps || highMix.ramps;

    preGain = preGainBlock;
    postGain = postGainBlock;
}

void MorlithAudioProcessor::ChainBlock::computeGains() noexcept
{
    g.trafoWeight = trafo.value;
    g.resoTrimGain = resoTrimDb.ramps ? decibelsToGain (resoTrimDb.value) : trimGainBlock;

    g.lowActive = lowMix.value > activityThreshold;
    g.lowMix = lowMix.value;
    g.lowDriveGain = ! g.lowActive ? 1.0f : (lowDriveGainRamps ? decibelsToGain (lowDriveDb.value) : lowDriveGainBlock);
    g.lowMakeupGain = ! g.lowActive ? 1.0f : (lowMakeupGainRamps ? decibelsToGain (lowMakeupDb.value) : lowMakeupGainBlock);

    if (grit.value > activityThreshold)
    {
        g.gritDriveGain = gritDriveRamps ? decibelsToGain (gritDriveCurveDb (grit.value, tDrive.value)) : gritDriveGainBlock;
        g.gritWeight = gritWeightRamps ? gritWeightFor (grit.value, tMix.value, lowFrequency.value, tLimit.value)
                                       : gritWeightBlock;
    }
    else
    {
        g.gritDriveGain = 1.0f;
        g.gritWeight = 0.0f;
    }

    g.gritBias = tBias.value;

    g.highActive = highMix.value > activityThreshold;
    g.highMix = highMix.value;
    g.highDriveGain = ! g.highActive ? 1.0f : (highDriveGainRamps ? decibelsToGain (highDriveDb.value) : highDriveGainBlock);
    g.highMakeupGain = ! g.highActive ? 1.0f : (highMakeupGainRamps ? decibelsToGain (highMakeupDb.value) : highMakeupGainBlock);
}

void MorlithAudioProcessor::ChainBlock::advanceSample (int i) noexcept
{
    for (auto* track : { &pre, &post, &lowFrequency, &resoQ, &resoPeakDb, &resoTrimDb, &lowDriveDb,
                         &lowMakeupDb, &lowMix, &grit, &tDrive, &tMix, &tLimit, &tHp, &tLp, &tBias,
                         &highFrequency, &highQ, &highDriveDb, &highMakeupDb, &highMix, &trafo })
        track->step();

    preGain = pre.ramps ? decibelsToGain (pre.value) : preGainBlock;
    postGain = post.ramps ? decibelsToGain (post.value) : postGainBlock;

    if (filterRamps && i % coefficientUpdateInterval == 0)
        updateCoefficients();

    computeGains();
}

stereo::GainRow MorlithAudioProcessor::ChainBlock::gainRow() const noexcept
{
    return { preGain, g.trafoWeight, g.gritDriveGain, g.gritBias, g.gritWeight, g.resoTrimGain, g.lowDriveGain,
             g.lowMakeupGain, g.lowMix, g.highDriveGain, g.highMakeupGain, g.highMix, postGain * postTrim };
}

stereo::ChainFlags MorlithAudioProcessor::ChainBlock::flags() const noexcept
{
    return { g.trafoWeight > activityThreshold, g.gritWeight > activityThreshold, g.lowActive, g.highActive };
}

void MorlithAudioProcessor::ChainBlock::finish (int numSamples) noexcept
{
    if (! trafo.ramps)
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

    inputGainSmooth.setTargetValue (t.inputGain);
    outputGainSmooth.setTargetValue (t.outputGain);
    preGainDbSmooth.setTargetValue (t.preDb);
    postGainDbSmooth.setTargetValue (t.postDb);
    lowFrequencySmooth.setTargetValue (t.lowFrequency);
    resoQSmooth.setTargetValue (t.resoQ);
    resoPeakDbSmooth.setTargetValue (t.resoPeakDb);
    resoTrimDbSmooth.setTargetValue (t.resoTrimDb);
    lowDriveDbSmooth.setTargetValue (t.lowDriveDb);
    lowMakeupDbSmooth.setTargetValue (t.lowMakeupDb);
    lowMixSmooth.setTargetValue (t.lowMix);
    gritSmooth.setTargetValue (t.grit);
    tuningDriveSmooth.setTargetValue (t.tuningDrive);
    tuningMixSmooth.setTargetValue (t.tuningMix);
    tuningLimitSmooth.setTargetValue (t.tuningLimit);
    tuningHpRatioSmooth.setTargetValue (t.tuningHpRatio);
    tuningLpRatioSmooth.setTargetValue (t.tuningLpRatio);
    tuningBiasSmooth.setTargetValue (t.tuningBias);
    highFrequencySmooth.setTargetValue (t.highFrequency);
    highQSmooth.setTargetValue (t.highQ);
    highDriveDbSmooth.setTargetValue (t.highDriveDb);
    highMakeupDbSmooth.setTargetValue (t.highMakeupDb);
    highMixSmooth.setTargetValue (t.highMix);
    trafoSmooth.setTargetValue (t.trafo);
    polaritySmooth.setTargetValue (t.polarity);
    delaySamplesSmooth.setTargetValue (t.delaySamples);
    globalMixSmooth.setTargetValue (t.globalMix);
    limiterOnSmooth.setTargetValue (t.limiterOn);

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
    dryWetMixer.pushDrySamples (juce::dsp::AudioBlock<const float> (buffer.getArrayOfReadPointers(),
                                                                    (size_t) numChannels, (size_t) numSamples));
    const auto a = inputGainSmooth.getCurrentValue();
    const auto b = inputGainSmooth.skip (numSamples);
    applyBlockRamp (buffer, numChannels, a, b);
}

void MorlithAudioProcessor::runChainKernel (ChainBlock& block, juce::AudioBuffer<float>& buffer, int numChannels) noexcept
{
    // Both channels run side by side in one register; the filter states are
    // held for the block and go back to the filters after it.
    static_assert (chainChunk == stereo::chunkLength && chainGainFields == stereo::numGainFields);
    const auto numSamples = buffer.getNumSamples();
    const auto filters = chainFiltersOf (*this);
    const auto stereoBuffer = numChannels > 1;
    auto* const left = buffer.getWritePointer (0);
    auto* const right = stereoBuffer ? buffer.getWritePointer (1) : nullptr;
    auto rightAt = [right] (int start) { return right != nullptr ? right + start : nullptr; };
    auto* const mainScratch = chainMain.data();
    auto* const bandScratch = chainBand.data();
    stereo::Chain chain;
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
        auto* rows = chainGains.data();

        for (int start = 0; start < numSamples; start += chunk)
        {
            const auto n = juce::jmin (chunk, numSamples - start);
            stereo::ChainFlags first {};
            bool sameFlags = true;

            for (int s = 0; s < n; ++s)
            {
                block.advanceSample (start + s);
                const auto gains = block.gainRow();

                for (int f = 0; f < stereo::numGainFields; ++f)
                    rows[f * chainChunk + s] = gains[(size_t) f];

                const auto flags = block.flags();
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

    chain.store (filters, stereoBuffer);
}

void MorlithAudioProcessor::runChainPerSample (ChainBlock& block, juce::AudioBuffer<float>& buffer, int numChannels) noexcept
{
    auto* const* channels = buffer.getArrayOfWritePointers();
    const auto& g = block.g;

    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        if (block.anyRamp)
            block.advanceSample (i);
        else
            block.computeGains();

        const auto outputScale = block.postGain * postTrim;

        for (size_t c = 0; c < (size_t) numChannels; ++c)
        {
            auto x = channels[c][i];

            if (! std::isfinite (x))
                x = 0.0f;

            x = applyTrafo (x * block.preGain, g.trafoWeight);
            auto y = x + processGritBand (c, x, g);
            y = processLowSection (c, y, g, block.resoPostDrive);
            y = processHighBand (c, y, g);
            channels[c][i] = y * outputScale;
        }
    }
}

void MorlithAudioProcessor::applyOutputGain (juce::AudioBuffer<float>& buffer, int numChannels) noexcept
{
    const auto a = outputGainSmooth.getCurrentValue();
    const auto b = outputGainSmooth.skip (buffer.getNumSamples());
    applyBlockRamp (buffer, numChannels, a, b);
}

//==============================================================================
float MorlithAudioProcessor::applyTrafo (float x, float weight) noexcept
{
    if (! (weight > activityThreshold))
        return x;

    return x + weight * (morlith::dsp::tanh (x * trafoDrive) * trafoDriveInv - x);
}

float MorlithAudioProcessor::processGritBand (size_t c, float x, const SampleGains& g) noexcept
{
    if (! (g.gritWeight > activityThreshold))
        return 0.0f;

    const auto d = gritFilters[0][c].processSample (x) * g.gritDriveGain;
    auto s = morlith::dsp::tanh (d + g.gritBias * d * d);
    s = gritFilters[1][c].processSample (s);
    s = gritFilters[2][c].processSample (s);
    s = gritFilters[3][c].processSample (s);
    return s * g.gritWeight;
}

float MorlithAudioProcessor::processLowSection (size_t c, float y, const SampleGains& g, bool resoPostDrive) noexcept
{
    if (resoPostDrive)
        return processResonance (c, processLowDriveBand (c, y, g), g);

    return processLowDriveBand (c, processResonance (c, y, g), g);
}

float MorlithAudioProcessor::processResonance (size_t c, float y, const SampleGains& g) noexcept
{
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
    return y + morlith::dsp::tanh (b) * bandOutputScale * makeupGain * mix;
}
} // namespace

float MorlithAudioProcessor::processLowDriveBand (size_t c, float y, const SampleGains& g) noexcept
{
    if (! g.lowActive)
        return y;

    return addDriveBand (lowDriveBand, c, y, g.lowDriveGain, g.lowMakeupGain, g.lowMix);
}

float MorlithAudioProcessor::processHighBand (size_t c, float y, const SampleGains& g) noexcept
{
    if (! g.highActive)
        return y;

    return addDriveBand (highBand, c, y, g.highDriveGain, g.highMakeupGain, g.highMix);
}
