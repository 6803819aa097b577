/*
 * Checks the plugin's parameters from the host's side: their order, groups, types, ranges and
 * defaults, and the text shown and typed for their values. One table holds the expected
 * attributes, and both the flat parameter list and the group tree are compared with it, so the two
 * views have to agree. The fixture owns a processor and turns real values into text, and text into
 * real values, through the normalised 0 to 1 form a host uses. Free functions for mapping,
 * formatting and parsing are also called directly, with inputs that lie outside a parameter's
 * range.
 */
#include "engine/ParameterLayout.h"
#include "engine/PluginProcessor.h"

#include <gtest/gtest.h>

namespace
{
// One row per parameter. The tests index the rows by host position, so a row's place in the table
// is itself an expectation.
struct ExpectedParameter
{
    const char* id;
    const char* name;
    // The group's ID in lower case, not its displayed name, which starts with a capital.
    const char* group;
    // Real units, not normalised ones: bassFrequency runs from 10 to 240 and starts at 50. A
    // choice uses its index, so clipMode ends at 2 for its three entries.
    float start, end, defaultValue;
    const char* label;
};

// What a host sees, in the order it sees it.
const ExpectedParameter expectedLayout[] {
    { "bypassOn",            "Bypass",        "general",   0.0f,  1.0f,     0.0f,    "" },
    { "inputGain",           "Input",         "general",   -24.0f, 24.0f,   0.0f,    "dB" },
    { "outputGain",          "Output",        "general",   -36.0f, 36.0f,   0.0f,    "dB" },
    { "headroom",            "Headroom",      "general",   0.0f,  1.0f,     0.5f,    "%" },
    { "trafoOn",             "Trafo",         "advanced",  0.0f,  1.0f,     1.0f,    "" },
    { "wetPolarity",         "Phase Flip",    "advanced",  0.0f,  1.0f,     0.0f,    "" },
    { "msDelayForPhase",     "Delay (ms)",    "advanced",  0.0f,  6.0f,     0.0f,    "ms" },
    { "globalMix",           "Global Mix",    "advanced",  0.0f,  100.0f,   100.0f,  "%" },
    { "clipMode",            "Limiter Mode",  "advanced",  0.0f,  2.0f,     0.0f,    "" },
    { "bassFrequency",       "LOW Frequency", "character", 10.0f, 240.0f,   50.0f,   "Hz" },
    { "bassAmplitude",       "LOW Reso",      "character", 0.0f,  100.0f,   0.0f,    "%" },
    { "bassDrive",           "LOW Drive",     "character", 0.0f,  100.0f,   0.0f,    "%" },
    { "bassDriveAmount",     "LOW Mix",       "character", 0.0f,  1.0f,     1.0f,    "%" },
    { "kem",                 "LOW Grit",      "character", 0.0f,  100.0f,   0.0f,    "%" },
    { "mainDriveFrequency",  "HI Frequency",  "character", 20.0f, 20000.0f, 2000.0f, "Hz" },
    { "mainDriveQ",          "HI Width",      "character", 0.0f,  100.0f,   50.0f,   "%" },
    { "mainDriveSaturation", "HI Drive",      "character", 0.0f,  100.0f,   0.0f,    "%" },
    { "mainDriveAmount",     "HI Mix",        "character", 0.0f,  1.0f,     1.0f,    "%" },
};

// GoogleTest builds a new fixture object for each test, so a parameter changed in one test cannot
// leak into the next.
class ParameterLayoutTest : public ::testing::Test
{
protected:
    MorlithAudioProcessor processor;

    juce::RangedAudioParameter& parameter (const char* id)
    {
        auto* p = processor.parameters.getParameter (id);
        EXPECT_NE (p, nullptr) << id;
        return *p;
    }

    // Takes the route of a host asking for display text: the real value is normalised first, then
    // passed to getText with 100 as the maximum length. The parameter's range therefore acts
    // before the formatter does, and 1.234 ms is already 1.23 when it is written out.
    juce::String textFor (const char* id, float realValue)
    {
        auto& p = parameter (id);
        return p.getText (p.convertTo0to1 (realValue), 100);
    }

