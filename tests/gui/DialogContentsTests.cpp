// The dialog cards and the message label they show their texts in.

#include "DialogTestSupport.h"

#include "ui/DialogContents.h"
#include "ui/Fonts.h"
#include "ui/ModalMessageLabel.h"
#include "ui/Palette.h"

#include <cmath>

using tavrin::ui::ModalMessageLabel;

namespace
{
using dialogtest::repeated;
/** The component painted over a solid colour, written as a PNG. */
juce::Image snapshotOver (juce::Colour background, juce::Component& component, const juce::String& name)
{
    // The sizes are raised to at least 1 because a component can have a zero width or height and
    // an image cannot. The last argument clears the pixels to transparent first.
    juce::Image image (juce::Image::ARGB, juce::jmax (1, component.getWidth()), juce::jmax (1, component.getHeight()), true);
    {
        // The graphics context lives in its own block, so it is destroyed, and its drawing
        // finished, before the image is written out.
        juce::Graphics g (image);
        g.fillAll (background);
        // Children are painted too, so a visible scroll bar counts as ink in the checks below. The
        // flag makes the component's own alpha be ignored.
        component.paintEntireComponent (g, true);
    }
    guitest::writePng (image, name);
    return image;
}

/** The first and last rows with a pixel that differs from the background,
    in columns [x0, x1); { -1, -1 } when there is none. */
std::pair<int, int> inkRows (const juce::Image& image, juce::Colour background, int x0, int x1)
{
    // The value -1 doubles as "nothing found yet". The first row is set once, while the last is
    // overwritten by each later row with ink, so gaps between lines of text don't matter.
    int first = -1, last = -1;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = x0; x < x1; ++x)
            if (image.getPixelAt (x, y) != background)
            {
                if (first < 0)
                    first = y;
                last = y;
                // One differing pixel settles the row. This leaves only the inner loop, and the
                // scan goes on with the next row.
                break;
            }
    return { first, last };
}

/** The first and last columns with ink; { -1, -1 } when there is none. */
std::pair<int, int> inkColumns (const juce::Image& image, juce::Colour background)
{
    // The same scan turned on its side, with columns in the outer loop. It covers the full width,
    // so a visible scroll bar would move the last column to the right.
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

// The area must lie inside the image: a pixel read from outside comes back as transparent black,
// which differs from an opaque background and would count as ink.
bool anyInk (const juce::Image& image, juce::Colour background, juce::Rectangle<int> area)
{
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, y) != background)
                return true;
    return false;
}

// A label ready to be measured: the size is set last, when the font, the colour and the text are
// already in place. The 16-pixel font is the one behind the line counts and heights in the label
// tests.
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

// Fully opaque, so filling an image with it leaves exactly this colour and the ink helpers can
// compare pixels for equality.
const juce::Colour card { 0xff202024 };

} // namespace

