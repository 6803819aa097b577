/*
 * Times the narrow and the wide in-place soft clip on the same 256 stereo frames, so that the two
 * counters can be compared directly. Argument 0 picks the narrow kernel and 1 the wide one, which
 * is skipped with an error where the processor lacks AVX2.
 */
#include "engine/StereoKernel.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#if MORLITH_STEREO_KERNEL
namespace
{
using morlith::dsp::stereo::Vec;

/** The soft clip over one chunk of samples in both channels, per kernel
    (0: narrow, 1: wide). Reports nanoseconds per sample per channel. */
void softClipKernel (benchmark::State& state)
{
    const auto wide = state.range (0) == 1;

    if (wide && ! morlith::dsp::stereo::wideTanhAvailable())
    {
        state.SkipWithError ("this processor has no AVX2");
        return;
    }

    const auto run = wide ? morlith::dsp::stereo::tanhInPlaceWide : morlith::dsp::stereo::tanhInPlaceNarrow;
    constexpr int n = 256;
    struct alignas (16) Lanes { float value[4]; };
    std::vector<Lanes> input (n), work (n);

    for (int s = 0; s < n; ++s)
        input[(size_t) s] = { { 3.0f * std::sin (0.05f * (float) s), 2.0f * std::cos (0.031f * (float) s), 0.0f, 0.0f } };

    for (auto _ : state)
    {
        // The kernel overwrites its buffer; without a fresh copy every pass would clip the
        // previous result again. The copy is part of the measured time.
        work = input;
        run (reinterpret_cast<Vec*> (work.data()), n);
        benchmark::DoNotOptimize (work.data());
    }

    // One iteration counts 256 * 2 = 512 channel samples: lanes 2 and 3 hold zeros and are left
    // out.
    state.counters["ns_per_sample_channel"] = benchmark::Counter ((double) state.iterations() * n * 2,
                                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
} // namespace

BENCHMARK (softClipKernel)->ArgName ("wide")->Arg (0)->Arg (1);
#endif
