#include "ScreenGrab.h"

#include <windows.h>

namespace morlith::vst3host
{
namespace
{
BOOL CALLBACK redrawNow (HWND window, LPARAM)
{
    RedrawWindow (window, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    return TRUE;
}
} // namespace

bool canGrabScreen()
{
    return true;
}

juce::Image grabScreenArea (juce::Rectangle<int> area)
{
    if (area.isEmpty())
        return {};

    const auto width = area.getWidth();
    const auto height = area.getHeight();

    // The framework paints what changed on the display's vertical blank, which
    // a display without a graphics adapter (Wine on a virtual X server) never
    // signals; this thread's windows are painted now instead, so that the
    // screen shows their current state.
    EnumThreadWindows (GetCurrentThreadId(), redrawNow, 0);

    HDC screen = GetDC (nullptr);
    HDC memory = CreateCompatibleDC (screen);

    BITMAPINFO info {};
    info.bmiHeader.biSize = sizeof (BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height; // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;

    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection (memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    juce::Image image;

    if (bitmap != nullptr && bits != nullptr)
    {
        auto previous = SelectObject (memory, bitmap);

        if (BitBlt (memory, 0, 0, width, height, screen, area.getX(), area.getY(), SRCCOPY))
        {
            image = juce::Image (juce::Image::ARGB, width, height, false);
            const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
            const auto* source = static_cast<const juce::uint32*> (bits);

            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    pixels.setPixelColour (x, y, juce::Colour (source[y * width + x] | 0xff000000u));
        }

        SelectObject (memory, previous);
    }

    if (bitmap != nullptr)
        DeleteObject (bitmap);

    DeleteDC (memory);
    ReleaseDC (nullptr, screen);
    return image;
}
} // namespace morlith::vst3host
