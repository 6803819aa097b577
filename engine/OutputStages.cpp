/*
 * Shapes and meters audio blocks: a limiter, LFO-driven saturation, a delay with a polarity gain,
 * the dry/wet blend and the peak levels. The audio stages write their result back into the buffer
 * they are given. Smoothers, limiter gains and LFO phases are members that carry over from one
 * block to the next, so each block has to pick up where the last one stopped.
 */
#include "DriftWaveforms.h"
#include "PluginProcessor.h"
#include "StereoChain.h"

#include <cmath>

using namespace morlith::dsp;
namespace stereo = morlith::dsp::stereo;

namespace
{
constexpr float neutralTolerance = 1.0e-6f;

float finiteDelay (float samples, int capacity) noexcept
{
    // NaN and infinities become no delay at all; clamping alone would turn an infinite value into
    // the full capacity.
    return std::isfinite (samples) ? clampTo (samples, 0.0f, (float) capacity) : 0.0f;
}
} // namespace

void MorlithAudioProcessor::applyLimiter (juce::AudioBuffer<float>& buffer, int numChannels) noexcept
{
    const auto numSamples = buffer.getNumSamples();

    // Both ends of the ramp are tested, so a fade-out from 1 to 0 keeps limiting until the weight
    // has really reached 0.
    if (! (limiterOnSmooth.getCurrentValue() > 0.0f || limiterOnSmooth.getTargetValue() > 0.0f))
    {
        // Back to unity, so that switching on again does not start from an old gain reduction.
        limiterGain = { 1.0f, 1.0f };
        limiterOnSmooth.skip (numSamples);
        limiterReleaseSmooth.skip (numSamples);
        return;
    }

    const auto weightRamps = limiterOnSmooth.isSmoothing();
    const auto releaseRamps = limiterReleaseSmooth.isSmoothing();
    auto* const* channels = buffer.getArrayOfWritePointers();
    auto w = limiterOnSmooth.getCurrentValue();
    auto r = limiterReleaseSmooth.getCurrentValue();
    auto gains = limiterGain;

    for (int i = 0; i < numSamples; ++i)
    {
        if (weightRamps)
            w = limiterOnSmooth.getNextValue();

        if (releaseRamps)
            r = limiterReleaseSmooth.getNextValue();

        for (size_t c = 0; c < (size_t) numChannels; ++c)
        {
            const auto x = channels[c][i];
            const auto magnitude = std::abs (x);
            // The gain that brings this sample down to the threshold: with a threshold of 0.5, a
            // magnitude of 2 needs 0.25.
            const auto need = magnitude > limiterThreshold ? limiterThreshold / magnitude : 1.0f;
            auto& g = gains[c];

            // Attack is immediate, release is a one-pole glide towards need. With r = 0.9, g = 0.5
            // and need = 1, the next gains are 0.55 and 0.595; an r nearer 1 recovers more slowly.
            g = g > need ? need : need * (1.0f - r) + r * g;

            const auto y = juce::jlimit (-limiterCeiling, limiterCeiling, x * g);

            // At full weight the limited sample itself: the blend's rounding
            // would let a very loud x land above the ceiling.
            channels[c][i] = w >= 1.0f ? y : x + w * (y - x);
        }
    }

    limiterGain[0] = gains[0];

    if (numChannels > 1)
        limiterGain[1] = gains[1];

    // A ramping smoother was already stepped in the loop. Only a settled one is skipped here, so
    // neither advances twice for the same block.
    if (! weightRamps)
        limiterOnSmooth.skip (numSamples);

    if (! releaseRamps)
        limiterReleaseSmooth.skip (numSamples);
}

float MorlithAudioProcessor::driftLfo (size_t channel) noexcept
{
    auto& phase = driftPhase[channel];
    phase += driftIncrement[channel];

    // The low 21 bits are the fraction between two table entries, the bits above them the index. A
    // phase of 0x300000 gives k = 1 and f = 0.5, halfway between entries 1 and 2.
    const auto k = phase >> 21;
    const auto f = (float) (phase & 0x1FFFFFu) * (1.0f / 2097152.0f);
    const auto& table = driftWaveforms[channel];
    const auto a = table[k];
    // The mask joins the last entry to the first, which needs driftTableSize to be a power of two.
    const auto b = table[(k + 1) & (driftTableSize - 1)];
    return a + (b - a) * f;
}

// A tanh curve shifted by the bias a, with t0 subtracted so that zero input gives zero output
// whatever the modulator m is.
float MorlithAudioProcessor::driftShape (float x, float m) noexcept
{
    const auto a = driftBiasDepth * m;
    const auto b = 1.012f + 0.006f * m;
    const auto t0 = morlith::dsp::tanh (a * b);
    const auto t1 = morlith::dsp::tanh (b * (a + x));
    // The curve's slope at x = 0. Dividing by it gives quiet signals unity gain; the floor keeps a
    // strong bias from making the divisor tiny.
    const auto s = b * (1.0f - t0 * t0);
    return x + driftBlend * ((t1 - t0) / juce::jmax (s, driftSlopeFloor) - x);
}

