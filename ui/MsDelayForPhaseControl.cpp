#include "MsDelayForPhaseControl.h"

#include "Fonts.h"
#include "Palette.h"
#include "Timings.h"
#include "UiClock.h"

#include <cmath>

namespace
{
const juce::Colour& zeroBackground = darkSurfaceColour;
const juce::Colour& activeBackground = raisedSurfaceColour;
const juce::Colour& valueBackground = lightTextColour;
const juce::Colour& white = whiteColour;
const juce::Colour& black = blackColour;

constexpr float maxDelayMs = 6.0f;
constexpr float stepMs = 0.01f;
constexpr int tickMs = tavrin::ui::timing::frameMs;
constexpr juce::uint32 pollIntervalMs = 32;
constexpr float hoverDurationMs = (float) tavrin::ui::timing::fadeMs;

float clampUnit (float value) noexcept
{
    // Written so that not a number fails the comparison and gives 0.
    return value > 0.0f ? juce::jmin (value, 1.0f) : 0.0f;
}
} // namespace

MsDelayForPhaseControl::MsDelayForPhaseControl()
{
    setOpaque (false);
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
    startTimer (tickMs);
}

MsDelayForPhaseControl::~MsDelayForPhaseControl()
{
    stopTimer();
}

void MsDelayForPhaseControl::setCallbacks (std::function<float()> getValueCallback,
                                           std::function<void (float)> valueChangeCallback,
                                           std::function<void()> dragStartCallback,
                                           std::function<void()> dragEndCallback)
{
    getValue = std::move (getValueCallback);
    onValueChange = std::move (valueChangeCallback);
    onDragStart = std::move (dragStartCallback);
    onDragEnd = std::move (dragEndCallback);
    if (getValue != nullptr)
        currentValue = quantiseDelayMs (getValue());
    repaint();
}

float MsDelayForPhaseControl::quantiseDelayMs (float ms) noexcept
{
    // Handled first, because limiting would not turn it into a number. The infinities need no such
    // case: they are limited to 0 or 6.
    if (std::isnan (ms))
        return 0.0f;
    // Rounds in whole hundredths: 1.234 becomes 123.4, then 123, then 1.23.
    return std::round (juce::jlimit (0.0f, maxDelayMs, ms) * 100.0f) * stepMs;
}

bool MsDelayForPhaseControl::notify (const std::function<void()>& callback)
{
    if (callback == nullptr)
        return true;
    // This pointer and the copied callback are locals, so both remain usable when the call
    // destroys the control.
    const juce::Component::SafePointer<MsDelayForPhaseControl> alive (this);
    // A copy: the callback may delete this control, and itself with it.
    const auto run = callback;
    run();
    return alive != nullptr;
}

bool MsDelayForPhaseControl::notifyValue (float ms)
{
    if (onValueChange == nullptr)
        return true;
    const juce::Component::SafePointer<MsDelayForPhaseControl> alive (this);
    const auto run = onValueChange;
    run (ms);
    return alive != nullptr;
}

bool MsDelayForPhaseControl::setDelayMs (float ms)
{
    const auto q = quantiseDelayMs (ms);
    // Two different steps are 0.01 apart, so this tolerance only absorbs float noise. An unchanged
    // value is neither reported nor repainted.
    if (std::abs (q - currentValue) <= 0.000001f)
        return true;
    // Stored before the report, so a callback that calls getDelayMs sees the new value.
    currentValue = q;
    if (! notifyValue (q))
        return false;
    repaint();
    return true;
}

void MsDelayForPhaseControl::animateHoverTo (float target)
{
    // Starts from the present amount, so a pointer that leaves halfway through the fade causes no
    // jump. Each fade takes the full duration, however short its distance.
    hoverFrom = hover;
    hoverTo = clampUnit (target);
    hoverStart = tavrin::ui::Clock::getMillisecondCounter();
    hoverAnimating = true;
}

