#pragma once

// What the tests of the window's preset load, step, save and delete flows
// share: a window whose store works in a temporary folder of the test's own,
// the window on the desktop for typing and clicking, the dialog on top, the
// folder's files with their bytes, and everything a flow may change.

#include "DialogTestSupport.h"
#include "EditorTestSupport.h"

#include "state/PresetStore.h"
#include "tests/support/TemporaryPresetRoot.h"
#include "ui/DialogContents.h"
#include "ui/UiClock.h"

#include <initializer_list>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace presetflow
{
using namespace editortest;

/** A preset file as the store reads it: the given values, everything else at
    its default. */
inline juce::String presetText (std::initializer_list<std::pair<const char*, const char*>> params)
{
    juce::String text ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<morlithParams>\n");

    for (const auto& [id, value] : params)
        text << "  <PARAM id=\"" << id << "\" value=\"" << value << "\"/>\n";

    return text + "</morlithParams>\n";
}

/** Every file below a folder (links are not followed) with its bytes, by its
    path relative to the folder. */
using Listing = std::map<juce::String, juce::MemoryBlock>;

/** How a folder's files moved between two listings. */
struct DiskChange
{
    juce::StringArray added, removed, rewritten;

    bool none() const { return added.isEmpty() && removed.isEmpty() && rewritten.isEmpty(); }
};

inline DiskChange compare (const Listing& before, const Listing& after)
{
    DiskChange change;

    for (const auto& [path, bytes] : after)
    {
        const auto old = before.find (path);

        if (old == before.end())
            change.added.add (path);
        else if (old->second != bytes)
            change.rewritten.add (path);
    }

    for (const auto& entry : before)
        if (after.find (entry.first) == after.end())
            change.removed.add (entry.first);

    return change;
}

/** What a flow may change: the live values, both sets in the window and in
    the processor, and the window's preset list. */
struct FlowState
{
    std::vector<float> live;
    juce::StringArray names, processorNames, list;
    std::vector<float> baselines, processorBaselines;
    std::vector<bool> changed, tracked;
    juce::String shown;

    bool operator== (const FlowState& other) const
    {
        return live == other.live && names == other.names && processorNames == other.processorNames
               && list == other.list && baselines == other.baselines
               && processorBaselines == other.processorBaselines && changed == other.changed
               && tracked == other.tracked && shown == other.shown;
    }
};

/** The texts a confirmation card shows. */
struct CardTexts
{
    juce::String title, message, confirm, cancel;
    bool cancelVisible = false;
};

/** A processor, and a window whose store is a store of the test's own in a
    fresh temporary folder with the factory presets installed. */
struct Fixture : WithManualClock, WindowTest
{
    juce::File root = createUniqueTemporaryFolder ("morlith-flow-presets");
    std::unique_ptr<PresetStore> store = std::make_unique<PresetStore> (processor->parameters, root);
    std::unique_ptr<guitest::DesktopWindow> window;

    void SetUp() override
    {
        ASSERT_NE (editor, nullptr);
        editor->presetStore = store.get();
        editor->rebuildPresetList();
    }

    void TearDown() override
    {
        window.reset();
        editor.reset();
        store.reset();

        // Links first, so that nothing below follows one out of the folder.
        for (const auto& f : root.findChildFiles (juce::File::findFilesAndDirectories, true, "*",
                                                  juce::File::FollowSymlinks::no))
        {
            if (f.isSymbolicLink())
                f.deleteFile();
            else
                f.setReadOnly (false, false);
        }

        root.setReadOnly (false, false);
        root.deleteRecursively();
    }

    //==============================================================================
    juce::File file (const juce::String& relative) const { return root.getChildFile (relative); }

    void write (const juce::String& relative, const juce::String& text)
    {
        const auto f = file (relative);
        ASSERT_TRUE (f.getParentDirectory().createDirectory());
        ASSERT_TRUE (f.replaceWithText (text, false, false, "\n"));
    }

    /** Empties the folder of everything the store installed and writes one
        preset per name (inputGain = the value given), then rescans. */
    void onlyThesePresets (const std::vector<std::pair<juce::String, const char*>>& presets)
    {
        for (const auto& child : root.findChildFiles (juce::File::findFilesAndDirectories, false))
            child.deleteRecursively();

        for (const auto& [relative, gain] : presets)
            write (relative, presetText ({ { ParamIDs::inputGain, gain } }));

        editor->rebuildPresetList();
    }

    Listing listing() const
    {
        Listing files;

        for (const auto& f : root.findChildFiles (juce::File::findFiles, true, "*", juce::File::FollowSymlinks::no))
        {
            juce::MemoryBlock bytes;
            f.loadFileAsData (bytes);
            files[f.getRelativePathFrom (root)] = bytes;
        }

        return files;
    }

    //==============================================================================
    int active() const { return processor->isStateA.load() ? 0 : 1; }
    SlotSnapshot::Slot& activeSlot() { return editor->slotSnapshot.slots[(size_t) active()]; }
    juce::String shown() const { return editor->presetNameButton.getButtonText(); }

    float real (const char* id) { return parameter (*processor, id).convertFrom0to1 (parameter (*processor, id).getValue()); }

    juce::StringArray listedNames() const
    {
        juce::StringArray names;

        for (const auto& item : editor->presetList)
            names.add (item.name);

        return names;
    }

    FlowState capture()
    {
        FlowState s;

        for (auto* id : ParamIDs::layoutOrder)
            s.live.push_back (parameter (*processor, id).getValue());

        for (size_t set = 0; set < 2; ++set)
        {
            const auto& slot = editor->slotSnapshot.slots[set];
            s.names.add (slot.name);
            s.processorNames.add (processor->getSlotPresetPath ((int) set));
            s.changed.push_back (slot.changed.load());
            s.changed.push_back (processor->slotDirty[set].load());
            s.tracked.push_back (slot.tracking.load());
            s.tracked.push_back (processor->slotHasBaseline[set].load());

            for (size_t i = 0; i < slot.baseline.size(); ++i)
            {
                s.baselines.push_back (slot.baseline[i]);
                s.processorBaselines.push_back (processor->slotBaseline[set][i].load());
            }
        }

        s.list = listedNames();
        s.shown = shown();
        return s;
    }

    /** Waits until the processor tracks changes again after a load, and moves
        the window's clock past its echo window, so that a knob turn counts. */
    bool waitUntilChangesCount()
    {
        clock.advance (1000);
        return guitest::runMessageLoopUntil ([this] { return ! processor->isDirtyTrackingSuppressed(); }, 5000);
    }

    /** Turns the input knob by the given amount and waits for the window to
        show the changed marker. */
    bool turnKnobAndWaitForMarker (double by = 3.0)
    {
        if (! waitUntilChangesCount())
            return false;

        editor->inputKnob.setValue (editor->inputKnob.getValue() + by, juce::sendNotificationSync);
        return guitest::runMessageLoopUntil ([this] { return shown().endsWith (" * "); }, 5000);
    }

    //==============================================================================
    tavrin::ui::ModalTransitionHost* host (size_t i) const
    {
        return i < editor->modalHosts.size()
                   ? dynamic_cast<tavrin::ui::ModalTransitionHost*> (editor->modalHosts[i].getComponent())
                   : nullptr;
    }

    template <typename Content>
    Content* top() const
    {
        auto* h = dynamic_cast<tavrin::ui::ModalTransitionHost*> (editor->topmostModalHost.getComponent());
        return h == nullptr ? nullptr : dynamic_cast<Content*> (h->getContent());
    }

    /** The texts of the confirmation card on top; all empty when there is none. */
    CardTexts card() const
    {
        CardTexts t;

        if (auto* c = top<TavDialog::ConfirmContent>())
            t = { c->titleLabel.getText(), c->messageLabel.getText(), c->confirmButton.getButtonText(),
                  c->cancelButton.getButtonText(), c->cancelButton.isVisible() };

        return t;
    }

    /** The card on top is an information card with these texts and one OK. */
    void expectInformationCard (const juce::String& title, const juce::String& message) const
    {
        const auto shownCard = card();
        EXPECT_EQ (shownCard.title, title);
        EXPECT_EQ (shownCard.message, message);
        EXPECT_EQ (shownCard.confirm, "OK");
        EXPECT_FALSE (shownCard.cancelVisible);
    }

    /** Lets every running fade of the window's dialogs reach its end. */
    void finishFades()
    {
        for (int round = 0; round < 4; ++round)
        {
            clock.advance (300);
            const auto hosts = editor->modalHosts;

            for (const auto& h : hosts)
                if (auto* t = dynamic_cast<tavrin::ui::ModalTransitionHost*> (h.getComponent()))
                    t->timerCallback();
        }
    }

    //==============================================================================
    /** Puts the window on the display with the keyboard focus. */
    void showOnDesktop()
    {
        window = std::make_unique<guitest::DesktopWindow> (*editor, juce::Point<int> { 40, 40 }, true);
        ASSERT_TRUE (window->grabFocus());
    }

    bool press (const juce::KeyPress& key) { return window->key (key); }
    bool pressReturn() { return press (juce::KeyPress (juce::KeyPress::returnKey)); }

    /** Types the text key by key; an empty text deletes the selection. */
    void type (const juce::String& text)
    {
        if (text.isEmpty())
            press (juce::KeyPress (juce::KeyPress::backspaceKey));

        for (auto c : text)
            press (juce::KeyPress ((int) c, {}, c));
    }

    void click (juce::Component& target)
    {
        window->click (dialogtest::centreIn (*editor, target));
    }

    /** Opens the name dialog the way "Save Preset" does and lets it fade in. */
    TavDialog::PresetNameContent* openNameDialog()
    {
        editor->promptSavePreset();
        finishFades();
        return top<TavDialog::PresetNameContent>();
    }

    /** Answers the information card on top with Return and lets it go. */
    void acknowledge()
    {
        pressReturn();
        finishFades();
    }
};
} // namespace presetflow
