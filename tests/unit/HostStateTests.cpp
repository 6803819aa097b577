#include "engine/PluginProcessor.h"
#include "support/ProcessorSnapshot.h"
#include "support/StateTestHelpers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <thread>

using namespace statetest;

namespace
{
// Goes through the framework's own writer, so the header, the length and the trailing zero fit the
// XML again after an edit. Damage made this way lies in the document alone, never in its envelope.
juce::MemoryBlock encode (const juce::XmlElement& xml)
{
    juce::MemoryBlock blob;
    juce::AudioProcessor::copyXmlToBinary (xml, blob);
    return blob;
}

/** The text the framework's parser reads from a blob. */
juce::String textOf (const juce::MemoryBlock& blob)
{
    // The text starts after eight header bytes, four of magic and four of length, and ends before
    // one zero byte, hence 8 and 9. The blob must hold at least nine bytes, or the count goes
    // negative.
    return juce::String::fromUTF8 (static_cast<const char*> (blob.getData()) + 8, (int) blob.getSize() - 9);
}

// Changes the first child of that name, which must exist because the pointer is used unchecked.
// Old content goes first, as the new text would otherwise be added behind it.
void setText (juce::XmlElement& state, const char* child, const juce::String& text)
{
    auto* element = state.getChildByName (child);
    element->deleteAllChildElements();
    element->addTextElement (text);
}

/** The base-64 text of a set block holding the document. */
juce::String setText (const juce::String& paramsDocument)
{
    // The framework writes the byte count in decimal, a dot, then the encoded characters. The
    // cases that damage a set's text rely on this form.
    return blockFromXml (paramsDocument).toBase64Encoding();
}

// Keeps the order of the attributes, so comparing the list also fixes the order in which they are
// written, which byte-identical saves depend on.
juce::StringArray attributeNames (const juce::XmlElement& element)
{
    juce::StringArray names;
    for (int i = 0; i < element.getNumAttributes(); ++i)
        names.add (element.getAttributeName (i));
    return names;
}

// Joins without a trailing comma: "0.5" three times gives "0.5,0.5,0.5". The number of values is
// therefore exactly the count, which the cases with 16 and 18 values need.
juce::String repeated (const juce::String& value, int count)
{
    juce::StringArray values;
    for (int i = 0; i < count; ++i)
        values.add (value);
    return values.joinIntoString (",");
}

std::vector<float> baselineOf (MorlithAudioProcessor& p, int set)
{
    std::vector<float> values;
    p.getSlotBaseline (set, values);
    return values;
}

/** A set's own values, normalised in tracked order: its clean baseline. */
std::vector<float> ownValuesOf (MorlithAudioProcessor& p, const juce::MemoryBlock& block)
{
    std::vector<float> values;

    // Follows the order of trackedParameters because stored baselines are compared element by
    // element with this list. The block holds real values as text, so each is converted to the 0
    // to 1 range with its own parameter.
    for (auto* parameter : p.trackedParameters)
        values.push_back (parameter->convertTo0to1 (valueIn (block, parameter->getParameterID().toRawUTF8()).getFloatValue()));

    return values;
}

/** Set B active with its own values, A in its block, both named. */
void giveOwnState (MorlithAudioProcessor& p)
{
    // Set before prepareToPlay, whose first call fills both sets from the live parameters, so -5
    // is in A and B. The later kem value of 70 is set with B active and belongs to B alone.
    setReal (p, ParamIDs::outputGain, -5.0f);
    p.prepareToPlay (44100.0, 128);
    p.selectSlotB();
    setReal (p, ParamIDs::kem, 70.0f);
    // The two flags are the changed flag and the baseline flag. A gets neither, so a restore that
    // gives A a baseline shows up against the snapshot taken before it.
    p.setSlotPresetInfo (0, "User/TargetA", false, false, {});
    p.setSlotPresetInfo (1, "User/TargetB", true, true, flatBaseline (0.5f));
    // The V3 switch and the tuning bias are not saved in the blob. Moving them off their initial
    // values shows whether a restore leaves them alone.
    p.setV3Enabled (true);
    p.setTuningBias (0.3f);
}

/** Two processors with different, non-default states: the source saves the
    blob that the cases damage, the target receives it. */
class HostState : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Input gain 3 and mix 40 are copied into both sets by the first prepareToPlay. After the
        // switch to B, input gain -6 and bass frequency 120 change B only, so the sets differ in
        // two values and share the mix.
        setReal (source, ParamIDs::inputGain, 3.0f);
        setReal (source, ParamIDs::globalMix, 40.0f);
        source.prepareToPlay (48000.0, 256);
        source.selectSlotB();
        setReal (source, ParamIDs::inputGain, -6.0f);
        setReal (source, ParamIDs::bassFrequency, 120.0f);

        baselineA = flatBaseline (0.25f);
        // One value that differs from the rest reveals a shifted or reversed list. All the
        // baseline numbers here are exact in binary, so they survive the text with nine decimals
        // and can be compared with plain equality.
        baselineA[0] = 0.125f;
        baselineB = flatBaseline (0.75f);
        source.setSlotPresetInfo (0, "User/Alpha", true, true, baselineA);
        source.setSlotPresetInfo (1, "User/Beta", false, true, baselineB);
        setReal (source, ParamIDs::bypassOn, 1.0f);
        // Both settings start switched on and also read as on when their attribute is missing.
        // Saving them as off makes a restored value distinguishable from a default.
        source.uiShortcutsEnabled.store (false);
        source.setResoPostDrive (false);
        // Saving comes last because the blob must contain everything set above. B is still active
        // at this point, so the good blob says isStateA="0".
        good = save (source);

        // The target differs from the source in values, names and flags, so a refused restore and
        // a successful one cannot look alike.
        giveOwnState (target);
    }

    // Parses the good blob anew for each call, so edits do not add up and the member stays as
    // SetUp saved it.
    juce::MemoryBlock edited (const std::function<void (juce::XmlElement&)>& edit) const
    {
        auto xml = xmlOf (good);
        edit (*xml);
        return encode (*xml);
    }

    MorlithAudioProcessor source, target;
    juce::MemoryBlock good;
    std::vector<float> baselineA, baselineB;
};

