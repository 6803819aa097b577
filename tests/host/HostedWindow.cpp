/*
 * Puts a plug-in's editor into a desktop window and examines what reaches the screen there.
 * Captures read the screen area the editor occupies, not the component's own rendering.
 * captureSettled builds on captureWhen, which polls through runMessagesUntil; the message loop has
 * to run between reads so that the editor can paint.
 */
#include "HostedWindow.h"

#include "ScreenGrab.h"

#include <gtest/gtest.h>

#include <map>

namespace morlith::vst3host
{
namespace
{
juce::File outputFolder()
{
   #ifdef MORLITH_HOST_OUTPUT_DIR
    return juce::File (MORLITH_HOST_OUTPUT_DIR);
   #else
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile ("host-output");
   #endif
}
} // namespace

HostedWindow::HostedWindow (juce::AudioPluginInstance& plugin, juce::Point<int> topLeft)
    : editor (plugin.createEditorIfNeeded())
{
    if (editor == nullptr)
        return;

    window = std::make_unique<juce::DocumentWindow> ("Morlith", juce::Colours::black, 0);
    window->setUsingNativeTitleBar (true);
    // The window only refers to the editor, which the editor member keeps owning; true makes the
    // window fit the editor's size.
    window->setContentNonOwned (editor.get(), true);
    window->setTopLeftPosition (topLeft);
    window->setVisible (true);
    window->toFront (true);
}

HostedWindow::~HostedWindow()
{
    // The editor is detached first and the window deleted before it, so the window is never left
    // with a deleted content component.
    if (window != nullptr)
        window->clearContentComponent();

    window.reset();
    editor.reset();
}

juce::Rectangle<int> HostedWindow::getScreenBounds() const
{
    return editor != nullptr ? editor->getScreenBounds() : juce::Rectangle<int>();
}

juce::Image HostedWindow::capture() const
{
    // Without an editor the area is empty, which yields an invalid image.
    return grabScreenArea (getScreenBounds());
}

juce::Image HostedWindow::captureWhen (const std::function<bool (const juce::Image&)>& accept, int timeoutMs) const
{
    juce::Image picture;
    runMessagesUntil ([&]
    {
        // Assigned outside the lambda, so the last read survives a timeout. accept is never called
        // with an invalid picture.
        picture = capture();
        return picture.isValid() && accept (picture);
    }, timeoutMs);
    return picture;
}

juce::Image HostedWindow::captureSettled (int timeoutMs) const
{
    juce::Image previous;
    return captureWhen ([&previous] (const juce::Image& picture)
    {
        // The first read cannot settle, because previous is still invalid and samePixels rejects
        // that; at least two reads are needed.
        const auto settled = looksDrawn (picture) && samePixels (picture, previous);
        previous = picture.createCopy();
        return settled;
    }, timeoutMs);
}

bool runMessagesUntil (const std::function<bool()>& done, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMs;

    while (! done())
    {
        // The condition is evaluated again at the deadline. With a timeout of 0, a failing
        // condition is therefore called twice and no messages run.
        if (juce::Time::getMillisecondCounterHiRes() >= end)
            return done();

        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    }

    return true;
}

bool looksDrawn (const juce::Image& picture)
{
    if (! picture.isValid())
        return false;

    std::map<juce::uint32, int> counts;

    for (int y = 0; y < picture.getHeight(); ++y)
        for (int x = 0; x < picture.getWidth(); ++x)
            ++counts[picture.getPixelAt (x, y).getARGB()];

    int mostCommon = 0;

    for (const auto& entry : counts)
        mostCommon = juce::jmax (mostCommon, entry.second);

    // A 200 x 100 picture has 20000 pixels, so its most common colour must cover fewer than 18000.
    return counts.size() >= 16 && mostCommon < picture.getWidth() * picture.getHeight() * 9 / 10;
}

bool samePixels (const juce::Image& a, const juce::Image& b)
{
    if (! a.isValid() || ! b.isValid() || a.getBounds() != b.getBounds())
        return false;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;

    return true;
}

int largestDifference (const juce::Image& a, const juce::Image& b)
{
    // Channels differ by at most 255, so 256 exceeds every real difference. Invalid pictures give
    // it too.
    if (! a.isValid() || ! b.isValid() || a.getBounds() != b.getBounds())
        return 256;

    int largest = 0;

    for (int y = 0; y < a.getHeight(); ++y)
    {
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            largest = juce::jmax (largest, std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                  std::abs (p.getBlue() - q.getBlue()));
        }
    }

    return largest;
}

int brightness (juce::Colour colour)
{
    return (colour.getRed() + colour.getGreen() + colour.getBlue()) / 3;
}

juce::File writeCapture (const juce::Image& picture, const juce::String& name)
{
    juce::String test = "Vst3Host";

    // There is no current test outside a running one, and the file name then starts with
    // "Vst3Host".
    if (const auto* info = ::testing::UnitTest::GetInstance()->current_test_info())
        test = juce::String (info->test_suite_name()) + "." + info->name();

    const auto folder = outputFolder();
    folder.createDirectory();
    const auto file = folder.getChildFile (test + "-" + name + ".png");
    // FileOutputStream appends to an existing file, so an old capture has to go first.
    file.deleteFile();

    juce::FileOutputStream out (file);
    EXPECT_TRUE (out.openedOk() && picture.isValid() && juce::PNGImageFormat().writeImageToStream (picture, out))
        << file.getFullPathName();
    return file;
}
} // namespace morlith::vst3host
