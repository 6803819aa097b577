#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace TavUI
{
/** Finished inline editors waiting to be deleted. An editor's label finishes
    inside its own callback, so it is handed over here and deleted on the next
    turn of the message loop; pending ones are deleted with this object.
    Message thread. */
class DeferredInlineEditors : public juce::AsyncUpdater
{
public:
    DeferredInlineEditors() = default;

    /** Cancels the pending deletion and deletes every waiting editor now. */
    ~DeferredInlineEditors() override;

    /** Takes the component over and asks for a deletion turn. */
    void add (std::unique_ptr<juce::Component> finishedEditor);

    /** How many components wait for deletion. */
    int getNumWaiting() const noexcept;

    /** Clears the editor callbacks of every waiting label, then deletes them. */
    void handleAsyncUpdate() override;

private:
    void deleteWaiting();

    juce::OwnedArray<juce::Component> waiting;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DeferredInlineEditors)
};
} // namespace TavUI

/** The window's knob: a juce::Slider drawn by its look-and-feel (the knob
    pictures) with its value as text over the knob while it is touched, a
    fine drag with Shift, and a borderless text field over the knob after a
    double-click for typing a value.

    The readout shows at full opacity while the knob is pressed, holds 2500 ms
    after release and then fades linearly over 500 ms on a 33 ms tick in
    wall-clock time (tavrin::ui::Clock). Value changes from elsewhere do not
    show it.

    Dragging moves the value 500 pixels for the whole range, 4000 with Shift.
    When Shift is pressed or released during a drag, the drag goes on from the
    value it has reached at the new rate instead of rescaling the whole way
    from the press.

    Value text: "integerDisplay" gives whole numbers, else exactly two
    decimals; "percentDisplay" shows a range within 0..1 as 0..100; then the
    text value suffix. Typed text accepts the suffix (case ignored) and a
    trailing "%", and a decimal point or a decimal comma.

    Message thread. */
class InteractiveSlider : public juce::Slider, public juce::Timer
{
public:
    /** The borderless field of an inline edit: a label whose editor draws in
        the readout's font and colour and reports Return to the knob. */
    class InlineEditLabel : public juce::Label
    {
    public:
        /** A text editor whose Return runs onConfirm when that is set. */
        class InlineConfirmTextEditor : public juce::TextEditor
        {
        public:
            InlineConfirmTextEditor() = default;

            /** Runs onConfirm on the next turn of the message loop if the
                editor still exists then (it may delete the editor), or does
                what juce::TextEditor does when onConfirm is empty. */
            void returnPressed() override;

            /** The framework's caret, as tall as the face's own line in the
                editor's font and on the same baseline (it differs from the
                font's height on Windows; see TavUI::getLineMetrics). */
            juce::Rectangle<int> getCaretRectangleForCharIndex (int index) const override;

            /** Run after Return; empty at creation. */
            std::function<void()> onConfirm;

        private:
            JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InlineConfirmTextEditor)
        };

        /** A label whose editor uses this colour and font. */
        InlineEditLabel (juce::Colour textColour, const juce::Font& font);

        /** The open editor, or null. */
        InlineConfirmTextEditor* getInlineEditor() const;

        juce::Colour getEditorColour() const noexcept { return colour; }
        const juce::Font& getEditorFont() const noexcept { return font; }

    protected:
        /** A transparent, borderless, centred editor in the label's colour and
            font with a visible caret. */
        juce::TextEditor* createEditorComponent() override;

    private:
        juce::Colour colour;
        juce::Font font; // this framework has no font options; the font itself

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InlineEditLabel)
    };

    InteractiveSlider();

    /** Stops the readout, closes an open inline editor and deletes any that
        wait for deletion. */
    ~InteractiveSlider() override;

    /** Closes an open inline editor at once: no hide handler runs and the
        value stays as it is. If an edit was open, the readout then shows at
        full opacity without a timer. */
    void closeInlineEditor();

    /** Montserrat medium (makeButtonFont) for the "black", "white" and
        "legacyWhite" knobs, Jost black (makeJostFont) for the others, at the
        readout font height. */
    juce::Font getReadoutFont() const;

    /** The readout font height; the window sets it per knob (18 by default).
        A height that is not a finite number is ignored. */
    void setReadoutFontHeight (float newHeight) noexcept;
    float getReadoutFontHeight() const noexcept { return readoutFontHeight; }

    /** The value text (see the class description). A value that is not a
        finite number reads as 0. */
    juce::String getTextFromValue (double value) override;

    /** The value of a typed text, clamped to the range; the current value when
        the text does not parse. Decimals beyond the second (of the 0..1 value
        on a percent knob) are cut off, not rounded. */
    double getValueFromText (const juce::String& text) override;

    /** A plain decimal number: an optional leading sign, ASCII digits and one
        decimal point or one decimal comma, surrounding white space allowed.
        Converted the same way whatever locale the process has set. Fails for
        anything else, for a result beyond the range of a double or below its
        smallest normal magnitude, and for no digits at all. */
    static bool parseDecimalNumber (const juce::String& text, double& result);

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    /** Opens the inline editor unless one is open. */
    void mouseDoubleClick (const juce::MouseEvent&) override;

    /** The slider as juce::Slider draws it, then the readout over it. */
    void paint (juce::Graphics&) override;

    /** The readout's hold and fade. */
    void timerCallback() override;

    float getReadoutAlpha() const noexcept { return readoutAlpha; }
    bool isReadoutFading() const noexcept { return readoutFading; }
    bool isEditing() const noexcept { return editing; }

    /** The open inline editor's label, or null. */
    InlineEditLabel* getInlineEditor() const noexcept { return inlineEditor.getComponent(); }

    /** Pixels of drag for the whole range, without and with Shift. */
    static constexpr int dragPixelsForFullRange = 500;
    static constexpr int fineDragPixelsForFullRange = 4000;

    /** The readout's timings. */
    static constexpr int readoutHoldMs = 2500;
    static constexpr int readoutFadeMs = 500;
    static constexpr int readoutTickMs = 33;

private:
    void showReadoutAfterRelease();
    void confirmInlineEdit (InlineEditLabel&);
    void inlineEditorHidden (InlineEditLabel*);
    void restartDragAnchor (juce::Point<float> position, int sensitivity);
    double getTextScale() const;

    juce::Component::SafePointer<InlineEditLabel> inlineEditor;
    TavUI::DeferredInlineEditors deferredEditors;
    bool readoutFading = false;
    juce::int64 fadeStartMs = 0;
    float readoutAlpha = 0.0f;
    bool editing = false;
    int dragPixels = dragPixelsForFullRange;
    int fineDragPixels = fineDragPixelsForFullRange;
    float readoutFontHeight = 18.0f;
    double editStartValue = 0.0;
    bool committed = false;

    // The drag so far. The framework's own drag counts from the press
    // (pressPosition, pressProportion); the knob's counts from where the
    // current rate took over (position, proportion) at that rate (sensitivity,
    // 0 while the framework's drag is not one of pixels per range).
    // reanchored: the rate has changed since the press.
    struct DragAnchor
    {
        juce::Point<float> pressPosition, position, lastPosition;
        double pressProportion = 0.0, proportion = 0.0;
        int sensitivity = 0;
        bool reanchored = false, active = false;
    };
    DragAnchor drag;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InteractiveSlider)
};
