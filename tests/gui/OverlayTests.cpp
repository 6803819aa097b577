// The fading overlay: tick-counted fades, flashes, show and hide, its two
// looks, and clicks passing through it. Each tick is one timerCallback call;
// no test runs the message loop while counting ticks, so the real timer never
// adds one.

#include "GuiTestSupport.h"

#include "ui/EphemeralOverlay.h"
#include "ui/InfoPanel.h"
#include "ui/PanelPainter.h"

#include <cmath>
#include <memory>

namespace
{
/** Within one step per channel (the framework's blending rounds). */
::testing::AssertionResult near (juce::Colour actual, juce::Colour expected)
{
    const auto d = juce::jmax (std::abs (actual.getRed() - expected.getRed()), std::abs (actual.getGreen() - expected.getGreen()),
                               std::abs (actual.getBlue() - expected.getBlue()), std::abs (actual.getAlpha() - expected.getAlpha()));
    if (d <= 1)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual.toDisplayString (true) << " is not " << expected.toDisplayString (true);
}

/** The component's alpha as a whole number of 1/255 steps, or -1 when it is
    not one. */
int alphaSteps (const juce::Component& c)
{
    // JUCE keeps a component's alpha in 8 bits, so a value read back should be a whole step: 0.8
    // gives 204. The -1 for anything else fails the callers' checks for 0 or more.
    const auto steps = c.getAlpha() * 255.0f;
    return std::abs (steps - std::round (steps)) < 1.0e-3f ? (int) std::lround (steps) : -1;
}

/** Invisible at alpha 0, with its timer stopped. */
::testing::AssertionResult isGone (const EphemeralOverlay& overlay)
{
    // The three conditions belong together: an overlay at alpha 0 that is still visible or still
    // ticking has not finished.
    if (! overlay.isVisible() && overlay.getAlpha() == 0.0f && ! overlay.isTimerRunning())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "visible " << overlay.isVisible() << ", alpha " << overlay.getAlpha()
                                         << ", ticking " << overlay.isTimerRunning();
}

/** Ticks until the timer stops (at most limit); checks every alpha is a step. */
int ticksUntilStopped (EphemeralOverlay& overlay, int limit = 1000)
{
    int ticks = 0;
    // Calls the timer by hand, so the count is exact and takes no real time. The limit stops an
    // overlay that does not finish, and the wrong count then fails in the caller.
    while (overlay.isTimerRunning() && ticks < limit)
    {
        overlay.timerCallback();
        ++ticks;
        EXPECT_GE (alphaSteps (overlay), 0) << "tick " << ticks;
    }
    return ticks;
}
} // namespace

TEST (EphemeralOverlay, StartsInvisibleAndClickThrough)
{
    EphemeralOverlay overlay;
    EXPECT_TRUE (isGone (overlay));
    bool self = true, children = true;
    overlay.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_FALSE (children);
    EXPECT_FALSE (overlay.isTimerRunning());
    EXPECT_EQ (overlay.fillColour.getARGB(), 0x33ffffffu);
    EXPECT_EQ (overlay.cornerRadius, 12.0f);
    EXPECT_EQ (overlay.targetAlpha, 0.2f);
}

