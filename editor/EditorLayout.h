#pragma once

// Where every child of the window sits, grouped by the component it lies in.
// The window is 896 x 528 and not resizable; the top bar's right-hand group
// follows the window's right edge, and the overlays cover what the window's
// size leaves them.

#include <juce_graphics/juce_graphics.h>

namespace EditorLayout
{
/** A rectangle that can be written as a constant. */
struct Box
{
    int x, y, width, height;

    constexpr int right() const noexcept { return x + width; }
    constexpr int bottom() const noexcept { return y + height; }
    operator juce::Rectangle<int>() const noexcept { return { x, y, width, height }; }
};

constexpr int windowWidth = 896;
constexpr int windowHeight = 528;

/** A caption of width w + 2g and height g, centred under the knob, g below it. */
constexpr Box captionBelow (Box knob)
{
    constexpr int gap = 16;
    const int width = knob.width + 2 * gap;
    return { knob.x + knob.width / 2 - width / 2, knob.bottom() + gap, width, gap };
}

/** A drive slider's caption: as wide as the slider, 16 high, its top 8 above
    the slider's bottom. */
constexpr Box captionOnSlider (Box slider)
{
    return { slider.x, slider.bottom() - 8, slider.width, 16 };
}

/** The window's own children. */
namespace window
{
// The top bar. The group from ">" to "BYP" keeps its distance to the
// window's right edge; the preset name fills the space up to ">".
constexpr Box prevPresetButton { 172, 15, 34, 34 };
constexpr Box presetNameButton { 206, 15, 420, 34 };
constexpr Box nextPresetButton { 626, 15, 34, 34 };
constexpr Box slotAButton { 672, 15, 34, 34 };
constexpr Box slotBButton { 706, 15, 34, 34 };
constexpr Box optionsButton { 752, 15, 34, 34 };
constexpr Box bypassButton { 798, 15, 50, 34 };

// The LOW section, the OUT knob and the HI section.
constexpr Box lowResoKnob { 48, 112, 80, 80 };
constexpr Box lowGritKnob { 48, 240, 80, 80 };
constexpr Box lowMixKnob { 48, 368, 80, 80 };
constexpr Box lowFreqKnob { 152, 112, 208, 208 };
constexpr Box outputKnob { 408, 368, 80, 80 };
constexpr Box hiFreqKnob { 536, 112, 208, 208 };
constexpr Box hiWidthKnob { 768, 240, 80, 80 };
constexpr Box hiMixKnob { 768, 368, 80, 80 };

constexpr Box lowResoCaption = captionBelow (lowResoKnob);
constexpr Box lowGritCaption = captionBelow (lowGritKnob);
constexpr Box lowMixCaption = captionBelow (lowMixKnob);
constexpr Box lowFreqCaption = captionBelow (lowFreqKnob);
constexpr Box outputCaption = captionBelow (outputKnob);
constexpr Box hiFreqCaption = captionBelow (hiFreqKnob);
constexpr Box hiWidthCaption = captionBelow (hiWidthKnob);
constexpr Box hiMixCaption = captionBelow (hiMixKnob);

constexpr Box lowDriveSlider { 144, 392, 224, 46 };
constexpr Box hiDriveSlider { 528, 392, 224, 46 };
constexpr Box lowDriveCaption = captionOnSlider (lowDriveSlider);
constexpr Box hiDriveCaption = captionOnSlider (hiDriveSlider);

constexpr Box levelMeter { 425, 76, 48, 272 };

// The logo's hitbox and the three floating panels.
constexpr Box infoToggleButton { 32, 0, 128, 64 };
constexpr Box infoPanel { 8, 72, 240, 288 };
constexpr Box optionsPanel { 648, 72, 240, 280 };
constexpr Box tuningPanel { 648, 72, 240, 320 };

/** The bypass dim covers everything below this line. */
constexpr int bypassDimTop = 64;
} // namespace window

/** The info panel's children. */
namespace infoPanel
{
constexpr Box manualButton { 56, 152, 128, 32 };
constexpr Box websiteButton { 56, 192, 128, 32 };
constexpr Box shortcutsButton { 56, 232, 128, 32 };
} // namespace infoPanel

/** The options panel's children. */
namespace optionsPanel
{
constexpr Box clipModeButton { 56, 24, 128, 32 };
constexpr Box trafoButton { 56, 64, 128, 32 };
constexpr Box phaseButton { 56, 104, 60, 32 };
constexpr Box delayControl { 124, 104, 60, 32 };
constexpr Box inputKnob { 16, 152, 64, 64 };
constexpr Box headroomKnob { 88, 152, 64, 64 };
constexpr Box globalMixKnob { 160, 152, 64, 64 };
constexpr Box inputCaption { 16, 224, 64, 16 };
constexpr Box headroomCaption { 72, 224, 96, 16 };
constexpr Box globalMixCaption { 160, 224, 64, 16 };
constexpr Box versionLabel { 16, 248, 208, 16 };
} // namespace optionsPanel

/** The tuning panel's children. */
namespace tuningPanel
{
constexpr Box resoOrderButton { 32, 24, 176, 32 };
constexpr Box v3Button { 32, 64, 176, 32 };
constexpr Box tuningDriveKnob { 16, 144, 64, 64 };
constexpr Box tuningMixKnob { 88, 144, 64, 64 };
constexpr Box tuningLimitKnob { 160, 144, 64, 64 };
constexpr Box tuningDriveCaption { 16, 216, 64, 16 };
constexpr Box tuningMixCaption { 88, 216, 64, 16 };
constexpr Box tuningLimitCaption { 160, 216, 64, 16 };
constexpr Box tuningHpKnob { 16, 224, 64, 64 };
constexpr Box tuningLpKnob { 88, 224, 64, 64 };
constexpr Box tuningBiasKnob { 160, 224, 64, 64 };
constexpr Box tuningHpCaption { 16, 296, 64, 16 };
constexpr Box tuningLpCaption { 88, 296, 64, 16 };
constexpr Box tuningBiasCaption { 160, 296, 64, 16 };
} // namespace tuningPanel
} // namespace EditorLayout
