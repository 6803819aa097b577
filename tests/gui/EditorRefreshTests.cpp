// The window in step with the processor: what it shows when it opens, the
// bypass dim, the option buttons, the changed marker and the echo window.

#include "EditorTestSupport.h"

#include "ui/ControlProperties.h"
#include "ui/Palette.h"
#include "ui/UiClock.h"

#include <thread>
#include <vector>

using namespace editortest;

namespace
{
/** Runs the window's poller once, as its timer would. */
void tick (MorlithAudioProcessorEditor& e)
{
    e.poller.timerCallback();
}

// Turns the message loop until the processor stops suppressing its change tracking, and returns
// false if that takes more than 5 seconds. Tests that rely on changes being noticed, or on being
// ignored for another reason, call it first.
bool waitUntilTrackingResumes (MorlithAudioProcessor& p)
{
    return guitest::runMessageLoopUntil ([&p] { return ! p.isDirtyTrackingSuppressed(); }, 5000);
}
} // namespace

TEST (EditorOpening, WithSetBActiveSelectsBAndShowsItsName)
{
    auto processor = makeProcessor();
    // Set A has index 0 and set B index 1. The state is put in place before the editor exists, so
    // the result comes from opening alone. The button drops the folder and pads the name:
    // "User/Warm Pad" becomes " Warm Pad ".
    processor->selectSlotB();
    processor->setSlotPresetPath (0, "Factory/808 Transition");
    processor->setSlotPresetPath (1, "User/Warm Pad");
    auto editor = makeEditor (*processor);
    EXPECT_TRUE (editor->slotBButton.isSelected());
    EXPECT_FALSE (editor->slotAButton.isSelected());
    EXPECT_EQ (editor->presetNameButton.getButtonText(), " Warm Pad ");
}

TEST (EditorOpening, WithBypassOnShowsTheDimAtOnceAndKeepsIt)
{
    auto processor = makeProcessor();
    parameter (*processor, ParamIDs::bypassOn).setValueNotifyingHost (1.0f);
    auto editor = makeEditor (*processor);
    EXPECT_TRUE (editor->bypassDimOverlay.isVisible());
    // No fade step has been run by hand here, so opening has to set the full strength directly
    // instead of fading up to it.
    EXPECT_FLOAT_EQ (editor->bypassDimOverlay.getAlpha(), 0.8f);
    EXPECT_TRUE (editor->shownBypass);
    EXPECT_TRUE (editor->bypassButton.getToggleState());

    // A later refresh of any kind must not take the dim away.
    processor->requestRefresh();
    // Raised by hand, so that the tick looks at bypass again although its value has not changed.
    editor->bypassDirty.store (true);
    tick (*editor);
    editor->changeListenerCallback (processor.get());
    // Drives the overlay's fade by hand instead of waiting. If one of the refreshes had started a
    // fade-out, these steps would carry it on and the checks below would fail.
    for (int i = 0; i < 20; ++i)
        editor->bypassDimOverlay.timerCallback();
    EXPECT_TRUE (editor->bypassDimOverlay.isVisible());
    EXPECT_NEAR (editor->bypassDimOverlay.getAlpha(), 0.8f, 0.01f);
}

TEST (EditorOpening, WithBypassOffTheDimIsHidden)
{
    auto processor = makeProcessor();
    auto editor = makeEditor (*processor);
    EXPECT_FALSE (editor->bypassDimOverlay.isVisible());
    EXPECT_FLOAT_EQ (editor->bypassDimOverlay.getAlpha(), 0.0f);
}

