#include "support/PresetTestSupport.h"
#include "tools/presetgen/FactoryPresetTable.h"

#include <thread>

using namespace PresetTestSupport;

namespace
{
// A fixed time in the past that serves as a stamp: a file rewritten during a test no longer
// carries it. The month argument counts from zero.
const juce::Time longAgo (2001, 0, 1, 12, 0, 0);

/** Environment variables of the helper process that the multi-process tests start. */
constexpr const char* childModeVariable = "MORLITH_FACTORY_CHILD";
constexpr const char* childGoFileVariable = "MORLITH_FACTORY_CHILD_GO";

/** The marker exactly as an installation of the 27 presets writes it. */
juce::String expectedMarker()
{
    // The marker lists relative paths in natural sort order, one per line, with a newline after
    // the last. The sort matters because the text is compared as a whole.
    juce::StringArray paths;

    for (const auto& entry : shippedPresetList())
        paths.add (entry.relativePath);

    paths.sortNatural();
    return paths.joinIntoString ("\n") + "\n";
}

/** Every shipped file byte-identical to its embedded data, the marker correct. */
void expectFactoryFolderUpToDate (const juce::File& root)
{
    for (const auto& entry : shippedPresetList())
        EXPECT_EQ (fileBytes (root.getChildFile (entry.relativePath)), embeddedPreset (entry.sourceFileName)) << entry.relativePath;

    EXPECT_EQ (root.getChildFile (shippedPresetMarkerName).loadFileAsString(), expectedMarker());

    for (const auto& f : root.findChildFiles (juce::File::findFiles, true, "*", juce::File::FollowSymlinks::no))
        EXPECT_FALSE (PresetStore::isTemporaryFile (f)) << "temporary file left: " << f.getFullPathName();
}

void setAllModificationTimes (const juce::File& root, juce::Time time)
{
    for (const auto& f : root.findChildFiles (juce::File::findFiles, true, "*", juce::File::FollowSymlinks::no))
        ASSERT_TRUE (f.setLastModificationTime (time)) << f.getFullPathName();
}

// Lists files whose time differs from the given one in either direction, so it expects the stamp
// to have been set on all of them beforehand.
juce::StringArray filesModifiedSince (const juce::File& root, juce::Time time)
{
    juce::StringArray changed;

    for (const auto& f : root.findChildFiles (juce::File::findFiles, true, "*", juce::File::FollowSymlinks::no))
        if (f.getLastModificationTime() != time)
            changed.add (f.getRelativePathFrom (root));

    return changed;
}

/** Spoils the folder in every way a later installation must repair. */
void damageFactoryFolder (const juce::File& root)
{
    // One file each for the cases of changed, missing and emptied content.
    root.getChildFile ("Factory/Kick Drum Huge.tav").replaceWithText ("edited by the user");
    root.getChildFile ("Factory/Default.tav").deleteFile();
    root.getChildFile ("Factory/Vox Pop Push.tav").replaceWithText ({});
    root.getChildFile ("Factory/Old Preset.tav").replaceWithText ("from an earlier version");
    // The stale preset also has to be listed here, because the installation removes a file only if
    // the previous marker names it.
    root.getChildFile (shippedPresetMarkerName).replaceWithText (expectedMarker() + "Factory/Old Preset.tav\n");
}

/** Starts this test program again, running only the helper test at the end of this file. */
std::unique_ptr<juce::ChildProcess> startHelperProcess (const juce::File& root, const juce::File& goFile)
{
    ::setenv (childModeVariable, "1", 1);
    ::setenv (childGoFileVariable, goFile.getFullPathName().toRawUTF8(), 1);
    // Lives until the function returns, so the chosen root is in force while the child starts.
    const ScopedPresetRoot presetRoot (root);

    auto child = std::make_unique<juce::ChildProcess>();
    // The filter restricts the child to the helper test; without it the child would run the whole
    // suite.
    const juce::StringArray command { juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName(),
                                      "--gtest_filter=FactoryPresetHelperProcess.ConstructsOneProcessor" };
    // The child receives its environment at the start, so the variables are set before this call
    // and cleared after it. Left in place, they would make the helper test run in this process too
    // instead of being skipped. Without stream flags no output is captured, so there is no pipe to
    // empty.
    const bool started = child->start (command, 0);

    ::unsetenv (childModeVariable);
    ::unsetenv (childGoFileVariable);
    // A failed start gives null, which the caller has to check.
    return started ? std::move (child) : nullptr;
}

/** Runs helper processes on the root, all released at the same moment. */
void runHelperProcesses (const juce::File& root, int count)
{
    // The go file gets a folder of its own, so it never appears among the presets being compared.
    TemporaryFolder scratch;
    const auto goFile = scratch.folder.getChildFile ("go");
    std::vector<std::unique_ptr<juce::ChildProcess>> children;

    for (int i = 0; i < count; ++i)
    {
        children.push_back (startHelperProcess (root, goFile));
        ASSERT_NE (children.back(), nullptr);
    }

    // Gives the children time to start and reach their waiting loop, so that they begin close
    // together. A slower child simply finds the file already there.
    juce::Thread::sleep (300);
    ASSERT_TRUE (goFile.create().wasOk());

    for (auto& child : children)
    {
        ASSERT_TRUE (child->waitForProcessToFinish (60000));
        // The exit code is zero when the child's own expectations held, which is how its result
        // reaches this process.
        EXPECT_EQ (child->getExitCode(), 0u);
    }
}
} // namespace

