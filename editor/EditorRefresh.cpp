#include "PluginEditor.h"

#include "engine/Deadlines.h"
#include "engine/PluginProcessor.h"
#include "state/PresetStore.h"
#include "ui/ControlProperties.h"
#include "ui/DialogContents.h"
#include "ui/UiClock.h"

#include <cmath>

namespace
{
namespace props = TavUI::ControlProperties;

bool parameterIsOn (juce::AudioProcessorValueTreeState& state, const char* id)
{
    if (auto* p = state.getParameter (id))
        return p->getValue() > 0.5f;

    return false;
}
} // namespace

int getChoiceIndex (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID)
{
    auto* parameter = state.getParameter (parameterID);

    if (parameter == nullptr)
        return 0;

    double value = 0.0;

    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter))
        value = (double) choice->getIndex();
    else
        value = (double) parameter->convertFrom0to1 (parameter->getValue());

    if (! std::isfinite (value))
        return 0;

    return juce::jlimit (0, 2, (int) std::lround (value));
}

//==============================================================================
void MorlithAudioProcessorEditor::parameterChanged (const juce::String& parameterID, float newValue)
{
    if (parameterID == ParamIDs::bypassOn)
    {
        bypassOnValue.store (newValue > 0.5f);
        bypassDirty.store (true);
        raisePending();
        return;
    }

    if (parameterID == ParamIDs::trafoOn || parameterID == ParamIDs::wetPolarity)
    {
        togglesDirty.store (true);
        raisePending();
    }

    if (parameterID == ParamIDs::clipMode)
    {
        clipModeDirty.store (true);
        raisePending();
    }

    if (isSuppressingEchoes())
        return;

    if (! trackedIndex.contains (parameterID))
        return;

    if (copyActiveChangedFlag())
        raisePending();
}

bool MorlithAudioProcessorEditor::copyActiveChangedFlag() noexcept
{
    const auto slot = (size_t) (processor->isStateA.load() ? 0 : 1);
    auto& snapshot = slotSnapshot.slots[slot];

    if (! snapshot.tracking.load())
        return false;

    const bool dirty = processor->slotDirty[slot].load();

    if (snapshot.changed.exchange (dirty) == dirty)
        return false;

    presetDisplayDirty.store (true);
    return true;
}

void MorlithAudioProcessorEditor::suppressParameterEchoes (int ms) noexcept
{
    const auto window = juce::jlimit (1, (int) tavrin::rt::longestSharedWindowMs, ms);
    tavrin::rt::extendDeadline (echoDeadline, tavrin::ui::Clock::getMillisecondCounter(), (juce::uint32) window,
                                tavrin::rt::longestSharedWindowMs);
}

bool MorlithAudioProcessorEditor::isSuppressingEchoes() const noexcept
{
    return tavrin::rt::isBeforeDeadline (tavrin::ui::Clock::getMillisecondCounter(), echoDeadline.load(),
                                         tavrin::rt::longestSharedWindowMs);
}

void MorlithAudioProcessorEditor::syncActiveChangedFlag()
{
    // The framework calls the value-tree listeners last-added first, so the
    // window hears of a change before the processor has updated the changed
    // flag; the flag is therefore read again here, on the message thread.
    if (closing || isSuppressingEchoes())
        return;

    copyActiveChangedFlag();
}

void MorlithAudioProcessorEditor::handleAsyncUpdate()
{
    if (closing)
        return;

    if (bypassDirty.exchange (false))
    {
        const bool on = bypassOnValue.load();

        if (on != shownBypass)
        {
            shownBypass = on;

            if (on)
                bypassDimOverlay.show (bypassDimAlpha);
            else
                bypassDimOverlay.hide();
        }

        refreshOverlayOrder();
    }

    if (clipModeDirty.exchange (false))
        restyleClipModeButton();

    if (togglesDirty.exchange (false))
        restyleToggleButtons();

    syncActiveChangedFlag();

    if (presetDisplayDirty.exchange (false))
        refreshPresetDisplay();
}

