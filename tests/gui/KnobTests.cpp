// The knob and slider look-and-feel: knob pictures turned to the value, thumb
// pictures moved under the pointer, and the framework's drawing for
// everything else.

#include "GuiTestSupport.h"

#include "BinaryData.h"

#include "ui/ControlProperties.h"
#include "ui/Fonts.h"
#include "ui/KnobImageLookAndFeel.h"

#include <cmath>
#include <limits>
#include <vector>

namespace
{
namespace Props = TavUI::ControlProperties;
constexpr float pi = juce::MathConstants<float>::pi;

/** A slider drawn by the look-and-feel, unset again before either goes. */
struct TestSlider
{
    // The style, look-and-feel and range are in place before setSize, so the layout it triggers
    // already sees them. With a range of 0 to 1 a slider's value is also its proportion along the
    // travel, and without a text box the whole component is left to the drawing.
    TestSlider (juce::LookAndFeel& lnf, juce::Slider::SliderStyle style, int width, int height)
    {
        slider.setSliderStyle (style);
        slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        slider.setLookAndFeel (&lnf);
        slider.setRange (0.0, 1.0);
        slider.setSize (width, height);
    }

    // The tests declare the look-and-feel before the slider, so the slider is destroyed first and
    // this call still has a live object to let go of.
    ~TestSlider() { slider.setLookAndFeel (nullptr); }

    juce::Slider slider;
};

// Expects a horizontal slider. The thumb is fixed at 40 x 46 and the slider takes the thumb's
// height, so only the width sets how far the thumb can travel.
void makeImageSlider (juce::Slider& slider, const char* thumb, int width)
{
    slider.getProperties().set (Props::linearThumbImage, thumb);
    slider.getProperties().set (Props::linearThumbWidth, 40);
    slider.getProperties().set (Props::linearThumbHeight, 46);
    slider.setSize (width, 46);
    // Changing a property causes no layout, and setSize skips the resized callback when the size
    // stays the same, as with a 224 x 46 slider made 224 wide again. Without this call the track
    // would keep the limits worked out before the thumb was known.
    slider.resized(); // the thumb properties came after the first layout
}

/** The smallest rectangle holding every pixel with an alpha above the limit. */
juce::Rectangle<int> opaqueBounds (const juce::Image& image, float minAlpha = 0.0f)
{
    // The start values lie outside the image on the far side, so the first hit replaces all four.
    // If nothing is hit, right stays at -1, below left, and the result is an empty rectangle.
    int left = image.getWidth(), right = -1, top = image.getHeight(), bottom = -1;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (guitest::pixelAt (image, x, y).getFloatAlpha() > minAlpha)
            {
                left = juce::jmin (left, x);
                right = juce::jmax (right, x);
                top = juce::jmin (top, y);
                bottom = juce::jmax (bottom, y);
            }
    // The limits are the last pixels hit, hence the + 1: columns 20 to 79 give x 20, width 60 and
    // getRight() 80.
    return right < left ? juce::Rectangle<int>() : juce::Rectangle<int> (left, top, right - left + 1, bottom - top + 1);
}

/** The centre of the near-white, opaque pixels: the pointer of a coloured
    knob picture, the grip line of a thumb picture. */
juce::Point<float> centreOfWhite (const juce::Image& image)
{
    double sx = 0, sy = 0;
    int n = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto c = guitest::pixelAt (image, x, y);
            // Brightness alone would let vivid colours through, since a pure blue has full
            // brightness too; the saturation limit keeps only white and light grey. The alpha
            // limit drops shadows and soft edges.
            if (c.getFloatAlpha() > 0.9f && c.getBrightness() > 0.85f && c.getSaturation() < 0.1f)
            {
                // Pixel centres are summed, not corners, so a line filling columns 19 and 20
                // averages to 20.0 and compares directly with slider coordinates.
                sx += x + 0.5;
                sy += y + 0.5;
                ++n;
            }
        }
    // With no hits the division is avoided and the point lies far outside the image, so a
    // comparison with an expected x fails.
    return n == 0 ? juce::Point<float> (-1000.0f, -1000.0f) : juce::Point<float> ((float) (sx / n), (float) (sy / n));
}