//==============================================================================
TEST (FactoryPresets, ShippedListAndPathRule)
{
    // The list must follow the table row by row, with "Factory/" in front of each file name.
    const auto list = shippedPresetList();
    ASSERT_EQ ((int) list.size(), FactoryPresetTable::numPresets);

    for (size_t i = 0; i < list.size(); ++i)
    {
        const juce::String expected = juce::String (FactoryPresetTable::rows[i].name) + ".tav";
        EXPECT_EQ (list[i].sourceFileName, expected);
        EXPECT_EQ (list[i].relativePath, "Factory/" + expected);
    }

    struct Case { const char* text; const char* normalised; bool acceptable; };
    // Normalising trims spaces, turns backslashes into slashes, drops leading slashes and merges
    // repeated ones. It leaves ".." in place, so refusing such a path is left to the acceptance
    // check, which also turns down a bare file name, a path ending in a slash, the "User" folder
    // and a drive letter.
    const Case cases[] {
        { "Factory/Default.tav", "Factory/Default.tav", true },
        { "  \\Factory\\\\Default.tav ", "Factory/Default.tav", true },
        { "///Factory////Sub//x.tav", "Factory/Sub/x.tav", true },
        { "Default.tav", "Default.tav", false },
        { "Factory/", "Factory/", false },
        { "", "", false },
        { "User/Mine.tav", "User/Mine.tav", false },
        { "Factory/../User/Mine.tav", "Factory/../User/Mine.tav", false },
        { "C:/Factory/x.tav", "C:/Factory/x.tav", false },
        { "/etc/passwd", "etc/passwd", true }, // inside the root; removal is further limited to "Factory/"
    };

    for (const auto& c : cases)
    {
        // The acceptance check is given the normalised text, not the raw line.
        const auto normalised = normaliseShippedPath (c.text);
        EXPECT_EQ (normalised, juce::String (c.normalised)) << c.text;
        EXPECT_EQ (isAcceptableShippedPath (normalised), c.acceptable) << c.text;
    }
}

