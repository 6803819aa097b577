/*
 * Keeps one constant row per preset beside four constants that are the same for all of them, and
 * answers lookups by parameter ID. valueFor joins both sources, so a caller such as the
 * generator's addParams walks its own list of IDs and need not know which values vary between
 * presets. The data is fixed at compile time and the lookup allocates nothing. A new host
 * parameter touches three places together: a field or constant here, an entry in valueFor, and the
 * generator's layoutOrder.
 */
#pragma once

#include <array>

/** The values of the 27 factory presets, in real units, in the order in which
    the presets are embedded and installed.

    The preset generator writes the shipped `.tav` files from this table, and
    the tests load every shipped file through the preset store and compare the
    live parameters with it. Values are stored in the files as the nearest
    single-precision number. Every preset has bypass off, no phase flip, no
    delay and a global mix of 100 %.
*/
namespace FactoryPresetTable
{
// Rows are filled by position, so the field order must match the table's columns. Two swapped
// floats would still compile and silently change presets. The column headings differ from the
// field names: in "Kick Drum Metal Tone" the 19.54 under grit lands in kem, and the 61.98 under
// width in mainDriveQ.
struct Row
{
    // Also the file name: the generator appends ".tav", so "Kick Drum Huge" becomes "Kick Drum
    // Huge.tav". Names must be unique, or two rows would write the same file, and the exact text
    // "Default" selects the second file form. Writing after a rename leaves the file with the old
    // name in place.
    const char* name;
    // The switch trafoOn (0 or 1) and the choice clipMode (0, 1 or 2) are floats too, so that
    // valueFor can hand out any parameter through a single float.
    float inputGain, outputGain, headroom, trafoOn, clipMode;
    float bassFrequency, bassAmplitude, bassDrive, bassDriveAmount, kem;
    // mainDriveAmount, like bassDriveAmount, holds fractions up to 1.0 in the table, such as 0.87,
    // whereas globalMix below is written as 100. Keep the two scales apart when editing.
    float mainDriveFrequency, mainDriveQ, mainDriveSaturation, mainDriveAmount;
};

// These four are not in Row because no preset differs in them. To let one vary, move it into Row,
// give it a column and point its entry in valueFor at the row.
inline constexpr float bypassOn = 0.0f;
inline constexpr float wetPolarity = 0.0f;
inline constexpr float msDelayForPhase = 0.0f;
inline constexpr float globalMix = 100.0f;

// Must equal the number of rows written below. One row too many fails to compile, but one too few
// compiles: with 28 here and 27 rows, the last element would have a null name and zeros, and loops
// over the array would still visit it.
inline constexpr int numPresets = 27;

// clang-format off
inline constexpr std::array<Row, numPresets> rows {{
    // name                                 in      out     head  trafo clip  lowFreq  lowReso lowDrv lowMix grit    hiFreq    width   hiDrv  hiMix
    { "808 Transition",                   -11.89f,  0.0f,   1.0f,  1, 1,   109.72f, 36.31f, 44.5f,  0.0f,  60.51f,   343.27f,  0.0f,  47.37f, 1.0f  },
    { "Acoustic Guitar Less Transient-y",   0.0f,  -5.27f,  0.7f,  1, 1,    80.04f, 10.29f, 29.57f, 1.0f,  28.91f,  3390.14f, 100.0f, 64.97f, 1.0f  },
    { "Default",                            0.0f,   0.0f,   0.5f,  1, 0,    50.0f,   0.0f,   0.0f,  1.0f,   0.0f,   2000.0f,  50.0f,  0.0f,  1.0f  },
    { "Drum Overheads Analog Detail",       0.0f,  -5.27f,  0.7f,  1, 1,    64.61f, 18.02f, 23.48f, 1.0f,  12.64f,  4034.41f, 100.0f, 64.97f, 1.0f  },
    { "Drum Rooms Big Low End",             0.0f,   4.77f,  0.0f,  1, 1,    40.95f, 52.97f, 78.6f,  1.0f,  40.5f,   3999.58f,  50.0f, 14.5f,  1.0f  },
    { "Kick Drum Huge",                     0.0f,   0.0f,   0.5f,  1, 0,    45.02f, 29.63f, 10.3f,  1.0f,  22.25f,  4171.53f,  50.0f, 24.58f, 1.0f  },
    { "Kick Drum Metal Tone",               0.0f,  -1.5f,   0.8f,  1, 0,    40.26f, 23.6f,  10.3f,  1.0f,  19.54f,  6907.35f,  61.98f, 50.18f, 1.0f  },
    { "Live Bass Crunchy",                  0.0f, -16.0f,   0.7f,  1, 1,    69.65f, 49.85f, 49.87f, 1.0f,  17.1f,   3320.01f, 100.0f, 92.35f, 1.0f  },
    { "Live Bass In Yo Face",               0.0f,  -4.33f,  0.5f,  1, 0,    70.23f, 28.73f, 29.86f, 1.0f,  33.32f,  3045.69f,  63.05f, 67.83f, 1.0f  },
    { "Live Bass Massive Lows",             0.0f, -10.77f,  0.5f,  1, 0,    69.65f, 49.82f, 60.04f, 1.0f,  37.78f,  2505.83f, 100.0f,  8.62f, 1.0f  },
    { "Live Bass Push N Roll",              0.0f,  -6.85f,  0.5f,  1, 0,    69.65f, 41.87f, 25.84f, 1.0f,  22.1f,   1755.9f,  100.0f, 40.34f, 1.0f  },
    { "Loop Beat Excitement 1",             0.0f,  -3.62f,  0.5f,  1, 1,    40.25f, 21.98f, 16.56f, 1.0f,   0.0f,   3607.46f,  64.87f, 35.23f, 1.0f  },
    { "Loop Beat Excitement 2",             0.0f,  -5.66f,  0.7f,  1, 0,    40.13f, 36.57f, 40.01f, 1.0f,  39.47f,  3120.0f,   81.4f,  32.89f, 1.0f  },
    { "Mastering Crispy High End",          0.0f,  -2.39f,  1.0f,  1, 0,    40.48f,  4.16f,  7.54f, 1.0f,   2.44f,  4374.74f,  55.73f, 22.04f, 1.0f  },
    { "Mastering Magic Settings",           0.0f,  -2.0f,   1.0f,  1, 0,    39.91f,  5.3f,   1.6f,  1.0f,   0.0f,   2000.0f,   74.9f,   1.79f, 1.0f  },
    { "Mastering Rounded Low End",          0.0f,  -2.57f,  1.0f,  1, 0,    40.48f, 12.98f, 10.23f, 1.0f,   5.73f,  2000.0f,   50.0f,   9.72f, 1.0f  },
    { "Mix Ear Wax Removal",                0.0f,   1.0f,   0.5f,  1, 1,    65.02f, 45.37f, 47.5f,  1.0f,  49.99f,  1257.56f,  65.08f, 60.13f, 0.5f  },
    { "Mix Happy Days",                    -2.55f,  1.77f,  1.0f,  1, 0,    45.27f, 39.54f, 42.64f, 0.05f, 49.67f, 14373.46f,  80.36f, 39.93f, 0.1f  },
    { "Piano Pushing Pianos",               0.0f,   0.53f,  0.5f,  0, 2,    70.07f, 70.32f, 61.57f, 0.3f,  56.01f,  4135.67f,  60.68f, 61.43f, 0.7f  },
    { "Snare Big Thump",                    0.0f,   0.0f,   0.5f,  1, 1,   186.14f, 40.07f, 27.4f,  1.0f,   0.0f,   3607.07f, 100.0f, 37.28f, 1.0f  },
    { "Snare Saturated Crack",              0.0f,  -4.24f,  0.5f,  1, 1,   186.14f, 21.62f, 23.62f, 1.0f,  25.71f,  2000.0f,  100.0f, 69.81f, 1.0f  },
    { "Synth Bass Crunchy Mids",            0.0f,  -6.85f,  0.5f,  1, 0,    40.14f, 37.75f, 23.19f, 1.0f,  16.9f,   2659.38f,  74.25f, 79.53f, 1.0f  },
    { "Synth Bass Massive Low End",         0.0f,  -6.85f,  0.8f,  1, 0,    50.0f,  49.96f, 29.76f, 1.0f,  30.4f,   2000.0f,   74.25f,  0.0f,  1.0f  },
    { "Toms Deeper Tone",                   0.0f,   0.0f,   0.82f, 1, 1,    69.21f, 63.29f, 32.83f, 1.0f,  32.12f,  4015.87f,  50.0f,  40.44f, 1.0f  },
    { "Vox DAT Voice",                      0.0f,   0.0f,   0.5f,  1, 1,    89.43f, 34.74f, 54.28f, 0.7f,  30.43f,  9508.76f,  89.72f, 58.09f, 0.7f  },
    { "Vox Pop Push",                       0.0f,  -1.55f,  0.9f,  1, 0,   111.89f,  6.47f,  4.23f, 1.0f,   4.5f,   2911.02f,  65.07f, 40.21f, 0.87f },
    { "Vox Warmer N Brighter",              0.0f,  -2.73f,  1.0f,  1, 0,   111.88f, 42.25f, 40.08f, 1.0f,   0.0f,   4031.51f,  85.73f, 39.2f,  0.87f },
}};
// clang-format on

/** One parameter's value in a row, looked up by parameter ID; false when the
    ID is not one of the 18 host parameters. */
inline bool valueFor (const Row& row, const char* id, float& out) noexcept
{
    struct Entry { const char* id; float value; };
    // Built anew from the given row on each call. The order does not affect the result, but every
    // ID in layoutOrder needs an entry, because addParams starts from 0.0 and would keep that
    // value after a failed lookup.
    const Entry entries[] {
        { "bypassOn", bypassOn },
        { "inputGain", row.inputGain },
        { "outputGain", row.outputGain },
        { "headroom", row.headroom },
        { "trafoOn", row.trafoOn },
        { "wetPolarity", wetPolarity },
        { "msDelayForPhase", msDelayForPhase },
        { "globalMix", globalMix },
        { "clipMode", row.clipMode },
        { "bassFrequency", row.bassFrequency },
        { "bassAmplitude", row.bassAmplitude },
        { "bassDrive", row.bassDrive },
        { "bassDriveAmount", row.bassDriveAmount },
        { "kem", row.kem },
        { "mainDriveFrequency", row.mainDriveFrequency },
        { "mainDriveQ", row.mainDriveQ },
        { "mainDriveSaturation", row.mainDriveSaturation },
        { "mainDriveAmount", row.mainDriveAmount },
    };

    for (const auto& e : entries)
    {
        // Both pointers start again for each entry, since the loop below moves them. The ID must
        // be a non-null, zero-terminated string.
        const char* a = e.id;
        const char* b = id;

        // Stops at the first difference or at the end of the entry's ID. Neither pointer can pass
        // its terminator, because b moves only when it equals a non-zero character.
        while (*a != 0 && *a == *b)
        {
            ++a;
            ++b;
        }

        // Both strings must have ended, or a prefix would match. Looking up "bassDriveAmount"
        // against the entry "bassDrive" stops with a at its end and b at 'A', so the search goes
        // on to the longer entry.
        if (*a == 0 && *b == 0)
        {
            out = e.value;
            return true;
        }
    }

    // Here out still holds whatever the caller put in it, so the result must be checked before the
    // value is used.
    return false;
}
} // namespace FactoryPresetTable
