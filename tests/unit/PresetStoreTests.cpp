#include "support/FoundPresets.h"
#include "support/PresetTestSupport.h"

using namespace PresetTestSupport;

namespace
{
/** A processor's parameters with a store of their own in a temporary root. */
class PresetStoreTest : public ::testing::Test
{
protected:
    juce::File root() const { return temp.folder; }
    /** A file in "User" by its name as it stands (getChildFile would read a
        name that starts with "~" as the home folder). */
    juce::File user (const juce::String& name) const
    {
        return juce::File (root().getChildFile ("User").getFullPathName() + "/" + name);
    }

    /** Files in the store's folders other than the factory presets. */
    juce::StringArray nonFactoryFiles() const
    {
        juce::StringArray names;

        for (const auto& f : root().findChildFiles (juce::File::findFilesAndDirectories, true, "*", juce::File::FollowSymlinks::no))
            if (! f.isAChildOf (root().getChildFile ("Factory")) && f.getFileName() != shippedPresetMarkerName)
                names.add (f.getRelativePathFrom (root()));

        names.sort (false);
        return names;
    }

    /** Non-default values everywhere, so that a load that changes anything shows. */
    void setDistinctValues()
    {
        setReal (processor.parameters, ParamIDs::bypassOn, 1.0f);
        setReal (processor.parameters, ParamIDs::inputGain, -7.5f);
        setReal (processor.parameters, ParamIDs::outputGain, 3.25f);
        setReal (processor.parameters, ParamIDs::headroom, 0.2f);
        setReal (processor.parameters, ParamIDs::trafoOn, 0.0f);
        setReal (processor.parameters, ParamIDs::wetPolarity, 1.0f);
        setReal (processor.parameters, ParamIDs::msDelayForPhase, 2.5f);
        setReal (processor.parameters, ParamIDs::globalMix, 40.0f);
        setReal (processor.parameters, ParamIDs::clipMode, 2.0f);
        setReal (processor.parameters, ParamIDs::bassFrequency, 120.0f);
        setReal (processor.parameters, ParamIDs::mainDriveQ, 12.0f);
    }

    TemporaryFolder temp;
    MorlithAudioProcessor processor;
    PresetStore store { processor.parameters, temp.folder };
};

struct NameCase
{
    const char* name;
    const char* expected; // relative to the root; null: the empty File
};

void expectResolves (const juce::File& root, const juce::File& actual, const NameCase& c)
{
    if (c.expected == nullptr)
    {
        EXPECT_EQ (actual, juce::File()) << "'" << c.name << "' gave " << actual.getFullPathName();
        return;
    }

    // By text: getChildFile would read an expectation that starts with "~" as the home folder.
    EXPECT_EQ (actual.getFullPathName(), root.getFullPathName() + "/" + c.expected) << "'" << c.name << "'";
    EXPECT_TRUE (actual.isAChildOf (root)) << c.name;
}

void writeText (const juce::File& file, const juce::String& text)
{
    file.getParentDirectory().createDirectory();
    ASSERT_TRUE (file.replaceWithText (text, false, false, nullptr));
}

juce::MemoryBlock bytesOf (const juce::String& text) { return { text.toRawUTF8(), text.getNumBytesAsUTF8() }; }

juce::String paramLines (std::initializer_list<std::pair<const char*, const char*>> params)
{
    juce::String text;

    for (const auto& [id, value] : params)
        text << "<PARAM id=\"" << id << "\" value=\"" << value << "\"/>\n";

    return text;
}
} // namespace

//==============================================================================
TEST_F (PresetStoreTest, ConstructionCreatesTheFoldersAndInstallsTheFactoryPresets)
{
    EXPECT_TRUE (root().getChildFile ("Factory").isDirectory());
    EXPECT_TRUE (root().getChildFile ("User").isDirectory());
    EXPECT_TRUE (root().getChildFile ("Factory/Default.tav").existsAsFile());
    EXPECT_TRUE (root().getChildFile (shippedPresetMarkerName).existsAsFile());
}

TEST_F (PresetStoreTest, ResolveKeepsEveryNameInsideTheRoot)
{
    const NameCase cases[] {
        { "Kick Drum Huge", "Kick Drum Huge.tav" },
        { "Factory\\Kick Drum Huge.TAV ", "Factory/Kick Drum Huge.tav" },
        { "  /Factory/Default", "Factory/Default.tav" },
        { "User/Sub/Deep", "User/Sub/Deep.tav" },
        { "/etc/passwd", "etc/passwd.tav" },
        { "\\\\server\\share\\x", "server/share/x.tav" },
        { "../x", nullptr },
        { "Factory/../../x", nullptr },
        { "User/..", nullptr },
        { "C:x", nullptr },
        { "C:\\Windows\\win.ini", nullptr },
        { "User/a:b", nullptr },
        { "~", "~.tav" }, // a leading "~" is a character like any other
        { "~/x", "~/x.tav" },
        { "~root/x", "~root/x.tav" },
        { "User/~Pad", "User/~Pad.tav" },
        { "", nullptr },
        { "   ", nullptr },
        { ".tav", nullptr },
        { "/", nullptr },
        { "///", nullptr },
    };

    for (const auto& c : cases)
        expectResolves (root(), store.resolve (c.name), c);

    // A bare name prefers the user preset of that name.
    writeText (user ("Kick Drum Huge.tav"), "x");
    expectResolves (root(), store.resolve ("Kick Drum Huge"), { "Kick Drum Huge", "User/Kick Drum Huge.tav" });
    expectResolves (root(), store.resolve ("Kick Drum Huge.tav"), { "Kick Drum Huge.tav", "User/Kick Drum Huge.tav" });
    writeText (user ("~Pad.tav"), "x");
    expectResolves (root(), store.resolve ("~Pad"), { "~Pad", "User/~Pad.tav" });
}