/** Angle of a point about a centre, clockwise from 12 o'clock, 0..2pi. */
float clockAngle (juce::Point<float> centre, juce::Point<float> p)
{
    // The arguments are x first and y flipped, because screen y grows downwards: straight up gives
    // 0 and right of the centre gives pi/2. A point to the left comes out as -pi/2 and is lifted
    // to 1.5 pi.
    auto angle = std::atan2 (p.x - centre.x, centre.y - p.y);
    return angle < 0.0f ? angle + 2.0f * pi : angle;
}

float angleDifference (float a, float b)
{
    auto d = std::fmod (std::abs (a - b), 2.0f * pi);
    return juce::jmin (d, 2.0f * pi - d);
}

// Exact comparison of every pixel, alpha included; a result of 0 means the two drawings are
// identical.
int differingPixels (const juce::Image& a, const juce::Image& b)
{
    // Images of different size give one more than the pixel count of the first, so the result
    // cannot be 0 even if that image is empty.
    if (a.getBounds() != b.getBounds())
        return a.getWidth() * a.getHeight() + 1;
    int count = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y).getARGB() != b.getPixelAt (x, y).getARGB())
                ++count;
    return count;
}

/** The slider drawn by the framework's own look-and-feel at the same size. */
juce::Image frameworkDrawing (juce::Slider& slider, const juce::String& name)
{
    juce::LookAndFeel_V4 framework;
    auto* previous = &slider.getLookAndFeel();
    // Switching the look-and-feel also lays the slider out again, so the track limits come from
    // the framework's own thumb size and not only the painting. The slider's value and properties
    // stay as they are.
    slider.setLookAndFeel (&framework);
    auto image = guitest::snapshot (slider, name);
    // Has to happen before the return, as the local look-and-feel is destroyed there while the
    // slider lives on.
    slider.setLookAndFeel (previous);
    return image;
}

/** One rotary draw straight into an image of the slider's size. */
juce::Image drawKnob (KnobImageLookAndFeel& lnf, juce::Slider& slider, float proportion, float start, float end)
{
    // An image needs at least one pixel each way. The draw call below still gets the slider's true
    // size, which may be 0.
    juce::Image image (juce::Image::ARGB, juce::jmax (1, slider.getWidth()), juce::jmax (1, slider.getHeight()), true);
    juce::Graphics g (image);
    lnf.drawRotarySlider (g, 0, 0, slider.getWidth(), slider.getHeight(), proportion, start, end, slider);
    return image;
}
} // namespace

TEST (KnobLookAndFeel, KnobPictureIsFittedCentredIntoTheWholeSlider)
{
    KnobImageLookAndFeel lnf;
    TestSlider knob (lnf, juce::Slider::RotaryHorizontalVerticalDrag, 100, 60);
    knob.slider.getProperties().set (Props::knobType, "knobBlueBig");
    knob.slider.setValue (0.3);

    const auto image = guitest::snapshot (knob.slider, "100x60");
    const auto drawn = opaqueBounds (image);
    // The largest square in 100 x 60 has a side of 60 and starts at (100 - 60) / 2 = 20, so
    // nothing may be drawn left of 20 or right of 80.
    EXPECT_GE (drawn.getX(), 20);
    EXPECT_LE (drawn.getRight(), 80);
    // The body of the 416-pixel picture, drawn 60 across: nearly the whole square.
    const auto body = opaqueBounds (image, 0.9f);
    EXPECT_LE (body.getX(), 22);
    EXPECT_GE (body.getRight(), 78);
    EXPECT_LE (body.getY(), 2);
    EXPECT_GE (body.getBottom(), 58);
}

