#include "ValueLabelFader.h"

#include "Fonts.h"
#include "Timings.h"
#include "UiClock.h"

#include <cmath>

namespace
{
/** Seconds as whole milliseconds (nearest), within 0..24 h; the fallback for
    a time that is not a finite number. */
int toMilliseconds (double seconds, int fallback)
{
    // NaN would pass through the clamp below, and converting it to int is undefined.
    if (! std::isfinite (seconds))
        return fallback;
    // 0.25 gives 250; a negative time gives 0.
    return (int) std::round (juce::jlimit (0.0, 86400.0, seconds) * 1000.0);
}
} // namespace

ValueLabelFader::ValueLabelFader (juce::Slider& sliderToFollow, juce::Label& labelToDrive,
                                  std::function<juce::String()> valueTextFunction, bool showName,
                                  const juce::String& idleName, double holdSeconds, double fadeSeconds)
    : slider (&sliderToFollow),
      label (&labelToDrive),
      valueText (std::move (valueTextFunction)),
      showNameWhenIdle (showName),
      name (idleName),
      holdMs (toMilliseconds (holdSeconds, tavrin::ui::timing::readoutHoldMs)),
      fadeMs (toMilliseconds (fadeSeconds, tavrin::ui::timing::fadeMs)),
      valueFont (makeJostFont (28.0f)),
      previousValueChange (sliderToFollow.onValueChange),
      previousDragStart (sliderToFollow.onDragStart),
      previousDragEnd (sliderToFollow.onDragEnd)
{
    if (fadeMs < 1)
        fadeMs = tavrin::ui::timing::fadeMs;

    if (showNameWhenIdle)
    {
        state = nameShown;
        labelToDrive.setText (name, juce::dontSendNotification);
        labelToDrive.setAlpha (1.0f);
        labelToDrive.setVisible (true);
    }
    else
    {
        state = hidden;
        labelToDrive.setText ({}, juce::dontSendNotification);
        labelToDrive.setAlpha (0.0f);
        labelToDrive.setVisible (false);
    }

    labelToDrive.setInterceptsMouseClicks (false, false);
    setValueStyle (valueFont, valueColour);
    installCallbacks();
}

ValueLabelFader::~ValueLabelFader()
{
    stopTimer();
    if (slider != nullptr)
    {
        // Puts back what was copied at construction, whatever the slider holds by now, so several
        // faders on one slider must be destroyed in reverse order of creation.
        slider->onValueChange = previousValueChange;
        slider->onDragStart = previousDragStart;
        slider->onDragEnd = previousDragEnd;
    }
}

void ValueLabelFader::installCallbacks()
{
    const juce::WeakReference<ValueLabelFader> weak (this);

    // The slider's own callback first. It may delete this fader, which puts
    // the slider's callbacks back in place of this one: everything used after
    // it is a local copy, and the fader is looked up again.
    auto chain = [weak] (std::function<void()> ValueLabelFader::*previous, void (ValueLabelFader::*own)())
    {
        // The two member pointers pick the saved callback to run and the method that follows it,
        // so one lambda serves all three events.
        return [weak, previous, own]
        {
            const auto fader = weak;
            const auto step = own;
            if (fader == nullptr)
                return;
            const auto call = fader.get()->*previous;
            if (call != nullptr)
                call();
            if (auto* self = fader.get())
                (self->*step)();
        };
    };

    slider->onValueChange = chain (&ValueLabelFader::previousValueChange, &ValueLabelFader::valueChanged);
    slider->onDragStart = chain (&ValueLabelFader::previousDragStart, &ValueLabelFader::dragStarted);
    slider->onDragEnd = chain (&ValueLabelFader::previousDragEnd, &ValueLabelFader::dragEnded);
}

void ValueLabelFader::setValueStyle (const juce::Font& font, juce::Colour colour)
{
    valueFont = font;
    valueColour = colour;
    if (label != nullptr)
    {
        label->setFont (valueFont);
        label->setColour (juce::Label::textColourId, valueColour);
    }
}

