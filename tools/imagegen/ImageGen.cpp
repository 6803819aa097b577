// Draws Morlith's interface artwork: the window background (at twice the window
// size), the knob pictures, the two slider thumbs and the layout grid.
//
//   MorlithImageGen --write <folder> <font folder>   writes the 11 PNG files
//   MorlithImageGen --check <folder> <font folder>   exits 1 when a committed
//                                                    picture differs from what
//                                                    this program draws
//   MorlithImageGen --icon <folder> <output folder>  writes the application
//                                                    icon, Morlith-<size>.png,
//                                                    from the committed pictures
//
// The font folder holds JostBlack.ttf and MontserratMedium.ttf (the build copies
// them there). Everything is drawn with juce::Graphics and written with
// juce::PNGImageFormat; nothing is random, so the output is reproducible.
//
// Conventions of the artwork:
// - Light comes from above. Static pictures (the background, the slider
//   thumbs) may show it; the knob pictures are turned about their centre by the
//   interface, so all their shading is rotation-symmetric and their pointer
//   sits at 12 o'clock.
// - Rotary controls sweep 288 degrees, from 1.2 pi to 2.8 pi clockwise from
//   12 o'clock; the scale marks in the background follow that sweep.
// - A drive slider's thumb (40 x 46 in the window) keeps its centre under the
//   mouse pointer: the centre travels from half a thumb inside the slider
//   rectangle's left edge to half a thumb inside its right edge, x + 20 to
//   x + 204 of the 224-pixel sliders (the thumb's left edge over the 184
//   pixels of the window layout). The track's end ticks sit at those two
//   points, so the grip line covers them at the minimum and the maximum.
// - Every rectangle below is the window rectangle of the control the art sits
//   under (window 896 x 528).

#include <juce_graphics/juce_graphics.h>

#include <iostream>

namespace
{
//==============================================================================
namespace Colours
{
    const juce::Colour faceTop { 0xff242528 };
    const juce::Colour faceBottom { 0xff17181a };
    const juce::Colour topBarTop { 0xff1c1d20 };
    const juce::Colour topBarBottom { 0xff151618 };
    const juce::Colour caption { 0xffe6e7e8 };
    const juce::Colour well { 0xff0b0c0d };
    const juce::Colour darkSurface { 0xff2d2d2d };

    const juce::Colour purple { 0xff821782 };
    const juce::Colour purpleLight { 0xffb552b5 };
    const juce::Colour purpleDark { 0xff4c0e4c };

    const juce::Colour blue { 0xff2f6fd6 };
    const juce::Colour blueLight { 0xff6b9ce9 };
    const juce::Colour blueDark { 0xff183d7a };
} // namespace Colours

constexpr float pi = juce::MathConstants<float>::pi;
constexpr float sweepStart = 1.2f * pi;
constexpr float sweepEnd = 2.8f * pi;

// The drive sliders' thumb as the window draws it (half the thumb pictures).
constexpr float driveThumbWidth = 40.0f;
constexpr float driveThumbHeight = 46.0f;

juce::Point<float> polar (juce::Point<float> centre, float radius, float angle)
{
    return centre + juce::Point<float> (radius * std::sin (angle), -radius * std::cos (angle));
}

//==============================================================================
struct Fonts
{
    juce::Typeface::Ptr jostBlack, montserratMedium;

    bool load (const juce::File& folder)
    {
        jostBlack = loadFace (folder.getChildFile ("JostBlack.ttf"));
        montserratMedium = loadFace (folder.getChildFile ("MontserratMedium.ttf"));
        return jostBlack != nullptr && montserratMedium != nullptr;
    }

    static juce::Typeface::Ptr loadFace (const juce::File& file)
    {
        juce::MemoryBlock data;

        if (! file.loadFileAsData (data) || data.getSize() == 0)
        {
            std::cerr << "cannot read font " << file.getFullPathName() << "\n";
            return nullptr;
        }

        return juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
    }

