// A gallery of the dialogs and the state menu as a user sees them, over a
// stand-in for the plug-in window, written as PNGs into gui-output/.

#include "DialogTestSupport.h"

#include "ui/DialogContents.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/StateMenu.h"

namespace
{
using dialogtest::repeated;
using TavDialog::ConfirmContent;
using TavDialog::PresetNameContent;

/** Something like the plug-in window beneath: a top bar, knobs and text, so
    the backdrop can be judged. */
struct FakeWindow : dialogtest::Parent
{
    // The base constructor has already set 800 by 500; this wider size makes room for all six
    // knobs.
    FakeWindow() { setSize (900, 560); }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colour (0xffe6e7e8));
        g.setColour (darkSurfaceColour);
        g.fillRect (0, 0, getWidth(), 56);
        g.setColour (lightTextColour);
        g.setFont (makeTitleFont (22.0f));
        g.drawText ("MORLITH", 24, 0, 300, 56, juce::Justification::centredLeft);
        g.setFont (makeButtonFont (16.0f));
        for (int i = 0; i < 6; ++i)
        {
            // The circles start at 60, 195 and so on to 735, so the last one ends at 825, inside
            // the width of 900. Each label is 110 wide and starts 10 to the left of its 90-wide
            // circle, which gives both the same centre, x + 45.
            const auto x = 60 + i * 135;
            g.setColour (i % 2 == 0 ? accentPurpleColour : accentPinkColour);
            g.fillEllipse ((float) x, 200.0f, 90.0f, 90.0f);
            g.setColour (juce::Colour (0xff1c1c1c));
            g.drawText ("KNOB " + juce::String (i + 1), x - 10, 300, 110, 24, juce::Justification::centred);
        }
        g.drawText ("Drive, tone and the rest of the window lie beneath the dialog.", 0, 420, getWidth(), 30,
                    juce::Justification::centred);
    }
};

// Opens a confirmation and leaves it open: the close function passed to the wiring callback is
// ignored and there is no result handler. The host therefore stays on the parent until the
// parent's destructor deletes it.
void confirm (juce::Component& parent, const juce::String& title, const juce::String& message,
              const juce::String& ok, const juce::String& cancel)
{
    TavDialog::showModalContent<ConfirmContent> (
        &parent, [=] { return new ConfirmContent (title, message, ok, cancel); },
        [] (ConfirmContent* content, juce::Component* host, std::function<void (int)>)
        { host->setLookAndFeel (&content->getDialogLookAndFeel()); },
        {});
}

/** Shows the name dialog; its result runs onResult. Returns the dialog's
    close function. */
std::function<void (int)> askForName (juce::Component& parent, const juce::String& proposed,
                                      std::function<void()> onResult)
{
    // The wiring callback writes to this local by reference, so it has to run before
    // showModalContent returns. Callers also need that, because they invoke the returned function
    // straight away.
    std::function<void (int)> closeDialog;
    TavDialog::showModalContent<PresetNameContent> (
        &parent, [=] { return new PresetNameContent ("Save Preset", "Name your preset:", proposed); },
        [&closeDialog] (PresetNameContent* content, juce::Component* host, std::function<void (int)> close)
        {
            closeDialog = close;
            host->setLookAndFeel (&content->getDialogLookAndFeel());
            content->textField.grabKeyboardFocus();
            // Placing the caret drops any selection, so selectAll has to come last.
            content->textField.setCaretPosition (0);
            content->textField.selectAll();
        },
        [onResult] (PresetNameContent*, int) { onResult(); });
    return closeDialog;
}

/** Moves the fades of the parent's hosts on (by default to their ends), then
    snapshots the parent. */
void settleAndSnapshot (tavrin::ui::ScopedManualClock& clock, juce::Component& parent, const juce::String& name,
                        juce::uint32 ms = 250)
{
    // No message loop runs here, so time moves only through the manual clock and each host gets
    // its single tick by hand. The loop counts down because a closing host may leave the parent
    // during its tick, which would shift the indices after it.
    clock.advance (ms);
    for (int i = parent.getNumChildComponents(); --i >= 0;)
        if (auto* host = dynamic_cast<tavrin::ui::ModalTransitionHost*> (parent.getChildComponent (i)))
            host->timerCallback();
    guitest::snapshot (parent, name);
}

} // namespace

