#pragma once

#include "PresetList.h"

#include "ui/PresetCalloutContent.h"

#include <map>
#include <vector>

/** What the preset menu shows, worked out from the preset list alone. */
struct PresetMenuModel
{
    /** Presets by their first folder (folder names compared with case), each
        folder's presets in the menu's order and labelled by their short
        names. */
    std::map<juce::String, std::vector<PresetListItem>> folders;
    /** The presets lying directly in the root, in the menu's order, without
        those that share a short name with a factory preset ("<" and ">"
        still reach those). */
    std::vector<PresetListItem> loose;
    /** The folder names in the menu's order: natural order without case,
        "Factory" first. */
    std::vector<juce::String> folderOrder;
    /** The menu's rows: each folder's header and presets, the loose ones
        under "User", then the separator, "Save Preset" and "Delete Current
        Preset". */
    std::vector<PresetEntry> rows;
};

/** The menu for a preset list, with the rows of currentName marked current;
    a placeholder "Default" row stands in for an empty list. Any thread. */
PresetMenuModel buildPresetMenuModel (const std::vector<PresetListItem>& list, const juce::String& currentName);

/** How many of the rows show: every header and command row, and the preset
    rows of the folders that are expanded (a folder missing from the map is
    expanded). Any thread. */
int countVisiblePresetMenuRows (const std::vector<PresetEntry>& rows, const std::map<juce::String, bool>& expanded);
