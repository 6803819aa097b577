// The bar button: its colours by style and state, its shape, the hover
// animation, right-clicks, the hover lock, the preset display's text and its
// refusal of every key.

#include "GuiTestSupport.h"

#include "ui/BarButton.h"
#include "ui/ControlProperties.h"
#include "ui/Fonts.h"
#include "ui/MsDelayForPhaseControl.h"

#include <memory>

namespace
{
namespace props = TavUI::ControlProperties;

constexpr int buttonWidth = 160, buttonHeight = 48;

/** Eases the button's hover to the target and lets the animation finish. */
void settleHover (BarButton& button, tavrin::ui::ScopedManualClock& clock, float target)
{
    // The length of the fade is 250 ms, so one advance of that much followed by one tick lands
    // exactly on the target. The tick is called by hand, which keeps the result independent of
    // real time. The clock passed in must be the one the button reads, and the start time is taken
    // from it in animateHoverTo, so that call has to come before the advance.
    button.animateHoverTo (target);
    clock.advance (250);
    button.timerCallback();
}

// Compares the four channels one by one, alpha included, and accepts a difference of up to the
// tolerance in each. With the default of 2, ff4e4c4c still matches ff4c4c4c, while ff4f4c4c does
// not. The slack absorbs rounding when colours are blended.
bool closeTo (juce::Colour a, juce::Colour b, int tolerance = 2)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
           && std::abs (a.getBlue() - b.getBlue()) <= tolerance && std::abs (a.getAlpha() - b.getAlpha()) <= tolerance;
}

juce::String describe (juce::Colour c) { return c.toDisplayString (true); }

// Sums the red, green and blue differences, giving 0 for equal colours and 765 between black and
// white. Alpha does not count, so a caller that cares about coverage, such as textColumns, has to
// test it separately.
int channelDistance (juce::Colour a, juce::Colour b)
{
    return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) + std::abs (a.getBlue() - b.getBlue());
}

/** The colour of the text: the pixel of the middle region that differs most
    from the background (a glyph stem covers whole pixels at this height). */
juce::Colour textColourIn (const juce::Image& image, juce::Colour background)
{
    // Starting from the background with a distance of -1 means that the first pixel sampled always
    // replaces it. An area without any text therefore returns a pixel of the background itself,
    // and the colour check of the caller fails with a readable value.
    juce::Colour best = background;
    int bestDistance = -1;
    for (int y = image.getHeight() / 4; y < image.getHeight() * 3 / 4; ++y)
        for (int x = image.getWidth() / 4; x < image.getWidth() * 3 / 4; ++x)
        {
            // Only the middle half of each dimension is sampled: for a 160 x 48 button, columns 40
            // to 119 and rows 12 to 35. That keeps corners, outline and hover line out of the
            // search, as any of them could differ from the fill more than the text does.
            const auto pixel = guitest::pixelAt (image, x, y);
            if (const auto d = channelDistance (pixel, background); d > bestDistance)
            {
                bestDistance = d;
                best = pixel;
            }
        }
    return best;
}

/** Columns [first, last] that hold pixels of the text colour, or {-1, -1}. */
juce::Range<int> textColumns (const juce::Image& image, juce::Colour background)
{
    // Both ends stay at -1 until a text pixel is found, so a start of -1 is how callers recognise
    // that nothing was drawn. The end is the last column itself, not one past it, so a single
    // column gives a range of length 0.
    int first = -1, last = -1;
    for (int x = 0; x < image.getWidth(); ++x)
        for (int y = image.getHeight() / 4; y < image.getHeight() * 3 / 4; ++y)
            if (const auto p = guitest::pixelAt (image, x, y); p.getAlpha() == 255 && channelDistance (p, background) > 60)
            {
                // Columns are visited from left to right, so the first hit fixes the left end and
                // each later one moves the right end. One hit settles a column, hence the break.
                // The alpha and distance limits in the condition keep out faint antialiased
                // fringes.
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
    return { first, last };
}
} // namespace

