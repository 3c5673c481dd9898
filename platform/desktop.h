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

// Settles how the screen's resolution is split between Qt and the window; call it before the
// QApplication is made. Qt scales windows by whole factors only and reports the rest of the
// resolution as logical pixels per inch, which the window's layout scales by. Were both to scale
// by a fraction (Qt by 1.25, the layout by 0.8 for a 120-ppi screen), every size and position
// would be rounded twice and one-pixel lines would fall between device pixels.
void SettleScreenScaling();

// Logical pixels per inch of the primary screen (96 when there is no screen). After
// SettleScreenScaling, times the screen's device pixel ratio (a whole number) it is the screen's
// own resolution.
double ScreenPixelsPerInch();

// Asks the desktop to open `address` in the user's default browser; the outcome is not reported.
void OpenWebAddress(std::string_view address);

}  // namespace quorvel
