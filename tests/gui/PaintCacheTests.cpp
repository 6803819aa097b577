// What the window keeps between paints: pictures at the display scale
// (ScaledPicture), the fade layer that stands in for the framework's
// transparency layer (FadeLayer), the cached glass cards and the knobs'
// turned pictures. Each must give the pixels that drawing directly gives, or
// differ only as far as its description says.

#include "GuiTestSupport.h"

#include "ui/ControlProperties.h"
#include "ui/FadeLayer.h"
#include "ui/InfoPanel.h"
#include "ui/KnobImageLookAndFeel.h"
#include "ui/PanelPainter.h"
#include "ui/ScaledPicture.h"

namespace
{
/** A background that makes every blend show: a diagonal gradient with a grid
    of small ellipses over it. */
void paintBusyBackground (juce::Graphics& g, juce::Rectangle<int> area)
{
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff2040a0), 0.0f, 0.0f, juce::Colour (0xfff0c020),
                                             (float) area.getWidth(), (float) area.getHeight(), false));
    g.fillRect (area);
    g.setColour (juce::Colour (0xc0e02080));

    for (int y = 0; y < area.getHeight(); y += 9)
        for (int x = 0; x < area.getWidth(); x += 11)
            g.fillEllipse ((float) x, (float) y, 5.5f, 4.5f);
}

/** Largest difference of any channel between two images of one size. */
int largestDifference (const juce::Image& a, const juce::Image& b)
{
    int largest = 0;

    for (int y = 0; y < a.getHeight(); ++y)
    {
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            for (const auto d : { (int) p.getAlpha() - (int) q.getAlpha(), (int) p.getRed() - (int) q.getRed(),
                                  (int) p.getGreen() - (int) q.getGreen(), (int) p.getBlue() - (int) q.getBlue() })
                largest = juce::jmax (largest, std::abs (d));
        }
    }

    return largest;
}

/** A child that counts its paints and draws a ring and a bar. */
struct CountingChild : juce::Component
{
    void paint (juce::Graphics& g) override
    {
        ++paints;
        g.setColour (juce::Colour (0xd0ffffff));
        g.drawEllipse (getLocalBounds().toFloat().reduced (3.0f), 2.5f);
        g.setColour (juce::Colour (0x9000ff40));
        g.fillRect (4, getHeight() / 2, getWidth() - 8, 5);
    }

    int paints = 0;
};

/** A parent with the busy background, holding a glass panel with one child. */
struct FadedScene : juce::Component
{
    FadedScene()
    {
        setSize (240, 160);
        addAndMakeVisible (panel);
        panel.setBounds (13, 17, 200, 120);
        panel.addAndMakeVisible (child);
        child.setBounds (30, 20, 90, 70);
    }

    void paint (juce::Graphics& g) override { paintBusyBackground (g, getLocalBounds()); }

    juce::Image shot (float scale)
    {
        return createComponentSnapshot (getLocalBounds(), true, scale).convertedToFormat (juce::Image::ARGB);
    }

    InfoPanel panel;
    CountingChild child;
};
} // namespace

TEST (FadeLayer, AFadedFrameIsTheFrameworksLayerPixelForPixel)
{
    for (const auto scale : { 1.0f, 2.0f })
    {
        for (const auto alpha : { 0.2f, 0.5f, 0.9f })
        {
            FadedScene kept, framework;
            framework.panel.setCachedComponentImage (nullptr);
            kept.panel.setAlpha (alpha);
            framework.panel.setAlpha (alpha);

            const auto withLayer = kept.shot (scale);
            EXPECT_FALSE (kept.panel.getCachedComponentImage() == nullptr);
            EXPECT_EQ (largestDifference (withLayer, framework.shot (scale)), 0)
                << "scale " << scale << ", alpha " << alpha;
        }
    }
}

TEST (FadeLayer, AnAlphaStepKeepsTheLayerAndARepaintInsideRedrawsIt)
{
    FadedScene scene;
    scene.panel.setAlpha (0.5f);
    scene.shot (1.0f);
    EXPECT_EQ (scene.child.paints, 1);

    for (const auto alpha : { 0.6f, 0.7f, 0.3f })
    {
        scene.panel.setAlpha (alpha);
        const auto frame = scene.shot (1.0f);
        FadedScene fresh;
        fresh.panel.setAlpha (alpha);
        EXPECT_EQ (largestDifference (frame, fresh.shot (1.0f)), 0) << alpha;
    }

    EXPECT_EQ (scene.child.paints, 1) << "an alpha step drew the panel's children again";

    scene.child.repaint();
    scene.shot (1.0f);
    EXPECT_EQ (scene.child.paints, 2);

    // Another scale is another layer.
    scene.shot (2.0f);
    EXPECT_EQ (scene.child.paints, 3);

    // Opaque again: painted directly on every paint.
    scene.panel.setAlpha (1.0f);
    scene.shot (1.0f);
    scene.shot (1.0f);
    EXPECT_EQ (scene.child.paints, 5);
}

