/*
 * Lets a test show that an operation left a processor alone: one snapshot is taken before it, one
 * after, and the macro at the end compares them. The constructor copies everything out, so a
 * snapshot stays fixed while the processor moves on. The comparison gives a text instead of a
 * bool, so a failed check names what moved.
 */
#pragma once

#include "support/StateTestHelpers.h"
#include "engine/PluginProcessor.h"

#include <gtest/gtest.h>


/** Everything of a processor that a state restore or a set operation could
    change: the live parameters, both sets with their bookkeeping, the active
    set, the settings. Two snapshots compare equal only when nothing moved. */
struct ProcessorSnapshot
{
    explicit ProcessorSnapshot (MorlithAudioProcessor& p)
    {
        // Held for the whole copy, so that code taking the same lock cannot change a set between
        // two reads. The lock is re-entrant, so calls made below may take it again on this thread.
        const juce::ScopedLock sl (p.stateLock);

        // Normalised values as text with nine decimals; values that agree that far count as equal.
        for (auto* parameter : p.getParameters())
            values.add (juce::String (parameter->getValue(), 9));

        stateType = p.parameters.state.getType().toString();
        isStateA = p.isStateA.load();
        setsInitialised = p.setsInitialised;
        settings << (int) p.uiShortcutsEnabled.load() << (int) p.bassResoPostDrive.load() << (int) p.v3Enabled.load()
                 << "," << p.getTuningDrive() << "," << p.getTuningMix() << "," << p.getTuningLimit()
                 << "," << p.getTuningHpRatio() << "," << p.getTuningLpRatio() << "," << p.getTuningBias();

        for (int s = 0; s < 2; ++s)
        {
            // The temporary turns this into a move assignment, which avoids copy-assigning an
            // empty block.
            blocks[s] = juce::MemoryBlock (p.slotBlocks[(size_t) s]); // see statetest::sameBytes
            names[s] = p.getSlotPresetPath (s);
            dirty[s] = p.slotDirty[(size_t) s].load();
            hasBaseline[s] = p.slotHasBaseline[(size_t) s].load();
            masks[s] = p.slotDiffMask[(size_t) s].load();
            baselines[s] = p.formatBaseline (s);
        }
    }

    /** The first difference, or an empty text. */
    juce::String differenceFrom (const ProcessorSnapshot& o) const
    {
        // Returns at the first mismatch, so one reported difference does not rule out others
        // further down.
        if (values != o.values) return "live parameters: " + values.joinIntoString (" ") + " vs " + o.values.joinIntoString (" ");
        if (stateType != o.stateType) return "parameter state type " + stateType + " vs " + o.stateType;
        if (isStateA != o.isStateA) return "active set";
        if (setsInitialised != o.setsInitialised) return "setsInitialised";
        if (settings != o.settings) return "settings " + settings + " vs " + o.settings;

        for (int s = 0; s < 2; ++s)
        {
            const juce::String set (s == 0 ? "A" : "B");
            if (! statetest::sameBytes (blocks[s], o.blocks[s])) return "block " + set;
            if (names[s] != o.names[s]) return "preset name " + set + ": " + names[s] + " vs " + o.names[s];
            if (dirty[s] != o.dirty[s]) return "changed flag " + set;
            if (hasBaseline[s] != o.hasBaseline[s]) return "has-baseline flag " + set;
            if (masks[s] != o.masks[s]) return "difference mask " + set;
            if (baselines[s] != o.baselines[s]) return "baseline " + set + ": " + baselines[s] + " vs " + o.baselines[s];
        }

        return {};
    }

    juce::StringArray values;
    juce::String stateType, settings;
    bool isStateA = true, setsInitialised = false;
    juce::MemoryBlock blocks[2];
    juce::String names[2], baselines[2];
    bool dirty[2] {}, hasBaseline[2] {};
    juce::uint32 masks[2] {};
};

// Comparing against an empty string makes a failure print the difference text itself.
#define EXPECT_SNAPSHOT_EQ(before, after) \
    EXPECT_EQ ((before).differenceFrom (after).toStdString(), std::string())