/** What a restore must leave behind. */
enum class Outcome
{
    unchanged, // nothing of the processor moved
    asSaved,   // exactly what the undamaged blob restores
    aFromB,    // set A unusable: a copy of set B, which stays active
    bFromA,    // set B unusable: a copy of set A, which becomes active
    checked    // restored; a check of its own, or by default: A's baseline data was unusable
};

using Damage = std::function<juce::MemoryBlock (const juce::MemoryBlock& good)>;

// One row of the table: how to damage the good blob and what must come of it. The check runs only
// with Outcome::checked; with another outcome it would be ignored.
struct DamageCase
{
    const char* name;
    Damage damage;
    Outcome outcome;
    std::function<void (MorlithAudioProcessor&)> check = {};
};

// The edit is captured by value because the returned function is kept in a static table and runs
// long after the temporary lambda passed in has gone.
Damage xmlEdit (std::function<void (juce::XmlElement&)> edit)
{
    return [edit] (const juce::MemoryBlock& good)
    {
        auto xml = xmlOf (good);
        edit (*xml);
        return encode (*xml);
    };
}

// Works on a copy and leaves the length field as it was, so a blob cut or extended here disagrees
// with its own header. That mismatch is what most of these cases are about.
Damage byteEdit (std::function<void (juce::MemoryBlock&)> edit)
{
    return [edit] (const juce::MemoryBlock& good)
    {
        auto blob = good;
        edit (blob);
        return blob;
    };
}

// The child's name is kept as a bare pointer and must outlive the returned function, which a
// string literal does. The text is copied into the closure.
Damage stateText (const char* child, juce::String text)
{
    return xmlEdit ([child, text] (juce::XmlElement& x) { setText (x, child, text); });
}

Damage uiAttribute (const char* name, juce::String value)
{
    return xmlEdit ([name, value] (juce::XmlElement& x) { x.getChildByName ("UI")->setAttribute (name, value); });
}

Damage withoutUiAttributes (juce::StringArray names)
{
    return xmlEdit ([names] (juce::XmlElement& x)
    {
        for (const auto& name : names)
            x.getChildByName ("UI")->removeAttribute (name);
    });
}

// Builds a well-formed set block, encodes it and puts it in place of A's text. The base-64 and the
// block header are therefore valid, and only the parameters inside decide the outcome.
Damage setAParams (Values values)
{
    return stateText ("STATE_A", setText (paramsXml (values)));
}

// Hands A's current base-64 text to the edit and stores what comes back, so a case can change one
// detail of otherwise good text.
Damage editedAText (std::function<juce::String (const juce::String&)> edit)
{
    return xmlEdit ([edit] (juce::XmlElement& x) { setText (x, "STATE_A", edit (x.getChildByName ("STATE_A")->getAllSubText())); });
}

void writeLength (juce::MemoryBlock& blob, juce::uint32 length)
{
    // The length sits in bytes 4 to 7 in little-endian order whatever the machine, so it is
    // swapped on big-endian hosts before the copy. The blob must already hold its eight header
    // bytes.
    const auto le = juce::ByteOrder::swapIfBigEndian (length);
    blob.copyFrom (&le, 4, 4);
}

/** The good blob's text with one piece of it replaced by raw bytes. */
Damage replacedBytes (const char* original, std::string replacement)
{
    // Replaces the first match only: for "User/Alpha" that is the presetAPath attribute, written
    // ahead of presetA. The piece must occur in the text, since std::string::replace throws when
    // given the position of a failed find. The new blob gets a length that fits the changed text.
    return [original, replacement] (const juce::MemoryBlock& good)
    {
        auto text = textOf (good).toStdString();
        text.replace (text.find (original), std::strlen (original), replacement);
        return rawBlob (text);
    };
}

juce::String deeplyNested (int depth)
{
    // All start tags come before all end tags, so depth 2 gives <n><n></n></n>. The result is
    // well-formed at every depth, and nesting is the only thing wrong with it.
    return juce::String::repeatedString ("<n>", depth) + juce::String::repeatedString ("</n>", depth);
}

