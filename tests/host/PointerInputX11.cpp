#include "PointerInput.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace morlith::vst3host
{
namespace
{
Display* asDisplay (void* display)
{
    return static_cast<Display*> (display);
}
} // namespace

PointerInput::PointerInput()
{
    auto* opened = XOpenDisplay (nullptr);

    if (opened == nullptr)
        return;

    int eventBase = 0, errorBase = 0, major = 0, minor = 0;

    if (XTestQueryExtension (opened, &eventBase, &errorBase, &major, &minor) == False)
    {
        XCloseDisplay (opened);
        return;
    }

    display = opened;
}

PointerInput::~PointerInput()
{
    if (display != nullptr)
        XCloseDisplay (asDisplay (display));
}

void PointerInput::moveTo (juce::Point<int> screenPosition)
{
    if (display == nullptr)
        return;

    XTestFakeMotionEvent (asDisplay (display), DefaultScreen (asDisplay (display)), screenPosition.x, screenPosition.y,
                          CurrentTime);
    // Xlib buffers requests on the client side; XSync sends them and waits until the server has
    // processed them. False keeps events already queued on this connection.
    XSync (asDisplay (display), False);
}

void PointerInput::press (unsigned int buttonNumber)
{
    button (buttonNumber, true);
}

void PointerInput::release (unsigned int buttonNumber)
{
    button (buttonNumber, false);
}

void PointerInput::button (unsigned int buttonNumber, bool down)
{
    if (display == nullptr)
        return;

    XTestFakeButtonEvent (asDisplay (display), buttonNumber, down ? True : False, CurrentTime);
    XSync (asDisplay (display), False);
}

void PointerInput::digitKey (int digit)
{
    if (display == nullptr)
        return;

    const auto key = XKeysymToKeycode (asDisplay (display), (KeySym) (XK_0 + digit));
    XTestFakeKeyEvent (asDisplay (display), key, True, CurrentTime);
    XTestFakeKeyEvent (asDisplay (display), key, False, CurrentTime);
    XSync (asDisplay (display), False);
}
} // namespace morlith::vst3host
