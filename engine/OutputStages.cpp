#include "DriftWaveforms.h"
#include "PluginProcessor.h"
#include "StereoKernel.h"

#include <cmath>

using namespace morlith::dsp;

namespace
{
constexpr float neutralTolerance = 1.0e-6f;

float finiteDelay (float samples, int capacity) noexcept
{
    return std::isfinite (samples) ? clampTo (samples, 0.0f, (float) capacity) : 0.0f;
}
} // namespace

void MorlithAudioProcessor::applyLimiter (juce::AudioBuffer<float>& buffer, int numChannels) noexcept
{
    const auto numSamples = buffer.getNumSamples();

    if (! (limiterOnSmooth.getCurrentValue() > 0.0f || limiterOnSmooth.getTargetValue() > 0.0f))
    {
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
            const auto need = magnitude > limiterThreshold ? limiterThreshold / magnitude : 1.0f;
            auto& g = gains[c];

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

    if (! weightRamps)
        limiterOnSmooth.skip (numSamples);

    if (! releaseRamps)
        limiterReleaseSmooth.skip (numSamples);
}

float MorlithAudioProcessor::driftLfo (size_t channel) noexcept
{
    auto& phase = driftPhase[channel];
    phase += driftIncrement[channel];

    const auto k = phase >> 21;
    const auto f = (float) (phase & 0x1FFFFFu) * (1.0f / 2097152.0f);
    const auto& table = driftWaveforms[channel];
    const auto a = table[k];
    const auto b = table[(k + 1) & (driftTableSize - 1)];
    return a + (b - a) * f;
}

float MorlithAudioProcessor::driftShape (float x, float m) noexcept
{
    const auto a = driftBiasDepth * m;
    const auto b = 1.012f + 0.006f * m;
    const auto t0 = morlith::dsp::tanh (a * b);
    const auto t1 = morlith::dsp::tanh (b * (a + x));
    const auto s = b * (1.0f - t0 * t0);
    return x + driftBlend * ((t1 - t0) / juce::jmax (s, driftSlopeFloor) - x);
}

void MorlithAudioProcessor::applyDrift (juce::AudioBuffer<float>& buffer, int numChannels) noexcept
{
    auto* const* channels = buffer.getArrayOfWritePointers();

#if MORLITH_STEREO_KERNEL
    if (numChannels == 2)
    {
        // Both channels side by side, with the same operations as driftShape;
        // the two soft clips of each sample go through tanhInPlace together,
        // a chunk at a time.
        using namespace morlith::dsp::stereo;
        auto* left = channels[0];
        auto* right = channels[1];
        auto* clips = reinterpret_cast<Vec*> (chainBand.data());
        auto* slopes = reinterpret_cast<Vec*> (chainMain.data());
        constexpr int chunk = chainChunk / 2;

        for (int start = 0; start < buffer.getNumSamples(); start += chunk)
        {
            const auto n = juce::jmin (chunk, buffer.getNumSamples() - start);

            for (int s = 0; s < n; ++s)
            {
                const auto m0 = driftLfo (0);
                const auto m1 = driftLfo (1);
                const auto m = _mm_set_ps (0.0f, 0.0f, m1, m0);
                const auto x = _mm_set_ps (0.0f, 0.0f, right[start + s], left[start + s]);
                const auto a = _mm_mul_ps (broadcast (driftBiasDepth), m);
                const auto b = _mm_add_ps (broadcast (1.012f), _mm_mul_ps (broadcast (0.006f), m));
                clips[2 * s] = _mm_mul_ps (a, b);
                clips[2 * s + 1] = _mm_mul_ps (b, _mm_add_ps (a, x));
                slopes[s] = b;
            }

            tanhInPlace (clips, 2 * n);

            for (int s = 0; s < n; ++s)
            {
                const auto t0 = clips[2 * s];
                const auto t1 = clips[2 * s + 1];
                const auto x = _mm_set_ps (0.0f, 0.0f, right[start + s], left[start + s]);
                const auto slope = _mm_mul_ps (slopes[s], _mm_sub_ps (broadcast (1.0f), _mm_mul_ps (t0, t0)));
                const auto ratio = _mm_div_ps (_mm_sub_ps (t1, t0), _mm_max_ps (slope, broadcast (driftSlopeFloor)));
                alignas (16) float out[4];
                _mm_store_ps (out, _mm_add_ps (x, _mm_mul_ps (broadcast (driftBlend), _mm_sub_ps (ratio, x))));
                left[start + s] = out[0];
                right[start + s] = out[1];
            }
        }

        return;
    }
#endif

    for (int i = 0; i < buffer.getNumSamples(); ++i)
        for (size_t c = 0; c < (size_t) numChannels; ++c)
            channels[c][i] = driftShape (channels[c][i], driftLfo (c));
}

void MorlithAudioProcessor::applyDelayAndPolarity (juce::AudioBuffer<float>& buffer, int numChannels) noexcept
{
    const auto numSamples = buffer.getNumSamples();
    const auto polarityRamps = polaritySmooth.isSmoothing();
    const auto delayRamps = delaySamplesSmooth.isSmoothing();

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
        outputLevelDb[(size_t) c].store (peak <= levelFloor ? -100.0f : 20.0f * std::log10 (peak),
                                         std::memory_order_relaxed);
    }

    meterBlockCounter.fetch_add (1);
}
