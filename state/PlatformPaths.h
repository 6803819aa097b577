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
} // namespace PlatformPaths