// Two layouts exist. The default preset is wrapped in a preset and a state element and uses plain
// line feeds, while the others start with an XML declaration and use CRLF.
TEST (FactoryPresets, EmbeddedFilesHaveTheShippedForms)
{
    for (const auto& entry : shippedPresetList())
    {
        const auto text = embeddedPreset (entry.sourceFileName).toString();
        const bool isDefault = entry.sourceFileName == "Default.tav";

        if (isDefault)
        {
            EXPECT_TRUE (text.startsWith ("<morlithPreset isDefault=\"true\" pluginVersion=\"0.2.0\">\n  <STATE>\n    <morlithParams isStateA=\"1\">\n"));
            EXPECT_FALSE (text.containsChar ('\r'));
        }
        else
        {
            EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<morlithParams>\r\n")) << entry.sourceFileName;
            // Once the CRLF pairs are taken out, any remaining line feed would be a lone one.
            EXPECT_EQ (text.replace ("\r\n", "").indexOfChar ('\n'), -1) << entry.sourceFileName;
        }

        const auto xml = juce::XmlDocument::parse (text);
        ASSERT_NE (xml, nullptr) << entry.sourceFileName;
        // The parameters sit two levels down in the default preset and form the root element in
        // the others.
        const auto* params = isDefault ? xml->getChildByName ("STATE")->getChildByName ("morlithParams") : xml.get();
        ASSERT_NE (params, nullptr);
        EXPECT_EQ (params->getNumChildElements(), ParamIDs::numParameters) << entry.sourceFileName;

        if (isDefault)
        {
            // The order of parameters is checked for the default preset alone; for the others the
            // count has to suffice here.
            for (int i = 0; i < ParamIDs::numParameters; ++i)
                EXPECT_EQ (params->getChildElement (i)->getStringAttribute ("id"), juce::String (ParamIDs::layoutOrder[(size_t) i]));
        }
    }
}

// Loads each preset by name and compares the resulting parameter values with the table.
TEST (FactoryPresets, EveryShippedPresetLoadsWithItsTableValues)
{
    TemporaryFolder temp;
    MorlithAudioProcessor processor;
    PresetStore store (processor.parameters, temp.folder);

    for (const auto& row : FactoryPresetTable::rows)
    {
        const auto name = juce::String ("Factory/") + row.name;

        // Start from values that no preset has, so that every value must come from the file.
        for (const auto* id : ParamIDs::layoutOrder)
            processor.parameters.getParameter (id)->setValueNotifyingHost (0.123f);

        ASSERT_TRUE (store.load (store.resolve (name))) << name;

        for (const auto* id : ParamIDs::layoutOrder)
        {
            float expected = 0.0f;
            ASSERT_TRUE (FactoryPresetTable::valueFor (row, id, expected)) << id;
            // The tolerance has a relative part for large values and a fixed part for values near
            // zero: 100 may be off by about 0.00101, and 0 by 0.00001.
            EXPECT_NEAR (realValue (processor.parameters, id), expected, std::abs (expected) * 1.0e-5f + 1.0e-5f) << name << " " << id;
        }
    }
}

//==============================================================================
TEST (FactoryInstall, FirstRunWritesEverythingAndASecondRunWritesNothing)
{
    TemporaryFolder temp;
    // The folder does not exist yet, so the installation has to create it.
    const auto root = temp.folder.getChildFile ("Presets");
    // Raised beforehand to prove that a successful run clears the flag and does not merely leave
    // it alone.
    shippedPresetsUpdateFailed.store (true);

    const auto first = installShippedPresets (root, shippedPresetList());
    EXPECT_EQ (first.missing, 0);
    EXPECT_EQ (first.failed, 0);
    EXPECT_EQ (first.deleteFailed, 0);
    EXPECT_TRUE (first.markerWritten);
    EXPECT_FALSE (shippedPresetsUpdateFailed.load());
    EXPECT_EQ (root.getChildFile ("Factory").findChildFiles (juce::File::findFiles, false, "*").size(), 27);
    expectFactoryFolderUpToDate (root);

    const auto marker = root.getChildFile (shippedPresetMarkerName).loadFileAsString();
    // The final newline is trimmed first, so that it cannot add an empty entry to the count.
    EXPECT_EQ (juce::StringArray::fromLines (marker.trimEnd()).size(), 27);
    EXPECT_TRUE (marker.startsWith ("Factory/808 Transition.tav\nFactory/Acoustic"));

    // Stamps all files, the marker included, so that any rewriting in the second run becomes
    // visible.
    setAllModificationTimes (root, longAgo);
    const auto second = installShippedPresets (root, shippedPresetList());
    // The tally is true although the time stamps below show an untouched marker, so it means that
    // the marker is correct, not that it was written in this run.
    EXPECT_TRUE (second.markerWritten);
    EXPECT_EQ (second.failed, 0);
    EXPECT_FALSE (shippedPresetsUpdateFailed.load());
    EXPECT_EQ (filesModifiedSince (root, longAgo), juce::StringArray());
}