TEST_F (PresetStoreTest, ResolveStrictNeedsAFactoryOrUserPrefix)
{
    const NameCase cases[] {
        { "Factory/Default", "Factory/Default.tav" },
        { "/User/My Sound.tav", "User/My Sound.tav" },
        { "User\\Mine", "User/Mine.tav" },
        { " User/x.TAV ", "User/x.tav" },
        { "factory/Default", nullptr },
        { "USER/x", nullptr },
        { "Other/x", nullptr },
        { "Default", nullptr },
        { "User/../Factory/Default", nullptr },
        { "User/C:x", nullptr },
        { "", nullptr },
    };

    for (const auto& c : cases)
        expectResolves (root(), store.resolveStrict (c.name), c);
}

TEST (PresetNames, SanitiseMakesTypedNamesSafeFileNames)
{
    struct Case { juce::String typed; juce::String expected; };
    const juce::String seventy = juce::String::repeatedString ("abcdefghij", 7);

    const Case cases[] {
        { "  My:Preset?.tav ", "My Preset" },
        { "Warm \t \t Bass", "Warm Bass" },
        { "Name...", "Name" },
        { "Name. . .", "Name" },
        { "a/b\\c|d", "a b c d" },
        { "line\nbreak\rand\x01" "control", "line break and control" },
        { "\"*<>?", "" },
        { "   ", "" },
        { ".tav", "" },
        { "x.TAV", "x" },
        { ".", "" },
        { "..", "" },
        { "...", "" },
        { "com3", "" },
        { "Lpt9.txt", "" },
        { "CON", "" },
        { "con.tav", "" },
        { "Nul.preset", "" },
        { "aux", "" },
        { "PRN ", "" },
        { "COM0", "COM0" },
        { "COM10", "COM10" },
        { "Console", "Console" },
        { seventy, seventy.substring (0, 64) },
        { juce::String::repeatedString ("a", 63) + " b", juce::String::repeatedString ("a", 63) },
        { juce::String::repeatedString ("a", 62) + ". b", juce::String::repeatedString ("a", 62) },
        { juce::String (juce::CharPointer_UTF8 ("\xc3\x9c" "ber B\xc3\xa4ss")), juce::String (juce::CharPointer_UTF8 ("\xc3\x9c" "ber B\xc3\xa4ss")) },
        { "~Pad", "~Pad" },
        { "~/Pad", "~ Pad" },
        { "Lead_temp1", "Lead_temp1" },
        { "Warm_temp1a2b3c4d", "Warm_temp1a2b3c4d" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (sanitisePresetName (c.typed), c.expected) << "'" << c.typed << "'";
}

TEST (PresetNames, NamesTooLongInBytesAreCutAtACharacterBoundary)
{
    // UTF-8: "a" 1 byte, "\xc3\xa4" 2, "\xe2\x82\xac" 3, an emoji 4. A name keeps at
    // most 237 bytes, so that "<name>.tav" and its temporary file's name
    // (18 bytes more) fit in 255.
    const auto text = [] (const char* utf8, int times)
    { return juce::String::repeatedString (juce::CharPointer_UTF8 (utf8), times); };
    const auto emoji = "\xf0\x9f\x8e\xb9";

    struct Case
    {
        const char* what;
        juce::String typed, expected;
    };
    const Case cases[] {
        { "64 ASCII characters fit", text ("a", 64), text ("a", 64) },
        { "64 two-byte characters fit", text ("\xc3\xa4", 64), text ("\xc3\xa4", 64) },
        { "64 three-byte characters fit", text ("\xe2\x82\xac", 64), text ("\xe2\x82\xac", 64) },
        { "59 emoji and one letter: 237 bytes fit", text (emoji, 59) + "a", text (emoji, 59) + "a" },
        { "59 emoji and two letters: 238 bytes", text (emoji, 59) + "ab", text (emoji, 59) + "a" },
        { "64 emoji: 256 bytes", text (emoji, 64), text (emoji, 59) },
        { "70 emoji: cut to 64 characters, then by bytes", text (emoji, 70), text (emoji, 59) },
        { "the cut leaves a space and a dot behind", text (emoji, 58) + "a. " + emoji, text (emoji, 58) + "a" },
        { "a three-byte character does not fit in two bytes", text (emoji, 58) + "abc\xe2\x82\xac",
          text (emoji, 58) + "abc" },
    };

    for (const auto& c : cases)
    {
        const auto sanitised = sanitisePresetName (c.typed);
        EXPECT_EQ (sanitised, c.expected) << c.what;
        EXPECT_LE (sanitised.getNumBytesAsUTF8(), (size_t) 237) << c.what;
        EXPECT_TRUE (c.typed.startsWith (sanitised)) << c.what << ": whole characters only";
    }
}

TEST_F (PresetStoreTest, UserPresetFileUsesTheSanitisedName)
{
    // A leading "~" is never taken for the home folder.
    for (const char* typed : { "~Pad", "~", "~root", "~/Pad", "~~" })
    {
        const auto name = sanitisePresetName (typed);
        EXPECT_EQ (store.userPresetFile (typed).getFullPathName(), user (name + ".tav").getFullPathName()) << typed;
        EXPECT_TRUE (store.userPresetFile (typed).isAChildOf (root().getChildFile ("User"))) << typed;
    }

    EXPECT_EQ (store.userPresetFile ("  My:Preset?.tav "), user ("My Preset.tav"));
    EXPECT_EQ (store.userPresetFile ("con"), juce::File());
    EXPECT_EQ (store.userPresetFile ("../../etc/passwd"), user (".. .. etc passwd.tav"));
    EXPECT_TRUE (store.userPresetFile ("../../etc/passwd").isAChildOf (root().getChildFile ("User")));
}

//==============================================================================
TEST_F (PresetStoreTest, SaveWritesTheStoreFormatAndLoadReadsItBack)
{
    setDistinctValues();
    juce::String savedName;
    juce::File savedFile;
    const auto result = store.saveUserPreset ("Round Trip", savedName, savedFile);
    ASSERT_EQ (result.code, 0) << result.message;
    EXPECT_TRUE (result.message.isEmpty());
    EXPECT_EQ (savedName, "User/Round Trip");
    EXPECT_EQ (savedFile, user ("Round Trip.tav"));

    const auto text = savedFile.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<morlithParams>\r\n  <PARAM id=\""));
    EXPECT_TRUE (text.endsWith ("</morlithParams>\r\n"));
    EXPECT_FALSE (text.contains ("isStateA"));
    EXPECT_EQ (text.replace ("\r\n", "").indexOfChar ('\n'), -1) << "CR LF line ends only";
    EXPECT_TRUE (text.contains ("<PARAM id=\"inputGain\" value=\"-7.5\"/>"));

    // The ordinary factory presets are in exactly this form, parameters in the same order.
    auto idsOf = [] (const juce::String& xmlText)
    {
        juce::StringArray ids;

        if (auto xml = juce::XmlDocument::parse (xmlText))
            for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
                ids.add (param->getStringAttribute ("id"));

        return ids;
    };

    EXPECT_EQ (idsOf (text), idsOf (embeddedPreset ("Kick Drum Huge.tav").toString()));
    EXPECT_EQ (idsOf (text).size(), ParamIDs::numParameters);

    const auto saved = snapshot (processor.parameters);
    ASSERT_TRUE (store.load (store.resolve ("Factory/Default")));
    EXPECT_NE (snapshot (processor.parameters), saved);
    ASSERT_TRUE (store.load (store.resolve ("User/Round Trip")));

    const auto loaded = snapshot (processor.parameters);

    for (size_t i = 0; i < saved.size(); ++i)
        EXPECT_NEAR (loaded[i], saved[i], 1.0e-6f) << ParamIDs::layoutOrder[i];
}

