// The interactive knob: value text and typed values, the drag rates, the
// value readout and the inline editor.

#include "GuiTestSupport.h"

#include "ui/ControlProperties.h"
#include "ui/Fonts.h"
#include "ui/InteractiveSlider.h"
#include "ui/KnobImageLookAndFeel.h"

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace
{
namespace Props = TavUI::ControlProperties;
// Marks a table row whose text must be refused. It is NaN, which equals nothing, itself included,
// so the check has to use std::isnan and not a comparison. notANumber has the same value but
// serves as an input.
const double unchanged = std::numeric_limits<double>::quiet_NaN();
const double notANumber = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();

// The display settings of one table row; the defaults mean two decimals, no percent scaling and no
// suffix.
struct Format
{
    bool integer = false, percent = false;
    const char* suffix = "";
};

// Sets the range, both display properties and the suffix on every call, so one knob can run
// through a whole table without a setting from the previous row staying behind. No interval is
// given, so the slider does not snap values to steps.
void applyFormat (InteractiveSlider& knob, double minimum, double maximum, const Format& format)
{
    knob.setRange (minimum, maximum);
    knob.getProperties().set (Props::integerDisplay, format.integer);
    knob.getProperties().set (Props::percentDisplay, format.percent);
    knob.setTextValueSuffix (format.suffix);
}

/** A knob as the window sets one up, with its look-and-feel. */
struct Knob
{
    // The range of 0 to 1 and the starting value of 0 are what the drag tests count from; a test
    // that needs another range calls applyFormat() afterwards.
    explicit Knob (const char* type = "knobPurpleSmall", int size = 80)
    {
        knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        knob.getProperties().set (Props::knobType, type);
        knob.setColour (juce::Slider::textBoxTextColourId, juce::Colour (0xffe6e7e8));
        knob.setLookAndFeel (&lnf);
        knob.setRange (0.0, 1.0);
        knob.setSize (size, size);
    }

    // JUCE expects a look-and-feel to be detached from its components before it is destroyed.
    ~Knob() { knob.setLookAndFeel (nullptr); }

    // Declared before the knob so that it is destroyed after it.
    KnobImageLookAndFeel lnf;
    InteractiveSlider knob;
};

/** How many pixels of the knob's centre band carry the readout's light text. */
int readoutPixels (const juce::Image& image)
{
    // The band is 16 rows high, so in an 80-pixel knob it covers rows 32 to 47. Light pixels of
    // the knob picture itself are counted too, so the result means something only next to the
    // count of a picture without the readout.
    int count = 0;
    for (int y = image.getHeight() / 2 - 8; y < image.getHeight() / 2 + 8; ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto c = guitest::pixelAt (image, x, y);
            // The default text colour e6e7e8 has a brightness of about 0.91 and a saturation below
            // 0.01, so it passes; saturated knob colours and dark edge pixels do not.
            if (c.getBrightness() > 0.8f && c.getSaturation() < 0.15f)
                ++count;
        }
    return count;
}

/** Bounds of the readout's light text pixels in the knob's middle band. */
juce::Rectangle<int> lightTextBounds (const juce::Image& image)
{
    // Looks at the middle half of the height and the middle three quarters of the width, which
    // keeps the outer part of the knob out of the result: for 208 pixels that is rows 52 to 155
    // and columns 26 to 181. If no pixel passes, the bounds are empty.
    juce::RectangleList<int> pixels;
    for (int y = image.getHeight() / 4; y < image.getHeight() * 3 / 4; ++y)
        for (int x = image.getWidth() / 8; x < image.getWidth() * 7 / 8; ++x)
        {
            const auto c = guitest::pixelAt (image, x, y);
            if (c.getBrightness() > 0.8f && c.getSaturation() < 0.15f)
                pixels.addWithoutMerging ({ x, y, 1, 1 });
        }
    return pixels.getBounds();
}

// The press point defaults to the position itself, so the event counts as not moved. The tests use
// it for releases as well, since JUCE hands mouseUp the button that was let go.
juce::MouseEvent press (juce::Component& c, juce::Point<float> p, juce::ModifierKeys mods = {})
{
    return guitest::mouseEventFor (c, p, mods.withFlags (juce::ModifierKeys::leftButtonModifier));
}

// Carries the original press point along, so the handler sees the distance from there; the button
// flag is added to whatever keyboard modifiers the caller passes.
juce::MouseEvent dragTo (juce::Component& c, juce::Point<float> p, juce::Point<float> from, juce::ModifierKeys mods = {})
{
    return guitest::mouseEventFor (c, p, mods.withFlags (juce::ModifierKeys::leftButtonModifier), 1, from);
}
} // namespace

//==============================================================================
TEST (InteractiveSlider, ValueText)
{
    struct Case
    {
        double minimum, maximum;
        Format format;
        double value;
        // Null means that the exact text is left open and just its form is checked.
        const char* expected;
    };
    // Without the integer flag the text has two decimals, and a value that rounds to zero loses
    // its minus: -0.004999 gives "0.00" but -0.006 gives "-0.01". Percent multiplies by 100 when
    // the range lies within 0 to 1, with a small tolerance above 1, as the row with 1.000000001
    // shows. Integer text rounds halves to even after that scaling, so 0.125 becomes 12.5 and then
    // "12%". Infinities and NaN read as zero.
    const Case cases[] = {
        { 0, 10, {}, 1.5, "1.50" },
        { 0, 10, {}, 0.29, "0.29" },
        { -1, 1, {}, -0.001, "0.00" },
        { -1, 1, {}, -0.004999, "0.00" },
        { -1, 1, {}, -0.006, "-0.01" },
        { -1, 1, { false, false, " dB" }, -0.001, "0.00 dB" },
        { 0, 1, { false, true, "%" }, 0.5, "50.00%" },
        { 0, 1, { true, true, "%" }, 0.5, "50%" },
        { 0, 1, { true, true, "%" }, 0.75, "75%" },
        { 0, 1, { true, true, "%" }, 0.125, "12%" },  // halves to even
        { 0, 1, { true, true, "%" }, 0.135, "14%" },
        { 0, 100, { true, true, "%" }, 42, "42%" },   // beyond 0..1: no scaling
        { -1, 1, { true, true, "" }, 0.7, "1" },      // below 0: no scaling either
        { 0, 1.000000001, { true, true, "" }, 0.5, "50" },
        { 20, 20000, { true, false, " Hz" }, 12.5, "12 Hz" },
        { 20, 20000, { true, false, " Hz" }, 13.5, "14 Hz" },
        { -10, 10, { true, false, "" }, -0.4, "0" },  // no "-0"
        { -10, 10, { true, false, "" }, -2.5, "-2" },
        { 0, 10, {}, notANumber, "0.00" },
        { 0, 10, { true, false, "" }, inf, "0" },
        { 0, 10, { true, false, "" }, -inf, "0" },
        { 0, 1, { true, true, "%" }, notANumber, "0%" },
        { 0, 10, { true, false, "" }, 1.0e300, nullptr },
    };
    InteractiveSlider knob;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.value) + " on " + juce::String (c.minimum) + ".." + juce::String (c.maximum));
        applyFormat (knob, c.minimum, c.maximum, c.format);
        // The value goes straight to the formatter and is not set on the knob, so it is not
        // clamped: 12.5 on a range starting at 20 still reads "12 Hz".
        const auto text = knob.getTextFromValue (c.value);
        // 1.0e300 does not fit any integer type, so the row with no expected text asks for a
        // leading digit and no "inf".
        if (c.expected != nullptr)
            EXPECT_EQ (text, juce::String (c.expected));
        else
            EXPECT_TRUE (juce::CharacterFunctions::isDigit (text[0]) && ! text.containsIgnoreCase ("inf")) << text;
    }
}

