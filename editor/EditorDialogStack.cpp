// The window's stacking: the dialog hosts the dialog framework registers,
// the order of the overlays, panels, callouts and dialogs over the face, the
// panels' fades, the layers that cover the whole window, and the two dialogs
// the window opens.

#include "EditorLayout.h"
#include "PluginEditor.h"

#include "ui/DialogContents.h"
#include "ui/Timings.h"

namespace
{
/** A card's two buttons answer 1 and 0, and its host takes the card's look. */
template <typename Content>
void wireCard (Content& content, juce::Component& host, juce::Button& accept, juce::Button& cancel,
               const std::function<void (int)>& close)
{
    accept.onClick = [close] { close (1); };
    cancel.onClick = [close] { close (0); };

    if (&host.getLookAndFeel() != &content.getDialogLookAndFeel())
        host.setLookAndFeel (&content.getDialogLookAndFeel());
}
} // namespace

void MorlithAudioProcessorEditor::pushModalHost (juce::Component* host)
{
    modalHosts.erase (std::remove_if (modalHosts.begin(), modalHosts.end(),
                                      [] (const auto& h) { return h.getComponent() == nullptr; }),
                      modalHosts.end());
    modalHosts.emplace_back (host);
    topmostModalHost = host;
    modalHostCount = (int) modalHosts.size();

    fitAndRaiseTopmostDialog();
    syncBypassDim();
}

void MorlithAudioProcessorEditor::removeModalHost (juce::Component* host)
{
    modalHosts.erase (std::remove_if (modalHosts.begin(), modalHosts.end(),
                                      [host] (const auto& h)
                                      { return h.getComponent() == nullptr || h.getComponent() == host; }),
                      modalHosts.end());
    topmostModalHost = modalHosts.empty() ? nullptr : modalHosts.back().getComponent();
    modalHostCount = (int) modalHosts.size();

    fitAndRaiseTopmostDialog();
    syncBypassDim();
}

void MorlithAudioProcessorEditor::raiseTopmostDialog()
{
    if (modalHostCount > 0)
        if (auto* top = topmostModalHost.getComponent())
            tavrin::ui::raiseKeepingFocus (*top);
}

void MorlithAudioProcessorEditor::fitAndRaiseTopmostDialog()
{
    if (modalHostCount > 0)
        if (auto* top = topmostModalHost.getComponent())
            top->setBounds (getLocalBounds());

    raiseTopmostDialog();
}

void MorlithAudioProcessorEditor::refreshOverlayOrder()
{
    const bool dialogOpen = modalHostCount > 0;

    // 1
    if (dialogOpen)
    {
        bypassDimOverlay.stopTimer();
        bypassDimOverlay.setAlpha (0.0f);
        bypassDimOverlay.setVisible (false);
    }

    // 2
    if (bypassDimOverlay.isVisible())
        bypassDimOverlay.toFront (false);

    // 3
    infoToggleButton.toFront (false);

    // 4
    if (optionsPanel.isVisible())
        optionsPanel.toFront (false);

    if (tuningPanel.isVisible())
        tuningPanel.toFront (false);

    // 5
    for (auto* callout : { presetMenuCallout.getComponent(), stateMenuCallout.getComponent() })
        if (callout != nullptr && callout->isShowing())
            callout->toFront (true);

    // 6
    if (clickAwayOverlay.isVisible())
        clickAwayOverlay.toFront (false);

    // 7
    if (infoPanel.isVisible())
    {
        infoPanel.toFront (false);

        if (clickAwayOverlay.isVisible())
            clickAwayOverlay.toBehind (&infoPanel);
    }

    // 8
    raiseTopmostDialog();
}

void MorlithAudioProcessorEditor::layoutOverlaysAndDialog()
{
    const auto w = getWidth();
    const auto h = getHeight();
    constexpr auto dimTop = EditorLayout::window::bypassDimTop;

    bypassDimOverlay.setBounds (0, dimTop, w, juce::jmax (0, h - dimTop));
    clickAwayOverlay.setBounds (0, 0, w, h);
    fitAndRaiseTopmostDialog();
}

