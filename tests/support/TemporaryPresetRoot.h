#pragma once

#include "state/PlatformPaths.h"

#include <cstdlib>

/** For the life of the program, points MORLITH_PRESET_ROOT at a fresh
    temporary folder (removed at exit), unless the variable is already set (by
    a parent process that chose the root). The test and benchmark programs
    each hold one as a static object, so that every processor they construct
    installs its presets there and none touches the user's preset folder. */
struct TemporaryPresetRoot
{
    explicit TemporaryPresetRoot (const char* folderName)
    {
        if (const char* existing = std::getenv (PlatformPaths::presetRootVariable); existing != nullptr && *existing != 0)
            return;

        folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile (folderName, {}, false);
        folder.createDirectory();
        ::setenv (PlatformPaths::presetRootVariable, folder.getFullPathName().toRawUTF8(), 1);
    }

    ~TemporaryPresetRoot()
    {
        if (folder != juce::File())
            folder.deleteRecursively();
    }

    juce::File folder;

    JUCE_DECLARE_NON_COPYABLE (TemporaryPresetRoot)
};