const std::vector<DamageCase>& damageCases()
{
    using P = MorlithAudioProcessor;
    const auto noData = [] (const juce::MemoryBlock&) { return juce::MemoryBlock(); };

    static const std::vector<DamageCase> cases {
        // The blob itself.
        { "empty", noData, Outcome::unchanged },
        { "header only", byteEdit ([] (juce::MemoryBlock& b) { b.setSize (8); }), Outcome::unchanged },
        { "truncated to half", byteEdit ([] (juce::MemoryBlock& b) { b.setSize (b.getSize() / 2); }), Outcome::unchanged },
        { "truncated inside the UI element", [] (const juce::MemoryBlock& g) {
              auto b = g;
              b.setSize ((size_t) textOf (g).indexOf ("baselineB01") + 8);
              return b; }, Outcome::unchanged },
        // The framework's parser accepts an end tag cut short; all the data is there.
        { "truncated inside the last end tag", byteEdit ([] (juce::MemoryBlock& b) { b.setSize (b.getSize() - 4); }), Outcome::asSaved },
        { "without its trailing zero", byteEdit ([] (juce::MemoryBlock& b) { b.setSize (b.getSize() - 1); }), Outcome::asSaved },
        { "oversized: bytes after the document", byteEdit ([] (juce::MemoryBlock& b) { b.append ("garbage<x>", 10); }), Outcome::asSaved },
        { "length beyond the data", byteEdit ([] (juce::MemoryBlock& b) { writeLength (b, (juce::uint32) b.getSize() + 1000); }), Outcome::asSaved },
        { "length zero", byteEdit ([] (juce::MemoryBlock& b) { writeLength (b, 0); }), Outcome::unchanged },
        { "length negative as a signed number", byteEdit ([] (juce::MemoryBlock& b) { writeLength (b, 0x80000000u); }), Outcome::unchanged },
        { "wrong magic", byteEdit ([] (juce::MemoryBlock& b) { b[0] = 'W'; }), Outcome::unchanged },
        { "text that is not XML", [] (const juce::MemoryBlock&) { return rawBlob (std::string ("isStateA=1")); }, Outcome::unchanged },
        { "wrong root", xmlEdit ([] (juce::XmlElement& x) { x.setTagName ("morlithPreset"); }), Outcome::unchanged },
        { "a set block instead of a state", [] (const juce::MemoryBlock&) { return blockFromXml (paramsXml ({ { "inputGain", "1" } })); }, Outcome::unchanged },
        { "a document type with entities", [] (const juce::MemoryBlock& g) {
              const auto text = textOf (g).replace ("?> <morlithState", "?> <!DOCTYPE morlithState [<!ENTITY e \"User/Evil\">]> <morlithState");
              return rawBlob (text.replace ("User/Alpha", "&e;")); }, Outcome::unchanged },
        { "nested 100000 levels deep", [] (const juce::MemoryBlock& g) {
              return rawBlob (textOf (g).replace ("</morlithState>", deeplyNested (100000) + "</morlithState>")); }, Outcome::unchanged },
        { "invalid UTF-8 in a name", replacedBytes ("User/Alpha", "User/\xff\xff\xff"), Outcome::unchanged },
        { "a lone continuation byte", replacedBytes ("User/Alpha", "User/\x90"), Outcome::unchanged },
        // Found by the host-state fuzz target: the framework reads an overlong
        // UTF-8 sequence as the character it spells out, here "&", and reads
        // past a buffer of its own on a character reference soon after.
        { "an overlong ampersand before a reference, as found", [] (const juce::MemoryBlock&) {
              return juce::MemoryBlock ("VC2!\xb8\x0a\x00\x00<_>\xc0\xa6<T>&#x0;", 21); }, Outcome::unchanged },
        { "the same with a reference in capitals", [] (const juce::MemoryBlock&) {
              return juce::MemoryBlock ("VC2!\xb8\x0a> <M>\xc0\xa6<.>&#XA;", 21); }, Outcome::unchanged },
        { "an overlong ampersand inside a set's element", replacedBytes ("<STATE_A>", "<STATE_A>\xc0\xa6<T>&#x41;"),
          Outcome::unchanged },
        { "a three-byte overlong ampersand", replacedBytes ("<UI ", "\xe0\x80\xa6<T>&#65;<UI "), Outcome::unchanged },
        { "an overlong ampersand in a name", replacedBytes ("User/Alpha", "User/\xc0\xa6<T>&#x41;"),
          Outcome::unchanged },
        { "an overlong less-than sign opening an instruction", replacedBytes ("<UI ", "\xc0\xbc?pi?>text<UI "),
          Outcome::unchanged },
        { "a character reference cut off at the end", [] (const juce::MemoryBlock& g) {
              return rawBlob (textOf (g).upToFirstOccurrenceOf ("presetAPath=\"", true, false) + "&#x"); }, Outcome::unchanged },
        { "a processing instruction before text", replacedBytes ("<UI ", "<?pi?>text<UI "), Outcome::unchanged },
        { "an ampersand that begins no reference", replacedBytes ("User/Alpha", "User & Alpha"), Outcome::unchanged },
        { "a name written with references", replacedBytes ("User/Alpha", "User/&#65;&#x6c;pha &amp; &lt;1&gt;"), Outcome::checked,
          [] (P& p) { EXPECT_EQ (p.getSlotPresetPath (0), "User/Alpha & <1>"); } },
        { "both sets unusable", xmlEdit ([] (juce::XmlElement& x) { setText (x, "STATE_A", "12"); setText (x, "STATE_B", "0."); }), Outcome::unchanged },
        { "no sets at all", xmlEdit ([] (juce::XmlElement& x) {
              x.removeChildElement (x.getChildByName ("STATE_A"), true);
              x.removeChildElement (x.getChildByName ("STATE_B"), true); }), Outcome::unchanged },
        { "unknown attributes, children and version", xmlEdit ([] (juce::XmlElement& x) {
              x.setAttribute ("pluginVersion", "9.9.9");
              x.setAttribute ("futureFlag", "1");
              x.getChildByName ("UI")->setAttribute ("futureUi", "1");
              x.createNewChildElement ("FUTURE")->setAttribute ("a", "b"); }), Outcome::asSaved },
        { "a second STATE_A after the first", xmlEdit ([] (juce::XmlElement& x) { x.createNewChildElement ("STATE_A")->addTextElement ("junk"); }), Outcome::asSaved },

        // The base-64 text of a set.
        { "B without a dot", stateText ("STATE_B", "AAAA"), Outcome::bFromA },
        { "B empty", stateText ("STATE_B", ""), Outcome::bFromA },
        { "B an empty block", stateText ("STATE_B", "0."), Outcome::bFromA },
        { "B missing", xmlEdit ([] (juce::XmlElement& x) { x.removeChildElement (x.getChildByName ("STATE_B"), true); }), Outcome::bFromA },
        { "B claiming two gigabytes", stateText ("STATE_B", "2000000000.AAAA"), Outcome::bFromA },
        { "B with a negative count", stateText ("STATE_B", "-1.AAAA"), Outcome::bFromA },
        { "B with a count beyond 32 bits", stateText ("STATE_B", "99999999999999999999.AAAA"), Outcome::bFromA },
        { "A claiming more bytes than its characters hold", editedAText ([] (const juce::String& t) {
              return juce::String (t.upToFirstOccurrenceOf (".", false, false).getIntValue() + 3) + t.fromFirstOccurrenceOf (".", true, false); }), Outcome::aFromB },
        { "A with a character outside the alphabet", editedAText ([] (const juce::String& t) {
              return t.replaceSection (t.indexOfChar ('.') + 1, 1, "!"); }), Outcome::aFromB },
        { "A with a space inside, which the framework skips", editedAText ([] (const juce::String& t) {
              return t.replaceSection (t.length() - 2, 0, " "); }), Outcome::asSaved },
        { "A with its header damaged", editedAText ([] (const juce::String& t) {
              const auto dot = t.indexOfChar ('.');
              return t.replaceSection (dot + 1, 1, t[dot + 1] == 'B' ? "C" : "B"); }), Outcome::aFromB },

        // The set blocks inside.
        { "A with an unknown ID", setAParams ({ { "inputGain", "1" }, { "volume", "1" } }), Outcome::aFromB },
        { "A with a value that is no number", setAParams ({ { "inputGain", "abc" } }), Outcome::aFromB },
        { "A with an empty value", setAParams ({ { "inputGain", "" } }), Outcome::aFromB },
        { "A with an infinite value", setAParams ({ { "inputGain", "1e999" } }), Outcome::aFromB },
        { "A with inf", setAParams ({ { "inputGain", "inf" } }), Outcome::aFromB },
        { "A with nan", setAParams ({ { "inputGain", "nan" } }), Outcome::aFromB },
        { "A with a hexadecimal value", setAParams ({ { "inputGain", "0x10" } }), Outcome::aFromB },
        { "A with a value and a unit", setAParams ({ { "inputGain", "5 dB" } }), Outcome::aFromB },
        { "A repeating an ID with another value", setAParams ({ { "inputGain", "1" }, { "inputGain", "2" } }), Outcome::aFromB },
        { "A with a nested element", stateText ("STATE_A", setText ("<morlithParams><STATE><PARAM id=\"kem\" value=\"1\"/></STATE></morlithParams>")), Outcome::aFromB },
        { "A with text inside", stateText ("STATE_A", setText ("<morlithParams>hello<PARAM id=\"kem\" value=\"1\"/></morlithParams>")), Outcome::aFromB },
        { "A with a PARAM without value", stateText ("STATE_A", setText ("<morlithParams><PARAM id=\"kem\"/></morlithParams>")), Outcome::aFromB },
        { "A with a PARAM with a child", stateText ("STATE_A", setText ("<morlithParams><PARAM id=\"kem\" value=\"1\"><x/></PARAM></morlithParams>")), Outcome::aFromB },
        { "A of another root", stateText ("STATE_A", setText ("<morlithPreset><PARAM id=\"kem\" value=\"1\"/></morlithPreset>")), Outcome::aFromB },
        { "A holding a whole state", stateText ("STATE_A", setText ("<morlithState isStateA=\"1\"/>")), Outcome::aFromB },
        { "A holding a block with a wrong magic", stateText ("STATE_A", juce::MemoryBlock ("XC2!\x10\0\0\0<morlithParams/>\0", 25).toBase64Encoding()), Outcome::aFromB },
        { "A repeating an ID with an equal value", setAParams ({ { "inputGain", "1.0" }, { "inputGain", "1" } }), Outcome::checked,
          [] (P& p) { EXPECT_EQ (valueIn (p.slotBlocks[0], ParamIDs::inputGain).getDoubleValue(), 1.0); } },
        { "A with huge values", setAParams ({ { "inputGain", "1e30" }, { "outputGain", "-1e300" } }), Outcome::checked,
          [] (P& p) {
              EXPECT_EQ (valueIn (p.slotBlocks[0], ParamIDs::inputGain).getDoubleValue(), 24.0);
              EXPECT_EQ (valueIn (p.slotBlocks[0], ParamIDs::outputGain).getDoubleValue(), -36.0); } },
        { "A with only some parameters", setAParams ({ { "kem", "12.5" } }), Outcome::checked,
          [] (P& p) {
              EXPECT_EQ (idsIn (p.slotBlocks[0]).size(), ParamIDs::numTracked);
              EXPECT_EQ (valueIn (p.slotBlocks[0], ParamIDs::kem).getDoubleValue(), 12.5);
              EXPECT_EQ (valueIn (p.slotBlocks[0], ParamIDs::mainDriveFrequency).getDoubleValue(), 2000.0);
              EXPECT_EQ (valueIn (p.slotBlocks[0], ParamIDs::globalMix).getDoubleValue(), 100.0); } },

        // Bypass is never part of a set.
        { "bypassOn inside the active set", xmlEdit ([] (juce::XmlElement& x) {
              x.setAttribute ("globalBypassOn", 0);
              setText (x, "STATE_B", setText (paramsXml ({ { "bypassOn", "1" }, { "inputGain", "-6" } }))); }), Outcome::checked,
          [] (P& p) {
              EXPECT_FLOAT_EQ (real (p, ParamIDs::bypassOn), 0.0f);
              EXPECT_FLOAT_EQ (real (p, ParamIDs::inputGain), -6.0f);
              EXPECT_EQ (valueIn (p.slotBlocks[1], ParamIDs::bypassOn), "missing"); } },

        // The active set.
        { "isStateA missing", xmlEdit ([] (juce::XmlElement& x) { x.removeAttribute ("isStateA"); }), Outcome::checked,
          [] (P& p) {
              EXPECT_TRUE (p.isStateA.load());
              EXPECT_FLOAT_EQ (real (p, ParamIDs::inputGain), 3.0f); } },
        { "isStateA as a word", xmlEdit ([] (juce::XmlElement& x) { x.setAttribute ("isStateA", "yes"); }), Outcome::checked,
          [] (P& p) { EXPECT_TRUE (p.isStateA.load()); } },

        // The UI element.
        { "UI missing", xmlEdit ([] (juce::XmlElement& x) { x.removeChildElement (x.getChildByName ("UI"), true); }), Outcome::checked,
          [] (P& p) {
              for (int s = 0; s < 2; ++s)
              {
                  EXPECT_EQ (p.getSlotPresetPath (s), "Factory/Default");
                  EXPECT_FALSE (p.slotDirty[(size_t) s].load());
                  EXPECT_EQ (baselineOf (p, s), ownValuesOf (p, p.slotBlocks[(size_t) s]));
              } } },
        { "A's baseline with 16 values", uiAttribute ("baselineA01", repeated ("0.5", 16)), Outcome::checked },
        { "A's baseline with 18 values", uiAttribute ("baselineA01", repeated ("0.5", 18)), Outcome::checked },
        { "A's baseline with a word", uiAttribute ("baselineA01", "abc," + repeated ("0.5", 16)), Outcome::checked },
        { "A's baseline with an infinite value", uiAttribute ("baselineA01", "1e999," + repeated ("0.5", 16)), Outcome::checked },
        { "A's baseline with an empty token", uiAttribute ("baselineA01", "," + repeated ("0.5", 16)), Outcome::checked },
        { "A's baseline empty", uiAttribute ("baselineA01", ""), Outcome::checked },
        { "A's baseline missing", withoutUiAttributes ({ "baselineA01" }), Outcome::checked },
        { "A without the baseline flag", withoutUiAttributes ({ "hasBaselineA" }), Outcome::checked },
        { "A's baseline flag off", uiAttribute ("hasBaselineA", "0"), Outcome::checked },
        { "A's baseline out of range", uiAttribute ("baselineA01", "-0.5,2," + repeated (" 0.5 ", 15)), Outcome::checked,
          [] (P& p) {
              const auto values = baselineOf (p, 0);
              EXPECT_EQ (values[0], 0.0f);
              EXPECT_EQ (values[1], 1.0f);
              EXPECT_EQ (values[2], 0.5f);
              EXPECT_TRUE (p.slotDirty[0].load()); } },
        { "A with only the short name", xmlEdit ([] (juce::XmlElement& x) {
              x.getChildByName ("UI")->removeAttribute ("presetAPath");
              x.getChildByName ("UI")->setAttribute ("presetA", "User/Short"); }), Outcome::checked,
          [] (P& p) { EXPECT_EQ (p.getSlotPresetPath (0), "User/Short"); } },
        { "A without names", withoutUiAttributes ({ "presetAPath", "presetA" }), Outcome::checked,
          [] (P& p) {
              EXPECT_EQ (p.getSlotPresetPath (0), "Factory/Default");
              EXPECT_EQ (p.getSlotPresetPath (1), "User/Beta"); } },
        { "A with an empty name", uiAttribute ("presetAPath", ""), Outcome::checked,
          [] (P& p) { EXPECT_EQ (p.getSlotPresetPath (0), "Factory/Default"); } },
        { "B's changed flag as a word", uiAttribute ("dirtyB", "true"), Outcome::checked,
          [] (P& p) { EXPECT_TRUE (p.slotDirty[1].load()); } },
        { "A's changed flag missing", withoutUiAttributes ({ "dirtyA" }), Outcome::checked,
          [] (P& p) { EXPECT_FALSE (p.slotDirty[0].load()); EXPECT_EQ (baselineOf (p, 0)[0], 0.125f); } },
    };

    return cases;
}

