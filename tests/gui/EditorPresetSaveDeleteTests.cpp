// Saving and deleting user presets from the window, driven through its
// dialogs on the display the way a user types and clicks: the proposals, the
// names a save refuses or cleans, the overwrite question, failures of the
// disk, the delete confirmation, and input that comes too fast or too late.

#include "PresetFlowTestSupport.h"

#include <csignal>
#include <limits>
#include <sys/resource.h>
#include <unistd.h>

using namespace presetflow;

namespace
{
const juce::String invalidTitle ("Invalid Name");
const juce::String invalidMessage ("This preset name can't be used. Please choose another name.");
const juce::String notSavedTitle ("Preset not saved");
const juce::String notSavedMessage ("We couldn't save your preset. Please try again.");
const juce::String deleteTitle ("Delete Preset");
const juce::String couldNotDelete ("We couldn't delete this preset. Please try again.");

/** The value a preset file stores for a parameter, in real units. */
double storedValue (const juce::File& preset, const char* id)
{
    if (auto xml = juce::XmlDocument::parse (preset))
        for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
            if (param->getStringAttribute ("id") == id)
                return param->getDoubleAttribute ("value");

    // Reached when the file cannot be parsed or has no such parameter. NaN fails EXPECT_NEAR
    // against any number, where a 0 could pass by chance.
    return std::numeric_limits<double>::quiet_NaN();
}

/** While it lives, no file of this process can grow: writes fail (EFBIG)
    instead of raising SIGXFSZ. */
struct ScopedNoFileGrowth
{
    ScopedNoFileGrowth()
    {
        ::getrlimit (RLIMIT_FSIZE, &previous);
        // The signal is ignored before the limit falls to 0, so no write in between can end the
        // process. The limit holds for the whole process, log files included, so keep the object's
        // life short.
        previousHandler = std::signal (SIGXFSZ, SIG_IGN);
        // Only the soft limit drops; the hard one stays, since a process without privileges could
        // not raise it again afterwards.
        const rlimit none { 0, previous.rlim_max };
        ::setrlimit (RLIMIT_FSIZE, &none);
    }

    ~ScopedNoFileGrowth()
    {
        ::setrlimit (RLIMIT_FSIZE, &previous);
        // In reverse order: the limit is back before the signal regains its old handler.
        std::signal (SIGXFSZ, previousHandler);
    }

    rlimit previous {};
    void (*previousHandler) (int) = SIG_DFL;
};

// Puts the fixture's editor on the display and adds the steps that the save tests share: saveAs
// drives the name dialog, and the two expect helpers check its outcome, either a loaded preset
// without the changed marker or a refusal that left slot and disk as they were.
struct EditorPresetSave : Fixture
{
    void SetUp() override
    {
        Fixture::SetUp();
        showOnDesktop();
    }

    /** Opens the name dialog, replaces the proposal by the typed name and
        accepts it with Return (while no file can grow, when asked). */
    void saveAs (const juce::String& typed, bool noFileGrowth = false)
    {
        auto* content = openNameDialog();
        ASSERT_NE (content, nullptr);
        // Typing replaces the proposal because the dialog opens with it fully highlighted. The
        // check that follows makes sure the field holds what was typed before Return is pressed.
        type (typed);
        ASSERT_EQ (content->textField.getText(), typed);
        // The limit starts after the typing and ends with this function, so it covers the save
        // that Return triggers and little else.
        std::unique_ptr<ScopedNoFileGrowth> limit;
        if (noFileGrowth)
            limit = std::make_unique<ScopedNoFileGrowth>();
        EXPECT_TRUE (pressReturn());
    }

    // Takes the full name and the short one, such as User/Warm and Warm; the button shows the
    // short name between two spaces. The editor's slot and the processor's path are checked apart
    // because both have to agree on the name.
    void expectLoadedWithoutMarker (const juce::String& presetName, const juce::String& shortName)
    {
        EXPECT_EQ (activeSlot().name, presetName);
        EXPECT_EQ (processor->getSlotPresetPath (active()), presetName);
        EXPECT_EQ (shown(), " " + shortName + " ");
        EXPECT_FALSE (activeSlot().changed.load());
        EXPECT_TRUE (listedNames().contains (presetName));
    }

