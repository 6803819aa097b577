// The top bar: "<", the preset name and ">", the set buttons A and B, "+"
// and BYP. Their construction, shapes, layout and the preset bar's hover
// while the preset menu hangs under it.

#include "EditorLayout.h"
#include "PluginEditor.h"

#include "engine/PluginProcessor.h"
#include "ui/ControlProperties.h"

namespace
{
namespace props = TavUI::ControlProperties;
} // namespace

void MorlithAudioProcessorEditor::buildTopBar()
{
    addTopBarButton (prevPresetButton, false);
    prevPresetButton.lightText = true;
    prevPresetButton.setWantsKeyboardFocus (false);
    addTopBarButton (nextPresetButton, false);
    nextPresetButton.lightText = true;
    nextPresetButton.setWantsKeyboardFocus (false);
    addTopBarButton (presetNameButton, false);
    presetNameButton.justification = juce::Justification::centred;
    presetNameButton.lightText = true;
    presetNameButton.setTriggeredOnMouseDown (true);
    presetNameButton.getProperties().set (props::isPresetDisplay, true);
    addTopBarButton (slotAButton, false);
    addTopBarButton (slotBButton, false);
    slotAButton.onRightClick = [this] (const juce::MouseEvent&) { showStateMenu (0, slotAButton); };
    slotBButton.onRightClick = [this] (const juce::MouseEvent&) { showStateMenu (1, slotBButton); };
    const bool stateA = processor->isStateA.load();
    slotAButton.setSelected (stateA);
    slotBButton.setSelected (! stateA);
    addTopBarButton (optionsButton, true);
    optionsButton.onClick = [this] { onOptionsButtonClicked(); };
    addTopBarButton (bypassButton, true);

    for (auto* b : { &prevPresetButton, &nextPresetButton, &presetNameButton, &slotAButton, &slotBButton,
                     &optionsButton, &bypassButton })
    {
        b->setOutlined (false);
        b->useToggleStyle();
        b->setCornerRadius (12.0f);
        b->setRoundedCorners (true, true, true, true);
    }

    prevPresetButton.setRoundedCorners (true, false, true, false);
    slotAButton.setRoundedCorners (true, false, true, false);
    nextPresetButton.setRoundedCorners (false, true, false, true);
    slotBButton.setRoundedCorners (false, true, false, true);
    presetNameButton.setCornerRadius (0.0f);
    presetNameButton.setRoundedCorners (false, false, false, false);
}

void MorlithAudioProcessorEditor::addTopBarButton (BarButton& button, bool clickingTogglesState)
{
    addAndMakeVisible (button);
    button.addListener (this);

    if (clickingTogglesState)
        button.setClickingTogglesState (true);
}

void MorlithAudioProcessorEditor::layoutTopBar()
{
    namespace L = EditorLayout::window;

    // The right-hand group follows the window's right edge.
    const auto shift = getWidth() - EditorLayout::windowWidth;
    const auto followRight = [shift] (juce::Rectangle<int> r) { return r.translated (shift, 0); };

    prevPresetButton.setBounds (L::prevPresetButton);
    bypassButton.setBounds (followRight (L::bypassButton));
    optionsButton.setBounds (followRight (L::optionsButton));
    slotBButton.setBounds (followRight (L::slotBButton));
    slotAButton.setBounds (followRight (L::slotAButton));
    nextPresetButton.setBounds (followRight (L::nextPresetButton));

    // The preset name fills the space up to ">".
    constexpr auto name = L::presetNameButton;
    presetNameButton.setBounds (name.x, name.y, nextPresetButton.getX() - name.x, name.height);
}

void MorlithAudioProcessorEditor::releasePresetBarHoverLocks()
{
    if (auto* menu = presetMenuCallout.getComponent())
        if (menu->isShowing())
            return;

    for (auto* b : { &prevPresetButton, &presetNameButton, &nextPresetButton })
        b->getProperties().set (props::menuHoverLock, false);

    resetPresetBarHover();
}

void MorlithAudioProcessorEditor::resetPresetBarHover()
{
    const auto mouse = juce::Desktop::getInstance().getMainMouseSource().getScreenPosition().roundToInt();

    for (auto* b : { &prevPresetButton, &presetNameButton, &nextPresetButton })
        if (! b->getScreenBounds().contains (mouse))
            b->animateHoverTo (0.0f);
}
