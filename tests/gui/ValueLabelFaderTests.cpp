// The value label fader: a caption beside a slider that shows the slider's
// value while it is dragged, holds and fades it, and brings the name back.

#include "GuiTestSupport.h"

#include "ui/Fonts.h"
#include "ui/ValueLabelFader.h"

#include <limits>
#include <vector>

namespace
{
/** A drive slider and its caption, dragged through the slider's handlers. */
struct Drive
{
    // The expected values in these tests fit a track from x 12 to x 212, two pixels for each
    // percent. A press at 62 gives (62 - 12) / 2 = 25, one at 112 gives 50 and one at 190 gives
    // 89. Changing the slider's width or range changes all of them.
    Drive()
    {
        slider.setSliderStyle (juce::Slider::LinearHorizontal);
        slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        slider.setRange (0.0, 100.0);
        slider.setSize (224, 46);
        label.setSize (224, 32);
    }

    // The function reads the slider at the time of the call and holds a pointer to this Drive, so
    // the Drive must outlive the fader that gets it. The tests declare the Drive first for that
    // reason.
    std::function<juce::String()> valueText()
    {
        return [this] { return juce::String (juce::roundToInt (slider.getValue())) + "%"; };
    }

    // Calls the slider's handler directly, so no window or real mouse is needed. The y of 23 is
    // the middle of the 46-pixel height.
    void press (float x)
    {
        slider.mouseDown (guitest::mouseEventFor (slider, { x, 23.0f }, juce::ModifierKeys::leftButtonModifier));
    }

    void drag (float x)
    {
        slider.mouseDrag (guitest::mouseEventFor (slider, { x, 23.0f }, juce::ModifierKeys::leftButtonModifier));
    }

    void release (float x) { slider.mouseUp (guitest::mouseEventFor (slider, { x, 23.0f })); }

    juce::Slider slider;
    juce::Label label;
};

/** The label over the window's dark face, written as a PNG. */
void snapshotOnDark (juce::Label& label, const juce::String& name)
{
    juce::Image image (juce::Image::ARGB, label.getWidth(), label.getHeight(), true);
    juce::Graphics g (image);
    g.fillAll (juce::Colour (0xff1f2023));
    // The second argument makes the label paint at full strength whatever its alpha is. The
    // picture shows text and style, not the progress of a fade.
    label.paintEntireComponent (g, true);
    guitest::writePng (image, name);
}

struct Expected
{
    // The states as the tests meet them: 0 hidden, 1 name at rest, 2 value fading in, 3 value
    // shown during a drag, 4 value held after release, 5 value fading out, 6 name fading in.
    // States 1 and 6 occur with the name shown when idle, 0 and 2 without it.
    int state;
    bool visible;
    // Borrowed, not copied: the string it points into has to stay alive as long as the table does.
    const char* text;
    float alpha;
    bool ticking;
};

void expectLabel (const ValueLabelFader& fader, const juce::Label& label, const Expected& e)
{
    EXPECT_EQ (fader.getState(), e.state);
    EXPECT_EQ (label.isVisible(), e.visible);
    EXPECT_EQ (label.getText(), juce::String (e.text));
    // Rounding to such a step is off by at most about 0.002, which the tolerance covers. An alpha
    // of 0.98, for instance, is kept as 250/255 = 0.9804.
    EXPECT_NEAR (label.getAlpha(), e.alpha, 3.0e-3f); // kept in 1/255 steps
    EXPECT_EQ (fader.isTimerRunning(), e.ticking);
    // A stopped juce timer reports an interval of 0, so the 16 ms are checked just while it runs.
    if (e.ticking)
    {
        EXPECT_EQ (fader.getTimerInterval(), 16);
    }
}

struct Step
{
    const char* what;
    // Counted from the step before, not from the start of the table.
    int advanceMs; // then one tick
    Expected expected;
};

template <size_t numSteps>
void runSteps (tavrin::ui::ScopedManualClock& clock, ValueLabelFader& fader, const juce::Label& label,
               const Step (&steps)[numSteps])
{
    // Each step moves the clock and then ticks once, however long the move was. The fades must
    // therefore follow the time that has passed and not the number of ticks.
    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.what);
        clock.advance ((juce::uint32) step.advanceMs);
        fader.timerCallback();
        expectLabel (fader, label, step.expected);
    }
}
} // namespace

