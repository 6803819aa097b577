// The window's commands as a user reaches them: keys through the window's
// peer, clicks on the bar buttons and the logo, and the panels they open.

#include "EditorTestSupport.h"

#include "editor/WebLauncher.h"
#include "ui/UiClock.h"

using namespace editortest;

namespace
{
// Drives the editor with keys, clicks and direct command calls, then reads the outcome back from
// the editor's members and the processor's state. The fixture builds a fresh processor and editor
// for each test, and tests that send keys or clicks first place the editor in a desktop window.
// observe() takes a snapshot before and after an input, so comparing the two shows what changed or
// that nothing did. Focus changes, fades and deferred deletions need the message loop, so tests
// pump it before they rely on the result. Where timing itself is under test, a manual clock
// replaces the running one.
struct EditorCommands : ::testing::Test
{
    // The editor refers to the processor, so the processor is declared first: members are
    // destroyed in reverse order, and the editor goes before what it refers to.
    std::unique_ptr<MorlithAudioProcessor> processor = makeProcessor();
    std::unique_ptr<MorlithAudioProcessorEditor> editor = makeEditor (*processor);

    // Gives the centre of a control in the editor's coordinates, however deeply it is nested. For
    // the manual button, the local centre (64, 16) plus its position (56, 152) plus the info
    // panel's (8, 72) gives (128, 240).
    juce::Point<float> centreOf (juce::Component& c)
    {
        return editor->getLocalPoint (&c, c.getLocalBounds().getCentre()).toFloat();
    }

    // Returns the normalised value from 0 to 1, not the value in the parameter's own units;
    // callers that need those convert it with convertFrom0to1.
    float value (const char* id) { return parameter (*processor, id).getValue(); }

    static juce::KeyPress letter (char c)
    {
        // A typed letter carries an upper-case key code in both cases; the shift modifier and the
        // text character tell them apart. 'i' becomes code 'I', no modifier, text 'i', while 'I'
        // becomes code 'I', shift, text 'I'.
        const bool upper = c >= 'A' && c <= 'Z';
        return juce::KeyPress ((int) juce::CharacterFunctions::toUpperCase ((juce::juce_wchar) c),
                               upper ? juce::ModifierKeys::shiftModifier : 0, (juce::juce_wchar) c);
    }

    static juce::KeyPress shifted (int keyCode)
    {
        // The text character is 0 because arrow keys produce no text.
        return juce::KeyPress (keyCode, juce::ModifierKeys::shiftModifier, 0);
    }

    /** Lets the fades run out, so panels end where their state says. */
    void settleAnimations()
    {
        // The condition covers the editor's animator as a whole, not one panel, so several fades
        // started together are waited for with one call.
        guitest::runMessageLoopUntil ([this] { return ! editor->animator.isAnimating(); }, 5000);
    }
};

/** What one shortcut did, read from the window and the processor. */
struct Observed
{
    bool optionsOpen, tuningOpen, stateA, bypass, menuOpen;
    int clipMode;
    juce::String presetText;

    // The tests that expect no change rest on this comparison, so a field added to the struct must
    // be added here too, or a change in it goes unnoticed.
    bool operator== (const Observed& o) const
    {
        return optionsOpen == o.optionsOpen && tuningOpen == o.tuningOpen && stateA == o.stateA
               && bypass == o.bypass && menuOpen == o.menuOpen && clipMode == o.clipMode
               && presetText == o.presetText;
    }
};

Observed observe (MorlithAudioProcessorEditor& e, MorlithAudioProcessor& p)
{
    // The values are matched to the fields by position. The first five are all bools, so a swapped
    // pair would still compile and report one state under another's name.
    return { e.optionsPanel.isVisible(),
             e.tuningPanel.isVisible(),
             p.isStateA.load(),
             p.parameters.getParameter (ParamIDs::bypassOn)->getValue() > 0.5f,
             e.presetMenuCallout.getComponent() != nullptr,
             getChoiceIndex (p.parameters, ParamIDs::clipMode),
             e.presetNameButton.getButtonText() };
}
} // namespace

