#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Draws the window's rotary knobs and horizontal sliders from the embedded
    pictures: a knob is one picture turned about its centre to the angle of its
    value, a horizontal slider is one thumb picture moved along the slider.
    Which picture a slider gets comes from its "knob_type" or
    "linear_thumb_image" property (TavUI::ControlProperties); a slider without
    a usable picture is drawn by the framework's own look-and-feel.

    The thumb of an image slider stays under the mouse pointer: its centre
    travels from half a thumb width inside the slider's left edge to half a
    thumb width inside its right edge, and the slider's layout (the thumb
    indent given to the framework) makes the pointer map onto the value over
    exactly that distance. A 224-pixel slider with a 40-pixel thumb has 184
    pixels of travel, the thumb's centre from x 20 to 204. The thumb
    properties are read when the slider is laid out, so set them before its
    bounds.

    The object must outlive every slider that uses it. Message thread. */
class KnobImageLookAndFeel : public juce::LookAndFeel_V4
{
public:
    /** The eight pictures, decoded once and shared through the framework's
        image cache. An invalid image makes its sliders fall back to the
        framework's drawing. */
    struct Images
    {
        juce::Image blueBig, blueSmall, purpleSmall, purpleBig, whiteSmall, blueThumb, purpleThumb, legacyWhite;

        /** The embedded pictures, decoded in the order purple large, purple
            small, blue large, blue small, white small, legacy white, blue
            thumb, purple thumb. */
        static Images fromEmbeddedResources();
    };

    /** Loads the embedded typefaces and pictures. */
    KnobImageLookAndFeel();

    /** Uses the given pictures instead of the embedded ones. */
    explicit KnobImageLookAndFeel (Images images);

    ~KnobImageLookAndFeel() override;

    /** The picture decoded from bytes through the framework's image cache;
        invalid when the bytes are not a picture. */
    static juce::Image loadImage (const void* data, int numBytes);

    /** The embedded face for the font (selectEmbeddedTypeface), or Montserrat
        medium when there is none. This framework asks only the default
        look-and-feel (TavUI::ScopedDefaultLookAndFeel) for typefaces. */
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;

    /** A LinearHorizontal slider with a usable thumb picture: the picture
        scaled to "linear_thumb_w" x "linear_thumb_h" (defaults: the picture's
        size), vertically centred, its left edge at
        areaX + p x max (0, areaWidth - thumbWidth) (toward zero), where p is the
        proportion of the slider's value and the area is the slider's area
        (without a text box). Nothing else is drawn. Every other slider goes to
        juce::LookAndFeel_V4, with non-finite positions read as the start of
        the travel. */
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;

    /** A knob whose "knob_type" names a picture exactly (case matters): the
        picture fitted into the slider's whole bounds, centred, keeping its
        aspect, turned about its own centre to
        rotaryStartAngle + proportion x (rotaryEndAngle - rotaryStartAngle).
        Its pointer is drawn at 12 o'clock, so an angle of 0 draws it as stored.
        Every other knob, and one too small to show the picture, goes to
        juce::LookAndFeel_V4. A non-finite proportion reads as 0, non-finite
        angles as 0 and 0.

        A knob painted twice in a row at one angle, size and display scale
        keeps its turned picture (in its properties, in physical pixels of the
        scale) and is copied from it from then on; a knob that moves is turned
        directly. */
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

    /** For an image slider half the thumb width (toward zero), so that the
        slider's value follows the pointer over the thumb centre's travel; 0
        when the slider is too narrow to leave at least one pixel of travel
        that way (the thumb then stays at the left edge). Otherwise the
        framework's own indent. */
    int getSliderThumbRadius (juce::Slider&) override;

    /** The picture a knob_type names, or null for an unknown name. */
    const juce::Image* getKnobImage (const juce::String& knobType) const noexcept;

    /** The picture a linear_thumb_image names, or null for an unknown name. */
    const juce::Image* getThumbImage (const juce::String& thumbImage) const noexcept;

private:
    struct ThumbPlacement
    {
        const juce::Image* image = nullptr;
        float width = 0.0f, height = 0.0f;
    };

    /** The picture and size of an image slider's thumb; no image when the
        slider is not drawn from a picture. */
    ThumbPlacement getThumbPlacement (juce::Slider&) const;

    /** The indent of an image slider's layout for the given thumb. */
    static int thumbIndentFor (const juce::Slider&, const ThumbPlacement&) noexcept;

    Images images;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KnobImageLookAndFeel)
};
