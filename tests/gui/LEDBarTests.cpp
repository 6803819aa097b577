// The level meter: LED placement, brightness targets and easing, the fall
// and stall rules, bad readings, a mono processor, a real processor's peaks
// and the colours it paints. Each meter tick is one timerCallback call; no
// test runs the message loop, so the real timer never adds one.

#include "GuiTestSupport.h"

#include "engine/PluginProcessor.h"
#include "ui/LEDBar.h"
#include "ui/Palette.h"

#include <cmath>
#include <limits>

namespace
{
/** Publishes a block's readings as the audio thread would, then one tick. */
void tick (LEDBar& meter, MorlithAudioProcessor& p, float leftDb, float rightDb)
{
    // Both levels are stored before the counter moves, because a new count tells the meter that
    // the readings behind it are fresh. Without the counter step the tick would be taken for a
    // stall.
    p.outputLevelDb[0].store (leftDb);
    p.outputLevelDb[1].store (rightDb);
    p.meterBlockCounter.fetch_add (1);
    meter.timerCallback();
}

// Repeats one reading until the shown level and the easing have come to rest. A fall from 0 dB to
// the -100 dB floor takes 77 ticks at 1.3125 dB each, so the default of 200 leaves at least 123
// for the brightnesses to settle.
void settle (LEDBar& meter, MorlithAudioProcessor& p, float leftDb, float rightDb, int ticks = 200)
{
    for (int i = 0; i < ticks; ++i)
        tick (meter, p, leftDb, rightDb);
}

// Input and output get the same channel set, so asking for mono narrows both sides of the
// processor together.
juce::AudioProcessor::BusesLayout layoutOf (const juce::AudioChannelSet& set)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    return layout;
}

// Compares with exactly 0, which a fall of 15 % per tick only approaches. Tests that wait for
// darkness therefore also need the easing to land on its target.
bool allDark (const LEDBar& meter)
{
    for (int c = 0; c < 2; ++c)
        for (int k = 0; k < LEDBar::numLeds; ++k)
            if (meter.getBrightness (c, k) != 0.0f)
                return false;
    return true;
}

/** The highest LED of the column with any brightness, or -1. */
int topLit (const LEDBar& meter, int channel)
{
    // The search runs downwards and a partial glow counts: at -45 dB LED 1 stands at 0.4743, so
    // the result is 1 and not 0.
    for (int k = LEDBar::numLeds - 1; k >= 0; --k)
        if (meter.getBrightness (channel, k) > 0.0f)
            return k;
    return -1;
}
} // namespace

TEST (LEDBar, LedSquaresAtFullAndHalfHeight)
{
    MorlithAudioProcessor processor;
    LEDBar meter (processor);

    // Expected geometry for one component size: leftX is the x of the left column, and top is the
    // y of LED 8, the highest one.
    struct Case
    {
        int w, h;
        float size, pitch, leftX, top;
    };
    // Nine LEDs at full size need 8 x 18.5 + 17 = 165 pixels plus a margin of 1 at both ends. A
    // height of 136 leaves 134, so everything shrinks by 134 / 165, while 167 is the smallest
    // height that still fits the full size.
    const auto half = 134.0f / 165.0f;
    const Case cases[] = {
        { 48, 272, 17.0f, 18.5f, 6.25f, 53.5f },
        { 48, 136, 17.0f * half, 18.5f * half, (46.0f - 35.5f * half) / 2.0f + 1.0f, 1.0f },
        { 48, 167, 17.0f, 18.5f, 6.25f, 1.0f },
        { 100, 400, 17.0f, 18.5f, 32.25f, 117.5f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.w) + " x " + juce::String (c.h));
        meter.setSize (c.w, c.h);
        for (int k = 0; k < LEDBar::numLeds; ++k)
        {
            const auto left = meter.getLedBounds (0, k), right = meter.getLedBounds (1, k);
            // LED 0 is at the bottom, so the row offset counts down from 8. At height 272 LED 0
            // starts at 53.5 + 8 x 18.5 = 201.5.
            const auto y = c.top + (float) (8 - k) * c.pitch;
            EXPECT_NEAR (left.getX(), c.leftX, 1.0e-4f);
            EXPECT_NEAR (right.getX(), c.leftX + c.pitch, 1.0e-4f);
            EXPECT_NEAR (left.getY(), y, 1.0e-3f) << k;
            EXPECT_NEAR (right.getY(), y, 1.0e-3f) << k;
            EXPECT_NEAR (left.getWidth(), c.size, 1.0e-4f);
            EXPECT_NEAR (left.getHeight(), c.size, 1.0e-4f);
            EXPECT_EQ (right.getWidth(), left.getWidth());
        }
        // Centred: the same space above the top LED as below the bottom one,
        // left of the left column as right of the right one.
        const auto top = meter.getLedBounds (0, 8), bottom = meter.getLedBounds (0, 0), right = meter.getLedBounds (1, 0);
        EXPECT_NEAR (top.getY(), (float) c.h - bottom.getBottom(), 1.0e-3f);
        EXPECT_NEAR (bottom.getX(), (float) c.w - right.getRight(), 1.0e-3f);
    }
}