TEST (EphemeralOverlay, AShowFadeEndsOnTheFifteenthTick)
{
    juce::Component parent;
    // The sibling is added last and so lies in front at first. The overlay has to move from index
    // 0 to 1 when it is shown.
    EphemeralOverlay overlay, sibling;
    parent.addChildComponent (overlay);
    parent.addAndMakeVisible (sibling);

    overlay.show (0.8f);
    EXPECT_TRUE (overlay.isVisible());
    EXPECT_EQ (parent.getIndexOfChildComponent (&overlay), 1) << "brought to the front";
    EXPECT_FALSE (overlay.hasKeyboardFocus (true));

    int previous = 0;
    for (int tick = 1; tick <= 14; ++tick)
    {
        overlay.timerCallback();
        const auto steps = alphaSteps (overlay);
        ASSERT_GE (steps, 0) << tick;
        // The fade is linear over 15 ticks. A target of 0.8 is 204 steps, or 13.6 per tick, so
        // tick 1 gives 14 and tick 14 gives 190.
        EXPECT_EQ (steps, juce::roundToInt (0.8f * (float) tick / 15.0f * 255.0f)) << tick;
        EXPECT_GT (steps, previous);
        previous = steps;
        // The timer must keep running up to the fourteenth tick, or the fade would stop short of
        // its target.
        EXPECT_TRUE (overlay.isTimerRunning()) << tick;
    }
    overlay.timerCallback();
    EXPECT_FALSE (overlay.isTimerRunning());
    // The last tick lands on the target exactly, and a finished show leaves the overlay visible
    // with its timer stopped.
    EXPECT_EQ (alphaSteps (overlay), 204);
    EXPECT_TRUE (overlay.isVisible());

    // Hiding from there takes 15 ticks too and ends invisible.
    overlay.hide();
    EXPECT_EQ (ticksUntilStopped (overlay), 15);
    EXPECT_TRUE (isGone (overlay));
}

TEST (EphemeralOverlay, FlashesRunTheirRepeatsAndEndInvisible)
{
    // cycles and ticks are the expected results. The tick count is the cycles times the sum of
    // both fades, so 50 / 300 ms with 3 repeats gives 3 x (3 + 18) = 63. Zero repeats still flash
    // once, and a zero or negative time still takes one tick.
    struct Case
    {
        int inMs, outMs, repeats, cycles, ticks;
    };
    // 60 ms is 4 ticks, 260 ms 16, 50 ms 3, 300 ms 18, 0 ms (as 1 ms) 1.
    const Case cases[] = {
        { 60, 260, 1, 1, 20 }, { 60, 260, 2, 2, 40 }, { 50, 300, 1, 1, 21 },
        { 50, 300, 3, 3, 63 }, { 0, 0, 0, 1, 2 },    { 0, -5, 2, 2, 4 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.inMs) + "/" + juce::String (c.outMs) + " x" + juce::String (c.repeats));
        EphemeralOverlay overlay;
        overlay.startFlash (c.inMs, c.outMs, 0.6f, c.repeats);

        int ticks = 0, cycles = 0, peak = 0;
        // The phase is remembered from before each tick, so that the change from fading in to
        // fading out can be seen and counted once per flash.
        auto lastPhase = overlay.phase;
        while (overlay.isTimerRunning() && ticks < 1000)
        {
            overlay.timerCallback();
            ++ticks;
            peak = juce::jmax (peak, alphaSteps (overlay));
            if (lastPhase == EphemeralOverlay::phaseFadingIn && overlay.phase == EphemeralOverlay::phaseFadingOut)
            {
                ++cycles;
                // The tick that ends the fade-in must already stand at the full target: 0.6 x 255
                // = 153.
                EXPECT_EQ (alphaSteps (overlay), 153) << "each flash reaches the target";
            }
            // Between two flashes the alpha comes down to 0, but the overlay must not be hidden
            // until the last repeat has ended.
            if (overlay.isTimerRunning())
            {
                EXPECT_TRUE (overlay.isVisible()) << ticks;
            }
            lastPhase = overlay.phase;
        }
        EXPECT_EQ (cycles, c.cycles);
        EXPECT_EQ (ticks, c.ticks);
        // The peak over the whole run equals the target, so no tick overshoots it.
        EXPECT_EQ (peak, 153);
        EXPECT_TRUE (isGone (overlay));
    }
}

