#pragma once

// Processors and windows for the window's tests: the processor is made the
// way a plug-in wrapper makes it, the window the way its createEditor does.

#include "GuiTestSupport.h"

#include "editor/PluginEditor.h"
#include "engine/ParameterIds.h"
#include "engine/PluginProcessor.h"
#include "ui/PresetCalloutContent.h"
#include "ui/UiClock.h"

#include <gtest/gtest.h>

#include <memory>

namespace editortest
{
using guitest::ScopedWrapperType;

inline std::unique_ptr<MorlithAudioProcessor> makeProcessor (
    juce::AudioProcessor::WrapperType type = juce::AudioProcessor::wrapperType_VST3)
{
    const ScopedWrapperType wrapper (type);
    return std::make_unique<MorlithAudioProcessor>();
}

inline std::unique_ptr<MorlithAudioProcessorEditor> makeEditor (MorlithAudioProcessor& processor)
{
    return std::unique_ptr<MorlithAudioProcessorEditor> (
        dynamic_cast<MorlithAudioProcessorEditor*> (processor.createEditor()));
}

inline juce::RangedAudioParameter& parameter (MorlithAudioProcessor& processor, const char* id)
{
    return *processor.parameters.getParameter (id);
}

/** A processor made the way a wrapper makes it, with its window open (off
    the desktop). Members go in reverse order, so the window closes first. */
struct ProcessorWithWindow
{
    std::unique_ptr<MorlithAudioProcessor> processor = makeProcessor();
    std::unique_ptr<MorlithAudioProcessorEditor> editor = makeEditor (*processor);

    /** A child's centre in the window's coordinates. */
    juce::Point<float> centreOf (juce::Component& c)
    {
        return editor->getLocalPoint (&c, c.getLocalBounds().getCentre()).toFloat();
    }

    /** The open preset menu's content; null while no menu is open. */
    TavDialog::PresetCalloutContent* presetMenuContent() const
    {
        if (auto* callout = editor->presetMenuCallout.getComponent())
            for (auto* child : callout->getChildren())
                if (auto* c = dynamic_cast<TavDialog::PresetCalloutContent*> (child))
                    return c;

        return nullptr;
    }
};

/** The toolkit's clock held by the test from before the processor and its
    window exist; put it first among the bases. */
struct WithManualClock
{
    tavrin::ui::ScopedManualClock clock;
};

/** The window tests' fixture: a processor with its window open. */
struct WindowTest : ::testing::Test, ProcessorWithWindow
{
};

/** Sets a parameter from its real value, as a host would. */
inline void setReal (MorlithAudioProcessor& processor, const char* id, float value)
{
    auto& p = parameter (processor, id);
    p.setValueNotifyingHost (p.convertTo0to1 (value));
}

/** Counts the gestures and value changes of one parameter, in order. */
struct GestureRecorder : juce::AudioProcessorParameter::Listener
{
    explicit GestureRecorder (juce::AudioProcessorParameter& p) : parameter (p) { parameter.addListener (this); }
    ~GestureRecorder() override { parameter.removeListener (this); }

    void parameterValueChanged (int, float) override
    {
        events.add (gestureOpen ? "value" : "value-outside");
    }

    void parameterGestureChanged (int, bool starting) override
    {
        gestureOpen = starting;
        events.add (starting ? "begin" : "end");
    }

    juce::AudioProcessorParameter& parameter;
    juce::StringArray events;
    bool gestureOpen = false;
};
} // namespace editortest
