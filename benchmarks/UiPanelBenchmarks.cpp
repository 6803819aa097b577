// The glass card painted cold (its shadow images rendered and blurred and its
// picture made first) and warm (copied from its picture), and one level-meter
// tick with its repaint.

#include "engine/PluginProcessor.h"
#include "ui/InfoPanel.h"
#include "ui/LEDBar.h"
#include "ui/PanelPainter.h"
#include "ui/StackBlur.h"

#include <benchmark/benchmark.h>

namespace
{
void paintInto (juce::Component& component, juce::Image& image)
{
    juce::Graphics g (image);
    component.paintEntireComponent (g, true);
}

/** A default card of the size given by the range arguments, with empty
    shadow and card caches before every paint. */
void defaultCardCold (benchmark::State& state)
{
    InfoPanel panel;
    panel.setSize ((int) state.range (0), (int) state.range (1));
    juce::Image image (juce::Image::ARGB, panel.getWidth(), panel.getHeight(), true);

    for (auto _ : state)
    {
        state.PauseTiming();
        TavUI::ShadowCache::clearForTesting();
        TavUI::PanelPictureCache::clearForTesting();
        state.ResumeTiming();

        paintInto (panel, image);
        benchmark::DoNotOptimize (image.getPixelAt (10, 10));
    }

    TavUI::ShadowCache::clearForTesting();
    TavUI::PanelPictureCache::clearForTesting();
}

/** The blur alone, on the first shadow image of a 480 x 200 card: 716 x 436
    pixels, radius 52. */
void blurOfTheLargerShadow (benchmark::State& state)
{
    juce::Image image (juce::Image::ARGB, 716, 436, true);
    {
        juce::Graphics g (image);
        g.setColour (juce::Colour (0x7a000000));
        g.fillRoundedRectangle (110.0f, 110.0f, 496.0f, 216.0f, 12.0f);
    }

    for (auto _ : state)
    {
        stackBlurARGB (image, 52);
        benchmark::DoNotOptimize (image.getPixelAt (10, 10));
    }
}

/** The same card again and again: copied from its picture. */
void defaultCardWarm (benchmark::State& state)
{
    InfoPanel panel;
    panel.setSize ((int) state.range (0), (int) state.range (1));
    juce::Image image (juce::Image::ARGB, panel.getWidth(), panel.getHeight(), true);
    paintInto (panel, image);

    for (auto _ : state)
    {
        paintInto (panel, image);
        benchmark::DoNotOptimize (image.getPixelAt (10, 10));
    }
}

/** One 16 ms tick of the window's meter (48 x 272) with fresh readings that
    move the LEDs, followed by painting it. */
void meterTickWithRepaint (benchmark::State& state)
{
    MorlithAudioProcessor processor;
    LEDBar meter (processor);
    meter.stopTimer();
    meter.setSize (48, 272);
    juce::Image image (juce::Image::ARGB, 48, 272, true);
    int tick = 0;

    for (auto _ : state)
    {
        // A level swinging between -30 and 0 dB, one step per tick.
        const auto level = -30.0f + (float) (tick++ % 24) * 1.25f;
        processor.outputLevelDb[0].store (level, std::memory_order_relaxed);
        processor.outputLevelDb[1].store (level - 3.0f, std::memory_order_relaxed);
        processor.meterBlockCounter.fetch_add (1);
        meter.timerCallback();
        paintInto (meter, image);
        benchmark::DoNotOptimize (image.getPixelAt (24, 136));
    }
}
} // namespace

BENCHMARK (defaultCardCold)->Args ({ 480, 200 })->Args ({ 640, 384 })->Unit (benchmark::kMillisecond);
BENCHMARK (defaultCardWarm)->Args ({ 480, 200 })->Args ({ 640, 384 })->Unit (benchmark::kMicrosecond);
BENCHMARK (blurOfTheLargerShadow)->Unit (benchmark::kMillisecond);
BENCHMARK (meterTickWithRepaint)->Unit (benchmark::kMicrosecond);
