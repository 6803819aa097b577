/*
 * Checks the processor apart from its sound: what a host can query, the state of a new instance,
 * accepted bus layouts, tuning setters, slot paths, change messages and a block that arrives
 * before preparation. Each test builds its own MorlithAudioProcessor, so none relies on the order
 * they run in. Several read members such as the slot atomics and the poller directly, which ties
 * them to those names and types. Change messages are driven by hand: a setter raises a pending
 * flag, the poller's timer callback picks it up, and dispatching delivers it to listeners.
 */
#include "engine/PluginProcessor.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using Layout = juce::AudioProcessor::BusesLayout;

// Builds a layout with exactly one bus in each direction. A disabled set still takes up its bus
// entry, so "no input" is tested as a bus without channels, not as an empty bus list.
Layout makeLayout (const juce::AudioChannelSet& in, const juce::AudioChannelSet& out)
{
    Layout layout;
    layout.inputBuses.add (in);
    layout.outputBuses.add (out);
    return layout;
}

// Counts deliveries, not setter calls, which is how merged notifications become visible.
class CountingListener : public juce::ChangeListener
{
public:
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
    int count = 0;
};
} // namespace

TEST (Processor, IdentityAsAHostSeesIt)
{
    MorlithAudioProcessor processor;
    EXPECT_EQ (processor.getName(), "Morlith");
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "Default");
    EXPECT_EQ (processor.getLatencySamples(), 0);
    EXPECT_EQ (processor.getBypassParameter(), nullptr) << "the wrappers add their own host bypass";
    EXPECT_EQ (processor.getBusCount (true), 1);
    EXPECT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getMainBusNumInputChannels(), 2);
    EXPECT_EQ (processor.getMainBusNumOutputChannels(), 2);
}

TEST (Processor, FreshInstanceBookkeeping)
{
    MorlithAudioProcessor processor;

    for (int set = 0; set < 2; ++set)
    {
        EXPECT_EQ (processor.getSlotPresetPath (set), "Factory/Default");
        EXPECT_FALSE (processor.slotHasBaseline[(size_t) set].load());
        EXPECT_FALSE (processor.slotDirty[(size_t) set].load());
        EXPECT_EQ (processor.slotDiffMask[(size_t) set].load(), 0u);
        EXPECT_TRUE (processor.slotBlocks[(size_t) set].isEmpty());
        EXPECT_FLOAT_EQ (processor.getOutputLevelDb (set), -100.0f);
    }

    EXPECT_TRUE (processor.isStateA.load());
    EXPECT_TRUE (processor.uiShortcutsEnabled.load());
    EXPECT_TRUE (processor.isResoPostDrive());
    EXPECT_FALSE (processor.isV3Enabled());
    EXPECT_EQ (processor.getMeterBlockCounter(), 0u);
    EXPECT_TRUE (processor.poller.isTimerRunning());

    // The two arrays are read with one index: entry i of the raw values belongs to entry i of
    // layoutOrder, which also names the parameter on failure.
    for (size_t i = 0; i < processor.rawParameterValues.size(); ++i)
        EXPECT_NE (processor.rawParameterValues[i], nullptr) << ParamIDs::layoutOrder[i];

    for (size_t i = 0; i < processor.trackedParameters.size(); ++i)
    {
        EXPECT_EQ (processor.trackedParameterIds[i], ParamIDs::trackedOrder[i]);
        // ASSERT instead of EXPECT, because the next check dereferences this pointer.
        ASSERT_NE (processor.trackedParameters[i], nullptr);
        EXPECT_EQ (processor.trackedParameters[i]->getParameterID(), ParamIDs::trackedOrder[i]);
    }
}