    static juce::Font make (const juce::Typeface::Ptr& face, float height, float kerning)
    {
        juce::Font font (face);
        font.setHeight (height);
        font.setExtraKerningFactor (kerning);
        return font;
    }
};

//==============================================================================
struct SectionStyle
{
    juce::Colour accent, accentLight, accentDark;
};

const SectionStyle lowStyle { Colours::purple, Colours::purpleLight, Colours::purpleDark };
const SectionStyle hiStyle { Colours::blue, Colours::blueLight, Colours::blueDark };
const SectionStyle neutralStyle { juce::Colour (0xff9a9ba0), juce::Colour (0xffd8d9db), juce::Colour (0xff5a5b60) };

/** A soft shadow under a round control, offset downwards (light from above). */
void drawControlShadow (juce::Graphics& g, juce::Rectangle<float> knob)
{
    const auto centre = knob.getCentre().translated (0.0f, knob.getHeight() * 0.035f + 1.5f);
    const auto radius = knob.getWidth() * 0.5f;

    juce::ColourGradient shadow (juce::Colours::black.withAlpha (0.45f), centre,
                                 juce::Colours::transparentBlack, centre.translated (radius * 1.05f, 0.0f), true);
    shadow.addColour (0.85, juce::Colours::black.withAlpha (0.32f));
    g.setGradientFill (shadow);
    g.fillEllipse (juce::Rectangle<float> (radius * 2.1f, radius * 2.1f).withCentre (centre));
}

/** Scale marks around a knob rectangle over the 288-degree sweep. */
void drawKnobScale (juce::Graphics& g, juce::Rectangle<int> knobBounds, const SectionStyle& style, int divisions)
{
    const auto knob = knobBounds.toFloat();
    const auto centre = knob.getCentre();
    const auto r = knob.getWidth() * 0.5f;
    const bool large = knob.getWidth() > 120.0f;

    const float arcRadius = r + (large ? 5.0f : 3.5f);
    const float tickInner = arcRadius + 2.5f;
    const float minorLength = large ? 5.0f : 3.5f;
    const float majorLength = large ? 9.0f : 6.0f;
    const float tickWidth = large ? 1.4f : 1.2f;

    juce::Path arc;
    arc.addCentredArc (centre.x, centre.y, arcRadius, arcRadius, 0.0f, sweepStart, sweepEnd, true);
    g.setColour (style.accent.withAlpha (0.55f));
    g.strokePath (arc, juce::PathStrokeType (1.3f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    const int majorEvery = divisions % 4 == 0 ? divisions / 4 : divisions / 2;

    for (int i = 0; i <= divisions; ++i)
    {
        const auto angle = sweepStart + (sweepEnd - sweepStart) * (float) i / (float) divisions;
        const bool major = (i % majorEvery) == 0;
        const auto inner = polar (centre, tickInner, angle);
        const auto outer = polar (centre, tickInner + (major ? majorLength : minorLength), angle);

        g.setColour (major ? Colours::caption.withAlpha (0.72f) : Colours::caption.withAlpha (0.32f));
        g.drawLine ({ inner, outer }, major ? tickWidth + 0.3f : tickWidth);
    }

    // The two ends of the sweep in the section's colour.
    for (auto angle : { sweepStart, sweepEnd })
    {
        g.setColour (style.accentLight.withAlpha (0.9f));
        g.fillEllipse (juce::Rectangle<float> (2.6f, 2.6f).withCentre (polar (centre, tickInner + majorLength + 3.5f, angle)));
    }
}

/** A recessed groove: darker inside, shadow on its upper edge, light on its lower edge. */
void drawRecess (juce::Graphics& g, juce::Rectangle<float> area, float corner)
{
    g.setColour (juce::Colours::white.withAlpha (0.06f));
    g.fillRoundedRectangle (area.translated (0.0f, 1.0f).expanded (0.5f), corner + 0.5f);

    g.setColour (Colours::well);
    g.fillRoundedRectangle (area, corner);

    juce::ColourGradient inner (juce::Colours::black.withAlpha (0.7f), area.getX(), area.getY(),
                                juce::Colours::transparentBlack, area.getX(), area.getY() + juce::jmin (8.0f, area.getHeight() * 0.6f), false);
    g.setGradientFill (inner);
    g.fillRoundedRectangle (area, corner);

    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.drawRoundedRectangle (area, corner, 0.8f);
}

/** The track under a horizontal drive slider with its scale, from the thumb
    centre's first position to its last. */
void drawSliderTrack (juce::Graphics& g, juce::Rectangle<int> sliderBounds, const SectionStyle& style)
{
    const auto slider = sliderBounds.toFloat();
    const float left = slider.getX() + driveThumbWidth * 0.5f;
    const float right = slider.getRight() - driveThumbWidth * 0.5f;
    const float y = slider.getCentreY();

    drawRecess (g, { left - 5.0f, y - 3.5f, right - left + 10.0f, 7.0f }, 3.5f);

    // A faint line of the section's colour inside the groove.
    g.setColour (style.accent.withAlpha (0.45f));
    g.fillRoundedRectangle ({ left - 2.0f, y - 0.75f, right - left + 4.0f, 1.5f }, 0.75f);

    constexpr int divisions = 10;

    for (int i = 0; i <= divisions; ++i)
    {
        const float x = left + (right - left) * (float) i / (float) divisions;
        const bool major = i == 0 || i == divisions || i == divisions / 2;
        g.setColour (major ? Colours::caption.withAlpha (0.7f) : Colours::caption.withAlpha (0.3f));
        g.drawLine (x, y - 10.0f - (major ? 3.0f : 0.0f), x, y - 8.0f + 2.0f, major ? 1.5f : 1.2f);
    }
}

void drawSectionPanel (juce::Graphics& g, const Fonts& fonts, juce::Rectangle<float> area,
                       const SectionStyle& style, const juce::String& title)
{
    constexpr float corner = 10.0f;

    // Drop shadow below the panel.
    g.setColour (juce::Colours::black.withAlpha (0.25f));
    g.fillRoundedRectangle (area.translated (0.0f, 2.0f).expanded (1.0f), corner + 1.0f);

    juce::ColourGradient fill (juce::Colour (0xff1f2023), area.getX(), area.getY(),
                               juce::Colour (0xff18191b), area.getX(), area.getBottom(), false);
    g.setGradientFill (fill);
    g.fillRoundedRectangle (area, corner);

    juce::ColourGradient tint (style.accent.withAlpha (0.12f), area.getX(), area.getY(),
                               style.accent.withAlpha (0.03f), area.getX(), area.getBottom(), false);
    g.setGradientFill (tint);
    g.fillRoundedRectangle (area, corner);

    // Light from above: a highlight on the top edge, a darker border below.
    g.setColour (style.accent.withAlpha (0.30f));
    g.drawRoundedRectangle (area.reduced (0.5f), corner, 1.0f);
    g.setColour (juce::Colours::white.withAlpha (0.07f));
    g.drawLine (area.getX() + corner, area.getY() + 1.0f, area.getRight() - corner, area.getY() + 1.0f, 1.0f);

    // Section title with a short accent bar.
    const auto titleArea = juce::Rectangle<float> (area.getX() + 14.0f, area.getY() + 8.0f, 120.0f, 14.0f);
    g.setColour (style.accentLight);
    g.fillRoundedRectangle ({ titleArea.getX(), titleArea.getY() + 2.0f, 3.0f, 10.0f }, 1.5f);
    g.setColour (Colours::caption.withAlpha (0.85f));
    g.setFont (Fonts::make (fonts.montserratMedium, 11.0f, 0.22f));
    g.drawText (title, titleArea.withTrimmedLeft (9.0f), juce::Justification::centredLeft, false);
}

void drawWordmark (juce::Graphics& g, const Fonts& fonts, juce::Rectangle<float> logoArea)
{
    // Product wordmark, fitted to the logo area with some air on both sides.
    auto wordmark = Fonts::make (fonts.jostBlack, 27.0f, 0.04f);
    const juce::String product ("MORLITH");
    const float maxWidth = logoArea.getWidth() - 12.0f;
    const float width = wordmark.getStringWidthFloat (product);

    if (width > maxWidth)
        wordmark.setHeight (wordmark.getHeight() * maxWidth / width);

    const auto wordArea = juce::Rectangle<float> (logoArea.getX(), logoArea.getY() + 11.0f, logoArea.getWidth(), 30.0f);
    g.setColour (Colours::caption);
    g.setFont (wordmark);
    g.drawText (product, wordArea, juce::Justification::centred, false);

    // Maker's mark: small, spaced capitals between two hairlines of the section colours.
    const auto makerArea = juce::Rectangle<float> (logoArea.getX(), logoArea.getY() + 41.0f, logoArea.getWidth(), 12.0f);
    auto maker = Fonts::make (fonts.montserratMedium, 8.5f, 0.45f);
    const juce::String makerName ("TAVRIN");
    g.setFont (maker);
    g.setColour (Colours::caption.withAlpha (0.55f));
    g.drawText (makerName, makerArea, juce::Justification::centred, false);

    const float makerWidth = maker.getStringWidthFloat (makerName);
    const float lineY = makerArea.getCentreY();
    const float gap = makerWidth * 0.5f + 8.0f;
    const float cx = makerArea.getCentreX();
    g.setColour (Colours::purple.withAlpha (0.9f));
    g.fillRect (juce::Rectangle<float> (cx - gap - 18.0f, lineY - 0.5f, 18.0f, 1.0f));
    g.setColour (Colours::blue.withAlpha (0.9f));
    g.fillRect (juce::Rectangle<float> (cx + gap, lineY - 0.5f, 18.0f, 1.0f));
}

//==============================================================================
juce::Image drawBackground (const Fonts& fonts)
{
    constexpr int windowWidth = 896, windowHeight = 528;
    juce::Image image (juce::Image::ARGB, windowWidth * 2, windowHeight * 2, true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (2.0f));

    const juce::Rectangle<float> window (0.0f, 0.0f, (float) windowWidth, (float) windowHeight);

    // Face.
    g.setGradientFill (juce::ColourGradient (Colours::faceTop, 0.0f, 64.0f, Colours::faceBottom, 0.0f, (float) windowHeight, false));
    g.fillRect (window);

    // Top bar with a bevelled lower edge.
    g.setGradientFill (juce::ColourGradient (Colours::topBarTop, 0.0f, 0.0f, Colours::topBarBottom, 0.0f, 64.0f, false));
    g.fillRect (0.0f, 0.0f, (float) windowWidth, 64.0f);
    g.setColour (juce::Colours::black.withAlpha (0.65f));
    g.fillRect (0.0f, 63.0f, (float) windowWidth, 1.0f);
    g.setColour (juce::Colours::white.withAlpha (0.05f));
    g.fillRect (0.0f, 64.0f, (float) windowWidth, 1.0f);

    // Logo area under the info toggle (32, 0, 128, 64).
    drawWordmark (g, fonts, { 32.0f, 0.0f, 128.0f, 64.0f });

    // The two sections.
    drawSectionPanel (g, fonts, { 20.0f, 76.0f, 368.0f, 424.0f }, lowStyle, "LOW");
    drawSectionPanel (g, fonts, { 508.0f, 76.0f, 368.0f, 424.0f }, hiStyle, "HI");

    // Knob shadows and scales, each from the knob's window rectangle.
    struct Knob { juce::Rectangle<int> bounds; const SectionStyle* style; int divisions; };
    const Knob knobs[] {
        { { 48, 112, 80, 80 }, &lowStyle, 10 },     // LOW reso
        { { 48, 240, 80, 80 }, &lowStyle, 10 },     // LOW grit
        { { 48, 368, 80, 80 }, &lowStyle, 10 },     // LOW mix
        { { 152, 112, 208, 208 }, &lowStyle, 24 },  // LOW frequency
        { { 536, 112, 208, 208 }, &hiStyle, 24 },   // HI frequency
        { { 768, 240, 80, 80 }, &hiStyle, 10 },     // HI width
        { { 768, 368, 80, 80 }, &hiStyle, 10 },     // HI mix
        { { 408, 368, 80, 80 }, &neutralStyle, 10 } // output
    };

    for (const auto& knob : knobs)
    {
        drawControlShadow (g, knob.bounds.toFloat());
        drawKnobScale (g, knob.bounds, *knob.style, knob.divisions);
    }

    // Drive slider tracks under the slider rectangles.
    drawSliderTrack (g, { 144, 392, 224, 46 }, lowStyle);
    drawSliderTrack (g, { 528, 392, 224, 46 }, hiStyle);

    // Recessed well behind the level meter (425, 76, 48, 272).
    drawRecess (g, juce::Rectangle<float> (425.0f, 76.0f, 48.0f, 272.0f).expanded (3.0f), 6.0f);

    return image;
}

//==============================================================================
struct KnobLook
{
    juce::Colour ringOuter, ringMid, ringInner; // the coloured skirt, outside in
    juce::Colour capEdge, capCentre;            // the top of the knob
    juce::Colour pointer;
    bool pointerOnCap;                          // the plain knobs carry a longer pointer
};

/** A knob picture: rotation-symmetric shading, pointer at 12 o'clock. */
juce::Image drawKnob (int size, const KnobLook& look)
{
    juce::Image image (juce::Image::ARGB, size, size, true);
    juce::Graphics g (image);

    const float s = (float) size;
    const juce::Point<float> c (s * 0.5f, s * 0.5f);
    const float R = s * 0.5f;
    auto disc = [&] (float radius) { return juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (c); };

    // Ambient occlusion ring around the body (no direction, so it turns with the knob unnoticed).
    {
        juce::ColourGradient halo (juce::Colours::black.withAlpha (0.0f), c, juce::Colours::transparentBlack, c.translated (R, 0.0f), true);
        halo.addColour (0.9, juce::Colours::black.withAlpha (0.4f));
        halo.addColour (0.96, juce::Colours::black.withAlpha (0.16f));
        g.setGradientFill (halo);
        g.fillEllipse (disc (R));
    }

    const float bodyRadius = R * 0.955f;
    const float capRadius = R * 0.74f;

    // Skirt: concentric bands of the knob colour.
    {
        juce::ColourGradient skirt (look.ringInner, c, look.ringOuter, c.translated (bodyRadius, 0.0f), true);
        skirt.addColour (capRadius / bodyRadius, look.ringInner);
        skirt.addColour ((capRadius / bodyRadius + 1.0) * 0.5, look.ringMid);
        g.setGradientFill (skirt);
        g.fillEllipse (disc (bodyRadius));

        g.setColour (juce::Colours::black.withAlpha (0.55f));
        g.drawEllipse (disc (bodyRadius - s * 0.003f), s * 0.006f);
        g.setColour (juce::Colours::white.withAlpha (0.10f));
        g.drawEllipse (disc (bodyRadius - s * 0.012f), juce::jmax (0.8f, s * 0.004f));
    }

    // Fine grip ridges on the skirt, evenly spaced so the picture reads the same at any angle.
    {
        constexpr int ridges = 60;
        const float width = juce::jmax (0.7f, s * 0.0035f);
        g.setColour (juce::Colours::black.withAlpha (0.16f));

        for (int i = 0; i < ridges; ++i)
        {
            const float angle = 2.0f * pi * (float) i / (float) ridges;
            g.drawLine ({ polar (c, capRadius + s * 0.04f, angle), polar (c, bodyRadius - s * 0.012f, angle) }, width);
        }
    }

    // Groove between skirt and cap.
    g.setColour (juce::Colours::black.withAlpha (0.7f));
    g.fillEllipse (disc (capRadius + s * 0.016f));

    // Cap.
    {
        juce::ColourGradient cap (look.capCentre, c, look.capEdge, c.translated (capRadius, 0.0f), true);
        g.setGradientFill (cap);
        g.fillEllipse (disc (capRadius));

        g.setColour (juce::Colours::white.withAlpha (0.07f));
        g.drawEllipse (disc (capRadius - s * 0.006f), juce::jmax (0.8f, s * 0.004f));
    }

    // Pointer at 12 o'clock.
    {
        const float width = juce::jmax (2.0f, s * 0.034f);
        const float outer = bodyRadius - s * 0.022f;
        const float inner = look.pointerOnCap ? capRadius * 0.5f : capRadius * 0.84f;
        juce::Rectangle<float> line (c.x - width * 0.5f, c.y - outer, width, outer - inner);

        g.setColour (juce::Colours::black.withAlpha (0.35f));
        g.fillRoundedRectangle (line.expanded (s * 0.006f), width * 0.5f);
        g.setColour (look.pointer);
        g.fillRoundedRectangle (line, width * 0.5f);
    }

    return image;
}

KnobLook colouredKnob (const SectionStyle& style)
{
    return { style.accentDark.darker (0.35f), style.accent.darker (0.1f), style.accent.darker (0.55f),
             juce::Colour (0xff1b1c1f), juce::Colour (0xff2a2b2f), juce::Colour (0xfff2f2f4), false };
}

const KnobLook whiteKnob { juce::Colour (0xffa9aaae), juce::Colour (0xffcfd0d3), juce::Colour (0xffbebfc2),
                           juce::Colour (0xffdfe0e2), juce::Colour (0xfff1f2f3), Colours::darkSurface, false };

const KnobLook legacyWhiteKnob { juce::Colour (0xffb4b5b9), juce::Colour (0xffdcdddf), juce::Colour (0xffd0d1d4),
                                 juce::Colour (0xffe4e5e7), juce::Colour (0xfff6f6f7), Colours::darkSurface, true };

const KnobLook legacyBlackKnob { juce::Colour (0xff0c0c0e), juce::Colour (0xff242528), juce::Colour (0xff1a1b1d),
                                 juce::Colour (0xff1c1d20), juce::Colour (0xff2c2d31), Colours::caption, true };

//==============================================================================
/** A horizontal slider thumb (drawn at half size, 40 x 46); light from above. */
juce::Image drawSliderThumb (const SectionStyle& style)
{
    constexpr int width = 80, height = 92;
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);

    const juce::Rectangle<float> body (8.0f, 6.0f, 64.0f, 78.0f);
    constexpr float corner = 12.0f;

    g.setColour (juce::Colours::black.withAlpha (0.35f));
    g.fillRoundedRectangle (body.translated (0.0f, 4.0f).expanded (2.0f), corner + 2.0f);
    g.setColour (juce::Colours::black.withAlpha (0.25f));
    g.fillRoundedRectangle (body.translated (0.0f, 2.0f).expanded (4.0f), corner + 4.0f);

    g.setGradientFill (juce::ColourGradient (style.accentLight, 0.0f, body.getY(), style.accentDark, 0.0f, body.getBottom(), false));
    g.fillRoundedRectangle (body, corner);

    g.setColour (juce::Colours::white.withAlpha (0.22f));
    g.drawLine (body.getX() + corner, body.getY() + 1.5f, body.getRight() - corner, body.getY() + 1.5f, 2.0f);
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.drawRoundedRectangle (body, corner, 1.5f);

    // Centre line: where the value is read.
    const juce::Rectangle<float> grip (body.getCentreX() - 2.5f, body.getY() + 14.0f, 5.0f, body.getHeight() - 28.0f);
    g.setColour (juce::Colours::black.withAlpha (0.35f));
    g.fillRoundedRectangle (grip.translated (0.0f, 1.5f), 2.5f);
    g.setColour (juce::Colour (0xfff2f2f4));
    g.fillRoundedRectangle (grip, 2.5f);

    return image;
}

/** A neutral layout grid (shipped, not drawn by the interface). */
juce::Image drawGrid()
{
    constexpr int width = 2824, height = 1738;
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    g.fillAll (juce::Colour (0xff141517));

    for (int x = 0; x < width; x += 16)
    {
        g.setColour (x % 128 == 0 ? juce::Colour (0xff2c2d31) : juce::Colour (0xff1d1e21));
        g.fillRect (x, 0, 1, height);
    }

    for (int y = 0; y < height; y += 16)
    {
        g.setColour (y % 128 == 0 ? juce::Colour (0xff2c2d31) : juce::Colour (0xff1d1e21));
        g.fillRect (0, y, width, 1);
    }

    return image;
}

//==============================================================================
juce::MemoryBlock encodePng (const juce::Image& image)
{
    juce::MemoryOutputStream out;
    juce::PNGImageFormat png;

    if (! png.writeImageToStream (image, out))
        return {};

    return out.getMemoryBlock();
}

bool samePixels (const juce::Image& a, const juce::Image& b)
{
    if (! a.isValid() || ! b.isValid() || a.getBounds() != b.getBounds())
        return false;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y).getARGB() != b.getPixelAt (x, y).getARGB())
                return false;

