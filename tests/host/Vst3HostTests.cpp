// The same tests build for Linux (ctest, against the Linux module) and for
// Windows (run under Wine by tools/windows/build-and-test.sh, against the
// Windows module, compared with what the Linux build wrote).

#include "HostReferenceCases.h"
#include "HostedPlugin.h"
#include "HostedWindow.h"
#include "ScreenGrab.h"
#include "Vst3Reference.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <iostream>
#include <memory>
#include <vector>

namespace
{
using morlith::vst3host::fileFromEnvironment;
using morlith::vst3host::HostedWindow;
using morlith::vst3host::Vst3Reference;

/** Where the loaded plug-in keeps its presets: MORLITH_PRESET_ROOT, which the
    plug-in reads too (the test program sets it when nothing else did). */
juce::File presetRoot()
{
    // Read afresh on each call and trimmed, since a stray blank around the value would become part
    // of the path.
    return juce::File (juce::SystemStats::getEnvironmentVariable ("MORLITH_PRESET_ROOT", {}).trim());
}

/** An in-process output that the host's output is compared with, and how close
    it must come. The output this platform's build wrote (MORLITH_HOST_REFERENCE_FILE,
    else this build's own file) must be matched exactly. The Linux build's output
    (MORLITH_HOST_LINUX_REFERENCE_FILE, for the Windows module under Wine) only within
    crossPlatformTolerance: the two C libraries' maths functions (powf, expf, log10f,
    tan, cos, ...) differ in the last bit for some arguments, and the chain's
    resonant filters, drives and limiter make more of that. */
struct HostReference
{
    // Names the reference in the printed line and in the failure message, so a miss shows which of
    // the outputs was not matched.
    const char* what;
    juce::File file;
    // The largest absolute difference allowed for a single sample, bounds included: 0.0f passes
    // only when every sample is equal.
    float tolerance;
};

// 20 * log10 (0.0005) is about -66. The limit is absolute and does not scale with the signal's
// peak.
constexpr float crossPlatformTolerance = 5.0e-4f; // -66 dB below full scale

// Gives none, one or two entries, with this platform's output ahead of the Linux one. The audio
// test opens one stream per entry and pairs them by index.
std::vector<HostReference> hostReferences()
{
    std::vector<HostReference> references;

    // The else inside the #ifdef belongs to this if, so no statement may come between the two. A
    // file named in the environment wins over the one built in; without the macro and the variable
    // the list has no exact reference.
    if (const auto named = fileFromEnvironment ("MORLITH_HOST_REFERENCE_FILE"); named != juce::File())
        references.push_back ({ "this platform's in-process output", named, 0.0f });
   #ifdef MORLITH_HOST_REFERENCE_FILE
    else
        references.push_back ({ "this platform's in-process output", juce::File (MORLITH_HOST_REFERENCE_FILE), 0.0f });
   #endif

    // Added beside the first entry, not instead of it: one run can be held to an exact match with
    // its own platform and to the looser limit against Linux.
    if (const auto fromLinux = fileFromEnvironment ("MORLITH_HOST_LINUX_REFERENCE_FILE"); fromLinux != juce::File())
        references.push_back ({ "the Linux build's in-process output", fromLinux, crossPlatformTolerance });

    return references;
}

/** Runs the message loop a while, so that what the host queued for the plug-in's
    controller reaches it. */
void pumpMessages (int milliseconds)
{
    // Blocks the caller for the given time while messages are delivered, so it has to be called on
    // the message thread.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

/** Loads the built Morlith.vst3 through the framework's VST3 hosting. */
class Vst3Host : public ::testing::Test
{
protected:
    // describeModule has to come first because it fills the description that load() passes on. A
    // failed ASSERT here keeps the test body from running, which is why the tests use instance
    // without checking it for null.
    void SetUp() override
    {
        ASSERT_TRUE (morlith::vst3host::describeModule (format, description));
        instance = load();
        ASSERT_NE (instance, nullptr);
    }

    // Each call makes a separate instance that the caller owns. Tests use it when they need one
    // that carries none of the settings already made on the fixture's own instance.
    std::unique_ptr<juce::AudioPluginInstance> load()
    {
        return morlith::vst3host::createInstance (format, description);
    }

    static juce::AudioProcessorParameter* parameterOf (juce::AudioPluginInstance& plugin, const juce::String& name)
    {
        for (auto* p : plugin.getParameters())
            if (p->getName (100) == name)
                return p;

        return nullptr;
    }

    juce::AudioProcessorParameter* parameterNamed (const juce::String& name)
    {
        return parameterOf (*instance, name);
    }

    static std::vector<float> valuesOf (juce::AudioPluginInstance& plugin)
    {
        std::vector<float> values;

        for (auto* p : plugin.getParameters())
            values.push_back (p->getValue());

        return values;
    }

    /** A new instance with some settings away from the defaults and the wrapper's bypass
        as given. */
    std::unique_ptr<juce::AudioPluginInstance> loadWithSettings (bool wrapperBypassed)
    {
        auto plugin = load();

        if (plugin == nullptr)
            return plugin;

        const std::pair<const char*, float> settings[] { { "Input", 0.5625f }, { "HI Width", 0.3f },
                                                         { "Global Mix", 0.4f }, { "Limiter Mode", 0.5f } };

        for (const auto& [name, value] : settings)
            parameterOf (*plugin, name)->setValueNotifyingHost (value);

        plugin->getBypassParameter()->setValueNotifyingHost (wrapperBypassed ? 1.0f : 0.0f);
        return plugin;
    }

    /** One block of the test signal through the instance's chain (the wrapper's bypass
        switched off first); every sample that comes out must be finite. */
    static void expectFiniteOutput (juce::AudioPluginInstance& plugin)
    {
        plugin.getBypassParameter()->setValueNotifyingHost (0.0f);
        plugin.setPlayConfigDetails (hostref::numChannels, hostref::numChannels, hostref::sampleRate, hostref::blockSize);
        plugin.prepareToPlay (hostref::sampleRate, hostref::blockSize);

        juce::AudioBuffer<float> buffer (hostref::numChannels, hostref::blockSize);

        for (int ch = 0; ch < hostref::numChannels; ++ch)
            for (int i = 0; i < hostref::blockSize; ++i)
                buffer.setSample (ch, i, hostref::input (ch, i));

        juce::MidiBuffer midi;
        plugin.processBlock (buffer, midi);
        plugin.releaseResources();

        for (int ch = 0; ch < hostref::numChannels; ++ch)
            for (int i = 0; i < hostref::blockSize; ++i)
                if (! std::isfinite (buffer.getSample (ch, i)))
                {
                    ADD_FAILURE() << "channel " << ch << " sample " << i << " is " << buffer.getSample (ch, i);
                    return;
                }
    }

    static juce::AudioProcessor::BusesLayout layout (const juce::AudioChannelSet& in, const juce::AudioChannelSet& out)
    {
        juce::AudioProcessor::BusesLayout result;
        result.inputBuses.add (in);
        result.outputBuses.add (out);
        return result;
    }

    /** The plug-in's own state blob inside a VST3 host state: the IComponent
        stream starts with it; the wrapper's private data follows. */
    static juce::MemoryBlock componentStreamOf (const juce::MemoryBlock& hostState)
    {
        // Stays empty when the host state cannot be read as XML or has no IComponent child;
        // pluginBlobSize then answers 0 and pluginBlobOf an empty block.
        juce::MemoryBlock stream;

        if (auto head = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize()))
            if (auto* component = head->getChildByName ("IComponent"))
                stream.fromBase64Encoding (component->getAllSubText());

        return stream;
    }

    static size_t pluginBlobSize (const juce::MemoryBlock& stream)
    {
        // JUCE's binary XML is a 4-byte marker, a 4-byte little-endian text length, the text and a
        // closing zero byte. A length field of 100 therefore means 8 + 100 + 1 = 109 bytes. With 8
        // bytes or fewer there is no text to measure, and the size is 0.
        return stream.getSize() > 8 ? 9 + juce::ByteOrder::littleEndianInt (stream.begin() + 4) : 0;
    }

    static juce::MemoryBlock pluginBlobOf (const juce::MemoryBlock& hostState)
    {
        const auto stream = componentStreamOf (hostState);
        const auto size = pluginBlobSize (stream);
        // A length field that claims more than the stream holds gives an empty block instead of a
        // read past the end. With a 300-byte stream and a 109-byte blob, the first 109 bytes are
        // returned and the wrapper's 191 are left out.
        return size <= stream.getSize() ? juce::MemoryBlock (stream.getData(), size) : juce::MemoryBlock();
    }

    /** The host state with another IComponent stream, which the host hands to the
        plug-in's IComponent::setState as it is. */
    static juce::MemoryBlock withComponentStream (const juce::MemoryBlock& hostState, const juce::MemoryBlock& stream)
    {
        auto head = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
        auto* component = head->getChildByName ("IComponent");
        component->deleteAllChildElements();
        component->addTextElement (stream.toBase64Encoding());

        juce::MemoryBlock result;
        juce::AudioProcessor::copyXmlToBinary (*head, result);
        return result;
    }

    /** The host state with another plug-in blob in front of the wrapper's data. */
    static juce::MemoryBlock withPluginBlob (const juce::MemoryBlock& hostState, const juce::MemoryBlock& blob)
    {
        const auto stream = componentStreamOf (hostState);
        auto replaced = blob;
        replaced.append (stream.begin() + pluginBlobSize (stream), stream.getSize() - pluginBlobSize (stream));
        return withComponentStream (hostState, replaced);
    }

    static std::unique_ptr<juce::XmlElement> morlithStateOf (const juce::MemoryBlock& hostState)
    {
        // Gives nullptr when the blob is empty or does not parse, so callers check the result
        // before they look for its children.
        const auto blob = pluginBlobOf (hostState);
        return juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
    }

    /** A set block's base-64 text with these values in real units. */
    static juce::String setText (std::initializer_list<std::pair<const char*, double>> values)
    {
        // Only the ids passed in are written. The tag and attribute names have to stay as the
        // plug-in's own set blocks have them, since the text is put in place of one.
        juce::XmlElement params ("morlithParams");

        for (const auto& [id, value] : values)
        {
            auto* param = params.createNewChildElement ("PARAM");
            param->setAttribute ("id", id);
            param->setAttribute ("value", value);
        }

        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (params, block);
        // This is JUCE's own base-64 form, the byte count, a dot and then the data, not the common
        // one; only MemoryBlock::fromBase64Encoding reads it back.
        return block.toBase64Encoding();
    }

    static juce::MemoryBlock stateOf (juce::AudioPluginInstance& plugin)
    {
        // This is the whole host state, wrapper data included. It can go straight to
        // setStateInformation, while morlithStateOf is needed to look at the plug-in's own part.
        juce::MemoryBlock state;
        plugin.getStateInformation (state);
        return state;
    }

    // Members are destroyed in reverse order, so the instance goes before the format that created
    // it. Keep the format declared first.
    juce::VST3PluginFormat format;
    juce::PluginDescription description;
    std::unique_ptr<juce::AudioPluginInstance> instance;
};
} // namespace