void MorlithAudioProcessorEditor::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (closing || source != static_cast<juce::ChangeBroadcaster*> (processor))
        return;

    syncBypassDim();
    restyleClipModeButton();
    restyleToggleButtons();
    restyleTuningButtons();

    syncActiveChangedFlag();

    if (presetDisplayDirty.exchange (false))
        refreshPresetDisplay();

    repaint();
}

void MorlithAudioProcessorEditor::syncBypassDim()
{
    if (closing)
        return;

    const bool dialogOpen = modalHostCount > 0;
    shownBypass = bypassOnValue.load();
    bypassButton.setToggleState (shownBypass, juce::dontSendNotification);

    if (dialogOpen || ! shownBypass)
        bypassDimOverlay.hide();
    else
        bypassDimOverlay.show (bypassDimAlpha);

    refreshOverlayOrder();
}

void MorlithAudioProcessorEditor::applyButtonColours (BarButton& button, const ButtonColours& colours)
{
    button.setColours (colours.background, colours.text);
    button.repaint();
    button.getProperties().set (props::hoverARGB, (int) colours.hover.getARGB());
    button.repaint();
}

void MorlithAudioProcessorEditor::restyleShortcutsButton()
{
    const bool on = processor->uiShortcutsEnabled.load();
    shortcutsButton.setToggleState (on, juce::dontSendNotification);
    applyButtonColours (shortcutsButton, shortcutsButtonColours (on));
}

void MorlithAudioProcessorEditor::restyleTuningButtons()
{
    const bool post = processor->bassResoPostDrive.load();
    resoOrderButton.setButtonText (post ? "RESO AFTER" : "RESO BEFORE");
    applyButtonColours (resoOrderButton, optionToggleColours (post));

    const bool v3 = processor->v3Enabled.load();
    v3Button.setButtonText (v3 ? "V3 ON" : "V3 OFF");
    applyButtonColours (v3Button, optionToggleColours (v3));
}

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

void MorlithAudioProcessorEditor::componentVisibilityChanged (juce::Component& component)
{
    if (closing || dynamic_cast<juce::CallOutBox*> (&component) == nullptr)
        return;

    juce::Component::SafePointer<MorlithAudioProcessorEditor> safeThis (this);

    juce::Timer::callAfterDelay (1, [safeThis]
    {
        auto* self = safeThis.getComponent();

        if (self == nullptr || self->closing)
            return;

        self->releasePresetBarHoverLocks();

        if (auto* callout = self->stateMenuCallout.getComponent())
            if (! callout->isShowing())
                self->stateMenuCallout = nullptr;
    });
}

void MorlithAudioProcessorEditor::componentBeingDeleted (juce::Component& component)
{
    if (closing)
        return;

    if (presetMenuCallout.getComponent() == &component)
        presetMenuCallout = nullptr;

    if (stateMenuCallout.getComponent() == &component)
        stateMenuCallout = nullptr;

    releasePresetBarHoverLocks();
}

void MorlithAudioProcessorEditor::releasePresetBarHoverLocks()
{
    if (auto* menu = presetMenuCallout.getComponent())
        if (menu->isShowing())
            return;

    for (auto* b : { &prevPresetButton, &presetNameButton, &nextPresetButton })
        b->getProperties().set (props::menuHoverLock, false);

    resetPresetBarHover();
}

void MorlithAudioProcessorEditor::resetPresetBarHover()
{
    const auto mouse = juce::Desktop::getInstance().getMainMouseSource().getScreenPosition().roundToInt();

    for (auto* b : { &prevPresetButton, &presetNameButton, &nextPresetButton })
        if (! b->getScreenBounds().contains (mouse))
            b->animateHoverTo (0.0f);
}

//==============================================================================
void MorlithAudioProcessorEditor::pushModalHost (juce::Component* host)
{
    modalHosts.erase (std::remove_if (modalHosts.begin(), modalHosts.end(),
                                      [] (const auto& h) { return h.getComponent() == nullptr; }),
                      modalHosts.end());
    modalHosts.emplace_back (host);
    topmostModalHost = host;
    modalHostCount = (int) modalHosts.size();

    if (auto* top = topmostModalHost.getComponent())
    {
        top->setBounds (getLocalBounds());
        tavrin::ui::raiseKeepingFocus (*top);
    }

    syncBypassDim();
}

