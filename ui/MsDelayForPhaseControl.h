#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The small rounded field that shows and sets the delay of the processed
    signal, 0 to 6 ms in steps of 0.01 ms.

    Not a slider: it draws its value as text ("1.25ms"), changes it by
    vertical drag (750 px for the whole range, 6000 px with Shift at
    mouse-down) or by the wheel, and resets it to 0 on a double-click or an
    Alt-click. It talks to its owner only through four callbacks. Each
    interaction (a drag, a wheel burst, a reset) begins with exactly one
    onDragStart and ends with exactly one onDragEnd; a wheel burst ends 250 ms
    after its last event or at the next mouse-down. While idle it polls
    getValue once more than 32 ms have passed since the last poll (every
    third tick), so that automation and preset loads show within 48 ms.

    With Shift held when a wheel burst starts, each wheel event is worth
    0.001 ms: ten events in one direction make one 0.01 ms step.

    Message thread only, like every member below; the callbacks run on it. */
class MsDelayForPhaseControl : public juce::Component,
                               public juce::Timer
{
public:
    /** Not opaque, never takes the keyboard focus; its 16 ms timer runs for
        its whole life. */
    MsDelayForPhaseControl();
    ~MsDelayForPhaseControl() override;

    /** Installs the four callbacks (moved in) and shows getValue's value when
        there is one. Any of them may be empty. */
    void setCallbacks (std::function<float()> getValueCallback, std::function<void (float)> valueChangeCallback,
                       std::function<void()> dragStartCallback, std::function<void()> dragEndCallback);

    /** Limited to 0..6 and rounded to the nearest 0.01 (halves away from
        zero); not a number gives 0. Any thread. */
    static float quantiseDelayMs (float ms) noexcept;

    /** The value shown, always quantised. */
    float getDelayMs() const noexcept { return currentValue; }
    /** The hover amount, 0..1. */
    float getHoverAmount() const noexcept { return hover; }
    /** True from a mouse-down without Alt to its mouse-up. */
    bool isDragging() const noexcept { return dragging; }
    /** True from a burst's first wheel event until it ends. */
    bool isWheelGestureActive() const noexcept { return wheelGestureActive; }

    /** The current parameter value in ms. */
    std::function<float()> getValue;
    /** Sets the parameter (ms). */
    std::function<void (float)> onValueChange;
    /** Begins a change gesture. */
    std::function<void()> onDragStart;
    /** Ends a change gesture. */
    std::function<void()> onDragEnd;

    /** The hover eases in. */
    void mouseEnter (const juce::MouseEvent&) override;
    /** The hover eases out. */
    void mouseExit (const juce::MouseEvent&) override;
    /** Ends an open wheel burst and reads the value; then starts a drag, or
        with Alt resets the value to 0. */
    void mouseDown (const juce::MouseEvent&) override;
    /** During a drag: the value at the press plus the upward travel. */
    void mouseDrag (const juce::MouseEvent&) override;
    /** Ends a drag, sending its final value even when unchanged. */
    void mouseUp (const juce::MouseEvent&) override;
    /** Resets the value to 0. */
    void mouseDoubleClick (const juce::MouseEvent&) override;
    /** One step per event, up or down by the sign of deltaY (0 counts as up;
        a sideways scroll's deltaX stands in when deltaY is 0), reversed when
        the wheel says so; an event with a delta that is not finite is
        ignored. */
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    /** Exactly the local bounds. */
    bool hitTest (int x, int y) override;
    void paint (juce::Graphics&) override;

    /** Every 16 ms: the hover animation, the end of an idle wheel burst, and
        (when neither a drag nor a wheel burst runs) the value poll. */
    void timerCallback() override;

private:
    /** Quantises, and when the result differs stores it, reports it and
        repaints. False when a callback deleted this control. */
    bool setDelayMs (float ms);
    void animateHoverTo (float target);
    /** Runs a callback when set; false when it deleted this control. */
    bool notify (const std::function<void()>& callback);
    bool notifyValue (float ms);
    /** Ends an open wheel burst; false when its callback deleted this control. */
    bool closeWheelGesture();
    void pollValue (juce::uint32 now);

    float currentValue = 0.0f;
    bool dragging = false;
    float hover = 0.0f;
    float hoverFrom = 0.0f, hoverTo = 0.0f;
    juce::uint32 hoverStart = 0;
    bool hoverAnimating = false;
    float dragStartValue = 0.0f;
    int dragStartY = 0;
    int dragPixels = 750;
    bool wheelGestureActive = false;
    juce::uint32 lastWheelTime = 0;
    int wheelPixels = 750;
    const int wheelIdleTime = 250;
    const int normalPixels = 750;
    const int finePixels = 6000;
    juce::uint32 lastPollTime = 0;
    /** Wheel events of a fine burst not yet turned into a 0.01 ms step,
        signed by direction. */
    int pendingFineWheelSteps = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MsDelayForPhaseControl)
};
