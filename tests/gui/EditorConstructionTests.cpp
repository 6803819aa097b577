// The window as it stands right after it is opened: its children, their
// parents, texts, fonts and looks, its size and its stacking order.

#include "EditorTestSupport.h"

#include "editor/EditorLayout.h"
#include "ui/ControlProperties.h"

using namespace editortest;

namespace
{
struct EditorConstruction : WindowTest
{
};
} // namespace

// Written without the fixture, because the processor is asked whether it has an editor before one
// is created.
TEST (EditorProcessor, HasEditorAndCreatesTheWindow)
{
    auto processor = makeProcessor();
    EXPECT_TRUE (processor->hasEditor());
    auto editor = makeEditor (*processor);
    // The checks below go through the pointer, so a missing editor has to end the test here.
    ASSERT_NE (editor, nullptr);
    // The bounds in the tables further down assume this size of 896 by 528.
    EXPECT_EQ (editor->getWidth(), 896);
    EXPECT_EQ (editor->getHeight(), 528);
    EXPECT_FALSE (editor->isResizable());
}

namespace
{
// One row of the table below. The pointers refer to members of the editor and own nothing; a null
// parent stands for a component that isn't attached to anything yet.
struct ChildCase
{
    const char* name;
    juce::Component* child;
    juce::Component* parent;
    // The component's own flag, not whether it can be seen on screen: a button in a hidden panel
    // still counts as visible.
    bool visible;
    const char* text; // null: not a text control
};

// Reads the text of a button or a label, whichever the component turns out to be. Other types give
// an empty string, so a row that expects text from one of them fails unless the expected text is
// empty.
juce::String textOf (juce::Component& c)
{
    if (auto* b = dynamic_cast<juce::Button*> (&c))
        return b->getButtonText();
    if (auto* l = dynamic_cast<juce::Label*> (&c))
        return l->getText();
    return {};
}
} // namespace

