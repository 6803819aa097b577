// The window's stack of dialog hosts: order, focus, the bypass dim beneath
// them, and closing the window while they fade.

#include "EditorTestSupport.h"

#include "ui/DialogContents.h"
#include "ui/UiClock.h"

using namespace editortest;

namespace
{
struct EditorDialogs : WithManualClock, WindowTest
{
    // Index 0 is the oldest host still listed. The result is null when the component has been
    // deleted or is of another type, and an index past the end throws from at().
    tavrin::ui::ModalTransitionHost* host (size_t i)
    {
        return dynamic_cast<tavrin::ui::ModalTransitionHost*> (editor->modalHosts.at (i).getComponent());
    }

    /** Lets every running fade of the window's hosts finish. */
    void finishFades()
    {
        // Four rounds advance the clock by 400 in total. The clock has to move before the
        // callbacks run, or they would see no time gone by.
        for (int i = 0; i < 4; ++i)
        {
            clock.advance (100);
            // Works on a copy because a callback that ends a fade takes its host out of
            // modalHosts, which would upset a loop over the list itself. The copied SafePointers
            // turn null if a host is deleted meanwhile, and the cast then skips it.
            std::vector<juce::Component::SafePointer<juce::Component>> hosts (editor->modalHosts.begin(),
                                                                             editor->modalHosts.end());
            for (auto& h : hosts)
                if (auto* t = dynamic_cast<tavrin::ui::ModalTransitionHost*> (h.getComponent()))
                    t->timerCallback();
        }
    }

    // triggerClick() only posts a message, so the click has no effect until the messages are
    // dispatched.
    void clickButton (juce::Button& b) { b.triggerClick(); guitest::dispatchPendingMessages(); }
};
} // namespace

TEST_F (EditorDialogs, AConfirmDialogCoversTheWindowOnTopAndReportsOnce)
{
    juce::Array<int> results;
    editor->showConfirmDialog ("Delete Preset", "Sure?", "Delete", "Cancel", [&results] (int r) { results.add (r); });
    ASSERT_EQ (editor->modalHostCount, 1);
    auto* top = editor->topmostModalHost.getComponent();
    ASSERT_NE (top, nullptr);
    EXPECT_EQ (top->getBounds(), editor->getLocalBounds());
    // JUCE paints children in list order, so the last child is the one in front.
    EXPECT_EQ (editor->getChildren().getLast(), top);

    auto* content = dynamic_cast<TavDialog::ConfirmContent*> (host (0)->getContent());
    ASSERT_NE (content, nullptr);
    clickButton (content->confirmButton);
    clickButton (content->cancelButton);
    // The Cancel click came after the dialog was already answered, so it must add no second
    // result.
    EXPECT_EQ (results, juce::Array<int> { 1 });
    EXPECT_EQ (editor->modalHostCount, 1); // fading out still counts as open

    finishFades();
    EXPECT_EQ (editor->modalHostCount, 0);
    EXPECT_EQ (editor->topmostModalHost.getComponent(), nullptr);
    EXPECT_TRUE (editor->modalHosts.empty());
}

TEST_F (EditorDialogs, BypassDimHidesUnderADialogAndReturnsAfterTheLast)
{
    parameter (*processor, ParamIDs::bypassOn).setValueNotifyingHost (1.0f);
    // Calls the poller by hand so that the editor takes in the new bypass state now rather than at
    // a later timer tick.
    editor->poller.timerCallback();
    editor->showConfirmDialog ("A", "a", "OK", "", {});
    EXPECT_FALSE (editor->bypassDimOverlay.isVisible());
    // Hidden and at alpha zero, so when the dim returns it has to fade in again rather than appear
    // at full strength.
    EXPECT_FLOAT_EQ (editor->bypassDimOverlay.getAlpha(), 0.0f);

    auto* content = dynamic_cast<TavDialog::ConfirmContent*> (host (0)->getContent());
    clickButton (content->confirmButton);
    // The dialog is answered but its host is still listed while it fades, so the dim has to wait
    // for the host's removal.
    EXPECT_FALSE (editor->bypassDimOverlay.isVisible());
    finishFades();
    EXPECT_EQ (editor->modalHostCount, 0);
    EXPECT_TRUE (editor->bypassDimOverlay.isVisible());
    // Twenty ticks are enough to bring the alpha from 0 to within 0.01 of its resting value, 0.8.
    for (int i = 0; i < 20; ++i)
        editor->bypassDimOverlay.timerCallback();
    EXPECT_NEAR (editor->bypassDimOverlay.getAlpha(), 0.8f, 0.01f);
}

