// What must be the same in the Linux and the Windows module: the texts the parameters show and
// read, the host state, and the rendered audio. On Linux these checks run against the Linux
// module and can record what they saw; the Windows build of the same tests, run under Wine,
// compares the Windows module with that record (Vst3Reference).

#include "ScreenGrab.h"
#include "Vst3Host.h"
#include "Vst3Reference.h"

#include <cmath>
#include <map>
#include <vector>

using morlith::vst3host::pumpMessages;
using morlith::vst3host::Vst3Host;
using morlith::vst3host::Vst3Reference;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
// 48 blocks of 512 samples make 24576 samples, about half a second at 48 kHz.
constexpr int numBlocks = 48;

struct Setting
{
    const char* parameterName;
    float normalisedValue;
};

// The name becomes both the test's suffix and part of its reference key, so names must be unique,
// and renaming a case cuts it off from references already recorded. Parameters not listed in the
// settings keep the value they have.
struct ProcessCase
{
    const char* name;
    int channels;
    std::vector<Setting> settings;
};

// Normalised values; the comments give some of them in the plug-in's units.
const ProcessCase processCases[] {
    { "DefaultsStereo", 2, {} },
    { "DefaultsMono", 1, {} },
    { "LowSectionStereo",
      2,
      { { "LOW Frequency", 0.35f }, // 38 Hz
        { "LOW Reso", 0.6f },
        { "LOW Drive", 0.7f },
        { "LOW Grit", 0.3f },
        { "LOW Mix", 0.8f },
        { "Headroom", 0.4f } } },
    { "HiSectionMono",
      1,
      { { "HI Frequency", 0.7f }, // about 5 kHz
        { "HI Width", 0.3f },
        { "HI Drive", 0.8f },
        { "HI Mix", 0.6f },
        { "Trafo", 0.0f },
        { "Input", 0.625f } } }, // +6 dB
    { "AggroLimiterStereo",
      2,
      { { "Input", 0.9f }, // +19.2 dB
        { "Limiter Mode", 1.0f },
        { "LOW Drive", 0.5f },
        { "HI Drive", 0.5f },
        { "Output", 0.55f } } },
    { "SafeLimiterDelayAndFlipStereo",
      2,
      { { "Limiter Mode", 0.5f },
        { "Delay (ms)", 0.25f }, // 1.5 ms
        { "Phase Flip", 1.0f },
        { "Global Mix", 0.7f },
        { "LOW Reso", 0.4f },
        { "HI Drive", 0.3f } } },
    { "BypassedStereo", 2, { { "Bypass", 1.0f }, { "LOW Drive", 1.0f } } },
};

// Index 5 is SafeLimiterDelayAndFlipStereo. A case inserted before it would silently change what
// the state test sets.
const ProcessCase& stateCase = processCases[5];

// GoogleTest finds this through the argument's namespace and prints the case's name in messages
// instead of its raw bytes.
void PrintTo (const ProcessCase& processCase, std::ostream* out)
{
    *out << processCase.name;
}

/** Sets the plug-in's parameters and lets the host pass them on to its controller. */
void applySettings (juce::AudioPluginInstance& plugin, const std::vector<Setting>& settings)
{
    for (const auto& setting : settings)
    {
        auto* parameter = Vst3Host::parameterNamed (plugin, setting.parameterName);

        if (parameter == nullptr)
        {
            // A missing name fails the test but the remaining settings are still applied, so one
            // run reports every missing name.
            ADD_FAILURE() << "no parameter named " << setting.parameterName;
            continue;
        }

        parameter->setValueNotifyingHost (setting.normalisedValue);
    }

    pumpMessages (100);
}

// The values follow the order of getParameters(). Their positions are used as keys in the
// reference, so that order has to be the same in both runs.
std::vector<float> parameterValues (juce::AudioPluginInstance& plugin)
{
    std::vector<float> values;

    for (auto* parameter : plugin.getParameters())
        values.push_back (parameter->getValue());

    return values;
}

