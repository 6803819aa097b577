#include "engine/PluginProcessor.h"

// The A/B parameter sets: capture, apply, switch, copy, reset.

void MorlithAudioProcessor::captureLiveStateToBlock (juce::MemoryBlock&)
{
}
