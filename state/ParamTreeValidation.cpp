#include "ParamTreeValidation.h"

#include <cmath>
#include <limits>
#include <map>

namespace
{
const juce::Identifier paramType ("PARAM");
const juce::Identifier idProperty ("id");
const juce::Identifier valueProperty ("value");

bool isDigit (juce::juce_wchar c) noexcept { return c >= '0' && c <= '9'; }

/** [+-]? digits* ('.' digits*)? with at least one digit, then ([eE][+-]?digits+)? */
bool matchesNumberGrammar (const juce::String& text)
{
    auto p = text.getCharPointer();
    auto peek = [&p] { return *p; };

    if (peek() == '+' || peek() == '-')
        ++p;

    int mantissaDigits = 0;

    while (isDigit (peek())) { ++p; ++mantissaDigits; }

    if (peek() == '.')
    {
        ++p;
        while (isDigit (peek())) { ++p; ++mantissaDigits; }
    }

    if (mantissaDigits == 0)
        return false;

    if (peek() == 'e' || peek() == 'E')
    {
        ++p;

        if (peek() == '+' || peek() == '-')
            ++p;

        int exponentDigits = 0;
        while (isDigit (peek())) { ++p; ++exponentDigits; }

        if (exponentDigits == 0)
            return false;
    }

    return p.isEmpty();
}

/** How an exponent of ten or more digits decides a number. The framework's
    reader adds the exponent up in an int, which overflows (undefined, and in
    practice "1e4294967296" reads as 1) beyond nine digits; such an exponent
    settles the value by itself as long as the mantissa is shorter than it
    could make up for. */
enum class LongExponent { none, makesZero, makesInfinite, tooLong };

LongExponent classifyLongExponent (const juce::String& number)
{
    const auto e = number.indexOfAnyOf ("eE");

    if (e < 0)
        return LongExponent::none;

    auto exponent = number.substring (e + 1);
    const bool negative = exponent.startsWithChar ('-');
    exponent = exponent.trimCharactersAtStart ("+-").trimCharactersAtStart ("0");

    if (exponent.length() < 10)
        return LongExponent::none;

    if (e >= 100000000)
        return LongExponent::tooLong;

    const bool mantissaIsZero = ! number.substring (0, e).containsAnyOf ("123456789");
    return negative || mantissaIsZero ? LongExponent::makesZero : LongExponent::makesInfinite;
}

/** A double converted to float without overflowing: beyond the float range
    it saturates, so a snap to the parameter's range still clamps it. */
float toFloatSaturating (double value) noexcept
{
    constexpr auto maxFloat = static_cast<double> (std::numeric_limits<float>::max());
    return static_cast<float> (juce::jlimit (-maxFloat, maxFloat, value));
}

struct ChildChecker
{
    const juce::AudioProcessorValueTreeState& state;
    bool underAllowedRoot;
    std::map<juce::String, double> seen;

    bool check (const juce::XmlElement& parent, int depth)
    {
        for (auto* child = parent.getFirstChildElement(); child != nullptr; child = child->getNextElement())
        {
            // Compared exactly: hasTagName ignores case, while a tree made
            // from the document takes only "PARAM" children for parameters,
            // so a "param" element would pass here and then be dropped.
            if (child->getTagName() == paramType.toString())
            {
                if (! checkParam (*child))
                    return false;
            }
            else if (underAllowedRoot && depth < 2
                     && (child->hasTagName ("STATE") || child->hasTagName ("morlithParams")))
            {
                if (! check (*child, depth + 1))
                    return false;
            }
            else
            {
                return false; // text content or any other element
            }
        }

        return true;
    }