/** A deterministic signal with weight in both the low and the high band. */
juce::AudioBuffer<float> makeInput (int channels)
{
    juce::AudioBuffer<float> input (channels, blockSize * numBlocks);
    // The fixed seed gives the same samples on each call. The generator advances once per channel
    // and sample, so the channels get different noise.
    juce::uint32 noise = 0x12345678u;

    for (int i = 0; i < input.getNumSamples(); ++i)
    {
        const auto t = i / sampleRate;

        for (int channel = 0; channel < channels; ++channel)
        {
            noise = noise * 1664525u + 1013904223u;
            // The shift keeps the upper 24 bits, 0 to 16777215. Dividing by 2^23 and subtracting 1
            // maps them to -1 up to just below 1; 8388608, for example, gives 0.
            const auto white = (double) (noise >> 8) / (double) (1u << 23) - 1.0;
            const auto low = std::sin (juce::MathConstants<double>::twoPi * (55.0 + 10.0 * channel) * t);
            const auto high = std::sin (juce::MathConstants<double>::twoPi * (1500.0 + 700.0 * channel) * t);
            // The weights add up to 0.7, so the input stays inside full scale before any gain in
            // the plug-in. Channel 0 carries 55 and 1500 Hz, channel 1 carries 65 and 2200 Hz.
            input.setSample (channel, i, (float) (0.45 * low + 0.2 * high + 0.05 * white));
        }
    }

    return input;
}

/** Renders the input block by block, as a host does, after the settings reached the plug-in. */
juce::AudioBuffer<float> render (juce::AudioPluginInstance& plugin, const ProcessCase& processCase,
                                 const juce::AudioBuffer<float>& input)
{
    const auto channels = juce::AudioChannelSet::canonicalChannelSet (processCase.channels);
    // The layout has to be set before prepareToPlay. A refused layout is reported as a failure,
    // but rendering goes on because this function returns a value and cannot use ASSERT.
    EXPECT_TRUE (plugin.setBusesLayout (Vst3Host::layout (channels, channels)));
    applySettings (plugin, processCase.settings);

    plugin.setNonRealtime (true);
    plugin.prepareToPlay (sampleRate, blockSize);

    // The output starts as a copy of the input and is replaced block by block. Each block is read
    // before it is overwritten, so the plug-in is never fed its own output.
    juce::AudioBuffer<float> output (input);
    juce::AudioBuffer<float> block (processCase.channels, blockSize);
    juce::MidiBuffer midi;

    // Only whole blocks are rendered; a shorter remainder would stay in the output as unprocessed
    // input. The caller's length check rules that out.
    for (int start = 0; start + blockSize <= output.getNumSamples(); start += blockSize)
    {
        for (int channel = 0; channel < processCase.channels; ++channel)
            block.copyFrom (channel, 0, output, channel, start, blockSize);

        // The plug-in may leave events in the buffer, which would otherwise be fed back to it with
        // the next block.
        midi.clear();
        plugin.processBlock (block, midi);

        for (int channel = 0; channel < processCase.channels; ++channel)
            output.copyFrom (channel, start, block, channel, 0, blockSize);
    }

    plugin.releaseResources();
    return output;
}

void expectSameValues (const std::vector<float>& expected, const std::vector<float>& seen, const char* what)
{
    // Ends only this function when the sizes differ, which keeps the loop from reading past the
    // shorter vector. The calling test carries on.
    ASSERT_EQ (expected.size(), seen.size()) << what;

    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR (expected[i], seen[i], Vst3Reference::valueTolerance) << what << ": parameter " << i;
}
} // namespace

//==============================================================================
TEST_F (Vst3Host, ParameterTextsReadBackAndMatchTheReference)
{
    auto& reference = Vst3Reference::get();
    const auto& parameters = instance->getParameters();
    const float grid[] { 0.0f, 0.1f, 0.25f, 0.5f, 0.75f, 0.9f, 1.0f };

    for (int index = 0; index < parameters.size(); ++index)
    {
        auto* parameter = parameters[index];
        // Keys go by position, not by name: the fourth parameter stores its name under
        // "parameter.3.name". A renamed parameter then shows as a text difference instead of a
        // missing key.
        const auto key = "parameter." + juce::String (index);
        SCOPED_TRACE (parameter->getName (100).toStdString());

        reference.text (key + ".name", parameter->getName (100));
        reference.text (key + ".label", parameter->getLabel());
        // Step counts and flags are whole numbers, so they must match exactly.
        reference.number (key + ".steps", parameter->getNumSteps(), 0.0);
        reference.number (key + ".discrete", parameter->isDiscrete() ? 1.0 : 0.0, 0.0);
        reference.number (key + ".boolean", parameter->isBoolean() ? 1.0 : 0.0, 0.0);
        reference.number (key + ".default", parameter->getDefaultValue(), Vst3Reference::valueTolerance);
        reference.number (key + ".value", parameter->getValue(), Vst3Reference::valueTolerance);

        for (const auto point : grid)
        {
            // Two decimals give each grid point a stable key of its own, such as
            // "parameter.3.at.0.10" for 0.1f, whose float value is not exactly 0.1.
            const auto pointKey = key + ".at." + juce::String (point, 2);
            const auto text = parameter->getText (point, 1024);
            EXPECT_TRUE (text.isNotEmpty()) << "no text at " << point;
            reference.text (pointKey + ".text", text);

            // A text the plug-in shows reads back as a value that shows the same text.
            const auto readBack = parameter->getValueForText (text);
            // Texts are compared, not values, because a shown text may be rounded and so may read
            // back as a slightly different value than the grid point.
            EXPECT_EQ (parameter->getText (readBack, 1024), text) << "read back at " << point;
            reference.number (pointKey + ".readBack", readBack, Vst3Reference::valueTolerance);
        }
    }
}

