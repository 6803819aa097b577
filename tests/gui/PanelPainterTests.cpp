// The shadowed panel painter: styles, the shadow image cache, placement of
// the blurred layers, clipping to the card, and the three blur kernels.

#include "GuiTestSupport.h"

#include "ui/InfoPanel.h"
#include "ui/PanelPainter.h"
#include "ui/StackBlur.h"

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace
{
/** Each test starts with an empty cache, so that its keys are its own. */
class PanelPainter : public testing::Test
{
protected:
    // The cache is shared by the whole test program, and the tests below assert exact sizes such
    // as 2u or 4u. An entry left by an earlier test would break those counts or hide a missing
    // render.
    void SetUp() override { TavUI::ShadowCache::clearForTesting(); }
    void TearDown() override { TavUI::ShadowCache::clearForTesting(); }
};

/** A card painted at (pad, pad) into an image filled with the background,
    with the given colour (if any) set on the context before the card. */
juce::Image paintCard (juce::Rectangle<float> card, const PanelStyle& style, juce::Colour background,
                       int imageWidth, int imageHeight, juce::Colour contextColour = juce::Colours::black)
{
    juce::Image image (juce::Image::ARGB, imageWidth, imageHeight, true);
    juce::Graphics g (image);
    g.fillAll (background);
    // The context's colour is an input of the panel: the shadow images are drawn as masks filled
    // with it, so it has to be set before the card is painted.
    g.setColour (contextColour);
    drawShadowedPanel (g, card, style);
    return image;
}

// The style is taken by value, so the caller's copy keeps its own radius. The factory styles come
// with 18; most tests here use 12, which shows up in the cache keys as 1200.
PanelStyle withCorner (PanelStyle style, float radius)
{
    style.cornerRadius = radius;
    return style;
}

/** The alpha bytes of an ARGB image. */
std::vector<int> alphaOf (const juce::Image& image)
{
    // Row by row from the top left, one value per pixel. Comparing two of these vectors also
    // compares the pixel counts, but not the shape of the images.
    std::vector<int> alpha;
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < data.height; ++y)
        for (int x = 0; x < data.width; ++x)
            alpha.push_back (data.getPixelColour (x, y).getAlpha());
    return alpha;
}
} // namespace

TEST (PanelStyles, FactoryColours)
{
    const auto d = makeDefaultPanelStyle();
    // The grey 0x4c (76) reaches the style as lighter and darker relatives: 0x64 (100) at the top
    // of the fill, 0x3d (61) at the bottom and 0x6e (110) in the second shadow.
    const auto t = makeTintedPanelStyle (juce::Colour (0xff4c4c4c));
    // The tint's own alpha is replaced everywhere.
    const auto t2 = makeTintedPanelStyle (juce::Colour (0x104c4c4c));
    // A style with no factory behind it has usable shadow geometry but colours of zero alpha, so
    // it casts no shadow until a colour is set. InvisibleLayersAddNothing relies on this.
    const PanelStyle declared;

    struct Case
    {
        const char* name;
        juce::Colour actual;
        juce::uint32 expected;
    };
    const Case cases[] = {
        { "default shadow1", d.shadow1.colour, 0x7a000000 },   { "default shadow2", d.shadow2.colour, 0x3b000000 },
        { "default fillTop", d.fillTop, 0xde0f0f12 },          { "default fillBottom", d.fillBottom, 0xd1030305 },
        { "default outline", d.outline, 0x33ffffff },          { "default sheen", d.sheen, 0x1affffff },
        { "default bottomShade", d.bottomShade, 0x3d000000 },  { "tinted shadow1", t.shadow1.colour, 0x4c000000 },
        { "tinted shadow2", t.shadow2.colour, 0x246e6e6e },    { "tinted fillTop", t.fillTop, 0xe6646464 },
        { "tinted fillBottom", t.fillBottom, 0xd63d3d3d },     { "tinted outline", t.outline, 0x2effffff },
        { "tinted sheen", t.sheen, 0x08ffffff },               { "tinted bottomShade", t.bottomShade, 0x2e000000 },
        { "tint alpha ignored", t2.fillBottom, 0xd63d3d3d },   { "tint alpha ignored 2", t2.shadow2.colour, 0x246e6e6e },
        { "declared shadow1", declared.shadow1.colour, 0 },    { "declared fillTop", declared.fillTop, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (c.actual.getARGB(), c.expected);
    }

    struct LayerCase
    {
        const char* name;
        ShadowLayer layer;
        int blur;
        float spread, offsetY;
    };
    const LayerCase layers[] = {
        { "default 1", d.shadow1, 52, 8.0f, 16.0f }, { "default 2", d.shadow2, 32, 4.0f, 5.0f },
        { "tinted 1", t.shadow1, 36, 5.0f, 10.0f },  { "tinted 2", t.shadow2, 24, 2.0f, 2.0f },
        { "declared 1", declared.shadow1, 52, 8.0f, 16.0f }, { "declared 2", declared.shadow2, 28, 2.0f, 3.0f },
    };
    for (const auto& c : layers)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (c.layer.blur, c.blur);
        EXPECT_EQ (c.layer.spread, c.spread);
        EXPECT_EQ (c.layer.offsetY, c.offsetY);
    }
    for (const auto* s : { &d, &t, &declared })
    {
        EXPECT_EQ (s->cornerRadius, 18.0f);
        EXPECT_EQ (s->outlineThickness, 1.0f);
    }
}