void MorlithAudioProcessor::applyDrift (juce::AudioBuffer<float>& buffer, int numChannels) noexcept
{
    auto* const* channels = buffer.getArrayOfWritePointers();

    if (stereo::chainKernelAvailable && numChannels == 2)
    {
        // Both channels side by side, a chunk at a time, with each sample's
        // modulator values worked out first.
        auto* lfo = chainGains.data();
        // Halved because every sample takes two interleaved modulator values, left then right.
        constexpr int chunk = chainChunk / 2;

        for (int start = 0; start < buffer.getNumSamples(); start += chunk)
        {
            const auto n = juce::jmin (chunk, buffer.getNumSamples() - start);

            for (int s = 0; s < n; ++s)
            {
                lfo[2 * s] = driftLfo (0);
                lfo[2 * s + 1] = driftLfo (1);
            }

            stereo::applyDrift (channels[0] + start, channels[1] + start, lfo, n, chainBand.data(), chainMain.data());
        }

        return;
    }

    // Each channel has its own phase, which moves one step per sample here just as in the paired
    // path.
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        for (size_t c = 0; c < (size_t) numChannels; ++c)
            channels[c][i] = driftShape (channels[c][i], driftLfo (c));
}

void MorlithAudioProcessor::applyDelayAndPolarity (juce::AudioBuffer<float>& buffer, int numChannels) noexcept
{
    const auto numSamples = buffer.getNumSamples();
    const auto polarityRamps = polaritySmooth.isSmoothing();
    const auto delayRamps = delaySamplesSmooth.isSmoothing();

    // Current and target values must both be neutral; then the block is left untouched.
    const auto neutral = ! polarityRamps && ! delayRamps
                      && std::abs (polaritySmooth.getCurrentValue() - 1.0f) <= neutralTolerance
                      && std::abs (polaritySmooth.getTargetValue() - 1.0f) <= neutralTolerance
                      && std::abs (delaySamplesSmooth.getCurrentValue()) <= neutralTolerance
                      && std::abs (delaySamplesSmooth.getTargetValue()) <= neutralTolerance;

    if (neutral)
        return;

    if (! delayRamps)
        wetDelay.setDelay (finiteDelay (delaySamplesSmooth.getCurrentValue(), delayCapacity));

    auto* const* channels = buffer.getArrayOfWritePointers();
    auto q = polaritySmooth.getCurrentValue();

    for (int i = 0; i < numSamples; ++i)
    {
        if (polarityRamps)
            q = polaritySmooth.getNextValue();

        if (delayRamps)
            wetDelay.setDelay (finiteDelay (delaySamplesSmooth.getNextValue(), delayCapacity));

        for (int c = 0; c < numChannels; ++c)
        {
            // Pushing first lets a delay of 0 return the sample that has just gone in.
            wetDelay.pushSample (c, channels[c][i]);
            channels[c][i] = q * wetDelay.popSample (c);
        }
    }

    if (! polarityRamps)
        polaritySmooth.skip (numSamples);

    if (! delayRamps)
        delaySamplesSmooth.skip (numSamples);
}

void MorlithAudioProcessor::applyDryWetMix (juce::AudioBuffer<float>& buffer, int numChannels) noexcept
{
    const auto numSamples = buffer.getNumSamples();
    juce::dsp::AudioBlock<float> block (buffer.getArrayOfWritePointers(), (size_t) numChannels, (size_t) numSamples);

    for (int start = 0; start < numSamples; start += mixChunk)
    {
        const auto length = juce::jmin (mixChunk, numSamples - start);
        // The mixer gets one proportion per chunk, the midpoint of the ramp across it: from 0.2 to
        // 0.4 it is 0.3.
        const auto s = globalMixSmooth.getCurrentValue();
        const auto e = globalMixSmooth.skip (length);
        dryWetMixer.setWetMixProportion (clampTo (0.5f * (s + e), 0.0f, 1.0f));
        dryWetMixer.mixWetSamples (block.getSubBlock ((size_t) start, (size_t) length));
    }
}

void MorlithAudioProcessor::publishLevels (const juce::AudioBuffer<float>& buffer, int numChannels) noexcept
{
    for (int c = 0; c < numChannels; ++c)
    {
        const auto peak = buffer.getMagnitude (c, 0, buffer.getNumSamples());
        // The floor keeps log10 away from 0. A peak of 0.5 is stored as about -6 dB.
        outputLevelDb[(size_t) c].store (peak <= levelFloor ? -100.0f : 20.0f * std::log10 (peak),
                                         std::memory_order_relaxed);
    }

    // Counted after the relaxed stores, so a reader that acquires the new count also sees this
    // block's levels.
    meterBlockCounter.fetch_add (1);
}