juce::String ValueLabelFader::currentValueText() const
{
    return valueText != nullptr ? valueText() : juce::String();
}

void ValueLabelFader::enterState (State newState)
{
    state = newState;
    // Elapsed time restarts from 0 here; time by which the last tick overran is not carried into
    // the new state.
    stateStartMs = tavrin::ui::Clock::getMillisecondCounter();
}

void ValueLabelFader::valueChanged()
{
    // The flag stays set through the hold and the fade-out, so late changes still reach the label,
    // while the idle name is never overwritten.
    if (showingValue && label != nullptr)
        label->setText (currentValueText(), juce::dontSendNotification);
}

void ValueLabelFader::dragStarted()
{
    if (label == nullptr)
        return;

    showingValue = true;
    label->setVisible (true);
    label->setText (currentValueText(), juce::dontSendNotification);

    if (showNameWhenIdle)
    {
        // The value replaces the name at full opacity, without a fade.
        label->setAlpha (1.0f);
        enterState (valueShown);
    }
    else
    {
        label->setAlpha (0.0f);
        enterState (valueFadingIn);
    }

    // Only the fade-in needs ticks; in valueShown the first one just stops the timer.
    startTimer (tickMs);
}

void ValueLabelFader::dragEnded()
{
    if (label == nullptr)
        return;

    label->setVisible (true);
    // A short drag can end in the middle of the fade-in, so the label jumps to full before the
    // hold begins.
    label->setAlpha (1.0f);
    label->setText (currentValueText(), juce::dontSendNotification);
    showingValue = true;
    enterState (holdingValue);
    startTimer (tickMs);
}

// Used by both fades in; the label must not be null, which timerCallback checks first. With a
// duration of 250, 100 ms give alpha 0.4.
void ValueLabelFader::fadeIn (float elapsedMs, int durationMs, State whenIn)
{
    const auto alpha = durationMs < 1 ? 1.0f : juce::jlimit (0.0f, 1.0f, elapsedMs / (float) durationMs);
    if (alpha < 0.999f)
    {
        label->setAlpha (alpha);
        return;
    }

    label->setAlpha (1.0f);
    // A resting state is not timed, so its start time is left unset.
    state = whenIn;
    stopTimer();
}

void ValueLabelFader::timerCallback()
{
    if (label == nullptr)
    {
        stopTimer();
        return;
    }

    // Unsigned difference: right across the counter's wrap.
    const auto elapsed = (float) (tavrin::ui::Clock::getMillisecondCounter() - stateStartMs);

    switch (state)
    {
        case valueFadingIn:
            fadeIn (elapsed, valueFadeIn, valueShown);
            break;

        case holdingValue:
            if (elapsed >= (float) holdMs)
                enterState (valueFadingOut);
            break;

        case valueFadingOut:
            fadeValueOut (elapsed);
            break;

        case nameFadingIn:
            fadeIn (elapsed, fadeMs, nameShown);
            break;

        case hidden:
        case nameShown:
        case valueShown:
        default:
            stopTimer();
            break;
    }
}

void ValueLabelFader::fadeValueOut (float elapsed)
{
    const auto alpha = fadeMs < 1 ? 0.0f : juce::jlimit (0.0f, 1.0f, 1.0f - elapsed / (float) fadeMs);
    if (alpha > 0.001f)
    {
        label->setAlpha (alpha);
        return;
    }

    showingValue = false;
    if (showNameWhenIdle)
    {
        label->setVisible (true);
        label->setText (name, juce::dontSendNotification);
        label->setAlpha (0.0f);
        enterState (nameFadingIn);
    }
    else
    {
        label->setAlpha (0.0f);
        label->setVisible (false);
        label->setText ({}, juce::dontSendNotification);
        state = hidden;
        stopTimer();
    }
}
