// Loading, stepping through, saving and deleting presets from the window.

#include "PluginEditor.h"

#include "engine/PluginProcessor.h"
#include "state/PresetStore.h"
#include "ui/DialogFramework.h"
#include "ui/Timings.h"

namespace
{
const juce::String savePresetTitle ("Save Preset");
const juce::String deletePresetTitle ("Delete Preset");
const juce::String invalidNameTitle ("Invalid Name");
const juce::String invalidNameMessage ("This preset name can't be used. Please choose another name.");
const juce::String notSavedMessage ("We couldn't save your preset. Please try again.");

/** The user preset that a save under this sanitised name replaces: the file
    of that name, or on a file system that tells case apart, a preset in
    "User" whose name differs from it only in case (a user who saves "warm"
    beside "Warm" means that preset, and the menu would show two otherwise). */
juce::File existingUserPreset (const PresetStore& store, const juce::String& sanitisedName)
{
    const auto exact = store.userPresetFile (sanitisedName);

    // An empty path is handed back as it is; like a free name it fails the caller's existsAsFile
    // test, so no overwrite question is asked and the store's save decides the outcome.
    if (exact.getFullPathName().isEmpty() || exact.existsAsFile())
        return exact;

    const auto folder = exact.getParentDirectory();

    if (! folder.isDirectory())
        return exact;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFiles))
    {
        const auto& file = entry.getFile();

        // The ending as the store writes it: a save never replaces "x.TAV".
        if (file.getFileExtension() == ".tav"
            && file.getFileNameWithoutExtension().equalsIgnoreCase (sanitisedName))
            return file;
    }

    // Nothing matched, so this path names no existing file, which the caller reads as "nothing to
    // replace".
    return exact;
}

juce::String shortNameOr (const juce::String& name)
{
    juce::String folder, shortName;
    return splitPresetName (name, folder, shortName) ? shortName : name;
}
} // namespace

//==============================================================================
void MorlithAudioProcessorEditor::loadPresetByName (const juce::String& name)
{
    auto& p = *processor;
    const juce::ScopedLock lock (p.stateLock);

    if (presetStore == nullptr)
        return;

    auto n = name.trim();

    if (n.isEmpty())
    {
        if (! presetListBuilt)
            rebuildPresetList();

        n = defaultPresetName (presetList);
    }

    const auto file = presetStore->resolve (n);

    if (presetMenuCallout.getComponent() != nullptr)
        closePresetMenu();

    auto* bypass = p.parameters.getParameter (ParamIDs::bypassOn);
    const bool wasBypassed = bypass != nullptr && bypass->getValue() > 0.5f;
    const auto active = p.activeSlot();

    suppressParameterEchoes (tavrin::ui::timing::presetLoadEchoMs);

    // The store leaves bypass alone, so a load never makes it flicker for
    // the host or the audio thread; the restore below only guards that.
    if (! presetStore->load (file, true))
    {
        showConfirmDialog ("Preset not loaded", "We couldn't load this preset. Please try again.", "OK", {},
                           [] (int) {});
        return;
    }

    slotSnapshot.slots[(size_t) active].name = n;
    p.setSlotPresetPath (active, n);

    // Only a bypass that switched is put back: a value the host left between
    // the two ends stays exactly as it is.
    if (bypass != nullptr && (bypass->getValue() > 0.5f) != wasBypassed)
        bypass->setValueNotifyingHost (wasBypassed ? 1.0f : 0.0f);

    showLoadedPreset (active);
}

void MorlithAudioProcessorEditor::showLoadedPreset (int active)
{
    auto& p = *processor;

    presetFlashOverlay.setBounds (presetNameButton.getBounds());
    presetFlashOverlay.toFront (false);
    presetFlashOverlay.startFlash (tavrin::ui::timing::presetFlashInMs, tavrin::ui::timing::presetFlashOutMs, 0.4f, 1);

    raiseTopmostDialog();

    p.captureSlotBaseline (active);
    copySetBookkeeping (active);

    presetDisplayDirty.store (true);
    raisePending();

    restyleClipModeButton();
    restyleToggleButtons();
    refreshPresetDisplay();
}

// Loads the neighbour of the active slot's preset, 1 for the next and -1 for the previous,
// wrapping at both ends of the list.
void MorlithAudioProcessorEditor::stepPreset (int direction)
{
    if (! presetListBuilt)
        rebuildPresetList();

    // Past this point the list has at least one entry, which both front() and the remainder by n
    // below rely on.
    if (presetStore == nullptr || presetList.empty())
        return;

    auto current = slotSnapshot.slots[(size_t) processor->activeSlot()].name.trim();

    if (current.isEmpty())
        current = presetList.front().name;

    int index = -1;

    for (size_t i = 0; i < presetList.size(); ++i)
    {
        if (presetList[i].name.equalsIgnoreCase (current))
        {
            index = (int) i;
            break;
        }
    }

    const auto n = (int) presetList.size();
    // A name that is not in the list counts as the first entry: "next" then loads the second
    // preset and "previous" the last.
    const auto k = index >= 0 ? index : 0;
    // With 5 presets, stepping back from 0 gives (0 + 5 - 1) % 5 = 4, and stepping on from 4 gives
    // 10 % 5 = 0. The second "+ n" matters for longer backward steps, since % keeps the sign in
    // C++: -7 from 0 gives -2, then 3.
    const auto next = ((k + n + direction) % n + n) % n;

    loadPresetByName (presetList[(size_t) next].name);
}

