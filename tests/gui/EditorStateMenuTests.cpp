// Sets A and B in the window: switching, the state menu's four rows through
// the window's peer, and the clipboard shared by the windows of one process.

#include "EditorTestSupport.h"

#include "editor/StateClipboard.h"
#include "support/StateTestHelpers.h"
#include "ui/StateMenu.h"

#include <thread>

using namespace editortest;

namespace
{
// Finds the middle of c in the editor's coordinates, however deeply c is nested, because the
// simulated mouse takes its positions in that space.
juce::Point<float> centreIn (juce::Component& editor, juce::Component& c)
{
    return editor.getLocalPoint (&c, c.getLocalBounds().getCentre()).toFloat();
}

// The callout holds its content as a direct child, so the menu is found there by its type. The
// result is null when no callout is open. The pointer lasts only as long as the callout, so tests
// fetch it again after each opening.
TavStateMenu* openMenuOf (MorlithAudioProcessorEditor& editor)
{
    if (auto* callout = editor.stateMenuCallout.getComponent())
        for (auto* child : callout->getChildren())
            if (auto* menu = dynamic_cast<TavStateMenu*> (child))
                return menu;

    return nullptr;
}

// getValue() gives the normalised 0 to 1 value; converting it back lets a test compare with the
// same units it passed to setReal().
float realValue (MorlithAudioProcessor& p, const char* id)
{
    auto& parameter = editortest::parameter (p, id);
    return parameter.convertFrom0to1 (parameter.getValue());
}

/** Makes the active set differ from its baseline, as a knob turn does, and
    waits until the processor has marked it changed. */
void turnAKnobAndWaitForTheMarker (MorlithAudioProcessor& p, const char* id, float value)
{
    // Right after a load the processor ignores changes for a moment.
    ASSERT_TRUE (guitest::runMessageLoopUntil ([&p] { return ! p.isDirtyTrackingSuppressed(); }));
    // A change made before the wait above has ended would be ignored, and the wait below would
    // then time out. A failed ASSERT leaves only this helper, so the calling test still runs on.
    setReal (p, id, value);
    ASSERT_TRUE (guitest::runMessageLoopUntil ([&p] { return p.slotDirty[(size_t) p.activeSlot()].load(); }));
}

// A processor, its editor and the desktop window that shows it. Each member is built from the one
// declared before it, so the order of the declarations matters.
struct Window
{
    std::unique_ptr<MorlithAudioProcessor> processor = makeProcessor();
    std::unique_ptr<MorlithAudioProcessorEditor> editor = makeEditor (*processor);
    std::unique_ptr<guitest::DesktopWindow> desktop;

    explicit Window (juce::Point<int> at = { 40, 40 })
        : desktop (std::make_unique<guitest::DesktopWindow> (*editor, at, true))
    {
    }

    ~Window()
    {
        // Taken down from the outside in: the desktop window refers to the editor, and the editor
        // to the processor, which goes last as a remaining member.
        desktop.reset();
        editor.reset();
    }

    juce::Point<float> centreOf (juce::Component& c) { return centreIn (*editor, c); }

    // Takes 0 for set A and any other number for set B. Returns null if the click opened no menu,
    // so callers assert the result before they use a row.
    TavStateMenu* rightClickSet (int set)
    {
        desktop->grabFocus();
        desktop->click (centreOf (set == 0 ? (juce::Component&) editor->slotAButton : editor->slotBButton), {},
                        juce::ModifierKeys::rightButtonModifier);
        return openMenuOf (*editor);
    }

    // The row is hit by position through the peer, as a user would do it. A row may close its
    // menu, so neither the row nor the menu should be used after this call.
    void clickRow (BarButton& row)
    {
        desktop->click (centreOf (row));
    }
};
} // namespace