TEST (EditorOpening, EmptyOrBlankPresetNamesGetTheDefaultWrittenBack)
{
    // The a and b paths go into sets A and B. Blank ones turn into the default, while the last row
    // has a real name with spaces around it, which is trimmed but not replaced.
    struct Case { const char* a; const char* b; const char* expectedA; const char* expectedB; };
    const Case cases[] = {
        { "", "User/Keep", "Factory/Default", "User/Keep" },
        { "User/Keep", "   ", "User/Keep", "Factory/Default" },
        { "", "", "Factory/Default", "Factory/Default" },
        { "  Factory/808 Transition ", "User/X", "Factory/808 Transition", "User/X" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.a) + "|" + c.b);
        auto processor = makeProcessor();
        {
            // Writes the array directly under both locks, so the setter plays no part in what the
            // editor finds. The inner block releases the locks before the editor is built.
            const juce::ScopedLock s (processor->stateLock);
            const juce::ScopedLock n (processor->presetPathLock);
            processor->slotPresetPaths = { c.a, c.b };
        }
        auto editor = makeEditor (*processor);
        EXPECT_EQ (editor->slotSnapshot.slots[0].name, c.expectedA);
        EXPECT_EQ (editor->slotSnapshot.slots[1].name, c.expectedB);

        // The processor's own paths are compared if at least one of them was blank, and then both
        // are, so the untouched set is checked as well. For the row that merely needs trimming,
        // just the editor's copy is checked.
        if (juce::String (c.a).trim().isEmpty() || juce::String (c.b).trim().isEmpty())
        {
            EXPECT_EQ (processor->getSlotPresetPath (0), c.expectedA);
            EXPECT_EQ (processor->getSlotPresetPath (1), c.expectedB);
        }
    }
}

TEST (EditorOpening, AChangedSetShowsTheMarkerAtOnce)
{
    auto processor = makeProcessor();
    // The marker needs a baseline as well as the changed flag, so the baseline is captured before
    // the flag is set.
    processor->captureSlotBaseline (0);
    processor->slotDirty[0].store (true);
    auto editor = makeEditor (*processor);
    EXPECT_EQ (editor->presetNameButton.getButtonText(), " Default * ");
}

TEST (EditorOpening, BothSetsGetABaselineFromTheLiveValues)
{
    auto processor = makeProcessor();
    // Clears both flags, so the baselines found below must have been made while the editor opened.
    processor->slotHasBaseline[0].store (false);
    processor->slotHasBaseline[1].store (false);
    // Set before opening, so that 33 is the live value from which both baselines are taken,
    // including that of the set that is not active.
    setReal (*processor, ParamIDs::bassAmplitude, 33.0f);
    auto editor = makeEditor (*processor);

    for (size_t set = 0; set < 2; ++set)
    {
        EXPECT_TRUE (processor->slotHasBaseline[set].load());
        EXPECT_TRUE (editor->slotSnapshot.slots[set].tracking.load());
        EXPECT_FALSE (editor->slotSnapshot.slots[set].changed.load());
        // The baseline holds normalised values, hence getValue() and not 33. Entry 4 has to be the
        // one for bassAmplitude, so this index must follow if that parameter moves.
        EXPECT_FLOAT_EQ (editor->slotSnapshot.slots[set].baseline[4],
                         parameter (*processor, ParamIDs::bassAmplitude).getValue());
    }
}

TEST (EditorOpening, ReopeningGivesTheSameWindow)
{
    auto processor = makeProcessor();
    processor->setSlotPresetPath (0, "Factory/808 Transition");
    juce::StringArray first, second;

    // Each pass opens an editor, notes its texts and closes it at the end of the pass, so the
    // second window opens after the first has gone. What they share is the processor.
    for (auto* texts : { &first, &second })
    {
        auto editor = makeEditor (*processor);
        texts->add (editor->presetNameButton.getButtonText());
        texts->add (editor->clipModeButton.getButtonText());
        texts->add (editor->phaseButton.getButtonText());
        texts->add (editor->resoOrderButton.getButtonText());
        texts->add (juce::String ((int) editor->bypassDimOverlay.isVisible()));
    }

    EXPECT_EQ (first, second);
}

TEST (EditorRefresh, ChangedMarkerAppearsWithinTwoTicksAndASecondClickClearsIt)
{
    auto processor = makeProcessor();
    auto editor = makeEditor (*processor);
    processor->captureSlotBaseline (0);
    // The click below has to be noticed as a change, so the test cannot go on while tracking is
    // suppressed.
    ASSERT_TRUE (waitUntilTrackingResumes (*processor));
    // Gives the editor's copy of the flags a known start, tracked and unchanged, so that a marker
    // seen later comes from the click.
    editor->slotSnapshot.slots[0].tracking.store (true);
    editor->slotSnapshot.slots[0].changed.store (false);
    editor->refreshPresetDisplay();
    ASSERT_EQ (editor->presetNameButton.getButtonText(), " Default ");

    guitest::DesktopWindow window (*editor);
    window.click (editor->getLocalPoint (&editor->optionsButton, editor->optionsButton.getLocalBounds().getCentre()).toFloat());
    // Worked out after the options button was clicked, so the position fits the layout that click
    // leaves behind.
    const auto trafoCentre = editor->getLocalPoint (&editor->trafoButton, editor->trafoButton.getLocalBounds().getCentre()).toFloat();

    window.click (trafoCentre);
    // Two ticks are the allowance: the marker has to reach the button by the second one, but need
    // not be there after the first.
    tick (*editor);
    tick (*editor);
    EXPECT_EQ (editor->presetNameButton.getButtonText(), " Default * ");

    // The second click toggles the button back to where the baseline was taken. The marker
    // therefore tells whether the set differs from its baseline, not whether something was
    // touched.
    window.click (trafoCentre);
    tick (*editor);
    tick (*editor);
    EXPECT_EQ (editor->presetNameButton.getButtonText(), " Default ");
}

