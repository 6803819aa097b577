#pragma once

#include "state/PlatformPaths.h"

#include <cstdlib>
#include <stdlib.h>

/** Creates a new, empty folder under the temporary directory whose name no
    other process can have chosen at the same moment (tests run in parallel
    processes). */
inline juce::File createUniqueTemporaryFolder (const juce::String& prefix)
{
    const auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                             .getChildFile (prefix + "-XXXXXX").getFullPathName();
    juce::HeapBlock<char> buffer (strlen (pattern.toRawUTF8()) + 1);
    strcpy (buffer.get(), pattern.toRawUTF8());

    if (::mkdtemp (buffer.get()) == nullptr)
        return {};

    return juce::File (juce::String::fromUTF8 (buffer.get()));
}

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

        folder = createUniqueTemporaryFolder (folderName);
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
