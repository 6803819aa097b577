// The plug-in window: opening and closing it, painting all of it, a poller
// tick with and without work, and the processor time it takes while it sits
// open on a desktop with nothing changing.

#include "editor/PluginEditor.h"
#include "engine/PluginProcessor.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#if MORLITH_BENCHMARK_X11
 #include <X11/Xlib.h>
#endif

namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
/** Runs the message loop for a while of wall time, sleeping 1 ms whenever
    nothing is pending. */
void runMessageLoopFor (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + milliseconds;

    while (juce::Time::getMillisecondCounterHiRes() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
}

MorlithAudioProcessorEditor* makeWindow (MorlithAudioProcessor& processor)
{
    return dynamic_cast<MorlithAudioProcessorEditor*> (processor.createEditor());
}

double processCpuSeconds()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    return (double) usage.ru_utime.tv_sec + (double) usage.ru_utime.tv_usec * 1e-6
           + (double) usage.ru_stime.tv_sec + (double) usage.ru_stime.tv_usec * 1e-6;
}

/** The context switches of all of the process's threads so far. */
double processContextSwitches()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    return (double) usage.ru_nvcsw + (double) usage.ru_nivcsw;
}

/** Construction and teardown of one window (the artwork from the image cache
    after the first). */
void windowOpenAndClose (benchmark::State& state)
{
    MorlithAudioProcessor processor;

    for (auto _ : state)
    {
        std::unique_ptr<MorlithAudioProcessorEditor> editor (makeWindow (processor));
        benchmark::DoNotOptimize (editor.get());
    }
}

/** The whole 896 x 528 window painted with its children. */
void windowFullPaint (benchmark::State& state)
{
    MorlithAudioProcessor processor;
    std::unique_ptr<MorlithAudioProcessorEditor> editor (makeWindow (processor));
    juce::Image image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);

    for (auto _ : state)
    {
        juce::Graphics g (image);
        editor->paintEntireComponent (g, true);
        benchmark::DoNotOptimize (image.getPixelAt (10, 10));
    }
}

/** A poller tick after a tracked parameter changed (restyle and name). */
void pollerTickWithWork (benchmark::State& state)
{
    MorlithAudioProcessor processor;
    std::unique_ptr<MorlithAudioProcessorEditor> editor (makeWindow (processor));
    auto* trafo = processor.parameters.getParameter (ParamIDs::trafoOn);
    float value = 0.0f;

    for (auto _ : state)
    {
        value = 1.0f - value;
        trafo->setValueNotifyingHost (value);
        editor->poller.timerCallback();
    }
}

/** The parameter listener alone, as the audio thread calls it. */
void parameterListener (benchmark::State& state)
{
    MorlithAudioProcessor processor;
    std::unique_ptr<MorlithAudioProcessorEditor> editor (makeWindow (processor));
    const juce::String id (ParamIDs::mainDriveQ);

    for (auto _ : state)
        editor->parameterChanged (id, 0.5f);
}

/** Processor time per second of wall time while the window sits open on the
    desktop and nothing changes: its poller, the meter and the widgets' own
    timers, and the framework's. Reported as the counters "cpuPercent" and
    "switchesPerSecond" (context switches of the whole process). With the
    argument 1 the window opens 0.5 s after its processor, as a host opens
    it some time after making the plug-in; 0 opens it at once. */
void windowAtRest (benchmark::State& state)
{
    MorlithAudioProcessor processor;

    if (state.range (0) != 0)
        runMessageLoopFor (500);

    std::unique_ptr<MorlithAudioProcessorEditor> editor (makeWindow (processor));
#if MORLITH_BENCHMARK_X11
    XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
#endif
    editor->addToDesktop (juce::ComponentPeer::windowIsTemporary);
    editor->setVisible (true);
    runMessageLoopFor (500);

    double cpu = 0.0, wall = 0.0, switches = 0.0;

    for (auto _ : state)
    {
        const auto cpuStart = processCpuSeconds();
        const auto switchesStart = processContextSwitches();
        const auto wallStart = juce::Time::getMillisecondCounterHiRes();
        runMessageLoopFor (2000);
        cpu += processCpuSeconds() - cpuStart;
        switches += processContextSwitches() - switchesStart;
        wall += (juce::Time::getMillisecondCounterHiRes() - wallStart) * 0.001;
    }

    state.counters["cpuPercent"] = wall > 0.0 ? 100.0 * cpu / wall : 0.0;
    state.counters["switchesPerSecond"] = wall > 0.0 ? switches / wall : 0.0;
    editor->removeFromDesktop();
}
} // namespace

BENCHMARK (windowOpenAndClose)->Unit (benchmark::kMillisecond);
BENCHMARK (windowFullPaint)->Unit (benchmark::kMillisecond);
BENCHMARK (pollerTickWithWork)->Unit (benchmark::kMicrosecond);
BENCHMARK (parameterListener)->Unit (benchmark::kNanosecond);
BENCHMARK (windowAtRest)->Arg (0)->Arg (1)->Iterations (2)->Unit (benchmark::kMillisecond);
