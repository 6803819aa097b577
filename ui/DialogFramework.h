#pragma once

#include "SharedLookAndFeels.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** Dialogs are not windows of their own: a card-shaped content is laid over
    the whole parent (the plug-in window) inside a transparent host that dims
    what lies beneath, fades the card in and out, blocks every click on what
    lies below, turns Escape and Return into a result and reports that result
    at most once: 1 = accept, 0 = cancel, at the start of the 250 ms fade-out.

    Everything here runs on the message thread. */

/** What a parent implements to keep track of the dialog hosts laid over it
    (the plug-in window keeps them in a stack, newest on top). The framework
    pushes a host when it lays it over the parent and removes it when its
    fade-out has finished. Message thread. */
class ModalHostStack
{
public:
    virtual ~ModalHostStack() = default;

    /** A host was laid over this component. */
    virtual void pushModalHost (juce::Component* host) = 0;

    /** The host has finished fading out; it is deleted right afterwards. */
    virtual void removeModalHost (juce::Component* host) = 0;
};

/** The dialogs' look-and-feel: the shared typeface mapping, a window background
    of FF4C4C4C, rounded text fields with a white outline only while focused,
    and no window borders or title bars. Message thread. */
class TavDialogLookAndFeel : public TavGlobalLNF
{
public:
    TavDialogLookAndFeel();

    /** Fills the rounded rectangle (0, 0, width, height), corner 12, with the
        editor's background colour. */
    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;

    /** While the editor or a component inside it has the keyboard focus: a
        2-pixel white rounded outline (corner 12); otherwise nothing. */
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;

    void drawResizableWindowBorder (juce::Graphics&, int w, int h, const juce::BorderSize<int>&,
                                    juce::ResizableWindow&) override;
    void drawDocumentWindowTitleBar (juce::DocumentWindow&, juce::Graphics&, int w, int h, int titleSpaceX,
                                     int titleSpaceW, const juce::Image* icon, bool drawTitleTextOnLeft) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TavDialogLookAndFeel)
};

namespace tavrin::ui
{
/** A transparent component laid over a whole parent that owns one content
    component, fades it in and out over 250 ms (smoothstep) and dims what lies
    beneath it with black at up to 0.55 alpha.

    Among the hosts that are children of one parent only one paints the dimmed
    backdrop at a time: a new host takes it over at the level the older one
    shows, and a closing host hands it back to the topmost host that is still
    open, so stacked dialogs never darken the parent twice.

    The host takes the clicks on its own area, so nothing beneath it can be
    clicked; the content's own children take theirs. Fades read
    tavrin::ui::Clock. Message thread. */
class ModalTransitionHost : public juce::Component,
                            public juce::Timer
{
public:
    /** Takes ownership of the content (which may be null); the content starts
        invisible to the eye, at alpha 0. Whoever deletes the content before
        the host may do so: the host then simply has none. */
    explicit ModalTransitionHost (juce::Component* contentToOwn);

    /** Stops the fade, takes back its look-and-feel, discards an unrun
        completion without running it and deletes the content. */
    ~ModalTransitionHost() override;

    /** Black at dim × 0.55 alpha over the whole host while this host paints
        the backdrop; nothing otherwise. */
    void paint (juce::Graphics&) override;

    /** One 16 ms step of the running fade; runs the completion at the end of
        a fade-out (which may delete this host). */
    void timerCallback() override;

    /** Takes the backdrop over from a sibling host that paints it, at the
        level that one shows, and starts the 250 ms fade-in. */
    void startOpening();

    /** Starts the 250 ms fade-out from the current alpha and dim, hands the
        backdrop to the topmost sibling host that is still open, disables the
        content and runs the completion when the fade has finished. Only the
        first call counts: a later completion is discarded unrun. */
    void startClosing (std::function<void()> completion);

    /** The hosted content, null when there is none or it was deleted. */
    juce::Component* getContent() const noexcept { return content.getComponent(); }

    /** Current dim level, 0 (none) to 1 (full). */
    float getDim() const noexcept { return dim; }

    /** True while this host paints the dimmed backdrop. */
    bool ownsBackdrop() const noexcept { return ownsDim; }

    /** True from the first startClosing on. */
    bool isClosing() const noexcept { return closing; }

    /** Gives the keyboard focus back to the dialog: to its text field, which
        keeps its caret and selection, or to the host when it has none. For a
        window whose focus the window system or the hosting window took while
        this dialog was open. */
    void restoreKeyboardFocus();

private:
    juce::Component::SafePointer<juce::Component> content;
    std::function<void()> completion;
    double startMs = 0.0;
    float startAlpha = 0.0f;
    float startDim = 0.0f;
    float dim = 0.0f;
    bool closing = false;
    bool ownsDim = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModalTransitionHost)
};

