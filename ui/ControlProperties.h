#pragma once

#include <juce_core/juce_core.h>

/** The string-keyed component properties through which the window tells the
    toolkit how to draw and treat a control. A missing key reads as the
    default given. */
namespace TavUI::ControlProperties
{
/** string, empty: "knobPurpleBig", "knobPurpleSmall", "knobBlueBig",
    "knobBlueSmall", "knobWhiteSmall", "legacyWhite" choose the knob image;
    "black", "white" and "legacyWhite" choose the Montserrat value readout. */
inline constexpr const char* knobType = "knob_type";
/** string, empty: "sliderBlue" or "sliderPurple", a horizontal slider's thumb. */
inline constexpr const char* linearThumbImage = "linear_thumb_image";
/** number, the thumb image's width: width of the drawn thumb. */
inline constexpr const char* linearThumbWidth = "linear_thumb_w";
/** number, the thumb image's height: height of the drawn thumb. */
inline constexpr const char* linearThumbHeight = "linear_thumb_h";
/** bool, false: value text and typed values in whole numbers. */
inline constexpr const char* integerDisplay = "integerDisplay";
/** bool, false: a 0..1 parameter shown and typed as 0..100. */
inline constexpr const char* percentDisplay = "percentDisplay";
/** 32-bit ARGB, FFD368AC: a dark-style bar button's hover tint; its presence
    alone switches the tint on. */
inline constexpr const char* hoverARGB = "hoverARGB";
/** bool, false: the mouse leaving a bar button does not fade its hover out. */
inline constexpr const char* menuHoverLock = "menuHoverLock";
/** bool, false: the bar button draws its text centred, ignoring its inset. */
inline constexpr const char* isPresetDisplay = "isPresetDisplay";

/** 32-bit integer, absent: the control's parameter index for the automation
    shield. One process-wide identifier, made when the module loads. */
const juce::Identifier& aaxAutomationParameter() noexcept;
} // namespace TavUI::ControlProperties
