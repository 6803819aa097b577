/*
 * Each set is stored as a binary-XML block in slotBlocks, while the active set also exists as the
 * live parameter tree and its block may lag behind until the next capture. Blocks handed in are
 * decoded and validated, stripped of the keys that belong to no single set, and serialised again
 * before they are stored. Applying a set keeps the current bypass, so switching never changes it.
 * Capture, switch, copy and reset call one another while holding stateLock, so that lock must stay
 * re-entrant.
 */
#include "ParameterSets.h"

#include "ParamTreeValidation.h"
#include "StoredXml.h"
#include "engine/PluginProcessor.h"

// The A/B parameter sets: capture, apply, switch, copy, reset, and the
// bookkeeping that travels with a set.

namespace
{
const juce::Identifier paramType ("PARAM");
const juce::Identifier idProperty ("id");
const juce::Identifier valueProperty ("value");
const juce::Identifier isStateAProperty ("isStateA");

using ParamIDs::clampUnit;

std::unique_ptr<juce::XmlElement> decodeBlock (const juce::MemoryBlock& block)
{
    // The reader takes an int size, so a larger block would wrap in the cast below; it is treated
    // like an empty one and gives null.
    if (block.isEmpty() || block.getSize() > (size_t) std::numeric_limits<int>::max())
        return {};

    return readBinaryXml (block.getData(), (int) block.getSize());
}

/** The block's tree when it decodes to a parameter tree that passes the
    stored-set rules (only PARAM elements naming parameters, with numbers as
    values); else an invalid tree. */
juce::ValueTree decodeParamTree (const juce::MemoryBlock& block, const juce::AudioProcessorValueTreeState& state)
{
    if (auto xml = decodeBlock (block); xml != nullptr && validateParamStateXml (*xml, state, {}))
    {
        auto tree = juce::ValueTree::fromXml (*xml);

        if (tree.isValid() && tree.hasType (state.state.getType()))
            return tree;
    }

    return {};
}
} // namespace

//==============================================================================
void stripSlotOnlyKeys (juce::ValueTree& tree)
{
    // The set flag is a property of the root and bypass is a PARAM child, hence the two kinds of
    // removal. The caller's tree is changed in place.
    tree.removeProperty (isStateAProperty, nullptr);
    removeParamElement (tree, ParamIDs::bypassOn);
}

void removeParamElement (juce::ValueTree& tree, const juce::String& id)
{
    // Runs backwards because a removal shifts later children down; going forwards would skip the
    // one after it. Every match goes, duplicates included, but only among direct children.
    for (int i = tree.getNumChildren(); --i >= 0;)
    {
        const auto child = tree.getChild (i);

        if (child.hasType (paramType) && child.getProperty (idProperty).toString() == id)
            tree.removeChild (i, nullptr);
    }
}

// The target loses its own element even when the source has none; the result is then false and the
// target is left without that id.
bool copyParamElement (const juce::ValueTree& source, juce::ValueTree& target, const juce::String& id)
{
    removeParamElement (target, id);

    for (const auto& child : source)
    {
        if (child.hasType (paramType) && child.getProperty (idProperty).toString() == id)
        {
            // A tree node can have only one parent, so a copy is appended and the source stays
            // intact.
            target.appendChild (child.createCopy(), nullptr);
            return true;
        }
    }

    return false;
}

void resetTreeToDefaults (juce::ValueTree& tree, const juce::AudioProcessorValueTreeState& state)
{
    // A ValueTree is a handle to shared data, so setting a property on this copy changes the tree
    // itself. Elements with an unknown id keep their value.
    for (auto child : tree)
    {
        if (child.hasType (paramType))
            if (auto* parameter = state.getParameter (child.getProperty (idProperty).toString()))
                child.setProperty (valueProperty, defaultRealValue (*parameter), nullptr);

        resetTreeToDefaults (child, state);
    }
}

bool serialiseTreeToBlock (const juce::ValueTree& tree, juce::MemoryBlock& block)
{
    const auto xml = tree.createXml();

    if (xml == nullptr)
    {
        // Emptied so that the block's earlier contents cannot be taken for the result of this
        // call.
        block.reset();
        return false;
    }

    juce::AudioProcessor::copyXmlToBinary (*xml, block);
    return ! block.isEmpty();
}

