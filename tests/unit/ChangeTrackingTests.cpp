#include "engine/Deadlines.h"
#include "engine/PluginProcessor.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
class CountingListener : public juce::ChangeListener
{
public:
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
    int count = 0;
};

/** A processor whose active set A has a clean baseline at the current
    values, with the suppression window already over. */
class ChangeTracking : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The order matters: the capture opens the suppression window, so the window can only be
        // ended after it. Otherwise the mask checks made before a tick would still see 0.
        processor.addChangeListener (&listener);
        processor.captureSlotBaseline (0);
        endSuppressionWindow();
    }

    // The listener is declared after the processor and so is destroyed first; without this call
    // the processor would be left holding a pointer to a dead object.
    void TearDown() override { processor.removeChangeListener (&listener); }

    // The deadline is a millisecond counter value, so 0 counts as long past.
    void endSuppressionWindow() { processor.dirtySuppressUntil.store (0); }

    void setReal (const char* id, float realValue)
    {
        auto* p = processor.parameters.getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (realValue));
    }

    /** One poller tick with its change messages delivered. */
    void tick()
    {
        // Calling the timer callback directly avoids waiting for a real timer, and dispatching
        // delivers a queued change message before the next check runs.
        processor.poller.timerCallback();
        processor.dispatchPendingMessages();
    }

    // A parameter's mask bit is its index in trackedOrder: index 3 gives 1u << 3, or 8. An id that
    // is not tracked gives -1, which must not be used as a shift.
    static int bitOf (const char* id)
    {
        for (int i = 0; i < ParamIDs::numTracked; ++i)
            if (juce::String (ParamIDs::trackedOrder[(size_t) i]) == id)
                return i;
        return -1;
    }

    MorlithAudioProcessor processor;
    CountingListener listener;
};
} // namespace

TEST_F (ChangeTracking, DisplayPrecisionDecidesWhatCountsAsAChange)
{
    // The gain is compared at two decimals: 0.004 rounds to 0.00 and matches the baseline, while
    // 0.006 rounds to 0.01 and does not. Mask and flag follow at once, but the message waits for
    // the tick. Going back to the baseline is a change of state too, hence the second message.
    setReal ("inputGain", 0.004f);
    EXPECT_FALSE (processor.slotDirty[0].load()) << "0.004 dB still reads 0.00 dB";
    tick();
    EXPECT_EQ (listener.count, 0);

    setReal ("inputGain", 0.006f);
    EXPECT_TRUE (processor.slotDirty[0].load());
    EXPECT_EQ (processor.slotDiffMask[0].load(), 1u << bitOf ("inputGain"));
    tick();
    EXPECT_EQ (listener.count, 1);

    setReal ("inputGain", 0.0f);
    EXPECT_FALSE (processor.slotDirty[0].load());
    EXPECT_EQ (processor.slotDiffMask[0].load(), 0u);
    tick();
    EXPECT_EQ (listener.count, 2);
}

