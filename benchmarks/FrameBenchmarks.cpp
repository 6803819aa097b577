// One frame of each of the window's animations, and of a knob turned by the
// mouse: the frame's own step (a timer tick, an alpha step of a fade, a drag
// event), then a paint of exactly the area that step asked to repaint,
// through the whole component tree, as the window's peer paints a dirty
// region. The window sits in a top-level component whose peer records the
// areas instead of drawing on a screen. The last argument is the display
// scale in hundredths: the peer's region and the paint are in physical
// pixels of that scale.

#include "editor/PluginEditor.h"
#include "engine/PluginProcessor.h"
#include "ui/UiClock.h"

#include <benchmark/benchmark.h>

namespace
{
/** A peer that shows nothing: it collects the areas the framework asks it to
    repaint, in its component's coordinates. */
class RecordingPeer : public juce::ComponentPeer
{
public:
    RecordingPeer (juce::Component& owner, int styleFlags)
        : juce::ComponentPeer (owner, styleFlags)
    {
        bounds = owner.getBounds();
    }

    juce::RectangleList<int> takeDirtyRegion()
    {
        auto region = dirty;
        dirty.clear();
        return region;
    }

    void* getNativeHandle() const override { return nullptr; }
    void setVisible (bool) override {}
    void setTitle (const juce::String&) override {}
    void setBounds (const juce::Rectangle<int>& newBounds, bool) override { bounds = newBounds; }
    juce::Rectangle<int> getBounds() const override { return bounds; }
    juce::Point<float> localToGlobal (juce::Point<float> p) override { return p + bounds.getPosition().toFloat(); }
    juce::Point<float> globalToLocal (juce::Point<float> p) override { return p - bounds.getPosition().toFloat(); }
    void setMinimised (bool) override {}
    bool isMinimised() const override { return false; }
    void setFullScreen (bool) override {}
    bool isFullScreen() const override { return false; }
    void setIcon (const juce::Image&) override {}
    bool contains (juce::Point<int> p, bool) const override { return bounds.withZeroOrigin().contains (p); }
    OptionalBorderSize getFrameSizeIfPresent() const override { return {}; }
    juce::BorderSize<int> getFrameSize() const override { return {}; }
    bool setAlwaysOnTop (bool) override { return false; }
    void toFront (bool) override {}
    void toBehind (juce::ComponentPeer*) override {}
    bool isFocused() const override { return false; }
    void grabFocus() override {}
    void repaint (const juce::Rectangle<int>& area) override
    {
        dirty.add (area.getIntersection (bounds.withZeroOrigin()));
    }
    void performAnyPendingRepaintsNow() override {}
    void setAlpha (float) override {}
    juce::StringArray getAvailableRenderingEngines() override { return { "Software Renderer" }; }
    void textInputRequired (juce::Point<int>, juce::TextInputTarget&) override {}

private:
    juce::Rectangle<int> bounds;
    juce::RectangleList<int> dirty;
};

/** The window on the "desktop" of a recording peer, with the processor it
    edits and an image of the window's size in physical pixels. */
class RecordedWindow : public juce::Component
{
public:
    explicit RecordedWindow (float scaleToUse)
        : scale (scaleToUse)
        , editor (dynamic_cast<MorlithAudioProcessorEditor*> (processor.createEditor()))
    {
        addAndMakeVisible (*editor);
        setBounds (editor->getLocalBounds().withPosition (40, 40));
        addToDesktop (0);
        setVisible (true);
        image = juce::Image (juce::Image::ARGB, juce::roundToInt ((float) getWidth() * scale),
                             juce::roundToInt ((float) getHeight() * scale), true);
        paintDirtyRegion();
    }

    ~RecordedWindow() override
    {
        removeFromDesktop();
        editor.reset();
    }

    /** Paints what was asked to be repainted since the last call, as the
        window's peer does: the region in physical pixels as the clip, the
        display scale as the transform. Returns the area's size in logical
        pixels. */
    int paintDirtyRegion()
    {
        auto* peer = dynamic_cast<RecordingPeer*> (getPeer());
        auto region = peer != nullptr ? peer->takeDirtyRegion() : juce::RectangleList<int>();
        const auto area = region.getBounds();

        if (! region.isEmpty())
        {
            juce::RectangleList<int> physical;

            for (auto r : region)
                physical.add ((r.toFloat() * scale).getSmallestIntegerContainer());

            juce::LowLevelGraphicsSoftwareRenderer context (image, {}, physical);
            context.addTransform (juce::AffineTransform::scale (scale));
            juce::Graphics g (context);
            paintEntireComponent (g, true);
        }

        return area.getWidth() * area.getHeight();
    }

