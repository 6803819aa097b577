/*
 * Turns the host parameters into smoother targets and filter coefficients, and sets up the chain
 * for a sample rate. prepareToPlay computes the targets once, builds new coefficient sets from
 * them, points the filters at those sets and starts the smoothers at their targets, so that
 * playback begins without a ramp. updateCoefficients later redesigns the variable sets in place as
 * its inputs move. Both paths go through variableDesigns and designed, so they agree on every
 * formula. The order in prepareToPlay matters: delay capacity before targets, sets before filters,
 * smoothers before the closing updateCoefficients call.
 */
#include "PluginProcessor.h"

#include <cmath>

using namespace morlith::dsp;

namespace
{
using ArrayCoefficients = juce::dsp::IIR::ArrayCoefficients<float>;

// Stands for an input not seen yet: inputMoved takes any non-finite value as moved.
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();

// Ramp lengths: the single-precision constants widened to double, so that
// 0.02 s at 44100 Hz gives 881 steps and 0.01 s gives 440.
constexpr double rampDefault = (double) 0.023f;
constexpr double rampTuning  = (double) 0.02f;
constexpr double rampTrafo   = (double) 0.01f;
constexpr double rampPolarity = (double) 0.05f;

// Sets the longest delay: at 44100 Hz, 264.6 samples, rounded up to 265.
constexpr double delaySeconds = 0.006;
constexpr int maximumDelayCapacity = 8192;
constexpr int delayLineHeadroom = 8;

float variableFrequency (float value, float lowest, float sampleRate) noexcept
{
    // The lower bound is tested first, so it wins even where 0.45 of the sample rate lies below
    // it. The upper bound keeps the design under half the sample rate.
    return value < lowest ? lowest : juce::jmin (value, 0.45f * sampleRate);
}

enum class Design
{
    bandPass,
    highPass,
    lowPass,
    peak
};

/** How one variable coefficient set is designed. */
struct VariableDesign
{
    Design design;
    // The gain is a linear factor that only the peak design reads; the other rows carry 0.
    float frequency, q, gain;
};

/** What the variable coefficient sets are designed from. */
struct DesignInputs
{
    float sampleRate, lowFrequency, lowDriveDb, resoQ, resoPeakDb, highFrequency, highQ, tuningLimit, tuningHpRatio,
        tuningLpRatio;
};

using VariableDesigns = std::array<VariableDesign, MorlithAudioProcessor::numVariableSets>;

/** The design of every variable set, in the order of VariableSet: the LOW
    and HI band-passes, the resonance's high-pass and peak, and the grit
    band-pass, high-pass and low-pass around the grit base frequency. */
VariableDesigns variableDesigns (const DesignInputs& in) noexcept
{
    const auto fs = in.sampleRate;
    const auto lowBandFrequency = variableFrequency (in.lowFrequency, 10.0f, fs);
    const auto highBandFrequency = variableFrequency (in.highFrequency, 20.0f, fs);
    // The lowest of the three wins: a limit of 120 Hz and a LOW frequency of 40 Hz give 40. Ratios
    // of 0.5 and 3 then ask for 20 and 120 Hz, which the floors below raise to 30 and 140.
    const auto gritBase = juce::jmin (in.tuningLimit, in.lowFrequency, 0.25f * fs);
    const auto gritHighFrequency =
        variableFrequency (tuningHpRatioRange.clamp (in.tuningHpRatio) * gritBase, 30.0f, fs);
    const auto gritLowFrequency =
        variableFrequency (tuningLpRatioRange.clamp (in.tuningLpRatio) * gritBase, 140.0f, fs);
    // The peak filter takes a factor, not decibels: 3 dB becomes about 1.41, and the clamp at 6 dB
    // limits it to about 2.
    const auto peakGain = in.resoPeakDb < 0.0f ? 1.0f : std::pow (10.0f, clampTo (in.resoPeakDb, 0.0f, 6.0f) / 20.0f);

    // clang-format off
    return { {
        { Design::bandPass, lowBandFrequency,  lowBandQ (in.lowDriveDb),          0.0f },     // lowBandPassSet
        { Design::bandPass, highBandFrequency, clampTo (in.highQ, 0.23f, 2.3f),   0.0f },     // highBandPassSet
        { Design::highPass, lowBandFrequency,  clampTo (in.resoQ, 0.707f, 20.0f), 0.0f },     // resoHighPassSet
        { Design::peak,     lowBandFrequency,  1.0f,                              peakGain }, // resoPeakSet
        { Design::bandPass, gritBase,          1.2f,                              0.0f },     // gritBandPassSet
        { Design::highPass, gritHighFrequency, 0.707f,                            0.0f },     // gritHighPassSet
        { Design::lowPass,  gritLowFrequency,  0.707f,                            0.0f },     // gritLowPassSet
    } };
    // clang-format on
}

/** A variable set's raw coefficients at the sample rate sr. */
std::array<float, 6> designed (double sr, const VariableDesign& d) noexcept
{
    // clang-format off
    switch (d.design)
    {
        // The six values still include a0. The framework's Coefficients object divides by it when
        // it is built from them or assigned them, and keeps five.
        case Design::bandPass: return ArrayCoefficients::makeBandPass (sr, d.frequency, d.q);
        case Design::highPass: return ArrayCoefficients::makeHighPass (sr, d.frequency, d.q);
        case Design::lowPass:  return ArrayCoefficients::makeLowPass (sr, d.frequency, d.q);
        case Design::peak:     break;
    }
    // clang-format on

    return ArrayCoefficients::makePeakFilter (sr, d.frequency, d.q, d.gain);
}

/** The variable coefficient sets, in the order of VariableSet. */
using P = MorlithAudioProcessor;
// Both design loops pair this table with the rows of variableDesigns by index alone, so a changed
// order in one would give a filter another filter's design.
constexpr std::array<P::CoefficientSet P::*, P::numVariableSets> variableSetMembers {
    &P::lowBandPass,  &P::highBandPass, &P::resoHighPass, &P::resoPeak,
    &P::gritBandPass, &P::gritHighPass, &P::gritLowPass
};

/** An input moved: either value non-finite, or they differ by more than the threshold. */
bool inputMoved (float value, float last, float threshold) noexcept
{
    // Needed because a difference with NaN fails every greater-than test, so a NaN would otherwise
    // pass as unmoved.
    if (! std::isfinite (value) || ! std::isfinite (last))
        return true;

    return std::abs (value - last) > threshold;
}
} // namespace

