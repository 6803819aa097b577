#include "PluginEditor.h"

#include "BinaryData.h"
#include "engine/PluginProcessor.h"
#include "state/PresetStore.h"
#include "ui/ControlProperties.h"
#include "ui/Fonts.h"
#include "ui/UiClock.h"

#include <cmath>

namespace
{
namespace props = TavUI::ControlProperties;

const juce::Colour mainReadoutColour { 0xffe6e7e8 };
const juce::Colour optionsReadoutColour { 0xff2d2d2d };
const juce::Colour tuningReadoutColour { 0xffffffff };
const juce::Colour darkReadoutColour { 0xff000000 };
const juce::Colour versionColour { 0xff821782 };

const juce::String versionText()
{
#ifdef JucePlugin_VersionString
    return juce::String ("Morlith v") + JucePlugin_VersionString;
#else
    return "Morlith v1.5.0";
#endif
}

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

/** A caption of width w + 2g and height g, centred under the knob, g below it. */
void placeCaptionBelow (juce::Label& caption, juce::Rectangle<int> knob)
{
    constexpr int gap = 16;
    const auto width = knob.getWidth() + 2 * gap;
    caption.setBounds (knob.getX() + knob.getWidth() / 2 - width / 2, knob.getBottom() + gap, width, gap);
}
} // namespace

//==============================================================================
void InfoPanelToggleButton::startHoverAnimation (float target)
{
    hoverFrom = hoverAmount;
    hoverTo = juce::jlimit (0.0f, 1.0f, target);
    hoverStartMs = tavrin::ui::Clock::getMillisecondCounter();
    startTimer (16);
}

void InfoPanelToggleButton::mouseEnter (const juce::MouseEvent& e)
{
    juce::TextButton::mouseEnter (e);
    startHoverAnimation (1.0f);
}

void InfoPanelToggleButton::mouseExit (const juce::MouseEvent& e)
{
    juce::TextButton::mouseExit (e);
    startHoverAnimation (0.0f);
}

void InfoPanelToggleButton::mouseDown (const juce::MouseEvent& e)
{
    juce::TextButton::mouseDown (e);
    startHoverAnimation (1.0f);
}

void InfoPanelToggleButton::mouseUp (const juce::MouseEvent& e)
{
    juce::TextButton::mouseUp (e);
}

void InfoPanelToggleButton::timerCallback()
{
    const auto elapsed = (float) (tavrin::ui::Clock::getMillisecondCounter() - hoverStartMs);
    const auto t = juce::jlimit (0.0f, 1.0f, elapsed / 250.0f);
    const auto eased = t * t * (3.0f - 2.0f * t);
    hoverAmount = hoverFrom + (hoverTo - hoverFrom) * eased;

    if (t >= 1.0f)
    {
        hoverAmount = hoverTo;
        stopTimer();
    }

    repaint();
}

InfoPanelClickAwayOverlay::InfoPanelClickAwayOverlay()
{
    setInterceptsMouseClicks (true, false);
    setMouseClickGrabsKeyboardFocus (false);
    setWantsKeyboardFocus (false);
}

void InfoPanelClickAwayOverlay::mouseDown (const juce::MouseEvent&)
{
    if (onClick)
        onClick();
}

