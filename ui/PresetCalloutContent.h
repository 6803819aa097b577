#pragma once
// TEMPORARY STUB (not committed)
#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <map>
#include <vector>
struct PresetEntry
{
    static constexpr int header = 0, preset = 1, separator = 2, savePreset = 3, deletePreset = 4;
    int kind = 0; juce::String name; juce::String label; bool current = false;
};
namespace TavDialog {
class PresetCalloutContent : public juce::Component {
public:
    PresetCalloutContent (std::vector<PresetEntry>, std::function<void (const juce::String&)>, std::function<void()>, std::function<void()>, bool, std::map<juce::String,bool>*, std::function<void()>) {}
    int anchorX = -1, anchorY = -1, anchorWidth = 0;
};
}
