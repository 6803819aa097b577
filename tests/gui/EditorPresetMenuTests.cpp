// The preset menu as the window opens it: its rows from real preset folders,
// its place and size, folding that lasts, and opening and closing through
// the window's peer.

#include "EditorTestSupport.h"

#include "state/FactoryPresets.h"
#include "state/PresetStore.h"
#include "ui/PresetCalloutContent.h"
#include "ui/StateMenu.h"
#include "ui/UiClock.h"

using namespace editortest;

namespace
{
struct EditorPresetMenu : WindowTest
{
    juce::TemporaryFile rootHolder { "presetmenu" };
    juce::File root = rootHolder.getFile();
    std::unique_ptr<PresetStore> store;
    juce::String presetText;

    void SetUp() override
    {
        ASSERT_TRUE (root.createDirectory());
        // A real preset's text, so that rows can be loaded.
        presetText = processor->presetStore->resolve ("Factory/Default").loadFileAsString();
        ASSERT_TRUE (presetText.isNotEmpty());
    }

    void TearDown() override
    {
        editor->closePresetMenu();
        // The store is declared after the editor and would be destroyed before it, while the
        // editor still points at it. Resetting the editor here turns that order round.
        editor.reset();
        root.deleteRecursively();
    }

    /** The window on a store of its own that holds exactly these presets. */
    void useFolder (std::initializer_list<const char*> files)
    {
        // A second call destroys the earlier store here, so the editor has to get the new pointer
        // below before its list is rebuilt.
        store = std::make_unique<PresetStore> (processor->parameters, root);

        for (const auto& child : root.findChildFiles (juce::File::findFilesAndDirectories, false))
            child.deleteRecursively();

        for (auto* f : files)
        {
            auto file = root.getChildFile (f);
            ASSERT_TRUE (file.getParentDirectory().createDirectory());
            ASSERT_TRUE (file.replaceWithText (presetText));
        }

        editor->presetStore = store.get();
        editor->rebuildPresetList();
    }

    // Changes just the name in the editor's snapshot of the active slot. Nothing is loaded and no
    // file has to exist, so a test can name a preset that is absent from the folder.
    void setCurrent (const juce::String& name)
    {
        editor->slotSnapshot.slots[(size_t) processor->activeSlot()].name = name;
    }

    /** The rows as "kind:label" ("*" marks the current one). */
    juce::StringArray rowsOf (const std::vector<PresetEntry>& rows)
    {
        juce::StringArray out;

        for (const auto& r : rows)
            out.add (juce::String (r.kind) + ":" + r.label + (r.current ? "*" : ""));

        return out;
    }

    juce::StringArray openRows()
    {
        editor->showPresetMenu();
        auto* c = presetMenuContent();
        return c != nullptr ? rowsOf (c->allRows) : juce::StringArray { "no menu" };
    }

};

// The three rows that end the list after the presets; they carry a kind but no label.
const juce::StringArray fixedRows { "2:", "3:", "4:" };

juce::StringArray withFixedRows (juce::StringArray rows)
{
    rows.addArray (fixedRows);
    return rows;
}
} // namespace

