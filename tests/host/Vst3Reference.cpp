#include "Vst3Reference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <iostream>

namespace morlith::vst3host
{
namespace
{
const juce::Identifier treeType { "MorlithVst3Reference" };

juce::File fileFromEnvironment (const char* name)
{
    const auto* path = std::getenv (name);

    if (path == nullptr || *path == 0)
        return {};

    return juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (path));
}

juce::MemoryBlock toBlock (const juce::AudioBuffer<float>& buffer)
{
    juce::MemoryBlock block;

    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        block.append (buffer.getReadPointer (channel), sizeof (float) * (size_t) buffer.getNumSamples());

    return block;
}
} // namespace

Vst3Reference& Vst3Reference::get()
{
    static Vst3Reference instance;
    return instance;
}

bool Vst3Reference::setUpFromEnvironment (juce::String& error)
{
    if (const auto input = fileFromEnvironment ("MORLITH_VST3_REFERENCE_IN"); input != juce::File())
    {
        juce::FileInputStream in (input);

        if (! in.openedOk())
        {
            error = "cannot read the reference " + input.getFullPathName();
            return false;
        }

        values = juce::ValueTree::readFromStream (in);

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

void Vst3Reference::samples (const juce::String& key, const juce::AudioBuffer<float>& seen)
{
    if (mode == Mode::record)
    {
        values.setProperty (key, toBlock (seen), nullptr);
        return;
    }

    if (mode != Mode::compare)
        return;

    const auto expected = recordedSamples (key, seen.getNumChannels());
    ASSERT_EQ (expected.getNumSamples(), seen.getNumSamples()) << key << ": length";

    double largest = 0.0;
    int where = 0, whichChannel = 0;

    for (int channel = 0; channel < seen.getNumChannels(); ++channel)
        for (int i = 0; i < seen.getNumSamples(); ++i)
        {
            const auto difference = std::abs ((double) seen.getSample (channel, i) - (double) expected.getSample (channel, i));

            if (difference > largest)
            {
                largest = difference;
                where = i;
                whichChannel = channel;
            }
        }

    std::cout << "  " << key << ": largest difference from the reference " << largest << " (channel "
              << whichChannel << ", sample " << where << ")" << std::endl;
    EXPECT_LE (largest, sampleTolerance) << key << ": channel " << whichChannel << ", sample " << where;
}

juce::AudioBuffer<float> Vst3Reference::recordedSamples (const juce::String& key, int channels) const
{
    const auto* block = values.getProperty (key).getBinaryData();

    if (block == nullptr || channels <= 0)
        return {};

    const auto length = (int) (block->getSize() / sizeof (float)) / channels;
    juce::AudioBuffer<float> buffer (channels, length);
    const auto* data = static_cast<const float*> (block->getData());

    for (int channel = 0; channel < channels; ++channel)
        buffer.copyFrom (channel, 0, data + (size_t) channel * (size_t) length, length);

    return buffer;
}
} // namespace morlith::vst3host
