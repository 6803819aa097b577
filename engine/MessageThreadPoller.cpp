/*
 * Polls a flag on a timer and clears it before the callback runs, so a raise during the call
 * survives to the next tick.
 */
#include "MessageThreadPoller.h"

namespace tavrin::rt
{
MessageThreadPoller::MessageThreadPoller (std::function<void()> callbackToRun)
    : callback (std::move (callbackToRun))
{
}

MessageThreadPoller::~MessageThreadPoller()
{
    stopTimer();
    pending.store (false);
}

void MessageThreadPoller::timerCallback()
{
    if (pending.exchange (false))
        callback();
}
} // namespace tavrin::rt
