// Every processor and preset store built by the tests uses a preset root of
// its own, never the user's preset folder. A test that needs another root sets
// MORLITH_PRESET_ROOT itself or gives the store its root directly.

#include "support/TemporaryPresetRoot.h"

namespace
{
const TemporaryPresetRoot testPresetRoot ("morlith-test-presets");
} // namespace
