// The window's preset list on real folders, and the name helpers.

#include "EditorTestSupport.h"

#include "state/FactoryPresets.h"
#include "state/PresetStore.h"

#include <unistd.h>

using namespace editortest;

namespace
{
// Lists presets from real temporary folders and checks the names the editor arrives at, then tests
// the name helpers and the preset name display. The folder tests write files, lend the editor a
// PresetStore over the folder, rebuild the list and read back its names. The store is taken away
// again before it goes out of scope. The helper tests run through tables of names, and the display
// tests write slot data straight into the editor's snapshot without loading a preset.
struct EditorPresetList : ::testing::Test
{
    // The holder only supplies an unused path, from which root is set, so it has to be declared
    // first. SetUp() makes the folder itself.
    juce::TemporaryFile rootHolder { "presetlist" };
    juce::File root = rootHolder.getFile();
    std::unique_ptr<MorlithAudioProcessor> processor = makeProcessor();
    std::unique_ptr<MorlithAudioProcessorEditor> editor = makeEditor (*processor);

    void SetUp() override { ASSERT_TRUE (root.createDirectory()); }
    // The folder has to be emptied recursively here, since deleting a folder as if it were a plain
    // file fails while anything is in it.
    void TearDown() override { root.deleteRecursively(); }

    // The path is relative to root and may name folders that do not exist yet. The content is no
    // real preset, which is enough because listing goes by file name. A failed ASSERT leaves only
    // this helper, not the test that called it.
    void touch (const juce::String& relative)
    {
        auto f = root.getChildFile (relative);
        ASSERT_TRUE (f.getParentDirectory().createDirectory());
        ASSERT_TRUE (f.replaceWithText ("<x/>"));
    }

    /** The names the window lists from this store. */
    juce::StringArray namesListedBy (PresetStore& store)
    {
        // The store belongs to the caller, so the pointer is cleared after the rebuild and the
        // editor never holds on to a store that has gone.
        editor->presetStore = &store;
        editor->rebuildPresetList();
        editor->presetStore = nullptr;
        juce::StringArray names;
        for (const auto& item : editor->presetList)
            names.add (item.name);
        return names;
    }

    /** Scans the folder through a store of its own. The store installs the
        factory presets when it is made, so the folder is emptied after that
        and given only the files named (and removed when asked). */
    juce::StringArray scan (const juce::File& folder, std::initializer_list<const char*> files = {},
                            bool removeFolder = false)
    {
        PresetStore store (processor->parameters, folder);

        // Skips the clean-up when the path is a plain file. Links found inside are removed
        // themselves, without following them to their targets.
        if (folder.isDirectory())
            for (const auto& child : folder.findChildFiles (juce::File::findFilesAndDirectories, false))
                child.deleteRecursively (false);

        // touch() writes beneath root whatever folder was passed, so a file list only makes sense
        // when folder is root.
        for (auto* f : files)
            touch (juce::String (juce::CharPointer_UTF8 (f)));

        // Removing the folder after the store is made lets the rebuild meet a folder that has
        // vanished.
        if (removeFolder)
            folder.deleteRecursively();

        editor->presetStore = &store;
        editor->rebuildPresetList();
        editor->presetStore = nullptr;
        juce::StringArray names;
        for (const auto& item : editor->presetList)
        {
            EXPECT_EQ (item.label, item.name);
            names.add (item.name);
        }
        return names;
    }
};
} // namespace

TEST_F (EditorPresetList, NaturalOrderAcrossFolders)
{
    // Whole paths are sorted together, so "Loose" falls between the Factory and User entries.
    // Digits compare as numbers, which puts "Preset 2" before "Preset 10"; plain text order would
    // swap them.
    EXPECT_EQ (scan (root, { "Factory/Default.tav", "Factory/808 Transition.tav", "User/Zed.tav", "User/Preset 10.tav",
                             "User/Preset 2.tav", "Loose.tav" }),
               juce::StringArray ({ "Factory/808 Transition", "Factory/Default", "Loose",
                                                 "User/Preset 2", "User/Preset 10", "User/Zed" }));
    EXPECT_TRUE (editor->presetListBuilt);
    EXPECT_EQ (defaultPresetName (editor->presetList), "Factory/Default");
}

