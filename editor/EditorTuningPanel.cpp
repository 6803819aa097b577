// The tuning panel (key G): the six tuning knobs (DRIVE, MIX, LIMIT, HP X,
// LP X, BIAS), RESO and V3. Their construction, layout, looks, and the
// panel's opening and closing.

#include "EditorLayout.h"
#include "PluginEditor.h"

#include "engine/PluginProcessor.h"
#include "ui/Fonts.h"
#include "ui/Timings.h"

namespace
{
const juce::Colour& tuningReadoutColour = whiteColour;
const juce::Colour& darkReadoutColour = blackColour;
} // namespace

void MorlithAudioProcessorEditor::buildTuningPanel()
{
    auto& p = *processor;
    using Format = ReadoutFormat;

    struct TuningKnob
    {
        InteractiveSlider& knob;
        const char* image;
        ReadoutFormat format;
        double minimum, maximum, step;
        bool darkReadout;
        float value;
        juce::Label& caption;
        const char* captionText;
    };

    const TuningKnob tuningKnobs[] = {
        { tuningDriveKnob, "knobPurpleSmall", Format::percent, 0.0, 400.0, 0.01, false, p.getTuningDrive(), tuningDriveCaption, "DRIVE" },
        { tuningMixKnob, "knobPurpleSmall", Format::percent, 0.0, 400.0, 0.01, false, p.getTuningMix(), tuningMixCaption, "MIX" },
        { tuningLimitKnob, "legacyWhite", Format::hertz, 10.0, 500.0, 0.01, true, p.getTuningLimit(), tuningLimitCaption, "LIMIT" },
        { tuningHpKnob, "knobPurpleSmall", Format::timesDecimal, 0.5, 2.0, 0.001, false, p.getTuningHpRatio(), tuningHpCaption, "HP X" },
        { tuningLpKnob, "knobPurpleSmall", Format::timesDecimal, 3.0, 10.0, 0.001, false, p.getTuningLpRatio(), tuningLpCaption, "LP X" },
        { tuningBiasKnob, "legacyWhite", Format::plainDecimal, 0.0, 0.5, 0.001, true, p.getTuningBias(), tuningBiasCaption, "BIAS" },
    };

    int tuningIndex = 0;

    for (const auto& k : tuningKnobs)
    {
        setupTuningKnob (k.knob, k.image, 18.0f);
        useReadoutFormat (k.knob, k.format);
        k.knob.setRange (k.minimum, k.maximum, k.step);

        if (k.darkReadout)
            k.knob.setColour (juce::Slider::textBoxTextColourId, darkReadoutColour);

        k.knob.setValue ((double) k.value, juce::dontSendNotification);
        auto* knob = &k.knob;
        k.knob.onValueChange = [this, tuningIndex, knob] { tuningKnobChanged (tuningIndex, knob->getValue()); };
        makeTuningCaption (k.caption, k.captionText);
        ++tuningIndex;
    }

    // The first row's captions reach 8 px into the second row's knobs; they
    // lie above those knobs so that their text stays whole.
    for (auto* caption : { &tuningDriveCaption, &tuningMixCaption, &tuningLimitCaption })
        caption->toFront (false);

    for (auto* b : { &resoOrderButton, &v3Button })
    {
        tuningPanel.addAndMakeVisible (*b);
        b->addListener (this);
    }
}

void MorlithAudioProcessorEditor::setupTuningKnob (juce::Slider& slider, const juce::String& imageName, float readoutHeight)
{
    setupKnobIn (tuningPanel, slider, imageName, readoutHeight, tuningReadoutColour);
}

void MorlithAudioProcessorEditor::makeTuningCaption (juce::Label& label, const juce::String& text)
{
    makeCaptionIn (tuningPanel, label, text, makeButtonFont (16.0f), tuningReadoutColour);
}

void MorlithAudioProcessorEditor::tuningKnobChanged (int tuningIndex, double value)
{
    const auto v = (float) value;

    switch (tuningIndex)
    {
        case 0: processor->setTuningDrive (v); break;
        case 1: processor->setTuningMix (v); break;
        case 2: processor->setTuningLimit (v); break;
        case 3: processor->setTuningHpRatio (v); break;
        case 4: processor->setTuningLpRatio (v); break;
        case 5: processor->setTuningBias (v); break;
        default: break;
    }
}

//==============================================================================
void MorlithAudioProcessorEditor::layoutTuningPanel()
{
    namespace L = EditorLayout::tuningPanel;

    tuningPanel.setBounds (EditorLayout::window::tuningPanel);
    resoOrderButton.setBounds (L::resoOrderButton);
    v3Button.setBounds (L::v3Button);
    tuningDriveKnob.setBounds (L::tuningDriveKnob);
    tuningMixKnob.setBounds (L::tuningMixKnob);
    tuningLimitKnob.setBounds (L::tuningLimitKnob);
    tuningDriveCaption.setBounds (L::tuningDriveCaption);
    tuningMixCaption.setBounds (L::tuningMixCaption);
    tuningLimitCaption.setBounds (L::tuningLimitCaption);
    tuningHpKnob.setBounds (L::tuningHpKnob);
    tuningLpKnob.setBounds (L::tuningLpKnob);
    tuningBiasKnob.setBounds (L::tuningBiasKnob);
    tuningHpCaption.setBounds (L::tuningHpCaption);
    tuningLpCaption.setBounds (L::tuningLpCaption);
    tuningBiasCaption.setBounds (L::tuningBiasCaption);
}

//==============================================================================
void MorlithAudioProcessorEditor::restyleTuningButtons()
{
    const bool post = processor->bassResoPostDrive.load();
    resoOrderButton.setButtonText (post ? "RESO AFTER" : "RESO BEFORE");
    applyButtonColours (resoOrderButton, optionToggleColours (post));

    const bool v3 = processor->v3Enabled.load();
    v3Button.setButtonText (v3 ? "V3 ON" : "V3 OFF");
    applyButtonColours (v3Button, optionToggleColours (v3));
}

void MorlithAudioProcessorEditor::toggleTuningPanel()
{
    closeStateMenu();

    if (tuningPanel.isVisible())
    {
        fadePanelOut (tuningPanel, tavrin::ui::timing::fadeMs);
        refreshOverlayOrder();
        return;
    }

    // The "+" button keeps its state and its "-": the options panel is only
    // pushed aside.
    if (optionsPanel.isVisible())
        fadePanelOut (optionsPanel, tavrin::ui::timing::quickFadeMs);

    fadePanelIn (tuningPanel);
    refreshOverlayOrder();
}
