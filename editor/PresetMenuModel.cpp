// The preset menu's content, worked out from the preset list: the grouping,
// the order of folders and presets, the loose presets it leaves out, and the
// rows.

#include "PresetMenuModel.h"

#include <algorithm>

namespace
{
bool naturalLowerLess (const juce::String& a, const juce::String& b)
{
    return a.toLowerCase().compareNatural (b.toLowerCase()) < 0;
}

/** Presets of one folder: by their shown names, naturally and without case;
    in "Factory", "Factory/Default" first. */
void sortGroup (std::vector<PresetListItem>& items, bool defaultFirst)
{
    std::sort (items.begin(), items.end(), [defaultFirst] (const PresetListItem& a, const PresetListItem& b)
    {
        if (defaultFirst)
        {
            const bool aDefault = a.name.equalsIgnoreCase ("Factory/Default");
            const bool bDefault = b.name.equalsIgnoreCase ("Factory/Default");

            if (aDefault != bDefault)
                return aDefault;
        }

        return naturalLowerLess (a.label, b.label);
    });
}

juce::String textAfterLastSlash (const juce::String& name)
{
    const auto slash = name.lastIndexOfChar ('/');
    return slash >= 0 ? name.substring (slash + 1) : name;
}

/** Presets by their first folder, each folder sorted; the rest loose; the
    placeholder when there is nothing at all. */
void groupPresets (PresetMenuModel& model, const std::vector<PresetListItem>& list)
{
    for (const auto& item : list)
    {
        juce::String folder, shortName;

        if (splitPresetName (item.name, folder, shortName))
            model.folders[folder].push_back ({ item.name, shortName });
        else
            model.loose.push_back (item);
    }

    for (auto it = model.folders.begin(); it != model.folders.end();)
        it = it->second.empty() ? model.folders.erase (it) : std::next (it);

    for (auto& [folder, items] : model.folders)
        sortGroup (items, folder.equalsIgnoreCase ("Factory"));

    if (model.folders.empty() && model.loose.empty())
        model.loose.push_back ({ "Default", "Default" });
}

/** Folders: natural order without case, "Factory" always first. */
void orderFolders (PresetMenuModel& model)
{
    auto& folderOrder = model.folderOrder;

    for (const auto& entry : model.folders)
        folderOrder.push_back (entry.first);

    std::sort (folderOrder.begin(), folderOrder.end(), naturalLowerLess);

    const auto factory = std::find_if (folderOrder.begin(), folderOrder.end(),
                                       [] (const juce::String& f) { return f.equalsIgnoreCase ("Factory"); });

    if (factory != folderOrder.end())
        std::rotate (folderOrder.begin(), factory, std::next (factory));
}

/** A loose preset named like a factory preset is not offered in the menu;
    "<" and ">" still reach it. The rest in natural order without case. */
void hideAndSortLoosePresets (PresetMenuModel& model)
{
    const auto factoryItems = model.folders.find ("Factory");

    if (factoryItems != model.folders.end())
    {
        juce::StringArray factoryShortNames;

        for (const auto& item : factoryItems->second)
            factoryShortNames.addIfNotAlreadyThere (textAfterLastSlash (item.name), true);

        auto& loose = model.loose;
        loose.erase (std::remove_if (loose.begin(), loose.end(),
                                     [&factoryShortNames] (const PresetListItem& item)
                                     { return factoryShortNames.contains (textAfterLastSlash (item.name), true); }),
                     loose.end());
    }

    std::sort (model.loose.begin(), model.loose.end(),
               [] (const PresetListItem& a, const PresetListItem& b) { return naturalLowerLess (a.name, b.name); });
}

void addRows (PresetMenuModel& model, const juce::String& current)
{
    auto& rows = model.rows;

    auto addGroup = [&rows, &current] (const juce::String& header, const std::vector<PresetListItem>& items)
    {
        rows.push_back ({ PresetEntry::folderHeader, header, header.toUpperCase(), false });

        for (const auto& item : items)
            rows.push_back ({ PresetEntry::preset, item.name, item.label, item.name == current });
    };

    for (const auto& folder : model.folderOrder)
        addGroup (folder, model.folders[folder]);

    if (! model.loose.empty())
        addGroup ("User", model.loose);

    rows.push_back ({ PresetEntry::separator, {}, {}, false });
    rows.push_back ({ PresetEntry::savePreset, {}, {}, false });
    rows.push_back ({ PresetEntry::deleteCurrentPreset, {}, {}, false });
}
} // namespace

PresetMenuModel buildPresetMenuModel (const std::vector<PresetListItem>& list, const juce::String& currentName)
{
    PresetMenuModel model;
    groupPresets (model, list);
    orderFolders (model);
    hideAndSortLoosePresets (model);
    addRows (model, currentName);
    return model;
}

int countVisiblePresetMenuRows (const std::vector<PresetEntry>& rows, const std::map<juce::String, bool>& expanded)
{
    int visible = 0;
    bool folderExpanded = true;

    for (const auto& row : rows)
    {
        if (row.kind == PresetEntry::folderHeader)
        {
            const auto found = expanded.find (row.name);
            folderExpanded = found == expanded.end() || found->second;
            ++visible;
        }
        else if (row.kind != PresetEntry::preset || folderExpanded)
        {
            ++visible;
        }
    }

    return visible;
}
