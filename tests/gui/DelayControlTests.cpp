// The delay control: drag, wheel and reset arithmetic, the gesture callbacks,
// the value poll, its colours and text, and its hit area.

#include "GuiTestSupport.h"

#include "ui/Fonts.h"
#include "ui/MsDelayForPhaseControl.h"

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace
{
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();

/** Stands in for the window's parameter: records the four callbacks in order
    and checks that gestures never nest or end unopened. */
struct Recorder
{
    // Read by the first callback and written by the second, so a value the control sends is also
    // the one it reads back at its next poll. Tests assign to it to play a change from outside.
    float parameter = 0.0f;
    std::vector<juce::String> log;
    // The depth is 1 inside a gesture and 0 outside. A second start would make it 2 and an end
    // without a start -1, and both count as a fault.
    int depth = 0, starts = 0, ends = 0, faults = 0;

    void attach (MsDelayForPhaseControl& control)
    {
        // The callbacks hold a pointer to this recorder, so it must stay where it is for as long
        // as the control may call them.
        control.setCallbacks ([this] { return parameter; },
                              [this] (float ms)
                              {
                                  parameter = ms;
                                  // Two decimals match the control's step of 0.01 ms, so 2.5 is
                                  // logged as V2.50 and the sequences can be compared as text.
                                  log.push_back ("V" + juce::String (ms, 2));
                              },
                              [this]
                              {
                                  ++starts;
                                  if (++depth != 1)
                                      ++faults;
                                  log.push_back ("S");
                              },
                              [this]
                              {
                                  ++ends;
                                  if (--depth != 0)
                                      ++faults;
                                  log.push_back ("E");
                              });
    }

    juce::String sequence() const
    {
        juce::StringArray items;
        for (const auto& item : log)
            items.add (item);
        return items.joinIntoString (" ");
    }

    // Depth and faults are kept on purpose: a gesture that is still open stays known, and an
    // earlier fault cannot be wiped away halfway through a test.
    void clear()
    {
        log.clear();
        starts = ends = 0;
    }
};

struct Fixture
{
    // The clock comes first so that it is already in place when the control is constructed and is
    // removed only after the control has gone.
    tavrin::ui::ScopedManualClock clock;
    MsDelayForPhaseControl control;
    Recorder recorder;

    explicit Fixture (float initial = 0.0f)
    {
        control.setSize (60, 32);
        // Set before attaching, because the control reads the value when it gets its callbacks.
        // Tests that paint or turn the wheel at once, without a tick, depend on it.
        recorder.parameter = initial;
        recorder.attach (control);
    }

    // The x position is fixed at the centre, as the drag depends on vertical travel. The y
    // position may lie far outside the 32 px height, just as it does when a drag leaves the
    // control.
    juce::MouseEvent at (float y, juce::ModifierKeys mods = {}, int clicks = 1)
    {
        return guitest::mouseEventFor (control, { 30.0f, y }, mods, clicks);
    }

    void wheel (float deltaY, juce::ModifierKeys mods = {}, bool reversed = false, float deltaX = 0.0f)
    {
        juce::MouseWheelDetails details {};
        details.deltaX = deltaX;
        details.deltaY = deltaY;
        details.isReversed = reversed;
        control.mouseWheelMove (at (10.0f, mods), details);
    }

    /** Moves the clock in 16 ms ticks, as the control's timer would. */
    void tick (juce::uint32 totalMs)
    {
        for (juce::uint32 done = 0; done < totalMs;)
        {
            // The last step is shortened so that the total is exact: 200 ms is twelve ticks of 16
            // ms and one of 8 ms. The callback runs after each step, so polls and deadlines see
            // the intermediate times and not one big jump.
            const auto step = juce::jmin<juce::uint32> (16, totalMs - done);
            clock.advance (step);
            done += step;
            control.timerCallback();
        }
    }
};

const juce::ModifierKeys shift { juce::ModifierKeys::shiftModifier };
const juce::ModifierKeys alt { juce::ModifierKeys::altModifier };
} // namespace