TEST_F (PresetStoreTest, LoadAcceptsBothFormsAndFillsMissingParametersWithDefaults)
{
    setDistinctValues();
    const auto file = user ("Only Input.tav");
    writeText (file, "<morlithParams>\n" + paramLines ({ { "inputGain", " 5.5 " } }) + "</morlithParams>");
    ASSERT_TRUE (store.load (file));
    EXPECT_FLOAT_EQ (realValue (processor.parameters, ParamIDs::inputGain), 5.5f);
    EXPECT_FLOAT_EQ (realValue (processor.parameters, ParamIDs::bypassOn), 0.0f) << "bypass goes to its default";
    EXPECT_FLOAT_EQ (realValue (processor.parameters, ParamIDs::globalMix), 100.0f);
    EXPECT_FLOAT_EQ (realValue (processor.parameters, ParamIDs::bassFrequency), 50.0f);
    EXPECT_FLOAT_EQ (realValue (processor.parameters, ParamIDs::clipMode), 0.0f);

    // The wrapped form, equal duplicates, values out of range clamped by the snap.
    const auto wrapped = user ("Wrapped.tav");
    writeText (wrapped, "<?xml version=\"1.0\"?>\r\n<morlithPreset isDefault=\"false\">\r\n <STATE>\r\n  <morlithParams isStateA=\"0\">\r\n"
                            + paramLines ({ { "outputGain", "1e3" }, { "kem", "12.5" }, { "kem", "1.25e1" }, { "headroom", ".25" } })
                            + "  </morlithParams>\r\n </STATE>\r\n</morlithPreset>\r\n");
    ASSERT_TRUE (store.load (wrapped));
    EXPECT_FLOAT_EQ (realValue (processor.parameters, ParamIDs::outputGain), 36.0f);
    EXPECT_FLOAT_EQ (realValue (processor.parameters, ParamIDs::kem), 12.5f);
    EXPECT_FLOAT_EQ (realValue (processor.parameters, ParamIDs::headroom), 0.25f);
    EXPECT_FLOAT_EQ (realValue (processor.parameters, ParamIDs::inputGain), 0.0f);

    // A UTF-16 file with its byte-order mark.
    const auto utf16 = user ("Wide.tav");
    const auto wideText = "<morlithParams>" + paramLines ({ { "mainDriveQ", "75" } }) + "</morlithParams>";
    juce::MemoryOutputStream wide;
    wide.writeByte ((char) 0xff);
    wide.writeByte ((char) 0xfe);

    for (auto c : wideText)
        wide.writeShort ((short) c);

    ASSERT_TRUE (utf16.replaceWithData (wide.getData(), wide.getDataSize()));
    ASSERT_TRUE (store.load (utf16));
    EXPECT_FLOAT_EQ (realValue (processor.parameters, ParamIDs::mainDriveQ), 75.0f);
}

