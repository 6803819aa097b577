/*
 * Checks how parameter sets stored as text are judged and repaired. validateParamStateXml rejects
 * a whole document for one bad element, while normaliseParamTree drops what it cannot use, snaps
 * the values it keeps and fills in the missing parameters. Two tables drive the number parser and
 * the document check, one row per test case, and the tree tests build their input from XML text.
 * The processor is created only for its parameter list, against which ids and values are checked.
 */
#include "engine/PluginProcessor.h"
#include "state/ParamTreeValidation.h"

#include <gtest/gtest.h>

namespace
{
// value is compared only in accepted rows, so the 0 in rejected ones is a filler. GoogleTest
// prints a row through operator<<, and the quotes make an empty or blank text visible in a
// failure.
struct NumberCase
{
    const char* text;
    bool accepted;
    double value;
    friend std::ostream& operator<< (std::ostream& os, const NumberCase& c) { return os << "\"" << c.text << "\""; }
};

class StrictNumber : public ::testing::TestWithParam<NumberCase>
{
};

struct DocumentCase
{
    const char* name;
    const char* xml;
    bool underPresetRoot; // the caller allows "morlithPreset" as root
    bool valid;
    friend std::ostream& operator<< (std::ostream& os, const DocumentCase& c) { return os << c.name; }
};

// GoogleTest builds a new fixture object for each row, so no document sees a parameter list that
// an earlier one has used.
class ParamDocument : public ::testing::TestWithParam<DocumentCase>
{
protected:
    MorlithAudioProcessor processor;
};

class Normaliser : public ::testing::Test
{
protected:
    // ValueTree::fromXml stores attributes as strings, so the normaliser receives its values as
    // text and has to parse them itself.
    juce::ValueTree parse (const char* xml)
    {
        auto element = juce::parseXML (juce::String (xml));
        EXPECT_NE (element, nullptr);
        return juce::ValueTree::fromXml (*element);
    }

    // Keeps the order of the children, on which the order checks rely.
    static juce::StringArray ids (const juce::ValueTree& tree)
    {
        juce::StringArray result;
        for (const auto& child : tree)
            result.add (child.getProperty ("id").toString());
        return result;
    }

    // Finds the first child with this id. If there is none, the property of the invalid tree reads
    // as 0.0, so an expected 0 would not prove that the parameter is present.
    static double valueOf (const juce::ValueTree& tree, const char* id)
    {
        return tree.getChildWithProperty ("id", id).getProperty ("value");
    }

    MorlithAudioProcessor processor;
};
} // namespace

TEST_P (StrictNumber, AcceptsOnlyPlainFiniteDecimals)
{
    const auto& c = GetParam();
    // A start value that no row expects, so that a write on failure is noticed.
    double out = -12345.0;
    EXPECT_EQ (parseStrictNumber (c.text, out), c.accepted);
    EXPECT_DOUBLE_EQ (out, c.accepted ? c.value : -12345.0) << "out is set only on success";
}

// Spaces around a number are accepted, but not inside it. Overflow is refused, while underflow
// counts as 0. The long exponents guard against 32-bit wrap-around: 4294967296 is 2^32 and would
// wrap to 0, turning 1e4294967296 into 1, and -4294967295 would wrap to +1, turning a vanishing
// number into 10. Leading zeros do not make an exponent large, so -5e-0000000000000000000001 is
// -0.5, and a zero mantissa gives 0 whatever the exponent.
INSTANTIATE_TEST_SUITE_P (Table, StrictNumber, ::testing::Values (
    NumberCase { "5", true, 5.0 },
    NumberCase { "-0.25", true, -0.25 },
    NumberCase { "5.", true, 5.0 },
    NumberCase { ".5", true, 0.5 },
    NumberCase { "1e-7", true, 1.0e-7 },
    NumberCase { " 2.5 ", true, 2.5 },
    NumberCase { "+3E+2", true, 300.0 },
    NumberCase { "1e308", true, 1.0e308 },
    NumberCase { "0", true, 0.0 },
    NumberCase { "", false, 0 },
    NumberCase { " ", false, 0 },
    NumberCase { ".", false, 0 },
    NumberCase { "+", false, 0 },
    NumberCase { "-.", false, 0 },
    NumberCase { "1e", false, 0 },
    NumberCase { "1e+", false, 0 },
    NumberCase { "e5", false, 0 },
    NumberCase { "0x10", false, 0 },
    NumberCase { "inf", false, 0 },
    NumberCase { "nan", false, 0 },
    NumberCase { "1,5", false, 0 },
    NumberCase { "5 dB", false, 0 },
    NumberCase { "1e999", false, 0 },
    NumberCase { "--1", false, 0 },
    NumberCase { "1.2.3", false, 0 },
    NumberCase { "1 2", false, 0 },
    NumberCase { "1e5.5", false, 0 },
    // Exponents too long for the framework's reader settle the value themselves.
    NumberCase { "1e4294967296", false, 0 },
    NumberCase { "+2.000000000001e999000000000000", false, 0 },
    NumberCase { "1e-4294967295", true, 0.0 },
    NumberCase { "-5e-0000000000000000000001", true, -0.5 },
    NumberCase { "0e99999999999", true, 0.0 },
    NumberCase { "0.000e+12345678901", true, 0.0 }));