TEST_F (EditorConstruction, EveryChildHasItsParentVisibilityAndText)
{
    // A shorter name that keeps the table rows readable; it refers to the fixture's editor and
    // makes no copy.
    auto& e = *editor;
    // Rows with the parent &e sit directly in the window, and the others in one of the three
    // panels. The panels start hidden while their contents are marked visible, so showing a panel
    // is enough to show what it holds. The button flash overlay is the one row without a parent.
    const ChildCase cases[] = {
        { "presetNameButton", &e.presetNameButton, &e, true, " Default " },
        { "prevPresetButton", &e.prevPresetButton, &e, true, "<" },
        { "nextPresetButton", &e.nextPresetButton, &e, true, ">" },
        { "slotAButton", &e.slotAButton, &e, true, "A" },
        { "slotBButton", &e.slotBButton, &e, true, "B" },
        { "optionsButton", &e.optionsButton, &e, true, "+" },
        { "bypassButton", &e.bypassButton, &e, true, "BYP" },
        { "infoToggleButton", &e.infoToggleButton, &e, true, "" },
        { "infoPanel", &e.infoPanel, &e, false, nullptr },
        { "optionsPanel", &e.optionsPanel, &e, false, nullptr },
        { "tuningPanel", &e.tuningPanel, &e, false, nullptr },
        { "clickAwayOverlay", &e.clickAwayOverlay, &e, false, nullptr },
        { "manualButton", &e.manualButton, &e.infoPanel, true, "MANUAL" },
        { "websiteButton", &e.websiteButton, &e.infoPanel, true, "WEBSITE" },
        { "shortcutsButton", &e.shortcutsButton, &e.infoPanel, true, "SHORTCUTS" },
        { "clipModeButton", &e.clipModeButton, &e.optionsPanel, true, "OFF" }, // restyled from the default mode
        { "trafoButton", &e.trafoButton, &e.optionsPanel, true, "TRAFO" },
        { "phaseButton", &e.phaseButton, &e.optionsPanel, true, "PH 0" },
        { "delayControl", &e.delayControl, &e.optionsPanel, true, nullptr },
        { "versionLabel", &e.versionLabel, &e.optionsPanel, true, "Morlith v1.5.0" },
        { "resoOrderButton", &e.resoOrderButton, &e.tuningPanel, true, "RESO AFTER" },
        { "v3Button", &e.v3Button, &e.tuningPanel, true, "V3 OFF" },
        { "bypassDimOverlay", &e.bypassDimOverlay, &e, false, nullptr },
        { "presetFlashOverlay", &e.presetFlashOverlay, &e, false, nullptr },
        { "buttonFlashOverlay", &e.buttonFlashOverlay, nullptr, false, nullptr },
        { "levelMeter", &e.levelMeter, &e, true, nullptr },
        { "lowResoKnob", &e.lowResoKnob, &e, true, nullptr },
        { "lowGritKnob", &e.lowGritKnob, &e, true, nullptr },
        { "lowMixKnob", &e.lowMixKnob, &e, true, nullptr },
        { "lowFreqKnob", &e.lowFreqKnob, &e, true, nullptr },
        { "outputKnob", &e.outputKnob, &e, true, nullptr },
        { "hiFreqKnob", &e.hiFreqKnob, &e, true, nullptr },
        { "hiWidthKnob", &e.hiWidthKnob, &e, true, nullptr },
        { "hiMixKnob", &e.hiMixKnob, &e, true, nullptr },
        { "lowDriveSlider", &e.lowDriveSlider, &e, true, nullptr },
        { "hiDriveSlider", &e.hiDriveSlider, &e, true, nullptr },
        { "inputKnob", &e.inputKnob, &e.optionsPanel, true, nullptr },
        { "globalMixKnob", &e.globalMixKnob, &e.optionsPanel, true, nullptr },
        { "headroomKnob", &e.headroomKnob, &e.optionsPanel, true, nullptr },
        { "tuningDriveKnob", &e.tuningDriveKnob, &e.tuningPanel, true, nullptr },
        { "tuningMixKnob", &e.tuningMixKnob, &e.tuningPanel, true, nullptr },
        { "tuningLimitKnob", &e.tuningLimitKnob, &e.tuningPanel, true, nullptr },
        { "tuningHpKnob", &e.tuningHpKnob, &e.tuningPanel, true, nullptr },
        { "tuningLpKnob", &e.tuningLpKnob, &e.tuningPanel, true, nullptr },
        { "tuningBiasKnob", &e.tuningBiasKnob, &e.tuningPanel, true, nullptr },
        { "lowResoCaption", &e.lowResoCaption, &e, true, "RESO" },
        { "lowGritCaption", &e.lowGritCaption, &e, true, "GRIT" },
        { "lowMixCaption", &e.lowMixCaption, &e, true, "MIX" },
        { "lowFreqCaption", &e.lowFreqCaption, &e, true, "FREQ LOW" },
        { "outputCaption", &e.outputCaption, &e, true, "OUT" },
        { "hiFreqCaption", &e.hiFreqCaption, &e, true, "FREQ HI" },
        { "hiWidthCaption", &e.hiWidthCaption, &e, true, "WIDTH" },
        { "hiMixCaption", &e.hiMixCaption, &e, true, "MIX" },
        { "lowDriveCaption", &e.lowDriveCaption, &e, true, "DRIVE" },
        { "hiDriveCaption", &e.hiDriveCaption, &e, true, "DRIVE" },
        { "inputCaption", &e.inputCaption, &e.optionsPanel, true, "in" },
        { "globalMixCaption", &e.globalMixCaption, &e.optionsPanel, true, "mix" },
        { "headroomCaption", &e.headroomCaption, &e.optionsPanel, true, "headroom" },
        { "tuningDriveCaption", &e.tuningDriveCaption, &e.tuningPanel, true, "DRIVE" },
        { "tuningMixCaption", &e.tuningMixCaption, &e.tuningPanel, true, "MIX" },
        { "tuningLimitCaption", &e.tuningLimitCaption, &e.tuningPanel, true, "LIMIT" },
        { "tuningHpCaption", &e.tuningHpCaption, &e.tuningPanel, true, "HP X" },
        { "tuningLpCaption", &e.tuningLpCaption, &e.tuningPanel, true, "LP X" },
        { "tuningBiasCaption", &e.tuningBiasCaption, &e.tuningPanel, true, "BIAS" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (c.child->getParentComponent(), c.parent);
        // isVisible() doesn't look at the parents. With isShowing() the rows for the panels'
        // contents would fail, since the panels are closed.
        EXPECT_EQ (c.child->isVisible(), c.visible);
        if (c.text != nullptr)
        {
            // The expected text is read as UTF-8, because a JUCE string built straight from a char
            // pointer takes plain ASCII only.
            EXPECT_EQ (textOf (*c.child), juce::String (juce::CharPointer_UTF8 (c.text)));
        }
    }
}

TEST_F (EditorConstruction, CaptionsHaveTheirFontsColoursAndCentredText)
{
    auto& e = *editor;
    // The last field tells whether the typeface name must contain "jost". It is compared as a
    // value, so a panel caption that picked up this font fails just as a main caption that lost
    // it.
    struct Case { juce::Label* label; float height; juce::uint32 colour; bool jost; };
    // There are two groups: captions in the window itself use the Jost typeface at height 28, and
    // those in the panels use another one at 16. Colours don't follow this split: OUT shares plain
    // white with the tuning captions, and the version label has a colour of its own.
    const Case cases[] = {
        { &e.lowResoCaption, 28.0f, 0xffe6e7e8, true }, { &e.lowGritCaption, 28.0f, 0xffe6e7e8, true },
        { &e.lowMixCaption, 28.0f, 0xffe6e7e8, true }, { &e.lowFreqCaption, 28.0f, 0xffe6e7e8, true },
        { &e.outputCaption, 28.0f, 0xffffffff, true }, { &e.hiFreqCaption, 28.0f, 0xffe6e7e8, true },
        { &e.hiWidthCaption, 28.0f, 0xffe6e7e8, true }, { &e.hiMixCaption, 28.0f, 0xffe6e7e8, true },
        { &e.inputCaption, 16.0f, 0xffe6e7e8, false }, { &e.globalMixCaption, 16.0f, 0xffe6e7e8, false },
        { &e.headroomCaption, 16.0f, 0xffe6e7e8, false }, { &e.tuningDriveCaption, 16.0f, 0xffffffff, false },
        { &e.tuningMixCaption, 16.0f, 0xffffffff, false }, { &e.tuningLimitCaption, 16.0f, 0xffffffff, false },
        { &e.tuningHpCaption, 16.0f, 0xffffffff, false }, { &e.tuningLpCaption, 16.0f, 0xffffffff, false },
        { &e.tuningBiasCaption, 16.0f, 0xffffffff, false }, { &e.versionLabel, 16.0f, 0xff821782, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label->getText());
        EXPECT_FLOAT_EQ (c.label->getFont().getHeight(), c.height);
        // findColour() gives the colour in effect, whether it was set on the label or comes from
        // its look and feel.
        EXPECT_EQ (c.label->findColour (juce::Label::textColourId).getARGB(), c.colour);
        EXPECT_EQ (c.label->getJustificationType(), juce::Justification::centred);
        EXPECT_EQ (c.label->getFont().getTypefaceName().containsIgnoreCase ("jost"), c.jost);
    }

    // Both flags start as true, so the checks pass only if the call really wrote false into them.
    bool self = true, children = true;
    e.versionLabel.getInterceptsMouseClicks (self, children);
    // Neither the label nor its children take clicks, so a click on the version text goes on to
    // the panel behind it.
    EXPECT_FALSE (self);
    EXPECT_FALSE (children);
}

TEST_F (EditorConstruction, BarButtonsHaveTheirShapes)
{
    auto& e = *editor;
    using RC = BarButton::RoundedCorners;
    // The corner radius and the corners it applies to are separate, so a row states both.
    struct Case { const char* name; BarButton* b; float radius; RC corners; bool toggles; };
    // The four flags stand for single corners, and left and right are mirror images of each other.
    // The names are short for the side that is rounded.
    const RC all { true, true, true, true }, left { true, false, true, false }, right { false, true, false, true },
        none { false, false, false, false };
    // Buttons that touch are rounded on their outer side only, so that they look like one bar. The
    // "<" button spans x 172 to 206, the preset name 206 to 626 and the ">" button starts at 626;
    // likewise A ends at 706, where B starts.
    const Case cases[] = {
        { "name", &e.presetNameButton, 0.0f, none, false }, { "<", &e.prevPresetButton, 12.0f, left, false },
        { ">", &e.nextPresetButton, 12.0f, right, false },  { "A", &e.slotAButton, 12.0f, left, false },
        { "B", &e.slotBButton, 12.0f, right, false },       { "+", &e.optionsButton, 12.0f, all, true },
        { "BYP", &e.bypassButton, 12.0f, all, true },       { "clip", &e.clipModeButton, 12.0f, all, false },
        { "trafo", &e.trafoButton, 12.0f, all, true },      { "phase", &e.phaseButton, 12.0f, all, true },
        { "manual", &e.manualButton, 12.0f, all, false },   { "reso", &e.resoOrderButton, 12.0f, all, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_FLOAT_EQ (c.b->getCornerRadius(), c.radius);
        EXPECT_TRUE (c.b->getRoundedCorners() == c.corners);
        // Buttons that flip their own state on a click are told apart from those whose state is
        // set elsewhere. The clip button cycles through three modes, which an on/off toggle
        // couldn't hold.
        EXPECT_EQ (c.b->getClickingTogglesState(), c.toggles);
        EXPECT_FALSE (c.b->isOutlined());
    }

    // The preset name reacts to the press rather than to the release, unlike a JUCE button by
    // default.
    EXPECT_TRUE (e.presetNameButton.getTriggeredOnMouseDown());
    // A property that isn't set converts to false, so this also fails if the property is missing
    // altogether.
    EXPECT_TRUE ((bool) e.presetNameButton.getProperties()[TavUI::ControlProperties::isPresetDisplay]);
    // The step buttons don't take the focus, so clicking them leaves the keyboard where it was.
    EXPECT_FALSE (e.prevPresetButton.getWantsKeyboardFocus());
    EXPECT_FALSE (e.nextPresetButton.getWantsKeyboardFocus());
    // A is the active set in a fresh processor, and the selection of the two buttons must agree
    // with that.
    EXPECT_TRUE (e.slotAButton.isSelected());
    EXPECT_FALSE (e.slotBButton.isSelected());
    // The colour has its top bit set, so as a signed int it is negative. Casting both sides keeps
    // the comparison between equal types.
    EXPECT_EQ ((int) e.manualButton.getProperties()[TavUI::ControlProperties::hoverARGB], (int) 0xffd366ac);
    EXPECT_TRUE (e.bypassDimOverlay.getWantsKeyboardFocus());
    // Both fills are given with full alpha; how strongly the overlays cover what lies below is not
    // part of this check.
    EXPECT_EQ (e.bypassDimOverlay.fillColour.getARGB(), 0xff000000u);
    EXPECT_EQ (e.presetFlashOverlay.fillColour.getARGB(), 0xffffffffu);
}

TEST_F (EditorConstruction, ZOrderBottomToTop)
{
    auto& e = *editor;
    // Listed from back to front, the order in which JUCE keeps children. Contents of the panels
    // are missing because they are children of the panels, and the button flash overlay because it
    // has no parent yet. The click-away layer starts behind the bar buttons, so opening the info
    // panel has to raise it before it can catch clicks on them.
    const std::vector<juce::Component*> expected {
        &e.lowResoKnob, &e.lowResoCaption, &e.lowGritKnob, &e.lowGritCaption, &e.lowMixKnob, &e.lowMixCaption,
        &e.lowFreqKnob, &e.lowFreqCaption, &e.outputKnob, &e.outputCaption, &e.hiFreqKnob, &e.hiFreqCaption,
        &e.hiWidthKnob, &e.hiWidthCaption, &e.hiMixKnob, &e.hiMixCaption, &e.lowDriveSlider, &e.lowDriveCaption,
        &e.hiDriveSlider, &e.hiDriveCaption, &e.optionsPanel, &e.tuningPanel, &e.infoPanel, &e.clickAwayOverlay,
        &e.infoToggleButton, &e.prevPresetButton, &e.nextPresetButton, &e.presetNameButton, &e.slotAButton,
        &e.slotBButton, &e.optionsButton, &e.bypassButton, &e.bypassDimOverlay, &e.presetFlashOverlay,
        &e.levelMeter,
    };

    // The children are copied into a vector so that both sides have the same type and a failure
    // can print them.
    std::vector<juce::Component*> actual;
    for (auto* c : e.getChildren())
        actual.push_back (c);

    // The comparison covers the length too, so a child added to the window without a place in the
    // list above fails here.
    EXPECT_EQ (actual, expected);
}

TEST_F (EditorConstruction, EveryRectangle)
{
    // Each child sits at its named rectangle, and each named rectangle is
    // where the child belongs.
    namespace L = EditorLayout;
    auto& e = *editor;
    struct Case { const char* name; juce::Component* c; juce::Rectangle<int> named, r; };
    const Case cases[] = {
        { "window::prevPresetButton", &e.prevPresetButton, L::window::prevPresetButton, { 172, 15, 34, 34 } },
        { "window::bypassButton", &e.bypassButton, L::window::bypassButton, { 798, 15, 50, 34 } },
        { "window::optionsButton", &e.optionsButton, L::window::optionsButton, { 752, 15, 34, 34 } },
        { "window::slotBButton", &e.slotBButton, L::window::slotBButton, { 706, 15, 34, 34 } },
        { "window::slotAButton", &e.slotAButton, L::window::slotAButton, { 672, 15, 34, 34 } },
        { "window::nextPresetButton", &e.nextPresetButton, L::window::nextPresetButton, { 626, 15, 34, 34 } },
        { "window::presetNameButton", &e.presetNameButton, L::window::presetNameButton, { 206, 15, 420, 34 } },
        { "window::lowResoKnob", &e.lowResoKnob, L::window::lowResoKnob, { 48, 112, 80, 80 } },
        { "window::lowGritKnob", &e.lowGritKnob, L::window::lowGritKnob, { 48, 240, 80, 80 } },
        { "window::lowMixKnob", &e.lowMixKnob, L::window::lowMixKnob, { 48, 368, 80, 80 } },
        { "window::lowFreqKnob", &e.lowFreqKnob, L::window::lowFreqKnob, { 152, 112, 208, 208 } },
        { "window::hiFreqKnob", &e.hiFreqKnob, L::window::hiFreqKnob, { 536, 112, 208, 208 } },
        { "window::hiWidthKnob", &e.hiWidthKnob, L::window::hiWidthKnob, { 768, 240, 80, 80 } },
        { "window::hiMixKnob", &e.hiMixKnob, L::window::hiMixKnob, { 768, 368, 80, 80 } },
        { "window::outputKnob", &e.outputKnob, L::window::outputKnob, { 408, 368, 80, 80 } },
        { "window::lowResoCaption", &e.lowResoCaption, L::window::lowResoCaption, { 32, 208, 112, 16 } },
        { "window::lowGritCaption", &e.lowGritCaption, L::window::lowGritCaption, { 32, 336, 112, 16 } },
        { "window::lowMixCaption", &e.lowMixCaption, L::window::lowMixCaption, { 32, 464, 112, 16 } },
        { "window::lowFreqCaption", &e.lowFreqCaption, L::window::lowFreqCaption, { 136, 336, 240, 16 } },
        { "window::outputCaption", &e.outputCaption, L::window::outputCaption, { 392, 464, 112, 16 } },
        { "window::hiFreqCaption", &e.hiFreqCaption, L::window::hiFreqCaption, { 520, 336, 240, 16 } },
        { "window::hiWidthCaption", &e.hiWidthCaption, L::window::hiWidthCaption, { 752, 336, 112, 16 } },
        { "window::hiMixCaption", &e.hiMixCaption, L::window::hiMixCaption, { 752, 464, 112, 16 } },
        { "window::lowDriveSlider", &e.lowDriveSlider, L::window::lowDriveSlider, { 144, 392, 224, 46 } },
        { "window::hiDriveSlider", &e.hiDriveSlider, L::window::hiDriveSlider, { 528, 392, 224, 46 } },
        { "window::lowDriveCaption", &e.lowDriveCaption, L::window::lowDriveCaption, { 144, 430, 224, 16 } },
        { "window::hiDriveCaption", &e.hiDriveCaption, L::window::hiDriveCaption, { 528, 430, 224, 16 } },
        { "window::infoToggleButton", &e.infoToggleButton, L::window::infoToggleButton, { 32, 0, 128, 64 } },
        { "window::infoPanel", &e.infoPanel, L::window::infoPanel, { 8, 72, 240, 288 } },
        { "infoPanel::manualButton", &e.manualButton, L::infoPanel::manualButton, { 56, 152, 128, 32 } },
        { "infoPanel::websiteButton", &e.websiteButton, L::infoPanel::websiteButton, { 56, 192, 128, 32 } },
        { "infoPanel::shortcutsButton", &e.shortcutsButton, L::infoPanel::shortcutsButton, { 56, 232, 128, 32 } },
        { "window::optionsPanel", &e.optionsPanel, L::window::optionsPanel, { 648, 72, 240, 280 } },
        { "window::tuningPanel", &e.tuningPanel, L::window::tuningPanel, { 648, 72, 240, 320 } },
        { "optionsPanel::clipModeButton", &e.clipModeButton, L::optionsPanel::clipModeButton, { 56, 24, 128, 32 } },
        { "optionsPanel::trafoButton", &e.trafoButton, L::optionsPanel::trafoButton, { 56, 64, 128, 32 } },
        { "optionsPanel::phaseButton", &e.phaseButton, L::optionsPanel::phaseButton, { 56, 104, 60, 32 } },
        { "optionsPanel::delayControl", &e.delayControl, L::optionsPanel::delayControl, { 124, 104, 60, 32 } },
        { "tuningPanel::resoOrderButton", &e.resoOrderButton, L::tuningPanel::resoOrderButton, { 32, 24, 176, 32 } },
        { "tuningPanel::v3Button", &e.v3Button, L::tuningPanel::v3Button, { 32, 64, 176, 32 } },
        { "optionsPanel::inputKnob", &e.inputKnob, L::optionsPanel::inputKnob, { 16, 152, 64, 64 } },
        { "optionsPanel::headroomKnob", &e.headroomKnob, L::optionsPanel::headroomKnob, { 88, 152, 64, 64 } },
        { "optionsPanel::globalMixKnob", &e.globalMixKnob, L::optionsPanel::globalMixKnob, { 160, 152, 64, 64 } },
        { "optionsPanel::inputCaption", &e.inputCaption, L::optionsPanel::inputCaption, { 16, 224, 64, 16 } },
        { "optionsPanel::headroomCaption", &e.headroomCaption, L::optionsPanel::headroomCaption, { 72, 224, 96, 16 } },
        { "optionsPanel::globalMixCaption", &e.globalMixCaption, L::optionsPanel::globalMixCaption, { 160, 224, 64, 16 } },
        { "optionsPanel::versionLabel", &e.versionLabel, L::optionsPanel::versionLabel, { 16, 248, 208, 16 } },
        { "tuningPanel::tuningDriveKnob", &e.tuningDriveKnob, L::tuningPanel::tuningDriveKnob, { 16, 144, 64, 64 } },
        { "tuningPanel::tuningMixKnob", &e.tuningMixKnob, L::tuningPanel::tuningMixKnob, { 88, 144, 64, 64 } },
        { "tuningPanel::tuningLimitKnob", &e.tuningLimitKnob, L::tuningPanel::tuningLimitKnob, { 160, 144, 64, 64 } },
        { "tuningPanel::tuningDriveCaption", &e.tuningDriveCaption, L::tuningPanel::tuningDriveCaption, { 16, 216, 64, 16 } },
        { "tuningPanel::tuningMixCaption", &e.tuningMixCaption, L::tuningPanel::tuningMixCaption, { 88, 216, 64, 16 } },
        { "tuningPanel::tuningLimitCaption", &e.tuningLimitCaption, L::tuningPanel::tuningLimitCaption, { 160, 216, 64, 16 } },
        { "tuningPanel::tuningHpKnob", &e.tuningHpKnob, L::tuningPanel::tuningHpKnob, { 16, 224, 64, 64 } },
        { "tuningPanel::tuningLpKnob", &e.tuningLpKnob, L::tuningPanel::tuningLpKnob, { 88, 224, 64, 64 } },
        { "tuningPanel::tuningBiasKnob", &e.tuningBiasKnob, L::tuningPanel::tuningBiasKnob, { 160, 224, 64, 64 } },
        { "tuningPanel::tuningHpCaption", &e.tuningHpCaption, L::tuningPanel::tuningHpCaption, { 16, 296, 64, 16 } },
        { "tuningPanel::tuningLpCaption", &e.tuningLpCaption, L::tuningPanel::tuningLpCaption, { 88, 296, 64, 16 } },
        { "tuningPanel::tuningBiasCaption", &e.tuningBiasCaption, L::tuningPanel::tuningBiasCaption, { 160, 296, 64, 16 } },
        { "window::levelMeter", &e.levelMeter, L::window::levelMeter, { 425, 76, 48, 272 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (c.named, c.r);
        EXPECT_EQ (c.c->getBounds(), c.r);
    }

    // The layers that cover what the window's size leaves them.
    EXPECT_EQ (e.bypassDimOverlay.getBounds(), juce::Rectangle<int> (0, 64, 896, 464));
    EXPECT_EQ (e.clickAwayOverlay.getBounds(), juce::Rectangle<int> (0, 0, 896, 528));
}

TEST_F (EditorConstruction, LowWindowGivesTheDimNoNegativeHeight)
{
    // The dim starts below the bar at y = 64. In a window 40 high, 40 - 64 would be -24, so the
    // height has to be held at 0.
    editor->setBounds (0, 0, 896, 40);
    EXPECT_EQ (editor->bypassDimOverlay.getHeight(), 0);
    // Going back to the normal size lays the window out again: 528 - 64 = 464, so the small size
    // leaves no trace.
    editor->setSize (896, 528);
    EXPECT_EQ (editor->bypassDimOverlay.getHeight(), 464);
}

TEST (EditorAaxTags, ExactlyEighteenControlsWithAnAaxProcessorNoneWithVst3)
{
    // Counts the tagged components in the whole tree below and including the root, whether or not
    // they can be seen, so controls in closed panels are counted too.
    const auto countTagged = [] (juce::Component& root)
    {
        // A lambda can't call itself by name, so it is held in a std::function and captures that
        // by reference. This works because it is called just while the variable exists.
        std::function<int (juce::Component&)> count = [&] (juce::Component& c)
        {
            int n = c.getProperties().contains (TavUI::ControlProperties::aaxAutomationParameter()) ? 1 : 0;
            for (auto* child : c.getChildren())
                n += count (*child);
            return n;
        };
        return count (root);
    };

    {
        // The wrapper type is passed in when the processor is made, since the tags are expected on
        // the editor right after it is built.
        auto processor = makeProcessor (juce::AudioProcessor::wrapperType_AAX);
        auto editor = makeEditor (*processor);
        // The total catches a tag that is added or lost anywhere; the two lists below pin down
        // which controls are meant.
        EXPECT_EQ (countTagged (*editor), 18);
        // Samples from different places: the bar, the options panel and the window itself.
        for (auto* c : std::initializer_list<juce::Component*> { &editor->bypassButton, &editor->trafoButton,
                                                                 &editor->phaseButton, &editor->clipModeButton,
                                                                 &editor->delayControl, &editor->globalMixKnob,
                                                                 &editor->lowDriveSlider })
            EXPECT_TRUE (c->getProperties().contains (TavUI::ControlProperties::aaxAutomationParameter()));
        // Two kinds of controls stay without a tag here: some from the tuning panel and the button
        // for set A.
        for (auto* c : std::initializer_list<juce::Component*> { &editor->tuningDriveKnob, &editor->v3Button,
                                                                 &editor->resoOrderButton, &editor->slotAButton })
            EXPECT_FALSE (c->getProperties().contains (TavUI::ControlProperties::aaxAutomationParameter()));
    }
    {
        // The second processor and editor are built in their own scope, after the first pair is
        // gone.
        auto processor = makeProcessor (juce::AudioProcessor::wrapperType_VST3);
        auto editor = makeEditor (*processor);
        // The same window without the AAX wrapper must carry no tag at all, which shows that the
        // tags depend on the wrapper type.
        EXPECT_EQ (countTagged (*editor), 0);
    }
}

TEST (EditorOpeningOrder, WithBypassOnTheDimLiesOverTheMeter)
{
    auto processor = makeProcessor();
    // Bypass is switched on before the editor exists, so the editor meets it while it is being
    // built and not as a later change.
    parameter (*processor, ParamIDs::bypassOn).setValueNotifyingHost (1.0f);
    auto editor = makeEditor (*processor);
    // With bypass off the order is the other way round: the meter is the topmost child, in front
    // of the dim. A higher index lies nearer the front, and the check asks just for that relation,
    // not for fixed positions.
    EXPECT_GT (editor->getIndexOfChildComponent (&editor->bypassDimOverlay),
               editor->getIndexOfChildComponent (&editor->levelMeter));
}