// Each case builds a new button, applies style, state and colours, brings the hover to the wanted
// amount and then reads three things from one snapshot: the fill near the left side, the text
// colour in the middle and the pixel on the left edge.
TEST (BarButton, FillAndTextColoursByStyleAndState)
{
    enum class Style
    {
        plain,
        dark,
        toggle,
        darkAndToggle
    };
    // A disabled parent is a case of its own because the button's own flag stays on there. JUCE's
    // isEnabled also asks the parents, so the colours have to follow the effective state and not
    // just the flag set on the button.
    enum class Enabled
    {
        yes,
        no,
        parentDisabled
    };
    struct Case
    {
        const char* name;
        Style style;
        Enabled enabled;
        bool toggled, selected, lightText, customColours;
        // Wide enough to hold the same colour in two forms. Cast to int32, ff00ff00 is the
        // negative number -16711936; left as it is, it is 4278255360, which does not fit an int.
        // Both forms have to give the same hover colour.
        juce::int64 hoverArgb; // 0: no property
        bool hoverTint;
        float hover;           // reached through animateHoverTo: 0, 0.5 (at 125 ms) or 1
        juce::uint32 fill, text;
    };
    // Computes the expected fill of a half-finished fade with JUCE's own interpolation, so that
    // the table holds the two end colours and not a precomputed blend. Between ff383838 and
    // ff4c4c4c at 0.5 each colour channel comes to about 0x42, and closeTo allows for rounding.
    const auto mix = [] (juce::uint32 a, juce::uint32 b, float p) { return juce::Colour (a).interpolatedWith (juce::Colour (b), p).getARGB(); };
    // Custom colours, when switched on: background FF123456, text FF65A0C0.
    const Case cases[] = {
        { "default", Style::plain, Enabled::yes, false, false, false, false, 0, false, 0.0f, 0xff4c4c4c, 0xff1c1c1c },
        { "default toggled", Style::plain, Enabled::yes, true, false, false, false, 0, false, 0.0f, 0xff4c4c4c, 0xfff2f0e9 },
        { "default selected", Style::plain, Enabled::yes, false, true, false, false, 0, false, 0.0f, 0xff4c4c4c, 0xfff2f0e9 },
        { "default light text", Style::plain, Enabled::yes, false, false, true, false, 0, false, 0.0f, 0xff4c4c4c, 0xfff2f0e9 },
        { "default disabled", Style::plain, Enabled::no, false, false, false, false, 0, false, 0.0f, 0xff4c4c4c, 0xff1c1c1c },
        { "default disabled toggled", Style::plain, Enabled::no, true, false, false, false, 0, false, 0.0f, 0xff4c4c4c, 0xfff2f0e9 },
        { "default ignores custom colours and tint", Style::plain, Enabled::yes, false, false, false, true, 0xff00ff00, true, 1.0f, 0xff4c4c4c, 0xff1c1c1c },
        { "default hovered", Style::plain, Enabled::yes, false, false, false, false, 0, false, 1.0f, 0xff4c4c4c, 0xff1c1c1c },

        { "dark", Style::dark, Enabled::yes, false, false, false, false, 0, false, 0.0f, 0xff2d2d2d, 0xffffffff },
        { "dark toggled, disabled", Style::dark, Enabled::no, true, false, false, false, 0, false, 0.0f, 0xff2d2d2d, 0xffffffff },
        { "dark custom", Style::dark, Enabled::yes, false, false, false, true, 0, false, 0.0f, 0xff123456, 0xff65a0c0 },
        { "dark custom light text", Style::dark, Enabled::yes, false, false, true, true, 0, false, 0.0f, 0xff123456, 0xffffffff },
        { "dark hovered, no tint, no property", Style::dark, Enabled::yes, false, false, false, false, 0, false, 1.0f, 0xff2d2d2d, 0xffffffff },
        { "dark hovered, tint", Style::dark, Enabled::yes, false, false, false, false, 0, true, 1.0f, 0xffd368ac, 0xffffffff },
        { "dark hovered, property alone", Style::dark, Enabled::yes, false, false, false, false, (juce::int32) 0xff00ff00, false, 1.0f, 0xff00ff00, 0xffffffff },
        { "dark hovered, property as int64", Style::dark, Enabled::yes, false, false, false, false, 0xff00ff00, false, 1.0f, 0xff00ff00, 0xffffffff },
        { "dark custom half hovered, property", Style::dark, Enabled::yes, false, false, false, true, (juce::int32) 0xffd366ac, false, 0.5f, mix (0xff123456, 0xffd366ac, 0.5f), 0xff65a0c0 },
        { "dark half hovered, tint", Style::dark, Enabled::yes, false, false, false, false, 0, true, 0.5f, mix (0xff2d2d2d, 0xffd368ac, 0.5f), 0xffffffff },
        { "dark wins over toggle", Style::darkAndToggle, Enabled::yes, true, false, false, false, 0, false, 0.0f, 0xff2d2d2d, 0xffffffff },

        { "toggle", Style::toggle, Enabled::yes, false, false, false, false, 0, false, 0.0f, 0xff383838, 0xff1c1c1c },
        { "toggle toggled", Style::toggle, Enabled::yes, true, false, false, false, 0, false, 0.0f, 0xff383838, 0xfff2f0e9 },
        { "toggle selected", Style::toggle, Enabled::yes, false, true, false, false, 0, false, 0.0f, 0xff383838, 0xfff2f0e9 },
        { "toggle light text", Style::toggle, Enabled::yes, false, false, true, false, 0, false, 0.0f, 0xff383838, 0xfff2f0e9 },
        { "toggle hovered", Style::toggle, Enabled::yes, false, false, false, false, 0, false, 1.0f, 0xff4c4c4c, 0xff1c1c1c },
        { "toggle half hovered", Style::toggle, Enabled::yes, false, false, false, false, 0, false, 0.5f, mix (0xff383838, 0xff4c4c4c, 0.5f), 0xff1c1c1c },
        { "toggle ignores custom colours", Style::toggle, Enabled::yes, false, false, false, true, (juce::int32) 0xff00ff00, true, 0.0f, 0xff383838, 0xff1c1c1c },
        { "toggle disabled, toggled, light, hovered", Style::toggle, Enabled::no, true, false, true, false, 0, false, 1.0f, 0xff383838, 0xff1c1c1c },
        { "toggle parent disabled, selected", Style::toggle, Enabled::parentDisabled, false, true, true, false, 0, false, 1.0f, 0xff383838, 0xff1c1c1c },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The clock and the parent are declared before the button, so they are destroyed after it.
        // The button can then still read the clock and detach from its parent while it goes away.
        // A clock for each case also keeps one fade from leaking into the next.
        tavrin::ui::ScopedManualClock clock;
        juce::Component parent;
        BarButton button ("HH", makeButtonFont (32.0f));
        parent.addAndMakeVisible (button);
        button.setBounds (0, 0, buttonWidth, buttonHeight);

        // When a case asks for both styles, dark is applied first and toggle second. The row in
        // which dark wins therefore shows that a later call to useToggleStyle does not displace
        // the dark style.
        if (c.style == Style::dark || c.style == Style::darkAndToggle)
            button.useDarkStyle();
        if (c.style == Style::toggle || c.style == Style::darkAndToggle)
            button.useToggleStyle();
        if (c.enabled == Enabled::no)
            button.setEnabled (false);
        if (c.enabled == Enabled::parentDisabled)
            parent.setEnabled (false);
        // No notification is sent, so only the state that painting reads is changed and no click
        // handling is involved.
        button.setToggleState (c.toggled, juce::dontSendNotification);
        button.setSelected (c.selected);
        button.lightText = c.lightText;
        if (c.customColours)
            button.setColours (juce::Colour (0xff123456), juce::Colour (0xff65a0c0));
        if (c.hoverArgb != 0)
        {
            // Picks the type in which the property is stored: values within the int32 range go in
            // as int, larger ones as int64. Without this split both forms would be stored as int64
            // and the int form would go untested.
            if (c.hoverArgb <= std::numeric_limits<juce::int32>::max() && c.hoverArgb >= std::numeric_limits<juce::int32>::min())
                button.getProperties().set (props::hoverARGB, (int) c.hoverArgb);
            else
                button.getProperties().set (props::hoverARGB, c.hoverArgb);
        }
        if (c.hoverTint)
            button.enableHoverTint();
        if (c.hover > 0.0f)
        {
            // The target is 1 even for the half-hovered cases; they stop the clock at 125 ms
            // instead. There t is 0.5 and smoothstep gives 3 x 0.25 - 2 x 0.125 = 0.5, so the
            // middle of the fade is also the middle of the colour blend.
            button.animateHoverTo (1.0f);
            clock.advance (c.hover >= 1.0f ? 250 : 125);
            button.timerCallback();
            // The colours below make sense only at this amount, so the case stops if it was not
            // reached. It holds for the disabled cases too: their hover amount does reach 1, and
            // it is the fill that stays at its resting colour.
            ASSERT_FLOAT_EQ (button.getHoverAmount(), c.hover);
        }

        const auto image = guitest::snapshot (button, c.name);
        // Column 14 lies inside the edge, where the hover line is drawn, and left of column 40,
        // where the text search starts. The measured fill then serves as the background for that
        // search, so the text colour is still found when the fill itself is wrong.
        const auto fill = guitest::pixelAt (image, 14, buttonHeight / 2);
        EXPECT_TRUE (closeTo (fill, juce::Colour (c.fill))) << describe (fill) << " instead of " << describe (juce::Colour (c.fill));
        const auto text = textColourIn (image, fill);
        EXPECT_TRUE (closeTo (text, juce::Colour (c.text))) << describe (text) << " instead of " << describe (juce::Colour (c.text));

        // Only the default style draws a white hover line along its edge.
        const auto edge = guitest::pixelAt (image, 0, buttonHeight / 2);
        // The plain cases that hover all reach 1, so the blend expected for them is pure white. In
        // every other case the edge has to show the same colour as the fill.
        const auto edgeExpected = (c.style == Style::plain && c.hover > 0.0f)
                                      ? juce::Colour (0xff4c4c4c).interpolatedWith (juce::Colours::white, c.hover)
                                      : juce::Colour (c.fill);
        EXPECT_TRUE (closeTo (edge, edgeExpected)) << describe (edge) << " instead of " << describe (edgeExpected);
    }
}