TEST (ModalMessageLabel, ALongWordBreaksInsideTheWordWithEveryLineWithinTheTextWidth)
{
    const auto word = repeated ("Overwrite", 55).substring (0, 500);
    MessageLabel label ("Save as " + word + " now?", 452, 300);
    // The label keeps 14 columns on the right out of the text: 10 for the scroll bar, which starts
    // at 442, and a gap of 4. That leaves columns 0 to 437 for text.
    const auto textWidth = 452.0f - 14.0f;
    const auto& layout = label.getLayout();
    const auto font = label.getFont();

    const auto wordWidth = font.getStringWidthFloat (word);
    // With less than three lines' worth of word there might be no line wholly inside it, and the
    // check for filled lines below would have nothing to look at.
    ASSERT_GT (wordWidth, 3.0f * textWidth);
    // No wrapping can use fewer lines than the word's width divided by the text width, rounded up.
    // A word 4.2 text widths long needs at least 5 lines and may take up to 8, which leaves room
    // for the other words and for partly filled lines.
    EXPECT_GE (layout.getNumLines(), (int) std::ceil (wordWidth / textWidth)) << "the word spreads over lines";
    EXPECT_LE (layout.getNumLines(), (int) std::ceil (wordWidth / textWidth) + 3);

    // The layout is drawn centred in the text width, so it fits when its
    // widest line does.
    EXPECT_LE (layout.getWidth(), textWidth + 0.5f);
    // Stands for the most room a full line can leave over: if a gap were wider than this, the next
    // letter would still have fitted.
    const auto widestCharacter = font.getStringWidthFloat ("W");
    for (int i = 0; i < layout.getNumLines(); ++i)
    {
        SCOPED_TRACE ("line " + std::to_string (i));
        const auto bounds = layout.getLine (i).getLineBoundsX();
        EXPECT_GE (bounds.getStart(), -0.5f);
        EXPECT_LE (bounds.getEnd(), layout.getWidth() + 0.5f);
        // The first line also holds "Save as", and the last two may hold the rest of the word and
        // "now?", so they may be short. With 7 lines, only those with index 1 to 4 are checked for
        // being full.
        const auto isInsideTheWord = i > 0 && i < layout.getNumLines() - 2;
        if (isInsideTheWord)
        {
            EXPECT_GT (bounds.getLength(), textWidth - widestCharacter - 1.0f) << "filled, not broken early";
        }
    }
    // The measured height is that of the drawn layout, rounded up, plus 4: a layout 95.2 high
    // gives 96 + 4 = 100. If measuring and drawing wrapped differently, a card sized from the one
    // would not suit the other.
    EXPECT_EQ (label.getTextHeight (452), (int) std::ceil (layout.getHeight()) + 4) << "one layout for both";

    // Words that fit are left alone; the breaks go inside the long word only.
    const auto broken = tavrin::ui::breakWordsWiderThan ("Save as " + word + " now?", font, textWidth);
    EXPECT_TRUE (broken.startsWith ("Save as Overwrite"));
    EXPECT_TRUE (broken.endsWith (" now?"));
    // The source text has no newline of its own, so taking the newlines out must give it back
    // exactly. That shows that breaking only inserts and never drops or replaces a character.
    EXPECT_EQ (broken.removeCharacters ("\n"), "Save as " + word + " now?");

    const auto image = snapshotOver (card, label, "long word");
    // Only columns 438 to 441 are looked at. The bar itself starts at 442 and may be painted
    // there, so a wider area would find ink that isn't text.
    EXPECT_FALSE (anyInk (image, card, { 452 - 14, 0, 4, 300 })) << "the bar's strip stays free of text";
}

TEST (ModalMessageLabel, CentresTextThatFitsAndScrollsTextThatDoesNot)
{
    MessageLabel shortLabel ("We couldn't load this preset. Please try again.", 452, 68);
    EXPECT_FALSE (shortLabel.getScrollBar().isVisible());
    ASSERT_EQ (shortLabel.getLayout().getNumLines(), 1);
    auto image = snapshotOver (card, shortLabel, "one line");
    const auto columns = inkColumns (image, card);
    // Without ink both values are -1, and the average below would be meaningless.
    ASSERT_GE (columns.first, 0);
    // The middle is 438 / 2 = 219, not 452 / 2 = 226: the columns for the bar stay reserved even
    // when it is hidden. The tolerance of 3 is small enough to tell the two apart.
    EXPECT_NEAR ((columns.first + columns.second) * 0.5, 219.0, 3.0) << "centred across the text width";
    const auto rows = inkRows (image, card, 0, 438);
    ASSERT_GE (rows.first, 0);
    // The middle of 68 rows is 34. The tolerance is wider than for the columns because the inked
    // parts of the letters need not sit in the middle of their line.
    EXPECT_NEAR ((rows.first + rows.second) * 0.5, 34.0, 4.0) << "centred down";

    MessageLabel tall (repeated ("A message that needs many lines to say what it says. ", 30), 452, 248);
    const auto& bar = tall.getScrollBar();
    ASSERT_TRUE (bar.isVisible());
    EXPECT_EQ (bar.getBounds(), juce::Rectangle<int> (442, 0, 10, 248));
    // The bar's range uses the layout height without rounding, plus the same 4 pixels, whereas
    // getTextHeight rounds up to whole pixels.
    EXPECT_DOUBLE_EQ (bar.getMaximumRangeLimit(), tall.getLayout().getHeight() + 4.0);
    EXPECT_EQ (tall.getScrollOffset(), 0.0);
    image = snapshotOver (card, tall, "scrolling");
    EXPECT_LE (inkRows (image, card, 0, 438).first, 4) << "scrolling text starts at the top";
    EXPECT_TRUE (anyInk (image, card, { 442, 0, 10, 248 })) << "the bar is drawn";

    // Exactly as tall as the label: no bar; one pixel more text: a bar.
    MessageLabel exact ("Two\nlines", 452, 10);
    // The text height is asked for by width, so it can be measured at one label height and then
    // used as the next.
    exact.setSize (452, exact.getTextHeight (452));
    EXPECT_FALSE (exact.getScrollBar().isVisible());
    exact.setSize (452, exact.getTextHeight (452) - 1);
    EXPECT_TRUE (exact.getScrollBar().isVisible());
}