TEST (DelayControl, QuantiseDelayMs)
{
    const std::pair<float, float> cases[] = {
        { 7.0f, 6.0f }, { -1.0f, 0.0f }, { 2.344f, 2.34f }, { 2.346f, 2.35f }, { notANumber, 0.0f },
        { infinity, 6.0f }, { -infinity, 0.0f }, { 3.0f, 3.0f }, { 0.004f, 0.0f }, { 0.006f, 0.01f }, { 5.999f, 6.0f },
    };
    for (const auto& [in, out] : cases)
    {
        SCOPED_TRACE (in);
        EXPECT_FLOAT_EQ (MsDelayForPhaseControl::quantiseDelayMs (in), out);
    }
}

// A plain drag covers the 6 ms range in 750 px, which is 0.008 ms for a pixel. With Shift it takes
// 6000 px, or 0.001 ms for a pixel, so 375 px give 0.375, rounded to 0.38.
TEST (DelayControl, DragEdgeCases)
{
    struct Case
    {
        const char* name;
        float start;
        juce::ModifierKeys mods;
        std::vector<int> travel; // upward pixels of each drag event from the mouse-down
        float result;
    };
    const Case cases[] = {
        { "375 px up from 0", 0.0f, {}, { 100, 375 }, 3.0f },
        { "750 px up from 0", 0.0f, {}, { 750 }, 6.0f },
        { "further stays at 6", 0.0f, {}, { 750, 1500 }, 6.0f },
        { "down from 0 stays at 0", 0.0f, {}, { -50, -300 }, 0.0f },
        { "down from 2.5", 2.5f, {}, { -125 }, 1.5f },
        { "travel is measured from the press, not summed", 1.0f, {}, { 375, 200, 0 }, 1.0f },
        { "one pixel is 0.008 ms, shown as 0.01", 0.0f, {}, { 1 }, 0.01f },
        { "Shift: 6000 px for the range", 0.0f, shift, { 375 }, 0.38f },
        { "Shift: 600 px", 0.0f, shift, { 600 }, 0.6f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Fixture f (c.start);
        const float downY = 10.0f;
        f.control.mouseDown (f.at (downY, c.mods));
        EXPECT_TRUE (f.control.isDragging());
        // Screen coordinates grow downwards, so upward travel is subtracted from the y position of
        // the press. Each event states its distance from the press, which is why the travel 375,
        // 200, 0 has to end at the starting value.
        for (auto up : c.travel)
            f.control.mouseDrag (f.at (downY - (float) up, c.mods));
        // The release carries no modifiers, even in the Shift cases. The result must keep the fine
        // scale of the drag and not be worked out again at the coarse one.
        f.control.mouseUp (f.at (downY - (float) c.travel.back()));
        EXPECT_FALSE (f.control.isDragging());
        EXPECT_FLOAT_EQ (f.control.getDelayMs(), c.result);
        EXPECT_FLOAT_EQ (f.recorder.parameter, c.result);
        // One gesture; the mouse-up sends the final value even when unchanged.
        EXPECT_EQ (f.recorder.starts, 1);
        EXPECT_EQ (f.recorder.ends, 1);
        EXPECT_EQ (f.recorder.faults, 0);
        // A start, at least one value and an end are needed before the log can be indexed from its
        // back.
        ASSERT_GE (f.recorder.log.size(), 3u);
        EXPECT_EQ (f.recorder.log.front(), "S");
        EXPECT_EQ (f.recorder.log[f.recorder.log.size() - 2], "V" + juce::String (c.result, 2));
        EXPECT_EQ (f.recorder.log.back(), "E");
    }
}

TEST (DelayControl, WheelEdgeCases)
{
    struct Case
    {
        const char* name;
        float start;
        float deltaY, deltaX;
        bool reversed;
        int events;
        float result;
    };
    // An event is worth 0.01 ms in the direction of its sign, so five events with a delta of 3.0
    // move 2.0 to 2.05. In the sideways rows deltaY is 0 and deltaX gives the direction; if both
    // are 0 the step goes up. The reversed flag turns the result round.
    const Case cases[] = {
        { "one notch up from 0", 0.0f, 0.1f, 0.0f, false, 1, 0.01f },
        { "deltaY exactly 0 is upward", 0.0f, 0.0f, 0.0f, false, 1, 0.01f },
        { "one notch down from 1", 1.0f, -0.1f, 0.0f, false, 1, 0.99f },
        { "down from 0 stays at 0", 0.0f, -0.1f, 0.0f, false, 3, 0.0f },
        { "up at 6 stays at 6", 6.0f, 0.5f, 0.0f, false, 2, 6.0f },
        { "reversed up is down", 1.0f, 0.1f, 0.0f, true, 1, 0.99f },
        { "reversed down is up", 1.0f, -0.1f, 0.0f, true, 1, 1.01f },
        { "reversed 0 is down", 1.0f, 0.0f, 0.0f, true, 1, 0.99f },
        { "every event is one step, whatever its size", 2.0f, 3.0f, 0.0f, false, 5, 2.05f },
        { "a sideways scroll downward", 1.0f, 0.0f, -0.2f, false, 2, 0.98f },
        { "a sideways scroll upward", 1.0f, 0.0f, 0.2f, false, 2, 1.02f },
        { "a delta that is not a number is ignored", 1.0f, notANumber, 0.0f, false, 2, 1.0f },
        { "an infinite delta is ignored", 1.0f, -infinity, 0.0f, false, 2, 1.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Fixture f (c.start);
        for (int i = 0; i < c.events; ++i)
            f.wheel (c.deltaY, {}, c.reversed, c.deltaX);
        EXPECT_FLOAT_EQ (f.control.getDelayMs(), c.result);
        EXPECT_FLOAT_EQ (f.recorder.parameter, c.result);
        // An event with a finite delta opens a gesture even when the value cannot move, as at 0
        // and 6. One that is ignored must not open any. The clock stands still in this test, so no
        // gesture ends.
        const auto opened = std::isfinite (c.deltaY);
        EXPECT_EQ (f.control.isWheelGestureActive(), opened);
        EXPECT_EQ (f.recorder.starts, opened ? 1 : 0);
        EXPECT_EQ (f.recorder.ends, 0);
    }
}

TEST (DelayControl, AWheelBurstIsOneGestureEnding250MsAfterItsLastEvent)
{
    Fixture f;
    f.wheel (0.1f);
    f.tick (100);
    f.wheel (0.1f);
    // The second event came 100 ms after the first, so this brings the burst to 300 ms. It is
    // still open because the 250 ms count from the latest event and not from the first.
    f.tick (200);
    f.wheel (-0.1f);
    f.wheel (0.1f);
    EXPECT_EQ (f.recorder.sequence(), "S V0.01 V0.02 V0.01 V0.02");

    // Still open at exactly 250 ms of silence; closed at the first tick past it.
    f.clock.advance (250);
    f.control.timerCallback();
    EXPECT_TRUE (f.control.isWheelGestureActive());
    f.clock.advance (1);
    f.control.timerCallback();
    EXPECT_FALSE (f.control.isWheelGestureActive());
    // Long after the burst has closed, further ticks must not send a second end.
    f.tick (1000);
    EXPECT_EQ (f.recorder.sequence(), "S V0.01 V0.02 V0.01 V0.02 E");
    EXPECT_EQ (f.recorder.faults, 0);

    // The next event opens a new burst.
    f.wheel (0.1f);
    f.tick (400);
    EXPECT_EQ (f.recorder.sequence(), "S V0.01 V0.02 V0.01 V0.02 E S V0.03 E");
}

TEST (DelayControl, APressDuringAWheelBurstEndsItFirst)
{
    Fixture f (1.0f);
    f.wheel (0.1f);
    f.tick (50);
    f.control.mouseDown (f.at (10.0f));
    EXPECT_FALSE (f.control.isWheelGestureActive());
    f.control.mouseDrag (f.at (10.0f - 125.0f));
    f.tick (500); // the burst's deadline passes during the drag: nothing more ends
    f.control.mouseUp (f.at (10.0f - 125.0f));
    // The wheel gives 1.01 and its gesture is closed by the press. The drag then adds 125 x 0.008
    // = 1 ms. V2.01 appears twice, once from the drag and once from the release, which sends the
    // final value again.
    EXPECT_EQ (f.recorder.sequence(), "S V1.01 E S V2.01 V2.01 E");
    EXPECT_EQ (f.recorder.faults, 0);

    // An Alt-press during a burst: the burst ends, then the reset's own triple.
    f.recorder.clear();
    f.wheel (-0.1f);
    f.control.mouseDown (f.at (10.0f, alt));
    f.control.mouseUp (f.at (10.0f, alt));
    f.tick (500);
    // The wheel step leads from 2.01 to 2.00 in a gesture that the Alt-press closes. The reset
    // that follows sends its own start, value and end, and the later ticks add nothing.
    EXPECT_EQ (f.recorder.sequence(), "S V2.00 E S V0.00 E");
    EXPECT_EQ (f.recorder.faults, 0);
}

TEST (DelayControl, ResetsAreGesturesOfTheirOwn)
{
    {
        SCOPED_TRACE ("Alt-click");
        Fixture f (2.5f);
        f.control.mouseDown (f.at (10.0f, alt));
        EXPECT_FALSE (f.control.isDragging());
        // The reset is complete at the press, so this movement of 210 px must have no effect.
        // Taken as a drag it would have set 1.68 ms.
        f.control.mouseDrag (f.at (-200.0f, alt));
        f.control.mouseUp (f.at (-200.0f, alt));
        EXPECT_EQ (f.recorder.sequence(), "S V0.00 E");
        EXPECT_FLOAT_EQ (f.control.getDelayMs(), 0.0f);
    }
    {
        SCOPED_TRACE ("Alt-click at 0: the triple without a value");
        Fixture f (0.0f);
        f.control.mouseDown (f.at (10.0f, alt));
        f.control.mouseUp (f.at (10.0f, alt));
        EXPECT_EQ (f.recorder.sequence(), "S E");
    }
    {
        SCOPED_TRACE ("Alt-click without a value callback: nothing");
        Fixture f (2.5f);
        // With nobody to receive the value, a reset must leave everything alone: no start, no end,
        // and the shown value stays at 2.5. The double-click takes the same path as the Alt-click.
        f.control.onValueChange = nullptr;
        f.control.mouseDown (f.at (10.0f, alt));
        f.control.mouseUp (f.at (10.0f, alt));
        f.control.mouseDoubleClick (f.at (10.0f, {}, 2));
        EXPECT_EQ (f.recorder.sequence(), "");
        EXPECT_FLOAT_EQ (f.control.getDelayMs(), 2.5f);
    }
    {
        SCOPED_TRACE ("double-click through the window system");
        tavrin::ui::ScopedManualClock clock;
        juce::Component window;
        window.setSize (100, 60);
        MsDelayForPhaseControl control;
        window.addAndMakeVisible (control);
        // Placed so that the point clicked below, (50, 30) in the window, is the centre of the
        // control at (30, 16).
        control.setBounds (20, 14, 60, 32);
        Recorder recorder;
        recorder.parameter = 3.2f;
        recorder.attach (control);
        guitest::DesktopWindow desktop (window);
        desktop.doubleClick ({ 50.0f, 30.0f });
        // Both presses of the double-click are complete gestures that send the unchanged 3.20. The
        // reset comes after the second release as a third gesture, so none of them nest.
        EXPECT_EQ (recorder.sequence(), "S V3.20 E S V3.20 E S V0.00 E");
        EXPECT_EQ (recorder.faults, 0);
        EXPECT_FLOAT_EQ (control.getDelayMs(), 0.0f);
    }
}

TEST (DelayControl, ShiftWheelCollectsTenEventsIntoEachStep)
{
    Fixture f (1.0f);
    for (int i = 0; i < 9; ++i)
        f.wheel (0.1f, shift);
    EXPECT_FLOAT_EQ (f.control.getDelayMs(), 1.0f);
    // The gesture opens with the first event, although no value is sent until the tenth.
    EXPECT_EQ (f.recorder.sequence(), "S");
    f.wheel (0.1f, shift);
    EXPECT_FLOAT_EQ (f.control.getDelayMs(), 1.01f);
    for (int i = 0; i < 10; ++i)
        f.wheel (0.1f, shift);
    EXPECT_FLOAT_EQ (f.control.getDelayMs(), 1.02f);

    // Turning back undoes the collected events first.
    for (int i = 0; i < 4; ++i)
        f.wheel (0.1f, shift);
    // Four events up are still saved. Thirteen down cancel those four and leave nine the other
    // way, one short of a step, so the value holds until the next event.
    for (int i = 0; i < 13; ++i)
        f.wheel (-0.1f, shift);
    EXPECT_FLOAT_EQ (f.control.getDelayMs(), 1.02f);
    f.wheel (-0.1f, shift);
    EXPECT_FLOAT_EQ (f.control.getDelayMs(), 1.01f);
    EXPECT_EQ (f.recorder.sequence(), "S V1.01 V1.02 V1.01");

    // Shift counts when the burst starts: letting go of it mid-burst keeps
    // the fine steps, and a burst started without it is coarse throughout.
    for (int i = 0; i < 10; ++i)
        f.wheel (-0.1f);
    // These ten events came without Shift but belong to a burst that began with it, so together
    // they make one step from 1.01 to 1.00. Coarse steps would have gone down by 0.10.
    EXPECT_FLOAT_EQ (f.control.getDelayMs(), 1.0f);
    f.tick (300);
    EXPECT_EQ (f.recorder.ends, 1);
    f.wheel (0.1f);
    f.wheel (0.1f, shift);
    // The reverse case: the second event has Shift, but the burst began without it, so both events
    // are full steps.
    EXPECT_FLOAT_EQ (f.control.getDelayMs(), 1.02f);
    f.tick (300);
}

TEST (DelayControl, ShiftWheelSavesNothingUpBeyondTheEnds)
{
    for (const auto& [start, towardEnd, back] : { std::tuple (0.0f, -0.1f, 0.01f), std::tuple (6.0f, 0.1f, 5.99f) })
    {
        SCOPED_TRACE (start);
        Fixture f (start);
        // These events push against the end of the range. If they were saved up, the ten events
        // back would only reduce the count from 35 to 25. Instead ten are enough for a whole step,
        // from 6.0 to 5.99 or from 0 to 0.01.
        for (int i = 0; i < 35; ++i)
            f.wheel (towardEnd, shift);
        for (int i = 0; i < 10; ++i)
            f.wheel (-towardEnd, shift);
        EXPECT_FLOAT_EQ (f.control.getDelayMs(), back);
    }
}

TEST (DelayControl, ShiftWheelCountStartsAfreshWithEachBurst)
{
    Fixture f (2.0f);
    for (int i = 0; i < 7; ++i)
        f.wheel (0.1f, shift);
    // Longer than the 250 ms of silence that close a burst. Carried over, 7 + 7 events would pass
    // the ten needed for a step; counted afresh, neither burst sends a value, and the log shows
    // the second one still open.
    f.tick (300);
    for (int i = 0; i < 7; ++i)
        f.wheel (0.1f, shift);
    EXPECT_FLOAT_EQ (f.control.getDelayMs(), 2.0f);
    EXPECT_EQ (f.recorder.sequence(), "S E S");
}

TEST (DelayControl, AnOutsideChangeShowsWithin48MsWhenIdleOnly)
{
    Fixture f (1.0f);
    f.tick (16); // a poll: from here on the worst case
    f.recorder.parameter = 2.5f;
    juce::uint32 waited = 0;
    // The limit of 1000 ms makes a control that never polls fail the checks below instead of
    // hanging the test.
    while (f.control.getDelayMs() != 2.5f && waited < 1000)
    {
        f.tick (16);
        waited += 16;
    }
    EXPECT_LE (waited, 48u);
    EXPECT_GE (waited, 32u); // not polled on every tick

    // During a drag: never, however long.
    f.control.mouseDown (f.at (10.0f));
    f.recorder.parameter = 4.0f;
    f.tick (1000);
    EXPECT_FLOAT_EQ (f.control.getDelayMs(), 2.5f);
    // The press took 2.5 as its starting value and there was no movement, so the release sends 2.5
    // and overwrites the 4.0 set from outside.
    f.control.mouseUp (f.at (10.0f));
    EXPECT_FLOAT_EQ (f.recorder.parameter, 2.5f); // the drag's own value went out

    // During a wheel burst: never; after it, within 48 ms.
    f.wheel (0.1f);
    // Pauses of 200 ms stay below the 250 ms deadline, so the burst never closes. The outside
    // value is set again on each pass because every wheel event writes the control's own. One
    // event before the loop and six in it lead from 2.5 to 2.57.
    for (int i = 0; i < 6; ++i)
    {
        f.recorder.parameter = 5.0f;
        f.tick (200);
        f.wheel (0.1f);
    }
    EXPECT_FLOAT_EQ (f.control.getDelayMs(), 2.57f);
    f.recorder.parameter = 5.0f;
    // 251 ms for the burst to end, then up to 48 ms for the next poll.
    f.tick (251 + 48);
    EXPECT_FLOAT_EQ (f.control.getDelayMs(), 5.0f);

    // The poll shows the value quantised.
    f.recorder.parameter = 5.0004f;
    f.tick (48);
    EXPECT_FLOAT_EQ (f.control.getDelayMs(), 5.0f);
    f.recorder.parameter = 4.996f;
    f.tick (48);
    EXPECT_FLOAT_EQ (f.control.getDelayMs(), 5.0f);
    f.recorder.parameter = 4.994f;
    f.tick (48);
    EXPECT_FLOAT_EQ (f.control.getDelayMs(), 4.99f);
    // The poll only reads: nothing was sent.
    EXPECT_EQ (f.recorder.log.back(), "E");
}

TEST (DelayControl, AValueThatIsNotANumberOrInfinite)
{
    Fixture f;
    for (const auto& [value, shown] : { std::pair (notANumber, 0.0f), std::pair (infinity, 6.0f), std::pair (-infinity, 0.0f), std::pair (notANumber, 0.0f) })
    {
        SCOPED_TRACE (value);
        // Each pass first returns to an ordinary value and waits for it to be shown, so the change
        // to the special value starts from a known state and not from the result of the pass
        // before.
        f.recorder.parameter = 3.0f;
        f.tick (48);
        ASSERT_FLOAT_EQ (f.control.getDelayMs(), 3.0f);
        f.recorder.parameter = value;
        f.tick (48);
        EXPECT_FLOAT_EQ (f.control.getDelayMs(), shown);
        // A press reads it too, and a drag starts from what it gives.
        f.recorder.parameter = value;
        f.control.mouseDown (f.at (10.0f));
        f.control.mouseDrag (f.at (10.0f - 75.0f));
        f.control.mouseUp (f.at (10.0f - 75.0f));
        // The drag of 75 px adds 75 x 0.008 = 0.6 ms to what was shown. That gives 0.6 for the two
        // values shown as 0, while infinity, shown as 6, stays at the upper end.
        EXPECT_FLOAT_EQ (f.control.getDelayMs(), juce::jmin (6.0f, shown + 0.6f));
        EXPECT_TRUE (std::isfinite (f.recorder.parameter));
        guitest::snapshot (f.control, "after " + juce::String (value));
    }
    MsDelayForPhaseControl fresh;
    fresh.setCallbacks ([] { return notANumber; }, nullptr, nullptr, nullptr);
    // No tick has run, so this value comes from the read made when the callbacks are installed.
    EXPECT_FLOAT_EQ (fresh.getDelayMs(), 0.0f);
}

namespace
{
/** Pixels that are opaque and dark: the text on the light background. */
std::vector<juce::Point<int>> darkPixels (const juce::Image& image)
{
    // Points are collected row by row, so two images with the same dark pixels give equal lists
    // and can be compared directly. Requiring full alpha leaves out the blended pixels at the
    // rounded corners.
    std::vector<juce::Point<int>> found;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto p = guitest::pixelAt (image, x, y);
            if (p.getAlpha() == 255 && p.getBrightness() < 0.5f)
                found.push_back ({ x, y });
        }
    return found;
}

int distance (juce::Colour a, juce::Colour b)
{
    return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) + std::abs (a.getBlue() - b.getBlue());
}

/** Pixels of the area nearer to the first colour than to the second. */
int countNearer (const juce::Image& image, juce::Colour colour, juce::Colour other, juce::Rectangle<int> area)
{
    // The comparison is strict, so a pixel equally far from both colours counts for neither.
    // Called with the colours swapped, the function therefore never counts a pixel twice.
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = guitest::pixelAt (image, x, y);
            if (distance (p, colour) < distance (p, other))
                ++n;
        }
    return n;
}
} // namespace

