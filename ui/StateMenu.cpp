/*
 * Builds a column of four button rows and wires each click to the action passed in for it,
 * followed by one shared after-action. The constructor sends every row through the same set-up
 * helper, then rounds only the outer corners so that the four read as one panel. The after-action
 * is read from the menu at click time, so a function assigned to it later takes effect.
 */
#include "StateMenu.h"

#include "Fonts.h"

namespace
{
constexpr int rowHeight = 32;

void setUpRow (TavStateMenu& menu, BarButton& row, std::function<void()> action)
{
    row.useToggleStyle();
    row.lightText = true;
    row.setOutlined (false);
    row.justification = juce::Justification::centredLeft;
    row.textInset = 16;
    row.setCornerRadius (12.0f);

    // The safe pointer turns null when the menu is deleted, which is how a click notices that its
    // own action removed the menu.
    row.onClick = [safeMenu = juce::Component::SafePointer<TavStateMenu> (&menu), action]
    {
        // Both may delete the menu, and this function with its row: run from
        // copies and touch nothing of the menu afterwards.
        const auto menuWhenClicked = safeMenu;
        // An empty action is skipped, but the after-action below still runs.
        if (auto rowAction = action)
            rowAction();
        if (menuWhenClicked == nullptr)
            return;
        if (auto after = menuWhenClicked->afterAction)
            after();
    };
    menu.addAndMakeVisible (row);
}
} // namespace

TavStateMenu::TavStateMenu (const juce::String& titleText, bool pasteEnabled, std::function<void()> titleAction,
                            std::function<void()> copyAction, std::function<void()> pasteAction,
                            std::function<void()> resetAction, std::function<void()> afterActionToRun)
    : titleButton (titleText, makeButtonFont (18.0f)),
      copyButton ("Copy state", makeButtonFont (18.0f)),
      pasteButton ("Paste state", makeButtonFont (18.0f)),
      resetButton ("Reset to default", makeButtonFont (18.0f)),
      afterAction (std::move (afterActionToRun))
{
    setOpaque (false);

    setUpRow (*this, titleButton, std::move (titleAction));
    setUpRow (*this, copyButton, std::move (copyAction));
    setUpRow (*this, pasteButton, std::move (pasteAction));
    setUpRow (*this, resetButton, std::move (resetAction));

    titleButton.setRoundedCorners (true, true, false, false);
    copyButton.setRoundedCorners (false, false, false, false);
    pasteButton.setRoundedCorners (false, false, false, false);
    resetButton.setRoundedCorners (false, false, true, true);

    pasteButton.setEnabled (pasteEnabled);
}

TavStateMenu::~TavStateMenu() = default;

void TavStateMenu::resized()
{
    auto area = getLocalBounds();
    // Each row takes 32 pixels or what is left: a menu 80 high gives 32, 32, 16 and 0.
    for (auto* row : { &titleButton, &copyButton, &pasteButton, &resetButton })
        row->setBounds (area.removeFromTop (juce::jmin (area.getHeight(), rowHeight)));
}
