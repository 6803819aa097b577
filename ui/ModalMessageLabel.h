#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tavrin::ui
{
/** The label of dialog messages and prompts: wraps its text to its width
    (between words, and inside a word that does not fit on a line of its
    own), centres every line, centres text that fits vertically, and scrolls
    text that is taller than the label with a thin bar at its right.

    The right-hand 14 pixels are the bar's strip: text never uses them, and the
    10-pixel bar sits at the far right. The text is laid out in the label's
    font and its juce::Label::textColourId colour. Not editable. Message
    thread. */
class ModalMessageLabel : public juce::Label,
                          private juce::ScrollBar::Listener
{
public:
    explicit ModalMessageLabel (const juce::String& text = {});
    ~ModalMessageLabel() override;

    /** The height the text needs at this label width: the lines laid out at
        max(width − 14, 1), their height rounded up, plus 4. */
    int getTextHeight (int width) const;

    /** Lays the text out again for the current size and font, and places and
        shows or hides the bar. Call it after setFont, which does not. */
    void resized() override;

    void paint (juce::Graphics&) override;

    /** Scrolls while the bar shows: 140 pixels per wheel unit, 512 per unit
        of a smooth (high-resolution) wheel. */
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

    /** The text as it is laid out now. */
    const juce::TextLayout& getLayout() const noexcept { return layout; }

    /** The bar; its range start is the scroll offset. */
    const juce::ScrollBar& getScrollBar() const noexcept { return scrollBar; }

    /** How far the text is scrolled, in pixels. */
    double getScrollOffset() const noexcept { return scrollBar.getCurrentRangeStart(); }

protected:
    void textWasChanged() override;
    void colourChanged() override;

private:
    void scrollBarMoved (juce::ScrollBar*, double) override;
    juce::TextLayout makeLayout (float width) const;

    juce::TextLayout layout;
    juce::ScrollBar scrollBar { true };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModalMessageLabel)
};

/** The text with line breaks inserted inside every word (a run of
    characters without whitespace) that is wider than maxWidth in the font,
    so that each piece fits a line of its own; each piece keeps at least one
    character. The text is otherwise unchanged, so the framework's word wrap
    places the rest. Any thread. */
juce::String breakWordsWiderThan (const juce::String& text, const juce::Font& font, float maxWidth);
} // namespace tavrin::ui