TEST_F (EditorCommands, EachShortcutInBothCasesThroughThePeer)
{
    guitest::DesktopWindow window (*editor, { 40, 40 }, true);

    // Pairs a key with a test of its effect. The effect is judged against the snapshot taken just
    // before the press, so a case needs no known starting state and the order of the cases doesn't
    // matter.
    struct Case
    {
        char key;
        std::function<bool (const Observed& before, const Observed& after)> effect;
    };

    // The clip mode has three values and wraps: from 2 the expected next one is (2 + 1) % 3 = 0.
    // The other cases are toggles, for which a difference is enough.
    const Case cases[] = {
        { 'i', [] (auto& b, auto& a) { return a.optionsOpen != b.optionsOpen; } },
        { 'a', [] (auto& b, auto& a) { return a.stateA != b.stateA; } },
        { 'b', [] (auto& b, auto& a) { return a.bypass != b.bypass; } },
        { 'g', [] (auto& b, auto& a) { return a.tuningOpen != b.tuningOpen; } },
        { 'm', [] (auto& b, auto& a) { return a.clipMode == (b.clipMode + 1) % 3; } },
        { 'p', [] (auto& b, auto& a) { return a.menuOpen != b.menuOpen; } },
    };

    for (const auto& c : cases)
    {
        // The same key is pressed in lower and then upper case, so a toggle flipped by the first
        // press is flipped back by the second.
        for (auto k : { c.key, (char) juce::CharacterFunctions::toUpperCase ((juce::juce_wchar) c.key) })
        {
            SCOPED_TRACE (std::string (1, k));
            // A menu callout closed by the previous press is only deleted later.
            guitest::runMessageLoopUntil ([this] { return editor->presetMenuCallout.getComponent() == nullptr; }, 2000);
            // Starts a manual clock at a number made from the character code: 'i' is 105 and gives
            // 605000, 'I' is 73 and gives 573000. It is created after the wait above and ends with
            // the iteration, so it spans just the press and its two snapshots.
            tavrin::ui::ScopedManualClock clock (500000 + (juce::uint32) k * 1000);
            const auto before = observe (*editor, *processor);
            // The return value tells whether the key was taken; the effect is checked separately,
            // since a key could be taken without doing anything.
            EXPECT_TRUE (window.key (letter (k)));
            EXPECT_TRUE (c.effect (before, observe (*editor, *processor)));
        }
    }
}