TEST (DelayControl, ColoursAndText)
{
    struct Case
    {
        const char* name;
        float value;
        bool drag;
        float hover;
        juce::uint32 background, text;
    };
    const Case cases[] = {
        { "zero", 0.0f, false, 0.0f, 0xff2d2d2d, 0xffffffff },
        { "zero hovered", 0.0f, false, 1.0f, 0xff4c4c4c, 0xffffffff },
        { "value", 1.25f, false, 0.0f, 0xffe6e7e8, 0xff000000 },
        { "value hovered", 1.25f, false, 1.0f, 0xffffffff, 0xff000000 },
        { "dragging", 1.25f, true, 0.0f, 0xff4c4c4c, 0xffffffff },
        { "dragging at zero", 0.0f, true, 1.0f, 0xff4c4c4c, 0xffffffff },
        { "six", 6.0f, false, 0.0f, 0xffe6e7e8, 0xff000000 },
    };
    // The central 32 x 16 px of the 60 x 32 control, 512 pixels in all. More than 256 of them have
    // to be nearer to the background, which rules out a solid block of the text colour.
    const juce::Rectangle<int> middle (14, 8, 32, 16);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Fixture f (c.value);
        if (c.hover > 0.0f)
        {
            f.control.mouseEnter (f.at (10.0f));
            // The full length of the fade, run tick by tick, so that the hover amount is exactly
            // 1.
            f.tick (250);
            ASSERT_FLOAT_EQ (f.control.getHoverAmount(), c.hover);
        }
        // The button is left pressed, as the dragging colours are shown only while the drag lasts.
        if (c.drag)
            f.control.mouseDown (f.at (10.0f));
        const auto image = guitest::snapshot (f.control, c.name);
        EXPECT_EQ (guitest::pixelAt (image, 0, 0).getAlpha(), 0) << "corners are rounded";
        // Left of the text and at half height, away from the rounded corners. The fill is flat
        // there, so the colour must match exactly.
        const auto edge = guitest::pixelAt (image, 3, 16);
        EXPECT_EQ (edge.getARGB(), c.background) << edge.toDisplayString (true);
        // The text is there: pixels of its colour in the middle, a good share
        // of the middle still background.
        const juce::Colour text (c.text), background (c.background);
        EXPECT_GT (countNearer (image, text, background, middle), 40);
        EXPECT_GT (countNearer (image, background, text, middle), middle.getWidth() * middle.getHeight() / 2);
    }

    // "1.25ms", exactly: the dark pixels match the text drawn by itself in
    // the control's font on the light background.
    Fixture f (1.25f);
    const auto image = guitest::snapshot (f.control, "1.25ms");
    // Same size as the control and filled over its whole area, so text centred in it falls on the
    // same pixels. The rounded corners do not matter, because only dark pixels are compared.
    juce::Image reference (juce::Image::ARGB, 60, 32, true);
    {
        juce::Graphics g (reference);
        g.fillAll (juce::Colour (0xffe6e7e8));
        g.setColour (juce::Colours::black);
        g.setFont (makeButtonFont (15.0f));
        g.drawText ("1.25ms", 0, 0, 60, 32, juce::Justification::centred, false);
    }
    guitest::writePng (reference, "1.25ms-reference");
    const auto drawn = darkPixels (image);
    EXPECT_GT (drawn.size(), 40u);
    EXPECT_EQ (drawn, darkPixels (reference));
}

