#include "PresetStore.h"

#include "FactoryPresets.h"
#include "ParamTreeValidation.h"
#include "PlatformPaths.h"
#include "engine/ParameterIds.h"

#include <cstring>

namespace
{
const juce::Identifier paramType ("PARAM");
const juce::Identifier idProperty ("id");
const juce::Identifier valueProperty ("value");
const juce::Identifier isStateAProperty ("isStateA");

constexpr int outputBufferBytes = 32768;
constexpr int maxPresetNameLength = 64;

/** What a save writes first, beside the target: "." + the target's file name
    + "." + eight hex digits + this ending. */
constexpr const char* temporaryEnding = ".tmp";
constexpr int temporaryDigits = 8;

/** The longest file name, in bytes, that the usual file systems take (NTFS
    counts 255 UTF-16 units, which a name of 64 characters never reaches). */
constexpr int maxFileNameBytes = 255;

/** The longest sanitised name in UTF-8 bytes: its file ("<name>.tav") and
    that file's temporary file both fit in maxFileNameBytes. */
constexpr int maxPresetNameBytes = maxFileNameBytes - (1 + 4 + 1 + temporaryDigits + 4);

PresetResult failure (int code, const char* message) { return { code, message }; }

bool hasRoot (const juce::File& root) { return root.getFullPathName().isNotEmpty(); }

juce::File usableRoot (const juce::File& folder)
{
    const auto path = folder.getFullPathName();
    return path.isNotEmpty() && juce::File::isAbsolutePath (path) ? folder : juce::File();
}

/** Drops a final ".tav" in any letter case. */
juce::String withoutTavExtension (const juce::String& name)
{
    return name.endsWithIgnoreCase (".tav") ? name.dropLastCharacters (4) : name;
}

juce::String withoutLeadingSlashes (const juce::String& name)
{
    int start = 0;

    while (start < name.length() && name[start] == '/')
        ++start;

    return name.substring (start);
}

juce::String withoutTrailingDotsAndSpaces (juce::String text)
{
    while (text.endsWithChar ('.') || text.endsWithChar (' '))
        text = text.dropLastCharacters (1);

    return text.trim();
}

bool isDotName (const juce::String& text) { return text.isEmpty() || text == "." || text == ".."; }

bool isReservedDeviceName (const juce::String& text)
{
    const auto stem = text.upToFirstOccurrenceOf (".", false, false).toUpperCase();

    if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL")
        return true;

    return stem.length() == 4 && (stem.startsWith ("COM") || stem.startsWith ("LPT"))
           && stem[3] >= '1' && stem[3] <= '9';
}

/** The file at a relative path ("/" separators) below the folder, the path
    taken as it stands: the framework's getChildFile would read one that
    starts with "~" as the home folder on Linux and macOS, or as a path of its
    own. */
juce::File fileBelow (const juce::File& folder, const juce::String& relativePath)
{
    return juce::File (juce::File::addTrailingSeparator (folder.getFullPathName()) + relativePath);
}

/** The child at a relative path when it lies inside the folder, else the empty File. */
juce::File childInside (const juce::File& folder, const juce::String& relativePath)
{
    const auto file = fileBelow (folder, relativePath);
    return file.isAChildOf (folder) ? file : juce::File();
}

//==============================================================================
/** The file's text, refused when it is larger than the limit (checked again
    while reading, in case the file grows in between). */
bool readBoundedText (const juce::File& file, juce::String& text)
{
    if (file.getSize() > PresetStore::maxPresetFileBytes)
        return false;

    juce::FileInputStream in (file);

    if (in.failedToOpen())
        return false;

    juce::MemoryBlock bytes;
    in.readIntoMemoryBlock (bytes, (ssize_t) PresetStore::maxPresetFileBytes + 1);

    const auto size = bytes.getSize();

    if ((juce::int64) size > PresetStore::maxPresetFileBytes || in.getStatus().failed())
        return false;

    // The framework's conversion looks at the byte after a text that is only
    // a UTF-8 byte-order mark, so a zero follows the bytes it is given.
    bytes.append ("", 1);
    text = juce::String::createStringFromData (bytes.getData(), (int) size);
    return true;
}

/** Whether the text after a processing instruction goes on with markup or
    ends, once white space and comments are skipped the way the parser skips
    them between elements. Another instruction counts as markup: what follows
    it is looked at for that instruction. */
bool continuesWithMarkup (juce::CharPointer_UTF8 p)
{
    for (;;)
    {
        p.incrementToEndOfWhitespace();

        if (p.compareUpTo (juce::CharPointer_ASCII ("<!--"), 4) != 0)
            return p.isEmpty() || *p == '<';

        p += 4;
        const auto end = p.indexOf (juce::CharPointer_ASCII ("-->"));

        if (end < 0)
            return false;

        p += end + 3;
    }
}

/** Inside an element the parser loops for ever on a processing instruction
    that text follows: it skips the instruction while looking for the next
    element, then steps back to it to read the text. So every "<?" in the
    text, wherever it stands (in a damaged file the parser's idea of where an
    element's content lies can differ from the markup's), must end in "?>"
    followed by markup, or be left open (the parser then stops). The store's
    own files hold only the leading XML declaration. Each "?>" is looked at
    once, for the first "<?" it ends. */
bool instructionsAreFollowedByMarkup (const juce::String& text)
{
    auto p = text.getCharPointer();
    const char* checkedEnd = nullptr;

    for (;;)
    {
        const auto opening = p.indexOf (juce::CharPointer_ASCII ("<?"));

        if (opening < 0)
            return true;

        p += opening + 1;
        const auto body = p + 1;

        if (checkedEnd != nullptr && body.getAddress() <= checkedEnd)
            continue; // ends at the "?>" already looked at

        const auto length = body.indexOf (juce::CharPointer_ASCII ("?>"));

        if (length < 0)
            return true; // no "?>" after this one, so none after any later one

        const auto end = body + length;
        checkedEnd = end.getAddress();

        if (! continuesWithMarkup (end + 2))
            return false;
    }
}

/** Whether the text ends inside a hexadecimal character reference ("&#x"
    and at most eight digits): the parser then steps past its end. */
bool endsInsideHexReference (const juce::String& text)
{
    const auto start = text.getCharPointer();
    auto p = start.findTerminatingNull();
    int digits = 0;

    while (p.getAddress() > start.getAddress() && digits <= 8
           && juce::CharacterFunctions::getHexDigitValue (*(p - 1)) >= 0)
    {
        --p;
        ++digits;
    }

    if (digits > 8 || p.getAddress() - start.getAddress() < 3)
        return false;

    return (*(p - 1) == 'x' || *(p - 1) == 'X') && *(p - 2) == '#' && *(p - 3) == '&';
}

/** A cheap look at the markup before the framework's parser sees it. The parser
    expands entities declared in a document type definition (without limit, and
    reading external files), and it recurses once per element level, so a
    preset with a DOCTYPE, an entity or CDATA section, or more element openings
    than the parser's recursion may take is refused here, as is text on which
    the parser would loop for ever or read past its end (see above). So is
    "&<": the parser keeps a reference it does not know as its name,
    everything up to the next ";", and parses a name that starts with "<" as
    markup of its own, which none of these checks would see (no well-formed
    document holds it). Comments and processing instructions are skipped;
    '>' inside quoted attribute values is not taken for a tag end.

    Two rules hold whatever the markup says. The text must be UTF-8 in its
    shortest form (a file's text is so when it was valid UTF-8 or came from
    another encoding): the framework keeps overlong sequences as they are and
    reads "\xc0\x80" as the end of the text where these checks, and the
    parser in places, go on past it. And the element openings are counted
    whatever the quotes and tags around them say: in a damaged file the
    parser's idea of where a quoted value starts and ends can differ from any
    walk of the markup, so only the count bounds its depth. */
bool isPlainShallowMarkup (const juce::String& text)
{
    if (! isShortestFormUtf8 (text) || ! instructionsAreFollowedByMarkup (text) || endsInsideHexReference (text)
        || text.contains ("&<")
        || ! hasAtMostElementOpenings (text, PresetStore::maxPresetElementOpenings))
        return false;

    auto p = text.getCharPointer();

    auto skipPast = [&p] (const char* terminator)
    {
        const auto length = (int) std::strlen (terminator);

        while (! p.isEmpty())
        {
            if (p.compareUpTo (juce::CharPointer_ASCII (terminator), length) == 0)
            {
                p += length;
                return true;
            }

            ++p;
        }

        return false;
    };

    while (! p.isEmpty())
    {
        if (*p != '<')
        {
            ++p;
            continue;
        }

        const auto next = *(p + 1);

        if (next == '!')
        {
            if (p.compareUpTo (juce::CharPointer_ASCII ("<!--"), 4) != 0)
                return false; // DOCTYPE, ENTITY, CDATA

            p += 4;

            if (! skipPast ("-->"))
                return false;

            continue;
        }

        if (next == '?')
        {
            if (! skipPast ("?>"))
                return false;

            continue;
        }

        if (next == '/')
        {
            if (! skipPast (">"))
                return false;

            continue;
        }

        // An opening tag: find its end, stepping over quoted attribute values.
        ++p;
        juce::juce_wchar quote = 0;

        while (! p.isEmpty())
        {
            const auto c = *p;

            if (quote != 0)
            {
                if (c == quote)
                    quote = 0;
            }
            else if (c == '"' || c == '\'')
            {
                quote = c;
            }
            else if (c == '>')
            {
                break;
            }

            ++p;
        }

        if (p.isEmpty())
            return false;

        ++p;
    }

    return true;
}
} // namespace

