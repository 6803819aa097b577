// The window's preset load and the "<" / ">" steps: bypass stays where it is,
// the name and the changed marker, failures that change nothing, the white
// flash beneath an open dialog, and where a step lands.

#include "PresetFlowTestSupport.h"

#include "tests/support/FoundPresets.h"

using namespace presetflow;

namespace
{
using EditorPresetLoad = Fixture;
using EditorPresetStep = Fixture;

// Loads presets by name and by stepping, then checks what changed and what had to stay. Both
// suites use the same fixture, which writes preset files, reads parameters and captures the state
// as one comparable value. The tests usually set the input gain to a value the file does not hold,
// so the gain afterwards proves whether the file was read. Failed loads are compared before and
// after, and must leave only an information card behind.
const juce::String notLoadedTitle ("Preset not loaded");
const juce::String notLoadedMessage ("We couldn't load this preset. Please try again.");
} // namespace

TEST_F (EditorPresetLoad, NeverMovesBypassWhateverTheFileStores)
{
    // Bypass as a host may leave it (values between the two ends included),
    // and a file that stores the other state.
    struct Case { float live; const char* stored; };
    // Each file stores the state opposite to the live one. The values 0.7 and 0.3 would also show
    // a load that rounds bypass to on or off.
    const Case cases[] { { 1.0f, "0" }, { 0.0f, "1" }, { 0.7f, "0" }, { 0.3f, "1" } };

    auto& bypass = parameter (*processor, ParamIDs::bypassOn);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.live) + " live, file " + c.stored);
        write ("User/Other Bypass.tav", presetText ({ { ParamIDs::bypassOn, c.stored }, { ParamIDs::inputGain, "-6" } }));
        setReal (*processor, ParamIDs::inputGain, 4.0f);
        bypass.setValueNotifyingHost (c.live);

        // Made after bypass has been set, so it records only what the load does.
        GestureRecorder seen (bypass);
        editor->loadPresetByName ("User/Other Bypass");

        EXPECT_EQ (activeSlot().name, "User/Other Bypass");
        EXPECT_NEAR (real (ParamIDs::inputGain), -6.0f, 0.01f); // the file was loaded
        // An exact comparison: even 0.7 has to come back unchanged.
        EXPECT_EQ (bypass.getValue(), c.live);
        // Moving bypass and then putting it back would pass the value check but leave events here.
        EXPECT_TRUE (seen.events.isEmpty()) << seen.events.joinIntoString (", ").toStdString();
        EXPECT_EQ (editor->modalHostCount, 0);
    }
}

TEST_F (EditorPresetLoad, ABlankNameLoadsTheListsDefault)
{
    editor->loadPresetByName ("Factory/Default");
    // Serves as the reference that each blank name is measured against.
    const auto defaults = capture().live;

    for (const char* blank : { "", "   ", " \t " })
    {
        SCOPED_TRACE ("'" + juce::String (blank) + "'");
        editor->loadPresetByName ("Factory/808 Transition");
        ASSERT_EQ (activeSlot().name, "Factory/808 Transition");
        // Makes sure that the other preset really differs, or the later comparison with the
        // defaults would prove nothing.
        ASSERT_NE (capture().live, defaults);

        editor->loadPresetByName (blank);
        EXPECT_EQ (activeSlot().name, "Factory/Default");
        EXPECT_EQ (processor->getSlotPresetPath (active()), "Factory/Default");
        EXPECT_EQ (capture().live, defaults);
        EXPECT_EQ (shown(), " Default ");
    }
}

TEST_F (EditorPresetLoad, TheNameShowsWithoutMarkerUntilAKnobTurns)
{
    // A changed set first, so that the load has a marker to clear.
    ASSERT_TRUE (turnKnobAndWaitForMarker());
    ASSERT_EQ (shown(), " Default * ");

    editor->loadPresetByName ("Factory/Default");
    EXPECT_EQ (shown(), " Default ");
    EXPECT_FALSE (activeSlot().changed.load());
    // Tracking has to remain on after the load, or the next knob turn would bring no marker.
    EXPECT_TRUE (activeSlot().tracking.load());

    ASSERT_TRUE (turnKnobAndWaitForMarker());
    EXPECT_EQ (shown(), " Default * ");
}

TEST_F (EditorPresetLoad, ShowsTheShortNameOrTheWholeNameOfALoosePreset)
{
    struct Case { const char* file; const char* name; const char* shown; };
    // The last two rows read the same file. Asked for with its ending, the preset loads too, but
    // the slot keeps and shows the name exactly as given.
    const Case cases[] {
        { "Factory/808 Transition.tav", "Factory/808 Transition", " 808 Transition " },
        { "User/Live/Pad.tav", "User/Live/Pad", " Pad " },
        { "Loose Thing.tav", "Loose Thing", " Loose Thing " },
        { "Loose Thing.tav", "Loose Thing.tav", " Loose Thing.tav " },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The factory preset already exists on disk and must not be overwritten; the last row
        // reuses the file written by the one before.
        if (! file (c.file).existsAsFile())
            write (c.file, presetText ({ { ParamIDs::inputGain, "2" } }));

        editor->loadPresetByName (c.name);
        EXPECT_EQ (editor->modalHostCount, 0);
        EXPECT_EQ (activeSlot().name, c.name);
        EXPECT_EQ (shown(), c.shown);
    }
}

