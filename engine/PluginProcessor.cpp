/*
 * Builds the processor, takes it down again and answers the short calls of the host and the
 * editor. The constructor works in a fixed order: the Default preset is loaded before the
 * parameter listeners are attached, the set bookkeeping is wiped after that load, and the poller
 * starts last, once the state its callback works on is ready. The settings live in relaxed
 * atomics, so the audio thread reads them without a lock, while preset names are strings and need
 * two locks.
 */
#include "PluginProcessor.h"
#include "ParameterLayout.h"
#include "editor/PluginEditor.h"

namespace
{
/** Stores a finite value clamped to lo..hi; NaN and infinities are ignored. */
void storeFiniteClamped (std::atomic<float>& target, float value, morlith::dsp::SettingRange range)
{
    // A NaN compares false with both ends of a range, so it has to be stopped before the clamp;
    // the old value then stays in place.
    if (std::isfinite (value))
        target.store (range.clamp (value), std::memory_order_relaxed);
}
} // namespace

MorlithAudioProcessor::MorlithAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, "morlithParams", createParameterLayout()),
      poller ([this] { handleAsyncUpdate(); })
{
    for (auto& mask : slotDiffMask)
        mask.store (0);

    parameterChangePending.store (false);

    // The first coefficient update computes every set.
    lastCoefficientInputs.fill (std::numeric_limits<float>::quiet_NaN());
    // NaN equals nothing, itself included, so no real input can match the stored ones. Entry 0 is
    // the sample rate and takes 0 instead, which differs from any rate in use.
    lastCoefficientInputs[0] = 0.0f;

    // The preset store creates the preset folders and brings the factory
    // presets up to date; then "Factory/Default" goes into the live parameters.
    presetStore = std::make_unique<PresetStore> (parameters, "Morlith");

    if (const auto defaultPreset = presetStore->resolve ("Factory/Default");
        defaultPreset.getFullPathName().isNotEmpty() && defaultPreset.existsAsFile())
        presetStore->load (defaultPreset);

    setSlotPresetPath (0, "Factory/Default");
    setSlotPresetPath (1, "Factory/Default");

    // The Default preset's load must leave both sets untracked and clean.
    for (int set = 0; set < 2; ++set)
    {
        slotHasBaseline[(size_t) set].store (false);
        slotDirty[(size_t) set].store (false);
        slotDiffMask[(size_t) set].store (0);

        for (auto& value : slotBaseline[(size_t) set])
            value.store (0.0f);
    }

    // Looking a parameter up by ID compares strings; keeping the pointers spares the audio thread
    // that work in each block. They stay valid as long as `parameters` lives.
    for (size_t i = 0; i < rawParameterValues.size(); ++i)
        rawParameterValues[i] = parameters.getRawParameterValue (ParamIDs::layoutOrder[i]);

    for (size_t i = 0; i < trackedParameterIds.size(); ++i)
    {
        trackedParameterIds[i] = ParamIDs::trackedOrder[i];
        // The index is also the bit number in slotDiffMask, so tracked parameter 3 owns the bit
        // with value 8. An ID the layout lacks yields null and gets no listener.
        trackedParameters[i] = parameters.getParameter (trackedParameterIds[i]);

        if (trackedParameters[i] != nullptr)
            parameters.addParameterListener (trackedParameterIds[i], this);
    }

    // Zero would read as full scale on a meter, so the levels start at -100 dB until a block has
    // been measured.
    for (auto& level : outputLevelDb)
        level.store (-100.0f);

    poller.startTimer (16);
}

MorlithAudioProcessor::~MorlithAudioProcessor()
{
    // The timer stops first so that it starts no further run during the teardown. The listeners
    // must go while `parameters` still exists, which holds here because members are destroyed only
    // after this body.
    poller.stopTimer();
    poller.pending.store (false);
    cancelPendingUpdate();
    refreshRequested.store (false);

    for (auto& id : trackedParameterIds)
        if (id.isNotEmpty())
            parameters.removeParameterListener (id, this);
}

//==============================================================================
const juce::String MorlithAudioProcessor::getName() const { return "Morlith"; }

// prepareToPlay and releaseResources: DspPrepare.cpp; processBlock: SignalChain.cpp.

double MorlithAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool MorlithAudioProcessor::acceptsMidi() const { return false; }
bool MorlithAudioProcessor::producesMidi() const { return false; }

juce::AudioProcessorEditor* MorlithAudioProcessor::createEditor() { return new MorlithAudioProcessorEditor (*this); }
bool MorlithAudioProcessor::hasEditor() const { return true; }

