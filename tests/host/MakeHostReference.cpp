// Writes the in-process output of the plug-in for the cases in
// HostReferenceCases.h to the file named on the command line, for the VST3
// host test to compare against. Format, per case: the name's length (int32)
// and bytes, then numChannels x numSamples float32 values, channel by channel.

#include "HostReferenceCases.h"

#include "engine/PluginProcessor.h"
#include "tests/support/TemporaryPresetRoot.h"

#include <iostream>

namespace
{
// Scans the whole parameter list for each setting without stopping at a match, so parameters that
// share a name all get the value. A name without a match changes nothing.
void apply (MorlithAudioProcessor& processor, const std::vector<hostref::Setting>& settings)
{
    for (const auto& s : settings)
        for (auto* p : processor.getParameters())
            if (p->getName (100) == s.name)
                p->setValueNotifyingHost (s.normalised);
}
} // namespace

// Renders each case block by block and appends it to the file. Exits with 2 for a wrong argument
// count and 1 when the file cannot be opened or written.
int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: MorlithHostReference <output file>\n";
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI juce;
    const TemporaryPresetRoot presetRoot ("morlith-host-reference");
    juce::FileOutputStream out { juce::File (juce::String::fromUTF8 (argv[1])) };

    // The stream opens an existing file at its end, so it is rewound and truncated to drop the
    // earlier contents.
    if (! out.openedOk() || ! out.setPosition (0) || ! out.truncate().wasOk())
    {
        std::cerr << "cannot write " << argv[1] << "\n";
        return 1;
    }

    for (const auto& c : hostref::cases())
    {
        // A new processor per case keeps one case's state out of the next.
        MorlithAudioProcessor processor;
        processor.setPlayConfigDetails (hostref::numChannels, hostref::numChannels, hostref::sampleRate, hostref::blockSize);
        processor.prepareToPlay (hostref::sampleRate, hostref::blockSize);
        apply (processor, c.atStart);

        juce::AudioBuffer<float> all (hostref::numChannels, hostref::numSamples);
        juce::MidiBuffer midi;

        for (int b = 0; b < hostref::numBlocks; ++b)
        {
            // Cases without a change hold -1, which b never equals. With 6, the new values first
            // act at sample 6 * 512 = 3072.
            if (b == c.changeBlock)
                apply (processor, c.atChange);

            // Refers to a slice of all without copying, so processing in place leaves the output
            // there; block 2 covers samples 1024 to 1535.
            juce::AudioBuffer<float> block (all.getArrayOfWritePointers(), hostref::numChannels,
                                            b * hostref::blockSize, hostref::blockSize);

            for (int ch = 0; ch < hostref::numChannels; ++ch)
                for (int i = 0; i < hostref::blockSize; ++i)
                    block.setSample (ch, i, hostref::input (ch, b * hostref::blockSize + i));

            processor.processBlock (block, midi);
        }

        processor.releaseResources();
        const juce::String name (c.name);
        // The length counts UTF-8 bytes without a terminator: 8 for "defaults".
        out.writeInt ((int) name.getNumBytesAsUTF8());
        out.write (name.toRawUTF8(), name.getNumBytesAsUTF8());

        for (int ch = 0; ch < hostref::numChannels; ++ch)
            out.write (all.getReadPointer (ch), sizeof (float) * (size_t) hostref::numSamples);
    }

    // Flushing first lets a failure in the last buffered write reach the exit code.
    out.flush();
    return out.getStatus().wasOk() ? 0 : 1;
}
