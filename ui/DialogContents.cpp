#include "DialogContents.h"

#include "Fonts.h"
#include "Palette.h"

namespace TavDialog
{
namespace
{
const juce::Colour& headerTextColour = warmTextColour;
const juce::String headerText { "Tavrin  |" };

constexpr int buttonWidth = 128;
constexpr int buttonHeight = 32;
constexpr int buttonGap = 20;
constexpr int buttonBottomInset = 54;

// The header needs its text and font before the card is laid out: layOutHeaderRow measures them to
// find where the title starts.
void setUpHeaderRow (juce::Component& card, juce::Label& header, juce::Label& title, const juce::String& titleText)
{
    header.setText (headerText, juce::dontSendNotification);
    header.setFont (makeTitleFont (16.0f));
    header.setColour (juce::Label::textColourId, headerTextColour);
    header.setJustificationType (juce::Justification::centredLeft);
    card.addAndMakeVisible (header);

    title.setText (titleText, juce::dontSendNotification);
    title.setFont (makeButtonFont (16.0f));
    title.setColour (juce::Label::textColourId, headerTextColour);
    title.setJustificationType (juce::Justification::centredLeft);
    card.addAndMakeVisible (title);
}

/** The header row in a band of the given height at the top of the card: the
    mark as wide as its text (plus the label's own borders), the title in the
    rest of the row. */
void layOutHeaderRow (juce::Label& header, juce::Label& title, int cardWidth, int bandHeight)
{
    // A 480-pixel card with a 40-pixel band gives a row of 456 by 28; both values stop at 0 on a
    // card smaller than the margins.
    const auto rowWidth = juce::jmax (cardWidth - 24, 0);
    const auto rowHeight = juce::jmax (bandHeight - 12, 0);
    // The 10 extra pixels cover the label's default borders, 5 on each side. Capped at the row's
    // width, the header can leave the title 0 pixels but not a negative width.
    const auto headerWidth = juce::jmin (rowWidth, measureTextWidth (header.getText(), header.getFont()) + 10);
    header.setBounds (12, 6, headerWidth, rowHeight);
    title.setBounds (12 + headerWidth, 6, rowWidth - headerWidth, rowHeight);
}

void setUpMessage (juce::Component& card, tavrin::ui::ModalMessageLabel& label, const juce::String& text)
{
    label.setFont (makeButtonFont (16.0f));
    label.setColour (juce::Label::textColourId, juce::Colours::white);
    label.setText (text, juce::dontSendNotification);
    card.addAndMakeVisible (label);
}

void styleDialogButton (BarButton& button)
{
    button.useDarkStyle();
    button.enableHoverTint();
    button.lightText = true;
    button.setOutlined (false);
    button.setCornerRadius (12.0f);
    button.setRoundedCorners (true, true, true, true);
    button.setSize (buttonWidth, buttonHeight);
}

/** One button centred, or two with a 20-pixel gap, 54 pixels above the
    bottom edge. */
void layOutButtons (int cardWidth, int cardHeight, BarButton& first, BarButton* second)
{
    // On a 480-pixel card two buttons take 2 × 128 + 20 = 276 pixels and start at x = 102 and 250;
    // a single one starts at 176.
    const auto total = second != nullptr ? 2 * buttonWidth + buttonGap : buttonWidth;
    const auto x = (cardWidth - total) / 2;
    // The 54 pixels are counted to the buttons' top edge: on a card 180 high they run from y = 126
    // to 158.
    const auto y = cardHeight - buttonBottomInset;
    first.setBounds (x, y, buttonWidth, buttonHeight);
    if (second != nullptr)
        second->setBounds (x + buttonWidth + buttonGap, y, buttonWidth, buttonHeight);
}

juce::String confirmButtonText (const juce::String& confirmText)
{
    return confirmText.isEmpty() ? juce::String ("OK") : confirmText.toUpperCase();
}
} // namespace

//==============================================================================
ConfirmContent::ConfirmContent (const juce::String& title, const juce::String& message,
                                const juce::String& confirmText, const juce::String& cancelText)
    : confirmButton (confirmButtonText (confirmText), makeButtonFont (16.0f)),
      cancelButton (cancelText.toUpperCase(), makeButtonFont (16.0f))
{
    setUpHeaderRow (*this, headerLabel, titleLabel, title);
    setUpMessage (*this, messageLabel, message);

    styleDialogButton (confirmButton);
    addAndMakeVisible (confirmButton);
    styleDialogButton (cancelButton);
    addChildComponent (cancelButton);
    // Must come before setSize: resized() asks for this flag to choose between one centred button
    // and a pair.
    cancelButton.setVisible (cancelText.isNotEmpty());

    // 452 is the label's width in resized(), 480 − 28, and 112 is what resized() takes off the
    // height again, 100 + 12. A text 100 high gives a card of 212 and a label of exactly 100. A
    // text 20 high is raised from 132 to 180; one 300 high is held at 360, which leaves the label
    // 248.
    setSize (480, juce::jlimit (180, 360, messageLabel.getTextHeight (452) + 112));
}

ConfirmContent::~ConfirmContent() = default;

bool ConfirmContent::acceptsReturnKey() { return true; }

void ConfirmContent::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto band = juce::jmin (h, 40);
    layOutHeaderRow (headerLabel, titleLabel, w, band);

