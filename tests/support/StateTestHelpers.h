#pragma once

#include "engine/PluginProcessor.h"

#include <initializer_list>
#include <ostream>
#include <string>
#include <utility>

namespace juce
{
/** Lets test failures show a block's size and its text. */
inline void PrintTo (const MemoryBlock& block, std::ostream* os)
{
    *os << block.getSize() << " bytes \"" << block.toString().replaceCharacter ('\0', ' ') << "\"";
}
} // namespace juce

/** Small helpers for tests that work with parameter values, set blocks and
    state blobs. Message thread. */
namespace statetest
{
/** Compares two blocks without the framework's operator== (and without its
    copy assignment), which hand memcmp and memcpy a null pointer for an
    empty block: undefined behaviour that the sanitizer builds stop on. */
inline bool sameBytes (const juce::MemoryBlock& a, const juce::MemoryBlock& b)
{
    return a.getSize() == b.getSize() && (a.isEmpty() || a == b);
}

inline juce::RangedAudioParameter& parameter (MorlithAudioProcessor& p, const char* id)
{
    auto* result = p.parameters.getParameter (id);
    jassert (result != nullptr);
    return *result;
}

inline juce::MemoryBlock save (MorlithAudioProcessor& p)
{
    juce::MemoryBlock blob;
    p.getStateInformation (blob);
    return blob;
}

inline void restore (MorlithAudioProcessor& p, const juce::MemoryBlock& blob)
{
    p.setStateInformation (blob.getData(), (int) blob.getSize());
}

/** Sets a parameter to a value in real units, as a host would. */
inline void setReal (MorlithAudioProcessor& p, const char* id, float value)
{
    auto& param = parameter (p, id);
    param.setValueNotifyingHost (param.convertTo0to1 (value));
}

/** The parameter's live value in real units. */
inline float real (MorlithAudioProcessor& p, const char* id)
{
    return p.parameters.getRawParameterValue (id)->load();
}

inline juce::MemoryBlock blockFromXml (const juce::String& xmlText)
{
    juce::MemoryBlock block;

    if (auto xml = juce::parseXML (xmlText))
        juce::AudioProcessor::copyXmlToBinary (*xml, block);

    return block;
}

/** A binary-XML blob holding the given bytes, as they are, between its
    header and a trailing zero. */
inline juce::MemoryBlock rawBlob (const std::string& bytes)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt ((int) bytes.size());
    out.write (bytes.data(), bytes.size());
    out.writeByte (0);
    return out.getMemoryBlock();
}

inline juce::MemoryBlock rawBlob (const juce::String& text) { return rawBlob (text.toStdString()); }

using Values = std::initializer_list<std::pair<const char*, const char*>>;

/** A morlithParams document with one PARAM per (id, value text). */
inline juce::String paramsXml (Values values, const char* root = "morlithParams")
{
    juce::XmlElement xml (root);

    for (const auto& [id, value] : values)
    {
        auto* param = xml.createNewChildElement ("PARAM");
        param->setAttribute ("id", id);
        param->setAttribute ("value", value);
    }

    return xml.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
}

inline std::unique_ptr<juce::XmlElement> xmlOf (const juce::MemoryBlock& block)
{
    return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
}

/** The value text that a block holds for a parameter, or "missing". */
inline juce::String valueIn (const juce::MemoryBlock& block, const char* id)
{
    if (auto xml = xmlOf (block))
        for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
            if (param->getStringAttribute ("id") == id)
                return param->getStringAttribute ("value");

    return "missing";
}

inline juce::StringArray idsIn (const juce::MemoryBlock& block)
{
    juce::StringArray ids;

    if (auto xml = xmlOf (block))
        for (auto* child = xml->getFirstChildElement(); child != nullptr; child = child->getNextElement())
            ids.add (child->getStringAttribute ("id"));

    return ids;
}

/** 17 baseline values, all equal. */
inline std::vector<float> flatBaseline (float value) { return std::vector<float> (ParamIDs::numTracked, value); }
} // namespace statetest
