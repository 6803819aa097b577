#pragma once

#include "BarButton.h"
#include "DialogFramework.h"
#include "ModalMessageLabel.h"

/** The cards the dialog framework shows: a confirmation with a title, a
    scrollable message and one or two buttons, and a name entry with a prompt
    and a single-line text field. Both carry the header row "Tavrin  |" and
    the dialog's title. The cards only lay out and show; the caller's wiring
    connects their buttons and fields to the dialog's result. Message thread. */
namespace TavDialog
{
/** A confirmation card 480 wide and 180 to 360 high, as its message needs. */
class ConfirmContent : public TavModalContent
{
public:
    /** The button texts are shown upper-cased; an empty confirm text shows
        "OK", an empty cancel text hides the cancel button. */
    ConfirmContent (const juce::String& title, const juce::String& message, const juce::String& confirmText,
                    const juce::String& cancelText);
    ~ConfirmContent() override;

    /** True: Return accepts. */
    bool acceptsReturnKey() override;

    void resized() override;

    juce::Label headerLabel;
    juce::Label titleLabel;
    tavrin::ui::ModalMessageLabel messageLabel;
    BarButton confirmButton;
    BarButton cancelButton;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConfirmContent)
};

/** A card with a prompt and a single-line, centred text field; the base of
    the name dialog. The accept button's text is the derived card's. */
class TextInputContent : public TavModalContent
{
public:
    TextInputContent (const juce::String& title, const juce::String& prompt, const juce::String& initialText);
    ~TextInputContent() override;

    /** True: Return accepts. */
    bool acceptsReturnKey() override;

    void resized() override;

    /** Run when Return is pressed in the text field (which consumes it);
        empty until the caller's wiring sets it. */
    std::function<void()> onSubmit;

    juce::Label headerLabel;
    juce::Label titleLabel;
    tavrin::ui::ModalMessageLabel promptLabel;
    TavDialogTextEditor textField;
    BarButton acceptButton;
    BarButton cancelButton;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TextInputContent)
};

/** The name dialog: 640 × 224, the prompt in a 15-pixel font, "SAVE" and
    "CANCEL"; the field starts with the proposed name. */
class PresetNameContent : public TextInputContent
{
public:
    PresetNameContent (const juce::String& title, const juce::String& prompt, const juce::String& proposedName);
    ~PresetNameContent() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetNameContent)
};
} // namespace TavDialog