TEST (DisplayPrecision, QuantisesEachParameterAsItIsShown)
{
    MorlithAudioProcessor processor;
    auto& state = processor.parameters;

    // a and b are in real units. For globalMix, 99.996 scales to 9999.6 and rounds to 10000, the
    // same as 100, while 99.994 rounds to 9999. bassDrive has finer steps of 0.0001, so even
    // 0.0001 differs from 0.
    struct Case { const char* id; float a, b; bool equal; };
    const Case cases[] {
        { "globalMix", 99.996f, 100.0f, true },
        { "globalMix", 99.994f, 100.0f, false },
        { "bassFrequency", 50.4f, 50.0f, true },
        { "bassFrequency", 50.6f, 50.0f, false },
        { "mainDriveFrequency", 2000.4f, 2000.0f, true },
        { "inputGain", 0.004f, 0.0f, true },
        { "inputGain", 0.006f, 0.0f, false },
        { "outputGain", -12.001f, -12.0f, true },
        { "bassAmplitude", 40.00004f, 40.0f, true },
        { "bassAmplitude", 40.0002f, 40.0f, false },
        { "bassDrive", 0.0001f, 0.0f, false },
        { "mainDriveSaturation", 99.99996f, 100.0f, true },
        { "headroom", 0.504f, 0.5f, true },
        { "headroom", 0.506f, 0.5f, false },
        { "kem", 10.004f, 10.0f, true },
        { "msDelayForPhase", 1.0f, 1.01f, false },
        { "clipMode", 1.0f, 1.0f, true },
        { "clipMode", 1.0f, 2.0f, false },
        { "trafoOn", 0.0f, 1.0f, false },
        { "wetPolarity", 1.0f, 1.0f, true },
    };

    for (const auto& c : cases)
    {
        auto* p = state.getParameter (c.id);
        ASSERT_NE (p, nullptr);
        // The comparison takes normalised values, so both sides are converted first.
        EXPECT_EQ (MorlithAudioProcessor::baselineValuesMatch (state, c.id, p->convertTo0to1 (c.a), p->convertTo0to1 (c.b)), c.equal)
            << c.id << " " << c.a << " vs " << c.b;
    }

    // An unknown id has no display precision and falls back to a small tolerance: a gap of
    // 0.0000005 passes, 0.0001 does not. NaN does not match a number.
    EXPECT_TRUE (MorlithAudioProcessor::baselineValuesMatch (state, "unknown", 0.5f, 0.5000005f));
    EXPECT_FALSE (MorlithAudioProcessor::baselineValuesMatch (state, "unknown", 0.5f, 0.5001f));
    EXPECT_FALSE (MorlithAudioProcessor::baselineValuesMatch (state, "unknown", std::nanf (""), 0.5f));
    EXPECT_TRUE (MorlithAudioProcessor::baselineValuesMatch (state, "globalMix", -3.0f, 0.0f)) << "clamped to 0..1 first";

    // The result is a scaled number, not the shown value: 12.345 becomes 1234.5, and the half goes
    // to the even 1234. bassDrive is also scaled by 100 but keeps two decimals, and inputGain is
    // rounded without scaling.
    EXPECT_EQ (MorlithAudioProcessor::quantiseForCompare ("globalMix", 12.345), 1234.0);
    EXPECT_EQ (MorlithAudioProcessor::quantiseForCompare ("globalMix", 0.125), 12.0) << "halves go to even";
    EXPECT_EQ (MorlithAudioProcessor::quantiseForCompare ("bassFrequency", 50.5), 50.0);
    EXPECT_EQ (MorlithAudioProcessor::quantiseForCompare ("bassDrive", 12.34567), 1234.57);
    EXPECT_EQ (MorlithAudioProcessor::quantiseForCompare ("inputGain", -3.456), -3.46);
}

TEST_F (ChangeTracking, BypassSetsNoBitButStillAsksForARecompute)
{
    // Cleared first, so that the flags found set below can only come from the direct callback.
    processor.parameterChangePending.store (false);
    processor.poller.pending.store (false);

    // The processor listens to the tracked parameters only; a bypass callback
    // reaching it (as from another listener registration) is still counted.
    processor.parameterChanged ("bypassOn", 1.0f);
    EXPECT_EQ (processor.slotDiffMask[0].load(), 0u);
    EXPECT_TRUE (processor.parameterChangePending.load());
    EXPECT_TRUE (processor.poller.pending.load());

    tick();
    EXPECT_FALSE (processor.parameterChangePending.load());
    EXPECT_EQ (listener.count, 0);
}

TEST_F (ChangeTracking, ASetWithoutBaselineIsNeverChanged)
{
    // The mask 5 (bits 0 and 2) is a marker: if the callback touched this set, the value would
    // change. Only the tick may clear it.
    processor.slotHasBaseline[0].store (false);
    processor.slotDirty[0].store (true);
    processor.slotDiffMask[0].store (5u);

    setReal ("kem", 80.0f);
    EXPECT_EQ (processor.slotDiffMask[0].load(), 5u) << "the listener skips untracked sets";

    tick();
    EXPECT_FALSE (processor.slotDirty[0].load());
    EXPECT_EQ (processor.slotDiffMask[0].load(), 0u);
    EXPECT_EQ (listener.count, 0) << "clearing an untracked set sends no message";
}

TEST_F (ChangeTracking, SuppressionWindowHoldsTheListenerButNotThePoller)
{
    // A new capture reopens the window that SetUp ended. The change is still marked as pending,
    // which is how the tick finds it although the window is open.
    processor.captureSlotBaseline (0);
    EXPECT_TRUE (processor.isDirtyTrackingSuppressed());

    setReal ("bassDrive", 70.0f);
    EXPECT_EQ (processor.slotDiffMask[0].load(), 0u);
    EXPECT_FALSE (processor.slotDirty[0].load());
    EXPECT_TRUE (processor.parameterChangePending.load());

    tick();
    EXPECT_EQ (processor.slotDiffMask[0].load(), 1u << bitOf ("bassDrive"));
    EXPECT_TRUE (processor.slotDirty[0].load());
    EXPECT_EQ (listener.count, 1);
}