const char* outcomeName (Outcome o)
{
    // The switch has no default, so a compiler that checks enum switches can point out an outcome
    // added without a name. The empty string after it covers a value outside the enum.
    switch (o)
    {
        case Outcome::unchanged: return "unchanged";
        case Outcome::asSaved:   return "as saved";
        case Outcome::aFromB:    return "A from B";
        case Outcome::bFromA:    return "B from A";
        case Outcome::checked:   return "checked";
    }

    return "";
}
} // namespace

//==============================================================================
TEST_F (HostState, SavedBlobLayoutRightAfterConstruction)
{
    // This processor is never prepared, which is why set B has no block yet and is written as
    // "0.", a count of zero with nothing after the dot.
    MorlithAudioProcessor fresh;
    const auto blob = save (fresh);

    // Stops the test if the blob is too short, since the lines below read the header and subtract
    // 9 from an unsigned size, which would wrap around.
    ASSERT_GT (blob.getSize(), 9u);
    const auto* bytes = static_cast<const juce::uint8*> (blob.getData());
    EXPECT_EQ (juce::String::fromUTF8 ((const char*) bytes, 4), "VC2!");
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (juce::uint32) blob.getSize() - 9);
    EXPECT_EQ (bytes[blob.getSize() - 1], 0);

    const auto text = textOf (blob);
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <morlithState isStateA=\"1\" "
                                  "uiShortcutsEnabled=\"1\" bassResoPostDrive=\"1\" globalBypassOn=\"0\" "
                                  "pluginVersion=\"1.5.0\"><STATE_A>")) << text;
    // Several damage cases search for text across element borders and would find nothing if the
    // writer began to break lines.
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));
    EXPECT_TRUE (text.contains ("<STATE_B>0.</STATE_B>")) << "an empty block";

    const auto xml = xmlOf (blob);
    ASSERT_NE (xml, nullptr);
    ASSERT_EQ (xml->getNumChildElements(), 3);
    EXPECT_EQ (xml->getChildElement (0)->getTagName(), "STATE_A");
    EXPECT_EQ (xml->getChildElement (1)->getTagName(), "STATE_B");
    EXPECT_EQ (xml->getChildElement (2)->getTagName(), "UI");

    juce::MemoryBlock blockA;
    ASSERT_TRUE (blockA.fromBase64Encoding (xml->getChildElement (0)->getAllSubText()));
    // Saving has a side effect: it first writes the live parameters into the active set's block,
    // so the block in the processor and the one in the blob agree.
    EXPECT_EQ (blockA, fresh.slotBlocks[0]) << "the active set was captured for the save";
    EXPECT_TRUE (fresh.isParamStateBlock (blockA));
    EXPECT_EQ (idsIn (blockA).size(), ParamIDs::numTracked);

    const auto* ui = xml->getChildByName ("UI");
    EXPECT_EQ (attributeNames (*ui), (juce::StringArray { "presetAPath", "presetBPath", "presetA", "presetB", "dirtyA", "dirtyB",
                                                          "hasBaselineA", "hasBaselineB", "baselineA01", "baselineB01" }));
    EXPECT_EQ (ui->getNumChildElements(), 0);

    for (auto* name : { "presetAPath", "presetBPath", "presetA", "presetB" })
        EXPECT_EQ (ui->getStringAttribute (name), "Factory/Default") << name;

    for (auto* flag : { "dirtyA", "dirtyB", "hasBaselineA", "hasBaselineB" })
        EXPECT_EQ (ui->getStringAttribute (flag), "0") << flag;

    for (auto* baseline : { "baselineA01", "baselineB01" })
        EXPECT_EQ (ui->getStringAttribute (baseline), repeated ("0.000000000", 17)) << baseline;
}