// clang-format off
const std::array<MorlithAudioProcessor::SmootherRow, MorlithAudioProcessor::numSmoothers> MorlithAudioProcessor::smootherTable {{
    // member                  target                             ramp          grit gates  coefficients
    { &P::preGainDbSmooth,     &SmootherTargets::preDb,           rampDefault,  false,      false },
    { &P::postGainDbSmooth,    &SmootherTargets::postDb,          rampDefault,  false,      false },
    { &P::lowFrequencySmooth,  &SmootherTargets::lowFrequency,    rampDefault,  false,      true  },
    { &P::resoQSmooth,         &SmootherTargets::resoQ,           rampDefault,  false,      true  },
    { &P::resoPeakDbSmooth,    &SmootherTargets::resoPeakDb,      rampDefault,  false,      true  },
    { &P::resoTrimDbSmooth,    &SmootherTargets::resoTrimDb,      rampDefault,  false,      false },
    { &P::lowDriveDbSmooth,    &SmootherTargets::lowDriveDb,      rampDefault,  false,      true  },
    { &P::lowMakeupDbSmooth,   &SmootherTargets::lowMakeupDb,     rampDefault,  false,      false },
    { &P::lowMixSmooth,        &SmootherTargets::lowMix,          rampDefault,  false,      false },
    { &P::gritSmooth,          &SmootherTargets::grit,            rampDefault,  false,      false },
    { &P::tuningDriveSmooth,   &SmootherTargets::tuningDrive,     rampTuning,   true,       false },
    { &P::tuningMixSmooth,     &SmootherTargets::tuningMix,       rampTuning,   true,       false },
    { &P::tuningLimitSmooth,   &SmootherTargets::tuningLimit,     rampTuning,   true,       true  },
    { &P::tuningHpRatioSmooth, &SmootherTargets::tuningHpRatio,   rampTuning,   true,       true  },
    { &P::tuningLpRatioSmooth, &SmootherTargets::tuningLpRatio,   rampTuning,   true,       true  },
    { &P::tuningBiasSmooth,    &SmootherTargets::tuningBias,      rampTuning,   true,       false },
    { &P::highFrequencySmooth, &SmootherTargets::highFrequency,   rampDefault,  false,      true  },
    { &P::highQSmooth,         &SmootherTargets::highQ,           rampDefault,  false,      true  },
    { &P::highDriveDbSmooth,   &SmootherTargets::highDriveDb,     rampDefault,  false,      true  },
    { &P::highMakeupDbSmooth,  &SmootherTargets::highMakeupDb,    rampDefault,  false,      false },
    { &P::highMixSmooth,       &SmootherTargets::highMix,         rampDefault,  false,      false },
    { &P::trafoSmooth,         &SmootherTargets::trafo,           rampTrafo,    false,      false },
    // the block-wise stages' values
    { &P::inputGainSmooth,     &SmootherTargets::inputGain,       rampDefault,  false,      false },
    { &P::outputGainSmooth,    &SmootherTargets::outputGain,      rampDefault,  false,      false },
    { &P::polaritySmooth,      &SmootherTargets::polarity,        rampPolarity, false,      false },
    { &P::delaySamplesSmooth,  &SmootherTargets::delaySamples,    rampDefault,  false,      false },
    { &P::globalMixSmooth,     &SmootherTargets::globalMix,       rampDefault,  false,      false },
    { &P::limiterOnSmooth,     &SmootherTargets::limiterOn,       rampDefault,  false,      false },
    { &P::limiterReleaseSmooth, nullptr,                          rampDefault,  false,      false },
}};
// clang-format on