TEST (DialogGallery, Confirmations)
{
    tavrin::ui::ScopedManualClock clock;
    struct Case
    {
        const char* name;
        juce::String title, message, ok, cancel;
    };
    const Case cases[] = {
        { "not loaded", "Preset not loaded", "We couldn't load this preset. Please try again.", "OK", "" },
        { "delete", "Delete Preset", "Delete \"Warm Tape\"? This cannot be undone.", "Delete", "Cancel" },
        { "overwrite, three lines", "Overwrite Preset",
          "A preset named \"Warm Tape\" already exists in this folder.\nDo you want to replace it?\nThe old settings will be lost.",
          "Overwrite", "Cancel" },
        { "scrolling", "Preset not saved",
          repeated ("The preset could not be written to the user folder, because the disk is full or the folder is read-only. ", 14),
          "OK", "" },
        { "one long word", "Preset not saved", repeated ("Unwritable", 50), "OK", "" },
        { "empty texts", "", "", "", "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A fresh window for each case keeps one dialog to a picture; its destructor deletes the
        // host that confirm left open.
        FakeWindow window;
        confirm (window, c.title, c.message, c.ok, c.cancel);
        settleAndSnapshot (clock, window, c.name);
    }
}

TEST (DialogGallery, NameDialogAndAStackOfTwo)
{
    tavrin::ui::ScopedManualClock clock;
    FakeWindow window;
    // Declared after the window, so it is destroyed first, while the component it shows still
    // exists. It also has to come before askForName, because a component can take keyboard focus
    // only while it is showing.
    guitest::DesktopWindow desktop (window, { 40, 40 }, true);
    const auto close = askForName (window, "Warm Tape", [&]
    {
        confirm (window, "Overwrite Preset", "A preset named \"Warm Tape\" already exists. Replace it?",
                 "Overwrite", "Cancel");
    });
    settleAndSnapshot (clock, window, "name dialog");

    // As in the save flow: the overwrite question opens from the name
    // dialog's result, over the fading name dialog.
    close (1);
    // 125 ms is half the default step, so this picture catches the change part-way. The next call
    // adds 250, which puts the name dialog 375 ms past its close, and by then its host must have
    // left the window.
    settleAndSnapshot (clock, window, "overwrite opening over the fading name dialog", 125);
    settleAndSnapshot (clock, window, "overwrite");
    EXPECT_EQ (window.getNumChildComponents(), 1) << "the name dialog has gone";
}

TEST (DialogGallery, StateMenu)
{
    for (const bool canPaste : { true, false })
    {
        juce::Component backdrop;
        backdrop.setSize (200, 168);
        // The backdrop does not own its children. As later locals, the menu and the fill are
        // destroyed before it. The fill is added first so that it lies behind the menu.
        struct Fill : juce::Component
        {
            void paint (juce::Graphics& g) override { g.fillAll (darkSurfaceColour); }
        } fill;
        fill.setBounds (backdrop.getLocalBounds());
        backdrop.addAndMakeVisible (fill);
        TavStateMenu menu ("Copy A to B", canPaste, {}, {}, {}, {}, {});
        menu.setBounds (20, 20, 160, 128);
        backdrop.addAndMakeVisible (menu);
        {
            // The manual clock covers only the hover animation: start it, move 250 ms on, then
            // tick the button once by hand. The picture is taken after the clock has gone out of
            // scope.
            tavrin::ui::ScopedManualClock clock;
            menu.copyButton.animateHoverTo (1.0f);
            clock.advance (250);
            menu.copyButton.timerCallback();
        }
        guitest::snapshot (backdrop, canPaste ? "paste enabled, copy hovered" : "paste disabled, copy hovered");
    }
}
