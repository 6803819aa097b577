#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** The set that "Copy state" took, for "Paste state" into any set of any
    instance of this module in this process. It lives in the module, so two
    modules loaded into one host keep two clipboards; the system clipboard is
    never used. Every field is read and written under `lock`, which comes
    before the processor's state lock. */
struct StateClipboard
{
    juce::CriticalSection lock;
    juce::MemoryBlock block;
    juce::String presetName;
    bool changed = false;
    bool hasBaseline = false;
    std::vector<float> baseline;

    /** The module's one clipboard, made on first use. Any thread. */
    static StateClipboard& get();
};
