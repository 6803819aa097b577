// The window's commands: its bar buttons, its keyboard shortcuts, the three
// floating panels and the keyboard focus the shortcuts need.

#include "PluginEditor.h"

#include "WebLauncher.h"
#include "engine/Deadlines.h"
#include "engine/PluginProcessor.h"
#include "ui/DialogFramework.h"
#include "ui/UiClock.h"

#include <cmath>

namespace
{
void setChoiceNormalised (juce::RangedAudioParameter& parameter, int index)
{
    const auto normalised = parameter.convertTo0to1 ((float) juce::jlimit (0, 2, index));
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (normalised);
    parameter.endChangeGesture();
}

/** How long a newly shown window keeps asking for the keyboard focus while
    the window system has not given its window the input focus yet. */
constexpr juce::uint32 initialFocusWindowMs = 1500;
} // namespace

int cycleChoiceParameter (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID)
{
    const auto next = (getChoiceIndex (state, parameterID) + 1) % 3;

    if (auto* parameter = state.getParameter (parameterID))
        setChoiceNormalised (*parameter, next);

    return next;
}

void setChoiceParameter (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID, int index)
{
    if (auto* parameter = state.getParameter (parameterID))
        setChoiceNormalised (*parameter, index);
}

//==============================================================================
InfoKeyListener::InfoKeyListener (MorlithAudioProcessorEditor& editorToServe) : editor (&editorToServe) {}

bool InfoKeyListener::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    auto* window = dynamic_cast<MorlithAudioProcessorEditor*> (editor.getComponent());

    if (window == nullptr || window->closing)
        return false;

    if (MorlithAudioProcessorEditor::isTextEntryFocused() || ! window->processor->uiShortcutsEnabled.load())
        return false;

    // Keys that a dialog host leaves alone (letters, while the focus sits on
    // the host or a card button) must not reach the face behind the dialog.
    if (window->modalHostCount > 0)
        return false;

    struct Shortcut
    {
        juce::juce_wchar letter;
        EditorCommand command;
    };

    static constexpr Shortcut letters[] = {
        { 'i', togglePlusPanel },   { 'a', switchABState },           { 'b', toggleBypass },
        { 'c', copyStateToOther },  { 'g', toggleTuningPanelCommand }, { 'm', cycleClipMode },
        { 'p', togglePresetMenuCommand },
    };

    const auto typed = juce::CharacterFunctions::toLowerCase (key.getTextCharacter());

    for (const auto& shortcut : letters)
    {
        if (typed == shortcut.letter)
        {
            window->handleCommandMessage (shortcut.command);
            return true;
        }
    }

    if (key.getModifiers().isShiftDown())
    {
        if (key.getKeyCode() == juce::KeyPress::rightKey)
        {
            window->handleCommandMessage (nextPreset);
            return true;
        }

        if (key.getKeyCode() == juce::KeyPress::leftKey)
        {
            window->handleCommandMessage (previousPreset);
            return true;
        }
    }

    return false;
}

bool MorlithAudioProcessorEditor::isTextEntryFocused()
{
    for (auto* c = juce::Component::getCurrentlyFocusedComponent(); c != nullptr; c = c->getParentComponent())
        if (dynamic_cast<juce::TextEditor*> (c) != nullptr)
            return true;

    return false;
}

