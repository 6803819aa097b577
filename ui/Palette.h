#pragma once

#include <juce_graphics/juce_graphics.h>

/** The fixed colours several widgets share (ARGB). Colours that belong to one
    widget live with that widget. */
inline const juce::Colour darkSurfaceColour { 0xff2d2d2d };
inline const juce::Colour lightTextColour { 0xffe6e7e8 };
inline const juce::Colour accentPurpleColour { 0xff821782 };
inline const juce::Colour accentPinkColour { 0xffd366ac };

/** The three colours of one of the window's option buttons. The window writes
    background and text into the button's custom colours and the hover colour
    into its "hoverARGB" property. */
struct ButtonColours
{
    juce::Colour background, text, hover;
};

/** The SHORTCUTS button, off and on. */
ButtonColours shortcutsButtonColours (bool on);

/** The RESO and V3 toggles, off and on. */
ButtonColours optionToggleColours (bool on);

/** The limiter-mode button by mode index: 1 "SAFE", 2 "AGGRO", anything else
    as 0 "OFF". */
ButtonColours clipModeColours (int mode);