TEST_F (EditorPresetMenu, RowsGroupedSortedAndHeaded)
{
    struct Case
    {
        const char* what;
        std::vector<const char*> files;
        const char* current;
        juce::StringArray rows;
        std::vector<juce::String> listed;
    };

    // In the first case plain sorting would put 808 Transition ahead of Default, so Default is
    // moved to the front. Bass 9 comes before Bass 10 because numbers are compared as numbers. The
    // loose warm gives way to Factory/Warm although the case differs.
    const Case cases[] = {
        { "default first in Factory, loose presets under a second USER",
          { "Factory/Default.tav", "Factory/Warm.tav", "Factory/808 Transition.tav", "User/Mine.tav", "Old.tav" },
          "Factory/Warm",
          { "0:FACTORY", "1:Default", "1:808 Transition", "1:Warm*", "0:USER", "1:Mine", "0:USER", "1:Old" },
          {} },
        { "a loose preset named like a factory preset is not offered but stays listed",
          { "Factory/Warm.tav", "warm.tav", "Zed.tav" },
          "",
          { "0:FACTORY", "1:Warm", "0:USER", "1:Zed" },
          { "warm" } },
        { "Factory first, then the other folders naturally, User in its place",
          { "User/a.tav", "Live/b.tav", "Factory/c.tav", "Ambient/d.tav", "zoo/e.tav" },
          "",
          { "0:FACTORY", "1:c", "0:AMBIENT", "1:d", "0:LIVE", "1:b", "0:USER", "1:a", "0:ZOO", "1:e" },
          {} },
        { "subfolders show under their first folder by their last name",
          { "User/Live/Pad.tav", "User/Bass 10.tav", "User/Bass 9.tav" },
          "User/Live/Pad",
          { "0:USER", "1:Bass 9", "1:Bass 10", "1:Pad*" },
          {} },
        { "the current mark compares exactly",
          { "Factory/Default.tav" },
          "factory/default",
          { "0:FACTORY", "1:Default" },
          {} },
        { "an empty folder gives the placeholder", {}, "", { "0:USER", "1:Default" }, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        editor->closePresetMenu();
        useFolder ({});

        // useFolder takes an initializer list, which a vector cannot become, so the case's files
        // are written here after the folder has been emptied.
        for (auto* f : c.files)
        {
            auto file = root.getChildFile (f);
            ASSERT_TRUE (file.getParentDirectory().createDirectory());
            ASSERT_TRUE (file.replaceWithText (presetText));
        }

        // useFolder rebuilt the list while the folder was still empty; without this second pass
        // the new files would be missing from it.
        editor->rebuildPresetList();
        setCurrent (c.current);
        EXPECT_EQ (openRows(), withFixedRows (c.rows));

        for (const auto& name : c.listed)
            EXPECT_TRUE (std::any_of (editor->presetList.begin(), editor->presetList.end(),
                                      [&name] (const PresetListItem& i) { return i.name == name; }));
    }
}

TEST_F (EditorPresetMenu, PlacedUnderThePresetBarAndSizedByItsVisibleRows)
{
    useFolder ({ "Factory/Default.tav", "Factory/Warm.tav" });
    guitest::DesktopWindow window (*editor, { 40, 40 }, true);
    editor->showPresetMenu();
    auto* callout = editor->presetMenuCallout.getComponent();
    ASSERT_NE (callout, nullptr);

    // Three rows of presets and headers, three fixed rows.
    const juce::Rectangle<int> expected (172, 55, 488, 6 * 28 + 8);
    EXPECT_EQ (callout->getBounds(), expected);
    ASSERT_TRUE (guitest::runMessageLoopUntil ([&] { return callout->getBounds() == expected && ! juce::Desktop::getInstance().getAnimator().isAnimating (callout); }));
    EXPECT_EQ (presetMenuContent()->getLocalBounds(), expected.withZeroOrigin());
    guitest::snapshot (*editor, "menu-open");
    EXPECT_EQ (callout->getParentComponent(), editor.get());

    // The three preset-bar buttons are held lit while it is open.
    for (auto* b : { &editor->prevPresetButton, &editor->presetNameButton, &editor->nextPresetButton })
        EXPECT_TRUE ((bool) b->getProperties()["menuHoverLock"]);
}

TEST_F (EditorPresetMenu, EighteenRowsOpenAtMostTenRowsHighAndScroll)
{
    std::vector<juce::String> names;
    for (auto* folder : { "Factory", "Live", "User" })
        for (int i = 0; i < 4; ++i)
            names.push_back (juce::String (folder) + "/P" + juce::String (i) + ".tav");

    useFolder ({});
    for (const auto& n : names)
    {
        auto f = root.getChildFile (n);
        ASSERT_TRUE (f.getParentDirectory().createDirectory());
        ASSERT_TRUE (f.replaceWithText (presetText));
    }
    editor->rebuildPresetList();

    editor->showPresetMenu();
    auto* c = presetMenuContent();
    ASSERT_NE (c, nullptr);
    EXPECT_EQ ((int) c->allRows.size(), 18);
    EXPECT_EQ (editor->presetMenuCallout->getHeight(), 288);
    EXPECT_TRUE (c->list.getVerticalScrollBar().isVisible());

    // Folded in one opening, folded (and not counted) in the next.
    editor->closePresetMenu();
    editor->presetFolderExpanded["Live"] = false;
    editor->presetFolderExpanded["User"] = false;
    editor->showPresetMenu();
    c = presetMenuContent();
    ASSERT_NE (c, nullptr);
    EXPECT_EQ ((int) c->visibleRows.size(), 10);
    EXPECT_EQ (editor->presetMenuCallout->getHeight(), 10 * 28 + 8);
    editor->closePresetMenu();
    editor->presetFolderExpanded["Factory"] = false;
    editor->showPresetMenu();
    EXPECT_EQ (editor->presetMenuCallout->getHeight(), 6 * 28 + 8);
}

TEST_F (EditorPresetMenu, TheCurrentPresetIsMarkedSelectedAndScrolledWithOneRowAbove)
{
    useFolder ({});
    for (int i = 0; i < 14; ++i)
    {
        auto f = root.getChildFile ("User/Preset " + juce::String (i) + ".tav");
        ASSERT_TRUE (f.getParentDirectory().createDirectory());
        ASSERT_TRUE (f.replaceWithText (presetText));
    }
    editor->rebuildPresetList();
    setCurrent ("User/Preset 5");

    guitest::DesktopWindow window (*editor, { 40, 40 }, true);
    editor->showPresetMenu();
    auto* c = presetMenuContent();
    ASSERT_NE (c, nullptr);

    // Header at row 0, so "Preset 5" is row 6.
    guitest::runMessageLoopUntil ([c] { return c->list.getViewport()->getViewPositionY() == 5 * 28; });
    EXPECT_EQ (c->list.getViewport()->getViewPositionY(), 5 * 28);
    EXPECT_EQ (c->list.getSelectedRow(), 6);
    EXPECT_TRUE (c->visibleRows[6].current);
    EXPECT_EQ (c->visibleRows[6].label, "Preset 5");
}

TEST_F (EditorPresetMenu, DeleteIsDisabledForFactoryNamesAndTheFactoryNoticeShows)
{
    useFolder ({ "Factory/Default.tav", "User/Mine.tav" });

    struct Case
    {
        const char* current;
        bool canDelete;
    };

    for (const auto& c : { Case { "Factory/Default", false }, Case { "User/Mine", true }, Case { "Loose", true } })
    {
        SCOPED_TRACE (c.current);
        setCurrent (c.current);
        editor->closePresetMenu();
        editor->showPresetMenu();
        ASSERT_NE (presetMenuContent(), nullptr);
        EXPECT_EQ (presetMenuContent()->canDelete, c.canDelete);
    }

    editor->closePresetMenu();
    shippedPresetsUpdateFailed.store (true);
    editor->showPresetMenu();
    shippedPresetsUpdateFailed.store (false);
    ASSERT_NE (presetMenuContent(), nullptr);
    EXPECT_TRUE (presetMenuContent()->messageLabel.isVisible());
    EXPECT_EQ (presetMenuContent()->messageLabel.getText(),
               "Some factory presets couldn't be updated. If this continues, contact support.");
    EXPECT_LE (presetMenuContent()->messageLabel.getBottom(), presetMenuContent()->list.getY());
}

TEST_F (EditorPresetMenu, AClickOnARowLoadsItAndCloses)
{
    useFolder ({ "Factory/Default.tav", "Factory/Warm.tav" });
    guitest::DesktopWindow window (*editor, { 40, 40 }, true);

    window.click (centreOf (editor->presetNameButton));
    auto* c = presetMenuContent();
    ASSERT_NE (c, nullptr);

    // Rows: FACTORY, Default, Warm.
    auto row = c->list.getRowPosition (2, true);
    window.click (editor->getLocalPoint (&c->list, row.getCentre()).toFloat());

    EXPECT_EQ (processor->getSlotPresetPath (processor->activeSlot()), "Factory/Warm");
    EXPECT_EQ (editor->presetNameButton.getButtonText(), " Warm ");
    EXPECT_EQ (editor->presetMenuCallout.getComponent(), nullptr);
    for (auto* b : { &editor->prevPresetButton, &editor->presetNameButton, &editor->nextPresetButton })
        EXPECT_FALSE ((bool) b->getProperties()["menuHoverLock"]);
}

TEST_F (EditorPresetMenu, AClickOutsideClosesItAndReleasesTheHoverLocks)
{
    useFolder ({ "Factory/Default.tav" });
    guitest::DesktopWindow window (*editor, { 40, 40 }, true);

    window.click (centreOf (editor->presetNameButton));
    juce::Component::SafePointer<juce::CallOutBox> callout (editor->presetMenuCallout.getComponent());
    ASSERT_NE (callout, nullptr);

    // With five rows the menu spans x 172 to 660 and y 55 to 203, being 5 * 28 + 8 = 148 high, so
    // this point lies outside it.
    window.click ({ 700.0f, 480.0f });
    ASSERT_TRUE (guitest::runMessageLoopUntil ([&] { return callout == nullptr; }));
    EXPECT_EQ (editor->presetMenuCallout.getComponent(), nullptr);

    ASSERT_TRUE (guitest::runMessageLoopUntil ([this]
    {
        return ! (bool) editor->presetNameButton.getProperties()["menuHoverLock"];
    }));
    for (auto* b : { &editor->prevPresetButton, &editor->nextPresetButton })
        EXPECT_FALSE ((bool) b->getProperties()["menuHoverLock"]);
}

TEST_F (EditorPresetMenu, AClickOnThePresetNameClosesItAndTheGuardHoldsFor220ms)
{
    useFolder ({ "Factory/Default.tav" });
    guitest::DesktopWindow window (*editor, { 40, 40 }, true);
    // Time for the guard stands still except where the test advances it, so 219 and 220 ms can be
    // told apart.
    tavrin::ui::ScopedManualClock clock;

    window.click (centreOf (editor->presetNameButton));
    ASSERT_NE (editor->presetMenuCallout.getComponent(), nullptr);

    // The click lands outside the callout: the framework hides it and lets
    // the click through to the button, which closes the menu and arms the
    // guard instead of opening it again.
    window.click (centreOf (editor->presetNameButton));
    EXPECT_TRUE (editor->presetMenuCallout.getComponent() == nullptr
                 || ! editor->presetMenuCallout->isVisible());
    guitest::runMessageLoopUntil ([this] { return editor->presetMenuCallout.getComponent() == nullptr; });
    EXPECT_EQ (editor->presetMenuCallout.getComponent(), nullptr);

    clock.advance (219);
    window.click (centreOf (editor->presetNameButton));
    EXPECT_EQ (editor->presetMenuCallout.getComponent(), nullptr);

    // This makes 220 ms since the closing click. The refused click at 219 ms must not start the
    // guard again, or the menu would remain shut here.
    clock.advance (1);
    window.click (centreOf (editor->presetNameButton));
    EXPECT_NE (editor->presetMenuCallout.getComponent(), nullptr);

    // The shortcut follows the same guard.
    EXPECT_TRUE (window.key (juce::KeyPress ('P', 0, 'p')));
    // The first key press closes the open menu and arms the guard, the second is swallowed without
    // opening it; both report the key as handled.
    EXPECT_EQ (editor->presetMenuCallout.getComponent(), nullptr);
    EXPECT_TRUE (window.key (juce::KeyPress ('P', 0, 'p')));
    EXPECT_EQ (editor->presetMenuCallout.getComponent(), nullptr);
    clock.advance (220);
    EXPECT_TRUE (window.key (juce::KeyPress ('P', 0, 'p')));
    EXPECT_NE (editor->presetMenuCallout.getComponent(), nullptr);
}

TEST_F (EditorPresetMenu, TheReopenGuardEndsOnTimeAcrossTheCountersWrap)
{
    useFolder ({ "Factory/Default.tav" });
    guitest::DesktopWindow window (*editor, { 40, 40 }, true);

    // The settable clock is set just before the 32-bit millisecond counter
    // wraps to 0; the menu is closed there and opened again after a wait.
    constexpr juce::uint32 wrap = 0xffffffffu;
    struct Case
    {
        const char* what;
        juce::uint32 closedAt;
        juce::uint32 wait;
        bool opens;
    };
    const Case cases[] = {
        { "guard reaching across the wrap, 1 ms early", wrap - 99, 219, false },
        { "guard reaching across the wrap, on time", wrap - 99, 220, true },
        { "guard that ended before the wrap", wrap - 499, 1000, true },
        { "guard ending at the wrap", wrap - 219, 220, true },
    };

    // A closed callout goes away later; until then it takes the next click.
    const auto noMenu = [this]
    {
        return editor->presetMenuCallout.getComponent() == nullptr
               && juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0;
    };
    const auto menuGone = [&noMenu] { return guitest::runMessageLoopUntil (noMenu); };

    for (const bool byKey : { true, false })
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.what) + (byKey ? ", key P" : ", name button"));
            tavrin::ui::ScopedManualClock clock (c.closedAt - 1000);
            auto press = [&]
            {
                if (byKey)
                    EXPECT_TRUE (window.key (juce::KeyPress ('P', 0, 'p')));
                else
                    window.click (centreOf (editor->presetNameButton));
            };

            press();
            ASSERT_NE (editor->presetMenuCallout.getComponent(), nullptr);
            clock.set (c.closedAt);
            press();
            ASSERT_TRUE (menuGone());

            clock.advance (c.wait);
            press();
            EXPECT_EQ (editor->presetMenuCallout.getComponent() != nullptr, c.opens) << "at " << clock.now();

            editor->closePresetMenu();
            ASSERT_TRUE (menuGone());
        }
    }
}