TEST_F (EditorPresetLoad, AFailedLoadSaysSoOnceAndChangesNothing)
{
    struct Case
    {
        const char* what;
        std::function<juce::String (Fixture&)> prepare; // returns the name to load
    };

    // Writes a good file, has the editor list it and only then spoils it, so the load starts from
    // a list entry that no longer holds.
    const auto listedThen = [] (std::function<void (const juce::File&)> spoil)
    {
        // The inner function takes spoil by value because it runs later, when listedThen's own
        // argument is gone.
        return [spoil] (Fixture& f) -> juce::String
        {
            f.write ("User/Listed.tav", presetText ({ { ParamIDs::inputGain, "-9" } }));
            f.editor->rebuildPresetList();
            EXPECT_TRUE (f.listedNames().contains ("User/Listed"));
            spoil (f.file ("User/Listed.tav"));
            return "User/Listed";
        };
    };

    const Case cases[] {
        { "a missing file", [] (Fixture&) -> juce::String { return "User/Nowhere"; } },
        { "a name leading out of the folder", [] (Fixture&) -> juce::String { return "../Outside"; } },
        { "a truncated file",
          [] (Fixture& f) -> juce::String
          {
              // The text stops inside an attribute, so it cannot be parsed as XML.
              f.write ("User/Cut.tav", "<morlithParams><PARAM id=\"inputGain\" val");
              return "User/Cut";
          } },
        { "a value that is not a number",
          [] (Fixture& f) -> juce::String
          {
              // The decimal comma must make the whole load fail rather than be read as 1.
              f.write ("User/Comma.tav", presetText ({ { ParamIDs::inputGain, "1,5" } }));
              return "User/Comma";
          } },
        { "a folder in the file's place",
          [] (Fixture& f) -> juce::String
          {
              // Something exists at the expected path, but it is a directory, so a check for mere
              // existence would not be enough.
              f.file ("User/Folder.tav").createDirectory();
              return "User/Folder";
          } },
        { "a listed preset deleted before it is picked", listedThen ([] (const juce::File& x) { x.deleteFile(); }) },
        { "a listed preset damaged before it is picked",
          listedThen ([] (const juce::File& x) { x.replaceWithText ("not a preset"); }) },
    };

    // Starts from a loaded and then edited preset, so a failed load has a name, a value and a
    // marker it could wrongly lose.
    editor->loadPresetByName ("Factory/808 Transition");
    ASSERT_TRUE (turnKnobAndWaitForMarker());
    ASSERT_EQ (shown(), " 808 Transition * ");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto name = c.prepare (*this);
        // Taken after prepare, which may rebuild the editor's list, so the comparison covers the
        // load alone.
        const auto before = capture();

        editor->loadPresetByName (name);

        ASSERT_EQ (editor->modalHostCount, 1);
        expectInformationCard (notLoadedTitle, notLoadedMessage);
        EXPECT_TRUE (capture() == before);
        EXPECT_EQ (shown(), " 808 Transition * ");

        // Each card is closed and faded out before the next case, so a count of 1 there means one
        // new card.
        top<TavDialog::ConfirmContent>()->confirmButton.triggerClick();
        guitest::dispatchPendingMessages();
        finishFades();
        EXPECT_EQ (editor->modalHostCount, 0);
        EXPECT_TRUE (capture() == before);
    }
}

TEST_F (EditorPresetLoad, DeepCraftedFilesPickedFromTheMenuAreRefusedAndChangeNothing)
{
    // Files passed around as presets, whose damaged tags hide thousands of
    // levels of nesting: each would take the window down with the parser's
    // recursion, the largest even in a release build.
    onlyThesePresets ({ { "Factory/Default.tav", "0" }, { "User/Kept.tav", "-3" } });
    std::vector<juce::String> crafted;

    for (const auto& found : FoundPresets::deep())
    {
        juce::MemoryBlock bytes;
        ASSERT_TRUE (found.loadFileAsData (bytes));
        const auto name = "User/" + found.getFileNameWithoutExtension();
        ASSERT_TRUE (file (name + ".tav").replaceWithData (bytes.getData(), bytes.getSize()));
        crafted.push_back (name);

        if (crafted.size() == 1)
        {
            const auto grown = FoundPresets::grownTo (bytes);
            ASSERT_TRUE (file ("User/Deep.tav").replaceWithData (grown.getData(), grown.getSize()));
            crafted.push_back ("User/Deep");
        }
    }

    ASSERT_EQ (crafted.size(), 5u);
    editor->rebuildPresetList();
    showOnDesktop();
    editor->loadPresetByName ("User/Kept");
    ASSERT_TRUE (turnKnobAndWaitForMarker());
    ASSERT_EQ (shown(), " Kept * ");

    const auto before = capture();
    const auto filesBefore = listing();

    for (const auto& name : crafted)
    {
        SCOPED_TRACE (name);
        window->click (centreOf (editor->presetNameButton));

        auto* menu = presetMenuContent();
        ASSERT_NE (menu, nullptr);
        const auto& rows = menu->getVisibleRows();
        const auto row = std::find_if (rows.begin(), rows.end(), [&] (const PresetEntry& r) { return r.name == name; });
        ASSERT_NE (row, rows.end());

        const auto area = menu->list.getRowPosition ((int) std::distance (rows.begin(), row), true);
        window->click (editor->getLocalPoint (&menu->list, area.getCentre()).toFloat());

        ASSERT_EQ (editor->modalHostCount, 1);
        expectInformationCard (notLoadedTitle, notLoadedMessage);
        EXPECT_TRUE (capture() == before);

        acknowledge();
        EXPECT_EQ (editor->modalHostCount, 0);
        EXPECT_TRUE (capture() == before);
        EXPECT_TRUE (compare (filesBefore, listing()).none());
    }
}

