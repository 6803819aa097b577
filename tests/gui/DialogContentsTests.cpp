// The dialog cards and the message label they show their texts in.

#include "DialogTestSupport.h"

#include "ui/Fonts.h"
#include "ui/ModalMessageLabel.h"

#include <cmath>

using tavrin::ui::ModalMessageLabel;

namespace
{
/** The component painted over a solid colour, written as a PNG. */
juce::Image snapshotOver (juce::Colour background, juce::Component& component, const juce::String& name)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, component.getWidth()), juce::jmax (1, component.getHeight()), true);
    {
        juce::Graphics g (image);
        g.fillAll (background);
        component.paintEntireComponent (g, true);
    }
    guitest::writePng (image, name);
    return image;
}

/** The first and last rows with a pixel that differs from the background,
    in columns [x0, x1); { -1, -1 } when there is none. */
std::pair<int, int> inkRows (const juce::Image& image, juce::Colour background, int x0, int x1)
{
    int first = -1, last = -1;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = x0; x < x1; ++x)
            if (image.getPixelAt (x, y) != background)
            {
                if (first < 0)
                    first = y;
                last = y;
                break;
            }
    return { first, last };
}

/** The first and last columns with ink; { -1, -1 } when there is none. */
std::pair<int, int> inkColumns (const juce::Image& image, juce::Colour background)
{
    int first = -1, last = -1;
    for (int x = 0; x < image.getWidth(); ++x)
        for (int y = 0; y < image.getHeight(); ++y)
            if (image.getPixelAt (x, y) != background)
            {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
    return { first, last };
}

bool anyInk (const juce::Image& image, juce::Colour background, juce::Rectangle<int> area)
{
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, y) != background)
                return true;
    return false;
}

struct MessageLabel : ModalMessageLabel
{
    MessageLabel (const juce::String& text, int width, int height)
    {
        setFont (makeButtonFont (16.0f));
        setColour (juce::Label::textColourId, juce::Colours::white);
        setText (text, juce::dontSendNotification);
        setSize (width, height);
    }
};

const juce::Colour card { 0xff202024 };

juce::String repeated (const juce::String& piece, int times)
{
    juce::String s;
    for (int i = 0; i < times; ++i)
        s << piece;
    return s;
}
} // namespace

TEST (ModalMessageLabel, ALongWordBreaksInsideTheWordWithEveryLineWithinTheTextWidth)
{
    const auto word = repeated ("Overwrite", 55).substring (0, 500);
    MessageLabel label ("Save as " + word + " now?", 452, 300);
    const auto textWidth = 452.0f - 14.0f;
    const auto& layout = label.getLayout();
    const auto font = label.getFont();

    const auto wordWidth = font.getStringWidthFloat (word);
    ASSERT_GT (wordWidth, 3.0f * textWidth);
    EXPECT_GE (layout.getNumLines(), (int) std::ceil (wordWidth / textWidth)) << "the word spreads over lines";
    EXPECT_LE (layout.getNumLines(), (int) std::ceil (wordWidth / textWidth) + 3);

    // The layout is drawn centred in the text width, so it fits when its
    // widest line does.
    EXPECT_LE (layout.getWidth(), textWidth + 0.5f);
    const auto widestCharacter = font.getStringWidthFloat ("W");
    for (int i = 0; i < layout.getNumLines(); ++i)
    {
        SCOPED_TRACE ("line " + std::to_string (i));
        const auto bounds = layout.getLine (i).getLineBoundsX();
        EXPECT_GE (bounds.getStart(), -0.5f);
        EXPECT_LE (bounds.getEnd(), layout.getWidth() + 0.5f);
        const auto isInsideTheWord = i > 0 && i < layout.getNumLines() - 2;
        if (isInsideTheWord)
        {
            EXPECT_GT (bounds.getLength(), textWidth - widestCharacter - 1.0f) << "filled, not broken early";
        }
    }
    EXPECT_EQ (label.getTextHeight (452), (int) std::ceil (layout.getHeight()) + 4) << "one layout for both";

    // Words that fit are left alone; the breaks go inside the long word only.
    const auto broken = tavrin::ui::breakWordsWiderThan ("Save as " + word + " now?", font, textWidth);
    EXPECT_TRUE (broken.startsWith ("Save as Overwrite"));
    EXPECT_TRUE (broken.endsWith (" now?"));
    EXPECT_EQ (broken.removeCharacters ("\n"), "Save as " + word + " now?");

    const auto image = snapshotOver (card, label, "long word");
    EXPECT_FALSE (anyInk (image, card, { 452 - 14, 0, 4, 300 })) << "the bar's strip stays free of text";
}

TEST (ModalMessageLabel, CentresTextThatFitsAndScrollsTextThatDoesNot)
{
    MessageLabel shortLabel ("We couldn't load this preset. Please try again.", 452, 68);
    EXPECT_FALSE (shortLabel.getScrollBar().isVisible());
    ASSERT_EQ (shortLabel.getLayout().getNumLines(), 1);
    auto image = snapshotOver (card, shortLabel, "one line");
    const auto columns = inkColumns (image, card);
    ASSERT_GE (columns.first, 0);
    EXPECT_NEAR ((columns.first + columns.second) * 0.5, 219.0, 3.0) << "centred across the text width";
    const auto rows = inkRows (image, card, 0, 438);
    ASSERT_GE (rows.first, 0);
    EXPECT_NEAR ((rows.first + rows.second) * 0.5, 34.0, 4.0) << "centred down";

    MessageLabel tall (repeated ("A message that needs many lines to say what it says. ", 30), 452, 248);
    const auto& bar = tall.getScrollBar();
    ASSERT_TRUE (bar.isVisible());
    EXPECT_EQ (bar.getBounds(), juce::Rectangle<int> (442, 0, 10, 248));
    EXPECT_DOUBLE_EQ (bar.getMaximumRangeLimit(), tall.getLayout().getHeight() + 4.0);
    EXPECT_EQ (tall.getScrollOffset(), 0.0);
    image = snapshotOver (card, tall, "scrolling");
    EXPECT_LE (inkRows (image, card, 0, 438).first, 4) << "scrolling text starts at the top";
    EXPECT_TRUE (anyInk (image, card, { 442, 0, 10, 248 })) << "the bar is drawn";

    // Exactly as tall as the label: no bar; one pixel more text: a bar.
    MessageLabel exact ("Two\nlines", 452, 10);
    exact.setSize (452, exact.getTextHeight (452));
    EXPECT_FALSE (exact.getScrollBar().isVisible());
    exact.setSize (452, exact.getTextHeight (452) - 1);
    EXPECT_TRUE (exact.getScrollBar().isVisible());
}

