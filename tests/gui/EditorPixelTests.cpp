// What the window draws: the background at half scale, the top bar, the
// bypass dim, the level meter while audio runs on another thread.

#include "EditorTestSupport.h"

#include "BinaryData.h"

#include <thread>

using namespace editortest;

namespace
{
// Renders the editor into images and compares single pixels with the background artwork or with
// another rendering. Window coordinates are half those of the artwork, so each lookup in the
// artwork doubles x and y. Most checks compare brightness, the whole-number mean of red, green and
// blue without alpha, which leaves room for small scaling differences. The meter test instead
// reads LED levels while a second thread feeds audio to the processor.
int brightness (juce::Colour c)
{
    return (c.getRed() + c.getGreen() + c.getBlue()) / 3;
}
} // namespace

TEST (EditorPixels, BackgroundAtHalfScaleAndTheTopBar)
{
    auto processor = makeProcessor();
    auto editor = makeEditor (*processor);
    ASSERT_TRUE (editor->backgroundImage.isValid());
    // Twice the window's 896 by 528.
    EXPECT_EQ (editor->backgroundImage.getWidth(), 1792);
    EXPECT_EQ (editor->backgroundImage.getHeight(), 1056);

    const auto shot = guitest::snapshot (*editor, "window");
    ASSERT_EQ (shot.getWidth(), 896);

    // Points with no child over them: the window shows the artwork there.
    const juce::Point<int> bare[] = { { 600, 500 }, { 400, 90 }, { 10, 500 }, { 880, 60 }, { 500, 360 } };
    for (auto p : bare)
    {
        const auto expected = editor->backgroundImage.getPixelAt (p.x * 2, p.y * 2);
        const auto actual = guitest::pixelAt (shot, p.x, p.y);
        // The point (600, 500) is compared with artwork pixel (1200, 1000). The tolerance of 24
        // allows for neighbouring pixels blending when the image is scaled down.
        EXPECT_NEAR (brightness (actual), brightness (expected), 24) << p.toString();
    }

    // The preset bar: the name button draws something other than the artwork.
    int differing = 0;
    // Samples 41 points from x = 210 to 610 along y = 32, which is row 64 of the artwork. More
    // than 20 must differ, so over half the strip has to be drawn over.
    for (int x = 210; x < 620; x += 10)
        differing += std::abs (brightness (guitest::pixelAt (shot, x, 32))
                               - brightness (editor->backgroundImage.getPixelAt (x * 2, 64))) > 8 ? 1 : 0;
    EXPECT_GT (differing, 20);

    editor->optionsButton.setToggleState (true, juce::sendNotificationSync);
    // Passing true moves animated components to their final places, so the snapshot does not catch
    // a panel halfway.
    editor->animator.cancelAllAnimations (true);
    guitest::snapshot (*editor, "window-options");
    editor->optionsButton.setToggleState (false, juce::sendNotificationSync);
    editor->animator.cancelAllAnimations (true);
    editor->tuningPanel.setVisible (true);
    editor->infoPanel.setVisible (true);
    guitest::snapshot (*editor, "window-tuning-info");
}

TEST (EditorPixels, TheWindowAtTwiceTheScaleAndBackAgain)
{
    auto processor = makeProcessor();
    auto editor = makeEditor (*processor);
    const auto atOne = guitest::snapshot (*editor, "window-at-1");
    const auto atTwo = guitest::snapshot (*editor, "window-scale-2", 2.0f);
    ASSERT_EQ (atTwo.getWidth(), 1792);
    ASSERT_EQ (atTwo.getHeight(), 1056);

    // At twice the scale the artwork's own pixels show, one for one.
    const juce::Point<int> bare[] = { { 600, 500 }, { 400, 90 }, { 10, 500 }, { 880, 60 }, { 500, 360 } };
    for (auto p : bare)
        for (auto d : { juce::Point<int> (0, 0), juce::Point<int> (1, 1) })
            EXPECT_EQ (guitest::pixelAt (atTwo, 2 * p.x + d.x, 2 * p.y + d.y),
                       editor->backgroundImage.getPixelAt (2 * p.x + d.x, 2 * p.y + d.y))
                << p.toString();

    // Everything in its place: each 2 x 2 block close to the pixel at scale 1
    // on average over the window (text and edges differ most).
    double total = 0.0;
    int samples = 0;
    for (int y = 0; y < 528; y += 4)
    {
        for (int x = 0; x < 896; x += 4)
        {
            int sum = 0;
            for (auto d : { juce::Point<int> (0, 0), { 1, 0 }, { 0, 1 }, { 1, 1 } })
                sum += brightness (guitest::pixelAt (atTwo, 2 * x + d.x, 2 * y + d.y));
            total += std::abs (sum / 4 - brightness (guitest::pixelAt (atOne, x, y)));
            ++samples;
        }
    }
    EXPECT_LT (total / samples, 4.0);

    // Back at scale 1, the pictures kept for scale 2 are not used.
    const auto again = guitest::snapshot (*editor, "window-at-1-again");
    int differing = 0;
    for (int y = 0; y < 528; ++y)
        for (int x = 0; x < 896; ++x)
            differing += atOne.getPixelAt (x, y) != again.getPixelAt (x, y) ? 1 : 0;
    EXPECT_EQ (differing, 0);
}