TEST_F (HostState, SavedBlobCarriesFlagsNamesAndBaselines)
{
    const auto xml = xmlOf (good);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (attributeNames (*xml), (juce::StringArray { "isStateA", "uiShortcutsEnabled", "bassResoPostDrive",
                                                           "globalBypassOn", "pluginVersion" }));
    // Zero because SetUp left set B active when it saved.
    EXPECT_EQ (xml->getStringAttribute ("isStateA"), "0");
    EXPECT_EQ (xml->getStringAttribute ("uiShortcutsEnabled"), "0");
    EXPECT_EQ (xml->getStringAttribute ("bassResoPostDrive"), "0");
    EXPECT_EQ (xml->getStringAttribute ("globalBypassOn"), "1");

    const auto* ui = xml->getChildByName ("UI");
    EXPECT_EQ (ui->getStringAttribute ("presetAPath"), "User/Alpha");
    EXPECT_EQ (ui->getStringAttribute ("presetB"), "User/Beta");
    EXPECT_EQ (ui->getStringAttribute ("dirtyA"), "1");
    EXPECT_EQ (ui->getStringAttribute ("hasBaselineB"), "1");
    // The list starts with the one odd value from SetUp, followed by the other 16, which proves
    // the order as well as the format.
    EXPECT_EQ (ui->getStringAttribute ("baselineA01"), "0.125000000," + repeated ("0.250000000", 16));
    EXPECT_EQ (ui->getStringAttribute ("baselineB01"), repeated ("0.750000000", 17));
}

