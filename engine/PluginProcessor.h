#pragma once

#include "Biquad.h"
#include "DspCurves.h"
#include "MessageThreadPoller.h"
#include "ParameterIds.h"
#include "state/PresetStore.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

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

    Where each section is implemented:
      - construction, identity, programs, buses and the settings:   engine/PluginProcessor.cpp
      - prepareToPlay, the smoother table and targets, coefficients: engine/DspPrepare.cpp
      - processBlock, the chain's phases and its per-sample stages:  engine/SignalChain.cpp
      - the output stages (limiter, drift, delay, mix, levels):      engine/OutputStages.cpp
      - the chain and the drift with both channels side by side:     engine/StereoChain.cpp
      - change tracking:                                             engine/ChangeTracking.cpp
      - the parameter sets A and B:                                  state/ParameterSets.cpp
      - host state save and restore:                                 state/HostState.cpp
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
    // Identity, programs and buses: PluginProcessor.cpp.
    const juce::String getName() const override;

    /** Activation (DspPrepare.cpp): the framework's call, on the message
        thread (or, in some wrappers, the audio thread). Holds stateLock for
        its whole run. */
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;

    /** Audio thread. Takes no lock and allocates nothing (SignalChain.cpp). */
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
        take stateLock (state/HostState.cpp). */
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    //==============================================================================
    // Change tracking (any thread for parameterChanged; message thread for the
    // rest): ChangeTracking.cpp.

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
    // Parameter sets A and B. Each of these takes stateLock for its whole
    // run (formatBaseline expects it held); they are called on the message
    // thread, the host's state thread and from prepareToPlay. Set indices
    // outside 0..1 are clamped. Implemented in state/ParameterSets.cpp.

    /** Writes the live parameters, without bypassOn, into the block. */
    void captureLiveStateToBlock (juce::MemoryBlock& block);
    /** Makes a set block's values the live parameters, keeping the live
        bypass; a block that isParamStateBlock refuses is ignored. */
    void applyBlockToLiveState (const juce::MemoryBlock& block);
    /** Switch the active set: the left set keeps the live values in its
        block, the other set's block becomes live (an empty one leaves the
        live values). Preset names, changed flags and baselines stay. */
    void selectSlotA();
    void selectSlotB();
    /** The set as a block (the live values for the active set). False, with
        out emptied, when the set has no valid block. */
    bool writeSlotToBlock (int set, juce::MemoryBlock& out);
    /** Replaces the set (and the live values when it is active) by a valid
        parameter block; false, changing nothing, for any other block. */
    bool restoreSlotFromBlock (int set, const juce::MemoryBlock& block);
    /** Every parameter but bypass to its default, "Factory/Default", clean,
        with the defaults as baseline. */
    bool resetSlotToDefault (int set);
    /** Copies one set with its preset information onto the other; copying a
        set onto itself changes nothing and succeeds. */
    bool copySlot (int from, int to);
    /** Stores a set's preset name ("Factory/Default" when empty), changed
        flag (only with a baseline) and 17 baseline values clamped to 0..1. */
    void setSlotPresetInfo (int set, const juce::String& presetName, bool dirty, bool hasBaseline,
                            const std::vector<float>& baseline);
    /** The set's 17 baseline values, in tracked order. */
    void getSlotBaseline (int set, std::vector<float>& out);
    /** A non-empty block that decodes to a morlithParams tree holding only
        valid PARAM elements (the rules every stored set passes). */
    bool isParamStateBlock (const juce::MemoryBlock& block);
    /** The set's baseline as 17 comma-separated values with 9 decimals.
        Only with stateLock held. */
    juce::String formatBaseline (int set);

    //==============================================================================
    // Settings and accessors: PluginProcessor.cpp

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

    // DSP state: filters, coefficient sets and limiter state. Audio thread
    // and prepareToPlay only.
    using Filter = morlith::dsp::BiquadStage;
    using CoefficientSet = juce::dsp::IIR::Coefficients<float>::Ptr;
    /** One filter per channel (0, 1), both on the same coefficient set. */
    using FilterPair = std::array<Filter, 2>;

    /** highPass20, highPass12, flatShelf220, lowBandPass, topLowPass. */
    std::array<FilterPair, 5> lowDriveBand;
    /** highPass20, highPass12, flatShelf220, highBandPass, topLowPass. */
    std::array<FilterPair, 5> highBand;
    /** resoHighPass, resoPeak. */
    std::array<FilterPair, 2> resoFilters;
    /** gritBandPass, gritHighPass12, gritHighPass, gritLowPass. */
    std::array<FilterPair, 4> gritFilters;

    /** The twelve shared coefficient sets; the variable ones are rewritten in place. */
    CoefficientSet highPass20, highPass12, flatShelf220, topLowPass, gritHighPass12;
    CoefficientSet lowBandPass, highBandPass, resoHighPass, resoPeak, gritBandPass, gritHighPass, gritLowPass;

    /** The variable sets in update order, with the key each was last computed for. */
    enum VariableSet { lowBandPassSet, highBandPassSet, resoHighPassSet, resoPeakSet,
                       gritBandPassSet, gritHighPassSet, gritLowPassSet, numVariableSets };
    std::array<std::array<float, 4>, numVariableSets> coefficientKeys {};
    bool coefficientsInitialised = false;
    /** sample rate, lowFrequency, lowDriveDb, resoQ, resoPeakDb, highFrequency,
        highQ, highDriveDb, tuningLimit, tuningHpRatio, tuningLpRatio */
    std::array<float, 11> lastCoefficientInputs {};

    std::array<float, 2> limiterGain { 1.0f, 1.0f };
    float limiterRelease = 0.0f;
    int lastLimiterMode = -1;
    float lastReleaseSampleRate = 0.0f;

    std::array<std::atomic<float>, 2> outputLevelDb {};
    std::atomic<juce::uint32> meterBlockCounter { 0 };
    std::atomic<bool> v3Enabled { false };

    // DSP state: drift phases, mixer, ramps and delay line. Audio thread and
    // prepareToPlay only.
    std::array<juce::uint32, 2> driftPhase { 0xCAFEBABEu, 0xFACE1234u };

    int preparedBlockLimit = 0;
    /** The sample rate of the last prepare; used while the framework reports none. */
    double preparedSampleRate = 0.0;
    juce::dsp::DryWetMixer<float> dryWetMixer;

    using Smoother = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;
    Smoother inputGainSmooth, outputGainSmooth, preGainDbSmooth, postGainDbSmooth;
    Smoother lowFrequencySmooth, resoQSmooth, resoPeakDbSmooth, resoTrimDbSmooth;
    Smoother lowDriveDbSmooth, lowMakeupDbSmooth, lowMixSmooth, gritSmooth;
    Smoother tuningDriveSmooth, tuningMixSmooth, tuningLimitSmooth, tuningHpRatioSmooth,
             tuningLpRatioSmooth, tuningBiasSmooth;
    Smoother highFrequencySmooth, highQSmooth, highDriveDbSmooth, highMakeupDbSmooth, highMixSmooth;
    Smoother trafoSmooth, polaritySmooth { 1.0f }, delaySamplesSmooth, globalMixSmooth;

    juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Linear> wetDelay;
    int delayCapacity = 0;
    Smoother limiterOnSmooth, limiterReleaseSmooth;

    std::atomic<float> tuningDrive { 100.0f };
    std::atomic<float> tuningMix { 100.0f };
    std::atomic<float> tuningLimit { 180.0f };
    std::atomic<float> tuningHpRatio { 1.25f };
    std::atomic<float> tuningLpRatio { 6.5f };
    std::atomic<float> tuningBias { 0.18f };
    std::atomic<bool> bassResoPostDrive { true };

    /** Scratch signals of the chain's block-wise path: both channels side by
        side, four floats per sample, for up to chainChunk samples. */
    static constexpr int chainChunk = 256;
    alignas (16) std::array<float, 4 * chainChunk> chainMain {}, chainBand {};
    /** Every sample's gains for a chunk of a block in which values ramp. */
    static constexpr int chainGainFields = 13;
    alignas (16) std::array<float, chainGainFields * chainChunk> chainGains {};

    // DSP state: curve caches (audio thread only): each curve or power is
    // evaluated only when its input changed.
    morlith::dsp::CurveCache inputGainCache, outputGainCache, resoGainCache, lowDriveCurveCache,
        highDriveCurveCache, preGainCache, postGainCache, resoTrimGainCache, lowDriveGainCache,
        lowMakeupGainCache, gritDriveGainCache, highDriveGainCache, highMakeupGainCache;

