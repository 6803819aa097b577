#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

/** What the Ardour session test plays through the plug-in and in which steps,
    shared by the in-process reference (MakeArdourReference.cpp), which writes
    it into the expectations file that the session script reads. */
namespace ardourcase
{
/** The session: the dummy audio backend at this rate and period size. */
constexpr int sampleRate = 48000;
constexpr int blockSize = 512;

/** The backend's device whose capture ports carry fixed sines, and the
    number of capture ports it registers (its default). */
constexpr const char* device = "Sine Wave 1K, 1/3 Oct";
constexpr int numCapturePorts = 8;

/** The capture ports (0-based) that feed the track's left and right input:
    1587 Hz and 2000 Hz, near the HI band's default frequency, where the
    default settings change the level by about 4 dB. */
constexpr int capturePort[2] { 6, 7 };

/** After each step the levels are left to settle this long, then measured
    over `window` samples: a whole number of periods of both sines (635 and
    24 samples at 48 kHz), so that where the window starts does not matter. */
constexpr int settleSamples = 48000;
constexpr int windowSamples = 60960;

/** Tolerances of the comparison with the in-process run. A step whose
    in-process output is the input, sample for sample, must give the dry level
    in Ardour to within `exactToleranceDb` (the rounding of a float RMS). */
constexpr double rmsToleranceDb = 0.005;
constexpr double peakToleranceDb = 0.01;
constexpr double exactToleranceDb = 0.0001;

struct Setting
{
    const char* name;
    float normalised;
};

/** One step of the session, applied on top of the step before. `hostBypass`
    is the host's own bypass of the insert (in Ardour, disabling the plug-in,
    which drives the VST3 wrapper's bypass parameter). */
struct Step
{
    const char* name;
    std::vector<Setting> settings;
    bool hostBypass;
};

inline std::vector<Step> steps()
{
    return {
        { "defaults", {}, false },
        { "plug-in Bypass on", { { "Bypass", 1.0f } }, false },
        { "host bypass", { { "Bypass", 0.0f } }, true },
        { "host bypass off", {}, false },
    };
}

/** The integer fit the backend uses to make a whole number of sine cycles
    fill a whole number of samples, with its float arithmetic. */
inline std::size_t fitWave (float freq, float rate, float precision = 0.001f)
{
    const auto maxMult = (std::size_t) std::floor (freq * rate);
    float minErr = 2.0f;
    std::size_t fact = 1;

    for (std::size_t i = 1; i < maxMult; ++i)
    {
        const float ideal = rate * (float) i / freq;
        const float err = std::fabs (ideal - std::rint (ideal));

        if (err < minErr)
        {
            minErr = err;
            fact = i;
        }

        if (err < precision)
            break;
    }

    return fact;
}

/** One period of what the backend's device generates on capture port `port`
    (0-based) of `total`: a -18 dBFS sine, 1 kHz on the middle port and a
    third of an octave apart from port to port. The device starts each port at
    phase 0 when the engine starts. */
inline std::vector<float> capturePeriod (int port, int total = numCapturePorts, float rate = (float) sampleRate)
{
    const int x = port - (int) std::floor ((float) total / 2.0f);
    float f = std::pow (2.0f, (float) x / 3.0f) * 1000.0f;
    f = std::fmax (10.0f, std::fmin (rate * 0.5f, f));

    constexpr double pi = 3.14159265358979323846;
    const auto mult = fitWave (f, rate);
    const auto period = (std::size_t) std::rint ((float) mult * rate / f);
    std::vector<float> table (period);

    for (std::size_t i = 0; i < period; ++i)
        table[i] = 0.12589f * std::sin ((float) (2.0f * pi * (float) mult * (float) i / (float) period));

    return table;
}
} // namespace ardourcase