TEST_F (PanelPainter, ADefaultCardMakesTwoImagesPlacedByTheirMargins)
{
    const auto style = withCorner (makeDefaultPanelStyle(), 12.0f);
    paintCard ({ 0.0f, 0.0f, 480.0f, 200.0f }, style, juce::Colours::white, 480, 200);
    ASSERT_EQ (TavUI::ShadowCache::size(), 2u);

    struct Case
    {
        ShadowImageKey key;
        int margin, left, top;
        float spread, offsetY;
    };
    // Key fields are width, height, radius times 100, blur and ARGB. The first layer grows the 480
    // x 200 card by its spread of 8 on each side, giving 496 x 216. The margin is 2 * 52 + 6 =
    // 110, so left is -8 - 110 = -118, and top is the same plus the offset of 16, -102. The second
    // works out alike: 488 x 208, margin 70, left -74, top -74 + 5 = -69.
    const Case cases[] = {
        { { 496, 216, 1200, 52, 0x7a000000 }, 110, -118, -102, 8.0f, 16.0f },
        { { 488, 208, 1200, 32, 0x3b000000 }, 70, -74, -69, 4.0f, 5.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.key.blur);
        const auto* image = TavUI::ShadowCache::find (c.key);
        ASSERT_NE (image, nullptr);
        EXPECT_EQ (image->getWidth(), c.key.width + 2 * c.margin);
        EXPECT_EQ (image->getHeight(), c.key.height + 2 * c.margin);
        EXPECT_EQ (shadowImageMargin (c.key.width, c.key.height, c.key.blur), c.margin);

        // The blurred shape is centred in its margin: fully the layer's alpha
        // in the middle, clear beyond one blur radius outside the shape.
        EXPECT_EQ (image->getPixelAt (image->getWidth() / 2, image->getHeight() / 2).getAlpha(),
                   (juce::uint8) (c.key.colour >> 24));
        // For blur 52 this is column 110 - 52 - 1 = 57. A window of 52 to the right ends at column
        // 109, one short of the shape's first column, so nothing may reach it.
        EXPECT_EQ (image->getPixelAt (c.margin - c.key.blur - 1, image->getHeight() / 2).getAlpha(), 0);
        EXPECT_GT (image->getPixelAt (c.margin, image->getHeight() / 2).getAlpha(), 0);

        // The layer alone, drawn into a larger canvas at an origin of (300,
        // 300), is the cached mask drawn at (left, top) with opaque black;
        // one pixel off anywhere would not be.
        const auto drawn = [&] (std::function<void (juce::Graphics&)> draw)
        {
            // The canvas has to hold the whole image, or clipping could hide a misplaced edge. The
            // larger one is 716 x 436 and starts at (300 - 118, 300 - 102) = (182, 198), so it
            // ends at (898, 634).
            juce::Image canvas (juce::Image::ARGB, 1200, 1000, true);
            juce::Graphics g (canvas);
            g.setOrigin ({ 300, 300 });
            g.setColour (juce::Colours::black);
            draw (g);
            return alphaOf (canvas);
        };
        const auto layer = drawn ([&] (juce::Graphics& g)
                                  { drawShadowLayer (g, { 0.0f, 0.0f, 480.0f, 200.0f }, 12.0f,
                                                     juce::Colour ((juce::uint32) c.key.colour), c.key.blur, c.spread, c.offsetY); });
        // The final true makes drawImageAt use only the image's alpha and fill it with the current
        // colour, which is the opaque black set above.
        const auto at = [&] (int dx, int dy)
        { return drawn ([&] (juce::Graphics& g) { g.drawImageAt (*image, c.left + dx, c.top + dy, true); }); };
        EXPECT_EQ (layer, at (0, 0));
        EXPECT_NE (layer, at (1, 0));
        EXPECT_NE (layer, at (0, -1));
    }
    // Drawing the two layers again on their own must find the existing keys. A third entry would
    // mean that drawShadowLayer and drawShadowedPanel compute different sizes for one card.
    EXPECT_EQ (TavUI::ShadowCache::size(), 2u);
}

