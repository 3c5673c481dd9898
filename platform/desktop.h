// What the window asks of the desktop: the busy pointer, pending events, regional number settings,
// the clock, the screen's resolution and the default browser.
#pragma once

#include <string>
#include <string_view>

namespace quorvel {

// The busy pointer over all of the program's windows (on), or each control's own pointer (off).
// Not counted: one call with false ends any number of calls with true.
void SetBusyPointer(bool busy);
bool BusyPointerShown();

// Handles every pending window event (input, paints, timers) and returns without waiting.
void ProcessPendingEvents();

// The thousands and decimal separators of the user's regional settings (Qt's default locale,
// which is the system's unless the program changed it), as UTF-8. No grouping gives an empty
// thousands separator.
struct NumberSeparators {
    std::string thousands;
    std::string decimal;
};
NumberSeparators UserNumberSeparators();

// The local time of day and date, in seconds, with millisecond resolution.
double LocalClockSeconds();

// Logical pixels per inch of the primary screen (96 when there is no screen).
double ScreenPixelsPerInch();

// Asks the desktop to open `address` in the user's default browser; the outcome is not reported.
void OpenWebAddress(std::string_view address);

}  // namespace quorvel