TEST (ValueLabelFader, WithTheNameWhenIdle)
{
    tavrin::ui::ScopedManualClock clock;
    Drive d;
    ValueLabelFader fader (d.slider, d.label, d.valueText(), true, "DRIVE", 2.5, 0.25);
    expectLabel (fader, d.label, { 1, true, "DRIVE", 1.0f, false });
    // Both start as true, so the false expected below can come from the call alone. A label that
    // took clicks could keep them from a slider underneath.
    bool clicks = true, childClicks = true;
    d.label.getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks || childClicks);

    // The value replaces the name at once and follows the drag.
    d.press (112.0f);
    expectLabel (fader, d.label, { 3, true, "50%", 1.0f, true });
    // The press leaves the timer running, and the first tick stops it, since nothing moves while
    // the value is held by the drag.
    fader.timerCallback();
    expectLabel (fader, d.label, { 3, true, "50%", 1.0f, false });
    d.drag (190.0f);
    EXPECT_EQ (d.label.getText(), juce::String (juce::roundToInt (d.slider.getValue())) + "%");
    snapshotOnDark (d.label, "value");
    d.release (190.0f);
    // Kept in a local because the tables below point into it, while the label's own text changes
    // back to the name halfway through.
    const auto valueText = d.label.getText();
    expectLabel (fader, d.label, { 4, true, valueText.toRawUTF8(), 1.0f, true });

    // The hold ends at 2499 + 1 = 2500 ms. The value then fades over 250 ms: after 125 the alpha
    // is 0.5, after 249 it is 1 - 249/250 = 0.004. At 250 the text changes while it is invisible,
    // and the name takes another 250 ms to come in, with 100/250 = 0.4 on the way. The timer stops
    // at the end.
    const Step steps[] = {
        { "hold", 2499, { 4, true, valueText.toRawUTF8(), 1.0f, true } },
        { "hold over", 1, { 5, true, valueText.toRawUTF8(), 1.0f, true } },
        { "fading", 125, { 5, true, valueText.toRawUTF8(), 0.5f, true } },
        { "nearly out", 124, { 5, true, valueText.toRawUTF8(), 0.004f, true } },
        { "out: the name", 1, { 6, true, "DRIVE", 0.0f, true } },
        { "name fading in", 100, { 6, true, "DRIVE", 0.4f, true } },
        { "name nearly in", 149, { 6, true, "DRIVE", 0.996f, true } },
        { "name in", 1, { 1, true, "DRIVE", 1.0f, false } },
    };
    runSteps (clock, fader, d.label, steps);
    EXPECT_FALSE (fader.isShowingValue());
    snapshotOnDark (d.label, "name");

    // Value changes while idle leave the name alone.
    d.slider.setValue (3.0, juce::sendNotificationSync);
    EXPECT_EQ (d.label.getText(), "DRIVE");
}

TEST (ValueLabelFader, WithoutTheName)
{
    tavrin::ui::ScopedManualClock clock;
    Drive d;
    d.slider.setValue (25.0);
    ValueLabelFader fader (d.slider, d.label, d.valueText(), false, "DRIVE", 2.5, 0.25);
    expectLabel (fader, d.label, { 0, false, "", 0.0f, false });

    // The press lands on the value the slider already has, so the text has to come from the start
    // of the drag and not from a value change.
    d.press (62.0f); // where the value is
    expectLabel (fader, d.label, { 2, true, "25%", 0.0f, true });

    // Fading in takes 50 ms (25/50 = 0.5, 49/50 = 0.98), although the fader was made with a fade
    // of 250 ms. That time applies to fading out, where 50 ms brings the alpha to 1 - 50/250 =
    // 0.8.
    const Step fadeIn[] = {
        { "fading in", 25, { 2, true, "25%", 0.5f, true } },
        { "nearly in", 24, { 2, true, "25%", 0.98f, true } },
        { "in", 1, { 3, true, "25%", 1.0f, false } },
    };
    runSteps (clock, fader, d.label, fadeIn);

    d.release (62.0f);
    const Step fadeOut[] = {
        { "hold", 2500, { 5, true, "25%", 1.0f, true } },
        { "fading", 50, { 5, true, "25%", 0.8f, true } },
        { "out", 200, { 0, false, "", 0.0f, false } },
    };
    runSteps (clock, fader, d.label, fadeOut);

    // A drag that starts during the hold shows the value again; the counter's wrap does not matter.
    clock.set (0xffffff00u);
    d.press (62.0f);
    d.release (62.0f);
    clock.advance (0x200);
    fader.timerCallback();
    EXPECT_EQ (fader.getState(), 4);
    clock.advance (2500 - 0x200);
    fader.timerCallback();
    EXPECT_EQ (fader.getState(), 5);
}

