// The controls move their parameters (with a gesture around each change),
// follow the parameters, and show their values in the window's formats.

#include "EditorTestSupport.h"

#include "ui/UiClock.h"

using namespace editortest;

namespace
{
struct EditorBinding : WindowTest
{
    // Checks the recorded order, not just the presence of events. "begin,value,value,end" passes.
    // "begin,end,begin,value,end" fails because the first value is not at index 1, and
    // "begin,value,end,begin,value,end" fails on the count of two begins. A failed ASSERT leaves
    // only this helper; the calling test carries on.
    static void expectOneGestureAroundValues (const GestureRecorder& r)
    {
        ASSERT_GE (r.events.size(), 3) << r.events.joinIntoString (",").toStdString();
        EXPECT_EQ (r.events[0], "begin");
        EXPECT_EQ (r.events[r.events.size() - 1], "end");
        EXPECT_EQ (r.events.indexOf ("value-outside"), -1) << r.events.joinIntoString (",").toStdString();
        EXPECT_EQ (r.events.indexOf ("value"), 1);
        int begins = 0;
        for (auto& e : r.events)
            begins += e == "begin" ? 1 : 0;
        EXPECT_EQ (begins, 1);
    }
};
} // namespace

TEST_F (EditorBinding, DraggingKnobsAndSlidersThroughThePeerMovesTheirParameters)
{
    guitest::DesktopWindow window (*editor);

    // The travel is in pixels: knobs are dragged 60 up, which is negative y, and the two drive
    // sliders 60 to the right.
    struct Case { const char* id; juce::Component* control; juce::Point<float> travel; };
    const Case cases[] = {
        { ParamIDs::bassAmplitude, &editor->lowResoKnob, { 0.0f, -60.0f } },
        { ParamIDs::kem, &editor->lowGritKnob, { 0.0f, -60.0f } },
        { ParamIDs::bassDriveAmount, &editor->lowMixKnob, { 0.0f, -60.0f } },
        { ParamIDs::bassFrequency, &editor->lowFreqKnob, { 0.0f, -60.0f } },
        { ParamIDs::outputGain, &editor->outputKnob, { 0.0f, -60.0f } },
        { ParamIDs::mainDriveFrequency, &editor->hiFreqKnob, { 0.0f, -60.0f } },
        { ParamIDs::mainDriveQ, &editor->hiWidthKnob, { 0.0f, -60.0f } },
        { ParamIDs::mainDriveAmount, &editor->hiMixKnob, { 0.0f, -60.0f } },
        { ParamIDs::bassDrive, &editor->lowDriveSlider, { 60.0f, 0.0f } },
        { ParamIDs::mainDriveSaturation, &editor->hiDriveSlider, { 60.0f, 0.0f } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        auto& p = parameter (*processor, c.id);
        // Starting at 0.2 leaves room for the value to rise. The recorder is created after this
        // write, so the write is not among the events it checks.
        p.setValueNotifyingHost (0.2f);
        const auto before = p.getValue();
        GestureRecorder recorder (p);

        // Sliders are grabbed at their thumb.
        auto start = centreOf (*c.control);
        // The thumb position has to be read after the parameter was set to 0.2, since the thumb
        // follows the value. Sliders that are not horizontal keep the centre as their start.
        if (auto* s = dynamic_cast<juce::Slider*> (c.control); s != nullptr && s->isHorizontal())
            start = editor->getLocalPoint (s, juce::Point<float> ((float) s->getPositionOfValue (s->getValue()),
                                                                  (float) s->getHeight() / 2.0f));

        window.mouseMove (start);
        window.mouseDown (start);
        // Six steps of a sixth each, so a travel of 60 moves 10 pixels at a time. The release
        // happens at the last drag position and adds no movement of its own.
        for (int i = 1; i <= 6; ++i)
            window.mouseDrag (start + c.travel * ((float) i / 6.0f));
        window.mouseUp (start + c.travel);

        EXPECT_NE (p.getValue(), before);
        expectOneGestureAroundValues (recorder);
    }
}

TEST_F (EditorBinding, ClickingTheToggleButtonsFlipsTheirParameters)
{
    guitest::DesktopWindow window (*editor);
    window.click (centreOf (editor->optionsButton));
    // Clicks are delivered by position, so a control on a hidden panel could not receive them. The
    // ASSERT ends the test here instead of letting later checks fail for that reason.
    ASSERT_TRUE (editor->optionsPanel.isVisible());

    struct Case { const char* id; BarButton* button; };
    const Case cases[] = {
        { ParamIDs::bypassOn, &editor->bypassButton },
        { ParamIDs::trafoOn, &editor->trafoButton },
        { ParamIDs::wetPolarity, &editor->phaseButton },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        auto& p = parameter (*processor, c.id);
        // The starting state is read rather than assumed, so the test does not depend on the
        // defaults. The first click must flip it and the second restore it, leaving the next case
        // an unchanged editor. The gesture check has to sit between the clicks, because the second
        // one would add another begin.
        const auto before = p.getValue() > 0.5f;
        GestureRecorder recorder (p);
        window.click (centreOf (*c.button));
        EXPECT_EQ (p.getValue() > 0.5f, ! before);
        expectOneGestureAroundValues (recorder);
        window.click (centreOf (*c.button));
        EXPECT_EQ (p.getValue() > 0.5f, before);
    }
}

TEST_F (EditorBinding, DelayControlDragWheelAltClickAndDoubleClick)
{
    // The blocks below share one parameter and run in order, each starting from the value the
    // previous one left. Advancing the clock by 1000 ms before the later ones keeps their clicks
    // and wheel steps apart in time from what came before.
    tavrin::ui::ScopedManualClock clock;
    guitest::DesktopWindow window (*editor);
    window.click (centreOf (editor->optionsButton));
    ASSERT_TRUE (editor->optionsPanel.isVisible());

    auto& p = parameter (*processor, ParamIDs::msDelayForPhase);
    // The parameter stores a normalised value from 0 to 1; this converts it to its real range for
    // the comparisons.
    const auto ms = [&p] { return p.convertFrom0to1 (p.getValue()); };
    const auto centre = centreOf (editor->delayControl);

    {
        SCOPED_TRACE ("drag");
        GestureRecorder recorder (p);
        window.mouseMove (centre);
        window.mouseDown (centre);
        // Five steps of 20 pixels, 100 upwards in all, must end near 0.8. Nothing sets the
        // parameter beforehand, so the expected figure also depends on its default.
        for (int i = 1; i <= 5; ++i)
            window.mouseDrag (centre + juce::Point<float> (0.0f, -20.0f * (float) i));
        window.mouseUp (centre + juce::Point<float> (0.0f, -100.0f));
        EXPECT_NEAR (ms(), 0.8f, 0.02f);
        expectOneGestureAroundValues (recorder);
    }
    {
        SCOPED_TRACE ("wheel");
        GestureRecorder recorder (p);
        const auto before = ms();
        clock.advance (1000);
        window.wheel (centre, 0.2f);
        window.wheel (centre, 0.2f);
        // Both wheel steps must fall into one gesture. A wheel has no release event, so the check
        // waits until 300 ms have passed and the control's timer callback has been run by hand.
        clock.advance (300);
        editor->delayControl.timerCallback();
        EXPECT_GT (ms(), before);
        expectOneGestureAroundValues (recorder);
    }
    {
        SCOPED_TRACE ("alt-click");
        GestureRecorder recorder (p);
        clock.advance (1000);
        window.click (centre, juce::ModifierKeys::altModifier);
        EXPECT_FLOAT_EQ (ms(), 0.0f);
        expectOneGestureAroundValues (recorder);
    }
    {
        SCOPED_TRACE ("double-click");
        // The alt-click left the value at 0, so a reset would show nothing without this. It is set
        // before the recorder exists and so stays out of its events.
        setReal (*processor, ParamIDs::msDelayForPhase, 2.0f);
        GestureRecorder recorder (p);
        clock.advance (1000);
        window.doubleClick (centre);
        EXPECT_FLOAT_EQ (ms(), 0.0f);
        // A double-click consists of two presses, so the number of gestures is left open here. The
        // events must still start with a begin, finish with an end and hold no value outside a
        // gesture.
        ASSERT_FALSE (recorder.events.isEmpty());
        EXPECT_EQ (recorder.events[0], "begin");
        EXPECT_EQ (recorder.events[recorder.events.size() - 1], "end");
        EXPECT_EQ (recorder.events.indexOf ("value-outside"), -1);
    }
}

// Calls the control's callbacks directly, without a mouse, to pass values a drag might not
// produce: 9 must become 6 and -3 must become 0. The final string shows that clamped values are
// still sent, and that onDragStart and onDragEnd supply the gesture around them.
TEST_F (EditorBinding, DelayCallbacksClampToTheRange)
{
    auto& p = parameter (*processor, ParamIDs::msDelayForPhase);
    GestureRecorder recorder (p);
    editor->delayControl.onDragStart();
    editor->delayControl.onValueChange (9.0f);
    EXPECT_FLOAT_EQ (p.convertFrom0to1 (p.getValue()), 6.0f);
    EXPECT_FLOAT_EQ (editor->delayControl.getValue(), 6.0f);
    editor->delayControl.onValueChange (-3.0f);
    EXPECT_FLOAT_EQ (p.convertFrom0to1 (p.getValue()), 0.0f);
    editor->delayControl.onDragEnd();
    EXPECT_EQ (recorder.events.joinIntoString (","), "begin,value,value,end");
}

TEST_F (EditorBinding, ProcessorSideChangesMoveTheControls)
{
    struct Case { const char* id; float real; juce::Slider* control; };
    const Case cases[] = {
        { ParamIDs::bassAmplitude, 42.0f, &editor->lowResoKnob },
        { ParamIDs::bassFrequency, 80.0f, &editor->lowFreqKnob },
        { ParamIDs::bassDriveAmount, 0.25f, &editor->lowMixKnob },
        { ParamIDs::bassDrive, 30.0f, &editor->lowDriveSlider },
        { ParamIDs::globalMix, 40.0f, &editor->globalMixKnob },
        { ParamIDs::inputGain, 3.0f, &editor->inputKnob },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        setReal (*processor, c.id, c.real);
        auto& p = parameter (*processor, c.id);
        // The control is read with no message loop in between, so a change made on this thread
        // must arrive synchronously. The comparison uses the parameter's own converted value, not
        // the number from the table, so any rounding by the parameter does not count as an error.
        EXPECT_NEAR (c.control->getValue(), p.convertFrom0to1 (p.getValue()), 1e-3);
    }

    parameter (*processor, ParamIDs::trafoOn).setValueNotifyingHost (1.0f);
    EXPECT_TRUE (editor->trafoButton.getToggleState());
}

TEST_F (EditorBinding, ParameterChangesFromAnotherThreadReachTheControls)
{
    // Joining first means the write is complete before the wait begins. Unlike a change on the
    // message thread, this one may need the message loop to run before the knob shows it.
    std::thread host ([this] { setReal (*processor, ParamIDs::kem, 66.0f); });
    host.join();
    EXPECT_TRUE (guitest::runMessageLoopUntil ([this] { return std::abs (editor->lowGritKnob.getValue() - 66.0) < 0.01; }));
}

TEST_F (EditorBinding, ReadoutsInTheWindowsFormats)
{
    // Only the formatting is tested; no knob is moved. The two Mix knobs hold fractions that are
    // scaled for display, 0.75 giving 75%, while knobs such as RESO already hold percentages, 40
    // giving 40%.
    struct Case { const char* name; juce::Slider* s; double value; const char* text; };
    const Case cases[] = {
        { "LOW Mix 0.75", &editor->lowMixKnob, 0.75, "75%" },
        { "HI Mix 0.5", &editor->hiMixKnob, 0.5, "50%" },
        { "RESO 40", &editor->lowResoKnob, 40.0, "40%" },
        { "GRIT 12", &editor->lowGritKnob, 12.0, "12%" },
        { "WIDTH 70", &editor->hiWidthKnob, 70.0, "70%" },
        { "FREQ LOW 50", &editor->lowFreqKnob, 50.0, "50 Hz" },
        { "FREQ HI 1200", &editor->hiFreqKnob, 1200.0, "1200 Hz" },
        { "tuning LIMIT 180", &editor->tuningLimitKnob, 180.0, "180 Hz" },
        { "tuning HP 1.25", &editor->tuningHpKnob, 1.25, "1.25x" },
        { "tuning BIAS 0.18", &editor->tuningBiasKnob, 0.18, "0.18" },
        { "tuning DRIVE 150", &editor->tuningDriveKnob, 150.0, "150%" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (c.s->getTextFromValue (c.value), juce::String (c.text));
    }

    struct Drive { double value; const char* text; };
    // The two halves pin down the rounding: 12.5 gives 12 and 13.5 gives 14, so ties go to the
    // even number. Plain rounding up would turn the first into 13%.
    for (const auto& d : { Drive { 12.5, "12%" }, Drive { 13.5, "14%" }, Drive { 0.0, "0%" }, Drive { 99.6, "100%" } })
        EXPECT_EQ (MorlithAudioProcessorEditor::driveValueText (d.value), juce::String (d.text)) << d.value;
}

TEST_F (EditorBinding, TuningKnobsClampAndSendNoGesture)
{
    // Every processor parameter gets a recorder before any knob moves, so a tuning knob that
    // touched even one of them would be noticed. The recorders are held by pointer, so growth of
    // the vector does not move them.
    std::vector<std::unique_ptr<GestureRecorder>> recorders;
    for (auto* p : processor->getParameters())
        recorders.push_back (std::make_unique<GestureRecorder> (*p));

    // Five typed values lie outside their knob's range and must stop at its end, as 450 does at
    // 400 and 0.1 at 0.5. The last, 0.3, is within range and must pass unchanged. The setting
    // function reads the processor afresh at each call.
    struct Case { InteractiveSlider* knob; const char* typed; double knobValue; std::function<float()> setting; };
    auto* proc = processor.get();
    const Case cases[] = {
        { &editor->tuningDriveKnob, "450", 400.0, [proc] { return proc->getTuningDrive(); } },
        { &editor->tuningMixKnob, "-5", 0.0, [proc] { return proc->getTuningMix(); } },
        { &editor->tuningLimitKnob, "600", 500.0, [proc] { return proc->getTuningLimit(); } },
        { &editor->tuningHpKnob, "0.1", 0.5, [proc] { return proc->getTuningHpRatio(); } },
        { &editor->tuningLpKnob, "12", 10.0, [proc] { return proc->getTuningLpRatio(); } },
        { &editor->tuningBiasKnob, "0.3", 0.3, [proc] { return proc->getTuningBias(); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        // Follows the path of typed text: parse it, then set the value. The synchronous
        // notification makes the processor's setting current before it is compared below.
        c.knob->setValue (c.knob->getValueFromText (c.typed), juce::sendNotificationSync);
        EXPECT_NEAR (c.knob->getValue(), c.knobValue, 1e-9);
        EXPECT_NEAR (c.setting(), (float) c.knobValue, 1e-4);
    }

    for (auto& r : recorders)
        EXPECT_TRUE (r->events.isEmpty());
}

TEST_F (EditorBinding, TuningKnobsStartAtTheProcessorsSettings)
{
    processor->setTuningDrive (250.0f);
    processor->setTuningBias (0.4f);
    // The fixture's editor was built before these settings changed, so only a new one can show
    // what a knob starts with. The first editor is then dropped, and the second, a local, goes
    // before the processor does.
    auto second = makeEditor (*processor);
    editor.reset();
    EXPECT_DOUBLE_EQ (second->tuningDriveKnob.getValue(), 250.0);
    // 0.4f widened to double is off by about 6e-9, so this needs a tolerance, whereas 250 is exact
    // in both types.
    EXPECT_NEAR (second->tuningBiasKnob.getValue(), 0.4, 1e-6);
}

TEST_F (EditorBinding, OptionsButtonOpensAndClosesTheOptionsPanel)
{
    // The tuning panel is shown first so that its hiding has something to prove: opening the
    // options must close it. The synchronous notification runs the button's handlers before the
    // checks.
    editor->tuningPanel.setVisible (true);
    editor->optionsButton.setToggleState (true, juce::sendNotificationSync);
    EXPECT_EQ (editor->optionsButton.getButtonText(), "-");
    EXPECT_TRUE (editor->optionsPanel.isVisible());
    EXPECT_FALSE (editor->tuningPanel.isVisible());

    editor->optionsButton.setToggleState (false, juce::sendNotificationSync);
    EXPECT_EQ (editor->optionsButton.getButtonText(), "+");
    EXPECT_FALSE (editor->optionsPanel.isVisible());
}