//==============================================================================
void MorlithAudioProcessorEditor::handleCommandMessage (int command)
{
    auto& p = *processor;

    switch (command)
    {
        case togglePlusPanel:
            optionsButton.setToggleState (! optionsButton.getToggleState(), juce::sendNotificationSync);
            break;

        case switchABState:
        {
            suppressParameterEchoes (60);

            if (p.isStateA.load())
                p.selectSlotB();
            else
                p.selectSlotA();

            const bool stateA = p.isStateA.load();
            slotAButton.setSelected (stateA);
            slotBButton.setSelected (! stateA);
            ensureSlotTracking (p.activeSlot());
            refreshPresetDisplay();

            // A key flashes the button it stands for, as a click on it does.
            flashButton (stateA ? slotAButton : slotBButton, 0.4f);
            break;
        }

        case toggleBypass:
            if (auto* bypass = p.parameters.getParameter (ParamIDs::bypassOn))
            {
                bypass->beginChangeGesture();
                bypass->setValueNotifyingHost (bypass->getValue() < 0.5f ? 1.0f : 0.0f);
                bypass->endChangeGesture();
            }

            flashButton (bypassButton, 0.4f);
            break;

        case copyStateToOther:
        {
            const auto from = p.activeSlot();
            const auto to = 1 - from;

            if (p.copySlot (from, to))
                syncSlotFromProcessor (to);

            flashSlotButton (to);
            break;
        }

        case cycleClipMode: buttonClicked (&clipModeButton); break;
        case nextPreset: buttonClicked (&nextPresetButton); break;
        case previousPreset: buttonClicked (&prevPresetButton); break;

        case togglePresetMenuCommand:
            togglePresetMenu();
            break;

        case toggleTuningPanelCommand:
            closeStateMenu();
            toggleTuningPanel();
            break;

        default:
            break;
    }
}

void MorlithAudioProcessorEditor::buttonClicked (juce::Button* button)
{
    if (closing || button == nullptr)
        return;

    auto& p = *processor;

    // The buttons bound to a parameter also "click" when their attachment
    // follows the parameter (the window opening, host automation); only a
    // user's click or key flashes them.
    const bool followsParameter = button == &bypassButton || button == &trafoButton || button == &phaseButton;
    const bool fromUser = button->isOver() || button->isDown() || button->hasKeyboardFocus (false);

    if (button != &presetNameButton && (fromUser || ! followsParameter))
        if (auto* bar = dynamic_cast<BarButton*> (button))
            flashButton (*bar, 0.4f);

    if (button == &slotAButton || button == &slotBButton)
    {
        const bool toA = button == &slotAButton;
        suppressParameterEchoes (60);
        closeStateMenu();

        if (toA)
            p.selectSlotA();
        else
            p.selectSlotB();

        if (slotAButton.isSelected() != toA)
            slotAButton.setSelected (toA);

        if (slotBButton.isSelected() == toA)
            slotBButton.setSelected (! toA);

        ensureSlotTracking (p.activeSlot());
        refreshPresetDisplay();
    }
    else if (button == &prevPresetButton || button == &nextPresetButton)
    {
        stepPreset (button == &nextPresetButton ? 1 : -1);
    }
    else if (button == &presetNameButton)
    {
        togglePresetMenu();
    }
    else if (button == &manualButton)
    {
        tavrin::web::openPage (tavrin::web::manualPageAddress);
    }
    else if (button == &websiteButton)
    {
        tavrin::web::openPage (tavrin::web::websitePageAddress);
    }
    else if (button == &shortcutsButton)
    {
        p.uiShortcutsEnabled.store (! p.uiShortcutsEnabled.load());
        restyleShortcutsButton();
    }
    else if (button == &resoOrderButton)
    {
        p.setResoPostDrive (! p.isResoPostDrive());
        restyleTuningButtons();
    }
    else if (button == &v3Button)
    {
        p.setV3Enabled (! p.isV3Enabled());
        restyleTuningButtons();
    }
    else if (button == &clipModeButton)
    {
        cycleChoiceParameter (p.parameters, ParamIDs::clipMode);
        restyleClipModeButton();
    }
}

//==============================================================================
void MorlithAudioProcessorEditor::toggleInfoPanel()
{
    closeStateMenu();

    if (infoPanel.isVisible())
    {
        fadePanelOut (infoPanel, 250);

        juce::Component::SafePointer<MorlithAudioProcessorEditor> safeThis (this);

        // The layer stays a little longer, so that a click landing while the
        // panel fades still closes nothing beneath it; reopening in that time
        // keeps it.
        juce::Timer::callAfterDelay (220, [safeThis]
        {
            if (auto* self = safeThis.getComponent())
                if (! self->closing && ! self->infoPanel.isVisible())
                    self->clickAwayOverlay.setVisible (false);
        });
    }
    else
    {
        clickAwayOverlay.setVisible (true);
        fadePanelIn (infoPanel);
    }

    refreshOverlayOrder();
}

