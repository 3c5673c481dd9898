#include "search_command.h"

#include "combination_search.h"
#include "fast_search.h"
#include "number_words.h"
#include "solution_renderer.h"
#include "template_parser.h"

namespace quorvel {

namespace {

constexpr std::string_view SeparatorMark = "********";

// Hands the command host's services to the search and turns each true combination into a
// solution block at the end of the memo.
class MemoSearchHost final : public SearchHost {
public:
    MemoSearchHost(MemoLines& memo, SearchState& state, CommandHost& host)
        : memo_(memo), state_(state), host_(host) {}

    void showProgress(std::string_view text) override { host_.showProgress(text); }
    void processPendingEvents() override { host_.processPendingEvents(); }
    double clockSeconds() override { return host_.clockSeconds(); }
    void acceptSolution(const TLetterArray& letters) override {
        const std::string sentence = RenderSolution(state_.TemplateText, letters);
        AppendSolutionBlock(memo_, state_.SolutionCount, sentence);
        host_.solutionAppended(state_.SolutionCount, letters, sentence);
    }

private:
    MemoLines& memo_;
    SearchState& state_;
    CommandHost& host_;
};

bool EndsWithLineBreak(const std::string& text) {
    return !text.empty() && (text.back() == '\n' || text.back() == '\r');
}

}  // namespace

int FindSeparator(const MemoLines& memo) {
    const int count = memo.count();
    for (int i = 0; i + 1 < count; ++i)
        if (memo.line(i + 1).find(SeparatorMark) != std::string::npos) return i + 1;
    return count;
}

std::string BuildTemplateText(const MemoLines& memo) {
    std::string joined;
    const int count = memo.count();
    for (int i = 0; i < count; ++i) joined += memo.line(i);
    return UpperAscii(joined);
}

SearchOutcome RunSearchCommand(MemoLines& memo, SearchState& state, CommandHost& host,
                               const NumberFormat& format, SearchMethod method, int jobs) {
    state.StopFlag.store(0);

    // Everything from the separator down is old output or help text. A separator right below a
    // one-line sentence is cut too, so a second run does not take the first run's output in.
    const int separator = FindSeparator(memo);
    if (separator >= 1 && separator < memo.count()) memo.deleteLinesFrom(separator);

    const std::string T = BuildTemplateText(memo);

    // A sentence typed without a final break is ended first, so the empty line below the
    // separator is there on the first run as on every later one.
    if (const std::string text = memo.text(); !text.empty() && !EndsWithLineBreak(text))
        memo.append("");
    memo.append(std::string(30, '*'));
    memo.append("");
    state.TemplateText = memo.text();

    SearchOutcome outcome;
    outcome.searched = ParseTemplate(T, state.Letters, state.LetterTotal, host);
    state.SolutionCount = 0;
    state.LetterLimit = LetterLimitFor(state.Letters, state.LetterTotal);
    state.StepCount = StepTally();
    const double started = host.clockSeconds();

    if (outcome.searched) {
        MemoSearchHost searchHost(memo, state, host);
        if (method == SearchMethod::Plain)
            CombinationSearch(state, searchHost, format).SearchFrom(0);
        else
            ParallelFastSearch(state, searchHost, format, jobs);
    }

    outcome.seconds = host.clockSeconds() - started;
    if (outcome.seconds < 0) outcome.seconds = 0;
    outcome.stopped = state.StopFlag.load() > 0;
    outcome.steps = state.StepCount;
    outcome.solutions = state.SolutionCount;
    return outcome;
}

}  // namespace quorvel
