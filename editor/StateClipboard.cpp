/*
 * Keeps the clipboard in a function-local static, so the first call builds it once even when
 * threads race.
 */
#include "StateClipboard.h"

StateClipboard& StateClipboard::get()
{
    static StateClipboard clipboard;
    return clipboard;
}
