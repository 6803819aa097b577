#include "Vst3Reference.h"
#include "support/TemporaryPresetRoot.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <iostream>

int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    const TemporaryPresetRoot presetRoot; // read by the loaded plug-in in this process
    const juce::ScopedJuceInitialiser_GUI juce;

    auto& reference = morlith::vst3host::Vst3Reference::get();
    juce::String error;

    if (! reference.setUpFromEnvironment (error))
    {
        std::cerr << error << std::endl;
        return 1;
    }

    const auto result = RUN_ALL_TESTS();

    // A reference is written only from a run whose every check passed.
    if (result == 0 && ! reference.finish())
    {
        std::cerr << "cannot write the reference (MORLITH_VST3_REFERENCE_OUT)" << std::endl;
        return 1;
    }

    return result;
}
