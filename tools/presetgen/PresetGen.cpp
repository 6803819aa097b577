// Writes the 27 factory preset files from the preset table, or checks that the
// files in a folder are exactly what it would write.
//
//   MorlithPresetGen --write <folder>   (re)writes every file
//   MorlithPresetGen --check <folder>   exits 1 when any file differs
//
// The 26 ordinary presets have the form the preset store writes: the XML
// declaration, an empty line, a `morlithParams` root with one `PARAM` per host
// parameter in the order of a fresh parameter tree (sorted by ID), CR LF line
// ends. "Default.tav" has its own form: no declaration, LF only, a
// `morlithPreset` root wrapping `STATE` and `morlithParams isStateA="1"` with the
// 18 parameters in layout order. Each value is the single-precision number
// nearest to the table's value, written as the framework writes a double.

#include "FactoryPresetTable.h"

#include <juce_core/juce_core.h>

#include <iostream>

namespace
{
const char* const layoutOrder[] {
    "bypassOn", "inputGain", "outputGain", "headroom",
    "trafoOn", "wetPolarity", "msDelayForPhase", "globalMix", "clipMode",
    "bassFrequency", "bassAmplitude", "bassDrive", "bassDriveAmount", "kem",
    "mainDriveFrequency", "mainDriveQ", "mainDriveSaturation", "mainDriveAmount"
};

void addParams (juce::XmlElement& parent, const FactoryPresetTable::Row& row, const juce::StringArray& order)
{
    for (const auto& id : order)
    {
        float value = 0.0f;
        const bool known = FactoryPresetTable::valueFor (row, id.toRawUTF8(), value);
        jassert (known);
        juce::ignoreUnused (known);

        auto* param = parent.createNewChildElement ("PARAM");
        param->setAttribute ("id", id);
        param->setAttribute ("value", (double) value);
    }
}

juce::MemoryBlock presetBytes (const FactoryPresetTable::Row& row)
{
    juce::StringArray layout (layoutOrder, (int) std::size (layoutOrder));
    juce::MemoryOutputStream out;

    if (juce::String (row.name) == "Default")
    {
        juce::XmlElement root ("morlithPreset");
        root.setAttribute ("isDefault", "true");
        root.setAttribute ("pluginVersion", "0.2.0");
        auto* params = root.createNewChildElement ("STATE")->createNewChildElement ("morlithParams");
        params->setAttribute ("isStateA", "1");
        addParams (*params, row, layout);

        auto format = juce::XmlElement::TextFormat().withoutHeader();
        format.newLineChars = "\n";
        root.writeTo (out, format);
    }
    else
    {
        // A fresh parameter tree keeps its children sorted by parameter ID.
        auto sorted = layout;
        sorted.sort (false);

        juce::XmlElement root ("morlithParams");
        addParams (root, row, sorted);
        root.writeTo (out, {});
    }

    return out.getMemoryBlock();
}
} // namespace

int main (int argc, char** argv)
{
    const juce::String mode = argc > 1 ? argv[1] : "";

    if (argc != 3 || (mode != "--write" && mode != "--check"))
    {
        std::cerr << "usage: MorlithPresetGen --write|--check <folder>\n";
        return 2;
    }

    const juce::File folder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]);
    int problems = 0;

    if (mode == "--write" && ! folder.createDirectory())
    {
        std::cerr << "cannot create " << folder.getFullPathName() << "\n";
        return 1;
    }

    for (const auto& row : FactoryPresetTable::rows)
    {
        const auto bytes = presetBytes (row);
        const auto file = folder.getChildFile (juce::String (row.name) + ".tav");

        if (mode == "--write")
        {
            if (! file.replaceWithData (bytes.getData(), bytes.getSize()))
            {
                std::cerr << "cannot write " << file.getFullPathName() << "\n";
                ++problems;
            }

            continue;
        }

        juce::MemoryBlock existing;

        if (! file.loadFileAsData (existing) || existing != bytes)
        {
            std::cerr << "differs from the preset table: " << file.getFullPathName() << "\n";
            ++problems;
        }
    }

    return problems == 0 ? 0 : 1;
}