TEST_F (EditorDialogs, ADialogOpenedFromAResultStacksOverTheFadingOne)
{
    editor->showPresetNameDialog ("Save Preset", "Enter a name for the new preset", "My Preset",
                                  [this] (int r, juce::String name)
                                  {
                                      if (r == 1)
                                          editor->showConfirmDialog ("Overwrite Preset", "\"" + name + "\" already exists. Overwrite it?",
                                                                     "OVERWRITE", "CANCEL", {});
                                  });
    auto* name = dynamic_cast<TavDialog::PresetNameContent*> (host (0)->getContent());
    ASSERT_NE (name, nullptr);
    clickButton (name->acceptButton);
    // The result callback runs while the name dialog is still listed, so the count is 2 and the
    // confirm dialog sits at index 1.
    ASSERT_EQ (editor->modalHostCount, 2);
    auto* second = host (1);
    EXPECT_EQ (editor->topmostModalHost.getComponent(), second);
    EXPECT_EQ (editor->getChildren().getLast(), second);

    // This runs the timers of both hosts, but only the answered one goes; the confirm dialog has
    // no answer yet and stays.
    finishFades();
    EXPECT_EQ (editor->modalHostCount, 1);
    EXPECT_EQ (editor->topmostModalHost.getComponent(), second);
}

TEST_F (EditorDialogs, WhenTheNewerClosesTheOlderComesBackOnTop)
{
    editor->showConfirmDialog ("Old", "old", "OK", "", {});
    editor->showConfirmDialog ("New", "new", "OK", "", {});
    ASSERT_EQ (editor->modalHostCount, 2);
    auto* older = host (0);
    // Asks for an ordinary child to come forward while two dialogs are open, so the order checked
    // at the end has to hold despite other children being raised.
    editor->infoToggleButton.toFront (false);
    editor->setSize (896, 528);

    auto* newer = dynamic_cast<TavDialog::ConfirmContent*> (host (1)->getContent());
    clickButton (newer->confirmButton);
    finishFades();
    ASSERT_EQ (editor->modalHostCount, 1);
    EXPECT_EQ (editor->topmostModalHost.getComponent(), older);
    EXPECT_EQ (editor->getChildren().getLast(), older);
    EXPECT_EQ (older->getBounds(), editor->getLocalBounds());
}

TEST_F (EditorDialogs, AHostDeletedBehindTheWindowsBackIsDropped)
{
    editor->showConfirmDialog ("Gone", "gone", "OK", "", {});
    // Deletes the host without telling the editor, which leaves a null SafePointer in the list.
    // Opening the next dialog has to clear that entry, or the count would be 2.
    delete editor->modalHosts.front().getComponent();
    editor->showConfirmDialog ("Next", "next", "OK", "", {});
    EXPECT_EQ (editor->modalHostCount, 1);
    EXPECT_EQ (editor->modalHosts.size(), 1u);
    EXPECT_NE (editor->topmostModalHost.getComponent(), nullptr);

    // A null argument must match nothing and leave the live host counted.
    editor->removeModalHost (nullptr);
    EXPECT_EQ (editor->modalHostCount, 1);
}

TEST_F (EditorDialogs, ResizedRecoversTheWindowWithTheTopmostHost)
{
    editor->showConfirmDialog ("A", "a", "OK", "", {});
    auto* top = editor->topmostModalHost.getComponent();
    // The host is shrunk and a button is raised, so resized() has both the bounds and the order to
    // put right.
    top->setBounds (10, 10, 20, 20);
    editor->infoToggleButton.toFront (false);
    editor->resized();
    EXPECT_EQ (top->getBounds(), editor->getLocalBounds());
    EXPECT_EQ (editor->getChildren().getLast(), top);
}

