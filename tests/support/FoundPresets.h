#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

/** The preset files the preset fuzz target found (tests/fuzz/findings), and
    the deep ones grown to the size a preset file may have. Needs
    MORLITH_SOURCE_DIR.
    - preset-deep-*.tav: damaged tags hide thousands of nesting levels from
      any walk of the markup that keeps track of quoted values; the
      framework's parser recurses once per level and exhausts the stack.
    - preset-overlong-zero.tav: an overlong zero ("\xc0\x80") ends the text
      for the reader's checks, while the parser goes on past it to an
      instruction followed by text, on which it loops for ever. */
namespace FoundPresets
{
inline juce::File findingsFolder()
{
    return juce::File (MORLITH_SOURCE_DIR).getChildFile ("tests/fuzz/findings");
}

/** The found files whose names match the pattern, by name. */
inline juce::Array<juce::File> found (const juce::String& pattern = "*.tav")
{
    auto files = findingsFolder().findChildFiles (juce::File::findFiles, false, pattern);
    files.sort();
    return files;
}

inline juce::Array<juce::File> deep() { return found ("preset-deep-*.tav"); }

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
} // namespace FoundPresets
