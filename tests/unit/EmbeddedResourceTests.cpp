/*
 * Verifies the table of resources compiled into the program: names and order, identifiers,
 * contents, and the refusal of names that are not in it. The expected order is built from the
 * preset table followed by the three lists below, so those lists must keep the table's sequence.
 * Lookups go from file name to index, from index to identifier, and from identifier to data and
 * size. Presets and images are compared with the files in the source tree, fonts by size and
 * header.
 */
#include "support/PresetTestSupport.h"
#include "tools/presetgen/FactoryPresetTable.h"

#include <juce_graphics/juce_graphics.h>

using namespace PresetTestSupport;

namespace
{
/** The hash by which the framework's generated lookup picks a resource. */
juce::uint32 generatedLookupHash (const char* text)
{
    // Unsigned arithmetic wraps at 32 bits by definition, so long names overflow harmlessly.
    juce::uint32 hash = 0;

    while (*text != 0)
        hash = 31 * hash + (juce::uint32) *text++;

    return hash;
}

// Width and height are those of the decoded picture, in pixels.
struct ImageEntry { const char* fileName; int width, height; };

// Nine entries in table order; with 27 presets ahead of them, the last one has index 27 + 8 = 35.
const ImageEntry images[] {
    { "ML_BG.png", 1792, 1056 },
    { "ML_KNOB_BLUE_BIG.png", 416, 416 },
    { "ML_KNOB_BLUE_SMALL.png", 160, 160 },
    { "ML_KNOB_PURPLE_BIG.png", 416, 416 },
    { "ML_KNOB_PURPLE_SMALL.png", 160, 160 },
    { "ML_KNOB_WHITE_SMALL.png", 160, 160 },
    { "ML_SLIDER_BLUE.png", 80, 92 },
    { "ML_SLIDER_PURPLE.png", 80, 92 },
    { "morlith Grid.png", 2824, 1738 },
};

// The size is the exact byte count of the font, which the font test requires.
struct FontEntry { const char* fileName; int bytes; };

const FontEntry fonts[] {
    { "JostBlack.ttf", 61692 },
    { "MontserratBold.ttf", 335788 },
    { "MontserratLight.ttf", 330888 },
    { "MontserratMedium.ttf", 330872 },
};

// Kept apart from the other images because these two come after the fonts in the table.
const ImageEntry legacyImages[] {
    { "morl_KNOB_BLACK.png", 128, 128 },
    { "morl_KNOB_WHITE.png", 128, 128 },
};
} // namespace

// The total is 27 presets, 9 images, 4 fonts and 2 further images, which makes 42.
TEST (EmbeddedResources, TablesListThe42ResourcesInOrderWithTheIdentifierRule)
{
    juce::StringArray expected;

    for (const auto& row : FactoryPresetTable::rows)
        expected.add (juce::String (row.name) + ".tav");

    for (const auto& image : images)
        expected.add (image.fileName);

    for (const auto& font : fonts)
        expected.add (font.fileName);

    for (const auto& image : legacyImages)
        expected.add (image.fileName);

    // The lengths have to agree before entries are compared by position; the test stops here if
    // they differ.
    ASSERT_EQ (expected.size(), EmbeddedResources::numResources);

    for (int i = 0; i < EmbeddedResources::numResources; ++i)
    {
        EXPECT_EQ (juce::String (EmbeddedResources::originalFilenames[i]), expected[i]) << i;
        EXPECT_EQ (juce::String (EmbeddedResources::namedResourceList[i]),
                   EmbeddedResources::identifierForFileName (expected[i])) << i;
    }

    struct RuleCase { const char* fileName; const char* identifier; };
    // Spaces and dots become underscores, hyphens and brackets are dropped, and a leading digit
    // gets an underscore in front. So "9 Lives (B).tav" turns into "_9_Lives_B_tav".
    const RuleCase rule[] {
        { "808 Transition.tav", "_808_Transition_tav" },
        { "Acoustic Guitar Less Transient-y.tav", "Acoustic_Guitar_Less_Transienty_tav" },
        { "morlith Grid.png", "morlith_Grid_png" },
        { "ML_BG.png", "ML_BG_png" },
        { "9 Lives (B).tav", "_9_Lives_B_tav" },
    };

    for (const auto& c : rule)
        EXPECT_EQ (EmbeddedResources::identifierForFileName (c.fileName), juce::String (c.identifier)) << c.fileName;
}

