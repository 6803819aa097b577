#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The base look-and-feel of the window's dialogs and callouts: maps every
    font the framework asks about onto one of the embedded faces. */
class TavGlobalLNF : public juce::LookAndFeel_V4
{
public:
    TavGlobalLNF() = default;

    /** selectEmbeddedTypeface, or Montserrat medium when that is null. */
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TavGlobalLNF)
};

/** A callout that shows only its content: no background, no border. */
class TransparentCalloutLaf_Global : public TavGlobalLNF
{
public:
    TransparentCalloutLaf_Global() = default;

    void drawCallOutBoxBackground (juce::CallOutBox&, juce::Graphics&, const juce::Path&, juce::Image&) override;
    int getCallOutBoxBorderSize (const juce::CallOutBox&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TransparentCalloutLaf_Global)
};

namespace TavUI
{
/** A button that eases its own hover amount (0..1); the hitbox look-and-feel
    draws with it instead of the button's highlighted state. */
class HoverAmountSource
{
public:
    virtual ~HoverAmountSource() = default;
    virtual float getHoverAmount() const = 0;
};

/** While at least one of these exists, one shared TavGlobalLNF is the
    framework's default look-and-feel, so that fonts without a typeface of
    their own (the framework's label, text editor, list box and fallback
    fonts) resolve to the embedded faces too: this framework asks only the
    default look-and-feel for a typeface. The previous default comes back when
    the last one goes. Each window holds one. Message thread. */
class ScopedDefaultLookAndFeel
{
public:
    ScopedDefaultLookAndFeel();
    ~ScopedDefaultLookAndFeel();

    /** How many scopes are alive. */
    static int getNumActive() noexcept;

private:
    JUCE_DECLARE_NON_COPYABLE (ScopedDefaultLookAndFeel)
};
} // namespace TavUI

/** The invisible button over the logo area: no text, and a dark rounded fill
    only while it is hovered. */
class TavrinHitboxLNF : public juce::LookAndFeel_V4
{
public:
    TavrinHitboxLNF() = default;

    /** A HoverAmountSource button fills with its hover amount (nothing at or
        below 0.001, even while pressed); any other button with 1 while
        highlighted or down. The fill is FF1C1C1C at alpha 0.8 x amount,
        corner size 12, over the button's local bounds. */
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted,
                         bool shouldDrawButtonAsDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TavrinHitboxLNF)
};
