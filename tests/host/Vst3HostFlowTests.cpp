// The window's flows through the VST3 interfaces and real X input: the host
// opens the loaded plug-in's windows, clicks them through the X server's test
// extension (XTest), and judges by the state the plug-in hands back and by
// what the screen shows. Linux only (XTest); captures go to host-output/.

#include "HostedPlugin.h"
#include "HostedWindow.h"
#include "PointerInput.h"
#include "ScreenGrab.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>
#include <utility>

namespace
{
using namespace morlith::vst3host;

/** A press and release of a button (1 left, 3 right) at a screen point. */
void clickAt (PointerInput& pointer, juce::Point<int> screen, unsigned int buttonNumber)
{
    pointer.moveTo (screen);
    pointer.press (buttonNumber);
    pointer.release (buttonNumber);
}

/** The values of a parameter-set block: id to value. */
std::map<juce::String, double> setValues (const juce::String& base64)
{
    std::map<juce::String, double> values;
    juce::MemoryBlock block;

    if (! block.fromBase64Encoding (base64))
        return values;

    if (auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize()))
        for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
            values[param->getStringAttribute ("id")] = param->getDoubleAttribute ("value");

    return values;
}

/** The plug-in's own state inside a VST3 host state: the IComponent stream
    starts with the plug-in's blob (binary XML); the wrapper's data follows. */
std::unique_ptr<juce::XmlElement> pluginStateOf (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock hostState;
    plugin.getStateInformation (hostState);

    juce::MemoryBlock stream;

    if (auto head = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize()))
        if (auto* component = head->getChildByName ("IComponent"))
            stream.fromBase64Encoding (component->getAllSubText());

    if (stream.getSize() <= 8)
        return {};

    const auto size = juce::jmin (stream.getSize(), (size_t) (9 + juce::ByteOrder::littleEndianInt (stream.begin() + 4)));
    return juce::AudioProcessor::getXmlFromBinary (stream.getData(), (int) size);
}

juce::String uiAttribute (const juce::XmlElement* state, const char* name)
{
    if (state == nullptr)
        return {};

    if (auto* ui = state->getChildByName ("UI"))
        return ui->getStringAttribute (name);

    return {};
}

juce::String setText (const juce::XmlElement* state, const char* set)
{
    if (state == nullptr)
        return {};

    if (auto* block = state->getChildByName (set))
        return block->getAllSubText();

    return {};
}

/** Mean brightness (0 to 1) of an area of a picture. */
double meanBrightness (const juce::Image& picture, juce::Rectangle<int> area)
{
    area = area.getIntersection (picture.getBounds());
    double sum = 0.0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            sum += brightness (picture.getPixelAt (x, y)) / 255.0;

    return area.isEmpty() ? 0.0 : sum / (double) (area.getWidth() * area.getHeight());
}

/** One loaded instance with its window open on the screen. */
struct OpenPlugin
{
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    std::unique_ptr<HostedWindow> window;

    ~OpenPlugin()
    {
        window.reset();
        plugin.reset();
    }

    /** A point of the plug-in's face (896 x 528) on the screen. */
    juce::Point<int> screenPoint (int x, int y) const { return window->getScreenBounds().getPosition() + juce::Point<int> (x, y); }

    juce::Image face() const { return window->capture(); }

    /** The top edge of the state menu's grey card below the top bar in the
        face's column x, or -1 while no menu shows there. */
    int stateMenuTop (int x) const
    {
        const auto picture = face();

        for (int y = menuScanTop; y < menuScanBottom && y < picture.getHeight(); ++y)
            if (isCardGrey (picture.getPixelAt (x, y)))
                return y;

        return -1;
    }

    /** The top edge of the state menu's card in column x once the card is
        fully drawn, or -1 while there is none or it is still fading in.
        `before` is the face from before the menu opened. The card's top edge
        lies over the dark top bar, so the first pixel of the column that the
        menu changed shows the card's own grey only at (nearly) full opacity;
        further down, a half-faded card over the lighter face can match that
        grey and give a top edge that is rows too low. */
    int openStateMenuTop (int x, const juce::Image& before) const
    {
        const auto picture = face();

        for (int y = menuScanTop; y < menuScanBottom && y < picture.getHeight() && y < before.getHeight(); ++y)
        {
            const auto c = picture.getPixelAt (x, y);

            if (c != before.getPixelAt (x, y))
                return isCardGrey (c) ? y : -1;
        }

        return -1;
    }

