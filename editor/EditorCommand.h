#pragma once

/** The window's own commands, run through handleCommandMessage; keyboard
    shortcuts turn into them. The codes mean nothing outside the window. */
enum EditorCommand : int
{
    togglePlusPanel = 0x6d6c0001,
    switchABState,
    toggleBypass,
    copyStateToOther,
    cycleClipMode,
    togglePresetMenuCommand,
    nextPreset,
    previousPreset,
    toggleTuningPanelCommand
};
