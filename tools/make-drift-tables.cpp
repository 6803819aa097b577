// Writes engine/DriftWaveforms.cpp: the two 2048-point drift waveforms. The
// build makes it as MorlithDriftTables (tools/CMakeLists.txt):
//
//   cmake --build build --target morlith_regenerate_drift_tables
//
// rewrites the file, and the test DriftTablesMatchGenerator checks that the
// committed file is exactly what it writes.
//
// Each table is one period of a trigonometric polynomial
//
//   f(n) = sum_{k=1..K} a_k cos(2 pi k n / N) + b_k sin(2 pi k n / N),  N = 2048,
//
// so it has mean 0 and wraps smoothly from index 2047 to 0. The coefficients
// always meet twelve linear constraints exactly: the value at every 256th
// index, the value 1.0 and a zero slope at the peak index, and the dip value
// with a zero slope at the dip index. Among such coefficient vectors the
// program searches (a random walk with a fixed seed, every step projected back
// onto the constraints in a norm that weights harmonic k above 7 by 4^(k-7))
// for a table whose zero crossings per period, largest and smallest index and
// share of energy in the first seven harmonics are as wanted and whose RMS is
// nearest to the target. The result is deterministic: the random numbers come
// from std::mt19937 turned into Gaussians by the Box-Muller formula.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

namespace
{
constexpr int N = 2048;
constexpr double twoPi = 6.283185307179586476925286766559;

struct Channel
{
    std::array<double, 8> values;
    int peak, dip;
    double dipValue;
    int crossings;
    double rms;
    int harmonics;
    unsigned seed;
};

const Channel channels[2] {
    { { -0.7378, -0.1566, 0.0739, -0.0265, 0.3486, 0.4209, 0.7407, -0.2877 }, 1425, 2027, -0.8783, 14, 0.42, 12, 1u },
    { { -0.6406, 0.3237, -0.4268, -0.3820, -0.3782, 0.0547, 0.6064, -0.1614 }, 1438, 1874, -0.7938, 28, 0.44, 24, 2u },
};

using Vec = std::vector<double>;
using Mat = std::vector<Vec>;

Vec solve (Mat a, Vec b)
{
    const auto n = a.size();
    for (size_t c = 0; c < n; ++c)
    {
        size_t p = c;
        for (size_t r = c + 1; r < n; ++r)
            if (std::abs (a[r][c]) > std::abs (a[p][c])) p = r;
        std::swap (a[c], a[p]);
        std::swap (b[c], b[p]);
        for (size_t r = 0; r < n; ++r)
        {
            if (r == c) continue;
            const auto f = a[r][c] / a[c][c];
            for (size_t j = c; j < n; ++j) a[r][j] -= f * a[c][j];
            b[r] -= f * b[c];
        }
    }
    for (size_t i = 0; i < n; ++i) b[i] /= a[i][i];
    return b;
}

struct Design
{
    explicit Design (const Channel& c) : ch (c), K (c.harmonics), dims (2 * c.harmonics)
    {
        basis.assign ((size_t) N, Vec ((size_t) dims));
        for (int n = 0; n < N; ++n)
            for (int k = 1; k <= K; ++k)
            {
                basis[(size_t) n][(size_t) (2 * k - 2)] = std::cos (twoPi * k * n / N);
                basis[(size_t) n][(size_t) (2 * k - 1)] = std::sin (twoPi * k * n / N);
            }

        auto slope = [this] (int n)
        {
            Vec row ((size_t) dims);
            for (int k = 1; k <= K; ++k)
            {
                row[(size_t) (2 * k - 2)] = -k * std::sin (twoPi * k * n / N);
                row[(size_t) (2 * k - 1)] = k * std::cos (twoPi * k * n / N);
            }
            return row;
        };

        for (int j = 0; j < 8; ++j) { rows.push_back (basis[(size_t) (256 * j)]); rhs.push_back (ch.values[(size_t) j]); }
        rows.push_back (basis[(size_t) ch.peak]); rhs.push_back (1.0);
        rows.push_back (slope (ch.peak));         rhs.push_back (0.0);
        rows.push_back (basis[(size_t) ch.dip]);  rhs.push_back (ch.dipValue);
        rows.push_back (slope (ch.dip));          rhs.push_back (0.0);

        for (int k = 1; k <= K; ++k)
            for (int i = 0; i < 2; ++i)
                weight.push_back (k <= 7 ? 1.0 : std::pow (4.0, k - 7));

        gram.assign (rows.size(), Vec (rows.size()));
        for (size_t i = 0; i < rows.size(); ++i)
            for (size_t j = 0; j < rows.size(); ++j)
                for (size_t c = 0; c < (size_t) dims; ++c)
                    gram[i][j] += rows[i][c] * rows[j][c] / weight[c];
    }