TEST (KnobLookAndFeel, PointerOfTheArtFollowsTheRotaryAngles)
{
    KnobImageLookAndFeel lnf;
    TestSlider knob (lnf, juce::Slider::RotaryHorizontalVerticalDrag, 160, 160);
    const juce::Point<float> centre (80.0f, 80.0f);

    struct Case
    {
        const char* knobType;
        float proportion, start, end;
    };
    // The expected angle is start + proportion * (end - start): 0.25 on the sweep from 1.2 pi to
    // 2.8 pi gives 1.6 pi. The last two cases use another sweep, which a drawing with fixed angles
    // would fail.
    const Case cases[] = {
        { "knobPurpleSmall", 0.0f, 1.2f * pi, 2.8f * pi }, { "knobPurpleSmall", 1.0f, 1.2f * pi, 2.8f * pi },
        { "knobPurpleSmall", 0.5f, 1.2f * pi, 2.8f * pi }, { "knobBlueSmall", 0.25f, 1.2f * pi, 2.8f * pi },
        { "knobBlueBig", 0.0f, 0.5f * pi, 1.5f * pi },     { "knobBlueBig", 1.0f, 0.5f * pi, 1.5f * pi },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.knobType) + " at " + juce::String (c.proportion));
        knob.slider.getProperties().set (Props::knobType, c.knobType);
        const auto image = drawKnob (lnf, knob.slider, c.proportion, c.start, c.end);
        guitest::writePng (image, juce::String (c.knobType) + "-" + juce::String (c.proportion) + "-"
                                      + juce::String (c.start, 2));
        const auto pointer = centreOfWhite (image);
        // Close to the centre a small error in position is a large error in angle. From 30 pixels
        // out, the 0.03 radians allowed below are about 0.9 of a pixel.
        ASSERT_GT (pointer.getDistanceFrom (centre), 30.0f) << "no pointer found off the centre";
        EXPECT_LT (angleDifference (clockAngle (centre, pointer), c.start + c.proportion * (c.end - c.start)), 0.03f);
    }

    // The default sweep of the framework's sliders is the sweep of the art.
    const auto params = knob.slider.getRotaryParameters();
    EXPECT_FLOAT_EQ (params.startAngleRadians, 1.2f * pi);
    EXPECT_FLOAT_EQ (params.endAngleRadians, 2.8f * pi);
}

TEST (KnobLookAndFeel, AnAngleOfZeroDrawsThePictureAsStored)
{
    KnobImageLookAndFeel lnf;
    TestSlider knob (lnf, juce::Slider::RotaryHorizontalVerticalDrag, 160, 160);
    knob.slider.getProperties().set (Props::knobType, "knobWhiteSmall");
    // Proportion 0 on a sweep from 0 gives an angle of 0, and the slider is 160 pixels square like
    // the picture. Neither turning nor scaling may then alter a pixel; a picture of another size
    // would already fail on its bounds.
    const auto drawn = drawKnob (lnf, knob.slider, 0.0f, 0.0f, pi);
    const auto stored = *lnf.getKnobImage ("knobWhiteSmall");
    EXPECT_EQ (differingPixels (drawn, stored.convertedToFormat (juce::Image::ARGB)), 0);
}

