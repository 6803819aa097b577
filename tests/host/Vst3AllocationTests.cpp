// Heap allocations the hosted module makes while it processes (AllocationCount.h:
// how they are counted on Linux and on Windows).

#include "AllocationCount.h"
#include "HostedPlugin.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>
#include <sstream>

namespace
{
using morlith::vst3host::AllocationCount;
using morlith::vst3host::describeCallers;
using morlith::vst3host::imageContaining;

class Vst3HostAllocation : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (morlith::vst3host::describeModule (format, description));
        instance = morlith::vst3host::createInstance (format, description);
        ASSERT_NE (instance, nullptr);

        std::string error;
        const auto module = morlith::vst3host::modulePath().getFullPathName().toStdString();
        ASSERT_TRUE (morlith::vst3host::watchModuleAllocations (module, error)) << error;
    }

    /** Whether this code address lies in the module: the DLL named, or a file inside the bundle. */
    static bool isInModule (const void* address)
    {
        const auto module = morlith::vst3host::modulePath();
        const juce::String path (imageContaining (address));

        if (! juce::File::isAbsolutePath (path))
            return false;

        const juce::File image (path);
        return image == module || image.isAChildOf (module);
    }

    juce::AudioProcessorParameter* parameterNamed (const juce::String& name) const
    {
        for (auto* p : instance->getParameters())
            if (p->getName (100) == name)
                return p;

        ADD_FAILURE() << "no parameter " << name;
        return nullptr;
    }

    juce::VST3PluginFormat format;
    juce::PluginDescription description;
    std::unique_ptr<juce::AudioPluginInstance> instance;
};

TEST_F (Vst3HostAllocation, CountsWhatTheModuleItselfAllocates)
{
    // Without this the zero below could come from a module whose operator new is
    // not this program's: writing its state allocates inside the module.
    juce::MemoryBlock state;
    AllocationCount count;
    instance->getStateInformation (state);
    count.stop();

    ASSERT_GT (count.allocations(), 0);
    bool fromModule = false;

    for (const auto* caller : count.callers())
        fromModule = fromModule || isInModule (caller);

    EXPECT_TRUE (fromModule) << "none of the counted allocations was called from the module; callers: "
                             << describeCallers (count.callers());
}

struct ProcessCase
{
    const char* name;
    int channels;
};

void PrintTo (const ProcessCase& c, std::ostream* os) { *os << c.name; }

class Vst3HostProcessAllocation : public Vst3HostAllocation, public ::testing::WithParamInterface<ProcessCase>
{
};

TEST_P (Vst3HostProcessAllocation, ProcessAllocatesNothingAfterWarmUp)
{
    const auto channels = GetParam().channels;
    const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    ASSERT_TRUE (instance->setBusesLayout (layout));

    constexpr double sampleRate = 44100.0;
    constexpr int maxBlock = 512;
    instance->prepareToPlay (sampleRate, maxBlock);

    // Parameters of every part of the chain, the plug-in's own bypass and the
    // wrapper's; a value set between blocks reaches the module in the next
    // block's input parameter changes, as automation from a host does.
    std::vector<juce::AudioProcessorParameter*> automated;

    for (const auto* name :
         { "Input", "Global Mix", "Limiter Mode", "LOW Frequency", "LOW Drive", "HI Width", "Delay (ms)", "Bypass" })
        automated.push_back (parameterNamed (name));

    automated.push_back (instance->getBypassParameter());

    for (const auto* p : automated)
        ASSERT_NE (p, nullptr);

    constexpr std::array<int, 6> blockSizes { maxBlock, 480, 64, 1, maxBlock, 333 };
    juce::AudioBuffer<float> buffer (channels, maxBlock);
    juce::MidiBuffer midi;
    juce::Random random (4711);

    auto changesArriveIn = [] (int block) { return block % 3 == 1; };

    auto changeParameters = [&] (int block)
    {
        for (size_t i = 0; i < automated.size(); ++i)
        {
            // The bypasses are switched on for a few blocks at a time.
            const auto isBypass = i + 2 >= automated.size();
            const auto value = isBypass ? ((block / 9) % 3 == 1 ? 1.0f : 0.0f) : random.nextFloat();
            automated[i]->setValueNotifyingHost (value);
        }
    };

    auto fillInput = [&] (int numSamples)
    {
        buffer.setSize (channels, numSamples, false, false, true);

        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < numSamples; ++i)
                buffer.setSample (ch, i, 0.5f * random.nextFloat() - 0.25f);
    };

    constexpr int warmUpBlocks = 32, countedBlocks = 96;
    int allocations = 0, frees = 0;
    std::ostringstream blocksThatAllocated;

    for (int block = 0; block < warmUpBlocks + countedBlocks; ++block)
    {
        const auto numSamples = blockSizes[(size_t) block % blockSizes.size()];

        if (changesArriveIn (block))
            changeParameters (block);

        fillInput (numSamples);

        AllocationCount count;
        instance->processBlock (buffer, midi);
        count.stop();

        if (block < warmUpBlocks || count.allocations() + count.frees() == 0)
            continue;

        if (allocations + frees == 0)
            blocksThatAllocated << "first from: " << describeCallers (count.callers()) << "\n";

        allocations += count.allocations();
        frees += count.frees();
        blocksThatAllocated << "  block " << block - warmUpBlocks << " (" << numSamples << " samples"
                            << (changesArriveIn (block) ? ", parameter changes" : "") << "): " << count.allocations()
                            << " allocations, " << count.frees() << " frees\n";
    }

    instance->releaseResources();

    EXPECT_EQ (allocations, 0) << blocksThatAllocated.str();
    EXPECT_EQ (frees, 0) << blocksThatAllocated.str();
}

INSTANTIATE_TEST_SUITE_P (Layouts, Vst3HostProcessAllocation,
                          ::testing::Values (ProcessCase { "stereo", 2 }, ProcessCase { "mono", 1 }),
                          [] (const auto& paramInfo) { return std::string (paramInfo.param.name); });
} // namespace
