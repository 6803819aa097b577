#pragma once

#include "ScaledPicture.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

namespace TavUI
{
/** What a component that fades by its own alpha draws through instead of the
    framework's transparency layer, which paints the component and its
    children again into a fresh image on every frame of a fade.

    While the component is fully opaque it paints directly, as without this.
    While its alpha is below 1 it is painted from a layer kept between frames:
    the component and its children drawn onto a transparent image in physical
    pixels of the scale the window is painted at, blended with the alpha, as
    the transparency layer is, so a frame gives the same pixels. The layer is
    made again when the size or the scale changes, and in part where the
    component or a child asks to be repainted.

    A component whose look is given entirely by a few values of its own and
    which has no children may pass a key function instead: then repaint
    requests keep the layer and it is made again only when the key changes.
    Such a component may also pass a flat-fill function: while it returns a
    colour, the component paints nothing but that colour over its whole
    bounds, and a faded frame is one fill of the colour that gives the
    layer's pixels (layeredFillColour, within one unit at the area's left
    edge) instead of a layer, where there is one. The overlays return one
    only while they fade, so that a resting overlay blends exactly as the
    layer does.

    An alpha change alone keeps the layer: the component's alphaChanged must
    call repaintForAlpha (it repaints the component's area through its
    parent). Message thread. */
class FadeLayer : public juce::CachedComponentImage
{
public:
    using FlatFill = std::function<std::optional<juce::Colour>()>;

    /** Installs itself on the component (which owns it from then on). */
    static void install (juce::Component& component, std::function<PictureKey()> contentKey = {},
                         FlatFill flatFill = {});

    FadeLayer (juce::Component& owner, std::function<PictureKey()> contentKey, FlatFill flatFill);

    void paint (juce::Graphics&) override;
    bool invalidateAll() override;
    bool invalidate (const juce::Rectangle<int>& area) override;
    void releaseResources() override;

    /** For a component's alphaChanged: the area repainted with its layer
        kept; a component on the desktop passes its alpha to its window. */
    static void repaintForAlpha (juce::Component& component);

    /** The layer in physical pixels, null before the first faded paint. */
    const juce::Image& getLayer() const noexcept { return layer; }

private:
    juce::Component& owner;
    std::function<PictureKey()> contentKey;
    FlatFill flatFill;
    juce::Image layer;
    float layerScale = 0.0f;
    PictureKey layerKey {};
    juce::RectangleList<int> validArea;

    JUCE_DECLARE_NON_COPYABLE (FadeLayer)
};

/** The colour whose fill over whole pixels gives the pixels that filling the
    colour into a transparent layer and blending that layer at the alpha give
    (the framework's transparency layer, or FadeLayer), where such a colour
    exists; an empty result otherwise. Exact but for the first pixel of each
    run the blend goes through (the left edge of the area), which the layer
    scales by one step more: at most one unit of a channel there. A fully
    transparent result means that such a frame changes nothing. Any
    thread. */
std::optional<juce::Colour> layeredFillColour (juce::Colour fill, float layerAlpha) noexcept;
} // namespace TavUI