    static constexpr int menuScanTop = 50, menuScanBottom = 200;

    static bool isCardGrey (juce::Colour c)
    {
        return std::abs (c.getRed() - 56) <= 2 && std::abs (c.getGreen() - 56) <= 2 && std::abs (c.getBlue() - 56) <= 2;
    }
};

/** The face's top-bar buttons, centres in the face's coordinates. */
constexpr int barY = 32;
constexpr int nextPresetX = 643; // ">"
constexpr int slotAX = 689;
constexpr int slotBX = 723;

/** The state menu's rows: 32 pixels each from its top edge. */
constexpr int copyStateRow = 1;
constexpr int pasteStateRow = 2;

int rowCentre (int menuTop, int row) { return menuTop + row * 32 + 16; }

/** Records what the host is told about one parameter, in order. */
struct ParameterRecorder : juce::AudioProcessorParameter::Listener
{
    explicit ParameterRecorder (juce::AudioProcessorParameter& p) : parameter (p) { parameter.addListener (this); }
    ~ParameterRecorder() override { parameter.removeListener (this); }

    void parameterValueChanged (int, float newValue) override
    {
        const juce::ScopedLock lock (eventLock);
        events.add ("value " + juce::String (newValue, 3));
        lastEventMs = juce::Time::getMillisecondCounter();
    }

    void parameterGestureChanged (int, bool starting) override
    {
        const juce::ScopedLock lock (eventLock);
        events.add (starting ? "gesture begins" : "gesture ends");
        lastEventMs = juce::Time::getMillisecondCounter();
    }

    juce::StringArray recorded() const
    {
        const juce::ScopedLock lock (eventLock);
        return events;
    }

    juce::AudioProcessorParameter& parameter;
    juce::CriticalSection eventLock;
    juce::StringArray events;
    std::atomic<juce::uint32> lastEventMs { 0 };
};

class Vst3HostFlows : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! canGrabScreen() || ! pointer.isAvailable())
            GTEST_SKIP() << "no X display with the test extension";

        ASSERT_TRUE (describeModule (format, description));
    }

    std::unique_ptr<OpenPlugin> openAt (juce::Point<int> position)
    {
        auto result = std::make_unique<OpenPlugin>();
        result->plugin = createInstance (format, description);

        if (result->plugin == nullptr)
            return {};

        result->window = std::make_unique<HostedWindow> (*result->plugin, position);

        if (result->window->getEditor() == nullptr)
            return {};

        EXPECT_TRUE (looksDrawn (result->window->captureSettled (30000))) << "the window never drew its face";
        return result;
    }

    /** Right-clicks the set button at x, waits for its state menu and clicks
        the row; then waits until the menu has gone. */
    /** Right-clicks the set button at x and waits until its state menu is
        fully drawn; returns the menu's top edge, or -1 when none opened. */
    int openStateMenu (OpenPlugin& target, int buttonX)
    {
        const auto before = target.face();
        clickAt (pointer, target.screenPoint (buttonX, barY), 3);

        // The card fades in over what lies beneath it: it has opened once its
        // top edge shows the card's own grey over the top bar, the same in two
        // captures in a row. The rows are aimed from that edge.
        int top = -1;
        const auto opened = runMessagesUntil ([&]
        {
            const auto now = target.openStateMenuTop (buttonX, before);
            const auto settled = now >= 0 && now == top;
            top = now;
            return settled;
        }, 10000);

        return opened ? top : -1;
    }

    /** Opens the state menu of the set button at x and clicks the row; then
        waits until the menu has gone. */
    void pickFromStateMenu (OpenPlugin& target, int buttonX, int row, const juce::String& captureName)
    {
        const auto top = openStateMenu (target, buttonX);
        ASSERT_GE (top, 0) << "a right-click opened no state menu";

        writeCapture (target.face(), captureName);

        clickAt (pointer, target.screenPoint (buttonX - 40, rowCentre (top, row)), 1);
        pointer.moveTo (target.screenPoint (448, 58));
        EXPECT_TRUE (runMessagesUntil ([&] { return target.stateMenuTop (buttonX) < 0; }, 10000)) << "the state menu stayed open";
    }

    /** Two instances with their windows side by side; null when the display
        is too narrow or an instance did not open. */
    std::pair<std::unique_ptr<OpenPlugin>, std::unique_ptr<OpenPlugin>> openTwoSideBySide()
    {
        // The two windows side by side need a display at least 1900 pixels
        // wide (each ctest case gets one of 1920 x 1200).
        const auto display = juce::Desktop::getInstance().getDisplays().getTotalBounds (false);
        EXPECT_GE (display.getWidth(), 1900) << "the display is too narrow for two windows side by side";

        if (display.getWidth() < 1900)
            return {};

        auto first = openAt ({ 20, 20 });
        auto second = openAt ({ 980, 20 });
        return { std::move (first), std::move (second) };
    }

    PointerInput pointer;
    juce::VST3PluginFormat format;
    juce::PluginDescription description;
};
} // namespace

