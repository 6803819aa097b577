#pragma once

#include "MessageThreadPoller.h"
#include "ParameterIds.h"
#include "state/PresetStore.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <vector>

/** The plug-in's processor: one per plug-in instance.

    It owns the parameter state with the 18 host parameters, the two parameter
    sets A and B with their bookkeeping, the DSP state, the level readings and
    the settings that are not host parameters. Unless a comment says
    otherwise, member functions are called on the message thread.

    The members that other parts of the plug-in use (the parameter state, the
    sets, their locks, the settings and the level readings) are public; the
    locking and atomicity rules are documented on each of them.
*/
class MorlithAudioProcessor : public juce::AudioProcessor,
                              public juce::ChangeBroadcaster,
                              public juce::AsyncUpdater,
                              public juce::AudioProcessorValueTreeState::Listener
{
public:
    MorlithAudioProcessor();
    ~MorlithAudioProcessor() override;

    //==============================================================================
    const juce::String getName() const override;

    /** Activation: the framework's call, on the message thread (or, in some
        wrappers, the audio thread). Holds stateLock for its whole run. */
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;

    /** Audio thread. Takes no lock and allocates nothing. */
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    /** Host state save and restore, on whatever thread the host uses; both
        take stateLock. */
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    //==============================================================================
    // Change tracking (any thread for parameterChanged; message thread for the rest)

    /** Any thread, often the audio thread: lock-free, allocation-free. */
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    /** The poller's work: recompute the active set, send one change message. */
    void handleAsyncUpdate() override;

    /** Recomputes one set's changed mask and flag; the caller holds stateLock. */
    void recomputeSlotDirty (int set);

    /** Makes the live values the set's clean baseline; takes stateLock. */
    void captureSlotBaseline (int set);
    void captureSlotBaselineIfMissing (int set);

    /** Opens (or extends) the 200 ms window in which the listener leaves the
        changed bits alone. Any thread. */
    void suppressDirtyTracking();
    bool isDirtyTrackingSuppressed() const;

    /** Asks for one change message to the editor on the next poller run. Any thread. */
    void requestRefresh();

    /** Whether two normalised values of a parameter are equal at display precision. */
    static bool baselineValuesMatch (const juce::AudioProcessorValueTreeState& state,
                                     const juce::String& parameterID, float a, float b);

    /** A real-unit value quantised at the precision it is displayed with. */
    static double quantiseForCompare (const juce::String& parameterID, double value);

    //==============================================================================
    // Parameter sets A and B (implemented with the host state)

    void captureLiveStateToBlock (juce::MemoryBlock& block);
    void applyBlockToLiveState (const juce::MemoryBlock& block);
    void selectSlotA();
    void selectSlotB();
    bool writeSlotToBlock (int set, juce::MemoryBlock& out);
    bool restoreSlotFromBlock (int set, const juce::MemoryBlock& block);
    bool resetSlotToDefault (int set);
    bool copySlot (int from, int to);
    void setSlotPresetInfo (int set, const juce::String& presetName, bool dirty, bool hasBaseline,
                            const std::vector<float>& baseline);
    void getSlotBaseline (int set, std::vector<float>& out);
    bool isParamStateBlock (const juce::MemoryBlock& block);
    /** Only with stateLock held. */
    juce::String formatBaseline (int set);

    //==============================================================================
    // Settings and accessors

    /** The preset name of a set (index clamped to 0..1); takes stateLock, then presetPathLock. */
    juce::String getSlotPresetPath (int set);
    void setSlotPresetPath (int set, const juce::String& name);

    bool isV3Enabled() const;
    void setV3Enabled (bool enabled);
    bool isResoPostDrive() const;
    void setResoPostDrive (bool postDrive);

    float getTuningDrive() const;
    float getTuningMix() const;
    float getTuningLimit() const;
    float getTuningHpRatio() const;
    float getTuningLpRatio() const;
    float getTuningBias() const;

    /** Finite values are stored clamped to the setting's range; NaN and
        infinities are ignored. */
    void setTuningDrive (float value);
    void setTuningMix (float value);
    void setTuningLimit (float value);
    void setTuningHpRatio (float value);
    void setTuningLpRatio (float value);
    void setTuningBias (float value);

    /** Any thread: the peak level of output channel 0 or 1 over the last block, in dB. */
    float getOutputLevelDb (int channel) const;
    /** Any thread: rises by one per processed block (wrapping). */
    juce::uint32 getMeterBlockCounter() const;

    /** The set index that is active: 0 while isStateA, else 1. */
    int activeSlot() const noexcept { return isStateA.load() ? 0 : 1; }
    static int clampSlot (int set) noexcept { return set < 0 ? 0 : (set > 1 ? 1 : set); }

    //==============================================================================
    juce::AudioProcessorValueTreeState parameters;

    /** Bit i set while tracked parameter i differs from the set's baseline. */
    std::array<std::atomic<juce::uint32>, 2> slotDiffMask {};
    std::atomic<bool> parameterChangePending { false };
    tavrin::rt::MessageThreadPoller poller;

    /** The live value of each host parameter in layout order; the audio
        thread reads these once per block. */
    std::array<std::atomic<float>*, ParamIDs::numParameters> rawParameterValues {};

    /** Each set's parameters as a binary-XML block; only with stateLock held. */
    std::array<juce::MemoryBlock, 2> slotBlocks;
    /** Re-entrant; guards the sets, their bookkeeping and every copy between
        the live parameters and a set. */
    juce::CriticalSection stateLock;
    std::atomic<bool> isStateA { true };
    std::atomic<bool> uiShortcutsEnabled { true };
    /** Only with stateLock held. */
    bool setsInitialised = false;

    /** The preset store; created by the constructor, used by the window. */
    std::unique_ptr<PresetStore> presetStore;

    /** Only with stateLock and then presetPathLock held. */
    std::array<juce::String, 2> slotPresetPaths { "Factory/Default", "Factory/Default" };
    std::array<std::atomic<bool>, 2> slotDirty {};
    std::array<std::atomic<bool>, 2> slotHasBaseline {};
    std::array<std::array<std::atomic<float>, ParamIDs::numTracked>, 2> slotBaseline {};
    std::array<juce::String, ParamIDs::numTracked> trackedParameterIds;
    std::array<juce::RangedAudioParameter*, ParamIDs::numTracked> trackedParameters {};
    std::atomic<juce::uint32> dirtySuppressUntil { 0 };
    std::atomic<bool> refreshRequested { false };
    /** Only ever taken while stateLock is held. */
    juce::CriticalSection presetPathLock;

    // DSP state: filters, coefficient sets and limiter state.

    std::array<std::atomic<float>, 2> outputLevelDb {};
    std::atomic<juce::uint32> meterBlockCounter { 0 };
    std::atomic<bool> v3Enabled { false };

    // DSP state: drift phases, mixer, ramps and delay line.

    std::atomic<float> tuningDrive { 100.0f };
    std::atomic<float> tuningMix { 100.0f };
    std::atomic<float> tuningLimit { 180.0f };
    std::atomic<float> tuningHpRatio { 1.25f };
    std::atomic<float> tuningLpRatio { 6.5f };
    std::atomic<float> tuningBias { 0.18f };
    std::atomic<bool> bassResoPostDrive { true };

    // DSP state: curve caches.

private:
    /** The display-precision comparison for tracked parameter i, using the
        cached parameter object (no lookup by ID on the audio thread). */
    bool trackedValuesMatch (int trackedIndex, float a, float b) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MorlithAudioProcessor)
};
