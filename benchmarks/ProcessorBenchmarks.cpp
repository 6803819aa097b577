#include "engine/PluginProcessor.h"

#include <benchmark/benchmark.h>

namespace
{
/** One stereo block through the processor at its default settings. */
void processDefaultBlock (benchmark::State& state)
{
    const auto blockSize = static_cast<int> (state.range (0));
    MorlithAudioProcessor processor;
    processor.setPlayConfigDetails (2, 2, 48000.0, blockSize);
    processor.prepareToPlay (48000.0, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    juce::Random random (1);

    for (auto _ : state)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (c, i, random.nextFloat() * 0.5f - 0.25f);

        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    state.SetItemsProcessed (state.iterations() * blockSize);
}
} // namespace

BENCHMARK (processDefaultBlock)->Arg (512);
