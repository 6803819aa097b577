// Input faster than the window's fades and timers: held keys, double clicks,
// clicks into a menu that is still fading in, and a window closed with a
// menu or a dialog open.

#include "EditorTestSupport.h"

#include "ui/PresetCalloutContent.h"

using namespace editortest;

namespace
{
struct EditorRapidInput : WindowTest
{
    std::unique_ptr<guitest::DesktopWindow> window = std::make_unique<guitest::DesktopWindow> (*editor, juce::Point<int> { 40, 40 }, true);

    void TearDown() override
    {
        window.reset();
        editor.reset();
    }

    // Looks up the active set's preset path in the editor's list and returns the first match, or
    // -1 if the list does not hold it.
    int listIndexOfCurrent()
    {
        const auto name = processor->getSlotPresetPath (processor->activeSlot());
        const auto& list = editor->presetList;

        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].name == name)
                return (int) i;

        return -1;
    }

    /** A key held down: the window system's repeats, as fast as the loop turns. */
    void hold (const juce::KeyPress& key, int repeats)
    {
        for (int i = 0; i < repeats; ++i)
        {
            window->key (key);
            // Handles what one repeat posted before the next key arrives.
            guitest::dispatchPendingMessages();
        }
    }
};
} // namespace

TEST_F (EditorRapidInput, HeldShiftRightStepsOncePerRepeat)
{
    editor->loadPresetByName ("Factory/Default");
    const auto start = listIndexOfCurrent();
    const auto n = (int) editor->presetList.size();
    // A start of -1 would make the expected index below meaningless.
    ASSERT_GE (start, 0);

    hold (juce::KeyPress (juce::KeyPress::rightKey, juce::ModifierKeys::shiftModifier, 0), 30);

    // The steps wrap at the end of the list: with 50 presets and a start at 40, 30 steps end at 70
    // % 50 = 20.
    EXPECT_EQ (listIndexOfCurrent(), (start + 30) % n);
    EXPECT_FALSE (editor->presetNameButton.getButtonText().contains ("*"));
    EXPECT_EQ (editor->modalHostCount, 0);
}

TEST_F (EditorRapidInput, HeldAKeepsBothSetsIntact)
{
    processor->prepareToPlay (48000.0, 512);
    processor->releaseResources();
    setReal (*processor, ParamIDs::bassDrive, 21.0f);
    // The first switch goes from set A, which holds 21, to set B, so the next value, 84, belongs
    // to B.
    window->key (juce::KeyPress ('A', 0, 'a'));
    setReal (*processor, ParamIDs::bassDrive, 84.0f);

    // The count must be even, so that the repeats end on the set they began with.
    hold (juce::KeyPress ('A', 0, 'a'), 24);

    // 25 switches in all: set B is active again, with its own value.
    EXPECT_FALSE (processor->isStateA.load());
    auto& drive = parameter (*processor, ParamIDs::bassDrive);
    EXPECT_NEAR (drive.convertFrom0to1 (drive.getValue()), 84.0f, 0.01f);
    EXPECT_TRUE (editor->slotBButton.isSelected());
    EXPECT_FALSE (editor->slotAButton.isSelected());
    // One more switch goes back to A, which shows that its 21 survived the repeats too.
    window->key (juce::KeyPress ('A', 0, 'a'));
    EXPECT_NEAR (drive.convertFrom0to1 (drive.getValue()), 21.0f, 0.01f);
}

TEST_F (EditorRapidInput, HeldPNeverLeavesTwoMenusOrADanglingOne)
{
    // Safe pointers turn null when a box is deleted, so menus that have gone can stay in the list.
    std::vector<juce::Component::SafePointer<juce::CallOutBox>> seen;

    for (int i = 0; i < 40; ++i)
    {
        window->key (juce::KeyPress ('P', 0, 'p'));
        guitest::dispatchPendingMessages();

        // One menu can stay open over several turns, so a box is added only if it differs from the
        // last one recorded.
        if (auto* c = editor->presetMenuCallout.getComponent())
            if (seen.empty() || seen.back().getComponent() != c)
                seen.emplace_back (c);

        int shown = 0;
        for (auto& s : seen)
            shown += s != nullptr && s->isVisible() ? 1 : 0;
        EXPECT_LE (shown, 1);
    }

    // Closes whatever menu the last key press left. After that every recorded box must be deleted,
    // not merely hidden.
    editor->closePresetMenu();
    EXPECT_TRUE (guitest::runMessageLoopUntil ([&seen]
    {
        return std::all_of (seen.begin(), seen.end(), [] (auto& s) { return s == nullptr; });
    }));
}

