// The preset menu's content: folding headers, the current preset, the hover
// list, the factory-update message, what a click reports, and the callout
// that follows the content's size.

#include "GuiTestSupport.h"

#include "state/FactoryPresets.h"
#include "ui/PresetCalloutContent.h"
#include "ui/SharedLookAndFeels.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

using TavDialog::PresetCalloutContent;

namespace
{
using Log = std::shared_ptr<std::vector<std::string>>;
using FoldingMap = std::map<juce::String, bool>;

// Width of the menu in pixels. The list inside it has a margin of 4 on each side, so the expected
// list width is 240 - 8 = 232.
constexpr int contentWidth = 240;
// Height of one list row. Expected heights are worked out from it as rows * 28 + 8, so six rows
// give 176. Beyond ten rows the height stays at 10 * 28 + 8 = 288 and the list scrolls.
constexpr int rowH = 28;

// The name and the label differ in case, "Factory" and "FACTORY". The folding map is keyed by the
// name, while visibleLabels() reports the label.
PresetEntry header (const juce::String& folder)
{
    return { PresetEntry::folderHeader, folder, folder.toUpperCase() };
}

// The name keeps the whole path, which is what the load callback reports, and the label is the
// part after the last slash: "Factory/Warm" is shown as "Warm". A name without a slash, such as
// "Solo", is its own label.
PresetEntry presetRow (const juce::String& name, bool current = false)
{
    return { PresetEntry::preset, name, name.fromLastOccurrenceOf ("/", false, false), current };
}

// These three rows belong to no folder and stay visible whatever is folded. They go in last, so
// the rows before them can be addressed by fixed indices.
void appendCommands (std::vector<PresetEntry>& rows)
{
    rows.push_back ({ PresetEntry::separator, {}, {} });
    rows.push_back ({ PresetEntry::savePreset, {}, {} });
    rows.push_back ({ PresetEntry::deleteCurrentPreset, {}, {} });
}

/** FACTORY (Default current, 808 Transition, Warm), USER (Mine), separator,
    the two commands: nine rows. */
std::vector<PresetEntry> typicalRows()
{
    std::vector<PresetEntry> rows { header ("Factory"), presetRow ("Factory/Default", true),
                                    presetRow ("Factory/808 Transition"), presetRow ("Factory/Warm"),
                                    header ("User"), presetRow ("User/Mine") };
    appendCommands (rows);
    return rows;
}

/** Folders of four presets each (FACTORY, LIVE, USER, or with STUDIO
    before USER four of them) and the three fixed rows: eighteen rows with
    folders at 0, 5 and 10, or 23. The preset at currentIndex (if any) is
    current. */
std::vector<PresetEntry> longRows (int currentIndex = -1, bool withStudio = false)
{
    std::vector<PresetEntry> rows;
    std::vector<const char*> folders { "Factory", "Live", "User" };
    // Inserted at position 2, STUDIO lands between LIVE and USER: its header is row 10 and USER
    // moves to row 15, while LIVE stays at row 5.
    if (withStudio)
        folders.insert (folders.begin() + 2, "Studio");
    for (const auto* folder : folders)
    {
        rows.push_back (header (folder));
        for (int i = 1; i <= 4; ++i)
            rows.push_back (presetRow (juce::String (folder) + "/Preset " + juce::String (i)));
    }
    appendCommands (rows);
    // The index counts the finished rows, headers included, so it is applied after everything is
    // in place: 8 is "Live/Preset 3", because LIVE's header is row 5. The upper bound is not
    // checked, so a caller must pass less than 18, or 23 with STUDIO.
    if (currentIndex >= 0)
        rows[(size_t) currentIndex].current = true;
    return rows;
}

/** The labels of the visible rows, commands by their kind. */
std::vector<std::string> visibleLabels (const PresetCalloutContent& content)
{
    std::vector<std::string> labels;
    for (const auto& row : content.getVisibleRows())
        labels.push_back (row.kind == PresetEntry::separator              ? "-"
                          : row.kind == PresetEntry::savePreset           ? "save"
                          : row.kind == PresetEntry::deleteCurrentPreset ? "delete"
                                                                          : row.label.toStdString());
    return labels;
}

// The closure holds its own share of the log, so the log stays valid for as long as a callback
// exists, whichever of the test and the content goes first.
std::function<void()> logging (Log log, std::string what)
{
    return [log, what] { log->push_back (what); };
}

/** A content made and sized as the window makes it, logging its callbacks. */
std::unique_ptr<PresetCalloutContent> makeContent (std::vector<PresetEntry> rows, Log log, FoldingMap* map,
                                                   bool canDelete = true)
{
    // The content gets the map as a plain pointer and writes folds into it, so a map passed here
    // must outlive the content. The callbacks only log, so a "close" leaves the content alive for
    // further checks.
    auto content = std::make_unique<PresetCalloutContent> (
        std::move (rows), [log] (const juce::String& name) { log->push_back ("load " + name.toStdString()); },
        logging (log, "save"), logging (log, "delete"), canDelete, map, logging (log, "close"));
    content->anchorWidth = contentWidth;
    // The height comes from the visible rows, not from those passed in: with a map that already
    // has FACTORY folded, nine typical rows give the height of six. The tests rely on this sizing
    // having selected the current preset and scrolled to it.
    content->setSize (contentWidth, PresetCalloutContent::heightForRows ((int) content->getVisibleRows().size()));
    return content;
}

// How far the list is scrolled, in pixels. A multiple of rowH means that a whole row is at the
// top: 5 * rowH puts row 5 there.
int viewY (const PresetCalloutContent& content)
{
    return content.list.getViewport()->getViewPositionY();
}

// Calls the list model's click handler directly, without the list's own hit test or selection.
// That way rows scrolled out of view, and indices that are no row at all (-1, or 9 in a nine-row
// menu), can be tried too. The index counts the rows visible at the time of the call, so it shifts
// after a fold.
void clickRow (PresetCalloutContent& content, int row)
{
    content.listBoxItemClicked (row, guitest::mouseEventFor (content.list, { 20.0f, 10.0f }));
}

/** Sets the factory-update flag while it lives. */
struct ScopedFactoryUpdateFlag
{
    // The old value is saved in the initialiser, before the body overwrites the flag. The flag is
    // shared by the whole program, so it has to be put back even when a failed ASSERT leaves the
    // test early.
    explicit ScopedFactoryUpdateFlag (bool failed) : before (shippedPresetsUpdateFailed.load())
    {
        shippedPresetsUpdateFailed.store (failed);
    }
    ~ScopedFactoryUpdateFlag() { shippedPresetsUpdateFailed.store (before); }
    const bool before;
};

/** The window the content sits in: a dark parent on the display. */
struct Holder : juce::Component
{
    // Larger than the tallest content, which at (10, 10) with 240 by 288 pixels ends at (250,
    // 298). That leaves an edge where the pointer is outside the menu.
    Holder() { setSize (300, 340); }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff101014)); }
};

