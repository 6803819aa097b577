#include "KnobImageLookAndFeel.h"

#include "BinaryData.h"
#include "ControlProperties.h"
#include "Fonts.h"
#include "ScaledPicture.h"

#include <cmath>

namespace
{
struct PropertyIds
{
    juce::Identifier knobType { TavUI::ControlProperties::knobType };
    juce::Identifier thumbImage { TavUI::ControlProperties::linearThumbImage };
    juce::Identifier thumbWidth { TavUI::ControlProperties::linearThumbWidth };
    juce::Identifier thumbHeight { TavUI::ControlProperties::linearThumbHeight };
    juce::Identifier knobPicture { "knob_picture" };
};

const PropertyIds& ids()
{
    // Built on the first call, not during static initialisation, then reused so that painting does
    // not look the names up in the framework's string pool again.
    static const PropertyIds instance;
    return instance;
}

/** A knob's picture at the angle it was last drawn at, kept with the knob
    (in its properties) so that it goes with it. */
struct KnobPicture : juce::ReferenceCountedObject
{
    TavUI::ScaledPicture picture;
};

TavUI::ScaledPicture& knobPictureOf (juce::Slider& slider)
{
    auto& properties = slider.getProperties();

    if (auto* kept = dynamic_cast<KnobPicture*> (properties[ids().knobPicture].getObject()))
        return kept->picture;

    auto* made = new KnobPicture();
    properties.set (ids().knobPicture, juce::var (made));
    return made->picture;
}

float finiteOr (float value, float fallback) noexcept
{
    return std::isfinite (value) ? value : fallback;
}

bool isUsable (const juce::Image* image) noexcept
{
    // Covers both ways a picture can be missing: a null pointer for an unknown name, and a known
    // name whose image failed to decode.
    return image != nullptr && image->isValid() && image->getWidth() > 0 && image->getHeight() > 0;
}

/** A thumb size property as a 32-bit float, the picture's size when absent;
    0 (unusable) when it is not a finite size the drawing can convert to whole
    pixels. */
float readThumbSize (const juce::NamedValueSet& properties, const juce::Identifier& id, int imageSize)
{
    const auto* value = properties.getVarPointer (id);
    // A property that holds text is converted to a number by juce::var; text that is not numeric
    // gives 0, which the next line treats as unusable.
    const auto size = value != nullptr ? (float) static_cast<double> (*value) : (float) imageSize;
    return std::isfinite (size) && size > 0.0f && size <= 65536.0f ? size : 0.0f;
}
} // namespace

KnobImageLookAndFeel::Images KnobImageLookAndFeel::Images::fromEmbeddedResources()
{
    Images result;
    result.purpleBig = loadImage (BinaryData::ML_KNOB_PURPLE_BIG_png, BinaryData::ML_KNOB_PURPLE_BIG_pngSize);
    result.purpleSmall = loadImage (BinaryData::ML_KNOB_PURPLE_SMALL_png, BinaryData::ML_KNOB_PURPLE_SMALL_pngSize);
    result.blueBig = loadImage (BinaryData::ML_KNOB_BLUE_BIG_png, BinaryData::ML_KNOB_BLUE_BIG_pngSize);
    result.blueSmall = loadImage (BinaryData::ML_KNOB_BLUE_SMALL_png, BinaryData::ML_KNOB_BLUE_SMALL_pngSize);
    result.whiteSmall = loadImage (BinaryData::ML_KNOB_WHITE_SMALL_png, BinaryData::ML_KNOB_WHITE_SMALL_pngSize);
    result.legacyWhite = loadImage (BinaryData::morl_KNOB_WHITE_png, BinaryData::morl_KNOB_WHITE_pngSize);
    result.blueThumb = loadImage (BinaryData::ML_SLIDER_BLUE_png, BinaryData::ML_SLIDER_BLUE_pngSize);
    result.purpleThumb = loadImage (BinaryData::ML_SLIDER_PURPLE_png, BinaryData::ML_SLIDER_PURPLE_pngSize);
    return result;
}

