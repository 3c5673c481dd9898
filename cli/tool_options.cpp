#include "tool_options.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <charconv>
#include <ostream>

#include "quorvel_version.h"
#include "search_tool.h"

namespace quorvel::cli {

const char* const HelpText =
    "Usage: quorvel-search [OPTION...] [--] [LINE...]\n"
    "       quorvel-search [OPTION...] < memo.txt\n"
    "Searches for autograms: fills each blank of a template sentence (\"__ T's\", \"__ vowels\",\n"
    "\"__ consonants\") with number words so that every stated count is true.\n"
    "\n"
    "The memo is read from standard input, or each LINE argument is one memo line. The sentence\n"
    "is everything above the first line (after the first) holding eight asterisks; what follows\n"
    "it is replaced by the solutions, exactly as in the Quorvel window.\n"
    "\n"
    "Standard output: the memo after the run, then the statistics line.\n"
    "Standard error:  messages, and progress when it is a terminal.\n"
    "Numbers use the separators of LC_ALL, LC_NUMERIC or LANG.\n"
    "Ctrl-C stops the search like the Stop button: the solutions so far are kept.\n"
    "\n"
    "Options:\n"
    "  -h, --help           show this help and exit\n"
    "  --version            show the version and exit\n"
    "  --format=text|json   what standard output holds (default text, as above)\n"
    "  --jobs N             number of threads for the search (default: one per core)\n"
    "  --                   every later argument is a memo line, even one starting with '-'\n"
    "\n"
    "With --format=json standard output holds only JSON, one object per line, as the run goes:\n"
    "  {\"type\":\"message\",\"text\":\"...\"}  a message of the run (also on standard error)\n"
    "  {\"type\":\"solution\",\"number\":1,\"sentence\":\"...\",\"counts\":[{\"counted\":\"vowels\","
    "\"value\":17},...]}\n"
    "  {\"type\":\"summary\",\"steps\":40529,\"seconds\":0.012,\"solutions\":2,\"stopped\":false,"
    "\"searched\":true}\n"
    "\"counted\" is \"vowels\", \"consonants\" or a letter; numbers have no separators; bytes that\n"
    "are not UTF-8 become U+FFFD. The final \"... found\" message is on standard error only.\n"
    "\n"
    "Exit status: 0 solutions found, 1 none, 2 usage error or unreadable input,\n"
    "130 stopped by Ctrl-C.\n";

namespace {

std::string ThreadCountProblem(const std::string& text) {
    int value = 0;
    const char* const end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || stop != end || value < 1)
        return "the number of threads is a whole number from 1 up, not '" + text + "'";
    return {};
}

std::string FormatProblem(const std::string& text) {
    if (text == "text" || text == "json") return {};
    return "the format is text or json, not '" + text + "'";
}

void ReportUsageError(std::ostream& err, const std::string& reason) {
    err << "quorvel-search: " << reason << "\nTry 'quorvel-search --help'.\n";
}

// Before --, an argument starting with '-' is meant as an option, even one that CLI11 takes for a
// value ("-5 T's", "- a"); a lone "-" is a memo line.
bool LooksLikeAnOption(const std::string& arg) { return arg.size() > 1 && arg.front() == '-'; }

}  // namespace

std::optional<int> ParseToolOptions(const std::vector<std::string>& args, ToolOptions& options,
                                    std::ostream& out, std::ostream& err) {
    CLI::App app{"", "quorvel-search"};
    app.set_help_flag("-h,--help");
    app.set_version_flag("--version", std::string("quorvel-search ") + QUORVEL_VERSION);
    app.formatter_fn([](const CLI::App*, std::string, CLI::AppFormatMode) { return std::string(HelpText); });
    // The memo lines are the arguments CLI11 leaves over, exactly as typed (an option for them
    // would read "[a,b]" as a list of two), with the first -- among them where it stood.
    app.allow_extras();

    std::string format = "text";
    app.add_option("--format", format)
        ->type_name("text|json")
        ->check(CLI::Validator(FormatProblem, ""))
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    app.add_option("--jobs", options.jobs)
        ->type_name("N")
        ->check(CLI::Validator(ThreadCountProblem, ""))
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);

    try {
        app.parse(std::vector<std::string>(args.rbegin(), args.rend()));  // CLI11 reads from the back
    } catch (const CLI::Success& shown) {  // --help or --version
        return app.exit(shown, out, err);
    } catch (const CLI::ParseError& problem) {
        ReportUsageError(err, problem.what());
        return UsageError;
    }

    std::vector<std::string> lines = app.remaining();
    const auto marker = std::find(lines.begin(), lines.end(), "--");
    const auto unknown = std::find_if(lines.begin(), marker, LooksLikeAnOption);
    if (unknown != marker) {
        ReportUsageError(err, "unknown option '" + *unknown + "' (a memo line starting with '-' goes after --)");
        return UsageError;
    }
    if (marker != lines.end()) lines.erase(marker);

    options.format = format == "json" ? OutputFormat::Json : OutputFormat::Text;
    options.lines = std::move(lines);
    return std::nullopt;
}

}  // namespace quorvel::cli
