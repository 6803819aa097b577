#pragma once

// What the dialog tests share: white parents (one of them a ModalHostStack
// with a log of its own), a card with two buttons and a name field, and a
// launcher that wires them the way the plug-in window wires its dialogs.

#include "GuiTestSupport.h"

#include "ui/DialogFramework.h"

#include <memory>
#include <string>
#include <vector>

namespace dialogtest
{
using HostPointer = juce::Component::SafePointer<tavrin::ui::ModalTransitionHost>;

/** A white parent that records the keys reaching it. Like the plug-in window
    it deletes the dialog hosts still on it when it goes, unless told not to. */
struct Parent : juce::Component
{
    Parent()
    {
        setOpaque (true);
        setSize (800, 500);
    }

    ~Parent() override
    {
        if (! deletesHostsOnTeardown)
            return;
        for (int i = getNumChildComponents(); --i >= 0;)
            if (auto* host = dynamic_cast<tavrin::ui::ModalTransitionHost*> (getChildComponent (i)))
                delete host;
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::white); }

    bool keyPressed (const juce::KeyPress& key) override
    {
        keysSeen.add (key);
        return false;
    }

    bool deletesHostsOnTeardown = true;
    juce::Array<juce::KeyPress> keysSeen;
};

/** One push or remove call as a stack parent saw it. */
struct StackCall
{
    std::string what;
    juce::Component* host;
    juce::Component* hostParentThen;
    bool hostClosingThen;
};

using StackLog = std::vector<StackCall>;

/** A parent that implements the window's ModalHostStack; the log lives with
    the test, so it outlives a deleted parent. */
struct StackParent : Parent, ModalHostStack
{
    explicit StackParent (std::shared_ptr<StackLog> logToUse) : log (std::move (logToUse)) {}

    void pushModalHost (juce::Component* host) override { record ("push", host); }
    void removeModalHost (juce::Component* host) override { record ("remove", host); }

    void record (const char* what, juce::Component* host)
    {
        const auto* fading = dynamic_cast<tavrin::ui::ModalTransitionHost*> (host);
        log->push_back ({ what, host, host->getParentComponent(), fading != nullptr && fading->isClosing() });
    }

    std::shared_ptr<StackLog> log;
};

/** A card with OK, CANCEL and an optional name field, 400 × 200 unless told. */
struct TestContent : TavDialog::TavModalContent
{
    TestContent (bool acceptsReturn, bool withField, juce::Point<int> size)
        : returnAccepted (acceptsReturn)
    {
        addAndMakeVisible (ok);
        addAndMakeVisible (cancel);
        if (withField)
        {
            field.setText ("My preset name", false);
            addAndMakeVisible (field);
        }
        setSize (size.x, size.y);
    }

    bool acceptsReturnKey() override { return returnAccepted; }

    void resized() override
    {
        field.setBounds (20, 40, 360, 32);
        ok.setBounds (60, 140, 128, 32);
        cancel.setBounds (212, 140, 128, 32);
    }

    bool returnAccepted;
    juce::TextButton ok { "OK" }, cancel { "CANCEL" };
    TavDialog::TavDialogTextEditor field;
};

struct Options
{
    bool acceptsReturn = true;
    bool withField = false;
    juce::Point<int> size { 400, 200 };
};

/** What a test keeps of an open dialog. */
struct Dialog
{
    juce::Component::SafePointer<TavDialog::EmbeddedDialogHost> host;
    juce::Component::SafePointer<TestContent> content;
    std::function<void (int)> close;
    bool opened = false;
};

using Results = std::shared_ptr<std::vector<int>>;

inline Results makeResults() { return std::make_shared<std::vector<int>>(); }

/** Opens a TestContent over the parent through showModalContent, wired as the
    window wires its dialogs: OK closes with 1, CANCEL with 0, the host takes
    the card's look-and-feel, and a field takes the focus with its text
    selected and accepts on Return. Each result is appended to results, then
    alsoOnResult runs. */
inline Dialog openDialog (juce::Component* parent, Results results, Options options = {},
                          std::function<void (TestContent*, int)> alsoOnResult = {})
{
    Dialog d;
    TavDialog::showModalContent<TestContent> (
        parent,
        [options] { return new TestContent (options.acceptsReturn, options.withField, options.size); },
        [&d, options] (TestContent* content, juce::Component* host, std::function<void (int)> close)
        {
            d.opened = true;
            d.host = dynamic_cast<TavDialog::EmbeddedDialogHost*> (host);
            d.content = content;
            d.close = close;
            if (content == nullptr || host == nullptr)
                return;
            content->ok.onClick = [close] { close (1); };
            content->cancel.onClick = [close] { close (0); };
            host->setLookAndFeel (&content->getDialogLookAndFeel());
            if (options.withField)
            {
                content->field.returnHandler = [close] { close (1); };
                content->field.grabKeyboardFocus();
                content->field.setCaretPosition (0);
                content->field.selectAll();
            }
        },
        [results, alsoOnResult] (TestContent* content, int result)
        {
            results->push_back (result);
            if (alsoOnResult)
                alsoOnResult (content, result);
        });
    return d;
}

/** Moves the clock on and gives each host that still exists one tick. */
inline void tick (tavrin::ui::ScopedManualClock& clock, juce::uint32 ms, std::initializer_list<HostPointer> hosts)
{
    clock.advance (ms);
    for (auto host : hosts)
        if (host != nullptr)
            host->timerCallback();
}

/** The piece, so many times over. */
inline juce::String repeated (const juce::String& piece, int times)
{
    juce::String s;
    for (int i = 0; i < times; ++i)
        s << piece;
    return s;
}

/** The position of a child's centre in the coordinates of an ancestor. */
inline juce::Point<float> centreIn (juce::Component& ancestor, juce::Component& child)
{
    return ancestor.getLocalPoint (&child, child.getLocalBounds().getCentre()).toFloat();
}
} // namespace dialogtest