TEST (FadeLayer, AFlatFillBlendsAsTheLayerWithinOneUnitAtTheLeftEdge)
{
    const juce::Rectangle<int> area (5, 2, 40, 6);
    juce::Image background (juce::Image::ARGB, 52, 10, true);
    {
        juce::Graphics g (background);
        paintBusyBackground (g, background.getBounds());
    }

    // Every fill the window fades, and a few others.
    const juce::Colour fills[] = { juce::Colours::black, juce::Colours::white, juce::Colour (0x33ffffff),
                                   juce::Colour (0xff821782), juce::Colour (0x80e6e7e8) };
    int exactColours = 0, frames = 0;

    for (const auto fill : fills)
    {
        for (int step = 0; step <= 255; step += 3)
        {
            const auto alpha = (float) step / 255.0f;
            const auto colour = TavUI::layeredFillColour (fill, alpha);

            if (! colour.has_value())
                continue;

            ++exactColours;
            auto layered = background.createCopy(), direct = background.createCopy();
            {
                juce::Graphics g (layered);
                g.reduceClipRegion (area);
                g.beginTransparencyLayer (alpha);
                g.setColour (fill);
                g.fillRect (area);
                g.endTransparencyLayer();
            }
            {
                juce::Graphics g (direct);
                g.setColour (*colour);
                g.fillRect (area);
            }

            ++frames;
            const auto leftEdge = area.withWidth (1);
            EXPECT_LE (largestDifference (layered.getClippedImage (leftEdge), direct.getClippedImage (leftEdge)), 1);
            const auto rest = area.withTrimmedLeft (1);
            ASSERT_EQ (largestDifference (layered.getClippedImage (rest), direct.getClippedImage (rest)), 0)
                << fill.toString() << " at step " << step;
            EXPECT_EQ (
                largestDifference (layered.getClippedImage ({ 0, 0, 52, 2 }), direct.getClippedImage ({ 0, 0, 52, 2 })),
                0);
        }
    }

    EXPECT_GT (frames, 0);

    // The bypass dim and the preset flash always have one.
    for (int step = 0; step <= 255; ++step)
        EXPECT_TRUE (TavUI::layeredFillColour (juce::Colours::black, (float) step / 255.0f).has_value()) << step;
    for (int step = 0; step <= 102; ++step)
        EXPECT_TRUE (TavUI::layeredFillColour (juce::Colours::white, (float) step / 255.0f).has_value()) << step;
    EXPECT_GT (exactColours, 200);
}

TEST (PanelPictures, ACachedCardIsTheDrawnCardWithinTheRoundingOfItsBlends)
{
    TavUI::PanelPictureCache::clearForTesting();
    auto style = makeDefaultPanelStyle();
    style.cornerRadius = 12.0f;

    for (const auto scale : { 1.0f, 1.25f, 2.0f })
    {
        const auto paint = [&] (bool cached)
        {
            juce::Image image (juce::Image::ARGB, juce::roundToInt (300 * scale), juce::roundToInt (200 * scale), true);
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale (scale));
            paintBusyBackground (g, { 300, 200 });
            g.setColour (juce::Colours::black);

            if (cached)
                drawCachedPanel (g, { 20.0f, 16.0f, 240.0f, 160.0f }, style);
            else
                drawShadowedPanel (g, { 20.0f, 16.0f, 240.0f, 160.0f }, style);

            return image;
        };

        const auto drawn = paint (false);
        const auto first = paint (true);
        EXPECT_LE (largestDifference (drawn, first), 4) << scale;
        EXPECT_EQ (largestDifference (first, paint (true)), 0) << scale;
    }

    EXPECT_EQ (TavUI::PanelPictureCache::size(), 3u) << "one picture per scale";

    // The cache keeps the most recent cards only.
    juce::Image image (juce::Image::ARGB, 64, 64, true);
    juce::Graphics g (image);
    for (int i = 0; i < 3 * maxPanelPictures; ++i)
        drawCachedPanel (g, { 0.0f, 0.0f, 20.0f + (float) i, 30.0f }, style);
    EXPECT_EQ (TavUI::PanelPictureCache::size(), (std::size_t) maxPanelPictures);

    // Fractional bounds are drawn, not cached.
    TavUI::PanelPictureCache::clearForTesting();
    drawCachedPanel (g, { 0.5f, 0.0f, 20.0f, 30.0f }, style);
    EXPECT_EQ (TavUI::PanelPictureCache::size(), 0u);
}