//==============================================================================
juce::String sanitisePresetName (const juce::String& typedName)
{
    auto name = typedName.trim();

    if (name.endsWithIgnoreCase (".tav"))
        name = name.dropLastCharacters (4).trim();

    if (name.isEmpty())
        return {};

    juce::String replaced;

    for (auto c : name)
    {
        const bool forbidden = c < 32 || juce::String ("\"*/:<>?\\|").containsChar (c);
        replaced << juce::String::charToString (forbidden ? (juce::juce_wchar) ' ' : c);
    }

    juce::String collapsed;
    bool inWhiteSpace = false;

    for (auto c : replaced)
    {
        if (juce::CharacterFunctions::isWhitespace (c))
        {
            if (! inWhiteSpace)
                collapsed << ' ';

            inWhiteSpace = true;
        }
        else
        {
            collapsed << juce::String::charToString (c);
            inWhiteSpace = false;
        }
    }

    name = withoutTrailingDotsAndSpaces (collapsed.trim());

    if (isDotName (name))
        return {};

    if (name.length() > maxPresetNameLength)
        name = name.substring (0, maxPresetNameLength).trim();

    // File systems count bytes: whole characters go until the file's name and
    // its temporary file's name fit.
    while (name.getNumBytesAsUTF8() > (size_t) maxPresetNameBytes)
        name = name.dropLastCharacters (1);

    name = withoutTrailingDotsAndSpaces (name);

    if (isDotName (name) || isReservedDeviceName (name))
        return {};

    return name;
}

