// The set-up every knob, slider, caption and attachment of the window goes
// through, whichever area it lies in: rotary image knobs, readout formats,
// captions, tagged attachments and the option buttons' colours.

#include "PluginEditor.h"

#include "ui/ControlProperties.h"

namespace
{
namespace props = TavUI::ControlProperties;

/** The control's attachment to its parameter (none when the parameter is
    missing), with the control tagged for the AAX shield either way. */
template <typename Attachment, typename Control>
std::unique_ptr<Attachment> bindTagged (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID,
                                        Control& control)
{
    std::unique_ptr<Attachment> attachment;

    if (state.getParameter (parameterID) != nullptr)
        attachment = std::make_unique<Attachment> (state, parameterID, control);

    tavAaxAutomation::tagControlForAaxAutomation (control, state, parameterID);
    return attachment;
}

/** Whole numbers or two decimals, percent scaling or none, and the suffix;
    the text is updated at once. */
void setReadoutText (juce::Slider& slider, bool integer, bool percent, const juce::String& suffix)
{
    slider.getProperties().set (props::integerDisplay, integer);
    slider.getProperties().set (props::percentDisplay, percent);
    slider.setNumDecimalPlacesToDisplay (integer ? 0 : 2);
    slider.setTextValueSuffix (suffix);
    slider.updateText();
}
} // namespace

void MorlithAudioProcessorEditor::setupKnobIn (juce::Component& parent, juce::Slider& slider,
                                               const juce::String& imageName, float readoutHeight,
                                               juce::Colour readoutColour)
{
    parent.addAndMakeVisible (slider);
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    slider.getProperties().set (props::knobType, imageName);
    if (auto* knob = dynamic_cast<InteractiveSlider*> (&slider))
        knob->setReadoutFontHeight (readoutHeight);
    slider.setColour (juce::Slider::textBoxTextColourId, readoutColour);
}

void MorlithAudioProcessorEditor::useReadoutFormat (juce::Slider& slider, ReadoutFormat format)
{
    switch (format)
    {
        case ReadoutFormat::percent: usePercentFormat (slider); break;
        case ReadoutFormat::hertz: useHertzFormat (slider); break;
        case ReadoutFormat::timesDecimal: useDecimalFormat (slider, "x"); break;
        case ReadoutFormat::plainDecimal: useDecimalFormat (slider, ""); break;
        case ReadoutFormat::none: break;
    }
}

void MorlithAudioProcessorEditor::usePercentFormat (juce::Slider& slider)
{
    setReadoutText (slider, true, true, "%");
}

void MorlithAudioProcessorEditor::useHertzFormat (juce::Slider& slider)
{
    setReadoutText (slider, true, false, " Hz");
}

void MorlithAudioProcessorEditor::useDecimalFormat (juce::Slider& slider, const juce::String& suffix)
{
    setReadoutText (slider, false, false, suffix);
}

void MorlithAudioProcessorEditor::makeCaptionIn (juce::Component& parent, juce::Label& label, const juce::String& text,
                                                 const juce::Font& font, juce::Colour colour)
{
    parent.addAndMakeVisible (label);
    label.setText (text, juce::dontSendNotification);
    label.setFont (font);
    label.setColour (juce::Label::textColourId, colour);
    label.setJustificationType (juce::Justification::centred);
}

std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>
    MorlithAudioProcessorEditor::makeSliderAttachment (juce::AudioProcessorValueTreeState& state,
                                                       const juce::String& parameterID, juce::Slider& slider)
{
    return bindTagged<SliderAttachment> (state, parameterID, slider);
}

std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment>
    MorlithAudioProcessorEditor::makeButtonAttachment (juce::AudioProcessorValueTreeState& state,
                                                       const juce::String& parameterID, juce::Button& button)
{
    return bindTagged<ButtonAttachment> (state, parameterID, button);
}

void MorlithAudioProcessorEditor::applyButtonColours (BarButton& button, const ButtonColours& colours)
{
    button.setColours (colours.background, colours.text);
    button.repaint();
    button.getProperties().set (props::hoverARGB, (int) colours.hover.getARGB());
    button.repaint();
}
