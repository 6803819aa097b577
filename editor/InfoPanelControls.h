#pragma once

#include "ui/SharedLookAndFeels.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The invisible button over the logo area that opens and closes the info
    panel; eases its own hover amount for the hitbox look-and-feel. Message
    thread. */
class InfoPanelToggleButton : public juce::TextButton,
                              public juce::Timer,
                              public TavUI::HoverAmountSource
{
public:
    InfoPanelToggleButton() = default;
    ~InfoPanelToggleButton() override { stopTimer(); }

    float getHoverAmount() const override { return hoverAmount; }

    /** Eases the hover amount from where it is to the target over 250 ms. */
    void startHoverAnimation (float target);

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void timerCallback() override;

    float hoverAmount = 0.0f;
    float hoverFrom = 0.0f;
    float hoverTo = 0.0f;
    juce::uint32 hoverStartMs = 0;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InfoPanelToggleButton)
};

/** A transparent layer over the whole window while the info panel is open; a
    press on it runs onClick. It takes no keyboard focus. Message thread. */
class InfoPanelClickAwayOverlay : public juce::Component
{
public:
    InfoPanelClickAwayOverlay();

    void mouseDown (const juce::MouseEvent&) override;

    std::function<void()> onClick;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InfoPanelClickAwayOverlay)
};
