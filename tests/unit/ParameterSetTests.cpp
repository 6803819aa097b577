#include "engine/PluginProcessor.h"
#include "state/ParameterSets.h"
#include "support/ProcessorSnapshot.h"
#include "support/StateTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace statetest;

namespace
{
class ParameterSets : public ::testing::Test
{
protected:
    /** Distinct values in set A (live) and set B (its block), as after a
        first prepare and a switch. */
    void giveBothSetsValues()
    {
        // Leaves A live with inputGain 3, globalMix 40 and bassFrequency at its default of 50, and
        // B stored with -6, 40 and 120. globalMix is equal in both because B starts as a copy of
        // A.
        setReal (processor, ParamIDs::inputGain, 3.0f);
        setReal (processor, ParamIDs::globalMix, 40.0f);
        processor.prepareToPlay (48000.0, 256); // B gets A's values
        processor.selectSlotB();
        setReal (processor, ParamIDs::inputGain, -6.0f);
        setReal (processor, ParamIDs::bassFrequency, 120.0f);
        // Switching back is what writes B's edits into slotBlocks[1]. Until then they exist only
        // as live values.
        processor.selectSlotA();
    }

    // A new processor starts with set A active, both blocks empty and no baselines. Several tests
    // below rely on that.
    MorlithAudioProcessor processor;
};
} // namespace

//==============================================================================
TEST_F (ParameterSets, CapturedBlockHasTheBinaryXmlLayoutWithoutSetOnlyKeys)
{
    processor.parameters.state.setProperty ("isStateA", true, nullptr); // as an older build kept it
    setReal (processor, ParamIDs::bypassOn, 1.0f);
    setReal (processor, ParamIDs::inputGain, 4.5f);

    juce::MemoryBlock block;
    processor.captureLiveStateToBlock (block);

    // Must hold before anything is read: with a smaller block, the size minus 9 used below would
    // wrap around or leave no text.
    ASSERT_GT (block.getSize(), 9u);
    const auto* bytes = static_cast<const juce::uint8*> (block.getData());
    EXPECT_EQ (juce::String::fromUTF8 ((const char*) bytes, 4), "VC2!");
    // The 9 bytes are a 4-byte marker, a 4-byte little-endian length and a closing zero. The
    // length counts the text alone.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (juce::uint32) block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    const auto text = juce::String::fromUTF8 ((const char*) bytes + 8, (int) block.getSize() - 9);
    // The root tag closes right after its name, so this also shows that no attribute was written
    // on it.
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <morlithParams>")) << text;
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));
    EXPECT_FALSE (text.contains ("isStateA"));
    EXPECT_FALSE (text.contains ("bypassOn"));

    // bypassOn is live but not tracked, so the block holds one parameter fewer than the host sees.
    EXPECT_EQ (idsIn (block).size(), ParamIDs::numTracked);
    EXPECT_DOUBLE_EQ (valueIn (block, ParamIDs::inputGain).getDoubleValue(), 4.5);
    EXPECT_TRUE (processor.isParamStateBlock (block));
}

TEST_F (ParameterSets, SwitchingBeforeAnyPrepareKeepsTheLiveValues)
{
    setReal (processor, ParamIDs::inputGain, 2.0f);
    // A is captured into its block, but B's block is still empty, so there is nothing to apply and
    // the live 2.0 carries over.
    processor.selectSlotB();

    EXPECT_FALSE (processor.isStateA.load());
    EXPECT_DOUBLE_EQ (valueIn (processor.slotBlocks[0], ParamIDs::inputGain).getDoubleValue(), 2.0);
    EXPECT_TRUE (processor.slotBlocks[1].isEmpty());
    EXPECT_FLOAT_EQ (real (processor, ParamIDs::inputGain), 2.0f);
}

TEST_F (ParameterSets, SelectingTheActiveSetDoesNothing)
{
    const ProcessorSnapshot before (processor);
    processor.selectSlotA();
    EXPECT_SNAPSHOT_EQ (before, ProcessorSnapshot (processor));
    // The snapshot shows no change in state. The empty block shows that the call returned before
    // storing A.
    EXPECT_TRUE (processor.slotBlocks[0].isEmpty()) << "no capture either";
}

