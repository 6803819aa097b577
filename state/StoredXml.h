#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/** Careful readers for stored data that a host or a file hands the plug-in.

    The framework's XML parser recurses once per nesting level, expands
    entities declared in a document type declaration without any limit,
    loops for ever on a processing instruction followed by text inside an
    element, and reads past the end of its text when that text is not valid
    UTF-8 or ends inside a character reference. Its UTF-8 decoder reads an
    overlong sequence as the character it encodes ("\xc0\xa6" as "&"), which
    a look at the bytes alone would miss. A damaged or hostile document could
    so exhaust the stack or the memory of the host or read beyond its buffer.
    These readers refuse such text before the parser sees it; the plug-in's
    own documents are never affected. Stateless; any thread. */

/** The most element openings accepted in one stored XML text. The
    plug-in's own documents hold a few dozen at most; the parser's recursion
    can never go deeper than this count. */
inline constexpr int maxStoredXmlElements = 256;

/** Whether the text's bytes are UTF-8 in its shortest form: no overlong
    sequence, no byte that begins no character, no sequence cut short,
    nothing beyond U+10FFFF (surrogates pass). Only then is every character
    the framework reads from the text the one its bytes spell out. The
    framework keeps a text's bytes as they are whenever its own validity check
    passes them, and that check lets overlong sequences through: "\xc0\x80"
    reads as a zero where the bytes go on, "\xc0\xa6" as "&". */
bool isShortestFormUtf8 (const juce::String& text);

/** Whether the text holds at most `limit` element openings: every "<" that
    is not followed by "/", wherever it stands (in a quoted value, a comment
    or a damaged tag alike). The framework's parser opens at most one level
    per such "<" and reads the characters just as this walk does, so no
    quoting or damage can take its recursion deeper than the count. */
bool hasAtMostElementOpenings (const juce::String& text, int limit);

/** Whether the text may be handed to the framework's XML parser: it is
    valid UTF-8 in its shortest form (no overlong sequence), every "&" begins
    a complete reference ending in ";", it holds no document type declaration
    and no processing instruction but a leading XML declaration, and at most
    maxStoredXmlElements element openings (every "<" not followed by "/"
    counts, so the count can only be too high, never too low). */
bool isSafeXmlText (const juce::String& text);

/** The framework's juce::parseXML, after isSafeXmlText; null when refused,
    unparsable, or when an element repeats an attribute name (which the
    parser lets through and which XML does not allow). */
std::unique_ptr<juce::XmlElement> parseStoredXml (const juce::String& text);

/** Reads the framework's binary-XML wrapper (the magic number, the length of
    the text, the UTF-8 text) exactly as AudioProcessor::getXmlFromBinary
    does, then parses the text with parseStoredXml. Null for a null pointer,
    a negative size, a wrong header, or text that parseStoredXml refuses. */
std::unique_ptr<juce::XmlElement> readBinaryXml (const void* data, int sizeInBytes);

/** Decodes the framework's memory-block base-64 text (the byte count in
    decimal, ".", then the encoded bytes, as MemoryBlock::toBase64Encoding
    writes it) with MemoryBlock::fromBase64Encoding, which reads the count
    with no limit and allocates it before decoding. So the count must be plain
    decimal digits, and the text after the dot must hold enough characters to
    fill it: a damaged count can never ask for more memory than the text
    itself takes. Returns false, leaving out untouched, for any other text. */
bool decodeBase64Block (const juce::String& text, juce::MemoryBlock& out);
