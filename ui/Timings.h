#pragma once

namespace tavrin::ui
{
/** The durations the window and its widgets share, in milliseconds. Every
    animation that uses them reads its time from Clock. */
namespace timing
{
/** One step of every animation and of the window's poller. */
constexpr int frameMs = 16;
/** A panel, callout, dialog or hover fading in or out. */
constexpr int fadeMs = 250;
/** How long a value readout stays before it fades. */
constexpr int readoutHoldMs = 2500;
/** A panel pushed aside by another that takes its place. */
constexpr int quickFadeMs = 100;
/** How long the click-away layer outlives the info panel's fade. */
constexpr int clickAwayLingerMs = 220;
/** How long a switch between the sets ignores the parameter changes it
    causes itself. */
constexpr int setSwitchEchoMs = 60;
/** How long a preset load ignores the parameter changes it causes itself. */
constexpr int presetLoadEchoMs = 80;
/** The white flash over the preset name when a preset loads: its rise and
    its fade. */
constexpr int presetFlashInMs = 50;
constexpr int presetFlashOutMs = 300;
/** The flash over a button that a click, a key or a set operation acts on:
    its rise and its fade. */
constexpr int buttonFlashInMs = 60;
constexpr int buttonFlashOutMs = 260;
/** A callout is placed again, and the window looks at a callout that
    turned visible or invisible, once the change has run. */
constexpr int calloutSettleMs = 1;
} // namespace timing

/** The ease of every fade and hover: 0 at 0, 1 at 1, flat at both ends.
    t is taken as given (callers clamp it to 0..1). */
constexpr float smoothstep (float t) noexcept
{
    return t * t * (3.0f - 2.0f * t);
}
} // namespace tavrin::ui
