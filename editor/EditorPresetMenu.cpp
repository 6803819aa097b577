// The preset menu under the preset bar: its rows, opening and closing, and
// the guard that keeps a closing click from opening it again.

#include "PluginEditor.h"

#include "engine/Deadlines.h"
#include "engine/PluginProcessor.h"
#include "ui/ControlProperties.h"
#include "ui/PresetCalloutContent.h"
#include "ui/UiClock.h"

#include <algorithm>

namespace
{
namespace props = TavUI::ControlProperties;

// Ten rows of this height fill menuMaxVisibleHeight exactly: 10 * 28 = 280.
constexpr int menuRowHeight = 28;
constexpr int menuMaxVisibleHeight = 280;
constexpr juce::uint32 reopenGuardMs = 220;

// Natural order compares runs of digits as numbers, so "Pad 2" comes before "Pad 10".
bool naturalLowerLess (const juce::String& a, const juce::String& b)
{
    return a.toLowerCase().compareNatural (b.toLowerCase()) < 0;
}

/** Presets of one folder: by their shown names, naturally and without case;
    in "Factory", "Factory/Default" first. */
void sortGroup (std::vector<PresetListItem>& items, bool defaultFirst)
{
    std::sort (items.begin(), items.end(), [defaultFirst] (const PresetListItem& a, const PresetListItem& b)
    {
        if (defaultFirst)
        {
            // The test needs the full name, because the label has lost its folder. If both or
            // neither match, the labels decide, which keeps the comparator the strict ordering
            // that std::sort requires.
            const bool aDefault = a.name.equalsIgnoreCase ("Factory/Default");
            const bool bDefault = b.name.equalsIgnoreCase ("Factory/Default");

            if (aDefault != bDefault)
                return aDefault;
        }

        return naturalLowerLess (a.label, b.label);
    });
}

juce::String textAfterLastSlash (const juce::String& name)
{
    const auto slash = name.lastIndexOfChar ('/');
    return slash >= 0 ? name.substring (slash + 1) : name;
}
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

    // closePresetMenu empties presetMenuCallout at once, so a second call right after it would
    // take the menu for closed and open it. The guard makes that call do nothing.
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
    PresetMenuModel model;

    for (const auto& item : presetList)
    {
        juce::String folder, shortName;

        // The name stays whole for loading and only the label is cut: "Factory/Bass/Deep" goes
        // under "Factory" as "Deep". A name that does not split stays loose with its label
        // unchanged.
        if (splitPresetName (item.name, folder, shortName))
            model.folders[folder].push_back ({ item.name, shortName });
        else
            model.loose.push_back (item);
    }

    // erase returns the following entry, so the loop header must not step on its own.
    for (auto it = model.folders.begin(); it != model.folders.end();)
        it = it->second.empty() ? model.folders.erase (it) : std::next (it);

    for (auto& [folder, items] : model.folders)
        sortGroup (items, folder.equalsIgnoreCase ("Factory"));

    // With an empty presetList the menu still offers one row to load.
    if (model.folders.empty() && model.loose.empty())
        model.loose.push_back ({ "Default", "Default" });

    return model;
}

