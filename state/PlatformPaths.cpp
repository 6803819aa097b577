#include "PlatformPaths.h"

#if JUCE_WINDOWS
 #include <windows.h>

 #include <vector>
#else
 #include <sys/stat.h>

 #include <cstdlib>
 #include <memory>
#endif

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

#if JUCE_WINDOWS
juce::File resolvedPath (const juce::File& file)
{
    const auto path = file.getFullPathName();

    if (path.isEmpty())
        return {};

    // Opening with backup semantics opens folders too; the final path of the
    // handle is the path with every link and junction resolved.
    const auto handle = CreateFileW (path.toWideCharPointer(), FILE_READ_ATTRIBUTES,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                     FILE_FLAG_BACKUP_SEMANTICS, nullptr);

    if (handle == INVALID_HANDLE_VALUE)
        return {};

    std::vector<wchar_t> buffer (MAX_PATH + 1);
    DWORD length = 0;

    for (;;)
    {
        length = GetFinalPathNameByHandleW (handle, buffer.data(), (DWORD) buffer.size(),
                                            FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);

        if (length < buffer.size())
            break;

        buffer.resize ((size_t) length + 1);
    }

    CloseHandle (handle);

    if (length == 0)
        return {};

    // Windows answers "\\?\C:\..." or "\\?\UNC\server\share\..."; the framework's
    // paths are "C:\..." and "\\server\share\...".
    auto resolved = juce::String (buffer.data(), (size_t) length);

    if (resolved.startsWith ("\\\\?\\UNC\\"))
        resolved = "\\\\" + resolved.substring (8);
    else if (resolved.startsWith ("\\\\?\\"))
        resolved = resolved.substring (4);

    return juce::File::isAbsolutePath (resolved) ? juce::File (resolved) : juce::File();
}

bool isRegularFile (const juce::File& file)
{
    const auto path = file.getFullPathName();

    if (path.isEmpty())
        return false;

    const auto attributes = GetFileAttributesW (path.toWideCharPointer());
    constexpr DWORD notRegular = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE;
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & notRegular) == 0;
}
#else
juce::File resolvedPath (const juce::File& file)
{
    const auto path = file.getFullPathName();

    if (path.isEmpty())
        return {};

    const std::unique_ptr<char, decltype (&std::free)> resolved (::realpath (path.toRawUTF8(), nullptr), &std::free);
    return resolved != nullptr ? juce::File (juce::String::fromUTF8 (resolved.get())) : juce::File();
}

bool isRegularFile (const juce::File& file)
{
    const auto path = file.getFullPathName();
    struct stat info = {};
    return path.isNotEmpty() && ::lstat (path.toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
}
#endif
} // namespace PlatformPaths
