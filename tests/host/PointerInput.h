#pragma once

#include <juce_graphics/juce_graphics.h>

namespace morlith::vst3host
{
/** The pointer of the X server, moved and pressed through its XTest
    extension as a user's mouse would, so that the events reach whichever
    window is under it. Every call returns once the server has the request.
    Message thread. */
class PointerInput
{
public:
    PointerInput();
    ~PointerInput();

    /** False without a display or without the XTest extension on it. */
    bool isAvailable() const noexcept { return display != nullptr; }

    /** Moves the pointer to a point of the screen, in physical pixels. */
    void moveTo (juce::Point<int> screenPosition);

    /** Presses or releases a button where the pointer is: 1 the first (left)
        one, 3 the right one. */
    void press (unsigned int buttonNumber = 1);
    void release (unsigned int buttonNumber = 1);

private:
    void button (unsigned int buttonNumber, bool down);

    void* display = nullptr;

    JUCE_DECLARE_NON_COPYABLE (PointerInput)
};
} // namespace morlith::vst3host
