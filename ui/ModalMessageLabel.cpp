#include "ModalMessageLabel.h"

#include "Fonts.h"

#include <cmath>

namespace tavrin::ui
{
namespace
{
constexpr int barStrip = 14;
constexpr int barWidth = 10;
constexpr float maxLayoutHeight = 1.0e7f;

bool isBreakingCharacter (juce::juce_wchar c) noexcept
{
    return c == '\r' || c == '\n' || juce::CharacterFunctions::isWhitespace (c);
}

/** How many characters of the word from start on fit in maxWidth: the
    largest such count, at least 1. Galloping, then bisecting, so that a very
    long word costs little more than measuring it once. */
int fittingLength (const juce::String& word, int start, const juce::Font& font, float maxWidth)
{
    const auto remaining = word.length() - start;
    const auto fits = [&] (int n) { return font.getStringWidthFloat (word.substring (start, start + n)) <= maxWidth; };

    // good is the largest count known to fit and bad the smallest known not to. One character is
    // accepted unmeasured, so the caller always advances; remaining + 1 means no failure has been
    // found yet.
    int good = 1, bad = remaining + 1;
    // With ten characters left of which six fit, 2 and 4 pass and 8 fails; the bisection then
    // tries 6, which fits, and 7, which does not, and returns 6.
    for (int n = 2; n <= remaining; n *= 2)
    {
        if (! fits (n))
        {
            bad = n;
            break;
        }
        good = n;
    }
    // Doubling can step past the end without a failure: for ten characters it tests 2, 4 and 8, so
    // the full rest still has to be measured.
    if (bad > remaining && fits (remaining))
        return remaining;

    bad = juce::jmin (bad, remaining);
    while (bad - good > 1)
    {
        const auto mid = good + (bad - good) / 2;
        (fits (mid) ? good : bad) = mid;
    }
    return good;
}

void appendBrokenWord (juce::String& out, const juce::String& word, const juce::Font& font, float maxWidth)
{
    if (font.getStringWidthFloat (word) <= maxWidth)
    {
        out << word;
        return;
    }

    for (int start = 0; start < word.length();)
    {
        const auto n = fittingLength (word, start, font, maxWidth);
        // Breaks go between pieces only, so neither a leading nor a trailing empty line appears.
        if (start > 0)
            out << '\n';
        out << word.substring (start, start + n);
        start += n;
    }
}
} // namespace

juce::String breakWordsWiderThan (const juce::String& text, const juce::Font& font, float maxWidth)
{
    juce::String out;
    out.preallocateBytes (text.getNumBytesAsUTF8() + 64);

    auto p = text.getCharPointer();
    while (! p.isEmpty())
    {
        // Whitespace and line ends are copied one by one, which keeps the text's own spacing and
        // breaks.
        if (isBreakingCharacter (*p))
        {
            out << juce::String::charToString (p.getAndAdvance());
            continue;
        }

        const auto wordStart = p;
        // The first character is already known not to be a break, so every pass consumes at least
        // one.
        while (! p.isEmpty() && ! isBreakingCharacter (*p))
            ++p;
        appendBrokenWord (out, juce::String (wordStart, p), font, maxWidth);
    }
    return out;
}

ModalMessageLabel::ModalMessageLabel (const juce::String& text)
    : juce::Label ({}, text)
{
    setEditable (false, false, false);
    setJustificationType (juce::Justification::centred);

    scrollBar.setAutoHide (true);
    scrollBar.setSingleStepSize (20.0);
    scrollBar.setColour (juce::ScrollBar::thumbColourId, juce::Colour (0x80ffffff));
    scrollBar.setColour (juce::ScrollBar::trackColourId, juce::Colours::transparentBlack);
    scrollBar.addListener (this);
    // Added hidden; resized decides whether the bar shows.
    addChildComponent (scrollBar);
}

ModalMessageLabel::~ModalMessageLabel() { scrollBar.removeListener (this); }

juce::TextLayout ModalMessageLabel::makeLayout (float width) const
{
    // The framework's own character wrap breaks between words only here, so
    // words too wide for a line are broken before the layout sees them.
    const auto labelFont = getFont();
    juce::AttributedString attributed;
    attributed.setJustification (juce::Justification::centred);
    attributed.setWordWrap (juce::AttributedString::byChar);
    attributed.append (breakWordsWiderThan (getText(), labelFont, width), labelFont, findColour (juce::Label::textColourId));

    juce::TextLayout result;
    result.createLayout (attributed, width, maxLayoutHeight);

    // The framework spaces the lines by the font's own height; where the
    // face's differs (Windows, see TavUI::getLineMetrics) each line keeps its
    // place in the sequence and takes the face's height and baseline.
    const auto metrics = TavUI::getLineMetrics (labelFont);
    const auto fontHeight = labelFont.getHeight();

    if (metrics.height != fontHeight && fontHeight > 0.0f)
    {
        for (auto& line : result)
        {
            const auto index = std::round ((line.lineOrigin.y - line.ascent) / fontHeight);
            line.ascent = metrics.ascent;
            line.descent = metrics.descent;
            line.lineOrigin.y = index * metrics.height + metrics.ascent;
        }

        result.recalculateSize();
    }

    return result;
}

int ModalMessageLabel::getTextHeight (int width) const
{
    const auto textWidth = (float) juce::jmax (width - barStrip, 1);
    // The extra 4 matches the one in resized. Text 50.3 high gives 55, and at that height 54.3 >
    // 55 is false, so a label sized this way needs no bar.
    return (int) std::ceil (makeLayout (textWidth).getHeight()) + 4;
}

void ModalMessageLabel::resized()
{
    juce::Label::resized();

    layout = makeLayout ((float) juce::jmax (getWidth() - barStrip, 1));
    const auto textHeight = (double) layout.getHeight();
    const auto height = getHeight();

    scrollBar.setBounds (getWidth() - barWidth, 0, barWidth, height);
    // The limits go first because the bar keeps its current range inside them. With text 180.5
    // high in a label of 100 they are 0 to 184.5, so an earlier offset is kept up to 84.5.
    scrollBar.setRangeLimits (0.0, juce::jmax (textHeight + 4.0, (double) height));
    scrollBar.setCurrentRange (scrollBar.getCurrentRangeStart(), (double) height);
    scrollBar.setVisible (textHeight + 4.0 > height);
}

void ModalMessageLabel::paint (juce::Graphics& g)
{
    const auto height = getHeight();
    const auto textHeight = layout.getHeight();
    g.reduceClipRegion (0, 0, juce::jmax (getWidth() - barStrip, 0), height);

    // Scrolled text moves up by the offset; text that fits is centred, so 40 in a height of 100
    // starts at 30.
    const auto top = scrollBar.isVisible() ? (float) -scrollBar.getCurrentRangeStart()
                                           : juce::jmax (((float) height - textHeight) * 0.5f, 0.0f);
    layout.draw (g, { 0.0f, top, (float) juce::jmax (getWidth() - barStrip, 1), textHeight });
}

void ModalMessageLabel::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (! scrollBar.isVisible())
    {
        // With nothing to scroll, the base class handles the event.
        juce::Label::mouseWheelMove (e, wheel);
        return;
    }

    const auto step = wheel.isSmooth ? 512.0 : 140.0;
    // A positive deltaY moves towards the top: half a unit on a plain wheel takes offset 100 to
    // 30. The bar limits results outside its range.
    const auto start = scrollBar.getCurrentRangeStart() - (double) wheel.deltaY * step;
    scrollBar.setCurrentRange (start, scrollBar.getCurrentRangeSize());
}

void ModalMessageLabel::textWasChanged()
{
    // resized keeps the offset, so it is cleared first to show new text from its top.
    scrollBar.setCurrentRange (0.0, scrollBar.getCurrentRangeSize());
    resized();
    repaint();
}

void ModalMessageLabel::colourChanged()
{
    // The text colour is stored in the layout, so a repaint alone would still draw the old one.
    resized();
    repaint();
}

void ModalMessageLabel::scrollBarMoved (juce::ScrollBar*, double) { repaint(); }
} // namespace tavrin::ui
