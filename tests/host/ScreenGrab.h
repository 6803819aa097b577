#pragma once

#include <juce_graphics/juce_graphics.h>

namespace morlith::vst3host
{
/** True where grabScreenArea can read the screen (the Windows build, and
    the Linux build with an X display).
    Any thread. */
bool canGrabScreen();

/** Reads what the screen shows in the given area, in physical pixels, as an opaque ARGB image.
    Returns an invalid image where the screen cannot be read.
    Call on the message thread. */
juce::Image grabScreenArea (juce::Rectangle<int> area);
} // namespace morlith::vst3host