    MorlithAudioProcessor processor;
    const float scale;
    std::unique_ptr<MorlithAudioProcessorEditor> editor;
    juce::Image image;

protected:
    juce::ComponentPeer* createNewPeer (int styleFlags, void*) override
    {
        return new RecordingPeer (*this, styleFlags);
    }
};

/** The display scale: the benchmark's argument at the given index, in
    hundredths. */
float scaleArgument (const benchmark::State& state, int index = 0) { return (float) state.range (index) / 100.0f; }

/** Runs one frame per iteration: step() (the animation's own work) and the
    paint of what it dirtied; restart() (untimed) when step() reports that the
    animation has ended. Reports the mean repainted area as "areaPx". */
template <typename Step, typename Restart>
void runFrames (benchmark::State& state, RecordedWindow& window, Step step, Restart restart)
{
    double area = 0.0;
    restart();
    window.paintDirtyRegion();

    for (auto _ : state)
    {
        const auto more = step();
        area += window.paintDirtyRegion();
        benchmark::DoNotOptimize (window.image.getPixelAt (10, 10));

        if (! more)
        {
            state.PauseTiming();
            restart();
            window.paintDirtyRegion();
            state.ResumeTiming();
        }
    }

    state.counters["areaPx"] = benchmark::Counter (area, benchmark::Counter::kAvgIterations);
}

/** The preset-load flash: over the preset name, as a load starts it (0), or
    over the whole window (1). */
void framePresetFlash (benchmark::State& state)
{
    RecordedWindow window (scaleArgument (state, 1));
    auto& editor = *window.editor;
    auto& overlay = editor.presetFlashOverlay;
    const auto area = state.range (0) == 0 ? editor.presetNameButton.getBounds() : editor.getLocalBounds();

    const auto step = [&]
    {
        overlay.timerCallback();
        return overlay.isTimerRunning();
    };
    const auto restart = [&]
    {
        overlay.setBounds (area);
        overlay.toFront (false);
        overlay.startFlash (50, 300, 0.4f, 1);
    };

    runFrames (state, window, step, restart);
}

/** The bypass dim fading in and out in turn (250 ms each way). */
void frameBypassDim (benchmark::State& state)
{
    RecordedWindow window (scaleArgument (state));
    auto& overlay = window.editor->bypassDimOverlay;
    bool in = false;

    const auto step = [&]
    {
        overlay.timerCallback();
        return overlay.isTimerRunning();
    };
    const auto restart = [&]
    {
        in = ! in;
        if (in)
            overlay.show (MorlithAudioProcessorEditor::bypassDimAlpha);
        else
            overlay.hide();
    };

    runFrames (state, window, step, restart);
}

/** A confirmation dialog fading in and then out (250 ms each) over its dimmed
    backdrop, on a clock that moves 16 ms per frame. */
void frameDialogFade (benchmark::State& state)
{
    tavrin::ui::ScopedManualClock clock;
    RecordedWindow window (scaleArgument (state));
    auto& editor = *window.editor;
    juce::Component::SafePointer<tavrin::ui::ModalTransitionHost> host;

    const auto step = [&]
    {
        clock.advance (16);
        auto* h = host.getComponent();
        if (h == nullptr)
            return false;

        h->timerCallback();

        if (host != nullptr && ! host->isTimerRunning() && ! host->isClosing())
            host->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));

        return host != nullptr;
    };
    const auto restart = [&]
    {
        editor.showConfirmDialog ("Overwrite Preset", "\"Warm Lows\" already exists. Overwrite it?", "OVERWRITE",
                                  "CANCEL", [] (int) {});
        host = dynamic_cast<tavrin::ui::ModalTransitionHost*> (editor.topmostModalHost.getComponent());
    };

    runFrames (state, window, step, restart);
}

/** The options panel fading in (0: its own alpha steps, as the window's
    animator sets them over 250 ms) or out (1: the animator's stand-in image
    of it). The frames step the alpha as the animator's ticks do, one step of
    16 ms each; the animator's own timer never runs here. */
