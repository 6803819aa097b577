#include "DialogFramework.h"

#include "FadeLayer.h"
#include "Palette.h"
#include "PanelPainter.h"
#include "Timings.h"
#include "UiClock.h"

#include <atomic>
#include <memory>

//==============================================================================
TavDialogLookAndFeel::TavDialogLookAndFeel()
{
    setColour (juce::ResizableWindow::backgroundColourId, raisedSurfaceColour);
}

void TavDialogLookAndFeel::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    g.setColour (editor.findColour (juce::TextEditor::backgroundColourId));
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, 12.0f);
}

void TavDialogLookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    if (! editor.hasKeyboardFocus (true))
        return;

    g.setColour (juce::Colours::white);
    g.drawRoundedRectangle (0.5f, 0.5f, (float) width - 1.0f, (float) height - 1.0f, 12.0f, 2.0f);
}

void TavDialogLookAndFeel::drawResizableWindowBorder (juce::Graphics&, int, int, const juce::BorderSize<int>&,
                                                      juce::ResizableWindow&)
{
}

void TavDialogLookAndFeel::drawDocumentWindowTitleBar (juce::DocumentWindow&, juce::Graphics&, int, int, int, int,
                                                       const juce::Image*, bool)
{
}

//==============================================================================
namespace tavrin::ui
{
namespace
{
constexpr double fadeMs = (double) timing::fadeMs;
constexpr int tickMs = timing::frameMs;
constexpr float backdropAlpha = 0.55f;
} // namespace

ModalTransitionHost::ModalTransitionHost (juce::Component* contentToOwn)
    : content (contentToOwn)
{
    setOpaque (false);
    // A click on the dimmed area leaves the focus where it is, so a text field in the card keeps
    // its caret.
    setMouseClickGrabsKeyboardFocus (false);
    // The host's own area swallows every click; the card's buttons and text
    // field still take theirs.
    setInterceptsMouseClicks (true, true);
    // Lets the host receive Escape and Return when nothing inside the card has the focus.
    setWantsKeyboardFocus (true);

    if (contentToOwn != nullptr)
    {
        // Set before the content becomes visible, so it cannot appear at full strength before the
        // first tick.
        contentToOwn->setAlpha (0.0f);
        addAndMakeVisible (contentToOwn);
    }
}

ModalTransitionHost::~ModalTransitionHost()
{
    stopTimer();
    // Comes before the content is deleted, because the look-and-feel may be a member of it.
    setLookAndFeel (nullptr);
    completion = nullptr;
    delete content.getComponent();
}

void ModalTransitionHost::paint (juce::Graphics& g)
{
    if (! ownsDim)
        return;

    const auto level = dim * backdropAlpha;
    if (level <= 0.0f)
        return;

    // At full dim 0.55 × 255 = 140.25 gives alpha 140. The cast below selects the withAlpha
    // overload that takes 0 to 255, not the float one.
    const auto alpha = level >= 1.0f ? 255 : juce::roundToInt (level * 255.0f);
    g.fillAll (juce::Colours::black.withAlpha ((juce::uint8) alpha));
}

// The host must already be a child of the parent; otherwise no sibling is found and the dim starts
// from 0.
void ModalTransitionHost::startOpening()
{
    if (auto* parent = getParentComponent())
    {
        for (auto* child : parent->getChildren())
        {
            auto* other = dynamic_cast<ModalTransitionHost*> (child);
            if (other == nullptr || other == this || ! other->ownsDim)
                continue;

            // The sibling may itself be fading out. If it shows 0.3, the new fade runs from 0.3 to
            // 1, so the backdrop does not jump.
            startDim = other->dim;
            other->ownsDim = false;
            other->repaint();
        }
    }

    dim = startDim;
    startMs = Clock::getMillisecondCounterHiRes();
    startTimer (tickMs);
}

void ModalTransitionHost::startClosing (std::function<void()> newCompletion)
{
    if (closing)
        return;

    closing = true;
    completion = std::move (newCompletion);
    // Closing in the middle of a fade-in starts from what is on the screen: a card at 0.4 fades
    // from 0.4 to 0.
    startAlpha = content != nullptr ? content->getAlpha() : 0.0f;
    startDim = dim;

    if (auto* parent = getParentComponent(); parent != nullptr && ownsDim)
    {
        const auto& children = parent->getChildren();
        // Later children lie on top, so the backward search finds the topmost open host first. If
        // there is none, this host keeps the backdrop and fades it out with the card.
        for (int i = children.size(); --i >= 0;)
        {
            auto* other = dynamic_cast<ModalTransitionHost*> (children.getUnchecked (i));
            if (other == nullptr || other == this || other->closing)
                continue;

            other->ownsDim = true;
            other->dim = dim;
            other->startDim = dim;
            ownsDim = false;
            other->repaint();
            break;
        }
    }

    // The card's controls take no more clicks while it fades.
    if (content != nullptr)
        content->setEnabled (false);

    startMs = Clock::getMillisecondCounterHiRes();
    startTimer (tickMs);
}

void ModalTransitionHost::timerCallback()
{
    const auto t = (float) juce::jlimit (0.0, 1.0, (Clock::getMillisecondCounterHiRes() - startMs) / fadeMs);
    const auto s = smoothstep (t);

    if (content != nullptr)
        content->setAlpha (closing ? (1.0f - s) * startAlpha : s);

    dim = closing ? (1.0f - s) * startDim : startDim + (1.0f - startDim) * s;
    repaint();

    if (t < 1.0f)
        return;

    stopTimer();
    if (closing)
    {
        // The completion may delete this host.
        auto done = std::move (completion);
        completion = nullptr;
        if (done)
            done();
    }
}

namespace
{
juce::TextEditor* findTextField (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
    {
        if (! child->isShowing() || ! child->isEnabled())
            continue;

        if (auto* field = dynamic_cast<juce::TextEditor*> (child))
            return field;

        if (auto* inside = findTextField (*child))
            return inside;
    }

    return nullptr;
}
} // namespace

void ModalTransitionHost::restoreKeyboardFocus()
{
    if (hasKeyboardFocus (true) && ! hasKeyboardFocus (false))
        return;

    // A text field selects all of its text when it gains the focus; the
    // dialog's user goes on typing where the caret was.
    if (auto* field = findTextField (*this))
    {
        const auto selection = field->getHighlightedRegion();
        const auto caret = field->getCaretPosition();
        field->grabKeyboardFocus();

        if (selection.isEmpty())
            field->setCaretPosition (caret);
        else
            field->setHighlightedRegion (selection);

        return;
    }

    grabKeyboardFocus();
}

void raiseKeepingFocus (juce::Component& host)
{
    // True only when a child has the focus, not the host itself; toFront then must not take it.
    const auto focusInside = host.hasKeyboardFocus (true) && ! host.hasKeyboardFocus (false);
    host.toFront (! focusInside);
}
} // namespace tavrin::ui

