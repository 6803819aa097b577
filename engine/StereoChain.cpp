#include "StereoChain.h"

#if MORLITH_STEREO_KERNEL
#include <algorithm>
#include <limits>

namespace morlith::dsp::stereo
{
namespace
{
/** A pass's gains: one value per field for the whole block. */
struct FixedGains
{
    Vec v[numGainFields];
    forcedinline Vec get (int field, int) const noexcept { return v[field]; }
};

/** A pass's gains: one per sample of a chunk. */
struct ChunkGains
{
    const float* base; // numGainFields rows of chunkLength values
    forcedinline Vec get (int field, int s) const noexcept
    {
        return _mm_load1_ps (base + field * chunkLength + s);
    }
};

/** The chain over up to chunkLength samples, pass by pass (input and Trafo,
    grit, LOW section, HI band, output): each pass runs over all the samples
    before the next, and inside a pass each sample goes through the pass's
    ops in order, one op per iteration (see skewed). The operations and their
    order per sample are those of the sample-by-sample path. */
template <typename Source>
void processChunk (Stage* stages, float* l, float* r, int n, const Source& src, ChainFlags flags, bool resoPostDrive,
                   Vec* main, Vec* band) noexcept
{
    auto* low = stages + lowDriveStages;
    auto* high = stages + highBandStages;
    auto* reso = stages + resoStages;
    auto* grit = stages + gritStages;

    const auto largest = broadcast (std::numeric_limits<float>::max());
    const auto absMask = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));

    // Each pass works on local copies of its stages, so that their states can
    // stay in registers (the scratch signals could otherwise alias them).
    //
    // The filter pass: the resonance's two filters (WithReso) and then a drive
    // band's five filters (WithBand) over every sample, the band's output left
    // in band[] for its soft clip. The resonance and the band's filters are
    // separate recurrences, so one pass lets them run side by side.
    auto filterPass = [main, band, reso, n, &src] (auto withReso, auto withBand, Stage* bandStages, int driveField)
    {
        constexpr bool withResonance = decltype (withReso)::value;
        constexpr int first = withResonance ? 2 : 0;
        constexpr int count = first + (decltype (withBand)::value ? 5 : 0);
        std::array<Stage, (size_t) count> st;
        std::array<Stage::Fixed, (size_t) count> c;

        for (size_t j = 0; j < (size_t) count; ++j)
        {
            st[j] = j < (size_t) first ? reso[j] : bandStages[j - (size_t) first];
            c[j] = st[j].fixed();
        }

        skewed<count> (n, [&] (auto op, int s)
        {
            constexpr int j = decltype (op)::value;

            if constexpr (withResonance && j == 0)
                band[s] = st[0].processFixed (main[s], c[0]);
            else if constexpr (withResonance && j == 1)
                main[s] = _mm_mul_ps (st[1].processFixed (band[s], c[1]), src.get (gTrim, s));
            else if constexpr (j == first)
                band[s] = st[j].processFixed (_mm_mul_ps (main[s], broadcast (bandInputScale)), c[j]);
            else if constexpr (j == first + 1)
                band[s] = st[j].processFixed (_mm_mul_ps (band[s], src.get (driveField, s)), c[j]);
            else
                band[s] = st[j].processFixed (band[s], c[j]);
        });

        for (size_t j = 0; j < (size_t) count; ++j)
            (j < (size_t) first ? reso[j] : bandStages[j - (size_t) first]) = st[j];
    };

    // A drive band's soft clip, scaled and mixed into the signal. The soft
    // clip has no state, so it runs over the whole pass at once.
    auto addClippedBand = [main, band, n, &src] (int makeupField, int mixField)
    {
        tanhInPlace (band, n);

        for (int s = 0; s < n; ++s)
            main[s] = _mm_add_ps (main[s], _mm_mul_ps (_mm_mul_ps (_mm_mul_ps (band[s], broadcast (bandOutputScale)),
                                                                   src.get (makeupField, s)),
                                                       src.get (mixField, s)));
    };

    using yes = std::true_type;
    using no = std::false_type;

    for (int s = 0; s < n; ++s)
    {
        auto x = _mm_set_ps (0.0f, 0.0f, r != nullptr ? r[s] : 0.0f, l[s]);
        x = _mm_mul_ps (_mm_and_ps (x, _mm_cmple_ps (_mm_and_ps (x, absMask), largest)), src.get (gPre, s));

        // Without grit the signal goes on as x + 0, which turns -0 into +0.
        main[s] = flags.grit || flags.trafo ? x : _mm_add_ps (x, _mm_setzero_ps());
    }

    if (flags.trafo)
    {
        for (int s = 0; s < n; ++s)
            band[s] = _mm_mul_ps (main[s], broadcast (trafoDrive));

        tanhInPlace (band, n);

        for (int s = 0; s < n; ++s)
        {
            const auto x = main[s];
            const auto y = _mm_add_ps (x, _mm_mul_ps (src.get (gTrafo, s), _mm_sub_ps (_mm_mul_ps (band[s], broadcast (trafoDriveInv)), x)));
            main[s] = flags.grit ? y : _mm_add_ps (y, _mm_setzero_ps());
        }
    }

