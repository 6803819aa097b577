// The web-page launcher: only https addresses, a replaceable launcher, and on
// Linux an `xdg-open` that gets the address as an argument and leaves no
// child of the host unreaped. A stand-in `xdg-open` records what it was
// given; no browser is started.

#include "editor/WebLauncher.h"

#include <gtest/gtest.h>

#if JUCE_LINUX
 #include <unistd.h>
#endif

TEST (WebLauncher, OnlySecureWebAddressesReachTheLauncher)
{
    // Declared before the recorder, whose lambda holds a reference to it, so the list is destroyed
    // after the recorder.
    juce::StringArray handed;
    tavrin::web::ScopedLauncher recorder ([&handed] (const juce::String& a)
    {
        // Reporting success here means a false result from openPage() cannot come from the
        // launcher.
        handed.add (a);
        return true;
    });

    struct Case
    {
        const char* address;
        bool opens;
    };

    // The refused ones cover other schemes, https with nothing after it, white space inside the
    // address, empty text, and text that a command would read as an option.
    const Case cases[] = {
        { "https://www.tavrin.audio/manuals", true },
        { "https://example.org/a?b=c", true },
        { "http://www.tavrin.audio/", false },
        { "file:///etc/passwd", false },
        { "javascript:alert(1)", false },
        { "https://", false },
        { "https://a b", false },
        { "https://a\nb", false },
        { "", false },
        { "--help", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.address);
        // Emptied for each case, so the count below belongs to this address alone.
        handed.clear();
        EXPECT_EQ (tavrin::web::openPage (c.address), c.opens);
        // A refused address must not reach the launcher at all; a false result would not prove
        // that.
        EXPECT_EQ (handed.size(), c.opens ? 1 : 0);
    }
}

TEST (WebLauncher, TheTwoPagesAreFixedSecureAddresses)
{
    const juce::String manual (tavrin::web::manualPageAddress), site (tavrin::web::websitePageAddress);
    EXPECT_TRUE (manual.startsWith ("https://"));
    EXPECT_TRUE (manual.endsWith ("/manuals"));
    EXPECT_TRUE (site.startsWith ("https://"));
    // Without its trailing slash the site address is a prefix of the manual address whether or not
    // it was written with one.
    EXPECT_TRUE (manual.startsWith (site.trimCharactersAtEnd ("/")));
}

#if JUCE_LINUX
namespace
{
/** Children of this process that have exited but were never waited for. */
int zombieChildren()
{
    int count = 0;
    const auto self = juce::String ((int) getpid());

    for (const auto& entry : juce::RangedDirectoryIterator (juce::File ("/proc"), false, "*",
                                                            juce::File::findDirectories))
    {
        // Folders without a readable stat file give an empty string, which fails the size check
        // below.
        const auto stat = entry.getFile().getChildFile ("stat").loadFileAsString();
        // A process name may itself hold spaces or brackets, so the fields are counted from the
        // last bracket: "42 (a) b) Z 7" leaves "Z 7", the state and then the parent's id.
        const auto afterName = stat.fromLastOccurrenceOf (")", false, false).trim();
        const auto fields = juce::StringArray::fromTokens (afterName, " ", "");

        if (fields.size() > 1 && fields[0] == "Z" && fields[1] == self)
            ++count;
    }

    return count;
}
} // namespace

TEST (WebLauncher, XdgOpenGetsTheAddressAsOneArgumentAndIsReaped)
{
    const auto folder = juce::File::createTempFile ("launcher");
    ASSERT_TRUE (folder.createDirectory());
    const auto record = folder.getChildFile ("handed.txt");
    const auto fake = folder.getChildFile ("xdg-open");
    // The script writes the argument count and the first argument to a .part file and then renames
    // it, so the polling loop below cannot read a half-written record.
    ASSERT_TRUE (fake.replaceWithText ("#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > \"" + record.getFullPathName()
                                       + ".part\" && mv \"" + record.getFullPathName() + ".part\" \""
                                       + record.getFullPathName() + "\"\n",
                                       false, false, "\n"));
    ASSERT_TRUE (fake.setExecutePermission (true));

    const auto oldPath = juce::SystemStats::getEnvironmentVariable ("PATH", {});
    setenv ("PATH", (folder.getFullPathName() + ":" + oldPath).toRawUTF8(), 1);

    // Shell characters in the address stay characters.
    const juce::String address ("https://example.org/$(touch x);`id`&a=\"b\"");
    const auto zombiesBefore = zombieChildren();
    EXPECT_TRUE (tavrin::web::launchInSystemBrowser (address));
    // Restored before the assertions that can leave the test early, so later tests see the old
    // PATH.
    setenv ("PATH", oldPath.toRawUTF8(), 1);

    const auto deadline = juce::Time::getMillisecondCounter() + 10000;
    while (! record.existsAsFile() && juce::Time::getMillisecondCounter() < deadline)
        juce::Thread::sleep (5);

    ASSERT_TRUE (record.existsAsFile());
    EXPECT_EQ (record.loadFileAsString(), "1|" + address);
    // A shell that expanded $(touch x) would leave this file behind, here or in the working
    // directory.
    EXPECT_FALSE (folder.getChildFile ("x").exists());
    EXPECT_FALSE (juce::File::getCurrentWorkingDirectory().getChildFile ("x").exists());
    // Compared with the earlier count, because other tests in the process may have left children
    // of their own.
    EXPECT_LE (zombieChildren(), zombiesBefore);

    folder.deleteRecursively();
}
#endif