TEST_F (EditorPresetList, EndingsAndOddNames)
{
    const auto names = scan (root, { "User/Bright.TAV", "User/a.tav.tav", "User/not a preset.txt", "User/.hidden.tav",
                                     "User/Caf\xc3\xa9 \xe2\x99\xab.tav", "User/back\\slash.tav",
                                     "Deep/1/2/3/4/5/6/7/8/9/10/Bottom.tav" });
    // The upper-case ending is accepted but stays in the name, while the lower-case one is cut
    // off.
    EXPECT_TRUE (names.contains ("User/Bright.TAV"));
    // Only one ending is removed from "a.tav.tav".
    EXPECT_TRUE (names.contains ("User/a.tav"));
    EXPECT_TRUE (names.contains ("User/.hidden"));
    EXPECT_TRUE (names.contains (juce::String (juce::CharPointer_UTF8 ("User/Caf\xc3\xa9 \xe2\x99\xab"))));
    // A backslash inside a file name turns into a slash, so the listed name looks like a
    // subfolder.
    EXPECT_TRUE (names.contains ("User/back/slash"));
    EXPECT_TRUE (names.contains ("Deep/1/2/3/4/5/6/7/8/9/10/Bottom"));
    EXPECT_FALSE (names.contains ("User/not a preset.txt"));
    // Seven files were written and the .txt file is left out, which makes six.
    EXPECT_EQ (names.size(), 6);
}

TEST_F (EditorPresetList, OnlyTheStoresOwnTemporaryFilesAreLeftOut)
{
    PresetStore store (processor->parameters, root);

    // Names a user can save, some of them like the framework's own
    // temporary files, and what a save or a factory update cut off half-way
    // leaves beside them, now and in earlier versions (which used the
    // framework's names).
    const juce::StringArray saved { "User/Warm.tav",       "User/Warm_temp1a2b3c4d.tav", "User/Warm_temp7.tav",
                                    "User/Lead_temp1.tav", "User/My_template.tav",       "User/~Pad.tav" };
    const juce::String halfWritten[] { "User/Warm.tav", "User/~Pad.tav", "Factory/Default.tav",
                                       shippedPresetMarkerName };
    const juce::StringArray leftByEarlierVersions { "Factory/.Default_temp1a2b3c4d.tav",
                                                    "Factory/Kick Drum Huge_tempB7.tav" };

    for (const auto& name : saved)
        touch (name);

    for (const auto& name : leftByEarlierVersions)
        touch (name);

    for (const auto& target : halfWritten)
    {
        const auto temporary = PresetStore::temporaryFileFor (juce::File (root.getFullPathName() + "/" + target));
        ASSERT_TRUE (temporary.replaceWithText ("<x/>"));
    }

    juce::StringArray userNames;
    const auto names = namesListedBy (store);

    for (const auto& name : names)
        if (name.startsWith ("User/"))
            userNames.add (name);

    EXPECT_EQ (userNames, juce::StringArray ({ "User/~Pad", "User/Lead_temp1", "User/My_template", "User/Warm",
                                               "User/Warm_temp1a2b3c4d", "User/Warm_temp7" }));
    EXPECT_EQ (names.size(), userNames.size() + (int) shippedPresetList().size()) << names.joinIntoString (", ");
}

TEST_F (EditorPresetList, EmptyMissingAFileAndOneItem)
{
    EXPECT_TRUE (scan (root).isEmpty());
    EXPECT_EQ (defaultPresetName (editor->presetList), "Default");

    EXPECT_TRUE (scan (root.getChildFile ("missing"), {}, true).isEmpty());
    EXPECT_EQ (defaultPresetName (editor->presetList), "Default");

    touch ("plain.tav");
    // The store is given a file where a folder should be, and the list has to come out empty.
    EXPECT_TRUE (scan (root.getChildFile ("plain.tav")).isEmpty());

    // This scan empties root first, including the file from the step above, and writes it again as
    // the only preset.
    EXPECT_EQ (scan (root, { "plain.tav" }), juce::StringArray ({ "plain" }));
    EXPECT_EQ (defaultPresetName (editor->presetList), "plain");
}

