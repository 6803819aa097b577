#pragma once

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdlib>
#include <memory>

namespace morlith::vst3host
{
/** The module the tests load: MORLITH_VST3_MODULE when set, else the bundle this build made.
    Under Windows the framework's VST3 hosting loads the DLL inside the bundle
    (Contents/x86_64-win/Morlith.vst3), so the Windows run names that file.
    Any thread. */
inline juce::File modulePath()
{
    if (const auto* path = std::getenv ("MORLITH_VST3_MODULE"); path != nullptr && *path != 0)
        return juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (path));

   #ifdef MORLITH_VST3_BUNDLE
    return juce::File (MORLITH_VST3_BUNDLE);
   #else
    return {};
   #endif
}

/** Where the loaded plug-in keeps its presets: MORLITH_PRESET_ROOT when set (the plug-in reads
    it too), else the folder this build gives it, else the plug-in's own default under the
    user's application-data folder (the Windows run: roaming AppData of the Wine prefix).
    Any thread. */
inline juce::File presetRoot()
{
    const auto overridden = juce::SystemStats::getEnvironmentVariable ("MORLITH_PRESET_ROOT", {}).trim();

    if (overridden.isNotEmpty())
        return juce::File (overridden);

   #ifdef MORLITH_HOST_TEST_PRESET_ROOT
    return juce::File (MORLITH_HOST_TEST_PRESET_ROOT);
   #else
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Tavrin/Morlith/Presets");
   #endif
}

/** Runs the message loop for a while, so that what the host queued for the plug-in's
    controller reaches it. Message thread only. */
inline void pumpMessages (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

/** Loads the built Morlith module through the framework's VST3 hosting.
    Everything runs on the test's (message) thread. */
class Vst3Host : public ::testing::Test
{
public:
    /** The first parameter of the instance with this name: for "Bypass" the plug-in's own one,
        which comes before the wrapper's. */
    static juce::AudioProcessorParameter* parameterNamed (juce::AudioPluginInstance& plugin, const juce::String& name)
    {
        for (auto* p : plugin.getParameters())
            if (p->getName (100) == name)
                return p;

        return nullptr;
    }

    static juce::AudioProcessor::BusesLayout layout (const juce::AudioChannelSet& in, const juce::AudioChannelSet& out)
    {
        juce::AudioProcessor::BusesLayout result;
        result.inputBuses.add (in);
        result.outputBuses.add (out);
        return result;
    }

protected:
    void SetUp() override
    {
        ASSERT_TRUE (modulePath().exists()) << modulePath().getFullPathName();

        juce::OwnedArray<juce::PluginDescription> types;
        format.findAllTypesForFile (types, modulePath().getFullPathName());
        ASSERT_EQ (types.size(), 1);
        description = *types[0];

        instance = load();
        ASSERT_NE (instance, nullptr);
    }

    /** A new, inactive instance of the plug-in. */
    std::unique_ptr<juce::AudioPluginInstance> load()
    {
        juce::String error;
        auto result = format.createInstanceFromDescription (description, 44100.0, 512, error);
        EXPECT_TRUE (error.isEmpty()) << error;
        return result;
    }

    juce::AudioProcessorParameter* parameterNamed (const juce::String& name) { return parameterNamed (*instance, name); }

    juce::VST3PluginFormat format;
    juce::PluginDescription description;
    std::unique_ptr<juce::AudioPluginInstance> instance;
};
} // namespace morlith::vst3host