TEST_F (EditorCommands, KeysFlashTheirButtonsAsAClickDoes)
{
    guitest::DesktopWindow window (*editor, { 40, 40 }, true);
    auto& overlay = editor->buttonFlashOverlay;

    struct Flash
    {
        juce::Component* parent;
        juce::Rectangle<int> bounds;
        float peak;
        int repeats;
        bool running;

        bool operator== (const Flash& o) const
        {
            return parent == o.parent && bounds == o.bounds && peak == o.peak && repeats == o.repeats
                   && running == o.running;
        }
    };

    const auto flashNow = [&overlay]
    {
        return Flash { overlay.getParentComponent(), overlay.getBounds(), overlay.targetAlpha, overlay.repeats,
                       overlay.mode == EphemeralOverlay::modeFlash && overlay.isVisible() && overlay.isTimerRunning() };
    };
    // No flash is running, the mouse is over no button and the window has
    // the keyboard focus (a button with it counts a parameter's change as
    // its own click): a flash that follows comes from the key.
    const auto noFlashAndMouseAway = [&]
    {
        window.mouseMove ({ 4.0f, 4.0f });
        ASSERT_EQ (editor->getComponentAt (4, 4), editor.get());
        editor->grabKeyboardFocus();
        ASSERT_TRUE (editor->hasKeyboardFocus (false));
        overlay.stopTimer();
        overlay.setVisible (false);
        overlay.setBounds ({});
    };

    // A click on BYP, then key B: the same flash over BYP.
    noFlashAndMouseAway();
    window.click (centreOf (editor->bypassButton));
    const auto clicked = flashNow();
    EXPECT_EQ (clicked.bounds, editor->bypassButton.getBounds());
    EXPECT_TRUE (clicked.running);

    noFlashAndMouseAway();
    EXPECT_TRUE (window.key (letter ('b')));
    EXPECT_TRUE (flashNow() == clicked);

    // Every key with a button of its own flashes it; "P" stands for the
    // preset name, which a click does not flash either.
    struct Case
    {
        juce::KeyPress key;
        juce::Component* button; // null: no flash
        int repeats;
    };
    ASSERT_TRUE (processor->isStateA.load());
    const Case cases[] = {
        { letter ('B'), &editor->bypassButton, 1 },
        { letter ('a'), &editor->slotBButton, 1 }, // to B
        { letter ('A'), &editor->slotAButton, 1 }, // back to A
        { letter ('i'), &editor->optionsButton, 1 },
        { letter ('I'), &editor->optionsButton, 1 },
        { letter ('m'), &editor->clipModeButton, 1 },
        { letter ('c'), &editor->slotBButton, 2 }, // copies A onto B
        { shifted (juce::KeyPress::rightKey), &editor->nextPresetButton, 1 },
        { shifted (juce::KeyPress::leftKey), &editor->prevPresetButton, 1 },
        { letter ('p'), nullptr, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.key.getTextDescription());
        guitest::runMessageLoopUntil ([this] { return editor->presetMenuCallout.getComponent() == nullptr; }, 2000);
        noFlashAndMouseAway();
        EXPECT_TRUE (window.key (c.key));
        const auto flash = flashNow();

        if (c.button == nullptr)
        {
            EXPECT_FALSE (flash.running);
            continue;
        }

        EXPECT_TRUE (flash.running);
        EXPECT_EQ (flash.parent, c.button->getParentComponent());
        EXPECT_EQ (flash.bounds, c.button->getBounds());
        EXPECT_FLOAT_EQ (flash.peak, 0.4f);
        EXPECT_EQ (flash.repeats, c.repeats);
    }

    editor->closePresetMenu();
}

TEST_F (EditorCommands, CopyKeyCopiesTheActiveSetOntoTheOther)
{
    guitest::DesktopWindow window (*editor, { 40, 40 }, true);
    setReal (*processor, ParamIDs::bassDrive, 77.0f);

    EXPECT_TRUE (window.key (letter ('c')));

    // The copy flashes the set it went to, twice.
    EXPECT_EQ (editor->buttonFlashOverlay.getBounds(), editor->slotBButton.getBounds());
    EXPECT_EQ (editor->buttonFlashOverlay.repeats, 2);

    EXPECT_TRUE (window.key (letter ('a')));
    EXPECT_FALSE (processor->isStateA.load());
    EXPECT_NEAR (parameter (*processor, ParamIDs::bassDrive).convertFrom0to1 (value (ParamIDs::bassDrive)), 77.0f, 0.01f);

    // The switch to B flashes B once, as a click on it would.
    EXPECT_EQ (editor->buttonFlashOverlay.getBounds(), editor->slotBButton.getBounds());
    EXPECT_EQ (editor->buttonFlashOverlay.repeats, 1);
}