TEST_F (ParameterSets, SwitchingSwapsValuesButNeitherBypassNorBookkeeping)
{
    giveBothSetsValues();
    // After the path come the changed flag, whether there is a baseline, and the baseline values.
    // The sets get different entries so that a mix-up during switching would show.
    processor.setSlotPresetInfo (0, "User/Alpha", false, true, flatBaseline (0.25f));
    processor.setSlotPresetInfo (1, "User/Beta", false, false, {});
    setReal (processor, ParamIDs::bypassOn, 1.0f);

    processor.selectSlotB();
    EXPECT_FLOAT_EQ (real (processor, ParamIDs::inputGain), -6.0f);
    EXPECT_FLOAT_EQ (real (processor, ParamIDs::bassFrequency), 120.0f);
    // B never had this edited. The 40 comes from the copy of A made at the first prepare.
    EXPECT_FLOAT_EQ (real (processor, ParamIDs::globalMix), 40.0f);
    EXPECT_FLOAT_EQ (real (processor, ParamIDs::bypassOn), 1.0f) << "bypass is not part of a set";

    // Changed while B is active, to show that returning to A does not bring back the bypass state
    // A was left with.
    setReal (processor, ParamIDs::bypassOn, 0.0f);
    processor.selectSlotA();
    EXPECT_FLOAT_EQ (real (processor, ParamIDs::inputGain), 3.0f);
    EXPECT_FLOAT_EQ (real (processor, ParamIDs::bassFrequency), 50.0f);
    EXPECT_FLOAT_EQ (real (processor, ParamIDs::bypassOn), 0.0f);

    EXPECT_EQ (processor.getSlotPresetPath (0), "User/Alpha");
    EXPECT_EQ (processor.getSlotPresetPath (1), "User/Beta");
    EXPECT_TRUE (processor.slotHasBaseline[0].load());
    EXPECT_FALSE (processor.slotHasBaseline[1].load());
    // Eleven characters cover the first value: one digit, the point and nine decimals.
    EXPECT_EQ (processor.formatBaseline (0).substring (0, 11), "0.250000000");
    // The helper answers "missing" when the block has no element with that ID.
    EXPECT_EQ (valueIn (processor.slotBlocks[1], ParamIDs::bypassOn), "missing");
}

TEST_F (ParameterSets, FirstPrepareFillsOnlyAnEmptyInactiveSet)
{
    setReal (processor, ParamIDs::headroom, 0.8f);
    processor.prepareToPlay (44100.0, 512);
    EXPECT_TRUE (processor.setsInitialised);
    EXPECT_FLOAT_EQ (valueIn (processor.slotBlocks[1], ParamIDs::headroom).getFloatValue(), 0.8f);

    // The live value now differs from B's stored 0.8, so a second fill would be visible as 0.1.
    setReal (processor, ParamIDs::headroom, 0.1f);
    processor.prepareToPlay (44100.0, 512);
    EXPECT_FLOAT_EQ (valueIn (processor.slotBlocks[1], ParamIDs::headroom).getFloatValue(), 0.8f)
        << "only the first prepare fills a set";
}

//==============================================================================
TEST_F (ParameterSets, RestoreIntoTheActiveSetKeepsTheLiveBypass)
{
    setReal (processor, ParamIDs::bypassOn, 0.0f);
    // Carries the opposite of the live bypass, so a restore that applied it would be noticed.
    const auto block = blockFromXml (paramsXml ({ { "bypassOn", "1" }, { "inputGain", "7.5" } }));

    ASSERT_TRUE (processor.restoreSlotFromBlock (0, block));
    EXPECT_FLOAT_EQ (real (processor, ParamIDs::bypassOn), 0.0f);
    EXPECT_FLOAT_EQ (real (processor, ParamIDs::inputGain), 7.5f);
    // bypassOn is removed from the stored block as well, not just skipped when the values go live.
    // Otherwise a later switch could bring it back.
    EXPECT_EQ (valueIn (processor.slotBlocks[0], ParamIDs::bypassOn), "missing");
    EXPECT_TRUE (processor.refreshRequested.load());
}

TEST_F (ParameterSets, RestoreIntoTheInactiveSetChangesOnlyItsBlock)
{
    const auto block = blockFromXml (paramsXml ({ { "bypassOn", "1" }, { "inputGain", "-3" } }));
    const ProcessorSnapshot before (processor);

    ASSERT_TRUE (processor.restoreSlotFromBlock (7, block)); // clamped to set B
    const ProcessorSnapshot after (processor);

    // Only the live values are compared, because B's block and the refresh request are meant to
    // change.
    EXPECT_EQ (after.values, before.values);
    // The text stays exactly as supplied. The block is not rewritten from parameter values, nor
    // filled up with the IDs it lacks.
    EXPECT_EQ (valueIn (processor.slotBlocks[1], ParamIDs::inputGain), "-3");
    EXPECT_EQ (idsIn (processor.slotBlocks[1]), juce::StringArray { "inputGain" });
    EXPECT_TRUE (processor.slotBlocks[0].isEmpty());
    EXPECT_TRUE (processor.refreshRequested.load());
}

