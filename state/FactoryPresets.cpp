#include "FactoryPresets.h"

#include "EmbeddedResources.h"
#include "PresetStore.h"

#include <cstring>

// Holds the outcome of the latest installShippedPresets run to end, not a running total: a clean
// run sets it back to false.
std::atomic<bool> shippedPresetsUpdateFailed { false };
// 0 until a call to ensureFactoryPresets claims the work, then 1; nothing in this code sets it
// back.
std::atomic<int> factoryPresetsEnsured { 0 };

namespace
{
constexpr int installBufferBytes = 32768;
constexpr int ensureBufferBytes = 8192;

/** A marker larger than this is not read (it would not be ours); its stale
    entries are then left alone and the marker is rewritten. */
constexpr juce::int64 maxMarkerBytes = 1024 * 1024;

/** Writes through a temporary file beside the target, named as the store's
    saves name theirs, and moves it over the target. The temporary file is
    removed on every path. */
bool writeThroughTemporary (const juce::File& target, const void* bytes, size_t size, int bufferBytes)
{
    juce::TemporaryFile temporary (target, PresetStore::temporaryFileFor (target));

    {
        juce::FileOutputStream out (temporary.getFile(), (size_t) bufferBytes);

        if (out.failedToOpen())
            return false;

        out.write (bytes, size);
        out.flush();

        if (out.getStatus().failed())
            return false;
    }

    return temporary.overwriteTargetFileWithTemporary();
}

/** The embedded bytes of a shipped preset: looked up by its source file name
    first, then through the table of source file names. */
const char* findEmbeddedPreset (const juce::String& sourceFileName, int& size)
{
    // This matches only when the given name is itself an identifier, such as "Default_tav".
    // "Default.tav" fails here, is found at index 2 of the file names and is then fetched as
    // "Default_tav".
    if (const auto* data = EmbeddedResources::getNamedResource (sourceFileName.toRawUTF8(), size); data != nullptr && size >= 1)
        return data;

    const auto index = EmbeddedResources::indexOfOriginalFilename (sourceFileName);

    if (index < 0)
    {
        size = 0;
        return nullptr;
    }

    const auto* data = EmbeddedResources::getNamedResource (EmbeddedResources::namedResourceList[index], size);
    return size >= 1 ? data : nullptr;
}

juce::StringArray readMarkerLines (const juce::File& marker)
{
    // A missing marker and an oversized one both give an empty list, which means there is nothing
    // to clean up.
    if (! marker.existsAsFile() || marker.getSize() > maxMarkerBytes)
        return {};

    return juce::StringArray::fromLines (marker.loadFileAsString());
}

bool ensureFolder (const juce::File& folder)
{
    return folder.isDirectory() || (folder.createDirectory().wasOk() && folder.isDirectory());
}

/** Sets the process-wide flag from the tallies when the run ends, however it ends. */
struct FlagFromTallies
{
    // A reference, so the destructor sees the final counts. The object must be declared after the
    // tallies it watches, so that it is destroyed before them.
    const ShippedInstallTallies& tallies;

    ~FlagFromTallies()
    {
        shippedPresetsUpdateFailed.store (tallies.missing > 0 || tallies.failed > 0
                                          || tallies.deleteFailed > 0 || ! tallies.markerWritten);
    }
};
} // namespace

//==============================================================================
juce::String normaliseShippedPath (const juce::String& text)
{
    // Turns both list entries and marker lines into one spelling so they can be compared as text:
    // "\Factory\\Default.tav" becomes "/Factory//Default.tav" and ends as "Factory/Default.tav".
    auto path = text.trim().replaceCharacter ('\\', '/');

    int start = 0;

    while (start < path.length() && path[start] == '/')
        ++start;

    path = path.substring (start);

    // One pass can leave a pair behind, as "///" becomes "//", so it repeats until none is left.
    // Each pass shortens the text, so the loop ends.
    while (path.contains ("//"))
        path = path.replace ("//", "/");

    return path;
}