TEST (ModalMessageLabel, TheWheelScrollsWhileTheBarShowsAndANewTextGoesBackToTheTop)
{
    MessageLabel label (repeated ("A message that needs many lines to say what it says. ", 100), 452, 248);
    const auto maxOffset = label.getScrollBar().getMaximumRangeLimit() - 248.0;
    ASSERT_GT (maxOffset, 1000.0);

    struct Case
    {
        const char* name;
        float deltaY;
        bool smooth;
        double expectedOffset;
    };
    const Case cases[] = {
        { "one notch down", -1.0f, false, 140.0 },
        { "another notch", -1.0f, false, 280.0 },
        { "a smooth bit", -0.25f, true, 408.0 },
        { "back up", 1.0f, false, 268.0 },
        { "far past the top", 10.0f, false, 0.0 },
        { "far past the end", -100.0f, false, maxOffset },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::MouseWheelDetails wheel {};
        wheel.deltaY = c.deltaY;
        wheel.isSmooth = c.smooth;
        label.mouseWheelMove (guitest::mouseEventFor (label, { 100.0f, 100.0f }), wheel);
        EXPECT_NEAR (label.getScrollOffset(), c.expectedOffset, 1.0e-6);
    }
    auto image = snapshotOver (card, label, "scrolled to the end");
    EXPECT_GE (inkRows (image, card, 0, 438).second, 230) << "the last line shows at the bottom";

    label.setText ("Now a short one.", juce::dontSendNotification);
    EXPECT_EQ (label.getScrollOffset(), 0.0);
    EXPECT_FALSE (label.getScrollBar().isVisible());

    label.setText (repeated ("Long again, and again. ", 100), juce::dontSendNotification);
    EXPECT_TRUE (label.getScrollBar().isVisible());
    EXPECT_EQ (label.getScrollOffset(), 0.0) << "a new text starts at its top";

    // Without a bar the wheel does nothing here.
    MessageLabel shortLabel ("Short.", 452, 68);
    juce::MouseWheelDetails wheel {};
    wheel.deltaY = -1.0f;
    shortLabel.mouseWheelMove (guitest::mouseEventFor (shortLabel, { 10.0f, 10.0f }), wheel);
    EXPECT_EQ (shortLabel.getScrollOffset(), 0.0);
}

TEST (ModalMessageLabel, MessagesOfEverySize)
{
    struct Case
    {
        const char* name;
        juce::String text;
    };
    const Case cases[] = {
        { "empty", {} },
        { "one character", "A" },
        { "one word of 500 characters", repeated ("x", 500) },
        { "10 000 characters", repeated ("Lorem ipsum dolor sit amet, consectetur. ", 250).substring (0, 10000) },
        { "10 000 characters without a space", repeated ("abcdefghij", 1000) },
        { "only newlines", "\n\n\n\n" },
        { "characters the faces lack", juce::CharPointer_UTF8 ("\xe4\xb8\xad\xe6\x96\x87 \xe2\x9c\x93 \xf0\x9f\x8e\xb9 \xd8\xb9\xd8\xb1\xd8\xa8\xd9\x8a") },
        { "tabs and carriage returns", "a\tb\r\nc\rd" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        MessageLabel label (c.text, 452, 248);
        const auto height = label.getTextHeight (452);
        EXPECT_GE (height, 4);
        EXPECT_EQ (height, (int) std::ceil (label.getLayout().getHeight()) + 4);
        EXPECT_LE (label.getLayout().getWidth(), 438.5f);
        EXPECT_EQ (label.getScrollBar().isVisible(), height > 248);
        snapshotOver (card, label, c.name);

        // The narrowest label: one pixel of text width, each line one character.
        EXPECT_GE (label.getTextHeight (0), height);
    }
    EXPECT_EQ (MessageLabel ({}, 452, 100).getTextHeight (452), 4);
    const auto oneLine = MessageLabel ("A", 452, 100).getTextHeight (452);
    EXPECT_GT (MessageLabel ("\n\n\n\n", 452, 100).getTextHeight (452), 3 * (oneLine - 4));
}

TEST (ModalMessageLabel, TheColourAndTheFontAreThoseOfTheLabel)
{
    MessageLabel label ("Colour", 452, 68);
    label.setColour (juce::Label::textColourId, juce::Colours::red);
    ASSERT_EQ (label.getLayout().getNumLines(), 1);
    ASSERT_GT (label.getLayout().getLine (0).runs.size(), 0);
    EXPECT_EQ (label.getLayout().getLine (0).runs.getFirst()->colour, juce::Colours::red) << "laid out again";

    const auto before = label.getTextHeight (452);
    label.setFont (makeButtonFont (32.0f));
    EXPECT_GT (label.getTextHeight (452), before) << "measured in the current font";
}
