// The plug-in's window as a host shows it: the framework's VST3 editor
// embedding the plug-in's own X window, read back from the X server and
// driven by pointer events sent through the server. What the host does to the
// parameters must show in the window, and what the pointer does in the window
// must reach the host as one gesture.

#include "HostedPlugin.h"
#include "HostedWindow.h"
#include "PointerInput.h"
#include "ScreenGrab.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cmath>
#include <iostream>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

namespace
{
using morlith::vst3host::brightness;
using morlith::vst3host::HostedWindow;
using morlith::vst3host::runMessagesUntil;
using morlith::vst3host::writeCapture;

// Bounds of the waits: generous, for a loaded machine; a passing run ends
// each one as soon as its condition holds.
constexpr int drawTimeoutMs = 30000;
constexpr int changeTimeoutMs = 10000;

// The window's layout (editor/PluginEditor.cpp, resized()).
constexpr int topBarHeight = 64;
const juce::Rectangle<int> bypassButtonBounds { 798, 15, 50, 34 };
const juce::Rectangle<int> outputKnobBounds { 408, 368, 80, 80 };
const juce::Rectangle<int> meterBounds { 425, 76, 48, 272 };
constexpr int numLeds = 9;

/** Where the meter draws LED k (0 at the bottom) of a column (0 left, 1 right):
    two columns of nine 17 px circles 1.5 px apart, centred in the meter. */
juce::Point<int> ledCentre (int column, int led)
{
    constexpr float size = 17.0f, gap = 1.5f;
    const auto left = ((float) meterBounds.getWidth() - 2.0f - (2.0f * size + gap)) / 2.0f + 1.0f;
    const auto top = ((float) meterBounds.getHeight() - 2.0f - (9.0f * size + 8.0f * gap)) / 2.0f + 1.0f;
    const auto x = left + (float) column * (size + gap) + size / 2.0f;
    const auto y = top + (float) (numLeds - 1 - led) * (size + gap) + size / 2.0f;
    return meterBounds.getPosition() + juce::Point<float> (x, y).roundToInt();
}

/** The mean colour of the 7 x 7 pixels around a point. */
juce::Colour patchColour (const juce::Image& picture, juce::Point<int> centre)
{
    int r = 0, g = 0, b = 0;

    for (int dy = -3; dy <= 3; ++dy)
    {
        for (int dx = -3; dx <= 3; ++dx)
        {
            const auto c = picture.getPixelAt (centre.x + dx, centre.y + dy);
            r += c.getRed();
            g += c.getGreen();
            b += c.getBlue();
        }
    }

    return juce::Colour ((juce::uint8) (r / 49), (juce::uint8) (g / 49), (juce::uint8) (b / 49));
}

/** How far an LED of a capture is from its look in another: the largest
    difference of one channel of its mean colour. */
int ledChange (const juce::Image& capture, const juce::Image& reference, int column, int led)
{
    const auto a = patchColour (capture, ledCentre (column, led));
    const auto b = patchColour (reference, ledCentre (column, led));
    return juce::jmax (std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                       std::abs (a.getBlue() - b.getBlue()));
}

/** How a capture differs from the dimmed form of the undimmed one: every 7th
    pixel below the top bar at a fifth of its brightness (within 4), every
    one in the top bar unchanged except on the bypass button, which shows its
    own state. Empty when it matches. */
std::string differenceFromDimmed (const juce::Image& undimmed, const juce::Image& capture)
{
    if (capture.getBounds() != undimmed.getBounds())
        return "the capture has another size";

    int wrong = 0;
    std::ostringstream first;

    for (int y = 0; y < undimmed.getHeight(); y += 7)
    {
        for (int x = 0; x < undimmed.getWidth(); x += 7)
        {
            const auto before = undimmed.getPixelAt (x, y);
            const auto after = capture.getPixelAt (x, y);
            bool matches = true;

            if (y >= topBarHeight)
                matches = std::abs (brightness (after) - brightness (before) / 5) <= 4;
            else if (! bypassButtonBounds.contains (x, y))
                matches = after == before;

            if (! matches && wrong++ == 0)
                first << "at " << x << "," << y << " " << before.toDisplayString (false) << " became "
                      << after.toDisplayString (false);
        }
    }

    if (wrong == 0)
        return {};

    return std::to_string (wrong) + " sampled pixels differ, first " + first.str();
}

/** Everything a host-side listener heard from one parameter, in order. */
class ParameterLog : public juce::AudioProcessorParameter::Listener
{
public:
    struct Entry
    {
        enum Kind { gestureBegin, value, gestureEnd } kind;
        float newValue;
    };

