#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

bool renderProcessorCases (const juce::File& dir);

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;

    // --render-outputs=DIR writes the processor cases' output instead of timing
    // them, for bit-for-bit comparisons of two builds (tools/compare-outputs.sh).
    const juce::String renderFlag ("--render-outputs=");

    if (argc == 2 && juce::String (argv[1]).startsWith (renderFlag))
    {
        const auto dir = juce::File::getCurrentWorkingDirectory().getChildFile (
            juce::String (argv[1]).substring (renderFlag.length()));
        return dir.createDirectory() && renderProcessorCases (dir) ? 0 : 1;
    }

    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