//==============================================================================
MorlithAudioProcessorEditor::MorlithAudioProcessorEditor (MorlithAudioProcessor& p)
    : tavAaxAutomation::Editor (p),
      poller ([this] { handleAsyncUpdate(); }),
      processor (&p),
      presetStore (p.presetStore.get()),
      presetNameButton ("Default", makeRegularFont (17.0f)),
      prevPresetButton ("<", makeButtonFont (18.0f)),
      nextPresetButton (">", makeButtonFont (18.0f)),
      slotAButton ("A", makeButtonFont (18.0f)),
      slotBButton ("B", makeButtonFont (18.0f)),
      optionsButton ("+", makeButtonFont (23.0f)),
      bypassButton ("BYP", makeButtonFont (18.0f)),
      manualButton ("MANUAL", makeButtonFont (15.0f)),
      websiteButton ("WEBSITE", makeButtonFont (15.0f)),
      shortcutsButton ("SHORTCUTS", makeButtonFont (15.0f)),
      clipModeButton ("SAFE", makeButtonFont (15.0f)),
      trafoButton ("TRAFO", makeButtonFont (15.0f)),
      phaseButton ("PH 0", makeButtonFont (15.0f)),
      resoOrderButton ("RESO AFTER", makeButtonFont (15.0f)),
      v3Button ("V3", makeButtonFont (15.0f)),
      levelMeter (p)
{
    auto& state = p.parameters;

    // 2
    tavAaxAutomation::tagControlForAaxAutomation (clipModeButton, state, ParamIDs::clipMode);
    tavAaxAutomation::tagControlForAaxAutomation (delayControl, state, ParamIDs::msDelayForPhase);

    // 3
    setLookAndFeel (&knobLookAndFeel);
    calloutLookAndFeel = std::make_unique<TransparentCalloutLaf_Global>();

    // 4
    p.addChangeListener (this);

    // 5
    backgroundImage = juce::ImageCache::getFromMemory (BinaryData::ML_BG_png, BinaryData::ML_BG_pngSize);

    // 6: the main face, then the options knobs.
    struct MainKnob
    {
        InteractiveSlider& knob;
        const char* image;
        float readoutHeight;
        int format; // 0 none, 1 percent, 2 hertz
        const char* parameterID;
        std::unique_ptr<SliderAttachment>& attachment;
        juce::Label& caption;
        const char* captionText;
    };

    const MainKnob mainKnobs[] = {
        { lowResoKnob, "knobPurpleSmall", 18.0f, 1, ParamIDs::bassAmplitude, lowResoAttachment, lowResoCaption, "RESO" },
        { lowGritKnob, "knobPurpleSmall", 18.0f, 1, ParamIDs::kem, lowGritAttachment, lowGritCaption, "GRIT" },
        { lowMixKnob, "knobPurpleSmall", 18.0f, 1, ParamIDs::bassDriveAmount, lowMixAttachment, lowMixCaption, "MIX" },
        { lowFreqKnob, "knobPurpleBig", 40.0f, 2, ParamIDs::bassFrequency, lowFreqAttachment, lowFreqCaption, "FREQ LOW" },
        { outputKnob, "knobWhiteSmall", 18.0f, 0, ParamIDs::outputGain, outputAttachment, outputCaption, "OUT" },
        { hiFreqKnob, "knobBlueBig", 40.0f, 2, ParamIDs::mainDriveFrequency, hiFreqAttachment, hiFreqCaption, "FREQ HI" },
        { hiWidthKnob, "knobBlueSmall", 18.0f, 1, ParamIDs::mainDriveQ, hiWidthAttachment, hiWidthCaption, "WIDTH" },
        { hiMixKnob, "knobBlueSmall", 18.0f, 1, ParamIDs::mainDriveAmount, hiMixAttachment, hiMixCaption, "MIX" },
    };

    for (const auto& k : mainKnobs)
    {
        setupMainKnob (k.knob, k.image, k.readoutHeight);

        if (k.format == 1)
            usePercentFormat (k.knob);
        else if (k.format == 2)
            useHertzFormat (k.knob);
        else
            k.knob.setColour (juce::Slider::textBoxTextColourId, optionsReadoutColour);

        k.attachment = makeSliderAttachment (state, k.parameterID, k.knob);
        makeMainCaption (k.caption, k.captionText);
    }

    outputCaption.setColour (juce::Label::textColourId, juce::Colours::white);

    setupLinearSlider (lowDriveSlider, "sliderPurple");
    lowDriveAttachment = makeSliderAttachment (state, ParamIDs::bassDrive, lowDriveSlider);
    makeMainCaption (lowDriveCaption, "DRIVE");
    lowDriveFader = makeDriveFader (lowDriveSlider, lowDriveCaption);

    setupLinearSlider (hiDriveSlider, "sliderBlue");
    hiDriveAttachment = makeSliderAttachment (state, ParamIDs::mainDriveSaturation, hiDriveSlider);
    makeMainCaption (hiDriveCaption, "DRIVE");
    hiDriveFader = makeDriveFader (hiDriveSlider, hiDriveCaption);

    setupOptionsKnob (inputKnob, "legacyWhite", 16.0f);
    inputAttachment = makeSliderAttachment (state, ParamIDs::inputGain, inputKnob);
    makeOptionsCaption (inputCaption, "in");

    setupOptionsKnob (globalMixKnob, "legacyWhite", 16.0f);
    globalMixKnob.setRange (0.0, 100.0, 0.01);
    usePercentFormat (globalMixKnob);
    globalMixKnob.setValue (100.0, juce::sendNotificationAsync);
    globalMixAttachment = makeSliderAttachment (state, ParamIDs::globalMix, globalMixKnob);
    makeOptionsCaption (globalMixCaption, "mix");

    setupOptionsKnob (headroomKnob, "legacyWhite", 16.0f);
    usePercentFormat (headroomKnob);
    headroomAttachment = makeSliderAttachment (state, ParamIDs::headroom, headroomKnob);
    makeOptionsCaption (headroomCaption, "headroom");

    // 7
    for (auto* panel : { &optionsPanel, &tuningPanel, &infoPanel })
    {
        addChildComponent (*panel);
        panel->setOpaque (false);
        panel->setVisible (false);
    }

    addChildComponent (clickAwayOverlay);
    clickAwayOverlay.setVisible (false);
    clickAwayOverlay.onClick = [this]
    {
        if (! closing && modalHostCount <= 0 && infoPanel.isVisible())
            toggleInfoPanel();
    };

    // 8
    addAndMakeVisible (infoToggleButton);
    infoToggleButton.setButtonText ({});
    for (auto id : { juce::TextButton::buttonColourId, juce::TextButton::buttonOnColourId,
                     juce::TextButton::textColourOffId, juce::TextButton::textColourOnId })
        infoToggleButton.setColour (id, juce::Colour (0x00000000));
    infoToggleButton.setWantsKeyboardFocus (false);
    hitboxLookAndFeel = std::make_unique<TavrinHitboxLNF>();
    infoToggleButton.setLookAndFeel (hitboxLookAndFeel.get());
    infoToggleButton.onClick = [this] { toggleInfoPanel(); };

    // 9
    optionsPanel.addAndMakeVisible (clipModeButton);
    clipModeButton.addListener (this);
    addOptionToggle (trafoButton, ParamIDs::trafoOn, trafoAttachment);
    addOptionToggle (phaseButton, ParamIDs::wetPolarity, phaseAttachment);
    optionsPanel.addAndMakeVisible (delayControl);
    installDelayControlCallbacks();

    // 10
    for (auto* b : { &manualButton, &websiteButton, &shortcutsButton })
    {
        infoPanel.addAndMakeVisible (*b);
        b->addListener (this);
    }

    // 11
    struct TuningKnob
    {
        InteractiveSlider& knob;
        const char* image;
        int format; // 1 percent, 2 hertz, 3 decimal "x", 4 decimal plain
        double minimum, maximum, step;
        bool darkReadout;
        float value;
        juce::Label& caption;
        const char* captionText;
    };

    const TuningKnob tuningKnobs[] = {
        { tuningDriveKnob, "knobPurpleSmall", 1, 0.0, 400.0, 0.01, false, p.getTuningDrive(), tuningDriveCaption, "DRIVE" },
        { tuningMixKnob, "knobPurpleSmall", 1, 0.0, 400.0, 0.01, false, p.getTuningMix(), tuningMixCaption, "MIX" },
        { tuningLimitKnob, "legacyWhite", 2, 10.0, 500.0, 0.01, true, p.getTuningLimit(), tuningLimitCaption, "LIMIT" },
        { tuningHpKnob, "knobPurpleSmall", 3, 0.5, 2.0, 0.001, false, p.getTuningHpRatio(), tuningHpCaption, "HP X" },
        { tuningLpKnob, "knobPurpleSmall", 3, 3.0, 10.0, 0.001, false, p.getTuningLpRatio(), tuningLpCaption, "LP X" },
        { tuningBiasKnob, "legacyWhite", 4, 0.0, 0.5, 0.001, true, p.getTuningBias(), tuningBiasCaption, "BIAS" },
    };

    int tuningIndex = 0;

    for (const auto& k : tuningKnobs)
    {
        setupTuningKnob (k.knob, k.image, 18.0f);

        if (k.format == 1)
            usePercentFormat (k.knob);
        else if (k.format == 2)
            useHertzFormat (k.knob);
        else
            useDecimalFormat (k.knob, k.format == 3 ? "x" : "");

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

    // 12
    optionsPanel.addAndMakeVisible (versionLabel);
    versionLabel.setText (versionText(), juce::dontSendNotification);
    versionLabel.setFont (makeTitleFont (16.0f));
    versionLabel.setColour (juce::Label::textColourId, versionColour);
    versionLabel.setJustificationType (juce::Justification::centred);
    versionLabel.setInterceptsMouseClicks (false, false);

    // 13
    addTopBarButton (prevPresetButton, false);
    prevPresetButton.lightText = true;
    prevPresetButton.setWantsKeyboardFocus (false);
    addTopBarButton (nextPresetButton, false);
    nextPresetButton.lightText = true;
    nextPresetButton.setWantsKeyboardFocus (false);
    addTopBarButton (presetNameButton, false);
    presetNameButton.justification = juce::Justification::centred;
    presetNameButton.lightText = true;
    presetNameButton.setTriggeredOnMouseDown (true);
    presetNameButton.getProperties().set (props::isPresetDisplay, true);
    addTopBarButton (slotAButton, false);
    addTopBarButton (slotBButton, false);
    slotAButton.onRightClick = [this] (const juce::MouseEvent&) { showStateMenu (0, slotAButton); };
    slotBButton.onRightClick = [this] (const juce::MouseEvent&) { showStateMenu (1, slotBButton); };
    const bool stateA = p.isStateA.load();
    slotAButton.setSelected (stateA);
    slotBButton.setSelected (! stateA);
    addTopBarButton (optionsButton, true);
    optionsButton.onClick = [this] { onOptionsButtonClicked(); };
    addTopBarButton (bypassButton, true);

    // 14
    for (auto* b : { &prevPresetButton, &nextPresetButton, &presetNameButton, &slotAButton, &slotBButton,
                     &optionsButton, &bypassButton })
    {
        b->setOutlined (false);
        b->useToggleStyle();
        b->setCornerRadius (12.0f);
        b->setRoundedCorners (true, true, true, true);
    }

    prevPresetButton.setRoundedCorners (true, false, true, false);
    slotAButton.setRoundedCorners (true, false, true, false);
    nextPresetButton.setRoundedCorners (false, true, false, true);
    slotBButton.setRoundedCorners (false, true, false, true);
    presetNameButton.setCornerRadius (0.0f);
    presetNameButton.setRoundedCorners (false, false, false, false);

    // 15
    for (auto* b : { &clipModeButton, &trafoButton, &phaseButton, &manualButton, &websiteButton, &shortcutsButton,
                     &resoOrderButton, &v3Button })
    {
        b->setOutlined (false);
        b->useDarkStyle();
        b->setCornerRadius (12.0f);
        b->setRoundedCorners (true, true, true, true);
    }

    const auto offColours = shortcutsButtonColours (false);

    for (auto* b : { &manualButton, &websiteButton, &shortcutsButton })
    {
        b->setColours (offColours.background, offColours.text);
        b->getProperties().set (props::hoverARGB, (int) offColours.hover.getARGB());
    }

    // 16
    restyleShortcutsButton();
    restyleTuningButtons();

    // 17
    bypassAttachment = makeButtonAttachment (state, ParamIDs::bypassOn, bypassButton);

    // 18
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

    // 19
    if (! presetListBuilt)
        rebuildPresetList();

    // 20
    for (int set = 0; set < 2; ++set)
        slotSnapshot.slots[(size_t) set].name = p.getSlotPresetPath (set).trim();

    if (slotSnapshot.slots[0].name.isEmpty() || slotSnapshot.slots[1].name.isEmpty())
    {
        const auto fallback = defaultPresetName (presetList);

        for (auto& slot : slotSnapshot.slots)
            if (slot.name.isEmpty())
                slot.name = fallback;

        p.setSlotPresetPath (0, slotSnapshot.slots[0].name);
        p.setSlotPresetPath (1, slotSnapshot.slots[1].name);
    }

    // 21
    for (size_t set = 0; set < 2; ++set)
        slotSnapshot.slots[set].changed.store (p.slotDirty[set].load());

    // 22
    for (size_t i = 0; i < trackedIds.size(); ++i)
        trackedIds[i] = ParamIDs::trackedOrder[i];

    // 23
    refreshPresetDisplay();

    // 24
    if (auto* bypass = state.getParameter (ParamIDs::bypassOn))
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

    // 25
    restyleClipModeButton();
    restyleToggleButtons();

    // 26: the window itself takes the keyboard focus (when it first shows,
    // and after a click on anything that wants none), so that its shortcuts
    // work without a click on a button first.
    keyListener = std::make_unique<InfoKeyListener> (*this);
    addKeyListener (keyListener.get());
    setWantsKeyboardFocus (true);

    // 27
    trackedIndex.clear();
    for (int i = 0; i < (int) trackedIds.size(); ++i)
        trackedIndex.set (trackedIds[(size_t) i], i);

    // 28
    for (size_t set = 0; set < 2; ++set)
    {
        auto& slot = slotSnapshot.slots[set];
        slot.tracking.store (p.slotHasBaseline[set].load());

        for (size_t i = 0; i < slot.baseline.size(); ++i)
            slot.baseline[i] = p.slotBaseline[set][i].load();

        slot.changed.store (p.slotDirty[set].load());
    }

    // 29
    ensureSlotTracking (0);
    ensureSlotTracking (1);

    // 30
    for (const auto& id : trackedIds)
        if (state.getParameter (id) != nullptr)
            state.addParameterListener (id, this);

    if (state.getParameter (ParamIDs::bypassOn) != nullptr)
        state.addParameterListener (ParamIDs::bypassOn, this);

    // 31
    setSize (windowWidth, windowHeight);

    // 32. The timers that tick for the window's whole life (its poller, the
    // meter's, the delay control's and the processor's poller) start again
    // together here, so that from now on they fall due in one wake-up of the
    // message thread every 16 ms instead of one wake-up each.
    levelMeter.startTimer (16);
    delayControl.startTimer (16);
    p.poller.startTimer (16);
    poller.startTimer (16);
}

MorlithAudioProcessorEditor::~MorlithAudioProcessorEditor()
{
    auto& state = processor->parameters;

    // 1
    poller.stopTimer();
    poller.pending.store (false);

    // 2
    for (auto& host : modalHosts)
    {
        if (auto* h = host.getComponent())
        {
            h->setLookAndFeel (nullptr);
            removeChildComponent (h);
            delete h;
        }
    }

    modalHosts.clear();
    topmostModalHost = nullptr;
    modalHostCount = 0;

    // 3
    closing = true;

    // 4
    animator.cancelAllAnimations (true);
    juce::Desktop::getInstance().getAnimator().cancelAllAnimations (true);

    // 5
    cancelPendingUpdate();

    // 6
    detachControlCallbacks();

    // 7
    releaseAttachments();

    // 8
    for (auto* knob : interactiveKnobs())
        knob->closeInlineEditor();

    // 9
    processor->removeChangeListener (this);

    // 10
    for (const auto& id : trackedIds)
        state.removeParameterListener (id, this);

    state.removeParameterListener (ParamIDs::bypassOn, this);

    // 11
    removeKeyListener (keyListener.get());
    keyListener.reset();

    // 12
    if (auto* callout = presetMenuCallout.getComponent())
    {
        callout->removeComponentListener (this);
        callout->setLookAndFeel (nullptr);
        closePresetMenu();
    }

    // 13
    closeStateMenu();

    // 14
    calloutLookAndFeel.reset();
    infoToggleButton.setLookAndFeel (nullptr);
    hitboxLookAndFeel.reset();
    setLookAndFeel (nullptr);

    // 15: the members go in reverse order.
}

std::array<InteractiveSlider*, 17> MorlithAudioProcessorEditor::interactiveKnobs() noexcept
{
    return { &lowResoKnob, &lowMixKnob, &lowGritKnob, &outputKnob, &inputKnob, &lowFreqKnob, &headroomKnob,
             &hiWidthKnob, &hiFreqKnob, &hiMixKnob, &tuningDriveKnob, &tuningMixKnob, &tuningLimitKnob,
             &tuningHpKnob, &tuningLpKnob, &tuningBiasKnob, &globalMixKnob };
}

void MorlithAudioProcessorEditor::detachControlCallbacks()
{
    infoToggleButton.onClick = nullptr;

    for (auto* knob : { &tuningDriveKnob, &tuningMixKnob, &tuningLimitKnob, &tuningHpKnob, &tuningLpKnob,
                        &tuningBiasKnob })
        knob->onValueChange = nullptr;

    slotAButton.onRightClick = nullptr;
    slotBButton.onRightClick = nullptr;
    optionsButton.onClick = nullptr;

    for (auto* b : { &presetNameButton, &prevPresetButton, &nextPresetButton, &slotAButton, &slotBButton,
                     &optionsButton, &bypassButton, &manualButton, &websiteButton, &shortcutsButton,
                     &clipModeButton, &trafoButton, &phaseButton, &resoOrderButton, &v3Button })
        b->removeListener (this);
}

void MorlithAudioProcessorEditor::releaseAttachments()
{
    for (auto* a : { &lowResoAttachment, &lowGritAttachment, &lowMixAttachment, &lowFreqAttachment,
                     &outputAttachment, &hiFreqAttachment, &hiWidthAttachment, &hiMixAttachment,
                     &lowDriveAttachment, &hiDriveAttachment, &inputAttachment, &globalMixAttachment,
                     &headroomAttachment })
        a->reset();

    bypassAttachment.reset();
    trafoAttachment.reset();
    phaseAttachment.reset();
}

//==============================================================================
void MorlithAudioProcessorEditor::paint (juce::Graphics& g)
{
    if (! backgroundImage.isValid())
        return;

    // The artwork is resampled to the window's size once per display scale;
    // every paint after that copies pixels.
    const auto bounds = getLocalBounds();
    backgroundPicture.draw (g, bounds, { TavUI::keyOf (backgroundImage) },
                            [&] (juce::Graphics& pg) {
        pg.drawImage (backgroundImage, bounds.toFloat(), juce::RectanglePlacement::stretchToFit);
    });
}

void MorlithAudioProcessorEditor::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();

    prevPresetButton.setBounds (172, 15, 34, 34);
    bypassButton.setBounds (w - 98, 15, 50, 34);
    optionsButton.setBounds (bypassButton.getX() - 46, 15, 34, 34);
    slotBButton.setBounds (optionsButton.getX() - 46, 15, 34, 34);
    slotAButton.setBounds (slotBButton.getX() - 34, 15, 34, 34);
    nextPresetButton.setBounds (slotAButton.getX() - 46, 15, 34, 34);
    presetNameButton.setBounds (206, 15, nextPresetButton.getX() - 206, 34);

    lowResoKnob.setBounds (48, 112, 80, 80);
    lowGritKnob.setBounds (48, 240, 80, 80);
    lowMixKnob.setBounds (48, 368, 80, 80);
    lowFreqKnob.setBounds (152, 112, 208, 208);
    hiFreqKnob.setBounds (536, 112, 208, 208);
    hiWidthKnob.setBounds (768, 240, 80, 80);
    hiMixKnob.setBounds (768, 368, 80, 80);
    outputKnob.setBounds (408, 368, 80, 80);

    placeCaptionBelow (lowResoCaption, lowResoKnob.getBounds());
    placeCaptionBelow (lowGritCaption, lowGritKnob.getBounds());
    placeCaptionBelow (lowMixCaption, lowMixKnob.getBounds());
    placeCaptionBelow (lowFreqCaption, lowFreqKnob.getBounds());
    placeCaptionBelow (outputCaption, outputKnob.getBounds());
    placeCaptionBelow (hiFreqCaption, hiFreqKnob.getBounds());
    placeCaptionBelow (hiWidthCaption, hiWidthKnob.getBounds());
    placeCaptionBelow (hiMixCaption, hiMixKnob.getBounds());

    lowDriveSlider.setBounds (144, 392, 224, 46);
    hiDriveSlider.setBounds (528, 392, 224, 46);

    for (auto [slider, caption] : { std::pair { &lowDriveSlider, &lowDriveCaption },
                                    std::pair { &hiDriveSlider, &hiDriveCaption } })
    {
        const auto top = (int) ((float) slider->getY() + (float) slider->getHeight() - 8.0f);
        caption->setBounds (slider->getX(), top, slider->getWidth(), 16);
    }

    infoToggleButton.setBounds (32, 0, 128, 64);
    infoPanel.setBounds (8, 72, 240, 288);
    manualButton.setBounds (56, 152, 128, 32);
    websiteButton.setBounds (56, 192, 128, 32);
    shortcutsButton.setBounds (56, 232, 128, 32);

    optionsPanel.setBounds (648, 72, 240, 280);
    tuningPanel.setBounds (648, 72, 240, 320);
    clipModeButton.setBounds (56, 24, 128, 32);
    trafoButton.setBounds (56, 64, 128, 32);
    phaseButton.setBounds (56, 104, 60, 32);
    delayControl.setBounds (124, 104, 60, 32);
    resoOrderButton.setBounds (32, 24, 176, 32);
    v3Button.setBounds (32, 64, 176, 32);
    inputKnob.setBounds (16, 152, 64, 64);
    headroomKnob.setBounds (88, 152, 64, 64);
    globalMixKnob.setBounds (160, 152, 64, 64);
    inputCaption.setBounds (16, 224, 64, 16);
    headroomCaption.setBounds (72, 224, 96, 16);
    globalMixCaption.setBounds (160, 224, 64, 16);
    versionLabel.setBounds (16, 248, 208, 16);

    tuningDriveKnob.setBounds (16, 144, 64, 64);
    tuningMixKnob.setBounds (88, 144, 64, 64);
    tuningLimitKnob.setBounds (160, 144, 64, 64);
    tuningDriveCaption.setBounds (16, 216, 64, 16);
    tuningMixCaption.setBounds (88, 216, 64, 16);
    tuningLimitCaption.setBounds (160, 216, 64, 16);
    tuningHpKnob.setBounds (16, 224, 64, 64);
    tuningLpKnob.setBounds (88, 224, 64, 64);
    tuningBiasKnob.setBounds (160, 224, 64, 64);
    tuningHpCaption.setBounds (16, 296, 64, 16);
    tuningLpCaption.setBounds (88, 296, 64, 16);
    tuningBiasCaption.setBounds (160, 296, 64, 16);

    levelMeter.setBounds (425, 76, 48, 272);
    bypassDimOverlay.setBounds (0, 64, w, juce::jmax (0, h - 64));
    clickAwayOverlay.setBounds (0, 0, w, h);

    if (modalHostCount >= 1)
    {
        if (auto* host = topmostModalHost.getComponent())
        {
            host->setBounds (0, 0, w, h);
            tavrin::ui::raiseKeepingFocus (*host);
        }
    }
}