TEST (EditorRefresh, ASetWithoutBaselineNeverShowsTheMarker)
{
    auto processor = makeProcessor();
    auto editor = makeEditor (*processor);
    ASSERT_TRUE (waitUntilTrackingResumes (*processor));
    // Without tracking, three things that could bring up the marker must have no effect: the
    // processor's changed flag, a parameter change followed by a tick, and a change message.
    editor->slotSnapshot.slots[0].tracking.store (false);
    processor->slotDirty[0].store (true);
    editor->parameterChanged (ParamIDs::kem, 0.5f);
    tick (*editor);
    editor->changeListenerCallback (processor.get());
    EXPECT_EQ (editor->presetNameButton.getButtonText(), " Default ");
}

TEST (EditorRefresh, EchoWindowStillRestylesButCopiesNoFlag)
{
    // Time stands still unless the test moves it, so the echo window cannot run out between the
    // steps below. Declared first, the clock also outlives the processor and the editor.
    tavrin::ui::ScopedManualClock clock;
    auto processor = makeProcessor();
    auto editor = makeEditor (*processor);
    editor->suppressParameterEchoes (60);
    // The flag is raised inside the echo window. The tick must still restyle the clip button for
    // value 2, but leave the editor's copy of the flag and the preset name as they were.
    processor->slotDirty[0].store (true);
    setReal (*processor, ParamIDs::clipMode, 2.0f);
    tick (*editor);
    EXPECT_EQ (editor->clipModeButton.getButtonText(), "AGGRO");
    EXPECT_FALSE (editor->slotSnapshot.slots[0].changed.load());
    EXPECT_EQ (editor->presetNameButton.getButtonText(), " Default ");

    // One millisecond more than the 60 asked for, so the window is over.
    clock.advance (61);
    EXPECT_FALSE (editor->isSuppressingEchoes());
}

TEST (EditorRefresh, EchoDeadlines)
{
    tavrin::ui::ScopedManualClock clock (5000);
    auto processor = makeProcessor();
    auto editor = makeEditor (*processor);

    // The deadline is the clock plus the request, unless the earlier deadline is later. From 5000,
    // a request of 80 gives 5080, and 60 would give 5060, so 5080 stays. After 70 ms the clock is
    // at 5070, and 30 more gives 5100.
    struct Step { int request; juce::uint32 advanceBefore; juce::uint32 expectedDeadline; };
    const Step steps[] = {
        { 0, 0, 5001 },   // zero opens a 1 ms window
        { 80, 0, 5080 },
        { 60, 0, 5080 },  // a shorter request keeps the later deadline
        { 30, 70, 5100 },
        { -5, 0, 5100 },
    };

    for (const auto& s : steps)
    {
        clock.advance (s.advanceBefore);
        editor->suppressParameterEchoes (s.request);
        EXPECT_EQ (editor->echoDeadline.load(), s.expectedDeadline) << s.request;
    }

    // The clock is still at 5070 here, 30 ms before the deadline.
    EXPECT_TRUE (editor->isSuppressingEchoes());
    // The deadline itself no longer belongs to the window: at exactly 5100 echoes are let through
    // again.
    clock.set (5100);
    EXPECT_FALSE (editor->isSuppressingEchoes());
}