    /** A failure after the name dialog: one information card with these
        texts and a single OK, no load, nothing on the disk. */
    void expectSaveRefused (const juce::String& typed, const juce::String& title, const juce::String& message,
                            bool noFileGrowth = false)
    {
        // Taken before the dialog opens. The state is compared twice, once while the card is up
        // and once after it is acknowledged, so a load that comes late would be seen too.
        const auto before = capture();
        const auto files = listing();

        saveAs (typed, noFileGrowth);

        expectInformationCard (title, message);
        EXPECT_TRUE (capture() == before);

        acknowledge();
        EXPECT_EQ (editor->modalHostCount, 0);
        EXPECT_TRUE (compare (files, listing()).none());
        EXPECT_TRUE (capture() == before);
    }
};

using EditorPresetDelete = EditorPresetSave;
} // namespace

//==============================================================================
TEST_F (EditorPresetSave, ProposesTheActivePresetsShortNameAndCancelSavesNothing)
{
    struct Case { const char* active; const char* proposal; };
    // The proposal is the part after the last slash with outer spaces removed: "  User/Live/Pad "
    // gives Pad. A slot without a name and Factory/Default both fall back to My Preset.
    const Case cases[] {
        { "Factory/Default", "My Preset" },
        { "Factory/808 Transition", "808 Transition" },
        { "", "My Preset" },
        { "  User/Live/Pad ", "Pad" },
        { "Loose Thing", "Loose Thing" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.active);
        activeSlot().name = c.active;
        const auto before = capture();
        const auto files = listing();

        auto* content = openNameDialog();
        ASSERT_NE (content, nullptr);
        EXPECT_EQ (content->titleLabel.getText(), "Save Preset");
        EXPECT_EQ (content->promptLabel.getText(), "Enter a name for the new preset");
        EXPECT_EQ (content->textField.getText(), c.proposal);
        // For My Preset the range is 0 to 9: the whole proposal is highlighted, so the first key
        // typed replaces it.
        EXPECT_EQ (content->textField.getHighlightedRegion(), juce::Range<int> (0, juce::String (c.proposal).length()));
        EXPECT_TRUE (content->textField.hasKeyboardFocus (true));

        click (content->cancelButton);
        // A closing dialog counts in modalHostCount until its fade has ended.
        finishFades();
        EXPECT_EQ (editor->modalHostCount, 0);
        EXPECT_TRUE (capture() == before);
        EXPECT_TRUE (compare (files, listing()).none());
    }
}

