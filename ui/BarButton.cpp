#include "BarButton.h"

#include "ControlProperties.h"
#include "Palette.h"
#include "Timings.h"
#include "UiClock.h"

namespace
{
const juce::Colour& darkSurface = darkSurfaceColour;
const juce::Colour& lightFill = raisedSurfaceColour;
const juce::Colour& toggleRestingFill = trackSurfaceColour;
const juce::Colour& lightTextTone = warmTextColour;
const juce::Colour& darkText = deepSurfaceColour;
const juce::Colour& defaultHoverTint = hoverPinkColour;
const juce::Colour& white = whiteColour;

constexpr int hoverTickMs = tavrin::ui::timing::frameMs;
constexpr float hoverDurationMs = (float) tavrin::ui::timing::fadeMs;

/** 0..1, with anything not a number as 0. */
float clampUnit (float value) noexcept
{
    // A comparison with NaN is false, so NaN takes the 0 branch; 1.3 gives 1 and -0.2 gives 0.
    return value > 0.0f ? juce::jmin (value, 1.0f) : 0.0f;
}

juce::Path roundedShape (juce::Rectangle<float> area, float cornerSize, const BarButton::RoundedCorners& corners)
{
    juce::Path path;
    path.addRoundedRectangle (area.getX(), area.getY(), area.getWidth(), area.getHeight(), cornerSize, cornerSize,
                              corners.topLeft, corners.topRight, corners.bottomLeft, corners.bottomRight);
    return path;
}

/** The "hoverARGB" property as a colour: an int (the window's way), an int64
    or a double all read as the 32-bit ARGB word. */
juce::Colour hoverColourOf (const juce::NamedValueSet& properties)
{
    const auto* value = properties.getVarPointer (TavUI::ControlProperties::hoverARGB);
    if (value == nullptr)
        return defaultHoverTint;
    // The step through int64 keeps all 32 bits in each form. 0xffd368ac stored as an int is
    // -2922324 and wraps back to the same word, while as a double it is 4292044972, too large for
    // an int.
    return juce::Colour ((juce::uint32) static_cast<juce::int64> (*value));
}
} // namespace

BarButton::BarButton (const juce::String& buttonName, const juce::Font& f)
    : juce::Button (buttonName), font (f)
{
}

BarButton::~BarButton()
{
    stopTimer();
}

void BarButton::setColours (juce::Colour background, juce::Colour textColour)
{
    customBackground = background;
    customText = textColour;
    // paintButton reads the custom pair only in the dark style; the other two styles keep their
    // fixed colours.
    customColours = true;
    repaint();
}

// Wins over the toggle style when both are set, as paintButton tests it first. No repaint is
// requested here, so it shows at the next paint.
void BarButton::useDarkStyle() { darkStyle = true; }

void BarButton::useToggleStyle()
{
    toggleStyle = true;
    repaint();
}

// Matters only in the dark style, where a "hoverARGB" property turns the tint on even without this
// call.
void BarButton::enableHoverTint() { hoverTint = true; }

void BarButton::setRoundedCorners (bool topLeft, bool topRight, bool bottomLeft, bool bottomRight)
{
    roundedCorners = { topLeft, topRight, bottomLeft, bottomRight };
    repaint();
}

void BarButton::setCornerRadius (float radius)
{
    cornerRadius = radius;
    repaint();
}

bool BarButton::hasRoundedShape() const noexcept
{
    const auto anyCorner = roundedCorners.topLeft || roundedCorners.topRight || roundedCorners.bottomLeft
                           || roundedCorners.bottomRight;
    // A radius without a rounded corner, or the reverse, draws as a plain rectangle.
    return cornerRadius > 0.0f && anyCorner;
}

void BarButton::setOutlined (bool shouldBeOutlined) { outlined = shouldBeOutlined; }

void BarButton::setSelected (bool shouldBeSelected)
{
    if (selected == shouldBeSelected)
        return;
    // Brightens the text like a toggled-on button without touching the toggle state. The dark
    // style ignores it.
    selected = shouldBeSelected;
    repaint();
}

void BarButton::animateHoverTo (float target)
{
    // Starts from the current value, so reversing halfway does not jump: leaving at 0.5 fades from
    // 0.5 to 0, again over the full 250 ms.
    hoverFrom = hover;
    hoverTo = clampUnit (target);
    hoverStart = tavrin::ui::Clock::getMillisecondCounter();
    startTimer (hoverTickMs);
}

void BarButton::fadeHoverIn() { animateHoverTo (1.0f); }

void BarButton::fadeHoverOut() { animateHoverTo (0.0f); }

void BarButton::timerCallback()
{
    // Unsigned difference: right across the counter's wrap.
    const auto elapsed = (float) (tavrin::ui::Clock::getMillisecondCounter() - hoverStart);
    const auto t = juce::jlimit (0.0f, 1.0f, elapsed / hoverDurationMs);
    hover = hoverFrom + (hoverTo - hoverFrom) * tavrin::ui::smoothstep (t);
    if (t >= 1.0f)
        stopTimer();
    repaint();
}

