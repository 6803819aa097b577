#pragma once

#include "Palette.h"
#include "Timings.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** Gives a plain label beside a slider the knob's value readout from outside:
    while the slider is dragged the label shows the slider's value text, holds
    it after release, fades it out and, if asked, fades the control's name back
    in. It chains itself in front of the slider's onValueChange, onDragStart
    and onDragEnd (the slider's own callbacks still run first) and gives them
    back when it goes. A fader whose slider or label has gone does nothing.

    States (the label's own alpha, ticks of 16 ms in the toolkit's millisecond
    counter, tavrin::ui::Clock):

    | state | label                                       | next                     |
    |-------|---------------------------------------------|--------------------------|
    | 0     | hidden: invisible, empty text, alpha 0      | drag start: 2            |
    | 1     | the name at alpha 1                         | drag start: 3            |
    | 2     | the value fading in over 50 ms              | 3                        |
    | 3     | the value at alpha 1 (dragging)             | drag end: 4              |
    | 4     | holding the value after the drag            | after the hold: 5        |
    | 5     | the value fading out over the fade time     | 0, or 6 with the name    |
    | 6     | the name fading in over the fade time       | 1                        |

    Message thread. */
class ValueLabelFader : public juce::Timer
{
public:
    /** Follows the slider and drives the label, which from now on ignores
        mouse clicks and has the value font and colour. hold and fade are
        given in seconds; hold is at least 0 ms and a fade below 1 ms is
        250 ms; a time that is not a finite number is the default (2.5 s and
        0.25 s). With showNameWhenIdle the label shows the name, else it is
        hidden. */
    ValueLabelFader (juce::Slider& slider, juce::Label& label, std::function<juce::String()> valueText,
                     bool showNameWhenIdle, const juce::String& name, double holdSeconds, double fadeSeconds);

    /** Stops, and gives the slider (if it still exists) its own callbacks back. */
    ~ValueLabelFader() override;

    /** The label's font and text colour, from now on. */
    void setValueStyle (const juce::Font& font, juce::Colour colour);

    /** One 16 ms step of the current state. */
    void timerCallback() override;

    enum State
    {
        hidden = 0,
        nameShown = 1,
        valueFadingIn = 2,
        valueShown = 3,
        holdingValue = 4,
        valueFadingOut = 5,
        nameFadingIn = 6
    };

    int getState() const noexcept { return state; }
    bool isShowingValue() const noexcept { return showingValue; }
    int getHoldMs() const noexcept { return holdMs; }
    int getFadeMs() const noexcept { return fadeMs; }

    static constexpr int tickMs = tavrin::ui::timing::frameMs;
    static constexpr int valueFadeInMs = 50;

private:
    void installCallbacks();
    void valueChanged();
    void dragStarted();
    void dragEnded();
    void enterState (State newState);
    /** The value fading out, then the name fading in or the label hidden. */
    void fadeValueOut (float elapsed);
    void fadeIn (float elapsedMs, int durationMs, State whenIn);
    juce::String currentValueText() const;

    juce::Component::SafePointer<juce::Slider> slider;
    juce::Component::SafePointer<juce::Label> label;
    std::function<juce::String()> valueText;
    bool showNameWhenIdle;
    juce::String name;
    int holdMs = tavrin::ui::timing::readoutHoldMs;
    int fadeMs = tavrin::ui::timing::fadeMs;
    int valueFadeIn = valueFadeInMs;
    juce::Colour valueColour = whiteColour;
    juce::Font valueFont;
    std::function<void()> previousValueChange, previousDragStart, previousDragEnd;
    int state = hidden;
    juce::uint32 stateStartMs = 0;
    bool showingValue = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ValueLabelFader)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ValueLabelFader)
};
