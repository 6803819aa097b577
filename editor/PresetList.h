#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** One row of the window's flat preset list: the preset name (its path under
    the preset root, "/" separated, without the ".tav" ending) and the text
    shown for it (the same name in this list). */
struct PresetListItem
{
    juce::String name;
    juce::String label;
};

/** The name a set falls back to when it has none: "Factory/Default", else
    "Default", else the first listed name (cases ignored), else "Default".
    Any thread. */
juce::String defaultPresetName (const std::vector<PresetListItem>& list);

/** True for a trimmed name (backslashes read as "/") that holds a folder and
    does not lie in "User/" (case ignored). Any thread. */
bool isFactoryPresetName (const juce::String& name);

/** Splits "Folder/.../Short" into its first folder and its last part; false,
    leaving both untouched, for a name without a usable folder or short name.
    Any thread. */
bool splitPresetName (const juce::String& name, juce::String& folder, juce::String& shortName);
