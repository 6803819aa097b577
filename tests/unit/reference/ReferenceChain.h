#pragma once

#include "engine/ParameterIds.h"

#include <array>
#include <cstddef>
#include <vector>

/** A plain scalar model of the effect, written straight from its formulas,
    used only to check the processor sample by sample. Every value is worked
    out per sample from the ramps (no curve caches, no block-level gains, no
    coefficient keys), with its own biquads, ramps, delay line and mixer.
    Only the stage switches that decide the output (a quiet stage freezes its
    filters, an idle limiter resets its envelopes) are modelled as such.
*/
namespace reference
{
/** The raw parameter values (in layout order) and the processor settings. */
struct Settings
{
    std::array<float, ParamIDs::numParameters> raw {};
    bool resoPostDrive = true;
    bool v3 = false;
    std::array<float, 6> tuning { 100.0f, 100.0f, 180.0f, 1.25f, 6.5f, 0.18f };

    float& operator[] (ParamIDs::LayoutIndex i) { return raw[(std::size_t) i]; }
    float operator[] (ParamIDs::LayoutIndex i) const { return raw[(std::size_t) i]; }

    /** The layout defaults of the 18 parameters. */
    static Settings defaults();
};

/** The framework's linear ramp, written out: a new target restarts a full ramp. */
struct Ramp
{
    float current = 0.0f, target = 0.0f, step = 0.0f;
    int countdown = 0, steps = 0;

    void setSteps (double sampleRate, float seconds);
    void jumpTo (float v) { current = target = v; countdown = 0; }
    void setTarget (float v);
    float next();
    float skip (int n);
    bool ramps() const { return countdown > 0; }
};

struct Biquad
{
    float b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0, s1 = 0, s2 = 0;

    /** Raw coefficients {b0, b1, b2, a0, a1, a2}, normalised by a0. */
    void set (const std::array<float, 6>& c);
    float run (float x);
    void clear() { s1 = s2 = 0; }
};

class ReferenceChain
{
public:
    void prepare (double sampleRate, int maximumBlock, const Settings&);
    void process (float* const* channels, int numChannels, int numSamples, const Settings&);

    std::array<float, 2> levels { -100.0f, -100.0f };
    unsigned counter = 0;
    std::array<unsigned, 2> driftPhase { 0xCAFEBABEu, 0xFACE1234u };

private:
    struct Values;
    Values targets (const Settings&) const;
    void processPart (float* const* channels, int numChannels, int numSamples, const Settings&);
    void updateFilters (const std::array<float, 11>& in);

    double rate = 0.0;
    float fs = 0.0f;
    int blockLimit = 0;
    int capacity = 0;

    enum Stage { hp20, hp12, shelf, bandPass, topLp };
    std::array<std::array<Biquad, 5>, 2> low, high;
    std::array<std::array<Biquad, 2>, 2> reso;
    std::array<std::array<Biquad, 4>, 2> grit;
    std::array<float, 11> lastInputs {};

    enum RampIndex { inGain, outGain, preDb, postDb, lowFreq, resoQ, resoPeakDb, resoTrimDb, lowDriveDb,
                     lowMakeupDb, lowMix, gritAmount, tDrive, tMix, tLimit, tHp, tLp, tBias, highFreq,
                     highQ, highDriveDb, highMakeupDb, highMix, trafo, polarity, delay, globalMix,
                     limiterOn, limiterRelease, numRamps };
    std::array<Ramp, numRamps> ramp;

    std::array<float, 2> envelope { 1.0f, 1.0f };
    int lastMode = -1;
    float lastReleaseRate = 0.0f;

    std::array<std::vector<float>, 2> history; // history[c][0] is the newest sample
    std::array<std::vector<float>, 2> dry;
    float mixerMix = 1.0f;
    Ramp dryVolume, wetVolume;
};
} // namespace reference