    explicit ParameterLog (juce::AudioProcessorParameter& p) : parameter (p) { parameter.addListener (this); }
    ~ParameterLog() override { parameter.removeListener (this); }

    void parameterValueChanged (int, float newValue) override { add ({ Entry::value, newValue }); }

    void parameterGestureChanged (int, bool starting) override
    {
        add ({ starting ? Entry::gestureBegin : Entry::gestureEnd, parameter.getValue() });
    }

    std::vector<Entry> entries() const
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return log;
    }

    bool gestureEnded() const
    {
        const auto all = entries();
        return ! all.empty() && all.back().kind == Entry::gestureEnd;
    }

    /** Empty when the log is exactly one gesture: its begin first, its end
        last, at least one value change between and no other begin or end. */
    std::string problemWithTheGesture() const
    {
        const auto all = entries();

        if (all.empty())
            return "nothing was heard";

        if (all.front().kind != Entry::gestureBegin)
            return "the first thing heard is not a gesture begin: " + describe (all);

        if (all.back().kind != Entry::gestureEnd)
            return "the last thing heard is not a gesture end: " + describe (all);

        int values = 0;

        for (size_t i = 1; i + 1 < all.size(); ++i)
        {
            if (all[i].kind != Entry::value)
                return "another gesture begin or end inside the gesture: " + describe (all);

            ++values;
        }

        return values > 0 ? std::string() : "no value change inside the gesture: " + describe (all);
    }

    static std::string describe (const std::vector<Entry>& all)
    {
        std::ostringstream out;

        for (const auto& e : all)
            out << (e.kind == Entry::gestureBegin ? "begin " : e.kind == Entry::gestureEnd ? "end " : "")
                << (e.kind == Entry::value ? std::to_string (e.newValue) + " " : "");

        return out.str();
    }

private:
    void add (Entry e)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        log.push_back (e);
    }

    juce::AudioProcessorParameter& parameter;
    mutable std::mutex mutex;
    std::vector<Entry> log;
};

/** The built Morlith.vst3 loaded through the framework's VST3 hosting, with
    its window open at the top left of the screen and drawn. */
class Vst3HostWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! morlith::vst3host::canGrabScreen())
            GTEST_SKIP() << "no screen to read";

        ASSERT_TRUE (morlith::vst3host::describeModule (format, description));
        instance = morlith::vst3host::createInstance (format, description);
        ASSERT_NE (instance, nullptr);
        ASSERT_TRUE (instance->hasEditor());

        bypass = parameterNamed ("Bypass");
        output = parameterNamed ("Output");
        ASSERT_NE (bypass, nullptr);
        ASSERT_NE (output, nullptr);
        ASSERT_NE (bypass, instance->getBypassParameter()) << "the plug-in's own bypass, not the wrapper's";

        window = std::make_unique<HostedWindow> (*instance);
        ASSERT_NE (window->getEditor(), nullptr);
        ASSERT_EQ (window->getScreenBounds().getWidth(), 896);
        ASSERT_EQ (window->getScreenBounds().getHeight(), 528);

        // Mapped, drawn and no longer changing: what every check compares with.
        atRest = window->captureSettled (drawTimeoutMs);
        ASSERT_TRUE (morlith::vst3host::looksDrawn (atRest)) << "the window did not draw";
        writeCapture (atRest, "at-rest");
    }

    void TearDown() override
    {
        window.reset();
        instance.reset();
    }

    juce::AudioProcessorParameter* parameterNamed (const juce::String& name) const
    {
        for (auto* p : instance->getParameters())
            if (p->getName (100) == name)
                return p;

        return nullptr;
    }

    /** A point of the plug-in's window on the screen. */
    juce::Point<int> onScreen (juce::Point<int> inWindow) const
    {
        return window->getScreenBounds().getPosition() + inWindow;
    }

    juce::Image captureDimmed() const
    {
        return window->captureWhen ([this] (const juce::Image& c) { return differenceFromDimmed (atRest, c).empty(); },
                                    changeTimeoutMs);
    }

    juce::VST3PluginFormat format;
    juce::PluginDescription description;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    juce::AudioProcessorParameter* bypass = nullptr;
    juce::AudioProcessorParameter* output = nullptr;
    std::unique_ptr<HostedWindow> window;
    juce::Image atRest;
};
} // namespace

