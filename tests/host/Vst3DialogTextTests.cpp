// Text the window lays out from its fonts' sizes, as a host shows it: a
// confirmation of three lines and a knob's inline editor, opened with the
// system's own pointer and keys in the loaded plug-in's window and measured
// on the screen. Built for Linux (XTest) and for Windows (SendInput, run under
// Wine by tools/windows/build-and-test.sh). Both runs check the layout against
// the fonts' design sizes; the Wine run also against what the Linux run
// recorded (Vst3Reference). Captures go to host-output/.

#include "HostedPlugin.h"
#include "HostedWindow.h"
#include "PointerInput.h"
#include "ScreenGrab.h"
#include "Vst3Reference.h"
#include "support/TemporaryPresetRoot.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <memory>
#include <sstream>
#include <vector>

namespace
{
using namespace morlith::vst3host;

constexpr int drawTimeoutMs = 30000;
constexpr int changeTimeoutMs = 10000;

// The window's layout (editor/PluginEditor.cpp, resized(); the preset menu
// in editor/EditorPresetMenu.cpp and ui/PresetCalloutContent.cpp).
const juce::Point<int> presetNameCentre { 416, 32 };
const juce::Point<int> optionsButtonCentre { 769, 32 };
const juce::Rectangle<int> menuArea { 172, 55, 488, 120 }; // below the preset name, four rows once folded
constexpr int menuRowCentre0 = 55 + 4 + 14; // the menu's top, its inset, half a row
constexpr int menuRowHeight = 28;
const juce::Rectangle<int> inputKnobBounds { 648 + 16, 72 + 152, 64, 64 }; // in the options panel
constexpr int faceWidth = 896, faceHeight = 528;

// A user preset whose name takes the deletion question's second line over
// its width: "Are you sure you want to permanently delete", then the quoted
// name and "?" wrapped onto two lines.
const juce::String longPresetName { "User/Warm Tape Lead for the Long Evening Session Take Two, Bright" };

/** The message lines are white (text) on the card; a pixel this bright is
    ink, the card and the dimmed window behind it are far darker. */
constexpr int inkBrightness = 128;

/** MORLITH_PRESET_ROOT pointed at a fresh folder while it lives, so that the
    preset menu shows the factory folder only; the old value comes back after. */
struct OwnPresetRoot
{
    OwnPresetRoot()
        : previous (juce::SystemStats::getEnvironmentVariable (PlatformPaths::presetRootVariable, {}))
        , folder (createUniqueTemporaryFolder ("morlith-dialog-text"))
    {
        set (folder.getFullPathName());
    }

    ~OwnPresetRoot()
    {
        set (previous);
        folder.deleteRecursively();
    }

    /** Sets the variable, or removes it for an empty value. */
    static void set (const juce::String& value)
    {
#ifdef _WIN32
        _putenv_s (PlatformPaths::presetRootVariable, value.toRawUTF8());
#else
        if (value.isEmpty())
            ::unsetenv (PlatformPaths::presetRootVariable);
        else
            ::setenv (PlatformPaths::presetRootVariable, value.toRawUTF8(), 1);
#endif
    }