TEST (LEDBar, DegenerateSizesPaintNothingAndDoNotBreak)
{
    MorlithAudioProcessor processor;
    LEDBar meter (processor);
    // The meter is lit before the first resize; otherwise the check for darkness below would pass
    // without the resize having done anything.
    settle (meter, processor, 0.0f, 0.0f);

    for (const auto& size : { juce::Point<int> (48, 1), juce::Point<int> (48, 2), juce::Point<int> (1, 272),
                              juce::Point<int> (0, 0) })
    {
        SCOPED_TRACE (size.toString());
        // Neighbouring sizes in the list differ, which matters because JUCE calls resized only
        // when the size really changes.
        meter.setSize (size.x, size.y);
        EXPECT_TRUE (allDark (meter)) << "a resize restarts from dark";
        settle (meter, processor, 0.0f, 0.0f, 20);
        // The image stays 48 x 272 whatever the meter's size, so stray drawing outside the tiny
        // bounds would be found as well.
        juce::Image image (juce::Image::ARGB, 48, 272, true);
        {
            juce::Graphics g (image);
            meter.paintEntireComponent (g, true);
        }
        // Heights 1 and 2 have nothing left after the two margin pixels, and the empty size has no
        // room either. The 1 x 272 meter is only required to paint without failing; its pixels are
        // not checked.
        if (size.y <= 2)
        {
            EXPECT_EQ (meter.getLedBounds (0, 4).getHeight(), 0.0f);
            for (int y = 0; y < 272; ++y)
                for (int x = 0; x < 48; ++x)
                    ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0);
        }
    }
}

