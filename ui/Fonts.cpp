#include "Fonts.h"

#include "BinaryData.h"

#include <atomic>

namespace
{
std::atomic<int> typefacesCreated { 0 };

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
juce::Font makeFontFromTypeface (const juce::Typeface::Ptr& typeface, float height,
                                 const juce::String& familyName, int styleFlags)
{
    const auto h = juce::jlimit (0.1f, 10000.0f, height);
    if (typeface != nullptr)
        return juce::Font (typeface).withHeight (h);
    return juce::Font (familyName, h, styleFlags);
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
