// The A/B state menu: its rows, the disabled paste row, and the order of a
// row's action and the owner's after-action, which may delete the menu.

#include "GuiTestSupport.h"

#include "ui/StateMenu.h"

#include <memory>
#include <string>
#include <vector>

namespace
{
using Log = std::shared_ptr<std::vector<std::string>>;

// The returned function keeps its own copy of the shared pointer, so the list outlives any menu
// that still holds the function. The tests rely on this when a menu is deleted from inside one of
// its actions.
std::function<void()> logging (Log log, std::string what)
{
    return [log, what] { log->push_back (what); };
}

/** A menu made as the window makes one, logging every action. */
std::unique_ptr<TavStateMenu> makeMenu (Log log, bool canPaste, std::function<void()> after = {})
{
    // An empty after-action is replaced by the logging one, so this helper cannot make a menu
    // without one. The check for empty actions therefore calls the constructor directly.
    if (! after)
        after = logging (log, "after");
    auto menu = std::make_unique<TavStateMenu> ("Copy A to B", canPaste, logging (log, "title"), logging (log, "copy"),
                                                logging (log, "paste"), logging (log, "reset"), std::move (after));
    // Four rows of 32 pixels fill the 128 exactly. The pixel positions and click points in the
    // tests below count on this size.
    menu->setSize (160, 128);
    return menu;
}

/** What the call-out box is to the menu in the window: a parent on the
    display. */
struct Holder : juce::Component
{
    // Large enough for the 160 x 128 menu at (10, 10), whose right and bottom edges then lie at
    // 170 and 138.
    Holder() { setSize (200, 160); }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff101014)); }
};

// Gives a row's centre in the holder's coordinates. The row's bounds are relative to the menu, so
// the menu's offset of (10, 10) is added: the copy row at y 32 to 64 has its centre at (80, 48) in
// the menu and (90, 58) in the holder. A test that puts its menu elsewhere cannot use this.
juce::Point<float> rowCentre (BarButton& row)
{
    return row.getBounds().getCentre().toFloat() + juce::Point<float> (10.0f, 10.0f);
}
} // namespace