TEST (ValueLabelFader, TheSlidersOwnCallbacksRunFirstAndComeBack)
{
    Drive d;
    std::vector<juce::String> calls;
    // Set before the fader is made, so that it finds them on the slider, calls them ahead of its
    // own work and puts them back when it is destroyed.
    d.slider.onValueChange = [&] { calls.push_back ("value, label " + d.label.getText()); };
    d.slider.onDragStart = [&] { calls.push_back ("start, state visible " + juce::String ((int) d.label.isVisible())); };
    d.slider.onDragEnd = [&] { calls.push_back ("end"); };

    {
        ValueLabelFader fader (d.slider, d.label, d.valueText(), false, "DRIVE", 2.5, 0.25);
        // The press starts the drag first, with the label still hidden, and the fader then shows
        // "0%". The value change to 50 comes next and its callback still sees "0%". The drag to 89
        // sees "50%" in the same way, and the release adds no value change.
        d.press (112.0f);
        d.drag (190.0f);
        d.release (190.0f);
        // Each of the slider's own callbacks sees the label as the fader left
        // it before: the press shows the value from before the press first.
        EXPECT_EQ (calls, (std::vector<juce::String> { "start, state visible 0", "value, label 0%", "value, label 50%", "end" }))
            << juce::StringArray (calls.data(), (int) calls.size()).joinIntoString (" | ");
        EXPECT_EQ (d.label.getText(), "89%");
    }

    // Given back: the label no longer follows.
    calls.clear();
    // A marker text that the fader would overwrite if it were still attached.
    d.label.setText ("x", juce::dontSendNotification);
    d.press (20.0f);
    d.release (20.0f);
    EXPECT_EQ (d.label.getText(), "x");
    // One start, one value change from 89 to 4, and one end: each callback came back once and is
    // not called twice.
    EXPECT_EQ (calls.size(), 3u);

    // A slider without callbacks of its own gets empty ones back.
    Drive plain;
    {
        ValueLabelFader fader (plain.slider, plain.label, {}, true, "NAME", 2.5, 0.25);
        // While the fader lives, its own functions sit in the slider. After the block they must be
        // null again, not wrappers that call nothing.
        EXPECT_NE (plain.slider.onValueChange, nullptr);
        plain.press (100.0f);
        EXPECT_EQ (plain.label.getText(), "") << "no value-text function: empty text";
        plain.release (100.0f);
    }
    EXPECT_EQ (plain.slider.onValueChange, nullptr);
    EXPECT_EQ (plain.slider.onDragStart, nullptr);
    EXPECT_EQ (plain.slider.onDragEnd, nullptr);
}