int MorlithAudioProcessor::getNumPrograms() { return 1; }
int MorlithAudioProcessor::getCurrentProgram() { return 0; }
void MorlithAudioProcessor::setCurrentProgram (int) {}
// The VST3 wrapper lists the single program in a program list, and hosts and
// Steinberg's validator expect it to have a name; nothing stores or reads it.
const juce::String MorlithAudioProcessor::getProgramName (int) { return "Default"; }
void MorlithAudioProcessor::changeProgramName (int, const juce::String&) {}

bool MorlithAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto& output = layouts.getMainOutputChannelSet();
    const auto channels = output.size();

    // Mono to mono and stereo to stereo pass; mono into stereo fails the comparison, and a
    // disabled output fails on its size of 0.
    return (channels == 1 || channels == 2) && layouts.getMainInputChannelSet() == output;
}

//==============================================================================
juce::String MorlithAudioProcessor::getSlotPresetPath (int set)
{
    // Both slot accessors take the locks in this order, so two threads calling them can't each
    // hold one and wait for the other. The string is copied before the locks are released.
    const juce::ScopedLock state (stateLock);
    const juce::ScopedLock names (presetPathLock);
    return slotPresetPaths[(size_t) clampSlot (set)];
}

void MorlithAudioProcessor::setSlotPresetPath (int set, const juce::String& name)
{
    const juce::ScopedLock state (stateLock);
    const juce::ScopedLock names (presetPathLock);
    slotPresetPaths[(size_t) clampSlot (set)] = name;
}

bool MorlithAudioProcessor::isV3Enabled() const { return v3Enabled.load (std::memory_order_relaxed); }

void MorlithAudioProcessor::setV3Enabled (bool enabled)
{
    v3Enabled.store (enabled, std::memory_order_relaxed);
    requestRefresh();
}

bool MorlithAudioProcessor::isResoPostDrive() const { return bassResoPostDrive.load (std::memory_order_relaxed); }

void MorlithAudioProcessor::setResoPostDrive (bool postDrive)
{
    bassResoPostDrive.store (postDrive, std::memory_order_relaxed);
    requestRefresh();
}

// clang-format off
float MorlithAudioProcessor::getTuningDrive() const   { return tuningDrive.load (std::memory_order_relaxed); }
float MorlithAudioProcessor::getTuningMix() const     { return tuningMix.load (std::memory_order_relaxed); }
float MorlithAudioProcessor::getTuningLimit() const   { return tuningLimit.load (std::memory_order_relaxed); }
float MorlithAudioProcessor::getTuningHpRatio() const { return tuningHpRatio.load (std::memory_order_relaxed); }
float MorlithAudioProcessor::getTuningLpRatio() const { return tuningLpRatio.load (std::memory_order_relaxed); }
float MorlithAudioProcessor::getTuningBias() const    { return tuningBias.load (std::memory_order_relaxed); }

// These setters request no refresh, unlike the two switches above. The audio thread takes the
// values up as smoother targets at its next block, so a jump becomes a ramp.
void MorlithAudioProcessor::setTuningDrive (float value)   { storeFiniteClamped (tuningDrive, value, morlith::dsp::tuningDriveRange); }
void MorlithAudioProcessor::setTuningMix (float value)     { storeFiniteClamped (tuningMix, value, morlith::dsp::tuningMixRange); }
void MorlithAudioProcessor::setTuningLimit (float value)   { storeFiniteClamped (tuningLimit, value, morlith::dsp::tuningLimitRange); }
void MorlithAudioProcessor::setTuningHpRatio (float value) { storeFiniteClamped (tuningHpRatio, value, morlith::dsp::tuningHpRatioRange); }
void MorlithAudioProcessor::setTuningLpRatio (float value) { storeFiniteClamped (tuningLpRatio, value, morlith::dsp::tuningLpRatioRange); }
void MorlithAudioProcessor::setTuningBias (float value)    { storeFiniteClamped (tuningBias, value, morlith::dsp::tuningBiasRange); }
// clang-format on

float MorlithAudioProcessor::getOutputLevelDb (int channel) const
{
    return outputLevelDb[channel > 0 ? 1u : 0u].load (std::memory_order_relaxed);
}

juce::uint32 MorlithAudioProcessor::getMeterBlockCounter() const
{
    // The count wraps from 4294967295 to 0, so a reader should look for a changed value, not a
    // larger one.
    return meterBlockCounter.load (std::memory_order_relaxed);
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new MorlithAudioProcessor();
}