TEST_F (PanelPainter, RepaintsAndOtherCallersReuseTheImages)
{
    InfoPanel first, second;
    first.setSize (480, 200);
    second.setSize (480, 200);
    guitest::snapshot (first, "first");
    ASSERT_EQ (TavUI::ShadowCache::size(), 2u);
    // The panel is never given a style here, yet its images are found under the keys of the
    // default style with radius 12. That is also why paintCard can share them below.
    const auto* image = TavUI::ShadowCache::find ({ 496, 216, 1200, 52, 0x7a000000 });
    ASSERT_NE (image, nullptr);

    guitest::snapshot (first, "again");
    guitest::snapshot (second, "second");
    paintCard ({ 0.0f, 0.0f, 480.0f, 200.0f }, withCorner (makeDefaultPanelStyle(), 12.0f), juce::Colours::white, 480, 200);
    EXPECT_EQ (TavUI::ShadowCache::size(), 2u);
    // The count alone would not notice an entry that was dropped and built again, so the address
    // of the image is compared as well.
    EXPECT_EQ (TavUI::ShadowCache::find ({ 496, 216, 1200, 52, 0x7a000000 }), image);

    // Another size or style adds its own.
    second.setSize (240, 288);
    guitest::snapshot (second, "other-size");
    EXPECT_EQ (TavUI::ShadowCache::size(), 4u);
    paintCard ({ 0.0f, 0.0f, 488.0f, 36.0f }, withCorner (makeTintedPanelStyle (juce::Colour (0xff4c4c4c)), 12.0f),
               juce::Colours::white, 488, 36);
    EXPECT_EQ (TavUI::ShadowCache::size(), 6u);
    // The tinted spreads are 5 and 2, so the 488 x 36 card gives shapes of 498 x 46 and 492 x 40.
    // Neither matches an earlier key, which takes the count from 4 to 6.
    EXPECT_NE (TavUI::ShadowCache::find ({ 498, 46, 1200, 36, 0x4c000000 }), nullptr);
    EXPECT_NE (TavUI::ShadowCache::find ({ 492, 40, 1200, 24, 0x246e6e6e }), nullptr);
}

TEST_F (PanelPainter, InvisibleLayersAddNothing)
{
    juce::Image canvas (juce::Image::ARGB, 100, 100, true);
    {
        juce::Graphics g (canvas);
        // White with zero alpha: the colour value itself is not zero, so the layer has to be
        // skipped because of its alpha.
        drawShadowLayer (g, { 10.0f, 10.0f, 50.0f, 50.0f }, 12.0f, juce::Colour (0x00ffffff), 20, 2.0f, 3.0f);
    }
    EXPECT_EQ (TavUI::ShadowCache::size(), 0u);
    EXPECT_EQ (canvas.getPixelAt (35, 35).getAlpha(), 0);

    // The declared style has transparent shadows: a card without any image.
    paintCard ({ 0.0f, 0.0f, 100.0f, 60.0f }, PanelStyle(), juce::Colours::white, 100, 60);
    EXPECT_EQ (TavUI::ShadowCache::size(), 0u);
}

TEST_F (PanelPainter, RadiiWithOneKeyShareOneImage)
{
    const juce::Colour colour (0x80000000);
    // The radius is keyed in hundredths, rounded to the nearest: 12.001 and 12.004 both become
    // 1200, while 12.006 becomes 1201. The image made for the first radius then serves the others
    // with that key.
    const auto& a = getShadowImage (100, 50, 12.001f, colour, 10);
    const auto& b = getShadowImage (100, 50, 12.004f, colour, 10);
    EXPECT_EQ (&a, &b);
    EXPECT_EQ (TavUI::ShadowCache::size(), 1u);

    // The references a and b stay in use while more images are added, so the address checks depend
    // on the cache not moving its entries when it grows.
    const auto& c = getShadowImage (100, 50, 12.006f, colour, 10);
    EXPECT_NE (&a, &c);
    EXPECT_EQ (makeShadowImageKey (100, 50, 12.006f, colour, 10).cornerKey, 1201);
    EXPECT_EQ (TavUI::ShadowCache::size(), 2u);

    // Sizes and blurs are raised before keying.
    EXPECT_EQ (&getShadowImage (0, -5, 12.0f, colour, 1), &getShadowImage (1, 1, 12.0f, colour, 2));
    EXPECT_EQ (&getShadowImage (1, 1, 12.0f, colour, -7), &getShadowImage (1, 1, 12.0f, colour, 2));
    // The three are radius keys 1200 and 1201 at 100 x 50, plus one 1 x 1 image. The calls with
    // sizes 0 and -5 and blurs 1 and -7 all landed on that last one.
    EXPECT_EQ (TavUI::ShadowCache::size(), 3u);
    EXPECT_EQ (getShadowImage (1, 1, 12.0f, colour, 2).getWidth(), 1 + 2 * 10);
    // Size, blur and radius key equal those of the first image, so only the alpha, 0x81 against
    // 0x80, separates them. Colours that differ by one step must not share an image.
    EXPECT_NE (&getShadowImage (100, 50, 12.0f, colour.withAlpha ((juce::uint8) 0x81), 10), &a);

    // Keys order field by field.
    const ShadowImageKey k { 10, 10, 100, 2, 5 };
    EXPECT_TRUE ((k < ShadowImageKey { 10, 10, 100, 2, 6 }));
    // The height decides here although the later fields are smaller; in the next check the width
    // decides alone. Comparing each field on its own would give no consistent order.
    EXPECT_TRUE ((k < ShadowImageKey { 10, 11, 0, 0, 0 }));
    EXPECT_FALSE ((k < ShadowImageKey { 9, 99, 999, 99, 99 }));
    // A key must not be less than itself. Ordered containers and sorts treat two keys as equal
    // when neither is less, so a true here would make lookups fail.
    EXPECT_FALSE (k < k);
}

