#include "search_tool.h"

#include <chrono>
#include <clocale>
#include <climits>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>

#include "combination_search.h"
#include "json_text.h"
#include "memo_lines.h"
#include "search_command.h"
#include "search_state.h"
#include "terminal_progress.h"
#include "tool_options.h"

namespace quorvel::cli {

namespace {

class ToolHost final : public CommandHost {
public:
    ToolHost(ToolIo& io, SearchState& state, OutputFormat format)
        : io_(io), state_(state), format_(format), start_(std::chrono::steady_clock::now()) {}

    // A message of the run; in JSON it is also a line of standard output, in its place among
    // the solutions.
    void showMessage(std::string_view text) override {
        showOnError(text);
        if (format_ == OutputFormat::Json) io_.out << JsonMessage(text) << '\n' << std::flush;
    }
    void showOnError(std::string_view text) {
        clearProgress();
        io_.err << text << '\n' << std::flush;
    }
    // The slots' ranges are set before the first progress text and stay for the run, and so does
    // the count of the whole enumeration.
    void showProgress(std::string_view text) override {
        if (!io_.errIsTerminal) return;
        if (!total_) total_ = CallsFrom(state_.Letters, 0);
        io_.err << '\r' << text << DecidedText(state_.StepCount, *total_, clockSeconds()) << "\x1b[K" << std::flush;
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
    // Scripts reading JSON see each solution as soon as it is found.
    void solutionAppended(int number, const TLetterArray& letters,
                          std::string_view sentence) override {
        if (format_ != OutputFormat::Json) return;
        io_.out << JsonSolution(number, sentence, letters) << '\n' << std::flush;
    }
    void clearProgress() {
        if (!progressShown_) return;
        io_.err << "\r\x1b[K" << std::flush;
        progressShown_ = false;
    }

private:
    ToolIo& io_;
    SearchState& state_;
    OutputFormat format_;
    std::chrono::steady_clock::time_point start_;
    std::optional<StepTally> total_;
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
    ToolOptions options;
    if (const std::optional<int> status = ParseToolOptions(args, options, io.out, io.err))
        return *status;

    TextMemo memo;
    for (const std::string& line : options.lines) memo.append(line);
    if (options.lines.empty()) {
        std::string text{std::istreambuf_iterator<char>(io.in), std::istreambuf_iterator<char>()};
        if (io.in.bad()) {
            io.err << "quorvel-search: cannot read standard input\n";
            return UsageError;
        }
        memo.setText(text);
    }

    SearchState state;
    ToolHost host(io, state, options.format);
    const SearchOutcome outcome = RunSearchCommand(memo, state, host, io.format, SearchMethod::Fast, options.jobs);
    host.clearProgress();

    if (options.format == OutputFormat::Json)
        io.out << JsonSummary(outcome.steps, outcome.seconds, outcome.solutions, outcome.stopped,
                              outcome.searched);
    else
        io.out << WithLfEnds(memo.text()) << StatisticsText(outcome.steps, outcome.seconds, io.format);
    io.out << '\n' << std::flush;
    host.showOnError(FinalMessage(outcome.solutions));
    if (outcome.stopped || (io.stopFlag && io.stopFlag->load() > 0)) return Interrupted;
    return outcome.solutions > 0 ? FoundSolutions : NoSolution;
}

}  // namespace quorvel::cli
