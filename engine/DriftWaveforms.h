#pragma once

#include <array>

namespace morlith::dsp
{
inline constexpr int driftTableSize = 2048;

/** One period of each drift modulator's waveform (channel 0, channel 1):
    smooth, mean 0, largest value exactly 1.0. Constant data; any thread. */
extern const std::array<std::array<float, driftTableSize>, 2> driftWaveforms;
} // namespace morlith::dsp