// Where a test puts the content inside its holder. rowPoint() builds on these values, so a test
// that uses it must move the content here first.
constexpr int contentLeft = 10, contentTop = 10;

/** The centre of a visible row of an unscrolled list without the message, in
    the holder's coordinates, at a given x inside the row. */
juce::Point<float> rowPoint (int row, float xInRow = 60.0f)
{
    // The 4 is the list's margin inside the content. Row 2 gives y = 10 + 4 + 56 + 14 = 84. In a
    // scrolled list the row counts from the top of the view instead.
    return { (float) contentLeft + 4.0f + xInRow, (float) (contentTop + 4 + row * rowH + rowH / 2) };
}

/** A pixel inside a row's background and clear of its text and icons, in the
    content's coordinates. */
juce::Point<int> backgroundPixel (const PresetCalloutContent& content, int row)
{
    // Measured from the right end of the visible row width, so the point moves along if the rows
    // become narrower. The row counts from the top of the view, so callers with a scrolled list
    // subtract the rows above it.
    return { 4 + content.list.getVisibleRowWidth() - 40, 4 + row * rowH + rowH / 2 };
}

// Compares channel by channel, since blending a translucent colour may round differently in the
// renderer and in the expected value. The channels widen to int before the subtraction, so a
// negative difference does not wrap around.
bool near (juce::Colour a, juce::Colour b, int tolerance = 2)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
           && std::abs (a.getBlue() - b.getBlue()) <= tolerance && std::abs (a.getAlpha() - b.getAlpha()) <= tolerance;
}

// Opaque, so the tests can compare the current row's pixel with it exactly.
const juce::Colour highlight { 0xff1c1c1c };
// Translucent (0xd9 of 0xff is about 85 %), so what ends up on screen depends on the background
// below. The hover test therefore blends it over the unhovered pixel before comparing.
const juce::Colour hover = juce::Colour (0xff8e8e8e).withAlpha ((juce::uint8) 0xd9);
} // namespace

