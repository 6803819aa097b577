#pragma once

#include "engine/ParameterIds.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>

/** The window's copy of both parameter sets' preset information: name,
    changed flag, tracking flag (the processor's has-baseline flag as last
    copied) and the 17 baselines in tracked order. The changed and tracking
    flags are read by the parameter listener on any thread; everything else
    belongs to the message thread. */
struct SlotSnapshot
{
    struct Slot
    {
        juce::String name { "Default" };
        std::atomic<bool> changed { false };
        std::atomic<bool> tracking { false };
        std::array<float, ParamIDs::numTracked> baseline {};
    };

    std::array<Slot, 2> slots;
};