TEST_F (PanelPainter, BlurRadiiOutsideTheTablesRange)
{
    const juce::Colour colour (0xff000000);
    // With blur 2 the margin is 10, so the image is 120 x 80 and lands at (0, 0). The canvas is
    // exactly that size and shows all of it.
    const auto layerImage = [] (int blur)
    {
        juce::Image canvas (juce::Image::ARGB, 120, 80, true);
        juce::Graphics g (canvas);
        drawShadowLayer (g, { 10.0f, 10.0f, 100.0f, 60.0f }, 12.0f, juce::Colour (0xff000000), blur, 0.0f, 0.0f);
        return canvas;
    };

    // Below 2: blur, key, margin and placement all as 2.
    const auto two = alphaOf (layerImage (2));
    for (const auto blur : { 1, 0, -3 })
    {
        SCOPED_TRACE (blur);
        EXPECT_EQ (alphaOf (layerImage (blur)), two);
    }
    EXPECT_EQ (TavUI::ShadowCache::size(), 1u);
    // The colour field is a signed int and 0xff000000 does not fit one without a cast, unlike the
    // colours with a smaller alpha in the other keys. The width shows that the margin is that of
    // blur 2 as well.
    EXPECT_EQ (TavUI::ShadowCache::find ({ 100, 60, 1200, 2, (int) 0xff000000 })->getWidth(), 100 + 2 * 10);

    // Above 254: blurred with 254, but the margin grows with the blur.
    const auto& r254 = getShadowImage (100, 60, 12.0f, colour, 254);
    for (const auto blur : { 255, 300 })
    {
        SCOPED_TRACE (blur);
        const auto& image = getShadowImage (100, 60, 12.0f, colour, blur);
        const auto margin = 2 * blur + 6;
        ASSERT_EQ (image.getWidth(), 100 + 2 * margin);
        ASSERT_EQ (image.getHeight(), 60 + 2 * margin);
        // 514 is the margin of the 254 image, 2 * 254 + 6. Blur 255 has margin 516 and so a shift
        // of 2; blur 300 has 606 and a shift of 92. Moving by the shift lines up the two shapes.
        const auto shift = margin - 514;
        int mismatches = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto sx = x - shift, sy = y - shift;
                const auto expected = juce::isPositiveAndBelow (sx, r254.getWidth()) && juce::isPositiveAndBelow (sy, r254.getHeight())
                                          ? r254.getPixelAt (sx, sy).getAlpha()
                                          : 0;
                // Outside the smaller image the larger one must be clear. Mismatches are counted
                // and checked once, since an expectation per pixel could report over a million
                // failures.
                mismatches += image.getPixelAt (x, y).getAlpha() != expected ? 1 : 0;
            }
        EXPECT_EQ (mismatches, 0);
    }
    // The wider margin is taken back when the layer is placed, so on the canvas the two blurs
    // cannot be told apart.
    EXPECT_EQ (alphaOf (layerImage (300)), alphaOf (layerImage (254)));
}