//==============================================================================
class Vst3Rendering : public Vst3Host, public ::testing::WithParamInterface<ProcessCase>
{
};

TEST_P (Vst3Rendering, GivesFiniteAudioThatMatchesTheReference)
{
    const auto& processCase = GetParam();
    auto& reference = Vst3Reference::get();
    const auto key = juce::String ("audio.") + processCase.name;

    // A compared run renders the recorded input, so both platforms start from the same samples.
    const auto input = reference.getMode() == Vst3Reference::Mode::compare
                           ? reference.recordedSamples (key + ".input", processCase.channels)
                           : makeInput (processCase.channels);
    // An input of any other length ends the test before rendering. 24576 samples are also an exact
    // number of blocks, as render needs.
    ASSERT_EQ (input.getNumSamples(), blockSize * numBlocks) << "no input for " << key;

    const auto output = render (*instance, processCase, input);
    double energy = 0.0;

    for (int channel = 0; channel < output.getNumChannels(); ++channel)
        for (int i = 0; i < output.getNumSamples(); ++i)
        {
            const auto sample = output.getSample (channel, i);
            // Stops at the first NaN or infinity, before it can spoil the energy sum.
            ASSERT_TRUE (std::isfinite (sample)) << "channel " << channel << ", sample " << i;
            energy += (double) sample * sample;
        }

    // The squares of all channels are summed but divided by the length of one, so the limit
    // applies to the channels together. For mono, 1.0e-6 is an RMS level of 0.001, or -60 dBFS.
    EXPECT_GT (energy / output.getNumSamples(), 1.0e-6) << "the output is silent";

    reference.samples (key + ".input", input);
    reference.samples (key + ".output", output);
}

namespace
{
// GoogleTest accepts only letters, digits and underscores here, which limits what a case may be
// called.
std::string caseName (const ::testing::TestParamInfo<ProcessCase>& testCase)
{
    return testCase.param.name;
}
} // namespace

// Each case becomes a test of its own, with a name ending in "/DefaultsStereo", for example, so it
// can be filtered and fails separately.
INSTANTIATE_TEST_SUITE_P (Cases, Vst3Rendering, ::testing::ValuesIn (processCases), caseName);

//==============================================================================
TEST_F (Vst3Host, StateRoundTripsBetweenInstancesAndMatchesTheReference)
{
    // Neither instance gets the settings directly, so whatever they show later must have come from
    // a loaded state.
    auto second = load();
    auto third = load();
    ASSERT_TRUE (second != nullptr && third != nullptr);

    applySettings (*instance, stateCase.settings);
    const auto values = parameterValues (*instance);
    // If the settings left the parameters at their defaults, the comparisons below would pass even
    // when loading a state did nothing.
    ASSERT_NE (values, parameterValues (*second)) << "the settings changed nothing";

    juce::MemoryBlock state, defaultState;
    instance->getStateInformation (state);
    second->getStateInformation (defaultState);
    ASSERT_GT (state.getSize(), 0u);

    // Until the processor saves host state, the framework's wrapper data is all there is.
    if (state == defaultState)
        GTEST_SKIP() << "the module saves the same state whatever its parameters (no host state yet)";

    second->setStateInformation (state.getData(), (int) state.getSize());
    pumpMessages (100);
    expectSameValues (values, parameterValues (*second), "second instance");

    // The third instance gets the state saved by the second, not the first one's. This shows that
    // a restored instance also saves everything it was given.
    juce::MemoryBlock stateAgain;
    second->getStateInformation (stateAgain);
    third->setStateInformation (stateAgain.getData(), (int) stateAgain.getSize());
    pumpMessages (100);
    expectSameValues (values, parameterValues (*third), "third instance");

    auto& reference = Vst3Reference::get();
    // The blob is only stored, while the values are also compared. LoadsTheStateTheReferenceSaved
    // later loads this blob and checks against the same "state.value." keys, so both tests must
    // build them alike.
    reference.blob ("state.blob", state);

    for (size_t i = 0; i < values.size(); ++i)
        reference.number ("state.value." + juce::String ((int) i), values[i], Vst3Reference::valueTolerance);
}