TEST (EditorRefresh, EchoWindowsAcrossTheCountersWrap)
{
    // The settable clock starts just before the 32-bit millisecond counter
    // wraps to 0 (about 49.7 days after the system starts).
    constexpr juce::uint32 wrap = 0xffffffffu; // the counter's last value before 0

    // request: the window asked for first (none when 0); then how far the clock moves.
    struct Step
    {
        int request;
        juce::uint32 advance;
        bool suppressing;
    };
    struct Scenario
    {
        const char* what;
        juce::uint32 start;
        std::vector<Step> steps;
    };
    const Scenario scenarios[] = {
        { "a window that ends before the wrap",
          wrap - 299,
          { { 80, 0, true }, { 0, 300, false }, { 60, 0, true }, { 0, 59, true }, { 0, 1, false } } },
        { "a window across the wrap",
          wrap - 29,
          { { 80, 0, true }, { 0, 29, true }, { 0, 1, true }, { 0, 49, true }, { 0, 1, false } } },
    };

    for (const auto& scenario : scenarios)
    {
        tavrin::ui::ScopedManualClock clock (scenario.start);
        auto processor = makeProcessor();
        auto editor = makeEditor (*processor);

        for (const auto& s : scenario.steps)
        {
            if (s.request > 0)
                editor->suppressParameterEchoes (s.request);
            clock.advance (s.advance);
            EXPECT_EQ (editor->isSuppressingEchoes(), s.suppressing) << scenario.what << ", at " << clock.now();
        }

        // Past the window the marker follows the set's changed flag again.
        ASSERT_EQ (editor->presetNameButton.getButtonText(), " Default ");
        processor->slotDirty[0].store (true);
        setReal (*processor, ParamIDs::kem, 70.0f);
        tick (*editor);
        EXPECT_EQ (editor->presetNameButton.getButtonText(), " Default * ") << scenario.what;
    }
}

TEST (EditorRefresh, BypassFlipsAndTheDim)
{
    auto processor = makeProcessor();
    auto editor = makeEditor (*processor);
    auto& bypass = parameter (*processor, ParamIDs::bypassOn);

    bypass.setValueNotifyingHost (1.0f);
    tick (*editor);
    EXPECT_TRUE (editor->shownBypass);
    EXPECT_TRUE (editor->bypassDimOverlay.isVisible());
    // Runs the fade-in to its end by hand, so the test does not depend on real time.
    for (int i = 0; i < 20; ++i)
        editor->bypassDimOverlay.timerCallback();
    EXPECT_NEAR (editor->bypassDimOverlay.getAlpha(), 0.8f, 0.01f);

    // Two flips that end where they started leave the dim alone.
    bypass.setValueNotifyingHost (0.0f);
    bypass.setValueNotifyingHost (1.0f);
    // Both flips happen before this tick, so the poller sees the final value, which equals the one
    // already shown.
    tick (*editor);
    EXPECT_NEAR (editor->bypassDimOverlay.getAlpha(), 0.8f, 0.01f);
    // ... but the overlays are put in order again.
    EXPECT_EQ (editor->getChildren().getLast(), &editor->infoToggleButton);
    // The last child is drawn on top. With the info button last and the dim just below it, the dim
    // covers the other children but not that button.
    EXPECT_EQ (editor->getIndexOfChildComponent (&editor->bypassDimOverlay), editor->getNumChildComponents() - 2);

    bypass.setValueNotifyingHost (0.0f);
    tick (*editor);
    EXPECT_FALSE (editor->shownBypass);
    // The overlay has to be hidden once its fade-out is over, not just left transparent.
    for (int i = 0; i < 20; ++i)
        editor->bypassDimOverlay.timerCallback();
    EXPECT_FALSE (editor->bypassDimOverlay.isVisible());
}

