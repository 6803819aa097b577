#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <utility>

/** Modifier-click automation for AAX hosts. The host asks the window which
    host parameter belongs to the component under the mouse on every press,
    drag and release; a transparent shield over the whole window lets every
    ordinary click through and catches only a left click made with the
    automation modifiers (Ctrl + the Windows key, with or without Alt, without
    Shift and without the right or middle button) over a control tagged with a
    host parameter, and remembers that parameter. The shield exists only when
    the processor was made by the AAX wrapper. Message thread only. */
namespace tavAaxAutomation
{
/** The live state of the keys and buttons the automation gesture reads. */
struct KeyState
{
    bool ctrl = false, shift = false, alt = false;
    bool leftWindowsKey = false, rightWindowsKey = false;
    bool leftButton = false, rightButton = false, middleButton = false;
};

/** Where the key states come from: the operating system's live state. On
    Windows the asynchronous key state; on Linux the framework's real-time
    modifiers for Ctrl, Shift, Alt and the buttons, while the Windows (Super)
    key, which the framework keeps no state for, reads as never down. */
class KeyStateSource
{
public:
    virtual ~KeyStateSource() = default;
    virtual KeyState read() const = 0;
};

/** The platform's live source. */
const KeyStateSource& getLiveKeyStateSource();

/** Makes readAutomationModifierState read another source (tests); null
    brings the live source back. The source must outlive its use. */
void setKeyStateSource (const KeyStateSource* source);

/** 0 when Ctrl is up, or neither Windows key is down, or Shift is down, or the
    right or middle button is down; otherwise 2 with Alt, else 1. */
int readAutomationModifierState();

/** A component that answers for itself which parameter lies at a point of its
    own. Nothing in this plug-in implements it; its controls are tagged. */
class ParameterHitTest
{
public:
    virtual ~ParameterHitTest() = default;
    virtual int getParameterIndexAt (juce::Point<int> localPoint) = 0;
};

/** Tags a control bound to a host parameter with the parameter's index in the
    processor's list, when the processor was made by the AAX wrapper and the
    parameter exists and is automatable; removes any earlier tag first. Does
    nothing for any other wrapper. */
void tagControlForAaxAutomation (juce::Component& control, juce::AudioProcessorValueTreeState& state,
                                 const juce::String& parameterID);

/** The base class of the plug-in window. */
class Editor : public juce::AudioProcessorEditor
{
public:
    explicit Editor (juce::AudioProcessor& processor);
    ~Editor() override;

    /** The shield's last found index for the shield, -1 for every other
        component (always -1 without a shield). */
    int getControlParameterIndex (juce::Component& component) override;

    class GestureShield : public juce::Component, private juce::ComponentListener
    {
    public:
        explicit GestureShield (Editor& editorToCover);
        ~GestureShield() override;

        void mouseDown (const juce::MouseEvent&) override;
        void mouseDrag (const juce::MouseEvent&) override {}
        void mouseUp (const juce::MouseEvent&) override {}
        void mouseDoubleClick (const juce::MouseEvent&) override {}
        bool hitTest (int x, int y) override;

        /** Found, and the index (-1 when the tag is out of range or names a
            parameter that is not automatable), for a point in the shield's
            coordinates. */
        std::pair<bool, int> findParameterUnderPoint (juce::Point<int> point);

        int foundIndex = -1;

    private:
        void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;
        void componentChildrenChanged (juce::Component&) override;

        Editor* editor;
        bool busy = false;
        bool raising = false;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GestureShield)
    };

    /** Null unless the processor was made by the AAX wrapper. */
    std::unique_ptr<GestureShield> shield;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Editor)
};
} // namespace tavAaxAutomation
