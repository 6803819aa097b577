#include "GuiTestSupport.h"

namespace juce
{
// The framework's one dispatch step (its Linux and Windows message loops);
// runDispatchLoopUntil is built on it and exists only with modal loops on.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace guitest
{
juce::File outputFolder()
{
    static const juce::File folder = []
    {
        auto dir = juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                       .getParentDirectory()
                       .getChildFile ("gui-output");
        dir.createDirectory();
        return dir;
    }();
    return folder;
}

juce::File writePng (const juce::Image& image, const juce::String& name)
{
    // The fallback name serves calls made outside a running test, where current_test_info()
    // returns null.
    juce::String testName = "test";
    if (const auto* info = testing::UnitTest::GetInstance()->current_test_info())
        testName = juce::String (info->test_suite_name()) + "." + info->name();

    // Parameterised tests have '/' in their names, which createLegalFileName would drop: suite
    // "A/B", test "C/0" and name "x" give "A_B.C_0-x.png". The extension is added last so that
    // shortening a long name cannot cut it off.
    const auto fileName = juce::File::createLegalFileName ((testName + "-" + name).replaceCharacter ('/', '_')) + ".png";
    auto file = outputFolder().getChildFile (fileName);
    // FileOutputStream appends to an existing file, so a PNG from an earlier run has to go first.
    file.deleteFile();

    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    if (! out.openedOk() || ! png.writeImageToStream (image, out))
        ADD_FAILURE() << "cannot write " << file.getFullPathName();
    return file;
}

juce::Image snapshot (juce::Component& component, const juce::String& name, float scale)
{
    auto image = component.createComponentSnapshot (component.getLocalBounds(), true, scale)
                     .convertedToFormat (juce::Image::ARGB);
    writePng (image, name);
    return image;
}

juce::Colour pixelAt (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y);
}

bool runMessageLoopUntil (const std::function<bool()>& done, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
    while (! done())
    {
        // The deadline is checked between messages, so one slow message can overrun it. The
        // condition gets a last look here, in case it came true after the loop's own test.
        if (juce::Time::getMillisecondCounterHiRes() >= end)
            return done();
        // With true the call returns at once on an empty queue; the short sleep keeps the wait
        // from spinning.
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    }
    return true;
}

void dispatchPendingMessages()
{
    // Bounded: a component that keeps posting to itself must not hang a test.
    for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {
    }
}

juce::MouseEvent mouseEventFor (juce::Component& component, juce::Point<float> position,
                                juce::ModifierKeys modifiers, int numberOfClicks,
                                juce::Point<float> mouseDownPosition)
{
    const auto now = juce::Time::getCurrentTime();
    // A negative x stands for "no press point given", so a real one needs an x of 0 or more.
    if (mouseDownPosition.x < 0.0f)
        mouseDownPosition = position;
    // The last argument marks the event as a drag once it is more than 2 pixels from the press
    // point.
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, modifiers,
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                             &component, &component, now, mouseDownPosition, now, numberOfClicks,
                             mouseDownPosition.getDistanceFrom (position) > 2.0f);
}

// The component is held by reference and used again in the destructor, so it must outlive this
// object.
DesktopWindow::DesktopWindow (juce::Component& c, juce::Point<int> screenTopLeft, bool takeFocus)
    : content (c), eventTime (juce::Time::currentTimeMillis())
{
    content.setTopLeftPosition (screenTopLeft);
    content.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    content.setVisible (true);
    EXPECT_TRUE (runMessageLoopUntil ([this] { return content.getPeer() != nullptr && content.isShowing(); }))
        << "the component did not appear on the display";
    if (takeFocus)
    {
        EXPECT_TRUE (grabFocus());
    }
    // Let the window system settle the first expose and configure events.
    dispatchPendingMessages();
}

DesktopWindow::~DesktopWindow()
{
    // The current modifiers are global to the process; a button left down here would leak into the
    // next test.
    juce::ModifierKeys::currentModifiers = {};
    if (content.isOnDesktop())
        content.removeFromDesktop();
    dispatchPendingMessages();
}