TEST (ModalMessageLabel, TheWheelScrollsWhileTheBarShowsAndANewTextGoesBackToTheTop)
{
    MessageLabel label (repeated ("A message that needs many lines to say what it says. ", 100), 452, 248);
    // The furthest offset is the whole range less the 248 pixels on view.
    const auto maxOffset = label.getScrollBar().getMaximumRangeLimit() - 248.0;
    // The ordinary steps below reach 408, so a range this long keeps them clear of the lower end
    // and only the last case is clamped there.
    ASSERT_GT (maxOffset, 1000.0);

    struct Case
    {
        const char* name;
        float deltaY;
        bool smooth;
        double expectedOffset;
    };
    // The cases share one label and run in order, so each offset builds on the one before. A notch
    // moves 140: 0, 140, 280. The smooth quarter step adds 128, not a quarter of 140, so smooth
    // deltas are scaled differently. One notch back gives 408 - 140 = 268, and the two large moves
    // stop at the ends. Adding or moving a case changes the numbers after it.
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
        // Empty braces zero the remaining fields, so the horizontal delta and the other flags play
        // no part.
        juce::MouseWheelDetails wheel {};
        wheel.deltaY = c.deltaY;
        wheel.isSmooth = c.smooth;
        label.mouseWheelMove (guitest::mouseEventFor (label, { 100.0f, 100.0f }), wheel);
        EXPECT_NEAR (label.getScrollOffset(), c.expectedOffset, 1.0e-6);
    }
    auto image = snapshotOver (card, label, "scrolled to the end");
    // The columns stop at 438 because the thumb of the bar, now at the bottom, would otherwise
    // pass for the last line of text.
    EXPECT_GE (inkRows (image, card, 0, 438).second, 230) << "the last line shows at the bottom";

    // The label is still scrolled to the end from the last case, so an offset of zero here can
    // only come from the change of text.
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
        // Even an empty text has the 4 pixels that are added to each layout.
        EXPECT_GE (height, 4);
        EXPECT_EQ (height, (int) std::ceil (label.getLayout().getHeight()) + 4);
        EXPECT_LE (label.getLayout().getWidth(), 438.5f);
        // The bar depends on the rounded height with its 4 pixels: a text of exactly 248 shows
        // none, one of 249 does.
        EXPECT_EQ (label.getScrollBar().isVisible(), height > 248);
        // The picture isn't compared with anything. The call is here so that each of these texts
        // goes through painting as well as measuring.
        snapshotOver (card, label, c.name);

        // The narrowest label: one pixel of text width, each line one character.
        EXPECT_GE (label.getTextHeight (0), height);
    }
    EXPECT_EQ (MessageLabel ({}, 452, 100).getTextHeight (452), 4);
    const auto oneLine = MessageLabel ("A", 452, 100).getTextHeight (452);
    // Taking the 4 pixels off leaves the height of a single line. Newlines alone must take up more
    // than three of these, so blank lines count towards the height and are not trimmed.
    EXPECT_GT (MessageLabel ("\n\n\n\n", 452, 100).getTextHeight (452), 3 * (oneLine - 4));
}

TEST (ModalMessageLabel, TheColourAndTheFontAreThoseOfTheLabel)
{
    MessageLabel label ("Colour", 452, 68);
    // The label already has its text and size here, so the colour has to reach a layout that may
    // exist already. The run's own colour is read because that is what gets drawn.
    label.setColour (juce::Label::textColourId, juce::Colours::red);
    ASSERT_EQ (label.getLayout().getNumLines(), 1);
    // The run is dereferenced on the next line, and the first of an empty list is a null pointer.
    ASSERT_GT (label.getLayout().getLine (0).runs.size(), 0);
    EXPECT_EQ (label.getLayout().getLine (0).runs.getFirst()->colour, juce::Colours::red) << "laid out again";

    const auto before = label.getTextHeight (452);
    label.setFont (makeButtonFont (32.0f));
    EXPECT_GT (label.getTextHeight (452), before) << "measured in the current font";
}