    bool checkParam (const juce::XmlElement& param)
    {
        if (param.getFirstChildElement() != nullptr
            || ! param.hasAttribute (idProperty.toString())
            || ! param.hasAttribute (valueProperty.toString()))
            return false;

        // ValueTree::fromXml turns a "base64:id" or "base64:value" attribute
        // into a second id or value property, which the tree reads first when
        // it comes first: the value checked here would not be the one applied.
        for (int i = 0; i < param.getNumAttributes(); ++i)
            if (const auto name = param.getAttributeName (i); name == "base64:id" || name == "base64:value")
                return false;

        const auto id = param.getStringAttribute (idProperty.toString());

        if (id.isEmpty() || state.getParameter (id) == nullptr)
            return false;

        double value = 0.0;

        if (! parseStrictNumber (param.getStringAttribute (valueProperty.toString()), value))
            return false;

        const auto [position, inserted] = seen.emplace (id, value);
        return inserted || position->second == value;
    }
};
} // namespace

double defaultRealValue (const juce::RangedAudioParameter& parameter)
{
    const auto normalised = juce::jlimit (0.0f, 1.0f, parameter.getDefaultValue());
    return parameter.getNormalisableRange().snapToLegalValue (parameter.convertFrom0to1 (normalised));
}

bool parseStrictNumber (const juce::String& text, double& out)
{
    const auto trimmed = text.trim();

    if (! matchesNumberGrammar (trimmed))
        return false;

    const auto longExponent = classifyLongExponent (trimmed);

    if (longExponent == LongExponent::makesInfinite || longExponent == LongExponent::tooLong)
        return false;

    const auto value = longExponent == LongExponent::makesZero ? (trimmed.startsWithChar ('-') ? -0.0 : 0.0)
                                                               : trimmed.getDoubleValue();

    if (! std::isfinite (value))
        return false;

    out = value;
    return true;
}

bool validateParamStateXml (const juce::XmlElement& root,
                            const juce::AudioProcessorValueTreeState& state,
                            const juce::StringArray& allowedRootTags)
{
    const auto tag = root.getTagName();
    const bool isOwnType = tag == state.state.getType().toString();
    const bool isAllowedTag = allowedRootTags.contains (tag);

    if (! isOwnType && ! isAllowedTag)
        return false;

    ChildChecker checker { state, isAllowedTag && ! isOwnType, {} };
    return checker.check (root, 0);
}

void setParamValue (juce::ValueTree& tree, const juce::String& parameterID, double value)
{
    auto child = tree.getChildWithProperty (idProperty, parameterID);

    if (! child.isValid())
    {
        child = juce::ValueTree (paramType);
        child.setProperty (idProperty, parameterID, nullptr);
        tree.appendChild (child, nullptr);
    }

    child.setProperty (valueProperty, value, nullptr);
}

bool normaliseParamTree (juce::ValueTree& tree,
                         const juce::AudioProcessorValueTreeState& state,
                         const juce::StringArray& excludedIds)
{
    if (! tree.isValid() || tree.getType() != state.state.getType())
        return false;

    auto copy = tree.createCopy();
    juce::StringArray kept;

    for (int i = 0; i < copy.getNumChildren();)
    {
        auto child = copy.getChild (i);

        if (! child.hasType (paramType))
        {
            copy.removeChild (i, nullptr);
            continue;
        }

        const auto id = child.getProperty (idProperty).toString();
        auto* parameter = state.getParameter (id);

        if (parameter == nullptr || excludedIds.contains (id) || kept.contains (id))
        {
            copy.removeChild (i, nullptr);
            continue;
        }

        double value = 0.0;

        if (! parseStrictNumber (child.getProperty (valueProperty).toString(), value))
            return false;

        const auto snapped = parameter->getNormalisableRange().snapToLegalValue (toFloatSaturating (value));
        child.setProperty (valueProperty, static_cast<double> (snapped), nullptr);
        kept.add (id);
        ++i;
    }

    for (auto* p : state.processor.getParameters())
    {
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
        {
            const auto id = ranged->getParameterID();

            if (! excludedIds.contains (id) && ! kept.contains (id))
                setParamValue (copy, id, defaultRealValue (*ranged));
        }
    }

    tree = copy;
    return true;
}
