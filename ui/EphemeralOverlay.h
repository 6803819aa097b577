#pragma once

#include "ScaledPicture.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

/** A click-through layer that fades in and out by itself: a flash over a
    button when a shortcut or command fires, or a layer that fades in and
    stays (a dim layer, a highlight) until told to fade out. It draws a
    translucent fill or, in its panel look, the default glass card.

    Every tick of its 16 ms timer counts exactly 1/60 s, whatever time really
    passed, so a fade of n ms ends on the tick at which that count reaches
    n / 1000 (a 250 ms fade on the 15th). Its opacity is the component's own
    alpha, in steps of 1/255. It ignores mouse clicks, for itself and its
    children, so the controls beneath keep working. It starts invisible at
    alpha 0.

    A flash is started by the owner: it sets the colour, the corner radius and
    flags, then calls startFlash.

    It paints through a TavUI::FadeLayer: its look is drawn once per size,
    scale and look, and each frame of a fade only blends it; a plain fill
    without rounded corners is one fill of the matching colour while it
    fades.

    Message thread only. */
class EphemeralOverlay : public juce::Component, public juce::Timer
{
public:
    static constexpr int modeFlash = 0, modeShow = 1, modeHide = 2;
    static constexpr int phaseFadingIn = 0, phaseFadingOut = 1;

    EphemeralOverlay();
    ~EphemeralOverlay() override;

    /** Fades from the current alpha to the target (clamped to 0..1; NaN
        counts as 0) over 250 ms and stays there. Nothing happens when it is
        visible, already in show mode and the target is the current one. */
    void show (float newTargetAlpha);

    /** Fades from the current alpha to invisible over 250 ms; at once when it
        is invisible or at alpha 0.001 or below. */
    void hide();

    /** Starts a flash: mode flash with these fade times, peak alpha (clamped
        to 0..1) and repeats, from alpha 0 at the start of its fade-in; then
        visible, in front without focus, with its timer running at 16 ms. */
    void startFlash (int fadeInMilliseconds, int fadeOutMilliseconds, float peakAlpha, int numRepeats);

    void paint (juce::Graphics&) override;

    /** One animation step of 1/60 s; the timer calls it every 16 ms. */
    void timerCallback() override;

    // The owner may set these directly.
    int mode = modeFlash;
    /** Duration of the fade-in phase in ms. */
    int fadeInMs = 50;
    /** Duration of the fade-out phase in ms. */
    int fadeOutMs = 300;
    /** Alpha reached at the end of the fade-in. */
    float targetAlpha = 0.2f;
    /** Alpha at the start of the current phase. */
    float startAlpha = 0.0f;
    /** Seconds counted in the current phase. */
    float elapsed = 0.0f;
    int phase = phaseFadingIn;
    /** Flashes left (flash mode). */
    int repeats = 0;
    float cornerRadius = 12.0f;
    bool roundTopLeft = true, roundTopRight = true, roundBottomLeft = true, roundBottomRight = true;
    /** Draws the glass card instead of the fill. */
    bool panelLook = false;
    juce::Colour fillColour { 0x33ffffff };

private:
    void applyAlpha (float alpha);

    /** What the overlay's look is drawn from, for its fade layer. */
    TavUI::PictureKey pictureKey() const noexcept;

    /** While a fade runs: the fill colour when the overlay draws nothing but
        that colour over its bounds (the fill look without rounded corners). */
    std::optional<juce::Colour> flatFadeColour() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EphemeralOverlay)
};
