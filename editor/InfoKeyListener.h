#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class MorlithAudioProcessorEditor;

/** Turns the window's keyboard shortcuts into its commands. Holds only a
    weak reference to the window. Message thread. */
class InfoKeyListener : public juce::KeyListener
{
public:
    explicit InfoKeyListener (MorlithAudioProcessorEditor& editorToServe);

    bool keyPressed (const juce::KeyPress& key, juce::Component* origin) override;

private:
    juce::Component::SafePointer<juce::Component> editor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InfoKeyListener)
};