TEST_F (EditorDialogs, PanelsStayBeneathTheDialog)
{
    editor->showConfirmDialog ("A", "a", "OK", "", {});
    editor->optionsButton.setToggleState (true, juce::sendNotificationSync);
    editor->infoPanel.setVisible (true);
    editor->clickAwayOverlay.setVisible (true);
    // The two components above were shown directly, so the order is asked for explicitly before it
    // is read.
    editor->refreshOverlayOrder();
    const auto& children = editor->getChildren();
    EXPECT_EQ (children.getLast(), editor->topmostModalHost.getComponent());
    // Reading back from the front: dialog, info panel, click-away overlay, options panel, info
    // button. The overlay lies between the two panels, so it covers the options panel but not the
    // info panel.
    EXPECT_EQ (children[children.size() - 2], &editor->infoPanel);
    EXPECT_EQ (children[children.size() - 3], &editor->clickAwayOverlay);
    EXPECT_EQ (children[children.size() - 4], &editor->optionsPanel);
    EXPECT_EQ (children[children.size() - 5], &editor->infoToggleButton);

    // No click-away while a dialog is open.
    editor->clickAwayOverlay.onClick();
    EXPECT_TRUE (editor->infoPanel.isVisible());
}

TEST_F (EditorDialogs, TheNameDialogKeepsItsCaretWhileTheHostAutomatesBypass)
{
    // Keyboard focus needs a component that is showing in a real desktop window, so this test
    // cannot use the bare editor.
    guitest::DesktopWindow window (*editor, { 40, 40 }, true);
    ASSERT_TRUE (window.grabFocus());

    juce::Array<int> results;
    juce::String typed;
    editor->showPresetNameDialog ("Save Preset", "Enter a name for the new preset", "My Preset",
                                  [&] (int r, juce::String t) { results.add (r); typed = t; });
    auto* content = dynamic_cast<TavDialog::PresetNameContent*> (host (0)->getContent());
    ASSERT_NE (content, nullptr);
    auto& field = content->textField;
    EXPECT_TRUE (field.hasKeyboardFocus (true));
    // "My Preset" has nine characters, so the range 0 to 9 means that the whole suggestion is
    // selected and the first key typed replaces it.
    EXPECT_EQ (field.getHighlightedRegion(), juce::Range<int> (0, 9));

    EXPECT_TRUE (window.key (juce::KeyPress ('a', {}, 'a')));
    EXPECT_TRUE (window.key (juce::KeyPress ('b', {}, 'b')));
    EXPECT_EQ (field.getText(), "ab");
    EXPECT_EQ (field.getCaretPosition(), 2);

    auto& bypass = parameter (*processor, ParamIDs::bypassOn);
    for (int i = 0; i < 4; ++i)
    {
        // The values run 1, 0, 1, 0, so bypass ends switched off. Each change is followed by both
        // the poller tick and the change callback, either of which might disturb the focus.
        bypass.setValueNotifyingHost ((float) (i % 2 == 0));
        editor->poller.timerCallback();
        editor->changeListenerCallback (processor.get());
    }

    EXPECT_TRUE (field.hasKeyboardFocus (true));
    EXPECT_EQ (field.getCaretPosition(), 2);
    EXPECT_TRUE (window.key (juce::KeyPress ('p', {}, 'p')));
    // The new letter lands after "ab", so the refreshes neither moved the caret nor selected the
    // text again.
    EXPECT_EQ (field.getText(), "abp");
    EXPECT_EQ (editor->presetNameButton.getButtonText(), " Default ");

    EXPECT_TRUE (window.key (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_EQ (results, juce::Array<int> { 1 });
    EXPECT_EQ (typed, "abp");
}

TEST_F (EditorDialogs, ClosingTheWindowWhileDialogsFadeDeletesTheHosts)
{
    juce::Array<int> results;
    editor->showConfirmDialog ("A", "a", "OK", "", [&results] (int r) { results.add (r); });
    editor->showPresetNameDialog ("B", "b", "x", [&results] (int r, juce::String) { results.add (r); });
    auto* content = dynamic_cast<TavDialog::ConfirmContent*> (host (0)->getContent());
    clickButton (content->confirmButton);
    // These pointers do not own the hosts; they turn null when the hosts are deleted, which is how
    // the checks below can tell.
    juce::Component::SafePointer<juce::Component> first (host (0)), second (host (1));

    editor.reset();
    EXPECT_EQ (first.getComponent(), nullptr);
    EXPECT_EQ (second.getComponent(), nullptr);
    // The unanswered second dialog must not report a result when the window takes it down.
    EXPECT_EQ (results, juce::Array<int> { 1 });

    editor = makeEditor (*processor);
    EXPECT_EQ (editor->modalHostCount, 0);
    // Delivers whatever messages are still queued after the first window has gone, while the new
    // one is open.
    guitest::dispatchPendingMessages();
}
