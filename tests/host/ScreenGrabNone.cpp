/*
 * Reports no screen access and returns an invalid image for every area.
 */
#include "ScreenGrab.h"

namespace morlith::vst3host
{
bool canGrabScreen()
{
    return false;
}

juce::Image grabScreenArea (juce::Rectangle<int>)
{
    return {};
}
} // namespace morlith::vst3host