TEST_F (EditorCommands, ShiftArrowsStepAndBareArrowsAreNotTaken)
{
    guitest::DesktopWindow window (*editor, { 40, 40 }, true);
    editor->loadPresetByName ("Factory/Default");
    const auto& list = editor->presetList;
    // With two presets the next and the previous one would be the same entry, and a step in the
    // wrong direction would pass unseen. Three are the least that tell them apart.
    ASSERT_GE (list.size(), 3u);

    // Finds the active slot's preset in the list by comparing paths, and returns -1 if it isn't
    // listed. It looks the position up afresh at each call, so it follows the steps made in
    // between.
    auto indexOfCurrent = [this]
    {
        const auto& l = editor->presetList;
        const auto name = processor->getSlotPresetPath (processor->activeSlot());
        for (size_t i = 0; i < l.size(); ++i)
            if (l[i].name == name)
                return (int) i;
        return -1;
    };

    const auto start = indexOfCurrent();
    // Stops here if the preset isn't in the list, because the arithmetic below would turn a start
    // of -1 into a plausible index of 0.
    ASSERT_GE (start, 0);

    EXPECT_TRUE (window.key (shifted (juce::KeyPress::rightKey)));
    // Stepping past the last entry wraps to the first: in a list of five, index 4 leads to (4 + 1)
    // % 5 = 0.
    EXPECT_EQ (indexOfCurrent(), (start + 1) % (int) list.size());
    EXPECT_TRUE (window.key (shifted (juce::KeyPress::leftKey)));
    EXPECT_EQ (indexOfCurrent(), start);

    // A false result means the key was not consumed. The index check afterwards makes sure that
    // the bare arrows didn't step the preset either.
    EXPECT_FALSE (window.key (juce::KeyPress (juce::KeyPress::rightKey)));
    EXPECT_FALSE (window.key (juce::KeyPress (juce::KeyPress::leftKey)));
    EXPECT_EQ (indexOfCurrent(), start);
}

TEST_F (EditorCommands, WithShortcutsOffNoKeyIsTaken)
{
    guitest::DesktopWindow window (*editor, { 40, 40 }, true);
    processor->uiShortcutsEnabled.store (false);
    const auto before = observe (*editor, *processor);

    // A copy with 'c' changes none of the observed fields, so for that key the return value is the
    // check that counts. The two capitals cover the shifted path.
    for (char k : { 'i', 'a', 'b', 'c', 'g', 'm', 'p', 'I', 'B' })
    {
        SCOPED_TRACE (std::string (1, k));
        EXPECT_FALSE (window.key (letter (k)));
    }

    // A step to another preset would show up in the preset text of the snapshot below.
    EXPECT_FALSE (window.key (shifted (juce::KeyPress::rightKey)));
    EXPECT_TRUE (observe (*editor, *processor) == before);
}

TEST_F (EditorCommands, ShortcutsButtonSwitchesTheShortcutsAndRestyles)
{
    processor->uiShortcutsEnabled.store (true);
    // Calling the handler directly skips the button's own click handling, so the toggle state
    // checked below is the one the handler set from the flag.
    editor->buttonClicked (&editor->shortcutsButton);
    EXPECT_FALSE (processor->uiShortcutsEnabled.load());
    EXPECT_FALSE (editor->shortcutsButton.getToggleState());
    editor->buttonClicked (&editor->shortcutsButton);
    EXPECT_TRUE (processor->uiShortcutsEnabled.load());
    EXPECT_TRUE (editor->shortcutsButton.getToggleState());
}

TEST_F (EditorCommands, NoShortcutRunsWhileADialogIsOpen)
{
    guitest::DesktopWindow window (*editor, { 40, 40 }, true);
    editor->showConfirmDialog ("Title", "Message", "OK", "CANCEL", [] (int) {});
    // Makes sure that the dialog is really up; otherwise the keys below would meet an ordinary
    // window and the test would check something else.
    ASSERT_EQ (editor->modalHostCount, 1);
    const auto before = observe (*editor, *processor);

    for (char k : { 'i', 'a', 'b', 'c', 'g', 'm', 'p' })
    {
        SCOPED_TRACE (std::string (1, k));
        // The return value is ignored because the dialog may take keys for itself. What counts is
        // that the window's state stays the same.
        window.key (letter (k));
    }

    window.key (shifted (juce::KeyPress::rightKey));
    EXPECT_TRUE (observe (*editor, *processor) == before);
}

TEST_F (EditorCommands, LettersTypedIntoTextFieldsStayText)
{
    guitest::DesktopWindow window (*editor, { 40, 40 }, true);
    const auto before = observe (*editor, *processor);

    // The name dialog's field.
    editor->showPresetNameDialog ("Save Preset", "Enter a name", "", [] (int, juce::String) {});
    // The field gets the focus through the message loop, and keys sent before that would go to the
    // window as shortcuts.
    ASSERT_TRUE (guitest::runMessageLoopUntil ([] { return MorlithAudioProcessorEditor::isTextEntryFocused(); }));

    for (char k : { 'a', 'b', 'p', 'i' })
        window.key (letter (k));

    auto* field = dynamic_cast<juce::TextEditor*> (juce::Component::getCurrentlyFocusedComponent());
    ASSERT_NE (field, nullptr);
    // The field starts empty, so the exact text shows that the four letters arrived in order and
    // in lower case, although their key codes are upper case.
    EXPECT_EQ (field->getText(), "abpi");
    EXPECT_TRUE (observe (*editor, *processor) == before);
}