void MorlithAudioProcessorEditor::removeModalHost (juce::Component* host)
{
    modalHosts.erase (std::remove_if (modalHosts.begin(), modalHosts.end(),
                                      [host] (const auto& h)
                                      { return h.getComponent() == nullptr || h.getComponent() == host; }),
                      modalHosts.end());
    topmostModalHost = modalHosts.empty() ? nullptr : modalHosts.back().getComponent();
    modalHostCount = (int) modalHosts.size();

    if (auto* top = topmostModalHost.getComponent())
    {
        top->setBounds (getLocalBounds());
        tavrin::ui::raiseKeepingFocus (*top);
    }

    syncBypassDim();
}

void MorlithAudioProcessorEditor::refreshOverlayOrder()
{
    const bool dialogOpen = modalHostCount > 0;

    // 1
    if (dialogOpen)
    {
        bypassDimOverlay.stopTimer();
        bypassDimOverlay.setAlpha (0.0f);
        bypassDimOverlay.setVisible (false);
    }

    // 2
    if (bypassDimOverlay.isVisible())
        bypassDimOverlay.toFront (false);

    // 3
    infoToggleButton.toFront (false);

    // 4
    if (optionsPanel.isVisible())
        optionsPanel.toFront (false);

    if (tuningPanel.isVisible())
        tuningPanel.toFront (false);

    // 5
    for (auto* callout : { presetMenuCallout.getComponent(), stateMenuCallout.getComponent() })
        if (callout != nullptr && callout->isShowing())
            callout->toFront (true);

    // 6
    if (clickAwayOverlay.isVisible())
        clickAwayOverlay.toFront (false);

    // 7
    if (infoPanel.isVisible())
    {
        infoPanel.toFront (false);

        if (clickAwayOverlay.isVisible())
            clickAwayOverlay.toBehind (&infoPanel);
    }

    // 8
    if (dialogOpen)
        if (auto* top = topmostModalHost.getComponent())
            tavrin::ui::raiseKeepingFocus (*top);
}

void MorlithAudioProcessorEditor::showConfirmDialog (const juce::String& title, const juce::String& message,
                                                     const juce::String& confirmText, const juce::String& cancelText,
                                                     std::function<void (int)> onResult)
{
    using Content = TavDialog::ConfirmContent;

    TavDialog::showModalContent<Content> (
        this,
        [title, message, confirmText, cancelText] { return new Content (title, message, confirmText, cancelText); },
        [] (Content* content, juce::Component* host, std::function<void (int)> close)
        {
            if (content == nullptr || host == nullptr)
                return;

            content->confirmButton.onClick = [close] { close (1); };
            content->cancelButton.onClick = [close] { close (0); };

            if (&host->getLookAndFeel() != &content->getDialogLookAndFeel())
                host->setLookAndFeel (&content->getDialogLookAndFeel());
        },
        [onResult] (Content*, int result)
        {
            if (onResult)
                onResult (result);
        });
}

void MorlithAudioProcessorEditor::showPresetNameDialog (const juce::String& title, const juce::String& prompt,
                                                        const juce::String& proposedName,
                                                        std::function<void (int, juce::String)> onResult)
{
    using Content = TavDialog::PresetNameContent;

    TavDialog::showModalContent<Content> (
        this,
        [title, prompt, proposedName] { return new Content (title, prompt, proposedName); },
        [] (Content* content, juce::Component* host, std::function<void (int)> close)
        {
            if (content == nullptr || host == nullptr)
                return;

            content->acceptButton.onClick = [close] { close (1); };
            content->cancelButton.onClick = [close] { close (0); };

            if (&host->getLookAndFeel() != &content->getDialogLookAndFeel())
                host->setLookAndFeel (&content->getDialogLookAndFeel());

            content->textField.grabKeyboardFocus();
            content->textField.setCaretPosition (0);
            content->textField.selectAll();
            content->onSubmit = [close] { close (1); };
        },
        [onResult] (Content* content, int result)
        {
            if (onResult)
                onResult (result, content != nullptr ? content->textField.getText() : juce::String());
        });
}
