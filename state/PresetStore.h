#pragma once

#include "StoredXml.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** The outcome of a preset save: code 0 with an empty message on success,
    otherwise a non-zero code and a message naming the failure.

    Codes: 1 unusable name or path, 2 the target's folder could not be created,
    3 no write access, 4 the temporary file could not be opened, 5 writing it
    failed, 6 it could not replace the target (or the target is missing
    afterwards), 7 the parameters could not be serialised. The window picks its
    texts by the code alone; the message is for diagnostics.
*/
struct PresetResult
{
    int code = 0;
    juce::String message;

    bool wasOk() const noexcept { return code == 0; }
};

/** Cleans a preset name typed by the user so that it is usable as a file name
    on every platform: drops a ".tav" ending, turns control characters and
    \ / : * ? " < > | into spaces, collapses white space, removes trailing dots
    and spaces, cuts it to 64 characters, and further by whole characters to
    237 bytes of UTF-8 (so that its file and that file's temporary file have
    names of at most 255 bytes), and refuses device names (CON, PRN, AUX, NUL,
    COM1-9, LPT1-9). Returns the empty text for an unusable name. Any thread. */
juce::String sanitisePresetName (const juce::String& typedName);

/** One processor's preset folder: "Factory" (installed from the module) and
    "User" (written through the window) under one root folder.

    It turns preset names into files, loads a preset file into the live
    parameters, saves them through a temporary file, and deletes user presets.
    It keeps no list and no cache: every call goes to the file system. It takes
    no lock of its own; the window holds the processor's state lock around
    load and save.

    The root folder is the user's application-data folder / "Tavrin" / product
    / "Presets", or the folder named by the environment variable
    MORLITH_PRESET_ROOT, or a folder given to the constructor.
*/
class PresetStore
{
public:
    /** Creates the folders and brings the factory presets up to date, in the
        platform's preset root for this product. Called by the processor's
        constructor, on whatever thread constructs the processor. */
    PresetStore (juce::AudioProcessorValueTreeState& parameterState, const juce::String& productFolderName);

    /** The same in the given root folder (tests, or a host that keeps presets
        elsewhere). An empty or relative folder leaves the store without a
        root: names resolve to nothing and saves fail with code 2. */
    PresetStore (juce::AudioProcessorValueTreeState& parameterState, const juce::File& presetRootFolder);

    ~PresetStore();

    /** The file of a preset name as the window passes it: a full name with its
        folder ("Factory/Default", "User/Mine.tav") or a bare name (found in
        "User" when it exists there, otherwise directly in the root). The
        empty File for names that are empty, hold ".." or ":" or lead outside
        the root. Any thread. */
    juce::File resolve (const juce::String& name) const;

    /** The file of a name that must start with "Factory/" or "User/"
        (case-sensitive); the empty File otherwise. Any thread. */
    juce::File resolveStrict (const juce::String& name) const;

    /** Where a user preset with this typed name would be saved (the sanitised
        name in "User"), or the empty File for an unusable name. Any thread. */
    juce::File userPresetFile (const juce::String& typedName) const;

    /** Reads, validates and applies a preset file; parameters the file does not
        name go to their defaults, bypass included. A missing, oversized,
        unreadable, malformed or invalid file returns false and changes
        nothing. With keepLiveBypass, bypass is left exactly as it is (the
        window's loads: the host and the audio thread never see it move).
        Message thread (or the constructing thread). */
    bool load (const juce::File& file, bool keepLiveBypass = false);

    /** Writes the live parameters to the target through a temporary file
        beside it; an existing target is left untouched on every failure.
        Message thread (or the constructing thread). */
    PresetResult save (const juce::File& target);

    /** Creates the target's folder when needed and checks write access
        (codes 0, 2, 3). Any thread. */
    PresetResult checkSaveTarget (const juce::File& target) const;

    /** Saves the live parameters as "User/" plus the sanitised name,
        overwriting a user preset of that name; on success sets savedName (the
        preset name) and savedFile. Both are cleared first. Message thread. */
    PresetResult saveUserPreset (const juce::String& typedName, juce::String& savedName, juce::File& savedFile);

    /** The temporary file that a save to the target writes and then moves
        over it: a hidden file beside the target, "." + the target's file
        name + "." + eight hex digits + ".tmp", none of which exists yet. It
        never ends in ".tav", so a save cut off half-way leaves nothing that
        is listed as a preset, and no name a user saves is taken for one.
        Any thread. */
    static juce::File temporaryFileFor (const juce::File& target);

    /** Whether the file is named as temporaryFileFor names one. Any thread. */
    static bool isTemporaryFile (const juce::File& file);

    /** Whether the file is what a save or a factory update cut off half-way
        leaves behind in this store: a temporary file as temporaryFileFor
        names it, or one as earlier versions named theirs in "Factory"
        (where no user saves). No name a user can save is one of these. The
        window leaves them out of its list. Any thread. */
    bool isLeftBehindBySave (const juce::File& file) const;

    /** Deletes the user preset with this name ("User/..."); false for factory
        presets, folders, missing files, links, and anything outside "User"
        once every link on the path is resolved. Message thread. */
    bool deleteUserPreset (const juce::String& name);

    /** Every PARAM tree at or under the tree, depth first, in document order. Any thread. */
    static void collectParamElements (const juce::ValueTree& tree, juce::Array<juce::ValueTree>& list);

    /** Sets each named parameter from the tree's PARAM elements (snapped,
        notifying the host); returns whether any value was applied. The
        thread that loads (message thread, or the constructing thread). */
    bool applyParamValues (const juce::ValueTree& tree);

    /** Larger preset files are refused without being parsed. */
    static constexpr juce::int64 maxPresetFileBytes = 1024 * 1024;

    /** Files with more element openings are refused before parsing: the
        count bounds the parser's recursion. A preset the store writes holds
        19 elements, the shipped Default 21. */
    static constexpr int maxPresetElementOpenings = maxStoredXmlElements;

    /** The processor's parameter state. */
    juce::AudioProcessorValueTreeState& parameters;

    /** The root of the preset folders; the window lists presets under it. */
    const juce::File rootFolder;

private:
    void createFoldersAndInstallFactoryPresets();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetStore)
};