TEST_F (Vst3Host, DescriptionShowsTheProductIdentity)
{
    EXPECT_EQ (description.name, "Morlith");
    EXPECT_EQ (description.manufacturerName, "Tavrin");
    EXPECT_EQ (description.version, "1.5.0");
    EXPECT_EQ (description.pluginFormatName, "VST3");
    // Looked for inside the category text, since a VST3 category can join several words; their
    // order and separators do not matter here.
    EXPECT_TRUE (description.category.contains ("Fx")) << description.category;
    EXPECT_TRUE (description.category.contains ("Distortion")) << description.category;
    EXPECT_FALSE (description.isInstrument);
    EXPECT_EQ (description.numInputChannels, 2);
    EXPECT_EQ (description.numOutputChannels, 2);
    EXPECT_FALSE (instance->acceptsMidi());
    EXPECT_FALSE (instance->producesMidi());
    // The processor reports one program. The VST3 wrapper publishes it in a
    // program list through IUnitInfo (its name is checked there); the
    // framework's hosting shows no program without a program-change
    // parameter, so at most one here.
    EXPECT_LE (instance->getNumPrograms(), 1);
    EXPECT_DOUBLE_EQ (instance->getTailLengthSeconds(), 0.0);
}

TEST_F (Vst3Host, ParametersWithTheWrappersBypass)
{
    const juce::StringArray expectedNames {
        "Bypass", "Input", "Output", "Headroom", "Trafo", "Phase Flip", "Delay (ms)", "Global Mix",
        "Limiter Mode", "LOW Frequency", "LOW Reso", "LOW Drive", "LOW Mix", "LOW Grit", "HI Frequency",
        "HI Width", "HI Drive", "HI Mix"
    };

    const auto& params = instance->getParameters();
    // Fatal, because the loop below and params[18] index the list without a further check. The
    // plug-in's own parameters take 0 to 17.
    ASSERT_EQ (params.size(), 19) << "18 parameters and the wrapper's own bypass";

    for (int i = 0; i < expectedNames.size(); ++i)
        EXPECT_EQ (params[i]->getName (100), expectedNames[i]) << i;

    // Told apart by pointer, not by name, since both parameters are called "Bypass".
    auto* hostBypass = instance->getBypassParameter();
    ASSERT_NE (hostBypass, nullptr);
    EXPECT_EQ (hostBypass, params[18]);
    EXPECT_EQ (hostBypass->getName (100), "Bypass");
    EXPECT_NE (hostBypass, params[0]) << "the plug-in's own bypass is separate from the host bypass";
}