//==============================================================================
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

void MorlithAudioProcessorEditor::setupMainKnob (juce::Slider& slider, const juce::String& imageName, float readoutHeight)
{
    setupKnobIn (*this, slider, imageName, readoutHeight, mainReadoutColour);
}

void MorlithAudioProcessorEditor::setupOptionsKnob (juce::Slider& slider, const juce::String& imageName, float readoutHeight)
{
    setupKnobIn (optionsPanel, slider, imageName, readoutHeight, optionsReadoutColour);
}

void MorlithAudioProcessorEditor::setupTuningKnob (juce::Slider& slider, const juce::String& imageName, float readoutHeight)
{
    setupKnobIn (tuningPanel, slider, imageName, readoutHeight, tuningReadoutColour);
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

void MorlithAudioProcessorEditor::usePercentFormat (juce::Slider& slider)
{
    slider.getProperties().set (props::integerDisplay, true);
    slider.getProperties().set (props::percentDisplay, true);
    slider.setNumDecimalPlacesToDisplay (0);
    slider.setTextValueSuffix ("%");
    slider.updateText();
}

void MorlithAudioProcessorEditor::useHertzFormat (juce::Slider& slider)
{
    slider.getProperties().set (props::integerDisplay, true);
    slider.getProperties().set (props::percentDisplay, false);
    slider.setNumDecimalPlacesToDisplay (0);
    slider.setTextValueSuffix (" Hz");
    slider.updateText();
}

void MorlithAudioProcessorEditor::useDecimalFormat (juce::Slider& slider, const juce::String& suffix)
{
    slider.getProperties().set (props::integerDisplay, false);
    slider.getProperties().set (props::percentDisplay, false);
    slider.setNumDecimalPlacesToDisplay (2);
    slider.setTextValueSuffix (suffix);
    slider.updateText();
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

void MorlithAudioProcessorEditor::makeMainCaption (juce::Label& label, const juce::String& text)
{
    makeCaptionIn (*this, label, text, makeJostFont (28.0f), mainReadoutColour);
}

void MorlithAudioProcessorEditor::makeOptionsCaption (juce::Label& label, const juce::String& text)
{
    makeCaptionIn (optionsPanel, label, text, makeButtonFont (16.0f), mainReadoutColour);
}

void MorlithAudioProcessorEditor::makeTuningCaption (juce::Label& label, const juce::String& text)
{
    makeCaptionIn (tuningPanel, label, text, makeButtonFont (16.0f), tuningReadoutColour);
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

void MorlithAudioProcessorEditor::addTopBarButton (BarButton& button, bool clickingTogglesState)
{
    addAndMakeVisible (button);
    button.addListener (this);

    if (clickingTogglesState)
        button.setClickingTogglesState (true);
}

void MorlithAudioProcessorEditor::addOptionToggle (BarButton& button, const juce::String& parameterID,
                                                   std::unique_ptr<ButtonAttachment>& attachment)
{
    optionsPanel.addAndMakeVisible (button);
    button.addListener (this);
    button.setClickingTogglesState (true);
    attachment = makeButtonAttachment (processor->parameters, parameterID, button);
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

//==============================================================================
void MorlithAudioProcessorEditor::fadePanelOut (juce::Component& panel, int milliseconds)
{
    if (panel.isShowing())
        animator.animateComponent (&panel, panel.getBounds(), 0.0f, milliseconds, true, 1.0, 1.0);

    panel.setVisible (false);
}

void MorlithAudioProcessorEditor::fadePanelIn (juce::Component& panel)
{
    panel.toFront (false);
    panel.setAlpha (0.0f);
    panel.setVisible (true);
    animator.animateComponent (&panel, panel.getBounds(), 1.0f, 250, false, 1.0, 1.0);
}

void MorlithAudioProcessorEditor::onOptionsButtonClicked()
{
    const bool on = optionsButton.getToggleState();
    optionsButton.setButtonText (on ? "-" : "+");

    if (on)
    {
        if (tuningPanel.isVisible())
            fadePanelOut (tuningPanel, 100);

        fadePanelIn (optionsPanel);
    }
    else
    {
        fadePanelOut (optionsPanel, 250);
    }

    refreshOverlayOrder();
}
