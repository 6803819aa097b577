#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** Opens the product's web pages in the user's browser.

    The two addresses are fixed here. Every page goes through one launcher,
    which tests replace with a recorder so that no test starts a browser. */
namespace tavrin::web
{
inline constexpr const char* manualPageAddress = "https://www.tavrin.audio/manuals";
inline constexpr const char* websitePageAddress = "https://www.tavrin.audio/";

/** Hands an address to the browser; true when it was handed over. */
using Launcher = std::function<bool (const juce::String& address)>;

/** Opens an https address through the current launcher; anything that is not
    an https address is refused (false). Message thread. */
bool openPage (const juce::String& address);

/** The platform's own way. On Linux a short-lived shell starts `xdg-open`
    in the background and exits at once; it is waited for here, so no child
    of the host is left unreaped, and `xdg-open` (which may wait for the
    browser) belongs to the system from then on. The address reaches it as an
    argument, never as part of a command line. Elsewhere the framework's
    browser launch. */
bool launchInSystemBrowser (const juce::String& address);

/** Replaces the launcher for as long as it lives. Message thread. */
class ScopedLauncher
{
public:
    explicit ScopedLauncher (Launcher replacement);
    ~ScopedLauncher();

private:
    Launcher previous;

    JUCE_DECLARE_NON_COPYABLE (ScopedLauncher)
};
} // namespace tavrin::web