void BarButton::mouseEnter (const juce::MouseEvent& e)
{
    juce::Button::mouseEnter (e);
    animateHoverTo (1.0f);
}

void BarButton::mouseExit (const juce::MouseEvent& e)
{
    juce::Button::mouseExit (e);
    // While this property is true the button stays highlighted after the mouse leaves, and the
    // fade has to come from fadeHoverOut. A missing property reads as false.
    if (! (bool) getProperties()[TavUI::ControlProperties::menuHoverLock])
        animateHoverTo (0.0f);
}

void BarButton::mouseDown (const juce::MouseEvent& e)
{
    animateHoverTo (1.0f);

    if (e.mods.isRightButtonDown())
    {
        // Set before the handler runs, because no member may be touched once it has been called.
        swallowNextMouseUp = true;
        // A copy: the handler may delete this button, and the function with it.
        if (auto handler = onRightClick)
            handler (e);
        return;
    }

    // Clears a flag left over from a right press whose release never arrived, which would
    // otherwise swallow this click's release.
    swallowNextMouseUp = false;
    juce::Button::mouseDown (e);
}

void BarButton::mouseUp (const juce::MouseEvent& e)
{
    // The base button never saw the right press, so it must not see the release either.
    if (swallowNextMouseUp)
    {
        swallowNextMouseUp = false;
        return;
    }
    juce::Button::mouseUp (e);
}

// Leaves every key unused, so Return does not click the button and key presses can travel on to
// its parents.
bool BarButton::keyPressed (const juce::KeyPress&) { return false; }

std::pair<juce::Colour, juce::Colour> BarButton::fillAndTextColours() const
{
    const auto hoverAmount = clampUnit (hover);
    const auto lit = getToggleState() || selected;

    juce::Colour background, textColour;
    if (darkStyle)
    {
        background = customColours ? customBackground : darkSurface;
        const auto ownText = customColours ? customText : white;
        const auto& props = getProperties();
        if (hover > 0.001f && (hoverTint || props.contains (TavUI::ControlProperties::hoverARGB)))
            background = background.interpolatedWith (hoverColourOf (props), hoverAmount);
        textColour = lightText ? white : ownText;
    }
    else if (toggleStyle)
    {
        if (isEnabled())
        {
            background = toggleRestingFill.interpolatedWith (lightFill, hoverAmount);
            textColour = (lightText || lit) ? lightTextTone : darkText;
        }
        else
        {
            background = toggleRestingFill;
            textColour = darkText;
        }
    }
    else
    {
        background = lightFill;
        textColour = (lightText || lit) ? lightTextTone : darkText;
    }

    return { background, textColour };
}

void BarButton::paintButton (juce::Graphics& g, bool, bool)
{
    const auto width = (float) getWidth();
    const auto height = (float) getHeight();
    const auto [background, textColour] = fillAndTextColours();

    const juce::Rectangle<float> bounds (0.0f, 0.0f, width, height);
    g.setColour (background);
    if (hasRoundedShape())
        g.fillPath (roundedShape (bounds, cornerRadius, roundedCorners));
    else
        g.fillRect (bounds);

    g.setColour (textColour);
    g.setFont (font);

    juce::Rectangle<int> textArea (1, 0, juce::jmax (0, getWidth() - 2), juce::jmax (0, getHeight()));
    auto placement = justification;
    if ((bool) getProperties()[TavUI::ControlProperties::isPresetDisplay])
        placement = juce::Justification::centred;
    else if (textInset >= 1)
        textArea = textArea.reduced (juce::jmin (textInset, textArea.getWidth()), 0);
    g.drawText (getButtonText(), textArea, placement, true);

    if (outlined)
        paintOutline (g);

    if (! darkStyle && ! toggleStyle && hover > 0.001f)
        paintHoverRing (g);
}

void BarButton::paintOutline (juce::Graphics& g) const
{
    const auto width = (float) getWidth();
    const auto height = (float) getHeight();
    const juce::Rectangle<float> area (1.0f, 1.0f, juce::jmax (0.0f, width - 2.0f), juce::jmax (0.0f, height - 2.0f));
    juce::Path outline;
    if (hasRoundedShape())
        outline = roundedShape (area, juce::jmax (0.0f, cornerRadius - 1.0f), roundedCorners);
    else
        outline.addRectangle (area);
    g.setColour (darkText);
    g.strokePath (outline, juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void BarButton::paintHoverRing (juce::Graphics& g) const
{
    const auto width = (float) getWidth();
    const auto height = (float) getHeight();
    const auto alpha = hover >= 1.0f ? 255 : juce::roundToInt (hover * 255.0f);
    g.setColour (white.withAlpha ((juce::uint8) alpha));
    const juce::Rectangle<float> area (0.5f, 0.5f, juce::jmax (0.0f, width - 1.0f), juce::jmax (0.0f, height - 1.0f));
    if (hasRoundedShape())
        g.strokePath (roundedShape (area, juce::jmax (0.0f, cornerRadius - 0.5f), roundedCorners),
                      juce::PathStrokeType (1.0f));
    else
        g.drawRect (area, 1.0f);
}
