#include "search_tool.h"

#include <chrono>
#include <clocale>
#include <climits>
#include <iostream>
#include <iterator>
#include <sstream>

#include "memo_lines.h"
#include "search_command.h"
#include "search_state.h"

namespace quorvel::cli {

namespace {

constexpr const char* HelpText =
    "Usage: quorvel-search [--] [LINE...]\n"
    "       quorvel-search < memo.txt\n"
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
    "  -h, --help     show this help and exit\n"
    "  --             every later argument is a memo line, even one starting with '-'\n"
    "\n"
    "Exit status: 0 solutions found, 1 none, 2 usage error or unreadable input,\n"
    "130 stopped by Ctrl-C.\n";

class ToolHost final : public CommandHost {
public:
    ToolHost(ToolIo& io, SearchState& state)
        : io_(io), state_(state), start_(std::chrono::steady_clock::now()) {}

    void showMessage(std::string_view text) override {
        clearProgress();
        io_.err << text << '\n' << std::flush;
    }
    void showProgress(std::string_view text) override {
        if (!io_.errIsTerminal) return;
        io_.err << '\r' << text << "\x1b[K" << std::flush;
        progressShown_ = true;
    }
    // Ctrl-C raises the caller's flag at any moment; the search hears of it here, as the window's
    // search hears of a Stop click while it handles events.
    void processPendingEvents() override {
        if (io_.stopFlag && io_.stopFlag->load() > 0) state_.StopFlag.store(1);
    }
    double clockSeconds() override {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    }
    void clearProgress() {
        if (!progressShown_) return;
        io_.err << "\r\x1b[K" << std::flush;
        progressShown_ = false;
    }

private:
    ToolIo& io_;
    SearchState& state_;
    std::chrono::steady_clock::time_point start_;
    bool progressShown_ = false;
};

std::string WithLfEnds(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        out += text[i];
    }
    return out;
}

}  // namespace

NumberFormat NumberFormatFromLocale() {
    NumberFormat format;
    const std::lconv* conv = std::localeconv();
    format.decimalSeparator = (conv && conv->decimal_point && *conv->decimal_point)
                                  ? conv->decimal_point
                                  : ".";
    const bool groups = conv && conv->grouping && *conv->grouping > 0 && *conv->grouping != CHAR_MAX;
    format.thousandsSeparator = (groups && conv->thousands_sep) ? conv->thousands_sep : "";
    return format;
}

int RunSearchTool(const std::vector<std::string>& args, ToolIo& io) {
    TextMemo memo;
    bool linesFromArgs = false;
    bool optionsEnded = false;
    for (const std::string& arg : args) {
        if (!optionsEnded && arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (!optionsEnded && (arg == "-h" || arg == "--help")) {
            io.out << HelpText;
            return FoundSolutions;
        }
        if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
            io.err << "quorvel-search: unknown option '" << arg
                   << "' (a memo line starting with '-' goes after --)\n"
                   << "Try 'quorvel-search --help'.\n";
            return UsageError;
        }
        memo.append(arg);
        linesFromArgs = true;
    }
    if (!linesFromArgs) {
        std::string text{std::istreambuf_iterator<char>(io.in), std::istreambuf_iterator<char>()};
        if (io.in.bad()) {
            io.err << "quorvel-search: cannot read standard input\n";
            return UsageError;
        }
        memo.setText(text);
    }

    SearchState state;
    ToolHost host(io, state);
    const SearchOutcome outcome = RunSearchCommand(memo, state, host, io.format);
    host.clearProgress();

    io.out << WithLfEnds(memo.text()) << StatisticsText(outcome.steps, outcome.seconds, io.format)
           << '\n'
           << std::flush;
    host.showMessage(FinalMessage(outcome.solutions));
    if (outcome.stopped || (io.stopFlag && io.stopFlag->load() > 0)) return Interrupted;
    return outcome.solutions > 0 ? FoundSolutions : NoSolution;
}

}  // namespace quorvel::cli