TEST_P (ParamDocument, IsAcceptedOnlyWhenEveryElementIs)
{
    const auto& c = GetParam();
    auto xml = juce::parseXML (juce::String (c.xml));
    ASSERT_NE (xml, nullptr) << "the test document itself must parse";

    // The list adds roots to the built-in one: "plain set" passes with an empty list.
    const auto allowed = c.underPresetRoot ? juce::StringArray { "morlithPreset" } : juce::StringArray {};
    EXPECT_EQ (validateParamStateXml (*xml, processor.parameters, allowed), c.valid);
}

// Duplicates are compared as numbers, so "1.0" and "1" agree, and the comparison spans nesting
// levels. A value out of range is valid here, as clamping is left to the normaliser. JUCE's tree
// reader strips a "base64:" prefix and loads the attribute under the plain name, so such an
// attribute could stand in for the id or value that was checked. STATE wrappers depend on the
// document's own root: under morlithPreset one may hold a parameter set, but three in a row are
// too deep, and under morlithParams they are refused even if the caller allows presets.
INSTANTIATE_TEST_SUITE_P (Table, ParamDocument, ::testing::Values (
    DocumentCase { "plain set", R"(<morlithParams><PARAM id="inputGain" value="1.5"/><PARAM id="kem" value="20"/></morlithParams>)", false, true },
    DocumentCase { "empty set", R"(<morlithParams/>)", false, true },
    DocumentCase { "value beyond range", R"(<morlithParams><PARAM id="inputGain" value="1e3"/></morlithParams>)", false, true },
    DocumentCase { "extra attribute", R"(<morlithParams><PARAM id="kem" value="1" note="x"/></morlithParams>)", false, true },
    DocumentCase { "equal duplicate", R"(<morlithParams><PARAM id="inputGain" value="1.0"/><PARAM id="inputGain" value="1"/></morlithParams>)", false, true },
    DocumentCase { "unequal duplicate", R"(<morlithParams><PARAM id="inputGain" value="1"/><PARAM id="inputGain" value="2"/></morlithParams>)", false, false },
    DocumentCase { "empty value", R"(<morlithParams><PARAM id="inputGain" value=""/></morlithParams>)", false, false },
    DocumentCase { "letters", R"(<morlithParams><PARAM id="inputGain" value="abc"/></morlithParams>)", false, false },
    DocumentCase { "unit suffix", R"(<morlithParams><PARAM id="inputGain" value="3 dB"/></morlithParams>)", false, false },
    DocumentCase { "not finite", R"(<morlithParams><PARAM id="inputGain" value="1e999"/></morlithParams>)", false, false },
    DocumentCase { "missing value", R"(<morlithParams><PARAM id="inputGain"/></morlithParams>)", false, false },
    DocumentCase { "missing id", R"(<morlithParams><PARAM value="1"/></morlithParams>)", false, false },
    DocumentCase { "empty id", R"(<morlithParams><PARAM id="" value="1"/></morlithParams>)", false, false },
    DocumentCase { "unknown id", R"(<morlithParams><PARAM id="loudness" value="1"/></morlithParams>)", false, false },
    DocumentCase { "param in lower case", R"(<morlithParams><param id="kem" value="1"/></morlithParams>)", false, false },
    DocumentCase { "base64 value", R"(<morlithParams><PARAM id="kem" base64:value="3.5555" value="1"/></morlithParams>)", false, false },
    DocumentCase { "base64 id", R"(<morlithParams><PARAM base64:id="3.5555" id="kem" value="1"/></morlithParams>)", false, false },
    DocumentCase { "param with child", R"(<morlithParams><PARAM id="kem" value="1"><X/></PARAM></morlithParams>)", false, false },
    DocumentCase { "param with text", R"(<morlithParams><PARAM id="kem" value="1">hello</PARAM></morlithParams>)", false, false },
    DocumentCase { "text in root", R"(<morlithParams>hello<PARAM id="kem" value="1"/></morlithParams>)", false, false },
    DocumentCase { "other element", R"(<morlithParams><OTHER/></morlithParams>)", false, false },
    DocumentCase { "STATE in a set", R"(<morlithParams><STATE><PARAM id="kem" value="1"/></STATE></morlithParams>)", false, false },
    DocumentCase { "wrong root", R"(<somethingElse><PARAM id="kem" value="1"/></somethingElse>)", false, false },
    DocumentCase { "preset root not allowed here", R"(<morlithPreset><PARAM id="kem" value="1"/></morlithPreset>)", false, false },
    DocumentCase { "preset root", R"(<morlithPreset><PARAM id="kem" value="1"/></morlithPreset>)", true, true },
    DocumentCase { "preset wrapping", R"(<morlithPreset><STATE><morlithParams isStateA="1"><PARAM id="kem" value="1"/></morlithParams></STATE></morlithPreset>)", true, true },
    DocumentCase { "preset three levels deep", R"(<morlithPreset><STATE><STATE><STATE><PARAM id="kem" value="1"/></STATE></STATE></STATE></morlithPreset>)", true, false },
    DocumentCase { "preset other wrapper", R"(<morlithPreset><WRAP><PARAM id="kem" value="1"/></WRAP></morlithPreset>)", true, false },
    DocumentCase { "preset duplicate across levels", R"(<morlithPreset><PARAM id="kem" value="1"/><STATE><PARAM id="kem" value="2"/></STATE></morlithPreset>)", true, false },
    DocumentCase { "set root under preset caller", R"(<morlithParams><STATE><PARAM id="kem" value="1"/></STATE></morlithParams>)", true, false }));

