/*
 * A save refreshes the active set's block from the live parameters, then embeds both blocks as
 * base64 text beside the flags and names. A restore works in two phases: each set is decoded,
 * validated, normalised and encoded again into its own record, and only when at least one set
 * proves usable are the stored blocks, flags, live parameters and bookkeeping replaced. Both
 * directions hold stateLock throughout, and the helpers they call take it again, which relies on
 * juce::CriticalSection being re-entrant.
 */
#include "ParamTreeValidation.h"
#include "ParameterSets.h"
#include "StoredXml.h"
#include "engine/PluginProcessor.h"

// Host state save and restore: one binary-XML blob holding both parameter
// sets, which one is active, each set's preset name, baseline and changed
// flag, the bypass state and the two saved settings.

namespace
{
const juce::Identifier valueProperty ("value");

/** One set as read from a saved state, before anything is applied. */
struct SlotRestoreRecord
{
    // Holds the decoded base64 bytes at first, then the normalised tree serialised again; the
    // second form is what becomes the stored set.
    juce::MemoryBlock block;
    juce::ValueTree tree;
    juce::String presetPath { "Factory/Default" };
    // Normalised 0..1 values, one per entry of trackedParameters and in the same order.
    std::vector<float> baseline;
    // Stays false when any step of decoding or checking fails; the other set then stands in for
    // this one.
    bool present = false;
    bool dirty = false;
};

/** Splits at every comma; an empty text gives one empty token. */
juce::StringArray splitAtCommas (const juce::String& text)
{
    juce::StringArray tokens;
    int start = 0;

    // Empty tokens are kept, so n commas give n + 1 tokens: "0.5,,1" yields "0.5", "" and "1". The
    // restore depends on this when it compares the count with the number of tracked parameters.
    for (int comma = text.indexOfChar (','); comma >= 0; comma = text.indexOfChar (start, ','))
    {
        tokens.add (text.substring (start, comma));
        start = comma + 1;
    }

    tokens.add (text.substring (start));
    return tokens;
}

/** The value read as a decimal integer (leading white space, an optional
    minus sign, then the digits up to the first other character) is not 0.
    Works on the digits themselves, so no length of number can overflow. */
bool decimalIntegerIsNonZero (const juce::String& text)
{
    auto p = text.getCharPointer().findEndOfWhitespace();

    if (*p == '-')
        ++p;

    // The first non-zero digit decides: "-0012" is true at the 1, while "0.9" is false because
    // reading stops at the point. Text without leading digits is false too.
    for (; *p >= '0' && *p <= '9'; ++p)
        if (*p != '0')
            return true;

    return false;
}

/** A saved setting: on when missing, else on when its number is not 0. */
bool readSetting (const juce::XmlElement& state, const char* name)
{
    if (! state.hasAttribute (name))
        return true;

    return decimalIntegerIsNonZero (state.getStringAttribute (name));
}
} // namespace

//==============================================================================
void MorlithAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const juce::ScopedLock sl (stateLock);

    juce::XmlElement state ("morlithState");
    state.setAttribute ("isStateA", isStateA.load() ? 1 : 0);
    state.setAttribute ("uiShortcutsEnabled", uiShortcutsEnabled.load() ? 1 : 0);
    state.setAttribute ("bassResoPostDrive", bassResoPostDrive.load() ? 1 : 0);
    // Bypass is saved once for the whole plugin, because the capture strips it from both sets.
    state.setAttribute ("globalBypassOn", rawParameterValues[ParamIDs::iBypassOn]->load() >= 0.5f ? 1 : 0);

    // Must come before the blocks are encoded: edits to the active set live only in the parameters
    // until a capture, so the blob would otherwise hold outdated values.
    captureLiveStateToBlock (slotBlocks[(size_t) activeSlot()]);

    state.createNewChildElement ("STATE_A")->addTextElement (slotBlocks[0].toBase64Encoding());
    state.createNewChildElement ("STATE_B")->addTextElement (slotBlocks[1].toBase64Encoding());

    state.setAttribute ("pluginVersion", JucePlugin_VersionString);

    auto* ui = state.createNewChildElement ("UI");
    juce::String names[2];

    {
        // Taken inside stateLock and held only while both names are copied; code needing both
        // locks must keep this order to avoid a deadlock.
        const juce::ScopedLock nameLock (presetPathLock);
        names[0] = slotPresetPaths[0];
        names[1] = slotPresetPaths[1];
    }

    // Each name goes under two keys; the restore reads the "Path" key first and falls back to the
    // short one.
    ui->setAttribute ("presetAPath", names[0]);
    ui->setAttribute ("presetBPath", names[1]);
    ui->setAttribute ("presetA", names[0]);
    ui->setAttribute ("presetB", names[1]);
    ui->setAttribute ("dirtyA", slotDirty[0].load() ? 1 : 0);
    ui->setAttribute ("dirtyB", slotDirty[1].load() ? 1 : 0);
    ui->setAttribute ("hasBaselineA", slotHasBaseline[0].load() ? 1 : 0);
    ui->setAttribute ("hasBaselineB", slotHasBaseline[1].load() ? 1 : 0);
    ui->setAttribute ("baselineA01", formatBaseline (0));
    ui->setAttribute ("baselineB01", formatBaseline (1));

    copyXmlToBinary (state, destData);
}

void MorlithAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const juce::ScopedLock sl (stateLock);

    const auto state = readBinaryXml (data, sizeInBytes);

    if (state == nullptr || ! state->hasTagName ("morlithState"))
        return;

    const auto* ui = state->getChildByName ("UI");
    // Keeps the normaliser from adding a default bypass value to a set that has none.
    const juce::StringArray excluded { ParamIDs::bypassOn };
    std::array<SlotRestoreRecord, 2> records;

    // Everything is read and checked first; nothing changes until both sets
    // are known.
    for (size_t s = 0; s < records.size(); ++s)
    {
        auto& record = records[s];
        const juce::String letter (s == 0 ? "A" : "B");

        // A failure in here discards only this set, not the whole restore.
        const auto usable = [&]
        {
            const auto* element = state->getChildByName ("STATE_" + letter);

            if (element == nullptr || ! decodeBase64Block (element->getAllSubText(), record.block))
                return false;

            const auto xml = readBinaryXml (record.block.getData(), (int) record.block.getSize());

            // With no extra root tags allowed, the root must be the parameter state's own type and
            // PARAM elements cannot be wrapped.
            if (xml == nullptr || ! validateParamStateXml (*xml, parameters, {}))
                return false;

            record.tree = juce::ValueTree::fromXml (*xml);

            if (! normaliseParamTree (record.tree, parameters, excluded))
                return false;

            stripSlotOnlyKeys (record.tree);
            return serialiseTreeToBlock (record.tree, record.block);
        }();

        if (! usable)
            continue;

        record.present = true;
        record.baseline.assign (trackedParameters.size(), 0.0f);

        bool baselineRead = false;

        if (ui != nullptr)
        {
            const auto hasBaseline = ui->getBoolAttribute ("hasBaseline" + letter, false);

            // An empty name is accepted here; setSlotPresetInfo turns it into "Factory/Default".
            if (ui->hasAttribute ("preset" + letter + "Path"))
                record.presetPath = ui->getStringAttribute ("preset" + letter + "Path");
            else if (ui->hasAttribute ("preset" + letter))
                record.presetPath = ui->getStringAttribute ("preset" + letter);

            const auto tokens = splitAtCommas (ui->getStringAttribute ("baseline" + letter + "01"));

            // A baseline of the wrong length cannot be matched to parameters by position, so it is
            // ignored as a whole.
            if (hasBaseline && tokens.size() == (int) record.baseline.size())
            {
                // Parsed into a separate vector so that a bad token halfway leaves no partly
                // filled baseline in the record.
                std::vector<float> values (record.baseline.size());
                baselineRead = true;

                for (size_t i = 0; i < values.size() && baselineRead; ++i)
                {
                    double number = 0.0;
                    baselineRead = parseStrictNumber (tokens[(int) i], number);
                    values[i] = (float) juce::jlimit (0.0, 1.0, number);
                }

                if (baselineRead)
                {
                    record.baseline = values;
                    // The changed flag is taken over only together with a readable baseline, since
                    // it describes a difference from one.
                    record.dirty = ui->getBoolAttribute ("dirty" + letter, false);
                }
            }
        }

        if (! baselineRead)
        {
            // The set's own values become its clean baseline.
            for (size_t i = 0; i < trackedParameters.size(); ++i)
            {
                const auto* parameter = trackedParameters[i];
                const auto child = record.tree.getChildWithProperty ("id", trackedParameterIds[i]);

                if (parameter != nullptr && child.isValid())
                {
                    const auto& range = parameter->getNormalisableRange();
                    // Tree values are in real units, the baseline is normalised: on a linear range
                    // of 0 to 10, 2.5 becomes 0.25.
                    const auto value = range.snapToLegalValue ((float) (double) child.getProperty (valueProperty));
                    record.baseline[i] = juce::jlimit (0.0f, 1.0f, parameter->convertTo0to1 (value));
                }
            }

            record.dirty = false;
        }
    }

    // Last exit before anything is modified; the current sets survive a blob with no usable set.
    if (! records[0].present && ! records[1].present)
        return;

    auto index = state->getBoolAttribute ("isStateA", true) ? 0u : 1u;

    // If the blob names B as active but only A is usable, index goes from 1 to 0.
    if (! records[index].present)
        index = 1 - index;

    if (! records[0].present)
        records[0] = records[1];
    else if (! records[1].present)
        records[1] = records[0];

    auto* bypass = parameters.getParameter (ParamIDs::bypassOn);
    const auto globalBypass = state->getBoolAttribute ("globalBypassOn",
                                                       rawParameterValues[ParamIDs::iBypassOn]->load() >= 0.5f);

    slotBlocks[0] = std::move (records[0].block);
    slotBlocks[1] = std::move (records[1].block);
    isStateA.store (index == 0);

    uiShortcutsEnabled.store (readSetting (*state, "uiShortcutsEnabled"));
    bassResoPostDrive.store (readSetting (*state, "bassResoPostDrive"));

    applyBlockToLiveState (slotBlocks[index]);

    // Has to follow the apply step, which carries the current live bypass over and would not pick
    // up the saved one.
    if (bypass != nullptr)
        bypass->setValueNotifyingHost (globalBypass ? 1.0f : 0.0f);

    // The baseline flag is always true here, because each record either read a baseline or derived
    // one from its values.
    setSlotPresetInfo (0, records[0].presetPath, records[0].dirty, true, records[0].baseline);
    setSlotPresetInfo (1, records[1].presetPath, records[1].dirty, true, records[1].baseline);

    setsInitialised = true;
}
