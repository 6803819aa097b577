// The preset menu under the preset bar: its content (worked out in
// PresetMenuModel), opening and closing, and the guard that keeps a closing
// click from opening it again.

#include "PluginEditor.h"

#include "engine/Deadlines.h"
#include "engine/PluginProcessor.h"
#include "ui/ControlProperties.h"
#include "ui/PresetCalloutContent.h"
#include "ui/UiClock.h"

namespace
{
namespace props = TavUI::ControlProperties;

constexpr int menuRowHeight = 28;
constexpr int menuMaxVisibleHeight = 280;
constexpr juce::uint32 reopenGuardMs = 220;
} // namespace

//==============================================================================
void MorlithAudioProcessorEditor::armPresetMenuReopenGuard()
{
    presetMenuReopenGuard = tavrin::rt::deadlineAfter (tavrin::ui::Clock::getMillisecondCounter(), reopenGuardMs);
}

bool MorlithAudioProcessorEditor::isPresetMenuReopenGuarded() const
{
    return tavrin::rt::isBeforeDeadline (tavrin::ui::Clock::getMillisecondCounter(), presetMenuReopenGuard,
                                         reopenGuardMs);
}

void MorlithAudioProcessorEditor::togglePresetMenu()
{
    if (closing)
        return;

    if (presetMenuCallout.getComponent() != nullptr)
    {
        closePresetMenu();
        armPresetMenuReopenGuard();
        return;
    }

    if (! isPresetMenuReopenGuarded())
        showPresetMenu();
}

PresetMenuModel MorlithAudioProcessorEditor::buildPresetMenuModel() const
{
    return ::buildPresetMenuModel (presetList, slotSnapshot.slots[(size_t) processor->activeSlot()].name);
}

void MorlithAudioProcessorEditor::showPresetMenu()
{
    closeStateMenu();

    if (closing)
        return;

    if (! presetListBuilt)
        rebuildPresetList();

    auto model = buildPresetMenuModel();
    const auto current = slotSnapshot.slots[(size_t) processor->activeSlot()].name;
    const bool canDelete = ! isFactoryPresetName (current);
    const auto visible = countVisiblePresetMenuRows (model.rows, presetFolderExpanded);
    const auto height = juce::jmin (visible * menuRowHeight, menuMaxVisibleHeight) + 8;

    auto content = makePresetMenuContent (std::move (model.rows), canDelete);

    for (auto* b : { &prevPresetButton, &presetNameButton, &nextPresetButton })
    {
        b->getProperties().set (props::menuHoverLock, true);
        b->animateHoverTo (1.0f);
    }

    const auto united = presetNameButton.getBounds().getUnion (prevPresetButton.getBounds())
                            .getUnion (nextPresetButton.getBounds());
    const auto x = united.getX();
    const auto y = presetNameButton.getBottom() + 6;
    const auto width = united.getWidth();

    content->anchorX = x;
    content->anchorY = y;
    content->anchorWidth = width;
    content->setSize (width, height);

    presetMenuCallout = &launchMenuCallout (std::move (content), { x, y, width, 1 }, true);
    refreshOverlayOrder();
}

std::unique_ptr<TavDialog::PresetCalloutContent>
    MorlithAudioProcessorEditor::makePresetMenuContent (std::vector<PresetEntry> rows, bool canDelete)
{
    juce::Component::SafePointer<MorlithAudioProcessorEditor> safeThis (this);

    auto onLoad = [safeThis] (const juce::String& name)
    {
        if (auto* self = safeThis.getComponent())
            self->loadPresetByName (name);
    };

    auto closeThen = [safeThis] (void (MorlithAudioProcessorEditor::*flow)())
    {
        return [safeThis, flow]
        {
            auto* self = safeThis.getComponent();

            if (self == nullptr)
                return;

            if (self->presetMenuCallout.getComponent() != nullptr)
                self->closePresetMenu();

            (self->*flow)();
        };
    };

    auto onClose = [safeThis]
    {
        if (auto* self = safeThis.getComponent())
            self->closePresetMenu();
    };

    return std::make_unique<TavDialog::PresetCalloutContent> (
        std::move (rows), std::move (onLoad), closeThen (&MorlithAudioProcessorEditor::promptSavePreset),
        closeThen (&MorlithAudioProcessorEditor::promptDeletePreset), canDelete, &presetFolderExpanded,
        std::move (onClose));
}

void MorlithAudioProcessorEditor::closePresetMenu()
{
    if (! isOnMessageThreadElsePost (&MorlithAudioProcessorEditor::closePresetMenu))
        return;

    if (auto* callout = presetMenuCallout.getComponent())
    {
        juce::Desktop::getInstance().getAnimator().cancelAnimation (callout, true);
        callout->removeComponentListener (this);
        callout->setLookAndFeel (nullptr);
        callout->dismiss();
    }

    presetMenuCallout = nullptr;

    for (auto* b : { &prevPresetButton, &presetNameButton, &nextPresetButton })
        b->getProperties().set (props::menuHoverLock, false);

    if (closing)
    {
        for (auto* b : { &prevPresetButton, &presetNameButton, &nextPresetButton })
            b->repaint();
    }
    else
    {
        resetPresetBarHover();
    }
}
