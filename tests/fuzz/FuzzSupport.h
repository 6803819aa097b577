#pragma once

#include "engine/PluginProcessor.h"
#include "support/StateTestHelpers.h"
#include "support/TemporaryPresetRoot.h"

#include <juce_events/juce_events.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <signal.h>

extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

/** What every fuzz target shares: the framework, a temporary preset folder
    and one processor, made once for the whole run (message thread: the
    fuzzer's own thread). */
namespace fuzz
{
/** The folder for the temporary preset root: the memory-backed /dev/shm
    where there is one, since every preset write ends in an fsync that costs
    milliseconds on a disk; otherwise the temporary directory. */
inline juce::File presetRootParent()
{
    const juce::File shm ("/dev/shm");
    return shm.isDirectory() && shm.hasWriteAccess() ? shm : juce::File();
}

inline constexpr const char* presetRootPrefix = "morlith-fuzz-presets";

/** Removes the preset folders of fuzz runs that ended in a crash or a hang,
    which never get to remove their own: those whose process is gone (the
    process ID follows the prefix). */
inline void removeLeftPresetRoots (const juce::File& parent)
{
    const auto folders = parent.findChildFiles (juce::File::findDirectories, false, juce::String (presetRootPrefix) + "-*",
                                                juce::File::FollowSymlinks::no);

    for (const auto& folder : folders)
    {
        const auto pid = folder.getFileName().fromFirstOccurrenceOf (presetRootPrefix + juce::String ("-"), false, false).getIntValue();

        if (pid > 0 && ::kill ((pid_t) pid, 0) != 0 && errno == ESRCH)
            folder.deleteRecursively();
    }
}

/** A preset root of this process alone. With -jobs or -fork, libFuzzer
    starts its workers from a process that has already set the variable, and
    workers that shared the folder would overwrite each other's files. */
inline TemporaryPresetRoot ownPresetRoot()
{
    const auto parent = presetRootParent();
    removeLeftPresetRoots (parent != juce::File() ? parent : juce::File::getSpecialLocation (juce::File::tempDirectory));
    ::unsetenv (PlatformPaths::presetRootVariable);
    return TemporaryPresetRoot (presetRootPrefix, parent);
}

struct Environment
{
    TemporaryPresetRoot presetRoot = ownPresetRoot();
    juce::ScopedJuceInitialiser_GUI juce;
    MorlithAudioProcessor processor;
};

inline Environment& environment()
{
    static Environment env;
    return env;
}

/** Everything of a processor that a state restore, a set operation or a
    preset load can change: the parameter state, both sets with their names,
    flags, masks and baselines, the active set and the saved settings. Taken
    once and put back by copying, so that every input starts from the same
    processor without a state being parsed again. Message thread. */
struct ProcessorState
{
    explicit ProcessorState (MorlithAudioProcessor& p)
    {
        const juce::ScopedLock sl (p.stateLock);
        parameters = p.parameters.copyState();

        for (auto* parameter : p.getParameters())
            values.push_back (parameter->getValue());

        isStateA = p.isStateA.load();
        uiShortcutsEnabled = p.uiShortcutsEnabled.load();
        bassResoPostDrive = p.bassResoPostDrive.load();
        setsInitialised = p.setsInitialised;

        for (size_t s = 0; s < 2; ++s)
        {
            blocks[s] = juce::MemoryBlock (p.slotBlocks[s]); // the copy assignment mishandles empty blocks
            names[s] = p.getSlotPresetPath ((int) s);
            dirty[s] = p.slotDirty[s].load();
            hasBaseline[s] = p.slotHasBaseline[s].load();
            masks[s] = p.slotDiffMask[s].load();

            for (size_t i = 0; i < baselines[s].size(); ++i)
                baselines[s][i] = p.slotBaseline[s][i].load();
        }
    }

    /** Puts the state back; the live parameters first, since their change
        messages touch the masks and flags that are set after them. */
    void applyTo (MorlithAudioProcessor& p) const
    {
        const juce::ScopedLock sl (p.stateLock);
        p.parameters.replaceState (parameters.createCopy());
        p.isStateA.store (isStateA);
        p.uiShortcutsEnabled.store (uiShortcutsEnabled);
        p.bassResoPostDrive.store (bassResoPostDrive);
        p.setsInitialised = setsInitialised;

        for (size_t s = 0; s < 2; ++s)
        {
            p.slotBlocks[s] = juce::MemoryBlock (blocks[s]);
            p.setSlotPresetPath ((int) s, names[s]);
            p.slotDirty[s].store (dirty[s]);
            p.slotHasBaseline[s].store (hasBaseline[s]);
            p.slotDiffMask[s].store (masks[s]);

            for (size_t i = 0; i < baselines[s].size(); ++i)
                p.slotBaseline[s][i].store (baselines[s][i]);
        }
    }

    /** Whether both hold the same: the parameter trees equivalent, every
        parameter value, block and baseline the same bits. */
    bool operator== (const ProcessorState& o) const
    {
        return parameters.isEquivalentTo (o.parameters) && values == o.values && isStateA == o.isStateA
            && uiShortcutsEnabled == o.uiShortcutsEnabled && bassResoPostDrive == o.bassResoPostDrive
            && setsInitialised == o.setsInitialised && statetest::sameBytes (blocks[0], o.blocks[0])
            && statetest::sameBytes (blocks[1], o.blocks[1])
            && names == o.names && dirty == o.dirty && hasBaseline == o.hasBaseline && masks == o.masks
            && std::memcmp (baselines.data(), o.baselines.data(), sizeof (baselines)) == 0;
    }

    juce::ValueTree parameters;
    std::vector<float> values; ///< every parameter's normalised value, in the processor's order
    bool isStateA = true, uiShortcutsEnabled = true, bassResoPostDrive = true, setsInitialised = false;
    std::array<juce::MemoryBlock, 2> blocks;
    std::array<juce::String, 2> names;
    std::array<bool, 2> dirty {}, hasBaseline {};
    std::array<juce::uint32, 2> masks {};
    std::array<std::array<float, ParamIDs::numTracked>, 2> baselines {};
};

/** The bytes of a string literal as they are, zeros included, without the
    terminating zero. */
template <std::size_t size>
juce::MemoryBlock literalBytes (const char (&text)[size])
{
    return { text, size - 1 };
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
