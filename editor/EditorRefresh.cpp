#include "PluginEditor.h"

#include "engine/Deadlines.h"
#include "engine/PluginProcessor.h"
#include "ui/Timings.h"
#include "ui/UiClock.h"

//==============================================================================
void MorlithAudioProcessorEditor::parameterChanged (const juce::String& parameterID, float newValue)
{
    // May be called on a thread other than the message thread, so no component is touched here.
    // The value is stored before its flag, since handleAsyncUpdate takes the flag first and then
    // reads the value. The early return keeps bypass out of the changed mark.
    if (parameterID == ParamIDs::bypassOn)
    {
        bypassOnValue.store (newValue > 0.5f);
        bypassDirty.store (true);
        raisePending();
        return;
    }

    // No return here: these parameters can also mark the preset as changed. Because the flag is
    // set before the echo test, the buttons follow even while echoes are held back.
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

    // An update is raised just when the mark flips, so dragging a control does not ask for one per
    // value on this account.
    if (copyActiveChangedFlag())
        raisePending();
}

// Returns true only on a flip. With the mark off and slotDirty on, the first call stores true and
// returns true; the next finds them equal and returns false. A slot without tracking is left
// alone, as its baseline has not been copied yet.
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

    // The return value is not needed, since a flip also sets presetDisplayDirty, which both
    // callers test right after this call.
    copyActiveChangedFlag();
}

void MorlithAudioProcessorEditor::handleAsyncUpdate()
{
    if (closing)
        return;

    // Each flag is cleared before its state is read, so a change that arrives during the work sets
    // it again and is not lost.
    if (bypassDirty.exchange (false))
    {
        const bool on = bypassOnValue.load();

        // Repeated messages with the same value do not start the overlay's show or hide again.
        if (on != shownBypass)
        {
            shownBypass = on;

            if (on)
                bypassDimOverlay.show (bypassDimAlpha);
            else
                bypassDimOverlay.hide();
        }

        // With a dialog open, this takes back the show above; syncBypassDim brings the dimming
        // back once the last dialog has gone.
        refreshOverlayOrder();
    }

    if (clipModeDirty.exchange (false))
        restyleClipModeButton();

    if (togglesDirty.exchange (false))
        restyleToggleButtons();

    // Must come before the test below, because it can set presetDisplayDirty itself.
    syncActiveChangedFlag();

    if (presetDisplayDirty.exchange (false))
        refreshPresetDisplay();
}

void MorlithAudioProcessorEditor::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (closing || source != static_cast<juce::ChangeBroadcaster*> (processor))
        return;

    // A change message does not say what changed, so everything that depends on the processor is
    // read again.
    syncBypassDim();
    restyleClipModeButton();
    restyleToggleButtons();
    restyleTuningButtons();

    syncActiveChangedFlag();

    if (presetDisplayDirty.exchange (false))
        refreshPresetDisplay();

    repaint();
}

// Unlike handleAsyncUpdate, this applies the state even if it has not changed, because opening or
// closing a dialog also decides whether the dimming shows.
void MorlithAudioProcessorEditor::syncBypassDim()
{
    if (closing)
        return;

    const bool dialogOpen = modalHostCount > 0;
    shownBypass = bypassOnValue.load();
    // Without a notification, so that showing the state does not act like a click on the button.
    bypassButton.setToggleState (shownBypass, juce::dontSendNotification);

    if (dialogOpen || ! shownBypass)
        bypassDimOverlay.hide();
    else
        bypassDimOverlay.show (bypassDimAlpha);

    refreshOverlayOrder();
}

void MorlithAudioProcessorEditor::componentVisibilityChanged (juce::Component& component)
{
    if (closing || dynamic_cast<juce::CallOutBox*> (&component) == nullptr)
        return;

    juce::Component::SafePointer<MorlithAudioProcessorEditor> safeThis (this);

    juce::Timer::callAfterDelay (tavrin::ui::timing::calloutSettleMs, [safeThis]
    {
        auto* self = safeThis.getComponent();

        if (self == nullptr || self->closing)
            return;

        self->releasePresetBarHoverLocks();

        // A menu that the framework took away (a callout dismisses itself
        // when the process leaves the foreground) is no longer this window's.
        if (auto* callout = self->stateMenuCallout.getComponent())
        {
            if (! callout->isShowing())
            {
                callout->removeComponentListener (self);
                self->stateMenuCallout = nullptr;
            }
        }
    });
}

void MorlithAudioProcessorEditor::componentBeingDeleted (juce::Component& component)
{
    if (closing)
        return;

    // This is called from within the component's destructor, when a weak pointer to it may still
    // be set. It has to be emptied before releasePresetBarHoverLocks asks whether the menu is
    // showing.
    if (presetMenuCallout.getComponent() == &component)
        presetMenuCallout = nullptr;

    if (stateMenuCallout.getComponent() == &component)
        stateMenuCallout = nullptr;

    releasePresetBarHoverLocks();
}
