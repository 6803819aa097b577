#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace morlith::vst3host
{
/** The module to load: MORLITH_VST3_MODULE when set, else the bundle this
    build made. Under Windows the framework's VST3 hosting loads the DLL inside
    the bundle (Contents/x86_64-win/Morlith.vst3), so the Windows run names it. */
juce::File modulePath();

/** The one plug-in the module describes, or false (with a test failure) when
    it describes none or several. */
bool describeModule (juce::VST3PluginFormat& format, juce::PluginDescription& description);

/** A new instance of the described plug-in at 44.1 kHz, 512 samples; a test
    failure names the framework's error when there is none. */
std::unique_ptr<juce::AudioPluginInstance> createInstance (juce::VST3PluginFormat& format,
                                                          const juce::PluginDescription& description);
} // namespace morlith::vst3host
