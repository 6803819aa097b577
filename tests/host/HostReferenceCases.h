#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

/** The fixed settings and input for comparing audio processed through the
    VST3 interfaces with the same audio processed in-process. Shared by the
    reference writer (which links the plug-in's code) and the host test
    (which loads the built bundle); both set the parameters by name and
    normalised value after prepareToPlay, before the first block. */
namespace hostref
{
constexpr double sampleRate = 44100.0;
constexpr int blockSize = 512;
constexpr int numBlocks = 16;
constexpr int numChannels = 2;
constexpr int numSamples = blockSize * numBlocks;

struct Setting
{
    const char* name;
    float normalised;
};

struct Case
{
    const char* name;
    std::vector<Setting> atStart;
    /** Applied before block `changeBlock` (automation in the middle of the run). */
    int changeBlock = -1;
    std::vector<Setting> atChange;
};

inline std::vector<Case> cases()
{
    return {
        { "defaults", {}, -1, {} },
        { "everyStage",
          { { "LOW Grit", 0.7f }, { "LOW Reso", 0.6f }, { "LOW Drive", 0.75f }, { "HI Drive", 0.65f },
            { "Limiter Mode", 1.0f }, { "Delay (ms)", 0.5f }, { "Phase Flip", 1.0f }, { "Input", 0.625f },
            { "Global Mix", 0.8f } }, -1, {} },
        { "automated", { { "LOW Frequency", 0.3f } }, 6,
          { { "LOW Frequency", 0.8f }, { "HI Frequency", 0.25f }, { "Headroom", 0.2f }, { "Limiter Mode", 0.5f } } },
        { "bypass", { { "Bypass", 1.0f } }, -1, {} },
    };
}

/** A deterministic test signal: two sines and a little noise from a fixed
    linear congruential generator, different per channel. */
inline float input (int channel, int sample)
{
    std::uint32_t state = 2654435761u * (std::uint32_t) (sample + 1) + 40503u * (std::uint32_t) (channel + 1);
    state ^= state >> 13;
    state *= 1274126177u;
    const auto noise = (double) (state >> 8) / 16777216.0 - 0.5;
    const auto t = (double) sample / sampleRate;
    const auto v = 0.5 * std::sin (6.283185307179586 * (60.0 + 15.0 * channel) * t)
                 + 0.25 * std::sin (6.283185307179586 * 2100.0 * t) + 0.2 * noise;
    return (float) (0.4 * v);
}
} // namespace hostref
