/*
 * Feeds the same signal to the processor and to a reference model, and compares their output
 * sample by sample. Each Scenario describes one run: rate, channels, block sizes, a setup step
 * before preparation and an optional step between blocks. The parameterised test applies the
 * setup, prepares both sides, then for each block moves parameters, processes two copies of the
 * input and compares them. The model is given the processor's current settings with each block, so
 * scenarios only ever touch the processor. Meter levels, the block counter and the drift phase are
 * compared as well, and the output can be recorded to disk.
 */
#include "support/DspTestSupport.h"

#include <cstdlib>
#include <fstream>
#include <functional>

using namespace dsptest;

namespace
{
/** The largest difference between the processor and the reference model
    that a comparison accepts: 1e-6, about -120 dB below full scale. Both run
    the same single-precision formulas in the same order, so in practice they
    agree exactly; the chain's 12 Hz high-passes and up to 54 dB of drive
    turn any one-ulp difference into far more than this, so a loose
    tolerance would hide real faults. */
constexpr float tolerance = 1.0e-6f;

// The scenarios below fill this by position, so the order of the fields matters, and a new one
// belongs at the end with a default value.
struct Scenario
{
    const char* name;
    double sampleRate = 44100.0;
    int channels = 2;
    // One entry per processBlock call; the default adds up to 4096 samples.
    std::vector<int> blocks { 512, 512, 512, 512, 512, 512, 512, 512 };
    /** Sets up the processor before the first prepare (parameters, settings). */
    std::function<void (MorlithAudioProcessor&)> setup = [] (MorlithAudioProcessor&) {};
    /** Moves parameters before block b; nothing by default. */
    std::function<void (MorlithAudioProcessor&, int)> between = [] (MorlithAudioProcessor&, int) {};
    float level = 0.3f;
};

// Turns a list of values into a setup step. The list is captured by copy, because the returned
// function runs long after the braces it was written in are gone.
std::function<void (MorlithAudioProcessor&)> with (std::vector<std::pair<LayoutIndex, float>> values)
{
    return [values] (MorlithAudioProcessor& p)
    {
        for (auto [index, value] : values)
            setParameter (p, index, value);
    };
}

std::vector<int> blocksOf (int size, int count) { return std::vector<int> ((size_t) count, size); }

// Shared by two scenarios, one at 48 kHz with V3 on and one at 96 kHz with changed tuning.
// Changing a value here changes both.
const std::vector<std::pair<LayoutIndex, float>> everyStage {
    { iKem, 70.0f }, { iBassAmplitude, 60.0f }, { iBassDrive, 75.0f }, { iMainDriveSaturation, 65.0f },
    { iClipMode, 2.0f }, { iMsDelayForPhase, 3.0f }, { iWetPolarity, 1.0f }, { iTrafoOn, 1.0f },
    { iInputGain, 6.0f }, { iGlobalMix, 80.0f },
};

// The name of an entry becomes part of the test name and the name of the recording file, so it has
// to be unique and made of letters and digits.
std::vector<Scenario> scenarios()
{
    std::vector<Scenario> list;
    auto add = [&list] (Scenario s) { list.push_back (std::move (s)); };

    add ({ "Defaults" });
    add ({ "DefaultsMono", 48000.0, 1 });
    // Preparation is capped at two channels while the buffer carries three, which compares what
    // both sides do with the extra channel.
    add ({ "DefaultsThreeChannels", 44100.0, 3 });
    add ({ "LowResoAlone", 44100.0, 2, blocksOf (512, 8), with ({ { iBassAmplitude, 100.0f } }) });
    add ({ "LowDriveAlone", 44100.0, 2, blocksOf (512, 8), with ({ { iBassDrive, 80.0f } }) });
    add ({ "LowGritAlone", 44100.0, 2, blocksOf (512, 8), with ({ { iKem, 70.0f } }) });
    add ({ "LowGritAboveItsLimit", 44100.0, 2, blocksOf (512, 8), with ({ { iKem, 100.0f }, { iBassFrequency, 200.0f } }) });
    add ({ "HiDriveAlone", 44100.0, 2, blocksOf (512, 8), with ({ { iMainDriveSaturation, 75.0f }, { iMainDriveQ, 90.0f } }) });
    add ({ "TrafoOff", 44100.0, 2, blocksOf (512, 8), with ({ { iTrafoOn, 0.0f } }) });
    add ({ "HeadroomLow", 44100.0, 2, blocksOf (512, 8), with ({ { iHeadroom, 0.0f } }) });
    add ({ "HeadroomHigh", 44100.0, 2, blocksOf (512, 8), with ({ { iHeadroom, 1.0f } }) });
    add ({ "InputAndOutputGain", 44100.0, 2, blocksOf (512, 8), with ({ { iInputGain, -7.5f }, { iOutputGain, 11.0f } }) });
    add ({ "LowMixZero", 44100.0, 2, blocksOf (512, 8), with ({ { iBassDriveAmount, 0.0f }, { iBassDrive, 50.0f } }) });
    add ({ "HiMixZero", 44100.0, 2, blocksOf (512, 8), with ({ { iMainDriveAmount, 0.0f }, { iMainDriveSaturation, 50.0f } }) });
    add ({ "ResoBeforeDrive", 44100.0, 2, blocksOf (512, 8), [] (MorlithAudioProcessor& p)
           {
               // with() returns a function, which is called on p at once; the switch is not a
               // parameter and needs its own setter.
               with ({ { iBassAmplitude, 80.0f }, { iBassDrive, 90.0f } }) (p);
               p.setResoPostDrive (false);
           } });
    // Every combination of the resonance's position with the drive bands on or off.
    add ({ "ResoBeforeDriveLowMixZero", 44100.0, 2, blocksOf (512, 8), [] (MorlithAudioProcessor& p)
           {
               with ({ { iBassAmplitude, 80.0f }, { iBassDriveAmount, 0.0f } }) (p);
               p.setResoPostDrive (false);
           } });
    add ({ "ResoBeforeDriveBothMixesZero", 44100.0, 2, blocksOf (512, 8), [] (MorlithAudioProcessor& p)
           {
               with ({ { iBassAmplitude, 80.0f }, { iBassDriveAmount, 0.0f }, { iMainDriveAmount, 0.0f } }) (p);
               p.setResoPostDrive (false);
           } });
    add ({ "ResoAfterDriveBothMixesZero", 44100.0, 2, blocksOf (512, 8),
           with ({ { iBassAmplitude, 80.0f }, { iBassDriveAmount, 0.0f }, { iMainDriveAmount, 0.0f } }) });
    add ({ "V3Drift", 44100.0, 2, blocksOf (512, 8), [] (MorlithAudioProcessor& p) { p.setV3Enabled (true); } });
    add ({ "V3DriftMono", 44100.0, 1, blocksOf (512, 8), [] (MorlithAudioProcessor& p) { p.setV3Enabled (true); } });
    // The empty braces leave the between step without a function, which the test checks for before
    // calling. They are needed to reach the level, raised here from 0.3 to 0.8 to drive the
    // limiter harder.
    add ({ "LimiterSafe", 44100.0, 2, blocksOf (512, 8), with ({ { iClipMode, 1.0f }, { iInputGain, 18.0f } }), {}, 0.8f });
    add ({ "LimiterAggro", 44100.0, 2, blocksOf (512, 8), with ({ { iClipMode, 2.0f }, { iOutputGain, 12.0f } }), {}, 0.8f });
    add ({ "DelayAndPolarity", 44100.0, 2, blocksOf (512, 8), with ({ { iMsDelayForPhase, 4.37f }, { iWetPolarity, 1.0f } }) });
    add ({ "GlobalMixHalf", 44100.0, 2, blocksOf (512, 8), with ({ { iGlobalMix, 50.0f } }) });
    add ({ "Bypass", 44100.0, 2, blocksOf (512, 8), with ({ { iBypassOn, 1.0f } }) });
    add ({ "EveryStage", 48000.0, 2, blocksOf (480, 10), [] (MorlithAudioProcessor& p)
           {
               with (everyStage) (p);
               p.setV3Enabled (true);
           } });
    add ({ "EveryStageTuned", 96000.0, 2, blocksOf (1024, 6), [] (MorlithAudioProcessor& p)
           {
               with (everyStage) (p);
               p.setTuningDrive (250.0f);
               p.setTuningMix (180.0f);
               p.setTuningLimit (120.0f);
               p.setTuningHpRatio (0.8f);
               p.setTuningLpRatio (4.0f);
               p.setTuningBias (0.4f);
           } });

    // Ramps that start in the middle of host blocks of odd sizes.
    add ({ "SweepsMidBlock", 44100.0, 2, { 100, 333, 777, 512, 901, 64, 1500, 256, 2048, 700, 513, 1024 }, {},
           [] (MorlithAudioProcessor& p, int b)
           {
               // The step first runs before block 1, so t goes from 1/11 to exactly 1 at block 11.
               // The bass frequency, for example, climbs from about 38 Hz to 220 Hz.
               const auto t = (float) b / 11.0f;
               setParameter (p, iBassFrequency, 20.0f + 200.0f * t);
               setParameter (p, iMainDriveFrequency, 300.0f + 9000.0f * t * t);
               setParameter (p, iBassAmplitude, 100.0f * (1.0f - t));
               setParameter (p, iBassDrive, 100.0f * t);
               setParameter (p, iMainDriveSaturation, 30.0f + 60.0f * t);
               setParameter (p, iMainDriveQ, 100.0f * t);
               // The moduli differ so that stages switch at different times: this one drops to
               // zero at blocks 3, 6 and 9, the bass drive amount at 1, 5 and 9, and the main
               // drive amount at 2 and 7.
               setParameter (p, iKem, b % 3 == 0 ? 0.0f : 80.0f);
               setParameter (p, iHeadroom, 0.2f + 0.6f * t);
               setParameter (p, iInputGain, -6.0f + 12.0f * t);
               setParameter (p, iOutputGain, 6.0f - 12.0f * t);
               setParameter (p, iBassDriveAmount, b % 4 == 1 ? 0.0f : 1.0f);
               setParameter (p, iMainDriveAmount, b % 5 == 2 ? 0.0f : 0.7f);
               setParameter (p, iTrafoOn, (float) (b % 2));
               setParameter (p, iWetPolarity, (float) ((b / 3) % 2));
               setParameter (p, iMsDelayForPhase, 6.0f * t);
               setParameter (p, iGlobalMix, 100.0f - 60.0f * t);
               setParameter (p, iClipMode, (float) (b % 3));
               // Bypass is on for block 9 alone, so both entering and leaving it are compared.
               setParameter (p, iBypassOn, b == 9 ? 1.0f : 0.0f);
               // The tuning values stay inside the setters' ranges up to the last block, where the
               // limit is 370, the high-pass ratio 1.6, the low-pass ratio 8.5 and the bias 0.44.
               // Adding blocks could push them into clamping.
               p.setTuningLimit (40.0f + 30.0f * (float) b);
               p.setTuningHpRatio (0.5f + 0.1f * (float) b);
               p.setTuningLpRatio (3.0f + 0.5f * (float) b);
               p.setTuningDrive (50.0f + 20.0f * (float) b);
               p.setTuningMix (300.0f - 20.0f * (float) b);
               p.setTuningBias (0.04f * (float) b);
               p.setResoPostDrive (b % 4 != 3);
               p.setV3Enabled (b >= 6);
           } });
    add ({ "SweepsMono96k", 96000.0, 1, { 37, 1000, 4096, 17, 2000, 3000 }, with ({ { iKem, 40.0f } }),
           [] (MorlithAudioProcessor& p, int b)
           {
               // Jumps between far ends instead of gliding: odd blocks get 180 Hz, 20 Hz and 95,
               // even blocks 30 Hz, 20000 Hz and 10. The first block still runs on the starting
               // values.
               setParameter (p, iBassFrequency, b % 2 == 0 ? 30.0f : 180.0f);
               setParameter (p, iMainDriveFrequency, b % 2 == 0 ? 20000.0f : 20.0f);
               setParameter (p, iBassDrive, b % 2 == 0 ? 10.0f : 95.0f);
           } });
    // Two blocks far longer than the prepared 512 samples, with the bass frequency moving to 120
    // Hz before the second.
    add ({ "LongBlockSplits", 44100.0, 2, { 70000, 40000 }, with ({ { iBassDrive, 60.0f }, { iClipMode, 1.0f } }),
           [] (MorlithAudioProcessor& p, int b) { setParameter (p, iBassFrequency, b == 0 ? 50.0f : 120.0f); } });
    return list;
}

// GoogleTest finds this overload by the argument's type and prints the name; otherwise it would
// fall back to dumping the bytes of the struct.
void PrintTo (const Scenario& s, std::ostream* os) { *os << s.name; }

class MatchesReference : public ::testing::TestWithParam<Scenario> {};

/** With MORLITH_RENDER_DIR set, each scenario also writes the processor's
    output, block after block and channel after channel, as raw floats to
    <dir>/<scenario>.f32, so that two builds can be compared bit for bit
    (tools/compare-outputs.sh). */
struct OutputRecording
{
    explicit OutputRecording (const char* scenario)
    {
        // An empty variable counts as unset, so no file is opened and add() does nothing.
        if (const auto* dir = std::getenv ("MORLITH_RENDER_DIR"); dir != nullptr && *dir != 0)
            file.open (std::string (dir) + "/" + scenario + ".f32", std::ios::binary);
    }

