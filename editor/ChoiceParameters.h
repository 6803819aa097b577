#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** The index 0..2 of a three-way choice parameter; 0 when it is missing.
    Message thread. */
int getChoiceIndex (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID);

/** Moves a three-way choice parameter to its next index (after 2 comes 0)
    inside one gesture; returns the new index, also when the parameter is
    missing and nothing changed. Message thread. */
int cycleChoiceParameter (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID);

/** Sets a three-way choice parameter to an index clamped to 0..2, inside one
    gesture. Message thread. */
void setChoiceParameter (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID, int index);