TEST (InteractiveSlider, TypedValues)
{
    // Ten thousand nines are far above the largest double, about 1.8e308, so this text has to be
    // refused. longFraction is just as long but has an ordinary value, which shows that length
    // alone is no reason for refusal.
    const std::string longDigits (10000, '9');
    const auto longFraction = "1." + std::string (9998, '2');
    // This is 1e-401, which underflows to zero in a double. The next one is 1e-311, which a double
    // can hold only as a subnormal number. Both are refused instead of being taken as zero.
    const auto tinyNumber = "0." + std::string (400, '0') + "1";
    const auto subnormal = "0." + std::string (310, '0') + "1";

    struct Case
    {
        double minimum, maximum;
        Format format;
        std::string typed;
        double expected; // unchanged (NaN): the value before
    };
    // Text is read with one decimal separator, point or comma, and an optional suffix in any case.
    // Decimals past the second are cut towards zero, so 12.349 gives 12.34 and -0.999 gives -0.99.
    // Integer knobs round halves to even instead: 2.5 gives 2 and 3.5 gives 4. On percent knobs
    // this happens in percent, so "51.5" rounds to 52 and returns 0.52, while "50.5" without the
    // integer flag returns 0.5. What is left is clamped to the range: "12" on 0..10 gives 10.
    const Case cases[] = {
        { 0, 10, {}, "1,5", 1.5 },
        { 0, 10, {}, "1.5,0", unchanged },
        { 0, 10, {}, "1.2.3", unchanged },
        { 0, 10, {}, "-3", 0 },
        { 0, 10, {}, "12", 10 },
        { 0, 100, {}, "12.349", 12.34 },
        { 0, 100, {}, "-0.999", 0 },
        { -10, 10, {}, "-0.999", -0.99 },
        { 0, 10, { false, false, " dB" }, "7 dB", 7 },
        { 0, 10, { false, false, " dB" }, "  7 dB  ", 7 },
        { 0, 10, { false, false, " dB" }, "7 DB", 7 },
        { 0, 10, { false, false, " dB" }, "7", 7 },
        { 0, 10, { false, false, " dB" }, "7 dB dB", unchanged },
        { 0, 1, { false, true, "%" }, "50%", 0.5 },
        { 0, 1, { false, true, "%" }, "50", 0.5 },
        { 0, 1, { false, true, "%" }, "50.5", 0.5 },
        { 0, 1, { false, true, "%" }, "50 %", 0.5 },
        { 0, 1, { false, true, "%" }, "29", 0.29 },
        { 0, 1, { true, true, "%" }, "50.5", 0.5 },
        { 0, 1, { true, true, "%" }, "51.5", 0.52 },
        { 0, 1, { true, true, "%" }, "50%%", 0.5 },   // the suffix, then a trailing "%"
        { 0, 1, { true, true, "%" }, "50%%%", unchanged },
        { 0, 10, { true, false, "" }, "2.5", 2 },
        { 0, 10, { true, false, "" }, "3.5", 4 },
        { 0, 0.5, {}, "0.29", 0.29 },   // not 0.28: 0.29 x 100 is 28.999... in binary
        { 0, 10, {}, "1.15", 1.15 },
        { 0, 10, {}, "+4", 4 },
        { 0, 10, {}, ".5", 0.5 },
        { 0, 10, {}, "5.", 5 },
        { 0, 10, {}, "5,", 5 },
        { -10, 10, {}, "-0", 0 },
        { 0, 10, {}, "", unchanged },
        { 0, 10, {}, "   ", unchanged },
        { 0, 10, {}, "+", unchanged },
        { 0, 10, {}, "-", unchanged },
        { 0, 10, {}, ".", unchanged },
        { 0, 10, {}, ",", unchanged },
        { 0, 10, {}, "-.", unchanged },
        { 0, 10, {}, "+-1", unchanged },
        { 0, 10, {}, "1-", unchanged },
        { 0, 10, {}, "1e3", unchanged },
        { 0, 10, {}, "1,5,", unchanged },
        { 0, 10, {}, "0x10", unchanged },
        { 0, 10, {}, "unchanged", unchanged },
        { 0, 10, {}, "inf", unchanged },
        { 0, 10, {}, "-inf", unchanged },
        { 0, 10, {}, "1 000", unchanged },
        { 0, 10, {}, "\xd9\xa1\xd9\xa2", unchanged },       // Arabic-Indic one and two
        { 0, 10, {}, "\xef\xbc\x93", unchanged },           // fullwidth three
        { 0, 10, {}, "\xe2\x88\x92" "3", unchanged },       // minus sign, not a hyphen
        { 0, 10, {}, "\t3\n", 3 },
        { 0, 10, {}, "3\xc2\xa0", unchanged },        // a no-break space is not white space
        { 0, 10, {}, longDigits, unchanged },
        { 0, 10, {}, longFraction, 1.22 },
        { 0, 10, {}, tinyNumber, unchanged },
        { 0, 10, {}, subnormal, unchanged },
    };

    InteractiveSlider knob;
    for (const auto& c : cases)
    {
        SCOPED_TRACE ("'" + c.typed.substr (0, 40) + "' on " + std::to_string (c.minimum) + ".." + std::to_string (c.maximum));
        applyFormat (knob, c.minimum, c.maximum, c.format);
        // Starts at 37 percent of the range, for example 3.7 on 0..10, a value that no row
        // expects. A refused text can then be told from one that was read as zero or as an end of
        // the range.
        knob.setValue (c.minimum + (c.maximum - c.minimum) * 0.37, juce::dontSendNotification);
        const auto before = knob.getValue();
        // Decoding with the explicit length turns the byte sequences in the table into real
        // characters. The call returns the parsed value and does not set it, so the knob stays at
        // its starting value.
        const auto result = knob.getValueFromText (juce::String::fromUTF8 (c.typed.data(), (int) c.typed.size()));
        if (std::isnan (c.expected))
            EXPECT_EQ (result, before);
        else
            EXPECT_DOUBLE_EQ (result, c.expected);
    }
}

