#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The plain component behind the options, tuning and info panels: it paints
    the default glass card with corner radius 12 over its bounds and holds
    whatever children the window puts on it. Message thread. */
class InfoPanel : public juce::Component
{
public:
    /** Fades through a kept layer (TavUI::FadeLayer): the window fades the
        panels in and out by their alpha. */
    InfoPanel();

    void paint (juce::Graphics&) override;

    /** Repaints with the layer of the fade kept. */
    void alphaChanged() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InfoPanel)
};
