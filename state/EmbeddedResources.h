#pragma once

#include <juce_core/juce_core.h>

/** The 42 byte blocks compiled into the module: the 27 factory presets, the 11
    interface images and the 4 typefaces, with their identifiers and source
    file names.

    Use this lookup instead of the generated `BinaryData::getNamedResource`,
    which picks a resource by a 32-bit hash of the name alone and so also
    answers names that merely share a hash with an identifier. The interface
    refers to its images and fonts directly (`BinaryData::ML_BG_png` and its
    size); everything here is read-only static data and may be used on any
    thread.
*/
namespace EmbeddedResources
{
inline constexpr int numResources = 42;
inline constexpr int numPresetResources = 27;

/** The identifiers, index for index with originalFilenames: the 27 presets
    first, then the images and fonts. */
extern const char* const namedResourceList[numResources];

/** The source file name of each resource ("808 Transition.tav", "ML_BG.png"). */
extern const char* const originalFilenames[numResources];

/** The bytes of the resource whose identifier equals the text exactly (case
    included), and its size in bytes. For a null, empty or unknown identifier
    returns null and sets the size to 0. Allocates nothing. Any thread. */
const char* getNamedResource (const char* identifierUTF8, int& dataSizeInBytes) noexcept;

/** The index of the resource whose source file name equals the text exactly,
    or -1. Any thread. */
int indexOfOriginalFilename (const juce::String& fileName) noexcept;

/** The identifier rule: the file name with every space and "." turned into
    "_", every character other than an ASCII letter, digit or "_" dropped, and
    "_" put in front when it would start with a digit. Any thread. */
juce::String identifierForFileName (const juce::String& fileName);
} // namespace EmbeddedResources
