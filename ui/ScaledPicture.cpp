#include "ScaledPicture.h"

#include <cmath>
#include <cstring>

namespace TavUI
{
namespace
{
/** True when every pixel of the rectangle (inside the data) is opaque. */
bool isOpaque (const juce::Image::BitmapData& pixels, juce::Rectangle<int> area) noexcept
{
    for (int y = area.getY(); y < area.getBottom(); ++y)
    {
        const auto* pixel = pixels.getPixelPointer (area.getX(), y);

        for (int x = area.getX(); x < area.getRight(); ++x, pixel += pixels.pixelStride)
            if (reinterpret_cast<const juce::PixelARGB*> (pixel)->getAlpha() != 0xff)
                return false;
    }

    return true;
}

/** The rectangle left when at most maxTrim rows or columns that hold a pixel
    that is not opaque are taken off each side, one side after the other. */
juce::Rectangle<int> trimTranslucentEdges (const juce::Image::BitmapData& pixels, int maxTrim) noexcept
{
    auto area = juce::Rectangle<int> (pixels.width, pixels.height);

    for (int i = 0; i < maxTrim && ! area.isEmpty() && ! isOpaque (pixels, area.withWidth (1)); ++i)
        area.removeFromLeft (1);
    for (int i = 0; i < maxTrim && ! area.isEmpty() && ! isOpaque (pixels, area.withLeft (area.getRight() - 1)); ++i)
        area.removeFromRight (1);
    for (int i = 0; i < maxTrim && ! area.isEmpty() && ! isOpaque (pixels, area.withHeight (1)); ++i)
        area.removeFromTop (1);
    for (int i = 0; i < maxTrim && ! area.isEmpty() && ! isOpaque (pixels, area.withTop (area.getBottom() - 1)); ++i)
        area.removeFromBottom (1);

    return area;
}
} // namespace

float physicalScaleOf (juce::Graphics& g)
{
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    return std::isfinite (scale) && scale > 0.0f ? scale : 1.0f;
}

juce::int64 keyBitsOf (float value) noexcept
{
    juce::uint32 bits = 0;
    std::memcpy (&bits, &value, sizeof (bits));
    return (juce::int64) bits;
}

juce::int64 keyOf (const juce::Image& image) noexcept
{
    return (juce::int64) reinterpret_cast<juce::pointer_sized_int> (image.getPixelData());
}

juce::Rectangle<int> physicalPictureBounds (juce::Rectangle<int> area, float scale) noexcept
{
    const auto side = [scale] (int logical) { return juce::jmax (1, juce::roundToInt ((float) logical * scale)); };
    return { side (area.getWidth()), side (area.getHeight()) };
}

void drawPicture (juce::Graphics& g, const juce::Image& picture, juce::Rectangle<int> area, float scale,
                  juce::Point<int> physicalOffset)
{
    if (picture.isNull())
        return;

    // One picture pixel onto one physical pixel: the context's transform and
    // this one cancel out.
    const auto transform = juce::AffineTransform::translation ((float) physicalOffset.x, (float) physicalOffset.y)
                               .scaled (1.0f / scale)
                               .translated ((float) area.getX(), (float) area.getY());
    g.drawImageTransformed (picture, transform, false);
}

PictureParts PictureParts::of (const juce::Image& picture)
{
    PictureParts result;

    if (picture.isNull())
        return result;

    if (picture.getFormat() == juce::Image::ARGB)
    {
        juce::Rectangle<int> core;
        {
            const juce::Image::BitmapData pixels (picture, juce::Image::BitmapData::readOnly);
            core = trimTranslucentEdges (pixels, 2);

            if (! core.isEmpty() && ! isOpaque (pixels, core))
                core = {};
        }

        if (! core.isEmpty())
        {
            const auto whole = picture.getBounds();
            result.parts.push_back (
                { picture.getClippedImage (core).convertedToFormat (juce::Image::RGB), core.getPosition() });

            for (auto edge :
                 { whole.withBottom (core.getY()), whole.withTop (core.getBottom()),
                   core.withX (0).withRight (core.getX()), core.withX (core.getRight()).withRight (whole.getRight()) })
                if (! edge.isEmpty())
                    result.parts.push_back ({ picture.getClippedImage (edge), edge.getPosition() });

            return result;
        }
    }

    result.parts.push_back ({ picture, {} });
    return result;
}

void ScaledPicture::reset()
{
    picture = {};
    parts = {};
    pictureArea = {};
    pictureScale = 0.0f;
    pictureKey = {};
    lastArea = {};
    lastScale = 0.0f;
    lastKey = {};
}

bool ScaledPicture::matches (juce::Rectangle<int> area, float scale, const PictureKey& key) const noexcept
{
    return picture.isValid() && area == pictureArea && scale == pictureScale && key == pictureKey;
}
} // namespace TavUI