// The blob of a processor that was never prepared has an empty B, so a restore must fill B from A.
// The target begins with kem 70 and output gain -5, and finding 0 for both proves that its old
// values were replaced.
TEST_F (HostState, FreshBlobRestoresWithBAsACopyOfA)
{
    MorlithAudioProcessor fresh;
    const auto blob = save (fresh);

    restore (target, blob);

    EXPECT_TRUE (target.isStateA.load());
    EXPECT_EQ (target.slotBlocks[0], fresh.slotBlocks[0]);
    EXPECT_EQ (target.slotBlocks[1], target.slotBlocks[0]);
    EXPECT_FLOAT_EQ (real (target, ParamIDs::kem), 0.0f);
    EXPECT_FLOAT_EQ (real (target, ParamIDs::outputGain), 0.0f);

    for (int s = 0; s < 2; ++s)
    {
        EXPECT_EQ (target.getSlotPresetPath (s), "Factory/Default");
        // The blob itself says hasBaselineA="0" and hasBaselineB="0". The restore does not take
        // over the zeros stored with them but uses the set's own values.
        EXPECT_TRUE (target.slotHasBaseline[(size_t) s].load()) << "every restore gives both sets a baseline";
        EXPECT_FALSE (target.slotDirty[(size_t) s].load());
        EXPECT_EQ (baselineOf (target, s), ownValuesOf (target, target.slotBlocks[0]));
    }

    EXPECT_TRUE (target.setsInitialised);
    EXPECT_TRUE (target.isV3Enabled()) << "not part of the state";
    EXPECT_FLOAT_EQ (target.getTuningBias(), 0.3f) << "not part of the state";
}

// The parameter says whether set A is the active one at the moment of saving; the fixture provides
// the state with B active.
class HostStateRoundTrip : public HostState, public ::testing::WithParamInterface<bool>
{
};

TEST_P (HostStateRoundTrip, RestoresEverythingAndSavesTheSameBytes)
{
    const bool aActive = GetParam();

    if (aActive)
    {
        // Switching back to A stores B's live values in its block. Headroom is then changed in A
        // only, and the blob has to be saved again because SetUp made it with B active.
        source.selectSlotA();
        setReal (source, ParamIDs::headroom, 0.9f);
        good = save (source);
    }

    MorlithAudioProcessor fresh;
    restore (fresh, good);

    EXPECT_EQ (fresh.isStateA.load(), aActive);
    // Comparing with the source's blocks works because its last save brought the active one up to
    // date.
    EXPECT_EQ (fresh.slotBlocks[0], source.slotBlocks[0]);
    EXPECT_EQ (fresh.slotBlocks[1], source.slotBlocks[1]);
    EXPECT_FLOAT_EQ (real (fresh, ParamIDs::inputGain), aActive ? 3.0f : -6.0f);
    // Bass frequency was set to 120 with B active, so A still has 50, and headroom is 0.9 only in
    // the run that changed it in A.
    EXPECT_FLOAT_EQ (real (fresh, ParamIDs::bassFrequency), aActive ? 50.0f : 120.0f);
    EXPECT_FLOAT_EQ (real (fresh, ParamIDs::headroom), aActive ? 0.9f : 0.5f);
    EXPECT_FLOAT_EQ (real (fresh, ParamIDs::globalMix), 40.0f);
    EXPECT_FLOAT_EQ (real (fresh, ParamIDs::bypassOn), 1.0f);
    EXPECT_FALSE (fresh.uiShortcutsEnabled.load());
    EXPECT_FALSE (fresh.isResoPostDrive());

    EXPECT_EQ (fresh.getSlotPresetPath (0), "User/Alpha");
    EXPECT_EQ (fresh.getSlotPresetPath (1), "User/Beta");
    EXPECT_TRUE (fresh.slotDirty[0].load());
    EXPECT_FALSE (fresh.slotDirty[1].load());
    EXPECT_EQ (baselineOf (fresh, 0), baselineA);
    EXPECT_EQ (baselineOf (fresh, 1), baselineB);
    EXPECT_TRUE (fresh.setsInitialised);

    // Equal bytes are a stronger test than equal values: attribute order, number format and set
    // text must all come out the same. The second round shows that nothing drifts with repetition.
    const auto again = save (fresh);
    EXPECT_TRUE (again == good) << textOf (again) << "\n" << textOf (good);

    restore (fresh, again);
    EXPECT_TRUE (save (fresh) == good) << "save, restore, save again gives the same bytes";
}