void MorlithAudioProcessorEditor::showPresetMenu()
{
    closeStateMenu();

    if (closing)
        return;

    if (! presetListBuilt)
        rebuildPresetList();

    // The model is a separate copy, so dropping and sorting its rows below leaves presetList as it
    // was.
    auto model = buildPresetMenuModel();

    // Folders: natural order without case, "Factory" always first.
    std::vector<juce::String> folderOrder;

    for (const auto& entry : model.folders)
        folderOrder.push_back (entry.first);

    std::sort (folderOrder.begin(), folderOrder.end(), naturalLowerLess);

    const auto factory = std::find_if (folderOrder.begin(), folderOrder.end(),
                                       [] (const juce::String& f) { return f.equalsIgnoreCase ("Factory"); });

    // Moves "Factory" to the front and keeps the rest in order: Bass, Factory, Pads becomes
    // Factory, Bass, Pads.
    if (factory != folderOrder.end())
        std::rotate (folderOrder.begin(), factory, std::next (factory));

    // A loose preset named like a factory preset is not offered here; "<" and
    // ">" still reach it.
    const auto factoryItems = model.folders.find ("Factory");

    if (factoryItems != model.folders.end())
    {
        juce::StringArray factoryShortNames;

        for (const auto& item : factoryItems->second)
            factoryShortNames.addIfNotAlreadyThere (textAfterLastSlash (item.name), true);

        auto& loose = model.loose;
        loose.erase (std::remove_if (loose.begin(), loose.end(),
                                     [&factoryShortNames] (const PresetListItem& item)
                                     { return factoryShortNames.contains (textAfterLastSlash (item.name), true); }),
                     loose.end());
    }

    std::sort (model.loose.begin(), model.loose.end(),
               [] (const PresetListItem& a, const PresetListItem& b) { return naturalLowerLess (a.name, b.name); });

    const auto current = slotSnapshot.slots[(size_t) processor->activeSlot()].name;
    std::vector<PresetEntry> rows;

    auto addGroup = [&rows, &current] (const juce::String& header, const std::vector<PresetListItem>& items)
    {
        // The row's name keeps the folder's own spelling because it is the key looked up in
        // presetFolderExpanded below; the upper case is for display.
        rows.push_back ({ PresetEntry::folderHeader, header, header.toUpperCase(), false });

        for (const auto& item : items)
            rows.push_back ({ PresetEntry::preset, item.name, item.label, item.name == current });
    };

    for (const auto& folder : folderOrder)
        addGroup (folder, model.folders[folder]);

    if (! model.loose.empty())
        addGroup ("User", model.loose);

    rows.push_back ({ PresetEntry::separator, {}, {}, false });
    rows.push_back ({ PresetEntry::savePreset, {}, {}, false });
    rows.push_back ({ PresetEntry::deleteCurrentPreset, {}, {}, false });

    // A name in a folder other than "User" counts as a factory name, so "Pads/Bright" cannot be
    // deleted here while "Bright" can.
    const bool canDelete = ! isFactoryPresetName (current);

    // Counts the rows on show. The flag carries the state of the last header down to its presets;
    // separator and command rows count either way. Two folders of five presets, the second
    // collapsed, give 1 + 5 + 1 + 3 = 10.
    int visible = 0;
    bool expanded = true;

    for (const auto& row : rows)
    {
        if (row.kind == PresetEntry::folderHeader)
        {
            const auto found = presetFolderExpanded.find (row.name);
            // A folder with no stored state counts as expanded.
            expanded = found == presetFolderExpanded.end() || found->second;
            ++visible;
        }
        else if (row.kind != PresetEntry::preset || expanded)
        {
            ++visible;
        }
    }

    // Seven visible rows give 196 + 8 = 204. From ten rows on the height stays at 280 + 8 = 288.
    const auto height = juce::jmin (visible * menuRowHeight, menuMaxVisibleHeight) + 8;

    // The callbacks below are kept by the menu, which is dismissed asynchronously and can outlive
    // the editor, so they reach it through a weak pointer.
    juce::Component::SafePointer<MorlithAudioProcessorEditor> safeThis (this);

    auto onLoad = [safeThis] (const juce::String& name)
    {
        if (auto* self = safeThis.getComponent())
            self->loadPresetByName (name);
    };

    // Wraps a dialog flow so that the menu is closed before the flow starts.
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

    // The rows are moved away here, so the height has to be worked out earlier. The map of folder
    // states belongs to the editor and outlives this one menu.
    auto content = std::make_unique<TavDialog::PresetCalloutContent> (
        std::move (rows), std::move (onLoad), closeThen (&MorlithAudioProcessorEditor::promptSavePreset),
        closeThen (&MorlithAudioProcessorEditor::promptDeletePreset), canDelete, &presetFolderExpanded,
        std::move (onClose));

    // Keeps the whole preset bar lit while the menu is open; closePresetMenu and
    // releasePresetBarHoverLocks undo it.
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

    // The box takes over the content and deletes itself after it is dismissed, so the editor keeps
    // no more than a weak pointer to it.
    auto& callout = juce::CallOutBox::launchAsynchronously (std::move (content), { x, y, width, 1 }, this);

    if (&callout.getLookAndFeel() != calloutLookAndFeel.get())
        callout.setLookAndFeel (calloutLookAndFeel.get());

    callout.setArrowSize (0.0f);
    callout.addComponentListener (this);
    // Size and position are set after the launch, because a CallOutBox places itself by its own
    // rules when it is created.
    callout.setSize (width, height);
    callout.setTopLeftPosition (x, y);

    // Sets the position once more from the message loop, in case the box was moved in between; by
    // then it may also be gone.
    juce::Component::SafePointer<juce::CallOutBox> safeCallout (&callout);
    juce::Timer::callAfterDelay (1, [safeCallout, x, y]
    {
        if (auto* box = safeCallout.getComponent())
            box->setTopLeftPosition (x, y);
    });

    // fadeIn leaves a visible, fully opaque component alone, so the alpha has to be zero first.
    callout.setAlpha (0.0f);
    juce::Desktop::getInstance().getAnimator().fadeIn (&callout, 250);

    // Must be set before refreshOverlayOrder, which finds the menu through this pointer in order
    // to raise it.
    presetMenuCallout = &callout;
    refreshOverlayOrder();
}

void MorlithAudioProcessorEditor::closePresetMenu()
{
    if (! isOnMessageThreadElsePost (&MorlithAudioProcessorEditor::closePresetMenu))
        return;

    if (auto* callout = presetMenuCallout.getComponent())
    {
        juce::Desktop::getInstance().getAnimator().cancelAnimation (callout, true);
        // Stop listening before the dismissal, so that hiding and deleting the box do not call
        // back into the editor. The look-and-feel is the editor's own and must not stay attached
        // to a box that may live longer.
        callout->removeComponentListener (this);
        callout->setLookAndFeel (nullptr);
        callout->dismiss();
    }

    // dismiss only posts a message, so the box still exists here; the pointer is emptied now so
    // that togglePresetMenu sees the menu as closed.
    presetMenuCallout = nullptr;

    for (auto* b : { &prevPresetButton, &presetNameButton, &nextPresetButton })
        b->getProperties().set (props::menuHoverLock, false);

    // While the editor is closing, no hover animation is started; the buttons are just repainted.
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