TEST_F (PanelPainter, AbsurdBlursAndSizesStayWithinTheImageLimit)
{
    const juce::Colour colour (0xff000000);

    // 2 x 10000 + 6 on each side would be a 40112 x 40072 image: the margin
    // shrinks to what the 254 blur needs, and the layer looks like one of 254.
    EXPECT_EQ (shadowImageMargin (100, 60, 10000), 514);
    const auto& huge = getShadowImage (100, 60, 12.0f, colour, 10000);
    EXPECT_EQ (huge.getWidth(), 100 + 2 * 514);
    EXPECT_EQ (alphaOf (huge), alphaOf (getShadowImage (100, 60, 12.0f, colour, 254)));
    // Twice the largest int plus 6 does not fit an int, so this value would go wrong if the margin
    // were worked out in plain int before being limited.
    EXPECT_EQ (shadowImageMargin (100, 60, std::numeric_limits<int>::max()), 514);
    EXPECT_EQ (shadowImageMargin (100, 60, 5000), 514);
    // Large blurs that fit keep their margin.
    EXPECT_EQ (shadowImageMargin (100, 60, 1000), 2006);

    // A card too large for any margin gets no image and draws no layer.
    EXPECT_EQ (shadowImageMargin (20000, 100, 52), -1);
    // -1 means that no margin fits. Even the smallest one, 2 * 2 + 6 = 10, would make this image
    // 8020 x 8020.
    EXPECT_EQ (shadowImageMargin (8000, 8000, 2), -1);
    EXPECT_FALSE (renderShadowImage (20000, 100, 12.0f, colour, 52).isValid());
    juce::Image canvas (juce::Image::ARGB, 64, 64, true);
    {
        juce::Graphics g (canvas);
        drawShadowLayer (g, { 0.0f, 0.0f, 20000.0f, 64.0f }, 12.0f, colour, 52, 0.0f, 0.0f);
        // A width of 1.0e30 is beyond the range of int, where a direct conversion from float is
        // undefined. It has to be caught while it is still a float.
        drawShadowLayer (g, { 0.0f, 0.0f, 1.0e30f, 64.0f }, 12.0f, colour, 52, 0.0f, 0.0f);
        drawShadowLayer (g, { 0.0f, 0.0f, 64.0f, 64.0f }, 12.0f, colour, 10000, 0.0f, 0.0f);
    }
    EXPECT_GT (canvas.getPixelAt (32, 32).getAlpha(), 0); // from the last, sane layer only
}

TEST_F (PanelPainter, NothingOutsideTheCardChanges)
{
    const juce::Rectangle<float> card { 20.0f, 30.0f, 240.0f, 120.0f };
    struct Case
    {
        const char* name;
        PanelStyle style;
    };
    for (const auto& [name, style] : { Case { "default", withCorner (makeDefaultPanelStyle(), 12.0f) },
                                       Case { "tinted", withCorner (makeTintedPanelStyle (juce::Colour (0xff4c4c4c)), 12.0f) },
                                       Case { "radius-40", withCorner (makeDefaultPanelStyle(), 40.0f) } })
    {
        SCOPED_TRACE (name);
        const auto image = paintCard (card, style, juce::Colours::white, 300, 200);
        guitest::writePng (image, juce::String ("over-white-") + name);

        juce::Path shape;
        shape.addRoundedRectangle (card, style.cornerRadius);
        int outside = 0, changedOutside = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                // Only pixels that the rounded rectangle does not touch at all.
                const auto fx = (float) x, fy = (float) y;
                // Five points of the pixel are tried, its corners and its centre. Pixels on the
                // antialiased edge usually have one of them inside and are skipped, because the
                // card may change those.
                if (shape.contains (fx, fy) || shape.contains (fx + 1.0f, fy) || shape.contains (fx, fy + 1.0f)
                    || shape.contains (fx + 1.0f, fy + 1.0f) || shape.contains (fx + 0.5f, fy + 0.5f))
                    continue;
                ++outside;
                changedOutside += image.getPixelAt (x, y) != juce::Colours::white ? 1 : 0;
            }
        // The card's box covers 28800 of the 60000 pixels, which leaves 31200. A larger count
        // proves that the cut-off corners were examined too, so a clip to the plain rectangle
        // would be noticed.
        EXPECT_GT (outside, 300 * 200 - 240 * 120);
        EXPECT_EQ (changedOutside, 0);
        // The card itself is dark.
        EXPECT_LT (image.getPixelAt (140, 90).getBrightness(), 0.5f);
    }
}

