/*
 * Checks an address and passes it to the launcher in force: the replacement when one is set, else
 * the platform's own launch. The check sits in openPage, so a direct call of launchInSystemBrowser
 * skips it. The replacement lives in one static that ScopedLauncher swaps on construction and puts
 * back on destruction, so nested ones have to end in reverse order.
 */
#include "WebLauncher.h"

#if JUCE_LINUX
 #include <fcntl.h>
 #include <spawn.h>
 #include <sys/wait.h>
 #include <unistd.h>
#endif

namespace tavrin::web
{
namespace
{
Launcher& currentLauncher()
{
    static Launcher launcher;
    return launcher;
}

bool isSecureWebAddress (const juce::String& address)
{
    // The scheme alone is 8 characters, so the length test asks for at least one more after it.
    // The match is case-sensitive.
    return address.startsWith ("https://") && address.length() > 8
           && ! address.containsAnyOf (juce::String ("\r\n\t ") + juce::String::charToString ('\0'));
}
} // namespace

bool launchInSystemBrowser (const juce::String& address)
{
#if JUCE_LINUX
    // The shell gets the address as its first positional argument.
    const char* const script = "xdg-open \"$1\" </dev/null >/dev/null 2>&1 &";
    const auto utf8 = address.toStdString();
    // The word after the script becomes $0, so "sh" has to stand there for the address to land in
    // $1.
    char* const argv[] = { const_cast<char*> ("/bin/sh"), const_cast<char*> ("-c"), const_cast<char*> (script),
                           const_cast<char*> ("sh"), const_cast<char*> (utf8.c_str()), nullptr };

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen (&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen (&actions, 2, "/dev/null", O_WRONLY, 0);
    // The host's own descriptors (audio devices, sockets, project files) stay
    // with the host.
    posix_spawn_file_actions_addclosefrom_np (&actions, 3);

    posix_spawnattr_t attributes;
    posix_spawnattr_init (&attributes);
    sigset_t noSignals, defaultSignals;
    // Without these attributes the child would inherit the calling thread's blocked signals and
    // the host's ignored ones.
    sigemptyset (&noSignals);
    sigfillset (&defaultSignals);
    posix_spawnattr_setsigmask (&attributes, &noSignals);
    posix_spawnattr_setsigdefault (&attributes, &defaultSignals);
    posix_spawnattr_setflags (&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID);

    pid_t pid = 0;
    const auto spawned = posix_spawn (&pid, "/bin/sh", &actions, &attributes, argv, environ);
    posix_spawnattr_destroy (&attributes);
    posix_spawn_file_actions_destroy (&actions);

    if (spawned != 0)
        return false;

    int status = 0;

    // A signal can interrupt the wait with EINTR, which says nothing about the child, so the wait
    // is taken up again.
    while (waitpid (pid, &status, 0) < 0)
        if (errno != EINTR)
            return false;

    // This is the shell's own status, so true does not mean that the page opened.
    return WIFEXITED (status) && WEXITSTATUS (status) == 0;
#else
    return juce::URL (address).launchInDefaultBrowser();
#endif
}

bool openPage (const juce::String& address)
{
    if (! isSecureWebAddress (address))
        return false;

    if (auto& launcher = currentLauncher())
        return launcher (address);

    return launchInSystemBrowser (address);
}

ScopedLauncher::ScopedLauncher (Launcher replacement) : previous (std::move (currentLauncher()))
{
    currentLauncher() = std::move (replacement);
}

ScopedLauncher::~ScopedLauncher()
{
    currentLauncher() = std::move (previous);
}
} // namespace tavrin::web
