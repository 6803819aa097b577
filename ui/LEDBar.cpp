#include "LEDBar.h"

#include "Palette.h"
#include "Timings.h"
#include "engine/PluginProcessor.h"

#include <cmath>

namespace
{
constexpr float silentDb = -100.0f;
constexpr int stallLimitTicks = 6;
constexpr float fullStackHeight = 165.0f;
constexpr float fullLedSize = 17.0f;
constexpr float fullGap = 1.5f;
constexpr float ledInset = 0.08f;
const juce::Colour unlitColour = raisedSurfaceColour.withAlpha ((juce::uint8) 0xe6);
const juce::Colour clipColour { 0xffbe1e2d };

// One bad reading would otherwise stick: an infinite shown level minus the fall per tick is still
// infinite, so the column would never come down.
float finiteOrSilent (float db) noexcept
{
    return std::isfinite (db) ? db : silentDb;
}

size_t ledIndex (int led) noexcept
{
    // Limits before the cast, because a negative int would become a huge index. LED -1 gives 0 and
    // LED 12 gives 8.
    return (size_t) juce::jlimit (0, LEDBar::numLeds - 1, led);
}
} // namespace

LEDBar::LEDBar (MorlithAudioProcessor& p)
    : processor (p), lowColour (lightTextColour), middleColour (accentPurpleColour), topColour (clipColour)
{
    resetState();
    startTimer (tavrin::ui::timing::frameMs);
}

LEDBar::~LEDBar()
{
    stopTimer();
}

void LEDBar::resized()
{
    computeLayout();
    resetState();
    repaint();
}

void LEDBar::resetState()
{
    shownLevelLeft = shownLevelRight = silentDb;
    leftBrightness.fill (0.0f);
    rightBrightness.fill (0.0f);
    // The counter is only compared for equality, so a wrap counts as one more change.
    lastCounter = (juce::int32) processor.getMeterBlockCounter();
    stallTicks = 0;
}

void LEDBar::computeLayout()
{
    const auto width = (float) getWidth(), height = (float) getHeight();
    const auto available = juce::jmax (0.0f, height - 2.0f);
    // Never enlarges: a height of 84.5 leaves 82.5, a scale of 0.5 and LEDs of 8.5, while a height
    // of 187 keeps the full size.
    const auto scale = juce::jmin (available / fullStackHeight, 1.0f);
    const auto size = fullLedSize * scale;
    const auto gap = fullGap * scale;
    const auto pitch = size + gap;

    // Centres both columns inside a one-pixel margin. At width 40 and full size, (38 - 35.5) / 2 +
    // 1 puts the left column at 2.25 and the right one at 20.75.
    const auto leftX = (juce::jmax (0.0f, width - 2.0f) - (2.0f * size + gap)) / 2.0f + 1.0f;
    const auto rightX = leftX + size + gap;
    const auto topY = (available - (9.0f * size + 8.0f * gap)) / 2.0f + 1.0f;

    for (size_t k = 0; k < (size_t) numLeds; ++k)
    {
        // y grows downwards, so the index is turned round: LED 8 lands on topY and LED 0 eight
        // pitches below it.
        const auto y = topY + (float) (numLeds - 1 - (int) k) * pitch;
        leftLeds[k] = { leftX, y, size, size };
        rightLeds[k] = { rightX, y, size, size };
    }

    layoutValid = true;
}

void LEDBar::timerCallback()
{
    auto left = processor.getOutputLevelDb (0);
    auto right = processor.getTotalNumOutputChannels() > 1 ? processor.getOutputLevelDb (1) : left;
    const auto counter = (juce::int32) processor.getMeterBlockCounter();

    if (counter == lastCounter)
    {
        // Counted no further than the limit, so that a long stall cannot overflow.
        stallTicks = juce::jmin (stallTicks + 1, stallLimitTicks);

        // Only the incoming levels are replaced; the fall-back below still applies, so the columns
        // sink instead of going blank at once.
        if (stallTicks >= stallLimitTicks)
            left = right = silentDb;
    }
    else
    {
        lastCounter = counter;
        stallTicks = 0;
    }

    left = finiteOrSilent (left);
    right = finiteOrSilent (right);

    // A shown -10 dB with a new level of -40 dB becomes -11.3125 dB on this tick.
    if (left < shownLevelLeft)
        left = juce::jmax (shownLevelLeft - fallPerTick, left);
    shownLevelLeft = left;

    if (right < shownLevelRight)
        right = juce::jmax (shownLevelRight - fallPerTick, right);
    shownLevelRight = right;

    // Both calls are made before the test, since a short-circuiting || would skip the right column
    // whenever the left one changed.
    const auto leftChanged = updateSegments (shownLevelLeft, leftBrightness);
    const auto rightChanged = updateSegments (shownLevelRight, rightBrightness);

    if (leftChanged || rightChanged)
        repaint();
}

bool LEDBar::updateSegments (float levelDb, std::array<float, numLeds>& brightness) const
{
    bool changed = false;

    for (size_t k = 0; k < (size_t) numLeds; ++k)
    {
        float target = 0.0f;

        if (levelDb >= thresholds[k])
        {
            target = 1.0f;
        }
        else if (k >= 1 && levelDb > thresholds[k - 1])
        {
            const auto x = juce::jlimit (0.0f, 1.0f, (levelDb - thresholds[k - 1])
                                                         / juce::jmax (thresholds[k] - thresholds[k - 1], 0.001f));
            const auto s = tavrin::ui::smoothstep (x);

            if (s >= knee)
                target = juce::jmax (0.0f, juce::jmin (partialMaximum, (s - knee) / (1.0f - knee)
                                                                           * (partialMaximum - partialMinimum)
                                                                       + partialMinimum));
        }

        const auto old = brightness[k];
        auto next = old + (target - old) * (target > old ? attack : release);

        if (std::abs (next - target) < snap)
            next = target;

        next = juce::jlimit (0.0f, 1.0f, next);
        brightness[k] = next;

        if (std::abs (next - old) > repaintEpsilon)
            changed = true;
    }

    return changed;
}

void LEDBar::paint (juce::Graphics& g)
{
    // Covers a paint that comes before the first resize.
    if (! layoutValid)
        computeLayout();

    for (size_t k = 0; k < (size_t) numLeds; ++k)
    {
        const auto& colour = k == 8 ? topColour : (k < 5 ? lowColour : middleColour);

        const std::pair<const juce::Rectangle<float>&, float> leds[] = { { leftLeds[k], leftBrightness[k] },
                                                                         { rightLeds[k], rightBrightness[k] } };
        for (const auto& [square, brightness] : leds)
        {
            const auto r = square.reduced (ledInset);
            g.setColour (unlitColour);
            // The unlit disc is drawn every time, because the lit colour goes over it with the
            // brightness as its alpha and lets it show through.
            g.fillEllipse (r);

            if (brightness > 0.001f)
            {
                g.setColour (colour.withAlpha ((juce::uint8) juce::jlimit (0, 255, juce::roundToInt (brightness * 255.0f))));
                g.fillEllipse (r);
            }
        }
    }
}

juce::Rectangle<float> LEDBar::getLedBounds (int channel, int led) const
{
    return (channel > 0 ? rightLeds : leftLeds)[ledIndex (led)];
}

float LEDBar::getBrightness (int channel, int led) const
{
    return (channel > 0 ? rightBrightness : leftBrightness)[ledIndex (led)];
}

float LEDBar::getShownLevel (int channel) const
{
    return channel > 0 ? shownLevelRight : shownLevelLeft;
}
