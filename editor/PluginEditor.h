#pragma once

#include "ChoiceParameters.h"
#include "EditorLayout.h"
#include "EditorCommand.h"
#include "InfoKeyListener.h"
#include "InfoPanelControls.h"
#include "PresetList.h"
#include "PresetMenuModel.h"
#include "SlotSnapshot.h"
#include "engine/MessageThreadPoller.h"
#include "engine/ParameterIds.h"
#include "ui/AaxAutomationShield.h"
#include "ui/BarButton.h"
#include "ui/DialogFramework.h"
#include "ui/EphemeralOverlay.h"
#include "ui/InfoPanel.h"
#include "ui/InteractiveSlider.h"
#include "ui/KnobImageLookAndFeel.h"
#include "ui/LEDBar.h"
#include "ui/MsDelayForPhaseControl.h"
#include "ui/Palette.h"
#include "ui/ScaledPicture.h"
#include "ui/SharedLookAndFeels.h"
#include "ui/ValueLabelFader.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class MorlithAudioProcessor;
class PresetStore;
class TavStateMenu;

/** The plug-in window: a fixed 896 x 528 face drawn from the embedded
    artwork, with the top bar, the three floating panels, the level meter and
    the dialogs laid over it. Built and destroyed on the message thread; its
    parameter listener may be called on any thread. */