//==============================================================================
void MorlithAudioProcessor::captureLiveStateToBlock (juce::MemoryBlock& block)
{
    const juce::ScopedLock sl (stateLock);

    // copyState brings pending parameter values into the tree and returns a deep copy, so
    // stripping it leaves the live state alone.
    auto tree = parameters.copyState();
    stripSlotOnlyKeys (tree);
    serialiseTreeToBlock (tree, block);
}

void MorlithAudioProcessor::applyBlockToLiveState (const juce::MemoryBlock& block)
{
    const juce::ScopedLock sl (stateLock);

    // Only a valid parameter tree is applied: another type would change the
    // parameter state's type and spoil every later capture, and a value that
    // is not a number would reach the parameters as 0 or infinity.
    auto tree = decodeParamTree (block, parameters);

    if (! tree.isValid())
        return;

    const auto live = parameters.copyState();
    stripSlotOnlyKeys (tree);
    // Must follow the strip, which would remove it again, and precede the replace, which would
    // otherwise not carry the current bypass over. With bypass on, a stored set holding bypass off
    // still leaves it on.
    copyParamElement (live, tree, ParamIDs::bypassOn);

    parameters.replaceState (tree);
    requestRefresh();
}

void MorlithAudioProcessor::selectSlotB()
{
    const juce::ScopedLock sl (stateLock);

    if (isStateA.load())
    {
        // Set A's edits exist only in the live parameters, so they are captured before applying B
        // overwrites them. When B is already active nothing runs, which keeps its older block from
        // replacing newer live values.
        captureLiveStateToBlock (slotBlocks[0]);
        isStateA.store (false);
        applyBlockToLiveState (slotBlocks[1]);
    }
}

void MorlithAudioProcessor::selectSlotA()
{
    const juce::ScopedLock sl (stateLock);

    if (! isStateA.load())
    {
        // Mirror of selectSlotB, with the same order: save B, switch the flag, apply A.
        captureLiveStateToBlock (slotBlocks[1]);
        isStateA.store (true);
        applyBlockToLiveState (slotBlocks[0]);
    }
}

// Gives a set's current values without changing any set. On failure the output is empty, whatever
// it held before.
bool MorlithAudioProcessor::writeSlotToBlock (int set, juce::MemoryBlock& out)
{
    const juce::ScopedLock sl (stateLock);
    const auto s = clampSlot (set);

    if (s == activeSlot())
    {
        captureLiveStateToBlock (out);
    }
    else
    {
        // Copied by construction: the framework's copy assignment hands
        // memcpy a null pointer for an empty block.
        out = juce::MemoryBlock (slotBlocks[(size_t) s]);

        // A block stored by an older build loses isStateA and bypassOn here.
        if (auto tree = decodeParamTree (out, parameters); tree.isValid())
        {
            stripSlotOnlyKeys (tree);
            serialiseTreeToBlock (tree, out);
        }
    }

    // Checks both branches at once: a capture that failed to serialise and a stored block that
    // does not decode both end as false.
    if (isParamStateBlock (out))
        return true;

    out.reset();
    return false;
}

// Replaces only the set's values; name, baseline and changed flag stay as they were, so callers
// follow up with setSlotPresetInfo where these change too.
bool MorlithAudioProcessor::restoreSlotFromBlock (int set, const juce::MemoryBlock& block)
{
    const juce::ScopedLock sl (stateLock);
    const auto s = clampSlot (set);

    // The whole document is checked before anything is stored: a PARAM with
    // an unknown ID or a value that is not a number never reaches a set.
    auto tree = decodeParamTree (block, parameters);

    if (! tree.isValid())
        return false;

    stripSlotOnlyKeys (tree);
    // Serialised into a separate block first, so a failure leaves the stored set untouched.
    juce::MemoryBlock fresh;

    if (! serialiseTreeToBlock (tree, fresh))
        return false;

    slotBlocks[(size_t) s] = std::move (fresh);

    // The apply step requests a refresh itself; an inactive set needs the explicit request.
    if (s == activeSlot())
        applyBlockToLiveState (slotBlocks[(size_t) s]);
    else
        requestRefresh();

    return true;
}