TEST_F (Vst3HostFlows, CopyStateOnOneInstancePastesIntoSetBOfAnother)
{
    auto [first, second] = openTwoSideBySide();
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);

    // Set A of the first instance: the next preset (a click on ">"), then one
    // value changed from the host, so that it differs from every other set.
    const auto startName = uiAttribute (pluginStateOf (*first->plugin).get(), "presetAPath");
    clickAt (pointer, first->screenPoint (nextPresetX, barY), 1);
    pointer.moveTo (first->screenPoint (448, 58));
    ASSERT_TRUE (runMessagesUntil ([&] { return uiAttribute (pluginStateOf (*first->plugin).get(), "presetAPath") != startName; }, 10000))
        << "a click on \">\" loaded no preset";

    auto* grit = first->plugin->getParameters()[13];
    ASSERT_EQ (grit->getName (100), "LOW Grit");
    const auto loadedSet = setText (pluginStateOf (*first->plugin).get(), "STATE_A");
    grit->setValueNotifyingHost (grit->getValue() < 0.5f ? 0.8f : 0.2f);
    ASSERT_TRUE (runMessagesUntil ([&] { return setText (pluginStateOf (*first->plugin).get(), "STATE_A") != loadedSet; }, 10000))
        << "the host's change never reached set A";

    const auto firstState = pluginStateOf (*first->plugin);
    const auto firstSetA = setValues (setText (firstState.get(), "STATE_A"));
    const auto firstName = uiAttribute (firstState.get(), "presetAPath");
    ASSERT_FALSE (firstSetA.empty());
    ASSERT_NE (firstSetA, setValues (setText (pluginStateOf (*second->plugin).get(), "STATE_B")))
        << "the sets were alike before the copy";

    const auto secondBefore = pluginStateOf (*second->plugin);
    const auto secondSetA = setText (secondBefore.get(), "STATE_A");

    pickFromStateMenu (*first, slotAX, copyStateRow, "first-state-menu");
    pickFromStateMenu (*second, slotBX, pasteStateRow, "second-state-menu");

    auto setBMatches = [&]
    {
        return setValues (setText (pluginStateOf (*second->plugin).get(), "STATE_B")) == firstSetA;
    };

    EXPECT_TRUE (runMessagesUntil (setBMatches, 10000)) << "set B of the second instance never took the first one's set A";
    writeCapture (first->face(), "first-after-copy");
    writeCapture (second->face(), "second-after-paste");

    const auto secondState = pluginStateOf (*second->plugin);
    ASSERT_NE (secondState, nullptr);
    const auto secondSetB = setValues (setText (secondState.get(), "STATE_B"));

    for (const auto& [id, value] : firstSetA)
    {
        const auto found = secondSetB.find (id);
        ASSERT_NE (found, secondSetB.end()) << id;
        EXPECT_DOUBLE_EQ (found->second, value) << id;
    }

    EXPECT_EQ (secondSetB.size(), firstSetA.size());
    EXPECT_EQ (uiAttribute (secondState.get(), "presetBPath"), firstName) << "the pasted set keeps its preset name";
    EXPECT_EQ (uiAttribute (secondState.get(), "dirtyB"), "1") << "and its changed marker";
    EXPECT_EQ (secondState->getStringAttribute ("isStateA"), "1") << "the paste leaves the second instance on set A";
    EXPECT_EQ (setText (secondState.get(), "STATE_A"), secondSetA) << "the paste leaves set A alone";

    std::cout << "  set B of the second instance took \"" << firstName << "\" with " << secondSetB.size()
              << " values from set A of the first" << std::endl;
}

