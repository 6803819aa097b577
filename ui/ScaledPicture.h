#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <vector>

namespace TavUI
{
/** How many physical pixels one logical pixel of the context covers: 1 for
    an image painted as it is, 2 for a window on a display at 200 %. The
    scale of the context's transform. Any thread (the context's). */
float physicalScaleOf (juce::Graphics& g);

/** What a picture shows, in the caller's terms: any values that together
    change whenever the look does. */
using PictureKey = std::array<juce::int64, 4>;

/** A float's bits, for a picture key. */
juce::int64 keyBitsOf (float value) noexcept;

/** An image's pixels, for a picture key: the same for every copy of one
    image. */
juce::int64 keyOf (const juce::Image& image) noexcept;

/** The size in physical pixels of an area at a scale, each side rounded to
    the nearest pixel and at least 1. Any thread. */
juce::Rectangle<int> physicalPictureBounds (juce::Rectangle<int> area, float scale) noexcept;

/** Makes the image an ARGB image of the area in physical pixels of the
    scale, transparent, and runs paint on it in the area's logical
    coordinates (the area's top-left corner at the image's top-left corner).
    The image is reused when it has that size and format and nothing else
    shares it. Any thread. */
template <typename PaintFunction>
void renderPictureInto (juce::Image& image, juce::Rectangle<int> area, float scale, PaintFunction&& paint)
{
    const auto size = physicalPictureBounds (area, scale);

    if (image.getBounds() == size && image.getFormat() == juce::Image::ARGB && image.getReferenceCount() <= 1)
        image.clear (size);
    else
        image = juce::Image (juce::Image::ARGB, size.getWidth(), size.getHeight(), true, juce::SoftwareImageType());

    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::translation ((float) -area.getX(), (float) -area.getY()).scaled (scale));
    paint (g);
}

/** A new picture made as renderPictureInto makes one. Any thread. */
template <typename PaintFunction>
juce::Image renderPicture (juce::Rectangle<int> area, float scale, PaintFunction&& paint)
{
    juce::Image image;
    renderPictureInto (image, area, scale, paint);
    return image;
}

/** Draws a picture made for the area at the scale back onto the area, with
    the image's top-left corner offset by physical pixels, one image pixel
    onto one physical pixel. Where the area's corner falls on a whole
    physical pixel that is a plain copy and gives the pixels that painting
    directly gives; elsewhere the picture is resampled. Uses the context's
    current opacity. */
void drawPicture (juce::Graphics& g, const juce::Image& picture, juce::Rectangle<int> area, float scale,
                  juce::Point<int> physicalOffset = {});

/** A picture cut into an opaque part and the rest, so that drawing it copies
    the opaque pixels instead of blending them (same result, a fraction of
    the work): the largest opaque rectangle left after at most two rows or
    columns on each side, as an RGB image, and the rows and columns around it
    as they are. Without such a rectangle, the picture alone. The opaque part
    gives exactly the pixels the picture gives; an edge drawn on its own may
    differ from the same pixels drawn within the whole picture by one unit
    where it is translucent (the framework blends the first pixel of a row
    apart from the rest). */
struct PictureParts
{
    struct Part
    {
        juce::Image image;
        juce::Point<int> offset;
    };

    std::vector<Part> parts;

    static PictureParts of (const juce::Image& picture);
};

/** One picture of something that looks the same from paint to paint (the
    window's artwork, a knob at its angle), kept at the scale the window is
    painted at and made again when the scale, the area or the key changes.
    Message thread. */
class ScaledPicture
{
public:
    /** Paints the area: from the kept picture, after rendering it with paint
        (as renderPictureInto) when there is none for this scale, area and
        key. */
    template <typename PaintFunction>
    void draw (juce::Graphics& g, juce::Rectangle<int> area, const PictureKey& key, PaintFunction&& paint)
    {
        const auto scale = physicalScaleOf (g);

        if (! matches (area, scale, key))
        {
            parts = {};
            renderPictureInto (picture, area, scale, paint);
            parts = PictureParts::of (picture);
            pictureArea = area;
            pictureScale = scale;
            pictureKey = key;
        }

        for (const auto& part : parts.parts)
            drawPicture (g, part.image, area, scale, part.offset);
    }

    /** Paints directly with paint while the key differs from the one of the
        last call (something that moves), and as draw does from the second
        call in a row with one key, scale and area on (once it has settled). */
    template <typename PaintFunction>
    void drawOnceSettled (juce::Graphics& g, juce::Rectangle<int> area, const PictureKey& key, PaintFunction&& paint)
    {
        const auto scale = physicalScaleOf (g);

        if (matches (area, scale, key) || (area == lastArea && scale == lastScale && key == lastKey))
        {
            draw (g, area, key, paint);
            return;
        }

        lastArea = area;
        lastScale = scale;
        lastKey = key;
        paint (g);
    }

    /** Forgets the picture. */
    void reset();

    bool isEmpty() const noexcept { return picture.isNull(); }

    /** The picture as rendered (ARGB, physical pixels). */
    const juce::Image& getImage() const noexcept { return picture; }

private:
    bool matches (juce::Rectangle<int> area, float scale, const PictureKey& key) const noexcept;

    juce::Image picture;
    PictureParts parts;
    juce::Rectangle<int> pictureArea;
    float pictureScale = 0.0f;
    PictureKey pictureKey {};
    juce::Rectangle<int> lastArea;
    float lastScale = 0.0f;
    PictureKey lastKey {};
};
} // namespace TavUI