// Set A gets a preset and a changed knob, then the test goes to B, back to A and to B again,
// checking that value, name and marker stay with their set.
TEST (EditorSets, SwitchingKeepsEachSetsValuesNameAndMarker)
{
    Window w;
    auto& p = *w.processor;
    auto& e = *w.editor;

    // The first prepare gives set B its own copy of the values.
    p.prepareToPlay (48000.0, 512);
    p.releaseResources();
    e.loadPresetByName ("Factory/808 Transition");
    turnAKnobAndWaitForTheMarker (p, ParamIDs::bassDrive, 61.0f);
    ASSERT_TRUE (guitest::runMessageLoopUntil ([&e] { return e.presetNameButton.getButtonText().endsWith (" * "); }));
    // Read only after the star has appeared. Text taken earlier could lack the marker, and the
    // comparison after the return to A would then fail.
    const auto shownA = e.presetNameButton.getButtonText();

    // To B with the button: B keeps its own name and shows no marker.
    w.desktop->click (w.centreOf (e.slotBButton));
    EXPECT_FALSE (p.isStateA.load());
    EXPECT_TRUE (e.slotBButton.isSelected());
    EXPECT_FALSE (e.slotAButton.isSelected());
    EXPECT_FALSE (p.slotDirty[1].load());
    EXPECT_EQ (e.presetNameButton.getButtonText(), " Default ");
    // Kept for the last check of the test. That it differs from 61 shows that A's knob turn did
    // not reach B.
    const auto driveOfB = realValue (p, ParamIDs::bassDrive);
    EXPECT_NE (driveOfB, 61.0f);

    // Back to A with the key: A's value, name and marker are back.
    EXPECT_TRUE (w.desktop->key (juce::KeyPress ('A', 0, 'a')));
    EXPECT_TRUE (p.isStateA.load());
    EXPECT_NEAR (realValue (p, ParamIDs::bassDrive), 61.0f, 0.01f);
    EXPECT_EQ (e.presetNameButton.getButtonText(), shownA);

    // Wait past the switch's echo window and the processor's own: the
    // switch itself never marks a set changed.
    const auto start = juce::Time::getMillisecondCounter();
    // Both waits count from the same start: this one ends after 400 ms, the next after 800 ms,
    // which leaves about 400 ms after the key press between them. The 2000 only caps each wait.
    guitest::runMessageLoopUntil ([start] { return juce::Time::getMillisecondCounter() - start > 400; }, 2000);
    // The key toggles between the sets. Pressed while A is active, the same key that led back to A
    // now leads to B.
    EXPECT_TRUE (w.desktop->key (juce::KeyPress ('A', 0, 'a')));
    guitest::runMessageLoopUntil ([start] { return juce::Time::getMillisecondCounter() - start > 800; }, 2000);
    EXPECT_FALSE (p.isStateA.load());
    EXPECT_FALSE (p.slotDirty[1].load());
    EXPECT_FALSE (e.presetNameButton.getButtonText().contains ("*"));
    // An exact comparison works here because both numbers come from the same conversion; an
    // unchanged normalised value gives the same float.
    EXPECT_EQ (realValue (p, ParamIDs::bassDrive), driveOfB);
}

TEST (EditorStateMenu, InAFreshProcessPasteIsDisabledAndDoesNothing)
{
    {
        // The clipboard belongs to the whole process, so an earlier test may have filled it. The
        // braces hold the lock just for this look, and a skip releases it too.
        auto& clipboard = StateClipboard::get();
        const juce::ScopedLock lock (clipboard.lock);
        if (! clipboard.block.isEmpty())
            GTEST_SKIP() << "needs a process of its own (ctest runs each case alone)";
    }

    Window w;
    auto* menu = w.rightClickSet (1);
    ASSERT_NE (menu, nullptr);
    EXPECT_EQ (menu->titleButton.getButtonText(), "Copy B to A");
    EXPECT_FALSE (menu->pasteButton.isEnabled());
    // Calling the paste directly, past the disabled row, shows that the editor itself also refuses
    // an empty clipboard.
    EXPECT_FALSE (w.editor->pasteSetFromClipboard (1));

    const auto before = w.processor->getSlotPresetPath (1);
    w.clickRow (menu->pasteButton);
    EXPECT_EQ (w.processor->getSlotPresetPath (1), before);
}

TEST (EditorStateMenu, ADamagedCopiedBlockIsNeitherOfferedNorPasted)
{
    Window w;
    auto& clipboard = StateClipboard::get();
    juce::MemoryBlock copied;
    juce::String copiedName;

    {
        const juce::ScopedLock lock (clipboard.lock);
        copied = juce::MemoryBlock (clipboard.block);
        copiedName = clipboard.presetName;
    }

    // An overlong ampersand ("\xc0\xa6" to the framework is "&") before a
    // character reference: the parser would read past a buffer on the first
    // and find a PARAM in the name of a reference in the second.
    const juce::MemoryBlock damaged[] {
        statetest::rawBlob (std::string ("<morlithParams>\xc0\xa6<PARAM>&#x0;")),
        statetest::rawBlob (
            std::string ("<morlithParams>\xe0\x80\xa6<PARAM id=\"kem\" value=\"1\"/>;</morlithParams>")),
    };

    const auto setClipboard = [&clipboard] (const juce::MemoryBlock& block, const juce::String& name)
    {
        const juce::ScopedLock lock (clipboard.lock);
        clipboard.block = juce::MemoryBlock (block);
        clipboard.presetName = name;
    };

    const auto blockOfB = juce::MemoryBlock (w.processor->slotBlocks[1]);
    const auto nameOfB = w.processor->getSlotPresetPath (1);

    for (const auto& block : damaged)
    {
        setClipboard (block, "User/Pasted");
        EXPECT_FALSE (w.editor->pasteSetFromClipboard (1));
        EXPECT_TRUE (statetest::sameBytes (w.processor->slotBlocks[1], blockOfB));
        EXPECT_EQ (w.processor->getSlotPresetPath (1), nameOfB);
    }

    auto* menu = w.rightClickSet (1);
    EXPECT_TRUE (menu != nullptr && ! menu->pasteButton.isEnabled());

    setClipboard (copied, copiedName);
}

