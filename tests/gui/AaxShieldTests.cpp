// The automation shield of AAX hosts, with processors made the way the AAX
// wrapper makes them and a stand-in for the wrapper's own mouse listener.

#include "GuiTestSupport.h"

#include "engine/ParameterIds.h"
#include "engine/PluginProcessor.h"
#include "ui/AaxAutomationShield.h"
#include "ui/ControlProperties.h"

namespace
{
using guitest::ScopedWrapperType;

// Builds a processor of the given wrapper type. JUCE fixes wrapperType during construction, so the
// guard has to be in place before make_unique runs; it is gone again when the caller receives the
// processor, which keeps its type.
std::unique_ptr<MorlithAudioProcessor> makeProcessor (juce::AudioProcessor::WrapperType type)
{
    const ScopedWrapperType wrapper (type);
    return std::make_unique<MorlithAudioProcessor>();
}

// Key source a test sets by hand. read() returns the current value of state, so a change to state
// counts from the next read on, with no need to register again.
struct FakeKeys : tavAaxAutomation::KeyStateSource
{
    tavAaxAutomation::KeyState state;
    tavAaxAutomation::KeyState read() const override { return state; }
};

// Installs its own member as the key source for the length of a scope. The registered pointer is
// the address of keys, so an instance must stay where it was made. The destructor sets the source
// to null, not to the one before, so scopes of this type must not be nested.
struct ScopedFakeKeys
{
    FakeKeys keys;
    ScopedFakeKeys() { tavAaxAutomation::setKeyStateSource (&keys); }
    ~ScopedFakeKeys() { tavAaxAutomation::setKeyStateSource (nullptr); }
};

/** Counts the presses it gets. */
struct Control : juce::Component
{
    int downs = 0;
    void mouseDown (const juce::MouseEvent&) override { ++downs; }
};

/** A window with tagged and untagged controls, in a row of 60-px cells. */
struct TestEditor : tavAaxAutomation::Editor
{
    // The tags go on in two ways: the first three through the real tagging function, the last
    // three written straight into the properties, to get values that function would not write.
    explicit TestEditor (MorlithAudioProcessor& p) : Editor (p)
    {
        // The order here has to match the layout loop below only in its members; field and
        // insideDisabled are missing because they are children of a cell, not of the window.
        for (auto* c : { &knob, &tuningKnob, &fieldHolder, &disabledParent, &outOfRange, &negative, &notAnInteger })
            addAndMakeVisible (c);
        fieldHolder.addAndMakeVisible (field);
        disabledParent.addAndMakeVisible (insideDisabled);
        // Disabling the parent makes insideDisabled count as disabled too, since JUCE's
        // isEnabled() also looks at the parents. The child keeps its own flag and its tag.
        disabledParent.setEnabled (false);

        tavAaxAutomation::tagControlForAaxAutomation (knob, p.parameters, ParamIDs::outputGain);
        tavAaxAutomation::tagControlForAaxAutomation (fieldHolder, p.parameters, ParamIDs::inputGain);
        tavAaxAutomation::tagControlForAaxAutomation (insideDisabled, p.parameters, ParamIDs::headroom);
        const auto& key = TavUI::ControlProperties::aaxAutomationParameter();
        // One past the last valid index, so the smallest value that is too large.
        outOfRange.getProperties().set (key, p.getParameters().size());
        negative.getProperties().set (key, -3);
        // A string that would convert to the integer 7, so this tests the type of the tag and not
        // just its value.
        notAnInteger.getProperties().set (key, "7");

        // Seven cells of 60 px fill x from 0 to 420. The rest up to 480, and the strip below y =
        // 60, stay empty for the case that presses the bare window.
        setSize (480, 100);
        int x = 0;
        // The order sets the press points of the tests: tuningKnob starts at 60, fieldHolder at
        // 120, disabledParent at 180 and so on. Moving an entry means changing those points.
        for (auto* c : { &knob, &tuningKnob, &fieldHolder, &disabledParent, &outOfRange, &negative, &notAnInteger })
        {
            c->setBounds (x, 0, 60, 60);
            x += 60;
        }
        // Covers only the upper half of its holder: a press at (150, 10) meets the field, one at
        // (150, 50) the tagged holder itself.
        field.setBounds (0, 0, 60, 30);
        insideDisabled.setBounds (0, 0, 60, 60);
    }