// Expects a normalised path, since the "User/" test looks only at the very start. A folder part is
// required: "Factory/Default.tav" passes and "Default.tav" does not. Two dots are refused
// anywhere, even inside a name.
bool isAcceptableShippedPath (const juce::String& path)
{
    return path.isNotEmpty() && path.containsChar ('/') && ! path.endsWithChar ('/')
           && ! path.contains ("..") && ! path.containsChar (':') && ! path.startsWith ("User/");
}

bool fileHasBytes (const juce::File& file, const void* bytes, size_t size)
{
    // The size comparison settles most differences without opening the file. Empty content never
    // counts as a match.
    if (file.getFullPathName().isEmpty() || ! file.existsAsFile() || bytes == nullptr || size == 0
        || file.getSize() != (juce::int64) size)
        return false;

    juce::FileInputStream in (file);

    if (in.failedToOpen())
        return false;

    juce::MemoryBlock content;

    // Asks for one byte more than expected, so a file that grew after the size check returns a
    // different count and is rejected.
    if ((size_t) in.readIntoMemoryBlock (content, (ssize_t) size + 1) != size || in.getStatus().failed())
        return false;

    return std::memcmp (content.getData(), bytes, size) == 0;
}

bool writeFileViaTemporary (const juce::File& file, const void* bytes, size_t size)
{
    if (bytes == nullptr || size == 0 || file.getFullPathName().isEmpty())
        return false;

    const auto parent = file.getParentDirectory();

    if (! ensureFolder (parent) || ! parent.hasWriteAccess())
        return false;

    return writeThroughTemporary (file, bytes, size, installBufferBytes) && file.existsAsFile()
           && file.getSize() == (juce::int64) size;
}

//==============================================================================
std::vector<ShippedPreset> shippedPresetList()
{
    std::vector<ShippedPreset> list;
    list.reserve ((size_t) EmbeddedResources::numPresetResources);

    // Relies on the presets being the first entries of the resource tables. "Default.tav" yields
    // the pair "Default.tav" and "Factory/Default.tav".
    for (int i = 0; i < EmbeddedResources::numPresetResources; ++i)
    {
        const juce::String fileName (EmbeddedResources::originalFilenames[i]);
        list.push_back ({ fileName, "Factory/" + fileName });
    }

    return list;
}

bool ensureFactoryPresets (const PresetStore& store)
{
    const auto factory = store.rootFolder.getChildFile ("Factory");
    auto defaultExists = [&factory] { return factory.getChildFile ("Default.tav").existsAsFile(); };

    if (store.rootFolder.getFullPathName().isEmpty())
        return false;

    int expected = 0;

    if (! factoryPresetsEnsured.compare_exchange_strong (expected, 1))
        return defaultExists();

    if (! ensureFolder (factory))
        return false;

    for (int i = 0; i < EmbeddedResources::numResources; ++i)
    {
        const juce::String identifier (EmbeddedResources::namedResourceList[i]);
        const juce::String fileName (EmbeddedResources::originalFilenames[i]);
        const auto lastComponent = fileName.fromLastOccurrenceOf ("/", false, false);

        if (identifier.isEmpty() || fileName.isEmpty() || ! lastComponent.endsWithIgnoreCase (".tav"))
            continue;

        int size = 0;
        const auto* data = EmbeddedResources::getNamedResource (identifier.toRawUTF8(), size);

        if (data == nullptr || size <= 0)
            continue;

        const auto target = factory.getChildFile (lastComponent);
        const bool exists = target.existsAsFile();

        // Only what is missing, and a Default that differs: a file that already
        // holds the right bytes is never rewritten.
        const bool needed = ! exists || (lastComponent == "Default.tav" && ! fileHasBytes (target, data, (size_t) size));

        if (! needed)
            continue;

        const bool writable = exists ? target.hasWriteAccess() : factory.hasWriteAccess();

        if (writable)
            writeThroughTemporary (target, data, (size_t) size, ensureBufferBytes);
    }

    return defaultExists();
}

