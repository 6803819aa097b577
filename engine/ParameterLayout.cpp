/*
 * Builds the host's parameter tree and the functions that turn its values into text and back.
 * Attribute sets created in createParameterLayout pair a formatter with a parser, and parameters
 * of the same kind share a set. Typed numbers are trimmed, lose one unit suffix, are checked and
 * converted to a finite float; the percent parsers then scale or clamp that result. The two
 * frequency parameters get a custom range built from a pair of mapping functions that must remain
 * inverses of each other.
 */
#include "ParameterLayout.h"
#include "ParameterIds.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
// Compares against float's largest value because a finite double such as 1e39 does not fit in a
// float.
bool isFiniteFloat (double value) noexcept
{
    return std::isfinite (value) && std::abs (value) <= static_cast<double> (std::numeric_limits<float>::max());
}

/** The number as a float when it is finite as a float, else 0. */
float finiteOrZero (double value) noexcept
{
    return isFiniteFloat (value) ? static_cast<float> (value) : 0.0f;
}

juce::String withTwoDecimals (float value)
{
    return juce::String (static_cast<double> (value), 2);
}

/** Removes the first unit suffix that matches; returns whether it was "khz". */
bool stripUnitSuffix (juce::String& text)
{
    if (text.endsWithChar ('%'))
    {
        text = text.dropLastCharacters (1).trim();
        return false;
    }

    // The first match wins, so longer units must precede their own endings. With "hz" ahead of
    // "khz", "2khz" would leave "2k"; with "s" ahead of "ms", "5ms" would leave "5m".
    static constexpr const char* suffixes[] { "db", "ms", "khz", "hz", "sec", "s", "x" };

    for (auto* suffix : suffixes)
    {
        if (text.endsWithIgnoreCase (suffix))
        {
            const auto length = static_cast<int> (std::strlen (suffix));
            text = text.dropLastCharacters (length).trim();
            return std::strcmp (suffix, "khz") == 0;
        }
    }

    return false;
}

/** Digits, one leading sign and at most one point; at least one digit. */
bool isPlainNumber (const juce::String& text)
{
    if (text.isEmpty())
        return false;

    bool sawDigit = false, sawPoint = false;
    int index = 0;

    // The index advances in the loop header, so the continue for a sign still counts it and a
    // second sign is refused. ".5" and "5." pass; "1e3", "1,5" and a lone "-" do not.
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++index)
    {
        const auto c = p.getAndAdvance();

        if (c >= '0' && c <= '9')
            sawDigit = true;
        else if ((c == '+' || c == '-') && index == 0)
            continue;
        else if (c == '.' && ! sawPoint)
            sawPoint = true;
        else
            return false;
    }

    return sawDigit;
}
} // namespace

// Needs start < centre < end and a centre above 0; otherwise a divisor becomes 0 or a logarithm
// has no valid argument.
float centredFrequencyTo0to1 (float start, float end, float centre, float value)
{
    // NaN counts as below the range.
    const auto v = ! (value > start) ? start : juce::jmin (value, end);

    // Linear half. For 10 to 240 with centre 50, a value of 30 gives 20 * 0.5 / 40 = 0.25, and 50
    // itself gives 0.5.
    if (v <= centre)
        return (v - start) * 0.5f / (centre - start);

    // Logarithmic half, which also starts at 0.5. For centre 2000 and end 20000, about 6325 lies
    // half a decade up and gives 0.75.
    return std::log (v / centre) / std::log (end / centre) * 0.5f + 0.5f;
}

// Inverse of centredFrequencyTo0to1; a change to either curve has to be made in both, or stored
// positions and displayed frequencies drift apart.
float centredFrequencyFrom0to1 (float start, float end, float centre, float proportion)
{
    // NaN fails the comparison and becomes 0, which maps to start.
    const auto p = ! (proportion > 0.0f) ? 0.0f : juce::jmin (proportion, 1.0f);

    if (p <= 0.5f)
        return (centre - start) * p * 2.0f + start;

    // With centre 2000 and end 20000, p = 0.75 gives the square root of 10 times 2000, about 6325.
    return std::pow (end / centre, (p - 0.5f) * 2.0f) * centre;
}

// The range passes only its start and end to the mapping functions, so the centre travels in the
// captures. The null third function means there is no custom snapping.
juce::NormalisableRange<float> makeCentredFrequencyRange (float start, float end, float centre)
{
    return { start, end,
             [centre] (float s, float e, float p) { return centredFrequencyFrom0to1 (s, e, centre, p); },
             [centre] (float s, float e, float v) { return centredFrequencyTo0to1 (s, e, centre, v); },
             nullptr };
}