TEST (KnobLookAndFeel, KnobsWithoutAKnownPictureGetTheFrameworkDrawing)
{
    KnobImageLookAndFeel lnf;
    TestSlider knob (lnf, juce::Slider::RotaryHorizontalVerticalDrag, 80, 80);
    knob.slider.setValue (0.4);
    knob.slider.getProperties().set (Props::knobType, "knobPurpleSmall");
    const auto pictured = guitest::snapshot (knob.slider, "picture");

    // Names must match exactly: a different case, a trailing space or an empty string is as
    // unknown as a name with no picture.
    for (const auto* type : { "KnobPurpleSmall", "knobpurplesmall", "knobPurpleSmall ", "", "black", "legacyBlack" })
    {
        SCOPED_TRACE (juce::String ("'") + type + "'");
        knob.slider.getProperties().set (Props::knobType, type);
        const auto image = guitest::snapshot (knob.slider, juce::String ("type-") + type);
        EXPECT_EQ (differingPixels (image, frameworkDrawing (knob.slider, "framework")), 0);
        // Makes sure the match with the framework is not one where both drawings show the knob
        // picture.
        EXPECT_GT (differingPixels (image, pictured), 100);
    }

    // A property that is not set at all is a separate case from the empty name in the loop.
    knob.slider.getProperties().remove (Props::knobType);
    EXPECT_EQ (differingPixels (guitest::snapshot (knob.slider, "absent"), frameworkDrawing (knob.slider, "framework")), 0);
}

TEST (KnobLookAndFeel, ImageSliderThumbStaysUnderThePointer)
{
    // The window's drive slider: 224 x 46 with a 40 x 46 thumb.
    KnobImageLookAndFeel lnf;
    TestSlider slider (lnf, juce::Slider::LinearHorizontal, 224, 46);
    makeImageSlider (slider.slider, "sliderBlue", 224);

    for (const auto value : { 0.0, 0.5, 1.0, 0.25 })
    {
        SCOPED_TRACE (value);
        slider.slider.setValue (value);
        const auto image = guitest::snapshot (slider.slider, "value-" + juce::String (value));
        // The thumb's left edge travels 184 pixels, from 0; full height.
        const auto thumb = opaqueBounds (image);
        // The travel is 224 - 40 = 184, so the four values give the whole numbers 0, 92, 184 and
        // 46 and the cast loses nothing.
        const auto expectedLeft = (int) (value * 184.0);
        EXPECT_NEAR (thumb.getX(), expectedLeft, 2);
        EXPECT_NEAR (thumb.getRight(), expectedLeft + 40, 2);
        EXPECT_NEAR (centreOfWhite (image).x, (float) expectedLeft + 20.0f, 0.75f);
        // The picture's own shadow leaves its top and bottom rows clear.
        EXPECT_LE (thumb.getY(), 3);
        EXPECT_GE (thumb.getBottom(), 43);
    }

    // Pressing anywhere on the track puts the thumb's centre under the pointer.
    for (const auto x : { 20.0f, 33.0f, 112.0f, 150.5f, 204.0f })
    {
        SCOPED_TRACE (x);
        // At 0.9 the grip sits near 185.6, more than 18 pixels from each tested x, so a press that
        // moved nothing would be noticed.
        slider.slider.setValue (0.9);
        slider.slider.mouseDown (guitest::mouseEventFor (slider.slider, { x, 23.0f }, juce::ModifierKeys::leftButtonModifier));
        slider.slider.mouseUp (guitest::mouseEventFor (slider.slider, { x, 23.0f }));
        const auto image = guitest::snapshot (slider.slider, "pressed-at-" + juce::String (x));
        EXPECT_NEAR (centreOfWhite (image).x, x, 1.0f);
    }

    // Beyond the travel the thumb stops at its ends.
    slider.slider.mouseDown (guitest::mouseEventFor (slider.slider, { 3.0f, 23.0f }, juce::ModifierKeys::leftButtonModifier));
    // x 3 lies before the first centre position, 20, and x 221 in the drag lies after the last,
    // 204, so the values are held at the ends of the range.
    EXPECT_DOUBLE_EQ (slider.slider.getValue(), 0.0);
    slider.slider.mouseDrag (guitest::mouseEventFor (slider.slider, { 221.0f, 23.0f }, juce::ModifierKeys::leftButtonModifier, 1, { 3.0f, 23.0f }));
    EXPECT_DOUBLE_EQ (slider.slider.getValue(), 1.0);
    slider.slider.mouseUp (guitest::mouseEventFor (slider.slider, { 221.0f, 23.0f }));

    // A slider of another width: the thumb over width - 40 from x 0.
    makeImageSlider (slider.slider, "sliderPurple", 200);
    slider.slider.setValue (0.5);
    // The travel is now 200 - 40 = 160, and half of it puts the left edge at 80.
    EXPECT_NEAR (opaqueBounds (guitest::snapshot (slider.slider, "width-200")).getX(), 80, 2);
}