/** Brings a host to the front of its siblings. It takes the keyboard focus
    unless a component inside it already has it (its focused text field keeps
    the caret). Message thread. */
void raiseKeepingFocus (juce::Component& host);
} // namespace tavrin::ui

namespace TavDialog
{
/** The dialogs' single-line text field: Return runs returnHandler when it is
    set, and does what the framework's editor does otherwise. Message thread. */
class TavDialogTextEditor : public juce::TextEditor
{
public:
    TavDialogTextEditor() = default;

    /** Run on Return instead of the framework's return-key message. */
    std::function<void()> returnHandler;

    void returnPressed() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TavDialogTextEditor)
};

/** The base of every dialog content: a non-opaque card with its own
    TavDialogLookAndFeel, which it uses itself and which the host that shows
    it may use; the look-and-feel goes with the content. Message thread. */
class TavModalContent : public juce::Component
{
public:
    TavModalContent();
    ~TavModalContent() override;

    /** Whether a plain Return accepts the dialog when nothing inside the card
        consumed it (Ctrl+Return always does). True here. */
    virtual bool acceptsReturnKey();

    /** The card: the default shadowed panel with corner radius 12. */
    void paint (juce::Graphics&) override;

    /** Repaints with the layer of the fade kept (TavUI::FadeLayer). */
    void alphaChanged() override;

    /** The look-and-feel this content owns. */
    TavDialogLookAndFeel& getDialogLookAndFeel() noexcept { return lookAndFeel; }

private:
    TavDialogLookAndFeel lookAndFeel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TavModalContent)
};

/** The host of one dialog: lays its content out centred and turns keys that
    nothing inside the content consumed into a result. Message thread. */
class EmbeddedDialogHost : public tavrin::ui::ModalTransitionHost
{
public:
    /** Owns the content (which may be null); the callback may be empty. */
    EmbeddedDialogHost (juce::Component* contentToOwn, std::function<void (int)> initialResultCallback);
    ~EmbeddedDialogHost() override;

    /** While closing every key is consumed. Escape gives 0; Return gives 1
        when the content accepts Return or Ctrl is held, and is left alone
        otherwise; every other key is left alone. */
    bool keyPressed (const juce::KeyPress&) override;

    /** The content centred, 640 × 384 where its own width or height is 0. */
    void resized() override;

    /** Replaces the callback that receives the keyboard's results. */
    void setResultCallback (std::function<void (int)> callback);

private:
    juce::Component::SafePointer<juce::Component> content;
    std::function<void (int)> resultCallback;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EmbeddedDialogHost)
};

/** Width in whole pixels of the text on one line in the font: the glyphs'
    bounding box without whitespace, rounded up; 0 for an empty text. Any
    thread. */
int measureTextWidth (const juce::String& text, const juce::Font& font);

namespace detail
{
/** The type-free part of showModalContent (which see). The content must not
    be null. */
void hostModalContent (juce::Component* parent, juce::Component* content,
                       std::function<void (juce::Component* content, juce::Component* host,
                                           std::function<void (int)> close)> wireContent,
                       std::function<void (juce::Component* content, int result)> onResult);
} // namespace detail

/** Shows a dialog over the parent: makes the content, lays a new
    EmbeddedDialogHost with it over the whole parent, focused and on top,
    pushes the host onto the parent's ModalHostStack when the parent is one,
    starts the fade-in and lets wireContent connect the content's buttons and
    fields to the close function.

    The first close(r), from whichever path, starts the fade-out and then
    calls onResult with the content and r while the content still exists; any
    later close does nothing. After the fade-out the host is removed from the
    stack and the parent and deleted with its content. A null parent, an empty
    makeContent or a null content show nothing and run nothing.

    A host whose parent is deleted before the host closes stays alive,
    orphaned; whoever deletes the parent deletes the hosts on it (the plug-in
    window does so on teardown). Message thread. */
template <typename ContentType>
void showModalContent (juce::Component* parent,
                       std::function<ContentType*()> makeContent,
                       std::function<void (ContentType*, juce::Component*, std::function<void (int)>)> wireContent,
                       std::function<void (ContentType*, int)> onResult)
{
    if (parent == nullptr || ! makeContent)
        return;

    auto* content = makeContent();
    if (content == nullptr)
        return;

    std::function<void (juce::Component*, juce::Component*, std::function<void (int)>)> wire;
    if (wireContent)
        wire = [wireContent] (juce::Component* c, juce::Component* host, std::function<void (int)> close)
        { wireContent (dynamic_cast<ContentType*> (c), host, std::move (close)); };

    std::function<void (juce::Component*, int)> result;
    if (onResult)
        result = [onResult] (juce::Component* c, int r) { onResult (dynamic_cast<ContentType*> (c), r); };

    detail::hostModalContent (parent, content, std::move (wire), std::move (result));
}
} // namespace TavDialog