    juce::String previous;
    juce::File folder;
};

/** The host state of the plug-in with set A named as the given preset: the
    plug-in's own block (binary XML at the start of the IComponent stream)
    rewritten, the wrapper's data after it kept. */
juce::MemoryBlock stateWithPresetName (juce::AudioPluginInstance& plugin, const juce::String& name)
{
    juce::MemoryBlock hostState;
    plugin.getStateInformation (hostState);

    auto head = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
    auto* component = head != nullptr ? head->getChildByName ("IComponent") : nullptr;

    if (component == nullptr)
        return {};

    juce::MemoryBlock stream;
    stream.fromBase64Encoding (component->getAllSubText());

    if (stream.getSize() <= 8)
        return {};

    const auto size =
        juce::jmin (stream.getSize(), (size_t) (9 + juce::ByteOrder::littleEndianInt (stream.begin() + 4)));
    auto own = juce::AudioProcessor::getXmlFromBinary (stream.getData(), (int) size);
    auto* ui = own != nullptr ? own->getChildByName ("UI") : nullptr;

    if (ui == nullptr)
        return {};

    ui->setAttribute ("presetAPath", name);
    ui->setAttribute ("presetA", name);

    juce::MemoryBlock rewritten;
    juce::AudioProcessor::copyXmlToBinary (*own, rewritten);
    rewritten.append (stream.begin() + size, stream.getSize() - size);

    component->deleteAllTextElements();
    component->addTextElement (rewritten.toBase64Encoding());

    juce::MemoryBlock result;
    juce::AudioProcessor::copyXmlToBinary (*head, result);
    return result;
}

/** True when the two pictures differ in the area by more than a few steps of
    a channel somewhere. */
bool changedIn (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    return largestDifference (a.getClippedImage (area), b.getClippedImage (area)) > 24;
}

/** The mean brightness (0 to 255) of an area of a picture. */
double meanBrightness (const juce::Image& picture, juce::Rectangle<int> area)
{
    area = area.getIntersection (picture.getBounds());
    double sum = 0.0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            sum += brightness (picture.getPixelAt (x, y));

    return area.isEmpty() ? 0.0 : sum / (double) (area.getWidth() * area.getHeight());
}

/** A run of picture rows (or columns), first and one past the last. */
struct Span
{
    int start = 0, end = 0;
    int length() const { return end - start; }
};

/** The runs of neighbouring indices from first to last (exclusive) that
    hold. */
std::vector<Span> runsWhere (int first, int last, const std::function<bool (int)>& holds)
{
    std::vector<Span> runs;
    bool inside = false;

    for (int i = first; i < last; ++i)
    {
        const auto now = holds (i);

        if (now && ! inside)
            runs.push_back ({ i, i + 1 });
        else if (now)
            runs.back().end = i + 1;

        inside = now;
    }

    return runs;
}

using InkTest = std::function<bool (juce::Point<int>)>;

/** The runs of rows (or of columns) of an area in which some point is ink. */
std::vector<Span> inkRuns (juce::Rectangle<int> area, const InkTest& isInk, bool ofRows)
{
    const auto across = ofRows ? area.getHorizontalRange() : area.getVerticalRange();
    const auto along = ofRows ? area.getVerticalRange() : area.getHorizontalRange();
    const auto anyInk = [&] (int i)
    {
        for (auto j = across.getStart(); j < across.getEnd(); ++j)
            if (isInk (ofRows ? juce::Point<int> { j, i } : juce::Point<int> { i, j }))
                return true;
        return false;
    };

    return runsWhere (along.getStart(), along.getEnd(), anyInk);
}

/** The confirmation card, 480 pixels wide and centred in the window. */
constexpr int cardWidth = 480;
constexpr int cardLeft = (faceWidth - cardWidth) / 2;

/** The rows of the confirmation card in a capture with a dialog open: where,
    in a column of the card's left margin clear of its text and buttons, the
    capture is not the window at rest under the backdrop (0.45 of its
    brightness). Empty when no such row. */
Span cardRows (const juce::Image& dialog, const juce::Image& atRest)
{
    constexpr int column = cardLeft + 92;
    Span card { -1, -1 };

    for (int y = 0; y < dialog.getHeight(); ++y)
    {
        const auto under = atRest.getPixelAt (column, y);
        const auto seen = dialog.getPixelAt (column, y);
        const auto dimmed = [] (juce::uint8 v) { return (int) std::lround (v * 0.45); };
        const auto off = juce::jmax (std::abs (seen.getRed() - dimmed (under.getRed())),
                                     std::abs (seen.getGreen() - dimmed (under.getGreen())),
                                     std::abs (seen.getBlue() - dimmed (under.getBlue())));

        if (off > 6)
        {
            if (card.start < 0)
                card.start = y;
            card.end = y + 1;
        }
    }

    return card.start < 0 ? Span {} : card;
}

/** What the inline editor shows over a knob: the rows of its digits and of
    its caret, where the capture is darker than the knob before editing. A
    column whose marks span more than 12 rows is the caret's (the digits of
    the 16-pixel font are about 10 tall). Empty spans for what does not show. */
struct EditorMarks
{
    Span text, caret;
};

EditorMarks editorMarks (const juce::Image& capture, const juce::Image& before)
{
    // The knob's middle, clear of its pointer line at the top.
    const auto area = inputKnobBounds.reduced (6, 14);
    const InkTest isMark = [&] (juce::Point<int> p)
    {
        const auto darkening = brightness (before.getPixelAt (p.x, p.y)) - brightness (capture.getPixelAt (p.x, p.y));
        return darkening > 60;
    };

    EditorMarks marks;

    for (int x = area.getX(); x < area.getRight(); ++x)
    {
        const auto rows = inkRuns ({ x, area.getY(), 1, area.getHeight() }, isMark, true);

        if (rows.empty())
            continue;

        const Span extent { rows.front().start, rows.back().end };
        auto& into = extent.length() > 12 ? marks.caret : marks.text;
        into.start = into.length() > 0 ? juce::jmin (into.start, extent.start) : extent.start;
        into.end = juce::jmax (into.end, extent.end);
    }

    return marks;
}

/** The loaded plug-in's window at the top left of the screen, drawn, with
    set A named as a long user preset. */
class Vst3HostDialogText : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! canGrabScreen())
            GTEST_SKIP() << "no screen to read";

        if (! pointer.isAvailable())
            GTEST_SKIP() << "no way to send pointer input";

        ASSERT_TRUE (describeModule (format, description));
        instance = createInstance (format, description);
        ASSERT_NE (instance, nullptr);

        const auto state = stateWithPresetName (*instance, longPresetName);
        ASSERT_GT (state.getSize(), 0u) << "the plug-in's state could not be rewritten";
        instance->setStateInformation (state.getData(), (int) state.getSize());

        window = std::make_unique<HostedWindow> (*instance);
        ASSERT_NE (window->getEditor(), nullptr);
        ASSERT_EQ (window->getScreenBounds().getWidth(), faceWidth);
        ASSERT_EQ (window->getScreenBounds().getHeight(), faceHeight);

        atRest = window->captureSettled (drawTimeoutMs);
        ASSERT_TRUE (looksDrawn (atRest)) << "the window did not draw";
    }

    void TearDown() override
    {
        window.reset();
        instance.reset();
    }

    juce::Point<int> onScreen (juce::Point<int> inWindow) const
    {
        return window->getScreenBounds().getPosition() + inWindow;
    }

    void clickAt (juce::Point<int> inWindow)
    {
        pointer.moveTo (onScreen (inWindow));
        pointer.press();
        pointer.release();
    }

    /** The window once it has changed from before in the area and then held
        still; the last read when it does not within the bound. */
    juce::Image captureChanged (const juce::Image& before, juce::Rectangle<int> area)
    {
        window->captureWhen ([&] (const juce::Image& c) { return changedIn (c, before, area); }, changeTimeoutMs);
        return window->captureSettled (changeTimeoutMs);
    }

    /** The window once a dialog has faded in fully: its backdrop dims the top
        bar to its final level (0.45 of the brightness at rest). */
    juce::Image captureFadedIn()
    {
        const auto bar = juce::Rectangle<int> (0, 0, faceWidth, 64);
        const auto restLevel = meanBrightness (atRest, bar);
        const auto dimmed = [&] (const juce::Image& c)
        { return std::abs (meanBrightness (c, bar) - 0.45 * restLevel) < 1.0; };
        window->captureWhen (dimmed, changeTimeoutMs);
        return window->captureSettled (changeTimeoutMs);
    }

    OwnPresetRoot presetRoot;
    PointerInput pointer;
    juce::VST3PluginFormat format;
    juce::PluginDescription description;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    std::unique_ptr<HostedWindow> window;
    juce::Image atRest;
};
} // namespace

