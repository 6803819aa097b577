#include "engine/PluginProcessor.h"

// Host state save and restore of both parameter sets and the saved settings.

void MorlithAudioProcessor::getStateInformation (juce::MemoryBlock&)
{
}

void MorlithAudioProcessor::setStateInformation (const void*, int)
{
}