TEST_F (PresetStoreTest, DamagedAndHostileFilesAreRefusedAndChangeNothing)
{
    struct Case { const char* what; juce::String text; };

    const auto wrap = [] (const juce::String& params) { return "<morlithParams>" + params + "</morlithParams>"; };
    const auto good = paramLines ({ { "inputGain", "3" } });

    // Deep enough to exhaust the stack of a recursive parser, small enough to be read.
    const auto deep = juce::String::repeatedString ("<a>", 300000);

    const juce::String laughs =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE morlithParams [\n <!ENTITY lol \"lol\">\n"
        " <!ENTITY lol1 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">\n"
        " <!ENTITY lol2 \"&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;\">\n"
        " <!ENTITY lol3 \"&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;\">\n"
        " <!ENTITY lol4 \"&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;\">\n"
        " <!ENTITY lol5 \"&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;\">\n"
        " <!ENTITY lol6 \"&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;\">\n"
        " <!ENTITY lol7 \"&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;\">\n"
        " <!ENTITY lol8 \"&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;\">\n"
        " <!ENTITY lol9 \"&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;\">\n"
        "]>\n<morlithParams><PARAM id=\"inputGain\" value=\"3\" note=\"&lol9;\"/></morlithParams>";

    const Case cases[] {
        { "empty file", "" },
        { "not XML", "hello, this is not a preset" },
        { "truncated", "<morlithParams><PARAM id=\"inputGain\" value=\"3\"" },
        { "wrong root", "<somethingElse>" + good + "</somethingElse>" },
        { "STATE under morlithParams", wrap ("<STATE>" + good + "</STATE>") },
        { "wrapped three levels deep", "<morlithPreset><STATE><STATE><morlithParams>" + good + "</morlithParams></STATE></STATE></morlithPreset>" },
        { "300000 levels of nesting", deep },
        { "decimal comma", wrap (paramLines ({ { "inputGain", "1,5" } })) },
        { "letters", wrap (paramLines ({ { "inputGain", "abc" } })) },
        { "empty value", wrap (paramLines ({ { "inputGain", "" } })) },
        { "unit", wrap (paramLines ({ { "inputGain", "5 dB" } })) },
        { "hexadecimal", wrap (paramLines ({ { "inputGain", "0x10" } })) },
        { "infinity", wrap (paramLines ({ { "inputGain", "inf" } })) },
        { "not a number", wrap (paramLines ({ { "inputGain", "nan" } })) },
        { "overflow", wrap (paramLines ({ { "inputGain", "1e999" } })) },
        { "one bad value among good ones", wrap (good + paramLines ({ { "kem", "12" }, { "headroom", "-" } })) },
        { "duplicate ID with another value", wrap (paramLines ({ { "inputGain", "1" }, { "inputGain", "2" } })) },
        { "unknown ID", wrap (good + paramLines ({ { "volume", "1" } })) },
        { "empty ID", wrap (good + paramLines ({ { "", "1" } })) },
        { "PARAM without value", wrap ("<PARAM id=\"inputGain\"/>") },
        { "PARAM with a child", wrap ("<PARAM id=\"inputGain\" value=\"3\"><x/></PARAM>") },
        { "text content", wrap (good + "stray text") },
        { "billion laughs", laughs },
        { "external entity", "<!DOCTYPE x [<!ENTITY e SYSTEM \"/etc/passwd\">]>" + wrap ("<PARAM id=\"inputGain\" value=\"&e;\"/>") },
        { "unknown entity", wrap ("<PARAM id=\"inputGain\" value=\"&e;\"/>") },
        { "CDATA", wrap ("<![CDATA[" + good + "]]>") },
        // Found by the preset fuzz target: the parser loops for ever on the
        // first, the framework reads past the end of the next three, and the
        // last two were checked as one value and applied as another.
        { "processing instruction followed by text", wrap (good + "<?note?>text") },
        { "only a byte-order mark", juce::String (juce::CharPointer_UTF8 ("\xef\xbb\xbf")) },
        { "reference parsed as markup", wrap (good + "&<m>&#x;") },
        { "character reference cut off by the end", "<morlithParams>" + good + "&#x4" },
        // What the host-state fuzz target found: "\xc0\xa6", kept as it is,
        // is an overlong "&" that the parser reads before "<m>&#x0;".
        { "overlong ampersand before markup", juce::String::fromUTF8 ("<morlithParams>\xc0\xa6<m>&#x0;", 25) },
        { "base64 value ahead of the value", wrap ("<PARAM id=\"inputGain\" base64:value=\"3.5555\" value=\"5\"/>") },
        { "PARAM in lower case", wrap (good + "<param id=\"kem\" value=\"12\"/>") },
    };

    setDistinctValues();
    const auto before = snapshot (processor.parameters);

    for (const auto& c : cases)
    {
        const auto file = user ("Damaged.tav");
        writeText (file, c.text);
        EXPECT_FALSE (store.load (file)) << c.what;
        EXPECT_EQ (snapshot (processor.parameters), before) << c.what;
    }

    // Found by the preset fuzz target: an overlong zero ended the text for
    // the reader's checks, and the parser went on past it to an instruction
    // followed by text, on which it loops for ever.
    const auto overlong = FoundPresets::found ("preset-overlong-*.tav");
    ASSERT_FALSE (overlong.isEmpty());

    for (const auto& found : overlong)
    {
        const auto file = user ("Damaged.tav");
        ASSERT_TRUE (found.copyFileTo (file));
        EXPECT_FALSE (store.load (file)) << found.getFileName();
        EXPECT_EQ (snapshot (processor.parameters), before) << found.getFileName();
    }

    // A 100 MB file (sparse, so the test stays quick) is refused without being read.
    const auto huge = user ("Huge.tav");
    {
        juce::FileOutputStream out (huge);
        ASSERT_TRUE (out.openedOk());
        out.writeText (wrap (good), false, false, nullptr);
        ASSERT_TRUE (out.setPosition (100 * 1024 * 1024));
        out.writeByte (' ');
    }
    ASSERT_GT (huge.getSize(), 100 * 1024 * 1024);
    EXPECT_FALSE (store.load (huge));

    // A folder, a missing file, a file that vanished after it was resolved.
    user ("Folder.tav").createDirectory();
    EXPECT_FALSE (store.load (user ("Folder.tav")));
    EXPECT_FALSE (store.load (user ("Missing.tav")));
    EXPECT_FALSE (store.load (juce::File()));

    const auto vanishing = user ("Vanishing.tav");
    writeText (vanishing, wrap (good));
    const auto resolved = store.resolve ("User/Vanishing");
    ASSERT_TRUE (vanishing.deleteFile());
    EXPECT_FALSE (store.load (resolved));

    EXPECT_EQ (snapshot (processor.parameters), before);
}

TEST_F (PresetStoreTest, NoQuoteOrDamagedTagHidesElementsFromTheLimit)
{
    // The parser ends a tag at a character it cannot read there, say a quote
    // right after the tag's name, and reads what follows as text, so a walk
    // that takes that quote for the start of a value sees no levels where the
    // parser opens one per "<a>".
    const auto levels = juce::String::repeatedString ("<a>", 100000);
    const auto good = paramLines ({ { "inputGain", "3" } });

    struct Case { juce::String what; juce::MemoryBlock bytes; };
    std::vector<Case> cases {
        { "a quote after a tag's name", bytesOf ("<morlithParams><b\"/>" + levels + "\"/></morlithParams>") },
        { "a single quote after a tag's name", bytesOf ("<morlithParams><b'/>" + levels + "'/></morlithParams>") },
        { "levels inside a value", bytesOf ("<morlithParams><PARAM id=\"kem\" value=\"" + levels + "\"/></morlithParams>") },
        { "levels inside a comment", bytesOf ("<morlithParams><!--" + levels + "-->" + good + "</morlithParams>") },
    };

    const auto found = FoundPresets::deep();
    ASSERT_EQ (found.size(), 4);

    for (const auto& f : found)
    {
        juce::MemoryBlock bytes;
        ASSERT_TRUE (f.loadFileAsData (bytes));
        cases.push_back ({ f.getFileName(), bytes });
        cases.push_back ({ f.getFileName() + " at a megabyte", FoundPresets::grownTo (bytes) });
    }

    setDistinctValues();
    const auto before = snapshot (processor.parameters);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_LE ((juce::int64) c.bytes.getSize(), PresetStore::maxPresetFileBytes);
        const auto file = user ("Deep.tav");
        ASSERT_TRUE (file.replaceWithData (c.bytes.getData(), c.bytes.getSize()));
        EXPECT_FALSE (store.load (file));
        EXPECT_EQ (snapshot (processor.parameters), before);
    }
}

