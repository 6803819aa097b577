#include "PanelPainter.h"

#include "ScaledPicture.h"
#include "StackBlur.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <tuple>
#include <vector>

namespace
{
using ShadowImageCache = std::map<ShadowImageKey, juce::Image>;

/** The module's cache: made on first use, never destroyed (a card may still
    paint while static objects are being destroyed). */
ShadowImageCache& shadowImageCache()
{
    // The language makes this first initialisation thread safe, but not later use of the map.
    static auto* const cache = new ShadowImageCache();
    return *cache;
}

bool isFinite (juce::Rectangle<float> r) noexcept
{
    // One NaN or infinite coordinate is enough to fail, so that none reaches the rounding to int.
    return std::isfinite (r.getX()) && std::isfinite (r.getY()) && std::isfinite (r.getWidth())
           && std::isfinite (r.getHeight());
}

juce::uint32 bitsOf (float value) noexcept { return (juce::uint32) TavUI::keyBitsOf (value); }

/** A card picture: the card's size, the scale and every value of its style. */
using PanelPictureKey = std::array<juce::uint32, 18>;

PanelPictureKey makePanelPictureKey (juce::Rectangle<int> area, float scale, const PanelStyle& style) noexcept
{
    return { (juce::uint32) area.getWidth(),
             (juce::uint32) area.getHeight(),
             bitsOf (scale),
             bitsOf (style.cornerRadius),
             bitsOf (style.outlineThickness),
             style.shadow1.colour.getARGB(),
             (juce::uint32) style.shadow1.blur,
             bitsOf (style.shadow1.spread),
             bitsOf (style.shadow1.offsetY),
             style.shadow2.colour.getARGB(),
             (juce::uint32) style.shadow2.blur,
             bitsOf (style.shadow2.spread),
             bitsOf (style.shadow2.offsetY),
             style.fillTop.getARGB(),
             style.fillBottom.getARGB(),
             style.outline.getARGB(),
             style.sheen.getARGB(),
             style.bottomShade.getARGB() };
}

struct PanelPicture
{
    PanelPictureKey key;
    juce::Image image;
    juce::uint64 lastUse;
};

/** The card pictures, made on first use and never destroyed (a card may
    still paint while static objects are being destroyed). */
std::vector<PanelPicture>& panelPictures()
{
    static auto* const pictures = new std::vector<PanelPicture>();
    return *pictures;
}

bool fitsSizeLimit (juce::int64 width, juce::int64 height) noexcept
{
    // Callers pass 64-bit sides, and both are checked before the product. 4096 x 4096 is exactly
    // 2^24 pixels and still fits; 16384 x 1025 has legal sides but too many pixels.
    return width <= maxShadowImageSide && height <= maxShadowImageSide
           && width * height <= maxShadowImagePixels;
}
} // namespace

// Compares the fields in turn. A field left out here would make two different shadows count as one
// key, and the second would be handed the first one's image.
bool ShadowImageKey::operator< (const ShadowImageKey& other) const noexcept
{
    return std::tie (width, height, cornerKey, blur, colour)
           < std::tie (other.width, other.height, other.cornerKey, other.blur, other.colour);
}

// Covers the same fields as operator<, so equal keys are also equivalent keys to the map.
bool ShadowImageKey::operator== (const ShadowImageKey& other) const noexcept
{
    return std::tie (width, height, cornerKey, blur, colour)
           == std::tie (other.width, other.height, other.cornerKey, other.blur, other.colour);
}

PanelStyle makeDefaultPanelStyle()
{
    // Corner radius and outline thickness are not set here, so they keep the struct's 18 and 1.
    PanelStyle style;
    style.shadow1 = { juce::Colour (0x7a000000), 52, 8.0f, 16.0f };
    style.shadow2 = { juce::Colour (0x3b000000), 32, 4.0f, 5.0f };
    style.fillTop = juce::Colour::fromFloatRGBA (0.06f, 0.06f, 0.07f, 0.87f);
    style.fillBottom = juce::Colour::fromFloatRGBA (0.01f, 0.01f, 0.02f, 0.82f);
    style.outline = juce::Colours::white.withAlpha (0.2f);
    style.sheen = juce::Colours::white.withAlpha (0.1f);
    style.bottomShade = juce::Colours::black.withAlpha ((juce::uint8) 0x3d);
    return style;
}

PanelStyle makeTintedPanelStyle (juce::Colour tint)
{
    PanelStyle style;
    style.shadow1 = { juce::Colour (0x4c000000), 36, 5.0f, 10.0f };
    // withAlpha comes last because it replaces whatever alpha the tint brought along.
    style.shadow2 = { tint.brighter (0.24f).withAlpha ((juce::uint8) 0x24), 24, 2.0f, 2.0f };
    style.fillTop = tint.brighter (0.16f).withAlpha ((juce::uint8) 0xe6);
    style.fillBottom = tint.darker (0.24f).withAlpha ((juce::uint8) 0xd6);
    style.outline = juce::Colours::white.withAlpha ((juce::uint8) 0x2e);
    style.sheen = juce::Colours::white.withAlpha ((juce::uint8) 0x08);
    style.bottomShade = juce::Colours::black.withAlpha ((juce::uint8) 0x2e);
    return style;
}