    // The way back: getValueForText yields a normalised value, which is converted to real units.
    // Text beyond the range ends up at its limit, so "99 dB" for inputGain gives 24.
    float realFromText (const char* id, const juce::String& text)
    {
        auto& p = parameter (id);
        return p.convertFrom0to1 (p.getValueForText (text));
    }
};
} // namespace

TEST_F (ParameterLayoutTest, HostSeesEighteenParametersInLayoutOrderWithTheirAttributes)
{
    const auto& params = processor.getParameters();
    // Has to stop the test on a mismatch, because the loop uses the host's index to read the table
    // of 18 rows.
    ASSERT_EQ (params.size(), 18);

    for (int i = 0; i < params.size(); ++i)
    {
        const auto& expected = expectedLayout[i];
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
        ASSERT_NE (ranged, nullptr);
        // Adds the ID to the failures below, which would otherwise look alike for all 18 rounds.
        SCOPED_TRACE (expected.id);

        EXPECT_EQ (ranged->getParameterID(), expected.id);
        EXPECT_EQ (ranged->getName (100), expected.name);
        EXPECT_EQ (ranged->getLabel(), expected.label);
        // Pinned along with the flags below because hosts can see or depend on these attributes,
        // not just on the ID and the range.
        EXPECT_EQ (ranged->getVersionHint(), 0);
        EXPECT_TRUE (ranged->isAutomatable());
        EXPECT_FALSE (ranged->isMetaParameter());
        EXPECT_FALSE (ranged->isOrientationInverted());
        EXPECT_EQ (ranged->getCategory(), juce::AudioProcessorParameter::genericParameter);
        EXPECT_FLOAT_EQ (ranged->getNormalisableRange().start, expected.start);
        EXPECT_FLOAT_EQ (ranged->getNormalisableRange().end, expected.end);
        // The default is held normalised, so it is converted back before comparing: 2000 Hz for
        // mainDriveFrequency sits at 0.5. The tolerance allows for float rounding on the way.
        EXPECT_NEAR (ranged->convertFrom0to1 (ranged->getDefaultValue()), expected.defaultValue, 1.0e-3f);
        EXPECT_NEAR (ranged->convertFrom0to1 (ranged->getValue()), expected.defaultValue, 1.0e-3f)
            << "a new processor without a Default preset runs at the layout defaults";
    }
}

TEST_F (ParameterLayoutTest, GroupsComeInOrderWithTheirParameters)
{
    // False means direct subgroups only, without descending into nested ones.
    const auto groups = processor.getParameterTree().getSubgroups (false);
    ASSERT_EQ (groups.size(), 3);

    const char* ids[] { "general", "advanced", "character" };
    const char* names[] { "General", "Advanced", "Character" };
    // Runs on across the groups instead of restarting: 4 general, 5 advanced and 9 character
    // parameters continue the same table, so "trafoOn", the first advanced one, is row 4.
    int index = 0;

    for (int g = 0; g < 3; ++g)
    {
        EXPECT_EQ (groups[g]->getID(), ids[g]);
        EXPECT_EQ (groups[g]->getName(), names[g]);
        EXPECT_EQ (groups[g]->getSeparator(), "/");

        for (auto* p : groups[g]->getParameters (false))
        {
            auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (p);
            ASSERT_NE (withId, nullptr);
            EXPECT_EQ (withId->getParameterID(), expectedLayout[index].id);
            EXPECT_STREQ (expectedLayout[index].group, ids[g]);
            ++index;
        }
    }

    // Catches a group that ends early: the checks inside the loop would all pass for the
    // parameters that are there.
    EXPECT_EQ (index, 18);
}

