#pragma once

#include "ModalMessageLabel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <vector>

/** One row of the preset menu, as the window builds them. */
struct PresetEntry
{
    /** The kinds of row. */
    static constexpr int folderHeader = 0;
    static constexpr int preset = 1;
    static constexpr int separator = 2;
    static constexpr int savePreset = 3;
    static constexpr int deleteCurrentPreset = 4;

    /** One of the kinds above. */
    int kind;
    /** Header: the folder name as found; preset: the full preset name
        ("Folder/Name"); empty for the other kinds. */
    juce::String name;
    /** Header: the folder name in upper case; preset: the text shown; empty
        for the other kinds. */
    juce::String label;
    /** Preset rows only: this is the active set's preset. */
    bool current = false;
};

namespace TavDialog
{
/** The list of the preset menu: a list box that knows which row is under the
    mouse. It listens to the mouse over its rows, so the rows themselves stay
    plain. Message thread. */
class HoverListBox : public juce::ListBox
{
public:
    HoverListBox() = default;
    ~HoverListBox() override;

    /** The row under the mouse (−1 when none); repaints the row left and the
        row entered. */
    void mouseMove (const juce::MouseEvent&) override;
    /** Clears the hovered row. */
    void mouseExit (const juce::MouseEvent&) override;
    /** As mouseMove. */
    void mouseDrag (const juce::MouseEvent&) override;
    /** Hands the wheel to the visible scroll bars. A smooth-scrolling event
        over the rows is left to the viewport, which scrolls by it already. */
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    /** The list box's own layout; the first time the rows' holder exists,
        starts listening to the mouse over it and all its rows. */
    void resized() override;

    /** Whether this listens to the mouse over the rows' holder. */
    bool listeningToContent = false;
    /** The row under the mouse, −1 when none. */
    int hoverRow = -1;

private:
    void updateHoverRow (const juce::MouseEvent&);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HoverListBox)
};

/** What the preset menu's callout shows: a tinted glass card with, while the
    last installation of the factory presets reported a problem, a message at
    the top, and below it a list of the rows: folder headers that fold and
    unfold the presets under them, the presets with a check mark on the active
    set's one, a separator, "Save Preset" and "Delete Current Preset".

    It reports a pick through the callbacks and knows nothing else of the
    window: a preset calls onLoad with its name, the commands call onSave and
    onDelete, and each is followed by onClose while the content still exists
    (any of them may delete it). It sizes itself to its visible rows, 28 pixels
    each plus 8, at most ten rows; longer lists scroll. Inside a
    juce::CallOutBox it resizes the callout with it and keeps the callout's
    top-left at (anchorX, anchorY). Message thread. */
class PresetCalloutContent : public juce::Component,
                             public juce::ListBoxModel
{
public:
    /** The folding map (header key → expanded) may be null, when the content
        keeps its own; it must outlive the content. Keys of headers missing
        from it are added as expanded. Any callback may be empty. */
    PresetCalloutContent (std::vector<PresetEntry> rows, std::function<void (const juce::String&)> onLoad,
                          std::function<void()> onSave, std::function<void()> onDelete, bool canDelete,
                          std::map<juce::String, bool>* expandedMap, std::function<void()> onClose);
    ~PresetCalloutContent() override;

    /** The glass card over the whole content. */
    void paint (juce::Graphics&) override;
    /** The message (when shown) over the list, 4 pixels in from every side;
        the first layout after construction scrolls the current preset into
        view with one row above it. */
    void resized() override;

    int getNumRows() override;
    void paintListBoxItem (int rowNumber, juce::Graphics&, int width, int height, bool rowIsSelected) override;
    /** A header folds or unfolds its presets; a preset or command runs its
        callback and then onClose. Rows out of range are ignored. */
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;

    /** The rows shown now: every header and command, and the presets of
        expanded folders. */
    const std::vector<PresetEntry>& getVisibleRows() const noexcept { return visibleRows; }

    /** The key a header row is folded under: its name, or its label when the
        name is empty. */
    static juce::String headerKey (const PresetEntry& row);

    /** The height for a number of visible rows: 28 each, at most ten, plus 8. */
    static int heightForRows (int numVisibleRows) noexcept;

    /** The folding state in use: the window's map, or the content's own. */
    std::map<juce::String, bool>& foldingMap() noexcept;

    tavrin::ui::ModalMessageLabel messageLabel;
    std::vector<PresetEntry> visibleRows;
    std::vector<PresetEntry> allRows;
    std::map<juce::String, bool>* expandedMap = nullptr;
    std::map<juce::String, bool> ownExpandedMap;
    std::function<void()> onClose;
    std::function<void (const juce::String&)> onLoad;
    std::function<void()> onSave;
    std::function<void()> onDelete;
    bool canDelete = false;
    /** The callout's top-left in the window (−1 until set) and its width (0
        until set); the window writes them right after construction. */
    int anchorX = -1;
    int anchorY = -1;
    int anchorWidth = 0;
    /** The next layout scrolls the current preset into view. */
    bool selectCurrentOnResize = false;
    /** The header to scroll to the top after the next rebuild of the visible
        rows; empty when none. */
    juce::String pendingScrollKey;
    /** The list, named "PresetList". */
    HoverListBox list;

    /** The row height of the list. */
    static constexpr int rowHeight = 28;
    /** How many rows show before the list scrolls. */
    static constexpr int maxVisibleRows = 10;

private:
    /** Picks the rows to show from the folding state, resizes to them (and
        the callout around), scrolls to pendingScrollKey and selects the
        current preset. */
    void rebuildVisibleRows();
    void resizeToRows();
    /** The index of the first visible current preset row, or −1. */
    int findCurrentRow() const;
    bool isExpanded (const juce::String& key);
    /** A row's fill: the current preset and a pressed command dark, a
        hovered row grey, nothing else. */
    juce::Colour rowBackground (const PresetEntry& row, bool hovered, bool rowIsSelected) const;
    /** A preset row's text (t wide), with the check mark when current. */
    void paintPresetRow (juce::Graphics&, const PresetEntry& row, int t, int height) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetCalloutContent)
};
} // namespace TavDialog