TEST (KnobLookAndFeel, ThumbTravelMatchesTheDriveTrackOfTheBackground)
{
    // The window's background carries the track under each drive slider, with
    // a tick at both ends of the travel; the thumb's grip must cover them at
    // the minimum and the maximum.
    const auto background = juce::ImageCache::getFromMemory (BinaryData::ML_BG_png, BinaryData::ML_BG_pngSize);
    // The picture is twice the window's size, and the coordinates doubled below depend on that; at
    // another width they would point at the wrong pixels.
    ASSERT_EQ (background.getWidth(), 1792);
    const juce::Rectangle<int> lowDrive (144, 392, 224, 46);

    // The end ticks in the row just above the groove, at twice the window size.
    std::vector<int> bright;
    // Picture row 2 * (392 + 13) = 810, scanned from x 288 up to but not including 736. The hits
    // are collected in ascending order, which the clustering relies on.
    const auto row = 2 * (lowDrive.getY() + 13);
    for (int x = 2 * lowDrive.getX(); x < 2 * lowDrive.getRight(); ++x)
        if (background.getPixelAt (x, row).getBrightness() > 0.35f)
            bright.push_back (x);
    // Stops the test here when no ticks are found, since the average in clusterCentre would
    // otherwise divide by zero.
    ASSERT_GE (bright.size(), 4u);
    // Walks inwards from one end of the hits and stops at the first gap wider than 2 pixels, so
    // only the outermost tick is averaged. The centre is then halved to window size and made
    // relative to the slider: hits at 327, 328 and 329 average 328.5, which becomes 164.25 and
    // then 20.25.
    auto clusterCentre = [&bright, &lowDrive] (bool first)
    {
        std::vector<int> cluster;
        for (size_t i = 0; i < bright.size(); ++i)
        {
            const auto x = bright[first ? i : bright.size() - 1 - i];
            if (! cluster.empty() && std::abs (x - cluster.back()) > 2)
                break;
            cluster.push_back (x);
        }
        double sum = 0;
        for (auto x : cluster)
            sum += x + 0.5;
        return (float) (sum / (double) cluster.size()) * 0.5f - (float) lowDrive.getX();
    };
    const auto firstTick = clusterCentre (true), lastTick = clusterCentre (false);
    EXPECT_NEAR (firstTick, 20.0f, 1.0f);
    EXPECT_NEAR (lastTick, 204.0f, 1.0f);

    KnobImageLookAndFeel lnf;
    TestSlider slider (lnf, juce::Slider::LinearHorizontal, 224, 46);
    makeImageSlider (slider.slider, "sliderPurple", 224);
    // Three copies of the track stacked 46 pixels apart, one for each value, with the thumb laid
    // over each later. No expectation reads this image; it is written out to be looked at.
    juce::Image face (juce::Image::ARGB, 224, 3 * 46, true);
    {
        juce::Graphics g (face);
        for (int i = 0; i < 3; ++i)
            g.drawImage (background, 0, i * 46, 224, 46, 2 * lowDrive.getX(), 2 * lowDrive.getY(), 448, 92);
    }
    for (const auto value : { 0.0, 0.5, 1.0 })
    {
        SCOPED_TRACE (value);
        slider.slider.setValue (value);
        const auto thumb = guitest::snapshot (slider.slider, "thumb");
        const auto grip = centreOfWhite (thumb).x;
        EXPECT_NEAR (grip, value == 0.0 ? firstTick : value == 1.0 ? lastTick : (firstTick + lastTick) * 0.5f, 1.0f);

        juce::Graphics g (face);
        // Values 0, 0.5 and 1 select rows 0, 1 and 2, at y 0, 46 and 92.
        g.drawImageAt (thumb, 0, (int) (value * 2.0) * 46);
    }
    guitest::writePng (face, "over-the-background");
}

