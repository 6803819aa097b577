#pragma once

#include "BarButton.h"

#include <functional>

/** The menu that opens from the A or B button of the plug-in window: four
    bar-button rows, a title row that copies this set onto the other one,
    "Copy state", "Paste state" (enabled only when a paste is possible) and
    "Reset to default". A click runs that row's action and then the owner's
    after-action, which closes the menu and may delete it. The owner sizes the
    menu (160 × 128) and shows it. Message thread. */
class TavStateMenu : public juce::Component
{
public:
    /** The actions may be empty. */
    TavStateMenu (const juce::String& titleText, bool pasteEnabled, std::function<void()> titleAction,
                  std::function<void()> copyAction, std::function<void()> pasteAction,
                  std::function<void()> resetAction, std::function<void()> afterActionToRun);
    ~TavStateMenu() override;

    /** The rows from the top, full width, each up to 32 pixels high; rows
        below the menu's height get none. */
    void resized() override;

    BarButton titleButton;
    BarButton copyButton;
    BarButton pasteButton;
    BarButton resetButton;

    /** Run after any row's action while the menu still exists; may delete the
        menu. */
    std::function<void()> afterAction;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TavStateMenu)
};