juce::ComponentPeer& DesktopWindow::peer() const
{
    auto* p = content.getPeer();
    jassert (p != nullptr);
    return *p;
}

juce::Point<float> DesktopWindow::toPeer (juce::Point<float> position) const
{
    return content.getPeer()->getComponent().getLocalPoint (&content, position);
}

void DesktopWindow::send (juce::Point<float> position, juce::ModifierKeys modifiers)
{
    juce::ModifierKeys::currentModifiers = modifiers;
    peer().handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, toPeer (position), modifiers,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             eventTime);
}

void DesktopWindow::mouseMove (juce::Point<float> position, juce::ModifierKeys modifiers)
{
    eventTime += 10;
    // A button flag would turn the move into a drag.
    send (position, modifiers.withoutMouseButtons());
}

void DesktopWindow::mouseDown (juce::Point<float> position, juce::ModifierKeys modifiers)
{
    eventTime += 10;
    // Shift alone becomes Shift plus left button, while a right button passed in stays as it is.
    if (! modifiers.isAnyMouseButtonDown())
        modifiers = modifiers.withFlags (juce::ModifierKeys::leftButtonModifier);
    send (position, modifiers);
}

void DesktopWindow::mouseDrag (juce::Point<float> position, juce::ModifierKeys modifiers)
{
    eventTime += 10;
    if (! modifiers.isAnyMouseButtonDown())
        modifiers = modifiers.withFlags (juce::ModifierKeys::leftButtonModifier);
    send (position, modifiers);
}

void DesktopWindow::mouseUp (juce::Point<float> position, juce::ModifierKeys modifiers)
{
    eventTime += 10;
    // The release is an event whose buttons are gone but whose keyboard modifiers remain.
    send (position, modifiers.withoutMouseButtons());
}

void DesktopWindow::click (juce::Point<float> position, juce::ModifierKeys modifiers, juce::ModifierKeys::Flags button)
{
    // Far from the previous click: never a double-click.
    eventTime += 2000;
    mouseMove (position, modifiers);
    mouseDown (position, modifiers.withoutMouseButtons().withFlags (button));
    mouseUp (position, modifiers);
    dispatchPendingMessages();
}

void DesktopWindow::doubleClick (juce::Point<float> position, juce::ModifierKeys modifiers)
{
    // The gap keeps the first press from pairing with an earlier click; the two presses below are
    // then 20 ms apart at one point.
    eventTime += 2000;
    mouseMove (position, modifiers);
    for (int i = 0; i < 2; ++i)
    {
        mouseDown (position, modifiers.withoutMouseButtons().withFlags (juce::ModifierKeys::leftButtonModifier));
        mouseUp (position, modifiers);
    }
    dispatchPendingMessages();
}

void DesktopWindow::wheel (juce::Point<float> position, float deltaY, juce::ModifierKeys modifiers, bool reversed)
{
    eventTime += 10;
    // handleMouseWheel takes no modifiers, so they travel through the global state.
    juce::ModifierKeys::currentModifiers = modifiers;
    juce::MouseWheelDetails details {};
    details.deltaX = 0.0f;
    details.deltaY = deltaY;
    details.isReversed = reversed;
    details.isSmooth = false;
    details.isInertial = false;
    peer().handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, toPeer (position), eventTime, details);
}

bool DesktopWindow::key (const juce::KeyPress& keyPress)
{
    juce::ModifierKeys::currentModifiers = keyPress.getModifiers();
    const auto used = peer().handleKeyPress (keyPress);
    // Cleared so that a Shift or Ctrl from this key does not colour later events.
    juce::ModifierKeys::currentModifiers = {};
    return used;
}

bool DesktopWindow::grabFocus (int timeoutMs)
{
    content.toFront (true);
    peer().grabFocus();
    // The window system grants focus asynchronously, so the loop must turn until the peer reports
    // it.
    return runMessageLoopUntil ([this] { return content.getPeer() != nullptr && content.getPeer()->isFocused(); },
                                timeoutMs);
}
} // namespace guitest