TEST (EmbeddedResources, EveryIdentifierGivesItsFilesBytes)
{
    const auto resources = sourceResources();

    for (int i = 0; i < EmbeddedResources::numResources; ++i)
    {
        const juce::String fileName (EmbeddedResources::originalFilenames[i]);
        // Starting at -1 shows that the lookup really writes the size.
        int size = -1;
        const auto* data = EmbeddedResources::getNamedResource (EmbeddedResources::namedResourceList[i], size);
        ASSERT_NE (data, nullptr) << fileName;
        ASSERT_GT (size, 0) << fileName;

        // Stays empty for the fonts, which are skipped by the comparison below and checked in a
        // test of their own.
        juce::File source;

        if (fileName.endsWith (".tav"))
            source = resources.getChildFile ("presets").getChildFile (fileName);
        else if (fileName.endsWith (".png"))
            source = resources.getChildFile ("images").getChildFile (fileName);

        if (source != juce::File())
        {
            // Compares whole contents, so stale embedded data shows up as soon as a source file
            // has changed.
            EXPECT_EQ (juce::MemoryBlock (data, (size_t) size), fileBytes (source)) << fileName;
        }
    }

    int size = 0;
    const auto* defaultPreset = EmbeddedResources::getNamedResource ("Default_tav", size);
    ASSERT_NE (defaultPreset, nullptr);
    EXPECT_TRUE (juce::String::fromUTF8 (defaultPreset, size).startsWith ("<morlithPreset"));
    EXPECT_EQ (size, (int) resources.getChildFile ("presets/Default.tav").getSize());

    // Nothing asks for the grid picture, but it is there.
    EXPECT_NE (EmbeddedResources::getNamedResource ("morlith_Grid_png", size), nullptr);
}

TEST (EmbeddedResources, FontsAreTheRegistryFilesAndImagesHaveTheirPixelSizes)
{
    for (const auto& font : fonts)
    {
        // An unknown name gives -1, so the index is checked before it is used to read the
        // identifier table.
        const auto index = EmbeddedResources::indexOfOriginalFilename (font.fileName);
        ASSERT_GE (index, 0) << font.fileName;
        int size = 0;
        const auto* data = EmbeddedResources::getNamedResource (EmbeddedResources::namedResourceList[index], size);
        ASSERT_NE (data, nullptr);
        EXPECT_EQ (size, font.bytes) << font.fileName;
        // TrueType outlines: version 1.0 in the table directory.
        EXPECT_EQ (juce::ByteOrder::bigEndianInt (data), 0x00010000u) << font.fileName;
    }

    // An ASSERT inside the lambda leaves only the lambda, so the remaining images are still
    // examined after a bad one.
    auto checkImage = [] (const ImageEntry& entry)
    {
        const auto index = EmbeddedResources::indexOfOriginalFilename (entry.fileName);
        ASSERT_GE (index, 0) << entry.fileName;
        int size = 0;
        const auto* data = EmbeddedResources::getNamedResource (EmbeddedResources::namedResourceList[index], size);
        ASSERT_NE (data, nullptr);
        // Decoding the embedded bytes proves that the data is a complete, readable picture, not
        // just that the entry exists.
        const auto image = juce::ImageFileFormat::loadFrom (data, (size_t) size);
        ASSERT_TRUE (image.isValid()) << entry.fileName;
        EXPECT_EQ (image.getWidth(), entry.width) << entry.fileName;
        EXPECT_EQ (image.getHeight(), entry.height) << entry.fileName;
    };

    for (const auto& image : images)
        checkImage (image);

    for (const auto& image : legacyImages)
        checkImage (image);
}

// A hash match alone must not be enough for a lookup, since two names can share a hash; the full
// text has to agree.
TEST (EmbeddedResources, LookupMatchesIdentifiersExactlyAndRefusesEverythingElse)
{
    // A name with the same generated hash as "Default_tav" ('D','e' -> 'E','F').
    const char* collidingName = "EFfault_tav";
    // The first two letters give 31 * 68 + 101 = 2209 for 'D','e' and 31 * 69 + 70 = 2209 for
    // 'E','F'. The rest of the names is identical, so the hashes stay equal to the end.
    ASSERT_EQ (generatedLookupHash (collidingName), generatedLookupHash ("Default_tav"));

    // Near misses of a valid identifier: the file name itself, wrong case, a trailing space, one
    // letter too few or too many, a bare prefix and a path.
    const char* refused[] { collidingName, "Default.tav", "default_tav", "Default_tav ", "Default_ta",
                            "Default_tavX", "", "ML_BG", "../Default_tav" };

    for (const auto* name : refused)
    {
        // A non-zero start value shows that a refused lookup resets the size instead of leaving
        // the caller's old number.
        int size = 123;
        EXPECT_EQ (EmbeddedResources::getNamedResource (name, size), nullptr) << name;
        EXPECT_EQ (size, 0) << name;
    }

    int size = 123;
    // A null name is refused like an unknown one, without being read.
    EXPECT_EQ (EmbeddedResources::getNamedResource (nullptr, size), nullptr);
    EXPECT_EQ (size, 0);

    // A caller holding a source file name finds it through the table.
    EXPECT_EQ (EmbeddedResources::indexOfOriginalFilename ("Default.tav"), 2);
    EXPECT_EQ (EmbeddedResources::indexOfOriginalFilename ("morlith Grid.png"), 35);
    // File names are matched with their case, and a name without an entry gives -1.
    EXPECT_EQ (EmbeddedResources::indexOfOriginalFilename ("default.tav"), -1);
    EXPECT_EQ (EmbeddedResources::indexOfOriginalFilename ({}), -1);
}