TEST (EditorPixels, BypassDimsEverythingBelowTheTopBar)
{
    auto processor = makeProcessor();
    auto plain = makeEditor (*processor);
    const auto before = guitest::snapshot (*plain, "before-bypass");
    plain.reset();

    // Bypass is switched on before the second editor exists, so that window has to open already
    // dimmed.
    parameter (*processor, ParamIDs::bypassOn).setValueNotifyingHost (1.0f);
    auto dimmed = makeEditor (*processor);
    const auto after = guitest::snapshot (*dimmed, "bypass");
    const auto bypassBounds = dimmed->bypassButton.getBounds();

    for (int y = 0; y < 528; y += 7)
    {
        for (int x = 0; x < 896; x += 7)
        {
            const auto b = guitest::pixelAt (before, x, y);
            const auto a = guitest::pixelAt (after, x, y);

            if (y >= 64)
            {
                // A black cover at 0.8 lets a fifth through: a brightness of 200 comes out at
                // about 40.
                ASSERT_NEAR (brightness (a), brightness (b) / 5, 4) << x << "," << y;
            }
            else if (! bypassBounds.contains (x, y))
            {
                // The top bar must match exactly. The bypass button is left out, since its own
                // look may change with its state.
                ASSERT_EQ (a.getARGB(), b.getARGB()) << x << "," << y;
            }
        }
    }
}

TEST (EditorPixels, MeterLightsWhileASineIsProcessedAndFallsDarkAfter)
{
    auto processor = makeProcessor();
    processor->setPlayConfigDetails (2, 2, 48000.0, 512);
    processor->prepareToPlay (48000.0, 512);
    auto editor = makeEditor (*processor);

    std::atomic<bool> stop { false };
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        // The phase carries over from block to block, so the sine has no jump at block edges. At
        // 440 Hz and 48 kHz one cycle is about 109 samples.
        double phase = 0.0;
        while (! stop.load())
        {
            // The buffer is refilled for every block because processBlock() works in place and may
            // have overwritten it.
            for (int i = 0; i < 512; ++i)
            {
                const auto v = (float) (0.7 * std::sin (phase));
                phase += 2.0 * juce::MathConstants<double>::pi * 440.0 / 48000.0;
                buffer.setSample (0, i, v);
                buffer.setSample (1, i, v);
            }
            processor->processBlock (buffer, midi);
            std::this_thread::yield();
        }
    });

    const auto lit = [&]
    {
        int n = 0;
        for (int led = 0; led < LEDBar::numLeds; ++led)
            n += editor->levelMeter.getBrightness (0, led) > 0.5f ? 1 : 0;
        return n;
    };

    // The meter's timer needs this thread's message loop, so the wait keeps it running for up to
    // ten seconds. A failure must not return early here: destroying a std::thread that has not
    // been joined ends the program.
    EXPECT_TRUE (guitest::runMessageLoopUntil ([&] { return lit() >= 3; }, 10000));
    guitest::snapshot (*editor, "meter-lit");
    stop.store (true);
    audio.join();

    // From here the meter's ticks are counted, not the wall clock: one tick
    // is 16 ms, so about 1.5 s is about 94 ticks.
    editor->levelMeter.stopTimer();
    const auto dark = [&]
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int led = 0; led < LEDBar::numLeds; ++led)
                if (editor->levelMeter.getBrightness (ch, led) > 0.02f)
                    return false;
        return true;
    };

    int ticks = 0;
    // The limit of 1000 ends the loop if the meter never goes dark; the check after it then fails
    // instead of the test hanging.
    while (! dark() && ticks < 1000)
    {
        editor->levelMeter.timerCallback();
        ++ticks;
    }

    EXPECT_TRUE (dark());
    EXPECT_LE (ticks, 100) << "ticks of 16 ms until every LED is dark";
    guitest::snapshot (*editor, "meter-dark");
    processor->releaseResources();
}
