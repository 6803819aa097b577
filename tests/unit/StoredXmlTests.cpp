#include "state/StoredXml.h"
#include "support/StateTestHelpers.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
/** The bytes as they are, the way a stored blob's text reaches the reader
    (String::fromUTF8 without a length would re-encode them). */
juce::String rawText (const char* bytes) { return juce::String::fromUTF8 (bytes, (int) std::strlen (bytes)); }
} // namespace

TEST (StoredXml, ElementOpeningsAreCountedGenerously)
{
    // The header and the opening of a use up two of the count, so 10 elements means eight b tags.
    const auto elements = [] (int count)
    {
        return "<?xml version=\"1.0\"?> <a>" + juce::String::repeatedString ("<b/>", count - 2) + "</a>";
    };

    EXPECT_TRUE (isSafeXmlText (elements (maxStoredXmlElements))) << "the header counts as one";
    EXPECT_FALSE (isSafeXmlText (elements (maxStoredXmlElements + 1)));

    // End tags never count; anything that might open an element does.
    EXPECT_TRUE (isSafeXmlText (juce::String::repeatedString ("</a>", 10000)));
    // Inside an attribute the character still counts: the opening of a plus the repeated ones make
    // one more than the maximum.
    EXPECT_FALSE (isSafeXmlText ("<a x=\"" + juce::String::repeatedString ("<", maxStoredXmlElements) + "\"/>"));

    for (auto* declaration : { "<!DOCTYPE a>", "<!doctype a>", "<a><!DocType a></a>" })
        EXPECT_FALSE (isSafeXmlText (declaration)) << declaration;

    EXPECT_EQ (parseStoredXml ("<!DOCTYPE a [<!ENTITY e \"x\">]><a v=\"&e;\"/>"), nullptr);
    ASSERT_NE (parseStoredXml ("<a v=\"&lt;&amp;\"/>"), nullptr);
    EXPECT_EQ (parseStoredXml ("<a v=\"&lt;&amp;\"/>")->getStringAttribute ("v"), "<&");
}

TEST (StoredXml, TextTheParserWouldReadPastIsRefused)
{
    const char* refused[] {
        "<a v=\"\xff\xff\"/>", "<a v=\"\x90\"/>", "<a v=\"\xc3\"/>", "<a>&#x", "<a>&#x41</a>", "<a>&#;</a>",
        "<a>&</a>", "<a v=\"&amp\"/>", "<a>& b;</a>",
        "<a><?pi?>text</a>", "<?xml version=\"1.0\"?><a><?pi?></a>", "<a/><?xml version=\"1.0\"?>", "<?xml version=\"1.0\"",
    };

    for (auto* text : refused)
        EXPECT_FALSE (isSafeXmlText (rawText (text))) << text;

    for (auto* text : { "<a v=\"&amp;&lt;&gt;&quot;&apos;&#65;&#x42;\"/>", "<a v=\"\xc3\xa9\xe2\x82\xac\"/>", "<a>&unknown;</a>",
                        " <?xml version=\"1.0\" encoding=\"UTF-8\"?> <a/>" })
        EXPECT_TRUE (isSafeXmlText (rawText (text))) << text;
}

TEST (StoredXml, OverlongSequencesAreRefusedAndShortestFormsKept)
{
    // The framework decodes an overlong sequence to the character it spells
    // out, so "\xc0\xa6" kept as it came is an ampersand to the parser that
    // no check of the bytes sees. An ampersand before "<" makes the parser read everything up
    // to the next ";" as a reference it does not know, and parse that name
    // again as markup: "<T>&#x0", a reference the name cut off, from which it
    // steps past the end of the name's own string.
    ASSERT_EQ (rawText ("\xc0\xa6")[0], (juce::juce_wchar) '&');

    const char* refused[] {
        "<_>\xc0\xa6<T>&#x0;",
        "<M>\xc0\xa6<.>&#XA;",
        "<a>\xc0\xa6<b>&#65;</a>",
        "<a>\xc0\xa6<b>&#x41;</a>",
        "<a>\xe0\x80\xa6<b>&#x41;</a>",
        "<a>\xf0\x80\x80\xa6<b>&#x41;</a>",
        "<a v=\"\xc0\xa6<b>&#x41;\"/>",
        "<a>\xc0\xa6#65;</a>",
        "<a>\xc0\xbc?pi?>text</a>",
        "<a>\xc0\x80</a>",
        "<a>\xc1\xbf</a>",
        "<a>\xe0\x9f\xbf</a>",
        "<a>\xf0\x8f\xbf\xbf</a>",
        "<a>\xf4\x90\x80\x80</a>",
        "<a>\xf8\x88\x80\x80\x80</a>",
    };

    for (auto* text : refused)
    {
        EXPECT_FALSE (isSafeXmlText (rawText (text))) << text;
        EXPECT_EQ (parseStoredXml (rawText (text)), nullptr) << text;
    }

    // The first and last character of each length, also right before a reference.
    for (auto* text : { "<a>\xc2\x80\xdf\xbf</a>", "<a>\xe0\xa0\x80\xef\xbf\xbf</a>",
                        "<a>\xf0\x90\x80\x80\xf4\x8f\xbf\xbf</a>", "<a>\xc3\xa9&#x41;\xe2\x82\xac&amp;</a>" })
    {
        EXPECT_TRUE (isSafeXmlText (rawText (text))) << text;
        EXPECT_NE (parseStoredXml (rawText (text)), nullptr) << text;
    }
}

