// Writes what the Ardour session test must measure: the plug-in's processor,
// run in-process on the dummy backend's capture signal through the steps of
// ArdourSessionCase.h, and the levels before and after it in each step. The
// file is a Lua table that tests/daw/morlith-session.lua loads.
//
// The run is made twice, with the plug-in starting at different points of
// the sines and the steps measured at different times, as happens in Ardour;
// the program fails when the two disagree by more than a fraction of the
// tolerance, or when a step that should change the sound cannot be told from
// the dry signal at that tolerance.

#include "ArdourSessionCase.h"

#include "engine/PluginProcessor.h"
#include "tests/support/TemporaryPresetRoot.h"

#include <array>
#include <cmath>
#include <iostream>

namespace
{
struct Levels
{
    std::array<double, 2> rms {}, peak {};
};

struct StepResult
{
    Levels in, out;
    /** The output was the input, sample for sample, over the whole window. */
    bool exact = true;
};

double decibels (double gain) { return 20.0 * std::log10 (gain); }

int parameterIndex (MorlithAudioProcessor& processor, const char* name)
{
    const auto& params = processor.getParameters();

    for (int i = 0; i < params.size(); ++i)
        if (params[i]->getName (100) == name)
            return i;

    return -1;
}

/** Runs every step on one processor. The sines start `phase` samples in when
    the processor starts, and every step settles `extraSettle` samples longer
    than the session script waits (rounded up to whole blocks, as Ardour's
    periods are). */
std::vector<StepResult> run (int phase, int extraSettle)
{
    using namespace ardourcase;

    std::array<std::vector<float>, 2> tables { capturePeriod (capturePort[0]), capturePeriod (capturePort[1]) };
    std::array<std::size_t, 2> position { (std::size_t) phase % tables[0].size(), (std::size_t) phase % tables[1].size() };

    MorlithAudioProcessor processor;
    processor.setPlayConfigDetails (2, 2, sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> block (2, blockSize), dry (2, blockSize);
    juce::MidiBuffer midi;
    std::vector<StepResult> results;

    for (const auto& step : steps())
    {
        for (const auto& s : step.settings)
            processor.getParameters()[parameterIndex (processor, s.name)]->setValueNotifyingHost (s.normalised);

        const int settle = settleSamples + extraSettle;
        const int numBlocks = (settle + windowSamples + blockSize - 1) / blockSize;
        StepResult result;
        std::array<double, 2> inSquares {}, outSquares {};

        for (int b = 0; b < numBlocks; ++b)
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < blockSize; ++i)
                {
                    block.setSample (c, i, tables[(size_t) c][position[(size_t) c]]);
                    position[(size_t) c] = (position[(size_t) c] + 1) % tables[(size_t) c].size();
                }

            dry.makeCopyOf (block, true);

            if (step.hostBypass)
                processor.processBlockBypassed (block, midi);
            else
                processor.processBlock (block, midi);

            for (int i = 0; i < blockSize; ++i)
            {
                const int n = b * blockSize + i;

                if (n < settle || n >= settle + windowSamples)
                    continue;

                for (size_t c = 0; c < 2; ++c)
                {
                    const double x = dry.getSample ((int) c, i), y = block.getSample ((int) c, i);
                    inSquares[c] += x * x;
                    outSquares[c] += y * y;
                    result.in.peak[c] = std::max (result.in.peak[c], std::abs (x));
                    result.out.peak[c] = std::max (result.out.peak[c], std::abs (y));
                    result.exact = result.exact && x == y;
                }
            }
        }

        for (size_t c = 0; c < 2; ++c)
        {
            result.in.rms[c] = std::sqrt (inSquares[c] / windowSamples);
            result.out.rms[c] = std::sqrt (outSquares[c] / windowSamples);
        }

        results.push_back (result);
    }

    processor.releaseResources();
    return results;
}

juce::String luaPair (const std::array<double, 2>& v)
{
    return "{ " + juce::String (v[0], 9) + ", " + juce::String (v[1], 9) + " }";
}

/** The largest difference in dB between the two channels' values. */
double largestDifferenceDb (const std::array<double, 2>& a, const std::array<double, 2>& b)
{
    return std::max (std::abs (decibels (a[0] / b[0])), std::abs (decibels (a[1] / b[1])));
}
} // namespace