TEST (EditorRefresh, ChangeMessagesRestyleTheOptionButtons)
{
    auto processor = makeProcessor();
    auto editor = makeEditor (*processor);

    processor->setV3Enabled (true);
    processor->setResoPostDrive (false);
    // The callback is called directly with the processor as its source, so no message has to be
    // delivered first.
    editor->changeListenerCallback (processor.get());
    EXPECT_EQ (editor->v3Button.getButtonText(), "V3 ON");
    EXPECT_EQ (editor->resoOrderButton.getButtonText(), "RESO BEFORE");

    // Any other broadcaster is ignored.
    juce::ChangeBroadcaster other;
    // The processor's state now differs from what the button shows. The old text staying in place
    // proves that the other broadcaster caused no refresh.
    processor->setV3Enabled (false);
    editor->changeListenerCallback (&other);
    EXPECT_EQ (editor->v3Button.getButtonText(), "V3 ON");

    struct Case { float mode; const char* text; };
    for (const auto& c : { Case { 0.0f, "OFF" }, Case { 1.0f, "SAFE" }, Case { 2.0f, "AGGRO" } })
    {
        setReal (*processor, ParamIDs::clipMode, c.mode);
        tick (*editor);
        EXPECT_EQ (editor->clipModeButton.getButtonText(), c.text);
        // The helper must turn the stored value back into the same index: mode 2 gives 2.0 and
        // index 2.
        EXPECT_EQ (getChoiceIndex (processor->parameters, ParamIDs::clipMode), (int) c.mode);
    }

    parameter (*processor, ParamIDs::wetPolarity).setValueNotifyingHost (1.0f);
    tick (*editor);
    EXPECT_EQ (editor->phaseButton.getButtonText(), "PH 180");
    // An unknown ID gives 0 and does not fail, so a caller cannot tell it from the first choice.
    EXPECT_EQ (getChoiceIndex (processor->parameters, "noSuchParameter"), 0);
}

TEST (EditorRefresh, ParameterChangesFromAnyThreadDuringOpeningAndClosing)
{
    auto processor = makeProcessor();
    std::atomic<bool> stop { false };
    std::atomic<int> changes { 0 };
    std::thread host ([&]
    {
        auto& p = processor->parameters;
        // The limit of 400 rounds ends the thread even if the stop flag is never set.
        for (int i = 0; i < 400 && ! stop.load(); ++i)
        {
            // Gives each parameter one of seven values from 0 to 1 and moves it on every round. An
            // ID of nine characters starts at 9 % 7 = 2, so 2/6, and gets 3/6 in the next round.
            for (auto* id : ParamIDs::layoutOrder)
                if (auto* param = p.getParameter (id))
                    param->setValueNotifyingHost ((float) ((i + (int) std::strlen (id)) % 7) / 6.0f);
            changes += ParamIDs::numParameters;
            std::this_thread::yield();
        }
    });

    // Opens and closes ten editors on this thread while the other one keeps changing parameters,
    // so changes can arrive during construction, a tick or destruction.
    for (int round = 0; round < 10; ++round)
    {
        auto editor = makeEditor (*processor);
        editor->poller.timerCallback();
    }

    stop.store (true);
    // The thread uses the processor, the flag and the counter by reference, so it must have ended
    // before any of them goes out of scope.
    host.join();
    EXPECT_GT (changes.load(), 0);

    // What the changes posted finds no window.
    const auto until = juce::Time::getMillisecondCounter() + 30;
    // Keeps the loop running for about 30 ms after the last editor was destroyed, so messages
    // still queued are delivered while the processor is alive.
    guitest::runMessageLoopUntil ([until] { return juce::Time::getMillisecondCounter() > until; }, 1000);
}

TEST (EditorRefresh, OpeningSendsNoGestureToTheHost)
{
    auto processor = makeProcessor();
    // Set before the recorders are attached, so this change cannot show up among the events.
    setReal (*processor, ParamIDs::globalMix, 37.0f);
    std::vector<std::unique_ptr<GestureRecorder>> recorders;
    // Every parameter gets its recorder before the editor is built, so gestures sent while the
    // controls are being bound are caught too.
    for (auto* p : processor->getParameters())
        recorders.push_back (std::make_unique<GestureRecorder> (*p));

    auto editor = makeEditor (*processor);
    const auto until = juce::Time::getMillisecondCounter() + 60;
    // Runs the loop for about 60 ms, so that gestures sent later by a timer or a message would be
    // recorded as well.
    guitest::runMessageLoopUntil ([until] { return juce::Time::getMillisecondCounter() > until; }, 1000);

    for (auto& r : recorders)
        EXPECT_TRUE (r->events.isEmpty()) << r->parameter.getName (64) << ": " << r->events.joinIntoString (",");

    // The knob shows the parameter, not the value it was given before it was bound.
    EXPECT_NEAR (editor->globalMixKnob.getValue(), 37.0, 0.01);
    EXPECT_NEAR (parameter (*processor, ParamIDs::globalMix).convertFrom0to1 (parameter (*processor, ParamIDs::globalMix).getValue()), 37.0f, 0.01f);
}