namespace
{
/** LC_NUMERIC switched to German (decimal comma) for the scope, made in a
    temporary folder with localedef when the system has no such locale. */
class ScopedGermanNumbers
{
public:
    ScopedGermanNumbers()
    {
        // A null locale argument only asks for the current one. The returned text belongs to the C
        // library and a later setlocale may overwrite it, hence the copy.
        const auto* current = std::setlocale (LC_NUMERIC, nullptr);
        previous = current != nullptr ? current : "C";
        // Copied for the same reason: setenv below may invalidate the pointer that getenv
        // returned.
        if (const auto* path = std::getenv ("LOCPATH"))
            previousLocPath = path;

        // An installed locale is enough; in that case no folder is made and LOCPATH stays as it
        // was.
        if (tryGerman())
            return;

        folder = juce::File::createTempFile ("locales");
        folder.createDirectory();
        juce::ChildProcess localedef;
        // The output folder must carry the very name that tryGerman() asks for, because the C
        // library looks for it by that name under LOCPATH.
        const auto output = folder.getChildFile ("de_DE.UTF-8").getFullPathName();
        if (localedef.start (juce::StringArray { "localedef", "-i", "de_DE", "-f", "UTF-8", output }))
        {
            // Reading the output to its end keeps the child from blocking on a full pipe. Its exit
            // status is not looked at: whether the locale is usable is decided by tryGerman()
            // below.
            localedef.readAllProcessOutput();
            localedef.waitForProcessToFinish (60000);
        }
        // Must be set before the next setlocale call, which is when the C library searches the
        // path. If the locale still cannot be loaded, the variable is put back at once and
        // isActive() stays false.
        setenv ("LOCPATH", folder.getFullPathName().toRawUTF8(), 1);
        if (! tryGerman())
            restoreLocPath();
    }

    ~ScopedGermanNumbers()
    {
        // The old locale comes back before the folder that holds the German one is deleted. An
        // empty File means that no folder was made.
        std::setlocale (LC_NUMERIC, previous.c_str());
        restoreLocPath();
        if (folder != juce::File())
            folder.deleteRecursively();
    }

    bool isActive() const noexcept { return active; }

private:
    bool tryGerman()
    {
        // The name alone is not enough: the decimal point must really be a comma, or the test
        // would prove nothing.
        active = std::setlocale (LC_NUMERIC, "de_DE.UTF-8") != nullptr && *std::localeconv()->decimal_point == ',';
        return active;
    }

    void restoreLocPath()
    {
        // An empty saved path means there was none to go back to, so the variable is removed and
        // not set to an empty string.
        if (previousLocPath.empty())
            unsetenv ("LOCPATH");
        else
            setenv ("LOCPATH", previousLocPath.c_str(), 1);
    }

    std::string previous, previousLocPath;
    juce::File folder;
    bool active = false;
};
} // namespace

TEST (InteractiveSlider, DecimalNumbersReadTheSameInEveryLocale)
{
    struct Case
    {
        const char* text;
        bool ok;
        double value;
    };
    const Case cases[] = {
        { "1.5", true, 1.5 }, { "1,5", true, 1.5 }, { " -2.25 ", true, -2.25 }, { "+0,125", true, 0.125 },
        { "1234567.890", true, 1234567.89 }, { "0", true, 0.0 }, { "1.5,0", false, 0 }, { "1,5,", false, 0 },
        { "1e3", false, 0 }, { "", false, 0 }, { "-", false, 0 }, { "inf", false, 0 },
    };
    // Runs once under the locale the test starts with and once under the German one, with the same
    // expected results.
    auto check = [&cases]
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.text);
            // A refused text must leave the output argument alone, so it starts at a number that
            // no row contains.
            double value = -99.0;
            EXPECT_EQ (InteractiveSlider::parseDecimalNumber (c.text, value), c.ok);
            EXPECT_DOUBLE_EQ (value, c.ok ? c.value : -99.0);
        }
        InteractiveSlider knob;
        // Covers the other direction too: the displayed text keeps its point where the C library
        // would print a comma.
        applyFormat (knob, 0, 10, {});
        EXPECT_EQ (knob.getTextFromValue (2.5), "2.50");
        EXPECT_DOUBLE_EQ (knob.getValueFromText ("2.75"), 2.75);
    };

    check();

    // Lives to the end of the test, so the second check runs under the German locale and the old
    // one comes back afterwards.
    const ScopedGermanNumbers german;
    if (! german.isActive())
        GTEST_SKIP() << "no German locale here and none could be made with localedef";

    // The C library itself now stops at the point...
    EXPECT_DOUBLE_EQ (std::strtod ("1.5", nullptr), 1.0);
    // ...and the knob does not.
    check();
}

//==============================================================================
TEST (InteractiveSlider, DragRatesWithAndWithoutShift)
{
    struct Case
    {
        juce::Point<float> to;
        bool shift;
        double expected;
    };
    // Movement to the right and upwards adds up, and 500 pixels cover the whole range, so 250 /
    // 500 gives 0.5 and so does 125 + 125. With Shift the range takes 4000 pixels: 250 / 4000 is
    // 0.0625.
    const Case cases[] = {
        { { 40.0f, -210.0f }, false, 0.5 },      // 250 px up
        { { 290.0f, 40.0f }, false, 0.5 },       // 250 px right
        { { 165.0f, -85.0f }, false, 0.5 },      // 125 right and 125 up
        { { 40.0f, -210.0f }, true, 0.0625 },    // an eighth of the plain rate
        { { 290.0f, 40.0f }, true, 0.0625 },
        { { 40.0f, 90.0f }, false, 0.0 },        // down from 0 stays at 0
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.to.toString() + (c.shift ? " with Shift" : ""));
        // A new knob for each row starts at 0, so the expected value is just the movement divided
        // by the rate.
        Knob k;
        auto& knob = k.knob;
        const auto mods = c.shift ? juce::ModifierKeys (juce::ModifierKeys::shiftModifier) : juce::ModifierKeys();
        const juce::Point<float> start (40.0f, 40.0f);
        knob.mouseDown (press (knob, start, mods));
        // The sensitivity is the number of pixels for the full range, and the press already sets
        // it from the Shift key.
        EXPECT_EQ (knob.getMouseDragSensitivity(), c.shift ? 4000 : 500);
        knob.mouseDrag (dragTo (knob, c.to, start, mods));
        EXPECT_NEAR (knob.getValue(), juce::jmin (1.0, c.expected), 1.0e-6);
        knob.mouseUp (dragTo (knob, c.to, start, mods));
    }
}

