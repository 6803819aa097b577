// The preset menu's content from a preset list alone, without a window: the
// rows in their order, the folders' order, the loose presets left out, and
// how many rows show with folders folded.

#include "editor/PresetMenuModel.h"

#include <gtest/gtest.h>

namespace
{
std::vector<PresetListItem> listOf (std::initializer_list<const char*> names)
{
    std::vector<PresetListItem> list;

    for (auto* name : names)
        list.push_back ({ name, name });

    return list;
}

/** The rows as "kind:name:label" ("*" marks the current one). */
juce::StringArray rowsOf (const PresetMenuModel& model)
{
    juce::StringArray out;

    for (const auto& r : model.rows)
        out.add (juce::String (r.kind) + ":" + r.name + ":" + r.label + (r.current ? "*" : ""));

    return out;
}

const juce::StringArray fixedRows { "2::", "3::", "4::" };
} // namespace

TEST (PresetMenuModel, RowsFoldersAndHiddenLoosePresetsFromTheListAlone)
{
    struct Case
    {
        const char* what;
        std::vector<PresetListItem> list;
        const char* current;
        juce::StringArray rows;
        juce::StringArray folderOrder;
    };

    const Case cases[] = {
        { "Factory's Default first, the root's presets under a second User header",
          listOf ({ "Factory/Warm", "Old", "Factory/808 Transition", "User/Mine", "Factory/Default" }),
          "Factory/Warm",
          { "0:Factory:FACTORY", "1:Factory/Default:Default", "1:Factory/808 Transition:808 Transition",
            "1:Factory/Warm:Warm*", "0:User:USER", "1:User/Mine:Mine", "0:User:USER", "1:Old:Old" },
          { "Factory", "User" } },
        { "a root preset named like a factory preset (case ignored) is left out, the rest sorted",
          listOf ({ "Zed", "WARM", "Factory/Sub/Warm", "alpha" }),
          "",
          { "0:Factory:FACTORY", "1:Factory/Sub/Warm:Warm", "0:User:USER", "1:alpha:alpha", "1:Zed:Zed" },
          { "Factory" } },
        { "the Factory lookup for hiding compares with case",
          listOf ({ "factory/Warm", "Warm" }),
          "",
          { "0:factory:FACTORY", "1:factory/Warm:Warm", "0:User:USER", "1:Warm:Warm" },
          { "factory" } },
        { "folders naturally without case, any Factory first",
          listOf ({ "zoo/e", "Live/b", "ambient 10/a", "ambient 9/c", "Factory/d" }),
          "",
          { "0:Factory:FACTORY", "1:Factory/d:d", "0:ambient 9:AMBIENT 9", "1:ambient 9/c:c",
            "0:ambient 10:AMBIENT 10", "1:ambient 10/a:a", "0:Live:LIVE", "1:Live/b:b", "0:zoo:ZOO", "1:zoo/e:e" },
          { "Factory", "ambient 9", "ambient 10", "Live", "zoo" } },
        { "an empty list gives the placeholder", {}, "Default", { "0:User:USER", "1:Default:Default*" }, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto model = buildPresetMenuModel (c.list, c.current);

        auto expected = c.rows;
        expected.addArray (fixedRows);
        EXPECT_EQ (rowsOf (model), expected);

        juce::StringArray order;
        for (const auto& f : model.folderOrder)
            order.add (f);
        EXPECT_EQ (order, c.folderOrder);
    }
}

TEST (PresetMenuModel, VisibleRowsFollowTheFoldingOfEachHeader)
{
    const auto model = buildPresetMenuModel (listOf ({ "Factory/a", "Factory/b", "User/c", "Loose 1", "Loose 2" }), "");
    // FACTORY a b, USER c, USER Loose 1 Loose 2, and the three fixed rows.
    ASSERT_EQ (model.rows.size(), 11u);

    struct Case
    {
        const char* what;
        std::map<juce::String, bool> expanded;
        int visible;
    };

    const Case cases[] = {
        { "a folder missing from the map is expanded", {}, 11 },
        { "Factory folded", { { "Factory", false } }, 9 },
        { "both User headers share one folding", { { "User", false } }, 8 },
        { "everything folded: headers and fixed rows", { { "Factory", false }, { "User", false } }, 6 },
        { "an explicit true is expanded", { { "Factory", true } }, 11 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (countVisiblePresetMenuRows (model.rows, c.expanded), c.visible);
    }
}
