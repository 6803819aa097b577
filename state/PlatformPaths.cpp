#include "PlatformPaths.h"

namespace PlatformPaths
{
juce::File presetRootFolder (const juce::String& productFolderName)
{
    const auto overridden = juce::SystemStats::getEnvironmentVariable (presetRootVariable, {}).trim();

    if (overridden.isNotEmpty() && juce::File::isAbsolutePath (overridden))
        return juce::File (overridden);

    // The per-user application-data folder: roaming AppData on Windows,
    // ~/Library on macOS, $XDG_CONFIG_HOME or ~/.config on Linux.
    const auto appData = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
    const auto product = productFolderName.trim();

    if (appData.getFullPathName().isEmpty() || ! juce::File::isAbsolutePath (appData.getFullPathName())
        || product.isEmpty() || product.containsAnyOf ("/\\:") || product == "." || product == "..")
        return {};

    return appData.getChildFile ("Tavrin").getChildFile (product).getChildFile ("Presets");
}
} // namespace PlatformPaths