TEST_F (ParameterSets, RefusedBlocksChangeNothing)
{
    giveBothSetsValues();

    juce::MemoryBlock garbage;
    garbage.append ("VC2!\x05\0\0\0hello", 13);

    const std::pair<const char*, juce::MemoryBlock> cases[] {
        { "empty", {} },
        { "not binary XML", juce::MemoryBlock ("<morlithParams/>", 16) },
        { "undecodable text", garbage },
        { "another root", blockFromXml (paramsXml ({ { "inputGain", "1" } }, "morlithState")) },
        { "a preset document", blockFromXml (paramsXml ({ { "inputGain", "1" } }, "morlithPreset")) },
        { "an unknown ID", blockFromXml (paramsXml ({ { "inputGain", "1" }, { "volume", "1" } })) },
        { "a value that is not a number", blockFromXml (paramsXml ({ { "inputGain", "abc" } })) },
        { "an infinite value", blockFromXml (paramsXml ({ { "inputGain", "1e999" } })) },
        { "a repeated value attribute", blockFromXml ("<morlithParams><PARAM id=\"kem\" value=\"1\" value=\"abc\"/></morlithParams>") },
        { "a nested element", blockFromXml ("<morlithParams><STATE><PARAM id=\"inputGain\" value=\"1\"/></STATE></morlithParams>") },
        // An overlong ampersand (the framework reads "\xc0\xa6" as "&") before
        // a character reference: as found by the parameter-tree fuzz target,
        // and inside a set.
        { "an overlong ampersand before a reference", rawBlob (std::string ("<_>\xc0\xa6<T>&#x0;")) },
        { "an overlong ampersand inside a set",
          rawBlob (std::string ("<morlithParams>\xc0\xa6<PARAM>&#XA;</morlithParams>")) },
        { "an overlong ampersand before a PARAM",
          rawBlob (std::string ("<morlithParams>\xe0\x80\xa6<PARAM id=\"kem\" value=\"1\"/>;</morlithParams>")) },
    };

    for (const auto& [name, block] : cases)
    {
        for (int set = 0; set < 2; ++set)
        {
            const ProcessorSnapshot before (processor);
            EXPECT_FALSE (processor.restoreSlotFromBlock (set, block)) << name << " into " << set;
            EXPECT_SNAPSHOT_EQ (before, ProcessorSnapshot (processor)) << name << " into " << set;
        }

        const ProcessorSnapshot before (processor);
        processor.applyBlockToLiveState (block);
        EXPECT_SNAPSHOT_EQ (before, ProcessorSnapshot (processor)) << name << " applied";
    }

    EXPECT_FALSE (processor.isParamStateBlock ({}));
    EXPECT_FALSE (processor.isParamStateBlock (garbage));
}

//==============================================================================
TEST_F (ParameterSets, ResetOfTheActiveSetPutsEverythingButBypassToDefaults)
{
    giveBothSetsValues();
    setReal (processor, ParamIDs::bypassOn, 1.0f);
    setReal (processor, ParamIDs::clipMode, 2.0f);
    // Starts out changed, with another name and a baseline of 0.9, so that the reset has to
    // replace every one of these.
    processor.setSlotPresetInfo (0, "User/Loud", true, true, flatBaseline (0.9f));

    ASSERT_TRUE (processor.resetSlotToDefault (0));

    for (auto* p : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
        ASSERT_NE (ranged, nullptr);

        if (ranged->getParameterID() == ParamIDs::bypassOn)
            EXPECT_FLOAT_EQ (ranged->getValue(), 1.0f);
        else
            EXPECT_FLOAT_EQ (ranged->getValue(), ranged->getDefaultValue()) << ranged->getParameterID();
    }

    std::vector<float> baseline;
    processor.getSlotBaseline (0, baseline);

    // Baseline entries are normalised and follow the order of trackedParameters, which is why one
    // index serves both.
    for (size_t i = 0; i < baseline.size(); ++i)
        EXPECT_FLOAT_EQ (baseline[i], processor.trackedParameters[i]->getDefaultValue()) << i;

    EXPECT_EQ (processor.getSlotPresetPath (0), "Factory/Default");
    EXPECT_TRUE (processor.slotHasBaseline[0].load());
    EXPECT_FALSE (processor.slotDirty[0].load());
    // Values and baseline are now equal, so no difference may remain marked.
    EXPECT_EQ (processor.slotDiffMask[0].load(), 0u);
}