// The installation owns the files it ships and the stale ones in its folder, and nothing else. The
// marker is a text file that anyone can edit, so its entries must not lead to deletions elsewhere.
TEST (FactoryInstall, UserEditsAreRestoredAndStaleFactoryFilesRemoved)
{
    TemporaryFolder temp;
    const auto root = temp.folder;
    installShippedPresets (root, shippedPresetList());

    damageFactoryFolder (root);
    const auto mine = root.getChildFile ("User/Mine.tav");
    mine.getParentDirectory().createDirectory();
    mine.replaceWithText ("my own preset");
    const auto other = root.getChildFile ("Other/Keep.tav");
    other.getParentDirectory().createDirectory();
    other.replaceWithText ("not a factory file");
    // Placed beside the root, not in it, to check that neither a relative nor an absolute marker
    // entry reaches it.
    const auto outside = root.getSiblingFile (root.getFileName() + "-outside.tav");
    outside.replaceWithText ("outside the root");

    // A marker naming the user's preset, a file outside "Factory" and files outside the root.
    root.getChildFile (shippedPresetMarkerName)
        .replaceWithText ("Factory/Old Preset.tav\r\nUser/Mine.tav\n\nOther/Keep.tav\n../" + outside.getFileName()
                          + "\n" + outside.getFullPathName() + "\nFactory/../User/Mine.tav\n");

    // Entries that are passed over are not failures, so both tallies stay zero.
    const auto tallies = installShippedPresets (root, shippedPresetList());
    EXPECT_EQ (tallies.failed, 0);
    EXPECT_EQ (tallies.deleteFailed, 0);
    EXPECT_FALSE (shippedPresetsUpdateFailed.load());
    expectFactoryFolderUpToDate (root);

    // Of the listed paths, this one alone leads to a removal, and its line ends in CRLF, so either
    // kind of line ending is understood.
    EXPECT_FALSE (root.getChildFile ("Factory/Old Preset.tav").exists());
    EXPECT_EQ (mine.loadFileAsString(), "my own preset");
    EXPECT_EQ (other.loadFileAsString(), "not a factory file");
    EXPECT_EQ (outside.loadFileAsString(), "outside the root");
    // The file lies outside the temporary folder, so it is deleted by hand.
    outside.deleteFile();
}