TEST_F (EditorPresetSave, SavesTheLiveValuesUnderTheTypedNameAndLoadsThem)
{
    struct Case { const char* typed; bool clickSave; };
    const Case cases[] { { "Night Drive", false }, { "Morning Drive", true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        // Moves a live value away from the loaded preset, so the saved file shows whether the live
        // values or the preset's own were written. The second round can wait for the marker again
        // because loading the first save cleared it.
        ASSERT_TRUE (turnKnobAndWaitForMarker());
        const auto live = capture().live;
        const auto gain = real (ParamIDs::inputGain);
        const auto files = listing();

        auto* content = openNameDialog();
        ASSERT_NE (content, nullptr);
        type (c.typed);

        if (c.clickSave)
            click (content->acceptButton);
        else
            EXPECT_TRUE (pressReturn());

        const auto relative = "User/" + juce::String (c.typed) + ".tav";
        const auto change = compare (files, listing());
        EXPECT_EQ (change.added, juce::StringArray (relative));
        EXPECT_TRUE (change.removed.isEmpty() && change.rewritten.isEmpty());
        EXPECT_NEAR (storedValue (file (relative), ParamIDs::inputGain), gain, 0.01);

        expectLoadedWithoutMarker ("User/" + juce::String (c.typed), c.typed);
        // The new preset is loaded after the save; as it holds the live values, the load must not
        // move them.
        EXPECT_EQ (capture().live, live);
        // Entry 0 of the baseline belongs to the input gain and holds the normalised value, as
        // getValue gives it, not the real units found in the file.
        EXPECT_FLOAT_EQ (activeSlot().baseline[0], parameter (*processor, ParamIDs::inputGain).getValue());

        finishFades();
        EXPECT_EQ (editor->modalHostCount, 0);
    }
}

TEST_F (EditorPresetSave, TypedNamesAreRefusedOrCleanedBeforeTheyReachTheDisk)
{
    write ("User/Warm.tav", presetText ({ { ParamIDs::inputGain, "-12" } }));
    editor->rebuildPresetList();

    const juce::String seventy = juce::String::repeatedString ("abcdefghij", 7);
    const juce::String keys = juce::String (juce::CharPointer_UTF8 ("\xf0\x9f\x8e\xb9 Keys"));
    const juce::String emoji = juce::String (juce::CharPointer_UTF8 ("\xf0\x9f\x8e\xb9"));

    // saved: the short name the preset gets (empty: nothing is saved), else
    // the card that answers instead.
    struct Case { juce::String typed, saved, title, message; };
    const Case cases[] {
        { "", {}, invalidTitle, invalidMessage },
        { "    ", {}, invalidTitle, invalidMessage },
        { ".", {}, invalidTitle, invalidMessage },
        { "..", {}, invalidTitle, invalidMessage },
        { "CON", {}, invalidTitle, invalidMessage },
        { "com3", {}, invalidTitle, invalidMessage },
        { "../x", {}, invalidTitle, invalidMessage },
        { "a..b", {}, invalidTitle, invalidMessage },
        { "warm", {}, "Overwrite Preset", "\"Warm\" already exists. Overwrite it?" },
        { "a/b", "a b", {}, {} },
        { "back\\slash", "back slash", {}, {} },
        { "Name...", "Name", {}, {} },
        { seventy, seventy.substring (0, 64), {}, {} },
        { keys, keys, {}, {} },
        { "~Pad", "~Pad", {}, {} },
        { "Lead_temp1", "Lead_temp1", {}, {} },
        { juce::String::repeatedString (emoji, 64), juce::String::repeatedString (emoji, 59), {}, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("'" + c.typed + "'");
        const auto before = capture();
        const auto files = listing();

        saveAs (c.typed);
        const auto shownCard = card();
        EXPECT_EQ (shownCard.title, c.title);
        EXPECT_EQ (shownCard.message, c.message);

        if (c.saved.isEmpty())
        {
            // Invalid names have one OK; the overwrite question is left with CANCEL.
            EXPECT_EQ (shownCard.cancelVisible, c.title == "Overwrite Preset");
            if (shownCard.cancelVisible)
                click (top<TavDialog::ConfirmContent>()->cancelButton);
            else
                acknowledge();

            finishFades();
            EXPECT_TRUE (compare (files, listing()).none());
            EXPECT_TRUE (capture() == before);
        }
        else
        {
            const auto& shortName = c.saved;
            EXPECT_EQ (compare (files, listing()).added, juce::StringArray ("User/" + shortName + ".tav"));
            EXPECT_GT (file ("User/" + shortName + ".tav").getSize(), 0);
            expectLoadedWithoutMarker ("User/" + shortName, shortName);
            finishFades();
        }

        EXPECT_EQ (editor->modalHostCount, 0);
    }
}

TEST_F (EditorPresetSave, AnExistingNameIsOnlyReplacedAfterOverwrite)
{
    // answer: 1 OVERWRITE, 0 CANCEL.
    struct Case
    {
        const char* existing;
        const char* typed;
        int answer;
    };
    const Case cases[] {
        { "Warm", "Warm", 0 },     { "Warm", "Warm", 1 }, { "Warm", "warm", 1 },
        { "Warm", "WARM.tav", 1 }, { "~Pad", "~Pad", 0 }, { "~Pad", "~Pad", 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.typed) + (c.answer == 1 ? " OVERWRITE" : " CANCEL"));
        const auto existing = "User/" + juce::String (c.existing);
        write (existing + ".tav", presetText ({ { ParamIDs::inputGain, "-12" } }));
        editor->rebuildPresetList();
        editor->loadPresetByName ("Factory/808 Transition");
        ASSERT_TRUE (turnKnobAndWaitForMarker());
        const auto gain = real (ParamIDs::inputGain);
        const auto before = capture();
        const auto files = listing();

        saveAs (c.typed);

        // The question opens over the fading name dialog; both are stacked.
        ASSERT_EQ (editor->modalHostCount, 2);
        ASSERT_NE (host (0), nullptr);
        EXPECT_TRUE (host (0)->isClosing());
        EXPECT_NE (dynamic_cast<TavDialog::PresetNameContent*> (host (0)->getContent()), nullptr);
        EXPECT_EQ (editor->topmostModalHost.getComponent(), host (1));
        EXPECT_EQ (editor->getChildren().getLast(), host (1));
        EXPECT_TRUE (host (1)->hasKeyboardFocus (true));

        const auto shownCard = card();
        EXPECT_EQ (shownCard.title, "Overwrite Preset");
        EXPECT_EQ (shownCard.message, "\"" + juce::String (c.existing) + "\" already exists. Overwrite it?");
        EXPECT_EQ (shownCard.confirm, "OVERWRITE");
        EXPECT_EQ (shownCard.cancel, "CANCEL");
        EXPECT_TRUE (shownCard.cancelVisible);
        EXPECT_TRUE (compare (files, listing()).none()); // nothing yet

        finishFades();
        auto* question = top<TavDialog::ConfirmContent>();
        ASSERT_NE (question, nullptr);
        click (c.answer == 1 ? question->confirmButton : question->cancelButton);

        const auto change = compare (files, listing());
        EXPECT_TRUE (change.added.isEmpty());
        EXPECT_TRUE (change.removed.isEmpty());

        if (c.answer == 1)
        {
            EXPECT_EQ (change.rewritten, juce::StringArray (existing + ".tav"));
            EXPECT_NEAR (storedValue (file (existing + ".tav"), ParamIDs::inputGain), gain, 0.01);
            expectLoadedWithoutMarker (existing, c.existing);
        }
        else
        {
            EXPECT_TRUE (change.rewritten.isEmpty());
            EXPECT_TRUE (capture() == before);
        }

        finishFades();
        EXPECT_EQ (editor->modalHostCount, 0);
    }
}

TEST_F (EditorPresetSave, NoOverwriteQuestionForAFileTheSaveWouldNotReplace)
{
    // A save always writes "User/<name>.tav"; a file with another ending or
    // one further down is not what it would replace.
    struct Case { const char* existing; const char* typed; };
    // Bright.TAV and Bright.tav are two files just on a file system that tells case apart, which
    // this test needs. In the second case Deep goes to User/Deep.tav and leaves User/Sub/Deep.tav
    // as it was.
    const Case cases[] { { "User/Bright.TAV", "Bright" }, { "User/Sub/Deep.tav", "Deep" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.existing);
        write (c.existing, presetText ({ { ParamIDs::inputGain, "-12" } }));
        const auto files = listing();

        saveAs (c.typed);
        EXPECT_NE (card().title, "Overwrite Preset");
        finishFades();

        const auto change = compare (files, listing());
        EXPECT_EQ (change.added, juce::StringArray ("User/" + juce::String (c.typed) + ".tav"));
        EXPECT_TRUE (change.rewritten.isEmpty());
        EXPECT_TRUE (change.removed.isEmpty());
        expectLoadedWithoutMarker ("User/" + juce::String (c.typed), c.typed);
        EXPECT_EQ (editor->modalHostCount, 0);
    }
}

//==============================================================================
TEST_F (EditorPresetSave, EveryFailureOfTheDiskGetsItsCardAndLoadsNothing)
{
    // Each failure is real. What the store answers is checked too, so that
    // the card is known to stand for that code.
    struct Case
    {
        const char* what;
        const char* typed;
        int code; // what saveUserPreset reports
        // Run before and after the case; empty for failures that need no change to the folder, so
        // they are tested before the call.
        std::function<void (Fixture&)> prepare, undo;
        bool fileSizeLimit = false;
    };

    const auto userFolder = [this] { return file ("User"); };
    const Case cases[] {
        { "a name the store's path check refuses", "x..y", 1, {}, {} },
        { "a file where the User folder should be", "Blocked", 2,
          [userFolder] (Fixture&) { userFolder().deleteRecursively(); userFolder().replaceWithText ("in the way"); },
          [userFolder] (Fixture&) { userFolder().deleteFile(); userFolder().createDirectory(); } },
        // Takes no files: as root the temporary file cannot be opened, for
        // anyone else the folder has no write access.
        { "a User folder that takes no files", "Proc", ::geteuid() == 0 ? 4 : 3,
          [userFolder] (Fixture&)
          {
              // The real folder has to go first, since the link takes its name. Linux lets nobody
              // create files in this part of /proc, not even root, so the save fails for each user
              // and just the code differs.
              userFolder().deleteRecursively();
              ASSERT_TRUE (juce::File ("/proc/self/fdinfo").createSymbolicLink (userFolder(), true));
          },
          [userFolder] (Fixture&) { userFolder().deleteFile(); userFolder().createDirectory(); } },
        { "a disk that takes no more bytes", "Full", 5, {}, {}, true },
        { "a folder in the preset's place", "Occupied", 6,
          [] (Fixture& f) { f.write ("User/Occupied.tav/keep.txt", "keep"); },
          [] (Fixture& f) { f.file ("User/Occupied.tav").deleteRecursively(); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        if (c.prepare)
            c.prepare (*this);

        {
            // The store is asked directly first, to pin the code; the limit ends with this block,
            // and the dialog run below sets its own.
            juce::String savedName;
            juce::File savedFile;
            std::unique_ptr<ScopedNoFileGrowth> limit;
            if (c.fileSizeLimit)
                limit = std::make_unique<ScopedNoFileGrowth>();
            EXPECT_EQ (store->saveUserPreset (c.typed, savedName, savedFile).code, c.code);
        }

        // Code 1 is about the name and gets the invalid-name card; the other codes share the
        // not-saved card.
        expectSaveRefused (c.typed, c.code == 1 ? invalidTitle : notSavedTitle,
                           c.code == 1 ? invalidMessage : notSavedMessage, c.fileSizeLimit);

        // Gives back a usable User folder, which the following cases rely on.
        if (c.undo)
            c.undo (*this);
    }
}

TEST_F (EditorPresetSave, AReadOnlyUserFolderGetsTheNotSavedCard)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "permission bits do not stop root; the folder that takes no files stands in for it";

    juce::String savedName;
    juce::File savedFile;
    ASSERT_TRUE (file ("User").setReadOnly (true));
    EXPECT_EQ (store->saveUserPreset ("Locked", savedName, savedFile).code, 3);
    expectSaveRefused ("Locked", notSavedTitle, notSavedMessage);
}

//==============================================================================
TEST_F (EditorPresetSave, ADoubleReturnOrDoubleClickSavesOnce)
{
    struct Case { const char* typed; bool doubleClick; };
    const Case cases[] { { "Twice", false }, { "Clicked Twice", true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        const auto files = listing();
        auto* content = openNameDialog();
        ASSERT_NE (content, nullptr);
        type (c.typed);

        if (c.doubleClick)
        {
            window->doubleClick (dialogtest::centreIn (*editor, content->acceptButton));
        }
        else
        {
            // The second Return arrives while the dialog is fading out and must not reach the save
            // again.
            pressReturn();
            pressReturn();
        }

        // A second save would have found the first one's file and asked.
        EXPECT_EQ (editor->modalHostCount, 1);
        // An empty title means no card is up; the one host counted above is the name dialog still
        // fading.
        EXPECT_EQ (card().title, juce::String());
        EXPECT_EQ (compare (files, listing()).added, juce::StringArray ("User/" + juce::String (c.typed) + ".tav"));
        expectLoadedWithoutMarker ("User/" + juce::String (c.typed), c.typed);
        finishFades();
        EXPECT_EQ (editor->modalHostCount, 0);
    }
}

TEST_F (EditorPresetSave, ClosingTheWindowUnderAnOpenDialogRunsNothingLater)
{
    // stage 0: the name dialog is open; 1: the overwrite question is.
    for (int stage = 0; stage < 2; ++stage)
    {
        SCOPED_TRACE (stage);
        // The first stage destroyed the editor, so the second builds a new one, which has to be
        // given the test's store before a dialog is opened.
        if (editor == nullptr)
        {
            editor = makeEditor (*processor);
            editor->presetStore = store.get();
            showOnDesktop();
        }

        write ("User/Warm.tav", presetText ({ { ParamIDs::inputGain, "-12" } }));
        const auto files = listing();
        const auto name = processor->getSlotPresetPath (active());

        auto* content = openNameDialog();
        ASSERT_NE (content, nullptr);
        // Never Saved has no file and its text is not accepted, so the name dialog stays open;
        // Warm exists, so Return brings up the question.
        type (stage == 0 ? "Never Saved" : "Warm");
        if (stage == 1)
        {
            pressReturn();
            ASSERT_EQ (card().title, "Overwrite Preset");
        }

        // Becomes null when the host is deleted, which shows that the dialog dies with its editor.
        juce::Component::SafePointer<juce::Component> topHost (editor->topmostModalHost.getComponent());
        window.reset();
        editor.reset();
        EXPECT_EQ (topHost.getComponent(), nullptr);

        // Time for every fade and posted message there would have been.
        clock.advance (5000);
        // The condition is false on purpose: the loop runs for its full time, so a callback left
        // behind by the deleted editor would run now.
        guitest::runMessageLoopUntil ([] { return false; }, 300);

        EXPECT_TRUE (compare (files, listing()).none());
        EXPECT_EQ (processor->getSlotPresetPath (active()), name);
    }
}

//==============================================================================
TEST_F (EditorPresetDelete, AsksFirstThenDeletesRebuildsAndLoadsTheDefault)
{
    // answer: 1 Delete, 0 Cancel.
    struct Case { const char* preset; const char* shownName; int answer; };
    const Case cases[] {
        { "User/Mine", "Mine", 0 },
        { "User/Mine", "Mine", 1 },
        { "User/Live/Pad", "Pad", 1 },
    };

    // Records the values the default preset gives; after a deletion the live values are compared
    // with them.
    editor->loadPresetByName ("Factory/Default");
    const auto defaults = capture().live;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.preset) + (c.answer == 1 ? " Delete" : " Cancel"));
        const auto relative = juce::String (c.preset) + ".tav";
        write (relative, presetText ({ { ParamIDs::inputGain, "-12" } }));
        editor->rebuildPresetList();
        editor->loadPresetByName (c.preset);
        ASSERT_EQ (activeSlot().name, c.preset);
        const auto before = capture();
        const auto files = listing();

        editor->promptDeletePreset();
        finishFades();
        const auto shownCard = card();
        EXPECT_EQ (shownCard.title, deleteTitle);
        // The question shows just the last part of the name, on a line of its own: User/Live/Pad
        // is asked about as Pad.
        EXPECT_EQ (shownCard.message,
                   "Are you sure you want to permanently delete\n\"" + juce::String (c.shownName) + "\"?");
        EXPECT_EQ (shownCard.confirm, "DELETE");
        EXPECT_EQ (shownCard.cancel, "CANCEL");
        EXPECT_TRUE (shownCard.cancelVisible);

        auto* question = top<TavDialog::ConfirmContent>();
        ASSERT_NE (question, nullptr);
        click (c.answer == 1 ? question->confirmButton : question->cancelButton);
        finishFades();
        EXPECT_EQ (editor->modalHostCount, 0);

        const auto change = compare (files, listing());

        if (c.answer == 1)
        {
            EXPECT_EQ (change.removed, juce::StringArray (relative));
            EXPECT_TRUE (change.added.isEmpty() && change.rewritten.isEmpty());
            // The list has to be rebuilt as part of the delete; the test does not rebuild it
            // itself.
            EXPECT_FALSE (listedNames().contains (c.preset));
            EXPECT_EQ (activeSlot().name, "Factory/Default");
            EXPECT_EQ (processor->getSlotPresetPath (active()), "Factory/Default");
            EXPECT_EQ (shown(), " Default ");
            EXPECT_EQ (capture().live, defaults);
        }
        else
        {
            EXPECT_TRUE (change.none());
            EXPECT_TRUE (capture() == before);
        }
    }
}

