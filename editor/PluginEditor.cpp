// The window's life: its construction as a list of named steps (each area's
// steps live in that area's file), its teardown, its painting and its layout
// as one call per area.

#include "PluginEditor.h"

#include "BinaryData.h"
#include "engine/PluginProcessor.h"
#include "ui/ControlProperties.h"
#include "ui/Fonts.h"
#include "ui/Timings.h"

namespace props = TavUI::ControlProperties;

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
    prepareWindow();                // AAX tags of the unbound controls, the look-and-feels, the change listener, the artwork
    buildFace();                    // the LOW and HI sections, OUT and the drive sliders (EditorFace)
    buildOptionsKnobs();            // IN, MIX and HEADROOM in the options panel (EditorOptionsPanel)
    addPanelsAndInfoToggle();       // the three panels, the click-away layer and the logo's hitbox (EditorInfoArea)
    buildOptionsButtons();          // the limiter mode, TRAFO, phase and delay (EditorOptionsPanel)
    buildInfoButtons();             // MANUAL, WEBSITE and SHORTCUTS (EditorInfoArea)
    buildTuningPanel();             // the six tuning knobs, RESO and V3 (EditorTuningPanel)
    buildVersionLabel();            // the version line of the options panel (EditorOptionsPanel)
    buildTopBar();                  // the preset bar, A and B, "+" and BYP, and their shapes (EditorTopBar)
    stylePanelButtons();            // the dark style of the panels' buttons and their first colours
    bindBypassAndAddOverlays();     // BYP's attachment, the dim and flash overlays and the meter (EditorFace)
    takeFirstSnapshot();            // the preset list, the sets' names, changed flags and tracked IDs (EditorPresets)
    showInitialBypassAndToggles();  // the dim as bypass stands and the option buttons' looks (EditorFace)
    installShortcutKeys();          // the key listener and the window's keyboard focus
    trackBothSets();                // the tracked index, both sets' bookkeeping and their baselines (EditorPresets)
    goLive();                       // the parameter listeners, the size (and so the layout), the lifelong timers in step
}

void MorlithAudioProcessorEditor::prepareWindow()
{
    auto& state = processor->parameters;

    tavAaxAutomation::tagControlForAaxAutomation (clipModeButton, state, ParamIDs::clipMode);
    tavAaxAutomation::tagControlForAaxAutomation (delayControl, state, ParamIDs::msDelayForPhase);

    setLookAndFeel (&knobLookAndFeel);
    calloutLookAndFeel = std::make_unique<TransparentCalloutLaf_Global>();

    processor->addChangeListener (this);

    backgroundImage = juce::ImageCache::getFromMemory (BinaryData::ML_BG_png, BinaryData::ML_BG_pngSize);
}

void MorlithAudioProcessorEditor::stylePanelButtons()
{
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

    restyleShortcutsButton();
    restyleTuningButtons();
}

void MorlithAudioProcessorEditor::installShortcutKeys()
{
    // The window itself takes the keyboard focus (when it first shows, and
    // after a click on anything that wants none), so that its shortcuts work
    // without a click on a button first.
    keyListener = std::make_unique<InfoKeyListener> (*this);
    addKeyListener (keyListener.get());
    setWantsKeyboardFocus (true);
}

void MorlithAudioProcessorEditor::goLive()
{
    auto& state = processor->parameters;

    for (const auto& id : trackedIds)
        if (state.getParameter (id) != nullptr)
            state.addParameterListener (id, this);

    if (state.getParameter (ParamIDs::bypassOn) != nullptr)
        state.addParameterListener (ParamIDs::bypassOn, this);

    setSize (windowWidth, windowHeight);

    // The timers that tick for the window's whole life (its poller, the
    // meter's, the delay control's and the processor's poller) start again
    // together here, so that from now on they fall due in one wake-up of the
    // message thread every frame instead of one wake-up each.
    using tavrin::ui::timing::frameMs;
    levelMeter.startTimer (frameMs);
    delayControl.startTimer (frameMs);
    processor->poller.startTimer (frameMs);
    poller.startTimer (frameMs);
}

//==============================================================================
MorlithAudioProcessorEditor::~MorlithAudioProcessorEditor()
{
    // 1
    poller.stopTimer();
    poller.pending.store (false);

    deleteModalHosts(); // 2

    // 3
    closing = true;

    // 4
    animator.cancelAllAnimations (true);
    juce::Desktop::getInstance().getAnimator().cancelAllAnimations (true);

    // 5
    cancelPendingUpdate();

    detachControlCallbacks(); // 6
    releaseAttachments();     // 7

    // 8
    for (auto* knob : interactiveKnobs())
        knob->closeInlineEditor();

    stopListening(); // 9-10

    // 11
    removeKeyListener (keyListener.get());
    keyListener.reset();

    closeMenusForTeardown(); // 12-13
    releaseLookAndFeels();   // 14

    // 15: the members go in reverse order.
}

void MorlithAudioProcessorEditor::deleteModalHosts()
{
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
}

// Holds the eight main knobs, three options knobs and six tuning knobs; the two drive sliders are
// not among them. A new knob needs the array size raised, or its inline editor stays open during
// teardown.
std::array<InteractiveSlider*, 17> MorlithAudioProcessorEditor::interactiveKnobs() noexcept
{
    return { &lowResoKnob, &lowMixKnob, &lowGritKnob, &outputKnob, &inputKnob, &lowFreqKnob, &headroomKnob,
             &hiWidthKnob, &hiFreqKnob, &hiMixKnob, &tuningDriveKnob, &tuningMixKnob, &tuningLimitKnob,
             &tuningHpKnob, &tuningLpKnob, &tuningBiasKnob, &globalMixKnob };
}

// Undoes the constructor's callback and listener calls while the controls still exist. Every
// button that gets addListener there is named here, so a new one must be added in both places.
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

// An attachment listens to its control and to its parameter, so it is released while both are
// still alive. The drive faders are not attachments and are left to the member teardown.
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

void MorlithAudioProcessorEditor::stopListening()
{
    auto& state = processor->parameters;

    processor->removeChangeListener (this);

    for (const auto& id : trackedIds)
        state.removeParameterListener (id, this);

    state.removeParameterListener (ParamIDs::bypassOn, this);
}

void MorlithAudioProcessorEditor::closeMenusForTeardown()
{
    if (auto* callout = presetMenuCallout.getComponent())
    {
        callout->removeComponentListener (this);
        callout->setLookAndFeel (nullptr);
        closePresetMenu();
    }

    closeStateMenu();

    // Menus still fading out, or that the framework took away, stay children
    // of this window until their callouts are deleted; none may call back
    // into it, nor keep its look-and-feel, once it has gone.
    for (auto* child : getChildren())
    {
        if (auto* callout = dynamic_cast<juce::CallOutBox*> (child))
        {
            callout->removeComponentListener (this);
            callout->setLookAndFeel (nullptr);
        }
    }
}

void MorlithAudioProcessorEditor::releaseLookAndFeels()
{
    calloutLookAndFeel.reset();
    infoToggleButton.setLookAndFeel (nullptr);
    hitboxLookAndFeel.reset();
    setLookAndFeel (nullptr);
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
    layoutTopBar();
    layoutFace();
    layoutInfoArea();
    layoutOptionsPanel();
    layoutTuningPanel();
    layoutOverlaysAndDialog();
}