//==============================================================================
namespace
{
using TavDialog::ConfirmContent;
using TavDialog::PresetNameContent;

const juce::String oneLine = "We couldn't load this preset. Please try again.";

juce::String longMessage()
{
    return repeated ("This message is much too long for the card and has to scroll inside it. ", 20);
}

// Measured in the label's own font, with 10 pixels added, because text widths depend on the font
// in use. The expected title position follows from it instead of being a fixed number.
int headerWidth (const juce::Label& header) { return TavDialog::measureTextWidth ("Tavrin  |", header.getFont()) + 10; }

/** The window's wiring of a confirmation (accept 1, cancel 0). */
void showConfirm (juce::Component& parent, const juce::String& message, const juce::String& confirm,
                  const juce::String& cancel, std::function<void (int)> onResult)
{
    // The factory captures the strings by value, so it doesn't depend on the arguments of this
    // call still being there when it runs.
    TavDialog::showModalContent<ConfirmContent> (
        &parent, [=] { return new ConfirmContent ("Delete Preset", message, confirm, cancel); },
        [] (ConfirmContent* content, juce::Component* host, std::function<void (int)> close)
        {
            if (content == nullptr || host == nullptr)
                return;
            // Each button keeps its own copy of close, which therefore outlives this wiring
            // function and can be called on a later click.
            content->confirmButton.onClick = [close] { close (1); };
            content->cancelButton.onClick = [close] { close (0); };
            // Setting a look and feel passes no ownership. The object comes from the content, so
            // the host relies on the content for as long as it uses it.
            host->setLookAndFeel (&content->getDialogLookAndFeel());
        },
        [onResult] (ConfirmContent*, int r) { onResult (r); });
}

/** The window's wiring of the name dialog: the field focused with its text
    selected, Return in it accepts. */
void showName (juce::Component& parent, const juce::String& proposed, std::function<void (int, juce::String)> onResult)
{
    TavDialog::showModalContent<PresetNameContent> (
        &parent, [=] { return new PresetNameContent ("Save Preset", "Name your preset:", proposed); },
        [] (PresetNameContent* content, juce::Component* host, std::function<void (int)> close)
        {
            if (content == nullptr || host == nullptr)
                return;
            content->acceptButton.onClick = [close] { close (1); };
            content->cancelButton.onClick = [close] { close (0); };
            host->setLookAndFeel (&content->getDialogLookAndFeel());
            // The focus comes first and the selection last, so nothing done on gaining focus can
            // undo it. With all the text selected, the first typed character replaces the proposed
            // name.
            content->textField.grabKeyboardFocus();
            content->textField.setCaretPosition (0);
            content->textField.selectAll();
            // Return in the field takes the same way out as the accept button, with result 1.
            content->onSubmit = [close] { close (1); };
        },
        [onResult] (PresetNameContent* content, int r) { onResult (r, content != nullptr ? content->textField.getText() : juce::String()); });
}

dialogtest::HostPointer topHost (juce::Component& parent)
{
    // The last child is the frontmost one, so this finds the dialog shown most recently. The cast
    // gives null when the parent has no children or its top child is of another type.
    return dynamic_cast<tavrin::ui::ModalTransitionHost*> (parent.getChildComponent (parent.getNumChildComponents() - 1));
}
} // namespace