TEST_F (ChangeTracking, SuppressionWindowLastsTwoHundredMillisecondsFromTheLatestCapture)
{
    // The deadline is the capture time plus 200. Reading the counter before and after the capture
    // brackets that time without needing an exact clock.
    const auto before = juce::Time::getMillisecondCounter();
    processor.captureSlotBaseline (0);
    const auto first = processor.dirtySuppressUntil.load();
    EXPECT_GE (first, before + 200);
    EXPECT_LE (first, juce::Time::getMillisecondCounter() + 200);

    juce::Thread::sleep (100);
    processor.captureSlotBaseline (1);
    const auto second = processor.dirtySuppressUntil.load();
    // The sleep should move the deadline by about 100 ms; 90 leaves room for timer granularity.
    EXPECT_GE (second, first + 90);

    // An earlier deadline never lowers a later one.
    processor.dirtySuppressUntil.store (second + 5000);
    processor.suppressDirtyTracking();
    EXPECT_EQ (processor.dirtySuppressUntil.load(), second + 5000);
}

TEST_F (ChangeTracking, ASuppressionDeadlineFromBeforeTheCounterWrappedHasPassed)
{
    // The counter wraps to 0 about 49.7 days after the system starts. A
    // deadline that passed about 21 days ago, in the counter's previous turn,
    // is numerically far above the counter now.
    const auto now = juce::Time::getMillisecondCounter();
    processor.dirtySuppressUntil.store (now - 0x70000000u);
    EXPECT_FALSE (processor.isDirtyTrackingSuppressed());

    setReal ("bassDrive", 70.0f);
    EXPECT_EQ (processor.slotDiffMask[0].load(), 1u << bitOf ("bassDrive")) << "the listener tracks again";

    // A new capture opens a new window instead of keeping the old deadline.
    processor.dirtySuppressUntil.store (now - 0x70000000u);
    processor.suppressDirtyTracking();
    EXPECT_TRUE (processor.isDirtyTrackingSuppressed());
    EXPECT_GE (processor.dirtySuppressUntil.load() - now, 200u);
    EXPECT_LE (processor.dirtySuppressUntil.load() - now, 200u + (juce::Time::getMillisecondCounter() - now));
}

TEST (Deadlines, AWindowIsOpenUntilItsDeadlineAcrossTheWrap)
{
    constexpr juce::uint32 wrap = 0xffffffffu; // the counter's last value before 0
    struct Case
    {
        juce::uint32 now, deadline, longest;
        bool open;
    };
    const Case cases[] = {
        { 1000, 1200, 200, true }, // open
        { 1199, 1200, 200, true }, // open for its last millisecond
        { 1200, 1200, 200, false }, // closes at its deadline
        { 1201, 1200, 200, false }, // passed
        { 1000, 1201, 200, false }, // further ahead than any window of its owner
        { wrap - 99, 120, 220, true }, // reaches across the wrap
        { 119, 120, 220, true }, // ...and lasts to its end
        { 120, 120, 220, false }, // ...where it closes
        { 16, wrap - 63, 10000, false }, // ended just before the wrap
        { 3000000000u, 0, 10000, false }, // never set, late in the counter's turn
        { wrap - 5, 0, 10000, false }, // never set, just before the wrap
        { 0, 0, 10000, false }, // never set, at 0
    };

    for (const auto& c : cases)
        EXPECT_EQ (tavrin::rt::isBeforeDeadline (c.now, c.deadline, c.longest), c.open)
            << "now " << c.now << ", deadline " << c.deadline;
}

TEST (Deadlines, ExtendingOpensOrLengthensButNeverShortens)
{
    constexpr juce::uint32 wrap = 0xffffffffu;
    struct Step
    {
        juce::uint32 current, now, ms, expected;
    };
    const Step steps[] = {
        { 0, 5000, 80, 5080 }, // none yet
        { 5080, 5000, 60, 5080 }, // a shorter request keeps the open window
        { 5080, 5070, 30, 5100 }, // a longer one moves it on
        { 5080, 9000, 60, 9060 }, // a passed deadline is replaced
        { wrap - 219, 300, 60, 360 }, // passed before the wrap, replaced after it
        { wrap - 29, wrap - 29, 80, 50 }, // a new window across the wrap
        { 50, wrap, 20, 50 }, // kept across the wrap
        { 50, 10, 60, 70 }, // lengthened after it
        { 0, wrap - 9, 10, wrap }, // never lands on the value that means none
        { 0, wrap, 1, wrap }, // ...1 ms sooner
    };

    for (const auto& s : steps)
    {
        std::atomic<juce::uint32> deadline { s.current };
        tavrin::rt::extendDeadline (deadline, s.now, s.ms, 10000);
        EXPECT_EQ (deadline.load(), s.expected) << "current " << s.current << ", now " << s.now << ", ms " << s.ms;
    }
}

