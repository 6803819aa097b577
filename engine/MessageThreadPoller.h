#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>

namespace tavrin::rt
{
/** Turns flags raised on any thread into work on the message thread.

    Owners raise `pending` (a plain atomic store, safe on the audio thread);
    each timer tick on the message thread takes the flag by exchange and runs
    the callback once, so any number of raises between two ticks collapse into
    one call. The owner starts the timer itself (startTimer).
*/
class MessageThreadPoller : public juce::Timer
{
public:
    /** Message thread. Takes the callback over; nothing is pending. */
    explicit MessageThreadPoller (std::function<void()> callbackToRun);

    /** Message thread. Stops the timer and drops any pending work. */
    ~MessageThreadPoller() override;

    /** Message thread: runs the callback when work was raised since the last tick. */
    void timerCallback() override;

    std::function<void()> callback;
    std::atomic<bool> pending { false };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MessageThreadPoller)
};
} // namespace tavrin::rt
