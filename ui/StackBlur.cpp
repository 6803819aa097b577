#include "StackBlur.h"

#include <array>
#include <cstddef>
#include <cstring>

namespace
{
struct DivisionTables
{
    std::array<juce::uint32, 256> multipliers {};
    std::array<int, 256> shifts {};
};

/** The published Stack Blur tables, derived from their definition: for each
    radius r the divisor is (r + 1)^2, the shift the largest s with
    2^s <= 512 x divisor, and the multiplier 2^s / divisor rounded up. */
constexpr DivisionTables makeDivisionTables()
{
    DivisionTables t;
    for (int r = 0; r < 256; ++r)
    {
        const auto divisor = (juce::uint64) (r + 1) * (juce::uint64) (r + 1);
        int s = 0;
        while (((juce::uint64) 1 << (s + 1)) <= 512 * divisor)
            ++s;
        t.shifts[(size_t) r] = s;
        t.multipliers[(size_t) r] = (juce::uint32) ((((juce::uint64) 1 << s) + divisor - 1) / divisor);
    }
    return t;
}

constexpr DivisionTables tables = makeDivisionTables();

static_assert (tables.multipliers[2] == 456 && tables.shifts[2] == 12);
static_assert (tables.multipliers[22] == 496 && tables.shifts[22] == 18);
static_assert (tables.multipliers[254] == 259 && tables.shifts[254] == 24);

/** A full sum (255 on every weight) times its multiplier stays within 32 bits
    for every radius the kernels use, so the division needs no wider type. */
constexpr bool productsFitIn32Bits()
{
    for (int r = 1; r <= 254; ++r)
        if ((juce::uint64) 255 * (juce::uint64) (r + 1) * (juce::uint64) (r + 1) * tables.multipliers[(size_t) r]
            > 0xffffffffu)
            return false;
    return true;
}

static_assert (productsFitIn32Bits());

constexpr int maxRingSize = 2 * TavUI::StackBlur::maxRadius + 1;

/** One pass over G neighbouring lines (rows or columns) at once, each of
    `length` pixels `step` bytes apart, the lines `across` bytes apart,
    blurring the first N bytes of every pixel in place. The G x N bytes of one
    position along the lines are gathered into lanes side by side, so that
    the arithmetic runs on all of them together. Pixels beyond either end
    repeat the end pixel. Each lane's ring holds its bytes from offset -radius
    to +radius around the current pixel, so a byte is overwritten only after
    the ring has taken it. */
template <std::size_t N, std::size_t G>
void blurLines (juce::uint8* first, std::ptrdiff_t across, int length, std::ptrdiff_t step, int radius) noexcept
{
    constexpr std::size_t lanes = N * G;
    const int ringSize = 2 * radius + 1;
    const auto multiplier = tables.multipliers[(size_t) radius];
    const auto shift = tables.shifts[(size_t) radius];
    const int last = length - 1;

    juce::uint8 ring[maxRingSize][lanes];
    juce::uint32 sum[lanes] {}, sumIn[lanes] {}, sumOut[lanes] {};

    // Byte stores may alias anything, so the lanes are worked on in local
    // copies and the image is read and written only through these two.
    const auto gather = [&] (int position, juce::uint8* to)
    {
        const auto* from = first + (std::ptrdiff_t) juce::jlimit (0, last, position) * step;
        for (std::size_t g = 0; g < G; ++g)
            std::memcpy (to + g * N, from + (std::ptrdiff_t) g * across, N);
    };
    const auto scatter = [&] (int position, const juce::uint8* from)
    {
        auto* to = first + (std::ptrdiff_t) position * step;
        for (std::size_t g = 0; g < G; ++g)
            std::memcpy (to + (std::ptrdiff_t) g * across, from + g * N, N);
    };

    // Offsets -radius..0 of the first pixel all repeat it.
    gather (0, ring[0]);
    for (int i = 0; i <= radius; ++i)
        for (std::size_t j = 0; j < lanes; ++j)
        {
            ring[i][j] = ring[0][j];
            sum[j] += (juce::uint32) ring[0][j] * (juce::uint32) (i + 1);
            sumOut[j] += ring[0][j];
        }

    for (int i = 1; i <= radius; ++i)
    {
        gather (i, ring[radius + i]);
        for (std::size_t j = 0; j < lanes; ++j)
        {
            sum[j] += (juce::uint32) ring[radius + i][j] * (juce::uint32) (radius + 1 - i);
            sumIn[j] += ring[radius + i][j];
        }
    }

    int centre = radius;

    for (int x = 0; x < length; ++x)
    {
        // Slide by one: the oldest entry (offset -radius) leaves, the pixel at
        // offset radius + 1 takes its slot.
        int oldest = centre + ringSize - radius;
        if (oldest >= ringSize)
            oldest -= ringSize;
        int next = centre + 1;
        if (next >= ringSize)
            next = 0;

        juce::uint8 incoming[lanes], out[lanes];
        gather (x + radius + 1, incoming);
        auto* leaving = ring[oldest];
        const auto* arriving = ring[next];

        for (std::size_t j = 0; j < lanes; ++j)
        {
            out[j] = (juce::uint8) ((sum[j] * multiplier) >> shift);
            const auto in = sumIn[j] + incoming[j];
            sum[j] = sum[j] - sumOut[j] + in;
            sumOut[j] = sumOut[j] - leaving[j] + arriving[j];
            sumIn[j] = in - arriving[j];
            leaving[j] = incoming[j];
        }

        scatter (x, out);
        centre = next;
    }
}

/** One pass over `count` lines: bands of 16 side by side, then the rest one
    by one. */
template <std::size_t N>
void blurAllLines (juce::uint8* first, int count, std::ptrdiff_t across, int length, std::ptrdiff_t step,
                   int radius) noexcept
{
    constexpr int band = 16;
    int line = 0;
    for (; line + band <= count; line += band)
        blurLines<N, band> (first + (std::ptrdiff_t) line * across, across, length, step, radius);
    for (; line < count; ++line)
        blurLines<N, 1> (first + (std::ptrdiff_t) line * across, across, length, step, radius);
}

template <std::size_t N>
void blurImage (juce::Image& image, int radius, juce::Image::PixelFormat format)
{
    if (! image.isValid() || image.getFormat() != format || radius < 1)
        return;

    radius = juce::jmin (radius, TavUI::StackBlur::maxRadius);

    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
    jassert (data.pixelStride >= (int) N);

    // Every row, then every column.
    blurAllLines<N> (data.data, data.height, data.lineStride, data.width, data.pixelStride, radius);
    blurAllLines<N> (data.data, data.width, data.pixelStride, data.height, data.lineStride, radius);
}
} // namespace

void stackBlurSingleChannel (juce::Image& image, int radius)
{
    blurImage<1> (image, radius, juce::Image::SingleChannel);
}

void stackBlurRGB (juce::Image& image, int radius)
{
    blurImage<3> (image, radius, juce::Image::RGB);
}

void stackBlurARGB (juce::Image& image, int radius)
{
    blurImage<4> (image, radius, juce::Image::ARGB);
}

namespace TavUI::StackBlur
{
int multiplier (int radius) noexcept
{
    return (int) tables.multipliers[(size_t) juce::jlimit (0, 255, radius)];
}

int shift (int radius) noexcept
{
    return tables.shifts[(size_t) juce::jlimit (0, 255, radius)];
}
} // namespace TavUI::StackBlur
