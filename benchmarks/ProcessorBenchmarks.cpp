#include "engine/PluginProcessor.h"

#include <benchmark/benchmark.h>

#include <utility>
#include <vector>

namespace
{
using namespace ParamIDs;

enum Case { defaults = 0, everyStage = 1, everyFilterRamping = 2 };

void setRaw (MorlithAudioProcessor& p, LayoutIndex index, float value)
{
    p.rawParameterValues[(size_t) index]->store (value);
}

/** Two sets of filter-relevant values; case (c) alternates between them every
    block, so that every one of them ramps in every block. */
void setFilterValues (MorlithAudioProcessor& p, bool second)
{
    setRaw (p, iBassFrequency, second ? 140.0f : 45.0f);
    setRaw (p, iBassDrive, second ? 85.0f : 30.0f);
    setRaw (p, iBassAmplitude, second ? 90.0f : 20.0f);
    setRaw (p, iMainDriveFrequency, second ? 6000.0f : 900.0f);
    setRaw (p, iMainDriveQ, second ? 80.0f : 20.0f);
    setRaw (p, iMainDriveSaturation, second ? 70.0f : 10.0f);
    p.setTuningLimit (second ? 220.0f : 120.0f);
    p.setTuningHpRatio (second ? 1.8f : 0.7f);
    p.setTuningLpRatio (second ? 9.0f : 4.0f);
}

/** One benchmark case: the processor set up and prepared, its input block,
    and the parameter moves before each block. */
struct ProcessorCase
{
    ProcessorCase (Case k, int block, double rate)
        : kind (k)
        , blockSize (block)
        , sampleRate (rate)
    {
        if (kind == everyStage)
        {
            const std::pair<LayoutIndex, float> values[] {
                { iKem, 70.0f },    { iClipMode, 2.0f },      { iMsDelayForPhase, 3.0f }, { iWetPolarity, 1.0f },
                { iTrafoOn, 1.0f }, { iBassAmplitude, 50.0f }, { iBassDrive, 60.0f },    { iMainDriveSaturation, 50.0f },
            };

            for (const auto& [index, value] : values)
                setRaw (processor, index, value);

            processor.setV3Enabled (true);
        }
        else if (kind == everyFilterRamping)
        {
            setRaw (processor, iKem, 50.0f);
        }

        processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);

        juce::Random random (1);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                input.setSample (c, i,
                                 0.5f * std::sin (0.01f * (float) i + (float) c) + 0.2f * (random.nextFloat() - 0.5f));
    }

    void processNextBlock()
    {
        if (kind == everyFilterRamping)
            setFilterValues (processor, second = ! second);

        for (int c = 0; c < 2; ++c)
            buffer.copyFrom (c, 0, input, c, 0, blockSize);

        processor.processBlock (buffer, midi);
    }

    const Case kind;
    const int blockSize;
    const double sampleRate;
    MorlithAudioProcessor processor;
    juce::AudioBuffer<float> input { 2, blockSize }, buffer { 2, blockSize };
    juce::MidiBuffer midi;
    bool second = false;
};

/** One stereo block after another through the processor; the range arguments
    are the case, the block size and the sample rate. Reports the time per
    sample and channel and the real-time factor (audio time / CPU time). */
void processBlocks (benchmark::State& state)
{
    const auto sampleRate = (double) state.range (2);
    ProcessorCase run ((Case) state.range (0), (int) state.range (1), sampleRate);

    for (auto _ : state)
    {
        run.processNextBlock();
        benchmark::DoNotOptimize (run.buffer.getReadPointer (0));
        benchmark::ClobberMemory();
    }

    const auto samples = (double) state.iterations() * run.blockSize;
    // An inverted rate prints with a unit of seconds; scaled by 1e-9 it reads
    // as nanoseconds per sample and channel. The real-time factor is audio
    // time over processing time.
    state.counters["ns_per_sample_channel"] = benchmark::Counter (samples * 2.0 * 1.0e-9,
                                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["realtime_factor"] = benchmark::Counter (samples / sampleRate, benchmark::Counter::kIsRate);
}

std::vector<std::vector<int64_t>> caseArguments()
{
    std::vector<std::vector<int64_t>> list;

    for (int kind : { defaults, everyStage, everyFilterRamping })
    {
        for (int block : { 32, 512, 4096 })
            list.push_back ({ kind, block, 48000 });

        list.push_back ({ kind, 512, 96000 });
    }

    return list;
}

void cases (benchmark::internal::Benchmark* b)
{
    b->ArgNames ({ "case", "block", "rate" });

    for (const auto& args : caseArguments())
        b->Args (args);
}
} // namespace

/** Writes the output of every processBlocks case over its first two seconds
    of audio as raw floats, block after block and channel after channel, to
    <dir>/processBlocks-<case>-<block>-<rate>.f32. */
bool renderProcessorCases (const juce::File& dir)
{
    for (const auto& args : caseArguments())
    {
        ProcessorCase run ((Case) args[0], (int) args[1], (double) args[2]);
        juce::FileOutputStream out (dir.getChildFile ("processBlocks-" + juce::String (args[0]) + "-"
                                                      + juce::String (args[1]) + "-" + juce::String (args[2])
                                                      + ".f32"));
        out.setPosition (0);
        out.truncate();

        for (int done = 0; done < 2 * (int) args[2]; done += run.blockSize)
        {
            run.processNextBlock();

            for (int c = 0; c < 2; ++c)
                if (! out.write (run.buffer.getReadPointer (c), sizeof (float) * (size_t) run.blockSize))
                    return false;
        }
    }

    return true;
}

BENCHMARK (processBlocks)->Apply (cases);
