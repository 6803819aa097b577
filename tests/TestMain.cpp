#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#if JUCE_LINUX
 #include <X11/Xlib.h>

namespace
{
/** The framework asks the X server for some window-manager atoms without
    creating them and then uses them, which a bare display without a window
    manager (xvfb in CI) refuses with a fatal BadAtom. Creates them before the
    framework opens the display, and keeps this connection open for the
    tests' life: a server whose last client leaves forgets its atoms. */
Display* createWindowManagerAtoms()
{
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return nullptr;
    static const char* const names[] = {
        "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "WM_CHANGE_STATE", "WM_STATE",
        "_NET_WM_PING", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_COMBO",
        "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN", "_NET_WM_STATE_FULLSCREEN", "_NET_WM_STATE_ABOVE",
        "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_MAXIMIZED_HORZ", "_NET_WM_STATE_MAXIMIZED_VERT",
        "_NET_FRAME_EXTENTS", "_NET_WORKAREA", "_MOTIF_WM_HINTS", "_KDE_NET_WM_WINDOW_TYPE_OVERRIDE",
    };
    for (const auto* name : names)
        XInternAtom (display, name, False);
    XSync (display, False);
    return display;
}
} // namespace
#endif

int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
#if JUCE_LINUX
    auto* atomsConnection = createWindowManagerAtoms();
#endif
    const auto result = []
    {
        const juce::ScopedJuceInitialiser_GUI juce;
        return RUN_ALL_TESTS();
    }();
#if JUCE_LINUX
    if (atomsConnection != nullptr)
        XCloseDisplay (atomsConnection);
#endif
    return result;
}
