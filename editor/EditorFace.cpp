// The face: the LOW section (RESO, GRIT, MIX, FREQ LOW and its drive), the
// OUT knob, the HI section (FREQ HI, WIDTH, MIX and its drive), the meter's
// slot and the overlays that lie over the face (the bypass dim, the preset
// flash). Their construction, looks and layout.

#include "EditorLayout.h"
#include "PluginEditor.h"

#include "engine/PluginProcessor.h"
#include "ui/ControlProperties.h"
#include "ui/Fonts.h"

#include <cmath>

namespace
{
namespace props = TavUI::ControlProperties;

const juce::Colour& mainReadoutColour = lightTextColour;
const juce::Colour& outputReadoutColour = darkSurfaceColour;
} // namespace

void MorlithAudioProcessorEditor::buildFace()
{
    auto& state = processor->parameters;
    using Format = ReadoutFormat;

    struct MainKnob
    {
        InteractiveSlider& knob;
        const char* image;
        float readoutHeight;
        ReadoutFormat format; // none: the output knob, with its dark readout
        const char* parameterID;
        std::unique_ptr<SliderAttachment>& attachment;
        juce::Label& caption;
        const char* captionText;
    };

    const MainKnob mainKnobs[] = {
        { lowResoKnob, "knobPurpleSmall", 18.0f, Format::percent, ParamIDs::bassAmplitude, lowResoAttachment, lowResoCaption, "RESO" },
        { lowGritKnob, "knobPurpleSmall", 18.0f, Format::percent, ParamIDs::kem, lowGritAttachment, lowGritCaption, "GRIT" },
        { lowMixKnob, "knobPurpleSmall", 18.0f, Format::percent, ParamIDs::bassDriveAmount, lowMixAttachment, lowMixCaption, "MIX" },
        { lowFreqKnob, "knobPurpleBig", 40.0f, Format::hertz, ParamIDs::bassFrequency, lowFreqAttachment, lowFreqCaption, "FREQ LOW" },
        { outputKnob, "knobWhiteSmall", 18.0f, Format::none, ParamIDs::outputGain, outputAttachment, outputCaption, "OUT" },
        { hiFreqKnob, "knobBlueBig", 40.0f, Format::hertz, ParamIDs::mainDriveFrequency, hiFreqAttachment, hiFreqCaption, "FREQ HI" },
        { hiWidthKnob, "knobBlueSmall", 18.0f, Format::percent, ParamIDs::mainDriveQ, hiWidthAttachment, hiWidthCaption, "WIDTH" },
        { hiMixKnob, "knobBlueSmall", 18.0f, Format::percent, ParamIDs::mainDriveAmount, hiMixAttachment, hiMixCaption, "MIX" },
    };

    for (const auto& k : mainKnobs)
    {
        setupMainKnob (k.knob, k.image, k.readoutHeight);

        if (k.format == Format::none)
            k.knob.setColour (juce::Slider::textBoxTextColourId, outputReadoutColour);
        else
            useReadoutFormat (k.knob, k.format);

        k.attachment = makeSliderAttachment (state, k.parameterID, k.knob);
        makeMainCaption (k.caption, k.captionText);
    }

    outputCaption.setColour (juce::Label::textColourId, whiteColour);

    setupLinearSlider (lowDriveSlider, "sliderPurple");
    lowDriveAttachment = makeSliderAttachment (state, ParamIDs::bassDrive, lowDriveSlider);
    makeMainCaption (lowDriveCaption, "DRIVE");
    lowDriveFader = makeDriveFader (lowDriveSlider, lowDriveCaption);

    setupLinearSlider (hiDriveSlider, "sliderBlue");
    hiDriveAttachment = makeSliderAttachment (state, ParamIDs::mainDriveSaturation, hiDriveSlider);
    makeMainCaption (hiDriveCaption, "DRIVE");
    hiDriveFader = makeDriveFader (hiDriveSlider, hiDriveCaption);
}

void MorlithAudioProcessorEditor::setupMainKnob (juce::Slider& slider, const juce::String& imageName, float readoutHeight)
{
    setupKnobIn (*this, slider, imageName, readoutHeight, mainReadoutColour);
}

