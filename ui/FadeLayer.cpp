#include "FadeLayer.h"

namespace TavUI
{
void FadeLayer::install (juce::Component& component, std::function<PictureKey()> contentKey, FlatFill flatFill)
{
    component.setCachedComponentImage (new FadeLayer (component, std::move (contentKey), std::move (flatFill)));
}

FadeLayer::FadeLayer (juce::Component& ownerToDraw, std::function<PictureKey()> keyFunction, FlatFill fillFunction)
    : owner (ownerToDraw)
    , contentKey (std::move (keyFunction))
    , flatFill (std::move (fillFunction))
{
}

void FadeLayer::paint (juce::Graphics& g)
{
    const auto alpha = owner.getAlpha();

    // As the framework does: opaque means painted directly, transparent means
    // nothing at all.
    if (alpha >= 1.0f)
    {
        owner.paintEntireComponent (g, true);
        return;
    }

    if (alpha <= 0.0f)
        return;

    if (flatFill)
    {
        if (const auto fill = flatFill())
        {
            if (const auto colour = layeredFillColour (*fill, alpha))
            {
                if (! colour->isTransparent())
                {
                    g.setColour (*colour);
                    g.fillRect (owner.getLocalBounds());
                }

                return;
            }
        }
    }

    const auto scale = physicalScaleOf (g);
    const auto bounds = owner.getLocalBounds();
    const auto size = physicalPictureBounds (bounds, scale);
    const auto key = contentKey ? contentKey() : PictureKey {};

    if (layer.isNull() || layer.getBounds() != size || scale != layerScale || key != layerKey)
    {
        layer = juce::Image (juce::Image::ARGB, size.getWidth(), size.getHeight(), true, juce::SoftwareImageType());
        layerScale = scale;
        layerKey = key;
        validArea.clear();
    }

    if (! validArea.containsRectangle (bounds))
    {
        juce::Graphics lg (layer);
        lg.addTransform (juce::AffineTransform::scale (scale));

        for (const auto& valid : validArea)
            lg.excludeClipRegion (valid);

        auto& context = lg.getInternalContext();
        context.setFill (juce::Colours::transparentBlack);
        context.fillRect (bounds, true);
        context.setFill (juce::Colours::black);

        owner.paintEntireComponent (lg, true);
        validArea = bounds;
    }

    // The transparency layer's own blend: the layer at the alpha, rounded to
    // a whole step of 1/255.
    g.setColour (juce::Colours::black.withAlpha (alpha));
    drawPicture (g, layer, bounds, scale);
}

bool FadeLayer::invalidateAll()
{
    if (! contentKey)
        validArea.clear();

    return true;
}

bool FadeLayer::invalidate (const juce::Rectangle<int>& area)
{
    if (! contentKey)
        validArea.subtract (area);

    return true;
}

void FadeLayer::releaseResources()
{
    layer = {};
    validArea.clear();
}

std::optional<juce::Colour> layeredFillColour (juce::Colour fill, float layerAlpha) noexcept
{
    // The layer holds the fill's premultiplied pixel. Its blend scales each
    // component of it by level / 256, level = 255 x (alpha step + 1) / 256,
    // or takes it as it is from level 254 up; that is the blend of every run
    // of pixels, the first pixel of a run is scaled by (step + 1) / 256.
    const auto step = (juce::uint32) juce::Colours::black.withAlpha (layerAlpha).getAlpha();
    const auto level = (255 * (step + 1)) >> 8;
    const auto layer = fill.getPixelARGB();
    const auto scaled = [level] (juce::uint8 c) { return level >= 0xfe ? (juce::uint32) c : (level * c) >> 8; };

    const auto a = scaled (layer.getAlpha());

    if (a == 0)
        return juce::Colours::transparentBlack;

    // A colour of that alpha whose premultiplied components are the scaled
    // ones, when the rounding of premultiplication allows it.
    const auto component = [a] (juce::uint32 premultiplied) -> std::optional<juce::uint8>
    {
        if (a == 0xff)
            return (juce::uint8) premultiplied;

        const auto guess = (int) ((premultiplied * 256 + a / 2) / a);

        for (auto c = juce::jmax (0, guess - 2); c <= juce::jmin (255, guess + 2); ++c)
            if ((((juce::uint32) c * a + 0x7f) >> 8) == premultiplied)
                return (juce::uint8) c;

        return std::nullopt;
    };

    const auto r = component (scaled (layer.getRed()));
    const auto g = component (scaled (layer.getGreen()));
    const auto b = component (scaled (layer.getBlue()));

    if (! (r && g && b))
        return std::nullopt;

    return juce::Colour (*r, *g, *b, (juce::uint8) a);
}

void FadeLayer::repaintForAlpha (juce::Component& component)
{
    if (component.isOnDesktop())
    {
        if (auto* peer = component.getPeer())
            peer->setAlpha (component.getAlpha());

        return;
    }

    if (auto* parent = component.getParentComponent(); parent != nullptr && component.isVisible())
        parent->repaint (component.getBoundsInParent());
}
} // namespace TavUI
