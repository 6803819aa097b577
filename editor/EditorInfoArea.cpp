// The info area: the invisible button over the logo, the info panel with
// MANUAL, WEBSITE and SHORTCUTS, and the click-away layer that closes it.
// Also where the three floating panels join the window (hidden). Their
// construction, layout, looks, and the info panel's opening and closing.

#include "EditorLayout.h"
#include "PluginEditor.h"

#include "engine/PluginProcessor.h"
#include "ui/Timings.h"
#include "ui/UiClock.h"

void InfoPanelToggleButton::startHoverAnimation (float target)
{
    hoverFrom = hoverAmount;
    hoverTo = juce::jlimit (0.0f, 1.0f, target);
    hoverStartMs = tavrin::ui::Clock::getMillisecondCounter();
    startTimer (tavrin::ui::timing::frameMs);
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
    const auto t = juce::jlimit (0.0f, 1.0f, elapsed / (float) tavrin::ui::timing::fadeMs);
    const auto eased = tavrin::ui::smoothstep (t);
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
void MorlithAudioProcessorEditor::addPanelsAndInfoToggle()
{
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

    addAndMakeVisible (infoToggleButton);
    infoToggleButton.setButtonText ({});
    for (auto id : { juce::TextButton::buttonColourId, juce::TextButton::buttonOnColourId,
                     juce::TextButton::textColourOffId, juce::TextButton::textColourOnId })
        infoToggleButton.setColour (id, juce::Colours::transparentBlack);
    infoToggleButton.setWantsKeyboardFocus (false);
    hitboxLookAndFeel = std::make_unique<TavrinHitboxLNF>();
    infoToggleButton.setLookAndFeel (hitboxLookAndFeel.get());
    infoToggleButton.onClick = [this] { toggleInfoPanel(); };
}

void MorlithAudioProcessorEditor::buildInfoButtons()
{
    for (auto* b : { &manualButton, &websiteButton, &shortcutsButton })
    {
        infoPanel.addAndMakeVisible (*b);
        b->addListener (this);
    }
}

void MorlithAudioProcessorEditor::layoutInfoArea()
{
    namespace L = EditorLayout::infoPanel;

    infoToggleButton.setBounds (EditorLayout::window::infoToggleButton);
    infoPanel.setBounds (EditorLayout::window::infoPanel);
    manualButton.setBounds (L::manualButton);
    websiteButton.setBounds (L::websiteButton);
    shortcutsButton.setBounds (L::shortcutsButton);
}

//==============================================================================
void MorlithAudioProcessorEditor::restyleShortcutsButton()
{
    const bool on = processor->uiShortcutsEnabled.load();
    shortcutsButton.setToggleState (on, juce::dontSendNotification);
    applyButtonColours (shortcutsButton, shortcutsButtonColours (on));
}

void MorlithAudioProcessorEditor::toggleInfoPanel()
{
    closeStateMenu();

    if (infoPanel.isVisible())
    {
        fadePanelOut (infoPanel, tavrin::ui::timing::fadeMs);

        juce::Component::SafePointer<MorlithAudioProcessorEditor> safeThis (this);

        // The layer stays a little longer, so that a click landing while the
        // panel fades still closes nothing beneath it; reopening in that time
        // keeps it.
        juce::Timer::callAfterDelay (tavrin::ui::timing::clickAwayLingerMs, [safeThis]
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
