/*
 * Picks background, text and hover colours for the window's option buttons from their state; an
 * off button rests on the dark surface, and a lit one pairs an accent colour with white.
 */
#include "Palette.h"

namespace
{
const juce::Colour white { 0xffffffff };
const juce::Colour restingSurface { 0xff2d2d2d };
const juce::Colour restingHover { 0xff4c4c4c };
} // namespace

ButtonColours shortcutsButtonColours (bool on)
{
    if (on)
        return { accentPinkColour, white, accentPinkColour.interpolatedWith (white, 0.18f) };
    return { restingSurface, white, accentPinkColour };
}

ButtonColours optionToggleColours (bool on)
{
    if (on)
        return { accentPurpleColour, white, accentPurpleColour.interpolatedWith (white, 0.18f) };
    return { restingSurface, white, restingHover };
}

ButtonColours clipModeColours (int mode)
{
    switch (mode)
    {
        case 1: return { accentPurpleColour, white, accentPurpleColour.interpolatedWith (white, 0.18f) };
        // Swapped round: the background is already white, so the hover steps back to purple
        // blended 42% towards white.
        case 2: return { white, accentPurpleColour, accentPurpleColour.interpolatedWith (white, 0.42f) };
        default: return { restingSurface, white, restingHover };
    }
}