    // On a card 212 high the label ends at 46 + 100 = 146, 12 above the buttons. The limits at 0
    // prevent a negative height on a very low card.
    const auto messageHeight = juce::jmax (juce::jmin (h - band, juce::jmax (h - 100, 0)) - 12, 0);
    messageLabel.setBounds (14, band + 6, juce::jmax (w - 28, 0), messageHeight);

    layOutButtons (w, h, confirmButton, cancelButton.isVisible() ? &cancelButton : nullptr);
}

//==============================================================================
TextInputContent::TextInputContent (const juce::String& title, const juce::String& prompt,
                                    const juce::String& initialText)
    : acceptButton ({}, makeButtonFont (16.0f)), cancelButton ("CANCEL", makeButtonFont (16.0f))
{
    setUpHeaderRow (*this, headerLabel, titleLabel, title);
    setUpMessage (*this, promptLabel, prompt);

    textField.setMultiLine (false);
    textField.setReturnKeyStartsNewLine (false);
    textField.setFont (makeButtonFont (16.0f));
    textField.setJustification (juce::Justification::centred);
    textField.setColour (juce::TextEditor::backgroundColourId, darkSurfaceColour);
    textField.setColour (juce::TextEditor::textColourId, juce::Colours::white);
    textField.setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    textField.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    textField.setColour (juce::TextEditor::highlightColourId, hoverPinkColour.withAlpha ((juce::uint8) 0x42));
    textField.setColour (juce::TextEditor::highlightedTextColourId, juce::Colours::white);
    textField.setColour (juce::CaretComponent::caretColourId, hoverPinkColour);
    textField.setColour (juce::ScrollBar::thumbColourId, scrollThumbColour);
    textField.setColour (juce::ScrollBar::trackColourId, trackSurfaceColour);
    textField.setText (initialText, false);
    textField.returnHandler = [this]
    {
        // A copy: the submit may end in the card's deletion.
        if (auto submit = onSubmit)
            submit();
    };
    addAndMakeVisible (textField);

    styleDialogButton (acceptButton);
    addAndMakeVisible (acceptButton);
    styleDialogButton (cancelButton);
    addAndMakeVisible (cancelButton);
}

TextInputContent::~TextInputContent() = default;

bool TextInputContent::acceptsReturnKey() { return true; }

void TextInputContent::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto band = juce::jmin (h, 48);
    layOutHeaderRow (headerLabel, titleLabel, w, band);

    // At 640 × 224 a prompt measuring 20 gets the minimum of 36, and gap is (224 − 48 − 36 − 94) /
    // 2 = 23: the prompt starts at y = 77, the field runs from 115 to 147 and the buttons start at
    // 170.
    const auto promptHeight = juce::jlimit (36, 48, promptLabel.getTextHeight (w - 24) + 12);
    const auto gap = juce::jmax ((h - band - promptHeight - 94) / 2, 0);
    promptLabel.setBounds (12, band + 6 + gap, juce::jmax (w - 24, 0), juce::jmax (promptHeight - 12, 0));
    textField.setBounds (24, band + 8 + gap + promptHeight, juce::jmax (w - 48, 0), 32);

    layOutButtons (w, h, acceptButton, &cancelButton);
}

//==============================================================================
PresetNameContent::PresetNameContent (const juce::String& title, const juce::String& prompt,
                                      const juce::String& proposedName)
    : TextInputContent (title, prompt, proposedName)
{
    // Laid out with the prompt measured in its 16-pixel font, then shown in 15.
    setSize (640, 224);
    promptLabel.setFont (makeButtonFont (15.0f));
    // A new font leaves the bounds as they are, so no resize follows from it; the label's layout
    // is run directly.
    promptLabel.resized();
    acceptButton.setButtonText ("SAVE");
}

PresetNameContent::~PresetNameContent() = default;
} // namespace TavDialog