TEST (StateMenu, RowsStackFromTheTopAndShortenInALowMenu)
{
    auto log = std::make_shared<std::vector<std::string>>();
    auto menu = makeMenu (log, true);
    // The rounded corners leave pixels the menu does not paint. An opaque component promises to
    // fill its whole area, so the parent would not be drawn behind them.
    EXPECT_FALSE (menu->isOpaque());

    struct Case
    {
        int height;
        int y[4], h[4];
    };
    // Each row takes 32 pixels or whatever is left, so y is min (32 * i, height) and h is min (32,
    // height - y). At height 70 the third row starts at 64 and gets 6 pixels, and the fourth
    // starts at 70 with none. Extra height, as at 200, stays empty below the last row.
    const Case cases[] = {
        { 128, { 0, 32, 64, 96 }, { 32, 32, 32, 32 } },
        { 200, { 0, 32, 64, 96 }, { 32, 32, 32, 32 } },
        { 100, { 0, 32, 64, 96 }, { 32, 32, 32, 4 } },
        { 70, { 0, 32, 64, 70 }, { 32, 32, 6, 0 } },
        { 20, { 0, 20, 20, 20 }, { 20, 0, 0, 0 } },
        { 0, { 0, 0, 0, 0 }, { 0, 0, 0, 0 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE ("height " + std::to_string (c.height));
        // The same menu is resized up and down through the cases, so the layout may not depend on
        // the size it had before.
        menu->setSize (160, c.height);
        BarButton* rows[] = { &menu->titleButton, &menu->copyButton, &menu->pasteButton, &menu->resetButton };
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ (rows[i]->getBounds(), juce::Rectangle<int> (0, c.y[i], 160, c.h[i])) << "row " << i;
    }

    EXPECT_EQ (menu->titleButton.getButtonText(), "Copy A to B");
    EXPECT_EQ (menu->copyButton.getButtonText(), "Copy state");
    EXPECT_EQ (menu->pasteButton.getButtonText(), "Paste state");
    EXPECT_EQ (menu->resetButton.getButtonText(), "Reset to default");
}

TEST (StateMenu, TheRowsLookAsTheyShould)
{
    auto log = std::make_shared<std::vector<std::string>>();
    for (const bool canPaste : { true, false })
    {
        SCOPED_TRACE (canPaste ? "paste enabled" : "paste disabled");
        auto menu = makeMenu (log, canPaste);
        const auto image = guitest::snapshot (*menu, canPaste ? "paste enabled" : "paste disabled");

        // Rounded top corners on the title row, rounded bottom corners on the
        // last row, square corners between.
        EXPECT_EQ (guitest::pixelAt (image, 0, 0).getAlpha(), 0);
        EXPECT_EQ (guitest::pixelAt (image, 159, 0).getAlpha(), 0);
        EXPECT_EQ (guitest::pixelAt (image, 0, 127).getAlpha(), 0);
        EXPECT_EQ (guitest::pixelAt (image, 159, 127).getAlpha(), 0);
        // These are the pixel rows on both sides of each boundary between menu rows (32, 64 and
        // 96). The full background colour at x 0 shows that neither neighbour rounds its corners
        // there and that no gap lies between them.
        for (const int y : { 31, 32, 63, 64, 95, 96 })
            EXPECT_EQ (guitest::pixelAt (image, 0, y), juce::Colour (0xff383838)) << "y " << y;

        // The paste row: light text when enabled, FF1C1C1C on FF383838 when
        // not; every row's text starts after the 16-pixel inset.
        int darkest = 255, brightest = 0, firstInkX = 160;
        // Scans the whole paste row and takes every pixel that is not background as ink. The start
        // values are the far ends of each range: with no ink at all, firstInkX stays at 160 and
        // the upper limit of 20 below fails, so a missing text cannot pass.
        for (int y = 64; y < 96; ++y)
            for (int x = 0; x < 160; ++x)
            {
                const auto p = guitest::pixelAt (image, x, y);
                if (p == juce::Colour (0xff383838))
                    continue;
                // Red alone is enough, since background and disabled text are both greys with
                // equal channels.
                darkest = juce::jmin (darkest, (int) p.getRed());
                brightest = juce::jmax (brightest, (int) p.getRed());
                firstInkX = juce::jmin (firstInkX, x);
            }
        // The inset covers columns 0 to 15. The few pixels of play after it leave room for the
        // first letter's side bearing and its soft edge.
        EXPECT_GE (firstInkX, 17);
        EXPECT_LE (firstInkX, 20);
        if (canPaste)
        {
            // Smoothed edges lie between background and text colour, so the enabled case looks at
            // the brightest pixel, which comes from the inside of a stroke.
            EXPECT_GE (brightest, 0xe0);
        }
        else
        {
            // Disabled text is darker than its background, so its edge pixels run from 0x1c up to
            // 0x38. Anything brighter would mean that light text was still drawn.
            EXPECT_NEAR (darkest, 0x1c, 1);
            EXPECT_LE (brightest, 0x38);
        }
    }
}

TEST (StateMenu, AClickRunsTheRowsActionAndThenTheAfterAction)
{
    auto log = std::make_shared<std::vector<std::string>>();
    Holder holder;
    guitest::DesktopWindow window (holder, { 40, 40 });

    struct Case
    {
        const char* name;
        // A pointer to member lets the table name a row before any menu exists. Each case makes
        // its own menu and picks the row from it with the .* operator.
        BarButton TavStateMenu::*row;
        bool canPaste;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        { "title", &TavStateMenu::titleButton, true, { "title", "after" } },
        { "copy", &TavStateMenu::copyButton, true, { "copy", "after" } },
        { "paste", &TavStateMenu::pasteButton, true, { "paste", "after" } },
        { "paste disabled", &TavStateMenu::pasteButton, false, {} },
        { "reset", &TavStateMenu::resetButton, false, { "reset", "after" } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        log->clear();
        // The menu is destroyed at the end of each turn, and a juce component leaves its parent
        // when it is destroyed. The holder is thus empty again before the next case puts a menu in
        // the same place.
        auto menu = makeMenu (log, c.canPaste);
        menu->setTopLeftPosition (10, 10);
        holder.addAndMakeVisible (*menu);
        window.click (rowCentre ((*menu).*(c.row)));
        EXPECT_EQ (*log, c.expected);
        // A right click runs nothing.
        log->clear();
        window.click (rowCentre ((*menu).*(c.row)), {}, juce::ModifierKeys::rightButtonModifier);
        EXPECT_TRUE (log->empty());
    }
}

TEST (StateMenu, ActionsThatDeleteTheMenu)
{
    auto log = std::make_shared<std::vector<std::string>>();
    Holder holder;
    guitest::DesktopWindow window (holder, { 40, 40 });

    // The after-action closes the menu, as the window's does.
    TavStateMenu* menu = nullptr;
    // The function captures the variable, not its value, which is still null here. It is filled in
    // below, before the click.
    auto owned = makeMenu (log, true, [&]
    {
        log->push_back ("after");
        delete menu;
        menu = nullptr;
    });
    // Ownership moves to the raw pointer because the after-action does the deleting. Left in the
    // unique_ptr, the menu would be deleted a second time at the end of the test.
    menu = owned.release();
    menu->setTopLeftPosition (10, 10);
    holder.addAndMakeVisible (menu);
    window.click (rowCentre (menu->copyButton));
    EXPECT_EQ (*log, std::vector<std::string> ({ "copy", "after" }));
    EXPECT_EQ (menu, nullptr);
    EXPECT_EQ (holder.getNumChildComponents(), 0);

    // A row action that deletes the menu: the after-action no longer runs.
    log->clear();
    // Declared before the menu is made, so that the paste action can capture it by reference and
    // find the finished menu in it when clicked.
    TavStateMenu* second = nullptr;
    second = new TavStateMenu ("Copy B to A", true, logging (log, "title"), logging (log, "copy"),
                                     [&]
                                     {
                                         log->push_back ("paste");
                                         delete second;
                                     },
                                     logging (log, "reset"), logging (log, "after"));
    second->setBounds (10, 10, 160, 128);
    holder.addAndMakeVisible (second);
    window.click (rowCentre (second->pasteButton));
    EXPECT_EQ (*log, std::vector<std::string> ({ "paste" }));
    // Zero children proves that the menu really was destroyed, because its destructor is what
    // takes it out of the holder.
    EXPECT_EQ (holder.getNumChildComponents(), 0);

    // Empty actions are skipped.
    TavStateMenu bare ("Copy A to B", true, {}, {}, {}, {}, {});
    bare.setBounds (10, 10, 160, 128);
    holder.addAndMakeVisible (bare);
    // There is no expectation here: calling an empty std::function throws std::bad_function_call,
    // so getting past this line is the check. The click covers both the title action and the
    // after-action.
    window.click (rowCentre (bare.titleButton));
    holder.removeChildComponent (&bare);
}
