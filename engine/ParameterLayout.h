#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** The host parameters: layout, ranges and the conversions between values and
    text. Everything here is stateless and may be called on any thread. */

/** Builds the three parameter groups (General, Advanced, Character) with the
    18 host parameters, in layout order. Called once per processor. */
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

/** A range from start to end whose lower half is linear from start to centre
    and whose upper half is logarithmic from centre to end; 0.5 maps to centre. */
juce::NormalisableRange<float> makeCentredFrequencyRange (float start, float end, float centre);

/** The limiter-mode choice parameter `clipMode`. */
std::unique_ptr<juce::AudioParameterChoice> makeLimiterModeParameter (const juce::StringArray& choices, int defaultIndex);

/** The two directions of the centred frequency mapping (32-bit arithmetic). */
float centredFrequencyTo0to1 (float start, float end, float centre, float value);
float centredFrequencyFrom0to1 (float start, float end, float centre, float proportion);

juce::String formatDecibels (float value, int maximumLength);
juce::String formatMilliseconds (float value, int maximumLength);
juce::String formatPercent (float value, int maximumLength);
juce::String formatUnitAsPercent (float value, int maximumLength);
juce::String formatHertz (float value, int maximumLength);
juce::String formatOnOff (bool value, int maximumLength);

/** Reads a typed number with an optional unit suffix; returns 0 for anything
    it does not accept (so the framework clamps it to the range's start). */
float parseValueWithUnit (const juce::String& text);
float parsePercent (const juce::String& text);
float parseUnitFromPercent (const juce::String& text);
bool parseOnOff (const juce::String& text);
bool parsePhaseFlip (const juce::String& text);