TEST_F (PresetStoreTest, AWellFormedPresetLoadsUpToTheElementLimit)
{
    // The store's own form (declaration, root and PARAMs), the rest of the
    // openings as repeats of a PARAM with the same value, which are allowed.
    const auto withOpenings = [] (int openings)
    {
        juce::String text ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<morlithParams>\n");

        for (int i = 2; i < openings; ++i)
            text << "  <PARAM id=\"inputGain\" value=\"3.0\"/>\n";

        return text + "</morlithParams>\n";
    };

    const auto file = user ("Many.tav");
    writeText (file, withOpenings (PresetStore::maxPresetElementOpenings));
    ASSERT_TRUE (store.load (file));
    EXPECT_FLOAT_EQ (realValue (processor.parameters, ParamIDs::inputGain), 3.0f);

    setDistinctValues();
    const auto before = snapshot (processor.parameters);
    writeText (file, withOpenings (PresetStore::maxPresetElementOpenings + 1));
    EXPECT_FALSE (store.load (file));
    EXPECT_EQ (snapshot (processor.parameters), before);
}

//==============================================================================
TEST_F (PresetStoreTest, SaveUserPresetRefusesUnusableNamesWithoutTouchingTheDisk)
{
    struct Case { juce::String typed; int code; const char* message; };
    const Case cases[] {
        { "", 1, "Preset name cannot be empty." },
        { "  \t ", 1, "Preset name cannot be empty." },
        { "?*:|", 1, "Preset name cannot be empty." },
        { "COM1", 1, "Preset name cannot be empty." },
        { ".tav", 1, "Preset name cannot be empty." },
        { "a..b", 1, "Invalid user preset path." },
    };

    const auto filesBefore = nonFactoryFiles();

    for (const auto& c : cases)
    {
        juce::String savedName = "stale";
        juce::File savedFile = root();
        const auto result = store.saveUserPreset (c.typed, savedName, savedFile);
        EXPECT_EQ (result.code, c.code) << "'" << c.typed << "'";
        EXPECT_EQ (result.message, juce::String (c.message)) << "'" << c.typed << "'";
        EXPECT_TRUE (savedName.isEmpty());
        EXPECT_EQ (savedFile, juce::File());
    }

    EXPECT_EQ (nonFactoryFiles(), filesBefore);
}

