#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** The rules every stored parameter set passes before it is applied: a strict
    number grammar, a validator that rejects a whole document for one bad
    element, and a normaliser that turns a valid tree into exactly one snapped
    PARAM per parameter. Stateless; any thread that may read the parameter
    state may call them. */

/** Reads a plain decimal number with an optional exponent and nothing else
    (surrounding white space aside). Sets out and returns true only for a
    finite result. */
bool parseStrictNumber (const juce::String& text, double& out);

/** Whether an XML parameter document may be applied. The root must be the
    parameter state's type or one of allowedRootTags; only under an allowed
    root tag may PARAM elements be wrapped in STATE or morlithParams elements,
    at most two levels deep. Every PARAM (the tag in exactly this case) names
    a parameter, has a strict number as its value, has no "base64:id" or
    "base64:value" attribute (a tree made from the document would read that
    instead), and repeats an ID only with an equal value. */
bool validateParamStateXml (const juce::XmlElement& root,
                            const juce::AudioProcessorValueTreeState& state,
                            const juce::StringArray& allowedRootTags);

/** Replaces a morlithParams tree by its normalised copy: non-PARAM children,
    unknown, excluded and repeated IDs dropped, values snapped to their ranges,
    missing parameters added at their defaults in parameter order. Returns
    false, leaving the tree untouched, for a tree of another type or a kept
    value that is not a strict number. */
bool normaliseParamTree (juce::ValueTree& tree,
                         const juce::AudioProcessorValueTreeState& state,
                         const juce::StringArray& excludedIds);

/** Sets the value of the tree's child with this id, appending a PARAM child
    when there is none. */
void setParamValue (juce::ValueTree& tree, const juce::String& parameterID, double value);

/** A parameter's default in real units: its default normalised value clamped
    to 0..1, converted with its range and snapped to a legal value. */
double defaultRealValue (const juce::RangedAudioParameter& parameter);