// Two processors live in one process here, so the copied block can reach the second window only
// through the shared clipboard.
TEST (EditorStateMenu, CopyInOneWindowPasteIntoSetBOfAnother)
{
    Window first ({ 20, 20 });
    Window second ({ 60, 600 });
    auto& p1 = *first.processor;
    auto& p2 = *second.processor;

    first.editor->loadPresetByName ("Factory/808 Transition");
    // The knob turn marks set A as changed, so the paste has to carry the marker as well as the
    // preset's name and values.
    turnAKnobAndWaitForTheMarker (p1, ParamIDs::mainDriveFrequency, 1234.0f);

    auto* menu1 = first.rightClickSet (0);
    ASSERT_NE (menu1, nullptr);
    EXPECT_EQ (menu1->titleButton.getButtonText(), "Copy A to B");
    first.clickRow (menu1->copyButton);

    // "Copy state" flashes the copied set twice and closes the menu.
    EXPECT_EQ (first.editor->buttonFlashOverlay.getBounds(), first.editor->slotAButton.getBounds());
    EXPECT_EQ (first.editor->buttonFlashOverlay.repeats, 2);
    EXPECT_EQ (first.editor->stateMenuCallout.getComponent(), nullptr);

    auto* menu2 = second.rightClickSet (1);
    ASSERT_NE (menu2, nullptr);
    EXPECT_TRUE (menu2->pasteButton.isEnabled());
    second.clickRow (menu2->pasteButton);

    // The paste brings the preset path, the changed marker and a baseline into B while A stays
    // active.
    EXPECT_EQ (p2.getSlotPresetPath (1), "Factory/808 Transition");
    EXPECT_TRUE (p2.slotDirty[1].load());
    EXPECT_TRUE (p2.slotHasBaseline[1].load());
    EXPECT_FLOAT_EQ (second.editor->buttonFlashOverlay.targetAlpha, 0.35f);
    EXPECT_EQ (second.editor->buttonFlashOverlay.getBounds(), second.editor->slotBButton.getBounds());

    // Set B of the second now holds the first's active set.
    EXPECT_TRUE (p2.isStateA.load());
    // The parameters show the active set only, so B must be switched in before its values can be
    // compared with those of the first window.
    second.desktop->click (second.centreOf (second.editor->slotBButton));
    ASSERT_FALSE (p2.isStateA.load());

    for (const auto* id : ParamIDs::trackedOrder)
    {
        SCOPED_TRACE (id);
        EXPECT_EQ (parameter (p2, id).getValue(), parameter (p1, id).getValue());
    }

    // The label drops the folder from "Factory/808 Transition", pads the name with spaces and adds
    // the star because the pasted set counts as changed.
    EXPECT_EQ (second.editor->presetNameButton.getButtonText(), " 808 Transition * ");
}

TEST (EditorStateMenu, PasteIntoTheActiveSetKeepsTheLiveBypass)
{
    Window w;
    auto& p = *w.processor;
    setReal (p, ParamIDs::bassDrive, 33.0f);
    // Bypass is 0 when the set is copied and 1 when it is pasted. A final value above 0.5
    // therefore comes from the live state, while the drive goes from 90 back to the copied 33.
    parameter (p, ParamIDs::bypassOn).setValueNotifyingHost (0.0f);

    auto* menu = w.rightClickSet (0);
    ASSERT_NE (menu, nullptr);
    w.clickRow (menu->copyButton);

    setReal (p, ParamIDs::bassDrive, 90.0f);
    parameter (p, ParamIDs::bypassOn).setValueNotifyingHost (1.0f);

    ASSERT_TRUE (w.editor->pasteSetFromClipboard (0));
    EXPECT_NEAR (realValue (p, ParamIDs::bassDrive), 33.0f, 0.01f);
    EXPECT_GT (parameter (p, ParamIDs::bypassOn).getValue(), 0.5f);
}