void framePanelFade (benchmark::State& state)
{
    RecordedWindow window (scaleArgument (state, 1));
    auto& editor = *window.editor;
    const bool fadeIn = state.range (0) == 0;
    juce::Component* faded = nullptr;
    int frame = 0;
    constexpr int frames = 16;

    const auto step = [&]
    {
        ++frame;
        const auto t = (float) frame / (float) frames;
        faded->setAlpha (fadeIn ? t : 1.0f - t);
        return frame < frames;
    };
    const auto restart = [&]
    {
        frame = 0;
        editor.animator.cancelAllAnimations (true);
        editor.optionsPanel.setVisible (false);
        editor.optionsPanel.setAlpha (1.0f);
        editor.optionsButton.setToggleState (false, juce::dontSendNotification);

        if (fadeIn)
        {
            editor.optionsButton.setToggleState (true, juce::sendNotificationSync);
            faded = &editor.optionsPanel;
            return;
        }

        // The panel on the screen first, so that the fade-out uses the
        // stand-in image as it does in the window.
        editor.optionsPanel.setVisible (true);
        editor.optionsButton.setToggleState (true, juce::dontSendNotification);
        const auto before = editor.getChildren();
        editor.optionsButton.setToggleState (false, juce::sendNotificationSync);
        faded = nullptr;

        for (auto* child : editor.getChildren())
            if (! before.contains (child))
                faded = child;

        jassert (faded != nullptr);
    };

    runFrames (state, window, step, restart);
}

/** A knob dragged by the mouse, 2 px per frame up and then down again, with
    its readout showing: the small resonance knob (80 px) or the low frequency
    knob (208 px). */
void frameKnobTurn (benchmark::State& state)
{
    RecordedWindow window (scaleArgument (state, 1));
    auto& editor = *window.editor;
    auto& knob = state.range (0) == 80 ? static_cast<juce::Slider&> (editor.lowResoKnob)
                                       : static_cast<juce::Slider&> (editor.lowFreqKnob);
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const juce::Point<float> press (knob.getWidth() * 0.5f, knob.getHeight() * 0.5f);
    const auto pressTime = juce::Time::getCurrentTime();

    const auto event = [&] (juce::Point<float> at, juce::ModifierKeys mods, bool dragged)
    {
        return juce::MouseEvent (source, at, mods, juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                                 &knob, &knob, juce::Time::getCurrentTime(), press, pressTime, 1, dragged);
    };

    knob.setValue (knob.getMinimum() + 0.5 * (knob.getMaximum() - knob.getMinimum()));
    knob.mouseDown (event (press, juce::ModifierKeys::leftButtonModifier, false));
    float offset = 0.0f, direction = -2.0f;

    const auto step = [&]
    {
        if (std::abs (offset + direction) > 60.0f)
            direction = -direction;
        offset += direction;
        knob.mouseDrag (event (press.translated (0.0f, offset), juce::ModifierKeys::leftButtonModifier, true));
        return true;
    };

    runFrames (state, window, step, [] {});

    knob.mouseUp (event (press.translated (0.0f, offset), {}, true));
}

/** The whole window at the given scale. */
void windowFullPaintAtScale (benchmark::State& state)
{
    RecordedWindow window (scaleArgument (state));

    for (auto _ : state)
    {
        window.repaint();
        window.paintDirtyRegion();
        benchmark::DoNotOptimize (window.image.getPixelAt (10, 10));
    }
}
} // namespace

BENCHMARK (framePresetFlash)->ArgsProduct ({ { 0, 1 }, { 100, 200 } })->Unit (benchmark::kMillisecond);
BENCHMARK (frameBypassDim)->Arg (100)->Arg (200)->Unit (benchmark::kMillisecond);
BENCHMARK (frameDialogFade)->Arg (100)->Arg (200)->Unit (benchmark::kMillisecond);
BENCHMARK (framePanelFade)->ArgsProduct ({ { 0, 1 }, { 100, 200 } })->Unit (benchmark::kMillisecond);
BENCHMARK (frameKnobTurn)->ArgsProduct ({ { 80, 208 }, { 100, 200 } })->Unit (benchmark::kMillisecond);
BENCHMARK (windowFullPaintAtScale)->Arg (100)->Arg (125)->Arg (200)->Unit (benchmark::kMillisecond);
