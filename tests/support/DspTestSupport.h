#pragma once

#include "engine/PluginProcessor.h"
#include "unit/reference/ReferenceChain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

/** Reaches the processor's private DSP helpers from the tests. */
struct DspTestAccess
{
    static void updateCoefficients (MorlithAudioProcessor& p, const std::array<float, 11>& in)
    {
        p.updateCoefficients (in[0], in[1], in[2], in[3], in[4], in[5], in[6], in[7], in[8], in[9], in[10]);
    }
};

namespace dsptest
{
using namespace ParamIDs;

/** Sets a parameter in real units the way a host does (normalised, then snapped). */
inline void setParameter (MorlithAudioProcessor& p, LayoutIndex index, float value)
{
    auto* param = p.parameters.getParameter (layoutOrder[(size_t) index]);
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}

/** The processor's live raw values and settings, as the reference model takes them. */
inline reference::Settings settingsOf (const MorlithAudioProcessor& p)
{
    reference::Settings s;

    for (size_t i = 0; i < s.raw.size(); ++i)
        s.raw[i] = p.rawParameterValues[i]->load();

    s.resoPostDrive = p.isResoPostDrive();
    s.v3 = p.isV3Enabled();
    s.tuning = { p.getTuningDrive(), p.getTuningMix(), p.getTuningLimit(),
                 p.getTuningHpRatio(), p.getTuningLpRatio(), p.getTuningBias() };
    return s;
}

/** A test signal: a low sine, a higher sine and noise, different per channel. */
inline void fillSignal (juce::AudioBuffer<float>& buffer, juce::int64 startSample, double sampleRate,
                        float level = 0.3f, int seed = 1)
{
    juce::Random random (seed + (int) startSample);

    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const auto t = (double) (startSample + i) / sampleRate;
            const auto v = 0.6 * std::sin (2.0 * juce::MathConstants<double>::pi * (55.0 + 20.0 * c) * t)
                         + 0.3 * std::sin (2.0 * juce::MathConstants<double>::pi * 1900.0 * t)
                         + 0.4 * (random.nextDouble() - 0.5);
            buffer.setSample (c, i, level * (float) v);
        }
}

inline MorlithAudioProcessor& prepared (MorlithAudioProcessor& p, double sampleRate, int blockSize, int channels = 2)
{
    const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    p.setBusesLayout (layout);
    p.setRateAndBufferSizeDetails (sampleRate, blockSize);
    p.prepareToPlay (sampleRate, blockSize);
    return p;
}

/** Whether a value is a normal number or zero: no NaN, infinity or subnormal. */
inline bool isClean (float v) { return std::isfinite (v) && (v == 0.0f || std::fpclassify (v) == FP_NORMAL); }
} // namespace dsptest
