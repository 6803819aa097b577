#pragma once

#include <array>

/** Identifiers of the 18 host parameters, shared by every subsystem.

    These strings are the keys of the parameter state, of the set blocks, of
    preset files and of the editor's attachments; never change them.
*/
namespace ParamIDs
{
inline constexpr const char* bypassOn            = "bypassOn";
inline constexpr const char* inputGain           = "inputGain";
inline constexpr const char* outputGain          = "outputGain";
inline constexpr const char* headroom            = "headroom";
inline constexpr const char* trafoOn             = "trafoOn";
inline constexpr const char* wetPolarity         = "wetPolarity";
inline constexpr const char* msDelayForPhase     = "msDelayForPhase";
inline constexpr const char* globalMix           = "globalMix";
inline constexpr const char* clipMode            = "clipMode";
inline constexpr const char* bassFrequency       = "bassFrequency";
inline constexpr const char* bassAmplitude       = "bassAmplitude";
inline constexpr const char* bassDrive           = "bassDrive";
inline constexpr const char* bassDriveAmount     = "bassDriveAmount";
inline constexpr const char* kem                 = "kem";
inline constexpr const char* mainDriveFrequency  = "mainDriveFrequency";
inline constexpr const char* mainDriveQ          = "mainDriveQ";
inline constexpr const char* mainDriveSaturation = "mainDriveSaturation";
inline constexpr const char* mainDriveAmount     = "mainDriveAmount";

inline constexpr int numParameters = 18;
inline constexpr int numTracked    = 17;

/** All 18 IDs in layout order: the groups General, Advanced, Character. */
inline constexpr std::array<const char*, numParameters> layoutOrder {
    bypassOn, inputGain, outputGain, headroom,
    trafoOn, wetPolarity, msDelayForPhase, globalMix, clipMode,
    bassFrequency, bassAmplitude, bassDrive, bassDriveAmount, kem,
    mainDriveFrequency, mainDriveQ, mainDriveSaturation, mainDriveAmount
};

/** Indices into layoutOrder (and into the processor's raw value pointers). */
enum LayoutIndex
{
    iBypassOn = 0, iInputGain, iOutputGain, iHeadroom,
    iTrafoOn, iWetPolarity, iMsDelayForPhase, iGlobalMix, iClipMode,
    iBassFrequency, iBassAmplitude, iBassDrive, iBassDriveAmount, iKem,
    iMainDriveFrequency, iMainDriveQ, iMainDriveSaturation, iMainDriveAmount
};

/** The 17 tracked parameters (all but bypassOn) in tracked order. Bit i of a
    set's changed mask and index i of its baseline belong to entry i. */
inline constexpr std::array<const char*, numTracked> trackedOrder {
    inputGain, bassFrequency, outputGain, headroom, bassAmplitude, bassDrive,
    bassDriveAmount, kem, mainDriveFrequency, mainDriveQ, mainDriveSaturation,
    mainDriveAmount, clipMode, trafoOn, wetPolarity, msDelayForPhase, globalMix
};

/** A normalised value as the sets and baselines store it: NaN and anything
    below 0 become 0, anything above 1 becomes 1. */
inline float clampUnit (float value) noexcept
{
    return ! (value > 0.0f) ? 0.0f : (1.0f < value ? 1.0f : value);
}
} // namespace ParamIDs