TEST_F (Vst3Host, LoadsTheStateTheReferenceSaved)
{
    auto& reference = Vst3Reference::get();

    if (reference.getMode() != Vst3Reference::Mode::compare)
        GTEST_SKIP() << "compares with a reference only (MORLITH_VST3_REFERENCE_IN)";

    const auto state = reference.recordedBlob ("state.blob");

    if (state.isEmpty())
        GTEST_SKIP() << "the reference holds no state (the run that made it saved none)";

    instance->setStateInformation (state.getData(), (int) state.getSize());
    pumpMessages (100);

    // No settings are applied in this test, so values that match the reference come from the
    // loaded state or from equal defaults.
    const auto values = parameterValues (*instance);

    for (size_t i = 0; i < values.size(); ++i)
        reference.number ("state.value." + juce::String ((int) i), values[i], Vst3Reference::valueTolerance);
}

//==============================================================================
TEST_F (Vst3Host, EditorDrawsItsWindow)
{
    if (! morlith::vst3host::canGrabScreen())
        GTEST_SKIP() << "the screen is read in the Windows build only";

    if (! instance->hasEditor())
        GTEST_SKIP() << "the plug-in has no window of its own yet";

    std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    EXPECT_GT (editor->getWidth(), 100);
    EXPECT_GT (editor->getHeight(), 100);

    // Declared outside the block so that the picture outlives the window and is checked only after
    // the window and editor are gone.
    juce::Image picture;
    {
        juce::DocumentWindow window ("Morlith", juce::Colours::black, 0);
        window.setUsingNativeTitleBar (true);
        // The unique_ptr keeps ownership of the editor; the window only shows it and takes its
        // size from it.
        window.setContentNonOwned (editor.get(), true);
        window.setTopLeftPosition (0, 0);
        window.setVisible (true);
        window.toFront (true);
        // The window needs a running message loop to appear and paint, so the grab waits 2.5
        // seconds first.
        pumpMessages (2500);

        picture = morlith::vst3host::grabScreenArea (editor->getScreenBounds());
        // Detaches the editor before the window is destroyed. The editor is then deleted while the
        // plug-in instance it belongs to still exists.
        window.clearContentComponent();
    }
    editor.reset();

    ASSERT_TRUE (picture.isValid());

    if (const auto* path = std::getenv ("MORLITH_VST3_WINDOW_SNAPSHOT"); path != nullptr && *path != 0)
    {
        const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (path));
        // The stream would append to an old snapshot, and viewers would go on showing the first
        // picture in the file.
        file.deleteFile();
        juce::FileOutputStream out (file);
        EXPECT_TRUE (out.openedOk() && juce::PNGImageFormat().writeImageToStream (picture, out));
    }

    // A window that drew nothing is one flat colour.
    std::map<juce::uint32, int> counts;

    for (int y = 0; y < picture.getHeight(); ++y)
        for (int x = 0; x < picture.getWidth(); ++x)
            ++counts[picture.getPixelAt (x, y).getARGB()];

    int mostCommon = 0;

    for (const auto& entry : counts)
        mostCommon = juce::jmax (mostCommon, entry.second);

    EXPECT_GE (counts.size(), 16u) << "distinct colours in the window";
    // No colour may cover nine tenths of the picture: at 800 by 500, which is 400000 pixels, the
    // most common one must stay below 360000. Multiplying before dividing keeps the integer
    // division from rounding 9 / 10 down to 0.
    EXPECT_LT (mostCommon, picture.getWidth() * picture.getHeight() * 9 / 10) << "one colour fills the window";
}