TEST_F (PresetStoreTest, EveryNameTheSanitiserAcceptsIsSavedWhereItsNameSays)
{
    const auto emoji = juce::String (juce::CharPointer_UTF8 ("\xf0\x9f\x8e\xb9"));

    // Names that start with "~", that look like the framework's temporary
    // files, and that are too long in bytes until they are cut.
    const juce::String typedNames[] {
        "~Pad",
        "~",
        "~root",
        "Lead_temp1",
        "Warm_temp1a2b3c4d",
        juce::String::repeatedString (emoji, 64),
        juce::String::repeatedString (emoji, 59) + "a",
    };

    const auto filesBefore = nonFactoryFiles();

    for (const auto& typed : typedNames)
    {
        SCOPED_TRACE (typed);
        const auto name = sanitisePresetName (typed);
        ASSERT_TRUE (name.isNotEmpty());
        const auto expected = user (name + ".tav");
        EXPECT_LE (expected.getFileName().getNumBytesAsUTF8(), (size_t) 241);
        EXPECT_LE (PresetStore::temporaryFileFor (expected).getFileName().getNumBytesAsUTF8(), (size_t) 255);

        // Saving again over it, too (the window asks first).
        for (int round = 0; round < 2; ++round)
        {
            setReal (processor.parameters, ParamIDs::inputGain, -3.0f - (float) round);
            juce::String savedName;
            juce::File savedFile;
            const auto result = store.saveUserPreset (typed, savedName, savedFile);
            ASSERT_EQ (result.code, 0) << result.message;
            EXPECT_EQ (savedName, "User/" + name);
            EXPECT_EQ (savedFile.getFullPathName(), expected.getFullPathName());
            EXPECT_EQ (store.userPresetFile (typed), savedFile);
            EXPECT_EQ (store.resolve (savedName), savedFile);
            EXPECT_EQ (store.resolve (name), savedFile);
            EXPECT_EQ (store.resolveStrict (savedName), savedFile);

            setReal (processor.parameters, ParamIDs::inputGain, 0.0f);
            ASSERT_TRUE (store.load (savedFile));
            const auto* gain = processor.parameters.getParameter (ParamIDs::inputGain);
            EXPECT_NEAR (gain->convertFrom0to1 (gain->getValue()), -3.0f - (float) round, 0.01f);
        }

        EXPECT_TRUE (store.deleteUserPreset ("User/" + name));
    }

    EXPECT_EQ (nonFactoryFiles(), filesBefore) << "no temporary file is left behind";
}

TEST_F (PresetStoreTest, TemporaryFilesAreHiddenBesideTheirTargetAndNeverPresets)
{
    const juce::File targets[] { user ("Warm.tav"), user ("~Pad.tav"), root().getChildFile ("Factory/Default.tav"),
                                 root().getChildFile (shippedPresetMarkerName) };

    for (const auto& target : targets)
    {
        const auto temporary = PresetStore::temporaryFileFor (target);
        EXPECT_EQ (temporary.getParentDirectory(), target.getParentDirectory()) << target.getFileName();
        EXPECT_TRUE (temporary.getFileName().startsWith ("." + target.getFileName() + ".")) << temporary.getFileName();
        EXPECT_FALSE (temporary.getFileName().endsWithIgnoreCase (".tav")) << temporary.getFileName();
        EXPECT_FALSE (temporary.exists());
        EXPECT_TRUE (PresetStore::isTemporaryFile (temporary)) << temporary.getFileName();
        EXPECT_FALSE (PresetStore::isTemporaryFile (target)) << target.getFileName();
    }

    // The framework's own temporary names, which earlier versions used, are
    // left behind by a save only in "Factory": a user can type them.
    struct Case
    {
        juce::File file;
        bool leftBehind;
    };
    const auto factory = root().getChildFile ("Factory");
    const Case cases[] {
        { user ("Warm_temp1a2b3c4d.tav"), false },
        { user ("Warm_temp7.tav"), false },
        { user (".Warm_temp7.tav"), false },
        { user ("Lead_temp1.tav"), false },
        { user ("Warm.tav"), false },
        { PresetStore::temporaryFileFor (user ("Warm.tav")), true },
        { factory.getChildFile (".Default_temp1a2b3c4d.tav"), true },
        { factory.getChildFile ("Default_temp7.tav"), true },
        { factory.getChildFile ("Default_temp123456789.tav"), false },
        { factory.getChildFile ("Default_template.tav"), false },
        { factory.getChildFile ("Default.tav"), false },
        { PresetStore::temporaryFileFor (factory.getChildFile ("Default.tav")), true },
    };

    for (const auto& c : cases)
        EXPECT_EQ (store.isLeftBehindBySave (c.file), c.leftBehind) << c.file.getFullPathName();

    // A new name each time while the previous one exists.
    const auto first = PresetStore::temporaryFileFor (user ("Warm.tav"));
    writeText (first, "busy");
    EXPECT_NE (PresetStore::temporaryFileFor (user ("Warm.tav")), first);
}