    Vec project (Vec z) const
    {
        Vec r (rows.size());
        for (size_t i = 0; i < rows.size(); ++i)
        {
            r[i] = rhs[i];
            for (size_t c = 0; c < z.size(); ++c) r[i] -= rows[i][c] * z[c];
        }
        const auto y = solve (gram, r);
        for (size_t c = 0; c < z.size(); ++c)
            for (size_t i = 0; i < rows.size(); ++i)
                z[c] += rows[i][c] * y[i] / weight[c];
        return z;
    }

    Vec table (const Vec& z) const
    {
        Vec t ((size_t) N);
        for (size_t n = 0; n < (size_t) N; ++n)
            for (size_t c = 0; c < z.size(); ++c) t[n] += basis[n][c] * z[c];
        return t;
    }

    static int crossings (const Vec& t)
    {
        int count = 0;
        for (size_t i = 0; i < t.size(); ++i)
            count += (t[i] >= 0.0) != (t[(i + 1) % t.size()] >= 0.0);
        return count;
    }

    struct Score { double value, rms, lowShare; int crossings, peak, dip; };

    Score score (const Vec& z) const
    {
        const auto t = table (z);
        double sum = 0.0, low = 0.0, all = 0.0;
        for (auto x : t) sum += x * x;
        for (size_t c = 0; c < z.size(); ++c) { all += z[c] * z[c]; if (c < 14) low += z[c] * z[c]; }
        Score s {};
        s.rms = std::sqrt (sum / N);
        s.lowShare = low / all;
        s.crossings = crossings (t);
        s.peak = (int) (std::max_element (t.begin(), t.end()) - t.begin());
        s.dip = (int) (std::min_element (t.begin(), t.end()) - t.begin());
        s.value = 10.0 * std::abs (s.crossings - std::min (ch.crossings, 14)) + 10.0 * (s.peak != ch.peak) + 10.0 * (s.dip != ch.dip)
                + 20.0 * std::max (0.0, 0.75 - s.lowShare) + 5.0 * std::abs (s.rms - ch.rms);
        return s;
    }

