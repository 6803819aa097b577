#pragma once

#include "engine/ParameterIds.h"
#include "engine/PluginProcessor.h"
#include "state/EmbeddedResources.h"
#include "state/FactoryPresets.h"
#include "state/PlatformPaths.h"
#include "state/PresetStore.h"
#include "support/TemporaryPresetRoot.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <limits>
#include <unistd.h>

namespace PresetTestSupport
{
/** A fresh, empty folder for one test, removed with everything in it afterwards. */
struct TemporaryFolder
{
    TemporaryFolder() : folder (createUniqueTemporaryFolder ("morlith-preset-test")) {}

    ~TemporaryFolder()
    {
        // Make anything a test locked writable again, so that it can be removed.
        for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, true))
            f.setReadOnly (false, false);

        folder.setReadOnly (false, false);
        folder.deleteRecursively();
    }

    juce::File folder;
};

/** Points MORLITH_PRESET_ROOT at another folder for as long as it lives. */
struct ScopedPresetRoot
{
    explicit ScopedPresetRoot (const juce::String& path)
        : previous (juce::SystemStats::getEnvironmentVariable (PlatformPaths::presetRootVariable, {}))
    {
        ::setenv (PlatformPaths::presetRootVariable, path.toRawUTF8(), 1);
    }

    explicit ScopedPresetRoot (const juce::File& root) : ScopedPresetRoot (root.getFullPathName()) {}

    ~ScopedPresetRoot()
    {
        if (previous.isEmpty())
            ::unsetenv (PlatformPaths::presetRootVariable);
        else
            ::setenv (PlatformPaths::presetRootVariable, previous.toRawUTF8(), 1);
    }

    juce::String previous;
};

inline bool runningAsRoot() { return ::geteuid() == 0; }

/** The parameter's value in real units. */
inline float realValue (juce::AudioProcessorValueTreeState& state, const char* id)
{
    auto* parameter = state.getParameter (id);
    return parameter == nullptr ? std::numeric_limits<float>::quiet_NaN()
                                : parameter->convertFrom0to1 (parameter->getValue());
}

/** The 18 normalised values in layout order. */
inline std::array<float, ParamIDs::numParameters> snapshot (juce::AudioProcessorValueTreeState& state)
{
    std::array<float, ParamIDs::numParameters> values {};

    for (size_t i = 0; i < values.size(); ++i)
        values[i] = state.getParameter (ParamIDs::layoutOrder[i])->getValue();

    return values;
}

/** Sets a value in real units, as a host would. */
inline void setReal (juce::AudioProcessorValueTreeState& state, const char* id, float value)
{
    auto* parameter = state.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

/** The embedded bytes of a shipped preset by its source file name. */
inline juce::MemoryBlock embeddedPreset (const juce::String& fileName)
{
    const auto index = EmbeddedResources::indexOfOriginalFilename (fileName);

    if (index < 0)
        return {};

    int size = 0;
    const auto* data = EmbeddedResources::getNamedResource (EmbeddedResources::namedResourceList[index], size);
    return data == nullptr ? juce::MemoryBlock() : juce::MemoryBlock (data, (size_t) size);
}

inline juce::MemoryBlock fileBytes (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return bytes;
}

/** The source tree's resources folder (tests are built from the source tree). */
inline juce::File sourceResources()
{
    // The build names the source folder: __FILE__ may be relative to the
    // folder the compiler ran in (a compiler cache makes it so), and the test
    // programs run from any folder.
    return juce::File (MORLITH_SOURCE_DIR).getChildFile ("resources");
}
} // namespace PresetTestSupport