// Runs through radius and corner flags and looks at the four extreme corner pixels in three
// paintings of the same button. All three must be cut to the same shape: a corner that is clear in
// the fill must be clear under the outline and the hover line as well.
TEST (BarButton, RoundedAgainstSquareCorners)
{
    struct Case
    {
        const char* name;
        float radius;
        bool topLeft, topRight, bottomLeft, bottomRight;
        // The expected answer of hasRoundedShape. It takes a radius above zero, with infinity
        // counting as one, and at least one flag. Zero, negative and not-a-number radii all mean
        // square corners, whatever the flags say.
        bool rounded;
    };
    const Case cases[] = {
        { "all rounded", 12.0f, true, true, true, true, true },
        { "left only", 12.0f, true, false, true, false, true },
        { "top right only", 6.0f, false, true, false, false, true },
        { "radius 0", 0.0f, true, true, true, true, false },
        { "negative radius", -4.0f, true, true, true, true, false },
        { "no radius (NaN)", std::numeric_limits<float>::quiet_NaN(), true, true, true, true, false },
        { "all flags off", 12.0f, false, false, false, false, false },
        { "huge radius", std::numeric_limits<float>::infinity(), true, true, true, true, true },
    };
    // A square corner's pixel is covered to within a step or two of full; a
    // rounded one's is clear.
    const auto opaque = [] (const juce::Image& image, int x, int y) { return guitest::pixelAt (image, x, y).getAlpha() >= 250; };
    // Exactly zero can be demanded because the corner pixel lies wholly outside the arc. With
    // radius 12 its innermost point is 11 px from the arc's centre in both directions, about 15.6
    // px away; with radius 6 the figure is about 7.1 px.
    const auto clear = [] (const juce::Image& image, int x, int y) { return guitest::pixelAt (image, x, y).getAlpha() == 0; };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        tavrin::ui::ScopedManualClock clock;
        BarButton button ("", makeButtonFont (16.0f));
        button.setSize (100, 40);
        button.setCornerRadius (c.radius);
        button.setRoundedCorners (c.topLeft, c.topRight, c.bottomLeft, c.bottomRight);
        EXPECT_EQ (button.hasRoundedShape(), c.rounded);
        // The flags are reported as they were set, even where the radius makes the shape square.
        // Only hasRoundedShape combines the two.
        EXPECT_TRUE (button.getRoundedCorners() == (BarButton::RoundedCorners { c.topLeft, c.topRight, c.bottomLeft, c.bottomRight }));

        // The pixels are listed in the order of the flags below, top left, top right, bottom left,
        // bottom right, because the loop uses one index for both. 99 and 39 are the last column
        // and row of the 100 x 40 button.
        const juce::Point<int> corners[] = { { 0, 0 }, { 99, 0 }, { 0, 39 }, { 99, 39 } };
        const bool flags[] = { c.topLeft, c.topRight, c.bottomLeft, c.bottomRight };

        // The fill, then the 2 px outline, then the default style's hover line.
        const auto fillImage = guitest::snapshot (button, juce::String (c.name) + " fill");
        button.setOutlined (true);
        const auto outlineImage = guitest::snapshot (button, juce::String (c.name) + " outline");
        // The outline goes off again before the hover is raised, since both are drawn along the
        // same edge and the third image is meant to show the hover line alone.
        button.setOutlined (false);
        settleHover (button, clock, 1.0f);
        const auto hoverImage = guitest::snapshot (button, juce::String (c.name) + " hover");

        const auto fill = juce::Colour (0xff4c4c4c), dark = juce::Colour (0xff1c1c1c);
        for (int i = 0; i < 4; ++i)
        {
            SCOPED_TRACE (i);
            // A corner is cut only if the shape as a whole is rounded and its own flag is set. In
            // the "left only" case that holds for indices 0 and 2; in "radius 0" it holds for
            // none, although all four flags are on.
            const auto cut = c.rounded && flags[i];
            const auto x = corners[i].x, y = corners[i].y;
            for (const auto* image : { &fillImage, &outlineImage, &hoverImage })
                EXPECT_TRUE (cut ? clear (*image, x, y) : opaque (*image, x, y))
                    << guitest::pixelAt (*image, x, y).toDisplayString (true);
            if (! cut)
            {
                // The outline's curved joints leave the outermost corner pixel
                // a little short of full cover.
                EXPECT_TRUE (closeTo (guitest::pixelAt (fillImage, x, y), fill));
                // Full cover cannot be expected here, so the pixel only has to be nearer to the
                // outline's colour than to the fill.
                EXPECT_LT (channelDistance (guitest::pixelAt (outlineImage, x, y), dark),
                           channelDistance (guitest::pixelAt (outlineImage, x, y), fill));
                // The fill has red 0x4c, which is 76, so the pixel must exceed 116. White would be
                // 255; the wide margin proves that the line is there without fixing how completely
                // it covers the corner.
                EXPECT_GT (guitest::pixelAt (hoverImage, x, y).getRed(), 0x4c + 40);
            }
        }
        // The middle of each edge: the outline two pixels deep, then the fill;
        // the hover line at the very edge and nothing further in.
        EXPECT_TRUE (closeTo (guitest::pixelAt (outlineImage, 50, 0), dark));
        EXPECT_TRUE (closeTo (guitest::pixelAt (outlineImage, 50, 1), dark));
        EXPECT_TRUE (closeTo (guitest::pixelAt (outlineImage, 50, 3), fill));
        EXPECT_TRUE (closeTo (guitest::pixelAt (outlineImage, 0, 20), dark));
        EXPECT_GT (guitest::pixelAt (hoverImage, 99, 20).getRed(), 0x4c + 40);
        EXPECT_TRUE (closeTo (guitest::pixelAt (hoverImage, 97, 20), fill));
    }
}