TEST (PresetCalloutContent, FoldingAHeaderHidesItsPresetsResizesAndScrollsToIt)
{
    // headerRow indexes the unfolded rows. labelsAfter and heightAfter describe the menu after one
    // click on that header, and viewYAfter is in pixels.
    struct Case
    {
        const char* name;
        std::vector<PresetEntry> rows;
        int headerRow;
        std::vector<std::string> labelsAfter;
        int heightAfter;
        int viewYAfter;
    };
    // Folding FACTORY takes three rows from nine, folding USER one. Both results fit without
    // scrolling, so the view stays at 0 even though USER is row 4. The long menu goes from 23 rows
    // to 19.
    const Case cases[] = {
        { "typical menu, fold FACTORY", typicalRows(), 0,
          { "FACTORY", "USER", "Mine", "-", "save", "delete" }, 6 * rowH + 8, 0 },
        { "typical menu, fold USER", typicalRows(), 4,
          { "FACTORY", "Default", "808 Transition", "Warm", "USER", "-", "save", "delete" }, 8 * rowH + 8, 0 },
        // 19 rows stay: still ten visible; LIVE (row 5) goes to the top.
        { "long menu, fold LIVE", longRows (-1, true), 5,
          { "FACTORY", "Preset 1", "Preset 2", "Preset 3", "Preset 4", "LIVE", "STUDIO", "Preset 1", "Preset 2",
            "Preset 3", "Preset 4", "USER", "Preset 1", "Preset 2", "Preset 3", "Preset 4", "-", "save", "delete" },
          288, 5 * rowH },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto log = std::make_shared<std::vector<std::string>>();
        FoldingMap map;
        auto content = makeContent (c.rows, log, &map);
        const auto before = visibleLabels (*content);
        const auto key = c.rows[(size_t) c.headerRow].name;
        // The map starts empty, so nothing may be folded yet. The steps below use indices into
        // c.rows as visible rows, which holds only if this is true, hence an ASSERT.
        ASSERT_EQ (before.size(), c.rows.size());
        EXPECT_EQ (content->getHeight(), PresetCalloutContent::heightForRows ((int) c.rows.size()));

        clickRow (*content, c.headerRow);
        EXPECT_EQ (visibleLabels (*content), c.labelsAfter);
        EXPECT_EQ (content->getNumRows(), (int) c.labelsAfter.size());
        EXPECT_EQ (content->getBounds(), juce::Rectangle<int> (0, 0, contentWidth, c.heightAfter));
        EXPECT_EQ (viewY (*content), c.viewYAfter);
        // The header click must not leave the header selected, as selection is what marks the
        // current preset.
        EXPECT_EQ (content->list.getNumSelectedRows(), 0);
        EXPECT_TRUE (log->empty());
        // Checked in the test's own map: the fold has to be stored there, not merely in the
        // content, for the next opening to find it.
        EXPECT_FALSE (map.at (key));
        // The scroll to the header is finished within the click, with no header key left waiting
        // for a later layout.
        EXPECT_TRUE (content->pendingScrollKey.isEmpty());

        // The next opening of the menu, with the same map: still folded.
        auto reopened = makeContent (c.rows, log, &map);
        EXPECT_EQ (visibleLabels (*reopened), c.labelsAfter);
        EXPECT_EQ (reopened->getHeight(), c.heightAfter);

        // Unfolding brings the presets back in their order.
        const auto headerNow = (int) std::distance (
            c.labelsAfter.begin(), std::find (c.labelsAfter.begin(), c.labelsAfter.end(), key.toUpperCase().toStdString()));
        // The header is looked up by its label among the folded rows, because a click takes an
        // index into what is visible now. This second click on the same folder must restore the
        // labels, the map entry and the height.
        clickRow (*reopened, headerNow);
        EXPECT_EQ (visibleLabels (*reopened), before);
        EXPECT_TRUE (map.at (key));
        EXPECT_EQ (reopened->getHeight(), PresetCalloutContent::heightForRows ((int) c.rows.size()));
    }
}

TEST (PresetCalloutContent, HeadersMissingFromTheFoldingMapAreStoredAsExpanded)
{
    auto log = std::make_shared<std::vector<std::string>>();
    // One header already folded, and one entry that matches no header in the menu. Both must
    // survive: the content adds the headers it misses and leaves existing entries as they are.
    FoldingMap map { { "Factory", false }, { "Elsewhere", false } };
    auto rows = typicalRows();
    // A header without a name folds under its label.
    rows.insert (rows.begin() + 6, { PresetEntry::folderHeader, {}, "LOOSE" });
    // This preset has no folder in its name. It belongs to LOOSE by position alone, as it comes
    // after that header, and must still disappear when LOOSE is folded.
    rows.insert (rows.begin() + 7, presetRow ("Loose one"));

    auto content = makeContent (rows, log, &map);
    EXPECT_EQ (map, (FoldingMap { { "Elsewhere", false }, { "Factory", false }, { "LOOSE", true }, { "User", true } }));
    EXPECT_EQ (visibleLabels (*content),
               (std::vector<std::string> { "FACTORY", "USER", "Mine", "LOOSE", "Loose one", "-", "save", "delete" }));

    // Row 3 is LOOSE because FACTORY's three presets are already hidden: FACTORY, USER, Mine,
    // LOOSE.
    clickRow (*content, 3);
    EXPECT_FALSE (map.at ("LOOSE"));
    EXPECT_EQ (visibleLabels (*content),
               (std::vector<std::string> { "FACTORY", "USER", "Mine", "LOOSE", "-", "save", "delete" }));

    // Without the window's map the content keeps its own.
    auto own = makeContent (typicalRows(), log, nullptr);
    EXPECT_EQ (own->ownExpandedMap, (FoldingMap { { "Factory", true }, { "User", true } }));
    clickRow (*own, 0);
    EXPECT_FALSE (own->ownExpandedMap.at ("Factory"));
    // FACTORY's three presets are gone from the nine rows.
    EXPECT_EQ (own->getNumRows(), 6);
}

