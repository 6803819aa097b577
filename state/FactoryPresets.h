#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <vector>

class PresetStore;

/** Installation of the factory presets embedded in the module into the
    "Factory" folder of the preset root.

    Every preset store construction (so every processor construction) brings
    the folder up to date: a shipped file is written only when it is missing
    or its bytes differ, each write goes through a temporary file and is
    verified, factory files recorded by an earlier installation and no longer
    shipped are removed, and the marker file ".Tavrin-shipped-presets-v1.txt"
    in the root lists what is installed. Nothing is reported except through
    `shippedPresetsUpdateFailed`. No locks: concurrent constructions, in one
    process or several, are safe because every write is a temporary file moved
    over its target.
*/

/** Raised by the last installation when anything was missing, failed, was not
    removed or the marker was not written; the preset menu shows a notice while
    it is set. Process-wide; written by the constructing thread, read on the
    message thread. */
extern std::atomic<bool> shippedPresetsUpdateFailed;

/** 0 at load; switched to 1 by the first `ensureFactoryPresets` of the process. */
extern std::atomic<int> factoryPresetsEnsured;

/** The marker file's name, in the preset root. */
inline constexpr const char* shippedPresetMarkerName = ".Tavrin-shipped-presets-v1.txt";

/** One shipped preset: its embedded source file name and its path under the
    preset root ("Factory/Kick Drum Huge.tav"). */
struct ShippedPreset
{
    juce::String sourceFileName;
    juce::String relativePath;
};

/** What one installation run did. */
struct ShippedInstallTallies
{
    int missing = 0;      ///< shipped entries without embedded data
    int failed = 0;       ///< entries that could not be installed, plus a failed marker write
    int deleteFailed = 0; ///< stale factory files that could not be removed
    bool markerWritten = false;
};

/** The once-per-process pass, run first by the preset store's constructor: the
    first call in the process writes any missing factory file (and a Default
    whose bytes differ) into the store's "Factory" folder, without verifying;
    later calls only look. Returns whether "Factory/Default.tav" exists. Any
    thread. */
bool ensureFactoryPresets (const PresetStore& store);

/** The 27 shipped presets, in their embedded order. Any thread. */
std::vector<ShippedPreset> shippedPresetList();

/** Brings the factory presets under the root up to date (see above) and sets
    `shippedPresetsUpdateFailed` from the outcome. Any thread. */
ShippedInstallTallies installShippedPresets (const juce::File& presetRoot, const std::vector<ShippedPreset>& shipped);

/** Trims, turns backslashes into "/", drops leading "/" and folds "//". Any thread. */
juce::String normaliseShippedPath (const juce::String& text);

/** Whether a normalised relative path may be installed: not empty, holds a
    "/", does not end with one, holds neither ".." nor ":", and does not start
    with "User/". Any thread. */
bool isAcceptableShippedPath (const juce::String& normalisedPath);

/** Whether the file exists and holds exactly these bytes. Any thread. */
bool fileHasBytes (const juce::File& file, const void* bytes, size_t size);

/** Writes the bytes through a temporary file beside the target and moves it
    over the target; true only when the target then exists with that size. A
    failed write leaves the previous target as it was. Any thread. */
bool writeFileViaTemporary (const juce::File& file, const void* bytes, size_t size);
