#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

class MorlithAudioProcessor;

/** The output level meter: two columns of nine round LEDs, channel 0 on the
    left and channel 1 on the right (channel 0 on both with one output
    channel), LED 0 (-50 dB) at the bottom and LED 8 (-0.5 dB) at the top.

    Every 16 ms it reads the processor's two peak levels and its block
    counter without a lock (the audio thread writes them). The shown level
    rises at once and falls by at most 1.3125 dB per tick; when the counter
    has not moved for six ticks both columns fall towards -100 dB. Each LED
    eases towards its target brightness and the meter repaints only when a
    brightness moved visibly.

    Message thread only; the processor must outlive the meter. */
class LEDBar : public juce::Component, public juce::Timer
{
public:
    static constexpr int numLeds = 9;

    /** Starts dark, with the processor's current counter, and starts its
        16 ms timer. */
    explicit LEDBar (MorlithAudioProcessor& processor);
    ~LEDBar() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** One meter tick: reads the levels and updates the LEDs. */
    void timerCallback() override;

    /** Both shown levels to -100 dB, every LED dark, the processor's current
        counter as the last one seen, no stalled ticks. */
    void resetState();

    /** Places the 18 LED squares: a stack 165 px high and 35.5 px wide at
        full size, centred in the component, scaled down when it is lower than
        167 px. */
    void computeLayout();

    /** Eases one column's nine brightness values towards the targets of the
        level; true when any of them moved by more than the repaint epsilon. */
    bool updateSegments (float levelDb, std::array<float, numLeds>& brightness) const;

    /** The LED square of a channel (0 left, 1 right) and LED (0..8); empty
        until the layout is computed. */
    juce::Rectangle<float> getLedBounds (int channel, int led) const;

    /** The current brightness (0..1) of a channel's LED. */
    float getBrightness (int channel, int led) const;

    /** The level a channel's column shows after the fall-back rule, in dB. */
    float getShownLevel (int channel) const;

    /** Ticks since the block counter last moved (counted up to six). */
    int getStallTicks() const noexcept { return stallTicks; }

    /** The level in dB at which LED k is fully lit. */
    static constexpr std::array<float, numLeds> thresholds { -50.0f, -40.0f, -30.0f, -24.0f, -18.0f,
                                                             -12.0f, -7.0f,  -3.0f,  -0.5f };

private:
    MorlithAudioProcessor& processor;

    /** LEDs 0 to 4, 5 to 7 and 8. */
    const juce::Colour lowColour, middleColour, topColour;

    bool layoutValid = false;
    std::array<juce::Rectangle<float>, numLeds> leftLeds {}, rightLeds {};
    std::array<float, numLeds> leftBrightness {}, rightBrightness {};

    juce::int32 lastCounter = 0;
    int stallTicks = 0;
    float shownLevelLeft = -100.0f, shownLevelRight = -100.0f;

    const float fallPerTick = 1.3125f;
    const float attack = 0.45f;
    const float release = 0.15f;
    const float knee = 0.08f;
    const float partialMinimum = 0.1f;
    const float partialMaximum = 0.92f;
    const float snap = 0.002f;
    const float repaintEpsilon = 0.003f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LEDBar)
};
