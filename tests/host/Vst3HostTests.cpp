#include "Vst3Host.h"

#include <cmath>

using morlith::vst3host::Vst3Host;

TEST_F (Vst3Host, DescriptionShowsTheProductIdentity)
{
    EXPECT_EQ (description.name, "Morlith");
    EXPECT_EQ (description.manufacturerName, "Tavrin");
    EXPECT_EQ (description.version, "1.5.0");
    EXPECT_EQ (description.pluginFormatName, "VST3");
    EXPECT_TRUE (description.category.contains ("Fx")) << description.category;
    EXPECT_TRUE (description.category.contains ("Distortion")) << description.category;
    EXPECT_FALSE (description.isInstrument);
    EXPECT_EQ (description.numInputChannels, 2);
    EXPECT_EQ (description.numOutputChannels, 2);
    EXPECT_FALSE (instance->acceptsMidi());
    EXPECT_FALSE (instance->producesMidi());
    // The processor reports one program; the VST3 wrapper publishes a program
    // list only for more than one, so a host sees none.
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
    ASSERT_EQ (params.size(), 19) << "18 parameters and the wrapper's own bypass";

    for (int i = 0; i < expectedNames.size(); ++i)
        EXPECT_EQ (params[i]->getName (100), expectedNames[i]) << i;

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
        EXPECT_EQ (p->getText (c.normalised, 100), c.text) << c.name;
    }

    auto* freq = parameterNamed ("HI Frequency");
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

    EXPECT_TRUE (instance->setBusesLayout (layout (mono, mono)));
    EXPECT_EQ (instance->getMainBusNumOutputChannels(), 1);
    EXPECT_TRUE (instance->setBusesLayout (layout (stereo, stereo)));
    EXPECT_EQ (instance->getMainBusNumOutputChannels(), 2);
    EXPECT_FALSE (instance->setBusesLayout (layout (stereo, mono)));
    EXPECT_EQ (instance->getMainBusNumOutputChannels(), 2) << "a refused layout keeps the one in use";
}

TEST_F (Vst3Host, ProcessesABlockUnchanged)
{
    instance->setPlayConfigDetails (2, 2, 44100.0, 512);
    instance->prepareToPlay (44100.0, 512);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::Random random (7);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 512; ++i)
            buffer.setSample (c, i, random.nextFloat() - 0.5f);

    const juce::AudioBuffer<float> input (buffer);
    juce::MidiBuffer midi;
    instance->processBlock (buffer, midi);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 512; ++i)
            ASSERT_EQ (buffer.getSample (c, i), input.getSample (c, i)) << c << ":" << i;

    instance->releaseResources();
}

TEST_F (Vst3Host, NewInstanceStartsOnTheInstalledDefaultPreset)
{
    const auto root = morlith::vst3host::presetRoot();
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
        auto* p = parameterNamed (s.name);
        ASSERT_NE (p, nullptr) << s.name;
        EXPECT_EQ (p->getText (p->getValue(), 100), juce::String (s.text)) << s.name;
    }
}