bool MorlithAudioProcessor::resetSlotToDefault (int set)
{
    const juce::ScopedLock sl (stateLock);

    // The live tree serves as a template for the structure; its values are overwritten with
    // defaults next, and the live parameters change only if this set is active.
    auto tree = parameters.copyState();
    resetTreeToDefaults (tree, parameters);
    stripSlotOnlyKeys (tree);

    juce::MemoryBlock block;

    if (! serialiseTreeToBlock (tree, block))
        return false;

    // Entries without a parameter keep 0, so the positions still line up with trackedParameters.
    std::vector<float> baseline (trackedParameters.size(), 0.0f);

    for (size_t i = 0; i < trackedParameters.size(); ++i)
        if (const auto* parameter = trackedParameters[i])
            baseline[i] = clampUnit (parameter->getDefaultValue());

    if (! restoreSlotFromBlock (set, block))
        return false;

    setSlotPresetInfo (set, "Factory/Default", false, true, baseline);
    return true;
}

bool MorlithAudioProcessor::copySlot (int from, int to)
{
    const juce::ScopedLock sl (stateLock);
    const auto source = clampSlot (from);
    const auto target = clampSlot (to);

    if (source == target)
        return true;

    juce::MemoryBlock block;

    // Going through writeSlotToBlock means that copying from the active set includes edits not yet
    // captured into its block.
    if (! writeSlotToBlock (source, block))
        return false;

    std::vector<float> baseline;
    getSlotBaseline (source, baseline);
    const auto name = getSlotPresetPath (source).trim();
    // The flag and baseline travel together, so a changed source gives a target marked as changed
    // against the same baseline.
    const auto dirty = slotDirty[(size_t) source].load();
    const auto hasBaseline = slotHasBaseline[(size_t) source].load();

    if (! restoreSlotFromBlock (target, block))
        return false;

    setSlotPresetInfo (target, name.isEmpty() ? juce::String ("Factory/Default") : name, dirty, hasBaseline, baseline);
    return true;
}

void MorlithAudioProcessor::setSlotPresetInfo (int set, const juce::String& presetName, bool dirty,
                                               bool hasBaseline, const std::vector<float>& baseline)
{
    const juce::ScopedLock sl (stateLock);
    const auto s = (size_t) clampSlot (set);

    setSlotPresetPath (set, presetName.isEmpty() ? juce::String ("Factory/Default") : presetName);

    // A set without a baseline has nothing to differ from, so dirty = true with hasBaseline =
    // false is stored as unchanged and the difference mask is cleared.
    const auto changed = dirty && hasBaseline;
    slotDirty[s].store (changed);

    if (! changed)
        slotDiffMask[s].store (0);

    slotHasBaseline[s].store (hasBaseline);

    // The stored length is fixed: a shorter input is filled up with 0 and surplus values are
    // ignored. Three entries given two values end with 0 in the third.
    for (size_t i = 0; i < slotBaseline[s].size(); ++i)
        slotBaseline[s][i].store (i < baseline.size() ? clampUnit (baseline[i]) : 0.0f, std::memory_order_relaxed);

    requestRefresh();
}

void MorlithAudioProcessor::getSlotBaseline (int set, std::vector<float>& out)
{
    const juce::ScopedLock sl (stateLock);
    const auto& values = slotBaseline[(size_t) clampSlot (set)];

    // Resized to the stored length, so the caller may pass a vector of any size.
    out.resize (values.size());

    for (size_t i = 0; i < values.size(); ++i)
        out[i] = values[i].load (std::memory_order_relaxed);
}

bool MorlithAudioProcessor::isParamStateBlock (const juce::MemoryBlock& block)
{
    const juce::ScopedLock sl (stateLock);
    return decodeParamTree (block, parameters).isValid();
}

juce::String MorlithAudioProcessor::formatBaseline (int set)
{
    juce::StringArray values;

    // Nine decimals each, so 0.25 is written as "0.250000000". The order is that of slotBaseline,
    // and the restore assigns the values back by position alone.
    for (const auto& value : slotBaseline[(size_t) clampSlot (set)])
        values.add (juce::String (value.load (std::memory_order_relaxed), 9));

    return values.joinIntoString (",");
}
