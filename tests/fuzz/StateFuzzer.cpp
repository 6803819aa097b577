// Fuzzes the host-state restore: every input is handed to setStateInformation
// of a processor that holds a known state. Whatever the input, the processor
// must then save a well-formed blob, and restoring that blob must give the
// same bytes again.
//
// Per input that is one restore of the input, then one save, restore, save
// unless the input changed nothing. The known state is put back by copying
// the processor's members (fuzz::ProcessorState) rather than by parsing it
// again, which cost as much as a restore of the input.

#include "FuzzSupport.h"
#include "state/StoredXml.h"
#include "support/StateTestHelpers.h"

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

using namespace statetest;

namespace
{
/** Both sets filled, B active, named, one changed, bypass on. */
const juce::MemoryBlock& startingState()
{
    static const auto blob = []
    {
        MorlithAudioProcessor p;
        setReal (p, ParamIDs::inputGain, 3.0f);
        p.prepareToPlay (48000.0, 256);
        p.selectSlotB();
        setReal (p, ParamIDs::bassFrequency, 120.0f);
        setReal (p, ParamIDs::bypassOn, 1.0f);
        p.setSlotPresetInfo (0, "User/Alpha", true, true, std::vector<float> (17, 0.25f));
        p.setSlotPresetInfo (1, "Factory/Beta", false, true, std::vector<float> (17, 0.75f));
        return save (p);
    }();

    return blob;
}

std::vector<juce::MemoryBlock> seeds()
{
    std::vector<juce::MemoryBlock> result { startingState() };

    MorlithAudioProcessor fresh; // set B still empty
    result.push_back (save (fresh));

    restore (fresh, startingState());
    fresh.selectSlotA();
    result.push_back (save (fresh));

    if (auto xml = juce::AudioProcessor::getXmlFromBinary (result.back().getData(), (int) result.back().getSize()))
    {
        xml->removeChildElement (xml->getChildByName ("UI"), true);
        juce::MemoryBlock withoutUi;
        juce::AudioProcessor::copyXmlToBinary (*xml, withoutUi);
        result.push_back (withoutUi);
    }

    // An overlong "&" ("\xc0\xa6") before a character reference, on which
    // the framework's parser once read past a buffer: as found, with a length
    // beyond the data, and inside set A of the starting state.
    result.push_back (fuzz::literalBytes ("VC2!\xb8\x0a\x00\x00<_>\xc0\xa6<T>&#x0;"));
    result.push_back (fuzz::literalBytes ("VC2!\xb8\x0a> <M>\xc0\xa6<.>&#XA;"));
    const auto& start = startingState();
    std::string text (static_cast<const char*> (start.getData()) + 8, start.getSize() - 9);
    text.insert (text.find ("<STATE_A>") + 9, "\xc0\xa6<T>&#x41;");
    result.push_back (rawBlob (text));

    return result;
}

bool isFlag (const juce::XmlElement& e, const char* name)
{
    const auto value = e.getStringAttribute (name);
    return value == "0" || value == "1";
}

/** The layout every saved blob has, whatever was restored before. */
void checkSavedBlob (MorlithAudioProcessor& p, const juce::MemoryBlock& blob)
{
    fuzz::require (blob.getSize() > 9 && blob[blob.getSize() - 1] == 0, "a saved blob ends with a zero byte");
    fuzz::require (juce::ByteOrder::littleEndianInt (blob.begin() + 4) == blob.getSize() - 9, "a saved blob states its length");

    const auto state = readBinaryXml (blob.getData(), (int) blob.getSize());
    fuzz::require (state != nullptr && state->hasTagName ("morlithState"), "a saved blob is a morlithState document");

    for (auto* flag : { "isStateA", "uiShortcutsEnabled", "bassResoPostDrive", "globalBypassOn" })
        fuzz::require (isFlag (*state, flag), "the saved flags are 0 or 1");

    fuzz::require (state->getNumChildElements() == 3, "a saved state has STATE_A, STATE_B and UI");

    for (int s = 0; s < 2; ++s)
    {
        const auto* element = state->getChildElement (s);
        fuzz::require (element->hasTagName (s == 0 ? "STATE_A" : "STATE_B"), "the sets come first, A then B");

        juce::MemoryBlock block;
        fuzz::require (decodeBase64Block (element->getAllSubText(), block), "a saved set decodes");
        fuzz::require (p.isParamStateBlock (block), "both saved sets are valid after a restore");
    }

    const auto* ui = state->getChildByName ("UI");
    fuzz::require (ui != nullptr && ui->getNumAttributes() == 10, "the UI element has its ten attributes");

    for (auto* flag : { "dirtyA", "dirtyB", "hasBaselineA", "hasBaselineB" })
        fuzz::require (isFlag (*ui, flag), "the saved set flags are 0 or 1");

    for (auto* name : { "baselineA01", "baselineB01" })
    {
        const auto tokens = juce::StringArray::fromTokens (ui->getStringAttribute (name), ",", {});
        fuzz::require (tokens.size() == 17, "a saved baseline has 17 values");

        for (const auto& token : tokens)
        {
            const auto value = token.getDoubleValue();
            fuzz::require (token.length() == 11 && value >= 0.0 && value <= 1.0, "a saved baseline value is 0..1 with 9 decimals");
        }
    }
}

/** The processor as restoring startingState() leaves it, taken once.
    Putting it back must save exactly what that restore saves, and the checks
    of an input are made here once on that blob, from that state. */
const fuzz::ProcessorState& startingPoint()
{
    static const auto start = []
    {
        auto& p = fuzz::environment().processor;
        restore (p, startingState());
        fuzz::ProcessorState restored (p);
        const auto blob = save (p);

        restore (p, seeds()[1]); // move everything, then put it back
        restored.applyTo (p);
        fuzz::require (fuzz::ProcessorState (p) == restored, "the starting state can be put back by copying");

        const auto saved = save (p);
        fuzz::require (saved == blob, "the copied starting state saves what its restore saves");
        checkSavedBlob (p, saved);
        restore (p, saved);
        fuzz::require (save (p) == saved, "restoring the starting blob and saving again gives the same bytes");
        return restored;
    }();

    return start;
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    const auto result = fuzz::initialise (seeds);
    startingPoint();
    return result;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size > (std::size_t) std::numeric_limits<int>::max())
        return -1;

    auto& p = fuzz::environment().processor;
    const auto& start = startingPoint();
    start.applyTo (p);

    p.setStateInformation (data, (int) size);

    // Most inputs are refused and must leave every member as it was; from
    // that state, startingPoint() has made the checks below once, and the
    // same calls give the same result.
    if (fuzz::ProcessorState (p) == start)
        return 0;

    const auto saved = save (p);
    checkSavedBlob (p, saved);

    restore (p, saved);
    fuzz::require (save (p) == saved, "restoring a saved blob and saving again gives the same bytes");
    return 0;
}