TEST_F (Vst3HostFlows, AClickInOneWindowWhileAnothersMenuIsOpenReachesTheWindowClicked)
{
    // Two windows of one module in one host: while the first window's state
    // menu is open, a right-click on B of the second window must open B's
    // menu there, and not one under B of the first window.
    auto [first, second] = openTwoSideBySide();
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);

    ASSERT_GE (openStateMenu (*first, slotAX), 0) << "a right-click on A opened no state menu";

    const auto top = openStateMenu (*second, slotBX);
    writeCapture (first->face(), "first");
    writeCapture (second->face(), "second");
    ASSERT_GE (top, 0) << "the right-click on the second window's B opened no menu there";

    // The first window's menu closes (a click outside it), and no other opens
    // in its place under B.
    EXPECT_TRUE (runMessagesUntil ([&] { return first->stateMenuTop (slotAX) < 0 && first->stateMenuTop (slotBX) < 0; }, 10000))
        << "the first window still shows a state menu";

    // Close the second window's menu with a click on its empty top bar.
    clickAt (pointer, second->screenPoint (448, 58), 1);
    EXPECT_TRUE (runMessagesUntil ([&] { return second->stateMenuTop (slotBX) < 0; }, 10000)) << "the second menu stayed open";
}

TEST_F (Vst3HostFlows, PresetLoadWithBypassOnNeverSendsBypass)
{
    auto open = openAt ({ 20, 20 });
    ASSERT_NE (open, nullptr);
    auto& plugin = *open->plugin;

    auto* bypass = plugin.getParameters()[0];
    ASSERT_EQ (bypass->getName (100), "Bypass");
    ASSERT_NE (bypass, plugin.getBypassParameter()) << "the plug-in's own bypass, not the wrapper's";

    const juce::Rectangle<int> body (0, 64, 896, 464);
    const auto lit = meanBrightness (open->face(), body);

    bypass->setValueNotifyingHost (1.0f);
    ASSERT_TRUE (runMessagesUntil ([&] { return pluginStateOf (plugin)->getStringAttribute ("globalBypassOn") == "1"; }, 10000))
        << "the plug-in never saw bypass on";
    ASSERT_TRUE (runMessagesUntil ([&] { return meanBrightness (open->face(), body) < lit * 0.4; }, 10000))
        << "the face did not dim for bypass";
    writeCapture (open->face(), "bypassed");

    // Every value and gesture the host is told for bypass from here on.
    ParameterRecorder recorder (*bypass);
    ParameterRecorder anyOther (*plugin.getParameters()[9]); // LOW Frequency: shows that the load reached the host

    const auto startName = uiAttribute (pluginStateOf (plugin).get(), "presetAPath");
    clickAt (pointer, open->screenPoint (nextPresetX, barY), 1);
    pointer.moveTo (open->screenPoint (448, 58));

    ASSERT_TRUE (runMessagesUntil ([&] { return uiAttribute (pluginStateOf (plugin).get(), "presetAPath") != startName; }, 10000))
        << "a click on \">\" loaded no preset";
    EXPECT_TRUE (runMessagesUntil ([&] { return ! anyOther.recorded().isEmpty(); }, 10000))
        << "the load's values never reached the host";

    // Whatever the load sends comes in the message-loop turns after it: wait
    // until nothing more arrives for half a second.
    runMessagesUntil ([&]
    {
        const auto last = juce::jmax (recorder.lastEventMs.load(), anyOther.lastEventMs.load());
        return juce::Time::getMillisecondCounter() - last > 500;
    }, 10000);

    const auto name = uiAttribute (pluginStateOf (plugin).get(), "presetAPath");
    const auto sequence = recorder.recorded();
    std::cout << "  loaded \"" << name << "\" with bypass on; bypass told to the host: "
              << (sequence.isEmpty() ? juce::String ("nothing") : sequence.joinIntoString (", ")) << std::endl;
    std::cout << "  LOW Frequency told to the host: " << anyOther.recorded().joinIntoString (", ") << std::endl;

    EXPECT_TRUE (sequence.isEmpty()) << "the load sent bypass: " << sequence.joinIntoString (", ");
    EXPECT_FLOAT_EQ (bypass->getValue(), 1.0f);
    EXPECT_EQ (pluginStateOf (plugin)->getStringAttribute ("globalBypassOn"), "1");

    const auto after = open->face();
    writeCapture (after, "bypassed-after-load");
    EXPECT_LT (meanBrightness (after, body), lit * 0.4) << "the face is no longer dimmed after the load";
}
