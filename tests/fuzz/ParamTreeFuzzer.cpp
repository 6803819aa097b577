// Fuzzes the parameter-tree rules: every input is read as XML text and run
// through the validator, the normaliser and a set restore. A document the
// validator accepts must normalise; a normalised tree holds each parameter
// once at a legal value; a refused normalisation leaves the tree alone.

#include "FuzzSupport.h"
#include "state/ParamTreeValidation.h"
#include "state/StoredXml.h"

#include <cmath>
#include <cstdint>
#include <set>
#include <vector>

namespace
{
std::vector<juce::MemoryBlock> seeds()
{
    auto& p = fuzz::environment().processor;
    juce::MemoryBlock block;
    p.captureLiveStateToBlock (block);

    const auto text = [] (const juce::String& s) { return juce::MemoryBlock (s.toRawUTF8(), s.getNumBytesAsUTF8()); };
    const auto params = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize())->toString();

    return {
        text (params),
        text ("<morlithPreset><STATE><morlithParams><PARAM id=\"inputGain\" value=\"1e3\"/>"
              "<PARAM id=\"bypassOn\" value=\"1\"/></morlithParams></STATE></morlithPreset>"),
        text ("<morlithParams><PARAM id=\"kem\" value=\" +2.5E1 \"/><PARAM id=\"kem\" value=\"25\"/>"
              "<PARAM id=\"mainDriveFrequency\" value=\"-.5\"/></morlithParams>"),
        // An overlong "&" ("\xc0\xa6", "\xe0\x80\xa6") before a character
        // reference or an element, which the parser once read past a buffer
        // on or took for a PARAM.
        fuzz::literalBytes ("<_>\xc0\xa6<T>&#x0;"),
        fuzz::literalBytes ("<M>\xc0\xa6<.>&#XA;"),
        fuzz::literalBytes ("<morlithParams>\xe0\x80\xa6<PARAM id=\"kem\" value=\"1\"/>;</morlithParams>"),
    };
}

/** A normalised tree: one PARAM per parameter that is not excluded, each at
    a finite, legal value. */
void checkNormalised (MorlithAudioProcessor& p, const juce::ValueTree& tree, const juce::StringArray& excluded)
{
    fuzz::require (tree.hasType (p.parameters.state.getType()), "a normalised tree keeps its type");
    fuzz::require (tree.getNumChildren() == ParamIDs::numParameters - excluded.size(), "a normalised tree holds every parameter once");

    std::set<juce::String> seen;

    for (const auto& child : tree)
    {
        const auto id = child.getProperty ("id").toString();
        auto* parameter = p.parameters.getParameter (id);
        fuzz::require (child.hasType ("PARAM") && parameter != nullptr && ! excluded.contains (id), "only known PARAMs are kept");
        fuzz::require (seen.insert (id).second, "no parameter is kept twice");

        const auto value = (double) child.getProperty ("value");
        const auto& range = parameter->getNormalisableRange();
        fuzz::require (std::isfinite (value) && value >= range.start && value <= range.end, "kept values lie in their range");
        fuzz::require ((float) value == range.snapToLegalValue ((float) value), "kept values are snapped");
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    return fuzz::initialise (seeds);
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    auto& p = fuzz::environment().processor;
    const auto length = juce::jmin (size, (std::size_t) 1 << 20);
    const auto xml = parseStoredXml (juce::String::fromUTF8 (reinterpret_cast<const char*> (data), (int) length));

    if (xml == nullptr)
        return 0;

    const bool validAsSet = validateParamStateXml (*xml, p.parameters, {});
    const bool validAsPreset = validateParamStateXml (*xml, p.parameters, { "morlithPreset" });
    fuzz::require (! validAsSet || validAsPreset, "allowing a root tag never refuses more");

    const auto tree = juce::ValueTree::fromXml (*xml);

    for (const auto& excluded : { juce::StringArray(), juce::StringArray { ParamIDs::bypassOn } })
    {
        auto copy = tree.createCopy();

        if (normaliseParamTree (copy, p.parameters, excluded))
            checkNormalised (p, copy, excluded);
        else
            fuzz::require (copy.isEquivalentTo (tree) && ! (validAsSet && tree.isValid()), "a refused tree stays as it was and was not valid");
    }

    // The same text as a set block: stored exactly when it is valid. (The
    // block is put together by hand: the framework's single-line writer
    // dereferences a null pointer for some mixed text-and-element content.)
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt ((int) length);
    out.write (data, length);
    out.writeByte (0);
    const auto block = out.getMemoryBlock();
    juce::MemoryBlock written;
    fuzz::require (p.restoreSlotFromBlock (1, block) == validAsSet, "a set block is stored exactly when it is valid");

    if (validAsSet)
        fuzz::require (p.writeSlotToBlock (1, written) && p.isParamStateBlock (written), "a stored set can be written out");

    return 0;
}