TEST_F (Vst3HostDialogText, ThreeLineConfirmationSpacesItsLinesByTheFontHeight)
{
    // The preset menu, its factory folder folded, then its last row: the
    // question whether to delete the current preset.
    clickAt (presetNameCentre);
    const auto menu = captureChanged (atRest, menuArea);
    clickAt ({ presetNameCentre.x, menuRowCentre0 });
    const auto folded = captureChanged (menu, menuArea);
    writeCapture (folded, "menu");
    clickAt ({ presetNameCentre.x, menuRowCentre0 + 3 * menuRowHeight });
    const auto dialog = captureFadedIn();
    writeCapture (dialog, "dialog");

    const auto card = cardRows (dialog, atRest);
    ASSERT_GT (card.length(), 0) << "no confirmation card in the window";

    // The message: white lines between the header band and the buttons.
    const juce::Rectangle<int> message { cardLeft + 14, card.start + 46, cardWidth - 42, card.length() - 100 };
    const InkTest isWhite = [&dialog] (juce::Point<int> p)
    { return brightness (dialog.getPixelAt (p.x, p.y)) > inkBrightness; };
    const auto lines = inkRuns (message, isWhite, true);

    std::ostringstream seen;
    seen << "card " << card.start << " to " << card.end << ", height " << card.length()
         << "; lines (from the card's top)";
    for (const auto& line : lines)
        seen << " " << line.start - card.start << "-" << line.end - card.start;
    std::cout << "  " << seen.str() << std::endl;

    ASSERT_EQ (lines.size(), 3u) << seen.str();
    EXPECT_EQ (card.length(), 180) << "the card's least height, which three lines do not exceed";

    // Every line ends in a descender ("y", "g", "g"): the bottoms lie one
    // line height of the 16-pixel message font apart.
    for (size_t i = 1; i < lines.size(); ++i)
        EXPECT_NEAR (lines[i].end - lines[i - 1].end, 16, 1) << "line " << i + 1 << "; " << seen.str();

    auto& reference = Vst3Reference::get();
    reference.number ("dialogText.card.height", card.length(), 0.0);

    for (size_t i = 0; i < lines.size(); ++i)
    {
        const auto key = "dialogText.line" + juce::String ((int) i + 1);
        reference.number (key + ".top", lines[i].start - card.start, 1.0);
        reference.number (key + ".bottom", lines[i].end - card.start, 1.0);
    }
}