TEST_F (EditorPresetLoad, AnOpenDialogStaysAboveTheFlashAndKeepsItsCaret)
{
    // The text field can only hold keyboard focus in a window that is on the desktop.
    showOnDesktop();
    auto* content = openNameDialog();
    ASSERT_NE (content, nullptr);
    type ("Ab");
    ASSERT_EQ (content->textField.getText(), "Ab");

    editor->loadPresetByName ("Factory/808 Transition");
    ASSERT_EQ (activeSlot().name, "Factory/808 Transition");

    const auto& children = editor->getChildren();
    auto* dialogHost = editor->topmostModalHost.getComponent();
    EXPECT_TRUE (editor->presetFlashOverlay.isVisible());
    EXPECT_EQ (children.getLast(), dialogHost);
    // Children with a higher index are drawn later, so the flash runs beneath the dialog instead
    // of waiting for it to close.
    EXPECT_LT (children.indexOf (&editor->presetFlashOverlay), children.indexOf (dialogHost));
    EXPECT_TRUE (content->textField.hasKeyboardFocus (true));

    // The next key still goes into the field, after the caret.
    type ("c");
    EXPECT_EQ (content->textField.getText(), "Abc");
}

//==============================================================================
TEST_F (EditorPresetStep, WrapsAndCountsFromTheFirstForAnUnknownName)
{
    using Files = std::vector<std::pair<juce::String, const char*>>;
    // The files are given out of order; the list sorts them as 808 Transition, Default, Zed. Every
    // gain is different, so the value alone tells which file was loaded.
    const Files three { { "Factory/Default.tav", "-2" }, { "Factory/808 Transition.tav", "-1" }, { "User/Zed.tav", "-3" } };
    const Files one { { "User/Only.tav", "-4" } };

    struct Case { const Files* files; const char* current; int direction; const char* expected; float gain; };
    // Stepping wraps at both ends: from Zed at index 2, one step forward lands on index 0. An
    // unknown or empty name counts as index 0, so forward gives Default at 1 and back gives Zed at
    // 2. With a single preset, each step loads that one again.
    const Case cases[] {
        { &three, "Factory/808 Transition", +1, "Factory/Default", -2.0f },
        { &three, "Factory/Default", +1, "User/Zed", -3.0f },
        { &three, "User/Zed", +1, "Factory/808 Transition", -1.0f },
        { &three, "Factory/808 Transition", -1, "User/Zed", -3.0f },
        { &three, "factory/default", +1, "User/Zed", -3.0f },
        { &three, "  USER/ZED ", -1, "Factory/Default", -2.0f },
        { &three, "User/Unknown", +1, "Factory/Default", -2.0f },
        { &three, "User/Unknown", -1, "User/Zed", -3.0f },
        { &three, "", +1, "Factory/Default", -2.0f },
        { &one, "User/Only", +1, "User/Only", -4.0f },
        { &one, "User/Only", -1, "User/Only", -4.0f },
        { &one, "User/Unknown", +1, "User/Only", -4.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.current) + (c.direction > 0 ? " >" : " <"));
        onlyThesePresets (*c.files);
        // Only the name is set and nothing is loaded. The gain of 10 matches no file, so even a
        // step that lands on the same name shows whether the preset was read again.
        activeSlot().name = c.current;
        setReal (*processor, ParamIDs::inputGain, 10.0f);

        editor->stepPreset (c.direction);

        EXPECT_EQ (activeSlot().name, c.expected);
        EXPECT_NEAR (real (ParamIDs::inputGain), c.gain, 0.01f);
        EXPECT_EQ (editor->modalHostCount, 0);
    }
}

TEST_F (EditorPresetStep, AnEmptyFolderStepsNowhere)
{
    onlyThesePresets ({});
    // The slot names a preset that is no longer in the folder, and with an empty list there is
    // nowhere to step to.
    activeSlot().name = "Factory/Default";
    setReal (*processor, ParamIDs::inputGain, 10.0f);
    const auto before = capture();

    editor->stepPreset (+1);
    editor->stepPreset (-1);
    // Neither direction may load anything, and unlike a failed load by name, no card appears.
    EXPECT_TRUE (capture() == before);
    EXPECT_EQ (editor->modalHostCount, 0);
}
