// The window as it stands right after it is opened: its children, their
// parents, texts, fonts and looks, its size and its stacking order.

#include "EditorTestSupport.h"

#include "ui/ControlProperties.h"

using namespace editortest;

namespace
{
struct EditorConstruction : ::testing::Test
{
    std::unique_ptr<MorlithAudioProcessor> processor = makeProcessor();
    std::unique_ptr<MorlithAudioProcessorEditor> editor = makeEditor (*processor);
};
} // namespace

TEST (EditorProcessor, HasEditorAndCreatesTheWindow)
{
    auto processor = makeProcessor();
    EXPECT_TRUE (processor->hasEditor());
    auto editor = makeEditor (*processor);
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getWidth(), 896);
    EXPECT_EQ (editor->getHeight(), 528);
    EXPECT_FALSE (editor->isResizable());
}