TEST_F (Vst3HostWindow, BypassSetByTheHostDimsTheWindowBelowTheTopBar)
{
    bypass->setValueNotifyingHost (1.0f);

    const auto dimmed = captureDimmed();
    writeCapture (dimmed, "bypassed");
    EXPECT_EQ (differenceFromDimmed (atRest, dimmed), "");

    // And back: the face as it was. Parts repainted under the fading dim may
    // round a channel the other way.
    const auto asAtRest = [this] (const juce::Image& c) { return morlith::vst3host::largestDifference (c, atRest) <= 2; };
    bypass->setValueNotifyingHost (0.0f);
    const auto undimmed = window->captureWhen (asAtRest, changeTimeoutMs);
    writeCapture (undimmed, "bypass-off");
    EXPECT_TRUE (asAtRest (undimmed)) << "largest channel difference from the window at rest: "
                                      << morlith::vst3host::largestDifference (undimmed, atRest);
}

TEST_F (Vst3HostWindow, MeterLightsWhileTheHostProcessesASineAndGoesDarkAfter)
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    instance->setPlayConfigDetails (2, 2, sampleRate, blockSize);
    instance->prepareToPlay (sampleRate, blockSize);

    // -6 dBFS at 440 Hz on both channels, block after block, as a host's
    // audio thread hands it over.
    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        double phase = 0.0;
        const auto amplitude = juce::Decibels::decibelsToGain (-6.0);

        while (! stop.load())
        {
            for (int i = 0; i < blockSize; ++i)
            {
                const auto v = (float) (amplitude * std::sin (phase));
                phase = std::fmod (phase + juce::MathConstants<double>::twoPi * 440.0 / sampleRate,
                                   juce::MathConstants<double>::twoPi);
                buffer.setSample (0, i, v);
                buffer.setSample (1, i, v);
            }

            instance->processBlock (buffer, midi);
            ++blocks;
            std::this_thread::yield();
        }
    });

    // A -6 dB level: the six lowest LEDs of both columns (-50 to -12 dB) lit,
    // the top one (-0.5 dB) still dark, against the meter of the window at rest.
    const auto lit = [this] (const juce::Image& c)
    {
        for (int column = 0; column < 2; ++column)
        {
            for (int led = 0; led < 6; ++led)
                if (ledChange (c, atRest, column, led) < 40)
                    return false;

            if (ledChange (c, atRest, column, numLeds - 1) > 6)
                return false;
        }

        return true;
    };

    const auto describeLeds = [this] (const juce::Image& c)
    {
        std::ostringstream out;
        out << "change of each LED from the window at rest, bottom to top:";

        for (int column = 0; column < 2; ++column)
            for (int led = 0; led < numLeds; ++led)
                out << (led == 0 ? (column == 0 ? " left" : ", right") : "") << " " << ledChange (c, atRest, column, led);

        return out.str();
    };

    const auto playing = window->captureWhen (lit, changeTimeoutMs);
    stop.store (true);
    audio.join();
    writeCapture (playing, "meter-lit");
    EXPECT_GT (blocks.load(), 0);
    EXPECT_TRUE (lit (playing)) << describeLeds (playing);

    // Once the blocks stop, the meter falls back to dark by itself.
    const auto dark = [this] (const juce::Image& c)
    {
        for (int column = 0; column < 2; ++column)
            for (int led = 0; led < numLeds; ++led)
                if (ledChange (c, atRest, column, led) > 6)
                    return false;
        return true;
    };

    const auto stoppedAt = juce::Time::getMillisecondCounterHiRes();
    const auto stopped = window->captureWhen (dark, changeTimeoutMs);
    writeCapture (stopped, "meter-dark");
    EXPECT_TRUE (dark (stopped)) << describeLeds (stopped);
    std::cout << "  the meter was dark " << juce::roundToInt (juce::Time::getMillisecondCounterHiRes() - stoppedAt)
              << " ms after the last block" << std::endl;

    instance->releaseResources();
}

