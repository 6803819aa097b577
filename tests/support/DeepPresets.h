#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

/** Preset files whose damaged tags hide thousands of nesting levels from any
    walk of the markup that keeps track of quoted values: the preset fuzz
    target's findings (tests/fuzz/findings), and the same shape grown to the
    size a preset file may have. The framework's parser recurses once per
    level and exhausts the stack on them. Needs MORLITH_SOURCE_DIR. */
namespace DeepPresets
{
inline juce::File findingsFolder()
{
    return juce::File (MORLITH_SOURCE_DIR).getChildFile ("tests/fuzz/findings");
}

/** The found files, by name. */
inline juce::Array<juce::File> found()
{
    auto files = findingsFolder().findChildFiles (juce::File::findFiles, false, "preset-deep-*.tav");
    files.sort();
    return files;
}

/** The file with its third long run of "<a>" (at least 20 in a row; the last
    one when there are fewer runs) repeated until the file has about
    `targetBytes` bytes: about 327,000 levels at a megabyte. */
inline juce::MemoryBlock grownTo (const juce::MemoryBlock& file, size_t targetBytes = 1000000)
{
    const std::string bytes (static_cast<const char*> (file.getData()), file.getSize());
    const std::string level ("<a>");
    std::vector<std::pair<size_t, size_t>> runs;

    for (size_t at = bytes.find (level); at != std::string::npos;)
    {
        auto end = at;

        while (bytes.compare (end, level.size(), level) == 0)
            end += level.size();

        if ((end - at) / level.size() >= 20)
            runs.emplace_back (at, end);

        at = bytes.find (level, end);
    }

    if (runs.empty())
        return file;

    const auto [start, end] = runs[std::min<size_t> (2, runs.size() - 1)];
    const auto levels = (targetBytes - std::min (targetBytes, bytes.size())) / level.size() + (end - start) / level.size();

    std::string grown = bytes.substr (0, start);

    for (size_t i = 0; i < levels; ++i)
        grown += level;

    grown += bytes.substr (end);
    return { grown.data(), grown.size() };
}
} // namespace DeepPresets