TEST_F (Vst3Host, ValueTextsThroughTheVst3Interfaces)
{
    struct Case { const char* name; float normalised; const char* text; };
    const Case cases[] {
        { "Input", 0.5f, "0.00 dB" },
        { "Input", 1.0f, "24.00 dB" },
        { "Output", 0.0f, "-36.00 dB" },
        { "Headroom", 0.5f, "50%" },
        { "Delay (ms)", 1.0f, "6.00 ms" },
        { "Global Mix", 1.0f, "100%" },
        { "LOW Frequency", 0.5f, "50 Hz" },
        { "LOW Frequency", 0.0f, "10 Hz" },
        { "HI Frequency", 0.5f, "2000 Hz" },
        { "HI Frequency", 1.0f, "20000 Hz" },
        { "Trafo", 1.0f, "On" },
        { "Phase Flip", 0.0f, "Off" },
        { "Limiter Mode", 0.0f, "OFF" },
        { "Limiter Mode", 0.5f, "SAFE" },
        { "Limiter Mode", 1.0f, "AGGRO" },
        { "HI Mix", 0.25f, "25%" },
    };

    for (const auto& c : cases)
    {
        auto* p = parameterNamed (c.name);
        ASSERT_NE (p, nullptr) << c.name;
        // The text is asked for at a given normalised value, so no parameter is moved and the
        // cases do not depend on their order.
        EXPECT_EQ (p->getText (c.normalised, 100), c.text) << c.name;
    }

    auto* freq = parameterNamed ("HI Frequency");
    // The upper half of the range runs from 2000 Hz at 0.5 to 20000 Hz at 1.0, one decade on a
    // logarithmic scale. 2500 Hz is 1.25 times 2000, log10 (1.25) is 0.0969, and half of that on
    // top of 0.5 gives about 0.5485. The text also shows that "kHz" is read as thousands.
    EXPECT_NEAR (freq->getValueForText ("2.5 kHz"), 0.5f + std::log (1.25f) / std::log (10.0f) * 0.5f, 1.0e-4f);

    auto* defaults = parameterNamed ("Global Mix");
    EXPECT_FLOAT_EQ (defaults->getDefaultValue(), 1.0f);
}

