// The dialog framework: the fading host and its backdrop, the dialog host's
// keys and layout, the launcher's single result and the stack calls, over
// plain parents and over a parent that keeps a ModalHostStack.

#include "DialogTestSupport.h"

#include "ui/Fonts.h"

using namespace dialogtest;
using tavrin::ui::ModalTransitionHost;
using tavrin::ui::ScopedManualClock;

namespace
{
// A component keeps its alpha as an 8-bit value, so a fade level can only be read back to within
// one step of 1/255. An exact comparison with 0.5 would fail, because the nearest stored levels
// are 127/255 and 128/255.
constexpr float alphaStep = 1.0f / 255.0f;

/** The red channel of the parent with everything on it, at a point outside
    the card: 255 undimmed, 115 under a full backdrop. */
int backdropReading (juce::Component& parent)
{
    // Only the top-left 20 x 20 corner is rendered, children included, so the card must stay clear
    // of (5, 5). The conversion gives the pixel read one known format whatever the snapshot came
    // back in.
    const auto image = parent.createComponentSnapshot ({ 0, 0, 20, 20 }, true, 1.0f).convertedToFormat (juce::Image::ARGB);
    return guitest::pixelAt (image, 5, 5).getRed();
}

/** Runs 320 ms of fades on the hosts, with the parent reading one full
    backdrop after every tick. */
void expectOneFullBackdropThroughout (ScopedManualClock& clock, juce::Component& parent,
                                      std::initializer_list<HostPointer> hosts)
{
    // 20 ticks of 16 ms make 320 ms, which runs past the end of a 250 ms fade and so also covers
    // the frames after a host has gone.
    for (int i = 0; i < 20; ++i)
    {
        tick (clock, 16, hosts);
        // Two full backdrops on top of each other would read about 52 (115 * 115 / 255) and none
        // would read 255, so a tolerance of 1 absorbs rounding without hiding a doubled or dropped
        // backdrop.
        EXPECT_NEAR (backdropReading (parent), 115, 1) << "after " << (i + 1) * 16 << " ms";
    }
}

/** What a white parent reads under a backdrop at this dim level. */
int expectedReading (float dim)
{
    // Full dim is black at 55 % opacity. Dim 1.0 gives 140.25, rounded to 140, so 115; dim 0.5
    // gives 70.125, rounded to 70, so 185; dim 0 leaves 255.
    return 255 - juce::roundToInt (dim * 0.55f * 255.0f);
}
} // namespace

// Follows one dialog through a whole fade-in and fade-out, checking the content's alpha, the
// host's dim and the pixels that result. The fade is linear over 250 ms, so 125 ms is the half-way
// point in both directions.
TEST (DialogHost, FadeInAndOutOfTheContentAndTheBackdrop)
{
    ScopedManualClock clock;
    Parent parent;
    auto results = makeResults();
    auto d = openDialog (&parent, results);
    ASSERT_NE (d.host, nullptr);
    // This pointer turns null when the host is deleted, which is how the tests observe the end of
    // a fade-out. A raw pointer would dangle there.
    const HostPointer host (d.host.getComponent());

    struct Step
    {
        // Time since the start of the fade, not since the previous step. The loops subtract the
        // previous time, in unsigned arithmetic, so the steps must be in ascending order.
        juce::uint32 atMs;
        float alpha, dim;
    };
    const Step opening[] = { { 0, 0.0f, 0.0f }, { 125, 0.5f, 0.5f }, { 250, 1.0f, 1.0f } };
    juce::uint32 now = 0;
    for (const auto& s : opening)
    {
        SCOPED_TRACE ("opening at " + std::to_string (s.atMs));
        // Passes only the difference: the steps 0, 125 and 250 advance the clock by 0, 125 and 125
        // ms.
        tick (clock, s.atMs - now, { host });
        now = s.atMs;
        EXPECT_NEAR (d.content->getAlpha(), s.alpha, alphaStep);
        EXPECT_FLOAT_EQ (host->getDim(), s.dim);
        EXPECT_NEAR (backdropReading (parent), expectedReading (s.dim), 1);
    }
    EXPECT_FALSE (host->isTimerRunning()) << "an opening ends its timer";
    EXPECT_TRUE (results->empty()) << "finishing an opening reports nothing";

    // At full dim: black at alpha 140 on the host, a white parent reads 115.
    const auto hostImage = host->createComponentSnapshot ({ 0, 0, 4, 4 }, false, 1.0f).convertedToFormat (juce::Image::ARGB);
    EXPECT_EQ (guitest::pixelAt (hostImage, 1, 1), juce::Colours::black.withAlpha ((juce::uint8) 140));
    EXPECT_NEAR (backdropReading (parent), 115, 1);
    guitest::snapshot (parent, "open");

    d.close (1);
    // Checked before any tick: the result is reported inside the close call itself and does not
    // wait for the fade-out.
    ASSERT_EQ (*results, std::vector<int> ({ 1 }));
    EXPECT_FALSE (d.content->isEnabled()) << "a closing card takes no more clicks";
    // There is no 250 ms step here because the host and its content are gone by then and could not
    // be queried. The last 125 ms are ticked after the loop.
    const Step closing[] = { { 0, 1.0f, 1.0f }, { 125, 0.5f, 0.5f } };
    now = 0;
    for (const auto& s : closing)
    {
        SCOPED_TRACE ("closing at " + std::to_string (s.atMs));
        tick (clock, s.atMs - now, { host });
        now = s.atMs;
        ASSERT_NE (host, nullptr);
        EXPECT_NEAR (d.content->getAlpha(), s.alpha, alphaStep);
        EXPECT_FLOAT_EQ (host->getDim(), s.dim);
        EXPECT_NEAR (backdropReading (parent), expectedReading (s.dim), 1);
    }
    tick (clock, 125, { host });
    EXPECT_EQ (host, nullptr) << "the host is deleted at the end of its fade-out";
    EXPECT_EQ (d.content, nullptr);
    EXPECT_EQ (parent.getNumChildComponents(), 0);
    EXPECT_EQ (backdropReading (parent), 255);
    // The end of the fade-out must not report a second time.
    EXPECT_EQ (*results, std::vector<int> ({ 1 }));
}

