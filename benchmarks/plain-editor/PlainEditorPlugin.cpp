// A processor that passes its input through and a framework editor that
// fills the window's 896 x 528 with one colour: nothing of Morlith, so that
// an open window of it at rest shows what the framework alone costs.

#include "support/BareProcessor.h"

namespace
{
class PlainEditor : public juce::AudioProcessorEditor
{
public:
    explicit PlainEditor (juce::AudioProcessor& processor)
        : juce::AudioProcessorEditor (processor)
    {
        setSize (896, 528);
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff1c1c1c)); }
};

class PlainProcessor : public guitest::BareProcessor
{
public:
    const juce::String getName() const override { return "Plain Editor"; }
    juce::AudioProcessorEditor* createEditor() override { return new PlainEditor (*this); }
    bool hasEditor() const override { return true; }
};
} // namespace

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new PlainProcessor(); }
