/*
 * Keeps what a test run sees as properties of one ValueTree, which a recording run fills and
 * writes out at its end and a comparing run reads in at its start. The mode set by
 * setUpFromEnvironment decides whether text and number store a value, check it against the stored
 * one or do nothing. Setup must therefore come before the first check and finish after the last; a
 * check made earlier passes without being recorded or compared.
 */
#include "Vst3Reference.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace morlith::vst3host
{
namespace
{
const juce::Identifier treeType { "MorlithVst3Reference" };
} // namespace

juce::File fileFromEnvironment (const char* name)
{
    const auto* path = std::getenv (name);

    if (path == nullptr || *path == 0)
        return {};

    return juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (path));
}

Vst3Reference& Vst3Reference::get()
{
    static Vst3Reference instance;
    return instance;
}

bool Vst3Reference::setUpFromEnvironment (juce::String& error)
{
    // The input variable wins: when both are set, the run compares and writes nothing.
    if (const auto input = fileFromEnvironment ("MORLITH_VST3_REFERENCE_IN"); input != juce::File())
    {
        juce::FileInputStream in (input);

        if (! in.openedOk())
        {
            error = "cannot read the reference " + input.getFullPathName();
            return false;
        }

        values = juce::ValueTree::readFromStream (in);

        // Data that holds no tree gives an invalid one, which has no type and is refused here too.
        if (! values.hasType (treeType))
        {
            error = "not a reference file: " + input.getFullPathName();
            return false;
        }

        mode = Mode::compare;
        return true;
    }

    output = fileFromEnvironment ("MORLITH_VST3_REFERENCE_OUT");

    if (output != juce::File())
    {
        values = juce::ValueTree (treeType);
        mode = Mode::record;
    }

    return true;
}

bool Vst3Reference::finish() const
{
    if (mode != Mode::record)
        return true;

    // FileOutputStream appends to an existing file, so an old reference would stay in front of the
    // new one.
    output.deleteFile();
    juce::FileOutputStream out (output);

    if (! out.openedOk())
        return false;

    values.writeToStream (out);
    out.flush();
    return out.getStatus().wasOk();
}

juce::var Vst3Reference::recorded (const juce::String& key) const
{
    const juce::Identifier id (key);
    // Without this check a missing key would read as 0 or empty text and could pass.
    EXPECT_TRUE (values.hasProperty (id)) << "the reference has nothing for " << key;
    return values.getProperty (id);
}

void Vst3Reference::text (const juce::String& key, const juce::String& seen)
{
    if (mode == Mode::record)
    {
        values.setProperty (key, seen, nullptr);
    }
    else if (mode == Mode::compare)
    {
        EXPECT_EQ (recorded (key).toString(), seen) << key;
    }
}

void Vst3Reference::number (const juce::String& key, double seen, double tolerance)
{
    if (mode == Mode::record)
    {
        values.setProperty (key, seen, nullptr);
    }
    else if (mode == Mode::compare)
    {
        EXPECT_NEAR ((double) recorded (key), seen, tolerance) << key;
    }
}

void Vst3Reference::blob (const juce::String& key, const juce::MemoryBlock& seen)
{
    if (mode == Mode::record)
        values.setProperty (key, seen, nullptr);
}

juce::MemoryBlock Vst3Reference::recordedBlob (const juce::String& key) const
{
    if (const auto* block = values.getProperty (key).getBinaryData())
        return *block;

    return {};
}
} // namespace morlith::vst3host
