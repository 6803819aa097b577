// The three-way choice parameters (limiter mode) as the window reads and
// moves them.

#include "ChoiceParameters.h"

#include <cmath>

namespace
{
void setChoiceNormalised (juce::RangedAudioParameter& parameter, int index)
{
    const auto normalised = parameter.convertTo0to1 ((float) juce::jlimit (0, 2, index));
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (normalised);
    parameter.endChangeGesture();
}
} // namespace

int getChoiceIndex (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID)
{
    auto* parameter = state.getParameter (parameterID);

    if (parameter == nullptr)
        return 0;

    double value = 0.0;

    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter))
        value = (double) choice->getIndex();
    else
        value = (double) parameter->convertFrom0to1 (parameter->getValue());

    if (! std::isfinite (value))
        return 0;

    return juce::jlimit (0, 2, (int) std::lround (value));
}

int cycleChoiceParameter (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID)
{
    const auto next = (getChoiceIndex (state, parameterID) + 1) % 3;

    if (auto* parameter = state.getParameter (parameterID))
        setChoiceNormalised (*parameter, next);

    return next;
}

void setChoiceParameter (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID, int index)
{
    if (auto* parameter = state.getParameter (parameterID))
        setChoiceNormalised (*parameter, index);
}