TEST_F (ParameterLayoutTest, TypesAndIntervalsMatchTheControls)
{
    // The address is cast, not the reference, because a failed pointer cast gives null while a
    // failed reference cast throws.
    EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (&parameter ("bypassOn")), nullptr);
    EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (&parameter ("trafoOn")), nullptr);
    EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (&parameter ("wetPolarity")), nullptr);

    auto* choice = dynamic_cast<juce::AudioParameterChoice*> (&parameter ("clipMode"));
    ASSERT_NE (choice, nullptr);
    // Order matters as much as wording, since the position is the parameter's value: "AGGRO" is 2.
    EXPECT_EQ (choice->choices, juce::StringArray ({ "OFF", "SAFE", "AGGRO" }));

    EXPECT_FLOAT_EQ (parameter ("msDelayForPhase").getNormalisableRange().interval, 0.01f);
    // An interval of 0.01 snaps the value during conversion, so 1.234 comes back as 1.23.
    EXPECT_FLOAT_EQ (parameter ("msDelayForPhase").convertFrom0to1 (parameter ("msDelayForPhase").convertTo0to1 (1.234f)), 1.23f);
    // Interval 0 means no snapping, and skew 1 a straight line, which puts 0 dB at 0.5 in the
    // range from -24 to 24.
    EXPECT_FLOAT_EQ (parameter ("inputGain").getNormalisableRange().interval, 0.0f);
    EXPECT_FLOAT_EQ (parameter ("inputGain").getNormalisableRange().skew, 1.0f);
}

//==============================================================================
struct FrequencyCase
{
    const char* id;
    // Position of the control from 0 to 1. It is paired with the frequency expected there, and the
    // tolerance applies to the frequency only.
    float proportion;
    float hertz;
    float tolerance;
    friend std::ostream& operator<< (std::ostream& os, const FrequencyCase& c) { return os << c.id << "@" << c.proportion; }
};

class CentredFrequencyMapping : public ParameterLayoutTest,
                                public ::testing::WithParamInterface<FrequencyCase>
{
};

TEST_P (CentredFrequencyMapping, MapsBothWays)
{
    const auto& c = GetParam();
    auto& p = parameter (c.id);
    // Both directions are checked from the same row, so the two conversions must be inverses of
    // each other and not merely plausible one by one.
    EXPECT_NEAR (p.convertFrom0to1 (c.proportion), c.hertz, c.tolerance);
    EXPECT_NEAR (p.convertTo0to1 (c.hertz), c.proportion, 1.0e-4f);
}

// The centre frequency sits at 0.5, and the two halves follow different curves. Below it the
// mapping is linear: for bassFrequency, 0.25 is halfway from 10 to 50, which is 30. Above it the
// mapping is geometric: 0.75 is the square root of 50 * 240, about 109.54, and for
// mainDriveFrequency the square root of 2000 * 20000, about 6324.56. Tolerances grow with the
// frequency because float steps do.
INSTANTIATE_TEST_SUITE_P (Table, CentredFrequencyMapping, ::testing::Values (
    FrequencyCase { "bassFrequency", 0.0f, 10.0f, 1.0e-4f },
    FrequencyCase { "bassFrequency", 0.25f, 30.0f, 1.0e-4f },
    FrequencyCase { "bassFrequency", 0.5f, 50.0f, 1.0e-4f },
    FrequencyCase { "bassFrequency", 0.75f, 109.5445f, 1.0e-2f },
    FrequencyCase { "bassFrequency", 1.0f, 240.0f, 1.0e-3f },
    FrequencyCase { "mainDriveFrequency", 0.0f, 20.0f, 1.0e-3f },
    FrequencyCase { "mainDriveFrequency", 0.25f, 1010.0f, 1.0e-2f },
    FrequencyCase { "mainDriveFrequency", 0.5f, 2000.0f, 1.0e-2f },
    FrequencyCase { "mainDriveFrequency", 0.75f, 6324.555f, 0.5f },
    FrequencyCase { "mainDriveFrequency", 1.0f, 20000.0f, 0.5f }));

// Arguments are start, end, centre and then the input. Inputs past either end give that end.
TEST (CentredFrequencyRange, ClampsOutOfRangeAndNonFiniteInputs)
{
    EXPECT_FLOAT_EQ (centredFrequencyFrom0to1 (10.0f, 240.0f, 50.0f, -1.0f), 10.0f);
    // NaN compares false with every number, so an ordinary pair of limit checks lets it through.
    // Here it has to land at the bottom of the range, in both directions.
    EXPECT_FLOAT_EQ (centredFrequencyFrom0to1 (10.0f, 240.0f, 50.0f, std::nanf ("")), 10.0f);
    EXPECT_NEAR (centredFrequencyFrom0to1 (10.0f, 240.0f, 50.0f, 7.0f), 240.0f, 1.0e-3f);
    EXPECT_FLOAT_EQ (centredFrequencyTo0to1 (10.0f, 240.0f, 50.0f, 1.0f), 0.0f);
    EXPECT_FLOAT_EQ (centredFrequencyTo0to1 (10.0f, 240.0f, 50.0f, 1.0e9f), 1.0f);
    EXPECT_FLOAT_EQ (centredFrequencyTo0to1 (10.0f, 240.0f, 50.0f, std::nanf ("")), 0.0f);
}

