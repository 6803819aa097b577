#include "Fonts.h"

#include "BinaryData.h"

#include <atomic>
#include <cstring>

namespace
{
std::atomic<int> typefacesCreated { 0 };

/** A big-endian unsigned or signed 16-bit field of a font file. */
int read16 (const juce::uint8* bytes, size_t at, bool isSigned)
{
    const auto value = (int) ((bytes[at] << 8) | bytes[at + 1]);
    return isSigned && value >= 0x8000 ? value - 0x10000 : value;
}

/** The hhea ascender and descender and the OS/2 Windows ascent and descent
    of a TrueType file, in font units; all zero when the file lacks them. */
struct VerticalMetrics
{
    int ascender = 0, descender = 0, windowsAscent = 0, windowsDescent = 0;
};

VerticalMetrics readVerticalMetrics (const void* fontFileData, size_t size)
{
    const auto* bytes = static_cast<const juce::uint8*> (fontFileData);

    if (bytes == nullptr || size < 12)
        return {};

    const auto numTables = (size_t) read16 (bytes, 4, false);
    size_t hhea = 0, os2 = 0;

    for (size_t i = 0; i < numTables && 12 + 16 * (i + 1) <= size; ++i)
    {
        const auto* entry = bytes + 12 + 16 * i;
        const auto offset =
            ((size_t) entry[8] << 24) | ((size_t) entry[9] << 16) | ((size_t) entry[10] << 8) | entry[11];

        if (std::memcmp (entry, "hhea", 4) == 0)
            hhea = offset;
        else if (std::memcmp (entry, "OS/2", 4) == 0)
            os2 = offset;
    }

    if (hhea == 0 || os2 == 0 || hhea + 8 > size || os2 + 78 > size)
        return {};

    return { read16 (bytes, hhea + 4, true), read16 (bytes, hhea + 6, true), read16 (bytes, os2 + 74, false),
             read16 (bytes, os2 + 76, false) };
}

/** The ascender's share of ascender minus descender (0.8 when the file
    lacks them): where the baseline of a line of the face lies. */
float ascenderShare (const void* fontFileData, size_t size)
{
    const auto m = readVerticalMetrics (fontFileData, size);
    const auto portable = m.ascender - m.descender;
    return m.ascender > 0 && portable > 0 ? (float) m.ascender / (float) portable : 0.8f;
}

juce::Typeface::Ptr createTypeface (const char* data, int size)
{
    auto face = juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
    typefacesCreated.fetch_add (1);
    return face;
}

struct EmbeddedTypefaces
{
    // Creation order: Montserrat medium, light, bold, Jost black.
    juce::Typeface::Ptr montserratMedium = createTypeface (BinaryData::MontserratMedium_ttf, BinaryData::MontserratMedium_ttfSize);
    juce::Typeface::Ptr montserratLight = createTypeface (BinaryData::MontserratLight_ttf, BinaryData::MontserratLight_ttfSize);
    juce::Typeface::Ptr montserratBold = createTypeface (BinaryData::MontserratBold_ttf, BinaryData::MontserratBold_ttfSize);
    juce::Typeface::Ptr jostBlack = createTypeface (BinaryData::JostBlack_ttf, BinaryData::JostBlack_ttfSize);

    /** How much taller a face must be asked for where the framework sizes
        text by the Windows metrics (see makeFontFromTypeface), and where the
        baseline lies in its height by its ascender and descender (see
        getLineMetrics). */
    struct Sizing
    {
        float heightRatio, ascentShare;
    };

    static Sizing sizingOfFile (const char* data, int size)
    {
        return { TavUI::windowsMetricsHeightRatio (data, (size_t) size), ascenderShare (data, (size_t) size) };
    }

    Sizing montserrat = sizingOfFile (BinaryData::MontserratMedium_ttf, BinaryData::MontserratMedium_ttfSize);
    Sizing jost = sizingOfFile (BinaryData::JostBlack_ttf, BinaryData::JostBlack_ttfSize);

    /** The sizing of an embedded face; null for any other face. */
    const Sizing* sizingOf (const juce::Typeface* face) const noexcept
    {
        if (face == nullptr)
            return nullptr;

        if (face == jostBlack.get())
            return &jost;

        if (face == montserratMedium.get() || face == montserratLight.get() || face == montserratBold.get())
            return &montserrat;

        return nullptr;
    }
};

const EmbeddedTypefaces& typefaces()
{
    // Made once, thread-safely, and never released before the process ends
    // (fonts may still be in use while static objects are destroyed).
    static const auto* const faces = new EmbeddedTypefaces();
    return *faces;
}

struct FamilyNames
{
    juce::String montserrat { "Montserrat" }, montserratLight { "Montserrat Light" }, jost { "Jost" };
};

const FamilyNames& familyNames()
{
    static const auto* const names = new FamilyNames();
    return *names;
}
} // namespace