// Keeping the old marker after a failure is what allows recovery: it still names the stale file,
// so a later run can remove it.
TEST (FactoryInstall, FailuresRaiseTheFlagAndKeepTheOldMarker)
{
    TemporaryFolder temp;
    const auto root = temp.folder;
    installShippedPresets (root, shippedPresetList());
    const auto marker = root.getChildFile (shippedPresetMarkerName);
    const auto oldMarker = expectedMarker() + "Factory/Old Preset.tav\n";
    // The line ending is given explicitly because the default would write CRLF, and the text is
    // compared exactly further down.
    marker.replaceWithText (oldMarker, false, false, "\n");
    root.getChildFile ("Factory/Old Preset.tav").replaceWithText ("stale");

    // A shipped file that cannot be written: a non-empty folder stands in its place.
    const auto blocked = root.getChildFile ("Factory/Kick Drum Huge.tav");
    // The file has to go first, so that a folder can take its name; creating a file inside also
    // creates that folder.
    ASSERT_TRUE (blocked.deleteFile());
    ASSERT_TRUE (blocked.getChildFile ("inside").create().wasOk());

    const auto tallies = installShippedPresets (root, shippedPresetList());
    // One blocked file counts once, and the remaining presets do not add to the tally.
    EXPECT_EQ (tallies.failed, 1);
    EXPECT_FALSE (tallies.markerWritten);
    EXPECT_TRUE (shippedPresetsUpdateFailed.load());
    EXPECT_EQ (marker.loadFileAsString(), oldMarker);
    EXPECT_TRUE (root.getChildFile ("Factory/Old Preset.tav").existsAsFile()) << "nothing is removed after a failure";

    // Once the obstacle is gone, the next run completes.
    blocked.deleteRecursively();
    // The second run starts from the state the failed one left, with no other repair.
    installShippedPresets (root, shippedPresetList());
    EXPECT_FALSE (shippedPresetsUpdateFailed.load());
    EXPECT_FALSE (root.getChildFile ("Factory/Old Preset.tav").exists());
    expectFactoryFolderUpToDate (root);
}

TEST (FactoryInstall, AMarkerThatCannotBeWrittenCountsAsAFailure)
{
    TemporaryFolder temp;
    const auto root = temp.folder;
    // A folder with content stands where the marker belongs, so the marker can be neither read nor
    // replaced.
    ASSERT_TRUE (root.getChildFile (shippedPresetMarkerName).getChildFile ("inside").create().wasOk());

    const auto tallies = installShippedPresets (root, shippedPresetList());
    EXPECT_EQ (tallies.missing, 0);
    // The single failure is the marker itself; the loop below shows that the presets were written
    // all the same.
    EXPECT_EQ (tallies.failed, 1);
    EXPECT_FALSE (tallies.markerWritten);
    EXPECT_TRUE (shippedPresetsUpdateFailed.load());

    for (const auto& entry : shippedPresetList())
        EXPECT_EQ (fileBytes (root.getChildFile (entry.relativePath)), embeddedPreset (entry.sourceFileName));
}

TEST (FactoryInstall, ARootThatIsAFileEndsTheRunAtOnce)
{
    TemporaryFolder temp;
    const auto root = temp.folder.getChildFile ("Presets");
    root.replaceWithText ("a file where the preset folder belongs");

    const auto tallies = installShippedPresets (root, shippedPresetList());
    // One failure for the whole run, not one for each preset, since nothing can be written below a
    // file.
    EXPECT_EQ (tallies.failed, 1);
    EXPECT_FALSE (tallies.markerWritten);
    EXPECT_TRUE (shippedPresetsUpdateFailed.load());
    EXPECT_EQ (root.loadFileAsString(), "a file where the preset folder belongs");

    // A processor on such a root still starts, on the layout defaults.
    const ScopedPresetRoot presetRoot (root);
    MorlithAudioProcessor processor;
    // The slot still names the default preset although no folder could be set up.
    EXPECT_EQ (processor.getSlotPresetPath (0), "Factory/Default");
    EXPECT_FLOAT_EQ (realValue (processor.parameters, ParamIDs::headroom), 0.5f);
    // Constructing the processor tried the installation again, and the flag is still raised
    // afterwards.
    EXPECT_TRUE (shippedPresetsUpdateFailed.load());
}

