#pragma once

#include <juce_graphics/juce_graphics.h>

/** The four typefaces the module carries (Montserrat light, medium and bold,
    Jost black), made once per process from the embedded font files, and the
    font factories every widget and the window use.

    Each typeface is made on first use under a thread-safe once-only
    initialisation, in the order Montserrat medium, light, bold, Jost black,
    and is kept until the process ends. Any thread.

    With this framework a font is made from its typeface itself: it carries the
    file's family name ("Montserrat" for all three Montserrat faces, with the
    face in its style, "Light", "Medium" or "Bold"). There is no per-glyph
    fallback to switch on or off: a character a face lacks draws as its notdef
    glyph. */

/** Makes sure all four typefaces exist. */
void preloadEmbeddedTypefaces();

juce::Typeface::Ptr getJostBlackTypeface();
juce::Typeface::Ptr getMontserratBoldTypeface();
juce::Typeface::Ptr getMontserratLightTypeface();
juce::Typeface::Ptr getMontserratMediumTypeface();

/** Montserrat bold. Nothing in the window uses it yet. */
juce::Font makeBoldFont (float height);
/** Montserrat light. Nothing in the window uses it yet. */
juce::Font makeLightFont (float height);
/** Montserrat medium: the preset-name button, the preset menu. */
juce::Font makeRegularFont (float height);
/** Jost black: captions, the knobs' value readouts. */
juce::Font makeJostFont (float height);
/** Montserrat bold: dialog titles, the version label. */
juce::Font makeTitleFont (float height);
/** Montserrat medium: bar buttons, dialog buttons, the state menu, the delay
    control and the readouts of the black and white knobs. */
juce::Font makeButtonFont (float height);

/** The embedded face for a font the framework asks about, by its typeface
    name and style (case ignored): Montserrat light for a name or style with
    "light", else Montserrat bold for a bold font, else Montserrat medium; Jost
    black for a name with "jost" and not "montserrat"; Montserrat medium for
    every other name. Null only when the face could not be made. */
juce::Typeface::Ptr selectEmbeddedTypeface (const juce::Font& font);

namespace TavUI
{
/** The font of a typeface at a height: the framework's Font made from the
    typeface, then given the height (limited to 0.1..10000). A null typeface
    gives a font of the family name and style flags alone. */
juce::Font makeFontFromTypeface (const juce::Typeface::Ptr& typeface, float height,
                                 const juce::String& familyName, int styleFlags);

/** Windows ascent plus descent over ascender minus descender of a TrueType
    file (1 when the file lacks the tables): how much smaller than elsewhere
    this framework draws the face on Windows at one font height. */
float windowsMetricsHeightRatio (const void* fontFileData, size_t size);

/** Where a line of text in a font has its baseline and how tall it is, in
    pixels: the ascent above the baseline, the descent below it, their sum. */
struct LineMetrics
{
    float ascent = 0.0f, descent = 0.0f, height = 0.0f;
};

/** The line metrics of the font's face as its glyphs are drawn: what layouts
    space lines and size text boxes by, so that every platform lays text out
    alike. Elsewhere these are the font's own getAscent(), getDescent() and
    getHeight(). On Windows this framework gives an embedded face's font the
    height of the file's Windows ascent and descent, and makeFontFromTypeface
    asks for it that much taller (see windowsMetricsHeightRatio); there the
    height is the font's over that ratio and the ascent is the face's ascender
    share of it, as elsewhere. Any thread. */
LineMetrics getLineMetrics (const juce::Font& font);

/** How many typefaces this process has made from the embedded files (4 once
    they exist): for tests of the once-only creation. */
int getEmbeddedTypefaceCreationCount() noexcept;
} // namespace TavUI
