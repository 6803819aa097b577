#include "PluginEditor.h"

#include "engine/PluginProcessor.h"
#include "state/PresetStore.h"

#include <algorithm>

// Returns the spelling found in the list, not the one searched for. With an empty list the result
// is a name that no listed file stands behind.
juce::String defaultPresetName (const std::vector<PresetListItem>& list)
{
    for (const auto& item : list)
        if (item.name.equalsIgnoreCase ("Factory/Default"))
            return item.name;

    for (const auto& item : list)
        if (item.name.equalsIgnoreCase ("Default"))
            return item.name;

    if (! list.empty())
        return list.front().name;

    return "Default";
}

// "Bright" and "User/Bright" give false; "Factory/Bright" and "Pads\Bright" give true, the latter
// because backslashes are turned first.
bool isFactoryPresetName (const juce::String& name)
{
    const auto n = name.trim().replaceCharacter ('\\', '/');
    return n.containsChar ('/') && ! n.startsWithIgnoreCase ("User/");
}

// Takes the first and the last part and drops folders in between. On false both outputs are left
// untouched, as for "Bright", "/Bright" or "Bright/".
bool splitPresetName (const juce::String& name, juce::String& folder, juce::String& shortName)
{
    const auto i = name.indexOfChar ('/');

    if (i <= 0 || i == name.length() - 1)
        return false;

    const auto f = name.substring (0, i);
    const auto s = name.substring (name.lastIndexOfChar ('/') + 1);

    // Catches a name such as "A/B/", whose first slash passes the test above while nothing follows
    // the last one.
    if (f.isEmpty() || s.isEmpty())
        return false;

    folder = f;
    shortName = s;
    return true;
}

//==============================================================================
void MorlithAudioProcessorEditor::rebuildPresetList()
{
    if (presetStore == nullptr)
        return;

    presetList.clear();

    auto folder = presetStore->rootFolder;

    if (folder.getFullPathName().isEmpty() || ! folder.isDirectory())
        folder = presetStore->resolve ("Factory/Default").getParentDirectory();

    if (folder.getFullPathName().isNotEmpty() && folder.isDirectory())
    {
        // The ending is matched without regard to case on every platform; the
        // framework's wildcard follows the file system's case rule, which on
        // Linux would miss "Bright.TAV".
        const auto files = folder.findChildFiles (juce::File::findFiles, true, "*",
                                                  juce::File::FollowSymlinks::noCycles);

        for (const auto& file : files)
        {
            if (! file.getFileName().endsWithIgnoreCase (".tav"))
                continue;

            if (presetStore->isLeftBehindBySave (file))
                continue;

            auto name = file.getRelativePathFrom (folder).replaceCharacter ('\\', '/');
            const auto cut = name.lastIndexOf (".tav");

            if (cut >= 0)
                name = name.substring (0, cut);

            presetList.push_back ({ name, name });
        }
    }

    std::sort (presetList.begin(), presetList.end(),
               [] (const PresetListItem& a, const PresetListItem& b) { return a.name.compareNatural (b.name) < 0; });

    presetListBuilt = true;
}

void MorlithAudioProcessorEditor::ensureSlotTracking (int index)
{
    if (index != 0 && index != 1)
        return;

    auto& slot = slotSnapshot.slots[(size_t) index];

    if (slot.tracking.load())
    {
        refreshPresetDisplay();
        return;
    }

    // The chosen default goes to the processor as well, so both sides hold the same name for the
    // slot.
    if (slot.name.trim().isEmpty())
    {
        if (! presetListBuilt)
            rebuildPresetList();

        slot.name = defaultPresetName (presetList);
        processor->setSlotPresetPath (index, slot.name);
    }

    {
        // Test and capture share one lock, so no other holder of stateLock can come between them.
        const juce::ScopedLock lock (processor->stateLock);

        if (! processor->slotHasBaseline[(size_t) index].load())
            processor->captureSlotBaseline (index);
    }

    // Runs over the editor's array, so the processor's must be at least as long.
    for (size_t i = 0; i < slot.baseline.size(); ++i)
        slot.baseline[i] = processor->slotBaseline[(size_t) index][i].load();

    // The changed flag goes first, because copyActiveChangedFlag ignores the slot until tracking
    // is set. If there is still no baseline, tracking stays false and the next call tries again.
    slot.changed.store (processor->slotDirty[(size_t) index].load());
    slot.tracking.store (processor->slotHasBaseline[(size_t) index].load());

    refreshPresetDisplay();
}

void MorlithAudioProcessorEditor::refreshPresetDisplay()
{
    const auto i = (size_t) (processor->isStateA.load() ? 0 : 1);
    auto& slot = slotSnapshot.slots[i];
    auto n = slot.name.trim();

    if (n.isEmpty())
    {
        if (! presetListBuilt)
            rebuildPresetList();

        n = defaultPresetName (presetList);
        // Written back so that showPresetMenu marks the same preset as current.
        slot.name = n;
    }

    juce::String folder, shortName;
    // A changed "Factory/Bright" is shown as "Bright *".
    auto shown = splitPresetName (n, folder, shortName) ? shortName : n;

    if (slot.changed.load())
        shown << " *";

    presetNameButton.setButtonText (" " + shown + " ");
}