int main (int argc, char** argv)
{
    using namespace ardourcase;

    if (argc != 2)
    {
        std::cerr << "usage: MorlithArdourReference <expectations.lua>\n";
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI juce;
    const TemporaryPresetRoot presetRoot ("morlith-ardour-reference");

    const auto stepList = steps();
    MorlithAudioProcessor names;

    for (const auto& step : stepList)
        for (const auto& setting : step.settings)
            if (parameterIndex (names, setting.name) < 0)
            {
                std::cerr << step.name << ": no parameter named " << setting.name << "\n";
                return 1;
            }

    const auto a = run (0, 0);
    const auto b = run (12345, 7 * blockSize + 100);
    bool ok = true;
    juce::String text;
    text << "-- Written by MorlithArdourReference (tests/daw/MakeArdourReference.cpp).\n"
         << "return {\n"
         << "  sampleRate = " << sampleRate << ", blockSize = " << blockSize << ",\n"
         << "  device = \"" << device << "\", numCapturePorts = " << numCapturePorts << ",\n"
         << "  capturePorts = { " << capturePort[0] + 1 << ", " << capturePort[1] + 1 << " },\n"
         << "  hostBypassIndex = " << names.getParameters().size() << ",\n"
         << "  settle = " << settleSamples << ", window = " << windowSamples << ",\n"
         << "  rmsToleranceDb = " << rmsToleranceDb << ", peakToleranceDb = " << peakToleranceDb
         << ", exactToleranceDb = " << exactToleranceDb << ",\n"
         << "  dry = { rms = " << luaPair (a[0].in.rms) << ", peak = " << luaPair (a[0].in.peak) << " },\n"
         << "  steps = {\n";

    for (size_t s = 0; s < stepList.size(); ++s)
    {
        const auto& step = stepList[s];
        const bool exact = a[s].exact && b[s].exact;
        const auto rmsSpread = largestDifferenceDb (a[s].out.rms, b[s].out.rms);
        const auto peakSpread = largestDifferenceDb (a[s].out.peak, b[s].out.peak);
        const auto fromDry = largestDifferenceDb (a[s].out.rms, a[s].in.rms);

        std::cout << step.name << ": output " << decibels (a[s].out.rms[0]) << " / " << decibels (a[s].out.rms[1])
                  << " dBFS RMS, " << fromDry << " dB from dry" << (exact ? " (exactly dry)" : "")
                  << "; timing changes it by " << rmsSpread << " dB RMS, " << peakSpread << " dB peak\n";

        if (largestDifferenceDb (a[s].in.rms, a[0].in.rms) > 1.0e-6 || largestDifferenceDb (b[s].in.rms, a[0].in.rms) > 1.0e-6)
        {
            std::cerr << step.name << ": the window does not hold whole periods of the input\n";
            ok = false;
        }

        if (rmsSpread > rmsToleranceDb / 4 || peakSpread > peakToleranceDb / 4)
        {
            std::cerr << step.name << ": the levels depend on timing by more than a quarter of the tolerance\n";
            ok = false;
        }

        if (! exact && fromDry < 2 * rmsToleranceDb)
        {
            std::cerr << step.name << ": the processed level is within twice the tolerance of the dry level\n";
            ok = false;
        }

        text << "    { name = \"" << step.name << "\", hostBypass = " << (step.hostBypass ? "true" : "false")
             << ", exact = " << (exact ? "true" : "false") << ",\n      settings = {";

        for (const auto& setting : step.settings)
            text << " { index = " << parameterIndex (names, setting.name) << ", name = \"" << setting.name
                 << "\", value = " << setting.normalised << " },";

        text << " },\n      rms = " << luaPair (a[s].out.rms) << ", peak = " << luaPair (a[s].out.peak) << " },\n";
    }

    text << "  },\n}\n";

    if (! juce::File (juce::String::fromUTF8 (argv[1])).replaceWithText (text))
    {
        std::cerr << "cannot write " << argv[1] << "\n";
        return 1;
    }

    return ok ? 0 : 1;
}
