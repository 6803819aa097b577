#pragma once

#include "state/PlatformPaths.h"

#include <atomic>
#include <cstdlib>
#include <unistd.h>

/** A new folder in the temporary directory (or in the given parent folder)
    whose name no other process or thread can pick at the same time (the
    process ID and a counter are in it). */
inline juce::File createUniqueTemporaryFolder (const juce::String& prefix, const juce::File& parent = {})
{
    static std::atomic<int> counter { 0 };
    const auto temp = parent != juce::File() ? parent : juce::File::getSpecialLocation (juce::File::tempDirectory);

    for (;;)
    {
        const auto folder = temp.getChildFile (prefix + "-" + juce::String ((int) ::getpid()) + "-" + juce::String (++counter));

        if (! folder.exists() && folder.createDirectory().wasOk())
            return folder;
    }
}

/** For the life of the program, points MORLITH_PRESET_ROOT at a fresh
    temporary folder (in the parent folder when one is given; removed at
    exit), unless the variable is already set (by a parent process that chose
    the root). The test and benchmark programs each hold one as a static
    object, so that every processor they construct installs its presets there
    and none touches the user's preset folder. */
struct TemporaryPresetRoot
{
    explicit TemporaryPresetRoot (const char* folderName = "morlith-test-presets", const juce::File& parent = {})
    {
        if (const char* existing = std::getenv (PlatformPaths::presetRootVariable); existing != nullptr && *existing != 0)
            return;

        folder = createUniqueTemporaryFolder (folderName, parent);
       #ifdef _WIN32 // the host tests' Windows build, run under Wine
        _putenv_s (PlatformPaths::presetRootVariable, folder.getFullPathName().toRawUTF8());
       #else
        ::setenv (PlatformPaths::presetRootVariable, folder.getFullPathName().toRawUTF8(), 1);
       #endif
    }

    ~TemporaryPresetRoot()
    {
        if (folder != juce::File())
            folder.deleteRecursively();
    }

    juce::File folder;

    JUCE_DECLARE_NON_COPYABLE (TemporaryPresetRoot)
};
