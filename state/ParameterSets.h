#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** Helpers on parameter trees (a morlithParams tree with one PARAM child per
    parameter) shared by the A/B set operations and the host state. They hold
    no state; call them on the thread that owns the tree (the set operations
    call them with stateLock held). */

/** Removes what a set never holds: the root property isStateA and every
    bypassOn PARAM. Bypass is not part of a set. */
void stripSlotOnlyKeys (juce::ValueTree& tree);

/** Removes (without undo) every direct PARAM child whose id is exactly id. */
void removeParamElement (juce::ValueTree& tree, const juce::String& id);

/** Replaces target's PARAM children with this id by a deep copy of source's
    first one, appended last. Returns false, leaving target without such a
    child, when source has none. */
bool copyParamElement (const juce::ValueTree& source, juce::ValueTree& target, const juce::String& id);

/** Sets every PARAM (at any depth) that names a parameter of the state to
    that parameter's snapped default in real units; others keep their values. */
void resetTreeToDefaults (juce::ValueTree& tree, const juce::AudioProcessorValueTreeState& state);

/** Writes the tree as a binary-XML block. Returns false, with the block
    emptied, for an invalid tree. */
bool serialiseTreeToBlock (const juce::ValueTree& tree, juce::MemoryBlock& block);