    void add (const juce::AudioBuffer<float>& buffer)
    {
        // Samples are stored per block, not interleaved: with blocks of 100 and 333, the file
        // holds 100 left, 100 right, 333 left, 333 right.
        if (file.is_open())
            for (int c = 0; c < buffer.getNumChannels(); ++c)
                file.write (reinterpret_cast<const char*> (buffer.getReadPointer (c)),
                            (std::streamsize) (sizeof (float) * (size_t) buffer.getNumSamples()));
    }

    std::ofstream file;
};
} // namespace

TEST_P (MatchesReference, SampleBySample)
{
    const auto& s = GetParam();
    MorlithAudioProcessor processor;
    // Some scenarios pass empty braces for the setup, and calling an empty std::function throws.
    if (s.setup)
        s.setup (processor);
    // Comes after the setup, so preparation already sees the scenario's values, and before
    // settingsOf, so the model starts from the same state.
    prepared (processor, s.sampleRate, 512, juce::jmin (s.channels, 2));

    reference::ReferenceChain model;
    model.prepare (s.sampleRate, 512, settingsOf (processor));

    juce::int64 position = 0;
    float worst = 0.0f;
    OutputRecording recording (s.name);

    for (int b = 0; b < (int) s.blocks.size(); ++b)
    {
        // Block 0 runs on the setup alone; changes begin with the second block.
        if (b > 0 && s.between)
            s.between (processor, b);

        const auto n = s.blocks[(size_t) b];
        juce::AudioBuffer<float> buffer (s.channels, n);
        fillSignal (buffer, position, s.sampleRate, s.level);
        // The copy has to be made before processBlock, which overwrites its input.
        juce::AudioBuffer<float> expected (buffer);

        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
        model.process (expected.getArrayOfWritePointers(), s.channels, n, settingsOf (processor));
        recording.add (buffer);

        for (int c = 0; c < s.channels; ++c)
            for (int i = 0; i < n; ++i)
            {
                const auto got = buffer.getSample (c, i);
                const auto want = expected.getSample (c, i);
                ASSERT_TRUE (std::isfinite (got)) << "block " << b << " channel " << c << " sample " << i;
                // Updated before the assertion, which leaves the test on the first sample out of
                // tolerance.
                worst = juce::jmax (worst, std::abs (got - want));
                ASSERT_NEAR (got, want, tolerance) << "block " << b << " channel " << c << " sample " << i;
            }

        // Just two levels are compared, even when the buffer has three channels.
        for (int c = 0; c < juce::jmin (s.channels, 2); ++c)
            EXPECT_NEAR (processor.getOutputLevelDb (c), model.levels[(size_t) c], 1.0e-3f) << "block " << b;

        // Keeps the test signal continuous across blocks: sizes 100 and 333 put the third block at
        // 433.
        position += n;
    }

    // Compared exactly. A block that was metered twice or skipped, or a drift that advanced by a
    // different amount, shows here even if the samples still matched.
    EXPECT_EQ (processor.getMeterBlockCounter(), model.counter);
    EXPECT_EQ (processor.driftPhase, model.driftPhase);
    // Lands in the XML report. std::to_string prints six decimals, so differences well under the
    // tolerance read as 0.000000.
    RecordProperty ("worstDifference", std::to_string (worst));
}

INSTANTIATE_TEST_SUITE_P (SignalChain, MatchesReference, ::testing::ValuesIn (scenarios()),
                          [] (const ::testing::TestParamInfo<Scenario>& p) { return std::string (p.param.name); });
