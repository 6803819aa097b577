/*
 * Checks the guards around stored state: the text test that runs before XML parsing, the reader
 * for binary XML blobs, and the decoder for counted Base64 blocks. The cases sit close to the
 * limits, with accepted input next to refused input. Refusal shows as false or a null result, and
 * a refused Base64 text must also leave the caller's block unchanged.
 */
#include "state/StoredXml.h"
#include "support/StateTestHelpers.h"

#include <gtest/gtest.h>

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
        EXPECT_FALSE (isSafeXmlText (juce::String::fromUTF8 (text))) << text;

    // A named reference that is not predefined passes this check, since it is properly closed with
    // a semicolon; the refused forms above are cut short or malformed.
    for (auto* text : { "<a v=\"&amp;&lt;&gt;&quot;&apos;&#65;&#x42;\"/>", "<a v=\"\xc3\xa9\xe2\x82\xac\"/>", "<a>&unknown;</a>",
                        " <?xml version=\"1.0\" encoding=\"UTF-8\"?> <a/>" })
        EXPECT_TRUE (isSafeXmlText (juce::String::fromUTF8 (text))) << text;
}

TEST (StoredXml, BinaryXmlHeaderRules)
{
    juce::MemoryBlock blob;
    juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("a"), blob);

    ASSERT_NE (readBinaryXml (blob.getData(), (int) blob.getSize()), nullptr);
    EXPECT_EQ (readBinaryXml (nullptr, 100), nullptr);
    EXPECT_EQ (readBinaryXml (blob.getData(), -5), nullptr);
    // Eight bytes cover just the two leading integers and leave no room for text.
    EXPECT_EQ (readBinaryXml (blob.getData(), 8), nullptr);

    // The blob is built by hand with a correct byte count, 35007 here, so the length gives no
    // ground for refusal; the 5001 nested elements do.
    const auto nested = "<a>" + juce::String::repeatedString ("<b>", 5000) + juce::String::repeatedString ("</b>", 5000) + "</a>";
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt ((int) nested.getNumBytesAsUTF8());
    out << nested;
    out.writeByte (0);
    EXPECT_EQ (readBinaryXml (out.getData(), (int) out.getDataSize()), nullptr);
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