//==============================================================================
PresetStore::PresetStore (juce::AudioProcessorValueTreeState& parameterState, const juce::String& productFolderName)
    : parameters (parameterState),
      rootFolder (usableRoot (PlatformPaths::presetRootFolder (productFolderName)))
{
    createFoldersAndInstallFactoryPresets();
}

PresetStore::PresetStore (juce::AudioProcessorValueTreeState& parameterState, const juce::File& presetRootFolder)
    : parameters (parameterState),
      rootFolder (usableRoot (presetRootFolder))
{
    createFoldersAndInstallFactoryPresets();
}

PresetStore::~PresetStore() = default;

void PresetStore::createFoldersAndInstallFactoryPresets()
{
    if (! hasRoot (rootFolder))
    {
        shippedPresetsUpdateFailed.store (true);
        return;
    }

    // Results are ignored: the factory pass and every save check again.
    rootFolder.createDirectory();
    rootFolder.getChildFile ("Factory").createDirectory();
    rootFolder.getChildFile ("User").createDirectory();

    ensureFactoryPresets (*this);
    installShippedPresets (rootFolder, shippedPresetList());
}

//==============================================================================
juce::File PresetStore::resolve (const juce::String& nameToResolve) const
{
    auto name = nameToResolve.trim().replaceCharacter ('\\', '/');

    if (name.isEmpty() || ! hasRoot (rootFolder))
        return {};

    name = withoutLeadingSlashes (withoutTavExtension (name).trim());

    if (name.isEmpty() || name.contains ("..") || name.containsChar (':'))
        return {};

    if (! name.containsChar ('/'))
    {
        const auto user = fileBelow (rootFolder.getChildFile ("User"), name + ".tav");

        if (user.isAChildOf (rootFolder) && user.existsAsFile())
            return user;
    }

    return childInside (rootFolder, name + ".tav");
}