TEST (InteractiveSlider, ShiftDuringADragChangesTheRateWithoutAJump)
{
    // Through a real peer: the framework builds the events and their modifiers.
    Knob k ("knobPurpleSmall", 80);
    juce::Component window;
    // The knob's centre is at (140, 440), which leaves 440 pixels of window above it. The longest
    // drag goes 730 pixels up and leaves the window, but the knob keeps receiving it because the
    // press was on it.
    window.setSize (400, 600);
    window.addAndMakeVisible (k.knob);
    k.knob.setTopLeftPosition (100, 400);
    guitest::DesktopWindow desktop (window);

    const auto shift = juce::ModifierKeys (juce::ModifierKeys::shiftModifier | juce::ModifierKeys::leftButtonModifier);
    const auto plain = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    auto at = [] (float dy) { return juce::Point<float> (140.0f, 440.0f - dy); }; // dy pixels up from the press

    desktop.mouseMove (at (0));
    desktop.mouseDown (at (0));
    desktop.mouseDrag (at (100), plain);
    // 100 pixels at the plain rate are 100 / 500 = 0.2.
    EXPECT_NEAR (k.knob.getValue(), 0.2, 1.0e-6);

    // Shift pressed with no movement: the value stays.
    desktop.mouseDrag (at (100), shift);
    EXPECT_NEAR (k.knob.getValue(), 0.2, 1.0e-6);
    desktop.mouseDrag (at (140), shift);
    // Only the 40 pixels since Shift went down count at the fine rate: 40 / 4000 is 0.01. Applying
    // that rate to all 140 pixels since the press would make the value jump back.
    EXPECT_NEAR (k.knob.getValue(), 0.2 + 40.0 / 4000.0, 1.0e-6);

    // Released again: on at the plain rate from there.
    desktop.mouseDrag (at (140), plain);
    EXPECT_NEAR (k.knob.getValue(), 0.21, 1.0e-6);
    desktop.mouseDrag (at (190), plain);
    // 50 pixels at the plain rate add 0.1 to 0.21.
    EXPECT_NEAR (k.knob.getValue(), 0.31, 1.0e-6);

    // Shift and movement in one event: the movement since the last event counts at the fine rate.
    desktop.mouseDrag (at (230), shift);
    // From 0.31, the 40 pixels add 0.01. At the plain rate they would have added 0.08.
    EXPECT_NEAR (k.knob.getValue(), 0.32, 1.0e-6);

    // Beyond the end and back: the value turns back at once.
    desktop.mouseDrag (at (230), plain);
    // 500 pixels add a full range to 0.32, which is clamped to 1.
    desktop.mouseDrag (at (730), plain);
    EXPECT_DOUBLE_EQ (k.knob.getValue(), 1.0);
    desktop.mouseDrag (at (730), shift);
    desktop.mouseDrag (at (690), shift);
    // 40 pixels back at the fine rate give 0.99. If the overshoot of 0.32 were remembered, the
    // value would still stick at 1 here.
    EXPECT_NEAR (k.knob.getValue(), 1.0 - 40.0 / 4000.0, 1.0e-6);
    desktop.mouseUp (at (690));

    // A new press (away from the last one: no double-click) starts from the
    // value it finds.
    desktop.mouseMove ({ 170.0f, 440.0f });
    // The event clock puts this press just 130 ms after the first one, so it is the 30 pixels
    // between them that keep it from being a double-click.
    desktop.mouseDown ({ 170.0f, 440.0f }, shift);
    desktop.mouseDrag ({ 170.0f, 480.0f }, shift);
    // The press finds 0.99, and 40 pixels down with Shift take off another 0.01.
    EXPECT_NEAR (k.knob.getValue(), 1.0 - 80.0 / 4000.0, 1.0e-6);
    desktop.mouseUp ({ 170.0f, 480.0f });
    EXPECT_FALSE (k.knob.isEditing());
}

//==============================================================================
TEST (InteractiveSlider, ReadoutShowsOnPressHoldsAndFades)
{
    // Nothing in this test pumps the message loop, so the knob's real timer cannot fire. The test
    // moves the clock and calls timerCallback() itself, which makes each alpha exact.
    tavrin::ui::ScopedManualClock clock;
    Knob k;
    auto& knob = k.knob;
    knob.setValue (0.42);
    const auto untouched = guitest::snapshot (knob, "untouched");
    EXPECT_EQ (knob.getReadoutAlpha(), 0.0f);

    // Host changes never show it.
    knob.setValue (0.55, juce::sendNotificationSync);
    // Goes back to the starting value so that the picture can be compared with the untouched one.
    knob.setValue (0.42, juce::sendNotificationSync);
    EXPECT_EQ (knob.getReadoutAlpha(), 0.0f);
    EXPECT_FALSE (knob.isTimerRunning());
    EXPECT_EQ (readoutPixels (guitest::snapshot (knob, "host-change")), readoutPixels (untouched));

    knob.mouseDown (press (knob, { 40, 40 }));
    EXPECT_EQ (knob.getReadoutAlpha(), 1.0f);
    // No timer runs while the button is down, so the readout stays up for as long as the press
    // lasts.
    EXPECT_FALSE (knob.isTimerRunning());
    const auto pressed = guitest::snapshot (knob, "pressed");
    EXPECT_GT (readoutPixels (pressed), readoutPixels (untouched) + 20);

    knob.mouseUp (press (knob, { 40, 40 }));
    EXPECT_TRUE (knob.isTimerRunning());
    // The release starts a single long wait; short intervals begin with the fade.
    EXPECT_EQ (knob.getTimerInterval(), 2500);
    EXPECT_EQ (knob.getReadoutAlpha(), 1.0f);

    // The hold ends: the fade starts, the alpha does not move yet.
    clock.advance (2500);
    knob.timerCallback();
    EXPECT_TRUE (knob.isReadoutFading());
    EXPECT_EQ (knob.getTimerInterval(), 33);
    EXPECT_EQ (knob.getReadoutAlpha(), 1.0f);

    struct Step
    {
        juce::uint32 advance;
        float alpha;
    };
    // The times add up: the fade is linear over 500 ms, so the steps stand at 33, 250, 450 and 499
    // ms, and the last one leaves 1 - 499 / 500 = 0.002. The timer must still be running there.
    for (const auto step : { Step { 33, 1.0f - 33.0f / 500.0f }, Step { 217, 0.5f }, Step { 200, 0.1f }, Step { 49, 0.002f } })
    {
        clock.advance (step.advance);
        knob.timerCallback();
        EXPECT_NEAR (knob.getReadoutAlpha(), step.alpha, 1.0e-5f);
        EXPECT_TRUE (knob.isTimerRunning());
    }
    guitest::snapshot (knob, "fading");

    // The 500th millisecond ends the fade and stops the timer.
    clock.advance (1);
    knob.timerCallback();
    EXPECT_EQ (knob.getReadoutAlpha(), 0.0f);
    EXPECT_FALSE (knob.isTimerRunning());
    EXPECT_EQ (readoutPixels (guitest::snapshot (knob, "faded")), readoutPixels (untouched));

    // A press during the fade shows it fully again and stops the fade.
    knob.mouseDown (press (knob, { 40, 40 }));
    knob.mouseUp (press (knob, { 40, 40 }));
    clock.advance (2500);
    knob.timerCallback();
    // The fade is 100 ms in, so the press below has to bring a partly faded readout back to full.
    clock.advance (100);
    knob.timerCallback();
    knob.mouseDown (press (knob, { 40, 40 }));
    EXPECT_EQ (knob.getReadoutAlpha(), 1.0f);
    EXPECT_FALSE (knob.isReadoutFading());
    EXPECT_FALSE (knob.isTimerRunning());
    knob.mouseUp (press (knob, { 40, 40 }));
}

