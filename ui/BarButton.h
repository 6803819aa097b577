#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <utility>

#include <functional>

/** The flat text button of the whole interface: the top bar, the panels'
    option buttons, the dialog buttons and the rows of the state menu.

    It draws itself (no look-and-feel) as a rectangle with any subset of
    rounded corners, in one of three styles (default, dark, toggle; dark wins
    over toggle), with a hover amount that eases in and out over 250 ms, an
    optional outline and a right-click callback that does not press it. It
    never takes a key: every key goes on to its parents and so to the
    window's shortcuts.

    It reads three component properties (TavUI::ControlProperties):
    "hoverARGB" and "isPresetDisplay" while painting, "menuHoverLock" when the
    mouse leaves.

    Message thread only, like every member below. */
class BarButton : public juce::Button,
                  public juce::Timer
{
public:
    /** Which corners of the shape are rounded. */
    struct RoundedCorners
    {
        bool topLeft = true, topRight = true, bottomLeft = true, bottomRight = true;

        bool operator== (const RoundedCorners& other) const noexcept
        {
            return topLeft == other.topLeft && topRight == other.topRight
                   && bottomLeft == other.bottomLeft && bottomRight == other.bottomRight;
        }
        bool operator!= (const RoundedCorners& other) const noexcept { return ! operator== (other); }
    };

    /** The name is also the button's text. */
    BarButton (const juce::String& buttonName, const juce::Font& font);
    ~BarButton() override;

    /** Dark-style background and text; switches the custom colours on and
        repaints. */
    void setColours (juce::Colour background, juce::Colour text);

    /** Switches the dark style on (no repaint). */
    void useDarkStyle();
    /** Switches the toggle style on and repaints. */
    void useToggleStyle();
    /** Lets the dark style tint its background toward the hover colour even
        without a "hoverARGB" property (no repaint). */
    void enableHoverTint();

    /** Stores the four corner flags and repaints. */
    void setRoundedCorners (bool topLeft, bool topRight, bool bottomLeft, bool bottomRight);
    RoundedCorners getRoundedCorners() const noexcept { return roundedCorners; }

    /** Stores the corner radius and repaints. */
    void setCornerRadius (float radius);
    float getCornerRadius() const noexcept { return cornerRadius; }

    /** True when the corner radius is above 0 and at least one corner is
        rounded; otherwise the button is a plain rectangle. */
    bool hasRoundedShape() const noexcept;

    /** A 2 px dark inner outline (no repaint). */
    void setOutlined (bool shouldBeOutlined);
    bool isOutlined() const noexcept { return outlined; }

    /** The lit look without being toggled (the A and B buttons); repaints when
        it changes. */
    void setSelected (bool shouldBeSelected);
    bool isSelected() const noexcept { return selected; }

    /** Eases the hover amount from where it is to the target (limited to
        0..1) over 250 ms; always restarts, also when already there. */
    void animateHoverTo (float target);
    /** animateHoverTo (1). */
    void fadeHoverIn();
    /** animateHoverTo (0). */
    void fadeHoverOut();

    /** The current hover amount, 0..1. */
    float getHoverAmount() const noexcept { return hover; }

    /** Called with the event when the right mouse button goes down; the button
        is then not pressed, and the matching mouse-up is ignored. May delete
        the button. */
    std::function<void (const juce::MouseEvent&)> onRightClick;

    /** The button's own handling, then the hover eases in. */
    void mouseEnter (const juce::MouseEvent&) override;
    /** The button's own handling, then the hover eases out unless the
        "menuHoverLock" property holds it. */
    void mouseExit (const juce::MouseEvent&) override;
    /** Eases the hover in; a right press goes to onRightClick only, any other
        press to the button. */
    void mouseDown (const juce::MouseEvent&) override;
    /** Ignored once after a right press; otherwise the button's own. */
    void mouseUp (const juce::MouseEvent&) override;
    /** Always false: keys belong to the window's shortcuts. */
    bool keyPressed (const juce::KeyPress&) override;

    /** One step of the hover animation (every 16 ms while it runs). */
    void timerCallback() override;

protected:
    /** Ignores the framework's highlighted and down states: the look follows
        the style, the toggle and selected states and the hover amount. */
    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    juce::Font font;
    bool selected = false;
    bool outlined = false;

public:
    /** Draws the text in the light colour whatever the style and state say
        (set directly by the owner). */
    bool lightText = false;

private:
    float cornerRadius = 12.0f;
    RoundedCorners roundedCorners;
    bool darkStyle = false;
    bool toggleStyle = false;
    bool hoverTint = false;
    bool customColours = false;
    juce::Colour customBackground = juce::Colours::transparentBlack;
    juce::Colour customText = juce::Colours::transparentBlack;
    bool swallowNextMouseUp = false;
    float hover = 0.0f;
    float hoverFrom = 0.0f, hoverTo = 0.0f;
    juce::uint32 hoverStart = 0;

public:
    /** Placement of the text (set directly by the owner); ignored, in favour
        of centred, on the preset display. */
    juce::Justification justification { juce::Justification::centred };
    /** Extra horizontal inset of the text on each side, in pixels (set
        directly by the owner); ignored on the preset display. */
    int textInset = 0;

private:
    /** The fill and the text colour for the style, state and hover. */
    std::pair<juce::Colour, juce::Colour> fillAndTextColours() const;
    void paintOutline (juce::Graphics&) const;
    /** The white ring of the plain style while hovered. */
    void paintHoverRing (juce::Graphics&) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BarButton)
};