TEST (KnobLookAndFeel, SlidersThatCannotShowAThumbPictureFallBack)
{
    KnobImageLookAndFeel lnf;

    // Vertical: the framework's drawing, the thumb properties notwithstanding.
    {
        TestSlider slider (lnf, juce::Slider::LinearVertical, 46, 200);
        slider.slider.getProperties().set (Props::linearThumbImage, "sliderBlue");
        slider.slider.getProperties().set (Props::linearThumbWidth, 40);
        slider.slider.setValue (0.3);
        slider.slider.resized();
        EXPECT_EQ (differingPixels (guitest::snapshot (slider.slider, "vertical"), frameworkDrawing (slider.slider, "vertical-framework")), 0);
    }

    // Unknown names and unusable sizes.
    struct Case
    {
        const char* thumb;
        // Held as a var because the cases mix whole numbers, text and doubles, as a property may.
        juce::var width;
    };
    // The first two names match no picture. The widths that follow are zero, negative, text that
    // converts to 0, not finite, or, at 1.0e12, far beyond what an int can hold.
    const Case cases[] = {
        { "SliderBlue", 40 }, { "", 40 }, { "sliderBlue", 0 }, { "sliderBlue", -5 }, { "sliderBlue", "abc" },
        { "sliderBlue", std::numeric_limits<double>::quiet_NaN() }, { "sliderBlue", std::numeric_limits<double>::infinity() },
        { "sliderBlue", 1.0e12 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.thumb) + " " + c.width.toString());
        TestSlider slider (lnf, juce::Slider::LinearHorizontal, 224, 46);
        slider.slider.getProperties().set (Props::linearThumbImage, c.thumb);
        slider.slider.getProperties().set (Props::linearThumbWidth, c.width);
        slider.slider.setValue (0.6);
        slider.slider.resized();
        // Covers the layout as well as the painting: if the look-and-feel still reserved room for
        // a picture thumb, the framework's thumb would sit at a different x for 0.6.
        EXPECT_EQ (differingPixels (guitest::snapshot (slider.slider, "fallback"), frameworkDrawing (slider.slider, "fallback-framework")), 0);
    }
}

TEST (KnobLookAndFeel, NarrowSlidersKeepTheThumbAtTheLeftEdge)
{
    KnobImageLookAndFeel lnf;
    // At 40 the travel is exactly 0; at 30 and 1, width - 40 is negative and has to be treated as
    // no travel.
    for (const auto width : { 30, 40, 1 })
    {
        TestSlider slider (lnf, juce::Slider::LinearHorizontal, width, 46);
        makeImageSlider (slider.slider, "sliderPurple", width);
        // Half a thumb reserved at both ends takes 40 pixels, which none of these sliders has to
        // spare, so no room is reserved.
        EXPECT_EQ (lnf.getSliderThumbRadius (slider.slider), 0);
        for (const auto value : { 0.0, 0.5, 1.0 })
        {
            SCOPED_TRACE (juce::String (width) + " px at " + juce::String (value));
            slider.slider.setValue (value);
            // Wider than the slider, so the 40-pixel thumb fits in full and its grip can be
            // measured at 20 whatever the value.
            juce::Image image (juce::Image::ARGB, 60, 46, true);
            juce::Graphics g (image);
            slider.slider.paint (g); // unclipped: the whole thumb shows
            EXPECT_LE (opaqueBounds (image).getX(), 2);
            EXPECT_NEAR (centreOfWhite (image).x, 20.0f, 0.75f);
        }

        // Pressing it never makes the value a non-number.
        slider.slider.mouseDown (guitest::mouseEventFor (slider.slider, { 0.0f, 23.0f }, juce::ModifierKeys::leftButtonModifier));
        slider.slider.mouseUp (guitest::mouseEventFor (slider.slider, { 0.0f, 23.0f }));
        // Only finiteness is checked; where there is no travel, a press position does not stand
        // for one particular value.
        EXPECT_TRUE (std::isfinite (slider.slider.getValue()));
    }
}