    return true;
}
/** A knob picture turned to a proportion of its sweep and scaled into a
    rectangle, as the interface draws it. */
void drawTurnedKnob (juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> r, float proportion)
{
    const float angle = sweepStart + proportion * (sweepEnd - sweepStart);
    const float scale = juce::jmin (r.getHeight() / (float) image.getHeight(), r.getWidth() / (float) image.getWidth());
    const auto transform =
        juce::AffineTransform::rotation (angle, (float) image.getWidth() * 0.5f, (float) image.getHeight() * 0.5f)
            .scaled (scale)
            .translated (r.getX() + (r.getWidth() - scale * (float) image.getWidth()) * 0.5f,
                         r.getY() + (r.getHeight() - scale * (float) image.getHeight()) * 0.5f);
    g.drawImageTransformed (image, transform, false);
}

/** The face as the window shows it at 896 x 528: the background with every
    knob and thumb placed and turned the way the interface draws them. Used to
    look at the artwork, not shipped. */
juce::Image drawPreview (const juce::Image& background, const juce::Image& purpleBig, const juce::Image& purpleSmall,
                         const juce::Image& blueBig, const juce::Image& blueSmall, const juce::Image& whiteSmall,
                         const juce::Image& purpleThumb, const juce::Image& blueThumb)
{
    juce::Image preview (juce::Image::ARGB, 896, 528, true);
    juce::Graphics g (preview);
    g.drawImage (background, preview.getBounds().toFloat(), juce::RectanglePlacement::stretchToFit);

    auto knob = [&g] (const juce::Image& image, juce::Rectangle<int> r, float proportion)
    { drawTurnedKnob (g, image, r.toFloat(), proportion); };

    auto thumb = [&g] (const juce::Image& image, juce::Rectangle<int> r, float proportion)
    {
        const auto travel = (float) r.getWidth() - driveThumbWidth;
        const int x = r.getX() + (int) (proportion * travel);
        const int y = r.getY() + (int) (((float) r.getHeight() - driveThumbHeight) * 0.5f);
        g.drawImage (image, juce::Rectangle<float> ((float) x, (float) y, driveThumbWidth, driveThumbHeight));
    };

    knob (purpleSmall, { 48, 112, 80, 80 }, 0.36f);
    knob (purpleSmall, { 48, 240, 80, 80 }, 0.6f);
    knob (purpleSmall, { 48, 368, 80, 80 }, 1.0f);
    knob (purpleBig, { 152, 112, 208, 208 }, 0.5f);
    knob (blueBig, { 536, 112, 208, 208 }, 0.62f);
    knob (blueSmall, { 768, 240, 80, 80 }, 0.5f);
    knob (blueSmall, { 768, 368, 80, 80 }, 0.0f);
    knob (whiteSmall, { 408, 368, 80, 80 }, 0.5f);
    thumb (purpleThumb, { 144, 392, 224, 46 }, 0.44f);
    thumb (blueThumb, { 528, 392, 224, 46 }, 0.47f);
    return preview;
}