TEST_F (PanelPainter, TheShadowsTakeTheContextsFill)
{
    const auto style = withCorner (makeDefaultPanelStyle(), 12.0f);
    const juce::Rectangle<float> card { 0.0f, 0.0f, 200.0f, 120.0f };
    const auto black = paintCard (card, style, juce::Colours::white, 200, 120);
    // The context's colour is not part of the cache key: both cards draw the same two images, and
    // the colour is applied only when the masks are filled.
    const auto red = paintCard (card, style, juce::Colours::white, 200, 120, juce::Colours::red);
    guitest::writePng (red, "red-shadows");

    // Away from the sheen, where the layers show through the translucent fill.
    const auto b = black.getPixelAt (100, 100), r = red.getPixelAt (100, 100);
    // The fill is nearly neutral, with blue 2 or 3 steps above red (0x0f0f12 and 0x030305), so
    // over white and black a small difference remains.
    EXPECT_LE (std::abs (b.getRed() - b.getBlue()), 3);
    EXPECT_GT (r.getRed(), r.getGreen() + 20);
    // Red and black both have a green of 0, so changing between them may only move the red
    // channel.
    EXPECT_EQ (r.getGreen(), b.getGreen());

    // Without shadows the context's colour does not matter.
    auto flat = style;
    flat.shadow1.colour = flat.shadow2.colour = juce::Colours::transparentBlack;
    EXPECT_EQ (alphaOf (paintCard (card, flat, juce::Colours::white, 200, 120)),
               alphaOf (paintCard (card, flat, juce::Colours::white, 200, 120, juce::Colours::red)));
    // Over an opaque background the alpha stays at 255 whatever is painted, so a pixel's colour is
    // compared as well.
    EXPECT_EQ (paintCard (card, flat, juce::Colours::white, 200, 120).getPixelAt (100, 100),
               paintCard (card, flat, juce::Colours::white, 200, 120, juce::Colours::red).getPixelAt (100, 100));
}

TEST_F (PanelPainter, TinyCardsStillGetFillAndOutline)
{
    struct Case
    {
        float w, h;
        bool drawsSomething;
    };
    // The radius of 12 is more than half of the narrow sides, so the corners cannot keep their
    // full size. Only the empty card may leave the image untouched.
    const Case cases[] = { { 0.0f, 0.0f, false }, { 1.0f, 40.0f, true }, { 2.0f, 40.0f, true },
                           { 3.0f, 40.0f, true }, { 40.0f, 2.0f, true } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.w) + " x " + juce::String (c.h));
        const auto image = paintCard ({ 4.0f, 4.0f, c.w, c.h }, withCorner (makeDefaultPanelStyle(), 12.0f),
                                      juce::Colours::white, 50, 50);
        int changed = 0;
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 50; ++x)
                changed += image.getPixelAt (x, y) != juce::Colours::white ? 1 : 0;
        EXPECT_EQ (changed > 0, c.drawsSomething);
    }

    // Bounds no component has: drawn or not, nothing breaks.
    for (const auto& bad : { juce::Rectangle<float> { 4.0f, 4.0f, -5.0f, 10.0f },
                             juce::Rectangle<float> { 4.0f, 4.0f, std::nanf (""), 10.0f },
                             juce::Rectangle<float> { 4.0f, 4.0f, 10.0f, std::numeric_limits<float>::infinity() } })
        paintCard (bad, withCorner (makeDefaultPanelStyle(), 12.0f), juce::Colours::white, 50, 50);

    // 2 px wide: without sheen and shade the card is just fill plus outline,
    // so it looks the same with them transparent.
    auto plain = withCorner (makeDefaultPanelStyle(), 12.0f);
    plain.sheen = plain.bottomShade = juce::Colours::transparentBlack;
    const juce::Rectangle<float> narrow { 4.0f, 4.0f, 2.0f, 40.0f };
    // The background is transparent here on purpose: a sheen or shade drawn by mistake would raise
    // the alpha, which over white would be 255 either way.
    EXPECT_EQ (alphaOf (paintCard (narrow, plain, juce::Colours::transparentBlack, 10, 50)),
               alphaOf (paintCard (narrow, withCorner (makeDefaultPanelStyle(), 12.0f), juce::Colours::transparentBlack, 10, 50)));
}

// Nothing is asserted here. The test writes six PNG files, three cards over two backgrounds, to be
// looked at.
TEST_F (PanelPainter, Gallery)
{
    // The cards over the window's dark background and over a light one.
    struct Card
    {
        const char* name;
        PanelStyle style;
        int w, h;
    };
    const Card cards[] = {
        { "default-480x200", withCorner (makeDefaultPanelStyle(), 12.0f), 480, 200 },
        { "default-240x288", withCorner (makeDefaultPanelStyle(), 12.0f), 240, 288 },
        { "tinted-488x204", withCorner (makeTintedPanelStyle (juce::Colour (0xff4c4c4c)), 12.0f), 488, 204 },
    };
    for (const auto& c : cards)
        for (const auto background : { juce::Colour (0xff2d2d2d), juce::Colour (0xffb8b8b8) })
        {
            // The image leaves 40 pixels around the card, so a shadow that escaped the clip would
            // show in the picture.
            auto image = paintCard ({ 40.0f, 40.0f, (float) c.w, (float) c.h }, c.style, background, c.w + 80, c.h + 80);
            guitest::writePng (image, juce::String (c.name) + (background.getBrightness() < 0.5f ? "-dark" : "-light"));
        }
}

