// The options panel ("+"): IN, HEADROOM and MIX, the limiter-mode button,
// TRAFO, the phase button with its delay, and the version line. Their
// construction, layout, looks, and the panel's opening and closing.

#include "EditorLayout.h"
#include "PluginEditor.h"

#include "engine/PluginProcessor.h"
#include "ui/Fonts.h"
#include "ui/Timings.h"

namespace
{
const juce::Colour& optionsReadoutColour = darkSurfaceColour;
const juce::Colour& optionsCaptionColour = lightTextColour;

const juce::String versionText()
{
#ifdef JucePlugin_VersionString
    return juce::String ("Morlith v") + JucePlugin_VersionString;
#else
    return "Morlith v1.5.0";
#endif
}

bool parameterIsOn (juce::AudioProcessorValueTreeState& state, const char* id)
{
    if (auto* p = state.getParameter (id))
        return p->getValue() > 0.5f;

    return false;
}
} // namespace

void MorlithAudioProcessorEditor::buildOptionsKnobs()
{
    struct OptionsKnob
    {
        InteractiveSlider& knob;
        ReadoutFormat format;
        bool percentRangeFromFull; // 0..100 in steps of 0.01, at 100 until the attachment says otherwise
        const char* parameterID;
        std::unique_ptr<SliderAttachment>& attachment;
        juce::Label& caption;
        const char* captionText;
    };

    const OptionsKnob optionsKnobs[] = {
        { inputKnob, ReadoutFormat::none, false, ParamIDs::inputGain, inputAttachment, inputCaption, "in" },
        { globalMixKnob, ReadoutFormat::percent, true, ParamIDs::globalMix, globalMixAttachment, globalMixCaption, "mix" },
        { headroomKnob, ReadoutFormat::percent, false, ParamIDs::headroom, headroomAttachment, headroomCaption, "headroom" },
    };

    for (const auto& k : optionsKnobs)
    {
        setupOptionsKnob (k.knob, "legacyWhite", 16.0f);

        if (k.percentRangeFromFull)
            k.knob.setRange (0.0, 100.0, 0.01);

        useReadoutFormat (k.knob, k.format);

        if (k.percentRangeFromFull)
            k.knob.setValue (100.0, juce::sendNotificationAsync);

        k.attachment = makeSliderAttachment (processor->parameters, k.parameterID, k.knob);
        makeOptionsCaption (k.caption, k.captionText);
    }
}

void MorlithAudioProcessorEditor::setupOptionsKnob (juce::Slider& slider, const juce::String& imageName, float readoutHeight)
{
    setupKnobIn (optionsPanel, slider, imageName, readoutHeight, optionsReadoutColour);
}

void MorlithAudioProcessorEditor::makeOptionsCaption (juce::Label& label, const juce::String& text)
{
    makeCaptionIn (optionsPanel, label, text, makeButtonFont (16.0f), optionsCaptionColour);
}

void MorlithAudioProcessorEditor::buildOptionsButtons()
{
    optionsPanel.addAndMakeVisible (clipModeButton);
    clipModeButton.addListener (this);
    addOptionToggle (trafoButton, ParamIDs::trafoOn, trafoAttachment);
    addOptionToggle (phaseButton, ParamIDs::wetPolarity, phaseAttachment);
    optionsPanel.addAndMakeVisible (delayControl);
    installDelayControlCallbacks();
}

void MorlithAudioProcessorEditor::addOptionToggle (BarButton& button, const juce::String& parameterID,
                                                   std::unique_ptr<ButtonAttachment>& attachment)
{
    optionsPanel.addAndMakeVisible (button);
    button.addListener (this);
    button.setClickingTogglesState (true);
    attachment = makeButtonAttachment (processor->parameters, parameterID, button);
}

void MorlithAudioProcessorEditor::installDelayControlCallbacks()
{
    auto* state = &processor->parameters;

    delayControl.setCallbacks (
        [state]() -> float
        {
            if (auto* p = state->getParameter (ParamIDs::msDelayForPhase))
                return p->convertFrom0to1 (p->getValue());
            return 0.0f;
        },
        [state] (float ms)
        {
            if (auto* p = state->getParameter (ParamIDs::msDelayForPhase))
                p->setValueNotifyingHost (p->convertTo0to1 (juce::jlimit (0.0f, 6.0f, ms)));
        },
        [state]
        {
            if (auto* p = state->getParameter (ParamIDs::msDelayForPhase))
                p->beginChangeGesture();
        },
        [state]
        {
            if (auto* p = state->getParameter (ParamIDs::msDelayForPhase))
                p->endChangeGesture();
        });
}

void MorlithAudioProcessorEditor::buildVersionLabel()
{
    optionsPanel.addAndMakeVisible (versionLabel);
    versionLabel.setText (versionText(), juce::dontSendNotification);
    versionLabel.setFont (makeTitleFont (16.0f));
    versionLabel.setColour (juce::Label::textColourId, accentPurpleColour);
    versionLabel.setJustificationType (juce::Justification::centred);
    versionLabel.setInterceptsMouseClicks (false, false);
}

//==============================================================================
void MorlithAudioProcessorEditor::layoutOptionsPanel()
{
    namespace L = EditorLayout::optionsPanel;

    optionsPanel.setBounds (EditorLayout::window::optionsPanel);
    clipModeButton.setBounds (L::clipModeButton);
    trafoButton.setBounds (L::trafoButton);
    phaseButton.setBounds (L::phaseButton);
    delayControl.setBounds (L::delayControl);
    inputKnob.setBounds (L::inputKnob);
    headroomKnob.setBounds (L::headroomKnob);
    globalMixKnob.setBounds (L::globalMixKnob);
    inputCaption.setBounds (L::inputCaption);
    headroomCaption.setBounds (L::headroomCaption);
    globalMixCaption.setBounds (L::globalMixCaption);
    versionLabel.setBounds (L::versionLabel);
}

//==============================================================================
void MorlithAudioProcessorEditor::restyleToggleButtons()
{
    auto& state = processor->parameters;
    const bool trafo = parameterIsOn (state, ParamIDs::trafoOn);
    const bool polarity = parameterIsOn (state, ParamIDs::wetPolarity);

    applyButtonColours (trafoButton, optionToggleColours (trafo));
    phaseButton.setButtonText (polarity ? "PH 180" : "PH 0");
    applyButtonColours (phaseButton, optionToggleColours (polarity));
}

void MorlithAudioProcessorEditor::restyleClipModeButton()
{
    const auto index = getChoiceIndex (processor->parameters, ParamIDs::clipMode);
    static const char* const texts[] = { "OFF", "SAFE", "AGGRO" };
    clipModeButton.setButtonText (texts[index]);
    applyButtonColours (clipModeButton, clipModeColours (index));
}

void MorlithAudioProcessorEditor::onOptionsButtonClicked()
{
    const bool on = optionsButton.getToggleState();
    optionsButton.setButtonText (on ? "-" : "+");

    if (on)
    {
        if (tuningPanel.isVisible())
            fadePanelOut (tuningPanel, tavrin::ui::timing::quickFadeMs);

        fadePanelIn (optionsPanel);
    }
    else
    {
        fadePanelOut (optionsPanel, tavrin::ui::timing::fadeMs);
    }

    refreshOverlayOrder();
}