bool MsDelayForPhaseControl::closeWheelGesture()
{
    // Cleared before the callback runs, both because the control may be gone afterwards and so
    // that a nested call finds no burst left to end.
    wheelGestureActive = false;
    return notify (onDragEnd);
}

void MsDelayForPhaseControl::mouseEnter (const juce::MouseEvent&) { animateHoverTo (1.0f); }

void MsDelayForPhaseControl::mouseExit (const juce::MouseEvent&) { animateHoverTo (0.0f); }

void MsDelayForPhaseControl::mouseDown (const juce::MouseEvent& e)
{
    // Ends the wheel's gesture before the press begins its own, so the two do not overlap.
    if (wheelGestureActive && ! closeWheelGesture())
        return;

    // The stored value can be a few ticks old, and a drag or reset should start from the owner's
    // present one.
    if (getValue != nullptr)
        currentValue = quantiseDelayMs (getValue());

    if (! e.mods.isAltDown())
    {
        dragStartValue = currentValue;
        dragStartY = e.y;
        // The divisor is fixed for the whole drag; pressing or releasing Shift later does not
        // change it.
        dragPixels = e.mods.isShiftDown() ? finePixels : normalPixels;
        dragging = true;
        if (! notify (onDragStart))
            return;
        repaint();
    }
    else if (onValueChange != nullptr)
    {
        // Alt-click resets to 0, as a gesture of its own.
        if (notify (onDragStart) && setDelayMs (0.0f))
            notify (onDragEnd);
    }
}

// Works from the press position and not from the previous event, so rounding does not build up.
// From 2.00 ms, 125 pixels up add 125 * 6 / 750 = 1 ms. Travel beyond an end has to be undone
// before the value moves again.
void MsDelayForPhaseControl::mouseDrag (const juce::MouseEvent& e)
{
    if (! dragging)
        return;
    // Up raises the value; dragPixels of travel span the whole range.
    setDelayMs (dragStartValue + (float) (dragStartY - e.y) * maxDelayMs / (float) dragPixels);
}

void MsDelayForPhaseControl::mouseUp (const juce::MouseEvent&)
{
    // An Alt press starts no drag and has already closed its gesture, so its release is ignored.
    if (! dragging)
        return;
    dragging = false;
    // The final value goes out even when the drag did not change it.
    if (notifyValue (quantiseDelayMs (currentValue)) && notify (onDragEnd))
        repaint();
}

// JUCE delivers this after the second click's mouse-up, so that click's drag gesture is already
// closed. At 0 the gesture still starts and ends, but no value is sent.
void MsDelayForPhaseControl::mouseDoubleClick (const juce::MouseEvent&)
{
    if (onValueChange == nullptr)
        return;
    if (notify (onDragStart) && setDelayMs (0.0f))
        notify (onDragEnd);
}