TEST (InteractiveSlider, ReadoutFontAndColour)
{
    struct Case
    {
        const char* type;
        // A function and not a typeface, so the face is fetched when the row runs. The check
        // compares pointers, so each call must hand out the same typeface object.
        juce::Typeface::Ptr (*face)();
    };
    // Three type names select Montserrat and the others here, the empty one included, get Jost.
    // The match is case-sensitive: "white" and "White" differ.
    const Case cases[] = {
        { "knobPurpleSmall", getJostBlackTypeface }, { "knobBlueBig", getJostBlackTypeface },
        { "", getJostBlackTypeface },                { "legacyWhite", getMontserratMediumTypeface },
        { "black", getMontserratMediumTypeface },    { "white", getMontserratMediumTypeface },
        { "White", getJostBlackTypeface },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.type);
        Knob k (c.type);
        k.knob.setReadoutFontHeight (40.0f);
        const auto font = k.knob.getReadoutFont();
        EXPECT_EQ (font.getTypefacePtr().get(), c.face().get());
        EXPECT_FLOAT_EQ (font.getHeight(), 40.0f);
    }

    Knob k;
    // A height that is not a number falls back to 18, which is also the height of a knob that was
    // given none.
    k.knob.setReadoutFontHeight (std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ (k.knob.getReadoutFontHeight(), 18.0f);

    // How the window's knobs read (for the eye).
    struct Look
    {
        const char* type;
        int size;
        float height;
        juce::uint32 colour;
        double minimum, maximum;
        Format format;
        double value;
    };
    const Look looks[] = {
        { "legacyWhite", 64, 16.0f, 0xff2d2d2d, 0, 1, { true, true, "%" }, 0.5 },
        { "knobPurpleBig", 208, 40.0f, 0xffe6e7e8, 10, 240, { true, false, " Hz" }, 120 },
        { "knobPurpleSmall", 80, 18.0f, 0xffffffff, 0.5, 2, { false, false, "x" }, 1.25 },
    };
    // These pictures are for a person to look at; no pixel is checked. The snapshot is taken
    // between press and release, while the readout is fully shown, and the type in its name keeps
    // the files apart.
    for (const auto& look : looks)
    {
        Knob knob (look.type, look.size);
        knob.knob.setColour (juce::Slider::textBoxTextColourId, juce::Colour (look.colour));
        knob.knob.setReadoutFontHeight (look.height);
        applyFormat (knob.knob, look.minimum, look.maximum, look.format);
        knob.knob.setValue (look.value);
        const juce::Point<float> centre ((float) look.size * 0.5f, (float) look.size * 0.5f);
        knob.knob.mouseDown (press (knob.knob, centre));
        guitest::snapshot (knob.knob, juce::String (look.type) + "-readout");
        knob.knob.mouseUp (press (knob.knob, centre));
    }
}

TEST (InteractiveSlider, ReadoutOpacityIsTheColoursAlphaTimesTheReadoutAlpha)
{
    /** Draws no knob: only the readout is left in the picture. */
    struct NoKnob : juce::LookAndFeel_V4
    {
        void drawRotarySlider (juce::Graphics&, int, int, int, int, float, float, float, juce::Slider&) override {}
    };

    struct Case
    {
        juce::uint8 colourAlpha;
        bool halfFaded;
        float expected;
    };
    // The expected opacity is the product of both parts: 128 / 255 is about 0.502, and half faded
    // it is about 0.251, within the tolerance of 0.01 around 0.25.
    const Case cases[] = { { 255, false, 1.0f }, { 128, false, 0.5f }, { 255, true, 0.5f }, { 128, true, 0.25f }, { 0, false, 0.0f } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.colourAlpha) + (c.halfFaded ? " half faded" : ""));
        tavrin::ui::ScopedManualClock clock;
        NoKnob lnf;
        InteractiveSlider knob;
        knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        knob.setLookAndFeel (&lnf);
        knob.setSize (80, 80);
        knob.setReadoutFontHeight (40.0f);
        knob.setColour (juce::Slider::textBoxTextColourId, juce::Colours::white.withAlpha (c.colourAlpha));
        knob.mouseDown (press (knob, { 40, 40 }));
        knob.mouseUp (press (knob, { 40, 40 }));
        if (c.halfFaded)
        {
            // The first callback ends the hold and starts the fade, and the second one finds it
            // 250 of 500 ms in. One callback alone would leave the alpha at 1.
            clock.advance (2500);
            knob.timerCallback();
            clock.advance (250);
            knob.timerCallback();
        }

        const auto image = guitest::snapshot (knob, "readout");
        // Glyph edges are antialiased and weaker than the colour, so the strongest pixel is taken.
        // The 40-pixel font has strokes wide enough to cover some pixels fully.
        float strongest = 0.0f;
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 80; ++x)
                strongest = juce::jmax (strongest, guitest::pixelAt (image, x, y).getFloatAlpha());
        EXPECT_NEAR (strongest, c.expected, 0.01f);
        // The look-and-feel is declared before the knob and so outlives it, but it must still be
        // detached before it is destroyed.
        knob.setLookAndFeel (nullptr);
    }
}

TEST (InteractiveSlider, NonFiniteValuesDrawAndTypeSafely)
{
    Knob k;
    auto& knob = k.knob;
    // No result is checked in this loop. It takes each value through press, fine drag, painting,
    // release and formatting, and passes when all of them come through.
    for (const auto value : { notANumber, inf, -inf })
    {
        knob.setValue (value);
        knob.mouseDown (press (knob, { 40, 40 }));
        knob.mouseDrag (dragTo (knob, { 40, 20 }, { 40, 40 }, juce::ModifierKeys (juce::ModifierKeys::shiftModifier)));
        guitest::snapshot (knob, "non-finite");
        knob.mouseUp (press (knob, { 40, 20 }));
        (void) knob.getTextFromValue (knob.getValue());
    }
    knob.setValue (notANumber);
    // The words are not read as numbers. The knob hands back its current value, which is NaN here,
    // while a proper number is still accepted.
    EXPECT_TRUE (std::isnan (knob.getValueFromText ("nan"))) << "the current value, unchanged";
    EXPECT_TRUE (std::isnan (knob.getValueFromText ("inf")));
    EXPECT_DOUBLE_EQ (knob.getValueFromText ("0.5"), 0.5);
}