TEST (KnobLookAndFeel, DegenerateSizesMissingPicturesAndNonFiniteValuesDoNotBreakDrawing)
{
    // Pictures that are missing or do not decode.
    const char garbage[] = "not a picture at all";
    // Starts from the full set and damages two entries, one with bytes that do not decode and one
    // with a null image, before the look-and-feel is built from it.
    auto images = KnobImageLookAndFeel::Images::fromEmbeddedResources();
    images.blueBig = KnobImageLookAndFeel::loadImage (garbage, (int) sizeof (garbage));
    images.purpleThumb = {};
    EXPECT_FALSE (images.blueBig.isValid());
    EXPECT_FALSE (KnobImageLookAndFeel::loadImage (nullptr, 10).isValid());
    KnobImageLookAndFeel lnf (images);

    {
        TestSlider knob (lnf, juce::Slider::RotaryHorizontalVerticalDrag, 80, 80);
        knob.slider.getProperties().set (Props::knobType, "knobBlueBig");
        knob.slider.setValue (0.7);
        // The name is a known one here; it is the invalid picture behind it that has to lead to
        // the framework's drawing.
        EXPECT_EQ (differingPixels (guitest::snapshot (knob.slider, "undecodable"), frameworkDrawing (knob.slider, "framework")), 0);

        TestSlider slider (lnf, juce::Slider::LinearHorizontal, 224, 46);
        makeImageSlider (slider.slider, "sliderPurple", 224);
        EXPECT_EQ (differingPixels (guitest::snapshot (slider.slider, "missing-thumb"), frameworkDrawing (slider.slider, "framework-thumb")), 0);
    }

    // 0 x 0 and 1 x 1 knobs and sliders, non-finite values and angles.
    KnobImageLookAndFeel embedded;
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    for (const auto size : { 0, 1 })
    {
        SCOPED_TRACE (size);
        TestSlider knob (embedded, juce::Slider::RotaryHorizontalVerticalDrag, size, size);
        knob.slider.getProperties().set (Props::knobType, "knobPurpleBig");
        // These draws have no expectation on their result: the test passes if each call returns.
        // The second call makes the angle itself non-finite through its start and end.
        for (const auto proportion : { 0.0f, 1.0f, nan, inf })
        {
            drawKnob (embedded, knob.slider, proportion, 1.2f * pi, 2.8f * pi);
            drawKnob (embedded, knob.slider, 0.5f, nan, inf);
        }

        TestSlider slider (embedded, juce::Slider::LinearHorizontal, size, size);
        makeImageSlider (slider.slider, "sliderBlue", size);
        // makeImageSlider forces a height of 46, so the degenerate size has to be set again.
        slider.slider.setSize (size, size);
        juce::Image image (juce::Image::ARGB, 4, 4, true);
        juce::Graphics g (image);
        slider.slider.paint (g);
        // Called directly so that the position and both limits are NaN, whatever the slider's own
        // layout supplies.
        embedded.drawLinearSlider (g, 0, 0, size, size, nan, nan, nan, juce::Slider::LinearHorizontal, slider.slider);
    }

    // The framework keeps a NaN value as it is; the knob and the thumb then
    // read it as the start of the range.
    TestSlider knob (embedded, juce::Slider::RotaryHorizontalVerticalDrag, 80, 80);
    knob.slider.getProperties().set (Props::knobType, "knobPurpleSmall");
    TestSlider slider (embedded, juce::Slider::LinearHorizontal, 224, 46);
    makeImageSlider (slider.slider, "sliderBlue", 224);
    // Both sliders still have their initial value, 0, the start of the range. These pictures must
    // be taken before the NaN is set, as they are what it is compared with.
    const auto knobAtStart = guitest::snapshot (knob.slider, "knob-at-start");
    const auto sliderAtStart = guitest::snapshot (slider.slider, "slider-at-start");
    knob.slider.setValue ((double) nan);
    slider.slider.setValue ((double) nan);
    // If the slider turned NaN into 0 by itself, the comparisons below would pass without the
    // look-and-feel having met a NaN.
    ASSERT_TRUE (std::isnan (knob.slider.getValue()));
    EXPECT_EQ (differingPixels (guitest::snapshot (knob.slider, "knob-nan"), knobAtStart), 0);
    EXPECT_EQ (differingPixels (guitest::snapshot (slider.slider, "slider-nan"), sliderAtStart), 0);
    knob.slider.setValue ((double) inf);
    // Unlike NaN, infinity compares as greater than the maximum, so the range limits it to 1.
    EXPECT_DOUBLE_EQ (knob.slider.getValue(), 1.0);

    // The framework's own drawing gets them as the start too.
    knob.slider.getProperties().set (Props::knobType, "");
    TestSlider vertical (embedded, juce::Slider::LinearVertical, 46, 200);
    for (auto* fallback : { &knob.slider, &vertical.slider })
    {
        // Needed for a true start picture, as the knob was left at 1.0 by the infinity above.
        fallback->setValue (0.0);
        const auto atStart = guitest::snapshot (*fallback, "framework-at-start");
        fallback->setValue ((double) nan);
        EXPECT_EQ (differingPixels (guitest::snapshot (*fallback, "framework-nan"), atStart), 0);
    }
}

