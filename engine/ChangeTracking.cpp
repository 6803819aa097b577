#include "PluginProcessor.h"

#include "Deadlines.h"

#include <cmath>

namespace
{
juce::uint32 nowMs() noexcept { return juce::Time::getMillisecondCounter(); }

/** How long a baseline capture holds the listener's own change tracking. */
constexpr juce::uint32 suppressionWindowMs = 200;

using ParamIDs::clampUnit;

/** How a tracked parameter is quantised for comparison. */
enum class Precision { tenThousandthsOfPercent, hundredthsRounded, wholeUnits, hundredths };

Precision precisionFor (const juce::String& id)
{
    using namespace ParamIDs;

    if (id == bassAmplitude || id == bassDrive || id == mainDriveSaturation)
        return Precision::tenThousandthsOfPercent;

    if (id == bassDriveAmount || id == kem || id == mainDriveAmount || id == headroom || id == globalMix)
        return Precision::hundredthsRounded;

    if (id == bassFrequency || id == mainDriveFrequency || id == clipMode || id == trafoOn)
        return Precision::wholeUnits;

    return Precision::hundredths;
}

/** roundToInt for doubles that may lie outside the int range. */
double roundHalfEven (double value) noexcept { return std::nearbyint (value); }

// Two values count as equal when they round to the same step. With tenThousandthsOfPercent,
// 0.12341 and 0.12344 both give 12.34, a step of 0.0001. Both hundredths kinds step by 0.01 and
// differ only in the scale of the result: 0.504 gives 50 or 0.5.
double quantise (Precision precision, double v) noexcept
{
    switch (precision)
    {
        case Precision::tenThousandthsOfPercent: return roundHalfEven (v * 100.0 * 100.0) / 100.0;
        case Precision::hundredthsRounded:       return roundHalfEven (v * 100.0);
        case Precision::wholeUnits:              return roundHalfEven (v);
        case Precision::hundredths:              break;
    }

    return roundHalfEven (v * 100.0) / 100.0;
}

/** The precision of each tracked parameter, worked out once. */
const std::array<Precision, ParamIDs::numTracked>& trackedPrecisions()
{
    static const auto table = []
    {
        std::array<Precision, ParamIDs::numTracked> result {};

        for (size_t i = 0; i < result.size(); ++i)
            result[i] = precisionFor (ParamIDs::trackedOrder[i]);

        return result;
    }();

    return table;
}

/** Sets or clears one bit of an atomic mask; returns the mask it produced. */
juce::uint32 updateMaskBit (std::atomic<juce::uint32>& mask, int bit, bool set) noexcept
{
    auto current = mask.load();
    juce::uint32 next;

    do
    {
        // Worked out again on each try, because a failed exchange has put another thread's mask
        // into current. The shift needs a bit from 0 to 31, so the mask can serve at most 32
        // tracked parameters.
        next = set ? (current | (1u << bit)) : (current & ~(1u << bit));
    }
    while (! mask.compare_exchange_weak (current, next));

    return next;
}
} // namespace

double MorlithAudioProcessor::quantiseForCompare (const juce::String& parameterID, double value)
{
    return quantise (precisionFor (parameterID), value);
}

bool MorlithAudioProcessor::baselineValuesMatch (const juce::AudioProcessorValueTreeState& state,
                                                 const juce::String& parameterID, float a, float b)
{
    // Both values are normalised 0..1 and are converted to the parameter's own unit first, since
    // the steps are defined in that unit. An unknown ID has no unit, so the normalised values are
    // compared directly.
    if (auto* parameter = state.getParameter (parameterID))
    {
        const auto precision = precisionFor (parameterID);
        const auto x = static_cast<double> (parameter->convertFrom0to1 (a));
        const auto y = static_cast<double> (parameter->convertFrom0to1 (b));
        return quantise (precision, x) == quantise (precision, y);
    }

    return std::abs (a - b) <= 1.0e-6f;
}

bool MorlithAudioProcessor::trackedValuesMatch (int index, float a, float b) const
{
    // The entry is used without a null test, so callers check it first, as parameterChanged and
    // recomputeSlotDirty do.
    const auto* parameter = trackedParameters[(size_t) index];
    const auto precision = trackedPrecisions()[(size_t) index];
    const auto x = static_cast<double> (parameter->convertFrom0to1 (a));
    const auto y = static_cast<double> (parameter->convertFrom0to1 (b));
    return quantise (precision, x) == quantise (precision, y);
}