TEST (PresetCalloutContent, TheCurrentPresetIsSelectedAndShownWithOneRowAboveIt)
{
    // Nothing is folded here, so currentRow is both the index in rows and the visible row.
    // expectedViewY is in pixels.
    struct Case
    {
        const char* name;
        std::vector<PresetEntry> rows;
        int currentRow;
        int expectedViewY;
    };
    // A menu that starts with a preset instead of a header, so that the current preset can be row
    // 0, with no row above it to show.
    std::vector<PresetEntry> noHeader { presetRow ("Solo", true), presetRow ("Other") };
    appendCommands (noHeader);
    // The view starts at (row - 1) * 28, limited to the range the list can scroll. Row 8 gives 7 *
    // 28 = 196. Row 0 would give -28 and stays at 0. Row 14 would give 364, but 18 rows with ten
    // shown scroll no further than 8 * 28 = 224.
    const Case cases[] = {
        { "second row", longRows (1), 1, 0 },
        { "first row", noHeader, 0, 0 },
        { "third row", longRows (2), 2, rowH },
        { "ninth row", longRows (8), 8, 7 * rowH },
        // As far as the list scrolls: 18 rows, ten of them shown.
        { "near the end", longRows (14), 14, 8 * rowH },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto log = std::make_shared<std::vector<std::string>>();
        auto content = makeContent (c.rows, log, nullptr);
        // The request to select the current row was used up by the sizing in makeContent(), so a
        // later resize, such as the one after a fold, does not scroll back to the preset.
        EXPECT_FALSE (content->selectCurrentOnResize);
        EXPECT_EQ (content->list.getNumSelectedRows(), 1);
        EXPECT_TRUE (content->list.isRowSelected (c.currentRow));
        EXPECT_EQ (viewY (*content), c.expectedViewY);

        // The current row has the highlight, whatever the hover.
        Holder holder;
        holder.addAndMakeVisible (*content);
        content->setTopLeftPosition (contentLeft, contentTop);
        // The hover is set by hand, as no pointer is involved here. Without it the test would not
        // show that the highlight wins over the hover colour.
        content->list.hoverRow = c.currentRow;
        const auto image = guitest::snapshot (*content, c.name);
        // Turns the list row into a row of the view: row 8 with the view at 196 is 8 - 196 / 28 =
        // 1.
        const auto p = backgroundPixel (*content, c.currentRow - c.expectedViewY / rowH);
        EXPECT_EQ (guitest::pixelAt (image, p.x, p.y), highlight);
    }

    // Without a current row nothing is selected and the list starts at the top.
    auto log = std::make_shared<std::vector<std::string>>();
    auto none = makeContent (longRows(), log, nullptr);
    EXPECT_FALSE (none->selectCurrentOnResize);
    EXPECT_EQ (none->list.getNumSelectedRows(), 0);
    EXPECT_EQ (viewY (*none), 0);
}

TEST (PresetCalloutContent, TheCurrentPresetStaysSelectedAfterAFoldElsewhere)
{
    auto log = std::make_shared<std::vector<std::string>>();
    auto content = makeContent (longRows (8), log, nullptr);
    // Row 0 is scrolled out of view at this point, which does not matter because clickRow() goes
    // straight to the handler.
    clickRow (*content, 0);
    // FACTORY folded: the current row moved from 8 to 4; the header click
    // leaves no selection behind.
    EXPECT_EQ (content->getVisibleRows()[4].name, "Live/Preset 3");
    EXPECT_EQ (content->list.getNumSelectedRows(), 0);

    // Unfolds FACTORY again, which moves the current preset back to row 8. The clicked header is
    // row 0, so the view ends at the top rather than at the preset.
    clickRow (*content, 0);
    EXPECT_EQ (content->getVisibleRows()[8].name, "Live/Preset 3");
    EXPECT_EQ (viewY (*content), 0);
}

