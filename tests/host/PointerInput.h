#pragma once

#include <juce_graphics/juce_graphics.h>

namespace morlith::vst3host
{
/** The pointer and keyboard of the system, moved, pressed and typed on as a
    user's mouse and keys would, so that the events reach whichever window is
    under the pointer or has the keyboard focus: through the X server's XTest
    extension on Linux, through SendInput on Windows (and under Wine). Every
    call returns once the system has the input. Message thread. */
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

    /** Presses and releases the key of each digit of the text in turn (other
        characters are skipped). */
    void typeDigits (const juce::String& digits)
    {
        for (const auto c : digits)
            if (juce::CharacterFunctions::isDigit (c))
                digitKey ((int) (c - '0'));
    }

private:
    void button (unsigned int buttonNumber, bool down);
    /** Presses and releases the key of a digit, 0 to 9. */
    void digitKey (int digit);

    void* display = nullptr;

    JUCE_DECLARE_NON_COPYABLE (PointerInput)
};
} // namespace morlith::vst3host