TEST (EphemeralOverlay, ShowWithTheSameTargetDoesNotRestart)
{
    // Targets of whole steps: 0.4 is 102, 0.8 is 204.
    EphemeralOverlay overlay;
    overlay.show (0.4f);
    for (int i = 0; i < 5; ++i)
        overlay.timerCallback();
    const auto alpha = overlay.getAlpha();
    // The elapsed count is kept as well as the alpha, since a restart from the current alpha would
    // not show in the alpha alone.
    const auto elapsed = overlay.elapsed;

    overlay.show (0.4f);
    EXPECT_EQ (overlay.elapsed, elapsed);
    EXPECT_EQ (overlay.getAlpha(), alpha);
    // Five of the 15 ticks are already used. A restarted fade would need 15 again.
    EXPECT_EQ (ticksUntilStopped (overlay), 10) << "the first fade goes on";
    EXPECT_EQ (alphaSteps (overlay), 102);

    // Another target fades from where it is over 15 ticks.
    overlay.show (0.8f);
    EXPECT_TRUE (overlay.isTimerRunning());
    EXPECT_FLOAT_EQ (overlay.startAlpha, 102.0f / 255.0f);
    overlay.timerCallback();
    EXPECT_EQ (alphaSteps (overlay), 102 + 7); // (204 - 102) / 15 = 6.8
    EXPECT_EQ (ticksUntilStopped (overlay), 14);
    EXPECT_EQ (alphaSteps (overlay), 204);

    // Interrupting a fade-out fades in from the current alpha.
    overlay.hide();
    for (int i = 0; i < 5; ++i)
        overlay.timerCallback();
    const auto fading = alphaSteps (overlay);
    // Five ticks of the fade-out have passed, leaving 10 of 15 parts of 204 steps.
    EXPECT_EQ (fading, 136); // 204 x 10 / 15
    overlay.show (0.8f);
    EXPECT_FLOAT_EQ (overlay.startAlpha * 255.0f, (float) fading);
    // The new fade takes the full 15 ticks although it has less distance to cover: the duration is
    // fixed, not the speed.
    EXPECT_EQ (ticksUntilStopped (overlay), 15);
    EXPECT_EQ (alphaSteps (overlay), 204);

    // Out-of-range targets are clamped.
    struct Case
    {
        float target;
        float clamped;
    };
    // NaN needs its own treatment because a clamp built on comparisons can let it through. Here it
    // has to end as 0, and infinity as 1.
    for (const auto& c : { Case { 1.7f, 1.0f }, Case { -0.3f, 0.0f }, Case { std::nanf (""), 0.0f },
                           Case { std::numeric_limits<float>::infinity(), 1.0f } })
    {
        SCOPED_TRACE (c.target);
        overlay.show (c.target);
        EXPECT_EQ (overlay.targetAlpha, c.clamped);
        // The fade is run to its end so that the clamped value is checked on the component itself
        // and not just in the stored target.
        ticksUntilStopped (overlay);
        EXPECT_EQ (overlay.getAlpha(), c.clamped);
    }
}