TEST_F (Normaliser, FillsEveryParameterInOrderAndSnapsValues)
{
    auto tree = parse (R"(<morlithParams><PARAM id="inputGain" value="1e3"/></morlithParams>)");
    ASSERT_TRUE (normaliseParamTree (tree, processor.parameters, {}));

    // A parameter already in the tree keeps its place, and the missing ones follow in layout
    // order. With inputGain alone in the input, it comes first and is left out of the rest.
    auto expected = juce::StringArray ({ "inputGain" });
    for (auto* id : ParamIDs::layoutOrder)
        if (juce::String (id) != "inputGain")
            expected.add (id);

    EXPECT_EQ (ids (tree), expected);
    EXPECT_DOUBLE_EQ (valueOf (tree, "inputGain"), 24.0) << "clamped by the snap";
    // These three are absent from the input, so their values come from the filling step.
    EXPECT_DOUBLE_EQ (valueOf (tree, "globalMix"), 100.0);
    EXPECT_DOUBLE_EQ (valueOf (tree, "trafoOn"), 1.0);
    EXPECT_NEAR (valueOf (tree, "mainDriveFrequency"), 2000.0, 1.0e-3);
}

TEST_F (Normaliser, DropsWhatItCannotUseAndKeepsTheFirstOccurrence)
{
    // Three elements survive: the first kem, msDelayForPhase and clipMode. OTHER has the wrong
    // type, "nothing" is an unknown id, bypassOn is excluded by the caller and the second kem is a
    // repeat.
    auto tree = parse (R"(<morlithParams>
        <OTHER/>
        <PARAM id="nothing" value="3"/>
        <PARAM id="bypassOn" value="1"/>
        <PARAM id="kem" value="12.5"/>
        <PARAM id="kem" value="99"/>
        <PARAM id="msDelayForPhase" value="1.234"/>
        <PARAM id="clipMode" value="1.6"/>
        </morlithParams>)");

    ASSERT_TRUE (normaliseParamTree (tree, processor.parameters, { "bypassOn" }));

    // The 3 survivors and 14 filled-in parameters make 17.
    EXPECT_EQ (tree.getNumChildren(), 17) << "bypassOn excluded and not filled in";
    EXPECT_FALSE (tree.getChildWithProperty ("id", "bypassOn").isValid());
    EXPECT_FALSE (tree.getChildWithProperty ("id", "nothing").isValid());
    // kem was the fourth element and moves to the front because those before it are dropped.
    EXPECT_EQ (ids (tree)[0], "kem");
    EXPECT_DOUBLE_EQ (valueOf (tree, "kem"), 12.5);
    // Snapping rounds to the parameter's step: 1.234 becomes 1.23, and the choice 1.6 becomes 2.
    EXPECT_NEAR (valueOf (tree, "msDelayForPhase"), 1.23, 1.0e-6);
    EXPECT_DOUBLE_EQ (valueOf (tree, "clipMode"), 2.0);

    for (const auto& child : tree)
        EXPECT_TRUE (child.hasType ("PARAM"));
}