//==============================================================================
void MorlithAudioProcessorEditor::fadePanelOut (juce::Component& panel, int milliseconds)
{
    if (panel.isShowing())
        animator.animateComponent (&panel, panel.getBounds(), 0.0f, milliseconds, true, 1.0, 1.0);

    panel.setVisible (false);
}

void MorlithAudioProcessorEditor::fadePanelIn (juce::Component& panel)
{
    panel.toFront (false);
    panel.setAlpha (0.0f);
    panel.setVisible (true);
    animator.animateComponent (&panel, panel.getBounds(), 1.0f, tavrin::ui::timing::fadeMs, false, 1.0, 1.0);
}

//==============================================================================
juce::CallOutBox& MorlithAudioProcessorEditor::launchMenuCallout (std::unique_ptr<juce::Component> content,
                                                                  juce::Rectangle<int> area, bool pinToArea)
{
    const auto width = content->getWidth();
    const auto height = content->getHeight();
    auto& callout = juce::CallOutBox::launchAsynchronously (std::move (content), area, this);

    if (&callout.getLookAndFeel() != calloutLookAndFeel.get())
        callout.setLookAndFeel (calloutLookAndFeel.get());

    callout.setArrowSize (0.0f);
    callout.addComponentListener (this);

    if (pinToArea)
    {
        // The framework places a callout beside its target; this one hangs
        // right at it, also once the launch has run.
        const auto topLeft = area.getPosition();
        callout.setSize (width, height);
        callout.setTopLeftPosition (topLeft);

        juce::Component::SafePointer<juce::CallOutBox> safeCallout (&callout);
        juce::Timer::callAfterDelay (tavrin::ui::timing::calloutSettleMs, [safeCallout, topLeft]
        {
            if (auto* box = safeCallout.getComponent())
                box->setTopLeftPosition (topLeft);
        });
    }

    callout.setAlpha (0.0f);
    juce::Desktop::getInstance().getAnimator().fadeIn (&callout, tavrin::ui::timing::fadeMs);
    return callout;
}

void MorlithAudioProcessorEditor::showConfirmDialog (const juce::String& title, const juce::String& message,
                                                     const juce::String& confirmText, const juce::String& cancelText,
                                                     std::function<void (int)> onResult)
{
    using Content = TavDialog::ConfirmContent;

    TavDialog::showModalContent<Content> (
        this,
        [title, message, confirmText, cancelText] { return new Content (title, message, confirmText, cancelText); },
        [] (Content* content, juce::Component* host, std::function<void (int)> close)
        {
            if (content == nullptr || host == nullptr)
                return;

            wireCard (*content, *host, content->confirmButton, content->cancelButton, close);
        },
        [onResult] (Content*, int result)
        {
            if (onResult)
                onResult (result);
        });
}

void MorlithAudioProcessorEditor::showPresetNameDialog (const juce::String& title, const juce::String& prompt,
                                                        const juce::String& proposedName,
                                                        std::function<void (int, juce::String)> onResult)
{
    using Content = TavDialog::PresetNameContent;

    TavDialog::showModalContent<Content> (
        this,
        [title, prompt, proposedName] { return new Content (title, prompt, proposedName); },
        [] (Content* content, juce::Component* host, std::function<void (int)> close)
        {
            if (content == nullptr || host == nullptr)
                return;

            wireCard (*content, *host, content->acceptButton, content->cancelButton, close);

            content->textField.grabKeyboardFocus();
            content->textField.setCaretPosition (0);
            content->textField.selectAll();
            content->onSubmit = [close] { close (1); };
        },
        [onResult] (Content* content, int result)
        {
            if (onResult)
                onResult (result, content != nullptr ? content->textField.getText() : juce::String());
        });
}