// A close at half-way fades from the level shown, not from full. The remaining level is spread
// over a whole 250 ms: 0.5 at the close, 0.25 after 125 ms, gone after 250 ms.
TEST (DialogHost, ClosingDuringTheOpeningFadesFromWhereItWas)
{
    ScopedManualClock clock;
    Parent parent;
    auto results = makeResults();
    auto d = openDialog (&parent, results);
    const HostPointer host (d.host.getComponent());
    tick (clock, 125, { host });
    d.close (0);
    // A tick of 0 ms applies the closing fade with no time passed, so a jump to full or to zero at
    // the start of the close would show up here.
    tick (clock, 0, { host });
    EXPECT_NEAR (d.content->getAlpha(), 0.5f, alphaStep);
    EXPECT_FLOAT_EQ (host->getDim(), 0.5f);
    tick (clock, 125, { host });
    EXPECT_NEAR (d.content->getAlpha(), 0.25f, alphaStep);
    EXPECT_FLOAT_EQ (host->getDim(), 0.25f);
    tick (clock, 125, { host });
    EXPECT_EQ (host, nullptr);
    EXPECT_EQ (*results, std::vector<int> ({ 0 }));
}

// Of several stacked hosts, one owns the backdrop and draws the dimming. The test follows the
// ownership to the newer dialog when it opens and back to the older one when the newer closes.
TEST (DialogHost, StackedDialogsNeverDarkenTheParentTwice)
{
    struct Case
    {
        const char* name;
        juce::uint32 firstOpenForMs; // how far the first fade-in has got when the second opens
    };
    // 300 ms is past the end of the fade-in, so the second dialog takes over at dim 1.0 (reading
    // 115). At 125 ms it takes over at 0.5 (reading 185) and has to go on darkening from there.
    const Case cases[] = { { "second opens over an open dialog", 300 }, { "second opens during the first fade-in", 125 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ScopedManualClock clock;
        Parent parent;
        auto results = makeResults();
        auto first = openDialog (&parent, results);
        const HostPointer older (first.host.getComponent());
        tick (clock, c.firstOpenForMs, { older });
        // Read before the second dialog opens, since opening it moves the backdrop away from this
        // host.
        const auto dimWhenSecondOpens = older->getDim();

        auto second = openDialog (&parent, results);
        const HostPointer newer (second.host.getComponent());
        EXPECT_FALSE (older->ownsBackdrop());
        EXPECT_TRUE (newer->ownsBackdrop());
        EXPECT_FLOAT_EQ (newer->getDim(), dimWhenSecondOpens) << "taken over at the level shown, no flash";
        EXPECT_NEAR (backdropReading (parent), expectedReading (dimWhenSecondOpens), 1);

        for (int i = 0; i < 20; ++i)
        {
            tick (clock, 16, { older, newer });
            // Only a lower bound, because in the second case the parent is still on its way from
            // 185 down to 115. 114 is one full backdrop less one for rounding.
            EXPECT_GE (backdropReading (parent), 114) << "never darker than one backdrop";
        }
        EXPECT_NEAR (backdropReading (parent), 115, 1);

        // The newer closes: the older takes the backdrop back at the level
        // the newer had and holds it, while the newer fades out.
        second.close (0);
        EXPECT_TRUE (older->ownsBackdrop());
        EXPECT_FALSE (newer->ownsBackdrop());
        EXPECT_FLOAT_EQ (older->getDim(), 1.0f);
        expectOneFullBackdropThroughout (clock, parent, { older, newer });
        EXPECT_EQ (newer, nullptr);
        EXPECT_TRUE (older->ownsBackdrop());
        EXPECT_FLOAT_EQ (older->getDim(), 1.0f);

        first.close (1);
        // One tick of the full length is enough: the fade goes by the clock and not by the number
        // of ticks.
        tick (clock, 250, { older });
        EXPECT_EQ (older, nullptr);
        EXPECT_EQ (backdropReading (parent), 255);
        // Both dialogs write to the same list, so it also shows the order of the closes: the newer
        // with 0, then the older with 1.
        EXPECT_EQ (*results, std::vector<int> ({ 0, 1 }));
    }
}

// The counterpart to closing the top dialog: the older host no longer owns the backdrop, so its
// fade-out may take its own card away but must not change the dimming or claim the backdrop back.
TEST (DialogHost, TheOlderClosingUnderTheNewerLeavesTheBackdropAlone)
{
    ScopedManualClock clock;
    Parent parent;
    auto results = makeResults();
    auto first = openDialog (&parent, results);
    const HostPointer older (first.host.getComponent());
    tick (clock, 250, { older });
    auto second = openDialog (&parent, results);
    const HostPointer newer (second.host.getComponent());
    tick (clock, 250, { newer });

    first.close (0);
    EXPECT_TRUE (newer->ownsBackdrop());
    EXPECT_FALSE (older->ownsBackdrop());
    // The 320 ms include the moment at 250 ms when the older host is deleted, where a backdrop
    // tied to the wrong host would drop out.
    expectOneFullBackdropThroughout (clock, parent, { older, newer });
    EXPECT_EQ (older, nullptr);
    EXPECT_FLOAT_EQ (newer->getDim(), 1.0f);
}

// The result callback runs inside the close of the first dialog, so the second one opens while
// that call is still on the stack. By then the first host must already count as closing, and the
// new host has to end up above it with the backdrop.
TEST (DialogHost, ADialogOpenedFromTheResultOpensOverTheFadingOneAndKeepsTheBackdrop)
{
    ScopedManualClock clock;
    Parent parent;
    auto results = makeResults();
    // Declared before the first dialog because the callback fills it by reference during the
    // close.
    Dialog second;
    auto first = openDialog (&parent, results, {},
                             [&] (TestContent* content, int)
                             {
                                 EXPECT_NE (content, nullptr) << "the content is still there at the result";
                                 second = openDialog (&parent, results);
                             });
    const HostPointer older (first.host.getComponent());
    tick (clock, 250, { older });

    first.close (1);
    ASSERT_NE (second.host, nullptr);
    const HostPointer newer (second.host.getComponent());
    EXPECT_EQ (parent.getChildComponent (parent.getNumChildComponents() - 1), newer.getComponent()) << "on top";
    EXPECT_TRUE (older->isClosing());
    EXPECT_TRUE (newer->ownsBackdrop());
    EXPECT_FALSE (older->ownsBackdrop());
    // The new host takes the backdrop at full level even though its own card has only begun to
    // fade in, so the parent does not flash brighter between the two dialogs.
    EXPECT_FLOAT_EQ (newer->getDim(), 1.0f);
    expectOneFullBackdropThroughout (clock, parent, { older, newer });
    EXPECT_EQ (older, nullptr);
    EXPECT_TRUE (newer->ownsBackdrop());

    second.close (0);
    tick (clock, 250, { newer });
    EXPECT_EQ (*results, std::vector<int> ({ 1, 0 }));
}

// Each missing dimension is replaced on its own, 640 for the width and 384 for the height, and the
// card is then centred. No time is ticked, so the layout has to be in place as soon as the dialog
// opens.
TEST (DialogHost, ContentIsLaidOutCentredWith640By384ForAMissingSize)
{
    struct Case
    {
        const char* name;
        juce::Point<int> contentSize, parentSize;
        juce::Rectangle<int> expected;
    };
    // An origin is half of parent minus card, cut towards zero. For 0 x 0 that is (1000 - 640) / 2
    // = 180 and (600 - 384) / 2 = 108. The odd parent gives 401 / 2 = 200 and 301 / 2 = 150. A
    // card that is too large keeps its size and gets a negative origin: -100 / 2 = -50 and -99 / 2
    // = -49.
    const Case cases[] = {
        { "0 x 0", { 0, 0 }, { 1000, 600 }, { 180, 108, 640, 384 } },
        { "0 wide", { 0, 100 }, { 1000, 600 }, { 180, 250, 640, 100 } },
        { "0 high", { 300, 0 }, { 1000, 600 }, { 350, 108, 300, 384 } },
        { "odd parent", { 400, 200 }, { 801, 501 }, { 200, 150, 400, 200 } },
        { "larger than the parent", { 400, 200 }, { 300, 101 }, { -50, -49, 400, 200 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Parent parent;
        parent.setSize (c.parentSize.x, c.parentSize.y);
        Options options;
        options.size = c.contentSize;
        auto d = openDialog (&parent, makeResults(), options);
        ASSERT_NE (d.host, nullptr);
        EXPECT_EQ (d.host->getBounds(), parent.getLocalBounds());
        EXPECT_EQ (d.content->getBounds(), c.expected);
    }
}

// Sends one key per row to a freshly opened dialog, through the window, so that it goes to the
// focused component and moves up to the parent only if nothing on the way consumes it.
TEST (DialogHost, KeysTurnIntoResults)
{
    ScopedManualClock clock;
    Parent parent;
    guitest::DesktopWindow window (parent, { 40, 40 }, true);
    const auto ctrl = juce::ModifierKeys::ctrlModifier;

    enum class Focus
    {
        host,
        field
    };
    struct Case
    {
        const char* name;
        bool acceptsReturn;
        Focus focus;
        juce::KeyPress key;
        bool consumed;
        std::vector<int> results;
        // In each row this is the opposite of consumed: a key the dialog does not use must still
        // reach the parent, and a used one must not.
        bool parentSeesIt;
    };
    // acceptsReturn governs only a plain Return with the focus on the host. Ctrl+Return gives 1
    // either way, and so does Return in the name field. Escape gives 0 from the host, but in the
    // name field it is consumed without closing the dialog.
    const Case cases[] = {
        { "Escape", true, Focus::host, juce::KeyPress (juce::KeyPress::escapeKey), true, { 0 }, false },
        { "Escape, Return not accepted", false, Focus::host, juce::KeyPress (juce::KeyPress::escapeKey), true, { 0 }, false },
        { "Return, accepted", true, Focus::host, juce::KeyPress (juce::KeyPress::returnKey), true, { 1 }, false },
        { "Return, not accepted", false, Focus::host, juce::KeyPress (juce::KeyPress::returnKey), false, {}, true },
        { "Ctrl+Return, accepted", true, Focus::host, juce::KeyPress (juce::KeyPress::returnKey, ctrl, 0), true, { 1 }, false },
        { "Ctrl+Return, not accepted", false, Focus::host, juce::KeyPress (juce::KeyPress::returnKey, ctrl, 0), true, { 1 }, false },
        { "a letter", true, Focus::host, juce::KeyPress ('x', 0, 'x'), false, {}, true },
        { "Space", true, Focus::host, juce::KeyPress (juce::KeyPress::spaceKey, 0, ' '), false, {}, true },
        { "Return in the name field", true, Focus::field, juce::KeyPress (juce::KeyPress::returnKey), true, { 1 }, false },
        { "Return in the name field, not accepted", false, Focus::field, juce::KeyPress (juce::KeyPress::returnKey), true, { 1 }, false },
        { "Escape in the name field", true, Focus::field, juce::KeyPress (juce::KeyPress::escapeKey), true, {}, false },
        { "Ctrl+Return in the name field", false, Focus::field, juce::KeyPress (juce::KeyPress::returnKey, ctrl, 0), true, { 1 }, false },
        { "a letter in the name field", true, Focus::field, juce::KeyPress ('x', 0, 'x'), true, {}, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The parent is shared by the rows, so keys recorded in an earlier row would spoil the
        // count below.
        parent.keysSeen.clear();
        auto results = makeResults();
        Options options;
        options.acceptsReturn = c.acceptsReturn;
        options.withField = c.focus == Focus::field;
        auto d = openDialog (&parent, results, options);
        ASSERT_NE (d.host, nullptr);
        // Guards the premise of the row: with the focus elsewhere, the key would take another
        // route and the results would say nothing about this case.
        ASSERT_TRUE (c.focus == Focus::field ? d.content->field.hasKeyboardFocus (false) : d.host->hasKeyboardFocus (false));

        EXPECT_EQ (window.key (c.key), c.consumed);
        EXPECT_EQ (*results, c.results);
        EXPECT_EQ (parent.keysSeen.size(), c.parentSeesIt ? 1 : 0);
        if (c.key.getTextCharacter() == 'x' && c.focus == Focus::field)
        {
            EXPECT_EQ (d.content->field.getText(), "x") << "typing replaces the selected name";
        }
        // Some rows leave the dialog open and others leave it fading. Deleting the host ends both
        // at once, so the next row starts with no dialog over the parent.
        delete d.host.getComponent();
    }
}

// Once a dialog has its result, the host still has to swallow keys until it is deleted. If it let
// them through, an impatient second Return would act on the parent beneath a dialog that is still
// visible.
TEST (DialogHost, KeysDuringTheFadeOutAreConsumedAndIgnored)
{
    ScopedManualClock clock;
    Parent parent;
    guitest::DesktopWindow window (parent, { 40, 40 }, true);
    // The two passes differ in where the focus is at the close. A focused field has to lose it
    // when the card is disabled, or it would go on taking the typed keys.
    for (const bool fromTheField : { false, true })
    {
        SCOPED_TRACE (fromTheField ? "closed by Return in the name field" : "closed with the focus on the host");
        auto results = makeResults();
        Options options;
        options.withField = fromTheField;
        auto d = openDialog (&parent, results, options);
        const HostPointer host (d.host.getComponent());
        tick (clock, 250, { host });
        if (fromTheField)
            ASSERT_TRUE (window.key (juce::KeyPress (juce::KeyPress::returnKey)));
        else
            d.close (1);

        EXPECT_FALSE (d.content->hasKeyboardFocus (true)) << "the disabled card gives the focus to its host";
        for (const auto& key : { juce::KeyPress (juce::KeyPress::escapeKey), juce::KeyPress (juce::KeyPress::returnKey),
                                 juce::KeyPress ('x', 0, 'x') })
        {
            SCOPED_TRACE (key.getTextDescription());
            EXPECT_TRUE (window.key (key));
        }
        EXPECT_TRUE (parent.keysSeen.isEmpty());
        if (fromTheField)
        {
            // The name was selected when the dialog opened, so an x that still reached the field
            // would have replaced the whole text.
            EXPECT_EQ (d.content->field.getText(), "My preset name");
        }
        tick (clock, 250, { host });
        EXPECT_EQ (host, nullptr);
        // Neither key in the loop may add to the list: Escape would have appended a 0 and Return a
        // second 1.
        EXPECT_EQ (*results, std::vector<int> ({ 1 }));
    }
}

// The host covers the whole parent and takes the clicks on the dim area, without treating them as
// a cancel. Only the buttons on the card produce a result.
TEST (DialogHost, ClicksReachTheCardButNothingBeneathTheBackdrop)
{
    ScopedManualClock clock;
    Parent parent;
    int underneathClicks = 0;
    juce::TextButton underneath ("beneath");
    underneath.onClick = [&] { ++underneathClicks; };
    underneath.setBounds (10, 10, 100, 30);
    parent.addAndMakeVisible (underneath);
    guitest::DesktopWindow window (parent, { 40, 40 }, true);

    // Proves that this point hits the button when no dialog is open. Without it, the later checks
    // would also pass if the click simply missed.
    window.click ({ 50, 25 });
    ASSERT_EQ (underneathClicks, 1) << "the button works without a dialog";

    struct Case
    {
        const char* name;
        // A pointer to member, so that a row can name a button before any content exists. It is
        // applied to the content of each newly opened dialog.
        juce::TextButton TestContent::*button;
        int expected;
    };
    const Case cases[] = { { "OK", &TestContent::ok, 1 }, { "CANCEL", &TestContent::cancel, 0 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto results = makeResults();
        auto d = openDialog (&parent, results);
        const HostPointer host (d.host.getComponent());
        tick (clock, 250, { host });

        window.click ({ 50, 25 });
        window.click ({ 700, 450 });
        // Stays at 1 from the click before the first dialog, in both rows.
        EXPECT_EQ (underneathClicks, 1) << "a click on the dim area reaches nothing";
        EXPECT_TRUE (results->empty());

        window.click (centreIn (parent, (*d.content).*(c.button)));
        EXPECT_EQ (*results, std::vector<int> ({ c.expected }));
        tick (clock, 250, { host });
        EXPECT_EQ (host, nullptr);
    }
}

// The field opens with all of its text selected. A click has to reach the editor as usual,
// dropping the selection and placing the caret, and must not close the dialog.
TEST (DialogHost, AClickInTheNameFieldPutsTheCaretThere)
{
    ScopedManualClock clock;
    Parent parent;
    guitest::DesktopWindow window (parent, { 40, 40 }, true);
    Options options;
    options.withField = true;
    auto results = makeResults();
    auto d = openDialog (&parent, results, options);
    auto& field = d.content->field;
    ASSERT_TRUE (field.hasKeyboardFocus (false));
    ASSERT_EQ (field.getHighlightedText(), field.getText()) << "opens with the name selected";

    // Inside "preset": the caret goes where the click was.
    const juce::Point<int> at (field.getLeftIndent() + juce::roundToInt (field.getFont().getStringWidthFloat ("My pre")), 16);
    // Asks the editor itself which index lies at this point, so the expectation does not depend on
    // the exact font metrics.
    const auto expected = field.getTextIndexAt (at.x, at.y);
    // In "My preset name" the word "preset" runs from index 3 to 9. The strict bounds make sure
    // the click falls inside the word and not at an end, where a caret could also land by default.
    ASSERT_GT (expected, 3);
    ASSERT_LT (expected, 9);
    window.click (parent.getLocalPoint (&field, at).toFloat());
    EXPECT_TRUE (field.hasKeyboardFocus (false));
    EXPECT_EQ (field.getCaretPosition(), expected);
    EXPECT_TRUE (field.getHighlightedText().isEmpty());
    EXPECT_TRUE (results->empty());
}

// Closes each dialog twice in different ways, then once more during the fade-out. The first close
// decides the result and later ones are ignored, whichever route they take.
TEST (DialogResult, AtMostOneResultOverEveryDoubleClose)
{
    ScopedManualClock clock;
    Parent parent;
    guitest::DesktopWindow window (parent, { 40, 40 }, true);

    struct Case
    {
        const char* name;
        // Performs both closes. It gets the window for real clicks and keys, the parent for
        // coordinates, and the dialog for direct calls to close.
        std::function<void (guitest::DesktopWindow&, Parent&, Dialog&)> act;
        std::vector<int> expected;
    };
    const auto okCentre = [] (Parent& p, Dialog& d) { return centreIn (p, d.content->ok); };
    // Where the two closes would give different results, the expected value is that of the first:
    // Escape before close (1) leaves 0, and Return before CANCEL leaves 1.
    const Case cases[] = {
        { "a button, then Escape",
          [&] (guitest::DesktopWindow& w, Parent& p, Dialog& d)
          {
              w.click (okCentre (p, d));
              w.key (juce::KeyPress (juce::KeyPress::escapeKey));
          },
          { 1 } },
        { "a double click on a button",
          [&] (guitest::DesktopWindow& w, Parent& p, Dialog& d) { w.doubleClick (okCentre (p, d)); },
          { 1 } },
        { "Return, then the other button",
          [&] (guitest::DesktopWindow& w, Parent& p, Dialog& d)
          {
              w.key (juce::KeyPress (juce::KeyPress::returnKey));
              w.click (centreIn (p, d.content->cancel));
          },
          { 1 } },
        { "Escape, then a close from the button's wiring",
          [] (guitest::DesktopWindow& w, Parent&, Dialog& d)
          {
              w.key (juce::KeyPress (juce::KeyPress::escapeKey));
              d.close (1);
          },
          { 0 } },
        { "two closes in a row",
          [] (guitest::DesktopWindow&, Parent&, Dialog& d)
          {
              d.close (0);
              d.close (1);
          },
          { 0 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto results = makeResults();
        auto d = openDialog (&parent, results);
        const HostPointer host (d.host.getComponent());
        tick (clock, 250, { host });
        c.act (window, parent, d);
        tick (clock, 125, { host });
        // A third close, half-way through the fade-out. It must not restart the fade either: the
        // host still has to be gone 125 ms later, 250 ms after the first close.
        d.close (1);
        tick (clock, 125, { host });
        EXPECT_EQ (host, nullptr);
        EXPECT_EQ (*results, c.expected);
    }
}

// Uses the transition host directly, without the dialog layer. The first completion handed to
// startClosing is kept, and one from a later call is dropped without being run.
TEST (DialogResult, ASecondStartClosingIsDiscardedUnrun)
{
    ScopedManualClock clock;
    int firstRuns = 0, secondRuns = 0;
    juce::Component parent;
    parent.setSize (100, 100);
    auto* host = new ModalTransitionHost (new juce::Component());
    parent.addAndMakeVisible (host);
    host->startOpening();
    host->startClosing ([&] { ++firstRuns; });
    host->startClosing ([&] { ++secondRuns; });
    clock.advance (250);
    // Called by hand after moving the manual clock, so the fade ends here without a message loop.
    host->timerCallback();
    EXPECT_EQ (firstRuns, 1);
    EXPECT_EQ (secondRuns, 0);
    host->timerCallback();
    EXPECT_EQ (firstRuns, 1) << "the completion runs once";
    // The host does not delete itself when its fade ends. This completion only counts, so the test
    // still owns the host and has to free it.
    delete host;

    // A host deleted before its fade-out ends drops its completion unrun.
    auto* early = new ModalTransitionHost (nullptr);
    parent.addAndMakeVisible (early);
    early->startClosing ([&] { ++secondRuns; });
    delete early;
    EXPECT_EQ (secondRuns, 0);
}

// Covers three ways to have nothing to show: no parent, an empty factory, and a factory that
// returns null. In each case nothing may be added to the parent, wired or reported.
TEST (DialogResult, NothingIsShownWithoutAParentOrAContent)
{
    Parent parent;
    int made = 0, wired = 0, reported = 0;
    const auto wire = [&] (TestContent*, juce::Component*, std::function<void (int)>) { ++wired; };
    const auto result = [&] (TestContent*, int) { ++reported; };

    TavDialog::showModalContent<TestContent> (nullptr, [&] { ++made; return new TestContent (true, false, { 400, 200 }); }, wire, result);
    EXPECT_EQ (made, 0) << "no content is made without a parent";

    TavDialog::showModalContent<TestContent> (&parent, {}, wire, result);
    TavDialog::showModalContent<TestContent> (&parent, [&] { ++made; return static_cast<TestContent*> (nullptr); }, wire, result);
    // Only the factory that returned null has run. The one passed along with the null parent was
    // not called, so no content was created that somebody would have to free.
    EXPECT_EQ (made, 1);
    EXPECT_EQ (parent.getNumChildComponents(), 0);
    EXPECT_EQ (wired, 0);
    EXPECT_EQ (reported, 0);

    // No wiring and no result callback: the dialog still opens and closes.
    ScopedManualClock clock;
    TavDialog::showModalContent<TestContent> (&parent, [] { return new TestContent (true, false, { 400, 200 }); }, {}, {});
    ASSERT_EQ (parent.getNumChildComponents(), 1);
    // Without a wiring callback nobody hands out the host, so it is fetched from the parent's
    // children.
    const HostPointer host (dynamic_cast<ModalTransitionHost*> (parent.getChildComponent (0)));
    ASSERT_NE (host, nullptr);
    // Called directly because the parent is in no window here, so no key could arrive through the
    // focus.
    EXPECT_TRUE (host->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    tick (clock, 250, { host });
    EXPECT_EQ (host, nullptr);
}

// A parent that keeps a stack must hear of the host exactly twice, and both times while the host
// is still its child. A plain parent goes through the same open and close without these calls.
TEST (DialogResult, AStackParentGetsOnePushAtTheOpenAndOneRemoveAfterTheFadeOut)
{
    for (const bool withStack : { true, false })
    {
        SCOPED_TRACE (withStack ? "a ModalHostStack parent" : "a plain parent");
        ScopedManualClock clock;
        // Shared with the parent that writes to it, so the test can read the entries independently
        // of the parent's lifetime.
        auto log = std::make_shared<StackLog>();
        std::unique_ptr<Parent> parent (withStack ? new StackParent (log) : new Parent());
        auto results = makeResults();
        auto d = openDialog (parent.get(), results);
        const HostPointer host (d.host.getComponent());
        // Kept as a plain address because the safe pointer is null by the time the remove entry is
        // checked. It is only compared, not dereferenced.
        auto* const hostAddress = host.getComponent();

        if (withStack)
        {
            ASSERT_EQ (log->size(), 1u);
            EXPECT_EQ ((*log)[0].what, "push");
            EXPECT_EQ ((*log)[0].host, hostAddress);
            EXPECT_EQ ((*log)[0].hostParentThen, parent.get()) << "pushed once it lies over the parent";
        }
        EXPECT_EQ (parent->getChildComponent (parent->getNumChildComponents() - 1), hostAddress);

        tick (clock, 250, { host });
        d.close (1);
        tick (clock, 125, { host });
        EXPECT_EQ (log->size(), withStack ? 1u : 0u) << "still on the stack while it fades out";
        tick (clock, 125, { host });

        EXPECT_EQ (host, nullptr);
        EXPECT_EQ (parent->getNumChildComponents(), 0);
        EXPECT_EQ (*results, std::vector<int> ({ 1 }));
        if (withStack)
        {
            ASSERT_EQ (log->size(), 2u);
            EXPECT_EQ ((*log)[1].what, "remove");
            EXPECT_EQ ((*log)[1].host, hostAddress);
            EXPECT_EQ ((*log)[1].hostParentThen, parent.get()) << "removed from the stack, then from the parent";
            // At the remove the host must still report that it is closing, so a stack can tell a
            // finished dialog from one that is open.
            EXPECT_TRUE ((*log)[1].hostClosingThen);
        }
    }
}

// Deletes the parent, the content or the host while a fade is running. A close that comes after
// any of these must report nothing, and a parent that is gone must get no further stack calls.
TEST (DialogResult, ParentsAndContentsThatGoAwayEarly)
{
    struct Case
    {
        const char* name;
        // What happens half-way through the fade-in.
        std::function<void (std::unique_ptr<StackParent>&, Dialog&)> act;
        std::vector<int> expectedResults;
        std::vector<std::string> expectedCalls;
    };
    // The result is reported at the close and the remove follows at the end of the fade-out. So a
    // parent deleted after the close still leaves the result 0 but sees no remove. With only the
    // content deleted, no result is reported, yet the host still fades out and is removed.
    const Case cases[] = {
        { "the parent deleted during the fade-in, then a close",
          [] (std::unique_ptr<StackParent>& p, Dialog& d)
          {
              p.reset();
              d.close (1);
          },
          {}, { "push" } },
        { "the parent deleted during the fade-out",
          [] (std::unique_ptr<StackParent>& p, Dialog& d)
          {
              d.close (0);
              p.reset();
          },
          { 0 }, { "push" } },
        { "the content deleted before the close",
          [] (std::unique_ptr<StackParent>&, Dialog& d)
          {
              delete d.content.getComponent();
              d.close (1);
          },
          {}, { "push", "remove" } },
        { "the host deleted before the close",
          [] (std::unique_ptr<StackParent>&, Dialog& d)
          {
              delete d.host.getComponent();
              d.close (1);
          },
          {}, { "push" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ScopedManualClock clock;
        auto log = std::make_shared<StackLog>();
        auto parent = std::make_unique<StackParent> (log);
        // Lets the host outlive its parent. If the parent deleted it on teardown, the rows that
        // delete the parent would not exercise an orphaned host.
        parent->deletesHostsOnTeardown = false;
        auto results = makeResults();
        auto d = openDialog (parent.get(), results);
        const HostPointer host (d.host.getComponent());
        tick (clock, 125, { host });

        c.act (parent, d);
        // 320 ms, enough for a fade-out started in any row to reach its end.
        for (int i = 0; i < 20; ++i)
            tick (clock, 16, { host });

        EXPECT_EQ (*results, c.expectedResults);
        std::vector<std::string> calls;
        for (const auto& call : *log)
            calls.push_back (call.what);
        EXPECT_EQ (calls, c.expectedCalls);
        // An orphaned host that never closed is left to whoever deleted its
        // parent, as the window does on teardown.
        delete host.getComponent();
    }
}

// The result callback destroys the parent while the close call is still running. After reporting,
// the close and the rest of the fade-out have to cope with a host that no longer has a parent.
TEST (DialogResult, AResultThatDeletesTheParent)
{
    ScopedManualClock clock;
    auto parent = std::make_unique<Parent>();
    parent->deletesHostsOnTeardown = false;
    auto results = makeResults();
    auto d = openDialog (parent.get(), results, {}, [&] (TestContent*, int) { parent.reset(); });
    const HostPointer host (d.host.getComponent());
    tick (clock, 250, { host });
    d.close (1);
    EXPECT_EQ (parent, nullptr);
    EXPECT_EQ (*results, std::vector<int> ({ 1 }));
    tick (clock, 250, { host });
    EXPECT_EQ (host, nullptr) << "the fade-out still ends and deletes the host";
}

// Raising a host must not move the focus if it is already somewhere inside it, and must bring it
// to the host if it is not. The plain toFront (true) is run in between to show the difference.
TEST (DialogFocus, RaisingAHostKeepsTheFocusOfItsTextField)
{
    ScopedManualClock clock;
    Parent parent;
    guitest::DesktopWindow window (parent, { 40, 40 }, true);
    Options options;
    options.withField = true;
    auto d = openDialog (&parent, makeResults(), options);
    juce::Component sibling;
    // Added after the dialog, so it lies above the host and the raise has something to do.
    parent.addAndMakeVisible (sibling);
    ASSERT_TRUE (d.content->field.hasKeyboardFocus (false));

    tavrin::ui::raiseKeepingFocus (*d.host);
    EXPECT_EQ (parent.getChildComponent (parent.getNumChildComponents() - 1), d.host.getComponent());
    EXPECT_TRUE (d.content->field.hasKeyboardFocus (false)) << "the field keeps the caret";

    // The framework's own raise with focus would take it from the field.
    sibling.toFront (false);
    d.host->toFront (true);
    EXPECT_TRUE (d.host->hasKeyboardFocus (false));

    // With nothing focused inside, the raise focuses the host.
    sibling.toFront (false);
    // A component refuses the focus unless it asks for it, so this is needed before the parent can
    // take the focus away from the dialog.
    parent.setWantsKeyboardFocus (true);
    parent.grabKeyboardFocus();
    ASSERT_FALSE (d.host->hasKeyboardFocus (true));
    tavrin::ui::raiseKeepingFocus (*d.host);
    EXPECT_TRUE (d.host->hasKeyboardFocus (false));
}

// With a handler set, Return runs it in place of the editor's usual onReturnKey. Without one, the
// usual path must still work.
TEST (DialogTextEditor, ReturnRunsTheHandlerOrTheFrameworksReturnMessage)
{
    for (const bool withHandler : { true, false })
    {
        SCOPED_TRACE (withHandler ? "with a handler" : "without one");
        TavDialog::TavDialogTextEditor editor;
        int handled = 0, frameworkReturns = 0;
        if (withHandler)
            editor.returnHandler = [&] { ++handled; };
        editor.onReturnKey = [&] { ++frameworkReturns; };
        editor.returnPressed();
        // The framework delivers onReturnKey through a posted message, so the loop has to run
        // before it can be counted. The pass with a handler waits 50 ms for a call that must not
        // come; the other returns as soon as it arrives, within 5 seconds.
        guitest::runMessageLoopUntil ([&] { return frameworkReturns > 0; }, withHandler ? 50 : 5000);
        EXPECT_EQ (handled, withHandler ? 1 : 0);
        EXPECT_EQ (frameworkReturns, withHandler ? 0 : 1);
    }
}

// The width is that of the box around the visible glyphs, rounded up to whole pixels. Trailing
// spaces and newlines add nothing, while spaces between glyphs still count because the box spans
// them.
TEST (MeasureTextWidth, WholePixelsOfTheGlyphsWithoutWhitespace)
{
    const auto title = makeTitleFont (16.0f);
    const auto header = TavDialog::measureTextWidth ("Tavrin  |", title);
    // The string width counts advances and the measured one the glyph box plus rounding, so the
    // two agree only roughly.
    EXPECT_NEAR (header, title.getStringWidthFloat ("Tavrin  |"), 2.0f);

    struct Case
    {
        const char* name;
        juce::String text, sameWidthAs;
    };
    const Case same[] = {
        { "trailing spaces", "Tavrin   ", "Tavrin" },
        { "trailing newline", "Tavrin\n", "Tavrin" },
    };
    for (const auto& c : same)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (TavDialog::measureTextWidth (c.text, title), TavDialog::measureTextWidth (c.sameWidthAs, title));
    }
    EXPECT_EQ (TavDialog::measureTextWidth ({}, title), 0);
    // Text made of spaces alone has no visible glyph and measures 0, like an empty string.
    EXPECT_EQ (TavDialog::measureTextWidth ("   ", title), 0);
    EXPECT_GT (TavDialog::measureTextWidth ("Tavrin  |  Tavrin", title), header);
    EXPECT_GT (TavDialog::measureTextWidth ("Tavrin", makeTitleFont (32.0f)), TavDialog::measureTextWidth ("Tavrin", title));

    // Rounded up: never below the glyphs' own extent.
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (title, "Tavrin  |", 0.0f, 0.0f);
    // Takes in all glyphs (from 0, with -1 for the rest) and leaves whitespace out, to match what
    // is measured.
    const auto exact = glyphs.getBoundingBox (0, -1, false).getWidth();
    EXPECT_GE ((float) header, exact);
    // Together with the check above this pins the rounding to the next whole pixel: an extent of
    // 61.3 has to give 62, not 61 or 63.
    EXPECT_LT ((float) header, exact + 1.0f);
}