void MorlithAudioProcessor::parameterChanged (const juce::String& parameterID, float)
{
    // Whatever happens below, the next poller run recomputes the active set.
    struct RaiseOnExit
    {
        MorlithAudioProcessor& owner;

        ~RaiseOnExit()
        {
            owner.parameterChangePending.store (true);
            owner.poller.pending.store (true);
        }
    } raiseOnExit { *this };

    if (isDirtyTrackingSuppressed())
        return;

    int index = -1;

    for (int i = 0; i < ParamIDs::numTracked; ++i)
    {
        if (trackedParameterIds[(size_t) i] == parameterID)
        {
            index = i;
            break;
        }
    }

    if (index < 0)
        return;

    const auto set = (size_t) activeSlot();
    auto* parameter = trackedParameters[(size_t) index];

    if (parameter == nullptr || ! slotHasBaseline[set].load (std::memory_order_relaxed))
        return;

    const auto live = clampUnit (parameter->getValue());
    const auto equal = trackedValuesMatch (index, live, slotBaseline[set][(size_t) index].load (std::memory_order_relaxed));
    const auto mask = updateMaskBit (slotDiffMask[set], index, ! equal);

    if (slotDirty[set].exchange (mask != 0) != (mask != 0))
        requestRefresh();
}

// Rebuilds the whole mask from the live parameters, so the result describes the given set only
// while that set is the active one.
void MorlithAudioProcessor::recomputeSlotDirty (int set)
{
    const auto s = (size_t) clampSlot (set);

    if (! slotHasBaseline[s].load())
    {
        slotDirty[s].store (false);
        slotDiffMask[s].store (0);
        return;
    }

    juce::uint32 mask = 0;

    for (int i = 0; i < ParamIDs::numTracked; ++i)
    {
        if (auto* parameter = trackedParameters[(size_t) i])
        {
            const auto live = clampUnit (parameter->getValue());

            if (! trackedValuesMatch (i, live, slotBaseline[s][(size_t) i].load (std::memory_order_relaxed)))
                mask |= 1u << i;
        }
    }

    slotDiffMask[s].store (mask);

    if (slotDirty[s].load() != (mask != 0))
    {
        slotDirty[s].store (mask != 0);
        requestRefresh();
    }
}

void MorlithAudioProcessor::captureSlotBaseline (int set)
{
    const juce::ScopedLock sl (stateLock);
    const auto s = (size_t) clampSlot (set);

    // Comes before the values are stored, so that a parameter callback arriving meanwhile does not
    // compare against a half-written baseline.
    suppressDirtyTracking();

    for (size_t i = 0; i < trackedParameters.size(); ++i)
    {
        const auto* parameter = trackedParameters[i];
        slotBaseline[s][i].store (parameter != nullptr ? clampUnit (parameter->getValue()) : 0.0f,
                                  std::memory_order_relaxed);
    }

    slotHasBaseline[s].store (true);
    slotDirty[s].store (false);
    slotDiffMask[s].store (0);
}

void MorlithAudioProcessor::captureSlotBaselineIfMissing (int set)
{
    // Test and capture share one hold of the lock, so two callers cannot both find the baseline
    // missing. captureSlotBaseline locks again, which the re-entrant lock allows.
    const juce::ScopedLock sl (stateLock);

    if (! slotHasBaseline[(size_t) clampSlot (set)].load())
        captureSlotBaseline (set);
}

void MorlithAudioProcessor::suppressDirtyTracking()
{
    tavrin::rt::extendDeadline (dirtySuppressUntil, nowMs(), suppressionWindowMs, tavrin::rt::longestSharedWindowMs);
}

bool MorlithAudioProcessor::isDirtyTrackingSuppressed() const
{
    return tavrin::rt::isBeforeDeadline (nowMs(), dirtySuppressUntil.load(), tavrin::rt::longestSharedWindowMs);
}

void MorlithAudioProcessor::requestRefresh()
{
    // Requests made before the flag is next cleared merge into one.
    if (! refreshRequested.exchange (true))
        poller.pending.store (true);
}

void MorlithAudioProcessor::handleAsyncUpdate()
{
    // The flag is cleared before the recount, so a change that arrives during it raises the flag
    // again. The recount also comes before the refresh test, because it may request a refresh
    // itself, which then goes out in this same run.
    if (parameterChangePending.exchange (false))
    {
        const juce::ScopedLock sl (stateLock);
        recomputeSlotDirty (activeSlot());
    }

    if (refreshRequested.exchange (false))
        sendChangeMessage();
}
