#include "Palette.h"

namespace
{
const juce::Colour& white = whiteColour;
const juce::Colour& restingSurface = darkSurfaceColour;
const juce::Colour& restingHover = raisedSurfaceColour;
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