// The lambda gives each run a readable suffix, which the test framework allows only in letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P (ActiveSet, HostStateRoundTrip, ::testing::Values (true, false),
                          [] (const ::testing::TestParamInfo<bool>& param) { return std::string (param.param ? "AActive" : "BActive"); });

TEST_F (HostState, DamagedBlobs)
{
    MorlithAudioProcessor reference;
    // The reference gets the same state of its own as every tested processor. Whatever a restore
    // does not touch, such as the tuning bias, then agrees in both snapshots, and a difference can
    // only come from the restore.
    giveOwnState (reference);
    restore (reference, good);
    const ProcessorSnapshot asSaved (reference);

    for (const auto& c : damageCases())
    {
        SCOPED_TRACE (juce::String (c.name) + " -> " + outcomeName (c.outcome));

        // A new processor for each row keeps one case from leaving traces in the next.
        MorlithAudioProcessor p;
        giveOwnState (p);
        const ProcessorSnapshot before (p);
        const auto blob = c.damage (good);

        p.setStateInformation (blob.getData(), (int) blob.getSize());
        const ProcessorSnapshot after (p);

        switch (c.outcome)
        {
            case Outcome::unchanged:
                EXPECT_SNAPSHOT_EQ (before, after);
                break;

            case Outcome::asSaved:
                EXPECT_SNAPSHOT_EQ (asSaved, after);
                break;

            case Outcome::aFromB:
                // Set B was active in the blob and stays so. The copy takes B's name, baseline and
                // changed flag along with its values, so A ends as User/Beta, unchanged. The live
                // values equal those of an undamaged restore, as the active set was not the
                // damaged one.
                EXPECT_FALSE (p.isStateA.load());
                EXPECT_EQ (p.slotBlocks[0], reference.slotBlocks[1]);
                EXPECT_EQ (p.slotBlocks[1], reference.slotBlocks[1]);
                EXPECT_EQ (p.getSlotPresetPath (0), "User/Beta");
                EXPECT_EQ (baselineOf (p, 0), baselineB);
                EXPECT_FALSE (p.slotDirty[0].load());
                EXPECT_EQ (after.values, asSaved.values);
                break;

            case Outcome::bFromA:
                EXPECT_TRUE (p.isStateA.load()) << "the saved active set was unusable";
                EXPECT_EQ (p.slotBlocks[0], reference.slotBlocks[0]);
                EXPECT_EQ (p.slotBlocks[1], reference.slotBlocks[0]);
                EXPECT_EQ (p.getSlotPresetPath (1), "User/Alpha");
                EXPECT_EQ (baselineOf (p, 1), baselineA);
                // A was saved as changed, and the copy in B inherits that. Bypass is still 1 below
                // because it comes from the flag of the whole state, not from either set.
                EXPECT_TRUE (p.slotDirty[1].load());
                EXPECT_FLOAT_EQ (real (p, ParamIDs::inputGain), 3.0f);
                EXPECT_FLOAT_EQ (real (p, ParamIDs::bypassOn), 1.0f);
                break;

            case Outcome::checked:
                EXPECT_TRUE (p.setsInitialised);
                EXPECT_TRUE (p.slotHasBaseline[0].load() && p.slotHasBaseline[1].load());

                if (c.check)
                {
                    c.check (p);
                }
                else
                {
                    // With A's stored baseline unusable, its current values become the baseline.
                    // The changed flag has to go with it, since a set that equals its baseline
                    // cannot count as changed. A's name and all of B's data must be unaffected.
                    EXPECT_EQ (baselineOf (p, 0), ownValuesOf (p, p.slotBlocks[0]));
                    EXPECT_FALSE (p.slotDirty[0].load()) << "even though dirtyA is 1";
                    EXPECT_EQ (p.getSlotPresetPath (0), "User/Alpha");
                    EXPECT_EQ (baselineOf (p, 1), baselineB);
                }
                break;
        }

        // Whatever came in, the processor still saves a blob that restores;
        // after a restore, saving again gives the same bytes.
        const auto saved = save (p);
        MorlithAudioProcessor check;
        restore (check, saved);
        EXPECT_TRUE (check.setsInitialised);

        // A refused blob leaves set A without a baseline, and restoring p's own save then gives it
        // one. The second save would differ in that flag, so the comparison holds only for
        // processors that have been through a restore.
        if (c.outcome != Outcome::unchanged)
        {
            EXPECT_EQ (textOf (save (check)), textOf (saved));
        }
    }
}

TEST_F (HostState, BypassFollowsOnlyTheSavedFlag)
{
    // A null flag stands for a missing attribute, and then the bypass from before the restore
    // remains, whether on or off. The other rows start from the opposite of what they expect, so a
    // restore that did nothing would fail.
    struct Case { const char* flag; bool bypassBefore; bool expected; };
    const Case cases[] {
        { "1", false, true }, { "0", true, false }, { "true", false, true },
        { nullptr, true, true }, { nullptr, false, false },
    };

    for (const auto& c : cases)
    {
        const auto blob = edited ([&c] (juce::XmlElement& x)
        {
            if (c.flag != nullptr)
                x.setAttribute ("globalBypassOn", c.flag);
            else
                x.removeAttribute ("globalBypassOn");

            // A set that says otherwise never counts.
            setText (x, "STATE_B", setText (paramsXml ({ { "bypassOn", c.expected ? "0" : "1" }, { "inputGain", "-6" } })));
        });

        MorlithAudioProcessor p;
        setReal (p, ParamIDs::bypassOn, c.bypassBefore ? 1.0f : 0.0f);
        restore (p, blob);
        // The parameter is a float, so from 0.5 upwards it counts as on.
        EXPECT_EQ (real (p, ParamIDs::bypassOn) >= 0.5f, c.expected) << (c.flag ? c.flag : "missing") << " " << c.bypassBefore;
    }
}

