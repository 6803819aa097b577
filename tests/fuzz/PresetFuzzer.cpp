// Fuzzes the preset reader: every input becomes the file "User/Fuzzed.tav" in
// the temporary preset root and is loaded by name the way the window loads a
// preset. Whatever the file holds, the processor is afterwards either exactly
// as it was (the load was refused) or holds exactly the values of a valid
// preset: the file's values snapped to their ranges, defaults for the
// parameters it does not name, the bypass as it was before the load. Either
// way a user preset can then be saved, and that file loads again.

#include "FuzzSupport.h"
#include "support/FoundPresets.h"
#include "state/EmbeddedResources.h"
#include "state/ParamTreeValidation.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <vector>

namespace
{
const juce::String fuzzedPresetName ("User/Fuzzed");
const juce::String checkPresetName ("Fuzz Check");

PresetStore& store() { return *fuzz::environment().processor.presetStore; }

juce::MemoryBlock bytesOf (const juce::String& text) { return { text.toRawUTF8(), text.getNumBytesAsUTF8() }; }

juce::MemoryBlock embeddedPreset (int index)
{
    int size = 0;
    const auto* data = EmbeddedResources::getNamedResource (EmbeddedResources::namedResourceList[index], size);
    fuzz::require (data != nullptr && size > 0, "every factory preset is embedded");
    return { data, (size_t) size };
}

juce::MemoryBlock embeddedPreset (const char* fileName)
{
    return embeddedPreset (EmbeddedResources::indexOfOriginalFilename (fileName));
}

/** Non-default values everywhere, so that a load that changes anything shows. */
void setDistinctValues (MorlithAudioProcessor& p, bool bypassed)
{
    using statetest::setReal;
    setReal (p, ParamIDs::bypassOn, bypassed ? 1.0f : 0.0f);
    setReal (p, ParamIDs::inputGain, -7.5f);
    setReal (p, ParamIDs::outputGain, 3.25f);
    setReal (p, ParamIDs::headroom, 0.2f);
    setReal (p, ParamIDs::trafoOn, 0.0f);
    setReal (p, ParamIDs::wetPolarity, 1.0f);
    setReal (p, ParamIDs::msDelayForPhase, 2.5f);
    setReal (p, ParamIDs::globalMix, 40.0f);
    setReal (p, ParamIDs::clipMode, 2.0f);
    setReal (p, ParamIDs::bassFrequency, 120.0f);
    setReal (p, ParamIDs::mainDriveQ, 12.0f);
}

juce::MemoryBlock saveCheckPreset();
juce::MemoryBlock saveCheckPresetAndLoadItBack (MorlithAudioProcessor& p);

/** A state an input starts from, and the file that saving a user preset
    from there writes. */
struct Start
{
    fuzz::ProcessorState state;
    juce::MemoryBlock savedPreset;
};

/** The two starts (chosen by the input's length): set B active with its own
    name and a changed baseline, bypass off or on. */
const std::array<Start, 2>& starts()
{
    static const auto result = []
    {
        auto& p = fuzz::environment().processor;
        p.selectSlotB();
        p.setSlotPresetInfo (0, "Factory/Default", false, true, std::vector<float> (ParamIDs::numTracked, 0.25f));
        p.setSlotPresetInfo (1, "User/Before", true, true, std::vector<float> (ParamIDs::numTracked, 0.75f));

        setDistinctValues (p, false);
        const fuzz::ProcessorState off (p);
        setDistinctValues (p, true);
        const fuzz::ProcessorState on (p);

        std::array<Start, 2> starts { Start { off, {} }, Start { on, {} } };

        for (auto& start : starts)
        {
            start.state.applyTo (p);
            fuzz::require (fuzz::ProcessorState (p) == start.state, "a starting state can be put back by copying");
            start.savedPreset = saveCheckPresetAndLoadItBack (p);
            start.state.applyTo (p);
            fuzz::require (saveCheckPreset() == start.savedPreset, "saving from a starting state always writes the same");
        }

        return starts;
    }();

    return result;
}

std::vector<juce::MemoryBlock> seeds()
{
    std::vector<juce::MemoryBlock> result;

    for (int i = 0; i < EmbeddedResources::numPresetResources; ++i)
        result.push_back (embeddedPreset (i));

    // The store's own form as a save writes it.
    auto& p = fuzz::environment().processor;
    starts()[1].state.applyTo (p);
    juce::String savedName;
    juce::File savedFile;
    fuzz::require (store().saveUserPreset ("Seed", savedName, savedFile).wasOk(), "the seed preset can be saved");
    juce::MemoryBlock saved;
    fuzz::require (savedFile.loadFileAsData (saved), "the seed preset can be read");
    result.push_back (saved);

    // A few damaged ones.
    const auto defaultText = embeddedPreset ("Default.tav").toString();
    const auto kickText = embeddedPreset ("Kick Drum Huge.tav").toString();
    result.push_back (bytesOf (defaultText.substring (0, defaultText.length() / 2)));
    result.push_back (bytesOf (kickText.replace ("value=\"1.0\"", "value=\"1,0\"")));
    result.push_back (bytesOf (kickText.replace ("<PARAM id=\"kem\"", "<!-- a comment --><PARAM id=\"kem\" id=\"kem\"")));
    result.push_back (bytesOf ("<morlithPreset><STATE><morlithParams><PARAM id=\"inputGain\" value=\"1e3\"/>"
                               "<PARAM id=\"inputGain\" value=\"1000\"/></morlithParams><?pi x?>"
                               "<morlithParams><PARAM id=\"bypassOn\" value=\"1\"/></morlithParams></STATE></morlithPreset>"));
    result.push_back (bytesOf ("<morlithParams><PARAM id=\"mainDriveQ\" value=\" -.5E+1 \"/><PARAM id=\"kem\" value=\"&#x31;2\"/>"
                               "<PARAM id=\"clipMode\" value=\"1.5\"/></morlithParams>"));
    // An overlong "&" ("\xc0\xa6") before a character reference.
    result.push_back (fuzz::literalBytes ("<morlithParams>\xc0\xa6<m>&#x0;"));

    // What the target found before: damaged tags that hid thousands of
    // levels from the reader's walk of the markup, an overlong zero that hid
    // an instruction the parser loops on.
    for (const auto& found : FoundPresets::found())
    {
        juce::MemoryBlock bytes;
        fuzz::require (found.loadFileAsData (bytes), "a found preset can be read");
        result.push_back (bytes);
    }

    // UTF-16 with its byte-order mark.
    juce::MemoryOutputStream wide;
    wide.writeByte ((char) 0xff);
    wide.writeByte ((char) 0xfe);

    for (auto c : kickText)
        wide.writeShort ((short) c);

    result.push_back (wide.getMemoryBlock());
    return result;
}

//==============================================================================
/** What a load that goes through the window's steps did. */
struct LoadOutcome
{
    bool loaded = false;
    bool wasBypassed = false;
    int activeSet = 0;
    std::vector<float> valuesAfterStoreLoad; ///< before the bypass was put back
};

/** The window's load of a preset by name: with stateLock held for the whole
    run, the store resolves the name, the bypass and the active set are noted
    and the store loads the file; on success the active set takes the name,
    the bypass is put back as it was and the set's baseline is captured. */
LoadOutcome loadAsTheWindowDoes (MorlithAudioProcessor& p, const juce::String& name)
{
    const juce::ScopedLock sl (p.stateLock);
    LoadOutcome outcome;

    if (p.presetStore == nullptr)
        return outcome;

    const auto trimmed = name.trim();
    const auto file = p.presetStore->resolve (trimmed);
    auto* bypass = p.parameters.getParameter (ParamIDs::bypassOn);
    outcome.wasBypassed = bypass != nullptr && bypass->getValue() > 0.5f;
    outcome.activeSet = p.activeSlot();
    outcome.loaded = p.presetStore->load (file);

    if (! outcome.loaded)
        return outcome;

    for (auto* parameter : p.getParameters())
        outcome.valuesAfterStoreLoad.push_back (parameter->getValue());

    p.setSlotPresetPath (outcome.activeSet, trimmed);

    if (bypass != nullptr)
    {
        const auto target = outcome.wasBypassed ? 1.0f : 0.0f;

        if (bypass->getValue() != target)
            bypass->setValueNotifyingHost (target);
    }

    p.captureSlotBaseline (outcome.activeSet);
    return outcome;
}

//==============================================================================
/** The value in real units that a valid preset file gives each parameter,
    read from the file independently of the store: the first PARAM of each
    ID anywhere in the document, snapped to its range (a value beyond the
    float range saturates first), or the default. */
std::map<juce::String, float> expectedRealValues (MorlithAudioProcessor& p, const juce::String& text)
{
    const auto xml = juce::parseXML (text);
    fuzz::require (xml != nullptr, "an accepted preset parses");

    std::map<juce::String, float> values;

    const std::function<void (const juce::XmlElement&)> collect = [&] (const juce::XmlElement& element)
    {
        if (element.getTagName() == "PARAM")
        {
            const auto id = element.getStringAttribute ("id");
            auto* parameter = p.parameters.getParameter (id);
            fuzz::require (parameter != nullptr, "an accepted preset names only parameters");

            double number = 0.0;
            fuzz::require (parseStrictNumber (element.getStringAttribute ("value"), number), "an accepted preset's values are numbers");

            constexpr auto maxFloat = (double) std::numeric_limits<float>::max();
            const auto snapped = parameter->getNormalisableRange().snapToLegalValue ((float) juce::jlimit (-maxFloat, maxFloat, number));
            values.emplace (id, snapped); // the first one counts
        }

        for (auto* child = element.getFirstChildElement(); child != nullptr; child = child->getNextElement())
            collect (*child);
    };

    collect (*xml);

    for (auto* parameter : p.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            values.emplace (ranged->getParameterID(), (float) defaultRealValue (*ranged));

    return values;
}

/** A second processor, whose parameters are set to the expected values the
    way a host sets them: the values the loaded ones must equal exactly. */
MorlithAudioProcessor& reference()
{
    static MorlithAudioProcessor processor;
    return processor;
}

/** Every live value is finite, inside its range and a legal step. */
void checkLiveValuesAreValid (MorlithAudioProcessor& p)
{
    for (auto* parameter : p.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        fuzz::require (ranged != nullptr, "every parameter has a range");

        const auto& range = ranged->getNormalisableRange();
        const auto real = p.parameters.getRawParameterValue (ranged->getParameterID())->load();
        fuzz::require (std::isfinite (real) && real >= range.start && real <= range.end, "a live value lies in its range");
        fuzz::require (range.snapToLegalValue (real) == real, "a live value is a legal step");
    }
}

/** After an accepted load: the store set exactly the file's values, the
    window put the bypass back, and the active set took the name and a clean
    baseline of the live values; nothing else moved. */
void checkLoaded (MorlithAudioProcessor& p, const LoadOutcome& outcome, const juce::String& text,
                  const fuzz::ProcessorState& before)
{
    checkLiveValuesAreValid (p);

    const auto expected = expectedRealValues (p, text);
    const auto& parameters = p.getParameters();
    const auto& referenceParameters = reference().getParameters();

    for (int i = 0; i < parameters.size(); ++i)
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (referenceParameters[i]);
        ranged->setValueNotifyingHost (ranged->convertTo0to1 (expected.at (ranged->getParameterID())));
        fuzz::require (outcome.valuesAfterStoreLoad[(size_t) i] == ranged->getValue(), "the store sets exactly the preset's values");

        const auto isBypass = ranged->getParameterID() == ParamIDs::bypassOn;
        const auto live = parameters[i]->getValue();
        fuzz::require (live == (isBypass ? (outcome.wasBypassed ? 1.0f : 0.0f) : ranged->getValue()),
                       "after the load the parameters hold the preset's values and the bypass as it was");
    }

    const auto s = (size_t) outcome.activeSet;
    const auto other = 1 - s;
    fuzz::require (p.getSlotPresetPath ((int) s) == fuzzedPresetName, "the active set takes the preset's name");
    fuzz::require (p.slotHasBaseline[s].load() && ! p.slotDirty[s].load() && p.slotDiffMask[s].load() == 0,
                   "the active set is clean after a load");

    for (size_t i = 0; i < ParamIDs::numTracked; ++i)
        fuzz::require (p.slotBaseline[s][i].load() == juce::jlimit (0.0f, 1.0f, p.trackedParameters[i]->getValue()),
                       "the active set's baseline is the loaded values");

    const fuzz::ProcessorState after (p);
    fuzz::require (after.isStateA == before.isStateA && statetest::sameBytes (after.blocks[0], before.blocks[0])
                       && statetest::sameBytes (after.blocks[1], before.blocks[1]) && after.names[other] == before.names[other]
                       && after.dirty[other] == before.dirty[other] && after.hasBaseline[other] == before.hasBaseline[other]
                       && after.baselines[other] == before.baselines[other],
                   "a load touches nothing but the live values and the active set's name and baseline");
}

/** Saves the live values as a user preset, which must work whatever was
    loaded before; returns the file's bytes. */
juce::MemoryBlock saveCheckPreset()
{
    juce::String savedName;
    juce::File savedFile;
    const auto result = store().saveUserPreset (checkPresetName, savedName, savedFile);
    fuzz::require (result.wasOk() && savedName == "User/" + checkPresetName && savedFile.existsAsFile(),
                   "a user preset can be saved after the load");

    juce::MemoryBlock bytes;
    fuzz::require (savedFile.loadFileAsData (bytes) && bytes.getSize() > 0, "a saved user preset can be read");
    return bytes;
}

/** The same, and the saved file loads again, giving back the live values. */
juce::MemoryBlock saveCheckPresetAndLoadItBack (MorlithAudioProcessor& p)
{
    const auto bytes = saveCheckPreset();
    const fuzz::ProcessorState before (p);
    fuzz::require (store().load (store().resolve ("User/" + checkPresetName)), "a saved user preset loads");
    const fuzz::ProcessorState after (p);

    for (size_t i = 0; i < before.values.size(); ++i)
        fuzz::require (std::abs (after.values[i] - before.values[i]) <= 1.0e-6f, "a saved user preset gives back the values it was saved with");

    return bytes;
}

/** Writes the bytes as the fuzzed preset file. In place: File::replaceWithData
    would delete the file for no bytes rather than leave it empty. */
void writeFuzzedPreset (const void* data, size_t size)
{
    juce::FileOutputStream out (store().resolve (fuzzedPresetName));
    fuzz::require (out.openedOk() && out.setPosition (0) && out.truncate().wasOk() && out.write (data, size),
                   "the preset file can be written");
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    const auto result = fuzz::initialise (seeds);
    starts();
    reference();

    // The rules that refuse damaged files leave every factory preset loadable.
    auto& p = fuzz::environment().processor;

    for (int i = 0; i < EmbeddedResources::numPresetResources; ++i)
    {
        const auto preset = embeddedPreset (i);
        writeFuzzedPreset (preset.getData(), preset.getSize());
        fuzz::require (loadAsTheWindowDoes (p, fuzzedPresetName).loaded, "every factory preset loads");
    }

    return result;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size > (std::size_t) PresetStore::maxPresetFileBytes)
        return -1;

    auto& p = fuzz::environment().processor;
    const auto& start = starts()[size % 2];
    start.state.applyTo (p);

    writeFuzzedPreset (data, size);
    const auto outcome = loadAsTheWindowDoes (p, fuzzedPresetName);

    if (outcome.loaded)
    {
        juce::MemoryBlock bytes (data, size);
        bytes.append ("", 1); // read as the store reads it, with a zero after the bytes
        checkLoaded (p, outcome, juce::String::createStringFromData (bytes.getData(), (int) size), start.state);
        saveCheckPresetAndLoadItBack (p);
    }
    else
    {
        // Nothing moved, so the save writes what it wrote from this state at
        // start-up, where that file was loaded again.
        fuzz::require (fuzz::ProcessorState (p) == start.state, "a refused preset changes nothing");
        fuzz::require (saveCheckPreset() == start.savedPreset, "saving after a refused load writes what it writes from the start");
    }

    return 0;
}