void preloadEmbeddedTypefaces() { (void) typefaces(); }

juce::Typeface::Ptr getJostBlackTypeface() { return typefaces().jostBlack; }
juce::Typeface::Ptr getMontserratBoldTypeface() { return typefaces().montserratBold; }
juce::Typeface::Ptr getMontserratLightTypeface() { return typefaces().montserratLight; }
juce::Typeface::Ptr getMontserratMediumTypeface() { return typefaces().montserratMedium; }

namespace TavUI
{
float windowsMetricsHeightRatio (const void* fontFileData, size_t size)
{
    const auto m = readVerticalMetrics (fontFileData, size);
    const auto portable = m.ascender - m.descender;
    const auto windows = m.windowsAscent + m.windowsDescent;

    if (portable <= 0 || windows <= 0)
        return 1.0f;

    return juce::jlimit (0.5f, 2.0f, (float) windows / (float) portable);
}

juce::Font makeFontFromTypeface (const juce::Typeface::Ptr& typeface, float height,
                                 const juce::String& familyName, int styleFlags)
{
    auto h = juce::jlimit (0.1f, 10000.0f, height);

   #if JUCE_WINDOWS && JUCE_MAJOR_VERSION < 8
    // This framework sizes text on Windows by the font file's Windows ascent
    // and descent, and elsewhere by its ascender and descender, so Montserrat
    // (whose Windows metrics are a quarter taller) came out a fifth smaller
    // there. Asking for the face at the matching height gives the glyphs the
    // same size on every platform, as newer versions of the framework do.
    if (const auto* sizing = typefaces().sizingOf (typeface.get()))
        h = juce::jlimit (0.1f, 10000.0f, h * sizing->heightRatio);
   #endif

    if (typeface != nullptr)
        return juce::Font (typeface).withHeight (h);
    return juce::Font (familyName, h, styleFlags);
}

LineMetrics getLineMetrics (const juce::Font& font)
{
    LineMetrics metrics { font.getAscent(), font.getDescent(), font.getHeight() };

#if JUCE_WINDOWS && JUCE_MAJOR_VERSION < 8
    // Here the font reports the file's Windows ascent and descent, a height
    // that makeFontFromTypeface asks for taller than the glyphs; the face's
    // own height is that over the ratio, split by its ascender and descender
    // as the framework does elsewhere.
    if (const auto* sizing = typefaces().sizingOf (font.getTypefacePtr().get()))
    {
        metrics.height = font.getHeight() / sizing->heightRatio;
        metrics.ascent = metrics.height * sizing->ascentShare;
        metrics.descent = metrics.height - metrics.ascent;
    }
#endif

    return metrics;
}

int getEmbeddedTypefaceCreationCount() noexcept { return typefacesCreated.load(); }
} // namespace TavUI

juce::Font makeBoldFont (float height)
{
    return TavUI::makeFontFromTypeface (getMontserratBoldTypeface(), height, familyNames().montserrat, juce::Font::bold);
}

juce::Font makeLightFont (float height)
{
    return TavUI::makeFontFromTypeface (getMontserratLightTypeface(), height, familyNames().montserratLight, juce::Font::plain);
}

juce::Font makeRegularFont (float height)
{
    return TavUI::makeFontFromTypeface (getMontserratMediumTypeface(), height, familyNames().montserrat, juce::Font::plain);
}

juce::Font makeJostFont (float height)
{
    return TavUI::makeFontFromTypeface (getJostBlackTypeface(), height, familyNames().jost, juce::Font::plain);
}

juce::Font makeTitleFont (float height)
{
    return TavUI::makeFontFromTypeface (getMontserratBoldTypeface(), height, familyNames().montserrat, juce::Font::bold);
}

juce::Font makeButtonFont (float height)
{
    return TavUI::makeFontFromTypeface (getMontserratMediumTypeface(), height, familyNames().montserrat, juce::Font::plain);
}

juce::Typeface::Ptr selectEmbeddedTypeface (const juce::Font& font)
{
    preloadEmbeddedTypefaces();
    const auto name = font.getTypefaceName();
    const auto style = font.getTypefaceStyle();

    if (! name.containsIgnoreCase ("montserrat"))
        return name.containsIgnoreCase ("jost") ? getJostBlackTypeface() : getMontserratMediumTypeface();

    // A font made from the light face is named "Montserrat" with the style
    // "Light"; one named by family is "Montserrat Light".
    if (name.containsIgnoreCase ("light") || style.containsIgnoreCase ("light"))
        return getMontserratLightTypeface();

    if (font.isBold() || style.containsIgnoreCase ("bold"))
        return getMontserratBoldTypeface();

    return getMontserratMediumTypeface();
}
