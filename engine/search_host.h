#pragma once

#include <string_view>

#include "letter_slots.h"

namespace quorvel {

// How long a search may compute before it lets its host handle events again: short enough that a
// window repaints smoothly and a Stop click is heard at once.
inline constexpr double EventIntervalSeconds = 0.030;

// What a search needs from whoever runs it: the window implements it with its statistics label and
// event loop, the command-line tool with standard error, tests with a recorder. The search calls
// it only on the thread that started the search.
class SearchHost {
public:
    virtual ~SearchHost() = default;
    // The progress line, already formatted.
    virtual void showProgress(std::string_view text) = 0;
    // Handles pending window events; may run handlers that raise the stop flag or change the memo.
    virtual void processPendingEvents() = 0;
    // One true combination, in search order; SolutionCount already counts it.
    virtual void acceptSolution(const TLetterArray& letters) = 0;
    // A clock reading in seconds, only differences used: the search keeps its event interval by it
    // (the engine itself reads no clock, so tests can give it one they control).
    virtual double clockSeconds() = 0;
};

}  // namespace quorvel