TEST_F (ParameterSets, ResetOfTheInactiveSetLeavesTheLiveValues)
{
    giveBothSetsValues();
    const ProcessorSnapshot before (processor);

    ASSERT_TRUE (processor.resetSlotToDefault (1));

    EXPECT_EQ (ProcessorSnapshot (processor).values, before.values);
    EXPECT_EQ (valueIn (processor.slotBlocks[1], ParamIDs::inputGain).getDoubleValue(), 0.0);
    // The block stores real units: the default appears as 2000 and not as the normalised 0.5.
    EXPECT_EQ (valueIn (processor.slotBlocks[1], ParamIDs::mainDriveFrequency).getDoubleValue(), 2000.0);
    EXPECT_EQ (valueIn (processor.slotBlocks[1], ParamIDs::bypassOn), "missing");
    EXPECT_TRUE (processor.slotHasBaseline[1].load());
    // A's bookkeeping is untouched. It had no baseline and does not gain one when B is reset.
    EXPECT_FALSE (processor.slotHasBaseline[0].load());
}

TEST_F (ParameterSets, CopyOntoItselfSucceedsAndChangesNothing)
{
    giveBothSetsValues();
    const ProcessorSnapshot before (processor);
    EXPECT_TRUE (processor.copySlot (1, 1));
    // Set numbers are clamped, so -4 means 0 and this too copies A onto itself.
    EXPECT_TRUE (processor.copySlot (-4, 0));
    EXPECT_SNAPSHOT_EQ (before, ProcessorSnapshot (processor));
}

TEST_F (ParameterSets, CopyCarriesValuesAndPresetInformation)
{
    giveBothSetsValues();
    // The outer spaces are stored here and removed only when the name is copied.
    processor.setSlotPresetInfo (0, "  User/Warm  ", true, true, flatBaseline (0.5f));
    processor.setSlotPresetInfo (1, "User/Cold", false, false, {});
    setReal (processor, ParamIDs::bypassOn, 1.0f);

    ASSERT_TRUE (processor.copySlot (0, 5)); // A onto B

    EXPECT_DOUBLE_EQ (valueIn (processor.slotBlocks[1], ParamIDs::inputGain).getDoubleValue(), 3.0);
    // B held 120 before the copy, so 50 shows that its own edit was replaced.
    EXPECT_DOUBLE_EQ (valueIn (processor.slotBlocks[1], ParamIDs::bassFrequency).getDoubleValue(), 50.0);
    EXPECT_EQ (valueIn (processor.slotBlocks[1], ParamIDs::bypassOn), "missing");
    EXPECT_EQ (processor.getSlotPresetPath (1), "User/Warm") << "the copied name is trimmed";
    EXPECT_TRUE (processor.slotDirty[1].load());
    EXPECT_TRUE (processor.slotHasBaseline[1].load());
    // Compared as text, which covers all 17 values in one check.
    EXPECT_EQ (processor.formatBaseline (1), processor.formatBaseline (0));

    // B onto the active set A: the live values follow, bypass stays.
    processor.setSlotPresetInfo (1, "   ", false, true, flatBaseline (0.125f));
    ASSERT_TRUE (processor.copySlot (1, 0));
    EXPECT_EQ (processor.getSlotPresetPath (0), "Factory/Default") << "a blank name becomes the default";
    EXPECT_FALSE (processor.slotDirty[0].load());
    // B received 3 from A in the first copy, so this is the expected value now, not B's earlier
    // -6.
    EXPECT_FLOAT_EQ (real (processor, ParamIDs::inputGain), 3.0f);
    EXPECT_FLOAT_EQ (real (processor, ParamIDs::bypassOn), 1.0f);
}

TEST_F (ParameterSets, CopyFromAnEmptySetFailsWithoutChanges)
{
    // B gets a name and a baseline but no values. A copy that moved the preset information before
    // checking the block would alter A here.
    processor.setSlotPresetInfo (1, "User/Empty", true, true, flatBaseline (1.0f));
    const ProcessorSnapshot before (processor);

    EXPECT_FALSE (processor.copySlot (1, 0));
    EXPECT_SNAPSHOT_EQ (before, ProcessorSnapshot (processor));
}