    Control knob, tuningKnob, fieldHolder, disabledParent, insideDisabled, outOfRange, negative, notAnInteger;
    juce::TextEditor field;
};

/** What the AAX wrapper does: after each component's own handler, ask the
    window about the event's component on every press, drag and release. */
struct WrapperListener : juce::MouseListener
{
    // The true asks for events of all nested children as well, without which presses on the
    // controls would not be recorded. The window must outlive the listener, because the destructor
    // unregisters from it.
    explicit WrapperListener (tavAaxAutomation::Editor& e) : editor (e) { editor.addMouseListener (this, true); }
    ~WrapperListener() override { editor.removeMouseListener (this); }

    void mouseDown (const juce::MouseEvent& e) override { record (e); }
    void mouseDrag (const juce::MouseEvent& e) override { record (e); }
    void mouseUp (const juce::MouseEvent& e) override { record (e); }

    // Both arrays grow together, so index i in each belongs to the same event.
    void record (const juce::MouseEvent& e)
    {
        answers.add (editor.getControlParameterIndex (*e.eventComponent));
        components.add (e.eventComponent);
    }

    tavAaxAutomation::Editor& editor;
    juce::Array<int> answers;
    juce::Array<juce::Component*> components;
};

// The smallest key state that counts as the gesture: ctrl, a Windows key and the left button. With
// alt added the modifier state becomes 2 instead of 1. Tests start from this and add one key to
// spoil it.
tavAaxAutomation::KeyState gesture (bool alt = false)
{
    tavAaxAutomation::KeyState s;
    s.ctrl = true;
    s.leftWindowsKey = true;
    s.alt = alt;
    s.leftButton = true;
    return s;
}
} // namespace