MorlithAudioProcessor::SmootherTargets MorlithAudioProcessor::computeSmootherTargets (float fs, bool caches) noexcept
{
    // Reads through the stored pointer without a test, so every entry has to be set before the
    // first call.
    auto raw = [this] (ParamIDs::LayoutIndex index) { return rawParameterValues[(size_t) index]->load (std::memory_order_relaxed); };
    // With caches false the curve runs directly and the cache members stay untouched, which is how
    // prepareToPlay calls it.
    auto viaCache = [caches] (CurveCache& cache, float input, auto curve) { return caches ? cache.get (input, curve) : curve (input); };

    const auto headroom = raw (ParamIDs::iHeadroom);
    const auto bassAmplitude = raw (ParamIDs::iBassAmplitude);
    const auto bassDrive = raw (ParamIDs::iBassDrive) / 100.0f;
    const auto mainDriveSaturation = raw (ParamIDs::iMainDriveSaturation) / 100.0f;
    const auto mainDriveFrequency = raw (ParamIDs::iMainDriveFrequency);
    const auto mode = (int) raw (ParamIDs::iClipMode);

    SmootherTargets t {};
    t.inputGain = viaCache (inputGainCache, raw (ParamIDs::iInputGain), decibelsToGain);
    t.outputGain = viaCache (outputGainCache, raw (ParamIDs::iOutputGain), decibelsToGain);
    t.preDb = headroomPreDb (headroom);
    t.postDb = headroomPostDb (headroom);
    t.lowFrequency = clampTo (raw (ParamIDs::iBassFrequency), 10.0f, 240.0f);
    t.resoQ = viaCache (resoGainCache, bassAmplitude, resoGain);
    // One knob sets three values: at 50 the peak is 3 dB, the trim -1 dB and the Q about 2.24.
    t.resoPeakDb = clampTo (bassAmplitude, 0.0f, 100.0f) / 100.0f * 6.0f;
    t.resoTrimDb = resoTrimDb (bassAmplitude);
    t.lowDriveDb = viaCache (lowDriveCurveCache, bassDrive, lowDriveCurveDb);
    t.lowMakeupDb = lowMakeupDb (bassDrive);
    t.lowMix = clampTo (raw (ParamIDs::iBassDriveAmount), 0.0f, 1.0f);
    t.grit = clampTo (raw (ParamIDs::iKem) / 100.0f, 0.0f, 1.0f);
    t.tuningDrive = tuningScaleRange.clamp (tuningDrive.load (std::memory_order_relaxed) / 100.0f);
    t.tuningMix = tuningScaleRange.clamp (tuningMix.load (std::memory_order_relaxed) / 100.0f);
    t.tuningLimit = tuningLimitRange.clamp (tuningLimit.load (std::memory_order_relaxed));
    t.tuningHpRatio = tuningHpRatioRange.clamp (tuningHpRatio.load (std::memory_order_relaxed));
    t.tuningLpRatio = tuningLpRatioRange.clamp (tuningLpRatio.load (std::memory_order_relaxed));
    t.tuningBias = tuningBiasRange.clamp (tuningBias.load (std::memory_order_relaxed));
    t.highFrequency = mainDriveFrequency < 20.0f ? 20.0f : juce::jmin (mainDriveFrequency, 0.45f * fs);
    t.highQ = highWidthToQ (raw (ParamIDs::iMainDriveQ));
    t.highDriveDb = viaCache (highDriveCurveCache, mainDriveSaturation, highDriveCurveDb);
    t.highMakeupDb = highMakeupDb (mainDriveSaturation);
    t.highMix = clampTo (raw (ParamIDs::iMainDriveAmount), 0.0f, 1.0f);
    t.trafo = raw (ParamIDs::iTrafoOn) > 0.5f ? 1.0f : 0.0f;
    t.polarity = raw (ParamIDs::iWetPolarity) > 0.5f ? -1.0f : 1.0f;
    // Milliseconds to samples, capped at the capacity the delay line was sized for: at 44100 Hz, 2
    // ms gives 88.2 samples, while 10 ms would give 441 and is held at 265.
    t.delaySamples = clampTo (raw (ParamIDs::iMsDelayForPhase) * 0.001f * fs, 0.0f, (float) delayCapacity);
    // Bypass is a mix of 0, so it goes through the same smoother as the mix knob and fades instead
    // of switching.
    t.globalMix = raw (ParamIDs::iBypassOn) > 0.5f ? 0.0f : raw (ParamIDs::iGlobalMix) / 100.0f;
    t.limiterMode = mode;
    // Only mode 0 turns the limiter off. The change is a ramped 0..1 value, while the mode itself
    // stays a whole number for choosing the release time.
    t.limiterOn = mode != 0 ? 1.0f : 0.0f;
    return t;
}

void MorlithAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    const juce::ScopedLock sl (stateLock);

    // The first prepare gives an empty inactive set the live parameters,
    // unless a host state restored the sets first.
    if (! setsInitialised)
    {
        // Block 0 belongs to set A and block 1 to the other, so this picks the one not in use. A
        // block that already holds something is left alone.
        auto& inactive = slotBlocks[isStateA.load() ? 1u : 0u];

        if (inactive.isEmpty())
            captureLiveStateToBlock (inactive);

        setsInitialised = true;
    }

    // The host's block size can only raise the limit: 512 still gives 32768.
    preparedBlockLimit = juce::jmax (maximumExpectedSamplesPerBlock, minimumBlockLimit);
    preparedSampleRate = sampleRate;
    const juce::dsp::ProcessSpec spec { sampleRate, (juce::uint32) preparedBlockLimit, 2 };

    auto resetAll = [] (auto& group) { for (auto& pair : group) for (auto& filter : pair) filter.reset(); };
    resetAll (lowDriveBand);
    resetAll (highBand);
    resetAll (resoFilters);
    resetAll (gritFilters);

    const auto fs = (float) sampleRate;
    // The delay capacity is needed by the delay formula, so it is worked out first.
    delayCapacity = juce::jlimit (0, maximumDelayCapacity, (int) std::ceil (sampleRate * delaySeconds));
    // Uses the new rate and capacity. The mixer, the coefficient sets and the smoothers below all
    // start from these same values, so they agree from the first sample.
    const auto v = computeSmootherTargets (fs, false);

    // The mixer starts at the current mix: without this it would ramp from
    // whatever proportion it had before (fully wet on the first prepare),
    // so a prepare while bypassed would fade in the processed signal.
    dryWetMixer.setMixingRule (juce::dsp::DryWetMixingRule::linear);
    dryWetMixer.setWetLatency (0.0f);
    dryWetMixer.prepare (spec);
    dryWetMixer.setWetMixProportion (clampTo (v.globalMix, 0.0f, 1.0f));
    // Has to follow the mix setting, since reset makes the mixer's ramps jump to the target set
    // last.
    dryWetMixer.reset();

    // The coefficient sets, made anew by the framework's factories; the
    // variable ones are designed as updateCoefficients designs them.
    using Coefficients = juce::dsp::IIR::Coefficients<float>;

    highPass20 = Coefficients::makeHighPass (sampleRate, 20.0f, 0.7f);
    highPass12 = Coefficients::makeHighPass (sampleRate, 12.0f, 0.707f);
    // A shelf with a gain factor of 1 has equal numerator and denominator, so it leaves the signal
    // as it is.
    flatShelf220 = Coefficients::makeLowShelf (sampleRate, 220.0f, 0.707f, 1.0f);
    // The 20 kHz corner gives way at low rates to stay under half the rate: at 32000 Hz it becomes
    // 15680.
    topLowPass = Coefficients::makeLowPass (sampleRate, juce::jmin (0.49f * fs, 20000.0f), 0.7f);
    gritHighPass12 = Coefficients::makeHighPass (sampleRate, 12.0f, 0.707f);

    const auto designs = variableDesigns ({ fs, v.lowFrequency, v.lowDriveDb, v.resoQ, v.resoPeakDb, v.highFrequency,
                                            v.highQ, v.tuningLimit, v.tuningHpRatio, v.tuningLpRatio });

    for (size_t i = 0; i < designs.size(); ++i)
        this->*variableSetMembers[i] = new Coefficients (designed (sampleRate, designs[i]));

    // Each list gives the sets in stage order. The loop in assign runs over the group's stages, so
    // a list needs an entry for every stage. The LOW and HI chains share all sets but their own
    // band-pass.
    const std::array<CoefficientSet*, 5> lowDriveSets { &highPass20, &highPass12, &flatShelf220, &lowBandPass, &topLowPass };
    const std::array<CoefficientSet*, 5> highSets { &highPass20, &highPass12, &flatShelf220, &highBandPass, &topLowPass };
    const std::array<CoefficientSet*, 2> resoSets { &resoHighPass, &resoPeak };
    const std::array<CoefficientSet*, 4> gritSets { &gritBandPass, &gritHighPass12, &gritHighPass, &gritLowPass };

    auto assign = [] (auto& group, const auto& sets)
    {
        for (size_t stage = 0; stage < group.size(); ++stage)
            for (auto& filter : group[stage])
            {
                // Copies the reference, not the values. As the sets above are new objects, a
                // filter left out here would keep using the one from the previous prepare.
                filter.coefficients = *sets[stage];
                filter.reset();
            }
    };

    assign (lowDriveBand, lowDriveSets);
    assign (highBand, highSets);
    assign (resoFilters, resoSets);
    assign (gritFilters, gritSets);

    limiterGain = { 1.0f, 1.0f };

    for (const auto& row : smootherTable)
    {
        auto& smoother = this->*row.member;
        smoother.reset (sampleRate, row.rampSeconds);

        // Setting current and target together leaves nothing to ramp. The limiter release has no
        // target in the table because it is derived from mode and rate; it gets its value further
        // down.
        if (row.target != nullptr)
            smoother.setCurrentAndTargetValue (v.*row.target);
    }

    // The delay target may equal delayCapacity itself, so the line is made eight samples longer
    // than that.
    wetDelay.setMaximumDelayInSamples (delayCapacity + delayLineHeadroom);
    wetDelay.prepare (spec);
    wetDelay.reset();

    limiterRelease = limiterReleaseCoefficient (v.limiterMode, fs);
    // Mode and rate are kept beside the coefficient to record what it was worked out for.
    lastLimiterMode = v.limiterMode;
    lastReleaseSampleRate = fs;
    limiterReleaseSmooth.setCurrentAndTargetValue (limiterRelease);

    // Clearing this makes the key comparison in updateCoefficients fail for every set, so the call
    // below designs all of them and fills the keys and last inputs. A later call with unmoved
    // values then returns early.
    coefficientsInitialised = false;
    lastCoefficientInputs.fill (notANumber);
    // The rate is compared first, and any real rate is more than 0.5 away from 0, so the check
    // ends there.
    lastCoefficientInputs[0] = 0.0f;
    updateCoefficients (fs, lowFrequencySmooth.getCurrentValue(), lowDriveDbSmooth.getCurrentValue(),
                        resoQSmooth.getCurrentValue(), resoPeakDbSmooth.getCurrentValue(),
                        highFrequencySmooth.getCurrentValue(), highQSmooth.getCurrentValue(),
                        highDriveDbSmooth.getCurrentValue(), tuningLimitSmooth.getCurrentValue(),
                        tuningHpRatioSmooth.getCurrentValue(), tuningLpRatioSmooth.getCurrentValue());
}

