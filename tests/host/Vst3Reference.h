#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace morlith::vst3host
{
/** The file named by an environment variable (relative names from the working folder), or
    the empty File when the variable is unset or empty. Any thread. */
juce::File fileFromEnvironment (const char* name);

/** What one run of the host tests saw (parameter texts, state), keyed by check, so that a run
    on another platform can be compared with it: the Linux run records
    (MORLITH_VST3_REFERENCE_OUT), the Windows run under Wine compares (MORLITH_VST3_REFERENCE_IN). Without either, the checks record nothing
    and compare nothing.

    The compare calls report differences as test failures of the running test.
    Message thread only. */
class Vst3Reference
{
public:
    enum class Mode
    {
        none,
        record,
        compare
    };

    /** Largest difference allowed between normalised parameter values. */
    static constexpr double valueTolerance = 1.0e-6;

    static Vst3Reference& get();

    /** Sets the mode from the environment; for compare, loads the file.
        Returns false, with a reason, when the reference cannot be read. */
    bool setUpFromEnvironment (juce::String& error);

    /** In record mode writes what was recorded to the file named by the environment.
        Returns false when it cannot be written. */
    bool finish() const;

    Mode getMode() const { return mode; }

    void text (const juce::String& key, const juce::String& seen);
    void number (const juce::String& key, double seen, double tolerance);
    void blob (const juce::String& key, const juce::MemoryBlock& seen);

    /** What the reference holds under key; empty when nothing. */
    juce::MemoryBlock recordedBlob (const juce::String& key) const;

private:
    Vst3Reference() = default;

    juce::var recorded (const juce::String& key) const;

    Mode mode = Mode::none;
    juce::File output;
    juce::ValueTree values;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Vst3Reference)
};
} // namespace morlith::vst3host