TEST (EditorRefresh, ButtonColoursFollowTheirStates)
{
    auto processor = makeProcessor();
    auto editor = makeEditor (*processor);
    namespace props = TavUI::ControlProperties;

    for (int mode = 0; mode < 3; ++mode)
    {
        setReal (*processor, ParamIDs::clipMode, (float) mode);
        editor->restyleClipModeButton();
        // The colour is kept in the property as a signed int. An opaque ARGB value such as
        // 0xff000000 is negative in that form, so it is cast back to unsigned before the
        // comparison.
        EXPECT_EQ ((juce::uint32) (int) editor->clipModeButton.getProperties()[props::hoverARGB],
                   clipModeColours (mode).hover.getARGB());
    }

    processor->uiShortcutsEnabled.store (false);
    // The flag was stored directly, so the button follows it here, when the restyle reads it
    // again.
    editor->restyleShortcutsButton();
    EXPECT_FALSE (editor->shortcutsButton.getToggleState());
    EXPECT_EQ ((juce::uint32) (int) editor->shortcutsButton.getProperties()[props::hoverARGB],
               shortcutsButtonColours (false).hover.getARGB());

    processor->setV3Enabled (true);
    editor->restyleTuningButtons();
    EXPECT_EQ ((juce::uint32) (int) editor->v3Button.getProperties()[props::hoverARGB],
               optionToggleColours (true).hover.getARGB());
}

TEST (EditorRefresh, CalloutTrackingAndHoverLocks)
{
    auto processor = makeProcessor();
    auto editor = makeEditor (*processor);
    namespace props = TavUI::ControlProperties;

    // Locks the hover by hand on the three buttons of the preset bar, so there is something to
    // release when the callout goes away.
    for (auto* b : { &editor->prevPresetButton, &editor->presetNameButton, &editor->nextPresetButton })
        b->getProperties().set (props::menuHoverLock, true);

    // The callout boxes refer to this label without owning it, so it is declared before them and
    // outlives both.
    juce::Label content;
    content.setSize (40, 20);
    auto box = std::make_unique<juce::CallOutBox> (content, juce::Rectangle<int> { 0, 0, 10, 10 }, nullptr);
    editor->stateMenuCallout = box.get();
    // The editor has to listen to the box to hear of its deletion. The locks being cleared below
    // shows that it did.
    box->addComponentListener (editor.get());
    box.reset();

    EXPECT_EQ (editor->stateMenuCallout.getComponent(), nullptr);
    for (auto* b : { &editor->prevPresetButton, &editor->presetNameButton, &editor->nextPresetButton })
        EXPECT_FALSE ((bool) b->getProperties()[props::menuHoverLock]);

    // A hidden callout is forgotten on the next turn of the loop.
    auto second = std::make_unique<juce::CallOutBox> (content, juce::Rectangle<int> { 0, 0, 10, 10 }, nullptr);
    editor->stateMenuCallout = second.get();
    // Called by hand, as the editor was not added as a listener to this box. The box stays alive,
    // so the pointer turning null is the editor's doing and not a result of deletion.
    editor->componentVisibilityChanged (*second);
    EXPECT_TRUE (guitest::runMessageLoopUntil ([&] { return editor->stateMenuCallout.getComponent() == nullptr; }, 2000));

    // Other components are not callouts.
    editor->stateMenuCallout = second.get();
    editor->componentVisibilityChanged (editor->levelMeter);
    // Gives a posted reset the chance to run. Without it the check below could pass simply because
    // nothing had been handled yet.
    guitest::dispatchPendingMessages();
    EXPECT_EQ (editor->stateMenuCallout.getComponent(), second.get());
}

TEST (EditorRefresh, TheDimComesBackWhenSyncedAfterADialog)
{
    auto processor = makeProcessor();
    auto editor = makeEditor (*processor);
    editor->bypassOnValue.store (true);
    // The count stands for an open dialog. While it is above zero the dim stays hidden, but the
    // bypass button still shows that bypass is on.
    editor->modalHostCount = 1;
    editor->syncBypassDim();
    EXPECT_FALSE (editor->bypassDimOverlay.isVisible());
    EXPECT_TRUE (editor->bypassButton.getToggleState());
    editor->modalHostCount = 0;
    // Putting the count back changes nothing on the screen by itself, so the dim returns when it
    // is synced again.
    editor->syncBypassDim();
    EXPECT_TRUE (editor->bypassDimOverlay.isVisible());
}