class MorlithAudioProcessorEditor : public tavAaxAutomation::Editor,
                                    public juce::Button::Listener,
                                    public juce::ChangeListener,
                                    public juce::ComponentListener,
                                    public juce::AudioProcessorValueTreeState::Listener,
                                    public juce::AsyncUpdater,
                                    public ModalHostStack
{
public:
    /** Message thread, called by the processor's createEditor. */
    explicit MorlithAudioProcessorEditor (MorlithAudioProcessor& processor);
    /** Message thread. */
    ~MorlithAudioProcessorEditor() override;

    //==============================================================================
    /** Message thread. */
    void paint (juce::Graphics&) override;
    /** Message thread. */
    void resized() override;
    /** Message thread. */
    void handleCommandMessage (int commandId) override;

    /** Message thread. */
    void buttonClicked (juce::Button*) override;
    /** Message thread: the processor's change broadcast. */
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    /** Message thread: the menu callouts the window listens to. */
    void componentVisibilityChanged (juce::Component& component) override;
    void componentBeingDeleted (juce::Component& component) override;
    /** Any thread: only atomic flags and the poller's pending flag. */
    void parameterChanged (const juce::String& parameterID, float newValue) override;
    /** Message thread: run by the poller. */
    void handleAsyncUpdate() override;

    /** Message thread: the dialog framework's calls. */
    void pushModalHost (juce::Component* host) override;
    void removeModalHost (juce::Component* host) override;

    //==============================================================================
    /** Any thread: ignore tracked-parameter changes for at least ms more
        milliseconds (never shortens an open window). */
    void suppressParameterEchoes (int ms) noexcept;
    /** Any thread. */
    bool isSuppressingEchoes() const noexcept;

    /** Message thread. */
    void syncBypassDim();
    void restyleShortcutsButton();
    void restyleTuningButtons();
    void restyleToggleButtons();
    void restyleClipModeButton();
    static void applyButtonColours (BarButton& button, const ButtonColours& colours);
    void releasePresetBarHoverLocks();
    void resetPresetBarHover();

    /** Message thread: the stacking of overlays, panels, callouts and dialogs. */
    void refreshOverlayOrder();
    void showConfirmDialog (const juce::String& title, const juce::String& message, const juce::String& confirmText,
                            const juce::String& cancelText, std::function<void (int)> onResult);
    void showPresetNameDialog (const juce::String& title, const juce::String& prompt,
                               const juce::String& proposedName, std::function<void (int, juce::String)> onResult);

    /** Message thread: the preset list and the sets' preset information. */
    void rebuildPresetList();
    void ensureSlotTracking (int index);
    void refreshPresetDisplay();

    /** Message thread: loading and stepping through presets. */
    void loadPresetByName (const juce::String& name);
    void stepPreset (int direction);

    /** Message thread, except closePresetMenu (any thread): the preset menu. */
    void togglePresetMenu();
    void showPresetMenu();
    void closePresetMenu();
    void armPresetMenuReopenGuard();
    bool isPresetMenuReopenGuarded() const;
    PresetMenuModel buildPresetMenuModel() const;

    /** Message thread: saving and deleting user presets. */
    void promptSavePreset();
    void handleSavePresetResult (int result, juce::String typedName);
    void savePresetAs (juce::String name);
    void promptDeletePreset();
    void handleDeletePresetResult (int result);

    /** Message thread: panels. */
    void toggleInfoPanel();
    void onOptionsButtonClicked();
    void toggleTuningPanel();

    /** Message thread, except closeStateMenu (any thread): the A/B state menu. */
    void showStateMenu (int set, juce::Component& anchor);
    void closeStateMenu();
    bool pasteSetFromClipboard (int set);
    void syncSlotFromProcessor (int set);
    void flashButton (juce::Component& button, float peakAlpha);
    void flashSlotButton (int set);

    /** True while a text field of this window (a dialog's name field, a knob's
        inline editor) has the keyboard focus. Message thread. */
    static bool isTextEntryFocused();

    /** Message thread: the keyboard focus when the window first shows. */
    void visibilityChanged() override;
    void parentHierarchyChanged() override;
    /** Takes the focus back when the hosting window took it from this one,
        and hands it back to an open dialog when this window or the hosting
        window took it from the dialog. */
    void focusLost (FocusChangeType cause) override;
    void focusGained (FocusChangeType cause) override;
    void focusOfChildComponentChanged (FocusChangeType cause) override;

    /** The text of a drive fader: the value rounded (halves to even) and "%". */
    static juce::String driveValueText (double value);

    //==============================================================================
    /** Set-up of the controls; message thread. */
    void setupMainKnob (juce::Slider& slider, const juce::String& imageName, float readoutHeight);
    void setupOptionsKnob (juce::Slider& slider, const juce::String& imageName, float readoutHeight);
    void setupTuningKnob (juce::Slider& slider, const juce::String& imageName, float readoutHeight);
    void setupLinearSlider (juce::Slider& slider, const juce::String& thumbImageName);
    /** How a knob's readout shows its value. */
    enum class ReadoutFormat
    {
        none,         // the knob's own default
        percent,      // "42%"
        hertz,        // "420 Hz"
        timesDecimal, // "1.25x"
        plainDecimal  // "0.25"
    };

    static void useReadoutFormat (juce::Slider& slider, ReadoutFormat format);
    static void usePercentFormat (juce::Slider& slider);
    static void useHertzFormat (juce::Slider& slider);
    static void useDecimalFormat (juce::Slider& slider, const juce::String& suffix);
    void makeMainCaption (juce::Label& label, const juce::String& text);
    void makeOptionsCaption (juce::Label& label, const juce::String& text);
    void makeTuningCaption (juce::Label& label, const juce::String& text);
    static std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>
        makeSliderAttachment (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID,
                              juce::Slider& slider);
    static std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment>
        makeButtonAttachment (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID,
                              juce::Button& button);
    void addTopBarButton (BarButton& button, bool clickingTogglesState);
    void addOptionToggle (BarButton& button, const juce::String& parameterID,
                          std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment>& attachment);
    std::unique_ptr<ValueLabelFader> makeDriveFader (juce::Slider& slider, juce::Label& caption);
    /** Hands a tuning knob's value to the processor's setting (0..5 in the
        order drive, mix, limit, HP, LP, bias). */
    void tuningKnobChanged (int tuningIndex, double value);
    void installDelayControlCallbacks();

    static constexpr int windowWidth = EditorLayout::windowWidth;
    static constexpr int windowHeight = EditorLayout::windowHeight;
    static constexpr float bypassDimAlpha = 0.8f;

    //==============================================================================
    // Members, in construction order.
    TavUI::ScopedDefaultLookAndFeel defaultLookAndFeelScope;
    tavrin::rt::MessageThreadPoller poller;
    SlotSnapshot slotSnapshot;
    std::array<juce::String, ParamIDs::numTracked> trackedIds;
    juce::HashMap<juce::String, int> trackedIndex;
    std::atomic<juce::uint32> echoDeadline { 0 };
    MorlithAudioProcessor* processor;
    KnobImageLookAndFeel knobLookAndFeel;
    juce::Image backgroundImage;
    /** The artwork at the window's size and display scale. */
    TavUI::ScaledPicture backgroundPicture;
    PresetStore* presetStore;

    std::vector<PresetListItem> presetList;
    bool presetListBuilt = false;
    std::map<juce::String, bool> presetFolderExpanded;

    std::atomic<bool> presetDisplayDirty { false };
    std::atomic<bool> bypassDirty { false };
    std::atomic<bool> togglesDirty { false };
    std::atomic<bool> clipModeDirty { false };
    std::atomic<bool> bypassOnValue { false };

    int modalHostCount = 0;
    juce::Component::SafePointer<juce::Component> topmostModalHost;
    std::vector<juce::Component::SafePointer<juce::Component>> modalHosts;

    InteractiveSlider lowResoKnob, lowMixKnob, lowGritKnob, outputKnob, inputKnob, lowFreqKnob, headroomKnob,
        hiWidthKnob, hiFreqKnob, hiMixKnob;
    juce::Slider lowDriveSlider, hiDriveSlider;
    InteractiveSlider tuningDriveKnob, tuningMixKnob, tuningLimitKnob, tuningHpKnob, tuningLpKnob, tuningBiasKnob,
        globalMixKnob;

    juce::Component::SafePointer<juce::CallOutBox> presetMenuCallout;
    juce::Component::SafePointer<juce::CallOutBox> stateMenuCallout;
    juce::uint32 presetMenuReopenGuard = 0;

    std::unique_ptr<InfoKeyListener> keyListener;
    std::unique_ptr<TransparentCalloutLaf_Global> calloutLookAndFeel;
    std::unique_ptr<TavrinHitboxLNF> hitboxLookAndFeel;

    std::atomic<bool> closing { false };

    BarButton presetNameButton, prevPresetButton, nextPresetButton, slotAButton, slotBButton, optionsButton,
        bypassButton;

    InfoPanel infoPanel;
    InfoPanelToggleButton infoToggleButton;
    InfoPanelClickAwayOverlay clickAwayOverlay;
    InfoPanel optionsPanel, tuningPanel;

    BarButton manualButton, websiteButton, shortcutsButton, clipModeButton, trafoButton, phaseButton;
    MsDelayForPhaseControl delayControl;
    BarButton resoOrderButton, v3Button;

    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;
    std::unique_ptr<SliderAttachment> lowResoAttachment, lowGritAttachment, lowMixAttachment, lowFreqAttachment,
        outputAttachment, hiFreqAttachment, hiWidthAttachment, hiMixAttachment, lowDriveAttachment,
        hiDriveAttachment, inputAttachment, globalMixAttachment, headroomAttachment;

    juce::Label lowResoCaption, lowGritCaption, lowMixCaption, lowFreqCaption, outputCaption, hiFreqCaption,
        hiWidthCaption, hiMixCaption, lowDriveCaption, hiDriveCaption, inputCaption, globalMixCaption,
        headroomCaption, tuningDriveCaption, tuningMixCaption, tuningLimitCaption, tuningHpCaption,
        tuningLpCaption, tuningBiasCaption;

    std::unique_ptr<ButtonAttachment> bypassAttachment, trafoAttachment, phaseAttachment;

    std::unique_ptr<ValueLabelFader> lowDriveFader, hiDriveFader;

    EphemeralOverlay bypassDimOverlay, presetFlashOverlay, buttonFlashOverlay;
    bool shownBypass = false;
    LEDBar levelMeter;
    juce::Label versionLabel;
    juce::ComponentAnimator animator;

    /** The window asks for the keyboard focus when it first shows, and again
        on the poller's ticks until it has it or this deadline passes. */
    bool initialFocusPending = true;
    bool initialFocusRetryScheduled = false;
    juce::uint32 initialFocusDeadline = 0;

private:
    /** The construction steps, in their order; each area's steps live in
        that area's file. */
    void prepareWindow();
    void buildFace();
    void buildOptionsKnobs();
    void addPanelsAndInfoToggle();
    void buildOptionsButtons();
    void buildInfoButtons();
    void buildTuningPanel();
    void buildVersionLabel();
    void buildTopBar();
    void stylePanelButtons();
    void bindBypassAndAddOverlays();
    void takeFirstSnapshot();
    void showInitialBypassAndToggles();
    void installShortcutKeys();
    void trackBothSets();
    void goLive();

    /** Teardown steps. */
    void deleteModalHosts();
    void stopListening();
    void closeMenusForTeardown();
    void releaseLookAndFeels();

    /** The layout of each area. */
    void layoutTopBar();
    void layoutFace();
    void layoutInfoArea();
    void layoutOptionsPanel();
    void layoutTuningPanel();
    void layoutOverlaysAndDialog();

    /** The topmost dialog host over everything else, keeping the focus it
        holds; fitAndRaiseTopmostDialog also sizes it to the window. */
    void raiseTopmostDialog();
    void fitAndRaiseTopmostDialog();
    /** Shows a menu callout over the window with the callout look, no arrow,
        this window listening, fading in; pinToArea holds its top-left at the
        area's (the content keeps its size). */
    juce::CallOutBox& launchMenuCallout (std::unique_ptr<juce::Component> content, juce::Rectangle<int> area,
                                         bool pinToArea);
    std::unique_ptr<TavDialog::PresetCalloutContent> makePresetMenuContent (std::vector<PresetEntry> rows,
                                                                            bool canDelete);
    std::unique_ptr<TavStateMenu> makeStateMenu (int slot, bool canPaste);
    /** Puts a set, its preset name and its bookkeeping on the clipboard the
        module's windows share; false when the set could not be written. */
    bool copySetToClipboard (int slot);
    /** Copies a set's baselines, changed flag and tracking flag from the
        processor into the snapshot. */
    void copySetBookkeeping (int set);
    /** The commands that switch between the sets and copy one onto the
        other. */
    void switchActiveSet();
    void selectSet (bool toA);
    void copyActiveSetToOther();
    /** After a load: the flash over the preset name, the new baseline and
        the looks that follow the loaded values. */
    void showLoadedPreset (int active);

    /** True on the message thread; elsewhere posts the operation to it (unless
        the window is closing) and returns false. */
    bool isOnMessageThreadElsePost (void (MorlithAudioProcessorEditor::*operation)());
    void takeInitialFocus();
    void keepKeyboardFocusInside();
    /** A knob in its parent: rotary, no text box, its image and readout. */
    void setupKnobIn (juce::Component& parent, juce::Slider& slider, const juce::String& imageName,
                      float readoutHeight, juce::Colour readoutColour);
    /** A caption in its parent: its text, font and colour, centred. */
    void makeCaptionIn (juce::Component& parent, juce::Label& label, const juce::String& text, const juce::Font& font,
                        juce::Colour colour);
    void flashButtonRepeating (juce::Component& button, float peakAlpha, int repeats);
    void detachControlCallbacks();
    void releaseAttachments();
    /** The active set's changed flag copied from the processor outside the
        echo window; refreshes the name when it moved. */
    void syncActiveChangedFlag();
    /** Copies the active set's changed flag from the processor into the
        snapshot when that set is tracked, and marks the preset display for
        a refresh when it flipped; true then. Lock-free, any thread. */
    bool copyActiveChangedFlag() noexcept;
    void fadePanelOut (juce::Component& panel, int milliseconds);
    void fadePanelIn (juce::Component& panel);
    void raisePending() noexcept { poller.pending.store (true); }
    std::array<InteractiveSlider*, 17> interactiveKnobs() noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MorlithAudioProcessorEditor)
};