TEST_F (HostState, SavedSettingsReadAsDecimalIntegers)
{
    // Any number other than zero means on, and a missing attribute does too. Leading spaces are
    // skipped and a minus sign is read, but "+1" yields no digits and "0x1" stops after the 0.
    // 4294967296 is 2 to the power of 32, whose low 32 bits are all zero, yet it must still count
    // as on.
    const std::pair<const char*, bool> cases[] {
        { nullptr, true }, { "1", true }, { "0", false }, { "", false }, { "true", false }, { "  7", true },
        { "-1", true }, { "+1", false }, { "00", false }, { "0x1", false },
        { "99999999999999999999", true }, { "4294967296", true }, { "-2147483648", true },
    };

    for (const auto& [value, expected] : cases)
    {
        for (auto* name : { "uiShortcutsEnabled", "bassResoPostDrive" })
        {
            // The names are captured by initialisers because value is a structured binding, which
            // a lambda cannot portably capture directly before C++20.
            const auto blob = edited ([name = name, value = value] (juce::XmlElement& x)
            {
                // The good blob has both settings off. Turning both on first means the one not
                // under test must read as on, which the last check uses to catch attributes mixed
                // up with each other.
                x.setAttribute ("uiShortcutsEnabled", 1);
                x.setAttribute ("bassResoPostDrive", 1);

                if (value == nullptr)
                    x.removeAttribute (name);
                else
                    x.setAttribute (name, value);
            });

            MorlithAudioProcessor p;
            // Starting from the opposite of the expected value makes sure the result comes from
            // the blob.
            p.uiShortcutsEnabled.store (! expected);
            p.setResoPostDrive (! expected);
            restore (p, blob);

            const bool isShortcuts = juce::String (name) == "uiShortcutsEnabled";
            EXPECT_EQ (isShortcuts ? p.uiShortcutsEnabled.load() : p.isResoPostDrive(), expected)
                << name << "=\"" << (value ? value : "(missing)") << "\"";
            EXPECT_TRUE (isShortcuts ? p.isResoPostDrive() : p.uiShortcutsEnabled.load());
        }
    }
}

TEST_F (HostState, PrepareAfterARestoreLeavesBothSetsAlone)
{
    MorlithAudioProcessor fresh;
    const auto blob = save (fresh);

    MorlithAudioProcessor p;
    restore (p, blob);
    const auto blockB = p.slotBlocks[1];
    // Changed after the restore and before the first prepareToPlay. If that call still filled the
    // sets from the live parameters, B would now hold 44 and differ from the copy taken above.
    setReal (p, ParamIDs::kem, 44.0f);
    p.prepareToPlay (44100.0, 64);
    EXPECT_EQ (p.slotBlocks[1], blockB);

    // A refused restore leaves the first prepare its work.
    MorlithAudioProcessor q;
    // Seven bytes are fewer than the header needs, so this is refused and the sets stay
    // uninitialised. The following prepareToPlay then copies the live kem value of 44 into B.
    restore (q, juce::MemoryBlock ("nothing", 7));
    EXPECT_FALSE (q.setsInitialised);
    setReal (q, ParamIDs::kem, 44.0f);
    q.prepareToPlay (44100.0, 64);
    EXPECT_EQ (valueIn (q.slotBlocks[1], ParamIDs::kem).getDoubleValue(), 44.0);
}

TEST_F (HostState, NullDataAndNegativeSizesAreRefused)
{
    // One snapshot serves all three calls, since none of them may change anything. The calls pair
    // a null pointer with a positive size, and good data with a negative and a zero size.
    const ProcessorSnapshot before (target);
    target.setStateInformation (nullptr, 100);
    target.setStateInformation (good.getData(), -1);
    target.setStateInformation (good.getData(), 0);
    EXPECT_SNAPSHOT_EQ (before, ProcessorSnapshot (target));
}

TEST_F (HostState, CrossThreadSaveAndRestoreWhileSetsSwitchAndParametersMove)
{
    // The host saves and restores on its own thread, the window switches,
    // copies and resets sets on the message thread, automation moves
    // parameters from a third: stateLock keeps every blob whole.
    std::atomic<bool> done { false };
    // The worker thread only counts failures, and the main thread checks the total once both
    // threads have ended.
    std::atomic<int> badBlobs { 0 };

    std::thread hostThread ([&]
    {
        for (int i = 0; i < 300; ++i)
        {
            const auto blob = save (target);
            const auto xml = xmlOf (blob);

            if (xml == nullptr || xml->getNumChildElements() != 3 || ! target.isParamStateBlock (target.slotBlocks[0]))
                ++badBlobs;

            // Rounds 0, 3, 6 and so on restore the good blob, and the others put back what was
            // just saved. The processor is therefore pulled back regularly to names and values
            // that the other threads did not produce.
            restore (target, i % 3 == 0 ? good : blob);
        }

        done.store (true);
    });

    std::thread automation ([&]
    {
        auto& gain = parameter (target, ParamIDs::inputGain);
        auto& mix = parameter (target, ParamIDs::globalMix);

        for (int i = 0; ! done.load(); ++i)
        {
            // The two counters wrap after 100 and 37 steps. As these share no factor, a pair of
            // values repeats only after 3700 rounds, which varies the combinations a save can
            // meet. Both stay below 1, within the normalised range.
            gain.setValueNotifyingHost ((float) (i % 100) / 100.0f);
            mix.setValueNotifyingHost ((float) (i % 37) / 37.0f);
        }
    });

    // The test's own thread plays the message thread and calls handleAsyncUpdate directly. Taking
    // the operations in turn mixes them with the host thread, which alone decides when to stop.
    for (int i = 0; ! done.load(); ++i)
    {
        switch (i % 5)
        {
            case 0: target.selectSlotB(); break;
            case 1: target.copySlot (1, 0); break;
            case 2: target.selectSlotA(); break;
            case 3: target.resetSlotToDefault (1); break;
            default: target.handleAsyncUpdate(); break;
        }
    }

    // Both threads use locals of this test by reference, so they must end before it returns, and
    // before the counter and the processor are read below.
    hostThread.join();
    automation.join();

    EXPECT_EQ (badBlobs.load(), 0);
    // With the processor at rest again, a save, a restore and another save must agree to the byte,
    // so the turmoil has left a state that can be stored completely.
    const auto blob = save (target);
    restore (target, blob);
    EXPECT_TRUE (save (target) == blob);
}