TEST_F (Normaliser, RefusesWithoutTouchingTheTree)
{
    // Two values that would be kept but are not finite numbers, and a root that the normaliser
    // does not take.
    for (auto* xml : { R"(<morlithParams><PARAM id="kem" value="abc"/></morlithParams>)",
                       R"(<morlithParams><PARAM id="kem" value="1e999"/></morlithParams>)",
                       R"(<morlithPreset><PARAM id="kem" value="1"/></morlithPreset>)" })
    {
        auto tree = parse (xml);
        const auto before = tree.toXmlString();
        EXPECT_FALSE (normaliseParamTree (tree, processor.parameters, {})) << xml;
        // Comparing the text before and after shows that a refusal leaves no partial result, so
        // all checks have to come before the first change to the tree.
        EXPECT_EQ (tree.toXmlString(), before);
    }

    // A default-constructed ValueTree has no node behind it and must be refused like any wrong
    // root.
    juce::ValueTree invalid;
    EXPECT_FALSE (normaliseParamTree (invalid, processor.parameters, {}));

    // A bad value in an element that is dropped anyway does not matter.
    auto tree = parse (R"(<morlithParams><PARAM id="nothing" value="abc"/><PARAM id="kem" value="1"/><PARAM id="kem" value="x"/></morlithParams>)");
    // Values are parsed only for elements that are kept, so "abc" under an unknown id and "x" in a
    // repeated kem do no harm. The document check is stricter and rejects an unknown id outright.
    EXPECT_TRUE (normaliseParamTree (tree, processor.parameters, {}));
}

TEST_F (Normaliser, HugeFiniteValuesClampInsteadOfOverflowing)
{
    // Both values are finite as double, so they pass the number parser, unlike 1e999. They lie far
    // beyond the float limit of about 3.4e38, yet must end exactly at the ends of their ranges,
    // -36 and 240.
    auto tree = parse (R"(<morlithParams><PARAM id="outputGain" value="-1e300"/><PARAM id="bassFrequency" value="1e300"/></morlithParams>)");
    ASSERT_TRUE (normaliseParamTree (tree, processor.parameters, {}));
    EXPECT_DOUBLE_EQ (valueOf (tree, "outputGain"), -36.0);
    EXPECT_DOUBLE_EQ (valueOf (tree, "bassFrequency"), 240.0);
}

TEST (SetParamValue, UpdatesOrAppends)
{
    // The third call finds kem again and changes it in place, so the tree keeps two children and
    // kem stays at index 0. setParamValue is given no parameter list, so it cannot check the id or
    // snap the value; callers have to pass usable ones.
    juce::ValueTree tree ("morlithParams");
    setParamValue (tree, "kem", 3.0);
    setParamValue (tree, "headroom", 0.25);
    setParamValue (tree, "kem", 4.0);
    ASSERT_EQ (tree.getNumChildren(), 2);
    EXPECT_EQ (tree.getChild (0).getType().toString(), "PARAM");
    EXPECT_DOUBLE_EQ ((double) tree.getChild (0).getProperty ("value"), 4.0);
    EXPECT_EQ (tree.getChild (1).getProperty ("id").toString(), "headroom");
}
