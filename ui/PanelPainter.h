#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstddef>

/** The dark glass cards of the interface (dialog cards, the options, tuning
    and info panels, the overlay's panel look, the preset browser's callout):
    a rounded rectangle with two soft blurred shadow layers inside it, a
    vertical gradient fill, a light sheen over the upper part, a dark shade
    over the lower part and a thin light outline.

    The blurred shapes are rendered once per distinct size, corner, blur and
    colour into a cache that every instance in the module shares; it is made
    on first use and never emptied. Painting: message thread only. */

/** One blurred shadow. A layer whose colour has alpha 0 is not drawn. */
struct ShadowLayer
{
    juce::Colour colour;
    /** Blur radius in pixels. */
    int blur;
    /** How far the blurred shape extends beyond the card on every side. */
    float spread;
    /** Vertical displacement of the blurred shape (positive = down). */
    float offsetY;
};

/** The complete look of one card. */
struct PanelStyle
{
    ShadowLayer shadow1 { juce::Colour (0x00000000), 52, 8.0f, 16.0f };
    ShadowLayer shadow2 { juce::Colour (0x00000000), 28, 2.0f, 3.0f };
    juce::Colour fillTop { 0x00000000 };
    juce::Colour fillBottom { 0x00000000 };
    juce::Colour outline { 0x00000000 };
    juce::Colour sheen { 0x00000000 };
    juce::Colour bottomShade { 0x00000000 };
    float cornerRadius = 18.0f;
    float outlineThickness = 1.0f;
};

/** The dark glass style of the dialog cards, the panels and the overlay.
    Any thread. */
PanelStyle makeDefaultPanelStyle();

/** A lighter glass style derived from a tint (its alpha does not matter);
    the preset browser's callout uses FF4C4C4C. Any thread. */
PanelStyle makeTintedPanelStyle (juce::Colour tint);

/** Paints the card over the bounds (callers pass their local bounds). Every
    stroke, the shadow layers included, stays inside the card's rounded
    rectangle. The shadow layers are masks filled with the context's current
    fill, which is opaque black at the start of a paint routine. Message
    thread. */
void drawShadowedPanel (juce::Graphics& g, juce::Rectangle<float> bounds, const PanelStyle& style);

/** The card as drawShadowedPanel paints it over the bounds with the opaque
    black fill a paint routine starts with, copied from a picture of the card
    in physical pixels of the context's scale. The module keeps the pictures
    of the last maxPanelPictures cards painted (by size, style and scale);
    bounds that are not whole pixels, or larger than 4096 x 4096 physical
    pixels, are painted directly. The copy blends the whole card at once where
    drawing it blends its layers one by one, so a pixel may differ from
    drawShadowedPanel's by the rounding of those blends (up to 4 units of a
    channel over a busy background, 3 in the window). Message thread. */
void drawCachedPanel (juce::Graphics& g, juce::Rectangle<float> bounds, const PanelStyle& style);

/** How many card pictures drawCachedPanel keeps. */
inline constexpr int maxPanelPictures = 12;

/** Paints one blurred layer of a card with the bounds and corner radius: the
    cached blurred shape, grown by spread on every side and moved down by
    offsetY, as a mask filled with the context's current fill. Blur radii
    below 2 count as 2. Message thread. */
void drawShadowLayer (juce::Graphics& g, juce::Rectangle<float> bounds, float cornerRadius,
                      juce::Colour colour, int blur, float spread, float offsetY);

/** The cached blurred shape of a size (each raised to at least 1), corner
    radius (keyed at 1/100 pixel), colour and blur (raised to at least 2),
    rendered on first request. The reference stays valid for the life of the
    module. Message thread. */
const juce::Image& getShadowImage (int width, int height, float cornerRadius, juce::Colour colour, int blur);

/** A new, uncached blurred shape: an ARGB image with a transparent margin of
    shadowImageMargin on every side around the rounded rectangle filled in the
    colour, blurred with the blur radius limited to 2..254 (not at all for a
    blur of 0 or less). A null image when no margin fits the size limit. Any
    thread. */
juce::Image renderShadowImage (int width, int height, float cornerRadius, juce::Colour colour, int blur);

/** The margin around a shape of the size (each at least 1) in its shadow
    image: 2 x blur + 6, at least 6. When that would make the image larger
    than maxShadowImageSide on a side or maxShadowImagePixels in all, the
    margin shrinks to 2 x min (blur, 254) + 6, which still holds the whole
    blurred shape since blurs above 254 blur with 254; when even that does not
    fit, -1 (no image). Any thread. */
int shadowImageMargin (int width, int height, int blur) noexcept;

/** The size limits of one shadow image. */
inline constexpr int maxShadowImageSide = 16384;
inline constexpr juce::int64 maxShadowImagePixels = (juce::int64) 1 << 24;

/** The key of a cached shadow image, compared field by field in this order. */
struct ShadowImageKey
{
    int width;
    int height;
    /** Corner radius x 100, rounded. */
    int cornerKey;
    int blur;
    /** The colour's ARGB value. */
    int colour;

    bool operator< (const ShadowImageKey& other) const noexcept;
    bool operator== (const ShadowImageKey& other) const noexcept;
};

/** The key getShadowImage files a request under. Any thread. */
ShadowImageKey makeShadowImageKey (int width, int height, float cornerRadius, juce::Colour colour, int blur) noexcept;

namespace TavUI::ShadowCache
{
/** How many images the module's cache holds. Message thread. */
std::size_t size();

/** The cached image of a key, or null when there is none. Message thread. */
const juce::Image* find (const ShadowImageKey& key);

/** Empties the cache for tests and benchmarks that need it cold. Every
    reference getShadowImage returned before becomes invalid, so nothing may
    be painting or hold one. Message thread. */
void clearForTesting();
} // namespace TavUI::ShadowCache

namespace TavUI::PanelPictureCache
{
/** How many card pictures drawCachedPanel keeps now. Message thread. */
std::size_t size();

/** Forgets every card picture. Message thread. */
void clearForTesting();
} // namespace TavUI::PanelPictureCache
