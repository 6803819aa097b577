#pragma once

#include <juce_core/juce_core.h>

namespace tavrin::ui
{
/** The one time source that every animation, deadline and poll of the toolkit
    reads. In the product it is the framework's counters; a test replaces it
    with a ScopedManualClock, sets the time and calls a widget's
    timerCallback itself. Any thread. */
struct Clock
{
    /** juce::Time::getMillisecondCounter, or the manual time. */
    static juce::uint32 getMillisecondCounter() noexcept;

    /** juce::Time::getMillisecondCounterHiRes, or the manual time. */
    static double getMillisecondCounterHiRes() noexcept;

    /** juce::Time::currentTimeMillis (wall-clock), or a fixed wall-clock base
        plus the manual time. */
    static juce::int64 currentTimeMillis() noexcept;
};

/** While it exists, Clock reads a time that only the test moves. One at a
    time; message thread. */
class ScopedManualClock
{
public:
    explicit ScopedManualClock (juce::uint32 startMs = 100000);
    ~ScopedManualClock();

    void set (juce::uint32 ms) noexcept;
    void advance (juce::uint32 ms) noexcept;
    juce::uint32 now() const noexcept;

private:
    JUCE_DECLARE_NON_COPYABLE (ScopedManualClock)
};
} // namespace tavrin::ui