juce::File PresetStore::resolveStrict (const juce::String& nameToResolve) const
{
    auto name = nameToResolve.trim();

    if (name.isEmpty() || ! hasRoot (rootFolder))
        return {};

    name = withoutLeadingSlashes (withoutTavExtension (name).replaceCharacter ('\\', '/'));

    if (name.contains ("..") || name.containsChar (':'))
        return {};

    if (! name.startsWith ("Factory/") && ! name.startsWith ("User/"))
        return {};

    return childInside (rootFolder, name + ".tav");
}

juce::File PresetStore::userPresetFile (const juce::String& typedName) const
{
    const auto name = sanitisePresetName (typedName);

    if (name.isEmpty() || ! hasRoot (rootFolder))
        return {};

    return fileBelow (rootFolder.getChildFile ("User"), name + ".tav");
}

juce::File PresetStore::temporaryFileFor (const juce::File& target)
{
    const auto folder = target.getParentDirectory();
    juce::Random random;

    for (;;)
    {
        const auto digits = juce::String::toHexString (random.nextInt()).paddedLeft ('0', temporaryDigits);
        const auto file = fileBelow (folder, "." + target.getFileName() + "." + digits + temporaryEnding);

        if (! file.exists())
            return file;
    }
}

bool PresetStore::isTemporaryFile (const juce::File& file)
{
    const auto name = file.getFileName();

    if (! name.startsWithChar ('.') || ! name.endsWith (temporaryEnding))
        return false;

    const auto stem = name.dropLastCharacters ((int) std::strlen (temporaryEnding));
    const auto digits = stem.getLastCharacters (temporaryDigits);

    return stem.length() > temporaryDigits + 2 && stem[stem.length() - temporaryDigits - 1] == '.'
           && digits.containsOnly ("0123456789abcdef");
}

bool PresetStore::isLeftBehindBySave (const juce::File& file) const
{
    if (isTemporaryFile (file))
        return true;

    // Earlier saves and factory updates used the framework's own temporary
    // names: the target's name, "_temp" and up to eight hex digits, with the
    // ".tav" ending kept (and a leading "." for the factory update). A user
    // can save such a name in "User", but nobody saves into "Factory".
    if (! hasRoot (rootFolder) || ! file.isAChildOf (rootFolder.getChildFile ("Factory")))
        return false;

    const auto stem = file.getFileNameWithoutExtension();
    const auto at = stem.lastIndexOf ("_temp");
    const auto digits = stem.substring (at + 5);

    return at > 0 && file.getFileExtension() == ".tav" && digits.length() >= 1 && digits.length() <= temporaryDigits
           && digits.containsOnly ("0123456789abcdefABCDEF");
}

//==============================================================================
bool PresetStore::load (const juce::File& file, bool keepLiveBypass)
{
    if (file.getFullPathName().isEmpty() || ! file.existsAsFile())
        return false;

    juce::String text;

    if (! readBoundedText (file, text) || ! isPlainShallowMarkup (text))
        return false;

    const auto document = juce::XmlDocument::parse (text);

    if (document == nullptr || ! validateParamStateXml (*document, parameters, { "morlithPreset" }))
        return false;

    auto tree = juce::ValueTree::fromXml (*document);

    if (! tree.isValid())
        return false;

    if (tree.getType() != parameters.state.getType())
    {
        juce::ValueTree params (parameters.state.getType());
        params.copyPropertiesAndChildrenFrom (tree, nullptr);
        tree = params;
    }

    tree.removeProperty (isStateAProperty, nullptr);

    juce::Array<juce::ValueTree> found;
    collectParamElements (tree, found);
    tree.removeAllChildren (nullptr);

    for (const auto& param : found)
        tree.appendChild (param.createCopy(), nullptr);

    if (! normaliseParamTree (tree, parameters, {}))
        return false;

    if (keepLiveBypass)
        for (auto i = tree.getNumChildren(); --i >= 0;)
            if (tree.getChild (i).getProperty (idProperty).toString().trim() == ParamIDs::bypassOn)
                tree.removeChild (i, nullptr);

    if (applyParamValues (tree))
        return true;

    parameters.replaceState (tree);
    return true;
}

