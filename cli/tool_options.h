// The command line of quorvel-search: its options and the memo lines it names.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "fast_search.h"

namespace quorvel::cli {

enum class OutputFormat { Text, Json };

struct ToolOptions {
    OutputFormat format = OutputFormat::Text;
    int jobs = DefaultJobs();        // threads: one per core unless --jobs says, at least 1
    std::vector<std::string> lines;  // the LINE arguments; empty means the memo comes from input
};

// Reads `args` (without the program name) into `options`.
//   returns: nothing when the search should run; otherwise the exit status of a run that ends
//            here: 0 after --help or --version (written to `out`), 2 after a usage error (the
//            reason written to `err`).
std::optional<int> ParseToolOptions(const std::vector<std::string>& args, ToolOptions& options,
                                    std::ostream& out, std::ostream& err);

// The text --help prints.
extern const char* const HelpText;

}  // namespace quorvel::cli