TEST_F (EditorPresetList, NoStoreLeavesTheListAlone)
{
    // Without a store the rebuild has to return before touching the old entry or the built flag.
    editor->presetList = { { "X", "X" } };
    editor->presetListBuilt = false;
    editor->presetStore = nullptr;
    editor->rebuildPresetList();
    EXPECT_EQ (editor->presetList.size(), 1u);
    EXPECT_FALSE (editor->presetListBuilt);
}

TEST_F (EditorPresetList, ASymlinkLoopEndsTheScan)
{
    scan (root, { "User/Real.tav" });
    // The link points back at root, so a scan that followed it without end would find Real.tav
    // again and again beneath User/loop.
    ASSERT_EQ (::symlink (root.getFullPathName().toRawUTF8(),
                          root.getChildFile ("User/loop").getFullPathName().toRawUTF8()), 0);
    // scan() would delete the link, so this test makes its own store. The new store installs the
    // factory presets again, and they are removed to keep the count small.
    PresetStore store (processor->parameters, root);
    root.getChildFile ("Factory").deleteRecursively();
    const auto names = namesListedBy (store);
    EXPECT_TRUE (names.contains ("User/Real"));
    EXPECT_LT (names.size(), 10);
}

TEST_F (EditorPresetList, ThousandsOfPresets)
{
    scan (root);
    for (int i = 0; i < 2500; ++i)
        touch ("User/Bulk " + juce::String (i) + ".tav");

    PresetStore store (processor->parameters, root);
    root.getChildFile ("Factory").deleteRecursively();
    // The clock starts after the 2500 files are written, so the limit below covers the listing and
    // not the set-up.
    const auto started = juce::Time::getMillisecondCounterHiRes();
    const auto names = namesListedBy (store);
    EXPECT_EQ (names.size(), 2500);
    EXPECT_EQ (names[0], "User/Bulk 0");
    EXPECT_EQ (names[9], "User/Bulk 9");
    // In plain text order "Bulk 10" would come straight after "Bulk 1", at index 2.
    EXPECT_EQ (names[10], "User/Bulk 10");
    EXPECT_EQ (names[2499], "User/Bulk 2499");
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 20000.0);
}