TEST (Processor, BusLayoutsAcceptedAndRefused)
{
    MorlithAudioProcessor processor;
    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();
    const auto none = juce::AudioChannelSet::disabled();

    struct Case { juce::AudioChannelSet in, out; bool accepted; };
    // Equal channel counts are not enough. The LCR and quadraphonic rows match on both sides and
    // are still refused, and two discrete channels do not pass as stereo although the count is the
    // same.
    const Case cases[] {
        { mono, mono, true },
        { stereo, stereo, true },
        { mono, stereo, false },
        { stereo, mono, false },
        { none, stereo, false },
        { none, mono, false },
        { stereo, none, false },
        { none, none, false },
        { juce::AudioChannelSet::createLCR(), juce::AudioChannelSet::createLCR(), false },
        { juce::AudioChannelSet::quadraphonic(), juce::AudioChannelSet::quadraphonic(), false },
        { juce::AudioChannelSet::discreteChannels (2), stereo, false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (processor.isBusesLayoutSupported (makeLayout (c.in, c.out)), c.accepted)
            << c.in.getDescription() << " -> " << c.out.getDescription();

    // The same rule has to hold when a layout is applied, not just queried: mono to mono takes
    // effect, and the mismatched pair after it is turned down.
    EXPECT_TRUE (processor.setBusesLayout (makeLayout (mono, mono)));
    EXPECT_EQ (processor.getMainBusNumOutputChannels(), 1);
    EXPECT_FALSE (processor.setBusesLayout (makeLayout (mono, stereo)));
}

TEST (Processor, TuningSettingsClampFiniteValuesAndIgnoreTheRest)
{
    MorlithAudioProcessor processor;

    // Pairs a setter and a getter as member pointers, so one loop can put the six settings through
    // the same steps.
    struct Setting
    {
        void (MorlithAudioProcessor::*set) (float);
        float (MorlithAudioProcessor::*get)() const;
        float defaultValue, lo, hi;
    };

    // The bounds repeat the processor's own limits and defaults; a change there has to be made
    // here too.
    const Setting settings[] {
        { &MorlithAudioProcessor::setTuningDrive,   &MorlithAudioProcessor::getTuningDrive,   100.0f, 0.0f,  400.0f },
        { &MorlithAudioProcessor::setTuningMix,     &MorlithAudioProcessor::getTuningMix,     100.0f, 0.0f,  400.0f },
        { &MorlithAudioProcessor::setTuningLimit,   &MorlithAudioProcessor::getTuningLimit,   180.0f, 10.0f, 500.0f },
        { &MorlithAudioProcessor::setTuningHpRatio, &MorlithAudioProcessor::getTuningHpRatio, 1.25f,  0.5f,  2.0f },
        { &MorlithAudioProcessor::setTuningLpRatio, &MorlithAudioProcessor::getTuningLpRatio, 6.5f,   3.0f,  10.0f },
        { &MorlithAudioProcessor::setTuningBias,    &MorlithAudioProcessor::getTuningBias,    0.18f,  0.0f,  0.5f },
    };

    for (const auto& s : settings)
    {
        // Read before any setter runs, so this sees the untouched default. The steps below then go
        // under the range, over it and inside it. For the limit: -990 gives 10, 1500 gives 500,
        // and 255 stays 255.
        EXPECT_FLOAT_EQ ((processor.*s.get)(), s.defaultValue);

        (processor.*s.set) (s.lo - 1000.0f);
        EXPECT_FLOAT_EQ ((processor.*s.get)(), s.lo);
        (processor.*s.set) (s.hi + 1000.0f);
        EXPECT_FLOAT_EQ ((processor.*s.get)(), s.hi);

        // The midpoint lies away from both bounds, which matters for the loop below: a setter that
        // merely clamped infinity would land on hi or lo and be caught.
        const auto inside = 0.5f * (s.lo + s.hi);
        (processor.*s.set) (inside);
        EXPECT_FLOAT_EQ ((processor.*s.get)(), inside);

        for (auto bad : { std::nanf (""), INFINITY, -INFINITY })
        {
            (processor.*s.set) (bad);
            EXPECT_FLOAT_EQ ((processor.*s.get)(), inside) << "non-finite values are ignored";
        }
    }

    processor.setTuningLimit (5.0f);
    EXPECT_FLOAT_EQ (processor.getTuningLimit(), 10.0f);
    processor.setTuningLimit (1000.0f);
    EXPECT_FLOAT_EQ (processor.getTuningLimit(), 500.0f);
    processor.setTuningDrive (-1.0f);
    EXPECT_FLOAT_EQ (processor.getTuningDrive(), 0.0f);
    // 1.0e-40 is below the smallest normal float, about 1.18e-38. A setter that tested for normal
    // instead of finite values would ignore it and leave the 0.18 or midpoint value in place.
    processor.setTuningBias (1.0e-40f);
    EXPECT_FLOAT_EQ (processor.getTuningBias(), 1.0e-40f) << "subnormal values are finite";
}

TEST (Processor, SetIndicesAreClamped)
{
    MorlithAudioProcessor processor;
    processor.setSlotPresetPath (0, "User/a");
    // Out-of-range indices go to the nearest slot: 7 and 99 become 1, while -3 and -1 become 0.
    processor.setSlotPresetPath (7, "User/b");
    EXPECT_EQ (processor.getSlotPresetPath (-3), "User/a");
    EXPECT_EQ (processor.getSlotPresetPath (1), "User/b");
    processor.setSlotPresetPath (-1, "User/c");
    EXPECT_EQ (processor.getSlotPresetPath (0), "User/c");
    EXPECT_EQ (processor.getSlotPresetPath (99), "User/b");
}

TEST (Processor, SwitchSettersCollapseIntoOneChangeMessage)
{
    MorlithAudioProcessor processor;
    CountingListener listener;
    // The broadcaster keeps a plain pointer, and the listener is destroyed before the processor
    // because it was declared later. Hence the removal at the end of the test.
    processor.addChangeListener (&listener);

    // Four calls that end on the starting values, V3 off and resonance after the drive. The flag
    // is raised all the same, since it records that a setter ran and not whether the final state
    // differs.
    processor.setV3Enabled (true);
    processor.setResoPostDrive (false);
    processor.setV3Enabled (false);
    processor.setResoPostDrive (true);
    EXPECT_TRUE (processor.poller.pending.load());

    // Calling the timer callback directly avoids waiting for the real timer, and dispatching
    // delivers the message synchronously, so the count can be read on the next line.
    processor.poller.timerCallback();
    processor.dispatchPendingMessages();
    EXPECT_EQ (listener.count, 1);
    EXPECT_FALSE (processor.poller.pending.load());

    processor.poller.timerCallback();
    processor.dispatchPendingMessages();
    EXPECT_EQ (listener.count, 1) << "nothing new was raised";

    // A message that has been delivered must not block later ones: a new change raises the flag
    // again and brings the count to 2.
    processor.setV3Enabled (true);
    processor.poller.timerCallback();
    processor.dispatchPendingMessages();
    EXPECT_EQ (listener.count, 2);
    EXPECT_TRUE (processor.isV3Enabled());

    processor.removeChangeListener (&listener);
}

TEST (Processor, ABlockBeforeTheFirstPreparePassesThroughUntouched)
{
    // prepareToPlay is deliberately not called here.
    MorlithAudioProcessor processor;
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 64; ++i)
            buffer.setSample (c, i, std::sin (0.1f * (float) i + (float) c));

    // Copying an AudioBuffer that owns its samples copies the samples too, so processing in place
    // leaves this reference alone. The comparison is exact, and the channels differ in phase, so
    // swapped channels would also fail.
    juce::AudioBuffer<float> original (buffer);
    processor.processBlock (buffer, midi);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 64; ++i)
            EXPECT_EQ (buffer.getSample (c, i), original.getSample (c, i));
}