TEST (KnobLookAndFeel, PicturesAreSharedThroughTheImageCacheAndFontsAreEmbedded)
{
    KnobImageLookAndFeel first, second;
    for (const auto* type : { "knobPurpleBig", "knobPurpleSmall", "knobBlueBig", "knobBlueSmall", "knobWhiteSmall", "legacyWhite" })
    {
        SCOPED_TRACE (type);
        ASSERT_NE (first.getKnobImage (type), nullptr);
        EXPECT_TRUE (first.getKnobImage (type)->isValid());
        // Compares the pointers to the pixel data, not the pixels: two separately decoded copies
        // would look the same but fail here.
        EXPECT_EQ (first.getKnobImage (type)->getPixelData(), second.getKnobImage (type)->getPixelData());
    }
    EXPECT_EQ (first.getKnobImage ("knobBlueBig")->getWidth(), 416);
    EXPECT_EQ (first.getKnobImage ("knobBlueSmall")->getWidth(), 160);
    EXPECT_EQ (first.getKnobImage ("legacyWhite")->getWidth(), 128);
    // Twice the 40 x 46 at which the tests above draw the thumb.
    EXPECT_EQ (first.getThumbImage ("sliderBlue")->getBounds(), juce::Rectangle<int> (0, 0, 80, 92));
    EXPECT_EQ (first.getThumbImage ("sliderPurple")->getPixelData(), second.getThumbImage ("sliderPurple")->getPixelData());
    EXPECT_EQ (first.getKnobImage ("black"), nullptr);

    EXPECT_EQ (first.getTypefaceForFont (juce::Font ("Jost", 12.0f, juce::Font::plain)).get(), getJostBlackTypeface().get());
    // A font created with only a height carries the default typeface name, and that name is
    // answered with the embedded Montserrat. Comparing pointers shows it is the same typeface
    // object, not just one with the same name.
    EXPECT_EQ (first.getTypefaceForFont (juce::Font (12.0f)).get(), getMontserratMediumTypeface().get());
}