TEST (LEDBar, BrightnessTargetsAfterTheEasing)
{
    MorlithAudioProcessor processor;
    LEDBar meter (processor);
    meter.setSize (48, 272);

    struct Case
    {
        const char* name;
        float level;
        float expected[LEDBar::numLeds];
    };
    // Partial targets: x = 0.5 gives s = 0.5 and (0.42 / 0.92) x 0.82 + 0.1 =
    // 0.4743; -1 dB is x = 0.8, s = 0.896, target 0.8273; -39.5 dB has s
    // below the knee; -20 dB x = 2/3, s = 0.7407, target 0.6889.
    const Case cases[] = {
        { "-100 dark", -100.0f, { 0, 0, 0, 0, 0, 0, 0, 0, 0 } },
        { "-45 half of LED 1", -45.0f, { 1, 0.4743f, 0, 0, 0, 0, 0, 0, 0 } },
        { "-50 at LED 0", -50.0f, { 1, 0, 0, 0, 0, 0, 0, 0, 0 } },
        { "-50.01 below everything", -50.01f, { 0, 0, 0, 0, 0, 0, 0, 0, 0 } },
        { "-24 at LED 3", -24.0f, { 1, 1, 1, 1, 0, 0, 0, 0, 0 } },
        { "-39.5 below the knee", -39.5f, { 1, 1, 0, 0, 0, 0, 0, 0, 0 } },
        { "-20", -20.0f, { 1, 1, 1, 1, 0.6889f, 0, 0, 0, 0 } },
        { "-1", -1.0f, { 1, 1, 1, 1, 1, 1, 1, 1, 0.8273f } },
        { "-0.5 all", -0.5f, { 1, 1, 1, 1, 1, 1, 1, 1, 1 } },
        { "+6 all", 6.0f, { 1, 1, 1, 1, 1, 1, 1, 1, 1 } },
        { "a quiet block below -100", -130.0f, { 0, 0, 0, 0, 0, 0, 0, 0, 0 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        meter.resetState();
        // 300 ticks would cover even the step from +6 dB to the -100 dB floor, which takes 81
        // ticks, and leave more than 200 for the easing.
        settle (meter, processor, c.level, c.level, 300);
        for (int k = 0; k < LEDBar::numLeds; ++k)
        {
            // The table's partial targets are rounded to four decimals, hence a tolerance here.
            // The two columns got the same readings and have to agree exactly.
            EXPECT_NEAR (meter.getBrightness (0, k), c.expected[k], 5.0e-4f) << "LED " << k;
            EXPECT_EQ (meter.getBrightness (1, k), meter.getBrightness (0, k));
        }
    }

    // Rising eases with 0.45 per tick, falling with 0.15.
    meter.resetState();
    // -50 dB gives LED 0 a target of 1. Each rising tick covers 45 % of the remaining gap: 0 to
    // 0.45, then 0.45 + 0.45 x 0.55 = 0.6975.
    tick (meter, processor, -50.0f, -50.0f);
    EXPECT_FLOAT_EQ (meter.getBrightness (0, 0), 0.45f);
    tick (meter, processor, -50.0f, -50.0f);
    EXPECT_FLOAT_EQ (meter.getBrightness (0, 0), 0.45f + 0.55f * 0.45f);
    settle (meter, processor, -50.0f, -50.0f, 50);
    // The brightness must arrive at 1 itself, not just close to it, as other tests compare lit
    // LEDs with exactly 1.
    EXPECT_EQ (meter.getBrightness (0, 0), 1.0f);
    tick (meter, processor, -50.5f, -50.5f); // falls at most 1.3125, so the target is 0 at once
    // One falling step from 1 towards 0 takes off 15 % of the gap, leaving 0.85.
    EXPECT_FLOAT_EQ (meter.getBrightness (0, 0), 0.85f);
}

TEST (LEDBar, RepaintsOnlyWhenABrightnessMovesVisibly)
{
    MorlithAudioProcessor processor;
    LEDBar meter (processor);
    // The caller owns this column. updateSegments eases it in place towards the targets for the
    // given level and returns whether the change is worth a repaint.
    std::array<float, LEDBar::numLeds> column {};
    EXPECT_TRUE (meter.updateSegments (-45.0f, column));
    for (int i = 0; i < 100; ++i)
        meter.updateSegments (-45.0f, column);
    EXPECT_FALSE (meter.updateSegments (-45.0f, column)) << "settled";
    // A brightness 0.0025 above its target eases a little without asking for a repaint.
    column[0] = 1.0f;
    // With LED 0 resting on its target, LED 1 is the one out of place, so the result below depends
    // on its small movement.
    column[1] = 0.4743f + 0.0025f;
    const auto before = column[1];
    // The falling step is 0.15 x 0.0025, about 0.0004: too little to repaint for, but it must
    // still be applied so that the tail of a fade does not freeze.
    EXPECT_FALSE (meter.updateSegments (-45.0f, column));
    EXPECT_LT (column[1], before);
}

TEST (LEDBar, TheShownLevelFallsAtMostOnePointThreeDbPerTick)
{
    MorlithAudioProcessor processor;
    LEDBar meter (processor);
    meter.setSize (48, 272);
    // The right column starts 6 dB lower and reaches darkness first, so the left one, which is
    // followed below, decides when the loop ends.
    settle (meter, processor, 0.0f, -6.0f);
    ASSERT_EQ (topLit (meter, 0), 8);

    // The audio goes quiet; blocks keep coming.
    int ticks = 0, lastTop = topLit (meter, 0);
    float last = meter.getShownLevel (0);
    // The cap of 1000 turns a meter that does not go dark into a failed check instead of an
    // endless loop.
    while (! allDark (meter) && ticks < 1000)
    {
        tick (meter, processor, -100.0f, -100.0f);
        ++ticks;
        const auto shown = meter.getShownLevel (0);
        // The expectation starts from the meter's own previous level, so rounding does not add up
        // over the ticks. The last step is cut short at -100 dB.
        EXPECT_NEAR (shown, juce::jmax (-100.0f, last - 1.3125f), 1.0e-4f) << ticks;
        last = shown;
        // Dark from the top down.
        EXPECT_LE (topLit (meter, 0), lastTop);
        lastTop = topLit (meter, 0);
    }
    // From 0 dB: 76 ticks to the -100 dB floor would be the level alone; the
    // bottom LED (-50 dB) gets its target 0 after 39 ticks and then eases out.
    EXPECT_GE (ticks, 39);
    EXPECT_LE (ticks, 100);
    RecordProperty ("ticksUntilDark", ticks);
    std::cout << "[ meter ] from 0 dB dark after " << ticks << " ticks (" << ticks * 16 << " ms)\n";

    // A rise is immediate.
    tick (meter, processor, -3.0f, -3.0f);
    // The fall limit works in one direction: from the quiet level the meter reaches -3 dB within a
    // single tick.
    EXPECT_EQ (meter.getShownLevel (0), -3.0f);
}

TEST (LEDBar, AStalledCounterDarkensAfterSixTicks)
{
    MorlithAudioProcessor processor;
    LEDBar meter (processor);
    settle (meter, processor, 0.0f, 0.0f);
    // The readings are stored again without moving the counter, so the loud values stay in place
    // while no new block is announced.
    processor.outputLevelDb[0].store (0.0f);
    processor.outputLevelDb[1].store (0.0f);

    // The audio thread stops: the readings stay loud, the counter stands.
    for (int stalled = 1; stalled <= 5; ++stalled)
    {
        // timerCallback is called directly because the tick helper would advance the counter and
        // end the stall.
        meter.timerCallback();
        EXPECT_EQ (meter.getStallTicks(), stalled);
        EXPECT_EQ (meter.getShownLevel (0), 0.0f) << stalled;
        EXPECT_EQ (meter.getShownLevel (1), 0.0f) << stalled;
    }
    meter.timerCallback();
    EXPECT_EQ (meter.getStallTicks(), 6);
    // For five ticks the old reading is held. On the sixth it is replaced by silence, but the
    // level still falls at the normal rate, so it stands at -1.3125 dB and not at the floor.
    EXPECT_FLOAT_EQ (meter.getShownLevel (0), -1.3125f);
    EXPECT_FLOAT_EQ (meter.getShownLevel (1), -1.3125f);

    // Starts at 6 so that the ticks already spent stalled are part of the printed total.
    int ticks = 6;
    while (! allDark (meter) && ticks < 1000)
    {
        meter.timerCallback();
        ++ticks;
    }
    EXPECT_TRUE (allDark (meter));
    std::cout << "[ meter ] stalled at 0 dB: dark after " << ticks << " ticks (" << ticks * 16 << " ms)\n";
    RecordProperty ("stalledTicksUntilDark", ticks);

    // A long stall does not count on for ever; the next block lights it again.
    for (int i = 0; i < 100; ++i)
        meter.timerCallback();
    // The count stays at the threshold of 6, which is enough to remember the stall and cannot
    // overflow however long it lasts.
    EXPECT_EQ (meter.getStallTicks(), 6);
    // One new block is enough to recover: the stall count returns to 0 and the level rises to 0 dB
    // at once.
    tick (meter, processor, 0.0f, 0.0f);
    EXPECT_EQ (meter.getStallTicks(), 0);
    EXPECT_EQ (meter.getShownLevel (0), 0.0f);
}

TEST (LEDBar, BadReadingsCountAsSilence)
{
    MorlithAudioProcessor processor;
    LEDBar meter (processor);
    // NaN compares false with everything and positive infinity would win any maximum, so either
    // could stick in the shown level if it were taken over.
    const float bad[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity() };
    for (const auto value : bad)
    {
        SCOPED_TRACE (value);
        settle (meter, processor, -3.0f, -3.0f);
        tick (meter, processor, value, -3.0f);
        // A bad reading leads to one ordinary fall step, from -3 to -4.3125 dB, and the other
        // channel is not disturbed by it.
        EXPECT_FLOAT_EQ (meter.getShownLevel (0), -3.0f - 1.3125f);
        EXPECT_EQ (meter.getShownLevel (1), -3.0f);
        // With both channels bad for 200 ticks, the 97 dB down to the floor are covered in 74 of
        // them, and the rest let the LEDs go out.
        settle (meter, processor, value, value);
        EXPECT_EQ (meter.getShownLevel (0), -100.0f);
        EXPECT_EQ (meter.getShownLevel (1), -100.0f);
        EXPECT_TRUE (allDark (meter));
    }
}

TEST (LEDBar, ACounterWrappingPastTwoToTheThirtyTwoKeepsCounting)
{
    MorlithAudioProcessor processor;
    // Six steps below the wrap: the sixth increment gives 0. A meter asking for a larger count
    // than before would see a stall there, so a changed count has to be enough.
    processor.meterBlockCounter.store (0xfffffffau);
    LEDBar meter (processor);
    processor.outputLevelDb[0].store (-10.0f);
    processor.outputLevelDb[1].store (-10.0f);
    for (int i = 0; i < 40; ++i) // through 0xffffffff, 0, 1, ...
    {
        processor.meterBlockCounter.fetch_add (1);
        meter.timerCallback();
        ASSERT_EQ (meter.getStallTicks(), 0) << i;
        ASSERT_EQ (meter.getShownLevel (0), -10.0f);
    }
    // The 40 increments end at 34, which shows that the counter really wrapped during the loop.
    EXPECT_LT (processor.getMeterBlockCounter(), 40u);
    // The level stayed at -10 dB through the wrap, so LED 5 had time to ease fully in.
    EXPECT_EQ (meter.getBrightness (0, 5), 1.0f);
}

TEST (LEDBar, AMonoProcessorLightsTheRightColumnLikeTheLeft)
{
    MorlithAudioProcessor processor;
    // The layout is changed before the meter is built, and the assertion on the channel count
    // makes sure that the mono case is really being tested.
    ASSERT_TRUE (processor.setBusesLayout (layoutOf (juce::AudioChannelSet::mono())));
    ASSERT_EQ (processor.getTotalNumOutputChannels(), 1);
    LEDBar meter (processor);

    // Channel 1's reading is stale (left from a stereo past); only 0 counts.
    for (const auto level : { -45.0f, -20.0f, -1.0f, -100.0f })
    {
        SCOPED_TRACE (level);
        for (int i = 0; i < 12; ++i)
        {
            // The right reading of -3 dB is louder than most levels tried here and would show if
            // it were used. Comparing after each of the 12 ticks covers the easing as well as the
            // resting state.
            tick (meter, processor, level, -3.0f);
            for (int k = 0; k < LEDBar::numLeds; ++k)
                ASSERT_EQ (meter.getBrightness (1, k), meter.getBrightness (0, k)) << k;
        }
    }

    // Stereo: the columns part.
    MorlithAudioProcessor stereo;
    LEDBar stereoMeter (stereo);
    // -45 dB reaches partway into LED 1, while -3 dB fills LED 7 and leaves LED 8 dark.
    settle (stereoMeter, stereo, -45.0f, -3.0f);
    EXPECT_EQ (topLit (stereoMeter, 0), 1);
    EXPECT_EQ (topLit (stereoMeter, 1), 7);
}

TEST (LEDBar, FollowsARealProcessorsPeaks)
{
    for (const auto amplitude : { 0.5f, 0.05f })
    {
        SCOPED_TRACE (amplitude);
        MorlithAudioProcessor processor;
        const int blockSize = 256;
        processor.setRateAndBufferSizeDetails (48000.0, blockSize);
        processor.prepareToPlay (48000.0, blockSize);
        LEDBar meter (processor);
        meter.setSize (48, 272);

        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        double phase = 0.0;
        float outputPeakDb = -100.0f;
        for (int block = 0; block < 120; ++block)
        {
            // The phase runs on from block to block, so no jump at a boundary adds a peak. A 220
            // Hz cycle is about 218 samples at 48 kHz, so a block of 256 holds a whole one and the
            // peaks stay steady.
            for (int i = 0; i < blockSize; ++i, phase += 2.0 * juce::MathConstants<double>::pi * 220.0 / 48000.0)
                for (int c = 0; c < 2; ++c)
                    buffer.setSample (c, i, amplitude * (float) std::sin (phase));
            processor.processBlock (buffer, midi);
            // processBlock works in place, so the buffer now holds the output, and its peak is
            // measured independently of the processor's own reading.
            outputPeakDb = juce::Decibels::gainToDecibels (buffer.getMagnitude (0, 0, blockSize), -100.0f);
            // The processor has to publish its levels and advance the counter itself here; if it
            // did not, the meter would run into its stall rule.
            meter.timerCallback();
        }

        const auto published = processor.getOutputLevelDb (0);
        EXPECT_NEAR (published, outputPeakDb, 0.01f);
        EXPECT_GT (published, -60.0f) << "the chain passes the sine";
        EXPECT_NEAR (meter.getShownLevel (0), published, 0.5f);
        for (int k = 0; k < LEDBar::numLeds; ++k)
        {
            SCOPED_TRACE (k);
            // LEDs too close to the level to call are skipped. At -5 dB, LED 6 (-7 dB) must be
            // full and LED 8, whose ramp starts at -3 dB, must be dark, while LED 7 is not
            // checked.
            if (LEDBar::thresholds[(size_t) k] <= published - 0.5f)
            {
                EXPECT_EQ (meter.getBrightness (0, k), 1.0f);
            }
            else if (k == 0 || LEDBar::thresholds[(size_t) k - 1] >= published + 0.5f)
            {
                EXPECT_EQ (meter.getBrightness (0, k), 0.0f);
            }
        }
        std::cout << "[ meter ] sine " << amplitude << ": output peak " << published << " dB, top lit LED "
                  << topLit (meter, 0) << "\n";
        processor.releaseResources();
    }
}

namespace
{
/** The meter over the window's dark surface, as in the window; written as
    a PNG when named. */
juce::Image meterSnapshot (LEDBar& meter, const juce::String& name = {})
{
    juce::Image image (juce::Image::ARGB, meter.getWidth(), meter.getHeight(), true);
    {
        juce::Graphics g (image);
        // The surface colour goes down first because the space around the LEDs is left unpainted
        // by the meter and would otherwise stay transparent.
        g.fillAll (darkSurfaceColour);
        meter.paintEntireComponent (g, true);
    }
    if (name.isNotEmpty())
        guitest::writePng (image, name);
    return image;
}

::testing::AssertionResult near (juce::Colour actual, juce::Colour expected, int tolerance)
{
    // The largest difference of the four channels decides, so a deviation in one of them cannot be
    // averaged away.
    const auto d = juce::jmax (std::abs (actual.getRed() - expected.getRed()), std::abs (actual.getGreen() - expected.getGreen()),
                               std::abs (actual.getBlue() - expected.getBlue()), std::abs (actual.getAlpha() - expected.getAlpha()));
    if (d <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual.toDisplayString (true) << " is not " << expected.toDisplayString (true);
}
} // namespace

TEST (LEDBar, LitColoursInASnapshot)
{
    MorlithAudioProcessor processor;
    LEDBar meter (processor);
    meter.setSize (48, 272);
    settle (meter, processor, -5.0f, -100.0f);

    const auto image = meterSnapshot (meter, "minus-5-left-only");
    const auto centre = [&] (int channel, int k) { return meter.getLedBounds (channel, k).getCentre().toInt(); };
    // Reads from the first image, which the lambda captured; the louder snapshot below needs its
    // own pixel lookup.
    const auto at = [&] (int channel, int k) { const auto p = centre (channel, k); return image.getPixelAt (p.x, p.y); };
    // An unlit LED is a translucent grey over the surface, so the expected pixel is the blend of
    // the two.
    const auto unlit = darkSurfaceColour.overlaidWith (juce::Colour (0xe64c4c4c));

    for (int k = 0; k < 5; ++k)
        EXPECT_TRUE (near (at (0, k), lightTextColour, 1)) << k;
    EXPECT_TRUE (near (at (0, 5), accentPurpleColour, 1));
    EXPECT_TRUE (near (at (0, 6), accentPurpleColour, 1));
    // LED 7 partly: -5 dB is halfway from -7 to -3.
    EXPECT_TRUE (near (at (0, 7), unlit.overlaidWith (accentPurpleColour.withAlpha ((juce::uint8) 121)), 2));
    EXPECT_TRUE (near (at (0, 8), unlit, 1));
    for (int k = 0; k < LEDBar::numLeds; ++k)
        EXPECT_TRUE (near (at (1, k), unlit, 1)) << k;
    // Between the LEDs and around them, the background.
    EXPECT_EQ (image.getPixelAt (2, 136), darkSurfaceColour);
    EXPECT_EQ (image.getPixelAt (24, 20), darkSurfaceColour);
    const auto corner = meter.getLedBounds (0, 0);
    // The bottom left pixel of the LED's bounding square lies outside the circle, so it must keep
    // the background.
    EXPECT_EQ (image.getPixelAt ((int) corner.getX(), (int) corner.getBottom() - 1), darkSurfaceColour)
        << "the LEDs are round";

    settle (meter, processor, 0.0f, 0.0f);
    const auto loud = meterSnapshot (meter, "0-db");
    // The size has not changed, so the LED centres still hold for the second image. The top LED
    // has a red of its own, checked here on the right column.
    const auto topCentre = centre (1, 8);
    EXPECT_TRUE (near (loud.getPixelAt (topCentre.x, topCentre.y), juce::Colour (0xffbe1e2d), 1));
}

TEST (LEDBar, Gallery)
{
    MorlithAudioProcessor processor;
    LEDBar meter (processor);
    // Left to right: -100, -45, -30, -12, -5, -1 and 0 dB on the left
    // column, 6 dB less on the right one.
    const float levels[] = { -100.0f, -45.0f, -30.0f, -12.0f, -5.0f, -1.0f, 0.0f };
    const int n = (int) std::size (levels);

    for (const auto height : { 272, 136 })
    {
        meter.setSize (48, height);
        juce::Image strip (juce::Image::ARGB, 48 * n, height, true);
        juce::Graphics g (strip);
        for (int i = 0; i < n; ++i)
        {
            // There is no reset between the levels; 200 ticks are enough to settle from the
            // previous one.
            settle (meter, processor, levels[i], levels[i] - 6.0f);
            // Without a name the snapshot is not written, so just the finished strip becomes a
            // file.
            g.drawImageAt (meterSnapshot (meter), 48 * i, 0);
        }
        guitest::writePng (strip, "strip-h" + juce::String (height));
    }
}
