// The cost of drawing one knob as a window repaint does, into a software
// image of the knob's size: knobDraw turns the decoded picture to a new angle
// on every paint (a knob that moves), knobDrawSettled copies the knob that
// stays at one angle from its kept turned picture. The argument is the knob's
// size in pixels: the window's small knobs are 80, its two frequency knobs
// 208.

#include "ui/ControlProperties.h"
#include "ui/KnobImageLookAndFeel.h"

#include <benchmark/benchmark.h>

namespace
{
void drawKnobs (benchmark::State& state, float step)
{
    const auto size = (int) state.range (0);
    KnobImageLookAndFeel lnf;
    juce::Slider knob (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    knob.setLookAndFeel (&lnf);
    knob.getProperties().set (TavUI::ControlProperties::knobType, size > 120 ? "knobPurpleBig" : "knobPurpleSmall");
    knob.setSize (size, size);
    const auto rotary = knob.getRotaryParameters();

    juce::Image canvas (juce::Image::ARGB, size, size, true);
    float proportion = 0.3f;

    for (auto _ : state)
    {
        juce::Graphics g (canvas);
        lnf.drawRotarySlider (g, 0, 0, size, size, proportion, rotary.startAngleRadians, rotary.endAngleRadians, knob);
        proportion = proportion >= 1.0f ? 0.0f : proportion + step;
        benchmark::ClobberMemory();
    }

    knob.setLookAndFeel (nullptr);
}

void knobDraw (benchmark::State& state) { drawKnobs (state, 0.01f); }

void knobDrawSettled (benchmark::State& state) { drawKnobs (state, 0.0f); }
} // namespace

BENCHMARK (knobDraw)->Arg (80)->Arg (208)->Unit (benchmark::kMicrosecond);
BENCHMARK (knobDrawSettled)->Arg (80)->Arg (208)->Unit (benchmark::kMicrosecond);