    if (flags.grit)
    {
        std::array<Stage, 4> st { grit[0], grit[1], grit[2], grit[3] };
        const Stage::Fixed c[4] { st[0].fixed(), st[1].fixed(), st[2].fixed(), st[3].fixed() };
        for (int s = 0; s < n; ++s)
            band[s] = st[0].processFixed (main[s], c[0]);

        for (int s = 0; s < n; ++s)
        {
            const auto d = _mm_mul_ps (band[s], src.get (gGritGain, s));
            band[s] = _mm_add_ps (d, _mm_mul_ps (_mm_mul_ps (src.get (gBias, s), d), d));
        }

        tanhInPlace (band, n);

        skewed<4> (n, [&] (auto op, int s)
        {
            constexpr int j = decltype (op)::value;

            if constexpr (j < 3)
                band[s] = st[j + 1].processFixed (band[s], c[j + 1]);
            else
                main[s] = _mm_add_ps (main[s], _mm_mul_ps (band[s], src.get (gGritWeight, s)));
        });

        std::copy (st.begin(), st.end(), grit);
    }

    if (resoPostDrive)
    {
        // LOW band, then the resonance together with the HI band's filters.
        if (flags.low)
        {
            filterPass (no {}, yes {}, low, gLowDrive);
            addClippedBand (gLowMakeup, gLowMix);
        }

        if (flags.high)
        {
            filterPass (yes {}, yes {}, high, gHighDrive);
            addClippedBand (gHighMakeup, gHighMix);
        }
        else
        {
            filterPass (yes {}, no {}, nullptr, 0);
        }
    }
    else
    {
        // The resonance together with the LOW band's filters, then the HI band.
        if (flags.low)
        {
            filterPass (yes {}, yes {}, low, gLowDrive);
            addClippedBand (gLowMakeup, gLowMix);
        }
        else
        {
            filterPass (yes {}, no {}, nullptr, 0);
        }

        if (flags.high)
        {
            filterPass (no {}, yes {}, high, gHighDrive);
            addClippedBand (gHighMakeup, gHighMix);
        }
    }

    for (int s = 0; s < n; ++s)
    {
        alignas (16) float out[4];
        _mm_store_ps (out, _mm_mul_ps (main[s], src.get (gOut, s)));
        l[s] = out[0];

        if (r != nullptr)
            r[s] = out[1];
    }
}
} // namespace

void Chain::load (const ChainFilters& filters) noexcept
{
    for (size_t k = 0; k < stages.size(); ++k)
        stages[k].load (*filters[k]);
}

void Chain::store (const ChainFilters& filters, bool stereo) const noexcept
{
    for (size_t k = 0; k < stages.size(); ++k)
        stages[k].store (*filters[k], stereo);
}

void Chain::process (float* l, float* r, int n, const GainRow& gains, ChainFlags flags, bool resoPostDrive,
                     float* main, float* band) noexcept
{
    FixedGains fixedGains {};

    for (int f = 0; f < numGainFields; ++f)
        fixedGains.v[f] = broadcast (gains[(size_t) f]);

    processChunk (stages.data(), l, r, n, fixedGains, flags, resoPostDrive, reinterpret_cast<Vec*> (main),
                  reinterpret_cast<Vec*> (band));
}

void Chain::process (float* l, float* r, int n, const float* rows, ChainFlags flags, bool resoPostDrive,
                     float* main, float* band) noexcept
{
    processChunk (stages.data(), l, r, n, ChunkGains { rows }, flags, resoPostDrive, reinterpret_cast<Vec*> (main),
                  reinterpret_cast<Vec*> (band));
}

void applyDrift (float* left, float* right, const float* lfo, int n, float* clipScratch, float* slopeScratch) noexcept
{
    // The two soft clips of each sample go through tanhInPlace together.
    auto* clips = reinterpret_cast<Vec*> (clipScratch);
    auto* slopes = reinterpret_cast<Vec*> (slopeScratch);

    for (int s = 0; s < n; ++s)
    {
        const auto m = _mm_set_ps (0.0f, 0.0f, lfo[2 * s + 1], lfo[2 * s]);
        const auto x = _mm_set_ps (0.0f, 0.0f, right[s], left[s]);
        const auto a = _mm_mul_ps (broadcast (driftBiasDepth), m);
        const auto b = _mm_add_ps (broadcast (1.012f), _mm_mul_ps (broadcast (0.006f), m));
        clips[2 * s] = _mm_mul_ps (a, b);
        clips[2 * s + 1] = _mm_mul_ps (b, _mm_add_ps (a, x));
        slopes[s] = b;
    }

    tanhInPlace (clips, 2 * n);

    for (int s = 0; s < n; ++s)
    {
        const auto t0 = clips[2 * s];
        const auto t1 = clips[2 * s + 1];
        const auto x = _mm_set_ps (0.0f, 0.0f, right[s], left[s]);
        const auto slope = _mm_mul_ps (slopes[s], _mm_sub_ps (broadcast (1.0f), _mm_mul_ps (t0, t0)));
        const auto ratio = _mm_div_ps (_mm_sub_ps (t1, t0), _mm_max_ps (slope, broadcast (driftSlopeFloor)));
        alignas (16) float out[4];
        _mm_store_ps (out, _mm_add_ps (x, _mm_mul_ps (broadcast (driftBlend), _mm_sub_ps (ratio, x))));
        left[s] = out[0];
        right[s] = out[1];
    }
}
} // namespace morlith::dsp::stereo

#else

namespace morlith::dsp::stereo
{
// Without the kernel the processor runs its per-sample path and never calls these.
void Chain::load (const ChainFilters&) noexcept {}
void Chain::store (const ChainFilters&, bool) const noexcept {}
void Chain::process (float*, float*, int, const GainRow&, ChainFlags, bool, float*, float*) noexcept {}
void Chain::process (float*, float*, int, const float*, ChainFlags, bool, float*, float*) noexcept {}
void applyDrift (float*, float*, const float*, int, float*, float*) noexcept {}
} // namespace morlith::dsp::stereo
#endif