void MorlithAudioProcessorEditor::toggleTuningPanel()
{
    closeStateMenu();

    if (tuningPanel.isVisible())
    {
        fadePanelOut (tuningPanel, 250);
        refreshOverlayOrder();
        return;
    }

    // The "+" button keeps its state and its "-": the options panel is only
    // pushed aside.
    if (optionsPanel.isVisible())
        fadePanelOut (optionsPanel, 100);

    fadePanelIn (tuningPanel);
    refreshOverlayOrder();
}

//==============================================================================
void MorlithAudioProcessorEditor::visibilityChanged()
{
    takeInitialFocus();
}

void MorlithAudioProcessorEditor::parentHierarchyChanged()
{
    takeInitialFocus();
}

void MorlithAudioProcessorEditor::focusLost (FocusChangeType)
{
    keepKeyboardFocusInside();
}

void MorlithAudioProcessorEditor::focusGained (FocusChangeType)
{
    keepKeyboardFocusInside();
}

void MorlithAudioProcessorEditor::focusOfChildComponentChanged (FocusChangeType)
{
    keepKeyboardFocusInside();
}

void MorlithAudioProcessorEditor::keepKeyboardFocusInside()
{
    // The framework gives the keyboard focus to the top of the window when
    // the window system's first focus-in event arrives, which may be long
    // after this window or one of its dialogs took the focus, at the first
    // key press: to the hosting window (the Standalone's frame, a wrapper's
    // component) or to this window itself. Neither has any use for it. Take
    // it back, so that the shortcuts keep working, and so that an open
    // dialog keeps its keys and its text field its caret.
    if (closing || ! isShowing())
        return;

    auto* focused = juce::Component::getCurrentlyFocusedComponent();

    if (focused == nullptr || (focused != this && ! focused->isParentOf (this)))
        return;

    if (modalHostCount > 0)
    {
        if (auto* top = dynamic_cast<tavrin::ui::ModalTransitionHost*> (topmostModalHost.getComponent()))
            top->restoreKeyboardFocus();
    }
    else if (focused != this)
    {
        grabKeyboardFocus();
    }
}

void MorlithAudioProcessorEditor::takeInitialFocus()
{
    // Neither the plug-in wrappers nor the Standalone hand the window the
    // keyboard focus; without it no shortcut works until the first click.
    if (! initialFocusPending || closing || ! isShowing())
        return;

    const auto now = juce::Time::getMillisecondCounter();

    if (initialFocusDeadline == tavrin::rt::noDeadline)
        initialFocusDeadline = tavrin::rt::deadlineAfter (now, initialFocusWindowMs);

    if (hasKeyboardFocus (true) || ! tavrin::rt::isBeforeDeadline (now, initialFocusDeadline, initialFocusWindowMs))
    {
        initialFocusPending = false;
        return;
    }

    if (modalHostCount == 0 && ! isTextEntryFocused())
        grabKeyboardFocus();

    if (hasKeyboardFocus (true))
    {
        initialFocusPending = false;
        return;
    }

    // The window system may give the window its input focus only once it is
    // mapped; ask again shortly.
    if (initialFocusRetryScheduled)
        return;

    initialFocusRetryScheduled = true;
    juce::Component::SafePointer<MorlithAudioProcessorEditor> safeThis (this);
    juce::Timer::callAfterDelay (50, [safeThis]
    {
        if (auto* self = safeThis.getComponent())
        {
            self->initialFocusRetryScheduled = false;
            self->takeInitialFocus();
        }
    });
}
