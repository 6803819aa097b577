#pragma once

// The test bed of the window's widgets and dialogs.
//
//  - Snapshots: snapshot() paints a component (at scale 1 unless told) into an ARGB image
//    and writes it as a PNG into outputFolder() (next to the test binary, in
//    gui-output/), named after the test, so a failed run shows what was drawn.
//  - Input by handler: mouseEventFor() builds an event on the desktop's main
//    mouse source for calling a component's own handlers (widget logic).
//  - Input through a real peer: DesktopWindow puts a component on the X
//    display (xvfb in CI) and sends mouse, wheel and key events through its
//    juce::ComponentPeer, so the framework decides who gets them (hit tests,
//    click-through, modal blocking, keyboard focus).
//  - Time: widgets read tavrin::ui::Clock; tests hold a
//    tavrin::ui::ScopedManualClock, move it and call timerCallback themselves.
//  - The message loop: runMessageLoopUntil() dispatches the framework's
//    messages (async updaters, posted messages, callAfterDelay) until a
//    condition holds or a bound passes. It calls the framework's own dispatch
//    step, so the tests and the plug-in code are compiled with the same
//    definitions (modal loops stay off everywhere).

#include "support/BareProcessor.h"
#include "ui/UiClock.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace guitest
{
/** Sets the wrapper type of the processors made while it lives, as the
    framework's plug-in wrappers do before they construct theirs. */
struct ScopedWrapperType
{
    explicit ScopedWrapperType (juce::AudioProcessor::WrapperType type)
    {
        juce::PluginHostType::jucePlugInClientCurrentWrapperType = type;
        juce::AudioProcessor::setTypeOfNextNewPlugin (type);
    }

    ~ScopedWrapperType()
    {
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_Undefined;
    }
};

/** The folder the PNGs go to, created on first use. */
juce::File outputFolder();

/** "<Suite>.<Test>-<name>.png" in outputFolder(); returns the file written. */
juce::File writePng (const juce::Image& image, const juce::String& name);

/** The component painted at the scale (with its children) into an ARGB
    image, written as a PNG under the given name. */
juce::Image snapshot (juce::Component& component, const juce::String& name, float scale = 1.0f);

/** Non-premultiplied colour of one pixel. */
juce::Colour pixelAt (const juce::Image& image, int x, int y);

/** Dispatches the framework's pending messages until done() holds or
    timeoutMs of real time have passed; returns done(). */
bool runMessageLoopUntil (const std::function<bool()>& done, int timeoutMs = 5000);

/** Dispatches what is pending now (one turn of the loop and what it posts),
    without waiting for anything later. */
void dispatchPendingMessages();

/** A mouse event for the component's own handlers, at a position in its own
    coordinates, on the desktop's main mouse source. */
juce::MouseEvent mouseEventFor (juce::Component& component, juce::Point<float> position,
                                juce::ModifierKeys modifiers = {}, int numberOfClicks = 1,
                                juce::Point<float> mouseDownPosition = { -1.0f, -1.0f });

/** The component on the desktop, with a real peer, at a screen position; the
    event methods take positions in the component's own coordinates. Removed
    from the desktop again when this goes. Message thread. */
class DesktopWindow
{
public:
    explicit DesktopWindow (juce::Component& content, juce::Point<int> screenTopLeft = { 40, 40 },
                            bool takeFocus = false);
    ~DesktopWindow();

    juce::ComponentPeer& peer() const;

    void mouseMove (juce::Point<float> position, juce::ModifierKeys modifiers = {});
    void mouseDown (juce::Point<float> position, juce::ModifierKeys modifiers = juce::ModifierKeys::leftButtonModifier);
    void mouseDrag (juce::Point<float> position, juce::ModifierKeys modifiers = juce::ModifierKeys::leftButtonModifier);
    void mouseUp (juce::Point<float> position, juce::ModifierKeys modifiers = {});

    /** Move, down and up, far enough in time from the last click not to count
        as a double-click. */
    void click (juce::Point<float> position, juce::ModifierKeys modifiers = {},
                juce::ModifierKeys::Flags button = juce::ModifierKeys::leftButtonModifier);

    /** Two clicks in quick succession at one position. */
    void doubleClick (juce::Point<float> position, juce::ModifierKeys modifiers = {});

    void wheel (juce::Point<float> position, float deltaY, juce::ModifierKeys modifiers = {}, bool reversed = false);

    /** The key as the window system would deliver it; true when a component
        consumed it. Sets the framework's current modifiers to the key's. */
    bool key (const juce::KeyPress& keyPress);

    /** Gives the window the X input focus and waits for the peer to have it. */
    bool grabFocus (int timeoutMs = 5000);

private:
    void send (juce::Point<float> position, juce::ModifierKeys modifiers);
    juce::Point<float> toPeer (juce::Point<float> position) const;

    juce::Component& content;
    juce::int64 eventTime;
};
} // namespace guitest
