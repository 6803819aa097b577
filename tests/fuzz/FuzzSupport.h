#pragma once

#include "engine/PluginProcessor.h"
#include "support/TemporaryPresetRoot.h"

#include <juce_events/juce_events.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

/** What every fuzz target shares: the framework, a temporary preset folder
    and one processor, made once for the whole run (message thread: the
    fuzzer's own thread). */
namespace fuzz
{
struct Environment
{
    TemporaryPresetRoot presetRoot;
    juce::ScopedJuceInitialiser_GUI juce;
    MorlithAudioProcessor processor;
};

inline Environment& environment()
{
    static Environment env;
    return env;
}

/** Reports a broken invariant the way the sanitizers report theirs. */
[[noreturn]] inline void fail (const char* what)
{
    std::fprintf (stderr, "==ERROR: Morlith invariant broken: %s\n", what);
    std::fflush (stderr);
    std::abort();
}

inline void require (bool condition, const char* what)
{
    if (! condition)
        fail (what);
}

/** The work of LLVMFuzzerInitialize: makes the environment and, when
    MORLITH_FUZZ_WRITE_SEEDS names a folder, writes the seeds there and ends
    the program, so the seeds always follow the current formats. */
template <typename MakeSeeds>
int initialise (MakeSeeds&& makeSeeds)
{
    environment();
    const auto* folderName = std::getenv ("MORLITH_FUZZ_WRITE_SEEDS");

    if (folderName == nullptr || *folderName == 0)
        return 0;

    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (folderName));
    require (folder.createDirectory().wasOk(), "the seed folder cannot be made");

    int index = 0;

    for (const auto& seed : makeSeeds())
        require (folder.getChildFile ("seed-" + juce::String (index++)).replaceWithData (seed.getData(), seed.getSize()),
                 "a seed cannot be written");

    std::exit (0);
}
} // namespace fuzz
