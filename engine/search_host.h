#pragma once

#include <string_view>

#include "letter_slots.h"

namespace quorvel {

// What a search needs from whoever runs it: the window implements it with its statistics label and
// event loop, the command-line tool with standard error, tests with a recorder.
class SearchHost {
public:
    virtual ~SearchHost() = default;
    // The progress line, already formatted.
    virtual void showProgress(std::string_view text) = 0;
    // Handles pending window events; may run handlers that raise the stop flag or change the memo.
    virtual void processPendingEvents() = 0;
    // One true combination, in search order; SolutionCount already counts it.
    virtual void acceptSolution(const TLetterArray& letters) = 0;
};

}  // namespace quorvel
