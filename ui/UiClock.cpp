/*
 * Serves three time readings that come either from juce::Time or from one shared millisecond
 * count, chosen by an atomic flag on each call. The scoped object has no state of its own: its
 * constructor sets the count and raises the flag, its destructor clears the flag.
 */
#include "UiClock.h"

#include <atomic>

namespace tavrin::ui
{
namespace
{
std::atomic<bool> manual { false };
std::atomic<juce::uint32> manualMs { 0 };

// Wall-clock time of a manual clock at 0 ms: a fixed, plausible date.
constexpr juce::int64 manualWallClockBase = 1800000000000;
} // namespace

juce::uint32 Clock::getMillisecondCounter() noexcept
{
    return manual.load (std::memory_order_relaxed) ? manualMs.load (std::memory_order_relaxed)
                                                   : juce::Time::getMillisecondCounter();
}

double Clock::getMillisecondCounterHiRes() noexcept
{
    return manual.load (std::memory_order_relaxed) ? (double) manualMs.load (std::memory_order_relaxed)
                                                   : juce::Time::getMillisecondCounterHiRes();
}

juce::int64 Clock::currentTimeMillis() noexcept
{
    // A manual time of 100000 reads as 1800000100000.
    return manual.load (std::memory_order_relaxed)
               ? manualWallClockBase + (juce::int64) manualMs.load (std::memory_order_relaxed)
               : juce::Time::currentTimeMillis();
}

ScopedManualClock::ScopedManualClock (juce::uint32 startMs)
{
    // Scopes must not nest: the inner destructor would clear the flag while the outer one still
    // exists.
    jassert (! manual.load());
    manualMs.store (startMs);
    manual.store (true);
}

ScopedManualClock::~ScopedManualClock() { manual.store (false); }

void ScopedManualClock::set (juce::uint32 ms) noexcept { manualMs.store (ms); }

// Wraps to 0 past 2^32 - 1, as unsigned arithmetic does.
void ScopedManualClock::advance (juce::uint32 ms) noexcept { manualMs.fetch_add (ms); }

juce::uint32 ScopedManualClock::now() const noexcept { return manualMs.load(); }
} // namespace tavrin::ui