TEST_F (EditorRapidInput, ADoubleClickOnARowLoadsOnceAndTheSecondClickLandsHarmlessly)
{
    window->click (centreOf (editor->presetNameButton));
    auto* content = presetMenuContent();
    ASSERT_NE (content, nullptr);

    // The first preset row, clicked while the menu still fades in.
    ASSERT_TRUE (juce::Desktop::getInstance().getAnimator().isAnimating (editor->presetMenuCallout.getComponent()));
    const auto row = content->list.getRowPosition (1, true);
    const auto at = editor->getLocalPoint (&content->list, row.getCentre()).toFloat();
    const auto expected = content->visibleRows[1].name;
    const auto bypassBefore = parameter (*processor, ParamIDs::bypassOn).getValue();

    window->doubleClick (at);
    guitest::runMessageLoopUntil ([this] { return editor->presetMenuCallout.getComponent() == nullptr; });

    EXPECT_EQ (processor->getSlotPresetPath (processor->activeSlot()), expected);
    EXPECT_EQ (editor->presetMenuCallout.getComponent(), nullptr);
    EXPECT_EQ (parameter (*processor, ParamIDs::bypassOn).getValue(), bypassBefore);
    EXPECT_EQ (editor->modalHostCount, 0);
}

TEST_F (EditorRapidInput, DoubleClicksOnTheArrowsStepTwice)
{
    editor->loadPresetByName ("Factory/Default");
    const auto start = listIndexOfCurrent();
    const auto n = (int) editor->presetList.size();

    // Unlike the menu row, an arrow takes both clicks of a double click as steps, so the index
    // moves by two.
    window->doubleClick (centreOf (editor->nextPresetButton));
    EXPECT_EQ (listIndexOfCurrent(), (start + 2) % n);
    window->doubleClick (centreOf (editor->prevPresetButton));
    EXPECT_EQ (listIndexOfCurrent(), start);
}

TEST_F (EditorRapidInput, ClosingTheWindowWithAMenuOrADialogOpenRunsNothingLater)
{
    // The editor is passed in when the case runs, because each pass of the loop builds a new one.
    struct Case
    {
        const char* what;
        std::function<void (MorlithAudioProcessorEditor&)> open;
    };

    int results = 0;

    const Case cases[] = {
        { "preset menu", [] (auto& e) { e.showPresetMenu(); } },
        { "state menu", [] (auto& e) { e.showStateMenu (1, e.slotBButton); } },
        { "save dialog", [] (auto& e) { e.promptSavePreset(); } },
        { "overwrite question", [] (auto& e)
          {
              e.showConfirmDialog ("Overwrite Preset", "\"x\" already exists. Overwrite it?", "OVERWRITE", "CANCEL", {});
          } },
        { "dialog with a result", [&results] (auto& e) { e.showConfirmDialog ("T", "M", "OK", {}, [&results] (int) { ++results; }); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        window.reset();
        // On the first pass the fixture's editor is still alive while the new one is built, as the
        // assignment deletes the old one afterwards. Later passes start with none.
        editor = makeEditor (*processor);
        window = std::make_unique<guitest::DesktopWindow> (*editor, juce::Point<int> { 40, 40 }, true);
        c.open (*editor);

        // The dialogs set neither callout pointer. For them this stays null and the first wait
        // below ends at once, so the timed wait is what covers them.
        juce::Component::SafePointer<juce::Component> callout (editor->presetMenuCallout.getComponent());
        if (callout == nullptr)
            callout = editor->stateMenuCallout.getComponent();

        window.reset();
        editor.reset();

        EXPECT_TRUE (guitest::runMessageLoopUntil ([&callout] { return callout == nullptr; }));
        const auto start = juce::Time::getMillisecondCounter();
        // Keeps the loop turning for over 400 ms, so that late timers and callbacks get their
        // chance to run after the editor has gone. The unsigned subtraction stays right if the
        // counter wraps.
        guitest::runMessageLoopUntil ([start] { return juce::Time::getMillisecondCounter() - start > 400; }, 2000);
    }

    EXPECT_EQ (results, 0);
}