void drawShadowedPanel (juce::Graphics& g, juce::Rectangle<float> bounds, const PanelStyle& style)
{
    const auto x = bounds.getX(), y = bounds.getY(), w = bounds.getWidth(), h = bounds.getHeight();
    const auto r = style.cornerRadius;

    if (! isFinite (bounds))
        return;

    juce::Path card;
    card.addRoundedRectangle (x, y, w, h, r, r, true, true, true, true);

    // Puts the clip and the fill back on return, so the caller's later drawing is unaffected.
    const juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (card);

    // Both shadows have to come before the first setGradientFill: they are painted with the
    // context's current fill, which that call replaces.
    drawShadowLayer (g, bounds, r, style.shadow1.colour, style.shadow1.blur, style.shadow1.spread, style.shadow1.offsetY);
    drawShadowLayer (g, bounds, r, style.shadow2.colour, style.shadow2.blur, style.shadow2.spread, style.shadow2.offsetY);

    g.setGradientFill (juce::ColourGradient (style.fillTop, x, y, style.fillBottom, x, y + h, false));
    g.fillRoundedRectangle (bounds, r);

    const auto ix = x + 1.5f, iy = y + 1.5f;
    const auto iw = juce::jmax (w - 3.0f, 0.0f), ih = juce::jmax (h - 3.0f, 0.0f);
    const auto cx = ix + iw * 0.5f;

    // At h = 300 the sheen covers 138 pixels, from 1.5 to 139.5 below the top, and the shade
    // starts at 142.5. On a very low card both shrink to the inner height ih.
    const auto sheenHeight = juce::jmin (ih, h * 0.46f);
    g.setGradientFill (juce::ColourGradient (style.sheen, cx, iy, style.sheen.withAlpha ((juce::uint8) 0), cx,
                                             iy + sheenHeight, false));
    g.fillRect (juce::Rectangle<float> (ix, iy, iw, sheenHeight));

    const auto shadeHeight = juce::jmin (ih, h * 0.52f);
    const auto shadeTop = iy + ih - shadeHeight;
    g.setGradientFill (juce::ColourGradient (style.bottomShade.withAlpha ((juce::uint8) 0), cx, shadeTop,
                                             style.bottomShade, cx, shadeTop + shadeHeight, false));
    g.fillRect (juce::Rectangle<float> (ix, shadeTop, iw, shadeHeight));

    // Half a pixel in, a stroke of thickness 1 lies just inside the edge and is not cut by the
    // clip.
    g.setColour (style.outline);
    g.drawRoundedRectangle (x + 0.5f, y + 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f), r,
                            style.outlineThickness);
}

void drawCachedPanel (juce::Graphics& g, juce::Rectangle<float> bounds, const PanelStyle& style)
{
    if (! isFinite (bounds))
        return;

    const auto scale = TavUI::physicalScaleOf (g);
    const auto area = bounds.toNearestInt();
    constexpr float maxSide = 4096.0f;

    if (area.toFloat() != bounds || area.isEmpty() || (float) area.getWidth() * scale > maxSide
        || (float) area.getHeight() * scale > maxSide)
    {
        drawShadowedPanel (g, bounds, style);
        return;
    }

    static juce::uint64 uses = 0;
    auto& pictures = panelPictures();
    const auto key = makePanelPictureKey (area, scale, style);
    auto found = std::find_if (pictures.begin(), pictures.end(), [&key] (const auto& p) { return p.key == key; });

    if (found == pictures.end())
    {
        if ((int) pictures.size() >= maxPanelPictures)
            pictures.erase (std::min_element (pictures.begin(), pictures.end(),
                                              [] (const auto& a, const auto& b) { return a.lastUse < b.lastUse; }));

        auto image =
            TavUI::renderPicture (area, scale, [&] (juce::Graphics& pg) { drawShadowedPanel (pg, bounds, style); });
        pictures.push_back ({ key, std::move (image), 0 });
        found = std::prev (pictures.end());
    }

    found->lastUse = ++uses;
    TavUI::drawPicture (g, found->image, area, scale);
}

