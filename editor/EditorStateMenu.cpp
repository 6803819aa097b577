// The A/B state menu of the window: its four rows, the clipboard they share
// with every other window of this module, and the flashes that confirm them.

#include "PluginEditor.h"

#include "StateClipboard.h"
#include "engine/PluginProcessor.h"
#include "state/StoredXml.h"
#include "ui/DialogFramework.h"
#include "ui/StateMenu.h"
#include "ui/Timings.h"

namespace
{
/** A block that could be pasted: it decodes to the processor's parameter
    tree type. The paste itself validates it fully. Caller holds stateLock. */
bool looksLikeParameterSet (const juce::MemoryBlock& block, const juce::AudioProcessorValueTreeState& state)
{
    if (block.isEmpty())
        return false;

    const auto xml = readBinaryXml (block.getData(), (int) block.getSize());

    if (xml == nullptr)
        return false;

    return juce::ValueTree::fromXml (*xml).getType() == state.state.getType();
}

// Takes a copy under the clipboard lock and lets go of it before taking stateLock, so the XML work
// never holds up another window that wants the clipboard.
bool clipboardCanPaste (MorlithAudioProcessor& processor)
{
    juce::MemoryBlock copied;

    {
        auto& clipboard = StateClipboard::get();
        const juce::ScopedLock lock (clipboard.lock);
        copied = clipboard.block;
    }

    const juce::ScopedLock lock (processor.stateLock);
    return looksLikeParameterSet (copied, processor.parameters);
}
} // namespace

void MorlithAudioProcessorEditor::showStateMenu (int set, juce::Component& anchor)
{
    if (closing)
        return;

    const auto slot = juce::jlimit (0, 1, set);

    if (auto* open = stateMenuCallout.getComponent())
        if (open->isShowing())
            closeStateMenu();

    if (presetMenuCallout.getComponent() != nullptr)
        closePresetMenu();

    const bool canPaste = clipboardCanPaste (*processor);
    auto menu = makeStateMenu (slot, canPaste);
    menu->setSize (160, 128);

    stateMenuCallout = &launchMenuCallout (std::move (menu), anchor.getBounds().translated (0, -12), false);
    refreshOverlayOrder();
    raiseTopmostDialog();
}

std::unique_ptr<TavStateMenu> MorlithAudioProcessorEditor::makeStateMenu (int slot, bool canPaste)
{
    const auto other = 1 - slot;
    const juce::String title = slot == 0 ? "Copy A to B" : "Copy B to A";

    juce::Component::SafePointer<MorlithAudioProcessorEditor> safeThis (this);

    auto copyOntoOther = [safeThis, slot, other]
    {
        auto* self = safeThis.getComponent();

        if (self == nullptr || ! self->processor->copySlot (slot, other))
            return;

        self->syncSlotFromProcessor (other);
        self->flashSlotButton (other);
    };

    auto copyToClipboard = [safeThis, slot]
    {
        if (auto* self = safeThis.getComponent())
            if (self->copySetToClipboard (slot))
                self->flashSlotButton (slot);
    };

    auto paste = [safeThis, slot]
    {
        if (auto* self = safeThis.getComponent())
            if (self->pasteSetFromClipboard (slot))
                self->flashButton (slot == 0 ? (juce::Component&) self->slotAButton : self->slotBButton, 0.35f);
    };

    auto reset = [safeThis, slot]
    {
        if (auto* self = safeThis.getComponent())
        {
            if (self->processor->resetSlotToDefault (slot))
            {
                self->syncSlotFromProcessor (slot);
                self->flashButton (slot == 0 ? (juce::Component&) self->slotAButton : self->slotBButton, 0.3f);
            }
        }
    };

    auto afterAction = [safeThis]
    {
        if (auto* self = safeThis.getComponent())
            self->closeStateMenu();
    };

    return std::make_unique<TavStateMenu> (title, canPaste, std::move (copyOntoOther), std::move (copyToClipboard),
                                           std::move (paste), std::move (reset), std::move (afterAction));
}

bool MorlithAudioProcessorEditor::copySetToClipboard (int slot)
{
    auto& p = *processor;
    juce::MemoryBlock block;

    if (! p.writeSlotToBlock (slot, block))
        return false;

    // Clipboard lock first, then the processor's state and preset-name locks
    // inside the getters.
    auto& clipboard = StateClipboard::get();
    const juce::ScopedLock lock (clipboard.lock);
    clipboard.block = block;
    clipboard.presetName = p.getSlotPresetPath (slot).trim();
    clipboard.changed = p.slotDirty[(size_t) slot].load();
    clipboard.hasBaseline = p.slotHasBaseline[(size_t) slot].load();
    p.getSlotBaseline (slot, clipboard.baseline);
    return true;
}

// Returns true when the caller may go on. On false the caller must return at once: the same
// operation has been queued for the message thread, or was dropped because the window is closing
// or there is no message manager.
bool MorlithAudioProcessorEditor::isOnMessageThreadElsePost (void (MorlithAudioProcessorEditor::*operation)())
{
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();

    if (messageManager == nullptr)
        return false;

    if (messageManager->isThisTheMessageThread())
        return true;

    // Nothing is posted for a window that is going away.
    if (! closing)
    {
        juce::Component::SafePointer<MorlithAudioProcessorEditor> safeThis (this);
        juce::MessageManager::callAsync ([safeThis, operation]
        {
            if (auto* self = safeThis.getComponent())
                (self->*operation)();
        });
    }

    return false;
}