// The two tallies keep different causes apart: an entry without embedded data is missing, while an
// entry with a refused target path has failed.
TEST (FactoryInstall, MissingEmbeddedDataAndBadEntriesAreCounted)
{
    TemporaryFolder temp;
    const auto root = temp.folder;
    installShippedPresets (root, shippedPresetList());
    root.getChildFile ("Factory/Old Preset.tav").replaceWithText ("stale");
    root.getChildFile (shippedPresetMarkerName).replaceWithText ("Factory/Old Preset.tav\n", false, false, "\n");

    // Three bad entries follow the good ones: an unknown source, a target in the user's folder and
    // a target above the root.
    auto list = shippedPresetList();
    list.push_back ({ "Not Shipped.tav", "Factory/Not Shipped.tav" });
    list.push_back ({ "Default.tav", "User/Default.tav" });
    list.push_back ({ "Default.tav", "../Default.tav" });

    const auto tallies = installShippedPresets (root, list);
    EXPECT_EQ (tallies.missing, 1);
    EXPECT_EQ (tallies.failed, 2);
    EXPECT_TRUE (shippedPresetsUpdateFailed.load());
    EXPECT_FALSE (root.getChildFile ("User/Default.tav").exists());
    EXPECT_FALSE (root.getSiblingFile ("Default.tav").exists());
    // Missing data also holds back the clean-up, so the stale file and the old marker both
    // survive.
    EXPECT_TRUE (root.getChildFile ("Factory/Old Preset.tav").existsAsFile());
    EXPECT_EQ (root.getChildFile (shippedPresetMarkerName).loadFileAsString(), "Factory/Old Preset.tav\n");
}

TEST (FactoryInstall, AnOversizedMarkerIsIgnoredAndReplaced)
{
    TemporaryFolder temp;
    const auto root = temp.folder;
    installShippedPresets (root, shippedPresetList());
    root.getChildFile ("Factory/Old Preset.tav").replaceWithText ("stale, but listed only in an oversized marker");

    {
        // The stream lives in a block of its own, so it is closed before the installation opens
        // the same file.
        juce::FileOutputStream out (root.getChildFile (shippedPresetMarkerName));
        ASSERT_TRUE (out.openedOk());
        // Writing after a jump far past the end makes the file larger than 2 MiB with very little
        // text. The stale entry comes after that gap.
        ASSERT_TRUE (out.setPosition (2 * 1024 * 1024));
        out.writeText ("\nFactory/Old Preset.tav\n", false, false, nullptr);
    }

    installShippedPresets (root, shippedPresetList());
    EXPECT_FALSE (shippedPresetsUpdateFailed.load());
    // The entry in the oversized marker is not acted upon, so the file stays. The new marker does
    // not name it either, so later runs leave it alone too.
    EXPECT_TRUE (root.getChildFile ("Factory/Old Preset.tav").existsAsFile());
    EXPECT_EQ (root.getChildFile (shippedPresetMarkerName).loadFileAsString(), expectedMarker());
}

//==============================================================================
TEST (FactoryInstall, AFreshProcessorStartsOnTheDefaultPreset)
{
    TemporaryFolder temp;
    // Has to come before the processor, whose constructor picks up the preset root and installs
    // into it.
    const ScopedPresetRoot presetRoot (temp.folder);
    MorlithAudioProcessor processor;

    ASSERT_NE (processor.presetStore, nullptr);
    EXPECT_EQ (processor.presetStore->rootFolder, temp.folder);
    expectFactoryFolderUpToDate (temp.folder);

    // Row 2 is taken by position, so its name is confirmed before its values are used.
    const auto& defaultRow = FactoryPresetTable::rows[2];
    ASSERT_EQ (juce::String (defaultRow.name), "Default");

    for (const auto* id : ParamIDs::layoutOrder)
    {
        float expected = 0.0f;
        ASSERT_TRUE (FactoryPresetTable::valueFor (defaultRow, id, expected));
        EXPECT_FLOAT_EQ (realValue (processor.parameters, id), expected) << id;
    }

    // Both slots name the default preset, have no baseline and count as unmodified, so loading it
    // at the start is not taken for a user's edit.
    for (int set = 0; set < 2; ++set)
    {
        EXPECT_EQ (processor.getSlotPresetPath (set), "Factory/Default");
        EXPECT_FALSE (processor.slotHasBaseline[(size_t) set].load());
        EXPECT_FALSE (processor.slotDirty[(size_t) set].load());
    }
}