TEST (EphemeralOverlay, HideOfAnInvisibleOrClearOverlayIsImmediate)
{
    struct Case
    {
        const char* name;
        bool visible;
        float alpha;
        bool animates;
    };
    // The limit lies at one alpha step. 0.001 x 255 is about 0.26 and is rounded to 0, so there is
    // nothing to fade, whereas 1 / 255 is one full step and gets an animation.
    const Case cases[] = {
        { "invisible at alpha 0.5", false, 0.5f, false },
        { "visible at alpha 0", true, 0.0f, false },
        { "visible at alpha 0.001", true, 0.001f, false },
        { "visible at one step", true, 1.0f / 255.0f, true },
        { "visible at alpha 0.5", true, 0.5f, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EphemeralOverlay overlay;
        overlay.show (0.5f); // a running fade-in, interrupted below
        overlay.timerCallback();
        // Alpha and visibility are set by hand after show, which had made the overlay visible and
        // started its timer. In the immediate cases hide must therefore also stop a timer that is
        // running.
        overlay.setAlpha (c.alpha);
        overlay.setVisible (c.visible);

        overlay.hide();
        EXPECT_EQ (overlay.fadeOutMs, 250);
        EXPECT_EQ (overlay.isTimerRunning(), c.animates);
        if (c.animates)
        {
            EXPECT_TRUE (overlay.isVisible());
            EXPECT_EQ (overlay.mode, EphemeralOverlay::modeHide);
            // Even a single step of alpha takes the full 250 ms, which is 15 ticks.
            EXPECT_EQ (ticksUntilStopped (overlay), 15);
        }
        EXPECT_TRUE (isGone (overlay));
    }
}

TEST (EphemeralOverlay, DestroyedMidAnimation)
{
    // A live overlay shows when the real timer has run; the destroyed ones
    // must not be called meanwhile.
    EphemeralOverlay witness;
    witness.show (1.0f);
    for (int i = 0; i < 3; ++i)
    {
        // The overlay is destroyed at the end of each pass with its fade unfinished and its timer
        // still running.
        auto doomed = std::make_unique<EphemeralOverlay>();
        if (i == 0)
            doomed->startFlash (60, 260, 0.5f, 2);
        else
            doomed->show (0.4f);
        doomed->timerCallback();
    }
    // This is where real timer callbacks get their chance: once the witness has moved, a timer
    // left behind by a destroyed overlay would have had the opportunity to fire too.
    EXPECT_TRUE (guitest::runMessageLoopUntil ([&] { return witness.getAlpha() > 0.0f; }));
}

namespace
{
juce::Image overlaySnapshot (EphemeralOverlay& overlay, const juce::String& name)
{
    // On a light background, as over the window's buttons.
    juce::Component parent;
    // A margin of 20 pixels on all sides leaves room for a shadow. The overlay's own origin is
    // therefore pixel (20, 20) in the snapshots.
    parent.setSize (overlay.getWidth() + 40, overlay.getHeight() + 40);
    struct Background : juce::Component
    {
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff707070)); }
    } background;
    background.setBounds (parent.getLocalBounds());
    parent.addAndMakeVisible (background);
    parent.addAndMakeVisible (overlay);
    overlay.setTopLeftPosition (20, 20);
    // Alpha and visibility are set directly, without show, so that no fade is involved and the
    // look is captured at full strength.
    overlay.setAlpha (1.0f);
    overlay.setVisible (true);
    auto image = guitest::snapshot (parent, name);
    // The parent lives only in this function, so the overlay is taken out again and can be placed
    // in a new one next time.
    parent.removeChildComponent (&overlay);
    return image;
}
} // namespace