TEST (DelayControl, HitTestIsExactlyTheBounds)
{
    MsDelayForPhaseControl control;
    control.setSize (60, 32);
    // The right and bottom edges are exclusive: (59, 31) is the last point inside. The corner (0,
    // 0) counts as a hit even though nothing is painted there.
    const std::pair<juce::Point<int>, bool> cases[] = {
        { { 0, 0 }, true }, { { 59, 31 }, true }, { { 30, 16 }, true }, { { 60, 10 }, false },
        { { 10, 32 }, false }, { { -1, 10 }, false }, { { 10, -1 }, false },
    };
    for (const auto& [point, inside] : cases)
    {
        SCOPED_TRACE (point.toString());
        EXPECT_EQ (control.hitTest (point.x, point.y), inside);
    }
    control.setSize (0, 0);
    EXPECT_FALSE (control.hitTest (0, 0));
}

TEST (DelayControl, NoCallbacksDegenerateSizesAndDestructionMidAnimation)
{
    tavrin::ui::ScopedManualClock clock;
    auto control = std::make_unique<MsDelayForPhaseControl>();
    EXPECT_FALSE (control->getWantsKeyboardFocus());
    EXPECT_FALSE (control->getMouseClickGrabsKeyboardFocus());
    EXPECT_FALSE (control->isOpaque());
    // The timer runs from construction on, before any callback is installed.
    EXPECT_TRUE (control->isTimerRunning());

    // Every handler without any callback installed.
    const auto e = guitest::mouseEventFor (*control, { 5.0f, 5.0f });
    control->mouseEnter (e);
    control->mouseDown (e);
    control->mouseDrag (guitest::mouseEventFor (*control, { 5.0f, -300.0f }));
    control->mouseUp (e);
    control->mouseDoubleClick (e);
    control->mouseWheelMove (e, {});
    clock.advance (100);
    control->timerCallback();
    // The drag of 305 px gives 305 x 0.008 = 2.44 and works without callbacks. The double-click
    // would have reset this to 0 and the wheel event would have added 0.01, so neither acts when
    // there is no callback to send the value to.
    EXPECT_FLOAT_EQ (control->getDelayMs(), 2.44f);

    juce::Image image (juce::Image::ARGB, 4, 4, true);
    for (auto size : { juce::Point<int> (0, 0), { 1, 1 }, { 3, 200 } })
    {
        control->setSize (size.x, size.y);
        juce::Graphics g (image);
        control->paintEntireComponent (g, false);
    }

    // Starts the fade out, so the control is destroyed in the middle of an animation and with its
    // timer running. The messages handled afterwards must not reach it.
    control->mouseExit (e);
    control->timerCallback();
    control.reset();
    guitest::dispatchPendingMessages();
}

TEST (DelayControl, ACallbackMayDeleteTheControl)
{
    tavrin::ui::ScopedManualClock clock;
    auto control = std::make_unique<MsDelayForPhaseControl>();
    control->setSize (60, 32);
    int ends = 0;
    // The last callback is stored in the control it deletes. Its captured marker can be read after
    // the reset only if the control keeps the function alive during the call.
    control->setCallbacks ([] { return 1.0f; }, [] (float) {}, [] {},
                           [&control, &ends, marker = std::make_shared<int> (3)]
                           {
                               ++ends;
                               control.reset();
                               EXPECT_EQ (*marker, 3);
                           });
    // The end of a wheel burst deletes it inside its own timer tick.
    control->mouseWheelMove (guitest::mouseEventFor (*control, { 5.0f, 5.0f }), {});
    clock.advance (300);
    // The 300 ms since the wheel event are past the deadline, so this tick ends the gesture and
    // with it the control. After the callback returns, the tick must not touch any member.
    control->timerCallback();
    EXPECT_EQ (control, nullptr);
    EXPECT_EQ (ends, 1);
}
