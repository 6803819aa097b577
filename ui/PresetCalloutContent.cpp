#include "PresetCalloutContent.h"

#include "Fonts.h"
#include "Palette.h"
#include "PanelPainter.h"

#include "state/FactoryPresets.h"

namespace TavDialog
{
namespace
{
const juce::Colour& textColour = whiteColour;
const juce::Colour& highlightColour = deepSurfaceColour;
const juce::Colour hoverColour = juce::Colour (0xff8e8e8e).withAlpha ((juce::uint8) 0xd9);
const juce::Colour& cardTint = raisedSurfaceColour;

const juce::String factoryUpdateMessage {
    "Some factory presets couldn't be updated. If this continues, contact support."
};

// Border between the card's edge and its contents. heightForRows adds it twice and resized takes
// it off twice, so without the message whole rows fit exactly.
constexpr int inset = 4;

void drawCheckMark (juce::Graphics& g, juce::Rectangle<float> box)
{
    const auto x = box.getX(), y = box.getY(), w = box.getWidth(), h = box.getHeight();
    juce::Path tick;
    tick.startNewSubPath (x + 0.15f * w, y + 0.55f * h);
    tick.lineTo (x + 0.4f * w, y + 0.8f * h);
    tick.lineTo (x + 0.85f * w, y + 0.2f * h);
    g.setColour (textColour);
    g.strokePath (tick, juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

/** A folder outline in the square centred in the box: a tab on the upper left
    and a body with rounded corners. */
void drawFolderIcon (juce::Graphics& g, juce::Rectangle<float> box, float alpha)
{
    // The icon stays square in any box: one of 20 x 16 gives s = 16 and shifts it 2 pixels to the
    // right.
    const auto s = juce::jmin (box.getWidth(), box.getHeight());
    const auto left = box.getX() + (box.getWidth() - s) / 2.0f;
    const auto top = box.getY() + (box.getHeight() - s) / 2.0f;
    const auto r = juce::jmin (0.18f * s, 3.0f);
    // Top edge of the body, from which the tab rises to 0.18 s. Each rounded corner below is a
    // curve whose control point is the sharp corner.
    const auto shoulder = top + 0.33f * s;

    juce::Path folder;
    folder.startNewSubPath (left + r, shoulder);
    folder.lineTo (left + 0.1f * s, shoulder);
    folder.lineTo (left + 0.2f * s, top + 0.18f * s);
    folder.lineTo (left + 0.65f * s, top + 0.18f * s);
    folder.lineTo (left + 0.75f * s, shoulder);
    folder.lineTo (left + s - r, shoulder);
    folder.quadraticTo (left + s, shoulder, left + s, shoulder + r);
    folder.lineTo (left + s, top + s - r);
    folder.quadraticTo (left + s, top + s, left + s - r, top + s);
    folder.lineTo (left + r, top + s);
    folder.quadraticTo (left, top + s, left, top + s - r);
    folder.lineTo (left, shoulder + r);
    folder.quadraticTo (left, shoulder, left + r, shoulder);
    folder.closeSubPath();

    g.setColour (textColour.withAlpha (alpha));
    g.strokePath (folder, juce::PathStrokeType (1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void drawRowText (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area)
{
    // Uses the font and colour the caller has set; text too long for the area ends in an ellipsis.
    g.drawText (text, area, juce::Justification::centredLeft, true);
}
} // namespace

//==============================================================================
HoverListBox::~HoverListBox()
{
    // The base class and its rows component still exist at this point, so the listener can be
    // taken off before it dangles.
    if (listeningToContent)
        if (auto* view = getViewport())
            if (auto* rows = view->getViewedComponent())
                rows->removeMouseListener (this);
}

void HoverListBox::updateHoverRow (const juce::MouseEvent& event)
{
    // The event may come from a row component, so its position is first converted to this list's
    // coordinates.
    const auto e = event.getEventRelativeTo (this);
    auto row = -1;
    if (auto* view = getViewport(); view != nullptr && e.x >= 0 && e.x < getWidth())
    {
        // Adds the scrolled distance to get a position in the whole content. With rows 30 high, a
        // mouse at y = 50 and a scroll of 100 give 150, which is row 5.
        const auto contentY = e.y + view->getViewPositionY() - view->getY();
        // Integer division rounds towards zero, so without this test a point just above the
        // content would count as row 0.
        if (contentY >= 0)
            row = contentY / getRowHeight();
        // The empty space below the last row belongs to no row.
        if (auto* m = getModel(); m == nullptr || row >= m->getNumRows())
            row = -1;
    }

    if (row == hoverRow)
        return;

    const auto old = hoverRow;
    hoverRow = row;
    if (old >= 0)
        repaintRow (old);
    if (row >= 0)
        repaintRow (row);
}

void HoverListBox::mouseMove (const juce::MouseEvent& e)
{
    updateHoverRow (e);
}

void HoverListBox::mouseDrag (const juce::MouseEvent& e)
{
    updateHoverRow (e);
}

void HoverListBox::mouseExit (const juce::MouseEvent&)
{
    // Exits from row components arrive here as well; the next mouse move over a row sets the hover
    // again.
    if (hoverRow == -1)
        return;
    const auto old = hoverRow;
    hoverRow = -1;
    repaintRow (old);
}

void HoverListBox::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // A smooth wheel event that began on the rows is neither scrolled nor passed on here; a
    // stepped one goes on to the scroll bars.
    if (wheel.isSmooth)
        if (auto* view = getViewport())
            if (auto* rows = view->getViewedComponent())
                if (e.eventComponent == rows || rows->isParentOf (e.eventComponent))
                    return;

    auto used = false;
    if (! juce::approximatelyEqual (wheel.deltaX, 0.0f) && getHorizontalScrollBar().isVisible())
    {
        used = true;
        getHorizontalScrollBar().mouseWheelMove (e, wheel);
    }
    if (! juce::approximatelyEqual (wheel.deltaY, 0.0f) && getVerticalScrollBar().isVisible())
    {
        used = true;
        getVerticalScrollBar().mouseWheelMove (e, wheel);
    }
    // Handed on only when neither bar took it, so a list without visible scroll bars does not
    // swallow the wheel.
    if (! used)
        juce::Component::mouseWheelMove (e, wheel);
}

void HoverListBox::resized()
{
    juce::ListBox::resized();

    // The listener is attached on the first resize that finds the rows component. The flag
    // prevents a second attachment and tells the destructor that there is one to remove.
    if (listeningToContent)
        return;
    if (auto* view = getViewport())
        if (auto* rows = view->getViewedComponent())
        {
            rows->addMouseListener (this, true);
            listeningToContent = true;
        }
}

//==============================================================================
PresetCalloutContent::PresetCalloutContent (std::vector<PresetEntry> rows,
                                            std::function<void (const juce::String&)> onLoadToRun,
                                            std::function<void()> onSaveToRun, std::function<void()> onDeleteToRun,
                                            bool deleteEnabled, std::map<juce::String, bool>* folding,
                                            std::function<void()> onCloseToRun)
    : visibleRows (rows),
      allRows (std::move (rows)),
      expandedMap (folding),
      onClose (std::move (onCloseToRun)),
      onLoad (std::move (onLoadToRun)),
      onSave (std::move (onSaveToRun)),
      onDelete (std::move (onDeleteToRun)),
      canDelete (deleteEnabled)
{
    messageLabel.setFont (juce::Font (14.0f));
    messageLabel.setColour (juce::Label::textColourId, textColour);
    messageLabel.setText (factoryUpdateMessage, juce::dontSendNotification);
    addChildComponent (messageLabel);

    list.setName ("PresetList");
    list.setModel (this);
    list.setRowHeight (rowHeight);
    list.setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    list.setColour (juce::ListBox::outlineColourId, juce::Colours::transparentBlack);
    list.getVerticalScrollBar().setColour (juce::ScrollBar::thumbColourId, scrollThumbColour);
    list.getVerticalScrollBar().setColour (juce::ScrollBar::trackColourId, trackSurfaceColour);
    addAndMakeVisible (list);

    setOpaque (false);
    setWantsKeyboardFocus (true);

    auto& map = foldingMap();
    for (const auto& row : allRows)
        if (row.kind == PresetEntry::folderHeader)
            map.emplace (headerKey (row), true);

    rebuildVisibleRows();

    if (const auto current = findCurrentRow(); current >= 0)
    {
        list.selectRow (current, true, true);
        selectCurrentOnResize = true;
    }
}

PresetCalloutContent::~PresetCalloutContent()
{
    // The list holds a pointer to this object as its model and must not call it while the members
    // are being destroyed.
    list.setModel (nullptr);
}

juce::String PresetCalloutContent::headerKey (const PresetEntry& row)
{
    // Names the folder in the folding map and in pendingScrollKey. Headers that give the same key
    // fold together.
    return row.name.isNotEmpty() ? row.name : row.label;
}

int PresetCalloutContent::heightForRows (int numVisibleRows) noexcept
{
    // Above maxVisibleRows the height stops growing and the list scrolls; with no rows the two
    // insets leave 8 pixels.
    return rowHeight * juce::jlimit (0, maxVisibleRows, numVisibleRows) + 2 * inset;
}

std::map<juce::String, bool>& PresetCalloutContent::foldingMap() noexcept
{
    // A map passed in keeps the folding beyond this object's life, but must itself outlive it.
    return expandedMap != nullptr ? *expandedMap : ownExpandedMap;
}

bool PresetCalloutContent::isExpanded (const juce::String& key)
{
    const auto& map = foldingMap();
    const auto found = map.find (key);
    // An unknown key counts as open. Looking it up with find avoids adding it to the map.
    return found == map.end() || found->second;
}

// Returns an index into visibleRows, so -1 can also mean that the current preset sits in a folded
// folder.
int PresetCalloutContent::findCurrentRow() const
{
    for (size_t i = 0; i < visibleRows.size(); ++i)
        if (visibleRows[i].kind == PresetEntry::preset && visibleRows[i].current)
            return (int) i;
    return -1;
}

void PresetCalloutContent::rebuildVisibleRows()
{
    auto* viewport = list.getViewport();
    // Taken before the update and the resize below, since either can move the view.
    const auto viewX = viewport != nullptr ? viewport->getViewPositionX() : 0;
    auto viewY = viewport != nullptr ? viewport->getViewPositionY() : 0;

    visibleRows.clear();
    // Presets ahead of the first header are shown. After that each header decides for the presets
    // up to the next one: folded A with a1 and a2, then open B with b1, leaves A, B, b1. Other
    // kinds of row are kept regardless.
    auto expanded = true;
    for (const auto& row : allRows)
    {
        if (row.kind == PresetEntry::folderHeader)
            expanded = isExpanded (headerKey (row));
        else if (row.kind == PresetEntry::preset && ! expanded)
            continue;
        visibleRows.push_back (row);
    }

    // The list must know its new row count and size before the view position is set, because the
    // viewport limits that position to the content it has.
    list.updateContent();
    resizeToRows();

    // Brings the folder just clicked to the top: a header at visible index 3 gives 3 x rowHeight.
    // The key is used once, so later rebuilds keep their scroll position.
    if (pendingScrollKey.isNotEmpty())
    {
        for (size_t i = 0; i < visibleRows.size(); ++i)
            if (visibleRows[i].kind == PresetEntry::folderHeader && headerKey (visibleRows[i]) == pendingScrollKey)
            {
                viewY = (int) i * rowHeight;
                break;
            }
        pendingScrollKey.clear();
    }

    if (viewport != nullptr)
        viewport->setViewPosition (viewX, viewY);

    // The first true stops selectRow from scrolling, which would undo the position just set.
    if (const auto current = findCurrentRow(); current >= 0)
        list.selectRow (current, true, true);
    else
        list.deselectAllRows();
    repaint();
}

void PresetCalloutContent::resizeToRows()
{
    const auto width = anchorWidth > 0 ? anchorWidth : getWidth();
    setSize (width, heightForRows ((int) visibleRows.size()));

    // While the content has no callout as its parent, as during construction, only its own size
    // changes.
    auto* callout = dynamic_cast<juce::CallOutBox*> (getParentComponent());
    if (callout == nullptr)
        return;

    callout->setSize (getWidth(), getHeight());
    // A negative anchor coordinate means there is no fixed position to hold.
    if (anchorX < 0 || anchorY < 0)
        return;

    const juce::Point<int> topLeft { anchorX, anchorY };
    callout->setTopLeftPosition (topLeft);
    // The callout places itself again when its content changes size; move it
    // back once that has settled.
    juce::Timer::callAfterDelay (1, [safeCallout = juce::Component::SafePointer<juce::CallOutBox> (callout), topLeft]
    {
        // Works on the callout and a copied point alone, so it does not matter if this content has
        // gone by then.
        if (safeCallout != nullptr)
            safeCallout->setTopLeftPosition (topLeft);
    });
}

void PresetCalloutContent::paint (juce::Graphics& g)
{
    auto style = makeTintedPanelStyle (cardTint);
    style.cornerRadius = 12.0f;
    drawCachedPanel (g, getLocalBounds().toFloat(), style);
}

void PresetCalloutContent::resized()
{
    const auto innerWidth = juce::jmax (getWidth() - 2 * inset, 0);
    const auto innerHeight = juce::jmax (getHeight() - 2 * inset, 0);

    if (shippedPresetsUpdateFailed.load())
    {
        messageLabel.setVisible (true);
        // A long message gets at most half the height: with 200 inside, text of 240 is cut to 100
        // and the list starts at 104.
        const auto messageHeight = juce::jmin (messageLabel.getTextHeight (innerWidth), innerHeight / 2);
        messageLabel.setBounds (inset, inset, innerWidth, messageHeight);
        list.setBounds (inset, inset + messageHeight, innerWidth, innerHeight - messageHeight);
    }
    else
    {
        messageLabel.setVisible (false);
        list.setBounds (inset, inset, innerWidth, innerHeight);
    }

    if (! selectCurrentOnResize)
        return;
    // Cleared even if no current row is found, so later resizes leave the user's scrolling alone.
    selectCurrentOnResize = false;

    const auto current = findCurrentRow();
    if (current < 0)
        return;
    list.selectRow (current, true, true);
    // Leaves one row visible above the current one: row 5 puts row 4 at the top, and row 0 stays
    // at 0. The list's bounds are already set, so the viewport knows its height.
    if (auto* viewport = list.getViewport())
        viewport->setViewPosition (viewport->getViewPositionX(), juce::jmax (current - 1, 0) * rowHeight);
    else
        list.scrollToEnsureRowIsOnscreen (current);
}

int PresetCalloutContent::getNumRows()
{
    return (int) visibleRows.size();
}

void PresetCalloutContent::paintListBoxItem (int rowNumber, juce::Graphics& g, int width, int height,
                                             bool rowIsSelected)
{
    if (rowNumber < 0 || rowNumber >= (int) visibleRows.size())
        return;

    const auto& row = visibleRows[(size_t) rowNumber];
    const auto t = juce::jmax (width - 20, 0);

    const auto background = rowBackground (row, rowNumber == list.hoverRow, rowIsSelected);
    if (! background.isTransparent())
    {
        g.setColour (background);
        g.fillRoundedRectangle (juce::Rectangle<int> (4, 2, juce::jmax (width - 8, 0), juce::jmax (height - 4, 0))
                                    .toFloat(),
                                12.0f);
    }

    switch (row.kind)
    {
        case PresetEntry::folderHeader:
        {
            g.setFont (makeTitleFont (18.0f));
            g.setColour (textColour);
            drawRowText (g, row.label, { 10, 0, juce::jmax (t - 26, 0), height });
            drawFolderIcon (g, juce::Rectangle<int> (t - 10, 6, 20, juce::jmax (height - 12, 0)).toFloat(),
                            isExpanded (headerKey (row)) ? 0.9f : 0.45f);
            break;
        }
        case PresetEntry::preset:
            paintPresetRow (g, row, t, height);
            break;
        case PresetEntry::separator:
            g.setColour (juce::Colours::black);
            g.drawLine (8.0f, (float) (height / 2), (float) (width - 8), (float) (height / 2), 1.0f);
            break;
        case PresetEntry::savePreset:
        case PresetEntry::deleteCurrentPreset:
        {
            const auto enabled = row.kind == PresetEntry::savePreset || canDelete;
            g.setFont (makeRegularFont (17.0f));
            g.setColour (enabled ? textColour : highlightColour);
            drawRowText (g, row.kind == PresetEntry::savePreset ? "Save Preset" : "Delete Current Preset",
                         { 10, 0, t, height });
            break;
        }
        default:
            break;
    }
}

juce::Colour PresetCalloutContent::rowBackground (const PresetEntry& row, bool hovered, bool rowIsSelected) const
{
    auto background = juce::Colours::transparentBlack;
    if (row.kind == PresetEntry::preset)
        background = row.current ? highlightColour : hovered ? hoverColour : background;
    else if (row.kind == PresetEntry::savePreset || row.kind == PresetEntry::deleteCurrentPreset)
    {
        const auto canHighlight = row.kind == PresetEntry::savePreset || canDelete;
        background = rowIsSelected && canHighlight ? highlightColour : hovered ? hoverColour : background;
    }
    return background;
}

void PresetCalloutContent::paintPresetRow (juce::Graphics& g, const PresetEntry& row, int t, int height) const
{
    g.setFont (makeRegularFont (17.0f));
    if (row.current)
    {
        const auto markWidth = juce::jmin (t, 16);
        drawCheckMark (g, juce::Rectangle<int> (12, 6, juce::jmax (markWidth - 4, 0), juce::jmax (height - 12, 0))
                              .toFloat());
        g.setColour (textColour);
        drawRowText (g, "  " + row.label, { markWidth + 10, 0, t - markWidth, height });
    }
    else
    {
        g.setColour (textColour);
        drawRowText (g, "       " + row.label, { 10, 0, t, height });
    }
}

void PresetCalloutContent::listBoxItemClicked (int row, const juce::MouseEvent&)
{
    if (row < 0 || row >= (int) visibleRows.size())
        return;

    // A copy, because folding refills visibleRows and a callback may destroy it.
    const auto entry = visibleRows[(size_t) row];
    // The callbacks may delete this content: run them from copies and touch
    // nothing of it afterwards unless it still exists.
    const juce::Component::SafePointer<PresetCalloutContent> self (this);
    // Checks again that this object exists, since the callback run before it may have closed the
    // callout. After close() nothing here is touched.
    const auto closeIfStillOpen = [&self]
    {
        if (self == nullptr)
            return;
        if (auto close = self->onClose)
            close();
    };

    switch (entry.kind)
    {
        case PresetEntry::folderHeader:
        {
            const auto key = headerKey (entry);
            // Every header's key was added by the constructor, so this flips an existing value.
            foldingMap()[key] = ! isExpanded (key);
            // Must be set before the rebuild, which uses it up.
            pendingScrollKey = key;
            rebuildVisibleRows();
            // The rebuild selects the current preset again; clearing that loses no highlight,
            // since a preset's comes from its current flag.
            list.deselectAllRows();
            break;
        }
        case PresetEntry::preset:
        {
            list.selectRow (row, true, true);
            if (auto load = onLoad)
                load (entry.name);
            closeIfStillOpen();
            break;
        }
        case PresetEntry::separator:
            list.deselectAllRows();
            break;
        case PresetEntry::savePreset:
        {
            if (auto save = onSave)
                save();
            closeIfStillOpen();
            break;
        }
        case PresetEntry::deleteCurrentPreset:
        {
            // When deleting is disabled the callback is skipped, but the close request below still
            // goes out.
            if (canDelete)
                if (auto remove = onDelete)
                    remove();
            closeIfStillOpen();
            break;
        }
        default:
            break;
    }
}
} // namespace TavDialog
