#include "SharedLookAndFeels.h"

#include "Fonts.h"
#include "Palette.h"

juce::Typeface::Ptr TavGlobalLNF::getTypefaceForFont (const juce::Font& font)
{
    if (auto face = selectEmbeddedTypeface (font))
        return face;
    return getMontserratMediumTypeface();
}

void TransparentCalloutLaf_Global::drawCallOutBoxBackground (juce::CallOutBox&, juce::Graphics&, const juce::Path&, juce::Image&) {}

int TransparentCalloutLaf_Global::getCallOutBoxBorderSize (const juce::CallOutBox&) { return 0; }

void TavrinHitboxLNF::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                            bool highlighted, bool down)
{
    float amount = 0.0f;
    if (const auto* source = dynamic_cast<const TavUI::HoverAmountSource*> (&button))
    {
        amount = source->getHoverAmount();
        if (! (amount > 0.001f))
            return;
    }
    else
    {
        if (! (highlighted || down))
            return;
        amount = 1.0f;
    }

    amount *= 0.8f;
    const auto alpha = amount <= 0.0f ? 0 : amount >= 1.0f ? 255 : juce::roundToInt (amount * 255.0f);
    g.setColour (deepSurfaceColour.withAlpha ((juce::uint8) alpha));
    g.fillRoundedRectangle (0.0f, 0.0f, (float) button.getWidth(), (float) button.getHeight(), 12.0f);
}

void TavrinHitboxLNF::drawButtonText (juce::Graphics&, juce::TextButton&, bool, bool) {}

namespace TavUI
{
namespace
{
int activeScopes = 0;
juce::WeakReference<juce::LookAndFeel> previousDefault;

TavGlobalLNF& sharedDefault()
{
    // Lives until the process ends: components of a closed window may still
    // hold a weak reference to it while the framework tidies up.
    static auto* const lnf = new TavGlobalLNF();
    return *lnf;
}
} // namespace

ScopedDefaultLookAndFeel::ScopedDefaultLookAndFeel()
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (activeScopes++ == 0)
    {
        previousDefault = &juce::LookAndFeel::getDefaultLookAndFeel();
        juce::LookAndFeel::setDefaultLookAndFeel (&sharedDefault());
        // Fonts resolved before now stay cached under their names.
        juce::Typeface::clearTypefaceCache();
    }
}

ScopedDefaultLookAndFeel::~ScopedDefaultLookAndFeel()
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (--activeScopes == 0)
    {
        // A previous default that has gone meanwhile gives the framework's own.
        juce::LookAndFeel::setDefaultLookAndFeel (previousDefault.get());
        previousDefault = nullptr;
        juce::Typeface::clearTypefaceCache();
    }
}

int ScopedDefaultLookAndFeel::getNumActive() noexcept { return activeScopes; }
} // namespace TavUI
