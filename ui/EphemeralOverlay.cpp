#include "EphemeralOverlay.h"

#include "FadeLayer.h"
#include "PanelPainter.h"
#include "Timings.h"

#include <cmath>

namespace
{
constexpr float secondsPerTick = 1.0f / 60.0f;
constexpr int tickIntervalMs = tavrin::ui::timing::frameMs;
constexpr int showHideFadeMs = tavrin::ui::timing::fadeMs;

/** How far a phase has run, 0..1. Counting 1/60 s in single precision drifts
    by a few millionths, so a count within 1e-4 of the end is the end: a
    fade of a whole number of ticks ends on its last tick. */
float phaseProgress (float elapsedSeconds, int durationMs) noexcept
{
    // A duration of zero or less counts as 1 ms, which avoids dividing by zero and completes the
    // phase on its first tick.
    const auto t = elapsedSeconds / ((float) juce::jmax (durationMs, 1) / 1000.0f);
    return t >= 1.0f - 1.0e-4f ? 1.0f : juce::jlimit (0.0f, 1.0f, t);
}
} // namespace

EphemeralOverlay::EphemeralOverlay()
{
    // Every frame of a fade changes only the alpha: the picture of the fill
    // or card is kept and made again only when one of the members it is
    // drawn from changes.
    TavUI::FadeLayer::install (
        *this, [this] { return pictureKey(); }, [this] { return flatFadeColour(); });
    setInterceptsMouseClicks (false, false);
    setAlpha (0.0f);
    setVisible (false);
}

EphemeralOverlay::~EphemeralOverlay()
{
    stopTimer();
}

void EphemeralOverlay::show (float newTargetAlpha)
{
    const auto target = std::isnan (newTargetAlpha) ? 0.0f : juce::jlimit (0.0f, 1.0f, newTargetAlpha);

    // Repeated calls with the same target must not restart a fade in progress. After a hide the
    // mode or visibility differs, so the fade does start.
    if (isVisible() && mode == modeShow && target == targetAlpha)
        return;

    mode = modeShow;
    fadeInMs = showHideFadeMs;
    targetAlpha = target;
    elapsed = 0.0f;
    phase = phaseFadingIn;
    // Starting from the displayed alpha lets a show during a fade-out reverse without a jump.
    startAlpha = getAlpha();
    setVisible (true);
    toFront (false);
    startTimer (tickIntervalMs);
}

void EphemeralOverlay::startFlash (int fadeInMilliseconds, int fadeOutMilliseconds, float peakAlpha,
                                   int numRepeats)
{
    mode = modeFlash;
    fadeInMs = fadeInMilliseconds;
    fadeOutMs = fadeOutMilliseconds;
    targetAlpha = juce::jlimit (0.0f, 1.0f, peakAlpha);
    startAlpha = 0.0f;
    elapsed = 0.0f;
    phase = phaseFadingIn;
    repeats = numRepeats;

    setAlpha (0.0f);
    setVisible (true);
    toFront (false);
    startTimer (tickIntervalMs);
}

void EphemeralOverlay::hide()
{
    fadeOutMs = showHideFadeMs;
    startAlpha = getAlpha();

    // One alpha step is about 0.0039, so of the stepped values only 0 takes this shortcut.
    if (! isVisible() || getAlpha() <= 0.001f)
    {
        stopTimer();
        applyAlpha (0.0f);
        setVisible (false);
        return;
    }

    mode = modeHide;
    elapsed = 0.0f;
    phase = phaseFadingOut;
    startTimer (tickIntervalMs);
}

void EphemeralOverlay::timerCallback()
{
    elapsed += secondsPerTick;

    if (phase == phaseFadingIn)
    {
        const auto t = phaseProgress (elapsed, fadeInMs);
        // With the default 50 ms and target 0.2, a flash takes three ticks, at 17/255, 34/255 and
        // 51/255.
        applyAlpha (startAlpha + (targetAlpha - startAlpha) * t);

        if (t >= 1.0f)
        {
            if (mode != modeFlash)
            {
                stopTimer();
            }
            else
            {
                startAlpha = targetAlpha;
                phase = phaseFadingOut;
                elapsed = 0.0f;
            }
        }
    }
    else
    {
        const auto t = phaseProgress (elapsed, fadeOutMs);
        applyAlpha ((1.0f - t) * startAlpha);

        if (t >= 1.0f)
        {
            // The count is compared before the decrement: 3 gives three flashes, while 1, 0 or a
            // negative count gives one.
            const auto repeatsBefore = repeats;
            --repeats;

            if (mode != modeFlash || repeatsBefore <= 1)
            {
                stopTimer();
                setVisible (false);
            }
            else
            {
                elapsed = 0.0f;
                phase = phaseFadingIn;
                startAlpha = 0.0f;
                applyAlpha (0.0f);
                setVisible (true);
            }
        }
    }

    repaint();
}

void EphemeralOverlay::applyAlpha (float alpha)
{
    const auto step = std::isnan (alpha) ? 0 : juce::jlimit (0, 255, juce::roundToInt (alpha * 255.0f));
    setAlpha ((float) step / 255.0f);
}

TavUI::PictureKey EphemeralOverlay::pictureKey() const noexcept
{
    const auto corners = (roundTopLeft ? 1 : 0) | (roundTopRight ? 2 : 0) | (roundBottomLeft ? 4 : 0)
                         | (roundBottomRight ? 8 : 0) | (panelLook ? 16 : 0);
    return { (juce::int64) fillColour.getARGB(), TavUI::keyBitsOf (cornerRadius), corners };
}

std::optional<juce::Colour> EphemeralOverlay::flatFadeColour() const
{
    const auto anyCorner = roundTopLeft || roundTopRight || roundBottomLeft || roundBottomRight;

    if (! isTimerRunning() || panelLook || (cornerRadius > 0.0f && anyCorner))
        return std::nullopt;

    return fillColour;
}

void EphemeralOverlay::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const auto allCorners = roundTopLeft && roundTopRight && roundBottomLeft && roundBottomRight;
    const auto anyCorner = roundTopLeft || roundTopRight || roundBottomLeft || roundBottomRight;

    // The panel style is given only one radius, so a partly rounded shape uses the flat fill
    // below.
    if (panelLook && cornerRadius > 0.0f && allCorners)
    {
        auto style = makeDefaultPanelStyle();
        style.cornerRadius = cornerRadius;
        drawShadowedPanel (g, bounds, style);
        return;
    }

    g.setColour (fillColour);

    if (cornerRadius > 0.0f && anyCorner)
    {
        juce::Path path;
        path.addRoundedRectangle (bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight(), cornerRadius,
                                  cornerRadius, roundTopLeft, roundTopRight, roundBottomLeft, roundBottomRight);
        g.fillPath (path);
    }
    else
    {
        g.fillRect (bounds);
    }
}