//==============================================================================
namespace TavDialog
{
void TavDialogTextEditor::returnPressed()
{
    if (returnHandler)
    {
        // The handler may delete this editor and its returnHandler, so a copy runs and nothing is
        // read afterwards.
        auto handler = returnHandler;
        handler();
        return;
    }

    juce::TextEditor::returnPressed();
}

//==============================================================================
TavModalContent::TavModalContent()
{
    setOpaque (false);
    setLookAndFeel (&lookAndFeel);
    // The host fades the card in and out by its alpha.
    TavUI::FadeLayer::install (*this);
}

TavModalContent::~TavModalContent()
{
    // A host that still shows this content's look-and-feel must not keep
    // pointing at it.
    if (auto* parent = getParentComponent(); parent != nullptr && &parent->getLookAndFeel() == &lookAndFeel)
        parent->setLookAndFeel (nullptr);
    // The look-and-feel member is destroyed before the Component base, so the component lets go of
    // it first.
    setLookAndFeel (nullptr);
}

bool TavModalContent::acceptsReturnKey() { return true; }

void TavModalContent::paint (juce::Graphics& g)
{
    auto style = makeDefaultPanelStyle();
    style.cornerRadius = 12.0f;
    drawCachedPanel (g, getLocalBounds().toFloat(), style);
}

void TavModalContent::alphaChanged() { TavUI::FadeLayer::repaintForAlpha (*this); }

//==============================================================================
EmbeddedDialogHost::EmbeddedDialogHost (juce::Component* contentToOwn, std::function<void (int)> initialResultCallback)
    : ModalTransitionHost (contentToOwn), content (contentToOwn), resultCallback (std::move (initialResultCallback))
{
}

EmbeddedDialogHost::~EmbeddedDialogHost() = default;

bool EmbeddedDialogHost::keyPressed (const juce::KeyPress& key)
{
    if (isClosing())
        return true;

    // The callback may close and even delete this host: it runs from a copy.
    auto report = [this] (int result)
    {
        if (auto callback = resultCallback)
            callback (result);
    };

    // Only the key code is compared, so Escape with a modifier cancels too.
    if (key.isKeyCode (juce::KeyPress::escapeKey))
    {
        report (0);
        return true;
    }

    if (key.isKeyCode (juce::KeyPress::returnKey) && content != nullptr)
    {
        auto* modal = dynamic_cast<TavModalContent*> (content.getComponent());
        // Content that is not a TavModalContent has no say and accepts a plain Return.
        const auto accepts = modal == nullptr || modal->acceptsReturnKey();
        if (accepts || key.getModifiers().isCtrlDown())
        {
            report (1);
            return true;
        }
    }

    return false;
}

void EmbeddedDialogHost::resized()
{
    if (content == nullptr)
        return;

    const auto w = content->getWidth() > 0 ? content->getWidth() : 640;
    const auto h = content->getHeight() > 0 ? content->getHeight() : 384;
    // A 480 × 180 card in a 1000 × 600 host lands at (260, 210). In a host narrower than the card
    // x turns negative and the card overhangs on both sides.
    content->setBounds ((getWidth() - w) / 2, (getHeight() - h) / 2, w, h);
}

void EmbeddedDialogHost::setResultCallback (std::function<void (int)> callback)
{
    resultCallback = std::move (callback);
}

//==============================================================================
int measureTextWidth (const juce::String& text, const juce::Font& font)
{
    juce::GlyphArrangement glyphs;
    // The huge width limit keeps the line from being cut short.
    glyphs.addCurtailedLineOfText (font, text, 0.0f, 0.0f, 1.0e10f, false);
    return (int) std::ceil (glyphs.getBoundingBox (0, -1, false).getWidth());
}

//==============================================================================
namespace detail
{
namespace
{
ModalHostStack* asHostStack (juce::Component* parent) { return dynamic_cast<ModalHostStack*> (parent); }

/** A host that has faded out leaves its parent's stack and children, and
    goes. */
void removeClosedHost (const juce::Component::SafePointer<juce::Component>& safeParent,
                       const juce::Component::SafePointer<EmbeddedDialogHost>& safeHost)
{
    auto* closedHost = safeHost.getComponent();
    if (closedHost == nullptr)
        return;

    // The look-and-feel may live in the content, which goes next.
    closedHost->setLookAndFeel (nullptr);
    if (auto* p = safeParent.getComponent())
    {
        if (auto* stack = asHostStack (p))
            stack->removeModalHost (closedHost);
        if (safeHost != nullptr && safeParent != nullptr)
            safeParent->removeChildComponent (closedHost);
    }
    delete safeHost.getComponent();
}
} // namespace

void hostModalContent (juce::Component* parent, juce::Component* contentToShow,
                       std::function<void (juce::Component*, juce::Component*, std::function<void (int)>)> wireContent,
                       std::function<void (juce::Component*, int)> onResult)
{
    jassert (parent != nullptr && contentToShow != nullptr);
    using Safe = juce::Component::SafePointer<juce::Component>;

    const Safe safeParent (parent), safeContent (contentToShow);
    auto resultSent = std::make_shared<std::atomic<bool>> (false);

    auto* host = new EmbeddedDialogHost (contentToShow, {});
    const juce::Component::SafePointer<EmbeddedDialogHost> safeHost (host);

    const std::function<void (int)> close = [safeParent, safeContent, safeHost, onResult, resultSent] (int result)
    {
        if (resultSent->exchange (true))
            return;
        if (safeHost == nullptr || safeParent == nullptr)
            return;

        safeHost->startClosing ([safeParent, safeHost] { removeClosedHost (safeParent, safeHost); });

        // Called from a copy: the callback may delete whatever holds this
        // close function.
        if (onResult && safeContent != nullptr)
        {
            auto callback = onResult;
            callback (safeContent.getComponent(), result);
        }
    };
    host->setResultCallback (close);

    parent->addAndMakeVisible (host);
    host->setBounds (0, 0, parent->getWidth(), parent->getHeight());
    host->toFront (true);
    // Only what is on the screen can be focused; a hidden parent focuses its
    // host when it shows and the window raises it.
    if (host->isShowing())
        host->grabKeyboardFocus();

    if (safeParent == nullptr || safeHost == nullptr)
        return;

    if (auto* stack = asHostStack (parent))
        stack->pushModalHost (host);

    if (safeHost == nullptr)
        return;

    host->startOpening();

    if (wireContent)
        wireContent (safeContent.getComponent(), host, close);
}
} // namespace detail
} // namespace TavDialog
