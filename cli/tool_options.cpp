/*
 * Turns the argument list into ToolOptions with CLI11, working around the places where that
 * library would read a memo line as something else. Arguments are shielded and reversed, parsed,
 * and then unshielded again wherever they are stored or quoted in an error. A second pass over the
 * collected lines refuses mistyped options that the parser took for values. Help, version and
 * usage errors end in an exit status instead of a search.
 */
#include "tool_options.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <charconv>
#include <iterator>
#include <ostream>

#include "search_tool.h"

namespace quorvel::cli {

// The statuses named in the last lines repeat the numbers of ExitStatus, and the JSON samples
// repeat the keys written in json_text.cpp; a change there has to be made here too.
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

// CLI11 reads an argument of the form "[a,b]" given to a list option as the list {a, b}; a memo
// line is taken whole, so such arguments (and those starting with the shield itself, to keep the
// mapping reversible) get a shield byte in front before parsing, removed again afterwards.
constexpr char Shield = '\x01';

// [a,b] is passed on as \x01[a,b], and a line that already starts with \x01 gets a second one. The
// test for empty comes first because front() and back() need at least one character.
bool NeedsShield(const std::string& arg) {
    return !arg.empty() && (arg.front() == Shield || (arg.front() == '[' && arg.back() == ']'));
}

// Removes one byte at most, so a line that had its own leading \x01 gets it back unchanged.
std::string Unshielded(std::string text) {
    if (!text.empty() && text.front() == Shield) text.erase(0, 1);
    return text;
}

// A CLI::Validator function: an empty result accepts the value, other text is the reason for
// refusing it. The parameter is a mutable reference because CLI11 asks for that signature; the
// text is not changed here.
std::string ThreadCountProblem(std::string& text) {
    int value = 0;
    const char* const end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // from_chars stops at the first character that does not fit, so 4x is caught by stop != end, a
    // number too large for int by the error code, and 0 or -3 by the last test.
    if (error != std::errc() || stop != end || value < 1)
        return "the number of threads is a whole number from 1 up, not '" + Unshielded(text) + "'";
    return {};
}

std::string FormatProblem(std::string& text) {
    if (text == "text" || text == "json") return {};
    // A separate value such as [json] was shielded before parsing, so the byte is taken off before
    // the user sees it.
    return "the format is text or json, not '" + Unshielded(text) + "'";
}

void ReportUsageError(std::ostream& err, const std::string& reason) {
    err << "quorvel-search: " << reason << "\nTry 'quorvel-search --help'.\n";
}

void ReportUnknownOption(std::ostream& err, const std::string& option) {
    ReportUsageError(err, "unknown option '" + option + "' (a memo line starting with '-' goes after --)");
}

}  // namespace

std::optional<int> ParseToolOptions(const std::vector<std::string>& args, ToolOptions& options,
                                    std::ostream& out, std::ostream& err) {
    CLI::App app{"", "quorvel-search"};
    app.set_help_flag("-h,--help");
    app.set_version_flag("--version", std::string("quorvel-search ") + QUORVEL_VERSION);

    std::string format = "text";
    app.add_option("--format", format)
        ->type_name("text|json")
        ->check(CLI::Validator(FormatProblem, ""))
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    // CLI11 writes straight into options.jobs, so it may already be changed when a later check
    // ends in a usage error; format and lines are stored only after the checks.
    app.add_option("--jobs", options.jobs)
        ->type_name("N")
        ->check(CLI::Validator(ThreadCountProblem, ""))
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    std::vector<std::string> lines;
    app.add_option("LINE", lines);

    // CLI11 takes its arguments last one first.
    std::vector<std::string> reversed;
    reversed.reserve(args.size());
    for (auto arg = args.rbegin(); arg != args.rend(); ++arg)
        reversed.push_back(NeedsShield(*arg) ? Shield + *arg : *arg);

    // The specific exceptions all derive from CLI::ParseError, so that handler has to stay last;
    // placed first, it would report --help and --version as usage errors.
    try {
        app.parse(std::move(reversed));
    } catch (const CLI::CallForHelp&) {
        // Prints the text above instead of the help CLI11 would generate.
        out << HelpText;
        return FoundSolutions;
    } catch (const CLI::CallForVersion& version) {
        out << version.what() << '\n';
        return FoundSolutions;
    } catch (const CLI::ExtrasError&) {
        // Every argument that is not an option is a memo line, so what is left over is an option
        // this tool does not have.
        const std::vector<std::string> unknown = app.remaining();
        ReportUnknownOption(err, unknown.empty() ? "" : Unshielded(unknown.front()));
        return UsageError;
    } catch (const CLI::ParseError& problem) {
        ReportUsageError(err, problem.what());
        return UsageError;
    }

    // CLI11 reads "-5 T's" or "- a" as a value, but before -- anything starting with '-' (save a
    // lone "-") is meant as an option. The lines after -- are the last ones it collected.
    const auto marker = std::find(args.begin(), args.end(), "--");
    // For the arguments a -- -b the marker is at index 1 of 3, which leaves 3 - 1 - 1 = 1 line
    // after it; the loop then checks a and leaves -b alone.
    const size_t linesAfterMarker =
        marker == args.end() ? 0 : static_cast<size_t>(args.end() - marker - 1);
    // Written as a sum because lines.size() - linesAfterMarker is unsigned and would wrap around
    // if it went below zero.
    for (size_t i = 0; i + linesAfterMarker < lines.size(); ++i) {
        const std::string line = Unshielded(lines[i]);
        if (line.size() > 1 && line.front() == '-') {
            ReportUnknownOption(err, line);
            return UsageError;
        }
    }

    // FormatProblem has let through only text and json, so whatever is not json is text.
    options.format = format == "json" ? OutputFormat::Json : OutputFormat::Text;
    options.lines.clear();
    options.lines.reserve(lines.size());
    // The strings are moved out, so lines must not be read after this.
    std::transform(lines.begin(), lines.end(), std::back_inserter(options.lines),
                   [](std::string& line) { return Unshielded(std::move(line)); });
    return std::nullopt;
}

}  // namespace quorvel::cli