//==============================================================================
namespace
{
/** A knob and a text field beside it in a window with a real peer and the
    keyboard focus. */
struct EditWindow
{
    // The knob covers (10, 10) to (90, 90), so its centre is at (50, 50) in window coordinates;
    // the text field starts at x = 150. The tests click at fixed points that depend on this
    // layout. The desktop window is made last, when the content is complete, and takes the focus
    // because key events need it.
    EditWindow()
    {
        content.setSize (300, 120);
        content.addAndMakeVisible (k.knob);
        k.knob.setBounds (10, 10, 80, 80);
        applyFormat (k.knob, 0, 10, {});
        k.knob.setValue (3.0);
        content.addAndMakeVisible (other);
        other.setBounds (150, 10, 120, 30);
        desktop = std::make_unique<guitest::DesktopWindow> (content, juce::Point<int> (60, 60), true);
    }

    // The desktop window refers to the content and takes it off the display, so it has to go while
    // the content still exists.
    ~EditWindow() { desktop.reset(); }

    /** Double-clicks the knob; the label of the editor it opened. */
    InteractiveSlider::InlineEditLabel* openEditor()
    {
        // Goes through the peer, so the knob must really be hit. The result is null if no editor
        // opened, which is why the tests assert on it.
        desktop->doubleClick ({ 50.0f, 50.0f });
        guitest::dispatchPendingMessages();
        return k.knob.getInlineEditor();
    }

    void type (const juce::String& text)
    {
        // Walks whole characters, not bytes, and sends one key press for each. Messages are not
        // pumped here.
        for (auto p = text.getCharPointer(); ! p.isEmpty();)
        {
            const auto c = p.getAndAdvance();
            desktop->key (juce::KeyPress ((int) c, {}, c));
        }
    }

    bool key (int code)
    {
        const auto used = desktop->key (juce::KeyPress (code));
        // Return leaves part of its work to posted messages, and this pump completes it. Tests
        // that need the moment in between send the key through the desktop window directly.
        guitest::dispatchPendingMessages();
        return used;
    }

    Knob k;
    juce::Component content;
    juce::TextEditor other;
    std::unique_ptr<guitest::DesktopWindow> desktop;
};
} // namespace

TEST (InteractiveSlider, DoubleClickOpensTheInlineEditorOverTheKnob)
{
    EditWindow w;
    auto& knob = w.k.knob;
    auto* label = w.openEditor();
    ASSERT_NE (label, nullptr);
    EXPECT_TRUE (knob.isEditing());
    // The readout makes way for the editor, or both texts would be drawn on top of each other.
    EXPECT_EQ (knob.getReadoutAlpha(), 0.0f);
    EXPECT_EQ (label->getParentComponent(), &knob);

    // Height 18: a label of 20 centred in the 80-pixel knob.
    EXPECT_EQ (label->getBounds(), juce::Rectangle<int> (0, 30, 80, 20));
    EXPECT_EQ (label->getFont().getTypefacePtr().get(), getJostBlackTypeface().get());
    EXPECT_FLOAT_EQ (label->getFont().getHeight(), 18.0f);
    EXPECT_EQ (label->findColour (juce::Label::textColourId), juce::Colour (0xffe6e7e8));
    // The editor opens empty and not with the current value, so typing does not have to replace
    // anything.
    EXPECT_TRUE (label->getText().isEmpty());

    auto* editor = label->getInlineEditor();
    ASSERT_NE (editor, nullptr);
    EXPECT_TRUE (editor->hasKeyboardFocus (false));
    EXPECT_EQ (editor->getBounds(), label->getLocalBounds());
    EXPECT_EQ (editor->getBorder(), juce::BorderSize<int> (0));
    // The label is 2 pixels higher than the font, and an indent of 1 puts the text in its middle.
    EXPECT_EQ (editor->getTopIndent(), 1);
    EXPECT_EQ (editor->getLeftIndent(), 0);
    EXPECT_EQ (editor->getFont().getTypefacePtr().get(), getJostBlackTypeface().get());
    EXPECT_EQ (editor->findColour (juce::TextEditor::textColourId), juce::Colour (0xffe6e7e8));
    EXPECT_EQ (editor->findColour (juce::TextEditor::backgroundColourId), juce::Colours::transparentBlack);
    EXPECT_EQ (editor->findColour (juce::CaretComponent::caretColourId), juce::Colour (0xffe6e7e8));
    // The field must let the knob picture show through.
    EXPECT_FALSE (editor->isOpaque());
    EXPECT_TRUE (editor->isCaretVisible());

    w.type ("7.5");
    EXPECT_EQ (editor->getText(), "7.5");
    guitest::snapshot (w.content, "typing");

    // Big knob with its 40-pixel font: the typed text sits where the readout was.
    Knob big ("knobBlueBig", 208);
    big.knob.setReadoutFontHeight (40.0f);
    // Integer display makes the readout "123", the same characters that are typed below, so that
    // the two bounding boxes can be compared.
    applyFormat (big.knob, 0, 1000, { true, false, "" });
    big.knob.setValue (123);
    big.knob.mouseDown (press (big.knob, { 100, 100 }));
    big.knob.mouseUp (press (big.knob, { 100, 100 }));
    const auto readout = lightTextBounds (guitest::snapshot (big.knob, "big-knob-readout"));
    // This knob is not on the desktop, so its handler is called directly.
    big.knob.mouseDoubleClick (press (big.knob, { 100, 100 }));
    ASSERT_NE (big.knob.getInlineEditor(), nullptr);
    // The 40-pixel font gives a label height of 42, and (208 - 42) / 2 puts its top at 83.
    EXPECT_EQ (big.knob.getInlineEditor()->getBounds(), juce::Rectangle<int> (0, 83, 208, 42));
    auto* bigEditor = big.knob.getInlineEditor()->getInlineEditor();
    EXPECT_EQ (bigEditor->getTopIndent(), 1);
    bigEditor->setText ("123");
    // The caret has the colour of the text and would widen the measured bounds.
    bigEditor->setCaretVisible (false);
    const auto typed = lightTextBounds (guitest::snapshot (big.knob, "big-knob-editing"));
    EXPECT_NEAR (typed.getCentreY(), readout.getCentreY(), 2) << typed.toString() << " / " << readout.toString();
    EXPECT_NEAR (typed.getCentreX(), readout.getCentreX(), 2) << typed.toString() << " / " << readout.toString();
    EXPECT_NEAR (typed.getHeight(), readout.getHeight(), 1);
}

