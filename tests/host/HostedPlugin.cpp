/*
 * Locates the VST3 module, reads the single plug-in description it must hold and builds instances
 * from that. Failures are recorded as non-fatal test expectations, so execution continues and
 * callers still have to check the returned bool or pointer.
 */
#include "HostedPlugin.h"

#include "Vst3Reference.h"

#include <gtest/gtest.h>

namespace morlith::vst3host
{
juce::File modulePath()
{
    if (const auto named = fileFromEnvironment ("MORLITH_VST3_MODULE"); named != juce::File())
        return named;

   #ifdef MORLITH_VST3_BUNDLE
    return juce::File (MORLITH_VST3_BUNDLE);
   #else
    return {};
   #endif
}

bool describeModule (juce::VST3PluginFormat& format, juce::PluginDescription& description)
{
    const auto path = modulePath();
    EXPECT_TRUE (path.exists()) << path.getFullPathName();

    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, path.getFullPathName());
    EXPECT_EQ (types.size(), 1) << path.getFullPathName();

    // EXPECT_EQ does not leave the function, so this check keeps types[0] from being dereferenced
    // when the scan found nothing.
    if (types.size() != 1)
        return false;

    description = *types[0];
    return true;
}

std::unique_ptr<juce::AudioPluginInstance> createInstance (juce::VST3PluginFormat& format,
                                                          const juce::PluginDescription& description)
{
    juce::String error;
    auto result = format.createInstanceFromDescription (description, 44100.0, 512, error);
    EXPECT_TRUE (error.isEmpty()) << error;
    return result;
}
} // namespace morlith::vst3host
