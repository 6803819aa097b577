// Closing the window in the middle of things and opening it again at once.

#include "EditorTestSupport.h"

#include "ui/UiClock.h"

using namespace editortest;

namespace
{
struct EditorTeardown : WindowTest
{
    // The old editor is destroyed before the new one is made, so the two never overlap. The poller
    // is then called by hand to get one poll without waiting for its timer.
    void reopen()
    {
        editor.reset();
        editor = makeEditor (*processor);
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (editor->getWidth(), 896);
        guitest::dispatchPendingMessages();
        editor->poller.timerCallback();
    }
};
} // namespace

TEST_F (EditorTeardown, WhileAnInlineEditorIsOpen)
{
    {
        // The braces end the desktop window's life before reopen() deletes the editor it refers
        // to.
        guitest::DesktopWindow window (*editor, { 40, 40 }, true);
        const auto centre = editor->getLocalPoint (&editor->lowResoKnob, editor->lowResoKnob.getLocalBounds().getCentre()).toFloat();
        window.doubleClick (centre);
        guitest::dispatchPendingMessages();
        EXPECT_TRUE (editor->lowResoKnob.isEditing());
    }
    reopen();
}

TEST_F (EditorTeardown, WhileAFaderHoldsItsValue)
{
    {
        guitest::DesktopWindow window (*editor);
        auto& s = editor->lowDriveSlider;
        // The x position follows the slider's current value, so the press lands on the thumb and
        // the drag of 30 pixels starts from there.
        const auto thumb = editor->getLocalPoint (&s, juce::Point<float> ((float) s.getPositionOfValue (s.getValue()), 23.0f));
        window.mouseMove (thumb);
        window.mouseDown (thumb);
        window.mouseDrag (thumb + juce::Point<float> (30.0f, 0.0f));
        window.mouseUp (thumb + juce::Point<float> (30.0f, 0.0f));
        EXPECT_EQ (editor->lowDriveFader->getState(), ValueLabelFader::holdingValue);
    }
    reopen();
    // The new editor starts with the caption, although the old one was closed while showing a
    // value.
    EXPECT_EQ (editor->lowDriveCaption.getText(), "DRIVE");
}

TEST_F (EditorTeardown, WhileAPanelFadesAndWithADeferredCallbackPending)
{
    editor->optionsButton.setToggleState (true, juce::sendNotificationSync);
    // Switching on and off with no message loop in between leaves the panel's fade running.
    editor->optionsButton.setToggleState (false, juce::sendNotificationSync);
    EXPECT_TRUE (editor->animator.isAnimating());

    juce::Label content;
    content.setSize (50, 20);
    // The box keeps a reference to its content, so the label is declared first and destroyed last.
    juce::CallOutBox box (content, { 10, 10, 10, 10 }, nullptr);
    editor->componentVisibilityChanged (box);
    editor->stateMenuCallout = &box;
    reopen();

    // The callback posted by the first window finds it gone.
    const auto until = juce::Time::getMillisecondCounter() + 50;
    guitest::runMessageLoopUntil ([until] { return juce::Time::getMillisecondCounter() > until; }, 1000);
}

TEST_F (EditorTeardown, WhileAParameterEchoAndARefreshArePending)
{
    parameter (*processor, ParamIDs::bypassOn).setValueNotifyingHost (1.0f);
    parameter (*processor, ParamIDs::trafoOn).setValueNotifyingHost (1.0f);
    processor->requestRefresh();
    processor->handleAsyncUpdate();
    reopen();
    // The new window takes the bypass state from the processor, even though the old one closed
    // with its update pending.
    EXPECT_TRUE (editor->bypassDimOverlay.isVisible());
    guitest::dispatchPendingMessages();
}

TEST_F (EditorTeardown, AfterClosingParameterChangesReachNoWindow)
{
    editor.reset();
    for (auto* id : ParamIDs::layoutOrder)
        parameter (*processor, id).setValueNotifyingHost (0.3f);
    guitest::dispatchPendingMessages();
    // There is no value to check: the test passes if the changes and the pending messages run
    // through without an editor.
    SUCCEED();
}
