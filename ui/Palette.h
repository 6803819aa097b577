#pragma once

#include <juce_graphics/juce_graphics.h>

/** Every colour that more than one widget or file uses (ARGB). A colour that
    only one widget uses stays in that widget's file, named once. */
inline const juce::Colour whiteColour { 0xffffffff };
inline const juce::Colour blackColour { 0xff000000 };

/** The surfaces, darkest first: pressed rows and dark text, the resting
    button and field, scroll tracks and resting toggles, cards and lit
    buttons. */
inline const juce::Colour deepSurfaceColour { 0xff1c1c1c };
inline const juce::Colour darkSurfaceColour { 0xff2d2d2d };
inline const juce::Colour trackSurfaceColour { 0xff383838 };
inline const juce::Colour raisedSurfaceColour { 0xff4c4c4c };

/** Text: the face's captions and readouts, and the warm white of dialog
    headers and light button text. */
inline const juce::Colour lightTextColour { 0xffe6e7e8 };
inline const juce::Colour warmTextColour { 0xfff2f0e9 };

inline const juce::Colour accentPurpleColour { 0xff821782 };
inline const juce::Colour accentPinkColour { 0xffd366ac };
/** The pink of hovers, carets and text selections. */
inline const juce::Colour hoverPinkColour { 0xffd368ac };

/** The thumb of every scroll bar. */
inline const juce::Colour scrollThumbColour { 0x80ffffff };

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