TEST_F (ParameterSets, WriteSlotToBlock)
{
    // Starts with content so that the failed call can be seen to empty it, leaving the caller no
    // stale bytes.
    juce::MemoryBlock out ("junk", 4);
    EXPECT_FALSE (processor.writeSlotToBlock (1, out)) << "B's block is still empty";
    EXPECT_TRUE (out.isEmpty());

    setReal (processor, ParamIDs::outputGain, -12.0f);
    ASSERT_TRUE (processor.writeSlotToBlock (-1, out)) << "A, the active set: the live values";
    EXPECT_DOUBLE_EQ (valueIn (out, ParamIDs::outputGain).getDoubleValue(), -12.0);

    // A block kept by an older build still holds isStateA and bypassOn.
    processor.slotBlocks[1] = blockFromXml ("<morlithParams isStateA=\"0\"><PARAM id=\"bypassOn\" value=\"1\"/>"
                                            "<PARAM id=\"kem\" value=\"33\"/></morlithParams>");
    ASSERT_TRUE (processor.writeSlotToBlock (1, out));
    // Both old keys are dropped on the way out, and the parameters that B's block lacks are not
    // added.
    EXPECT_EQ (idsIn (out), juce::StringArray { "kem" });
    EXPECT_FALSE (xmlOf (out)->hasAttribute ("isStateA"));
}

//==============================================================================
TEST_F (ParameterSets, PresetInfoIsStoredClampedAndConsistent)
{
    // Some bits are set first, so that the zero expected below proves a clearing and not just the
    // initial state.
    processor.slotDiffMask[1].store (0x5u);
    processor.setSlotPresetInfo (1, " User/Spaced ", true, false, { 0.5f, 1.7f, -0.2f });

    EXPECT_EQ (processor.getSlotPresetPath (1), " User/Spaced ") << "stored unchanged";
    EXPECT_FALSE (processor.slotDirty[1].load()) << "no baseline, so never changed";
    EXPECT_EQ (processor.slotDiffMask[1].load(), 0u);
    EXPECT_FALSE (processor.slotHasBaseline[1].load());

    std::vector<float> baseline;
    processor.getSlotBaseline (1, baseline);
    // Three values went in, but a baseline always has 17: the list is padded with zeros, and each
    // value is limited to 0 to 1, so 1.7 becomes 1 and -0.2 becomes 0.
    ASSERT_EQ (baseline.size(), 17u);
    EXPECT_FLOAT_EQ (baseline[0], 0.5f);
    EXPECT_FLOAT_EQ (baseline[1], 1.0f);
    EXPECT_FLOAT_EQ (baseline[2], 0.0f);

    for (size_t i = 3; i < baseline.size(); ++i)
        EXPECT_FLOAT_EQ (baseline[i], 0.0f) << i;

    // A NaN would never match a live value and mark the set changed forever.
    processor.setSlotPresetInfo (0, {}, true, true, { std::numeric_limits<float>::quiet_NaN(), 0.75f });
    processor.getSlotBaseline (0, baseline);
    EXPECT_EQ (baseline[0], 0.0f);
    EXPECT_FLOAT_EQ (baseline[1], 0.75f);
    // A path with no text is replaced by the default name, whereas spaces around a real name are
    // kept, as set 1 shows.
    EXPECT_EQ (processor.getSlotPresetPath (0), "Factory/Default");
    EXPECT_TRUE (processor.slotDirty[0].load());
}

TEST_F (ParameterSets, BaselineTextHasNineDecimalsPerValue)
{
    juce::String zeros ("0.000000000");
    // Starts at 1 because the string already holds the first of the 17 values.
    for (int i = 1; i < 17; ++i)
        zeros << ",0.000000000";

    EXPECT_EQ (processor.formatBaseline (0), zeros);

    auto values = flatBaseline (0.0f);
    values[0] = 0.5f;
    values[1] = 1.0f;
    values[16] = 0.123456789f;
    processor.setSlotPresetInfo (1, "x", false, true, values);

    const auto text = processor.formatBaseline (1);
    const auto tokens = juce::StringArray::fromTokens (text, ",", {});
    ASSERT_EQ (tokens.size(), 17);
    EXPECT_EQ (tokens[0], "0.500000000");
    EXPECT_EQ (tokens[1], "1.000000000");
    // Compared with JUCE's own formatting because the nearest float to 0.123456789 prints as
    // 0.123456791.
    EXPECT_EQ (tokens[16], juce::String (0.123456789f, 9));
    EXPECT_FALSE (text.containsChar (' '));
}

