#include "StoredXml.h"

#include <cstring>
#include <limits>

namespace
{
/** The framework's binary-XML magic number: the bytes "V", "C", "2", "!". */
constexpr juce::uint32 binaryXmlMagic = 0x21324356;

bool isDecimalDigit (juce::juce_wchar c) noexcept { return c >= '0' && c <= '9'; }

bool isHexDigit (char c) noexcept
{
    return isDecimalDigit (c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

/** Whether the bytes are UTF-8 in its shortest form, and so spell out
    exactly the characters that the framework reads from them. Its decoder
    takes an overlong sequence for the character it encodes ("\xc0\xa6" is
    "&", "\xc0\xbc" is "<"), and the checks below, which look at the bytes,
    would not see those characters; the framework's own validity check lets
    such sequences through. Refused: a byte that begins no character (a
    continuation byte, 0xc0, 0xc1, 0xf5 and above), a sequence cut short or
    longer than it needs to be, and code points beyond U+10FFFF. Surrogate
    code points are let through: they decode to no ASCII character, and a
    string of the plug-in's own could hold one. */
bool bytesAreShortestFormUtf8 (const char* bytes, size_t length) noexcept
{
    for (size_t i = 0; i < length;)
    {
        const auto lead = (juce::uint8) bytes[i];

        if (lead < 0x80)
        {
            ++i;
            continue;
        }

        const int extra = lead >= 0xc2 && lead <= 0xdf   ? 1
                          : lead >= 0xe0 && lead <= 0xef ? 2
                          : lead >= 0xf0 && lead <= 0xf4 ? 3
                                                         : 0;

        if (extra == 0 || length - i <= (size_t) extra)
            return false;

        auto codePoint = (juce::uint32) (lead & (0x3f >> extra));

        for (int k = 1; k <= extra; ++k)
        {
            const auto next = (juce::uint8) bytes[i + (size_t) k];

            if ((next & 0xc0) != 0x80)
                return false;

            codePoint = (codePoint << 6) | (next & 0x3fu);
        }

        constexpr juce::uint32 smallest[] { 0, 0x80, 0x800, 0x10000 };

        if (codePoint < smallest[extra] || codePoint > 0x10ffff)
            return false;

        i += (size_t) extra + 1;
    }

    return true;
}

bool isNameCharacter (char c) noexcept
{
    return isDecimalDigit (c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')
        || c == '_' || c == '-' || c == '.' || c == ':';
}

/** Every "&" begins a complete reference: a name, "#" and decimal digits, or
    "#x" and hexadecimal digits, then ";". The framework's parser steps past
    the end of the text on a hexadecimal reference that the text cuts off. */
bool referencesAreComplete (const char* p) noexcept
{
    for (; *p != 0; ++p)
    {
        if (*p != '&')
            continue;

        ++p;
        const char* digitsOrName = nullptr;

        if (*p == '#')
        {
            ++p;
            const bool hex = *p == 'x' || *p == 'X';
            p += hex ? 1 : 0;
            digitsOrName = p;

            while (hex ? isHexDigit (*p) : isDecimalDigit (*p))
                ++p;
        }
        else
        {
            digitsOrName = p;

            while (isNameCharacter (*p))
                ++p;
        }

        if (p == digitsOrName || *p != ';')
            return false;
    }

    return true;
}
/** Whether an element anywhere in the document repeats an attribute name.
    The framework's parser keeps both; an element reads the first while a
    ValueTree made from it keeps the last, so a check of one would not hold
    for the other. */
bool repeatsAnAttribute (const juce::XmlElement& element)
{
    for (int i = 1; i < element.getNumAttributes(); ++i)
        for (int j = 0; j < i; ++j)
            if (element.getAttributeName (i) == element.getAttributeName (j))
                return true;

    for (auto* child = element.getFirstChildElement(); child != nullptr; child = child->getNextElement())
        if (repeatsAnAttribute (*child))
            return true;

    return false;
}
} // namespace

bool isSafeXmlText (const juce::String& text)
{
    // The framework's text handling reads past the end of a string that is
    // not valid UTF-8, so this comes first and works on the bytes alone. In
    // shortest-form UTF-8 every character below 0x80 is the one byte of
    // that value and no other, so the checks of bytes that follow see what
    // the parser reads (up to the first zero, where the parser stops).
    const auto* bytes = text.toRawUTF8();

    if (! isShortestFormUtf8 (text) || ! referencesAreComplete (bytes))
        return false;

    if (text.containsIgnoreCase ("<!DOCTYPE"))
        return false;

    // A processing instruction is taken only as the leading declaration: the
    // parser loops for ever on one that text follows inside an element.
    const auto* start = text.getCharPointer().findEndOfWhitespace().getAddress();
    const auto* firstInstruction = std::strstr (start, "<?");

    if (firstInstruction != nullptr)
    {
        const auto* declarationEnd = firstInstruction == start ? std::strstr (start, "?>") : nullptr;

        if (declarationEnd == nullptr || std::strstr (declarationEnd, "<?") != nullptr)
            return false;
    }

    return hasAtMostElementOpenings (text, maxStoredXmlElements);
}

bool isShortestFormUtf8 (const juce::String& text)
{
    const auto* bytes = text.toRawUTF8();
    return bytesAreShortestFormUtf8 (bytes, std::strlen (bytes));
}

bool hasAtMostElementOpenings (const juce::String& text, int limit)
{
    // The parser opens one level per "<" that does not close an element, and
    // it stops reading at the first zero, as this walk does.
    int openings = 0;

    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        if (*p == '<' && *(p + 1) != '/' && ++openings > limit)
            return false;

    return true;
}

std::unique_ptr<juce::XmlElement> parseStoredXml (const juce::String& text)
{
    if (! isSafeXmlText (text))
        return {};

    auto xml = juce::parseXML (text);

    if (xml != nullptr && repeatsAnAttribute (*xml))
        return {};

    return xml;
}

std::unique_ptr<juce::XmlElement> readBinaryXml (const void* data, int sizeInBytes)
{
    // The header rules of AudioProcessor::getXmlFromBinary, which then parses
    // the same text.
    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != binaryXmlMagic)
        return {};

    const auto textLength = static_cast<int> (juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4)));

    if (textLength <= 0)
        return {};

    return parseStoredXml (juce::String::fromUTF8 (static_cast<const char*> (data) + 8,
                                                   juce::jmin (sizeInBytes - 8, textLength)));
}

bool decodeBase64Block (const juce::String& text, juce::MemoryBlock& out)
{
    const auto dot = text.indexOfChar ('.');

    // At most ten digits: any count the framework can write for a block.
    if (dot <= 0 || dot > 10)
        return false;

    juce::int64 byteCount = 0;

    for (int i = 0; i < dot; ++i)
    {
        const auto c = text[i];

        if (! isDecimalDigit (c))
            return false;

        byteCount = byteCount * 10 + (c - '0');
    }

    if (byteCount > std::numeric_limits<int>::max())
        return false;

    // The characters after the dot must be able to fill the block, and the
    // decoder counts their bits in an int.
    const auto characters = (juce::int64) text.length() - dot - 1;

    if ((byteCount * 8 + 5) / 6 > characters || characters > std::numeric_limits<int>::max() / 6)
        return false;

    juce::MemoryBlock decoded;

    if (! decoded.fromBase64Encoding (text) || (juce::int64) decoded.getSize() != byteCount)
        return false;

    out.swapWith (decoded);
    return true;
}
