// The command line of quorvel-search: its options and the memo lines it names.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace quorvel::cli {

enum class OutputFormat { Text, Json };

struct ToolOptions {
    OutputFormat format = OutputFormat::Text;
    int jobs = 1;                    // threads asked for with --jobs, at least 1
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