//==============================================================================
namespace
{
// One row per kernel, so that the tests below run the same checks on each. The channel count is
// the number of bytes compared per pixel; the bitmap's pixelStride is the step from one pixel to
// the next.
struct KernelCase
{
    const char* name;
    juce::Image::PixelFormat format;
    int channels;
    void (*blur) (juce::Image&, int);
};

const KernelCase kernels[] = {
    { "single channel", juce::Image::SingleChannel, 1, stackBlurSingleChannel },
    { "RGB", juce::Image::RGB, 3, stackBlurRGB },
    { "ARGB", juce::Image::ARGB, 4, stackBlurARGB },
};

juce::Image noiseImage (juce::Image::PixelFormat format, int w, int h, int seed)
{
    juce::Image image (format, w, h, true);
    // A fixed seed gives the same bytes on each run, so a failure can be repeated.
    juce::Random random (seed);
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            auto* p = data.getPixelPointer (x, y);
            // Blocks and edges as well as noise, so that large radii matter.
            const auto block = ((x / 7 + y / 5) % 2) * 200;
            // The block adds 0 or 200 and the noise 0 to 55, so bytes fall in 0..55 or 200..255.
            // At (7, 0) the block is 200, at (7, 5) it is 0 again. The bytes are independent, so
            // an ARGB pixel may hold colours above its alpha.
            for (int c = 0; c < data.pixelStride; ++c)
                p[c] = (juce::uint8) juce::jlimit (0, 255, block + random.nextInt (56));
        }
    return image;
}

// Reads the stored bytes instead of colours, because getPixelColour would divide ARGB values by
// their alpha and change what the kernel really wrote.
std::vector<int> channelBytes (const juce::Image& image, int channels)
{
    std::vector<int> bytes;
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < data.height; ++y)
        for (int x = 0; x < data.width; ++x)
            for (int c = 0; c < channels; ++c)
                bytes.push_back (data.getPixelPointer (x, y)[c]);
    return bytes;
}

/** The blur by its definition: per pass the tent weights r + 1 - |i| over
    offsets -r..r, pixels beyond the border repeating the edge pixel, divided
    by (r + 1)^2; horizontal, then vertical; exact arithmetic, rounded once. */
std::vector<int> tentReference (const std::vector<int>& bytes, int w, int h, int channels, int r)
{
    const auto at = [&] (const std::vector<double>& v, int x, int y, int c)
    { return v[(size_t) (((juce::jlimit (0, h - 1, y) * w) + juce::jlimit (0, w - 1, x)) * channels + c)]; };
    // The tent weights add up to this: for r = 2 they are 1 + 2 + 3 + 2 + 1 = 9 = 3 * 3. With r =
    // 1 the row 0, 0, 255 gives 255 / 4 = 63.75 in the middle and, with the edge repeated, 765 / 4
    // = 191.25 at the end.
    const auto divisor = (double) (r + 1) * (double) (r + 1);
    std::vector<double> source (bytes.begin(), bytes.end()), across (source.size()), down (source.size());

    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < channels; ++c)
            {
                double sum = 0.0;
                for (int i = -r; i <= r; ++i)
                    sum += (r + 1 - std::abs (i)) * at (source, x + i, y, c);
                across[(size_t) ((y * w + x) * channels + c)] = sum / divisor;
            }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < channels; ++c)
            {
                double sum = 0.0;
                // The second pass reads the unrounded results of the first, so no rounding error
                // is carried from one direction to the other.
                for (int i = -r; i <= r; ++i)
                    sum += (r + 1 - std::abs (i)) * at (across, x, y + i, c);
                down[(size_t) ((y * w + x) * channels + c)] = sum / divisor;
            }
    std::vector<int> result;
    for (const auto v : down)
        result.push_back ((int) std::lround (v));
    return result;
}
} // namespace

TEST (StackBlurKernels, MatchTheTentFilterWithinTwoSteps)
{
    struct Size
    {
        int w, h;
    };
    // The one-pixel sizes make a pass run on a line with nothing but its edge pixel, and radius 60
    // is wider than any of the images, so its windows always run past both borders.
    for (const auto& k : kernels)
        for (const auto size : { Size { 37, 23 }, Size { 1, 9 }, Size { 9, 1 }, Size { 1, 1 } })
            for (const auto radius : { 1, 2, 3, 7, 20, 60 })
            {
                SCOPED_TRACE (juce::String (k.name) + " " + juce::String (size.w) + "x" + juce::String (size.h) + " r "
                              + juce::String (radius));
                auto image = noiseImage (k.format, size.w, size.h, radius);
                // The reference must be computed first, since the kernel overwrites the image in
                // place. The allowance of two steps below is for the kernel's integer division.
                const auto reference = tentReference (channelBytes (image, k.channels), size.w, size.h, k.channels, radius);
                k.blur (image, radius);
                const auto blurred = channelBytes (image, k.channels);
                ASSERT_EQ (blurred.size(), reference.size());
                int worst = 0;
                for (size_t i = 0; i < blurred.size(); ++i)
                    worst = juce::jmax (worst, std::abs (blurred[i] - reference[i]));
                EXPECT_LE (worst, 2);
            }
}