TEST_F (ChangeTracking, ManyChangesInOneTickGiveOneRecomputeAndOneMessage)
{
    // The last pass leaves globalMix at 99 and outputGain at 3. Only this end state is compared
    // when the tick comes, however often the mask moved in between.
    for (int i = 0; i < 200; ++i)
    {
        setReal ("globalMix", (float) (i % 100));
        setReal ("outputGain", (float) (i % 7));
    }

    tick();
    EXPECT_EQ (listener.count, 1);
    EXPECT_FALSE (processor.parameterChangePending.load());

    tick();
    EXPECT_EQ (listener.count, 1) << "nothing was left pending";
}

TEST_F (ChangeTracking, InactiveSetKeepsItsMaskAndFlag)
{
    // Both sets share one suppression deadline, so capturing set B would also mute set A's
    // callback until the window is ended again. Bit 3 is a marker that work on set A must not
    // disturb.
    processor.captureSlotBaseline (1);
    endSuppressionWindow();
    processor.slotDiffMask[1].store (1u << 3);
    processor.slotDirty[1].store (true);

    setReal ("headroom", 0.9f);
    tick();

    EXPECT_TRUE (processor.slotDirty[0].load());
    EXPECT_EQ (processor.slotDiffMask[1].load(), 1u << 3);
    EXPECT_TRUE (processor.slotDirty[1].load());

    // No tick follows the switch, so the last check shows that the callback itself picks the
    // active set and leaves A's mask as it was.
    processor.isStateA.store (false);
    setReal ("headroom", 0.5f);
    EXPECT_EQ (processor.slotDiffMask[0].load(), 1u << bitOf ("headroom")) << "set A is inactive now";
}

TEST_F (ChangeTracking, BaselineCaptureTakesTheLiveNormalisedValues)
{
    setReal ("bassFrequency", 120.0f);
    setReal ("clipMode", 2.0f);
    processor.captureSlotBaseline (1);

    for (size_t i = 0; i < ParamIDs::trackedOrder.size(); ++i)
        EXPECT_FLOAT_EQ (processor.slotBaseline[1][i].load(), processor.trackedParameters[i]->getValue());

    EXPECT_TRUE (processor.slotHasBaseline[1].load());
    EXPECT_FALSE (processor.slotDirty[1].load());

    processor.slotHasBaseline[1].store (false);
    processor.captureSlotBaselineIfMissing (1);
    EXPECT_TRUE (processor.slotHasBaseline[1].load());

    // 0.25 stands in for an old baseline value; a second capture would replace it with the live
    // one.
    processor.slotBaseline[1][0].store (0.25f);
    processor.captureSlotBaselineIfMissing (1);
    EXPECT_FLOAT_EQ (processor.slotBaseline[1][0].load(), 0.25f) << "an existing baseline stays";
}

// Parameter changes arrive on another thread (as host automation does on the
// audio thread) while the message thread polls; run under ThreadSanitizer.
TEST_F (ChangeTracking, CrossThreadChangesWhileTheMessageThreadPolls)
{
    std::atomic<bool> done { false };
    auto* gain = processor.parameters.getParameter ("outputGain");
    auto* mix = processor.parameters.getParameter ("globalMix");

    std::thread automation ([&]
    {
        for (int i = 0; i < 20000; ++i)
        {
            gain->setValueNotifyingHost ((float) (i % 100) / 100.0f);
            mix->setValueNotifyingHost ((float) (i % 37) / 37.0f);
        }

        // Back to the defaults before done is set, so the values match the baseline from SetUp
        // once the loop ends.
        gain->setValueNotifyingHost (gain->getDefaultValue());
        mix->setValueNotifyingHost (mix->getDefaultValue());
        done.store (true);
    });

    while (! done.load())
    {
        tick();
        // A baseline already exists, so this must do nothing, even during the changes. Capturing a
        // value from mid-run would make the final checks fail.
        processor.captureSlotBaselineIfMissing (0);
        std::this_thread::yield();
    }

    automation.join();

    // Once the changes stop, one tick settles the set against its baseline.
    tick();
    EXPECT_FALSE (processor.slotDirty[0].load());
    EXPECT_EQ (processor.slotDiffMask[0].load(), 0u);
}