TEST (EditorStateMenu, TitleRowCopiesOntoTheOtherSetAndResetRestoresDefaults)
{
    Window w;
    auto& p = *w.processor;
    auto& e = *w.editor;
    setReal (p, ParamIDs::bassDrive, 44.0f);

    auto* menu = w.rightClickSet (0);
    ASSERT_NE (menu, nullptr);
    w.clickRow (menu->titleButton);
    // The title row flashes the set that received the copy, here B, whereas "Copy state" flashes
    // the set it was taken from.
    EXPECT_EQ (e.buttonFlashOverlay.getBounds(), e.slotBButton.getBounds());
    EXPECT_EQ (e.buttonFlashOverlay.repeats, 2);

    // "Reset to default" on A: the defaults, "Factory/Default", one flash at 0.3.
    guitest::runMessageLoopUntil ([&e] { return e.stateMenuCallout.getComponent() == nullptr; });
    // The first menu has closed by now, so its pointer is replaced before another row is clicked.
    menu = w.rightClickSet (0);
    ASSERT_NE (menu, nullptr);
    w.clickRow (menu->resetButton);

    auto& drive = parameter (p, ParamIDs::bassDrive);
    EXPECT_FLOAT_EQ (drive.getValue(), drive.getDefaultValue());
    EXPECT_EQ (p.getSlotPresetPath (0), "Factory/Default");
    EXPECT_FALSE (p.slotDirty[0].load());
    EXPECT_EQ (e.presetNameButton.getButtonText(), " Default ");
    EXPECT_EQ (e.buttonFlashOverlay.getBounds(), e.slotAButton.getBounds());
    EXPECT_FLOAT_EQ (e.buttonFlashOverlay.targetAlpha, 0.3f);
    EXPECT_EQ (e.buttonFlashOverlay.repeats, 1);

    // B kept the copy.
    w.desktop->click (w.centreOf (e.slotBButton));
    // A was reset after the copy, so finding 44 here shows that the two sets do not share their
    // values.
    EXPECT_NEAR (realValue (p, ParamIDs::bassDrive), 44.0f, 0.01f);
}

TEST (EditorStateMenu, OpeningItClosesThePresetMenuAndANewOneReplacesTheOld)
{
    Window w;
    auto& e = *w.editor;

    e.showPresetMenu();
    ASSERT_NE (e.presetMenuCallout.getComponent(), nullptr);
    ASSERT_NE (w.rightClickSet (0), nullptr);
    EXPECT_EQ (e.presetMenuCallout.getComponent(), nullptr);

    // The editor's own pointer moves on to the next callout, so a separate safe pointer is needed
    // to watch the first one being deleted.
    juce::Component::SafePointer<juce::CallOutBox> firstMenu (e.stateMenuCallout.getComponent());
    ASSERT_NE (w.rightClickSet (1), nullptr);
    EXPECT_NE (e.stateMenuCallout.getComponent(), firstMenu.getComponent());
    // The editor points to the new box straight away, but the old one may need the message loop to
    // run before it is gone.
    EXPECT_TRUE (guitest::runMessageLoopUntil ([&firstMenu] { return firstMenu == nullptr; }));
}

TEST (EditorStateMenu, ClosingFromAnotherThreadPostsToTheMessageThread)
{
    Window w;
    auto& e = *w.editor;
    ASSERT_NE (w.rightClickSet (0), nullptr);

    std::thread other ([&e] { e.closeStateMenu(); });
    // The test blocks here without running the message loop, so a posted close cannot have run yet
    // and the callout must still be there on the next line.
    other.join();
    EXPECT_NE (e.stateMenuCallout.getComponent(), nullptr);
    EXPECT_TRUE (guitest::runMessageLoopUntil ([&e] { return e.stateMenuCallout.getComponent() == nullptr; }));
}

TEST (EditorStateMenu, ClosingTheWindowWhileTheMenuFadesDismissesItAtOnce)
{
    for (const bool fading : { false, true })
    {
        SCOPED_TRACE (fading ? "fading" : "open");
        auto w = std::make_unique<Window>();
        ASSERT_NE (w->rightClickSet (0), nullptr);
        // This pointer does not belong to the window, so it can still be asked about the callout
        // after the window has been destroyed.
        juce::Component::SafePointer<juce::CallOutBox> callout (w->editor->stateMenuCallout.getComponent());

        if (fading)
            w->editor->closeStateMenu();

        // No message loop runs between the start of the fade and this line, so in the second pass
        // the window goes while the closing is still under way.
        w.reset();
        ASSERT_TRUE (guitest::runMessageLoopUntil ([&callout] { return callout == nullptr; }));

        // Nothing that was pending for the menu or the window runs afterwards.
        const auto start = juce::Time::getMillisecondCounter();
        guitest::runMessageLoopUntil ([start] { return juce::Time::getMillisecondCounter() - start > 400; }, 2000);
    }
}
