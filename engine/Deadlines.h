#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

namespace tavrin::rt
{
/** Deadlines on a 32-bit millisecond counter (juce::Time::getMillisecondCounter,
    tavrin::ui::Clock), which wraps to 0 about 49.7 days after the system
    starts.

    A deadline is the counter value at which its window closes; noDeadline
    stands for none. A window is open while its deadline lies ahead of now by
    at least 1 and at most the longest window its owner opens. So a window
    that reaches across the wrap stays open for its whole length, and a
    deadline that has passed, however long ago, reads as passed; only one left
    alone for a whole turn of the counter can read as open again, for at most
    that longest window. Plain arithmetic on unsigned values: any thread. */
inline constexpr juce::uint32 noDeadline = 0;

/** The longest window of a deadline that more than one thread uses. It also
    leaves room for a thread that read the clock a while before it raised or
    read the deadline. */
inline constexpr juce::uint32 longestSharedWindowMs = 10000;

/** The deadline ms after now; where that is the value that stands for none,
    1 ms sooner. */
constexpr juce::uint32 deadlineAfter (juce::uint32 now, juce::uint32 ms) noexcept
{
    const auto deadline = now + ms;
    return deadline == noDeadline ? deadline - 1u : deadline;
}

/** Whether the window that closes at deadline is still open at now. */
constexpr bool isBeforeDeadline (juce::uint32 now, juce::uint32 deadline, juce::uint32 longestWindowMs) noexcept
{
    return deadline != noDeadline && deadline - now - 1u < longestWindowMs;
}

/** Opens a window of ms (at most longestWindowMs) from now, unless the open
    window closes later: an open window is never shortened. Lock-free. */
inline void extendDeadline (std::atomic<juce::uint32>& deadline, juce::uint32 now, juce::uint32 ms,
                            juce::uint32 longestWindowMs) noexcept
{
    jassert (ms <= longestWindowMs);
    const auto target = deadlineAfter (now, ms);
    auto current = deadline.load();

    while ((! isBeforeDeadline (now, current, longestWindowMs) || current - now < target - now)
           && ! deadline.compare_exchange_weak (current, target))
    {
    }
}
} // namespace tavrin::rt