ShippedInstallTallies installShippedPresets (const juce::File& root, const std::vector<ShippedPreset>& shipped)
{
    ShippedInstallTallies tallies;
    const FlagFromTallies flag { tallies };

    if (root.getFullPathName().isEmpty() || ! ensureFolder (root) || ! root.hasWriteAccess())
    {
        tallies.failed = 1;
        return tallies;
    }

    const auto marker = root.getChildFile (shippedPresetMarkerName);
    // Read before anything is written, because the marker is replaced at the end and its old lines
    // are the only record of earlier files.
    const auto previous = readMarkerLines (marker);
    juce::StringArray installed;

    for (const auto& entry : shipped)
    {
        const auto path = normaliseShippedPath (entry.relativePath);

        if (! isAcceptableShippedPath (path))
        {
            ++tallies.failed;
            continue;
        }

        // Recorded before the lookup and the write. That is harmless for failed entries, since the
        // list is used only when nothing was missing or failed.
        installed.addIfNotAlreadyThere (path);

        int size = 0;
        const auto* data = findEmbeddedPreset (entry.sourceFileName, size);

        if (data == nullptr)
        {
            ++tallies.missing;
            continue;
        }

        const auto target = root.getChildFile (path);

        // A second guard after the text checks, this time on the path as the File class resolved
        // it.
        if (! target.isAChildOf (root))
        {
            ++tallies.failed;
            continue;
        }

        // An up-to-date preset counts as success and keeps its file untouched.
        if (fileHasBytes (target, data, (size_t) size))
            continue;

        const auto parent = target.getParentDirectory();

        if (! ensureFolder (parent) || ! parent.hasWriteAccess()
            || ! writeFileViaTemporary (target, data, (size_t) size)
            || ! fileHasBytes (target, data, (size_t) size))
            ++tallies.failed;
    }

    // After an incomplete install the old files stay, and so does the old marker, so the next run
    // can still find them.
    if (tallies.missing > 0 || tallies.failed > 0)
        return tallies;

    // Stale factory files of an earlier installation. Only entries in "Factory"
    // are ever removed, so a damaged or hostile marker cannot reach user
    // presets or anything else in the root.
    for (const auto& line : previous)
    {
        // Normalised like the shipped paths, as the lookup in installed compares text. If the old
        // marker lists "Factory/Old.tav" and the new list does not, that file is deleted.
        const auto path = normaliseShippedPath (line);

        if (! isAcceptableShippedPath (path) || ! path.startsWith ("Factory/") || installed.contains (path))
            continue;

        const auto stale = root.getChildFile (path);

        // A file that another installation removed first counts as removed.
        if (stale.isAChildOf (root) && stale.existsAsFile() && ! stale.deleteFile() && stale.existsAsFile())
            ++tallies.deleteFailed;
    }

    // Writing the marker now would drop the undeleted files from the record, and no later run
    // would try them again.
    if (tallies.deleteFailed > 0)
        return tallies;

    // Sorting makes the marker's bytes independent of the order of the shipped list, which the
    // comparison below depends on.
    installed.sortNatural();
    auto text = installed.joinIntoString ("\n");

    if (! installed.isEmpty())
        text << "\n";

    const auto bytes = text.toUTF8();
    // sizeInBytes counts the terminating zero, which does not belong in the file: "Factory/A.tav"
    // plus a newline reports 15 and 14 are written. The pointer refers to text's own storage, so
    // text must stay unchanged until the write is done.
    const auto size = bytes.sizeInBytes() - 1;

    // An identical marker is left alone, so that an up-to-date folder sees no write at all.
    tallies.markerWritten = fileHasBytes (marker, bytes.getAddress(), size)
                            || writeFileViaTemporary (marker, bytes.getAddress(), size);

    if (! tallies.markerWritten)
        ++tallies.failed;

    return tallies;
}