TEST (EphemeralOverlay, PanelLookOnlyWithAllFourCornersRounded)
{
    // The cache is shared beyond this test. Emptying it first means that the shadow found below
    // was made by the painting in between.
    TavUI::ShadowCache::clearForTesting();
    EphemeralOverlay overlay;
    overlay.setSize (200, 100);
    overlay.panelLook = true;
    overlay.cornerRadius = 16.0f;

    const auto panel = overlaySnapshot (overlay, "panel");
    // The glass card: dark inside, the radius keeps the corner pixel clear.
    EXPECT_LT (panel.getPixelAt (120, 90).getBrightness(), 0.3f);
    EXPECT_EQ (panel.getPixelAt (20, 20), juce::Colour (0xff707070));
    EXPECT_NE (TavUI::ShadowCache::find (makeShadowImageKey (216, 116, 16.0f, juce::Colour (0x7a000000), 52)), nullptr);

    // The same card as an info panel of that size with radius 16.
    const auto expected = [&]
    {
        juce::Image image (juce::Image::ARGB, 240, 140, true);
        juce::Graphics g (image);
        g.fillAll (juce::Colour (0xff707070));
        g.setOrigin ({ 20, 20 });
        g.setColour (juce::Colours::black);
        auto style = makeDefaultPanelStyle();
        style.cornerRadius = 16.0f;
        drawShadowedPanel (g, { 0.0f, 0.0f, 200.0f, 100.0f }, style);
        return image;
    }();
    EXPECT_EQ (panel.getPixelAt (120, 70), expected.getPixelAt (120, 70));
    EXPECT_EQ (panel.getPixelAt (40, 110), expected.getPixelAt (40, 110));

    // One corner flag off: the fill look, square at that corner only.
    overlay.roundTopLeft = false;
    const auto fill = overlaySnapshot (overlay, "fill-one-square-corner");
    // The default fill is white at alpha 0x33, or 20 %, so the backdrop grey of 112 rises to about
    // 141.
    const auto white33 = juce::Colour (0xff707070).overlaidWith (juce::Colour (0x33ffffff));
    EXPECT_TRUE (near (fill.getPixelAt (120, 70), white33));
    EXPECT_TRUE (near (fill.getPixelAt (20, 20), white33));
    // The top right corner is at x = 20 + 200 - 1 = 219. Its flag is still set, so the backdrop
    // must show there.
    EXPECT_EQ (fill.getPixelAt (219, 20), juce::Colour (0xff707070));

    // Radius 0 with the panel look: the plain rectangle.
    overlay.roundTopLeft = true;
    overlay.cornerRadius = 0.0f;
    const auto square = overlaySnapshot (overlay, "panel-radius-0");
    // With all four flags set again, the radius of 0 alone must switch off the card. Two opposite
    // corners carry the fill right to the edge.
    EXPECT_TRUE (near (square.getPixelAt (219, 20), white33));
    EXPECT_TRUE (near (square.getPixelAt (20, 119), white33));

    // The window's flash look: opaque white, no rounded corner.
    overlay.panelLook = false;
    overlay.cornerRadius = 0.0f;
    overlay.fillColour = juce::Colours::white;
    overlay.roundTopLeft = overlay.roundTopRight = overlay.roundBottomLeft = overlay.roundBottomRight = false;
    EXPECT_EQ (overlaySnapshot (overlay, "flash-white").getPixelAt (20, 20), juce::Colours::white);
    // A radius without a corner flag has no effect, so the corner pixel stays white.
    overlay.cornerRadius = 12.0f;
    EXPECT_EQ (overlaySnapshot (overlay, "no-flag-radius-12").getPixelAt (20, 20), juce::Colours::white);

    // The default rounded fill.
    EphemeralOverlay plain;
    plain.setSize (200, 100);
    const auto rounded = overlaySnapshot (plain, "fill-rounded");
    EXPECT_EQ (rounded.getPixelAt (20, 20), juce::Colour (0xff707070));
    EXPECT_TRUE (near (rounded.getPixelAt (120, 70), white33));
}

TEST (EphemeralOverlay, AClickOnTheOverlayReachesTheButtonBeneath)
{
    juce::Component window;
    window.setSize (300, 120);
    juce::TextButton button ("beneath");
    button.setBounds (50, 30, 200, 60);
    window.addAndMakeVisible (button);
    EphemeralOverlay overlay;
    overlay.setBounds (0, 0, 300, 120);
    window.addChildComponent (overlay);
    int clicks = 0;
    button.onClick = [&] { ++clicks; };

    guitest::DesktopWindow desktop (window);
    // The fade is run by hand to its end, so the overlay is visible and in front of the button
    // when the click arrives. Without that the test would say nothing about clicks passing
    // through.
    overlay.show (0.5f);
    ticksUntilStopped (overlay);
    ASSERT_TRUE (overlay.isShowing());
    EXPECT_GT (window.getIndexOfChildComponent (&overlay), window.getIndexOfChildComponent (&button));

    // (150, 60) is the centre of the button, and the overlay covers that point too.
    desktop.click ({ 150.0f, 60.0f });
    EXPECT_EQ (clicks, 1);

    // In its panel look, flashing, with a child of its own: still through.
    overlay.panelLook = true;
    // The label spans 100 to 200 by 40 to 80 and covers the click point. It could take the click
    // itself unless the overlay refuses clicks for its children as well.
    juce::Label child ({}, "child");
    child.setBounds (100, 40, 100, 40);
    overlay.addAndMakeVisible (child);
    overlay.startFlash (60, 260, 1.0f, 2);
    // Two of the fade-in's four ticks put the overlay in the middle of its first flash, partly
    // visible, when the second click comes.
    overlay.timerCallback();
    overlay.timerCallback();
    desktop.click ({ 150.0f, 60.0f });
    EXPECT_EQ (clicks, 2);
}