void MsDelayForPhaseControl::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // Checked before a burst can open, so an ignored event neither starts a gesture nor extends
    // one.
    if (onValueChange == nullptr || ! std::isfinite (wheel.deltaY) || ! std::isfinite (wheel.deltaX))
        return;

    // A delta of exactly 0 counts as upward. A wheel turned with Shift on some
    // systems arrives as a sideways scroll; its sign stands in then.
    const auto delta = (wheel.deltaY == 0.0f && wheel.deltaX != 0.0f) ? wheel.deltaX : wheel.deltaY;
    auto direction = delta >= 0.0f ? 1 : -1;
    if (wheel.isReversed)
        direction = -direction;

    if (! wheelGestureActive)
    {
        wheelGestureActive = true;
        // Shift is read only here, so a burst stays plain or fine until it ends.
        wheelPixels = e.mods.isShiftDown() ? finePixels : normalPixels;
        pendingFineWheelSteps = 0;
        lastWheelTime = tavrin::ui::Clock::getMillisecondCounter();
        if (! notify (onDragStart))
            return;
    }
    // Every accepted event restarts the idle countdown, including those that do not change the
    // value.
    lastWheelTime = tavrin::ui::Clock::getMillisecondCounter();

    // How many events one 0.01 ms step takes: 1 for the plain divisor
    // (6 / 750 = 0.008 ms rounds up to a whole step), 10 for the fine one,
    // whose 0.001 ms per event would otherwise be rounded away every time.
    const auto eventsPerStep = juce::roundToInt (stepMs * (float) wheelPixels / maxDelayMs);
    if (eventsPerStep <= 1)
    {
        // From 1.00 one event up gives 1.008, which is stored as 1.01. At an end the limit yields
        // the same value, so nothing is reported.
        setDelayMs (currentValue + (float) direction * maxDelayMs / (float) wheelPixels);
        return;
    }

    // At an end of the range, events toward it are dropped, not saved up.
    const auto atEnd = direction < 0 ? currentValue <= 0.0f : currentValue >= maxDelayMs;
    if (atEnd)
    {
        pendingFineWheelSteps = 0;
        return;
    }
    // Opposite events cancel: seven up and three down leave 4. The sum can reach ten only by a
    // move in the current direction, so direction has the right sign for the step below.
    pendingFineWheelSteps += direction;
    if (std::abs (pendingFineWheelSteps) < eventsPerStep)
        return;
    pendingFineWheelSteps = 0;
    setDelayMs (currentValue + (float) direction * stepMs);
}

bool MsDelayForPhaseControl::hitTest (int x, int y)
{
    // The whole rectangle reacts, including the corners outside the rounded fill.
    return x >= 0 && x < getWidth() && y >= 0 && y < getHeight();
}

void MsDelayForPhaseControl::paint (juce::Graphics& g)
{
    const auto shown = std::round (currentValue * 100.0f) * stepMs;
    const auto zero = std::abs (shown) <= 0.000001f;

    juce::Colour background;
    // A drag takes precedence over the hover colours. The dark backgrounds of a drag or a zero
    // value go with white text, the light ones with black.
    if (dragging)
        background = activeBackground;
    else if (zero)
        background = zeroBackground.interpolatedWith (activeBackground, clampUnit (hover));
    else
        background = valueBackground.interpolatedWith (white, hover);

    g.setColour (background);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 12.0f);

    preloadEmbeddedTypefaces();
    g.setFont (makeButtonFont (15.0f));
    g.setColour (dragging || zero ? white : black);
    g.drawText (juce::String (shown, 2) + "ms", getLocalBounds(), juce::Justification::centred, false);
}

void MsDelayForPhaseControl::timerCallback()
{
    const auto now = tavrin::ui::Clock::getMillisecondCounter();

    if (hoverAnimating)
    {
        const auto t = juce::jlimit (0.0f, 1.0f, (float) (now - hoverStart) / hoverDurationMs);
        hover = hoverFrom + (hoverTo - hoverFrom) * tavrin::ui::smoothstep (t);
        if (t >= 1.0f)
        {
            hover = hoverTo;
            hoverAnimating = false;
        }
        repaint();
    }

    // Unsigned differences: right across the counter's wrap.
    if (wheelGestureActive && now - lastWheelTime > (juce::uint32) wheelIdleTime && ! closeWheelGesture())
        return;

    if (dragging || wheelGestureActive)
        return;

    pollValue (now);
}

void MsDelayForPhaseControl::pollValue (juce::uint32 now)
{
    if (getValue == nullptr || now - lastPollTime <= pollIntervalMs)
        return;
    lastPollTime = now;
    const auto v = quantiseDelayMs (getValue());
    // Both sides are quantised, so any real difference is about 0.01 or more and passes this test.
    if (std::abs (v - currentValue) > 0.0005f)
    {
        // Stored directly and not through setDelayMs, so a change from outside is not reported
        // back to the owner as an edit.
        currentValue = v;
        repaint();
    }
}