private:
    /** The value every smoother follows, from the raw parameter values and
        the settings. Through the curve caches when `caches` is true. */
    struct SmootherTargets
    {
        float inputGain, outputGain, preDb, postDb, lowFrequency, resoQ, resoPeakDb, resoTrimDb,
              lowDriveDb, lowMakeupDb, lowMix, grit, tuningDrive, tuningMix, tuningLimit,
              tuningHpRatio, tuningLpRatio, tuningBias, highFrequency, highQ, highDriveDb,
              highMakeupDb, highMix, trafo, polarity, delaySamples, globalMix, limiterOn;
        int limiterMode;
    };

    SmootherTargets computeSmootherTargets (float sampleRate, bool caches) noexcept; // DspPrepare.cpp

    /** The values the chain steps sample by sample while they ramp, in the
        order of the first rows of smootherTable. */
    // clang-format off
    enum ChainValue { vPre, vPost, vLowFrequency, vResoQ, vResoPeakDb, vResoTrimDb, vLowDriveDb, vLowMakeupDb,
                      vLowMix, vGrit, vTuningDrive, vTuningMix, vTuningLimit, vTuningHpRatio, vTuningLpRatio,
                      vTuningBias, vHighFrequency, vHighQ, vHighDriveDb, vHighMakeupDb, vHighMix, vTrafo,
                      numChainValues };
    // clang-format on

    /** One smoothed value: the smoother, the target it follows (none for the
        limiter's release, which follows the limiter mode), its ramp time, and
        how the chain uses it. */
    struct SmootherRow
    {
        Smoother MorlithAudioProcessor::*member;
        float SmootherTargets::*target;
        double rampSeconds;
        /** Stepped per sample only while grit can be heard (the tuning values). */
        bool gritGated;
        /** An input of the variable coefficient sets: while it ramps, the
            coefficients follow every coefficientUpdateInterval samples. */
        bool shapesCoefficients;
    };

    static constexpr int numSmoothers = 29;
    /** Every smoother: first the chain values in ChainValue order, then the
        ones the block-wise stages ramp (DspPrepare.cpp). */
    static const std::array<SmootherRow, numSmoothers> smootherTable;

    /** Rewrites the variable coefficient sets in place when their inputs
        moved; audio thread or prepareToPlay (DspPrepare.cpp). */
    void updateCoefficients (float sampleRate, float lowFrequency, float lowDriveDb, float resoQ,
                             float resoPeakDb, float highFrequency, float highQ, float highDriveDb,
                             float tuningLimit, float tuningHpRatio, float tuningLpRatio) noexcept;

    /** Per-sample gains and weights shared by both channels. */
    struct SampleGains
    {
        float trafoWeight, gritWeight, gritDriveGain, gritBias, resoTrimGain;
        float lowDriveGain, lowMakeupGain, lowMix, highDriveGain, highMakeupGain, highMix;
        bool lowActive, highActive;
    };

    // Per-sample stages of the chain, for channel 0 or 1 (audio thread): SignalChain.cpp.
    static float applyTrafo (float x, float weight) noexcept;
    float processGritBand (size_t channel, float x, const SampleGains&) noexcept;
    float processLowSection (size_t channel, float y, const SampleGains&, bool resoPostDrive) noexcept;
    float processLowDriveBand (size_t channel, float y, const SampleGains&) noexcept;
    float processResonance (size_t channel, float y, const SampleGains&) noexcept;
    float processHighBand (size_t channel, float y, const SampleGains&) noexcept;

    /** The signal chain from the block targets to the output gain, in its
        phases: the block's targets, the dry signal and the input gain, which
        values ramp and the block's gains (ChainBlock), the chunks through the
        stereo kernel or the samples one by one, and the output gain. */
    void processChain (juce::AudioBuffer<float>&, int numChannels) noexcept;

    struct ChainBlock;
    void setBlockTargets (float sampleRate) noexcept;
    void captureDryAndApplyInputGain (juce::AudioBuffer<float>&, int numChannels) noexcept;
    void runChainKernel (ChainBlock&, juce::AudioBuffer<float>&, int numChannels) noexcept;
    void runChainPerSample (ChainBlock&, juce::AudioBuffer<float>&, int numChannels) noexcept;
    void applyOutputGain (juce::AudioBuffer<float>&, int numChannels) noexcept;

    // The output stages, in the order the block runs them (audio thread): OutputStages.cpp.
    void applyLimiter (juce::AudioBuffer<float>&, int numChannels) noexcept;
    void applyDrift (juce::AudioBuffer<float>&, int numChannels) noexcept;
    void applyDelayAndPolarity (juce::AudioBuffer<float>&, int numChannels) noexcept;
    void applyDryWetMix (juce::AudioBuffer<float>&, int numChannels) noexcept;
    void publishLevels (const juce::AudioBuffer<float>&, int numChannels) noexcept;

    /** Advances a phase and reads the interpolated waveform of that channel. */
    float driftLfo (size_t channel) noexcept;
    static float driftShape (float x, float m) noexcept;

    friend struct DspTestAccess;

    /** The display-precision comparison for tracked parameter i, using the
        cached parameter object (no lookup by ID on the audio thread). */
    bool trackedValuesMatch (int trackedIndex, float a, float b) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MorlithAudioProcessor)
};