// Checks the hover amount at chosen times and that the timer stops on the very tick that reaches
// the target. The runs share one button and one clock, so each starts at the amount the previous
// one left behind and their order matters.
TEST (BarButton, HoverEasesWithSmoothstepOver250Ms)
{
    tavrin::ui::ScopedManualClock clock;
    BarButton button ("A", makeButtonFont (18.0f));
    button.setSize (40, 30);

    struct Step
    {
        juce::uint32 atMs;
        float hover;
        bool running;
    };
    // Starts a fade and checks it at times measured from that start. The clock is set to absolute
    // times, so the steps do not add up: { 50, ... }, { 125, ... } means 125 ms in all, not 175.
    // The timer must be running as soon as the fade is requested.
    const auto run = [&] (float target, std::initializer_list<Step> steps)
    {
        const auto start = clock.now();
        button.animateHoverTo (target);
        EXPECT_TRUE (button.isTimerRunning());
        for (const auto& s : steps)
        {
            SCOPED_TRACE (juce::String (target) + " at " + juce::String (s.atMs));
            clock.set (start + s.atMs);
            button.timerCallback();
            EXPECT_NEAR (button.getHoverAmount(), s.hover, 1.0e-5f);
            EXPECT_EQ (button.isTimerRunning(), s.running);
        }
    };

    // 50 ms is t = 0.2: smoothstep 0.104, where a linear ease would give 0.2.
    run (1.0f, { { 0, 0.0f, true }, { 50, 0.104f, true }, { 125, 0.5f, true }, { 250, 1.0f, false } });
    run (0.0f, { { 0, 1.0f, true }, { 125, 0.5f, true }, { 250, 0.0f, false } });
    // From halfway: from 0.5 toward 1.
    run (0.5f, { { 250, 0.5f, false } });
    // Starting from 0.5, half the time covers half of the remaining way: 0.5 + 0.5 x 0.5 = 0.75.
    // The tick at 400 ms is well past the end and has to give exactly 1 without overshooting.
    run (1.0f, { { 125, 0.75f, true }, { 400, 1.0f, false } });
    // Out-of-range and not-a-number targets stay within 0..1.
    run (7.0f, { { 250, 1.0f, false } });
    run (std::numeric_limits<float>::quiet_NaN(), { { 250, 0.0f, false } });
    // The target is limited to 0 and the hover is already there, yet the timer still runs for the
    // full 250 ms. A fade over no distance is not cut short.
    run (-3.0f, { { 0, 0.0f, true }, { 250, 0.0f, false } });
    // A running fade restarts from where it is.
    run (1.0f, { { 125, 0.5f, true } });
    // The fade before was left at 0.5, so halfway down this one is at 0.25. It takes a full 250 ms
    // from the new start, not just the time the interrupted fade had used.
    run (0.0f, { { 125, 0.25f, true }, { 250, 0.0f, false } });
    // The named fades.
    button.fadeHoverIn();
    clock.advance (250);
    button.timerCallback();
    EXPECT_FLOAT_EQ (button.getHoverAmount(), 1.0f);
    button.fadeHoverOut();
    clock.advance (250);
    button.timerCallback();
    EXPECT_FLOAT_EQ (button.getHoverAmount(), 0.0f);
}