// Two constructors repair the same damaged folder in one process; whichever way they interleave,
// the folder must end up complete.
TEST (FactoryInstall, TwoProcessorsConstructedAtOnceCrossThread)
{
    TemporaryFolder temp;
    const ScopedPresetRoot presetRoot (temp.folder);
    // The damage needs an installed folder to work on, so the first round starts from one.
    installShippedPresets (temp.folder, shippedPresetList());

    for (int round = 0; round < 8; ++round)
    {
        damageFactoryFolder (temp.folder);
        // A starting gate: each thread adds one and waits for the count to reach two, so neither
        // gets a head start from being created earlier.
        std::atomic<int> ready { 0 };
        std::unique_ptr<MorlithAudioProcessor> processors[2];

        auto construct = [&ready, &processors] (int index)
        {
            ++ready;

            while (ready.load() < 2)
                std::this_thread::yield();

            // Each thread writes its own array element, and the joins below come before the
            // elements are read, so no lock is needed.
            processors[index] = std::make_unique<MorlithAudioProcessor>();
        };

        std::thread first (construct, 0), second (construct, 1);
        first.join();
        second.join();

        expectFactoryFolderUpToDate (temp.folder);
        EXPECT_FALSE (temp.folder.getChildFile ("Factory/Old Preset.tav").exists());

        for (auto& p : processors)
            EXPECT_EQ (p->getSlotPresetPath (0), "Factory/Default");
    }
}

// Threads of one process can share a lock in memory, which separate processes cannot, so this case
// is tested on its own.
TEST (FactoryInstall, TwoProcessesAtOnce)
{
    TemporaryFolder temp;

    // First run in a fresh process: the once-per-process pass, then the installation.
    runHelperProcesses (temp.folder, 1);
    expectFactoryFolderUpToDate (temp.folder);

    // Another process on the up-to-date folder writes nothing at all.
    setAllModificationTimes (temp.folder, longAgo);
    runHelperProcesses (temp.folder, 1);
    EXPECT_EQ (filesModifiedSince (temp.folder, longAgo), juce::StringArray());

    // The order in which the children run varies, so several rounds raise the chance of a real
    // overlap.
    for (int round = 0; round < 4; ++round)
    {
        damageFactoryFolder (temp.folder);
        runHelperProcesses (temp.folder, 2);
        expectFactoryFolderUpToDate (temp.folder);
        EXPECT_FALSE (temp.folder.getChildFile ("Factory/Old Preset.tav").exists());
    }
}

/** The helper process of TwoProcessesAtOnce: waits for the go file, then
    constructs one processor in the preset root it was given. */
TEST (FactoryPresetHelperProcess, ConstructsOneProcessor)
{
    // In a normal run of the suite the variable is absent and the test is skipped.
    if (std::getenv (childModeVariable) == nullptr)
        GTEST_SKIP() << "runs only as the helper process started by FactoryInstall.TwoProcessesAtOnce";

    const juce::File goFile (juce::SystemStats::getEnvironmentVariable (childGoFileVariable, {}));

    // Waits at most 2000 times 5 ms, about ten seconds, and then goes on without the file, so a
    // child cannot hang for good if its parent has stopped.
    for (int i = 0; i < 2000 && ! goFile.exists(); ++i)
        juce::Thread::sleep (5);

    // The constructor does the work under test: it installs the presets into the root chosen by
    // the parent.
    MorlithAudioProcessor processor;
    EXPECT_TRUE (processor.presetStore->rootFolder.getChildFile ("Factory/Default.tav").existsAsFile());
    EXPECT_EQ (processor.getSlotPresetPath (0), "Factory/Default");
}