//==============================================================================
// The application icon, made from the committed artwork rather than drawn
// anew: the LOW frequency knob as the window shows it, with its scale cut out
// of the background, on a rounded tile of the LOW section's own face.
constexpr int iconSizes[] { 256, 128, 64, 48 };

juce::Image drawIcon (const juce::Image& background, const juce::Image& knobPicture)
{
    constexpr int size = 512;
    constexpr float windowScale = 2.0f; // the background is drawn at twice the window size
    const juce::Rectangle<float> knob (152.0f, 112.0f, 208.0f, 208.0f); // the knob in the window
    const auto centre = knob.getCentre();
    constexpr float cut = 128.0f; // half the window square the tile shows
    constexpr float scaleReach = 126.0f; // the knob's scale ends within this radius

    juce::Image icon (juce::Image::ARGB, size, size, true);
    juce::Graphics g (icon);

    const auto tile = juce::Rectangle<float> ((float) size, (float) size).reduced (16.0f);
    const float toTile = tile.getWidth() / (2.0f * cut);
    const auto toIcon = juce::AffineTransform::translation (cut - centre.x, cut - centre.y)
                            .scaled (toTile)
                            .translated (tile.getX(), tile.getY());

    juce::Path shape;
    shape.addRoundedRectangle (tile, tile.getWidth() * 0.19f);

    // The section's face from the background's own pixels above and below
    // the knob, away from every other control's scale.
    auto facePixel = [&background] (float x, float y)
    { return background.getPixelAt (juce::roundToInt (x * windowScale), juce::roundToInt (y * windowScale)); };
    const auto top = centre.translated (-116.0f, -cut);
    const auto bottom = centre.translated (-116.0f, cut);

    g.saveState();
    g.reduceClipRegion (shape);
    g.setGradientFill (juce::ColourGradient (facePixel (top.x, top.y), tile.getX(), tile.getY(),
                                             facePixel (bottom.x, bottom.y), tile.getX(), tile.getBottom(), false));
    g.fillRect (tile);

    // The background around the knob, with its scale and shadow.
    juce::Path around;
    around.addEllipse (juce::Rectangle<float> (scaleReach * 2.0f, scaleReach * 2.0f).withCentre (centre));
    g.saveState();
    g.reduceClipRegion (around, toIcon);
    g.drawImageTransformed (background, juce::AffineTransform::scale (1.0f / windowScale).followedBy (toIcon), false);
    g.restoreState();

    g.addTransform (toIcon);
    drawTurnedKnob (g, knobPicture, knob, 0.62f);
    g.restoreState();

    g.setColour (Colours::purple.withAlpha (0.55f));
    g.strokePath (shape, juce::PathStrokeType (4.0f));
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.strokePath (shape, juce::PathStrokeType (1.5f));
    return icon;
}