TEST (EditorPresetNames, DefaultPresetName)
{
    struct Case { std::vector<PresetListItem> list; const char* expected; };
    // "Factory/Default" in any case wins over a bare "default", even one earlier in the list. With
    // neither present the single entry is taken, and an empty list gives the fixed name "Default".
    const Case cases[] = {
        { {}, "Default" },
        { { { "A", "A" }, { "factory/default", "factory/default" } }, "factory/default" },
        { { { "A", "A" }, { "DEFAULT", "DEFAULT" }, { "Factory/Default", "Factory/Default" } }, "Factory/Default" },
        { { { "B", "B" }, { "default", "default" } }, "default" },
        { { { "Only/One", "Only/One" } }, "Only/One" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (defaultPresetName (c.list), c.expected);
}

TEST (EditorPresetNames, SplitPresetName)
{
    struct Case { const char* name; bool ok; const char* folder; const char* shortName; };
    // A name needs text before its first slash and after its last. "User/Live/Pad" gives "User"
    // and "Pad", so the middle folder is lost and the two parts cannot rebuild the path.
    const Case cases[] = {
        { "Default", false, "", "" },
        { "/Lead", false, "", "" },
        { "User/", false, "", "" },
        { "User//", false, "", "" },
        { "User/Live/", false, "", "" },
        { "User/Live/Pad", true, "User", "Pad" },
        { "Factory/808 Transition", true, "Factory", "808 Transition" },
        { "", false, "", "" },
        { "a/b", true, "a", "b" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The starting text shows whether a refused name still wrote to the outputs.
        juce::String folder ("untouched"), shortName ("untouched");
        EXPECT_EQ (splitPresetName (c.name, folder, shortName), c.ok);
        if (c.ok)
        {
            EXPECT_EQ (folder, c.folder);
            EXPECT_EQ (shortName, c.shortName);
        }
        else if (juce::String (c.name).indexOfChar ('/') <= 0 || juce::String (c.name).endsWithChar ('/'))
        {
            // "User//" and "User/Live/" are checked only for being refused. Nothing here says that
            // their output strings stay as they were.
            if (! juce::String (c.name).endsWith ("//") && ! juce::String (c.name).endsWith ("Live/"))
            {
                EXPECT_EQ (folder, "untouched");
                EXPECT_EQ (shortName, "untouched");
            }
        }
    }
}

TEST (EditorPresetNames, IsFactoryPresetName)
{
    struct Case { const char* name; bool factory; };
    // Any folder other than User counts as factory, "Other/Thing" included. User is matched in any
    // case, either slash separates, outer spaces are ignored, and a name without a folder is not
    // factory.
    const Case cases[] = {
        { "Factory/Default", true }, { "Factory\\Default", true }, { "  Factory/Default  ", true },
        { "user/x", false }, { "User/x", false }, { "USER/x", false }, { "Default", false },
        { "Loose", false }, { "", false }, { "Other/Thing", true }, { "User\\x", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (isFactoryPresetName (c.name), c.factory) << c.name;
}

TEST (EditorPresetDisplay, NamesAndMarker)
{
    auto processor = makeProcessor();
    auto editor = makeEditor (*processor);

    struct Case { const char* name; bool changed; const char* shown; };
    // "User/" has no short part, so it is shown whole, while a blank name falls back to the list's
    // default.
    const Case cases[] = {
        { "Factory/Default", false, " Default " },
        { "Factory/Default", true, " Default * " },
        { "Loose", false, " Loose " },
        { "User/Live/Pad", false, " Pad " },
        { "User/", false, " User/ " },
        { "  ", false, " Default " },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        editor->slotSnapshot.slots[0].name = c.name;
        editor->slotSnapshot.slots[0].changed.store (c.changed);
        editor->refreshPresetDisplay();
        EXPECT_EQ (editor->presetNameButton.getButtonText(), c.shown);
    }

    // An empty name takes the list's default into the window only.
    processor->setSlotPresetPath (0, "Kept");
    editor->slotSnapshot.slots[0].name = "";
    editor->slotSnapshot.slots[0].changed.store (false);
    editor->refreshPresetDisplay();
    // The slot receives the full path and not the short name shown on the button.
    EXPECT_EQ (editor->slotSnapshot.slots[0].name, "Factory/Default");
    EXPECT_EQ (processor->getSlotPresetPath (0), "Kept");
}

TEST (EditorPresetDisplay, EnsureSlotTracking)
{
    auto processor = makeProcessor();
    auto editor = makeEditor (*processor);

    // The slots used here are 0 and 1, so 2 and -1 lie just outside on either side; the calls only
    // have to return without harm.
    editor->ensureSlotTracking (2);
    editor->ensureSlotTracking (-1);

    // Slot 1 loses its tracking flag, name and baseline, so the call below has all three to
    // restore.
    editor->slotSnapshot.slots[1].tracking.store (false);
    editor->slotSnapshot.slots[1].name = " ";
    processor->slotHasBaseline[1].store (false);
    setReal (*processor, ParamIDs::kem, 12.0f);
    editor->ensureSlotTracking (1);
    EXPECT_TRUE (processor->slotHasBaseline[1].load());
    EXPECT_TRUE (editor->slotSnapshot.slots[1].tracking.load());
    EXPECT_EQ (editor->slotSnapshot.slots[1].name, "Factory/Default");
    // Unlike the display refresh, this call also passes the default name on to the processor.
    EXPECT_EQ (processor->getSlotPresetPath (1), "Factory/Default");
    // The baseline holds normalised values from 0 to 1, so entry 7 is compared with getValue() and
    // not with 12.
    EXPECT_FLOAT_EQ (editor->slotSnapshot.slots[1].baseline[7], parameter (*processor, ParamIDs::kem).getValue());
}