TEST (ValueLabelFader, SliderOrLabelGoneFirst)
{
    tavrin::ui::ScopedManualClock clock;

    // The label goes while the value fades.
    {
        Drive d;
        auto label = std::make_unique<juce::Label>();
        ValueLabelFader fader (d.slider, *label, d.valueText(), true, "DRIVE", 2.5, 0.25);
        d.press (50.0f);
        d.release (50.0f);
        label.reset();
        // Longer than the 2500 ms hold, so this tick would start the fade if the label were still
        // there. It stops the timer instead and leaves the state at 4, where the next drag leaves
        // it too.
        clock.advance (3000);
        fader.timerCallback();
        EXPECT_FALSE (fader.isTimerRunning());
        d.press (60.0f);
        d.drag (70.0f);
        d.release (70.0f);
        EXPECT_EQ (fader.getState(), 4) << "nothing changes any more";
    }

    // The slider goes while the value holds; the fader then goes too.
    {
        auto slider = std::make_unique<juce::Slider>();
        juce::Label label;
        // This value-text function captures nothing, so it can still be called after the slider is
        // gone.
        auto fader = std::make_unique<ValueLabelFader> (*slider, label, [] { return juce::String ("v"); }, true, "N", 2.5, 0.25);
        // Calling the callback directly starts the hold without a press. The slider then goes, and
        // both the late tick and the fader's destructor have to manage without it, including the
        // step that gives the callbacks back.
        slider->onDragEnd();
        slider.reset();
        clock.advance (2600);
        fader->timerCallback();
        fader.reset();
        EXPECT_TRUE (label.isVisible());
    }

    // A callback of the slider's own that deletes the fader.
    {
        Drive d;
        std::unique_ptr<ValueLabelFader> fader;
        // The fader calls this function from its own drag-start handler, so it is destroyed while
        // that handler is still running and may not touch its members afterwards. The press then
        // carries on with the slider's own callbacks, and so does the release.
        d.slider.onDragStart = [&fader] { fader.reset(); };
        fader = std::make_unique<ValueLabelFader> (d.slider, d.label, d.valueText(), true, "DRIVE", 2.5, 0.25);
        d.press (50.0f);
        EXPECT_EQ (fader, nullptr);
        d.release (50.0f);
    }
}

TEST (ValueLabelFader, TimesAndStyle)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        double hold, fade;
        int holdMs, fadeMs;
    };
    // Seconds become whole milliseconds: 0.0004 rounds to 0 and 0.0006 to 1. A hold may be 0, and
    // a negative one becomes 0, but a fade that comes out at 0 or below gets the default of 250.
    // Values that are not finite give the defaults of 2500 and 250, and a huge finite one is
    // capped at 86400000 ms, which is one day.
    const Case cases[] = {
        { 2.5, 0.25, 2500, 250 }, { 0.0, 0.0, 0, 250 }, { -1.0, -1.0, 0, 250 }, { 0.0004, 0.0004, 0, 250 },
        { 0.0006, 0.0006, 1, 1 },  { 1.0, 0.5, 1000, 500 }, { nan, nan, 2500, 250 },
        { std::numeric_limits<double>::infinity(), 1.0e300, 2500, 86400000 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.hold) + " / " + juce::String (c.fade));
        Drive d;
        ValueLabelFader fader (d.slider, d.label, {}, false, {}, c.hold, c.fade);
        EXPECT_EQ (fader.getHoldMs(), c.holdMs);
        EXPECT_EQ (fader.getFadeMs(), c.fadeMs);
    }

    // The default style, then the window's.
    Drive d;
    ValueLabelFader fader (d.slider, d.label, d.valueText(), true, "DRIVE", 2.5, 0.25);
    EXPECT_EQ (d.label.findColour (juce::Label::textColourId), juce::Colours::white);
    // Comparing typeface pointers works because the font functions hand out one shared typeface.
    // It tells the exact face, which a comparison of names might not.
    EXPECT_EQ (d.label.getFont().getTypefacePtr().get(), getJostBlackTypeface().get());
    EXPECT_FLOAT_EQ (d.label.getFont().getHeight(), 28.0f);

    // The new style must reach the label at once, although the name is showing and no drag has
    // begun.
    fader.setValueStyle (makeButtonFont (16.0f), juce::Colour (0xffe6e7e8));
    EXPECT_EQ (d.label.findColour (juce::Label::textColourId), juce::Colour (0xffe6e7e8));
    EXPECT_EQ (d.label.getFont().getTypefacePtr().get(), getMontserratMediumTypeface().get());
    EXPECT_FLOAT_EQ (d.label.getFont().getHeight(), 16.0f);
}