TEST_F (Vst3HostDialogText, InlineEditorFitsItsCaretToTheFontHeight)
{
    // The options panel, once faded in far enough that its white knob shows.
    clickAt (optionsButtonCentre);
    const auto knobCentre = juce::Rectangle<int> (16, 16).withCentre (inputKnobBounds.getCentre());
    const auto knobShows = [&] (const juce::Image& c) { return meanBrightness (c, knobCentre) > 200.0; };
    window->captureWhen (knobShows, changeTimeoutMs);
    const auto panel = window->captureSettled (changeTimeoutMs);
    ASSERT_TRUE (knobShows (panel)) << "the options panel did not open";

    pointer.moveTo (onScreen (inputKnobBounds.getCentre()));
    pointer.press();
    pointer.release();
    pointer.press();
    pointer.release();
    captureChanged (panel, inputKnobBounds); // the editor open, its caret in the knob
    pointer.typeDigits ("42");

    // Read until the digits show with the blinking caret on after them, in
    // the same place twice in a row.
    const auto marks = [&panel] (const juce::Image& c) { return editorMarks (c, panel); };
    EditorMarks last;
    const auto digitsAndCaretHold = [&] (const juce::Image& c)
    {
        const auto m = marks (c);
        const auto same = m.text.start == last.text.start && m.text.end == last.text.end
                          && m.caret.start == last.caret.start && m.caret.end == last.caret.end;
        last = m;
        return same && m.text.length() > 0 && m.caret.length() > 0;
    };
    const auto typed = window->captureWhen (digitsAndCaretHold, changeTimeoutMs);
    writeCapture (typed, "typed");

    const auto m = marks (typed);
    std::ostringstream seen;
    seen << "text rows " << m.text.start - inputKnobBounds.getY() << "-" << m.text.end - inputKnobBounds.getY()
         << ", caret rows " << m.caret.start - inputKnobBounds.getY() << "-" << m.caret.end - inputKnobBounds.getY()
         << " (from the knob's top)";
    std::cout << "  " << seen.str() << std::endl;

    ASSERT_GT (m.text.length(), 0) << "no typed digits in the knob; " << seen.str();
    ASSERT_GT (m.caret.length(), 0) << "no caret in the knob; " << seen.str();

    // The caret spans the 16-pixel readout font's height, and the digits
    // stand inside it.
    EXPECT_NEAR (m.caret.length(), 16, 1) << seen.str();
    EXPECT_GE (m.text.start, m.caret.start) << seen.str();
    EXPECT_LE (m.text.end, m.caret.end) << seen.str();

    auto& reference = Vst3Reference::get();
    reference.number ("dialogText.editor.text.top", m.text.start - inputKnobBounds.getY(), 1.0);
    reference.number ("dialogText.editor.text.bottom", m.text.end - inputKnobBounds.getY(), 1.0);
    reference.number ("dialogText.editor.caret.top", m.caret.start - inputKnobBounds.getY(), 1.0);
    reference.number ("dialogText.editor.caret.bottom", m.caret.end - inputKnobBounds.getY(), 1.0);
}