TEST_F (Vst3HostWindow, PointerClickOnBypassReachesTheHostAsOneGesture)
{
    morlith::vst3host::PointerInput pointer;

    if (! pointer.isAvailable())
        GTEST_SKIP() << "the display has no XTest extension";

    ASSERT_LT (bypass->getValue(), 0.5f);
    ParameterLog log (*bypass);

    pointer.moveTo (onScreen (bypassButtonBounds.getCentre()));
    pointer.press();
    pointer.release();

    EXPECT_TRUE (runMessagesUntil ([&] { return log.gestureEnded(); }, changeTimeoutMs)) << "no gesture end";
    EXPECT_EQ (log.problemWithTheGesture(), "");
    std::cout << "  the host heard: " << ParameterLog::describe (log.entries()) << std::endl;
    EXPECT_GT (bypass->getValue(), 0.5f) << "the host's Bypass after the click";

    const auto entries = log.entries();
    ASSERT_GE (entries.size(), 3u);
    EXPECT_GT (entries[entries.size() - 2].newValue, 0.5f) << "the last value inside the gesture";

    const auto dimmed = captureDimmed();
    writeCapture (dimmed, "after-click");
    EXPECT_EQ (differenceFromDimmed (atRest, dimmed), "");
}

TEST_F (Vst3HostWindow, PointerDragUpOnOutputMovesTheHostsValueInOneGesture)
{
    morlith::vst3host::PointerInput pointer;

    if (! pointer.isAvailable())
        GTEST_SKIP() << "the display has no XTest extension";

    const auto start = output->getValue();
    ParameterLog log (*output);
    auto position = onScreen (outputKnobBounds.getCentre());

    pointer.moveTo (position);
    pointer.press();

    // Twelve steps of 5 px up; each must reach the host before the next.
    constexpr int steps = 12, stepPixels = 5;
    auto previous = start;

    for (int i = 0; i < steps; ++i)
    {
        position.y -= stepPixels;
        pointer.moveTo (position);
        ASSERT_TRUE (runMessagesUntil ([&] { return output->getValue() > previous; }, changeTimeoutMs))
            << "the host's Output did not rise at step " << i + 1;
        previous = output->getValue();
    }

    pointer.release();
    EXPECT_TRUE (runMessagesUntil ([&] { return log.gestureEnded(); }, changeTimeoutMs)) << "no gesture end";
    EXPECT_EQ (log.problemWithTheGesture(), "");

    // The knob moves through its whole range over 500 px of drag.
    EXPECT_NEAR (output->getValue() - start, (float) (steps * stepPixels) / 500.0f, 0.01f);
    std::cout << "  Output after the drag: " << output->getText (output->getValue(), 100) << std::endl;

    float last = start;

    for (const auto& e : log.entries())
    {
        if (e.kind != ParameterLog::Entry::value)
            continue;

        EXPECT_GE (e.newValue, last) << "the value went back during an upward drag";
        last = e.newValue;
    }

    // The window shows the knob turned and its value while the readout holds.
    const auto turned = window->captureWhen ([this] (const juce::Image& c)
    {
        return ! morlith::vst3host::samePixels (c.getClippedImage (outputKnobBounds),
                                                atRest.getClippedImage (outputKnobBounds));
    }, changeTimeoutMs);
    writeCapture (turned, "after-drag");
}