TEST (ScaledPicture, AKeptPictureIsTheDirectPaintAtEachScale)
{
    const juce::Rectangle<int> area (8, 4, 120, 72);
    const auto paintArtwork = [&] (juce::Graphics& g)
    {
        g.reduceClipRegion (area);
        paintBusyBackground (g, area);
        g.setColour (juce::Colour (0xa0000000));
        g.drawLine (10.0f, 10.0f, 110.0f, 70.0f, 3.0f);
    };

    TavUI::ScaledPicture picture;

    for (const auto scale : { 1.0f, 1.25f, 2.0f, 1.0f })
    {
        const auto paint = [&] (bool kept)
        {
            juce::Image image (juce::Image::ARGB, juce::roundToInt (140 * scale), juce::roundToInt (90 * scale), true);
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale (scale));

            if (kept)
                picture.draw (g, area, { 1 }, paintArtwork);
            else
                paintArtwork (g);

            return image;
        };

        EXPECT_EQ (largestDifference (paint (true), paint (false)), 0) << scale;
        EXPECT_EQ (picture.getImage().getWidth(), juce::roundToInt (120 * scale)) << scale;
    }

    // A new key is a new picture.
    juce::Image image (juce::Image::ARGB, 140, 90, true);
    juce::Graphics g (image);
    int renders = 0;
    const auto counted = [&] (juce::Graphics&) { ++renders; };
    picture.draw (g, area, { 2 }, counted);
    picture.draw (g, area, { 2 }, counted);
    picture.draw (g, area, { 3 }, counted);
    EXPECT_EQ (renders, 2);
}

TEST (ScaledPicture, AnOpaquePictureIsCutIntoACopiedCoreAndItsEdges)
{
    juce::Image picture (juce::Image::ARGB, 30, 20, true);
    {
        juce::Graphics g (picture);
        g.fillAll (juce::Colour (0xff336699));
    }

    // A right-hand column that is not quite opaque, as resampling leaves one.
    for (int y = 0; y < 20; ++y)
        picture.setPixelAt (29, y, juce::Colour (0xfd336699));

    const auto cut = TavUI::PictureParts::of (picture);
    ASSERT_EQ (cut.parts.size(), 2u);
    EXPECT_EQ (cut.parts[0].image.getFormat(), juce::Image::RGB);
    EXPECT_EQ (cut.parts[0].image.getBounds(), juce::Rectangle<int> (29, 20));
    EXPECT_EQ (cut.parts[1].offset, juce::Point<int> (29, 0));

    // Drawn over something, the parts give what the picture gives.
    const auto over = [&] (bool parts)
    {
        juce::Image image (juce::Image::ARGB, 40, 30, true);
        juce::Graphics g (image);
        paintBusyBackground (g, { 40, 30 });

        if (parts)
            for (const auto& part : cut.parts)
                TavUI::drawPicture (g, part.image, { 3, 4, 30, 20 }, 1.0f, part.offset);
        else
            g.drawImageAt (picture, 3, 4);

        return image;
    };
    const auto fromParts = over (true), whole = over (false);
    const juce::Rectangle<int> core (3, 4, 29, 20);
    EXPECT_EQ (largestDifference (fromParts.getClippedImage (core), whole.getClippedImage (core)), 0);
    EXPECT_LE (largestDifference (fromParts, whole), 1) << "the edges, drawn on their own";

    // A transparent picture stays whole.
    EXPECT_EQ (TavUI::PictureParts::of (juce::Image (juce::Image::ARGB, 8, 8, true)).parts.size(), 1u);
}

TEST (KnobLookAndFeel, AKnobThatStaysIsCopiedFromItsTurnedPicture)
{
    KnobImageLookAndFeel lnf, reference;
    juce::Slider knob (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    knob.getProperties().set (TavUI::ControlProperties::knobType, "knobBlueSmall");
    knob.setBounds (0, 0, 80, 80);
    const auto rotary = knob.getRotaryParameters();

    const auto draw = [&] (KnobImageLookAndFeel& look, float proportion)
    {
        juce::Image image (juce::Image::ARGB, 80, 80, true);
        juce::Graphics g (image);
        look.drawRotarySlider (g, 0, 0, 80, 80, proportion, rotary.startAngleRadians, rotary.endAngleRadians, knob);
        return image;
    };

    const auto first = draw (lnf, 0.3f);
    draw (lnf, 0.3f);
    const auto copied = draw (lnf, 0.3f);
    EXPECT_EQ (largestDifference (first, copied), 0);

    // Turned: the new angle, not the kept picture.
    juce::Slider twin (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    twin.getProperties().set (TavUI::ControlProperties::knobType, "knobBlueSmall");
    twin.setBounds (0, 0, 80, 80);
    juce::Image expected (juce::Image::ARGB, 80, 80, true);
    {
        juce::Graphics g (expected);
        reference.drawRotarySlider (g, 0, 0, 80, 80, 0.7f, rotary.startAngleRadians, rotary.endAngleRadians, twin);
    }
    EXPECT_EQ (largestDifference (draw (lnf, 0.7f), expected), 0);
    EXPECT_GT (largestDifference (draw (lnf, 0.7f), first), 50);
}