//==============================================================================
struct ValueTextCase
{
    const char* id;
    // Real value and text are paired for use in either direction: ValueToText formats the value
    // and expects the text, while TextToHostValue reads the text and expects the value.
    float value;
    const char* text;
    friend std::ostream& operator<< (std::ostream& os, const ValueTextCase& c) { return os << c.id << " " << c.value << " \"" << c.text << "\""; }
};

class ValueToText : public ParameterLayoutTest,
                    public ::testing::WithParamInterface<ValueTextCase>
{
};

TEST_P (ValueToText, ShowsTheValueAsTheControlsDo)
{
    EXPECT_EQ (textFor (GetParam().id, GetParam().value), GetParam().text);
}

// Two roundings are easy to break here. A decibel value that rounds to zero loses its minus sign,
// so -0.004 shows "0.00 dB" while -0.006 shows "-0.01 dB". Whole percentages round halves to the
// even neighbour: 12.5 gives 12 and 13.5 gives 14. headroom is held as 0 to 1 and multiplied by
// 100 first, so 0.125 also shows 12%.
INSTANTIATE_TEST_SUITE_P (Table, ValueToText, ::testing::Values (
    ValueTextCase { "inputGain", -0.004f, "0.00 dB" },
    ValueTextCase { "inputGain", -0.006f, "-0.01 dB" },
    ValueTextCase { "inputGain", 24.0f, "24.00 dB" },
    ValueTextCase { "outputGain", -36.0f, "-36.00 dB" },
    ValueTextCase { "msDelayForPhase", 1.234f, "1.23 ms" },
    ValueTextCase { "msDelayForPhase", 6.0f, "6.00 ms" },
    ValueTextCase { "globalMix", 12.5f, "12%" },
    ValueTextCase { "globalMix", 13.5f, "14%" },
    ValueTextCase { "globalMix", 100.0f, "100%" },
    ValueTextCase { "headroom", 0.125f, "12%" },
    ValueTextCase { "headroom", 0.5f, "50%" },
    ValueTextCase { "bassDriveAmount", 1.0f, "100%" },
    ValueTextCase { "bassFrequency", 50.0f, "50 Hz" },
    ValueTextCase { "mainDriveFrequency", 1999.6f, "2000 Hz" },
    ValueTextCase { "mainDriveFrequency", 20000.0f, "20000 Hz" },
    ValueTextCase { "bypassOn", 1.0f, "On" },
    ValueTextCase { "bypassOn", 0.0f, "Off" },
    ValueTextCase { "wetPolarity", 1.0f, "On" },
    ValueTextCase { "clipMode", 0.0f, "OFF" },
    ValueTextCase { "clipMode", 1.0f, "SAFE" },
    ValueTextCase { "clipMode", 2.0f, "AGGRO" }));

TEST (ValueToTextFunctions, PercentKindsClampAndOthersDoNot)
{
    // The second argument is 0 throughout and does not shorten the text.
    EXPECT_EQ (formatPercent (-5.0f, 0), "0%");
    EXPECT_EQ (formatPercent (250.0f, 0), "100%");
    EXPECT_EQ (formatPercent (std::nanf (""), 0), "0%");
    // The unit form scales before it limits: 2.0 would be 200% and shows as 100%.
    EXPECT_EQ (formatUnitAsPercent (2.0f, 0), "100%");
    EXPECT_EQ (formatUnitAsPercent (-1.0f, 0), "0%");
    // Below the lowest value of either gain parameter, yet printed as it is. Limiting decibels is
    // left to the parameter's range.
    EXPECT_EQ (formatDecibels (-50.0f, 0), "-50.00 dB");
    // Milliseconds keep the sign of a negative zero, unlike the small negative decibel value in
    // the table above.
    EXPECT_EQ (formatMilliseconds (-0.0f, 0), "-0.00 ms");
    EXPECT_EQ (formatHertz (30000.0f, 0), "30000 Hz");
    EXPECT_EQ (formatHertz (12.5f, 0), "12 Hz");
    EXPECT_EQ (formatOnOff (true, 0), "On");
}