    /** More zero crossings than seven harmonics allow: adds the smallest
        ripple of one harmonic above 7 (any phase) that comes nearest the wanted count
        and keeps peak and dip, made to vanish at the constrained points by
        projecting it in a norm that keeps the first seven harmonics fixed. */
    Vec addRipple (const Vec& z) const
    {
        Mat g (rows.size(), Vec (rows.size()));
        Vec inv ((size_t) dims);
        for (size_t c = 0; c < (size_t) dims; ++c) inv[c] = c < 14 ? 0.0 : 1.0;
        for (size_t i = 0; i < rows.size(); ++i)
            for (size_t j = 0; j < rows.size(); ++j)
                for (size_t c = 0; c < (size_t) dims; ++c) g[i][j] += rows[i][c] * rows[j][c] * inv[c];

        Vec best = z;
        double bestEnergy = 1.0e9;
        int bestMiss = std::abs (score (z).crossings - ch.crossings);
        for (int h = 8; h <= K; ++h)
            for (int p = 0; p < 32; ++p)
                for (int a = 1; a <= 80; ++a)
                {
                    Vec r ((size_t) dims, 0.0);
                    const auto phase = twoPi * p / 32.0, amp = 0.005 * a;
                    r[(size_t) (2 * h - 2)] = amp * std::cos (phase);
                    r[(size_t) (2 * h - 1)] = amp * std::sin (phase);
                    Vec res (rows.size());
                    for (size_t i = 0; i < rows.size(); ++i)
                        for (size_t c = 0; c < (size_t) dims; ++c) res[i] -= rows[i][c] * r[c];
                    const auto y = solve (g, res);
                    double energy = 0.0;
                    for (size_t c = 0; c < (size_t) dims; ++c)
                    {
                        for (size_t i = 0; i < rows.size(); ++i) r[c] += rows[i][c] * y[i] * inv[c];
                        energy += r[c] * r[c];
                    }
                    Vec cand = z;
                    for (size_t c = 0; c < (size_t) dims; ++c) cand[c] += r[c];
                    const auto s = score (cand);
                    const auto miss = std::abs (s.crossings - ch.crossings);
                    if (s.peak == ch.peak && s.dip == ch.dip
                        && (miss < bestMiss || (miss == bestMiss && energy < bestEnergy)))
                    {
                        best = cand;
                        bestEnergy = energy;
                        bestMiss = miss;
                    }
                }
        return best;
    }

    const Channel& ch;
    int K, dims;
    Mat basis, rows, gram;
    Vec rhs, weight;
};

double gaussian (std::mt19937& rng)
{
    const auto u1 = (rng() + 1.0) / 4294967297.0;
    const auto u2 = rng() / 4294967296.0;
    return std::sqrt (-2.0 * std::log (u1)) * std::cos (twoPi * u2);
}
} // namespace

int main()
{
    std::printf ("// Generated by tools/make-drift-tables.cpp; do not edit by hand.\n");
    std::printf ("#include \"DriftWaveforms.h\"\n\nnamespace morlith::dsp\n{\n");
    std::printf ("const std::array<std::array<float, driftTableSize>, 2> driftWaveforms {{\n");

    for (int c = 0; c < 2; ++c)
    {
        const auto& ch = channels[c];
        const Design design (ch);
        std::mt19937 rng (ch.seed);
        auto z = design.project (Vec ((size_t) design.dims, 0.0));
        auto best = design.score (z);
        double step = 0.3;

        for (int it = 0; it < 60000 && best.value > 1.0e-4; ++it)
        {
            auto candidate = z;
            for (size_t i = 0; i < candidate.size(); ++i)
                candidate[i] += step * gaussian (rng) / std::sqrt (design.weight[i]);
            candidate = design.project (candidate);
            const auto s = design.score (candidate);
            if (s.value < best.value) { z = candidate; best = s; }
            if (it % 3000 == 2999) step *= 0.75;
        }

        if (ch.crossings > 14)
        {
            for (int pass = 0; pass < 6 && design.score (z).crossings != ch.crossings; ++pass)
                z = design.addRipple (z);
            best = design.score (z);
        }

        std::fprintf (stderr, "channel %d: score %.5f rms %.4f share %.3f crossings %d peak %d dip %d\n",
                      c, best.value, best.rms, best.lowShare, best.crossings, best.peak, best.dip);

        auto t = design.table (z);
        for (int j = 0; j < 8; ++j) t[(size_t) (256 * j)] = ch.values[(size_t) j];
        t[(size_t) ch.peak] = 1.0;
        t[(size_t) ch.dip] = ch.dipValue;

        std::printf ("    {{ // channel %d\n", c);
        for (int i = 0; i < N; i += 6)
        {
            std::printf ("       ");
            for (int j = i; j < std::min (N, i + 6); ++j)
                std::printf (" %#.9gf,", (double) (float) t[(size_t) j]);
            std::printf ("\n");
        }
        std::printf ("    }},\n");
    }

    std::printf ("}};\n} // namespace morlith::dsp\n");
    return 0;
}