std::unique_ptr<juce::AudioParameterChoice> makeLimiterModeParameter (const juce::StringArray& choices, int defaultIndex)
{
    return std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { ParamIDs::clipMode, 0 },
                                                         "Limiter Mode", choices, defaultIndex);
}

// Like the other formatters here, ignores the maximum length it is passed, so the text can be
// longer than requested.
juce::String formatDecibels (float value, int)
{
    auto text = withTwoDecimals (value);

    // A small negative value such as -0.004 rounds to "-0.00"; the sign is dropped so it reads as
    // zero.
    if (text == "-0.00")
        text = "0.00";

    return text + " dB";
}

juce::String formatMilliseconds (float value, int)
{
    return withTwoDecimals (value) + " ms";
}

juce::String formatPercent (float value, int)
{
    // A NaN reads as the bottom of the range rather than an undefined integer.
    const auto clamped = ! (value > 0.0f) ? 0.0f : juce::jmin (value, 100.0f);
    // Whole percents only, so text is coarser than the value: 33.4 shows as "33%" and is read back
    // as 33.
    return juce::String (juce::roundToInt (clamped)) + "%";
}

// For parameters stored as 0 to 1: 0.756 shows as "76%". parseUnitFromPercent is its counterpart.
juce::String formatUnitAsPercent (float value, int)
{
    const auto clamped = ! (value > 0.0f) ? 0.0f : juce::jmin (value, 1.0f);
    return juce::String (juce::roundToInt (clamped * 100.0f)) + "%";
}

juce::String formatHertz (float value, int)
{
    // Rounding needs a value that fits in an int, whose limit is a little above 2.1e9; NaN,
    // infinities and larger numbers are printed as floats instead.
    if (! std::isfinite (value) || std::abs (value) > 2.0e9f)
        return juce::String (value) + " Hz";

    return juce::String (juce::roundToInt (value)) + " Hz";
}

juce::String formatOnOff (bool value, int)
{
    return value ? "On" : "Off";
}

float parseValueWithUnit (const juce::String& input)
{
    auto text = input.trim();
    const bool kiloHertz = stripUnitSuffix (text);

    // "1.5 kHz" has become "1.5" by now and returns 1500. The other suffixes are dropped without
    // scaling.
    if (kiloHertz)
        return finiteOrZero (text.getDoubleValue() * 1000.0);

    if (! isPlainNumber (text))
        return 0.0f;

    return finiteOrZero (text.getDoubleValue());
}

float parsePercent (const juce::String& text)
{
    return juce::jlimit (0.0f, 100.0f, parseValueWithUnit (text));
}

// Always divides by 100, with or without a percent sign: "45" and "45%" both give 0.45, while
// "0.45" gives 0.0045.
float parseUnitFromPercent (const juce::String& text)
{
    return juce::jlimit (0.0f, 1.0f, parseValueWithUnit (text) / 100.0f);
}

// Only these three words count as on, in any letter case and with outer spaces ignored; other text
// is off.
bool parseOnOff (const juce::String& text)
{
    const auto trimmed = text.trim();
    return trimmed.equalsIgnoreCase ("on") || trimmed.equalsIgnoreCase ("true") || trimmed == "1";
}

// Searches for fragments instead of whole words, so "Flipped" and "180 deg" switch it on, while
// "Off" contains none of them.
bool parsePhaseFlip (const juce::String& text)
{
    return text.containsIgnoreCase ("on") || text.containsIgnoreCase ("flip") || text.contains ("180");
}