//==============================================================================
struct ParseCase
{
    const char* text;
    float value;
    friend std::ostream& operator<< (std::ostream& os, const ParseCase& c) { return os << "\"" << c.text << "\""; }
};

// Needs no processor, because the parser is a free function that takes only text.
class ParseValueWithUnit : public ::testing::TestWithParam<ParseCase>
{
};

TEST_P (ParseValueWithUnit, ReadsOnlyPlainNumbersWithOneUnit)
{
    EXPECT_FLOAT_EQ (parseValueWithUnit (GetParam().text), GetParam().value) << "\"" << GetParam().text << "\"";
}

// The unit is optional and case does not matter, but only kHz changes the number: "2.5 kHz" gives
// 2500, while "2 sec" stays 2. Signs, outer spaces and a missing digit on one side of the point
// are accepted. Exponents, decimal commas, hex and a second unit are refused. Refusal returns 0,
// so a caller cannot tell it from a typed "0".
INSTANTIATE_TEST_SUITE_P (Table, ParseValueWithUnit, ::testing::Values (
    ParseCase { "3 dB", 3.0f },
    ParseCase { "3dB", 3.0f },
    ParseCase { "+3.0 db", 3.0f },
    ParseCase { "  -6  ", -6.0f },
    ParseCase { ".5", 0.5f },
    ParseCase { "5.", 5.0f },
    ParseCase { "10ms", 10.0f },
    ParseCase { "10 MS", 10.0f },
    ParseCase { "2kHz", 2000.0f },
    ParseCase { "2.5 kHz", 2500.0f },
    ParseCase { "1000 kHz", 1000000.0f },
    ParseCase { "440Hz", 440.0f },
    ParseCase { "2 sec", 2.0f },
    ParseCase { "2s", 2.0f },
    ParseCase { "4x", 4.0f },
    ParseCase { "50%", 50.0f },
    ParseCase { "50 %", 50.0f },
    // refused: everything reads as 0
    ParseCase { "", 0.0f },
    ParseCase { "   ", 0.0f },
    ParseCase { "-", 0.0f },
    ParseCase { "+", 0.0f },
    ParseCase { ".", 0.0f },
    ParseCase { "-.", 0.0f },
    ParseCase { "%", 0.0f },
    ParseCase { "dB", 0.0f },
    ParseCase { "1e3", 0.0f },
    ParseCase { "1,5", 0.0f },
    ParseCase { "abc", 0.0f },
    ParseCase { "abc dB", 0.0f },
    ParseCase { "abc kHz", 0.0f },
    ParseCase { "1.2.3", 0.0f },
    ParseCase { "--1", 0.0f },
    ParseCase { "1-", 0.0f },
    ParseCase { "3 d B", 0.0f },
    ParseCase { "3 dB dB", 0.0f },
    ParseCase { "1 2", 0.0f },
    ParseCase { "0x10", 0.0f },
    ParseCase { "inf", 0.0f },
    ParseCase { "nan", 0.0f },
    ParseCase { "99999999999999999999999999999999999999999999", 0.0f },
    ParseCase { "1e400 kHz", 0.0f },
    ParseCase { "999999999999999999999999999999999999999 kHz", 0.0f }));

TEST (ParseValueWithUnit, AcceptsTheLargestFiniteFloatsAndRejectsBeyond)
{
    // The largest float is about 3.403e38, so 3.4e38 still fits and 3.5e38 is refused instead of
    // becoming infinity.
    EXPECT_FLOAT_EQ (parseValueWithUnit ("340000000000000000000000000000000000000"), 3.4e38f);
    EXPECT_FLOAT_EQ (parseValueWithUnit ("350000000000000000000000000000000000000"), 0.0f);
    // 400 digits are too many even for a double, whose limit is near 1.8e308.
    EXPECT_FLOAT_EQ (parseValueWithUnit (juce::String::repeatedString ("9", 400)), 0.0f);
}

