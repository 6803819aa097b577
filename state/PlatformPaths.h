#pragma once

#include <juce_core/juce_core.h>

/** Where the preset folders live on this machine. */
namespace PlatformPaths
{
/** The environment variable that, when set to an absolute folder path, is used
    as the preset root itself (the folder holding "Factory" and "User"). Tests
    set it so that they never touch the user's own presets; users may set it to
    keep their presets elsewhere. */
inline constexpr const char* presetRootVariable = "MORLITH_PRESET_ROOT";

/** The preset root: the folder named by MORLITH_PRESET_ROOT when that is set
    to an absolute path, otherwise the user's application-data folder, then
    "Tavrin", the product folder name and "Presets". Returns the empty File when
    neither gives an absolute path. Any thread. */
juce::File presetRootFolder (const juce::String& productFolderName);

/** The file's path with every symbolic link on it resolved (on Windows also
    junctions and other reparse points), the file itself included; the empty
    File when it does not exist or cannot be resolved. Any thread. */
juce::File resolvedPath (const juce::File& file);

/** Whether the entry itself (not what a link leads to) is a regular file: not
    a folder, a link, a reparse point or a device. Any thread. */
bool isRegularFile (const juce::File& file);
} // namespace PlatformPaths