TEST_F (PresetStoreTest, SaveFailuresOfTheFileSystemAreReportedAndLeaveTargetsAlone)
{
    // Each case is a real failure that also holds when the tests run as root.
    const auto blocker = root().getChildFile ("NotAFolder");
    writeText (blocker, "a regular file where a folder must be");

    struct Case { const char* what; juce::File target; int code; };
    const Case cases[] {
        { "parent is a regular file", blocker.getChildFile ("x.tav"), 2 },
        { "path under a regular file", blocker.getChildFile ("a/b/x.tav"), 2 },
        { "no target at all", juce::File(), 2 },
        // The process's own /proc folder takes no new files, not even from root
        // (for whom the permission check passes, so the temporary file fails).
        { "folder that takes no files", juce::File ("/proc/self/morlith-test.tav"), runningAsRoot() ? 4 : 3 },
    };

    for (const auto& c : cases)
    {
        const auto result = store.save (c.target);
        EXPECT_EQ (result.code, c.code) << c.what << ": " << result.message;
        EXPECT_FALSE (c.target.existsAsFile()) << c.what;
    }

    EXPECT_EQ (blocker.loadFileAsString(), "a regular file where a folder must be");

    // A non-empty folder in the target's place cannot be replaced: code 6,
    // the folder and its content stay, no temporary file is left behind.
    const auto occupied = user ("Occupied.tav");
    writeText (occupied.getChildFile ("keep.txt"), "keep");
    const auto result = store.save (occupied);
    EXPECT_EQ (result.code, 6);
    EXPECT_EQ (result.message, "Failed to replace preset target with temporary file.");
    EXPECT_EQ (occupied.getChildFile ("keep.txt").loadFileAsString(), "keep");
    EXPECT_EQ (root().getChildFile ("User").findChildFiles (juce::File::findFiles, false, "*").size(), 0);

    // A name far beyond the file system's limit fails cleanly.
    const auto overlong = user (juce::String::repeatedString ("x", 5000) + ".tav");
    EXPECT_EQ (store.resolve ("User/" + juce::String::repeatedString ("x", 5000)), overlong);
    EXPECT_NE (store.save (overlong).code, 0);
    EXPECT_FALSE (store.load (overlong));
}

TEST_F (PresetStoreTest, SaveIntoAReadOnlyFolderIsRefused)
{
    if (runningAsRoot())
        GTEST_SKIP() << "permission bits do not stop root; the root-proof failures are covered by "
                        "SaveFailuresOfTheFileSystemAreReportedAndLeaveTargetsAlone";

    const auto folder = root().getChildFile ("User/Locked");
    const auto existing = folder.getChildFile ("Existing.tav");
    writeText (existing, "old");
    ASSERT_TRUE (existing.setReadOnly (true));
    ASSERT_TRUE (folder.setReadOnly (true));

    EXPECT_EQ (store.save (folder.getChildFile ("New.tav")).code, 3);
    EXPECT_EQ (store.save (existing).code, 3);
    EXPECT_EQ (existing.loadFileAsString(), "old");
    EXPECT_FALSE (folder.getChildFile ("New.tav").exists());
}

TEST_F (PresetStoreTest, DeleteRemovesOnlyUserPresetFiles)
{
    juce::String savedName;
    juce::File savedFile;
    ASSERT_EQ (store.saveUserPreset ("Mine", savedName, savedFile).code, 0);

    EXPECT_FALSE (store.deleteUserPreset ("Factory/Default"));
    EXPECT_TRUE (root().getChildFile ("Factory/Default.tav").existsAsFile());
    EXPECT_FALSE (store.deleteUserPreset ("User/"));
    EXPECT_FALSE (store.deleteUserPreset ("user/Mine"));
    EXPECT_FALSE (store.deleteUserPreset ("Mine"));
    EXPECT_FALSE (store.deleteUserPreset ("User/../Factory/Default"));

    user ("Folder.tav").createDirectory();
    EXPECT_FALSE (store.deleteUserPreset ("User/Folder"));
    EXPECT_TRUE (user ("Folder.tav").isDirectory());

    EXPECT_TRUE (store.deleteUserPreset ("User/Mine"));
    EXPECT_FALSE (savedFile.exists());
    EXPECT_FALSE (store.deleteUserPreset ("User/Mine"));
}