TEST_F (Vst3Host, AcceptsMonoAndStereoOnly)
{
    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();

    // A disabled bus is left out: VST3 switches buses on and off apart from their
    // arrangement, so a host cannot offer "no input" as a layout to accept or refuse.
    struct Case { const char* name; juce::AudioChannelSet in, out; bool accepted; };
    // Accepted are equal layouts of one or two channels. The mixed pairs are there because each
    // side alone would be fine, and the wider ones because equal sides are not enough.
    const Case cases[] {
        { "mono to mono", mono, mono, true },
        { "stereo to stereo", stereo, stereo, true },
        { "mono to stereo", mono, stereo, false },
        { "stereo to mono", stereo, mono, false },
        { "LCR", juce::AudioChannelSet::createLCR(), juce::AudioChannelSet::createLCR(), false },
        { "quadraphonic", juce::AudioChannelSet::quadraphonic(), juce::AudioChannelSet::quadraphonic(), false },
        { "5.1", juce::AudioChannelSet::create5point1(), juce::AudioChannelSet::create5point1(), false },
        { "stereo to 5.1", stereo, juce::AudioChannelSet::create5point1(), false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (instance->checkBusesLayoutSupported (layout (c.in, c.out)), c.accepted) << c.name;

    // Going to mono first makes the return to stereo a real change. The refused request is stereo
    // to mono on purpose: had it been applied anyway, the output count would read 1 instead of 2.
    EXPECT_TRUE (instance->setBusesLayout (layout (mono, mono)));
    EXPECT_EQ (instance->getMainBusNumOutputChannels(), 1);
    EXPECT_TRUE (instance->setBusesLayout (layout (stereo, stereo)));
    EXPECT_EQ (instance->getMainBusNumOutputChannels(), 2);
    EXPECT_FALSE (instance->setBusesLayout (layout (stereo, mono)));
    EXPECT_EQ (instance->getMainBusNumOutputChannels(), 2) << "a refused layout keeps the one in use";
}

TEST_F (Vst3Host, ProcessedAudioMatchesTheInProcessOutput)
{
    // The reference writer processed the same input with the same settings
    // through the plug-in's own library; through the VST3 interfaces every
    // sample must come out the same.
    const auto references = hostReferences();
    ASSERT_FALSE (references.empty()) << "no in-process output to compare with";
    std::vector<std::unique_ptr<juce::FileInputStream>> streams;

    for (const auto& r : references)
    {
        streams.push_back (std::make_unique<juce::FileInputStream> (r.file));
        ASSERT_TRUE (streams.back()->openedOk()) << r.file.getFullPathName();
    }

    for (const auto& c : hostref::cases())
    {
        std::vector<std::vector<float>> expected;

        for (auto& reference : streams)
        {
            const auto nameLength = reference->readInt();
            ASSERT_GT (nameLength, 0);
            juce::MemoryBlock nameBytes;
            reference->readIntoMemoryBlock (nameBytes, nameLength);
            ASSERT_EQ (nameBytes.toString(), c.name);

            expected.emplace_back ((size_t) (hostref::numChannels * hostref::numSamples));
            const auto bytes = (int) (expected.back().size() * sizeof (float));
            ASSERT_EQ (reference->read (expected.back().data(), bytes), bytes) << c.name;
        }

        auto plugin = load();
        ASSERT_NE (plugin, nullptr);
        plugin->setPlayConfigDetails (hostref::numChannels, hostref::numChannels, hostref::sampleRate, hostref::blockSize);
        plugin->prepareToPlay (hostref::sampleRate, hostref::blockSize);

        auto apply = [&plugin] (const std::vector<hostref::Setting>& settings)
        {
            for (const auto& s : settings)
            {
                auto* p = parameterOf (*plugin, s.name);
                ASSERT_NE (p, nullptr) << s.name;
                p->setValueNotifyingHost (s.normalised);
            }
        };

        apply (c.atStart);
        juce::AudioBuffer<float> output (hostref::numChannels, hostref::numSamples);
        juce::AudioBuffer<float> buffer (hostref::numChannels, hostref::blockSize);
        juce::MidiBuffer midi;

        for (int b = 0; b < hostref::numBlocks; ++b)
        {
            if (b == c.changeBlock)
                apply (c.atChange);

            for (int ch = 0; ch < hostref::numChannels; ++ch)
                for (int i = 0; i < hostref::blockSize; ++i)
                    buffer.setSample (ch, i, hostref::input (ch, b * hostref::blockSize + i));

            plugin->processBlock (buffer, midi);

            for (int ch = 0; ch < hostref::numChannels; ++ch)
                output.copyFrom (ch, b * hostref::blockSize, buffer, ch, 0, hostref::blockSize);
        }

        plugin->releaseResources();

        for (size_t r = 0; r < references.size(); ++r)
        {
            float peak = 0.0f, largest = 0.0f;
            int largestAt = 0, largestChannel = 0;

            for (int ch = 0; ch < hostref::numChannels; ++ch)
                for (int n = 0; n < hostref::numSamples; ++n)
                {
                    const auto want = expected[r][(size_t) (ch * hostref::numSamples + n)];
                    const auto got = output.getSample (ch, n);
                    ASSERT_TRUE (std::isfinite (got)) << c.name << " channel " << ch << " sample " << n;
                    peak = juce::jmax (peak, std::abs (want));

                    if (! (std::abs (got - want) <= largest))
                    {
                        largest = std::abs (got - want);
                        largestAt = n;
                        largestChannel = ch;
                    }
                }

            EXPECT_GT (peak, 0.01f) << c.name << ": the reference holds audio, not silence";
            EXPECT_LE (largest, references[r].tolerance)
                << c.name << " against " << references[r].what << ": channel " << largestChannel << " sample " << largestAt;
            std::cout << "  " << c.name << " against " << references[r].what << ": largest difference " << largest
                      << " (channel " << largestChannel << ", sample " << largestAt << ", peak " << peak << ")" << std::endl;
        }
    }
}

TEST_F (Vst3Host, NewInstanceStartsOnTheInstalledDefaultPreset)
{
    const auto root = presetRoot();
    // SetUp has already loaded an instance, and that load is what puts the files here; the test
    // itself writes nothing.
    ASSERT_TRUE (root.getChildFile ("Factory/Default.tav").existsAsFile()) << "the instance installs the factory presets";
    EXPECT_TRUE (root.getChildFile (".Tavrin-shipped-presets-v1.txt").existsAsFile());

    // The Default preset holds every parameter's default; the host sees exactly those.
    for (auto* p : instance->getParameters())
        EXPECT_NEAR (p->getValue(), p->getDefaultValue(), 1.0e-6f) << p->getName (100);

    struct Shown { const char* name; const char* text; };
    const Shown shown[] { { "Headroom", "50%" }, { "HI Frequency", "2000 Hz" }, { "LOW Frequency", "50 Hz" },
                          { "Global Mix", "100%" }, { "Trafo", "On" }, { "Bypass", "Off" }, { "Limiter Mode", "OFF" } };

    for (const auto& s : shown)
    {
        // The text is taken at the live value, which checks the value and its wording together.
        // "Bypass" means the plug-in's own, the first of that name.
        auto* p = parameterNamed (s.name);
        ASSERT_NE (p, nullptr) << s.name;
        EXPECT_EQ (p->getText (p->getValue(), 100), juce::String (s.text)) << s.name;
    }
}

TEST_F (Vst3Host, FirstPrepareGivesSetBTheLiveValues)
{
    auto before = morlithStateOf (stateOf (*instance));
    ASSERT_NE (before, nullptr);
    // "0." is how JUCE writes an empty block in base 64: a count of zero bytes, the dot and no
    // data. Set B thus holds no values before the first prepare.
    EXPECT_EQ (before->getChildByName ("STATE_B")->getAllSubText(), "0.");

    // Moves one value away from where the instance started. Otherwise a set B filled with the
    // starting values would look the same as one filled with the live ones.
    parameterNamed ("LOW Grit")->setValueNotifyingHost (0.3f);
    instance->setPlayConfigDetails (2, 2, 44100.0, 512);
    instance->prepareToPlay (44100.0, 512);
    instance->releaseResources();

    const auto after = morlithStateOf (stateOf (*instance));
    ASSERT_NE (after, nullptr);
    EXPECT_EQ (after->getChildByName ("STATE_B")->getAllSubText(), after->getChildByName ("STATE_A")->getAllSubText());
}

TEST_F (Vst3Host, StateRestoredIntoAFreshInstance)
{
    // Set A through the host's parameters, then a state with set B active,
    // named sets and baselines, as a project would hand it back.
    parameterNamed ("Input")->setValueNotifyingHost (0.5625f);       // 3 dB
    parameterNamed ("Global Mix")->setValueNotifyingHost (0.4f);
    // Kept whole, because withPluginBlob later needs its outer XML and the wrapper's data to carry
    // the edited blob.
    const auto initial = stateOf (*instance);
    auto state = morlithStateOf (initial);
    ASSERT_NE (state, nullptr);

    // Makes set B the live one, so after the restore the host's parameters show set B's values and
    // not the 3 dB and 0.4 set above.
    state->setAttribute ("isStateA", 0);
    auto* stateB = state->getChildByName ("STATE_B");
    stateB->deleteAllChildElements();
    // Values are in real units here and come back normalised: -6 dB on Input's range of -24 to 24
    // is 18 / 48 = 0.375, and "kem" at 30 shows as 0.3 on LOW Grit.
    stateB->addTextElement (setText ({ { "inputGain", -6.0 }, { "bassFrequency", 120.0 }, { "kem", 30.0 } }));

    auto* ui = state->getChildByName ("UI");
    ui->setAttribute ("presetAPath", "User/Alpha");
    ui->setAttribute ("presetBPath", "Factory/Beta");
    ui->setAttribute ("hasBaselineA", 1);
    ui->setAttribute ("hasBaselineB", 1);
    ui->setAttribute ("dirtyA", 1);
    ui->setAttribute ("baselineA01", "0.5,0.5,0.5,0.5,0.5,0.5,0.5,0.5,0.5,0.5,0.5,0.5,0.5,0.5,0.5,0.5,0.5");

    juce::MemoryBlock crafted;
    juce::AudioProcessor::copyXmlToBinary (*state, crafted);
    const auto hostState = withPluginBlob (initial, crafted);
    instance->setStateInformation (hostState.getData(), (int) hostState.getSize());

    EXPECT_NEAR (parameterNamed ("Input")->getValue(), 0.375f, 1.0e-6f) << "set B is live";
    EXPECT_NEAR (parameterNamed ("LOW Grit")->getValue(), 0.3f, 1.0e-6f);

    // A change through the host marks the live set B changed.
    parameterNamed ("HI Width")->setValueNotifyingHost (0.9f);

    // Saved after the HI Width change, so "dirtyB" has to read "1" although only "dirtyA" was set
    // by hand above.
    const auto saved = stateOf (*instance);
    const auto savedState = morlithStateOf (saved);
    ASSERT_NE (savedState, nullptr);
    EXPECT_EQ (savedState->getStringAttribute ("isStateA"), "0");
    const auto* savedUi = savedState->getChildByName ("UI");
    EXPECT_EQ (savedUi->getStringAttribute ("presetAPath"), "User/Alpha");
    EXPECT_EQ (savedUi->getStringAttribute ("presetBPath"), "Factory/Beta");
    EXPECT_EQ (savedUi->getStringAttribute ("dirtyA"), "1");
    EXPECT_EQ (savedUi->getStringAttribute ("dirtyB"), "1");

    auto fresh = load();
    ASSERT_NE (fresh, nullptr);
    fresh->setStateInformation (saved.getData(), (int) saved.getSize());

    const auto& expected = instance->getParameters();
    const auto& restored = fresh->getParameters();
    // Has to hold before the loop, which uses one index for both lists.
    ASSERT_EQ (restored.size(), expected.size());

    for (int i = 0; i < expected.size(); ++i)
        EXPECT_FLOAT_EQ (restored[i]->getValue(), expected[i]->getValue()) << expected[i]->getName (100);

    const auto resaved = pluginBlobOf (stateOf (*fresh));
    // Two empty blobs would also be equal, so the blob must be longer than the 9 bytes that the
    // header and closing zero take without any text.
    EXPECT_GT (resaved.getSize(), 9u);
    // Only the plug-in's own bytes are compared; the wrapper's data behind them is left out.
    EXPECT_TRUE (resaved == pluginBlobOf (saved)) << "the fresh instance saves the same bytes";
}

//==============================================================================
// The wrapper keeps its own data in a tail behind the plug-in's state:
// [plug-in data][int64 0][private data][int64 size of the private data]["JUCEPrivateData"].

namespace
{
constexpr size_t tailIdentifierSize = 15; // "JUCEPrivateData", without a terminator
constexpr size_t tailNumberSize = 8;

/** A component state that crashed the host when it was handed back: the plug-in's
    binary XML header with a text size far past the end, an empty morlithState, the
    leading zero, and a private data size that takes the state's size around. */
constexpr unsigned char stateWithAWrappingTail[] {
    'V', 'C', '2', '!', 0x00, 0x00, 0xff, 0x7f,
    '<', 'm', 'o', 'r', 'l', 'i', 't', 'h', 'S', 't', 'a', 't', 'e', '/', '>', 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x18, 0x00, 0x10, 0x80, 0xff, 0xff, 0xff, 0xff,
    'J', 'U', 'C', 'E', 'P', 'r', 'i', 'v', 'a', 't', 'e', 'D', 'a', 't', 'a'
};

static_assert (sizeof (stateWithAWrappingTail) == 55);

/** The state with another private data size in its tail. */
juce::MemoryBlock withTailSize (juce::MemoryBlock state, juce::uint64 size)
{
    const auto stored = juce::ByteOrder::swapIfBigEndian (size);
    state.copyFrom (&stored, (int) (state.getSize() - tailIdentifierSize - tailNumberSize), tailNumberSize);
    return state;
}
} // namespace

TEST_F (Vst3Host, ComponentStateWhoseTailDoesNotFitIsRefused)
{
    const juce::MemoryBlock found (stateWithAWrappingTail, sizeof (stateWithAWrappingTail));
    const auto firstBytes = [&found] (size_t count) { return juce::MemoryBlock (found.getData(), count); };
    const auto lastBytes = [&found] (size_t count)
    {
        return juce::MemoryBlock (found.begin() + (found.getSize() - count), count);
    };

    // The largest private data that leaves room for the leading zero, its size and the
    // identifier; anything larger is no tail, and the whole state goes to the plug-in,
    // which refuses it (it holds neither set).
    const auto largestFit = (juce::uint64) (found.getSize() - tailIdentifierSize - 2 * tailNumberSize);

    struct Case { const char* name; juce::MemoryBlock stream; };
    const Case cases[] {
        { "as found: a size that takes the state's size around", found },
        { "the largest size there is", withTailSize (found, ~juce::uint64 {}) },
        { "one byte more than fits", withTailSize (found, largestFit + 1) },
        { "private data up to the state's start, no room for the zero", withTailSize (found, largestFit + tailNumberSize) },
        { "private data from one byte before the state's start", withTailSize (found, largestFit + tailNumberSize + 1) },
        { "the identifier cut short", firstBytes (found.getSize() - 7) },
        { "the size and the identifier alone", lastBytes (tailIdentifierSize + tailNumberSize) },
        { "a size of 0 and the identifier alone", withTailSize (lastBytes (tailIdentifierSize + tailNumberSize), 0) },
        { "fewer than 8 bytes before the identifier", lastBytes (tailIdentifierSize + 4) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto plugin = loadWithSettings (true);
        ASSERT_NE (plugin, nullptr);
        const auto before = stateOf (*plugin);
        const auto valuesBefore = valuesOf (*plugin);
        ASSERT_EQ (plugin->getBypassParameter()->getValue(), 1.0f);

        const auto handedBack = withComponentStream (before, c.stream);
        plugin->setStateInformation (handedBack.getData(), (int) handedBack.getSize());

        EXPECT_EQ (valuesOf (*plugin), valuesBefore);
        EXPECT_TRUE (stateOf (*plugin) == before) << "the instance saves the state it had";
        expectFiniteOutput (*plugin);
    }
}

TEST_F (Vst3Host, SavedStateRestoresWithAndWithoutTheWrappersTail)
{
    // Without its tail the stream holds the plug-in's own state alone: the wrapper's
    // bypass stays as the receiving instance had it.
    struct Case { const char* name; bool withTail; bool bypassSaved; bool bypassBefore; bool bypassAfter; };
    const Case cases[] {
        { "with its tail, saved bypassed", true, true, false, true },
        { "with its tail, saved not bypassed", true, false, true, false },
        { "without its tail, saved bypassed", false, true, false, false },
        { "without its tail, saved not bypassed", false, false, true, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto source = loadWithSettings (c.bypassSaved);
        ASSERT_NE (source, nullptr);
        parameterOf (*source, "Bypass")->setValueNotifyingHost (1.0f); // the plug-in's own
        const auto saved = stateOf (*source);
        const auto stream = c.withTail ? componentStreamOf (saved) : pluginBlobOf (saved);
        ASSERT_GT (stream.getSize(), 9u);

        auto restored = load();
        ASSERT_NE (restored, nullptr);
        restored->getBypassParameter()->setValueNotifyingHost (c.bypassBefore ? 1.0f : 0.0f);

        const auto handedBack = withComponentStream (saved, stream);
        restored->setStateInformation (handedBack.getData(), (int) handedBack.getSize());

        EXPECT_EQ (restored->getBypassParameter()->getValue(), c.bypassAfter ? 1.0f : 0.0f);

        const auto& expected = source->getParameters();
        const auto& seen = restored->getParameters();
        ASSERT_EQ (seen.size(), expected.size());

        for (int i = 0; i < expected.size(); ++i)
        {
            if (expected[i] != source->getBypassParameter())
            {
                EXPECT_EQ (seen[i]->getValue(), expected[i]->getValue()) << expected[i]->getName (100);
            }
        }

        // The plug-in's own state as a restore of the whole saved state leaves it (its
        // restore fills in what the source had not set up yet, set B and the baselines).
        auto whole = load();
        ASSERT_NE (whole, nullptr);
        whole->setStateInformation (saved.getData(), (int) saved.getSize());
        const auto expectedBlob = pluginBlobOf (stateOf (*whole));
        EXPECT_GT (expectedBlob.getSize(), 9u);
        EXPECT_TRUE (pluginBlobOf (stateOf (*restored)) == expectedBlob);
        expectFiniteOutput (*restored);
    }
}

//==============================================================================
// What the Linux run recorded (MORLITH_VST3_REFERENCE_OUT) and the Windows run
// under Wine compares with (MORLITH_VST3_REFERENCE_IN), see Vst3Reference.

TEST_F (Vst3Host, ParameterTextsReadBackAndMatchTheReference)
{
    auto& reference = Vst3Reference::get();
    const auto& parameters = instance->getParameters();
    const float grid[] { 0.0f, 0.1f, 0.25f, 0.5f, 0.75f, 0.9f, 1.0f };

    for (int index = 0; index < parameters.size(); ++index)
    {
        auto* parameter = parameters[index];
        // Keyed by index, not by name, because "Bypass" occurs twice and its two sets of entries
        // would clash.
        const auto key = "parameter." + juce::String (index);
        SCOPED_TRACE (parameter->getName (100).toStdString());

        reference.text (key + ".name", parameter->getName (100));
        reference.text (key + ".label", parameter->getLabel());
        reference.number (key + ".steps", parameter->getNumSteps(), 0.0);
        reference.number (key + ".discrete", parameter->isDiscrete() ? 1.0 : 0.0, 0.0);
        reference.number (key + ".boolean", parameter->isBoolean() ? 1.0 : 0.0, 0.0);
        reference.number (key + ".default", parameter->getDefaultValue(), Vst3Reference::valueTolerance);

        for (const auto point : grid)
        {
            // Two decimals keep the grid's points apart, as in "parameter.9.at.0.25.text". A finer
            // point such as 0.254 would get the same key as 0.25.
            const auto pointKey = key + ".at." + juce::String (point, 2);
            const auto text = parameter->getText (point, 1024);
            EXPECT_TRUE (text.isNotEmpty()) << "no text at " << point;
            reference.text (pointKey + ".text", text);

            // A text the plug-in shows reads back as a value that shows the same text.
            const auto readBack = parameter->getValueForText (text);
            // The texts are compared, not the values: a text is rounded, so the value read back
            // may lie slightly off the point it came from.
            EXPECT_EQ (parameter->getText (readBack, 1024), text) << "read back at " << point;
            reference.number (pointKey + ".readBack", readBack, Vst3Reference::valueTolerance);
        }
    }
}

TEST_F (Vst3Host, StateSavedOnOnePlatformLoadsOnTheOther)
{
    auto& reference = Vst3Reference::get();

    if (reference.getMode() == Vst3Reference::Mode::none)
        GTEST_SKIP() << "records or compares with a reference only (MORLITH_VST3_REFERENCE_OUT or _IN)";

    // The recording run saves a state with some settings; both runs then restore that
    // state into a fresh instance and must see the same values and save the same state.
    juce::MemoryBlock state;

    if (reference.getMode() == Vst3Reference::Mode::record)
    {
        const std::pair<const char*, float> settings[] { { "Input", 0.5625f }, { "Limiter Mode", 0.5f },
                                                         { "Delay (ms)", 0.25f }, { "Phase Flip", 1.0f },
                                                         { "LOW Frequency", 0.8f }, { "HI Width", 0.3f } };

        for (const auto& [name, value] : settings)
        {
            auto* p = parameterNamed (name);
            ASSERT_NE (p, nullptr) << name;
            p->setValueNotifyingHost (value);
        }

        // The settings have to arrive before the state is taken, or the recorded blob could lack
        // some of them.
        pumpMessages (100);
        state = stateOf (*instance);
        reference.blob ("state.blob", state);
    }
    else
    {
        state = reference.recordedBlob ("state.blob");
        // Without this check an empty block would restore nothing, and the fresh instance's
        // starting values would be compared instead.
        ASSERT_GT (state.getSize(), 0u) << "the reference holds no state";
    }

    // The restore goes into a fresh instance in both modes. In the recording run the fixture's own
    // instance already has these settings and would hide a restore that did nothing.
    auto fresh = load();
    ASSERT_NE (fresh, nullptr);
    fresh->setStateInformation (state.getData(), (int) state.getSize());
    pumpMessages (100);

    const auto& parameters = fresh->getParameters();

    for (int i = 0; i < parameters.size(); ++i)
        reference.number ("state.value." + juce::String (i), parameters[i]->getValue(), Vst3Reference::valueTolerance);

    const auto saved = morlithStateOf (stateOf (*fresh));
    ASSERT_NE (saved, nullptr);
    // Compared as text, so the order of the attributes and the base-64 text of both sets have to
    // agree as well.
    reference.text ("state.xml", saved->toString());
}

TEST_F (Vst3Host, EditorDrawsItsWindow)
{
    if (! morlith::vst3host::canGrabScreen())
        GTEST_SKIP() << "no screen to read";

    if (! instance->hasEditor())
        GTEST_SKIP() << "the plug-in has no window of its own yet";

    // Declared outside the inner block so that the picture outlives the window, which is closed
    // before the picture is judged.
    juce::Image picture;
    {
        HostedWindow window (*instance);
        auto* editor = window.getEditor();
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (editor->getWidth(), 896);
        EXPECT_EQ (editor->getHeight(), 528);

        // Read until the face is drawn and holds still (the last read when it
        // does not within the bound); a window that drew nothing is one flat colour.
        picture = window.captureSettled (20000);
    }

    ASSERT_TRUE (picture.isValid());
    morlith::vst3host::writeCapture (picture, "window");

    if (const auto file = fileFromEnvironment ("MORLITH_VST3_WINDOW_SNAPSHOT"); file != juce::File())
    {
        // A FileOutputStream on an existing file writes on at its end, so an older snapshot has to
        // be deleted first.
        file.deleteFile();
        juce::FileOutputStream out (file);
        // When the file does not open, the write is skipped and the test is marked failed, but the
        // picture itself is still judged below.
        EXPECT_TRUE (out.openedOk() && juce::PNGImageFormat().writeImageToStream (picture, out));
    }

    EXPECT_TRUE (morlith::vst3host::looksDrawn (picture)) << "at least 16 colours, none over nine tenths of the window";
}