/** The icon at a smaller size, halved step by step so that the scale marks
    stay even. */
juce::Image iconAtSize (juce::Image image, int size)
{
    while (image.getWidth() >= size * 2)
        image = image.rescaled (image.getWidth() / 2, image.getHeight() / 2, juce::Graphics::highResamplingQuality);

    return image.getWidth() == size ? image : image.rescaled (size, size, juce::Graphics::highResamplingQuality);
}

int writeIcons (const juce::File& imageFolder, const juce::File& outputFolder)
{
    const auto background = juce::ImageFileFormat::loadFrom (imageFolder.getChildFile ("ML_BG.png"));
    const auto knob = juce::ImageFileFormat::loadFrom (imageFolder.getChildFile ("ML_KNOB_PURPLE_BIG.png"));

    if (background.getWidth() != 1792 || background.getHeight() != 1056 || ! knob.isValid())
    {
        std::cerr << "no window background (1792 x 1056) and LOW knob picture in " << imageFolder.getFullPathName()
                  << "\n";
        return 1;
    }

    if (! outputFolder.createDirectory())
    {
        std::cerr << "cannot create " << outputFolder.getFullPathName() << "\n";
        return 1;
    }

    const auto icon = drawIcon (background, knob);

    for (auto size : iconSizes)
    {
        const auto png = encodePng (iconAtSize (icon, size));
        const auto file = outputFolder.getChildFile ("Morlith-" + juce::String (size) + ".png");

        if (png.isEmpty() || ! file.replaceWithData (png.getData(), png.getSize()))
        {
            std::cerr << "cannot write " << file.getFullPathName() << "\n";
            return 1;
        }
    }

    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    const juce::String mode = argc > 1 ? argv[1] : "";

    if (! ((argc == 4 && (mode == "--write" || mode == "--check" || mode == "--icon"))
           || (argc == 5 && mode == "--preview")))
    {
        std::cerr << "usage: MorlithImageGen --write|--check <image folder> <font folder>\n"
                     "       MorlithImageGen --preview <image folder> <font folder> <output png>\n"
                     "       MorlithImageGen --icon <image folder> <output folder>\n";
        return 2;
    }

    const auto cwd = juce::File::getCurrentWorkingDirectory();

    if (mode == "--icon")
        return writeIcons (cwd.getChildFile (argv[2]), cwd.getChildFile (argv[3]));
    const auto folder = cwd.getChildFile (argv[2]);
    Fonts fonts;

    if (! fonts.load (cwd.getChildFile (argv[3])))
        return 1;

    struct Output { const char* fileName; juce::Image image; };
    const Output outputs[] {
        { "ML_BG.png", drawBackground (fonts) },
        { "ML_KNOB_BLUE_BIG.png", drawKnob (416, colouredKnob (hiStyle)) },
        { "ML_KNOB_BLUE_SMALL.png", drawKnob (160, colouredKnob (hiStyle)) },
        { "ML_KNOB_PURPLE_BIG.png", drawKnob (416, colouredKnob (lowStyle)) },
        { "ML_KNOB_PURPLE_SMALL.png", drawKnob (160, colouredKnob (lowStyle)) },
        { "ML_KNOB_WHITE_SMALL.png", drawKnob (160, whiteKnob) },
        { "ML_SLIDER_BLUE.png", drawSliderThumb (hiStyle) },
        { "ML_SLIDER_PURPLE.png", drawSliderThumb (lowStyle) },
        { "morlith Grid.png", drawGrid() },
        { "morl_KNOB_BLACK.png", drawKnob (128, legacyBlackKnob) },
        { "morl_KNOB_WHITE.png", drawKnob (128, legacyWhiteKnob) },
    };

    if (mode == "--preview")
    {
        const auto preview = drawPreview (outputs[0].image, outputs[3].image, outputs[4].image, outputs[1].image,
                                          outputs[2].image, outputs[5].image, outputs[7].image, outputs[6].image);
        const auto png = encodePng (preview);
        return cwd.getChildFile (argv[4]).replaceWithData (png.getData(), png.getSize()) ? 0 : 1;
    }

    if (mode == "--write" && ! folder.createDirectory())
    {
        std::cerr << "cannot create " << folder.getFullPathName() << "\n";
        return 1;
    }

    int problems = 0;

    for (const auto& output : outputs)
    {
        const auto png = encodePng (output.image);
        const auto file = folder.getChildFile (output.fileName);

        if (png.isEmpty())
        {
            std::cerr << "cannot encode " << output.fileName << "\n";
            ++problems;
            continue;
        }

        if (mode == "--write")
        {
            if (! file.replaceWithData (png.getData(), png.getSize()))
            {
                std::cerr << "cannot write " << file.getFullPathName() << "\n";
                ++problems;
            }

            continue;
        }

        // Compare decoded pixels, so that a different deflate library does not matter.
        const auto drawn = juce::ImageFileFormat::loadFrom (png.getData(), png.getSize());
        const auto committed = juce::ImageFileFormat::loadFrom (file);

        if (! samePixels (drawn, committed))
        {
            std::cerr << "differs from the generator's drawing: " << file.getFullPathName() << "\n";
            ++problems;
        }
    }

    return problems == 0 ? 0 : 1;
}
