// quorvel-search: one search on a memo given as text, with the window's results.
#pragma once

#include <atomic>
#include <iosfwd>
#include <string>
#include <vector>

#include "number_format.h"

namespace quorvel::cli {

enum ExitStatus : int {
    FoundSolutions = 0,
    NoSolution = 1,
    UsageError = 2,
    Interrupted = 130,
};

struct ToolIo {
    std::istream& in;
    std::ostream& out;
    std::ostream& err;
    bool errIsTerminal = false;          // progress is rewritten in place only on a terminal
    NumberFormat format;                 // the user's separators
    std::atomic<int>* stopFlag = nullptr;  // set by the caller's Ctrl-C handler, may be null
};

// Runs the tool on its arguments (without the program name); returns the exit status.
int RunSearchTool(const std::vector<std::string>& args, ToolIo& io);

// Separators of the C library's current numeric locale.
NumberFormat NumberFormatFromLocale();

}  // namespace quorvel::cli