TEST (AaxShield, ModifierStateOfTheLiveKeys)
{
    ScopedFakeKeys fake;
    struct Case
    {
        const char* name;
        bool ctrl, shift, alt, leftWin, rightWin, right, middle;
        int expected;
    };
    const Case cases[] = {
        { "nothing", false, false, false, false, false, false, false, 0 },
        { "ctrl alone", true, false, false, false, false, false, false, 0 },
        { "windows alone", false, false, false, true, false, false, false, 0 },
        { "ctrl + left windows", true, false, false, true, false, false, false, 1 },
        { "ctrl + right windows", true, false, false, false, true, false, false, 1 },
        { "ctrl + windows + alt", true, false, true, true, false, false, false, 2 },
        { "with shift", true, true, false, true, false, false, false, 0 },
        { "with the right button", true, false, false, true, false, true, false, 0 },
        { "with the middle button", true, false, true, true, false, false, true, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Filled by position, and every field is a bool, so a new field order in KeyState would
        // compile and quietly change the cases. The constant true is the left button, held in
        // every case.
        fake.keys.state = { c.ctrl, c.shift, c.alt, c.leftWin, c.rightWin, true, c.right, c.middle };
        EXPECT_EQ (tavAaxAutomation::readAutomationModifierState(), c.expected);
    }
    // This platform's live source: nothing is held during a test.
    tavAaxAutomation::setKeyStateSource (nullptr);
    EXPECT_EQ (tavAaxAutomation::readAutomationModifierState(), 0);
}

TEST (AaxShield, WhoGetsThePressAndWhatTheHostIsTold)
{
    auto processor = makeProcessor (juce::AudioProcessor::wrapperType_AAX);
    ASSERT_EQ (processor->wrapperType, juce::AudioProcessor::wrapperType_AAX);
    TestEditor editor (*processor);
    // Stops the test here if there is no shield, since the loop below dereferences it.
    ASSERT_NE (editor.shield, nullptr);
    const auto outputGainIndex = processor->parameters.getParameter (ParamIDs::outputGain)->getParameterIndex();

    ScopedFakeKeys fake;
    // Declared after the window so that it is destroyed first, while it can still unregister.
    WrapperListener wrapper (editor);
    guitest::DesktopWindow window (editor);

    struct Case
    {
        const char* name;
        juce::Point<float> at;
        tavAaxAutomation::KeyState keys;
        juce::Component* expectedTarget; // null: the shield
        // -1 means no parameter. -2 is a marker of this table alone, for the disabled control, and
        // is handled before any comparison with an answer.
        int expectedAnswer;
    };
    auto shiftHeld = gesture();
    shiftHeld.shift = true;
    auto rightAlsoDown = gesture();
    rightAlsoDown.rightButton = true;
    auto middleAlsoDown = gesture();
    middleAlsoDown.middleButton = true;

    const Case cases[] = {
        { "ordinary click on the knob", { 30, 30 }, {}, &editor.knob, -1 },
        { "gesture on the knob", { 30, 30 }, gesture(), nullptr, outputGainIndex },
        { "gesture with alt on the knob", { 30, 30 }, gesture (true), nullptr, outputGainIndex },
        { "gesture with shift", { 30, 30 }, shiftHeld, &editor.knob, -1 },
        { "gesture with the right button also down", { 30, 30 }, rightAlsoDown, &editor.knob, -1 },
        { "gesture with the middle button also down", { 30, 30 }, middleAlsoDown, &editor.knob, -1 },
        { "gesture on an untagged control", { 90, 30 }, gesture(), &editor.tuningKnob, -1 },
        { "gesture on a text field inside a tagged control", { 150, 10 }, gesture(), &editor.field, -1 },
        { "gesture on the tagged control beside its field", { 150, 50 }, gesture(), nullptr, processor->parameters.getParameter (ParamIDs::inputGain)->getParameterIndex() },
        { "gesture inside a disabled parent", { 210, 30 }, gesture(), nullptr, -2 },
        { "gesture on a tag out of range", { 270, 30 }, gesture(), nullptr, -1 },
        { "gesture on a negative tag", { 330, 30 }, gesture(), nullptr, -1 },
        { "gesture on a tag that is not an integer", { 390, 30 }, gesture(), nullptr, -1 },
        { "gesture on empty area", { 450, 80 }, gesture(), &editor, -1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        wrapper.answers.clear();
        wrapper.components.clear();
        // Clears the index left by the previous case, so an expected index can only come from this
        // case's press.
        editor.shield->foundIndex = -1;
        // Set before any mouse event, because the shield's hitTest reads the keys to decide
        // whether it takes the press.
        fake.keys.state = c.keys;

        window.mouseMove (c.at);
        window.mouseDown (c.at);
        window.mouseDrag (c.at + juce::Point<float> (3.0f, 0.0f));
        // At release the button is already up, and with it up hitTest refuses. The release must
        // still reach the shield and report the same index as the press, so the answer has to
        // outlast the gesture's key state.
        fake.keys.state.leftButton = false;
        window.mouseUp (c.at + juce::Point<float> (3.0f, 0.0f));

        // Press, drag and release; the move before them is not recorded.
        ASSERT_EQ (wrapper.components.size(), 3);
        if (c.expectedAnswer == -2)
        {
            // The shield stays out: the press goes to the control beneath,
            // which as a disabled control ignores it.
            EXPECT_EQ (wrapper.components[0], &editor.insideDisabled);
            EXPECT_EQ (wrapper.answers, juce::Array<int> ({ -1, -1, -1 }));
            continue;
        }
        auto* expected = c.expectedTarget != nullptr ? c.expectedTarget : editor.shield.get();
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ (wrapper.components[i], expected) << "event " << i;
            EXPECT_EQ (wrapper.answers[i], c.expectedAnswer) << "event " << i;
        }
    }
    // The controls beneath really got their presses when the shield let them through.
    EXPECT_EQ (editor.knob.downs, 4);
    // Only one case presses this control. The knob has six cases but counts 4, because the shield
    // takes the two valid gestures, with and without alt.
    EXPECT_EQ (editor.tuningKnob.downs, 1);
}

TEST (AaxShield, AnOpenModalComponentKeepsTheShieldOut)
{
    auto processor = makeProcessor (juce::AudioProcessor::wrapperType_AAX);
    TestEditor editor (*processor);
    editor.setVisible (true);
    ScopedFakeKeys fake;
    fake.keys.state = gesture();
    // The same point over the tagged knob is asked each time, so only the modal state, and at the
    // end the button, can change the result.
    EXPECT_TRUE (editor.shield->hitTest (30, 30));

    juce::Component modal;
    modal.setSize (10, 10);
    // Returns at once instead of running a loop; false leaves the keyboard focus alone.
    modal.enterModalState (false);
    EXPECT_FALSE (editor.shield->hitTest (30, 30));
    modal.exitModalState (0);
    EXPECT_TRUE (editor.shield->hitTest (30, 30));

    // Without the left button held there is no gesture.
    fake.keys.state.leftButton = false;
    EXPECT_FALSE (editor.shield->hitTest (30, 30));
}

TEST (AaxShield, StaysTopmostAndSizedWhateverTheWindowDoes)
{
    auto processor = makeProcessor (juce::AudioProcessor::wrapperType_AAX);
    TestEditor editor (*processor);
    juce::OwnedArray<juce::Component> added;
    // A fixed seed, so a failing step number can be reproduced.
    juce::Random random (7);
    for (int i = 0; i < 200; ++i)
    {
        // Step 0 adds a child, so there is one to pick from in later steps. Of the 200 steps, 67
        // add and 133 raise an existing child; both would put another component on top if the
        // shield did not move back.
        if (i % 3 == 0 || added.isEmpty())
            editor.addAndMakeVisible (added.add (new juce::Component()));
        else
            added[random.nextInt (added.size())]->toFront (false);
        // JUCE draws and hit-tests the last child as the topmost.
        ASSERT_EQ (editor.getChildren().getLast(), editor.shield.get()) << "step " << i;
    }
    // Deletes the children, which takes them out of the window; the shield must still be there as
    // the last one.
    added.clear();
    EXPECT_EQ (editor.getChildren().getLast(), editor.shield.get());

    editor.setSize (896, 528);
    EXPECT_EQ (editor.shield->getBounds(), juce::Rectangle<int> (0, 0, 896, 528));
    EXPECT_FALSE (editor.shield->getWantsKeyboardFocus());
}

TEST (AaxShield, OtherWrappersHaveNoShieldAndNoTags)
{
    for (auto type : { juce::AudioProcessor::wrapperType_VST3, juce::AudioProcessor::wrapperType_Undefined,
                       juce::AudioProcessor::wrapperType_Standalone })
    {
        auto processor = makeProcessor (type);
        TestEditor editor (*processor);
        EXPECT_EQ (editor.shield, nullptr);
        // TestEditor calls the tagging function for every wrapper type, so the missing property
        // shows that the function itself does nothing outside AAX.
        EXPECT_FALSE (editor.knob.getProperties().contains (TavUI::ControlProperties::aaxAutomationParameter()));
        // With no shield to ask, the window must still answer.
        EXPECT_EQ (editor.getControlParameterIndex (editor.knob), -1);
        EXPECT_EQ (editor.getControlParameterIndex (editor), -1);
    }
}

TEST (AaxShield, TaggingTakesOnlyKnownAutomatableParameters)
{
    auto processor = makeProcessor (juce::AudioProcessor::wrapperType_AAX);
    juce::Component control;
    const auto& key = TavUI::ControlProperties::aaxAutomationParameter();
    // An arbitrary earlier tag, so that its removal by the unknown ID below can be seen.
    control.getProperties().set (key, 3);
    tavAaxAutomation::tagControlForAaxAutomation (control, processor->parameters, "noSuchParameter");
    EXPECT_FALSE (control.getProperties().contains (key)) << "an earlier tag must go";

    // The same control is used throughout, so each call must also replace the tag of the parameter
    // before.
    for (const auto* id : ParamIDs::layoutOrder)
    {
        tavAaxAutomation::tagControlForAaxAutomation (control, processor->parameters, id);
        EXPECT_EQ ((int) control.getProperties()[key], processor->parameters.getParameter (id)->getParameterIndex()) << id;
    }
}

namespace
{
/** Two parameters, the second not automatable. */
struct TwoParameterProcessor : guitest::BareProcessor
{
    // The order of the calls gives the parameter indices used as tags below: 0 for the automatable
    // one, 1 for the other.
    TwoParameterProcessor()
    {
        addParameter (new juce::AudioParameterFloat ({ "a", 1 }, "A", 0.0f, 1.0f, 0.5f));
        addParameter (new juce::AudioParameterFloat ({ "b", 1 }, "B", { 0.0f, 1.0f }, 0.5f,
                                                     juce::AudioParameterFloatAttributes().withAutomatable (false)));
    }
    const juce::String getName() const override { return "two"; }
};
} // namespace

TEST (AaxShield, ATagOfANonAutomatableParameterIsTakenButReportsNothing)
{
    std::unique_ptr<TwoParameterProcessor> processor;
    {
        // The guard ends with this block, so the window made afterwards can only go by the type
        // the processor kept.
        const ScopedWrapperType wrapper (juce::AudioProcessor::wrapperType_AAX);
        processor = std::make_unique<TwoParameterProcessor>();
    }
    tavAaxAutomation::Editor editor (*processor);
    editor.setSize (200, 100);
    editor.setVisible (true);
    Control automatable, fixed;
    editor.addAndMakeVisible (automatable);
    editor.addAndMakeVisible (fixed);
    automatable.setBounds (0, 0, 100, 100);
    fixed.setBounds (100, 0, 100, 100);
    // Tagged by hand, as this processor has no parameter tree to give to the tagging function.
    automatable.getProperties().set (TavUI::ControlProperties::aaxAutomationParameter(), 0);
    fixed.getProperties().set (TavUI::ControlProperties::aaxAutomationParameter(), 1);

    ScopedFakeKeys fake;
    fake.keys.state = gesture();
    // The first value says whether a tagged control was found, the second which index to report.
    // For the non-automatable parameter that is (true, -1): the tag counts, but there is nothing
    // to report.
    EXPECT_EQ (editor.shield->findParameterUnderPoint ({ 50, 50 }), std::make_pair (true, 0));
    EXPECT_EQ (editor.shield->findParameterUnderPoint ({ 150, 50 }), std::make_pair (true, -1));

    // Calls the handler directly, without hitTest. The shield fills the window, so its coordinates
    // are the window's, and x = 150 is over the second control.
    editor.shield->mouseDown (guitest::mouseEventFor (*editor.shield, { 150.0f, 50.0f }, juce::ModifierKeys::leftButtonModifier));
    EXPECT_EQ (editor.getControlParameterIndex (*editor.shield), -1);
    editor.shield->mouseDown (guitest::mouseEventFor (*editor.shield, { 50.0f, 50.0f }, juce::ModifierKeys::leftButtonModifier));
    EXPECT_EQ (editor.getControlParameterIndex (*editor.shield), 0);
    // The button check of the press itself: a right-button press reports nothing.
    editor.shield->mouseDown (guitest::mouseEventFor (*editor.shield, { 50.0f, 50.0f },
                                                      juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::rightButtonModifier)));
    // The press before left 0, so -1 shows that this press replaced it. The fake keys still
    // describe a valid gesture, so the refusal comes from the event's own modifiers.
    EXPECT_EQ (editor.getControlParameterIndex (*editor.shield), -1);
}