void drawShadowLayer (juce::Graphics& g, juce::Rectangle<float> bounds, float cornerRadius,
                      juce::Colour colour, int blur, float spread, float offsetY)
{
    if (colour.getAlpha() == 0 || ! isFinite (bounds) || ! std::isfinite (spread) || ! std::isfinite (offsetY))
        return;

    const auto effectiveBlur = juce::jmax (blur, 2);
    // Sizes beyond any image limit stay beyond it instead of wrapping round.
    const auto shapeSize = [spread] (float side)
    { return juce::jmax (juce::roundToInt (juce::jlimit (0.0f, 1.0e8f, side + 2.0f * spread)), 1); };
    const auto shapeWidth = shapeSize (bounds.getWidth());
    const auto shapeHeight = shapeSize (bounds.getHeight());

    // Image and margin must come from the same size and blur, or the shape would be painted off
    // its place.
    const auto& image = getShadowImage (shapeWidth, shapeHeight, cornerRadius, colour, effectiveBlur);
    const auto margin = shadowImageMargin (shapeWidth, shapeHeight, effectiveBlur);

    if (! image.isValid() || margin < 0 || g.isClipEmpty())
        return;

    // The image starts one margin outside the shape. A card at 0, 0 with spread 8, offset 16 and
    // blur 52 has margin 110, so its image goes to -118, -102.
    const auto left = juce::roundToInt (bounds.getX() - spread) - margin;
    const auto top = juce::roundToInt (bounds.getY() - spread + offsetY) - margin;
    g.drawImageAt (image, left, top, true);
}

ShadowImageKey makeShadowImageKey (int width, int height, float cornerRadius, juce::Colour colour, int blur) noexcept
{
    // The clamps let equivalent requests share an entry: blurs 0, 1 and 2 all become 2, and radii
    // 18.001 and 18.004 both become 1800.
    return { juce::jmax (width, 1), juce::jmax (height, 1), juce::roundToInt (cornerRadius * 100.0f),
             juce::jmax (blur, 2), (int) colour.getARGB() };
}

const juce::Image& getShadowImage (int width, int height, float cornerRadius, juce::Colour colour, int blur)
{
    auto& cache = shadowImageCache();
    const auto key = makeShadowImageKey (width, height, cornerRadius, colour, blur);

    if (const auto found = cache.find (key); found != cache.end())
        return found->second;

    // Renders from the clamped key values so that the image matches its key. The map does not move
    // its entries on insertion, so references handed out earlier stay valid. A null image is
    // stored too, which saves trying an impossible size again.
    return cache.emplace (key, renderShadowImage (key.width, key.height, cornerRadius, colour, key.blur))
        .first->second;
}

int shadowImageMargin (int width, int height, int blur) noexcept
{
    // The sums are done in 64 bits, where even the largest int size or blur cannot overflow.
    const auto w = (juce::int64) juce::jmax (width, 1), h = (juce::int64) juce::jmax (height, 1);
    const auto full = juce::jmax (2 * (juce::int64) blur + 6, (juce::int64) 6);

    if (fitsSizeLimit (w + 2 * full, h + 2 * full))
        return (int) full;

    // Only blurs above the blur routine's limit get a smaller margin here. Blur 1000 asks for 2006
    // and is trimmed to 514; blur 52 gives 110 both times and is not tried again.
    const auto trimmed = 2 * (juce::int64) juce::jlimit (0, TavUI::StackBlur::maxRadius, blur) + 6;

    if (trimmed < full && fitsSizeLimit (w + 2 * trimmed, h + 2 * trimmed))
        return (int) trimmed;

    return -1;
}

juce::Image renderShadowImage (int width, int height, float cornerRadius, juce::Colour colour, int blur)
{
    const auto w = juce::jmax (width, 1), h = juce::jmax (height, 1);
    const auto margin = shadowImageMargin (w, h, blur);

    if (margin < 0)
        return {};

    juce::Image image (juce::Image::ARGB, w + 2 * margin, h + 2 * margin, true, juce::NativeImageType());

    {
        // The inner scope ends the Graphics, and with it the drawing, before the blur works on the
        // pixels.
        juce::Graphics g (image);
        g.setColour (colour);
        g.fillRoundedRectangle ((float) margin, (float) margin, (float) w, (float) h, cornerRadius);
    }

    if (image.isValid() && image.getWidth() > 0 && image.getHeight() > 0 && blur > 0)
    {
        const auto radius = juce::jlimit (2, TavUI::StackBlur::maxRadius, blur);

        switch (image.getFormat())
        {
            case juce::Image::SingleChannel: stackBlurSingleChannel (image, radius); break;
            case juce::Image::RGB:           stackBlurRGB (image, radius); break;
            case juce::Image::ARGB:          stackBlurARGB (image, radius); break;
            case juce::Image::UnknownFormat: break;
        }
    }

    return image;
}

namespace TavUI::ShadowCache
{
std::size_t size()
{
    return shadowImageCache().size();
}

const juce::Image* find (const ShadowImageKey& key)
{
    auto& cache = shadowImageCache();
    const auto found = cache.find (key);
    return found != cache.end() ? &found->second : nullptr;
}

void clearForTesting()
{
    shadowImageCache().clear();
}
} // namespace TavUI::ShadowCache

namespace TavUI::PanelPictureCache
{
std::size_t size() { return panelPictures().size(); }

void clearForTesting() { panelPictures().clear(); }
} // namespace TavUI::PanelPictureCache
