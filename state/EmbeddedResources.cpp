/*
 * Looks up compiled-in byte blocks by identifier or by source file name. Three tables run in
 * parallel: the identifiers, the source file names and the pointer-and-size blocks inside blockAt,
 * so one index names the same resource in each. A text search in one of the two name tables yields
 * that index, and getNamedResource then uses it to fetch the block. The tables have to be edited
 * together and kept in the same order, because nothing here compares them with each other at run
 * time. The only conversion between the two kinds of name is identifierForFileName, which works on
 * text and consults no table.
 */
#include "EmbeddedResources.h"

#include "BinaryData.h"

#include <cstring>

namespace EmbeddedResources
{
namespace
{
// A view of one generated block. It owns nothing: the pointer refers to data built into the
// module, so callers must not free it.
struct Block
{
    // The length travels with the pointer because a PNG or a font can contain zero bytes, so its
    // end cannot be found by scanning for a terminator.
    const char* data;
    int size;
};

/** Index for index with namedResourceList. Naming each block by its generated
    symbol makes the build fail when an identifier and the generated data
    disagree; built on first use, so it is ready during static initialisation too. */
const Block& blockAt (int index) noexcept
{
    // A function-local static is initialised once even when several threads arrive together. The
    // array bound rejects surplus entries at compile time, but a short list would still compile
    // and leave the last blocks as null with size 0, so a new resource needs a row here, a row in
    // both name tables and a new numResources.
    static const Block blocks[numResources] {
        { BinaryData::_808_Transition_tav, BinaryData::_808_Transition_tavSize },
        { BinaryData::Acoustic_Guitar_Less_Transienty_tav, BinaryData::Acoustic_Guitar_Less_Transienty_tavSize },
        { BinaryData::Default_tav, BinaryData::Default_tavSize },
        { BinaryData::Drum_Overheads_Analog_Detail_tav, BinaryData::Drum_Overheads_Analog_Detail_tavSize },
        { BinaryData::Drum_Rooms_Big_Low_End_tav, BinaryData::Drum_Rooms_Big_Low_End_tavSize },
        { BinaryData::Kick_Drum_Huge_tav, BinaryData::Kick_Drum_Huge_tavSize },
        { BinaryData::Kick_Drum_Metal_Tone_tav, BinaryData::Kick_Drum_Metal_Tone_tavSize },
        { BinaryData::Live_Bass_Crunchy_tav, BinaryData::Live_Bass_Crunchy_tavSize },
        { BinaryData::Live_Bass_In_Yo_Face_tav, BinaryData::Live_Bass_In_Yo_Face_tavSize },
        { BinaryData::Live_Bass_Massive_Lows_tav, BinaryData::Live_Bass_Massive_Lows_tavSize },
        { BinaryData::Live_Bass_Push_N_Roll_tav, BinaryData::Live_Bass_Push_N_Roll_tavSize },
        { BinaryData::Loop_Beat_Excitement_1_tav, BinaryData::Loop_Beat_Excitement_1_tavSize },
        { BinaryData::Loop_Beat_Excitement_2_tav, BinaryData::Loop_Beat_Excitement_2_tavSize },
        { BinaryData::Mastering_Crispy_High_End_tav, BinaryData::Mastering_Crispy_High_End_tavSize },
        { BinaryData::Mastering_Magic_Settings_tav, BinaryData::Mastering_Magic_Settings_tavSize },
        { BinaryData::Mastering_Rounded_Low_End_tav, BinaryData::Mastering_Rounded_Low_End_tavSize },
        { BinaryData::Mix_Ear_Wax_Removal_tav, BinaryData::Mix_Ear_Wax_Removal_tavSize },
        { BinaryData::Mix_Happy_Days_tav, BinaryData::Mix_Happy_Days_tavSize },
        { BinaryData::Piano_Pushing_Pianos_tav, BinaryData::Piano_Pushing_Pianos_tavSize },
        { BinaryData::Snare_Big_Thump_tav, BinaryData::Snare_Big_Thump_tavSize },
        { BinaryData::Snare_Saturated_Crack_tav, BinaryData::Snare_Saturated_Crack_tavSize },
        { BinaryData::Synth_Bass_Crunchy_Mids_tav, BinaryData::Synth_Bass_Crunchy_Mids_tavSize },
        { BinaryData::Synth_Bass_Massive_Low_End_tav, BinaryData::Synth_Bass_Massive_Low_End_tavSize },
        { BinaryData::Toms_Deeper_Tone_tav, BinaryData::Toms_Deeper_Tone_tavSize },
        { BinaryData::Vox_DAT_Voice_tav, BinaryData::Vox_DAT_Voice_tavSize },
        { BinaryData::Vox_Pop_Push_tav, BinaryData::Vox_Pop_Push_tavSize },
        { BinaryData::Vox_Warmer_N_Brighter_tav, BinaryData::Vox_Warmer_N_Brighter_tavSize },
        { BinaryData::ML_BG_png, BinaryData::ML_BG_pngSize },
        { BinaryData::ML_KNOB_BLUE_BIG_png, BinaryData::ML_KNOB_BLUE_BIG_pngSize },
        { BinaryData::ML_KNOB_BLUE_SMALL_png, BinaryData::ML_KNOB_BLUE_SMALL_pngSize },
        { BinaryData::ML_KNOB_PURPLE_BIG_png, BinaryData::ML_KNOB_PURPLE_BIG_pngSize },
        { BinaryData::ML_KNOB_PURPLE_SMALL_png, BinaryData::ML_KNOB_PURPLE_SMALL_pngSize },
        { BinaryData::ML_KNOB_WHITE_SMALL_png, BinaryData::ML_KNOB_WHITE_SMALL_pngSize },
        { BinaryData::ML_SLIDER_BLUE_png, BinaryData::ML_SLIDER_BLUE_pngSize },
        { BinaryData::ML_SLIDER_PURPLE_png, BinaryData::ML_SLIDER_PURPLE_pngSize },
        { BinaryData::morlith_Grid_png, BinaryData::morlith_Grid_pngSize },
        { BinaryData::JostBlack_ttf, BinaryData::JostBlack_ttfSize },
        { BinaryData::MontserratBold_ttf, BinaryData::MontserratBold_ttfSize },
        { BinaryData::MontserratLight_ttf, BinaryData::MontserratLight_ttfSize },
        { BinaryData::MontserratMedium_ttf, BinaryData::MontserratMedium_ttfSize },
        { BinaryData::morl_KNOB_BLACK_png, BinaryData::morl_KNOB_BLACK_pngSize },
        { BinaryData::morl_KNOB_WHITE_png, BinaryData::morl_KNOB_WHITE_pngSize },
    };

    // The index is not range checked; the caller must pass 0 to numResources - 1, as the loop in
    // getNamedResource does.
    return blocks[index];
}
} // namespace

// Position carries meaning: Default_tav is at index 2 here, in originalFilenames and in blockAt.
// The presets fill indices 0 to 26 and ML_BG_png follows at 27, which lets code that wants only
// presets stop at numPresetResources.
const char* const namedResourceList[numResources] {
    "_808_Transition_tav",
    "Acoustic_Guitar_Less_Transienty_tav",
    "Default_tav",
    "Drum_Overheads_Analog_Detail_tav",
    "Drum_Rooms_Big_Low_End_tav",
    "Kick_Drum_Huge_tav",
    "Kick_Drum_Metal_Tone_tav",
    "Live_Bass_Crunchy_tav",
    "Live_Bass_In_Yo_Face_tav",
    "Live_Bass_Massive_Lows_tav",
    "Live_Bass_Push_N_Roll_tav",
    "Loop_Beat_Excitement_1_tav",
    "Loop_Beat_Excitement_2_tav",
    "Mastering_Crispy_High_End_tav",
    "Mastering_Magic_Settings_tav",
    "Mastering_Rounded_Low_End_tav",
    "Mix_Ear_Wax_Removal_tav",
    "Mix_Happy_Days_tav",
    "Piano_Pushing_Pianos_tav",
    "Snare_Big_Thump_tav",
    "Snare_Saturated_Crack_tav",
    "Synth_Bass_Crunchy_Mids_tav",
    "Synth_Bass_Massive_Low_End_tav",
    "Toms_Deeper_Tone_tav",
    "Vox_DAT_Voice_tav",
    "Vox_Pop_Push_tav",
    "Vox_Warmer_N_Brighter_tav",
    "ML_BG_png",
    "ML_KNOB_BLUE_BIG_png",
    "ML_KNOB_BLUE_SMALL_png",
    "ML_KNOB_PURPLE_BIG_png",
    "ML_KNOB_PURPLE_SMALL_png",
    "ML_KNOB_WHITE_SMALL_png",
    "ML_SLIDER_BLUE_png",
    "ML_SLIDER_PURPLE_png",
    "morlith_Grid_png",
    "JostBlack_ttf",
    "MontserratBold_ttf",
    "MontserratLight_ttf",
    "MontserratMedium_ttf",
    "morl_KNOB_BLACK_png",
    "morl_KNOB_WHITE_png",
};

// These names keep the spaces and punctuation that an identifier cannot hold. A row out of step
// with namedResourceList would make a search by file name deliver the bytes of a different
// resource.
const char* const originalFilenames[numResources] {
    "808 Transition.tav",
    "Acoustic Guitar Less Transient-y.tav",
    "Default.tav",
    "Drum Overheads Analog Detail.tav",
    "Drum Rooms Big Low End.tav",
    "Kick Drum Huge.tav",
    "Kick Drum Metal Tone.tav",
    "Live Bass Crunchy.tav",
    "Live Bass In Yo Face.tav",
    "Live Bass Massive Lows.tav",
    "Live Bass Push N Roll.tav",
    "Loop Beat Excitement 1.tav",
    "Loop Beat Excitement 2.tav",
    "Mastering Crispy High End.tav",
    "Mastering Magic Settings.tav",
    "Mastering Rounded Low End.tav",
    "Mix Ear Wax Removal.tav",
    "Mix Happy Days.tav",
    "Piano Pushing Pianos.tav",
    "Snare Big Thump.tav",
    "Snare Saturated Crack.tav",
    "Synth Bass Crunchy Mids.tav",
    "Synth Bass Massive Low End.tav",
    "Toms Deeper Tone.tav",
    "Vox DAT Voice.tav",
    "Vox Pop Push.tav",
    "Vox Warmer N Brighter.tav",
    "ML_BG.png",
    "ML_KNOB_BLUE_BIG.png",
    "ML_KNOB_BLUE_SMALL.png",
    "ML_KNOB_PURPLE_BIG.png",
    "ML_KNOB_PURPLE_SMALL.png",
    "ML_KNOB_WHITE_SMALL.png",
    "ML_SLIDER_BLUE.png",
    "ML_SLIDER_PURPLE.png",
    "morlith Grid.png",
    "JostBlack.ttf",
    "MontserratBold.ttf",
    "MontserratLight.ttf",
    "MontserratMedium.ttf",
    "morl_KNOB_BLACK.png",
    "morl_KNOB_WHITE.png",
};

const char* getNamedResource (const char* identifierUTF8, int& dataSizeInBytes) noexcept
{
    // Cleared before the first test, so that every path returning null also reports size 0 and the
    // caller never keeps a stale length.
    dataSizeInBytes = 0;

    // The null test has to come first, since the second half reads the first character.
    if (identifierUTF8 == nullptr || *identifierUTF8 == 0)
        return nullptr;

    // A linear scan is enough for a table this small and needs no index structure to be built or
    // allocated.
    for (int i = 0; i < numResources; ++i)
    {
        if (std::strcmp (namedResourceList[i], identifierUTF8) == 0)
        {
            // The size is set only after a full match, together with the pointer, so the two
            // always describe the same block.
            const auto& block = blockAt (i);
            dataSizeInBytes = block.size;
            return block.data;
        }
    }

    return nullptr;
}

int indexOfOriginalFilename (const juce::String& fileName) noexcept
{
    // The result is an index rather than a pointer so that the caller can go on to
    // namedResourceList with it: "Default.tav" gives 2, and entry 2 there is "Default_tav".
    for (int i = 0; i < numResources; ++i)
        if (fileName == originalFilenames[i])
            return i;

    return -1;
}

// Worked examples: "808 Transition.tav" first becomes "808_Transition_tav" and then gains a
// leading "_"; "Acoustic Guitar Less Transient-y.tav" loses its hyphen and ends in
// "Transienty_tav". Different file names can give the same identifier, for example "A B" and
// "A.B".
juce::String identifierForFileName (const juce::String& fileName)
{
    juce::String result;

    for (auto c : fileName)
    {
        // The ranges are spelled out instead of using a character class function, so accented
        // letters and other non-ASCII characters are dropped whatever the locale.
        if (c == ' ' || c == '.')
            result << '_';
        else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')
            result << juce::String::charToString (c);
    }

    // Tested on the result and not on the input, because dropped characters can bring a digit to
    // the front: "-9.png" becomes "9_png" and then "_9_png". An empty result stays empty.
    if (result.isNotEmpty() && result[0] >= '0' && result[0] <= '9')
        result = "_" + result;

    return result;
}
} // namespace EmbeddedResources