TEST (HoverListBox, TheRowUnderTheMouseGetsTheHoverColour)
{
    auto log = std::make_shared<std::vector<std::string>>();
    Holder holder;
    auto content = makeContent (typicalRows(), log, nullptr, false);
    holder.addAndMakeVisible (*content);
    content->setTopLeftPosition (contentLeft, contentTop);
    guitest::DesktopWindow window (holder);
    // The list learns about the pointer over its rows by listening to the components inside it, so
    // the mouse moves below depend on this being set up.
    EXPECT_TRUE (content->list.listeningToContent);

    // -1 means that no row is hovered. Showing the window may already have put a row under the
    // pointer, and the reference image must be free of that.
    content->list.hoverRow = -1;
    const auto plain = guitest::snapshot (*content, "no hover");

    struct Case
    {
        const char* name;
        int row;
        bool getsHoverColour;
    };
    const Case cases[] = {
        { "preset", 2, true },         { "another preset", 5, true }, { "FACTORY header", 0, false },
        { "USER header", 4, false },   { "separator", 6, false },     { "Save Preset", 7, true },
        // Disabled, but still hovered; it never gets the highlight.
        { "Delete Current Preset", 8, true },
        // The current preset keeps its highlight.
        { "current preset", 1, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        window.mouseMove (rowPoint (c.row));
        // The list tracks the row under the pointer whatever its kind, headers and the separator
        // included. Whether the row then shows the colour is a separate decision, checked below.
        EXPECT_EQ (content->list.hoverRow, c.row);

        const auto image = guitest::snapshot (*content, juce::String ("hover ") + c.name);
        const auto p = backgroundPixel (*content, c.row);
        // The reference is the same pixel without hover, so the expected colour follows from the
        // row's own background. Rows that take no hover colour must match it exactly.
        const auto before = guitest::pixelAt (plain, p.x, p.y);
        const auto now = guitest::pixelAt (image, p.x, p.y);
        if (c.getsHoverColour)
            EXPECT_TRUE (near (now, before.overlaidWith (hover))) << now.toDisplayString (true) << " over "
                                                                  << before.toDisplayString (true);
        else
            EXPECT_EQ (now, before);
    }

    // Leaving the list clears the hover and its colour.
    window.mouseMove (rowPoint (2));
    ASSERT_EQ (content->list.hoverRow, 2);
    // A point in the holder but outside the content, which starts at (10, 10).
    window.mouseMove ({ 3.0f, 3.0f });
    EXPECT_EQ (content->list.hoverRow, -1);
    const auto p = backgroundPixel (*content, 2);
    EXPECT_EQ (guitest::pixelAt (guitest::snapshot (*content, "left"), p.x, p.y), guitest::pixelAt (plain, p.x, p.y));
}

TEST (HoverListBox, TheHoveredRowFollowsTheScrolledList)
{
    auto log = std::make_shared<std::vector<std::string>>();
    Holder holder;
    auto content = makeContent (longRows (8), log, nullptr);
    holder.addAndMakeVisible (*content);
    content->setTopLeftPosition (contentLeft, contentTop);
    guitest::DesktopWindow window (holder);
    // The rows expected below are offsets from this scroll position: with row 7 at the top, the
    // third row of the view is row 9.
    ASSERT_EQ (viewY (*content), 7 * rowH);

    window.mouseMove (rowPoint (2));
    EXPECT_EQ (content->list.hoverRow, 9);
    window.mouseMove (rowPoint (0));
    EXPECT_EQ (content->list.hoverRow, 7);

    // A drag over the rows tracks them too.
    window.mouseDrag (rowPoint (3));
    EXPECT_EQ (content->list.hoverRow, 10);
    // Ends the drag, so that no mouse button stays down for what runs next.
    window.mouseUp (rowPoint (3));
}

TEST (PresetCalloutContent, TheFactoryUpdateMessageSitsAboveTheList)
{
    // Declared before the loop, so it outlives the contents that draw and measure their text with
    // it.
    const TavUI::ScopedDefaultLookAndFeel defaultLook;
    const juce::String message = "Some factory presets couldn't be updated. If this continues, contact support.";

    struct Case
    {
        const char* name;
        bool failed;
        int numRows;
    };
    // The heights are chosen around the limit for the message, which is half the inner height. Ten
    // rows leave 280 pixels and a limit of 140, three rows 84 and 42, one row 28 and 14.
    const Case cases[] = {
        { "flag set, long list", true, 10 },
        { "flag set, short list", true, 3 },
        { "flag set, one row", true, 1 },
        { "flag clear", false, 10 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Set before the content is made and restored after it is gone, as locals are destroyed in
        // reverse order.
        const ScopedFactoryUpdateFlag flag (c.failed);
        auto log = std::make_shared<std::vector<std::string>>();
        auto content = makeContent (longRows(), log, nullptr);
        // makeContent() has already sized the content for ten rows. This second size lays the
        // message and the list out again in the height under test.
        content->setSize (contentWidth, PresetCalloutContent::heightForRows (c.numRows));
        const auto innerHeight = content->getHeight() - 8;

        EXPECT_EQ (content->messageLabel.isVisible(), c.failed);
        if (! c.failed)
        {
            EXPECT_EQ (content->list.getBounds(), juce::Rectangle<int> (4, 4, contentWidth - 8, innerHeight));
            continue;
        }

        EXPECT_EQ (content->messageLabel.getText(), message);
        EXPECT_EQ (content->messageLabel.findColour (juce::Label::textColourId), juce::Colours::white);
        EXPECT_FLOAT_EQ (content->messageLabel.getFont().getHeight(), 14.0f);
        const auto textHeight = content->messageLabel.getTextHeight (contentWidth - 8);
        // The message takes the height its wrapped text needs, but never more than half, so that
        // the list keeps at least the other half.
        const auto expected = juce::jmin (textHeight, innerHeight / 2);
        // More than one line of the 14 pixel font, so the text has wrapped. It also means the
        // one-row case, with its limit of 14, really does cut the message short.
        EXPECT_GT (textHeight, 20);
        EXPECT_EQ (content->messageLabel.getBounds(), juce::Rectangle<int> (4, 4, contentWidth - 8, expected));
        EXPECT_LE (content->messageLabel.getHeight(), innerHeight / 2);
        // The list begins right where the message ends, and the two heights add up to the inner
        // height.
        EXPECT_EQ (content->list.getBounds(),
                   juce::Rectangle<int> (4, 4 + expected, contentWidth - 8, innerHeight - expected));
    }
}

TEST (PresetCalloutContent, AClickReportsThePickAndThenCloses)
{
    struct Case
    {
        const char* name;
        int row;
        bool canDelete;
        std::vector<std::string> expected;
    };
    // Rows are those of typicalRows(), where 8 is the last, so 9 is one past the end. Rows that
    // pick nothing report nothing and leave the menu open, but a disabled delete still closes it.
    // The log is compared in order, so "close" must come after the pick.
    const Case cases[] = {
        { "preset", 3, true, { "load Factory/Warm", "close" } },
        { "current preset", 1, true, { "load Factory/Default", "close" } },
        { "Save Preset", 7, false, { "save", "close" } },
        { "Delete Current Preset", 8, true, { "delete", "close" } },
        { "Delete Current Preset disabled", 8, false, { "close" } },
        { "separator", 6, true, {} },
        { "header", 4, true, {} },
        { "below the rows", 9, true, {} },
        { "negative", -1, true, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto log = std::make_shared<std::vector<std::string>>();
        auto content = makeContent (typicalRows(), log, nullptr, c.canDelete);
        clickRow (*content, c.row);
        EXPECT_EQ (*log, c.expected);
    }

    // Through the display: the row under the pointer is the one reported.
    for (const auto& c : cases)
    {
        // Indices outside the nine rows have no place on the display to click.
        if (c.row < 0 || c.row > 8)
            continue;
        SCOPED_TRACE (juce::String ("real click: ") + c.name);
        auto log = std::make_shared<std::vector<std::string>>();
        Holder holder;
        auto content = makeContent (typicalRows(), log, nullptr, c.canDelete);
        holder.addAndMakeVisible (*content);
        content->setTopLeftPosition (contentLeft, contentTop);
        guitest::DesktopWindow window (holder);
        window.click (rowPoint (c.row));
        EXPECT_EQ (*log, c.expected);
    }
}

TEST (PresetCalloutContent, ACallbackThatDeletesTheContentEndsTheClick)
{
    struct Case
    {
        const char* name;
        int row;
    };
    // One row for each callback that can delete the content: a preset, Save Preset and Delete
    // Current Preset. The last needs deletion enabled, which the constructor call below does.
    const Case cases[] = { { "load", 2 }, { "save", 7 }, { "delete", 8 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto log = std::make_shared<std::vector<std::string>>();
        std::unique_ptr<PresetCalloutContent> content;
        const auto deleteContent = [&content, log, what = std::string (c.name)]
        {
            // The entry goes in before the reset. Deleting the content destroys the callbacks it
            // holds, possibly including the closure that is running, so nothing captured may be
            // touched afterwards.
            log->push_back (what);
            content.reset();
        };
        // First the handler alone, then a click through the window, where the list box is still in
        // the middle of its own mouse handling when its content disappears.
        for (const bool realClick : { false, true })
        {
            log->clear();
            Holder holder;
            // Built by hand, since the callbacks of makeContent() only log. As there, the width
            // and the size are set before the content is shown.
            content = std::make_unique<PresetCalloutContent> (
                typicalRows(), [deleteContent] (const juce::String&) { deleteContent(); }, deleteContent,
                deleteContent, true, nullptr, logging (log, "close"));
            content->anchorWidth = contentWidth;
            content->setSize (contentWidth, PresetCalloutContent::heightForRows (9));
            holder.addAndMakeVisible (*content);
            content->setTopLeftPosition (contentLeft, contentTop);
            if (realClick)
            {
                guitest::DesktopWindow window (holder);
                window.click (rowPoint (c.row));
            }
            else
            {
                clickRow (*content, c.row);
            }
            EXPECT_EQ (content, nullptr);
            // The log holds the pick and no "close": once its callback has deleted it, the content
            // must not go on to call the next one.
            EXPECT_EQ (*log, std::vector<std::string> { c.name });
        }
    }
}

TEST (PresetCalloutContent, TheCalloutFollowsTheContentsSizeAndStaysAtTheAnchor)
{
    Holder window;
    window.setSize (500, 500);
    guitest::DesktopWindow desktop (window);
    TransparentCalloutLaf_Global calloutLook;

    auto log = std::make_shared<std::vector<std::string>>();
    FoldingMap map;
    auto owned = makeContent (longRows(), log, &map);
    // The callout takes over ownership below, so the test keeps this plain pointer to reach the
    // content and a SafePointer, which turns null on deletion, to see when it is gone.
    auto* content = owned.get();
    const juce::Component::SafePointer<PresetCalloutContent> safeContent (content);
    const juce::Rectangle<int> anchor { 60, 48, contentWidth, content->getHeight() };
    // The content is told its anchor because it moves the callout itself when its size changes.
    // These values must match the position given to the callout below.
    content->anchorX = anchor.getX();
    content->anchorY = anchor.getY();
    content->setSize (anchor.getWidth(), anchor.getHeight());

    // As the window opens the menu.
    auto& callout = juce::CallOutBox::launchAsynchronously (std::move (owned), anchor.withHeight (1), &window);
    const juce::Component::SafePointer<juce::CallOutBox> safeCallout (&callout);
    callout.setLookAndFeel (&calloutLook);
    callout.setArrowSize (0.0f);
    // Replaces the size and place that the callout chose for itself on launch, so the checks start
    // with it exactly on the anchor.
    callout.setSize (anchor.getWidth(), anchor.getHeight());
    callout.setTopLeftPosition (anchor.getPosition());
    ASSERT_EQ (content->getParentComponent(), &callout);

    // Expects the callout and the content to have the new size as soon as the click returns, then
    // pushes the callout away and runs the message loop until it is back. The loop has to run, or
    // the delayed move would not happen.
    const auto checkFollows = [&] (const char* what, int expectedHeight)
    {
        SCOPED_TRACE (what);
        EXPECT_EQ (content->getHeight(), expectedHeight);
        EXPECT_EQ (callout.getBounds(), juce::Rectangle<int> (anchor.getX(), anchor.getY(), contentWidth, expectedHeight));
        EXPECT_EQ (content->getBounds(), juce::Rectangle<int> (0, 0, contentWidth, expectedHeight));

        // Whatever moves the callout in the meantime, it comes back after the
        // short delay.
        callout.setTopLeftPosition (0, 0);
        EXPECT_TRUE (guitest::runMessageLoopUntil ([&] { return callout.getPosition() == anchor.getPosition(); }));
        EXPECT_EQ (callout.getBounds(), juce::Rectangle<int> (anchor.getX(), anchor.getY(), contentWidth, expectedHeight));
    };

    // The row of each click counts what is visible at that moment. LIVE starts at 5, and once LIVE
    // and FACTORY are folded, USER is row 2.
    clickRow (*content, 5); // LIVE: 14 rows stay
    checkFollows ("fold LIVE", 288);
    // Ten rows give 10 * 28 + 8 = 288, the same as the capped height, so the callout first shrinks
    // with the next fold.
    clickRow (*content, 0); // FACTORY: 10 rows
    checkFollows ("fold FACTORY", 288);
    clickRow (*content, 2); // USER: 6 rows
    checkFollows ("fold USER", 6 * rowH + 8);
    clickRow (*content, 2); // USER again: 10 rows
    checkFollows ("unfold USER", 288);

    // The look and feel is a local of this test and must not be in use when it is destroyed, so
    // the callout lets go of it first.
    callout.setLookAndFeel (nullptr);
    callout.dismiss();
    // Dismissing deletes the callout and its content later, from the message loop. The test waits
    // for both, because the content points to the local folding map.
    EXPECT_TRUE (guitest::runMessageLoopUntil ([&] { return safeCallout == nullptr && safeContent == nullptr; }));
}

TEST (PresetCalloutContent, SnapshotsOfTheMenu)
{
    const TavUI::ScopedDefaultLookAndFeel defaultLook;
    for (const bool failed : { false, true })
    {
        SCOPED_TRACE (failed ? "with the message" : "plain");
        const ScopedFactoryUpdateFlag flag (failed);
        auto log = std::make_shared<std::vector<std::string>>();
        Holder holder;
        auto content = makeContent (typicalRows(), log, nullptr, false);
        holder.setSize (contentWidth + 2 * contentLeft, content->getHeight() + 2 * contentTop);
        holder.addAndMakeVisible (*content);
        content->setTopLeftPosition (contentLeft, contentTop);
        // Hovers "Warm" by hand, so that the picture shows the hover colour next to the current
        // preset's highlight.
        content->list.hoverRow = 3;
        const auto image = guitest::snapshot (holder, failed ? "factory message" : "typical menu");

        // Taken from the list itself, as the message moves the list down when it is shown.
        const auto listTop = contentTop + content->list.getY();
        // The first two rows four times as large, to look at the icons.
        guitest::writePng (image.getClippedImage ({ contentLeft, listTop, contentWidth, 2 * rowH })
                               .rescaled (4 * contentWidth, 8 * rowH, juce::Graphics::lowResamplingQuality),
                           failed ? "factory message, zoomed" : "typical menu, zoomed");
        // The check mark on the current row (row 1): ink in its box.
        auto brightest = 0;
        for (int y = listTop + rowH + 6; y < listTop + 2 * rowH - 6; ++y)
            for (int x = contentLeft + 4 + 12; x < contentLeft + 4 + 24; ++x)
                brightest = juce::jmax (brightest, (int) guitest::pixelAt (image, x, y).getRed());
        // The highlight behind the mark is 0x1c, so a value this bright can only come from the
        // mark.
        EXPECT_GE (brightest, 0xc0);

        // The message takes more than 20 pixels from a list whose nine rows filled it exactly, so
        // most of the last row is out of view and its pixels cannot be checked.
        if (failed)
            continue;
        // The disabled delete row draws its text dark: nothing bright in it.
        auto deleteBrightest = 0;
        for (int y = listTop + 8 * rowH + 4; y < listTop + 9 * rowH - 4; ++y)
            for (int x = contentLeft + 14; x < contentLeft + contentWidth - 14; ++x)
                deleteBrightest = juce::jmax (deleteBrightest, (int) guitest::pixelAt (image, x, y).getRed());
        EXPECT_LT (deleteBrightest, 0x70);
    }
}

TEST (HoverListBox, AWheelNotchOverTheRowsScrollsAsFarAsInAPlainList)
{
    // The list hears the wheel over its rows as their mouse listener too; it
    // must not add a second step to the viewport's own.
    struct Plain : juce::ListBoxModel
    {
        // As many rows as longRows() has, so both lists have the same distance to scroll.
        int getNumRows() override { return 18; }
        void paintListBoxItem (int, juce::Graphics&, int, int, bool) override {}
    } model;
    Holder plainHolder;
    juce::ListBox plain;
    // The list box does not own its model. The model is declared first and therefore outlives it.
    plain.setModel (&model);
    plain.setRowHeight (rowH);
    plainHolder.addAndMakeVisible (plain);
    // The same place and size that the list has inside the content, so that rowPoint() hits the
    // same row in both.
    plain.setBounds (contentLeft + 4, contentTop + 4, contentWidth - 8, 10 * rowH);
    int plainY = 0;
    {
        // In a block of its own, so this window is gone before the second one opens.
        guitest::DesktopWindow window (plainHolder);
        window.wheel (rowPoint (2), -0.25f);
        plainY = plain.getViewport()->getViewPositionY();
    }
    // Without movement here the comparison at the end would hold for two lists that ignore the
    // wheel.
    ASSERT_GT (plainY, 0);

    auto log = std::make_shared<std::vector<std::string>>();
    Holder holder;
    auto content = makeContent (longRows(), log, nullptr);
    holder.addAndMakeVisible (*content);
    content->setTopLeftPosition (contentLeft, contentTop);
    guitest::DesktopWindow window (holder);
    window.wheel (rowPoint (2), -0.25f);
    // If the notch were handled twice, this list would be further down than the plain one.
    EXPECT_EQ (viewY (*content), plainY);
}
