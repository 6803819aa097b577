#include "support/TemporaryPresetRoot.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    const TemporaryPresetRoot presetRoot; // read by the loaded plug-in in this process
    const juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