void MorlithAudioProcessorEditor::closeStateMenu()
{
    if (! isOnMessageThreadElsePost (&MorlithAudioProcessorEditor::closeStateMenu))
        return;

    if (auto* callout = stateMenuCallout.getComponent())
    {
        auto& desktopAnimator = juce::Desktop::getInstance().getAnimator();
        desktopAnimator.cancelAnimation (callout, false);
        callout->removeComponentListener (this);
        callout->setInterceptsMouseClicks (false, false);

        if (closing)
        {
            callout->setLookAndFeel (nullptr);
            callout->dismiss();
        }
        else
        {
            if (callout->isShowing())
                desktopAnimator.animateComponent (callout, callout->getBounds(), 0.0f, tavrin::ui::timing::fadeMs, true,
                                                 1.0, 1.0);

            callout->setVisible (false);

            juce::Component::SafePointer<juce::CallOutBox> safeCallout (callout);
            juce::Timer::callAfterDelay (tavrin::ui::timing::fadeMs, [safeCallout]
            {
                if (auto* box = safeCallout.getComponent())
                {
                    box->setLookAndFeel (nullptr);
                    box->dismiss();
                }
            });
        }
    }

    stateMenuCallout = nullptr;
}

// The order matters: copy the clipboard, check the block, restore the slot, then set its name and
// flags, then refresh the window. A refused block returns before the preset details are touched.
bool MorlithAudioProcessorEditor::pasteSetFromClipboard (int set)
{
    const auto slot = juce::jlimit (0, 1, set);

    juce::MemoryBlock block;
    juce::String name;
    bool changed = false, hasBaseline = false;
    std::vector<float> baseline;

    {
        auto& clipboard = StateClipboard::get();
        const juce::ScopedLock lock (clipboard.lock);
        block = clipboard.block;
        name = clipboard.presetName;
        changed = clipboard.changed;
        hasBaseline = clipboard.hasBaseline;
        baseline = clipboard.baseline;
    }

    {
        const juce::ScopedLock lock (processor->stateLock);

        if (! looksLikeParameterSet (block, processor->parameters))
            return false;
    }

    if (! processor->restoreSlotFromBlock (slot, block))
        return false;

    processor->setSlotPresetInfo (slot, name.isEmpty() ? juce::String ("Factory/Default") : name, changed,
                                  hasBaseline, baseline);
    syncSlotFromProcessor (slot);
    return true;
}

void MorlithAudioProcessorEditor::syncSlotFromProcessor (int set)
{
    const auto slot = (size_t) juce::jlimit (0, 1, set);
    auto& p = *processor;
    const auto name = p.getSlotPresetPath ((int) slot).trim();

    slotSnapshot.slots[slot].name = name.isEmpty() ? juce::String ("Factory/Default") : name;
    copySetBookkeeping ((int) slot);

    if ((int) slot == p.activeSlot())
        refreshPresetDisplay();

    refreshOverlayOrder();
    repaint();
}

//==============================================================================
void MorlithAudioProcessorEditor::flashButton (juce::Component& button, float peakAlpha)
{
    flashButtonRepeating (button, peakAlpha, 1);
}

void MorlithAudioProcessorEditor::flashButtonRepeating (juce::Component& button, float peakAlpha, int repeats)
{
    auto& overlay = buttonFlashOverlay;
    overlay.fillColour = juce::Colours::white;
    overlay.repaint();

    if (auto* bar = dynamic_cast<BarButton*> (&button))
    {
        const auto corners = bar->getRoundedCorners();
        overlay.cornerRadius = bar->getCornerRadius();
        overlay.roundTopLeft = corners.topLeft;
        overlay.roundTopRight = corners.topRight;
        overlay.roundBottomLeft = corners.bottomLeft;
        overlay.roundBottomRight = corners.bottomRight;
    }
    else
    {
        overlay.cornerRadius = 12.0f;
        overlay.roundTopLeft = overlay.roundTopRight = overlay.roundBottomLeft = overlay.roundBottomRight = true;
    }

    auto* parent = button.getParentComponent() != nullptr ? button.getParentComponent() : this;

    if (overlay.getParentComponent() != parent)
    {
        if (auto* old = overlay.getParentComponent())
            old->removeChildComponent (&overlay);

        overlay.setVisible (true);
        parent->addChildComponent (overlay);
    }

    overlay.setInterceptsMouseClicks (false, false);
    overlay.setBounds (button.getBounds());
    overlay.toFront (false);

    overlay.startFlash (tavrin::ui::timing::buttonFlashInMs, tavrin::ui::timing::buttonFlashOutMs, peakAlpha, repeats);
    raiseTopmostDialog();
}

void MorlithAudioProcessorEditor::flashSlotButton (int set)
{
    // A value other than 0 or 1 means the inactive slot: with slot 0 active, -1 flashes B.
    const auto slot = (set == 0 || set == 1) ? set : 1 - processor->activeSlot();
    flashButtonRepeating (slot == 0 ? slotAButton : slotBButton, 0.4f, 2);
}