TEST_F (EditorCommands, LettersTypedIntoAKnobsInlineEditorStayText)
{
    guitest::DesktopWindow window (*editor, { 40, 40 }, true);
    const auto before = observe (*editor, *processor);

    window.doubleClick (centreOf (editor->lowResoKnob));
    ASSERT_TRUE (guitest::runMessageLoopUntil ([] { return MorlithAudioProcessorEditor::isTextEntryFocused(); }));

    for (char k : { 'b', 'a', 'm' })
        window.key (letter (k));

    auto* field = dynamic_cast<juce::TextEditor*> (juce::Component::getCurrentlyFocusedComponent());
    ASSERT_NE (field, nullptr);
    // Only the ending is compared, so text that the editor may already hold, such as the knob's
    // value, doesn't matter.
    EXPECT_TRUE (field->getText().endsWith ("bam")) << field->getText();
    EXPECT_TRUE (observe (*editor, *processor) == before);
}

TEST_F (EditorCommands, TheWindowSystemsLateFocusInLeavesAnOpenDialogItsKeys)
{
    // The window system may deliver the window's first focus-in long after
    // the window took the focus, with the first key; the framework then hands
    // the focus to the top of the window. An open dialog keeps its keys.
    guitest::DesktopWindow window (*editor, { 40, 40 }, true);

    editor->showPresetNameDialog ("Save Preset", "Enter a name", "", [] (int, juce::String) {});
    ASSERT_TRUE (guitest::runMessageLoopUntil ([] { return MorlithAudioProcessorEditor::isTextEntryFocused(); }));
    auto* field = dynamic_cast<juce::TextEditor*> (juce::Component::getCurrentlyFocusedComponent());
    ASSERT_NE (field, nullptr);

    window.key (letter ('a'));
    window.key (letter ('b'));
    window.peer().handleFocusGain();
    EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), field);
    EXPECT_TRUE (window.key (letter ('c')));
    EXPECT_EQ (field->getText(), "abc") << "the caret stays where it was, nothing is selected";

    // A card without a text field: Return still answers it after the late
    // focus-in.
    int answered = -1;
    editor->showConfirmDialog ("Delete Preset", "Sure?", "DELETE", "CANCEL", [&answered] (int result) { answered = result; });
    window.peer().handleFocusGain();
    EXPECT_GT (editor->modalHostCount, 1);
    EXPECT_TRUE (window.key (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_EQ (answered, 1);
}

TEST (EditorFocus, AKeyRightAfterTheWindowOpensWorks)
{
    auto processor = makeProcessor();
    auto editor = makeEditor (*processor);
    // No focus handed over by the test: the window asks for it itself.
    guitest::DesktopWindow window (*editor, { 40, 40 }, false);

    // Passing true also counts focus held by a child of the editor, which is enough because
    // unhandled keys travel up through the parents.
    ASSERT_TRUE (guitest::runMessageLoopUntil ([&] { return editor->hasKeyboardFocus (true); }, 10000));
    const bool bypassBefore = parameter (*processor, ParamIDs::bypassOn).getValue() > 0.5f;
    EXPECT_TRUE (window.key (juce::KeyPress ('B', 0, 'b')));
    EXPECT_NE (parameter (*processor, ParamIDs::bypassOn).getValue() > 0.5f, bypassBefore);
}

TEST_F (EditorCommands, TheNextKeyAfterAClickOnAKnobOrTheBackgroundWorks)
{
    guitest::DesktopWindow window (*editor, { 40, 40 }, true);

    // A click on a bar button leaves the focus there; the keys bubble up.
    window.click (centreOf (editor->slotBButton));
    window.click (centreOf (editor->slotAButton));

    // The second place is empty background: it lies below the high drive caption, which ends at y
    // = 446, and between the OUT caption, ending at x = 504, and the high mix caption, starting at
    // 752.
    const juce::Point<float> places[] = { centreOf (editor->lowFreqKnob), { 600.0f, 470.0f } };

    for (auto place : places)
    {
        window.click (place);
        EXPECT_TRUE (editor->hasKeyboardFocus (true));
        // Read anew for each place, since the key pressed in the first round has already switched
        // the set.
        const bool before = processor->isStateA.load();
        EXPECT_TRUE (window.key (letter ('a')));
        EXPECT_NE (processor->isStateA.load(), before);
    }
}

TEST_F (EditorCommands, ClickingTheActiveSetStillClosesTheMenuRetracksAndFlashes)
{
    guitest::DesktopWindow window (*editor, { 40, 40 }, true);
    ASSERT_TRUE (processor->isStateA.load());

    editor->showStateMenu (0, editor->slotAButton);
    ASSERT_NE (editor->stateMenuCallout.getComponent(), nullptr);

    // An untracked active set gets its baseline again.
    editor->slotSnapshot.slots[0].tracking.store (false);
    processor->slotHasBaseline[0].store (false);
    window.click (centreOf (editor->slotAButton));

    EXPECT_TRUE (processor->isStateA.load());
    EXPECT_EQ (editor->stateMenuCallout.getComponent(), nullptr);
    EXPECT_TRUE (processor->slotHasBaseline[0].load());
    EXPECT_TRUE (editor->slotSnapshot.slots[0].tracking.load());
    // The flash overlay has no parent when the window opens, so this shows that the flash attached
    // it to the editor.
    EXPECT_EQ (editor->buttonFlashOverlay.getParentComponent(), editor.get());
    EXPECT_EQ (editor->buttonFlashOverlay.getBounds(), editor->slotAButton.getBounds());
    EXPECT_FLOAT_EQ (editor->buttonFlashOverlay.targetAlpha, 0.4f);
}

TEST_F (EditorCommands, ClipModeCyclesAndAMissingParameterReadsOff)
{
    setChoiceParameter (processor->parameters, ParamIDs::clipMode, 2);
    // The button's text is brought up to date explicitly, so that the check starts from the look
    // of mode 2.
    editor->restyleClipModeButton();
    EXPECT_EQ (editor->clipModeButton.getButtonText(), "AGGRO");

    // Created after the mode was set to 2, so the recorder holds just the events of the cycling
    // step: one complete gesture around one value, as hosts expect when they record automation.
    GestureRecorder recorder (parameter (*processor, ParamIDs::clipMode));
    editor->handleCommandMessage (cycleClipMode);
    EXPECT_EQ (getChoiceIndex (processor->parameters, ParamIDs::clipMode), 0);
    EXPECT_EQ (editor->clipModeButton.getButtonText(), "OFF");
    EXPECT_EQ (recorder.events, juce::StringArray ({ "begin", "value", "end" }));
}

TEST (EditorChoiceParameters, MissingParametersChangeNothing)
{
    guitest::BareProcessor holder;

    juce::AudioProcessorValueTreeState empty (holder, nullptr);
    EXPECT_EQ (getChoiceIndex (empty, ParamIDs::clipMode), 0);
    // The return value is the index that the cycle worked out, (0 + 1) % 3 = 1. Nothing is stored,
    // and the read at the end still gives 0.
    EXPECT_EQ (cycleChoiceParameter (empty, ParamIDs::clipMode), 1);
    setChoiceParameter (empty, ParamIDs::clipMode, 2);
    EXPECT_EQ (getChoiceIndex (empty, ParamIDs::clipMode), 0);
}

TEST_F (EditorCommands, ManualAndWebsiteHandTheirSecureAddressesToTheLauncher)
{
    juce::StringArray opened;
    // Takes the place of the real launcher within this scope, so no browser opens. The list is
    // declared first and so outlives the callback that refers to it.
    tavrin::web::ScopedLauncher recorder ([&opened] (const juce::String& address)
    {
        opened.add (address);
        return true;
    });

    guitest::DesktopWindow window (*editor, { 40, 40 }, true);
    window.click (centreOf (editor->infoToggleButton));
    ASSERT_TRUE (editor->infoPanel.isVisible());
    settleAnimations();

    window.click (centreOf (editor->manualButton));
    window.click (centreOf (editor->websiteButton));

    // Stops before the indexing below if a click was missed or launched twice.
    ASSERT_EQ (opened.size(), 2);
    EXPECT_EQ (opened[0], tavrin::web::manualPageAddress);
    EXPECT_EQ (opened[1], tavrin::web::websitePageAddress);
    EXPECT_TRUE (opened[0].startsWith ("https://") && opened[0].endsWith ("/manuals"));
    EXPECT_TRUE (opened[1].startsWith ("https://"));
}

//==============================================================================
TEST_F (EditorCommands, AClickOutsideTheInfoPanelClosesItAndReachesNoControl)
{
    guitest::DesktopWindow window (*editor, { 40, 40 }, true);
    window.click (centreOf (editor->infoToggleButton));
    ASSERT_TRUE (editor->infoPanel.isVisible());
    ASSERT_TRUE (editor->clickAwayOverlay.isVisible());
    settleAnimations();

    const auto bypassBefore = value (ParamIDs::bypassOn);
    const auto stateABefore = processor->isStateA.load();

    // On BYP and on B: neither button hears the click.
    window.click (centreOf (editor->bypassButton));
    // The panel's own visible flag drops at once, while the layer behind it stays for a while; the
    // next click depends on that gap.
    EXPECT_FALSE (editor->infoPanel.isVisible());
    EXPECT_EQ (value (ParamIDs::bypassOn), bypassBefore);

    // The layer goes 220 ms after the panel; until then clicks still land on it.
    window.click (centreOf (editor->slotBButton));
    EXPECT_EQ (processor->isStateA.load(), stateABefore);

    ASSERT_TRUE (guitest::runMessageLoopUntil ([this] { return ! editor->clickAwayOverlay.isVisible(); }));
    // The same point as before now reaches B, which shows that the layer, not a wrong position,
    // had held the earlier click back.
    window.click (centreOf (editor->slotBButton));
    EXPECT_FALSE (processor->isStateA.load());
}

TEST_F (EditorCommands, WithADialogOpenTheClickAwayLayerKeepsTheInfoPanel)
{
    editor->toggleInfoPanel();
    ASSERT_TRUE (editor->infoPanel.isVisible());
    editor->showConfirmDialog ("T", "M", "OK", {}, [] (int) {});
    ASSERT_GT (editor->modalHostCount, 0);

    // The event goes straight to the layer, because a click through the window would be subject to
    // hit testing with the dialog in front.
    auto e = guitest::mouseEventFor (editor->clickAwayOverlay, { 600.0f, 400.0f });
    editor->clickAwayOverlay.mouseDown (e);
    EXPECT_TRUE (editor->infoPanel.isVisible());
}

TEST_F (EditorCommands, ReopeningTheInfoPanelWithin220msKeepsTheClickAwayLayer)
{
    editor->toggleInfoPanel();
    // The three toggles run without the message loop in between, so the timer started by the close
    // can't fire before the panel is open again.
    editor->toggleInfoPanel();
    ASSERT_FALSE (editor->infoPanel.isVisible());
    editor->toggleInfoPanel();
    ASSERT_TRUE (editor->infoPanel.isVisible());

    // Past the first close's 220 ms: its timer has run and left the layer.
    const auto start = juce::Time::getMillisecondCounter();
    // The difference of two unsigned counters stays right even if the counter wraps around in
    // between.
    guitest::runMessageLoopUntil ([start] { return juce::Time::getMillisecondCounter() - start > 400; }, 3000);
    EXPECT_TRUE (editor->clickAwayOverlay.isVisible());

    // The click-away layer lies directly behind the panel.
    const auto overlayIndex = editor->getIndexOfChildComponent (&editor->clickAwayOverlay);
    // A higher child index lies nearer the front, so a difference of exactly 1 leaves no sibling
    // between the layer and the panel.
    EXPECT_EQ (editor->getIndexOfChildComponent (&editor->infoPanel), overlayIndex + 1);
}

TEST_F (EditorCommands, OptionsAndTuningPanelsExcludeEachOther)
{
    // "+" while the tuning panel shows: the tuning panel fades out and the
    // options panel in.
    editor->handleCommandMessage (toggleTuningPanelCommand);
    ASSERT_TRUE (editor->tuningPanel.isVisible());
    // Both visible flags change within this call, although the fades still run; the animator check
    // below confirms that the options panel is fading in.
    editor->handleCommandMessage (togglePlusPanel);
    EXPECT_TRUE (editor->optionsPanel.isVisible());
    EXPECT_FALSE (editor->tuningPanel.isVisible());
    EXPECT_TRUE (editor->animator.isAnimating (&editor->optionsPanel));
    EXPECT_EQ (editor->optionsButton.getButtonText(), "-");
    settleAnimations();

    // G while the options panel shows hides it but leaves "+" on with "-".
    editor->handleCommandMessage (toggleTuningPanelCommand);
    EXPECT_TRUE (editor->tuningPanel.isVisible());
    EXPECT_FALSE (editor->optionsPanel.isVisible());
    // The button's toggle state and the panel's visibility now disagree: on, yet hidden. The next
    // step depends on this.
    EXPECT_TRUE (editor->optionsButton.getToggleState());
    EXPECT_EQ (editor->optionsButton.getButtonText(), "-");
    settleAnimations();

    // The next "+" turns the button off and shows no options panel; the
    // tuning panel stays.
    editor->handleCommandMessage (togglePlusPanel);
    EXPECT_FALSE (editor->optionsButton.getToggleState());
    EXPECT_EQ (editor->optionsButton.getButtonText(), "+");
    EXPECT_FALSE (editor->optionsPanel.isVisible());
    EXPECT_TRUE (editor->tuningPanel.isVisible());

    // G again closes the tuning panel; the info panel is never touched.
    editor->handleCommandMessage (toggleTuningPanelCommand);
    EXPECT_FALSE (editor->tuningPanel.isVisible());
    EXPECT_FALSE (editor->infoPanel.isVisible());
}

TEST_F (EditorCommands, TheLogosHoverEasesAlongSmoothstepOnTheSettableClock)
{
    tavrin::ui::ScopedManualClock clock;
    auto& logo = editor->infoToggleButton;

    // One input to the logo, the milliseconds that pass after it, and the hover amount expected
    // then. A "tick" is no mouse event and just lets time pass.
    struct Step
    {
        const char* event;
        juce::uint32 after;
        float expected;
    };

    // Each step starts an animation from where the last one ended.
    const Step steps[] = {
        { "enter", 0, 0.0f },   { "tick", 62, 0.156f }, { "tick", 63, 0.5f },  { "tick", 125, 1.0f },
        { "exit", 0, 1.0f },    { "tick", 125, 0.5f },  { "down", 0, 0.5f },   { "tick", 250, 1.0f },
    };

    for (const auto& s : steps)
    {
        SCOPED_TRACE (s.event);
        auto e = guitest::mouseEventFor (logo, { 10.0f, 10.0f });
        const juce::String event (s.event);

        if (event == "enter")
            logo.mouseEnter (e);
        else if (event == "exit")
            logo.mouseExit (e);
        else if (event == "down")
            logo.mouseDown (e);

        // The clock moves first, because the callback works out the hover amount from the time it
        // finds. Calling it by hand makes the steps independent of real timers.
        clock.advance (s.after);
        logo.timerCallback();
        EXPECT_NEAR (logo.getHoverAmount(), s.expected, 0.01f);
    }

    // Once the target is reached the timer has to stop, or an idle logo would go on using the
    // message thread.
    EXPECT_FALSE (logo.isTimerRunning());
}
