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
} // namespace

bool isSafeXmlText (const juce::String& text)
{
    // The framework's text handling reads past the end of a string that is
    // not valid UTF-8, so this comes first and works on the bytes alone.
    const auto* bytes = text.toRawUTF8();

    if (! juce::CharPointer_UTF8::isValidString (bytes, (int) juce::jmin (std::strlen (bytes), (size_t) std::numeric_limits<int>::max()))
        || ! referencesAreComplete (bytes))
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

    // The parser opens one level per "<" that does not close an element, and
    // it stops reading at the first zero, as this walk does.
    int openings = 0;

    for (const char* p = bytes; *p != 0; ++p)
        if (p[0] == '<' && p[1] != '/' && ++openings > maxStoredXmlElements)
            return false;

    return true;
}

std::unique_ptr<juce::XmlElement> parseStoredXml (const juce::String& text)
{
    if (! isSafeXmlText (text))
        return {};

    return juce::parseXML (text);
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
