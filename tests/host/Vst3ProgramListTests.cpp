// The program list as a VST3 host reads it through IUnitInfo. The framework's
// wrapper publishes the processor's programs in one list; Steinberg's
// validator fails a plug-in whose program there has no name.

#include "Vst3Reference.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstunits.h>

namespace
{
juce::File bundle()
{
    const auto named = morlith::vst3host::fileFromEnvironment ("MORLITH_VST3_MODULE");
#ifdef MORLITH_VST3_BUNDLE
    return named != juce::File() ? named : juce::File (MORLITH_VST3_BUNDLE);
#else
    return named;
#endif
}

/** The loaded instance's IComponent, which the wrapper also gives IUnitInfo. */
struct ComponentOf : juce::ExtensionsVisitor
{
    void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
    Steinberg::Vst::IComponent* component = nullptr;
};

juce::String toString (const Steinberg::Vst::String128 text)
{
    return juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (text)));
}
} // namespace

TEST (Vst3ProgramList, TheSingleProgramHasAName)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, bundle().getFullPathName());
    ASSERT_EQ (types.size(), 1) << bundle().getFullPathName();

    juce::String error;
    auto instance = format.createInstanceFromDescription (*types[0], 44100.0, 512, error);
    ASSERT_NE (instance, nullptr) << error;

    ComponentOf visitor;
    instance->getExtensions (visitor);
    ASSERT_NE (visitor.component, nullptr);

    Steinberg::Vst::IUnitInfo* unitInfo = nullptr;
    ASSERT_EQ (visitor.component->queryInterface (Steinberg::Vst::IUnitInfo_iid, reinterpret_cast<void**> (&unitInfo)),
               Steinberg::kResultOk);
    ASSERT_NE (unitInfo, nullptr);

    ASSERT_EQ (unitInfo->getProgramListCount(), 1);
    Steinberg::Vst::ProgramListInfo list {};
    ASSERT_EQ (unitInfo->getProgramListInfo (0, list), Steinberg::kResultOk);
    ASSERT_EQ (list.programCount, 1);

    Steinberg::Vst::String128 name {};
    ASSERT_EQ (unitInfo->getProgramName (list.id, 0, name), Steinberg::kResultOk);
    EXPECT_EQ (toString (name), "Default");

    unitInfo->release();
}