TEST_F (EditorPresetMenu, OpeningItClosesTheStateMenu)
{
    useFolder ({ "Factory/Default.tav" });
    guitest::DesktopWindow window (*editor, { 40, 40 }, true);
    editor->showStateMenu (0, editor->slotAButton);
    ASSERT_NE (editor->stateMenuCallout.getComponent(), nullptr);

    editor->showPresetMenu();
    EXPECT_EQ (editor->stateMenuCallout.getComponent(), nullptr);
    EXPECT_NE (editor->presetMenuCallout.getComponent(), nullptr);
}

TEST_F (EditorPresetMenu, SaveAndDeleteRowsCloseTheMenuAndOpenTheirDialogs)
{
    useFolder ({ "Factory/Default.tav", "User/Mine.tav" });
    setCurrent ("User/Mine");
    guitest::DesktopWindow window (*editor, { 40, 40 }, true);

    for (const auto kind : { PresetEntry::savePreset, PresetEntry::deleteCurrentPreset })
    {
        SCOPED_TRACE (kind);
        window.click (centreOf (editor->presetNameButton));
        auto* c = presetMenuContent();
        ASSERT_NE (c, nullptr);
        const auto& rows = c->visibleRows;
        const auto at = std::find_if (rows.begin(), rows.end(), [kind] (const PresetEntry& r) { return r.kind == kind; });
        ASSERT_NE (at, rows.end());
        const auto row = c->list.getRowPosition ((int) std::distance (rows.begin(), at), true);
        window.click (editor->getLocalPoint (&c->list, row.getCentre()).toFloat());

        EXPECT_EQ (editor->presetMenuCallout.getComponent(), nullptr);
        EXPECT_EQ (editor->modalHostCount, 1);

        // Both dialogs have a cancel button; a click on it closes them.
        juce::Component* cancel = nullptr;
        std::function<void (juce::Component&)> find = [&] (juce::Component& c)
        {
            for (auto* child : c.getChildren())
            {
                if (auto* b = dynamic_cast<juce::Button*> (child); b != nullptr && b->isShowing()
                    && b->getButtonText().equalsIgnoreCase ("cancel"))
                    cancel = b;
                find (*child);
            }
        };
        find (*editor->topmostModalHost.getComponent());
        ASSERT_NE (cancel, nullptr);
        window.click (centreOf (*cancel));
        ASSERT_TRUE (guitest::runMessageLoopUntil ([this] { return editor->modalHostCount == 0; }));
    }
}