void PresetStore::collectParamElements (const juce::ValueTree& tree, juce::Array<juce::ValueTree>& list)
{
    if (tree.hasType (paramType))
        list.add (tree);

    for (const auto& child : tree)
        collectParamElements (child, list);
}

bool PresetStore::applyParamValues (const juce::ValueTree& tree)
{
    juce::Array<juce::ValueTree> params;
    collectParamElements (tree, params);
    bool applied = false;

    for (const auto& param : params)
    {
        const auto id = param.getProperty (idProperty).toString().trim();

        if (id.isEmpty())
            continue;

        auto* parameter = parameters.getParameter (id);

        if (parameter == nullptr)
            continue;

        const auto valueText = param.getProperty (valueProperty).toString().trim();

        if (valueText.isEmpty())
            continue;

        const auto value = parameter->getNormalisableRange().snapToLegalValue ((float) valueText.getDoubleValue());
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        applied = true;
    }

    return applied;
}

//==============================================================================
PresetResult PresetStore::checkSaveTarget (const juce::File& target) const
{
    if (target.getFullPathName().isEmpty())
        return failure (2, "Failed to create preset parent directory.");

    const auto parent = target.getParentDirectory();

    if (! parent.isDirectory() && (parent.createDirectory().failed() || ! parent.isDirectory()))
        return failure (2, "Failed to create preset parent directory.");

    const bool writable = target.existsAsFile() ? target.hasWriteAccess() : parent.hasWriteAccess();

    if (! writable)
        return failure (3, "Write access denied for preset target.");

    return {};
}

PresetResult PresetStore::save (const juce::File& target)
{
    const auto check = checkSaveTarget (target);

    if (! check.wasOk())
        return check;

    auto state = parameters.copyState();
    state.removeProperty (isStateAProperty, nullptr);
    const auto xml = state.createXml();

    if (xml == nullptr)
        return failure (7, "Could not serialise preset state.");

    // The temporary file is removed on every path when this object goes away.
    juce::TemporaryFile temporary (target, temporaryFileFor (target));

    {
        juce::FileOutputStream out (temporary.getFile(), outputBufferBytes);

        if (out.failedToOpen())
            return failure (4, "Failed to open temporary preset file.");

        xml->writeTo (out, {});
        out.flush();

        if (out.getStatus().failed())
            return failure (5, "Failed while writing temporary preset file.");
    }

    if (! temporary.overwriteTargetFileWithTemporary())
        return failure (6, "Failed to replace preset target with temporary file.");

    if (target.existsAsFile() && target.getSize() > 0)
        return {};

    return failure (6, "Preset file missing after commit.");
}

PresetResult PresetStore::saveUserPreset (const juce::String& typedName, juce::String& savedName, juce::File& savedFile)
{
    savedName = {};
    savedFile = juce::File();

    const auto name = sanitisePresetName (typedName);

    if (name.isEmpty())
        return failure (1, "Preset name cannot be empty.");

    const auto presetName = "User/" + name;
    const auto file = resolveStrict (presetName);

    if (file == juce::File())
        return failure (1, "Invalid user preset path.");

    const auto result = save (file);

    if (! result.wasOk())
        return result;

    if (! file.existsAsFile() || file.getSize() <= 0)
        return failure (6, "We couldn't save your preset. Please try again.");

    savedName = presetName;
    savedFile = file;
    return {};
}

bool PresetStore::deleteUserPreset (const juce::String& name)
{
    if (! name.startsWith ("User/"))
        return false;

    const auto file = resolveStrict (name);

    if (file == juce::File() || ! file.isAChildOf (rootFolder.getChildFile ("User")) || ! file.existsAsFile())
        return false;

    // The list follows links, so a preset may be listed through a link in
    // "User" that leads elsewhere, and paths compare as text. Only a regular
    // file that really lies in "User", with every link resolved, is deleted;
    // the resolved path is what goes, so no link is followed again.
    const auto userFolder = PlatformPaths::resolvedPath (rootFolder.getChildFile ("User"));
    const auto real = PlatformPaths::resolvedPath (file);

    if (userFolder == juce::File() || real == juce::File() || ! real.isAChildOf (userFolder)
        || ! PlatformPaths::isRegularFile (file))
        return false;

    return real.deleteFile();
}
