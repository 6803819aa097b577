// Costs of the preset store as a host sees them: constructing a processor when
// the factory presets are already installed (hosts that scan plug-ins
// construct many), loading one preset and saving one.
//
// The benchmarks run in a preset root of their own: MORLITH_PRESET_ROOT points
// to a temporary folder for the whole benchmark program (unless it is already
// set), so no benchmark touches the user's presets.

#include "engine/PluginProcessor.h"
#include "tests/support/TemporaryPresetRoot.h"

#include <benchmark/benchmark.h>

namespace
{
const TemporaryPresetRoot benchmarkPresetRoot ("morlith-benchmark-presets");

/** Construction and destruction of a processor whose factory presets are up to date. */
void constructProcessorWithPresetsInstalled (benchmark::State& state)
{
    {
        MorlithAudioProcessor first; // installs the factory presets once
    }

    for (auto _ : state)
    {
        MorlithAudioProcessor processor;
        benchmark::DoNotOptimize (processor.presetStore.get());
    }
}

void loadOnePreset (benchmark::State& state)
{
    MorlithAudioProcessor processor;
    const auto file = processor.presetStore->resolve ("Factory/Kick Drum Huge");

    for (auto _ : state)
        benchmark::DoNotOptimize (processor.presetStore->load (file));
}

void saveOnePreset (benchmark::State& state)
{
    MorlithAudioProcessor processor;
    juce::String savedName;
    juce::File savedFile;

    for (auto _ : state)
        benchmark::DoNotOptimize (processor.presetStore->saveUserPreset ("Benchmark", savedName, savedFile).code);

    savedFile.deleteFile();
}
} // namespace

BENCHMARK (constructProcessorWithPresetsInstalled)->Unit (benchmark::kMicrosecond);
BENCHMARK (loadOnePreset)->Unit (benchmark::kMicrosecond);
BENCHMARK (saveOnePreset)->Unit (benchmark::kMicrosecond);
