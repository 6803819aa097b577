#pragma once

#include <juce_graphics/juce_graphics.h>

/** Stack Blur (Mario Klingemann's approximation of a Gaussian blur): per pass,
    each output pixel is the weighted sum of its 2 x radius + 1 neighbours
    with the triangular weights radius + 1 - |offset|, divided by
    (radius + 1)^2 through a multiply-and-shift table. A horizontal pass over
    every row is followed by a vertical pass over every column; pixels beyond
    the border repeat the edge pixel. Integer arithmetic, a fixed-size ring of
    at most 509 entries, in place on the image's own pixels.

    Each kernel expects an image of its own pixel format and does nothing for
    any other, for a null image and for a radius below 1; radii above 254 blur
    with 254. Any thread, as long as no other thread uses the image. */

/** Blurs the one byte of every pixel of a single-channel image. */
void stackBlurSingleChannel (juce::Image& image, int radius);

/** Blurs the three colour bytes of every pixel of an RGB image. */
void stackBlurRGB (juce::Image& image, int radius);

/** Blurs all four bytes of every (premultiplied) pixel of an ARGB image. */
void stackBlurARGB (juce::Image& image, int radius);

namespace TavUI::StackBlur
{
/** Largest radius the tables cover. */
inline constexpr int maxRadius = 254;

/** The multiplier and shift of a radius (0..255): sum * multiplier >> shift
    stands for sum / (radius + 1)^2. The shift is the largest that keeps the
    multiplier at or below 512, the multiplier 2^shift / (radius + 1)^2 rounded
    up. */
int multiplier (int radius) noexcept;
int shift (int radius) noexcept;
} // namespace TavUI::StackBlur