//==============================================================================
void MorlithAudioProcessorEditor::promptSavePreset()
{
    if (! presetListBuilt)
        rebuildPresetList();

    juce::String proposed ("My Preset");
    const auto current = slotSnapshot.slots[(size_t) processor->activeSlot()].name.trim();

    // The default preset's name is not proposed; any other current preset offers its short name,
    // so that accepting it for a user preset leads to the overwrite question.
    if (current.isNotEmpty() && current != "Factory/Default")
        proposed = shortNameOr (current);

    // The answer arrives later, when the window may already be gone; the safe pointer is null then
    // and the answer is dropped.
    juce::Component::SafePointer<MorlithAudioProcessorEditor> safeThis (this);

    showPresetNameDialog (savePresetTitle, "Enter a name for the new preset", proposed,
                          [safeThis] (int result, juce::String typed)
                          {
                              if (auto* self = safeThis.getComponent())
                                  self->handleSavePresetResult (result, typed);
                          });
}

// Second step of a save: checks the typed name, asks before replacing a preset and hands over to
// savePresetAs. Any result other than 1 counts as cancelled.
void MorlithAudioProcessorEditor::handleSavePresetResult (int result, juce::String typedName)
{
    if (closing)
        return;

    if (result != 1 || presetStore == nullptr)
    {
        repaint();
        return;
    }

    // Sanitised before the lookup, so that the overwrite check and the save work on the same name.
    auto name = sanitisePresetName (typedName);

    if (name.isEmpty())
    {
        showConfirmDialog (invalidNameTitle, invalidNameMessage, "OK", {}, [] (int) {});
        repaint();
        return;
    }

    const auto existing = existingUserPreset (*presetStore, name);

    if (existing.existsAsFile())
    {
        // The preset being replaced keeps its own spelling.
        name = existing.getFileNameWithoutExtension();

        juce::Component::SafePointer<MorlithAudioProcessorEditor> safeThis (this);
        // The callback carries the existing preset's spelling: typing "warm" beside "Warm" asks
        // about "Warm" and saves under that name, instead of adding a second file.
        showConfirmDialog ("Overwrite Preset", "\"" + name + "\" already exists. Overwrite it?", "OVERWRITE",
                           "CANCEL",
                           [safeThis, name] (int answer)
                           {
                               auto* self = safeThis.getComponent();

                               // Checked again, because the window may have been closed or deleted
                               // while this second question was open.
                               if (self == nullptr || self->closing)
                                   return;

                               if (answer == 1)
                                   self->savePresetAs (name);

                               self->repaint();
                           });
        return;
    }

    savePresetAs (name);
    repaint();
}

void MorlithAudioProcessorEditor::savePresetAs (juce::String name)
{
    const juce::ScopedLock lock (processor->stateLock);

    if (presetStore == nullptr)
        return;

    juce::String savedName;
    juce::File savedFile;
    const auto result = presetStore->saveUserPreset (name, savedName, savedFile);

    if (result.code == 0)
    {
        // The list is rebuilt first, so that the new preset can be found when stepping. Loading it
        // back under the name the store returned then gives the slot its name, its path and a
        // fresh baseline.
        rebuildPresetList();
        loadPresetByName (savedName);
        return;
    }

    juce::String title ("Save Failed"), message;

    // Code 1 shows the same text as a name that sanitising left empty. Codes 2 to 6 change the
    // title, while 7 keeps "Save Failed".
    if (result.code == 1)
    {
        title = invalidNameTitle;
        message = invalidNameMessage;
    }
    else if (result.code >= 2 && result.code <= 6)
    {
        title = "Preset not saved";
        message = notSavedMessage;
    }
    else if (result.code == 7)
    {
        message = notSavedMessage;
    }

    showConfirmDialog (title, message, "OK", {}, [] (int) {});
}

void MorlithAudioProcessorEditor::promptDeletePreset()
{
    if (! presetListBuilt)
        rebuildPresetList();

    const auto name = slotSnapshot.slots[(size_t) processor->activeSlot()].name;

    if (name.isEmpty())
    {
        showConfirmDialog (deletePresetTitle, "No preset selected. Select a preset to delete.", "OK", {}, [] (int) {});
        return;
    }

    // Factory presets are turned away before the question is asked, so the confirmation only
    // appears for other names.
    if (isFactoryPresetName (name))
    {
        showConfirmDialog (deletePresetTitle, "Factory presets cannot be deleted.", "OK", {}, [] (int) {});
        return;
    }

    juce::Component::SafePointer<MorlithAudioProcessorEditor> safeThis (this);
    showConfirmDialog (deletePresetTitle,
                       "Are you sure you want to permanently delete\n\"" + shortNameOr (name) + "\"?", "Delete",
                       "Cancel",
                       [safeThis] (int result)
                       {
                           if (auto* self = safeThis.getComponent())
                               self->handleDeletePresetResult (result);
                       });
}

// Second step of a delete, run with the dialog's answer; only a result of 1 deletes.
void MorlithAudioProcessorEditor::handleDeletePresetResult (int result)
{
    if (closing)
        return;

    if (result != 1)
    {
        repaint();
        return;
    }

    const auto name = slotSnapshot.slots[(size_t) processor->activeSlot()].name;

    if (presetStore != nullptr && presetStore->deleteUserPreset (name))
    {
        rebuildPresetList();
        // The active slot still names the deleted preset, so the default is loaded in its place,
        // once the list no longer has the old entry.
        loadPresetByName ("Factory/Default");
        repaint();
        return;
    }

    // After a failed delete the slot keeps its preset and the list is not rebuilt.
    showConfirmDialog (deletePresetTitle, "We couldn't delete this preset. Please try again.", "OK", {}, [] (int) {});
}