// The parameters are created in the order of ParamIDs::layoutOrder. Adding or moving one means
// updating that array, LayoutIndex and the counts as well.
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    using Float = juce::AudioParameterFloat;
    using Bool  = juce::AudioParameterBool;
    using Range = juce::NormalisableRange<float>;
    using juce::ParameterID;

    // Parameters that share a text kind share one attribute set.
    const auto decibels = juce::AudioParameterFloatAttributes().withLabel ("dB")
                              .withStringFromValueFunction (formatDecibels)
                              .withValueFromStringFunction (parseValueWithUnit);
    const auto milliseconds = juce::AudioParameterFloatAttributes().withLabel ("ms")
                                  .withStringFromValueFunction (formatMilliseconds)
                                  .withValueFromStringFunction (parseValueWithUnit);
    const auto percent = juce::AudioParameterFloatAttributes().withLabel ("%")
                             .withStringFromValueFunction (formatPercent)
                             .withValueFromStringFunction (parsePercent);
    const auto unitAsPercent = juce::AudioParameterFloatAttributes().withLabel ("%")
                                   .withStringFromValueFunction (formatUnitAsPercent)
                                   .withValueFromStringFunction (parseUnitFromPercent);
    const auto hertz = juce::AudioParameterFloatAttributes().withLabel ("Hz")
                           .withStringFromValueFunction (formatHertz)
                           .withValueFromStringFunction (parseValueWithUnit);
    const auto onOff = juce::AudioParameterBoolAttributes()
                           .withStringFromValueFunction (formatOnOff)
                           .withValueFromStringFunction (parseOnOff);
    // Shows the same On/Off text as the other switches but accepts the wider wording of
    // parsePhaseFlip.
    const auto phaseFlip = juce::AudioParameterBoolAttributes()
                               .withStringFromValueFunction (formatOnOff)
                               .withValueFromStringFunction (parsePhaseFlip);

    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    // In these ranges the third number is the step, 0 for continuous, and the fourth the skew, 1
    // for linear.
    layout.add (std::make_unique<juce::AudioProcessorParameterGroup> ("general", "General", "/",
        std::make_unique<Bool>  (ParameterID { ParamIDs::bypassOn, 0 },   "Bypass",   false, onOff),
        std::make_unique<Float> (ParameterID { ParamIDs::inputGain, 0 },  "Input",    Range (-24.0f, 24.0f, 0.0f, 1.0f), 0.0f, decibels),
        std::make_unique<Float> (ParameterID { ParamIDs::outputGain, 0 }, "Output",   Range (-36.0f, 36.0f, 0.0f, 1.0f), 0.0f, decibels),
        std::make_unique<Float> (ParameterID { ParamIDs::headroom, 0 },   "Headroom", Range (0.0f, 1.0f, 0.0f, 1.0f), 0.5f, unitAsPercent)));

    // The delay moves in steps of 0.01 ms, matching the two decimals that formatMilliseconds
    // prints.
    layout.add (std::make_unique<juce::AudioProcessorParameterGroup> ("advanced", "Advanced", "/",
        std::make_unique<Bool>  (ParameterID { ParamIDs::trafoOn, 0 },         "Trafo",      true, onOff),
        std::make_unique<Bool>  (ParameterID { ParamIDs::wetPolarity, 0 },     "Phase Flip", false, phaseFlip),
        std::make_unique<Float> (ParameterID { ParamIDs::msDelayForPhase, 0 }, "Delay (ms)", Range (0.0f, 6.0f, 0.01f, 1.0f), 0.0f, milliseconds),
        std::make_unique<Float> (ParameterID { ParamIDs::globalMix, 0 },       "Global Mix", Range (0.0f, 100.0f, 0.0f, 1.0f), 100.0f, percent),
        makeLimiterModeParameter ({ "OFF", "SAFE", "AGGRO" }, 0)));

    // Both frequency defaults equal their range's centre, so those controls start at the 0.5
    // position.
    layout.add (std::make_unique<juce::AudioProcessorParameterGroup> ("character", "Character", "/",
        std::make_unique<Float> (ParameterID { ParamIDs::bassFrequency, 0 },       "LOW Frequency", makeCentredFrequencyRange (10.0f, 240.0f, 50.0f), 50.0f, hertz),
        std::make_unique<Float> (ParameterID { ParamIDs::bassAmplitude, 0 },       "LOW Reso",      Range (0.0f, 100.0f, 0.0f, 1.0f), 0.0f, percent),
        std::make_unique<Float> (ParameterID { ParamIDs::bassDrive, 0 },           "LOW Drive",     Range (0.0f, 100.0f, 0.0f, 1.0f), 0.0f, percent),
        std::make_unique<Float> (ParameterID { ParamIDs::bassDriveAmount, 0 },     "LOW Mix",       Range (0.0f, 1.0f, 0.0f, 1.0f), 1.0f, unitAsPercent),
        std::make_unique<Float> (ParameterID { ParamIDs::kem, 0 },                 "LOW Grit",      Range (0.0f, 100.0f, 0.0f, 1.0f), 0.0f, percent),
        std::make_unique<Float> (ParameterID { ParamIDs::mainDriveFrequency, 0 },  "HI Frequency",  makeCentredFrequencyRange (20.0f, 20000.0f, 2000.0f), 2000.0f, hertz),
        std::make_unique<Float> (ParameterID { ParamIDs::mainDriveQ, 0 },          "HI Width",      Range (0.0f, 100.0f, 0.0f, 1.0f), 50.0f, percent),
        std::make_unique<Float> (ParameterID { ParamIDs::mainDriveSaturation, 0 }, "HI Drive",      Range (0.0f, 100.0f, 0.0f, 1.0f), 0.0f, percent),
        std::make_unique<Float> (ParameterID { ParamIDs::mainDriveAmount, 0 },     "HI Mix",        Range (0.0f, 1.0f, 0.0f, 1.0f), 1.0f, unitAsPercent)));

    return layout;
}
