/*
 * Keeps one shared identifier and hands it out by reference.
 */
#include "ControlProperties.h"

namespace
{
const juce::Identifier aaxAutomationParameterId { "tavAaxAutomationParameter" };
}

const juce::Identifier& TavUI::ControlProperties::aaxAutomationParameter() noexcept
{
    return aaxAutomationParameterId;
}