KnobImageLookAndFeel::KnobImageLookAndFeel()
{
    preloadEmbeddedTypefaces();
    images = Images::fromEmbeddedResources();
}

KnobImageLookAndFeel::KnobImageLookAndFeel (Images imagesToUse) : images (std::move (imagesToUse)) {}

KnobImageLookAndFeel::~KnobImageLookAndFeel()
{
    images = {};
}

juce::Image KnobImageLookAndFeel::loadImage (const void* data, int numBytes)
{
    if (data == nullptr || numBytes <= 0)
        return {};
    // The cache identifies a picture by the address of its data, so the bytes must not be replaced
    // by another picture's at the same address. The embedded resources are constant and meet this.
    return juce::ImageCache::getFromMemory (data, numBytes);
}

juce::Typeface::Ptr KnobImageLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    // Repeated here because the constructor that takes ready-made pictures does not load the
    // typefaces.
    preloadEmbeddedTypefaces();
    if (auto face = selectEmbeddedTypeface (font))
        return face;
    return getMontserratMediumTypeface();
}

// The pointer is valid only as long as this object. A known name gives a non-null pointer even if
// its image is invalid, so callers check isUsable as well.
const juce::Image* KnobImageLookAndFeel::getKnobImage (const juce::String& knobType) const noexcept
{
    if (knobType == "knobPurpleBig") return &images.purpleBig;
    if (knobType == "knobPurpleSmall") return &images.purpleSmall;
    if (knobType == "knobBlueBig") return &images.blueBig;
    if (knobType == "knobBlueSmall") return &images.blueSmall;
    if (knobType == "knobWhiteSmall") return &images.whiteSmall;
    if (knobType == "legacyWhite") return &images.legacyWhite;
    return nullptr;
}

const juce::Image* KnobImageLookAndFeel::getThumbImage (const juce::String& thumbImage) const noexcept
{
    if (thumbImage == "sliderBlue") return &images.blueThumb;
    if (thumbImage == "sliderPurple") return &images.purpleThumb;
    return nullptr;
}

KnobImageLookAndFeel::ThumbPlacement KnobImageLookAndFeel::getThumbPlacement (juce::Slider& slider) const
{
    if (slider.getSliderStyle() != juce::Slider::LinearHorizontal)
        return {};

    const auto& properties = slider.getProperties();
    const auto* image = getThumbImage (properties[ids().thumbImage].toString());
    if (! isUsable (image))
        return {};

    // Each size falls back separately: with only a width set, the height is the picture's own, so
    // the aspect may change. One unusable size sends the whole slider to the framework's drawing.
    const auto width = readThumbSize (properties, ids().thumbWidth, image->getWidth());
    const auto height = readThumbSize (properties, ids().thumbHeight, image->getHeight());
    if (width <= 0.0f || height <= 0.0f)
        return {};

    return { image, width, height };
}

int KnobImageLookAndFeel::thumbIndentFor (const juce::Slider& slider, const ThumbPlacement& thumb) noexcept
{
    // Rounds down to whole pixels: a 41-pixel thumb gives 20. With a 40-pixel thumb, a 41-pixel
    // slider keeps 1 pixel of travel and the indent stays 20; a 40-pixel slider would keep none,
    // so the indent becomes 0.
    const auto indent = (int) (thumb.width * 0.5f);
    return slider.getWidth() - 2 * indent >= 1 ? indent : 0;
}

int KnobImageLookAndFeel::getSliderThumbRadius (juce::Slider& slider)
{
    const auto thumb = getThumbPlacement (slider);
    if (thumb.image == nullptr)
        return juce::LookAndFeel_V4::getSliderThumbRadius (slider);
    return thumbIndentFor (slider, thumb);
}

void KnobImageLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                             float minSliderPos, float maxSliderPos,
                                             juce::Slider::SliderStyle style, juce::Slider& slider)
{
    const auto thumb = style == juce::Slider::LinearHorizontal ? getThumbPlacement (slider) : ThumbPlacement {};
    if (thumb.image == nullptr)
    {
        // A slider whose value is not a number gets positions that are not
        // numbers either; the framework's drawing would turn them into
        // overflowing pixel coordinates. They read as the start of the travel.
        const auto start = slider.isVertical() ? (float) (y + height) : (float) x;
        juce::LookAndFeel_V4::drawLinearSlider (g, x, y, width, height, finiteOr (sliderPos, start),
                                                finiteOr (minSliderPos, start), finiteOr (maxSliderPos, start), style,
                                                slider);
        return;
    }

    // The framework's layout put the indent on both sides of the area; the
    // thumb moves over the whole area, its centre over the indented part.
    const auto indent = thumbIndentFor (slider, thumb);
    // Undoes the layout's indent. For a 224-pixel slider with a 40-pixel thumb, x 20 and width 184
    // become 0 and 224.
    const auto areaX = (float) (x - indent);
    const auto areaWidth = (float) (width + 2 * indent);

    // Works from the slider's value, not from sliderPos, and so includes any skew of the range.
    // The finite check is needed because jlimit does not catch a NaN.
    auto p = slider.valueToProportionOfLength (slider.getValue());
    p = std::isfinite (p) ? juce::jlimit (0.0, 1.0, p) : 0.0;

    // With the sizes above, p = 0.5 gives 0.5 x 184 = 92 for the left edge and 112 for the centre.
    // The jmax keeps a thumb wider than the area at the left edge.
    const auto thumbX = (int) (areaX + (float) p * juce::jmax (0.0f, areaWidth - thumb.width));
    const auto thumbY = (int) ((float) y + ((float) height - thumb.height) * 0.5f);
    const auto& image = *thumb.image;
    g.drawImage (image, thumbX, thumbY, (int) thumb.width, (int) thumb.height, 0, 0, image.getWidth(),
                 image.getHeight());
}

void KnobImageLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                             float sliderPosProportional, float rotaryStartAngle,
                                             float rotaryEndAngle, juce::Slider& slider)
{
    // Non-finite numbers read as 0, for the framework's drawing too.
    sliderPosProportional = finiteOr (sliderPosProportional, 0.0f);
    if (! (std::isfinite (rotaryStartAngle) && std::isfinite (rotaryEndAngle)))
        rotaryStartAngle = rotaryEndAngle = 0.0f;

    const auto* image = getKnobImage (slider.getProperties()[ids().knobType].toString());
    const auto w = (float) slider.getWidth();
    const auto h = (float) slider.getHeight();

    auto scale = 0.0f;
    if (isUsable (image))
        scale = juce::jmin (h / (float) image->getHeight(), w / (float) image->getWidth());

    if (! (scale > 0.0f))
    {
        juce::LookAndFeel_V4::drawRotarySlider (g, x, y, width, height, sliderPosProportional, rotaryStartAngle,
                                                rotaryEndAngle, slider);
        return;
    }

    auto angle = rotaryStartAngle + sliderPosProportional * (rotaryEndAngle - rotaryStartAngle);
    if (! std::isfinite (angle))
        angle = 0.0f;

    const auto iw = (float) image->getWidth();
    const auto ih = (float) image->getHeight();
    const auto transform = juce::AffineTransform::rotation (angle, iw * 0.5f, ih * 0.5f)
                               .scaled (scale)
                               .translated ((w - scale * iw) * 0.5f, (h - scale * ih) * 0.5f);

    // A knob that did not move since its last paint is copied from its turned
    // picture; one that moves is turned directly.
    const TavUI::PictureKey key { TavUI::keyOf (*image), TavUI::keyBitsOf (angle), TavUI::keyBitsOf (scale) };
    knobPictureOf (slider).drawOnceSettled (g, slider.getLocalBounds(), key,
                                            [&] (juce::Graphics& pg)
                                            { pg.drawImageTransformed (*image, transform, false); });
}