// Passes if nothing crashes. The button goes away 50 ms into a 250 ms fade, with its timer still
// running, and the message queue is then emptied so that a tick already on its way would have to
// find the button gone.
TEST (BarButton, DestroyedWhileItsHoverAnimationRuns)
{
    tavrin::ui::ScopedManualClock clock;
    auto button = std::make_unique<BarButton> ("A", makeButtonFont (18.0f));
    button->setSize (40, 30);
    button->animateHoverTo (1.0f);
    clock.advance (50);
    button->timerCallback();
    button.reset();
    guitest::dispatchPendingMessages();
    SUCCEED();
}

TEST (BarButton, DegenerateSizesAndValuesPaintWithoutHarm)
{
    tavrin::ui::ScopedManualClock clock;
    BarButton button ("A long text that never fits", makeButtonFont (18.0f));
    button.setOutlined (true);
    // The largest int is an extreme on purpose: any sum with it overflows, and no text area can
    // remain beside it. It stays set during all the paintings of the loop.
    button.textInset = std::numeric_limits<int>::max();
    settleHover (button, clock, 1.0f);
    juce::Image image (juce::Image::ARGB, 4, 4, true);
    // Four sizes with five radii make twenty paintings, including an empty button and ones thinner
    // than the outline. They go into a 4 x 4 image, so most of a larger button is clipped. No
    // pixels are compared; the point is that each painting returns.
    for (auto size : { juce::Point<int> (0, 0), { 1, 1 }, { 2, 40 }, { 40, 1 } })
        for (auto radius : { 0.0f, 12.0f, -1.0f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN() })
        {
            button.setSize (size.x, size.y);
            button.setCornerRadius (radius);
            juce::Graphics g (image);
            button.paintEntireComponent (g, false);
        }
    button.setSize (60, 20);
    button.textInset = -5;
    EXPECT_GT (textColumns (guitest::snapshot (button, "negative inset"), juce::Colour (0xff4c4c4c)).getLength(), 0);
}