TEST (InteractiveSlider, ReturnCommitsTheTypedValueClamped)
{
    struct Case
    {
        const char* typed;
        double expected;
    };
    // Values outside 0..10 are clamped, and a comma works as a point. Text that cannot be read
    // leaves the 3.0 that EditWindow set.
    const Case cases[] = { { "7.5", 7.5 }, { "12", 10.0 }, { "-4", 0.0 }, { "2,25", 2.25 }, { "abc", 3.0 }, { "", 3.0 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        // With the clock standing still the readout cannot start to fade while the loop is being
        // pumped.
        tavrin::ui::ScopedManualClock clock;
        EditWindow w;
        auto& knob = w.k.knob;
        int changes = 0;
        // Attached after the window has set its own starting value, so that change is not counted.
        knob.onValueChange = [&changes] { ++changes; };
        // A safe pointer becomes null when the label is deleted, which a plain pointer could not
        // show.
        const juce::Component::SafePointer<juce::Label> label (w.openEditor());
        ASSERT_NE (label, nullptr);

        w.type (c.typed);
        EXPECT_TRUE (w.key (juce::KeyPress::returnKey));
        EXPECT_DOUBLE_EQ (knob.getValue(), c.expected);
        // One commit must notify once, and a text that was refused must not notify at all.
        EXPECT_EQ (changes, c.expected == 3.0 ? 0 : 1);
        EXPECT_FALSE (knob.isEditing());
        EXPECT_EQ (knob.getInlineEditor(), nullptr);
        EXPECT_EQ (label, nullptr);

        // The new value shows and then fades as after a drag.
        EXPECT_EQ (knob.getReadoutAlpha(), 1.0f);
        EXPECT_EQ (knob.getTimerInterval(), 2500);
    }
}

TEST (InteractiveSlider, TheConfirmedLabelIsDeletedOnTheNextTurnNotInItsOwnCallback)
{
    EditWindow w;
    auto& knob = w.k.knob;
    const juce::Component::SafePointer<InteractiveSlider::InlineEditLabel> label (w.openEditor());
    ASSERT_NE (label, nullptr);
    w.type ("6");

    // What Return runs, here at once.
    const auto confirm = label->getInlineEditor()->onConfirm;
    ASSERT_NE (confirm, nullptr);
    confirm();
    EXPECT_DOUBLE_EQ (knob.getValue(), 6.0);
    EXPECT_EQ (knob.getInlineEditor(), nullptr);
    // In real use the label's own editor is still on the call stack here, so deleting it now would
    // destroy an object whose code is running. It is hidden and taken out of the knob instead, and
    // the next turn of the loop deletes it.
    ASSERT_NE (label, nullptr);
    EXPECT_FALSE (label->isVisible());
    EXPECT_EQ (label->getParentComponent(), nullptr);
    EXPECT_EQ (label->getCurrentTextEditor(), nullptr);

    guitest::dispatchPendingMessages();
    EXPECT_EQ (label, nullptr);
}

TEST (InteractiveSlider, EscapeRightAfterReturnKeepsTheTypedValue)
{
    EditWindow w;
    ASSERT_NE (w.openEditor(), nullptr);
    w.type ("8");
    // Both keys go out without a pump between them, so Escape arrives while the work posted by
    // Return is still waiting. It must not put back the 3.0 from before the edit.
    w.desktop->key (juce::KeyPress (juce::KeyPress::returnKey));
    w.desktop->key (juce::KeyPress (juce::KeyPress::escapeKey));
    guitest::dispatchPendingMessages();
    EXPECT_DOUBLE_EQ (w.k.knob.getValue(), 8.0);
    EXPECT_EQ (w.k.knob.getInlineEditor(), nullptr);
}

TEST (InteractiveSlider, TextThatDoesNotParseKeepsAHostChangeAndStillCloses)
{
    EditWindow w;
    auto& knob = w.k.knob;
    ASSERT_NE (w.openEditor(), nullptr);
    knob.setValue (7.0, juce::sendNotificationSync); // the host, meanwhile
    w.type ("1.2.3");
    w.key (juce::KeyPress::returnKey);
    // A refused text keeps the value the knob has now, 7, and does not go back to the 3 from
    // before the edit as Escape does.
    EXPECT_DOUBLE_EQ (knob.getValue(), 7.0);
    EXPECT_EQ (knob.getInlineEditor(), nullptr);
}

TEST (InteractiveSlider, EscapeOrLeavingTheEditorRestoresTheValueFromBeforeIt)
{
    enum class Leave
    {
        escape,
        clickElsewhere,
        focusElsewhere,
        clickOnTheKnob
    };
    // All four ways out must end alike: the typed 9 is dropped, and the host's 6 gives way to the
    // 3 that the knob had when the editor opened.
    for (const auto leave : { Leave::escape, Leave::clickElsewhere, Leave::focusElsewhere, Leave::clickOnTheKnob })
    {
        SCOPED_TRACE ((int) leave);
        EditWindow w;
        auto& knob = w.k.knob;
        const juce::Component::SafePointer<juce::Label> label (w.openEditor());
        ASSERT_NE (label, nullptr);

        knob.setValue (6.0, juce::sendNotificationSync); // the host, meanwhile
        w.type ("9");

        switch (leave)
        {
            case Leave::escape: w.key (juce::KeyPress::escapeKey); break;
            case Leave::clickElsewhere: w.desktop->click ({ 200.0f, 25.0f }); break;
            case Leave::focusElsewhere: w.other.grabKeyboardFocus(); break;
            // This is (40, 5) inside the knob, above the label, which starts at y = 30, so the
            // click reaches the knob and not the editor.
            case Leave::clickOnTheKnob: w.desktop->click ({ 50.0f, 15.0f }); break;
        }
        // Taking the focus directly does not pump by itself, and the closed label is deleted on a
        // later turn.
        guitest::dispatchPendingMessages();

        EXPECT_DOUBLE_EQ (knob.getValue(), 3.0);
        EXPECT_FALSE (knob.isEditing());
        EXPECT_EQ (knob.getInlineEditor(), nullptr);
        EXPECT_EQ (label, nullptr);
        EXPECT_EQ (knob.getReadoutAlpha(), 1.0f);
    }
}

TEST (InteractiveSlider, ADoubleClickDuringAnEditDoesNothing)
{
    EditWindow w;
    auto& knob = w.k.knob;
    auto* label = w.openEditor();
    ASSERT_NE (label, nullptr);
    auto* editor = label->getInlineEditor();
    w.type ("4");

    // The handler is called directly first, because a real double-click on the field goes to the
    // field and may not reach the knob.
    knob.mouseDoubleClick (press (knob, { 40, 10 }));
    w.desktop->doubleClick ({ 50.0f, 50.0f }); // on the field itself
    guitest::dispatchPendingMessages();

    // The same objects and the same text show that the editor was neither closed and reopened nor
    // emptied.
    EXPECT_EQ (knob.getInlineEditor(), label);
    EXPECT_EQ (label->getInlineEditor(), editor);
    EXPECT_EQ (editor->getText(), "4");
    EXPECT_TRUE (knob.isEditing());
    w.key (juce::KeyPress::returnKey);
    EXPECT_DOUBLE_EQ (knob.getValue(), 4.0);
}

TEST (InteractiveSlider, CloseInlineEditorDeletesTheEditorAtOnceAndKeepsTheValue)
{
    EditWindow w;
    auto& knob = w.k.knob;
    int changes = 0;
    knob.onValueChange = [&changes] { ++changes; };
    const juce::Component::SafePointer<juce::Label> label (w.openEditor());
    ASSERT_NE (label, nullptr);
    knob.setValue (8.0, juce::sendNotificationSync);
    w.type ("2");

    knob.closeInlineEditor();
    // There is no pump before this check: unlike Return, this call deletes the label before it
    // returns.
    EXPECT_EQ (label, nullptr);
    // Neither the typed 2 nor the 3 from before the edit is applied. The one change counted below
    // is the host's own.
    EXPECT_DOUBLE_EQ (knob.getValue(), 8.0);
    EXPECT_EQ (changes, 1);
    EXPECT_FALSE (knob.isEditing());
    EXPECT_EQ (knob.getReadoutAlpha(), 1.0f);
    // The readout is back at full strength, but no timer runs, so it will not start to fade by
    // itself.
    EXPECT_FALSE (knob.isTimerRunning());

    // Without an open editor it changes nothing.
    knob.closeInlineEditor();
    EXPECT_EQ (knob.getReadoutAlpha(), 1.0f);
    EXPECT_EQ (knob.getNumChildComponents(), 0);
}

TEST (InteractiveSlider, DestroyedWhileAnimatingOrEditing)
{
    tavrin::ui::ScopedManualClock clock;

    // While the readout fades.
    {
        Knob k;
        k.knob.mouseDown (press (k.knob, { 40, 40 }));
        k.knob.mouseUp (press (k.knob, { 40, 40 }));
        // 100 ms past the hold, so a single callback puts the knob into its fade, and it is
        // destroyed with the timer running.
        clock.advance (2600);
        k.knob.timerCallback();
        EXPECT_TRUE (k.knob.isReadoutFading());
    }

    // With the editor open, on screen and off.
    juce::Component::SafePointer<juce::Label> label;
    {
        EditWindow w;
        label = w.openEditor();
        ASSERT_NE (label, nullptr);
        w.type ("5");
    }
    // The label must go together with the knob, without waiting for the message loop.
    EXPECT_EQ (label, nullptr);
    {
        auto k = std::make_unique<Knob>();
        k->knob.mouseDoubleClick (press (k->knob, { 40, 40 }));
        label = k->knob.getInlineEditor();
        ASSERT_NE (label, nullptr);
        k.reset();
        EXPECT_EQ (label, nullptr);
    }

    // After Return, with the label still waiting for its deletion.
    {
        EditWindow w;
        label = w.openEditor();
        ASSERT_NE (label, nullptr);
        w.type ("5");
        // Confirming takes the label out of the knob's children, so destroying the knob no longer
        // deletes it as a child. It has to go with the list of labels waiting for deletion.
        const auto confirm = w.k.knob.getInlineEditor()->getInlineEditor()->onConfirm;
        confirm();
        ASSERT_NE (label, nullptr);
    }
    EXPECT_EQ (label, nullptr);
    // A deletion message may still be queued, and it must not reach for the objects that are gone.
    guitest::dispatchPendingMessages();

    // Return pressed, the knob gone before the confirmation runs.
    {
        auto w = std::make_unique<EditWindow>();
        label = w->openEditor();
        ASSERT_NE (label, nullptr);
        w->type ("5");
        // Sent without a pump, so the posted confirmation is still in the queue when the window
        // and its knob are destroyed.
        w->desktop->key (juce::KeyPress (juce::KeyPress::returnKey));
        w.reset();
        EXPECT_EQ (label, nullptr);
        guitest::dispatchPendingMessages();
    }

    // A value listener that deletes the knob when the edit restores the value.
    {
        auto content = std::make_unique<juce::Component>();
        auto k = std::make_unique<Knob>();
        content->setSize (100, 100);
        content->addAndMakeVisible (k->knob);
        k->knob.setBounds (0, 0, 80, 80);
        k->knob.mouseDoubleClick (press (k->knob, { 40, 40 }));
        // The editor opened at 0, so restoring that value is a real change and calls the listener
        // below. If the value were still 0 there would be no notification.
        k->knob.setValue (0.7, juce::dontSendNotification);
        k->knob.onValueChange = [&k] { k.reset(); };
        // True discards the typed text, the path that restores the old value. The listener
        // destroys the knob in the middle of this call, so nothing after the notification may
        // touch it.
        k->knob.getInlineEditor()->hideEditor (true);
        EXPECT_EQ (k, nullptr);
        guitest::dispatchPendingMessages();
    }
}

TEST (TavUIDeferredInlineEditors, DeletesOnTheNextTurnAndClearsTheLabelCallbacks)
{
    auto editors = std::make_unique<TavUI::DeferredInlineEditors>();
    int calls = 0;
    auto label = std::make_unique<juce::Label>();
    label->onEditorHide = [&calls] { ++calls; };
    const juce::Component::SafePointer<juce::Label> first (label.get());
    editors->add (std::move (label));
    editors->add (std::make_unique<juce::Component>());
    // A null pointer is accepted and not counted: three calls, two waiting.
    editors->add (nullptr);
    EXPECT_EQ (editors->getNumWaiting(), 2);
    EXPECT_NE (first, nullptr);
    guitest::dispatchPendingMessages();
    EXPECT_EQ (first, nullptr);
    EXPECT_EQ (editors->getNumWaiting(), 0);
    // Deleting the label must not call back into the code that had opened it.
    EXPECT_EQ (calls, 0);

    // Pending ones go with the list.
    auto second = std::make_unique<juce::Label>();
    const juce::Component::SafePointer<juce::Label> pending (second.get());
    editors->add (std::move (second));
    // Destroying the list deletes what it holds at once. The pump at the end shows that a message
    // still queued for it does no harm.
    editors.reset();
    EXPECT_EQ (pending, nullptr);
    guitest::dispatchPendingMessages();
}
