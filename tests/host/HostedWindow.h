#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

namespace morlith::vst3host
{
/** A loaded plug-in's editor in a window of the host's own, at the top left of
    the screen (or at topLeft), as a host shows it: the framework's VST3 editor component,
    which embeds the plug-in's native window. Closed and deleted with this
    object. Message thread. */
class HostedWindow
{
public:
    explicit HostedWindow (juce::AudioPluginInstance& plugin, juce::Point<int> topLeft = {});
    ~HostedWindow();

    /** Null when the plug-in made no editor. */
    juce::AudioProcessorEditor* getEditor() const noexcept { return editor.get(); }

    /** Where the plug-in's window is on the screen, in physical pixels. */
    juce::Rectangle<int> getScreenBounds() const;

    /** What the screen shows of the plug-in's window now. */
    juce::Image capture() const;

    /** Reads the window, running the message loop between reads, until a
        read satisfies accept or timeoutMs of wall time have passed. Returns
        the last read either way. */
    juce::Image captureWhen (const std::function<bool (const juce::Image&)>& accept, int timeoutMs) const;

    /** Reads the window until it shows a drawn face (many colours, not one
        flat fill) and two reads in a row are the same, for at most timeoutMs. */
    juce::Image captureSettled (int timeoutMs) const;

private:
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::unique_ptr<juce::DocumentWindow> window;

    JUCE_DECLARE_NON_COPYABLE (HostedWindow)
};

/** Runs the message loop until done() holds or timeoutMs of wall time have
    passed; returns done() at the end. */
bool runMessagesUntil (const std::function<bool()>& done, int timeoutMs);

/** True for a picture that shows a drawn face: at least 16 colours and no
    colour over nine tenths of it. */
bool looksDrawn (const juce::Image& picture);

/** True when both pictures have the same size and pixels. */
bool samePixels (const juce::Image& a, const juce::Image& b);

/** The largest difference of one colour channel between the two pictures at
    one pixel; 256 when their sizes differ. */
int largestDifference (const juce::Image& a, const juce::Image& b);

/** The mean of the red, green and blue channels. */
int brightness (juce::Colour colour);

/** Writes a picture as "<Suite>.<Test>-<name>.png" into the host tests'
    output folder (host-output/ in the build) and returns the file. */
juce::File writeCapture (const juce::Image& picture, const juce::String& name);
} // namespace morlith::vst3host
