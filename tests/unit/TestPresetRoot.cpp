// Every processor and preset store built by the tests uses a preset root of
// its own: before any test runs, MORLITH_PRESET_ROOT points to a fresh
// temporary folder for this test process, removed again at exit. No test
// touches the user's real preset folder. A test that needs another root sets
// the variable itself or gives the store its root directly.

#include "state/PlatformPaths.h"

#include <cstdlib>

namespace
{
struct TestPresetRoot
{
    TestPresetRoot()
    {
        if (const char* existing = std::getenv (PlatformPaths::presetRootVariable); existing != nullptr && *existing != 0)
            return; // a parent test process chose the root

        folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getNonexistentChildFile ("morlith-test-presets", {}, false);
        folder.createDirectory();
        ::setenv (PlatformPaths::presetRootVariable, folder.getFullPathName().toRawUTF8(), 1);
    }

    ~TestPresetRoot()
    {
        if (folder != juce::File())
            folder.deleteRecursively();
    }

    juce::File folder;
};

const TestPresetRoot testPresetRoot;
} // namespace