TEST_F (EditorPresetDelete, WhatCannotBeDeletedIsSaidAndNothingChanges)
{
    write ("User/Mine.tav", presetText ({ { ParamIDs::inputGain, "-12" } }));
    write ("Loose Thing.tav", presetText ({ { ParamIDs::inputGain, "-12" } }));
    write ("User/Gone.tav", presetText ({ { ParamIDs::inputGain, "-12" } }));
    // A folder whose name ends like a preset's: it can be asked about but is not a file to delete.
    file ("User/Folder.tav").createDirectory();
    editor->rebuildPresetList();

    // asks: whether the confirmation comes first (then Delete is clicked);
    // vanish: a file removed while the confirmation is open.
    struct Case { const char* active; bool asks; const char* message; const char* vanish; };
    // Names outside User/ split in two: one with another folder in front, such as Live/Pad, counts
    // as factory and is refused without a question, while Loose Thing has no folder and is refused
    // after the confirmation. The leading space and the backslash in the third name do not hide
    // that it is a factory preset. The name user/Mine fails although User/Mine.tav exists, since
    // the folder's case differs.
    const Case cases[] {
        { "", false, "No preset selected. Select a preset to delete.", nullptr },
        { "Factory/Default", false, "Factory presets cannot be deleted.", nullptr },
        { " Factory\\808 Transition", false, "Factory presets cannot be deleted.", nullptr },
        { "Live/Pad", false, "Factory presets cannot be deleted.", nullptr },
        { "Loose Thing", true, "We couldn't delete this preset. Please try again.", nullptr },
        { "user/Mine", true, "We couldn't delete this preset. Please try again.", nullptr },
        { "User/Folder", true, "We couldn't delete this preset. Please try again.", nullptr },
        { "User/Gone", true, "We couldn't delete this preset. Please try again.", "User/Gone.tav" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("'" + juce::String (c.active) + "'");
        activeSlot().name = c.active;

        editor->promptDeletePreset();
        finishFades();

        if (c.asks)
        {
            EXPECT_TRUE (card().cancelVisible);
            // Removed before the listing below is taken, so its absence does not count as a change
            // made by the delete.
            if (c.vanish != nullptr)
                file (c.vanish).deleteFile();
        }

        // Taken after the question has opened, so the comparison covers the confirming click and
        // the card that follows.
        const auto before = capture();
        const auto files = listing();

        if (c.asks)
        {
            auto* question = top<TavDialog::ConfirmContent>();
            ASSERT_NE (question, nullptr);
            click (question->confirmButton);
        }

        expectInformationCard (deleteTitle, c.message);

        acknowledge();
        EXPECT_EQ (editor->modalHostCount, 0);
        EXPECT_TRUE (compare (files, listing()).none());
        EXPECT_TRUE (capture() == before);
    }
}

TEST_F (EditorPresetDelete, APresetListedThroughALinkOutOfTheUserFolderIsNotDeleted)
{
    // Real links in "User": to a folder outside the preset folder, and to a
    // file there. The list follows them; the delete refuses.
    const auto outside = createUniqueTemporaryFolder ("morlith-flow-outside");
    const auto victim = outside.getChildFile ("Victim.tav");
    ASSERT_TRUE (victim.replaceWithText (presetText ({ { ParamIDs::inputGain, "-12" } })));
    ASSERT_TRUE (outside.createSymbolicLink (file ("User/Linked"), false));
    ASSERT_TRUE (victim.createSymbolicLink (file ("User/Alias.tav"), false));
    editor->rebuildPresetList();

    for (const char* name : { "User/Linked/Victim", "User/Alias" })
    {
        SCOPED_TRACE (name);
        ASSERT_TRUE (listedNames().contains (name));
        editor->loadPresetByName (name);
        ASSERT_EQ (activeSlot().name, name);
        const auto before = capture();
        const auto files = listing();

        editor->promptDeletePreset();
        finishFades();
        auto* question = top<TavDialog::ConfirmContent>();
        ASSERT_NE (question, nullptr);
        click (question->confirmButton);

        expectInformationCard (deleteTitle, couldNotDelete);
        acknowledge();
        EXPECT_EQ (editor->modalHostCount, 0);
        EXPECT_TRUE (compare (files, listing()).none());
        EXPECT_TRUE (capture() == before);
        EXPECT_TRUE (victim.existsAsFile());
        EXPECT_TRUE (file ("User/Alias.tav").isSymbolicLink());
    }

    outside.deleteRecursively();
}