void MorlithAudioProcessor::releaseResources()
{
    cancelPendingUpdate();
    // A flag left up would make requestRefresh take the next request for a repeat and not wake the
    // poller.
    refreshRequested.store (false);
}

void MorlithAudioProcessor::updateCoefficients (float sampleRate, float lowFrequency, float lowDriveDb, float resoQ,
                                                float resoPeakDb, float highFrequency, float highQ, float highDriveDb,
                                                float tuningLimitHz, float tuningHp, float tuningLp) noexcept
{
    const std::array<float, 11> inputs { sampleRate, lowFrequency, lowDriveDb, resoQ, resoPeakDb, highFrequency,
                                         highQ, highDriveDb, tuningLimitHz, tuningHp, tuningLp };
    // In the order of inputs and in each one's own unit. A LOW frequency going from 100 to 100.04
    // Hz is ignored, while 100.06 starts a new pass.
    static constexpr std::array<float, 11> thresholds { 0.5f, 0.05f, 0.01f, 0.005f, 0.01f, 0.1f,
                                                        0.005f, 0.01f, 0.1f, 0.0005f, 0.0005f };
    bool moved = false;

    for (size_t i = 0; i < inputs.size() && ! moved; ++i)
        moved = inputMoved (inputs[i], lastCoefficientInputs[i], thresholds[i]);

    if (! moved)
        return;

    // Stored only when a pass runs, so small steps add up against the last accepted values: 100.03
    // Hz is skipped, and 100.06 then counts as moved from 100. Storing on every call would let a
    // slow ramp slip through unnoticed.
    lastCoefficientInputs = inputs;

    const auto designs = variableDesigns ({ sampleRate, lowFrequency, lowDriveDb, resoQ, resoPeakDb, highFrequency,
                                            highQ, tuningLimitHz, tuningHp, tuningLp });

    // Writes through the pointer into the object that the filters already hold. Putting a new
    // object in its place, as prepareToPlay does, would leave them on the old values.
    for (size_t i = 0; i < designs.size(); ++i)
    {
        const auto& d = designs[i];
        // Holds the design values after clamping and is compared exactly, so a set is rewritten
        // only if its own design changed. LOW drive going from 3 to 6 dB starts a pass, but the
        // band-pass Q stays 0.4 and the key still matches.
        const std::array<float, 4> key { sampleRate, d.frequency, d.q, d.gain };
        auto& stored = coefficientKeys[i];

        if (coefficientsInitialised && key == stored)
            continue;

        *(this->*variableSetMembers[i]) = designed ((double) sampleRate, d);
        stored = key;
    }

    coefficientsInitialised = true;
}