TEST (StoredXml, RepeatedAttributesAreRefused)
{
    EXPECT_EQ (parseStoredXml ("<a><b v=\"1\" w=\"2\" v=\"3\"/></a>"), nullptr);
    EXPECT_EQ (parseStoredXml ("<a v=\"1\" v=\"1\"/>"), nullptr);
    EXPECT_NE (parseStoredXml ("<a v=\"1\"><b v=\"2\"/><b v=\"3\"/></a>"), nullptr);
}

TEST (StoredXml, BinaryXmlHeaderRules)
{
    juce::MemoryBlock blob;
    juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("a"), blob);

    ASSERT_NE (readBinaryXml (blob.getData(), (int) blob.getSize()), nullptr);
    EXPECT_EQ (readBinaryXml (nullptr, 100), nullptr);
    EXPECT_EQ (readBinaryXml (blob.getData(), -5), nullptr);
    EXPECT_EQ (readBinaryXml (blob.getData(), 8), nullptr);

    const auto nested = "<a>" + juce::String::repeatedString ("<b>", 5000) + juce::String::repeatedString ("</b>", 5000) + "</a>";
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt ((int) nested.getNumBytesAsUTF8());
    out << nested;
    out.writeByte (0);
    EXPECT_EQ (readBinaryXml (out.getData(), (int) out.getDataSize()), nullptr);

    // Blobs a host could hand back: each states a length beyond its data and
    // holds an overlong ampersand before a character reference.
    for (const auto& damaged : { std::string ("VC2!\xb8\x0a\x00\x00<_>\xc0\xa6<T>&#x0;", 21),
                                 std::string ("VC2!\xb8\x0a> <M>\xc0\xa6<.>&#XA;", 21) })
        EXPECT_EQ (readBinaryXml (damaged.data(), (int) damaged.size()), nullptr);
}

TEST (StoredXml, Base64BlocksRoundTrip)
{
    juce::Random random (42);

    // Sizes from 0 to 47 meet each remainder of a division by three, where the last Base64
    // characters are partly filled.
    for (int size = 0; size < 48; ++size)
    {
        juce::MemoryBlock original ((size_t) size);
        random.fillBitsRandomly (original.getData(), original.getSize());

        // Starts with content, so decoding the empty block has to clear it.
        juce::MemoryBlock decoded ("x", 1);
        ASSERT_TRUE (decodeBase64Block (original.toBase64Encoding(), decoded)) << size;
        EXPECT_TRUE (statetest::sameBytes (decoded, original)) << size;
    }
}

TEST (StoredXml, Base64CountsThatCannotBeFilledAreRefused)
{
    // The count before the dot must match what the text can fill at six bits per character. Four
    // bytes need 32 bits, but five characters hold 30; three bytes need 24, but three characters
    // hold 18. 2147483648 is one above the largest int.
    const char* refused[] {
        "", "AAAA", ".AAAA", "-1.AAAA", "+1.AAAA", " 1.AAAA", "1x.AAAA", "12345678901.AAAA",
        "2147483648.AAAA", "2000000000.AAAA", "4.AAAAA", "3.AAA",
    };

    for (auto* text : refused)
    {
        juce::MemoryBlock out ("keep", 4);
        EXPECT_FALSE (decodeBase64Block (text, out)) << "\"" << text << "\"";
        EXPECT_EQ (out.toString(), "keep") << text;
    }

    juce::MemoryBlock out;
    // The smallest valid text: a count of zero with nothing after the dot. Four characters give 24
    // bits, exactly the three bytes asked for below.
    EXPECT_TRUE (decodeBase64Block ("0.", out));
    EXPECT_TRUE (out.isEmpty());
    EXPECT_TRUE (decodeBase64Block ("3.AAAA", out));
    EXPECT_EQ (out.getSize(), 3u);
}
