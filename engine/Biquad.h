#pragma once

#include <juce_dsp/juce_dsp.h>

namespace morlith::dsp
{
/** One channel's second-order filter stage on a shared coefficient set.

    The arithmetic is the framework's transposed direct form II, sample for
    sample the same as `juce::dsp::IIR::Filter<float>::processSample` with a
    second-order set, written inline: the framework's per-sample call is an
    out-of-line loop over a run-time order, which on its own costs more than
    the whole chain may. The coefficient set is shared (reference-counted)
    and rewritten in place, so every stage on it changes together.

    processSample and reset: audio thread or prepareToPlay.
*/
struct BiquadStage
{
    using CoefficientSet = juce::dsp::IIR::Coefficients<float>::Ptr;

    BiquadStage() : coefficients (new juce::dsp::IIR::Coefficients<float> (1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f)) {}

    void reset() noexcept { s1 = s2 = 0.0f; }

    forcedinline float processSample (float x) noexcept
    {
        const auto* c = coefficients->coefficients.begin();
        const auto y = c[0] * x + s1;
        s1 = c[1] * x - c[3] * y + s2;
        s2 = c[2] * x - c[4] * y;
        return y;
    }

    CoefficientSet coefficients;
    float s1 = 0.0f, s2 = 0.0f;
};
} // namespace morlith::dsp