TEST (ConfirmContent, SizeButtonsAndMessageAreaFollowTheTexts)
{
    struct Case
    {
        const char* name;
        juce::String message, confirm, cancel;
        int height;
        juce::String confirmShown, cancelShown;
        bool cancelVisible;
        bool scrolls;
    };
    // The height stays between 180 and 360 whatever the message. An empty confirm text falls back
    // to "OK", an empty cancel text hides that button, and the other button texts are shown in
    // capitals.
    const Case cases[] = {
        { "one line, one button", oneLine, "OK", "", 180, "OK", "", false, false },
        { "empty confirm text", oneLine, "", "", 180, "OK", "", false, false },
        { "mixed case, two buttons", oneLine, "Delete", "Keep it", 180, "DELETE", "KEEP IT", true, false },
        { "an empty message", "", "Yes", "No", 180, "YES", "NO", true, false },
        { "a scrolling message", longMessage(), "OK", "Cancel", 360, "OK", "CANCEL", true, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ConfirmContent card ("Title", c.message, c.confirm, c.cancel);
        EXPECT_EQ (card.getWidth(), 480);
        EXPECT_EQ (card.getHeight(), c.height);
        EXPECT_TRUE (card.acceptsReturnKey());
        EXPECT_EQ (card.confirmButton.getButtonText(), c.confirmShown);
        EXPECT_EQ (card.cancelButton.getButtonText(), c.cancelShown);
        EXPECT_EQ (card.cancelButton.isVisible(), c.cancelVisible);

        const auto y = c.height - 54;
        if (c.cancelVisible)
        {
            // Two buttons of 128 with 20 between them make 276, and (480 - 276) / 2 = 102 centres
            // the pair. The second starts at 102 + 128 + 20 = 250. A single button starts at (480
            // - 128) / 2 = 176.
            EXPECT_EQ (card.confirmButton.getBounds(), juce::Rectangle<int> (102, y, 128, 32));
            EXPECT_EQ (card.cancelButton.getBounds(), juce::Rectangle<int> (250, y, 128, 32));
        }
        else
        {
            EXPECT_EQ (card.confirmButton.getBounds(), juce::Rectangle<int> (176, y, 128, 32)) << "one centred button";
        }

        const auto hw = headerWidth (card.headerLabel);
        EXPECT_EQ (card.headerLabel.getBounds(), juce::Rectangle<int> (12, 6, hw, 28));
        // The header and the title share 456 pixels, the card's 480 less 12 on each side, so the
        // title gets whatever the header leaves.
        EXPECT_EQ (card.titleLabel.getBounds(), juce::Rectangle<int> (12 + hw, 6, 456 - hw, 28));
        EXPECT_EQ (card.headerLabel.getText(), "Tavrin  |");
        // The message has 14 pixels on each side, and the card is 112 taller than it: 68 + 112 =
        // 180 and 248 + 112 = 360.
        EXPECT_EQ (card.messageLabel.getBounds(), juce::Rectangle<int> (14, 46, 452, c.scrolls ? 248 : 68));
        EXPECT_EQ (card.messageLabel.getScrollBar().isVisible(), c.scrolls);
    }
}

TEST (ConfirmContent, TheCardIsADarkRoundedPanel)
{
    ConfirmContent card ("Preset not loaded", oneLine, "OK", "");
    // The corners are left transparent, so the card mustn't claim to be opaque, or what lies
    // behind it might not be painted.
    EXPECT_FALSE (card.isOpaque());
    const auto image = guitest::snapshot (card, "card");
    for (const auto corner : { juce::Point<int> (0, 0), juce::Point<int> (479, 0), juce::Point<int> (0, 179),
                               juce::Point<int> (479, 179) })
        EXPECT_EQ (guitest::pixelAt (image, corner.x, corner.y).getAlpha(), 0) << "rounded at " << corner.toString();
    // This point is below the single line of text, which is centred near row 80, and above the
    // buttons, which start at row 126, so it shows the bare panel.
    const auto inside = guitest::pixelAt (image, 40, 100);
    EXPECT_GT (inside.getAlpha(), 0xc0);
    EXPECT_LT (inside.getBrightness(), 0.15f);
}

TEST (ConfirmContent, TheMessageAreaIsTheTextsHeightBetweenTheTwoLimits)
{
    for (const int lines : { 4, 6, 9, 12 })
    {
        SCOPED_TRACE (std::to_string (lines) + " lines");
        juce::StringArray text;
        for (int i = 0; i < lines; ++i)
            text.add ("Line " + juce::String (i + 1));
        ConfirmContent card ("Title", text.joinIntoString ("\n"), "OK", "");
        const auto needed = card.messageLabel.getTextHeight (452);
        // Both limits describe the same 112 pixels around the message. A text needing 50 gives a
        // card of 180 and an area of 68, one needing 150 gives 262 and 150, and one needing 300
        // gives 360 and 248 with a bar.
        EXPECT_EQ (card.getHeight(), juce::jlimit (180, 360, needed + 112));
        EXPECT_EQ (card.messageLabel.getHeight(), juce::jlimit (68, 248, needed));
        EXPECT_EQ (card.messageLabel.getScrollBar().isVisible(), needed > 248);
    }
}

TEST (ConfirmContent, AnySizeLaysOutWithoutNegativeSizes)
{
    ConfirmContent card ("A title much too long for the header row of such a card", oneLine, "OK", "Cancel");
    for (const auto size : { juce::Point<int> (0, 0), juce::Point<int> (10, 10), juce::Point<int> (30, 45),
                             juce::Point<int> (480, 99), juce::Point<int> (2000, 1000) })
    {
        SCOPED_TRACE (size.toString());
        // The smaller sizes are less than the margins: a width of 10 less 12 on each side would be
        // -14, so the layout has to stop at zero.
        card.setSize (size.x, size.y);
        for (auto* child : card.getChildren())
        {
            EXPECT_GE (child->getWidth(), 0);
            EXPECT_GE (child->getHeight(), 0);
        }
    }
}

TEST (PresetNameContent, RectanglesAt640By224)
{
    struct Case
    {
        const char* name;
        juce::String prompt;
        int promptY, promptHeight, fieldY;
    };
    // The prompt, a gap of 14 and the field of 32 are centred as one block around row 112, half of
    // 224. One line makes 24 + 14 + 32 = 70, from 77 to 147; two lines make 82, from 71 to 153.
    // The long prompt gets no more than the 36 pixels of two lines.
    const Case cases[] = {
        { "one-line prompt", "Name your preset:", 77, 24, 115 },
        { "two-line prompt", "Name your preset. " + repeated ("It goes into the user folder. ", 3), 71, 36, 121 },
        { "long prompt", repeated ("A prompt that goes on and on. ", 12), 71, 36, 121 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        PresetNameContent card ("Save Preset", c.prompt, "My preset");
        EXPECT_EQ (card.getBounds(), juce::Rectangle<int> (0, 0, 640, 224));
        EXPECT_TRUE (card.acceptsReturnKey());
        const auto hw = headerWidth (card.headerLabel);
        EXPECT_EQ (card.headerLabel.getBounds(), juce::Rectangle<int> (12, 6, hw, 36));
        EXPECT_EQ (card.titleLabel.getBounds(), juce::Rectangle<int> (12 + hw, 6, 616 - hw, 36));
        EXPECT_EQ (card.promptLabel.getBounds(), juce::Rectangle<int> (12, c.promptY, 616, c.promptHeight));
        EXPECT_EQ (card.textField.getBounds(), juce::Rectangle<int> (24, c.fieldY, 592, 32));
        EXPECT_EQ (card.acceptButton.getBounds(), juce::Rectangle<int> (182, 170, 128, 32));
        EXPECT_EQ (card.cancelButton.getBounds(), juce::Rectangle<int> (330, 170, 128, 32));
        EXPECT_EQ (card.acceptButton.getButtonText(), "SAVE");
        EXPECT_EQ (card.cancelButton.getButtonText(), "CANCEL");
        EXPECT_EQ (card.textField.getText(), "My preset");
        EXPECT_FLOAT_EQ (card.promptLabel.getFont().getHeight(), 15.0f);
        EXPECT_EQ (card.promptLabel.getLayout().getLine (0).runs.getFirst()->font.getHeight(), 15.0f)
            << "the prompt is laid out again in its own font";
    }
}

TEST (PresetNameContent, ReturnInTheFieldSubmitsAndIsConsumed)
{
    PresetNameContent card ("Save Preset", "Name your preset:", "My preset");
    struct Case
    {
        const char* name;
        bool withSubmit;
        juce::KeyPress key;
        int submits;
    };
    const Case cases[] = {
        { "Return", true, juce::KeyPress (juce::KeyPress::returnKey), 1 },
        { "Return before the wiring", false, juce::KeyPress (juce::KeyPress::returnKey), 0 },
        { "Escape", true, juce::KeyPress (juce::KeyPress::escapeKey), 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        int submits = 0, frameworkReturns = 0;
        // The card is shared by all cases, so both callbacks are set anew each time and count into
        // this round's variables. The empty function stands for a field whose dialog isn't wired
        // yet, where Return must do nothing.
        card.onSubmit = c.withSubmit ? std::function<void()> ([&] { ++submits; }) : std::function<void()>();
        card.textField.onReturnKey = [&] { ++frameworkReturns; };
        EXPECT_TRUE (card.textField.keyPressed (c.key)) << "the field keeps Return and Escape";
        // Anything the field posts for later is delivered before counting, so a late second submit
        // or a late call of the field's own Return callback would show up.
        guitest::dispatchPendingMessages();
        EXPECT_EQ (submits, c.submits);
        EXPECT_EQ (frameworkReturns, 0);
        EXPECT_EQ (card.textField.getText(), "My preset");
    }
}

TEST (PresetNameContent, TheFieldsColoursFromASnapshot)
{
    PresetNameContent card ("Save Preset", "Name your preset:", "My preset");
    auto& field = card.textField;
    const juce::Colour cardColour (0xff101014);

    auto image = snapshotOver (cardColour, field, "unfocused");
    EXPECT_EQ (guitest::pixelAt (image, 0, 0), cardColour) << "rounded corner";
    EXPECT_EQ (guitest::pixelAt (image, 12, 16), darkSurfaceColour) << "the fill";
    EXPECT_EQ (guitest::pixelAt (image, 12, 1), darkSurfaceColour) << "no outline without focus";

    // The text in white, centred.
    int whiteish = 0, left = field.getWidth(), right = 0;
    for (int y = 0; y < field.getHeight(); ++y)
        for (int x = 0; x < field.getWidth(); ++x)
            if (guitest::pixelAt (image, x, y).getBrightness() > 0.9f)
            {
                ++whiteish;
                left = juce::jmin (left, x);
                right = juce::jmax (right, x);
            }
    EXPECT_GT (whiteish, 20);
    // The field is 592 wide, so the outermost bright columns must average to within 4 of 296.
    EXPECT_NEAR ((left + right) * 0.5, field.getWidth() * 0.5, 4.0);

    // Focused: the white 2-pixel outline.
    juce::Component window;
    window.setSize (700, 300);
    window.addAndMakeVisible (card);
    // The component has to be on the desktop before the field can take the keyboard focus, which
    // the outline depends on.
    guitest::DesktopWindow desktop (window, { 40, 40 }, true);
    field.grabKeyboardFocus();
    ASSERT_TRUE (field.hasKeyboardFocus (false));
    image = snapshotOver (cardColour, field, "focused");
    // A 2-pixel line on the half-pixel inset edge: one row white, the next
    // half covered.
    for (const int y : { 0, 31 })
        EXPECT_EQ (guitest::pixelAt (image, 100, y), juce::Colours::white) << "row " << y;
    for (const int y : { 1, 30 })
        EXPECT_GT (guitest::pixelAt (image, 100, y).getRed(), 0x80) << "row " << y;
    EXPECT_EQ (guitest::pixelAt (image, 100, 3), darkSurfaceColour);

    // The selection in 42D368AC over the field.
    field.selectAll();
    image = snapshotOver (cardColour, field, "focused and selected");
    // The expected colour is worked out by blending the translucent selection over the fill. The
    // comparison below allows 2 per channel for rounding in the renderer.
    const auto highlight = darkSurfaceColour.overlaidWith (juce::Colour (0x42d368ac));
    int highlighted = 0;
    for (int y = 0; y < field.getHeight(); ++y)
        for (int x = 0; x < field.getWidth(); ++x)
        {
            const auto p = guitest::pixelAt (image, x, y);
            if (std::abs (p.getRed() - highlight.getRed()) <= 2 && std::abs (p.getGreen() - highlight.getGreen()) <= 2
                && std::abs (p.getBlue() - highlight.getBlue()) <= 2)
                ++highlighted;
        }
    // A low bound is enough, since the glyphs and their smoothed edges cover part of the selection
    // and how much depends on the font.
    EXPECT_GT (highlighted, 100);

    // The window doesn't own the card, which is a local variable, so it is taken out by hand while
    // both still exist.
    window.removeChildComponent (&card);
}

TEST (DialogCards, ClicksAndKeysThroughTheWindowGiveTheResults)
{
    tavrin::ui::ScopedManualClock clock;
    dialogtest::Parent parent;
    guitest::DesktopWindow window (parent, { 40, 40 }, true);

    struct Case
    {
        const char* name;
        bool nameDialog;
        std::function<void (guitest::DesktopWindow&, juce::Component& card)> act;
        std::vector<int> results;
        juce::String text;
    };
    // Takes a plain function that picks the button and returns the action. The cards don't exist
    // yet when the table is built, so the button is looked up only when the action runs.
    const auto clickOn = [] (juce::Component& (*which) (juce::Component&))
    {
        return [which] (guitest::DesktopWindow& w, juce::Component& card)
        {
            auto& target = which (card);
            // The click is given in the coordinates of the component two levels above the card, so
            // the centre of the button is converted from the button's own space.
            w.click (card.getParentComponent()->getParentComponent()->getLocalPoint (&target, target.getLocalBounds().getCentre().toFloat()));
        };
    };
    const auto key = [] (juce::KeyPress k) { return [k] (guitest::DesktopWindow& w, juce::Component&) { w.key (k); }; };
    const auto confirm = [] (juce::Component& c) -> juce::Component& { return dynamic_cast<ConfirmContent&> (c).confirmButton; };
    const auto cancel = [] (juce::Component& c) -> juce::Component& { return dynamic_cast<ConfirmContent&> (c).cancelButton; };
    const auto save = [] (juce::Component& c) -> juce::Component& { return dynamic_cast<PresetNameContent&> (c).acceptButton; };
    const auto cancelName = [] (juce::Component& c) -> juce::Component& { return dynamic_cast<PresetNameContent&> (c).cancelButton; };

    // Escape gives 0 on a confirmation but no result in the name dialog, because the field keeps
    // that key. Cancelling the name still reports its text, as the callback reads the field
    // whatever the result is.
    const Case cases[] = {
        { "OK", false, clickOn (confirm), { 1 }, {} },
        { "CANCEL", false, clickOn (cancel), { 0 }, {} },
        { "Return on a confirmation", false, key (juce::KeyPress (juce::KeyPress::returnKey)), { 1 }, {} },
        { "Escape on a confirmation", false, key (juce::KeyPress (juce::KeyPress::escapeKey)), { 0 }, {} },
        { "SAVE", true, clickOn (save), { 1 }, "Proposed" },
        { "CANCEL on the name", true, clickOn (cancelName), { 0 }, "Proposed" },
        { "Return in the name field", true, key (juce::KeyPress (juce::KeyPress::returnKey)), { 1 }, "Proposed" },
        { "Escape in the name field", true, key (juce::KeyPress (juce::KeyPress::escapeKey)), {}, {} },
        { "a new name, then Return", true,
          [] (guitest::DesktopWindow& w, juce::Component&)
          {
              // Each key press has no key code, only a character, so it acts as typing. The first
              // one replaces the selected "Proposed", which is why the result is just "Mine".
              for (auto c : juce::String ("Mine"))
                  w.key (juce::KeyPress (0, {}, c));
              w.key (juce::KeyPress (juce::KeyPress::returnKey));
          },
          { 1 }, "Mine" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Results are collected in a list, not in a single value, so a callback that runs twice
        // fails the comparison.
        std::vector<int> results;
        juce::String text;
        if (c.nameDialog)
            showName (parent, "Proposed", [&] (int r, juce::String t) { results.push_back (r); text = t; });
        else
            showConfirm (parent, oneLine, "Delete", "Cancel", [&] (int r) { results.push_back (r); });
        const auto host = topHost (parent);
        ASSERT_NE (host, nullptr);
        // The clock moves only when the test ticks it, so the new host is brought forward by 250
        // before it gets any click or key.
        dialogtest::tick (clock, 250, { host });

        c.act (window, *host->getContent());
        // No tick follows the action, so the result has to arrive without the clock moving on.
        EXPECT_EQ (results, c.results);
        EXPECT_EQ (text, c.text);
        // After Escape in the name field the dialog is still open, and its callback refers to this
        // round's local variables, so the host must go before they do. It also clears the way for
        // the next case's host. Deleting is harmless if the pointer has already become null.
        delete host.getComponent();
    }
}