TEST (StackBlurKernels, RadiusLimitsAndOtherFormats)
{
    for (const auto& k : kernels)
    {
        SCOPED_TRACE (k.name);
        const auto original = noiseImage (k.format, 30, 20, 5);
        const auto blurredWith = [&] (int radius)
        {
            // A juce::Image is a shared handle, so a plain copy would let the kernel blur the
            // original too and spoil the later comparisons.
            auto image = original.createCopy();
            k.blur (image, radius);
            return channelBytes (image, k.channels);
        };
        EXPECT_EQ (blurredWith (0), channelBytes (original, k.channels));
        EXPECT_EQ (blurredWith (-4), channelBytes (original, k.channels));
        // Guards the checks around it: a kernel that did nothing at all would pass the others in
        // this group.
        EXPECT_NE (blurredWith (1), channelBytes (original, k.channels));
        EXPECT_EQ (blurredWith (255), blurredWith (254));
        EXPECT_EQ (blurredWith (10000), blurredWith (254));

        // Each kernel leaves images of the other formats alone.
        for (const auto& other : kernels)
            if (other.format != k.format)
            {
                auto image = noiseImage (other.format, 10, 10, 1);
                const auto before = channelBytes (image, other.channels);
                k.blur (image, 5);
                EXPECT_EQ (channelBytes (image, other.channels), before);
            }
        juce::Image null;
        // An image without pixels has no result to compare; the call only has to return.
        k.blur (null, 5);
    }

    // A flat image stays flat: the rounded-up multipliers never overshoot.
    for (const auto& k : kernels)
        for (const auto radius : { 1, 2, 52, 254 })
        {
            juce::Image image (k.format, 40, 30, false);
            {
                // The inner scope releases the bitmap before the kernel opens the image itself, so
                // the written pixels are in place by then.
                const juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);
                for (int y = 0; y < 30; ++y)
                    for (int x = 0; x < 40; ++x)
                        for (int c = 0; c < data.pixelStride; ++c)
                            data.getPixelPointer (x, y)[c] = 255;
            }
            k.blur (image, radius);
            // 255 is the hardest value: one step too high would wrap to 0 in a byte, one too low
            // would give 254. For r = 2 the sum is 2295, and 2295 * 456 / 4096 = 255.5, which the
            // shift cuts to 255.
            for (const auto v : channelBytes (image, k.channels))
                ASSERT_EQ (v, 255) << k.name << " r " << radius;
        }
}

TEST (StackBlurKernels, DivisionTablesMatchThePublishedOnes)
{
    // The first entries of the published mul_table and shg_table.
    const int multipliers[] = { 512, 512, 456, 512, 328, 456, 335, 512, 405, 328, 271, 456, 388, 335, 292, 512, 454 };
    const int shifts[] = { 9, 11, 12, 13, 13, 14, 14, 15, 15, 15, 15, 16, 16, 16, 16, 17, 17 };
    for (int r = 0; r < 17; ++r)
    {
        EXPECT_EQ (TavUI::StackBlur::multiplier (r), multipliers[r]) << r;
        EXPECT_EQ (TavUI::StackBlur::shift (r), shifts[r]) << r;
    }
    for (int r = 1; r <= 254; ++r)
    {
        // Close to 1 / (r + 1)^2 everywhere, never below it.
        const auto ratio = TavUI::StackBlur::multiplier (r) * std::pow (2.0, -TavUI::StackBlur::shift (r)) * (r + 1) * (r + 1);
        // A right shift drops the fraction, so a ratio under 1 would darken flat areas by a step.
        // For r = 2 it is 456 / 4096 * 9 = 1.002.
        EXPECT_GE (ratio, 1.0) << r;
        EXPECT_LT (ratio, 1.004) << r;
    }
    // The largest radius is also the tightest for the arithmetic: a window of 255s sums to 255 *
    // 65025 = 16581375, and times 259 that is 4294576125, just under 2^32. It fits an unsigned
    // 32-bit value but not a signed one.
    EXPECT_EQ (TavUI::StackBlur::multiplier (254), 259);
    EXPECT_EQ (TavUI::StackBlur::shift (254), 24);
}