TEST_F (PresetStoreTest, DeleteActsOnlyOnRegularFilesThatReallyLieInTheUserFolder)
{
    // Real links in the store's folder, to a folder outside it and within it.
    TemporaryFolder outside;
    writeText (outside.folder.getChildFile ("Victim.tav"), "outside");
    writeText (root().getChildFile ("User/Sub/Kept.tav"), "inside");
    writeText (user ("Real.tav"), "inside");

    struct Link
    {
        const char* at;
        juce::File target;
    };
    const Link links[] {
        { "Linked", outside.folder },
        { "Alias.tav", outside.folder.getChildFile ("Victim.tav") },
        { "Inner.tav", user ("Real.tav") },
        { "Dangling.tav", outside.folder.getChildFile ("Missing.tav") },
        { "Up", root() },
        { "Mirror", root().getChildFile ("User/Sub") },
    };

    // The links go first when the test ends, so that nothing follows them out.
    struct RemoveLinks
    {
        std::vector<juce::File> made;
        ~RemoveLinks()
        {
            for (const auto& f : made)
                f.deleteFile();
        }
    } linksMade;

    for (const auto& l : links)
    {
        const auto at = user (l.at);
        ASSERT_TRUE (l.target.createSymbolicLink (at, false)) << l.at;
        linksMade.made.push_back (at);
    }

    // file: what must still be there afterwards, or be gone when the preset is deleted.
    struct Case
    {
        const char* name;
        bool deleted;
        juce::File file;
    };
    const Case cases[] {
        { "User/Linked/Victim", false, outside.folder.getChildFile ("Victim.tav") },
        { "User/Alias", false, outside.folder.getChildFile ("Victim.tav") },
        { "User/Alias", false, user ("Alias.tav") },
        { "User/Inner", false, user ("Real.tav") },
        { "User/Inner", false, user ("Inner.tav") },
        { "User/Dangling", false, user ("Dangling.tav") },
        { "User/Up/Factory/Default", false, root().getChildFile ("Factory/Default.tav") },
        { "User/Up/User/Real", true, user ("Real.tav") }, // a way round that ends in "User"
        { "User/Mirror/Kept", true, root().getChildFile ("User/Sub/Kept.tav") },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (store.deleteUserPreset (c.name), c.deleted);
        const auto stays = c.file.existsAsFile() || c.file.isSymbolicLink();
        EXPECT_EQ (stays, ! c.deleted) << c.file.getFullPathName();
    }

    EXPECT_EQ (outside.folder.getChildFile ("Victim.tav").loadFileAsString(), "outside");

    // A "User" folder that is itself a link (presets kept on another disk):
    // its presets are inside it, and are deleted.
    TemporaryFolder elsewhere;
    const auto linkedRoot = elsewhere.folder.getChildFile ("Root");
    const auto presets = elsewhere.folder.getChildFile ("Presets");
    writeText (presets.getChildFile ("Mine.tav"), "mine");
    ASSERT_TRUE (linkedRoot.createDirectory());
    ASSERT_TRUE (presets.createSymbolicLink (linkedRoot.getChildFile ("User"), false));
    linksMade.made.push_back (linkedRoot.getChildFile ("User"));
    PresetStore linkedStore (processor.parameters, linkedRoot);
    EXPECT_TRUE (linkedStore.deleteUserPreset ("User/Mine"));
    EXPECT_FALSE (presets.getChildFile ("Mine.tav").exists());
}

TEST (PresetStoreRoot, ComesFromTheEnvironmentOrTheApplicationDataFolder)
{
    TemporaryFolder temp;
    MorlithAudioProcessor processor;

    {
        const ScopedPresetRoot chosen (temp.folder.getChildFile ("Chosen"));
        PresetStore store (processor.parameters, "Morlith");
        EXPECT_EQ (store.rootFolder, temp.folder.getChildFile ("Chosen"));
        EXPECT_TRUE (store.rootFolder.getChildFile ("Factory/Default.tav").existsAsFile());
    }

    // Unset (or relative), the root is the platform's folder; only the path is looked at here.
    {
        const ScopedPresetRoot relative (juce::String ("relative/path"));
        const auto expected = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                                  .getChildFile ("Tavrin/Morlith/Presets");
        EXPECT_EQ (PlatformPaths::presetRootFolder ("Morlith"), expected);
        EXPECT_EQ (PlatformPaths::presetRootFolder ("../Evil"), juce::File());
    }

    // Without a usable root the store refuses everything instead of writing elsewhere.
    PresetStore rootless (processor.parameters, juce::File());
    EXPECT_EQ (rootless.resolve ("Factory/Default"), juce::File());
    EXPECT_EQ (rootless.resolveStrict ("User/x"), juce::File());
    EXPECT_EQ (rootless.userPresetFile ("x"), juce::File());
    juce::String name;
    juce::File file;
    EXPECT_EQ (rootless.saveUserPreset ("x", name, file).code, 1);
}
