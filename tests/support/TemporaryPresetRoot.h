#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>

/** Points the preset store of every processor made in this program at a
    fresh temporary folder (through MORLITH_PRESET_ROOT), so tests never read
    or write the user's own preset folder. Create one before the first
    processor, in main; the folder is deleted again when it goes. */
class TemporaryPresetRoot
{
public:
    TemporaryPresetRoot()
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getNonexistentChildFile ("morlith-test-presets", {}, false))
    {
        folder.createDirectory();
       #if JUCE_WINDOWS
        _putenv_s ("MORLITH_PRESET_ROOT", folder.getFullPathName().toRawUTF8());
       #else
        setenv ("MORLITH_PRESET_ROOT", folder.getFullPathName().toRawUTF8(), 1);
       #endif
    }

    ~TemporaryPresetRoot() { folder.deleteRecursively(); }

    const juce::File folder;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TemporaryPresetRoot)
};
