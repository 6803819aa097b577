#include "PointerInput.h"

#include <windows.h>

namespace morlith::vst3host
{
namespace
{
void send (INPUT input) { SendInput (1, &input, sizeof (INPUT)); }
} // namespace

PointerInput::PointerInput()
{
    // SendInput needs nothing opened; any non-null marker says it is there.
    display = GetDesktopWindow();
}

PointerInput::~PointerInput() = default;

void PointerInput::moveTo (juce::Point<int> screenPosition)
{
    if (display == nullptr)
        return;

    // Absolute moves are in 1/65536ths of the primary screen; the cursor is
    // put on the exact pixel afterwards, which rounding may have missed.
    const auto width = juce::jmax (1, GetSystemMetrics (SM_CXSCREEN));
    const auto height = juce::jmax (1, GetSystemMetrics (SM_CYSCREEN));
    INPUT input {};
    input.type = INPUT_MOUSE;
    input.mi.dx = (LONG) (((LONGLONG) screenPosition.x * 65536 + width - 1) / width);
    input.mi.dy = (LONG) (((LONGLONG) screenPosition.y * 65536 + height - 1) / height);
    input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    send (input);

    POINT now {};

    if (GetCursorPos (&now) && (now.x != screenPosition.x || now.y != screenPosition.y))
        SetCursorPos (screenPosition.x, screenPosition.y);
}

void PointerInput::press (unsigned int buttonNumber) { button (buttonNumber, true); }

void PointerInput::release (unsigned int buttonNumber) { button (buttonNumber, false); }

void PointerInput::button (unsigned int buttonNumber, bool down)
{
    if (display == nullptr)
        return;

    INPUT input {};
    input.type = INPUT_MOUSE;

    if (buttonNumber == 3)
        input.mi.dwFlags = down ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_RIGHTUP;
    else
        input.mi.dwFlags = down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP;

    send (input);
}

void PointerInput::digitKey (int digit)
{
    if (display == nullptr)
        return;

    INPUT input {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = (WORD) ('0' + digit);
    input.ki.wScan = (WORD) MapVirtualKeyW (input.ki.wVk, MAPVK_VK_TO_VSC);
    send (input);
    input.ki.dwFlags = KEYEVENTF_KEYUP;
    send (input);
}
} // namespace morlith::vst3host
