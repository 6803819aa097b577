#include "ScreenGrab.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace morlith::vst3host
{
namespace
{
/** The display named by DISPLAY, opened for one grab. */
struct DisplayConnection
{
    DisplayConnection() : display (XOpenDisplay (nullptr)) {}
    ~DisplayConnection()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }

    Display* display;
};

/** How far a channel mask is shifted, and how many bits it holds. */
void maskShape (unsigned long mask, int& shift, int& bits)
{
    shift = 0;
    bits = 0;

    if (mask == 0)
        return;

    while ((mask & 1ul) == 0)
    {
        mask >>= 1;
        ++shift;
    }

    while ((mask & 1ul) != 0)
    {
        mask >>= 1;
        ++bits;
    }
}

/** A display without a window manager (the virtual test display) has no
    atoms for some of the window-manager properties the framework sets on a
    native window; Xlib's default handler would end the program for that. */
int ignoreXError (Display*, XErrorEvent*)
{
    return 0;
}

juce::uint8 channel (unsigned long pixel, int shift, int bits)
{
    if (bits == 0)
        return 0;

    const auto value = (pixel >> shift) & ((1ul << bits) - 1ul);
    return (juce::uint8) ((value * 255ul) / ((1ul << bits) - 1ul));
}
} // namespace

bool canGrabScreen()
{
    const DisplayConnection connection;

    if (connection.display == nullptr)
        return false;

    XSetErrorHandler (ignoreXError);
    return true;
}

juce::Image grabScreenArea (juce::Rectangle<int> area)
{
    const DisplayConnection connection;

    if (connection.display == nullptr || area.isEmpty())
        return {};

    auto* display = connection.display;
    const auto root = DefaultRootWindow (display);
    XWindowAttributes rootAttributes {};

    if (XGetWindowAttributes (display, root, &rootAttributes) == 0)
        return {};

    const auto visible = area.getIntersection ({ 0, 0, rootAttributes.width, rootAttributes.height });

    if (visible.isEmpty())
        return {};

    XSync (display, False);
    auto* ximage = XGetImage (display, root, visible.getX(), visible.getY(), (unsigned int) visible.getWidth(),
                              (unsigned int) visible.getHeight(), AllPlanes, ZPixmap);

    if (ximage == nullptr)
        return {};

    int redShift, redBits, greenShift, greenBits, blueShift, blueBits;
    maskShape (ximage->red_mask, redShift, redBits);
    maskShape (ximage->green_mask, greenShift, greenBits);
    maskShape (ximage->blue_mask, blueShift, blueBits);

    juce::Image picture (juce::Image::ARGB, area.getWidth(), area.getHeight(), true);

    for (int y = 0; y < visible.getHeight(); ++y)
    {
        for (int x = 0; x < visible.getWidth(); ++x)
        {
            const auto pixel = XGetPixel (ximage, x, y);
            picture.setPixelAt (visible.getX() - area.getX() + x, visible.getY() - area.getY() + y,
                                juce::Colour (channel (pixel, redShift, redBits), channel (pixel, greenShift, greenBits),
                                              channel (pixel, blueShift, blueBits), (juce::uint8) 255));
        }
    }

    XDestroyImage (ximage);
    return picture;
}
} // namespace morlith::vst3host