//==============================================================================
TEST (ParameterTreeHelpers, RemoveAndCopyParamElements)
{
    auto tree = juce::ValueTree::fromXml (paramsXml ({ { "kem", "1" }, { "inputGain", "2" }, { "kem", "3" } }));
    // Has the same ID but another type, to show that removal looks at both.
    tree.appendChild (juce::ValueTree ("OTHER").setProperty ("id", "kem", nullptr), nullptr);

    // The two matches are not neighbours, so the search has to go on past the first one and cope
    // with children moving up.
    removeParamElement (tree, "kem");
    ASSERT_EQ (tree.getNumChildren(), 2) << "every kem PARAM goes, other elements stay";
    EXPECT_EQ (tree.getChild (0).getProperty ("id").toString(), "inputGain");
    EXPECT_TRUE (tree.getChild (1).hasType ("OTHER"));

    const auto source = juce::ValueTree::fromXml (paramsXml ({ { "bypassOn", "1" }, { "bypassOn", "0" } }));
    auto target = juce::ValueTree::fromXml (paramsXml ({ { "bypassOn", "0" }, { "kem", "5" } }));

    // The target's own bypassOn is removed first and the copy is added at the end, so kem moves to
    // position 0.
    EXPECT_TRUE (copyParamElement (source, target, "bypassOn"));
    ASSERT_EQ (target.getNumChildren(), 2);
    EXPECT_EQ (target.getChild (1).getProperty ("id").toString(), "bypassOn");
    EXPECT_EQ (target.getChild (1).getProperty ("value").toString(), "1") << "the first one wins, appended last";

    // The source has no kem, but the target's element is already gone by then. False therefore
    // does not mean that the target is unchanged.
    EXPECT_FALSE (copyParamElement (source, target, "kem"));
    EXPECT_EQ (target.getNumChildren(), 1) << "the target is left without one";
}

TEST (ParameterTreeHelpers, StripSlotOnlyKeys)
{
    auto tree = juce::ValueTree::fromXml ("<morlithParams isStateA=\"1\" other=\"2\"><PARAM id=\"bypassOn\" value=\"1\"/>"
                                          "<PARAM id=\"kem\" value=\"5\"/></morlithParams>");
    // One key is an attribute of the root and the other a PARAM child, so two kinds of removal are
    // needed. Unrelated attributes stay.
    stripSlotOnlyKeys (tree);
    EXPECT_FALSE (tree.hasProperty ("isStateA"));
    EXPECT_TRUE (tree.hasProperty ("other"));
    ASSERT_EQ (tree.getNumChildren(), 1);
    EXPECT_EQ (tree.getChild (0).getProperty ("id").toString(), "kem");
}

TEST (ParameterTreeHelpers, ResetTreeToDefaultsAtEveryDepth)
{
    MorlithAudioProcessor processor;
    auto tree = juce::ValueTree::fromXml ("<morlithParams><PARAM id=\"inputGain\" value=\"9\"/>"
                                          "<PARAM id=\"volume\" value=\"9\"/>"
                                          "<STATE><PARAM id=\"mainDriveFrequency\" value=\"9\"/></STATE></morlithParams>");
    // The processor's parameters supply the defaults by ID, and real units are written: 2000 for
    // mainDriveFrequency. An ID that matches no parameter keeps its value.
    resetTreeToDefaults (tree, processor.parameters);

    EXPECT_DOUBLE_EQ ((double) tree.getChild (0).getProperty ("value"), 0.0);
    EXPECT_EQ (tree.getChild (1).getProperty ("value").toString(), "9") << "names no parameter";
    EXPECT_DOUBLE_EQ ((double) tree.getChild (2).getChild (0).getProperty ("value"), 2000.0);
}

TEST (ParameterTreeHelpers, SerialiseTreeToBlock)
{
    juce::MemoryBlock block ("old", 3);
    // An invalid tree gives false and also clears the old bytes, so the block never holds stale
    // data after a failure.
    EXPECT_FALSE (serialiseTreeToBlock (juce::ValueTree(), block));
    EXPECT_TRUE (block.isEmpty());

    EXPECT_TRUE (serialiseTreeToBlock (juce::ValueTree::fromXml (paramsXml ({ { "kem", "5" } })), block));
    EXPECT_EQ (valueIn (block, "kem"), "5");
}