TEST (TextToValueFunctions, PercentAndSwitchReaders)
{
    EXPECT_FLOAT_EQ (parsePercent ("150"), 100.0f);
    EXPECT_FLOAT_EQ (parsePercent ("-5%"), 0.0f);
    // A number without a sign is still a percentage: "50" means 0.5, not 50 limited to 1.
    EXPECT_FLOAT_EQ (parseUnitFromPercent ("50%"), 0.5f);
    EXPECT_FLOAT_EQ (parseUnitFromPercent ("50"), 0.5f);
    EXPECT_FLOAT_EQ (parseUnitFromPercent ("50 %"), 0.5f);
    EXPECT_FLOAT_EQ (parseUnitFromPercent ("250"), 1.0f);

    // Outer spaces and case are ignored, but the rest must match as a whole: "01" and " 1x" are
    // off, and so is "yes".
    for (auto* yes : { " TRUE ", "on", "1", "On", "true" })
        EXPECT_TRUE (parseOnOff (yes)) << yes;
    for (auto* no : { "yes", "01", "", "off", "0", " 1x" })
        EXPECT_FALSE (parseOnOff (no)) << no;

    // Reads the other way round from parseOnOff: words it does not know, such as "none", count as
    // flipped. The degree sign is not ASCII, so the text has to be decoded as UTF-8 first.
    for (auto* yes : { "180°", "Flip", "ON", "on", "180", "none" })
        EXPECT_TRUE (parsePhaseFlip (juce::String::fromUTF8 (yes))) << yes;
    for (auto* no : { "Off", "", "0", "normal" })
        EXPECT_FALSE (parsePhaseFlip (no)) << no;
}

class TextToHostValue : public ParameterLayoutTest,
                        public ::testing::WithParamInterface<ValueTextCase>
{
};

TEST_P (TextToHostValue, TypedTextSetsTheClampedValue)
{
    // The tolerance covers the trip through a normalised float, which is coarsest for high
    // frequencies.
    EXPECT_NEAR (realFromText (GetParam().id, GetParam().text), GetParam().value, 1.0e-2f)
        << GetParam().id << " \"" << GetParam().text << "\"";
}

// Refused text reads as 0, and the range then decides the result: "garbage" becomes 20 Hz for
// mainDriveFrequency, while "1e3" stays 0 dB for inputGain. Choice names are matched with their
// case, so "safe" falls back to the first entry, as the unknown "LOUD" does.
INSTANTIATE_TEST_SUITE_P (Table, TextToHostValue, ::testing::Values (
    ValueTextCase { "mainDriveFrequency", 2500.0f, "2.5 kHz" },
    ValueTextCase { "mainDriveFrequency", 20000.0f, "25 kHz" },
    ValueTextCase { "mainDriveFrequency", 20000.0f, "1000 kHz" },
    ValueTextCase { "mainDriveFrequency", 20.0f, "garbage" },
    ValueTextCase { "bassFrequency", 10.0f, "" },
    ValueTextCase { "bassFrequency", 120.0f, "120 Hz" },
    ValueTextCase { "inputGain", 24.0f, "99 dB" },
    ValueTextCase { "inputGain", -3.5f, "-3.5dB" },
    ValueTextCase { "inputGain", 0.0f, "1e3" },
    ValueTextCase { "headroom", 0.25f, "25%" },
    ValueTextCase { "globalMix", 40.0f, "40" },
    ValueTextCase { "msDelayForPhase", 6.0f, "10 ms" },
    ValueTextCase { "bypassOn", 1.0f, " TRUE " },
    ValueTextCase { "bypassOn", 0.0f, "yes" },
    ValueTextCase { "wetPolarity", 1.0f, "Flip" },
    ValueTextCase { "wetPolarity", 0.0f, "Off" },
    ValueTextCase { "clipMode", 2.0f, "AGGRO" },
    ValueTextCase { "clipMode", 1.0f, "SAFE" },
    ValueTextCase { "clipMode", 0.0f, "safe" },
    ValueTextCase { "clipMode", 0.0f, "LOUD" }));