TEST (BarButton, TextInsetAndThePresetDisplay)
{
    struct Case
    {
        const char* name;
        juce::Justification justification;
        int inset;
        bool presetDisplay;
        // Other negative values select further checks: -2 expects text against the right inset and
        // -3 expects no text at all. Values of zero or more are the allowed range for the first
        // text column.
        int firstColumnAtLeast, firstColumnAtMost; // -1: centred
    };
    const Case cases[] = {
        { "left, no inset", juce::Justification::centredLeft, 0, false, 1, 4 },
        { "left, inset 40", juce::Justification::centredLeft, 40, false, 41, 44 },
        { "right, inset 40", juce::Justification::centredRight, 40, false, -2, -2 },
        { "preset display ignores the inset", juce::Justification::centredLeft, 40, true, -1, -1 },
        { "centred, inset 40", juce::Justification::centred, 40, false, -1, -1 },
        { "inset beyond the width draws nothing", juce::Justification::centredLeft, 500, false, -3, -3 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        BarButton button ("Mm", makeButtonFont (20.0f));
        button.setSize (200, 40);
        button.justification = c.justification;
        button.textInset = c.inset;
        if (c.presetDisplay)
            button.getProperties().set (props::isPresetDisplay, true);
        const auto columns = textColumns (guitest::snapshot (button, c.name), juce::Colour (0xff4c4c4c));
        if (c.firstColumnAtLeast == -3)
        {
            // textColumns reports -1 when it finds no text. The remaining checks need a real
            // column, so the case ends here.
            EXPECT_EQ (columns.getStart(), -1);
            continue;
        }
        ASSERT_GE (columns.getStart(), 0) << "no text drawn";
        // The last column is 199, so 199 - end is the free space on the right, and centred text
        // has as much of it on the left. An inset applied to one side would shift the text by 20
        // px, far beyond the tolerance of 2. For right-aligned text the last column should be near
        // 158, which is the 40 px inset plus about one pixel beside the glyph.
        if (c.firstColumnAtLeast == -1)
            EXPECT_NEAR (columns.getStart(), 199 - columns.getEnd(), 2) << columns.getStart() << ".." << columns.getEnd();
        else if (c.firstColumnAtLeast == -2)
            EXPECT_NEAR (columns.getEnd(), 199 - 41, 3);
        else
        {
            EXPECT_GE (columns.getStart(), c.firstColumnAtLeast);
            EXPECT_LE (columns.getStart(), c.firstColumnAtMost);
        }
    }
}

// The lock is read when the mouse leaves. The hover is first brought to 1, then an exit with the
// lock set must be ignored, and an exit without it must fade out as usual.
TEST (BarButton, MenuHoverLockHoldsTheHoverWhenTheMouseLeaves)
{
    tavrin::ui::ScopedManualClock clock;
    BarButton button ("<", makeButtonFont (18.0f));
    button.setSize (40, 30);
    const auto event = guitest::mouseEventFor (button, { 10.0f, 10.0f });

    button.mouseEnter (event);
    clock.advance (250);
    button.timerCallback();
    ASSERT_FLOAT_EQ (button.getHoverAmount(), 1.0f);

    button.getProperties().set (props::menuHoverLock, true);
    button.mouseExit (event);
    // No timer means that the exit was dropped and not merely postponed. The 500 ms that follow
    // are twice the length of a fade, so a fade that had started anyway would show.
    EXPECT_FALSE (button.isTimerRunning());
    clock.advance (500);
    button.timerCallback();
    EXPECT_FLOAT_EQ (button.getHoverAmount(), 1.0f);

    // Clearing the lock does not by itself fade the hover out; the next exit does.
    button.getProperties().set (props::menuHoverLock, false);
    clock.advance (500);
    button.timerCallback();
    EXPECT_FLOAT_EQ (button.getHoverAmount(), 1.0f);
    button.mouseExit (event);
    clock.advance (250);
    button.timerCallback();
    EXPECT_FLOAT_EQ (button.getHoverAmount(), 0.0f);
}

TEST (BarButton, RightClickCallsItsHandlerWithoutPressingTheButton)
{
    tavrin::ui::ScopedManualClock clock;
    juce::Component window;
    window.setSize (200, 100);
    BarButton button ("A", makeButtonFont (18.0f));
    window.addAndMakeVisible (button);
    button.setBounds (20, 20, 80, 40);
    // Makes a click visible in two ways, in the counter and in the toggle state, so a right-click
    // that slipped through as a press would be noticed by either.
    button.setClickingTogglesState (true);
    int clicks = 0, rightClicks = 0;
    bool rightButtonInEvent = false;
    button.onClick = [&] { ++clicks; };
    button.onRightClick = [&] (const juce::MouseEvent& e)
    {
        ++rightClicks;
        // The modifiers are noted inside the handler because the event is valid only during the
        // call. The right button must still be reported as down there.
        rightButtonInEvent = e.mods.isRightButtonDown();
    };

    guitest::DesktopWindow desktop (window);
    const juce::Point<float> inside { 50.0f, 40.0f };
    const auto right = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);
    // The framework asks the display where the pointer really is before it
    // marks a dragged button as down, so the pointer goes there too.
    const auto screenPoint = window.localPointToGlobal (inside + juce::Point<float> (3.0f, 1.0f)).roundToInt();
    juce::Desktop::setMousePosition (screenPoint);
    // The system moves the pointer in its own time, so the message loop runs until the new
    // position is seen. Without that the drag below could find the pointer elsewhere, and the test
    // would not reach the pressed state it is about.
    ASSERT_TRUE (guitest::runMessageLoopUntil ([&] { return juce::Desktop::getMousePosition() == screenPoint; }));

    // A right press, a drag within the button (which marks it as down) and the
    // release: the release must not click it.
    desktop.mouseMove (inside);
    desktop.mouseDown (inside, right);
    desktop.mouseDrag (inside + juce::Point<float> (3.0f, 1.0f), right);
    desktop.mouseUp (inside + juce::Point<float> (3.0f, 1.0f));
    // Delivers whatever the release may have queued, so that a late click would be counted before
    // the checks.
    guitest::dispatchPendingMessages();
    EXPECT_EQ (rightClicks, 1);
    EXPECT_TRUE (rightButtonInEvent);
    EXPECT_EQ (clicks, 0);
    EXPECT_FALSE (button.getToggleState());

    // The counterpart: an ordinary click does reach onClick and flips the toggle state, which
    // shows that the zero counts above were not due to a button that ignores the mouse.
    desktop.click (inside);
    EXPECT_EQ (clicks, 1);
    EXPECT_TRUE (button.getToggleState());
    EXPECT_EQ (rightClicks, 1);

    // Without a handler a right-click is still no click.
    button.onRightClick = nullptr;
    desktop.click (inside, {}, juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ (clicks, 1);
}

TEST (BarButton, ARightClickHandlerMayDeleteTheButton)
{
    juce::Component window;
    window.setSize (200, 100);
    auto button = std::make_unique<BarButton> ("B", makeButtonFont (18.0f));
    window.addAndMakeVisible (*button);
    button->setBounds (20, 20, 80, 40);
    int clicks = 0;
    button->onClick = [&] { ++clicks; };
    // The handler is stored in the button it deletes, and its captures live inside that stored
    // function. Reading the marker after the reset works only if the button keeps the function
    // alive for the length of the call, for example by calling a copy.
    button->onRightClick = [&button, marker = std::make_shared<int> (7)] (const juce::MouseEvent&)
    {
        button.reset();
        EXPECT_EQ (*marker, 7); // the handler's own captures are still alive
    };

    guitest::DesktopWindow desktop (window);
    desktop.click ({ 50.0f, 40.0f }, {}, juce::ModifierKeys::rightButtonModifier);
    // The handler ran and the button is gone. The release that follows the press must cope with
    // that and must not produce a click.
    EXPECT_EQ (button, nullptr);
    EXPECT_EQ (clicks, 0);
}

TEST (BarButton, ReturnOnAFocusedButtonGoesOnToItsParent)
{
    struct Parent : juce::Component, juce::KeyListener
    {
        // Counts Return alone, so the space sent later leaves it unchanged. The consume flag, in
        // contrast, is the answer to every key.
        int keys = 0;
        bool consume = true;
        Parent() { addKeyListener (this); }
        ~Parent() override { removeKeyListener (this); }
        // This is the two-argument form of the listener. It would hide the one-argument keyPressed
        // of Component, which the using declaration below brings back into view.
        bool keyPressed (const juce::KeyPress& key, juce::Component*) override
        {
            if (key.isKeyCode (juce::KeyPress::returnKey))
                ++keys;
            return consume;
        }
        using juce::Component::keyPressed;
    };
    Parent window;
    window.setSize (200, 100);
    BarButton button ("OK", makeButtonFont (18.0f));
    window.addAndMakeVisible (button);
    button.setBounds (20, 20, 80, 40);
    int clicks = 0;
    button.onClick = [&] { ++clicks; };

    guitest::DesktopWindow desktop (window, { 60, 60 }, true);
    button.grabKeyboardFocus();
    // Without real focus the key would go to the parent directly, and the checks below would pass
    // without the button ever having seen it.
    ASSERT_TRUE (button.hasKeyboardFocus (false));

    EXPECT_TRUE (desktop.key (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_EQ (window.keys, 1);
    EXPECT_EQ (clicks, 0);

    window.consume = false;
    // False means that neither the button nor its parent took the key. With the parent no longer
    // consuming, this result rests on the button's own refusal.
    EXPECT_FALSE (desktop.key (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_FALSE (desktop.key (juce::KeyPress (' ')));
    // JUCE's triggerClick delivers its click as a message, so the queue has to be emptied before a
    // count of zero means anything.
    guitest::dispatchPendingMessages();
    EXPECT_EQ (window.keys, 2);
    EXPECT_EQ (clicks, 0);
    EXPECT_FALSE (button.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
}

namespace
{
/** A dark surface holding the widgets, as the panels do. */
struct GalleryBoard : juce::Component
{
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff1e1e1e)); }
};
} // namespace

// Mainly produces pictures to look at: one row for each button style, one column for each state,
// and the delay controls underneath. The only check is that the snapshot has the width of the
// board.
TEST (BarButtonGallery, EveryStyleAndStateAndTheDelayControl)
{
    tavrin::ui::ScopedManualClock clock;
    GalleryBoard board;
    constexpr int cellW = 120, cellH = 32, gap = 10;
    const char* const states[] = { "enabled", "disabled", "toggled", "hovered" };
    // The order must match rowNames, which is indexed with the same numbers. rowCount comes last,
    // so it equals the number of button rows, 6, and also serves as the index of the row for the
    // delay controls.
    enum
    {
        plainRow,
        darkRow,
        darkCustomRow,
        toggleRow,
        toggleLightRow,
        outlinedRow,
        rowCount
    };
    const char* const rowNames[] = { "DEFAULT", "DARK", "SHORTCUTS", "TOGGLE", "MENU ROW", "OUTLINED" };
    // Four columns give 10 + 4 x 130 = 530 px. The extra row for the delay controls makes the
    // height 10 + 7 x 42 = 304 px.
    board.setSize (gap + 4 * (cellW + gap), gap + (rowCount + 1) * (cellH + gap));

    // The board only refers to its children, so the buttons are owned here. Declared after the
    // board, they are destroyed before it.
    std::vector<std::unique_ptr<BarButton>> buttons;
    for (int row = 0; row < rowCount; ++row)
        for (int state = 0; state < 4; ++state)
        {
            auto b = std::make_unique<BarButton> (juce::String (rowNames[row]) + " " + states[state], makeButtonFont (13.0f));
            board.addAndMakeVisible (*b);
            b->setBounds (gap + state * (cellW + gap), gap + row * (cellH + gap), cellW, cellH);
            if (row == darkRow || row == darkCustomRow)
                b->useDarkStyle();
            if (row == darkRow)
                b->enableHoverTint();
            if (row == darkCustomRow)
            {
                b->setColours (juce::Colour (0xff2d2d2d), juce::Colours::white);
                // The cast stores the colour as a negative int, one of the two forms the button
                // accepts for this property.
                b->getProperties().set (props::hoverARGB, (int) 0xffd366ac);
            }
            if (row == toggleRow)
            {
                b->useToggleStyle();
                b->setCornerRadius (0.0f);
            }
            if (row == toggleLightRow)
            {
                // As the state menu's rows: light text, left-aligned with an inset.
                b->useToggleStyle();
                b->lightText = true;
                b->justification = juce::Justification::centredLeft;
                b->textInset = 16;
                b->setRoundedCorners (true, true, false, false);
            }
            if (row == outlinedRow)
                b->setOutlined (true);
            // The state numbers are positions in the states array: 1 is disabled, 2 toggled, 3
            // hovered, and 0 needs no change.
            if (state == 1)
                b->setEnabled (false);
            if (state == 2)
                b->setToggleState (true, juce::dontSendNotification);
            // Each hovered button moves the shared clock on by 250 ms. That does not disturb the
            // others, whose fades have finished or were never started.
            if (state == 3)
                settleHover (*b, clock, 1.0f);
            buttons.push_back (std::move (b));
        }

    MsDelayForPhaseControl zero, value, hovered;
    const float values[] = { 0.0f, 2.5f, 2.5f };
    MsDelayForPhaseControl* controls[] = { &zero, &value, &hovered };
    for (int i = 0; i < 3; ++i)
    {
        board.addAndMakeVisible (*controls[i]);
        controls[i]->setBounds (gap + i * (60 + gap), gap + rowCount * (cellH + gap), 60, 32);
        // Copied for the lambda, which is kept by the control and called long after this pass of
        // the loop has ended. The other three callbacks are left empty because the control is only
        // shown here.
        const auto v = values[i];
        controls[i]->setCallbacks ([v] { return v; }, nullptr, nullptr, nullptr);
    }
    hovered.mouseEnter (guitest::mouseEventFor (hovered, { 5.0f, 5.0f }));
    clock.advance (250);
    hovered.timerCallback();

    const auto image = guitest::snapshot (board, "gallery");
    EXPECT_EQ (image.getWidth(), board.getWidth());
    // As a high-density display shows it.
    guitest::writePng (board.createComponentSnapshot (board.getLocalBounds(), true, 2.0f), "gallery-2x");
    guitest::snapshot (zero, "delay-0");
    guitest::snapshot (value, "delay-2.5");
}
