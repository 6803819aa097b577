#pragma once

#include "Biquad.h"
#include "StereoKernel.h"

#include <array>

/** The signal chain and the drift stage with both channels side by side in
    one SSE register, for the processor's block-wise path. The interface is
    plain floats; the registers stay inside StereoChain.cpp. In a build
    without the kernel (MORLITH_STEREO_KERNEL 0) chainKernelAvailable is
    false and the processor never calls these. Audio thread only.
*/
namespace morlith::dsp::stereo
{
inline constexpr bool chainKernelAvailable = MORLITH_STEREO_KERNEL != 0;

/** The most samples one Chain::process call takes. */
inline constexpr int chunkLength = 256;

/** Where each section's filters sit in the chain's list of 16 filter pairs. */
// clang-format off
enum StageOffset
{
    lowDriveStages = 0, // the LOW drive band's five
    highBandStages = 5, // the HI band's five
    resoStages = 10,    // the resonance's two
    gritStages = 12,    // the grit band's four
    numStages = 16
};
// clang-format on

/** The gains a pass takes, one per field: for the whole block, or one row
    of chunkLength values per field for a chunk in which values ramp. */
// clang-format off
enum GainField { gPre, gTrafo, gGritGain, gBias, gGritWeight, gTrim, gLowDrive, gLowMakeup, gLowMix,
                 gHighDrive, gHighMakeup, gHighMix, gOut, numGainFields };
// clang-format on

using GainRow = std::array<float, numGainFields>;

/** Which stages run; the same for every sample a pass covers. */
struct ChainFlags
{
    bool trafo, grit, low, high;
    bool operator== (const ChainFlags& o) const noexcept
    {
        return trafo == o.trafo && grit == o.grit && low == o.low && high == o.high;
    }
};

using FilterPair = std::array<BiquadStage, 2>;
/** The chain's 16 filter pairs in the order of StageOffset. */
using ChainFilters = std::array<FilterPair*, numStages>;

/** The chain from the pre gain to the output gain over up to chunkLength
    samples, pass by pass (input and Trafo, grit, LOW section, HI band,
    output), with the operations and their order per sample of the
    processor's sample-by-sample path. The filter states stay here from
    load to store. l and r hold the samples in place; r is null for one
    channel. main and band are scratch space of 4 * chunkLength floats each,
    16-byte aligned. */
class Chain
{
public:
    void load (const ChainFilters&) noexcept;
    /** Writes the states back; channel 1's only when `stereo`. */
    void store (const ChainFilters&, bool stereo) const noexcept;

    /** With the same gains for every sample. */
    void process (float* l, float* r, int n, const GainRow& gains, ChainFlags, bool resoPostDrive, float* main,
                  float* band) noexcept;
    /** With each sample's gains: numGainFields rows of chunkLength values. */
    void process (float* l, float* r, int n, const float* rows, ChainFlags, bool resoPostDrive, float* main,
                  float* band) noexcept;

private:
#if MORLITH_STEREO_KERNEL
    std::array<Stage, numStages> stages;
#endif
};

/** The drift stage over n <= chunkLength / 2 samples of both channels, with
    the operations of the processor's driftShape: lfo holds each sample's
    two modulator values (channel 0, channel 1). clips and slopes are scratch
    space of 4 * chunkLength floats each, 16-byte aligned. */
void applyDrift (float* left, float* right, const float* lfo, int n, float* clips, float* slopes) noexcept;
} // namespace morlith::dsp::stereo