void MorlithAudioProcessorEditor::setupLinearSlider (juce::Slider& slider, const juce::String& thumbImageName)
{
    addAndMakeVisible (slider);
    slider.setSliderStyle (juce::Slider::LinearHorizontal);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    slider.getProperties().set (props::linearThumbImage, thumbImageName);
    slider.getProperties().set (props::linearThumbWidth, 40);
    slider.getProperties().set (props::linearThumbHeight, 46);
}

void MorlithAudioProcessorEditor::makeMainCaption (juce::Label& label, const juce::String& text)
{
    makeCaptionIn (*this, label, text, makeJostFont (28.0f), mainReadoutColour);
}

juce::String MorlithAudioProcessorEditor::driveValueText (double value)
{
    if (! std::isfinite (value))
        value = 0.0;

    return juce::String ((juce::int64) std::nearbyint (value)) + "%";
}

std::unique_ptr<ValueLabelFader> MorlithAudioProcessorEditor::makeDriveFader (juce::Slider& slider, juce::Label& caption)
{
    auto* s = &slider;
    auto fader = std::make_unique<ValueLabelFader> (
        slider, caption, [s] { return driveValueText (s->getValue()); }, true, "DRIVE", 2.5, 0.25);
    fader->setValueStyle (makeJostFont (28.0f), mainReadoutColour);
    return fader;
}

//==============================================================================
void MorlithAudioProcessorEditor::bindBypassAndAddOverlays()
{
    bypassAttachment = makeButtonAttachment (processor->parameters, ParamIDs::bypassOn, bypassButton);

    addChildComponent (bypassDimOverlay);
    bypassDimOverlay.setInterceptsMouseClicks (false, false);
    bypassDimOverlay.setWantsKeyboardFocus (true);
    bypassDimOverlay.fillColour = juce::Colours::black;
    bypassDimOverlay.cornerRadius = 0.0f;

    addChildComponent (presetFlashOverlay);
    presetFlashOverlay.fillColour = juce::Colours::white;
    presetFlashOverlay.cornerRadius = 0.0f;
    presetFlashOverlay.roundTopLeft = presetFlashOverlay.roundTopRight = false;
    presetFlashOverlay.roundBottomLeft = presetFlashOverlay.roundBottomRight = false;

    addAndMakeVisible (levelMeter);
    levelMeter.setOpaque (false);
}

void MorlithAudioProcessorEditor::showInitialBypassAndToggles()
{
    if (auto* bypass = processor->parameters.getParameter (ParamIDs::bypassOn))
    {
        shownBypass = bypass->getValue() > 0.5f;
        // The refresh compares against this; without it the first poll after
        // opening with bypass on would take the dim away again.
        bypassOnValue.store (shownBypass);
    }

    bypassDimOverlay.setAlpha (shownBypass ? bypassDimAlpha : 0.0f);
    bypassDimOverlay.setVisible (shownBypass);

    // The meter is added after the dim; put the dim over it as every later
    // bypass change does, so the face is dimmed as a whole from the start.
    if (shownBypass)
        refreshOverlayOrder();

    restyleClipModeButton();
    restyleToggleButtons();
}

//==============================================================================
void MorlithAudioProcessorEditor::layoutFace()
{
    namespace L = EditorLayout::window;

    lowResoKnob.setBounds (L::lowResoKnob);
    lowGritKnob.setBounds (L::lowGritKnob);
    lowMixKnob.setBounds (L::lowMixKnob);
    lowFreqKnob.setBounds (L::lowFreqKnob);
    hiFreqKnob.setBounds (L::hiFreqKnob);
    hiWidthKnob.setBounds (L::hiWidthKnob);
    hiMixKnob.setBounds (L::hiMixKnob);
    outputKnob.setBounds (L::outputKnob);

    lowResoCaption.setBounds (L::lowResoCaption);
    lowGritCaption.setBounds (L::lowGritCaption);
    lowMixCaption.setBounds (L::lowMixCaption);
    lowFreqCaption.setBounds (L::lowFreqCaption);
    outputCaption.setBounds (L::outputCaption);
    hiFreqCaption.setBounds (L::hiFreqCaption);
    hiWidthCaption.setBounds (L::hiWidthCaption);
    hiMixCaption.setBounds (L::hiMixCaption);

    lowDriveSlider.setBounds (L::lowDriveSlider);
    hiDriveSlider.setBounds (L::hiDriveSlider);
    lowDriveCaption.setBounds (L::lowDriveCaption);
    hiDriveCaption.setBounds (L::hiDriveCaption);

    levelMeter.setBounds (L::levelMeter);
}
